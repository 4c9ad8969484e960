// Runs: the directed run with its crowd check and the run to the ball's aim
// point: ROM $01EC08-$01EEE7.
//
// The directed run fixes a target once, from the slot's length and
// direction, and runs until both axes have passed it; while the runner has
// the ball the crowd check may turn it into behaviour 11 (or 5). The run to
// the aim point re-decides its heading every few frames and, late in a
// pass's flight, turns into a reach for the ball.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kAcrossLimit = 304;
constexpr int16_t kAlongLimit = 448;
constexpr int16_t kCrowdCheckFrom = 40;         // play_ticks before the first check
constexpr uint32_t kCrowdedSlot = 0x0B000000;   // behaviour 11
constexpr uint32_t kFallbackSlot = 0x05000000;  // behaviour 5, byte 1 from the slot
constexpr uint16_t kNoAimPoint = 20000;
constexpr uint32_t kFreePlaySlot = 0x16000000;  // behaviour 22
constexpr int16_t kLateLoft = 15;
constexpr int16_t kReachLoft = 18;
constexpr uint16_t kPassInFlight = 0xFFEF;
constexpr uint8_t kReachClose = 26;
constexpr uint8_t kReachAhead = 25;

// The first-frame step sign of an axis: 0, 1 or -1 by the table's factor at
// A0 + offset.
void step_sign(int16_t offset, int16_t field) {
    clr<W>(Disp(3, field));
    tst<W>(Disp(0, offset));
    if (beq()) return;
    move<W>(Imm(1), Disp(3, field));
    tst<W>(Disp(0, offset));
    if (bpl()) return;
    move<W>(Imm(0xFFFF), Disp(3, field));
}

// True while the axis (position word, target word, step sign) still has to
// run: below the target for a positive sign, at or above it for a negative.
bool axis_runs(int16_t position, int16_t target, int16_t sign) {
    btst(Imm(0), Disp(3, sign));
    const bool negative = !beq();
    move<W>(Disp(3, position), Dn(1));
    cmp<W>(Disp(3, target), Dn(1));
    return negative ? bge() : blt();
}

// The squared distance of the record from the aim point into D0.l.
void square_to_aim_point() {
    move<W>(Ind(3), Dn(0));
    sub<W>(AbsW(ram::kAimPointAcross), Dn(0));
    muls(Dn(0), Dn(0));
    move<W>(Disp(3, obj::kAlong), Dn(1));
    sub<W>(AbsW(ram::kAimPointAlong), Dn(1));
    {
        Span span;
        muls(Dn(1), Dn(1));
        add<L>(Dn(1), Dn(0));
    }
}

}  // namespace

extern "C" {

// The directed run: byte 1 the length factor, byte 2 the direction (turned
// round after the kick-off or a change of possession), byte 3 the crowd
// check's fallback behaviour 5 (0: none).
void func_01EC08(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        clr<W>(Disp(3, obj::kMoveDirection));
        moveq(0, Dn(1));
        move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(1));
        btst(Imm(1), AbsW(ram::kPlayFlags));
        if (!beq()) eori<B>(4, Dn(1));
        move<B>(Dn(1), Disp(3, obj::kRunDirection));
        {
            Span span;
            lsl<W>(Imm(2), Dn(1));
            lea(PcDisp(rom::kRunVectorTable), An(0));
            adda<W>(Dn(1), An(0));
            moveq(0, Dn(1));
        }
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
        move<W>(Ind(0), Dn(2));
        {
            Span span;
            muls(Dn(1), Dn(2));
            asr<W>(Imm(4), Dn(2));
        }
        add<W>(Ind(3), Dn(2));
        cmpi<W>(kAcrossLimit, Dn(2));
        if (b_to(kGt, at_020D08)) return;
        cmpi<W>(static_cast<uint16_t>(-kAcrossLimit), Dn(2));
        if (b_to(kLt, at_020D08)) return;
        move<W>(Dn(2), Disp(3, obj::kState));
        move<W>(Disp(0, 2), Dn(2));
        {
            Span span;
            muls(Dn(1), Dn(2));
            asr<W>(Imm(4), Dn(2));
        }
        add<W>(Disp(3, obj::kAlong), Dn(2));
        cmpi<W>(kAlongLimit, Dn(2));
        if (b_to(kGt, at_020D08)) return;
        cmpi<W>(static_cast<uint16_t>(-kAlongLimit), Dn(2));
        if (!bgt()) move<W>(Imm(static_cast<uint16_t>(-kAlongLimit)), Dn(2));
        move<W>(Dn(2), Disp(3, obj::kState2));
        step_sign(0, obj::kState3);
        step_sign(2, obj::kState4);
    }
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (beq()) {
        if (bsr_w(0x01EC8A, at_01ED4A)) return;
        btst(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
        if (b_to(kNe, at_01B672)) return;
    }
    bool runs = false;
    tst<W>(Disp(3, obj::kState3));
    if (!beq()) runs = axis_runs(obj::kAcross, obj::kState, obj::kState3);
    if (!runs) {
        tst<W>(Disp(3, obj::kState4));
        if (b_to(kEq, at_020D08)) return;
        runs = axis_runs(obj::kAlong, obj::kState2, obj::kState4);
        if (!runs) return bra_to(at_020D08);
    }
    move<B>(Disp(3, obj::kRunDirection), Dn(0));
    bra_to(at_02154C);
}

// The crowd check of a runner with the ball: every decision_interval frames,
// from the 40th frame of the play, the defenders' weights around the ball in
// the run's direction and its two neighbours.
void func_01ED4A(void) {
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (bpl()) return rts();
    move<B>(Disp(3, obj::kInterval), Disp(3, obj::kDecisionTimer));
    cmpi<W>(kCrowdCheckFrom, AbsW(ram::kPlayFrames));
    if (blt()) return rts();
    if (bsr_w(0x01ED5E, at_020C3E)) return;
    lea(AbsW(ram::kBallDirectionWeights), An(0));
    moveq(0, Dn(1));
    move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(1));
    {
        Span span;
        move<L>(Imm(kCrowdedSlot), Dn(2));
        moveq(-2, Dn(3));
    }
    tst<B>(Idx(3, obj::kSlotParam3, Dn(0)));
    if (!beq()) {
        if (bsr_w(0x01ED7E, at_01D04E)) return;
        if (bne()) return rts();
        moveq(-3, Dn(3));
        moveq(0, Dn(2));
        move<B>(Idx(3, obj::kSlotParam3, Dn(0)), Dn(2));
        {
            Span span;
            swap(Dn(2));
            addi<L>(kFallbackSlot, Dn(2));
        }
    }
    cmp<B>(Idx(0, 0, Dn(1)), Dn(3));
    if (b_to(kGe, at_01EDBE)) return;
    {
        Span span;
        subq<W>(1, Dn(3));
        addq<W>(1, Dn(1));
        andi<W>(7, Dn(1));
    }
    cmp<B>(Idx(0, 0, Dn(1)), Dn(3));
    if (b_to(kGe, at_01EDBE)) return;
    {
        Span span;
        subq<W>(2, Dn(1));
        andi<W>(7, Dn(1));
    }
    cmp<B>(Idx(0, 0, Dn(1)), Dn(3));
    if (b_to(kGe, at_01EDBE)) return;
    rts();
}

// Run to the point the last launch aimed at; late in a pass's flight, near
// the point and beyond the spot, reach for the ball (behaviour 26 close by,
// 25 toward the ball's next position).
void func_01EDCE(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) clr<W>(Disp(3, obj::kMoveDirection));
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (!bpl()) {
        move<B>(Disp(3, obj::kInterval), Disp(3, obj::kDecisionTimer));
        move<L>(Imm(kFreePlaySlot), Dn(2));
        cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
        if (b_to(kEq, at_01EDBE)) return;
        scc(kT, Disp(3, obj::kSteer));
        move<W>(AbsW(ram::kAimPointAcross), Dn(0));
        sub<W>(Ind(3), Dn(0));
        muls(Dn(0), Dn(0));
        move<W>(AbsW(ram::kAimPointAlong), Dn(1));
        sub<W>(Disp(3, obj::kAlong), Dn(1));
        {
            Span span;
            muls(Dn(1), Dn(1));
            add<L>(Dn(1), Dn(0));
            moveq(100, Dn(1));
        }
        cmpi<W>(kLateLoft, AbsW(ram::kBallLoft));
        if (!blt()) lsl<W>(Imm(3), Dn(1));
        cmp<L>(Dn(1), Dn(0));
        if (bls()) return rts();
        move<W>(AbsW(ram::kAimPointAcross), Dn(0));
        sub<W>(Ind(3), Dn(0));
        move<W>(AbsW(ram::kAimPointAlong), Dn(1));
        sub<W>(Disp(3, obj::kAlong), Dn(1));
        if (bsr_w(0x01EE3A, at_020D1A)) return;
        move<W>(Dn(0), Disp(3, obj::kSteer));
    }
    tst<W>(Disp(3, obj::kSteer));
    if (bmi()) return rts();
    move<W>(Disp(3, obj::kSteer), Dn(0));
    if (bsr_w(0x01EE4C, at_02154C)) return;
    cmpi<W>(kReachLoft, AbsW(ram::kBallLoft));
    if (bgt()) return rts();
    square_to_aim_point();
    cmpi<L>(2304, Dn(0));
    if (bhi()) return rts();
    cmpi<W>(kPassInFlight, AbsW(ram::kBallState));
    if (bne()) return rts();
    move<W>(Disp(3, obj::kAlong), Dn(1));
    cmp<W>(AbsW(ram::kBallSpot), Dn(1));
    if (ble()) return rts();
    move<W>(Disp(3, obj::kSlotOffset), Dn(1));
    cmpi<L>(1024, Dn(0));
    if (!bhi()) {
        move<B>(Imm(kReachClose), Idx(3, obj::kQueue, Dn(1)));
        move<B>(Disp(3, obj::kFacingLow), Idx(3, obj::kSlotParam1, Dn(1)));
        bra();
    } else {
        move<B>(AbsW(ram::kBallObject + obj::kVelocityAcross), Dn(0));
        ext<W>(Dn(0));
        add<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
        sub<W>(Ind(3), Dn(0));
        move<B>(AbsW(ram::kBallObject + obj::kVelocityAlong), Dn(1));
        ext<W>(Dn(1));
        add<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
        sub<W>(Disp(3, obj::kAlong), Dn(1));
        if (bsr_w(0x01EEB6, at_020D1A)) return;
        move<W>(Disp(3, obj::kSlotOffset), Dn(1));
        move<B>(Imm(kReachAhead), Idx(3, obj::kQueue, Dn(1)));
        move<B>(Dn(0), Idx(3, obj::kSlotParam1, Dn(1)));
    }
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

}  // extern "C"
