// Shared pieces of the game-routine benchmarks: the floor-run counter fed by
// the profiler's unit link, the limits that a long benchmark loop must not
// reach (the vertical-blank threshold, the chunk budget, the watchdog), and
// the set-up and teardown around a benchmark's loop.
#pragma once

#include <cstdint>

#include "game/game_links.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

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
    g_budget_quiet_until = 0xFFFFFFFFu;  // no check is due: charges stay inline, as in play
    g_native_register_budget.insn_base = g_native_insn_count;
    guest_access_clear_watchdog();
}

// The benchmark's cartridge and the game installed, the machine reset with
// the program's routine table, and the floor runs counted from zero.
inline void start(const tvxq_test::SyntheticRom &rom, const DispatchTableRow *rows,
                  uint32_t count) {
    rom.install();
    tvxq77_install_game();
    tvxq_test::guest_reset(rows, count);
    g_machine_links.gunit_add = count_units;
    g_bench_floor_runs = 0;
}

// The machine reset and the profiler's links back to their defaults.
inline void finish() {
    tvxq_test::guest_reset();
    machine_links_reset_defaults();
}

}  // namespace game_bench
