// Loose balls and kicks in the air: the loose ball's pursuit and landing,
// the kick judged at the goal posts, and the kick that turns the
// possession over at the line of scrimmage.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

// RAM words read back unsigned; the cast lets downward speeds and mirrored coordinates be compared
// as negative numbers.
int16_t s16(uint32_t a) { return static_cast<int16_t>(r16(a)); }

class BallStateTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        w16(ram::kWind, 0xFFFF);                       // no drift
        w16(ram::kBallObject + obj::kFrameStep, 100);  // no frame change
        // Both coordinates are non-zero and different, so a mirrored aim point (-30, -200) cannot
        // be mistaken for an untouched one.
        w16(ram::kAimPointAcross, 30);
        w16(ram::kAimPointAlong, 200);
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        for (uint32_t n = 0; n < 24; ++n) w16(object(n) + 56, static_cast<uint16_t>(n));
    }
    // The ball in the air at height h (whole part) with the vertical speed
    // the step's gravity brings to rise.
    static void in_air(int16_t h, int16_t rise) {
        // The height is 16.16, so h goes into the high word with a zero fraction. The 64 added to
        // the speed cancels the gravity taken off in the step: in_air(100, 2000) stores 2064, and
        // the handler judges 2000.
        w32(ram::kBallObject + obj::kHeight, static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16);
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(rise + 64));
    }
    // The ball reaching the ground in this step, coming down at fall.
    static void landing(int16_t fall) {
        // The height starts one unit below the ground, so any fall of zero or less is still below
        // it after the move and takes the landing path.
        w32(ram::kBallObject + obj::kHeight, 0xFFFF0000);
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(fall + 64));
    }
    // Runs one state handler directly for one frame, without the frame loop around it. A1 points
    // at the ball record, as the handler expects.
    tvxq_test::GuestCallResult handler(uint32_t address, RecompRoutine routine) {
        return call(GuestCall().a(1, 0xFF000000u | ram::kBallObject).d(7, 1), address, routine);
    }
};

class LooseBallTest : public BallStateTest {
protected:
    void SetUp() override {
        BallStateTest::SetUp();
        w16(ram::kBallState, 0xFFEF);
        w16(ram::kAimObject, 7);
        w16(ram::kControllerSides, 1);  // pad 0 plays side 1, which has the ball
    }
    tvxq_test::GuestCallResult step() { return handler(0x01E3F8, func_01E3F8); }
    static bool pursuing(uint32_t n) {
        // Behaviour 19 may be in the current slot or waiting in the next one, so both are checked.
        // Slots are 4 bytes apart and the mask wraps the offset within 0 to 28: from 28 the next
        // is (28 + 4) & 0x1C = 0.
        return r8(object(n) + 74 + ((r16(object(n) + 64) + 4) & 0x1C)) == 19 ||
               r8(object(n) + 74 + r16(object(n) + 64)) == 19;
    }
};

TEST_F(LooseBallTest, ThePursuitStartsOnceTheRiseIs2000OrLess) {
    struct Case {
        int16_t rise;
        uint16_t hold;
        bool pursuit;
    };
    // The limit is inclusive and signed: 2000 starts the pursuit, 2001 does not, and a ball
    // already falling at -500 does. In the last row the hold word is already negative, which
    // counts as the latch being set, so nothing starts.
    const Case kCases[] = {
        {2000, 0, true}, {2001, 0, false}, {-500, 0, true}, {2000, 0x8000, false}};
    for (const Case &c : kCases) {
        SetUp();
        in_air(100, c.rise);
        w16(ram::kButtonHold, c.hold);
        auto r = step();
        EXPECT_EQ(pursuing(14), c.pursuit) << c.rise;
        EXPECT_EQ(r16(ram::kControlledObjects) == 7, c.pursuit)
            << "the pad takes the aimed-at player";
        if (c.pursuit) {
            // The high byte 0xFF makes the hold word negative, the same state that blocks the last
            // row.
            EXPECT_EQ(r8(ram::kButtonHold), 0xFF);
            EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0xFFFFu);
        }
        EXPECT_EQ(r16(ram::kPlayTimer), 0);
        EXPECT_TRUE(stand_ins().sounds.empty());
    }
    // Once per flight: the latch stays.
    SetUp();
    in_air(100, 1000);
    step();
    // Player 14 is taken out of the pursuit by wiping the current and the next slot, the two that
    // pursuing() reads. If the latch failed, the second step would queue behaviour 19 again.
    w16(object(14) + 64, 0);
    w8(object(14) + 74 + 4, 0);
    w8(object(14) + 74, 0);
    in_air(100, 900);
    step();
    EXPECT_FALSE(pursuing(14));
}

TEST_F(LooseBallTest, TheSideWithoutTheBallIsSentAfterIt) {
    // Bit 1 of the game state says side 2 has the ball, so the side sent is players 0 to 10 when
    // it is set and 11 to 21 when it is clear.
    for (uint8_t side : {0x00, 0x02}) {
        SetUp();
        w8(ram::kGameState, side);
        // One player of the side being sent stands at slot 8 with flag 0x10, to show that his
        // current behaviour is not cut short: 19 goes to offset 12 and the slot offset remains 8.
        // The others go from slot 0 straight to slot 4.
        w16(object(side ? 3 : 15) + 64, 8);
        w8(object(side ? 3 : 15) + 66, 0x10);  // keeps its slot
        in_air(100, 0);
        step();
        const uint32_t first = side ? 0 : 11;
        for (uint32_t n = 0; n < 22; ++n) {
            const bool sent = n >= first && n < first + 11;
            const uint16_t slot = r16(object(n) + 64);
            if (!sent) {
                EXPECT_EQ(slot, 0) << n;
                EXPECT_EQ(r8(object(n) + 74 + 4), 0) << n;
            } else if (n == (side ? 3u : 15u)) {
                EXPECT_EQ(slot, 8) << "the slot stays";
                EXPECT_EQ(r8(object(n) + 74 + 12), 19) << "queued in the next slot";
                // Bit 1 of offset 66 accompanies a change of slot, so it must stay clear for the
                // player who kept his.
                EXPECT_FALSE(r8(object(n) + 66) & 0x02);
            } else {
                EXPECT_EQ(slot, 4) << n;
                EXPECT_EQ(r8(object(n) + 74 + 4), 19) << n;
                EXPECT_TRUE(r8(object(n) + 66) & 0x02) << n;
            }
        }
        if (side) {
            EXPECT_EQ(r16(ram::kControlledObjects), 0xFF00) << "no pad plays side 2";
        }
    }
}

TEST_F(LooseBallTest, ATeamFlagKeepsThePadFromTheReceiver) {
    // The flag withholds only the pad assignment; the other side is still sent after the ball.
    w8(ram::kTeamRecordSide1 + 102, 0x08);
    in_air(100, 0);
    step();
    EXPECT_TRUE(pursuing(14));
    EXPECT_EQ(r16(ram::kControlledObjects), 0xFF00);
}

TEST_F(LooseBallTest, LandingEndsTheLivePlay) {
    struct Case {
        uint16_t timer;
        uint8_t outcome_flags;
        std::vector<uint16_t> sounds;
    };
    // A running timer means the play has already ended, so the third landing neither restarts the
    // timer nor raises flags. Outcome flag 0x20 silences sound 12 but still lets the play end.
    const Case kCases[] = {{0, 0, {12}}, {0, 0x20, {}}, {45, 0, {}}};
    for (const Case &c : kCases) {
        SetUp();
        landing(-400);
        w16(ram::kPlayTimer, c.timer);
        w8(ram::kOutcomeFlags, c.outcome_flags);
        step();
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0) << "bounced";
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityUp), 200)
            << "the fall of 400 reversed and halved";
        EXPECT_EQ(r8(ram::kDisplayMarker), 0xFF);
        EXPECT_EQ(stand_ins().sounds, c.sounds) << c.timer;
        if (c.timer == 0) {
            EXPECT_EQ(r16(ram::kPlayTimer), 60);
            EXPECT_EQ(r16(ram::kAfterPlayThreshold), 30);
            EXPECT_TRUE(r8(ram::kGameState) & 0x20);
            EXPECT_TRUE(r8(ram::kBallFlags) & 0x04);
        } else {
            EXPECT_EQ(r16(ram::kPlayTimer), c.timer);
            EXPECT_FALSE(r8(ram::kGameState) & 0x20);
            EXPECT_FALSE(r8(ram::kBallFlags) & 0x04);
        }
        EXPECT_FALSE(pursuing(14)) << "no pursuit on the ground";
    }
}

class PostsTest : public BallStateTest {
protected:
    void SetUp() override {
        BallStateTest::SetUp();
        w16(ram::kBallState, 0xFFE7);
        // Starts at zero so that the 200 written by a hit on the post is visible.
        w16(ram::kPsgLevel, 0);
    }
    tvxq_test::GuestCallResult step() { return handler(0x01E4AE, func_01E4AE); }
};

TEST_F(PostsTest, TheJudgementAtTheGoalPlane) {
    enum Kind { kMiss, kPost, kGood };
    struct Case {
        int16_t x, h;
        Kind kind;
    };
    // Beyond 54 across, or at height 30 and below, the kick misses. Heights 31 to 35 hit the bar
    // at any width up to 54. From 36 to 90 the uprights take 47 to 54 across, so 46 is good and 47
    // is not; from 91 up everything within 54 is good.
    const Case kCases[] = {
        {54, 91, kGood}, {-54, 91, kGood}, {55, 100, kMiss}, {-55, 40, kMiss}, {0, 30, kMiss},
        {0, 31, kPost},  {54, 35, kPost},  {46, 36, kGood},  {47, 90, kPost},  {-47, 90, kPost},
        {47, 91, kGood}, {54, 36, kPost},  {0, 200, kGood},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kAcross, static_cast<uint16_t>(c.x));
        // 472 is the first along position that is judged; 471 is still short of the plane. The
        // zero rise in in_air keeps the height at exactly c.h when the judgement is made.
        w16(ram::kBallObject + obj::kAlong, 472);
        in_air(c.h, 0);
        // Used only when the ball hits the post: the first draw yields the across speed 0x0800,
        // and the second, negated, sends the ball back along the field at -0x0400.
        answers().draws = {0x1800, 0x0400};
        auto r = step();
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.h);
        EXPECT_TRUE(r8(ram::kBallFlags) & 0x04) << what;
        EXPECT_TRUE(r8(ram::kGameState) & 0x20) << what;
        EXPECT_EQ(r16(ram::kAfterPlayThreshold), 100) << what;
        switch (c.kind) {
            case kMiss:
                EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{11}) << what;
                EXPECT_EQ(r16(ram::kPlayTimer), 120) << what;
                EXPECT_FALSE(r8(ram::kBallFlags) & 0x20) << what;
                break;
            case kPost:
                EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{2, 49})) << what;
                // The flags and the threshold are set as for the other outcomes, but the timer is
                // not started. The ball is put back one unit, in front of the plane.
                EXPECT_EQ(r16(ram::kPlayTimer), 0) << what;
                EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), 471) << what;
                EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAcross), 0x0800) << what;
                EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAlong), -0x0400) << what;
                EXPECT_EQ(r16(ram::kPsgLevel), 200) << what;
                break;
            case kGood:
                EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{10, 87})) << what;
                EXPECT_EQ(r16(ram::kPlayTimer), 120) << what;
                EXPECT_TRUE(r8(ram::kBallFlags) & 0x20) << what;
                EXPECT_EQ(count(0x01B19E), 1u) << what;
                break;
        }
        EXPECT_TRUE(r.returned_to_slot()) << what;
    }
}

TEST_F(PostsTest, AGoodKickIsCountedForTheKickingSide) {
    struct Case {
        uint8_t game_state, play_flags;
        uint16_t call;
        bool counted;
    };
    // The game state's side bit selects sound 87 or 88. Play flag 0x08 suppresses the counting
    // call and leaves both sounds alone.
    const Case kCases[] = {{0, 0, 87, true}, {0x02, 0, 88, true}, {0, 0x08, 87, false}};
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kGameState, c.game_state);
        w8(ram::kPlayFlags, c.play_flags);
        w16(ram::kBallObject + obj::kAlong, 480);
        in_air(60, 0);
        step();
        EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{10, c.call}));
        ASSERT_EQ(count(0x01B19E), c.counted ? 1u : 0u);
        for (const Seen &s : calls())
            if (s.address == 0x01B19E) {
                EXPECT_EQ(s.d0, 1);
                EXPECT_EQ(s.d1, 72);
            }
    }
}

TEST_F(PostsTest, NothingBeforeThePlaneOrOnceThePlayIsOver) {
    // Each pass removes a different condition: with timer 0 the ball is one unit short at 471, and
    // with timer 5 it is well past the plane at 500 but the play has already ended.
    for (uint16_t timer : {0, 5}) {
        SetUp();
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(timer ? 500 : 471));
        w16(ram::kPlayTimer, timer);
        in_air(60, 0);
        step();
        EXPECT_TRUE(stand_ins().sounds.empty()) << timer;
        EXPECT_EQ(r16(ram::kPlayTimer), timer);
        EXPECT_FALSE(r8(ram::kBallFlags) & 0x04);
    }
}

TEST_F(PostsTest, ABallThatLandsShortIsAMissOnce) {
    w16(ram::kBallObject + obj::kAlong, 300);
    landing(-100);
    step();
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0);
    EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{11});
    EXPECT_EQ(r16(ram::kPlayTimer), 120);
    EXPECT_EQ(r16(ram::kAfterPlayThreshold), 110);
    EXPECT_TRUE(r8(ram::kGameState) & 0x20);
    // The first landing left the timer at 120. Clearing the record shows whether the second
    // landing sounds another miss; it merely turns -50 into 25.
    stand_ins().sounds.clear();
    landing(-50);
    step();
    EXPECT_TRUE(stand_ins().sounds.empty()) << "later landings only bounce";
    EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityUp), 25);
}

TEST_F(PostsTest, TheDriftActsFirst) {
    w16(ram::kWind, 2);  // (1000, 0): 1000 x $680 = $196400, of which the low word counts
    w16(ram::kBallObject + obj::kAlong, 300);
    in_air(60, 0);
    step();
    // $196400 keeps $6400, which is 25600. The position then moves 25600 x 16 = 409600 in 16.16,
    // or 6.25 units, in the same step, so the drift has to be applied before the move.
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), static_cast<uint16_t>(1000 * 1664));
    EXPECT_EQ(r32(ram::kBallObject + obj::kAcross),
              static_cast<uint32_t>(static_cast<int16_t>(1000 * 1664)) * 16u);
}

class KickTurnoverTest : public BallStateTest {
protected:
    void SetUp() override {
        BallStateTest::SetUp();
        w16(ram::kBallState, 0xFFE7);
        w16(ram::kBallSpot, 100);
        // An arbitrary non-zero marker, so that the turnover clearing it to 0 can be told from a
        // step that left it alone.
        w16(ram::kDisplayMarker, 0x1234);
    }
    tvxq_test::GuestCallResult step() { return handler(0x01E5C8, func_01E5C8); }
};

TEST_F(KickTurnoverTest, TheTurnoverAtTheLine) {
    struct Case {
        int16_t along;
        uint16_t timer;
        uint8_t play_flags;
        bool turnover;
    };
    // The line is inclusive: a ball at 100 with the spot at 100 turns over, one at 99 does not. A
    // running timer, flag 0x02 from an earlier turnover, or flag 0x08 each prevents it.
    const Case kCases[] = {
        {100, 0, 0, true},  {99, 0, 0, false},     {300, 0, 0, true},
        {100, 7, 0, false}, {100, 0, 0x02, false}, {100, 0, 0x08, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(c.along));
        w16(ram::kPlayTimer, c.timer);
        w8(ram::kPlayFlags, c.play_flags);
        in_air(50, 0);
        auto r = step();
        EXPECT_EQ(count(0x01B910), c.turnover ? 1u : 0u) << c.along;
        EXPECT_EQ(count(0x01F600), c.turnover ? 1u : 0u) << c.along;
        if (c.turnover) {
            EXPECT_TRUE(r8(ram::kPlayFlags) & 0x02);
            EXPECT_EQ(s16(ram::kAimPointAcross), -30);
            EXPECT_EQ(s16(ram::kAimPointAlong), -200);
            EXPECT_EQ(r16(ram::kDisplayMarker), 0);
        } else {
            EXPECT_EQ(r16(ram::kAimPointAcross), 30);
            EXPECT_EQ(r16(ram::kDisplayMarker), 0x1234);
            // Where no turnover happens the flag must keep its old value, set or clear, rather
            // than be raised or dropped.
            EXPECT_EQ(r8(ram::kPlayFlags) & 0x02, c.play_flags & 0x02);
        }
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(KickTurnoverTest, Landings) {
    struct Case {
        int16_t along;
        uint8_t game_state;
        uint16_t aim;
        bool falls_back, goal_line;
    };
    // An across value of 20000 means there is no aim point, which is why the third row makes no
    // fall-back call although bit 0x10 is set. The goal line is inclusive: -400 raises the series
    // flag and -399 does not.
    const Case kCases[] = {
        {50, 0x10, 30, true, false},     {50, 0x00, 30, false, false},
        {50, 0x10, 20000, false, false}, {-400, 0x00, 30, false, true},
        {-399, 0x00, 30, false, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(c.along));
        w8(ram::kGameState, c.game_state);
        w16(ram::kAimPointAcross, c.aim);
        landing(-200);
        step();
        // Every landing here wipes the aim point by writing that marker value, whatever else it
        // leads to.
        EXPECT_EQ(r16(ram::kAimPointAcross), 20000) << c.along;
        EXPECT_EQ(count(0x01F6A8), c.falls_back ? 1u : 0u) << c.along;
        EXPECT_EQ(static_cast<bool>(r8(ram::kSeriesFlags) & 0x02), c.goal_line) << c.along;
        EXPECT_EQ(r8(ram::kDisplayMarker), 0xFF);
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0) << "bounced";
        EXPECT_EQ(count(0x01B910), 0u);
    }
}

TEST_F(KickTurnoverTest, ABallThatLandsShortAndBouncesOverHasNoAimPointLeft) {
    w16(ram::kBallObject + obj::kAlong, 60);
    // A fall of 2000 bounces up at 1000, so after gravity the next step still finds the ball
    // rising and goes through the line check instead of landing again.
    landing(-2000);
    step();
    ASSERT_EQ(r16(ram::kAimPointAcross), 20000);
    w16(ram::kBallObject + obj::kAlong, 100);
    step();
    EXPECT_EQ(count(0x01B910), 1u);
    // The turnover negates the across value without checking for the marker, so 20000 becomes
    // -20000 and a comparison with 20000 no longer matches.
    EXPECT_EQ(s16(ram::kAimPointAcross), -20000) << "no longer reads as no aim point";
}

}  // namespace
}  // namespace field_test
