// The start-up sequence after every reset: ROM $024014-$02426B.
//
// Eighteen routines that run one after another: screen 1 draws two
// pictures as bands of their tile maps on a cadence kept in D7 (a
// frame_counter value advanced by the step length, so a late step is made
// up by the next ones), holds the last one, and screen 2 shows one still
// picture until a button. Start held on any pad skips screen 1 at any of
// its pacing checks; screen 2 takes only new presses.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kInterruptsOn = 0x2500;
constexpr uint16_t kFadeFrames = 24;
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kHoldFrames = 120;
constexpr uint16_t kWaitPasses = 240;  // DBNE from 240: at most 241 passes

// A sound request: the number as a word on the stack, removed by the
// callee.
bool sound(uint32_t site, uint16_t number) {
    move<W>(Imm(number), PreDec(7));
    return jsr_l(site, at_01C128);
}

// A step of an animation: rows step x rows of the map over its full width
// at (10, row), from tile base; no tiles loaded again.
bool band(uint32_t picture, uint16_t row, uint16_t rows, uint32_t base, uint32_t site) {
    seq::animation_frame_at(picture, 10, row, rows, base);
    if (jsr_l(site, at_01C79C)) return true;
    addq<W>(1, Dn(6));
    return false;
}

// A pacing check: a frame, the pads, Start held; then whether the step
// length has passed since D7. Returns 1 to leave the routine (Start, the
// transfer stored), 0 while the step is not due yet, 2 when it is.
int pacing(uint32_t wait_site, uint16_t step) {
    if (jsr_l(wait_site, at_01715A)) return 1;
    if (jsr_l(wait_site + 6, at_01C19C)) return 1;
    btst(Imm(7), Dn(3));
    if (b_to(kNe, at_0241E8)) return 1;
    move<W>(AbsW(ram::kFrameCounter), Dn(0));
    sub<W>(Dn(7), Dn(0));
    cmpi<W>(step, Dn(0));
    return bcs() ? 0 : 2;
}

}  // namespace

extern "C" {

// Flags cleared, the handler stored, then the interrupts on: a vertical
// blank may be taken at the SR store.
void func_024014(void) {
    clr<W>(AbsW(ram::kDisplayFlags));
    move<L>(Imm(rom::kVblankHandler), AbsW(ram::kVblankVector));
    move_to_sr(Imm(kInterruptsOn));
    seq::resume_behind(jsr_l(0x024024, at_01C50E), 0x02402A);
}

void func_02403C(void) {
    if (jsr_l(0x02403C, at_01C650)) return;
    move<W>(Imm(1), Dn(4));
    move<W>(Dn(4), AbsW(ram::kSequenceTileBase1));
    seq::inline_text(0x02404A, 0x024050);
}

// Picture A: its map's top-left cell, all its tiles from tile 1 and its
// four palette lines, fading in from the next frame on.
void func_024058(void) {
    lea(AbsL(rom::kStartupPictureA), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsL(rom::kStartupPictureA + 8), An(2));
    seq::window_at(0, 0, 1, 1, 15);
    if (jsr_l(0x024074, at_01C79C)) return;
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    move<W>(Dn(4), AbsW(ram::kSequenceTileBase2));
    seq::inline_text(0x024084, 0x02408A);
}

// Picture B's tiles behind picture A's; no palette.
void func_024092(void) {
    seq::resource_map(rom::kStartupPictureB);
    lea(AbsL(rom::kStartupPictureB + 8), An(2));
    seq::window_at(0, 0, 1, 1, 0);
    if (jsr_l(0x0240AC, at_01C79C)) return;
    seq::inline_text(0x0240B2, 0x0240B8);
}

// 40 by 28 blank cells; the cadence starts now.
void func_0240C0(void) {
    {
        Span span;
        move<W>(Imm(40), Dn(0));
        move<W>(Imm(28), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x0240CC, at_01CAF2)) return;
    moveq(0, Dn(6));
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    fall_to(at_0240D8);
}

void func_0240D8(void) {
    cmpi<W>(9, Dn(6));
    if (!bne()) {
        if (sound(0x0240E4, 75)) return;
    }
    fall_to(at_0240EA);
}

void func_0240EA(void) {
    cmpi<W>(19, Dn(6));
    if (!bne()) {
        if (sound(0x0240F6, 76)) return;
    }
    fall_to(at_0240FC);
}

// Picture A's step k: map rows 8k to 8k + 7 at (10, 7).
void func_0240FC(void) {
    if (band(rom::kStartupPictureA, 7, 8, ram::kSequenceTileBase1, 0x024128)) return;
    fall_to(at_024130);
}

// A step every 4 frames; after 20 steps picture B's animation.
void func_024130(void) {
    for (;;) {
        const int due = pacing(0x024130, 4);
        if (due == 1) return;
        if (due == 2) break;
    }
    addq<W>(4, Dn(7));
    cmpi<W>(20, Dn(6));
    if (b_to(kCs, at_0240D8)) return;
    moveq(0, Dn(6));
    fall_to(at_02415A);
}

void func_02415A(void) {
    cmpi<W>(9, Dn(6));
    if (!bne()) {
        if (sound(0x024166, 77)) return;
    }
    fall_to(at_02416C);
}

// Picture B's step k: map rows 5k to 5k + 4 at (10, 15).
void func_02416C(void) {
    if (band(rom::kStartupPictureB, 15, 5, ram::kSequenceTileBase2, 0x024198)) return;
    fall_to(at_0241A0);
}

// A step every 3 frames; after 10 steps the hold.
void func_0241A0(void) {
    for (;;) {
        const int due = pacing(0x0241A0, 3);
        if (due == 1) return;
        if (due == 2) break;
    }
    addq<W>(3, Dn(7));
    cmpi<W>(10, Dn(6));
    if (b_to(kCs, at_02415A)) return;
    fall_to(at_0241C8);
}

// The hold ends when exactly 120 frames have passed since D7: an equality
// test, as in the game.
void func_0241C8(void) {
    for (;;) {
        if (jsr_l(0x0241C8, at_01715A)) return;
        if (jsr_l(0x0241CE, at_01C19C)) return;
        btst(Imm(7), Dn(3));
        if (!beq()) break;
        move<W>(AbsW(ram::kFrameCounter), Dn(0));
        sub<W>(Dn(7), Dn(0));
        cmpi<W>(kHoldFrames, Dn(0));
        if (beq()) break;
        bra();
    }
    fall_to(at_0241E8);
}

// Screen 2: black at once, no fade-out.
void func_0241E8(void) { seq::resume_behind(jsr_l(0x0241E8, at_01C50E), 0x0241EE); }

void func_024200(void) {
    if (jsr_l(0x024200, at_01C650)) return;
    seq::inline_text_bsr(0x024206);
}

// Picture C whole, its tiles from tile 1 and its palette.
void func_024212(void) {
    lea(AbsL(rom::kStartupPictureC), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsL(rom::kStartupPictureC + 8), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    {
        Span span;
        moveq(1, Dn(4));
        moveq(15, Dn(5));
    }
    if (jsr_l(0x02422E, at_01C79C)) return;
    seq::inline_text(0x024234, 0x02423A);
}

void func_024242(void) {
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    move<W>(Imm(kWaitPasses), Dn(6));
    fall_to(at_024258);
}

// Until a new press or an auto-repeated direction on any pad, at most 241
// frames; then back to the reset routine.
void func_024258(void) {
    do {
        if (jsr_l(0x024258, at_01715A)) return;
        if (jsr_l(0x02425E, at_01C17E)) return;
        tst<W>(Dn(1));
    } while (dbcc(kNe, Dn(6)));
    rts();
}

}  // extern "C"
