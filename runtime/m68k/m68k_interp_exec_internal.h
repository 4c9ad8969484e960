// The executor's private pieces, shared by m68k_interp_exec.cpp (the bare
// bus, the coverage bitmap, the entry points, the map from a class to its
// instruction group) and the groups' own files, m68k_interp_exec_*.cpp. No
// other file includes it.
//
// What an instruction touches per step is inline here, so that each group
// compiles its handlers as tightly as one executor file did:
//   - sizes, flags and conditions: the shared 68000 model on g_cpu.SR;
//   - operand locations (Loc) of the general executor, one 6-bit field each;
//   - the size- and place-specialised operand access of the prepared
//     handlers, over operands (M68kOperand) worked out at decode time;
//   - picking a handler template by operand size and operand kind.
// Each group hands the executor two entry points: its cases of the general
// executor, over the plain decoded record, and the prepared handler (with its
// operands filled) of one of its records.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k_model.h"

namespace m68ki {

// ---------------------------------------------------------------------------
// Sizes, flags and conditions: the shared 68000 model applied to g_cpu.SR.

inline uint32_t size_mask(int sz) { return m68k_size_mask(sz); }
inline uint32_t sext(uint32_t v, int sz) { return m68k_sext(v, sz); }
inline uint32_t sext16(uint16_t v) { return m68k_sext(v, kM68kWord); }

inline uint16_t &SR() { return g_cpu.SR; }

inline void set_ccr(uint16_t keep_mask, uint16_t bits) {
    SR() = static_cast<uint16_t>((SR() & keep_mask) | bits);
}

inline void flags_logic(uint32_t r, int sz) { SR() = m68k_flags_logic(SR(), r, sz); }
inline void flags_add(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_add(SR(), s, d, r, sz);
}
inline void flags_sub(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_sub(SR(), s, d, r, sz);
}
inline void flags_cmp(uint32_t s, uint32_t d, uint32_t r, int sz) {
    SR() = m68k_flags_cmp(SR(), s, d, r, sz);
}

// Bit n of row c: condition c holds when the low four SR bits (N Z V C) are n.
struct CondTable {
    uint16_t rows[16];
};
constexpr CondTable make_cond_table() {
    CondTable t{};
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 16; ++n)
            if (m68k_cond(static_cast<uint16_t>(n), c)) t.rows[c] |= static_cast<uint16_t>(1u << n);
    return t;
}
inline constexpr CondTable kCondTable = make_cond_table();

inline bool cond_now(int c) { return (kCondTable.rows[c & 15] >> (g_cpu.SR & 15)) & 1; }

// ---------------------------------------------------------------------------
// Operand locations of the general executor

enum LocKind { kLocD, kLocA, kLocMem, kLocImm, kLocPcRel, kLocBad };

struct Loc {
    int kind;
    int reg;
    uint32_t addr;  // memory address, or the immediate value
};

inline uint32_t step_of(int sz, int reg) {
    return sz == 0 ? (reg == 7 ? 2u : 1u) : sz == 1 ? 2u : 4u;
}

inline uint32_t index_ea(uint32_t base, uint16_t ext) {
    const int xr = (ext >> 12) & 7;
    uint32_t x = (ext & 0x8000) ? g_cpu.A[xr] : g_cpu.D[xr];
    if (!(ext & 0x0800)) x = sext16(static_cast<uint16_t>(x));
    return base + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(ext & 0xFF))) + x;
}

// Resolves one field; with update the address register of (An)+ and -(An)
// moves, without it the address is the same but the register stays.
Loc resolve(const DecodedInsn *in, int field, int sz, int *cursor, bool update);

// Raises the invalid-operand flag (m68k_interp_illegal_ea).
void note_illegal_ea();

inline uint32_t mem_read(uint32_t a, int sz) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    return sz == 0 ? b.read8(a) : sz == 1 ? b.read16(a) : b.read32(a);
}

inline void mem_write(uint32_t a, int sz, uint32_t v) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if (sz == 0) b.write8(a, static_cast<uint8_t>(v));
    else if (sz == 1) b.write16(a, static_cast<uint16_t>(v));
    else b.write32(a, v);
}

inline uint32_t loc_read(const Loc &l, int sz) {
    switch (l.kind) {
        case kLocD: return g_cpu.D[l.reg] & size_mask(sz);
        case kLocA: return g_cpu.A[l.reg] & size_mask(sz);
        case kLocMem:
        case kLocPcRel: return mem_read(l.addr, sz);
        case kLocImm: return l.addr;
        default: note_illegal_ea(); return 0;
    }
}

inline void loc_write(const Loc &l, int sz, uint32_t v) {
    switch (l.kind) {
        case kLocD: {
            const uint32_t m = size_mask(sz);
            g_cpu.D[l.reg] = (g_cpu.D[l.reg] & ~m) | (v & m);
            return;
        }
        case kLocMem: mem_write(l.addr, sz, v); return;
        case kLocA:  // a data-size write cannot target an address register
        case kLocBad: note_illegal_ea(); return;
        default: return;  // PC-relative and immediate operands are not writable
    }
}

inline void push32(uint32_t v) {
    g_cpu.A[7] -= 4;
    g_m68k_interp_bus.write32(g_cpu.A[7], v);
}

inline int refuse(const DecodedInsn *in) {
    g_m68ki_bad_pc = in->pc;
    g_m68ki_bad_op = in->words[0];
    return 1;
}

// ---------------------------------------------------------------------------
// Prepared instructions: the frequent forms get a handler specialised on the
// operand size and on where each operand lives, with displacements, absolute
// and PC-relative addresses and immediates worked out at decode time. What
// each does is exactly what the general executor does for the same record.

enum : uint8_t {
    kCatDn,
    kCatAn,
    kCatInd,
    kCatPostInc,
    kCatPreDec,
    kCatDisp,
    kCatIndex,
    kCatAbsW,
    kCatAbsL,
    kCatPcDisp,
    kCatPcIndex,
    kCatImm,
};

// Where an operand lives, as far as the handlers are specialised on it.
enum Kind { kKDn, kKAn, kKImm, kKMem };

template <int SZ>
constexpr uint32_t kMask = SZ == 0   ? 0xFFu
                           : SZ == 1 ? 0xFFFFu
                                     : 0xFFFFFFFFu;

// Address of a memory operand; with Update the address register of (An)+ and
// -(An) moves.
template <int SZ, bool Update>
[[gnu::always_inline]] inline uint32_t opnd_addr(const M68kOperand &o) {
    switch (o.ea) {
        case kCatInd: return g_cpu.A[o.reg];
        case kCatPostInc: {
            const uint32_t a = g_cpu.A[o.reg];
            if (Update) g_cpu.A[o.reg] = a + step_of(SZ, o.reg);
            return a;
        }
        case kCatPreDec: {
            const uint32_t a = g_cpu.A[o.reg] - step_of(SZ, o.reg);
            if (Update) g_cpu.A[o.reg] = a;
            return a;
        }
        case kCatDisp: return g_cpu.A[o.reg] + o.value;
        case kCatIndex: return index_ea(g_cpu.A[o.reg], o.ext);
        case kCatPcIndex: return index_ea(o.value, o.ext);
        default: return o.value;  // abs.w, abs.l, d16(PC)
    }
}

template <int SZ>
inline uint32_t rd(uint32_t a) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if constexpr (SZ == 0) return b.read8(a);
    else if constexpr (SZ == 1) return b.read16(a);
    else return b.read32(a);
}

template <int SZ>
inline void wr(uint32_t a, uint32_t v) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    if constexpr (SZ == 0) b.write8(a, static_cast<uint8_t>(v));
    else if constexpr (SZ == 1) b.write16(a, static_cast<uint16_t>(v));
    else b.write32(a, v);
}

template <int SZ, Kind K>
inline uint32_t get(const M68kOperand &o) {
    if constexpr (K == kKDn) return g_cpu.D[o.reg] & kMask<SZ>;
    else if constexpr (K == kKAn) return g_cpu.A[o.reg] & kMask<SZ>;
    else if constexpr (K == kKImm) return o.value;
    else return rd<SZ>(opnd_addr<SZ, true>(o));
}

template <int SZ>
inline void set_d(int r, uint32_t v) {
    if constexpr (SZ == 2) g_cpu.D[r] = v;
    else g_cpu.D[r] = (g_cpu.D[r] & ~kMask<SZ>) | (v & kMask<SZ>);
}

// ---------------------------------------------------------------------------
// Picking a handler template by size and operand kind

template <typename F>
M68kHandler by_size(int sz, F f) {
    switch (sz) {
        case 0: return f(std::integral_constant<int, 0>{});
        case 1: return f(std::integral_constant<int, 1>{});
        default: return f(std::integral_constant<int, 2>{});
    }
}

template <typename F>
M68kHandler by_kind(Kind k, F f) {
    switch (k) {
        case kKDn: return f(std::integral_constant<Kind, kKDn>{});
        case kKAn: return f(std::integral_constant<Kind, kKAn>{});
        case kKImm: return f(std::integral_constant<Kind, kKImm>{});
        default: return f(std::integral_constant<Kind, kKMem>{});
    }
}

// A destination: a data register or memory.
template <typename F>
M68kHandler by_dest(Kind k, F f) {
    if (k == kKDn) return f(std::integral_constant<Kind, kKDn>{});
    return f(std::integral_constant<Kind, kKMem>{});
}

inline Kind kind_of(const M68kOperand &o) {
    switch (o.ea) {
        case kCatDn: return kKDn;
        case kCatAn: return kKAn;
        case kCatImm: return kKImm;
        default: return kKMem;
    }
}

// The operand of one field, its extension words taken from *cursor on, as
// resolve() reads them.
M68kOperand operand_of(const DecodedInsn *in, int field, int sz, int *cursor);

inline M68kOperand reg_operand(uint8_t ea, int reg) {
    M68kOperand o{};
    o.ea = ea;
    o.reg = static_cast<uint8_t>(reg);
    return o;
}

inline M68kOperand imm_operand(uint32_t v) {
    M68kOperand o{};
    o.ea = kCatImm;
    o.value = v;
    return o;
}

// ---------------------------------------------------------------------------
// The instruction groups

// The general executor's cases of one group: 0 executed (*next_pc holds the
// next address), 1 refused (g_m68ki_bad_pc and g_m68ki_bad_op name it).
// MOVE, MOVEA, MOVEQ, MOVEM, LEA, PEA, EXG, SWAP.
int exec_moves(const DecodedInsn *in, uint32_t *next_pc);
// ADD, SUB, AND, OR, EOR, CMP with their immediate, address, quick and
// extended forms, CMPM, TST, CLR, NEG, NEGX, NOT, EXT.
int exec_alu(const DecodedInsn *in, uint32_t *next_pc);
// Shifts and rotates, BTST, BCHG, BCLR, BSET, Scc, TAS.
int exec_bits(const DecodedInsn *in, uint32_t *next_pc);
// BRA, Bcc, BSR, DBcc, JMP, JSR, RTS, LINK, UNLK, NOP.
int exec_flow(const DecodedInsn *in, uint32_t *next_pc);
// TRAP, RTE, RTR, the SR, CCR and USP moves and immediates, and the classes
// the floor refuses.
int exec_system(const DecodedInsn *in, uint32_t *next_pc);
// MULU, MULS, DIVU, DIVS, ABCD, SBCD, NBCD.
int exec_muldiv(const DecodedInsn *in, uint32_t *next_pc);

typedef int (*M68kGroupExec)(const DecodedInsn *in, uint32_t *next_pc);

// The handler of the forms a group does not prepare: its general-executor
// cases run on the record. The only handlers that can meet an operand they
// must not write; defined in m68k_interp_exec.cpp for the six groups.
template <M68kGroupExec Exec>
uint32_t h_generic(const M68kDecoded *d);
extern template uint32_t h_generic<exec_moves>(const M68kDecoded *d);
extern template uint32_t h_generic<exec_alu>(const M68kDecoded *d);
extern template uint32_t h_generic<exec_bits>(const M68kDecoded *d);
extern template uint32_t h_generic<exec_flow>(const M68kDecoded *d);
extern template uint32_t h_generic<exec_system>(const M68kDecoded *d);
extern template uint32_t h_generic<exec_muldiv>(const M68kDecoded *d);

// The handler of one record of a group, with out->src and out->dst filled as
// it reads them; the group's h_generic for the forms it leaves to the general
// executor. The system group prepares none.
M68kHandler choose_moves(const DecodedInsn *in, M68kDecoded *out);
M68kHandler choose_alu(const DecodedInsn *in, M68kDecoded *out);
M68kHandler choose_bits(const DecodedInsn *in, M68kDecoded *out);
M68kHandler choose_flow(const DecodedInsn *in, M68kDecoded *out);
M68kHandler choose_muldiv(const DecodedInsn *in, M68kDecoded *out);

}  // namespace m68ki
