// Display records and the field laid out for a play: ROM $022B9A (a record's
// tile block), $022D20-$022DF9 (the set-up) and $022E2A (the depth sort of
// the field objects).
//
// Every record owns a block of VRAM tiles taken from D4, the next free tile
// of the scene; byte +8 = $FF marks the block as not loaded, so the record's
// first draw uploads its frame.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSetUpSaved =
    kD0 | kD1 | kD2 | kD3 | kD5 | kD6 | kD7 | kA0 | kA1 | kA2 | kA3 | kA4 | kA5 | kA6;
constexpr uint16_t kAllSaved = kSetUpSaved | kD4;
constexpr int kObjects = 24;

// D4 into word +22, the count in D1 added to D4 and into word +20.
void take_tiles_from_d1() {
    move<W>(Dn(4), Disp(3, 22));
    add<W>(Dn(1), Dn(4));
    move<W>(Dn(1), Disp(3, 20));
}

}  // namespace

extern "C" {

// Record A3 gets D0.w tiles from D4 on; A3 moves to the next record.
void func_022B9A(void) {
    move<B>(Imm(0xFF), Disp(3, 8));
    clr<W>(Disp(3, 4));
    move<W>(Dn(4), Disp(3, 22));
    add<W>(Dn(0), Dn(4));
    move<W>(Dn(0), Disp(3, 20));
    lea(Disp(3, 24), An(3));
    rts();
}

// Lay the field out for a play: the ten positioned records and four display
// records from their table, the 24 field objects around the ball spot
// (mirrored while the second side has the ball), then their depth order.
void func_022D20(void) {
    movem_to<L>(kSetUpSaved, PreDec(7));
    lea(AbsL(rom::kPositionedTable), An(2));
    lea(AbsW(ram::kPositionedRecords), An(3));
    moveq(9, Dn(0));
    do {
        move<B>(Imm(0xFF), Disp(3, 8));
        move<W>(PostInc(2), Ind(3));
        move<W>(PostInc(2), Disp(3, 36));
        move<W>(PostInc(2), Disp(3, 40));
        move<W>(PostInc(2), Disp(3, 24));
        move<W>(PostInc(2), Disp(3, 28));
        move<W>(PostInc(2), Disp(3, 4));
        move<W>(Dn(4), Disp(3, 22));
        move<W>(PostInc(2), Dn(1));
        add<W>(Dn(1), Dn(4));
        move<W>(Dn(1), Disp(3, 20));
        lea(Disp(3, 44), An(3));
    } while (dbf(Dn(0)));
    {
        Span span;
        lea(AbsW(ram::kDisplayRecords), An(3));
        moveq(4, Dn(0));
    }
    if (bsr_w(0x022D66, at_022B9A)) return;
    if (bsr_w(0x022D6A, at_022B9A)) return;
    moveq(16, Dn(0));
    if (bsr_w(0x022D70, at_022B9A)) return;
    if (bsr_w(0x022D74, at_022B9A)) return;
    {
        Span span;
        moveq(0, Dn(0));  // the object number
        lea(AbsW(ram::kObjectOrderList), An(1));
        lea(AbsL(rom::kObjectSetupTable), An(2));
        lea(AbsW(ram::kFieldObjects), An(3));
        lea(AbsW(ram::kObjectRankList), An(4));
    }
    do {
        {
            Span span;
            movea<L>(An(3), An(0));
            moveq(31, Dn(1));
        }
        do {
            clr<L>(PostInc(0));
        } while (dbf(Dn(1)));
        move<W>(Dn(0), Disp(3, 56));
        move<B>(Imm(0xFF), Disp(3, 8));
        move<W>(PostInc(2), Dn(1));
        add<W>(AbsW(ram::kBallSpotAcross), Dn(1));
        move<W>(Dn(1), Ind(3));
        move<W>(PostInc(2), Dn(1));
        add<W>(AbsW(ram::kBallSpot), Dn(1));
        move<W>(Dn(1), Disp(3, 36));
        btst(Imm(1), AbsW(ram::kGameState));
        if (!beq()) {
            // The second side has the ball: the field is turned round.
            neg<W>(Ind(3));
            neg<W>(Disp(3, 36));
        }
        move<W>(PostInc(2), Disp(3, 40));
        move<W>(PostInc(2), Disp(3, 24));
        move<W>(PostInc(2), Disp(3, 4));
        move<W>(PostInc(2), Dn(1));
        take_tiles_from_d1();
        addq<L>(1, An(2));  // a byte the set-up does not use
        move<B>(PostInc(2), Disp(3, 66));
        lea(Disp(3, 128), An(3));
        {
            Span span;
            move<B>(Dn(0), Dn(1));
            add<B>(Dn(1), Dn(1));
        }
        move<B>(Dn(1), PostInc(1));  // both lists start as the identity order
        move<W>(Dn(0), PostInc(4));
        {
            Span span;
            addq<W>(1, Dn(0));
            cmpi<W>(kObjects, Dn(0));
        }
    } while (bne());
    if (bsr_s(0x022DF2, at_022E2A)) return;
    movem_from<L>(PostInc(7), kSetUpSaved);
    rts();
}

// Depth order of the field objects by their along position: a bubble sort
// of object_order_list on the keys copied first, exchanging only strictly
// greater pairs so that equal keys keep their order.
void func_022E2A(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    {
        Span span;
        lea(AbsW(ram::kFieldObjects + 36), An(0));
        lea(AbsW(ram::kObjectKeyList), An(1));
        moveq(kObjects - 1, Dn(0));
    }
    do {
        move<W>(Ind(0), PostInc(1));
        lea(Disp(0, 128), An(0));
    } while (dbf(Dn(0)));
    {
        Span span;
        lea(AbsW(ram::kObjectKeyList), An(2));
        lea(AbsW(ram::kObjectRankList), An(3));
    }
    do {
        {
            Span span;
            clr<W>(Dn(4));  // nothing exchanged yet
            lea(AbsW(ram::kObjectOrderList), An(0));
            moveq(0, Dn(0));
            moveq(0, Dn(1));
            moveq(0, Dn(2));  // k
        }
        do {
            move<B>(Ind(0), Dn(0));
            move<B>(Disp(0, 1), Dn(1));
            move<W>(Idx(2, 0, Dn(0)), Dn(3));
            cmp<W>(Idx(2, 0, Dn(1)), Dn(3));
            if (!ble()) {
                move<B>(Dn(1), Ind(0));
                move<B>(Dn(0), Disp(0, 1));
                {
                    Span span;
                    move<W>(Dn(2), Dn(5));
                    addq<W>(1, Dn(5));
                }
                move<W>(Dn(5), Idx(3, 0, Dn(0)));
                move<W>(Dn(2), Idx(3, 0, Dn(1)));
                scc(kT, Dn(4));
            }
            {
                Span span;
                addq<L>(1, An(0));
                addq<W>(1, Dn(2));
                cmpi<W>(kObjects - 1, Dn(2));
            }
        } while (bne());
        tst<W>(Dn(4));
    } while (bne());
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

}  // extern "C"
