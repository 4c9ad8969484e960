// Play statistics, the drive log and the adaptive entry weights: ROM
// $01B254-$01B42D.
//
// A play handed over with its end spot is counted in the category columns
// of a team record (plays, total and longest gain), then the handler of its
// category runs from a ROM table: it logs the play in the drive log and
// moves the weights of the two chosen entries one step, up for the attack
// and down for the defence after a good play and the other way after a
// poor one.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kScoreSaved = 0x0703;  // D0-D1, A0-A2
constexpr uint16_t kD0D1 = 0x0003;
constexpr uint16_t kAlwaysCounted = 16;  // categories from here count without a player
constexpr uint8_t kNoPlayer = 0xFF;
constexpr int16_t kTotals = 16;
constexpr int16_t kLongest = 30;
constexpr int16_t kCounts = 44;
constexpr uint16_t kDefenceColumn = 12;
constexpr uint16_t kLastEntry = 49;
constexpr int16_t kGoalLine = 400;
constexpr uint8_t kPassKind = 1;
constexpr uint8_t kKickKind = 2;
constexpr int16_t kGoodPass = 8;  // more than one yard
constexpr int16_t kGoodRun = 5;
constexpr int16_t kPoorPlay = 2;
constexpr int8_t kLowestWeight = 1;
constexpr int8_t kHighestWeight = 16;

// Append, then the weight step by the gain in D0: up when above good,
// down when below kPoorPlay.
void logged_with_step(uint32_t site, int16_t good, bool pass) {
    if (bsr_w(site, at_01B3EC)) return;
    if (pass) move<B>(Imm(kPassKind), Ind(0));
    moveq(1, Dn(1));
    cmpi<W>(static_cast<uint16_t>(good), Dn(0));
    if (b_to(kGt, at_01B362)) return;
    moveq(-1, Dn(1));
    cmpi<W>(kPoorPlay, Dn(0));
    if (b_to(kLt, at_01B362)) return;
    rts();
}

}  // namespace

extern "C" {

// A play without gain at the ball spot.
void func_01B254(void) {
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    move<W>(Dn(0), AbsW(ram::kReferenceSpot));
    fall_to(at_01B25C);
}

// The play that ended at D0.w: its statistics and its category's handler.
void func_01B25C(void) {
    move<W>(Dn(0), AbsW(ram::kEndSpot));
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    movem_to<L>(kScoreSaved, PreDec(7));
    sub<W>(AbsW(ram::kReferenceSpot), Dn(0));
    move<W>(AbsW(ram::kPlayCategory), Dn(1));
    if (bmi()) goto handler;
    cmpi<W>(kAlwaysCounted, Dn(1));
    if (!bge()) {
        btst(Imm(4), AbsW(ram::kPlayFlags));
        if (bne()) goto handler;
        cmpi<B>(kNoPlayer, AbsW(ram::kCreditedPlayer));
        if (beq()) goto handler;
    }
    asr<W>(Imm(1), Dn(1));
    if (bsr_w(0x01B28C, at_01B562)) return;
    btst(Imm(0), AbsW(ram::kSeriesFlags));
    if (!beq()) {
        if (bsr_w(0x01B296, at_01B576)) return;
    }
    if (bsr_w(0x01B29A, at_01B2C2)) return;
handler:
    move<W>(AbsW(ram::kPlayCategory), Dn(1));
    lea(AbsL(rom::kCategoryHandlers), An(0));
    movea<L>(Idx(0, 0, Dn(1)), An(0));
    if (jsr(0x01B2AC, Ind(0))) return;
    movem_from<L>(PostInc(7), kScoreSaved);
    rts();
}

// One play of gain D0.w in column D1.w of the team record at A0.
void func_01B2C2(void) {
    tst<W>(Idx(0, kCounts, Dn(1)));
    if (beq()) {
        move<W>(Dn(0), Idx(0, kLongest, Dn(1)));
        bra();
    } else {
        cmp<W>(Idx(0, kLongest, Dn(1)), Dn(0));
        if (!blt()) move<W>(Dn(0), Idx(0, kLongest, Dn(1)));
    }
    addq<W>(1, Idx(0, kCounts, Dn(1)));
    add<W>(Dn(0), Idx(0, kTotals, Dn(1)));
    rts();
}

// The defence's column of the side not in possession, measured from the
// spot before the spotting.
void func_01B300(void) {
    move<W>(AbsW(ram::kSpotBeforeSpotting), Dn(0));
    sub<W>(AbsW(ram::kReferenceSpot), Dn(0));
    moveq(kDefenceColumn, Dn(1));
    if (bsr_w(0x01B30A, at_01B576)) return;
    if (bsr_s(0x01B30E, at_01B2C2)) return;
    fall_to(at_01B310);
}

// The end of the defence's handler.
void func_01B310(void) { rts(); }

// A category that starts a new drive log.
void func_01B312(void) { bra_to(at_01B3BA); }

// A kick: logged as kind 2 outside a try.
void func_01B316(void) {
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
    if (bsr_w(0x01B320, at_01B3EC)) return;
    move<B>(Imm(kKickKind), Ind(0));
    rts();
}

// A pass: logged as kind 1, then the weights by its gain.
void func_01B32A(void) { logged_with_step(0x01B32A, kGoodPass, true); }

// A run: logged as kind 0, then the weights by its gain.
void func_01B348(void) { logged_with_step(0x01B348, kGoodRun, false); }

// The step D1 for the attack's entry and -D1 for the defence's, both in
// the weight column of the side in possession.
void func_01B362(void) {
    if (bsr_w(0x01B362, at_01B42E)) return;
    lea(AbsW(ram::kFirstSelection), An(0));
    move<W>(Dn(1), PreDec(7));
    if (bsr_w(0x01B36C, at_01B37C)) return;
    move<W>(PostInc(7), Dn(1));
    neg<W>(Dn(1));
    if (bsr_w(0x01B374, at_01B440)) return;
    lea(AbsW(ram::kSecondSelection), An(0));
    fall_to(at_01B37C);
}

// The weight of the entry chosen in the selection record at A0, in the
// column at A1, stepped by D1.b when it stays within 1..16. The entry is
// not checked: one outside the table steps a byte beyond it, on the bus.
void func_01B37C(void) {
    move<W>(Ind(0), Dn(0));
    add<W>(Dn(0), Dn(0));
    add<B>(Idx(1, 0, Dn(0)), Dn(1));
    cmpi<B>(kLowestWeight, Dn(1));
    if (b_to(kLt, at_01B672)) return;
    cmpi<B>(kHighestWeight, Dn(1));
    if (b_to(kGt, at_01B672)) return;
    move<B>(Dn(1), Idx(1, 0, Dn(0)));
    rts();
}

// At the start of a play: a new drive log when asked for or when the log
// belongs to the other team.
void func_01B39A(void) {
    bclr(Imm(5), AbsW(ram::kSeriesFlags));
    if (b_to(kNe, at_01B3BA)) return;
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) {
        btst(Imm(7), AbsW(ram::kDriveLog));
        if (b_to(kEq, at_01B3BA)) return;
        return bra_to(at_01B672);
    }
    btst(Imm(7), AbsW(ram::kDriveLog));
    if (b_to(kNe, at_01B3BA)) return;
    rts();
}

// A new drive log: entry 0 is the ball spot's yard line and the side.
void func_01B3BA(void) {
    move<W>(Dn(0), PreDec(7));
    clr<W>(AbsW(ram::kSeconds));
    move<W>(Imm(0xFFFF), AbsW(ram::kDriveLogCount));
    if (bsr_w(0x01B3C8, at_01B3EC)) return;
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    {
        Span span;
        addi<W>(kGoalLine, Dn(0));
        asr<W>(Imm(3), Dn(0));
    }
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) bset(Imm(15), Dn(0));
    move<W>(Dn(0), Ind(0));
    move<W>(PostInc(7), Dn(0));
    rts();
}

// A drive-log entry for the end spot of a gain of D0.w; A0 = the entry.
// A full log drops its first entry.
void func_01B3EC(void) {
    movem_to<L>(kD0D1, PreDec(7));
    cmpi<W>(kLastEntry, AbsW(ram::kDriveLogCount));
    if (beq()) {
        {
            Span span;
            lea(AbsW(ram::kDriveLog), An(0));
            moveq(kLastEntry - 1, Dn(1));
        }
        do {
            move<W>(Disp(0, 2), PostInc(0));
        } while (dbf(Dn(1)));
        subq<W>(1, AbsW(ram::kDriveLogCount));
    }
    addq<W>(1, AbsW(ram::kDriveLogCount));
    move<W>(AbsW(ram::kDriveLogCount), Dn(1));
    {
        Span span;
        add<W>(Dn(1), Dn(1));
        lea(AbsW(ram::kDriveLog), An(0));
        adda<W>(Dn(1), An(0));
    }
    add<W>(AbsW(ram::kReferenceSpot), Dn(0));
    {
        Span span;
        addi<W>(kGoalLine, Dn(0));
        lsr<W>(Imm(3), Dn(0));
    }
    move<W>(Dn(0), Ind(0));
    movem_from<L>(PostInc(7), kD0D1);
    rts();
}

}  // extern "C"
