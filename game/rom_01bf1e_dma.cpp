// DMA transfers, VRAM copy and word fill: ROM $01C2D8-$01C50D.
//
// Every DMA runs with the Z80 bus held and register 1 = $54, and puts the
// standing VDP state back afterwards: register 1 = $64, register 15 = 2, the
// bus released.
#include "game/rom_01bf1e_ops.h"

using namespace rom01bf1e;

namespace {

// MOVE.W #imm,(A1): a register word to the control port through A1.
void control_word(uint16_t w) {
    m68k_write16(g_cpu.A[1], w);
    recomp_flags_logic(w, kSizeW);
    recomp_step(12);
}

// MOVE.W #$rr00,D3; MOVE.B Dn,D3; MOVE.W D3,(A1): register rr from the low
// byte of Dn.
void register_from(uint16_t reg, int dn) {
    move_d(3, reg, kSizeW);
    move_d(3, g_cpu.D[dn], kSizeB);
    recomp_span<8, 4>();
    m68k_write16(g_cpu.A[1], static_cast<uint16_t>(g_cpu.D[3]));
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(8);
}

// MOVE.W #$0100,$A11100, then BTST #0,$A11100 / BNE until the grant.
void request_z80_bus() {
    m68k_write16(kZ80BusRequest, 0x0100);
    recomp_flags_logic(0x0100, kSizeW);
    recomp_step(20);
    for (;;) {
        btst_value(m68k_read8(kZ80BusRequest), 0);
        recomp_step(20);
        recomp_step(kCyclesBcc);
        if (g_cpu.SR & kSrZ) break;
    }
}

// CLR.W $A11100: the Z80 bus released (CLR reads the port first).
void release_z80_bus() {
    clr_mem16(kZ80BusRequest);
    recomp_step(20);
}

// MOVE.W abs.w,(A1): one word of vdp_command_scratch to the port at A1.
void word_from_scratch(uint32_t address) {
    const uint16_t w = m68k_read16(address);
    m68k_write16(g_cpu.A[1], w);
    recomp_flags_logic(w, kSizeW);
    recomp_step(16);
}

}  // namespace

extern "C" {

void func_01C2EC(void);
void func_01C316(void);
void func_01C31A(void);
void func_01C3D2(void);
void func_01C408(void);
void func_01C436(void);
void func_01C500(void);

// 68000 memory to VRAM for main code: holds the VDP-busy bit around it.
void func_01C2D8(void) {
    hold_vdp();
    if (recomp_bsr(0x01C2E2, 0x01C2E6, 0x01C2EC, func_01C2EC)) return;
    release_vdp();
    recomp_rts();
}

// 68000 memory to VRAM, split where the source crosses a 64 KB boundary.
void func_01C2EC(void) {
    recomp_movem_predec(7, kD2 | kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(3, true, true));
    move_d(2, g_cpu.D[0], kSizeW);                                          // MOVE.W D0,D2
    recomp_set_d(2, recomp_add(g_cpu.D[0], g_cpu.D[2], kSizeW), kSizeW);    // ADD.W D0,D2
    recomp_set_d(2, recomp_add(g_cpu.A[0], g_cpu.D[2], kSizeW), kSizeW);    // ADD.W A0,D2
    recomp_span<4, 4, 4>();
    // BCC.W / BEQ.W to the body: no carry, or the source ends exactly at the boundary.
    if (!(g_cpu.SR & kSrC)) return recomp_tail(0x01C31A, func_01C31A, kCyclesBcc);
    recomp_step(kCyclesBcc);
    if (g_cpu.SR & kSrZ) return recomp_tail(0x01C31A, func_01C31A, kCyclesBcc);
    recomp_step(kCyclesBcc);
    lsr_d(2, 1, kSizeW);                                                    // LSR.W #1,D2: words past it
    recomp_set_d(0, recomp_sub(g_cpu.D[2], g_cpu.D[0], kSizeW), kSizeW);    // SUB.W D2,D0: words up to it
    recomp_span<8, 4>();
    recomp_push16(static_cast<uint16_t>(g_cpu.D[0]));  // MOVE.W D0,-(SP)
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(8);
    if (recomp_bsr(0x01C304, 0x01C308, 0x01C316, func_01C316)) return;
    move_d(0, recomp_pop16(), kSizeW);  // MOVE.W (SP)+,D0
    recomp_step(8);
    recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
    recomp_set_d(1, recomp_add(g_cpu.D[0], g_cpu.D[1], kSizeW), kSizeW);  // ADD.W D0,D1
    // ADDA.W D0,A0: the byte count is sign-extended, so a first part of 32 KB
    // or more puts the second part 64 KB lower, at the start of the block the
    // transfer began in. The game's own arithmetic; kept as it is.
    g_cpu.A[0] += recomp_sext(g_cpu.D[0], kSizeW);
    move_d(0, g_cpu.D[2], kSizeW);  // MOVE.W D2,D0
    recomp_span<4, 4, 8, 4>();
    return recomp_tail(0x01C31A, func_01C31A, kCyclesBra);  // BRA.W
}

// One unsplit transfer.
void func_01C316(void) {
    recomp_movem_predec(7, kD2 | kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(3, true, true));
    recomp_fallthrough(0x01C31A, func_01C31A);
}

// The transfer body: D2, D3 and A1 are saved on top of the guest stack.
void func_01C31A(void) {
    g_cpu.A[1] = kVdpControl;  // LEA $C00004,A1
    recomp_step(12);
    control_word(0x8154);  // DMA on, vertical interrupt off
    control_word(0x8F02);
    register_from(0x9300, 0);  // length in words, low
    lsr_d(0, 8, kSizeW);       // LSR.W #8,D0
    recomp_step(shift_cycles(8, kSizeW));
    register_from(0x9400, 0);  // length, high
    g_cpu.D[0] = g_cpu.A[0];   // MOVE.L A0,D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    lsr_d(0, 1, kSizeL);       // LSR.L #1,D0: the source in words
    recomp_span<4, 10>();
    register_from(0x9500, 0);
    lsr_d(0, 8, kSizeL);
    recomp_step(shift_cycles(8, kSizeL));
    register_from(0x9600, 0);
    lsr_d(0, 8, kSizeL);
    recomp_step(shift_cycles(8, kSizeL));
    move_d(3, 0x9700, kSizeW);  // MOVE.W #$9700,D3; MOVE.B D0,D3; ANDI.B #$7F,D3
    move_d(3, g_cpu.D[0], kSizeB);
    recomp_set_d(3, g_cpu.D[3] & 0x7F, kSizeB);
    recomp_flags_logic(g_cpu.D[3], kSizeB);
    recomp_span<8, 4, 8>();
    m68k_write16(g_cpu.A[1], static_cast<uint16_t>(g_cpu.D[3]));  // MOVE.W D3,(A1)
    recomp_flags_logic(g_cpu.D[3], kSizeW);
    recomp_step(8);
    // The destination command: (second word, first word) as one long.
    moveq(0, 0);                                   // MOVEQ #0,D0
    move_d(0, g_cpu.D[1], kSizeW);                 // MOVE.W D1,D0
    lsl_d(0, 2, kSizeL);                           // LSL.L #2,D0
    lsr_d(0, 2, kSizeW);                           // LSR.W #2,D0
    g_cpu.D[3] = g_cpu.D[0];                       // MOVE.L D0,D3
    recomp_flags_logic(g_cpu.D[3], kSizeL);
    g_cpu.D[0] |= 0x00804000;                      // ORI.L #$00804000,D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_span<4, 4, 12, 10, 4, 16>();
    m68k_write32(kVdpCommandScratch, g_cpu.D[0]);  // MOVE.L D0,$E3D8.w
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(16);
    recomp_push16(g_cpu.SR);  // MOVE SR,-(SP)
    recomp_step(14);
    recomp_move_sr(0x2700);
    request_z80_bus();
    word_from_scratch(kVdpCommandScratch + 2);
    word_from_scratch(kVdpCommandScratch);  // starts the DMA
    if (recomp_bsr(0x01C392, 0x01C396, 0x01C500, func_01C500)) return;
    control_word(0x8164);
    release_z80_bus();
    g_cpu.D[2] = g_cpu.A[0];  // MOVE.L A0,D2
    recomp_flags_logic(g_cpu.D[2], kSizeL);
    recomp_step(4);
    recomp_step(kCyclesBcc);  // BPL.W
    if (g_cpu.D[2] & 0x80000000u) {
        // A work-RAM source addressed as $FFFFxxxx: its first word is sent
        // again by the CPU after the transfer.
        recomp_set_d(3, g_cpu.D[3] | 0x4000, kSizeW);  // ORI.W #$4000,D3
        recomp_flags_logic(g_cpu.D[3], kSizeW);
        g_cpu.D[3] = g_cpu.D[3] >> 16 | g_cpu.D[3] << 16;  // SWAP D3
        recomp_flags_logic(g_cpu.D[3], kSizeL);
        recomp_set_d(3, g_cpu.D[3] & 3, kSizeW);  // ANDI.W #3,D3
        recomp_flags_logic(g_cpu.D[3], kSizeW);
        recomp_span<8, 4, 8>();
        m68k_write32(g_cpu.A[1], g_cpu.D[3]);  // MOVE.L D3,(A1)
        recomp_flags_logic(g_cpu.D[3], kSizeL);
        recomp_step(12);
        const uint16_t first = m68k_read16(g_cpu.A[0]);  // MOVE.W (A0),$C00000
        m68k_write16(kVdpData, first);
        recomp_flags_logic(first, kSizeW);
        recomp_step(20);
    }
    recomp_move_sr(recomp_pop16());  // MOVE (SP)+,SR: lets a held-back vertical blank in
    recomp_movem_postinc(7, kD2 | kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(3, true, false));
    recomp_rts();
}

// Rectangle copy whose 16-byte record follows the call; returns behind it.
void func_01C3C0(void) {
    recomp_push32(g_cpu.A[1]);  // MOVE.L A1,-(SP)
    recomp_flags_logic(g_cpu.A[1], kSizeL);
    recomp_step(12);
    g_cpu.A[1] = m68k_read32(g_cpu.A[7] + 4);  // MOVEA.L 4(SP),A1: the record
    recomp_step(16);
    if (recomp_bsr(0x01C3C6, 0x01C3CA, 0x01C3D2, func_01C3D2)) return;
    m68k_write32(g_cpu.A[7] + 4, g_cpu.A[1]);  // MOVE.L A1,4(SP)
    recomp_flags_logic(g_cpu.A[1], kSizeL);
    recomp_step(16);
    g_cpu.A[1] = recomp_pop32();  // MOVEA.L (SP)+,A1
    recomp_step(12);
    recomp_rts();
}

// Rectangle copy of the record at A1, one VRAM-copy DMA per row.
void func_01C3D2(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kD3, true);
    recomp_step(recomp_movem_cycles(4, true, true));
    move_d(3, m68k_read16(g_cpu.A[1] + 14), kSizeW);  // MOVE.W 14(A1),D3: the height
    recomp_step(12);
    recomp_step(kCyclesBra);  // BRA.W to the DBRA
    while (recomp_dbf(3)) {
        g_cpu.A[0] = g_cpu.A[1];  // MOVEA.L A1,A0: the source position
        recomp_step(4);
        if (recomp_bsr(0x01C3E0, 0x01C3E4, 0x01C408, func_01C408)) return;
        move_d(2, g_cpu.D[0], kSizeW);  // MOVE.W D0,D2
        g_cpu.A[0] = g_cpu.A[1] + 6;    // LEA 6(A1),A0: the destination position
        recomp_span<4, 8>();
        if (recomp_bsr(0x01C3EA, 0x01C3EE, 0x01C408, func_01C408)) return;
        move_d(1, g_cpu.D[0], kSizeW);  // MOVE.W D0,D1
        recomp_step(4);
        move_d(0, m68k_read16(g_cpu.A[1] + 12), kSizeW);  // MOVE.W 12(A1),D0: the width
        recomp_step(12);
        recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
        recomp_step(4);
        if (recomp_bsr(0x01C3F6, 0x01C3FA, 0x01C436, func_01C436)) return;
    }
    g_cpu.A[1] += 16;  // LEA 16(A1),A1
    recomp_step(8);
    recomp_movem_postinc(7, kD0 | kD1 | kD2 | kD3, true);
    recomp_step(recomp_movem_cycles(4, true, false));
    recomp_rts();
}

// VRAM address of a row's first cell: base + 2 x (column + ((row + k) << shift)).
void func_01C408(void) {
    recomp_movem_predec(7, kD1 | kA0 | kA1 | kA2, true);
    recomp_step(recomp_movem_cycles(4, true, true));
    recomp_set_a(2, 0xB01A, kSizeW);  // MOVEA.W #$B01A,A2
    recomp_step(8);
    move_d(1, m68k_read16(g_cpu.A[0] + 4), kSizeW);  // MOVE.W 4(A0),D1: the plane index
    recomp_step(12);
    lsl_d(1, 2, kSizeW);  // LSL.W #2,D1
    g_cpu.A[2] += recomp_sext(g_cpu.D[1], kSizeW);  // ADDA.W D1,A2
    recomp_span<10, 8>();
    move_d(0, m68k_read16(g_cpu.A[1] + 14), kSizeW);  // MOVE.W 14(A1),D0
    recomp_step(12);
    recomp_set_d(0, recomp_sub(g_cpu.D[3], g_cpu.D[0], kSizeW), kSizeW);  // SUB.W D3,D0
    recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);           // SUBQ.W #1,D0
    recomp_span<4, 4>();
    recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[0] + 2), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W 2(A0),D0
    recomp_step(12);
    move_d(1, m68k_read16(g_cpu.A[2] + 2), kSizeW);  // MOVE.W 2(A2),D1: the width shift
    recomp_step(12);
    const uint32_t n = g_cpu.D[1] & 63;
    lsl_d(0, n, kSizeW);  // LSL.W D1,D0
    recomp_step(shift_cycles(n, kSizeW));
    recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[0]), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W (A0),D0
    recomp_step(8);
    recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
    recomp_step(4);
    recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[2]), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W (A2),D0
    recomp_step(8);
    recomp_movem_postinc(7, kD1 | kA0 | kA1 | kA2, true);
    recomp_step(recomp_movem_cycles(4, true, false));
    recomp_rts();
}

// VRAM to VRAM copy of D0.w bytes from D2.w to D1.w.
void func_01C436(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(5, true, true));
    hold_vdp();
    g_cpu.A[1] = kVdpControl;  // LEA $C00004,A1
    recomp_step(12);
    control_word(0x8154);
    control_word(0x8F01);  // the copy advances byte by byte
    register_from(0x9300, 0);  // length in bytes
    lsr_d(0, 8, kSizeW);
    recomp_step(shift_cycles(8, kSizeW));
    register_from(0x9400, 0);
    register_from(0x9500, 2);  // source VRAM address
    lsr_d(2, 8, kSizeW);
    recomp_step(shift_cycles(8, kSizeW));
    register_from(0x9600, 2);
    control_word(0x97C0);  // copy mode
    // The copy command: (first word, second word) as one long.
    moveq(0, 0);
    move_d(0, g_cpu.D[1], kSizeW);
    lsl_d(0, 2, kSizeL);
    lsr_d(0, 2, kSizeW);
    g_cpu.D[0] = g_cpu.D[0] >> 16 | g_cpu.D[0] << 16;  // SWAP D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_set_d(0, g_cpu.D[0] | 0x00C0, kSizeW);  // ORI.W #$00C0,D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_span<4, 4, 12, 10, 4, 8>();
    m68k_write32(kVdpCommandScratch, g_cpu.D[0]);  // MOVE.L D0,$E3D8.w
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(16);
    request_z80_bus();
    word_from_scratch(kVdpCommandScratch);
    word_from_scratch(kVdpCommandScratch + 2);  // starts the copy
    if (recomp_bsr(0x01C4A6, 0x01C4AA, 0x01C500, func_01C500)) return;
    control_word(0x8164);
    control_word(0x8F02);
    release_z80_bus();
    release_vdp();
    recomp_movem_postinc(7, kD0 | kD1 | kD2 | kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(5, true, false));
    recomp_rts();
}

// Writes the word D2.w 2 x (D0.w >> 1) times from VRAM address D1.w on.
// Takes no VDP-busy bit: its callers hold it.
void func_01C4C2(void) {
    recomp_movem_predec(7, kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[1] = kVdpData;  // LEA $C00000,A1
    recomp_step(12);
    g_cpu.D[1] &= 0xFFFF;   // ANDI.L #$FFFF,D1
    recomp_flags_logic(g_cpu.D[1], kSizeL);
    lsl_d(1, 2, kSizeL);
    lsr_d(1, 2, kSizeW);
    recomp_set_d(1, g_cpu.D[1] | 0x4000, kSizeW);
    recomp_flags_logic(g_cpu.D[1], kSizeW);
    g_cpu.D[1] = g_cpu.D[1] >> 16 | g_cpu.D[1] << 16;  // SWAP D1
    recomp_flags_logic(g_cpu.D[1], kSizeL);
    recomp_span<16, 12, 10, 8, 4>();
    m68k_write32(g_cpu.A[1] + 4, g_cpu.D[1]);  // MOVE.L D1,4(A1)
    recomp_flags_logic(g_cpu.D[1], kSizeL);
    recomp_step(16);
    move_d(3, g_cpu.D[2], kSizeW);  // MOVE.W D2,D3; SWAP D3; MOVE.W D2,D3
    g_cpu.D[3] = g_cpu.D[3] >> 16 | g_cpu.D[3] << 16;
    recomp_flags_logic(g_cpu.D[3], kSizeL);
    move_d(3, g_cpu.D[2], kSizeW);
    lsr_d(0, 1, kSizeW);  // LSR.W #1,D0
    recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
    recomp_span<4, 4, 4, 8, 4>();
    do {
        m68k_write32(kVdpCommandScratch, g_cpu.D[3]);  // MOVE.L D3,$E3D8.w
        recomp_flags_logic(g_cpu.D[3], kSizeL);
        recomp_step(16);
        word_from_scratch(kVdpCommandScratch);  // MOVE.W $E3D8.w,(A1)
        word_from_scratch(kVdpCommandScratch + 2);
    } while (recomp_dbf(0));
    recomp_movem_postinc(7, kD3 | kA1, true);
    recomp_step(recomp_movem_cycles(2, true, false));
    recomp_rts();
}

// Waits until the VDP status reports no DMA running; D2.w = the last status.
void func_01C500(void) {
    for (;;) {
        move_d(2, m68k_read16(kVdpControl), kSizeW);  // MOVE.W $C00004,D2
        recomp_step(16);
        btst_value(g_cpu.D[2], 1);  // BTST #1,D2
        recomp_step(10);
        recomp_step(kCyclesBcc);  // BNE.S
        if (g_cpu.SR & kSrZ) break;
    }
    recomp_rts();
}

}  // extern "C"
