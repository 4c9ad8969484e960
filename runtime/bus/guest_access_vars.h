// The accessors' own state (defined with the other listed variables by
// runtime/state/runtime_state.cpp from these lists): each line is
// X(section, type, name, reset value).
#pragma once

#include <cstdint>

// Scheduler section: the spin-read and Z80-poll streaks.
#define TVXQ_STATE_ACCESS_SPIN(X)              \
    X(Sched, uint32_t, s_spin_addr, 0)         \
    X(Sched, uint32_t, s_spin_count, 0)        \
    X(Sched, uint32_t, s_z80poll_last_addr, 0) \
    X(Sched, uint32_t, s_z80poll_streak, 0)

// Reset, not saved: the no-progress run, the Z80 catch-up's statistics and
// the poll statistics (guest_access.h).
#define TVXQ_STATE_ACCESS_RUN(X)                         \
    X(Run, uint32_t, s_z80np_addr, 0)                    \
    X(Run, uint32_t, s_z80np_streak, 0)                  \
    X(Run, uint64_t, s_z80np_mark, 0)                    \
    X(Run, uint64_t, s_z80_sync_calls, 0)                \
    X(Run, uint64_t, s_z80_sync_runs, 0)                 \
    X(Run, uint64_t, s_z80_sync_cycles, 0)               \
    X(Run, uint64_t, s_z80_sync_halted, 0)               \
    X(Run, uint64_t, s_z80_sync_halted_cycles, 0)        \
    X(Run, uint64_t, s_z80_sync_capped, 0)               \
    X(Run, uint64_t, g_z80poll_yields, 0)                \
    X(Run, uint64_t, g_z80poll_fallback_hits, 0)         \
    X(Run, uint64_t, g_z80poll_service_fallback_hits, 0) \
    X(Run, uint64_t, g_z80poll_unscheduled_reads, 0)

extern "C" {
extern uint32_t s_spin_addr;
extern uint32_t s_spin_count;
extern uint32_t s_z80poll_last_addr;
extern uint32_t s_z80poll_streak;
extern uint32_t s_z80np_addr;
extern uint32_t s_z80np_streak;
extern uint64_t s_z80np_mark;
extern uint64_t s_z80_sync_calls;
extern uint64_t s_z80_sync_runs;
extern uint64_t s_z80_sync_cycles;
extern uint64_t s_z80_sync_halted;
extern uint64_t s_z80_sync_halted_cycles;
extern uint64_t s_z80_sync_capped;
}
