// The set-up menu's screen: the build from nothing (VDP layout, fonts,
// frame tiles, the selection bar's tiles, the background and band, the two
// 64-tile blocks of the team pictures) and the redraw after every key.
// ROM $014FE4-$01506D and $01592A-$015A87, cut behind each inline block.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kRegisters = 0x7FFF;  // D0-D7/A0-A6
constexpr uint16_t kFirstTile = 28;
constexpr uint16_t kPictureBlock = 64;  // tiles of one team picture
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kPictureFirstSide = 1001;
constexpr uint16_t kPictureSecondSide = 1000;
constexpr uint16_t kRedrawFade = 100;

}  // namespace

extern "C" {

// Redraw: the lines, the team records, then each side's picture when the
// value it should show is not the one it shows.
void func_014FE4(void) {
    if (bsr_w(0x014FE4, at_0154F0)) return;
    movem_to<L>(kRegisters, PreDec(7));
    if (jsr_l(0x014FEC, at_023484)) return;
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    cmpi<W>(2, AbsW(ram::kSetupMode));
    if (!bne()) move<W>(Imm(kPictureFirstSide), Dn(0));
    cmp<W>(AbsL(ram::kMenuPanel1Value), Dn(0));
    if (!beq()) {
        if (bsr_w(0x01500E, at_01506E)) return;
    }
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    move<W>(AbsW(ram::kSetupMode), Dn(1));
    cmpi<W>(2, Dn(1));
    if (!bcs()) {
        move<W>(Imm(kPictureSecondSide), Dn(0));
        cmpi<W>(2, Dn(1));
        if (!beq()) {
            // The first team's class decides the second picture.
            move<W>(AbsW(ram::kTeamNumberSide1), Dn(1));
            add<W>(Dn(1), Dn(1));
            add<W>(Dn(1), Dn(1));
            lea(AbsW(rom::kTeamTable), An(0));
            movea<L>(Idx(0, 0, Dn(1)), An(0));
            move<W>(Disp(0, 8), Dn(1));
            lea(AbsL(rom::kTeamGroupTable), An(0));
            cmpi<B>(3, Idx(0, 0, Dn(1)));
            if (!bcs()) move<W>(Imm(kPictureFirstSide), Dn(0));
        }
    }
    cmp<W>(AbsL(ram::kMenuPanel2Value), Dn(0));
    if (!beq()) {
        if (bsr_w(0x01505E, at_0151EE)) return;
    }
    move<W>(Imm(kRedrawFade), AbsW(ram::kPaletteFadeCounter));
    movem_from<L>(PostInc(7), kRegisters);
    return rts();
}

// Screen build: the VDP layout from the words behind the call.
void func_01592A(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    seq::resume_behind(jsr_l(0x015930, at_01C50E), 0x015936);
}

// VRAM cleared, no picture shown on either side, the font from tile 28.
void func_015948(void) {
    if (jsr_l(0x015948, at_01C650)) return;
    move<W>(Imm(0xFFFF), AbsL(ram::kMenuPanel1Value));
    move<W>(Imm(0xFFFF), AbsL(ram::kMenuPanel2Value));
    move<W>(Imm(kFirstTile), Dn(4));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    seq::resume_behind(jsr_l(0x01596C, at_01C820), 0x015972);
}

void func_01597A(void) {
    move<W>(Dn(4), AbsW(ram::kTallTextTileBase));
    lea(AbsL(rom::kTallFont), An(2));
    seq::resume_behind(jsr_l(0x015984, at_01C820), 0x01598A);
}

void func_015992(void) {
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    seq::resume_behind(jsr_l(0x01599C, at_01C820), 0x0159A2);
}

void func_0159AA(void) {
    move<W>(Dn(4), AbsW(ram::kNumberTileBase));
    seq::inline_text(0x0159AE, 0x0159B4);
}

// The selection bar's picture, whole, without colours; its tiles at D4.
void func_0159BC(void) {
    seq::resource_map(rom::kMarkPicture);
    lea(AbsL(rom::kMarkPicture + 8), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    if (jsr_l(0x0159D8, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kPictureTileBase));
    seq::inline_text(0x0159E2, 0x0159E8);
}

// The background, whole, with palette lines 0 and 1.
void func_0159F0(void) {
    seq::whole_picture(rom::kMenuBackground, 3);
    if (jsr_l(0x015A0A, at_01C79C)) return;
    seq::inline_text(0x015A10, 0x015A16);
}

void func_015A1E(void) {
    {
        Span span;
        move<W>(Imm(40), Dn(0));
        move<W>(Imm(28), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x015A2A, at_01CAF2)) return;
    seq::inline_text(0x015A30, 0x015A36);
}

// Rows 20 to 23 of the band; the two picture blocks behind its tiles; an
// empty sprite list.
void func_015A3E(void) {
    seq::resource_map(rom::kHeaderBand);
    lea(AbsL(rom::kHeaderBand + 8), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(20, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(4, Dn(3));
        moveq(0, Dn(5));
    }
    if (jsr_l(0x015A56, at_01C79C)) return;
    move<W>(Dn(4), AbsL(ram::kMenuPanel1Tiles));
    addi<W>(kPictureBlock, Dn(4));
    move<W>(Dn(4), AbsL(ram::kMenuPanel2Tiles));
    addi<W>(kPictureBlock, Dn(4));
    move<W>(Dn(4), AbsW(ram::kOverlayTileBase));
    if (jsr_l(0x015A76, at_021784)) return;
    if (jsr_l(0x015A7C, at_021750)) return;
    return rts();
}

}  // extern "C"
