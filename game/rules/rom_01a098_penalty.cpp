// Penalty enforcement and the pre-snap foul: ROM $01A718-$01A799 and
// $01A7A4-$01A805.
//
// A penalty moves the ball by a number of yards, never by more than half the
// distance to the goal line it moves toward, charges the distance actually
// enforced to the side that fouled and scores the play as one without
// gain. The pre-snap foul of the defence enforces five yards for the
// attacking side, gives a first down when they reach the line, signals it
// and ends the pre-snap phase.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kGoalLine = 400;
constexpr int16_t kPenaltyCharged = 66;  // team_record: penalty distance, 1/8 yard
constexpr uint16_t kPenaltyCategory = static_cast<uint16_t>(-4);
constexpr uint16_t kFoulSound = 67;
constexpr uint16_t kStoppageSound = 3;
constexpr uint16_t kNoAmbientSound = 0x7FFF;
constexpr uint16_t kPlayClockAfterFoul = 40;
constexpr int8_t kFoulYards = 5;
constexpr int16_t kKickoffNoYards = 320;  // a kickoff spot from here on moves no more
constexpr uint16_t kFoulSignals = 74;

}  // namespace

extern "C" {

// The defence's foul before the snap: five yards, a first down when due,
// the signals and the banner, then the pre-snap phase ends.
void func_01A718(void) {
    btst(Imm(7), AbsW(ram::kSeriesFlags));
    if (beq()) {
        move<W>(Imm(kFoulSound), PreDec(7));
        if (jsr_l(0x01A724, at_01C128)) return;
    }
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    move<W>(Imm(kNoAmbientSound), AbsW(ram::kAmbientSoundTimer));
    move<W>(Imm(kPlayClockAfterFoul), AbsW(ram::kPlayClock));
    move<W>(Imm(kStoppageSound), PreDec(7));
    if (jsr_l(0x01A744, at_01C128)) return;
    moveq(kFoulYards, Dn(0));
    move<W>(AbsW(ram::kBallSpot), Dn(1));
    cmpi<W>(kKickoffNoYards, Dn(1));
    if (!blt()) {
        btst(Imm(4), AbsW(ram::kGameState));
        if (!beq()) clr<W>(Dn(0));
    }
    if (bsr_w(0x01A75C, at_01A7A4)) return;
    btst(Imm(4), AbsW(ram::kGameState));
    if (beq()) {
        cmp<W>(AbsW(ram::kFirstDownLine), Dn(1));
        if (!blt()) {
            if (bsr_w(0x01A772, at_01B0E8)) return;
        }
    }
    move<W>(Imm(kFoulSignals), Dn(0));
    if (bsr_w(0x01A77A, at_01BA50)) return;
    seq::resume_behind(jsr_l(0x01A780, at_022518), 0x01A786);
}

// D0.w yards (positive toward +400) enforced from the spot D1.w.
void func_01A7A4(void) {
    if (bsr_w(0x01A7A4, at_01B39A)) return;
    asl<W>(Imm(3), Dn(0));
    move<W>(Dn(1), PreDec(7));
    {
        Span span;
        add<W>(Dn(0), Dn(1));
        add<W>(Dn(0), Dn(1));
    }
    cmpi<W>(kGoalLine, Dn(1));
    if (!blt()) {
        move<W>(Imm(kGoalLine), Dn(0));
        sub<W>(Ind(7), Dn(0));
        asr<W>(Imm(1), Dn(0));
    }
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(1));
    if (!bgt()) {
        move<W>(Imm(static_cast<uint16_t>(-kGoalLine)), Dn(0));
        sub<W>(Ind(7), Dn(0));
        asr<W>(Imm(1), Dn(0));
    }
    move<W>(PostInc(7), Dn(1));
    add<W>(Dn(0), Dn(1));
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (beq()) {
        if (bsr_w(0x01A7E0, at_01B576)) return;
        tst<W>(Dn(0));
        if (bmi()) {
            neg<W>(Dn(0));
            if (bsr_w(0x01A7EA, at_01B562)) return;
        }
        add<W>(Dn(0), Disp(0, kPenaltyCharged));
    }
    move<W>(Dn(1), AbsW(ram::kBallSpot));
    bset(Imm(5), AbsW(ram::kGameState));
    move<W>(Imm(kPenaltyCategory), AbsW(ram::kPlayCategory));
    bra_to(at_01B254);
}

}  // extern "C"
