// The dispatch frames' state (defined with the other listed variables by
// runtime/state/runtime_state.cpp from these lists): each line is
// X(section, type, name, reset value). g_rte_pending_ptr is stored as which
// counter it designates and resets to the scheduler's own (s_rte_real).
#pragma once

#include <cstdint>

#include "runtime/dispatch_frame.h"

// Scheduler section: the unwind counter, then (at the section's end) the
// routine's net stack movement.
#define TVXQ_STATE_DISPATCH_RTE(X) X(Sched, int32_t *, g_rte_pending_ptr, &::s_rte_real)
#define TVXQ_STATE_DISPATCH_SP(X) X(Sched, int32_t, g_split_sp_popped, 0)

// The exec section: the innermost open dispatch frame (an address of this
// process, meaningful only with the parked fiber stack that holds it).
#define TVXQ_STATE_DISPATCH_EXEC(X) X(Exec, DispatchFrame *, g_recomp_native_frame, nullptr)

// Reset, not saved: the outermost frame a call by address opened with no
// frame below it, and a fresh-stack restart's unwind (both only ever set
// within one run of the game fiber).
#define TVXQ_STATE_DISPATCH_RESTART(X)                       \
    X(Run, DispatchFrame *, s_root_frame, nullptr)           \
    X(Run, DispatchFrame *, g_recomp_restart_frame, nullptr) \
    X(Run, int32_t, s_restart_split, 0)

extern "C" {
extern DispatchFrame *s_root_frame;
extern int32_t s_restart_split;
}
