// The ball, object 23 and the ball carrier: ROM $01DE06-$01E263.
//
// While nobody holds the ball, object 0's pass of the frame loop runs the
// handler of the ball's state, the ball's contacts and object 23. While a
// player holds it, his pass makes the ball follow him and resolves a hit
// he takes: he stays up, goes down (both players fall, a hit sound), loses
// the ball in a live fumble, or the ball is ruled dead where it lies.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kLooseBall = 0xFFEF;
constexpr uint16_t kDeadBall = 0xFFE3;
constexpr uint16_t kNoAimPoint = 20000;
constexpr uint16_t kTackleRange = 140;
constexpr int16_t kNearSpotLimit = 360;  // a wide range only up to here
constexpr int16_t kNearSpotDepth = 16;
constexpr uint16_t kKnockedHeight = 13;
constexpr uint16_t kKnockedRise = 0x0800;
constexpr int16_t kHardHit = 55;
constexpr uint16_t kFirstHitSound = 35;
constexpr uint16_t kHitSounds = 6;
constexpr uint8_t kFallBehaviour = 23;
constexpr uint8_t kStopBehaviour = 24;
constexpr uint8_t kActionBehaviour = 25;
constexpr uint8_t kTakeAwayBehaviour = 33;

const AbsW kBallState(ram::kBallState);
const AbsW kPlayFlags(ram::kPlayFlags);
const AbsW kMenuFlags(ram::kMenuFlags);
const AbsW kOutcomeFlags(ram::kOutcomeFlags);
const AbsW kPlayTimer(ram::kPlayTimer);

// A0 = the handler of state word D0 from the table (D0 becomes its offset).
void state_handler() {
    {
        Span span;
        not_<W>(Dn(0));
        lea(AbsL(rom::kBallStateHandlerTable), An(0));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
}

bool sound(uint32_t site, uint16_t number) {
    move<W>(Imm(number), PreDec(7));
    return bsr_w(site, at_01C128);
}

// The ball knocked up out of the carrier's hands.
void knock_up() {
    move<W>(Imm(kKnockedHeight), AbsW(ram::kBallObject + obj::kHeight));
    move<W>(Imm(kKnockedRise), AbsW(ram::kBallObject + obj::kVelocityUp));
}

// F (in D0) grows twice by the carrier's hands, in the low byte alone.
void add_hands_twice() {
    add<B>(Disp(3, obj::kHands), Dn(0));
    add<B>(Disp(3, obj::kHands), Dn(0));
}

}  // namespace

extern "C" {

// The ball step, in object 0's pass only.
void func_01DE06(void) {
    tst<W>(Dn(6));
    if (bne()) return rts();
    state_handler();
    lea(AbsW(ram::kBallObject), An(1));
    if (jsr(0x01DE2C, Ind(0))) return;
    movem_to<L>(kD6 | kA3, PreDec(7));
    {
        Span span;
        lea(AbsW(ram::kBallObject), An(3));
        moveq(22, Dn(6));
    }
    if (bsr_w(0x01DE38, at_020DB4)) return;
    movem_from<L>(PostInc(7), kD6 | kA3);
    fall_to(at_01DE40);
}

// Object 23's step: its own state's handler, then its contacts.
void func_01DE40(void) {
    movem_to<L>(kD6 | kA3, PreDec(7));
    lea(AbsW(ram::kFollowerObject), An(3));
    move<W>(Disp(3, obj::kAcross), Disp(3, obj::kSavedAcross));
    move<W>(Disp(3, obj::kAlong), Disp(3, obj::kSavedAlong));
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    state_handler();
    if (jsr(0x01DE62, Ind(0))) return;
    moveq(23, Dn(6));
    if (bsr_w(0x01DE66, at_020DB4)) return;
    movem_from<L>(PostInc(7), kD6 | kA3);
    rts();
}

// Puts the record at A3 on the ball.
void func_01DE70(void) {
    move<W>(AbsW(ram::kBallObject + obj::kAcross), Disp(3, obj::kAcross));
    move<W>(AbsW(ram::kBallObject + obj::kAlong), Disp(3, obj::kAlong));
    addq<W>(1, Disp(3, obj::kAlong));
    move<W>(AbsW(ram::kBallObject + obj::kHeight), Disp(3, obj::kHeight));
    if (bmi()) return rts();
    clr<W>(Disp(3, obj::kHeight));
    move<W>(Disp(3, obj::kSteer), Disp(3, obj::kFacing));
    rts();
}

// The ball carrier's pass.
void func_01DE94(void) {
    move<W>(kBallState, Dn(0));
    if (b_to(kMi, at_01DE06)) return;
    cmp<W>(Dn(6), Dn(0));
    if (bne()) return rts();
    if (bsr_w(0x01DEA2, at_01DE40)) return;
    lea(AbsW(ram::kBallObject), An(1));
    move<W>(Disp(3, obj::kAcross), Disp(1, obj::kAcross));
    move<W>(Disp(3, obj::kVelocityAcross), Disp(1, obj::kVelocityAcross));
    move<W>(Disp(3, obj::kAlong), Disp(1, obj::kAlong));
    move<W>(Disp(3, obj::kVelocityAlong), Disp(1, obj::kVelocityAlong));
    move<W>(Imm(0xFFFF), Disp(1, obj::kHeight));
    tst<W>(Disp(3, obj::kHitCounter));
    if (beq()) return rts();
    btst(Imm(1), kOutcomeFlags);
    if (bne()) return rts();
    btst(Imm(6), kOutcomeFlags);
    if (bne()) return rts();
    move<W>(Disp(3, obj::kMatched), Dn(0));
    {
        Span span;
        seq::object_record(0, 2);
        move<W>(Imm(kTackleRange), Dn(0));
    }
    // Near the line of scrimmage, before any change of hands, a hit is
    // decided four times less often.
    cmpi<W>(kNearSpotLimit, Disp(3, obj::kAlong));
    if (!bgt()) {
        move<W>(Disp(3, obj::kAlong), Dn(1));
        sub<W>(AbsW(ram::kBallSpot), Dn(1));
        cmpi<W>(kNearSpotDepth, Dn(1));
        if (!bgt()) {
            btst(Imm(1), kPlayFlags);
            if (beq()) {
                btst(Imm(0), kMenuFlags);
                if (beq()) lsl<W>(Imm(2), Dn(0));
            }
        }
    }
    if (bsr_w(0x01DF1C, at_01C09C)) return;
    move<W>(Disp(3, obj::kSlotOffset), Dn(1));
    cmpi<B>(kStopBehaviour, Idx(3, obj::kQueue, Dn(1)));
    if (beq()) goto stop;
    moveq(16, Dn(1));
    sub<B>(Disp(3, obj::kAccuracy), Dn(1));
    btst(Imm(0), kMenuFlags);
    if (!beq()) {
        btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
        if (!beq()) addq<W>(5, Dn(1));
    }
    add<B>(Disp(2, obj::kAccuracy), Dn(1));
    {
        Span span;
        add<W>(Dn(1), Dn(1));
        cmp<W>(Dn(1), Dn(0));
    }
    if (bgt()) return rts();
    bclr(Imm(2), kMenuFlags);
    tst<W>(kPlayTimer);
    if (bne()) goto stop;
    tst<W>(AbsW(ram::kReceptionCountdown));
    if (bmi()) {
        moveq(110, Dn(0));
        sub<W>(Disp(3, obj::kHitCounter), Dn(0));
        add_hands_twice();
        cmpi<W>(10, Dn(0));
        if (ble()) moveq(10, Dn(0));
        if (bsr_w(0x01DFF4, at_01C09C)) return;
        tst<W>(Dn(0));
        if (bne()) goto stop;
        knock_up();
        if (bsr_w(0x01E00A, at_01E6D0)) return;
        return bra_to(at_01E14C);
    }
    moveq(55, Dn(0));
    sub<W>(AbsW(ram::kReceptionCountdown), Dn(0));
    sub<W>(Disp(3, obj::kHitCounter), Dn(0));
    add_hands_twice();
    cmpi<W>(2, Dn(0));
    if (blt()) moveq(2, Dn(0));
    if (bsr_w(0x01DF88, at_01C09C)) return;
    tst<W>(Dn(0));
    if (bne()) goto stop;
    // A live fumble.
    bclr(Imm(obj::kContactMode), AbsW(ram::kBallFlags));
    knock_up();
    move<W>(Imm(kNoAimPoint), AbsW(ram::kAimPointAcross));
    if (bsr_w(0x01DFAA, at_01E6D0)) return;
    if (bsr_w(0x01DFAE, at_01F6A8)) return;
    move<W>(Imm(kLooseBall), kBallState);
    btst(Imm(3), kPlayFlags);
    if (beq()) {
        {
            Span span;
            moveq(-1, Dn(0));
            moveq(60, Dn(1));
        }
        if (bsr_w(0x01DFC8, at_01B19E)) return;
    }
    if (sound(0x01DFD0, 2)) return;
    addi<W>(200, AbsW(ram::kCrowdLevel));
    return rts();
stop:
    if (bsr_w(0x01E012, at_0228CA)) return;
    tst<W>(kPlayTimer);
    if (beq()) {
        move<B>(Imm(0xFF), AbsW(ram::kHandoffPlayer));
        bset(Imm(6), kOutcomeFlags);
        bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
        return bra_to(at_01E1B0);
    }
    // After the play: only a take-away, or an action on a standing carrier.
    move<W>(Disp(2, obj::kSlotOffset), Dn(0));
    cmpi<B>(kTakeAwayBehaviour, Idx(2, obj::kQueue, Dn(0)));
    if (b_to(kEq, at_01E1B0)) return;
    cmpi<B>(kActionBehaviour, Idx(2, obj::kQueue, Dn(0)));
    if (bne()) return rts();
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    tst<B>(Idx(3, obj::kQueue, Dn(0)));
    if (b_to(kEq, at_01E1B0)) return;
    rts();
}

// The carrier brought down: the play is over after 120 steps, longer when
// the play's marked player went down.
void func_01E096(void) {
    const uint16_t kAll = 0x7FFF;
    movem_to<L>(kAll, PreDec(7));
    move<W>(Imm(120), kPlayTimer);
    bclr(Imm(0), kMenuFlags);
    if (!beq()) {
        move<W>(Disp(3, obj::kIndex), Dn(0));
        cmp<W>(AbsW(ram::kMarkedPlayer), Dn(0));
        if (beq()) {
            cmpi<W>(1, Disp(3, 122));
            if (!bgt()) {
                move<W>(Imm(1000), kPlayTimer);
                move<W>(Imm(280), Disp(3, obj::kState));
                move<W>(Disp(3, obj::kMatched), Dn(0));
                {
                    Span span;
                    seq::object_record(0, 0);
                }
                move<W>(Imm(30), Disp(0, obj::kState));
                move<W>(Disp(0, obj::kSlotOffset), Dn(0));
                {
                    Span span;
                    addq<W>(4, Dn(0));
                    andi<W>(obj::kSlotMask, Dn(0));
                }
                move<B>(Imm(20), Idx(0, obj::kQueue, Dn(0)));
                {
                    Span span;
                    addq<W>(4, Dn(0));
                    andi<W>(obj::kSlotMask, Dn(0));
                }
                clr<W>(Idx(0, obj::kQueue, Dn(0)));
                move<B>(Disp(0, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
                move<W>(Imm(3), AbsW(ram::kResultCode));
                move<W>(Imm(4), AbsW(ram::kPlayCategory));
                {
                    Span span;
                    moveq(1, Dn(0));
                    moveq(62, Dn(1));
                }
                if (bsr_w(0x01E10E, at_01B19E)) return;
            }
        }
    }
    move<W>(kPlayTimer, Dn(0));
    subi<W>(30, Dn(0));
    move<W>(Dn(0), AbsW(ram::kAfterPlayThreshold));
    move<W>(AbsW(ram::kPlayPosition), Dn(0));
    cmp<W>(Disp(3, obj::kAlong), Dn(0));
    if (!bgt()) move<W>(Disp(3, obj::kAlong), Dn(0));
    move<W>(Dn(0), AbsW(ram::kPlayEndSpot));
    if (bsr_w(0x01E132, at_01DD0C)) return;
    btst(Imm(1), kPlayFlags);
    if (!beq()) bset(Imm(5), AbsW(ram::kGameState));
    movem_from<L>(PostInc(7), kAll);
    rts();
}

// The ball dead where it lies; the banner's block follows the call and the
// code behind it runs in the interpreter.
void func_01E14C(void) {
    bclr(Imm(5), kPlayFlags);
    lea(AbsW(ram::kBallObject), An(1));
    move<W>(Disp(1, obj::kAlong), AbsW(ram::kPlayEndSpot));
    move<W>(Imm(kDeadBall), Disp(1, obj::kSpeedClass));
    if (bsr_w(0x01E164, at_0228CA)) return;
    move<B>(Imm(0xFF), AbsW(ram::kMarkedPlayer));
    bclr(Imm(0), kMenuFlags);
    bclr(Imm(2), kMenuFlags);
    bclr(Imm(obj::kContactMode), Disp(1, obj::kFlagsA));
    move<W>(Imm(kNoAimPoint), AbsW(ram::kAimPointAcross));
    if (bsr_w(0x01E184, at_01F6A8)) return;
    if (bsr_w(0x01E188, at_022518)) return;
    // The banner came back in front of its block: the block's words run as
    // code up to the text's first byte.
    ori<B>(0x5A, Dn(2));
    ori<B>(0x0E, Dn(4));
    recomp_illegal(rom::kDeadBallBanner + 8, 0xFD0E);
}

// The hit sound of a tackle: a hard one for a hit counter of 55 and up.
void func_01E1B0(void) {
    cmpi<W>(static_cast<uint16_t>(kHardHit), Disp(3, obj::kHitCounter));
    if (!blt()) {
        btst(Imm(7), AbsW(ram::kSeriesFlags));
        if (beq()) {
            move<W>(Disp(3, obj::kHitCounter), Dn(0));
            andi<W>(2, Dn(0));
            move<W>(PcIdx(rom::kHardHitSounds, Dn(0)), PreDec(7));
            if (bsr_w(0x01E1D6, at_01C128)) return;
            return bra_to(at_01E1E6);
        }
    }
    if (bsr_w(0x01E1E2, at_01E22E)) return;
    fall_to(at_01E1E6);
}

// Both players of the tackle go down.
void func_01E1E6(void) {
    movea<L>(An(3), An(0));
    if (bsr_s(0x01E1E8, at_01E1F8)) return;
    move<W>(Disp(3, obj::kMatched), Dn(0));
    {
        Span span;
        seq::object_record(0, 0);
    }
    fall_to(at_01E1F8);
}

// The object at A0 falls (unless he is stopping or acting), then waits.
void func_01E1F8(void) {
    move<W>(Disp(0, obj::kSlotOffset), Dn(0));
    cmpi<B>(kActionBehaviour, Idx(0, obj::kQueue, Dn(0)));
    if (!beq()) {
        cmpi<B>(kStopBehaviour, Idx(0, obj::kQueue, Dn(0)));
        if (!beq()) {
            move<B>(Imm(kFallBehaviour), Idx(0, obj::kQueue, Dn(0)));
            bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
        }
    }
    bset(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
    {
        Span span;
        addq<W>(4, Dn(0));
        andi<W>(obj::kSlotMask, Dn(0));
    }
    clr<W>(Idx(0, obj::kQueue, Dn(0)));
    rts();
}

// An ordinary hit sound, never the same one twice in a row.
void func_01E22E(void) {
    move<L>(Dn(0), PreDec(7));
    addi<W>(100, AbsW(ram::kCrowdLevel));
    moveq(5, Dn(0));
    if (bsr_w(0x01E23C, at_01C09C)) return;
    addq<W>(1, Dn(0));
    add<W>(AbsW(ram::kHitSoundIndex), Dn(0));
    cmpi<W>(kHitSounds - 1, Dn(0));
    if (bhi()) subq<W>(kHitSounds, Dn(0));
    move<W>(Dn(0), AbsW(ram::kHitSoundIndex));
    addi<W>(kFirstHitSound, Dn(0));
    move<W>(Dn(0), PreDec(7));
    if (bsr_w(0x01E25C, at_01C128)) return;
    move<L>(PostInc(7), Dn(0));
    rts();
}

}  // extern "C"
