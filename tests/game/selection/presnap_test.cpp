// The pre-snap frame step and the computer's late change of the other
// side's entry.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

constexpr uint32_t kPeriod = 0x01A486, kAutoStart = 0x01A236, kCheck = 0x01A0F6,
                   kSoundStep = 0x01A098, kObjectCheck = 0x01A0D6, kPad2 = 0x01D080;

// $F7 has each state bit set except bit 3, so that bit alone decides; not even kPeriod is called.
TEST_F(SelectTest, PreSnapStepOutsideThePhaseDoesNothing) {
    const GuestCallResult r = GuestCall().ram8(ram::kGameState, 0xF7).run(0x00FFC0, func_00FFC0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_TRUE(stand_in_calls().empty());
}

// After kPeriod the clock is compared, first with the snap time and then with the check time;
// being at or below one of them ends the step. A clock of 20 is below the check time 25 too, but
// the automatic start comes first. The full frame work needs a clock above both.
TEST_F(SelectTest, PreSnapStepTriggers) {
    struct Row {
        // The comparisons are signed: -5 against a snap time of 10 must start the play, although
        // as unsigned it would be 65531. $FF19 is -231, below the clocks in its rows.
        int16_t clock, snap, check;
        std::vector<uint32_t> calls;
    } rows[] = {
        {20, 20, 25, {kPeriod, kAutoStart}},
        {19, 20, 25, {kPeriod, kAutoStart}},
        {-5, 10, 10, {kPeriod, kAutoStart}},
        {25, 20, 25, {kPeriod, kCheck}},
        {21, 20, 25, {kPeriod, kCheck}},
        {26, 20, 25, {kPeriod, kSoundStep, kObjectCheck, kPad2}},
        {26, 20, static_cast<int16_t>(0xFF19), {kPeriod, kSoundStep, kObjectCheck, kPad2}},
        {-5, -10, static_cast<int16_t>(0xFF19), {kPeriod, kSoundStep, kObjectCheck, kPad2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.clock << " " << row.snap << " " << row.check);
        install_rom();
        neighbours().pad_on_second = true;  // the late change leaves at once
        const GuestCallResult r = GuestCall()
                                      .ram8(ram::kGameState, 0x08)
                                      .ram16(ram::kPlayClock, static_cast<uint16_t>(row.clock))
                                      .ram16(ram::kSnapTime, static_cast<uint16_t>(row.snap))
                                      .ram16(ram::kSetCheckTime, static_cast<uint16_t>(row.check))
                                      .run(0x00FFC0, func_00FFC0);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(stand_in_calls(), row.calls);
    }
}

struct Change {
    const char *name;
    bool pad;
    // A negative pending word, $FFFF or $FF00 alike, counts as nothing pending.
    uint16_t countdown, pending, first, second, clock;
    uint16_t countdown_after, pending_after, second_after;
    bool laid_out;
};

// Each call takes one step of a longer chain. Idle, with the second entry in 157 to 162 and the
// first outside 81 to 90, it makes 111 pending. Once the clock is at 40 or less, signed, the
// countdown gets 60. Then each call takes one off, and at 0 the pending entry replaces the second
// one.
TEST_F(SelectTest, LateChangeOfTheOtherSide) {
    const Change rows[] = {
        {"pad plays it", true, 5, 111, 80, 157, 40, 5, 111, 157, false},
        {"idle, 157", false, 0, 0xFFFF, 80, 157, 41, 0, 111, 157, false},
        {"idle, 162", false, 0, 0xFF00, 91, 162, 41, 0, 111, 162, false},
        {"idle, first 81", false, 0, 0xFFFF, 81, 157, 41, 0, 0xFFFF, 157, false},
        {"idle, first 90", false, 0, 0xFFFF, 90, 160, 41, 0, 0xFFFF, 160, false},
        {"idle, no first", false, 0, 0xFFFF, 0xFFFF, 157, 41, 0, 111, 157, false},
        {"idle, 156", false, 0, 0xFFFF, 80, 156, 41, 0, 0xFFFF, 156, false},
        {"idle, 163", false, 0, 0xFFFF, 80, 163, 41, 0, 0xFFFF, 163, false},
        {"idle, no second", false, 0, 0xFFFF, 80, 0xFFFF, 41, 0, 0xFFFF, 0xFFFF, false},
        {"pending, clock 40", false, 0, 111, 80, 157, 40, 60, 111, 157, false},
        {"pending, clock 41", false, 0, 111, 80, 157, 41, 0, 111, 157, false},
        {"pending, clock -4", false, 0, 111, 80, 157, 0xFFFC, 60, 111, 157, false},
        {"counting", false, 5, 111, 80, 157, 41, 4, 111, 157, false},
        {"change", false, 1, 111, 80, 157, 41, 0, 0xFF6F, 111, true},
        {"change from the rules", false, 1, 30, 85, 10, 41, 0, 0xFF1E, 30, true},
    };
    for (const Change &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        neighbours().pad_on_second = row.pad;
        const GuestCallResult r = GuestCall()
                                      .ram16(ram::kSelectionCountdownB, row.countdown)
                                      .ram16(ram::kPendingSecondEntry, row.pending)
                                      .ram16(ram::kFirstSelection, row.first)
                                      .ram16(ram::kSecondSelection, row.second)
                                      .ram16(ram::kPlayClock, row.clock)
                                      .run(0x010002, func_010002);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kSelectionCountdownB), row.countdown_after);
        // After a change the entry stays in the low byte under a high byte of $FF: 111 is $6F,
        // which leaves $FF6F. The word is then negative and no longer starts a countdown.
        EXPECT_EQ(peek16(ram::kPendingSecondEntry), row.pending_after);
        EXPECT_EQ(peek16(ram::kSecondSelection), row.second_after);
        EXPECT_EQ(peek16(ram::kLayoutSource), row.laid_out ? 1u : 0u);
        // The pad routine is called once in each row, also where nothing changes.
        EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kPad2});
    }
}

}  // namespace
}  // namespace game_select
