// The team pages: the picture pair under a band strip, the comparison table
// with its rows' own value routines, and the list position mark.
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/game/menu_pages/drives_fixture.h"
#include "tests/support/asm68k.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_drives {
namespace {

bool has_routine(uint32_t address) {
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        if (s_dispatch_table[i].address == address) return true;
    return false;
}

TEST_F(DrivesTest, ThePictureStripOfTheBandThenTheSecondTeam) {
    poke16(ram::kCursorColumn, 30);
    ASSERT_TRUE(run(0x0169AC, GuestCall().d(4, 0x0400)));
    EXPECT_TRUE(last_.returned_to_slot());
    ASSERT_EQ(log().windows.size(), 2u);
    const Window &band = log().windows[0];
    EXPECT_EQ(band.map, rom::kHeaderBand + 0x80);
    EXPECT_EQ(band.palette, rom::kHeaderBand + 0x40 - 32) << "line 1 takes the first colours";
    EXPECT_EQ(band.descriptor, rom::kHeaderBand + 8);
    EXPECT_EQ(band.d0, 0);
    EXPECT_EQ(band.d1, 24);
    EXPECT_EQ(band.d2, 26);
    EXPECT_EQ(band.d3, 3);
    EXPECT_EQ(band.d4, 0x0400);
    EXPECT_EQ(band.d5, 2);
    ASSERT_FALSE(prints().empty());
    EXPECT_EQ(prints()[0].record, 0x0169DAu);
    // Team 7's strip follows with the band's tiles counted.
    const Window &team = log().windows[1];
    EXPECT_EQ(team.map, kPictures + 0x700 + 0x80);
    EXPECT_EQ(team.d4, 0x0400 + kBandTiles);
    EXPECT_EQ(peek16(kFloorMark), 0x5454) << "the code behind the tile block ran";
}

struct StripCase {
    uint16_t team, column;
    uint16_t first;  // the strip's first column
};

TEST_F(DrivesTest, TheSecondStripEndsInColumnThirtyNine) {
    // The strip starts at the cursor column less half its width, moves left one column at least,
    // and goes on until start plus width is below 40. For team 4 at 36: 36 - 6 = 30, then 29 + 12
    // = 41 and 28 + 12 = 40 are too far, and 27 + 12 = 39 stops it.
    const StripCase cases[] = {
        {4, 30, 23},       // 12 wide: centred at 24, one more to the left
        {4, 36, 27},       // 12 wide: left until it ends in column 38
        {0, 0, 0xFFFB},    // 8 wide at column 0: -4, then -5
        {42, 20, 0xFFF5},  // 50 wide: into negative columns until the sum is below 40
    };
    for (const StripCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " at " << c.column);
        install();
        poke16(ram::kTeamNumberSide2, c.team);
        poke16(ram::kCursorColumn, c.column);
        // The high word of D7 is a marker: the strip's first column goes into the low word alone,
        // where the first strip's step, run from 0x016A60 below, takes it as its limit.
        ASSERT_TRUE(run(0x0169E2, GuestCall().d(4, 0x0200).d(7, 0x12340000)));
        ASSERT_EQ(log().windows.size(), 1u);
        const Window &w = log().windows[0];
        const uint32_t r = kPictures + 0x100u * c.team;
        EXPECT_EQ(w.column, c.first);
        EXPECT_EQ(w.map, r + 0x80);
        EXPECT_EQ(w.palette, r + 0x40 - 96);
        // The window gets the descriptor at 0x74, not the picture's own, since the tiles come in
        // by the separate load of r + 8 checked below. D4 therefore moves on by the picture's
        // tiles once.
        EXPECT_EQ(w.descriptor, 0x000074u);
        EXPECT_EQ(w.d0, 0);
        EXPECT_EQ(w.d1, 6);
        EXPECT_EQ(w.d2, 8 + c.team);
        EXPECT_EQ(w.d3, 2);
        EXPECT_EQ(w.d5, 8);
        EXPECT_EQ(last_.after.cpu.D[7], 0x12340000u | c.first);
        ASSERT_EQ(log().loads.size(), 1u);
        EXPECT_EQ(log().loads[0].descriptor, r + 8);
        EXPECT_EQ(log().loads[0].tile, 0x0200);
        // The load's block sits inline at 0x016A4C and is 8 bytes long, so the run must go on at
        // 0x016A54; the mark shows that it did.
        EXPECT_EQ(log().loads[0].block, 0x016A4Cu);
        EXPECT_EQ(peek16(kFloorMark), 0x5454);
        EXPECT_EQ(last_.after.cpu.D[4] & 0xFFFF, 0x0200u + kPictureTiles);
        EXPECT_EQ(last_.after.cpu.A[2], r + 8);
    }
    EXPECT_FALSE(has_routine(0x016A54)) << "the code behind the block stays the cartridge's";
}

struct FirstStripCase {
    uint16_t team, d7, column;
    uint16_t first;
};

TEST_F(DrivesTest, TheFirstStripStaysLeftOfTheSecond) {
    // The same walk as the second strip's, with D7 in place of 40. Team 2 is 10 wide at 20: it
    // starts at 15 and goes left to 12, where 12 + 10 = 22 is below 23. The last case needs a
    // signed comparison: D7 is -16, so the strip goes from -4 to -25, while unsigned the sum 3 at
    // column -5 would already be below 0xFFF0.
    const FirstStripCase cases[] = {
        {2, 23, 20, 12},        // 10 wide: ends in column 21, column 22 free
        {4, 23, 30, 10},        // 12 wide
        {2, 30, 10, 4},         // one column left of centre already fits
        {42, 5, 20, 0xFFD2},    // 50 wide: -46
        {0, 0xFFF0, 0, 0xFFE7}  // a second strip in a negative column
    };
    for (const FirstStripCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " before " << c.d7);
        install();
        poke16(ram::kTeamNumberSide1, c.team);
        poke16(ram::kCursorColumn, c.column);
        ASSERT_TRUE(run(0x016A60, GuestCall().d(4, 0x0200).d(7, c.d7)));
        ASSERT_EQ(log().windows.size(), 1u);
        const Window &w = log().windows[0];
        const uint32_t r = kPictures + 0x100u * c.team;
        EXPECT_EQ(w.column, c.first);
        EXPECT_EQ(w.palette, r + 0x40 - 64);
        EXPECT_EQ(w.d5, 4);
        EXPECT_EQ(last_.after.cpu.D[7], c.d7) << "D7 is left as it was";
        ASSERT_EQ(log().loads.size(), 1u);
        EXPECT_EQ(log().loads[0].block, 0x016AC6u);
        EXPECT_EQ(peek16(kFloorMark), 0xACAC);
    }
    EXPECT_FALSE(has_routine(0x016ACE));
}

// Two rows: the first's value routine prints the team's number byte and a
// '!', the second's prints nothing; a negative word ends the list.
void comparison_rows(tvxq_test::SyntheticRom &rom, int rows) {
    // A row is 8 bytes: a text record whose length word counts itself (4 for two letters), then
    // the long address of the value routine.
    rom.put_bytes(rom::kComparisonRows, {0x00, 0x04, 'L', '1'});
    rom.put32(rom::kComparisonRows + 4, 0x016D80);
    if (rows == 2) {
        rom.put_bytes(rom::kComparisonRows + 8, {0x00, 0x04, 'L', '2'});
        rom.put32(rom::kComparisonRows + 12, 0x016DA0);
        rom.put16(rom::kComparisonRows + 16, 0x8000);
    } else {
        rom.put16(rom::kComparisonRows + 8, 0xFFFF);
    }
    // A3 points at the record to print and A2 at the team's record, whose word at 86 is the team
    // number; offset 87 is its low byte. This routine overwrites D0 and D2 and the second one D1,
    // so the test can tell whether the caller keeps them.
    tvxq_test::Asm68k(0x016D80, R"(
            MOVE.W  #4,(A3)
            MOVE.B  87(A2),2(A3)
            MOVE.B  #'!',3(A3)
            MOVEQ   #-1,D0
            MOVEQ   #-1,D2
            RTS
    )")
        .put(rom);
    tvxq_test::Asm68k(0x016DA0, R"(
            MOVEQ   #-1,D1
            RTS
    )")
        .put(rom);
}

TEST_F(DrivesTest, TheComparisonTablePrintsBothTeamsPerRow) {
    install([](tvxq_test::SyntheticRom &rom) { comparison_rows(rom, 2); });
    poke16(ram::kTeamNumberSide1, 'A');
    poke16(ram::kTeamNumberSide2, 'B');
    ASSERT_TRUE(run(0x016BA0, GuestCall().d(0, 0x10).d(1, 0x11).d(2, 0x12)));
    EXPECT_TRUE(last_.returned_to_slot());
    const std::vector<Print> p = prints();
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].str(), "L1");
    EXPECT_EQ(p[1].str(), "A!");
    EXPECT_EQ(p[1].column, 23);
    EXPECT_EQ(p[1].via, 0x01CCFAu);
    EXPECT_EQ(p[2].str(), "B!");
    EXPECT_EQ(p[2].column, 35);
    EXPECT_EQ(p[3].str(), "L2");
    EXPECT_EQ(p[4].str(), "") << "a value routine that writes nothing leaves the empty record";
    EXPECT_EQ(p[4].column, 23);
    EXPECT_EQ(p[5].column, 35);
    const CpuContext &after = last_.after.cpu;
    EXPECT_EQ(after.D[0], 0x10u) << "D0-D2 are kept around each value";
    EXPECT_EQ(after.D[1], 0x11u);
    EXPECT_EQ(after.D[2], 0x12u);
    EXPECT_EQ(after.A[2], 0xFFFFE73Eu);
    EXPECT_EQ(after.A[1], rom::kComparisonRows + 16);
    EXPECT_NE(after.SR & kSrN, 0) << "the end test's flags";
    EXPECT_EQ(after.SR & kSrZ, 0);
    EXPECT_FALSE(has_routine(0x016D80)) << "value routines run as the cartridge has them";
}

TEST_F(DrivesTest, AOneRowTableIsPrintedBeforeTheEndTest) {
    install([](tvxq_test::SyntheticRom &rom) { comparison_rows(rom, 1); });
    // The end word is looked at after a row has been printed, so a table must hold at least one
    // row; here 0xFFFF follows it.
    ASSERT_TRUE(run(0x016BA0));
    ASSERT_EQ(prints().size(), 3u);
    EXPECT_EQ(prints()[0].str(), "L1");
}

struct MarkCase {
    int16_t position, limit;
    uint16_t entry;
};

TEST_F(DrivesTest, ThePositionMarkByTheMovesLeft) {
    // The entry is 1 if the position is above 0, plus 2 if it is below the limit: 3 of 5 gives 3,
    // 6 of 5 gives 1. The comparison is signed, and the last case spans the whole 16-bit range:
    // -32768 - 32767 wraps to 1, so the sign of the wrapped difference alone would give entry 0.
    const MarkCase cases[] = {{0, 0, 0}, {0, 5, 2},   {5, 5, 1}, {3, 5, 3},         {-2, 5, 2},
                              {6, 5, 1}, {-3, -5, 0}, {1, 0, 1}, {-32768, 32767, 2}};
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.limit);
        install();
        poke16(ram::kMarkPosition, static_cast<uint16_t>(c.position));
        poke16(ram::kMarkLimit, static_cast<uint16_t>(c.limit));
        ASSERT_TRUE(
            run(kMarkCaller, GuestCall().d(0, 0xD0D0D0D0).d(1, 0xD1D1D1D1).a(1, 0x00A1A1A1)));
        EXPECT_TRUE(last_.returned_to_slot());
        ASSERT_EQ(log().entries.size(), 1u);
        EXPECT_EQ(log().entries[0].list, rom::kPositionMarks);
        EXPECT_EQ(log().entries[0].index, c.entry);
        const CpuContext &after = last_.after.cpu;
        EXPECT_EQ(after.D[0], 0xD0D0D0D0u);
        EXPECT_EQ(after.D[1], 0xD1D1D1D1u);
        EXPECT_EQ(after.A[1], 0x00A1A1A1u);
    }
}

}  // namespace
}  // namespace game_drives
