// Shared pieces of the game-routine benchmarks: the floor-run counter fed by
// the profiler's unit link, and the limits that a long benchmark loop must
// not reach (the vertical-blank threshold, the chunk budget, the watchdog).
#pragma once

#include <cstdint>

#include "runtime/fiber.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/machine_links.h"

namespace game_bench {

// Floor runs counted since the benchmark's set-up cleared it.
inline uint64_t g_bench_floor_runs = 0;

inline void count_units(int unit, uint64_t n) {
    if (unit == kUnitFloorRuns) g_bench_floor_runs += n;
}

// Keeps the counters and the bus watchdog away from their limits.
inline void relax_limits() {
    g_vblank_threshold = 0xFFFFFFFFu;
    g_cycle_accumulator = 0;
    g_audio_cycle_counter = 0;
    g_native_register_budget.insn_base = g_native_insn_count;
    guest_access_clear_watchdog();
}

}  // namespace game_bench
