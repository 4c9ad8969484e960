// Loose balls and kicks in the air: ROM $01E3F8-$01E64D (the loose ball
// with its once-per-flight pursuit, the kick judged at the goal posts, and
// the kick that turns the possession over when it reaches the line of
// scrimmage).
//
// Ball-state handlers run once per game step with A1 = the ball's record
// and D7 = the frames of the step; each flies the ball first and bounces
// it on every ground contact.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int32_t kTeamFlags = 102;  // team_record: bit 3, no pad takes the receiver
constexpr uint16_t kPursuitSpeed = 2000;
constexpr uint8_t kPursuitBehaviour = 19;
constexpr uint16_t kLandingSound = 12;
constexpr uint16_t kNoAimPoint = 20000;
constexpr int16_t kGoalPlane = 472;
constexpr int16_t kHalfWidth = 54;
constexpr int16_t kUprightInside = 47;
constexpr int16_t kCrossbarLow = 31;
constexpr int16_t kCrossbarHigh = 36;  // first height above the bar
constexpr int16_t kUprightTop = 90;
constexpr uint16_t kMissSound = 11;
constexpr uint16_t kGoodSound = 10;
constexpr uint16_t kPostSound = 2;
constexpr uint16_t kPostCrowdSound = 49;
constexpr uint16_t kGoodCall = 87;  // 88 for the second side
constexpr int16_t kOwnGoalLine = -400;

const AbsW kPlayTimer(ram::kPlayTimer);
const AbsW kGameState(ram::kGameState);
const AbsW kBallFlags(ram::kBallFlags);

bool sound(uint32_t site, uint16_t number) {
    move<W>(Imm(number), PreDec(7));
    return bsr_w(site, at_01C128);
}

// The miss: no more contacts, no good kick.
void kick_miss() {
    bset(Imm(obj::kContactMode), kBallFlags);
    bclr(Imm(5), Disp(1, obj::kFlagsA));
    if (sound(0x01E4EC, kMissSound)) return;
    rts();
}

// Off the post: back in front of the plane with a random push, the play
// live again.
void kick_post() {
    bset(Imm(obj::kContactMode), kBallFlags);
    clr<W>(kPlayTimer);
    move<W>(Imm(kGoalPlane - 1), Disp(1, obj::kAlong));
    move<W>(Imm(0x2000), Dn(0));
    if (bsr_w(0x01E55A, at_01C09C)) return;
    subi<W>(0x1000, Dn(0));
    move<W>(Dn(0), Disp(1, obj::kVelocityAcross));
    move<W>(Imm(0x1000), Dn(0));
    if (bsr_w(0x01E56A, at_01C09C)) return;
    neg<W>(Dn(0));
    move<W>(Dn(0), Disp(1, obj::kVelocityAlong));
    if (sound(0x01E578, kPostSound)) return;
    addi<W>(200, AbsW(ram::kPsgLevel));
    if (sound(0x01E586, kPostCrowdSound)) return;
    rts();
}

}  // namespace

extern "C" {

// The loose ball: the contact tests decide who takes it; the handler sends
// the side without the ball after it once it stops rising fast, and ends
// the play when it lands.
void func_01E3F8(void) {
    if (bsr_w(0x01E3F8, at_01E7BC)) return;
    tst<W>(Disp(1, obj::kHeight));
    if (!bpl()) {
        if (bsr_w(0x01E404, at_01E6C4)) return;
        move<B>(Imm(0xFF), AbsW(ram::kDisplayMarker));
        tst<W>(kPlayTimer);
        if (b_to(kNe, at_01B672)) return;
        bset(Imm(5), kGameState);
        move<W>(Imm(60), kPlayTimer);
        move<W>(Imm(30), AbsW(ram::kAfterPlayThreshold));
        bset(Imm(obj::kContactMode), Disp(1, obj::kFlagsA));
        btst(Imm(5), AbsW(ram::kOutcomeFlags));
        if (b_to(kNe, at_01B672)) return;
        if (sound(0x01E43A, kLandingSound)) return;
        return rts();
    }
    // The button action's hold word doubles as the latch: once per flight.
    tst<W>(AbsW(ram::kButtonHold));
    if (b_to(kMi, at_01B672)) return;
    cmpi<W>(kPursuitSpeed, Disp(1, obj::kVelocityUp));
    if (b_to(kGt, at_01B672)) return;
    move<B>(Imm(0xFF), AbsW(ram::kButtonHold));
    if (bsr_w(0x01E456, at_01B562)) return;
    btst(Imm(3), Disp(0, kTeamFlags));
    if (beq()) {
        move<W>(AbsW(ram::kAimObject), Dn(0));
        if (bsr_w(0x01E468, at_01D4AA)) return;
    }
    lea(AbsW(ram::kSecondTeamObjects), An(0));
    btst(Imm(1), kGameState);
    if (!beq()) lea(AbsW(ram::kFieldObjects), An(0));
    moveq(10, Dn(3));
    do {
        move<W>(Disp(0, obj::kSlotOffset), Dn(0));
        {
            Span span;
            addq<W>(4, Dn(0));
            andi<W>(obj::kSlotMask, Dn(0));
        }
        move<B>(Imm(kPursuitBehaviour), Idx(0, obj::kQueue, Dn(0)));
        btst(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
        if (beq()) {
            move<W>(Dn(0), Disp(0, obj::kSlotOffset));
            bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(3)));
    rts();
}

// The kick at the goal posts, judged once when it reaches the goal plane.
void func_01E4AE(void) {
    if (bsr_w(0x01E4AE, at_01E77C)) return;
    if (bsr_w(0x01E4B2, at_01E7BC)) return;
    tst<W>(Disp(1, obj::kHeight));
    if (!bpl()) {
        if (bsr_w(0x01E4BE, at_01E6C4)) return;
        tst<W>(kPlayTimer);
        if (b_to(kNe, at_01B672)) return;
        move<W>(Imm(120), kPlayTimer);
        move<W>(Imm(110), AbsW(ram::kAfterPlayThreshold));
        bset(Imm(5), kGameState);
        return kick_miss();
    }
    tst<W>(kPlayTimer);
    if (b_to(kNe, at_01B672)) return;
    cmpi<W>(kGoalPlane, Disp(1, obj::kAlong));
    if (b_to(kLt, at_01B672)) return;
    move<W>(Imm(120), kPlayTimer);
    move<W>(Imm(100), AbsW(ram::kAfterPlayThreshold));
    bset(Imm(5), kGameState);
    move<W>(Disp(1, obj::kAcross), Dn(0));
    if (bmi()) neg<W>(Dn(0));
    move<W>(Disp(1, obj::kHeight), Dn(1));
    cmpi<W>(kHalfWidth, Dn(0));
    if (bgt()) return kick_miss();
    cmpi<W>(kCrossbarLow, Dn(1));
    if (blt()) return kick_miss();
    cmpi<W>(kCrossbarHigh, Dn(1));
    if (blt()) return kick_post();
    cmpi<W>(kUprightInside, Dn(0));
    if (!blt()) {
        cmpi<W>(kUprightTop, Dn(1));
        if (ble()) return kick_post();
    }
    bset(Imm(obj::kContactMode), kBallFlags);
    bset(Imm(5), Disp(1, obj::kFlagsA));
    if (sound(0x01E59C, kGoodSound)) return;
    moveq(kGoodCall, Dn(0));
    btst(Imm(1), kGameState);
    if (!beq()) moveq(kGoodCall + 1, Dn(0));
    move<W>(Dn(0), PreDec(7));
    if (bsr_w(0x01E5B2, at_01C154)) return;
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
    {
        Span span;
        moveq(1, Dn(0));
        moveq(72, Dn(1));
    }
    bra_to(at_01B19E);
}

// The kick with a turnover: once the ball reaches the line of scrimmage in
// live play the receiving side has it, and its nearest player goes after
// the ball.
void func_01E5C8(void) {
    if (bsr_w(0x01E5C8, at_01E608)) return;
    tst<W>(kPlayTimer);
    if (b_to(kNe, at_01B672)) return;
    move<W>(Disp(1, obj::kAlong), Dn(0));
    cmp<W>(AbsW(ram::kBallSpot), Dn(0));
    if (b_to(kLt, at_01B672)) return;
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
    bset(Imm(1), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
    if (bsr_w(0x01E5F4, at_01B910)) return;
    // The change of possession mirrors the field but not the aim point.
    neg<W>(AbsW(ram::kAimPointAcross));
    neg<W>(AbsW(ram::kAimPointAlong));
    clr<W>(AbsW(ram::kDisplayMarker));
    bra_to(at_01F600);
}

// The kick's flight: on the first ground contact the aim point is given up
// (and everybody falls back during a free kick); every contact bounces.
void func_01E608(void) {
    if (bsr_w(0x01E608, at_01E77C)) return;
    if (bsr_w(0x01E60C, at_01E7BC)) return;
    tst<W>(Disp(1, obj::kHeight));
    if (b_to(kPl, at_01B672)) return;
    cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
    if (!beq()) {
        move<W>(Imm(kNoAimPoint), AbsW(ram::kAimPointAcross));
        btst(Imm(4), kGameState);
        if (!beq()) {
            if (bsr_w(0x01E632, at_01F6A8)) return;
        }
    }
    move<B>(Imm(0xFF), AbsW(ram::kDisplayMarker));
    cmpi<W>(static_cast<uint16_t>(kOwnGoalLine), Disp(1, obj::kAlong));
    if (!bgt()) bset(Imm(1), AbsW(ram::kSeriesFlags));
    bra_to(at_01E6C4);
}

}  // extern "C"
