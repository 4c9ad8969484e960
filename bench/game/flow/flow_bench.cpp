// Host time of one list-menu frame as the pause screen runs it: the menu pad
// read, the direction auto-repeat and the input step, with the selection
// moving every frame so that each step redraws the list. Reports guest
// instructions and cycles per frame and the floor runs, which stay 0: the
// text interpreter the list prints through is native too.
#include <benchmark/benchmark.h>

#include <cstdint>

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

// A six-item list, 20 cells wide, 4 rows, with its lead strings and mark;
// the inline texts of the service.
tvxq_test::SyntheticRom menu_image() {
    tvxq_test::SyntheticRom r;
    uint32_t a = 0x030000;
    r.put16(a, 20).put16(a + 2, 4);
    a += 4;
    for (int i = 0; i < 3; ++i, a += 4) r.put_words(a, {0x0004, 0x2020});
    for (int i = 0; i < 6; ++i, a += 10) {
        r.put_words(a, {0x0006, 0x4954, static_cast<uint16_t>(0x454D + i)});
        r.put32(a + 6, 0x001100);
    }
    r.put16(a, 0x8000);
    r.put_words(0x00F2E6, {0x0006, 0x2020, 0x2020});
    r.put_words(0x00F3D0, {0x000C, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020});
    for (uint32_t at : {0x00F3F0u, 0x00F42Au, 0x00F480u}) r.put_words(at, {0x0004, 0x2020});
    r.put_words(0x001000, {0x4E75});  // the backdrop
    r.put32(0x146E84, 0x100);
    return r;
}

void set_up() {
    tvxq_test::guest_reset();
    menu_image().install();
    tvxq77_install_game();  // the generated routine table
    g_machine_links.gunit_add = count_units;
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
    m68k_write16(ram::kPlaneABase, 0xC000);
    m68k_write16(ram::kPlaneAShift, 6);
    relax_limits();
    g_cpu.A[7] = 0xFFFF00;
    g_cpu.A[0] = 0x030000;
    g_cpu.A[1] = 0x001000;
    g_cpu.D[0] = 0;
    g_cpu.D[1] = 0;
    recomp_jsr(0x010000, 0x010006, 0x00F2B0, func_00F2B0);
    game_bench::g_bench_floor_runs = 0;
}

void BM_ListMenuFrame(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, cycles = 0, frame = 0;
    for (auto _ : state) {
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        // Down three times, then up three times: a new press every frame.
        g_ram[ram::kPadBytes & 0xFFFF] = (frame++ / 3) % 2 ? 0x01 : 0x02;
        g_ram[ram::kPadKeptBytes & 0xFFFF] = 0;
        recomp_jsr(0x010000, 0x010006, 0x01C276, func_01C276);
        recomp_jsr(0x010006, 0x01000C, 0x01C1C4, func_01C1C4);
        benchmark::DoNotOptimize(recomp_jsr(0x01000C, 0x010012, 0x00F30E, func_00F30E));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / frames;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / frames;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs) / frames;
    state.counters["native_direct_calls"] = static_cast<double>(g_native_direct_calls);
    game_bench::finish();
}

BENCHMARK(BM_ListMenuFrame);

}  // namespace
