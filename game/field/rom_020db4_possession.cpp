// The ball changing hands: ROM $021468-$02154B. The taker becomes the
// carrier; a taker of the side without the ball turns the possession over
// (unless the play is already being wound down), and then every player is
// given the behaviour of the new situation.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kTakeSound = 45;
constexpr int16_t kGoalLine = 400;
constexpr uint16_t kNoAimPoint = 20000;
constexpr uint8_t kCarrierBehaviour = 11;
constexpr uint8_t kTeamMateBehaviour = 9;
constexpr uint8_t kDefenceBehaviour = 27;
constexpr uint16_t kPlayers = 22;

const AbsW kPlayFlags(ram::kPlayFlags);
const AbsW kBallState(ram::kBallState);
const AbsW kBallAlong(ram::kBallObject + obj::kAlong);

}  // namespace

extern "C" {

// A2 takes the ball from the contact with A3.
void func_021468(void) {
    move<B>(Disp(2, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
    move<W>(Imm(kTakeSound), PreDec(7));
    if (bsr_w(0x021472, at_01C128)) return;
    move<B>(Imm(0xFF), AbsW(ram::kDisplayMarker));
    move<W>(Disp(2, obj::kIndex), kBallState);
    move<W>(Disp(2, obj::kAlong), AbsW(ram::kPlayPosition));
    clr<W>(Disp(2, obj::kHitCounter));
    bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    btst(Imm(5), kPlayFlags);
    if (b_to(kNe, at_0214E4)) return;
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (b_to(kNe, at_0214E4)) return;
    bset(Imm(1), kPlayFlags);
    tst<W>(AbsW(ram::kPlayTimer));
    if (beq()) {
        if (bsr_w(0x0214B2, at_01B910)) return;
        return bra_to(at_0214E4);
    }
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), kBallAlong);
    if (blt()) {
        clr<W>(AbsW(ram::kPlayTimer));
        if (bsr_w(0x0214E0, at_01B910)) return;
        return fall_to(at_0214E4);
    }
    // Taken at or beyond the goal line while the play winds down: the
    // carrier changes, the possession does not.
    bset(Imm(0), AbsW(ram::kSeriesFlags));
    cmpi<W>(kGoalLine, kBallAlong);
    if (blt()) return rts();
    bset(Imm(4), kPlayFlags);
    rts();
}

// The new situation: the pad of the side with the ball takes the carrier;
// every player gets his next behaviour.
void func_0214E4(void) {
    move<W>(kBallState, Dn(0));
    if (bsr_w(0x0214E8, at_01D4AA)) return;
    {
        Span span;
        lea(AbsW(ram::kFieldObjects), An(0));
        moveq(0, Dn(3));
    }
    do {
        move<W>(Disp(0, obj::kSlotOffset), Dn(1));
        {
            Span span;
            addq<W>(4, Dn(1));
            andi<W>(obj::kSlotMask, Dn(1));
            moveq(kDefenceBehaviour, Dn(2));
        }
        btst(Imm(obj::kOffence), Disp(0, obj::kFlagsA));
        if (!beq()) {
            moveq(kTeamMateBehaviour, Dn(2));
            cmp<W>(kBallState, Dn(3));
            if (beq()) moveq(kCarrierBehaviour, Dn(2));
        }
        move<B>(Dn(2), Idx(0, obj::kQueue, Dn(1)));
        btst(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
        if (beq()) {
            bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
            move<W>(Dn(1), Disp(0, obj::kSlotOffset));
        }
        {
            Span span;
            lea(Disp(0, obj::kRecordSize), An(0));
            addq<W>(1, Dn(3));
        }
        cmpi<W>(kPlayers, Dn(3));
    } while (bne());
    move<W>(Imm(kNoAimPoint), AbsW(ram::kAimPointAcross));
    rts();
}

}  // extern "C"
