// The interval screen before a game, between periods and after the game,
// and the timed list-menu loop that ends it: ROM $019752-$01997F and
// $019F52-$019F9D.
//
// The front end's picture screen with its scripts, a typed text box (before
// the game only: an introduction and a text for each team), then a list
// menu that the player or a timeout of a minute ends. The period word picks
// the sounds, the waits, the list and the entries it hides.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kIntervalSound = 0x51;
constexpr uint16_t kGameOverSound = 0x3D;
constexpr uint16_t kHalfTimeSound = 0x3F;
constexpr uint16_t kScriptDelay = 30;
constexpr uint16_t kSecondPeriodOver = 2;
constexpr uint16_t kExtraPeriodCondition = 4;
constexpr uint16_t kGameOver = 5;
constexpr uint16_t kBracketRounds = 18;
constexpr uint16_t kMenuFrames = 3600;
constexpr uint16_t kMenuSaved = kD4 | kD5 | kD6 | kD7 | kA0 | kA1 | kA2 | kA3;

// One typed text to its end, a frame a step; true when a pad's start bit
// cut it short (or the routine must return at once: *leave).
bool type_text(uint32_t site, bool *leave) {
    do {
        if (jsr_l(site, at_0246C2)) return *leave = true;
        moveq(0, Dn(0));
        if (bsr_w(site + 8, at_019968)) return *leave = true;
        btst(Imm(7), Dn(1));
        if (bne()) return true;
        movea<L>(AbsW(ram::kTextBoxText), An(0));
        tst<B>(Ind(0));
    } while (bne());
    return false;
}

}  // namespace

extern "C" {

// After a period: sound 81 first.
void func_019752(void) {
    move<W>(Imm(kIntervalSound), PreDec(7));
    fall_to(at_019756);
}

void func_019756(void) {
    if (bsr_w(0x019756, at_01C154)) return;
    fall_to(at_01975A);
}

// Before a game: the picture screen with the game's vertical blank.
void func_01975A(void) {
    bset(Imm(3), AbsW(ram::kMenuFlags));
    bset(Imm(5), AbsW(ram::kViewFlags));
    move<L>(Imm(rom::kVblankHandler), AbsW(ram::kVblankVector));
    if (jsr_l(0x01976E, at_0237E2)) return;
    move<W>(Imm(1), AbsW(ram::kScriptMode));
    cmpi<W>(kSecondPeriodOver, AbsW(ram::kPeriod));
    fall_to(at_019782);
}

void func_019782(void) {
    if (b_to(kEq, at_0197A6)) return;
    cmpi<W>(kGameOver, AbsW(ram::kPeriod));
    if (b_to(kNe, at_0197BA)) return;
    move<W>(Imm(kGameOverSound), PreDec(7));
    fall_to(at_019794);
}

void func_019794(void) {
    if (bsr_w(0x019794, at_01C128)) return;
    move<W>(Imm(kScriptDelay), Dn(0));
    fall_to(at_01979C);
}

void func_01979C(void) {
    if (jsr_l(0x01979C, at_0239BC)) return;
    bra_to(at_0197BA);
}

void func_0197A6(void) {
    move<W>(Imm(kHalfTimeSound), PreDec(7));
    fall_to(at_0197AA);
}

void func_0197AA(void) {
    if (jsr_l(0x0197AA, at_01C128)) return;
    move<W>(Imm(kScriptDelay), Dn(0));
    if (jsr_l(0x0197B4, at_0239BC)) return;
    fall_to(at_0197BA);
}

// The text box of the introduction.
void func_0197BA(void) {
    move<W>(Imm(3), AbsW(ram::kTextBoxX));
    move<W>(Imm(3), AbsW(ram::kTextBoxY));
    move<W>(Imm(28), AbsW(ram::kTextBoxWidth));
    move<W>(Imm(5), AbsW(ram::kTextBoxHeight));
    clr<W>(AbsW(ram::kTextBoxColumn));
    move<W>(Imm(1), AbsW(ram::kTextBoxRow));
    move<L>(Imm(rom::kIntroText), AbsW(ram::kTextBoxText));
    cmpi<W>(kExtraPeriodCondition, AbsW(ram::kFieldCondition));
    if (beq()) move<L>(Imm(rom::kSecondIntroText), AbsW(ram::kTextBoxText));
    fall_to(at_0197F6);
}

void func_0197F6(void) {
    move<W>(Imm(15), AbsW(ram::kTextBoxPace));
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kTextBoxTimer));
    seq::end_with_inline_bsr(0x019802, at_01CCD4);
}

void func_01980E(void) {
    moveq(30, Dn(0));
    moveq(8, Dn(1));
    if (jsr_l(0x019812, at_01CB30)) return;
    seq::end_with_inline_bsr(0x019818, at_01CCD4);
}

// Before the game the texts are typed: the introduction, the second team's
// text, the first team's, then a pause of a second; a start press skips the
// rest.
void func_019822(void) {
    tst<W>(AbsW(ram::kPeriod));
    if (beq()) {
        bool leave = false;
        bool skipped = type_text(0x019828, &leave);
        if (leave) return;
        if (!skipped) {
            move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
            if (jsr_l(0x019848, at_017968)) return;
            skipped = type_text(0x01984E, &leave);
            if (leave) return;
        }
        if (!skipped) {
            move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
            if (jsr_l(0x01986E, at_017968)) return;
            skipped = type_text(0x019874, &leave);
            if (leave) return;
        }
        if (!skipped) {
            move<W>(Imm(60), Dn(0));
            if (bsr_w(0x019892, at_019968)) return;
        }
    }
    seq::end_with_inline_bsr(0x019896, at_01CCD4);
}

// The box's area cleared, then the wait of the period.
void func_0198A2(void) {
    moveq(40, Dn(0));
    moveq(10, Dn(1));
    move<W>(Imm(0x07FF), Dn(2));
    if (bsr_w(0x0198AA, at_01CAF2)) return;
    move<W>(Imm(20), Dn(0));
    cmpi<W>(kSecondPeriodOver, AbsW(ram::kPeriod));
    if (beq()) move<W>(Imm(110), Dn(0));
    fall_to(at_0198C0);
}

void func_0198C0(void) {
    cmpi<W>(kGameOver, AbsW(ram::kPeriod));
    if (beq()) move<W>(Imm(280), Dn(0));
    fall_to(at_0198CE);
}

// The list, with the entries the period hides.
void func_0198CE(void) {
    if (bsr_w(0x0198CE, at_019968)) return;
    if (jsr_l(0x0198D2, at_02374E)) return;
    lea(AbsL(rom::kIntervalPlayList), An(0));
    lea(AbsL(at_01B672.address), An(1));  // the redraw hook: a bare return
    clr<W>(Dn(0));
    move<W>(Imm(0x0007), Dn(1));
    tst<W>(AbsW(ram::kPeriod));
    if (beq()) move<W>(Imm(0x0028), Dn(1));
    fall_to(at_0198F6);
}

void func_0198F6(void) {
    tst<W>(AbsW(ram::kSetupMode));
    if (beq()) bset(Imm(7), Dn(1));
    fall_to(at_019902);
}

void func_019902(void) {
    tst<W>(AbsW(ram::kSetupMode));
    if (b_to(kEq, at_019914)) return;
    cmpi<W>(kBracketRounds, AbsW(ram::kCurrentRound));
    if (b_to(kCc, at_019918)) return;
    fall_to(at_019914);
}

void func_019914(void) {
    ori<W>(0x0040, Dn(1));
    fall_to(at_019918);
}

void func_019918(void) {
    cmpi<W>(kGameOver, AbsW(ram::kPeriod));
    if (b_to(kCs, at_019938)) return;
    lea(AbsL(rom::kGameOverList), An(0));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    tst<W>(AbsW(ram::kSetupMode));
    if (beq()) move<W>(Imm(0x0020), Dn(1));
    fall_to(at_019938);
}

void func_019938(void) {
    if (jsr_l(0x019938, at_00F2B0)) return;
    move<L>(Imm(rom::kIntervalRedraw), AbsL(ram::kMenuBackdrop));
    move<W>(Imm(kMenuFrames), Dn(0));
    if (bsr_w(0x01994C, at_019F52)) return;
    clr<W>(AbsW(ram::kDisplayFlags));
    bclr(Imm(3), AbsW(ram::kMenuFlags));
    bclr(Imm(5), AbsW(ram::kViewFlags));
    rts();
}

// Every redraw of the list menu sets the picture screen up again.
void func_019962(void) { jmp_l(at_0237E2); }

// Up to D0.w + 1 frames of screen script, ended early by any pad bits (D1).
void func_019968(void) {
    do {
        if (jsr_l(0x019968, at_023570)) return;
        if (bsr_w(0x01996E, at_01715A)) return;
        if (bsr_w(0x019972, at_01C17E)) return;
        tst<W>(Dn(1));
        if (bne()) return rts();
    } while (dbf(Dn(0)));
    rts();
}

// The list menu already drawn, run for D0.w + 1 frames at most: the first
// pad with input, from pad 3 down, goes to the menu's input step.
void func_019F52(void) {
    movem_to<L>(kMenuSaved, PreDec(7));
    move<W>(Dn(0), PreDec(7));
    for (;;) {
        if (jsr_l(0x019F58, at_023570)) return;
        moveq(3, Dn(4));
        bool input = false;
        do {
            move<W>(Dn(4), AbsW(ram::kMenuPad));
            if (jsr_l(0x019F64, at_01C250)) return;
            if (jsr_l(0x019F6A, at_01C218)) return;
            tst<W>(Dn(1));
            if (bne()) {
                input = true;
                break;
            }
        } while (dbf(Dn(4)));
        if (input) {
            if (jsr_l(0x019F78, at_00F30E)) return;
            if (beq()) {
                bset(Imm(7), Dn(1));
                break;
            }
        } else {
            bra();
        }
        move<W>(AbsW(ram::kFrameCounter), Dn(0));
        do {
            cmp<W>(AbsW(ram::kFrameCounter), Dn(0));
        } while (beq());
        subq<W>(1, Ind(7));
        if (!bpl()) break;
    }
    addq<L>(2, An(7));
    movem_from<L>(PostInc(7), kMenuSaved);
    rts();
}

}  // extern "C"
