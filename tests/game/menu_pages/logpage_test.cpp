// The drive log page: the newest six plays first, Up and Down through the
// rows, Left and Right held pan the band, Start leaves.
#include <utility>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/menu_pages/drives_fixture.h"

namespace game_drives {
namespace {

// Bits of a pad word. In a scripted Pad the first field holds new presses, which drive the rows
// and Start, and the second holds keys kept down, which drive the band.
constexpr uint16_t kUp = 1 << 0, kDown = 1 << 1, kLeft = 1 << 2, kRight = 1 << 3, kStart = 1 << 7;

// A log of n plays that gain nothing on the goal line: their bars leave
// every scroll line at the band's offset.
void plays(uint16_t n) {
    // A bar that starts at 0 and gains nothing scrolls by 0, which is what lets the band tests
    // compare every line from 80 to 223 without skipping the bar rows.
    std::vector<std::pair<uint8_t, uint8_t>> p(n, {0, 0});
    DrivesTest::drive_log(0, p);
}

int16_t band() { return static_cast<int16_t>(peek16(ram::kDriveBandLine)); }

class LogPageTest : public DrivesTest {
protected:
    // The page entered with the tile base 0x0300; the script's pads, then
    // Start.
    void open(std::vector<Pad> pads) {
        // Start goes behind the scripted pads so that the page returns once they are used up.
        pads.push_back({kStart, 0});
        for (const Pad &p : pads) script().pads.push_back(p);
        ASSERT_TRUE(run(0x01669E, GuestCall().d(4, 0x0300)));
        EXPECT_TRUE(last_.returned_to_slot());
        EXPECT_EQ(last_.after.cpu.SR & kSrZ, 0) << "the list service redraws and goes on";
    }
    // Each redraw makes one fill, so the tops of the fills list the opening and every accepted row
    // move in order. A refused move adds nothing.
    std::vector<uint16_t> tops() const {
        std::vector<uint16_t> out;
        for (const Fill &f : log().fills) out.push_back(f.top);
        return out;
    }
};

TEST_F(LogPageTest, OpensOnTheNewestSixPlays) {
    // The opening top is the count less 6, but not below 0: 20 plays open at 14, 7 at 1, and 3 at
    // 0.
    const std::pair<uint16_t, uint16_t> cases[] = {{20, 14}, {7, 1}, {6, 0}, {3, 0}, {0, 0}};
    for (const auto &[count, top] : cases) {
        SCOPED_TRACE(count);
        install();
        plays(count);
        // Nonzero leftovers, so the zeros checked below must have been written by the page itself.
        poke32(ram::kHscrollBuffer, 0x11112222);
        poke32(ram::kDriveBandLine, 0x33334444);
        open({});
        EXPECT_EQ(tops(), std::vector<uint16_t>({top}));
        ASSERT_FALSE(log().windows.empty());
        const Window &w = log().windows[0];
        EXPECT_EQ(w.map, rom::kFieldResource + 0x80);
        EXPECT_EQ(w.palette, rom::kFieldResource + 0x40);
        EXPECT_EQ(w.descriptor, rom::kFieldResource + 8);
        EXPECT_EQ(w.d2, 40);
        EXPECT_EQ(w.d3, 18);
        EXPECT_EQ(w.d4, 0x0300);
        EXPECT_EQ(w.d5, 7) << "palette lines 0, 1 and 2";
        EXPECT_EQ(peek32(ram::kHscrollBuffer), 0u) << "lines 0..79 held at 0";
        EXPECT_EQ(band(), 0) << "the band starts at 0";
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 24);
        EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x41, 0x41);
        // The only pad is Start, so the page waits for a single frame.
        EXPECT_EQ(tvxq_test::stand_ins().count(kFrameWait), 1);
    }
}

struct ScrollCase {
    const char *name;
    uint16_t count;
    std::vector<Pad> pads;
    std::vector<uint16_t> tops;  // the opening and every redraw
};

std::vector<Pad> repeat(Pad p, int n) { return std::vector<Pad>(static_cast<size_t>(n), p); }

TEST_F(LogPageTest, UpAndDownMoveTheRowsWithinTheLog) {
    // Down is tried before Up, so both together move from 13 back to 14. Start is tested before
    // either, which is why Up with Start causes no redraw.
    std::vector<ScrollCase> cases = {
        {"down at the newest is refused", 20, {{kDown, 0}}, {14}},
        {"up then down", 20, {{kUp, 0}, {kUp, 0}, {kDown, 0}}, {14, 13, 12, 13}},
        {"down wins over up", 20, {{kUp, 0}, {kUp | kDown, 0}}, {14, 13, 14}},
        {"six plays never scroll", 6, {{kUp, 0}, {kDown, 0}}, {0}},
        {"an empty log never scrolls", 0, {{kUp, 0}, {kDown, 0}}, {0}},
        {"start in the same frame leaves first", 20, {{kUp | kStart, 0}}, {14}},
    };
    // Fourteen presses take the top from 14 to 0 and the fifteenth is refused, so 15 tops are
    // expected, the opening included.
    ScrollCase to_top{"up to the oldest and no further", 20, repeat({kUp, 0}, 15), {}};
    for (uint16_t t = 14;; --t) {
        to_top.tops.push_back(t);
        // The loop has no condition because t is unsigned: a test for t >= 0 would always hold,
        // and stepping down from 0 would wrap to 65535.
        if (t == 0) break;
    }
    cases.push_back(to_top);
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        plays(c.count);
        open(c.pads);
        EXPECT_EQ(tops(), c.tops);
        EXPECT_EQ(band(), 0) << "no band key held";
    }
}

struct BandCase {
    const char *name;
    uint16_t count;
    std::vector<Pad> pads;
    int16_t band;
};

// Right moves the band by -2 a frame and Left by +2. The 96th step would reach -192, below the
// limit of -191, and is refused whole, so the band stays at -190.
TEST_F(LogPageTest, HeldLeftAndRightPanTheBand) {
    std::vector<Pad> to_end = repeat({0, kRight}, 95);
    std::vector<Pad> past_end = repeat({0, kRight}, 96);
    // An accepted row move uses up the frame, so Left is ignored with 20 plays and the band stays
    // at -4. With 3 plays the row move is refused and Right still acts.
    const BandCase cases[] = {
        {"left from 0 is refused", 3, {{0, kLeft}}, 0},
        {"right moves 2 a frame", 3, {{0, kRight}, {0, kRight}, {0, kRight}}, -6},
        {"95 frames reach -190", 3, to_end, -190},
        {"the next is refused", 3, past_end, -190},
        {"left back to 0 is refused", 3, {{0, kRight}, {0, kLeft}}, -2},
        {"left wins over right", 3, {{0, kRight}, {0, kRight}, {0, kLeft | kRight}}, -2},
        {"a refused row move leaves the band keys", 3, {{kUp, kRight}}, -2},
        {"a row move takes the frame", 20, {{0, kRight}, {0, kRight}, {kUp, kLeft}}, -4},
        {"an empty log still pans", 0, {{kDown, kRight}}, -2},
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        plays(c.count);
        open(c.pads);
        EXPECT_EQ(band(), c.band);
        for (uint32_t line = 80; line < 224; ++line) {
            ASSERT_EQ(static_cast<int16_t>(peek16(ram::kHscrollBuffer + 4 * line)), c.band) << line;
            ASSERT_EQ(static_cast<int16_t>(peek16(ram::kHscrollBuffer + 4 * line + 2)), c.band)
                << line;
        }
        EXPECT_EQ(peek32(ram::kHscrollBuffer + 4 * 79), 0u);
    }
}

struct AlignCase {
    uint8_t start;  // yards: the one play's bar begins at 16/5 of it, in row 16
    int16_t band;   // the band after the opening alignment
};

// The opening band is 8 less the bar's start in pixels, held between -191 and 0, which puts the
// bar 8 pixels in where the range allows. Start 32 is pixel 102 and gives -94; start 2 is pixel 6
// and stays at 0; start 63 is pixel 201 and would need -193, so it stops at -191.
TEST_F(LogPageTest, TheBandIsAlignedUnderRowSixteen) {
    const AlignCase cases[] = {{0, 0},     {2, 0},     {3, -1},    {32, -94},
                               {62, -190}, {63, -191}, {100, -191}};
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.start));
        install();
        // The play ends where it starts, so the bar's scroll is its start with no width taken off.
        drive_log(c.start, {{0, c.start}});
        open({});
        EXPECT_EQ(band(), c.band);
        const uint16_t v = static_cast<uint16_t>(c.start * 16 / 5);
        EXPECT_EQ(peek16(ram::kHscrollBuffer + 32 * 16), static_cast<uint16_t>(v + c.band));
    }
}

struct ShiftCase {
    int16_t band, step;
    bool accepted;
};

// A shift is accepted only if the sum lies in -191 to -1. Zero is refused even from -2, so the
// band cannot be shifted back to its opening offset of 0; a step of 0 is judged by the same sum,
// refused at 0 and accepted at -191.
TEST_F(DrivesTest, TheBandShiftKeepsTheOffsetInRange) {
    const ShiftCase cases[] = {{0, 2, false},     {0, -2, true},    {-2, 2, false},
                               {-190, -2, false}, {-189, -2, true}, {-100, 2, true},
                               {0, -191, true},   {0, -192, false}, {0, 0, false},
                               {-4, 2, true},     {-191, 0, true},  {-191, -1, false}};
    for (const ShiftCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.band << " + " << c.step);
        install();
        // Multiplying by 0x10001 puts the word in both halves of the long, plane A and plane B: -2
        // becomes 0xFFFEFFFE.
        for (uint32_t line = 80; line < 224; ++line)
            poke32(ram::kHscrollBuffer + 4 * line, static_cast<uint16_t>(c.band) * 0x10001u);
        // A bit outside the request. An accepted shift adds 0x41 and gives 0x49, and a refused one
        // must leave 0x08 alone.
        poke8(ram::kDisplayFlags, 0x08);
        // The step is passed as a zero-extended word, so -2 arrives as 0x0000FFFE and the routine
        // has to work in words.
        ASSERT_TRUE(run(0x016740, GuestCall().d(0, static_cast<uint16_t>(c.step))));
        EXPECT_TRUE(last_.returned_to_slot());
        const int16_t expect = c.accepted ? static_cast<int16_t>(c.band + c.step) : c.band;
        for (uint32_t line = 80; line < 224; ++line)
            ASSERT_EQ(peek32(ram::kHscrollBuffer + 4 * line),
                      static_cast<uint16_t>(expect) * 0x10001u)
                << line;
        EXPECT_EQ(peek8(ram::kDisplayFlags), c.accepted ? 0x49 : 0x08);
    }
}

}  // namespace
}  // namespace game_drives
