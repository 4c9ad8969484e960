// The season scoreboard: ROM $0129A8-$012DF1.
//
// Shown while a season game is played: the display is built from nothing,
// the title names the current round, the fixtures' counters and the score
// of the game in progress are brought up to date, and a panel lists the
// round's fixtures three at a time with their scores and progress until
// Start ends it with the Z flag clear. The code behind the VDP layout
// words and the graphics blocks runs on the interpreter floor.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kFirstBracketRound = 18;
constexpr uint16_t kBracketOfOthers = 28;
constexpr uint16_t kTitleRecords = 8;
constexpr uint16_t kFinalTitle = 3;
constexpr uint16_t kOvertime = 4;     // the period word in overtime
constexpr uint8_t kOvertimeStep = 9;  // the counter's overtime value
constexpr uint8_t kWaiting = 0xF7;    // -9: a marked fixture not yet started
constexpr uint8_t kFinished = 4;
constexpr uint8_t kNoScore = 0xFF;

bool fill_blank(uint32_t site) {
    move<W>(Imm(kBlankCell), Dn(2));
    return jsr_l(site, at_01CAF2);
}

// A score of the panel at column 12 of the row: 255, none, shows as 0.
bool panel_score(uint32_t site, int dn) {
    move<W>(Imm(12), AbsW(ram::kCursorColumn));
    move<W>(Dn(dn), Dn(0));
    cmpi<W>(kNoScore, Dn(0));
    if (beq()) moveq(0, Dn(0));
    moveq(3, Dn(1));
    if (jsr_l(site, at_01CE5A)) return true;
    return jsr_l(site + 6, at_01480E);
}

}  // namespace

extern "C" {

// A0.w / 2 (arithmetic) is the entry test: 0 ends the scoreboard at once.
void func_0129A8(void) {
    move<W>(An(0), Dn(0));
    asr<W>(Imm(1), Dn(0));
    andi<L>(0xFFFF, Dn(0));
    movea<L>(Dn(0), An(0));
    if (b_to(kEq, at_012D88)) return;
    clr<W>(AbsW(ram::kPaletteFadeCounter));
    if (!jsr_l(0x0129B2, at_01C50E)) fall_to(to(0x0129B8, nullptr));
}

void func_012A2C(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    if (fill_blank(0x012A34)) return;
    seq::inline_text(0x012A3A, 0x012A40);
}

void func_012A48(void) {
    seq::open_resource(rom::kMenuBackground);
    lea(AbsL(rom::kMenuBackground + 8), An(2));
    seq::whole_map_at(0, 0, 15);
    if (jsr_l(0x012A6E, at_01C79C)) return;
    seq::inline_text(0x012A74, 0x012A7A);
}

// The title band, then the league title or a bracket title.
void func_012A82(void) {
    moveq(40, Dn(0));
    moveq(2, Dn(1));
    if (fill_blank(0x012A8A)) return;
    move<W>(Imm(20), AbsW(ram::kCursorColumn));
    move<W>(Imm(2), AbsW(ram::kCursorRow));
    cmpi<W>(kFirstBracketRound, AbsW(ram::kCurrentRound));
    if (b_to(kCc, at_012AD8)) return;
    seq::inline_text(0x012AAA, 0x012AB0);
}

void func_012ABE(void) {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    addq<W>(1, Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x012AC6, at_01CE5A)) return;
    if (jsr_l(0x012ACC, at_01480E)) return;
    jmp_l(at_012B94);
}

void func_012AD8(void) {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    subi<W>(kFirstBracketRound, Dn(0));
    cmpi<B>(kBracketOfOthers, AbsL(ram::kBatterySeedTeams));
    if (!bcs()) addq<W>(4, Dn(0));
    // No title past the final's: a round of 22 on (or none) shows the
    // final's title of its set instead of counting past the list.
    cmpi<W>(kTitleRecords, Dn(0));
    if (!bcs()) {
        moveq(kFinalTitle, Dn(0));
        cmpi<B>(kBracketOfOthers, AbsL(ram::kBatterySeedTeams));
        if (!bcs()) addq<W>(4, Dn(0));
    }
    lea(AbsL(rom::kScoreboardTitleList), An(1));
    tst<W>(Dn(0));
    while (!beq()) {
        adda<W>(Ind(1), An(1));
        subq<W>(1, Dn(0));
    }
    jmp_l(at_012B84);
}

void func_012B84(void) {
    move<W>(Ind(1), Dn(0));
    subq<W>(2, Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (jsr_l(0x012B8E, at_01480E)) return;
    fall_to(at_012B94);
}

// The fade starts; every fixture's counter from its status.
void func_012B94(void) {
    move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
    lea(AbsW(ram::kFixtureStatus), An(2));
    lea(AbsW(ram::kQuarterCounters), An(3));
    fall_to(at_012BA2);
}

void func_012BA2(void) {
    tst<B>(Ind(2));
    if (b_to(kEq, at_012BB8)) return;
    cmpi<B>(1, Ind(2));
    if (bne()) {
        move<B>(Imm(kFinished), Ind(3));
    } else {
        move<B>(Imm(kWaiting), Ind(3));
        bra();
    }
    fall_to(at_012BB8);
}

// All fourteen slots, whatever the round holds; then the game in progress
// gets its period (overtime as 9).
void func_012BB8(void) {
    addq<L>(1, An(2));
    addq<L>(1, An(3));
    cmpa<W>(Imm(ram::kQuarterCounters), An(2));
    if (b_to(kNe, at_012BA2)) return;
    move<W>(AbsW(ram::kPeriod), Dn(0));
    cmpi<W>(kOvertime, Dn(0));
    if (b_to(kNe, at_012BDC)) return;
    moveq(kOvertimeStep, Dn(0));
    fall_to(at_012BDC);
}

// The game in progress: its counter and its score pair in fixture order,
// the second team record's points first.
void func_012BDC(void) {
    lea(AbsW(ram::kQuarterCounters), An(3));
    adda<W>(AbsW(ram::kDecidedFixture), An(3));
    move<B>(Dn(0), Ind(3));
    move<W>(AbsW(ram::kDecidedFixture), Dn(0));
    add<W>(Dn(0), Dn(0));
    lea(AbsW(ram::kSeasonScores), An(0));
    adda<W>(Dn(0), An(0));
    if (jsr_l(0x012BF0, at_011002)) return;
    move<B>(Dn(0), PostInc(0));
    if (jsr_l(0x012BF8, at_010FF2)) return;
    move<B>(Dn(0), Ind(0));
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    if (jsr_l(0x012C02, at_0115B8)) return;
    move<W>(Dn(0), AbsW(ram::kShownFixtureCount));
    clr<W>(Dn(7));
    fall_to(at_012C0A);
}

void func_012C0A(void) { seq::inline_text(0x012C0A, 0x012C10); }

void func_012C18(void) {
    moveq(30, Dn(0));
    moveq(14, Dn(1));
    if (fill_blank(0x012C20)) return;
    moveq(2, Dn(6));
    fall_to(at_012C2E);
}

// One panel row, fixture D6 + D7: both teams, then the scores and the
// mark, or the text of a game not started.
void func_012C2E(void) {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    if (jsr_l(0x012C32, at_0115B8)) return;
    lea(AbsW(ram::kSeasonScores), An(1));
    lea(AbsW(ram::kQuarterCounters), An(2));
    move<W>(Dn(6), Dn(5));
    add<W>(Dn(7), Dn(5));
    cmp<W>(Dn(0), Dn(5));
    if (bcc()) return jmp_l(at_012D3E);
    move<W>(Dn(5), Dn(1));
    add<W>(Dn(1), Dn(1));
    adda<W>(Dn(1), An(0));
    adda<W>(Dn(1), An(1));
    adda<W>(Dn(5), An(2));
    moveq(0, Dn(3));
    move<B>(Ind(1), Dn(3));
    moveq(0, Dn(4));
    move<B>(Disp(1, 1), Dn(4));
    move<W>(Imm(16), AbsW(ram::kCursorColumn));
    move<W>(Dn(6), Dn(0));
    mulu(Imm(5), Dn(0));
    addq<W>(6, Dn(0));
    move<W>(Dn(0), AbsW(ram::kCursorRow));
    move<B>(Ind(0), Dn(0));
    if (bsr_w(0x012C6C, at_012D8C)) return;
    move<W>(Imm(16), AbsW(ram::kCursorColumn));
    addq<W>(2, AbsW(ram::kCursorRow));
    move<B>(Disp(0, 1), Dn(0));
    if (bsr_w(0x012C80, at_012D8C)) return;
    tst<B>(Ind(2));
    if (b_to(kPl, at_012CA4)) return;
    move<W>(Imm(12), AbsW(ram::kCursorColumn));
    subq<W>(1, AbsW(ram::kCursorRow));
    seq::inline_text(0x012C96, 0x012C9C);
}

void func_012CA0(void) { jmp_l(at_012D3E); }

// The scores on the team rows, the mark on the middle one: the quarter
// 1..4, "F" once finished, "OT" in overtime.
void func_012CA4(void) {
    subq<W>(2, AbsW(ram::kCursorRow));
    if (panel_score(0x012CB6, 3)) return;
    addq<W>(2, AbsW(ram::kCursorRow));
    if (panel_score(0x012CD6, 4)) return;
    move<W>(Imm(10), AbsW(ram::kCursorColumn));
    subq<W>(1, AbsW(ram::kCursorRow));
    lea(AbsW(ram::kWordRecord), An(1));
    move<W>(Imm(4), Ind(1));
    move<B>(Imm('O'), Disp(1, 2));
    move<B>(Imm('T'), Disp(1, 3));
    cmpi<B>(kOvertimeStep, Ind(2));
    if (!beq()) {
        move<W>(Imm(11), AbsW(ram::kCursorColumn));
        move<W>(Imm(3), Ind(1));
        move<B>(Imm('F'), Disp(1, 2));
        move<B>(Ind(2), Dn(0));
        cmpi<B>(4, Dn(0));
        if (bcs()) {
            addi<B>('1', Dn(0));
            move<B>(Dn(0), Disp(1, 2));
        }
    }
    if (jsr_l(0x012D38, at_01480E)) return;
    fall_to(at_012D3E);
}

// The next row up; after the top one the pads, once a frame.
void func_012D3E(void) {
    if (dbcc_to(kF, Dn(6), at_012C2E)) return;
    for (;;) {
        if (jsr_l(0x012D42, at_01715A)) return;
        if (jsr_l(0x012D48, at_01C17E)) return;
        if (jsr_l(0x012D4E, at_015A9C)) return;
        btst(Imm(0), Dn(1));
        if (bne()) {
            tst<W>(Dn(7));
            if (beq()) continue;
            subq<W>(1, Dn(7));
            return jmp_l(at_012C0A);
        }
        btst(Imm(1), Dn(1));
        if (bne()) {
            move<W>(Dn(7), Dn(0));
            addq<W>(3, Dn(0));
            cmp<W>(AbsW(ram::kShownFixtureCount), Dn(0));
            if (bcc()) continue;
            addq<W>(1, Dn(7));
            return jmp_l(at_012C0A);
        }
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_012D88)) return;
        bra();
    }
}

void func_012D88(void) { jmp_l(at_017142); }

// A team line: the name, then its suffix.
void func_012D8C(void) {
    andi<W>(0x00FF, Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(1));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    move<W>(Disp(1, 6), Dn(0));
    adda<W>(Disp(1, 2), An(1));
    if (jsr_l(0x012DA2, at_01480E)) return;
    tst<W>(Dn(0));
    if (b_to(kEq, at_012DF0)) return;
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_012DD6)) return;
    seq::inline_text(0x012DB6, 0x012DBC);
}

void func_012DD2(void) { bra_to(at_012DF0); }

void func_012DD6(void) { seq::inline_text(0x012DD6, 0x012DDC); }

void func_012DE2(void) {
    moveq(2, Dn(1));
    if (jsr_l(0x012DE4, at_01CE5A)) return;
    if (jsr_l(0x012DEA, at_01480E)) return;
    fall_to(at_012DF0);
}

void func_012DF0(void) { rts(); }

}  // extern "C"
