// The scripted running play with the contact step built in: the snap
// leaves the ball with the quarterback, pad 0 hands it off with C, the
// aimed pass handler gives it to the runner, pad 0 runs him downfield with
// Right, a defender runs at the ball until the two collide, the hits they
// book turn into the tackle, the carrier's fall ends the play and the
// wind-down runs the after-play step. The behaviours are stand-ins; the
// same pads give the same play, byte for byte.
#include <algorithm>
#include <numeric>
#include <vector>

#include "runtime/recomp_contract.h"
#include "tests/game_field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint16_t kQuarterback = 0, kRunner = 5, kDefender = 14;
constexpr uint8_t kRight = 0x08, kC = 0x20;
constexpr uint32_t kPlayTimer = 0xFFE294;

// The behaviours of this play: the defender chases the ball; a carrier
// who fell with a live-play stop pending runs the carrier-down outcome.
void play_behaviour() {
    const uint16_t n = static_cast<uint16_t>(g_cpu.D[6]);
    const uint16_t behaviour = static_cast<uint16_t>(g_cpu.D[1] >> 2);
    if (behaviour == 23 && n == m68k_read16(0xFFBBC4) && (m68k_read8(0xFFDC62) & 0x40)) {
        m68k_write8(0xFFDC62, m68k_read8(0xFFDC62) & ~0x40);
        if (ops::bsr_w(0x01FB34, at_01E096)) return;
        return recomp_rts();
    }
    if (n == kDefender && behaviour != 23) {
        const int16_t ball = static_cast<int16_t>(m68k_read16(0xFFBBA2));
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
    m68k_write8(0xFFBBC0, (m68k_read8(0xFFBBC0) & ~0x10) | 0x04);
    m68k_write16(0xFFBC86, static_cast<uint16_t>(g_cpu.D[1]));
    m68k_write16(0xFFBBC4, 0xFFF3);
    m68k_write16(0xFFBBA6, 5);
    m68k_write16(0xFFBBB4, static_cast<uint16_t>(-100));
    m68k_write16(0xFFBBB0, 0);
    m68k_write16(0xFFBBB2, 0);
    m68k_write8(0xFFE276, 0xFF);
    m68k_write8(0xFFE277, 0xFF);
    recomp_rts();
}

class ContactPlayTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        rom().put32(0x01D6C6, 0x01D0BE).put32(0x01D6CA, 0x01D502);
        rom().put32(0x0A83BC + 12, 0x01E350);  // -13: the aimed pass
        rom().install();
        for (uint32_t n = 0; n < 35; ++n) table.add(kHandlerBase + 16 * n, play_behaviour);
        table.add(0x0208E2, throw_double);
        install();
        snap();
    }
    void TearDown() override {
        rom().put32(0x01D6C6, kOffenceStandIn).put32(0x01D6CA, kDefenceStandIn);
        rom().put32(0x0A83BC + 12, kStateHandlerBase + 16 * 3);
        ContactTest::TearDown();
    }
    // The field as the play start leaves it.
    void snap() {
        for (uint32_t n = 0; n < 24; ++n) {
            const uint32_t o = object(n);
            w16(o + 0, static_cast<uint16_t>(-300 + 25 * static_cast<int>(n)));
            w16(o + 36, n < 11 ? 0xFF80 : 0x0100);  // -128 and 256
            w16(o + 56, static_cast<uint16_t>(n));
            w8(o + 66, n < 11 ? 0x20 : 0x00);
            w8(o + 69, 40);
            w8(o + 70, 2);
            w8(o + 119, static_cast<uint8_t>(0x80 + n));
        }
        w16(object(kQuarterback) + 0, 0);
        w16(object(kQuarterback) + 36, static_cast<uint16_t>(-40));
        w8(object(kQuarterback) + 67, 0x40);  // may hand off
        w16(object(kRunner) + 0, 20);
        w16(object(kRunner) + 36, static_cast<uint16_t>(-60));
        w16(object(kDefender) + 0, 10);
        w16(object(kDefender) + 36, 200);
        w16(object(23) + 64, 0xFFFF);
        for (uint32_t n : {22u, 23u}) {  // the ball and object 23 with the quarterback
            w16(object(n) + 0, 0);
            w16(object(n) + 36, static_cast<uint16_t>(-40));
        }
        w16(kBallState, kQuarterback);
        w16(0xFFDC82, static_cast<uint16_t>(-40));  // ball_spot
        w16(0xFFDC84, 0);
        w16(0xFFDC8C, static_cast<uint16_t>(-40));
        w16(0xFFE6CA, 1);  // pad 0 plays side 1, which has the ball
        w16(0xFFDC50, kQuarterback);
        for (uint32_t p = 1; p < 4; ++p) w16(0xFFDC50 + 2 * p, 0xFF00);
        w16(0xFFE278, kQuarterback);
        w8(0xFFE276, kRunner);
        w8(0xFFE277, kRunner);
        w16(0xFFDC6C, 0xFF00);
        w16(0xFFE6B6, 0xFF00);
        w16(0xFFE6B8, 0xFF00);
        w16(0xFFE3D4, 0xFF00);
        w16(0xFFE2D8, 0xFFFF);
        w16(0xFFD92A, 0xFFFF);
        w16(0xFFDC30, 20000);
        w16(0xFFE28E, 86);
        w32(0xFFE290, 0x12345678);
        w16(0xFFE364, 1);
        // The object order of the play set-up: by +36, ties by number.
        std::vector<uint32_t> objects(24);
        std::iota(objects.begin(), objects.end(), 0u);
        std::stable_sort(objects.begin(), objects.end(), [](uint32_t a, uint32_t b) {
            return static_cast<int16_t>(r16(object(a) + 36)) <
                   static_cast<int16_t>(r16(object(b) + 36));
        });
        for (uint16_t r = 0; r < 24; ++r) {
            w8(0xFFBCEC + r, static_cast<uint8_t>(2 * objects[r]));
            w16(0xFFBCBC + 2 * objects[r], r);
            w16(0xFFBC8C + 2 * objects[r], r16(object(objects[r]) + 36));
        }
    }
    // One game step of D7 = 1 with pad 0's raw byte.
    void game_step(uint8_t pad) {
        w8(0xFFDC44, pad);
        call(GuestCall().d(7, 1), 0x01D990, func_01D990);
        call(GuestCall().d(7, 1), 0x01D696, func_01D696);
        w16(0xFFDC6A, static_cast<uint16_t>(r16(0xFFDC6A) + 1));  // the play's frames
    }
    // Runs the play: the hand-off on step 3, then Right until the play ends
    // and 40 steps of wind-down. Returns the step the carrier went down on.
    int run_play() {
        int down = -1;
        for (int s = 0; s < 400 && down < 0; ++s) {
            game_step(s == 2 ? kC : s < 2 ? 0 : kRight);
            if (r16(kPlayTimer) != 0) down = s;
        }
        for (int s = 0; s < 40; ++s) game_step(0);
        return down;
    }
};

TEST_F(ContactPlayTest, SnapHandOffRunTackleAndTheResultRecord) {
    const int down = run_play();
    ASSERT_GE(down, 0) << "the play never ended";
    // The hand-off went to the runner; the aimed pass handler gave him the
    // ball and pad 0 took him over.
    std::vector<uint16_t> receivers;
    for (const Seen &s : log().calls)
        if (s.address == 0x0208E2) receivers.push_back(s.d1);
    EXPECT_EQ(receivers, std::vector<uint16_t>{kRunner});
    EXPECT_EQ(r16(kBallState), kRunner) << "brought down with the ball";
    EXPECT_EQ(r16(0xFFDC50), kRunner);
    EXPECT_FALSE(r8(object(kQuarterback) + 67) & 0x40);
    // He ran past the line of scrimmage: the crossing and the pursuit order.
    EXPECT_TRUE(r8(0xFFDC5E) & 0x01);
    EXPECT_TRUE(r8(0xFFDC60) & 0x10);
    const int16_t end = static_cast<int16_t>(r16(0xFFDC88));
    EXPECT_GT(end, -40) << "the play gained ground";
    EXPECT_EQ(end, static_cast<int16_t>(r16(0xFFDC8C))) << "the furthest point reached";
    // The tackle: both players fell, a hit sound, the play timer of the
    // carrier-down outcome counted down by the wind-down.
    EXPECT_EQ(r8(object(kDefender) + 74 + r16(object(kDefender) + 64)), 23);
    EXPECT_EQ(r16(object(kRunner) + 60), kDefender) << "the hit came from their contact";
    EXPECT_EQ(r16(kPlayTimer), 120 - 40);
    EXPECT_EQ(r16(0xFFE3D4) & 0xFF00, 0xFF00) << "the after-play step has run";
    EXPECT_EQ(log().count(0x01A81A), 1u);
    std::vector<uint16_t> sounds = log().sounds;
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_EQ(sounds.front(), 45) << "the catch";
    EXPECT_GE(sounds[sounds.size() - 2], 35) << "the hit";
    EXPECT_LE(sounds[sounds.size() - 2], 42);
    EXPECT_EQ(sounds.back(), 3) << "the after-play sound";
    // The play result record: the catcher named, the catch's result code.
    EXPECT_EQ(r8(0xFFE362), 0x80 + kRunner);
    EXPECT_EQ(r16(0xFFE364), 0);
    EXPECT_FALSE(r8(0xFFDC58) & 0x20) << "set only when the possession changed in the play";
}

TEST_F(ContactPlayTest, TheSamePadsGiveTheSamePlay) {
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
