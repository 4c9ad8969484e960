// The play statistics by category, the drive log, the adaptive entry
// weights and the quick set-up hook.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Runs single game routines by their guest address on a synthetic ROM and checks what they leave
// in work RAM and registers. A test pokes the input words, starts the routine through GuestCall,
// then peeks at the team records, the drive log or the weight table. The row loops call
// install_rom or use_probe again for each row, because the expected values are absolute and rely
// on zeroed RAM. The statistics tests put a probe in place of the category handlers, so only the
// counting in front of them is measured. The quick set-up is entered through a small step that
// first saves the registers as the hook expects.
constexpr uint32_t kHandlerTable = 0x01B2E0;  // -8 .. 20
constexpr uint32_t kProbe = 0x01F100;         // a handler stand-in

// Low words of D0 and D1 are what the tests compare; the upper halves are masked off because the
// routine is only held to pass words.
uint32_t s_probe_d0, s_probe_d1, s_probe_calls;
// Captures the arguments before it spoils D0 and A0. A caller that did not save both itself would
// then fail the register checks after the run.
void probe() {
    s_probe_d0 = g_cpu.D[0];
    s_probe_d1 = g_cpu.D[1];
    ++s_probe_calls;
    g_cpu.D[0] = 0xBAD0BAD0;  // the caller restores these
    g_cpu.A[0] = 0xBAD0BAD0;
    recomp_rts();
}

class Statistics : public RulesTest {
protected:
    // Rebuilds the ROM and restarts the call count, so that a row can expect exactly one handler
    // call however many rows ran before it.
    void use_probe() {
        rom_ = tvxq_test::SyntheticRom();
        install_rom();
        // Categories step by 4 from -8 to 20, one longword each: (20 + 8) / 4 + 1 = 8 slots. The
        // base is the entry of category -8, so category 0 lies in slot 2.
        for (uint32_t i = 0; i < 8; ++i) rom_.put32(kHandlerTable + 4 * i, kProbe);
        // The ROM is installed once more because the handler pointers were written after
        // install_rom.
        rom_.install();
        table_.add(kProbe, probe);
        table_.install();
        s_probe_calls = 0;
    }
    // Only the low word of D0 carries the end spot; the 0xAAAA above it and the patterns in the
    // other registers are there to show a register that was changed or only partly restored.
    GuestCallResult score(int16_t end) {
        return GuestCall()
            .d(0, 0xAAAA0000u | static_cast<uint16_t>(end))
            .d(1, 0x11111111)
            .a(0, 0xA0A0A0A0)
            .a(1, 0xA1A1A1A1)
            .a(2, 0xA2A2A2A2)
            .run(0x01B25C, func_01B25C);
    }
};

// The first column needs flag 0x10 clear; category 4 is not booked when the credited player is
// 0xFF. Categories 16 and 20 count even so. Negative categories are not booked at all, and bit 0
// of the series flags moves the booking from team 1 to team 2.
TEST_F(Statistics, WhichPlaysCountAndWhere) {
    struct Row {
        int16_t category;
        uint8_t flags5e, flags68, credited;
        int team;  // 1, 2: whose column counts; 0: none
    } rows[] = {
        {0, 0, 0, 5, 1},    {4, 0, 0, 5, 1},        {12, 0, 0, 5, 1},       {0, 0x10, 0, 5, 0},
        {4, 0, 0, 0xFF, 0}, {16, 0x10, 0, 0xFF, 1}, {20, 0, 0, 0xFF, 1},    {-4, 0, 0, 5, 0},
        {-8, 0, 0, 5, 0},   {8, 0, 0x01, 5, 2},     {20, 0, 0x01, 0xFF, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "category " << row.category << " flags "
                                        << int(row.flags5e) << "/" << int(row.flags68));
        // The records must start at zero here: the fourth row repeats category 0 and expects 0
        // where the first row left 1.
        use_probe();
        poke16(ram::kPlayCategory, static_cast<uint16_t>(row.category));
        poke16(ram::kReferenceSpot, 100);
        poke8(ram::kPlayFlags, row.flags5e);
        poke8(ram::kSeriesFlags, row.flags68);
        poke8(ram::kCreditedPlayer, row.credited);
        const GuestCallResult r = score(124);  // a gain of 24
        EXPECT_EQ(peek16(ram::kEndSpot), 124);
        // Categories are 4 apart but the columns are words, so category 20 lies at byte 10. A
        // negative category has no column; for it the first column is checked to have stayed 0.
        const uint32_t column = row.category >= 0 ? static_cast<uint32_t>(row.category) / 2 : 0;
        for (int team : {1, 2}) {
            const uint32_t rec = team == 1 ? ram::kTeamRecordSide1 : ram::kTeamRecordSide2;
            const bool counted = team == row.team;
            // A team record holds three arrays of seven words, back to back: totals at 16, longest
            // gains at 30, counts at 44. Category 4 therefore touches bytes 18, 32 and 46.
            EXPECT_EQ(peek16(rec + 44 + column), counted ? 1 : 0) << team;
            EXPECT_EQ(peek16(rec + 16 + column), counted ? 24 : 0) << team;
            EXPECT_EQ(peek16(rec + 30 + column), counted ? 24 : 0) << team;
        }
        // The handler of the category runs every time, with the gain.
        EXPECT_EQ(s_probe_calls, 1u);
        EXPECT_EQ(s_probe_d0 & 0xFFFF, 24u);
        EXPECT_EQ(s_probe_d1 & 0xFFFF, static_cast<uint16_t>(row.category));
        // Every register comes back.
        EXPECT_EQ(r.after.cpu.D[0], 0xAAAA0000u | 124);
        EXPECT_EQ(r.after.cpu.D[1], 0x11111111u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// Bit 1 of the outcome flags stops both the booking and the handler call, but the end spot is
// stored before that, since later code may still need it with the statistics off.
TEST_F(Statistics, StatisticsOffOnlyKeepsTheEndSpot) {
    use_probe();
    poke8(ram::kOutcomeFlags, 0x02);
    poke8(ram::kCreditedPlayer, 5);
    score(-30);
    EXPECT_EQ(peek16(ram::kEndSpot), static_cast<uint16_t>(-30));
    EXPECT_EQ(s_probe_calls, 0u);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 44), 0);
}

// The first play of a column sets the longest gain whatever was there, so count 0 turns 50 into
// -8. Later plays replace it only when larger, compared as signed words: 0 beats -8.
TEST_F(Statistics, LongestGain) {
    struct Row {
        uint16_t count;
        int16_t longest, gain, after;
    } rows[] = {{0, 50, -8, -8}, {1, 50, 49, 50}, {1, 50, 50, 50}, {3, -8, 0, 0}, {2, 10, 11, 11}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " " << row.longest << " " << row.gain);
        install_rom();
        poke16(ram::kTeamRecordSide2 + 44 + 6, row.count);
        poke16(ram::kTeamRecordSide2 + 30 + 6, static_cast<uint16_t>(row.longest));
        // The total starts at 0xFFFF, that is -1, to show a plain 16-bit addition: gain 49 wraps
        // to 48 and gain -8 gives 0xFFF7.
        poke16(ram::kTeamRecordSide2 + 16 + 6, 0xFFFF);
        // The routine takes the team record in A0, the column's byte offset in D1 and the gain in
        // D0. Offset 6 is the fourth column.
        const GuestCallResult r = GuestCall()
                                      .a(0, ram::kTeamRecordSide2)
                                      .d(1, 6)
                                      .d(0, static_cast<uint16_t>(row.gain))
                                      .run(0x01B2C2, func_01B2C2);
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kTeamRecordSide2 + 30 + 6)), row.after);
        EXPECT_EQ(peek16(ram::kTeamRecordSide2 + 44 + 6), row.count + 1);
        EXPECT_EQ(peek16(ram::kTeamRecordSide2 + 16 + 6), static_cast<uint16_t>(0xFFFF + row.gain));
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The reference spot is first moved up to the ball at 200, and the play is then scored as ending
// there. The gain is 200 - 200 = 0, not the 80 that the old reference spot of 120 would give.
TEST_F(Statistics, APlayWithoutGain) {
    use_probe();
    poke16(ram::kBallSpot, 200);
    poke16(ram::kReferenceSpot, 120);
    poke16(ram::kPlayCategory, 20);
    poke16(ram::kTeamRecordSide1 + 30 + 10, static_cast<uint16_t>(-16));
    poke16(ram::kTeamRecordSide1 + 44 + 10, 1);
    const GuestCallResult r = GuestCall().run(0x01B254, func_01B254);
    EXPECT_EQ(peek16(ram::kReferenceSpot), 200);
    EXPECT_EQ(peek16(ram::kEndSpot), 200);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 44 + 10), 2);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 30 + 10), 0);  // a negative longest gives way to 0
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 200u);
}

// The seventh column, offset 12, has no category of its own in the table above. Its total takes
// the spot before spotting minus the reference spot, 40 - 100 = -60; the 77 in D0 does not enter.
TEST_F(Statistics, TheDefencesColumn) {
    poke16(ram::kSpotBeforeSpotting, 40);
    poke16(ram::kReferenceSpot, 100);
    poke8(ram::kGameState, 0x02);
    GuestCall().d(0, 77).run(0x01B300, func_01B300);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 44 + 12), 1);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 16 + 12), static_cast<uint16_t>(-60));
    EXPECT_EQ(peek16(ram::kTeamRecordSide2 + 44 + 12), 0);
}

class DriveLog : public RulesTest {};

// Entry 0 is (spot + 400) >> 3, with the top bit set when bit 1 of the game state is set. Spot 120
// gives 520 >> 3 = 65 = 0x41, so 0x8041 with the bit; spot -1 gives 399 >> 3 = 49.
TEST_F(DriveLog, RestartAndAppend) {
    struct Row {
        int16_t spot;
        uint8_t flags;
        uint16_t entry0;
    } rows[] = {{-400, 0, 0}, {400, 0, 100}, {0, 2, 0x8032}, {-1, 0, 49}, {120, 2, 0x8041}};
    // From the start itself, and from the category that starts a new log
    // ($01B312), which branches there.
    for (const bool by_category : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.spot);
            SCOPED_TRACE(by_category);
            install_rom();
            poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
            poke8(ram::kGameState, row.flags);
            poke16(ram::kSeconds, 99);
            poke16(ram::kDriveLogCount, 7);
            const GuestCallResult r = by_category
                                          ? GuestCall().d(0, 0x1234).run(0x01B312, func_01B312)
                                          : GuestCall().d(0, 0x1234).run(0x01B3BA, func_01B3BA);
            EXPECT_TRUE(r.returned_to_slot());
            EXPECT_EQ(peek16(ram::kDriveLog), row.entry0);
            EXPECT_EQ(peek16(ram::kDriveLogCount), 0);
            EXPECT_EQ(peek16(ram::kSeconds), 0);
            EXPECT_EQ(r.after.cpu.D[0], 0x1234u);
            EXPECT_EQ(r.after.cpu.A[0], (0xFF000000u | ram::kDriveLog));
        }
    }
    // Plays go to entries 1, 2, ...: (reference + gain + 400) >> 3, logical.
    poke16(ram::kReferenceSpot, 100);
    // These calls continue from the last row above, where the count is 0 and the game state still
    // has bit 1 set. The entries come out as 64 and 57 without a top bit, so that mark belongs to
    // entry 0 alone.
    for (int16_t gain : {16, -40}) {
        const GuestCallResult r =
            GuestCall().d(0, static_cast<uint16_t>(gain)).d(1, 0x55).run(0x01B3EC, func_01B3EC);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, static_cast<uint16_t>(gain));
        EXPECT_EQ(r.after.cpu.D[1], 0x55u);
    }
    EXPECT_EQ(peek16(ram::kDriveLogCount), 2);
    EXPECT_EQ(peek16(ram::kDriveLog + 2), (100 + 16 + 400) >> 3);
    EXPECT_EQ(peek16(ram::kDriveLog + 4), (100 - 40 + 400) >> 3);
}

// The count is the index of the last entry, so 49 means all 50 words are in use. Appending moves
// each entry down one word and writes the new one, 480 >> 3 = 60, at byte 98.
TEST_F(DriveLog, AFullLogDropsItsFirstEntry) {
    poke16(ram::kDriveLogCount, 49);
    for (uint16_t i = 0; i < 50; ++i) poke16(ram::kDriveLog + 2 * i, 0x0100 + i);
    poke16(ram::kReferenceSpot, 0);
    const GuestCallResult r = GuestCall().d(0, 80).run(0x01B3EC, func_01B3EC);
    EXPECT_EQ(peek16(ram::kDriveLogCount), 49);
    for (uint16_t i = 0; i < 49; ++i) EXPECT_EQ(peek16(ram::kDriveLog + 2 * i), 0x0101 + i) << i;
    EXPECT_EQ(peek16(ram::kDriveLog + 98), (80 + 400) >> 3);
    EXPECT_EQ(r.after.cpu.A[0], (0xFF000000u | ram::kDriveLog) + 98);
    // The count word directly follows entry 49. A shift or a store that ran one word too far would
    // overwrite it.
    EXPECT_EQ(peek16(ram::kDriveLog + 100), 49);  // the count behind the log
}

// The log restarts when the top bit of entry 0 disagrees with bit 1 of the game state, in either
// direction, or when the series flags hold 0x20. That request bit is clear afterwards, so it
// cannot restart the log twice.
TEST_F(DriveLog, StartOfPlayCheck) {
    struct Row {
        uint8_t flags, flags68;
        uint16_t entry0;
        bool restart;
    } rows[] = {
        {0x00, 0x00, 0x0032, false}, {0x02, 0x00, 0x8032, false}, {0x02, 0x00, 0x0032, true},
        {0x00, 0x00, 0x8032, true},  {0x00, 0x20, 0x0032, true},
    };
    for (const Row &row : rows) {
        install_rom();
        poke8(ram::kGameState, row.flags);
        poke8(ram::kSeriesFlags, row.flags68);
        poke16(ram::kDriveLog, row.entry0);
        poke16(ram::kDriveLogCount, 5);
        poke16(ram::kBallSpot, 80);
        const GuestCallResult r = GuestCall().d(0, 0xD0).d(1, 0xD1).run(0x01B39A, func_01B39A);
        EXPECT_EQ(peek16(ram::kDriveLogCount), row.restart ? 0 : 5);
        EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x20, 0);
        EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
        EXPECT_EQ(r.after.cpu.D[1], 0xD1u);
    }
}

class Weights : public RulesTest {
protected:
    // The entries chosen: 10 for the attack, 20 for the defence.
    void choose(uint8_t flags, uint8_t attack, uint8_t defence) {
        poke8(ram::kGameState, flags);
        poke16(ram::kFirstSelection, 10);
        poke16(ram::kSecondSelection, 20);
        const uint32_t column = ram::kEntryWeightTable + (flags & 2 ? 1 : 0);
        poke8(column + 20, attack);
        poke8(column + 40, defence);
    }
};

// The two handlers differ in their limits: $01B32A rewards a gain of 9 and punishes 1, while 2 to
// 8 change nothing; $01B348 rewards 6, leaves 5 and punishes 0. The defence's weight always takes
// the opposite step.
TEST_F(Weights, GoodAndPoorPlays) {
    struct Row {
        uint32_t handler;
        RecompRoutine unit;
        int16_t gain;
        int step;  // of the attack's weight
        uint8_t kind;
    } rows[] = {
        {0x01B32A, func_01B32A, 9, 1, 1},    {0x01B32A, func_01B32A, 8, 0, 1},
        {0x01B32A, func_01B32A, 2, 0, 1},    {0x01B32A, func_01B32A, 1, -1, 1},
        {0x01B32A, func_01B32A, -40, -1, 1}, {0x01B348, func_01B348, 6, 1, 0},
        {0x01B348, func_01B348, 5, 0, 0},    {0x01B348, func_01B348, 0, -1, 0},
    };
    for (const Row &row : rows) {
        for (uint8_t flags : {uint8_t(0), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << std::hex << row.handler << std::dec << " gain "
                                            << row.gain << " flags " << int(flags));
            install_rom();
            choose(flags, 4, 4);
            poke16(ram::kDriveLogCount, 0);
            GuestCall().d(0, static_cast<uint16_t>(row.gain)).run(row.handler, row.unit);
            const uint32_t column = ram::kEntryWeightTable + (flags & 2 ? 1 : 0);
            EXPECT_EQ(peek8(column + 20), 4 + row.step);
            EXPECT_EQ(peek8(column + 40), 4 - row.step);
            EXPECT_EQ(peek8(ram::kEntryWeightTable + (flags & 2 ? 0 : 1) + 20),
                      0);  // the other column
            EXPECT_EQ(peek16(ram::kDriveLogCount), 1);
            // Memory is big-endian, so this is the high byte of entry 1. It holds the kind of play
            // above the spot, which fits in the low byte.
            EXPECT_EQ(peek8(ram::kDriveLog + 2), row.kind);
        }
    }
}

// Weights stay within 1 to 16, and each side is tested alone: with 16 and 4 after a good play the
// attack keeps 16 while the defence still drops to 3. With 16 and 1 neither moves.
TEST_F(Weights, StepsThatWouldLeaveTheRangeAreDropped) {
    struct Row {
        uint8_t attack, defence;
        int16_t gain;
        uint8_t attack_after, defence_after;
    } rows[] = {
        {16, 4, 9, 16, 3}, {1, 4, 0, 1, 5}, {4, 16, 0, 3, 16}, {4, 1, 9, 5, 1}, {16, 1, 9, 16, 1},
    };
    for (const Row &row : rows) {
        install_rom();
        choose(0, row.attack, row.defence);
        GuestCall().d(0, static_cast<uint16_t>(row.gain)).run(0x01B32A, func_01B32A);
        EXPECT_EQ(peek8(ram::kEntryWeightTable + 20), row.attack_after);
        EXPECT_EQ(peek8(ram::kEntryWeightTable + 40), row.defence_after);
    }
}

// A0 points at the selection word, A1 at the column, and the low byte of D1 is the signed step, so
// 0xFF takes 3 to 2. The entry word is doubled as a signed number: 0xFFFF is -1 and lands two
// bytes in front.
TEST_F(Weights, AnEntryOutsideTheTableStepsAByteBeyondIt) {
    // Entry 300 of the first team's column is the byte $FFDCC0 + 600, in
    // the work RAM behind the table; the step goes there through the bus.
    poke16(ram::kFirstSelection, 300);
    poke8(ram::kEntryWeightTable + 600, 7);
    GuestCall()
        .a(0, ram::kFirstSelection)
        .a(1, ram::kEntryWeightTable)
        .d(1, 1)
        .run(0x01B37C, func_01B37C);
    EXPECT_EQ(peek8(ram::kEntryWeightTable + 600), 8);
    // A negative entry word reaches in front of the column.
    poke16(ram::kFirstSelection, 0xFFFF);
    poke8(ram::kEntryWeightTable - 2, 3);
    GuestCall()
        .a(0, ram::kFirstSelection)
        .a(1, ram::kEntryWeightTable)
        .d(1, 0xFF)
        .run(0x01B37C, func_01B37C);
    EXPECT_EQ(peek8(ram::kEntryWeightTable - 2), 2);
}

// Bit 3 of the play flags suppresses the entry, leaving the count at 0. Otherwise the kick is
// written to entry 1 as kind 2.
TEST_F(Weights, KicksAreLoggedOutsideATry) {
    for (uint8_t flags5e : {uint8_t(0), uint8_t(0x08)}) {
        install_rom();
        poke8(ram::kPlayFlags, flags5e);
        poke16(ram::kDriveLogCount, 0);
        GuestCall().d(0, 40).run(0x01B316, func_01B316);
        EXPECT_EQ(peek16(ram::kDriveLogCount), flags5e ? 0 : 1);
        if (flags5e) continue;
        EXPECT_EQ(peek8(ram::kDriveLog + 2), 2);
    }
}

// The between-play step's shape for the quick set-up: all registers saved
// with one MOVEM, then the hook.
uint32_t s_hook;
// The hook is reached by a branch, not a call, so no second return address lies above the saved
// registers. The hook itself has to restore them and return to this step's caller.
void between_play_step() {
    using namespace ops;
    movem_to<L>(0x7FFF, PreDec(7));
    bra_to(to(s_hook, nullptr));
}

class QuickSetUp : public RulesTest {};

TEST_F(QuickSetUp, FormationsAgainAndAPendingEntry) {
    struct Row {
        uint32_t hook;
        uint8_t flags;
        uint32_t entry_data;
        int16_t marker_sign;
    } rows[] = {
        {0x01B45A, 0x00, 0x00ABCDEF, 1},
        {0x01B452, 0x00, 0x0000730E, 1},
        {0x01B45A, 0x40, 0x00ABCDEF, -1},
    };
    // Entering at $01B452 replaces the pending entry data with 0x730E; entering eight bytes later
    // at $01B45A leaves it alone. Bit 6 of the game state negates the three markers, so 200 and
    // 120 become -200 and -120.
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.hook << " " << int(row.flags));
        for (uint32_t seed : {3u, 0x87654321u}) {
            install_rom();
            table_.add(0x00F7D8, between_play_step);
            table_.install();
            s_hook = row.hook;
            poke8(ram::kGameState, row.flags);
            poke16(ram::kFirstDownLine, 200);
            poke16(ram::kBallSpot, 120);
            poke32(ram::kFirstEntryData, 0x00ABCDEF);
            poke16(ram::kPendingSecondEntry, 0xFF00);
            poke32(ram::kRandomSeed, seed);
            GuestCall call;
            for (int r = 0; r < 8; ++r) call.d(r, 0xD0000000u + static_cast<uint32_t>(r));
            // A7 is left out because it is the stack pointer that the call itself runs on.
            for (int r = 0; r < 7; ++r) call.a(r, 0xA0000000u + static_cast<uint32_t>(r));
            const GuestCallResult r = call.run(0x00F7D8, nullptr);
            EXPECT_TRUE(r.returned_to_slot());
            for (int n = 0; n < 8; ++n) EXPECT_EQ(r.after.cpu.D[n], r.before.cpu.D[n]) << n;
            for (int n = 0; n < 7; ++n) EXPECT_EQ(r.after.cpu.A[n], r.before.cpu.A[n]) << n;
            EXPECT_EQ(peek32(ram::kFirstEntryData), row.entry_data);
            EXPECT_EQ(static_cast<int16_t>(peek16(ram::kFirstDownMarker)), 200 * row.marker_sign);
            EXPECT_EQ(static_cast<int16_t>(peek16(ram::kBehindMarker)), 120 * row.marker_sign);
            EXPECT_EQ(static_cast<int16_t>(peek16(ram::kBallLineMarker)), 120 * row.marker_sign);
            EXPECT_EQ(stand_in_calls(), (std::vector<uint32_t>{0x01024C, 0x010288, 0x01007A}));
            EXPECT_NE(peek8(ram::kGameState) & 0x08, 0);
            EXPECT_EQ(peek8(ram::kTimedPicture + 8), 0xFF);
            const uint16_t pending = peek16(ram::kPendingSecondEntry);
            // The pending word starts as 0xFF00, so landing in 94 to 117 also proves it was
            // written. Two seeds are tried because only the range is fixed, not the value drawn.
            EXPECT_GE(pending, 94);
            EXPECT_LE(pending, 117);
        }
    }
}

}  // namespace
}  // namespace game_rules
