// The end of a period: the game going on, or the game over with its result
// booked into the season.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

class PeriodEnd : public SeasonTest {
protected:
    // Round 3 gets three fixtures. The battery store keeps its bytes at odd addresses, and 0xFF in
    // a score byte stands for nothing booked. The schedule byte lies inside the filled range, so
    // it has to be set after the fill.
    void SetUp() override {
        SeasonTest::SetUp();
        for (int w = 0; w < 3; ++w) fixture(0, 3, w, static_cast<uint8_t>(w), 9);
        install();
        for (int i = 0; i < 0x200; ++i) set_battery(0x200001 + 2 * i, 0xFF);
        set_battery(ram::kBatterySchedule, 0);
    }
    // A side's total is the sum of its record's bytes. Clearing five of them and setting one makes
    // the total equal to that byte, and the two sides use different bytes (+1 and +3) so that a
    // mixed-up offset shows.
    static void points(uint8_t first, uint8_t second) {
        for (int i = 0; i < 5; ++i) {
            poke8(ram::kTeamRecordSide1 + i, 0);
            poke8(ram::kTeamRecordSide2 + i, 0);
        }
        poke8(ram::kTeamRecordSide1 + 1, first);
        poke8(ram::kTeamRecordSide2 + 3, second);
    }
    // One word for each pad: 1 plays the first side, 2 the second, 0 neither.
    static void sides(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        poke16(ram::kControllerSide0, a);
        poke16(ram::kControllerSide0 + 2, b);
        poke16(ram::kControllerSide0 + 4, c);
        poke16(ram::kControllerSide0 + 6, d);
    }
    // Puts the game at the end of a period and runs the routine. The decided value is the index of
    // the fixture being played within its round. The ball state starts non-zero so that a test can
    // see it cleared.
    GuestCallResult end_period(uint16_t period, uint16_t mode, uint16_t round, uint16_t decided) {
        poke16(ram::kPeriod, period);
        poke16(ram::kSetupMode, mode);
        poke16(ram::kCurrentRound, round);
        poke16(ram::kDecidedFixture, decided);
        poke16(ram::kBallState, 0x1234);
        return GuestCall().run(0x017798, func_017798);
    }
    static std::vector<uint32_t> calls() { return game_season::calls(); }
};

// After period 2 the points are not even compared, so a difference of 7 changes nothing. After
// periods 3 and 4 they are, and a difference of 0 lets the game go on.
TEST_F(PeriodEnd, TheGameGoesOnAfterTheSecondPeriodOrALevelFourth) {
    struct Case {
        uint16_t period, difference;
        bool asked;  // the points compared
    } cases[] = {{2, 0, false}, {2, 7, false}, {4, 0, true}, {3, 0, true}};
    for (const Case &c : cases) {
        SetUp();
        neighbours().points_difference = c.difference;
        points(10, 3);
        const auto r = end_period(c.period, 1, 3, 1);
        std::vector<uint32_t> want = {0x0216B6};
        if (c.asked) want.push_back(0x01B764);
        want.insert(want.end(), {0x019752, 0x00EB92});
        EXPECT_EQ(calls(), want) << c.period;
        EXPECT_EQ(neighbours().periods, std::vector<uint16_t>{c.period});
        EXPECT_EQ(peek16(ram::kPeriod), c.period);
        EXPECT_EQ(peek16(ram::kBallState), 0);
        EXPECT_EQ(battery(result_address(3, 1, 0)), 0xFF) << "nothing booked";
        EXPECT_EQ(peek8(ram::kFixtureStatus + 1), 0);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// Period 5 ends the game without regard to the difference, so 10:10 is booked as it is; period 4
// ends it when the difference is not 0. The 200 checks that a total is stored as a full unsigned
// byte.
TEST_F(PeriodEnd, AFinishedGameBooksBothTotalsAndTheStatus) {
    struct Case {
        uint16_t period, difference;
        uint8_t first, second;
    } cases[] = {{5, 0, 24, 17}, {5, 0, 10, 10}, {4, 3, 3, 0}, {5, 9, 0, 200}};
    for (const Case &c : cases) {
        SetUp();
        neighbours().points_difference = c.difference;
        points(c.first, c.second);
        end_period(c.period, 1, 3, 1);
        // The second record's total first, the first record's behind it.
        EXPECT_EQ(battery(result_address(3, 1, 0)), c.second);
        EXPECT_EQ(battery(result_address(3, 1, 1)), c.first);
        EXPECT_EQ(peek8(ram::kFixtureStatus + 1), 2);
        EXPECT_EQ(battery(result_address(3, 0, 0)), 0xFF);
        EXPECT_EQ(battery(result_address(3, 2, 0)), 0xFF);
        EXPECT_EQ(peek16(ram::kPeriod), 5);
        EXPECT_EQ(neighbours().periods, std::vector<uint16_t>{5});
        EXPECT_EQ(calls().back(), 0x019FB6u);
        EXPECT_EQ(peek16(ram::kCurrentRound), 3) << "the round's other fixtures are open";
    }
}

// Status 2 marks a played fixture. Fixtures 0 and 2 are preset, and booking fixture 1 completes
// the round of three, which raises the round to 4 and resets 14 status bytes and 28 score bytes,
// two for each fixture.
TEST_F(PeriodEnd, TheLastResultOfARoundMovesTheSeasonOn) {
    points(21, 14);
    poke8(ram::kFixtureStatus + 0, 2);
    poke8(ram::kFixtureStatus + 2, 2);
    poke8(ram::kFixtureStatus + 5, 2);  // beyond the round's three fixtures: cleared too
    end_period(5, 1, 3, 1);
    EXPECT_EQ(peek16(ram::kCurrentRound), 4);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(peek8(ram::kFixtureStatus + i), 0) << i;
    for (int i = 0; i < 28; ++i) EXPECT_EQ(peek8(ram::kSeasonScores + i), 0xFF);
    EXPECT_EQ(calls(), (std::vector<uint32_t>{0x0216B6, 0x01373C, 0x019752, 0x019FB6}));
}

TEST_F(PeriodEnd, WithoutASeasonNothingIsBookedOrAdvanced) {
    points(21, 14);
    // The round already looks complete, so setup mode 0 alone is what keeps it from moving on.
    for (int i = 0; i < 3; ++i) poke8(ram::kFixtureStatus + i, 2);
    end_period(5, 0, 3, 1);
    EXPECT_EQ(battery(result_address(3, 1, 0)), 0xFF);
    EXPECT_EQ(peek16(ram::kCurrentRound), 3);
    EXPECT_EQ(peek8(ram::kFixtureStatus), 2);
    EXPECT_EQ(peek16(ram::kPeriod), 5);
    EXPECT_EQ(calls(), (std::vector<uint32_t>{0x0216B6, 0x01373C, 0x019752, 0x019FB6}));
}

TEST_F(PeriodEnd, ANegativeRoundBooksNothing) {
    points(21, 14);
    // 0xFFFF is taken as round -1.
    end_period(5, 1, 0xFFFF, 1);
    for (int i = 0; i < 0x200; ++i) {
        // SetUp set this byte to 0, so it is no sign of a booking.
        if (0x200001 + 2 * i == ram::kBatterySchedule) continue;
        EXPECT_EQ(battery(0x200001 + 2 * i), 0xFF) << i;
    }
    EXPECT_EQ(peek8(ram::kFixtureStatus + 1), 0);
}

// Every round played: the located score area would be the team fields of
// the battery store.
TEST_F(PeriodEnd, RoundTwentyTwoLeavesTheTeamFieldsAlone) {
    // Round 22 is the one after the final; 0x7FFF is the largest round that is still positive as a
    // signed word.
    for (uint16_t round : {22, 23, 0x7FFF}) {
        SetUp();
        // Eighty teams of six bytes, 12 addresses apart because the store uses every second
        // address. The pattern t + f gives neighbouring bytes different values, so a stray score
        // shows up.
        for (int t = 0; t < 80; ++t)
            for (int f = 0; f < 6; ++f)
                set_battery(ram::kBatteryTeamFields + 12 * t + 2 * f, static_cast<uint8_t>(t + f));
        points(21, 14);
        // The first two and the last of the 14 status slots.
        for (int decided : {0, 1, 13}) {
            // One SetUp serves all three fixtures of a round, so the recordings are cleared by
            // hand between them.
            neighbours() = Neighbours();
            end_period(5, 1, round, static_cast<uint16_t>(decided));
            for (int t = 0; t < 80; ++t)
                for (int f = 0; f < 6; ++f)
                    ASSERT_EQ(battery(ram::kBatteryTeamFields + 12 * t + 2 * f), t + f) << round;
            EXPECT_EQ(peek8(ram::kFixtureStatus + decided), 0);
            EXPECT_EQ(peek16(ram::kPeriod), 5);
            EXPECT_EQ(calls().back(), 0x019FB6u);
        }
    }
}

// The presentation at 0x0239CA is shown when at least one pad plays the winning side. With 10:20
// and pads {1, 0, 2, 0} the second side has won and pad 2 plays it.
TEST_F(PeriodEnd, TheWinnersControllerSeesThePresentationAfterTheFinal) {
    struct Case {
        uint8_t first, second;
        uint16_t sides[4];
        bool shown;
    } cases[] = {
        {20, 10, {0, 0, 0, 1}, true},   // first side won, pad 3 plays it
        {20, 10, {2, 2, 2, 2}, false},  // nobody plays the first side
        {10, 20, {1, 0, 2, 0}, true},
        {10, 10, {1, 2, 0, 0}, true},  // level: the first side counts as the winner
        {10, 10, {2, 0, 0, 0}, false},
        {0, 1, {0, 0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SetUp();
        // The final is round 21, and its two teams come from the bracket.
        poke8(ram::kBracket + 20, 5);
        poke8(ram::kBracket + 21, 6);
        points(c.first, c.second);
        sides(c.sides[0], c.sides[1], c.sides[2], c.sides[3]);
        end_period(5, 1, 21, 0);
        bool shown = false;
        for (uint32_t a : calls()) shown |= a == 0x0239CA;
        EXPECT_EQ(shown, c.shown) << int(c.first) << ":" << int(c.second);
        EXPECT_EQ(battery(0x200423), c.second);
        EXPECT_EQ(battery(0x200425), c.first);
        // The final had its one fixture: the season moved on to 22.
        EXPECT_EQ(peek16(ram::kCurrentRound), 22);
    }
}

TEST_F(PeriodEnd, TheDecidedFixtureIsASignedIndex) {
    points(8, 4);
    end_period(5, 1, 3, 0xFFFF);
    // A fixture takes two score bytes, 4 addresses in all. Index -1 therefore lands 4 addresses
    // before fixture 0, with the second side's 4 first and the first side's 8 behind it, and its
    // status goes to the byte before the status array.
    EXPECT_EQ(battery(result_address(3, 0, 0) - 4), 4);
    EXPECT_EQ(battery(result_address(3, 0, 0) - 2), 8);
    EXPECT_EQ(peek8(ram::kFixtureStatus - 1), 2);
}

}  // namespace
}  // namespace game_season
