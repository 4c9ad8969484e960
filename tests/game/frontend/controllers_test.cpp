// The controller set-up screen: the demonstration game's early return, the
// moves of a frame in pad order 3 to 0, the refused moves, the band scroll
// and the conversion between positions and side numbers.
#include <gtest/gtest.h>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Bits of a pad byte. They can be combined, so one byte may hold Start with a direction, or both
// directions at once.
constexpr uint8_t kLeft = 0x04, kRight = 0x08, kStart = 0x80;

class Controllers : public FrontendTest {
protected:
    // The base set-up comes first and install() last, because the guest only sees what rom_ holds
    // when it is installed.
    void SetUp() override {
        FrontendTest::SetUp();
        put_blank_text(rom_, 0x023294);
        rom_.put16(0x023374, 8).put_bytes(0x023376, {0xFF, 20, 0, 0, 0, 0});  // the pad picture
        rom_.put16(0x0232CA, 8).put_bytes(0x0232CC, {0xFF, 0, 10, 0, 0, 0});  // the fill lower
        put_blank_text(rom_, 0x02331C, 38);
        put_blank_text(rom_, 0x0232E2, 26);
        put_blank_text(rom_, 0x023354, 18);
        rom_.put16(0x00030C, 6).put_string(0x00030E, "CODE");
        // Both pictures number their cells: a cell holds the last argument plus width times row
        // plus column. A word found in VRAM therefore tells which cell of the picture was drawn
        // there.
        put_picture(rom_, 0x1973B8, 40, 24, 0, 0x0400);
        put_picture(rom_, 0x168408, 16, 12, 2, 0x0010);
        install();
    }
    // The plane shift of 6 means 64 cells a row, hence the 64 * row in the VRAM addresses below.
    // Display flag bit 4 starts set so that a test can see it cleared.
    static GuestCall screen(uint16_t player, uint16_t code = 0, uint8_t adapter = 0) {
        return GuestCall()
            .ram16(ram::kPlaneABase, 0xC000)
            .ram16(ram::kPlaneAShift, 6)
            .ram16(ram::kPlaneHeight, 32)
            .ram16(ram::kPictureTileBase, 0x0040)
            .ram16(ram::kOverlayTileBase, 0x0080)
            .ram16(ram::kCursorColumn, 20)
            .ram16(ram::kPlayerGameFlag, player)
            .ram16(ram::kCodeEntryFlag, code)
            .ram8(ram::kIoFlags, adapter)
            .ram16(ram::kFrameCounter, 7)
            .ram16(ram::kFrameCounterCopy, 6)
            .ram8(ram::kDisplayFlags, 0x10);
    }
    // The positions as words, and pads whose current bytes are new presses.
    static GuestCall frame(std::initializer_list<uint16_t> positions,
                           std::initializer_list<uint8_t> presses) {
        // Both lists start at controller 0, and a short or empty list leaves the remaining pads
        // untouched. D4 enters as 3, the highest pad number, because the pads are taken from 3
        // down to 0.
        GuestCall c;
        int i = 0;
        for (uint16_t p : positions) c.ram16(ram::kControllerSides + 2 * i++, p);
        i = 0;
        for (uint8_t b : presses) c.ram8(ram::kPadBytes + i++, b);
        return c.d(4, 3);
    }
    // The scroll buffer has four bytes a line: plane A's word, read here, then plane B's at offset
    // 2.
    static uint16_t band(const GuestCallResult &r, int line) {
        return rd16(r.after.ram, ram::kHscrollBuffer + 4 * line);
    }
};

// A player flag of 0 selects the early return. The registers get distinct values because this path
// must hand D0 to D7 and A0 to A6 back unchanged.
TEST_F(Controllers, DemonstrationGameDrawsTheFirstPartAndReturns) {
    GuestCall c = screen(0);
    // The sides start at 2, so the zeros found afterwards must have been written by the routine.
    for (int i = 0; i < 4; ++i) c.ram16(ram::kControllerSides + 2 * i, 2);
    for (int i = 0; i < 7; ++i) c.d(i, 0x01010101u * (i + 1)).a(i, 0xFF2000u + 0x100 * i);
    c.d(7, 0x77777777);
    GuestCallResult r = c.run(0x02328A, func_02328A);
    ASSERT_TRUE(r.returned_to_slot());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 2 * i), 0) << i;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
    EXPECT_EQ(r.after.cpu.D[7], r.before.cpu.D[7]);
    EXPECT_EQ(stand_ins().count(kTextInterpreter), 3) << "texts 1 to 3";
    EXPECT_EQ(band(r, 104), 0) << "no bands";
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), 0) << "no fade";
    // The menu picture's window: map column 4, row 12 at the cursor.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * 20), 0x0400 + 40 * 12 + 4 + 0x40);
    // The opposite corner of a 32 by 10 window: screen column 20 + 31 = 51 and row 9 show map
    // column 4 + 31 = 35 and row 12 + 9 = 21. The tile is 0x0400 + 840 + 35 + 0x40 = 0x07AB.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 9 + 51)), 0x0400 + 40 * 21 + 35 + 0x40);
}

TEST_F(Controllers, StartAtOnceLeavesEveryoneCentred) {
    GuestCallResult r =
        screen(0xFF, 1, 2).ram8(ram::kPadBytes + 1, kStart).run(0x02328A, func_02328A);
    ASSERT_TRUE(r.returned_to_slot());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 2 * i), 0) << i;
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), 100);
    EXPECT_EQ(rd8(r.after.ram, ram::kDisplayFlags) & 0x41, 0x41)
        << "bits 0 and 6 ask for the scroll copy";
    EXPECT_EQ(rd8(r.after.ram, ram::kDisplayFlags) & 0x10, 0) << "bit 4 cleared";
    for (int line = 104; line < 200; ++line) EXPECT_EQ(band(r, line), 0) << line;
    EXPECT_EQ(stand_ins().count(kTextInterpreter), 7) << "with the code texts";
    EXPECT_EQ(stand_ins().at(kTextInterpreter)[5].text, "CODE");
    // Centred on the cursor column: 20 - 16 / 2; the adapter draws all 12 rows.
    EXPECT_EQ(rd16(r.after.ram, ram::kCursorColumn), 12);
    // Cell 0 holds 0x0010; the overlay tile base adds 0x80 and the pad picture is loaded another
    // 0x80 tiles behind it, giving 0x0110.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * 12), 0x0010 + 0x80 + 0x80);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 11 + 12)), 0x0010 + 16 * 11 + 0x100);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 2 * c), 0x0100 + c)
            << "palette line 1 only";
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteBuffer), 0);
}

TEST_F(Controllers, WithoutTheAdapterHalfThePadPicture) {
    GuestCallResult r = screen(0xFF).ram8(ram::kPadBytes + 1, kStart).run(0x02328A, func_02328A);
    // Row 5 is the last one drawn without the adapter bit, so the cell one row below must still be
    // empty.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 5 + 12)), 0x0010 + 16 * 5 + 0x100);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 6 + 12)), 0) << "6 rows";
    EXPECT_EQ(stand_ins().count(kTextInterpreter), 5) << "no code texts";
}

TEST_F(Controllers, StartHeldOnControllerZeroSinceTheMenuIsNoPress) {
    GuestCallResult r = screen(0xFF)
                            .ram8(ram::kPadBytes, kStart | kLeft)
                            .ram8(ram::kPadBytes + 1, kStart | kRight)
                            .run(0x02328A, func_02328A);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 0), 0)
        << "controller 0's held left is no move either";
    // Position 1 less one step is 0, which leaves the screen as side number 1. The move counts
    // although Start is in the same byte, because directions are handled before Start.
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 2), 1)
        << "controller 1 moved right before its start";
}

// The two numberings differ. A position is 0 right, 1 centre, 2 left; a side number is 0 centre, 1
// right, 2 left. So `from` and `side` cannot be compared directly.
struct MoveCase {
    const char *name;
    uint16_t from;
    uint8_t press;
    uint16_t side;  // side number on leaving
};

// Controllers already brings in the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class ControllerMoves : public Controllers, public ::testing::WithParamInterface<MoveCase> {};

// Pad 3 moves, pad 0 presses start: the words leave as side numbers.
TEST_P(ControllerMoves, OneFrameOfPad3) {
    const MoveCase &c = GetParam();
    // Pad 0 is read last, so its Start ends the screen only after pad 3's move has been made.
    GuestCallResult r =
        frame({1, 1, 1, c.from}, {kStart, 0, 0, c.press}).run(0x0233E2, func_0233E2);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 6), c.side);
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 0), 0);
}

// One press is one step: right from position 2 gives 1, which leaves as side 0. A press against
// the edge is refused. Left and right together end on the left from all three positions, even from
// the right, two steps away.
INSTANTIATE_TEST_SUITE_P(Cases, ControllerMoves,
                         ::testing::Values(MoveCase{"left_from_centre", 1, kLeft, 2},
                                           MoveCase{"left_at_left", 2, kLeft, 2},
                                           MoveCase{"right_from_centre", 1, kRight, 1},
                                           MoveCase{"right_at_right", 0, kRight, 1},
                                           MoveCase{"right_from_left", 2, kRight, 0},
                                           MoveCase{"both_from_right", 0, kLeft | kRight, 2},
                                           MoveCase{"both_from_centre", 1, kLeft | kRight, 2},
                                           MoveCase{"both_from_left", 2, kLeft | kRight, 2},
                                           MoveCase{"nothing", 0, 0, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Controllers, StartOnPad3EndsBeforeThePadsBelowAreRead) {
    GuestCallResult r =
        frame({1, 1, 1, 1}, {kLeft, kLeft, kLeft, kStart | kRight}).run(0x0233E2, func_0233E2);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 6), 1) << "its own right first";
    // The lefts on pads 0 to 2 would have shown as side 2 had they been taken.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 2 * i), 0) << i;
    EXPECT_EQ(rd8(r.after.ram, ram::kPadKeptBytes), 0) << "pad 0 not read";
}

TEST_F(Controllers, HeldDirectionIsNoNewPress) {
    // A direction counts only if the pad's kept byte did not already have its bit. Left is in both
    // bytes here, so position 1 stays and leaves as side 0.
    GuestCallResult r = frame({1, 1, 1, 1}, {kStart, 0, 0, kLeft})
                            .ram8(ram::kPadKeptBytes + 3, kLeft)
                            .run(0x0233E2, func_0233E2);
    EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 6), 0) << "still centred";
}

TEST_F(Controllers, BandsFollowThePositions) {
    GuestCall c = frame({0, 1, 2, 1}, {});
    // The filler makes an unwritten line visible: the routine must write all 224 lines, also those
    // outside the bands.
    for (int line = 0; line < 224; ++line) c.ram32(ram::kHscrollBuffer + 4 * line, 0x12345678);
    GuestCallResult r = c.run(0x023442, func_023442);
    ASSERT_TRUE(r.returned_to_slot());
    const uint16_t want[4] = {95, 0, 0xFFA1, 0};
    for (int line = 0; line < 224; ++line) {
        const uint16_t a = line >= 104 && line < 200 ? want[(line - 104) / 24] : 0;
        EXPECT_EQ(band(r, line), a) << line;
        EXPECT_EQ(rd16(r.after.ram, ram::kHscrollBuffer + 4 * line + 2), 0)
            << "plane B, line " << line;
    }
    // 0xFFFF is what a finished DBF loop leaves in the low word of its counter. D4 must survive as
    // well.
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.D[4], r.before.cpu.D[4]);
}

TEST_F(Controllers, ConversionSwapsZeroAndOneOnly) {
    GuestCallResult r = frame({0, 1, 2, 3}, {}).run(0x02340C, func_02340C);
    // Position 3 is outside the range the moves reach; it ends as 2, like position 2.
    const uint16_t want[4] = {1, 0, 2, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rd16(r.after.ram, ram::kControllerSides + 2 * i), want[i]) << i;
}

}  // namespace
}  // namespace frontend_test
