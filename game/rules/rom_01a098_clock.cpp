// The period clock and the computer's time-outs: ROM $01A30A-$01A44D and
// $01A486-$01A6E9, with $01A79A behind the penalty banner.
//
// While the players line up the watcher looks at the play clock and the
// game clock every frame: a forced pause menu, the delay of game, the
// two-minute warning and the end of a period. Every stoppage ends with the
// stoppage reset, and when it finds the between-play phase still marked it
// has the next play laid out again.
//
// Banners come from inline blocks behind their calls; the code behind a
// block goes on in the routine that starts there, or in code of the image
// that has no routine of its own (behind the time-out text and behind the
// two-minute warning).
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kTimeOuts = 94;    // team_record: time-outs left
constexpr uint16_t kTeamNumber = 86;  // team_record: team number
constexpr uint16_t kTeamFlags = 102;  // team_record: bit 4, a controller plays the team
constexpr uint16_t kStoppageSound = 3;
constexpr uint16_t kPlayClockAfterStop = 40;
constexpr uint16_t kForcedMenuClock = 20;
constexpr uint16_t kLastMinuteSeconds = 80;
constexpr uint16_t kLastSeconds = 15;
constexpr uint16_t kFinalSeconds = 2;
constexpr uint16_t kWarningSeconds = 120;
constexpr uint16_t kShortestWarnedPeriod = 121;
constexpr uint16_t kLastQuarter = 3;
constexpr uint16_t kBreakSignals = 60;   // signal sequence of a stoppage
constexpr uint16_t kDelaySignals = 104;  // signal sequence of the delay of game
constexpr int8_t kDelayDistance = -5;    // yards against the side in possession
constexpr uint16_t kTimeOutBannerKind = 2;
constexpr uint16_t kTimeOutBannerParameter = 6;
constexpr uint16_t kTimeOutBannerTime = 90;

// The stoppage reset, and the next play laid out again when it found the
// between-play phase marked. site: the BSR of the reset. True when the
// routine must return at once.
bool stoppage_reset_sequence(uint32_t site) {
    if (bsr_w(site, at_01A6EA)) return true;
    if (beq()) return false;
    bset(Imm(6), AbsW(ram::kPlayFlags));
    return jsr_l(site + 12, at_00FBD2);
}

}  // namespace

extern "C" {

// The computer's time-out decision between plays, late in each half.
void func_01A30A(void) {
    if (bsr_w(0x01A30A, at_01B58A)) return;
    bclr(Imm(5), AbsW(ram::kMenuFlags));
    btst(Imm(5), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(0), AbsW(ram::kPeriodLow));
    if (b_to(kEq, at_01B672)) return;
    tst<W>(AbsW(ram::kGameClock));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kLastMinuteSeconds, AbsW(ram::kGameClock));
    if (b_to(kGt, at_01B672)) return;
    cmpi<W>(kLastQuarter, AbsW(ram::kPeriod));
    if (!beq()) clr<W>(Dn(2));  // the margin counts in the fourth quarter only
    lea(AbsW(ram::kTeamRecordSide1), An(0));
    lea(AbsW(ram::kTeamRecordSide2), An(1));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) exg(An(0), An(1));
    tst<W>(Dn(2));
    if (bgt()) {
        exg(An(0), An(1));  // the side that trails acts
        bra();
        goto call;
    }
    cmpi<W>(1, Disp(0, kTimeOuts));
    if (!bgt()) {
        bset(Imm(5), AbsW(ram::kMenuFlags));
        if (b_to(kCs, at_01B672)) return;
        cmpi<W>(kLastSeconds, Dn(3));
        if (b_to(kGt, at_01B672)) return;
        bra();
        goto call;
    }
    cmpi<W>(4, AbsW(ram::kDown));
    if (bne()) goto call;
    tst<W>(Dn(2));
    if (bmi()) goto call;
    cmpi<W>(kLastSeconds, Dn(3));
    if (ble()) goto call;
    bra_to(at_01B672);
    return;
call:
    tst<W>(Disp(0, kTimeOuts));
    if (b_to(kEq, at_01B672)) return;
    btst(Imm(4), Disp(0, kTeamFlags));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(5), AbsW(ram::kMenuFlags));
    bra_to(at_01A400);
}

// The last-seconds time-out of a side that does not lead.
void func_01A3BA(void) {
    btst(Imm(5), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(0), AbsW(ram::kPeriodLow));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kFinalSeconds, AbsW(ram::kGameClock));
    if (b_to(kGt, at_01B672)) return;
    if (bsr_w(0x01A3D4, at_01B7B0)) return;
    move<W>(Dn(0), PreDec(7));
    if (bsr_w(0x01A3DA, at_01B784)) return;
    sub<W>(PostInc(7), Dn(0));
    if (b_to(kGt, at_01B672)) return;
    if (bsr_w(0x01A3E4, at_01B562)) return;
    btst(Imm(4), Disp(0, kTeamFlags));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(Disp(0, kTimeOuts));
    if (b_to(kEq, at_01B672)) return;
    fall_to(at_01A400);
}

// The time-out of the team at A0: its number stays on the stack for the
// code behind the banner text.
void func_01A400(void) {
    subq<W>(1, Disp(0, kTimeOuts));
    move<W>(Disp(0, kTeamNumber), PreDec(7));
    bset(Imm(5), AbsW(ram::kGameState));
    move<W>(Imm(kStoppageSound), PreDec(7));
    if (jsr_l(0x01A412, at_01C128)) return;
    if (stoppage_reset_sequence(0x01A418)) return;
    move<W>(Imm(kTimeOutBannerKind), AbsW(ram::kBannerKind));
    move<W>(Imm(kTimeOutBannerParameter), AbsW(ram::kBannerParameter));
    move<W>(Imm(kTimeOutBannerTime), AbsW(ram::kBannerTime));
    lea(AbsW(ram::kBannerText), An(3));
    move<W>(Imm(2), Ind(3));  // an empty text
    seq::inline_append(0x01A444);
}

// The clock watcher of the pre-snap phase.
void func_01A486(void) {
    if (bsr_w(0x01A486, at_01A3BA)) return;
    move<W>(AbsW(ram::kPlayClock), Dn(0));
    cmp<W>(AbsW(ram::kPlayClockLimit), Dn(0));
    if (!bge()) return jmp_l(at_00FBD2);
    cmpi<W>(kForcedMenuClock, Dn(0));
    if (beq()) {
        tst<W>(AbsW(ram::kDelayAllowance));
        if (bmi()) {
            clr<W>(AbsW(ram::kDelayAllowance));
            moveq(1, Dn(0));
            btst(Imm(1), AbsW(ram::kGameState));
            if (!beq()) moveq(2, Dn(0));
            if (bsr_w(0x01A4B6, at_01B52E)) return;
            move<W>(Dn(4), AbsW(ram::kMenuPad));
            return jmp_l(at_00EF3E);
        }
    }
    btst(Imm(4), AbsW(ram::kGameState));
    if (beq()) {
        bclr(Imm(7), AbsW(ram::kPlayFlags));
        if (b_to(kNe, at_01A68E)) return;
    }
    btst(Imm(2), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    cmpi<W>(kLastQuarter, AbsW(ram::kPeriod));
    if (beq()) {
        if (bsr_w(0x01A4E8, at_01B784)) return;
        move<W>(Dn(0), PreDec(7));
        if (bsr_w(0x01A4EE, at_01B7B0)) return;
        sub<W>(PostInc(7), Dn(0));  // the other side's points minus these
        if (bmi()) goto warning;
    }
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
warning:
    if (bsr_w(0x01A500, at_01A614)) return;
    tst<W>(AbsW(ram::kGameClock));
    if (b_to(kNe, at_01B672)) return;
    bset(Imm(5), AbsW(ram::kGameState));
    move<W>(AbsW(ram::kPeriod), Dn(0));
    cmpi<W>(1, Dn(0));
    if (b_to(kEq, at_01BE96)) return;
    cmpi<W>(kLastQuarter, Dn(0));
    if (b_to(kCc, at_01BE96)) return;
    if (stoppage_reset_sequence(0x01A526)) return;
    move<W>(Imm(kBreakSignals), Dn(0));
    if (bsr_w(0x01A54E, at_01BA50)) return;
    seq::resume_behind(jsr_l(0x01A552, at_022518), 0x01A558);
}

// The two-minute warning, once per half.
void func_01A614(void) {
    cmpi<W>(kShortestWarnedPeriod, AbsW(ram::kPeriodLength));
    if (b_to(kCs, at_01B672)) return;
    btst(Imm(0), AbsW(ram::kPeriodLow));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kWarningSeconds, AbsW(ram::kGameClock));
    if (b_to(kGt, at_01B672)) return;
    bset(Imm(6), AbsW(ram::kSeriesFlags));
    if (b_to(kNe, at_01B672)) return;
    bset(Imm(5), AbsW(ram::kGameState));
    if (stoppage_reset_sequence(0x01A642)) return;
    move<W>(Imm(kStoppageSound), PreDec(7));
    if (jsr_l(0x01A658, at_01C128)) return;
    move<W>(Imm(kBreakSignals), Dn(0));
    if (bsr_w(0x01A662, at_01BA50)) return;
    seq::resume_behind(jsr_l(0x01A666, at_022518), 0x01A66C);
}

// The delay-of-game penalty: five yards and the play clock reset.
void func_01A68E(void) {
    bset(Imm(5), AbsW(ram::kGameState));
    move<W>(Imm(kStoppageSound), PreDec(7));
    if (jsr_l(0x01A698, at_01C128)) return;
    moveq(kDelayDistance, Dn(0));
    move<W>(AbsW(ram::kBallSpot), Dn(1));
    if (bsr_w(0x01A6A4, at_01A7A4)) return;
    subq<W>(1, AbsW(ram::kDelayAllowance));
    if (stoppage_reset_sequence(0x01A6AC)) return;
    move<W>(Imm(kDelaySignals), Dn(0));
    if (bsr_w(0x01A6C2, at_01BA50)) return;
    seq::resume_behind(jsr_l(0x01A6C6, at_1EC198), 0x01A6CC);
}

// Behind the delay-of-game banner.
void func_01A6E8(void) { rts(); }

// The stoppage reset; Z set when the between-play phase was not marked.
void func_01A6EA(void) {
    move<W>(Imm(kPlayClockAfterStop), AbsW(ram::kPlayClock));
    clr<W>(AbsW(ram::kSelectionCountdownA));
    clr<W>(AbsW(ram::kSelectionCountdownB));
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    bset(Imm(2), AbsW(ram::kRecordingFlags));
    move<W>(Imm(1), AbsW(ram::kPlayTimer));
    bclr(Imm(3), AbsW(ram::kGameState));
    bclr(Imm(2), AbsW(ram::kGameState));
    rts();
}

// Behind the pre-snap penalty's banner: the stoppage reset.
void func_01A79A(void) {
    bset(Imm(2), AbsW(ram::kRecordingFlags));
    bra_to(at_01A6EA);
}

}  // extern "C"
