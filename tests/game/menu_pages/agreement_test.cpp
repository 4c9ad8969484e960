// The band shift and the upload request behind it against the interpreter
// floor running the same 68000 code, assembled here at $016740 as the two
// lie in the cartridge, up to the summary texts at $01676A.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace game_drives {
namespace {

using tvxq_test::FloorCase;
using tvxq_test::GuestCall;

void put_band_shift(tvxq_test::SyntheticRom &rom) {
    tvxq_test::Asm68k a(0x016740, R"(
            MOVE.W  $D6C4.w,D1
            ADD.W   D0,D1
            CMPI.W  #$FF40,D1
            BLS.S   done
            LEA     $D6C4.w,A0
            MOVE.W  #143,D1
    loop:   ADD.W   D0,(A0)+
            ADD.W   D0,(A0)+
            DBRA    D1,loop
            BSET    #0,$DC5C.w
            BSET    #6,$DC5C.w
    done:   RTS
    )");
    EXPECT_EQ(a.end(), 0x01676Au);
    a.put(rom);
}

class BandShiftAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(BandShiftAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

FloorCase shift(const char *name, uint16_t band, uint16_t step) {
    return {name, 0x016740, func_016740, put_band_shift, [band, step] {
                GuestCall call;
                call.d(0, 0xABCD0000u | step).d(1, 0x11110000).a(0, 0x00FF1234);
                for (uint32_t line = 80; line < 224; ++line)
                    call.ram16(ram::kHscrollBuffer + 4 * line, band)
                        .ram16(ram::kHscrollBuffer + 4 * line + 2,
                               static_cast<uint16_t>(band + line));
                return call.ram8(ram::kDisplayFlags, 0x08);
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Drives, BandShiftAgreement,
    ::testing::Values(shift("RightFromZero", 0, 0xFFFE), shift("LeftFromZeroRefused", 0, 2),
                      shift("LeftBackToZeroRefused", 0xFFFE, 2),
                      shift("PastTheEndRefused", 0xFF42, 0xFFFE), shift("LastStep", 0xFF43, 0xFFFE),
                      shift("Alignment", 0, 0xFF41), shift("AlignmentTooFar", 0, 0xFF40)),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_drives

namespace game_drives {
namespace {

// The page's input step as it lies in the cartridge: Up/Down at $016718,
// Left/Right at $01672C, the band shift and upload request behind them, the
// row move at $0167DC. The cases never reach the list redraw at $0167F0
// (every row move is refused) nor the bare return at $01B672 (a band key is
// always held; the page tests take that path).
void put_input_step(tvxq_test::SyntheticRom &rom) {
    tvxq_test::Asm68k keys(0x016718, R"(
            MOVEQ   #1,D0
            BTST    #1,D1
            BNE.W   $0167DC
            MOVEQ   #-1,D0
            BTST    #0,D1
            BNE.W   $0167DC
            BTST    #2,D3
            BEQ.S   right
            MOVEQ   #2,D0
            BRA.S   $016740
    right:  BTST    #3,D3
            BEQ.W   $01B672
            MOVEQ   #-2,D0
    )");
    EXPECT_EQ(keys.end(), 0x016740u);
    keys.put(rom);
    put_band_shift(rom);
    tvxq_test::Asm68k move(0x0167DC, R"(
            ADD.W   D5,D0
            BMI.W   $01672C
            MOVE.W  $E3CC.w,D1
            SUBQ.W  #6,D1
            CMP.W   D1,D0
            BGT.W   $01672C
            MOVE.W  D0,D5
    )");
    EXPECT_EQ(move.end(), 0x0167F0u);
    move.put(rom);
}

class InputStepAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(InputStepAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

// Pad bits pressed (D1) and held (D3), the top index D5 and the log's count,
// the band at band.
FloorCase step(const char *name, uint16_t pressed, uint16_t held, uint16_t top, uint16_t count,
               uint16_t band) {
    return {name, 0x016718, func_016718, put_input_step, [=] {
                GuestCall call;
                call.d(0, 0x55550000).d(1, 0x77770000u | pressed).d(2, 0x12345678);
                call.d(3, 0x88880000u | held).d(5, 0x99990000u | top).a(0, 0x00FF2222);
                call.ram16(ram::kDriveLogCount, count);
                for (uint32_t line = 80; line < 224; ++line)
                    call.ram16(ram::kHscrollBuffer + 4 * line, band)
                        .ram16(ram::kHscrollBuffer + 4 * line + 2, band);
                return call.ram8(ram::kDisplayFlags, 0x10);
            }};
}

INSTANTIATE_TEST_SUITE_P(Drives, InputStepAgreement,
                         ::testing::Values(step("DownRefusedThenRight", 2, 8, 0, 3, 0),
                                           step("UpAtTheTopThenLeft", 1, 4, 0, 20, 0xFFF0),
                                           step("UpAndDownRefusedThenRight", 3, 8, 0, 6, 0),
                                           step("LeftWinsOverRight", 0, 12, 0, 3, 0xFFF0),
                                           step("LeftRefusedAtZero", 0, 4, 0, 3, 0),
                                           step("DownPastTheLimit", 2, 8, 14, 20, 0xFFA0),
                                           step("NegativeCountThenRight", 2, 8, 0, 0xFFFF, 0)),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_drives
