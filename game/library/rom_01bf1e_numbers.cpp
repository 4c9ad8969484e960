// Number texts: a 16-bit value as a string record in a fixed work-RAM
// buffer, ready for the printers, the cell counter or the append. Each call
// overwrites the text of the one before.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// EXT.L D0; DIVU #divisor,D0; SWAP D0; ADDI.W #$30,D0; MOVE.B D0,-(A1)
// (or (A1)); SWAP D0: one digit written in front of A1, D0.w the quotient.
//
// -32,768 negates to itself; as a signed dividend its EXT.L would make every
// DIVU overflow, and the minimal-width loop would never reach a zero
// quotient, writing digits downward through all of memory. With
// unsigned_magnitude its magnitude is taken unsigned instead, which prints
// -32768.
void digit_before_a1(uint32_t pc, uint16_t divisor, bool move_a1 = true,
                     bool unsigned_magnitude = false) {
    if (unsigned_magnitude && static_cast<uint16_t>(g_cpu.D[0]) == 0x8000) {
        g_cpu.D[0] = 0x8000;  // in place of EXT.L D0
        recomp_flags_logic(g_cpu.D[0], kSizeL);
        recomp_step(recomp_native_cycles(M68kOp::Ext, kEaDn, kM68kLong));
    } else {
        ext<L>(Dn(0));
    }
    divu(Imm(divisor), Dn(0), pc);
    swap(Dn(0));
    addi<W>(0x30, Dn(0));
    if (move_a1) move<B>(Dn(0), PreDec(1));
    else move<B>(Dn(0), Ind(1));
    swap(Dn(0));
}

}  // namespace

extern "C" {

// Fixed width: D0.w signed value in D1.w character positions, blanks in
// front, the minus sign in the first position; record at $FFE2CC.
void func_01CE5A(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3, PreDec(7));
    lea(AbsW(ram::kNumberTextBuffer + 2), An(1));
    tst<W>(Dn(0));
    if (!bpl()) {
        neg<W>(Dn(0));
        move<B>(Imm(0x2D), PostInc(1));
        subq<W>(1, Dn(1));
    }
    {
        Span span;
        moveq(1, Dn(2));
        subq<W>(1, Dn(1));
        bra();  // to the DBF
    }
    while (dbf(Dn(1))) mulu(Imm(10), Dn(2));
    moveq(0x20, Dn(3));  // the fill before the first digit
    do {
        ext<L>(Dn(0));
        divu(Dn(2), Dn(0), 0x01CE7C);
        bool significant = bne();
        if (!significant) {
            cmpi<W>(1, Dn(2));
            significant = beq();  // the units digit always shows
        }
        if (significant) {
            moveq(0x30, Dn(3));
            add<W>(Dn(3), Dn(0));
        } else {
            move<W>(Dn(3), Dn(0));  // keeps the remainder in the high word
            bra();
        }
        move<B>(Dn(0), PostInc(1));
        swap(Dn(0));
        divu(Imm(10), Dn(2), 0x01CE9A);
    } while (bne());
    move<W>(An(1), Dn(0));
    subi<W>(ram::kNumberTextBuffer & 0xFFFF, Dn(0));
    btst(Imm(0), Dn(0));
    if (!beq()) {
        clr<B>(PostInc(1));
        addq<W>(1, Dn(0));
    }
    lea(AbsW(ram::kNumberTextBuffer), An(1));
    move<W>(Dn(0), Ind(1));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3);
    rts();
}

// Minimal width: D0.w signed value, right-aligned to end before $FFE2D4.
void func_01CE12(void) {
    lea(AbsW(ram::kNumberTextEnd), An(1));
    move<L>(Dn(0), PreDec(7));
    tst<W>(Dn(0));
    if (!bpl()) neg<W>(Dn(0));
    do {
        digit_before_a1(0x01CE22, 10, true, true);
        tst<W>(Dn(0));
    } while (bne());
    tst<W>(Disp(7, 2));  // the value as it came
    if (!bpl()) move<B>(Imm(0x2D), PreDec(1));
    move<W>(Imm((ram::kNumberTextEnd & 0xFFFF) + 2), Dn(0));
    sub<W>(An(1), Dn(0));
    btst(Imm(0), Dn(0));
    if (!beq()) {
        clr<B>(PreDec(1));
        addq<W>(1, Dn(0));
    }
    move<W>(Dn(0), PreDec(1));
    move<L>(PostInc(7), Dn(0));
    rts();
}

// Clock text of D0.w seconds: " m:ss", "mm:ss" or "h:mm:ss", right-aligned
// to end before $FFE342.
void func_01CD94(void) {
    lea(AbsW(ram::kClockTextEnd), An(1));
    move<L>(Dn(0), PreDec(7));
    move<L>(An(1), PreDec(7));
    digit_before_a1(0x01CD9E, 10);  // units of seconds
    digit_before_a1(0x01CDAE, 6);   // tens of seconds
    move<B>(Imm(0x3A), PreDec(1));
    digit_before_a1(0x01CDC2, 10);  // units of minutes
    move<B>(Imm(0x20), PreDec(1));
    tst<W>(Dn(0));
    if (!beq()) {
        digit_before_a1(0x01CDDA, 6, false);  // tens of minutes, over the blank
        tst<W>(Dn(0));
        if (!beq()) {
            move<B>(Imm(0x3A), PreDec(1));
            addi<W>(0x30, Dn(0));
            move<B>(Dn(0), PreDec(1));
        }
    }
    move<L>(PostInc(7), Dn(0));  // the end of the text
    sub<L>(An(1), Dn(0));
    addq<L>(2, Dn(0));
    btst(Imm(0), Dn(0));
    if (!beq()) {
        clr<B>(PreDec(1));
        addq<L>(1, Dn(0));
    }
    move<W>(Dn(0), PreDec(1));
    move<L>(PostInc(7), Dn(0));
    rts();
}

}  // extern "C"
