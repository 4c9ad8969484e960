// The standings table: results counted from battery RAM up to the current
// league round, winning percentages and the ranking, with a double for the
// round locator.
#include <algorithm>
#include <map>
#include <tuple>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/interpreter_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kRoundFixtures = 0xFF4000;  // 28 bytes a round

// One game; points1 belongs to the first team and points2 to the second.
struct Fixture {
    uint8_t first, second, points1, points2;
};

std::map<int, uint16_t> g_counts;  // fixtures of each located round
std::vector<uint16_t> g_located;
int g_pages;

// Takes the round from the low word of D0 and replaces the whole register with the fixture count,
// 0 for a round no test has set. For round 2, A0 becomes 0xFF4038 and A1 0x20007B.
void stand_in_locate() {
    const uint16_t r = static_cast<uint16_t>(g_cpu.D[0]);
    g_located.push_back(r);
    g_cpu.D[0] = g_counts.count(r) ? g_counts[r] : 0;
    g_cpu.A[0] = kRoundFixtures + 28u * r;
    g_cpu.A[1] = 0x20000B + 56u * r;
    recomp_rts();
}

// Marks the end of the computation; tests expect it to be reached exactly once per run.
void stand_in_pages() {
    ++g_pages;
    recomp_rts();
}

struct Record {
    int team, wins, losses, ties, percentage, scored, allowed;
    bool operator==(const Record &) const = default;
};
// A record is 10 bytes, four single bytes and then three words, so place 2 starts 20 bytes into
// the table.
Record record_at(int place) {
    const uint32_t a = ram::kStandingsTable + 10u * place;
    return {m68k_read8(a),      m68k_read8(a + 1),  m68k_read8(a + 2), m68k_read8(a + 3),
            m68k_read16(a + 4), m68k_read16(a + 6), m68k_read16(a + 8)};
}
Record record_of(int team) {
    for (int p = 0; p < 28; ++p)
        if (record_at(p).team == team) return record_at(p);
    // Team -1 equals no real record, so a team lost from the table fails the comparison.
    return {-1, 0, 0, 0, 0, 0, 0};
}
std::vector<int> order() {
    std::vector<int> o;
    for (int p = 0; p < 28; ++p) o.push_back(record_at(p).team);
    return o;
}
std::vector<int> team_order() {
    std::vector<int> o(28);
    for (int t = 0; t < 28; ++t) o[t] = t;
    return o;
}

class Standings : public Interpreter {
protected:
    void SetUp() override {
        Interpreter::SetUp();
        // These globals outlive a test, so they are emptied here; one test also calls SetUp again
        // for each of its cases.
        g_counts.clear();
        g_located.clear();
        g_pages = 0;
        // Only the round locator and the final step are doubles; the pieces between them are the
        // real routines, reached by address.
        table.add(0x0115B8, stand_in_locate)
            .add(0x013490, stand_in_pages)
            .add(0x013324, func_013324)
            .add(0x01335C, func_01335C)
            .add(0x013368, func_013368)
            .add(0x0133B6, func_0133B6)
            .add(0x0133CE, func_0133CE)
            .add(0x0133D6, func_0133D6);
    }
    // Round r's fixtures and their results in battery RAM.
    void round(int r, const std::vector<Fixture> &fixtures) {
        g_counts[r] = static_cast<uint16_t>(fixtures.size());
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const Fixture &f = fixtures[i];
            // Teams are packed in pairs, while points sit on every other byte, four bytes a
            // fixture. Fixture 1 of round 2 has its teams at 0xFF403A and 0xFF403B and its points
            // at 0x20007F and 0x200081. More than 14 fixtures would run into the next round.
            m68k_write8(kRoundFixtures + 28 * r + 2 * i, f.first);
            m68k_write8(kRoundFixtures + 28 * r + 2 * i + 1, f.second);
            m68k_write8(0x20000B + 56 * r + 4 * i, f.points1);
            m68k_write8(0x20000B + 56 * r + 4 * i + 2, f.points2);
        }
    }
    tvxq_test::GuestCallResult compute(uint16_t mode, uint16_t current) {
        m68k_write16(ram::kSetupMode, mode);
        m68k_write16(ram::kCurrentRound, current);
        // Fills all 28 records of 10 bytes with a non-zero pattern, so a field the routine fails
        // to clear shows up in the comparisons.
        for (uint32_t a = ram::kStandingsTable; a < ram::kStandingsTable + 280; ++a)
            m68k_write8(a, 0xA5);  // the recording
        return GuestCall().a(0, ram::kStandingsTable).run(0x013324, func_013324);
    }
};

TEST_F(Standings, NewSeasonCountsNothing) {
    install();
    // Round 0 has valid results, yet mode 2 must not even locate it; with every record zero the
    // ranking falls back to team order.
    round(0, {{0, 1, 20, 10}, {2, 3, 7, 7}});
    const auto r = compute(2, 3);
    EXPECT_TRUE(g_located.empty());
    EXPECT_EQ(order(), team_order());
    for (int t = 0; t < 28; ++t) EXPECT_EQ(record_of(t), (Record{t, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g_pages, 1);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Standings, RoundsUpToTheCurrentLeagueRoundAreCounted) {
    struct Case {
        uint16_t current;
        std::vector<uint16_t> located;
    } cases[] = {
        {0, {0}},
        {3, {3, 2, 1, 0}},
        {17, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {21, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case &c : cases) {
        SetUp();
        install();
        // Team 0 beats team 1 in every round, so its wins equal the number of rounds counted.
        // Rounds are located downwards from the current one, and 21 is held to 17, which gives 18
        // wins.
        for (int r = 0; r < 18; ++r) round(r, {{0, 1, 10, 3}});
        compute(0, c.current);
        EXPECT_EQ(g_located, c.located) << c.current;
        EXPECT_EQ(record_of(0).wins, static_cast<int>(c.located.size()));
        EXPECT_EQ(record_of(1).losses, static_cast<int>(c.located.size()));
        EXPECT_EQ(g_pages, 1);
    }
}

TEST_F(Standings, ResultsAndPercentages) {
    install();
    // Teams 1..5 against the others from 20 on.
    round(0, {{1, 20, 10, 3}, {2, 21, 10, 3}, {3, 22, 4, 4}, {4, 23, 30, 0}, {24, 5, 0, 0}});
    round(1, {{20, 1, 9, 3}, {21, 2, 9, 12}, {4, 25, 3, 1}, {6, 26, 0xFF, 40}});
    round(2, {{1, 22, 1, 2}, {2, 23, 4, 5}, {24, 4, 0, 1}, {27, 6, 0xFF, 0xFF}});
    // A tie weighs half a win and the result is cut, not rounded, to thousandths: one win in three
    // games gives 333, two give 666, and a loss with a tie gives 250. Games listed with a team
    // second count for it as well.
    compute(0, 2);
    EXPECT_EQ(record_of(1), (Record{1, 1, 2, 0, 333, 14, 14}));
    EXPECT_EQ(record_of(2), (Record{2, 2, 1, 0, 666, 26, 17}));
    EXPECT_EQ(record_of(3), (Record{3, 0, 0, 1, 500, 4, 4}));
    EXPECT_EQ(record_of(4), (Record{4, 3, 0, 0, 1000, 34, 1}));
    EXPECT_EQ(record_of(5), (Record{5, 0, 0, 1, 500, 0, 0}));  // 0 to 0 is a tie
    EXPECT_EQ(record_of(24), (Record{24, 0, 1, 1, 250, 0, 1}));
    EXPECT_EQ(record_of(6), (Record{6, 0, 0, 0, 0, 0, 0}));  // $FF first: not counted
    EXPECT_EQ(record_of(26), (Record{26, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Standings, RankingOrder) {
    install();
    // 10: 1 win 1 loss (500); 11: 2 ties (500); 12: no game; 13: no win,
    // two losses; 14 and 15 alike in every ranked field, different points.
    round(0, {{10, 20, 5, 1}, {11, 21, 2, 2}, {13, 22, 0, 9}, {14, 23, 9, 1}, {15, 24, 30, 1}});
    round(1, {{10, 25, 1, 5}, {11, 26, 4, 4}, {13, 27, 1, 2}, {14, 0, 0, 1}, {15, 1, 1, 20}});
    compute(0, 1);
    // Teams 10, 14 and 15 all end with one win and one loss, so only the team number may separate
    // them, although 15 scored 31 points and 14 only 9.
    const std::vector<int> o = order();
    auto place = [&](int team) { return std::find(o.begin(), o.end(), team) - o.begin(); };
    EXPECT_LT(place(10), place(11));      // the win ranks first at 500
    EXPECT_LT(place(12), place(13));      // fewer losses at 0
    EXPECT_EQ(place(15), place(14) + 1);  // ascending team order when alike
    // The whole table: percentage, wins, ties, fewer losses.
    for (int p = 0; p + 1 < 28; ++p) {
        const Record a = record_at(p), b = record_at(p + 1);
        // Tuples compare field by field from the left; losses are negated so that fewer rank
        // higher. Checking each neighbouring pair is enough to prove the order of the whole table.
        const auto key = [](const Record &x) {
            return std::tuple(x.percentage, x.wins, x.ties, -x.losses);
        };
        EXPECT_GE(key(a), key(b)) << p;
        if (key(a) == key(b)) {
            EXPECT_LT(a.team, b.team) << p;
        }
    }
}

TEST_F(Standings, BadRoundDataIsNotCounted) {
    install();
    round(0, {{40, 1, 10, 3}, {2, 3, 10, 3}});
    round(1, {});
    // Team 40 lies outside the 28 teams, so its fixture is dropped for both sides and team 1 gets
    // no loss, while the next fixture still counts. Round 2 was never set and round 1 is empty;
    // both are located and add nothing.
    compute(0, 2);
    EXPECT_EQ(record_of(1), (Record{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record_of(2).wins, 1);
    EXPECT_EQ(g_located, (std::vector<uint16_t>{2, 1, 0}));
    // Team 40's record would begin at 40 * 10 = 400, with its wins in the second byte.
    EXPECT_EQ(m68k_read8(ram::kStandingsTable + 400 + 1), 0);  // nothing written behind the table
    EXPECT_EQ(g_pages, 1);
}

}  // namespace
}  // namespace interpreter_test
