// Remapped drawings: a window of a tile map is drawn with only the tiles its
// cells name, packed into slots from a base tile in the order the cells
// first name them; the upload then sends just those tiles of the block.
// The slot table overlays the typed text box record ($FFDEDE..$FFDEF3), so a
// text box must be set up again after a remapped drawing.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_01C672(void);
void func_01C690(void);
void func_01C71A(void);
}

namespace {

constexpr uint32_t kRemapTable = 0xFFDEDE;  // tile_remap_table, 920 slot bytes
constexpr uint32_t kNextSlot = 0xFFDEDC;    // next_remap_slot
constexpr uint32_t kDisplayFlags = 0xFFDC5C;
constexpr uint32_t kCursorRow = 0xFFB06A;
constexpr uint32_t kCursorAttr = 0xFFB06C;
constexpr uint32_t kVdpData = 0xC00000;
constexpr uint32_t kCursorCell = 0x01CAAE;  // VDP write address of the cursor's cell
constexpr uint32_t kStreamDriver = 0x01C8FE;

// MOVE.W abs.W,-(SP); BSET #4,$FFDC5C.
void hold_display_flags() {
    recomp_push16(m68k_read16(kDisplayFlags));
    recomp_step(t_move(kEaAbsW, kEaPreDec));
    const uint8_t f = static_cast<uint8_t>(m68k_read8(kDisplayFlags));
    m68k_write8(kDisplayFlags, f | 0x10);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), f & 0x10 ? 0 : kSrZ);
    recomp_step(t_bset_imm(kEaAbsW));
}
// MOVE.W (SP)+,abs.W.
void pop_word_to(uint32_t address) {
    const uint16_t v = recomp_pop16();
    m68k_write16(address, v);
    recomp_flags_logic(v, kSizeW);
    recomp_step(t_move(kEaPostInc, kEaAbsW));
}

}  // namespace

extern "C" {

// Start: every slot byte 0, next_remap_slot = 1.
void func_01C672(void) {
    recomp_movem_predec(7, 0x0101, true);  // D0/A0
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[0] = recomp_abs_w(kRemapTable & 0xFFFF);  // LEA $DEDE.w,A0
    recomp_step(t_lea(kEaAbsW));
    move_d(0, 459, kSizeW);
    recomp_step(t_move(kEaImm, kEaDn));
    do {
        (void)m68k_read16(g_cpu.A[0]);  // CLR.W (A0)+: read, then 0
        m68k_write16(g_cpu.A[0], 0);
        g_cpu.A[0] += 2;
        recomp_set_ccr(0xFFF0, kSrZ);
        recomp_step(t_clr(kEaPostInc));
        const bool more = dbf(0);
        recomp_step(kCyclesDbf);
        if (!more) break;
    } while (true);
    m68k_write8(kNextSlot, 1);
    recomp_flags_logic(1, kSizeB);
    recomp_step(t_move(kEaImm, kEaAbsW));
    recomp_movem_postinc(7, 0x0101, true);
    recomp_step(recomp_movem_cycles(2, true, false, kEaPostInc));
    recomp_rts();
}

// Draw: D0.w first map column, D1.w first map row, D2.w columns, D3.w rows,
// D4.w base tile, A1 tile map; cells go to the plane at the text cursor.
void func_01C690(void) {
    recomp_push16(m68k_read16(kCursorRow));
    recomp_step(t_move(kEaAbsW, kEaPreDec));
    hold_display_flags();
    recomp_movem_predec(7, 0x0F6F, true);  // D0-D3/D5-D6/A0-A3
    recomp_step(recomp_movem_cycles(10, true, true));
    move_d(6, dw(1), kSizeW);
    recomp_step(t_move(kEaDn, kEaDn));
    g_cpu.A[3] = recomp_abs_w(kRemapTable & 0xFFFF);  // LEA $DEDE.w,A3
    recomp_step(t_lea(kEaAbsW));
    move_d(5, m68k_read16(kCursorAttr), kSizeW);
    recomp_step(t_move(kEaAbsW, kEaDn));
    move_d(5, dw(5) & 0xF800, kSizeW);
    recomp_step(t_imm(kEaDn));
    move_d(2, m68k_read16(g_cpu.A[7] + 14), kSizeW);  // the entry D3.w
    recomp_step(t_move(kEaDisp, kEaDn));
    recomp_set_d(2, recomp_sub(1, dw(2), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    for (;;) {
        if (recomp_bsr(0x01C6B6, 0x01C6BA, kCursorCell, nullptr)) return;
        move_d(0, dw(6), kSizeW);
        recomp_step(t_move(kEaDn, kEaDn));
        {
            const uint32_t p = uint32_t(m68k_read16(g_cpu.A[1])) * dw(0);  // MULU (A1),D0
            g_cpu.D[0] = p;
            recomp_flags_logic(p, kSizeL);
            recomp_step(recomp_mul_cycles(kEaInd));
        }
        recomp_set_d(0, recomp_add(m68k_read16(g_cpu.A[7] + 2), dw(0), kSizeW), kSizeW);
        recomp_step(t_alu(kEaDisp));
        recomp_set_d(0, recomp_add(dw(0), dw(0), kSizeW), kSizeW);  // ASL.W #1,D0
        recomp_step(t_shift(1));
        move_d(1, m68k_read16(g_cpu.A[7] + 10), kSizeW);  // the entry D2.w
        recomp_step(t_move(kEaDisp, kEaDn));
        recomp_set_d(1, recomp_sub(1, dw(1), kSizeW), kSizeW);
        recomp_step(t_addq(kEaDn));
        for (;;) {
            move_d(3, m68k_read16(g_cpu.A[1] + 4 + sext16(dw(0))), kSizeW);
            recomp_step(t_move(kEaIndex, kEaDn));
            recomp_push16(dw(3));
            recomp_step(t_move(kEaDn, kEaPreDec));
            move_d(3, dw(3) & 0x07FF, kSizeW);
            recomp_step(t_imm(kEaDn));
            const uint32_t slot_at = g_cpu.A[3] + sext16(dw(3));
            const uint8_t slot = static_cast<uint8_t>(m68k_read8(slot_at));
            recomp_flags_logic(slot, kSizeB);
            recomp_step(t_tst(kEaIndex));
            recomp_step(kCyclesBcc);
            if (slot == 0) {
                const uint8_t next = static_cast<uint8_t>(m68k_read8(kNextSlot));
                m68k_write8(slot_at, next);
                recomp_flags_logic(next, kSizeB);
                recomp_step(t_move(kEaAbsW, kEaIndex));
                // next_remap_slot is a byte: after slot 255 it wraps to 0.
                m68k_write8(kNextSlot, recomp_add(1, next, kSizeB));
                recomp_step(t_addq(kEaAbsW));
            }
            move_d(3, m68k_read8(slot_at), kSizeB);
            recomp_step(t_move(kEaIndex, kEaDn));
            move_d(3, dw(3) & 0x00FF, kSizeW);
            recomp_step(t_imm(kEaDn));
            recomp_set_d(3, recomp_sub(1, dw(3), kSizeW), kSizeW);
            recomp_step(t_addq(kEaDn));
            recomp_set_d(3, recomp_add(dw(4), dw(3), kSizeW), kSizeW);
            recomp_step(t_alu(kEaDn));
            {
                const uint16_t w = m68k_read16(g_cpu.A[7]) & 0xF800;  // ANDI.W #$F800,(SP)
                m68k_write16(g_cpu.A[7], w);
                recomp_flags_logic(w, kSizeW);
                recomp_step(t_imm(kEaInd));
            }
            move_d(3, dw(3) | recomp_pop16(), kSizeW);  // OR.W (SP)+,D3
            recomp_step(t_alu(kEaPostInc));
            move_d(3, dw(3) ^ dw(5), kSizeW);  // EOR.W D5,D3
            recomp_step(kCyclesRegOp);
            m68k_write16(kVdpData, dw(3));  // MOVE.W D3,(A0)
            recomp_flags_logic(dw(3), kSizeW);
            recomp_step(t_move(kEaDn, kEaInd));
            recomp_set_d(0, recomp_add(2, dw(0), kSizeW), kSizeW);
            const bool more = dbf(1);
            recomp_span<4, kCyclesDbf>();
            if (!more) break;
        }
        m68k_write16(kCursorRow, recomp_add(1, m68k_read16(kCursorRow), kSizeW));
        recomp_step(t_addq(kEaAbsW));
        recomp_set_d(6, recomp_add(1, dw(6), kSizeW), kSizeW);
        const bool more = dbf(2);
        recomp_span<4, kCyclesDbf>();
        if (!more) break;
    }
    recomp_movem_postinc(7, 0x0F6F, true);
    recomp_step(recomp_movem_cycles(10, true, false, kEaPostInc));
    pop_word_to(kDisplayFlags);
    pop_word_to(kCursorRow);
    recomp_rts();
}

// Upload: A0 = the block's first byte behind its header word, D4.w = base
// tile. Tiles with a slot go to VRAM tile D4 + slot - 1; D4.w advances by
// next_remap_slot.
void func_01C71A(void) {
    hold_display_flags();
    g_cpu.D[1] = 1;  // MOVEQ #1,D1: an odd destination selects slot mode
    recomp_flags_logic(1, kSizeL);
    recomp_step(kCyclesRegOp);
    g_cpu.A[3] = kRemapTable;  // LEA $FFDEDE,A3 (the long form)
    recomp_step(t_lea(kEaAbsL));
    const uint16_t header = m68k_read16(g_cpu.A[0] - 2);
    recomp_flags_logic(header, kSizeW);
    recomp_step(t_tst(kEaDisp));
    recomp_step(kCyclesBcc);
    if (header & 0x8000) {
        if (recomp_bsr(0x01C732, 0x01C736, kStreamDriver, nullptr)) return;
        recomp_step(kCyclesBra);
    } else {
        recomp_movem_predec(7, 0x0303, true);  // D0-D1/A0-A1
        recomp_step(recomp_movem_cycles(4, true, true));
        move_d(0, header, kSizeW);  // MOVE.W -2(A0),D0
        recomp_step(t_move(kEaDisp, kEaDn));
        // Entered at its body with the counter at N: N + 1 rounds, the last
        // over the 32 bytes behind the block's N tiles.
        for (;;) {
            const uint8_t slot = static_cast<uint8_t>(m68k_read8(g_cpu.A[3]));
            g_cpu.A[3] += 1;
            move_d(1, slot, kSizeB);
            recomp_step(t_move(kEaPostInc, kEaDn));
            recomp_step(kCyclesBcc);
            if (slot == 0) {
                g_cpu.A[0] += 32;
                recomp_step(t_lea(kEaDisp));
            } else {
                move_d(1, dw(1) & 0x00FF, kSizeW);
                recomp_set_d(1, recomp_add(dw(4), dw(1), kSizeW), kSizeW);
                recomp_set_d(1, recomp_sub(1, dw(1), kSizeW), kSizeW);
                {
                    const uint32_t v = uint32_t(dw(1)) << 5;
                    recomp_set_d(1, v, kSizeW);
                    recomp_set_ccr(0xFFE0, recomp_nz(v, kSizeW) | ((v >> 16) & 1 ? kSrC | kSrX : 0));
                }
                recomp_span<8, 4, 4, 16>();  // ANDI.W, ADD.W, SUBQ.W, LSL.W #5
                g_cpu.A[1] = kVdpData;
                recomp_step(t_lea(kEaAbsL));
                // LSL.L #2; LSR.W #2; ORI.W #$4000; SWAP; ANDI.W #3: the VRAM
                // write command of the tile's address.
                const uint32_t address = dw(1);
                const uint32_t command = ((address & 0x3FFF) | 0x4000) << 16 | (address >> 14);
                g_cpu.D[1] = command;
                recomp_flags_logic(command & 0xFFFF, kSizeW);
                recomp_span<12, 10, 8, 4, 8>();
                m68k_write32(g_cpu.A[1] + 4, command);  // MOVE.L D1,4(A1)
                recomp_flags_logic(command, kSizeL);
                recomp_step(t_move(kEaDn, kEaDisp, true));
                recomp_set_d(1, 0, kSizeW);
                recomp_set_ccr(0xFFF0, kSrZ);
                recomp_step(t_clr(kEaDn));
                for (int i = 0; i < 8; ++i) {
                    const uint32_t v = m68k_read32(g_cpu.A[0]);  // MOVE.L (A0)+,(A1)
                    g_cpu.A[0] += 4;
                    m68k_write32(kVdpData, v);
                    recomp_flags_logic(v, kSizeL);
                    recomp_step(t_move(kEaPostInc, kEaInd, true));
                }
                recomp_step(kCyclesBra);
            }
            const bool more = dbf(0);
            recomp_step(kCyclesDbf);
            if (!more) break;
        }
        recomp_movem_postinc(7, 0x0303, true);
        recomp_step(recomp_movem_cycles(4, true, false, kEaPostInc));
    }
    recomp_set_d(1, 0, kSizeW);
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_step(t_clr(kEaDn));
    move_d(1, m68k_read8(kNextSlot), kSizeB);
    recomp_step(t_move(kEaAbsW, kEaDn));
    recomp_set_d(4, recomp_add(dw(1), dw(4), kSizeW), kSizeW);
    recomp_step(t_alu(kEaDn));
    pop_word_to(kDisplayFlags);
    recomp_rts();
}

}  // extern "C"
