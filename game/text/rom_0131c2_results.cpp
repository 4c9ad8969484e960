// Results by chance of the season's open fixtures and the team name text:
// ROM $0136CC-$0138B3.
//
// A fixture nobody plays gets its points a quarter at a time: every step
// raises each open fixture's quarter counter and, from its first quarter
// on, adds the quarter's random points of both teams to the score buffer;
// the fourth quarter books the result in battery RAM, a level score going
// to the second team by 3. The quarter's points come from two ratings of
// each team and one draw per team, scaled into the points table.
#include <cstdio>

#include "game/mend.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kLeagueTeams = 28;
constexpr uint16_t kRatingRowB = 28;
constexpr uint16_t kBaseRating = 53;
constexpr uint16_t kDrawRange = 324;
constexpr uint16_t kQuarters = 4;
constexpr uint8_t kResultIn = 2;
constexpr uint8_t kNoScore = 0xFF;
constexpr uint8_t kTieBreak = 3;
constexpr uint16_t kAllSaved = 0x7FFF;  // D0-D7/A0-A6
constexpr uint16_t kPointsSaved = kD2 | kD3 | kD4 | kD5 | kD6 | kD7 | 0x7F00;
constexpr uint16_t kNameSaved = kD0 | kD1 | kA0;

// A step raises a fixture's counter by one, so an open fixture finishes
// within 256 steps whatever its counter byte holds, unless the byte stood
// at 4 with the status still open (no step touches such a fixture). The
// round is given up on then rather than waited for forever.
constexpr int kStepsPerFixture = 256;
mend::Count s_stuck_rounds;

void note_stuck_round(uint16_t round, int fixture) {
    mend::report(s_stuck_rounds, 0x01373C,
                 "round results: fixture %d of round %u never finishes; the round is left open",
                 fixture, round);
}

// The points of one team for the quarter: the scaled draw D0 against the
// base in Dn, as the index into the points table.
void scale_draw(int dn) {
    mulu(Dn(0), Dn(dn));
    lsr<W>(Imm(8), Dn(dn));  // only the low word of the product
}

}  // namespace

extern "C" {

// The team's name as a string_record in the team text buffer: the name's
// bytes without its zeros, then " AT" or a space and two digits when the
// team has a suffix.
void func_0136CC(void) {
    movem_to<L>(kNameSaved, PreDec(7));
    andi<W>(0xFF, Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 6), Dn(1));  // the suffix code
    adda<W>(Disp(0, 2), An(0));
    lea(AbsL(ram::kTeamText), An(1));
    move<W>(PostInc(0), Dn(0));
    subq<W>(2, Dn(0));
    bra();  // into the DBF
    while (dbf(Dn(0))) {
        tst<B>(Ind(0));
        if (beq()) {
            addq<L>(1, An(0));
            continue;
        }
        move<B>(PostInc(0), PostInc(1));
    }
    tst<W>(Dn(1));
    if (!beq()) {
        move<B>(Imm(' '), PostInc(1));
        cmpi<W>(1, Dn(1));
        if (beq()) {
            move<B>(Imm('A'), PostInc(1));
            move<B>(Imm('T'), PostInc(1));
        } else {
            andi<L>(0xFFFF, Dn(1));
            divu(Imm(10), Dn(1), 0x013722);
            addi<B>('0', Dn(1));
            move<B>(Dn(1), PostInc(1));
            swap(Dn(1));
            addi<B>('0', Dn(1));
            move<B>(Dn(1), PostInc(1));
        }
    }
    move<L>(An(1), Dn(0));
    subi<W>(ram::kTeamTextLength & 0xFFFF, Dn(0));
    lea(AbsL(ram::kTeamTextLength), An(1));
    move<W>(Dn(0), Ind(1));
    movem_from<L>(PostInc(7), kNameSaved);
    rts();
}

// Finish the current round: one step after another until every fixture,
// the last first, has its result.
void func_01373C(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        tst<W>(AbsW(ram::kCurrentRound));
        if (!bmi()) {
            move<W>(AbsW(ram::kCurrentRound), Dn(0));
            if (jsr_l(0x013750, at_0115B8)) return;
            // A round without fixtures would start the loop at the byte in
            // front of the status bytes and count 65,536 fixtures.
            if (static_cast<uint16_t>(g_cpu.D[0]) == 0) {
                note_stuck_round(static_cast<uint16_t>(m68k_read16(ram::kCurrentRound)), -1);
            } else {
                move<W>(Dn(0), Dn(7));
                subq<W>(1, Dn(7));
                lea(AbsW(ram::kFixtureStatus), An(2));
                do {
                    int steps = 0;
                    for (;;) {
                        tst<B>(Idx(2, 0, Dn(7)));
                        if (!beq()) break;
                        if (steps++ == kStepsPerFixture) {
                            note_stuck_round(static_cast<uint16_t>(m68k_read16(ram::kCurrentRound)),
                                             static_cast<int16_t>(g_cpu.D[7]));
                            break;
                        }
                        if (bsr_w(0x013766, at_013776)) return;
                        bra();
                    }
                } while (dbf(Dn(7)));
            }
        }
    }
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// One step of the open fixtures of the current round.
void func_013776(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        tst<W>(AbsW(ram::kCurrentRound));
        if (!bmi()) {
            move<W>(AbsW(ram::kCurrentRound), Dn(0));
            if (jsr_l(0x01378E, at_0115B8)) return;
            move<W>(Dn(0), Dn(7));
            lea(AbsW(ram::kFixtureStatus), An(2));
            lea(AbsW(ram::kQuarterCounters), An(3));
            lea(AbsW(ram::kSeasonScores), An(4));
            bra();  // into the DBF
            while (dbf(Dn(7))) {
                tst<B>(Idx(2, 0, Dn(7)));
                if (!beq()) continue;
                cmpi<B>(kQuarters, Idx(3, 0, Dn(7)));
                if (beq()) continue;
                addq<B>(1, Idx(3, 0, Dn(7)));
                cmpi<B>(1, Idx(3, 0, Dn(7)));
                if (blt()) continue;
                move<W>(AbsW(ram::kCurrentRound), Dn(0));
                if (jsr_l(0x0137B6, at_0115B8)) return;
                {
                    Span span;
                    move<W>(Dn(7), Dn(6));
                    add<W>(Dn(6), Dn(6));
                    moveq(0, Dn(0));
                    moveq(0, Dn(1));
                }
                move<B>(Idx(0, 0, Dn(6)), Dn(0));
                move<B>(Idx(0, 1, Dn(6)), Dn(1));
                lea(Idx(4, 0, Dn(6)), An(6));  // the score pair
                add<W>(Dn(6), Dn(6));
                lea(Idx(1, 0, Dn(6)), An(5));  // the result bytes in battery RAM
                cmpi<B>(kNoScore, Ind(6));
                if (beq()) {
                    clr<B>(Ind(6));
                    clr<B>(Disp(6, 1));
                }
                if (bsr_w(0x0137EE, at_013826)) return;
                add<B>(Dn(0), Ind(6));
                add<B>(Dn(1), Disp(6, 1));
                cmpi<B>(kQuarters, Idx(3, 0, Dn(7)));
                if (!beq()) continue;
                move<B>(Imm(kResultIn), Idx(2, 0, Dn(7)));
                move<B>(Ind(6), Dn(0));
                cmp<B>(Disp(6, 1), Dn(0));
                if (beq()) addq<B>(kTieBreak, Disp(6, 1));
                move<B>(Ind(6), Ind(5));
                move<B>(Disp(6, 1), Disp(5, 2));
            }
        }
    }
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// The points both teams score in one quarter.
void func_013826(void) {
    movem_to<L>(kPointsSaved, PreDec(7));
    cmpi<W>(kLeagueTeams, Dn(0));
    if (!bcs()) {
        move<W>(Imm(kLeagueTeams), Dn(0));
        if (jsr_l(0x013836, at_01C09C)) return;
    }
    cmpi<W>(kLeagueTeams, Dn(1));
    if (!bcs()) {
        move<W>(Dn(0), PreDec(7));
        move<W>(Imm(kLeagueTeams), Dn(0));
        if (jsr_l(0x01384A, at_01C09C)) return;
        move<W>(Dn(0), Dn(1));
        move<W>(PostInc(7), Dn(0));
    }
    lea(PcDisp(rom::kRatingTable), An(0));
    moveq(kBaseRating, Dn(6));
    sub<B>(Idx(0, 0, Dn(0)), Dn(6));
    add<B>(Idx(0, kRatingRowB, Dn(1)), Dn(6));
    moveq(kBaseRating, Dn(7));
    sub<B>(Idx(0, 0, Dn(1)), Dn(7));
    add<B>(Idx(0, kRatingRowB, Dn(0)), Dn(7));
    move<W>(Imm(kDrawRange), Dn(0));
    if (jsr_l(0x013874, at_01C09C)) return;
    scale_draw(6);
    move<W>(Imm(kDrawRange), Dn(0));
    if (jsr_l(0x013882, at_01C09C)) return;
    scale_draw(7);
    mulu(Imm(30), Dn(6));
    divu(Imm(101), Dn(6), 0x013892);
    mulu(Imm(30), Dn(7));
    divu(Imm(101), Dn(7), 0x01389A);
    lea(PcDisp(rom::kPointsTable), An(0));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    move<B>(Idx(0, 0, Dn(6)), Dn(0));
    move<B>(Idx(0, 0, Dn(7)), Dn(1));
    movem_from<L>(PostInc(7), kPointsSaved);
    rts();
}

}  // extern "C"
