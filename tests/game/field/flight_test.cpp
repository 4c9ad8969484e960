// The ball in flight and at the spot: the flight step (position, gravity,
// the far limit, the frame rules), the drift push, the aimed pass's catch
// and ground contact, the placement at the spot and the camera pan.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

// Runs single steps of the ball routines on guest memory that each test fills by hand, then reads
// back the object fields and global words they leave. Three fixtures share the FieldTest set-up:
// one for free flight and drift, one that adds a pass target to the flight, and one that sets the
// image byte behind the camera pan's answer. Routines are entered with the ball's record in A1 and
// the elapsed frames in D7, except the drift push, which gets no frame count, and the pan and the
// caller-skipping return, which get no record.
class FlightTest : public FieldTest {
protected:
    tvxq_test::GuestCallResult flight(uint16_t d7) {
        return call(GuestCall().a(1, ram::kBallObject).d(7, d7).d(1, 0x11111111), 0x01E7BC,
                    func_01E7BC);
    }
};

// Positions are 16.16 fixed point and gain velocity x frames x 16, so a velocity of 4096 is one
// whole unit per frame. Here 0x100 x 3 x 16 = 0x3000, less than a quarter of a unit.
TEST_F(FlightTest, PositionGravityAndFlightTime) {
    w32(ram::kBallObject + obj::kAcross, 0x00100000);
    w32(ram::kBallObject + obj::kAlong, 0x00200000);
    w32(ram::kBallObject + obj::kHeight, 0x00050000);
    w16(ram::kBallObject + obj::kVelocityAcross, 0x0100);
    w16(ram::kBallObject + obj::kVelocityAlong, static_cast<uint16_t>(-0x0200));
    w16(ram::kBallObject + obj::kVelocityUp, 0x0300);
    w16(ram::kFlightTime, 100);
    w16(ram::kBallObject + obj::kFrameStep, 50);
    flight(3);
    EXPECT_EQ(r32(ram::kBallObject + obj::kAcross), 0x00100000u + 0x100 * 3 * 16);
    EXPECT_EQ(r32(ram::kBallObject + obj::kAlong), 0x00200000u - 0x200 * 3 * 16);
    // The height moves by the full 0x300 it had on entry; the gravity of 64 per frame comes off
    // afterwards and first counts in the next step.
    EXPECT_EQ(r32(ram::kBallObject + obj::kHeight), 0x00050000u + 0x300 * 3 * 16);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 0x0300 - 3 * 64);
    EXPECT_EQ(r16(ram::kFlightTime), 97);
    EXPECT_EQ(r16(ram::kBallObject + obj::kFrameStep), 47);
}

// The limit is inclusive: 647 keeps its velocity of 500, while 648 and beyond get a fixed -1024
// (0xFC00) whatever the speed was. One frame at 500 adds only 8000/65536 of a unit, so the first
// row's whole part stays 647 during the step.
TEST_F(FlightTest, TheFarLimitTurnsTheBallBack) {
    for (int16_t along : {647, 648, 700}) {
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(along));
        w16(ram::kBallObject + obj::kVelocityAlong, 500);
        w16(ram::kBallObject + obj::kFrameStep, 50);
        flight(1);
        EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAlong), along >= 648 ? 0xFC00 : 500)
            << along;
    }
}

TEST_F(FlightTest, FrameRules) {
    struct Case {
        uint16_t style;
        uint8_t flags;
        int16_t vx, vy, vz;
        uint16_t frame;
        uint16_t frame_after, set_after, follower_style;
    };
    // With style 2 the set depends on the rise and the across direction: 2000 gives 1 going one
    // way and 3 going the other, and 1000 is too slow and gives 2. -32768 has no positive
    // counterpart in a word, and its row pins the slow ball's set 2. In the plain rows the frame
    // steps back only for a negative along velocity with a positive rise. The four frames wrap
    // both ways: 0 back is 3, and 3 forward is 0.
    const Case kCases[] = {
        // pitch-following: the set from the directions and the fall's speed
        {2, 0, 10, 0, 2000, 0, 1, 1, 2},
        {2, 0, -10, 0, 2000, 0, 1, 3, 2},
        {2, 0, 10, 0, -2000, 0, 1, 3, 2},
        {2, 0, 10, 0, 1000, 0, 1, 2, 2},
        {2, 0, 10, 0, -32768, 0, 1, 2, 2},
        // plain rules: the set is the style; the frame turned by the signs
        {1, 0, 0, -5, 100, 0, 3, 1, 1},
        {1, 0, 0, 5, -100, 1, 2, 1, 1},
        {3, 0, 0, -5, -100, 0, 1, 3, 3},
        // bounced: four frames, object 23 takes the set
        {2, 0x10, 0, 0, 0, 3, 0, 2, 2},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kSteer, c.style);
        w8(ram::kBallObject + obj::kFlagsA, c.flags);
        w16(ram::kBallObject + obj::kVelocityAcross, static_cast<uint16_t>(c.vx));
        w16(ram::kBallObject + obj::kVelocityAlong, static_cast<uint16_t>(c.vy));
        // The gravity of one frame is taken off before the rule reads +54.
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.vz + 64));
        w16(ram::kBallObject + obj::kFrameIndex, c.frame);
        // Starting from set 2 makes the plain rows, whose styles are 1 and 3, show that the set is
        // really overwritten.
        w16(ram::kBallObject + obj::kFacing, 2);
        w16(ram::kBallObject + obj::kFrameStep, 0);
        flight(1);
        // The countdown goes from 0 to -1, which triggers the advance, and 6 is added: 5.
        EXPECT_EQ(r16(ram::kBallObject + obj::kFrameStep), 5) << "advanced once";
        EXPECT_EQ(r16(ram::kBallObject + obj::kFrameIndex), c.frame_after)
            << c.style << " " << c.vx << "," << c.vz;
        EXPECT_EQ(r16(ram::kBallObject + obj::kFacing), c.set_after)
            << c.style << " " << c.vx << "," << c.vz;
        EXPECT_EQ(r16(ram::kFollowerObject + obj::kSteer), c.follower_style) << c.style;
    }
}

TEST_F(FlightTest, OneFrameAdvanceAtMostPerStep) {
    w16(ram::kBallObject + obj::kFrameStep, 2);
    w16(ram::kBallObject + obj::kFrameIndex, 0);
    w16(ram::kBallObject + obj::kSteer, 1);
    w16(ram::kBallObject + obj::kVelocityUp, 1000);
    // The countdown runs 2 - 4 = -2, then + 6 = 4. The overshoot is carried into the next period,
    // not dropped.
    flight(4);
    EXPECT_EQ(r16(ram::kBallObject + obj::kFrameStep), 4);
    EXPECT_EQ(r16(ram::kBallObject + obj::kFrameIndex), 1);
}

TEST_F(FlightTest, DriftPush) {
    struct Case {
        uint16_t drift;
        uint8_t game_state;
        int16_t vx, vy;
    };
    // Direction 1 is (707, 707), 5 is (-707, -707): 707 x 1664 = $11F380,
    // of which the low word counts.
    const Case kCases[] = {{0xFFFF, 0, 0, 0},
                           {1, 0, -3200, -3200},
                           {1, 0x40, 3200, 3200},
                           {2, 0, static_cast<int16_t>((1000 * 1664) & 0xFFFF), 0}};
    // Game state bit 0x40 turns the drift by four of the eight directions, so 1 acts as 5 and the
    // signs flip. Direction 2 gives 1000 x 1664 = 0x196400, whose low word is 25600.
    for (const Case &c : kCases) {
        w16(ram::kWind, c.drift);
        w8(ram::kGameState, c.game_state);
        // Both velocities start at zero so that the result is the push alone.
        w16(ram::kBallObject + obj::kVelocityAcross, 0);
        w16(ram::kBallObject + obj::kVelocityAlong, 0);
        call(GuestCall().a(1, ram::kBallObject), 0x01E77C, func_01E77C);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAcross)), c.vx)
            << c.drift;
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAlong)), c.vy)
            << c.drift;
    }
}

class PassTest : public FieldTest {
protected:
    static constexpr uint32_t kTarget = object(7);
    // The result code starts at 1 so that the catch's 0 is visible, and the countdown of 50 keeps
    // frame changes out of the step. The value 0xFF00 leaves all four pads without a player, so a
    // pad that ends up with 7 got it from the catch.
    void SetUp() override {
        FieldTest::SetUp();
        w16(ram::kPassTarget, 7);
        w16(kTarget + 56, 7);
        w8(kTarget + 67, 0x40);
        w8(kTarget + 119, 0x55);
        w16(ram::kBallState, 0xFFF3);
        w16(ram::kResultCode, 1);
        w16(ram::kBallObject + obj::kFrameStep, 50);
        w16(ram::kControllerSides, 1);
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
    }
    // Places the ball at (100, 200) and object 7 at the offset dx, dy from it, then runs one
    // frame. vz is the rise as it stands after gravity. The height still moves by (vz + 64) x 16,
    // for example 63 x 16 = 1008, far below 65536, so its whole part stays as given.
    void pass_step(int16_t height, int16_t vz, int16_t dx, int16_t dy) {
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, 200);
        w32(ram::kBallObject + obj::kHeight, static_cast<uint32_t>(static_cast<uint16_t>(height))
                                                 << 16);
        // Gravity takes 64 in the step; no movement otherwise.
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(vz + 64));
        w16(ram::kBallObject + obj::kVelocityAcross, 0);
        w16(ram::kBallObject + obj::kVelocityAlong, 0);
        w16(kTarget + 0, static_cast<uint16_t>(100 + dx));
        w16(kTarget + 36, static_cast<uint16_t>(200 + dy));
        call(GuestCall().a(1, ram::kBallObject).d(7, 1), 0x01E350, func_01E350);
    }
};

TEST_F(PassTest, CatchWindowAndHeight) {
    struct Case {
        int16_t height, vz, dx, dy;
        bool caught, dead;
    };
    // A catch needs a falling ball, a height of at most 14 and a distance of at most 24 on each
    // axis. At height -1 within reach the catch wins over the ground; out of reach the ball is
    // dead, but only if it is falling.
    const Case kCases[] = {
        {14, -1, 24, -24, true, false}, {14, -1, 25, 0, false, false},
        {14, -1, 0, -25, false, false}, {15, -1, 0, 0, false, false},
        {14, 0, 0, 0, false, false},    {-1, -1, 0, 0, true, false},
        {-1, -1, 30, 0, false, true},   {-1, 10, 30, 0, false, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        pass_step(c.height, c.vz, c.dx, c.dy);
        // A held ball is recorded by its holder's object number in the ball state, hence 7.
        EXPECT_EQ(r16(ram::kBallState) == 7, c.caught) << c.height << " " << c.dx << "," << c.dy;
        EXPECT_EQ(r16(ram::kBallState) == 0xFFE3, c.dead) << c.height << " " << c.dx;
        if (c.caught) {
            EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{45});
            EXPECT_EQ(r16(ram::kResultCode), 0);
            EXPECT_EQ(r8(ram::kCreditedPlayer), 0x55);
            EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 10);
            EXPECT_TRUE(r8(ram::kBallObject + obj::kFlagsA) & 0x04);
            EXPECT_FALSE(r8(kTarget + 67) & 0x40);
            EXPECT_EQ(r16(ram::kPlayPosition), 200 + c.dy);
            EXPECT_EQ(r16(ram::kControlledObjects), 7)
                << "the pad of the side with the ball takes him";
        }
        if (c.dead) {
            EXPECT_EQ(count(0x01E6C4), 1u);
        }
    }
}

// Object 11 opens the second group of eleven. It keeps bit 0x40 after a catch, whereas object 7
// loses it in the test above.
TEST_F(PassTest, TheFirstPlayerOfASideKeepsHisHandOffFlag) {
    w16(ram::kPassTarget, 11);
    w16(object(11) + 56, 11);
    w8(object(11) + 67, 0x40);
    w16(object(11) + 0, 100);
    w16(object(11) + 36, 200);
    // The helper always positions object 7, so the offset of 1000 moves it out of reach and leaves
    // object 11 alone under the ball.
    pass_step(5, -1, 1000, 1000);
    EXPECT_EQ(r16(ram::kBallState), 11);
    EXPECT_TRUE(r8(object(11) + 67) & 0x40);
}

// The pan's result after a move comes from the cartridge's byte at $000001;
// these cases give it a non-zero value unless they say otherwise.
class SpotTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        rom().put8(0x000001, 0x44);
        rom().install();
    }
    // The image is a single static object that is built once, so the byte must go back to zero or
    // later tests would inherit it.
    void TearDown() override {
        rom().put8(0x000001, 0x00);
        FieldTest::TearDown();
    }
};

TEST_F(SpotTest, CameraPan) {
    struct Case {
        int16_t d0, d1;
        uint8_t game_state;
        int16_t across, along;  // scroll before
        uint16_t d7;
        bool settled;
        int16_t across_after, along_after;
    };
    // The across target is held near 240 on either side, so 300 and -1000 count as settled at 240
    // and -237. The along target is D1 - 48, or D1 - 28 with game state bit 0x10. An axis more
    // than 3 off moves 2 per frame without stopping at the target: 47 + 6 = 53. The last row moves
    // from 5 to 3 and is still unsettled, because a step that moved does not report rest.
    const Case kCases[] = {
        {300, 100, 0, 240, 52, 1, true, 240, 52}, {-1000, 100, 0, -237, 55, 1, true, -237, 55},
        {0, 100, 0, 4, 52, 2, false, 0, 52},      {0, 100, 0, 0, 47, 3, false, 0, 53},
        {0, 100, 0x10, 0, 72, 1, true, 0, 72},    {0, 100, 0, 5, 52, 1, false, 3, 52},
    };
    for (const Case &c : kCases) {
        w16(ram::kAcrossScroll, static_cast<uint16_t>(c.across));
        w16(ram::kAlongScroll, static_cast<uint16_t>(c.along));
        w8(ram::kGameState, c.game_state);
        auto r = call(GuestCall()
                          .d(0, static_cast<uint16_t>(c.d0))
                          .d(1, static_cast<uint16_t>(c.d1))
                          .d(2, 0x2222)
                          .d(7, c.d7),
                      0x01E2A4, func_01E2A4);
        // The pan answers through the Z flag: set means settled.
        EXPECT_EQ(bool(r.after.cpu.SR & kSrZ), c.settled) << c.d0 << " " << c.along;
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kAcrossScroll)), c.across_after) << c.d0;
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kAlongScroll)), c.along_after) << c.d0;
        EXPECT_EQ(r.after.cpu.D[0], static_cast<uint16_t>(c.d0));
        EXPECT_EQ(r.after.cpu.D[2], 0x2222u);
    }
}

TEST_F(SpotTest, PlacementEndsWhenTheCameraSettles) {
    w16(ram::kBallSpotAcross, 30);
    w16(ram::kBallSpot, 100);
    // The across scroll already matches the spot, so only the along axis has to pan, from 40
    // towards 52.
    w16(ram::kAcrossScroll, 30);
    w16(ram::kAlongScroll, 40);
    w16(ram::kBallState, 0xFFFB);
    w16(ram::kBallObject + obj::kHeight, 9);
    w16(ram::kFollowerObject + obj::kFacing, 3);
    w16(ram::kFollowerObject + obj::kFrameIndex, 3);
    auto step = [&](uint16_t d7) {
        call(GuestCall().a(1, ram::kBallObject).d(7, d7), 0x01E264, func_01E264);
    };
    step(4);
    EXPECT_EQ(r16(ram::kBallObject + obj::kAcross), 30);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kAcross), 30);
    EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), 100);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kAlong), 100);
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kFacing), 0);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kFrameIndex), 0);
    // Four frames at 2 each: 40 + 8 = 48, still 4 short of the target.
    EXPECT_EQ(r16(ram::kAlongScroll), 48);
    EXPECT_EQ(r16(ram::kBallState), 0xFFFB) << "still panning";
    step(1);
    EXPECT_EQ(r16(ram::kAlongScroll), 50);
    EXPECT_EQ(r16(ram::kBallState), 0xFFFB);
    step(1);
    EXPECT_EQ(r16(ram::kAlongScroll), 50) << "within 3 of 52";
    EXPECT_EQ(r16(ram::kBallState), 0xFFFF) << "at rest at the spot";
    // With a zero byte at $000001 a move also answers Z set: the placement
    // ends after its first pan.
    rom().put8(0x000001, 0x00);
    rom().install();
    w16(ram::kAlongScroll, 40);
    w16(ram::kBallState, 0xFFFB);
    step(1);
    EXPECT_EQ(r16(ram::kAlongScroll), 42);
    EXPECT_EQ(r16(ram::kBallState), 0xFFFF);
}

TEST_F(SpotTest, ReturnPastTheCaller) {
    // A caller of our own that calls it: the caller's rest is skipped.
    static bool rest_ran;
    // The flag is static because a lambda without captures can still use it. It keeps its value if
    // the test is run again in the same process, so it is cleared here.
    rest_ran = false;
    table.add(0x001400, [] {
        // A true result means control has already gone past this caller, so it must leave at once
        // without running its own rest or its return.
        if (ops::bsr_w(0x001400, ops::to(0x01E33C, func_01E33C))) return;
        rest_ran = true;
        ops::rts();
    });
    // The table was installed during set-up, so it is installed again after the new entry is
    // added.
    install();
    auto r = call(GuestCall().d(3, 0x33), 0x001400, nullptr);
    EXPECT_FALSE(rest_ran);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[3], 0x33u);
}

}  // namespace
}  // namespace field_test
