// The restart sequence and the main cycle: sound and screens of a restart,
// then the set-up menu, the bracket screen and one game. Each entry at
// $019FB6 resets the guest stack, so nothing grows from one game to the next.
#include "game/ram_map.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {
void func_019FB6(void);
void func_019FCC(void);
void func_00EB42(void);
}

extern "C" {

// Restart sequence: PSG set-up, music 80, the restart screens, then the
// work-RAM clear that continues in the main cycle.
void func_019F9E(void) {
    if (jsr_l(0x019F9E, to(0x0216B6, nullptr))) return;
    move<W>(Imm(0x0050), PreDec(7));
    if (bsr_w(0x019FA8, to(0x01C154, nullptr))) return;
    if (jsr_l(0x019FAC, to(0x02426C, nullptr))) return;
    if (bsr_w(0x019FB2, to(0x019FCC, func_019FCC))) return;
    return fall_to(to(0x019FB6, func_019FB6));
}

// Main cycle: set-up menu, bracket screen, one game.
void func_019FB6(void) {
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    if (jsr_l(0x019FBA, to(0x014B46, nullptr))) return;
    if (jsr_l(0x019FC0, to(0x019AFE, nullptr))) return;
    return jmp_l(to(0x00EB42, func_00EB42));
}

// Clears $FFB000-$FFE8C1 under a fresh stack and continues at its own return
// address ($019FB6) inside the frame of the call that reached it.
void func_019FCC(void) {
    movea<L>(Ind(7), An(1));
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    lea(AbsW(0xFFB000), An(0));
    seq::clear_words_below(0xFFE8C2);
    return jmp(Ind(1));
}

}  // extern "C"
