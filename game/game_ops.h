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
    constexpr M68kShift kKinds[] = {kM68kShiftLsl, kM68kShiftLsr, kM68kShiftAsl, kM68kShiftAsr};
    const uint32_t r = m68k_shift(kKinds[kind], g_cpu.D[dn], size, count, g_cpu.SR);
    recomp_set_d(dn, r, size);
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
