// 68000 interpreter floor, arithmetic and logic: ADD, SUB, AND, OR, EOR and
// CMP with their immediate, address, quick and extended forms, CMPM, and the
// one-operand TST, CLR, NEG, NEGX, NOT and EXT, as the general executor's
// cases and as prepared handlers with the choice among them
// (m68k_interp_exec_internal.h).
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

// ADDX / SUBX in register and memory forms
void do_addx_subx(const DecodedInsn *in, bool add) {
    const int sz = in->size;
    const int ry = in->src_field & 7, rx = in->reg;
    uint32_t s, d;
    Loc ld{kLocD, rx, 0};
    if (in->memory_form) {
        // The source side is stepped and read before the destination side, and the order shows
        // when both name the same register. With ADDX.W -(A0),-(A0) and A0 at $1000, s comes from
        // $0FFE, d from $0FFC, and the result goes back to $0FFC.
        g_cpu.A[ry] -= step_of(sz, ry);
        s = mem_read(g_cpu.A[ry], sz);
        g_cpu.A[rx] -= step_of(sz, rx);
        // The stepped address is kept in ld so that the write below lands where d was read,
        // without decrementing An a second time.
        ld = {kLocMem, rx, g_cpu.A[rx]};
        d = mem_read(ld.addr, sz);
    } else {
        s = g_cpu.D[ry] & size_mask(sz);
        d = g_cpu.D[rx] & size_mask(sz);
    }
    // SR goes in because these forms also take the X bit left by the previous step of a multi-word
    // sum. That is why they have helpers of their own instead of the plain flags_add and
    // flags_sub.
    const uint32_t r = add ? m68k_addx(s, d, sz, SR()) : m68k_subx(s, d, sz, SR());
    loc_write(ld, sz, r);
}

// ---------------------------------------------------------------------------
// Prepared handlers

enum AluOp { kOpAdd, kOpSub, kOpAnd, kOpOr, kOpEor, kOpCmp };

// Both operands must arrive already cut to SZ. The sum and difference are masked again because
// they can carry or borrow past the size, while AND, OR and EOR of two narrow values stay narrow.
// The uncut operands go to the flag helpers along with the result, since a carry is no longer
// visible in r alone: byte $FF + 1 gives r = 0.
template <AluOp OP, int SZ>
inline uint32_t alu(uint32_t s, uint32_t d) {
    uint32_t r;
    if constexpr (OP == kOpAdd) {
        r = (d + s) & kMask<SZ>;
        flags_add(s, d, r, SZ);
    } else if constexpr (OP == kOpSub || OP == kOpCmp) {
        // CMP shares the subtraction but not the flag helper, because on the 68000 SUB copies the
        // carry into X and CMP leaves X alone.
        r = (d - s) & kMask<SZ>;
        if constexpr (OP == kOpSub) flags_sub(s, d, r, SZ);
        else flags_cmp(s, d, r, SZ);
    } else {
        r = OP == kOpAnd ? d & s : OP == kOpOr ? d | s : d ^ s;
        flags_logic(r, SZ);
    }
    return r;
}

// Source operand into a data register or a memory destination (read, then
// written at the same address); CMP writes nothing.
template <AluOp OP, int SZ, Kind KS, Kind KD>
uint32_t h_alu(const M68kDecoded *d) {
    const uint32_t s = get<SZ, KS>(d->src);
    if constexpr (KD == kKDn) {
        const int r = d->dst.reg;
        // Only the low part of the register takes part. For ADD.B with D0 = $123456FF and a source
        // of 1, alu sees $FF and returns 0, and the upper 24 bits stay as they were.
        const uint32_t res = alu<OP, SZ>(s, g_cpu.D[r] & kMask<SZ>);
        if constexpr (OP != kOpCmp) set_d<SZ>(r, res);
    } else {
        // The address is worked out once and used for both the read and the write, so a (An)+ or
        // -(An) destination moves its register a single step.
        const uint32_t a = opnd_addr<SZ, true>(d->dst);
        const uint32_t res = alu<OP, SZ>(s, rd<SZ>(a));
        if constexpr (OP != kOpCmp) wr<SZ>(a, res);
    }
    return d->next;
}

// ADDQ, SUBQ to an address register: the whole register, no flags.
template <bool Add>
uint32_t h_quick_an(const M68kDecoded *d) {
    // The size in the opcode plays no part here: ADDQ.W #1 on A0 = $0000FFFF gives $00010000,
    // where a word add would have wrapped to zero.
    uint32_t &a = g_cpu.A[d->dst.reg];
    a = Add ? a + d->src.value : a - d->src.value;
    return d->next;
}

// ADDA, SUBA, CMPA (0, 1, 2).
template <int OP, int SZ, Kind KS>
uint32_t h_adda(const M68kDecoded *d) {
    // A word source is sign-extended first, so $8000 counts as $FFFF8000, and the operation is
    // then 32 bits wide whatever SZ is. CMPA therefore passes size 2 for its flags.
    const uint32_t s = sext(get<SZ, KS>(d->src), SZ);
    // The register is read after the source has been fetched. In ADDA.L (A0)+,A0 the sum then
    // starts from the incremented A0, so these two steps must not be swapped.
    uint32_t &a = g_cpu.A[d->dst.reg];
    if constexpr (OP == 0) a += s;
    else if constexpr (OP == 1) a -= s;
    else flags_cmp(s, a, a - s, 2);
    return d->next;
}

template <int SZ, Kind K>
uint32_t h_tst(const M68kDecoded *d) {
    flags_logic(get<SZ, K>(d->src), SZ);
    return d->next;
}

// The one operand sits in src although it is written, which is where choose_alu puts it for TST,
// CLR, NEG and NOT. EXT uses dst instead.
template <int SZ, Kind K>
uint32_t h_clr(const M68kDecoded *d) {
    if constexpr (K == kKDn) {
        set_d<SZ>(d->src.reg, 0);
    } else {
        // The 68000 reads the location before clearing it. The value is dropped, but the access is
        // still made because a hardware register may react to being read.
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        (void)rd<SZ>(a);
        wr<SZ>(a, 0);
    }
    // The mask keeps X (bit 4) and everything above it and drops N, Z, V and C; Z is then the only
    // one of the four set.
    set_ccr(0xFFF0, kSrZ);
    return d->next;
}

// EXT.W (SZ 1) and EXT.L (SZ 2).
template <int SZ>
uint32_t h_ext(const M68kDecoded *d) {
    uint32_t &v = g_cpu.D[d->dst.reg];
    // EXT.W must leave the upper half alone: $12345680 becomes $1234FF80. EXT.L fills the whole
    // register from the low word, so $12348000 becomes $FFFF8000.
    if constexpr (SZ == 1) v = (v & 0xFFFF0000u) | (sext(v, 0) & 0xFFFF);
    else v = sext(v, 1);
    flags_logic(v, SZ);
    return d->next;
}

// NEG (Not false) and NOT (Not true) of a register or memory operand.
template <bool Not, int SZ, Kind K>
uint32_t h_negate(const M68kDecoded *d) {
    auto negate = [](uint32_t v) {
        if constexpr (Not) {
            // The complement also sets the bits above the operand, so byte $0F turns into
            // $FFFFFFF0 and has to be cut back to $F0 before the flags are taken.
            const uint32_t r = ~v & kMask<SZ>;
            flags_logic(r, SZ);
            return r;
        } else {
            return m68k_neg(v, SZ, SR());
        }
    };
    if constexpr (K == kKDn) {
        set_d<SZ>(d->src.reg, negate(g_cpu.D[d->src.reg] & kMask<SZ>));
    } else {
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        wr<SZ>(a, negate(rd<SZ>(a)));
    }
    return d->next;
}

// Turns run-time size and kinds into template arguments. Each by_ helper hands its lambda a
// constant object whose call operator gives a compile-time value, so the choice is paid for once,
// when the record is prepared, and the handler itself does not test size or kind.
template <AluOp OP>
M68kHandler alu_handler(int sz, Kind ks, Kind kd) {
    return by_size(sz, [&](auto S) {
        return by_kind(ks, [&](auto KS) {
            return by_dest(kd, [&](auto KD) -> M68kHandler { return &h_alu<OP, S(), KS(), KD()>; });
        });
    });
}

M68kHandler alu_for_class(int cls, int sz, Kind ks, Kind kd) {
    switch (cls) {
        case kM68kAdd:
        case kM68kAddi:
        case kM68kAddq: return alu_handler<kOpAdd>(sz, ks, kd);
        case kM68kSub:
        case kM68kSubi:
        case kM68kSubq: return alu_handler<kOpSub>(sz, ks, kd);
        case kM68kAnd:
        case kM68kAndi: return alu_handler<kOpAnd>(sz, ks, kd);
        case kM68kOr:
        case kM68kOri: return alu_handler<kOpOr>(sz, ks, kd);
        case kM68kEor:
        case kM68kEori: return alu_handler<kOpEor>(sz, ks, kd);
        // CMP and CMPI are the classes that end up here; callers pass no others beyond those
        // listed above.
        default: return alu_handler<kOpCmp>(sz, ks, kd);
    }
}

}  // namespace

// Works from the decoded instruction at run time, finding operands through resolve. choose_alu
// sends ADDX, SUBX, NEGX and CMPM here by way of h_generic. The other classes also have prepared
// handlers above, so a change to the arithmetic of one belongs in both. next_pc is written only
// when the instruction has run.
int exec_alu(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t next = in->pc + static_cast<uint32_t>(in->length);
    const int sz = in->size;
    // Index into in->words, where word 0 is the opcode. resolve moves it past each extension word
    // it uses and also derives the PC-relative base from it as pc + 2 * cur, so a wrong start
    // would spoil both the operand and the address.
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kTst: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            flags_logic(loc_read(l, sz), sz);
            break;
        }
        case kM68kClr: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            // Registers need no dummy read; it exists for the bus access that CLR makes on memory.
            if (l.kind == kLocMem) (void)loc_read(l, sz);
            loc_write(l, sz, 0);
            set_ccr(0xFFF0, kSrZ);
            break;
        }
        case kM68kNeg:
        case kM68kNegx:
        case kM68kNot: {
            // Resolved once with update on, then used for the read and the write, so a
            // postincrement or predecrement is applied a single time.
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            uint32_t d = loc_read(l, sz);
            uint32_t r;
            if (in->cls == kM68kNot) {
                r = ~d & size_mask(sz);
                flags_logic(r, sz);
            } else if (in->cls == kM68kNeg) {
                r = m68k_neg(d, sz, SR());
            } else {
                r = m68k_negx(d, sz, SR());
            }
            loc_write(l, sz, r);
            break;
        }
        case kM68kExt: {
            uint32_t &d = g_cpu.D[in->reg];
            if (sz == 1) {
                d = (d & 0xFFFF0000u) | (sext(d, 0) & 0xFFFF);
                flags_logic(d, 1);
            } else {
                d = sext(d, 1);
                flags_logic(d, 2);
            }
            break;
        }
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = in->data & size_mask(sz);
            const uint32_t d = loc_read(l, sz);
            uint32_t r;
            switch (in->cls) {
                case kM68kOri:
                    r = d | s;
                    flags_logic(r, sz);
                    break;
                case kM68kAndi:
                    r = d & s;
                    flags_logic(r, sz);
                    break;
                case kM68kEori:
                    r = d ^ s;
                    flags_logic(r, sz);
                    break;
                case kM68kSubi:
                    r = (d - s) & size_mask(sz);
                    flags_sub(s, d, r, sz);
                    break;
                case kM68kAddi:
                    r = (d + s) & size_mask(sz);
                    flags_add(s, d, r, sz);
                    break;
                default:
                    r = (d - s) & size_mask(sz);
                    flags_cmp(s, d, r, sz);
                    break;
            }
            // CMPI differs from SUBI in its flag helper and in leaving the operand unwritten.
            if (in->cls != kM68kCmpi) loc_write(l, sz, r);
            break;
        }
        case kM68kAdd:
        case kM68kSub:
        case kM68kAnd:
        case kM68kOr:
        case kM68kEor: {
            Loc le = resolve(in, in->src_field, sz, &cur, true);
            const Loc lr{kLocD, in->reg, 0};
            uint32_t s, d;
            // The direction flag makes the effective address the destination. Subtraction is d - s
            // either way, so with D1 = 3 and memory holding 10, the flag set stores 7 in memory,
            // and the flag clear puts 3 - 10 in D1.
            if (in->direction) {
                s = loc_read(lr, sz);
                d = loc_read(le, sz);
            } else {
                s = loc_read(le, sz);
                d = loc_read(lr, sz);
            }
            uint32_t r;
            switch (in->cls) {
                case kM68kAdd:
                    r = (d + s) & size_mask(sz);
                    flags_add(s, d, r, sz);
                    break;
                case kM68kSub:
                    r = (d - s) & size_mask(sz);
                    flags_sub(s, d, r, sz);
                    break;
                case kM68kAnd:
                    r = d & s;
                    flags_logic(r, sz);
                    break;
                case kM68kOr:
                    r = d | s;
                    flags_logic(r, sz);
                    break;
                default:
                    r = d ^ s;
                    flags_logic(r, sz);
                    break;
            }
            loc_write(in->direction ? le : lr, sz, r);
            break;
        }
        case kM68kAdda:
        case kM68kSuba:
        case kM68kCmpa: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = sext(loc_read(l, sz), sz);
            // Read after resolve, which may just have stepped this same register.
            const uint32_t d = g_cpu.A[in->reg];
            if (in->cls == kM68kAdda) g_cpu.A[in->reg] = d + s;
            else if (in->cls == kM68kSuba) g_cpu.A[in->reg] = d - s;
            else flags_cmp(s, d, d - s, 2);
            break;
        }
        case kM68kCmp: {
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            const uint32_t s = loc_read(l, sz);
            const uint32_t d = g_cpu.D[in->reg] & size_mask(sz);
            flags_cmp(s, d, (d - s) & size_mask(sz), sz);
            break;
        }
        case kM68kAddq:
        case kM68kSubq: {
            const bool add = in->cls == kM68kAddq;
            // Tested before resolve, because the general path would cut the result to the operand
            // size and set flags.
            if (((in->src_field >> 3) & 7) == 1) {  // whole address register, no flags
                uint32_t &a = g_cpu.A[in->src_field & 7];
                a = add ? a + in->data : a - in->data;
                break;
            }
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            // A quick value is 1 to 8, so it fits each size without a mask.
            const uint32_t s = in->data;
            const uint32_t d = loc_read(l, sz);
            uint32_t r = (add ? d + s : d - s) & size_mask(sz);
            if (add) flags_add(s, d, r, sz);
            else flags_sub(s, d, r, sz);
            loc_write(l, sz, r);
            break;
        }
        case kM68kAddx:
        case kM68kSubx: do_addx_subx(in, in->cls == kM68kAddx); break;
        case kM68kCmpm: {
            const int ry = in->src_field & 7, rx = in->reg;
            // Each register is stepped straight after its own read. CMPM.W (A0)+,(A0)+ from $1000
            // thus compares the words at $1000 and $1002 and leaves A0 at $1004.
            const uint32_t s = mem_read(g_cpu.A[ry], sz);
            g_cpu.A[ry] += step_of(sz, ry);
            const uint32_t d = mem_read(g_cpu.A[rx], sz);
            g_cpu.A[rx] += step_of(sz, rx);
            flags_cmp(s, d, (d - s) & size_mask(sz), sz);
            break;
        }
        // A class this group does not handle leaves next_pc untouched; h_generic turns the nonzero
        // result into fault bit 0.
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

// Fills src and dst with what can be known from the instruction words and returns the handler that
// expects them in those places. Register contents are left for the handler to read, so one record
// can run many times: for -2(A0) it holds register 0 and the displacement $FFFFFFFE, not an
// address.
M68kHandler choose_alu(const DecodedInsn *in, M68kDecoded *out) {
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);
    // Consumes extension words through the shared cur, so it is called once per instruction, for
    // the operand that is the effective address.
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kAdd:
        case kM68kSub:
        case kM68kAnd:
        case kM68kOr:
        case kM68kEor:
        case kM68kCmp:
            if (in->direction) {
                out->src = reg_operand(kCatDn, in->reg);
                out->dst = field(in->src_field, sz);
            } else {
                out->src = field(in->src_field, sz);
                out->dst = reg_operand(kCatDn, in->reg);
            }
            return alu_for_class(in->cls, sz, kind_of(out->src), kind_of(out->dst));
        case kM68kOri:
        case kM68kAndi:
        case kM68kSubi:
        case kM68kAddi:
        case kM68kEori:
        case kM68kCmpi:
            out->src = imm_operand(in->data & size_mask(sz));
            out->dst = field(in->src_field, sz);
            return alu_for_class(in->cls, sz, kKImm, kind_of(out->dst));
        case kM68kAddq:
        case kM68kSubq:
            out->src = imm_operand(in->data);
            out->dst = field(in->src_field, sz);
            // Address registers must be picked out here, since h_alu treats a destination that is
            // not a data register as memory.
            if (out->dst.ea == kCatAn)
                return in->cls == kM68kAddq ? &h_quick_an<true> : &h_quick_an<false>;
            return alu_for_class(in->cls, sz, kKImm, kind_of(out->dst));
        case kM68kAdda:
        case kM68kSuba:
        case kM68kCmpa: {
            out->src = field(in->src_field, sz);
            out->dst = reg_operand(kCatAn, in->reg);
            const Kind ks = kind_of(out->src);
            if (in->cls == kM68kAdda)
                return by_size(sz, [&](auto S) {
                    return by_kind(ks,
                                   [&](auto KS) -> M68kHandler { return &h_adda<0, S(), KS()>; });
                });
            if (in->cls == kM68kSuba)
                return by_size(sz, [&](auto S) {
                    return by_kind(ks,
                                   [&](auto KS) -> M68kHandler { return &h_adda<1, S(), KS()>; });
                });
            return by_size(sz, [&](auto S) {
                return by_kind(ks, [&](auto KS) -> M68kHandler { return &h_adda<2, S(), KS()>; });
            });
        }
        case kM68kTst:
            out->src = field(in->src_field, sz);
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src),
                               [&](auto K) -> M68kHandler { return &h_tst<S(), K()>; });
            });
        case kM68kClr:
            out->src = field(in->src_field, sz);
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src),
                               [&](auto K) -> M68kHandler { return &h_clr<S(), K()>; });
            });
        case kM68kExt:
            out->dst = reg_operand(kCatDn, in->reg);
            return sz == 1 ? &h_ext<1> : &h_ext<2>;
        case kM68kNeg:
        case kM68kNot: {
            out->src = field(in->src_field, sz);
            const bool is_not = in->cls == kM68kNot;
            return by_size(sz, [&](auto S) {
                return by_dest(kind_of(out->src), [&](auto K) -> M68kHandler {
                    return is_not ? &h_negate<true, S(), K()> : &h_negate<false, S(), K()>;
                });
            });
        }
        // ADDX, SUBX, NEGX and CMPM arrive here. Their src and dst stay empty, because the general
        // cases read the copied instruction instead.
        default: return &h_generic<exec_alu>;
    }
}

}  // namespace m68ki
