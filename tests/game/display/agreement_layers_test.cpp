// The sequence strip, the gauge, the timed pictures and the line markers
// against the interpreter floor running the same 68000 code, assembled here
// at the routines' addresses. The writers they draw through are stand-ins
// that log what they were handed into the sprite table, natively and in
// the image alike. Registers, condition codes, memory and bus accesses must
// agree, and the cycles charged must be what the native timing table gives
// for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display_b {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using namespace ops;

constexpr uint32_t kFrameWriter = 0x0231B8;
constexpr uint32_t kObjectWriter = 0x022F4A;
constexpr uint32_t kPlacedWriter = 0x022EFC;
constexpr uint32_t kRulesReturn = 0x01B672;
constexpr uint32_t kLibraryReturn = 0x024AC8;

// The stand-ins, in the image and natively: each logs four words of what
// it was given at A6 and counts the entry in D6, as a writer adds a sprite.
void put_stand_ins(tvxq_test::SyntheticRom &rom) {
    Asm68k(kFrameWriter, R"(
            MOVE.W  D0,(A6)+
            MOVE.W  D1,(A6)+
            MOVE.W  D2,(A6)+
            MOVE.W  D4,(A6)+
            ADDQ.W  #1,D6
            RTS
    )")
        .put(rom);
    // Words 4 and 6 are read through A3 at the moment of the call, so the log shows an attribute
    // that the caller flips between its two calls.
    Asm68k(kObjectWriter, R"(
            MOVE.W  D0,(A6)+
            MOVE.W  D1,(A6)+
            MOVE.W  4(A3),(A6)+
            MOVE.W  6(A3),(A6)+
            ADDQ.W  #1,D6
            RTS
    )")
        .put(rom);
    // Words 0, 4 and 36 are the ones the marker routines negate or toggle around a call. Logging
    // them keeps the values the writer saw, which the record no longer shows once it is restored.
    // D4 is the caller's loop counter and has to come back unchanged.
    Asm68k(kPlacedWriter, R"(
            MOVE.W  (A3),(A6)+
            MOVE.W  4(A3),(A6)+
            MOVE.W  36(A3),(A6)+
            MOVE.W  D4,(A6)+
            ADDQ.W  #1,D6
            RTS
    )")
        .put(rom);
    // Both addresses are reached by conditional branches, not calls, when a routine has nothing to
    // draw. The RTS found there therefore returns straight to that routine's own caller.
    Asm68k(kRulesReturn, "RTS").put(rom);
    Asm68k(kLibraryReturn, "RTS").put(rom);
}

void frame_writer() {
    move<W>(Dn(0), PostInc(6));
    move<W>(Dn(1), PostInc(6));
    move<W>(Dn(2), PostInc(6));
    move<W>(Dn(4), PostInc(6));
    addq<W>(1, Dn(6));
    rts();
}
void object_writer() {
    move<W>(Dn(0), PostInc(6));
    move<W>(Dn(1), PostInc(6));
    move<W>(Disp(3, 4), PostInc(6));
    move<W>(Disp(3, 6), PostInc(6));
    addq<W>(1, Dn(6));
    rts();
}
void placed_writer() {
    move<W>(Ind(3), PostInc(6));
    move<W>(Disp(3, 4), PostInc(6));
    move<W>(Disp(3, 36), PostInc(6));
    move<W>(Dn(4), PostInc(6));
    addq<W>(1, Dn(6));
    rts();
}
void bare_return() { rts(); }

// The right end goes at 128 plus the counter, or at 128 for a negative counter. Middle pieces then
// start at that same position and step left by 16 while the result is above 128, so at least one
// is drawn. For counter 40 they stand at 168, 152 and 136, and 120 ends the loop. D1 grows by 2
// after each piece unless counter and target are equal. The left end is a tail branch, so the
// writer's RTS returns to the strip's caller.
void put_021810(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    Asm68k(0x021810, R"(
            LEA     $1438AA,A0
            MOVE.W  $B036.w,D4
            MOVE.W  #128,D0
            MOVE.W  $B076.w,D3
            BMI.S   anchored
            ADD.W   D3,D0
    anchored:
            MOVE.W  #128,D1
            MOVEQ   #2,D2
            BSR.W   $0231B8                 ; the right end
            MOVEQ   #3,D2
    middle: BSR.W   $0231B8                 ; a middle piece
            CMP.W   $B078.w,D3
            BEQ.S   level
            ADDQ.W  #2,D1
    level:  SUBI.W  #16,D0
            CMPI.W  #128,D0
            BGT.S   middle
            MOVE.W  #128,D0
            MOVE.W  #128,D1
            MOVEQ   #1,D2
            BRA.W   $0231B8                 ; the left end
    )")
        .put(rom);
}

// The attribute starts as 0, or $2000 when bit 1 of $DC58 is set, and the second picture always
// gets the opposite value. Its EORI on D1 turns 320 into 256. Both flips happen even when the
// first picture is skipped, so the second one's place does not depend on the first timer. The last
// BNE.W is a tail branch into the writer.
void put_021890(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    Asm68k(0x021890, R"(
            BTST    #3,$DC64.w
            BEQ.W   $01B672
            LEA     $DA24.w,A3
            MOVE.W  #1137,6(A3)
            CLR.W   4(A3)
            BTST    #1,$DC58.w
            BEQ.S   line
            MOVE.W  #$2000,4(A3)
    line:   MOVE.W  #288,D0
            MOVE.W  #320,D1
            TST.W   $E288.w
            BEQ.S   upper
            BSR.W   $022F4A
    upper:  EORI.W  #$2000,4(A3)
            EORI.W  #$40,D1
            TST.W   $E28A.w
            BNE.W   $022F4A
            RTS
    )")
        .put(rom);
}

// A0 keeps the list position from before the writers advance A6, so the later adjustments count
// from the body's first entry. The amount is level / 2 + level, added as a byte: 15 gives 22 and
// skips the second adjustment, 16 gives 24 and takes it, and 171 gives 85 + 171 = 256, which wraps
// to 0. The offset is shifted arithmetically, so -9 becomes -2, not -1.
void put_0218E0(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    Asm68k(0x0218E0, R"(
            BTST    #3,$DC64.w
            BNE.W   $024AC8
            BTST    #2,$DC60.w
            BEQ.W   $024AC8
            MOVEA.L A6,A0
            LEA     $DA3C.w,A3
            MOVE.W  #206,D0
            MOVE.W  #321,D1
            MOVE.W  #1130,6(A3)
            BSR.W   $022F4A                 ; the body
            LEA     24(A3),A3
            BSR.W   $022F4A                 ; the pointer
            CLR.W   D0
            MOVE.B  $E357.w,D0
            LSR.W   #1,D0
            ADD.B   $E357.w,D0
            SUB.W   D0,24(A0)
            CMPI.W  #23,D0
            BLT.S   shift
            SUBI.W  #20,32(A0)
    shift:  MOVE.W  $E358.w,D0
            ASR.W   #3,D0
            ADD.W   D0,6(A0)
            RTS
    )")
        .put(rom);
}

// Both marker routines as they lie one after the other.
void put_markers(tvxq_test::SyntheticRom &rom) {
    put_stand_ins(rom);
    // The three negated words are word 36 of the 44-byte records at $DBF8, $DBCC and $DBA0. They
    // are negated again after the inner call, so the records end as they began. With bit 6 clear
    // the BEQ.W goes on into $021E96, whose RTS then returns to the outer caller.
    Asm68k(0x021E6E, R"(
            BTST    #6,$DC58.w
            BEQ.W   $021E96
            NEG.W   $DC1C.w
            NEG.W   $DBF0.w
            NEG.W   $DBC4.w
            BSR.W   $021E96
            NEG.W   $DC1C.w
            NEG.W   $DBF0.w
            NEG.W   $DBC4.w
            RTS
    )")
        .put(rom);
    // Each record is drawn twice, the second time with word 0 negated. Bit $0800 of the attribute
    // is flipped for the second drawing in the normal order and for the first in the reversed one,
    // which also walks the records from last to first. Every change is undone before A3 moves on,
    // so three passes leave the records intact after six writer calls.
    Asm68k(0x021E96, R"(
            MOVEQ   #2,D4
            BTST    #3,$DC66.w
            BNE.S   reversed
            LEA     $DBA0.w,A3
    normal: BSR.W   $022EFC
            NEG.W   (A3)
            EORI.W  #$800,4(A3)
            BSR.W   $022EFC
            NEG.W   (A3)
            EORI.W  #$800,4(A3)
            LEA     44(A3),A3
            DBRA    D4,normal
            RTS
    reversed:
            LEA     $DBF8.w,A3
    back:   EORI.W  #$800,4(A3)
            BSR.W   $022EFC
            NEG.W   (A3)
            EORI.W  #$800,4(A3)
            BSR.W   $022EFC
            NEG.W   (A3)
            LEA     -44(A3),A3
            DBRA    D4,back
            RTS
    )")
        .put(rom);
}

// An open sprite list of n entries, with something in every register.
GuestCall open_list(uint16_t next) {
    // Entries count from 1 at 8 bytes each, so next = 3 puts A6 16 bytes into the table. The upper
    // half of D6 is filled to show that the word-sized count leaves it alone.
    GuestCall c = GuestCall()
                      .d(6, 0x00660000u | next)
                      .a(6, ram::kSpriteTable + 8u * (next - 1))
                      .a(5, ram::kUploadList + 16)
                      .sr(0x2700);
    // The loops stop short of D6, A5 and A6, which would otherwise lose the list state set above.
    for (int r = 0; r < 6; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 5; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

GuestCall strip(int16_t counter, uint16_t target) {
    return open_list(3)
        .ram16(ram::kNextFreeTile, 0x0321)
        .ram16(ram::kSequenceCounter, static_cast<uint16_t>(counter))
        .ram16(ram::kSequenceTarget, target);
}

// The two preset picture words differ from anything the routine stores there. They must survive
// when bit 3 of the flags is clear and be replaced when it is set.
GuestCall timed(uint8_t flags64, uint8_t state, uint16_t lower, uint16_t upper) {
    return open_list(7)
        .ram8(ram::kRecordingFlags, flags64)
        .ram8(ram::kGameState, state)
        .ram16(ram::kLowerPictureTimer, lower)
        .ram16(ram::kUpperPictureTimer, upper)
        .ram16(ram::kTimedPicture + 4, 0x4567)
        .ram16(ram::kTimedPicture + 6, 0x0100);
}

GuestCall gauge(uint8_t flags64, uint8_t menu, uint8_t level, int16_t offset) {
    GuestCall c = open_list(5)
                      .ram8(ram::kRecordingFlags, flags64)
                      .ram8(ram::kMenuFlags, menu)
                      .ram16(ram::kGaugeLevel, static_cast<uint16_t>(0xAB00 | level))
                      .ram16(ram::kGaugeOffset, static_cast<uint16_t>(offset))
                      .ram16(ram::kGaugeBody + 4, 0x8000)
                      .ram16(ram::kGaugePointer + 4, 0x0800)
                      .ram16(ram::kWindFrame, 1131);
    // The gauge's entries the adjustments reach (the stand-ins write two).
    for (uint32_t w = 0; w < 20; ++w)
        c.ram16(ram::kSpriteTable + 32 + 2 * w, static_cast<uint16_t>(0x0100 + 3 * w));
    return c;
}

// The three line markers with their across, attribute and along words.
GuestCall markers(uint8_t state, uint8_t view) {
    // The values cover both signs and zero for the negated words, and attributes with bit $0800
    // clear as well as set: $2000 flips to $2800, but $0800 flips to 0.
    GuestCall c = open_list(20).ram8(ram::kGameState, state).ram8(ram::kViewFlags, view);
    const int16_t across[3] = {-150, 0, 212};
    const uint16_t attribute[3] = {0x2000, 0x0800, 0x6000};
    const int16_t along[3] = {-80, 40, 120};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t r = ram::kLineMarkers + 44 * i;
        c.ram16(r, static_cast<uint16_t>(across[i]))
            .ram16(r + 4, attribute[i])
            .ram16(r + 36, static_cast<uint16_t>(along[i]));
    }
    return c;
}

std::vector<FloorCase> layer_cases() {
    return {
        {"StripFirstStep", 0x021810, func_021810, put_021810, [] { return strip(1, 64); }, 2},
        {"StripSloping", 0x021810, func_021810, put_021810, [] { return strip(40, 64); }, 4},
        {"StripAtItsTarget", 0x021810, func_021810, put_021810, [] { return strip(64, 64); }, 5},
        {"StripNegativeCounter", 0x021810, func_021810, put_021810, [] { return strip(-3, 9); }, 2},
        {"TimedOff", 0x021890, func_021890, put_021890, [] { return timed(0x00, 0, 5, 5); }, 0},
        {"TimedNeither", 0x021890, func_021890, put_021890, [] { return timed(0x08, 0, 0, 0); }, 0},
        {"TimedBoth", 0x021890, func_021890, put_021890, [] { return timed(0x08, 0, 9, 9); }, 1},
        {"TimedBothSecondSide", 0x021890, func_021890, put_021890,
         [] { return timed(0x0A, 0x02, 1, 1); }, 1},
        {"TimedLowerOnly", 0x021890, func_021890, put_021890,
         [] { return timed(0xFF, 0x02, 256, 0); }, 1},
        {"TimedUpperOnly", 0x021890, func_021890, put_021890, [] { return timed(0x08, 0, 0, 240); },
         0},
        {"GaugeHidden", 0x0218E0, func_0218E0, put_0218E0, [] { return gauge(0x08, 0x04, 9, 9); },
         0},
        {"GaugeOff", 0x0218E0, func_0218E0, put_0218E0, [] { return gauge(0, 0xFB, 9, 9); }, 0},
        {"GaugeLevelZero", 0x0218E0, func_0218E0, put_0218E0, [] { return gauge(0, 0x04, 0, 0); },
         2},
        {"GaugeLevel15", 0x0218E0, func_0218E0, put_0218E0, [] { return gauge(0, 0x04, 15, -9); },
         2},
        {"GaugeLevel16", 0x0218E0, func_0218E0, put_0218E0, [] { return gauge(0, 0xFF, 16, 9); },
         2},
        {"GaugeLevelWraps", 0x0218E0, func_0218E0, put_0218E0,
         [] { return gauge(0, 0x04, 171, -32768); }, 2},
        {"MarkersNormal", 0x021E6E, func_021E6E, put_markers, [] { return markers(0, 0); }, 6},
        {"MarkersReversedView", 0x021E6E, func_021E6E, put_markers, [] { return markers(0, 0x08); },
         6},
        {"MarkersNegatedAlong", 0x021E6E, func_021E6E, put_markers, [] { return markers(0x40, 0); },
         6},
        {"MarkersNegatedReversed", 0x021E6E, func_021E6E, put_markers,
         [] { return markers(0x40, 0x08); }, 6},
        {"DrawingDirectly", 0x021E96, func_021E96, put_markers, [] { return markers(0x40, 0); }, 6},
    };
}

class LayerAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(LayerAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    // The image has to hold the case's code before the setup is built from it, and both the image
    // and the table stay alive until the comparison ends.
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    // Natively the writers and the bare returns are stand-ins in the routine
    // table; the floor runs the same instructions from the image.
    tvxq_test::GuestTable table;
    table.add(kFrameWriter, frame_writer)
        .add(kObjectWriter, object_writer)
        .add(kPlacedWriter, placed_writer)
        .add(kRulesReturn, bare_return)
        .add(kLibraryReturn, bare_return);
    const tvxq_test::AgreementSetup setup =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    tvxq_test::expect_native_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(DisplayLayers, LayerAgreement, ::testing::ValuesIn(layer_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display_b
