// More of the display routines against the interpreter floor running the
// same 68000 code, assembled here at the routines' addresses: the sideways
// shifts of the backdrop picture and the tile strip's row selectors, colour
// row, shade list build and shade row. Registers, condition codes, memory and bus accesses must
// agree, and the cycles charged must be what the native timing table gives
// for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/routines.h"
#include "tests/game_display_b/row_listing.h"
#include "tests/game_display_b/scene_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

// The row painters the scene fixture does not name.

namespace game_display_b {
namespace {

using Asm = tvxq_test::Asm68k;
using tvxq_test::FloorCase;

// The two shifts and the scroll writer they both end in, laid out as in the
// cartridge: $021860, $02186A, $021874.
void put_shifts(tvxq_test::SyntheticRom &rom) {
    Asm shifts(0x021860);
    shifts
        .w({0x3038, 0xB076})      // MOVE.W $B076.w,D0
        .w({0xC1FC, 0xFF90})      // MULS #$FF90,D0
        .b_short(0x60, "scroll")  // BRA.S $021874
        .w({0x3038, 0xB076})      // MOVE.W $B076.w,D0
        .w({0x0640, 0x03C0})      // ADDI.W #960,D0
        .w({0xE240})              // ASR.W #1,D0
        .label("scroll")
        .w({0x41F8, 0xD586})  // LEA $D586.w,A0
        .w({0x7247})          // MOVEQ #71,D1
        .label("loop")
        .w({0x3080})  // MOVE.W D0,(A0)
        .w({0x5848})  // ADDQ.W #4,A0
        .dbra(1, "loop")
        .w({0x08F8, 0x0006, 0xDC5C})  // BSET #6,$DC5C.w
        .w({0x08F8, 0x0000, 0xDC5C})  // BSET #0,$DC5C.w
        .w({0x4E75});
    shifts.put(rom);
}

// The full pattern row both selectors continue in.
void put_022A96(tvxq_test::SyntheticRom &rom) { put_full_pattern_row(rom); }

// $0229AA (every fifth stripe), $0229E0 (stripe 115), $0229E8 (colour 13),
// $022A0C (shade list build) and $022A40 (shade row) as they lie one after
// another in the cartridge, up to the shade table; starts gets the address
// at which each begins and the one at which the last ends.
Asm painters_listing(std::vector<uint32_t> *starts) {
    Asm a(0x0229AA);
    a.w({0x80FC, 0x0005})        // DIVU #5,D0
        .w({0x4840})             // SWAP D0
        .w({0x4A40})             // TST.W D0
        .b_word(0x67, 0x022A96)  // BEQ.W
        .w({0x2414})             // MOVE.L (A4),D2
        .w({0xC495})             // AND.L (A5),D2
        .w({0x2082})             // MOVE.L D2,(A0)
        .w({0x2414})             // MOVE.L (A4),D2
        .w({0xC4AD, 0x0004})     // AND.L 4(A5),D2
        .w({0x2142, 0x0380})     // MOVE.L D2,896(A0)
        .w({0x2414})             // MOVE.L (A4),D2
        .w({0xC4AD, 0x0008})     // AND.L 8(A5),D2
        .w({0x2142, 0x0700})     // MOVE.L D2,1792(A0)
        .w({0x2414})             // MOVE.L (A4),D2
        .w({0xC4AD, 0x000C})     // AND.L 12(A5),D2
        .w({0x2142, 0x0A80})     // MOVE.L D2,2688(A0)
        .w({0x42A8, 0x0E00})     // CLR.L 3584(A0)
        .w({0x4E75});
    starts->push_back(a.pc());
    a.w({0x0C40, 0x0073})         // CMPI.W #115,D0
        .b_word(0x67, 0x022A96);  // BEQ.W
    starts->push_back(a.pc());
    a.w({0x263C, 0xDDDD, 0xDDDD})  // MOVE.L #$DDDDDDDD,D3
        .w({0x2143, 0x0700})       // MOVE.L D3,1792(A0)
        .w({0x2143, 0x0A80})       // MOVE.L D3,2688(A0)
        .w({0x2143, 0x0E00})       // MOVE.L D3,3584(A0)
        .w({0x2403})               // MOVE.L D3,D2
        .w({0xC4AD, 0x0010})       // AND.L 16(A5),D2
        .w({0x2082})               // MOVE.L D2,(A0)
        .w({0xC6AD, 0x0014})       // AND.L 20(A5),D3
        .w({0x2143, 0x0380})       // MOVE.L D3,896(A0)
        .w({0x4E75});
    starts->push_back(a.pc());
    a.w({0x7800})                     // MOVEQ #0,D4
        .w({0x43F8, 0xD90A})          // LEA $D90A.w,A1
        .w({0x45FA, 0x0062})          // LEA $022A76(PC),A2
        .w({0x3406})                  // MOVE.W D6,D2
        .w({0xE74A})                  // LSL.W #3,D2
        .w({0xD447})                  // ADD.W D7,D2
        .w({0xC4FC, 0x0003})          // MULU #3,D2
        .w({0x0642, 0x0160})          // ADDI.W #352,D2
        .label("entry")               //
        .w({0x361A})                  // MOVE.W (A2)+,D3
        .w({0xC6C2})                  // MULU D2,D3
        .w({0xE083})                  // ASR.L #8,D3
        .w({0xE243})                  // ASR.W #1,D3
        .w({0x4443})                  // NEG.W D3
        .w({0x32C3})                  // MOVE.W D3,(A1)+
        .w({0x32D2})                  // MOVE.W (A2),(A1)+
        .w({0x32DA})                  // MOVE.W (A2)+,(A1)+
        .w({0x0C6A, 0x01F4, 0xFFFC})  // CMPI.W #500,-4(A2)
        .b_short(0x6D, "entry")       // BLT.S
        .w({0x43F8, 0xD90A});         // LEA $D90A.w,A1
    starts->push_back(a.pc());
    a.w({0xB851})                     // CMP.W (A1),D4
        .b_word(0x66, 0x022A48)       // BNE.W
        .w({0x5C49})                  // ADDQ.W #6,A1
        .w({0x2429, 0x0002})          // MOVE.L 2(A1),D2
        .w({0x0C42, 0xFFFF})          // CMPI.W #$FFFF,D2
        .b_word(0x66, 0x022A62)       // BNE.W
        .w({0x0804, 0x0001})          // BTST #1,D4
        .b_word(0x67, 0x022A62)       // BEQ.W
        .w({0x243C, 0x1111, 0x1111})  // MOVE.L #$11111111,D2
        .w({0x2082})                  // MOVE.L D2,(A0)
        .w({0x2142, 0x0380})          // MOVE.L D2,896(A0)
        .w({0x2142, 0x0700})          // MOVE.L D2,1792(A0)
        .w({0x2142, 0x0A80})          // MOVE.L D2,2688(A0)
        .w({0x2142, 0x0E00})          // MOVE.L D2,3584(A0)
        .w({0x4E75});
    starts->push_back(a.pc());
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
    EXPECT_EQ(full_pattern_row().pc(), 0x022AB6u);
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
        .ram16(0xFFB076, counter)
        .ram8(0xFFDC5C, 0x12)
        .d(0, 0x55AA55AA)
        .d(1, 0x13572468)
        .sr(0x271F);
}
// A row of the strip at pixel row y, the previous painter's D0 in d0.
GuestCall row(uint32_t d0, uint16_t y) {
    return GuestCall()
        .d(0, d0)
        .a(0, 0xFFFFC404 + 4u * y)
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
                    .ram16(0xFFD928, 0x0077);
            }};
}
// The shade row with D4 = count and the current record's mark and pattern;
// the next record holds a second shade.
FloorCase shade_row(const char *name, uint16_t count, uint16_t mark, uint32_t pattern) {
    return {name, 0x022A40, func_022A40, put_painters, [count, mark, pattern] {
                return row(0, 150)
                    .d(4, 0x00030000u | count)
                    .a(1, 0xFFFFD910)
                    .ram16(0xFFD910, mark)
                    .ram32(0xFFD912, pattern)
                    .ram16(0xFFD916, 0xFC00)
                    .ram32(0xFFD918, 0xFFFFFFFF);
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
