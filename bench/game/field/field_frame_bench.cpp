// Host time of one live-play game step of the field engine: the play
// sequencing step and the frame loop with all 22 players steered (each
// one's behaviour is the movement gate, so every player accelerates and
// moves), the ball in flight as an aimed pass high above the field and
// object 23 put on the ball. Every moved player, the ball and object 23
// run their contact step: the search through the object order (built as
// the play set-up builds it), the pair tests of their near neighbours and
// the re-placement in the order. The floor-run counter counts the routines
// the step still leaves to the interpreter.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/object_record.h"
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

tvxq_test::SyntheticRom image() {
    tvxq_test::SyntheticRom r;
    for (uint32_t n = 0; n < 35; ++n) r.put32(0x0A8330 + 4 * n, 0x02154C);  // the movement gate
    static const int16_t kU[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    static const int16_t kV[8] = {1000, 707, 0, -707, -1000, -707, 0, 707};
    for (uint32_t d = 0; d < 8; ++d) {
        r.put16(0x0A8310 + 4 * d, static_cast<uint16_t>(kU[d]));
        r.put16(0x0A8312 + 4 * d, static_cast<uint16_t>(kV[d]));
    }
    for (uint32_t c = 0; c < 16; ++c) r.put32(0x0A82D0 + 4 * c, (c + 1) * 100000000u);
    for (uint32_t i = 0; i < 9; ++i) r.put32(0x0A83BC + 4 * i, 0x01DE70);
    r.put32(0x0A83BC + 12, 0x01E350);  // -13: the aimed pass
    // One animation for all: by distance, four frames of eight.
    for (uint32_t a = 0; a < 24; ++a)
        r.put16(0x00032A + 2 * a, static_cast<uint16_t>(0x400 - 0x32A));
    r.put16(0x000400, 0x0002).put16(0x000402, 6).put16(0x000404, 6);
    for (uint32_t h = 0; h < 8; ++h)
        r.put16(0x000408 + 2 * h, static_cast<uint16_t>(0x420 - 0x408));
    r.put8(0x000420, 4).put8(0x000421, 8);
    return r;
}

void set_up() {
    game_bench::start(image(), s_dispatch_table, s_dispatch_table_rows);
    for (uint32_t p = 0; p < 4; ++p) poke16(ram::kControlledObjects + 2 * p, 0xFF00);
    poke16(ram::kMotionScale, 86);
    poke16(ram::kGoalLineCountdown, 0xFF00);
    poke16(ram::kReceptionCountdown, 0xFF00);
    poke16(ram::kBannerTime, 0xFFFF);
    poke16(ram::kAimPointAcross, 20000);
    poke16(ram::kBallSpot, 0xF000);  // far behind everybody: no crossing
}

// Every player heading up or down the field, the ball rising high above.
void place() {
    for (uint32_t n = 0; n < 24; ++n) {
        const uint32_t o = ram::kFieldObjects + 128 * n;
        poke16(o + 0, static_cast<uint16_t>(-200 + 18 * static_cast<int>(n)));
        poke16(o + 36, static_cast<uint16_t>(-100 + 9 * static_cast<int>(n)));
        poke16(o + 56, static_cast<uint16_t>(n));
        poke16(o + 64, n & 1 ? 4 : 0);  // D0 for the gate: direction 4 or 0
        poke8(o + 66, n < 11 ? 0x20 : 0x00);
        poke8(o + 69, 30);
        poke8(o + 70, 15);
    }
    poke16(ram::kBallState, 0xFFF3);  // an aimed pass in flight
    poke16(ram::kPassTarget, 7);
    poke16(ram::kBallObject + obj::kHeight, 200);
    poke16(ram::kBallObject + obj::kVelocityUp, 0x2000);
    poke16(ram::kBallObject + obj::kVelocityAcross, 0x0100);
    poke16(ram::kBallObject + obj::kVelocityAlong, 0x0200);
    poke16(ram::kFollowerObject + obj::kSlotOffset, 0xFFFF);  // object 23 follows the ball
    // The object order of the play set-up: ranks by +36 (the objects are
    // placed in ascending order), keys the +36 they were placed with.
    for (uint32_t n = 0; n < 24; ++n) {
        poke8(ram::kObjectOrderList + n, static_cast<uint8_t>(2 * n));
        poke16(ram::kObjectOrderRanks + 2 * n, static_cast<uint16_t>(n));
        poke16(ram::kObjectOrderKeys + 2 * n,
               static_cast<uint16_t>(-100 + 9 * static_cast<int>(n)));
    }
}

void BM_LivePlayGameStep(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, cycles = 0, steps = 0;
    for (auto _ : state) {
        if (steps % 64 == 0) place();  // keep everybody on the field
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        tvxq_test::GuestCall().d(7, 1).run(0x01D990, func_01D990);
        tvxq_test::GuestCall().d(7, 1).run(0x01D696, func_01D696);
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
        ++steps;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs_per_step"] = static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_LivePlayGameStep);
