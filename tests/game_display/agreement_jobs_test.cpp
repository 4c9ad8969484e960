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

#include "game/routines.h"
#include "runtime/recomp_ops.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace game_display {
namespace {

using Asm = tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using namespace ops;

constexpr uint32_t kDma = 0x01C2EC;
constexpr uint32_t kPaletteStep = 0x01C006;
constexpr uint32_t kFrameService = 0x024CC0;
constexpr uint32_t kLogNext = 0xFFF000;  // word: where the next log entry goes
constexpr uint16_t kLogStart = 0xF010;
constexpr uint32_t kUploadList = 0xFFBD34;

void put_dma(tvxq_test::SyntheticRom &rom) {
    Asm(kDma)
        .w({0x2F0A})          // MOVE.L A2,-(SP)
        .w({0x3478, 0xF000})  // MOVEA.W $F000.w,A2
        .w({0x24C8})          // MOVE.L A0,(A2)+
        .w({0x34C0})          // MOVE.W D0,(A2)+
        .w({0x34C1})          // MOVE.W D1,(A2)+
        .w({0x31CA, 0xF000})  // MOVE.W A2,$F000.w
        .w({0x245F})          // MOVEA.L (SP)+,A2
        .w({0x4E75})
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
    Asm(0x022428)
        .w({0x41F8, 0xE3DC})          // LEA $E3DC.w,A0
        .w({0x3038, 0xE6AC})          // MOVE.W $E6AC.w,D0
        .w({0x3238, 0xB01C})          // MOVE.W $B01C.w,D1
        .b_word(0x61, kDma)           // BSR.W: the sprite table
        .w({0x3C78, 0xC374})          // MOVEA.W $C374.w,A6
        .w({0x0838, 0x0000, 0xDC58})  // BTST #0,$DC58.w
        .b_short(0x67, "newest")      // BEQ.S
        .w({0x4BF8, 0xBD34})          // LEA $BD34.w,A5
        .w({0xBDCD})                  // CMPA.L A5,A6
        .b_short(0x67, "done")        // BEQ.S
        .label("oldest")
        .w({0x205D})              // MOVEA.L (A5)+,A0
        .w({0x301D})              // MOVE.W (A5)+,D0
        .w({0x321D})              // MOVE.W (A5)+,D1
        .b_word(0x61, kDma)       // BSR.W
        .w({0xBBCE})              // CMPA.L A6,A5
        .b_short(0x65, "oldest")  // BCS.S
        .label("done")
        .w({0x4E75})
        .label("newest")
        .w({0xBCFC, 0xBD34})     // CMPA.W #$BD34,A6
        .b_short(0x67, "empty")  // BEQ.S
        .w({0x3226})             // MOVE.W -(A6),D1
        .w({0x3026})             // MOVE.W -(A6),D0
        .w({0x2066})             // MOVEA.L -(A6),A0
        .b_word(0x61, kDma)      // BSR.W
        .b_short(0x60, "newest")
        .label("empty")
        .w({0x4E75})
        .put(rom);
}

// The two halves of the scroll job: when bit `bit` asks for it, `words`
// words from `buffer` to the VRAM address in `address` (a tile number to
// shift into one where `shift` is set).
void put_scroll_half(tvxq_test::SyntheticRom &rom, uint32_t origin, uint16_t bit, uint16_t words,
                     uint16_t buffer, uint16_t address, bool shift) {
    Asm a(origin);
    a.w({0x08B8, bit, 0xDC5C})  // BCLR #bit,$DC5C.w
        .b_short(0x67, "ret")   // BEQ.S
        .w({0x303C, words})     // MOVE.W #words,D0
        .w({0x41F8, buffer})    // LEA buffer.w,A0
        .w({0x3238, address});  // MOVE.W address.w,D1
    if (shift) a.w({0xEB49});   // LSL.W #5,D1
    a.b_word(0x60, kDma)        // BRA.W
        .label("ret")
        .w({0x4E75})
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
    Asm(kPaletteStep)
        .w({0x5278, 0xF002})  // ADDQ.W #1,$F002.w
        .w({0x4E75})
        .put(rom);
    Asm(kFrameService)
        .w({0x5278, 0xF004})  // ADDQ.W #1,$F004.w
        .w({0x4E75})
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

// BSR.S from the current end of a to an absolute address.
Asm &bsr_short(Asm &a, uint32_t target) {
    return a.w({static_cast<uint16_t>(0x6100 | ((target - (a.pc() + 2)) & 0xFF))});
}

// The handler with both jobs, the return from exception it ends in and the
// services it calls.
void put_022392(tvxq_test::SyntheticRom &rom) {
    put_022428(rom);
    put_02240E(rom);
    put_022B7E(rom);
    put_services(rom);
    Asm a(0x022392);
    a.w({0x48E7, 0xFFFE})             // MOVEM.L D0-D7/A0-A6,-(SP)
        .w({0x0838, 0x0004, 0xDC5C})  // BTST #4,$DC5C.w
        .b_short(0x66, "count")       // BNE.S: the main flow has the VDP
        .b_word(0x61, kPaletteStep)   // BSR.W
        .w({0x0838, 0x0002, 0xDC5C})  // BTST #2,$DC5C.w
        .b_short(0x66, "scroll_first")
        .w({0x08B8, 0x0001, 0xDC5C})  // BCLR #1,$DC5C.w
        .b_short(0x67, "try_scroll")
        .b_word(0x61, 0x022428)       // BSR.W: the sprite job
        .w({0x08F8, 0x0002, 0xDC5C})  // BSET #2,$DC5C.w
        .b_short(0x60, "count")
        .label("try_scroll")
        .w({0x08B8, 0x0000, 0xDC5C})  // BCLR #0,$DC5C.w
        .b_short(0x67, "count")
        .label("scroll");
    bsr_short(a, 0x02240E)            // BSR.S: the h-scroll table
        .b_word(0x61, 0x022B7E)       // BSR.W: the tile strip
        .w({0x08B8, 0x0002, 0xDC5C})  // BCLR #2,$DC5C.w
        .b_short(0x60, "count")
        .label("scroll_first")
        .w({0x08B8, 0x0000, 0xDC5C})  // BCLR #0,$DC5C.w
        .b_short(0x66, "scroll")
        .w({0x08B8, 0x0001, 0xDC5C})  // BCLR #1,$DC5C.w
        .b_short(0x67, "count");
    bsr_short(a, 0x022428)  // BSR.S: the sprite job, bit 2 stays set
        .label("count")
        .w({0x5278, 0xB016})                  // ADDQ.W #1,$B016.w
        .b_word(0x61, kFrameService)          // BSR.W
        .w({0x06B8, 0x0000, 0x411B, 0xEB78})  // ADDI.L #16667,$EB78.w
        .w({0x4CDF, 0x7FFF})                  // MOVEM.L (SP)+,D0-D7/A0-A6
        .b_word(0x60, 0x02240C)               // BRA.W
        .put(rom);
    rom.put16(0x02240C, 0x4E73);  // RTE
}

// The plane table, the flags and something in every register.
GuestCall machine(uint8_t flags, uint8_t state) {
    GuestCall c = GuestCall()
                      .ram16(kLogNext, kLogStart)
                      .ram16(0xFFB01A, 0xFC00)
                      .ram16(0xFFB01C, 0xF800)
                      .ram16(0xFFB02E, 0x0511)
                      .ram16(0xFFE6AC, 0x0104)
                      .ram8(0xFFDC5C, flags)
                      .ram8(0xFFDC58, state)
                      .ram16(0xFFC374, kUploadList & 0xFFFF)
                      .sr(0x2704);
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    return c;
}

// n entries in the upload list, their fields all different.
GuestCall uploads(uint8_t state, uint32_t n) {
    GuestCall c = machine(0x02, state);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t e = kUploadList + 8 * i;
        c.ram32(e, 0x0A0000 + 0x100 * i)
            .ram16(e + 4, static_cast<uint16_t>(16 + i))
            .ram16(e + 6, static_cast<uint16_t>(0x4000 + 0x40 * i));
    }
    return c.ram16(0xFFC374, static_cast<uint16_t>(kUploadList + 8 * n));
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
         [] { return machine(0xFF, 0).ram16(0xFFB02E, 0x0FFF); }, 0},
    };
}

// The VRAM write address: A0 the data port, D0 the command long, written
// to the control port.
constexpr uint32_t kVramAddress = 0x01CAD8;
void put_vram_address(tvxq_test::SyntheticRom &rom) {
    Asm(kVramAddress)
        .w({0x0280, 0x0000, 0xFFFF})  // ANDI.L #$FFFF,D0
        .w({0xE588})                  // LSL.L #2,D0
        .w({0xE448})                  // LSR.W #2,D0
        .w({0x0040, 0x4000})          // ORI.W #$4000,D0
        .w({0x4840})                  // SWAP D0
        .w({0x41F9, 0x00C0, 0x0000})  // LEA $C00000,A0
        .w({0x2140, 0x0004})          // MOVE.L D0,4(A0)
        .w({0x4E75})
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

// An edge pair from D1, D3 the flip bit: the port and the row buffer.
Asm &edge_pair(Asm &a) {
    return a
        .w({0x3081})          // MOVE.W D1,(A0)
        .w({0xB741})          // EOR.W D3,D1
        .w({0x32C1})          // MOVE.W D1,(A1)+
        .w({0x0641, 0x001C})  // ADDI.W #28,D1
        .w({0x32C1})          // MOVE.W D1,(A1)+
        .w({0xB741})          // EOR.W D3,D1
        .w({0x3081});         // MOVE.W D1,(A0)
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
    Asm a(0x022C1E);
    a.w({0x08F8, 0x0004, 0xDC5C})     // BSET #4,$DC5C.w
        .w({0x3038, 0xB022})          // MOVE.W $B022.w,D0
        .w({0x0640, 0x0400})          // ADDI.W #$400,D0
        .b_word(0x61, kVramAddress)   // BSR.W
        .w({0x43F9, 0x0016, 0x8D46})  // LEA $168D46,A1
        .w({0xD3E9, 0x0004})          // ADDA.L 4(A1),A1
        .w({0x3019})                  // MOVE.W (A1)+,D0
        .w({0x5340})                  // SUBQ.W #1,D0
        .w({0x5489})                  // ADDQ.L #2,A1
        .w({0x3238, 0xB066})          // MOVE.W $B066.w,D1
        .w({0x45F8, 0xC384})          // LEA $C384.w,A2
        .label("b_row")
        .w({0x3400})  // MOVE.W D0,D2
        .label("b_cell")
        .w({0x3619})          // MOVE.W (A1)+,D3
        .w({0xD678, 0xB02C})  // ADD.W $B02C.w,D3
        .w({0x3083})          // MOVE.W D3,(A0)
        .w({0x0A43, 0x0800})  // EORI.W #$800,D3
        .w({0x34C3})          // MOVE.W D3,(A2)+
        .dbra(2, "b_cell")
        .label("b_mirror")
        .w({0x30A2})          // MOVE.W -(A2),(A0)
        .w({0xB4FC, 0xC384})  // CMPA.W #$C384,A2
        .b_short(0x66, "b_mirror")
        .dbra(1, "b_row")
        .w({0x3038, 0xB01E})          // MOVE.W $B01E.w,D0
        .b_word(0x61, kVramAddress)   // BSR.W
        .w({0x3038, 0xB066})          // MOVE.W $B066.w,D0
        .w({0x3238, 0xB02E})          // MOVE.W $B02E.w,D1
        .w({0x45F9, 0x0015, 0x6C96})  // LEA $156C96,A2
        .label("a_row")
        .w({0x43F8, 0xC384})       // LEA $C384.w,A1
        .w({0x743D})               // MOVEQ #61,D2
        .w({0x9452})               // SUB.W (A2),D2
        .w({0x3601})               // MOVE.W D1,D3
        .w({0x9678, 0xB02E})       // SUB.W $B02E.w,D3
        .w({0x0C43, 0x000A})       // CMPI.W #10,D3
        .b_short(0x6C, "outside")  // BGE.S
        .w({0x0641, 0x0070})       // ADDI.W #112,D1
        .w({0x0442, 0x0014})       // SUBI.W #20,D2
        .w({0x7613})               // MOVEQ #19,D3
        .label("prefix")
        .w({0x3081, 0x32C1})  // MOVE.W D1,(A0); MOVE.W D1,(A1)+
        .dbra(3, "prefix")
        .w({0x0441, 0x0070})  // SUBI.W #112,D1
        .label("outside")
        .w({0x363C, 0x07FF})  // MOVE.W #$07FF,D3
        .label("fill")
        .w({0x3083, 0x32C3})  // MOVE.W D3,(A0); MOVE.W D3,(A1)+
        .dbra(2, "fill")
        .w({0x5243});  // ADDQ.W #1,D3
    edge_pair(a)
        .w({0x0641, 0x0054})  // ADDI.W #84,D1
        .w({0x74FD})          // MOVEQ #-3,D2
        .w({0xD45A})          // ADD.W (A2)+,D2
        .w({0x945A})          // SUB.W (A2)+,D2
        .label("middle")
        .w({0x3081, 0x32C1})  // MOVE.W D1,(A0); MOVE.W D1,(A1)+
        .dbra(2, "middle")
        .w({0x0441, 0x0038});  // SUBI.W #56,D1
    edge_pair(a)
        .w({0x0641, 0x001C})  // ADDI.W #28,D1
        .label("inner")
        .w({0x3081, 0x32C1})  // MOVE.W D1,(A0); MOVE.W D1,(A1)+
        .w({0xB2FC, 0xC404})  // CMPA.W #$C404,A1
        .b_short(0x66, "inner")
        .w({0x740F})  // MOVEQ #15,D2
        .label("mirror")
        .w({0x30A1, 0x30A1, 0x30A1, 0x30A1})  // MOVE.W -(A1),(A0) four times
        .dbra(2, "mirror")
        .w({0x0441, 0x006F})  // SUBI.W #111,D1
        .dbra(0, "a_row")
        .w({0x08B8, 0x0004, 0xDC5C})  // BCLR #4,$DC5C.w
        .w({0x4E75})
        .put(rom);
}
void put_background(tvxq_test::SyntheticRom &rom) { put_022C1E(rom, 3, 32, 9); }
void put_wide_background(tvxq_test::SyntheticRom &rom) { put_022C1E(rom, 64, 61, 1); }

GuestCall planes(uint16_t rows_less_one) {
    return GuestCall()
        .ram16(0xFFB01E, 0xC000)
        .ram16(0xFFB022, 0xE000)
        .ram16(0xFFB02C, 0x0100)
        .ram16(0xFFB02E, 0x07F0)
        .ram16(0xFFB066, rows_less_one)
        .ram8(0xFFDC5C, 0x01)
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
        .ram8(0xFFDC5C, flags)
        .ram16(0xFFB016, frame)
        .ram32(0xFFEB78, clock)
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
