// Play sequencing and the end of a play: ROM $01D990-$01DE05.
//
// The sequencing step runs first in every game step. Between plays it
// counts play_timer down, runs the rules' after-play step at the threshold
// and, once the timer is out and no banner shows, the between-play decision
// and the selection of the next play. In live play it watches the carrier
// (the line of scrimmage, a wide run, his own end zone, the furthest point,
// the bounds) and runs on into the goal-line check and the whistle, whose
// endings set the timers the wind-down counts.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kGoalLine = 400;
constexpr int16_t kEndZoneStop = -392;  // the countdown stops once the ball is this far out
constexpr int16_t kWideRun = 56;
constexpr int16_t kCarriedBound = 328;
constexpr int16_t kLooseBound = 336;
constexpr int16_t kEndLine = 480;
constexpr uint16_t kDeadBall = 0xFFE3;    // -29
constexpr uint16_t kAimedPass = 0xFFF3;   // -13
constexpr uint16_t kKickedBall = 0xFFE7;  // -25
constexpr uint8_t kButtonActionBehaviour = 25;
constexpr uint8_t kGoalLineBehaviour = 20;
constexpr uint8_t kPursuitBehaviour = 27;

const AbsW kGameState(ram::kGameState);
const AbsW kPlayFlags(ram::kPlayFlags);
const AbsW kMenuFlags(ram::kMenuFlags);
const AbsW kOutcomeFlags(ram::kOutcomeFlags);
const AbsW kPlayTimer(ram::kPlayTimer);
const AbsW kThreshold(ram::kAfterPlayThreshold);
const AbsW kCountdown(ram::kGoalLineCountdown);
const AbsW kBallState(ram::kBallState);
const AbsW kBallAcross(ram::kBallObject + obj::kAcross);
const AbsW kBallAlong(ram::kBallObject + obj::kAlong);
const AbsW kBallHeading(ram::kBallObject + obj::kFacing);
const AbsW kCrowd(ram::kCrowdLevel);

bool sound(uint32_t site, Target routine, uint16_t number) {
    move<W>(Imm(number), PreDec(7));
    return bsr_w(site, routine);
}

// A0 = the record of the object ball_state names; D0 is changed.
void carrier_record() {
    move<W>(kBallState, Dn(0));
    {
        Span span;
        seq::object_record(0, 0);
    }
}

void set_timers(uint16_t timer, uint16_t threshold) {
    move<W>(Imm(timer), kPlayTimer);
    move<W>(Imm(threshold), kThreshold);
}

}  // namespace

extern "C" {

// The sequencing step of every game step.
void func_01D990(void) {
    btst(Imm(2), kGameState);
    if (bne()) return rts();
    tst<W>(kPlayTimer);
    if (!beq()) {
        subq<W>(1, kPlayTimer);
        if (beq()) {
            tst<W>(AbsW(ram::kBannerTime));
            if (bmi()) {
                if (bsr_w(0x01D9B2, at_01A30A)) return;
                tst<W>(AbsW(ram::kBannerTime));
                if (bmi()) return jmp_l(at_00F7D8);
            }
            move<W>(Imm(1), kPlayTimer);  // held while a banner shows
        }
        move<W>(kPlayTimer, Dn(0));
        cmp<W>(kThreshold, Dn(0));
        if (!bgt()) {
            if (jsr_l(0x01D9D6, at_01A81A)) return;
            bset(Imm(2), AbsW(ram::kRecordingFlags));
            move<B>(Imm(0xFF), kThreshold);
            if (sound(0x01D9E8, at_01C128, 3)) return;
        }
    } else {
        btst(Imm(0), kPlayFlags);
        if (beq()) {
            tst<W>(kBallState);
            if (!bmi()) {
                move<W>(kBallAlong, Dn(0));
                cmp<W>(AbsW(ram::kBallSpot), Dn(0));
                if (bgt()) {
                    if (bsr_w(0x01DA0E, at_01DD92)) return;
                } else {
                    bool wide_test = true;
                    btst(Imm(0), kMenuFlags);
                    if (bne()) wide_test = false;
                    else {
                        btst(Imm(4), kMenuFlags);
                        if (bne()) wide_test = false;
                    }
                    if (wide_test) {
                        move<W>(kBallAcross, Dn(0));
                        sub<W>(AbsW(ram::kBallSpotAcross), Dn(0));
                        bool wide = false;
                        cmpi<W>(kWideRun, Dn(0));
                        if (bgt()) wide = true;
                        else {
                            cmpi<W>(static_cast<uint16_t>(-kWideRun), Dn(0));
                            if (ble()) wide = true;
                        }
                        if (wide) {
                            if (bsr_w(0x01DA42, at_01DDBE)) return;
                        }
                    }
                }
            }
        }
    }
    btst(Imm(2), kPlayFlags);
    if (bne()) return rts();
    btst(Imm(3), kGameState);
    if (bne()) return rts();
    tst<W>(kBallState);
    if (b_to(kMi, at_01DBCE)) return;
    tst<W>(kCountdown);
    if (!bmi()) {
        sub<W>(Dn(7), kCountdown);
        if (bmi()) {
            cmpi<W>(static_cast<uint16_t>(-kGoalLine), kBallAlong);
            if (ble()) {
                // Held in his own end zone: the play ends there.
                bset(Imm(4), kPlayFlags);
                bset(Imm(5), kGameState);
                move<W>(Imm(30), kThreshold);
                move<W>(Imm(60), kPlayTimer);
                return bra_to(at_01D990);
            }
        } else {
            cmpi<W>(static_cast<uint16_t>(kEndZoneStop), kBallAlong);
            if (!blt()) move<B>(Imm(0xFF), kCountdown);
        }
    }
    tst<W>(AbsW(ram::kReceptionCountdown));
    if (!bmi()) sub<W>(Dn(7), AbsW(ram::kReceptionCountdown));
    // The furthest point: backward runs (headings 3-5) move it back too.
    move<W>(kBallAlong, Dn(0));
    bool store = false;
    cmpi<W>(2, kBallHeading);
    if (bgt()) {
        cmpi<W>(6, kBallHeading);
        if (blt()) store = true;
    }
    if (!store) {
        cmp<W>(AbsW(ram::kPlayPosition), Dn(0));
        if (!blt()) store = true;
    }
    if (store) move<W>(Dn(0), AbsW(ram::kPlayPosition));
    cmpi<W>(kCarriedBound, kBallAcross);
    if (b_to(kGt, at_01DBF8)) return;
    cmpi<W>(static_cast<uint16_t>(-kCarriedBound), kBallAcross);
    if (b_to(kLt, at_01DBF8)) return;
    cmpi<W>(static_cast<uint16_t>(-kEndLine), kBallAlong);
    if (b_to(kLt, at_01DC0A)) return;
    cmpi<W>(kEndLine, kBallAlong);
    if (b_to(kGt, at_01DC0A)) return;
    btst(Imm(5), kPlayFlags);
    if (!beq()) {
        carrier_record();
        move<W>(Disp(0, obj::kSlotOffset), Dn(0));
        cmpi<B>(kButtonActionBehaviour, Idx(0, obj::kQueue, Dn(0)));
        if (beq()) return rts();
        if (bsr_w(0x01DB22, at_02116E)) return;
    }
    fall_to(at_01DB26);
}

// The goal line at +400 reached in live play.
void func_01DB26(void) {
    btst(Imm(5), kPlayFlags);
    if (bne()) return rts();
    cmpi<W>(kGoalLine, kBallAlong);
    if (blt()) return rts();
    tst<W>(kPlayTimer);
    if (bne()) return rts();
    btst(Imm(1), kGameState);
    if (beq()) {
        move<W>(Imm(85), PreDec(7));
    } else {
        move<W>(Imm(86), PreDec(7));
    }
    if (bsr_w(0x01DB54, at_01C154)) return;
    addi<W>(300, kCrowd);
    bset(Imm(0), kOutcomeFlags);
    move<W>(Imm(150), kPlayTimer);
    btst(Imm(3), kPlayFlags);
    if (beq()) {
        tst<W>(kBallState);
        if (!bmi()) {
            carrier_record();
            move<W>(Disp(0, obj::kSlotOffset), Dn(1));
            btst(Imm(obj::kAnimationFrozen), Disp(0, obj::kFlagsB));
            if (!beq()) {
                {
                    Span span;
                    addq<W>(4, Dn(1));
                    andi<W>(obj::kSlotMask, Dn(1));
                }
            } else {
                bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
            }
            move<B>(Imm(kGoalLineBehaviour), Idx(0, obj::kQueue, Dn(1)));
            move<W>(Imm(600), kPlayTimer);
        }
    }
    move<W>(kPlayTimer, kThreshold);
    subi<W>(10, kThreshold);
    bra_to(at_01DC12);
}

// Bounds of a ball nobody carries.
void func_01DBCE(void) {
    cmpi<W>(kLooseBound, kBallAcross);
    if (b_to(kGt, at_01DC0A)) return;
    cmpi<W>(static_cast<uint16_t>(-kLooseBound), kBallAcross);
    if (b_to(kLt, at_01DC0A)) return;
    cmpi<W>(static_cast<uint16_t>(-kEndLine), kBallAlong);
    if (b_to(kLt, at_01DC0A)) return;
    cmpi<W>(kEndLine, kBallAlong);
    if (b_to(kGt, at_01DC0A)) return;
    rts();
}

// A carried ball out of bounds: the goal line first.
void func_01DBF8(void) {
    if (bsr_w(0x01DBF8, at_01DB26)) return;
    btst(Imm(0), kOutcomeFlags);
    if (bne()) return rts();
    if (bsr_w(0x01DC06, at_0228CA)) return;
    fall_to(at_01DC0A);
}

// Only a live play is ended.
void func_01DC0A(void) {
    tst<W>(kPlayTimer);
    if (bne()) return rts();
    fall_to(at_01DC12);
}

// The whistle.
void func_01DC12(void) {
    bclr(Imm(0), kMenuFlags);
    bset(Imm(5), kGameState);
    bset(Imm(2), kPlayFlags);
    bset(Imm(obj::kContactMode), AbsW(ram::kBallFlags));
    move<W>(kBallAlong, AbsW(ram::kDeadBallSpot));
    btst(Imm(5), kPlayFlags);
    if (!beq()) {
        bset(Imm(2), AbsW(ram::kSeriesFlags));
        if (sound(0x01DC44, at_01C128, 2)) return;
        addi<W>(200, kCrowd);
        set_timers(120, 100);
        return rts();
    }
    tst<W>(kCountdown);
    if (!bmi()) goto own_end_zone;
    tst<W>(kPlayTimer);
    if (bne()) return rts();
    set_timers(60, 20);
    move<W>(kBallAlong, Dn(0));
    tst<W>(kBallState);
    if (bmi()) {
        cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(0));
        if (ble()) {
            btst(Imm(4), kGameState);
            if (bne()) goto own_end_zone;
            cmpi<W>(kKickedBall, kBallState);
            if (beq()) goto own_end_zone;
        }
    }
    if (bsr_w(0x01DCBA, at_01DD0C)) return;
    // Dead beyond the far goal line: the other side takes over there.
    cmpi<W>(kDeadBall, kBallState);
    if (bne()) return rts();
    move<W>(AbsW(ram::kPlayEndSpot), Dn(0));
    cmp<W>(AbsW(ram::kDeadBallSpot), Dn(0));
    if (bgt()) return rts();
    move<W>(Dn(0), AbsW(ram::kDeadBallSpot));
    cmpi<W>(kGoalLine, kBallAlong);
    if (blt()) return rts();
    btst(Imm(3), kPlayFlags);
    if (bne()) return rts();
    move<W>(AbsW(ram::kPlayEndSpot), AbsW(ram::kReferenceSpot));
    move<W>(Imm(16), AbsW(ram::kPlayCategory));
    move<W>(Imm(6), AbsW(ram::kResultCode));
    move<B>(Imm(0xFF), AbsW(ram::kCreditedPlayer));
    bset(Imm(1), kPlayFlags);
    return jmp_l(at_01B910);
own_end_zone:
    bset(Imm(4), kPlayFlags);
    move<B>(Imm(0xFF), kCountdown);
    set_timers(60, 30);
    rts();
}

// The ball dead behind the own goal line (D0 = its position along).
void func_01DD0C(void) {
    tst<W>(kCountdown);
    if (!bmi()) return rts();
    btst(Imm(4), kPlayFlags);
    if (bne()) return rts();
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(0));
    if (!blt()) return rts();
    tst<W>(kBallState);
    if (bmi()) {
        cmpi<W>(kDeadBall, kBallState);
        if (!beq()) {
            cmpi<W>(kAimedPass, kBallState);
            if (bne()) return rts();
            move<W>(kBallAlong, AbsW(ram::kPlayEndSpot));
            move<W>(Imm(kDeadBall), kBallState);
            move<W>(Imm(6), AbsW(ram::kResultCode));
            move<B>(Imm(0xFF), AbsW(ram::kCreditedPlayer));
        }
    }
    bclr(Imm(2), kMenuFlags);
    bset(Imm(5), kGameState);
    bset(Imm(6), AbsW(ram::kRecordingFlags));
    if (sound(0x01DD74, at_01C128, 13)) return;
    if (bsr_w(0x01DD78, at_0228CA)) return;
    rts();
}

// The carrier past the line of scrimmage.
void func_01DD92(void) {
    addi<W>(150, kCrowd);
    move<B>(Imm(0xFF), AbsW(ram::kMarkedPlayer));
    bclr(Imm(0), kMenuFlags);
    if (!beq()) clr<W>(AbsW(ram::kPlayCategory));
    bset(Imm(0), kPlayFlags);
    if (bsr_w(0x01DDB0, at_0228CA)) return;
    btst(Imm(4), kMenuFlags);
    if (bne()) return rts();
    fall_to(at_01DDBE);
}

// The pursuit order: behaviour 27 for the side without the ball.
void func_01DDBE(void) {
    bset(Imm(4), kMenuFlags);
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

}  // extern "C"
