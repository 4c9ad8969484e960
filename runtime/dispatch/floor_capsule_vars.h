// The floor capsule's listed state (defined by floor_capsule.cpp; its public
// header offers functions instead): each line is X(section, type, name,
// reset value), reset and enumerated with the rest of the runtime's lists.
#pragma once

#include <cstdint>

#include "runtime/dispatch/floor_capsule.h"

#define TVXQ_STATE_CAPSULE(X)                                 \
    X(Sched, int32_t, s_in_floor, 0)                          \
    X(Run, uint32_t[kFloorBlacklistMax], s_floor_bl, {})      \
    X(Run, uint32_t, s_floor_bl_count, 0)                     \
    X(Run, uint32_t[kMissUniqueMax], g_miss_unique_addrs, {}) \
    X(Run, uint32_t, g_miss_unique_count, 0)                  \
    X(Run, uint32_t[kMissUniqueMax], s_interp_seen, {})       \
    X(Run, uint32_t, s_interp_seen_count, 0)                  \
    X(Run, uint64_t, g_miss_count_any, 0)                     \
    X(Run, uint64_t, s_floor_unsafe_count, 0)

extern "C" {
extern int32_t s_in_floor;
extern uint32_t s_floor_bl[kFloorBlacklistMax];
extern uint32_t s_floor_bl_count;
extern uint32_t s_interp_seen[kMissUniqueMax];
extern uint32_t s_interp_seen_count;
extern uint64_t s_floor_unsafe_count;
}
