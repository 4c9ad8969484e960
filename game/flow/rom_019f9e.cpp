// The restart sequence and the main cycle: sound and screens of a restart,
// then the set-up menu, the bracket screen and one game. Each entry at
// $019FB6 resets the guest stack, so nothing grows from one game to the next.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

// Restart sequence: PSG set-up, music 80, the restart screens, then the
// work-RAM clear that continues in the main cycle.
void func_019F9E(void) {
    if (jsr_l(0x019F9E, at_0216B6)) return;
    move<W>(Imm(0x0050), PreDec(7));
    if (bsr_w(0x019FA8, at_01C154)) return;
    if (jsr_l(0x019FAC, at_02426C)) return;
    if (bsr_w(0x019FB2, at_019FCC)) return;
    return fall_to(at_019FB6);
}

// Main cycle: set-up menu, bracket screen, one game. The end of a game and
// the bracket screen's B come back here from deep inside their calls; the
// reset stack leaves those calls' native levels to nobody, so they are
// released before the cycle starts again.
void func_019FB6(void) {
    if (fresh_stack_entry(at_019FB6)) return;
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    if (jsr_l(0x019FBA, at_014B46)) return;
    if (jsr_l(0x019FC0, at_019AFE)) return;
    return jmp_l(at_00EB42);
}

// Clears $FFB000-$FFE8C1 under a fresh stack and continues at its own return
// address ($019FB6) inside the frame of the call that reached it.
void func_019FCC(void) {
    movea<L>(Ind(7), An(1));
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    lea(AbsW(ram::kClearedFieldsStart), An(0));
    seq::clear_words_below(ram::kRestartClearEnd);
    return jmp(Ind(1));
}

}  // extern "C"
