// The game's two sound calls. The caller pushes the sound number as a word
// and calls; the callee reads it above its fifteen saved registers and, at
// the end, moves its return address up over the word and returns with A7
// two bytes higher - the callee removes the caller's argument.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_01C128(void);
void func_01C154(void);
void func_024ACA(void);
void func_024A8A(void);
}

namespace {

constexpr uint32_t kRecordedSound = 0xFFB008;  // recorded_sound_number

// MOVEM.L D0-D7/A0-A6,-(SP); CLR.L D0; MOVE.W 64(SP),D0; TST via the MOVE.
void sound_call_prologue() {
    recomp_movem_predec(7, 0x7FFF, true);
    recomp_step(recomp_movem_cycles(15, true, true));
    g_cpu.D[0] = 0;
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_step(t_clr(kEaDn, true));
    move_d(0, m68k_read16(g_cpu.A[7] + 64), kSizeW);
    recomp_step(t_move(kEaDisp, kEaDn));
}

// MOVEM.L (SP)+,D0-D7/A0-A6; MOVE.L (SP),2(SP); ADDQ.L #2,SP; RTS.
void sound_call_epilogue() {
    recomp_movem_postinc(7, 0x7FFF, true);
    recomp_step(recomp_movem_cycles(15, true, false, kEaPostInc));
    const uint32_t ret = m68k_read32(g_cpu.A[7]);
    m68k_write32(g_cpu.A[7] + 2, ret);
    recomp_flags_logic(ret, kSizeL);
    recomp_step(t_move(kEaInd, kEaDisp, true));
    recomp_sp_add(2);
    recomp_step(t_addq(kEaAn));
    recomp_rts();
}

}  // namespace

extern "C" {

// Sound call that also records numbers 0-59 for the frame recording;
// negative numbers are ignored.
void func_01C128(void) {
    sound_call_prologue();
    recomp_step(kCyclesBcc);  // BMI
    if (!(dw(0) & 0x8000)) {
        recomp_cmp(60, dw(0), kSizeW);
        recomp_step(t_cmpi(kEaDn));
        recomp_step(kCyclesBcc);  // BGE over the store
        if (static_cast<int16_t>(dw(0)) < 60) {
            m68k_write16(kRecordedSound, dw(0));
            recomp_flags_logic(dw(0), kSizeW);
            recomp_step(t_move(kEaDn, kEaAbsL));
        }
        if (recomp_jsr(0x01C142, 0x01C148, 0x024ACA, func_024ACA)) return;
    }
    sound_call_epilogue();
}

// Sound call; a negative number silences the sound system instead.
void func_01C154(void) {
    sound_call_prologue();
    recomp_step(kCyclesBcc);  // BMI
    if (!(dw(0) & 0x8000)) {
        if (recomp_jsr(0x01C162, 0x01C168, 0x024ACA, func_024ACA)) return;
        recomp_step(kCyclesBra);
    } else {
        if (recomp_jsr(0x01C16C, 0x01C172, 0x024A8A, func_024A8A)) return;
    }
    sound_call_epilogue();
}

}  // extern "C"
