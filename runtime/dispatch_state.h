// Dispatch frames and the unwind counter shared by recompiled routines,
// the game fiber's body and interrupt delivery.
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
extern int32_t *g_rte_pending_ptr;  // &s_rte_real, or &s_rte_dummy while a handler runs
extern int32_t s_rte_real;
extern int32_t s_rte_dummy;
extern int32_t g_split_sp_popped;
}
