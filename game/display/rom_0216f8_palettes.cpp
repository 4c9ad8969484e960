// Team palettes and the team colour: ROM $02225A-$022357 and $022BB2-$022BE1.
//
// The scene's palette lines: line 0 from the field graphics set of the first
// team, lines 2 and 3 from the two teams' palette blocks (each block holds
// two variants, and the two teams wear different ones), and colour 13 of
// line 0 in the first team's colour. Only palette_buffer is written; the
// upload to CRAM is the scene set-up's business.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSecondVariant = 32;
constexpr uint16_t kLastRound = 21;
constexpr uint16_t kFinalColour = 48;  // green 6 once doubled
// First teams that wear the second variant of their block.
constexpr uint16_t kSwappedTeams[] = {5, 13, 31, 48, 49, 50};

}  // namespace

extern "C" {

// Palette lines 2 and 3 from the two teams' blocks.
void func_02225A(void) {
    movem_to<L>(kD0 | kA0 | kA1 | kA2 | kA3, PreDec(7));
    if (bsr_s(0x02225E, at_02227C)) return;
    {
        Span span;
        lea(AbsW(ram::kPaletteLine2), An(2));
        lea(AbsW(ram::kPaletteLine3), An(3));
        moveq(7, Dn(0));
    }
    do {
        move<L>(PostInc(1), PostInc(2));
        move<L>(PostInc(0), PostInc(3));
    } while (dbf(Dn(0)));
    movem_from<L>(PostInc(7), kD0 | kA0 | kA1 | kA2 | kA3);
    rts();
}

// A1 = the first team's palette line, A0 = the second team's.
void func_02227C(void) {
    movem_to<L>(kD0 | kD1, PreDec(7));
    moveq(kSecondVariant, Dn(1));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    for (uint16_t team : kSwappedTeams) {
        cmpi<W>(team, Dn(0));
        if (beq()) goto chosen;
    }
    moveq(0, Dn(1));
chosen:
    if (bsr_s(0x0222AC, at_0222D2)) return;
    movea<L>(An(0), An(1));
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    eori<W>(kSecondVariant, Dn(1));  // the other variant
    if (bsr_s(0x0222B8, at_0222D2)) return;
    movem_from<L>(PostInc(7), kD0 | kD1);
    rts();
}

// A0 = variant D1.w of the palette block of team D0.w.
void func_0222D2(void) {
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsW(rom::kTeamTable), An(0));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 8), Dn(0));  // the team's graphics index
    {
        Span span;
        lsl<W>(Imm(6), Dn(0));
        lea(AbsL(rom::kTeamPalettes), An(0));
        adda<W>(Dn(0), An(0));
        adda<W>(Dn(1), An(0));
    }
    rts();
}

// Colour 13 of line 0 in the first team's colour.
void func_0222EE(void) {
    if (bsr_s(0x0222EE, at_0222F8)) return;
    move<W>(Dn(0), AbsW(ram::palette_colour(13)));
    rts();
}

// D0.w = the first team's colour as a VDP colour word; the last round of
// a season shows one colour for everybody.
void func_0222F8(void) {
    movem_to<L>(kD1 | kD2 | kA0, PreDec(7));
    lea(AbsW(rom::kTeamTable), An(0));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(1));
    {
        Span span;
        adda<W>(Dn(1), An(0));
        adda<W>(Dn(1), An(0));
        adda<W>(Dn(1), An(0));
        adda<W>(Dn(1), An(0));
    }
    movea<L>(Ind(0), An(0));
    move<W>(Disp(0, 8), Dn(0));
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        lea(AbsL(rom::kTeamColours), An(0));
    }
    move<W>(Idx(0, 0, Dn(0)), Dn(0));
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        cmpi<W>(kLastRound, AbsW(ram::kCurrentRound));
        if (!bne()) move<W>(Imm(kFinalColour), Dn(0));
    }
    {
        // Components 0-7 in red, green, blue order doubled into the VDP's
        // blue, green, red nibbles.
        Span span;
        add<W>(Dn(0), Dn(0));
        move<W>(Dn(0), Dn(1));
        andi<W>(0x00F0, Dn(1));
        move<W>(Dn(0), Dn(2));
        andi<W>(0x000F, Dn(2));
        lsl<W>(Imm(8), Dn(2));
        andi<W>(0x0F00, Dn(0));
        lsr<W>(Imm(8), Dn(0));
        or_<W>(Dn(2), Dn(0));
        or_<W>(Dn(1), Dn(0));
    }
    movem_from<L>(PostInc(7), kD1 | kD2 | kA0);
    rts();
}

// The scene's palette: field line, team lines, team colour.
void func_022BB2(void) {
    if (bsr_s(0x022BB2, at_022BBE)) return;
    if (bsr_w(0x022BB4, at_02225A)) return;
    bra_to(at_0222EE);
}

// Line 0 from the field graphics set chosen for the first team.
void func_022BBE(void) {
    movem_to<L>(kA0 | kA1 | kA2, PreDec(7));
    if (jsr_l(0x022BC2, at_014126)) return;
    lea(AbsW(ram::kPaletteBuffer), An(0));
    for (int i = 0; i < 8; ++i) move<L>(PostInc(2), PostInc(0));
    movem_from<L>(PostInc(7), kA0 | kA1 | kA2);
    rts();
}

}  // extern "C"
