// Placing things in the field's perspective view: ROM $022172-$02220D
// (ground projection), $02220E (with a height) and $022EFC (one field
// object drawn).
//
// Rows farther along lie higher on the screen and narrower; the depth s of
// each row comes from the ROM perspective table instead of a division. A
// point that is not in view comes back as y = 20000, which callers test.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kBallRecord =
    0xFF000000 | ram::kBallObject;  // as the callers form it, all 32 bits
constexpr uint16_t kOffscreen = 20000;
constexpr uint16_t kTopBound = 112;  // 16 lines above the screen, below the overlay

// D3 = the top bound: 112 + 8 x overlay_rows.
void top_bound() {
    move<W>(AbsW(ram::kOverlayRows), Dn(3));
    {
        Span span;
        lsl<W>(Imm(3), Dn(3));
        addi<W>(kTopBound, Dn(3));
    }
}

}  // namespace

extern "C" {

// Ground point (D0 across, D1 along) to sprite x D0, y D1 and size step
// D2 (0 nearest .. 7).
void func_022172(void) {
    btst(Imm(3), AbsW(ram::kViewFlags));
    if (!beq()) {
        Span span;  // seen from the other end
        neg<W>(Dn(0));
        neg<W>(Dn(1));
    }
    movem_to<L>(kD3 | kA0, PreDec(7));
    sub<W>(AbsW(ram::kAlongScroll), Dn(1));
    cmpi<W>(520, Dn(1));
    if (bgt()) goto off;
    cmpi<W>(static_cast<uint16_t>(-32), Dn(1));
    if (blt()) goto off;
    {
        Span span;
        lea(AbsL(rom::kPerspectiveTable), An(0));
        add<W>(Dn(1), Dn(1));
    }
    move<W>(Idx(0, 0, Dn(1)), Dn(2));  // s, the row's depth
    {
        Span span;
        move<W>(Imm(352), Dn(1));
        sub<W>(Dn(2), Dn(1));
    }
    top_bound();
    cmp<W>(Dn(3), Dn(1));
    if (blt()) goto off;
    move<W>(AbsW(ram::kAcrossScroll), Dn(3));
    {
        Span span;
        add<W>(Dn(3), Dn(3));
        add<W>(Dn(3), Dn(3));
        sub<W>(Dn(0), Dn(3));
        sub<W>(Dn(0), Dn(3));
        sub<W>(Dn(0), Dn(3));  // 4c - 3x
        muls(Dn(2), Dn(3));
        asr<L>(Imm(8), Dn(3));
        asr<W>(Imm(2), Dn(3));
        add<W>(Dn(3), Dn(0));
    }
    sub<W>(AbsW(ram::kAcrossScroll), Dn(0));
    addi<W>(288, Dn(0));
    cmpi<W>(112, Dn(0));
    if (blt()) goto off;
    cmpi<W>(464, Dn(0));
    if (bgt()) goto off;
    tst<W>(Dn(2));
    if (!bpl()) moveq(0, Dn(2));
    {
        Span span;
        lsr<W>(Imm(5), Dn(2));
        cmpi<W>(7, Dn(2));
    }
    if (!bls()) moveq(7, Dn(2));
    bra();
    goto done;
off:
    move<W>(Imm(kOffscreen), Dn(1));
done:
    movem_from<L>(PostInc(7), kD3 | kA0);
    rts();
}

// The same point at height D2 (negative: not in view), lifted by
// h x (3y - 32) / 512 lines.
void func_02220E(void) {
    tst<W>(Dn(2));
    if (b_to(kEq, at_022172)) return;
    move<L>(Dn(3), PreDec(7));
    tst<W>(Dn(2));
    if (!bpl()) {
        move<W>(Imm(kOffscreen), Dn(1));
        bra();
        goto out;
    }
    move<W>(Dn(2), PreDec(7));  // h
    if (bsr_w(0x022222, at_022172)) return;
    cmpi<W>(kOffscreen, Dn(1));
    if (beq()) {
        addq<L>(2, An(7));
        bra();
        goto out;
    }
    {
        Span span;
        move<W>(Dn(1), Dn(3));
        add<W>(Dn(3), Dn(3));
        add<W>(Dn(1), Dn(3));
        subi<W>(32, Dn(3));
    }
    muls(PostInc(7), Dn(3));
    {
        Span span;
        asr<L>(Imm(8), Dn(3));
        asr<W>(Imm(1), Dn(3));
        sub<W>(Dn(3), Dn(1));
    }
    top_bound();
    cmp<W>(Dn(3), Dn(1));
    if (!bgt()) move<W>(Imm(kOffscreen), Dn(1));
out:
    move<L>(PostInc(7), Dn(3));
    rts();
}

// Field object A3: projected from its position and height, its frame
// chosen by the size step (the ball by its own rule), its sprites written.
void func_022EFC(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3, PreDec(7));
    move<W>(Ind(3), Dn(0));
    move<W>(Disp(3, 36), Dn(1));
    move<W>(Disp(3, 40), Dn(2));
    if (bmi()) goto out;
    if (bsr_w(0x022F0C, at_02220E)) return;
    cmpi<W>(kOffscreen, Dn(1));
    if (beq()) goto out;
    cmpa<L>(Imm(kBallRecord), An(3));
    if (!bne()) {
        // The ball: 7..11 on the ground, one step less for every 8 units up.
        move<W>(Disp(3, 40), Dn(3));
        {
            Span span;
            lsr<W>(Imm(3), Dn(3));
            addq<W>(7, Dn(2));
            sub<W>(Dn(3), Dn(2));
        }
        if (!bpl()) moveq(0, Dn(2));
        cmpi<W>(12, Dn(2));
        if (!blt()) moveq(11, Dn(2));
    }
    if (bsr_w(0x022F34, at_022E94)) return;
    if (bsr_s(0x022F38, at_022F4A)) return;
out:
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3);
    rts();
}

}  // extern "C"
