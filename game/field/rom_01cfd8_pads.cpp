// The pads in live play: ROM $01CFD8-$01D5EF.
//
// The per-pad step is called with two routine addresses behind its call:
// the first runs for a pad of the side in possession (the offence step),
// the second for the other side (the defence step); the step returns behind
// both. The offence and defence steps end in the routine that serves the
// pad's press: an action put in front of the player's behaviour queue, the
// marked player's button action, the hand-off, the aim, a switch to another
// player, or plain movement.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kInlineRoutines = 8;  // the two routine longs behind the call
constexpr int kSideTwoHasBall = 1;       // bit of game_state_block $FFDC58
constexpr int kStartBit = 7;

constexpr int kSelectionRunning = 3;  // bit of $FFDC58: plays are being chosen
constexpr int kKickoff = 4;
constexpr int kRefreshRequested = 0;
constexpr int kBButton = 4, kCButton = 5, kAButton = 6;
constexpr int kNoDirection = 3;       // bit of the translated pad byte
constexpr int16_t kActionReach = 96;  // how far ahead of the ball a button still acts
constexpr uint16_t kPressFrames = 6;  // the carrier's B press before it counts as long
constexpr uint16_t kGoalLineArm = 60;
constexpr uint16_t kHandOffFrame = 120;     // $FFDC6A: the later receiver from here on
constexpr uint32_t kHandOffReach = 0x3100;  // 112 squared
constexpr uint16_t kButtonAction = 15;
constexpr uint16_t kAimStep = 8;
constexpr int16_t kAimBand = 120;
constexpr uint16_t kNoAimPoint = 20000;
constexpr uint16_t kDefenceTakeAway = 33;
constexpr uint16_t kFieldSearchOffset = 16;  // the defence looks ahead of the ball
constexpr uint16_t kHardImpact = 15;         // above it a marked player's hit sounds

const AbsW kGameState(ram::kGameState);
const AbsW kMenuFlags(ram::kMenuFlags);
const AbsW kPlayFlags(ram::kPlayFlags);
const AbsW kBallState(ram::kBallState);
const AbsW kBallAlong(ram::kBallObject + obj::kAlong);

// D2 = the player's +36 ahead of the ball's; true when it is beyond the reach
// of the buttons.
bool beyond_action_reach() {
    move<W>(Disp(3, obj::kAlong), Dn(2));
    sub<W>(kBallAlong, Dn(2));
    cmpi<W>(static_cast<uint16_t>(kActionReach), Dn(2));
    return bgt();
}

// RTS into the routine address on top of the stack: the routine runs with
// the pad step's continuation as its return address.
bool rts_into_pad_routine() {
    const uint32_t routine = m68k_read32(g_cpu.A[7]);
    recomp_sp_add(4);
    return recomp_call_dynamic(rom::kPadStepReturn - 4, rom::kPadStepReturn, routine, kCyclesRts);
}

// The side lookups: Z clear when some controller plays side k.
void side_lookup(uint16_t side) {
    for (uint32_t port = 0; port < 4; ++port) {
        cmpi<W>(side, AbsW(ram::kControllerSides + 2 * port));
        if (port < 3 && beq()) break;
    }
    fall_to(at_01D0AC);
}

// A pad action: the slot in front of the current one becomes current with
// the behaviour (and, unless parameter is negative, its parameter byte).
enum Parameter : int { kNoParameter = -1, kHeadingByte = -2 };
void push_action(uint8_t behaviour, int parameter) {
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    subq<W>(4, Dn(0));
    andi<W>(obj::kSlotMask, Dn(0));
    move<W>(Dn(0), Disp(3, obj::kSlotOffset));
    move<B>(Imm(behaviour), Idx(3, obj::kQueue, Dn(0)));
    if (parameter == kHeadingByte)
        move<B>(Disp(3, obj::kFacingLow), Idx(3, obj::kSlotParam1, Dn(0)));
    else if (parameter >= 0)
        move<B>(Imm(static_cast<uint32_t>(parameter)), Idx(3, obj::kSlotParam1, Dn(0)));
}
void mark_busy() {
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    rts();
}

// A defender's action in D1 in front of the queue; he is not made busy.
void queue_defence_action() {
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    subq<W>(4, Dn(0));
    andi<W>(obj::kSlotMask, Dn(0));
    move<W>(Dn(0), Disp(3, obj::kSlotOffset));
    move<B>(Dn(1), Idx(3, obj::kQueue, Dn(0)));
    move<B>(Disp(3, obj::kFacingLow), Idx(3, obj::kSlotParam1, Dn(0)));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

}  // namespace

extern "C" {

// One pad's step: no controller, nothing; Start (outside a palette fade)
// asks for the in-play menu; then the routine for the pad's side.
void func_01CFD8(void) {
    addq<L>(kInlineRoutines, Ind(7));
    {
        Span span;
        lea(AbsW(ram::kControllerSides), An(0));
        adda<W>(Dn(4), An(0));
        adda<W>(Dn(4), An(0));
    }
    tst<W>(Ind(0));
    if (beq()) return rts();
    if (bsr_w(0x01CFE8, at_01C250)) return;
    btst(Imm(kStartBit), Dn(1));
    if (!beq()) {
        tst<W>(AbsW(ram::kPaletteFadeCounter));
        if (bmi()) {
            move<W>(Dn(4), AbsW(ram::kMenuPad));
            if (jsr_l(0x01D000, at_00EF3E)) return;
        }
    }
    btst(Imm(kSideTwoHasBall), kGameState);
    if (beq()) cmpi<W>(1, Ind(0));
    else cmpi<W>(2, Ind(0));
    const bool offence = beq();
    move<L>(An(0), PreDec(7));
    movea<L>(Disp(7, 4), An(0));
    move<L>(Disp(0, offence ? -8 : -4), PreDec(7));
    movea<L>(Disp(7, 4), An(0));
    if (rts_into_pad_routine()) return;
    addq<L>(4, An(7));  // the copy of A0 is dropped, not reloaded
    rts();
}

// Does a controller play the side in possession?
void func_01D04E(void) {
    btst(Imm(kSideTwoHasBall), kGameState);
    if (b_to(kEq, at_01D088)) return;
    bra_to(at_01D058);
}

// Is any controller on side 2?
void func_01D058(void) { side_lookup(2); }

// Does a controller play the side not in possession?
void func_01D080(void) {
    btst(Imm(kSideTwoHasBall), kGameState);
    if (b_to(kEq, at_01D058)) return;
    fall_to(at_01D088);
}

// Is any controller on side 1?
void func_01D088(void) { side_lookup(1); }

// The lookups' ending: an equal compare answers yes (Z clear).
void func_01D0AC(void) {
    eori_ccr(kSrZ);
    rts();
}

void func_01D25A(void) {
    push_action(25, kHeadingByte);
    mark_busy();
}

void func_01D282(void) {
    push_action(26, kHeadingByte);
    mark_busy();
}

void func_01D2AA(void) {
    push_action(14, kHeadingByte);
    mark_busy();
}

void func_01D2D2(void) {
    push_action(13, kNoParameter);
    mark_busy();
}

// The carrier's long press of B.
void func_01D2F4(void) {
    push_action(12, 1);
    move<W>(Imm(0x0804), Idx(3, obj::kSlotParam2, Dn(0)));
    mark_busy();
}

// The offence step: what the pad does with its player this frame.
void func_01D0BE(void) {
    if (bsr_w(0x01D0BE, at_01D5D8)) return;
    btst(Imm(kSelectionRunning), kGameState);
    if (bne()) return jmp_l(at_00FCDE);
    btst(Imm(kKickoff), kGameState);
    if (!beq()) {
        btst(Imm(1), kMenuFlags);
        if (b_to(kNe, at_01B672)) return;
    }
    btst(Imm(obj::kButtonWaits), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01D36C)) return;
    btst(Imm(0), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(obj::kMayHandOff), Disp(3, obj::kFlagsB));
    if (!beq()) {
        if (bsr_w(0x01D104, at_01D1DE)) return;
    }
    btst(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    if (!beq()) {
        btst(Imm(kBButton), Dn(1));
        if (b_to(kEq, at_01B672)) return;
        cmp<W>(kBallState, Dn(6));
        if (b_to(kNe, at_01D3E2)) return;
        return rts();
    }
    btst(Imm(obj::kAimMode), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01D384)) return;
    btst(Imm(0), kMenuFlags);
    if (!beq()) {
        cmp<W>(AbsW(ram::kMarkedPlayer), Dn(6));
        if (beq()) {
            btst(Imm(kRefreshRequested), kGameState);
            if (b_to(kNe, at_01D322)) return;
            btst(Imm(kCButton), Dn(1));
            if (b_to(kNe, at_0228DA)) return;
        }
    }
    btst(Imm(kNoDirection), Dn(0));
    if (!beq()) {
        tst<W>(Dn(1));
        if (b_to(kEq, at_01B672)) return;
    }
    bset(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    tst<W>(AbsW(ram::kGoalLineCountdown));
    if (beq()) move<W>(Imm(kGoalLineArm), AbsW(ram::kGoalLineCountdown));
    btst(Imm(kBButton), Dn(1));
    if (!beq()) {
        cmp<W>(kBallState, Dn(6));
        if (b_to(kNe, at_01D3E2)) return;
        move<W>(Imm(kPressFrames), AbsW(ram::kCarrierPressCounter));
        bra();
    } else {
        cmp<W>(kBallState, Dn(6));
        if (beq()) {
            btst(Imm(kBButton), Dn(3));
            if (!beq()) {
                sub<W>(Dn(7), AbsW(ram::kCarrierPressCounter));
                if (b_to(kMi, at_01D2F4)) return;
            }
            btst(Imm(kBButton), Dn(2));
            if (b_to(kNe, at_01D2AA)) return;
        }
    }
    if (beyond_action_reach()) return bra_to(at_02154C);
    btst(Imm(kCButton), Dn(1));
    if (!beq()) {
        tst<W>(kBallState);
        if (b_to(kMi, at_01D282)) return;
        return bra_to(at_01D2D2);
    }
    btst(Imm(kAButton), Dn(1));
    if (b_to(kNe, at_01D25A)) return;
    bra_to(at_02154C);
}

// The hand-off: C by the player who may hand off gives the ball to the
// receiver of this moment of the play when he is within reach. Up to frame
// 120 of the play the pad step ends here, whatever happens.
void func_01D1DE(void) {
    cmpi<W>(kHandOffFrame, AbsW(ram::kPlayFrames));
    if (ble()) addq<L>(4, An(7));  // the pad step ends with this routine
    btst(Imm(kCButton), Dn(1));
    if (beq()) return rts();
    btst(Imm(0), kPlayFlags);
    if (bne()) return rts();
    cmp<W>(kBallState, Dn(6));
    if (bne()) return rts();
    cmp<W>(AbsW(ram::kHandoffPlayer), Dn(6));
    if (bne()) return rts();
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kD4, PreDec(7));
    moveq(0, Dn(1));
    move<B>(AbsW(ram::kHandoffReceiverEarly), Dn(1));
    cmpi<W>(kHandOffFrame, AbsW(ram::kPlayFrames));
    if (!blt()) move<B>(AbsW(ram::kSpeedOverrideObject), Dn(1));
    {
        Span span;
        move<W>(Dn(1), Dn(0));
        lsl<W>(Imm(7), Dn(0));
        lea(AbsW(ram::kFieldObjects), An(0));
    }
    move<W>(Idx(0, obj::kAcross, Dn(0)), Dn(2));
    sub<W>(Disp(3, obj::kAcross), Dn(2));
    muls(Dn(2), Dn(2));
    move<W>(Idx(0, obj::kAlong, Dn(0)), Dn(3));
    sub<W>(Disp(3, obj::kAlong), Dn(3));
    {
        Span span;
        muls(Dn(3), Dn(3));
        add<L>(Dn(3), Dn(2));
        cmpi<L>(kHandOffReach, Dn(2));
    }
    if (!bhi()) {
        bclr(Imm(obj::kMayHandOff), Disp(3, obj::kFlagsB));
        if (bsr_w(0x01D250, at_0208E2)) return;
    }
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kD4);
    rts();
}

// The marked player's button: the first of A, B and C just pressed becomes
// behaviour 15 in his current slot, its index the parameter.
void func_01D322(void) {
    tst<W>(Dn(3));
    if (beq()) return rts();
    bset(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    {
        Span span;
        moveq(0, Dn(2));
        moveq(kAButton, Dn(3));
    }
    btst(Imm(kAButton), Dn(1));
    if (!bne()) {
        moveq(kBButton, Dn(3));
        btst(Imm(kBButton), Dn(1));
        if (!beq()) {
            moveq(1, Dn(2));
            bra();
        } else {
            moveq(kCButton, Dn(3));
            btst(Imm(kCButton), Dn(1));
            if (b_to(kEq, at_02154C)) return;
            moveq(2, Dn(2));
        }
    }
    move<W>(Dn(3), AbsW(ram::kButtonBit));
    bset(Imm(obj::kButtonWaits), Disp(3, obj::kFlagsB));
    move<W>(Disp(3, obj::kSlotOffset), Dn(0));
    move<B>(Imm(kButtonAction), Idx(3, obj::kQueue, Dn(0)));
    move<B>(Dn(2), Idx(3, obj::kSlotParam1, Dn(0)));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

// The button's release turns the hold word positive: how long it was held.
void func_01D36C(void) {
    move<W>(AbsW(ram::kButtonBit), Dn(3));
    btst(Dn(3), Dn(2));
    if (beq()) return rts();
    tst<W>(AbsW(ram::kButtonHold));
    if (bpl()) return rts();
    neg<W>(AbsW(ram::kButtonHold));
    rts();
}

// The aim: directions 1-3 raise it, 5-7 lower it, by 8 within about 120
// either way; C fixes it.
void func_01D384(void) {
    tst<W>(AbsW(ram::kGaugeLevel));
    if (b_to(kMi, at_01B672)) return;
    move<L>(Dn(2), PreDec(7));
    moveq(0, Dn(2));
    const AbsW aim(ram::kGaugeOffset);
    cmpi<W>(1, Dn(0));
    if (!blt()) {
        cmpi<W>(3, Dn(0));
        if (!bgt()) {
            cmpi<W>(kAimBand, aim);
            if (bge()) goto apply;
            moveq(kAimStep, Dn(2));
        }
    }
    cmpi<W>(5, Dn(0));
    if (!blt()) {
        cmpi<W>(7, Dn(0));
        if (!bgt()) {
            cmpi<W>(static_cast<uint16_t>(-kAimBand), aim);
            if (bgt()) moveq(-8, Dn(2));
        }
    }
apply:
    add<W>(Dn(2), aim);
    btst(Imm(kCButton), Dn(1));
    if (!beq()) bset(Imm(7), AbsW(ram::kGaugeLevel));
    move<L>(PostInc(7), Dn(2));
    rts();
}

// A switch for a pad of the side in possession.
void func_01D3E2(void) {
    if (bsr_w(0x01D3E2, at_01D04E)) return;
    if (beq()) return rts();
    clr<W>(Dn(1));
    lea(AbsW(ram::kFieldObjects + 10 * obj::kRecordSize), An(2));
    btst(Imm(kSideTwoHasBall), kGameState);
    if (!beq()) lea(AbsW(ram::kFieldObjects + 21 * obj::kRecordSize), An(2));
    bra_to(at_01D41E);
}

// A switch for a pad of the side without the ball.
void func_01D402(void) {
    if (bsr_w(0x01D402, at_01D080)) return;
    if (beq()) return rts();
    moveq(kFieldSearchOffset, Dn(1));
    lea(AbsW(ram::kFieldObjects + 21 * obj::kRecordSize), An(2));
    btst(Imm(kSideTwoHasBall), kGameState);
    if (!beq()) lea(AbsW(ram::kFieldObjects + 10 * obj::kRecordSize), An(2));
    fall_to(at_01D41E);
}

// The switch search: of the side's players no pad steers, the one nearest
// to where the ball is heading (on a tie the lower-numbered one).
void func_01D41E(void) {
    const uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD6 | kD7 | kA0 | kA1;
    movem_to<L>(kSaved, PreDec(7));
    move<B>(AbsW(ram::kBallObject + obj::kVelocityAcross), Dn(2));
    {
        Span span;
        ext<W>(Dn(2));
        asr<W>(Imm(1), Dn(2));
    }
    add<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(2));
    move<B>(AbsW(ram::kBallObject + obj::kVelocityAlong), Dn(3));
    {
        Span span;
        ext<W>(Dn(3));
        asr<W>(Imm(1), Dn(3));
    }
    add<W>(kBallAlong, Dn(3));
    add<W>(Dn(1), Dn(3));
    tst<W>(kBallState);
    if (bmi()) {
        cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
        if (!beq()) {
            move<W>(AbsW(ram::kAimPointAcross), Dn(2));
            move<W>(AbsW(ram::kAimPointAlong), Dn(3));
        }
    }
    clr<W>(PreDec(7));  // the chosen number
    {
        Span span;
        moveq(-1, Dn(5));
        moveq(10, Dn(7));
    }
    do {
        move<W>(Ind(2), Dn(0));
        sub<W>(Dn(2), Dn(0));
        muls(Dn(0), Dn(0));
        move<W>(Disp(2, obj::kAlong), Dn(1));
        sub<W>(Dn(3), Dn(1));
        {
            Span span;
            muls(Dn(1), Dn(1));
            add<L>(Dn(1), Dn(0));
            cmp<L>(Dn(5), Dn(0));
        }
        if (bhi()) goto next;
        move<W>(Disp(2, obj::kIndex), Dn(1));
        lea(AbsW(ram::kControlledObjects), An(0));
        for (int pad = 0; pad < 4; ++pad) {
            cmp<W>(PostInc(0), Dn(1));
            if (beq()) goto next;
        }
        move<L>(Dn(0), Dn(5));
        move<W>(Dn(1), Ind(7));
    next:
        lea(Disp(2, -obj::kRecordSize), An(2));
    } while (dbf(Dn(7)));
    {
        Span span;
        lea(AbsW(ram::kControlledObjects), An(0));
        adda<W>(Dn(4), An(0));
        adda<W>(Dn(4), An(0));
    }
    move<W>(Ind(0), Dn(1));
    move<W>(PostInc(7), Dn(0));
    if (bsr_w(0x01D49E, at_01D4EE)) return;
    move<W>(Dn(0), Ind(0));
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

// Hands object D0 to the first pad of the side in possession, unless a pad
// steers it already.
void func_01D4AA(void) {
    for (uint32_t pad = 0; pad < 4; ++pad) {
        cmp<W>(AbsW(ram::kControlledObjects + 2 * pad), Dn(0));
        if (beq()) return rts();
    }
    moveq(1, Dn(1));
    btst(Imm(kSideTwoHasBall), kGameState);
    if (!beq()) moveq(2, Dn(1));
    moveq(0, Dn(2));
    lea(AbsW(ram::kControllerSides), An(0));
    for (;;) {
        cmp<W>(Idx(0, 0, Dn(2)), Dn(1));
        if (beq()) break;
        addq<W>(2, Dn(2));
        cmpi<W>(8, Dn(2));
        if (beq()) return rts();
    }
    {
        Span span;
        lea(AbsW(ram::kControlledObjects), An(0));
        adda<W>(Dn(2), An(0));
    }
    move<W>(Ind(0), Dn(1));
    if (bsr_w(0x01D4E4, at_01D4EE)) return;
    move<W>(Dn(0), Ind(0));
    rts();
}

// A pad lets object D1 go.
void func_01D4EE(void) {
    move<L>(An(0), PreDec(7));
    {
        Span span;
        lsl<W>(Imm(7), Dn(1));
        lea(AbsW(ram::kFieldObjects), An(0));
    }
    bclr(Imm(obj::kSteered), Idx(0, obj::kFlagsB, Dn(1)));
    movea<L>(PostInc(7), An(0));
    rts();
}

// The defence step.
void func_01D502(void) {
    if (bsr_w(0x01D502, at_01D5D8)) return;
    btst(Imm(kSelectionRunning), kGameState);
    if (bne()) return jmp_l(at_00FEB8);
    btst(Imm(obj::kAimMode), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01D384)) return;
    btst(Imm(kBButton), Dn(1));
    if (b_to(kNe, at_01D402)) return;
    btst(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    if (bne()) return rts();
    btst(Imm(kNoDirection), Dn(0));
    if (!beq()) {
        tst<W>(Dn(1));
        if (beq()) return rts();
    }
    bset(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (beyond_action_reach()) return bra_to(at_021590);
    btst(Imm(kAButton), Dn(1));
    if (!beq()) {
        moveq(25, Dn(1));
        return queue_defence_action();
    }
    btst(Imm(kCButton), Dn(1));
    if (b_to(kEq, at_021590)) return;
    tst<W>(kBallState);
    if (!bmi()) {
        btst(Imm(0), kMenuFlags);
        if (beq()) {
            btst(Imm(1), kMenuFlags);
            if (beq()) {
                moveq(kDefenceTakeAway, Dn(1));
                return queue_defence_action();
            }
        }
    }
    moveq(26, Dn(1));
    queue_defence_action();
}

// The marker of a steered object (slot D4); a hard hit just taken sounds.
void func_01D5D8(void) {
    {
        Span span;
        lea(AbsW(ram::kMarkerSlots), An(2));
        adda<W>(Dn(4), An(2));
        adda<W>(Dn(4), An(2));
    }
    move<B>(Disp(3, obj::kIndexLow), Ind(2));
    cmpi<W>(kHardImpact, Disp(3, obj::kHitStrength));
    if (b_to(kHi, at_01E22E)) return;
    rts();
}

}  // extern "C"
