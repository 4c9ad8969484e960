// The scene VDP set-up and the background build: the mirrored backdrop on
// plane B, the field rows on plane A with their edge pairs, the twenty
// field cells of the first ten rows, the flip toggle's carry, and the
// set-up reached through the inline VDP block.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// The long at kBackdrop + 4 is an offset from kBackdrop, not an address; SetUp stores $10 there to
// reach this map.
constexpr uint32_t kMap = rom::kBackdrop + 0x10;
constexpr uint16_t kPlaneA = 0xC000;
constexpr uint16_t kPlaneB = 0xE000;
constexpr uint16_t kBackdropBase = 0x0100;
// Bit 11 ($0800) is the VDP's horizontal flip. Some cells have it set already, so the mirror must
// toggle the bit and not just set it.
const std::vector<uint16_t> kCells = {0x0001, 0x0802, 0x2003,
                                      0x0004, 0x0805, 0x2006};  // 2 rows of 3

// Holds a small ROM and work RAM set-up that the tests alter; a test that changes rom_ must
// install it again before running.
class Background : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // The map starts with its width in cells and a zero word; the cells follow 4 bytes in.
        rom_.put32(rom::kBackdrop + 4, kMap - rom::kBackdrop)
            .put_words(kMap, {3, 0})
            .put_words(kMap + 4, kCells);
        // All 28 rows start out with the same valid pair, so a test can spoil a single row.
        for (uint32_t r = 0; r < 28; ++r) rom_.put_words(rom::kFieldRows + 4 * r, {30, 10});
        install_rom();
        recomp_dispatch_set_table(s_dispatch_table, s_dispatch_table_rows);
        poke16(ram::kPlaneABase, kPlaneA);
        poke16(ram::kPlaneBBase, kPlaneB);
        poke16(ram::kBackdropTileBase, kBackdropBase);
    }
    // The row count is passed less one, so 1 builds two rows and 27 builds all 28. Flag $10 is set
    // beforehand because the tests expect the build to clear it, and D4 gets a value that must
    // survive.
    static GuestCallResult build(uint16_t rows_less_one, uint16_t t) {
        poke16(ram::kBackgroundRows, rows_less_one);
        poke16(ram::kTileBufferTile, t);
        poke8(ram::kDisplayFlags, 0x10);
        return GuestCall().d(4, 0x44).run(0x022C1E, func_022C1E);
    }
    // A plane row is 128 cells of 2 bytes, hence 256 bytes.
    static uint16_t plane_a(uint32_t row, uint32_t col) {
        return vram16(kPlaneA + 256 * row + 2 * col);
    }
};

TEST_F(Background, PlaneBIsTheBackdropAndItsMirror) {
    build(1, 0x0200);
    const uint16_t b = kBackdropBase;
    // Each row is the map's three cells and then the same cells backwards with the flip bit
    // toggled: $0802 comes back as $0002. The base $0100 is added to all of them, and the second
    // row follows the first without a gap.
    const std::vector<uint16_t> want = {
        uint16_t(0x0001 + b), uint16_t(0x0802 + b), uint16_t(0x2003 + b), uint16_t(0x2803 + b),
        uint16_t(0x0002 + b), uint16_t(0x0801 + b), uint16_t(0x0004 + b), uint16_t(0x0805 + b),
        uint16_t(0x2006 + b), uint16_t(0x2806 + b), uint16_t(0x0005 + b), uint16_t(0x0804 + b)};
    for (uint32_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(vram16(kPlaneB + 0x400 + 2 * i), want[i]) << i;
    EXPECT_EQ(vram16(kPlaneB + 0x400 + 24), 0) << "two rows only";
}

TEST_F(Background, PlaneARowsHoldEdgesFieldAndMirror) {
    const GuestCallResult r = build(10, 0x0200);
    const uint16_t t = 0x0200;
    struct Cell {
        uint32_t col;
        uint16_t word;
    };
    // Tiles come in groups of 28, one tile per row, so a cell is t + 28 * group + row. For the row
    // words 30 and 10 the edge pairs start at columns 62 - 30 = 32 and 62 - 10 = 52, with 20 inner
    // cells between 52's pair and its mirror at 74. From column 64 on, the row repeats backwards
    // with the flip bit toggled.
    const std::vector<Cell> row0 = {{0, t + 112},
                                    {19, t + 112},
                                    {20, 0x07FF},
                                    {31, 0x07FF},
                                    {32, t},
                                    {33, t + 28},
                                    {34, t + 112},
                                    {51, t + 112},
                                    {52, t + 56},
                                    {53, t + 84},
                                    {54, t + 112},
                                    {63, t + 112},
                                    {64, t + 112},
                                    {73, t + 112},
                                    {74, uint16_t((t + 84) ^ 0x0800)},
                                    {75, uint16_t((t + 56) ^ 0x0800)},
                                    {76, t + 112},
                                    {94, uint16_t((t + 28) ^ 0x0800)},
                                    {95, uint16_t(t ^ 0x0800)},
                                    {96, 0x07FF},
                                    {107, 0x07FF},
                                    {108, t + 112},
                                    {127, t + 112}};
    for (const Cell &c : row0) EXPECT_EQ(plane_a(0, c.col), c.word) << c.col;
    EXPECT_EQ(plane_a(9, 0), t + 9 + 112) << "row 9 starts with field cells";
    EXPECT_EQ(plane_a(9, 32), t + 9);
    EXPECT_EQ(plane_a(10, 0), 0x07FF) << "row 10 does not";
    EXPECT_EQ(plane_a(10, 32), t + 10);
    EXPECT_EQ(plane_a(11, 0), 0) << "eleven rows only";
    EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x10, 0);
    EXPECT_EQ(r.after.cpu.D[4], 0x44u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The 28 is added while the flip bit is toggled on, so a carry can pass through it: $07F0 becomes
// $0FF0, then $100C, then $180C, where a plain sum gives $080C. With $0200 both ways give $021C,
// which is why the other tests cannot tell them apart.
TEST_F(Background, TheSecondEdgeCellGoesThroughTheFlipToggle) {
    build(0, 0x07F0);
    EXPECT_EQ(plane_a(0, 32), 0x07F0);
    EXPECT_EQ(plane_a(0, 33), ((0x07F0 ^ 0x0800) + 28) ^ 0x0800);
    EXPECT_NE(plane_a(0, 33), 0x07F0 + 28);
}

// ROM data that would take a loop past row_buffer (a count of 0 or below
// runs 65,536 times, an inner part that starts past the buffer's end never
// stops): nothing is drawn, work RAM behind the buffer stays and the VDP is
// handed back. Data at the edges of the limits builds as before.
TEST_F(Background, DataThatWouldOverrunTheRowBufferDrawsNothing) {
    struct Case {
        const char *name;
        uint16_t width;
        uint32_t row;
        int16_t a, b;
        bool drawn;
    };
    // Reading each word as column 62 less its value explains the limits. In the first ten rows 42
    // gives column 20, right behind the twenty field cells with no filler left to count, while 41
    // leaves one cell. Likewise 30 with 28 leaves no cell between the pairs and 30 with 27 leaves
    // one.
    const Case cases[] = {
        {"backdrop of no cells", 0, 0, 30, 10, false},
        {"backdrop wider than the buffer", 65, 0, 30, 10, false},
        {"backdrop as wide as the buffer", 64, 0, 30, 10, true},
        {"edge pair past the centre line", 3, 12, 62, 10, false},
        {"edge pair at the centre line", 3, 12, 61, 1, true},
        {"first-ten row edge pair too far in", 3, 9, 42, 10, false},
        {"first-ten row edge pair at its limit", 3, 9, 41, 10, true},
        {"edge pairs overlapping", 3, 5, 30, 28, false},
        {"edge pairs side by side", 3, 5, 30, 27, true},
        {"no inner cell", 3, 20, 30, 0, false},
        {"inner part before the start", 3, 20, 30, -5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rom_.put_words(kMap, {c.width, 0});
        for (uint32_t i = 0; i < 64; ++i)
            rom_.put16(kMap + 4 + 2 * i, static_cast<uint16_t>(i + 1));
        // The previous case changed one row, so all rows are restored before this case's row is
        // written.
        for (uint32_t r = 0; r < 28; ++r) rom_.put_words(rom::kFieldRows + 4 * r, {30, 10});
        rom_.put_words(rom::kFieldRows + 4 * c.row,
                       {static_cast<uint16_t>(c.a), static_cast<uint16_t>(c.b)});
        rom_.install();
        // A case that draws would otherwise leave cells that a later refused case seems to have
        // drawn.
        for (auto &v : g_machine.vdp.vram) v = 0;
        // Distinct words, so that a single overwritten or shifted word in the tile buffer is
        // noticed.
        for (uint32_t i = 0; i < 128; ++i)
            poke16(ram::kTileBuffer + 2 * i, static_cast<uint16_t>(0x5A00 + i));
        const GuestCallResult r = build(27, 0x0200);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x10, 0);
        // No case alters row 27, so its first edge cell is there exactly when the whole build ran;
        // a bad row 3 or 20 must keep this row empty too.
        EXPECT_EQ(plane_a(27, 32) != 0, c.drawn);
        EXPECT_EQ(vram16(kPlaneB + 0x400) != 0, c.drawn);
        for (uint32_t i = 0; i < 128; ++i)
            ASSERT_EQ(peek16(ram::kTileBuffer + 2 * i), 0x5A00 + i) << "tile_buffer word " << i;
    }
}

// The block sits 4 bytes behind the routine's start, which is why the ROM is patched and installed
// again before the run.
TEST_F(Background, TheSetUpProgramsTheLayoutAndBuildsAllRows) {
    // The inline VDP block: h-scroll, sprites, plane A, plane B, window,
    // width shift 7 (128 cells), height 32, flags, one unused word.
    rom_.put_words(0x022BE6, {0xFC00, 0xF800, kPlaneA, kPlaneB, 0xB000, 7, 32, 0, 0});
    rom_.install();
    const GuestCallResult r = GuestCall().run(0x022BE2, func_022BE2);
    EXPECT_EQ(peek16(ram::kBackgroundRows), 27);
    EXPECT_EQ(g_machine.vdp.vsram[0], 0);
    EXPECT_EQ(g_machine.vdp.vsram[1], 0x20);
    // The value 3 in VDP register 11 selects horizontal scrolling per line and vertical scrolling
    // of the full screen.
    EXPECT_EQ(g_machine.vdp.regs[11], 0x03);
    EXPECT_EQ(plane_a(27, 32), 0x0000 + 27) << "the 28th row, from tile 0";
    EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x10, 0);
    EXPECT_TRUE(r.returned_to_slot());
}

}  // namespace
}  // namespace game_display
