// Chasing the ball: heading toward the ball, running along with the holder
// and the ball pursuit with its octant code: ROM $0205D4-$0208A9 and
// $020D74.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// Steers a player after the ball. The handlers run once per step on the record at A3: most steps
// only replay a stored heading through at_02154C, and a decision is made when the record's
// decision timer falls below 0. A decision compares ball and player positions, turns the vector
// into a heading and stores it, or writes another behaviour into the queue slot before the current
// one. The heading must be stored before such an insertion, because the new slot's parameter is
// read from it.
constexpr uint16_t kNoBallYet = 0xFFFF;
constexpr uint16_t kPassInFlight = 0xFFEF;
// This and the punt value repeat constants that the kicking handlers store in kBallState, so both
// copies must change together. As signed words these states are negative, while a non-negative
// state selects the holder's record.
constexpr uint16_t kKickOffInFlight = 0xFFEB;
constexpr uint16_t kPuntInFlight = 0xFFE7;
constexpr uint16_t kNoAimPoint = 20000;
constexpr int16_t kLeadCap = 16;
// Compared with a distance in steps of 8 units, so 10 means 80 units; the lead cap and kAheadFrom
// use the same scale.
constexpr int16_t kFarFromBall = 10;
constexpr int16_t kAheadFrom = 4;
constexpr int16_t kAheadAlong = 24;
constexpr uint8_t kCloseBehaviour = 25;
constexpr uint8_t kDiveBehaviour = 26;
constexpr uint8_t kMeetBehaviour = 33;
constexpr int16_t kLowBall = 10;
constexpr uint32_t kReachNear = 576;  // 24 units, squared
constexpr uint32_t kReachFar = 1600;  // 40 units, squared
constexpr int16_t kHolderPace = 200;

// The pursuit's insertion in front of its own slot: behaviour b with the
// heading just decided as byte 1.
void insert_with_heading(uint8_t b) {
    move<W>(Disp(3, obj::kSlotOffset), Dn(1));
    {
        Span span;
        // The queue is a ring: the mask wraps a step back from the first slot to the last. The
        // queue byte and first parameter already there are overwritten. D1 keeps the new offset
        // for the caller.
        subq<B>(obj::kSlotSize, Dn(1));
        andi<W>(obj::kSlotMask, Dn(1));
    }
    move<W>(Dn(1), Disp(3, obj::kSlotOffset));
    move<B>(Imm(b), Idx(3, obj::kQueue, Dn(1)));
    // The heading is a word and memory is big-endian, so its value sits in the second byte.
    move<B>(Disp(3, obj::kSteer + 1), Idx(3, obj::kSlotParam1, Dn(1)));
    // Marks the inserted slot as newly entered, so that its handler can do its first-frame setup.
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
}

// D0.w, D1.w = the vector from the record to the ball.
void vector_to_ball() {
    move<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    sub<W>(Ind(3), Dn(0));
    move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    sub<W>(Disp(3, obj::kAlong), Dn(1));
}

// D0.w, D1.w += the vector from the record to the ball.
void add_vector_to_ball() {
    // D0 and D1 must already hold the lead; the sum points from the player to where the ball is
    // expected.
    add<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
    sub<W>(Ind(3), Dn(0));
    add<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
    sub<W>(Disp(3, obj::kAlong), Dn(1));
}

}  // namespace

extern "C" {

// The kept direction +116 to the movement gate; none while it is negative.
void func_0205D4(void) {
    move<B>(Disp(3, obj::kMoveDirection), Dn(0));
    if (bmi()) return rts();
    bra_to(at_02154C);
}

// Heading toward the ball, re-decided every decision_interval frames; at 24
// to 40 units from a low ball that is not a kick in the air, behaviour 25
// toward it in front of the own slot.
void func_0205DE(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    // A zero timer goes negative at the subtraction below, so the entry frame decides at once.
    // Later, with D7 at 1, a timer of 2 runs 1, 0, -1 and the third step decides.
    if (!beq()) clr<B>(Disp(3, obj::kDecisionTimer));
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (!bpl()) {
        move<B>(Disp(3, obj::kInterval), Disp(3, obj::kDecisionTimer));
        vector_to_ball();
        // The squaring below destroys both components, and the heading call still needs them. The
        // pop must come before every exit to keep the stack level.
        movem_to<W>(kD0 | kD1, PreDec(7));
        bool reach = false;
        cmpi<W>(kKickOffInFlight, AbsW(ram::kBallState));
        if (!beq()) {
            cmpi<W>(kPuntInFlight, AbsW(ram::kBallState));
            if (!beq()) {
                cmpi<W>(kLowBall, AbsW(ram::kBallObject + obj::kHeight));
                if (!bgt()) {
                    {
                        Span span;
                        muls(Dn(0), Dn(0));
                        muls(Dn(1), Dn(1));
                        add<L>(Dn(1), Dn(0));
                        // Both limits are inclusive. A ball 24 across and 18 along gives 576 + 324
                        // = 900, which lies between 576 and 1600, so it is in reach.
                        cmpi<L>(kReachNear, Dn(0));
                    }
                    if (!blt()) {
                        cmpi<L>(kReachFar, Dn(0));
                        reach = !bgt();
                    }
                }
            }
        }
        movem_from<W>(PostInc(7), kD0 | kD1);
        // Both paths call the same routine; only the return address differs.
        if (bsr_w(reach ? 0x020640 : 0x02066A, at_020D1A)) return;
        if (reach) {
            move<W>(Disp(3, obj::kSlotOffset), Dn(1));
            {
                Span span;
                subq<W>(obj::kSlotSize, Dn(1));
                andi<W>(obj::kSlotMask, Dn(1));
            }
            // Moving the offset back makes the inserted slot current while this one stays queued
            // behind it. No move is made on this frame.
            move<W>(Dn(1), Disp(3, obj::kSlotOffset));
            move<B>(Dn(0), Idx(3, obj::kSlotParam1, Dn(1)));
            bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
            move<B>(Imm(kCloseBehaviour), Idx(3, obj::kQueue, Dn(1)));
            return rts();
        }
        move<B>(Dn(0), Disp(3, obj::kMoveDirection));
    }
    move<B>(Disp(3, obj::kMoveDirection), Dn(0));
    if (bmi()) return rts();
    bra_to(at_02154C);
}

// Along with the holder: direction 2 or 6 while he runs at 200 or more
// across and is level with or past the player that way.
void func_020698(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    move<W>(AbsW(ram::kBallState), Dn(0));
    if (b_to(kMi, at_01B672)) return;
    seq::object_record(0, 0);
    move<W>(Disp(0, obj::kVelocityAcross), Dn(0));
    if (bmi()) {
        // A holder at exactly -200 still counts; -199 leaves.
        cmpi<W>(static_cast<uint16_t>(-kHolderPace), Dn(0));
        if (b_to(kGt, at_01B672)) return;
        move<W>(Ind(0), Dn(0));
        cmp<W>(Ind(3), Dn(0));
        if (b_to(kGt, at_01B672)) return;
        moveq(6, Dn(0));
        return bra_to(at_02154C);
    }
    cmpi<W>(kHolderPace, Dn(0));
    if (b_to(kLt, at_01B672)) return;
    move<W>(Ind(0), Dn(0));
    cmp<W>(Ind(3), Dn(0));
    if (b_to(kLt, at_01B672)) return;
    moveq(2, Dn(0));
    bra_to(at_02154C);
}

// Ball pursuit: every half decision_interval the heading at the ball or
// ahead of it by its velocity; very close, behaviour 25, 33 or 26 in front
// of the own slot.
void func_0206EA(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    cmpi<W>(kNoBallYet, AbsW(ram::kBallState));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kPassInFlight, AbsW(ram::kBallState));
    if (beq()) {
        // A pass in flight is chased only while no aim point is set.
        cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
        if (b_to(kNe, at_01B672)) return;
    }
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) clr<B>(Disp(3, obj::kDecisionTimer));
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (!bpl()) {
        move<B>(Disp(3, obj::kInterval), Dn(1));
        // The unsigned halving keeps the timer at 127 or less, so a fresh value never reads as
        // negative: 200 becomes 100.
        lsr<B>(Imm(1), Dn(1));
        move<B>(Dn(1), Disp(3, obj::kDecisionTimer));
        // When the break is drawn, the callee drops its own return address and the call reports
        // true, so nothing further may run here. It overwrites D0 and D3, so the vector is loaded
        // afterwards.
        if (bsr_w(0x020726, at_0208AA)) return;
        vector_to_ball();
        {
            Span span;
            muls(Dn(0), Dn(0));
            muls(Dn(1), Dn(1));
            add<L>(Dn(1), Dn(0));
            // Dividing the squared distance by 64 before the root gives steps of 8 units: 48
            // across and 64 along make 6400, then 100, then 10.
            lsr<L>(Imm(6), Dn(0));
        }
        if (bsr_w(0x02073E, at_01C0D4)) return;
        {
            Span span;
            // D4 keeps the uncapped distance for the range tests below, while D2 is capped and
            // scales the lead.
            move<W>(Dn(0), Dn(4));
            move<W>(Dn(0), Dn(2));
            cmpi<W>(kLeadCap, Dn(2));
        }
        if (!blt()) moveq(kLeadCap, Dn(2));
        // A byte read takes the high half of the velocity word, with its sign. A velocity of
        // 0x0400 gives 4, and at distance 16 the lead is 4 x 16 / 8 = 8 units.
        move<B>(AbsW(ram::kBallObject + obj::kVelocityAcross), Dn(0));
        {
            Span span;
            ext<W>(Dn(0));
            muls(Dn(2), Dn(0));
            asr<W>(Imm(3), Dn(0));
        }
        move<B>(AbsW(ram::kBallObject + obj::kVelocityAlong), Dn(1));
        {
            Span span;
            ext<W>(Dn(1));
            muls(Dn(2), Dn(1));
            asr<W>(Imm(3), Dn(1));
        }
        // The kick-off and the punt set this bit; while it is clear, the lead along the field is
        // halved.
        btst(Imm(0), AbsW(ram::kPlayFlags));
        if (beq()) asr<W>(Imm(1), Dn(1));
        bool at_ball = false;
        bool ahead = true;
        cmpi<W>(kFarFromBall, Dn(4));
        if (!blt()) {
            {
                Span span;
                move<W>(Dn(6), Dn(3));
                // From 10 steps out, the low two bits of D6 spread the chasers: 0 runs ahead of
                // the ball, 1 straight at it, 2 and 3 take an octant code from either half of the
                // table.
                andi<W>(3, Dn(3));
            }
            if (!beq()) {
                cmpi<W>(1, Dn(3));
                if (beq()) {
                    at_ball = true;
                } else {
                    moveq(0, Dn(2));
                    cmpi<W>(3, Dn(3));
                    if (beq()) moveq(8, Dn(2));
                    add_vector_to_ball();
                    if (bsr_w(0x0207A6, at_020D74)) return;
                    move<W>(Dn(0), Disp(3, obj::kSteer));
                    ahead = false;
                }
            }
        }
        if (ahead && !at_ball) {
            // Below 4 steps the lead is dropped and the player heads for the ball itself.
            cmpi<W>(kAheadFrom, Dn(4));
            if (blt()) {
                at_ball = true;
            } else {
                add_vector_to_ball();
                addi<W>(kAheadAlong, Dn(1));
                if (bsr_w(0x0207CE, at_020D1A)) return;
                move<W>(Dn(0), Disp(3, obj::kSteer));
            }
        }
        if (at_ball) {
            vector_to_ball();
            if (bsr_w(0x0207E4, at_020D1A)) return;
            move<W>(Dn(0), Disp(3, obj::kSteer));
            // A player sent here from 10 steps or more fails this test and only turns.
            cmpi<W>(kAheadFrom, Dn(4));
            if (!bgt()) {
                btst(Imm(0), AbsW(ram::kMenuFlags));
                if (beq()) {
                    cmpi<W>(2, Dn(4));
                    if (!bgt()) {
                        insert_with_heading(kCloseBehaviour);
                        tst<W>(AbsW(ram::kBallState));
                        if (b_to(kMi, at_01B672)) return;
                        move<W>(AbsW(ram::kBallState), Dn(0));
                        seq::object_record(0, 0);
                        move<W>(Disp(0, obj::kFacing), Dn(0));
                        // Flipping bit 2 gives the opposite of eight directions, 1 becoming 5 and
                        // 6 becoming 2. Behaviour 33 thus replaces 25 only when player and holder
                        // face each other.
                        eori<W>(4, Dn(0));
                        cmp<W>(Disp(3, obj::kFacing), Dn(0));
                        if (b_to(kNe, at_01B672)) return;
                        // D1 still holds the offset left by insert_with_heading, so only the
                        // behaviour byte changes and the heading parameter stays.
                        move<B>(Imm(kMeetBehaviour), Idx(3, obj::kQueue, Dn(1)));
                        return rts();
                    }
                } else {
                    move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(0));
                    cmp<W>(Disp(3, obj::kAlong), Dn(0));
                    // Only with the ball level with or behind the player along the field is there
                    // a draw; 0 out of 3 values inserts behaviour 26.
                    if (!bgt()) {
                        moveq(3, Dn(0));
                        if (bsr_w(0x020862, at_01C09C)) return;
                        tst<W>(Dn(0));
                        if (beq()) {
                            insert_with_heading(kDiveBehaviour);
                            return rts();
                        }
                    }
                }
            }
        }
    }
    // Between decisions the stored heading is replayed, so the player keeps moving on every step.
    move<W>(Disp(3, obj::kSteer), Dn(0));
    bra_to(at_02154C);
}

// Octant code of (D0.w, D1.w) from the half of the table D2 selects (0 or
// 8): by the signs and which magnitude is larger. Nothing is saved.
void func_020D74(void) {
    tst<W>(Dn(0));
    if (bmi()) {
        Span span;
        neg<W>(Dn(0));
        // Bits 0 to 2 of D2 must be clear on entry, since they are only ever set here. For (-30,
        // 50) with base 8, bit 0 marks the negative across value and bit 2 the larger along value:
        // 8 + 1 + 4 = 13.
        bset(Imm(0), Dn(2));
    }
    tst<W>(Dn(1));
    if (bmi()) {
        Span span;
        neg<W>(Dn(1));
        bset(Imm(1), Dn(2));
    }
    cmp<W>(Dn(1), Dn(0));
    // Equal magnitudes leave the bit clear and count with the across side.
    if (blt()) bset(Imm(2), Dn(2));
    {
        Span span;
        lea(PcDisp(rom::kOctantCodeTable), An(0));
        // Clears the high byte, since the table read fills only the low one and the caller stores
        // the whole word.
        clr<W>(Dn(0));
    }
    move<B>(Idx(0, 0, Dn(2)), Dn(0));
    rts();
}

}  // extern "C"
