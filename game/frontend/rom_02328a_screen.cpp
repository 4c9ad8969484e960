// The front-end screen set-up: ROM $0237E2-$0239BB.
//
// One straight run from $0237E2 to the RTS at $0239B6, cut behind each of
// its inline-argument calls. The first half lays out the VDP, clears VRAM,
// scrolls plane B by -320 and loads the panel, border and font tiles (the
// font twice, in two colourings) back to back from tile 1; the second half
// draws the first team's field picture with its colours and four fixed
// pictures, from the tile in D4 on, and points both script channels at the
// last two pictures' tiles. The script they start with is the four bytes at
// $0239B8, between the RTS and the timer start.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kPlaneBScroll = 0xFEC0;  // -320
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kFadeFrames = 0x18;

// A fixed picture: a window from the map's first cell, rows as given (0:
// the map's height), no palette line; its tiles go to D4 and on.
bool fixed_picture(uint32_t record, uint16_t rows, uint32_t site) {
    lea(AbsL(record), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    if (rows) move<W>(Imm(rows), Dn(3));
    else move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    return jsr_l(site, at_01C79C);
}

}  // namespace

extern "C" {

void func_0237E2(void) { seq::resume_behind(jsr_l(0x0237E2, at_01C50E), 0x0237E8); }

// VRAM cleared, plane A at 0 and plane B at -320, then the panel tiles from
// tile 1 without a colour table and the border tiles recoloured.
void func_0237FA(void) {
    if (jsr_l(0x0237FA, at_01C650)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x02380A, at_01CAD8)) return;
    move<W>(Imm(0), Ind(0));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x02381A, at_01CAD8)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(Imm(1), Dn(4));
    move<W>(Dn(4), AbsW(ram::kWindPanelTileBase));
    lea(AbsL(rom::kWindPanelGraphics), An(2));
    if (jsr_l(0x023838, at_01C82C)) return;
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    seq::resume_behind(jsr_l(0x023848, at_01C820), 0x02384E);
}

// The font in its first colouring.
void func_023856(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    seq::resume_behind(jsr_l(0x023860, at_01C820), 0x023866);
}

// The same font in its second colouring.
void func_02386E(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kSecondFontTileBase));
    seq::resume_behind(jsr_l(0x023878, at_01C820), 0x02387E);
}

void func_023886(void) { seq::inline_text_bsr(0x023886); }

// 40 by 28 blank cells; A0 = A1 = A2 = the first team's field picture.
void func_023892(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(28, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (bsr_w(0x02389A, at_01CAF2)) return;
    if (jsr_l(0x02389E, at_014126)) return;
    {
        Span span;
        movea<L>(An(1), An(0));
        movea<L>(An(1), An(2));
    }
    seq::inline_text_bsr(0x0238A8);
}

// The field picture whole with its four palette lines; colour 7 of line 0
// then comes from the team.
void func_0238B4(void) {
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    addq<L>(8, An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(15, Dn(5));
    if (bsr_w(0x0238C8, at_01C79C)) return;
    if (bsr_w(0x0238CC, at_0222F8)) return;
    move<W>(Dn(0), AbsW(ram::palette_colour(7)));
    seq::inline_text_bsr(0x0238D4);
}

void func_0238E0(void) {
    if (fixed_picture(rom::kScreenPictureA, 0, 0x0238FA)) return;
    seq::inline_text_bsr(0x023900);
}

// Channel 2 draws over the next picture's tiles.
void func_02390C(void) {
    if (fixed_picture(rom::kScreenPictureB, 0, 0x023926)) return;
    clr<W>(AbsW(ram::kScriptMode));
    move<W>(Dn(4), AbsW(ram::kScript2TileBase));
    seq::inline_text_bsr(0x023934);
}

// 14 rows of the frame sheet; channel 2 starts now, channel 1 over the
// last picture's tiles.
void func_023940(void) {
    if (fixed_picture(rom::kFrameSheet, 14, 0x023958)) return;
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kScript2Timer));
    move<L>(Imm(rom::kStartScript), AbsW(ram::kScript2Pointer));
    move<W>(Dn(4), AbsW(ram::kScript1TileBase));
    seq::inline_text_bsr(0x023974);
}

// 9 rows of the last picture; channel 1 starts after it, and the fade is
// the last store, behind every palette write.
void func_023980(void) {
    if (fixed_picture(rom::kScreenPictureD, 9, 0x023998)) return;
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kScript1Timer));
    move<L>(Imm(rom::kStartScript), AbsW(ram::kScript1Pointer));
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    rts();
}

}  // extern "C"
