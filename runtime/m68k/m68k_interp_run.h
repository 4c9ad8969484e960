// The decoded-instruction cache's hit path and one executed step, inline for
// the capsule loops that run the floor instruction after instruction.
//
//   m68k_interp_cache_sync();                 // once before a run
//   const M68kDecoded *d = m68k_decoded_at(pc);
//   uint32_t next;
//   if (m68k_run_step(d, &next)) { ...refused: g_m68ki_bad_pc, g_m68ki_bad_op... }
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/m68k/m68k_interp.h"

constexpr uint32_t kM68kDecodedSlots = 1u << 14;

extern "C" {
// The cache: one slot per address hash. Only the cache writes it.
extern M68kDecoded g_m68ki_decoded[kM68kDecodedSlots];
// Raised by a handler: bit 0 refused, bit 1 an operand it must not write;
// cleared again by the step that reads it.
extern uint8_t g_m68ki_exec_fault;
// Starts the cache over when the bus table's code_bytes changed since the
// slots were filled; call before a run of cached instructions.
void m68k_interp_cache_sync(void);
// The out-of-line halves of the two functions below.
void m68k_cov_mark_slow(const M68kDecoded *d);
int m68k_step_fault(const M68kDecoded *d);
}

// Neighbouring words go to neighbouring slots; ROM and work-RAM code with the
// same low address bits do not meet in one slot.
inline uint32_t m68k_decoded_slot(uint32_t pc) {
    return ((pc >> 1) ^ (pc >> 15)) & (kM68kDecodedSlots - 1);
}

// True when the instruction's words are still the bytes at d->code.
inline bool m68k_decoded_current(const M68kDecoded *d) {
    const uint8_t *p = d->code;
    const DecodedInsn &in = d->insn;
    uint16_t w;
    std::memcpy(&w, p, 2);
    if (__builtin_bswap16(w) != in.words[0]) return false;
    for (int i = 1; i < in.word_count; ++i) {
        std::memcpy(&w, p + 2 * i, 2);
        if (__builtin_bswap16(w) != in.words[i]) return false;
    }
    return true;
}

inline const M68kDecoded *m68k_decoded_at(uint32_t pc) {
    const M68kDecoded *d = &g_m68ki_decoded[m68k_decoded_slot(pc)];
    if (d->code && d->pc == pc && m68k_decoded_current(d)) [[likely]]
        return d;
    return m68k_decode_cached(pc);
}

// The decoded instruction at pc, which runs after prev (a record from the
// cache): through the link prev keeps for that way out when it still holds
// pc, else from the cache, remembering the answer in prev.
inline const M68kDecoded *m68k_decoded_after(const M68kDecoded *prev, uint32_t pc) {
    const bool fall_through = pc == prev->next;
    const M68kDecoded *d = fall_through ? prev->after_next : prev->after_jump;
    if (d && d->code && d->pc == pc && m68k_decoded_current(d)) [[likely]]
        return d;
    d = m68k_decoded_at(pc);
    if (fall_through) prev->after_next = d;
    else prev->after_jump = d;
    return d;
}

// m68k_step_decoded, inline.
inline int m68k_run_step(const M68kDecoded *d, uint32_t *next_pc) {
    if (d->cov_byte) *d->cov_byte |= d->cov_bit;
    else if (d->cov_bit) m68k_cov_mark_slow(d);
    g_m68ki_exec_fault = 0;
    const uint32_t next = d->handler(d);
    if (g_m68ki_exec_fault) [[unlikely]]
        return m68k_step_fault(d);
    *next_pc = next;
    return 0;
}
