// Text output of the game's library: the inline text calls, the simple
// string printer, string-list selection, the cell counter, the bordered box
// and the append routines that build string records in work RAM. A string
// record is a length word counting itself, then length - 2 text bytes.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_01CCD4(void);
void func_01CCE8(void);
void func_01CCC8(void);
void func_01CCBE(void);
void func_01CCFA(void);
void func_01CBAE(void);
void func_01CBE0(void);
void func_01CB30(void);
void func_01CB7E(void);
void func_01CBA4(void);
void func_01CEDE(void);
void func_01CEC4(void);
}

namespace {

constexpr uint32_t kTextInterpreter = 0x01480E;
constexpr uint32_t kCursorCell = 0x01CAAE;
constexpr uint32_t kBareRts = 0x01B672;
constexpr uint32_t kDisplayFlags = 0xFFDC5C;
constexpr uint32_t kTextTileBase = 0xFFB046;
constexpr uint32_t kFrameTileBase = 0xFFB04E;
constexpr uint32_t kCursorColumn = 0xFFB068;
constexpr uint32_t kCursorRow = 0xFFB06A;
constexpr uint32_t kCursorAttr = 0xFFB06C;
constexpr uint32_t kCursorPlane = 0xFFB06E;
constexpr uint32_t kCharacterTiles = 0x146E80;  // character_tile_table
constexpr uint32_t kCharacterWidths = 0x0A8294;  // character_width_table, code - 32
constexpr uint32_t kBorderTiles = 0x0A8D08;     // border_tile_set

void hold_display_flags() {
    recomp_push16(m68k_read16(kDisplayFlags));
    recomp_step(t_move(kEaAbsW, kEaPreDec));
    const uint8_t f = static_cast<uint8_t>(m68k_read8(kDisplayFlags));
    m68k_write8(kDisplayFlags, f | 0x10);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), f & 0x10 ? 0 : kSrZ);
    recomp_step(t_bset_imm(kEaAbsW));
}
void release_display_flags() {
    const uint16_t v = recomp_pop16();
    m68k_write16(kDisplayFlags, v);
    recomp_flags_logic(v, kSizeW);
    recomp_step(t_move(kEaPostInc, kEaAbsW));
}

// The inline-argument frame: MOVE.L A1,-(SP); MOVEA.L 4(SP),A1 - the record
// stands at the return address.
void inline_record_enter() {
    recomp_push32(g_cpu.A[1]);
    recomp_step(t_move(kEaAn, kEaPreDec, true));
    g_cpu.A[1] = m68k_read32(g_cpu.A[7] + 4);
    recomp_step(t_move(kEaDisp, kEaAn, true));
}
// MOVE.L A1,4(SP); MOVEA.L (SP)+,A1; RTS: return just behind the record.
void inline_record_leave() {
    m68k_write32(g_cpu.A[7] + 4, g_cpu.A[1]);
    recomp_flags_logic(g_cpu.A[1], kSizeL);
    recomp_step(t_move(kEaAn, kEaDisp, true));
    g_cpu.A[1] = recomp_pop32();
    recomp_step(t_move(kEaPostInc, kEaAn, true));
    recomp_rts();
}

// MOVE.W (A1)+,Dn; SUBQ.W #2,Dn: the count of text bytes.
void load_text_count(int dn) {
    move_d(dn, m68k_read16(g_cpu.A[1]), kSizeW);
    g_cpu.A[1] += 2;
    recomp_step(t_move(kEaPostInc, kEaDn));
    recomp_set_d(dn, recomp_sub(2, dw(dn), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
}

// MOVE.B (A1)+,Dn with the MOVE flags; returns the byte.
uint8_t next_text_byte(int dn) {
    const uint8_t b = static_cast<uint8_t>(m68k_read8(g_cpu.A[1]));
    g_cpu.A[1] += 1;
    move_d(dn, b, kSizeB);
    recomp_step(t_move(kEaPostInc, kEaDn));
    return b;
}

// MOVE.B (A1)+,D0; EXT.W D0; MOVE.W D0,abs.W: a signed cursor byte.
void load_cursor_byte(uint32_t address) {
    next_text_byte(0);
    move_d(0, sext8(db(0)), kSizeW);
    recomp_step(kCyclesRegOp);
    m68k_write16(address, dw(0));
    recomp_step(t_move(kEaDn, kEaAbsW));
}

// SUBQ.W #n,Dn over a count of text bytes. A command whose argument bytes
// lie past the counted text would take the count below zero and the DBF
// round 65,535 more times through whatever follows; the count stops at the
// end of the text instead, so the next DBF ends the loop. Only a borrow
// means that: the count is unsigned, and a record of 32,770 bytes or more
// starts it above $7FFF.
void take_argument_bytes(int dn, uint16_t n) {
    const bool past_end = dw(dn) < n;
    recomp_set_d(dn, recomp_sub(n, dw(dn), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    if (past_end) recomp_set_d(dn, 0, kSizeW);
}

}  // namespace

extern "C" {

// Inline text call: the interpreter record stands behind the call.
void func_01CCD4(void) {
    inline_record_enter();
    if (recomp_jsr(0x01CCDA, 0x01CCE0, kTextInterpreter, nullptr)) return;
    inline_record_leave();
}

// Inline simple-printer call.
void func_01CCE8(void) {
    inline_record_enter();
    if (recomp_bsr(0x01CCEE, 0x01CCF2, 0x01CCFA, func_01CCFA)) return;
    inline_record_leave();
}

// String list selection: A1 skips D0.w records (unsigned count).
void func_01CCC8(void) {
    recomp_step(kCyclesBra);  // BRA.W to the DBF
    while (dbf(0)) {
        recomp_step(kCyclesDbf);
        g_cpu.A[1] += sext16(m68k_read16(g_cpu.A[1]));  // ADDA.W (A1),A1
        recomp_step(t_adda(kEaInd, false));
    }
    recomp_step(kCyclesDbf);
    recomp_rts();
}

// Selected list entry handed to the text interpreter.
void func_01CCBE(void) {
    if (recomp_bsr(0x01CCBE, 0x01CCC2, 0x01CCC8, func_01CCC8)) return;
    recomp_tail(kTextInterpreter, nullptr, kCyclesJmpAbsL);
}

// Simple string printer: characters become tile words through
// character_tile_table; a negative byte is a position command followed by a
// column byte and a row byte.
void func_01CCFA(void) {
    hold_display_flags();
    recomp_movem_predec(7, 0x050F, true);  // D0-D3/A0/A2
    recomp_step(recomp_movem_cycles(6, true, true));
    if (recomp_bsr(0x01CD08, 0x01CD0C, kCursorCell, nullptr)) return;
    move_d(2, m68k_read16(kCursorAttr), kSizeW);
    recomp_step(t_move(kEaAbsW, kEaDn));
    load_text_count(3);
    recomp_step(kCyclesBra);  // into the DBF
    while (dbf(3)) {
        recomp_step(kCyclesDbf);
        g_cpu.D[0] = 0;
        recomp_step(kCyclesRegOp);  // MOVEQ #0,D0
        const uint8_t b = next_text_byte(0);
        recomp_step(kCyclesBcc);  // BEQ: padding
        if (b == 0) continue;
        recomp_step(kCyclesBcc);  // BMI: a position command
        if (b & 0x80) {
            recomp_set_d(0, recomp_sub(b, 0, kSizeB), kSizeB);  // NEG.B D0: c
            recomp_step(kCyclesRegOp);
            // The attribute is c << 9 in 16 bits: c = 128 drops out to 0.
            move_d(2, dw(0), kSizeW);
            move_d(2, static_cast<uint32_t>(dw(2)) << 8, kSizeW);
            move_d(2, static_cast<uint32_t>(dw(2)) << 1, kSizeW);
            move_d(2, dw(2) & 0xF800, kSizeW);
            recomp_span<4, 22, 4, 8>();  // MOVE.W, LSL.W #8, ADD.W D2,D2, ANDI.W
            m68k_write16(kCursorAttr, dw(2));
            recomp_step(t_move(kEaDn, kEaAbsW));
            move_d(0, dw(0) & 3, kSizeW);
            recomp_set_d(0, static_cast<uint32_t>(dw(0)) * 4, kSizeW);
            recomp_set_d(0, recomp_sub(4, dw(0), kSizeW), kSizeW);
            recomp_span<8, 4, 4, 4>();  // ANDI.W #3, ADD.W, ADD.W, SUBQ.W #4
            m68k_write16(kCursorPlane, dw(0));
            recomp_step(t_move(kEaDn, kEaAbsW));
            load_cursor_byte(kCursorColumn);
            load_cursor_byte(kCursorRow);
            if (recomp_bsr(0x01CD50, 0x01CD54, kCursorCell, nullptr)) return;
            take_argument_bytes(3, 2);
            recomp_step(kCyclesBra);
            continue;
        }
        recomp_cmp(0x40, b, kSizeB);
        recomp_step(t_cmpi(kEaDn));
        recomp_step(kCyclesBcc);
        uint16_t tile;
        if (b == 0x40) {
            // The at sign is tile $07FF whatever the font holds.
            move_d(1, 0x07FF, kSizeW);
            recomp_step(t_move(kEaImm, kEaDn));
            recomp_set_d(1, recomp_add(dw(2), dw(1), kSizeW), kSizeW);
            recomp_step(t_alu(kEaDn));
            recomp_step(kCyclesBra);
            tile = dw(1);
        } else {
            g_cpu.A[2] = kCharacterTiles;
            recomp_step(t_lea(kEaAbsL));
            g_cpu.A[2] += m68k_read32(g_cpu.A[2] + 4);  // ADDA.L 4(A2),A2
            recomp_step(t_adda(kEaDisp, true));
            recomp_set_d(0, recomp_add(dw(0), dw(0), kSizeW), kSizeW);
            recomp_step(t_alu(kEaDn));
            move_d(1, m68k_read16(g_cpu.A[2] + 4 + sext16(dw(0))), kSizeW);
            recomp_step(t_move(kEaIndex, kEaDn));
            recomp_set_d(1, recomp_add(m68k_read16(kTextTileBase), dw(1), kSizeW), kSizeW);
            recomp_step(t_alu(kEaAbsW));
            recomp_set_d(1, recomp_add(dw(2), dw(1), kSizeW), kSizeW);
            recomp_step(t_alu(kEaDn));
            tile = dw(1);
        }
        m68k_write16(g_cpu.A[0], tile);  // MOVE.W D1,(A0)
        recomp_flags_logic(tile, kSizeW);
        recomp_step(t_move(kEaDn, kEaInd));
        m68k_write16(kCursorColumn, recomp_add(1, m68k_read16(kCursorColumn), kSizeW));
        recomp_step(t_addq(kEaAbsW));
    }
    recomp_step(kCyclesDbf);
    recomp_movem_postinc(7, 0x050F, true);
    recomp_step(recomp_movem_cycles(6, true, false, kEaPostInc));
    release_display_flags();
    recomp_rts();
}

// Cell counter: D0.w = cells of the text after its last command byte.
void func_01CBAE(void) {
    recomp_movem_predec(7, 0x0306, true);  // D1-D2/A0-A1
    recomp_step(recomp_movem_cycles(4, true, true));
    recomp_set_d(0, 0, kSizeW);
    recomp_set_d(1, 0, kSizeW);
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_span<4, 4>();
    load_text_count(2);
    recomp_step(kCyclesBra);
    while (dbf(2)) {
        recomp_step(kCyclesDbf);
        const uint8_t b = next_text_byte(1);
        recomp_step(kCyclesBcc);  // BEQ
        if (b == 0) continue;
        recomp_step(kCyclesBcc);  // BPL
        if (b & 0x80) {
            g_cpu.A[1] += 1;  // ADDQ.W #1,A1: the argument byte
            recomp_step(t_addq(kEaAn));
            take_argument_bytes(2, 1);
            recomp_set_d(0, 0, kSizeW);
            recomp_set_ccr(0xFFF0, kSrZ);
            recomp_step(t_clr(kEaDn));
            recomp_step(kCyclesBra);
            continue;
        }
        if (recomp_bsr(0x01CBD2, 0x01CBD6, 0x01CBE0, func_01CBE0)) return;
    }
    recomp_step(kCyclesDbf);
    recomp_movem_postinc(7, 0x0306, true);
    recomp_step(recomp_movem_cycles(4, true, false, kEaPostInc));
    recomp_rts();
}

// Cells of the character D1.b added to D0.w: one for a negative width
// byte, two otherwise; lower-case letters count as upper case.
void func_01CBE0(void) {
    move_d(1, sext8(db(1)), kSizeW);  // EXT.W D1
    recomp_step(kCyclesRegOp);
    if (dw(1) == 0) return recomp_tail(kBareRts, nullptr, kCyclesBcc);
    recomp_step(kCyclesBcc);
    const int16_t c = static_cast<int16_t>(dw(1));
    recomp_cmp(0x61, dw(1), kSizeW);
    recomp_step(t_cmpi(kEaDn));
    recomp_step(kCyclesBcc);  // BLT
    if (c >= 0x61) {
        recomp_cmp(0x7A, dw(1), kSizeW);
        recomp_step(t_cmpi(kEaDn));
        recomp_step(kCyclesBcc);  // BGT
        if (c <= 0x7A) {
            recomp_set_d(1, recomp_sub(0x20, dw(1), kSizeW), kSizeW);
            recomp_step(t_imm(kEaDn));
        }
    }
    recomp_set_d(0, recomp_add(1, dw(0), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    g_cpu.A[0] = kCharacterWidths;
    recomp_step(t_lea(kEaAbsL));
    // Codes 1 to 31 read the 32 bytes in front of the table.
    const uint8_t width = static_cast<uint8_t>(m68k_read8(g_cpu.A[0] - 32 + sext16(dw(1))));
    recomp_flags_logic(width, kSizeB);
    recomp_step(t_tst(kEaIndex));
    if (width & 0x80) return recomp_tail(kBareRts, nullptr, kCyclesBcc);
    recomp_step(kCyclesBcc);
    recomp_set_d(0, recomp_add(1, dw(0), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    recomp_rts();
}

// Bordered box of D0.w columns and D1.w rows at the cursor; rows below 3
// still draw three rows.
void func_01CB30(void) {
    recomp_movem_predec(7, 0x031F, true);  // D0-D4/A0-A1
    recomp_step(recomp_movem_cycles(7, true, true));
    hold_display_flags();
    recomp_push16(dw(1));
    recomp_step(t_move(kEaDn, kEaPreDec));
    recomp_push16(dw(0));
    recomp_step(t_move(kEaDn, kEaPreDec));
    move_d(2, m68k_read16(kCursorAttr), kSizeW);
    recomp_step(t_move(kEaAbsW, kEaDn));
    recomp_set_d(2, recomp_add(m68k_read16(kFrameTileBase), dw(2), kSizeW), kSizeW);
    recomp_step(t_alu(kEaAbsW));
    g_cpu.A[1] = kBorderTiles;
    recomp_step(t_lea(kEaAbsL));
    g_cpu.A[1] += m68k_read32(g_cpu.A[1] + 4);
    recomp_step(t_adda(kEaDisp, true));
    g_cpu.A[1] += 4;
    recomp_step(t_addq(kEaAn));
    recomp_set_d(4, 0, kSizeW);
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_step(t_clr(kEaDn));
    if (recomp_bsr(0x01CB58, 0x01CB5C, 0x01CB7E, func_01CB7E)) return;
    {
        const uint32_t at = g_cpu.A[7] + 2;  // the stacked row count
        m68k_write16(at, recomp_sub(3, m68k_read16(at), kSizeW));
        recomp_step(t_addq(kEaDisp));
    }
    for (;;) {
        if (recomp_bsr(0x01CB60, 0x01CB64, 0x01CB7E, func_01CB7E)) return;
        recomp_set_d(4, recomp_sub(6, dw(4), kSizeW), kSizeW);
        recomp_step(t_addq(kEaDn));
        const uint32_t at = g_cpu.A[7] + 2;
        const uint16_t left = static_cast<uint16_t>(recomp_sub(1, m68k_read16(at), kSizeW));
        m68k_write16(at, left);
        recomp_step(t_addq(kEaDisp));
        recomp_step(kCyclesBcc);  // BPL
        if (left & 0x8000) break;
    }
    recomp_set_d(4, recomp_add(6, dw(4), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    if (recomp_bsr(0x01CB6E, 0x01CB72, 0x01CB7E, func_01CB7E)) return;
    recomp_sp_add(4);  // ADDQ.L #4,SP: the two stacked counts
    recomp_step(t_addq(kEaAn));
    release_display_flags();
    recomp_movem_postinc(7, 0x031F, true);
    recomp_step(recomp_movem_cycles(7, true, false, kEaPostInc));
    recomp_rts();
}

// One box row: left tile, columns - 2 middle tiles, right tile; the column
// count is the word 4 bytes above the return address.
void func_01CB7E(void) {
    if (recomp_bsr(0x01CB7E, 0x01CB82, kCursorCell, nullptr)) return;
    m68k_write16(kCursorRow, recomp_add(1, m68k_read16(kCursorRow), kSizeW));
    recomp_step(t_addq(kEaAbsW));
    if (recomp_bsr(0x01CB86, 0x01CB8A, 0x01CBA4, func_01CBA4)) return;
    recomp_set_d(4, recomp_add(2, dw(4), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    move_d(0, m68k_read16(g_cpu.A[7] + 4), kSizeW);
    recomp_step(t_move(kEaDisp, kEaDn));
    recomp_set_d(0, recomp_sub(3, dw(0), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    for (;;) {
        if (recomp_bsr(0x01CB92, 0x01CB96, 0x01CBA4, func_01CBA4)) return;
        const bool more = dbf(0);
        recomp_step(kCyclesDbf);
        if (!more) break;
    }
    recomp_set_d(4, recomp_add(2, dw(4), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    if (recomp_bsr(0x01CB9C, 0x01CBA0, 0x01CBA4, func_01CBA4)) return;
    recomp_set_d(4, recomp_add(2, dw(4), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    recomp_rts();
}

// One box tile: the word at A1 + D4.w plus D2 to the data port (A0).
void func_01CBA4(void) {
    move_d(3, m68k_read16(g_cpu.A[1] + sext16(dw(4))), kSizeW);
    recomp_step(t_move(kEaIndex, kEaDn));
    recomp_set_d(3, recomp_add(dw(2), dw(3), kSizeW), kSizeW);
    recomp_step(t_alu(kEaDn));
    m68k_write16(g_cpu.A[0], dw(3));
    recomp_flags_logic(dw(3), kSizeW);
    recomp_step(t_move(kEaDn, kEaInd));
    recomp_rts();
}

// Append: the text of the record at A1 joins the record at A3, at its first
// zero byte from the second text byte on; zero bytes of the source drop out.
void func_01CEDE(void) {
    recomp_movem_predec(7, 0x0101, true);  // D0/A0
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[0] = g_cpu.A[3] + 2;
    recomp_step(t_lea(kEaDisp));
    move_d(0, m68k_read16(g_cpu.A[3]), kSizeW);
    recomp_step(t_move(kEaInd, kEaDn));
    const uint16_t dest_len = dw(0);
    recomp_set_d(0, recomp_sub(3, dw(0), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    recomp_step(kCyclesBcc);  // BCS: a destination shorter than 3
    if (dest_len >= 3) {
        for (;;) {
            g_cpu.A[0] += 1;
            recomp_step(t_addq(kEaAn, true));
            const uint8_t v = static_cast<uint8_t>(m68k_read8(g_cpu.A[0]));
            recomp_flags_logic(v, kSizeB);
            recomp_step(t_tst(kEaInd));
            const bool found = v == 0 || !dbf(0);  // DBEQ D0
            recomp_step(kCyclesDbf);
            if (found) break;
        }
    }
    move_d(0, m68k_read16(g_cpu.A[1]), kSizeW);
    g_cpu.A[1] += 2;
    recomp_step(t_move(kEaPostInc, kEaDn));
    const uint16_t src_len = dw(0);
    recomp_set_d(0, recomp_sub(3, dw(0), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
    recomp_step(kCyclesBcc);  // BCS: an empty source writes nothing
    if (src_len >= 3) {
        for (;;) {
            const uint8_t v = static_cast<uint8_t>(m68k_read8(g_cpu.A[1]));
            g_cpu.A[1] += 1;
            m68k_write8(g_cpu.A[0], v);  // MOVE.B (A1)+,(A0)
            recomp_flags_logic(v, kSizeB);
            recomp_step(t_move(kEaPostInc, kEaInd));
            recomp_step(kCyclesBcc);  // BEQ: a zero is overwritten by the next byte
            if (v != 0) {
                g_cpu.A[0] += 1;
                recomp_step(t_addq(kEaAn));
            }
            const bool more = dbf(0);
            recomp_step(kCyclesDbf);
            if (!more) break;
        }
        g_cpu.D[0] = g_cpu.A[0];
        recomp_step(t_move(kEaAn, kEaDn, true));
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), g_cpu.D[0] & 1 ? 0 : kSrZ);
        recomp_step(t_btst_imm(kEaDn));
        recomp_step(kCyclesBcc);
        if (g_cpu.A[0] & 1) {
            (void)m68k_read8(g_cpu.A[0]);  // CLR.B (A0)+: read, then 0
            m68k_write8(g_cpu.A[0], 0);
            g_cpu.A[0] += 1;
            recomp_set_ccr(0xFFF0, kSrZ);
            recomp_step(t_clr(kEaPostInc));
        }
        g_cpu.D[0] = g_cpu.A[0];
        recomp_step(t_move(kEaAn, kEaDn, true));
        g_cpu.D[0] = recomp_sub(g_cpu.A[3], g_cpu.D[0], kSizeL);
        recomp_step(t_alu(kEaAn, true));
        m68k_write16(g_cpu.A[3], dw(0));
        recomp_flags_logic(dw(0), kSizeW);
        recomp_step(t_move(kEaDn, kEaInd));
    }
    recomp_movem_postinc(7, 0x0101, true);
    recomp_step(recomp_movem_cycles(2, true, false, kEaPostInc));
    recomp_rts();
}

// Inline append: A3 = destination, the source record behind the call.
void func_01CEC4(void) {
    inline_record_enter();
    if (recomp_bsr(0x01CECE, 0x01CED2, 0x01CEDE, func_01CEDE)) return;
    inline_record_leave();
}

}  // extern "C"
