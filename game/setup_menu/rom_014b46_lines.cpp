// The set-up menu's page: the eight line routines, the list print and the
// line end they share, the season game of the mode line, the cursor step
// and the selection bar over the background. ROM $0153A8-$015919.
//
// A shown line is drawn at the cursor row and moves it two rows down; a
// hidden line draws nothing. When the selected line is hidden its routine
// continues at the key handler instead of returning, which drops the whole
// drawing and handles the same key again, so the cursor passes over it.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kRegisters = 0x7FFF;  // D0-D7/A0-A6
constexpr uint16_t kLabelColumn = 5;
constexpr uint16_t kValueColumn = 18;
constexpr uint16_t kLineEndColumn = 36;
constexpr uint16_t kLastRow = 23;  // the page ends above this row
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kNoSeason = 22;
constexpr uint16_t kFirstPlayoff = 18;
constexpr uint16_t kNoConditionField = 3;
constexpr uint16_t kValueChangeKeys = 0x000C;  // Left and Right

// The selected line's routine keeps the row of its line for the bar.
void keep_row_if_selected(uint16_t offset) {
    cmpi<W>(offset, Dn(7));
    if (!bne()) move<W>(AbsW(ram::kCursorRow), AbsL(ram::kMenuSelectedRow));
}

// A hidden line: nothing drawn; the selected one hands the key back.
void hidden(uint16_t offset) {
    cmpi<W>(offset, Dn(7));
    if (b_to(kEq, at_014EAE)) return;
    return rts();
}

// The label at column 5, printed from the record behind the call at site.
void label(uint32_t site) {
    move<W>(Imm(kLabelColumn), AbsW(ram::kCursorColumn));
    seq::inline_text_bsr(site);
}

// A list value: record D3 of the list at column 18.
void list_value(uint32_t list, uint32_t setting) {
    move<W>(Imm(kValueColumn), AbsW(ram::kCursorColumn));
    lea(AbsL(list), An(1));
    move<W>(AbsW(setting), Dn(3));
    return bra_to(at_015594);
}

// A window of the selection bar (D0, D2 set) on the selected row.
bool bar_window(uint32_t site) {
    move<W>(AbsL(ram::kMenuSelectedRow), AbsW(ram::kCursorRow));
    return jsr_l(site, at_01C79C);
}

}  // namespace

extern "C" {

// The cursor step: wraps below line 0 to line 7 and past line 7 to line 0.
void func_0153A8(void) {
    {
        Span span;
        move<W>(Dn(7), Dn(3));
        add<W>(Dn(0), Dn(7));
    }
    if (!bpl()) move<W>(Imm(14), Dn(7));
    cmpi<W>(16, Dn(7));
    if (!blt()) clr<W>(Dn(7));
    return rts();
}

// The selection marker: the registers are kept for its end.
void func_0153C0(void) {
    movem_to<L>(kRegisters, PreDec(7));
    seq::inline_text(0x0153C4, 0x0153CA);
}

// The background comes back above and below the selected row's two rows.
void func_0153D2(void) {
    seq::resource_map(rom::kMenuBackground);
    moveq(4, Dn(0));
    move<W>(AbsW(ram::kCursorRow), Dn(1));
    moveq(32, Dn(2));
    move<W>(AbsL(ram::kMenuSelectedRow), Dn(3));
    subi<W>(11, Dn(3));
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    moveq(0, Dn(5));
    lea(AbsW(rom::kNoTiles), An(2));
    if (jsr_l(0x015400, at_01C79C)) return;
    move<W>(Imm(4), AbsW(ram::kCursorColumn));
    move<W>(AbsL(ram::kMenuSelectedRow), Dn(1));
    addq<W>(2, Dn(1));
    move<W>(Dn(1), AbsW(ram::kCursorRow));
    {
        Span span;
        moveq(4, Dn(0));
        moveq(32, Dn(2));
        moveq(kLastRow, Dn(3));
        sub<W>(Dn(1), Dn(3));
    }
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    moveq(0, Dn(5));
    lea(AbsW(rom::kNoTiles), An(2));
    if (jsr_l(0x01543A, at_01C79C)) return;
    move<W>(AbsW(ram::kNumberTileBase), Dn(4));
    seq::inline_text(0x015446, 0x01544C);
}

// The bar in three windows; the registers of the page come back.
void func_015454(void) {
    seq::resource_map(rom::kMarkPicture);
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(1));
    move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(14, Dn(2));
    }
    if (bar_window(0x015476)) return;
    move<W>(Imm(kValueColumn), AbsW(ram::kCursorColumn));
    {
        Span span;
        moveq(1, Dn(0));
        moveq(4, Dn(2));
    }
    if (bar_window(0x01548C)) return;
    move<W>(Imm(22), AbsW(ram::kCursorColumn));
    moveq(1, Dn(0));
    move<W>(Ind(1), Dn(2));
    subq<W>(1, Dn(2));
    if (bar_window(0x0154A4)) return;
    movem_from<L>(PostInc(7), kRegisters);
    return rts();
}

// The page: the lines from the row the record leaves, then the rows below
// them emptied, then the selection marker.
void func_0154F0(void) { seq::inline_text_bsr(0x0154F0); }

void func_0154FC(void) {
    if (bsr_w(0x0154FC, at_015538)) return;
    if (bsr_w(0x015500, at_015688)) return;
    if (bsr_w(0x015504, at_015734)) return;
    if (bsr_w(0x015508, at_015778)) return;
    if (bsr_w(0x01550C, at_0157E6)) return;
    if (bsr_w(0x015510, at_0158AE)) return;
    if (bsr_w(0x015514, at_0158B8)) return;
    if (bsr_w(0x015518, at_0158C2)) return;
    clr<W>(AbsW(ram::kCursorColumn));
    {
        Span span;
        moveq(40, Dn(0));
        moveq(kLastRow, Dn(1));
    }
    sub<W>(AbsW(ram::kCursorRow), Dn(1));
    move<W>(Imm(kBlankTile), Dn(2));
    if (jsr_l(0x01552C, at_01CAF2)) return;
    return bra_to(at_0153C0);
}

// Line 0, the mode: no season data in the battery RAM, no season mode.
void func_015538(void) {
    tst<W>(Dn(7));
    if (!bne()) move<W>(AbsW(ram::kCursorRow), AbsL(ram::kMenuSelectedRow));
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        lea(AbsL(ram::kBatterySignature), An(0));
        movep_from<L>(Disp(0, 0), Dn(0));
        cmpi<L>(ram::kValidSignature, Dn(0));
        if (!beq()) clr<W>(AbsW(ram::kSetupMode));
    }
    move<W>(Imm(kLabelColumn), AbsW(ram::kCursorColumn));
    seq::inline_text_bsr(0x01556C);
}

void func_01557C(void) {
    move<W>(Imm(kValueColumn), AbsW(ram::kCursorColumn));
    lea(AbsL(rom::kModeTexts), An(1));
    move<W>(AbsW(ram::kSetupMode), Dn(3));
    cmpi<W>(1, Dn(3));
    if (b_to(kEq, at_0155BE)) return;
    return fall_to(at_015594);
}

// List print: record D3 of the list at A1.
void func_015594(void) {
    for (;;) {
        tst<W>(Dn(3));
        if (b_to(kEq, at_0155A0)) return;
        subq<W>(1, Dn(3));
        adda<W>(Ind(1), An(1));
        bra();
    }
}

void func_0155A0(void) {
    if (bsr_w(0x0155A0, at_01480E)) return;
    return fall_to(at_0155A4);
}

// Line end: the filler at least once and up to column 36, then two rows on.
void func_0155A4(void) { seq::inline_text_bsr(0x0155A4); }

void func_0155B0(void) {
    cmpi<W>(kLineEndColumn, AbsW(ram::kCursorColumn));
    if (b_to(kCs, at_0155A4)) return;
    addq<W>(2, AbsW(ram::kCursorRow));
    return rts();
}

// Mode 1: both teams from the next unplayed fixture of the current round.
// Without a current round the mode is not offered: a Left or Right on this
// line is handled once more and moves on; any other key would repeat at
// every drawing, so the line falls back to the plain game instead.
void func_0155BE(void) {
    cmpi<W>(kNoSeason, AbsW(ram::kCurrentRound));
    if (bcc()) {
        tst<W>(Dn(7));
        if (!bne()) {
            move<W>(AbsL(ram::kMenuKey), Dn(1));
            andi<W>(kValueChangeKeys, Dn(1));
            if (b_to(kNe, at_014EAE)) return;
        }
        clr<W>(AbsW(ram::kSetupMode));
        moveq(0, Dn(3));
        return bra_to(at_015594);
    }
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    if (jsr_l(0x0155C8, at_0115B8)) return;
    return fall_to(at_0155D0);
}

// The fixture's first team plays as the second record.
void func_0155D0(void) {
    do {
        {
            Span span;
            clr<W>(Dn(1));
            clr<W>(Dn(2));
        }
        move<B>(PostInc(0), Dn(1));
        move<B>(PostInc(0), Dn(2));
        move<W>(Dn(1), AbsW(ram::kSetupTeam2));
        move<W>(Dn(1), AbsW(ram::kTeamNumberSide2));
        move<W>(Dn(2), AbsW(ram::kSetupTeam1));
        move<W>(Dn(2), AbsW(ram::kTeamNumberSide1));
        cmpi<B>(0xFF, Ind(1));
        if (b_to(kEq, at_0155F6)) return;
        addq<L>(4, An(1));
        subq<W>(1, Dn(0));
    } while (bne());
    return fall_to(at_0155F6);
}

void func_0155F6(void) {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    return fall_to(at_015604);
}

void func_015604(void) {
    cmpi<W>(kFirstPlayoff, Dn(0));
    if (b_to(kCc, at_015622)) return;
    seq::inline_text_bsr(0x01560E);
}

void func_015620(void) { return bra_to(at_0155A4); }

void func_015622(void) { seq::inline_text_bsr(0x015622); }

void func_015636(void) { return bra_to(at_0155A4); }

// Line 1, the first team: shown in the plain game and modes 3 to 5.
void func_015688(void) {
    cmpi<W>(2, Dn(7));
    if (b_to(kNe, at_015698)) return;
    return fall_to(at_01568C);
}

void func_01568C(void) {
    move<W>(AbsW(ram::kCursorRow), AbsL(ram::kMenuSelectedRow));
    return fall_to(at_015698);
}

void func_015698(void) {
    tst<W>(AbsW(ram::kSetupMode));
    if (b_to(kEq, at_0156B4)) return;
    return fall_to(at_0156A0);
}

void func_0156A0(void) {
    cmpi<W>(3, AbsW(ram::kSetupMode));
    if (b_to(kCc, at_0156B4)) return;
    return hidden(2);
}

void func_0156B4(void) { label(0x0156BA); }

// Team names: the second record of the team's texts, then its suffix.
void func_0156CC(void) {
    move<W>(AbsW(ram::kSetupTeam1), Dn(3));
    return fall_to(at_0156D0);
}

void func_0156D0(void) {
    move<W>(Imm(kValueColumn), AbsW(ram::kCursorColumn));
    asl<W>(Imm(2), Dn(3));
    lea(AbsW(rom::kTeamTable), An(1));
    movea<L>(Idx(1, 0, Dn(3)), An(1));
    move<W>(Disp(1, 6), Dn(0));
    adda<W>(Disp(1, 2), An(1));
    adda<W>(Ind(1), An(1));
    return fall_to(at_0156EA);
}

void func_0156EA(void) {
    if (bsr_w(0x0156EA, at_01480E)) return;
    tst<W>(Dn(0));
    if (b_to(kEq, at_0155A4)) return;
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_01571A)) return;
    seq::inline_text(0x0156FA, 0x015700);
}

void func_015716(void) { return bra_to(at_0155A4); }

void func_01571A(void) { seq::inline_text_bsr(0x01571A); }

void func_015724(void) {
    moveq(2, Dn(1));
    if (bsr_w(0x015726, at_01CE5A)) return;
    if (bsr_w(0x01572A, at_01480E)) return;
    return bra_to(at_0155A4);
}

// Line 2, the second team: shown in the plain game only.
void func_015734(void) {
    keep_row_if_selected(4);
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) return hidden(4);
    label(0x01575C);
}

void func_015770(void) {
    move<W>(AbsW(ram::kSetupTeam2), Dn(3));
    return fall_to(at_015774);
}

void func_015774(void) { return bra_to(at_0156D0); }

// Line 3: always shown.
void func_015778(void) {
    keep_row_if_selected(6);
    label(0x01578E);
}

void func_0157A2(void) { list_value(rom::kClockTexts, ram::kSetupClock); }

// Line 4: the plain game on a field where the condition applies; hidden,
// it clears the condition.
void func_0157E6(void) {
    keep_row_if_selected(8);
    tst<W>(AbsW(ram::kSetupMode));
    if (b_to(kEq, at_015810)) return;
    return fall_to(at_0157FE);
}

void func_0157FE(void) {
    clr<W>(AbsW(ram::kFieldConditionSetting));
    clr<W>(AbsW(ram::kFieldCondition));
    return fall_to(at_01580A);
}

void func_01580A(void) { return hidden(8); }

void func_015810(void) {
    move<W>(AbsW(ram::kSetupTeam1), Dn(0));
    cmpi<W>(60, Dn(0));
    if (!blt()) {
        cmpi<W>(62, Dn(0));
        if (b_to(kLe, at_015856)) return;
    }
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 8), Dn(0));
    lea(AbsL(rom::kFieldCategories), An(0));
    cmpi<B>(kNoConditionField, Idx(0, 0, Dn(0)));
    if (b_to(kEq, at_0157FE)) return;
    return fall_to(at_015856);
}

void func_015856(void) { label(0x01585C); }

void func_015870(void) { list_value(rom::kConditionTexts, ram::kFieldConditionSetting); }

// Lines 5 and 6: never shown.
void func_0158AE(void) { hidden(10); }

void func_0158B8(void) { hidden(12); }

// Line 7: the season line of modes 1 (during the league rounds) and 2.
void func_0158C2(void) {
    cmpi<W>(14, Dn(7));
    if (b_to(kNe, at_0158D2)) return;
    move<W>(AbsW(ram::kCursorRow), AbsL(ram::kMenuSelectedRow));
    return fall_to(at_0158D2);
}

void func_0158D2(void) {
    move<W>(AbsW(ram::kSetupMode), Dn(0));
    cmpi<W>(1, Dn(0));
    if (b_to(kEq, at_0158F0)) return;
    cmpi<W>(2, Dn(0));
    if (b_to(kEq, at_0158F8)) return;
    return fall_to(at_0158E6);
}

void func_0158E6(void) { hidden(14); }

void func_0158F0(void) {
    cmpi<W>(kFirstPlayoff, AbsW(ram::kCurrentRound));
    if (b_to(kCc, at_0158E6)) return;
    return fall_to(at_0158F8);
}

void func_0158F8(void) { label(0x0158FE); }

void func_015914(void) { return bra_to(at_0155A4); }

}  // extern "C"
