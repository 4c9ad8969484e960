// The season starts of set-up modes 2 to 5: what each leaves in battery
// RAM and work RAM, the mode-3 placement of the first team and the bracket
// draw's rules, with the bounds on draws the data cannot satisfy.
#include <algorithm>
#include <set>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/season_screens/screens_fixture.h"

namespace screens_test {
namespace {

class Starts : public ScreensTest {
protected:
    // Battery RAM holds its bytes at every second address, so entry k is at offset 2k; the work
    // RAM bracket below is packed, one byte per slot.
    static uint8_t seed(int k) { return ram8(ram::kBatterySeedTeams + 2 * k); }
    static uint8_t slot(int n) { return ram8(ram::kBracket + n); }
    // Identities equal to the team numbers; teams from first_b on in group B.
    void groups(int low, int high, int first_b) {
        // A table value of 2 means group A and 3 means group B. groups(29, 40, 35) puts 29 to 34
        // in A and 35 to 40 in B.
        for (int t = low; t <= high; ++t) rom_.put8(rom::kTeamGroupTable + t, t >= first_b ? 3 : 2);
    }
};

TEST_F(Starts, ModeTwoResetsTheSeasonAndKeepsSeedsAndCounters) {
    // Each entry gets a different value, so a seed that is cleared or moved to another entry shows
    // up in the checks below.
    for (int k = 0; k < 12; ++k) put8(ram::kBatterySeedTeams + 2 * k, static_cast<uint8_t>(40 + k));
    for (int k = 0; k < 12; ++k) put8(ram::kBatterySeedValues + 2 * k, static_cast<uint8_t>(k));
    for (int i = 0; i < 14; ++i) put8(ram::kQuarterCounters + i, static_cast<uint8_t>(i));
    for (int i = 0; i < 14; ++i) put8(ram::kFixtureStatus + i, 2);
    put16(ram::kCurrentRound, 9);
    g_seen.draws = {7};
    GuestCall().run(0x012DF2, func_012DF2);
    EXPECT_EQ(ram16(ram::kCurrentRound), 0);
    // $FF marks a result that is not there yet; 0 would be a real score, which the bracket draw
    // below relies on for its 0 to 0 league.
    for (uint32_t a = ram::kBatteryResults; a < ram::kBatteryBracketResults; a += 2)
        ASSERT_EQ(ram8(a), 0xFF) << std::hex << a;
    // $FE is an empty bracket slot, and the work RAM bracket and its battery copy must agree on it
    // for all 22 slots.
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(ram8(ram::kBatteryBracketResults + 2 * i), 0xFF);
        EXPECT_EQ(slot(i), 0xFE);
        EXPECT_EQ(ram8(ram::kBatteryBracket + 2 * i), 0xFE);
    }
    for (int k = 0; k < 12; ++k) EXPECT_EQ(seed(k), 40 + k);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(ram8(ram::kBatterySeedValues + 2 * k), k);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(ram8(ram::kQuarterCounters + i), i);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(ram8(ram::kFixtureStatus + i), 0);
    EXPECT_EQ(ram8(ram::kBatterySchedule), 7);
    // One random call with bound 10 picks the schedule set; a second bound here would mean that
    // the start drew for something else as well.
    EXPECT_EQ(g_seen.bounds, std::vector<uint16_t>{10});
    EXPECT_EQ(stand_ins().count(0x0121BE), 1) << "the round screen follows";
}

// Mode 3: the league by chance, round by round; the seeding stand-in puts
// the first team (team 0) in the slots listed, one seeding after another.
struct PlacementCase {
    const char *name;
    uint8_t team;
    // Each entry after the first stands for one turned result, so in the cases below slots is one
    // longer than draws.
    std::vector<int> slots;       // T's seed slot per seeding, -1 none
    std::vector<uint16_t> draws;  // the round draws of the turns
    int turned_round;             // whose fixture 0 is turned, -1 none
};

class ModeThree : public Starts, public ::testing::WithParamInterface<PlacementCase> {};

// The hooks replace the league: on_complete writes the scores of a round and on_advance writes the
// seeds once the round reaches 18. The routine then has to turn one result and seed again for as
// long as the first team is unseeded or waits in a slot that skips round 18.
TEST_P(ModeThree, TurnsResultsUntilTheFirstTeamPlaysTheFirstRound) {
    const PlacementCase &c = GetParam();
    put16(ram::kTeamNumberSide1, c.team);
    int seeding = 0;
    // A round takes 56 bytes, 14 fixtures of 4, with the first side's score at +0 and the second's
    // at +2. Fixture 3 of round 5 is at 280 + 12 = 292 and 294.
    g_seen.on_complete = [] {
        const uint16_t r = ram16(ram::kCurrentRound);
        for (int f = 0; f < 14; ++f) {
            put8(ram::kBatteryResults + 56 * r + 4 * f, 3);
            put8(ram::kBatteryResults + 2 + 56 * r + 4 * f, 1);
        }
    };
    g_seen.on_advance = [&] {
        // The hook runs after the round was raised, so the first 17 calls stop here and the
        // eighteenth is the first seeding.
        if (ram16(ram::kCurrentRound) != 18) return;
        // The index stays on the last entry, so a surplus seeding reads within the vector and is
        // reported by the count check after the run.
        const size_t i = std::min(static_cast<size_t>(seeding), c.slots.size() - 1);
        const int s = c.slots[i];
        ++seeding;
        // The fillers 50 to 61 differ from the teams 0 and 1 of the cases, so the first team is
        // seeded only where the case puts it.
        for (int k = 0; k < 12; ++k)
            put8(ram::kBatterySeedTeams + 2 * k, static_cast<uint8_t>(50 + k));
        if (s >= 0) put8(ram::kBatterySeedTeams + 2 * s, c.team);
    };
    g_seen.draws = {4};  // the schedule set
    for (uint16_t d : c.draws) g_seen.draws.push_back(d);
    for (int i = 0; i < 14; ++i) put8(ram::kQuarterCounters + i, 0x80);
    GuestCall().run(0x012E56, func_012E56);
    EXPECT_EQ(stand_ins().count(0x01373C), 18) << c.name;
    // The eighteenth advance already is the first seeding, so only the later ones add calls: slots
    // {0, 5} give 18 + 2 - 1 = 19.
    EXPECT_EQ(stand_ins().count(0x0110DE), 18 + static_cast<int>(c.slots.size()) - 1) << c.name;
    EXPECT_EQ(seeding, static_cast<int>(c.slots.size())) << c.name;
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(ram8(ram::kQuarterCounters + i), 0) << "counters cleared";
    for (int r = 0; r < 18; ++r) {
        // Turning swaps the two scores, 3 to 1 into 1 to 3, and must leave the other rounds as the
        // hook wrote them.
        const bool turned = r == c.turned_round;
        EXPECT_EQ(ram8(ram::kBatteryResults + 56 * r), turned ? 1 : 3) << c.name << " round " << r;
        EXPECT_EQ(ram8(ram::kBatteryResults + 2 + 56 * r), turned ? 3 : 1)
            << c.name << " round " << r;
    }
    EXPECT_EQ(stand_ins().count(0x0121BE), 1);
}

// In waiting_seed_loses_one team 0 is first seeded in slot 0, draw 5 picks round 5, its 3 to 1
// becomes 1 to 3, and the second seeding puts it in slot 5, which plays. The -1 in the last case
// leaves the team out of the seeds, so there a loss is turned into a win.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeThree,
    ::testing::Values(PlacementCase{"seeded_to_play", 0, {2}, {}, -1},
                      PlacementCase{"last_slot_plays", 0, {11}, {}, -1},
                      // Slot 0 waits: a won result of round 5 is turned.
                      PlacementCase{"waiting_seed_loses_one", 0, {0, 5}, {5}, 5},
                      PlacementCase{"slot_four_waits", 0, {4, 7}, {12}, 12},
                      // Team 1, second in fixture 0, lost 3 to 1: turned to a win.
                      PlacementCase{"unseeded_wins_one", 1, {-1, 6}, {9}, 9}),
    [](const auto &info) { return std::string(info.param.name); });

// The draws are set 4, then rounds 0 and 17, which do not list team 1, then round 3, which does.
// The two misses must cost a draw each without changing a score or seeding again.
TEST_F(Starts, ADrawnRoundWithoutTheTeamCostsOneMoreDraw) {
    // Team 1 plays only in round 3 of set 4 (the others list teams 30..57).
    for (int r = 0; r < 18; ++r)
        for (int f = 0; f < 14; ++f)
            schedule(4, r, f, static_cast<uint8_t>(30 + 2 * f), static_cast<uint8_t>(31 + 2 * f));
    schedule(4, 3, 6, 40, 1);
    install();
    put16(ram::kTeamNumberSide1, 1);
    int seeding = 0;
    g_seen.on_complete = [] {
        const uint16_t r = ram16(ram::kCurrentRound);
        for (int f = 0; f < 14; ++f) {
            put8(ram::kBatteryResults + 56 * r + 4 * f, 0);
            put8(ram::kBatteryResults + 2 + 56 * r + 4 * f, 2);
        }
    };
    g_seen.on_advance = [&] {
        if (ram16(ram::kCurrentRound) != 18) return;
        for (int k = 0; k < 12; ++k)
            put8(ram::kBatterySeedTeams + 2 * k, static_cast<uint8_t>(50 + k));
        put8(ram::kBatterySeedTeams + 2 * 1, 1);  // a waiting seed
        // The increment yields the old count, so the first seeding leaves team 1 waiting in slot 1
        // and the second moves it to slot 2, with 60 filling slot 1.
        if (seeding++)
            put8(ram::kBatterySeedTeams + 2 * 2, 1), put8(ram::kBatterySeedTeams + 2 * 1, 60);
    };
    g_seen.draws = {4, 0, 17, 3};
    GuestCall().run(0x012E56, func_012E56);
    EXPECT_EQ(seeding, 2);
    // Team 1 second, 0 to 2: a win, turned into a loss.
    EXPECT_EQ(ram8(ram::kBatteryResults + 56 * 3 + 4 * 6), 2);
    EXPECT_EQ(ram8(ram::kBatteryResults + 2 + 56 * 3 + 4 * 6), 0);
    // Bound 10 belongs to the schedule set and each 18 to a round draw, the two misses included.
    EXPECT_EQ(g_seen.bounds, (std::vector<uint16_t>{10, 18, 18, 18}));
}

// Team 99 is in no seed slot and no fixture, so no round draw can succeed. The search has to give
// up and still go on to the round screen; the test asks for more than 100 random calls but does
// not fix the exact limit.
TEST_F(Starts, ATeamWithoutLeagueFixturesEndsTheStartAfterABoundedSearch) {
    put16(ram::kTeamNumberSide1, 99);
    g_seen.on_advance = [] {
        if (ram16(ram::kCurrentRound) != 18) return;
        for (int k = 0; k < 12; ++k)
            put8(ram::kBatterySeedTeams + 2 * k, static_cast<uint8_t>(50 + k));
    };
    GuestCall().run(0x012E56, func_012E56);
    EXPECT_EQ(stand_ins().count(0x0121BE), 1) << "the round screen still follows";
    EXPECT_EQ(ram16(ram::kCurrentRound), 18);
    EXPECT_EQ(stand_ins().count(0x0110DE), 18) << "nothing turned, no new seeding";
    EXPECT_GT(g_seen.bounds.size(), 100u);
}

// Modes 4 and 5: teams of the range, distinct identities, each in a slot
// of its group, the first team playing round 18.
struct DrawCase {
    const char *name;
    RecompRoutine entry;
    uint32_t address;
    // Both ends of the range are included, and first_b is the lowest team of group B.
    int low, high, first_b;
    uint16_t first_team;
};

class Draw : public Starts, public ::testing::WithParamInterface<DrawCase> {};

// Runs without queued draws, so the checks are rules that hold for whichever teams come out. The
// decided fixture starts at 5 to show that the start clears it.
TEST_P(Draw, TwelveSeedsByGroupWithTheFirstTeamPlaying) {
    const DrawCase &c = GetParam();
    groups(c.low, c.high, c.first_b);
    install();
    put16(ram::kTeamNumberSide1, c.first_team);
    put16(ram::kDecidedFixture, 5);
    GuestCall().run(c.address, c.entry);
    EXPECT_EQ(ram16(ram::kCurrentRound), 18);
    EXPECT_EQ(ram16(ram::kDecidedFixture), 0);
    EXPECT_LT(ram8(ram::kBatterySchedule), 10);
    std::set<int> teams;
    bool first_plays = false;
    for (int k = 0; k < 12; ++k) {
        const int t = seed(k);
        EXPECT_GE(t, c.low);
        EXPECT_LE(t, c.high);
        teams.insert(t);
        const bool group_a = t < c.first_b;
        // Group A owns seed slots 0 to 2 and 6 to 8, group B 3 to 5 and 9 to 11.
        const bool slot_a = k <= 2 || (k >= 6 && k <= 8);
        EXPECT_EQ(group_a, slot_a) << c.name << " slot " << k << " team " << t;
        // Seeds 0, 1, 3 and 4 wait, so the first team must be in one of the other eight to play
        // round 18.
        if (t == c.first_team && k != 0 && k != 1 && k != 3 && k != 4) first_plays = true;
        EXPECT_EQ(ram8(ram::kBatterySeedValues + 2 * k), 99 - k);
    }
    EXPECT_EQ(teams.size(), 12u);
    EXPECT_TRUE(first_plays);
    for (uint32_t a = ram::kBatteryResults; a < ram::kBatteryBracketResults; a += 2)
        ASSERT_EQ(ram8(a), 0) << "played 0 to 0";
    // Each pair is a bracket slot and the seed it takes. Slots 0 to 7 hold the eight seeds that
    // play round 18, and 9, 11, 13 and 15 hold the waiting seeds 0, 1, 3 and 4.
    const int pairs[12][2] = {{0, 8},  {1, 2}, {2, 7}, {3, 6},  {4, 11}, {5, 5},
                              {6, 10}, {7, 9}, {9, 0}, {11, 1}, {13, 3}, {15, 4}};
    for (const auto &p : pairs) EXPECT_EQ(slot(p[0]), seed(p[1])) << "slot " << p[0];
    for (int n : {8, 10, 12, 14, 16, 17, 18, 19, 20, 21}) EXPECT_EQ(slot(n), 0xFE);
    for (int n = 0; n < 22; ++n) {
        EXPECT_EQ(ram8(ram::kBatteryBracket + 2 * n), slot(n));
        EXPECT_EQ(ram8(ram::kBatteryBracketResults + 2 * n), 0xFF);
    }
    EXPECT_EQ(g_seen.bounds.front(), 10);
    // After the schedule set each draw is an offset into the team range, so its bound is the range
    // size: 12 for 29 to 40 and 38 for 42 to 79.
    for (size_t i = 1; i < g_seen.bounds.size(); ++i)
        ASSERT_EQ(g_seen.bounds[i], c.high - c.low + 1);
    EXPECT_EQ(stand_ins().count(0x0121BE), 1);
}

// Mode 5 has exactly twelve teams, six per group, so each must be placed and late slots reject
// many draws; mode 4 picks twelve of 38. First teams 33 and 40 cover both groups.
INSTANTIATE_TEST_SUITE_P(
    Cases, Draw,
    ::testing::Values(DrawCase{"mode_5", func_012FDE, 0x012FDE, 29, 40, 35, 33},
                      DrawCase{"mode_5_group_b_team", func_012FDE, 0x012FDE, 29, 40, 35, 40},
                      DrawCase{"mode_4", func_012FEA, 0x012FEA, 42, 79, 60, 42}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Starts, SharedIdentitiesAreNeverBothDrawn) {
    groups(42, 79, 60);
    // Teams 42 and 43 share identity 42, as do 60 and 61.
    team(43, "T43", 0, 42);
    team(61, "T61", 0, 60);
    install();
    put16(ram::kTeamNumberSide1, 50);
    for (int run = 0; run < 20; ++run) {
        g_seen.bounds.clear();
        GuestCall().run(0x012FEA, func_012FEA);
        std::set<int> teams;
        for (int k = 0; k < 12; ++k) teams.insert(seed(k));
        // One team of a pair may be drawn; the check fails when both are.
        EXPECT_FALSE(teams.count(42) && teams.count(43));
        EXPECT_FALSE(teams.count(60) && teams.count(61));
    }
}

// Draws are offsets from team 29. After 3 for the schedule set, 6 gives 35, 0 gives 29 twice, 1
// gives 30, and the final 2 gives 31, the first team, for slot 2, which plays.
TEST_F(Starts, TheDrawRejectsByDrawingAgainForTheSameSlot) {
    groups(29, 40, 35);
    install();
    put16(ram::kTeamNumberSide1, 31);
    // Slot 0: 35 (group B) rejected, then 29; slot 1: 29 again rejected, 30.
    g_seen.draws = {3, 6, 0, 0, 1, 2};
    GuestCall().run(0x012FDE, func_012FDE);
    EXPECT_EQ(seed(0), 29);
    EXPECT_EQ(seed(1), 30);
}

struct BoundCase {
    const char *name;
    int first_b;  // every team of 29..40 from here on is in group B
    uint16_t first_team;
};

class DrawBound : public Starts, public ::testing::WithParamInterface<BoundCase> {};

// Each case makes one rule impossible: with first_b 99 group B is empty, with 36 it has five teams
// for six slots, and first team 50 lies outside 29 to 40.
TEST_P(DrawBound, ARangeThatCannotSatisfyTheDrawStillEndsWithACompleteBracket) {
    const BoundCase &c = GetParam();
    groups(29, 40, c.first_b);
    install();
    put16(ram::kTeamNumberSide1, c.first_team);
    GuestCall().run(0x012FDE, func_012FDE);
    EXPECT_EQ(stand_ins().count(0x0121BE), 1) << c.name;
    // Groups and distinct teams are not checked here, since the data may rule them out; what must
    // still hold is the range, the bracket layout and its battery copy.
    for (int k = 0; k < 12; ++k) {
        EXPECT_GE(seed(k), 29) << c.name;
        EXPECT_LE(seed(k), 40) << c.name;
    }
    const int pairs[12][2] = {{0, 8},  {1, 2}, {2, 7}, {3, 6},  {4, 11}, {5, 5},
                              {6, 10}, {7, 9}, {9, 0}, {11, 1}, {13, 3}, {15, 4}};
    for (const auto &p : pairs) EXPECT_EQ(slot(p[0]), seed(p[1])) << c.name;
    for (int n = 0; n < 22; ++n) EXPECT_EQ(ram8(ram::kBatteryBracket + 2 * n), slot(n)) << c.name;
    EXPECT_EQ(ram16(ram::kCurrentRound), 18);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawBound,
                         ::testing::Values(BoundCase{"no_group_b", 99, 30},
                                           BoundCase{"five_in_group_b", 36, 30},
                                           BoundCase{"first_team_outside", 35, 50}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens_test
