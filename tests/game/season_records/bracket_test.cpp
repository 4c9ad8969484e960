// Seeding the bracket from the regular rounds and carrying winners on
// through the bracket rounds.
#include <array>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// Groups of the test league: 0-4, 5-9, 10-13 (first half), 14-18, 19-23,
// 24-27 (second half).
constexpr std::array<uint8_t, 28> kGroupOf = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                              3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5};

class Seeding : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        for (int t = 0; t < 28; ++t) rom.put8(rom::kTeamGroupTable + t, kGroupOf[t]);
        slot_ = 0;
    }
    // A fixture of team t against itself: a win adds 15, a tie 7 twice.
    void self_games(int team, int wins, int ties) {
        for (int i = 0; i < wins + ties; ++i) {
            fixture(0, slot_ / 14, slot_ % 14, static_cast<uint8_t>(team),
                    static_cast<uint8_t>(team));
            const int r = slot_ / 14, f = slot_ % 14;
            results_.push_back({result_address(r, f, 0), uint8_t(i < wins ? 20 : 9)});
            results_.push_back({result_address(r, f, 1), uint8_t(i < wins ? 10 : 9)});
            ++slot_;
        }
    }
    // A real fixture with its points.
    void game(int first, int second, uint8_t p1, uint8_t p2) {
        const int r = slot_ / 14, f = slot_ % 14;
        fixture(0, r, f, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
        results_.push_back({result_address(r, f, 0), p1});
        results_.push_back({result_address(r, f, 1), p2});
        ++slot_;
    }
    // Installs the image, writes the results and advances from round 17.
    GuestCallResult seed() {
        install();
        set_battery(ram::kBatterySchedule, 0);
        for (int i = 0; i < 252; ++i) {
            set_battery(ram::kBatteryResults + 4 * i, 0xFF);
            set_battery(ram::kBatteryResults + 4 * i + 2, 0xFF);
        }
        for (const auto &r : results_) set_battery(r.first, r.second);
        for (int j = 0; j < 22; ++j) poke8(ram::kBracket + j, 0xFE);
        poke16(ram::kCurrentRound, 17);
        GuestCall c;
        for (int i = 0; i < 8; ++i) c.d(i, 0x0BAD0000u + i);
        for (int i = 0; i < 7; ++i) c.a(i, 0x00BAD000u + i);
        return c.run(0x0110DE, func_0110DE);
    }
    static uint8_t seed_team(int k) { return battery(ram::kBatterySeedTeams + 2 * k); }
    static uint8_t seed_value(int k) { return battery(ram::kBatterySeedValues + 2 * k); }
    int slot_ = 0;
    std::vector<std::pair<uint32_t, uint8_t>> results_;
};

// Standing values 15 a win, 7 a tie; a league of distinct values.
TEST_F(Seeding, GroupWinnersThenWildCardsInSeedOrder) {
    const int games[28][2] = {{0, 3}, {3, 2}, {0, 2}, {6, 0}, {2, 2}, {0, 1}, {0, 6},
                              {3, 0}, {0, 5}, {3, 3}, {1, 1}, {0, 7}, {0, 4}, {5, 0},
                              {3, 1}, {1, 0}, {4, 2}, {1, 2}, {1, 4}, {1, 5}, {2, 0},
                              {1, 3}, {5, 1}, {2, 3}, {2, 1}, {2, 4}, {4, 0}, {4, 1}};
    for (int t = 0; t < 28; ++t) self_games(t, games[t][0], games[t][1]);
    const auto r = seed();
    EXPECT_EQ(peek16(ram::kCurrentRound), 18);
    const uint8_t teams[12] = {11, 3, 9, 22, 16, 25, 6, 13, 1, 19, 27, 23};
    const uint8_t values[12] = {98, 90, 87, 89, 88, 86, 84, 75, 73, 85, 74, 72};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(seed_team(k), teams[k]) << k;
        EXPECT_EQ(seed_value(k), values[k]) << k;
    }
    // Round 18: (8, 2), (7, 6), (11, 5), (10, 9); the byes of round 19.
    const uint8_t bracket[22] = {1, 9,    13, 6,    23, 25,   27,   19,   0xFE, 11,   0xFE,
                                 3, 0xFE, 22, 0xFE, 16, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    for (int j = 0; j < 22; ++j) {
        EXPECT_EQ(peek8(ram::kBracket + j), bracket[j]) << j;
        EXPECT_EQ(battery(ram::kBatteryBracket + 2 * j), bracket[j]) << j;
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
    EXPECT_TRUE(r.returned_to_slot());
}

// Equal values are raised one at a time, the higher team number first,
// and a raised value can pass a lower-numbered team.
TEST_F(Seeding, EqualStandingsBecomeDistinct) {
    struct Case {
        int teams[3], wins[3], ties[3];
        uint8_t values[3];  // as stored for the three teams, each its group's winner
    } cases[] = {
        {{3, 5, 10}, {2, 2, 2}, {0, 0, 0}, {30, 31, 32}},
        // 7 wins and 13 ties against itself: 287, team 2 at 31.
        {{2, 5, 10}, {7, 2, 2}, {13, 0, 0}, {31, 30, 32}},
    };
    for (const Case &c : cases) {
        SetUp();
        // The three are their groups' winners; the second half's groups
        // have one scorer each far above; every other team stands at 0.
        for (int i = 0; i < 3; ++i) self_games(c.teams[i], c.wins[i], c.ties[i]);
        self_games(15, 10, 0);
        self_games(20, 11, 0);
        self_games(25, 12, 0);
        seed();
        for (int i = 0; i < 3; ++i) {
            bool found = false;
            for (int k = 0; k < 3; ++k)
                if (seed_team(k) == c.teams[i]) {
                    EXPECT_EQ(seed_value(k), c.values[i]) << c.teams[i];
                    found = true;
                }
            EXPECT_TRUE(found) << c.teams[i];
        }
    }
}

TEST_F(Seeding, WinsWrapAtTwoHundredFiftySix) {
    struct Case {
        int wins;
        uint8_t value;
    } cases[] = {{17, 255}, {18, 14}};
    // The league of the first case with team 12 alone in group 2 and team 5
    // at team 12's old value: every value distinct.
    const int games[28][2] = {{0, 3}, {3, 2}, {0, 2}, {6, 0}, {2, 2}, {0, 4}, {0, 6},
                              {3, 0}, {0, 5}, {3, 3}, {1, 1}, {0, 7}, {0, 0}, {5, 0},
                              {3, 1}, {1, 0}, {4, 2}, {1, 2}, {1, 4}, {1, 5}, {2, 0},
                              {1, 3}, {5, 1}, {2, 3}, {2, 1}, {2, 4}, {4, 0}, {4, 1}};
    for (const Case &c : cases) {
        SetUp();
        for (int t : {10, 11, 13}) rom.put8(rom::kTeamGroupTable + t, 1);
        for (int t = 0; t < 28; ++t) {
            if (t == 12) self_games(t, c.wins, 0);
            else self_games(t, games[t][0], games[t][1]);
        }
        seed();
        bool found = false;
        for (int k = 0; k < 3; ++k)
            if (seed_team(k) == 12) {
                EXPECT_EQ(seed_value(k), c.value) << c.wins;
                found = true;
            }
        EXPECT_TRUE(found) << c.wins;
    }
}

TEST_F(Seeding, TiesAndUnplayedFixturesGiveSevenEachAndEndWordsNothing) {
    game(4, 6, 3, 3);        // tie: 7 each
    game(4, 6, 0xFF, 0xFF);  // unplayed counts as a tie
    game(4, 0x80, 50, 0);    // an end word as the second team: nothing
    game(4, 0xFF, 50, 0);
    game(6, 4, 40, 10);  // first team wins: 15
    game(6, 4, 10, 40);  // second team wins: 15
    seed();
    EXPECT_EQ(seed_team(0), 6);  // 7 + 7 + 15 = 29 against team 4's 7 + 7 + 15 = 29, raised
    // Team 6 (group 1) and team 4 (group 0) both stood at 29; the higher
    // number went up to 30.
    EXPECT_EQ(seed_value(0), 30);
    EXPECT_EQ(seed_team(1), 4);
    EXPECT_EQ(seed_value(1), 29);
}

TEST_F(Seeding, AGroupWinnerStaysAboveEveryWildCard) {
    self_games(0, 2, 0);   // group 0 winner with 30
    self_games(5, 6, 0);   // group 1 winner with 90
    self_games(6, 5, 0);   // group 1 runner-up with 75: a wild card
    self_games(10, 4, 0);  // group 2 winner with 60
    seed();
    EXPECT_EQ(seed_team(0), 5);
    EXPECT_EQ(seed_team(1), 10);
    EXPECT_EQ(seed_team(2), 0);
    EXPECT_EQ(seed_team(6), 6);
    EXPECT_EQ(seed_value(6), 75);
}

class Rounds : public SeasonTest {
protected:
    // The seed list of the first seeding case, its round 18 pairings.
    void SetUp() override {
        SeasonTest::SetUp();
        const uint8_t teams[12] = {11, 3, 9, 22, 16, 25, 6, 13, 1, 19, 27, 23};
        const uint8_t values[12] = {98, 90, 87, 89, 88, 86, 84, 75, 73, 85, 74, 72};
        for (int k = 0; k < 12; ++k) {
            set_battery(ram::kBatterySeedTeams + 2 * k, teams[k]);
            set_battery(ram::kBatterySeedValues + 2 * k, values[k]);
        }
        const uint8_t bracket[22] = {1, 9,    13, 6,    23, 25,   27,   19,   0xFE, 11,   0xFE,
                                     3, 0xFE, 22, 0xFE, 16, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
        for (int j = 0; j < 22; ++j) poke8(ram::kBracket + j, bracket[j]);
        for (int i = 0; i < 22; ++i) set_battery(ram::kBatteryResults + 56 * 18 + 2 * i, 0xFF);
    }
    void points(int round, int fixture, uint8_t first, uint8_t second) {
        set_battery(result_address(18, 0, 0) + 16 * (round - 18) + 4 * fixture, first);
        set_battery(result_address(18, 0, 1) + 16 * (round - 18) + 4 * fixture, second);
    }
    GuestCallResult advance_from(uint16_t round) {
        poke16(ram::kCurrentRound, round);
        GuestCall c;
        for (int i = 0; i < 8; ++i) c.d(i, 0x0BAD0000u + i);
        for (int i = 0; i < 7; ++i) c.a(i, 0x00BAD000u + i);
        return c.run(0x0110DE, func_0110DE);
    }
    void expect_bracket(const uint8_t (&slots)[22]) {
        for (int j = 0; j < 22; ++j) {
            EXPECT_EQ(peek8(ram::kBracket + j), slots[j]) << j;
            EXPECT_EQ(battery(ram::kBatteryBracket + 2 * j), slots[j]) << j;
        }
    }
};

TEST_F(Rounds, WinnersMoveOnTheStrongerAlwaysSecond) {
    points(18, 0, 10, 20);  // the second team wins
    // fixture 1 unplayed: the first team goes on
    points(18, 2, 10, 10);  // level: the first team
    points(18, 3, 30, 0);
    auto r = advance_from(18);
    const uint8_t after19[22] = {1, 9,  13, 6,  23, 25,   27,   19,   13,   11,   9,
                                 3, 23, 22, 27, 16, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    expect_bracket(after19);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);

    points(19, 0, 20, 10);
    points(19, 1, 3, 7);
    points(19, 2, 0, 1);
    points(19, 3, 200, 199);
    r = advance_from(19);
    const uint8_t after20[22] = {1, 9,  13, 6,  23, 25, 27, 19, 13, 11,   9,
                                 3, 23, 22, 27, 16, 13, 3,  27, 22, 0xFE, 0xFE};
    expect_bracket(after20);

    points(20, 0, 21, 20);
    points(20, 1, 9, 3);
    r = advance_from(20);
    const uint8_t after21[22] = {1, 9,  13, 6,  23, 25, 27, 19, 13, 11, 9,
                                 3, 23, 22, 27, 16, 13, 3,  27, 22, 27, 13};
    expect_bracket(after21);
    EXPECT_EQ(peek16(ram::kCurrentRound), 21);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Rounds, SeedStrengthIsTheValuePlusTwoHundredFiftySixForGroupWinners) {
    struct Case {
        uint8_t team;
        uint16_t strength;
    } cases[] = {{11, 256 + 98}, {25, 256 + 86}, {6, 84}, {23, 72}, {19, 85}, {0x40, 0}};
    for (const Case &c : cases) {
        const auto r =
            GuestCall().d(0, 0xABCD0000u | c.team).a(0, 0x123456).run(0x011464, func_011464);
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0000u | c.strength) << int(c.team);
        EXPECT_EQ(r.after.cpu.A[0], 0x123456u);
        for (int i = 1; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    }
}

}  // namespace
}  // namespace game_season
