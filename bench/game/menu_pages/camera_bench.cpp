// Host time of the camera step, as the per-frame step calls it during play:
// the per-frame entry's tests, then the step for the ball, which follows a
// path that takes every side of both windows in turn (inside, behind, ahead,
// against the along-field limits, left and right, against the across-field
// limits), with the reversed view every other lap. One iteration is a lap of
// steps called from one native driver, so the harness's state capture is
// paid once a lap; the counters are per step. The floor-run counter counts
// what the step still leaves to the interpreter.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_ops.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

constexpr uint32_t kBall = 0xFFBB7E;
constexpr uint32_t kAlongScroll = 0xFFC376, kAcrossScroll = 0xFFC37C, kViewFlags = 0xFFDC66;

using tvxq_test::poke16;
using tvxq_test::poke8;

// Ball positions (across, along) of one lap.
struct Spot {
    int across, along;
};
constexpr Spot kLap[] = {
    {0, 29},  {1, 40},    {-1, 10},     {3, 600},   {-3, -600},   {250, 0}, {-250, 0}, {2, 30},
    {-2, 28}, {100, 200}, {-100, -200}, {241, 429}, {-241, -468}, {0, 0},   {5, 35},   {-5, 22},
};
constexpr int kLapLength = sizeof kLap / sizeof kLap[0];

void set_up() {
    game_bench::start(tvxq_test::SyntheticRom(), s_dispatch_table, s_dispatch_table_rows);
}

// The per-frame step's call of the camera entry, once for each spot of the
// lap; the driver sits where no routine of the game does.
constexpr uint32_t kDriver = 0x000400;
uint64_t s_laps = 0;
void lap() {
    const bool reversed = s_laps++ % 2 != 0;
    for (const Spot &s : kLap) {
        poke16(kBall + 0, static_cast<uint16_t>(s.across));
        poke16(kBall + 36, static_cast<uint16_t>(s.along));
        poke8(kViewFlags, reversed ? 0x08 : 0x00);
        if (ops::jsr_l(kDriver, at_0176E0)) return;
    }
    recomp_rts();
}

void BM_CameraStep(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, cycles = 0;
    s_laps = 0;
    for (auto _ : state) {
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        tvxq_test::GuestCall().a(7, 0xFFFE00).run(kDriver, lap);
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
    }
    benchmark::DoNotOptimize(g_ram[kAlongScroll & 0xFFFF]);
    benchmark::DoNotOptimize(g_ram[kAcrossScroll & 0xFFFF]);
    const double n = static_cast<double>(state.iterations()) * kLapLength;
    state.SetItemsProcessed(static_cast<int64_t>(n));
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs_per_step"] = static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_CameraStep);
