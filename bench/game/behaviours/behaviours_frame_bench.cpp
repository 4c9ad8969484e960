// Host time of one game frame of all 22 players' behaviour handlers during
// a passing play, each called as the frame loop calls it (the behaviour
// number of the current slot through behaviour_handler_table): the passer
// deciding by the direction map, three receivers on their routes, seven
// blockers, six zone and three man defenders and two pursuers. The frame
// loop's own steps (motion, animation, contact) are not part of it. The
// floor-run counter counts the routines the frame still leaves to the
// interpreter; the field is placed again every 64 frames so that the play
// stays in its early, passing part.
#include <benchmark/benchmark.h>

#include <cstdint>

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
#include "runtime/recomp_ops.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

constexpr uint8_t kPassDecision = 17, kRoute = 5, kBlock = 7, kZone = 8, kMan = 9, kPursuit = 22,
                  kAimPoint = 6, kPasser = 15;

using tvxq_test::poke16;
using tvxq_test::poke8;

tvxq_test::SyntheticRom image() {
    tvxq_test::SyntheticRom r;
    for (uint32_t n = 0; n < 35; ++n) r.put32(rom::kBehaviourHandlerTable + 4 * n, 0x01B672);
    r.put32(rom::kBehaviourHandlerTable + 4 * kPassDecision, 0x01F6EC);
    r.put32(rom::kBehaviourHandlerTable + 4 * kPasser, 0x020246);
    r.put32(rom::kBehaviourHandlerTable + 4 * kRoute, 0x01EC08);
    r.put32(rom::kBehaviourHandlerTable + 4 * kAimPoint, 0x01EDCE);
    r.put32(rom::kBehaviourHandlerTable + 4 * kBlock, 0x01EEF2);
    r.put32(rom::kBehaviourHandlerTable + 4 * kZone, 0x020382);
    r.put32(rom::kBehaviourHandlerTable + 4 * kMan, 0x0204FC);
    r.put32(rom::kBehaviourHandlerTable + 4 * kPursuit, 0x0206EA);
    static const int16_t kU[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    static const int16_t kV[8] = {1000, 707, 0, -707, -1000, -707, 0, 707};
    for (uint32_t d = 0; d < 8; ++d) {
        r.put16(0x0A8310 + 4 * d, static_cast<uint16_t>(kU[d]));
        r.put16(0x0A8312 + 4 * d, static_cast<uint16_t>(kV[d]));
        r.put16(0x01ECCA + 4 * d, static_cast<uint16_t>(kU[d] / 40));  // run vectors
        r.put16(0x01ECCC + 4 * d, static_cast<uint16_t>(kV[d] / 40));
    }
    static const uint8_t kCodes[16] = {0, 0, 0, 0, 0, 4, 0, 4, 2, 6, 2, 6, 1, 7, 3, 5};
    for (uint32_t i = 0; i < 16; ++i) r.put8(0x020D64 + i, kCodes[i]);
    for (uint32_t i = 0; i < 40; ++i) {
        r.put8(0x01F84E + i, static_cast<uint8_t>((i * 7) % 5));  // passer bias rows
        r.put8(0x01FA7E + i, static_cast<uint8_t>((i * 3) % 4));  // carrier bias rows
    }
    // One animation for all: four frames of eight.
    for (uint32_t a = 0; a < 24; ++a)
        r.put16(0x00032A + 2 * a, static_cast<uint16_t>(0x400 - 0x32A));
    r.put16(0x000400, 0x0002).put16(0x000402, 6).put16(0x000404, 6);
    for (uint32_t h = 0; h < 8; ++h)
        r.put16(0x000408 + 2 * h, static_cast<uint16_t>(0x420 - 0x408));
    r.put8(0x000420, 4).put8(0x000421, 8);
    return r;
}

void slot(uint32_t n, uint8_t behaviour, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    const uint32_t o = ram::kFieldObjects + 128 * n;
    poke16(o + 64, 0);
    poke8(o + 74, behaviour);
    poke8(o + 75, b1);
    poke8(o + 76, b2);
    poke8(o + 77, b3);
    poke8(o + 78, kAimPoint);
    poke8(o + 82, kPursuit);
    poke8(o + 66, 0x02);
}

// The play a few frames after the snap: the passer behind the line with
// the ball, his receivers out on their routes, the defence in its zones
// and on its men.
void place() {
    for (uint32_t n = 0; n < 24; ++n) {
        const uint32_t o = ram::kFieldObjects + 128 * n;
        for (uint32_t b = 0; b < 128; ++b) poke8(o + b, 0);
        const int side = n < 11 ? 0 : 1;
        poke16(o + 0, static_cast<uint16_t>(-250 + 45 * static_cast<int>(n % 11)));
        poke16(o + 36, static_cast<uint16_t>(side ? 20 + 9 * static_cast<int>(n % 11)
                                                  : -30 - 4 * static_cast<int>(n % 11)));
        poke16(o + 56, static_cast<uint16_t>(n));
        poke8(o + 69, 30);
        poke8(o + 71, 60);
        poke8(o + 72, 12);
        poke8(o + 73, 8 + 2 * (n % 5));
        poke16(o + 58, static_cast<uint16_t>(40 + 5 * n));
    }
    slot(0, kPassDecision);
    for (uint32_t n = 1; n <= 3; ++n)
        slot(n, kRoute, static_cast<uint8_t>(10 + 4 * n), static_cast<uint8_t>(n), 0);
    for (uint32_t n = 4; n <= 10; ++n) slot(n, kBlock);
    for (uint32_t n = 11; n <= 16; ++n) slot(n, kZone, static_cast<uint8_t>(n - 11));
    for (uint32_t n = 17; n <= 19; ++n) slot(n, kMan, static_cast<uint8_t>(n - 16));
    for (uint32_t n = 20; n <= 21; ++n) slot(n, kPursuit);
    poke16(ram::kBallObject, 0);  // the ball with the passer
    poke16(ram::kBallAlong, 0xFFD0);
    poke16(ram::kBallState, 0);          // ball_state
    poke16(ram::kPasserIndex, 0);        // passer_index
    poke16(ram::kReceiverOffsets, 128);  // receiver_offsets
    poke16(ram::kReceiverOffsets + 2, 256);
    poke16(ram::kReceiverOffsets + 4, 384);
    poke8(ram::kReceiverWeights, 0x53);  // receiver_weights
    poke8(ram::kReceiverWeights + 1, 0x40);
    poke16(ram::kBallSpot, 0);            // ball_spot
    poke16(ram::kFirstDownLine, 80);      // first_down_line
    poke16(ram::kAimPointAcross, 20000);  // no aim point
    poke16(ram::kPlayTimer, 0);           // the live play
    poke16(ram::kPlayFrames, 50);         // play_ticks
    poke16(ram::kPlayEndCountdown, 0xFF00);
    for (uint32_t p = 0; p < 4; ++p) poke16(ram::kControlledObjects + 2 * p, 0xFF00);
    tvxq_test::GuestCall().run(0x0204BC, func_0204BC);  // the zone grid of the play set-up
}

// The frame loop's call of each player's handler, and nothing else of it.
void all_behaviours() {
    using namespace ops;
    for (uint16_t n = 0; n < 22; ++n) {
        g_cpu.A[3] = 0xFF000000u | (ram::kFieldObjects + 128u * n);
        g_cpu.D[6] = n;
        g_cpu.D[7] = 1;
        clr<W>(AbsW(ram::kMotionAnimation));
        move<W>(Disp(3, 64), Dn(0));
        moveq(0, Dn(1));
        move<B>(Idx(3, 74, Dn(0)), Dn(1));
        lsl<W>(Imm(2), Dn(1));
        lea(AbsL(rom::kBehaviourHandlerTable), An(0));
        movea<L>(Idx(0, 0, Dn(1)), An(0));
        if (jsr(0x01D70A, Ind(0))) return;
    }
    rts();
}

void run_frame() {
    g_cpu.A[7] = 0xFFFF00;
    g_cpu.SR = 0x2700;
    recomp_push_return(tvxq_test::kGuestSentinel);
    DispatchFrame frame{0, 0, g_recomp_native_frame, nullptr};
    g_recomp_native_frame = &frame;
    all_behaviours();
    if (frame.pending) recomp_drain_tailcalls(&frame);
    g_recomp_native_frame = frame.link;
}

void BM_PassingPlayBehaviours(benchmark::State &state) {
    game_bench::start(image(), s_dispatch_table, s_dispatch_table_rows);
    uint64_t insns = 0, frames = 0;
    for (auto _ : state) {
        if (frames % 64 == 0) {
            state.PauseTiming();
            place();
            state.ResumeTiming();
        }
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        run_frame();
        insns += g_native_insn_count - i0;
        ++frames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["floor_runs_per_frame"] =
        static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_PassingPlayBehaviours);
