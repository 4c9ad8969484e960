// The menu's keys: cursor moves over the shown lines with wrap, value
// changes with wrap and the season modes' first-team ranges, the key entry
// with its hidden button history, the idle poll and the demonstration game,
// and whole runs from the entry with refused lines handled again at the
// menu's own level.
#include <algorithm>

#include "game/ram_map.h"
#include "tests/game/setup_menu/setup_fixture.h"

namespace game_setup {
namespace {

constexpr uint16_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kB = 0x10, kC = 0x20,
                   kA = 0x40, kStart = 0x80;

class Keys : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        script().round = {{40, 35, true}, {12, 13, false}};
    }
    // One key handled from line offset line; the run stops at the next
    // pad read of the idle poll.
    void handle(uint16_t key, uint16_t line) {
        poke16(ram::kMenuKey, key);
        poke32(ram::kMenuStack, kSlot);
        EXPECT_FALSE(run(0x014EAE, GuestCall().d(7, line)));
    }
    uint16_t line() const { return static_cast<uint16_t>(g_cpu.D[7]); }
};

struct Move {
    uint16_t mode, round;
    uint16_t from, key, to;
    bool condition_field = true;  // line 4 may show in mode 0
};

class CursorMoves : public Keys, public ::testing::WithParamInterface<Move> {};

TEST_P(CursorMoves, PassOverHiddenLinesAndWrap) {
    const Move &m = GetParam();
    if (!m.condition_field) {
        field_category_[teams_[3].picture] = 3;
        install();
        script().round = {{40, 35, true}, {12, 13, false}};
    }
    season_data(true);
    poke16(ram::kSetupMode, m.mode);
    poke16(ram::kCurrentRound, m.round);
    handle(m.key, m.from);
    EXPECT_EQ(line(), m.to);
    EXPECT_EQ(peek16(ram::kSetupMode), m.mode);
    EXPECT_EQ(log().pad_reads, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorMoves,
    ::testing::Values(Move{0, 0xFFFF, 0, kDown, 2}, Move{0, 0xFFFF, 2, kDown, 4},
                      Move{0, 0xFFFF, 6, kDown, 8}, Move{0, 0xFFFF, 8, kDown, 0},
                      Move{0, 0xFFFF, 0, kUp, 8}, Move{0, 0xFFFF, 8, kUp, 6},
                      Move{0, 0xFFFF, 6, kDown, 0, false}, Move{0, 0xFFFF, 0, kUp, 6, false},
                      Move{1, 5, 0, kDown, 6}, Move{1, 5, 6, kDown, 14}, Move{1, 5, 14, kDown, 0},
                      Move{1, 5, 0, kUp, 14}, Move{1, 18, 0, kDown, 6}, Move{1, 18, 6, kDown, 0},
                      Move{2, 22, 0, kDown, 6}, Move{2, 22, 6, kDown, 14}, Move{2, 22, 14, kUp, 6},
                      Move{3, 22, 0, kDown, 2}, Move{3, 22, 2, kDown, 6}, Move{3, 22, 6, kDown, 0},
                      Move{4, 22, 0, kUp, 6}, Move{5, 22, 6, kUp, 2}));

struct Change {
    uint16_t mode, round, line, before, key, after;
    uint16_t team1_before = 3, team1_after = 3;
};

class ValueChanges : public Keys, public ::testing::WithParamInterface<Change> {};

TEST_P(ValueChanges, WrapInsideTheLimitAndTheModesRange) {
    const Change &c = GetParam();
    season_data(true);
    poke16(ram::kSetupMode, c.mode);
    poke16(ram::kCurrentRound, c.round);
    poke16(ram::kSetupTeam1, c.team1_before);
    if (c.line != 2) poke16(ram::kSetupMode + c.line, c.before);
    handle(c.key, c.line);
    EXPECT_EQ(peek16(ram::kSetupMode + c.line), c.after);
    EXPECT_EQ(peek16(ram::kSetupTeam1), c.team1_after);
    EXPECT_EQ(peek16(ram::kTeamNumberSide1), c.team1_after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueChanges,
    ::testing::Values(
        // Clock and condition lines: 0 Left is the limit minus 1, the top Right is 0.
        Change{0, 0xFFFF, 6, 3, kRight, 0}, Change{0, 0xFFFF, 6, 0, kLeft, 3},
        Change{0, 0xFFFF, 6, 1, kRight, 2}, Change{0, 0xFFFF, 8, 5, kRight, 0},
        Change{0, 0xFFFF, 8, 0, kLeft, 5},
        // The first team in the plain game: 0..79.
        Change{0, 0xFFFF, 2, 79, kRight, 0, 79, 0}, Change{0, 0xFFFF, 2, 0, kLeft, 79, 0, 79},
        // Season modes keep the first team in their range.
        Change{4, 22, 2, 79, kRight, 42, 79, 42}, Change{4, 22, 2, 42, kLeft, 42, 42, 42},
        Change{3, 22, 2, 27, kRight, 0, 27, 0}, Change{5, 22, 2, 40, kRight, 29, 40, 29},
        Change{5, 22, 2, 29, kLeft, 29, 29, 29}, Change{5, 22, 2, 33, kRight, 34, 33, 34},
        // The mode line: mode 1 is passed over without a current round,
        // and a season mode moves a first team outside its range.
        Change{0, 22, 0, 0, kRight, 2, 35, 0}, Change{2, 22, 0, 2, kLeft, 0, 35, 35},
        Change{0, 0xFFFF, 0, 0, kLeft, 5, 50, 29}, Change{5, 22, 0, 5, kRight, 0, 35, 35},
        Change{3, 22, 0, 3, kRight, 4, 50, 50}, Change{3, 22, 0, 3, kRight, 4, 35, 42}));

TEST_F(Keys, ModeOneTakesTheNextGameOfTheRoundThenModeTwoItsRange) {
    season_data(true);
    poke16(ram::kCurrentRound, 5);
    handle(kRight, 0);
    EXPECT_EQ(peek16(ram::kSetupMode), 1);
    // The second fixture is the next game: its first team plays second.
    EXPECT_EQ(peek16(ram::kSetupTeam1), 13);
    EXPECT_EQ(peek16(ram::kSetupTeam2), 12);
    EXPECT_EQ(peek16(ram::kTeamNumberSide1), 13);
    EXPECT_EQ(peek16(ram::kTeamNumberSide2), 12);
    script().round = {{40, 35, false}};
    handle(kLeft, 0);
    handle(kRight, 0);
    EXPECT_EQ(peek16(ram::kSetupMode), 1);
    EXPECT_EQ(peek16(ram::kSetupTeam1), 35);
    EXPECT_EQ(peek16(ram::kSetupTeam2), 40);
    handle(kRight, 0);
    EXPECT_EQ(peek16(ram::kSetupMode), 2);
    EXPECT_EQ(peek16(ram::kSetupTeam1), 0);
    EXPECT_EQ(peek16(ram::kSetupTeam2), 40);
}

TEST_F(Keys, OtherKeysChangeNothing) {
    for (uint16_t key : {kA, kB, kC, uint16_t(0)}) {
        poke16(ram::kSetupClock, 2);
        handle(key, 6);
        EXPECT_EQ(line(), 6);
        EXPECT_EQ(peek16(ram::kSetupClock), 2);
        EXPECT_TRUE(log().prints.empty());
    }
}

TEST_F(Keys, ConLineSevenShowsTheSeasonAndStartsTheMenuAgain) {
    season_data(true);
    poke16(ram::kSetupMode, 2);
    poke16(ram::kCurrentRound, 22);
    handle(kC, 14);
    ASSERT_EQ(calls().front(), 0x0131C2u);
    EXPECT_EQ(tvxq_test::stand_ins().sounds, (std::vector<uint16_t>{59, 81}));
    EXPECT_EQ(peek16(ram::kSetupMode), 0);
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(peek8(ram::kPlayerGameFlag), 0xFF);
}

TEST_F(Keys, StartGoesToTheStartCheck) {
    poke16(ram::kMenuKey, kStart);
    poke32(ram::kMenuStack, kSlot);
    ASSERT_TRUE(run(0x014EAE, GuestCall().d(7, 4)));
    EXPECT_TRUE(last_.returned_to_slot());
    EXPECT_GT(tvxq_test::stand_ins().count(0x02328A), 0);
}

// The key entry: A, B and C in the history, the hidden sequence after an A.
TEST_F(Keys, HiddenSequenceSetsTheFlagAfterItsLastA) {
    const uint16_t presses[] = {kC, kUp, kA, kB, kDown, kB, kC, kA};
    for (uint16_t p : presses) {
        EXPECT_EQ(peek16(ram::kCodeEntryFlag), 0);
        poke16(ram::kMenuKey, 0);
        EXPECT_FALSE(run(0x014DFE, GuestCall().d(1, p)));
        EXPECT_EQ(peek32(ram::kMenuStack), kSlot);
    }
    EXPECT_EQ(peek16(ram::kCodeEntryFlag), 1);
    EXPECT_EQ(peek32(ram::kCodeEntryHistory), 0x02000101u);
    EXPECT_EQ(peek16(ram::kCodeEntryHistory + 4), 0x0200);
}

TEST_F(Keys, HistoryTakesEveryButtonOfAFrameAndDropsTheKey) {
    poke32(ram::kCodeEntryHistory, 0x01010101);
    poke16(ram::kCodeEntryHistory + 4, 0x0101);
    EXPECT_FALSE(run(0x014DFE, GuestCall().d(1, kA | kC).d(7, 6)));
    EXPECT_EQ(peek32(ram::kCodeEntryHistory), 0x01010101u);
    EXPECT_EQ(peek16(ram::kCodeEntryHistory + 4), 0x0002);
    EXPECT_EQ(peek16(ram::kMenuKey), 0);
    EXPECT_EQ(line(), 6);
    EXPECT_EQ(peek16(ram::kCodeEntryFlag), 0);
}

TEST_F(Keys, BAndCNeverSetTheFlag) {
    poke32(ram::kCodeEntryHistory, 0x00020001);
    poke16(ram::kCodeEntryHistory + 4, 0x0102);
    EXPECT_FALSE(run(0x014DFE, GuestCall().d(1, kC)));
    EXPECT_EQ(peek16(ram::kCodeEntryFlag), 0);
    EXPECT_EQ(peek16(ram::kMenuKey), kC);
}

// The idle poll: 3,601 frames without a key start a demonstration game.
TEST_F(Keys, DemonstrationAfter3601QuietFrames) {
    script().idle_after_pads = true;
    script().random = {7, 7, 7, 9};
    poke16(ram::kSetupMode, 0);
    poke32(ram::kRandomSeed, 100);
    ASSERT_TRUE(run(0x014B9A));
    EXPECT_TRUE(last_.returned_to_slot());
    EXPECT_EQ(log().pad_reads, 3601);
    EXPECT_EQ(peek32(ram::kRandomSeed), 100u + 3601u);
    EXPECT_EQ(peek16(ram::kPlayerGameFlag), 0);
    EXPECT_EQ(peek16(ram::kSetupMode), 0);
    EXPECT_EQ(peek16(ram::kSetupTeam1), 7);
    EXPECT_EQ(peek16(ram::kTeamNumberSide1), 7);
    EXPECT_EQ(peek16(ram::kSetupTeam2), 9);
    EXPECT_EQ(peek16(ram::kTeamNumberSide2), 9);
}

TEST_F(Keys, AKeyOnTheLastFrameStartsTheCountAgain) {
    script().pads.assign(3600, 0);
    script().pads.push_back(kDown);
    script().idle_after_pads = true;
    script().random = {1, 2};
    ASSERT_TRUE(run(0x014B9A, GuestCall().d(7, 0)));
    EXPECT_EQ(log().pad_reads, 3601 + 3601);
    EXPECT_EQ(peek16(ram::kSetupTeam1), 1);
    EXPECT_EQ(peek16(ram::kSetupTeam2), 2);
}

// Whole runs from the entry: the menu comes back to its caller only through
// the start path's return, with the caller's stack, however many redraws
// were abandoned by refused lines on the way.
TEST_F(Keys, RunFromTheEntryOverRefusedLinesToTheStart) {
    season_data(true);
    poke16(ram::kCurrentRound, 22);
    script().pads = {0, kDown, kDown, kDown, kDown, kDown, kUp, kUp, kRight, kUp, kStart};
    ASSERT_TRUE(run(0x014B46));
    EXPECT_TRUE(last_.returned_to_slot());
    EXPECT_EQ(last_.unwind, 0);
    // Down x5: 2, 4, 6, 8, then over 5, 6 and 7 to 0; Up x2: 8, 6;
    // Right: clock 1; Up: 4.
    EXPECT_EQ(line(), 4);
    EXPECT_EQ(peek16(ram::kSetupClock), 1);
    EXPECT_EQ(peek16(ram::kPeriodLength), kClockWords[1]);
    EXPECT_EQ(tvxq_test::stand_ins().sounds, (std::vector<uint16_t>{59, 81}));
    EXPECT_EQ(tvxq_test::stand_ins().count(tvxq_test::library_stand_in::kFadeWait), 1);
    EXPECT_EQ(tvxq_test::stand_ins().count(0x02328A), 1);
    EXPECT_EQ(log().pad_reads, 11);
}

TEST_F(Keys, RunFromTheEntryThroughModeOnePassedOver) {
    season_data(true);
    poke16(ram::kCurrentRound, 22);
    poke16(ram::kSetupTeam1, 50);
    script().pads = {0, kRight, kRight, kLeft, kLeft, kStart};
    ASSERT_TRUE(run(0x014B46));
    EXPECT_TRUE(last_.returned_to_slot());
    // Right: over mode 1 to 2 (first team into 0..27), Right: 3; Left: 2,
    // Left: over 1 to 0.
    EXPECT_EQ(peek16(ram::kSetupMode), 0);
    EXPECT_EQ(peek16(ram::kSetupTeam1), 0);
    EXPECT_EQ(tvxq_test::stand_ins().count(0x02328A), 1);
}

}  // namespace
}  // namespace game_setup
