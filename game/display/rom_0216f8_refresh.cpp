// Opening and closing the top overlay: ROM $022472-$0224E5 and $0228CA.
//
// An overlay screen draws in a band of character rows at the top of the
// field view. Opening zeroes the band's h-scroll lines and puts the scroll
// job first in the next vertical blank; closing rebuilds the background and
// the scroll under the band, unless the game is between plays.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// The scroll fill compares against this and so always redraws next time.
constexpr uint16_t kNoPosition = 0x8000;

}  // namespace

extern "C" {

// D0.w = rows to open (1..28), or 0 to close.
void func_022472(void) {
    tst<W>(Dn(0));
    if (beq()) {
        clr<W>(AbsW(ram::kBannerKind));
        return fall_to(at_0224B0);
    }
    movem_to<L>(kD0 | kD1 | kA0, PreDec(7));
    move<W>(Dn(0), AbsW(ram::kOverlayRows));
    {
        Span span;
        lea(AbsL(ram::kHscrollBuffer), An(0));
        lsl<W>(Imm(3), Dn(0));
        subq<W>(1, Dn(0));
    }
    do {
        clr<L>(PostInc(0));  // plane A and plane B of one line
    } while (dbf(Dn(0)));
    // One bit at a time: the vertical blank may come between any two.
    bset(Imm(6), AbsW(ram::kDisplayFlags));
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    bset(Imm(2), AbsW(ram::kDisplayFlags));
    move<W>(Imm(kNoPosition), AbsW(ram::kScrollFillPosition));
    movem_from<L>(PostInc(7), kD0 | kD1 | kA0);
    rts();
}

// Close the top overlay, if one is open.
void func_0224B0(void) {
    movem_to<L>(kD1 | kD2 | kD3 | kA0 | kA1 | kA2, PreDec(7));
    move<W>(AbsW(ram::kOverlayRows), Dn(0));
    clr<W>(AbsW(ram::kOverlayRows));
    subq<W>(1, Dn(0));
    if (bmi()) goto done;
    move<W>(Imm(kNoPosition), AbsW(ram::kScrollFillPosition));
    btst(Imm(2), AbsW(ram::kGameState));
    if (bne()) goto done;  // between plays: nothing to rebuild yet
    move<W>(Dn(0), AbsW(ram::kBackgroundRows));
    if (bsr_w(0x0224D2, at_022C1E)) return;
    bclr(Imm(6), AbsW(ram::kDisplayFlags));
    if (bsr_w(0x0224DC, at_0230C6)) return;
done:
    movem_from<L>(PostInc(7), kD1 | kD2 | kD3 | kA0 | kA1 | kA2);
    rts();
}

// Close the overlay an overlay screen asked to have closed (bit 0 of the
// game state).
void func_0228CA(void) {
    bclr(Imm(0), AbsW(ram::kGameState));
    if (beq()) return rts();
    clr<W>(Dn(0));
    bra_to(at_022472);
}

}  // extern "C"
