// Instruction figures of the MC68000 timing tables for the forms the text,
// number, decoder, remap and sound-request routines use, on top of the
// contract's own figures. Each takes the addressing modes as the routine
// writes them, so a routine line reads "effect; recomp_step(t_move(...))".
#pragma once

#include <cstdint>

#include "runtime/recomp_contract.h"

namespace game_text {

// Destination figures of MOVE (the predecrement destination costs no more
// than (An)).
constexpr uint32_t move_dst_time(RecompEa ea, bool is_long) {
    constexpr uint8_t kWord[] = {0, 0, 4, 4, 4, 8, 10, 8, 12, 0, 0, 0};
    constexpr uint8_t kLong[] = {0, 0, 8, 8, 8, 12, 14, 12, 16, 0, 0, 0};
    return is_long ? kLong[ea] : kWord[ea];
}
// MOVE / MOVEA <src>,<dst>.
constexpr uint32_t t_move(RecompEa src, RecompEa dst, bool is_long = false) {
    return 4 + recomp_ea_time(src, is_long) + move_dst_time(dst, is_long);
}
// ADD, SUB, AND, OR, CMP <ea>,Dn.
constexpr uint32_t t_alu(RecompEa src, bool is_long = false) {
    if (!is_long) return 4 + recomp_ea_time(src, false);
    return (src == kEaDn || src == kEaAn || src == kEaImm ? 8 : 6) + recomp_ea_time(src, true);
}
// ADD, SUB, AND, OR, EOR Dn,<memory>.
constexpr uint32_t t_alu_mem(RecompEa dst, bool is_long = false) {
    return (is_long ? 12 : 8) + recomp_ea_time(dst, is_long);
}
// ADDA / SUBA <ea>,An.
constexpr uint32_t t_adda(RecompEa src, bool is_long) {
    if (!is_long) return 8 + recomp_ea_time(src, false);
    return (src == kEaDn || src == kEaAn || src == kEaImm ? 8 : 6) + recomp_ea_time(src, true);
}
// CMPA <ea>,An.
constexpr uint32_t t_cmpa(RecompEa src, bool is_long) { return 6 + recomp_ea_time(src, is_long); }
// ADDQ / SUBQ.
constexpr uint32_t t_addq(RecompEa dst, bool is_long = false) {
    if (dst == kEaDn) return is_long ? 8 : 4;
    if (dst == kEaAn) return 8;
    return (is_long ? 12 : 8) + recomp_ea_time(dst, is_long);
}
// ADDI, SUBI, ANDI, ORI, EORI #imm,<ea>.
constexpr uint32_t t_imm(RecompEa dst, bool is_long = false) {
    if (dst == kEaDn) return is_long ? 16 : 8;
    return (is_long ? 20 : 12) + recomp_ea_time(dst, is_long);
}
// CMPI #imm,<ea>.
constexpr uint32_t t_cmpi(RecompEa dst, bool is_long = false) {
    if (dst == kEaDn) return is_long ? 14 : 8;
    return (is_long ? 12 : 8) + recomp_ea_time(dst, is_long);
}
// CLR <ea>.
constexpr uint32_t t_clr(RecompEa dst, bool is_long = false) {
    if (dst == kEaDn) return is_long ? 6 : 4;
    return (is_long ? 12 : 8) + recomp_ea_time(dst, is_long);
}
// TST <ea>.
constexpr uint32_t t_tst(RecompEa ea, bool is_long = false) { return 4 + recomp_ea_time(ea, is_long); }
// LEA <ea>,An.
constexpr uint32_t t_lea(RecompEa ea) {
    return ea == kEaInd ? 4 : ea == kEaIndex || ea == kEaPcIndex ? 12 : ea == kEaAbsL ? 12 : 8;
}
// LSL, LSR, ASL, ROXL #n,Dn.
constexpr uint32_t t_shift(uint32_t n, bool is_long = false) { return (is_long ? 8 : 6) + 2 * n; }
// BSET / BCLR / BTST with a static (#n) or dynamic (Dn) bit number.
constexpr uint32_t t_bset_imm(RecompEa dst) { return dst == kEaDn ? 12 : 12 + recomp_ea_time(dst, false); }
constexpr uint32_t t_bclr_imm(RecompEa dst) { return dst == kEaDn ? 14 : 12 + recomp_ea_time(dst, false); }
constexpr uint32_t t_bset_reg(RecompEa dst) { return dst == kEaDn ? 8 : 8 + recomp_ea_time(dst, false); }
constexpr uint32_t t_btst_imm(RecompEa dst) { return dst == kEaDn ? 10 : 8 + recomp_ea_time(dst, false); }
constexpr uint32_t kCyclesMoveFromSrMem = 14;  // MOVE SR,-(SP)
constexpr uint32_t kCyclesRegOp = 4;           // MOVEQ, EXT, SWAP, NEG.B/W Dn, register ADD/SUB/EOR.W

// Helpers for effects that several routines share.

inline uint32_t sext8(uint32_t v) { return recomp_sext(v & 0xFF, kSizeB); }
inline uint32_t sext16(uint32_t v) { return recomp_sext(v & 0xFFFF, kSizeW); }
inline uint16_t dw(int n) { return static_cast<uint16_t>(g_cpu.D[n]); }
inline uint8_t db(int n) { return static_cast<uint8_t>(g_cpu.D[n]); }

// MOVE result into Dn at size with the MOVE flags.
inline void move_d(int n, uint32_t v, int size) {
    recomp_set_d(n, v, size);
    recomp_flags_logic(v, size);
}
// DBF Dn: true when the loop goes round again.
inline bool dbf(int n) {
    const uint16_t c = static_cast<uint16_t>(dw(n) - 1);
    recomp_set_d(n, c, kSizeW);
    return c != 0xFFFF;
}

}  // namespace game_text
