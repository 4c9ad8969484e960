// The game's arithmetic helpers: the random generator and its signed draw,
// the integer square root, and the weighted choice over the weight table with
// its two fill routines. Every game subsystem draws through $01C09C, so the
// order and number of draws fixes the sequence replays depend on.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// The unpack and scale loops share everything but the multiply.
void nibble_loop(bool scale) {
    movem_to<L>(kD0 | kD1 | kD2 | kA0 | kA1, PreDec(7));
    lea(AbsW(ram::kWeightTable), An(1));
    clr<W>(Dn(2));
    bra();  // to the DBF
    while (dbf(Dn(0))) {
        move<B>(PostInc(0), Dn(1));
        bchg(Imm(0), Dn(2));
        if (!bne()) {  // the high half of the byte first
            subq<L>(1, An(0));
            lsr<W>(Imm(4), Dn(1));
        }
        andi<W>(0xF, Dn(1));
        if (scale) mulu(Ind(1), Dn(1));
        move<W>(Dn(1), PostInc(1));
    }
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kA0 | kA1);
    rts();
}

}  // namespace

extern "C" {

// Signed draw: D0.w = random(2n) - n.
void func_01C090(void) {
    move<W>(Dn(0), PreDec(7));
    add<W>(Dn(0), Dn(0));
    if (bsr_w(0x01C094, at_01C09C)) return;
    sub<W>(PostInc(7), Dn(0));
    rts();
}

// Scaled draw: seed = seed * $BB40E62D + 1; D0.w = ((seed >> 8) & $FFFF) * n >> 16.
void func_01C09C(void) {
    movem_to<L>(kD0 | kD1 | kD2, PreDec(7));
    move<W>(AbsW(ram::kRandomSeedLow), Dn(0));
    move<W>(Dn(0), Dn(1));
    move<W>(AbsW(ram::kRandomSeed), Dn(2));
    mulu(Imm(0xE62D), Dn(0));
    mulu(Imm(0xBB40), Dn(1));
    mulu(Imm(0xE62D), Dn(2));
    add<W>(Dn(2), Dn(1));
    swap(Dn(0));
    add<W>(Dn(1), Dn(0));
    swap(Dn(0));
    addq<L>(1, Dn(0));
    move<L>(Dn(0), AbsW(ram::kRandomSeed));
    asr<L>(Imm(8), Dn(0));
    mulu(Disp(7, 2), Dn(0));  // by the caller's n
    swap(Dn(0));
    addq<L>(4, An(7));
    movem_from<L>(PostInc(7), kD1 | kD2);
    rts();
}

// Integer square root of the unsigned long D0: odd-number subtraction up to
// 1600, at most ten Newton passes above.
void func_01C0D4(void) {
    tst<L>(Dn(0));
    if (b_to(kEq, at_01B672)) return;
    cmpi<L>(1600, Dn(0));
    if (bls()) {
        move<L>(Dn(1), PreDec(7));
        moveq(-1, Dn(1));
        do {
            addq<W>(2, Dn(1));
            sub<W>(Dn(1), Dn(0));
        } while (bcc());
        lsr<W>(Imm(1), Dn(1));
        move<W>(Dn(1), Dn(0));
        move<L>(PostInc(7), Dn(1));
        return rts();
    }
    movem_to<L>(kD1 | kD2 | kD3, PreDec(7));
    moveq(9, Dn(3));
    move<W>(Imm(0x8000), Dn(1));
    cmpi<L>(0xF00000, Dn(0));
    if (!bhi()) {
        move<L>(Dn(0), Dn(1));
        lsr<L>(Imm(8), Dn(1));
        addq<W>(2, Dn(1));
    }
    do {
        move<W>(Dn(1), Dn(2));
        move<L>(Dn(0), Dn(1));
        // Only arguments of 2^30 - 1 and more reach a zero estimate; the
        // division is then taken as an overflow instead of a trap.
        divu_zero_overflows(Dn(2), Dn(1), 0x01C0FE);
        add<W>(Dn(2), Dn(1));
        lsr<W>(Imm(1), Dn(1));
        cmp<W>(Dn(2), Dn(1));
        if (beq()) break;
    } while (dbf(Dn(3)));
    move<W>(Dn(1), Dn(0));
    movem_from<L>(PostInc(7), kD1 | kD2 | kD3);
    rts();
}

// weight_table entries 0..count-1 = the packed 4-bit values at A0.
void func_01CF22(void) { nibble_loop(false); }

// weight_table entries 0..count-1 *= the packed 4-bit values at A0.
void func_01CF4E(void) { nibble_loop(true); }

// Weighted choice over weight_table entries 0..count-1; Z set for index 0.
void func_01CFA8(void) {
    movem_to<L>(kD1 | kA1, PreDec(7));
    lea(AbsL(ram::kWeightTable), An(1));
    clr<W>(Dn(1));
    bra();  // to the DBF
    while (dbf(Dn(0))) add<W>(PostInc(1), Dn(1));
    move<W>(Dn(1), Dn(0));
    if (!beq()) {
        if (bsr_w(0x01CFC2, at_01C09C)) return;
        do {
            sub<W>(PreDec(1), Dn(0));
        } while (bpl());
        suba<W>(Imm(ram::kWeightTable & 0xFFFF), An(1));
        move<W>(An(1), Dn(0));
        lsr<W>(Imm(1), Dn(0));
    }
    movem_from<L>(PostInc(7), kD1 | kA1);
    rts();
}

}  // extern "C"
