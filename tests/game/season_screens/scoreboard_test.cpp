// The season scoreboard: the entry test, the title by round, the refresh of
// counters and the current game's score, and the panel's rows and scroll.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_screens/screens_fixture.h"

namespace screens_test {
namespace {

// Adds the ROM records that the scoreboard routines print, with short made-up texts from which the
// expected screen texts below are built.
class Scoreboard : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        record(0x012A24, 8, "", 0, 0);
        record(0x012A40, 8, "", 0, 0);
        record(0x012A7A, 8, "", 0, 2);
        record(0x012AB0, 14, "WEEK");
        const char *titles[8] = {"QF",      "SEMI",  "FINAL2", "FINAL",
                                 "QUARTER", "SEMIS", "TITLE2", "TITLE"};
        uint32_t a = 0x012B00;
        for (const char *t : titles) {
            // The record length is the two bytes of the length word plus the text, rounded up to
            // even: FINAL gives (5 + 3) & ~1 = 8. The records lie back to back, so a wrong length
            // would shift those behind it.
            const uint16_t n = static_cast<uint16_t>((std::string(t).size() + 3) & ~1u);
            record(a, n, t);
            a += n;
        }
        record(0x012C10, 8, "", 0, 5);
        record(0x012C9C, 4, "--");
        record(0x012DBC, 22, " AT");
        record(0x012DDC, 6, " #");
        rom_.put32(0x1973B8, 12)
            .put32(0x1973BC, 140)
            .put16(0x1973B8 + 140, 40)
            .put16(0x1973B8 + 142, 28);
        // The base SetUp installed the ROM without these records, so it has to go in again.
        install();
    }
    static int first_row(int panel_row) { return 5 * panel_row + 6; }
};

TEST_F(Scoreboard, EntryTestEndsAtOnceWithZClear) {
    for (uint32_t a0 : {0x00000000u, 0x00000001u, 0x12340001u, 0x00010000u}) {
        SetUp();
        // SR starts with Z (bit 2) set, so a clear Z afterwards is the routine's own work.
        const auto r = GuestCall().a(0, a0).sr(0x2704).run(0x0129A8, func_0129A8);
        EXPECT_EQ(r.after.cpu.SR & 4, 0) << a0;
        EXPECT_EQ(stand_ins().count(0x01C50E), 0) << a0;
        EXPECT_EQ(r.after.cpu.A[0], 0u);
        EXPECT_TRUE(r.returned_to_slot());
    }
    // A0.w = 2: the display is built; the code behind the layout words
    // runs on the floor (here it returns at once).
    SetUp();
    // D5 shows that the return skipped the inline layout words. The patch goes into rom_ before
    // install, the counter into RAM after it, because install resets the guest.
    rom_.put_words(0x0129CA, {0x7A05, 0x4E75});  // MOVEQ #5,D5; RTS
    install();
    put16(ram::kPaletteFadeCounter, 7);
    const auto r = GuestCall().a(0, 0x00FF0002).run(0x0129A8, func_0129A8);
    EXPECT_EQ(stand_ins().count(0x01C50E), 1);
    EXPECT_EQ(r.after.cpu.A[0], 1u);
    EXPECT_EQ(ram16(ram::kPaletteFadeCounter), 0);
    EXPECT_EQ(r.after.cpu.D[5], 5u) << "the code at $0129CA ran in the floor";
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Scoreboard, TitleByRoundAndFirstSeed) {
    // Rounds 18 to 21 take titles 0 to 3, and with the seeds from 28 up titles 4 to 7: round 19
    // with seed $FE gives 1 + 4, SEMIS. These titles are centred on column 20 by their even
    // length, so FINAL counts as 6 and starts at 20 - 3 = 17.
    struct Case {
        uint16_t round;
        uint8_t seed;
        const char *title;
        int column;
    } cases[] = {{0, 3, "WEEK 1", 20},
                 {17, 3, "WEEK18", 20},
                 {18, 3, "QF", 19},
                 {21, 3, "FINAL", 17},
                 {18, 28, "QUARTER", 16},
                 {21, 28, "TITLE", 17},
                 {19, 0xFE, "SEMIS", 17},
                 {20, 0xFF, "TITLE2", 17},
                 // past the eight records: the final's title of the set
                 {22, 3, "QUARTER", 16},
                 {22, 28, "TITLE", 17},
                 {0xFFFF, 3, "FINAL", 17},
                 {0xFFFF, 40, "TITLE", 17}};
    for (const Case &c : cases) {
        // A fresh grid for each case, so that a title left by an earlier one cannot satisfy the
        // check.
        SetUp();
        put16(ram::kCurrentRound, c.round);
        put8(ram::kBatterySeedTeams, c.seed);
        GuestCall().run(0x012A82, func_012A82);
        EXPECT_EQ(screen_text(c.column, 2, static_cast<int>(std::string(c.title).size())), c.title)
            << c.round << " seed " << int(c.seed) << ": " << screen_row(2);
    }
}

TEST_F(Scoreboard, RefreshSetsCountersAndTheScoreOfTheGameInProgress) {
    // The counter takes the low byte of the period, so $0107 gives 7. Period 4 becomes 9, because
    // 4 in the counter marks a finished game.
    struct Case {
        uint16_t period;
        uint8_t step;
    } cases[] = {{0, 0}, {3, 3}, {4, 9}, {5, 5}, {0x0107, 7}};
    for (const Case &c : cases) {
        SetUp();
        put16(ram::kCurrentRound, 18);
        // Status 0 leaves the counter at its filler $33, and 2 or 3 sets 4. Status 1 gives $F7
        // (-9), except at the decided fixture, index 1, which gets the step. Indexes 12 and 13
        // show that all 14 entries are handled although the round has four fixtures.
        const uint8_t status[14] = {0, 1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 2, 1};
        for (int i = 0; i < 14; ++i) {
            put8(ram::kFixtureStatus + i, status[i]);
            put8(ram::kQuarterCounters + i, 0x33);
            put8(ram::kSeasonScores + 2 * i, 0xEE);
            put8(ram::kSeasonScores + 1 + 2 * i, 0xEE);
        }
        put16(ram::kDecidedFixture, 1);
        put16(ram::kPeriod, c.period);
        // Fixture 1 owns score bytes 2 and 3. The second total is too big for a byte on purpose:
        // $10E is stored as $0E.
        g_seen.points_first = 21;
        g_seen.points_second = 0x10E;
        const auto r = GuestCall().d(7, 0x5555).run(0x012B94, func_012B94);
        const uint8_t expected[14] = {0x33, c.step, 4,    4,    0xF7, 0x33, 0x33,
                                      0x33, 0x33,   0x33, 0x33, 0x33, 4,    0xF7};
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(ram8(ram::kQuarterCounters + i), expected[i]) << c.period << " " << i;
        EXPECT_EQ(ram8(ram::kSeasonScores + 2), 0x0E) << "the second record's total first";
        EXPECT_EQ(ram8(ram::kSeasonScores + 3), 21);
        EXPECT_EQ(ram8(ram::kSeasonScores), 0xEE);
        EXPECT_EQ(ram16(ram::kShownFixtureCount), 4);
        EXPECT_EQ(ram16(ram::kPaletteFadeCounter), 24);
        EXPECT_EQ(r.after.cpu.SR & 4, 0);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// One state of a fixture and its picture. Steps 0 to 3 show as step + 1, 4 and 8 as F, 9 as OT,
// and -9 shows dashes without scores. Otherwise a score of $FF is drawn as 0.
struct RowCase {
    const char *name;
    int8_t step;
    uint8_t first, second;
    const char *row0, *row1, *row2;  // columns 10..14 of the fixture's three rows
};

class PanelRow : public Scoreboard, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PanelRow, ScoresAndTheMark) {
    const RowCase &c = GetParam();
    put16(ram::kCurrentRound, 2);
    put16(ram::kShownFixtureCount, 14);
    put8(ram::kQuarterCounters, static_cast<uint8_t>(c.step));
    put8(ram::kSeasonScores, c.first);
    put8(ram::kSeasonScores + 1, c.second);
    GuestCall().d(7, 0).run(0x012C0A, func_012C0A);
    EXPECT_EQ(screen_text(16, first_row(0), 2), "T0");
    EXPECT_EQ(screen_text(16, first_row(0) + 2, 2), "T1");
    EXPECT_EQ(screen_text(10, first_row(0), 5), c.row0) << c.name;
    EXPECT_EQ(screen_text(10, first_row(0) + 1, 5), c.row1) << c.name;
    EXPECT_EQ(screen_text(10, first_row(0) + 2, 5), c.row2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelRow,
    ::testing::Values(RowCase{"not_started", -9, 0xFF, 0xFF, "     ", "  -- ", "     "},
                      RowCase{"first_quarter", 0, 3, 0xFF, "    3", " 1   ", "    0"},
                      RowCase{"fourth_quarter", 3, 17, 24, "   17", " 4   ", "   24"},
                      RowCase{"finished", 4, 255, 7, "    0", " F   ", "    7"},
                      RowCase{"odd_step", 8, 1, 2, "    1", " F   ", "    2"},
                      RowCase{"overtime", 9, 20, 23, "   20", "OT   ", "   23"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Scoreboard, PanelScrollsByOneWithinTheList) {
    struct Case {
        uint16_t count, d7;
        uint8_t pad;
        int redraws;  // of the panel frame after the first drawing
    } cases[] = {{14, 0, 0x02, 1}, {3, 0, 0x02, 0},  {4, 1, 0x02, 0}, {4, 0, 0x02, 1},
                 {14, 0, 0x01, 0}, {14, 5, 0x01, 1}, {14, 5, 0x03, 0}};
    for (const Case &c : cases) {
        SetUp();
        put16(ram::kCurrentRound, 2);
        // The end mark changes only rom_ until install carries it over. Since install also renews
        // g_seen, the pad script must come after it.
        end_round(0, 2, c.count);
        install();
        put16(ram::kCurrentRound, 2);
        put16(ram::kShownFixtureCount, c.count);
        g_seen.pads = {c.pad};
        GuestCall().d(7, c.d7).run(0x012C0A, func_012C0A);
        int frames = 0;
        for (const Seen &s : stand_ins().at(0x01CCD4))
            if (s.record == 0x012C10) ++frames;
        EXPECT_EQ(frames, 1 + c.redraws) << c.count << " " << c.d7 << " " << int(c.pad);
    }
}

TEST_F(Scoreboard, TeamLineSuffixes) {
    team(4, "NAME", 0);
    team(5, "NAME", 1);
    team(6, "NAME", 12);
    install();
    // The grid is not cleared between these cases, so the bare name runs first, while the cells
    // behind it are still blank. $0105 picks team 5, as only the low byte counts.
    struct Case {
        uint32_t d0;
        const char *text;
    } cases[] = {{4, "NAME   "}, {0x0105, "NAME AT"}, {6, "NAME #12"}};
    for (const Case &c : cases) {
        put16(ram::kCursorColumn, 3);
        put16(ram::kCursorRow, 20);
        const auto r = GuestCall().d(0, c.d0).run(0x012D8C, func_012D8C);
        EXPECT_EQ(screen_text(3, 20, static_cast<int>(std::string(c.text).size())), c.text);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace screens_test
