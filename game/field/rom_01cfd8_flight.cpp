// The ball in flight and at the spot: ROM $01E264-$01E3F7 (placement at the
// spot with the camera pan, the return past a caller, the aimed pass) and
// $01E77C-$01E87F (the drift push and the flight step every flying ball's
// handler starts with).
//
// Ball-state handlers run once per game step with A1 = the ball's record
// and D7 = the frames of the step; positions and countdowns move by D7.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int32_t kFollowerOffset = 128;  // object 23 behind the ball's record
constexpr int16_t kCameraAcrossLimit = 240;
constexpr uint16_t kCameraLead = 48;
constexpr uint16_t kKickoffLead = 20;
constexpr int16_t kDeadZone = 3;
constexpr int16_t kFarLimit = 648;
constexpr uint16_t kFarReturn = 0xFC00;  // -1024 along
constexpr uint16_t kFrameSteps = 6;
constexpr int16_t kSteepFall = 1024;
constexpr uint16_t kDriftStrength = 0x0680;
constexpr int16_t kCatchHeight = 15;
constexpr int16_t kCatchWindow = 24;
constexpr uint16_t kCatchSound = 45;

// d = D0 set to 0 when it lies within the dead zone.
void dead_zone(int r) {
    cmpi<W>(kDeadZone, Dn(r));
    if (bgt()) return;
    cmpi<W>(static_cast<uint16_t>(-kDeadZone), Dn(r));
    if (blt()) return;
    clr<W>(Dn(r));
}

// The scroll word moves 2 x D7 toward the sign of Dn.
void pan(int r, uint32_t scroll) {
    tst<W>(Dn(r));
    if (beq()) return;
    moveq(2, Dn(2));
    tst<W>(Dn(r));
    if (bmi()) moveq(-2, Dn(2));
    muls(Dn(7), Dn(2));
    add<W>(Dn(2), AbsW(scroll));
}

// One axis of the flight: the velocity word at v x D7 x 16 into the long at p.
void fly(int32_t v, int32_t p) {
    move<W>(Disp(1, v), Dn(0));
    {
        Span span;
        muls(Dn(7), Dn(0));
        asl<L>(Imm(4), Dn(0));
    }
    add<L>(Dn(0), Disp(1, p));
}

// True when the word at d(A0) lies more than 24 from the ball's.
bool outside_window(int32_t d, uint32_t ball) {
    move<W>(Disp(0, d), Dn(0));
    sub<W>(AbsW(ball), Dn(0));
    cmpi<W>(kCatchWindow, Dn(0));
    if (bgt()) return true;
    cmpi<W>(static_cast<uint16_t>(-kCatchWindow), Dn(0));
    return blt();
}

}  // namespace

extern "C" {

// The ball and object 23 on the spot while the camera pans to it.
void func_01E264(void) {
    move<W>(AbsW(ram::kBallSpotAcross), Dn(0));
    move<W>(AbsW(ram::kBallSpot), Dn(1));
    move<W>(Dn(0), Disp(1, obj::kAcross));
    move<W>(Dn(0), Disp(1, kFollowerOffset + obj::kAcross));
    move<W>(Dn(1), Disp(1, obj::kAlong));
    move<W>(Dn(1), Disp(1, kFollowerOffset + obj::kAlong));
    clr<W>(Disp(1, obj::kHeight));
    clr<W>(Disp(1, kFollowerOffset + obj::kHeight));
    clr<W>(Disp(1, obj::kFacing));
    clr<W>(Disp(1, kFollowerOffset + obj::kFacing));
    clr<W>(Disp(1, obj::kFrameIndex));
    clr<W>(Disp(1, kFollowerOffset + obj::kFrameIndex));
    if (bsr_w(0x01E292, at_01E2A4)) return;
    if (bne()) return rts();
    move<W>(Imm(0xFFFF), AbsW(ram::kBallState));
    rts();
}

// The camera 2 units per frame toward the point (D0 across, D1 along);
// Z set when it was there already.
void func_01E2A4(void) {
    movem_to<L>(kD0 | kD1 | kD2, PreDec(7));
    cmpi<W>(kCameraAcrossLimit, Dn(0));
    if (bgt()) move<W>(Imm(kCameraAcrossLimit), Dn(0));
    cmpi<W>(static_cast<uint16_t>(-kCameraAcrossLimit), Dn(0));
    if (blt()) move<W>(Imm(static_cast<uint16_t>(-kCameraAcrossLimit)), Dn(0));
    sub<W>(AbsW(ram::kAcrossScroll), Dn(0));
    subi<W>(kCameraLead, Dn(1));
    btst(Imm(4), AbsW(ram::kGameState));
    if (!beq()) addi<W>(kKickoffLead, Dn(1));
    sub<W>(AbsW(ram::kAlongScroll), Dn(1));
    dead_zone(0);
    dead_zone(1);
    {
        Span span;
        move<W>(Dn(0), Dn(2));
        or_<W>(Dn(1), Dn(2));
    }
    if (beq()) {
        movem_from<L>(PostInc(7), kD0 | kD1 | kD2);
        return rts();
    }
    pan(1, ram::kAlongScroll);
    pan(0, ram::kAcrossScroll);
    // The result flags come from the cartridge's second byte.
    tst<B>(AbsW(rom::kCartridgeSecondByte));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2);
    rts();
}

// Returns past its caller.
void func_01E33C(void) {
    addq<L>(4, An(7));
    rts();
}

// The aimed pass: caught when it comes down low within 24 of the target on
// both axes, dead when it reaches the ground first.
void func_01E350(void) {
    if (bsr_w(0x01E350, at_01E7BC)) return;
    tst<W>(Disp(1, obj::kVelocityUp));
    if (b_to(kPl, at_01B672)) return;
    cmpi<W>(kCatchHeight, Disp(1, obj::kHeight));
    if (b_to(kGe, at_01B672)) return;
    move<W>(AbsW(ram::kPassTarget), Dn(0));
    {
        Span span;
        seq::object_record(0, 0);
    }
    if (!outside_window(obj::kAcross, ram::kBallObject + obj::kAcross) &&
        !outside_window(obj::kAlong, ram::kBallObject + obj::kAlong)) {
        move<W>(Imm(kCatchSound), PreDec(7));
        if (bsr_w(0x01E3A4, at_01C128)) return;
        move<W>(Disp(0, obj::kIndex), Dn(0));
        if (!beq()) {
            cmpi<W>(11, Dn(0));
            if (!beq()) bclr(Imm(obj::kMayHandOff), Disp(0, obj::kFlagsB));
        }
        clr<W>(AbsW(ram::kResultCode));
        move<B>(Disp(0, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
        move<W>(Imm(10), Disp(1, obj::kHeight));
        bset(Imm(obj::kContactMode), Disp(1, obj::kFlagsA));
        move<W>(AbsW(ram::kPassTarget), Dn(0));
        move<W>(Dn(0), AbsW(ram::kBallState));
        move<W>(Disp(0, obj::kAlong), AbsW(ram::kPlayPosition));
        return bra_to(at_01D4AA);
    }
    tst<W>(Disp(1, obj::kHeight));
    if (b_to(kPl, at_01B672)) return;
    if (bsr_w(0x01E3F0, at_01E6C4)) return;
    bra_to(at_01E14C);
}

// The drift of a kicked ball: the field's drift vector pushes it.
void func_01E77C(void) {
    move<W>(AbsW(ram::kWind), Dn(0));
    if (b_to(kMi, at_01B672)) return;
    btst(Imm(6), AbsW(ram::kGameState));
    if (!beq()) eori<W>(4, Dn(0));
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kDirectionVectorTable), An(0));
        adda<W>(Dn(0), An(0));
    }
    move<W>(PostInc(0), Dn(0));
    muls(Imm(kDriftStrength), Dn(0));
    add<W>(Dn(0), Disp(1, obj::kVelocityAcross));
    move<W>(Ind(0), Dn(0));
    muls(Imm(kDriftStrength), Dn(0));
    add<W>(Dn(0), Disp(1, obj::kVelocityAlong));
    rts();
}

// The flight step: position, gravity, flight time, the far limit and the
// ball's frame.
void func_01E7BC(void) {
    fly(obj::kVelocityAcross, obj::kAcross);
    fly(obj::kVelocityAlong, obj::kAlong);
    fly(obj::kVelocityUp, obj::kHeight);
    {
        Span span;
        move<W>(Dn(7), Dn(0));
        lsl<W>(Imm(6), Dn(0));
    }
    sub<W>(Dn(0), Disp(1, obj::kVelocityUp));
    sub<W>(Dn(7), AbsW(ram::kFlightTime));
    cmpi<W>(kFarLimit, Disp(1, obj::kAlong));
    if (!blt()) move<W>(Imm(kFarReturn), Disp(1, obj::kVelocityAlong));
    sub<W>(Dn(7), Disp(1, obj::kFrameStep));
    if (b_to(kPl, at_01B672)) return;
    addq<W>(kFrameSteps, Disp(1, obj::kFrameStep));
    addq<W>(1, Disp(1, obj::kFrameIndex));
    btst(Imm(4), Disp(1, obj::kFlagsA));
    if (!beq()) {
        andi<W>(3, Disp(1, obj::kFrameIndex));
        move<W>(Disp(1, obj::kFacing), Disp(1, kFollowerOffset + obj::kSteer));
        return rts();
    }
    andi<W>(1, Disp(1, obj::kFrameIndex));
    move<W>(Disp(1, obj::kSteer), Disp(1, kFollowerOffset + obj::kSteer));
    move<W>(Disp(1, obj::kSteer), Dn(0));
    andi<W>(3, Dn(0));
    cmpi<W>(2, Dn(0));
    if (beq()) {
        // Frames that follow the ball's pitch.
        moveq(1, Dn(0));
        tst<W>(Disp(1, obj::kVelocityAcross));
        if (bmi()) moveq(3, Dn(0));
        move<W>(Disp(1, obj::kVelocityUp), Dn(1));
        if (bmi()) {
            {
                Span span;
                eori<W>(2, Dn(0));
                neg<W>(Dn(1));
            }
        }
        cmpi<W>(kSteepFall, Dn(1));
        if (ble()) moveq(2, Dn(0));
        move<W>(Dn(0), Disp(1, obj::kFacing));
        return rts();
    }
    move<W>(Dn(0), Disp(1, obj::kFacing));
    tst<W>(Disp(1, obj::kVelocityAlong));
    if (bmi()) eori<W>(2, Disp(1, obj::kFrameIndex));
    tst<W>(Disp(1, obj::kVelocityUp));
    if (b_to(kPl, at_01B672)) return;
    eori<W>(2, Disp(1, obj::kFrameIndex));
    rts();
}

}  // extern "C"
