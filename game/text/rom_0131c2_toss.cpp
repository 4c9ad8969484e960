// The pre-game choice, the toss and the two sides' menu: ROM
// $013D58-$013DBD, $013E3C-$013FEB and $014008-$01401F, $01407C.
//
// For 216 frames the pad of side 2 chooses one of two values with up and
// down; then a random pick between two outcomes is shown for 120 frames
// and folded into the choice, and the team the choice now names is shown
// by name in a box. Last the two sides take turns in a menu of four
// entries, each choice hiding a pair of them. Every piece goes on behind
// the inline block of its last call; the frames of the choice close their
// loop through the pieces behind its text.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kChoiceLead = 0xFF88;  // -120: frames before the count reaches 0
constexpr uint16_t kChoiceFrameStep = 29;
constexpr uint16_t kOutcomeColumns = 19;
constexpr uint16_t kOutcomeRows = 11;
constexpr uint16_t kOutcomeFrames = 120;
constexpr uint16_t kNoPad = 8;  // the pad number of a side no pad plays
constexpr uint16_t kAutomaticChoice = 120;
constexpr uint16_t kBothChosen = 15;

// The panel at its resting place in this frame's sprite list, then the
// wait for the next frame.
bool panel_frame(uint32_t site) {
    if (jsr_l(site, at_021784)) return true;
    moveq(0, Dn(0));
    if (jsr_l(site + 8, at_014A42)) return true;
    if (jsr_l(site + 14, at_021750)) return true;
    return jsr_l(site + 20, at_01715A);
}

}  // namespace

extern "C" {

void func_013D58(void) {
    clr<W>(AbsW(ram::kScreenItem));
    move<W>(Imm(kChoiceLead), AbsW(ram::kScreenFrames));
    fall_to(at_013D62);
}

// One frame: a new press of up chooses 0, of down 1 (down wins when both
// come in the same frame).
void func_013D62(void) {
    if (panel_frame(0x013D62)) return;
    addq<W>(1, AbsW(ram::kScreenFrames));
    move<W>(Imm(2), Dn(0));
    if (jsr_l(0x013D84, at_01B52E)) return;
    btst(Imm(0), Dn(1));
    if (!beq()) clr<W>(AbsW(ram::kScreenItem));
    btst(Imm(1), Dn(1));
    if (!beq()) move<W>(Imm(1), AbsW(ram::kScreenItem));
    move<W>(AbsW(ram::kNumberTileBase), Dn(4));
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    mulu(Imm(kChoiceFrameStep), Dn(0));
    seq::inline_text(0x013DB0, 0x013DBE);
}

// The pick: 0 flips the choice, 1 keeps it.
void func_013E3C(void) {
    {
        Span span;
        moveq(kOutcomeColumns, Dn(0));
        moveq(kOutcomeRows, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x013E44, at_01CAF2)) return;
    move<W>(Imm(2), Dn(0));
    if (jsr_l(0x013E4E, at_01C09C)) return;
    move<W>(Dn(0), AbsW(ram::kCoinToss));
    eori<W>(1, Dn(0));
    eor<W>(Dn(0), AbsW(ram::kScreenItem));
    move<W>(AbsW(ram::kTallTextTileBase), Dn(4));
    if (jsr_l(0x013E64, at_01C672)) return;
    seq::inline_text(0x013E6A, 0x013E78);
}

// The outcome's rows of the picture, shown for 120 frames.
void func_013E78(void) {
    lea(AbsL(rom::kOutcomeTiles), An(0));
    seq::resource_map(rom::kOutcomePicture);
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kCoinToss), Dn(1));
    {
        Span span;
        addq<W>(1, Dn(1));
        mulu(Imm(kOutcomeRows), Dn(1));
        moveq(kOutcomeColumns, Dn(2));
        moveq(kOutcomeRows, Dn(3));
    }
    if (jsr_l(0x013E9C, at_01C690)) return;
    if (jsr_l(0x013EA2, at_01C71A)) return;
    move<W>(Imm(kOutcomeFrames), AbsW(ram::kScreenFrames));
    do {
        if (panel_frame(0x013EAE)) return;
        subq<W>(1, AbsW(ram::kScreenFrames));
    } while (bne());
    seq::inline_text(0x013ECE, 0x013EDC);
}

// The screen blanked; the name picture's tiles stand where the field
// picture's first window left the tile number.
void func_013EDC(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(28, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x013EE4, at_01CAF2)) return;
    move<W>(AbsW(ram::kSavedTileBase), Dn(4));
    seq::inline_text(0x013EEE, 0x013EFC);
}

void func_013EFC(void) {
    seq::resource_map(rom::kTitlePicture);
    lea(AbsW(rom::kNoTiles), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    if (jsr_l(0x013F16, at_01C79C)) return;
    seq::inline_text(0x013F1C, 0x013F2A);
}

void func_013F2A(void) {
    {
        Span span;
        moveq(18, Dn(0));
        moveq(4, Dn(1));
    }
    if (jsr_l(0x013F2E, at_01CB30)) return;
    seq::inline_text(0x013F34, 0x013F42);
}

// The chosen team's name, centred on the cursor by half its record.
void func_013F42(void) {
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    tst<W>(AbsW(ram::kScreenItem));
    if (!beq()) move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (jsr_l(0x013F52, at_0136CC)) return;
    move<W>(Ind(1), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (bsr_w(0x013F60, at_01480E)) return;
    seq::inline_text(0x013F64, 0x013F7E);
}

// A new menu sequence: every entry offered.
void func_013F7E(void) {
    clr<W>(AbsW(ram::kChoiceMask));
    fall_to(at_013F82);
}

// The menu for the side whose turn it is; a side without a pad takes the
// highlighted entry on its 120th frame. Left only through an entry's
// handler.
void func_013F82(void) {
    lea(AbsL(rom::kTossMenuList), An(0));
    lea(AbsL(at_01B672.address), An(1));  // the redraw hook: a bare return
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kChoiceMask), Dn(1));
    if (jsr_l(0x013F94, at_00F2B0)) return;
    clr<W>(AbsW(ram::kScreenFrames));
    for (;;) {
        if (panel_frame(0x013F9E)) return;
        move<W>(AbsW(ram::kScreenItem), Dn(0));
        addq<W>(1, Dn(0));
        if (jsr_l(0x013FBE, at_01B52E)) return;
        if (jsr_l(0x013FC4, at_01C218)) return;
        cmpi<W>(kNoPad, Dn(4));
        if (beq()) {
            addq<W>(1, AbsW(ram::kScreenFrames));
            cmpi<W>(kAutomaticChoice, AbsW(ram::kScreenFrames));
            if (beq()) bset(Imm(5), Dn(1));  // the select button
        }
        if (jsr_l(0x013FE4, at_00F30E)) return;
        bra();
    }
}

// The turn passes and the menu loop is left: its call of the list service
// and the service's call of the handler are dropped. Both chosen: back to
// whoever called the sequence; else the screen between the turns.
void func_014008(void) {
    eori<W>(1, AbsW(ram::kScreenItem));
    addq<L>(8, An(7));
    cmpi<W>(kBothChosen, AbsW(ram::kChoiceMask));
    if (b_to(kEq, at_00F79C)) return;
    seq::inline_text(0x01401A, 0x014028);
}

// The other side's turn, the entries taken staying hidden.
void func_01407C(void) { bra_to(at_013F82); }

}  // extern "C"
