// The field objects in depth order, the end-line structure and the animated
// props: ROM $021DEE-$021E6D and $021FF8-$0220A5.
//
// The objects are drawn nearest first, with the far end line's structure
// slotted in at its depth. The props are pieces of scenery placed in three
// dimensions; both prop layers project with the reversed-view flag off.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kOffScreen = 20000;
constexpr uint16_t kEndLine = 480;
constexpr uint32_t kEndLineRecords = ram::kDisplayRecords - 24;  // one record before the first used
constexpr int32_t kRecordSize = 24;
constexpr uint16_t kFarStep = 5;  // from this size step the far pictures
constexpr uint16_t kFarPictures = 16;

}  // namespace

extern "C" {

// The 24 objects in depth order; the structure goes in before the first
// object at or beyond the far end line, or after all of them.
void func_021DEE(void) {
    moveq(23, Dn(0));
    bclr(Imm(0), Dn(2));
    btst(Imm(3), AbsW(ram::kViewFlags));
    if (!bne()) {
        lea(AbsW(ram::kObjectOrderList), An(4));
        do {
            moveq(0, Dn(1));
            move<B>(PostInc(4), Dn(1));
            lsl<W>(Imm(6), Dn(1));
            lea(AbsW(ram::kFieldObjects), An(3));
            adda<W>(Dn(1), An(3));
            btst(Imm(0), Dn(2));
            if (!bne()) {
                cmpi<W>(kEndLine, Disp(3, 36));
                if (!blt()) {
                    bset(Imm(0), Dn(2));
                    if (bsr_w(0x021E16, at_022052)) return;
                }
            }
            if (bsr_w(0x021E1A, at_022EFC)) return;
        } while (dbf(Dn(0)));
        bra();
    } else {
        lea(AbsW(ram::kObjectOrderList + 24), An(4));
        do {
            moveq(0, Dn(1));
            move<B>(PreDec(4), Dn(1));
            lsl<W>(Imm(6), Dn(1));
            lea(AbsW(ram::kFieldObjects), An(3));
            adda<W>(Dn(1), An(3));
            btst(Imm(0), Dn(2));
            if (!bne()) {
                cmpi<W>(static_cast<uint16_t>(-kEndLine), Disp(3, 36));
                if (!bgt()) {
                    bset(Imm(0), Dn(2));
                    if (bsr_w(0x021E46, at_022052)) return;
                }
            }
            if (bsr_w(0x021E4A, at_022EFC)) return;
        } while (dbf(Dn(0)));
    }
    btst(Imm(0), Dn(2));
    if (!beq()) return rts();
    bset(Imm(0), Dn(2));
    bra_to(at_022052);
}

// The end-line structure: entries with one frame base share a record.
void func_022052(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kA0 | kA1 | kA2 | kA3, PreDec(7));
    move<W>(AbsW(ram::kViewFlags), PreDec(7));
    bclr(Imm(3), AbsW(ram::kViewFlags));
    lea(AbsW(kEndLineRecords), An(3));
    lea(AbsL(rom::kEndLineProps), An(0));
    moveq(11, Dn(5));
    do {
        movem_from<W>(PostInc(0), kD0 | kD1 | kD2 | kD3 | kD4);
        cmp<W>(Disp(0, -12), Dn(4));  // the previous entry's frame base
        if (!beq()) lea(Disp(3, kRecordSize), An(3));
        if (bsr_w(0x02207C, at_02220E)) return;
        cmpi<W>(kOffScreen, Dn(1));
        if (!beq()) {
            add<W>(Dn(4), Dn(2));
            add<W>(Dn(3), Dn(2));
            move<W>(Dn(2), Disp(3, 6));
            if (bsr_w(0x022090, at_022F4A)) return;
        }
    } while (dbf(Dn(5)));
    move<W>(PostInc(7), AbsW(ram::kViewFlags));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kA0 | kA1 | kA2 | kA3);
    rts();
}

// The animated props: eight phases, far pictures from size step 5; a
// negative frame word moves on to the next record.
void func_021FF8(void) {
    move<W>(AbsW(ram::kViewFlags), PreDec(7));
    bclr(Imm(3), AbsW(ram::kViewFlags));
    lea(AbsW(ram::kPropRecords), An(3));
    lea(AbsL(rom::kAnimatedProps), An(0));
    moveq(14, Dn(5));
    do {
        movem_from<W>(PostInc(0), kD0 | kD1 | kD2 | kD4);
        tst<W>(Dn(4));
        if (!bpl()) {
            neg<W>(Dn(4));
            lea(Disp(3, kRecordSize), An(3));
        }
        if (bsr_w(0x022016, at_02220E)) return;
        cmpi<W>(kOffScreen, Dn(1));
        if (!beq()) {
            move<W>(Dn(4), Dn(3));
            add<W>(AbsW(ram::kCrowdPhase), Dn(3));  // prop_animation_phase
            cmpi<W>(kFarStep, Dn(2));
            if (!blt()) addi<W>(kFarPictures, Dn(3));
            move<W>(Dn(3), Disp(3, 6));
            if (bsr_w(0x022034, at_022F4A)) return;
        }
    } while (dbf(Dn(5)));
    move<W>(PostInc(7), AbsW(ram::kViewFlags));
    rts();
}

}  // extern "C"
