// Z80 flag arithmetic on the standard F byte (bit 7 S, 6 Z, 5 Y, 4 H, 3 X,
// 2 P/V, 1 N, 0 C), shared by the interpreter and by the flag functions the
// generated code pages call, so both compute every flag, bits 3 and 5
// included, from one set of rules.
#pragma once

#include <cstdint>

namespace z80f {

constexpr uint8_t C = 0x01, N = 0x02, P = 0x04, X = 0x08, H = 0x10, Y = 0x20, Z = 0x40, S = 0x80;
constexpr uint8_t XY = X | Y;

struct Tables {
    uint8_t rev[256];    // bit order reversed (standard F <-> the interpreter's packed byte)
    uint8_t sz53[256];   // S, Z, Y, X of a result
    uint8_t sz53p[256];  // the same plus parity
};

constexpr Tables make_tables() {
    Tables t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b)) r |= uint8_t(1u << (7 - b));
        t.rev[v] = r;
        uint8_t f = uint8_t(v & (S | XY));
        if (v == 0) f |= Z;
        t.sz53[v] = f;
        int ones = 0;
        for (int b = 0; b < 8; ++b) ones += (v >> b) & 1;
        t.sz53p[v] = uint8_t(f | ((ones & 1) ? 0 : P));
    }
    return t;
}

inline constexpr Tables k = make_tables();

// a + v + carry: S Z H V C, N = 0, Y X from the result.
inline uint8_t add8(uint8_t a, uint8_t v, unsigned carry, uint8_t &f) {
    unsigned r = unsigned(a) + v + carry;
    f = uint8_t(k.sz53[r & 0xFF] | ((r >> 8) & C) | ((a ^ v ^ r) & H) |
                (((a ^ ~v) & (a ^ r) & 0x80) >> 5));
    return uint8_t(r);
}

// a - v - carry: S Z H V C, N = 1, Y X from the result.
inline uint8_t sub8(uint8_t a, uint8_t v, unsigned carry, uint8_t &f) {
    unsigned r = unsigned(a) - v - carry;
    f = uint8_t(k.sz53[r & 0xFF] | N | ((r >> 8) & C) | ((a ^ v ^ r) & H) |
                (((a ^ v) & (a ^ r) & 0x80) >> 5));
    return uint8_t(r);
}

// CP: the flags of a - v, but Y and X from the operand.
inline void cp8(uint8_t a, uint8_t v, uint8_t &f) {
    sub8(a, v, 0, f);
    f = uint8_t((f & ~XY) | (v & XY));
}

inline uint8_t and8(uint8_t a, uint8_t v, uint8_t &f) {
    uint8_t r = a & v;
    f = uint8_t(k.sz53p[r] | H);
    return r;
}
inline uint8_t xor8(uint8_t a, uint8_t v, uint8_t &f) {
    uint8_t r = a ^ v;
    f = k.sz53p[r];
    return r;
}
inline uint8_t or8(uint8_t a, uint8_t v, uint8_t &f) {
    uint8_t r = a | v;
    f = k.sz53p[r];
    return r;
}

// v + 1: S Z H, V when v was 7Fh, N = 0, C kept.
inline uint8_t inc8(uint8_t v, uint8_t &f) {
    uint8_t r = uint8_t(v + 1);
    f = uint8_t((f & C) | k.sz53[r] | (r == 0x80 ? P : 0) | ((r & 0x0F) == 0 ? H : 0));
    return r;
}

// v - 1: S Z H, V when v was 80h, N = 1, C kept.
inline uint8_t dec8(uint8_t v, uint8_t &f) {
    uint8_t r = uint8_t(v - 1);
    f = uint8_t((f & C) | N | k.sz53[r] | (v == 0x80 ? P : 0) | ((v & 0x0F) == 0 ? H : 0));
    return r;
}

// ADD rr,rr: H from bit 11, C from bit 15, N = 0, Y X from the high byte of
// the result, S Z P/V kept.
inline uint16_t add16(uint16_t a, uint16_t v, uint8_t &f) {
    unsigned r = unsigned(a) + v;
    f = uint8_t((f & (S | Z | P)) | ((r >> 16) & C) | (((a ^ v ^ r) >> 8) & H) | ((r >> 8) & XY));
    return uint16_t(r);
}

// ADC HL,rr: 16-bit S and Z, H, V, C, N = 0, Y X from the high byte.
[[gnu::always_inline]] inline uint16_t adc16(uint16_t a, uint16_t v, uint8_t &f) {
    unsigned r = unsigned(a) + v + (f & C);
    uint16_t res = uint16_t(r);
    f = uint8_t(((r >> 16) & C) | ((res >> 8) & (S | XY)) | (res ? 0 : Z) |
                (((a ^ v ^ r) >> 8) & H) | (((a ^ ~v) & (a ^ r) & 0x8000) >> 13));
    return res;
}

// SBC HL,rr: as ADC with N = 1 and the borrow rules.
inline uint16_t sbc16(uint16_t a, uint16_t v, uint8_t &f) {
    unsigned r = unsigned(a) - v - (f & C);
    uint16_t res = uint16_t(r);
    f = uint8_t(N | ((r >> 16) & C) | ((res >> 8) & (S | XY)) | (res ? 0 : Z) |
                (((a ^ v ^ r) >> 8) & H) | (((a ^ v) & (a ^ r) & 0x8000) >> 13));
    return res;
}

// Flags of a CB rotate or shift: S Z P from the result, H = N = 0, C = carry.
inline uint8_t cb_szp(uint8_t r, uint8_t carry) { return uint8_t(k.sz53p[r] | (carry & C)); }

// CB rotate or shift y (0-7): RLC RRC RL RR SLA SRA SLL SRL.
inline uint8_t rot(int op, uint8_t v, uint8_t &f) {
    uint8_t c, r;
    switch (op) {
        case 0:
            c = uint8_t(v >> 7);
            r = uint8_t(v << 1 | c);
            break;
        case 1:
            c = uint8_t(v & 1);
            r = uint8_t(v >> 1 | c << 7);
            break;
        case 2:
            c = uint8_t(v >> 7);
            r = uint8_t(v << 1 | (f & C));
            break;
        case 3:
            c = uint8_t(v & 1);
            r = uint8_t(v >> 1 | (f & C) << 7);
            break;
        case 4:
            c = uint8_t(v >> 7);
            r = uint8_t(v << 1);
            break;
        case 5:
            c = uint8_t(v & 1);
            r = uint8_t(v >> 1 | (v & 0x80));
            break;
        case 6:
            c = uint8_t(v >> 7);
            r = uint8_t(v << 1 | 1);
            break;
        default:
            c = uint8_t(v & 1);
            r = uint8_t(v >> 1);
            break;
    }
    f = cb_szp(r, c);
    return r;
}

// DAA: S Z Y X P from the new A, H and C by the adjustment, N kept.
inline uint8_t daa(uint8_t a, uint8_t &f) {
    uint8_t diff = 0;
    uint8_t carry = f & C;
    if ((f & H) || (a & 0x0F) > 9) diff |= 0x06;
    if (carry || a > 0x99) {
        diff |= 0x60;
        carry = C;
    }
    uint8_t half;
    if (f & N) half = ((f & H) && (a & 0x0F) < 6) ? H : 0;
    else half = (a & 0x0F) > 9 ? H : 0;
    uint8_t r = (f & N) ? uint8_t(a - diff) : uint8_t(a + diff);
    f = uint8_t(k.sz53p[r] | (f & N) | half | carry);
    return r;
}

// SCF and CCF: Y X from A, S Z P kept, N = 0.
inline void scf(uint8_t a, uint8_t &f) { f = uint8_t((f & (S | Z | P)) | C | (a & XY)); }
inline void ccf(uint8_t a, uint8_t &f) {
    f = uint8_t((f & (S | Z | P)) | ((f & C) ? H : C) | (a & XY));
}

}  // namespace z80f
