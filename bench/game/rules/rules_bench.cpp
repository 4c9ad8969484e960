// Host time of one after-play step, from the play's result to the next
// down: the spotting of a first-down run (down, spot, line to gain, the
// statistics of its category, the first-down signal scene) and the result
// announcement of a credited player with its gain, in the banner. It
// reports guest instructions and cycles per step and the floor runs, which
// stay 0: every routine the step reaches is native.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

using tvxq_test::poke16;
using tvxq_test::poke8;

// An inline text record of length L whose text is L - 2 letters.
void record(tvxq_test::SyntheticRom &r, uint32_t at, uint16_t length) {
    r.put16(at, length);
    for (uint32_t i = 0; i + 2 < length; ++i) r.put8(at + 2 + i, static_cast<uint8_t>('a' + i));
}

tvxq_test::SyntheticRom image() {
    tvxq_test::SyntheticRom r;
    // The texts of the announcements, the phrase list and the builders.
    const struct {
        uint32_t at;
        uint16_t length;
    } texts[] = {{0x01A98C, 12}, {0x01A9AA, 4},  {0x01A9C4, 14}, {0x01A9D8, 4},  {0x01A9FC, 12},
                 {0x01AA0E, 12}, {0x01AA28, 6},  {0x01AA3C, 8},  {0x01AA50, 4},  {0x01AA60, 12},
                 {0x01AA72, 10}, {0x01AA9C, 12}, {0x01AABE, 32}, {0x01AAEE, 14}, {0x01AB0A, 14},
                 {0x01AB20, 32}, {0x01AB66, 4},  {0x01AB9E, 12}, {0x01ABB2, 4},  {0x01ABCA, 12},
                 {0x01AC16, 18}, {0x01AD34, 4}};
    for (const auto &t : texts) record(r, t.at, t.length);
    for (uint32_t k = 0, at = 0x01AC3E; k < 13; ++k, at += 18) record(r, at, 18);
    const uint32_t builders[9] = {0x01A8DC, 0x01A97C, 0x01AA7E, 0x01AB44, 0x01AB4A,
                                  0x01AB50, 0x01AB60, 0x01ABC2, 0x01ABDE};
    for (uint32_t i = 0; i < 9; ++i) r.put32(0x01A8B8 + 4 * i, builders[i]);
    // Every play category's statistics handler: the bare return behind them.
    for (uint32_t i = 0; i < 8; ++i) r.put32(0x01B2E0 + 4 * i, 0x01B310);
    // A crowd-reaction table that starts no scene.
    r.put_words(0x01BBB0, {0x8000, 0xFFFF, 0xFFFF});
    return r;
}

// A run from the 10-yard line over the line to gain, on first down, by
// player 23 of the first team.
void play() {
    poke8(ram::kMenuFlags, 0x80);  // after-play step pending
    poke8(ram::kGameState, 0x00);  // first team in possession, no refresh
    poke8(ram::kPlayFlags, 0x00);
    poke8(ram::kOutcomeFlags, 0x00);
    poke8(ram::kRecordingFlags, 0x00);
    poke8(ram::kViewFlags, 0x00);
    poke8(ram::kSeriesFlags, 0x00);
    poke16(ram::kSequenceState, 0xFFFF);  // no scene
    poke16(ram::kBallState, 0);           // the ball ended a scrimmage play
    poke16(ram::kDown, 1);
    poke16(ram::kFirstDownLine, 180);
    poke16(ram::kBallSpot, 100);
    poke16(ram::kReferenceSpot, 100);
    poke16(ram::kPlayEndSpot, 200);  // where the play ended
    poke16(ram::kPlayCategory, 0);   // play_category
    poke8(ram::kCreditedPlayer, 0x23);
    poke16(ram::kResultCode, 1);  // result code: the credited-player builder
    poke16(ram::kGameClock, 500);
    poke16(ram::kBannerTime, 0xFFFF);
}

void BM_AfterPlayStep(benchmark::State &state) {
    tvxq_test::guest_reset();
    game_bench::start(image(), s_dispatch_table, s_dispatch_table_rows);
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        play();
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        g_cpu.A[7] = 0xFFFF00;
        // The sequencing's call of the step.
        benchmark::DoNotOptimize(recomp_jsr(0x01D990, 0x01D996, 0x01A81A, func_01A81A));
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
    }
    // The step must have done its work: first down again at the new spot.
    if (g_ram[(ram::kDown + 1) & 0xFFFF] != 1 || g_ram[ram::kBallSpot & 0xFFFF] != 0 ||
        g_ram[(ram::kBallSpot + 1) & 0xFFFF] != 200)
        state.SkipWithError("the play was not spotted as a first down");
    if (g_ram[(ram::kBannerText + 2) & 0xFFFF] != 0xFA)
        state.SkipWithError("no announcement in the banner");
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs_per_step"] = static_cast<double>(game_bench::g_bench_floor_runs) / n;
    state.counters["banner_bytes"] = static_cast<double>(g_ram[ram::kBannerText & 0xFFFF] << 8 |
                                                         g_ram[(ram::kBannerText + 1) & 0xFFFF]) -
                                     2;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_AfterPlayStep);
