// The per-line horizontal scroll of the field scene: ROM $0230C6.
//
// The field is a flat picture on plane A made to look like a field seen in
// perspective by scrolling every line by its own amount: the bottom line
// follows the camera by the whole across scroll, each line above by 1/256
// of it less. Lines above the field get fixed values; the overlay's lines
// are left alone.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kLines = 224;
constexpr uint16_t kBottomLine = 223;
constexpr uint16_t kFixedTop = 80;             // lines above this show the backdrop only
constexpr uint16_t kFieldCentre = 352;         // plane A's mirror axis at the screen centre
constexpr uint32_t kBehindField = 0xFEA000A0;  // -352 on plane A, 160 on plane B
constexpr uint32_t kBackdropOnly = 0x00A000A0;

}  // namespace

extern "C" {

void func_0230C6(void) {
    btst(Imm(6), AbsW(ram::kDisplayFlags));
    if (b_to(kNe, at_024AC8)) return;  // the last table is not sent yet
    move<W>(AbsW(ram::kAcrossScroll), Dn(1));
    cmp<W>(AbsW(ram::kScrollFillPosition), Dn(1));
    if (bne()) goto fill;
    tst<W>(AbsW(ram::kStripeMarkRow));
    if (b_to(kEq, at_024AC8)) return;  // nothing moved
fill:
    move<W>(Dn(1), AbsW(ram::kScrollFillPosition));
    // A first field line past the bottom would leave the counts below
    // negative and run the line loops far below the buffer: it is taken as
    // the bottom, where the three parts still add up to 224 lines.
    move<W>(AbsW(ram::kStripeMarkRow), Dn(0));
    cmpi<W>(kLines, Dn(0));
    if (!bls()) move<W>(Imm(kLines), Dn(0));
    {
        Span span;
        move<W>(Imm(kBottomLine), Dn(5));
        sub<W>(Dn(0), Dn(5));
    }
    move<W>(AbsW(ram::kOverlayRows), Dn(4));
    if (!beq()) {
        {
            Span span;
            lsl<W>(Imm(3), Dn(4));
            move<W>(Imm(kBottomLine), Dn(3));
            sub<W>(Dn(4), Dn(3));
            cmp<W>(Dn(3), Dn(5));
        }
        if (!blt()) move<W>(Dn(3), Dn(5));
    }
    {
        Span span;
        lea(AbsW(ram::kHscrollBufferEnd), An(0));
        move<W>(Dn(1), Dn(2));
        addi<W>(kFieldCentre, Dn(2));
        neg<W>(Dn(2));
        swap(Dn(2));
        clr<W>(Dn(2));  // V = -(D1 + 352) as 16.16
        moveq(0, Dn(3));
        move<W>(Dn(1), Dn(3));
        lsl<W>(Imm(8), Dn(3));  // the step per line, 16.16
        tst<W>(Dn(1));
    }
    if (!bpl()) neg<W>(Dn(3));
    // No field line at all when an overlay covers the whole screen.
    tst<W>(Dn(5));
    if (bmi()) goto fixed;
    do {
        swap(Dn(2));
        move<W>(Dn(2), PreDec(0));  // plane B
        move<W>(Dn(2), PreDec(0));  // plane A
        {
            Span span;
            swap(Dn(2));
            tst<W>(Dn(1));
        }
        if (bmi()) {
            sub<L>(Dn(3), Dn(2));
        } else {
            add<L>(Dn(3), Dn(2));
            bra();
        }
    } while (dbf(Dn(5)));
fixed : {
    Span span;
    move<W>(Dn(0), Dn(5));
    subi<W>(kFixedTop + 1, Dn(5));
}
    if (!bmi()) {
        do {
            move<L>(Imm(kBehindField), PreDec(0));
        } while (dbf(Dn(5)));
    }
    {
        Span span;
        addi<W>(kFixedTop, Dn(5));
        sub<W>(Dn(4), Dn(5));
    }
    if (!bmi()) {
        do {
            move<L>(Imm(kBackdropOnly), PreDec(0));
        } while (dbf(Dn(5)));
    }
    bset(Imm(6), AbsW(ram::kDisplayFlags));
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    rts();
}

}  // extern "C"
