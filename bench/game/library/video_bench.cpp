// Host time of the game's display library: the vertical-blank palette step
// (a fade frame that rewrites all 64 colours, and one that finds nothing to
// do) and a 68000-to-VRAM DMA through the main-code entry and its split.
// Each reports the guest instructions and cycles per call and the floor runs
// (guest code that had to be interpreted); the routines here are all native,
// so the floor count must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/support/game_bench.h"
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
    rom.install();
    tvxq_test::guest_reset();
    static const DispatchTableRow rows[] = {{0x01BFD0, 0, func_01BFD0},
                                            {0x01C006, 0, func_01C006},
                                            {0x01C2D8, 0, func_01C2D8},
                                            {0, 0, nullptr}};
    recomp_dispatch_set_table(rows, 3);
    g_machine_links.gunit_add = count_units;
    game_bench::g_bench_floor_runs = 0;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
}

void report(benchmark::State &state, uint64_t insns, uint64_t cycles) {
    const double calls = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / calls;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / calls;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs);
    state.counters["direct_calls"] = static_cast<double>(g_native_direct_calls) / calls;
}

// One fade frame: counter 24 steps blue; with all_differ every colour's blue
// is one step off and gets written back, otherwise none is.
void palette_step(benchmark::State &state, bool all_differ) {
    set_up(tvxq_test::SyntheticRom());
    uint16_t start[64];
    for (int i = 0; i < 64; ++i) {
        const uint16_t c = static_cast<uint16_t>((i * 0x0123) & 0x00EE);
        start[i] = c;
        const uint16_t b = all_differ ? static_cast<uint16_t>(c | 0x0E00) : c;
        g_ram[(ram::kPaletteBuffer + 2 * i) & 0xFFFF] = static_cast<uint8_t>(b >> 8);
        g_ram[(ram::kPaletteBuffer + 1 + 2 * i) & 0xFFFF] = static_cast<uint8_t>(b);
    }
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        std::memcpy(g_machine.vdp.cram, start, sizeof start);
        g_ram[ram::kPaletteFadeCounter & 0xFFFF] = 0;
        g_ram[(ram::kPaletteFadeCounter + 1) & 0xFFFF] = 24;
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        benchmark::DoNotOptimize(recomp_jsr(0x022398, 0x02239E, 0x01C006, func_01C006));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    report(state, insns, cycles);
    game_bench::finish();
}

void BM_PaletteStepAllColoursWritten(benchmark::State &state) { palette_step(state, true); }
BENCHMARK(BM_PaletteStepAllColoursWritten);

void BM_PaletteStepNothingToDo(benchmark::State &state) { palette_step(state, false); }
BENCHMARK(BM_PaletteStepNothingToDo);

// D0 words from a ROM source to VRAM $2000 through func_01C2D8; a source at
// $0AF000 with $1000 words crosses a 64 KB boundary and runs as two DMAs.
void dma_to_vram(benchmark::State &state, uint32_t source, uint16_t words) {
    tvxq_test::SyntheticRom rom;
    for (uint32_t a = 0x0A0000; a < 0x0C0000; a += 2) rom.put16(a, static_cast<uint16_t>(a >> 1));
    set_up(rom);
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        g_cpu.D[0] = words;
        g_cpu.D[1] = 0x2000;
        g_cpu.A[0] = source;
        benchmark::DoNotOptimize(recomp_jsr(0x01C840, 0x01C846, 0x01C2D8, func_01C2D8));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * words * 2);
    report(state, insns, cycles);
    game_bench::finish();
}

void BM_DmaToVram(benchmark::State &state) { dma_to_vram(state, 0x0A2000, 0x800); }
BENCHMARK(BM_DmaToVram);

void BM_DmaToVramSplit(benchmark::State &state) { dma_to_vram(state, 0x0AF000, 0x1000); }
BENCHMARK(BM_DmaToVramSplit);

}  // namespace
