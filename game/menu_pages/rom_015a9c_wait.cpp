// The wait for the next counted frame, the pacing of every screen that runs
// its own loop. A file of its own: test programs without a vertical blank
// stand in for it and build its callers themselves.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

// Waits until the vertical blank has counted a frame since the last wait or
// main-loop step. Only equality is tested, so the counter's wrap is harmless;
// every poll is a bus read, which lets emulated time pass.
void func_01715A(void) {
    move<W>(Dn(0), PreDec(7));
    move<W>(AbsW(ram::kFrameCounterCopy), Dn(0));
    for (;;) {
        recomp_wait_edge(0x017160);
        cmp<W>(AbsW(ram::kFrameCounter), Dn(0));
        if (!beq()) break;
    }
    move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kFrameCounterCopy));
    move<W>(PostInc(7), Dn(0));
    rts();
}

}  // extern "C"
