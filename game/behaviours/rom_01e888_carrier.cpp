// The ball holder: the pass decision and the carrier run: ROM
// $01F6EC-$01FAA5.
//
// Both steer by the direction map around the ball plus a bias row their
// situation picks, re-deciding every few frames and keeping their heading
// through the movement gate in between. The passer may throw from his
// fourth decision on; the carrier may break into a dive, a cut or a spin by
// inserting it in front of his own slot.
#include <initializer_list>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kHandOnSlot = 0x0B000000;  // behaviour 11
constexpr uint16_t kThrowSlot = 0x0F00;       // behaviour 15, byte 1 the receiver
constexpr int16_t kNearSpot = 24;
constexpr int16_t kDeepInOwnHalf = -440;
constexpr int16_t kPasserSideline = 296;
constexpr int8_t kNoScore = -100;
constexpr int8_t kPressed = -3;
constexpr int16_t kPressure = 10;
constexpr int16_t kBaseRange = 96;
constexpr int16_t kGoalLine = -400;
constexpr int16_t kDeepDefender = -120;
constexpr uint16_t kLastFrames = 10;
constexpr int16_t kCarrierSideline = 280;
constexpr int16_t kBehindSpot = 32;
constexpr int16_t kDiveSpeed = 0x1800;
constexpr int16_t kDiveLine = 384;
constexpr uint16_t kFirstDownReach = 24;
constexpr uint16_t kFastRun = 0x1C00;

// The empty-map test: Z set when all eight weight bytes at A0 are 0.
void map_empty() {
    move<L>(Ind(0), Dn(0));
    or_<L>(Disp(0, 4), Dn(0));
}

// The score of code n: weight n at A0 plus byte n of the bias row at A1,
// a byte sum in D0.b.
void score(Dn n) {
    move<B>(Idx(0, 0, n), Dn(0));
    add<B>(Idx(1, 0, n), Dn(0));
}

// True when either velocity word is beyond the fast run either way.
bool fast_run() {
    for (int16_t field : {obj::kVelocityAcross, obj::kVelocityAlong}) {
        move<W>(Disp(3, field), Dn(1));
        cmpi<W>(kFastRun, Dn(1));
        if (bgt()) return true;
        cmpi<W>(static_cast<uint16_t>(-kFastRun), Dn(1));
        if (blt()) return true;
    }
    return false;
}

}  // namespace

extern "C" {

// The pass decision of the player holding the ball: every +73 / 4 frames
// a heading by the map and a bias row, and from the fourth decision a try
// at a throw to a receiver drawn by the receiver weights.
void func_01F6EC(void) {
    bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    move<L>(Imm(kHandOnSlot), Dn(2));
    btst(Imm(0), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01EDBE)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        cmp<W>(AbsW(ram::kPasserIndex), Dn(6));
        if (b_to(kNe, at_01EDBE)) return;
        if (bsr_w(0x01F72E, at_0228DA)) return;
        move<W>(Imm(0x0200), Disp(3, obj::kMoveDirection));
    }
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (!bpl()) {
        move<B>(Disp(3, obj::kInterval), Dn(0));
        lsr<B>(Imm(2), Dn(0));
        move<B>(Dn(0), Disp(3, obj::kDecisionTimer));
        if (bsr_w(0x01F744, at_020C3E)) return;
        scc(kT, Disp(3, obj::kSteer));
        moveq(0, Dn(3));
        lea(AbsW(ram::kBallDirectionWeights), An(0));
        move<W>(AbsW(ram::kBallSpot), Dn(0));
        sub<W>(Disp(3, obj::kAlong), Dn(0));
        cmpi<W>(kNearSpot, Dn(0));
        bool heading = true;
        if (ble()) {
            lea(PcDisp(rom::kPasserBias + 16), An(1));
            moveq(kBaseRange, Dn(3));
            bra();
        } else {
            map_empty();
            if (beq()) {
                heading = false;
            } else {
                lea(PcDisp(rom::kPasserBias), An(1));
                cmpi<W>(static_cast<uint16_t>(kDeepInOwnHalf), Disp(3, obj::kAlong));
                if (ble()) {
                    lea(PcDisp(rom::kPasserBias + 8), An(1));
                    moveq(-kPressure, Dn(3));
                }
                cmpi<W>(kPasserSideline, Ind(3));
                if (!blt()) {
                    tst<W>(Disp(3, obj::kVelocityAcross));
                    if (bgt()) lea(PcDisp(rom::kPasserBias + 24), An(1));
                }
                cmpi<W>(static_cast<uint16_t>(-kPasserSideline), Ind(3));
                if (!bgt()) {
                    tst<W>(Disp(3, obj::kVelocityAcross));
                    if (bmi()) lea(PcDisp(rom::kPasserBias + 32), An(1));
                }
            }
        }
        if (heading) {
            {
                Span span;
                moveq(kNoScore, Dn(1));
                moveq(7, Dn(2));
            }
            do {
                cmpi<B>(static_cast<uint8_t>(kPressed), Idx(0, 0, Dn(2)));
                if (ble()) subi<W>(kPressure, Dn(3));
                score(Dn(2));
                cmp<B>(Dn(1), Dn(0));
                if (bgt()) {
                    move<B>(Dn(0), Dn(1));
                    move<W>(Dn(2), Disp(3, obj::kSteer));
                }
            } while (dbf(Dn(2)));
        }
        bool thrown = false;
        tst<B>(Disp(3, obj::kMoveDirection));
        if (bmi()) {
            lea(AbsW(ram::kReceiverWeights), An(0));
            moveq(3, Dn(0));
            if (bsr_w(0x01F7D8, at_01CF22)) return;
            if (bsr_w(0x01F7DC, at_01CFA8)) return;
            {
                Span span;
                move<W>(Dn(0), Dn(4));
                add<W>(Dn(0), Dn(0));
            }
            lea(AbsW(ram::kReceiverOffsets), An(0));
            move<W>(Idx(0, 0, Dn(0)), Dn(1));
            {
                Span span;
                moveq(kBaseRange, Dn(0));
                add<W>(Dn(3), Dn(0));
                cmpi<W>(2, Dn(0));
            }
            thrown = true;
            if (!blt()) {
                if (bsr_w(0x01F7F2, at_01C09C)) return;
                lea(AbsW(ram::kFieldObjects), An(0));
                cmp<W>(Idx(0, obj::kFreeSpace, Dn(1)), Dn(0));
                thrown = !bhi();
            }
            if (thrown) {
                clr<W>(Disp(3, obj::kSlotOffset));
                {
                    Span span;
                    move<W>(Imm(kThrowSlot), Dn(2));
                    or_<W>(Dn(4), Dn(2));
                    swap(Dn(2));
                    clr<W>(Dn(2));
                }
                return bra_to(at_01EDBE);
            }
        }
        subq<B>(1, Disp(3, obj::kMoveDirection));
    }
    move<W>(Disp(3, obj::kSteer), Dn(0));
    if (bmi()) return rts();
    bra_to(at_02154C);
}

// The carrier run: every +73 - 12 frames a turn of at most one code toward
// the better score of the map and a bias row, then, unless the frame
// loop's countdown runs, a dive (25), a cut (14), a side step (12) or a
// spin (13) when the map around him calls for one.
void func_01F876(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    // In the end zone with the play ending: the last frames, unless a
    // defender is still deep.
    tst<W>(AbsW(ram::kPlayEndCountdown));
    if (!bmi()) {
        cmpi<W>(static_cast<uint16_t>(kGoalLine), Disp(3, obj::kAlong));
        if (ble()) {
            lea(AbsW(ram::kSecondTeamObjects), An(0));
            btst(Imm(1), AbsW(ram::kGameState));
            if (!beq()) lea(AbsW(ram::kFieldObjects), An(0));
            moveq(10, Dn(1));
            do {
                cmpi<W>(static_cast<uint16_t>(kDeepDefender), Disp(0, obj::kAlong));
                if (b_to(kLt, at_01B672)) return;
                lea(Disp(0, obj::kRecordSize), An(0));
            } while (dbf(Dn(1)));
            move<W>(Imm(kLastFrames), AbsW(ram::kPlayEndCountdown));
        }
    }
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        clr<B>(Disp(3, obj::kDecisionTimer));
        moveq(0, Dn(1));
        move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(1));
        move<W>(Dn(1), Disp(3, obj::kSteer));
    }
    move<W>(Disp(3, obj::kSteer), Dn(0));
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (b_to(kPl, at_02154C)) return;
    move<B>(Disp(3, obj::kInterval), Disp(3, obj::kDecisionTimer));
    subi<B>(12, Disp(3, obj::kDecisionTimer));
    if (bsr_w(0x01F8E6, at_020C3E)) return;
    lea(AbsW(ram::kBallDirectionWeights), An(0));
    moveq(0, Dn(1));
    move<W>(AbsW(ram::kBallSpot), Dn(2));
    sub<W>(Disp(3, obj::kAlong), Dn(2));
    cmpi<W>(kBehindSpot, Dn(2));
    if (!blt()) moveq(32, Dn(1));
    btst(Imm(0), AbsW(ram::kPlayFlags));
    if (!beq()) moveq(24, Dn(1));
    cmpi<W>(kCarrierSideline, Ind(3));
    if (!blt()) {
        tst<W>(Disp(3, obj::kVelocityAcross));
        if (bgt()) moveq(8, Dn(1));
    }
    cmpi<W>(static_cast<uint16_t>(-kCarrierSideline), Ind(3));
    if (!bgt()) {
        tst<W>(Disp(3, obj::kVelocityAcross));
        if (bmi()) moveq(16, Dn(1));
    }
    lea(PcDisp(rom::kCarrierBias), An(1));
    adda<W>(Dn(1), An(1));
    // Stay, or turn one code toward a better neighbour (+1 first).
    move<W>(Disp(3, obj::kSteer), Dn(2));
    move<B>(Idx(0, 0, Dn(2)), Dn(1));
    add<B>(Idx(1, 0, Dn(2)), Dn(1));
    {
        Span span;
        addq<W>(1, Dn(2));
        andi<W>(7, Dn(2));
    }
    score(Dn(2));
    cmp<B>(Dn(1), Dn(0));
    if (bgt()) {
        move<B>(Dn(0), Dn(1));
        move<W>(Dn(2), Disp(3, obj::kSteer));
    }
    {
        Span span;
        subq<W>(2, Dn(2));
        andi<W>(7, Dn(2));
    }
    score(Dn(2));
    cmp<B>(Dn(1), Dn(0));
    if (bgt()) move<W>(Dn(2), Disp(3, obj::kSteer));
    move<W>(Disp(3, obj::kSteer), Dn(0));
    if (bsr_w(0x01F95A, at_02154C)) return;
    tst<W>(Disp(3, obj::kHitCounter));
    if (b_to(kNe, at_01B672)) return;
    lea(AbsW(ram::kBallDirectionWeights), An(0));
    map_empty();
    if (!beq()) {
        // The dive: facing ahead and running fast, past the 384 line or
        // short of the first down with a defender close.
        move<W>(Disp(3, obj::kFacing), Dn(0));
        {
            Span span;
            addq<W>(1, Dn(0));
            andi<W>(7, Dn(0));
            cmpi<W>(2, Dn(0));
        }
        if (!bhi()) {
            cmpi<W>(kDiveSpeed, Disp(3, obj::kVelocityAlong));
            if (!blt()) {
                cmpi<W>(kDiveLine, Disp(3, obj::kAlong));
                if (b_to(kGt, at_01D25A)) return;
                btst(Imm(1), AbsW(ram::kPlayFlags));
                if (beq()) {
                    btst(Imm(1), AbsW(ram::kOutcomeFlags));
                    if (beq()) {
                        move<W>(AbsW(ram::kFirstDownLine), Dn(0));
                        sub<W>(Disp(3, obj::kAlong), Dn(0));
                        cmpi<W>(kFirstDownReach, Dn(0));
                        if (!bhi()) {
                            moveq(7, Dn(0));
                            do {
                                cmpi<B>(static_cast<uint8_t>(-6), Idx(0, 0, Dn(0)));
                                if (b_to(kLt, at_01D25A)) return;
                            } while (dbf(Dn(0)));
                        }
                    }
                }
            }
        }
        // The cut: a defender close ahead or to either side of ahead.
        {
            Span span;
            moveq(4, Dn(1));
            moveq(6, Dn(0));
        }
        do {
            cmpi<B>(static_cast<uint8_t>(-4), Idx(0, 0, Dn(0)));
            if (b_to(kLt, at_01D2AA)) return;
            {
                Span span;
                addq<W>(1, Dn(0));
                andi<W>(7, Dn(0));
            }
        } while (dbf(Dn(1)));
        // The side step: the way ahead free, a defender two codes aside.
        move<W>(Disp(3, obj::kFacing), Dn(0));
        tst<B>(Idx(0, 0, Dn(0)));
        if (beq() && fast_run()) {
            {
                Span span;
                move<W>(Dn(0), Dn(1));
                addq<W>(2, Dn(1));
                andi<W>(7, Dn(1));
            }
            cmpi<B>(static_cast<uint8_t>(-5), Idx(0, 0, Dn(1)));
            if (b_to(kLt, at_01D2F4)) return;
            {
                Span span;
                subq<W>(4, Dn(1));
                andi<W>(7, Dn(1));
            }
            cmpi<B>(static_cast<uint8_t>(-5), Idx(0, 0, Dn(1)));
            if (b_to(kLt, at_01D2F4)) return;
        }
    }
    // The spin: an opponent very close in the facing direction.
    move<W>(Disp(3, obj::kFacing), Dn(0));
    andi<W>(7, Dn(0));
    btst(Dn(0), AbsW(ram::kBallDirectionMask));
    if (b_to(kNe, at_01D2D2)) return;
    rts();
}

}  // extern "C"
