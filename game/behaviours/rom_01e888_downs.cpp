// Knock-downs and one-shot animations: ROM $01FAA6-$01FC5D and
// $01FFCA-$0200B5.
//
// Each plays an animation of its own, locked against the frame loop's
// choice, and moves on once it has played through: the knock-down after a
// down time and a get-up, the reaction and the lunge by handing the slot to
// behaviour 24, the recovery pose by advancing the queue.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kDown = 7;  // animations
constexpr int16_t kDownDiagonal = 24;
constexpr int16_t kDownAfterHit = 8;
constexpr int16_t kHitLeft = 10;
constexpr int16_t kHitRight = 11;
constexpr int16_t kGetUp = 12;
constexpr int16_t kGetUpAfterHit = 13;
constexpr int16_t kDownFrames = 20;
constexpr int16_t kReact = 9;
constexpr int16_t kReactBraced = 10;
constexpr int16_t kReactTurned = 11;
constexpr int16_t kLungeAnimation = 6;
constexpr int16_t kBracedCount = 60;
constexpr int16_t kReactionContact = 5;
constexpr int16_t kLungeContact = 10;
constexpr int16_t kLungeFrames = 24;
constexpr int16_t kHolderLungeFrames = 12;
constexpr int16_t kRecoverAnimation = 5;
constexpr int16_t kRecoveredFrame = 5;
constexpr uint8_t kFollowUp = 24;  // the behaviour the reaction and the lunge hand on to
constexpr int kEventFlag = 6;      // of kOutcomeFlags

// Bit 2 of +66, unless the live play has this object holding the ball.
void contact_mode_unless_holder() {
    tst<W>(AbsW(ram::kPlayTimer));
    if (beq()) {
        move<W>(Disp(3, obj::kIndex), Dn(0));
        cmp<W>(AbsW(ram::kBallState), Dn(0));
        if (beq()) return;
    }
    bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
}

// Once the animation has played through: behaviour 24 in the current slot,
// started afresh on the next frame.
void hand_on_when_played() {
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    move<B>(Imm(kFollowUp), Idx(3, obj::kQueue, Dn(0)));
    rts();
}

}  // namespace

extern "C" {

// Brought down: a locked down animation for 2 x (20 + the recovery count)
// frames, then a get-up; a ball holder brought down in the live play ends
// it once per event.
void func_01FAA6(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        moveq(kDown, Dn(0));
        btst(Imm(5), Disp(3, obj::kFlagsA));
        if (beq()) {
            btst(Imm(0), Disp(3, obj::kFacingLow));
            if (!beq()) {
                tst<W>(Disp(3, obj::kHitCounter));
                if (beq()) moveq(kDownDiagonal, Dn(0));
            }
        }
        cmpi<W>(kHitLeft, Disp(3, obj::kAnimation));
        bool hit = beq();
        if (!hit) {
            cmpi<W>(kHitRight, Disp(3, obj::kAnimation));
            hit = beq();
        }
        if (hit) moveq(kDownAfterHit, Dn(0));
        if (bsr_w(0x01FAE4, at_01D92E)) return;
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        moveq(kDownFrames, Dn(0));
        add<W>(Disp(3, obj::kHitCounter), Dn(0));
        add<W>(Dn(0), Dn(0));
        move<W>(Dn(0), Disp(3, obj::kState));
        contact_mode_unless_holder();
    }
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (beq()) {
        bclr(Imm(kEventFlag), AbsW(ram::kOutcomeFlags));
        if (!beq()) {
            if (bsr_w(0x01FB2A, at_01E096)) return;
        }
    }
    tst<W>(Disp(3, obj::kState));
    if (!bmi()) {
        sub<W>(Dn(7), Disp(3, obj::kState));
        if (b_to(kPl, at_01B672)) return;
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        moveq(kGetUp, Dn(0));
        cmpi<W>(kDownAfterHit, Disp(3, obj::kAnimation));
        if (beq()) moveq(kGetUpAfterHit, Dn(0));
        if (bsr_w(0x01FB52, at_01D92E)) return;
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    }
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    if (bsr_w(0x01FB66, at_01FB8A)) return;
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    bclr(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    bra_to(at_020D08);
}

// A reaction to a hit: animation 11 when the motion is more than one code
// off the heading, else 9, or 10 (the heading snapped to 0 or 4) against a
// lunging opponent with a recovery count of 60 or more; then behaviour 24.
void func_01FBAC(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        move<W>(Imm(kReactionContact), Disp(3, obj::kContact));
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        move<W>(Disp(3, obj::kVelocityAcross), Dn(0));
        move<W>(Disp(3, obj::kVelocityAlong), Dn(1));
        if (bsr_w(0x01FBC4, at_020D1A)) return;
        sub<W>(Disp(3, obj::kFacing), Dn(0));
        {
            Span span;
            addq<W>(1, Dn(0));
            andi<W>(7, Dn(0));
            moveq(kReactTurned, Dn(1));
            cmpi<W>(2, Dn(0));
        }
        if (!bhi()) {
            moveq(kReact, Dn(1));
            move<W>(Disp(3, obj::kMatched), Dn(0));
            lsl<W>(Imm(7), Dn(0));
            lea(AbsW(ram::kFieldObjects), An(0));
            cmpi<W>(kLungeAnimation, Idx(0, obj::kAnimation, Dn(0)));
            if (beq()) {
                cmpi<W>(kBracedCount, Disp(3, obj::kHitCounter));
                if (!blt()) {
                    moveq(kReactBraced, Dn(1));
                    move<W>(Disp(3, obj::kFacing), Dn(0));
                    {
                        Span span;
                        addq<W>(1, Dn(0));
                        andi<W>(4, Dn(0));
                    }
                    move<W>(Dn(0), Disp(3, obj::kFacing));
                }
            }
        }
        move<W>(Dn(1), Dn(0));
        if (bsr_w(0x01FC16, at_01D92E)) return;
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        contact_mode_unless_holder();
    }
    hand_on_when_played();
}

// The lunge: its contact value at most 10, then the push of the slot's
// direction (func_020002) and the frames of it (func_020036).
void func_01FFCA(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (b_to(kEq, at_020036)) return;
    cmpi<W>(kLungeContact, Disp(3, obj::kContact));
    if (!ble()) move<W>(Imm(kLungeContact), Disp(3, obj::kContact));
    bra_to(at_020002);
}

// The lunge's push: eight times the direction vector of byte 1 (unmasked),
// the heading turned to it, animation 6 and 24 frames (12 with the ball).
void func_020002(void) {
    bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    moveq(0, Dn(1));
    move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
    {
        Span span;
        move<W>(Dn(1), Dn(2));
        lsl<W>(Imm(2), Dn(2));
    }
    lea(AbsL(rom::kDirectionVectorTable), An(0));
    move<W>(Idx(0, 0, Dn(2)), Dn(0));
    lsl<W>(Imm(3), Dn(0));
    add<W>(Dn(0), Disp(3, obj::kVelocityAcross));
    move<W>(Idx(0, 2, Dn(2)), Dn(0));
    lsl<W>(Imm(3), Dn(0));
    add<W>(Dn(0), Disp(3, obj::kVelocityAlong));
    move<W>(Dn(1), Disp(3, obj::kFacing));
    moveq(kLungeAnimation, Dn(0));
    if (bsr_w(0x02002A, at_01D92E)) return;
    bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    moveq(kLungeFrames, Dn(0));
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (beq()) moveq(kHolderLungeFrames, Dn(0));
    move<W>(Dn(0), Disp(3, obj::kSteer));
    bra_to(at_020036);
}

// The lunge's frames: bit 3 of +66 while its timer lasts, behaviour 24
// once the animation has played through.
void func_020036(void) {
    sub<W>(Dn(7), Disp(3, obj::kSteer));
    if (!bmi()) bset(Imm(3), Disp(3, obj::kFlagsA));
    hand_on_when_played();
}

// The recovery pose: animation 5 while the recovery count runs down (bit 3
// of +66 every frame), then animation 0 from its frame 5 and the next slot.
void func_020060(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        moveq(kRecoverAnimation, Dn(0));
        if (bsr_w(0x020070, at_01D92E)) return;
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    }
    sub<W>(Dn(7), Disp(3, obj::kHitCounter));
    if (bmi()) clr<W>(Disp(3, obj::kHitCounter));
    bset(Imm(3), Disp(3, obj::kFlagsA));
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    moveq(0, Dn(0));
    if (bsr_w(0x02009E, at_01D92E)) return;
    move<W>(Imm(kRecoveredFrame), Disp(3, obj::kFrameIndex));
    bra_to(at_020D08);
}

}  // extern "C"
