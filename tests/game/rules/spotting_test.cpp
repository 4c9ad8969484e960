// The ball spotting after a play, by the kind of play: the spot, down and
// line to gain, points, the free kick and the change of possession it arms,
// and the signal scene it starts; the new series, the first down and pass
// interference.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Pokes the result of a play into work RAM, runs the spotting routine and checks where the ball,
// the down, the line to gain and the points end up. SetUp describes a plain first down at 100, so
// a test changes only what its kind of play needs: the ball state and the flag bytes select the
// rule, the end or dead-ball spot supplies the place. Most tests go through spot(); the new series
// and the first down are also called directly. Rows call SetUp again, since flags, points and a
// started scene would otherwise carry over.
class Spotting : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // A zeroed state would mean state 0, a running measurement, and a running scene keeps the
        // first-down signal from starting.
        poke16(ram::kSequenceState, 0xFF00);  // no scene runs
        poke16(ram::kBallState, 0);
        poke16(ram::kDown, 1);
        poke16(ram::kBallSpot, 100);
        poke16(ram::kReferenceSpot, 100);
        // Ten yards past the spot, at eight units to the yard; the goal lines lie at 400 and -400.
        poke16(ram::kFirstDownLine, 180);
        poke16(ram::kGameClock, 500);
        poke8(kCredit(), 0xFF);
    }
    static uint32_t kCredit() { return ram::kCreditedPlayer; }
    // Requires that the routine writes nothing to stderr and returns to its caller, so every test
    // that uses it checks both.
    GuestCallResult spot() {
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall().run(0x01AD54, func_01AD54);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(r.returned_to_slot());
        return r;
    }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(peek16(a)); }
};

// Reaching the line exactly is enough: 180 on second or fourth down gives a first down with the
// next line at 260. An end past the goal line is held at 400, and the new line with it. Fourth
// down stopped at 170 is a turnover, and its line lies the other way, 170 - 80 = 90.
TEST_F(Spotting, ScrimmagePlaysByDownAndDistance) {
    struct Row {
        uint16_t down;
        int16_t end;
        uint16_t down_after;
        int16_t spot_after, line_after;
        bool turnover;
    } rows[] = {
        {1, 150, 2, 150, 180, false}, {1, 179, 2, 179, 180, false}, {2, 180, 1, 180, 260, false},
        {3, 200, 1, 200, 280, false}, {1, 420, 1, 400, 400, false}, {1, 60, 2, 60, 180, false},
        {4, 170, 1, 170, 90, true},   {4, 180, 1, 180, 260, false}, {1, -400, 2, -400, 180, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "down " << row.down << " end " << row.end);
        SetUp();
        poke16(ram::kDown, row.down);
        poke16(ram::kPlayEndSpot, static_cast<uint16_t>(row.end));
        spot();
        EXPECT_EQ(peek16(ram::kDown), row.down_after);
        EXPECT_EQ(s16(ram::kBallSpot), row.spot_after);
        EXPECT_EQ(s16(ram::kFirstDownLine), row.line_after);
        EXPECT_EQ(s16(ram::kSpotBeforeSpotting), 100);
        EXPECT_EQ(s16(ram::kEndSpot), row.spot_after);
        EXPECT_EQ((peek8(ram::kViewFlags) & 0x40) != 0, row.turnover);
        EXPECT_EQ((peek8(ram::kSeriesFlags) & 0x01) != 0, row.turnover);
        EXPECT_EQ((peek8(ram::kGameState) & 0x20) != 0, row.turnover);
        // A turnover also resets the down to 1, but it must not count as a first down in the flag
        // or in the statistic at offset 6.
        const bool first_down = row.down_after == 1 && !row.turnover;
        EXPECT_EQ((peek8(ram::kOutcomeFlags) & 0x80) != 0, first_down);
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 6), first_down ? 1 : 0);
    }
}

// The sideways spot is held between -60 and 60, so 61 becomes 60 and -300 becomes -60.
TEST_F(Spotting, LateralSpotWithinSixty) {
    struct Row {
        int16_t across, spot;
    } rows[] = {{60, 60}, {61, 60}, {-60, -60}, {-61, -60}, {0, 0}, {-300, -60}};
    for (const Row &row : rows) {
        SetUp();
        poke16(ram::kPlayEndSpot, 120);
        poke16(ram::kBallObject, static_cast<uint16_t>(row.across));
        spot();
        EXPECT_EQ(s16(ram::kBallSpotAcross), row.spot) << row.across;
    }
}

// Play flag 0x04 makes the dead-ball spot win over the play's end: 130 is taken, not 150.
TEST_F(Spotting, EndPositionFromTheDeadBallSpotWhenAsked) {
    poke16(ram::kPlayEndSpot, 150);
    poke16(ram::kDeadBallSpot, 130);
    poke8(ram::kPlayFlags, 0x04);
    spot();
    EXPECT_EQ(s16(ram::kBallSpot), 130);
}

// One unit past the goal line is enough; -400 itself stays in play, as the scrimmage rows show.
// The ball comes out 20 yards from a goal line (400 - 240 = 160 units), and series bit 0x01 puts
// it at the mirrored end.
TEST_F(Spotting, Touchbacks) {
    struct Row {
        uint8_t flags68;
        int16_t spot_after;
    } rows[] = {{0x00, -240}, {0x01, 240}};
    for (const Row &row : rows) {
        SetUp();
        poke8(ram::kSeriesFlags, row.flags68);
        poke16(ram::kPlayEndSpot, static_cast<uint16_t>(-401));
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), row.spot_after);
        EXPECT_NE(peek8(ram::kPlayFlags) & 0x10, 0);
        EXPECT_EQ(peek16(ram::kSequenceState), 7);
        EXPECT_EQ(peek16(ram::kPictureSelector), 28);
        EXPECT_EQ(peek16(ram::kDown), 1);
        EXPECT_EQ(s16(ram::kBallSpotAcross), 0);
    }
}

// Play flag 0x02 forces a new series even though the ball went back from 100 to 50: the line
// becomes 50 + 80 = 130. The line to gain was not reached, so no first down is credited.
TEST_F(Spotting, NewSeriesFromAPlayThatEndsTheSeries) {
    poke8(ram::kPlayFlags, 0x02);
    poke16(ram::kDown, 3);
    poke16(ram::kPlayEndSpot, 50);
    spot();
    EXPECT_EQ(peek16(ram::kDown), 1);
    EXPECT_EQ(s16(ram::kFirstDownLine), 130);
    EXPECT_NE(peek8(ram::kSeriesFlags) & 0x20, 0);  // a new drive log
    EXPECT_EQ(peek8(ram::kPlayFlags) & 0x02, 0);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 6), 0);  // no first-down statistic
}

// With these two ball states the end spot of 150 is ignored. The routine still clears the marks
// left by the previous play and saves the current spot over the old 0x1234.
TEST_F(Spotting, NothingToJudge) {
    for (uint16_t state : {uint16_t(0xFFFF), uint16_t(0xFFF7)}) {
        SetUp();
        poke16(ram::kBallState, state);
        poke8(ram::kOutcomeFlags, 0x80);
        poke8(ram::kViewFlags, 0xC0);
        poke16(ram::kPlayEndSpot, 150);
        poke16(ram::kSpotBeforeSpotting, 0x1234);
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), 100);
        EXPECT_EQ(s16(ram::kSpotBeforeSpotting), 100);
        EXPECT_EQ(peek16(ram::kDown), 1);
        EXPECT_EQ(peek8(ram::kOutcomeFlags), 0x00);
        EXPECT_EQ(peek8(ram::kViewFlags), 0x00);
    }
}

// A touchdown is worth 6, or 7 when outcome bit 0x02 is set as well. The signal appears when the
// six points make it 14-0 in period 1 or 6-7 in period 0, but not at 13-0, at 6-6, or at 14-0 in
// period 3. Period 4 sets up no try, so down and spot stay as they were.
TEST_F(Spotting, TouchdownsAndTheTry) {
    struct Row {
        uint16_t period;
        uint8_t flags62;
        uint8_t first_before, second_before;  // the first team has the ball
        uint8_t points;                       // added to the first team
        bool signal, try_set;
    } rows[] = {
        {0, 0x01, 0, 0, 6, false, true}, {1, 0x01, 7, 0, 6, false, true},
        {1, 0x01, 8, 0, 6, true, true},  {0, 0x01, 0, 7, 6, true, true},
        {0, 0x01, 0, 6, 6, false, true}, {3, 0x01, 8, 0, 6, false, true},
        {2, 0x03, 0, 0, 7, false, true}, {4, 0x01, 0, 0, 6, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " " << int(row.first_before)
                                        << "-" << int(row.second_before));
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke8(ram::kOutcomeFlags, row.flags62);
        set_points(ram::kTeamRecordSide1, row.first_before);
        set_points(ram::kTeamRecordSide2, row.second_before);
        poke16(ram::kDown, 2);
        spot();
        // The earlier points sit in the byte of period 0, so a later period's byte starts from 0:
        // in the third row it goes from 0 to 6 while the total reaches 14.
        const uint8_t before = row.period == 0 ? row.first_before : 0;
        EXPECT_EQ(peek8(ram::kTeamRecordSide1 + row.period), before + row.points);
        EXPECT_EQ(peek16(ram::kSequenceState) == 7, row.signal);
        EXPECT_EQ((peek8(ram::kPlayFlags) & 0x08) != 0, row.try_set);
        if (row.try_set) {
            EXPECT_EQ(peek16(ram::kDown), 0);
            // The try is spotted three yards (24 units) from the goal line, and down 0 sets it
            // apart from a normal series.
            EXPECT_EQ(s16(ram::kBallSpot), 376);
            EXPECT_EQ(s16(ram::kFirstDownLine), 400);
        } else {
            EXPECT_EQ(peek16(ram::kDown), 2);
            EXPECT_EQ(s16(ram::kBallSpot), 100);
        }
    }
}

// A touchdown on third down counts at offset 8 and one on fourth down at offset 12. Series bit
// 0x08 suppresses the count and is used up by the play.
TEST_F(Spotting, ConversionsCountedByATouchdown) {
    struct Row {
        uint16_t down;
        uint8_t flags68;
        uint16_t third, fourth;
    } rows[] = {{3, 0x00, 1, 0}, {4, 0x00, 0, 1}, {2, 0x00, 0, 0}, {3, 0x08, 0, 0}};
    for (const Row &row : rows) {
        SetUp();
        poke8(ram::kOutcomeFlags, 0x01);
        poke16(ram::kDown, row.down);
        poke8(ram::kSeriesFlags, row.flags68);
        spot();
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 8), row.third) << row.down;
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 12), row.fourth) << row.down;
        EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x08, 0);
    }
}

// On a try a touchdown is worth 2 and a good kick 1. The other results give neither side points,
// not even the safety, which scores 2 outside a try. All of them end the try and arm the free
// kick.
TEST_F(Spotting, ResultsOfATry) {
    struct Row {
        const char *what;
        uint8_t flags62, flags64;
        uint16_t ball_state;
        uint8_t ball_flags;
        uint8_t points;
    } rows[] = {
        {"touchdown", 0x01, 0, 0, 0, 2},     {"good kick", 0, 0, 0xFFDF, 0x20, 1},
        {"missed kick", 0, 0, 0xFFDF, 0, 0}, {"scrimmage", 0, 0, 0, 0, 0},
        {"incomplete", 0, 0, 0xFFEF, 0, 0},  {"safety", 0, 0x40, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        poke8(ram::kPlayFlags, 0x08);
        poke16(ram::kDown, 0);
        poke16(ram::kBallSpot, 376);
        poke16(ram::kFirstDownLine, 400);
        poke16(ram::kPlayEndSpot, 390);
        poke8(ram::kOutcomeFlags, row.flags62);
        poke8(ram::kRecordingFlags, row.flags64);
        poke16(ram::kBallState, row.ball_state);
        poke8(ram::kBallFlags, row.ball_flags);
        spot();
        EXPECT_EQ(peek8(ram::kTeamRecordSide1), row.points);
        EXPECT_EQ(peek8(ram::kTeamRecordSide2), 0);
        EXPECT_EQ(peek8(ram::kPlayFlags) & 0x08, 0);
        EXPECT_NE(peek8(ram::kViewFlags) & 0x80, 0);  // the play was a try
        // The free kick after a score: the scoring side kicks from -120.
        EXPECT_EQ(s16(ram::kBallSpot), -120);
        EXPECT_NE(peek8(ram::kGameState) & 0x10, 0);
        EXPECT_NE(peek8(ram::kSeriesFlags) & 0x01, 0);
        // With series bit 0x01 set the line is counted downwards: -120 - 80 = -200.
        EXPECT_EQ(s16(ram::kFirstDownLine), -200);
    }
}

// Ball flag 0x20 marks the kick as good. It scores 3 and arms a kickoff from -120, except in
// period 4, where the ball stays at 200. After a miss the other side takes over at the old spot,
// but no nearer the goal than 240: 300 becomes 240, while 100 stays.
TEST_F(Spotting, KicksAtGoal) {
    struct Row {
        uint16_t period;
        uint8_t ball_flags;
        int16_t spot;
        uint8_t points;
        int16_t spot_after;
        bool kickoff;
    } rows[] = {
        {0, 0x20, 200, 3, -120, true}, {4, 0x20, 200, 3, 200, false}, {0, 0x00, 300, 0, 240, false},
        {0, 0x00, 240, 0, 240, false}, {0, 0x00, 100, 0, 100, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " spot " << row.spot);
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke16(ram::kBallState, 0xFFDF);
        poke8(ram::kBallFlags, row.ball_flags);
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        spot();
        EXPECT_EQ(peek8(ram::kTeamRecordSide1 + row.period), row.points);
        EXPECT_EQ(s16(ram::kBallSpot), row.spot_after);
        EXPECT_EQ((peek8(ram::kGameState) & 0x10) != 0, row.kickoff);
        // A good kick starts no signal, so the selector keeps the 0 of the reset.
        EXPECT_EQ(peek16(ram::kPictureSelector), row.ball_flags ? 0 : 136);
        if (!row.ball_flags) {
            EXPECT_NE(peek8(ram::kSeriesFlags) & 0x01, 0);  // the defence takes over
            EXPECT_EQ(s16(ram::kEndSpot), row.spot_after);
        }
    }
}

// The points go into the byte of the current period on the other team's record, and a free kick
// from -240 is armed. The end spot is recorded as the goal line, -400, not as the place of the
// kick.
TEST_F(Spotting, Safety) {
    poke8(ram::kRecordingFlags, 0x40);
    poke16(ram::kPeriod, 2);
    spot();
    EXPECT_EQ(peek8(ram::kTeamRecordSide2 + 2), 2);  // to the side not in possession
    EXPECT_EQ(peek8(ram::kTeamRecordSide1 + 2), 0);
    EXPECT_EQ(s16(ram::kBallSpot), -240);
    EXPECT_EQ(peek16(ram::kPictureSelector), 14);
    EXPECT_NE(peek8(ram::kGameState) & 0x10, 0);
    EXPECT_NE(peek8(ram::kSeriesFlags) & 0x01, 0);
    EXPECT_EQ(s16(ram::kEndSpot), -400);
}

// A ball dead deeper than -120 is brought out to -120, so -200 and even -400 give -120, while -100
// stays. Past the goal line, or with play flag 0x10 set, it is a touchback at -240.
TEST_F(Spotting, FreeKickResults) {
    struct Row {
        int16_t spot, dead;
        uint8_t flags5e;
        int16_t spot_after;
        bool touchback;
    } rows[] = {
        {120, -200, 0, -120, false}, {120, -100, 0, -100, false}, {120, -120, 0, -120, false},
        {120, -400, 0, -120, false}, {120, -401, 0, -240, true},  {120, 0, 0x10, -240, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.spot << " dead " << row.dead);
        SetUp();
        poke8(ram::kGameState, 0x10);
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        poke16(ram::kDeadBallSpot, static_cast<uint16_t>(row.dead));
        poke8(ram::kPlayFlags, row.flags5e);
        poke16(ram::kBallSpotAcross, 9);
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), row.spot_after);
        EXPECT_EQ(peek8(ram::kGameState) & 0x10, 0);
        EXPECT_NE(peek8(ram::kSeriesFlags) & 0x20, 0);
        // The reference spot keeps the raw dead-ball position, even where the ball itself is
        // moved.
        EXPECT_EQ(s16(ram::kReferenceSpot), row.dead);
        EXPECT_EQ(peek16(ram::kDown), 1);
        EXPECT_EQ(s16(ram::kBallSpotAcross), 0);
        EXPECT_EQ(peek16(ram::kSequenceState) == 7, row.touchback);
    }
}

// The ball returns to 100 whatever the end spot says and the down advances. On fourth down the
// possession changes and the down restarts at 1.
TEST_F(Spotting, IncompletePasses) {
    for (uint16_t down : {uint16_t(1), uint16_t(4)}) {
        SetUp();
        poke16(ram::kBallState, 0xFFEF);
        poke16(ram::kDown, down);
        poke16(ram::kPlayEndSpot, 150);
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), 100);
        EXPECT_EQ(peek16(ram::kPictureSelector), 136);
        EXPECT_EQ(peek16(ram::kDown), down == 4 ? 1 : 2);
        EXPECT_EQ((peek8(ram::kSeriesFlags) & 0x01) != 0, down == 4);
    }
    // The pass-outcome flag means the same, and is taken.
    SetUp();
    poke8(ram::kPlayFlags, 0x20);
    spot();
    EXPECT_EQ(peek16(ram::kDown), 2);
    EXPECT_EQ(peek8(ram::kPlayFlags) & 0x20, 0);
}

// The ball is spotted where it lies along the field, or at the dead-ball spot when play flag 0x04
// asks for it. The goal-line limit is the same as for other plays: -400 stands, -401 comes out to
// -240.
TEST_F(Spotting, DeadWhereItLies) {
    struct Row {
        uint8_t flags5e;
        int16_t along, dead;
        int16_t spot_after;
    } rows[] = {
        {0x00, 50, 0, 50}, {0x04, 50, 70, 70}, {0x00, -400, 0, -400}, {0x00, -401, 0, -240}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.along);
        SetUp();
        poke16(ram::kBallState, 0xFFE7);
        poke8(ram::kPlayFlags, row.flags5e);
        poke16(ram::kBallAlong, static_cast<uint16_t>(row.along));
        poke16(ram::kDeadBallSpot, static_cast<uint16_t>(row.dead));
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), row.spot_after);
        // Only the dead-ball route moves the reference spot; the other rows keep the 100 from
        // SetUp.
        EXPECT_EQ(s16(ram::kReferenceSpot), row.flags5e ? row.dead : 100);
        EXPECT_EQ(peek16(ram::kDown), 1);
    }
}

// The line lies 80 units ahead, upwards with series bit 0x01 clear and downwards with it set, and
// stops at the goal line: 330 would give 410 and gets 400, and -330 gets -400. The routine also
// leaves the line in the low word of D0.
TEST_F(Spotting, NewSeriesLine) {
    struct Row {
        uint8_t flags68;
        int16_t spot, line;
    } rows[] = {{0, 320, 400},   {0, 319, 399}, {0, 330, 400},  {0, 400, 400},
                {1, -330, -400}, {1, 0, -80},   {0, -400, -320}};
    for (const Row &row : rows) {
        SetUp();
        poke8(ram::kSeriesFlags, row.flags68);
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        poke16(ram::kDown, 4);
        const GuestCallResult r = GuestCall().run(0x01B168, func_01B168);
        EXPECT_EQ(s16(ram::kFirstDownLine), row.line) << row.spot;
        EXPECT_EQ(peek16(ram::kDown), 1);
        EXPECT_EQ(static_cast<int16_t>(r.after.cpu.D[0]), row.line);
    }
}

// The signal needs a ball at most 64 units past the line, no scene running, and either time on the
// clock or a period such as 2, in which a clock of 0 does not block it. The first down is recorded
// in every row, signal or not.
TEST_F(Spotting, FirstDownSignal) {
    struct Row {
        int16_t beyond;
        uint16_t clock, period;
        uint16_t state;
        bool signal;
    } rows[] = {
        {64, 100, 1, 0xFF00, true}, {65, 100, 1, 0xFF00, false}, {0, 0, 1, 0xFF00, false},
        {0, 0, 3, 0xFF00, false},   {0, 0, 2, 0xFF00, true},     {0, 100, 1, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.beyond << " clock " << row.clock << " period " << row.period);
        SetUp();
        poke16(ram::kGameClock, row.clock);
        poke16(ram::kPeriod, row.period);
        poke16(ram::kSequenceState, row.state);
        poke16(ram::kFirstDownLine, 100);
        poke16(ram::kBallSpot, static_cast<uint16_t>(100 + row.beyond));
        GuestCall().run(0x01B0E8, func_01B0E8);
        EXPECT_EQ(peek16(ram::kSequenceState) == 7 && peek16(ram::kPictureSelector) == 42,
                  row.signal);
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 6), 1);
        EXPECT_NE(peek8(ram::kOutcomeFlags) & 0x80, 0);
        EXPECT_EQ(peek16(ram::kDown), 1);
    }
}

// The ball goes to the foul, but at least 120 units (15 yards) forward and never beyond 392, one
// yard short of the goal: 140 becomes 220, and from 300 the minimum of 420 is cut to 392.
TEST_F(Spotting, PassInterference) {
    struct Row {
        int16_t spot, foul;
        uint8_t flags5e;
        int16_t after;
    } rows[] = {
        {100, 260, 0, 260}, {100, 140, 0, 220},    {100, 40, 0, 220},
        {300, 390, 0, 392}, {100, 260, 0x08, 260},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.spot << " foul " << row.foul);
        SetUp();
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        poke16(ram::kDeadBallSpot, static_cast<uint16_t>(row.foul));
        poke8(ram::kPlayFlags, row.flags5e);
        poke16(ram::kTeamRecordSide1 + 58, 3);
        // This is also the state of an incomplete pass, so the test shows that interference comes
        // first: the ball moves and the down is 1 again.
        poke16(ram::kBallState, 0xFFEF);
        poke8(ram::kOutcomeFlags, 0x20);
        spot();
        EXPECT_EQ(s16(ram::kBallSpot), row.after);
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 58), 2);  // the pass attempt taken back
        // The other team is charged the distance moved, 160 for a foul at 260, but nothing when
        // the play was a try.
        EXPECT_EQ(peek16(ram::kTeamRecordSide2 + 66), row.flags5e ? 0 : row.after - row.spot);
        EXPECT_EQ(peek16(ram::kDown), 1);
        EXPECT_EQ(s16(ram::kFirstDownLine), row.after + 80 > 400 ? 400 : row.after + 80);
        // The same bit lets a measurement start with the clock at 0.
        EXPECT_NE(peek8(ram::kOutcomeFlags) & 0x04, 0);
        EXPECT_EQ(peek16(ram::kPlayCategory), 0xFFFC);
        EXPECT_EQ(peek16(ram::kPictureSelector), 176);
        EXPECT_EQ(sounds(), std::vector<uint16_t>{static_cast<uint16_t>((row.after & 3) ? 0 : 65)});
    }
}

}  // namespace
}  // namespace game_rules
