// The field scene's graphics: the set-up at the start of a game, the
// movement parameter of the field condition, and the reload when play goes
// back to the field after a selection screen: ROM $010BE8-$010CCF and
// $011012-$0110DD.
//
// The set-up loads the scene's fixed tile sets from tile 28 up, hands the
// following tiles out to the scene's display records and keeps where each
// group begins in the tile-base words; the reload puts back what a
// selection screen loaded over, from the same words.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllSaved = 0x7FFF;  // D0-D7/A0-A6
constexpr uint16_t kFirstSceneTile = 28;
constexpr uint16_t kClockTiles = 14;
constexpr uint16_t kTileBufferTiles = 140;
constexpr uint16_t kNumberTiles = 0x07F3;
constexpr uint16_t kSeparatorWords = 32;
constexpr uint16_t kSeparatorTile = 8;  // above the clock's first tile
constexpr uint16_t kScrollReset = 0x8000;

// Byte +8 of each of count records from first, size bytes apart, back to $FF.
void unmark(uint32_t first, uint16_t count, uint16_t size) {
    lea(AbsW(first), An(0));
    moveq(static_cast<int8_t>(count - 1), Dn(0));
    do {
        move<B>(Imm(0xFF), Disp(0, 8));
        adda<W>(Imm(size), An(0));
    } while (dbf(Dn(0)));
}

}  // namespace

extern "C" {

// The field scene's set-up, up to the remapped load of the large letters.
void func_010BE8(void) {
    move_to_sr(Imm(0x2700));
    move<L>(Imm(rom::kVblankHandler), AbsW(ram::kVblankVector));
    if (jsr_l(0x010BF6, at_01BF70)) return;
    move<B>(Imm(0xFF), AbsW(ram::kSequenceState));
    move<W>(Imm(kFirstSceneTile), Dn(4));
    move<W>(Dn(4), AbsW(ram::kBackdropTileBase));
    lea(AbsL(rom::kBackdropGraphics), An(2));
    if (jsr_l(0x010C10, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kSceneryTileBase));
    lea(AbsL(rom::kSceneryGraphics), An(2));
    if (jsr_l(0x010C1E, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kLargeFontTiles));
    move<W>(Dn(4), AbsW(ram::kLargeTextTileBase));
    lea(AbsL(rom::kLargeFontGraphics), An(2));
    seq::end_with_inline_jsr(0x010C30, at_01C820);
}

// Behind the load's block: the display records and the clock's tiles.
void func_010C3E(void) {
    lea(AbsW(ram::kPeriodIndicator), An(3));
    moveq(5, Dn(0));
    if (jsr_l(0x010C44, at_022B9A)) return;
    move<W>(Dn(4), AbsW(ram::kClockTileBase));
    addi<W>(kClockTiles, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTileBufferTile));
    addi<W>(kTileBufferTiles, Dn(4));
    if (jsr_l(0x010C5A, at_022BE2)) return;
    if (jsr_l(0x010C60, at_022BB2)) return;
    moveq(32, Dn(0));
    if (jsr_l(0x010C68, at_022B9A)) return;
    if (jsr_l(0x010C6E, at_022D20)) return;
    move<W>(Dn(4), AbsW(ram::kPictureTileBase));
    move<W>(Dn(4), AbsW(ram::kOverlayTileBase));
    moveq(50, Dn(0));
    if (jsr_l(0x010C7E, at_022B9A)) return;
    moveq(5, Dn(0));
    if (jsr_l(0x010C86, at_022B9A)) return;
    if (bsr_w(0x010C8C, at_010CA6)) return;
    move<W>(Imm(kNumberTiles), AbsW(ram::kNumberTileBase));
    moveq(-1, Dn(0));
    move<L>(Dn(0), AbsW(ram::kMarkerSlots));
    move<L>(Dn(0), AbsW(ram::kMarkerSlots + 4));
    move<L>(Dn(0), AbsW(ram::kMarkerSlots + 8));
    rts();
}

// The field graphics by team category, then the movement parameter of the
// field condition the choice leaves.
void func_010CA6(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    if (jsr_l(0x010CAA, at_014126)) return;
    move<W>(AbsW(ram::kFieldCondition), Dn(0));
    add<W>(Dn(0), Dn(0));
    lea(PcDisp(rom::kMotionScales), An(0));
    move<W>(Idx(0, 0, Dn(0)), AbsW(ram::kMotionScale));
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// Play goes back to the field: the tiles a selection screen loaded over.
void func_011012(void) {
    if (jsr_l(0x011012, at_01BF9A)) return;
    lea(AbsL(rom::kSeparatorTiles), An(0));
    moveq(kSeparatorWords, Dn(0));
    move<W>(AbsW(ram::kClockTileBase), Dn(1));
    addq<W>(kSeparatorTile, Dn(1));
    lsl<W>(Imm(5), Dn(1));
    if (jsr_l(0x01102A, at_01C2D8)) return;
    move<W>(AbsW(ram::kLargeFontTiles), Dn(4));
    move<W>(Dn(4), AbsW(ram::kLargeTextTileBase));
    lea(AbsL(rom::kLargeFontGraphics), An(2));
    seq::end_with_inline_jsr(0x01103E, at_01C820);
}

// Behind the load's block: the scene's layout and palettes, every display
// record unmarked, the banner, then the objects in display order.
void func_01104C(void) {
    if (jsr_l(0x01104C, at_022BE2)) return;
    if (jsr_l(0x011052, at_022BB2)) return;
    move<W>(Imm(kScrollReset), AbsW(ram::kScrollFillPosition));
    move<W>(Imm(kScrollReset), AbsW(ram::kStripDrawnScroll));
    unmark(ram::kPositionedRecords, 10, 44);
    unmark(ram::kPeriodIndicator, 4, 24);
    unmark(ram::kDisplayRecords, 2, 24);
    unmark(ram::kPropRecords, 2, 24);
    unmark(ram::kFieldObjects, 24, static_cast<uint16_t>(obj::kRecordSize));
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (beq()) {
        if (jsr_l(0x0110D4, at_022548)) return;
    }
    jmp_l(at_022E2A);
}

}  // extern "C"
