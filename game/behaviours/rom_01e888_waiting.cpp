// Waiting, going to a point, slot animations and the idle wander: ROM
// $01E888-$01EC07.
//
// The waiting player stands near the line of the ball spot; when he has
// drifted from his partner he inserts a run to a new point (behaviour 1, the
// packed target_point) and an animation (behaviour 3) in front of his own
// slot and comes back to waiting when they have advanced. The idle wander
// inserts a behaviour 4 of a random count and direction in the same way.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kGoToPoint = 2;  // the behaviour that leaves bit 2 of +66 alone
constexpr int16_t kApproachSpeed = 4000;
constexpr int16_t kApproachPerUnit = 24;
constexpr int16_t kLookAround = 17;  // animations of the waiting player
constexpr int16_t kWatchSpot = 18;
constexpr int16_t kSpotLineWidth = 120;
constexpr int16_t kSpotDepth = 24;
constexpr int16_t kPartnerWidth = 40;
constexpr int16_t kSpotNear = 80;
constexpr int16_t kSpotFar = 240;
constexpr int16_t kStepDeadZone = 35;
constexpr int16_t kTargetScatter = 24;
constexpr uint8_t kRunToPoint = 1;
constexpr uint8_t kSlotAnimation = 3;
constexpr uint8_t kStandStill = 1;  // animation and facing of the inserted behaviour 3
constexpr uint8_t kFaceAhead = 4;
constexpr uint8_t kWander = 4;
constexpr uint32_t kPauseSlot = 0x09000000;  // behaviour 9, parameters 0

// One coordinate of the go-to-point step: D0.w = position - target. True
// while the player has yet to reach the target along it with the approach
// velocity at state.
bool still_approaching(int16_t state) {
    if (beq()) return false;
    if (bpl()) {
        tst<W>(Disp(3, state));
        return bmi();
    }
    tst<W>(Disp(3, state));
    return bpl();
}

// Approach velocity of a coordinate: D1.w = target - position; 4000 with
// the distance's sign plus 24 per unit, into state; nothing when 0.
void approach(int16_t state) {
    if (beq()) return;
    move<W>(Imm(static_cast<uint16_t>(kApproachSpeed)), Dn(2));
    tst<W>(Dn(1));
    if (bmi()) neg<W>(Dn(2));
    {
        Span span;
        muls(Imm(kApproachPerUnit), Dn(1));
        add<W>(Dn(1), Dn(2));
    }
    move<W>(Dn(2), Disp(3, state));
}

}  // namespace

extern "C" {

// Waiting near the ball spot while bit 3 of the game state is set and bit 4
// is clear: a timer runs, then a random look-around (animation 17) and the
// check against the partner; animation 18 while the player stands just
// beyond the spot.
void func_01E888(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        moveq(15, Dn(0));
        if (bsr_w(0x01E892, at_01C09C)) return;
        move<W>(Dn(0), Disp(3, obj::kState));
    }
    btst(Imm(3), AbsW(ram::kGameState));
    if (b_to(kEq, at_020D08)) return;
    btst(Imm(4), AbsW(ram::kGameState));
    if (b_to(kNe, at_020D08)) return;
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (bne()) return rts();
    cmpi<W>(kWatchSpot, Disp(3, obj::kAnimation));
    if (beq()) return rts();
    sub<W>(Dn(7), Disp(3, obj::kState));
    if (!bmi()) {
        cmpi<W>(kLookAround, Disp(3, obj::kAnimation));
        if (beq()) return rts();
        moveq(1, Dn(0));
    } else {
        moveq(30, Dn(0));
        if (bsr_w(0x01E8D0, at_01C09C)) return;
        addi<W>(10, Dn(0));
        move<W>(Dn(0), Disp(3, obj::kState));
        if (bsr_w(0x01E8DA, at_01E946)) return;
        move<W>(AbsW(ram::kAcrossScroll), Dn(0));
        {
            Span span;
            andi<W>(3, Dn(0));
            addq<W>(3, Dn(0));
        }
        move<W>(Dn(0), Disp(3, obj::kFacing));
        moveq(kLookAround, Dn(0));
        bset(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    }
    move<W>(Ind(3), Dn(1));
    sub<W>(AbsW(ram::kBallSpotAcross), Dn(1));
    cmpi<W>(kSpotLineWidth, Dn(1));
    bool watch = false;
    if (!bgt()) {
        cmpi<W>(static_cast<uint16_t>(-kSpotLineWidth), Dn(1));
        if (!blt()) {
            move<W>(Disp(3, obj::kAlong), Dn(1));
            sub<W>(AbsW(ram::kBallSpot), Dn(1));
            if (bmi()) return rts();
            cmpi<W>(kSpotDepth, Dn(1));
            watch = !bgt();
        }
    }
    if (watch) {
        // Bit 1 of the H/V counter as a cheap coin: facing 3 or 5.
        move<W>(AbsL(port::kVdpHvCounter), Dn(1));
        {
            Span span;
            andi<W>(2, Dn(1));
            addq<W>(3, Dn(1));
        }
        move<W>(Dn(1), Disp(3, obj::kFacing));
        moveq(kWatchSpot, Dn(0));
    }
    if (bsr_w(0x01E93E, at_01D92E)) return;
    rts();
}

// The waiting player's check against his partner and the spot. When he has
// drifted, the two slots before his own become a run to a point beside the
// partner and a standing animation, and the return goes past the handler
// straight to the frame loop.
void func_01E946(void) {
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
    if (bmi()) return rts();
    ext<W>(Dn(1));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) addi<W>(11, Dn(1));
    seq::object_record(1, 0);
    move<W>(Ind(0), Dn(2));
    sub<W>(Ind(3), Dn(2));
    move<W>(AbsW(ram::kBallSpot), Dn(3));
    sub<W>(Disp(3, obj::kAlong), Dn(3));
    bool close = false;
    cmpi<W>(static_cast<uint16_t>(-kPartnerWidth), Dn(2));
    if (!blt()) {
        cmpi<W>(kPartnerWidth, Dn(2));
        if (!bgt()) {
            cmpi<W>(static_cast<uint16_t>(-kSpotNear), Dn(3));
            if (!ble()) {
                cmpi<W>(kSpotNear, Dn(3));
                close = !bgt();
            }
        }
    }
    if (close) return rts();
    cmpi<W>(kSpotFar, Dn(3));
    if (bgt()) return rts();
    asr<W>(Imm(1), Dn(3));
    cmpi<W>(static_cast<uint16_t>(-kStepDeadZone), Dn(3));
    if (!blt()) {
        cmpi<W>(kStepDeadZone, Dn(3));
        if (!bgt()) clr<W>(Dn(3));
    }
    addq<L>(4, An(7));  // the final return goes to the frame loop
    moveq(kTargetScatter, Dn(0));
    if (bsr_w(0x01E9A8, at_01C090)) return;
    add<W>(Ind(0), Dn(0));
    move<W>(Disp(3, obj::kAlong), Dn(1));
    add<W>(Dn(3), Dn(1));
    // A waiting slot at offset 0 or 4 would put the two slots in front of
    // the queue, on the record's flags and ratings: they go round the ring
    // instead, as every other insertion does.
    move<W>(Disp(3, obj::kSlotOffset), Dn(2));
    {
        Span span;
        subq<W>(2 * obj::kSlotSize, Dn(2));
        andi<W>(obj::kSlotMask, Dn(2));
    }
    move<W>(Dn(2), Disp(3, obj::kSlotOffset));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    move<B>(Imm(kRunToPoint), Idx(3, obj::kQueue, Dn(2)));
    move<B>(Dn(0), Idx(3, obj::kSlotParam1, Dn(2)));
    {
        Span span;
        lsl<W>(Imm(4), Dn(0));
        andi<W>(0xF000, Dn(0));
        andi<W>(0x0FFF, Dn(1));
        or_<W>(Dn(1), Dn(0));
    }
    move<W>(Dn(0), Idx(3, obj::kSlotParam2, Dn(2)));
    {
        Span span;
        addq<W>(obj::kSlotSize, Dn(2));
        andi<W>(obj::kSlotMask, Dn(2));
    }
    move<B>(Imm(kSlotAnimation), Idx(3, obj::kQueue, Dn(2)));
    move<B>(Imm(kStandStill), Idx(3, obj::kSlotParam1, Dn(2)));
    move<B>(Imm(kFaceAhead), Idx(3, obj::kSlotParam2, Dn(2)));
    rts();
}

// Go to the packed point of the slot in a straight line; each coordinate
// stops on the target word when it arrives or has passed it, and the queue
// advances when both have.
void func_01E9F6(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        cmpi<B>(kGoToPoint, Idx(3, obj::kQueue, Dn(0)));
        if (!beq()) bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        clr<W>(Disp(3, obj::kState));
        clr<W>(Disp(3, obj::kState2));
        // X: the word's bits 12-15 over byte 1, sign-extended from bit 11.
        move<W>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(1));
        asr<W>(Imm(4), Dn(1));
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
        move<W>(Dn(1), Disp(3, obj::kState3));
        sub<W>(Ind(3), Dn(1));
        approach(obj::kState);
        // Y: the word's low twelve bits, sign-extended from bit 11.
        move<W>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(1));
        btst(Imm(11), Dn(1));
        if (beq()) {
            andi<W>(0x0FFF, Dn(1));
            bra();
        } else {
            ori<W>(0xF000, Dn(1));
        }
        move<W>(Dn(1), Disp(3, obj::kState4));
        sub<W>(Disp(3, obj::kAlong), Dn(1));
        approach(obj::kState2);
        move<W>(Disp(3, obj::kState), Dn(0));
        or_<W>(Disp(3, obj::kState2), Dn(0));
        if (b_to(kEq, at_020D08)) return;
        move<W>(Disp(3, obj::kState), Dn(0));
        move<W>(Disp(3, obj::kState2), Dn(1));
        if (bsr_w(0x01EA6A, at_020D1A)) return;
        andi<W>(7, Dn(0));
        move<W>(Dn(0), Disp(3, obj::kFacing));
        moveq(0, Dn(0));
        if (bsr_w(0x01EA78, at_01D92E)) return;
    }
    move<W>(Ind(3), Dn(0));
    sub<W>(Disp(3, obj::kState3), Dn(0));
    if (still_approaching(obj::kState)) {
        move<W>(Disp(3, obj::kState), Disp(3, obj::kVelocityAcross));
    } else {
        tst<W>(Disp(3, obj::kVelocityAcross));
        if (!beq()) {
            move<W>(Disp(3, obj::kState3), Ind(3));
            clr<W>(Disp(3, obj::kVelocityAcross));
            moveq(0, Dn(0));
            move<W>(Disp(3, obj::kVelocityAlong), Dn(1));
            if (bsr_w(0x01EAB8, at_020D1A)) return;
            andi<W>(7, Dn(0));
            move<W>(Dn(0), Disp(3, obj::kFacing));
        }
    }
    move<W>(Disp(3, obj::kAlong), Dn(0));
    sub<W>(Disp(3, obj::kState4), Dn(0));
    if (still_approaching(obj::kState2)) {
        move<W>(Disp(3, obj::kState2), Disp(3, obj::kVelocityAlong));
        return rts();
    }
    tst<W>(Disp(3, obj::kVelocityAlong));
    if (!beq()) {
        move<W>(Disp(3, obj::kState4), Disp(3, obj::kAlong));
        clr<W>(Disp(3, obj::kVelocityAlong));
        move<W>(Disp(3, obj::kVelocityAcross), Dn(0));
        moveq(0, Dn(1));
        if (bsr_w(0x01EB18, at_020D1A)) return;
        andi<W>(7, Dn(0));
        move<W>(Dn(0), Disp(3, obj::kFacing));
    }
    tst<W>(Disp(3, obj::kVelocityAcross));
    if (b_to(kEq, at_020D08)) return;
    bra_to(at_01B672);
}

// Play the slot's animation (byte 1) with the slot's facing (byte 2) and
// advance when it has run out.
void func_01EB50(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        clr<W>(Disp(3, obj::kFacing));
        move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Disp(3, obj::kFacingLow));
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(0));
        ext<W>(Dn(0));
        if (bsr_w(0x01EB66, at_01D92E)) return;
        bclr(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    }
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (b_to(kEq, at_020D08)) return;
    rts();
}

// Idle wander: a behaviour 4 of a random count 1..60 and direction in front
// of the own slot, again and again, until the play is over (reset) or
// passing is (behaviour 9). A direction of 3..5 that would take the player
// back over the spot within the count is turned round.
void func_01EB80(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    btst(Imm(0), AbsW(ram::kPlayFlags));
    if (!beq()) {
        move<L>(Imm(kPauseSlot), Dn(2));
        return bra_to(at_01EDBE);
    }
    {
        Span span;
        move<W>(Dn(0), Dn(1));
        subq<W>(obj::kSlotSize, Dn(1));
        andi<W>(obj::kSlotMask, Dn(1));
    }
    move<B>(Imm(kWander), Idx(3, obj::kQueue, Dn(1)));
    moveq(60, Dn(0));
    if (bsr_w(0x01EBAE, at_01C09C)) return;
    addq<W>(1, Dn(0));
    move<B>(Dn(0), Idx(3, obj::kSlotParam1, Dn(1)));
    {
        Span span;
        move<W>(Dn(0), Dn(2));
        andi<W>(7, Dn(2));
    }
    move<B>(Dn(2), Idx(3, obj::kSlotParam2, Dn(1)));
    cmpi<W>(3, Dn(2));
    if (!blt()) {
        cmpi<W>(5, Dn(2));
        if (!bgt()) {
            {
                Span span;
                neg<W>(Dn(0));
                add<W>(Dn(0), Dn(0));
            }
            add<W>(Disp(3, obj::kAlong), Dn(0));
            cmp<W>(AbsW(ram::kBallSpot), Dn(0));
            if (!bgt()) {
                eori<W>(4, Dn(2));
                move<B>(Dn(2), Idx(3, obj::kSlotParam2, Dn(1)));
            }
        }
    }
    move<W>(Dn(1), Disp(3, obj::kSlotOffset));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

// The directed run entered with the countdown's animation: animation 2 in
// motion_animation while +62 runs.
void func_01EBFA(void) {
    tst<W>(Disp(3, obj::kHitCounter));
    if (!beq()) move<W>(Imm(2), AbsW(ram::kMotionAnimation));
    fall_to(at_01EC08);
}

}  // extern "C"
