// The per-line horizontal scroll: the sheared field lines, the fixed lines
// above them, the overlay's lines left alone, when a fill happens at all,
// and the bounded counts for a field line or overlay past the bottom.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Fills the horizontal scroll table from chosen scroll, mark and overlay values and checks it line
// by line. fill() resets the machine, paints the table and a margin on both sides with this
// marker, pokes the inputs and runs $0230C6. A line that still holds the marker was not written,
// which is how the tests tell a skipped line or a skipped fill from a written one.
// expect_outside_untouched() reads the margins to catch a count that runs past either end.
constexpr uint32_t kUntouched = 0x55555555;

uint32_t line(uint32_t y) { return peek32(ram::kHscrollBuffer + 4 * y); }

class ScrollFill : public DisplayTest {
protected:
    // The default position $8000 differs from every across value the tests pass, so the scroll
    // counts as moved unless a test gives its own position. D6 is loaded with $66 to show whether
    // the routine restores it.
    static GuestCallResult fill(int16_t across, uint16_t mark, uint16_t rows,
                                uint16_t position = 0x8000, uint8_t flags = 0) {
        tvxq_test::guest_reset();
        for (uint32_t a = ram::kHscrollBuffer - 64; a < ram::kHscrollBufferEnd + 64; a += 4)
            poke32(a, kUntouched);
        poke16(ram::kAcrossScroll, static_cast<uint16_t>(across));
        poke16(ram::kScrollFillPosition, position);
        poke16(ram::kStripeMarkRow, mark);
        poke16(ram::kOverlayRows, rows);
        poke8(ram::kDisplayFlags, flags);
        return GuestCall().d(6, 0x66).run(0x0230C6, func_0230C6);
    }
    static void expect_outside_untouched() {
        for (uint32_t a = ram::kHscrollBuffer - 64; a < ram::kHscrollBuffer; a += 4)
            EXPECT_EQ(peek32(a), kUntouched);
        for (uint32_t a = ram::kHscrollBufferEnd; a < ram::kHscrollBufferEnd + 64; a += 4)
            EXPECT_EQ(peek32(a), kUntouched);
    }
};

// Copies the 16-bit pattern into both halves: -352 is $FEA0 and gives $FEA0FEA0. The cast to
// unsigned keeps the sign from spreading into the upper word.
uint32_t both(int16_t v) { return uint32_t(static_cast<uint16_t>(v)) * 0x10001u; }

TEST_F(ScrollFill, FieldLinesAreShearedByTheAcrossScroll) {
    struct Case {
        int16_t across;
        std::vector<std::pair<uint32_t, int16_t>> lines;  // line, value on both planes
    };
    const std::vector<Case> cases = {
        {0, {{223, -352}, {100, -352}, {0, -352}}},
        {64, {{223, -416}, {222, -416}, {219, -415}}},
        {-64, {{223, -288}, {222, -289}, {219, -289}, {218, -290}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.across);
        const GuestCallResult r = fill(c.across, 0, 0);
        for (const auto &[y, v] : c.lines) EXPECT_EQ(line(y), both(v)) << y;
        EXPECT_EQ(peek16(ram::kScrollFillPosition), static_cast<uint16_t>(c.across));
        // Bits 0 and 6 are the request that the vertical-blank handler serves as a scroll job with
        // the h-scroll table.
        EXPECT_EQ(peek8(ram::kDisplayFlags), 0x41);
        EXPECT_EQ(r.after.cpu.D[6], 0x66u);
        expect_outside_untouched();
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The limits describe the screen from the top down: untouched, backdrop, behind, field. Two equal
// limits mean that the part between them is empty.
struct BandCase {
    const char *name;
    uint16_t mark, rows;
    uint32_t field_from;                  // first sheared line
    uint32_t behind_from, backdrop_from;  // first line of each fixed part
    uint32_t untouched_below;             // lines 0 .. this - 1 stay as they were
};

TEST_F(ScrollFill, FixedLinesAboveTheFieldAndTheOverlayLeftAlone) {
    // An overlay row covers 8 lines and the field starts at the larger of the mark and the
    // overlay's end: mark 10 with 5 rows gives 40. Nothing goes beyond 224, although 29 rows would
    // reach 232.
    const std::vector<BandCase> cases = {
        {"field from line 100", 100, 0, 100, 80, 0, 0},
        {"field from 50 under a 3-row overlay", 50, 3, 50, 50, 24, 24},
        {"the overlay limits the field", 10, 5, 40, 40, 40, 40},
        {"a field line past the bottom", 300, 0, 224, 80, 0, 0},
        {"an overlay over the whole screen", 0, 29, 224, 224, 224, 224},
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, c.mark, c.rows);
        for (uint32_t y = 0; y < 224; ++y) {
            // The first limit above y decides. $00A000A0 is 160 on both planes; $FEA000A0 is -352
            // on plane A and 160 on plane B.
            const uint32_t want = y < c.untouched_below ? kUntouched
                                  : y < c.backdrop_from ? kUntouched
                                  : y < c.behind_from   ? 0x00A000A0u
                                  : y < c.field_from    ? 0xFEA000A0u
                                                        : both(-352);
            EXPECT_EQ(line(y), want) << y;
        }
        expect_outside_untouched();
    }
}

TEST_F(ScrollFill, FillsOnlyWhenSomethingMovedAndTheLastTableWasSent) {
    struct Case {
        const char *name;
        uint16_t mark, position;
        uint8_t flags;
        bool fills;
    };
    // The across scroll is 12 in all four cases. A non-zero mark forces a fill even at position
    // 12, while bit 6, a table still waiting to be sent, holds back a fill that position 11 would
    // cause.
    for (const Case &c :
         {Case{"unchanged", 0, 12, 0x00, false}, Case{"unchanged, mark set", 1, 12, 0x00, true},
          Case{"moved", 0, 11, 0x00, true}, Case{"table not sent", 0, 11, 0x40, false}}) {
        SCOPED_TRACE(c.name);
        fill(12, c.mark, 0, c.position, c.flags);
        EXPECT_EQ(line(223) != kUntouched, c.fills);
        // A held-back fill keeps the old position 11, so the movement is still seen on a later
        // call.
        EXPECT_EQ(peek16(ram::kScrollFillPosition), c.fills ? 12 : c.position);
        EXPECT_EQ(peek8(ram::kDisplayFlags), c.fills ? 0x41 : c.flags);
    }
}

}  // namespace
}  // namespace game_display
