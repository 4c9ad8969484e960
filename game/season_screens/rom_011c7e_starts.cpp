// Season starts of set-up modes 2 to 5: ROM $012DF2-$013000.
//
// Each start prepares the season in battery RAM and work RAM in one go and
// ends in the current-round screen. Mode 2 resets the season; mode 3 plays
// the whole league by chance and then moves results of the first team until
// the seeding puts it into the first bracket round; modes 4 and 5 draw a
// twelve-team bracket from a range of team numbers.
#include <cstdio>
#include <initializer_list>

#include "game/mend.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kLeagueRounds = 18;
constexpr uint16_t kSeedSlots = 12;
constexpr uint16_t kScheduleSets = 10;
constexpr uint8_t kNoScore = 0xFF;
constexpr uint8_t kEmptySlot = 0xFE;
constexpr uint8_t kTopStanding = 99;
constexpr uint8_t kFirstGroupB = 3;
// Seed slots by group, and those that play the first bracket round.
constexpr uint16_t kGroupASlots = 0x01C7;   // 0, 1, 2, 6, 7, 8
constexpr uint16_t kGroupBSlots = 0x0E38;   // 3, 4, 5, 9, 10, 11
constexpr uint16_t kPlayingSlots = 0x0FE4;  // 2, 5..11

// The draws of a start end only when the data can satisfy them: a group
// with fewer than six teams of distinct identity words, or a first team the
// seeding cannot place, would draw for ever. Past these counts the start
// gives up on its rule, reports the mend and leaves a complete season.
constexpr int kCandidatesPerSlot = 1024;  // a fitting candidate is 1 in 38 at worst
constexpr int kBracketPasses = 256;
constexpr int kRoundsPerSwap = 1024;
constexpr int kReseedings = 1024;
mend::Count s_refusals;
bool s_turn_refused;

void note_refusal(uint32_t address, const char *what) {
    mend::report(s_refusals, address, "season start: %s; the season is left as drawn", what);
}

// The four clears of the fixture status bytes.
void clear_status_bytes() {
    clr<L>(AbsW(ram::kFixtureStatus));
    clr<L>(AbsW(ram::kFixtureStatus + 4));
    clr<L>(AbsW(ram::kFixtureStatus + 8));
    clr<W>(AbsW(ram::kFixtureStatus + 12));
}

// Mode 3's placement: one stored result of the first team T (D1) turned,
// a loss into a win (to_win) or a win into a loss, in a round drawn at
// random; then the bracket is seeded again from round 17. False when no
// round offered such a result within the bound.
bool turn_result(uint32_t site, bool to_win) {
    for (int draw = 0; draw < kRoundsPerSwap; ++draw) {
        moveq(kLeagueRounds, Dn(0));
        if (jsr_l(site, at_01C09C)) return true;
        if (jsr_l(site + 6, at_0115B8)) return true;
        move<B>(AbsW(ram::kTeamNumberSide1 + 1), Dn(1));
        moveq(0, Dn(2));  // 4 x fixture
        bool first = false, found = false;
        bra();  // to the DBF
        while (dbf(Dn(0))) {
            cmp<B>(PostInc(0), Dn(1));
            if (beq()) {
                first = true;
                found = true;
                break;
            }
            cmp<B>(PostInc(0), Dn(1));
            if (beq()) {
                found = true;
                break;
            }
            addq<W>(4, Dn(2));
        }
        if (!found) {
            bra();
            continue;
        }
        move<B>(Idx(1, 0, Dn(2)), Dn(3));  // s1
        move<B>(Idx(1, 2, Dn(2)), Dn(4));  // s2
        cmp<B>(Dn(4), Dn(3));
        // T first: s1 < s2 is a loss. T second: s1 >= s2 is a loss.
        const bool lost = first ? bcs() : !b(kCs);
        if (lost != to_win) {
            bra();
            continue;
        }
        move<B>(Dn(4), Idx(1, 0, Dn(2)));
        move<B>(Dn(3), Idx(1, 2, Dn(2)));
        move<W>(Imm(kLeagueRounds - 1), AbsW(ram::kCurrentRound));
        if (jsr_l(site + 12, at_0110DE)) return true;
        return false;
    }
    note_refusal(site, "no league result of the first team can be turned");
    s_turn_refused = true;
    return false;
}

}  // namespace

extern "C" {

// Mode 2: a new season at round 0.
void func_012DF2(void) {
    clr<W>(AbsW(ram::kCurrentRound));
    lea(AbsL(ram::kBatteryResults), An(0));
    do {
        move<B>(Imm(kNoScore), Ind(0));
        addq<L>(2, An(0));
        cmpa<L>(Imm(ram::kBatteryBracketResults), An(0));
    } while (bne());
    lea(AbsL(ram::kBatteryBracketResults), An(0));
    lea(AbsW(ram::kBracket), An(1));
    lea(AbsL(ram::kBatteryBracket), An(2));
    fall_to(at_012E1A);
}

// One slot of the bracket: its result, its team and its copy.
void func_012E1A(void) {
    move<B>(Imm(kNoScore), Ind(0));
    addq<L>(2, An(0));
    move<B>(Imm(kEmptySlot), PostInc(1));
    move<B>(Imm(kEmptySlot), Ind(2));
    addq<L>(2, An(2));
    fall_to(at_012E30);
}

void func_012E30(void) {
    cmpa<L>(Imm(ram::kBatterySeedTeams), An(0));
    if (b_to(kNe, at_012E1A)) return;
    moveq(kScheduleSets, Dn(0));
    if (jsr_l(0x012E3A, at_01C09C)) return;
    move<B>(Dn(0), AbsL(ram::kBatterySchedule));
    clear_status_bytes();
    jmp_l(at_0121BE);
}

// Mode 3: the season reset, the league played by chance, then the first
// team's results turned until it is seeded to play the first bracket round.
void func_012E56(void) {
    clr<W>(AbsW(ram::kCurrentRound));
    lea(AbsL(ram::kBatteryResults), An(0));
    do {
        move<B>(Imm(kNoScore), Ind(0));
        addq<L>(2, An(0));
        cmpa<L>(Imm(ram::kBatteryBracketResults), An(0));
    } while (bne());
    lea(AbsW(ram::kBracket), An(1));
    lea(AbsL(ram::kBatteryBracket), An(2));
    do {
        move<B>(Imm(kNoScore), Ind(0));
        addq<L>(2, An(0));
        move<B>(Imm(kEmptySlot), PostInc(1));
        move<B>(Imm(kEmptySlot), Ind(2));
        addq<L>(2, An(2));
        cmpa<L>(Imm(ram::kBatterySeedTeams), An(0));
    } while (bne());
    moveq(kScheduleSets, Dn(0));
    if (jsr_l(0x012E8C, at_01C09C)) return;
    move<B>(Dn(0), AbsL(ram::kBatterySchedule));
    clear_status_bytes();
    // The league, a round per pass.
    do {
        clr<L>(AbsW(ram::kQuarterCounters));
        clr<L>(AbsW(ram::kQuarterCounters + 4));
        clr<L>(AbsW(ram::kQuarterCounters + 8));
        clr<W>(AbsW(ram::kQuarterCounters + 12));
        if (jsr_l(0x012EB0, at_01373C)) return;
        clear_status_bytes();
        if (jsr_l(0x012EC6, at_0110DE)) return;
        cmpi<W>(kLeagueRounds, AbsW(ram::kCurrentRound));
    } while (bne());
    // The placement check.
    s_turn_refused = false;
    for (int check = 0; check < kReseedings && !s_turn_refused; ++check) {
        move<B>(AbsW(ram::kTeamNumberSide1 + 1), Dn(1));
        lea(AbsL(ram::kBatterySeedTeams), An(0));
        moveq(kSeedSlots - 1, Dn(0));
        bool seeded = false;
        do {
            cmp<B>(Ind(0), Dn(1));
            if (beq()) {
                seeded = true;
                break;
            }
            addq<L>(2, An(0));
        } while (dbf(Dn(0)));
        if (!seeded) {
            if (turn_result(0x012EF4, true)) return;
            bra();
            continue;
        }
        bool waits = false;
        for (uint32_t slot : {0u, 1u, 3u, 4u}) {
            cmp<B>(AbsL(ram::kBatterySeedTeams + 2 * slot), Dn(1));
            if (beq()) {
                waits = true;
                break;
            }
        }
        if (!waits) return jmp_l(at_0121BE);
        if (turn_result(0x012F2A, false)) return;
        bra();
    }
    if (!s_turn_refused) note_refusal(0x012E56, "the first team never reaches a playing seed");
    jmp_l(at_0121BE);
}

// Mode 5: a bracket of teams 29..40.
void func_012FDE(void) {
    move<W>(Imm(29), Dn(6));
    move<W>(Imm(40), Dn(7));
    bra_to(at_012FF2);
}

// Mode 4: a bracket of teams 42..79.
void func_012FEA(void) {
    move<W>(Imm(42), Dn(6));
    move<W>(Imm(79), Dn(7));
    fall_to(at_012FF2);
}

// The bracket draw: twelve seeds from D6.w..D7.w, no two with the same
// identity word, each in a slot of its group, until the first team plays
// the first bracket round.
void func_012FF2(void) {
    clear_status_bytes();
    clr<W>(AbsW(ram::kDecidedFixture));
    move<W>(Imm(kLeagueRounds), AbsW(ram::kCurrentRound));
    moveq(kScheduleSets, Dn(0));
    if (jsr_l(0x013012, at_01C09C)) return;
    move<B>(Dn(0), AbsL(ram::kBatterySchedule));
    lea(AbsL(ram::kBatteryResults), An(0));
    do {
        clr<B>(Ind(0));
        addq<L>(2, An(0));
        cmpa<L>(Imm(ram::kBatteryBracketResults), An(0));
    } while (bne());
    lea(AbsW(ram::kBracket), An(1));
    moveq(21, Dn(0));
    do {
        move<B>(Imm(kNoScore), Ind(0));
        addq<L>(2, An(0));
        move<B>(Imm(kEmptySlot), PostInc(1));
    } while (dbf(Dn(0)));
    lea(AbsL(ram::kBatterySeedValues), An(0));
    moveq(kTopStanding, Dn(1));
    moveq(kSeedSlots - 1, Dn(0));
    do {
        move<B>(Dn(1), Ind(0));
        addq<L>(2, An(0));
        subq<B>(1, Dn(1));
    } while (dbf(Dn(0)));
    lea(AbsW(rom::kTeamTable), An(0));
    bool relaxed = false;
    for (int pass = 0;; ++pass) {
        lea(AbsL(ram::kBatterySeedTeams), An(3));
        moveq(0, Dn(3));  // slot k
        do {
            for (int tries = 0;; ++tries) {
                move<W>(Dn(7), Dn(0));
                sub<W>(Dn(6), Dn(0));
                addq<W>(1, Dn(0));
                if (jsr_l(0x013062, at_01C09C)) return;
                add<W>(Dn(6), Dn(0));  // candidate c
                move<W>(Dn(0), Dn(1));
                lsl<W>(Imm(2), Dn(1));
                movea<L>(Idx(0, 0, Dn(1)), An(1));
                move<W>(Disp(1, 8), Dn(2));  // its identity word
                if (tries >= kCandidatesPerSlot) {
                    // The range cannot fill this slot by the rule.
                    note_refusal(0x012FF2, "the team range cannot fill the bracket by its rule");
                    relaxed = true;
                    break;
                }
                bool taken = false;
                movea<L>(An(3), An(4));
                move<W>(Dn(3), Dn(4));
                bra();  // to the DBF
                while (dbf(Dn(4))) {
                    subq<L>(2, An(4));
                    moveq(0, Dn(1));
                    move<B>(Ind(4), Dn(1));
                    lsl<W>(Imm(2), Dn(1));
                    movea<L>(Idx(0, 0, Dn(1)), An(1));
                    cmp<W>(Disp(1, 8), Dn(2));
                    if (beq()) {
                        taken = true;
                        break;
                    }
                }
                if (taken) {
                    bra();
                    continue;
                }
                lea(AbsL(rom::kTeamGroupTable), An(1));
                move<W>(Imm(kGroupASlots), Dn(1));
                cmpi<B>(kFirstGroupB, Idx(1, 0, Dn(2)));
                if (!bcs()) move<W>(Imm(kGroupBSlots), Dn(1));
                btst(Dn(3), Dn(1));
                if (!beq()) break;
                bra();
            }
            move<B>(Dn(0), Ind(3));
            addq<L>(2, An(3));
            addq<W>(1, Dn(3));
            cmpi<W>(kSeedSlots, Dn(3));
        } while (bne());
        // The first team must play the first round.
        move<W>(AbsW(ram::kTeamNumberSide1), Dn(2));
        lea(AbsL(ram::kBatterySeedTeams), An(3));
        moveq(0, Dn(3));
        move<W>(Imm(kPlayingSlots), Dn(1));
        bool placed = false;
        do {
            btst(Dn(3), Dn(1));
            if (!beq()) {
                cmp<B>(Ind(3), Dn(2));
                if (beq()) {
                    placed = true;
                    break;
                }
            }
            addq<L>(2, An(3));
            addq<W>(1, Dn(3));
            cmpi<W>(kSeedSlots, Dn(3));
        } while (bne());
        if (placed || relaxed) break;
        if (pass + 1 >= kBracketPasses) {
            note_refusal(0x012FF2, "the first team is never drawn into the first round");
            break;
        }
        bra();
    }
    // The first round's pairs and the waiting seeds.
    constexpr struct {
        uint8_t slot, seed;
    } kPairs[] = {{0, 8},  {1, 2}, {2, 7}, {3, 6},  {4, 11}, {5, 5},
                  {6, 10}, {7, 9}, {9, 0}, {11, 1}, {13, 3}, {15, 4}};
    for (const auto &p : kPairs)
        move<B>(AbsL(ram::kBatterySeedTeams + 2u * p.seed), AbsW(ram::kBracket + p.slot));
    lea(AbsW(ram::kBracket), An(0));
    lea(AbsL(ram::kBatteryBracket), An(1));
    moveq(21, Dn(0));
    do {
        move<B>(PostInc(0), Ind(1));
        addq<L>(2, An(1));
    } while (dbf(Dn(0)));
    jmp_l(at_0121BE);
}

}  // extern "C"
