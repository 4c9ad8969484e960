// 68000 interpreter floor, shifts and bits: the shifts and rotates of a data
// register or a memory word, BTST, BCHG, BCLR, BSET, Scc and TAS, as the
// general executor's cases and as prepared handlers with the choice among
// them (m68k_interp_exec_internal.h).
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

// The model's shift kind of a shift or rotate class.
constexpr M68kShift shift_kind(int cls) {
    // The default branch returns the ROXR kind, so a class outside the eight shift and rotate
    // classes would silently run as ROXR. The callers here pass only those eight.
    switch (cls) {
        case kM68kAsl: return kM68kShiftAsl;
        case kM68kAsr: return kM68kShiftAsr;
        case kM68kLsl: return kM68kShiftLsl;
        case kM68kLsr: return kM68kShiftLsr;
        case kM68kRol: return kM68kShiftRol;
        case kM68kRor: return kM68kShiftRor;
        case kM68kRoxl: return kM68kShiftRoxl;
        default: return kM68kShiftRoxr;
    }
}

// Shift or rotate of an operand of size sz by count (0-63), flags on g_cpu.SR.
inline uint32_t do_shift(int cls, uint32_t v, int sz, unsigned count) {
    return m68k_shift(shift_kind(cls), v, sz, count, SR());
}

// ---------------------------------------------------------------------------
// Prepared handlers

// Shift or rotate of a data register by an immediate count or by a count
// register (src.reg).
template <int CLS, int SZ, bool CountInReg>
uint32_t h_shift(const M68kDecoded *d) {
    // A count register is taken modulo 64, so one holding 65 shifts by 1. The count is copied
    // before the register is written, which matters when the count register and the shifted
    // register are the same one.
    const unsigned count = CountInReg ? (g_cpu.D[d->src.reg] & 63) : d->src.value;
    uint32_t &v = g_cpu.D[d->dst.reg];
    const uint32_t r = m68k_shift(shift_kind(CLS), v, SZ, count, SR());
    // Only the low SZ bits are replaced. LSL.B by 1 on 0x12345681 turns the low byte 0x81 into
    // 0x02 and leaves 0x12345602.
    v = (v & ~kMask<SZ>) | (r & kMask<SZ>);
    return d->next;
}

// Scc on a data register; on memory it is left to exec_generic.
uint32_t h_scc_dn(const M68kDecoded *d) {
    // Only the low byte is written and the flags stay as they are: with the condition true,
    // 0x11223344 becomes 0x112233FF.
    set_d<0>(d->src.reg, cond_now(d->cond) ? 0xFF : 0x00);
    return d->next;
}

// BTST, BCHG, BCLR, BSET (0-3): a data register's 32 bits or a byte's 8; the
// bit number in a data register (dst.reg) or in the instruction (dst.value).
template <int OP, bool Dynamic, Kind K>
uint32_t h_bit(const M68kDecoded *d) {
    // The operand size follows from the operand kind: long for a data register, byte for memory
    // and for an immediate.
    constexpr int SZ = K == kKDn ? 2 : 0;
    const uint32_t bitno = Dynamic ? g_cpu.D[d->dst.reg] : d->dst.value;
    // The bit number wraps at the operand width: 42 selects bit 10 of a register but bit 2 of a
    // byte.
    const uint32_t pos = bitno & (SZ == 2 ? 31 : 7);
    // Both calls are guarded by OP != 0, so BTST never reaches the last branch, which belongs to
    // BSET.
    auto change = [pos](uint32_t v) {
        if constexpr (OP == 1) return v ^ (1u << pos);
        else if constexpr (OP == 2) return v & ~(1u << pos);
        else return v | (1u << pos);
    };
    if constexpr (K == kKMem) {
        // The address is worked out once and used for both the read and the write. A second
        // evaluation would move the register of (An)+ or -(An) twice.
        const uint32_t a = opnd_addr<SZ, true>(d->src);
        const uint32_t v = rd<SZ>(a);
        // The flags come from the value before the change, so BSET on a clear bit still reports it
        // as having been clear.
        SR() = m68k_flags_btst(SR(), v, pos);
        if constexpr (OP != 0) wr<SZ>(a, change(v));
    } else {
        const uint32_t v = get<SZ, K>(d->src);
        SR() = m68k_flags_btst(SR(), v, pos);
        // The test for kKDn is needed because this branch is also compiled for immediates, whose
        // operand names no register to write back.
        if constexpr (OP != 0 && K == kKDn) set_d<SZ>(d->src.reg, change(v));
    }
    return d->next;
}

// Turns the run-time size and count source into one of six instantiations of h_shift for the
// class. by_size passes the size as an integral_constant, so S() can serve as a template argument.
template <int CLS>
M68kHandler shift_handler(int sz, bool count_in_reg) {
    return by_size(sz, [&](auto S) -> M68kHandler {
        return count_in_reg ? &h_shift<CLS, S(), true> : &h_shift<CLS, S(), false>;
    });
}

}  // namespace

// *next_pc is written only when the instruction was executed; a refused class returns 1 and leaves
// it untouched.
int exec_bits(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t next = in->pc + static_cast<uint32_t>(in->length);
    const uint16_t op = in->words[0];
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kLsl:
        case kM68kLsr:
        case kM68kAsl:
        case kM68kAsr:
        case kM68kRol:
        case kM68kRor:
        case kM68kRoxl:
        case kM68kRoxr: {
            if (in->memory_shift) {
                // The memory form has a fixed size and count, a word by one bit. resolve() runs
                // once with update set, and the same Loc serves the read and the write, so (An)+
                // moves its register by 2 once.
                Loc l = resolve(in, in->src_field, 1, &cur, true);
                uint32_t v = loc_read(l, 1);
                loc_write(l, 1, do_shift(in->cls, v, 1, 1));
                break;
            }
            // A negative src_field means that the count is the immediate in data. As in h_shift,
            // the count is copied before d changes, since both may be the same register.
            unsigned count = in->src_field >= 0 ? (g_cpu.D[in->src_field] & 63) : in->data;
            uint32_t &d = g_cpu.D[in->reg];
            uint32_t r = do_shift(in->cls, d, sz, count);
            d = (d & ~size_mask(sz)) | (r & size_mask(sz));
            break;
        }
        case kM68kScc: {
            // Like CLR, Scc on memory reads the byte before it writes it.
            Loc l = resolve(in, in->src_field, 0, &cur, true);
            if (l.kind == kLocMem) (void)loc_read(l, 0);
            // The condition is bits 8-11 of the opcode: 0x57C0 gives 7, EQ, so the byte becomes
            // 0xFF when Z is set. For a data register loc_write keeps the upper 24 bits.
            loc_write(l, 0, cond_now((op >> 8) & 0xF) ? 0xFF : 0x00);
            break;
        }
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset: {
            // A negative reg means that the bit number is the immediate in data.
            const uint32_t bitno = in->reg >= 0 ? g_cpu.D[in->reg] : in->data;
            Loc l = resolve(in, in->src_field, sz, &cur, true);
            uint32_t v = loc_read(l, sz);
            const uint32_t bitpos = bitno & (sz == 2 ? 31 : 7);  // a register's 32 bits, a byte's 8
            const uint32_t bit = 1u << bitpos;
            SR() = m68k_flags_btst(SR(), v, bitpos);
            // BTST leaves before loc_write, so operands that can be read but not written, such as
            // immediates, work for it.
            if (in->cls == kM68kBtst) break;
            if (in->cls == kM68kBchg) v ^= bit;
            else if (in->cls == kM68kBclr) v &= ~bit;
            else v |= bit;
            loc_write(l, sz, v);
            break;
        }
        case kM68kTas: {
            Loc l = resolve(in, in->src_field, 0, &cur, true);
            uint32_t v = loc_read(l, 0);
            // The flags describe the byte as it was read, before bit 7 is set: a byte of 0x00 sets
            // Z and is stored as 0x80.
            flags_logic(v, 0);
            loc_write(l, 0, v | 0x80);
            break;
        }
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

M68kHandler choose_bits(const DecodedInsn *in, M68kDecoded *out) {
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);
    // Calls share cur, so each operand's extension words are taken from where the previous operand
    // ended.
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kLsl:
        case kM68kLsr:
        case kM68kAsl:
        case kM68kAsr:
        case kM68kRol:
        case kM68kRor:
        case kM68kRoxl:
        case kM68kRoxr: {
            // out is left without operands here, because the general case works from the decoded
            // record and not from src and dst.
            if (in->memory_shift) return &h_generic<exec_bits>;
            const bool in_reg = in->src_field >= 0;
            // src carries the count and dst the register being shifted, which is the layout
            // h_shift reads.
            out->src = in_reg ? reg_operand(kCatDn, in->src_field) : imm_operand(in->data);
            out->dst = reg_operand(kCatDn, in->reg);
            // The class has to be a template argument, so each one is spelled out; the inner
            // default can only be ROXR.
            switch (in->cls) {
                case kM68kLsl: return shift_handler<kM68kLsl>(sz, in_reg);
                case kM68kLsr: return shift_handler<kM68kLsr>(sz, in_reg);
                case kM68kAsl: return shift_handler<kM68kAsl>(sz, in_reg);
                case kM68kAsr: return shift_handler<kM68kAsr>(sz, in_reg);
                case kM68kRol: return shift_handler<kM68kRol>(sz, in_reg);
                case kM68kRor: return shift_handler<kM68kRor>(sz, in_reg);
                case kM68kRoxl: return shift_handler<kM68kRoxl>(sz, in_reg);
                default: return shift_handler<kM68kRoxr>(sz, in_reg);
            }
        }
        case kM68kScc:
            out->src = field(in->src_field, 0);
            return kind_of(out->src) == kKDn ? &h_scc_dn : &h_generic<exec_bits>;
        case kM68kBtst:
        case kM68kBchg:
        case kM68kBclr:
        case kM68kBset: {
            const bool dynamic = in->reg >= 0;
            // For the bit instructions dst carries the bit number and src the operand that is
            // tested and changed.
            out->dst = dynamic ? reg_operand(kCatDn, in->reg) : imm_operand(in->data);
            out->src = field(in->src_field, sz);
            const Kind k = kind_of(out->src);
            // These forms need the checks of loc_write, which raises the invalid-operand flag for
            // an address register and drops a write to an immediate.
            if (k == kKAn || (k == kKImm && in->cls != kM68kBtst)) return &h_generic<exec_bits>;
            auto pick = [&](auto Op) {
                return by_kind(k, [&](auto K) -> M68kHandler {
                    // by_kind compiles this lambda for all four kinds, so the address register
                    // needs a branch here although it has already returned above.
                    if constexpr (K() == kKAn) return &h_generic<exec_bits>;
                    else return dynamic ? &h_bit<Op(), true, K()> : &h_bit<Op(), false, K()>;
                });
            };
            // The constants must match the OP numbers that h_bit tests: 1 toggles, 2 clears, 3
            // sets and 0 only tests.
            switch (in->cls) {
                case kM68kBtst: return pick(std::integral_constant<int, 0>{});
                case kM68kBchg: return pick(std::integral_constant<int, 1>{});
                case kM68kBclr: return pick(std::integral_constant<int, 2>{});
                default: return pick(std::integral_constant<int, 3>{});
            }
        }
        // TAS also comes this way and runs in exec_bits; a class foreign to the group is refused
        // there at run time.
        default: return &h_generic<exec_bits>;
    }
}

}  // namespace m68ki
