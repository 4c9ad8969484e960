// Host time of the game's text and graphics-stream library: printing a
// 32-character string, decoding a compressed block of 64 tiles into VRAM,
// a number text, a sound request and the text interpreter over 1,000 text
// bytes and over 1,000 characters with commands. Each reports guest instructions and cycles per
// call and the floor runs, which stay 0: every routine reached, the neighbours included, is native.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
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

void set_up(const tvxq_test::SyntheticRom &rom) {
    tvxq_test::guest_reset();
    rom.install();
    tvxq77_install_game();  // the generated routine table
    g_machine_links.gunit_add = count_units;
    game_bench::g_bench_floor_runs = 0;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
    // plane A at $C000, 64 cells wide
    m68k_write16(ram::kPlaneABase, 0xC000);
    m68k_write16(ram::kPlaneAShift, 6);
}

void tear_down() { game_bench::finish(); }

void report(benchmark::State &state, uint64_t insns, uint64_t cycles) {
    const double calls = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / calls;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / calls;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs);
}

template <typename Setup>
void run(benchmark::State &state, uint32_t site, uint32_t target, RecompRoutine routine,
         Setup each) {
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        each();
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        benchmark::DoNotOptimize(recomp_jsr(site, site + 6, target, routine));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    report(state, insns, cycles);
}

void BM_PrintString32(benchmark::State &state) {
    tvxq_test::SyntheticRom rom;
    rom.put32(0x146E84, 0x100);
    for (int c = 0; c < 128; ++c) rom.put16(0x146F84 + 2 * c, static_cast<uint16_t>(0x100 + c));
    set_up(rom);
    g_ram[0x2000] = 0;
    g_ram[0x2001] = 34;
    for (int i = 0; i < 32; ++i) g_ram[0x2002 + i] = static_cast<uint8_t>('A' + i % 26);
    run(state, 0x010000, 0x01CCFA, func_01CCFA, [] {
        g_cpu.A[1] = 0xFF2000;
        m68k_write16(ram::kCursorColumn, 0);
        m68k_write16(ram::kCursorRow, 0);
    });
    tear_down();
}
BENCHMARK(BM_PrintString32);

void BM_DecodeBlock64Tiles(benchmark::State &state) {
    // 64 tiles: literals, runs and copies of every kind in this image's
    // decoder table layout (high nibble 0 literal, 2 zero run, 3 byte run,
    // 4 short copy, 8 copy with distance byte, B copy 7/5, C short mirror).
    tvxq_test::SyntheticRom rom;
    const uint32_t entries[16] = {0x01C922, 0x01C922, 0x01C93E, 0x01C95A, 0x01C97A, 0x01C97A,
                                  0x01C97A, 0x01C97A, 0x01C9AC, 0x01C9BA, 0x01C9D4, 0x01C9EE,
                                  0x01CA08, 0x01CA08, 0x01CA54, 0x01CA3A};
    for (int i = 0; i < 16; ++i) rom.put32(0x01CA6E + 4 * i, entries[i]);
    std::vector<uint8_t> s;
    for (int t = 0; t < 64; ++t) {
        s.push_back(0x07);  // 8 literal bytes
        for (int k = 0; k < 8; ++k) s.push_back(static_cast<uint8_t>(t * 8 + k));
        s.insert(s.end(), {0x23, 0x31, 0x55, 0x44, 0x83, 0x08, 0xC1});  // 4 + 4 + 6 + 6 + 3
        s.insert(s.end(), {0x00, 0x77});                                // 1 literal byte: 32 a tile
    }
    s.insert(s.end(), {0xF0, 0x00});
    rom.put_bytes(0x100000, s);
    set_up(rom);
    run(state, 0x010000, 0x01C8FE, func_01C8FE, [] {
        g_cpu.A[0] = 0x100000;
        g_cpu.D[1] = 0x2000;
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * 32);
    tear_down();
}
BENCHMARK(BM_DecodeBlock64Tiles);

void BM_NumberTextFixedWidth(benchmark::State &state) {
    set_up(tvxq_test::SyntheticRom());
    run(state, 0x010000, 0x01CE5A, func_01CE5A, [] {
        g_cpu.D[0] = static_cast<uint16_t>(-1234);
        g_cpu.D[1] = 5;
    });
    tear_down();
}
BENCHMARK(BM_NumberTextFixedWidth);

void BM_SoundRequest(benchmark::State &state) {
    tvxq_test::SyntheticRom rom;
    for (int n = 0; n <= 88; ++n) rom.put32(0x09C660 + 4 * n, 0x0A0000 + 16u * n);
    set_up(rom);
    run(state, 0x010000, 0x024ACA, func_024ACA, [] {
        g_cpu.A[7] = 0xFFFF00;
        recomp_jsr(0x010000, 0x010006, 0x02553A, func_02553A);
        g_cpu.D[0] = 12;
    });
    tear_down();
}
BENCHMARK(BM_SoundRequest);

// The interpreter's image: text_command_table and the three fonts.
tvxq_test::SyntheticRom interpreter_rom() {
    tvxq_test::SyntheticRom rom;
    const uint32_t commands[9] = {0x0149EE, 0x014974, 0x014988, 0x01499E, 0x0149AE,
                                  0x0149BE, 0x0149CE, 0x0149DE, 0x0149EE};
    for (int i = 0; i < 9; ++i) rom.put32(0x014950 + 4 * i, commands[i]);
    rom.put32(0x146E84, 0x100);
    for (int c = 0; c < 128; ++c) rom.put16(0x146F84 + 2 * c, static_cast<uint16_t>(0x100 + c));
    rom.put32(0x0BE814, 0x10).put16(0x0BE820, 64).put16(0x0BE822, 2);
    for (int g = 0; g < 128; ++g) rom.put16(0x0BE824 + 2 * g, static_cast<uint16_t>(0x200 + g));
    for (int c = 32; c < 128; ++c) rom.put8(0x0A8294 + c - 32, c % 3 == 0 ? 0x85 : c % 40);
    rom.put32(0x1A6424, 0x20);
    for (int c = 0; c < 256; ++c) rom.put16(0x1A6444 + 2 * c, static_cast<uint16_t>(0x300 + c));
    return rom;
}

// Blocks of a style, a column and a relative row command, then the block's
// characters; every fourth block in large letters and every fourth in tall
// ones.
std::vector<uint8_t> text_of_blocks(int blocks, int characters_a_block) {
    std::vector<uint8_t> text;
    for (int block = 0; block < blocks; ++block) {
        const uint8_t style = block % 4 == 1 ? 2 : block % 4 == 3 ? 3 : 0;
        text.insert(text.end(), {0xF8, style, 0xFC, 0x00, 0xF9, 0x02});
        for (int i = 0; i < characters_a_block; ++i)
            text.push_back(static_cast<uint8_t>('A' + (block + i) % 58));
    }
    return text;
}

void run_interpreter(benchmark::State &state, const std::vector<uint8_t> &text, int characters) {
    tvxq_test::SyntheticRom rom = interpreter_rom();
    rom.put16(0x100000, static_cast<uint16_t>(text.size() + 2)).put_bytes(0x100002, text);
    set_up(rom);
    for (int s = 0; s < 5; ++s)
        m68k_write16(ram::kTextTileBase + 2 * s, static_cast<uint16_t>(0x10 * s));
    run(state, 0x010000, 0x01480E, func_01480E, [] {
        g_cpu.A[1] = 0x100000;
        m68k_write16(ram::kCursorColumn, 0);
        m68k_write16(ram::kCursorRow, 0);
        m68k_write16(ram::kCursorAttribute, 0);
        m68k_write16(ram::kCursorPlane, 0);
        m68k_write16(ram::kCursorStyle, 0);
    });
    // items_per_second: characters drawn per second of host time.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * characters);
    state.counters["floor_runs_per_call"] = static_cast<double>(game_bench::g_bench_floor_runs) /
                                            static_cast<double>(state.iterations());
    tear_down();
}

// 1,000 text bytes in 20 blocks of 50: six command bytes, then 44
// characters. 880 of the bytes are characters.
void BM_Interpreter1000Bytes(benchmark::State &state) {
    run_interpreter(state, text_of_blocks(20, 44), 880);
}
BENCHMARK(BM_Interpreter1000Bytes);

// 1,000 characters in 20 blocks of 50, each behind its six command bytes:
// 1,120 text bytes.
void BM_Interpreter1000Characters(benchmark::State &state) {
    run_interpreter(state, text_of_blocks(20, 50), 1000);
}
BENCHMARK(BM_Interpreter1000Characters);

}  // namespace
