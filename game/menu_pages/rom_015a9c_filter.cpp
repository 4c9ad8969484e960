// The single-input filter of the menus' pad bits. A file of its own: the
// test programs that press keys through a stand-in of the filter build its
// callers themselves and leave this file out.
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

}  // extern "C"
