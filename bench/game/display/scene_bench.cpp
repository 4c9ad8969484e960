// Host time of one field scene display build with 24 field objects, the
// three inset views open and every object near one of their centres: with
// the camera still (no strip painting) and moving along the field (the
// strip painted every frame). Reports guest instructions and cycles per
// build and the floor runs: only the routines of other subsystems (the
// counter display, the rules' bare return) still run in the floor.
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

void w16(uint32_t a, uint16_t v) {
    g_ram[a & 0xFFFF] = static_cast<uint8_t>(v >> 8);
    g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(v);
}

// One animation (frames 1 and 2 of two 2x2 pieces), the piece and size
// tables, a perspective of two rows a step, stripe kinds and painter tables,
// and bare returns for the callees that run in the floor.
tvxq_test::SyntheticRom scene_image() {
    tvxq_test::SyntheticRom r;
    for (uint32_t a : {0x01B672u, 0x010A98u, 0x0230C6u, 0x021750u, 0x022F4Au, 0x0231B8u, 0x022EFCu,
                       0x022172u, 0x02220Eu}) {
        r.put16(a, 0x4E75);
    }
    for (int a = 0; a < 4; ++a) r.put16(0x32A + 2 * a, 0x20);
    r.put16(0x34A + 8, 0x10).put16(0x35A, 0x10);
    r.put8(0x36A, 2).put16(0x36C, 1).put16(0x36E, 2);
    r.put32(0x0DC3AE, 0x10);
    const uint32_t t = 0x0DC3BA;
    r.put16(t, 0x20).put16(t + 2, 0x30).put16(t + 4, 0x40);
    for (int i = 0; i < 4; ++i) {
        r.put_words(t + 0x20 + 8 * i, {static_cast<uint16_t>(-8 + 8 * (i & 1)), 0xFFF0,
                                       static_cast<uint16_t>(4 * i), 0x0005});
    }
    for (int s = 0; s < 16; ++s)
        r.put8(0x0A83E4 + s, static_cast<uint8_t>(((s >> 2) + 1) * ((s & 3) + 1)));
    for (int d = 0; d < 400; ++d) r.put16(0x156D56 + 2 * d, static_cast<uint16_t>(2 * d));
    // The five kinds: pattern, colour 13, every fifth stripe, empty, stripe
    // 115; their band starts the same, with the shade list for the last.
    const uint32_t painters[] = {0x022A96, 0x0229E8, 0x0229AA, 0x022A82, 0x0229E0};
    for (int i = 0; i < 5; ++i) {
        r.put32(0x022982 + 4 * i, painters[i])
            .put32(0x022996 + 4 * i, i == 4 ? 0x022A0C : painters[i]);
    }
    for (int k = 0; k < 148; ++k) r.put8(0x022AEA + k, static_cast<uint8_t>(k % 5 * 4));
    r.put_words(0x022A76, {100, 0x2222, 600, 0x3333});
    // Scenery every 64 units along, then the list end.
    for (int i = 0; i < 10; ++i)
        r.put_words(0x0A86C0 + 6 * i, {0, static_cast<uint16_t>(64 * i), 0});
    r.put16(0x0A86C0 + 60 + 2, 0x7FFF);
    return r;
}

// 24 objects, eight around each of the three centres (records 0, 8, 16).
void place_objects() {
    for (int n = 0; n < 24; ++n) {
        const uint32_t o = ram::kFieldObjects + 128u * n;
        w16(o, static_cast<uint16_t>(200 * (n / 8) + (n % 8 - 4) * 12));
        w16(o + 36, static_cast<uint16_t>(100 + (n % 8 - 4) * 10));
        w16(o + 40, 0);
        w16(o + 58, 0xFFFF);
        g_ram[(0xBCEC + n) & 0xFFFF] = static_cast<uint8_t>(2 * n);
    }
    for (int k = 0; k < 3; ++k)
        w16(ram::kInsetViewObjects + 2 * k, static_cast<uint16_t>(128 * 8 * k));
    // Six markers on objects 0-5 with their numbers shown already.
    for (int n = 0; n < 6; ++n) {
        g_ram[(0xDC24 + 2 * n) & 0xFFFF] = static_cast<uint8_t>(n);
        g_ram[(0xDC25 + 2 * n) & 0xFFFF] = static_cast<uint8_t>(0x10 + n);
        g_ram[(0xB07E + 128 * n + 119) & 0xFFFF] = static_cast<uint8_t>(0x10 + n);
    }
    for (int i = 0; i < 4; ++i) w16(ram::kPositionedRecords + 44 * i + 40, 0xFFFF);
}

void set_up() {
    tvxq_test::guest_reset();
    scene_image().install();
    tvxq77_install_game();
    g_machine_links.gunit_add = count_units;
    place_objects();
    g_ram[ram::kGameState & 0xFFFF] = 0x01;  // the inset views' overlay is open
    w16(ram::kSlotTileBase, 0x100);
    w16(ram::kOverlayRows, 10);        // the framed-panel overlay's rows
    w16(ram::kSequenceState, 0xFF00);  // no sequence state
    w16(ram::kAlongScroll, 0);
    w16(ram::kStripDrawnScroll, 0);
    relax_limits();
    game_bench::g_bench_floor_runs = 0;
}

void builds(benchmark::State &state, bool moving) {
    set_up();
    uint64_t insns = 0, cycles = 0, frame = 0;
    for (auto _ : state) {
        relax_limits();
        const uint32_t c0 = g_cycle_accumulator;
        const uint64_t i0 = g_native_insn_count;
        g_cpu.A[7] = 0xFFFF00;
        g_ram[ram::kDisplayFlags & 0xFFFF] = 0;  // the last list and strip were transferred
        if (moving) w16(ram::kAlongScroll, static_cast<uint16_t>(++frame));
        benchmark::DoNotOptimize(recomp_jsr(0x010000, 0x010004, 0x0216F8, func_0216F8));
        insns += g_native_insn_count - i0;
        cycles += g_cycle_accumulator - c0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

void BM_FieldSceneBuild24Objects(benchmark::State &state) { builds(state, false); }
BENCHMARK(BM_FieldSceneBuild24Objects);

void BM_FieldSceneBuild24ObjectsMovingCamera(benchmark::State &state) { builds(state, true); }
BENCHMARK(BM_FieldSceneBuild24ObjectsMovingCamera);

}  // namespace
