// Putting the ball in flight: the toss to an object, the forward pass to a
// receiver and the launch toward a point with its aim record and the stop:
// ROM $0208E2-$0209DF, $0209E0-$020BB5 and $020BB6-$020C3D.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kTossInFlight = 0xFFF3;
constexpr uint16_t kPassInFlight = 0xFFEF;
constexpr uint8_t kCatchBehaviour = 19;
constexpr int16_t kStopDistance = 8;
constexpr int16_t kRestingHeight = 10;
constexpr int16_t kPassHeight = 13;
constexpr int16_t kGroundThrowHeight = 16;
constexpr uint16_t kGroundThrowAcross = 0x1400;
constexpr uint16_t kGroundThrowAlong = 0x1400;
constexpr uint16_t kGroundThrowUp = 0xE800;
constexpr int16_t kAcrossPerStep = 873;  // receiver velocity per pass unit
constexpr int16_t kAlongPerStep = 1092;
constexpr int16_t kAimAcross = 296;
constexpr int16_t kAimAlong = 456;  // seven yards past the goal line
constexpr int8_t kBaseRange = 40;
constexpr uint16_t kPassStatistic = 58;

// The forward effects on the receiver at A0: behaviour 19 in his current
// slot unless he is busy, pass_receiver, the credited byte, +62 cleared.
void receiver_takes_the_pass() {
    btst(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
    if (beq()) {
        move<W>(Disp(0, obj::kSlotOffset), Dn(0));
        move<B>(Imm(kCatchBehaviour), Idx(0, obj::kQueue, Dn(0)));
        bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
    }
    move<W>(Disp(0, obj::kIndex), AbsW(ram::kPassReceiver));
    move<B>(Disp(0, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
    clr<W>(Disp(0, obj::kHitCounter));
}

// The pass statistic of the side in possession, unless statistics are off.
bool count_pass(uint32_t site) {
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (!beq()) return false;
    moveq(1, Dn(0));
    moveq(static_cast<int8_t>(kPassStatistic), Dn(1));
    return bsr_w(site, at_01B19E);
}

// D0.l = the square root of ((D0.w^2 + D1.w^2) >> 6): the distance in
// eighths.
bool eighths(uint32_t site) {
    {
        Span span;
        muls(Dn(0), Dn(0));
        muls(Dn(1), Dn(1));
        add<L>(Dn(1), Dn(0));
        lsr<L>(Imm(6), Dn(0));
    }
    return bsr_w(site, at_01C0D4);
}

}  // namespace

extern "C" {

// Toss with both pending toss targets cancelled first.
void func_0208E2(void) {
    move<B>(Imm(0xFF), AbsW(ram::kTossTargets));
    move<B>(Imm(0xFF), AbsW(ram::kTossTargets + 1));
    fall_to(at_0208EA);
}

// Toss the ball to object D1.w, led along its velocity; a toss forward
// counts as a pass and gives the target behaviour 19.
void func_0208EA(void) {
    bclr(Imm(4), AbsW(ram::kBallFlags));
    bset(Imm(2), AbsW(ram::kBallFlags));
    move<W>(Dn(1), AbsW(ram::kTossReceiver));
    move<W>(Imm(kTossInFlight), AbsW(ram::kBallState));
    move<W>(Dn(1), Dn(0));
    seq::object_record(0, 0);
    move<W>(Ind(0), Dn(0));
    sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    move<W>(Disp(0, obj::kAlong), Dn(1));
    sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    tst<W>(Dn(1));
    if (bgt()) {
        movem_to<W>(kD0 | kD1, PreDec(7));
        move<W>(Imm(4), AbsW(ram::kPlayCategory));
        move<W>(Imm(1), AbsW(ram::kResultCode));
        if (count_pass(0x020922)) return;
        receiver_takes_the_pass();
        move<W>(Imm(kPassInFlight), AbsW(ram::kBallState));
        bclr(Imm(2), AbsW(ram::kBallFlags));
        movem_from<W>(PostInc(7), kD0 | kD1);
    }
    if (eighths(0x020962)) return;
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        move<W>(Dn(0), Dn(2));
    }
    if (b_to(kEq, at_020C04)) return;
    {
        Span span;
        move<W>(Dn(2), Dn(3));
        mulu(Imm(10), Dn(3));
    }
    muls(Disp(0, obj::kVelocityAcross), Dn(3));
    swap(Dn(3));
    move<W>(Ind(0), Dn(0));
    add<W>(Dn(3), Dn(0));
    sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    {
        Span span;
        move<W>(Dn(2), Dn(3));
        lsl<W>(Imm(3), Dn(3));
    }
    muls(Disp(0, obj::kVelocityAlong), Dn(3));
    swap(Dn(3));
    move<W>(Disp(0, obj::kAlong), Dn(1));
    add<W>(Dn(3), Dn(1));
    sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    move<W>(Imm(kRestingHeight), AbsW(ram::kBallObject + obj::kHeight));
    if (bsr_w(0x0209A6, at_020C18)) return;
    {
        Span span;
        ext<L>(Dn(0));
        moveq(12, Dn(3));
        lsl<L>(Dn(3), Dn(0));
    }
    divs(Dn(2), Dn(0), 0x0209B0);
    move<W>(Dn(0), AbsW(ram::kBallObject + obj::kVelocityAcross));
    {
        Span span;
        ext<L>(Dn(1));
        lsl<L>(Dn(3), Dn(1));
    }
    divs(Dn(2), Dn(1), 0x0209BC);
    move<W>(Dn(1), AbsW(ram::kBallObject + obj::kVelocityAlong));
    move<W>(Dn(2), AbsW(ram::kBallLoft));
    lsl<W>(Imm(5), Dn(2));
    move<W>(Dn(2), AbsW(ram::kBallObject + obj::kVelocityUp));
    move<B>(Imm(0xFF), AbsW(ram::kTossFlag));
    rts();
}

// The forward pass of the passer at A3 to receiver D2.w (-1: into the
// ground): aimed where a ball of pass_speed meets him on his course, kept
// within the passer's range, scattered beyond his sure range.
void func_0209E0(void) {
    move<W>(Imm(1), AbsW(ram::kResultCode));
    if (count_pass(0x0209EE)) return;
    bclr(Imm(0), AbsW(ram::kMenuFlags));
    if (bsr_w(0x0209F8, at_0228CA)) return;
    clr<W>(AbsW(ram::kTossFlag));
    bclr(Imm(4), AbsW(ram::kBallFlags));
    bclr(Imm(2), AbsW(ram::kBallFlags));
    move<W>(Imm(kPassInFlight), AbsW(ram::kBallState));
    add<W>(Dn(2), Dn(2));
    if (bmi()) {
        bset(Imm(2), AbsW(ram::kBallFlags));
        move<B>(Imm(0xFF), AbsW(ram::kCreditedPlayer));
        move<W>(Imm(kGroundThrowHeight), AbsW(ram::kBallObject + obj::kHeight));
        move<W>(Imm(kGroundThrowAcross), AbsW(ram::kBallObject + obj::kVelocityAcross));
        move<W>(Imm(kGroundThrowAlong), AbsW(ram::kBallObject + obj::kVelocityAlong));
        move<W>(Imm(kGroundThrowUp), AbsW(ram::kBallObject + obj::kVelocityUp));
        return rts();
    }
    lea(AbsW(ram::kReceiverOffsets), An(1));
    lea(AbsW(ram::kFieldObjects), An(0));
    adda<W>(Idx(1, 0, Dn(2)), An(0));
    receiver_takes_the_pass();
    move<W>(AbsW(ram::kPassSpeed), Dn(5));
    // The receiver's velocity in pass units, u in D3 and w in D4.
    move<W>(Disp(0, obj::kVelocityAcross), Dn(3));
    ext<L>(Dn(3));
    divs(Imm(kAcrossPerStep), Dn(3), 0x020A4A);
    move<W>(Disp(0, obj::kVelocityAlong), Dn(4));
    ext<L>(Dn(4));
    divs(Imm(kAlongPerStep), Dn(4), 0x020A54);
    // His offset from the ball in eighths, px in D0 and py in D1.
    move<W>(Ind(0), Dn(0));
    sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    asr<W>(Imm(3), Dn(0));
    move<W>(Disp(0, obj::kAlong), Dn(1));
    sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    {
        Span span;
        move<W>(Dn(1), Dn(2));
        lsl<W>(Imm(2), Dn(2));
        addi<W>(100, Dn(2));
    }
    move<W>(Dn(2), AbsW(ram::kPsgLevel));
    asr<W>(Imm(3), Dn(1));
    // b = 2 (u px + w py), a = u^2 + w^2 - S^2, c = px^2 + py^2.
    {
        Span span;
        move<W>(Dn(3), Dn(2));
        muls(Dn(0), Dn(2));
    }
    move<W>(Dn(2), PreDec(7));
    {
        Span span;
        move<W>(Dn(4), Dn(2));
        muls(Dn(1), Dn(2));
    }
    add<W>(PostInc(7), Dn(2));
    add<W>(Dn(2), Dn(2));
    move<W>(Dn(2), PreDec(7));  // b
    {
        Span span;
        muls(Dn(5), Dn(5));
        move<W>(Dn(3), Dn(2));
        muls(Dn(2), Dn(2));
        sub<W>(Dn(5), Dn(2));
        move<W>(Dn(4), Dn(5));
        muls(Dn(5), Dn(5));
        add<W>(Dn(5), Dn(2));
    }
    move<W>(Dn(2), PreDec(7));  // a
    {
        Span span;
        muls(Dn(0), Dn(0));
        muls(Dn(1), Dn(1));
        add<W>(Dn(1), Dn(0));  // c
    }
    // disc = b^2 - 4 a c from the full products.
    move<W>(Disp(7, 2), Dn(1));
    {
        Span span;
        muls(Dn(1), Dn(1));
        muls(Dn(0), Dn(2));
        lsl<L>(Imm(2), Dn(2));
        sub<L>(Dn(2), Dn(1));
        move<L>(Dn(1), Dn(0));
    }
    if (bsr_w(0x020AA6, at_01C0D4)) return;
    move<W>(PostInc(7), Dn(2));
    asr<W>(Imm(2), Dn(2));
    if (beq()) moveq(1, Dn(2));
    move<W>(PostInc(7), Dn(1));
    // The meeting time: (root - b) / q, else (-root - b) / q, else 4.
    {
        Span span;
        move<W>(Dn(0), Dn(5));
        sub<W>(Dn(1), Dn(5));
        ext<L>(Dn(5));
    }
    divs(Dn(2), Dn(5), 0x020AC0);
    bool found = false;
    if (!bvs()) {
        tst<W>(Dn(5));
        found = !bmi();
    }
    if (!found) {
        {
            Span span;
            move<W>(Dn(0), Dn(5));
            neg<W>(Dn(5));
            sub<W>(Dn(1), Dn(5));
            ext<L>(Dn(5));
        }
        divs(Dn(2), Dn(5), 0x020AD4);
        if (!bvs()) {
            tst<W>(Dn(5));
            found = !bmi();
        }
        if (!found) moveq(4, Dn(5));
    }
    muls(Dn(5), Dn(3));
    add<W>(Ind(0), Dn(3));
    muls(Dn(5), Dn(4));
    add<W>(Disp(0, obj::kAlong), Dn(4));
    cmpi<W>(kAimAcross, Dn(3));
    if (!blt()) move<W>(Imm(kAimAcross), Dn(3));
    cmpi<W>(static_cast<uint16_t>(-kAimAcross), Dn(3));
    if (!bgt()) move<W>(Imm(static_cast<uint16_t>(-kAimAcross)), Dn(3));
    cmpi<W>(kAimAlong, Dn(4));
    if (!blt()) move<W>(Imm(kAimAlong), Dn(4));
    move<W>(Dn(3), Dn(0));
    sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    move<W>(Dn(4), Dn(1));
    sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    // The passer's range: 40 + byte +71 eighths, the byte sum wrapping.
    movem_to<W>(kD0 | kD1, PreDec(7));
    if (eighths(0x020B2A)) return;
    move<W>(Dn(0), Dn(2));
    movem_from<W>(PostInc(7), kD0 | kD1);
    moveq(kBaseRange, Dn(3));
    add<B>(Disp(3, obj::kHands), Dn(3));
    cmp<W>(Dn(3), Dn(2));
    if (bhi()) {
        muls(Dn(3), Dn(0));
        divs(Dn(2), Dn(0), 0x020B3C);
        muls(Dn(3), Dn(1));
        divs(Dn(2), Dn(1), 0x020B40);
        move<W>(Dn(3), Dn(2));
    }
    sub<B>(Disp(3, obj::kHands), Dn(2));
    btst(Imm(7), Dn(2));
    if (beq()) {
        moveq(0, Dn(3));
        move<B>(Disp(3, obj::kInterval), Dn(3));
        {
            Span span;
            subq<W>(8, Dn(3));
            mulu(Dn(3), Dn(2));
            lsr<W>(Imm(3), Dn(2));
            move<W>(Dn(0), Dn(4));
            move<W>(Dn(2), Dn(0));
        }
        if (bsr_w(0x020B5E, at_01C09C)) return;
        {
            Span span;
            add<W>(Dn(0), Dn(4));
            move<W>(Dn(2), Dn(3));
            lsr<W>(Imm(1), Dn(3));
            sub<W>(Dn(3), Dn(4));
            move<W>(Dn(2), Dn(0));
        }
        if (bsr_w(0x020B6E, at_01C09C)) return;
        {
            Span span;
            add<W>(Dn(0), Dn(1));
            sub<W>(Dn(3), Dn(1));
            move<W>(Dn(4), Dn(0));
        }
    }
    tst<W>(Dn(1));
    if (bmi()) clr<W>(Dn(1));
    move<W>(Imm(5), Disp(3, obj::kContact));
    move<W>(Imm(kPassHeight), AbsW(ram::kBallObject + obj::kHeight));
    move<W>(AbsW(ram::kPassSpeed), Dn(3));
    bra_to(at_020BB6);
}

// Launch the ball toward the offset (D0.w, D1.w) at speed D3.w: 512 x
// (speed + 1) along the offset, upward by the distance over the speed; a
// ball 8 or less from the point stops.
void func_020BB6(void) {
    if (bsr_w(0x020BB6, at_020C18)) return;
    movem_to<W>(kD0 | kD1, PreDec(7));
    {
        Span span;
        muls(Dn(0), Dn(0));
        muls(Dn(1), Dn(1));
        add<L>(Dn(1), Dn(0));
    }
    if (bsr_w(0x020BC2, at_01C0D4)) return;
    move<W>(Dn(0), Dn(2));
    movem_from<W>(PostInc(7), kD0 | kD1);
    cmpi<W>(kStopDistance, Dn(2));
    if (b_to(kLe, at_020C04)) return;
    move<W>(Dn(3), PreDec(7));
    {
        Span span;
        moveq(9, Dn(4));
        lsl<W>(Dn(4), Dn(3));
        addi<W>(0x200, Dn(3));
        muls(Dn(3), Dn(0));
    }
    divs(Dn(2), Dn(0), 0x020BDC);
    move<W>(Dn(0), AbsW(ram::kBallObject + obj::kVelocityAcross));
    muls(Dn(3), Dn(1));
    divs(Dn(2), Dn(1), 0x020BE6);
    move<W>(Dn(1), AbsW(ram::kBallObject + obj::kVelocityAlong));
    move<W>(PostInc(7), Dn(3));
    mulu(Imm(240), Dn(2));
    // A speed of 0 (no caller passes one) takes the division as an
    // overflow instead of stopping the program.
    divu_zero_overflows(Dn(3), Dn(2), 0x020BF6);
    move<W>(Dn(2), AbsW(ram::kBallObject + obj::kVelocityUp));
    lsr<W>(Imm(5), Dn(2));
    move<W>(Dn(2), AbsW(ram::kBallLoft));
    rts();
}

// Stop the ball where it is, at height 10.
void func_020C04(void) {
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAcross));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAlong));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityUp));
    move<W>(Imm(kRestingHeight), AbsW(ram::kBallObject + obj::kHeight));
    rts();
}

// Record a launch toward the offset (D0.w, D1.w): its direction code in
// the ball's +114 and the point in ball_aim_point. D0-D2 come back as
// their entry words, sign-extended.
void func_020C18(void) {
    movem_to<W>(kD0 | kD1 | kD2, PreDec(7));
    if (bsr_w(0x020C1C, at_020D1A)) return;
    move<W>(Dn(0), AbsW(ram::kBallObject + obj::kSteer));
    move<W>(Ind(7), Dn(0));
    move<W>(Disp(7, 2), Dn(1));
    add<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    move<W>(Dn(0), AbsW(ram::kAimPointAcross));
    add<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    move<W>(Dn(1), AbsW(ram::kAimPointAlong));
    movem_from<W>(PostInc(7), kD0 | kD1 | kD2);
    rts();
}

}  // extern "C"
