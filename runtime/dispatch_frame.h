// The dispatch frames and the counters every level of the game's execution
// shares: recompiled routines open and drain frames, the accessors' MOVEM and
// the routines count the net stack movement, interrupt delivery swaps the
// unwind counter for its own. The low part of the dispatch room
// (runtime/dispatch/dispatch_state.h), so that the bus and the scheduler
// reach it without standing on dispatch.
#pragma once

#include <cstdint>

struct DispatchFrame {
    int32_t pending;
    uint32_t target;
    DispatchFrame *link;
    void (*routine)(void);
};

extern "C" {
extern DispatchFrame *g_recomp_native_frame;
extern int32_t *g_rte_pending_ptr;  // the game's unwind counter, or a handler's own
extern int32_t g_split_sp_popped;
// The outermost frame while a fresh-stack restart unwinds the native levels
// above it, else null. Set and cleared within one run of the game fiber (no
// yield happens while it is set), so no state section carries it.
extern DispatchFrame *g_recomp_restart_frame;
}
