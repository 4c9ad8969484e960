// The ball spotting after a play and the line to gain: ROM $01AD54-$01B253.
//
// One routine judges the end of every play from the flags and positions the
// field play engine left: a safety, a touchdown and the try after it, a
// kick at goal, the end of a free kick, an incomplete pass, a kicked ball
// spotted where it lies, or a scrimmage play. It spots the ball, adds the
// points, keeps down and distance and arms the change of possession and the
// free kick that the between-play step carries out. The line to gain
// follows: a new series, the first down reached, and pass interference.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// The judge reads flags and positions, jumps to one outcome, and leaves the new spot in shared
// memory. Most outcomes end in func_01B168, which derives the line to gain from that spot, so spot
// and pending flags must be stored first. Points go through a team record address that the
// accessors leave in A0, at the byte of the current period. Scenes are started along the way; a
// running one holds back later crowd reactions, so the order of those calls decides what is shown.
constexpr uint16_t kNotInPlay = 0xFFFF;
constexpr uint16_t kBetweenPlays = 0xFFF7;
constexpr uint16_t kKickAtGoal = 0xFFDF;
constexpr uint16_t kIncomplete = 0xFFEF;
constexpr uint16_t kKickedBall = 0xFFE7;
// Positions along the field count eight units to a yard from midfield, so 400 is fifty yards out
// and kSeries, 80, is ten yards.
constexpr int16_t kGoalLine = 400;
constexpr int16_t kLateralLimit = 60;
constexpr int16_t kScoreKickoff = -120;
constexpr int16_t kSafetyKickoff = -240;
constexpr int16_t kTouchbackSpot = -240;
constexpr int16_t kTrySpot = 376;
constexpr int16_t kMissedKickLimit = 240;
constexpr int16_t kKickoffCover = 240;
constexpr uint16_t kFailedDown = 5;
constexpr int8_t kTurnoverLoss = -70;
// The signal values are byte offsets that func_01BA50 stores as the picture selector. func_01BD12
// compares the selector with 42 to add a step sound, so that value must stay the same in both
// places.
constexpr uint16_t kSafetySignals = 14;
constexpr uint16_t kTouchbackSignals = 28;
constexpr uint16_t kFirstDownSignals = 42;
constexpr uint16_t kNoGoodSignals = 136;
constexpr uint16_t kInterferenceSignals = 176;
constexpr uint16_t kTouchdownCheer = 1000;
constexpr int16_t kScoreMargin = 7;
constexpr uint16_t kExtraPeriod = 4;
constexpr int16_t kSeries = 80;
constexpr int16_t kSignalReach = 64;  // first-down signal up to 8 yards beyond the line
constexpr int16_t kInterferenceLeast = 120;
constexpr int16_t kInterferenceLimit = 392;
constexpr uint16_t kPenaltyCategory = static_cast<uint16_t>(-4);
constexpr uint16_t kInterferenceSound = 65;
// Byte offsets of statistic words in a team record, passed in D1 to func_01B19E or func_01B1B0.
constexpr int8_t kPassesThrown = 58;
constexpr int8_t kPenaltyCharged = 66;
constexpr int8_t kFirstDowns = 6;
constexpr int8_t kThirdDownConversions = 8;
constexpr int8_t kFourthDownConversions = 12;

// The byte of the period at A0 (the team record) += n, as ADDQ.B; D0.w is
// left the period word.
void add_points(uint8_t n) {
    move<W>(AbsW(ram::kPeriod), Dn(0));
    // A byte add wraps within its own period and never carries into the neighbouring one. Callers
    // rely on D0 still holding the period for their extra-period test.
    addq<B>(n, Idx(0, 0, Dn(0)));
}

// D1 = 8 on third down, 12 on a later one; false below third down.
bool conversion_offset() {
    // MOVEQ sets the condition codes, so 8 is loaded before the compare; the later test for
    // exactly third down still needs the compare's result.
    moveq(kThirdDownConversions, Dn(1));
    cmpi<W>(3, AbsW(ram::kDown));
    if (blt()) return false;
    if (!beq()) moveq(kFourthDownConversions, Dn(1));
    return true;
}

}  // namespace

extern "C" {

// The ball spotting after a play.
void func_01AD54(void) {
    bclr(Imm(7), AbsW(ram::kOutcomeFlags));
    bclr(Imm(6), AbsW(ram::kViewFlags));
    bclr(Imm(7), AbsW(ram::kViewFlags));
    // Bit 3 marks a try. It is copied to the view flags here because the branches below clear it
    // while testing it.
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (!beq()) bset(Imm(7), AbsW(ram::kViewFlags));
    move<W>(AbsW(ram::kBallSpot), AbsW(ram::kSpotBeforeSpotting));
    // Safety and touchdown are judged before the ball state, so they count even when that state
    // would end the routine early.
    btst(Imm(6), AbsW(ram::kRecordingFlags));
    if (bne()) goto safety;
    btst(Imm(0), AbsW(ram::kOutcomeFlags));
    if (bne()) goto touchdown;
    cmpi<W>(kNotInPlay, AbsW(ram::kBallState));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kBetweenPlays, AbsW(ram::kBallState));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kKickAtGoal, AbsW(ram::kBallState));
    if (beq()) goto kick_at_goal;
    // BCLR reports the old bit while clearing it, so a free kick is judged once. The kickoff path
    // sets the bit again for the next one.
    bclr(Imm(4), AbsW(ram::kGameState));
    if (bne()) goto free_kick_result;
    bclr(Imm(5), AbsW(ram::kPlayFlags));
    if (bne()) goto incomplete;
    cmpi<W>(kIncomplete, AbsW(ram::kBallState));
    if (beq()) goto incomplete;
    cmpi<W>(kKickedBall, AbsW(ram::kBallState));
    if (beq()) goto dead_where_it_lies;
    btst(Imm(4), AbsW(ram::kPlayFlags));
    if (bne()) goto touchback;

scrimmage:
    move<W>(AbsW(ram::kBallObject), Dn(1));
    // Limits the sideways spot to -60 through 60: 75 gives 60, -75 gives -60, and 20 stays 20.
    moveq(kLateralLimit, Dn(0));
    cmp<W>(Dn(0), Dn(1));
    if (bgt()) goto lateral;
    neg<W>(Dn(0));
    cmp<W>(Dn(0), Dn(1));
    if (blt()) goto lateral;
    move<W>(Dn(1), Dn(0));
lateral:
    move<W>(Dn(0), AbsW(ram::kBallSpotAcross));
    move<W>(AbsW(ram::kPlayEndSpot), Dn(0));
    btst(Imm(2), AbsW(ram::kPlayFlags));
    if (!beq()) move<W>(AbsW(ram::kDeadBallSpot), Dn(0));
    cmpi<W>(kGoalLine, Dn(0));
    if (!blt()) move<W>(Imm(kGoalLine), Dn(0));
    // Exactly -400 is still spotted on the field; -401 goes to the touchback. The far end was
    // already capped at 400.
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(0));
    if (blt()) goto touchback;
    // A try that ends here adds nothing and goes to the kickoff, before its end position can
    // replace the ball spot.
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto score_kickoff;
    move<W>(Dn(0), AbsW(ram::kBallSpot));
    if (bsr_w(0x01AE3A, at_01B25C)) return;
    // The gain in D0 picks the crowd's sound and reaction.
    move<W>(AbsW(ram::kEndSpot), Dn(0));
    sub<W>(AbsW(ram::kReferenceSpot), Dn(0));
    if (bsr_w(0x01AE46, at_01BA6A)) return;
    // With bit 1 set the play starts a new series at once, without a measurement or a down being
    // counted.
    bclr(Imm(1), AbsW(ram::kPlayFlags));
    if (!beq()) {
        bset(Imm(5), AbsW(ram::kSeriesFlags));
        return bra_to(at_01B168);
    }
    // The measurement must compare the spot with the old line, before a new series moves it. If it
    // starts, its state 0 keeps func_01B0E8 from starting the first-down signal, which the
    // measurement's verdict gives itself.
    if (bsr_w(0x01AE58, at_01B9E2)) return;
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    cmp<W>(AbsW(ram::kFirstDownLine), Dn(0));
    if (b_to(kGe, at_01B0E8)) return;

next_down:
    // Fourth down becomes 5 and turns the ball over; func_01B168 then sets the down back to 1.
    addq<W>(1, AbsW(ram::kDown));
    cmpi<W>(kFailedDown, AbsW(ram::kDown));
    if (b_to(kNe, at_01B672)) return;
    // Passed as a heavy loss for the crowd. After an incomplete pass the signal scene is already
    // running, so this reaction does not start.
    moveq(kTurnoverLoss, Dn(0));
    if (bsr_w(0x01AE76, at_01BAEE)) return;
    bset(Imm(6), AbsW(ram::kViewFlags));

change_of_possession:
    // Bit 0 must be set before func_01B168 runs, since it turns the new line toward -400: a spot
    // of 240 gives a line at 160.
    bset(Imm(0), AbsW(ram::kSeriesFlags));
    bset(Imm(5), AbsW(ram::kGameState));
    return bra_to(at_01B168);

score_kickoff:
    move<W>(Imm(static_cast<uint16_t>(kScoreKickoff)), AbsW(ram::kBallSpot));
kickoff:
    clr<W>(AbsW(ram::kBallSpotAcross));
    bset(Imm(4), AbsW(ram::kGameState));
    bra();
    goto change_of_possession;

touchback:
    // Spots beyond -400 arrive here without bit 4, so it is set for them too.
    bset(Imm(4), AbsW(ram::kPlayFlags));
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto score_kickoff;
    move<W>(Imm(static_cast<uint16_t>(kTouchbackSpot)), AbsW(ram::kBallSpot));
    // With a change of possession already pending the spot is mirrored to 240, matching the
    // direction func_01B168 will use.
    btst(Imm(0), AbsW(ram::kSeriesFlags));
    if (!beq()) neg<W>(AbsW(ram::kBallSpot));
    if (bsr_w(0x01AECA, at_01B25C)) return;
    clr<W>(AbsW(ram::kBallSpotAcross));
    moveq(kTouchbackSignals, Dn(0));
    if (bsr_w(0x01AED4, at_01BA50)) return;
    return bra_to(at_01B168);

safety:
    // Only tested, not cleared: the scrimmage path must still find the bit set to go on to the
    // kickoff.
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto scrimmage;  // on a try: spotted as a scrimmage play
    moveq(kSafetySignals, Dn(0));
    if (bsr_w(0x01AEEA, at_01BA50)) return;
    move<W>(Imm(static_cast<uint16_t>(-kGoalLine)), Dn(0));
    if (bsr_w(0x01AEF4, at_01B25C)) return;
    // Leaves A0 on the record of the side not in possession, which add_points needs; its point
    // total in D0 is overwritten.
    if (bsr_w(0x01AEF8, at_01B7B0)) return;
    add_points(2);
    cmpi<W>(kExtraPeriod, Dn(0));
    if (b_to(kEq, at_01B672)) return;
    move<W>(Imm(static_cast<uint16_t>(kSafetyKickoff)), AbsW(ram::kBallSpot));
    bra();
    goto kickoff;

touchdown:
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto two_point_try;
    cmpi<W>(3, AbsW(ram::kPeriod));
    if (blt()) {
        // D0 is the difference before this touchdown's points. A difference of 10 starts the
        // signal, while 3 goes straight to the cheer.
        if (bsr_w(0x01AF0A, at_01B764)) return;
        cmpi<W>(kScoreMargin, Dn(0));
        if (bgt()) goto margin_signal;
        cmpi<W>(static_cast<uint16_t>(-kScoreMargin), Dn(0));
        if (bgt()) goto cheer;
    margin_signal:
        clr<W>(Dn(0));
        if (bsr_w(0x01AF1A, at_01BA50)) return;
    }
cheer:
    move<W>(Imm(kTouchdownCheer), Dn(0));
    // If the signal was started, its scene is running and no reaction follows. Otherwise the
    // reaction runs without its own sound, which needs the try bit still clear here.
    if (bsr_w(0x01AF1C, at_01BAEE)) return;
    move<W>(Imm(kGoalLine), Dn(0));
    if (bsr_w(0x01AF20, at_01B25C)) return;
    btst(Imm(1), AbsW(ram::kPlayFlags));
    if (beq()) {
        bclr(Imm(3), AbsW(ram::kSeriesFlags));
        if (beq() && conversion_offset()) {
            moveq(1, Dn(0));
            if (bsr_w(0x01AF44, at_01B19E)) return;
        }
    }
    if (bsr_w(0x01AF48, at_01B784)) return;
    add_points(6);
    // With outcome bit 1 set the seventh point is added at once, using the period still in D0 and
    // the record in A0.
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (!beq()) addq<B>(1, Idx(0, 0, Dn(0)));
    cmpi<W>(kExtraPeriod, Dn(0));
    if (b_to(kEq, at_01B672)) return;
    // Arms the try. The down is cleared only after conversion_offset has read it, and func_01B168
    // is skipped because it would set down 1 and a new line. The spot 376 is three yards short of
    // 400.
    clr<W>(AbsW(ram::kDown));
    bset(Imm(3), AbsW(ram::kPlayFlags));
    move<W>(Imm(kTrySpot), AbsW(ram::kBallSpot));
    move<W>(Imm(kGoalLine), AbsW(ram::kFirstDownLine));
    clr<W>(AbsW(ram::kBallSpotAcross));
    return rts();

two_point_try:
    clr<W>(Dn(0));
    if (bsr_w(0x01AF84, at_01BA50)) return;
    if (bsr_w(0x01AF88, at_01B784)) return;
    add_points(2);
    bra();
    goto score_kickoff;

kick_at_goal:
    btst(Imm(5), AbsW(ram::kBallFlags));
    if (beq()) {
        move<W>(Imm(kNoGoodSignals), Dn(0));
        if (bsr_w(0x01AFA0, at_01BA50)) return;
        clr<W>(Dn(1));
        bclr(Imm(3), AbsW(ram::kPlayFlags));
        if (bne()) goto kick_points;  // a missed try: nothing added
        // A missed kick from beyond 240 is brought back to it: 300 becomes 240, while 100 stays.
        cmpi<W>(kMissedKickLimit, AbsW(ram::kBallSpot));
        if (bgt()) move<W>(Imm(kMissedKickLimit), AbsW(ram::kBallSpot));
        move<W>(AbsW(ram::kBallSpot), AbsW(ram::kEndSpot));
        bra();
        goto change_of_possession;
    }
    clr<W>(Dn(0));
    if (bsr_w(0x01AFC6, at_01BA50)) return;
    // The points go into D1 before BCLR, because MOVEQ would overwrite the tested bit: 1 on a try,
    // 3 otherwise.
    moveq(1, Dn(1));
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (!bne()) moveq(3, Dn(1));
kick_points:
    // D1 keeps the points across this call, since func_01B796 saves and restores it.
    if (bsr_w(0x01AFD8, at_01B784)) return;
    move<W>(AbsW(ram::kPeriod), Dn(0));
    add<B>(Dn(1), Idx(0, 0, Dn(0)));
    cmpi<W>(kExtraPeriod, Dn(0));
    if (b_to(kEq, at_01B672)) return;
    bra();
    goto score_kickoff;

free_kick_result:
    bset(Imm(5), AbsW(ram::kSeriesFlags));
    move<W>(AbsW(ram::kDeadBallSpot), AbsW(ram::kReferenceSpot));
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), AbsW(ram::kDeadBallSpot));
    if (blt()) goto touchback;
    btst(Imm(4), AbsW(ram::kPlayFlags));
    if (bne()) goto touchback;
    clr<W>(AbsW(ram::kBallSpotAcross));
    // The spot becomes the larger of the old spot less 240 and the dead-ball spot. From -120 the
    // floor is -360: a ball dead at -300 stays there, one at -390 comes out to -360.
    subi<W>(kKickoffCover, AbsW(ram::kBallSpot));
    move<W>(AbsW(ram::kDeadBallSpot), Dn(0));
    cmp<W>(AbsW(ram::kBallSpot), Dn(0));
    if (!blt()) move<W>(Dn(0), AbsW(ram::kBallSpot));
    return bra_to(at_01B168);

incomplete:
    // Interference is checked before the try bit is cleared, because func_01B1C2 still reads that
    // bit.
    btst(Imm(5), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B1C2)) return;
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto score_kickoff;
    if (bsr_w(0x01B04A, at_01B254)) return;
    move<W>(Imm(kNoGoodSignals), Dn(0));
    if (bsr_w(0x01B052, at_01BA50)) return;
    bra();
    goto next_down;

dead_where_it_lies:
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    if (bne()) goto score_kickoff;
    // The ball's own position is used unless play flag 2 says a dead-ball spot was recorded, which
    // then also becomes the reference spot.
    move<W>(AbsW(ram::kBallAlong), Dn(0));
    btst(Imm(2), AbsW(ram::kPlayFlags));
    if (!beq()) {
        move<W>(AbsW(ram::kDeadBallSpot), Dn(0));
        move<W>(Dn(0), AbsW(ram::kReferenceSpot));
    }
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(0));
    if (blt()) goto touchback;
    btst(Imm(4), AbsW(ram::kPlayFlags));
    if (bne()) goto touchback;
    clr<W>(AbsW(ram::kBallSpotAcross));
    move<W>(Dn(0), AbsW(ram::kBallSpot));
    if (bsr_w(0x01B0BC, at_01B25C)) return;
    bra_to(at_01B168);
}

// The line to gain reached: the first-down signal, the statistics, then a
// new series.
void func_01B0E8(void) {
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B168)) return;
    bset(Imm(7), AbsW(ram::kOutcomeFlags));
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    sub<W>(AbsW(ram::kFirstDownLine), Dn(0));
    // More than 64 units past the line needs no signal; neither does a scene already running or an
    // expired clock in period 1 or 3. The statistics are counted in all these cases.
    cmpi<W>(kSignalReach, Dn(0));
    if (bgt()) goto statistics;
    tst<W>(AbsW(ram::kSequenceState));
    if (bpl()) goto statistics;
    tst<W>(AbsW(ram::kGameClock));
    if (beq()) {
        cmpi<W>(1, AbsW(ram::kPeriod));
        if (beq()) goto statistics;
        cmpi<W>(3, AbsW(ram::kPeriod));
        if (beq()) goto statistics;
    }
    moveq(kFirstDownSignals, Dn(0));
    if (bsr_w(0x01B11E, at_01BA50)) return;
statistics : {
    Span span;
    moveq(kFirstDowns, Dn(1));
    moveq(1, Dn(0));
}
    if (bsr_w(0x01B126, at_01B19E)) return;
    bclr(Imm(3), AbsW(ram::kSeriesFlags));
    if (beq()) return fall_to(at_01B168);
    if (!conversion_offset()) return fall_to(at_01B168);
    moveq(1, Dn(0));
    if (bsr_w(0x01B14A, at_01B19E)) return;
    move<L>(Imm(kTouchdownCheer), Dn(0));
    // Does nothing when the first-down signal was just started, because a scene is then running.
    if (bsr_w(0x01B154, at_01BAEE)) return;
    fall_to(at_01B168);
}

// A new series: down 1 and the line ten yards on, toward -400 while a
// change of possession is pending, within the goal lines.
void func_01B168(void) {
    move<W>(Imm(1), AbsW(ram::kDown));
    moveq(kSeries, Dn(0));
    btst(Imm(0), AbsW(ram::kSeriesFlags));
    if (!beq()) neg<W>(Dn(0));
    // A spot of 350 gives 430, cut to 400; with a change pending it gives 270.
    add<W>(AbsW(ram::kBallSpot), Dn(0));
    cmpi<W>(kGoalLine, Dn(0));
    if (!blt()) move<W>(Imm(kGoalLine), Dn(0));
    cmpi<W>(static_cast<uint16_t>(-kGoalLine), Dn(0));
    if (!bgt()) move<W>(Imm(static_cast<uint16_t>(-kGoalLine)), Dn(0));
    move<W>(Dn(0), AbsW(ram::kFirstDownLine));
    rts();
}

// Pass interference: at least fifteen yards, an automatic first down.
void func_01B1C2(void) {
    {
        Span span;
        // Adding -1 takes one off the passes thrown by the side in possession.
        moveq(-1, Dn(0));
        moveq(kPassesThrown, Dn(1));
    }
    if (bsr_w(0x01B1C6, at_01B19E)) return;
    bset(Imm(2), AbsW(ram::kOutcomeFlags));
    // The old spot stays on the stack until the distance is worked out below; an exit in between
    // must account for that word.
    move<W>(AbsW(ram::kBallSpot), PreDec(7));
    move<W>(AbsW(ram::kDeadBallSpot), Dn(0));
    sub<W>(AbsW(ram::kBallSpot), Dn(0));
    // From 100, a ball dead at 300 moves the spot 200 units; one dead at 150 still moves it 120,
    // to 220. From 340 the least distance would give 460, so the spot stops at 392.
    cmpi<W>(kInterferenceLeast, Dn(0));
    if (!bgt()) moveq(kInterferenceLeast, Dn(0));
    add<W>(Dn(0), AbsW(ram::kBallSpot));
    cmpi<W>(kInterferenceLimit, AbsW(ram::kBallSpot));
    if (!blt()) move<W>(Imm(kInterferenceLimit), AbsW(ram::kBallSpot));
    move<W>(Imm(kPenaltyCategory), AbsW(ram::kPlayCategory));
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    if (bsr_w(0x01B202, at_01B25C)) return;
    // The charge is the distance really moved, after the limit: 340 to 392 charges 52. On a try
    // nothing is charged.
    sub<W>(PostInc(7), Dn(0));
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (beq()) {
        moveq(kPenaltyCharged, Dn(1));
        if (bsr_w(0x01B212, at_01B1B0)) return;
    }
    // Called without comparing spot and line, which makes the first down automatic. The signals
    // started next replace any scene it began.
    if (bsr_w(0x01B216, at_01B0E8)) return;
    move<W>(Imm(kInterferenceSignals), Dn(0));
    if (bsr_w(0x01B21E, at_01BA50)) return;
    move<W>(Imm(kInterferenceSound), PreDec(7));
    btst(Imm(7), AbsW(ram::kSeriesFlags));
    if (beq()) {
        // The spot's low two bits serve as a one-in-four choice: 220 keeps sound 65, while 222
        // falls through to sound 0 or 1, by the side in possession.
        move<W>(AbsW(ram::kBallSpot), Dn(0));
        andi<W>(3, Dn(0));
        if (beq()) goto request;
    }
    clr<W>(Ind(7));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) move<W>(Imm(1), Ind(7));
request:
    if (jsr_l(0x01B24C, at_01C128)) return;
    rts();
}

}  // extern "C"
