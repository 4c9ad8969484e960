// Interpreter floor throughput in guest instructions per second:
//  - the 84-byte loop (tests/m68k/m68k_loop84.h) run to its STOP by the
//    capsule step loop itself (decode, exit rules, execute, charge), over
//    plain flat memory; the run's registers and instruction count are checked;
//  - a mixed synthetic program of moves, arithmetic, shifts, compares,
//    branches, a DBF loop, MOVEM and a subroutine call, run the same way for
//    a fixed number of instructions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/guest_time.h"
#include "tests/m68k/m68k_flat_bus.h"
#include "tests/m68k/m68k_loop84.h"

namespace {

constexpr uint32_t kStart = 0x1000;

// Assembled at kStart; the outer loop restarts forever.
const std::vector<uint16_t> kProgram = {
    0x7000,                  // $1000 start: MOVEQ #0,D0
    0x41F9, 0x00FF, 0x8000,  // $1002 LEA $FF8000,A0
    0x3E3C, 0x0063,          // $1008 MOVE.W #99,D7
    0x20C0,                  // $100C loop: MOVE.L D0,(A0)+
    0xD087,                  // $100E ADD.L D7,D0
    0x3228, 0xFFFE,          // $1010 MOVE.W -2(A0),D1
    0xB342,                  // $1014 EOR.W D1,D2
    0xE789,                  // $1016 LSL.L #3,D1
    0xBE7C, 0x0032,          // $1018 CMP.W #50,D7
    0x6E02,                  // $101C BGT.S skip
    0x5243,                  // $101E ADDQ.W #1,D3
    0x4A10,                  // $1020 skip: TST.B (A0)
    0x48E7, 0xF000,          // $1022 MOVEM.L D0-D3,-(A7)
    0x4CDF, 0x000F,          // $1026 MOVEM.L (A7)+,D0-D3
    0x6106,                  // $102A BSR.S sub
    0x51CF, 0xFFDE,          // $102C DBF D7,loop
    0x60CE,                  // $1030 BRA.S start
    0xC2C7,                  // $1032 sub: MULU D7,D1
    0x4E75,                  // $1034 RTS
};

void BM_FloorLoop84(benchmark::State &state) {
    using namespace m68k_test;
    flat_bus_install_unlogged();
    floor_capsule_wire_runtime_bus(false);
    floor_capsule_set_insn_limit_for_test(~0ull);
    loop84_load(flat_poke8, kLoop84FullCount);
    uint64_t insns = 0;
    for (auto _ : state) {
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = kLoop84Stack;
        g_cycle_accumulator = 0;
        g_vblank_threshold = ~0u;
        const int status = floor_run_plain_for_test(kLoop84Start);
        if (status != kFloorRefused || g_m68ki_bad_pc != kLoop84Stop ||
            g_m68ki_insn_count + 1 != kLoop84FullInsns || g_cpu.D[0] != kLoop84FullD0 ||
            g_cpu.D[2] != kLoop84FullD2 || g_cpu.D[5] != kLoop84FullD5) {
            state.SkipWithError("the loop did not end as a 68000 ends it");
            break;
        }
        insns += kLoop84FullInsns;
    }
    floor_capsule_set_insn_limit_for_test(0);
    floor_capsule_wire_runtime_bus(true);
    flat_bus_uninstall();
    state.SetItemsProcessed(static_cast<int64_t>(insns));
    state.counters["MIPS"] =
        benchmark::Counter(static_cast<double>(insns) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorLoop84)->Unit(benchmark::kMillisecond)->Iterations(2);

// Runs the mixed program through the capsule step loop, 100,000 instructions
// per iteration (the instruction limit ends each run).
void run(benchmark::State &state) {
    constexpr uint64_t kBatch = 100000;
    floor_capsule_wire_runtime_bus(false);
    floor_capsule_set_insn_limit_for_test(kBatch - 1);
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.SR = 0x2700;
    g_cpu.A[7] = 0xFFFF00;
    g_vblank_threshold = ~0u;
    uint64_t cycles = 0;
    for (auto _ : state) {
        g_cycle_accumulator = 0;
        if (floor_run_plain_for_test(kStart) != kFloorTooLong) {
            state.SkipWithError("the program did not run to the limit");
            break;
        }
        cycles += g_cycle_accumulator;
    }
    floor_capsule_set_insn_limit_for_test(0);
    floor_capsule_wire_runtime_bus(true);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
    state.counters["guest_cycles_per_insn"] = benchmark::Counter(
        static_cast<double>(cycles) / (static_cast<double>(state.iterations()) * kBatch));
}

// Over the flat 16 MiB test bus (every access a plain array access).
void BM_FloorMixedFlatBus(benchmark::State &state) {
    m68k_test::flat_bus_install_unlogged();
    m68k_test::flat_poke_words(kStart, kProgram);
    run(state);
    m68k_test::flat_bus_uninstall();
}
BENCHMARK(BM_FloorMixedFlatBus);

// Over the floor's bare default bus (the runtime's memory map without
// hardware): code in the cartridge image, data in work RAM.
void BM_FloorMixedRuntimeView(benchmark::State &state) {
    m68k_interp_bus_reset_defaults();
    uint32_t a = kStart;
    for (uint16_t w : kProgram) {
        g_rom[a] = static_cast<uint8_t>(w >> 8);
        g_rom[a + 1] = static_cast<uint8_t>(w);
        a += 2;
    }
    run(state);
}
BENCHMARK(BM_FloorMixedRuntimeView);

}  // namespace
