// The code entries of the graphics code stream, reached from the driver at
// $01C8FE through graphics_decoder_table ($01CA6E) by JSR (A2). Decoder
// state: A0 the stream (just behind the type byte on entry), A1 the ring
// base $FFE7AC, D1.b the ring position, D3 the flush destination. Every
// emitted byte goes into the 256-byte ring; a wrap of D1.b to 0 hands the
// whole ring to the flush at $01C86E, which belongs to the loader.
#include "game/rom_01bf1e_text_timing.h"

using namespace game_text;

extern "C" {
void func_01C922(void);
void func_01C93E(void);
void func_01C95A(void);
void func_01C97A(void);
void func_01C990(void);
void func_01C9AC(void);
void func_01C9BA(void);
void func_01C9D4(void);
void func_01C9EE(void);
void func_01CA08(void);
void func_01CA1E(void);
void func_01CA3A(void);
void func_01CA54(void);
}

namespace {

constexpr uint32_t kFlush = 0x01C86E;

uint32_t ring_at(int dn) { return g_cpu.A[1] + sext16(dw(dn)); }

// MOVE.B -1(A0),Dn: the type byte again.
void load_type_byte(int dn) {
    move_d(dn, m68k_read8(g_cpu.A[0] - 1), kSizeB);
    recomp_step(t_move(kEaDisp, kEaDn));
}
// ANDI.W #mask,Dn.
void andi_w(int dn, uint16_t mask) {
    const uint16_t v = dw(dn) & mask;
    move_d(dn, v, kSizeW);
    recomp_step(t_imm(kEaDn));
}
// ADDQ.W #q,Dn.
void addq_w(int dn, uint16_t q) {
    recomp_set_d(dn, recomp_add(q, dw(dn), kSizeW), kSizeW);
    recomp_step(t_addq(kEaDn));
}
// LSL.W / LSR.W #n,Dn.
void lsl_w(int dn, uint32_t n) {
    const uint32_t v = uint32_t(dw(dn)) << n;
    recomp_set_d(dn, v, kSizeW);
    recomp_set_ccr(0xFFE0, recomp_nz(v, kSizeW) | ((v >> 16) & 1 ? kSrC | kSrX : 0));
    recomp_step(t_shift(n));
}
void lsr_w(int dn, uint32_t n) {
    const uint32_t w = dw(dn);
    const uint32_t v = w >> n;
    recomp_set_d(dn, v, kSizeW);
    recomp_set_ccr(0xFFE0, recomp_nz(v, kSizeW) | ((w >> (n - 1)) & 1 ? kSrC | kSrX : 0));
    recomp_step(t_shift(n));
}
// MOVE.B (A0)+,Dn / MOVE.B (A0),Dn.
void load_stream_byte(int dn, bool advance) {
    move_d(dn, m68k_read8(g_cpu.A[0]), kSizeB);
    if (advance) g_cpu.A[0] += 1;
    recomp_step(t_move(advance ? kEaPostInc : kEaInd, kEaDn));
}

enum class Emit { kMore, kDone, kUnwind };

// Emit steps 2-4 once the byte stands in the ring: ADDQ.B #1,D1; BNE.W over
// the flush call; BSR to the flush at a wrap; DBRA D0.
Emit emit_tail(uint32_t flush_site) {
    recomp_set_d(1, recomp_add(1, db(1), kSizeB), kSizeB);
    if (db(1) != 0) {
        const bool more = dbf(0);
        recomp_span<4, kCyclesBcc, kCyclesDbf>();
        return more ? Emit::kMore : Emit::kDone;
    }
    recomp_step(t_addq(kEaDn));
    recomp_step(kCyclesBcc);
    if (recomp_bsr(flush_site, flush_site + 4, kFlush, nullptr)) return Emit::kUnwind;
    const bool more = dbf(0);
    recomp_step(kCyclesDbf);
    return more ? Emit::kMore : Emit::kDone;
}

// The copy loops shared by the copy codes: D0.w = count - 1, D2.b = d.
// The source moves on by step (+1 forward, -1 mirrored).
void copy_loop(int step, uint32_t flush_site) {
    recomp_set_d(2, recomp_sub(db(2), 0, kSizeB), kSizeB);  // NEG.B D2
    recomp_set_d(2, recomp_add(db(1), db(2), kSizeB), kSizeB);  // ADD.B D1,D2
    recomp_span<4, 4>();
    for (;;) {
        const uint8_t v = static_cast<uint8_t>(m68k_read8(ring_at(2)));
        m68k_write8(ring_at(1), v);  // MOVE.B 0(A1,D2.W),0(A1,D1.W)
        recomp_flags_logic(v, kSizeB);
        recomp_step(4 + recomp_ea_time(kEaIndex, false) + move_dst_time(kEaIndex, false));
        // ADDQ.B #1,D2 or SUBQ.B #1,D2
        recomp_set_d(2, step > 0 ? recomp_add(1, db(2), kSizeB) : recomp_sub(1, db(2), kSizeB),
                     kSizeB);
        recomp_step(t_addq(kEaDn));
        const Emit e = emit_tail(flush_site);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    recomp_rts();
}

// Count of the 5/7 codes: MOVE.B (A0),D0; LSL.B #1,D0 (bit 7 of b into X);
// MOVE.B -1(A0),D0; ROXL.B #1,D0; ANDI.W #$1F,D0; ADDQ.W #2,D0; then the
// distance MOVE.B (A0)+,D2; ANDI.W #$7F,D2; ADDQ.W #1,D2.
void setup_5_7() {
    load_stream_byte(0, false);
    {
        const uint32_t v = uint32_t(db(0)) << 1;
        recomp_set_d(0, v, kSizeB);
        recomp_set_ccr(0xFFE0, recomp_nz(v, kSizeB) | (v & 0x100 ? kSrC | kSrX : 0));
        recomp_step(t_shift(1));
    }
    load_type_byte(0);  // MOVE keeps X
    {
        const uint32_t x = g_cpu.SR & kSrX ? 1 : 0;
        const uint32_t v = (uint32_t(db(0)) << 1) | x;
        recomp_set_d(0, v, kSizeB);
        recomp_set_ccr(0xFFE0, recomp_nz(v, kSizeB) | (v & 0x100 ? kSrC | kSrX : 0));
        recomp_step(t_shift(1));
    }
    andi_w(0, 0x1F);
    addq_w(0, 2);
    load_stream_byte(2, true);
    andi_w(2, 0x7F);
    addq_w(2, 1);
}

// Counts of the 6/6 and 7/5 codes: MOVE.B -1(A0),D0; LSL.W #8,D0;
// MOVE.B (A0),D0; LSR.W #shift,D0; ANDI.W #count_mask,D0; ADDQ.W #2,D0;
// MOVE.B (A0)+,D2; ANDI.W #dist_mask,D2; ADDQ.W #1,D2.
void setup_wide(uint32_t shift, uint16_t count_mask, uint16_t dist_mask) {
    load_type_byte(0);
    lsl_w(0, 8);
    load_stream_byte(0, false);
    lsr_w(0, shift);
    andi_w(0, count_mask);
    addq_w(0, 2);
    load_stream_byte(2, true);
    andi_w(2, dist_mask);
    addq_w(2, 1);
}

}  // namespace

extern "C" {

// Literal: (t AND $1F) + 1 stream bytes.
void func_01C922(void) {
    load_type_byte(0);
    andi_w(0, 0x001F);
    for (;;) {
        const uint8_t v = static_cast<uint8_t>(m68k_read8(g_cpu.A[0]));
        g_cpu.A[0] += 1;
        m68k_write8(ring_at(1), v);  // MOVE.B (A0)+,0(A1,D1.W)
        recomp_flags_logic(v, kSizeB);
        recomp_step(t_move(kEaPostInc, kEaIndex));
        const Emit e = emit_tail(0x01C934);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    recomp_rts();
}

// Zero run: (t AND $0F) + 1 zero bytes.
void func_01C93E(void) {
    load_type_byte(0);
    andi_w(0, 0x000F);
    for (;;) {
        (void)m68k_read8(ring_at(1));  // CLR.B 0(A1,D1.W): read, then 0
        m68k_write8(ring_at(1), 0);
        recomp_set_ccr(0xFFF0, kSrZ);
        recomp_step(t_clr(kEaIndex));
        const Emit e = emit_tail(0x01C950);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    recomp_rts();
}

// Byte run: (t AND $0F) + 3 copies of the byte b.
void func_01C95A(void) {
    load_type_byte(0);
    andi_w(0, 0x000F);
    addq_w(0, 2);
    load_stream_byte(2, true);
    for (;;) {
        const uint8_t v = db(2);
        m68k_write8(ring_at(1), v);  // MOVE.B D2,0(A1,D1.W)
        recomp_flags_logic(v, kSizeB);
        recomp_step(t_move(kEaDn, kEaIndex));
        const Emit e = emit_tail(0x01C970);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    recomp_rts();
}

// Short copy: count (t AND 7) + 2, distance ((t >> 3) AND 7) + 1; runs on
// into the forward copy loop that follows it.
void func_01C97A(void) {
    load_type_byte(0);
    andi_w(0, 7);
    addq_w(0, 1);
    load_type_byte(2);
    lsr_w(2, 3);
    andi_w(2, 7);
    addq_w(2, 1);
    recomp_fallthrough(0x01C990, func_01C990);
}

// Forward copy loop.
void func_01C990(void) { copy_loop(+1, 0x01C9A2); }

// Copy with a distance byte (0 = 256).
void func_01C9AC(void) {
    load_type_byte(0);
    andi_w(0, 0x000F);
    addq_w(0, 2);
    load_stream_byte(2, true);
    recomp_tail(0x01C990, func_01C990, kCyclesBra);
}

void func_01C9BA(void) {
    setup_5_7();
    recomp_tail(0x01C990, func_01C990, kCyclesBra);
}

void func_01C9D4(void) {
    setup_wide(6, 0x3F, 0x3F);
    recomp_tail(0x01C990, func_01C990, kCyclesBra);
}

void func_01C9EE(void) {
    setup_wide(5, 0x7F, 0x1F);
    recomp_tail(0x01C990, func_01C990, kCyclesBra);
}

// Short mirror copy: count (t AND 3) + 2, distance ((t >> 2) AND 7) + 1;
// runs on into the mirror copy loop.
void func_01CA08(void) {
    load_type_byte(0);
    andi_w(0, 3);
    addq_w(0, 1);
    load_type_byte(2);
    lsr_w(2, 2);
    andi_w(2, 7);
    addq_w(2, 1);
    recomp_fallthrough(0x01CA1E, func_01CA1E);
}

// Mirror copy loop: the source moves back while the destination moves on.
void func_01CA1E(void) { copy_loop(-1, 0x01CA30); }

// Mirror copy with a distance byte, or the end code when the byte is 0.
void func_01CA3A(void) {
    load_type_byte(0);
    andi_w(0, 0x000F);
    addq_w(0, 2);
    load_stream_byte(2, true);
    if (db(2) != 0) return recomp_tail(0x01CA1E, func_01CA1E, kCyclesBcc);
    recomp_step(kCyclesBcc);
    // End code: the pending ring bytes go out (a position of 0 counts as a
    // full ring, so a stream of a multiple of 256 bytes sends its last 256
    // bytes twice, the second time to the next 256 bytes of VRAM).
    if (recomp_bsr(0x01CA48, 0x01CA4C, kFlush, nullptr)) return;
    // ADDQ.L #4,SP drops the driver's JSR return; MOVEM.L (SP)+,D0-D3/A0-A2
    // restores the driver's save area; RTS then lands in the driver's caller.
    recomp_sp_add(4);
    recomp_step(t_addq(kEaAn));
    // The 28 bytes are the driver's saved registers, not return addresses:
    // only the dropped JSR return counts toward the levels this RTS unwinds
    // (one, the driver's), or the driver's callers would be unwound as well.
    recomp_movem_postinc(7, 0x070F, true, false);
    recomp_step(recomp_movem_cycles(7, true, false, kEaPostInc));
    recomp_rts();
}

// Mirror copy 5/7.
void func_01CA54(void) {
    setup_5_7();
    recomp_tail(0x01CA1E, func_01CA1E, kCyclesBra);
}

}  // extern "C"
