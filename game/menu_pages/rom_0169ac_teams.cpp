// Team pages of the list menus: ROM $0169AC-$016ACD, $016BA0-$016BF1 and
// $016FE0-$017007.
//
// The picture pair puts the two teams' name strips side by side under a
// strip of the header band, the second team's first and the first team's
// to its left; the comparison table prints a label and both teams' values
// per row of a list whose rows name their own value routines; the position
// mark tells whether a list can still move back or forward. The code behind
// the strips' tile blocks, the table's value routines and the part in front
// of the mark are the cartridge's own and run where the dispatch finds them.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kScreenColumns = 40;
constexpr uint16_t kFirstValueColumn = 23;
constexpr uint16_t kSecondValueColumn = 35;
constexpr int16_t kRecordDistance = 104;  // from the first team_record to the second

// The team's picture_resource R in A0, A1 = R, R + 8 pushed, A2 the empty
// descriptor; then A0 = the palette data less palette_back (the line the
// first colours go to) and A1 = the tile map.
void team_picture(uint32_t team_number, int16_t palette_back) {
    move<W>(AbsW(team_number), Dn(0));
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
    move<L>(An(2), PreDec(7));
    lea(AbsW(rom::kNoTiles), An(2));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -palette_back), An(0));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(6, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        move<W>(Dn(2), Dn(5));
        lsr<W>(Imm(1), Dn(5));
    }
    sub<W>(Dn(5), AbsW(ram::kCursorColumn));
}

}  // namespace

extern "C" {

// Picture pair: map rows 24..26 of the header band in palette line 1.
void func_0169AC(void) {
    lea(AbsL(rom::kHeaderBand), An(0));
    {
        Span span;
        movea<L>(An(0), An(1));
        movea<L>(An(0), An(2));
    }
    adda<L>(PostInc(2), An(0));
    adda<L>(PostInc(2), An(1));
    clr<W>(Dn(0));
    {
        Span span;
        move<W>(Imm(24), Dn(1));
        move<W>(Imm(26), Dn(2));
        move<W>(Imm(3), Dn(3));
        move<W>(Imm(2), Dn(5));
    }
    lea(Disp(0, -32), An(0));
    if (jsr_l(0x0169D0, at_01C79C)) return;
    seq::inline_text_bsr(0x0169D6);
}

// The second team's strip, centred on the cursor and then moved left at
// least one column until it ends in column 39; D7 = its first column.
void func_0169E2(void) {
    team_picture(ram::kTeamNumberSide2, 96);
    do {
        subq<W>(1, AbsW(ram::kCursorColumn));
        move<W>(AbsW(ram::kCursorColumn), Dn(5));
        add<W>(Dn(2), Dn(5));
        cmpi<W>(kScreenColumns, Dn(5));
    } while (bcc());
    {
        Span span;
        moveq(2, Dn(3));
        moveq(8, Dn(5));
    }
    move<W>(AbsW(ram::kCursorColumn), Dn(7));
    if (jsr_l(0x016A40, at_01C79C)) return;
    movea<L>(PostInc(7), An(2));
    seq::resume_behind(bsr_w(0x016A48, at_01C820), 0x016A4C);
}

// The first team's strip in palette line 2, left of the second with one
// column free between them.
void func_016A60(void) {
    team_picture(ram::kTeamNumberSide1, 64);
    do {
        subq<W>(1, AbsW(ram::kCursorColumn));
        move<W>(AbsW(ram::kCursorColumn), Dn(5));
        {
            Span span;
            add<W>(Dn(2), Dn(5));
            addq<W>(1, Dn(5));
            cmp<W>(Dn(5), Dn(7));
        }
    } while (blt());
    {
        Span span;
        moveq(2, Dn(3));
        moveq(4, Dn(5));
    }
    if (jsr_l(0x016ABA, at_01C79C)) return;
    movea<L>(PostInc(7), An(2));
    seq::resume_behind(bsr_w(0x016AC2, at_01C820), 0x016AC6);
}

// Team comparison table: every row's label, then its value for the first
// team in column 23 and for the second in column 35.
void func_016BA0(void) {
    lea(AbsL(rom::kComparisonRows), An(1));
    do {
        if (jsr_l(0x016BA6, at_01480E)) return;
        movea<L>(An(1), An(0));
        move<W>(Imm(kFirstValueColumn), AbsW(ram::kCursorColumn));
        lea(AbsW(ram::kTeamRecordSide1), An(2));
        if (bsr_w(0x016BB8, at_016BD2)) return;
        move<W>(Imm(kSecondValueColumn), AbsW(ram::kCursorColumn));
        lea(Disp(2, kRecordDistance), An(2));
        if (bsr_w(0x016BC6, at_016BD2)) return;
        movea<L>(An(3), An(1));
        tst<W>(Ind(1));
    } while (bpl());
    rts();
}

// One value: the row's routine writes it into the emptied record at A3.
void func_016BD2(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kA0 | kA1, PreDec(7));
    lea(AbsW(ram::kValueText), An(3));
    move<W>(Imm(2), Ind(3));
    movea<L>(PostInc(0), An(1));
    if (jsr(0x016BE0, Ind(1))) return;
    movea<W>(An(3), An(1));
    if (jsr_l(0x016BE4, at_01CCFA)) return;
    movea<L>(An(0), An(3));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kA0 | kA1);
    rts();
}

// Position mark: 1 can move back (above 0), 2 can move forward (below the
// limit), 3 both. D0, D1 and A1 come back from the words the part in front
// of it pushed.
void func_016FE0(void) {
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kMarkPosition), Dn(1));
    scc(kGt, Dn(0));
    neg<B>(Dn(0));
    cmp<W>(AbsW(ram::kMarkLimit), Dn(1));
    scc(kLt, Dn(1));
    {
        Span span;
        neg<B>(Dn(1));
        add<B>(Dn(1), Dn(1));
        add<B>(Dn(1), Dn(0));
    }
    lea(AbsL(rom::kPositionMarks), An(1));
    if (jsr_l(0x016FFC, at_01CCBE)) return;
    movem_from<L>(PostInc(7), kD0 | kD1 | kA1);
    rts();
}

}  // extern "C"
