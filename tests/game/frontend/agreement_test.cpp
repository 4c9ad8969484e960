// The front end's routines whose 68000 code their place in the image pins
// down, against the interpreter floor running that code assembled at their
// addresses: the set-up defaults (a byte store and a DBF copy of eight words
// that ends where the defaults begin), the channels parked on the idle
// script, and the start of both script timers (a 16-bit sum that wraps).
// Registers, condition codes, memory, bus accesses and the cycles charged
// must agree.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace frontend_test {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;

void put_defaults(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x023546, R"(
            MOVE.B  #$FF,$E8DC.w
            LEA     $023562,A1
            LEA     $E8C8.w,A0
            MOVE.W  #7,D0
    copy:   MOVE.W  (A1)+,(A0)+
            DBF     D0,copy
            RTS
    )")
        .put(rom);
    for (uint32_t i = 0; i < 8; ++i)
        rom.put16(rom::kSetupDefaults + 2 * i, static_cast<uint16_t>(0x1100 * (i + 1) + i));
}

void put_park(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x02374E, R"(
            CLR.W   $B054.w
            MOVE.L  #$023768,$B058.w
            MOVE.L  #$023768,$B060.w
            RTS
    )")
        .put(rom);
}

void put_timers(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x0239BC, R"(
            ADD.W   $B016.w,D0
            MOVE.W  D0,$B064.w
            MOVE.W  D0,$B05C.w
            RTS
    )")
        .put(rom);
}

GuestCall machine() {
    GuestCall c = GuestCall().sr(0x2700);
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

GuestCall defaults(uint8_t flag) {
    GuestCall c = machine().ram8(ram::kPlayerGameFlag, flag).ram8(ram::kPlayerGameFlag + 1, 0x5A);
    for (uint32_t i = 0; i < 8; ++i) c.ram16(ram::kSetupSettings + 2 * i, 0xEEEE);
    return c;
}

GuestCall parked(uint16_t mode) {
    return machine()
        .ram16(ram::kScriptMode, mode)
        .ram16(ram::kScript1TileBase, 0x0123)
        .ram32(ram::kScript1Pointer, 0x0237A0)
        .ram16(ram::kScript1Timer, 0x4444)
        .ram16(ram::kScript2TileBase, 0x0321)
        .ram32(ram::kScript2Pointer, 0x0237AB)
        .ram16(ram::kScript2Timer, 0x5555);
}

GuestCall timers(uint16_t frame, uint32_t d0) {
    return machine()
        .d(0, d0)
        .ram16(ram::kFrameCounter, frame)
        .ram16(ram::kScript1Timer, 0x1111)
        .ram16(ram::kScript2Timer, 0x2222);
}

class FrontendAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(FrontendAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, FrontendAgreement,
    ::testing::Values(
        FloorCase{"DefaultsOverAnEarlierGame", 0x023546, func_023546, put_defaults,
                  [] { return defaults(0x00); }},
        FloorCase{"DefaultsAgain", 0x023546, func_023546, put_defaults,
                  [] { return defaults(0xFF); }},
        FloorCase{"ParkFromRandomMode", 0x02374E, func_02374E, put_park, [] { return parked(1); }},
        FloorCase{"ParkWhenIdle", 0x02374E, func_02374E, put_park,
                  [] { return parked(0).ram32(ram::kScript1Pointer, rom::kIdleScript); }},
        FloorCase{"TimersThirtyOn", 0x0239BC, func_0239BC, put_timers,
                  [] { return timers(0x0100, 0xABCD001E); }},
        FloorCase{"TimersWrapPastFFFF", 0x0239BC, func_0239BC, put_timers,
                  [] { return timers(0xFFF0, 0x0000001E); }},
        FloorCase{"TimersNoDelaySetsZeroFlag", 0x0239BC, func_0239BC, put_timers,
                  [] { return timers(0x0000, 0x12340000); }},
        FloorCase{"TimersNegativeSum", 0x0239BC, func_0239BC, put_timers,
                  [] { return timers(0x7FF0, 0x00000020); }}),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace frontend_test
