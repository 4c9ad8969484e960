// The vertical-blank handler and its transfer jobs against the interpreter
// floor running the same 68000 code, assembled here at the routines'
// addresses. The game library's DMA routine is stood in for by one that
// logs each transfer it is asked for (source, length, destination) in work
// RAM, and the palette step and per-frame service by ones that count their
// calls, natively and in the image alike. The handler runs from an
// exception frame and ends in its return from exception. Registers,
// condition codes, memory and bus accesses must agree, and the cycles
// charged must be what the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/recomp_ops.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

extern "C" {
void func_022392(void);
void func_02240E(void);
void func_022428(void);
void func_022B7E(void);
}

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

class JobAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(JobAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    // Natively the DMA routine is a stand-in in the routine table; the floor
    // runs the same instructions from the image.
    tvxq_test::GuestTable table;
    table.add(kDma, dma);
    const tvxq_test::AgreementSetup setup =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    tvxq_test::expect_native_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(VblankJobs, JobAgreement, ::testing::ValuesIn(job_cases()),
                         tvxq_test::floor_case_name);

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

class HandlerAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(HandlerAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    tvxq_test::GuestTable table;
    table.add(kDma, dma).add(kPaletteStep, palette_step).add(kFrameService, frame_service);
    const tvxq_test::AgreementSetup setup =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    tvxq_test::expect_handler_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(VblankHandler, HandlerAgreement, ::testing::ValuesIn(handler_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display
