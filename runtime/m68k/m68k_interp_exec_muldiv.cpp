// 68000 interpreter floor, multiply, divide and decimal: MULU, MULS, DIVU,
// DIVS, ABCD, SBCD and NBCD, as the general executor's cases and the
// prepared multiply handlers with their choice (m68k_interp_exec_internal.h).
// A division by zero is refused before anything changes.
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

// Applies the address register change of (An)+ (mode 3) or -(An) (mode 4) after the fact, for an
// operand resolved without it. Other modes change nothing, so any field may be passed in.
inline void commit_update(int field, int sz) {
    const int mode = (field >> 3) & 7, r = field & 7;
    if (mode == 3) g_cpu.A[r] += step_of(sz, r);
    else if (mode == 4) g_cpu.A[r] -= step_of(sz, r);
}

void do_bcd(const DecodedInsn *in) {
    uint8_t r;
    if (in->cls == kM68kNbcd) {
        // NBCD carries no immediate word, so its operand extensions start at words[1]. One Loc
        // serves both the read and the write back, so an (An)+ or -(An) register moves once.
        int cursor = 1;
        Loc l = resolve(in, in->src_field, 0, &cursor, true);
        r = m68k_nbcd(static_cast<uint8_t>(loc_read(l, 0)), SR());
        loc_write(l, 0, r);
        return;
    }
    const int ry = in->src_field & 7, rx = in->reg;
    uint8_t s, d;
    Loc ld{kLocD, rx, 0};
    if (in->memory_form) {
        // The source register steps down and is read before the destination register moves. With
        // ry equal to rx the two steps add up: A0 = $1002 reads the source at $1001 and the
        // destination at $1000.
        g_cpu.A[ry] -= step_of(0, ry);
        s = g_m68k_interp_bus.read8(g_cpu.A[ry]);
        g_cpu.A[rx] -= step_of(0, rx);
        ld = {kLocMem, rx, g_cpu.A[rx]};
        d = g_m68k_interp_bus.read8(ld.addr);
    } else {
        s = static_cast<uint8_t>(g_cpu.D[ry]);
        d = static_cast<uint8_t>(g_cpu.D[rx]);
    }
    r = in->cls == kM68kAbcd ? m68k_abcd(s, d, SR()) : m68k_sbcd(s, d, SR());
    loc_write(ld, 0, r);
}

// ---------------------------------------------------------------------------
// Prepared handlers

template <bool Signed, Kind K>
uint32_t h_mul(const M68kDecoded *d) {
    // The source is fetched before the destination register is read. Both factors are the low 16
    // bits; the 32-bit product replaces the whole register.
    const uint16_t s = static_cast<uint16_t>(get<1, K>(d->src));
    const int r = d->dst.reg;
    const uint16_t v = static_cast<uint16_t>(g_cpu.D[r]);
    g_cpu.D[r] = Signed ? m68k_muls(s, v, SR()) : m68k_mulu(s, v, SR());
    return d->next;
}

}  // namespace

int exec_muldiv(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t next = in->pc + static_cast<uint32_t>(in->length);
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kMulu:
        case kM68kMuls: {
            Loc l = resolve(in, in->src_field, 1, &cur, true);
            const uint16_t s = static_cast<uint16_t>(loc_read(l, 1));
            const uint16_t d = static_cast<uint16_t>(g_cpu.D[in->reg]);
            g_cpu.D[in->reg] = in->cls == kM68kMulu ? m68k_mulu(s, d, SR()) : m68k_muls(s, d, SR());
            break;
        }
        case kM68kDivu:
        case kM68kDivs: {
            // Read without moving the address register so that a refused
            // division by zero leaves everything as it was.
            int c0 = cur;
            // The cursor copy and the false argument keep this step free of side effects;
            // commit_update makes the register change once the divisor is known to be nonzero.
            Loc l = resolve(in, in->src_field, 1, &c0, false);
            const uint16_t s = static_cast<uint16_t>(loc_read(l, 1));
            if (s == 0) return refuse(in);
            commit_update(in->src_field, 1);
            // An overflow leaves the destination as it was.
            uint32_t &d = g_cpu.D[in->reg];
            // Starts as the old value, so when the divide reports an overflow and stores no
            // quotient, writing result back changes nothing. The return value can be dropped for
            // that reason.
            uint32_t result = d;
            if (in->cls == kM68kDivu) (void)m68k_divu(d, s, &result, SR());
            else (void)m68k_divs(d, s, &result, SR());
            d = result;
            break;
        }
        case kM68kAbcd:
        case kM68kSbcd:
        case kM68kNbcd: do_bcd(in); break;
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

// Picks the handler stored with a decoded instruction. Multiplies get an h_mul built for their
// signedness and source kind; divides and decimal operations go through exec_muldiv.
M68kHandler choose_muldiv(const DecodedInsn *in, M68kDecoded *out) {
    int cur = m68k_interp_ea_first_word(in);
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kMulu:
        case kM68kMuls: {
            out->src = field(in->src_field, 1);
            out->dst = reg_operand(kCatDn, in->reg);
            const bool is_signed = in->cls == kM68kMuls;
            // by_kind turns the operand kind found at run time into a compile-time constant, which
            // h_mul needs as a template argument.
            return by_kind(kind_of(out->src), [&](auto K) -> M68kHandler {
                return is_signed ? &h_mul<true, K()> : &h_mul<false, K()>;
            });
        }
        default: return &h_generic<exec_muldiv>;
    }
}

}  // namespace m68ki
