// A scripted running play on the guest-call harness, game step by game
// step as the frame step runs them (the sequencing step, then the frame
// loop): the snap leaves the ball with the quarterback, pad 0 hands it off
// with C, the aimed pass handler gives it to the runner, pad 0 runs him
// downfield with Right, a defender chases and hits him until the tackle is
// decided, the carrier's fall ends the play and the wind-down runs the
// after-play step. The behaviours and the contact test are stand-ins doing
// what their Parts say those neighbours do; the same pads give the same
// play, byte for byte.
#include <vector>

#include "game/object_fields.h"
#include "game/ram_map.h"
#include "runtime/recomp_contract.h"
#include "tests/game_field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint8_t kRight = 0x08, kC = 0x20;

// The behaviours of this play: the defender chases the ball; a carrier
// who fell with a live-play stop pending runs the carrier-down outcome.
void play_behaviour() {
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
void throw_double() {
    log().calls.push_back({0x0208E2, 0, static_cast<uint16_t>(g_cpu.D[1]), 0, 0});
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

// The contact test, as far as this play needs it: the chasing defender
// within 20 of the carrier hits him.
void contact_double() {
    const int16_t carrier = static_cast<int16_t>(m68k_read16(ram::kBallState));
    if (static_cast<uint16_t>(g_cpu.D[6]) == kDefender && carrier >= 0) {
        const uint32_t c = object(static_cast<uint32_t>(carrier));
        const int dx =
            static_cast<int16_t>(m68k_read16(c)) - static_cast<int16_t>(m68k_read16(g_cpu.A[3]));
        const int dy = static_cast<int16_t>(m68k_read16(c + 36)) -
                       static_cast<int16_t>(m68k_read16(g_cpu.A[3] + 36));
        if (dx >= -20 && dx <= 20 && dy >= -20 && dy <= 20) {
            m68k_write16(c + 62, 40);
            m68k_write16(c + 60, kDefender);
        }
    }
    recomp_rts();
}

class ScriptedPlayTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        rom().put32(0x01D6C6, 0x01D0BE).put32(0x01D6CA, 0x01D502);
        rom().put32(0x0A83BC + 12, 0x01E350);  // -13: the aimed pass
        rom().install();
        for (uint32_t n = 0; n < 35; ++n) table.add(kHandlerBase + 16 * n, play_behaviour);
        table.add(0x0208E2, throw_double).add(0x020DB4, contact_double);
        install();
        put_play_start();
    }
    void TearDown() override {
        rom().put32(0x01D6C6, kOffenceStandIn).put32(0x01D6CA, kDefenceStandIn);
        rom().put32(0x0A83BC + 12, kStateHandlerBase + 16 * 3);
        FieldTest::TearDown();
    }
    // Runs the play: the hand-off on step 3, then Right until the play ends
    // and 40 steps of wind-down. Returns the step the carrier went down on.
    int run_play() {
        int down = -1;
        for (int s = 0; s < 400 && down < 0; ++s) {
            play_step(s == 2 ? kC : s < 2 ? 0 : kRight);
            if (r16(ram::kPlayTimer) != 0) down = s;
        }
        for (int s = 0; s < 40; ++s) play_step(0);
        return down;
    }
};

TEST_F(ScriptedPlayTest, SnapHandOffRunTackleAndTheResultRecord) {
    const int down = run_play();
    ASSERT_GE(down, 0) << "the play never ended";
    // The hand-off went to the runner; the aimed pass handler gave him the
    // ball and pad 0 took him over.
    std::vector<uint16_t> receivers;
    for (const Seen &s : log().calls)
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
    EXPECT_EQ(log().count(0x01A81A), 1u);
    std::vector<uint16_t> sounds = log().sounds;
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

TEST_F(ScriptedPlayTest, TheSamePadsGiveTheSamePlay) {
    const int first = run_play();
    const std::vector<uint8_t> ram(g_ram, g_ram + 0x10000);
    const std::vector<uint16_t> sounds = log().sounds;
    SetUp();
    const int second = run_play();
    EXPECT_EQ(first, second);
    EXPECT_EQ(log().sounds, sounds);
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), g_ram)) << "frame for frame";
}

}  // namespace
}  // namespace field_test
