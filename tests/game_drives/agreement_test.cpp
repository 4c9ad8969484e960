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

// The sum band + step is compared unsigned and refused at $FF40 or below, which also turns away
// zero and small positive sums. The refusal branches before the LEA, so A0, the lines and the
// flags stay as they were.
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
    // The listing is 42 bytes long, $016740 + $2A = $01676A; a wrongly sized instruction would
    // move the end.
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
    // The case's listing must be in the ROM before the image is built from it.
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

FloorCase shift(const char *name, uint16_t band, uint16_t step) {
    return {name, 0x016740, func_016740, put_band_shift, [band, step] {
                GuestCall call;
                // The high halves hold junk because the listing works on words only and must leave
                // them alone.
                call.d(0, 0xABCD0000u | step).d(1, 0x11110000).a(0, 0x00FF1234);
                for (uint32_t line = 80; line < 224; ++line)
                    call.ram16(ram::kHscrollBuffer + 4 * line, band)
                        .ram16(ram::kHscrollBuffer + 4 * line + 2,
                               static_cast<uint16_t>(band + line));
                return call.ram8(ram::kDisplayFlags, 0x08);
            }};
}

// The limit is met from both sides: $FF43 + $FFFE = $FF41 passes, $FF42 + $FFFE = $FF40 is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Drives, BandShiftAgreement,
    ::testing::Values(shift("RightFromZero", 0, 0xFFFE), shift("LeftFromZeroRefused", 0, 2),
                      shift("LeftBackToZeroRefused", 0xFFFE, 2),
                      shift("PastTheEndRefused", 0xFF42, 0xFFFE), shift("LastStep", 0xFF43, 0xFFFE),
                      shift("Alignment", 0, 0xFF41), shift("AlignmentTooFar", 0, 0xFF40)),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_drives
