// Free play, its animation scripts and holder actions, and the pairing of
// idle players: ROM $01FC5E-$01FFC9.
//
// For 60 frames a pad may steer the player; then his last direction picks
// one of sixteen scripts of {animation, heading} steps, played one after
// another. While he holds the ball, frames of those animations may fire an
// action (the ball release among them). A script ends plainly or by
// pairing him with the nearest idle player of his block: both get the same
// three slots, a point 13 to either side of their midpoint, a pose facing
// each other and an idle behaviour.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kFreePlayFrames = 60;
constexpr uint16_t kScriptEndTimer = 20;
constexpr uint16_t kPairedTimer = 200;
constexpr int16_t kPairSpacing = 13;
constexpr uint8_t kRunToPoint = 1;  // the pair's slots
constexpr uint8_t kPose = 3;
constexpr uint8_t kPoseAnimation = 22;
constexpr uint16_t kLooseBall = 0xFFFB;
constexpr int kFirstScripts = 5;  // bit of +66: scripts 0-7
constexpr int kSecondBlock = 7;   // bit of +66: the pairing searches records 11-21

}  // namespace

extern "C" {

// The pairing search: the nearest idle player of the block (current
// behaviour 0, animation not locked; a y difference counts twice, the
// later of equal distances wins); both get their slots and the play timer
// 200. A0 holds the script's end word -f.
void func_01FC5E(void) {
    move<W>(Ind(0), Dn(3));
    neg<W>(Dn(3));
    lea(AbsW(ram::kFieldObjects), An(0));
    btst(Imm(kSecondBlock), Disp(3, obj::kFlagsA));
    if (!beq()) lea(AbsW(ram::kSecondTeamObjects), An(0));
    {
        Span span;
        moveq(-1, Dn(2));
        moveq(10, Dn(4));
    }
    do {
        btst(Imm(obj::kAnimationFrozen), Disp(0, obj::kFlagsB));
        if (beq()) {
            cmpa<L>(An(3), An(0));
            if (bne()) {
                move<W>(Disp(0, obj::kSlotOffset), Dn(0));
                tst<B>(Idx(0, obj::kQueue, Dn(0)));
                if (beq()) {
                    move<W>(Ind(3), Dn(0));
                    sub<W>(Ind(0), Dn(0));
                    muls(Dn(0), Dn(0));
                    move<W>(Disp(3, obj::kAlong), Dn(1));
                    sub<W>(Disp(0, obj::kAlong), Dn(1));
                    {
                        Span span;
                        add<W>(Dn(1), Dn(1));
                        muls(Dn(1), Dn(1));
                        add<L>(Dn(1), Dn(0));
                        cmp<L>(Dn(2), Dn(0));
                    }
                    if (!bhi()) {
                        Span span;
                        move<L>(Dn(0), Dn(2));
                        movea<L>(An(0), An(1));
                    }
                }
            }
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(4)));
    tst<L>(Dn(2));
    if (bmi()) return rts();
    move<W>(Imm(kPairedTimer), AbsW(ram::kPlayTimer));
    movea<L>(An(1), An(0));
    if (bsr_w(0x01FCC4, at_01FCD4)) return;
    exg(An(0), An(3));
    if (bsr_w(0x01FCCA, at_01FCD4)) return;
    exg(An(0), An(3));
    rts();
}

// The slots of one of a pair (A3; partner A0; facing value D3.w): the
// lower x (or, level, the lower index) takes the point 13 below the
// midpoint and faces f, the other 13 above it facing 8 - f.
void func_01FCD4(void) {
    bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    move<W>(Dn(3), Dn(2));
    move<W>(Ind(3), Dn(0));
    add<W>(Ind(0), Dn(0));
    asr<W>(Imm(1), Dn(0));
    move<W>(Ind(3), Dn(1));
    cmp<W>(Ind(0), Dn(1));
    bool low = blt();
    if (!low && beq()) {
        move<W>(Disp(3, obj::kIndex), Dn(1));
        cmp<W>(Disp(0, obj::kIndex), Dn(1));
        low = blt();
    }
    if (low) {
        subi<W>(kPairSpacing, Dn(0));
    } else {
        {
            Span span;
            moveq(8, Dn(2));
            sub<W>(Dn(3), Dn(2));
            addi<W>(kPairSpacing, Dn(0));
        }
        bra();
    }
    move<W>(Disp(3, obj::kAlong), Dn(1));
    add<W>(Disp(0, obj::kAlong), Dn(1));
    asr<W>(Imm(1), Dn(1));
    clr<W>(Disp(3, obj::kSlotOffset));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    move<B>(Imm(kRunToPoint), Disp(3, obj::kQueue));
    move<B>(Dn(0), Disp(3, obj::kSlotParam1));
    {
        Span span;
        andi<W>(0x0F00, Dn(0));
        lsl<W>(Imm(4), Dn(0));
        andi<W>(0x0FFF, Dn(1));
        or_<W>(Dn(1), Dn(0));
    }
    move<W>(Dn(0), Disp(3, obj::kSlotParam2));
    move<B>(Imm(kPose), Disp(3, obj::kQueue + 4));
    move<B>(Imm(kPoseAnimation), Disp(3, obj::kSlotParam1 + 4));
    move<B>(Dn(2), Disp(3, obj::kSlotParam2 + 4));
    clr<W>(Disp(3, obj::kQueue + 8));
    rts();
}

// Free play: 60 frames of the pad's direction (or a random draw when no
// pad steers), then the script of the last direction, a step for every
// played-through animation; while holding the ball, the holder actions.
void func_01FD4C(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        move<W>(Imm(kFreePlayFrames), Disp(3, obj::kState3));
    }
    tst<W>(Disp(3, obj::kState3));
    if (!bmi()) {
        move<W>(Disp(3, obj::kIndex), Dn(0));
        lea(AbsW(ram::kControlledObjects), An(0));
        moveq(6, Dn(1));
        bool steered = false;
        do {
            cmp<W>(Idx(0, 0, Dn(1)), Dn(0));
            if (beq()) {
                steered = true;
                break;
            }
            subq<W>(2, Dn(1));
        } while (bpl());
        if (steered) {
            lsr<W>(Imm(1), Dn(1));
            lea(AbsW(ram::kPadBytes), An(0));
            move<B>(Idx(0, 0, Dn(1)), Dn(0));
            andi<B>(0x0F, Dn(0));
            steered = !beq();
        }
        if (steered) {
            if (bsr_w(0x01FD88, at_01C2A6)) return;
            andi<W>(7, Dn(0));
            move<W>(Dn(0), PreDec(7));
            if (bsr_w(0x01FD92, at_021590)) return;
            move<W>(PostInc(7), Dn(0));
        } else {
            moveq(8, Dn(0));
            if (bsr_w(0x01FD9C, at_01C09C)) return;
            bra();
        }
        sub<W>(Dn(7), Disp(3, obj::kState3));
        if (b_to(kPl, at_01B672)) return;
        btst(Imm(kFirstScripts), Disp(3, obj::kFlagsA));
        if (beq()) addq<W>(8, Dn(0));
        add<W>(Dn(0), Dn(0));
        move<W>(Dn(0), Disp(3, obj::kState));
        clr<W>(Disp(3, obj::kState2));
    }
    btst(Imm(obj::kAnimationRunning), Disp(3, obj::kFlagsB));
    if (beq()) {
        lea(PcDisp(rom::kHolderScripts), An(0));
        move<W>(Disp(3, obj::kState), Dn(0));
        adda<W>(Idx(0, 0, Dn(0)), An(0));
        adda<W>(Disp(3, obj::kState2), An(0));
        addq<W>(4, Disp(3, obj::kState2));
        tst<W>(Ind(0));
        if (!bmi()) {
            move<W>(Disp(0, 2), Dn(0));
            if (bmi()) {
                move<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
                sub<W>(Ind(3), Dn(0));
                move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                if (bsr_w(0x01FDF0, at_020D1A)) return;
            }
            move<W>(Dn(0), Disp(3, obj::kFacing));
            scc(kT, Disp(3, obj::kAnimation));
            bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
            move<W>(Ind(0), Dn(0));
            if (bsr_w(0x01FE08, at_01D92E)) return;
            bset(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
            return rts();
        }
        move<W>(Imm(kScriptEndTimer), AbsW(ram::kPlayTimer));
        bclr(Imm(obj::kAnimationFrozen), Disp(3, obj::kFlagsB));
        clr<W>(Disp(3, obj::kSlotOffset));
        clr<W>(Disp(3, obj::kQueue));
        cmpi<W>(0xFFFF, Ind(0));
        if (b_to(kLt, at_01FC5E)) return;
        bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        return rts();
    }
    move<W>(Disp(3, obj::kIndex), Dn(0));
    cmp<W>(AbsW(ram::kBallState), Dn(0));
    if (b_to(kNe, at_01B672)) return;
    lea(PcDisp(rom::kHolderActions), An(0));
    for (;;) {
        move<W>(Ind(0), Dn(0));
        if (b_to(kMi, at_01B672)) return;
        cmp<W>(Disp(3, obj::kAnimation), Dn(0));
        if (beq()) {
            move<W>(Disp(0, 2), Dn(1));
            bool heading = bmi();
            if (!heading) {
                cmp<W>(Disp(3, obj::kFacing), Dn(1));
                heading = beq();
            }
            if (heading) {
                move<W>(Disp(0, 4), Dn(2));
                cmp<W>(Disp(3, obj::kFrameIndex), Dn(2));
                if (beq()) break;
            }
        }
        lea(Disp(0, 8), An(0));
        bra();
    }
    movem_from<W>(Ind(0), kD0 | kD1 | kD2 | kD3);
    lea(PcDisp(rom::kHolderActions), An(0));
    jmp(Idx(0, 0, Dn(3)));
}

// The ball release: the ball freed where it is with only an upward
// velocity of 512 x (16 + the holder's byte +72, a byte).
void func_01FE9E(void) {
    move<W>(Imm(kLooseBall), AbsW(ram::kBallState));
    clr<W>(AbsW(ram::kBallObject + obj::kHeight));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAcross));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAlong));
    moveq(16, Dn(2));
    add<B>(Disp(3, obj::kAccuracy), Dn(2));
    muls(Imm(0xFE00), Dn(2));
    move<W>(Dn(2), AbsW(ram::kBallObject + obj::kVelocityUp));
    rts();
}

}  // extern "C"
