// The pre-game sequence's first screens: ROM $01390A-$013995 and
// $0139C6-$013B87.
//
// The main flow's start of play opens the sequence unless the game is
// being resumed: VDP layout, cleared video memory and the first graphics.
// Later the first team's field picture is drawn, its palette taken with
// the team's colour, its map in two windows of renumbered tiles, and plane
// B slides it into view over 160 frames while the panel slides in with it.
// Every piece goes on behind the inline block of its last call.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kPlaneBScroll = 0xFEC0;  // -320: the picture at rest
constexpr uint16_t kSlideStart = 480;       // the scroll starts 160 pixels further left
constexpr uint16_t kSlideFrames = 160;
constexpr uint16_t kFadeIn = 24;
constexpr uint16_t kFirstWindowColumns = 40;
constexpr uint16_t kSecondWindowColumns = 20;

// The plane B scroll word: D0 = its VRAM address, the VDP held while the
// value is written.
bool address_plane_b_scroll(uint32_t site) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    return jsr_l(site, at_01CAD8);
}

// A window of the field picture's map with renumbered tiles: A1 = the
// graphics_resource; its tiles uploaded behind.
bool field_window(uint16_t first_column, uint16_t columns, uint32_t site) {
    lea(Disp(1, 10), An(0));     // tile data, its count word in front
    adda<L>(Disp(1, 4), An(1));  // tile map
    {
        Span span;
        moveq(static_cast<int8_t>(first_column), Dn(0));
        moveq(0, Dn(1));
        moveq(static_cast<int8_t>(columns), Dn(2));
    }
    move<W>(Disp(1, 2), Dn(3));  // every row
    if (jsr_l(site, at_01C690)) return true;
    return jsr_l(site + 6, at_01C71A);
}

}  // namespace

extern "C" {

// Nothing while the game is resumed or in the second half.
void func_01390A(void) {
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(1), AbsW(ram::kPeriodLow));
    if (b_to(kNe, at_01B672)) return;
    clr<B>(AbsW(ram::kSavedGameState));
    seq::resume_behind(jsr_l(0x013922, at_01C50E), 0x01393A);
}

// Video memory cleared, the scroll word, three graphics from tile 1 on.
void func_01393A(void) {
    if (jsr_l(0x01393A, at_01C650)) return;
    if (address_plane_b_scroll(0x01394C)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kWindPictureTileBase));
    lea(AbsL(rom::kWindPictureGraphics), An(2));
    if (jsr_l(0x013968, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kWindPanelTileBase));
    lea(AbsL(rom::kWindPanelGraphics), An(2));
    if (jsr_l(0x013978, at_01C82C)) return;
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    seq::resume_behind(jsr_l(0x013988, at_01C820), 0x013996);
}

void func_0139C6(void) { seq::inline_text(0x0139C6, 0x0139D4); }

// The screen blanked, the first team's field picture found.
void func_0139D4(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(28, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x0139DC, at_01CAF2)) return;
    if (bsr_w(0x0139E2, at_014126)) return;
    movea<L>(An(0), An(1));
    seq::inline_text(0x0139E8, 0x0139F6);
}

// Palette lines 0 and 1 of the picture and one cell; colour 7 of line 0
// becomes the team's colour.
void func_0139F6(void) {
    adda<L>(Ind(0), An(0));      // palette data
    adda<L>(Disp(1, 4), An(1));  // tile map
    lea(AbsW(rom::kNoTiles), An(2));
    seq::window_at(0, 0, 1, 1, 3);
    if (jsr_l(0x013A10, at_01C79C)) return;
    if (jsr_l(0x013A16, at_0222F8)) return;
    move<W>(Dn(0), AbsW(ram::palette_colour(7)));
    if (bsr_w(0x013A20, at_014126)) return;
    {
        Span span;
        movea<L>(An(0), An(1));
        movea<L>(An(0), An(2));
    }
    seq::inline_text(0x013A28, 0x013A36);
}

// Map columns 0-39; the tile number behind them kept for a later screen.
void func_013A36(void) {
    if (jsr_l(0x013A36, at_01C672)) return;
    if (field_window(0, kFirstWindowColumns, 0x013A50)) return;
    move<W>(Dn(4), AbsW(ram::kSavedTileBase));
    seq::inline_text(0x013A60, 0x013A6E);
}

// Map columns 40-59, then the slide: plane B one pixel right a frame and
// the panel with it, from 159 pixels out to its resting place.
void func_013ADA(void) {
    if (jsr_l(0x013ADA, at_01C672)) return;
    if (field_window(kFirstWindowColumns, kSecondWindowColumns, 0x013AF6)) return;
    clr<W>(AbsW(ram::kScreenFrames));
    move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    do {
        if (address_plane_b_scroll(0x013B18)) return;
        move<W>(AbsW(ram::kScreenFrames), Dn(0));
        subi<W>(kSlideStart, Dn(0));
        move<W>(Dn(0), Ind(0));
        bclr(Imm(4), AbsW(ram::kDisplayFlags));
        if (jsr_l(0x013B2E, at_021784)) return;
        move<W>(Imm(kSlideFrames - 1), Dn(0));
        sub<W>(AbsW(ram::kScreenFrames), Dn(0));
        if (jsr_l(0x013B3C, at_014A42)) return;
        if (jsr_l(0x013B42, at_021750)) return;
        if (jsr_l(0x013B48, at_01715A)) return;
        addq<W>(1, AbsW(ram::kScreenFrames));
        cmpi<W>(kSlideFrames, AbsW(ram::kScreenFrames));
    } while (bcs());
    if (address_plane_b_scroll(0x013B66)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kNumberTileBase), Dn(4));
    seq::inline_text(0x013B7A, 0x013B88);
}

}  // extern "C"
