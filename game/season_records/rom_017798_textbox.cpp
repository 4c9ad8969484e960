// The team texts of the interval screen's text box and a second copy of
// the box's steps that no routine enters: ROM $0178B2-$01797F.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

// The copy of the box set-up: scripts on, a fixed text pointer.
void func_0178B2(void) {
    move<W>(Imm(1), AbsW(ram::kScriptMode));
    move<W>(Imm(3), AbsW(ram::kTextBoxX));
    move<W>(Imm(3), AbsW(ram::kTextBoxY));
    move<W>(Imm(28), AbsW(ram::kTextBoxWidth));
    move<W>(Imm(5), AbsW(ram::kTextBoxHeight));
    clr<W>(AbsW(ram::kTextBoxColumn));
    move<W>(Imm(1), AbsW(ram::kTextBoxRow));
    move<L>(Imm(rom::kNoTiles), AbsW(ram::kTextBoxText));
    move<W>(Imm(15), AbsW(ram::kTextBoxPace));
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kTextBoxTimer));
    seq::end_with_inline_bsr(0x0178EE, at_01CCD4);
}

void func_0178FA(void) {
    moveq(30, Dn(0));
    moveq(8, Dn(1));
    if (jsr_l(0x0178FE, at_01CB30)) return;
    seq::end_with_inline_bsr(0x017904, at_01CCD4);
}

// The copy's typing: the fixed text, the second team's, the first team's,
// then the scripts reset every frame until a start press.
void func_01790E(void) {
    clr<W>(Dn(7));
    for (;;) {
        if (jsr_l(0x017910, at_0246C2)) return;
        if (jsr_l(0x017916, at_023570)) return;
        if (bsr_w(0x01791C, at_01715A)) return;
        if (bsr_w(0x017920, at_01C17E)) return;
        btst(Imm(7), Dn(1));
        if (!beq()) {
            if (jsr_l(0x01792A, at_02374E)) return;
            return rts();
        }
        movea<L>(AbsW(ram::kTextBoxText), An(0));
        tst<B>(Ind(0));
        if (bne()) continue;
        cmpi<W>(2, Dn(7));
        if (!bcs()) {
            if (jsr_l(0x01795E, at_02374E)) return;
            bra();
            continue;
        }
        move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
        tst<W>(Dn(7));
        if (!beq()) move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
        addq<W>(1, Dn(7));
        if (bsr_w(0x017956, at_017968)) return;
        bra();
    }
}

// The text of team D0.w into the box's text pointer: the one behind the
// team's number of zero bytes.
void func_017968(void) {
    lea(PcDisp(rom::kTeamTextList), An(0));
    for (;;) {
        tst<W>(Dn(0));
        if (beq()) break;
        for (;;) {
            tst<B>(PostInc(0));
            if (beq()) break;
            // An idle loop's back edge to the translation: the rest of the
            // line goes to the main fiber.
            recomp_irq_poll_yield();
        }
        subq<W>(1, Dn(0));
        bra();
    }
    move<L>(An(0), AbsW(ram::kTextBoxText));
    rts();
}

}  // extern "C"
