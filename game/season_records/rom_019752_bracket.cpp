// The playoff bracket screen before a bracket game: ROM $019AFE-$019F23,
// the position table at $019F24.
//
// The bracket picture, wider than the screen, with the name of the team in
// every filled slot at that slot's place and, for the two teams of the game
// being set up, a strip of the team's picture in place of its name. The
// later rounds' pairs are shown exchanged where their first team did not
// come from the pair the bracket lists first; the bracket is read back from
// battery RAM before the player scrolls the screen with left and right
// until start.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kScreenSound = 0x53;
constexpr uint16_t kEndSound = 0x51;
constexpr uint16_t kBracketRounds = 18;
constexpr uint16_t kSeasonOver = 22;
constexpr uint16_t kLeagueTeams = 28;
constexpr uint8_t kHighlightsFrom = 42;  // first bracket teams 42 to 79: no highlights
constexpr uint8_t kHighlightsAgain = 80;
constexpr uint16_t kNameShift = 7;
constexpr uint16_t kNumberedSuffix = 10;
constexpr uint16_t kScrollLimit = 704;
constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kFadeFrames = 24;
constexpr int32_t kFrameBytes = 12;  // two records of column, row, team
constexpr uint16_t kSavedStep = 2;   // battery copy: a slot every other address

// One display exchange: the slot under test (D0) against two slots; when
// it equals neither, the moves from the slots and their saved copies.
struct Move {
    int to, from;
    bool saved;
};
template <size_t N>
bool pair_differs(int test, int a, int b, const Target &next, const Move (&moves)[N]) {
    move<B>(Disp(0, test), Dn(0));
    cmp<B>(Disp(0, a), Dn(0));
    if (b_to(kEq, next)) return false;
    cmp<B>(Disp(0, b), Dn(0));
    if (b_to(kEq, next)) return false;
    for (const Move &m : moves) {
        if (m.saved) move<B>(Disp(1, kSavedStep * m.from), Disp(0, m.to));
        else move<B>(Disp(0, m.from), Disp(0, m.to));
    }
    return true;
}

// A highlight's blank, then the team's text at its slot.
void highlight_blank(int frame, const Target &skip, uint32_t fill_site, uint32_t text_site) {
    tst<W>(Disp(7, 2 * frame + 4));
    if (b_to(kMi, skip)) return;
    move<W>(Disp(7, 2 * frame), AbsW(ram::kCursorColumn));
    move<W>(Disp(7, 2 * frame + 2), AbsW(ram::kCursorRow));
    move<W>(Imm(13), Dn(0));
    move<W>(Imm(2), Dn(1));
    move<W>(Imm(kBlankCell), Dn(2));
    if (bsr_w(fill_site, at_01CAF2)) return;
    move<W>(Disp(7, 2 * frame), AbsW(ram::kCursorColumn));
    move<W>(Disp(7, 2 * frame + 2), AbsW(ram::kCursorRow));
    seq::end_with_inline_jsr(text_site, at_01CCD4);
}

// The strip of the highlighted team's picture (map rows 6 and 7), centred,
// in the palette line of its side.
void highlight_strip(int frame, int32_t palette_back, uint16_t mask, uint32_t site,
                     const Target &next) {
    move<W>(Disp(7, 2 * frame + 4), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 8), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsL(rom::kTeamPictureTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Disp(0, 4), An(1));
    lea(Disp(0, 8), An(2));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -palette_back), An(0));
    clr<W>(Dn(0));
    move<W>(Imm(6), Dn(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Imm(2), Dn(3));
    move<W>(Imm(mask), Dn(5));
    addq<W>(6, AbsW(ram::kCursorColumn));
    move<W>(Dn(2), Dn(7));
    lsr<W>(Imm(1), Dn(7));
    sub<W>(Dn(7), AbsW(ram::kCursorColumn));
    if (jsr_l(site, at_01C79C)) return;
    fall_to(next);
}

// Both planes' first scroll words: minus the scroll position.
bool scroll_planes() {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x019EF0, at_01CAD8)) return true;
    move<W>(AbsW(ram::kBracketScroll), Dn(0));
    neg<W>(Dn(0));
    move<W>(Dn(0), Ind(0));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x019F06, at_01CAD8)) return true;
    move<W>(AbsW(ram::kBracketScroll), Dn(0));
    neg<W>(Dn(0));
    move<W>(Dn(0), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    bra();
    return false;
}

}  // namespace

extern "C" {

// Only in the four closing rounds of a season: the sound and the screen's
// layout; the set-up goes on behind the layout words.
void func_019AFE(void) {
    tst<W>(AbsW(ram::kSetupMode));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(kBracketRounds, AbsW(ram::kCurrentRound));
    if (b_to(kCs, at_01B672)) return;
    cmpi<W>(kSeasonOver, AbsW(ram::kCurrentRound));
    if (b_to(kCc, at_01B672)) return;
    move<W>(Imm(kScreenSound), PreDec(7));
    if (bsr_w(0x019B1E, at_01C154)) return;
    seq::end_with_inline_jsr(0x019B22, at_01C50E);
}

// Behind the layout words: VRAM cleared, both planes' first scroll words
// 0, the tall lettering's tiles from tile 1.
void func_019B3A(void) {
    if (jsr_l(0x019B3A, at_01C650)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    if (jsr_l(0x019B4A, at_01CAD8)) return;
    move<W>(Imm(0), Ind(0));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x019B5A, at_01CAD8)) return;
    move<W>(Imm(0), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTallTextTileBase));
    lea(AbsL(rom::kTallFont), An(2));
    if (bsr_w(0x019B76, at_01C820)) return;
    recomp_illegal(0x019B7A, m68k_read16(0x019B7A));
}

// Behind the load block: the first text.
void func_019B82(void) {
    if (bsr_w(0x019B82, at_01CCD4)) return;
    recomp_illegal(0x019B86, m68k_read16(0x019B86));
}

// The bracket picture: the league's unless the first bracket team is
// another team.
void func_019B8E(void) {
    lea(AbsL(rom::kLeagueBracketPicture), An(2));
    cmpi<B>(kLeagueTeams, AbsL(ram::kBatterySeedTeams));
    if (!bcs()) lea(AbsL(rom::kOtherBracketPicture), An(2));
    movea<L>(An(2), An(0));
    adda<L>(Ind(2), An(0));
    movea<L>(An(2), An(1));
    adda<L>(Disp(2, 4), An(1));
    addq<L>(8, An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(15, Dn(5));
    if (jsr_l(0x019BBA, at_01C79C)) return;
    seq::end_with_inline_jsr(0x019BC0, at_01CCD4);
}

// The plane beside the picture cleared.
void func_019BCE(void) {
    move<L>(Imm(128), Dn(0));
    moveq(28, Dn(1));
    move<W>(Imm(kBlankCell), Dn(2));
    if (bsr_w(0x019BD8, at_01CAF2)) return;
    seq::end_with_inline_jsr(0x019BDC, at_01CCD4);
}

// The display order of the second round's pairs.
void func_019BEA(void) {
    lea(AbsW(ram::kBracket), An(0));
    lea(AbsL(ram::kBatteryBracket), An(1));
    cmpi<W>(19, AbsW(ram::kCurrentRound));
    if (b_to(kCs, at_019CC8)) return;
    const Move moves[] = {{8, 10, false}, {9, 11, false}, {10, 8, true}, {11, 9, true}};
    if (!pair_differs(8, 0, 1, at_019C28, moves)) return;
    fall_to(at_019C28);
}

void func_019C28(void) {
    const Move moves[] = {{12, 14, false}, {13, 15, false}, {14, 12, true}, {15, 13, true}};
    if (!pair_differs(12, 4, 5, at_019C54, moves)) return;
    fall_to(at_019C54);
}

// The third round's pairs.
void func_019C54(void) {
    cmpi<W>(20, AbsW(ram::kCurrentRound));
    if (b_to(kCs, at_019CC8)) return;
    const Move moves[] = {{16, 17, false}, {17, 16, true}};
    if (!pair_differs(16, 8, 9, at_019C7E, moves)) return;
    fall_to(at_019C7E);
}

void func_019C7E(void) {
    const Move moves[] = {{18, 19, false}, {19, 18, true}};
    if (!pair_differs(18, 12, 13, at_019C9E, moves)) return;
    fall_to(at_019C9E);
}

// The final's pair.
void func_019C9E(void) {
    cmpi<W>(21, AbsW(ram::kCurrentRound));
    if (b_to(kCs, at_019CC8)) return;
    const Move moves[] = {{20, 21, false}, {21, 20, true}};
    if (!pair_differs(20, 16, 17, at_019CC8, moves)) return;
    fall_to(at_019CC8);
}

// The names: a frame for where the two set-up teams stand, none found yet.
void func_019CC8(void) {
    lea(Disp(7, -kFrameBytes), An(7));
    move<W>(Imm(0xFFFF), Disp(7, 4));
    move<W>(Imm(0xFFFF), Disp(7, 10));
    lea(AbsW(ram::kBracket), An(0));
    lea(PcDisp(rom::kBracketPositions), An(2));
    fall_to(at_019CE2);
}

// The next slot's place; an empty slot draws nothing.
void func_019CE2(void) {
    move<B>(PostInc(2), AbsW(ram::kCursorColumn + 1));
    move<B>(PostInc(2), AbsW(ram::kCursorRow + 1));
    if (b_to(kMi, at_019D6C)) return;
    moveq(0, Dn(0));
    move<B>(PostInc(0), Dn(0));
    if (b_to(kMi, at_019CE2)) return;
    cmp<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (beq()) {
        move<W>(AbsW(ram::kCursorColumn), Ind(7));
        move<W>(AbsW(ram::kCursorRow), Disp(7, 2));
        move<W>(Dn(0), Disp(7, 4));
    }
    fall_to(at_019D0A);
}

void func_019D0A(void) {
    cmp<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    if (beq()) {
        move<W>(AbsW(ram::kCursorColumn), Disp(7, 6));
        move<W>(AbsW(ram::kCursorRow), Disp(7, 8));
        move<W>(Dn(0), Disp(7, 10));
    }
    fall_to(at_019D22);
}

// The team's name, centred on its place; a numbered suffix widens it.
void func_019D22(void) {
    addq<W>(kNameShift, AbsW(ram::kCursorColumn));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(1));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    move<W>(Disp(1, 6), PreDec(7));
    adda<W>(Disp(1, 2), An(1));
    move<W>(Ind(1), Dn(0));
    cmpi<W>(kNumberedSuffix, Ind(7));
    if (!bcs()) addq<W>(2, Dn(0));
    fall_to(at_019D44);
}

void func_019D44(void) {
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (jsr_l(0x019D4A, at_01480E)) return;
    move<W>(PostInc(7), Dn(0));
    cmpi<W>(kNumberedSuffix, Dn(0));
    if (b_to(kCs, at_019D68)) return;
    move<W>(Imm(3), Dn(1));
    if (jsr_l(0x019D5C, at_01CE5A)) return;
    if (jsr_l(0x019D62, at_01480E)) return;
    fall_to(at_019D68);
}

void func_019D68(void) { bra_to(at_019CE2); }

// The highlights of the two set-up teams, unless the bracket is of teams
// 42 to 79.
void func_019D6C(void) {
    cmpi<B>(kHighlightsFrom, AbsL(ram::kBatterySeedTeams));
    if (!bcs()) {
        cmpi<B>(kHighlightsAgain, AbsL(ram::kBatterySeedTeams));
        if (b_to(kCs, at_019E8C)) return;
    }
    highlight_blank(0, at_019E06, 0x019DA0, 0x019DAE);
}

void func_019DB8(void) { highlight_strip(0, 64, 4, 0x019E00, at_019E06); }

void func_019E06(void) { highlight_blank(3, at_019E8C, 0x019E22, 0x019E34); }

void func_019E3E(void) { highlight_strip(3, 96, 8, 0x019E86, at_019E8C); }

// The bracket as battery RAM keeps it, the fade in, then the scroll until
// start.
void func_019E8C(void) {
    lea(Disp(7, kFrameBytes), An(7));
    lea(AbsW(ram::kBracket), An(0));
    lea(AbsL(ram::kBatteryBracket), An(1));
    moveq(21, Dn(0));
    do {
        move<B>(Ind(1), PostInc(0));
        addq<L>(2, An(1));
    } while (dbf(Dn(0)));
    clr<W>(AbsW(ram::kBracketScroll));
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    for (;;) {
        if (bsr_w(0x019EB4, at_01715A)) return;
        if (jsr_l(0x019EB8, at_01C19C)) return;
        btst(Imm(2), Dn(3));
        if (!beq()) {
            tst<W>(AbsW(ram::kBracketScroll));
            if (beq()) continue;
            subq<W>(2, AbsW(ram::kBracketScroll));
            bra();
            if (scroll_planes()) return;
            continue;
        }
        btst(Imm(3), Dn(3));
        if (!beq()) {
            cmpi<W>(kScrollLimit, AbsW(ram::kBracketScroll));
            if (beq()) continue;
            addq<W>(2, AbsW(ram::kBracketScroll));
            bra();
            if (scroll_planes()) return;
            continue;
        }
        btst(Imm(7), Dn(3));
        if (beq()) continue;
        move<W>(Imm(kEndSound), PreDec(7));
        if (jsr_l(0x019EE6, at_01C154)) return;
        return rts();
    }
}

}  // extern "C"
