// The season in battery RAM: locating a round, advancing the season by one
// round and the bracket of its four closing rounds: ROM $0110DE-$011665.
//
// A round is located as its fixture list (the schedule in use for rounds 0
// to 17, the bracket slots for 18 to 21) and its result bytes in battery
// RAM, a byte on every odd address. The advance moves the round number on;
// at round 18 it seeds the bracket from the standings of the regular
// rounds, at 19 to 21 it carries the winners on, and every advance leaves
// through the copy of the bracket slots into battery RAM, which restores the
// caller's registers.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllSaved = 0x7FFF;  // D0-D7/A0-A6
constexpr uint16_t kScheduleRoundBytes = 28;
constexpr uint16_t kScheduleBytes = 504;
constexpr uint16_t kResultRoundBytes = 56;
constexpr uint16_t kRoundSlots = 14;
constexpr uint16_t kSchedules = 10;
constexpr uint16_t kLeagueTeams = 28;
constexpr uint16_t kRegularSlots = 252;  // 18 rounds of 14 fixture slots
constexpr uint16_t kTieGain = 7;
constexpr uint16_t kWinGain = 15;
constexpr uint16_t kGroups = 6;
constexpr uint16_t kFirstSecondHalfGroup = 3;
constexpr uint16_t kGroupWinnerBonus = 256;
constexpr uint16_t kSeedValuesOffset = ram::kBatterySeedValues - ram::kBatterySeedTeams;

// The bracket rounds' fixed answers of the locator.
struct BracketRound {
    uint16_t round, fixtures;
    uint32_t slots, results;
};
constexpr BracketRound kBracketRounds[] = {
    {18, 4, ram::kBracket, ram::kBatteryResults + 56 * 18},
    {19, 4, ram::kBracket + 8, ram::kBatteryResults + 56 * 18 + 16},
    {20, 2, ram::kBracket + 16, ram::kBatteryResults + 56 * 18 + 32},
    {21, 1, ram::kBracket + 20, ram::kBatteryResults + 56 * 18 + 40},
};

// One pick of the seeding: the team with the greatest standing value among
// those whose group byte (A0 = the group table) passes the test against D3,
// its value in D2, its number in D4; stored as seed-list entry k (A1 = the
// seed list) and taken out of the standing table (A6). Accepting an equal
// value only matters for a value of 0 (every other value is distinct by
// now): a group whose teams all stand at 0 still yields one of its own.
enum class Pick { kGroup, kFirstHalf, kSecondHalf };
void pick_best(Pick pick, int entry_register_or_k) {
    moveq(0, Dn(2));
    moveq(0, Dn(4));
    moveq(kLeagueTeams - 1, Dn(0));
    do {
        move<B>(Idx(0, 0, Dn(0)), Dn(1));
        bool candidate = false;
        if (pick == Pick::kGroup) {
            cmp<B>(Dn(3), Dn(1));
            candidate = beq();
        } else {
            cmpi<B>(kFirstSecondHalfGroup, Dn(1));
            candidate = pick == Pick::kFirstHalf ? bcs() : bcc();
        }
        if (!candidate) continue;
        cmp<B>(Idx(6, 0, Dn(0)), Dn(2));
        if (bhi()) continue;
        move<B>(Idx(6, 0, Dn(0)), Dn(2));
        move<W>(Dn(0), Dn(4));
    } while (dbf(Dn(0)));
    if (pick == Pick::kGroup) {
        move<W>(Dn(3), Dn(1));
        add<W>(Dn(1), Dn(1));
        move<B>(Dn(4), Idx(1, 0, Dn(1)));
        move<B>(Dn(2), Idx(1, kSeedValuesOffset, Dn(1)));
    } else {
        const int k = entry_register_or_k;
        move<B>(Dn(4), Disp(1, 2 * k));
        move<B>(Dn(2), Disp(1, kSeedValuesOffset + 2 * k));
    }
    clr<B>(Idx(6, 0, Dn(4)));
}

// One carried-on bracket fixture: the first team into the slot, the second
// team instead when it scored more.
void carry_winner(uint32_t first, uint32_t results, uint32_t slot) {
    move<B>(AbsW(first), AbsW(slot));
    move<B>(AbsL(results), Dn(0));
    cmp<B>(AbsL(results + 2), Dn(0));
    if (!bcs()) return;
    move<B>(AbsW(first + 1), AbsW(slot));
}

// One ordered pair: the stronger team of the two slots ends in the second.
// Returns true when the routine must return at once.
bool order_pair(uint32_t weaker, uint32_t stronger, uint32_t site) {
    move<B>(AbsW(weaker), Dn(0));
    if (bsr_w(site, at_011464)) return true;
    move<W>(Dn(0), Dn(1));
    move<B>(AbsW(stronger), Dn(0));
    if (bsr_w(site + 12, at_011464)) return true;
    cmp<W>(Dn(0), Dn(1));
    if (bcs()) return false;
    move<B>(AbsW(weaker), Dn(0));
    move<B>(AbsW(stronger), AbsW(weaker));
    move<B>(Dn(0), AbsW(stronger));
    return false;
}

struct CarriedFixture {
    uint32_t first, results, slot;
};

// The family of the three bracket rounds after the first: winners on, then
// the pairs ordered, then out through the bracket copy.
template <size_t N, size_t P>
void set_up_bracket_round(const CarriedFixture (&fixtures)[N], const uint32_t (&pairs)[P][2],
                          uint32_t first_site) {
    for (const CarriedFixture &f : fixtures) carry_winner(f.first, f.results, f.slot);
    uint32_t site = first_site;
    for (const auto &pair : pairs) {
        if (order_pair(pair[0], pair[1], site)) return;
        site += 36;
    }
    bra_to(at_011146);
}

constexpr uint32_t result_of(int round, int fixture) {
    return ram::kBatteryResults + kResultRoundBytes * 18 + 4 * fixture + 16 * (round - 18);
}

}  // namespace

extern "C" {

// Advance the season by one round: scores cleared, the round number moved
// on, and the bracket set up for the round that begins.
void func_0110DE(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    lea(AbsW(ram::kSeasonScores), An(0));
    moveq(27, Dn(0));
    do {
        move<B>(Imm(0xFF), PostInc(0));
    } while (dbf(Dn(0)));
    addq<W>(1, AbsW(ram::kCurrentRound));
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    cmpi<W>(18, Dn(0));
    if (b_to(kEq, at_011162)) return;
    cmpi<W>(19, Dn(0));
    if (b_to(kEq, at_0113A4)) return;
    cmpi<W>(20, Dn(0));
    if (b_to(kEq, at_011496)) return;
    cmpi<W>(21, Dn(0));
    if (b_to(kEq, at_011556)) return;
    fall_to(at_011146);
}

// The bracket slots into battery RAM, then the registers of the advance back.
void func_011146(void) {
    lea(AbsW(ram::kBracket), An(0));
    lea(AbsL(ram::kBatteryBracket), An(1));
    moveq(21, Dn(0));
    do {
        move<B>(PostInc(0), Ind(1));
        addq<L>(2, An(1));
    } while (dbf(Dn(0)));
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// Seed the bracket from the standings of the eighteen regular rounds.
void func_011162(void) {
    lea(Disp(7, -kLeagueTeams), An(7));  // the standing table
    movea<L>(An(7), An(6));
    movea<L>(An(7), An(0));
    moveq(kLeagueTeams / 4 - 1, Dn(0));
    do {
        clr<L>(PostInc(0));
    } while (dbf(Dn(0)));
    moveq(0, Dn(0));
    if (jsr_l(0x01117C, at_0115B8)) return;
    // The schedule's rounds and their result areas are both contiguous:
    // one walk over all the regular slots.
    move<W>(Imm(kRegularSlots - 1), Dn(7));
    do {
        {
            Span span;
            moveq(0, Dn(0));
            moveq(0, Dn(1));
        }
        move<B>(PostInc(0), Dn(0));
        move<B>(PostInc(0), Dn(1));
        move<B>(Ind(1), Dn(2));
        move<B>(Disp(1, 2), Dn(3));
        addq<L>(4, An(1));
        tst<B>(Dn(1));
        if (bmi()) continue;  // the round's end word
        cmp<B>(Dn(3), Dn(2));
        if (beq()) {
            addq<B>(kTieGain, Idx(6, 0, Dn(0)));
            addq<B>(kTieGain, Idx(6, 0, Dn(1)));
            bra();
            continue;
        }
        if (bhi()) {
            addi<B>(kWinGain, Idx(6, 0, Dn(0)));
            bra();
            continue;
        }
        addi<B>(kWinGain, Idx(6, 0, Dn(1)));
    } while (dbf(Dn(7)));

    // Equal values apart: the higher-numbered team of the first equal pair
    // found goes up by one, and the scan starts again.
    for (bool raised = true; raised;) {
        raised = false;
        moveq(kLeagueTeams - 1, Dn(0));
        do {
            moveq(kLeagueTeams - 1, Dn(1));
            do {
                cmp<W>(Dn(0), Dn(1));
                if (beq()) continue;
                move<B>(Idx(6, 0, Dn(0)), Dn(2));
                cmp<B>(Idx(6, 0, Dn(1)), Dn(2));
                if (bne()) continue;
                addq<B>(1, Idx(6, 0, Dn(0)));
                bra();
                raised = true;
                break;
            } while (dbf(Dn(1)));
        } while (!raised && dbf(Dn(0)));
    }

    lea(AbsL(rom::kTeamGroupTable), An(0));
    lea(AbsL(ram::kBatterySeedTeams), An(1));
    moveq(kGroups - 1, Dn(3));
    do {
        pick_best(Pick::kGroup, 0);
    } while (dbf(Dn(3)));
    for (int k = 0; k < 3; ++k) pick_best(Pick::kFirstHalf, 6 + k);
    for (int k = 3; k < 6; ++k) pick_best(Pick::kSecondHalf, 6 + k);
    lea(Disp(7, kLeagueTeams), An(7));

    // The group winners in order within each half, greatest first.
    do {
        clr<W>(Dn(7));
        lea(AbsL(ram::kBatterySeedTeams), An(0));
        lea(AbsL(ram::kBatterySeedValues), An(1));
        if (bsr_w(0x0112F0, at_01131C)) return;
        addq<L>(2, An(0));
        addq<L>(2, An(1));
        if (bsr_w(0x0112F8, at_01131C)) return;
        addq<L>(4, An(0));
        addq<L>(4, An(1));
        if (bsr_w(0x011300, at_01131C)) return;
        addq<L>(2, An(0));
        addq<L>(2, An(1));
        if (bsr_w(0x011308, at_01131C)) return;
        tst<W>(Dn(7));
    } while (bne());
    bra_to(at_011340);
}

// Compare and exchange one pair of seed-list entries: the partner two bytes
// on goes first when its value is not below the first's.
void func_01131C(void) {
    move<B>(Ind(1), Dn(0));
    move<B>(Disp(1, 2), Dn(2));
    cmp<B>(Dn(0), Dn(2));
    if (bcs()) return rts();
    move<B>(Ind(0), Dn(3));
    move<B>(Disp(0, 2), Dn(4));
    move<B>(Dn(4), Ind(0));
    move<B>(Dn(3), Disp(0, 2));
    move<B>(Dn(2), Ind(1));
    move<B>(Dn(0), Disp(1, 2));
    move<W>(Imm(1), Dn(7));
    rts();
}

// The first bracket round's pairings and the byes of the second, the
// better seed always the second team.
void func_011340(void) {
    lea(AbsL(ram::kBatterySeedTeams), An(0));
    lea(AbsW(ram::kBracket), An(1));
    move<B>(Disp(0, 2 * 8), PostInc(1));
    move<B>(Disp(0, 2 * 2), PostInc(1));
    move<B>(Disp(0, 2 * 7), PostInc(1));
    move<B>(Disp(0, 2 * 6), PostInc(1));
    move<B>(Disp(0, 2 * 11), PostInc(1));
    move<B>(Disp(0, 2 * 5), PostInc(1));
    move<B>(Disp(0, 2 * 10), PostInc(1));
    move<B>(Disp(0, 2 * 9), PostInc(1));
    move<B>(Ind(0), Disp(1, 1));
    move<B>(Disp(0, 2 * 1), Disp(1, 3));
    move<B>(Disp(0, 2 * 3), Disp(1, 5));
    move<B>(Disp(0, 2 * 4), Disp(1, 7));
    bra_to(at_011146);
}

// Round 19: the four winners of round 18 meet the four byes, the weaker
// winner of each half the half's best seed.
void func_0113A4(void) {
    constexpr uint32_t b = ram::kBracket;
    const CarriedFixture fixtures[] = {
        {b + 0, result_of(18, 0), b + 8},
        {b + 2, result_of(18, 1), b + 10},
        {b + 4, result_of(18, 2), b + 12},
        {b + 6, result_of(18, 3), b + 14},
    };
    const uint32_t pairs[][2] = {{b + 8, b + 10}, {b + 12, b + 14}};
    set_up_bracket_round(fixtures, pairs, 0x01141C);
}

// The seed strength of bracket team D0.b in D0.w: its standing value, 256
// more for a group winner. A team the seed list does not hold (the bracket
// never asks for one) has the strength 0.
void func_011464(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsL(ram::kBatterySeedTeams), An(0));
    for (;;) {
        cmpa<L>(Imm(ram::kBatterySeedValues), An(0));
        if (bcc()) {
            clr<W>(Dn(0));
            movea<L>(PostInc(7), An(0));
            return rts();
        }
        cmp<B>(Ind(0), Dn(0));
        if (beq()) break;
        addq<L>(2, An(0));
        bra();
    }
    clr<W>(Dn(0));
    move<B>(Disp(0, kSeedValuesOffset), Dn(0));
    cmpa<L>(Imm(ram::kBatterySeedTeams + 2 * kGroups), An(0));
    if (bcs()) addi<W>(kGroupWinnerBonus, Dn(0));
    movea<L>(PostInc(7), An(0));
    rts();
}

// Round 20: the winners of round 19, fixtures 0 and 1 against each other,
// 2 and 3 likewise.
void func_011496(void) {
    constexpr uint32_t b = ram::kBracket;
    const CarriedFixture fixtures[] = {
        {b + 8, result_of(19, 0), b + 16},
        {b + 10, result_of(19, 1), b + 17},
        {b + 12, result_of(19, 2), b + 18},
        {b + 14, result_of(19, 3), b + 19},
    };
    const uint32_t pairs[][2] = {{b + 16, b + 17}, {b + 18, b + 19}};
    set_up_bracket_round(fixtures, pairs, 0x01150E);
}

// Round 21, the final: the two winners of round 20.
void func_011556(void) {
    constexpr uint32_t b = ram::kBracket;
    const CarriedFixture fixtures[] = {
        {b + 16, result_of(20, 0), b + 20},
        {b + 18, result_of(20, 1), b + 21},
    };
    const uint32_t pairs[][2] = {{b + 20, b + 21}};
    set_up_bracket_round(fixtures, pairs, 0x01158E);
}

// Locate round D0.w: its fixture count in D0, its fixtures in A0 and its
// result bytes in A1. The first regular round located without a schedule
// chooses one for the season.
void func_0115B8(void) {
    for (const BracketRound &r : kBracketRounds) {
        cmpi<W>(r.round, Dn(0));
        if (!beq()) continue;
        move<W>(Imm(r.fixtures), Dn(0));
        lea(AbsW(r.slots), An(0));
        lea(AbsL(r.results), An(1));
        return rts();
    }
    mulu(Imm(kScheduleRoundBytes), Dn(0));
    lea(AbsL(rom::kScheduleSets), An(0));
    adda<L>(Dn(0), An(0));
    lea(AbsL(ram::kBatteryResults), An(1));
    adda<L>(Dn(0), An(1));
    adda<L>(Dn(0), An(1));
    moveq(0, Dn(0));
    move<B>(AbsL(ram::kBatterySchedule), Dn(0));
    if (bmi()) {
        moveq(kSchedules, Dn(0));
        if (jsr_l(0x011614, at_01C09C)) return;
        move<B>(Dn(0), AbsL(ram::kBatterySchedule));
    }
    mulu(Imm(kScheduleBytes), Dn(0));
    adda<L>(Dn(0), An(0));
    moveq(0, Dn(0));
    do {
        tst<W>(Idx(0, 0, Dn(0)));
        if (bmi()) break;
        addq<W>(2, Dn(0));
        cmpi<W>(2 * kRoundSlots, Dn(0));
    } while (bne());
    lsr<W>(Imm(1), Dn(0));
    rts();
}

}  // extern "C"
