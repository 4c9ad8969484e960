// The round screen: the entry's score buffer, the heading and title by
// round, the fixture window's lines, the team entries and the input loop's
// actions, driven through the pad stand-in.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_screens/screens_fixture.h"

namespace screens_test {
namespace {

// Drives the round screen from several of its entry points: the whole entry, the heading, the
// title, the fixture window, a team entry and the input loop. D6 carries the first fixture in the
// window and D7 the fixture under the cursor, both counted from 0 within the round. Pad bytes are
// queued in g_seen.pads, and the results are read from RAM, the recorded screen and the logged
// calls.
class Round : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The heading, title and window records, each at its own rows.
        record(0x012208, 34, "CURRENT", 0, 0);
        record(0x012234, 40, "OTHER", 0, 0);
        record(0x01226C, 30, "LEAGUE", 10, 0);
        record(0x012294, 30, "BRACKET", 10, 0);
        record(0x0122E0, 8, "", 0, 2);
        record(0x012316, 14, "ROUND");
        // Two sets of four titles, for rounds 18 to 21. The second set is used when the first
        // seeded team is number 28 or higher.
        const char *titles[8] = {"QF",      "SEMI",  "FINAL2", "FINAL",
                                 "QUARTER", "SEMIS", "TITLE2", "TITLE"};
        uint32_t a = 0x012366;
        for (const char *t : titles) {
            // The length is the text plus two bytes, rounded up to even: 4 for QF, 8 for FINAL, 10
            // for QUARTER. The records lie end to end, so a wrong length would move every title
            // after it.
            const uint16_t n = static_cast<uint16_t>((std::string(t).size() + 3) & ~1u);
            record(a, n, t);
            a += n;
        }
        // The eight records take 60 bytes and end at $0123A2, below the limit.
        ASSERT_LE(a, 0x0123EAu);
        record(0x012416, 30, "", 0, 4);
        record(0x012446, 4, ">");
        record(0x012454, 8, "", 0, 6);
        record(0x0124D0, 4, "");
        record(0x012512, 4, "");
        record(0x01278E, 6, "--");
        record(0x0127C0, 22, " AT");
        record(0x0127E0, 6, " #");
        record(0x0127FA, 8, ".");
        install();
        signature(ram::kValidSignature);
        put16(ram::kSetupMode, 1);
    }
    GuestCallResult enter() {
        // The upper halves are marked so that a clear of the low word can be told from a clear of
        // the whole register.
        return GuestCall().d(6, 0x11110007).d(7, 0x22220009).run(0x0121BE, func_0121BE);
    }
    // The window has three fixture lines, five rows apart: rows 6, 11 and 16. The second team of a
    // fixture is two rows below the first.
    static int line_row(int line) { return 6 + 5 * line; }
};

// In mode 1 the scores of rounds 0 to 21 are copied to RAM; round 22, round $FFFF and any case in
// mode 0 leave the buffer alone. The shown round is set to the current one in every case.
TEST_F(Round, EntryCopiesTwentyEightScoreBytesAndShowsTheCurrentRound) {
    struct Case {
        uint16_t mode, round;
        bool copied;
    } cases[] = {{1, 0, true},   {1, 17, true},      {1, 18, true}, {1, 21, true},
                 {1, 22, false}, {1, 0xFFFF, false}, {0, 3, false}};
    for (const Case &c : cases) {
        SetUp();
        put16(ram::kSetupMode, c.mode);
        put16(ram::kCurrentRound, c.round);
        // Scores in battery memory are on every second address, and the copy packs them together.
        for (int j = 0; j < 64; ++j) put8(ram::kBatteryResults + 2 * j, static_cast<uint8_t>(j));
        for (int j = 0; j < 32; ++j)
            put8(ram::kBatteryBracketResults + 2 * j, static_cast<uint8_t>(0x80 + j));
        // $EE is a marker that stays in place when nothing is copied.
        for (int j = 0; j < 28; ++j) put8(ram::kSeasonScores + j, 0xEE);
        put16(ram::kShownRound, 7);
        const auto r = enter();
        // League rounds are 56 bytes apart. The bracket rounds 18 to 21 start at 0, 16, 32 and 40
        // in their own area. The comparison takes 28 scores for these as well, so it reads on past
        // the round's own bytes.
        const uint32_t area =
            c.round >= 18 && c.round <= 21
                ? (uint32_t[]){ram::kBatteryBracketResults, ram::kBatteryBracketResults + 16,
                               ram::kBatteryBracketResults + 32,
                               ram::kBatteryBracketResults + 40}[c.round - 18]
                : ram::kBatteryResults + 56u * c.round;
        for (int j = 0; j < 28; ++j)
            EXPECT_EQ(ram8(ram::kSeasonScores + j), c.copied ? m68k_read8(area + 2 * j) : 0xEE)
                << c.round << " byte " << j;
        EXPECT_EQ(ram16(ram::kShownRound), c.round);
        EXPECT_EQ(stand_ins().count(0x01280E), 1);
        EXPECT_EQ(r.after.cpu.D[6], 0x11110000u) << "D6.w cleared";
        EXPECT_EQ(r.after.cpu.D[7], 0x22220000u) << "D7.w cleared";
    }
}

// The two words are chosen separately. The first depends on whether the shown round is the current
// one, the second on whether the shown round is 18 or higher, whatever the current round is.
TEST_F(Round, HeadingByShownAndCurrentRound) {
    struct Case {
        uint16_t current, shown;
        const char *title, *kind;
    } cases[] = {{3, 3, "CURRENT", "LEAGUE"},    {3, 4, "OTHER", "LEAGUE"},
                 {3, 17, "OTHER", "LEAGUE"},     {3, 18, "OTHER", "BRACKET"},
                 {18, 18, "CURRENT", "BRACKET"}, {22, 22, "CURRENT", "BRACKET"}};
    for (const Case &c : cases) {
        SetUp();
        put16(ram::kCurrentRound, c.current);
        put16(ram::kShownRound, c.shown);
        GuestCall().d(6, 1).d(7, 2).run(0x0121F6, func_0121F6);
        EXPECT_EQ(screen_row(0), std::string(c.title) +
                                     std::string(10 - std::string(c.title).size(), ' ') + c.kind)
            << c.current << "/" << c.shown;
    }
}

// A league title is the shown round plus 1 in two columns, so round 0 gives "ROUND 1" and round 17
// "ROUND18". A bracket title is number round - 18 in the list, plus 4 when the first seed is 28 or
// higher: round 19 with seed $FE gives 1 + 4 = 5, "SEMIS". It is centred on column 20 by the
// record's length less 2, so QUARTER with 10 bytes starts at 20 - 8 / 2 = 16.
TEST_F(Round, TitleOfLeagueAndBracketRounds) {
    struct Case {
        uint16_t current, shown;
        uint8_t first_seed;
        const char *title;
        int column;
    } cases[] = {
        {3, 0, 5, "ROUND 1", 20},
        {3, 17, 5, "ROUND18", 20},
        // Centred by the record's length: "QF" from 19, six bytes from 17.
        {20, 18, 5, "QF", 19},
        {20, 19, 5, "SEMI", 18},
        {20, 21, 5, "FINAL", 17},
        {20, 18, 28, "QUARTER", 16},
        {20, 21, 40, "TITLE", 17},
        {3, 19, 0xFE, "SEMIS", 17},  // a league season browsing a stale bracket
        {22, 22, 5, "QUARTER", 16},  // index 4: the list's fifth record
        // Past the list: the final's title of the set.
        {22, 22, 40, "TITLE", 17},
        {0xFFFF, 0xFFFF, 5, "FINAL", 17},
        {0xFFFF, 0xFFFF, 30, "TITLE", 17},
    };
    for (const Case &c : cases) {
        SetUp();
        put16(ram::kCurrentRound, c.current);
        put16(ram::kShownRound, c.shown);
        put8(ram::kBatterySeedTeams, c.first_seed);
        const auto r = GuestCall().d(6, 1).d(7, 2).run(0x0122B2, func_0122B2);
        EXPECT_EQ(screen_text(c.column, 2, static_cast<int>(std::string(c.title).size())), c.title)
            << c.current << "/" << c.shown << " seed " << int(c.first_seed) << ": "
            << screen_row(2);
        EXPECT_EQ(r.after.cpu.D[6], 1u);
        EXPECT_EQ(r.after.cpu.D[7], 2u);
    }
}

// With a bracket round current and a first seed of 28 or higher, the league rounds can't be shown.
// The routine steps the shown round forward from 15 until it reaches 18, the first bracket round,
// and draws its title from the second set.
TEST_F(Round, BracketOfOtherTeamsStepsOverTheLeagueRounds) {
    put16(ram::kCurrentRound, 19);
    put16(ram::kShownRound, 15);
    put8(ram::kBatterySeedTeams, 30);
    GuestCall().run(0x0122B2, func_0122B2);
    EXPECT_EQ(ram16(ram::kShownRound), 18);
    EXPECT_EQ(stand_ins().count(0x01CCD4) >= 3, true);
    // Each stepped round drew a heading: 15, 16, 17 and then 18.
    int headings = 0;
    for (const Seen &s : stand_ins().at(0x01CCD4))
        if (s.text == "OTHER" || s.text == "CURRENT") ++headings;
    EXPECT_EQ(headings, 3);
    EXPECT_EQ(screen_text(16, 2, 7), "QUARTER");
}

// The window of fixture lines for round 4 of set 0 (teams 2f and 2f + 1).
struct LineCase {
    const char *name;
    uint16_t current, shown;
    int fixtures;  // of the shown round
    uint8_t first, second, status;
    const char *scores_row0, *scores_row2;  // columns 9..14
    int pictures;
    uint16_t map_column;
};

class Window : public Round, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Window, ALineShowsItsResultItsMarkerOrNothing) {
    const LineCase &c = GetParam();
    // The number of fixtures comes from the schedule's end mark, which has to be in the ROM before
    // install().
    end_round(0, 4, c.fixtures);
    install();
    signature(ram::kValidSignature);
    put16(ram::kCurrentRound, c.current);
    put16(ram::kShownRound, c.shown);
    league_result(4, 0, c.first, c.second);
    put8(ram::kFixtureStatus, c.status);
    GuestCall().d(6, 0).d(7, 0).run(0x0123FA, func_0123FA);
    EXPECT_EQ(ram16(ram::kShownFixtureCount), c.fixtures);
    EXPECT_EQ(ram16(ram::kPaletteFadeCounter), 24);
    EXPECT_EQ(screen_text(16, line_row(0), 2), "T0") << c.name;
    EXPECT_EQ(screen_text(16, line_row(0) + 2, 2), "T1") << c.name;
    EXPECT_EQ(screen_text(9, line_row(0), 6), c.scores_row0) << c.name;
    EXPECT_EQ(screen_text(9, line_row(0) + 2, 6), c.scores_row2) << c.name;
    // A marker picture is drawn only for an open fixture of the current round. Its part is 5 by 4
    // cells, taken from map column 0 or 5.
    const auto draws = stand_ins().at(0x01C79C);
    ASSERT_EQ(static_cast<int>(draws.size()), c.pictures) << c.name;
    if (c.pictures) {
        EXPECT_EQ(draws[0].cpu.D[0] & 0xFFFF, c.map_column);
        EXPECT_EQ(draws[0].cpu.D[2] & 0xFFFF, 5u);
        EXPECT_EQ(draws[0].cpu.D[3] & 0xFFFF, 4u);
        EXPECT_EQ(draws[0].cpu.A[2] & 0xFFFFFF, 0x000074u);
    }
}

// The first score alone decides whether a fixture is played: 7 and 255 is a result and prints 255,
// while $FF and 3 is still open. Status 0 takes the picture from column 5, for a game left to the
// computer, and status 1 or 2 takes it from column 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Window,
    ::testing::Values(
        LineCase{"result", 4, 4, 14, 7, 255, 0, "     7", "   255", 0, 0},
        LineCase{"result_in_a_past_round", 9, 4, 14, 21, 0, 0, "    21", "     0", 0, 0},
        LineCase{"open_in_another_round", 9, 4, 14, 0xFF, 3, 0, "      ", "      ", 0, 0},
        LineCase{"open_played_by_computer", 4, 4, 14, 0xFF, 0xFF, 0, "      ", "      ", 1, 5},
        LineCase{"open_marked", 4, 4, 14, 0xFF, 0xFF, 1, "      ", "      ", 1, 0},
        LineCase{"open_status_2", 4, 4, 1, 0xFF, 0xFF, 2, "      ", "      ", 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Round, MissingLinesAreBlankAndTheMarkFollowsTheCursor) {
    end_round(0, 4, 4);
    install();
    put16(ram::kCurrentRound, 9);
    put16(ram::kShownRound, 4);
    // The window starts at fixture 2 and the cursor is on fixture 3. Round 4 ends after fixture 3,
    // so the third line has nothing to show.
    GuestCall().d(6, 2).d(7, 3).run(0x0123FA, func_0123FA);
    // Fixtures 2 and 3 on lines 0 and 1, nothing on line 2.
    EXPECT_EQ(screen_text(16, line_row(0), 2), "T4");
    EXPECT_EQ(screen_text(16, line_row(1), 2), "T6");
    const auto fills = stand_ins().at(0x01CAF2);
    bool blank_line = false;
    // The empty line is filled over the full width, 40 by 4 cells of $07FF, so that a fixture
    // drawn there earlier doesn't stay visible.
    for (const Seen &f : fills)
        if (f.column == 0 && f.row == line_row(2) && (f.cpu.D[0] & 0xFFFF) == 40 &&
            (f.cpu.D[1] & 0xFFFF) == 4 && (f.cpu.D[2] & 0xFFFF) == 0x07FF)
            blank_line = true;
    EXPECT_TRUE(blank_line);
    const auto marks = stand_ins().at(0x01CCD4);
    bool mark = false;
    for (const Seen &m : marks)
        if (m.text == ">") {
            EXPECT_EQ(m.row, 4 + 5);
            mark = true;
        }
    EXPECT_TRUE(mark);
}

// There is no schedule to read for these rounds, so the count is set to 0 before any round is
// located or team printed. $FFFF is handled as a high number, not as -1.
TEST_F(Round, ARoundPastTheFinalShowsNoFixtures) {
    for (uint16_t shown : {22, 23, 0xFFFF}) {
        SetUp();
        put16(ram::kCurrentRound, 22);
        put16(ram::kShownRound, shown);
        GuestCall().run(0x0123FA, func_0123FA);
        EXPECT_EQ(ram16(ram::kShownFixtureCount), 0);
        EXPECT_EQ(stand_ins().count(0x0115B8), 0) << "no round is located";
        EXPECT_EQ(stand_ins().count(0x012770), 0);
    }
}

// The word at offset 6 of the team's data picks what follows the name: 0 nothing, 1 the AT text,
// and a higher value the # text with the number in two columns. Dots then fill up to column 35, so
// five letters from column 16 get 35 - 21 = 14 dots.
TEST_F(Round, TeamEntryNameAnnotationAndFiller) {
    team(3, "ALPHA", 0);
    team(5, "BETA", 1);
    team(7, "GAMMA", 7);
    team(9, "A_VERY_LONG_TEAM_NAME", 0);
    install();
    struct Case {
        uint32_t d0;
        std::string text;
    } cases[] = {{3, "ALPHA" + std::string(14, '.')},     {5, "BETA AT" + std::string(12, '.')},
                 {7, "GAMMA # 7" + std::string(10, '.')}, {0xFE, "--" + std::string(17, '.')},
                 {0x01FE, "--" + std::string(17, '.')},   {9, "A_VERY_LONG_TEAM_NAME."}};
    for (const Case &c : cases) {
        put16(ram::kCursorRow, 10);
        const auto r = GuestCall().d(0, c.d0).a(1, 0x00123456).run(0x012770, func_012770);
        EXPECT_EQ(screen_text(16, 10, static_cast<int>(c.text.size())), c.text) << c.d0;
        EXPECT_GE(ram16(ram::kCursorColumn), 35);
        EXPECT_EQ(r.after.cpu.A[1], 0x00123456u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The input loop from a drawn round screen, by pad bits; B (the script's
// end) leaves for the main cycle with the registers as the action left them.
struct KeyCase {
    const char *name;
    uint16_t current, shown, fixtures;
    uint16_t d6, d7;
    std::vector<uint8_t> pads;
    uint16_t shown_after, d6_after, d7_after;
    int headings, windows;  // redraws of the whole screen and of the window
};

// Starts in the input loop without drawing first, so every heading or window counted was drawn in
// answer to a key.
class Keys : public Round, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, MoveTheRoundAndTheCursor) {
    const KeyCase &c = GetParam();
    // The schedule has league rounds only, so for a bracket round the end mark goes to round 0.
    end_round(0, c.shown < 18 ? c.shown : 0, c.fixtures);
    install();
    put16(ram::kCurrentRound, c.current);
    put16(ram::kShownRound, c.shown);
    // The loop takes its limit for Down from this word, which the window drawing would normally
    // have filled in.
    put16(ram::kShownFixtureCount, c.fixtures);
    for (uint8_t p : c.pads) g_seen.pads.push_back(p);
    const auto r = GuestCall().d(5, 0).d(6, c.d6).d(7, c.d7).run(0x0125B2, func_0125B2);
    EXPECT_EQ(ram16(ram::kShownRound), c.shown_after) << c.name;
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, c.d6_after) << c.name;
    EXPECT_EQ(r.after.cpu.D[7] & 0xFFFF, c.d7_after) << c.name;
    // Either heading record means that the whole screen was redrawn. The window record is printed
    // then too, and also when only the cursor or the scroll changed.
    int headings = 0, windows = 0;
    for (const Seen &s : stand_ins().at(0x01CCD4)) {
        if (s.record == 0x012208 || s.record == 0x012234) ++headings;
        if (s.record == 0x012416) ++windows;
    }
    EXPECT_EQ(headings, c.headings) << c.name;
    EXPECT_EQ(windows, c.windows) << c.name;
    EXPECT_EQ(stand_ins().count(0x019FB6), 1) << "B left for the main cycle";
    EXPECT_TRUE(r.returned_to_slot());
}

constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kA = 0x40, kC = 0x20;

// Left and Right stop at rounds 0 and 21, reset scroll and cursor and redraw everything. Up and
// Down move the cursor and scroll only when it leaves the three lines: Down from 0/2 gives 1/3. A
// key at its limit draws nothing. Two bits at once match no key, so nothing happens. In the last
// case three Downs draw three windows, and Right and Left add two headings and two windows, five
// windows in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(
        KeyCase{"left", 5, 5, 14, 1, 3, {kLeft}, 4, 0, 0, 1, 1},
        KeyCase{"left_at_round_0", 5, 0, 14, 1, 3, {kLeft}, 0, 1, 3, 0, 0},
        KeyCase{"right", 5, 5, 14, 1, 3, {kRight}, 6, 0, 0, 1, 1},
        KeyCase{"right_past_the_current_round", 5, 20, 14, 0, 0, {kRight}, 21, 0, 0, 1, 1},
        KeyCase{"right_at_round_21", 5, 21, 14, 0, 0, {kRight}, 21, 0, 0, 0, 0},
        KeyCase{"down_in_the_window", 5, 5, 14, 0, 1, {kDown}, 5, 0, 2, 0, 1},
        KeyCase{"down_scrolls", 5, 5, 14, 0, 2, {kDown}, 5, 1, 3, 0, 1},
        KeyCase{"down_at_the_last", 5, 5, 4, 1, 3, {kDown}, 5, 1, 3, 0, 0},
        KeyCase{"up_scrolls", 5, 5, 14, 1, 1, {kUp}, 5, 0, 0, 0, 1},
        KeyCase{"up_at_the_first", 5, 5, 14, 0, 0, {kUp}, 5, 0, 0, 0, 0},
        KeyCase{"two_bits_at_once", 5, 5, 14, 0, 0, {kLeft | 0x80}, 5, 0, 0, 0, 0},
        KeyCase{"left_before_up", 5, 5, 14, 0, 1, {kLeft | kUp}, 5, 0, 1, 0, 0},
        KeyCase{"a_in_a_bracket_round", 19, 19, 4, 0, 1, {kA}, 19, 0, 1, 0, 0},
        KeyCase{"c_in_another_round", 5, 4, 14, 0, 1, {kC}, 4, 0, 1, 0, 0},
        KeyCase{"browse_and_back",
                5,
                5,
                14,
                0,
                0,
                {kDown, kDown, kDown, kRight, kLeft},
                5,
                0,
                0,
                2,
                5}),
    [](const auto &info) { return std::string(info.param.name); });

// C switches a fixture between 0 and 1, and only these two values change. Status 2 belongs to a
// fixture with a result and stays 2.
TEST_F(Round, CMarksAndUnmarksButNeverAResult) {
    put16(ram::kCurrentRound, 5);
    put16(ram::kShownRound, 5);
    put16(ram::kShownFixtureCount, 14);
    put8(ram::kFixtureStatus + 1, 0);
    put8(ram::kFixtureStatus + 2, 2);
    g_seen.pads = {0x20};
    GuestCall().d(5, 0).d(6, 0).d(7, 1).run(0x0125B2, func_0125B2);
    EXPECT_EQ(ram8(ram::kFixtureStatus + 1), 1);
    SetUp();
    put16(ram::kCurrentRound, 5);
    put16(ram::kShownRound, 5);
    put8(ram::kFixtureStatus + 1, 1);
    put8(ram::kFixtureStatus + 2, 2);
    g_seen.pads = {0x20};
    GuestCall().d(5, 0).d(6, 0).d(7, 1).run(0x0125B2, func_0125B2);
    EXPECT_EQ(ram8(ram::kFixtureStatus + 1), 0);
    // No SetUp() here, so the status of 2 written above is still in place for the cursor on
    // fixture 2.
    g_seen.pads = {0x20, 0x10};
    GuestCall().d(5, 0).d(6, 0).d(7, 2).run(0x0125B2, func_0125B2);
    EXPECT_EQ(ram8(ram::kFixtureStatus + 2), 2);
}

// Round 22 comes after the final. C marks nothing, and Start neither completes a round nor
// advances the season, although the shown round is the current one.
TEST_F(Round, CAndStartDoNothingOnceTheSeasonIsOver) {
    put16(ram::kCurrentRound, 22);
    put16(ram::kShownRound, 22);
    g_seen.pads = {0x20, 0x80};
    GuestCall().d(5, 0).d(6, 0).d(7, 0).run(0x0125B2, func_0125B2);
    EXPECT_EQ(ram8(ram::kFixtureStatus), 0);
    EXPECT_EQ(stand_ins().count(0x01373C), 0);
    EXPECT_EQ(stand_ins().count(0x0110DE), 0);
    EXPECT_EQ(ram16(ram::kSetupMode), 1) << "the mode word untouched";
}

struct StartCase {
    const char *name;
    uint16_t d7;
    std::vector<int> marked;
    int played;
};

// Each case names the cursor's fixture, the fixtures marked with 1 and the one that Start has to
// choose.
class Start : public Round, public ::testing::WithParamInterface<StartCase> {};

// The fixture under the cursor is played if it is marked; otherwise the marks are searched from
// fixture 0 up, so 2 is chosen before 12 whatever the cursor is on. Start then returns to the
// caller and doesn't go to the main cycle.
TEST_P(Start, PlaysTheMarkedFixtureAndReturnsWithItsTeams) {
    const StartCase &c = GetParam();
    schedule(0, 6, 9, 33, 44);
    schedule(0, 6, 2, 55, 66);
    schedule(0, 6, 12, 77, 11);
    install();
    put16(ram::kSetupMode, 4);
    put16(ram::kCurrentRound, 6);
    put16(ram::kShownRound, 6);
    for (int i : c.marked) put8(ram::kFixtureStatus + i, 1);
    g_seen.pads = {0x80};
    const auto r = GuestCall().d(5, 0).d(6, 0).d(7, c.d7).run(0x0125B2, func_0125B2);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(ram16(ram::kSetupMode), 1);
    EXPECT_EQ(ram16(ram::kDecidedFixture), c.played) << c.name;
    EXPECT_EQ(stand_ins().count(0x013776), 4);
    // The expected teams are read from the schedule itself: 28 bytes for a round and 2 for a
    // fixture, so fixture 9 of round 6 is at 168 + 18 = 186. The team listed first goes to side 2,
    // the second to side 1.
    const uint8_t first = m68k_read8(0x166E60 + 28 * 6 + 2 * c.played);
    const uint8_t second = m68k_read8(0x166E60 + 28 * 6 + 2 * c.played + 1);
    EXPECT_EQ(ram16(ram::kTeamNumberSide2), first);
    EXPECT_EQ(ram16(ram::kSetupTeam2), first);
    EXPECT_EQ(ram16(ram::kTeamNumberSide1), second);
    EXPECT_EQ(ram16(ram::kSetupTeam1), second);
    EXPECT_EQ(stand_ins().count(0x019FB6), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Start,
                         ::testing::Values(StartCase{"cursor_on_a_marked_fixture", 9, {2, 9}, 9},
                                           StartCase{"first_marked_otherwise", 4, {12, 2}, 2},
                                           StartCase{"the_scan_covers_all_fourteen", 0, {13}, 13}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no fixture at status 1 there is no game to play, so Start finishes the round, moves the
// season on and prepares the next round with fresh marks and counters.
TEST_F(Round, StartWithNothingMarkedCompletesAndAdvancesTheRound) {
    put16(ram::kCurrentRound, 17);
    put16(ram::kShownRound, 17);
    for (int i = 0; i < 14; ++i) put8(ram::kFixtureStatus + i, 2);
    g_seen.draws = {0, 9, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
    g_seen.pads = {0x80};
    GuestCall().d(5, 0).d(6, 0).d(7, 0).run(0x0125B2, func_0125B2);
    EXPECT_EQ(stand_ins().count(0x01373C), 1);
    EXPECT_EQ(stand_ins().count(0x0110DE), 1);
    EXPECT_EQ(ram16(ram::kCurrentRound), 18);
    EXPECT_EQ(ram16(ram::kShownRound), 17) << "the completed round stays shown";
    // Each counter is a draw from 0 to 9 less 9: a draw of 0 gives -9, 9 gives 0 and 3 gives -6.
    // The counters therefore lie between -9 and 0.
    const int8_t expected[14] = {-9, 0, -6, -5, -4, -3, -2, -1, 0, -9, -8, -7, -6, -5};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(static_cast<int8_t>(ram8(ram::kQuarterCounters + i)), expected[i]) << i;
        EXPECT_EQ(ram8(ram::kFixtureStatus + i), 0);
    }
    // Only the first 14 draws belong to the counters, so later ones are left out of the
    // comparison.
    EXPECT_EQ(std::vector<uint16_t>(g_seen.bounds.begin(), g_seen.bounds.begin() + 14),
              std::vector<uint16_t>(14, 10));
    EXPECT_EQ(ram16(ram::kSetupMode), 1);
}

// A works on a round other than the current one. It takes the teams from the cursor's fixture, 4,
// not from the window's first, 2. After the record page the display is set up again, since that
// page has drawn over it, and scroll and cursor are kept.
TEST_F(Round, AOpensTheRecordsOfTheFixturesTeamsAndComesBack) {
    schedule(0, 3, 4, 21, 22);
    install();
    put16(ram::kCurrentRound, 5);
    put16(ram::kShownRound, 3);
    put16(ram::kTeamNumberSide2, 0xAAAA);
    put16(ram::kTeamNumberSide1, 0xBBBB);
    g_seen.pads = {0x40};
    const auto r = GuestCall().d(5, 0).d(6, 2).d(7, 4).run(0x0125B2, func_0125B2);
    ASSERT_EQ(stand_ins().count(0x011C7E), 1);
    const Seen s = stand_ins().at(0x011C7E)[0];
    EXPECT_EQ(ram16(ram::kTeamNumberSide2), 21);
    EXPECT_EQ(ram16(ram::kTeamNumberSide1), 22);
    EXPECT_EQ(stand_ins().order({0x011C7E, 0x01280E}), (std::vector<uint32_t>{0x011C7E, 0x01280E}));
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 2u);
    EXPECT_EQ(r.after.cpu.D[7] & 0xFFFF, 4u);
    (void)s;
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// A walk through the round screen on the pads: browse forward and back,
// move the cursor down past the window, mark the fixture, open and close
// the record page, and start the marked game.
TEST_F(Round, ScriptedWalkFromTheEntryToAStartedGame) {
    schedule(0, 6, 3, 40, 41);
    schedule(0, 6, 4, 42, 43);
    install();
    signature(ram::kValidSignature);
    put16(ram::kSetupMode, 1);
    put16(ram::kCurrentRound, 6);
    league_result(6, 0, 10, 3);
    // Pad bits: $08 Right, $04 Left, $02 Down, $01 Up, $20 C, $40 A and $80 Start. The $03 is Up
    // and Down together, which has to do nothing.
    const uint8_t script[] = {0x08, 0x08, 0x04, 0x04, 0x02, 0x02, 0x02,
                              0x03, 0x02, 0x20, 0x40, 0x01, 0x80};
    for (uint8_t p : script) g_seen.pads.push_back(p);
    struct Step {
        uint16_t shown, d6, d7;
    };
    std::vector<Step> seen;
    const auto r = enter();
    // The registers are logged at each pad read, before the key acts, so entry i shows the result
    // of the keys before script[i].
    for (const Seen &s : stand_ins().at(0x01C17E))
        seen.push_back({0, static_cast<uint16_t>(s.cpu.D[6]), static_cast<uint16_t>(s.cpu.D[7])});
    // One read for each key. The equal sizes also keep the loop below within expected.
    ASSERT_EQ(seen.size(), std::size(script));
    // The third Down moves 0/2 to 1/3, $03 leaves that as it is, and the fourth Down gives 2/4. C
    // and A keep it. Up gives 2/3, as fixture 3 is still inside the window of 2 to 4.
    const Step expected[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                             {0, 0, 1}, {0, 0, 2}, {0, 1, 3}, {0, 1, 3}, {0, 2, 4},
                             {0, 2, 4}, {0, 2, 4}, {0, 2, 3}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].d6, expected[i].d6) << "pass " << i;
        EXPECT_EQ(seen[i].d7, expected[i].d7) << "pass " << i;
    }
    // Right twice (rounds 7, 8), Left twice (back to 6), Down to fixture 4,
    // C marks it, A opens the pair's records, Up to fixture 3, Start plays
    // the marked fixture 4 rather than the one under the cursor.
    EXPECT_EQ(stand_ins().count(0x011C7E), 1);
    EXPECT_EQ(ram8(ram::kFixtureStatus + 4), 1);
    EXPECT_EQ(ram16(ram::kDecidedFixture), 4);
    EXPECT_EQ(ram16(ram::kTeamNumberSide2), 42);
    EXPECT_EQ(ram16(ram::kTeamNumberSide1), 43);
    EXPECT_EQ(ram16(ram::kSetupMode), 1);
    EXPECT_TRUE(r.returned_to_slot()) << "Start returns to the season entry's caller";
    // The last drawing shows round 6 with its result and the cursor line.
    EXPECT_EQ(screen_text(0, 0, 7), "CURRENT");
    // Round 6 is counted from 0 and printed as 7.
    EXPECT_EQ(screen_text(20, 2, 7), "ROUND 7");
    EXPECT_EQ(screen_text(16, line_row(0), 2), "T4");
    // The window starts at fixture 2, so its third line is fixture 4, whose first team is 42.
    EXPECT_EQ(screen_text(16, line_row(2), 3), "T42");
}

}  // namespace
}  // namespace screens_test
