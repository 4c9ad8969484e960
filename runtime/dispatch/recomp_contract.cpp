// Out-of-line paths of the routine contract: the calls with their checks
// after the callee returns, stack mismatches and the continuation at a
// rewritten return address.
#include "runtime/dispatch/recomp_contract.h"

#include "runtime/idle/idle_skip.h"

#include <cstdio>
#include <cstdlib>

// pre takes no part in the decision and is only printed. Without the variable this comes back, so
// callers still have to settle A7 themselves.
void recomp_stack_mismatch(int kind, uint32_t site, uint32_t target, uint32_t pre, uint32_t slot,
                           uint32_t post) {
    // Looked up at each event: a test or a debugging session may set it late.
    if (!std::getenv("GENESIS_STRICT_JSR_STACK")) return;
    if (kind == kSiteDynamic)
        std::fprintf(stderr,
                     "dynamic JSR stack mismatch at $%06X: pre=$%08X slot=$%08X post=$%08X\n",
                     site & 0xFFFFFF, pre, slot, post);
    else
        std::fprintf(stderr,
                     "JSR stack mismatch at $%06X -> $%06X: pre=$%08X slot=$%08X post=$%08X\n",
                     site & 0xFFFFFF, target & 0xFFFFFF, pre, slot, post);
    std::fflush(stderr);
    std::exit(3);
}

// Opens a pending frame with no routine, so the drain has to go by address. Nothing is pushed or
// charged here: recomp_call has already popped A7 and charged the call.
void recomp_retw_continue(uint32_t site, uint32_t address) {
    if (std::getenv("GENESIS_RETW_DEBUG"))
        std::fprintf(stderr, "[RETW] caller=$%06X ret=$%06X\n", site & 0xFFFFFF, address);
    g_cpu.PC = address;
    DispatchFrame frame{1, address, g_recomp_native_frame, nullptr};
    g_recomp_native_frame = &frame;
    recomp_drain_tailcalls(&frame);
    // The frame lives on this native stack, so it must be unlinked before returning.
    g_recomp_native_frame = frame.link;
}

bool recomp_call(uint32_t site, uint32_t ret, uint32_t target, RecompRoutine unit,
                 uint32_t cycles) {
    if (g_idle_on) idle_visit_call(site);
    const uint32_t pre = g_cpu.A[7];
    const uint32_t slot = recomp_push_return(ret);
    // The callee counts its stack movement from zero; without the caller's count put back
    // afterwards, the caller's RTS would unwind a wrong number of levels.
    const int32_t saved_split = g_split_sp_popped;
    const bool direct = unit != nullptr && (target & 1) == 0 && recomp_named_runs(target);
    // A direct call starts with nothing pending, but the unit may store a tail transfer in this
    // frame, hence the test of pending after it returns.
    DispatchFrame frame{direct ? 0 : 1, direct ? 0u : target & 0xFFFFFF, g_recomp_native_frame,
                        nullptr};
    if (direct) g_native_direct_calls += 1;
    g_split_sp_popped = 0;
    g_recomp_native_frame = &frame;
    if (direct) unit();
    if (frame.pending) recomp_drain_tailcalls(&frame);
    g_split_sp_popped = saved_split;
    g_recomp_native_frame = frame.link;
    // Comes before A7 is compared: during an unwind A7 belongs to an outer level and would look
    // like a mismatch.
    if (recomp_unwinding(cycles)) return true;
    const uint32_t post = g_cpu.A[7];
    // recomp_rts leaves A7 on the return address, so the pop is made here: a call from $FFFE00 has
    // its slot at $FFFDFC and ends at $FFFE00 again.
    if (post == slot) {
        g_cpu.A[7] = slot + 4;
    } else if (post != slot + 4) {
        recomp_stack_mismatch(kSiteStatic, site, target, pre, slot, post);
        if (recomp_unwinding(cycles)) return true;
        g_cpu.A[7] += 4;
        recomp_step(cycles);
        return false;
    }
    // Rereads the slot, now below A7, for a rewritten address. With ret $001004 and $00100A found,
    // the routine continues at $00100A and true keeps the unit from resuming at $001004. Odd
    // addresses and those outside $000200-$1FFFFF are ignored.
    const uint32_t r = m68k_read32(slot) & 0xFFFFFF;
    if (r != (ret & 0xFFFFFF) && r >= 0x000200 && r <= 0x1FFFFF && (r & 1) == 0) {
        // The call itself has run as on a 68000 before the code behind the
        // callee's argument block does.
        recomp_step(cycles);
        recomp_retw_continue(site, r);
        return true;
    }
    recomp_step(cycles);
    return false;
}

bool recomp_call_dynamic(uint32_t site, uint32_t ret, uint32_t target, uint32_t cycles) {
    const uint32_t pre = g_cpu.A[7];
    const uint32_t slot = recomp_push_return(ret);
    const int32_t saved_split = g_split_sp_popped;
    DispatchFrame frame{1, target & 0xFFFFFF, g_recomp_native_frame, nullptr};
    g_split_sp_popped = 0;
    g_recomp_native_frame = &frame;
    recomp_drain_tailcalls(&frame);
    g_split_sp_popped = saved_split;
    g_recomp_native_frame = frame.link;
    if (recomp_unwinding(cycles)) return true;
    const uint32_t f = g_cpu.A[7];
    // With f = slot + 8, A7 becomes slot + 12 and the counter 1: this unit returns, its own call
    // site takes the counter to 0 and returns true as well. A difference of 4 is just a return
    // address already popped.
    if (f >= slot && ((f - slot) & 3) == 0 && f - slot > 7) {
        // The callee discarded return addresses above its own: unwind as
        // many native levels as it dropped, this one included.
        g_cpu.A[7] = f + 4;
        *g_rte_pending_ptr = static_cast<int32_t>((f - slot) / 4) - 1;
        recomp_step(cycles);
        return true;
    }
    if (f == slot) {
        g_cpu.A[7] = slot + 4;
    } else if (f != slot + 4) {
        recomp_stack_mismatch(kSiteDynamic, site, target, pre, slot, f);
        if (recomp_unwinding(cycles)) return true;
        if (g_cpu.A[7] != slot + 4) g_cpu.A[7] += 4;
    }
    recomp_step(cycles);
    return false;
}

// The quiet gate can be passed while the accumulator is still below the threshold; then nothing
// happens.
void recomp_check_after_charge() {
    if (g_cycle_accumulator >= g_vblank_threshold) glue_check_vblank();
}
