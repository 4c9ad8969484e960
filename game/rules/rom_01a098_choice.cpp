// The situation of the side in possession and the weighted choice of an
// entry: ROM $01B58A-$01B671.
//
// The situation is the yard line, the score margin and the seconds left in
// the half, matched against the sixteen ranges of one of three ROM tables,
// and a class of down and distance. The choice weighs the entries of a list
// by their bytes in the weight column of the side in possession.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kRows = 16;
constexpr uint16_t kRowBytes = 12;
constexpr uint16_t kExtraPeriod = 4;
constexpr uint16_t kMidfieldYard = 50;
constexpr uint16_t kDistanceClasses = 3;  // the highest class of the distance to go
constexpr uint16_t kEntryDraws = 0x0703;  // D0-D1, A0-A2

}  // namespace

extern "C" {

// D0 = matching row (low byte $FF: none), D1 yard line, D2 score margin,
// D3 seconds left in the half, D4 down-and-distance class, D5 4 x (down - 1).
void func_01B58A(void) {
    move<W>(AbsW(ram::kBallSpot), Dn(1));
    asr<W>(Imm(3), Dn(1));
    addi<W>(kMidfieldYard, Dn(1));
    if (bsr_w(0x01B598, at_01B784)) return;
    move<W>(Dn(0), Dn(2));
    if (bsr_w(0x01B59E, at_01B7B0)) return;
    sub<W>(Dn(0), Dn(2));
    move<W>(AbsW(ram::kGameClock), Dn(3));
    cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
    if (!beq()) {
        btst(Imm(0), AbsW(ram::kPeriodLow));
        if (beq()) add<W>(AbsW(ram::kPeriodLength), Dn(3));
    }
    move<B>(Imm(0xFF), Dn(0));
    lea(AbsW(rom::kLaterTable), An(0));
    cmpi<W>(2, AbsW(ram::kPeriod));
    if (!bge()) {
        lea(AbsW(rom::kFirstHalfTable), An(0));
        cmpi<W>(4, AbsW(ram::kDown));
        if (beq()) lea(AbsW(rom::kFourthDownTable), An(0));
    }
    moveq(kRows - 1, Dn(4));
    do {
        cmp<W>(Ind(0), Dn(1));
        if (blt()) goto next;
        cmp<W>(Disp(0, 2), Dn(1));
        if (bgt()) goto next;
        cmp<W>(Disp(0, 4), Dn(2));
        if (blt()) goto next;
        cmp<W>(Disp(0, 6), Dn(2));
        if (bgt()) goto next;
        cmp<W>(Disp(0, 8), Dn(3));
        if (blt()) goto next;
        cmp<W>(Disp(0, 10), Dn(3));
        if (bgt()) goto next;
        {
            Span span;
            moveq(kRows - 1, Dn(0));
            sub<W>(Dn(4), Dn(0));
        }
    next:
        adda<W>(Imm(kRowBytes), An(0));
    } while (dbf(Dn(4)));
    move<W>(AbsW(ram::kFirstDownLine), Dn(4));
    sub<W>(AbsW(ram::kBallSpot), Dn(4));
    lsr<W>(Imm(5), Dn(4));
    cmpi<W>(kDistanceClasses, Dn(4));
    if (bhi()) move<W>(Imm(kDistanceClasses), Dn(4));
    move<W>(AbsW(ram::kDown), Dn(5));
    subq<W>(1, Dn(5));
    if (bmi()) move<W>(Imm(3), Dn(5));
    {
        Span span;
        asl<W>(Imm(2), Dn(5));
        add<W>(Dn(5), Dn(4));
    }
    rts();
}

// D5.w = an entry of the list at A0 (ended by a negative word), drawn with
// the weights of the column at A1.
void func_01B640(void) {
    movem_to<L>(kEntryDraws, PreDec(7));
    {
        Span span;
        lea(AbsW(ram::kWeightTable), An(2));
        moveq(0, Dn(0));
    }
    for (;;) {
        move<W>(Idx(0, 0, Dn(0)), Dn(1));
        if (bmi()) break;
        {
            Span span;
            andi<W>(0xFF, Dn(1));
            add<W>(Dn(1), Dn(1));
        }
        move<B>(Idx(1, 0, Dn(1)), Dn(1));
        andi<W>(0xFF, Dn(1));
        move<W>(Dn(1), PostInc(2));
        addq<W>(2, Dn(0));
        bra();
    }
    lsr<W>(Imm(1), Dn(0));
    if (jsr_l(0x01B65C, at_01CFA8)) return;
    add<W>(Dn(0), Dn(0));
    move<W>(Idx(0, 0, Dn(0)), Dn(5));
    movem_from<L>(PostInc(7), kEntryDraws);
    bra_to(at_01B672);
}

}  // extern "C"
