// Contacts: ROM $020EE6-$02116D. The pair test answers two players who
// touch with a collision (opponents bounce and book a hit on each other,
// team-mates move on together) and hands a ball touching a player to the
// ball contact decision: nothing, a catch, a deflection, or the outcome of
// a special ball state.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kContactReach = 16;
constexpr uint32_t kContactSquare = 256;
constexpr uint16_t kMassBase = 140;
constexpr uint16_t kHitFloor = 10;

constexpr int16_t kKickedBall = -25;
constexpr int16_t kSecondKickedBall = -33;
constexpr int16_t kDeadBall = -29;
constexpr int16_t kLowestTouch = 5;
constexpr int16_t kHighBall = 16;
constexpr uint16_t kNoAimPoint = 20000;

const AbsW kContactFlag(ram::kContactFlag);
const AbsW kSideFactor(ram::kContactSideFactor);
const AbsW kAimAcross(ram::kAimPointAcross);
const AbsW kDefenderRange(ram::kDefenderRange);

// The searching object's velocity word at d comes from the candidate's,
// moved by the high part (>> 4) of the long in D0.
void own_velocity(int32_t d) {
    asr<L>(Imm(4), Dn(0));
    add<W>(Disp(2, d), Dn(0));
    move<W>(Dn(0), Disp(3, d));
}

// The candidate's velocity word at d grows by (offset Dn x P) >> 4.
void candidate_velocity(int offset, int32_t d) {
    {
        Span span;
        move<W>(Dn(offset), Dn(0));
        muls(Dn(6), Dn(0));
        asr<L>(Imm(4), Dn(0));
    }
    add<W>(Dn(0), Disp(2, d));
}

// A player's mass into Dn: his rating plus 140, four times when he is
// heavy.
void mass(int an, int dn) {
    moveq(0, Dn(dn));
    move<B>(Disp(an, obj::kMass), Dn(dn));
    addi<W>(kMassBase, Dn(dn));
    btst(Imm(obj::kHeavy), Disp(an, obj::kFlagsB));
    if (!beq()) lsl<W>(Imm(2), Dn(dn));
}

}  // namespace

extern "C" {

// The pair test of the object at A3 with the player of entry D4 at the
// along-field distance D5; every register is kept.
void func_020EE6(void) {
    const uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD6 | kD7 | kA0 | kA1 | kA2 | kA3;
    movem_to<L>(kSaved, PreDec(7));
    {
        Span span;
        lea(AbsW(ram::kFieldObjects), An(2));
        move<W>(Dn(4), Dn(1));
        lsl<W>(Imm(6), Dn(1));
        adda<W>(Dn(1), An(2));
    }
    btst(Imm(obj::kContactMode), Disp(2, obj::kFlagsA));
    if (bne()) goto done;
    move<W>(Disp(2, obj::kAcross), Dn(1));
    sub<W>(Disp(3, obj::kAcross), Dn(1));
    if (bmi()) neg<W>(Dn(1));
    cmpi<W>(kContactReach, Dn(1));
    if (bgt()) goto done;
    // The along-field distance is squared as an unsigned word: a negative
    // one never touches.
    {
        Span span;
        mulu(Dn(5), Dn(5));
        mulu(Dn(1), Dn(1));
        add<L>(Dn(1), Dn(5));
    }
    cmpi<L>(kContactSquare, Dn(5));
    if (bhi()) goto done;
    cmpa<W>(Imm(ram::kBallObject), An(2));
    if (bcc()) goto done;
    cmpa<W>(Imm(ram::kBallObject), An(3));
    if (!bcs()) {
        // The ball (Z set) or object 23 against a player.
        if (bsr_w(0x020F2E, at_021050)) return;
        bra();
        goto done;
    }
    clr<W>(kSideFactor);
    move<B>(Disp(3, obj::kFlagsA), Dn(0));
    move<B>(Disp(2, obj::kFlagsA), Dn(1));
    {
        Span span;
        eor<B>(Dn(1), Dn(0));
        btst(Imm(obj::kOffence), Dn(0));
    }
    if (!beq()) move<W>(Imm(16), kSideFactor);
    // D0, D1 the relative velocity, D2, D3 the offset to the candidate.
    move<W>(Disp(3, obj::kVelocityAcross), Dn(0));
    sub<W>(Disp(2, obj::kVelocityAcross), Dn(0));
    move<W>(Disp(3, obj::kVelocityAlong), Dn(1));
    sub<W>(Disp(2, obj::kVelocityAlong), Dn(1));
    move<W>(Disp(2, obj::kAcross), Dn(2));
    sub<W>(Disp(3, obj::kAcross), Dn(2));
    move<W>(Disp(2, obj::kAlong), Dn(3));
    sub<W>(Disp(3, obj::kAlong), Dn(3));
    {
        Span span;
        move<W>(Dn(0), Dn(4));
        muls(Dn(2), Dn(4));
        move<W>(Dn(1), Dn(5));
        muls(Dn(3), Dn(5));
        add<L>(Dn(5), Dn(4));
    }
    if (bmi()) goto done;  // moving apart
    asr<L>(Imm(4), Dn(4));
    tst<W>(kSideFactor);
    if (!beq()) {
        // Opponents: the closing speed's high byte is the hit on both.
        {
            Span span;
            move<W>(Dn(4), Dn(5));
            lsr<W>(Imm(8), Dn(5));
            cmpi<W>(kHitFloor, Dn(5));
        }
        if (!bhi()) moveq(kHitFloor, Dn(5));
        add<W>(Dn(5), Disp(3, obj::kHitCounter));
        add<W>(Dn(5), Disp(2, obj::kHitCounter));
        move<W>(Disp(3, obj::kIndex), Disp(2, obj::kMatched));
        move<W>(Disp(2, obj::kIndex), Disp(3, obj::kMatched));
        move<W>(Dn(5), Disp(3, obj::kHitStrength));
        move<W>(Dn(5), Disp(2, obj::kHitStrength));
    }
    // D5 = T, the relative velocity across the line between them.
    {
        Span span;
        move<W>(Dn(0), Dn(5));
        muls(Dn(3), Dn(5));
        move<W>(Dn(1), Dn(6));
        muls(Dn(2), Dn(6));
        sub<L>(Dn(6), Dn(5));
        asr<L>(Imm(4), Dn(5));
    }
    mass(3, 0);
    mass(2, 1);
    // D7 = q, the searching player's share along the line; D6 = P, the
    // candidate's.
    move<W>(Dn(1), Dn(6));
    mulu(kSideFactor, Dn(6));
    {
        Span span;
        lsr<W>(Imm(4), Dn(6));
        move<W>(Dn(0), Dn(7));
        sub<W>(Dn(6), Dn(7));
        muls(Dn(4), Dn(7));
        add<W>(Dn(0), Dn(1));
        divs(Dn(1), Dn(7), rom::kMassDivision);
        move<W>(Dn(4), Dn(6));
    }
    mulu(kSideFactor, Dn(6));
    {
        Span span;
        asr<W>(Imm(4), Dn(6));
        add<W>(Dn(7), Dn(6));
        move<W>(Dn(2), Dn(0));
        muls(Dn(7), Dn(0));
        move<W>(Dn(3), Dn(1));
        muls(Dn(5), Dn(1));
        add<L>(Dn(1), Dn(0));
    }
    own_velocity(obj::kVelocityAcross);
    {
        Span span;
        move<W>(Dn(3), Dn(0));
        muls(Dn(7), Dn(0));
        move<W>(Dn(2), Dn(1));
        muls(Dn(5), Dn(1));
        sub<L>(Dn(1), Dn(0));
    }
    own_velocity(obj::kVelocityAlong);
    candidate_velocity(2, obj::kVelocityAcross);
    candidate_velocity(3, obj::kVelocityAlong);
    move<B>(Imm(0xFF), kContactFlag);
done:
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

// The ball (Z set; object 23 otherwise) within reach of the player at A2:
// nothing, a catch, a deflection, or the outcome of a special ball state.
void func_021050(void) {
    if (b_to(kNe, at_01B672)) return;
    move<W>(Disp(3, obj::kHeight), Dn(0));
    cmp<W>(Disp(2, obj::kContact), Dn(0));
    if (b_to(kGt, at_01B672)) return;
    btst(Imm(4), AbsW(ram::kGameState));
    if (b_to(kNe, at_02122A)) return;
    move<W>(AbsW(ram::kBallState), Dn(0));
    cmpi<W>(static_cast<uint16_t>(kKickedBall), Dn(0));
    if (b_to(kEq, at_02133A)) return;
    cmpi<W>(static_cast<uint16_t>(kSecondKickedBall), Dn(0));
    if (b_to(kEq, at_021420)) return;
    cmpi<W>(static_cast<uint16_t>(kDeadBall), Dn(0));
    if (b_to(kEq, at_0212AA)) return;
    cmpi<W>(kLowestTouch, Disp(3, obj::kHeight));
    if (b_to(kLt, at_01B672)) return;
    tst<W>(Disp(3, obj::kVelocityUp));
    if (!bmi()) {
        // Rising: only a ball with an aim point, and only to a tall
        // defender or the marked receiver.
        cmpi<W>(kNoAimPoint, kAimAcross);
        if (b_to(kEq, at_01B672)) return;
        btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
        if (beq()) {
            cmpi<W>(kHighBall, Disp(2, obj::kContact));
            if (b_to(kLe, at_01B672)) return;
            {
                Span span;
                moveq(1, Dn(0));
                moveq(64, Dn(1));
            }
            if (bsr_w(0x0210C2, at_01B1B0)) return;
            return bra_to(at_01E64E);
        }
        btst(Imm(obj::kMayHandOff), Disp(2, obj::kFlagsB));
        if (b_to(kEq, at_01B672)) return;
    }
    cmpi<W>(kHighBall, Disp(3, obj::kHeight));
    if (!blt()) {
        btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
        if (b_to(kEq, at_01E682)) return;
    }
    // D1 = the catch range, D2 = the deflection range.
    move<W>(Imm(100), Dn(2));
    moveq(30, Dn(1));
    btst(Imm(obj::kMayHandOff), Disp(2, obj::kFlagsB));
    if (!beq()) moveq(2, Dn(1));
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (beq()) {
        moveq(50, Dn(2));
        btst(Imm(3), AbsW(ram::kPlayFlags));
        if (bne()) goto deflect;
        move<W>(Imm(260), Dn(1));
        sub<W>(kDefenderRange, Dn(1));
        sub<W>(kDefenderRange, Dn(1));
        moveq(32, Dn(2));
        add<W>(kDefenderRange, Dn(2));
    }
    cmpi<W>(kNoAimPoint, kAimAcross);
    if (beq()) lsl<W>(Imm(3), Dn(1));
    move<W>(Dn(1), Dn(0));
    if (bsr_w(0x02112A, at_01C09C)) return;
    moveq(8, Dn(1));
    add<B>(Disp(2, obj::kHands), Dn(1));
    cmp<W>(Dn(1), Dn(0));
    if (!bgt()) {
        btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
        if (!bne()) {
            move<W>(Imm(70), AbsW(ram::kGoalLineCountdown));
            bra();
        } else {
            move<W>(Imm(30), AbsW(ram::kReceptionCountdown));
        }
        bset(Imm(5), AbsW(ram::kPlayFlags));
        return bra_to(at_021468);
    }
deflect:
    move<W>(Dn(2), Dn(0));
    if (bsr_w(0x021160, at_01C09C)) return;
    cmp<B>(Disp(2, obj::kHands), Dn(0));
    if (b_to(kLt, at_01E682)) return;
    rts();
}

}  // extern "C"
