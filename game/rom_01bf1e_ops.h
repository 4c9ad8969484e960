// Instruction effects the library routines of $01BF1E-$01CAFF share beyond
// what the routine contract spells out: shifts and rotates with their
// condition codes, bit tests and bit changes on memory, MOVEQ and CLR on
// memory. Each helper carries out one instruction's effect on g_cpu and guest
// memory; the caller charges the instruction with recomp_step afterwards.
#pragma once

#include <cstdint>

#include "runtime/recomp_contract.h"

namespace rom01bf1e {

// MOVEM register masks: bit i is D0-D7 (0-7), A0-A7 (8-15).
constexpr uint16_t kD0 = 1u << 0, kD1 = 1u << 1, kD2 = 1u << 2, kD3 = 1u << 3, kD4 = 1u << 4,
                   kD5 = 1u << 5, kD6 = 1u << 6;
constexpr uint16_t kA0 = 1u << 8, kA1 = 1u << 9, kA2 = 1u << 10, kA3 = 1u << 11;

constexpr int size_bits(int size) { return size == kSizeB ? 8 : size == kSizeW ? 16 : 32; }

// LSL/ASL/LSR/ROR on a value of the given size by n (register counts come in
// already taken modulo 64). X and C take the last bit shifted out; a count of
// 0 clears C and keeps X. ASL sets V when the sign bit changed on the way.
inline uint32_t shift_lsl(uint32_t v, uint32_t n, int size, bool arithmetic = false) {
    return m68k_shift(arithmetic ? kM68kShiftAsl : kM68kShiftLsl, v, size, n, g_cpu.SR);
}
inline uint32_t shift_lsr(uint32_t v, uint32_t n, int size) {
    return m68k_shift(kM68kShiftLsr, v, size, n, g_cpu.SR);
}
inline uint32_t rotate_ror(uint32_t v, uint32_t n, int size) {
    return m68k_shift(kM68kShiftRor, v, size, n, g_cpu.SR);
}

// Register forms: the result merged into Dn by size.
inline void lsl_d(int dn, uint32_t n, int size) {
    recomp_set_d(dn, shift_lsl(g_cpu.D[dn], n, size), size);
}
inline void asl_d(int dn, uint32_t n, int size) {
    recomp_set_d(dn, shift_lsl(g_cpu.D[dn], n, size, true), size);
}
inline void lsr_d(int dn, uint32_t n, int size) {
    recomp_set_d(dn, shift_lsr(g_cpu.D[dn], n, size), size);
}
inline void ror_d(int dn, uint32_t n, int size) {
    recomp_set_d(dn, rotate_ror(g_cpu.D[dn], n, size), size);
}
// Cycles of a shift or rotate on a register: 6 + 2n (byte, word), 8 + 2n (long).
constexpr uint32_t shift_cycles(uint32_t n, int size) { return (size == kSizeL ? 8 : 6) + 2 * n; }

// BTST: Z is the inverse of the bit; nothing else changes.
inline void btst_value(uint32_t v, uint32_t bit) {
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), (v >> bit) & 1 ? 0 : kSrZ);
}
// BSET/BCLR #bit on a memory byte: Z from the old bit, then the write.
inline void bset_mem(uint32_t address, uint32_t bit) {
    const uint8_t v = m68k_read8(address);
    btst_value(v, bit & 7);
    m68k_write8(address, static_cast<uint8_t>(v | (1u << (bit & 7))));
}
inline void bclr_mem(uint32_t address, uint32_t bit) {
    const uint8_t v = m68k_read8(address);
    btst_value(v, bit & 7);
    m68k_write8(address, static_cast<uint8_t>(v & ~(1u << (bit & 7))));
}

// MOVEQ #imm,Dn.
inline void moveq(int dn, int8_t imm) {
    g_cpu.D[dn] = static_cast<uint32_t>(static_cast<int32_t>(imm));
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
}
// MOVE <ea>,Dn of a value already read: merged by size, N and Z set.
inline void move_d(int dn, uint32_t v, int size) {
    recomp_set_d(dn, v, size);
    recomp_flags_logic(v, size);
}
// CLR on memory reads the operand first, as the 68000 does.
inline void clr_mem16(uint32_t address) {
    (void)m68k_read16(address);
    m68k_write16(address, 0);
    recomp_set_ccr(0xFFF0, kSrZ);
}
inline void clr_mem32(uint32_t address) {
    (void)m68k_read32(address);
    m68k_write32(address, 0);
    recomp_set_ccr(0xFFF0, kSrZ);
}

// The work-RAM fields the library routines keep (absolute short addresses).
constexpr uint32_t kDisplayFlags = 0xFFDC5C;   // display_flags; bit 4 = VDP busy
constexpr uint32_t kFadeCounter = 0xFFD92A;    // palette_fade_counter
constexpr uint32_t kPaletteBuffer = 0xFFD92C;  // palette_buffer, 64 colours
constexpr uint32_t kPlaneTable = 0xFFB01A;     // plane_table
constexpr uint32_t kCursorColumn = 0xFFB068;
constexpr uint32_t kCursorRow = 0xFFB06A;
constexpr uint32_t kCursorAttribute = 0xFFB06C;
constexpr uint32_t kCursorPlane = 0xFFB06E;
constexpr uint32_t kVdpCommandScratch = 0xFFE3D8;  // vdp_command_scratch
constexpr uint32_t kTileColourMapPointer = 0xFFE6C6;
constexpr uint32_t kGraphicsRing = 0xFFE7AC;

// LEA of an absolute short address: the work-RAM address sign-extended, as
// $FFFFxxxx. The DMA body tells work-RAM sources by that sign.
constexpr uint32_t lea_w(uint32_t address) { return recomp_abs_w(static_cast<uint16_t>(address)); }

constexpr uint32_t kVdpData = 0xC00000;
constexpr uint32_t kVdpControl = 0xC00004;
constexpr uint32_t kZ80BusRequest = 0xA11100;

// The VDP-busy bracket every port user opens and closes: MOVE.W $DC5C.w,-(SP)
// then BSET #4,$DC5C.w; at the end MOVE.W (SP)+,$DC5C.w.
inline void hold_vdp() {
    const uint16_t w = m68k_read16(kDisplayFlags);
    recomp_push16(w);
    recomp_flags_logic(w, kSizeW);
    recomp_step(16);
    bset_mem(kDisplayFlags, 4);
    recomp_step(20);
}
inline void release_vdp() {
    const uint16_t w = recomp_pop16();
    m68k_write16(kDisplayFlags, w);
    recomp_flags_logic(w, kSizeW);
    recomp_step(16);
}

}  // namespace rom01bf1e
