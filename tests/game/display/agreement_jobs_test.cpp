// The vertical-blank handler, its transfer jobs and the background build
// against the interpreter floor running the same 68000 code, assembled
// here at the routines' addresses. The game library's DMA routine is stood
// in for by one that logs each transfer it is asked for (source, length,
// destination) in work RAM, the palette step and per-frame service by ones
// that count their calls, and the VRAM address routine by one that writes
// the same command, natively and in the image alike. The handler runs from an
// exception frame and ends in its return from exception. Registers,
// condition codes, memory and bus accesses must agree, and the cycles
// charged must be what the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace game_display {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using namespace ops;

constexpr uint32_t kDma = 0x01C2EC;
constexpr uint32_t kPaletteStep = 0x01C006;
constexpr uint32_t kFrameService = 0x024CC0;
constexpr uint32_t kLogNext = 0xFFF000;  // word: where the next log entry goes
constexpr uint16_t kLogStart = 0xF010;

void put_dma(tvxq_test::SyntheticRom &rom) {
    Asm68k(kDma, R"(
            MOVE.L  A2,-(SP)
            MOVEA.W $F000.w,A2
            MOVE.L  A0,(A2)+
            MOVE.W  D0,(A2)+
            MOVE.W  D1,(A2)+
            MOVE.W  A2,$F000.w
            MOVEA.L (SP)+,A2
            RTS
    )")
        .put(rom);
}
void dma() {
    move<L>(An(2), PreDec(7));
    movea<W>(AbsW(kLogNext), An(2));
    move<L>(An(0), PostInc(2));
    move<W>(Dn(0), PostInc(2));
    move<W>(Dn(1), PostInc(2));
    move<W>(An(2), AbsW(kLogNext));
    movea<L>(PostInc(7), An(2));
    rts();
}

void put_022428(tvxq_test::SyntheticRom &rom) {
    put_dma(rom);
    Asm68k(0x022428, R"(
            LEA     $E3DC.w,A0
            MOVE.W  $E6AC.w,D0
            MOVE.W  $B01C.w,D1
            BSR.W   $01C2EC                 ; the sprite table
            MOVEA.W $C374.w,A6
            BTST    #0,$DC58.w
            BEQ.S   newest
            LEA     $BD34.w,A5
            CMPA.L  A5,A6
            BEQ.S   done
    oldest: MOVEA.L (A5)+,A0
            MOVE.W  (A5)+,D0
            MOVE.W  (A5)+,D1
            BSR.W   $01C2EC
            CMPA.L  A6,A5
            BCS.S   oldest
    done:   RTS
    newest: CMPA.W  #$BD34,A6
            BEQ.S   empty
            MOVE.W  -(A6),D1
            MOVE.W  -(A6),D0
            MOVEA.L -(A6),A0
            BSR.W   $01C2EC
            BRA.S   newest
    empty:  RTS
    )")
        .put(rom);
}

// The two halves of the scroll job: when bit `bit` asks for it, `words`
// words from `buffer` to the VRAM address in `address` (a tile number to
// shift into one where `shift` is set).
void put_scroll_half(tvxq_test::SyntheticRom &rom, uint32_t origin, uint16_t bit, uint16_t words,
                     uint16_t buffer, uint16_t address, bool shift) {
    const std::string listing = std::string(R"(
            BCLR    #bit,$DC5C.w
            BEQ.S   ret
            MOVE.W  #words,D0
            LEA     buffer.w,A0
            MOVE.W  address.w,D1
    )") + (shift ? "LSL.W #5,D1\n" : "") +
                                R"(
            BRA.W   dma
    ret:    RTS
    )";
    Asm68k(
        origin, listing,
        {{"bit", bit}, {"words", words}, {"buffer", buffer}, {"address", address}, {"dma", kDma}})
        .put(rom);
}
void put_02240E(tvxq_test::SyntheticRom &rom) {
    put_dma(rom);
    put_scroll_half(rom, 0x02240E, 6, 448, 0xD584, 0xB01A, false);
}
void put_022B7E(tvxq_test::SyntheticRom &rom) {
    put_dma(rom);
    put_scroll_half(rom, 0x022B7E, 5, 2240, 0xC404, 0xB02E, true);
}

// The palette step and the per-frame service count their calls.
void put_services(tvxq_test::SyntheticRom &rom) {
    Asm68k(kPaletteStep, R"(
            ADDQ.W  #1,$F002.w
            RTS
    )")
        .put(rom);
    Asm68k(kFrameService, R"(
            ADDQ.W  #1,$F004.w
            RTS
    )")
        .put(rom);
}
void palette_step() {
    addq<W>(1, AbsW(0xFFF002));
    rts();
}
void frame_service() {
    addq<W>(1, AbsW(0xFFF004));
    rts();
}

// The handler with both jobs, the return from exception it ends in and the
// services it calls.
void put_022392(tvxq_test::SyntheticRom &rom) {
    put_022428(rom);
    put_02240E(rom);
    put_022B7E(rom);
    put_services(rom);
    Asm68k(0x022392, R"(
            MOVEM.L D0-D7/A0-A6,-(SP)
            BTST    #4,$DC5C.w
            BNE.S   count                   ; the main flow has the VDP
            BSR.W   $01C006
            BTST    #2,$DC5C.w
            BNE.S   scroll_first
            BCLR    #1,$DC5C.w
            BEQ.S   try_scroll
            BSR.W   $022428                 ; the sprite job
            BSET    #2,$DC5C.w
            BRA.S   count
    try_scroll:
            BCLR    #0,$DC5C.w
            BEQ.S   count
    scroll: BSR.S   $02240E                 ; the h-scroll table
            BSR.W   $022B7E                 ; the tile strip
            BCLR    #2,$DC5C.w
            BRA.S   count
    scroll_first:
            BCLR    #0,$DC5C.w
            BNE.S   scroll
            BCLR    #1,$DC5C.w
            BEQ.S   count
            BSR.S   $022428                 ; the sprite job, bit 2 stays set
    count:  ADDQ.W  #1,$B016.w
            BSR.W   $024CC0
            ADDI.L  #16667,$EB78.w
            MOVEM.L (SP)+,D0-D7/A0-A6
            BRA.W   $02240C
    )")
        .put(rom);
    rom.put16(0x02240C, 0x4E73);  // RTE
}

// The plane table, the flags and something in every register.
GuestCall machine(uint8_t flags, uint8_t state) {
    GuestCall c = GuestCall()
                      .ram16(kLogNext, kLogStart)
                      .ram16(ram::kPlaneTable, 0xFC00)
                      .ram16(ram::kSpriteTableBase, 0xF800)
                      .ram16(ram::kTileBufferTile, 0x0511)
                      .ram16(ram::kSpriteTableWords, 0x0104)
                      .ram8(ram::kDisplayFlags, flags)
                      .ram8(ram::kGameState, state)
                      .ram16(ram::kUploadListEnd, ram::kUploadList & 0xFFFF)
                      .sr(0x2704);
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

// n entries in the upload list, their fields all different.
GuestCall uploads(uint8_t state, uint32_t n) {
    GuestCall c = machine(0x02, state);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t e = ram::kUploadList + 8 * i;
        c.ram32(e, 0x0A0000 + 0x100 * i)
            .ram16(e + 4, static_cast<uint16_t>(16 + i))
            .ram16(e + 6, static_cast<uint16_t>(0x4000 + 0x40 * i));
    }
    return c.ram16(ram::kUploadListEnd, static_cast<uint16_t>(ram::kUploadList + 8 * n));
}

std::vector<FloorCase> job_cases() {
    return {
        {"SpritesOldestFirst", 0x022428, func_022428, put_022428, [] { return uploads(0x01, 3); },
         4},
        {"SpritesNewestFirst", 0x022428, func_022428, put_022428, [] { return uploads(0xFE, 3); },
         4},
        {"SpritesOneUploadOldest", 0x022428, func_022428, put_022428,
         [] { return uploads(0xFF, 1); }, 2},
        {"SpritesOnlyTheTableOldest", 0x022428, func_022428, put_022428,
         [] { return uploads(0x01, 0); }, 1},
        {"SpritesOnlyTheTableNewest", 0x022428, func_022428, put_022428,
         [] { return uploads(0x00, 0); }, 1},
        {"HscrollSent", 0x02240E, func_02240E, put_02240E, [] { return machine(0x41, 0); }, 0},
        {"HscrollNotAsked", 0x02240E, func_02240E, put_02240E, [] { return machine(0xBF, 0); }, 0},
        {"TileStripSent", 0x022B7E, func_022B7E, put_022B7E, [] { return machine(0x21, 0); }, 0},
        {"TileStripNotAsked", 0x022B7E, func_022B7E, put_022B7E, [] { return machine(0xDF, 0); },
         0},
        {"TileStripHighTile", 0x022B7E, func_022B7E, put_022B7E,
         [] { return machine(0xFF, 0).ram16(ram::kTileBufferTile, 0x0FFF); }, 0},
    };
}

// The VRAM write address: A0 the data port, D0 the command long, written
// to the control port.
constexpr uint32_t kVramAddress = 0x01CAD8;
void put_vram_address(tvxq_test::SyntheticRom &rom) {
    Asm68k(kVramAddress, R"(
            ANDI.L  #$FFFF,D0
            LSL.L   #2,D0
            LSR.W   #2,D0
            ORI.W   #$4000,D0
            SWAP    D0
            LEA     $C00000,A0
            MOVE.L  D0,4(A0)
            RTS
    )")
        .put(rom);
}
void vram_address() {
    andi<L>(0xFFFF, Dn(0));
    lsl<L>(Imm(2), Dn(0));
    lsr<W>(Imm(2), Dn(0));
    ori<W>(0x4000, Dn(0));
    swap(Dn(0));
    lea(AbsL(0xC00000), An(0));
    move<L>(Dn(0), Disp(0, 4));
    rts();
}

// The background build, with a backdrop of three cells a half row and the
// field rows of the table in the image.
void put_022C1E(tvxq_test::SyntheticRom &rom, uint16_t width, int16_t a28, int16_t b28) {
    put_vram_address(rom);
    rom.put32(0x168D4A, 0x10).put_words(0x168D56, {width, 0});
    for (uint32_t i = 0; i < 64; ++i)
        rom.put16(0x168D5A + 2 * i, static_cast<uint16_t>(0x0801 * (i % 3) + i));
    for (uint32_t r = 0; r < 28; ++r)
        rom.put_words(0x156C96 + 4 * r, {static_cast<uint16_t>(30 + r % 5), uint16_t(10 - r % 4)});
    rom.put_words(0x156C96 + 4 * 27, {static_cast<uint16_t>(a28), static_cast<uint16_t>(b28)});
    Asm68k(0x022C1E, R"(
            BSET    #4,$DC5C.w
            MOVE.W  $B022.w,D0
            ADDI.W  #$400,D0
            BSR.W   $01CAD8
            LEA     $168D46,A1
            ADDA.L  4(A1),A1
            MOVE.W  (A1)+,D0
            SUBQ.W  #1,D0
            ADDQ.L  #2,A1
            MOVE.W  $B066.w,D1
            LEA     $C384.w,A2
    b_row:  MOVE.W  D0,D2
    b_cell: MOVE.W  (A1)+,D3
            ADD.W   $B02C.w,D3
            MOVE.W  D3,(A0)
            EORI.W  #$800,D3
            MOVE.W  D3,(A2)+
            DBRA    D2,b_cell
    b_mirror:
            MOVE.W  -(A2),(A0)
            CMPA.W  #$C384,A2
            BNE.S   b_mirror
            DBRA    D1,b_row
            MOVE.W  $B01E.w,D0
            BSR.W   $01CAD8
            MOVE.W  $B066.w,D0
            MOVE.W  $B02E.w,D1
            LEA     $156C96,A2
    a_row:  LEA     $C384.w,A1
            MOVEQ   #61,D2
            SUB.W   (A2),D2
            MOVE.W  D1,D3
            SUB.W   $B02E.w,D3
            CMPI.W  #10,D3
            BGE.S   outside
            ADDI.W  #112,D1
            SUBI.W  #20,D2
            MOVEQ   #19,D3
    prefix: MOVE.W  D1,(A0)
            MOVE.W  D1,(A1)+
            DBRA    D3,prefix
            SUBI.W  #112,D1
    outside:
            MOVE.W  #$07FF,D3
    fill:   MOVE.W  D3,(A0)
            MOVE.W  D3,(A1)+
            DBRA    D2,fill
            ADDQ.W  #1,D3
            MOVE.W  D1,(A0)
            EOR.W   D3,D1
            MOVE.W  D1,(A1)+
            ADDI.W  #28,D1
            MOVE.W  D1,(A1)+
            EOR.W   D3,D1
            MOVE.W  D1,(A0)
            ADDI.W  #84,D1
            MOVEQ   #-3,D2
            ADD.W   (A2)+,D2
            SUB.W   (A2)+,D2
    middle: MOVE.W  D1,(A0)
            MOVE.W  D1,(A1)+
            DBRA    D2,middle
            SUBI.W  #56,D1
            MOVE.W  D1,(A0)
            EOR.W   D3,D1
            MOVE.W  D1,(A1)+
            ADDI.W  #28,D1
            MOVE.W  D1,(A1)+
            EOR.W   D3,D1
            MOVE.W  D1,(A0)
            ADDI.W  #28,D1
    inner:  MOVE.W  D1,(A0)
            MOVE.W  D1,(A1)+
            CMPA.W  #$C404,A1
            BNE.S   inner
            MOVEQ   #15,D2
    mirror: MOVE.W  -(A1),(A0)
            MOVE.W  -(A1),(A0)
            MOVE.W  -(A1),(A0)
            MOVE.W  -(A1),(A0)
            DBRA    D2,mirror
            SUBI.W  #111,D1
            DBRA    D0,a_row
            BCLR    #4,$DC5C.w
            RTS
    )")
        .put(rom);
}
void put_background(tvxq_test::SyntheticRom &rom) { put_022C1E(rom, 3, 32, 9); }
void put_wide_background(tvxq_test::SyntheticRom &rom) { put_022C1E(rom, 64, 61, 1); }

GuestCall planes(uint16_t rows_less_one) {
    return GuestCall()
        .ram16(ram::kPlaneABase, 0xC000)
        .ram16(ram::kPlaneBBase, 0xE000)
        .ram16(ram::kBackdropTileBase, 0x0100)
        .ram16(ram::kTileBufferTile, 0x07F0)
        .ram16(ram::kBackgroundRows, rows_less_one)
        .ram8(ram::kDisplayFlags, 0x01)
        .d(4, 0x44)
        .sr(0x2700);
}

std::vector<FloorCase> background_cases() {
    return {
        {"BackgroundOneRow", 0x022C1E, func_022C1E, put_background, [] { return planes(0); }, 2},
        {"BackgroundPastTheFirstTen", 0x022C1E, func_022C1E, put_background,
         [] { return planes(11); }, 2},
        {"BackgroundAllRows", 0x022C1E, func_022C1E, put_background, [] { return planes(27); }, 2},
        {"BackgroundAtTheLimits", 0x022C1E, func_022C1E, put_wide_background,
         [] { return planes(27); }, 2},
    };
}

// Which job a frame serves, from the request bits, the alternation bit and
// the VDP-busy bit; the counters step in every frame.
GuestCall blank(uint8_t flags, uint16_t frame = 0x1234, uint32_t clock = 0x00ABCDEF) {
    return uploads(0x01, 2)
        .ram8(ram::kDisplayFlags, flags)
        .ram16(ram::kFrameCounter, frame)
        .ram32(ram::kMicrosecondClock, clock)
        .sr(0x2604);
}

std::vector<FloorCase> handler_cases() {
    return {
        {"VdpBusy", 0x022392, func_022392, put_022392, [] { return blank(0x73); }, 1},
        {"NothingAsked", 0x022392, func_022392, put_022392, [] { return blank(0x00); }, 2},
        {"NothingAskedAfterSprites", 0x022392, func_022392, put_022392, [] { return blank(0x04); },
         2},
        {"SpritesBeforeScroll", 0x022392, func_022392, put_022392, [] { return blank(0x63); }, 5},
        {"ScrollAfterSprites", 0x022392, func_022392, put_022392, [] { return blank(0x67); }, 2},
        {"ScrollAlone", 0x022392, func_022392, put_022392, [] { return blank(0x41); }, 2},
        {"ScrollWithNothingToSend", 0x022392, func_022392, put_022392, [] { return blank(0x05); },
         2},
        {"SpritesAgainAfterSprites", 0x022392, func_022392, put_022392, [] { return blank(0x06); },
         5},
        {"CountersWrap", 0x022392, func_022392, put_022392,
         [] { return blank(0x10, 0xFFFF, 0xFFFFF000); }, 1},
    };
}

// Natively the library routines are stand-ins in the routine table; the
// floor runs the same instructions from the image.
class Agreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
    template <class Check>
    void check(Check expect) {
        const FloorCase &c = GetParam();
        tvxq_test::SyntheticRom rom;
        c.code(rom);
        tvxq_test::GuestTable table;
        table.add(kDma, dma)
            .add(kPaletteStep, palette_step)
            .add(kFrameService, frame_service)
            .add(kVramAddress, vram_address);
        expect(c, tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls));
    }
};
class RoutineAgreement : public Agreement {};
class HandlerAgreement : public Agreement {};

TEST_P(RoutineAgreement, NativeMatchesTheInterpretedCode) {
    check(tvxq_test::expect_native_matches_floor);
}
TEST_P(HandlerAgreement, NativeMatchesTheInterpretedCode) {
    check(tvxq_test::expect_handler_matches_floor);
}

INSTANTIATE_TEST_SUITE_P(VblankJobs, RoutineAgreement, ::testing::ValuesIn(job_cases()),
                         tvxq_test::floor_case_name);
INSTANTIATE_TEST_SUITE_P(Background, RoutineAgreement, ::testing::ValuesIn(background_cases()),
                         tvxq_test::floor_case_name);
INSTANTIATE_TEST_SUITE_P(VblankHandler, HandlerAgreement, ::testing::ValuesIn(handler_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display
