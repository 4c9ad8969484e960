// The league standings computed for the standings screen: ROM
// $013324-$01348F.
//
// One standings_record of 10 bytes per league team at the start of work
// RAM: team, wins, losses, ties, the winning percentage in thousandths and
// the points scored and allowed. The league rounds up to the current one
// are counted from the results in battery RAM, then the table is ranked by
// exchanging neighbours until a pass changes nothing.
#include <cstdio>

#include "game/mend.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kTeams = 28;
constexpr uint16_t kRecordBytes = 10;
constexpr uint32_t kTableEnd = ram::kStandingsTable + kTeams * kRecordBytes;
constexpr uint32_t kLastPair = kTableEnd - kRecordBytes;  // the last record compared
constexpr uint16_t kNewSeasonMode = 2;                    // nothing counted yet
constexpr uint16_t kLastLeagueRound = 17;
constexpr uint8_t kNotPlayed = 0xFF;
constexpr uint16_t kWinThousandths = 1000;
constexpr uint16_t kTieThousandths = 500;

// standings_record fields
constexpr int kWins = 1, kLosses = 2, kTies = 3, kPercentage = 4, kScored = 6, kAllowed = 8;

// Team bytes index the table unchecked: one beyond the league's 28 would
// add its results 10 bytes at a time into the work RAM behind the table,
// and a located round of no fixtures would count 65,536 of them. Neither
// is counted.
mend::Count s_refused;
void refuse(uint32_t address, const char *what, unsigned value) {
    mend::report(s_refused, address, "standings: %s %u not counted", what, value);
}

// D7.w -= 1; on to the round before, or to the percentages after round 0.
void next_round() {
    subq<W>(1, Dn(7));
    if (b_to(kCc, at_01335C)) return;
    fall_to(at_0133D6);
}

}  // namespace

extern "C" {

// Clear the table, then count the league rounds up to the current one
// unless a new season has nothing to count.
void func_013324(void) {
    moveq(0, Dn(0));
    do {
        clr<L>(Ind(0));
        clr<L>(Disp(0, 4));
        clr<W>(Disp(0, 8));
        move<B>(Dn(0), Ind(0));
        lea(Disp(0, kRecordBytes), An(0));
        addq<W>(1, Dn(0));
        cmpi<W>(kTeams, Dn(0));
    } while (bne());
    cmpi<W>(kNewSeasonMode, AbsW(ram::kSetupMode));
    if (b_to(kEq, at_0133D6)) return;
    move<W>(AbsW(ram::kCurrentRound), Dn(7));
    cmpi<W>(kLastLeagueRound, Dn(7));
    if (!bcs()) moveq(kLastLeagueRound, Dn(7));
    fall_to(at_01335C);
}

// One round: located, its points registers cleared.
void func_01335C(void) {
    move<W>(Dn(7), Dn(0));
    if (jsr_l(0x01335E, at_0115B8)) return;
    clr<W>(Dn(3));
    clr<W>(Dn(4));
    if (static_cast<uint16_t>(g_cpu.D[0]) == 0) {
        refuse(0x01335C, "a round without fixtures, round", static_cast<uint16_t>(g_cpu.D[7]));
        next_round();
        return;
    }
    fall_to(at_013368);
}

// One fixture: both teams' points for and against, a tie counted here.
void func_013368(void) {
    clr<W>(Dn(1));
    clr<W>(Dn(2));
    move<B>(PostInc(0), Dn(1));
    move<B>(PostInc(0), Dn(2));
    move<B>(Ind(1), Dn(3));
    move<B>(Disp(1, 2), Dn(4));
    addq<W>(4, An(1));
    cmpi<B>(kNotPlayed, Dn(3));
    if (b_to(kEq, at_0133CE)) return;
    const uint16_t first = static_cast<uint16_t>(g_cpu.D[1]);
    const uint16_t second = static_cast<uint16_t>(g_cpu.D[2]);
    if (first >= kTeams || second >= kTeams) {
        refuse(0x013368, "a league team byte", first >= kTeams ? first : second);
        fall_to(at_0133CE);
        return;
    }
    mulu(Imm(kRecordBytes), Dn(1));
    mulu(Imm(kRecordBytes), Dn(2));
    lea(AbsL(ram::kStandingsTable), An(2));
    lea(AbsL(ram::kStandingsTable), An(3));
    adda<L>(Dn(1), An(2));
    adda<L>(Dn(2), An(3));
    add<W>(Dn(3), Disp(2, kScored));
    add<W>(Dn(4), Disp(2, kAllowed));
    add<W>(Dn(4), Disp(3, kScored));
    add<W>(Dn(3), Disp(3, kAllowed));
    cmp<W>(Dn(3), Dn(4));
    if (b_to(kNe, at_0133B6)) return;
    addq<B>(1, Disp(2, kTies));
    addq<B>(1, Disp(3, kTies));
    bra_to(at_0133CE);
}

// A win and a loss, by the flags of the points compare.
void func_0133B6(void) {
    if (bgt()) {
        // The second team scored more.
        addq<B>(1, Disp(2, kLosses));
        addq<B>(1, Disp(3, kWins));
        bra_to(at_0133CE);
        return;
    }
    addq<B>(1, Disp(2, kWins));
    addq<B>(1, Disp(3, kLosses));
    fall_to(at_0133CE);
}

// The next fixture, the round before, or on to the percentages.
void func_0133CE(void) {
    subq<W>(1, Dn(0));
    if (b_to(kNe, at_013368)) return;
    next_round();
}

// Winning percentages, then the ranking; on to the page drawing.
void func_0133D6(void) {
    lea(AbsL(ram::kStandingsTable), An(0));
    do {
        moveq(0, Dn(0));
        move<B>(Disp(0, kWins), Dn(0));
        move<W>(Dn(0), Dn(1));
        add<B>(Disp(0, kLosses), Dn(1));
        add<B>(Disp(0, kTies), Dn(1));
        if (!beq()) {
            mulu(Imm(kWinThousandths), Dn(0));
            moveq(0, Dn(2));
            move<B>(Disp(0, kTies), Dn(2));
            mulu(Imm(kTieThousandths), Dn(2));
            add<L>(Dn(2), Dn(0));
            divu(Dn(1), Dn(0), 0x013400);
            move<W>(Dn(0), Disp(0, kPercentage));
        }
        lea(Disp(0, kRecordBytes), An(0));
        cmpa<L>(Imm(kTableEnd), An(0));
    } while (bne());
    // Record i + 1 moves up past record i when it is strictly better: a
    // higher percentage, then more wins, more ties, fewer losses.
    do {
        moveq(0, Dn(7));
        lea(AbsL(ram::kStandingsTable), An(0));
        do {
            bool exchange = false;
            move<W>(Disp(0, kRecordBytes + kPercentage), Dn(0));
            cmp<W>(Disp(0, kPercentage), Dn(0));
            if (bgt()) {
                exchange = true;
            } else if (!blt()) {
                move<B>(Disp(0, kRecordBytes + kWins), Dn(0));
                cmp<B>(Disp(0, kWins), Dn(0));
                if (bgt()) {
                    exchange = true;
                } else if (!blt()) {
                    move<B>(Disp(0, kRecordBytes + kTies), Dn(0));
                    cmp<B>(Disp(0, kTies), Dn(0));
                    if (bgt()) {
                        exchange = true;
                    } else if (!blt()) {
                        move<B>(Disp(0, kRecordBytes + kLosses), Dn(0));
                        cmp<B>(Disp(0, kLosses), Dn(0));
                        exchange = blt();
                    }
                }
            }
            if (exchange) {
                move<L>(Ind(0), Dn(0));
                move<L>(Disp(0, 4), Dn(1));
                move<W>(Disp(0, 8), Dn(2));
                move<L>(Disp(0, 10), Ind(0));
                move<L>(Disp(0, 14), Disp(0, 4));
                move<W>(Disp(0, 18), Disp(0, 8));
                move<L>(Dn(0), Disp(0, 10));
                move<L>(Dn(1), Disp(0, 14));
                move<W>(Dn(2), Disp(0, 18));
                moveq(1, Dn(7));
            }
            lea(Disp(0, kRecordBytes), An(0));
            cmpa<L>(Imm(kLastPair), An(0));
        } while (bne());
        tst<W>(Dn(7));
    } while (bne());
    bra_to(at_013490);
}

}  // extern "C"
