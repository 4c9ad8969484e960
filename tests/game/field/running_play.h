// The scripted running play of the play tests: the snap leaves the ball
// with the quarterback, pad 0 hands it off with C, the aimed pass handler
// gives it to the runner and pad 0 runs him downfield with Right while the
// defender chases the ball. The tests differ in what brings the two
// together (a stand-in for the contact test or the contact step itself).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {

constexpr uint8_t kPadRight = 0x08, kPadC = 0x20;

// The behaviours of this play: the defender chases the ball; a carrier
// who fell with a live-play stop pending runs the carrier-down outcome.
inline void running_play_behaviour() {
    const uint16_t n = static_cast<uint16_t>(g_cpu.D[6]);
    const uint16_t behaviour = static_cast<uint16_t>(g_cpu.D[1] >> 2);
    if (behaviour == 23 && n == m68k_read16(ram::kBallState) &&
        (m68k_read8(ram::kOutcomeFlags) & 0x40)) {
        m68k_write8(ram::kOutcomeFlags, m68k_read8(ram::kOutcomeFlags) & ~0x40);
        if (ops::bsr_w(0x01FB34, at_01E096)) return;
        return recomp_rts();
    }
    if (n == kDefender && behaviour != 23) {
        const int16_t ball = static_cast<int16_t>(m68k_read16(ram::kBallAlong));
        const int16_t me = static_cast<int16_t>(m68k_read16(g_cpu.A[3] + 36));
        recomp_set_d(0, ball < me ? 4 : 0, kSizeW);
        return recomp_fallthrough(0x02154C, func_02154C);
    }
    recomp_rts();
}

// The hand-off throw: the ball leaves the quarterback toward the receiver,
// coming down already.
inline void handoff_throw() {
    stand_ins().note(0x0208E2);
    m68k_write8(ram::kBallFlags, (m68k_read8(ram::kBallFlags) & ~0x10) | 0x04);
    m68k_write16(ram::kPassTarget, static_cast<uint16_t>(g_cpu.D[1]));
    m68k_write16(ram::kBallState, 0xFFF3);
    m68k_write16(ram::kBallObject + obj::kHeight, 5);
    m68k_write16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(-100));
    m68k_write16(ram::kBallObject + obj::kVelocityAcross, 0);
    m68k_write16(ram::kBallObject + obj::kVelocityAlong, 0);
    m68k_write8(ram::kHandoffReceiverEarly, 0xFF);
    m68k_write8(ram::kSpeedOverrideObject, 0xFF);
    recomp_rts();
}

// The play's handlers in the cartridge (the sides' real handlers, the
// aimed pass for ball state -13) and its stand-ins in table; the cartridge
// is installed again. restore_running_play() puts the fixture's back.
inline void set_up_running_play(tvxq_test::GuestTable &table) {
    rom().put32(0x01D6C6, 0x01D0BE).put32(0x01D6CA, 0x01D502);
    rom().put32(0x0A83BC + 12, 0x01E350);  // -13: the aimed pass
    rom().install();
    for (uint32_t n = 0; n < 35; ++n) table.add(kHandlerBase + 16 * n, running_play_behaviour);
    table.add(0x0208E2, handoff_throw);
}
inline void restore_running_play() {
    rom().put32(0x01D6C6, kOffenceStandIn).put32(0x01D6CA, kDefenceStandIn);
    rom().put32(0x0A83BC + 12, kStateHandlerBase + 16 * 3);
}

// Runs the play: the hand-off on step 3, then Right until the play ends
// and 40 steps of wind-down. Returns the step the carrier went down on.
inline int run_running_play() {
    int down = -1;
    for (int s = 0; s < 400 && down < 0; ++s) {
        play_step(s == 2 ? kPadC : s < 2 ? 0 : kPadRight);
        if (r16(ram::kPlayTimer) != 0) down = s;
    }
    for (int s = 0; s < 40; ++s) play_step(0);
    return down;
}

// What the play leaves, whatever brought the defender to the carrier: the
// hand-off, the run past the line, the tackle, the wind-down, the sounds
// and the play result record.
inline void expect_running_play_outcome(int down) {
    ASSERT_GE(down, 0) << "the play never ended";
    // The hand-off went to the runner; the aimed pass handler gave him the
    // ball and pad 0 took him over.
    std::vector<uint16_t> receivers;
    for (const Seen &s : calls())
        if (s.address == 0x0208E2) receivers.push_back(s.d1);
    EXPECT_EQ(receivers, std::vector<uint16_t>{kRunner});
    EXPECT_EQ(r16(ram::kBallState), kRunner) << "brought down with the ball";
    EXPECT_EQ(r16(ram::kControlledObjects), kRunner);
    EXPECT_FALSE(r8(object(kQuarterback) + 67) & 0x40);
    // He ran past the line of scrimmage: the crossing and the pursuit order.
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x01);
    EXPECT_TRUE(r8(ram::kMenuFlags) & 0x10);
    const int16_t end = static_cast<int16_t>(r16(ram::kPlayEndSpot));
    EXPECT_GT(end, -40) << "the play gained ground";
    EXPECT_EQ(end, static_cast<int16_t>(r16(ram::kPlayPosition))) << "the furthest point reached";
    // The tackle: both players fell, a hit sound, the play timer of the
    // carrier-down outcome counted down by the wind-down.
    EXPECT_EQ(r8(object(kDefender) + 74 + r16(object(kDefender) + 64)), 23);
    EXPECT_EQ(r16(ram::kPlayTimer), 120 - 40);
    EXPECT_EQ(r16(ram::kAfterPlayThreshold) & 0xFF00, 0xFF00) << "the after-play step has run";
    EXPECT_EQ(count(0x01A81A), 1u);
    std::vector<uint16_t> sounds = stand_ins().sounds;
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_EQ(sounds.front(), 45) << "the catch";
    EXPECT_GE(sounds[sounds.size() - 2], 35) << "the hit";
    EXPECT_LE(sounds[sounds.size() - 2], 42);
    EXPECT_EQ(sounds.back(), 3) << "the after-play sound";
    // The play result record: the catcher named, the catch's result code.
    EXPECT_EQ(r8(ram::kCreditedPlayer), 0x80 + kRunner);
    EXPECT_EQ(r16(ram::kResultCode), 0);
    EXPECT_FALSE(r8(ram::kGameState) & 0x20) << "set only when the possession changed in the play";
}

}  // namespace field_test
