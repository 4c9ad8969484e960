// Host time of the busiest frame of the season screens: the round screen
// drawn again from its heading (heading, title, the window of three
// fixture lines with their team entries and scores, a marker picture) and
// the input pass that starts the marked game. It reports guest
// instructions and cycles per frame and the floor runs; the round locator,
// the frame wait and the one-key filter, which are not native yet, are
// stand-ins of the benchmark's table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

constexpr uint32_t kTeams = 0x180000;
constexpr uint16_t kRound = 4;

void record(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t length, const std::string &t) {
    rom.put16(at, length);
    for (uint32_t i = 2; i < length; ++i)
        rom.put8(at + i, i - 2 < t.size() ? static_cast<uint8_t>(t[i - 2]) : 0x20);
}

void frame_wait() { recomp_rts(); }
// Command 0, the zero that pads a record to an even length: nothing.
constexpr uint32_t kNoCommand = 0x1F0000;
void no_command() { recomp_rts(); }
void start_key() {
    g_cpu.D[1] = 0x80;
    recomp_rts();
}

tvxq_test::SyntheticRom season_rom() {
    tvxq_test::SyntheticRom rom;
    // The interpreter: command 0 does nothing, characters go through
    // character_tile_table.
    rom.put32(0x014950, kNoCommand);
    rom.put32(0x146E84, 0x100).put16(0x146F80, 128).put16(0x146F82, 1);
    for (int c = 0; c < 128; ++c) rom.put16(0x146F84 + 2 * c, static_cast<uint16_t>(0x100 + c));
    for (int n = 0; n < 32; ++n) {
        const uint32_t d = kTeams + 64u * n;
        rom.put32(0x0024D8 + 4u * n, d).put16(d + 2, 16).put16(d + 6, n % 3);
        record(rom, d + 16, 12, "TEAM " + std::to_string(n));
    }
    for (int f = 0; f < 14; ++f)
        rom.put8(rom::kScheduleSets + 28 * kRound + 2 * f, static_cast<uint8_t>(2 * f))
            .put8(rom::kScheduleSets + 28 * kRound + 2 * f + 1, static_cast<uint8_t>(2 * f + 1));
    record(rom, 0x012208, 34, "THIS ROUND");
    record(rom, 0x012234, 40, "ANOTHER ROUND");
    record(rom, 0x01226C, 30, "LEAGUE");
    record(rom, 0x012294, 30, "PLAYOFFS");
    record(rom, 0x0122E0, 8, "");
    record(rom, 0x012316, 14, "ROUND ");
    record(rom, 0x012416, 30, "");
    record(rom, 0x012446, 4, ">");
    record(rom, 0x012454, 8, "");
    record(rom, 0x0124D0, 4, "");
    record(rom, 0x012512, 4, "");
    record(rom, 0x01278E, 6, "--");
    record(rom, 0x0127C0, 22, " AT HOME");
    record(rom, 0x0127E0, 6, " #");
    record(rom, 0x0127FA, 8, ".");
    // The marker picture: a 10 x 4 map; its tiles are in VRAM already.
    rom.put32(0x14951A, 16).put32(0x14951E, 48).put16(0x14951A + 48, 10).put16(0x14951A + 50, 4);
    return rom;
}

void BM_RoundScreenFrame(benchmark::State &state) {
    const tvxq_test::SyntheticRom rom = season_rom();
    tvxq_test::guest_reset();
    rom.install();
    tvxq77_install_game();
    tvxq_test::GuestTable table;
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table
        .add(kNoCommand, no_command)

        .add(0x01715A, frame_wait)
        .add(0x015A9C, start_key);
    table.install();
    g_machine_links.gunit_add = game_bench::count_units;
    game_bench::g_bench_floor_runs = 0;
    g_machine.bus.sram_start = 0x200001;
    g_machine.bus.sram_end = 0x203FFF;
    g_machine.bus.sram_size = 0x3FFF;
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_enabled = 1;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(ram::kPlaneTable, 0xFC00);
    m68k_write16(ram::kPlaneABase, 0xC000);
    m68k_write16(ram::kPlaneAShift, 6);
    m68k_write16(ram::kPlaneBBase, 0xB000);
    m68k_write16(ram::kPlaneBShift, 6);
    m68k_write16(ram::kWindowBase, 0xE000);
    m68k_write16(ram::kWindowShift, 6);
    m68k_write16(ram::kTextTileBase, 0x10);
    m68k_write16(ram::kMarkerTileBase, 0x200);
    for (int f = 0; f < 14; ++f) {
        m68k_write8(0x20000B + 56 * kRound + 4 * f, f < 7 ? static_cast<uint8_t>(3 * f) : 0xFF);
        m68k_write8(0x20000D + 56 * kRound + 4 * f, f < 7 ? static_cast<uint8_t>(20 - f) : 0xFF);
    }
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        m68k_write16(ram::kSetupMode, 1);
        m68k_write16(ram::kCurrentRound, kRound);
        m68k_write16(ram::kShownRound, kRound);
        for (int f = 0; f < 14; ++f) m68k_write8(ram::kFixtureStatus + f, f == 8 ? 1 : 0);
        for (int f = 0; f < 14; ++f) m68k_write8(ram::kQuarterCounters + f, 0xF7);
        m68k_write16(ram::kCursorColumn, 0);
        m68k_write16(ram::kCursorRow, 0);
        game_bench::relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        g_cpu.D[6] = 6;  // the window on fixtures 6..8, the cursor on 8
        g_cpu.D[7] = 8;
        benchmark::DoNotOptimize(recomp_jsr(0x010000, 0x010006, 0x0121F6, func_0121F6));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / frames;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / frames;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs);
    game_bench::finish();
}
BENCHMARK(BM_RoundScreenFrame);

}  // namespace
