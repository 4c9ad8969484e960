// The menu page: which lines each mode shows and on which rows, the mode
// line's season-data test and list print, the team names with their
// suffixes, the condition line's field rule, the season game of mode 1, the
// emptied rows below the lines and the selection bar.
#include <algorithm>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/setup_menu/setup_fixture.h"

namespace game_setup {
namespace {

// The digit is the line's number, and the line offset held in D7 is twice that: kLabel4 belongs to
// offset 8, kLabel7 to offset 14.
constexpr uint32_t kLabel0 = 0x015570, kLabel1 = 0x0156BE, kLabel2 = 0x015760, kLabel3 = 0x015792,
                   kLabel4 = 0x015860, kLabel7 = 0x015902;
constexpr uint32_t kFiller = 0x0155A8;
// In mode 1 the mode line prints one of these two records in place of its list entry: the first
// for rounds 0 to 17, the second for rounds 18 to 21.
constexpr uint32_t kRegularRound = 0x015612, kPlayoffRound = 0x015626;

class Page : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        // The first fixture counts as played, so a mode 1 page takes the second one, with 13 as
        // the first team and 12 as the second.
        script().round = {{40, 35, true}, {12, 13, false}};
    }
    // Draws the page with line offset selected; true when it returned.
    bool draw(uint16_t selected) {
        // The menu's own level is a stack address kept in RAM, which a refused line goes back to.
        // The page is entered directly here, so the test has to set it beforehand.
        poke32(ram::kMenuStack, kSlot);
        return run(0x0154F0, GuestCall().d(7, selected));
    }
    // The labels printed, in order, with their rows.
    std::vector<std::pair<uint32_t, uint16_t>> labels() const {
        std::vector<std::pair<uint32_t, uint16_t>> out;
        // The prints are the outer loop, so the result is in drawing order and a label drawn twice
        // is listed twice; the size check in the tests then catches it.
        for (const Print &p : log().prints)
            for (uint32_t l : {kLabel0, kLabel1, kLabel2, kLabel3, kLabel4, kLabel7})
                if (p.record == l) out.push_back({l, p.row});
        return out;
    }
    // Compares record addresses over the whole log, whatever the row. A test that draws more than
    // once calls forget() in between, or an earlier page's print would satisfy the check.
    bool was_printed(uint32_t record) const {
        const auto v = printed();
        return std::find(v.begin(), v.end(), record) != v.end();
    }
};

struct Shown {
    uint16_t mode, round;
    std::vector<uint32_t> labels;
    uint16_t selected;
};

class LinesByMode : public Page, public ::testing::WithParamInterface<Shown> {};

TEST_P(LinesByMode, ShownLinesTwoRowsApartFromRow12) {
    const Shown &s = GetParam();
    // Without season data the mode line would turn modes 1 to 5 back into 0, and every row would
    // test the plain game.
    season_data(true);
    poke16(ram::kSetupMode, s.mode);
    poke16(ram::kCurrentRound, s.round);
    // A value other than zero, so that the clearing of a hidden condition line can be seen.
    poke16(ram::kFieldConditionSetting, 4);
    ASSERT_TRUE(draw(s.selected));
    EXPECT_TRUE(last_.returned_to_slot());
    const auto got = labels();
    ASSERT_EQ(got.size(), s.labels.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, s.labels[i]);
        // Rows are counted over the shown lines only: mode 3 has its three labels on rows 12, 14
        // and 16, although the clock line is number 3.
        EXPECT_EQ(got[i].second, 12 + 2 * i);
    }
    // The rows below the last line down to row 22 are emptied.
    const uint16_t below = static_cast<uint16_t>(12 + 2 * got.size());
    ASSERT_FALSE(log().fills.empty());
    const Fill &f = log().fills.back();
    EXPECT_EQ(f.cells, 40);
    // With three lines below is 18 and the fill covers the five rows 18 to 22; with all five lines
    // below is 22 and one row is left.
    EXPECT_EQ(f.rows, 23 - below);
    EXPECT_EQ(f.tile, 0x07FF);
    EXPECT_EQ(f.column, 0);
    EXPECT_EQ(f.row, below);
    // The condition is cleared whenever its line is hidden.
    const bool line4 = std::count(s.labels.begin(), s.labels.end(), kLabel4) != 0;
    EXPECT_EQ(peek16(ram::kFieldConditionSetting), line4 ? 4 : 0);
    // The registers the page found come back.
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[7]), s.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinesByMode,
    ::testing::Values(Shown{0, 0xFFFF, {kLabel0, kLabel1, kLabel2, kLabel3, kLabel4}, 0},
                      Shown{1, 5, {kLabel0, kLabel3, kLabel7}, 14},
                      Shown{1, 17, {kLabel0, kLabel3, kLabel7}, 6},
                      Shown{1, 18, {kLabel0, kLabel3}, 6}, Shown{1, 21, {kLabel0, kLabel3}, 0},
                      Shown{2, 22, {kLabel0, kLabel3, kLabel7}, 14},
                      Shown{3, 22, {kLabel0, kLabel1, kLabel3}, 2},
                      Shown{4, 22, {kLabel0, kLabel1, kLabel3}, 6},
                      Shown{5, 22, {kLabel0, kLabel1, kLabel3}, 0}));

TEST_F(Page, TheSelectedLineKeepsItsRowAndTheBarIsDrawnThere) {
    ASSERT_TRUE(draw(6));
    // Offset 6 is the fourth line of the plain game, where none before it is hidden: 12 + 6 = 18.
    EXPECT_EQ(peek16(ram::kMenuSelectedRow), 18);
    // Background above and below the bar, then the bar in three windows.
    ASSERT_GE(log().windows.size(), 5u);
    const auto &w = log().windows;
    const size_t n = w.size();
    // The last five windows are counted from the end, as other windows may come before them. The
    // bar takes rows 18 and 19, so the background is 7 rows from row 11 and 3 rows from row 20.
    EXPECT_EQ(w[n - 5].d3, 18 - 11);
    EXPECT_EQ(w[n - 4].row, 20);
    EXPECT_EQ(w[n - 4].d3, 23 - 20);
    for (size_t i = n - 3; i < n; ++i) EXPECT_EQ(w[i].row, 18);
    EXPECT_EQ(w[n - 3].d2, 14);
    EXPECT_EQ(w[n - 2].column, 18);
    EXPECT_EQ(w[n - 2].d2, 4);
    EXPECT_EQ(w[n - 1].column, 22);
    EXPECT_EQ(w[n - 1].d2, 20 - 1);
}

TEST_F(Page, ModeLineFallsBackToThePlainGameWithoutSeasonData) {
    season_data(false);
    poke16(ram::kSetupMode, 3);
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(peek16(ram::kSetupMode), 0);
    EXPECT_TRUE(was_printed(rom::kModeTexts));
    season_data(true);
    // The first draw wrote 0 over the mode, so it is set again before the second.
    poke16(ram::kSetupMode, 3);
    forget();
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(peek16(ram::kSetupMode), 3);
    EXPECT_TRUE(was_printed(rom::kModeTexts + 3 * 8));
}

TEST_F(Page, ListEntriesAndTheFillerUpToColumn36) {
    poke16(ram::kSetupClock, 2);
    ASSERT_TRUE(draw(0));
    EXPECT_TRUE(was_printed(rom::kClockTexts + 2 * 8));
    // Every line ends with the filler; the line after starts two rows on.
    for (const Print &p : log().prints)
        if (p.record == kFiller) {
            // The column is tested before each print of the filler, so no print may start at 36 or
            // beyond. Five lines are shown, hence more than four fillers in all.
            EXPECT_LT(p.column, 36);
        }
    const auto records = printed();
    EXPECT_GT(std::count(records.begin(), records.end(), kFiller), 4);
}

TEST_F(Page, ALineAlreadyPastColumn36GetsTheFillerOnceAndTheRowStillMoves) {
    // The clock line's label leaves the cursor at column 40.
    rom_.put_bytes(
        kLabel3, {0x00, 0x10, 0xFF, 40, 18, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'});
    rom_.put_bytes(rom::kClockTexts, {0x00, 0x08, 0xFF, 40, 18, 'x', 'x', 'x'});
    rom_.install();
    ASSERT_TRUE(draw(0));
    std::vector<Print> after;
    // Other lines print the filler too, so only those between the clock label and the condition
    // label are collected.
    bool in_line = false;
    for (const Print &p : log().prints) {
        if (p.record == kLabel3) in_line = true;
        else if (p.record == kLabel4) break;
        else if (in_line && p.record == kFiller) after.push_back(p);
    }
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].column, 43);
    const auto got = labels();
    ASSERT_EQ(got.back().first, kLabel4);
    // The clock line is on row 18, so row 20 shows that the step to the next line was made even
    // though the text was already too long.
    EXPECT_EQ(got.back().second, 20);
}

// Number 0 takes no suffix, 1 the first record, and the larger numbers tried here the second
// record with the number as two characters, padded on the left: 7 gives " 7".
struct Suffix {
    uint16_t number;
    bool first_suffix, second_suffix;
    std::string digits;
};

class TeamSuffix : public Page, public ::testing::WithParamInterface<Suffix> {};

TEST_P(TeamSuffix, NameThenTheSuffixItsNumberChooses) {
    const Suffix &s = GetParam();
    teams_[3].number = s.number;
    // Number 0 keeps team 5 from printing a suffix, so one found in the log comes from team 3. The
    // changes reach the cartridge only with install().
    teams_[5].number = 0;
    install();
    ASSERT_TRUE(draw(0));
    EXPECT_TRUE(was_printed(kTeamData + 0x40 * 3 + 0x24));  // the second text record
    EXPECT_EQ(was_printed(0x015700), s.first_suffix);
    EXPECT_EQ(was_printed(0x01571E), s.second_suffix);
    if (!s.digits.empty()) {
        EXPECT_TRUE(was_printed(ram::kNumberTextBuffer));
        // The number is built in RAM as a text record, whose length word includes its own two
        // bytes: two digits make 4.
        EXPECT_EQ(peek16(ram::kNumberTextBuffer), s.digits.size() + 2);
        EXPECT_EQ(peek8(ram::kNumberText), uint8_t(s.digits[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TeamSuffix,
                         ::testing::Values(Suffix{0, false, false, ""}, Suffix{1, true, false, ""},
                                           Suffix{7, false, true, " 7"},
                                           Suffix{42, false, true, "42"}));

// Category 3 hides the condition line, except for first teams 60, 61 and 62. Teams 59 and 63 test
// both edges of that range.
struct FieldRule {
    uint16_t team;
    uint8_t category;
    bool shown;
};

class ConditionLine : public Page, public ::testing::WithParamInterface<FieldRule> {};

TEST_P(ConditionLine, ShownUnlessTheFirstTeamsFieldTakesNoCondition) {
    const FieldRule &r = GetParam();
    teams_[r.team].picture = 9;
    field_category_[9] = r.category;
    install();
    poke16(ram::kSetupTeam1, r.team);
    poke16(ram::kFieldConditionSetting, 2);
    // Both the menu's setting and the condition itself start at 2, because hiding the line has to
    // clear the two of them.
    poke16(ram::kFieldCondition, 2);
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(was_printed(kLabel4), r.shown);
    EXPECT_EQ(peek16(ram::kFieldConditionSetting), r.shown ? 2 : 0);
    EXPECT_EQ(peek16(ram::kFieldCondition), r.shown ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionLine,
                         ::testing::Values(FieldRule{10, 3, false}, FieldRule{10, 2, true},
                                           FieldRule{60, 3, true}, FieldRule{61, 3, true},
                                           FieldRule{62, 3, true}, FieldRule{63, 3, false},
                                           FieldRule{59, 3, false}));

// The teams come out swapped: fixture {7, 8} gives first team 8 and second team 7. When every
// fixture of the round is played, as in the round 17 case, the last one is used.
struct SeasonGame {
    uint16_t round;
    std::vector<Fixture> fixtures;
    uint8_t team1, team2;
    uint32_t text;
};

class ModeOne : public Page, public ::testing::WithParamInterface<SeasonGame> {};

TEST_P(ModeOne, TheNextUnplayedFixtureIsTheGame) {
    const SeasonGame &g = GetParam();
    season_data(true);
    poke16(ram::kSetupMode, 1);
    poke16(ram::kCurrentRound, g.round);
    script().round = g.fixtures;
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(peek16(ram::kSetupTeam1), g.team1);
    EXPECT_EQ(peek16(ram::kTeamNumberSide1), g.team1);
    EXPECT_EQ(peek16(ram::kSetupTeam2), g.team2);
    EXPECT_EQ(peek16(ram::kTeamNumberSide2), g.team2);
    EXPECT_TRUE(was_printed(g.text));
    EXPECT_FALSE(was_printed(rom::kModeTexts + 8));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeOne,
    ::testing::Values(
        SeasonGame{0, {{1, 2, false}, {3, 4, false}}, 2, 1, kRegularRound},
        SeasonGame{
            5, {{1, 2, true}, {3, 4, true}, {5, 6, true}, {7, 8, false}}, 8, 7, kRegularRound},
        SeasonGame{17, {{1, 2, true}, {3, 4, true}}, 4, 3, kRegularRound},
        SeasonGame{18, {{9, 10, false}}, 10, 9, kPlayoffRound},
        SeasonGame{21, {{11, 12, false}}, 12, 11, kPlayoffRound}));

// Mode 1 without a current round: a Left or Right on the mode line is
// handled again and passes over it; with any other key (or none, as at the
// menu's first drawing) the mode falls back to the plain game at once and
// the page is drawn to its end.
TEST_F(Page, ModeOneWithoutARoundFallsBackWhenNoChangeIsPending) {
    season_data(true);
    // 22 is one past the last round and 0xFFFF is the other value without a round; both must lead
    // to the same fallback.
    for (uint16_t round : {uint16_t(22), uint16_t(0xFFFF)}) {
        for (uint16_t key : {uint16_t(0), uint16_t(0x02), uint16_t(0x01)}) {
            for (uint16_t selected : {uint16_t(0), uint16_t(6)}) {
                forget();
                poke16(ram::kSetupMode, 1);
                poke16(ram::kCurrentRound, round);
                poke16(ram::kMenuKey, key);
                ASSERT_TRUE(draw(selected));
                EXPECT_EQ(peek16(ram::kSetupMode), 0);
                EXPECT_TRUE(was_printed(rom::kModeTexts));
                // The condition line is the last one of the plain game, so its label shows that
                // the page was not abandoned half way.
                EXPECT_TRUE(was_printed(kLabel4));
            }
        }
    }
}

TEST_F(Page, ModeOneWithoutARoundAndAChangeOffLineZeroDoesNotRepeat) {
    season_data(true);
    poke16(ram::kSetupMode, 1);
    poke16(ram::kCurrentRound, 22);
    poke16(ram::kSetupClock, 0);
    poke16(ram::kMenuKey, 0x08);  // Right, with the cursor on the clock line
    ASSERT_TRUE(draw(6));
    EXPECT_EQ(peek16(ram::kSetupMode), 0);
    // Had the key been handled again, Right would have moved the clock from 0 to 1.
    EXPECT_EQ(peek16(ram::kSetupClock), 0);
}

TEST_F(Page, CursorStepWrapsAndKeepsThePreviousLine) {
    struct Step {
        uint16_t from;
        int16_t step;
        uint16_t to;
    };
    for (const Step s :
         {Step{0, -2, 14}, Step{14, 2, 0}, Step{6, 2, 8}, Step{6, -2, 4}, Step{10, 0, 10}}) {
        // The step is passed as a word with a clear upper half, so -2 arrives as 0x0000FFFE and
        // must be added as a word: 6 becomes 4. The pattern in the upper half of D7 shows that a
        // wrap, such as 14 + 2 to 0, does not carry into it.
        ASSERT_TRUE(run(0x0153A8, GuestCall().d(7, 0xABCD0000u | s.from).d(0, uint16_t(s.step))));
        EXPECT_EQ(g_cpu.D[7], 0xABCD0000u | s.to);
        EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[3]), s.from);
    }
}

}  // namespace
}  // namespace game_setup
