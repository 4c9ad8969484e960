// Host time of the front end:
//  - one frame of the screen-script engine with both channels due: channel
//    1 draws a 7 x 9 picture and loads its tiles, channel 2 the three
//    windows of a frame of the frame sheet, then the sprite list is rebuilt
//    with the panel sprites;
//  - the start-up sequence from reset to the first frame of its still
//    picture: screen 1's two animations and hold (230 frames), screen 2's
//    set-up, and the new press that its first frame takes.
// The frame wait and the text interpreter's do-nothing command are
// stand-ins; the panel sprites are code without a routine and run in the
// floor (a synthetic RTS), which the floor-run counter shows.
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

using game_bench::count_units;
using game_bench::relax_limits;

constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint32_t kScript1 = 0x030000, kScript2 = 0x030040;
constexpr uint16_t kScreenOneFrames = 230;

using tvxq_test::peek16;
using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;

void no_command() {
    recomp_step(20);
    recomp_rts();
}

// The frame wait: one frame passes when the counter has not moved since
// the last wait. Screen 2's first frame brings a new press of A.
void frame_wait() {
    uint16_t now = peek16(ram::kFrameCounter);
    if (now == peek16(ram::kFrameCounterCopy)) {
        now = static_cast<uint16_t>(now + 1);
        poke16(ram::kFrameCounter, now);
        poke8(ram::kPadBytes, now > kScreenOneFrames ? 0x40 : 0);
    }
    poke16(ram::kFrameCounterCopy, now);
    recomp_step(60);
    recomp_rts();
}

// A picture_resource at r: tiles raw tiles, a palette, then a width x
// height map of cells from first_cell.
void picture(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t width, uint16_t height,
             uint16_t tiles, uint16_t first_cell) {
    const uint32_t palette = r + 10 + 32u * tiles;
    const uint32_t map = palette + 128;
    rom.put32(r, palette - r).put32(r + 4, map - r).put16(r + 8, tiles);
    for (uint32_t b = 0; b < 32u * tiles; ++b) rom.put8(r + 10 + b, static_cast<uint8_t>(b));
    rom.put16(map, width).put16(map + 2, height);
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
        rom.put16(map + 4 + 2 * i, static_cast<uint16_t>(first_cell + i));
}

void text_at(tvxq_test::SyntheticRom &rom, uint32_t at, uint8_t column, uint8_t row) {
    rom.put16(at, 8).put_bytes(at + 2, {0xFC, column, 0xFB, row, 0, 0});
}

tvxq_test::SyntheticRom front_end_image() {
    tvxq_test::SyntheticRom rom;
    rom.put32(0x014950, kNoCommand);
    rom.put32(0x014950 + 16, 0x0149AE);  // $FC: the column
    rom.put32(0x014950 + 20, 0x0149BE);  // $FB: the row
    rom.put_words(0x014A42, {0x4E75});   // the panel sprites: RTS
    // The script engine: 17 pictures of 4 tiles, the frame sheet, the
    // places of both channels, and scripts with no end byte in reach.
    for (uint32_t n = 0; n < 17; ++n) {
        const uint32_t r = 0x100000 + 0x400 * n;
        rom.put32(0x02370A + 4 * n, r);
        picture(rom, r, 7, 9, 4, static_cast<uint16_t>(0x1000 + 0x10 * n));
    }
    picture(rom, 0x0CD9D8, 21, 42, 0, 0x2000);
    text_at(rom, 0x0235D4, 0, 0);
    text_at(rom, 0x023646, 0, 10);
    text_at(rom, 0x023678, 7, 10);
    text_at(rom, 0x0236AE, 14, 10);
    rom.put_bytes(kScript1, {20});
    rom.put_bytes(kScript2, {2});
    // The start-up: pictures A (20 steps of 8 rows), B (10 of 5) and C,
    // the sounds, the VDP set-up blocks and the inline texts.
    for (uint32_t n = 0; n < 0x58; ++n) rom.put32(0x09C660 + 4 * n, 0x0A0000 + n);
    picture(rom, 0x0C5972, 20, 160, 16, 0x0000);
    picture(rom, 0x0C7A2E, 20, 50, 8, 0x4000);
    picture(rom, 0x153722, 20, 14, 8, 0x6000);
    rom.put_words(0x02402A, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
    rom.put_words(0x0241EE, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
    for (uint32_t b : {0x024050u, 0x02408Au, 0x0240B8u, 0x02420Au, 0x02423Au})
        text_at(rom, b, 0, 0);
    return rom;
}

tvxq_test::GuestTable s_table;

void set_up() {
    tvxq_test::guest_reset();
    front_end_image().install();
    tvxq77_install_game();
    s_table = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        s_table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    s_table.add(kNoCommand, no_command).add(0x01715A, frame_wait);
    s_table.install();
    g_machine_links.gunit_add = count_units;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
    const uint16_t planes[9] = {0xFC00, 0xF800, 0xC000, 6, 0xB000, 6, 0xE000, 6, 32};
    for (uint32_t i = 0; i < 9; ++i) poke16(ram::kPlaneTable + 2 * i, planes[i]);
    for (uint32_t slot = 0; slot < 8; ++slot) poke32(ram::kSoundRequestList + 6 * slot, 0xFFFFFFFF);
    relax_limits();
    game_bench::g_bench_floor_runs = 0;
}

void tear_down() { game_bench::finish(); }

void BM_ScriptEngineFrame(benchmark::State &state) {
    set_up();
    poke16(ram::kScriptMode, 1);
    poke16(ram::kScript1TileBase, 0x0200);
    poke16(ram::kScript2TileBase, 0x0300);
    uint64_t insns = 0, cycles = 0;
    uint16_t frame = 0;
    for (auto _ : state) {
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        poke16(ram::kFrameCounter, ++frame);
        poke16(ram::kScript1Timer, frame);
        poke16(ram::kScript2Timer, frame);
        poke32(ram::kScript1Pointer, kScript1);
        poke32(ram::kScript2Pointer, kScript2);
        benchmark::DoNotOptimize(recomp_jsr(0x010000, 0x010006, 0x023570, func_023570));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / frames;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / frames;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs) / frames;
    tear_down();
}

BENCHMARK(BM_ScriptEngineFrame);

void BM_StartUpToStillPicture(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, frames = 0;
    for (auto _ : state) {
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        g_cpu.SR = 0x2700;
        poke16(ram::kFrameCounter, 0);
        poke16(ram::kFrameCounterCopy, 0);
        poke8(ram::kPadBytes, 0);
        poke8(ram::kPadKeptBytes, 0);
        for (uint32_t slot = 0; slot < 8; ++slot)
            poke32(ram::kSoundRequestList + 6 * slot, 0xFFFFFFFF);
        benchmark::DoNotOptimize(recomp_jsr(0x010000, 0x010006, 0x024014, func_024014));
        insns += g_native_insn_count - i0;
        frames += peek16(ram::kFrameCounter);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / runs;
    state.counters["frames"] = static_cast<double>(frames) / runs;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs) / runs;
    tear_down();
}

BENCHMARK(BM_StartUpToStillPicture);

}  // namespace
