// The pads of a side and the scroll and sprite clear: ROM $01B4B8-$01B561.
//
// A side is read through its lowest-numbered pad in controller_sides; the
// two wrappers read the side in possession or the other one and open the
// pause menu when start is newly pressed there outside a palette fade.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kKeptDisplayBits = 0x9C;  // drops both transfer requests and bits 5, 6
constexpr uint16_t kScrollLongs = 224;      // planes A and B for 224 lines
constexpr uint16_t kNoPad = 8;
constexpr uint16_t kNoSide = 0xFF00;

}  // namespace

extern "C" {

// Zeroes the scroll table and the first sprite entry, dropping the
// transfers still requested.
void func_01B4B8(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    andi<B>(kKeptDisplayBits, AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x01B4C8, at_01CAD8)) return;
    {
        Span span;
        moveq(0, Dn(1));
        move<W>(Imm(kScrollLongs - 1), Dn(0));
    }
    do {
        move<L>(Dn(1), Ind(0));
    } while (dbf(Dn(0)));
    move<W>(AbsW(ram::kSpriteTableBase), Dn(0));
    if (jsr_l(0x01B4DE, at_01CAD8)) return;
    move<L>(Dn(1), Ind(0));
    move<L>(Dn(1), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    rts();
}

// The pad of the side in possession; its return lands on the start test.
void func_01B4EE(void) {
    moveq(1, Dn(0));
    btst(Imm(1), AbsL(ram::kGameState));
    if (!beq()) moveq(2, Dn(0));
    if (bsr_w(0x01B4FC, at_01B52E)) return;
    fall_to(at_01B500);
}

// Start newly pressed on pad D4 outside a fade: the menu for that pad.
void func_01B500(void) {
    btst(Imm(7), Dn(1));
    if (b_to(kEq, at_01B672)) return;
    tst<W>(AbsW(ram::kPaletteFadeCounter));
    if (b_to(kPl, at_01B672)) return;
    move<W>(Dn(4), AbsW(ram::kMenuPad));
    jmp_l(at_00EF3E);
}

// The pad of the side not in possession, then the start test.
void func_01B51A(void) {
    moveq(2, Dn(0));
    btst(Imm(1), AbsL(ram::kGameState));
    if (!beq()) moveq(1, Dn(0));
    if (bsr_w(0x01B526, at_01B52E)) return;
    bra_to(at_01B500);
}

// Reads the lowest-numbered pad that plays side D0.w; D4 = 8 and empty
// bits when none does.
void func_01B52E(void) {
    move<L>(An(0), PreDec(7));
    {
        Span span;
        moveq(-2, Dn(4));
        lea(AbsW(ram::kControllerSides), An(0));
    }
    for (;;) {
        addq<L>(2, Dn(4));
        cmpi<W>(kNoPad, Dn(4));
        if (beq()) {
            move<W>(Imm(kNoSide), Dn(0));
            {
                Span span;
                clr<W>(Dn(1));
                clr<W>(Dn(2));
                clr<W>(Dn(3));
            }
            movea<L>(PostInc(7), An(0));
            return rts();
        }
        cmp<W>(Idx(0, 0, Dn(4)), Dn(0));
        if (!bne()) break;
    }
    lsr<L>(Imm(1), Dn(4));
    if (jsr_l(0x01B546, at_01C250)) return;
    movea<L>(PostInc(7), An(0));
    rts();
}

}  // extern "C"
