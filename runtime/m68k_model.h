// The one model of the 68000 that the interpreter floor, the routine contract
// and the native instruction layer share: operand sizes, condition codes,
// the arithmetic, shift, BCD, multiply and divide results with their flags,
// effective-address times, and the two cycle tables built on those times.
//
// Everything here is a pure function of its arguments: flags come in and go
// out as an SR word, so the same code serves g_cpu and a test's own values.
//
//   uint16_t sr = g_cpu.SR;
//   const uint32_t r = m68k_add(s, d, kM68kWord, sr);   // ADD.W: X N Z V C
//   g_cpu.SR = sr;
//
// Two timing rules are kept apart on purpose. Native routines are charged
// the published MC68000 execution times, with fixed figures where those
// depend on data or on the outcome (a branch costs 10 taken or not, a
// multiply 54 plus its operand's time, ...). The interpreter floor charges
// its own estimate, which differs in a few rows (DBcc 12, MULU 70, DIVS 150,
// MOVEM without the direction's difference, ...). Both come out of
// m68k_cycles() over the same effective-address times.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"

// ---------------------------------------------------------------------------
// Sizes.

enum M68kSize : int { kM68kByte = 0, kM68kWord = 1, kM68kLong = 2 };

constexpr uint32_t m68k_size_mask(int sz) {
    return sz == kM68kByte ? 0xFFu : sz == kM68kWord ? 0xFFFFu : 0xFFFFFFFFu;
}
constexpr uint32_t m68k_size_msb(int sz) {
    return sz == kM68kByte ? 0x80u : sz == kM68kWord ? 0x8000u : 0x80000000u;
}
constexpr int m68k_size_bits(int sz) { return sz == kM68kByte ? 8 : sz == kM68kWord ? 16 : 32; }
// Sign extension of the low byte or word to 32 bits; a long is itself.
constexpr uint32_t m68k_sext(uint32_t v, int sz) {
    return sz == kM68kByte   ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)))
           : sz == kM68kWord ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)))
                             : v;
}

// ---------------------------------------------------------------------------
// Condition codes. Each function takes the SR before the instruction and
// returns it after; bits outside the ones the instruction sets are kept.

constexpr uint16_t kM68kCcrNzvc = kSrN | kSrZ | kSrV | kSrC;
constexpr uint16_t kM68kCcrXnzvc = kSrX | kM68kCcrNzvc;

constexpr uint16_t m68k_nz(uint32_t r, int sz) {
    r &= m68k_size_mask(sz);
    return static_cast<uint16_t>((r == 0 ? kSrZ : 0) | (r & m68k_size_msb(sz) ? kSrN : 0));
}
constexpr uint16_t m68k_with_ccr(uint16_t sr, uint16_t changed, uint16_t bits) {
    return static_cast<uint16_t>((sr & ~changed) | (bits & changed));
}
// MOVE, MOVEQ, TST, AND, OR, EOR, NOT, CLR, SWAP, EXT, MUL, TAS: N and Z from
// the result, V and C clear, X kept.
constexpr uint16_t m68k_flags_logic(uint16_t sr, uint32_t r, int sz) {
    return m68k_with_ccr(sr, kM68kCcrNzvc, m68k_nz(r, sz));
}
// N, Z, V, C of d + s = r (operands may carry bits above the size).
constexpr uint16_t m68k_nzvc_add(uint32_t s, uint32_t d, uint32_t r, int sz) {
    const uint32_t m = m68k_size_msb(sz);
    uint16_t f = m68k_nz(r, sz);
    if ((s ^ r) & (d ^ r) & m) f |= kSrV;
    if (((s & d) | (~r & (s | d))) & m) f |= kSrC;
    return f;
}
// N, Z, V, C of d - s = r.
constexpr uint16_t m68k_nzvc_sub(uint32_t s, uint32_t d, uint32_t r, int sz) {
    const uint32_t m = m68k_size_msb(sz);
    uint16_t f = m68k_nz(r, sz);
    if ((s ^ d) & (r ^ d) & m) f |= kSrV;
    if (((s & ~d) | (r & ~d) | (s & r)) & m) f |= kSrC;
    return f;
}
// ADD, ADDI, ADDQ and SUB, SUBI, SUBQ, NEG: X follows C.
constexpr uint16_t m68k_flags_add(uint16_t sr, uint32_t s, uint32_t d, uint32_t r, int sz) {
    const uint16_t f = m68k_nzvc_add(s, d, r, sz);
    return m68k_with_ccr(sr, kM68kCcrXnzvc, static_cast<uint16_t>(f | (f & kSrC ? kSrX : 0)));
}
constexpr uint16_t m68k_flags_sub(uint16_t sr, uint32_t s, uint32_t d, uint32_t r, int sz) {
    const uint16_t f = m68k_nzvc_sub(s, d, r, sz);
    return m68k_with_ccr(sr, kM68kCcrXnzvc, static_cast<uint16_t>(f | (f & kSrC ? kSrX : 0)));
}
// CMP, CMPA, CMPI, CMPM: as SUB, X kept.
constexpr uint16_t m68k_flags_cmp(uint16_t sr, uint32_t s, uint32_t d, uint32_t r, int sz) {
    return m68k_with_ccr(sr, kM68kCcrNzvc, m68k_nzvc_sub(s, d, r, sz));
}
// ADDX, SUBX, NEGX: as ADD and SUB, except that Z accumulates over a
// multi-precision chain (a non-zero result clears it, zero leaves it).
constexpr uint16_t m68k_flags_x(uint16_t sr, uint16_t f, uint32_t r, int sz) {
    uint16_t out = m68k_with_ccr(sr, kSrX | kSrN | kSrV | kSrC,
                                 static_cast<uint16_t>(f | (f & kSrC ? kSrX : 0)));
    if (r & m68k_size_mask(sz)) out = static_cast<uint16_t>(out & ~kSrZ);
    return out;
}

// The 68000 condition cc (0 T, 1 F, 2 HI, 3 LS, 4 CC, 5 CS, 6 NE, 7 EQ, 8 VC,
// 9 VS, 10 PL, 11 MI, 12 GE, 13 LT, 14 GT, 15 LE) on an SR.
constexpr bool m68k_cond(uint16_t sr, int cc) {
    const bool c = sr & kSrC, v = sr & kSrV, z = sr & kSrZ, n = sr & kSrN;
    switch (cc & 15) {
        case 0: return true;
        case 1: return false;
        case 2: return !c && !z;
        case 3: return c || z;
        case 4: return !c;
        case 5: return c;
        case 6: return !z;
        case 7: return z;
        case 8: return !v;
        case 9: return v;
        case 10: return !n;
        case 11: return n;
        case 12: return n == v;
        case 13: return n != v;
        case 14: return !z && n == v;
        default: return z || n != v;
    }
}

// ---------------------------------------------------------------------------
// Arithmetic with its flags: each returns the result masked to the size and
// updates sr.

constexpr uint32_t m68k_add(uint32_t s, uint32_t d, int sz, uint16_t &sr) {
    const uint32_t r = (d + s) & m68k_size_mask(sz);
    sr = m68k_flags_add(sr, s, d, r, sz);
    return r;
}
constexpr uint32_t m68k_sub(uint32_t s, uint32_t d, int sz, uint16_t &sr) {
    const uint32_t r = (d - s) & m68k_size_mask(sz);
    sr = m68k_flags_sub(sr, s, d, r, sz);
    return r;
}
// CMP d - s: only the flags.
constexpr void m68k_cmp(uint32_t s, uint32_t d, int sz, uint16_t &sr) {
    sr = m68k_flags_cmp(sr, s, d, (d - s) & m68k_size_mask(sz), sz);
}
constexpr uint32_t m68k_addx(uint32_t s, uint32_t d, int sz, uint16_t &sr) {
    const uint32_t r = (d + s + (sr & kSrX ? 1u : 0u)) & m68k_size_mask(sz);
    sr = m68k_flags_x(sr, m68k_nzvc_add(s, d, r, sz), r, sz);
    return r;
}
constexpr uint32_t m68k_subx(uint32_t s, uint32_t d, int sz, uint16_t &sr) {
    const uint32_t r = (d - s - (sr & kSrX ? 1u : 0u)) & m68k_size_mask(sz);
    sr = m68k_flags_x(sr, m68k_nzvc_sub(s, d, r, sz), r, sz);
    return r;
}
constexpr uint32_t m68k_neg(uint32_t d, int sz, uint16_t &sr) { return m68k_sub(d, 0, sz, sr); }
constexpr uint32_t m68k_negx(uint32_t d, int sz, uint16_t &sr) { return m68k_subx(d, 0, sz, sr); }

// MULU, MULS: 16 x 16 -> 32, N and Z of the long, V and C clear.
constexpr uint32_t m68k_mulu(uint16_t s, uint16_t d, uint16_t &sr) {
    const uint32_t r = static_cast<uint32_t>(s) * d;
    sr = m68k_flags_logic(sr, r, kM68kLong);
    return r;
}
constexpr uint32_t m68k_muls(uint16_t s, uint16_t d, uint16_t &sr) {
    const uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(s)) *
                                             static_cast<int32_t>(static_cast<int16_t>(d)));
    sr = m68k_flags_logic(sr, r, kM68kLong);
    return r;
}
// DIVU, DIVS of the long d by the non-zero word s. When the quotient fits 16
// bits, *result is remainder:quotient with N and Z of the quotient, V and C
// clear, and the function returns true. When it does not, the destination
// stays as it was: the function returns false with N and V set, Z and C
// clear. A zero divisor is the caller's trap.
constexpr bool m68k_divu(uint32_t d, uint16_t s, uint32_t *result, uint16_t &sr) {
    const uint32_t q = d / s, r = d % s;
    if (q > 0xFFFF) {
        sr = m68k_with_ccr(sr, kM68kCcrNzvc, kSrN | kSrV);
        return false;
    }
    *result = (r & 0xFFFF) << 16 | q;
    sr = m68k_flags_logic(sr, q, kM68kWord);
    return true;
}
constexpr bool m68k_divs(uint32_t d, uint16_t s, uint32_t *result, uint16_t &sr) {
    const int64_t dd = static_cast<int32_t>(d), ss = static_cast<int16_t>(s);
    const int64_t q = dd / ss, r = dd % ss;
    if (q > 32767 || q < -32768) {
        sr = m68k_with_ccr(sr, kM68kCcrNzvc, kSrN | kSrV);
        return false;
    }
    *result = (static_cast<uint32_t>(r) & 0xFFFF) << 16 | (static_cast<uint32_t>(q) & 0xFFFF);
    sr = m68k_flags_logic(sr, static_cast<uint32_t>(q), kM68kWord);
    return true;
}

// ---------------------------------------------------------------------------
// BCD. The 68000 corrects each nibble of the binary sum or difference; these
// follow its carry rules for invalid digits as well. Flags: X and C the
// decimal carry or borrow, N bit 7, V clear, Z cleared only by a non-zero
// result.

constexpr uint16_t m68k_flags_bcd(uint16_t sr, uint8_t r, bool carry) {
    uint16_t out = static_cast<uint16_t>(sr & ~(kSrX | kSrN | kSrV | kSrC));
    if (carry) out |= kSrX | kSrC;
    if (r & 0x80) out |= kSrN;
    if (r) out = static_cast<uint16_t>(out & ~kSrZ);
    return out;
}
// ABCD: d + s + X.
constexpr uint8_t m68k_abcd(uint8_t s, uint8_t d, uint16_t &sr) {
    const uint32_t lo = (s & 0x0Fu) + (d & 0x0Fu) + (sr & kSrX ? 1u : 0u);
    uint32_t res = (s & 0xF0u) + (d & 0xF0u) + lo;
    if (lo > 9) res += 6;
    const bool carry = (res & 0x3F0) > 0x90;
    if (carry) res += 0x60;
    sr = m68k_flags_bcd(sr, static_cast<uint8_t>(res), carry);
    return static_cast<uint8_t>(res);
}
// SBCD: d - s - X.
constexpr uint8_t m68k_sbcd(uint8_t s, uint8_t d, uint16_t &sr) {
    const uint32_t xi = sr & kSrX ? 1u : 0u;
    const uint32_t lo = (d & 0x0Fu) - (s & 0x0Fu) - xi;
    uint32_t res = (d & 0xF0u) - (s & 0xF0u) + lo;
    uint32_t corr = 0;
    if (lo & 0xF0) {
        corr = 6;
        res -= 6;
    }
    if ((static_cast<uint32_t>(d) - s - xi) & 0x100) res -= 0x60;
    const bool carry = ((static_cast<uint32_t>(d) - s - corr - xi) & 0x300) != 0;
    sr = m68k_flags_bcd(sr, static_cast<uint8_t>(res), carry);
    return static_cast<uint8_t>(res);
}
// NBCD: 0 - d - X.
constexpr uint8_t m68k_nbcd(uint8_t d, uint16_t &sr) { return m68k_sbcd(d, 0, sr); }

// ---------------------------------------------------------------------------
// Shifts and rotates of a value of size sz by count (register counts come in
// already taken modulo 64; a memory shift is a word by 1).
//   ASL/LSL, ASR/LSR: X and C the last bit shifted out; ASL sets V when the
//   sign changed at any step. ROL/ROR: C the last bit rotated, X kept.
//   ROXL/ROXR: through X, X and C the last bit rotated out. A count of 0
//   clears C (ROXL/ROXR: C = X) and keeps X; N and Z always follow the result.

enum M68kShift : int {
    kM68kShiftAsl,
    kM68kShiftAsr,
    kM68kShiftLsl,
    kM68kShiftLsr,
    kM68kShiftRol,
    kM68kShiftRor,
    kM68kShiftRoxl,
    kM68kShiftRoxr,
};

constexpr uint32_t m68k_shift(M68kShift kind, uint32_t v, int sz, unsigned count, uint16_t &sr) {
    const int bits = m68k_size_bits(sz);
    const uint64_t mask = m68k_size_mask(sz);
    const uint32_t msb = m68k_size_msb(sz);
    v &= static_cast<uint32_t>(mask);
    uint64_t res = v;
    const bool x = (sr & kSrX) != 0;
    bool c = false, vf = false, set_x = false;
    const unsigned ubits = static_cast<unsigned>(bits);
    if (count == 0) {
        if (kind == kM68kShiftRoxl || kind == kM68kShiftRoxr) c = x;
    } else {
        switch (kind) {
            case kM68kShiftAsl:
            case kM68kShiftLsl:
                if (count < ubits) {
                    res = (static_cast<uint64_t>(v) << count) & mask;
                    c = (v >> (bits - static_cast<int>(count))) & 1;
                    if (kind == kM68kShiftAsl) {
                        const uint64_t top = static_cast<uint64_t>(v) >> (ubits - count - 1);
                        const uint64_t ones = (1ull << (count + 1)) - 1;
                        vf = top != 0 && top != ones;
                    }
                } else {
                    res = 0;
                    c = count == ubits ? (v & 1) : false;
                    if (kind == kM68kShiftAsl) vf = v != 0;
                }
                set_x = true;
                break;
            case kM68kShiftLsr:
                if (count < ubits) {
                    res = v >> count;
                    c = (v >> (count - 1)) & 1;
                } else {
                    res = 0;
                    c = count == ubits ? (v & msb) != 0 : false;
                }
                set_x = true;
                break;
            case kM68kShiftAsr: {
                const bool neg = (v & msb) != 0;
                if (count < ubits) {
                    const uint64_t ext = neg ? (~mask | v) : v;
                    res = (ext >> count) & mask;
                    if (neg) res |= (mask << (ubits - count)) & mask;
                    c = (v >> (count - 1)) & 1;
                } else {
                    res = neg ? mask : 0;
                    c = neg;
                }
                set_x = true;
                break;
            }
            case kM68kShiftRol: {
                const unsigned r = count & (ubits - 1);
                if (r) res = ((static_cast<uint64_t>(v) << r) | (v >> (ubits - r))) & mask;
                c = res & 1;
                break;
            }
            case kM68kShiftRor: {
                const unsigned r = count & (ubits - 1);
                if (r) res = ((v >> r) | (static_cast<uint64_t>(v) << (ubits - r))) & mask;
                c = (res & msb) != 0;
                break;
            }
            case kM68kShiftRoxl:
            case kM68kShiftRoxr: {
                const unsigned r = count % (ubits + 1);
                uint64_t w = (static_cast<uint64_t>(x) << bits) | v;
                const uint64_t wm = (1ull << (bits + 1)) - 1;
                if (r) {
                    if (kind == kM68kShiftRoxl) w = ((w << r) | (w >> (ubits + 1 - r))) & wm;
                    else w = ((w >> r) | (w << (ubits + 1 - r))) & wm;
                }
                res = w & mask;
                c = (w >> bits) & 1;
                set_x = true;
                break;
            }
        }
    }
    uint16_t f = m68k_nz(static_cast<uint32_t>(res), sz);
    if (vf) f |= kSrV;
    if (c) f |= kSrC;
    if (set_x && c) f |= kSrX;
    sr = m68k_with_ccr(sr, set_x ? kM68kCcrXnzvc : kM68kCcrNzvc, f);
    return static_cast<uint32_t>(res);
}

// BTST and the bit half of BCHG, BCLR, BSET: Z is the inverse of the bit
// (taken modulo 32 on a register, modulo 8 on memory); nothing else changes.
constexpr uint16_t m68k_flags_btst(uint16_t sr, uint32_t v, uint32_t bit) {
    return m68k_with_ccr(sr, kSrZ, (v >> (bit & 31)) & 1 ? 0 : kSrZ);
}

// ---------------------------------------------------------------------------
// Effective-address categories and their calculation times.

enum M68kEa : uint8_t {
    kEaDn,
    kEaAn,
    kEaInd,
    kEaPostInc,
    kEaPreDec,
    kEaDisp,
    kEaIndex,
    kEaAbsW,
    kEaAbsL,
    kEaPcDisp,
    kEaPcIndex,
    kEaImm,
    kEaCount,
};

// The category of a 6-bit mode/register field (a negative field, or mode 7
// with a register above 4, counts as a data register).
constexpr M68kEa m68k_ea_of_field(int field) {
    if (field < 0) return kEaDn;
    const int mode = (field >> 3) & 7;
    if (mode < 7) return static_cast<M68kEa>(mode);
    const int r = field & 7;
    return r <= 4 ? static_cast<M68kEa>(kEaAbsW + r) : kEaDn;
}
constexpr bool m68k_ea_is_reg(M68kEa ea) { return ea == kEaDn || ea == kEaAn; }

// Calculation time of an operand of size sz (long: the long column).
constexpr uint32_t m68k_ea_time(M68kEa ea, int sz) {
    constexpr uint8_t kWord[kEaCount] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
    constexpr uint8_t kLong[kEaCount] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
    return sz == kM68kLong ? kLong[ea] : kWord[ea];
}
// MOVE destination write time (a predecrement destination costs no more
// than (An); PC-relative and immediate are not destinations).
constexpr uint32_t m68k_move_dst_time(M68kEa ea, int sz) {
    constexpr uint8_t kWord[kEaCount] = {0, 0, 4, 4, 4, 8, 10, 8, 12, 0, 0, 0};
    constexpr uint8_t kLong[kEaCount] = {0, 0, 8, 8, 8, 12, 14, 12, 16, 0, 0, 0};
    return sz == kM68kLong ? kLong[ea] : kWord[ea];
}

// ---------------------------------------------------------------------------
// Instruction forms and the two cycle tables.

// Operations, numbered as the interpreter floor's instruction classes.
enum class M68kOp : uint8_t {
    Undefined = 0,
    Move,
    Moveq,
    Jsr,
    Bsr,
    Jmp,
    Bra,
    Bcc,
    Dbcc,
    Rts,
    Rte,
    Nop,
    Stop,
    Trap,
    Movea,
    Movem,
    Lea,
    Pea,
    Tst,
    Clr,
    Neg,
    Negx,
    Not,
    Ext,
    Swap,
    Ori,
    Andi,
    Subi,
    Addi,
    Eori,
    Cmpi,
    Add,
    Adda,
    Addq,
    Sub,
    Suba,
    Subq,
    And,
    Or,
    Eor,
    Cmp,
    Cmpa,
    Lsl,
    Lsr,
    Asl,
    Asr,
    Rol,
    Ror,
    Roxl,
    Roxr,
    Scc,
    Link,
    Unlk,
    Muls,
    Mulu,
    Divs,
    Divu,
    Abcd,
    Sbcd,
    Btst,
    Bchg,
    Bclr,
    Bset,
    Movep,
    Chk,
    Nbcd,
    Tas,
    MoveUsp,
    MoveSr,
    MoveCcr,
    Movec,
    Exg,
    Addx,
    Subx,
    OriCcr,
    OriSr,
    AndiCcr,
    AndiSr,
    EoriCcr,
    EoriSr,
    Cmpm,
    Rtr,
    Reset,
    Trapv,
    Invalid,
    Count,
};

// What the timing of one instruction depends on.
struct M68kForm {
    M68kOp op = M68kOp::Nop;
    int8_t size = -1;      // 0 byte, 1 word, 2 long, -1 none
    M68kEa ea = kEaDn;     // the effective-address operand (MOVE, MOVEA: the source)
    M68kEa dst = kEaDn;    // MOVE destination
    uint8_t n = 0;         // immediate shift count; MOVEM register count
    bool to_ea = false;    // ADD/SUB/AND/OR Dn,<ea>; MOVEM registers to memory; MOVE from SR
    bool dynamic = false;  // bit number or shift count in a data register
    bool memory = false;   // ABCD, SBCD, ADDX, SUBX on -(Ay),-(Ax); a memory shift by one
};

enum class M68kTable : uint8_t {
    Native,  // published MC68000 times with the routine contract's fixed figures
    Floor,   // the interpreter floor's own estimate
};

constexpr uint32_t m68k_cycles(M68kTable table, const M68kForm &f) {
    const bool native = table == M68kTable::Native;
    const int sz = f.size;
    const bool lng = sz == kM68kLong;
    const M68kEa ea = f.ea;
    const bool reg = m68k_ea_is_reg(ea);
    const uint32_t t = m68k_ea_time(ea, sz);
    // Control-mode instructions by category: (An), d16(An), d8(An,Xn), abs.w,
    // abs.l, d16(PC), d8(PC,Xn).
    constexpr uint8_t kLea[kEaCount] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
    constexpr uint8_t kPea[kEaCount] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
    constexpr uint8_t kJsr[kEaCount] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22, 0};
    constexpr uint8_t kJmp[kEaCount] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
    constexpr uint8_t kMovemEa[kEaCount] = {0, 0, 0, 0, 0, 4, 6, 4, 8, 4, 6, 0};
    switch (f.op) {
        case M68kOp::Bra:
        case M68kOp::Bcc: return 10;  // taken or not
        case M68kOp::Bsr: return 18;
        case M68kOp::Dbcc: return native ? 10 : 12;  // whatever the counter does
        case M68kOp::Rts: return 16;
        case M68kOp::Rte:
        case M68kOp::Rtr: return 20;
        case M68kOp::Trap:
        case M68kOp::Invalid: return 34;
        case M68kOp::Link: return 16;
        case M68kOp::Unlk: return 12;
        // Multiply and divide: the natives' fixed means plus the operand's time.
        case M68kOp::Mulu:
        case M68kOp::Muls: return native ? 54 + m68k_ea_time(ea, kM68kWord) : 70;
        case M68kOp::Divu: return native ? 140 + m68k_ea_time(ea, kM68kWord) : 140;
        case M68kOp::Divs: return native ? 158 + m68k_ea_time(ea, kM68kWord) : 150;
        case M68kOp::Abcd:
        case M68kOp::Sbcd: return native && f.memory ? 18 : 6;
        case M68kOp::Exg: return 6;
        case M68kOp::MoveUsp:
        case M68kOp::Trapv: return 4;
        case M68kOp::Movep: return lng ? 24 : 16;
        case M68kOp::Reset: return 132;
        case M68kOp::Movem:
            if (native) return (f.to_ea ? 8u : 12u) + f.n * (lng ? 8u : 4u) + kMovemEa[ea];
            return (lng ? 12u + 8u * f.n : 8u + 4u * f.n) + kMovemEa[ea];
        case M68kOp::Addx:
        case M68kOp::Subx:
            if (native && f.memory) return lng ? 30 : 18;
            return lng ? 8 : 4;
        case M68kOp::Move: return 4 + t + m68k_move_dst_time(f.dst, sz);
        case M68kOp::Movea: return 4 + t;
        case M68kOp::Lea: return kLea[ea];
        case M68kOp::Pea: return kPea[ea];
        case M68kOp::Jsr: return kJsr[ea];
        case M68kOp::Jmp: return kJmp[ea];
        case M68kOp::Add:
        case M68kOp::Sub:
        case M68kOp::And:
        case M68kOp::Or:
            if (f.to_ea) return (lng ? 12 : 8) + t;
            if (lng) return (reg || ea == kEaImm ? 8 : 6) + t;
            return 4 + t;
        case M68kOp::Eor:
            if (reg) return lng ? 8 : 4;
            return (lng ? 12 : 8) + t;
        case M68kOp::Cmp: return (lng ? 6 : 4) + t;
        case M68kOp::Adda:
        case M68kOp::Suba:
            if (lng) return (reg || ea == kEaImm ? 8 : 6) + t;
            return 8 + t;
        case M68kOp::Cmpa: return 6 + t;
        case M68kOp::Ori:
        case M68kOp::Andi:
        case M68kOp::Subi:
        case M68kOp::Addi:
        case M68kOp::Eori:
            if (reg) return lng ? 16 : 8;
            return (lng ? 20 : 12) + t;
        case M68kOp::Cmpi:
            if (reg) return lng ? 14 : 8;
            return (lng ? 12 : 8) + t;
        case M68kOp::Addq:
        case M68kOp::Subq:
            if (ea == kEaAn) return 8;
            if (reg) return lng ? 8 : 4;
            return (lng ? 12 : 8) + t;
        case M68kOp::Clr:
        case M68kOp::Neg:
        case M68kOp::Negx:
        case M68kOp::Not:
            if (reg) return lng ? 6 : 4;
            return (lng ? 12 : 8) + t;
        case M68kOp::Tst: return 4 + t;
        case M68kOp::Scc: return reg ? 6 : 8 + m68k_ea_time(ea, kM68kByte);  // 6 either way
        case M68kOp::Nbcd: return reg ? 6 : 8 + m68k_ea_time(ea, kM68kByte);
        case M68kOp::Tas: return reg ? 4 : 10 + m68k_ea_time(ea, kM68kByte);
        case M68kOp::Lsl:
        case M68kOp::Lsr:
        case M68kOp::Asl:
        case M68kOp::Asr:
        case M68kOp::Rol:
        case M68kOp::Ror:
        case M68kOp::Roxl:
        case M68kOp::Roxr:
            if (f.memory) return 8 + m68k_ea_time(ea, kM68kWord);
            if (f.dynamic) return lng ? 16 : 14;  // count in a register: a fixed mean
            return (lng ? 8u : 6u) + 2u * f.n;
        case M68kOp::Btst:
            if (reg) return f.dynamic ? 6 : 10;
            return (f.dynamic ? 4 : 8) + m68k_ea_time(ea, kM68kByte);
        case M68kOp::Bchg:
        case M68kOp::Bset:
            if (reg) return f.dynamic ? 8 : 12;
            return (f.dynamic ? 8 : 12) + m68k_ea_time(ea, kM68kByte);
        case M68kOp::Bclr:
            if (reg) return f.dynamic ? 10 : 14;
            return (f.dynamic ? 8 : 12) + m68k_ea_time(ea, kM68kByte);
        case M68kOp::MoveSr:
            if (f.to_ea) return reg ? 6 : 8 + m68k_ea_time(ea, kM68kWord);
            return 12 + m68k_ea_time(ea, kM68kWord);
        case M68kOp::MoveCcr: return 12 + m68k_ea_time(ea, kM68kWord);
        case M68kOp::OriCcr:
        case M68kOp::OriSr:
        case M68kOp::AndiCcr:
        case M68kOp::AndiSr:
        case M68kOp::EoriCcr:
        case M68kOp::EoriSr: return 20;
        case M68kOp::Cmpm: return lng ? 20 : 12;
        case M68kOp::Chk: return 10 + m68k_ea_time(ea, kM68kWord);
        default: return 4;  // NOP, MOVEQ, EXT, SWAP, STOP and the rest
    }
}
constexpr uint32_t m68k_native_cycles(const M68kForm &f) {
    return m68k_cycles(M68kTable::Native, f);
}
constexpr uint32_t m68k_floor_cycles(const M68kForm &f) { return m68k_cycles(M68kTable::Floor, f); }

// The timing form of an instruction the floor has decoded (m68k_interp.h).
struct DecodedInsn;
M68kForm m68k_form_of(const DecodedInsn &insn);
