// VDP access, VDP set-up, VRAM clear and fill: ROM $01C50E-$01C671 and
// $01CAAE-$01CB2F.
#include <initializer_list>

#include "game/rom_01bf1e_ops.h"

using namespace rom01bf1e;

namespace {

constexpr uint32_t kHscrollBase = 0xFFB01A;
constexpr uint32_t kSpriteBase = 0xFFB01C;
constexpr uint32_t kPlaneABase = 0xFFB01E;
constexpr uint32_t kPlaneAShift = 0xFFB020;
constexpr uint32_t kPlaneBBase = 0xFFB022;
constexpr uint32_t kPlaneBShift = 0xFFB024;
constexpr uint32_t kWindowBase = 0xFFB026;
constexpr uint32_t kWindowShift = 0xFFB028;
constexpr uint32_t kPlaneHeight = 0xFFB02A;

// MOVE.W #imm,4(A0): one register or command word to the control port.
void control_word(uint16_t w) {
    m68k_write16(g_cpu.A[0] + 4, w);
    recomp_flags_logic(w, kSizeW);
    recomp_step(16);
}

// MOVE.W #$8r00,D0; MOVE.B base.w,D0; LSR.B #shift,D0; [ANDI.B #mask,D0];
// MOVE.W D0,4(A0): a table-address register from the high byte of a base word.
void base_register(uint16_t reg, uint32_t base, uint32_t shift, int mask) {
    move_d(0, reg, kSizeW);
    recomp_step(8);
    move_d(0, m68k_read8(base), kSizeB);
    recomp_step(12);
    lsr_d(0, shift, kSizeB);
    recomp_step(shift_cycles(shift, kSizeB));
    if (mask >= 0) {
        recomp_set_d(0, g_cpu.D[0] & static_cast<uint32_t>(mask), kSizeB);
        recomp_flags_logic(g_cpu.D[0], kSizeB);
        recomp_step(8);
    }
    m68k_write16(g_cpu.A[0] + 4, static_cast<uint16_t>(g_cpu.D[0]));
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(12);
}

}  // namespace

extern "C" {

void func_01BF9A(void);
void func_01CAD8(void);
void func_01CAAE(void);

// VDP set-up from the nine-word block behind the call; returns behind it.
void func_01C50E(void) {
    for (uint32_t bit : {1u, 0u, 6u, 5u, 3u}) {  // BCLR #b,$DC5C.w
        bclr_mem(kDisplayFlags, bit);
        recomp_step(20);
    }
    g_cpu.A[0] = m68k_read32(g_cpu.A[7]);  // MOVEA.L (SP),A0: the block
    recomp_step(12);
    for (uint32_t field : {kHscrollBase, kSpriteBase, kPlaneABase, kPlaneBBase, kWindowBase,
                           kPlaneAShift, kPlaneHeight}) {
        const uint16_t w = m68k_read16(g_cpu.A[0]);  // MOVE.W (A0)+,field.w
        g_cpu.A[0] += 2;
        m68k_write16(field, w);
        recomp_flags_logic(w, kSizeW);
        recomp_step(16);
    }
    move_d(0, m68k_read16(g_cpu.A[0]), kSizeW);  // MOVE.W (A0)+,D0: the display flags
    g_cpu.A[0] += 2;
    recomp_step(8);
    {
        const uint8_t f = static_cast<uint8_t>(m68k_read8(kDisplayFlags) | g_cpu.D[0]);  // OR.B D0,$DC5C.w
        m68k_write8(kDisplayFlags, f);
        recomp_flags_logic(f, kSizeB);
        recomp_step(16);
    }
    move_d(0, m68k_read16(g_cpu.A[0]), kSizeW);  // MOVE.W (A0)+,D0: the reserved word
    g_cpu.A[0] += 2;
    recomp_step(8);
    m68k_write32(g_cpu.A[7], g_cpu.A[0]);  // MOVE.L A0,(SP): return behind the block
    recomp_flags_logic(g_cpu.A[0], kSizeL);
    recomp_step(12);
    if (recomp_bsr(0x01C554, 0x01C558, 0x01BF9A, func_01BF9A)) return;
    hold_vdp();
    m68k_write16(kVdpControl, 0x8F02);  // MOVE.W #$8F02,$C00004: auto-increment 2
    recomp_flags_logic(0x8F02, kSizeW);
    recomp_step(20);
    g_cpu.A[0] = kVdpData;  // LEA $C00000,A0
    recomp_step(12);
    move_d(0, 0x8C00, kSizeW);  // MOVE.W #$8C00,D0
    recomp_step(8);
    m68k_write16(kWindowShift, 5);  // MOVE.W #5,$B028.w
    recomp_flags_logic(5, kSizeW);
    recomp_step(16);
    btst_value(m68k_read8(kDisplayFlags), 3);  // BTST #3,$DC5C.w
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BNE.S: the 32-cell screen keeps $8C00
    if (g_cpu.SR & kSrZ) {
        m68k_write16(kWindowShift, 6);  // MOVE.W #6,$B028.w
        recomp_flags_logic(6, kSizeW);
        recomp_step(16);
        recomp_set_d(0, g_cpu.D[0] | 0x81, kSizeW);  // ORI.W #$81,D0: 40 cells
        recomp_flags_logic(g_cpu.D[0], kSizeW);
        recomp_step(8);
    }
    m68k_write16(g_cpu.A[0] + 4, static_cast<uint16_t>(g_cpu.D[0]));  // MOVE.W D0,4(A0): register 12
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(12);
    control_word(0x8004);
    control_word(0x8164);
    {
        const uint16_t w = m68k_read16(kPlaneAShift);  // MOVE.W $B020.w,$B024.w
        m68k_write16(kPlaneBShift, w);
        recomp_flags_logic(w, kSizeW);
        recomp_step(20);
    }
    // Register 16: the width code from the shift, the height code from the rows.
    move_d(0, m68k_read16(kPlaneAShift), kSizeW);  // MOVE.W $B020.w,D0
    recomp_step(12);
    recomp_set_d(0, recomp_sub(5, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #5,D0
    recomp_step(4);
    recomp_cmp(1, g_cpu.D[0], kSizeW);  // CMPI.W #1,D0
    recomp_step(8);
    const bool small = (g_cpu.D[0] & 0xFFFF) <= 1;  // BLS.S
    recomp_step(kCyclesBcc);
    if (!small) {
        moveq(0, 3);  // 128 cells
        recomp_step(4);
    }
    {
        const uint16_t h = m68k_read16(kPlaneHeight);  // CMPI.W #64,$B02A.w
        recomp_cmp(64, h, kSizeW);
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE.S
        if (h == 64) {
            recomp_set_d(0, g_cpu.D[0] | 0x10, kSizeW);  // ORI.W #$10,D0
            recomp_flags_logic(g_cpu.D[0], kSizeW);
            recomp_step(8);
            recomp_step(kCyclesBra);  // BRA.S
        } else {
            const uint16_t h2 = m68k_read16(kPlaneHeight);  // CMPI.W #128,$B02A.w
            recomp_cmp(128, h2, kSizeW);
            recomp_step(16);
            recomp_step(kCyclesBcc);  // BNE.S
            if (h2 == 128) {
                recomp_set_d(0, g_cpu.D[0] | 0x30, kSizeW);  // ORI.W #$30,D0
                recomp_flags_logic(g_cpu.D[0], kSizeW);
                recomp_step(8);
            }
        }
    }
    recomp_set_d(0, g_cpu.D[0] | 0x9000, kSizeW);  // ORI.W #$9000,D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(8);
    m68k_write16(g_cpu.A[0] + 4, static_cast<uint16_t>(g_cpu.D[0]));  // MOVE.W D0,4(A0): register 16
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(12);
    base_register(0x8200, kPlaneABase, 2, 0x38);
    base_register(0x8400, kPlaneBBase, 5, -1);
    base_register(0x8300, kWindowBase, 2, 0x3E);
    base_register(0x8500, kSpriteBase, 1, -1);
    base_register(0x8D00, kHscrollBase, 2, -1);
    control_word(0x9100);  // no window area
    control_word(0x9200);
    control_word(0x8700);  // background: palette 0 colour 0
    control_word(0x8B00);  // full-screen scrolling
    m68k_write32(g_cpu.A[0] + 4, 0x40000010);  // MOVE.L #$40000010,4(A0): VSRAM write at 0
    recomp_flags_logic(0x40000010, kSizeL);
    recomp_step(24);
    m68k_write32(g_cpu.A[0], 0);  // MOVE.L #0,(A0): both planes' vertical scroll 0
    recomp_flags_logic(0, kSizeL);
    recomp_step(20);
    release_vdp();
    recomp_rts();
}

// Clears all 64 KB of VRAM, 16,384 longs.
void func_01C650(void) {
    hold_vdp();
    recomp_set_d(0, 0, kSizeW);  // CLR.W D0
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    if (recomp_bsr(0x01C65C, 0x01C660, 0x01CAD8, func_01CAD8)) return;
    move_d(0, 0x3FFF, kSizeW);  // MOVE.W #$3FFF,D0
    g_cpu.D[1] = 0;             // CLR.L D1
    recomp_flags_logic(0, kSizeL);
    recomp_span<8, 6>();
    do {
        m68k_write32(g_cpu.A[0], g_cpu.D[1]);  // MOVE.L D1,(A0)
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(12);
    } while (recomp_dbf(0));
    release_vdp();
    recomp_rts();
}

// Cursor cell: the VRAM write command of the text cursor's cell.
void func_01CAAE(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2, true);
    recomp_step(recomp_movem_cycles(3, true, true));
    move_d(0, m68k_read16(kCursorColumn), kSizeW);  // MOVE.W $B068.w,D0
    recomp_step(12);
    move_d(1, m68k_read16(kCursorRow), kSizeW);  // MOVE.W $B06A.w,D1
    recomp_step(12);
    recomp_set_a(0, 0xB01E, kSizeW);  // MOVEA.W #$B01E,A0
    recomp_step(8);
    g_cpu.A[0] += recomp_sext(m68k_read16(kCursorPlane), kSizeW);  // ADDA.W $B06E.w,A0
    recomp_step(16);
    move_d(2, m68k_read16(g_cpu.A[0] + 2), kSizeW);  // MOVE.W 2(A0),D2: the width shift
    recomp_step(12);
    const uint32_t n = g_cpu.D[2] & 63;
    lsl_d(1, n, kSizeW);  // LSL.W D2,D1
    recomp_step(shift_cycles(n, kSizeW));
    recomp_set_d(0, recomp_add(g_cpu.D[1], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D1,D0
    recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
    recomp_span<4, 4>();
    recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[0]), g_cpu.D[0], kSizeW), kSizeW);  // ADD.W (A0),D0
    recomp_step(8);
    if (recomp_bsr(0x01CACE, 0x01CAD2, 0x01CAD8, func_01CAD8)) return;
    recomp_movem_postinc(7, kD0 | kD1 | kD2, true);
    recomp_step(recomp_movem_cycles(3, true, false));
    recomp_rts();
}

// VRAM write command of the address in D0.w, sent to the control port.
void func_01CAD8(void) {
    g_cpu.A[0] = kVdpData;  // MOVEA.L #$C00000,A0
    lsl_d(0, 2, kSizeL);    // LSL.L #2,D0
    lsr_d(0, 2, kSizeW);    // LSR.W #2,D0
    recomp_set_d(0, g_cpu.D[0] | 0x4000, kSizeW);  // ORI.W #$4000,D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    g_cpu.D[0] = g_cpu.D[0] >> 16 | g_cpu.D[0] << 16;  // SWAP D0
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_set_d(0, g_cpu.D[0] & 3, kSizeW);  // ANDI.W #3,D0
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_span<12, 12, 10, 8, 4, 8>();
    m68k_write32(g_cpu.A[0] + 4, g_cpu.D[0]);  // MOVE.L D0,4(A0)
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(16);
    recomp_rts();
}

// Fills a rectangle of cells at the text cursor with the tile word in D2.
void func_01CAF2(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kD3 | kA0, true);
    recomp_step(recomp_movem_cycles(5, true, true));
    hold_vdp();
    moveq(3, -1);
    recomp_step(4);
    recomp_set_d(3, recomp_add(m68k_read16(kPlaneHeight), g_cpu.D[3], kSizeW), kSizeW);  // ADD.W $B02A.w,D3
    recomp_step(12);
    recomp_movem_predec(7, kD0 | kD1, false);  // MOVEM.W D0-D1,-(SP): width, rows left
    recomp_step(recomp_movem_cycles(2, false, true));
    for (;;) {
        if (recomp_bsr(0x01CB0A, 0x01CB0C, 0x01CAAE, func_01CAAE)) return;
        move_d(0, m68k_read16(g_cpu.A[7]), kSizeW);  // MOVE.W (SP),D0
        recomp_step(8);
        recomp_set_d(0, recomp_sub(1, g_cpu.D[0], kSizeW), kSizeW);  // SUBQ.W #1,D0
        recomp_step(4);
        do {
            m68k_write16(g_cpu.A[0], static_cast<uint16_t>(g_cpu.D[2]));  // MOVE.W D2,(A0)
            recomp_flags_logic(g_cpu.D[2], kSizeW);
            recomp_step(8);
        } while (recomp_dbf(0));
        {
            const uint16_t row = static_cast<uint16_t>(recomp_add(1, m68k_read16(kCursorRow), kSizeW));
            m68k_write16(kCursorRow, row);  // ADDQ.W #1,$B06A.w
            recomp_step(16);
            const uint16_t wrapped = static_cast<uint16_t>(m68k_read16(kCursorRow) & g_cpu.D[3]);
            m68k_write16(kCursorRow, wrapped);  // AND.W D3,$B06A.w
            recomp_flags_logic(wrapped, kSizeW);
            recomp_step(16);
        }
        const uint32_t left_at = g_cpu.A[7] + 2;
        const uint16_t left = static_cast<uint16_t>(recomp_sub(1, m68k_read16(left_at), kSizeW));
        m68k_write16(left_at, left);  // SUBQ.W #1,2(SP)
        recomp_step(16);
        recomp_step(kCyclesBcc);  // BNE.S
        if (left == 0) break;
    }
    recomp_sp_add(4);  // ADDQ.L #4,SP
    recomp_step(8);
    release_vdp();
    recomp_movem_postinc(7, kD0 | kD1 | kD2 | kD3 | kA0, true);
    recomp_step(recomp_movem_cycles(5, true, false));
    recomp_rts();
}

}  // extern "C"
