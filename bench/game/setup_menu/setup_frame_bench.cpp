// Host time of the set-up menu's frame with a key: the page redraw after a
// cursor move (the eight line routines, the emptied rows, the background
// around the bar and the bar itself) through the game library's text, fill
// and window routines, and every fourth frame a change of the first team,
// which draws that side's panel as well. The floor-run counter counts what
// the frame still leaves to the interpreter.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

using tvxq_test::poke16;
using tvxq_test::poke8;

// A record of length bytes (its length word included) of letters.
void text(tvxq_test::SyntheticRom &r, uint32_t at, uint16_t length) {
    r.put16(at, length);
    for (uint32_t i = 2; i < length; ++i) r.put8(at + i, 'a');
}

// A picture resource: palette at +16, a map of width x height at +144
// (cells 0), no tiles.
void picture(tvxq_test::SyntheticRom &r, uint32_t at, uint16_t width, uint16_t height) {
    r.put32(at, 16).put32(at + 4, 144).put16(at + 8, 0);
    r.put16(at + 144, width).put16(at + 146, height);
}

tvxq_test::SyntheticRom image() {
    tvxq_test::SyntheticRom r;
    static const uint32_t kRecords[][2] = {
        {0x01507A, 8},  {0x01509A, 8},  {0x015156, 8},  {0x01516A, 8},  {0x0151BE, 8},
        {0x0151D4, 4},  {0x0151FA, 8},  {0x01521A, 8},  {0x0152D6, 8},  {0x0152EA, 8},
        {0x01533A, 10}, {0x01534E, 10}, {0x015364, 8},  {0x01537A, 4},  {0x01539C, 10},
        {0x0154F4, 8},  {0x0153CA, 8},  {0x01544C, 8},  {0x015570, 12}, {0x0155A8, 8},
        {0x015612, 14}, {0x015626, 16}, {0x0156BE, 14}, {0x015700, 22}, {0x01571E, 6},
        {0x015760, 16}, {0x015792, 16}, {0x015860, 16}, {0x015902, 18}};
    for (const auto &rec : kRecords) text(r, rec[0], static_cast<uint16_t>(rec[1]));
    for (uint32_t i = 0; i < 6; ++i) {
        text(r, 0x01563A + 8 * i, 8);
        text(r, 0x015884 + 6 * i, 6);
    }
    for (uint32_t i = 0; i < 4; ++i) text(r, 0x0157B6 + 8 * i, 8);
    static const uint16_t kLimits[8] = {6, 28, 28, 4, 6, 1, 1, 1};
    for (uint32_t i = 0; i < 8; ++i) r.put16(0x01591A + 2 * i, kLimits[i]);
    // 28 teams: the texts at +16, numbers 0 to 3, pictures 0 to 27.
    for (uint32_t t = 0; t < 28; ++t) {
        const uint32_t data = 0x180000 + 0x40 * t;
        r.put32(0x0024D8 + 4 * t, data);
        r.put16(data + 2, 16).put16(data + 6, static_cast<uint16_t>(t % 4));
        r.put16(data + 8, static_cast<uint16_t>(t));
        text(r, data + 16, 4);
        text(r, data + 20, 10);
        r.put32(0x157932 + 4 * t, 0x190000 + 0x200 * t);
        picture(r, 0x190000 + 0x200 * t, 8, 8);
    }
    picture(r, 0x1973B8, 40, 28);
    picture(r, 0x1A5EFA, 24, 2);
    return r;
}

void set_up() {
    game_bench::start(image(), s_dispatch_table, s_dispatch_table_rows);
    poke16(ram::kSetupMode, 0);
    poke16(ram::kSetupTeam1, 3);
    poke16(ram::kSetupTeam2, 5);
    poke16(ram::kMenuPanel1Value, 3);
    poke16(ram::kMenuPanel2Value, 5);
    poke16(ram::kMenuPanel1Tiles, 400);
    poke16(ram::kMenuPanel2Tiles, 464);
    poke16(ram::kPictureTileBase, 300);
    poke16(ram::kNumberTileBase, 200);
}

void BM_SetupMenuKeyFrame(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, cycles = 0, frames = 0;
    for (auto _ : state) {
        relax_limits();
        poke16(ram::kCursorColumn, 0);
        poke16(ram::kCursorRow, 12);
        // Every fourth frame the first team changes: its panel is drawn too.
        if (frames % 4 == 3) poke16(ram::kSetupTeam1, static_cast<uint16_t>((frames / 4) % 28));
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        const uint32_t line = static_cast<uint32_t>(2 * (frames % 5));  // lines 0 to 4
        tvxq_test::GuestCall().d(7, line).d(3, line).a(7, 0xFFFE00).run(0x014FE4, func_014FE4);
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
        ++frames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs_per_frame"] =
        static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_SetupMenuKeyFrame);
