// More of the display routines against the interpreter floor running the
// same 68000 code, assembled here at the routines' addresses: the sideways
// shifts of the backdrop picture and the tile strip's row selectors, colour
// row, shade list build and shade row. Registers, condition codes, memory and bus accesses must
// agree, and the cycles charged must be what the native timing table gives
// for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/display/row_listing.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

// The row painters the scene fixture does not name.

namespace game_display_b {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;

// The two shifts and the scroll writer they both end in, laid out as in the
// cartridge: $021860, $02186A, $021874.
void put_shifts(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021860, R"(
            MOVE.W  $B076.w,D0
            MULS    #$FF90,D0
            BRA.S   scroll
            MOVE.W  $B076.w,D0
            ADDI.W  #960,D0
            ASR.W   #1,D0
    scroll: LEA     $D586.w,A0
            MOVEQ   #71,D1
    loop:   MOVE.W  D0,(A0)
            ADDQ.W  #4,A0
            DBRA    D1,loop
            BSET    #6,$DC5C.w
            BSET    #0,$DC5C.w
            RTS
    )")
        .put(rom);
}

// The full pattern row both selectors continue in.
void put_022A96(tvxq_test::SyntheticRom &rom) { put_full_pattern_row(rom); }

// $0229AA (every fifth stripe), $0229E0 (stripe 115), $0229E8 (colour 13),
// $022A0C (shade list build) and $022A40 (shade row) as they lie one after
// another in the cartridge, up to the shade table; starts gets the address
// at which each begins and the one at which the last ends.
Asm68k painters_listing(std::vector<uint32_t> *starts) {
    Asm68k a(0x0229AA, R"(
            DIVU    #5,D0
            SWAP    D0
            TST.W   D0
            BEQ.W   $022A96
            MOVE.L  (A4),D2
            AND.L   (A5),D2
            MOVE.L  D2,(A0)
            MOVE.L  (A4),D2
            AND.L   4(A5),D2
            MOVE.L  D2,896(A0)
            MOVE.L  (A4),D2
            AND.L   8(A5),D2
            MOVE.L  D2,1792(A0)
            MOVE.L  (A4),D2
            AND.L   12(A5),D2
            MOVE.L  D2,2688(A0)
            CLR.L   3584(A0)
            RTS
    stripe_115:
            CMPI.W  #115,D0
            BEQ.W   $022A96
    colour_13:
            MOVE.L  #$DDDDDDDD,D3
            MOVE.L  D3,1792(A0)
            MOVE.L  D3,2688(A0)
            MOVE.L  D3,3584(A0)
            MOVE.L  D3,D2
            AND.L   16(A5),D2
            MOVE.L  D2,(A0)
            AND.L   20(A5),D3
            MOVE.L  D3,896(A0)
            RTS
    shade_list:
            MOVEQ   #0,D4
            LEA     $D90A.w,A1
            LEA     shade_table(PC),A2
            MOVE.W  D6,D2
            LSL.W   #3,D2
            ADD.W   D7,D2
            MULU    #3,D2
            ADDI.W  #352,D2
    entry:  MOVE.W  (A2)+,D3
            MULU    D2,D3
            ASR.L   #8,D3
            ASR.W   #1,D3
            NEG.W   D3
            MOVE.W  D3,(A1)+
            MOVE.W  (A2),(A1)+
            MOVE.W  (A2)+,(A1)+
            CMPI.W  #500,-4(A2)
            BLT.S   entry
            LEA     $D90A.w,A1
    shade_row:
            CMP.W   (A1),D4
            BNE.W   L022A48
            ADDQ.W  #6,A1
    L022A48:
            MOVE.L  2(A1),D2
            CMPI.W  #$FFFF,D2
            BNE.W   L022A62
            BTST    #1,D4
            BEQ.W   L022A62
            MOVE.L  #$11111111,D2
    L022A62:
            MOVE.L  D2,(A0)
            MOVE.L  D2,896(A0)
            MOVE.L  D2,1792(A0)
            MOVE.L  D2,2688(A0)
            MOVE.L  D2,3584(A0)
            RTS
    shade_table:
    )");
    for (const char *piece : {"stripe_115", "colour_13", "shade_list", "shade_row", "shade_table"})
        starts->push_back(a.address(piece));
    return a;
}

// The painters with the row's pattern long and mask record in the image.
void put_painters(tvxq_test::SyntheticRom &rom) {
    std::vector<uint32_t> starts;
    painters_listing(&starts).put(rom);
    put_022A96(rom);
    rom.put32(0x040000, 0xF0F0F0F0)
        .put32(0x040004, 0x0FF00FF0)
        .put32(0x040008, 0xFFFF0000)
        .put32(0x04000C, 0x000000FF)
        .put32(0x040010, 0xFFFF0000)
        .put32(0x040014, 0x00FFFF00)
        .put32(0x040100, 0x13579BDF);
}

// The shade tables of the shade list cases, {factor, pattern word} each.
using Shades = std::vector<std::pair<uint16_t, uint16_t>>;
const Shades kShadeTables[] = {
    {{0, 0x1111}, {256, 0xFFFF}, {600, 0x3333}},  // mark 0 first: a step on the build row
    {{100, 0x2222}, {600, 0x3333}},
    {{500, 0x4444}},                                    // one record only
    {{0x8000, 0x5555}, {499, 0x6666}, {8216, 0x7777}},  // a negative factor goes on
};

// The painters with shade table k at $022A76.
template <int K>
void put_shades(tvxq_test::SyntheticRom &rom) {
    put_painters(rom);
    const Shades &t = kShadeTables[K];
    for (size_t i = 0; i < t.size(); ++i)
        rom.put16(0x022A76 + 4 * static_cast<uint32_t>(i), t[i].first)
            .put16(0x022A78 + 4 * static_cast<uint32_t>(i), t[i].second);
}

// Each painter ends where the next one's entry lies: the selector falls
// into the colour row, the colour row ends where the shade list build
// begins, the build falls into the shade row and the shade row ends at the
// shade table; the full pattern row ends at the band kind.
TEST(RowPainterLayout, EachPainterEndsWhereTheNextBegins) {
    std::vector<uint32_t> starts;
    painters_listing(&starts);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x0229E0, 0x0229E8, 0x022A0C, 0x022A40, 0x022A76}));
    EXPECT_EQ(full_pattern_row().end(), 0x022AB6u);
}

class FloorAgreementMore : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(FloorAgreementMore, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    // None of these routines calls another.
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

GuestCall shift(uint16_t counter) {
    return GuestCall()
        .ram16(ram::kSequenceCounter, counter)
        .ram8(ram::kDisplayFlags, 0x12)
        .d(0, 0x55AA55AA)
        .d(1, 0x13572468)
        .sr(0x271F);
}
// A row of the strip at pixel row y, the previous painter's D0 in d0.
GuestCall row(uint32_t d0, uint16_t y) {
    return GuestCall()
        .d(0, d0)
        .a(0, (0xFF000000u | ram::kTileBuffer) + 4u * y)
        .a(4, 0x040100)
        .a(5, 0x040000)
        .d(2, 0xA5A5A5A5)
        .d(3, 0x5A5A5A5A)
        .sr(0x2700);
}

FloorCase fast(const char *name, uint16_t counter) {
    return {name, 0x021860, func_021860, put_shifts, [counter] { return shift(counter); }};
}
FloorCase half(const char *name, uint16_t counter) {
    return {name, 0x02186A, func_02186A, put_shifts, [counter] { return shift(counter); }};
}
FloorCase painter(const char *name, uint32_t entry, RecompRoutine unit, uint32_t d0, uint16_t y) {
    return {name, entry, unit, put_painters, [d0, y] { return row(d0, y); }};
}
// The shade list built on row y: D6 and D7 give the row, the rest is noise.
FloorCase shade_build(const char *name, void (*code)(tvxq_test::SyntheticRom &), uint16_t y) {
    return {name, 0x022A0C, func_022A0C, code, [y] {
                return row(0x00070003, y)
                    .d(4, 0x1234FFF0)
                    .d(6, 0xABCD0000u | (y >> 3))
                    .d(7, 0x00990000u | (y & 7))
                    .a(1, 0x00FF1234)
                    .a(2, 0x00ABCDEF)
                    .ram16(ram::kBannerDelay, 0x0077);
            }};
}
// The shade row with D4 = count and the current record's mark and pattern;
// the next record holds a second shade.
FloorCase shade_row(const char *name, uint16_t count, uint16_t mark, uint32_t pattern) {
    return {name, 0x022A40, func_022A40, put_painters, [count, mark, pattern] {
                return row(0, 150)
                    .d(4, 0x00030000u | count)
                    .a(1, 0xFFFFD910)
                    .ram16(ram::kShadeList + 6, mark)
                    .ram32(ram::kShadeList + 8, pattern)
                    .ram16(ram::kShadeList + 12, 0xFC00)
                    .ram32(ram::kShadeList + 14, 0xFFFFFFFF);
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Display, FloorAgreementMore,
    ::testing::Values(fast("FastShiftZero", 0), fast("FastShiftTwo", 2),
                      fast("FastShiftBack", 0xFFFD), fast("FastShiftWraps", 0x1234),
                      half("HalfShiftZero", 0), half("HalfShiftBackToEdge", 0xFC40),
                      half("HalfShiftOdd", 1), half("HalfShiftSumOverflows", 0x7FFF),
                      painter("EveryFifthOnStripe", 0x0229AA, func_0229AA, 5, 0),
                      painter("EveryFifthMasked", 0x0229AA, func_0229AA, 7, 100),
                      painter("EveryFifthZero", 0x0229AA, func_0229AA, 0, 223),
                      painter("EveryFifthLargeDividend", 0x0229AA, func_0229AA, 0x00010003, 12),
                      painter("EveryFifthQuotientTooBig", 0x0229AA, func_0229AA, 0x00050000, 40),
                      painter("Stripe115Pattern", 0x0229E0, func_0229E0, 115, 3),
                      painter("Stripe115HighWordIgnored", 0x0229E0, func_0229E0, 0x00FF0073, 77),
                      painter("Stripe114Colour", 0x0229E0, func_0229E0, 114, 150),
                      painter("Stripe116Colour", 0x0229E0, func_0229E0, 116, 1),
                      painter("ColourRow", 0x0229E8, func_0229E8, 0x12345678, 222),
                      shade_build("ShadeBuildBottomRowStepsAtOnce", put_shades<0>, 223),
                      shade_build("ShadeBuildTopRow", put_shades<1>, 0),
                      shade_build("ShadeBuildOneRecord", put_shades<2>, 100),
                      shade_build("ShadeBuildNegativeFactorGoesOn", put_shades<3>, 57),
                      shade_row("ShadeRowStays", 0xFFFF, 0xFE00, 0x24682468),
                      shade_row("ShadeRowSteps", 0xFE02, 0xFE02, 0x24682468),
                      shade_row("ShadeRowStripedColour1", 0xFFFE, 0xFE00, 0x0000FFFF),
                      shade_row("ShadeRowStripedFifteen", 0xFFFC, 0xFE00, 0x1234FFFF),
                      shade_row("ShadeRowStepsIntoStripe", 0xFFF6, 0xFFF6, 0x24682468)),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display_b
