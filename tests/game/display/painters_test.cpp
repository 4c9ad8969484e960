// The row painters: the five longs each writes for a row, the selectors,
// the shade list and its stripes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

// Runs the row painters with prepared registers and compares the five longs they leave in the tile
// buffer. row() sets the registers and fills the target with a marker, and row_of() reads the row
// from the RAM saved in the call's result. For the shade tests, set_shades() puts mark and shade
// pairs in ROM, func_022A0C scales them into kShadeList, and the row is painted from there.
constexpr uint32_t kMasks = 0x040000;
constexpr uint32_t kPattern = 0x040100;
constexpr uint32_t kP = 0x12345678;
constexpr uint32_t kM[6] = {0xF0F0F0F0, 0x0F0F0F0F, 0xFF00FF00, 0x00FF00FF, 0xFFFF0000, 0x0000FFFF};
constexpr int kRow = 100;
constexpr uint32_t kRowAddress = ram::kTileBuffer + 4 * kRow;

using Row = std::array<uint32_t, 5>;

uint32_t rd32(const std::vector<uint8_t> &ram, uint32_t a) {
    return uint32_t(rd16(ram, a)) << 16 | rd16(ram, a + 2);
}
Row row_of(const GuestCallResult &r, uint32_t a = kRowAddress) {
    Row v{};
    // The buffer runs down a column of 224 rows first, so the next eight pixels of a row are 224 x
    // 4 = 896 bytes on.
    for (int k = 0; k < 5; ++k) v[k] = rd32(r.after.ram, a + 896u * k);
    return v;
}

class Painters : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (int i = 0; i < 6; ++i) rom_.put32(kMasks + 4 * i, kM[i]);
        rom_.put32(kPattern, kP);
        install();
        table_.add(0x0229AA, func_0229AA)
            .add(0x0229E0, func_0229E0)
            .add(0x0229E8, func_0229E8)
            .add(0x022A0C, func_022A0C)
            .add(0x022A40, func_022A40)
            .add(0x022A82, func_022A82)
            .add(0x022A96, func_022A96);
        table_.install();
    }
    // D6 and D7 split the row into cell and line: 100 is 12 and 4. The marker exposes a long that
    // a painter failed to write.
    static GuestCall row(uint32_t d0) {
        GuestCall c = GuestCall()
                          .a(0, kRowAddress)
                          .a(4, kPattern)
                          .a(5, kMasks)
                          .d(0, d0)
                          .d(6, kRow >> 3)
                          .d(7, kRow & 7);
        for (int k = 0; k < 5; ++k) c.ram32(kRowAddress + 896 * k, 0xA5A5A5A5);
        return c;
    }
    void set_shades(const std::vector<std::pair<uint16_t, uint16_t>> &entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            rom_.put16(0x022A76 + 4 * i, entries[i].first)
                .put16(0x022A78 + 4 * i, entries[i].second);
        }
        // The ROM was installed before these words changed, so it is installed again.
        SetUp2();
    }
    void SetUp2() {
        rom_.install();
        tvxq_test::guest_reset();
        table_.install();
    }
};

// A full row masks its first two longs with masks 4 and 5; a masked row uses masks 0 to 3 and
// clears the fifth long. Mask 0 makes 0x10305070 of the pattern.
constexpr Row kFull = {kP & kM[4], kP &kM[5], kP, kP, kP};
constexpr Row kMasked = {kP & kM[0], kP &kM[1], kP &kM[2], kP &kM[3], 0};
constexpr uint32_t kC13 = 0xDDDDDDDD;
constexpr Row kColour = {kC13 & kM[4], kC13 &kM[5], kC13, kC13, kC13};

struct PaintCase {
    const char *name;
    uint32_t entry;
    RecompRoutine routine;
    uint32_t d0;
    Row row;
    uint32_t d0_after;
};

TEST_F(Painters, EachRowGetsItsFiveLongs) {
    // func_0229AA divides D0 by 5 and swaps the halves, so 7 leaves quotient 1 above remainder 2.
    // Remainder 0 selects the full row. For 0x00050000 the quotient 65536 does not fit in 16 bits:
    // DIVU leaves D0 unchanged, and the swap puts 5 where the remainder is tested, so the row is
    // masked.
    const PaintCase cases[] = {
        {"pattern", 0x022A96, func_022A96, 3, kFull, 3},
        {"colour 13", 0x0229E8, func_0229E8, 3, kColour, 3},
        {"empty", 0x022A82, func_022A82, 3, {0, 0, 0, 0, 0}, 3},
        {"stripe 115 full", 0x0229E0, func_0229E0, 115, kFull, 115},
        {"stripe 114", 0x0229E0, func_0229E0, 114, kColour, 114},
        {"stripe 116", 0x0229E0, func_0229E0, 116, kColour, 116},
        {"every fifth: 0", 0x0229AA, func_0229AA, 0, kFull, 0},
        {"every fifth: 5", 0x0229AA, func_0229AA, 5, kFull, 0x00010000},
        {"every fifth: 115", 0x0229AA, func_0229AA, 115, kFull, 0x00170000},
        {"masked: 7", 0x0229AA, func_0229AA, 7, kMasked, 0x00010002},
        {"quotient too large", 0x0229AA, func_0229AA, 0x00050000, kMasked, 0x00000005},
    };
    for (const PaintCase &c : cases) {
        SCOPED_TRACE(c.name);
        GuestCallResult r = row(c.d0).run(c.entry, c.routine);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(row_of(r), c.row);
        EXPECT_EQ(r.after.cpu.D[0], c.d0_after);
        // Numbers from 8 up are address registers: A0, A4 and A5.
        for (int reg : {8, 12, 13}) EXPECT_EQ(r.after.cpu.A[reg - 8], r.before.cpu.A[reg - 8]);
        EXPECT_EQ(r.after.cpu.D[6], r.before.cpu.D[6]);
        EXPECT_EQ(r.after.cpu.D[7], r.before.cpu.D[7]);
    }
}

TEST_F(Painters, ShadeListMarksScaleWithTheRow) {
    set_shades({{0, 0x1111}, {256, 0xFFFF}, {600, 0x3333}, {10, 0x4444}});
    // Bottom row (223): 3 x 223 + 352 = 1021 scales the marks.
    GuestCallResult r =
        row(0).d(6, 27).d(7, 7).a(0, ram::kTileBuffer + 4 * 223).run(0x022A0C, func_022A0C);
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 0u);
    EXPECT_EQ(r.after.cpu.A[2], 0x022A76u + 12);
    // Marks are stored negated, with the fraction dropped first: 256 x 1021 / 512 = 510.5 becomes
    // -510. A record is six bytes, the mark and then the shade word doubled to a long.
    const uint16_t marks[] = {0, static_cast<uint16_t>(-510),
                              static_cast<uint16_t>(-(600 * 1021 / 512))};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rd16(r.after.ram, ram::kShadeList + 6 * i), marks[i]) << i;
    EXPECT_EQ(rd32(r.after.ram, ram::kShadeList + 8), 0xFFFFFFFFu);
    EXPECT_EQ(rd16(r.after.ram, ram::kShadeList + 18), 0) << "nothing past the last factor";
    // Mark 0 on the build row: the second shade at once.
    EXPECT_EQ(r.after.cpu.A[1], 0xFFFF0000u | ((ram::kShadeList + 6) & 0xFFFF));
    EXPECT_EQ(row_of(r, ram::kTileBuffer + 4 * 223),
              (Row{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(Painters, ShadeListStopsBeforeTheBannerDelay) {
    // Seven entries are offered but five records may be written; the values set after the list
    // must survive.
    set_shades({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    GuestCallResult r = row(0)
                            .ram16(ram::kBannerDelay, 0x1234)
                            .ram16(ram::kPaletteFadeCounter, 0x5678)
                            .run(0x022A0C, func_022A0C);
    EXPECT_EQ(rd16(r.after.ram, ram::kBannerDelay), 0x1234);
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), 0x5678);
    EXPECT_EQ(rd16(r.after.ram, ram::kShadeList + 6 * 4 + 2), 5) << "the fifth record is written";
}

TEST_F(Painters, FFFFShadeIsStripedEveryOtherTwoRows) {
    // Bit 1 of the negative row number picks the stripe: it is set in -1 and -2, giving colour 1,
    // and clear in -3 and -4, giving colour 15. The mark 0xFE00 is -512, below these rows.
    const int16_t rows[] = {0, -1, -2, -3, -4, -5, -6, -7, -8};
    for (int16_t d4 : rows) {
        SCOPED_TRACE(d4);
        GuestCallResult r = row(0)
                                .d(4, static_cast<uint16_t>(d4))
                                .a(1, ram::kShadeList)
                                .ram16(ram::kShadeList, 0xFE00)
                                .ram32(ram::kShadeList + 2, 0xFFFFFFFF)
                                .run(0x022A40, func_022A40);
        const uint32_t v = (d4 & 2) ? 0x11111111 : 0xFFFFFFFF;
        EXPECT_EQ(row_of(r), (Row{v, v, v, v, v}));
        EXPECT_EQ(r.after.cpu.A[1], ram::kShadeList) << "no step: the mark is not met";
    }
}

}  // namespace
}  // namespace game_display_b
