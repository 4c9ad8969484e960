// Pad state as the game's code asks for it: newly pressed, changed and held
// bits against the byte kept from the previous read, the translated byte,
// the direction auto-repeat and the four-pad reads. The raw bytes come from
// the per-frame read of the vertical-blank service.
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

extern "C" {
void func_01C250(void);
void func_01C218(void);
void func_01C2A6(void);
}

namespace {

using game_ops::lo16;

constexpr uint32_t kPadRaw = 0xFFDC44;       // pad_bytes: raw byte of pad n
constexpr uint32_t kPadDelay = 0xFFDC4C;     // auto-repeat delay of pad n
constexpr uint32_t kDirectionTable = 0x01C2C8;
constexpr uint32_t kBareRts = 0x01B672;

constexpr uint16_t kD0 = 1u << 0, kD1 = 1u << 1, kD2 = 1u << 2, kD3 = 1u << 3, kD4 = 1u << 4;
constexpr uint16_t kA0 = 1u << 8;

// The common end of the pad-state reads: held, changed, newly pressed.
// D2.b already holds the kept byte; D1.w the raw byte.
void state_bits() {
    recomp_set_d(3, g_cpu.D[1], kSizeW);  // MOVE.W D1,D3
    recomp_flags_logic(g_cpu.D[1], kSizeW);
    recomp_step(4);
    uint16_t changed = lo16(g_cpu.D[2]) ^ lo16(g_cpu.D[1]);  // EOR.W D1,D2
    recomp_set_d(2, changed, kSizeW);
    recomp_flags_logic(changed, kSizeW);
    recomp_step(4);
    uint16_t pressed = lo16(g_cpu.D[1]) & changed;  // AND.W D2,D1
    recomp_set_d(1, pressed, kSizeW);
    recomp_flags_logic(pressed, kSizeW);
    recomp_step(4);
}

// Pad-state read of a fixed pad (no A0, D2 not cleared first).
void fixed_pad(uint32_t pad, uint32_t site) {
    uint8_t raw = m68k_read8(kPadRaw + pad);  // MOVE.B $DC44+n.w,D0
    recomp_set_d(0, raw, kSizeB);
    recomp_flags_logic(raw, kSizeB);
    recomp_step(12);
    if (recomp_bsr(site, site + 4, 0x01C2A6, func_01C2A6)) return;
    uint8_t kept = m68k_read8(kPadRaw + 4 + pad);  // MOVE.B $DC48+n.w,D2
    recomp_set_d(2, kept, kSizeB);
    recomp_flags_logic(kept, kSizeB);
    recomp_step(12);
    m68k_write8(kPadRaw + 4 + pad, static_cast<uint8_t>(g_cpu.D[1]));  // MOVE.B D1,$DC48+n.w
    recomp_flags_logic(g_cpu.D[1], kSizeB);
    recomp_step(12);
    state_bits();
    recomp_rts();
}

// Auto-repeat on the delay byte at delay (D3 held, D2 changed, D1 pressed).
// Returns false when it left through the shared bare return.
void repeat_step(uint32_t delay, uint32_t cycles_imm, uint32_t cycles_subq) {
    if (lo16(g_cpu.D[2]) != 0) {
        m68k_write8(delay, 15);  // MOVE.B #15,delay
        recomp_flags_logic(15, kSizeB);
        recomp_step(cycles_imm);
        return;
    }
    uint8_t d = m68k_read8(delay);  // SUBQ.B #1,delay
    uint8_t r = static_cast<uint8_t>(recomp_sub(1, d, kSizeB));
    m68k_write8(delay, r);
    recomp_step(cycles_subq);
    recomp_step(kCyclesBcc);  // BPL
    if (!(r & 0x80)) return;
    m68k_write8(delay, 4);  // MOVE.B #4,delay
    recomp_flags_logic(4, kSizeB);
    recomp_step(cycles_imm);
    recomp_set_d(1, g_cpu.D[3], kSizeW);  // MOVE.W D3,D1
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(4);
    uint16_t dirs = lo16(g_cpu.D[1]) & 0x000F;  // ANDI.W #$F,D1
    recomp_set_d(1, dirs, kSizeW);
    recomp_flags_logic(dirs, kSizeW);
    recomp_step(8);
}

// TST.W D3; BEQ to the bare return. True when nothing is held.
bool nothing_held() {
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(4);
    if (lo16(g_cpu.D[3]) == 0) {
        recomp_tail(kBareRts, nullptr, kCyclesBcc);
        return true;
    }
    recomp_step(kCyclesBcc);
    return false;
}

// Auto-repeat of a fixed pad.
void fixed_repeat(uint32_t delay) {
    if (nothing_held()) return;
    recomp_flags_logic(g_cpu.D[2], kSizeW);  // TST.W D2
    recomp_step(4);
    recomp_step(kCyclesBcc);  // BEQ
    repeat_step(delay, 20, 16);  // MOVE.B #n,$FFDC4C (abs.L); SUBQ.B #1,$DC4C.w
    recomp_rts();
}

}  // namespace

extern "C" {

// Four pads: D1.w = the OR of every pad's auto-repeat result.
void func_01C17E(void) {
    recomp_movem_predec(7, kD0 | kD2 | kD3 | kD4, true);  // MOVEM.L D0/D2-D4,-(SP)
    recomp_step(recomp_movem_cycles(4, true, true));
    (void)m68k_read16(g_cpu.A[7] - 2);  // CLR.W -(SP): read, then 0
    recomp_push16(0);
    recomp_flags_logic(0, kSizeW);
    recomp_step(14);
    g_cpu.D[4] = 3;  // MOVEQ #3,D4
    recomp_flags_logic(3, kSizeL);
    recomp_step(4);
    for (;;) {
        if (recomp_bsr(0x01C186, 0x01C18A, 0x01C250, func_01C250)) return;
        if (recomp_bsr(0x01C18A, 0x01C18E, 0x01C218, func_01C218)) return;
        uint16_t acc = m68k_read16(g_cpu.A[7]) | lo16(g_cpu.D[1]);  // OR.W D1,(SP)
        m68k_write16(g_cpu.A[7], acc);
        recomp_flags_logic(acc, kSizeW);
        recomp_step(12);
        uint16_t c = lo16(g_cpu.D[4]) - 1;  // DBF D4
        recomp_set_d(4, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
    }
    uint16_t all = recomp_pop16();  // MOVE.W (SP)+,D1
    recomp_set_d(1, all, kSizeW);
    recomp_flags_logic(all, kSizeW);
    recomp_step(8);
    recomp_movem_postinc(7, kD0 | kD2 | kD3 | kD4, true);  // MOVEM.L (SP)+,D0/D2-D4
    recomp_step(recomp_movem_cycles(4, true, false));
    recomp_rts();
}

// Four pads: D3.w = every button held on any pad; D1/D2 those of pad 3.
void func_01C19C(void) {
    recomp_set_d(4, 0, kSizeW);  // CLR.W D4
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    if (recomp_bsr(0x01C19E, 0x01C1A2, 0x01C250, func_01C250)) return;
    recomp_push16(lo16(g_cpu.D[3]));  // MOVE.W D3,-(SP)
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(8);
    static constexpr uint32_t kSites[2] = {0x01C1A8, 0x01C1B2};
    for (int pad = 1; pad <= 2; ++pad) {
        recomp_set_d(4, static_cast<uint32_t>(pad), kSizeW);  // MOVE.W #pad,D4
        recomp_flags_logic(static_cast<uint32_t>(pad), kSizeW);
        recomp_step(8);
        const uint32_t site = kSites[pad - 1];
        if (recomp_bsr(site, site + 4, 0x01C250, func_01C250)) return;
        uint16_t acc = m68k_read16(g_cpu.A[7]) | lo16(g_cpu.D[3]);  // OR.W D3,(SP)
        m68k_write16(g_cpu.A[7], acc);
        recomp_flags_logic(acc, kSizeW);
        recomp_step(12);
    }
    recomp_set_d(4, 3, kSizeW);  // MOVE.W #3,D4
    recomp_flags_logic(3, kSizeW);
    recomp_step(8);
    if (recomp_bsr(0x01C1BC, 0x01C1C0, 0x01C250, func_01C250)) return;
    uint16_t held = lo16(g_cpu.D[3]) | recomp_pop16();  // OR.W (SP)+,D3
    recomp_set_d(3, held, kSizeW);
    recomp_flags_logic(held, kSizeW);
    recomp_step(8);
    recomp_rts();
}

// Auto-repeat of pad 0 (delay byte $FFDC4C).
void func_01C1C4(void) { fixed_repeat(kPadDelay); }

// Auto-repeat of pad 1 (delay byte $FFDC4D).
void func_01C1EE(void) { fixed_repeat(kPadDelay + 1); }

// Auto-repeat of pad D4.w: a held direction repeats 16 reads after a change,
// then every 5th read.
void func_01C218(void) {
    if (nothing_held()) return;
    recomp_push32(g_cpu.A[0]);  // MOVE.L A0,-(SP)
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(12);
    g_cpu.A[0] = kPadDelay;  // LEA $FFDC4C,A0
    recomp_step(12);
    recomp_flags_logic(g_cpu.D[2], kSizeW);  // TST.W D2
    recomp_step(4);
    recomp_step(kCyclesBcc);  // BEQ
    const uint32_t delay = g_cpu.A[0] + recomp_sext(g_cpu.D[4], kSizeW);
    repeat_step(delay, 18, 18);
    if (lo16(g_cpu.D[2]) != 0) recomp_step(kCyclesBra);  // BRA over the count-down
    g_cpu.A[0] = recomp_pop32();  // MOVEA.L (SP)+,A0
    recomp_step(12);
    recomp_rts();
}

// Pad-state read of pad D4.w.
void func_01C250(void) {
    recomp_push32(g_cpu.A[0]);  // MOVE.L A0,-(SP)
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(12);
    g_cpu.A[0] = kPadRaw;  // LEA $FFDC44,A0
    recomp_step(12);
    const uint32_t index = recomp_sext(g_cpu.D[4], kSizeW);
    uint8_t raw = m68k_read8(g_cpu.A[0] + index);  // MOVE.B 0(A0,D4.W),D0
    recomp_set_d(0, raw, kSizeB);
    recomp_flags_logic(raw, kSizeB);
    recomp_step(14);
    if (recomp_bsr(0x01C25C, 0x01C260, 0x01C2A6, func_01C2A6)) return;
    recomp_set_d(2, 0, kSizeW);  // CLR.W D2
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    const uint32_t kept_at = g_cpu.A[0] + 4 + recomp_sext(g_cpu.D[4], kSizeW);
    uint8_t kept = m68k_read8(kept_at);  // MOVE.B 4(A0,D4.W),D2
    recomp_set_d(2, kept, kSizeB);
    recomp_flags_logic(kept, kSizeB);
    recomp_step(14);
    m68k_write8(kept_at, static_cast<uint8_t>(g_cpu.D[1]));  // MOVE.B D1,4(A0,D4.W)
    recomp_flags_logic(g_cpu.D[1], kSizeB);
    recomp_step(14);
    state_bits();
    g_cpu.A[0] = recomp_pop32();  // MOVEA.L (SP)+,A0
    recomp_step(12);
    recomp_rts();
}

// Pad-state read of pad 0.
void func_01C276(void) { fixed_pad(0, 0x01C27A); }

// Pad-state read of pad 1.
void func_01C28E(void) { fixed_pad(1, 0x01C292); }

// Translated byte: buttons kept, directions through pad_direction_table.
void func_01C2A6(void) {
    recomp_set_d(1, 0, kSizeW);  // CLR.W D1
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    recomp_set_d(1, g_cpu.D[0], kSizeB);  // MOVE.B D0,D1
    recomp_flags_logic(g_cpu.D[0], kSizeB);
    recomp_step(4);
    recomp_movem_predec(7, kD1 | kA0, true);  // MOVEM.L D1/A0,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    uint16_t buttons = lo16(g_cpu.D[0]) & 0x00F0;  // ANDI.W #$F0,D0
    recomp_set_d(0, buttons, kSizeW);
    recomp_flags_logic(buttons, kSizeW);
    recomp_step(8);
    uint16_t dirs = lo16(g_cpu.D[1]) & 0x000F;  // ANDI.W #$F,D1
    recomp_set_d(1, dirs, kSizeW);
    recomp_flags_logic(dirs, kSizeW);
    recomp_step(8);
    // The long form: with it the routine's code ends exactly where the table
    // begins at $01C2C8.
    g_cpu.A[0] = kDirectionTable;  // LEA $01C2C8,A0
    recomp_step(12);
    uint8_t t = m68k_read8(g_cpu.A[0] + dirs);  // MOVE.B 0(A0,D1.W),D1
    recomp_set_d(1, t, kSizeB);
    recomp_flags_logic(t, kSizeB);
    recomp_step(14);
    uint16_t out = lo16(g_cpu.D[0]) | lo16(g_cpu.D[1]);  // OR.W D1,D0
    recomp_set_d(0, out, kSizeW);
    recomp_flags_logic(out, kSizeW);
    recomp_step(4);
    recomp_movem_postinc(7, kD1 | kA0, true);  // MOVEM.L (SP)+,D1/A0
    recomp_step(recomp_movem_cycles(2, true, false));
    recomp_rts();
}

}  // extern "C"
