// Play sequencing, the endings of a play and the pursuit order: the timers
// of the wind-down, the carrier's checks in live play, the goal line, the
// bounds, the whistle and the own goal line.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

class SequencingTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // The countdown words count as idle when negative. 0xFFFF is -1 and 0xFF00 is -256, so no
        // banner, countdown or after-play step is pending unless a test starts one.
        w16(ram::kBannerTime, 0xFFFF);
        w16(ram::kGoalLineCountdown, 0xFF00);
        w16(ram::kReceptionCountdown, 0xFF00);
        // 0xFFEF is -17, a state with no carrier. Tests that need a carrier write 3, which makes
        // object 3 the player with the ball.
        w16(ram::kBallState, 0xFFEF);
        w16(ram::kAfterPlayThreshold, 0xFF00);
    }
    // D7 is the amount the goal line countdown drops by in one step. The play timer ignores it, so
    // tests of that timer can keep the default of 1.
    tvxq_test::GuestCallResult step(uint16_t d7 = 1) {
        return call(GuestCall().d(7, d7), 0x01D990, func_01D990);
    }
};

// The after-play step fires when the timer comes down to the threshold: 60 to 59 is still above
// 58, and 59 to 58 fires it.
TEST_F(SequencingTest, TheWindDownCountsOnePerStepAndRunsTheAfterPlayStepOnce) {
    w16(ram::kPlayTimer, 60);
    w16(ram::kAfterPlayThreshold, 58);
    w8(ram::kPlayFlags, 0x04);  // the whistle has gone
    step(4);
    EXPECT_EQ(r16(ram::kPlayTimer), 59) << "by 1, not by D7";
    EXPECT_EQ(count(0x01A81A), 0u);
    step();
    EXPECT_EQ(count(0x01A81A), 1u);
    EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{3});
    EXPECT_TRUE(r8(ram::kRecordingFlags) & 0x04);
    // RAM is big-endian, so r8 reads the high byte of the word. With 0xFF there the threshold is
    // negative, and the timer cannot come down to it again.
    EXPECT_EQ(r8(ram::kAfterPlayThreshold), 0xFF);
    step();
    EXPECT_EQ(count(0x01A81A), 1u) << "a negative threshold never fires again";
}

// At timer 1 the step holds until the banner word is negative, then runs the decision at 0x01A30A.
// It moves on to 0x00F7D8 only if the decision has left no new banner, so the decision can run
// more than once for one play.
TEST_F(SequencingTest, TheTimerWaitsForTheBannerThenTheDecisionAndTheNextPlay) {
    w8(ram::kPlayFlags, 0x04);
    w16(ram::kPlayTimer, 1);
    w16(ram::kBannerTime, 30);
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_EQ(r16(ram::kPlayTimer), 1);
    }
    EXPECT_EQ(count(0x01A30A), 0u);
    // The decision starts a banner of its own: the wait repeats.
    w16(ram::kBannerTime, 0xFFFF);
    answers().decision_banner = 90;
    step();
    EXPECT_EQ(count(0x01A30A), 1u);
    EXPECT_EQ(r16(ram::kPlayTimer), 1);
    EXPECT_EQ(count(0x00F7D8), 0u);
    w16(ram::kBannerTime, 0xFFFF);
    answers().decision_banner = -1;
    step();
    EXPECT_EQ(count(0x01A30A), 2u);
    EXPECT_EQ(count(0x00F7D8), 1u) << "on to the between-play selection";
    // Between plays (bit 2 of $FFDC58) the step does nothing.
    stand_ins().calls.clear();
    w8(ram::kGameState, 0x04);
    w16(ram::kPlayTimer, 5);
    step();
    EXPECT_EQ(r16(ram::kPlayTimer), 5);
}

// Crossing needs the ball strictly beyond the spot: 11 against 10 crosses, 10 does not. A wide run
// orders the pursuit without a crossing, and its limits are uneven: +56 is still inside while -56
// is already wide.
TEST_F(SequencingTest, LineOfScrimmageAndWideRun) {
    struct Case {
        int16_t along, across;
        uint8_t menu, play;
        bool crossed, pursuit;
    };
    const Case kCases[] = {
        {11, 0, 0, 0, true, true},       {10, 56, 0, 0, false, false},
        {10, -56, 0, 0, false, true},    {10, 57, 0, 0, false, true},
        {10, 80, 0x01, 0, false, false}, {10, 80, 0x10, 0, false, false},
        {11, 0, 0x10, 0, true, false},   {11, 0, 0, 0x01, false, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, 3);
        w16(ram::kBallSpot, 10);
        w16(ram::kBallSpotAcross, 100);
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        w16(ram::kBallObject, static_cast<uint16_t>(100 + c.across));
        w8(ram::kMenuFlags, c.menu);
        w8(ram::kPlayFlags, c.play);
        // With the queue position at 0, a new order lands in the next entry, 4 bytes on, which is
        // why the checks below read +74 + 4.
        for (uint32_t n = 0; n < 22; ++n) w16(object(n) + 64, 0);
        step();
        // A crossing bit that was set beforehand stays set, although that row expects no new
        // crossing and no order.
        EXPECT_EQ(bool(r8(ram::kPlayFlags) & 1), c.crossed || (c.play & 1))
            << c.along << "," << c.across;
        EXPECT_EQ(r8(object(11) + 74 + 4) == 27, c.pursuit) << c.along << "," << c.across;
        EXPECT_EQ(r8(object(0) + 74 + 4), 0) << "the side with the ball is not ordered";
    }
}

// The countdown drops by D7 and the play ends if it runs out with the ball at -400 or deeper: 2 -
// 4 = -2 ends it at -400 but not at -399. Bringing the ball out to -392 cancels it by setting the
// high byte: 10 - 1 = 9 becomes 0xFF09. At -393 it keeps running at 9.
TEST_F(SequencingTest, OwnEndZoneCountdown) {
    struct Case {
        int16_t countdown, along;
        uint16_t d7;
        bool ends;
        int16_t countdown_after;
    };
    const Case kCases[] = {
        {2, -400, 4, true, -2},
        {2, -399, 4, false, -2},
        {10, -392, 1, false, (int16_t)0xFF09},
        {10, -393, 1, false, 9},
        {-256, -450, 1, false, -256},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, 3);
        // A spot of 1000 keeps the ball well short of the line of scrimmage, so no crossing
        // disturbs the result.
        w16(ram::kBallSpot, 1000);
        w16(ram::kGoalLineCountdown, static_cast<uint16_t>(c.countdown));
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        step(c.d7);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kGoalLineCountdown)), c.countdown_after)
            << c.countdown;
        if (c.ends) {
            EXPECT_EQ(r16(ram::kPlayTimer), 59) << "set to 60 and counted at once";
            EXPECT_EQ(r16(ram::kAfterPlayThreshold), 30);
            EXPECT_TRUE(r8(ram::kPlayFlags) & 0x10);
            EXPECT_TRUE(r8(ram::kGameState) & 0x20);
        } else {
            EXPECT_EQ(r16(ram::kPlayTimer), 0) << c.countdown;
        }
    }
}

// The furthest point starts at 100 and normally only grows, so a ball at 50 leaves it alone and
// one at 150 raises it. With heading 3 or 4 it takes the ball's position even when that is lower.
// A carried ball is still in at 328 across and at -480 along, and out one unit further.
TEST_F(SequencingTest, FurthestPointAndBounds) {
    struct Case {
        int16_t across, along;
        uint16_t heading;
        int16_t furthest_after;
        bool out;
    };
    const Case kCases[] = {
        {0, 50, 0, 100, false},    {0, 150, 0, 150, false}, {0, 50, 4, 50, false},
        {0, 50, 2, 100, false},    {0, 50, 6, 100, false},  {328, 50, 0, 100, false},
        {-328, 50, 0, 100, false}, {329, 50, 0, 100, true}, {0, -480, 3, -480, false},
        {0, -481, 3, -481, true},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, 3);
        w16(ram::kBallSpot, 1000);
        w16(ram::kPlayPosition, 100);
        w16(ram::kBallObject, static_cast<uint16_t>(c.across));
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        w16(ram::kBallObject + obj::kFacing, c.heading);
        step();
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kPlayPosition)), c.furthest_after) << c.along;
        EXPECT_EQ(bool(r8(ram::kPlayFlags) & 0x04), c.out)
            << "the whistle: " << c.across << "," << c.along;
    }
}

// Only the code in the player's current queue entry differs between the two steps: 25 holds back
// the call to 0x02116E and 9 lets it through.
TEST_F(SequencingTest, AGainedBallWaitsForTheButtonAction) {
    w16(ram::kBallState, 3);
    w16(ram::kBallSpot, 1000);
    w8(ram::kPlayFlags, 0x20);
    w16(object(3) + 64, 8);
    w8(object(3) + 74 + 8, 25);
    step();
    EXPECT_EQ(count(0x02116E), 0u);
    w8(object(3) + 74 + 8, 9);
    step();
    EXPECT_EQ(count(0x02116E), 1u);
}

// The baseline keeps the play timer at zero, which the bounds check needs to treat the play as
// live.
class EndingTest : public SequencingTest {};

// The line is reached at 400, not 399. The long timer of 600 needs a carrier and bit 3 of the play
// flags clear; with that bit set, or with ball state -17, the timer is 150.
TEST_F(EndingTest, TheGoalLine) {
    struct Case {
        int16_t along;
        uint8_t play;
        int16_t ball_state;
        uint8_t control;
        uint16_t slot;
        uint16_t timer;
    };
    const Case kCases[] = {
        {400, 0, 3, 0, 8, 600},       {400, 0x08, 3, 0, 8, 150}, {400, 0, -17, 0, 8, 150},
        {400, 0, 3, 0x10, 0x1C, 600}, {399, 0, 3, 0, 8, 0},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        w8(ram::kPlayFlags, c.play);
        w16(ram::kBallState, static_cast<uint16_t>(c.ball_state));
        w16(object(3) + 64, c.slot);
        w8(object(3) + 67, c.control);
        w16(ram::kCrowdLevel, 10);
        w8(ram::kGameState, 0x02);
        call(GuestCall(), 0x01DB26, func_01DB26);
        EXPECT_EQ(r16(ram::kPlayTimer), c.timer) << c.along;
        if (!c.timer) continue;
        EXPECT_EQ(r16(ram::kAfterPlayThreshold), c.timer - 10);
        EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{86});
        EXPECT_EQ(r16(ram::kCrowdLevel), 310);
        EXPECT_TRUE(r8(ram::kOutcomeFlags) & 1);
        EXPECT_TRUE(r8(ram::kPlayFlags) & 0x04) << "the whistle marks the end";
        if (c.timer == 600) {
            // Queue entries are 4 bytes apart and the mask wraps the position: 0x1C + 4 = 0x20,
            // and with 0x1C that gives 0. With bit 4 of +67 set, code 20 goes into the next entry
            // instead of the current one, and the position itself does not move.
            const uint16_t slot = c.control & 0x10 ? (c.slot + 4) & 0x1C : c.slot;
            EXPECT_EQ(r8(object(3) + 74 + slot), 20);
            EXPECT_EQ(r16(object(3) + 64), c.slot);
        }
    }
}

// A loose ball has wider side limits than a carried one: 336 is still in, against 328. The routine
// acts only while the play timer is zero, so a wind-down already running is not restarted.
TEST_F(EndingTest, BoundsOfALooseBallGoThroughTheTimerGate) {
    struct Case {
        int16_t across, along;
        bool whistle;
    };
    const Case kCases[] = {{336, 0, false}, {337, 0, true}, {-337, 0, true},
                           {0, 480, false}, {0, 481, true}, {0, -481, true}};
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject, static_cast<uint16_t>(c.across));
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        call(GuestCall(), 0x01DBCE, func_01DBCE);
        EXPECT_EQ(bool(r8(ram::kPlayFlags) & 0x04), c.whistle) << c.across << "," << c.along;
        if (c.whistle) {
            EXPECT_EQ(r16(ram::kPlayTimer), 60);
        }
    }
    SetUp();
    w16(ram::kBallObject, 400);
    w16(ram::kPlayTimer, 9);
    call(GuestCall(), 0x01DBCE, func_01DBCE);
    EXPECT_FALSE(r8(ram::kPlayFlags) & 0x04) << "only a live play ends";
}

// The threshold tells the endings apart: 20 for an ordinary one, 100 with the longer timer of 120
// after a contact gain, and 30 when the goal line countdown runs or a kicked ball lies at -400 or
// deeper.
TEST_F(EndingTest, WhistleEndings) {
    struct Case {
        const char *what;
        uint8_t play, game_state;
        int16_t countdown, ball_state, along;
        uint16_t timer, threshold;
    };
    const Case kCases[] = {
        {"ordinary", 0, 0, -256, 3, 100, 60, 20},
        {"contact gain", 0x20, 0, -256, 3, 100, 120, 100},
        {"countdown running", 0, 0, 5, 3, 100, 60, 30},
        {"kicked ball at the own goal line", 0, 0, -256, -25, -400, 60, 30},
        {"kickoff ball at the own goal line", 0, 0x10, -256, -17, -450, 60, 30},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kPlayFlags, c.play);
        w8(ram::kGameState, c.game_state);
        w16(ram::kGoalLineCountdown, static_cast<uint16_t>(c.countdown));
        w16(ram::kBallState, static_cast<uint16_t>(c.ball_state));
        w16(ram::kBallAlong, static_cast<uint16_t>(c.along));
        w8(ram::kMenuFlags, 0x01);
        call(GuestCall(), 0x01DC12, func_01DC12);
        EXPECT_EQ(r16(ram::kPlayTimer), c.timer) << c.what;
        EXPECT_EQ(r16(ram::kAfterPlayThreshold), c.threshold) << c.what;
        EXPECT_TRUE(r8(ram::kPlayFlags) & 0x04) << c.what;
        EXPECT_TRUE(r8(ram::kGameState) & 0x20) << c.what;
        EXPECT_TRUE(r8(ram::kBallFlags) & 0x04) << c.what;
        EXPECT_FALSE(r8(ram::kMenuFlags) & 0x01) << c.what;
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kDeadBallSpot)), c.along) << c.what;
        if (c.threshold == 30) {
            EXPECT_TRUE(r8(ram::kPlayFlags) & 0x10);
            // This matters most for the running countdown, whose 5 has a high byte of 0; the other
            // rows start with 0xFF there already.
            EXPECT_EQ(r8(ram::kGoalLineCountdown), 0xFF);
        }
    }
}

// The ball lies at 420 but the stored end spot is 410, so the two results show that the spot is
// taken from kPlayEndSpot and not from the ball.
TEST_F(EndingTest, DeadBeyondTheFarGoalLineChangesPossession) {
    w16(ram::kBallState, 0xFFE3);
    w16(ram::kBallAlong, 420);
    w16(ram::kPlayEndSpot, 410);
    call(GuestCall(), 0x01DC12, func_01DC12);
    EXPECT_EQ(r16(ram::kDeadBallSpot), 410);
    EXPECT_EQ(r16(ram::kReferenceSpot), 410);
    EXPECT_EQ(r16(ram::kPlayCategory), 16);
    EXPECT_EQ(r16(ram::kResultCode), 6);
    EXPECT_EQ(r8(ram::kCreditedPlayer), 0xFF);
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x02);
    EXPECT_EQ(count(0x01B910), 1u);
}

// D0 decides, not the ball's own position: the ball is at -416 in every row, yet -400 in D0 does
// not fire. State -13 turns into -29, which is 0xFFF3 with bit 4 cleared, and that row also
// records the end spot and result 6. State -17 is exempt.
TEST_F(EndingTest, OwnGoalLineCheck) {
    struct Case {
        int16_t d0, ball_state;
        bool fires;
        int16_t state_after;
    };
    const Case kCases[] = {{-401, 3, true, 3},
                           {-400, 3, false, 3},
                           {-401, -13, true, -29},
                           {-401, -29, true, -29},
                           {-401, -17, false, -17}};
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, static_cast<uint16_t>(c.ball_state));
        w16(ram::kBallAlong, 0xFE60);
        w16(ram::kPlayTimer, 77);
        call(GuestCall().d(0, static_cast<uint16_t>(c.d0)), 0x01DD0C, func_01DD0C);
        EXPECT_EQ(stand_ins().sounds.size(), c.fires ? 1u : 0u) << c.d0 << " " << c.ball_state;
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallState)), c.state_after);
        EXPECT_EQ(bool(r8(ram::kRecordingFlags) & 0x40), c.fires);
        EXPECT_EQ(r16(ram::kPlayTimer), 77) << "the caller's timers stay";
        if (c.ball_state == -13) {
            EXPECT_EQ(r16(ram::kPlayEndSpot), 0xFE60);
            EXPECT_EQ(r16(ram::kResultCode), 6);
        }
    }
}

// Every player starts at the last queue entry, so the order wraps round to entry 0. An idle
// player's position moves there at once, while a player with bit 4 of +66 set keeps his position
// and finds the order queued.
TEST_F(EndingTest, PursuitOrderQueues27ForTheSideWithoutTheBall) {
    for (uint32_t n = 0; n < 22; ++n) w16(object(n) + 64, 0x1C);
    w8(object(13) + 66, 0x10);
    w8(ram::kMenuFlags, 0x01);
    w16(ram::kPlayCategory, 8);
    w16(ram::kMarkedPlayer, 0x0005);
    auto r = call(GuestCall(), 0x01DD92, func_01DD92);
    EXPECT_EQ(r16(ram::kMarkedPlayer), 0xFF05);
    EXPECT_EQ(r16(ram::kPlayCategory), 0) << "bit 0 of $FFDC60 was set";
    EXPECT_EQ(r8(object(12) + 74), 27);
    EXPECT_EQ(r16(object(12) + 64), 0);
    EXPECT_EQ(r8(object(13) + 74), 27);
    EXPECT_EQ(r16(object(13) + 64), 0x1C) << "busy: the order waits";
    EXPECT_EQ(r8(object(3) + 74), 0);
    EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0xFFFFu);
    // Once given, the crossing does not give it again.
    w16(object(12) + 64, 0x1C);
    // With entry 0 cleared and the position back at 0x1C, a repeated order would land in this same
    // byte and show up.
    w8(object(12) + 74, 0);
    call(GuestCall(), 0x01DD92, func_01DD92);
    EXPECT_EQ(r8(object(12) + 74), 0);
}

}  // namespace
}  // namespace field_test
