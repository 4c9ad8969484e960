// The motion, animation and movement steps of one player: velocities,
// drag and dead stops, the distance reported, frame advance and the
// steering toward one of eight directions within the speed limit.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "runtime/machine.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

// Several tests rely on this being object 3: they write 3 as the ball carrier or the override
// object and pass 3 in D6.
constexpr uint32_t kP = object(3);  // the player under test

class MotionTest : public FieldTest {
protected:
    tvxq_test::GuestCallResult motion(uint16_t d7) {
        // The patterns in D2 and D5 are there to be found again afterwards; the routine has to
        // preserve both registers.
        return call(GuestCall().a(3, kP).d(7, d7).d(2, 0x22222222).d(5, 0x55555555), 0x01D7B2,
                    func_01D7B2);
    }
};

TEST_F(MotionTest, StopDragOrDriveOnEachAxis) {
    struct Case {
        int16_t v;
        uint8_t mass;
        uint16_t scale;
        bool driven;
        uint16_t d7;
        int16_t v_after;
        int32_t moved;  // of the 16.16 position long across (x 10) and along (x 8)
    };
    // The loss is v x f / 32768, and the two values of f fit (380 - mass) x scale: 380 x 86 =
    // 32680 and 125 x 86 = 10750. D7 multiplies the move but not the drag: -1000 drops once to
    // -671 and then moves 2 x -671 = -1342.
    const Case kCases[] = {
        {300, 0, 86, false, 1, 0, 0},             // at the stop speed: dead stop, no move
        {-300, 0, 86, false, 1, 0, 0},            //
        {301, 0, 86, false, 1, 1, 1},             // f = 32680: 301 loses 300
        {1000, 0, 86, false, 1, 3, 3},            // loses 997
        {1000, 255, 86, false, 1, 672, 672},      // f = 10750: loses 328
        {-1000, 255, 86, false, 2, -671, -1342},  // the drag is floored: -1000 loses -329
        {5, 0, 86, true, 3, 5, 15},               // driven: no stop, no drag
        {0, 0, 86, false, 4, 0, 0},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kMotionScale, c.scale);
        w8(kP + 68, c.mass);
        w8(kP + 66, c.driven ? 0x08 : 0x00);
        // The player starts at 16 across and -16 along, so the 16.16 arithmetic is checked on both
        // sides of zero.
        w32(kP + 0, 0x00100000);
        w32(kP + 36, 0xFFF00000);
        w16(kP + 50, static_cast<uint16_t>(c.v));
        w16(kP + 52, static_cast<uint16_t>(c.v));
        w16(kP + 40, 77);
        auto r = motion(c.d7);
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 50)), c.v_after) << c.v << " mass " << int(c.mass);
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 52)), c.v_after) << c.v;
        EXPECT_EQ(static_cast<int32_t>(r32(kP + 0) - 0x00100000), c.moved * 10) << c.v;
        EXPECT_EQ(static_cast<int32_t>(r32(kP + 36) - 0xFFF00000), c.moved * 8) << c.v;
        EXPECT_EQ(r16(kP + 40), 77) << "the height is not moved";
        // Offsets 44 to 48 keep the whole position from before the move. In the -1000 row the
        // across position drops by 13420 and its whole part becomes 15, yet 44 still reads 16.
        EXPECT_EQ(r16(kP + 44), 0x0010);
        EXPECT_EQ(r16(kP + 46), 0xFFF0);
        EXPECT_EQ(r16(kP + 48), 77);
        EXPECT_EQ(r.after.cpu.D[2], 0x22222222u);
        EXPECT_EQ(r.after.cpu.D[5], 0x55555555u);
        EXPECT_EQ(r.after.cpu.A[3], kP);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(MotionTest, DistanceIsTheLargerMovePlusHalfTheSmaller) {
    struct Case {
        uint16_t across, along;  // whole units moved (driven, one frame)
        uint16_t d0, d1;
    };
    // D0 is the distance and D1 the halved smaller move, rounded down: 2 and 3 give 3 + 1 = 4,
    // while 1 and 3 give 3 + 0 = 3.
    const Case kCases[] = {{1, 3, 3, 0}, {3, 1, 3, 0}, {2, 3, 4, 1}, {0, 0, 0, 0}, {3, 3, 4, 1}};
    for (const Case &c : kCases) {
        SetUp();
        // Driven, so neither the stop nor the drag alters the velocity before it becomes distance.
        w8(kP + 66, 0x08);
        // v x 10 / 65536 and v x 8 / 65536 whole units, a little over.
        w16(kP + 50, static_cast<uint16_t>(c.across * 6554));
        w16(kP + 52, static_cast<uint16_t>(c.along * 8192 + (c.along ? 1 : 0)));
        auto r = motion(1);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, c.d0) << c.across << "," << c.along;
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, c.d1) << c.across << "," << c.along;
    }
}

class AnimationTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        put_animation(5, 0x0002, 4, 8);  // by distance, 4 frames of 8
        put_animation(6, 0x0000, 3, 3);  // timed, 3 frames of 3
        put_animation(7, 0x0001, 3, 3);  // timed, stays on its last frame
        rom().install();
    }
    void step(uint16_t distance, uint16_t d7) {
        // The high half of D0 is filled with junk because only the low word is the distance. All
        // four registers must come back unchanged, junk included.
        auto r = call(GuestCall()
                          .a(3, kP)
                          .d(0, 0xABCD0000u | distance)
                          .d(7, d7)
                          .d(1, 0x1111)
                          .d(2, 0x2222)
                          .a(0, 0x4444),
                      0x01D894, func_01D894);
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0000u | distance);
        EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
        EXPECT_EQ(r.after.cpu.D[2], 0x2222u);
        EXPECT_EQ(r.after.cpu.A[0], 0x4444u);
    }
    void start(uint16_t animation) {
        call(GuestCall().a(3, kP).d(0, animation), 0x01D92E, func_01D92E);
    }
};

TEST_F(AnimationTest, DistanceDrivenAdvancesOneFrameAtMost) {
    start(5);
    EXPECT_EQ(r16(kP + 24), 5);
    EXPECT_EQ(r16(kP + 26), 0);
    // The byte at 31 is the low half of the step word at 30 and is loaded with the frame's 8.
    // Offset 32 is the allowance for standing still, and bit 3 of offset 67 marks the sequence as
    // running.
    EXPECT_EQ(r8(kP + 31), 8);
    EXPECT_EQ(r16(kP + 32), 10);
    EXPECT_TRUE(r8(kP + 67) & 0x08);
    // 8 - 20 = -12, and one frame's step is added back once, leaving -4. The distance would cover
    // more than two frames, but the frame number goes up by one.
    step(20, 1);
    EXPECT_EQ(r16(kP + 26), 1);
    EXPECT_EQ(static_cast<int16_t>(r16(kP + 30)), -4);
    step(3, 1);  // the negative remainder is cut back to one frame's step first
    EXPECT_EQ(r16(kP + 26), 1);
    EXPECT_EQ(r16(kP + 30), 5);
}

TEST_F(AnimationTest, TimedAnimationsCountFramesAndEndOrHold) {
    start(6);
    step(0, 4);  // 3 -> -1 -> 2
    EXPECT_EQ(r16(kP + 26), 1);
    EXPECT_EQ(r16(kP + 30), 2);
    // 2 - 4 = -2, plus 3 leaves 1, on frame 2. The next step reaches -3 and asks for frame 3,
    // which a three-frame animation does not have, so the sequence ends there.
    step(0, 4);
    EXPECT_EQ(r16(kP + 26), 2);
    step(0, 4);  // the third frame reached: back to frame 0, the sequence over
    EXPECT_EQ(r16(kP + 26), 0);
    EXPECT_FALSE(r8(kP + 67) & 0x08);
    start(7);
    for (int i = 0; i < 3; ++i) step(0, 4);
    EXPECT_EQ(r16(kP + 26), 2) << "held on the last frame";
    EXPECT_FALSE(r8(kP + 67) & 0x08);
}

TEST_F(AnimationTest, StandingStillEndsTheSequenceOnTheEleventhStep) {
    start(5);
    // Ten steps without distance use up the allowance of 10 without ending anything; the eleventh
    // clears the running bit and reloads the 10.
    for (int i = 1; i <= 10; ++i) {
        step(0, 1);
        EXPECT_TRUE(r8(kP + 67) & 0x08) << i;
    }
    step(0, 1);
    EXPECT_FALSE(r8(kP + 67) & 0x08);
    EXPECT_EQ(r16(kP + 32), 10);
    EXPECT_EQ(r16(kP + 26), 0) << "the frame stays";
}

TEST_F(AnimationTest, StartingAndSettingHonourTheHoldAndTheShownAnimation) {
    start(5);
    // Moves on to frame 1 first, since a restart would otherwise be indistinguishable from the
    // frame 0 already shown.
    step(20, 1);
    start(5);
    EXPECT_EQ(r16(kP + 26), 1) << "the same animation does not restart";
    // Bit 4 of offset 67 blocks both ways of changing the animation, the start at 0x01D92E and the
    // plain set at 0x01D980.
    w8(kP + 67, 0x10);
    start(6);
    call(GuestCall().a(3, kP).d(0, 6), 0x01D980, func_01D980);
    EXPECT_EQ(r16(kP + 24), 5) << "held";
    w8(kP + 67, 0);
    w16(kP + 30, 0x1203);
    call(GuestCall().a(3, kP).d(0, 6), 0x01D980, func_01D980);
    EXPECT_EQ(r16(kP + 24), 6);
    EXPECT_EQ(r16(kP + 26), 1) << "setting the number keeps the frame";
    // Animation 6 is shown by now, so this start takes effect: the low byte becomes 8 while the
    // 0x12 above it survives.
    start(5);
    EXPECT_EQ(r16(kP + 30), 0x1208) << "only the low byte of the step is set";
}

class MovementTest : public FieldTest {
protected:
    tvxq_test::GuestCallResult steer(uint16_t direction, uint16_t d7 = 1, uint16_t number = 3) {
        // The direction is the low word of D0; the 0x7777 above it must survive the call.
        return call(GuestCall().a(3, kP).d(0, 0x77770000u | direction).d(6, number).d(7, d7),
                    0x021590, func_021590);
    }
};

TEST_F(MovementTest, AcceleratesWithinTheSpeedLimit) {
    struct Case {
        uint16_t direction;
        int16_t vx, vy;
        uint8_t speed, cls;
        uint16_t d7;
        int16_t vx_after, vy_after;
        bool driven;
    };
    // Strength: (10 + speed) x 80 / 8; increment (u x s) >> 5, times D7.
    const Case kCases[] = {
        {2, 0, 0, 22, 0, 1, 10000, 0, true},         // 32 x 80 >> 3 = 320; 1000 x 320 >> 5
        {2, 0, 0, 22, 15, 2, 20000, 0, true},        // D7 = 2 doubles the increment
        {0, 0, -5000, 22, 0, 1, 0, 5000, false},     // turning against the motion
        {4, 0, 0, 250, 0, 1, 0, -1250, true},        // the rating wraps: k = 4, s = 40
        {1, 700, 700, 22, 0, 1, 700, 700, false},    // 7770^2 x 2 over the class-0 limit
        {1, 700, 700, 22, 15, 1, 7770, 7770, true},  // within class 15
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kMotionScale, 80);
        w8(kP + 69, c.speed);
        w8(kP + 70, c.cls);
        w16(kP + 50, static_cast<uint16_t>(c.vx));
        w16(kP + 52, static_cast<uint16_t>(c.vy));
        // No object is numbered 0xFF, so the class at offset 70 decides the limit.
        w8(ram::kSpeedOverrideObject, 0xFF);
        steer(c.direction, c.d7);
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 50)), c.vx_after) << c.direction << " " << c.vx;
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 52)), c.vy_after) << c.direction << " " << c.vy;
        EXPECT_EQ(bool(r8(kP + 66) & 0x08), c.driven) << c.direction << " " << c.vx;
        EXPECT_EQ(r16(kP + 28), c.direction);
    }
}

TEST_F(MovementTest, NoDirectionChangesNothingAndHighBitsAreIgnored) {
    w16(ram::kMotionScale, 80);
    w8(kP + 66, 0x40);
    w16(kP + 28, 5);
    w16(ram::kBallState, 3);
    steer(8);
    EXPECT_EQ(r16(kP + 28), 5);
    EXPECT_EQ(r8(kP + 66), 0x40);
    EXPECT_EQ(r16(ram::kBallObject + obj::kFacing), 0) << "no ball heading either";
    // 0x13 has bit 3 clear and 3 in its low three bits, so it steers as direction 3; the 8 above
    // has bit 3 set and means no direction.
    auto r = steer(0x13);
    EXPECT_EQ(r16(kP + 28), 3);
    EXPECT_EQ(r16(ram::kBallObject + obj::kFacing), 3)
        << "the carrier's direction goes to the ball";
    EXPECT_EQ(r.after.cpu.D[0] >> 16, 0x7777u);
}

TEST_F(MovementTest, TheSpeedOverrideReplacesTheClass) {
    w16(ram::kMotionScale, 80);
    w8(kP + 69, 22);
    w8(kP + 70, 0);
    w16(kP + 56, 3);
    w8(ram::kSpeedOverrideObject, 3);
    w8(ram::kSpeedOverrideClass, 15);
    w16(kP + 50, 700);
    w16(kP + 52, 700);
    // With class 0 this diagonal is refused, as in the table above; reaching 7770 shows that class
    // 15 from the override was used.
    steer(1);
    EXPECT_EQ(static_cast<int16_t>(r16(kP + 50)), 7770);
    w8(ram::kSpeedOverrideObject, 4);
    w16(kP + 50, 700);
    w16(kP + 52, 700);
    steer(1);
    EXPECT_EQ(r16(kP + 50), 700) << "another object's override does not count";
}

TEST_F(MovementTest, BackpedalTurnsTheHeadingBehindTheSpot) {
    struct Case {
        uint8_t menu_flags;
        bool offence;
        int16_t along, spot;
        uint16_t direction, heading;
        bool turned;
    };
    // Directions 3 to 5 are turned by half a circle, (direction + 4) & 7, so 3 becomes 7 and 5
    // becomes 1. This needs one of the two menu bits, the offence flag and a position strictly
    // behind the spot; at the spot itself nothing turns.
    const Case kCases[] = {
        {0x01, true, -10, 0, 3, 7, true},  {0x02, true, -10, 0, 4, 0, true},
        {0x03, true, -10, 0, 5, 1, true},  {0x01, true, 0, 0, 4, 4, false},
        {0x00, true, -10, 0, 4, 4, false}, {0x01, false, -10, 0, 4, 4, false},
        {0x01, true, -10, 0, 6, 6, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kMotionScale, 80);
        w8(kP + 69, 22);
        w8(kP + 70, 15);
        w8(ram::kMenuFlags, c.menu_flags);
        w8(kP + 66, c.offence ? 0x20 : 0x00);
        w16(kP + 36, static_cast<uint16_t>(c.along));
        w16(ram::kBallSpot, static_cast<uint16_t>(c.spot));
        steer(c.direction);
        EXPECT_EQ(r16(kP + 28), c.heading) << c.direction << " flags " << int(c.menu_flags);
        EXPECT_EQ(bool(r8(kP + 66) & 0x40), c.turned) << c.direction;
        // The velocity still grows in the requested direction.
        static const int16_t kV[8] = {1000, 707, 0, -707, -1000, -707, 0, 707};
        // Speed rating 22 and scale 80 give a strength of 320, so the increment is the table value
        // x 320 / 32, ten times the unit component.
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 52)), kV[c.direction] * 10) << c.direction;
    }
}

TEST_F(MovementTest, TheCarrierTiresOnlyAboveClassSix) {
    // The HV counter's high byte is the scanline: its low five bits are the
    // draw (four while the carrier is past the line of scrimmage).
    w16(ram::kMotionScale, 80);
    w16(ram::kBallState, 3);
    w8(kP + 70, 7);
    // 0x21 leaves 1 in its low five bits, and a non-zero draw does not tire the carrier.
    g_machine.vdp.line = 0x21;
    steer(2, 1, 3);
    EXPECT_EQ(r8(kP + 70), 7);
    w8(ram::kPlayFlags, 0x01);
    // Past the line only four bits count, so 0x30 draws 0 and the class drops. With five bits the
    // same scanline would draw 16 and nothing would happen.
    g_machine.vdp.line = 0x30;
    steer(2, 1, 3);
    EXPECT_EQ(r8(kP + 70), 6);
    steer(2, 1, 3);
    EXPECT_EQ(r8(kP + 70), 6) << "class 6 never tires";
    w8(kP + 70, 9);
    steer(2, 1, 4);
    EXPECT_EQ(r8(kP + 70), 9) << "only the carrier tires";
}

TEST_F(MovementTest, TheGateHoldsAHitDefenderNearTheSpot) {
    struct Case {
        int16_t across, hit;
        uint8_t flags, play_flags;
        bool moves;
        int16_t hit_after;
    };
    // The held range is not symmetric: 72 on one side and -71 on the other are held, while 73 and
    // -72 are free. A hold also caps the hit counter at 80, so 90 is cut and 10 stays. A zero
    // counter, the offence flag or play flag 0x01 lets the player move.
    const Case kCases[] = {
        {72, 10, 0, 0, false, 10},  {-71, 90, 0, 0, false, 80}, {-72, 10, 0, 0, true, 10},
        {73, 10, 0, 0, true, 10},   {0, 0, 0, 0, true, 0},      {0, 10, 0x20, 0, true, 10},
        {0, 10, 0, 0x01, true, 10},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kMotionScale, 80);
        w8(kP + 70, 15);
        w16(ram::kBallSpotAcross, 100);
        w16(kP + 0, static_cast<uint16_t>(100 + c.across));
        w16(kP + 62, static_cast<uint16_t>(c.hit));
        w8(kP + 66, c.flags);
        w8(ram::kPlayFlags, c.play_flags);
        call(GuestCall().a(3, kP).d(0, 2).d(6, 3).d(7, 1), 0x02154C, func_02154C);
        // Direction 2 accelerates purely across, so a non-zero across velocity is enough to show
        // that the gate passed the call on to the steering.
        EXPECT_EQ(r16(kP + 50) != 0, c.moves) << c.across << " hit " << c.hit;
        EXPECT_EQ(static_cast<int16_t>(r16(kP + 62)), c.hit_after) << c.across;
    }
}

}  // namespace
}  // namespace field_test
