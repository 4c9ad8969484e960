// The native routines against the interpreter floor running the same 68000
// code, assembled here at the routines' addresses: registers, condition
// codes, memory and the bus accesses must agree, and the cycles charged must
// be what the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "tests/game/display/row_listing.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display_b {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;

// Writes pairs of 8-byte entries at height rows * 8 + 96, the first of a pair at x 8 and the
// second at x 0, and takes 32 off the height after each pair. The height is compared after the
// pass, so one row (104) still gives one pair, while 28 rows start at 320 and stop after 128,
// seven pairs. D6 is compared once per pair: a start at 80 writes links 80 and 81, a start at 81
// writes nothing.
void put_021790(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021790, R"(
            MOVE.W  $B072.w,D1
            BEQ.S   ret
            LSL.W   #3,D1
            ADDI.W  #96,D1
    loop:   CMPI.W  #80,D6
            BHI.S   ret
            MOVE.W  D1,(A6)+
            MOVE.B  #3,(A6)+
            MOVE.B  D6,(A6)+
            ADDQ.W  #1,D6
            CLR.W   (A6)+
            MOVE.W  #8,(A6)+
            MOVE.W  D1,(A6)+
            MOVE.B  #3,(A6)+
            MOVE.B  D6,(A6)+
            ADDQ.W  #1,D6
            CLR.W   (A6)+
            CLR.W   (A6)+
            SUBI.W  #32,D1
            CMPI.W  #104,D1
            BGT.S   loop
    ret:    RTS
    )")
        .put(rom);
}

// DBRA runs once more than its count of 71, so D0's low word goes to 72 words lying 4 bytes apart
// and the words between them are left alone. The two bit sets turn a byte of $12 at $DC5C into
// $53.
void put_021874(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021874, R"(
            LEA     $D586.w,A0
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

// The stripe number is (A1's offset / 2 + the word at $C378) / 8. Entry 88 at position 920 gives
// 1008 / 8 = 126, the one number that also stores D6 * 8 + D7, here 6 * 8 + 1 = 49. Entry 8 at
// position 527 gives 535 / 8 = 66 and skips that store.
void put_022AB6(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x022AB6, R"(
            MOVE.L  A1,D0
            SUBI.L  #$156D56,D0
            LSR.W   #1,D0
            ADD.W   $C378.w,D0
            LSR.W   #3,D0
            CMPI.W  #126,D0
            BNE.S   kind
            MOVE.W  D6,D1
            LSL.W   #3,D1
            ADD.W   D7,D1
            MOVE.W  D1,$C380.w
    kind:   LEA     $022AEA(PC),A2
            CLR.W   D1
            MOVE.B  0(A2,D0.W),D1
            MOVE.W  D1,$C382.w
            RTS
    )")
        .put(rom);
    // The byte table the LEA points at, holding multiples of 4 from 0 to 16. Entries 126 and 66,
    // which the two band cases read, are both 8.
    for (int k = 0; k < 148; ++k) rom.put8(0x022AEA + k, static_cast<uint8_t>(k * 7 % 5 * 4));
}

// The longs at $040010 and $040100 lie where the PatternRow case points A5 (16 bytes further on)
// and A4.
void put_022A96(tvxq_test::SyntheticRom &rom) {
    put_full_pattern_row(rom);
    rom.put32(0x040010, 0xFFFF0000).put32(0x040014, 0x00FFFF00).put32(0x040100, 0x13579BDF);
}

class FloorAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    // Each case leaves guest state behind, so it is reset before the next one.
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(FloorAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    // None of these routines calls another.
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

// A6 and D6 must describe the same entry: next is counted from 1, so next = 4 puts A6 24 bytes
// into the table. The upper half of D6 is filled to show up any long-sized use.
GuestCall mask(uint16_t rows, uint16_t next) {
    return GuestCall()
        .ram16(ram::kOverlayRows, rows)
        .d(6, 0x00AA0000u | next)
        .a(6, ram::kSpriteTable + 8u * (next - 1))
        .d(1, 0x13572468)
        .sr(0x2700);
}
// Every condition flag starts set and the unused register halves hold marker bits, so a flag or an
// upper word handled differently by the two sides shows.
GuestCall band(uint16_t position, uint32_t entry, uint16_t tile_row, uint16_t pixel_row) {
    return GuestCall()
        .ram16(ram::kStripPosition, position)
        .a(1, 0x156D56 + 2 * entry)
        .d(6, 0xBEEF0000u | tile_row)
        .d(7, 0xCAFE0000u | pixel_row)
        .d(1, 0xFFFFFFFF)
        .sr(0x271F);
}

INSTANTIATE_TEST_SUITE_P(
    Display, FloorAgreement,
    ::testing::Values(
        FloorCase{"MaskNone", 0x021790, func_021790, put_021790, [] { return mask(0, 1); }},
        FloorCase{"MaskOne", 0x021790, func_021790, put_021790, [] { return mask(1, 4); }},
        FloorCase{"MaskWholeScreen", 0x021790, func_021790, put_021790, [] { return mask(28, 9); }},
        FloorCase{"MaskFullList", 0x021790, func_021790, put_021790, [] { return mask(28, 80); }},
        FloorCase{"MaskPastFull", 0x021790, func_021790, put_021790, [] { return mask(10, 81); }},
        FloorCase{"BackdropScroll", 0x021874, func_021874, put_021874,
                  [] { return GuestCall().d(0, 0x1234FF20).ram8(ram::kDisplayFlags, 0x12); }},
        FloorCase{"BandOfStripe126", 0x022AB6, func_022AB6, put_022AB6,
                  [] { return band(920, 88, 6, 1); }},
        FloorCase{"BandOrdinary", 0x022AB6, func_022AB6, put_022AB6,
                  [] { return band(527, 8, 27, 7); }},
        FloorCase{"PatternRow", 0x022A96, func_022A96, put_022A96,
                  [] {
                      // The 68000 puts 24 address bits on the bus, so the $FF in A0's top byte
                      // does not change the address, but it is still part of the register that
                      // must agree.
                      return GuestCall()
                          .a(0, (0xFF000000u | ram::kTileBuffer) + 4 * 77)
                          .a(4, 0x040100)
                          .a(5, 0x040000);
                  }}),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display_b
