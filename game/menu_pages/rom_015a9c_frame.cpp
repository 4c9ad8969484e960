// The helpers every menu page shares: the read of the pad that asked for
// the menu, and the exit that keeps a list menu open.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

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
