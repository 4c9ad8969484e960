// The drive log list: up to six rows of kind, gain and bar, the band lines
// reset to line 80's offset, the scroll mark and the upload request.
#include <utility>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/menu_pages/drives_fixture.h"

namespace game_drives {
namespace {

constexpr uint32_t kFirstBarLine = ram::kHscrollBuffer + 32 * 16;  // the first row is text row 16

class LogListTest : public DrivesTest {
protected:
    // Draws the list with the first play to show in D5. The call is taken by value, so a test can
    // preset other registers and check them afterwards in last_. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void redraw(uint16_t top, GuestCall call = GuestCall()) {
        ASSERT_TRUE(run(0x0167F0, call.d(5, top)));
        EXPECT_TRUE(last_.returned_to_slot());
    }
    // The bars printed, as their records' length and bytes.
    std::vector<Print> bars() const {
        std::vector<Print> out;
        // The interpreter is given other records too, so the bars are picked out by address. The
        // mask drops the top byte, which the 68000 does not put on its address bus.
        for (const Print &p : prints_via(kTextInterpreter))
            if ((p.record & 0xFFFFFF) == ram::kBarLength) out.push_back(p);
        return out;
    }
};

// The kinds cycle 0, 1, 2, so the kind drawn in a row tells which play it came from. Every play
// ends at 30, where the log also starts, so all gains are zero.
std::vector<std::pair<uint8_t, uint8_t>> steady(uint16_t n) {
    std::vector<std::pair<uint8_t, uint8_t>> p;
    for (uint16_t i = 0; i < n; ++i) p.push_back({static_cast<uint8_t>(i % 3), 30});
    return p;
}

// The rows shown are the plays from top onward, at most 6. The mark adds 1 when plays lie above
// the window and 2 when plays lie below it: 10 plays from 2 show plays 2 to 7 and give 3, while 10
// from 4 reach the end and give 1.
struct RowsCase {
    uint16_t count, top;
    uint16_t rows;
    uint16_t mark;
};

TEST_F(LogListTest, RowsShownAndTheScrollMark) {
    const RowsCase cases[] = {
        {0, 0, 0, 0},  {3, 0, 3, 0},  {6, 0, 6, 0},   {10, 0, 6, 2},  {10, 4, 6, 1},
        {10, 2, 6, 3}, {10, 8, 2, 1}, {10, 10, 0, 1}, {49, 43, 6, 1}, {7, 0, 6, 2},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " plays from " << c.top);
        install();
        drive_log(30, steady(c.count));
        redraw(c.top);
        // One fill covers all six rows even when fewer plays, or none, are shown.
        ASSERT_EQ(log().fills.size(), 1u);
        const Fill &f = log().fills[0];
        EXPECT_EQ(f.cells, 64);
        EXPECT_EQ(f.rows, 6);
        EXPECT_EQ(f.tile, 0x07FF);
        std::vector<ListEntry> kinds, marks;
        // Whatever is not a play kind lands in marks, so an entry from an unexpected list breaks
        // the size check below.
        for (const ListEntry &e : log().entries)
            (e.list == rom::kPlayKindTexts ? kinds : marks).push_back(e);
        ASSERT_EQ(kinds.size(), c.rows);
        for (uint16_t i = 0; i < c.rows; ++i) EXPECT_EQ(kinds[i].index, (c.top + i) % 3) << i;
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].list, rom::kScrollMarks);
        EXPECT_EQ(marks[0].index, c.mark);
        const std::vector<uint32_t> inline_records = {0x016804, 0x016834, 0x0168F6};
        std::vector<uint32_t> seen;
        // Record 0x016864 is left out here because it is printed once per row. The total of 3 plus
        // the rows below accounts for it.
        for (const Print &p : prints_via(0x01CCD4))
            if (p.record != 0x016864) seen.push_back(p.record);
        EXPECT_EQ(seen, inline_records);
        EXPECT_EQ(prints_via(0x01CCD4).size(), 3u + c.rows);
    }
}

struct GainCase {
    uint8_t before, after;
    int16_t gain;
};

// The difference is taken modulo 256 and read as a signed byte, so large moves change sign: 200 to
// 10 is -190, which reads as 66, and 0 to 128 reads as -128.
TEST_F(LogListTest, TheGainIsASignedByteDifference) {
    const GainCase cases[] = {{20, 25, 5},   {25, 23, -2},   {100, 0, -100},
                              {0, 100, 100}, {200, 10, 66},  {10, 200, -66},
                              {50, 50, 0},   {0, 128, -128}, {128, 255, 127}};
    for (const GainCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " to " << int(c.after));
        install();
        drive_log(c.before, {{0, c.after}});
        redraw(0);
        ASSERT_EQ(log().numbers.size(), 1u);
        EXPECT_EQ(log().numbers[0].routine, 0x01CE12u);
        EXPECT_EQ(log().numbers[0].value, c.gain);
        const std::vector<Print> printed = prints_via(0x01CCFA);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].str(), std::to_string(c.gain));
    }
}

// A yard is 16/5 pixels, rounded down, and a bar has one cell more than its whole 8-pixel cells.
// Forward, full cells are glyph 9 and the last is 1 plus the leftover pixels; backward, the first
// is 10 plus the leftover and the rest are 18. Seven back is 22 pixels, 2 cells and 6 over, hence
// 16, 18, 18.
struct BarCase {
    const char *name;
    uint8_t before, after;
    std::vector<uint8_t> glyphs;  // with the padding byte of an odd record
    int16_t scroll;               // the row's plane-A word, the band at 0
};

std::vector<uint8_t> glyphs(std::initializer_list<std::pair<uint8_t, int>> runs) {
    std::vector<uint8_t> out;
    for (const auto &[g, n] : runs) out.insert(out.end(), static_cast<size_t>(n), g);
    return out;
}

TEST_F(LogListTest, BarsForwardAndBackward) {
    // A forward bar scrolls to its start, 50 * 16 / 5 = 160. A backward bar must end there, so its
    // width is taken off: ten back has 5 cells and scrolls to 160 - 40 = 120.
    const BarCase cases[] = {
        {"ten forward", 50, 60, {9, 9, 9, 9, 1, 0}, 160},
        {"ten back", 50, 40, {10, 18, 18, 18, 18, 0}, 120},
        {"one back", 50, 49, {13, 0}, 152},
        {"no gain", 50, 50, {1, 0}, 160},
        {"one forward", 50, 51, {4, 0}, 160},
        {"from a byte above 100", 255, 255, {1, 0}, 816},
        {"longest forward", 0, 127, glyphs({{9, 50}, {7, 1}, {0, 1}}), 0},
        {"longest back", 128, 0, glyphs({{11, 1}, {18, 51}}), 409 - 8 * 52},
        {"seven back", 10, 3, glyphs({{16, 1}, {18, 2}, {0, 1}}), 32 - 24},
    };
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        drive_log(c.before, {{1, c.after}});
        redraw(0);
        const std::vector<Print> b = bars();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].text, c.glyphs);
        // The length word counts itself and the padding byte: five glyphs and one pad make 8.
        EXPECT_EQ(peek16(ram::kBarLength), c.glyphs.size() + 2);
        EXPECT_EQ(b[0].row, 16u);
        EXPECT_EQ(static_cast<int16_t>(peek16(kFirstBarLine)), c.scroll);
        EXPECT_EQ(peek16(kFirstBarLine + 2), 0u) << "plane B stays with the band";
        EXPECT_EQ(peek16(kFirstBarLine + 4), 0u) << "the row's other lines stay with the band";
    }
}

TEST_F(LogListTest, EachRowMovesItsOwnLineFromTheBandOffset) {
    drive_log(10, {{0, 20}, {0, 30}, {2, 25}});
    // A pattern that no correct offset produces, so a line the redraw fails to reset shows up in
    // the loop below.
    for (uint32_t line = 80; line < 224; ++line) poke32(ram::kHscrollBuffer + 4 * line, 0x12345678);
    poke32(ram::kDriveBandLine, 0xFFECFFEC);  // the band at -20
    poke32(ram::kHscrollBuffer, 0x00110022);
    redraw(0, GuestCall().d(3, 0x33).d(4, 0x44).d(7, 0x77).a(2, 0xA2).a(3, 0xA3).a(5, 0xA5));
    const int16_t band = -20;
    // With the band at -20 the three rows come to 12, 44 and 52. The third play goes back from 30
    // to 25, which is 16 pixels in 3 cells, so 24 is taken off.
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kHscrollBuffer + 32 * 16)), band + 10 * 16 / 5);
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kHscrollBuffer + 32 * 17)), band + 20 * 16 / 5);
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kHscrollBuffer + 32 * 18)), band + 30 * 16 / 5 - 24);
    for (uint32_t line = 80; line < 224; ++line) {
        // These are the first lines of rows 16, 17 and 18, the ones the three bars moved.
        if (line == 128 || line == 136 || line == 144) continue;
        ASSERT_EQ(peek32(ram::kHscrollBuffer + 4 * line), 0xFFECFFECu) << line;
    }
    EXPECT_EQ(peek32(ram::kHscrollBuffer), 0x00110022u) << "lines above the band are not touched";
    EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x41, 0x41);
    const CpuContext &after = last_.after.cpu;
    // D5 comes back as the top that redraw passed in, and the other registers as they were preset.
    EXPECT_EQ(after.D[5], 0u);
    EXPECT_EQ(after.D[3], 0x33u);
    EXPECT_EQ(after.D[4], 0x44u);
    EXPECT_EQ(after.D[7], 0x77u);
    EXPECT_EQ(after.A[2], 0xA2u);
    EXPECT_EQ(after.A[3], 0xA3u);
    EXPECT_EQ(after.A[5], 0xA5u);
}

}  // namespace
}  // namespace game_drives
