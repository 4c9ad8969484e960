// The drive page of the list menus: ROM $01654E-$016929.
//
// The summary draws the header band and the picture of the team with the
// ball, tallies the drive's plays by kind and prints the drive time; the log
// page behind it shows six plays at a time, each with its kind, its gain and
// a bar over the field strip, scrolls them with Up and Down, pans the lower
// band with Left and Right and leaves on Start. Every piece after an inline
// text is an entry of its own, resumed behind the text's record.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kBandLines = 144;       // lines 80..223
constexpr uint16_t kBandFloor = 0xFF40;    // a band offset must stay above this (unsigned)
constexpr int16_t kAlignmentLimit = -191;  // the most the opening alignment moves
constexpr int8_t kShownRows = 6;
constexpr uint8_t kForwardStep = 9;    // a whole 8-pixel step of a forward bar
constexpr uint8_t kForwardRest = 1;    // 1..8: the forward bar's last part
constexpr uint8_t kBackwardRest = 10;  // 10..17: the backward bar's first part
constexpr uint8_t kBackwardStep = 18;  // a whole 8-pixel step of a backward bar

}  // namespace

extern "C" {

// Drive summary: the header band, then the team with the ball. The next
// free tile was left on the stack by the code that came here.
void func_01654E(void) {
    lea(AbsL(rom::kHeaderBand), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(1), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    clr<W>(Dn(0));
    {
        Span span;
        move<W>(Imm(16), Dn(1));
        move<W>(Imm(31), Dn(2));
        move<W>(Imm(3), Dn(3));
    }
    move<W>(AbsW(ram::kFrameTileBase), Dn(4));
    clr<W>(Dn(5));
    if (jsr_l(0x016574, at_01C79C)) return;
    move<W>(PostInc(7), Dn(4));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    tst<W>(AbsW(ram::kDriveLog));  // bit 15 of the first entry: the second side had the ball
    if (!bpl()) move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    seq::inline_text_bsr(0x01658A);
}

// The team's picture: its name strip, map rows 6 and 7, in palette line 3.
void func_016598(void) {
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 8), Dn(0));
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    lea(AbsL(rom::kTeamPictureTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(An(0), An(1));
    lea(Disp(0, 8), An(2));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -96), An(0));  // line 3 takes the first colours
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(6, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(2, Dn(3));
        moveq(8, Dn(5));
    }
    if (jsr_l(0x0165D0, at_01C79C)) return;
    seq::inline_text_bsr(0x0165D6);
}

// The tally: plays and yards per kind and in total, four slots on the stack
// that the table's rows pop again.
void func_0165EE(void) {
    clr<L>(PreDec(7));
    clr<L>(PreDec(7));
    clr<L>(PreDec(7));
    clr<L>(PreDec(7));
    lea(AbsW(ram::kDriveLog), An(0));
    move<W>(AbsW(ram::kDriveLogCount), Dn(0));
    bra();
    while (dbf(Dn(0))) {
        move<B>(Disp(0, 3), Dn(1));
        sub<B>(Disp(0, 1), Dn(1));
        ext<W>(Dn(1));
        moveq(0, Dn(2));
        move<B>(Disp(0, 2), Dn(2));
        // A kind past the three slots would count into the words above the
        // tally (the caller's return addresses): it counts in the total only.
        cmpi<B>(2, Dn(2));
        if (!bhi()) {
            {
                Span span;
                add<W>(Dn(2), Dn(2));
                add<W>(Dn(2), Dn(2));
            }
            addq<W>(1, Idx(7, 0, Dn(2)));
            add<W>(Dn(1), Idx(7, 2, Dn(2)));
        }
        addq<W>(1, Disp(7, 12));
        add<W>(Dn(1), Disp(7, 14));
        addq<W>(2, An(0));
    }
    moveq(3, Dn(3));
    lea(PcDisp(rom::kSummaryTexts), An(3));
    do {
        movea<L>(An(3), An(1));
        if (jsr_l(0x016638, at_01480E)) return;
        movea<L>(An(1), An(3));
        move<W>(PostInc(7), Dn(0));
        moveq(3, Dn(1));
        if (jsr_l(0x016644, at_01CE5A)) return;
        if (jsr_l(0x01664A, at_01480E)) return;
        move<W>(Imm(18), AbsW(ram::kCursorColumn));
        move<W>(PostInc(7), Dn(0));
        if (jsr_l(0x016658, at_01CE5A)) return;
        if (jsr_l(0x01665E, at_01480E)) return;
    } while (dbf(Dn(3)));
    seq::inline_text_bsr(0x016668);
}

// The drive time as minutes and seconds.
void func_016684(void) {
    move<W>(AbsW(ram::kSeconds), Dn(0));
    if (jsr_l(0x016688, at_01CD94)) return;
    if (jsr_l(0x01668E, at_01480E)) return;
    seq::inline_text_bsr(0x016694);
}

// Drive log page: the field strip, the newest six plays, the band aligned
// under row 16, then a frame loop until Start.
void func_01669E(void) {
    seq::whole_picture(rom::kFieldResource, 7);
    if (jsr_l(0x0166B8, at_01C79C)) return;
    lea(AbsW(ram::kHscrollBuffer), An(0));
    moveq(80, Dn(0));
    do {
        clr<L>(PostInc(0));
    } while (dbf(Dn(0)));
    move<W>(AbsW(ram::kDriveLogCount), Dn(5));
    subq<W>(kShownRows, Dn(5));
    if (!bpl()) moveq(0, Dn(5));
    if (bsr_w(0x0166D4, at_0167F0)) return;
    moveq(8, Dn(0));
    sub<W>(AbsW(ram::kDriveAlignLine), Dn(0));
    if (!bmi()) moveq(0, Dn(0));
    cmpi<W>(static_cast<uint16_t>(kAlignmentLimit), Dn(0));
    if (!bgt()) move<W>(Imm(static_cast<uint16_t>(kAlignmentLimit)), Dn(0));
    if (bsr_s(0x0166EC, at_016740)) return;
    move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
    for (;;) {
        if (jsr_l(0x0166F4, at_01715A)) return;
        if (jsr_l(0x0166FA, at_017148)) return;
        if (jsr_l(0x016700, at_01C1C4)) return;
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_017142)) return;
        if (bsr_s(0x01670E, at_016718)) return;
        bra();
    }
}

// Up and Down: a row step of +1 (Down wins) or -1.
void func_016718(void) {
    moveq(1, Dn(0));
    btst(Imm(1), Dn(1));
    if (b_to(kNe, at_0167DC)) return;
    moveq(-1, Dn(0));
    btst(Imm(0), Dn(1));
    if (b_to(kNe, at_0167DC)) return;
    fall_to(at_01672C);
}

// A row step within 0..count - 6 redraws the rows; any other falls through
// to the band keys.
void func_0167DC(void) {
    add<W>(Dn(5), Dn(0));
    if (b_to(kMi, at_01672C)) return;
    move<W>(AbsW(ram::kDriveLogCount), Dn(1));
    subq<W>(kShownRows, Dn(1));
    cmp<W>(Dn(1), Dn(0));
    if (b_to(kGt, at_01672C)) return;
    move<W>(Dn(0), Dn(5));
    fall_to(at_0167F0);
}

// Left and Right held: the band moves 2 pixels a frame (Left wins).
void func_01672C(void) {
    btst(Imm(2), Dn(3));
    if (!beq()) {
        moveq(2, Dn(0));
        bra_to(at_016740);
        return;
    }
    btst(Imm(3), Dn(3));
    if (b_to(kEq, at_01B672)) return;
    moveq(-2, Dn(0));
    fall_to(at_016740);
}

// Band shift by D0: refused unless the new offset lies in -191..-1.
void func_016740(void) {
    move<W>(AbsW(ram::kDriveBandLine), Dn(1));
    add<W>(Dn(0), Dn(1));
    cmpi<W>(kBandFloor, Dn(1));
    if (bls()) return rts();  // the return at the end of the upload request
    lea(AbsW(ram::kDriveBandLine), An(0));
    move<W>(Imm(kBandLines - 1), Dn(1));
    do {
        add<W>(Dn(0), PostInc(0));
        add<W>(Dn(0), PostInc(0));
    } while (dbf(Dn(1)));
    fall_to(at_01675C);
}

// Asks the vertical blank for the scroll table upload.
void func_01675C(void) {
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    bset(Imm(6), AbsW(ram::kDisplayFlags));
    rts();
}

// Drive log list: the band lines back to line 80's offset, then the rows.
void func_0167F0(void) {
    lea(AbsW(ram::kDriveBandLine), An(0));
    move<L>(Ind(0), Dn(0));
    move<W>(Imm(kBandLines - 1), Dn(1));
    do {
        move<L>(Dn(0), PostInc(0));
    } while (dbf(Dn(1)));
    seq::inline_text_bsr(0x016800);
}

// The six rows cleared; D6 = the rows to draw.
void func_01680C(void) {
    {
        Span span;
        moveq(64, Dn(0));
        moveq(kShownRows, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x016814, at_01CAF2)) return;
    move<W>(AbsW(ram::kDriveLogCount), Dn(6));
    sub<W>(Dn(5), Dn(6));
    cmpi<W>(kShownRows, Dn(6));
    if (!bls()) moveq(kShownRows, Dn(6));
    fall_to(at_016828);
}

void func_016828(void) {
    lea(AbsW(ram::kDriveLog), An(4));
    {
        Span span;
        adda<W>(Dn(5), An(4));
        adda<W>(Dn(5), An(4));
    }
    seq::inline_text_bsr(0x016830);
}

// The row loop tests first.
void func_01683C(void) { bra_to(at_0168E8); }

// One row: the play's kind and gain.
void func_016840(void) {
    moveq(0, Dn(0));
    move<B>(Ind(4), Dn(0));
    lea(AbsL(rom::kPlayKindTexts), An(1));
    if (bsr_w(0x01684A, at_01CCBE)) return;
    move<B>(Disp(4, 1), Dn(0));
    sub<B>(Disp(4, -1), Dn(0));
    ext<W>(Dn(0));
    if (bsr_w(0x016858, at_01CE12)) return;
    if (bsr_w(0x01685C, at_01CCFA)) return;
    seq::inline_text_bsr(0x016860);
}

// The row's bar: its row's scroll word moves to the previous position (16/5
// pixels per yard); a backward bar is drawn from its far end.
void func_01686E(void) {
    move<W>(AbsW(ram::kCursorRow), Dn(0));
    lsl<W>(Imm(5), Dn(0));
    lea(AbsW(ram::kHscrollBuffer), An(0));
    adda<W>(Dn(0), An(0));
    moveq(0, Dn(0));
    move<B>(Disp(4, -1), Dn(0));
    lsl<W>(Imm(4), Dn(0));
    divu(Imm(5), Dn(0), 0x016882);
    add<W>(Dn(0), Ind(0));
    move<B>(Disp(4, 1), Dn(1));
    sub<B>(Disp(4, -1), Dn(1));
    {
        Span span;
        ext<W>(Dn(1));
        asl<W>(Imm(4), Dn(1));
        ext<L>(Dn(1));
    }
    divs(Imm(5), Dn(1), 0x016896);
    lea(AbsW(ram::kBarGlyphs), An(1));
    tst<W>(Dn(1));
    if (!bmi()) {
        {
            Span span;
            move<W>(Dn(1), Dn(0));
            lsr<W>(Imm(3), Dn(0));
        }
        bra();
        while (dbf(Dn(0))) move<B>(Imm(kForwardStep), PostInc(1));
        {
            Span span;
            andi<W>(7, Dn(1));
            addq<W>(kForwardRest, Dn(1));
        }
        move<B>(Dn(1), PostInc(1));
        bra();
    } else {
        {
            Span span;
            neg<W>(Dn(1));
            move<W>(Dn(1), Dn(0));
            andi<W>(7, Dn(0));
            addi<W>(kBackwardRest, Dn(0));
        }
        move<B>(Dn(0), PostInc(1));
        {
            Span span;
            lsr<W>(Imm(3), Dn(1));
            move<W>(Dn(1), Dn(0));
            addq<W>(1, Dn(0));
            lsl<W>(Imm(3), Dn(0));
        }
        sub<W>(Dn(0), Ind(0));
        bra();
        while (dbf(Dn(1))) move<B>(Imm(kBackwardStep), PostInc(1));
    }
    // The record's length: up to A1, made even.
    move<W>(An(1), Dn(2));
    subi<W>(ram::kBarLength & 0xFFFF, Dn(2));
    btst(Imm(0), Dn(2));
    if (!beq()) {
        clr<B>(PostInc(1));
        addq<W>(1, Dn(2));
    }
    move<W>(Dn(2), AbsW(ram::kBarLength));
    lea(AbsW(ram::kBarLength), An(1));
    if (bsr_w(0x0168E4, at_01480E)) return;
    fall_to(at_0168E8);
}

// The loop's test, then the mark with D0, D1 and A1 kept around it.
void func_0168E8(void) {
    addq<W>(2, An(4));
    if (dbcc_to(kF, Dn(6), at_016840)) return;
    movem_to<L>(kD0 | kD1 | kA1, PreDec(7));
    seq::inline_text_bsr(0x0168F2);
}

// The scroll mark: bit 1 later plays below, bit 0 earlier plays above.
void func_0168FE(void) {
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kDriveLogCount), Dn(1));
    subq<W>(kShownRows, Dn(1));
    cmp<W>(Dn(1), Dn(5));
    if (!bge()) moveq(2, Dn(0));
    tst<W>(Dn(5));
    if (!beq()) addq<W>(1, Dn(0));
    lea(AbsL(rom::kScrollMarks), An(1));
    if (bsr_w(0x01691A, at_01CCBE)) return;
    movem_from<L>(PostInc(7), kD0 | kD1 | kA1);
    bra_to(at_01675C);
}

}  // extern "C"
