// Sound requests into the eight sequence slots, the music stop, the channel
// release and the sound-system initialisation with the slot and channel
// reset. A free slot holds a negative long, a running one the positive ROM
// address of its sequence data, so the least long is a free slot whenever
// one exists.
#include "game/routines.h"
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_024D2A(void);  // mailbox write
void func_024E24(void);  // sample-operand clear
}

namespace {

constexpr uint32_t kRequestList = 0xFFEB3A;   // sound_request_list, 8 slots of 6 bytes
constexpr uint32_t kChannels = 0xFFEB0A;      // sound_channel_records, 6 of 8 bytes
constexpr uint32_t kTrackTable = 0xFFE90A;    // sound_track_table
constexpr uint32_t kSoundData = 0x09C660;     // sound_data_table
constexpr uint32_t kMusicBoundary = 0x09C7A0; // entry 80
constexpr uint32_t kReleaseMask = 0xFFE8E8;   // sound_command_block +0
constexpr uint32_t kLevelMask = 0xFFE8EA;     // +2
constexpr uint32_t kBlockByte4 = 0xFFE8EC;    // +4
constexpr uint32_t kLevelBytes = 0xFFE8ED;    // +5, by channel code
constexpr uint32_t kSendFlag = 0xFFE8E6;      // sound_send_flag
constexpr uint32_t kMailboxWrite = 0x024D2A;
constexpr uint32_t kSampleOperandClear = 0x024E24;

void clear_block_head() {
    (void)m68k_read32(kReleaseMask);  // CLR.L $FFE8E8: read, then 0
    m68k_write32(kReleaseMask, 0);
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_step(t_clr(kEaAbsW, true));
    (void)m68k_read8(kBlockByte4);  // CLR.B $FFE8EC: read, then 0
    m68k_write8(kBlockByte4, 0);
    recomp_set_ccr(0xFFF0, kSrZ);
    recomp_step(t_clr(kEaAbsW));
}

// MOVE.W SR,-(SP); MOVE #$2700,SR.
void mask_interrupts() {
    recomp_push16(g_cpu.SR);
    recomp_step(kCyclesMoveFromSrMem);
    recomp_move_sr(0x2700);
}

// ASL.W #n,Dn: X and C the last bit out, V when the sign changed on the way.
void asl_w(int dn, uint32_t n) {
    const uint32_t w = dw(dn);
    const uint32_t v = w << n;
    const uint32_t seen = (w >> (15 - n)) & ((2u << n) - 1);  // bits 15-n..15
    uint16_t f = recomp_nz(v, kSizeW);
    if ((v >> 16) & 1) f |= kSrC | kSrX;
    if (seen != 0 && seen != (2u << n) - 1) f |= kSrV;
    recomp_set_d(dn, v, kSizeW);
    recomp_set_ccr(0xFFE0, f);
}

// BSET Dn,abs.W (the bit number modulo 8).
void bset_byte(uint32_t address, uint32_t bit) {
    const uint8_t v = static_cast<uint8_t>(m68k_read8(address));
    const uint8_t m = static_cast<uint8_t>(1u << (bit & 7));
    m68k_write8(address, v | m);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), v & m ? 0 : kSrZ);
    recomp_step(t_bset_reg(kEaAbsW));
}

}  // namespace

extern "C" {

// Sound-system initialisation: all slots free, channels unowned, every
// channel released at level $7F, and the block sent to the driver at once.
void func_024A8A(void) {
    recomp_movem_predec(7, 0x07FF, true);  // D0-D7/A0-A2
    recomp_step(recomp_movem_cycles(11, true, true));
    mask_interrupts();
    clear_block_head();
    if (recomp_bsr(0x024A9C, 0x024AA0, 0x02553A, func_02553A)) return;
    m68k_write8(kReleaseMask, 0x77);  // channel codes 0, 1, 2, 4, 5, 6
    recomp_flags_logic(0x77, kSizeB);
    recomp_step(t_move(kEaImm, kEaAbsW));
    m68k_write8(kLevelMask, 0x77);
    recomp_step(t_move(kEaImm, kEaAbsW));
    g_cpu.D[0] = 6;
    recomp_step(kCyclesRegOp);
    g_cpu.A[0] = recomp_abs_w(kLevelBytes & 0xFFFF);  // LEA $E8ED.w,A0
    recomp_step(t_lea(kEaAbsW));
    for (;;) {
        m68k_write8(g_cpu.A[0], 0x7F);  // MOVE.B #$7F,(A0)+ (code 3 too)
        g_cpu.A[0] += 1;
        recomp_step(t_move(kEaImm, kEaPostInc));
        const bool more = dbf(0);
        recomp_step(kCyclesDbf);
        if (!more) break;
    }
    if (recomp_bsr(0x024ABA, 0x024ABE, kMailboxWrite, func_024D2A)) return;
    if (recomp_bsr(0x024ABE, 0x024AC2, kSampleOperandClear, func_024E24)) return;
    recomp_move_sr(recomp_pop16());
    recomp_movem_postinc(7, 0x07FF, true);
    recomp_step(recomp_movem_cycles(11, true, false, kEaPostInc));
    recomp_rts();
}

// The bare RTS that ends the initialisation; the request's rejection, the
// channel release and other routines leave through it.
void func_024AC8(void) { recomp_rts(); }

// Request D0.w: 0-79 sounds, 80-88 music (stopping the playing music first).
void func_024ACA(void) {
    recomp_cmp(0x58, dw(0), kSizeW);
    recomp_step(t_cmpi(kEaDn));
    if (dw(0) > 0x58) return recomp_tail(0x024AC8, func_024AC8, kCyclesBcc);
    recomp_step(kCyclesBcc);
    recomp_movem_predec(7, 0x070F, true);  // D0-D3/A0-A2
    recomp_step(recomp_movem_cycles(7, true, true));
    recomp_cmp(0x50, dw(0), kSizeW);
    recomp_step(t_cmpi(kEaDn));
    recomp_step(kCyclesBcc);  // BLT over the stop
    if (static_cast<int16_t>(dw(0)) >= 0x50) {
        if (recomp_bsr(0x024ADC, 0x024AE0, 0x024B3A, func_024B3A)) return;
    }
    g_cpu.A[1] = recomp_abs_w(kRequestList & 0xFFFF);  // LEA $EB3A.w,A1
    recomp_step(t_lea(kEaAbsW));
    g_cpu.D[3] = 7;
    recomp_step(kCyclesRegOp);
    // The slot with the least long (signed), the first one on ties.
    for (;;) {
        g_cpu.D[1] = m68k_read32(g_cpu.A[1]);  // L2
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(t_move(kEaInd, kEaDn, true));
        move_d(2, dw(3), kSizeW);
        recomp_step(kCyclesRegOp);
        g_cpu.A[2] = sext16(g_cpu.A[1]);  // MOVEA.W A1,A2
        recomp_step(kCyclesRegOp);
        bool restart = false;
        for (;;) {  // L3
            const uint32_t v = m68k_read32(g_cpu.A[1]);
            recomp_cmp(v, g_cpu.D[1], kSizeL);
            recomp_step(t_alu(kEaInd, true));
            recomp_step(kCyclesBcc);  // BGT L2
            if (static_cast<int32_t>(g_cpu.D[1]) > static_cast<int32_t>(v)) {
                restart = true;
                break;
            }
            g_cpu.A[1] += 6;  // ADDQ.W #6,A1
            recomp_step(t_addq(kEaAn));
            const bool more = dbf(3);
            recomp_step(kCyclesDbf);
            if (!more) break;
        }
        if (!restart) break;
    }
    const uint16_t head = m68k_read16(g_cpu.A[2]);
    recomp_flags_logic(head, kSizeW);
    recomp_step(t_tst(kEaInd));
    recomp_step(kCyclesBcc);  // BPL: no slot free, the request is dropped
    if (head & 0x8000) {
        asl_w(0, 2);  // ASL.W #2,D0
        recomp_step(t_shift(2));
        g_cpu.A[0] = kSoundData;
        recomp_step(t_lea(kEaAbsL));
        g_cpu.A[0] = m68k_read32(g_cpu.A[0] + sext16(dw(0)));
        recomp_step(t_move(kEaIndex, kEaAn, true));
        m68k_write32(g_cpu.A[2], g_cpu.A[0]);
        recomp_flags_logic(g_cpu.A[0], kSizeL);
        recomp_step(t_move(kEaAn, kEaInd, true));
        m68k_write16(g_cpu.A[2] + 4, 0);
        recomp_step(t_clr(kEaDisp));
        const uint8_t first = static_cast<uint8_t>(m68k_read8(g_cpu.A[0]));
        m68k_write8(g_cpu.A[2] + 5, first);
        recomp_flags_logic(first, kSizeB);
        recomp_step(t_move(kEaInd, kEaDisp));
        // The slot's column (7 - index) of the track table.
        g_cpu.A[0] = recomp_abs_w(kTrackTable & 0xFFFF);  // LEA $E90A.w,A0
        recomp_step(t_lea(kEaAbsW));
        asl_w(2, 3);  // ASL.W #3,D2
        recomp_step(t_shift(3));
        g_cpu.A[0] += sext16(dw(2));
        recomp_step(t_adda(kEaDn, false));
        g_cpu.D[0] = 7;
        recomp_step(kCyclesRegOp);
        for (;;) {
            m68k_write16(g_cpu.A[0], 0);
            recomp_set_ccr(0xFFF0, kSrZ);
            recomp_step(t_clr(kEaInd));
            m68k_write8(g_cpu.A[0] + 2, 0);
            recomp_step(t_clr(kEaDisp));
            m68k_write8(g_cpu.A[0] + 3, 0);
            recomp_step(t_clr(kEaDisp));
            m68k_write16(g_cpu.A[0] + 4, 0x007F);
            recomp_flags_logic(0x007F, kSizeW);
            recomp_step(t_move(kEaImm, kEaDisp));
            g_cpu.A[0] += 64;
            recomp_step(t_adda(kEaImm, false));
            const bool more = dbf(0);
            recomp_step(kCyclesDbf);
            if (!more) break;
        }
    }
    recomp_movem_postinc(7, 0x070F, true);
    recomp_step(recomp_movem_cycles(7, true, false, kEaPostInc));
    recomp_rts();
}

// Music stop: frees the first slot that plays music (data pointer at or
// above entry 80) and releases the channels it owns.
void func_024B3A(void) {
    recomp_movem_predec(7, 0x0F0F, true);  // D0-D3/A0-A3
    recomp_step(recomp_movem_cycles(8, true, true));
    mask_interrupts();
    g_cpu.A[1] = recomp_abs_w(kRequestList & 0xFFFF);  // LEA $EB3A.w,A1
    recomp_step(t_lea(kEaAbsW));
    g_cpu.D[3] = 7;
    recomp_step(kCyclesRegOp);
    g_cpu.A[0] = m68k_read32(kMusicBoundary);
    recomp_step(t_move(kEaAbsL, kEaAn, true));
    bool found = false;
    for (;;) {
        const uint32_t v = m68k_read32(g_cpu.A[1]);
        recomp_cmp(v, g_cpu.A[0], kSizeL);  // CMPA.L (A1),A0
        recomp_step(t_cmpa(kEaInd, true));
        g_cpu.A[1] += 6;
        recomp_step(t_addq(kEaAn));
        recomp_step(kCyclesBcc);  // BEQ
        if (g_cpu.A[0] == v) {
            found = true;
            break;
        }
        // DBLT D3: leaves when A0 is less than the slot's long.
        const bool lt = static_cast<int32_t>(g_cpu.A[0]) < static_cast<int32_t>(v);
        const bool more = !lt && dbf(3);
        recomp_step(kCyclesDbf);
        if (!more) {
            recomp_step(kCyclesBcc);  // BLT
            found = lt;
            if (!found) recomp_step(kCyclesBra);
            break;
        }
    }
    if (found) {
        clear_block_head();
        m68k_write32(g_cpu.A[1] - 6, 0xFFFFFFFFu);  // the slot is free
        recomp_flags_logic(0xFFFFFFFFu, kSizeL);
        recomp_step(t_move(kEaImm, kEaDisp, true));
        g_cpu.D[1] = 5;
        recomp_step(kCyclesRegOp);
        g_cpu.A[2] = recomp_abs_w(kChannels & 0xFFFF);  // LEA $EB0A.w,A2
        recomp_step(t_lea(kEaAbsW));
        for (;;) {
            move_d(2, m68k_read8(g_cpu.A[2]), kSizeB);
            recomp_step(t_move(kEaInd, kEaDn));
            move_d(2, dw(2) & 7, kSizeW);
            recomp_step(t_imm(kEaDn));
            recomp_cmp(dw(2), dw(3), kSizeW);
            recomp_step(t_alu(kEaDn));
            recomp_step(kCyclesBcc);  // BNE
            if (dw(2) == dw(3)) {
                // An unowned record ($FF, low bits 7) matches a stopped slot 0:
                // its release does nothing, but its level is still set.
                if (recomp_bsr(0x024B7E, 0x024B82, 0x024E02, func_024E02)) return;
                move_d(0, m68k_read8(g_cpu.A[2] + 4), kSizeB);
                recomp_step(t_move(kEaDisp, kEaDn));
                g_cpu.A[1] = recomp_abs_w(kLevelBytes & 0xFFFF);  // LEA $E8ED.w,A1
                recomp_step(t_lea(kEaAbsW));
                m68k_write8(g_cpu.A[1] + sext16(dw(0)), 0x7F);
                recomp_flags_logic(0x7F, kSizeB);
                recomp_step(t_move(kEaImm, kEaIndex));
                bset_byte(kLevelMask, g_cpu.D[0]);
            }
            g_cpu.A[2] += 8;
            recomp_step(t_addq(kEaAn));
            const bool more = dbf(1);
            recomp_step(kCyclesDbf);
            if (!more) break;
        }
        if (recomp_bsr(0x024B9A, 0x024B9E, kMailboxWrite, func_024D2A)) return;
    }
    recomp_move_sr(recomp_pop16());
    recomp_movem_postinc(7, 0x0F0F, true);
    recomp_step(recomp_movem_cycles(8, true, false, kEaPostInc));
    recomp_rts();
}

// Channel release of the record at A2.
void func_024E02(void) {
    const uint32_t flags = g_cpu.A[2] + 6;
    const uint8_t v = static_cast<uint8_t>(m68k_read8(flags));
    m68k_write8(flags, v & 0xFE);  // BCLR #0,6(A2)
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), v & 1 ? 0 : kSrZ);
    recomp_step(t_bclr_imm(kEaDisp));
    if (!(v & 1)) return recomp_tail(0x024AC8, func_024AC8, kCyclesBcc);
    recomp_step(kCyclesBcc);
    const uint8_t program = static_cast<uint8_t>(m68k_read8(g_cpu.A[2] + 3));
    recomp_cmp(0x5F, program, kSizeB);
    recomp_step(t_cmpi(kEaDisp));
    // A sample program: clear the driver's sample step instead.
    if (program > 0x5F) return recomp_tail(kSampleOperandClear, func_024E24, kCyclesBcc);
    recomp_step(kCyclesBcc);
    move_d(0, m68k_read8(g_cpu.A[2] + 4), kSizeB);
    recomp_step(t_move(kEaDisp, kEaDn));
    bset_byte(kReleaseMask, g_cpu.D[0]);
    m68k_write8(kSendFlag, 0xFF);
    recomp_flags_logic(0xFF, kSizeB);
    recomp_step(t_move(kEaImm, kEaAbsW));
    recomp_rts();
}

// Slot and channel reset: every slot free, every channel record unowned
// with its channel code (0, 1, 2, 4, 5, 6).
void func_02553A(void) {
    g_cpu.A[0] = recomp_abs_w(kRequestList & 0xFFFF);  // LEA $EB3A.w,A0
    recomp_step(t_lea(kEaAbsW));
    g_cpu.D[0] = 7;
    recomp_step(kCyclesRegOp);
    g_cpu.D[1] = 0xFFFFFFFFu;
    recomp_step(kCyclesRegOp);
    for (;;) {
        m68k_write32(g_cpu.A[0], g_cpu.D[1]);
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(t_move(kEaDn, kEaInd, true));
        g_cpu.A[0] += 6;
        recomp_step(t_addq(kEaAn));
        const bool more = dbf(0);
        recomp_step(kCyclesDbf);
        if (!more) break;
    }
    g_cpu.D[0] = 5;
    recomp_step(kCyclesRegOp);
    g_cpu.A[0] = recomp_abs_w(kRequestList & 0xFFFF);  // LEA $EB3A.w,A0
    recomp_step(t_lea(kEaAbsW));
    for (;;) {
        g_cpu.A[0] -= 8;
        recomp_step(t_addq(kEaAn));
        m68k_write8(g_cpu.A[0] + 4, db(0));
        recomp_flags_logic(db(0), kSizeB);
        recomp_step(t_move(kEaDn, kEaDisp));
        recomp_cmp(3, dw(0), kSizeW);
        recomp_step(t_cmpi(kEaDn));
        recomp_step(kCyclesBcc);  // BLT
        if (static_cast<int16_t>(dw(0)) >= 3) {
            m68k_write8(g_cpu.A[0] + 4, recomp_add(1, m68k_read8(g_cpu.A[0] + 4), kSizeB));
            recomp_step(t_addq(kEaDisp));
        }
        m68k_write8(g_cpu.A[0] + 3, 0xFF);
        recomp_step(t_move(kEaImm, kEaDisp));
        m68k_write8(g_cpu.A[0], 0xFF);
        recomp_step(t_move(kEaImm, kEaInd));
        m68k_write8(g_cpu.A[0] + 1, 0);
        recomp_step(t_clr(kEaDisp));
        m68k_write8(g_cpu.A[0] + 6, 0);
        recomp_set_ccr(0xFFF0, kSrZ);
        recomp_step(t_clr(kEaDisp));
        const bool more = dbf(0);
        recomp_step(kCyclesDbf);
        if (!more) break;
    }
    recomp_rts();
}

}  // extern "C"
