// Z80 interpreter: every documented instruction, the undocumented ones in
// common use (IXH/IXL/IYH/IYL forms, SLL, DD CB with register copy, ED 70 and
// ED 71, the NEG/RETN/IM duplicates), flag bits 3 and 5 and MEMPTR.
//
// Flags are computed in the standard F order (audio/z80_flags.h, shared with
// the generated pages' flag functions) and stored into the block's packed
// byte (bits reversed) through a 256-entry table; the packed order is fixed
// by the machine image.
//
// Over 900 lines because it is one executor: the plain, CB, ED and index-
// prefixed instructions share the register, flag and memory helpers at its top.
#include "audio/z80_interp.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "audio/z80_flags.h"

namespace {

// Executes Z80 instructions against a Z80Core block. z80_interp_step fetches an opcode, moves PC
// past it and calls exec_opcode, which either does the work or passes the following byte to the
// CB, ED or DD/FD executor; the DD/FD one calls exec_opcode again when the opcode has no index
// form. The exec_opcode functions add their base cycles and step R before the instruction itself
// runs. Memory and ports are reached only through the block's callbacks, so the order of reads and
// writes shows outside. Those callbacks must be in place before the first step, since the reset
// does not touch them.
constexpr uint8_t FC = z80f::C, FN = z80f::N, FP = z80f::P, FX = z80f::X, FH = z80f::H,
                  FZ = z80f::Z, FS = z80f::S, FXY = z80f::XY;
constexpr const z80f::Tables &k_flags = z80f::k;

// Reversing the bits twice gives the first byte back, so the one table serves getf and setf alike.
// Carry, for example, is 80h in the packed byte, comes out of getf as 01h, and setf turns it into
// 80h again.
inline uint8_t getf(const Z80Core *z) { return k_flags.rev[z->flags]; }
inline void setf(Z80Core *z, uint8_t f) { z->flags = k_flags.rev[f]; }

// R counts in its low seven bits only and bit 7 keeps whatever was last loaded: 7Fh steps to 00h,
// FFh to 80h.
inline void r_inc(Z80Core *z) { z->r = uint8_t((z->r & 0x80) | ((z->r + 1) & 0x7F)); }
inline void r_dec(Z80Core *z) { z->r = uint8_t((z->r & 0x80) | ((z->r - 1) & 0x7F)); }

inline uint8_t rd(Z80Core *z, uint16_t a) { return z->read(z->user, a); }
inline void wr(Z80Core *z, uint16_t a, uint8_t v) { z->write(z->user, a, v); }
// PC is 16 bits wide, so a fetch at FFFFh continues at 0000h.
inline uint8_t fetch(Z80Core *z) { return rd(z, z->pc++); }

// 16-bit operand: PC moves past both bytes first, then the high byte is read
// before the low one.
inline uint16_t nextw(Z80Core *z) {
    // Callers rely on PC being past the operand when this returns: CALL pushes it as the return
    // address, and a conditional jump that is not taken simply goes on from there.
    z->pc = uint16_t(z->pc + 2);
    uint8_t hi = rd(z, uint16_t(z->pc - 1));
    uint8_t lo = rd(z, uint16_t(z->pc - 2));
    return uint16_t(lo | hi << 8);
}

// 16-bit data: reads take the higher address first, writes the lower first.
inline uint16_t rd16(Z80Core *z, uint16_t a) {
    uint8_t hi = rd(z, uint16_t(a + 1));
    uint8_t lo = rd(z, a);
    return uint16_t(lo | hi << 8);
}
inline void wr16(Z80Core *z, uint16_t a, uint16_t v) {
    wr(z, a, uint8_t(v));
    wr(z, uint16_t(a + 1), uint8_t(v >> 8));
}
inline void push(Z80Core *z, uint16_t v) {
    // SP moves before the write, so it points at the low byte afterwards, with the high byte one
    // above. From SP = 0000h the word lands at FFFEh and FFFFh.
    z->sp = uint16_t(z->sp - 2);
    wr16(z, z->sp, v);
}
inline uint16_t pop(Z80Core *z) {
    uint16_t v = rd16(z, z->sp);
    z->sp = uint16_t(z->sp + 2);
    return v;
}

inline uint16_t bc(const Z80Core *z) { return uint16_t(z->b << 8 | z->c); }
inline uint16_t de(const Z80Core *z) { return uint16_t(z->d << 8 | z->e); }
inline uint16_t hl(const Z80Core *z) { return uint16_t(z->h << 8 | z->l); }
inline void set_bc(Z80Core *z, uint16_t v) {
    z->b = uint8_t(v >> 8);
    z->c = uint8_t(v);
}
inline void set_de(Z80Core *z, uint16_t v) {
    z->d = uint8_t(v >> 8);
    z->e = uint8_t(v);
}
inline void set_hl(Z80Core *z, uint16_t v) {
    z->h = uint8_t(v >> 8);
    z->l = uint8_t(v);
}

// Register operand codes 0-7: B C D E H L (HL) A. Code 6 is never looked up.
constexpr size_t k_reg_off[8] = {
    offsetof(Z80Core, b), offsetof(Z80Core, c), offsetof(Z80Core, d), offsetof(Z80Core, e),
    offsetof(Z80Core, h), offsetof(Z80Core, l), offsetof(Z80Core, a), offsetof(Z80Core, a),
};
// Gives a reference into the block, so the same call reads or writes a register by its opcode
// field. Code 6 means memory at HL and must be handled by the caller first; here it would land on
// A.
inline uint8_t &reg(Z80Core *z, int code) {
    return reinterpret_cast<uint8_t *>(z)[k_reg_off[code]];
}

// Register pair codes 0-3 with SP: BC DE HL SP.
inline uint16_t rp_get(const Z80Core *z, int code) {
    switch (code) {
        case 0: return bc(z);
        case 1: return de(z);
        case 2: return hl(z);
        default: return z->sp;
    }
}
inline void rp_set(Z80Core *z, int code, uint16_t v) {
    switch (code) {
        case 0: set_bc(z, v); break;
        case 1: set_de(z, v); break;
        case 2: set_hl(z, v); break;
        default: z->sp = v; break;
    }
}

// Condition codes 0-7: NZ Z NC C PO PE P M.
inline bool cond(const Z80Core *z, int code) {
    uint8_t f = getf(z);
    switch (code) {
        case 0: return !(f & FZ);
        case 1: return (f & FZ) != 0;
        case 2: return !(f & FC);
        case 3: return (f & FC) != 0;
        case 4: return !(f & FP);
        case 5: return (f & FP) != 0;
        case 6: return !(f & FS);
        default: return (f & FS) != 0;
    }
}

// ---- arithmetic on the block's flags ----

inline uint8_t sub8(Z80Core *z, uint8_t a, uint8_t v, unsigned carry) {
    // May start unset, because z80f::sub8 builds the whole flag byte and takes its carry as an
    // argument. The other wrappers load the old flags first, since their operations keep or use
    // some of them.
    uint8_t f;
    uint8_t r = z80f::sub8(a, v, carry, f);
    setf(z, f);
    return r;
}

// ALU operation y (0-7): ADD ADC SUB SBC AND XOR OR CP, on A.
inline void alu(Z80Core *z, int op, uint8_t v) {
    // The old flags are needed for the carry that ADC and SBC take in. f & FC is evaluated as an
    // argument, before the call overwrites f.
    uint8_t f = getf(z);
    switch (op) {
        case 0: z->a = z80f::add8(z->a, v, 0, f); break;
        case 1: z->a = z80f::add8(z->a, v, f & FC, f); break;
        case 2: z->a = z80f::sub8(z->a, v, 0, f); break;
        case 3: z->a = z80f::sub8(z->a, v, f & FC, f); break;
        case 4: z->a = z80f::and8(z->a, v, f); break;
        case 5: z->a = z80f::xor8(z->a, v, f); break;
        case 6: z->a = z80f::or8(z->a, v, f); break;
        // CP changes the flags only; A stays as it was.
        default: z80f::cp8(z->a, v, f); break;
    }
    setf(z, f);
}

inline uint8_t inc8(Z80Core *z, uint8_t v) {
    uint8_t f = getf(z);
    uint8_t r = z80f::inc8(v, f);
    setf(z, f);
    return r;
}

inline uint8_t dec8(Z80Core *z, uint8_t v) {
    uint8_t f = getf(z);
    uint8_t r = z80f::dec8(v, f);
    setf(z, f);
    return r;
}

// 16-bit arithmetic: MEMPTR becomes the first operand + 1.
inline uint16_t add16(Z80Core *z, uint16_t a, uint16_t v) {
    uint8_t f = getf(z);
    uint16_t r = z80f::add16(a, v, f);
    setf(z, f);
    // a is the value from before the addition: with HL = 1234h, ADD HL,BC leaves 1235h in MEMPTR
    // whatever BC holds.
    z->memptr = uint16_t(a + 1);
    return r;
}

inline uint16_t adc16(Z80Core *z, uint16_t a, uint16_t v) {
    uint8_t f = getf(z);
    uint16_t r = z80f::adc16(a, v, f);
    setf(z, f);
    z->memptr = uint16_t(a + 1);
    return r;
}

inline uint16_t sbc16(Z80Core *z, uint16_t a, uint16_t v) {
    uint8_t f = getf(z);
    uint16_t r = z80f::sbc16(a, v, f);
    setf(z, f);
    z->memptr = uint16_t(a + 1);
    return r;
}

inline uint8_t rot(Z80Core *z, int op, uint8_t v) {
    uint8_t f = getf(z);
    uint8_t r = z80f::rot(op, v, f);
    setf(z, f);
    return r;
}

// BIT b: xy supplies flag bits 3 and 5 (the operand, MEMPTR's high byte or
// the high byte of the indexed address).
inline void bit(Z80Core *z, int b, uint8_t v, uint8_t xy) {
    // Only C survives from the old flags; H is set and N comes out 0.
    uint8_t f = uint8_t((getf(z) & FC) | FH | (xy & FXY));
    // A clear bit sets Z and P/V together. S is set only for bit 7 found set, so BIT 7 on 80h
    // gives S and H, while BIT 6 on 80h gives Z, P/V and H.
    if (!(v & (1u << b))) f |= FZ | FP;
    else if (b == 7) f |= FS;
    setf(z, f);
}

// CB x = 0 (rotate/shift), 2 (RES), 3 (SET) on a byte.
inline uint8_t cb_modify(Z80Core *z, int x, int y, uint8_t v) {
    // x = 1 (BIT) has to be taken out by the caller, as it would fall through to SET here. Only
    // the rotates and shifts touch the flags; RES and SET leave them alone.
    if (x == 0) return rot(z, y, v);
    if (x == 2) return uint8_t(v & ~(1u << y));
    return uint8_t(v | (1u << y));
}

// ---- block instructions ----

inline void ldi_ldd(Z80Core *z, int step) {
    uint8_t v = rd(z, hl(z));
    wr(z, de(z), v);
    set_hl(z, uint16_t(hl(z) + step));
    set_de(z, uint16_t(de(z) + step));
    set_bc(z, uint16_t(bc(z) - 1));
    uint8_t n = uint8_t(z->a + v);
    // P/V tells whether BC still holds a count, so BC must be decremented before this line. Bits 3
    // and 5 come from A plus the byte moved: its bit 3 stays in place and its bit 1 is shifted up
    // to bit 5. With A = 05h and a byte of 05h, n is 0Ah and both flags are set. H and N become 0.
    setf(z, uint8_t((getf(z) & (FS | FZ | FC)) | (bc(z) ? FP : 0) | (n & FX) | ((n & 0x02) << 4)));
}

// One step of CPI or CPD: compares A with the byte at HL without changing A. C is kept, so a
// search loop can carry a value in it across the compare.
inline void cpi_cpd(Z80Core *z, int step) {
    uint8_t v = rd(z, hl(z));
    uint8_t r = uint8_t(z->a - v);
    uint8_t half = uint8_t((z->a ^ v ^ r) & FH);
    set_hl(z, uint16_t(hl(z) + step));
    set_bc(z, uint16_t(bc(z) - 1));
    z->memptr = uint16_t(z->memptr + step);
    // Bits 3 and 5 are taken from the difference less the half borrow. A = 10h against 01h gives r
    // = 0Fh with H set, so n = 0Eh; its bits 3 and 1 are set, and both flags come out set.
    uint8_t n = uint8_t(r - (half ? 1 : 0));
    setf(z, uint8_t((getf(z) & FC) | FN | (k_flags.sz53[r] & (FS | FZ)) | half | (bc(z) ? FP : 0) |
                    (n & FX) | ((n & 0x02) << 4)));
}

// INI/IND/OUTI/OUTD touch only Z (B reached 0) and N.
inline void io_block_flags(Z80Core *z) {
    setf(z, uint8_t((getf(z) & ~FZ) | FN | (z->b == 0 ? FZ : 0)));
}

// The port callback sees B before its decrement.
inline void ini(Z80Core *z) {
    uint8_t v = z->port_in(z, z->c);
    wr(z, hl(z), v);
    // B wraps from 0 to FFh, so a repeating form started with B = 0 runs 256 times. io_block_flags
    // has to come after this, because it takes Z from the new count.
    z->b--;
    set_hl(z, uint16_t(hl(z) + 1));
    z->memptr = uint16_t(bc(z) + 1);
    io_block_flags(z);
}

void ind(Z80Core *z) {
    uint8_t v = z->port_in(z, z->c);
    wr(z, hl(z), v);
    z->b--;
    set_hl(z, uint16_t(hl(z) - 1));
    z->memptr = uint16_t(bc(z) - 2);
    io_block_flags(z);
}

inline void outi(Z80Core *z) {
    uint8_t v = rd(z, hl(z));
    z->port_out(z, z->c, v);
    z->b--;
    set_hl(z, uint16_t(hl(z) + 1));
    z->memptr = uint16_t(bc(z) + 1);
    io_block_flags(z);
}

void outd(Z80Core *z) {
    uint8_t v = rd(z, hl(z));
    z->port_out(z, z->c, v);
    z->b--;
    set_hl(z, uint16_t(hl(z) - 1));
    z->memptr = uint16_t(bc(z) - 2);
    io_block_flags(z);
}

// A repeating step costs 5 more and leaves PC on the instruction.
inline void block_repeat(Z80Core *z) {
    z->pc = uint16_t(z->pc - 2);
    z->cycles += 5;
}

// Taken branch of DJNZ and JR cc. The table holds the cost without the jump, so the 5 added here
// makes 13 for DJNZ and 12 for JR cc. e counts from the byte after the instruction: a JR NZ at
// 1000h with e = -2 jumps back to 1000h.
inline void jr(Z80Core *z, int8_t e) {
    z->pc = uint16_t(z->pc + e);
    z->memptr = z->pc;
    z->cycles += 5;
}

// The value of the index-addressed operand's address, with MEMPTR set to it.
inline uint16_t index_addr(Z80Core *z, uint16_t index) {
    // The displacement is signed and the sum wraps at 16 bits: index 0000h with byte FFh addresses
    // FFFFh. The fetch also moves PC, so this must run exactly once per instruction and before any
    // further operand byte is fetched.
    uint16_t a = uint16_t(index + int8_t(fetch(z)));
    z->memptr = a;
    return a;
}

// Runs DD CB d op and FD CB d op, where the displacement stands before the final opcode. cyc_00
// and cyc_ddfd both hold 0 on the way here, so the full cost is added in this function. R is not
// stepped again: the two prefix bytes have already counted, and the last two bytes do not count.
void ddcb(Z80Core *z, uint16_t index) {
    uint16_t a = uint16_t(index + int8_t(fetch(z)));
    z->memptr = a;
    uint8_t op = fetch(z);
    int x = op >> 6, y = (op >> 3) & 7, code = op & 7;
    uint8_t v = rd(z, a);
    if (x == 1) {
        // The low three bits of the opcode play no part in BIT, so all eight encodings act alike.
        bit(z, y, v, uint8_t(a >> 8));
        z->cycles += 20;
        return;
    }
    uint8_t r = cb_modify(z, x, y, v);
    wr(z, a, r);
    // Any code but 6 also stores the result in a plain register. Codes 4 and 5 mean H and L here,
    // never the halves of the index register.
    if (code != 6) reg(z, code) = r;
    z->cycles += 23;
}

}  // namespace

// ---- cycle tables ----

// clang-format off
const uint8_t cyc_00[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,  // 0
    8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,  // 1
    7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,  // 2
    7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,  // 3
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 4
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 5
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 6
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,  // 7
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 8
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 9
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // A
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // B
    5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,  // C
    5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,  // D
    5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,  // E
    5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,  // F
};

// Whole cost of an ED instruction, prefix included, as cyc_00 holds 0 for EDh. The block
// instructions stand at 16, the figure for a pass that does not repeat; block_repeat adds the
// rest. Opcodes without a function cost 8.
const uint8_t cyc_ed[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 0
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 1
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 2
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 3
   12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 4
   12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 5
   12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,  // 6
   12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,  // 7
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 8
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 9
   16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // A
   16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // B
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // C
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // D
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // E
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // F
};

// Opcodes with an index form hold their whole cost, because cyc_00 counts 0 for DDh and FDh. The
// others hold 4 for the prefix alone, and the plain opcode adds its own figure afterwards: DD 40
// costs 4 + 4 = 8. CBh holds 0 because ddcb does the counting. Moving an opcode between the two
// groups in exec_opcode_ddfd means changing its entry here as well.
const uint8_t cyc_ddfd[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 0
    4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 1
    4, 14, 20, 10,  8,  8, 11,  4,  4, 15, 20, 10,  8,  8, 11,  4,  // 2
    4,  4,  4,  4, 23, 23, 19,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 3
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 4
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 5
    8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,  // 6
   19, 19, 19, 19, 19, 19,  4, 19,  4,  4,  4,  4,  8,  8, 19,  4,  // 7
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 8
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 9
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // A
    4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // B
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,  // C
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  // D
    4, 14,  4, 23,  4, 15,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  // E
    4,  4,  4,  4,  4,  4,  4,  4,  4, 10,  4,  4,  4,  4,  4,  4,  // F
};
// clang-format on

// ---- unprefixed ----

void exec_opcode(Z80Core *z, uint8_t op) {
    // The table gives conditional instructions their cost when the condition fails; the taken path
    // adds the difference itself. The prefix bytes CBh, DDh, EDh and FDh hold 0, since their
    // executors do the counting.
    z->cycles += cyc_00[op];
    r_inc(z);

    if (op >= 0x40 && op < 0x80) {  // LD r,r' and HALT
        // 76h sits where LD (HL),(HL) would be, so it must be caught before the general decode. PC
        // already points behind the HALT and stays there while the bit is set.
        if (op == 0x76) {
            z->state |= Z80S_HALTED;
            return;
        }
        // With 76h gone, source and destination cannot both be code 6, so at most one side goes to
        // memory.
        int dst = (op >> 3) & 7, src = op & 7;
        uint8_t v = (src == 6) ? rd(z, hl(z)) : reg(z, src);
        if (dst == 6) wr(z, hl(z), v);
        else reg(z, dst) = v;
        return;
    }
    if (op >= 0x80 && op < 0xC0) {  // ALU A,r
        int src = op & 7;
        alu(z, (op >> 3) & 7, (src == 6) ? rd(z, hl(z)) : reg(z, src));
        return;
    }

    switch (op) {
        case 0x00: break;  // NOP
        case 0x01:
        case 0x11:
        case 0x21:
        case 0x31:  // LD rr,nn
            // op >> 4 gives the pair code directly: 01h is 0 (BC), 31h is 3 (SP).
            rp_set(z, op >> 4, nextw(z));
            break;
        case 0x02:  // LD (BC),A
            wr(z, bc(z), z->a);
            // The low byte is incremented without a carry into the high byte, which is A: with A =
            // 12h and BC = 34FFh, MEMPTR becomes 1200h.
            z->memptr = uint16_t(z->a << 8 | ((z->c + 1) & 0xFF));
            break;
        case 0x12:  // LD (DE),A
            wr(z, de(z), z->a);
            z->memptr = uint16_t(z->a << 8 | ((z->e + 1) & 0xFF));
            break;
        case 0x22: {  // LD (nn),HL
            uint16_t nn = nextw(z);
            wr16(z, nn, hl(z));
            z->memptr = uint16_t(nn + 1);
            break;
        }
        case 0x32: {  // LD (nn),A
            uint16_t nn = nextw(z);
            wr(z, nn, z->a);
            z->memptr = uint16_t(z->a << 8 | ((nn + 1) & 0xFF));
            break;
        }
        case 0x03:
        case 0x13:
        case 0x23:
        case 0x33:  // INC rr
            // The 16-bit INC and DEC leave all flags alone, unlike the 8-bit ones below.
            rp_set(z, op >> 4, uint16_t(rp_get(z, op >> 4) + 1));
            break;
        case 0x0B:
        case 0x1B:
        case 0x2B:
        case 0x3B:  // DEC rr
            rp_set(z, op >> 4, uint16_t(rp_get(z, op >> 4) - 1));
            break;
        case 0x04:
        case 0x0C:
        case 0x14:
        case 0x1C:
        case 0x24:
        case 0x2C:
        case 0x3C:  // INC r
            // op >> 3 is the register code, as these opcodes lie below 40h: 3Ch gives 7, which is
            // A. 34h would give 6, the memory operand, and so has its own case.
            reg(z, op >> 3) = inc8(z, reg(z, op >> 3));
            break;
        case 0x05:
        case 0x0D:
        case 0x15:
        case 0x1D:
        case 0x25:
        case 0x2D:
        case 0x3D:  // DEC r
            reg(z, op >> 3) = dec8(z, reg(z, op >> 3));
            break;
        case 0x34: wr(z, hl(z), inc8(z, rd(z, hl(z)))); break;  // INC (HL)
        case 0x35: wr(z, hl(z), dec8(z, rd(z, hl(z)))); break;  // DEC (HL)
        case 0x06:
        case 0x0E:
        case 0x16:
        case 0x1E:
        case 0x26:
        case 0x2E:
        case 0x3E:  // LD r,n
            reg(z, op >> 3) = fetch(z);
            break;
        case 0x36: {  // LD (HL),n
            uint8_t n = fetch(z);
            wr(z, hl(z), n);
            break;
        }
        case 0x07: {  // RLCA
            z->a = uint8_t(z->a << 1 | z->a >> 7);
            // After the rotate the old bit 7 is in bit 0, which is also where C lies in the
            // standard byte, so one mask of the new A yields C with bits 3 and 5. A = 85h becomes
            // 0Bh, which sets C and bit 3.
            setf(z, uint8_t((getf(z) & (FS | FZ | FP)) | (z->a & (FXY | FC))));
            break;
        }
        case 0x0F: {  // RRCA
            uint8_t c = z->a & 1;
            z->a = uint8_t(z->a >> 1 | c << 7);
            setf(z, uint8_t((getf(z) & (FS | FZ | FP)) | (z->a & FXY) | c));
            break;
        }
        case 0x17: {  // RLA
            uint8_t f = getf(z);
            // The bit leaving A is saved before the shift, and the old carry comes in at the other
            // end, which makes this a 9-bit rotate through C.
            uint8_t c = z->a >> 7;
            z->a = uint8_t(z->a << 1 | (f & FC));
            setf(z, uint8_t((f & (FS | FZ | FP)) | (z->a & FXY) | c));
            break;
        }
        case 0x1F: {  // RRA
            uint8_t f = getf(z);
            uint8_t c = z->a & 1;
            z->a = uint8_t(z->a >> 1 | (f & FC) << 7);
            setf(z, uint8_t((f & (FS | FZ | FP)) | (z->a & FXY) | c));
            break;
        }
        case 0x08: {  // EX AF,AF'
            // f_ is kept in standard order while the main flags are packed, so both directions go
            // through getf and setf. Copying the raw bytes would reverse every flag.
            uint8_t a = z->a, f = getf(z);
            z->a = z->a_;
            setf(z, z->f_);
            z->a_ = a;
            z->f_ = f;
            break;
        }
        case 0x09:
        case 0x19:
        case 0x29:
        case 0x39:  // ADD HL,rr
            set_hl(z, add16(z, hl(z), rp_get(z, op >> 4)));
            break;
        case 0x0A:  // LD A,(BC)
            z->a = rd(z, bc(z));
            z->memptr = uint16_t(bc(z) + 1);
            break;
        case 0x1A:  // LD A,(DE)
            z->a = rd(z, de(z));
            z->memptr = uint16_t(de(z) + 1);
            break;
        case 0x2A: {  // LD HL,(nn)
            uint16_t nn = nextw(z);
            set_hl(z, rd16(z, nn));
            z->memptr = uint16_t(nn + 1);
            break;
        }
        case 0x3A: {  // LD A,(nn)
            uint16_t nn = nextw(z);
            z->a = rd(z, nn);
            z->memptr = uint16_t(nn + 1);
            break;
        }
        case 0x10: {  // DJNZ e
            // The displacement is fetched whether or not the jump is taken, so PC ends up past it
            // either way. B = 0 wraps to FFh and loops 256 times; the flags are not touched.
            int8_t e = int8_t(fetch(z));
            if (--z->b != 0) jr(z, e);
            break;
        }
        case 0x18: {  // JR e (its table figure already holds the jump)
            int8_t e = int8_t(fetch(z));
            z->pc = uint16_t(z->pc + e);
            z->memptr = z->pc;
            break;
        }
        case 0x20:
        case 0x28:
        case 0x30:
        case 0x38: {  // JR cc,e
            int8_t e = int8_t(fetch(z));
            // Two bits pick the condition, so only NZ, Z, NC and C can occur: 20h gives 0 (NZ),
            // 38h gives 3 (C).
            if (cond(z, (op >> 3) & 3)) jr(z, e);
            break;
        }
        case 0x27: {  // DAA
            uint8_t f = getf(z);
            z->a = z80f::daa(z->a, f);
            setf(z, f);
            break;
        }
        case 0x2F:  // CPL
            z->a = uint8_t(~z->a);
            // Bits 3 and 5 come from the complemented A, so A has to be changed first.
            setf(z, uint8_t((getf(z) & (FS | FZ | FP | FC)) | FH | FN | (z->a & FXY)));
            break;
        case 0x37: {  // SCF
            uint8_t f = getf(z);
            z80f::scf(z->a, f);
            setf(z, f);
            break;
        }
        case 0x3F: {  // CCF
            uint8_t f = getf(z);
            z80f::ccf(z->a, f);
            setf(z, f);
            break;
        }

        case 0xC0:
        case 0xC8:
        case 0xD0:
        case 0xD8:
        case 0xE0:
        case 0xE8:
        case 0xF0:
        case 0xF8:  // RET cc
            // A return not taken costs the table's 5 and leaves the stack and MEMPTR alone; a
            // taken one costs 5 + 6 = 11.
            if (cond(z, (op >> 3) & 7)) {
                z->pc = pop(z);
                z->memptr = z->pc;
                z->cycles += 6;
            }
            break;
        case 0xC9:  // RET
            z->pc = pop(z);
            z->memptr = z->pc;
            break;
        case 0xC1: set_bc(z, pop(z)); break;
        case 0xD1: set_de(z, pop(z)); break;
        case 0xE1: set_hl(z, pop(z)); break;
        case 0xF1: {  // POP AF
            uint16_t v = pop(z);
            z->a = uint8_t(v >> 8);
            // The stacked flag byte is in standard order, so programs that inspect or build it on
            // the stack see the usual F layout. PUSH AF converts the other way.
            setf(z, uint8_t(v));
            break;
        }
        case 0xC5: push(z, bc(z)); break;
        case 0xD5: push(z, de(z)); break;
        case 0xE5: push(z, hl(z)); break;
        case 0xF5: push(z, uint16_t(z->a << 8 | getf(z))); break;
        case 0xC2:
        case 0xCA:
        case 0xD2:
        case 0xDA:
        case 0xE2:
        case 0xEA:
        case 0xF2:
        case 0xFA: {  // JP cc,nn
            uint16_t nn = nextw(z);
            // MEMPTR takes the target even when the jump is not made.
            z->memptr = nn;
            if (cond(z, (op >> 3) & 7)) z->pc = nn;
            break;
        }
        case 0xC3: {  // JP nn
            uint16_t nn = nextw(z);
            z->memptr = nn;
            z->pc = nn;
            break;
        }
        case 0xC4:
        case 0xCC:
        case 0xD4:
        case 0xDC:
        case 0xE4:
        case 0xEC:
        case 0xF4:
        case 0xFC: {  // CALL cc,nn
            uint16_t nn = nextw(z);
            z->memptr = nn;
            if (cond(z, (op >> 3) & 7)) {
                // nextw has already moved PC past the operand, so this is the return address: a
                // CALL at 0100h pushes 0103h. The push must come before PC is overwritten.
                push(z, z->pc);
                z->pc = nn;
                // A taken call costs 10 + 7 = 17, the same as the plain CALL.
                z->cycles += 7;
            }
            break;
        }
        case 0xCD: {  // CALL nn
            uint16_t nn = nextw(z);
            z->memptr = nn;
            push(z, z->pc);
            z->pc = nn;
            break;
        }
        case 0xC6:
        case 0xCE:
        case 0xD6:
        case 0xDE:
        case 0xE6:
        case 0xEE:
        case 0xF6:
        case 0xFE:  // ALU A,n
            alu(z, (op >> 3) & 7, fetch(z));
            break;
        case 0xC7:
        case 0xCF:
        case 0xD7:
        case 0xDF:
        case 0xE7:
        case 0xEF:
        case 0xF7:
        case 0xFF:  // RST p
            push(z, z->pc);
            // The target is held in bits 3 to 5 of the opcode: C7h goes to 0000h, FFh to 0038h.
            z->pc = uint16_t(op & 0x38);
            z->memptr = z->pc;
            break;
        case 0xCB: exec_opcode_cb(z, fetch(z)); break;
        // The index register goes in by reference, so the one function serves IX and IY and writes
        // its result straight into the block.
        case 0xDD: exec_opcode_ddfd(z, fetch(z), z->ix); break;
        case 0xED: exec_opcode_ed(z, fetch(z)); break;
        case 0xFD: exec_opcode_ddfd(z, fetch(z), z->iy); break;
        case 0xD3: {  // OUT (n),A
            uint8_t n = fetch(z);
            z->port_out(z, n, z->a);
            z->memptr = uint16_t(z->a << 8 | ((n + 1) & 0xFF));
            break;
        }
        case 0xDB: {  // IN A,(n)
            uint8_t n = fetch(z);
            // This must come before A is replaced by the port value. Unlike OUT (n),A, the
            // increment carries into the high byte: with A = 12h and n = FFh, IN leaves 1300h and
            // OUT leaves 1200h.
            z->memptr = uint16_t((z->a << 8 | n) + 1);
            z->a = z->port_in(z, n);
            break;
        }
        case 0xD9:  // EXX
            // A and the flags take no part; EX AF,AF' exchanges those separately.
            std::swap(z->b, z->b_);
            std::swap(z->c, z->c_);
            std::swap(z->d, z->d_);
            std::swap(z->e, z->e_);
            std::swap(z->h, z->h_);
            std::swap(z->l, z->l_);
            break;
        case 0xE3: {  // EX (SP),HL
            // The old word is read before HL is written over it; SP itself does not move.
            uint16_t v = rd16(z, z->sp);
            wr16(z, z->sp, hl(z));
            set_hl(z, v);
            z->memptr = v;
            break;
        }
        case 0xE9: z->pc = hl(z); break;  // JP (HL); MEMPTR stays
        case 0xEB: {                      // EX DE,HL
            uint16_t t = de(z);
            set_de(z, hl(z));
            set_hl(z, t);
            break;
        }
        case 0xF3: z->state &= uint8_t(~(Z80S_IFF1 | Z80S_IFF2)); break;  // DI
        case 0xFB: z->ei_delay = 1; break;  // EI: the step wrapper sets IFF1/IFF2
        case 0xF9: z->sp = hl(z); break;    // LD SP,HL
        default: break;
    }
}

// ---- CB prefix ----

void exec_opcode_cb(Z80Core *z, uint8_t op) {
    // 8 is the whole cost of a register form, prefix included. The memory forms add to it below:
    // 12 for BIT on (HL), 15 for the ones that write back.
    z->cycles += 8;
    r_inc(z);
    int x = op >> 6, y = (op >> 3) & 7, code = op & 7;
    if (code == 6) {
        uint16_t a = hl(z);
        uint8_t v = rd(z, a);
        if (x == 1) {
            // BIT on (HL) takes flag bits 3 and 5 from MEMPTR, so the value left there by an
            // earlier instruction becomes visible here. That is why the other instructions have to
            // keep MEMPTR up to date.
            bit(z, y, v, uint8_t(z->memptr >> 8));
            z->cycles += 4;
            return;
        }
        wr(z, a, cb_modify(z, x, y, v));
        z->cycles += 7;
        return;
    }
    uint8_t &r = reg(z, code);
    // On a register the operand itself supplies bits 3 and 5, and nothing is stored back.
    if (x == 1) bit(z, y, r, r);
    else r = cb_modify(z, x, y, r);
}

// ---- ED prefix ----

void exec_opcode_ed(Z80Core *z, uint8_t op) {
    z->cycles += cyc_ed[op];
    r_inc(z);

    if (op >= 0x40 && op < 0x80) {
        int y = (op >> 3) & 7;
        switch (op & 7) {
            case 0: {  // IN r,(C); ED 70 sets the flags only
                uint8_t v = z->port_in(z, z->c);
                if (y != 6) reg(z, y) = v;
                if (y == 7) z->memptr = uint16_t(bc(z) + 1);
                setf(z, uint8_t((getf(z) & (FC | FXY)) | (k_flags.sz53p[v] & ~FXY)));
                return;
            }
            case 1:  // OUT (C),r; ED 71 outputs 0
                z->port_out(z, z->c, y == 6 ? uint8_t(0) : reg(z, y));
                if (y == 7) z->memptr = uint16_t(bc(z) + 1);
                return;
            case 2: {  // SBC HL,rr / ADC HL,rr
                // y holds the pair in its upper two bits and the operation in its lowest: 42h has
                // y = 0, SBC HL,BC; 7Ah has y = 7, ADC HL,SP.
                uint16_t v = rp_get(z, y >> 1);
                set_hl(z, (y & 1) ? adc16(z, hl(z), v) : sbc16(z, hl(z), v));
                return;
            }
            case 3: {  // LD (nn),rr / LD rr,(nn)
                uint16_t nn = nextw(z);
                // The same split of y, with odd values loading the pair and even ones storing it.
                if (y & 1) rp_set(z, y >> 1, rd16(z, nn));
                else wr16(z, nn, rp_get(z, y >> 1));
                z->memptr = uint16_t(nn + 1);
                return;
            }
            case 4:  // NEG
                // NEG is 0 - A with all the flags of a subtraction: C is set unless A was 0, and A
                // = 80h stays 80h with P/V set.
                z->a = sub8(z, 0, z->a, 0);
                return;
            case 5:  // RETN (RETI for 4Dh)
                if (op != 0x4D && (z->state & Z80S_IFF2)) z->state |= Z80S_IFF1;
                else if (op != 0x4D) z->state &= uint8_t(~Z80S_IFF1);
                z->pc = pop(z);
                z->memptr = z->pc;
                return;
            case 6:  // IM 0/1/2; 4Eh and 6Eh have no handler
                switch (op) {
                    case 0x46:
                    case 0x66: z->im = 0; return;
                    case 0x56:
                    case 0x76: z->im = 1; return;
                    case 0x5E:
                    case 0x7E: z->im = 2; return;
                    default: break;
                }
                break;
            default:  // column 7
                switch (op) {
                    case 0x47: z->i = z->a; return;  // LD I,A
                    // R was already stepped for both opcode bytes, so the value stored here stands
                    // as written.
                    case 0x4F: z->r = z->a; return;  // LD R,A
                    case 0x57:
                    case 0x5F: {  // LD A,I / LD A,R
                        // R includes the two fetches of this instruction: if it was 10h before, A
                        // receives 12h.
                        z->a = (op == 0x57) ? z->i : z->r;
                        // P/V reports IFF2, so a program can find out here whether interrupts were
                        // enabled.
                        setf(z, uint8_t((getf(z) & (FC | FXY)) | (k_flags.sz53[z->a] & (FS | FZ)) |
                                        ((z->state & Z80S_IFF2) ? FP : 0)));
                        return;
                    }
                    case 0x67: {  // RRD
                        uint8_t v = rd(z, hl(z));
                        // The nibbles move right through A's low half and the byte, so memory must
                        // be written while A still has its old value. A = 12h and a byte of 34h
                        // give 23h in memory and 14h in A.
                        wr(z, hl(z), uint8_t(z->a << 4 | v >> 4));
                        z->a = uint8_t((z->a & 0xF0) | (v & 0x0F));
                        setf(z, uint8_t((getf(z) & FC) | k_flags.sz53p[z->a]));
                        z->memptr = uint16_t(hl(z) + 1);
                        return;
                    }
                    case 0x6F: {  // RLD
                        uint8_t v = rd(z, hl(z));
                        // The same exchange to the left: A = 12h and a byte of 34h give 42h in
                        // memory and 13h in A.
                        wr(z, hl(z), uint8_t(v << 4 | (z->a & 0x0F)));
                        z->a = uint8_t((z->a & 0xF0) | (v >> 4));
                        setf(z, uint8_t((getf(z) & FC) | k_flags.sz53p[z->a]));
                        z->memptr = uint16_t(hl(z) + 1);
                        return;
                    }
                    default: break;  // 77h, 7Fh
                }
                break;
        }
    } else {
        switch (op) {
            case 0xA0: ldi_ldd(z, 1); return;
            case 0xA8: ldi_ldd(z, -1); return;
            case 0xB0:
            case 0xB8:  // LDIR / LDDR
                ldi_ldd(z, op == 0xB0 ? 1 : -1);
                if (bc(z)) {
                    block_repeat(z);
                    // block_repeat must run first, as this uses the PC it moved back: for an LDIR
                    // at 1000h MEMPTR becomes 1001h. On the last pass MEMPTR keeps its value.
                    z->memptr = uint16_t(z->pc + 1);
                }
                return;
            case 0xA1: cpi_cpd(z, 1); return;
            case 0xA9: cpi_cpd(z, -1); return;
            case 0xB1:
            case 0xB9:  // CPIR / CPDR
                cpi_cpd(z, op == 0xB1 ? 1 : -1);
                // The search ends on a match or when the count runs out. After it, Z tells whether
                // a match was found and P/V whether bytes were left.
                if (bc(z) && !(getf(z) & FZ)) {
                    block_repeat(z);
                    z->memptr = uint16_t(z->pc + 1);
                } else {
                    z->memptr = uint16_t(z->memptr + 1);
                }
                return;
            case 0xA2: ini(z); return;
            case 0xAA: ind(z); return;
            case 0xB2:
                ini(z);
                // ini has already decremented B, so the pass that brings it to 0 is the last.
                if (z->b) block_repeat(z);
                return;
            case 0xBA:
                ind(z);
                if (z->b) block_repeat(z);
                return;
            case 0xA3: outi(z); return;
            case 0xAB: outd(z); return;
            case 0xB3:
                outi(z);
                if (z->b) block_repeat(z);
                return;
            case 0xBB:
                outd(z);
                if (z->b) block_repeat(z);
                return;
            default: break;
        }
    }
    // Reached only by opcodes without a handler. Their 8 cycles and the R steps are already
    // counted and PC is past both bytes, so they act as a two-byte no-op and execution goes on.
    std::fprintf(stderr, "unknown ED opcode: %02X\n", op);
}

// ---- DD / FD prefix ----

void exec_opcode_ddfd(Z80Core *z, uint8_t op, uint16_t &index) {
    // For opcodes with an index form this is the full cost, otherwise just the prefix's share; see
    // the call at the end.
    z->cycles += cyc_ddfd[op];
    r_inc(z);

    // Halves of the index register as register codes 4 and 5.
    auto half_get = [&](int code) -> uint8_t {
        if (code == 4) return uint8_t(index >> 8);
        if (code == 5) return uint8_t(index);
        return reg(z, code);
    };
    auto half_set = [&](int code, uint8_t v) {
        if (code == 4) index = uint16_t((index & 0x00FF) | v << 8);
        else if (code == 5) index = uint16_t((index & 0xFF00) | v);
        else reg(z, code) = v;
    };

    // 76h stays out of this branch, finds no case in the switch further down either, and so ends
    // as a plain HALT.
    if (op >= 0x40 && op < 0x80 && op != 0x76) {
        int dst = (op >> 3) & 7, src = op & 7;
        if (src == 6) {  // LD r,(IX+d): H and L stay themselves
            uint16_t a = index_addr(z, index);
            reg(z, dst) = rd(z, a);
            return;
        }
        if (dst == 6) {  // LD (IX+d),r
            uint16_t a = index_addr(z, index);
            wr(z, a, reg(z, src));
            return;
        }
        // DD 44 becomes LD B,IXH and DD 65 LD IXH,IXL. If neither side is code 4 or 5 the prefix
        // has no effect, and the opcode drops through to the plain call at the end.
        if (src == 4 || src == 5 || dst == 4 || dst == 5) {
            half_set(dst, half_get(src));  // LD IXH,IXH and LD IXL,IXL change nothing
            return;
        }
    } else if (op >= 0x80 && op < 0xC0) {
        int src = op & 7;
        if (src == 6) {
            uint16_t a = index_addr(z, index);
            alu(z, (op >> 3) & 7, rd(z, a));
            return;
        }
        if (src == 4 || src == 5) {
            alu(z, (op >> 3) & 7, half_get(src));
            return;
        }
    } else {
        switch (op) {
            case 0x09:
            case 0x19:
            case 0x29:
            case 0x39: {  // ADD IX,rr
                // In the prefixed form pair code 2 means the index register, so DD 29 doubles IX
                // and HL is not involved.
                uint16_t v = ((op >> 4) == 2) ? index : rp_get(z, op >> 4);
                index = add16(z, index, v);
                return;
            }
            case 0x21: index = nextw(z); return;
            case 0x22: {  // LD (nn),IX
                uint16_t nn = nextw(z);
                wr16(z, nn, index);
                z->memptr = uint16_t(nn + 1);
                return;
            }
            case 0x2A: {  // LD IX,(nn)
                uint16_t nn = nextw(z);
                index = rd16(z, nn);
                z->memptr = uint16_t(nn + 1);
                return;
            }
            case 0x23: index = uint16_t(index + 1); return;
            case 0x2B: index = uint16_t(index - 1); return;
            case 0x24:
            // op >> 3 is 4 for 24h and 5 for 2Ch, the codes half_get and half_set take for the
            // high and low half.
            case 0x2C: half_set(op >> 3, inc8(z, half_get(op >> 3))); return;
            case 0x25:
            case 0x2D: half_set(op >> 3, dec8(z, half_get(op >> 3))); return;
            case 0x26:
            case 0x2E: half_set(op >> 3, fetch(z)); return;
            case 0x34: {  // INC (IX+d)
                // The address is worked out once and used for both the read and the write; a
                // second index_addr call would fetch another byte and move PC too far.
                uint16_t a = index_addr(z, index);
                wr(z, a, inc8(z, rd(z, a)));
                return;
            }
            case 0x35: {  // DEC (IX+d)
                uint16_t a = index_addr(z, index);
                wr(z, a, dec8(z, rd(z, a)));
                return;
            }
            case 0x36: {  // LD (IX+d),n: the displacement comes before the byte
                // Kept as a statement of its own because C++ leaves the order of argument
                // evaluation open: with both fetches inside the wr call, displacement and data
                // byte could change places.
                uint16_t a = index_addr(z, index);
                wr(z, a, fetch(z));
                return;
            }
            case 0xCB: ddcb(z, index); return;
            case 0xE1: index = pop(z); return;
            case 0xE3: {  // EX (SP),IX
                // As with EX (SP),HL, the word on the stack is read before it is overwritten.
                uint16_t v = rd16(z, z->sp);
                wr16(z, z->sp, index);
                index = v;
                z->memptr = v;
                return;
            }
            case 0xE5: push(z, index); return;
            case 0xE9:  // JP (IX)
                z->pc = index;
                z->memptr = index;
                return;
            case 0xF9: z->sp = index; return;
            default: break;
        }
    }

    // No index form: the prefix was a 4-cycle no-op; run the opcode plain and
    // take back the R step of that second call.
    exec_opcode(z, op);
    r_dec(z);
}

// ---- step wrapper and helpers ----

int z80_interp_step(Z80Core *z) {
    if (z->state & Z80S_HALTED) {
        // While halted, a NOP is run without a fetch: each step costs 4 cycles and advances R, but
        // PC does not move. Within this interpreter only the reset clears the halted bit.
        exec_opcode(z, 0x00);
    } else {
        uint8_t op = z->read(z->user, z->pc);
        // PC has to be past the opcode before it runs, because operand fetches, relative jumps and
        // the address pushed by RST all start from it.
        z->pc = uint16_t(z->pc + 1);
        exec_opcode(z, op);
    }
    // Read after the instruction has run, so an EI just executed is seen at once: its delay of 1
    // runs out in the same step, IFF1 and IFF2 are set, and the step returns 1. With no delay
    // pending the result is 0.
    uint8_t d = z->ei_delay;
    if (!d) return 0;
    z->ei_delay = uint8_t(d - 1);
    if (d == 1) z->state |= Z80S_IFF1 | Z80S_IFF2;
    return 1;
}

// Puts the registers, cycle count and interrupt state at their starting values. The callbacks and
// the user pointer are left as they are, so they survive a reset.
void z80_interp_reset(Z80Core *z) {
    z->cycles = 0;
    z->pc = 0;
    z->sp = 0xFFFF;
    z->ix = z->iy = z->memptr = 0;
    z->a = 0xFF;
    z->b = z->c = z->d = z->e = z->h = z->l = 0;
    z->a_ = z->b_ = z->c_ = z->d_ = z->e_ = z->h_ = z->l_ = z->f_ = 0;
    z->i = z->r = 0;
    // All flags set; FFh reads the same in either bit order, so no conversion is needed.
    z->flags = 0xFF;
    z->ei_delay = 0;
    z->im = 0;
    z->int_data = 0xFF;
    // Clears bits 0 to 4, which drops both interrupt flip-flops, the halted bit and Z80S_INT; the
    // top three bits are kept.
    z->state &= 0xE0;
}

// Callers of this pair deal in the standard F byte and need not know the packed order in the
// block.
uint8_t z80_interp_get_f(const Z80Core *z) { return getf(z); }
void z80_interp_set_f(Z80Core *z, uint8_t f) { setf(z, f); }
