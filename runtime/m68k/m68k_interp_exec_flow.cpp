// 68000 interpreter floor, branches and subroutines: BRA, Bcc, BSR, DBcc,
// JMP, JSR, RTS, LINK, UNLK and NOP, as the general executor's cases and as
// prepared handlers with the choice among them (m68k_interp_exec_internal.h).
// Every call and jump target goes to g_m68ki_discover.
#include "runtime/m68k/m68k_interp_exec_internal.h"
#include "runtime/m68k/m68k_interp_internal.h"

namespace m68ki {
namespace {

// Keeps the table as a set of 24-bit addresses, so 0xFF001234 and 0x00001234 share one entry. The
// mask applies only to the local copy; callers still jump to the full target.
inline void discover(uint32_t target) {
    target &= 0xFFFFFF;
    for (uint32_t i = 0; i < g_m68ki_discover_count; ++i)
        if (g_m68ki_discover[i] == target) return;
    // Once the table is full, new targets are dropped without notice and execution goes on.
    if (g_m68ki_discover_count < kM68kDiscoverMax)
        g_m68ki_discover[g_m68ki_discover_count++] = target;
}

// ---------------------------------------------------------------------------
// Prepared handlers

uint32_t h_nop(const M68kDecoded *d) { return d->next; }

template <bool Call>
uint32_t h_jump(const M68kDecoded *d) {
    // The target is worked out before the push moves A7. With A7 at 0x1000, JSR 8(A7) goes to
    // 0x1008, although the push leaves A7 at 0xFFC.
    const uint32_t target = opnd_addr<2, false>(d->src);
    if (Call) push32(d->next);
    discover(target);
    return target;
}

uint32_t h_bsr(const M68kDecoded *d) {
    push32(d->next);
    discover(d->insn.target);
    return d->insn.target;
}

// BRA, Bcc and DBcc do not call discover; only the targets of JSR, JMP and BSR are recorded.
uint32_t h_bra(const M68kDecoded *d) { return d->insn.target; }

uint32_t h_bcc(const M68kDecoded *d) { return cond_now(d->cond) ? d->insn.target : d->next; }

uint32_t h_dbcc(const M68kDecoded *d) {
    // A true condition ends the loop before the counter is touched.
    if (cond_now(d->cond)) return d->next;
    uint32_t &v = g_cpu.D[d->dst.reg];
    // Only the low word counts. 0x00050000 becomes 0x0005FFFF and falls through, so a counter that
    // starts at 2 runs the loop body three times when the condition stays false.
    const uint16_t cnt = static_cast<uint16_t>(v - 1);
    v = (v & 0xFFFF0000u) | cnt;
    return cnt != 0xFFFF ? d->insn.target : d->next;
}

uint32_t h_rts(const M68kDecoded *d) {
    (void)d;
    const M68kInterpBus &b = g_m68k_interp_bus;
    const uint32_t sp = g_cpu.A[7];
    // The return address is put together from two words, the high one at the lower address: 0x0001
    // and then 0x2345 give 0x00012345.
    const uint32_t next = (static_cast<uint32_t>(b.peek16(sp)) << 16) | b.peek16(sp + 2);
    g_cpu.A[7] = sp + 4;
    return next;
}

}  // namespace

int exec_flow(const DecodedInsn *in, uint32_t *next_pc) {
    const uint32_t pc = in->pc;
    // next starts as the fall-through address; the cases that transfer control overwrite it, and
    // JSR and BSR push it first.
    uint32_t next = pc + static_cast<uint32_t>(in->length);
    const uint16_t op = in->words[0];
    const M68kInterpBus &bus = g_m68k_interp_bus;
    int cur = m68k_interp_ea_first_word(in);

    switch (in->cls) {
        case kM68kJsr:
        case kM68kJmp: {
            // As in h_jump, the address must be taken before push32 changes A7.
            uint32_t target = resolve(in, in->src_field, 2, &cur, false).addr;
            if (in->cls == kM68kJsr) push32(next);
            discover(target);
            next = target;
            break;
        }
        case kM68kBsr:
            push32(next);
            discover(in->target);
            next = in->target;
            break;
        case kM68kBra: next = in->target; break;
        case kM68kBcc:
            if (cond_now((op >> 8) & 0xF)) next = in->target;
            break;
        case kM68kDbcc:
            if (!cond_now((op >> 8) & 0xF)) {
                uint16_t cnt = static_cast<uint16_t>(g_cpu.D[in->reg] - 1);
                g_cpu.D[in->reg] = (g_cpu.D[in->reg] & 0xFFFF0000u) | cnt;
                // The branch is taken until the low word wraps from 0 to 0xFFFF.
                if (cnt != 0xFFFF) next = in->target;
            }
            break;
        case kM68kRts: {
            const uint32_t sp = g_cpu.A[7];
            next = (static_cast<uint32_t>(bus.peek16(sp)) << 16) | bus.peek16(sp + 2);
            g_cpu.A[7] = sp + 4;
            break;
        }
        case kM68kNop: break;
        case kM68kLink: {
            // LINK A7 stores A7 as it was before the push.
            const uint32_t saved = g_cpu.A[in->reg];
            g_cpu.A[7] -= 4;
            bus.write32(g_cpu.A[7], saved);
            g_cpu.A[in->reg] = g_cpu.A[7];
            // A negative displacement reserves space by wrapping 32-bit addition. With A7 at
            // 0x1000 and -8, the old register is stored at 0xFFC, the register becomes 0xFFC and
            // A7 ends at 0xFF4.
            g_cpu.A[7] += in->data;
            break;
        }
        case kM68kUnlk: {
            const uint32_t frame = g_cpu.A[in->reg];
            const uint32_t saved = bus.read32(frame);
            // A7 is set before the register is restored, so that for UNLK A7 the value loaded from
            // the frame is the one that stays.
            g_cpu.A[7] = frame + 4;
            g_cpu.A[in->reg] = saved;
            break;
        }
        default: return refuse(in);
    }
    *next_pc = next;
    return 0;
}

M68kHandler choose_flow(const DecodedInsn *in, M68kDecoded *out) {
    int cur = m68k_interp_ea_first_word(in);
    auto field = [&](int f, int size) { return operand_of(in, f, size, &cur); };
    switch (in->cls) {
        case kM68kNop: return &h_nop;
        case kM68kJsr:
        case kM68kJmp:
            // Only JSR and JMP need an operand from extension words; the branch handlers read the
            // target and the condition from the prepared record.
            out->src = field(in->src_field, 2);
            return in->cls == kM68kJsr ? &h_jump<true> : &h_jump<false>;
        case kM68kBsr: return &h_bsr;
        case kM68kBra: return &h_bra;
        case kM68kBcc: return &h_bcc;
        case kM68kDbcc: out->dst = reg_operand(kCatDn, in->reg); return &h_dbcc;
        case kM68kRts: return &h_rts;
        // LINK and UNLK are not prepared and run through exec_flow.
        default: return &h_generic<exec_flow>;
    }
}

}  // namespace m68ki
