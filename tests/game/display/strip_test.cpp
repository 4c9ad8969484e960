// The tile strip: when it is painted, and what each row painter is handed
// (the painters stand in and note their registers).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

// Checks when the strip is painted and which registers every row painter receives. SetUp replaces
// the perspective and stripe tables with simple formulas and points both painter tables at
// recorders, so a painting leaves 224 recorded calls instead of pixels. The trigger test goes
// through $023184, which decides whether to paint; the row test enters at $0228FC with the strip
// position already set. Its expected values come from the same formulas, followed row by row from
// the bottom of the screen.
constexpr uint32_t kRowPainters = 0x031000;  // stand-ins, 16 bytes apart
constexpr uint32_t kStartPainters = 0x031100;

// Perspective s(d) = 2d: every band is 16 rows.
int s(int d) { return 2 * d; }
// Kind of stripe k: painter offset (k mod 5) x 4.
uint16_t kind(int k) { return static_cast<uint16_t>(k % 5 * 4); }

class Strip : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (int d = 0; d < 400; ++d)
            rom_.put16(rom::kPerspectiveTable + 2 * d, static_cast<uint16_t>(s(d)));
        for (int k = 0; k < 148; ++k)
            rom_.put8(rom::kStripeKindTable + k, static_cast<uint8_t>(kind(k)));
        for (int i = 0; i < 5; ++i) {
            rom_.put32(0x022982 + 4 * i, kRowPainters + 16 * i);
            rom_.put32(0x022996 + 4 * i, kStartPainters + 16 * i);
        }
        install();
        // The recorder takes its address as a template argument, which must be a compile-time
        // constant, so the rows are written out rather than added in a loop.
        table_.add(kRowPainters + 0, recorded<kRowPainters + 0>)
            .add(kRowPainters + 16, recorded<kRowPainters + 16>)
            .add(kRowPainters + 32, recorded<kRowPainters + 32>)
            .add(kRowPainters + 48, recorded<kRowPainters + 48>)
            .add(kRowPainters + 64, recorded<kRowPainters + 64>)
            .add(kStartPainters + 0, recorded<kStartPainters + 0>)
            .add(kStartPainters + 16, recorded<kStartPainters + 16>)
            .add(kStartPainters + 32, recorded<kStartPainters + 32>)
            .add(kStartPainters + 48, recorded<kStartPainters + 48>)
            .add(kStartPainters + 64, recorded<kStartPainters + 64>);
        table_.install();
        stub_calls().clear();
    }
};

struct TriggerCase {
    const char *name;
    uint8_t flags;
    uint16_t scroll, drawn;
    bool paints;
};

TEST_F(Strip, PaintsOnlyWhenTheScrollMovedAndTheLastPaintingIsUploaded) {
    // Bit 5 marks a painting that still waits for its upload and blocks the next one; bit 4 does
    // not block it. In the last case the drawn scroll $8000 differs from the real one, which is
    // enough to force a painting.
    const TriggerCase cases[] = {
        {"unchanged", 0x00, 40, 40, false},
        {"moved while the upload waits", 0x20, 41, 40, false},
        {"moved", 0x10, 41, 40, true},
        {"forced by the field set-up", 0x00, 0xFE80, 0x8000, true},
    };
    for (const TriggerCase &c : cases) {
        SCOPED_TRACE(c.name);
        stub_calls().clear();
        GuestCallResult r = GuestCall()
                                .ram8(ram::kDisplayFlags, c.flags)
                                .ram16(ram::kAlongScroll, c.scroll)
                                .ram16(ram::kStripDrawnScroll, c.drawn)
                                .run(0x023184, func_023184);
        EXPECT_TRUE(r.returned_to_slot());
        if (!c.paints) {
            EXPECT_TRUE(stub_calls().empty());
            EXPECT_TRUE(changed(r, 0x7FFE).empty()) << changed(r, 0x7FFE).text();
            continue;
        }
        EXPECT_EQ(stub_calls().size(), 224u);
        // Bits 0 and 5 together ask the vertical blank for the scroll job with the tile strip.
        EXPECT_EQ(rd8(r.after.ram, ram::kDisplayFlags), c.flags | 0x21);
        EXPECT_EQ(rd16(r.after.ram, ram::kStripDrawnScroll), c.scroll);
        // The sum wraps at 16 bits: $FE80 is -384, and -384 + 520 = 136.
        EXPECT_EQ(rd16(r.after.ram, ram::kStripPosition), static_cast<uint16_t>(c.scroll + 520));
        // D6 counts the tile rows down from 27 and ends at -1. A4 moves one long per 32 rows, and
        // 224 / 32 = 7 longs make the 28 bytes.
        EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 0xFFFFu);
        EXPECT_EQ(r.after.cpu.A[4], 0x0A879Cu + 28);
    }
}

struct PaintCase {
    const char *name;
    uint16_t position;
    uint16_t mark_row;  // 0: stripe 126 starts no band
};

TEST_F(Strip, EveryRowGetsItsPainterRunsMaskAndPattern) {
    // Position 920 gives base 115 and phase 7, so stripe 126 is band j = 10 and starts at row 223
    // - 160 = 63. The expected mark row 49 is therefore not the band's start row.
    const PaintCase cases[] = {
        {"phase 7", 520, 0},
        {"phase 0", 527, 0},
        {"phase 3", 524, 0},
        {"stripe 126 in view", 920, 49},
    };
    for (const PaintCase &c : cases) {
        SCOPED_TRACE(c.name);
        stub_calls().clear();
        // The mark row starts at 777, so an expected 0 shows that the routine cleared it.
        GuestCallResult r = GuestCall()
                                .ram16(ram::kStripPosition, c.position)
                                .ram16(ram::kStripeMarkRow, 777)
                                .run(0x0228FC, func_0228FC);
        ASSERT_EQ(stub_calls().size(), 224u);
        EXPECT_EQ(rd16(r.after.ram, ram::kStripeMarkRow), c.mark_row);
        // The phase runs against the position's low three bits: 520 gives 7, 527 gives 0 and 524
        // gives 3.
        const int p = (c.position & 7) ^ 7;
        const int base = c.position >> 3;
        // Band starts at rows 223 - (s(p + 8j) - s(0)), showing stripe base + j + 1.
        int j = 0, stripe = base;
        // With j = 0 this is row 223, so the bottom row starts a band in every case, and the
        // stripe moves on to base + 1 at once.
        int next_start = 223 - (s(p) - s(0));
        for (int i = 0; i < 224; ++i) {
            SCOPED_TRACE(i);
            const int row = 223 - i;
            const StubCall &call = stub_calls()[i];
            const bool start = row == next_start;
            if (start) {
                stripe = base + j + 1;
                // j moves on before the next start is worked out, so the D4 check below measures
                // the band that begins here: s(p + 8j) - s(p + 8(j - 1)) = 16 rows.
                ++j;
                next_start = 223 - (s(p + 8 * j) - s(0));
                EXPECT_EQ(call.cpu.D[0] & 0xFFFF, static_cast<uint32_t>(stripe));
                EXPECT_EQ(call.cpu.D[4] & 0xFFFF,
                          static_cast<uint32_t>(s(p + 8 * j) - s(p + 8 * (j - 1))));
            }
            // A band's first row goes through the start painters and its other rows through the
            // row painters, both indexed by 4 * kind: kind 8 gives offset 32.
            const uint32_t painters = start ? kStartPainters : kRowPainters;
            EXPECT_EQ(call.address, painters + 4 * kind(stripe));
            EXPECT_EQ(call.cpu.A[2], painters + 4 * kind(stripe));
            EXPECT_EQ(call.cpu.D[1] & 0xFFFF, kind(stripe));
            EXPECT_EQ(call.cpu.D[2] & 0xFFFF, kind(stripe));
            EXPECT_EQ(call.cpu.A[0], (0xFF000000u | ram::kTileBuffer) + 4 * row);
            // Going up one row moves A5 back by 24 bytes, while A0 moves back by the 4 bytes of
            // one tile row.
            EXPECT_EQ(call.cpu.A[5], 0x156C7Eu - 24 * (223 - row));
            EXPECT_EQ(call.cpu.A[4], 0x0A879Cu + 4 * ((223 - row) / 32));
            EXPECT_EQ(call.cpu.D[6] & 0xFFFF, static_cast<uint32_t>(row >> 3));
            EXPECT_EQ(call.cpu.D[7] & 0xFFFF, static_cast<uint32_t>(row & 7));
            // Leaves the whole test after the first bad row, since one early slip would make the
            // rows after it fail as well.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace game_display_b
