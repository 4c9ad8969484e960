// Escort and block: ROM $01EEF2-$01F0DB.
//
// The blocker holds one opponent (record offset in +114) until he stands
// behind him; he picks the nearest unmarked one within 160 units, and with
// none he escorts the ball holder. Behaviour 10 aims a quarter of the way
// from the opponent toward the ball, between the two.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// A slot longword with the behaviour in its top byte, handed over in D2.
constexpr uint32_t kBallHolderSlot = 0x0B000000;  // behaviour 11
constexpr uint8_t kInterpose = 10;
constexpr uint16_t kKickOffInFlight = 0xFFEB;
// Stands in the aim point's across word while there is no point to run to; only that word is
// tested.
constexpr uint16_t kNoAimPoint = 20000;
constexpr int16_t kHolderBox = 40;
constexpr int16_t kEscortLead = 80;
constexpr int16_t kEscortFurthest = 440;
constexpr uint32_t kBlockRange = 25600;  // 160 units, squared
constexpr uint8_t kNeverBlocked1 = 29;
constexpr uint8_t kNeverBlocked2 = 32;

}  // namespace

extern "C" {

// Runs for the blocker at A3, with D6 matched against the ball state and D7 taken off the decision
// timer. The +114 word is the state carried between calls: negative means no opponent is held,
// otherwise it is the opponent's record offset. Between decisions the stored heading goes to the
// movement code again unchanged.
void func_01EEF2(void) {
    tst<W>(Disp(3, obj::kHitCounter));
    if (!beq()) move<W>(Imm(2), AbsW(ram::kMotionAnimation));
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    // Loaded before the compare because a move sets the condition codes that the branch reads.
    move<L>(Imm(kBallHolderSlot), Dn(2));
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (b_to(kEq, at_01EDBE)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    // On first entry the timer is zeroed, so subtracting a small positive D7 takes it below 0 and
    // a decision follows at once. The 0xFF bytes make both the heading and the +114 word negative,
    // meaning none yet.
    if (!beq()) {
        clr<B>(Disp(3, obj::kDecisionTimer));
        scc(kT, Disp(3, obj::kMoveDirection));
        scc(kT, Disp(3, obj::kSteer));
    }
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (!bpl()) {
        move<B>(Disp(3, obj::kInterval), Disp(3, obj::kDecisionTimer));
        if (bsr_w(0x01EF3A, at_0208AA)) return;
        bool opponent = true;
        tst<W>(Disp(3, obj::kSteer));
        // A search runs only when nobody is held. It leaves +114 alone when it finds no one, so
        // the second test still sees a negative word.
        if (bmi()) {
            if (bsr_w(0x01EF44, at_01F072)) return;
            tst<W>(Disp(3, obj::kSteer));
            opponent = !bmi();
        }
        bool decided = false;
        if (opponent) {
            lea(AbsW(ram::kFieldObjects), An(1));
            adda<W>(Disp(3, obj::kSteer), An(1));
            move<W>(Disp(3, obj::kSlotOffset), Dn(0));
            cmpi<B>(kInterpose, Idx(3, obj::kQueue, Dn(0)));
            if (beq()) {
                move<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
                move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
                // With a kick-off in the air the landing point replaces the ball's present
                // position, provided one is recorded.
                cmpi<W>(kKickOffInFlight, AbsW(ram::kBallState));
                if (beq()) {
                    cmpi<W>(kNoAimPoint, AbsW(ram::kAimPointAcross));
                    if (!beq()) {
                        move<W>(AbsW(ram::kAimPointAcross), Dn(0));
                        move<W>(AbsW(ram::kAimPointAlong), Dn(1));
                    }
                }
                // Interposing halves the interval just loaded, so this heading is renewed about
                // twice as often.
                move<B>(Disp(3, obj::kDecisionTimer), Dn(2));
                lsr<B>(Imm(1), Dn(2));
                move<B>(Dn(2), Disp(3, obj::kDecisionTimer));
                // Opponent plus a quarter of the way to the target, less the blocker's own
                // position. With the opponent at 100, the target at 20 and the blocker at 60: -80
                // / 4 = -20, the spot is 80 and the offset is 20.
                sub<W>(Ind(1), Dn(0));
                asr<W>(Imm(2), Dn(0));
                add<W>(Ind(1), Dn(0));
                sub<W>(Ind(3), Dn(0));
                sub<W>(Disp(1, obj::kAlong), Dn(1));
                asr<W>(Imm(2), Dn(1));
                add<W>(Disp(1, obj::kAlong), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                if (bsr_w(0x01EFA0, at_020D1A)) return;
                move<B>(Dn(0), Disp(3, obj::kMoveDirection));
                decided = true;
            } else {
                move<W>(Ind(1), Dn(0));
                sub<W>(Ind(3), Dn(0));
                move<W>(Disp(1, obj::kAlong), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                if (bsr_w(0x01EFBA, at_020D1A)) return;
                move<B>(Dn(0), Disp(3, obj::kMoveDirection));
                // Facing away from the blocker (k of 7, 0 or 1): let him go.
                sub<B>(Disp(1, obj::kFacingLow), Dn(0));
                {
                    // The subtraction wraps 0 and 1 to 254 and 255, and 7 becomes 5, so one
                    // unsigned compare with 4 keeps exactly the differences 2 to 6.
                    Span span;
                    andi<B>(7, Dn(0));
                    subq<B>(2, Dn(0));
                    cmpi<B>(4, Dn(0));
                }
                decided = bls();
                // The search passes over marked opponents, so clearing the mark lets him be picked
                // again.
                if (!decided) bclr(Imm(obj::kCoverageMark), Disp(1, obj::kFlagsB));
            }
        }
        if (!decided) {
            // Dropping the offset here makes the next decision search again, so an escort turns
            // back into a block as soon as someone is in range.
            scc(kT, Disp(3, obj::kSteer));
            scc(kT, Disp(3, obj::kMoveDirection));
            // The in-flight states are negative words, so there is no holder to escort.
            tst<W>(AbsW(ram::kBallState));
            if (b_to(kMi, at_01B672)) return;
            // Blocker minus ball: inside the box this offset points away from the holder, so the
            // escort clears his path.
            move<W>(Ind(3), Dn(0));
            sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
            move<W>(Disp(3, obj::kAlong), Dn(1));
            sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
            bool near = false;
            cmpi<W>(static_cast<uint16_t>(-kHolderBox), Dn(0));
            if (!blt()) {
                cmpi<W>(kHolderBox, Dn(0));
                if (!bgt()) {
                    cmpi<W>(static_cast<uint16_t>(-kHolderBox), Dn(1));
                    if (!ble()) {
                        cmpi<W>(kHolderBox, Dn(1));
                        near = !bgt();
                    }
                }
            }
            if (near) {
                if (bsr_w(0x01F00E, at_020D1A)) return;
            } else {
                // Otherwise he heads for a spot 80 further along than the ball, at most 440: a
                // ball at 400 would give 480, cut to 440. The across offset is what the call makes
                // of the 80 in D0.
                moveq(kEscortLead, Dn(0));
                if (bsr_w(0x01F018, at_01C090)) return;
                add<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
                sub<W>(Ind(3), Dn(0));
                move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(1));
                addi<W>(kEscortLead, Dn(1));
                cmpi<W>(kEscortFurthest, Dn(1));
                if (!blt()) move<W>(Imm(kEscortFurthest), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                if (bsr_w(0x01F040, at_020D1A)) return;
            }
            move<B>(Dn(0), Disp(3, obj::kMoveDirection));
        }
    }
    move<B>(Disp(3, obj::kMoveDirection), Dn(0));
    // A negative heading means none is set, and he is not steered in this call.
    if (bmi()) return rts();
    bra_to(at_02154C);
}

// The nearest opponent within 160 units that coverage has not marked and
// that is not in behaviour 29 or 32: his record offset into +114. The last
// of equally near ones wins.
void func_01F072(void) {
    // Indices below 11 search the second team, the others the first.
    lea(AbsW(ram::kFieldObjects), An(0));
    cmpi<W>(11, Disp(3, obj::kIndex));
    if (blt()) lea(AbsW(ram::kSecondTeamObjects), An(0));
    {
        Span span;
        // D2 holds the best squared distance so far and starts at the limit, so range and nearest
        // share one compare and no root is needed. Offsets of 96 and 128 give 9216 + 16384 =
        // 25600, still accepted.
        move<L>(Imm(kBlockRange), Dn(2));
        // The loop ends after the count passes 0, so 10 visits 11 records.
        moveq(10, Dn(4));
    }
    do {
        btst(Imm(obj::kCoverageMark), Disp(0, obj::kFlagsB));
        if (!bne()) {
            move<W>(Disp(0, obj::kSlotOffset), Dn(0));
            move<B>(Idx(0, obj::kQueue, Dn(0)), Dn(0));
            cmpi<B>(kNeverBlocked1, Dn(0));
            bool skip = beq();
            if (!skip) {
                cmpi<B>(kNeverBlocked2, Dn(0));
                skip = beq();
            }
            if (!skip) {
                move<W>(Ind(0), Dn(0));
                sub<W>(Ind(3), Dn(0));
                muls(Dn(0), Dn(0));
                move<W>(Disp(0, obj::kAlong), Dn(1));
                sub<W>(Disp(3, obj::kAlong), Dn(1));
                {
                    Span span;
                    muls(Dn(1), Dn(1));
                    add<L>(Dn(1), Dn(0));
                    cmp<L>(Dn(2), Dn(0));
                }
                if (!bhi()) {
                    move<L>(Dn(0), Dn(2));
                    // Index times 128 is the offset from the first field object whichever team was
                    // searched: index 14 gives 1792, a non-negative word that the caller reads as
                    // an opponent held.
                    move<W>(Disp(0, obj::kIndex), Dn(3));
                    lsl<W>(Imm(7), Dn(3));
                    move<W>(Dn(3), Disp(3, obj::kSteer));
                }
            }
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(4)));
    rts();
}

}  // extern "C"
