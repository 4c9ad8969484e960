// Graphics loader and resource drawing: ROM $01BF1E-$01BF6F (colour-mapped
// upload) and $01C79C-$01C921 (resource drawer, loader, flush, code-stream
// driver).
#include <utility>

#include "game/rom_01bf1e_ops.h"

using namespace rom01bf1e;

namespace {

constexpr uint32_t kDecoderTable = 0x01CA6E;  // graphics_decoder_table, 16 longs

}  // namespace

extern "C" {

void func_01C2D8(void);
void func_01CAAE(void);
void func_01CAD8(void);
void func_01C82C(void);
void func_01C830(void);
void func_01C868(void);
void func_01C8FE(void);
void func_01BF1E(void);

// Uploads D0.w words from A0 to VRAM address D1.w through the colour map at
// A1: every 4-bit pixel v becomes nibble v of the map.
void func_01BF1E(void) {
    hold_vdp();
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kD3 | kD4 | kA0 | kA1 | kA2, true);
    recomp_step(recomp_movem_cycles(8, true, true));
    std::swap(g_cpu.D[0], g_cpu.D[1]);  // EXG D0,D1
    g_cpu.A[2] = g_cpu.A[0];            // MOVEA.L A0,A2
    recomp_span<6, 4>();
    if (recomp_bsr(0x01BF30, 0x01BF34, 0x01CAD8, func_01CAD8)) return;
    recomp_set_d(1, recomp_sub(1, g_cpu.D[1], kSizeW), kSizeW);  // SUBQ.W #1,D1
    recomp_step(4);
    const uint32_t map = g_cpu.A[1];
    do {
        moveq(0, 3);
        recomp_step(4);
        move_d(2, m68k_read16(g_cpu.A[2]), kSizeW);  // MOVE.W (A2)+,D2
        g_cpu.A[2] += 2;
        recomp_step(8);
        recomp_set_d(3, 0, kSizeW);  // CLR.W D3
        recomp_flags_logic(0, kSizeW);
        recomp_step(4);
        do {
            move_d(4, g_cpu.D[2], kSizeW);                 // MOVE.W D2,D4
            recomp_set_d(4, g_cpu.D[4] & 0xF, kSizeW);     // ANDI.W #$F,D4
            lsr_d(4, 1, kSizeW);                           // LSR.W #1,D4
            recomp_span<4, 8, 8>();
            const uint32_t at = map + recomp_sext(g_cpu.D[4], kSizeW);
            move_d(4, m68k_read8(at), kSizeB);  // MOVE.B 0(A1,D4.W),D4
            recomp_step(14);
            btst_value(g_cpu.D[2], 0);  // BTST #0,D2
            const bool even = (g_cpu.D[2] & 1) == 0;
            if (even) {
                lsr_d(4, 4, kSizeW);  // BNE.S not taken; LSR.W #4,D4: the high nibble
            }
            recomp_set_d(4, g_cpu.D[4] & 0xF, kSizeW);  // ANDI.W #$F,D4
            recomp_flags_logic(g_cpu.D[4], kSizeW);
            recomp_set_d(3, g_cpu.D[3] | (g_cpu.D[4] & 0xFF), kSizeB);  // OR.B D4,D3
            recomp_flags_logic(g_cpu.D[3], kSizeB);
            ror_d(3, 4, kSizeW);  // ROR.W #4,D3
            ror_d(2, 4, kSizeW);  // ROR.W #4,D2
            if (even) recomp_span<10, kCyclesBcc, 14, 8, 4, 14, 14>();
            else recomp_span<10, kCyclesBcc, 8, 4, 14, 14>();
        } while (recomp_dbf(0));
        m68k_write16(g_cpu.A[0], static_cast<uint16_t>(g_cpu.D[3]));  // MOVE.W D3,(A0)
        recomp_flags_logic(g_cpu.D[3], kSizeW);
        recomp_step(8);
    } while (recomp_dbf(1));
    recomp_movem_postinc(7, kD0 | kD1 | kD2 | kD3 | kD4 | kA0 | kA1 | kA2, true);
    recomp_step(recomp_movem_cycles(8, true, false));
    release_vdp();
    recomp_rts();
}

// Resource drawer: palette lines chosen by D5 into palette_buffer, a window
// of the tile map at A1 onto the plane at the text cursor, then the graphics
// block at A2 into VRAM at tile D4.
void func_01C79C(void) {
    {
        const uint16_t row = m68k_read16(kCursorRow);  // MOVE.W $B06A.w,-(SP)
        recomp_push16(row);
        recomp_flags_logic(row, kSizeW);
        recomp_step(16);
    }
    hold_vdp();
    constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kD5 | kD6 | kA0 | kA1 | kA2 | kA3;
    recomp_movem_predec(7, kSaved, true);
    recomp_step(recomp_movem_cycles(10, true, true));
    move_d(6, g_cpu.D[1], kSizeW);  // MOVE.W D1,D6: the next map row
    g_cpu.A[3] = lea_w(kPaletteBuffer);    // LEA $D92C.w,A3
    recomp_span<4, 8>();
    for (;;) {
        lsr_d(5, 1, kSizeW);  // LSR.W #1,D5
        recomp_step(8);
        recomp_step(kCyclesBcc);  // BCC.S
        if (g_cpu.SR & kSrC) {
            moveq(0, 31);
            recomp_step(4);
            do {
                const uint32_t i = recomp_sext(g_cpu.D[0], kSizeW);
                const uint8_t b = m68k_read8(g_cpu.A[0] + i);  // MOVE.B 0(A0,D0.W),0(A3,D0.W)
                m68k_write8(g_cpu.A[3] + i, b);
                recomp_flags_logic(b, kSizeB);
                recomp_step(24);
            } while (recomp_dbf(0));
            recomp_step(kCyclesBra);  // BRA.S to the next line
        } else {
            recomp_step(kCyclesBcc);  // BEQ.S: no lines left
            if (g_cpu.SR & kSrZ) break;
        }
        g_cpu.A[0] += 32;  // ADDA.W #32,A0; ADDA.W #32,A3
        g_cpu.A[3] += 32;
        recomp_span<12, 12, kCyclesBra>();
    }
    move_d(5, m68k_read16(kCursorAttribute), kSizeW);  // MOVE.W $B06C.w,D5
    recomp_step(12);
    recomp_set_d(5, g_cpu.D[5] & 0xF800, kSizeW);  // ANDI.W #$F800,D5
    recomp_flags_logic(g_cpu.D[5], kSizeW);
    recomp_step(8);
    move_d(2, m68k_read16(g_cpu.A[7] + 14), kSizeW);  // MOVE.W 14(SP),D2: the rows
    recomp_step(12);
    recomp_set_d(2, recomp_sub(1, g_cpu.D[2], kSizeW), kSizeW);  // SUBQ.W #1,D2
    recomp_step(4);
    do {
        if (recomp_bsr(0x01C7E0, 0x01C7E4, 0x01CAAE, func_01CAAE)) return;
        move_d(0, g_cpu.D[6], kSizeW);  // MOVE.W D6,D0
        recomp_step(4);
        g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF) * m68k_read16(g_cpu.A[1]);  // MULU (A1),D0
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(recomp_mul_cycles(kEaInd));
        recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[7] + 2), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W 2(SP),D0
        recomp_step(12);
        asl_d(0, 1, kSizeW);  // ASL.W #1,D0: bytes
        recomp_step(shift_cycles(1, kSizeW));
        move_d(1, m68k_read16(g_cpu.A[7] + 10), kSizeW);  // MOVE.W 10(SP),D1: the columns
        recomp_step(12);
        recomp_set_d(1, recomp_sub(1, g_cpu.D[1], kSizeW), kSizeW);  // SUBQ.W #1,D1
        recomp_step(4);
        do {
            const uint32_t cell = g_cpu.A[1] + 4 + recomp_sext(g_cpu.D[0], kSizeW);
            move_d(3, m68k_read16(cell), kSizeW);  // MOVE.W 4(A1,D0.W),D3
            recomp_step(14);
            recomp_set_d(3, recomp_add(g_cpu.D[4], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D4,D3
            recomp_set_d(3, g_cpu.D[3] ^ g_cpu.D[5], kSizeW);  // EOR.W D5,D3
            recomp_flags_logic(g_cpu.D[3], kSizeW);
            recomp_span<4, 4>();
            m68k_write16(g_cpu.A[0], static_cast<uint16_t>(g_cpu.D[3]));  // MOVE.W D3,(A0)
            recomp_flags_logic(g_cpu.D[3], kSizeW);
            recomp_step(8);
            recomp_set_d(0, recomp_add(2, g_cpu.D[0], kSizeW), kSizeW);  // ADDQ.W #2,D0
            recomp_step(4);
        } while (recomp_dbf(1));
        const uint16_t row = static_cast<uint16_t>(recomp_add(1, m68k_read16(kCursorRow), kSizeW));
        m68k_write16(kCursorRow, row);  // ADDQ.W #1,$B06A.w
        recomp_step(16);
        recomp_set_d(6, recomp_add(1, g_cpu.D[6], kSizeW), kSizeW);  // ADDQ.W #1,D6
        recomp_step(4);
    } while (recomp_dbf(2));
    if (recomp_bsr(0x01C80E, 0x01C812, 0x01C82C, func_01C82C)) return;
    recomp_movem_postinc(7, kSaved, true);
    recomp_step(recomp_movem_cycles(10, true, false));
    release_vdp();
    {
        const uint16_t row = recomp_pop16();  // MOVE.W (SP)+,$B06A.w
        m68k_write16(kCursorRow, row);
        recomp_flags_logic(row, kSizeW);
        recomp_step(16);
    }
    recomp_rts();
}

// Loader entry with a tile colour map in the 8 bytes behind the call;
// returns behind them.
void func_01C820(void) {
    {
        const uint32_t map = m68k_read32(g_cpu.A[7]);  // MOVE.L (SP),$E6C6.w
        m68k_write32(kTileColourMapPointer, map);
        recomp_flags_logic(map, kSizeL);
        recomp_step(24);
    }
    if (recomp_bsr(0x01C824, 0x01C828, 0x01C830, func_01C830)) return;
    {
        const uint32_t ret = recomp_add(8, m68k_read32(g_cpu.A[7]), kSizeL);  // ADDQ.L #8,(SP)
        m68k_write32(g_cpu.A[7], ret);
        recomp_step(20);
    }
    recomp_rts();
}

// Loader entry without a colour map.
void func_01C82C(void) {
    clr_mem32(kTileColourMapPointer);  // CLR.L $E6C6.w
    recomp_step(24);
    recomp_fallthrough(0x01C830, func_01C830);
}

// The block at A2 into VRAM from tile D4.w on; D4.w advances by the header's count.
void func_01C830(void) {
    recomp_movem_predec(7, kD0 | kD1 | kA0, true);
    recomp_step(recomp_movem_cycles(3, true, true));
    g_cpu.A[0] = g_cpu.A[2];          // MOVEA.L A2,A0
    move_d(1, g_cpu.D[4], kSizeW);    // MOVE.W D4,D1
    lsl_d(1, 5, kSizeW);              // LSL.W #5,D1: tile x 32
    recomp_span<4, 4, 16>();
    move_d(0, m68k_read16(g_cpu.A[0]), kSizeW);  // MOVE.W (A0)+,D0: the header
    g_cpu.A[0] += 2;
    recomp_step(8);
    const uint16_t header = static_cast<uint16_t>(g_cpu.D[0]);
    if (header == 0) return recomp_tail(0x01C868, func_01C868, kCyclesBcc);  // BEQ.W
    recomp_step(kCyclesBcc);
    if (header & 0x8000) {
        // BMI.W: a code stream of header & $7FFF tiles.
        recomp_step(kCyclesBcc);
        recomp_set_d(0, g_cpu.D[0] & 0x7FFF, kSizeW);  // ANDI.W #$7FFF,D0
        recomp_flags_logic(g_cpu.D[0], kSizeW);
        recomp_set_d(4, recomp_add(g_cpu.D[0], g_cpu.D[4], kSizeW), kSizeW);  // ADD.W D0,D4
        recomp_span<8, 4>();
        if (recomp_bsr(0x01C864, 0x01C868, 0x01C8FE, func_01C8FE)) return;
        return recomp_fallthrough(0x01C868, func_01C868);
    }
    recomp_step(kCyclesBcc);
    recomp_set_d(4, recomp_add(g_cpu.D[0], g_cpu.D[4], kSizeW), kSizeW);  // ADD.W D0,D4
    lsl_d(0, 4, kSizeW);  // LSL.W #4,D0: words
    recomp_span<4, 14>();
    // PEA $01C868 and a jump into the upload: a call returning to the common
    // exit. The PEA is charged here; its push is the call's own return push.
    recomp_step(20);
    const uint32_t map = m68k_read32(kTileColourMapPointer);  // TST.L $E6C6.w
    recomp_flags_logic(map, kSizeL);
    recomp_step(16);
    if (map == 0) {
        if (recomp_call(0x01C852, 0x01C868, 0x01C2D8, func_01C2D8, kCyclesBcc)) return;  // BEQ.W
    } else {
        recomp_step(kCyclesBcc);
        g_cpu.A[1] = m68k_read32(kTileColourMapPointer);  // MOVEA.L $E6C6.w,A1: read again
        recomp_step(16);
        if (recomp_call(0x01C85A, 0x01C868, 0x01BF1E, func_01BF1E, kCyclesBra)) return;  // BRA.W
    }
    recomp_fallthrough(0x01C868, func_01C868);
}

// Common exit of the loader.
void func_01C868(void) {
    recomp_movem_postinc(7, kD0 | kD1 | kA0, true);
    recomp_step(recomp_movem_cycles(3, true, false));
    recomp_rts();
}

// Flush of the graphics ring: D1.w bytes (0 = 256) from the ring start to
// VRAM at D3.w (even D3) or tile by tile into the slots of the remap table
// at A3 (odd D3).
void func_01C86E(void) {
    recomp_movem_predec(7, kD0 | kD1 | kA0 | kA1, true);
    recomp_step(recomp_movem_cycles(4, true, true));
    move_d(0, g_cpu.D[1], kSizeW);  // MOVE.W D1,D0
    recomp_step(4);
    recomp_step(kCyclesBcc);  // BNE.S
    if ((g_cpu.D[0] & 0xFFFF) == 0) {
        move_d(0, 256, kSizeW);  // MOVE.W #256,D0
        recomp_step(8);
    }
    btst_value(g_cpu.D[3], 0);  // BTST #0,D3
    recomp_step(10);
    recomp_step(kCyclesBcc);  // BEQ.W to the normal mode
    if (g_cpu.D[3] & 1) {
        // Slot mode: each whole tile goes to the VRAM tile its slot byte names.
        lsr_d(0, 5, kSizeW);  // LSR.W #5,D0
        recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
        recomp_span<16, 4>();
        do {
            g_cpu.A[1] += 32;  // LEA 32(A1),A1
            recomp_step(8);
            move_d(1, m68k_read8(g_cpu.A[3]), kSizeB);  // MOVE.B (A3)+,D1
            g_cpu.A[3] += 1;
            recomp_step(8);
            recomp_step(kCyclesBcc);  // BEQ.S: no slot for this tile
            if ((g_cpu.D[1] & 0xFF) == 0) continue;
            recomp_set_d(1, recomp_add(g_cpu.D[4], g_cpu.D[1], kSizeW), kSizeW);  // ADD.W D4,D1
            recomp_set_d(1, recomp_sub(1, g_cpu.D[1], kSizeW), kSizeW);           // SUBQ.W #1,D1
            lsl_d(1, 5, kSizeW);                                                  // LSL.W #5,D1
            g_cpu.A[0] = kVdpData;                                                // LEA $C00000,A0
            lsl_d(1, 2, kSizeL);
            lsr_d(1, 2, kSizeW);
            recomp_set_d(1, g_cpu.D[1] | 0x4000, kSizeW);
            recomp_flags_logic(g_cpu.D[1], kSizeW);
            g_cpu.D[1] = g_cpu.D[1] >> 16 | g_cpu.D[1] << 16;  // SWAP D1
            recomp_flags_logic(g_cpu.D[1], kSizeL);
            recomp_set_d(1, g_cpu.D[1] & 3, kSizeW);  // ANDI.W #3,D1
            recomp_flags_logic(g_cpu.D[1], kSizeW);
            recomp_span<4, 4, 16, 12, 12, 10, 8, 4, 8>();
            m68k_write32(g_cpu.A[0] + 4, g_cpu.D[1]);  // MOVE.L D1,4(A0)
            recomp_flags_logic(g_cpu.D[1], kSizeL);
            recomp_step(16);
            recomp_set_d(1, 0, kSizeW);  // CLR.W D1
            recomp_flags_logic(0, kSizeW);
            g_cpu.A[1] -= 32;  // LEA -32(A1),A1
            recomp_span<4, 8>();
            for (int i = 0; i < 8; ++i) {
                const uint32_t v = m68k_read32(g_cpu.A[1]);  // MOVE.L (A1)+,(A0)
                g_cpu.A[1] += 4;
                m68k_write32(g_cpu.A[0], v);
                recomp_flags_logic(v, kSizeL);
                recomp_step(20);
            }
        } while (recomp_dbf(0));
        recomp_step(kCyclesBra);  // BRA.W to the exit
    } else {
        lsr_d(0, 1, kSizeW);            // LSR.W #1,D0: words; an odd byte is not sent
        move_d(1, g_cpu.D[3], kSizeW);  // MOVE.W D3,D1
        recomp_set_d(3, recomp_add(g_cpu.D[0], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D0,D3
        recomp_set_d(3, recomp_add(g_cpu.D[0], g_cpu.D[3], kSizeW), kSizeW);  // ADD.W D0,D3
        g_cpu.A[0] = g_cpu.A[1];  // MOVEA.L A1,A0: the ring
        recomp_span<8, 4, 4, 4, 4>();
        const uint32_t map = m68k_read32(kTileColourMapPointer);  // TST.L $E6C6.w
        recomp_flags_logic(map, kSizeL);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BEQ.S
        if (map != 0) {
            g_cpu.A[1] = m68k_read32(kTileColourMapPointer);  // MOVEA.L $E6C6.w,A1: read again
            recomp_step(16);
            if (recomp_bsr(0x01C8E8, 0x01C8EC, 0x01BF1E, func_01BF1E)) return;
            recomp_step(kCyclesBra);  // BRA.S to the exit
        } else {
            if (recomp_bsr(0x01C8F0, 0x01C8F4, 0x01C2D8, func_01C2D8)) return;
        }
    }
    recomp_movem_postinc(7, kD0 | kD1 | kA0 | kA1, true);
    recomp_step(recomp_movem_cycles(4, true, false));
    recomp_rts();
}

// Code-stream driver: runs the code entry that the high nibble of each type
// byte selects until the end code returns over this routine to its caller.
void func_01C8FE(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2, true);
    recomp_step(recomp_movem_cycles(7, true, true));
    move_d(3, g_cpu.D[1], kSizeW);  // MOVE.W D1,D3: destination, or the slot-mode mark
    recomp_set_d(1, 0, kSizeW);     // CLR.W D1: ring position 0
    recomp_set_d(2, 0, kSizeW);     // CLR.W D2
    recomp_flags_logic(0, kSizeW);
    g_cpu.A[1] = lea_w(kGraphicsRing);    // LEA $E7AC.w,A1
    recomp_span<4, 4, 4, 8>();
    for (;;) {
        move_d(0, m68k_read8(g_cpu.A[0]), kSizeB);  // MOVE.B (A0)+,D0: the type byte
        g_cpu.A[0] += 1;
        recomp_step(8);
        recomp_set_d(0, g_cpu.D[0] & 0x00F0, kSizeW);  // ANDI.W #$F0,D0
        lsr_d(0, 2, kSizeW);                           // LSR.W #2,D0
        g_cpu.A[2] = kDecoderTable;                    // LEA $01CA6E,A2
        recomp_span<8, 10, 12>();
        g_cpu.A[2] = m68k_read32(g_cpu.A[2] + (g_cpu.D[0] & 0xFFFF));  // MOVEA.L 0(A2,D0.W),A2
        recomp_step(18);
        if (recomp_call_dynamic(0x01C91E, 0x01C920, g_cpu.A[2])) return;  // JSR (A2)
        recomp_step(kCyclesBra);  // BRA.S back
    }
}

}  // extern "C"
