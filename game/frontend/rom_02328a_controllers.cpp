// The controller set-up screen: ROM $02328A-$023483.
//
// One run of code from the entry to the RTS at $023482, cut behind each
// inline text and at each branch target. Each of the four controllers moves
// its own band of the pad picture between three positions (0 right, 1
// centre, 2 left) until Start; controller_sides holds the positions while
// the screen runs and the side numbers (1, 0, 2) before and after.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kBandScroll = 95;  // pixels between two positions
constexpr uint16_t kBlankTile = 0x07FF;

}  // namespace

extern "C" {

void func_02328A(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    seq::inline_text(0x02328E, 0x023294);
}

// The menu picture's window of 32 by 10 cells from column 4, row 12.
void func_02329C(void) {
    seq::resource_map(rom::kMenuBackground);
    lea(AbsL(rom::kNoTiles), An(2));
    {
        Span span;
        moveq(4, Dn(0));
        moveq(12, Dn(1));
        move<W>(Imm(32), Dn(2));
        move<W>(Imm(10), Dn(3));
    }
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    moveq(0, Dn(5));
    if (jsr_l(0x0232BE, at_01C79C)) return;
    seq::inline_text(0x0232C4, 0x0232CA);
}

// A blank area of 40 by 16 cells.
void func_0232D2(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(16, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (bsr_w(0x0232DA, at_01CAF2)) return;
    seq::inline_text_bsr(0x0232DE);
}

// The registers come back; nobody plays in the demonstration game.
void func_0232FC(void) {
    movem_from<L>(PostInc(7), kAllButA7);
    clr<L>(AbsW(ram::kControllerSide0));
    clr<L>(AbsW(ram::kControllerSide2));
    tst<W>(AbsW(ram::kPlayerGameFlag));
    if (b_to(kEq, at_023482)) return;
    move<W>(Imm(0x8B02), AbsL(port::kVdpControl));  // scroll by 8-line cell rows
    seq::inline_text(0x023316, 0x02331C);
}

// A button held on controller 0 since the menu is no new press here.
void func_023342(void) {
    if (jsr_l(0x023342, at_01C276)) return;
    tst<W>(AbsW(ram::kCodeEntryFlag));
    if (b_to(kEq, at_023370)) return;
    seq::inline_text(0x02334E, 0x023354);
}

void func_023366(void) {
    lea(AbsW(rom::kFixedText), An(1));
    if (jsr_l(0x02336A, at_01480E)) return;
    fall_to(at_023370);
}

void func_023370(void) { seq::inline_text_bsr(0x023370); }

// The pad picture, centred on the column the texts left, all its rows only
// with the four-pad adapter; its palette line 1 only.
void func_02337C(void) {
    lea(AbsL(rom::kPadPicture), An(0));
    {
        Span span;
        movea<L>(An(0), An(1));
        movea<L>(An(0), An(2));
    }
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(Disp(2, 8), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        move<W>(Dn(2), Dn(3));
        lsr<W>(Imm(1), Dn(3));
    }
    sub<W>(Dn(3), AbsW(ram::kCursorColumn));
    move<W>(Disp(1, 2), Dn(3));
    btst(Imm(1), AbsW(ram::kIoFlags));
    if (!bne()) lsr<W>(Imm(1), Dn(3));
    move<W>(AbsW(ram::kOverlayTileBase), Dn(4));
    addi<W>(128, Dn(4));
    moveq(2, Dn(5));
    if (jsr_l(0x0233B0, at_01C79C)) return;
    move<W>(Imm(100), AbsW(ram::kPaletteFadeCounter));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    if (bsr_w(0x0233C8, at_02340C)) return;  // sides to positions: all centred
    fall_to(at_0233CC);
}

void func_0233CC(void) {
    if (bsr_w(0x0233CC, at_023442)) return;
    fall_to(at_0233D0);
}

// Once per frame: the frame counter has moved past its copy.
void func_0233D0(void) {
    for (;;) {
        recomp_wait_edge(0x0233D0);
        move<W>(AbsW(ram::kFrameCounter), Dn(0));
        cmp<W>(AbsW(ram::kFrameCounterCopy), Dn(0));
        if (!beq()) break;
    }
    move<W>(Dn(0), AbsW(ram::kFrameCounterCopy));
    move<W>(Imm(3), Dn(4));
    fall_to(at_0233E2);
}

// Pad D4: a new left press moves its band by +1.
void func_0233E2(void) {
    if (jsr_l(0x0233E2, at_01C250)) return;
    move<W>(Imm(1), Dn(0));
    btst(Imm(2), Dn(1));
    if (!beq()) {
        if (bsr_s(0x0233F2, at_023426)) return;
    }
    fall_to(at_0233F4);
}

// A new right press moves it by the negation of what D0 holds: -1 alone,
// +1 after a left move that was made (the rebuild leaves D0.w = $FFFF),
// -3 after one that was refused (D0 keeps the sum 3).
void func_0233F4(void) {
    neg<W>(Dn(0));
    btst(Imm(3), Dn(1));
    if (!beq()) {
        if (bsr_w(0x0233FE, at_023426)) return;
    }
    fall_to(at_023402);
}

// Start on this pad ends the screen; else the next pad, and after pad 0
// the next frame.
void func_023402(void) {
    tst<B>(Dn(1));
    if (b_to(kMi, at_02340C)) return;
    if (dbcc_to(kF, Dn(4), at_0233E2)) return;
    bra_to(at_0233D0);
}

// Sides to positions or back: every word but 2 has its bit 0 inverted.
void func_02340C(void) {
    lea(AbsW(ram::kControllerSides), An(0));
    moveq(3, Dn(0));
    do {
        cmpi<W>(2, Ind(0));
        if (!beq()) eori<W>(1, Ind(0));
        lea(Disp(0, 2), An(0));
    } while (dbf(Dn(0)));
    rts();
}

// Controller D4 by D0.w: a position outside 0-2 is refused and D0 keeps
// the sum.
void func_023426(void) {
    {
        Span span;
        move<W>(Dn(4), Dn(2));
        add<W>(Dn(2), Dn(2));
    }
    lea(AbsW(ram::kControllerSides), An(0));
    add<W>(Idx(0, 0, Dn(2)), Dn(0));
    if (b_to(kMi, at_023482)) return;
    cmpi<W>(2, Dn(0));
    if (b_to(kGt, at_023482)) return;
    move<W>(Dn(0), Idx(0, 0, Dn(2)));
    fall_to(at_023442);
}

// The bands: lines 104-199, 24 for each controller, plane A only.
void func_023442(void) {
    lea(AbsW(ram::kHscrollBuffer), An(0));
    move<W>(Imm(103), Dn(0));
    do {
        clr<L>(PostInc(0));
    } while (dbf(Dn(0)));
    lea(AbsW(ram::kControllerSides), An(1));
    moveq(3, Dn(2));
    do {
        moveq(1, Dn(3));
        sub<W>(PostInc(1), Dn(3));
        {
            Span span;
            muls(Imm(kBandScroll), Dn(3));
            swap(Dn(3));
            clr<W>(Dn(3));
            moveq(23, Dn(0));
        }
        do {
            move<L>(Dn(3), PostInc(0));
        } while (dbf(Dn(0)));
    } while (dbf(Dn(2)));
    moveq(23, Dn(0));
    do {
        clr<L>(PostInc(0));
    } while (dbf(Dn(0)));
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    bset(Imm(6), AbsW(ram::kDisplayFlags));
    fall_to(at_023482);
}

void func_023482(void) { rts(); }

}  // extern "C"
