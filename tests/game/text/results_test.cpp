// Results by chance of the season's open fixtures and the team name text,
// with doubles for the round locator and the random numbers.
#include <deque>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/interpreter_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

// Runs the routines that play out a season's round by chance, and the one that builds a team's
// name text. func_013826 turns two teams and two draws into points, func_013776 plays one step of
// the round's open fixtures, and func_01373C finishes the whole round. The tests put ROM data in
// place before install() and the season and fixtures, which live in guest RAM, after it. Draws
// come from the g_draws queue and their bounds go to g_bounds, so a test fixes the chance and can
// check the order in which it was used.
constexpr uint32_t kFixtures = 0xFF3000;  // the located round's team bytes

std::deque<uint16_t> g_draws;
std::vector<uint16_t> g_bounds;
uint16_t g_fixture_count;
int g_locates;

// The random numbers: the next queued draw, its bound noted; D0.w only.
void stand_in_random() {
    // The bound arrives in the same register that returns the draw, so it has to be noted first.
    g_bounds.push_back(static_cast<uint16_t>(g_cpu.D[0]));
    // An empty queue gives 0, which lets a test run many steps without queueing a draw for each.
    uint16_t v = 0;
    if (!g_draws.empty()) {
        v = g_draws.front();
        g_draws.pop_front();
    }
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | v;
    recomp_rts();
}

// The round locator: count, fixtures and result area of the test round.
void stand_in_locate() {
    ++g_locates;
    // The fixture count goes into D0 and the two addresses into A0 and A1; fixture() fills the
    // same places, so the routine sees what the test wrote.
    g_cpu.D[0] = g_fixture_count;
    g_cpu.A[0] = kFixtures;
    g_cpu.A[1] = ram::kBatteryResults;
    recomp_rts();
}

class Results : public Interpreter {
protected:
    void SetUp() override {
        Interpreter::SetUp();
        g_draws.clear();
        g_bounds.clear();
        g_locates = 0;
        g_fixture_count = 0;
        table.add(0x01C09C, stand_in_random)
            .add(0x0115B8, stand_in_locate)
            .add(0x013826, func_013826)
            .add(0x013776, func_013776);
        // Entry i holds 100 + i, so the points returned tell which entry was read: 119 means entry
        // 19.
        for (int i = 0; i < 30; ++i) rom.put8(rom::kPointsTable + i, static_cast<uint8_t>(100 + i));
    }
    // The table holds 28 first ratings and then 28 second ones, so a team's two bytes lie 28
    // apart. This ROM data has to be set before install().
    void ratings(int team, uint8_t a, uint8_t b) {
        rom.put8(rom::kRatingTable + team, a).put8(rom::kRatingTable + 28 + team, b);
    }
    void season(uint16_t mode, uint16_t round) {
        m68k_write16(ram::kSetupMode, mode);
        m68k_write16(ram::kCurrentRound, round);
    }
    // Fixture i: teams, status, counter and score pair.
    void fixture(int i, uint8_t first, uint8_t second, uint8_t status, int8_t counter,
                 uint8_t score1 = 0xFF, uint8_t score2 = 0xFF) {
        m68k_write8(kFixtures + 2 * i, first);
        m68k_write8(kFixtures + 2 * i + 1, second);
        m68k_write8(ram::kFixtureStatus + i, status);
        m68k_write8(ram::kQuarterCounters + i, static_cast<uint8_t>(counter));
        m68k_write8(ram::kSeasonScores + 2 * i, score1);
        m68k_write8(ram::kSeasonScores + 1 + 2 * i, score2);
        // 0xFF marks a result as not written. A fixture has four bytes here, with the two sides'
        // scores at 0 and 2.
        m68k_write8(ram::kBatteryResults + 4 * i, 0xFF);
        m68k_write8(ram::kBatteryResults + 4 * i + 2, 0xFF);
    }
    static uint8_t status(int i) { return m68k_read8(ram::kFixtureStatus + i); }
    static int8_t counter(int i) {
        return static_cast<int8_t>(m68k_read8(ram::kQuarterCounters + i));
    }
    static uint8_t score(int i, int side) { return m68k_read8(ram::kSeasonScores + 2 * i + side); }
    static uint8_t result(int i, int side) {
        return m68k_read8(ram::kBatteryResults + 4 * i + 2 * side);
    }
};

// A team's base is 53 less its own first rating plus the opponent's second, kept in a byte: 53 - 0
// + 27 = 80, and 53 - 56 wraps to 253. The product with the draw keeps 16 bits, so 255 x 323 =
// 82365 becomes 16829. That is close to 53 x 323 = 17119, and both end at entry 19.
TEST_F(Results, QuarterPointsScaleTheDrawByTheRatings) {
    struct Case {
        uint8_t a1, b1, a2, b2;  // ratings A and B of team 3 and team 9
        uint16_t r1, r2;
        int index1, index2;
    } cases[] = {
        {53, 0, 53, 0, 323, 323, 0, 0},    // bases 0 whatever the draw
        {0, 0, 0, 0, 0, 0, 0, 0},          // draws 0 whatever the base
        {0, 27, 0, 27, 323, 323, 29, 29},  // base 80: the last entry
        {0, 0, 53, 202, 323, 323, 19, 0},  // base 255: the product loses its top
        {56, 0, 0, 0, 323, 100, 18, 5},    // 53 - 56 wraps to 253
    };
    for (const Case &c : cases) {
        SetUp();
        ratings(3, c.a1, c.b1);
        ratings(9, c.a2, c.b2);
        install();
        g_draws = {c.r1, c.r2};
        const auto r = GuestCall().d(0, 3).d(1, 9).run(0x013826, func_013826);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 100u + c.index1) << c.r1;
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 100u + c.index2) << c.r2;
        // Both points draws ask for the bound 324, so 323 is the largest draw that can come.
        EXPECT_EQ(g_bounds, (std::vector<uint16_t>{324, 324}));
        // D0 and D1 carry the results; the other data registers and A0 to A6 must come back
        // unchanged.
        for (int d = 2; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
        for (int a = 0; a < 7; ++a) EXPECT_EQ(r.after.cpu.A[a], r.before.cpu.A[a]);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Results, BaseOfEightyOneReadsTheFirstRatingByte) {
    ratings(0, 0x00, 0);
    ratings(3, 0, 0);
    // This rating gives team 3 a base of 53 - 0 + 28 = 81, one more than the 80 that reaches entry
    // 29, the last of the points table.
    ratings(9, 0, 28);
    install();
    g_draws = {323, 0};
    const auto r = GuestCall().d(0, 3).d(1, 9).run(0x013826, func_013826);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF,
              m68k_read8(rom::kRatingTable));  // entry 30 is rating A of team 0
}

// A number of 28 or more is replaced by a draw below 28, the first team before the second and both
// before the points. 0xFFFF must count as large, so the comparison is unsigned.
TEST_F(Results, TeamsOutsideTheLeagueAreDrawnFirst) {
    struct Case {
        uint16_t first, second;
        std::vector<uint16_t> bounds;
    } cases[] = {
        {3, 9, {324, 324}},
        {28, 9, {28, 324, 324}},
        {3, 0xFE, {28, 324, 324}},
        {0xFFFF, 28, {28, 28, 324, 324}},
    };
    for (const Case &c : cases) {
        SetUp();
        // Team 5 rates so that its base against team 6 is 80.
        ratings(5, 0, 0);
        ratings(6, 0, 27);
        install();
        g_draws.clear();
        // The queue has to follow the order of use: replacement teams first, then the two points
        // draws.
        if (c.first >= 28) g_draws.push_back(5);
        if (c.second >= 28) g_draws.push_back(6);
        g_draws.push_back(323);
        g_draws.push_back(323);
        const auto r = GuestCall().d(0, c.first).d(1, c.second).run(0x013826, func_013826);
        EXPECT_EQ(g_bounds, c.bounds) << c.first << " " << c.second;
        // With both teams replaced, teams 5 and 6 are known to have played: 53 - 0 + 27 = 80 and
        // the draw 323 give entry 29, hence 129.
        if (c.first >= 28 && c.second >= 28) {
            EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 129u);  // base 80 from teams 5 and 6
        }
    }
}

// Status 0 is open and any other status here is skipped. A negative counter just moves towards 0,
// counters 0 to 3 play a quarter, and 4 plays no more. The step from 3 to 4 also sets status 2 and
// copies the scores to the results.
TEST_F(Results, StepPlaysOneQuarterOfEveryOpenFixture) {
    struct Case {
        const char *name;
        uint8_t status;
        int8_t counter;
        uint8_t score1, score2;
        // after the step
        uint8_t status_after;
        int8_t counter_after;
        uint8_t score1_after, score2_after, result1, result2;
    } cases[] = {
        {"waiting", 0, -9, 0xFF, 0xFF, 0, -8, 0xFF, 0xFF, 0xFF, 0xFF},
        {"first quarter", 0, 0, 0xFF, 0xFF, 0, 1, 7, 2, 0xFF, 0xFF},
        {"from a score of $FF", 0, 1, 0xFF, 9, 0, 2, 7, 2, 0xFF, 0xFF},
        {"third quarter", 0, 2, 10, 20, 0, 3, 17, 22, 0xFF, 0xFF},
        {"fourth quarter", 0, 3, 10, 20, 2, 4, 17, 22, 17, 22},
        {"fourth quarter level", 0, 3, 15, 20, 2, 4, 22, 25, 22, 25},
        {"wraps", 0, 3, 250, 0, 2, 4, 1, 2, 1, 2},
        {"finished", 0, 4, 1, 2, 0, 4, 1, 2, 0xFF, 0xFF},
        {"result in", 2, 1, 1, 2, 2, 1, 1, 2, 0xFF, 0xFF},
        {"status 1", 1, 1, 1, 2, 1, 1, 1, 2, 0xFF, 0xFF},
    };
    // Scores are bytes, so 250 + 7 becomes 1. A first score of 0xFF restarts both sides from 0,
    // which is why the 9 beside it is lost. A level end such as 15 + 7 against 20 + 2 gives the
    // second team 3 more, 22 to 25.
    for (const Case &c : cases) {
        SetUp();
        // Bases of 53 on both sides: draw 323 gives entry 19, draw 90
        // entry 5.
        ratings(3, 0, 0);
        ratings(9, 0, 0);
        // These two entries replace the 100 + i filled in by SetUp, so they must come after it and
        // before install().
        rom.put8(rom::kPointsTable + 19, 7).put8(rom::kPointsTable + 5, 2);
        install();
        season(2, 4);
        g_fixture_count = 1;
        fixture(0, 3, 9, c.status, c.counter, c.score1, c.score2);
        g_draws = {323, 90};
        const auto r = GuestCall().run(0x013776, func_013776);
        EXPECT_EQ(status(0), c.status_after) << c.name;
        EXPECT_EQ(counter(0), c.counter_after) << c.name;
        EXPECT_EQ(score(0, 0), c.score1_after) << c.name;
        EXPECT_EQ(score(0, 1), c.score2_after) << c.name;
        EXPECT_EQ(result(0, 0), c.result1) << c.name;
        EXPECT_EQ(result(0, 1), c.result2) << c.name;
        for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]) << c.name;
    }
}

// Mode 0 or round 0xFFFF means there is no season. Both routines must then return before they call
// the locator, leaving fixtures and data registers as they were.
TEST_F(Results, NoSeasonChangesNothing) {
    for (auto [mode, round] : {std::pair<uint16_t, uint16_t>{0, 4}, {2, 0xFFFF}}) {
        SetUp();
        install();
        season(mode, round);
        g_fixture_count = 2;
        fixture(0, 3, 9, 0, 0);
        fixture(1, 4, 8, 0, 2, 1, 1);
        for (auto routine :
             {std::pair<uint32_t, RecompRoutine>{0x013776, func_013776}, {0x01373C, func_01373C}}) {
            const auto r = GuestCall().d(0, 0x1234).run(routine.first, routine.second);
            for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
            EXPECT_TRUE(r.returned_to_slot());
        }
        for (int i = 0; i < 2; ++i) EXPECT_EQ(status(i), 0);
        EXPECT_EQ(counter(0), 0);
        EXPECT_EQ(counter(1), 2);
        EXPECT_EQ(score(0, 0), 0xFF);
        EXPECT_EQ(score(1, 0), 1);
        EXPECT_EQ(g_locates, 0);
    }
}

TEST_F(Results, StepVisitsTheFixturesLastFirst) {
    // The order shows in the bounds: the 28 for the empty slot of fixture 1 comes before any
    // points draw, so fixture 0 is played after it.
    install();
    season(2, 20);
    g_fixture_count = 3;
    fixture(0, 3, 9, 0, 0);
    fixture(1, 0xFE, 9, 0, 0);
    fixture(2, 4, 8, 2, 1, 5, 6);
    g_draws = {0, 0, 5, 0, 0};
    GuestCall().run(0x013776, func_013776);
    // Fixture 2 is skipped; fixture 1 draws a team for its empty slot
    // first, then fixture 0 draws its two points.
    EXPECT_EQ(g_bounds, (std::vector<uint16_t>{28, 324, 324, 324, 324}));
    EXPECT_EQ(g_locates, 3);
    EXPECT_EQ(counter(2), 1);
    EXPECT_EQ(counter(1), 1);
    EXPECT_EQ(counter(0), 1);
    // The drawn team is used for this quarter alone. As the slot stays 0xFE, the next step draws a
    // team again.
    EXPECT_EQ(m68k_read8(kFixtures + 2), 0xFE);  // the fixture list keeps its slot
}

// From -9 it takes nine steps to reach 0, the tenth plays the first quarter and the thirteenth the
// fourth. A start at -1 waits one step, so it plays at step 2 and finishes at step 5.
TEST_F(Results, WaitingFixtureFinishesAtItsThirteenthStep) {
    struct Case {
        int8_t start;
        int first_quarter, finished;
    } cases[] = {{-9, 10, 13}, {0, 1, 4}, {-1, 2, 5}};
    for (const Case &c : cases) {
        SetUp();
        install();
        season(2, 0);
        g_fixture_count = 1;
        fixture(0, 3, 9, 0, c.start);
        int first = 0, done = 0;
        // The limit of 20 makes a fixture that never finishes fail the test instead of hanging it.
        for (int step = 1; step <= 20 && !done; ++step) {
            g_draws = {0, 0};
            GuestCall().run(0x013776, func_013776);
            // The score leaves 0xFF with the first quarter played, so this keeps the first step at
            // which that is seen.
            if (!first && score(0, 0) != 0xFF) first = step;
            if (status(0) == 2) done = step;
        }
        EXPECT_EQ(first, c.first_quarter) << int(c.start);
        EXPECT_EQ(done, c.finished) << int(c.start);
    }
}

TEST_F(Results, RoundIsFinishedWholeAndRegistersKept) {
    // With entry 0 worth nothing, the draws of 0 from the empty queue leave both sides at 0, which
    // forces the level ending.
    rom.put8(rom::kPointsTable, 0);
    install();
    season(2, 7);
    g_fixture_count = 3;
    // This fixture needs 13 steps and fixture 2 only four, so the routine has to go on until the
    // slowest is done without touching those already finished.
    fixture(0, 3, 9, 0, -9);
    fixture(1, 4, 8, 2, 4, 30, 10);
    fixture(2, 5, 6, 0, 0);
    GuestCall call;
    // Each data register gets its own value, repeated in all four bytes, so a swapped or partly
    // restored register would show.
    for (int d = 0; d < 8; ++d) call.d(d, 0x01010101u * (d + 1));
    const auto r = call.run(0x01373C, func_01373C);
    for (int i : {0, 2}) {
        EXPECT_EQ(status(i), 2) << i;
        EXPECT_EQ(counter(i), 4) << i;
        // Level scores from draws of 0: the second team wins by 3.
        EXPECT_EQ(result(i, 0), 0) << i;
        EXPECT_EQ(result(i, 1), 3) << i;
    }
    EXPECT_EQ(result(1, 0), 0xFF);  // booked before, not rewritten
    for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
    for (int a = 0; a < 7; ++a) EXPECT_EQ(r.after.cpu.A[a], r.before.cpu.A[a]);
    EXPECT_TRUE(r.returned_to_slot());
}

// An open fixture with counter 4 is neither played nor closed by a step, so its status never
// becomes 2. The round must therefore not wait for every fixture to finish, and returning at all
// is the main point here.
TEST_F(Results, FixtureThatCannotFinishEndsTheRound) {
    install();
    season(2, 7);
    g_fixture_count = 2;
    fixture(0, 3, 9, 0, 0);
    fixture(1, 4, 8, 0, 4);  // open but already at its fourth quarter
    const auto r = GuestCall().run(0x01373C, func_01373C);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(status(0), 2);  // the others are still played out
    // A round without fixtures must return as well.
    g_fixture_count = 0;
    const auto empty = GuestCall().run(0x01373C, func_01373C);
    EXPECT_TRUE(empty.returned_to_slot());
}

class TeamName : public Interpreter {
protected:
    // Team t's entry at $030000 + $40 t, its name 32 bytes further.
    void team(int t, const Bytes &name, uint16_t suffix) {
        // Team 0x85 has its entry at 0x030000 + 0x40 x 0x85 = 0x032140. The word at +2 is the
        // offset of the name and the word at +6 is the suffix number.
        const uint32_t entry = 0x030000 + 0x40 * t;
        rom.put32(0x0024D8 + 4 * t, entry);
        rom.put16(entry + 2, 0x20).put16(entry + 6, suffix);
        rom.put_bytes(entry + 0x20, record(name));
    }
    // The length word counts its own two bytes, so the characters run from offset 2 up to the
    // length: BEARS is stored with length 7.
    std::string text() const {
        const uint16_t n = r16(ram::kTeamTextLength);
        std::string s;
        for (uint16_t i = 2; i < n; ++i)
            s += static_cast<char>(m68k_read8(ram::kTeamTextLength + i));
        return s;
    }
};

// Zero bytes are dropped wherever they stand in the name. Suffix 0 adds nothing, 1 adds a space
// and AT, and the others add a space and two digits. For 120 the tens are 12, and '0' + 12 is the
// character '<'.
TEST_F(TeamName, NameWithoutZerosAndItsSuffix) {
    struct Case {
        Bytes name;
        uint16_t suffix;
        std::string text;
    } cases[] = {
        {{'B', 'E', 'A', 'R', 'S'}, 0, "BEARS"},
        {{'B', 0, 'E', 'A', 'R', 'S', 0, 0}, 0, "BEARS"},
        {{'O', 'X'}, 1, "OX AT"},
        {{'O', 'X', 0}, 7, "OX 07"},
        {{'O', 'X'}, 93, "OX 93"},
        {{}, 0, ""},
        {{}, 120, " <0"},  // past 99 the first digit leaves the digits
    };
    for (const Case &c : cases) {
        SetUp();
        team(0x85, c.name, c.suffix);
        install();
        // D0 carries noise above the team number, and D1 and A0 hold arbitrary values, because all
        // three must come back unchanged.
        const auto r =
            GuestCall().d(0, 0xABCD0085).d(1, 0x55).a(0, 0x1234).run(0x0136CC, func_0136CC);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(r16(ram::kTeamTextLength), 2 + c.text.size());
        EXPECT_EQ(r.after.cpu.A[1], 0xFFE324u);
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0085u);
        EXPECT_EQ(r.after.cpu.D[1], 0x55u);
        EXPECT_EQ(r.after.cpu.A[0], 0x1234u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace interpreter_test
