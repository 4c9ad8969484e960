// The restart sequence and the main cycle: sound and screens of a restart,
// then the set-up menu, the bracket screen and one game. Each entry at
// $019FB6 resets the guest stack, so nothing grows from one game to the next.
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

extern "C" {
void func_019FB6(void);
void func_019FCC(void);
void func_00EB42(void);
}

namespace {

constexpr uint32_t kGameStackTop = 0xFFFFFDC0;

}  // namespace

extern "C" {

// Restart sequence: PSG set-up, music 80, the restart screens, then the
// work-RAM clear that continues in the main cycle.
void func_019F9E(void) {
    if (recomp_jsr(0x019F9E, 0x019FA4, 0x0216B6, nullptr)) return;
    recomp_push16(0x0050);  // MOVE.W #$0050,-(SP)
    recomp_flags_logic(0x50, kSizeW);
    recomp_step(12);
    if (recomp_bsr(0x019FA8, 0x019FAC, 0x01C154, nullptr)) return;
    if (recomp_jsr(0x019FAC, 0x019FB2, 0x02426C, nullptr)) return;
    if (recomp_bsr(0x019FB2, 0x019FB6, 0x019FCC, func_019FCC)) return;
    return recomp_fallthrough(0x019FB6, func_019FB6);
}

// Main cycle: set-up menu, bracket screen, one game.
void func_019FB6(void) {
    g_cpu.A[7] = kGameStackTop;  // LEA $FDC0.w,A7
    recomp_step(8);
    if (recomp_jsr(0x019FBA, 0x019FC0, 0x014B46, nullptr)) return;
    if (recomp_jsr(0x019FC0, 0x019FC6, 0x019AFE, nullptr)) return;
    return recomp_tail(0x00EB42, func_00EB42, kCyclesJmpAbsL);
}

// Clears $FFB000-$FFE8C1 under a fresh stack and continues at its own return
// address ($019FB6) inside the frame of the call that reached it.
void func_019FCC(void) {
    g_cpu.A[1] = m68k_read32(g_cpu.A[7]);  // MOVEA.L (SP),A1
    recomp_step(12);
    g_cpu.A[7] = kGameStackTop;  // LEA $FDC0.w,A7
    recomp_step(8);
    g_cpu.A[0] = recomp_abs_w(0xB000);  // LEA $B000.w,A0
    recomp_step(8);
    game_ops::clear_words_below(0xE8C2);  // CLR.W (A0)+ until $E8C2
    return recomp_tail_computed(g_cpu.A[1]);  // JMP (A1)
}

}  // extern "C"
