// Number texts: a 16-bit value as a string record in a fixed work-RAM
// buffer, ready for the printers, the cell counter or the append. Each call
// overwrites the text of the one before.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_01CE5A(void);
void func_01CE12(void);
void func_01CD94(void);
}

namespace {

constexpr uint32_t kNumberText = 0xFFE2CC;  // number_text_buffer, 8 bytes
constexpr uint32_t kNumberEnd = 0xFFE2D4;
constexpr uint32_t kClockEnd = 0xFFE342;    // clock_text_buffer ends here

// EXT.L D0; DIVU #divisor,D0; SWAP D0; ADDI.W #$30,D0; MOVE.B D0,-(A1); SWAP D0:
// one digit written in front of A1, D0.w = the quotient.
void digit_before_a1(uint32_t pc, uint16_t divisor, bool move_a1 = true) {
    g_cpu.D[0] = sext16(dw(0));
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(kCyclesRegOp);
    recomp_divu(pc, 0, divisor);
    recomp_step(recomp_divu_cycles(kEaImm));
    g_cpu.D[0] = g_cpu.D[0] << 16 | g_cpu.D[0] >> 16;
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(kCyclesRegOp);
    recomp_set_d(0, recomp_add(0x30, dw(0), kSizeW), kSizeW);
    recomp_step(t_imm(kEaDn));
    if (move_a1) g_cpu.A[1] -= 1;
    m68k_write8(g_cpu.A[1], db(0));
    recomp_flags_logic(db(0), kSizeB);
    recomp_step(t_move(kEaDn, move_a1 ? kEaPreDec : kEaInd));
    g_cpu.D[0] = g_cpu.D[0] << 16 | g_cpu.D[0] >> 16;
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(kCyclesRegOp);
}

// MOVE.B #c,-(A1).
void char_before_a1(uint8_t c) {
    g_cpu.A[1] -= 1;
    m68k_write8(g_cpu.A[1], c);
    recomp_flags_logic(c, kSizeB);
    recomp_step(t_move(kEaImm, kEaPreDec));
}

}  // namespace

extern "C" {

// Fixed width: D0.w signed value in D1.w character positions, blanks in
// front, the minus sign in the first position; record at $FFE2CC.
void func_01CE5A(void) {
    recomp_movem_predec(7, 0x000F, true);  // D0-D3
    recomp_step(recomp_movem_cycles(4, true, true));
    g_cpu.A[1] = recomp_abs_w((kNumberText + 2) & 0xFFFF);  // LEA $E2CE.w,A1
    recomp_step(t_lea(kEaAbsW));
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_tst(kEaDn));
    recomp_step(kCyclesBcc);
    if (dw(0) & 0x8000) {
        recomp_set_d(0, recomp_sub(dw(0), 0, kSizeW), kSizeW);  // NEG.W D0
        recomp_step(kCyclesRegOp);
        m68k_write8(g_cpu.A[1], 0x2D);
        g_cpu.A[1] += 1;
        recomp_step(t_move(kEaImm, kEaPostInc));
        recomp_set_d(1, recomp_sub(1, dw(1), kSizeW), kSizeW);
        recomp_step(t_addq(kEaDn));
    }
    g_cpu.D[2] = 1;
    recomp_set_d(1, recomp_sub(1, dw(1), kSizeW), kSizeW);
    recomp_span<4, 4, kCyclesBra>();  // MOVEQ #1,D2; SUBQ.W #1,D1; BRA to the DBF
    while (dbf(1)) {
        recomp_step(kCyclesDbf);
        g_cpu.D[2] = static_cast<uint32_t>(dw(2)) * 10;  // MULU.W #10,D2
        recomp_flags_logic(g_cpu.D[2], kSizeL);
        recomp_step(recomp_mul_cycles(kEaImm));
    }
    recomp_step(kCyclesDbf);
    g_cpu.D[3] = 0x20;  // MOVEQ #$20,D3: the fill before the first digit
    recomp_step(kCyclesRegOp);
    for (;;) {
        g_cpu.D[0] = sext16(dw(0));
        recomp_step(kCyclesRegOp);
        recomp_divu(0x01CE7C, 0, dw(2));
        recomp_step(recomp_divu_cycles(kEaDn));
        recomp_step(kCyclesBcc);  // BNE: a significant digit
        bool significant = dw(0) != 0;
        if (!significant) {
            recomp_cmp(1, dw(2), kSizeW);
            recomp_step(t_cmpi(kEaDn));
            recomp_step(kCyclesBcc);
            significant = dw(2) == 1;
        }
        if (significant) {
            g_cpu.D[3] = 0x30;
            recomp_step(kCyclesRegOp);
            recomp_set_d(0, recomp_add(dw(3), dw(0), kSizeW), kSizeW);
            recomp_step(t_alu(kEaDn));
        } else {
            move_d(0, dw(3), kSizeW);  // keeps the remainder in the high word
            recomp_step(kCyclesRegOp);
            recomp_step(kCyclesBra);
        }
        m68k_write8(g_cpu.A[1], db(0));
        g_cpu.A[1] += 1;
        recomp_step(t_move(kEaDn, kEaPostInc));
        g_cpu.D[0] = g_cpu.D[0] << 16 | g_cpu.D[0] >> 16;
        recomp_step(kCyclesRegOp);
        recomp_divu(0x01CE9A, 2, 10);
        recomp_step(recomp_divu_cycles(kEaImm));
        recomp_step(kCyclesBcc);
        if (dw(2) == 0) break;
    }
    move_d(0, g_cpu.A[1], kSizeW);
    recomp_step(kCyclesRegOp);
    recomp_set_d(0, recomp_sub(kNumberText & 0xFFFF, dw(0), kSizeW), kSizeW);
    recomp_step(t_imm(kEaDn));
    recomp_step(t_btst_imm(kEaDn));
    recomp_step(kCyclesBcc);
    if (dw(0) & 1) {
        m68k_write8(g_cpu.A[1], 0);
        g_cpu.A[1] += 1;
        recomp_step(t_clr(kEaPostInc));
        recomp_set_d(0, recomp_add(1, dw(0), kSizeW), kSizeW);
        recomp_step(t_addq(kEaDn));
    }
    g_cpu.A[1] = recomp_abs_w(kNumberText & 0xFFFF);  // LEA $E2CC.w,A1
    recomp_step(t_lea(kEaAbsW));
    m68k_write16(g_cpu.A[1], dw(0));
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_move(kEaDn, kEaInd));
    recomp_movem_postinc(7, 0x000F, true);
    recomp_step(recomp_movem_cycles(4, true, false, kEaPostInc));
    recomp_rts();
}

// Minimal width: D0.w signed value, right-aligned to end before $FFE2D4.
void func_01CE12(void) {
    g_cpu.A[1] = recomp_abs_w(kNumberEnd & 0xFFFF);  // LEA $E2D4.w,A1
    recomp_step(t_lea(kEaAbsW));
    recomp_push32(g_cpu.D[0]);
    recomp_step(t_move(kEaDn, kEaPreDec, true));
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_tst(kEaDn));
    recomp_step(kCyclesBcc);
    if (dw(0) & 0x8000) {
        recomp_set_d(0, recomp_sub(dw(0), 0, kSizeW), kSizeW);  // NEG.W D0
        recomp_step(kCyclesRegOp);
    }
    for (;;) {
        // -32,768 negates to itself; as a signed dividend its EXT.L would
        // make every DIVU overflow, and the loop would never reach a zero
        // quotient, writing digits downward through all of memory. Its
        // magnitude is taken unsigned instead, which prints -32768.
        if (dw(0) == 0x8000) {
            g_cpu.D[0] = 0x8000;
            recomp_flags_logic(g_cpu.D[0], kSizeL);
            recomp_step(kCyclesRegOp);
            recomp_divu(0x01CE22, 0, 10);
            recomp_step(recomp_divu_cycles(kEaImm));
            g_cpu.D[0] = g_cpu.D[0] << 16 | g_cpu.D[0] >> 16;
            recomp_step(kCyclesRegOp);
            recomp_set_d(0, recomp_add(0x30, dw(0), kSizeW), kSizeW);
            recomp_step(t_imm(kEaDn));
            g_cpu.A[1] -= 1;
            m68k_write8(g_cpu.A[1], db(0));
            recomp_step(t_move(kEaDn, kEaPreDec));
            g_cpu.D[0] = g_cpu.D[0] << 16 | g_cpu.D[0] >> 16;
            recomp_step(kCyclesRegOp);
        } else {
            digit_before_a1(0x01CE22, 10);
        }
        recomp_flags_logic(dw(0), kSizeW);
        recomp_step(t_tst(kEaDn));
        recomp_step(kCyclesBcc);
        if (dw(0) == 0) break;
    }
    const uint16_t entry = m68k_read16(g_cpu.A[7] + 2);
    recomp_flags_logic(entry, kSizeW);
    recomp_step(t_tst(kEaDisp));
    recomp_step(kCyclesBcc);
    if (entry & 0x8000) char_before_a1(0x2D);
    move_d(0, (kNumberEnd & 0xFFFF) + 2, kSizeW);
    recomp_step(t_move(kEaImm, kEaDn));
    recomp_set_d(0, recomp_sub(g_cpu.A[1], dw(0), kSizeW), kSizeW);
    recomp_step(t_alu(kEaAn));
    recomp_step(t_btst_imm(kEaDn));
    recomp_step(kCyclesBcc);
    if (dw(0) & 1) {
        g_cpu.A[1] -= 1;
        m68k_write8(g_cpu.A[1], 0);
        recomp_step(t_clr(kEaPreDec));
        recomp_set_d(0, recomp_add(1, dw(0), kSizeW), kSizeW);
        recomp_step(t_addq(kEaDn));
    }
    g_cpu.A[1] -= 2;
    m68k_write16(g_cpu.A[1], dw(0));
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_move(kEaDn, kEaPreDec));
    g_cpu.D[0] = recomp_pop32();
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(t_move(kEaPostInc, kEaDn, true));
    recomp_rts();
}

// Clock text of D0.w seconds: " m:ss", "mm:ss" or "h:mm:ss", right-aligned
// to end before $FFE342.
void func_01CD94(void) {
    g_cpu.A[1] = recomp_abs_w(kClockEnd & 0xFFFF);  // LEA $E342.w,A1
    recomp_step(t_lea(kEaAbsW));
    recomp_push32(g_cpu.D[0]);
    recomp_step(t_move(kEaDn, kEaPreDec, true));
    recomp_push32(g_cpu.A[1]);
    recomp_step(t_move(kEaAn, kEaPreDec, true));
    digit_before_a1(0x01CD9E, 10);  // units of seconds
    digit_before_a1(0x01CDAE, 6);   // tens of seconds
    char_before_a1(0x3A);
    digit_before_a1(0x01CDC2, 10);  // units of minutes
    char_before_a1(0x20);
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_tst(kEaDn));
    recomp_step(kCyclesBcc);
    if (dw(0) != 0) {
        digit_before_a1(0x01CDDA, 6, false);  // tens of minutes, over the blank
        recomp_flags_logic(dw(0), kSizeW);
        recomp_step(t_tst(kEaDn));
        recomp_step(kCyclesBcc);
        if (dw(0) != 0) {
            char_before_a1(0x3A);
            recomp_set_d(0, recomp_add(0x30, dw(0), kSizeW), kSizeW);
            recomp_step(t_imm(kEaDn));
            char_before_a1(db(0));
        }
    }
    g_cpu.D[0] = recomp_pop32();
    recomp_step(t_move(kEaPostInc, kEaDn, true));
    g_cpu.D[0] = recomp_sub(g_cpu.A[1], g_cpu.D[0], kSizeL);
    recomp_step(t_alu(kEaAn, true));
    g_cpu.D[0] = recomp_add(2, g_cpu.D[0], kSizeL);
    recomp_step(t_addq(kEaDn, true));
    recomp_step(t_btst_imm(kEaDn));
    recomp_step(kCyclesBcc);
    if (g_cpu.D[0] & 1) {
        g_cpu.A[1] -= 1;
        m68k_write8(g_cpu.A[1], 0);
        recomp_step(t_clr(kEaPreDec));
        g_cpu.D[0] = recomp_add(1, g_cpu.D[0], kSizeL);
        recomp_step(t_addq(kEaDn, true));
    }
    g_cpu.A[1] -= 2;
    m68k_write16(g_cpu.A[1], dw(0));
    recomp_flags_logic(dw(0), kSizeW);
    recomp_step(t_move(kEaDn, kEaPreDec));
    g_cpu.D[0] = recomp_pop32();
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(t_move(kEaPostInc, kEaDn, true));
    recomp_rts();
}

}  // extern "C"
