// The helpers every screen shares: the single-input filter of the menus'
// pad bits, the read of the pad that asked for the menu, and the exit that
// keeps a list menu open.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

// Lets D1 through when at most one of its bits 7..0 is set; two or more
// clear all of D1, the bits above 7 with them.
void func_015A9C(void) {
    movem_to<L>(kD0 | kD2, PreDec(7));
    clr<W>(Dn(0));
    move<W>(Imm(7), Dn(2));
    do {
        btst(Dn(2), Dn(1));
        if (!beq()) addq<W>(1, Dn(0));
    } while (dbf(Dn(2)));
    cmpi<W>(2, Dn(0));
    if (!bcs()) moveq(0, Dn(1));
    movem_from<L>(PostInc(7), kD0 | kD2);
    rts();
}

// Leave with Z clear: the list menu that called the page redraws and stays.
void func_017142(void) {
    andi_ccr(0xFB);
    rts();
}

// Reads the pad recorded as the one that asked for the menu; D1-D3 come
// back as the pad-state read leaves them.
void func_017148(void) {
    move<L>(Dn(4), PreDec(7));
    move<W>(AbsL(ram::kMenuPad), Dn(4));
    if (jsr_l(0x017150, at_01C250)) return;
    move<L>(PostInc(7), Dn(4));
    rts();
}

}  // extern "C"
