// 68000 interpreter floor, the data moves: MOVE, MOVEA, MOVEQ, MOVEM, LEA,
// PEA, EXG and SWAP, as the general executor's cases and as prepared
// handlers with the choice among them (m68k_interp_exec_internal.h).
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

void do_movem(const DecodedInsn *in) {
    // The register mask is the word after the opcode, so the address's own extension words begin
    // at word 2, where the cursors below start.
    const uint16_t mask = in->words[1];
    const int sz = in->size;
    const uint32_t step = sz == 2 ? 4 : 2;
    const int mode = (in->src_field >> 3) & 7, r = in->src_field & 7;
    // Register order for the mask: entries 0-7 are D0-D7 and 8-15 are A0-A7.
    uint32_t *regs[16];
    for (int i = 0; i < 8; ++i) {
        regs[i] = &g_cpu.D[i];
        regs[8 + i] = &g_cpu.A[i];
    }
    if (!in->direction) {
        if (mode == 4) {
            // Highest register first at the highest address; the address
            // register itself is stored with its value before the instruction.
            uint32_t a = g_cpu.A[r];
            // For -(An) the mask is reversed, bit 0 being A7 and bit 15 D0. With A0 at 0x100,
            // storing D0 and A7 as longs puts A7 at 0xFC and D0 at 0xF8 and leaves A0 at 0xF8.
            for (int i = 0; i < 16; ++i) {
                if (!(mask & (1u << i))) continue;
                a -= step;
                mem_write(a, sz, *regs[15 - i]);
            }
            g_cpu.A[r] = a;
        } else {
            int cursor = 2;
            uint32_t a = resolve(in, in->src_field, sz, &cursor, false).addr;
            // In the other modes bit 0 is D0, addresses rise, and the base register is not
            // changed.
            for (int i = 0; i < 16; ++i) {
                if (!(mask & (1u << i))) continue;
                mem_write(a, sz, *regs[i]);
                a += step;
            }
        }
        return;
    }
    // The running address is a local copy, so loading the base register in the middle of the list
    // does not disturb the later reads.
    uint32_t a;
    if (mode == 3) {
        a = g_cpu.A[r];
    } else {
        int cursor = 2;
        a = resolve(in, in->src_field, sz, &cursor, false).addr;
    }
    // Word loads fill the whole register with sign extension, data registers included: 0x8000 is
    // loaded as 0xFFFF8000.
    for (int i = 0; i < 16; ++i) {
        if (!(mask & (1u << i))) continue;
        *regs[i] = sz == 2 ? g_m68k_interp_bus.read32(a) : sext16(g_m68k_interp_bus.read16(a));
        a += step;
    }
    // Written after the loop, so that for (An)+ the final address replaces any value the list
    // loaded into that same register.
    if (mode == 3) g_cpu.A[r] = a;
}

// ---------------------------------------------------------------------------
// Prepared handlers

template <int SZ, Kind KS, Kind KD>
uint32_t h_move(const M68kDecoded *d) {
    // The source is read, and its register moved, before the destination address is formed. MOVE.W
    // (A0)+,(A0)+ with A0 at 0x100 reads 0x100, writes 0x102 and leaves A0 at 0x104.
    const uint32_t v = get<SZ, KS>(d->src);
    if constexpr (KD == kKDn) set_d<SZ>(d->dst.reg, v);
    else wr<SZ>(opnd_addr<SZ, true>(d->dst), v);
    flags_logic(v, SZ);
    return d->next;
}

template <int SZ, Kind KS>
uint32_t h_movea(const M68kDecoded *d) {
    // The whole address register is written, a word being sign-extended, and the flags are
    // untouched. In MOVEA.L (A0)+,A0 the loaded value replaces the incremented address.
    g_cpu.A[d->dst.reg] = sext(get<SZ, KS>(d->src), SZ);
    return d->next;
}

uint32_t h_moveq(const M68kDecoded *d) {
    // The value is stored as a full long with no extension here, so the decoded data must already
    // be 32 bits wide.
    g_cpu.D[d->dst.reg] = d->src.value;
    flags_logic(d->src.value, 2);
    return d->next;
}

uint32_t h_swap(const M68kDecoded *d) {
    uint32_t &v = g_cpu.D[d->dst.reg];
    // The halves trade places, 0x12345678 becoming 0x56781234, and the flags then describe all 32
    // bits.
    v = (v << 16) | (v >> 16);
    flags_logic(v, 2);
    return d->next;
}

uint32_t h_lea(const M68kDecoded *d) {
    // Only the address is computed; the operand itself is not read from the bus, and no flags
    // change.
    g_cpu.A[d->dst.reg] = opnd_addr<2, false>(d->src);
    return d->next;
}

uint32_t h_pea(const M68kDecoded *d) {
    // The address is an argument and so is complete before push32 lowers A7: PEA (A7) pushes the
    // old A7.
    push32(opnd_addr<2, false>(d->src));
    return d->next;
}

}  // namespace

int exec_moves(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t next = in->pc + static_cast<uint32_t>(in->length);
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kMove: {
            Loc ls = resolve(in, in->src_field, sz, &cur, true);
            uint32_t v = loc_read(ls, sz);
            // The destination must be resolved after the source is read: both advance cur, and the
            // source's (An)+ or -(An) may move the register that the destination uses.
            Loc ld = resolve(in, in->dst_field, sz, &cur, true);
            loc_write(ld, sz, v);
            flags_logic(v, sz);
            break;
        }
        case kM68kMovea: {
            Loc ls = resolve(in, in->src_field, sz, &cur, true);
            g_cpu.A[in->reg] = sext(loc_read(ls, sz), sz);
            break;
        }
        case kM68kMoveq:
            g_cpu.D[in->reg] = in->data;
            flags_logic(in->data, 2);
            break;
        case kM68kLea: g_cpu.A[in->reg] = resolve(in, in->src_field, 2, &cur, false).addr; break;
        case kM68kPea: {
            uint32_t a = resolve(in, in->src_field, 2, &cur, false).addr;
            push32(a);
            break;
        }
        case kM68kMovem: do_movem(in); break;
        case kM68kSwap: {
            uint32_t &d = g_cpu.D[in->reg];
            d = (d << 16) | (d >> 16);
            flags_logic(d, 2);
            break;
        }
        case kM68kExg: {
            uint32_t *a, *b;
            // data selects the register pair: two data registers, two address registers, or else a
            // data register from reg with an address register from src_field. All 32 bits are
            // exchanged and no flags change.
            switch (in->data) {
                case 0x08:
                    a = &g_cpu.D[in->reg];
                    b = &g_cpu.D[in->src_field & 7];
                    break;
                case 0x09:
                    a = &g_cpu.A[in->reg];
                    b = &g_cpu.A[in->src_field & 7];
                    break;
                default:
                    a = &g_cpu.D[in->reg];
                    b = &g_cpu.A[in->src_field & 7];
                    break;
            }
            uint32_t t = *a;
            *a = *b;
            *b = t;
            break;
        }
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

M68kHandler choose_moves(const DecodedInsn *in, M68kDecoded *out) {
    const int sz = in->size;
    int cur = m68k_interp_ea_first_word(in);
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kMove:
            // src must be filled before dst, because both calls advance cur and the source's
            // extension words come first.
            out->src = field(in->src_field, sz);
            out->dst = field(in->dst_field, sz);
            // The nested pickers turn size, source kind and destination kind into one of 24
            // instantiations of h_move. by_dest treats every kind other than a data register as
            // memory.
            return by_size(sz, [&](auto S) {
                return by_kind(kind_of(out->src), [&](auto KS) {
                    return by_dest(kind_of(out->dst), [&](auto KD) -> M68kHandler {
                        return &h_move<S(), KS(), KD()>;
                    });
                });
            });
        case kM68kMovea:
            out->src = field(in->src_field, sz);
            out->dst = reg_operand(kCatAn, in->reg);
            return by_size(sz, [&](auto S) {
                return by_kind(kind_of(out->src),
                               [&](auto KS) -> M68kHandler { return &h_movea<S(), KS()>; });
            });
        case kM68kMoveq:
            out->src = imm_operand(in->data);
            out->dst = reg_operand(kCatDn, in->reg);
            return &h_moveq;
        case kM68kSwap: out->dst = reg_operand(kCatDn, in->reg); return &h_swap;
        case kM68kLea:
            out->src = field(in->src_field, 2);
            out->dst = reg_operand(kCatAn, in->reg);
            return &h_lea;
        case kM68kPea: out->src = field(in->src_field, 2); return &h_pea;
        // MOVEM and EXG have no prepared handler and run through exec_moves.
        default: return &h_generic<exec_moves>;
    }
}

}  // namespace m68ki
