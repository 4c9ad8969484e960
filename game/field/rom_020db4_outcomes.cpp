// What a touch of the ball comes to: ROM $02116E-$021467. The check of a
// ball gained by contact (kept by the side with the ball, or a change of
// hands with its banner), and the contact outcomes of the special balls: a
// kickoff in play, the two kicked-ball states and a dead ball, each won by
// a draw against the player's hands.
//
// Three outcomes and the change of hands show a banner whose block follows
// the call; the code behind the change of hands' block has no routine of
// its own and runs in the interpreter.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kNoAimPoint = 20000;
constexpr int16_t kSoundLimit = 360;
constexpr int16_t kSoundGain = 40;
constexpr uint16_t kGainSound = 0;
constexpr int16_t kDeadBallWidth = 328;
constexpr int16_t kDeadBallDepth = 480;
constexpr uint16_t kDeadBall = 0xFFE3;

const AbsW kPlayFlags(ram::kPlayFlags);
const AbsW kGameState(ram::kGameState);
const AbsW kAimAcross(ram::kAimPointAcross);
const AbsW kResultCode(ram::kResultCode);
const AbsW kCategory(ram::kPlayCategory);
const AbsW kStartSpot(ram::kReferenceSpot);

// The skill test of random(16) - 4 against the player's hands (signed
// bytes); true when the routine ends here (the player lost).
bool skill_test_lost(uint32_t site) {
    move<W>(Imm(16), Dn(0));
    if (bsr_w(site, at_01C09C)) return true;
    subq<B>(4, Dn(0));
    cmp<B>(Disp(2, obj::kHands), Dn(0));
    return b_to(kGt, at_01B672);
}

}  // namespace

extern "C" {

// A ball gained by contact: counted for the side with the ball, or the
// ball changes sides.
void func_02116E(void) {
    bclr(Imm(5), kPlayFlags);
    move<W>(AbsW(ram::kBallState), Dn(0));
    {
        Span span;
        seq::object_record(0, 2);
    }
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (!beq()) {
        btst(Imm(3), kPlayFlags);
        if (beq()) {
            {
                Span span;
                moveq(1, Dn(0));
                moveq(60, Dn(1));
            }
            if (bsr_w(0x021198, at_01B19E)) return;
        }
        move<W>(Imm(30), AbsW(ram::kReceptionCountdown));
        if (bsr_w(0x0211A2, at_0214E4)) return;
        btst(Imm(1), kGameState);
        if (b_to(kNe, at_01B672)) return;
        move<W>(AbsW(ram::kBallAlong), Dn(0));
        cmpi<W>(kSoundLimit, Dn(0));
        if (b_to(kGt, at_01B672)) return;
        sub<W>(AbsW(ram::kBallSpot), Dn(0));
        cmpi<W>(kSoundGain, Dn(0));
        if (b_to(kLt, at_01B672)) return;
        move<W>(Imm(kGainSound), PreDec(7));
        if (bsr_w(0x0211CC, at_01C128)) return;
        return rts();
    }
    move<B>(Imm(0xFF), AbsW(ram::kReceptionCountdown));
    bset(Imm(1), kPlayFlags);
    if (bsr_w(0x0211DC, at_01B910)) return;
    if (bsr_w(0x0211E0, at_0214E4)) return;
    move<W>(Imm(7), kResultCode);
    move<W>(AbsW(ram::kBallAlong), kStartSpot);
    move<W>(Imm(20), kCategory);
    if (bsr_w(0x0211F6, at_022518)) return;
    // The banner came back in front of its block: the block's words run as
    // code up to the text's first byte.
    ori<B>(0x5A, Dn(2));
    ori<B>(0x14, Dn(4));
    recomp_illegal(0x021202, 0xFD08);
}

// A contact during a kickoff: the receiving side's player ends the play
// where he takes the ball; the kicking side's takes it live.
void func_02122A(void) {
    tst<W>(Disp(3, obj::kVelocityUp));
    if (!bmi()) {
        cmpi<W>(kNoAimPoint, kAimAcross);
        if (b_to(kNe, at_01B672)) return;
    }
    if (skill_test_lost(0x02123E)) return;
    move<W>(Disp(3, obj::kAlong), kStartSpot);
    bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (!beq()) {
        bclr(Imm(5), kGameState);
        if (bsr_w(0x021268, at_021468)) return;
        bclr(Imm(4), kGameState);
        move<W>(Imm(60), AbsW(ram::kGoalLineCountdown));
        return rts();
    }
    move<W>(Imm(8), kResultCode);
    move<W>(Imm(static_cast<uint16_t>(-8)), kCategory);
    move<W>(Imm(60), AbsW(ram::kPlayTimer));
    move<W>(Imm(30), AbsW(ram::kAfterPlayThreshold));
    if (bsr_w(0x021292, at_021468)) return;
    // The change of hands may have mirrored the field: the ball is read
    // again.
    move<W>(Disp(3, obj::kAlong), Dn(0));
    move<W>(Dn(0), AbsW(ram::kDeadBallSpot));
    move<W>(Dn(0), AbsW(ram::kPlayEndSpot));
    bclr(Imm(4), kGameState);
    rts();
}

// A contact with a dead ball low enough to touch: the side with the ball
// recovers it; the other side's player inside the field takes it with a
// banner.
void func_0212AA(void) {
    cmpi<W>(10, Disp(3, obj::kHeight));
    if (b_to(kGt, at_01B672)) return;
    moveq(50, Dn(0));
    if (bsr_w(0x0212B6, at_01C09C)) return;
    // 12 + hands in the low byte alone.
    moveq(12, Dn(1));
    add<B>(Disp(2, obj::kHands), Dn(1));
    cmp<W>(Dn(1), Dn(0));
    if (b_to(kGt, at_01B672)) return;
    bclr(Imm(5), kPlayFlags);
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (b_to(kNe, at_021468)) return;
    cmpi<W>(kDeadBallWidth, Disp(2, obj::kAcross));
    if (b_to(kGt, at_01B672)) return;
    cmpi<W>(static_cast<uint16_t>(-kDeadBallWidth), Disp(2, obj::kAcross));
    if (b_to(kLt, at_01B672)) return;
    cmpi<W>(static_cast<uint16_t>(-kDeadBallDepth), Disp(2, obj::kAlong));
    if (b_to(kLt, at_01B672)) return;
    cmpi<W>(kDeadBallDepth, Disp(2, obj::kAlong));
    if (b_to(kGt, at_01B672)) return;
    move<W>(Imm(6), kResultCode);
    if (bsr_w(0x021300, at_021468)) return;
    move<W>(Imm(16), kCategory);
    move<W>(Disp(3, obj::kAlong), kStartSpot);
    if (bsr_w(0x021310, at_022518)) return;
    ori<B>(0x5A, Dn(2));
    ori<B>(0x18, Dn(4));
    recomp_illegal(0x02131C, 0xFD04);
}

// Behind the dead-ball outcome's banner block.
void func_021332(void) {
    move<W>(Imm(60), AbsW(ram::kGoalLineCountdown));
    rts();
}

// A contact with a kicked ball: a rising ball that still has its aim point
// is the other outcome's; otherwise the kicking side takes the ball live,
// and the receiving side downs it where it is once it has landed.
void func_02133A(void) {
    cmpi<W>(kNoAimPoint, kAimAcross);
    if (!beq()) {
        tst<W>(Disp(3, obj::kVelocityUp));
        if (b_to(kPl, at_0213E8)) return;
    }
    if (skill_test_lost(0x02134E)) return;
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (!beq()) {
        bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
        if (bsr_w(0x02136C, at_021468)) return;
        move<W>(Disp(3, obj::kAlong), kStartSpot);
        move<W>(Imm(8), kCategory);
        move<W>(Imm(60), AbsW(ram::kGoalLineCountdown));
        return rts();
    }
    cmpi<W>(kNoAimPoint, kAimAcross);
    if (b_to(kNe, at_01B672)) return;
    bset(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    move<W>(Imm(120), AbsW(ram::kPlayTimer));
    move<W>(Imm(30), AbsW(ram::kAfterPlayThreshold));
    bset(Imm(5), kGameState);
    move<W>(Disp(3, obj::kAlong), kStartSpot);
    move<W>(Imm(8), kCategory);
    move<W>(Disp(3, obj::kAlong), AbsW(ram::kPlayEndSpot));
    move<W>(Disp(3, obj::kAlong), AbsW(ram::kDeadBallSpot));
    clr<W>(Disp(3, obj::kVelocityUp));
    clr<W>(Disp(3, obj::kVelocityAlong));
    clr<W>(Disp(3, obj::kVelocityAcross));
    move<W>(Imm(1), Disp(3, obj::kHeight));
    if (bsr_w(0x0213D0, at_022518)) return;
    ori<B>(0x5A, Dn(2));
    ori<B>(0x0C, Dn(4));
    recomp_illegal(0x0213DC, 0xFD0E);
}

// Behind the kicked-ball outcome's banner block.
void func_0213E6(void) { rts(); }

// A rising kicked ball with its aim point, touched by the receiving side:
// knocked back up and dead, everybody falls back.
void func_0213E8(void) {
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (b_to(kNe, at_01B672)) return;
    moveq(16, Dn(0));
    if (bsr_w(0x0213F4, at_01C09C)) return;
    cmp<B>(Disp(2, obj::kHands), Dn(0));
    if (b_to(kHi, at_01B672)) return;
    clr<W>(kResultCode);
    clr<W>(kCategory);
    neg<W>(AbsW(ram::kBallObject + obj::kVelocityAlong));
    if (bsr_w(0x02140C, at_01E64E)) return;
    if (bsr_w(0x021410, at_02144E)) return;
    move<W>(Imm(kDeadBall), AbsW(ram::kBallState));
    jmp_l(at_01F6A8);
}

// A contact with the second kicked ball: the receiving side may knock a
// falling ball with its aim point back up.
void func_021420(void) {
    tst<W>(Disp(3, obj::kVelocityUp));
    if (b_to(kMi, at_01B672)) return;
    cmpi<W>(kNoAimPoint, kAimAcross);
    if (b_to(kEq, at_01B672)) return;
    btst(Imm(obj::kOffence), Disp(2, obj::kFlagsA));
    if (b_to(kNe, at_01B672)) return;
    moveq(16, Dn(0));
    if (bsr_w(0x02143E, at_01C09C)) return;
    cmp<B>(Disp(2, obj::kHands), Dn(0));
    if (b_to(kGt, at_01B672)) return;
    if (bsr_w(0x02144A, at_01E64E)) return;
    fall_to(at_02144E);
}

// The banner of a ball knocked back up.
void func_02144E(void) {
    if (bsr_w(0x02144E, at_022518)) return;
    ori<B>(0x5A, Dn(2));
    ori<B>(0x0E, Dn(4));
    recomp_illegal(0x02145A, 0xFD0D);
}

// Behind that banner's block.
void func_021466(void) { rts(); }

}  // extern "C"
