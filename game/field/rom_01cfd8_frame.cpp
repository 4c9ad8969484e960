// The live-play frame loop and the per-player steps it runs: ROM
// $01D5F0-$01D98F (the hit check on the aimed-at player, the loop, motion
// and animation).
//
// Every game step visits players 0..21 with A3 = the record, D6 = the
// number and D7 = the frames the step covers: the pads that steer him, the
// carrier's marker, the aimed-at check, his behaviour, then motion,
// animation and contacts. Velocities advance positions by D7 frames and
// frame-based countdowns drop by D7, so a late step catches up.
#include <cstdio>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/fiber.h"

using namespace ops;

namespace {

constexpr uint32_t kBehaviourCount = 35;
constexpr uint16_t kPlayers = 22;
constexpr uint16_t kCarrierMarkerSlot = 4;
constexpr uint16_t kStandingAnimation = 1;
constexpr uint16_t kIdleSteps = 10;
constexpr uint16_t kStopSpeed = 300;  // at or below it an undriven player stops dead
constexpr uint16_t kDragBase = 380;
constexpr uint16_t kAcrossScale = 10;  // position units per velocity unit and frame, x 65536
constexpr uint16_t kAlongScale = 8;

constexpr uint16_t kLooseBall = 0xFFEF;
constexpr uint16_t kNoAimPoint = 20000;
constexpr int16_t kHardHit = 40;  // a hit counter this high was a hit while the ball came down
constexpr uint16_t kCheckedHit = 20;
constexpr uint16_t kHitDrawBase = 60;  // the draw is below 60 + 20; from 60 up it counts

const AbsW kBallState(ram::kBallState);
const AbsW kMoveRequest(ram::kMoveAnimationRequest);

// A queue holding a behaviour past the handler table cannot go on: the
// game's own check holds the step there for good.
[[noreturn]] void behaviour_out_of_range() {
    char text[96];
    std::snprintf(text, sizeof text, "field object %u queues behaviour %u, beyond the %u handlers",
                  static_cast<unsigned>(g_cpu.D[6] & 0xFFFF),
                  static_cast<unsigned>(g_cpu.D[1] & 0xFF), static_cast<unsigned>(kBehaviourCount));
    fiber_fatal(text);
}

// One axis of the motion step: the velocity word at v_field moves the
// position long at pos_field by v x scale x D7 / 65536.
void move_axis(int32_t v_field, int32_t pos_field, uint16_t scale) {
    move<W>(Disp(3, v_field), Dn(0));
    if (beq()) return;
    btst(Imm(obj::kDriven), Disp(3, obj::kFlagsA));
    if (beq()) {
        move<W>(Dn(0), Dn(1));
        if (bmi()) neg<W>(Dn(1));
        cmpi<W>(kStopSpeed, Dn(1));
        if (ble()) {
            clr<W>(Disp(3, v_field));
            return;
        }
        {
            Span span;
            move<W>(Imm(kDragBase), Dn(4));
            moveq(0, Dn(1));
        }
        move<B>(Disp(3, obj::kMass), Dn(1));
        sub<W>(Dn(1), Dn(4));
        mulu(AbsW(ram::kMotionScale), Dn(4));
        {
            Span span;
            muls(Dn(4), Dn(0));
            add<L>(Dn(0), Dn(0));
            swap(Dn(0));
        }
        sub<W>(Dn(0), Disp(3, v_field));
        move<W>(Disp(3, v_field), Dn(0));
    }
    {
        Span span;
        move<W>(Dn(7), Dn(4));
        mulu(Imm(scale), Dn(4));
        muls(Dn(4), Dn(0));
    }
    add<L>(Dn(0), Disp(3, pos_field));
}

// A0 = the level-1 record of the animation in D1.w x 2; then the frame list
// for the record's current selector and heading. D1 is changed.
void animation_record() {
    lea(AbsW(rom::kAnimationTable), An(0));
    adda<W>(Idx(0, 0, Dn(1)), An(0));
}
void frame_list() {
    move<W>(Disp(3, obj::kAnimationSet), Dn(1));
    add<W>(Dn(1), Dn(1));
    adda<W>(Idx(0, 2, Dn(1)), An(0));
    move<W>(Disp(3, obj::kFacing), Dn(1));
    add<W>(Dn(1), Dn(1));
    adda<W>(Idx(0, 0, Dn(1)), An(0));
}

}  // namespace

extern "C" {

// The player a thrown ball is meant for, hit by an opponent while it comes
// down, at or beyond the spot and running at the aim point: one time in
// four the hit is recorded for the rules.
void func_01D5F0(void) {
    btst(Imm(5), AbsW(ram::kOutcomeFlags));
    if (bne()) return rts();
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) return rts();
    cmp<W>(AbsW(ram::kAimObject), Dn(6));
    if (bne()) return rts();
    cmpi<W>(kLooseBall, kBallState);
    if (bne()) return rts();
    cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
    if (beq()) return rts();
    tst<W>(AbsW(ram::kBallObject + obj::kVelocityUp));
    if (!bmi()) clr<W>(Disp(3, obj::kHitCounter));
    cmpi<W>(kHardHit, Disp(3, obj::kHitCounter));
    if (blt()) return rts();
    move<W>(Imm(kCheckedHit), Disp(3, obj::kHitCounter));
    move<W>(Disp(3, obj::kAlong), Dn(0));
    cmp<W>(AbsW(ram::kBallSpot), Dn(0));
    if (blt()) return rts();
    move<W>(AbsW(ram::kAimPointAcross), Dn(0));
    sub<W>(Disp(3, obj::kAcross), Dn(0));
    move<W>(AbsW(ram::kAimPointAlong), Dn(1));
    sub<W>(Disp(3, obj::kAlong), Dn(1));
    if (bsr_w(0x01D658, at_020D1A)) return;
    cmp<W>(Disp(3, obj::kFacing), Dn(0));
    if (bne()) return rts();
    move<W>(Disp(3, obj::kMatched), Dn(0));
    {
        Span span;
        seq::object_record(0, 0);
        moveq(kHitDrawBase, Dn(0));
    }
    add<W>(Disp(3, obj::kHitCounter), Dn(0));
    if (bsr_w(0x01D676, at_01C09C)) return;
    cmpi<W>(kHitDrawBase, Dn(0));
    if (blt()) return rts();
    move<W>(Disp(3, obj::kAlong), AbsW(ram::kDeadBallSpot));
    bset(Imm(5), AbsW(ram::kOutcomeFlags));
    move<B>(Disp(0, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
    rts();
}

// Entry of the loop: every marker cleared, object 0 first.
void func_01D696(void) {
    move<B>(Imm(0xFF), AbsW(ram::kMarkerSlots));
    move<B>(Imm(0xFF), AbsW(ram::kMarkerSlots + 2));
    move<B>(Imm(0xFF), AbsW(ram::kMarkerSlots + 4));
    move<B>(Imm(0xFF), AbsW(ram::kMarkerSlots + 6));
    move<B>(Imm(0xFF), AbsW(ram::kMarkerSlots + 8));
    {
        Span span;
        lea(AbsW(ram::kFieldObjects), An(3));
        moveq(0, Dn(6));
    }
    fall_to(at_01D6B0);
}

// One object's iteration: the pad loop from pad 3 down.
void func_01D6B0(void) {
    moveq(3, Dn(4));
    fall_to(at_01D6B2);
}

// Pad D4: its step runs when it steers this object. The pad step returns
// behind the two routine addresses that follow the call.
void func_01D6B2(void) {
    {
        Span span;
        lea(AbsW(ram::kControlledObjects), An(1));
        adda<W>(Dn(4), An(1));
        adda<W>(Dn(4), An(1));
    }
    cmp<W>(Ind(1), Dn(6));
    if (b_to(kNe, at_01D6D0)) return;
    move<W>(Dn(4), PreDec(7));
    if (bsr_w(0x01D6C2, at_01CFD8)) return;
    // Only reached if the pad step came back in front of its data: the two
    // longs then run as the instructions they encode.
    ori<B>(0xBE, Dn(1));
    ori<B>(0x02, Dn(1));
    fall_to(at_01D6CE);
}

// Behind the pad step's data.
void func_01D6CE(void) {
    move<W>(PostInc(7), Dn(4));
    fall_to(at_01D6D0);
}

// The next pad, then the rest of the object's step and the next object.
void func_01D6D0(void) {
    if (dbcc_to(kF, Dn(4), at_01D6B2)) return;
    cmp<W>(kBallState, Dn(6));
    if (beq()) {
        moveq(kCarrierMarkerSlot, Dn(4));
        if (bsr_w(0x01D6DE, at_01D5D8)) return;
    }
    if (bsr_w(0x01D6E2, at_01D5F0)) return;
    clr<W>(kMoveRequest);
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    moveq(0, Dn(1));
    move<B>(Idx(3, obj::kQueue, Dn(0)), Dn(1));
    cmpi<B>(kBehaviourCount, Dn(1));
    if (bcc()) behaviour_out_of_range();
    lsl<W>(Imm(2), Dn(1));
    lea(AbsL(rom::kBehaviourHandlerTable), An(0));
    movea<L>(Idx(0, 0, Dn(1)), An(0));
    if (jsr(0x01D70A, Ind(0))) return;
    if (bsr_w(0x01D70C, at_01D7B2)) return;
    if (bsr_w(0x01D710, at_01D894)) return;
    clr<W>(Disp(3, obj::kHitStrength));
    tst<W>(Dn(0));
    if (!beq()) {
        if (bsr_w(0x01D71E, at_020DB4)) return;
        btst(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        if (beq()) {
            andi<W>(7, Disp(3, obj::kFacing));
            move<W>(kMoveRequest, Dn(0));
            if (bsr_w(0x01D736, at_01D980)) return;
        }
    }
    {
        Span span;
        move<W>(Dn(7), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    sub<W>(Dn(0), Disp(3, obj::kHitCounter));
    if (bmi()) clr<W>(Disp(3, obj::kHitCounter));
    bclr(Imm(obj::kDriven), Disp(3, obj::kFlagsA));
    move<W>(Disp(3, obj::kVelocityAcross), Dn(0));
    or_<W>(Disp(3, obj::kVelocityAlong), Dn(0));
    if (beq()) {
        btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
        if (beq()) {
            move<W>(Disp(3, obj::kAnimation), Dn(0));
            // Falls, get-ups and other poses stay while the player stands.
            static constexpr uint16_t kKept[] = {18, 17, 16, 14, 15};
            bool kept = false;
            for (uint16_t a : kKept) {
                cmpi<W>(a, Dn(0));
                if (beq()) {
                    kept = true;
                    break;
                }
            }
            if (!kept) {
                moveq(kStandingAnimation, Dn(0));
                if (bsr_w(0x01D79A, at_01D92E)) return;
            }
        }
    }
    if (bsr_w(0x01D79E, at_01DE94)) return;
    lea(Disp(3, obj::kRecordSize), An(3));
    addq<W>(1, Dn(6));
    cmpi<W>(kPlayers, Dn(6));
    if (b_to(kNe, at_01D6B0)) return;
    rts();
}

// Motion: the previous whole position kept, each axis stopped, dragged or
// left as driven, then moved; D0.w = the larger axis movement plus half the
// smaller, D1.w = that half.
void func_01D7B2(void) {
    move<W>(Disp(3, obj::kAcross), Disp(3, obj::kSavedAcross));
    move<W>(Disp(3, obj::kAlong), Disp(3, obj::kSavedAlong));
    move<W>(Disp(3, obj::kHeight), Disp(3, obj::kSavedHeight));
    move_axis(obj::kVelocityAcross, obj::kAcross, kAcrossScale);
    move_axis(obj::kVelocityAlong, obj::kAlong, kAlongScale);
    move<W>(Disp(3, obj::kAcross), Dn(0));
    sub<W>(Disp(3, obj::kSavedAcross), Dn(0));
    if (bmi()) neg<W>(Dn(0));
    move<W>(Disp(3, obj::kAlong), Dn(1));
    sub<W>(Disp(3, obj::kSavedAlong), Dn(1));
    if (bmi()) neg<W>(Dn(1));
    cmp<W>(Dn(0), Dn(1));
    if (bhi()) exg(Dn(0), Dn(1));
    {
        Span span;
        lsr<W>(Imm(1), Dn(1));
        add<W>(Dn(1), Dn(0));
    }
    rts();
}

// Animation step: one frame at most per step, by the distance moved or by
// the frames elapsed; all registers kept.
void func_01D894(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kA0, PreDec(7));
    move<W>(Disp(3, obj::kAnimation), Dn(1));
    add<W>(Dn(1), Dn(1));
    animation_record();
    move<W>(Ind(0), Dn(2));
    btst(Imm(1), Dn(2));
    if (beq()) move<W>(Dn(7), Dn(0));
    tst<W>(Dn(0));
    if (beq()) {
        subq<W>(1, Disp(3, obj::kIdleCount));
        if (bpl()) goto done;
        bclr(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    }
    move<W>(Imm(kIdleSteps), Disp(3, obj::kIdleCount));
    frame_list();
    move<B>(Disp(0, 1), Dn(1));
    cmp<W>(Disp(3, obj::kFrameStep), Dn(1));
    if (bls()) move<W>(Dn(1), Disp(3, obj::kFrameStep));
    sub<W>(Dn(0), Disp(3, obj::kFrameStep));
    if (bpl()) goto done;
    addq<W>(1, Disp(3, obj::kFrameIndex));
    add<W>(Dn(1), Disp(3, obj::kFrameStep));
    move<B>(Ind(0), Dn(1));
    cmp<W>(Disp(3, obj::kFrameIndex), Dn(1));
    if (bgt()) goto done;
    bclr(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    clr<W>(Disp(3, obj::kFrameIndex));
    btst(Imm(0), Dn(2));
    if (!beq()) {
        subq<W>(1, Dn(1));
        move<W>(Dn(1), Disp(3, obj::kFrameIndex));
    }
done:
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kA0);
    rts();
}

// Starts animation D0 from its first frame unless it shows already.
void func_01D92E(void) {
    btst(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    cmp<W>(Disp(3, obj::kAnimation), Dn(0));
    if (b_to(kEq, at_01B672)) return;
    bset(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    clr<W>(Disp(3, obj::kFrameIndex));
    movem_to<L>(kD1 | kA0, PreDec(7));
    move<W>(Dn(0), Dn(1));
    add<W>(Dn(1), Dn(1));
    animation_record();
    frame_list();
    move<B>(Disp(0, 1), Disp(3, obj::kFrameStepLow));
    move<W>(Imm(kIdleSteps), Disp(3, obj::kIdleCount));
    movem_from<L>(PostInc(7), kD1 | kA0);
    fall_to(at_01D980);
}

// Sets the animation number alone: the frame runs on.
void func_01D980(void) {
    btst(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Dn(0), Disp(3, obj::kAnimation));
    rts();
}

}  // extern "C"
