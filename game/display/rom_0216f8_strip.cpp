// The field's tile strip: ROM $0228FC-$022981, $022AB6-$022AE9 and
// $023184-$0231B7.
//
// The ground of plane A is five runs of 28 tiles painted row by row from the
// camera's along position, bottom row first. The perspective table groups
// the rows into bands, one per 8-unit stripe of the field; each stripe's kind
// picks the painters of its rows. The strip is painted again only when the
// along scroll has moved and the last painting has been uploaded.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kStripBottomRow = ram::kTileBuffer + 223 * 4;  // row 223 of run 0
constexpr uint16_t kStripOrigin = 520;                            // along position of stripe 0
constexpr uint16_t kMarkedStripe = 126;
constexpr uint16_t kRowMaskSize = 24;
constexpr int32_t kBandEntries = 16;  // 8 perspective entries a band

}  // namespace

extern "C" {

// Paints all 224 rows, bottom up; a band's lowest row gets its kind's
// band-start painter, the others the ordinary one.
void func_0228FC(void) {
    lea(AbsL(rom::kLowestRowMasks), An(5));
    lea(AbsL(rom::kRowPatternTable), An(4));
    clr<W>(AbsW(ram::kStripeMarkRow));
    moveq(27, Dn(6));
    moveq(7, Dn(7));
    move<W>(AbsW(ram::kStripPosition), Dn(0));
    andi<W>(7, Dn(0));
    eori<W>(7, Dn(0));
    add<W>(Dn(0), Dn(0));  // the phase's entry
    lea(AbsL(rom::kPerspectiveTable), An(1));
    move<W>(Idx(1, 0, Dn(0)), Dn(4));
    sub<W>(Ind(1), Dn(4));
    addq<W>(1, Dn(4));
    adda<W>(Dn(0), An(1));
    if (bsr_w(0x02292C, at_022AB6)) return;
    lea(AbsW(kStripBottomRow), An(0));
    for (;;) {
        subq<W>(1, Dn(4));
        if (beq()) {
            move<W>(Disp(1, kBandEntries), Dn(4));
            sub<W>(Ind(1), Dn(4));
            lea(Disp(1, kBandEntries), An(1));
            if (bsr_w(0x022946, at_022AB6)) return;
            move<W>(AbsW(ram::kStripePainter), Dn(2));
            movea<L>(PcIdx(rom::kBandStartPainterTable, Dn(2)), An(2));
        } else {
            move<W>(AbsW(ram::kStripePainter), Dn(2));
            movea<L>(PcIdx(rom::kRowPainterTable, Dn(2)), An(2));
            bra();
        }
        if (jsr(0x022958, Ind(2))) return;
        subq<W>(4, An(0));
        lea(Disp(5, -kRowMaskSize), An(5));
        subq<W>(1, Dn(7));
        if (bpl()) continue;
        andi<W>(7, Dn(7));
        move<W>(Dn(6), Dn(0));
        andi<W>(3, Dn(0));
        if (!bne()) addq<W>(4, An(4));  // the next group of four tile rows
        subq<W>(1, Dn(6));
        if (!bpl()) break;
    }
    rts();
}

// The stripe a band shows and its kind; marks the row where stripe 126
// begins for the scroll fill.
void func_022AB6(void) {
    move<L>(An(1), Dn(0));
    subi<L>(rom::kPerspectiveTable, Dn(0));
    lsr<W>(Imm(1), Dn(0));
    add<W>(AbsW(ram::kStripPosition), Dn(0));
    lsr<W>(Imm(3), Dn(0));
    cmpi<W>(kMarkedStripe, Dn(0));
    if (!bne()) {
        move<W>(Dn(6), Dn(1));
        lsl<W>(Imm(3), Dn(1));
        add<W>(Dn(7), Dn(1));
        move<W>(Dn(1), AbsW(ram::kStripeMarkRow));
    }
    lea(PcDisp(rom::kStripeKindTable), An(2));
    clr<W>(Dn(1));
    move<B>(Idx(2, 0, Dn(0)), Dn(1));
    move<W>(Dn(1), AbsW(ram::kStripePainter));
    rts();
}

// Paints the strip when the along scroll has moved, then asks the scroll
// job to upload it.
void func_023184(void) {
    btst(Imm(5), AbsW(ram::kDisplayFlags));  // the last painting is not uploaded yet
    if (b_to(kNe, at_024AC8)) return;
    move<W>(AbsW(ram::kAlongScroll), Dn(0));
    cmp<W>(AbsW(ram::kStripDrawnScroll), Dn(0));
    if (b_to(kEq, at_024AC8)) return;
    move<W>(Dn(0), AbsW(ram::kStripDrawnScroll));
    addi<W>(kStripOrigin, Dn(0));
    move<W>(Dn(0), AbsW(ram::kStripPosition));
    if (bsr_w(0x02319E, at_0228FC)) return;
    bset(Imm(5), AbsW(ram::kDisplayFlags));
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    rts();
}

}  // extern "C"
