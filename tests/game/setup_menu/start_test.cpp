// The start: the start check with the season notice (whose code behind its
// texts runs in the interpreter floor), the season action of each mode, the
// two sides, the controller screen, and the clock, wind and condition words
// the game takes.
#include <algorithm>

#include "game/ram_map.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/game/setup_menu/setup_fixture.h"

namespace game_setup {
namespace {

// The tests enter the start routines directly by address, with the state that SetUp() left, and
// judge them by RAM, registers and the calls logged.
class Start : public SetupTest {
protected:
    bool start_check() {
        // No earlier menu code has run to save a stack pointer, so the word is filled with the
        // slot through which run() expects the return.
        poke32(ram::kMenuStack, kSlot);
        return run(0x014BEE);
    }
    bool called(uint32_t a) const { return tvxq_test::stand_ins().count(a) > 0; }
};

struct Notice {
    uint16_t mode, round;
    bool box;
    uint16_t floor_mark;  // what the code behind the notice wrote
};

// Rounds 17 and 18 lie on either side of the change from the league notice to the playoff one, and
// 21 and 22 on either side of the last round with a notice. Modes 0 and 1 get none even in round
// 5.
class StartCheck : public Start, public ::testing::WithParamInterface<Notice> {};

TEST_P(StartCheck, ASeasonModeDuringASeasonGetsTheNotice) {
    const Notice &n = GetParam();
    poke16(ram::kSetupMode, n.mode);
    poke16(ram::kCurrentRound, n.round);
    ASSERT_TRUE(start_check());
    EXPECT_TRUE(last_.returned_to_slot());
    EXPECT_EQ(!log().boxes.empty(), n.box);
    // Either the notice's box is drawn or the start goes on as far as this call; a row that did
    // both or neither would fail.
    EXPECT_EQ(called(0x02328A), !n.box);
    // Rows without a notice expect 0, which relies on the word being clear when the test begins.
    EXPECT_EQ(peek16(kSeasonFloorText), n.floor_mark);
    if (n.box) {
        EXPECT_EQ(log().boxes[0], 23 << 8 | 14);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StartCheck,
                         ::testing::Values(Notice{2, 5, true, 0x1717}, Notice{3, 17, true, 0x1717},
                                           Notice{4, 18, true, 0x1818}, Notice{5, 21, true, 0x1818},
                                           Notice{2, 22, false, 0}, Notice{2, 0xFFFF, false, 0},
                                           Notice{0, 5, false, 0}, Notice{1, 5, false, 0}));

// A built routine at these addresses would run in place of the words install() writes there, and
// the marks would no longer prove anything.
TEST_F(Start, TheCodeBehindTheNoticesHasNoRoutine) {
    EXPECT_EQ(recomp_dispatch_lookup(kFloorAfterLeague), nullptr);
    EXPECT_EQ(recomp_dispatch_lookup(kFloorAfterPlayoff), nullptr);
    // The two texts end exactly where that code starts: $014C2E + 6 = $014C34 and $014C9E + 6 =
    // $014CA4.
    EXPECT_EQ(recomp_dispatch_lookup(0x014C2E), nullptr);
    EXPECT_EQ(recomp_dispatch_lookup(0x014C9E), nullptr);
    // The counter-check: the lookup does find a routine that is built in, so the null results
    // above mean something.
    EXPECT_NE(recomp_dispatch_lookup(0x014C10), nullptr);
}

struct Mode {
    uint16_t mode;
    std::vector<uint32_t> season;  // the calls before the screen is built again
};

// Each row gives the start of the call list, not all of it. Modes 0 and 6 have no season action,
// so their rows check just the panels and the last call.
class StartPath : public Start, public ::testing::WithParamInterface<Mode> {};

TEST_P(StartPath, SeasonActionThenBothSidesAndTheControllerScreen) {
    const Mode &m = GetParam();
    poke16(ram::kSetupMode, m.mode);
    // Chosen to differ from the 3 and 5 that plain_menu() puts into the set-up words, so the panel
    // values show which pair was used.
    poke16(ram::kTeamNumberSide1, 6);
    poke16(ram::kTeamNumberSide2, 9);
    ASSERT_TRUE(run(0x014D24));
    EXPECT_TRUE(last_.returned_to_slot());
    std::vector<uint32_t> expected = m.season;
    // After a season action the screen is built again, and the VDP set-up is the first call of
    // that build.
    if (!m.season.empty()) expected.push_back(0x01C50E);
    const std::vector<uint32_t> c = calls();
    // Guards the range below, which would run past the end of a shorter list.
    ASSERT_GE(c.size(), expected.size());
    EXPECT_EQ(std::vector<uint32_t>(c.begin(), c.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(peek16(ram::kMenuPanel1Value), 6);
    EXPECT_EQ(peek16(ram::kMenuPanel2Value), 9);
    EXPECT_EQ(c.back(), 0x02328Au);
}

INSTANTIATE_TEST_SUITE_P(Table, StartPath,
                         ::testing::Values(Mode{0, {}}, Mode{6, {}}, Mode{1, {0x0121BE}},
                                           Mode{2, {0x012DF2}}, Mode{3, {0x01BF9A, 0x012E56}},
                                           Mode{4, {0x01BF9A, 0x012FEA}},
                                           Mode{5, {0x01BF9A, 0x012FDE}}));

// The first four words are what the test sets, the last three what the game should then hold.
struct Words {
    uint16_t clock, condition, code_flag, drift;
    uint16_t period_length, field_condition, wind;
};

class GameWords : public Start, public ::testing::WithParamInterface<Words> {};

TEST_P(GameWords, ClockConditionAndDrift) {
    const Words &w = GetParam();
    poke16(ram::kSetupClock, w.clock);
    poke16(ram::kFieldConditionSetting, w.condition);
    poke16(ram::kCodeEntryFlag, w.code_flag);
    script().random = {w.drift};
    ASSERT_TRUE(run(0x014D24, GuestCall().d(0, 0x12345678)));
    EXPECT_EQ(peek16(ram::kPeriodLength), w.period_length);
    EXPECT_EQ(peek16(ram::kFieldCondition), w.field_condition);
    EXPECT_EQ(peek16(ram::kWind), w.wind);
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[0]), w.field_condition);
}

// The clock picks 2, 5, 8 or 12, and the code flag turns 12 into 15. Conditions 3 and 5 both give
// field condition 3 and a wind; the others leave $FFFF. The wind is the draw plus 1, so 2 gives 3
// and 6 gives 7, but a draw of 7 also gives 7.
INSTANTIATE_TEST_SUITE_P(Table, GameWords,
                         ::testing::Values(Words{0, 0, 0, 0, 2, 0, 0xFFFF},
                                           Words{1, 1, 0, 0, 5, 1, 0xFFFF},
                                           Words{2, 2, 0, 0, 8, 2, 0xFFFF},
                                           Words{3, 4, 0, 0, 12, 4, 0xFFFF},
                                           Words{3, 0, 1, 0, 15, 0, 0xFFFF},
                                           Words{0, 3, 0, 0, 2, 3, 1}, Words{0, 3, 0, 6, 2, 3, 7},
                                           Words{0, 5, 0, 2, 2, 3, 3}, Words{0, 5, 0, 7, 2, 3, 7}));

TEST_F(Start, DriftKeepsEveryRegister) {
    script().random = {4};
    ASSERT_TRUE(run(0x015A88, GuestCall().d(0, 0xCAFE0000).d(1, 0x11).a(0, 0x22)));
    EXPECT_EQ(peek16(ram::kWind), 5);
    EXPECT_EQ(g_cpu.D[0], 0xCAFE0000u);
    EXPECT_EQ(g_cpu.D[1], 0x11u);
    EXPECT_EQ(g_cpu.A[0], 0x22u);
}

// The value change itself, with D2 = 0 applying the wrap alone.
struct Step {
    uint16_t line, before;
    int16_t step;
    uint16_t after;
    bool copies, fades;
};

class ValueChange : public Start, public ::testing::WithParamInterface<Step> {};

TEST_P(ValueChange, WrapAndWhatACarriesOver) {
    const Step &s = GetParam();
    poke16(ram::kSetupMode + s.line, s.before);
    poke16(ram::kSetupTeam1, s.line == 2 ? s.before : 7);
    poke16(ram::kSetupTeam2, s.line == 4 ? s.before : 8);
    // Marker values that no row produces, so an untouched word can be told from a rewritten one.
    poke16(ram::kTeamNumberSide1, 0x99);
    poke16(ram::kTeamNumberSide2, 0x99);
    poke16(ram::kPaletteFadeCounter, 0x55);
    poke16(ram::kFieldCondition, 0x77);
    ASSERT_TRUE(run(0x014F70, GuestCall().d(7, s.line).d(2, uint16_t(s.step))));
    EXPECT_EQ(peek16(ram::kSetupMode + s.line), s.after);
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[3]), s.after);
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[4]), kLimits[s.line / 2]);
    // Compares 24 bits, the width of a 68000 address, so the top byte of A2 may hold anything.
    EXPECT_EQ(g_cpu.A[2] & 0xFFFFFF, 0xFFE8C8u);
    EXPECT_EQ(g_cpu.A[3], 0x01591Au);
    EXPECT_EQ(peek16(ram::kTeamNumberSide1), s.copies ? peek16(ram::kSetupTeam1) : 0x99);
    EXPECT_EQ(peek16(ram::kTeamNumberSide2), s.copies ? peek16(ram::kSetupTeam2) : 0x99);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), s.fades ? 24 : 0x55);
    const uint16_t condition = s.after == 5 ? 3 : s.after;
    EXPECT_EQ(peek16(ram::kFieldCondition), s.line == 8 && s.step ? condition : 0x77);
}

// A value below 0 goes to the limit less 1, so 0 - 1 gives 5 for a limit of 6. A value at or above
// the limit goes to 0 whatever the step: 9 with a limit of 4 gives 0 for steps 0 and -1. With a
// limit of 1 the setting can't leave 0, yet the teams are still copied.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueChange,
    ::testing::Values(Step{0, 0, 1, 1, true, true}, Step{0, 5, 1, 0, true, true},
                      Step{0, 0, -1, 5, true, true}, Step{2, 79, 1, 0, true, true},
                      Step{4, 3, -1, 2, true, false}, Step{6, 3, 1, 0, true, false},
                      Step{8, 4, 1, 5, true, true}, Step{8, 0, -1, 5, true, true},
                      Step{14, 0, 1, 0, true, false}, Step{6, 9, 0, 0, false, false},
                      Step{6, 9, -1, 0, true, false}, Step{6, 2, 0, 2, false, false},
                      Step{8, 5, 0, 5, false, false}));

}  // namespace
}  // namespace game_setup
