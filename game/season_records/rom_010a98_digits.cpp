// Large digits and the point totals of the two team records: ROM
// $010F88-$011011.
//
// A text is drawn one glyph a character, each glyph a column of two cells
// of the panel sheet: column 0 for anything that is not a digit, columns 1
// to 10 for the digits. A zero byte (the formatter pads with it) draws
// nothing and leaves the cursor where it is.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllSaved = 0x7FFF;  // D0-D7/A0-A6

}  // namespace

extern "C" {

// Draw the string_record at A1 in large digits at the text cursor.
void func_010F88(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    movea<L>(An(1), An(3));
    moveq(0, Dn(6));
    for (;;) {
        move<W>(Ind(3), Dn(1));
        subq<W>(2, Dn(1));
        cmp<W>(Dn(6), Dn(1));
        if (beq()) break;
        move<B>(Idx(3, 2, Dn(6)), Dn(1));
        if (!beq()) {
            moveq(0, Dn(0));
            cmpi<B>('0', Dn(1));
            if (!bcs()) {
                cmpi<B>('9', Dn(1));
                if (!bhi()) {
                    subi<B>('0' - 1, Dn(1));
                    move<B>(Dn(1), Dn(0));
                }
            }
            {
                Span span;
                moveq(0, Dn(1));
                moveq(1, Dn(2));
                moveq(2, Dn(3));
            }
            move<W>(AbsW(ram::kPanelTileBase), Dn(4));
            moveq(0, Dn(5));
            lea(AbsL(rom::kPanelSheet), An(1));
            adda<L>(AbsL(rom::kPanelSheet + 4), An(1));
            lea(AbsW(rom::kNoTiles), An(2));
            if (jsr_l(0x010FCA, at_01C79C)) return;
            addq<W>(1, AbsW(ram::kCursorColumn));
        }
        addq<W>(1, Dn(6));
        bra();
    }
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// D0.w = the points of the first team record.
void func_010FF2(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsW(ram::kTeamRecordSide1), An(0));
    if (jsr_l(0x010FF8, at_01B796)) return;
    movea<L>(PostInc(7), An(0));
    rts();
}

// D0.w = the points of the second team record.
void func_011002(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsW(ram::kTeamRecordSide2), An(0));
    if (jsr_l(0x011008, at_01B796)) return;
    movea<L>(PostInc(7), An(0));
    rts();
}

}  // extern "C"
