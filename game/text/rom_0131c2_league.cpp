// The standings screen: ROM $0131C2-$013323 and $013490-$0136CB.
//
// The entry decides from the season whether there is a table to show, sets
// the VDP up, loads the two fonts and clears the screen; the screen then
// draws its header pictures, has the table computed, and pages through the
// six groups, one group's teams in rank order per page, until C or Start.
// Every piece goes on behind the inline block of its last call or runs
// into the next; none returns, and the recording reset at the end returns
// to whoever opened the screen.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kFirstPlayoffRound = 18;
constexpr uint8_t kLeagueTeams = 28;
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kPlaneBScroll = 0xFEC0;  // -320
constexpr uint16_t kGroups = 6;
constexpr uint16_t kFullMarks = 1000;
constexpr uint16_t kFadeIn = 24;
constexpr uint16_t kNameColumn = 4;
constexpr uint16_t kFiguresColumn = 15;
constexpr uint16_t kRecordBytes = 10;
constexpr uint32_t kTableEnd = ram::kStandingsTable + 28 * kRecordBytes;

// standings_record fields
constexpr int kWins = 1, kLosses = 2, kTies = 3, kPercentage = 4, kScored = 6, kAllowed = 8;

// The plane B scroll word of the whole screen, with the VDP held.
bool plane_b_scroll(uint32_t site) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(site, at_01CAD8)) return true;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    return false;
}

// A number of the record at A0 in width positions, then printed.
bool print_number(int field, int size, uint16_t width, uint32_t site) {
    if (size == B) {
        clr<W>(Dn(0));
        move<B>(Disp(0, field), Dn(0));
    } else {
        move<W>(Disp(0, field), Dn(0));
    }
    move<W>(Imm(width), Dn(1));
    if (jsr_l(site, at_01CE5A)) return true;
    return jsr_l(site + 6, at_01480E);
}

// The group in the season word moved by step (5 back, 1 on) modulo 6.
void step_group(uint16_t step) {
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    addq<W>(step, Dn(0));
    divu(Imm(kGroups), Dn(0), 0x013686);
    swap(Dn(0));
    move<W>(Dn(0), AbsW(ram::kScreenItem));
}

}  // namespace

extern "C" {

// Nothing to show without a season, or in the playoffs while the first
// bracket slot holds no league team.
void func_0131C2(void) {
    tst<W>(AbsW(ram::kCurrentRound));
    if (b_to(kMi, at_0136C8)) return;
    cmpi<W>(kFirstPlayoffRound, AbsW(ram::kCurrentRound));
    if (!bcs()) {
        cmpi<B>(kLeagueTeams, AbsL(ram::kBatterySeedTeams));
        if (!bcs()) {
            bra_to(at_0136C8);
            return;
        }
    }
    seq::resume_behind(jsr_l(0x0131E0, at_01C50E), 0x0131F8);
}

// Behind the layout words: VRAM cleared, the scroll word, the first font.
void func_0131F8(void) {
    if (jsr_l(0x0131F8, at_01C650)) return;
    if (plane_b_scroll(0x01320A)) return;
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    seq::resume_behind(jsr_l(0x013226, at_01C820), 0x013234);
}

// The tall font behind the first.
void func_013234(void) {
    lea(AbsL(rom::kTallFont), An(2));
    move<W>(Dn(4), AbsW(ram::kTallTextTileBase));
    seq::resume_behind(jsr_l(0x01323E, at_01C820), 0x01324C);
}

void func_01324C(void) { seq::inline_text(0x01324C, 0x01325A); }

// The screen filled with the blank tile from the cursor.
void func_01325A(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(28, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x013262, at_01CAF2)) return;
    seq::inline_text(0x013268, 0x013276);
}

// The header picture whole, its four palette lines with it.
void func_013276(void) {
    lea(AbsL(rom::kLeagueHeaderPicture), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsL(rom::kLeagueHeaderPicture), An(0));
    adda<L>(Ind(0), An(0));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(15, Dn(5));
    if (jsr_l(0x01329C, at_01C79C)) return;
    seq::inline_text(0x0132A2, 0x0132B0);
}

// Three rows of the band picture, its tiles behind the header's.
void func_0132B0(void) {
    lea(AbsL(rom::kHeaderBand), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(8, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(3, Dn(3));
        moveq(0, Dn(5));
    }
    if (jsr_l(0x0132CE, at_01C79C)) return;
    seq::inline_text(0x0132D4, 0x013314);
}

// Group 0 first, the fade started; on to the table.
void func_013314(void) {
    clr<W>(AbsW(ram::kScreenItem));
    move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    lea(AbsL(ram::kStandingsTable), An(0));
    fall_to(at_013324);
}

void func_013490(void) { seq::inline_text(0x013490, 0x01349E); }

// The page area blanked; the title list and the group.
void func_01349E(void) {
    move<W>(Imm(40), Dn(0));
    move<W>(Imm(17), Dn(1));
    move<W>(Imm(kBlankTile), Dn(2));
    if (jsr_l(0x0134AA, at_01CAF2)) return;
    lea(AbsL(rom::kGroupTitles), An(1));
    move<W>(AbsW(ram::kScreenItem), Dn(0));
    fall_to(at_0134BA);
}

// Record D0 of the title list, each record's length word leading to the
// next.
void func_0134BA(void) {
    for (;;) {
        subq<W>(1, Dn(0));
        if (b_to(kMi, at_01352C)) return;
        adda<W>(Ind(1), An(1));
        bra();
    }
}

void func_01352C(void) {
    if (jsr_l(0x01352C, at_01480E)) return;
    seq::inline_text(0x013532, 0x013554);
}

void func_013554(void) {
    addq<W>(1, AbsW(ram::kCursorRow));
    lea(AbsL(ram::kStandingsTable), An(0));
    fall_to(at_01355E);
}

// One record: printed only when its team plays in the shown group.
void func_01355E(void) {
    moveq(0, Dn(0));
    move<B>(Ind(0), Dn(0));
    move<W>(AbsW(ram::kScreenItem), Dn(1));
    lea(AbsL(rom::kTeamGroupTable), An(1));
    cmp<B>(Idx(1, 0, Dn(0)), Dn(1));
    if (b_to(kNe, at_013660)) return;
    move<W>(Imm(kNameColumn), AbsW(ram::kCursorColumn));
    addq<W>(2, AbsW(ram::kCursorRow));
    lea(AbsW(rom::kTeamTable), An(1));
    lsl<W>(Imm(2), Dn(0));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    adda<W>(Disp(1, 2), An(1));  // the team's name
    if (jsr_l(0x01358C, at_01480E)) return;
    move<W>(Imm(kFiguresColumn), AbsW(ram::kCursorColumn));
    if (print_number(kWins, B, 2, 0x0135A2)) return;
    if (print_number(kLosses, B, 3, 0x0135B8)) return;
    if (print_number(kTies, B, 3, 0x0135CE)) return;
    addq<W>(1, AbsW(ram::kCursorColumn));
    moveq(0, Dn(0));
    move<W>(Disp(0, kPercentage), Dn(0));
    cmpi<W>(kFullMarks, Dn(0));
    if (b_to(kNe, at_0135FC)) return;
    seq::inline_text(0x0135EC, 0x0135F8);
}

void func_0135F8(void) { bra_to(at_013638); }

// The percentage as a point and three digits.
void func_0135FC(void) {
    lea(AbsL(ram::kPercentageText), An(1));
    move<W>(Imm(6), Ind(1));
    move<B>(Imm('.'), Disp(1, 2));
    divu(Imm(100), Dn(0), 0x013608);
    move<B>(Dn(0), Disp(1, 3));
    addi<B>('0', Disp(1, 3));
    clr<W>(Dn(0));
    swap(Dn(0));
    divu(Imm(10), Dn(0), 0x013618);
    move<B>(Dn(0), Disp(1, 4));
    addi<B>('0', Disp(1, 4));
    swap(Dn(0));
    addi<B>('0', Dn(0));
    move<B>(Dn(0), Disp(1, 5));
    if (jsr_l(0x013632, at_01480E)) return;
    fall_to(at_013638);
}

// Points scored and allowed.
void func_013638(void) {
    if (print_number(kScored, W, 4, 0x013640)) return;
    if (print_number(kAllowed, W, 4, 0x013654)) return;
    fall_to(at_013660);
}

// The next record; after the last, one pad poll a frame.
void func_013660(void) {
    lea(Disp(0, kRecordBytes), An(0));
    cmpa<L>(Imm(kTableEnd), An(0));
    if (b_to(kNe, at_01355E)) return;
    for (;;) {
        if (jsr_l(0x01366E, at_01715A)) return;
        if (jsr_l(0x013674, at_01C17E)) return;
        btst(Imm(0), Dn(1));
        if (bne()) {
            step_group(kGroups - 1);  // the group before
            bra_to(at_013490);
            return;
        }
        btst(Imm(1), Dn(1));
        if (bne()) {
            step_group(1);
            bra_to(at_013490);
            return;
        }
        btst(Imm(5), Dn(1));
        if (b_to(kNe, at_0136C8)) return;
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_0136C8)) return;
        bra();
    }
}

void func_0136C8(void) { bra_to(at_0175DC); }

}  // extern "C"
