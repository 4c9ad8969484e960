// Timed behaviours and the passer: ROM $0200B6-$020381.
//
// A pose, two moves in a fixed direction and a turn in place each hold the
// player for a counted time, locked against the frame loop's animation,
// then move his queue on; a third move lasts a slot-given time in the live
// play. The passer turns to his receiver, counts the pass speed while the
// throw animation runs and releases the ball at its frame 2.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kTimedFrames = 30;
constexpr int16_t kPoseAnimation = 4;
constexpr int16_t kMoveAnimation = 20;
constexpr int16_t kPoseContact = 5;
constexpr int16_t kRaisedContact = 21;
constexpr uint8_t kAfterMove = 23;  // the behaviour func_020110 hands on to
constexpr int kHeld = 2;            // bit of +67 read by the contact outcome
constexpr int kPerFrame = 3;        // bit of +66 cleared by the frame loop
constexpr int16_t kThrowAnimation = 19;
constexpr int16_t kReleaseFrame = 2;
constexpr int16_t kPassSpeedBase = 13;
constexpr uint16_t kPadSpeedRange = 15;
constexpr int16_t kPadSpeedBase = 5;
constexpr int16_t kStillUp = 20;  // countdown from which the passer goes on
constexpr uint8_t kPause = 9;
constexpr uint8_t kBreak = 23;

// The moves' set-up (animation 20, held, 30 frames) and their movement
// code, byte 1, to the movement gate; true when the caller must return.
bool move_pass(uint32_t store_site, uint32_t gate_site) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        move<W>(Dn(0), PreDec(7));
        moveq(kMoveAnimation, Dn(0));
        if (bsr_w(store_site, at_01D980)) return true;
        move<W>(PostInc(7), Dn(0));
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        bset(Imm(kHeld), Disp(3, obj::kFlagsB));
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        move<W>(Imm(kTimedFrames), Disp(3, obj::kSteer));
    }
    move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(0));
    if (bsr_w(gate_site, at_02154C)) return true;
    sub<W>(Dn(7), Disp(3, obj::kSteer));
    return b_to(kPl, at_01B672);
}

}  // namespace

extern "C" {

// The pose: animation 4 held for 30 frames with bit 3 of +66 each frame, a
// contact value above 5 raised to 21 and restored at the end.
void func_0200B6(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        cmpi<W>(kPoseContact, Disp(3, obj::kContact));
        if (bgt()) move<W>(Imm(kRaisedContact), Disp(3, obj::kContact));
        moveq(kPoseAnimation, Dn(0));
        if (bsr_w(0x0200D0, at_01D980)) return;
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        move<W>(Imm(kTimedFrames), Disp(3, obj::kSteer));
    }
    bset(Imm(kPerFrame), Disp(3, obj::kFlagsA));
    sub<W>(Dn(7), Disp(3, obj::kSteer));
    if (b_to(kPl, at_01B672)) return;
    if (bsr_w(0x0200F6, at_01FB8A)) return;
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    moveq(0, Dn(0));
    if (bsr_w(0x020108, at_01D980)) return;
    bra_to(at_020D08);
}

// A 30-frame move in byte 1's direction that hands its slot on to
// behaviour 23, still held.
void func_020110(void) {
    if (move_pass(0x02011C, 0x020140)) return;
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    move<B>(Imm(kAfterMove), Idx(3, obj::kQueue, Dn(0)));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    rts();
}

// A 30-frame move in byte 1's direction, then the next slot.
void func_020168(void) {
    if (move_pass(0x020174, 0x020198)) return;
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    bclr(Imm(kHeld), Disp(3, obj::kFlagsB));
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    bra_to(at_020D08);
}

// The turn in place: byte 2 turns of byte 1's step, one every byte 3
// frames (the first at once), with bit 3 of +66 two frames in three and
// the countdown +62 lowered by 4 x D7 more.
void func_0201BA(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        move<W>(Dn(0), PreDec(7));
        moveq(0, Dn(0));
        if (bsr_w(0x0201C6, at_01D92E)) return;
        move<W>(PostInc(7), Dn(0));
        bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        clr<W>(Disp(3, obj::kSteer));
        move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Disp(3, obj::kSteer));
    }
    bset(Imm(kPerFrame), Disp(3, obj::kFlagsA));
    subq<W>(1, Disp(3, obj::kMoveDirection));
    if (bmi()) {
        addq<W>(3, Disp(3, obj::kMoveDirection));
        bclr(Imm(kPerFrame), Disp(3, obj::kFlagsA));
    }
    {
        Span span;
        move<W>(Dn(7), Dn(1));
        lsl<W>(Imm(2), Dn(1));
    }
    sub<W>(Dn(1), Disp(3, obj::kHitCounter));
    if (bmi()) clr<W>(Disp(3, obj::kHitCounter));
    sub<B>(Dn(7), Disp(3, obj::kSteer + 1));
    if (b_to(kPl, at_01B672)) return;
    move<B>(Idx(3, obj::kSlotParam3, Dn(0)), Dn(1));
    add<B>(Dn(1), Disp(3, obj::kSteer + 1));
    subq<B>(1, Disp(3, obj::kSteer));
    if (bmi()) {
        bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        return bra_to(at_020D08);
    }
    move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
    ext<W>(Dn(1));
    add<W>(Disp(3, obj::kFacing), Dn(1));
    andi<W>(7, Dn(1));
    move<W>(Dn(1), Disp(3, obj::kFacing));
    rts();
}

// The passer: turned to receiver byte 1 with the throw animation; the
// frames he holds the ball counted into pass_speed; at frame 2 the pass
// (its speed 13 + the count, or 18..32 when no pad chose the receiver).
// After the throw or the play, behaviour 9 (23 and 9 while the countdown
// is 20 or more) from slot 0.
void func_020246(void) {
    bool ending = false;
    tst<W>(AbsW(ram::kPlayTimer));
    if (bne()) {
        ending = true;
    } else {
        bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
        if (!beq()) {
            move<W>(Imm(0xFFFF), AbsW(ram::kPassSpeed));
            bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
            move<W>(Imm(8), Disp(3, obj::kSteer));
            move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
            {
                Span span;
                ext<W>(Dn(1));
                moveq(1, Dn(0));
            }
            tst<W>(Dn(1));
            if (!bmi()) {
                add<W>(Dn(1), Dn(1));
                lea(AbsW(ram::kFieldObjects), An(0));
                lea(AbsW(ram::kReceiverOffsets), An(1));
                adda<W>(Idx(1, 0, Dn(1)), An(0));
                move<W>(Ind(0), Dn(0));
                sub<W>(Ind(3), Dn(0));
                move<W>(Disp(0, obj::kAlong), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                if (bsr_w(0x02028C, at_020D1A)) return;
            }
            move<W>(Dn(0), Disp(3, obj::kFacing));
            moveq(kThrowAnimation, Dn(0));
            if (bsr_w(0x020296, at_01D92E)) return;
            bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
            return rts();
        }
        cmp<W>(AbsW(ram::kBallState), Dn(6));
        ending = !beq();
    }
    if (!ending) {
        tst<W>(AbsW(ram::kPassSpeed));
        if (bmi()) sub<W>(Dn(7), AbsW(ram::kPassSpeed));
        cmpi<W>(kReleaseFrame, Disp(3, obj::kFrameIndex));
        if (b_to(kNe, at_01B672)) return;
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(2));
        ext<W>(Dn(2));
        move<W>(AbsW(ram::kPassSpeed), Dn(3));
        bclr(Imm(5), Disp(3, obj::kFlagsB));
        if (beq()) {
            moveq(kPadSpeedRange, Dn(0));
            if (bsr_w(0x0202CE, at_01C09C)) return;
            {
                Span span;
                moveq(kPadSpeedBase, Dn(3));
                add<W>(Dn(0), Dn(3));
            }
        }
        tst<W>(Dn(3));
        if (bmi()) neg<W>(Dn(3));
        addi<W>(kPassSpeedBase, Dn(3));
        move<W>(Dn(3), AbsW(ram::kPassSpeed));
        move<W>(Imm(4), AbsW(ram::kPlayCategory));
        return bra_to(at_0209E0);
    }
    cmpi<W>(kStillUp, Disp(3, obj::kHitCounter));
    if (!blt()) {
        clr<W>(Disp(3, obj::kSlotOffset));
        move<B>(Imm(kBreak), Disp(3, obj::kQueue));
        bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
        move<B>(Imm(kPause), Disp(3, obj::kQueue + 4));
        return rts();
    }
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    moveq(1, Dn(0));
    if (bsr_w(0x020330, at_01D92E)) return;
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    clr<W>(Disp(3, obj::kSlotOffset));
    move<B>(Imm(kPause), Disp(3, obj::kQueue));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

// A move in byte 2's direction for 4 x byte 1 frames of the live play,
// then the next slot without a move on that frame.
void func_02034A(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        moveq(0, Dn(1));
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
        lsl<W>(Imm(2), Dn(1));
        move<W>(Dn(1), Disp(3, obj::kSteer));
    }
    sub<W>(Dn(7), Disp(3, obj::kSteer));
    if (b_to(kMi, at_020D08)) return;
    move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(0));
    bra_to(at_02154C);
}

}  // extern "C"
