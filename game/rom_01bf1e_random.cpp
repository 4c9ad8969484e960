// The game's arithmetic helpers: the random generator and its signed draw,
// the integer square root, and the weighted choice over the weight table with
// its two fill routines. Every game subsystem draws through $01C09C, so the
// order and number of draws fixes the sequence replays depend on.
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

extern "C" {
void func_01C09C(void);
}

namespace {

using game_ops::lo16;

constexpr uint32_t kSeedHigh = 0xFFE290;  // random_seed, high word
constexpr uint32_t kSeedLow = 0xFFE292;
constexpr uint32_t kWeightTable = 0xFFDE9C;
constexpr uint32_t kBareRts = 0x01B672;

constexpr uint16_t kD0 = 1u << 0, kD1 = 1u << 1, kD2 = 1u << 2, kD3 = 1u << 3;
constexpr uint16_t kA0 = 1u << 8, kA1 = 1u << 9;

// MULU: 16 x 16 -> 32, unsigned.
inline void mulu(int dn, uint16_t src, RecompEa ea) {
    g_cpu.D[dn] = static_cast<uint32_t>(lo16(g_cpu.D[dn])) * src;
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
    recomp_step(recomp_mul_cycles(ea));
}

inline void swap(int dn) {
    g_cpu.D[dn] = g_cpu.D[dn] << 16 | g_cpu.D[dn] >> 16;
    recomp_flags_logic(g_cpu.D[dn], kSizeL);
    recomp_step(4);
}

// The unpack and scale loops share everything but the store.
void nibble_loop(bool scale) {
    recomp_movem_predec(7, kD0 | kD1 | kD2 | kA0 | kA1, true);  // MOVEM.L D0-D2/A0-A1,-(SP)
    recomp_step(recomp_movem_cycles(5, true, true));
    g_cpu.A[1] = recomp_abs_w(0xDE9C);  // LEA $DE9C.w,A1
    recomp_step(8);
    recomp_set_d(2, 0, kSizeW);  // CLR.W D2
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    recomp_step(kCyclesBra);  // BRA to the DBF
    for (;;) {
        uint16_t count = lo16(g_cpu.D[0]) - 1;  // DBF D0
        recomp_set_d(0, count, kSizeW);
        recomp_step(kCyclesDbf);
        if (count == 0xFFFF) break;
        uint8_t b = m68k_read8(g_cpu.A[0]);  // MOVE.B (A0)+,D1
        g_cpu.A[0] += 1;
        recomp_set_d(1, b, kSizeB);
        recomp_flags_logic(b, kSizeB);
        recomp_step(8);
        bool was_set = g_cpu.D[2] & 1;  // BCHG #0,D2
        g_cpu.D[2] ^= 1;
        recomp_set_ccr(static_cast<uint16_t>(~kSrZ), was_set ? 0 : kSrZ);
        recomp_step(12);
        recomp_step(kCyclesBcc);  // BNE over the high-half step
        if (!was_set) {
            g_cpu.A[0] -= 1;  // SUBQ.L #1,A0
            recomp_step(8);
            uint16_t w0 = lo16(g_cpu.D[1]);  // LSR.W #4,D1
            recomp_set_d(1, w0 >> 4, kSizeW);
            recomp_set_ccr(0xFFE0, recomp_nz(w0 >> 4, kSizeW) | ((w0 >> 3) & 1 ? kSrC | kSrX : 0));
            recomp_step(14);
        }
        uint16_t v = lo16(g_cpu.D[1]) & 0x000F;  // ANDI.W #$F,D1
        recomp_set_d(1, v, kSizeW);
        recomp_flags_logic(v, kSizeW);
        recomp_step(8);
        if (scale) {
            mulu(1, m68k_read16(g_cpu.A[1]), kEaInd);  // MULU (A1),D1
        }
        uint16_t out = lo16(g_cpu.D[1]);  // MOVE.W D1,(A1)+
        m68k_write16(g_cpu.A[1], out);
        g_cpu.A[1] += 2;
        recomp_flags_logic(out, kSizeW);
        recomp_step(8);
    }
    recomp_movem_postinc(7, kD0 | kD1 | kD2 | kA0 | kA1, true);  // MOVEM.L (SP)+,D0-D2/A0-A1
    recomp_step(recomp_movem_cycles(5, true, false));
    recomp_rts();
}

}  // namespace

extern "C" {

// Signed draw: D0.w = random(2n) - n.
void func_01C090(void) {
    recomp_push16(lo16(g_cpu.D[0]));  // MOVE.W D0,-(SP)
    recomp_flags_logic(g_cpu.D[0], kSizeW);
    recomp_step(8);
    recomp_set_d(0, recomp_add(g_cpu.D[0], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D0,D0
    recomp_step(4);
    if (recomp_bsr(0x01C094, 0x01C098, 0x01C09C, func_01C09C)) return;
    uint16_t n = recomp_pop16();  // SUB.W (SP)+,D0
    recomp_set_d(0, recomp_sub(n, g_cpu.D[0], kSizeW), kSizeW);
    recomp_step(8);
    recomp_rts();
}

// Scaled draw: seed = seed * $BB40E62D + 1; D0.w = ((seed >> 8) & $FFFF) * n >> 16.
void func_01C09C(void) {
    recomp_movem_predec(7, kD0 | kD1 | kD2, true);  // MOVEM.L D0-D2,-(SP)
    recomp_step(recomp_movem_cycles(3, true, true));
    uint16_t low = m68k_read16(kSeedLow);  // MOVE.W $E292.w,D0
    recomp_set_d(0, low, kSizeW);
    recomp_flags_logic(low, kSizeW);
    recomp_step(12);
    recomp_set_d(1, low, kSizeW);  // MOVE.W D0,D1
    recomp_step(4);
    uint16_t high = m68k_read16(kSeedHigh);  // MOVE.W $E290.w,D2
    recomp_set_d(2, high, kSizeW);
    recomp_flags_logic(high, kSizeW);
    recomp_step(12);
    mulu(0, 0xE62D, kEaImm);
    mulu(1, 0xBB40, kEaImm);
    mulu(2, 0xE62D, kEaImm);
    recomp_set_d(1, recomp_add(g_cpu.D[2], g_cpu.D[1], kSizeW), kSizeW);  // ADD.W D2,D1
    recomp_step(4);
    swap(0);
    recomp_set_d(0, recomp_add(g_cpu.D[1], g_cpu.D[0], kSizeW), kSizeW);  // ADD.W D1,D0
    recomp_step(4);
    swap(0);
    g_cpu.D[0] = recomp_add(1, g_cpu.D[0], kSizeL);  // ADDQ.L #1,D0
    recomp_step(8);
    m68k_write32(kSeedHigh, g_cpu.D[0]);  // MOVE.L D0,$E290.w
    recomp_flags_logic(g_cpu.D[0], kSizeL);
    recomp_step(16);
    uint32_t d0 = g_cpu.D[0];  // ASR.L #8,D0
    g_cpu.D[0] = static_cast<uint32_t>(static_cast<int32_t>(d0) >> 8);
    recomp_set_ccr(0xFFE0, recomp_nz(g_cpu.D[0], kSizeL) | ((d0 >> 7) & 1 ? kSrC | kSrX : 0));
    recomp_step(24);
    mulu(0, m68k_read16(g_cpu.A[7] + 2), kEaDisp);  // MULU 2(SP),D0
    swap(0);
    recomp_sp_add(4);  // ADDQ.L #4,SP
    recomp_step(8);
    recomp_movem_postinc(7, kD1 | kD2, true);  // MOVEM.L (SP)+,D1-D2
    recomp_step(recomp_movem_cycles(2, true, false));
    recomp_rts();
}

// Integer square root of the unsigned long D0: odd-number subtraction up to
// 1600, at most ten Newton passes above.
void func_01C0D4(void) {
    recomp_flags_logic(g_cpu.D[0], kSizeL);  // TST.L D0
    recomp_step(4);
    if (g_cpu.D[0] == 0) return recomp_tail(kBareRts, nullptr, kCyclesBcc);
    recomp_step(kCyclesBcc);
    const uint32_t n = g_cpu.D[0];
    recomp_cmp(1600, n, kSizeL);  // CMPI.L #1600,D0
    recomp_step(14);
    recomp_step(kCyclesBcc);  // BLS
    if (n <= 1600) {
        recomp_push32(g_cpu.D[1]);  // MOVE.L D1,-(SP)
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(12);
        g_cpu.D[1] = 0xFFFFFFFF;  // MOVEQ #-1,D1
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(4);
        for (;;) {
            recomp_set_d(1, recomp_add(2, g_cpu.D[1], kSizeW), kSizeW);  // ADDQ.W #2,D1
            recomp_step(4);
            recomp_set_d(0, recomp_sub(g_cpu.D[1], g_cpu.D[0], kSizeW), kSizeW);  // SUB.W D1,D0
            recomp_step(4);
            recomp_step(kCyclesBcc);  // BCC
            if (g_cpu.SR & kSrC) break;
        }
        uint16_t k = lo16(g_cpu.D[1]);  // LSR.W #1,D1
        recomp_set_d(1, k >> 1, kSizeW);
        recomp_set_ccr(0xFFE0, recomp_nz(k >> 1, kSizeW) | (k & 1 ? kSrC | kSrX : 0));
        recomp_step(8);
        recomp_set_d(0, g_cpu.D[1], kSizeW);  // MOVE.W D1,D0
        recomp_flags_logic(g_cpu.D[1], kSizeW);
        recomp_step(4);
        g_cpu.D[1] = recomp_pop32();  // MOVE.L (SP)+,D1
        recomp_flags_logic(g_cpu.D[1], kSizeL);
        recomp_step(12);
        return recomp_rts();
    }
    recomp_movem_predec(7, kD1 | kD2 | kD3, true);  // MOVEM.L D1-D3,-(SP)
    recomp_step(recomp_movem_cycles(3, true, true));
    g_cpu.D[3] = 9;  // MOVEQ #9,D3
    recomp_flags_logic(9, kSizeL);
    recomp_step(4);
    recomp_set_d(1, 0x8000, kSizeW);  // MOVE.W #$8000,D1
    recomp_flags_logic(0x8000, kSizeW);
    recomp_step(8);
    recomp_cmp(0xF00000, n, kSizeL);  // CMPI.L #$F00000,D0
    recomp_step(14);
    recomp_step(kCyclesBcc);  // BHI
    if (n <= 0xF00000) {
        g_cpu.D[1] = n;  // MOVE.L D0,D1
        recomp_flags_logic(n, kSizeL);
        recomp_step(4);
        g_cpu.D[1] = n >> 8;  // LSR.L #8,D1
        recomp_set_ccr(0xFFE0, recomp_nz(g_cpu.D[1], kSizeL) | ((n >> 7) & 1 ? kSrC | kSrX : 0));
        recomp_step(24);
        recomp_set_d(1, recomp_add(2, g_cpu.D[1], kSizeW), kSizeW);  // ADDQ.W #2,D1
        recomp_step(4);
    }
    for (;;) {
        recomp_set_d(2, g_cpu.D[1], kSizeW);  // MOVE.W D1,D2
        recomp_flags_logic(g_cpu.D[1], kSizeW);
        recomp_step(4);
        g_cpu.D[1] = n;  // MOVE.L D0,D1
        recomp_flags_logic(n, kSizeL);
        recomp_step(4);
        uint16_t x = lo16(g_cpu.D[2]);
        if (x == 0) {
            // Only arguments of 2^30 - 1 and more reach a zero estimate; the
            // division is then taken as an overflow instead of a trap.
            recomp_set_ccr(0xFFF0, kSrN | kSrV);
        } else {
            recomp_divu(0x01C0FE, 1, x);  // DIVU D2,D1
        }
        recomp_step(recomp_divu_cycles(kEaDn));
        recomp_set_d(1, recomp_add(g_cpu.D[2], g_cpu.D[1], kSizeW), kSizeW);  // ADD.W D2,D1
        recomp_step(4);
        uint16_t e = lo16(g_cpu.D[1]);  // LSR.W #1,D1
        recomp_set_d(1, e >> 1, kSizeW);
        recomp_set_ccr(0xFFE0, recomp_nz(e >> 1, kSizeW) | (e & 1 ? kSrC | kSrX : 0));
        recomp_step(8);
        recomp_cmp(g_cpu.D[2], g_cpu.D[1], kSizeW);  // CMP.W D2,D1
        recomp_step(4);
        recomp_step(kCyclesBcc);  // BEQ
        if (g_cpu.SR & kSrZ) break;
        uint16_t c = lo16(g_cpu.D[3]) - 1;  // DBF D3
        recomp_set_d(3, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
    }
    recomp_set_d(0, g_cpu.D[1], kSizeW);  // MOVE.W D1,D0
    recomp_flags_logic(g_cpu.D[1], kSizeW);
    recomp_step(4);
    recomp_movem_postinc(7, kD1 | kD2 | kD3, true);  // MOVEM.L (SP)+,D1-D3
    recomp_step(recomp_movem_cycles(3, true, false));
    recomp_rts();
}

// weight_table entries 0..count-1 = the packed 4-bit values at A0.
void func_01CF22(void) { nibble_loop(false); }

// weight_table entries 0..count-1 *= the packed 4-bit values at A0.
void func_01CF4E(void) { nibble_loop(true); }

// Weighted choice over weight_table entries 0..count-1; Z set for index 0.
void func_01CFA8(void) {
    recomp_movem_predec(7, kD1 | kA1, true);  // MOVEM.L D1/A1,-(SP)
    recomp_step(recomp_movem_cycles(2, true, true));
    g_cpu.A[1] = kWeightTable;  // LEA $FFDE9C,A1
    recomp_step(12);
    recomp_set_d(1, 0, kSizeW);  // CLR.W D1
    recomp_flags_logic(0, kSizeW);
    recomp_step(4);
    recomp_step(kCyclesBra);  // BRA to the DBF
    for (;;) {
        uint16_t c = lo16(g_cpu.D[0]) - 1;  // DBF D0
        recomp_set_d(0, c, kSizeW);
        recomp_step(kCyclesDbf);
        if (c == 0xFFFF) break;
        uint16_t w = m68k_read16(g_cpu.A[1]);  // ADD.W (A1)+,D1
        g_cpu.A[1] += 2;
        recomp_set_d(1, recomp_add(w, g_cpu.D[1], kSizeW), kSizeW);
        recomp_step(8);
    }
    recomp_set_d(0, g_cpu.D[1], kSizeW);  // MOVE.W D1,D0
    recomp_flags_logic(g_cpu.D[1], kSizeW);
    recomp_step(4);
    recomp_step(kCyclesBcc);  // BEQ
    if (lo16(g_cpu.D[0]) != 0) {
        if (recomp_bsr(0x01CFC2, 0x01CFC6, 0x01C09C, func_01C09C)) return;
        do {
            g_cpu.A[1] -= 2;  // SUB.W -(A1),D0
            uint16_t w = m68k_read16(g_cpu.A[1]);
            recomp_set_d(0, recomp_sub(w, g_cpu.D[0], kSizeW), kSizeW);
            recomp_step(10);
            recomp_step(kCyclesBcc);  // BPL
        } while (!(g_cpu.SR & kSrN));
        g_cpu.A[1] -= recomp_abs_w(0xDE9C);  // SUBA.W #$DE9C,A1
        recomp_step(12);
        recomp_set_d(0, g_cpu.A[1], kSizeW);  // MOVE.W A1,D0
        recomp_flags_logic(g_cpu.A[1], kSizeW);
        recomp_step(4);
        uint16_t i = lo16(g_cpu.D[0]);  // LSR.W #1,D0
        recomp_set_d(0, i >> 1, kSizeW);
        recomp_set_ccr(0xFFE0, recomp_nz(i >> 1, kSizeW) | (i & 1 ? kSrC | kSrX : 0));
        recomp_step(8);
    }
    recomp_movem_postinc(7, kD1 | kA1, true);  // MOVEM.L (SP)+,D1/A1
    recomp_step(recomp_movem_cycles(2, true, false));
    recomp_rts();
}

}  // extern "C"
