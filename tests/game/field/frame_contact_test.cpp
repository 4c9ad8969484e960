// The frame loop with the contact step built in: players who run into
// each other book their hit and the searching one goes back, and a loose
// ball coming down on a player is caught through the ball's own contact
// step.
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

class FrameContactTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        // Everybody apart across the field, nobody moving.
        for (uint32_t n = 0; n < 24; ++n)
            put_player(n, static_cast<int16_t>(-300 + 25 * static_cast<int>(n)), 0, n < 11);
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        w16(ram::kBallState, 0xFFEF);
        w16(object(23) + 64, 0xFFFF);
        w16(ram::kMotionScale, 86);
        w16(ram::kAimPointAcross, 100);
        w16(ram::kGoalLineCountdown, 0xFF00);
        w16(ram::kReceptionCountdown, 0xFF00);
        w16(object(22) + 40, 200);  // the ball high above everybody
    }
    void frame() { call(GuestCall().d(7, 1), 0x01D696, func_01D696); }
};

TEST_F(FrameContactTest, OpponentsRunningIntoEachOtherBookTheHit) {
    put_player(2, 0, 100, true);
    put_player(13, 0, 112, false);
    build_object_order();
    answers().drive_along[2] = 16000;  // about two units a frame
    frame();
    EXPECT_EQ(r16(object(2) + 60), 13);
    EXPECT_EQ(r16(object(13) + 60), 2);
    EXPECT_GE(r16(object(2) + 62), 8) << "booked, then counted down by the frame";
    EXPECT_GE(r16(object(13) + 62), 8);
    EXPECT_EQ(r16(object(2) + 36), 100) << "put back where his move started";
    EXPECT_EQ(r16(ram::kObjectOrderKeys + 4), 100) << "his key stays";
}

TEST_F(FrameContactTest, ALooseBallComingDownOnAPlayerIsCaught) {
    put_player(5, 0, 50, true);
    w16(object(5) + 124, 20);
    w16(object(22) + 0, 0);
    w16(object(22) + 36, 50);
    w16(object(22) + 40, 10);
    w16(object(22) + 54, static_cast<uint16_t>(-100));
    build_object_order();
    answers().draws = {0};
    frame();
    EXPECT_EQ(r16(ram::kBallState), 5);
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x20) << "the gained-ball check is due";
    EXPECT_EQ(r16(ram::kReceptionCountdown), 30);
    EXPECT_EQ(stand_ins().sounds.front(), 45);
}

}  // namespace
}  // namespace field_test
