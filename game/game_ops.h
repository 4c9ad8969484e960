// Guest-instruction helpers shared by the game's routine files: the pieces
// of 68000 behaviour that several regions use in the same form. Each charges
// exactly what its instruction form costs, so a routine still reads as its
// instruction sequence.
#pragma once

#include <cstdint>

#include "runtime/guest_access.h"
#include "runtime/recomp_contract.h"

namespace game_ops {

inline uint16_t lo16(uint32_t v) { return static_cast<uint16_t>(v); }

// LSL, LSR, ASL, ASR of data register dn by count (0-63), as the 68000 does
// them: the result merged by size; N, Z; V for ASL when the top bit changed
// on the way; C and X the last bit shifted out (a count of 0 clears C and
// leaves X). Returns the result. The caller charges the instruction.
enum ShiftKind { kLsl, kLsr, kAsl, kAsr };
inline uint32_t shift_d(int dn, int size, ShiftKind kind, uint32_t count) {
    const uint32_t m = recomp_size_mask(size), msb = recomp_size_msb(size);
    uint32_t r = g_cpu.D[dn] & m;
    bool c = false, v = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (kind == kLsl || kind == kAsl) {
            c = r & msb;
            const uint32_t n = (r << 1) & m;
            if (kind == kAsl && ((n ^ r) & msb)) v = true;
            r = n;
        } else {
            c = r & 1;
            r = kind == kAsr ? (r >> 1) | (r & msb) : r >> 1;
        }
    }
    recomp_set_d(dn, r, size);
    const uint16_t f = static_cast<uint16_t>(recomp_nz(r, size) | (v ? kSrV : 0) | (c ? kSrC : 0));
    if (count) recomp_set_ccr(0xFFE0, static_cast<uint16_t>(f | (c ? kSrX : 0)));
    else recomp_set_ccr(0xFFF0, f);
    return r;
}

// The game's Z80 bus bracket around every access to Z80 RAM or the I/O
// ports. bus_hold: MOVE.W #$100,$A11100, then BTST #0,$A11100 / BNE until
// the grant. bus_free: CLR.W $A11100 (the read, then the write of 0).
constexpr uint32_t kZ80BusReq = 0xA11100;

inline void bus_hold() {
    m68k_write16(kZ80BusReq, 0x0100);
    recomp_step(20);
    for (;;) {
        const bool busy = m68k_read8(kZ80BusReq) & 1;
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), busy ? 0 : kSrZ);
        recomp_step(20);
        recomp_step(kCyclesBcc);
        if (!busy) break;
    }
}

inline void bus_free() {
    (void)m68k_read16(kZ80BusReq);
    m68k_write16(kZ80BusReq, 0);
    recomp_flags_logic(0, kSizeW);
    recomp_step(20);
}

// The game's work-RAM clear: A0 from its start, CLR.W (A0)+ / CMPA.W
// #end,A0 / BCS until A0 reaches end (a sign-extended short address). The
// caller sets A0 and charges the instructions before and after.
inline void clear_words_below(uint16_t end_w) {
    const uint32_t end = recomp_abs_w(end_w);
    do {
        (void)m68k_read16(g_cpu.A[0]);  // CLR.W (A0)+
        m68k_write16(g_cpu.A[0], 0);
        g_cpu.A[0] += 2;
        recomp_flags_logic(0, kSizeW);
        recomp_step(12);
        recomp_cmp(end, g_cpu.A[0], kSizeL);  // CMPA.W #end,A0
        recomp_step(10);
        recomp_step(kCyclesBcc);  // BCS
    } while (g_cpu.A[0] < end);
}

}  // namespace game_ops
