// Host time of one frame of the between-play selection screen with both
// status panels on it: the pass that draws the period clock and the
// countdown in large digits, runs the period logic and both sides' steps
// and rebuilds the sprite list with the cursors. Reports guest
// instructions and cycles per frame and the floor runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using game_bench::count_units;
using game_bench::relax_limits;

// The screen's ROM data: its inline texts (blank), the panel sheet with its
// digit glyphs, the cursor sprites' frames, two entry lists.
tvxq_test::SyntheticRom screen_image() {
    tvxq_test::SyntheticRom r;
    for (uint32_t at : {0x010ED4u, 0x010F22u}) r.put_words(at, {0x0008, 0x2020, 0x2020, 0x2020});
    r.put32(rom::kPanelSheet + 4, 0x100);
    r.put16(rom::kPanelSheet + 0x100, 48).put16(rom::kPanelSheet + 0x102, 2);
    for (int c = 0; c < 96; ++c)
        r.put16(rom::kPanelSheet + 0x104 + 2 * c, static_cast<uint16_t>(c));
    for (uint32_t list : {0x150000u, 0x150100u})
        for (int e = 0; e < 4; ++e) r.put32(list + 4 * e, 0x160000);
    r.put32(0x160004, 0x10).put16(0x160010, 4).put16(0x160012, 3);
    return r;
}

void set_up() {
    tvxq_test::guest_reset();
    screen_image().install();
    tvxq77_install_game();  // the generated routine table
    g_machine_links.gunit_add = count_units;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(ram::kPlaneABase, 0xC000);
    m68k_write16(ram::kPlaneAShift, 6);
    m68k_write16(ram::kPanelTileBase, 0x0100);
    m68k_write16(ram::kSelectionSpriteBase, 0x0200);
    m68k_write32(ram::kFirstSelection + 10, 0x150000);
    m68k_write32(ram::kSecondSelection + 10, 0x150100);
    relax_limits();
    game_bench::g_bench_floor_runs = 0;
}

void BM_SelectionScreenFrame(benchmark::State &state) {
    set_up();
    // A selection in progress: 2:05 on the clock, the countdown at 17, the
    // previous sprite table transferred; every frame starts from it.
    m68k_write8(ram::kGameState, 0x04);
    m68k_write16(ram::kGameClock, 125);
    m68k_write16(ram::kPlayClock, 17);
    m68k_write16(ram::kCursorColumn, 10);
    m68k_write16(ram::kCursorRow, 4);
    m68k_write8(ram::kOutcomeFlags, 0x04);  // the period logic has nothing to do
    const std::vector<uint8_t> frame_ram(g_ram, g_ram + 0x10000);
    uint64_t insns = 0, cycles = 0, passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(g_ram, frame_ram.data(), frame_ram.size());
        state.ResumeTiming();
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        benchmark::DoNotOptimize(recomp_jsr(0x010000, 0x010006, 0x010EA4, func_010EA4));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
        passes += (m68k_read8(ram::kDisplayFlags) & 0x02) != 0;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / frames;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / frames;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs) / frames;
    state.counters["sprite_lists"] = static_cast<double>(passes) / frames;
    game_bench::finish();
}

BENCHMARK(BM_SelectionScreenFrame);

}  // namespace
