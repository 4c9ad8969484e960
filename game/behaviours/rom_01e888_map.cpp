// The direction map around the ball and the random break into behaviour
// 23: ROM $0208AA-$0208E1 and $020C3E-$020D07.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kBreakFrom = 30;
constexpr uint8_t kBreakBehaviour = 23;
constexpr int16_t kMapBox = 49;  // a shifted difference of at most 7, squared
constexpr uint16_t kMapRegisters = kD0 | kD1 | kD2 | kD3 | kA1;

// One shifted coordinate difference of the record at A1 from the ball,
// squared into Dn; true when it lies outside the box.
bool outside_box(int16_t field, int d) {
    move<W>(Disp(1, field), Dn(d));
    sub<W>(AbsW(ram::kBallObject + field), Dn(d));
    {
        Span span;
        asr<W>(Imm(3), Dn(d));
        muls(Dn(d), Dn(d));
        cmpi<W>(kMapBox, Dn(d));
    }
    return bhi();
}

// weight[D0 & 7] += D2.b
void add_weight() {
    andi<W>(7, Dn(0));
    add<B>(Dn(2), Idx(0, 0, Dn(0)));
}

}  // namespace

extern "C" {

// The random break: from +62 of 30 on, a draw below 6 + byte +72 of 0 or 1
// puts behaviour 23 in front of the current slot and returns past the
// calling handler. D3.w = the slot offset either way.
void func_0208AA(void) {
    move<W>(Dn(0), Dn(3));
    cmpi<W>(kBreakFrom, Disp(3, obj::kHitCounter));
    if (b_to(kLt, at_01B672)) return;
    moveq(6, Dn(0));
    add<B>(Disp(3, obj::kAccuracy), Dn(0));
    if (bsr_w(0x0208BA, at_01C09C)) return;
    cmpi<W>(1, Dn(0));
    if (b_to(kGt, at_01B672)) return;
    {
        Span span;
        subq<W>(obj::kSlotSize, Dn(3));
        andi<W>(obj::kSlotMask, Dn(3));
    }
    move<W>(Dn(3), Disp(3, obj::kSlotOffset));
    move<B>(Imm(kBreakBehaviour), Idx(3, obj::kQueue, Dn(3)));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    addq<L>(4, An(7));  // the handler's own step ends here for this frame
    rts();
}

// The direction map around the ball of the eleven players of the side not
// in possession within 7 x 8 units on each axis: weights by distance into
// ball_direction_weights, or with bit 2 of the caller's +66 the mask of the
// directions with a player within 5.
void func_020C3E(void) {
    movem_to<L>(kMapRegisters, PreDec(7));
    clr<L>(AbsW(ram::kBallDirectionWeights));
    clr<L>(AbsW(ram::kBallDirectionWeights + 4));
    clr<W>(AbsW(ram::kBallDirectionMask));
    moveq(10, Dn(3));
    lea(AbsW(ram::kFieldObjects), An(1));
    btst(Imm(1), AbsW(ram::kGameState));
    if (beq()) lea(AbsW(ram::kSecondTeamObjects), An(1));
    do {
        if (outside_box(obj::kAcross, 0)) goto next;
        if (outside_box(obj::kAlong, 1)) goto next;
        add<W>(Dn(1), Dn(0));
        if (bsr_w(0x020C7E, at_01C0D4)) return;
        {
            Span span;
            moveq(-9, Dn(2));
            add<W>(Dn(0), Dn(2));
        }
        move<W>(Ind(1), Dn(0));
        sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
        move<W>(Disp(1, obj::kAlong), Dn(1));
        sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
        if (bsr_w(0x020C98, at_020D1A)) return;
        btst(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
        if (!beq()) {
            cmpi<W>(static_cast<uint16_t>(-4), Dn(2));
            if (!bgt()) bset(Dn(0), AbsW(ram::kBallDirectionMask));
            goto next;
        }
        lea(AbsW(ram::kBallDirectionWeights), An(0));
        add<B>(Dn(2), Idx(0, 0, Dn(0)));
        addq<W>(2, Dn(2));
        if (bpl()) goto next;
        addq<W>(1, Dn(0));
        add_weight();
        subq<W>(2, Dn(0));
        add_weight();
        addq<W>(2, Dn(2));
        if (bpl()) goto next;
        addq<W>(3, Dn(0));
        add_weight();
        subq<W>(4, Dn(0));
        add_weight();
    next:
        lea(Disp(1, obj::kRecordSize), An(1));
    } while (dbf(Dn(3)));
    movem_from<L>(PostInc(7), kMapRegisters);
    rts();
}

}  // extern "C"
