// The team slot page, opened from a list menu: it saves both selection
// records and the list-menu state on the guest stack, fades out, lays out
// the VDP, builds its screen (pictures, tile sets in a row from tile 1, a
// cleared panel), shows the name strip of the team the menu's pad plays and
// runs a list of its own until Start, then puts the saved words back and
// returns to the list with Z clear. Every call with inline bytes behind it
// ends a piece; the next piece begins behind those bytes.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kVsramWriteZero = 0x40000010;
constexpr uint16_t kPlaneBShift = 0xFEC0;  // -320: plane B one screen to the left
constexpr uint16_t kBlankTile = 0x07FF;
constexpr int16_t kPictureIndex = 8;  // team data: picture and field index

// A tile-base word takes D4, then the set at tiles loads behind it.
void tile_set(uint32_t site, uint32_t base, uint32_t tiles) {
    move<W>(Dn(4), AbsW(base));
    lea(AbsL(tiles), An(2));
    seq::end_with_inline_jsr(site + 10, at_01C820);
}

}  // namespace

extern "C" {

// Saves the nine longs of the selection records, then the nine words of the
// list-menu state, fades out and clears the scroll and sprite tables.
void func_015E7E(void) {
    lea(AbsL(ram::kFirstSelection), An(0));
    do {
        move<L>(PostInc(0), PreDec(7));
        cmpa<L>(Imm(ram::kSelectionRecordsEnd), An(0));
    } while (bne());
    lea(AbsL(ram::kMenuSelected), An(0));
    do {
        move<W>(PostInc(0), PreDec(7));
        cmpa<L>(Imm(ram::kListMenuStateEnd), An(0));
    } while (bne());
    if (bsr_w(0x015E9E, at_01BF70)) return;
    if (bsr_w(0x015EA2, at_01B4B8)) return;
    seq::end_with_inline_bsr(0x015EA6, at_01C50E);
}

// Both vertical scrolls 0, plane B shifted by a screen in the first line.
void func_015EBC(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    lea(AbsL(port::kVdpData), An(0));
    move<L>(Imm(kVsramWriteZero), Disp(0, 4));
    move<L>(Imm(0), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<L>(Imm(2), Dn(0));
    add<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x015EEC, at_01CAD8)) return;
    move<W>(Imm(kPlaneBShift), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    seq::end_with_inline_jsr(0x015EFC, at_01CCD4);
}

// One cell of the empty picture with palette line 0; the loads start at tile 1.
void func_015F0A(void) {
    lea(AbsL(rom::kEmptyPicture), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(Imm(1), Dn(2));
    move<W>(Imm(1), Dn(3));
    moveq(1, Dn(5));
    if (jsr_l(0x015F2A, at_01C79C)) return;
    move<W>(Imm(1), Dn(4));
    seq::end_with_inline_jsr(0x015F34, at_01CCD4);
}

// The background, whole, with palette lines 1-3 from its first 96 bytes.
void func_015F42(void) {
    lea(AbsL(rom::kMenuBackground), An(0));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -32), An(0));
    seq::resource_map(rom::kMenuBackground);
    lea(AbsL(rom::kMenuBackground + 8), An(2));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    move<W>(Imm(14), Dn(5));
    if (jsr_l(0x015F6C, at_01C79C)) return;
    seq::end_with_inline_jsr(0x015F72, at_01CCD4);
}

// The band's top-left 28 x 4 cells, no palette line; then the frame tiles.
void func_015F80(void) {
    seq::resource_map(rom::kSlotBand);
    lea(AbsL(rom::kSlotBand + 8), An(2));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(Imm(28), Dn(2));
    move<W>(Imm(4), Dn(3));
    clr<W>(Dn(5));
    if (jsr_l(0x015F9E, at_01C79C)) return;
    tile_set(0x015FA4, ram::kFrameTileBase, rom::kBoxFrameTiles);
}

void func_015FBC(void) { tile_set(0x015FBC, ram::kTextTileBase, rom::kFontTiles); }
void func_015FD4(void) { tile_set(0x015FD4, ram::kSecondFontTileBase, rom::kFontTiles); }
void func_015FEC(void) { tile_set(0x015FEC, ram::kTallTextTileBase, rom::kTallFont); }

// The cursor sprite's tiles, by DMA.
void func_016004(void) {
    move<W>(Dn(4), AbsW(ram::kSelectionSpriteBase));
    lea(AbsL(rom::kWindowTiles), An(2));
    if (bsr_w(0x01600E, at_01C82C)) return;
    seq::end_with_inline_jsr(0x016012, at_01CCD4);
}

// The page's 40 x 28 cells blank.
void func_016020(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    move<W>(Imm(kBlankTile), Dn(2));
    if (bsr_w(0x016028, at_01CAF2)) return;
    seq::end_with_inline_bsr(0x01602C, at_01CCD4);
}

// The name strip of the menu pad's team, the page's texts and its list
// until Start; then the saved words go back and the list stays open. A pad
// that plays for no side leaves at once.
void func_016038(void) {
    lea(AbsW(ram::kTeamRecordSide1), An(2));
    move<W>(AbsW(ram::kMenuPad), Dn(0));
    lea(AbsW(ram::kControllerSides), An(1));
    adda<W>(Dn(0), An(1));
    adda<W>(Dn(0), An(1));
    tst<W>(Ind(1));
    if (!beq()) {
        cmpi<W>(1, Ind(1));
        if (!beq()) lea(AbsW(ram::kTeamRecordSide2), An(2));
        move<W>(Disp(2, ram::kTeamNumberWord), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kTeamTable), An(0));
        movea<L>(Idx(0, 0, Dn(0)), An(0));
        move<W>(Disp(0, kPictureIndex), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kTeamPictureTable), An(0));
        movea<L>(Idx(0, 0, Dn(0)), An(0));
        // Rows 6 and 7 of the picture, centred on the cursor column, with
        // its first 32 colours as palette line 3.
        movea<L>(An(0), An(1));
        adda<L>(Disp(0, 4), An(1));
        lea(Disp(0, 8), An(2));
        adda<L>(Ind(0), An(0));
        lea(Disp(0, -96), An(0));
        clr<W>(Dn(0));
        move<W>(Imm(6), Dn(1));
        move<W>(Ind(1), Dn(2));
        move<W>(Dn(2), Dn(3));
        lsr<W>(Imm(1), Dn(3));
        sub<W>(Dn(3), AbsW(ram::kCursorColumn));
        move<W>(Imm(2), Dn(3));
        move<W>(Imm(8), Dn(5));
        if (jsr_l(0x0160A0, at_01C79C)) return;
        move<W>(Dn(4), AbsW(ram::kEntryTileBase));
        if (bsr_w(0x0160AA, at_016374)) return;
        move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
        clr<W>(AbsW(ram::kSlotPageSelected));
        lea(AbsL(rom::kPageList), An(0));
        lea(AbsL(rom::kPageListDraw), An(1));
        move<W>(AbsW(ram::kSlotPageSelected), Dn(0));
        clr<W>(Dn(1));
        if (bsr_w(0x0160CA, at_00F2B0)) return;
        do {
            if (bsr_w(0x0160CE, at_01715A)) return;
            if (bsr_w(0x0160D2, at_017148)) return;
            if (bsr_w(0x0160D6, at_01C1C4)) return;
            if (bsr_w(0x0160DA, at_00F30E)) return;
        } while (bne());
    }
    lea(AbsW(ram::kListMenuStateEnd), An(0));
    do {
        move<W>(PostInc(7), PreDec(0));
        cmpa<W>(Imm(ram::kMenuSelected & 0xFFFF), An(0));
    } while (bne());
    lea(AbsW(ram::kSelectionRecordsEnd), An(0));
    do {
        move<L>(PostInc(7), PreDec(0));
        cmpa<W>(Imm(ram::kFirstSelection & 0xFFFF), An(0));
    } while (bne());
    bra_to(at_017142);
}

// The page list's draw: an empty sprite list takes the cursor sprite away.
void func_0161C8(void) {
    if (jsr_l(0x0161C8, at_021784)) return;
    jmp_l(at_021750);
}

}  // extern "C"
