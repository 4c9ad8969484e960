// A team's season record page: ROM $011C7E-$0121BD.
//
// Opened from the round screen for the teams of a league fixture: the
// team's picture and a caption, one line per league round in which it has
// a fixture (the opponent centred, both scores once played), the wins,
// losses and ties, then the keys: leave, the opponent's record, the season
// view, or, before the season's first result, the next schedule set. The
// page saves every register at its entry and gives them back when left.
#include <initializer_list>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kScheduleBytes = 504;
constexpr uint16_t kRoundRecord = 28;
constexpr uint16_t kRoundResults = 56;
constexpr uint16_t kLeagueRounds = 18;
constexpr uint16_t kScheduleSets = 10;
constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kPlaneBScroll = 0xFEC0;  // plane B 320 pixels to the left
constexpr uint16_t kAllSaved = 0x7FFF;      // D0-D7/A0-A6
constexpr uint8_t kNoScore = 0xFF;

bool fill_blank(uint32_t site) {
    move<W>(Imm(kBlankCell), Dn(2));
    return jsr_l(site, at_01CAF2);
}

// A score at column: D0 formatted in D1 places, then printed.
bool score_at(uint32_t site, uint16_t column) {
    if (jsr_l(site, at_01CE5A)) return true;
    move<W>(Imm(column), AbsW(ram::kCursorColumn));
    return jsr_l(site + 12, at_01480E);
}

// A count of the totals line in as many places as it has digits.
bool count(uint32_t site, int dn) {
    move<W>(Dn(dn), Dn(0));
    if (jsr_l(site, at_012184)) return true;
    return jsr_l(site + 6, at_01480E);
}

}  // namespace

extern "C" {

// The entry: only a stored season has a record to show.
void func_011C7E(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    lea(AbsL(ram::kBatterySignature), An(0));
    movep_from<L>(Disp(0, 0), Dn(1));
    cmpi<L>(ram::kValidSignature, Dn(1));
    if (b_to(kNe, at_012100)) return;
    move<W>(AbsW(ram::kTeamNumberSide2), AbsW(ram::kRecordTeam));
    fall_to(at_011C9C);
}

void func_011C9C(void) {
    move_to_sr(Imm(0x2500));
    if (!jsr_l(0x011CA0, at_01C50E)) fall_to(to(0x011CA6, nullptr));
}

// Behind the layout words: VRAM cleared, plane B scrolled off to the left,
// the font from tile 1.
void func_011CB8(void) {
    if (jsr_l(0x011CB8, at_01C650)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x011CCA, at_01CAD8)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    if (jsr_l(0x011CE6, at_01C820)) return;
    recomp_illegal(0x011CEC, m68k_read16(0x011CEC));
}

// The page's picture, whole, with its four palette lines.
void func_011D1A(void) {
    seq::open_resource(rom::kRecordPagePicture);
    lea(AbsL(rom::kRecordPagePicture + 8), An(2));
    seq::whole_map_at(0, 0, 15);
    if (jsr_l(0x011D40, at_01C79C)) return;
    seq::inline_text(0x011D46, 0x011D4C);
}

void func_011D54(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    if (fill_blank(0x011D5C)) return;
    seq::inline_text(0x011D62, 0x011D68);
}

// Rows 4 to 6 of the strip; the team picture's tiles follow.
void func_011D70(void) {
    seq::resource_map(rom::kHeaderBand);
    lea(AbsL(rom::kHeaderBand + 8), An(2));
    seq::map_rows_at(0, 4, 3, 0);
    if (jsr_l(0x011D8A, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kRecordPictureTiles));
    fall_to(at_011D98);
}

void func_011D98(void) { seq::inline_text(0x011D98, 0x011D9E); }

void func_011DA6(void) {
    moveq(40, Dn(0));
    moveq(2, Dn(1));
    if (fill_blank(0x011DAE)) return;
    seq::inline_text(0x011DB8, 0x011DBE);
}

// The team's picture, map rows 6 and 7 centred on the cursor, its first
// palette line in line 2; then the caption by whether the season began.
void func_011DC6(void) {
    move<W>(AbsW(ram::kRecordTeam), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 8), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsL(rom::kTeamPictureTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    lea(Disp(0, 8), An(2));
    movea<L>(An(0), An(1));
    adda<L>(Disp(0, 4), An(1));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -64), An(0));
    moveq(0, Dn(0));
    moveq(6, Dn(1));
    move<W>(Ind(1), Dn(2));
    moveq(2, Dn(3));
    move<W>(Dn(2), Dn(5));
    lsr<W>(Imm(1), Dn(5));
    sub<W>(Dn(5), AbsW(ram::kCursorColumn));
    move<W>(AbsW(ram::kRecordPictureTiles), Dn(4));
    moveq(4, Dn(5));
    if (jsr_l(0x011E06, at_01C79C)) return;
    move<W>(Imm(100), AbsW(ram::kPaletteFadeCounter));
    tst<W>(AbsW(ram::kCurrentRound));
    if (b_to(kNe, at_011E76)) return;
    moveq(0, Dn(0));
    if (jsr_l(0x011E18, at_0115B8)) return;
    bra();  // to the DBF
    while (dbf(Dn(0))) {
        cmpi<B>(kNoScore, Ind(1));
        if (b_to(kNe, at_011E76)) return;
        cmpi<B>(kNoScore, Disp(1, 2));
        if (b_to(kNe, at_011E76)) return;
        addq<L>(4, An(1));
    }
    seq::inline_text(0x011E42, 0x011E48);
}

void func_011E72(void) { bra_to(at_011EA6); }

void func_011E76(void) { seq::inline_text(0x011E76, 0x011E7C); }

void func_011EA6(void) { seq::inline_text(0x011EA6, 0x011EAC); }

void func_011EB4(void) {
    moveq(40, Dn(0));
    moveq(18, Dn(1));
    if (fill_blank(0x011EBC)) return;
    seq::inline_text(0x011EC2, 0x011EC8);
}

// The list: the schedule set's round 0 and its results, counts at 0.
void func_011ED0(void) {
    moveq(0, Dn(0));
    move<B>(AbsL(ram::kBatterySchedule), Dn(0));
    mulu(Imm(kScheduleBytes), Dn(0));
    lea(AbsL(rom::kScheduleSets), An(0));
    adda<L>(Dn(0), An(0));
    lea(AbsL(ram::kBatteryResults), An(2));
    moveq(0, Dn(4));
    moveq(0, Dn(5));
    moveq(0, Dn(6));
    fall_to(at_011EF0);
}

void func_011EF0(void) {
    moveq(0, Dn(7));
    fall_to(at_011EF2);
}

// The team in the round's record, searched from the last byte down.
void func_011EF2(void) {
    move<W>(AbsW(ram::kRecordTeam), Dn(1));
    moveq(kRoundRecord - 1, Dn(0));
    do {
        cmp<B>(Idx(0, 0, Dn(0)), Dn(1));
    } while (dbcc(kEq, Dn(0)));
    if (b_to(kEq, at_011F0A)) return;
    bra_to(at_012068);
}

// A line: the opponent (noted for the shown round), its name's length,
// and, when the team is listed second, the whole line here.
void func_011F0A(void) {
    move<W>(Dn(0), Dn(2));
    eori<W>(1, Dn(2));
    moveq(0, Dn(1));
    move<B>(Idx(0, 0, Dn(2)), Dn(1));
    cmp<W>(AbsW(ram::kShownRound), Dn(7));
    if (beq()) move<W>(Dn(1), AbsW(ram::kTeamNumberSide1));
    move<W>(Imm(20), AbsW(ram::kCursorColumn));
    lsl<W>(Imm(2), Dn(1));
    lea(AbsW(rom::kTeamTable), An(1));
    movea<L>(Idx(1, 0, Dn(1)), An(1));
    adda<W>(Disp(1, 2), An(1));
    move<W>(Ind(1), Dn(2));
    subq<W>(2, Dn(2));
    tst<B>(Idx(1, 1, Dn(2)));  // the record's last byte: 0 pads an odd name
    if (beq()) subq<W>(1, Dn(2));
    btst(Imm(0), Dn(0));
    if (b_to(kEq, at_011FD2)) return;
    move<W>(Dn(2), Dn(1));
    lsr<W>(Imm(1), Dn(1));
    sub<W>(Dn(1), AbsW(ram::kCursorColumn));
    if (jsr_l(0x011F54, at_01480E)) return;
    move<W>(Dn(0), Dn(2));
    lsr<W>(Imm(1), Dn(2));
    lsl<W>(Imm(2), Dn(2));
    moveq(0, Dn(0));
    move<B>(Idx(2, 0, Dn(2)), Dn(0));  // the opponent's score
    cmpi<B>(kNoScore, Dn(0));
    if (b_to(kEq, at_012064)) return;
    cmp<B>(Idx(2, 2, Dn(2)), Dn(0));
    if (beq()) {
        addq<W>(1, Dn(4));
    } else {
        addq<W>(1, Dn(5));
        cmp<B>(Idx(2, 2, Dn(2)), Dn(0));
        if (bhi()) {
            subq<W>(1, Dn(5));
            addq<W>(1, Dn(6));
        }
    }
    moveq(2, Dn(1));
    cmpi<W>(100, Dn(0));
    if (!bcs()) moveq(3, Dn(1));
    if (score_at(0x011F9A, 34)) return;
    moveq(0, Dn(0));
    move<B>(Idx(2, 2, Dn(2)), Dn(0));
    moveq(3, Dn(1));
    if (score_at(0x011FB4, 30)) return;
    seq::inline_text(0x011FC4, 0x011FCA);
}

void func_011FCE(void) { bra_to(at_012064); }

// A line of a team listed first: a prefix before the opponent's name.
void func_011FD2(void) {
    addq<W>(3, Dn(2));
    lsr<W>(Imm(1), Dn(2));
    sub<W>(Dn(2), AbsW(ram::kCursorColumn));
    seq::inline_text(0x011FDA, 0x011FE0);
}

void func_011FE6(void) {
    if (jsr_l(0x011FE6, at_01480E)) return;
    move<W>(Dn(0), Dn(2));
    lsr<W>(Imm(1), Dn(2));
    lsl<W>(Imm(2), Dn(2));
    moveq(0, Dn(0));
    move<B>(Idx(2, 0, Dn(2)), Dn(0));  // the team's own score
    cmpi<B>(kNoScore, Dn(0));
    if (b_to(kEq, at_012064)) return;
    cmp<B>(Idx(2, 2, Dn(2)), Dn(0));
    if (beq()) {
        addq<W>(1, Dn(4));
    } else if (bhi()) {
        addq<W>(1, Dn(5));
    } else {
        addq<W>(1, Dn(6));
    }
    moveq(3, Dn(1));
    if (score_at(0x012020, 30)) return;
    seq::inline_text(0x012032, 0x012038);
}

void func_01203C(void) {
    moveq(0, Dn(0));
    move<B>(Idx(2, 2, Dn(2)), Dn(0));  // the opponent's
    moveq(2, Dn(1));
    cmpi<W>(100, Dn(0));
    if (!bcs()) moveq(3, Dn(1));
    if (score_at(0x01204E, 34)) return;
    fall_to(at_012064);
}

void func_012064(void) {
    addq<W>(1, AbsW(ram::kCursorRow));
    fall_to(at_012068);
}

void func_012068(void) {
    lea(Disp(0, kRoundRecord), An(0));
    lea(Disp(2, kRoundResults), An(2));
    addq<W>(1, Dn(7));
    cmpi<W>(kLeagueRounds, Dn(7));
    if (b_to(kNe, at_011EF2)) return;
    seq::inline_text(0x01207A, 0x012080);
}

void func_01208A(void) {
    if (count(0x01208C, 5)) return;
    seq::inline_text(0x012098, 0x01209E);
}

void func_0120A2(void) {
    if (count(0x0120A4, 6)) return;
    seq::inline_text(0x0120B0, 0x0120B6);
}

void func_0120BA(void) {
    if (count(0x0120BC, 4)) return;
    seq::inline_text(0x0120C8, 0x0120CE);
}

// The keys, once a frame: A, B, C, Start.
void func_0120D2(void) {
    for (;;) {
        if (jsr_l(0x0120D2, at_01715A)) return;
        if (jsr_l(0x0120D8, at_01C17E)) return;
        btst(Imm(6), Dn(1));
        if (b_to(kNe, at_012110)) return;
        btst(Imm(4), Dn(1));
        if (b_to(kNe, at_012100)) return;
        btst(Imm(5), Dn(1));
        if (b_to(kNe, at_012106)) return;
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_012100)) return;
        bra();
    }
}

void func_012100(void) {
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

// The opponent's record: the same page for the other team.
void func_012106(void) {
    move<W>(AbsW(ram::kTeamNumberSide1), AbsW(ram::kRecordTeam));
    bra_to(at_011D98);
}

// Before the season's first result the next schedule set; after it the
// season view.
void func_012110(void) {
    tst<W>(AbsW(ram::kCurrentRound));
    bool begun = !beq();
    if (!begun) {
        moveq(0, Dn(0));
        if (jsr_l(0x012118, at_0115B8)) return;
        bra();  // to the DBF
        while (dbf(Dn(0))) {
            cmpi<B>(kNoScore, Ind(1));
            if (bne()) {
                begun = true;
                break;
            }
            cmpi<B>(kNoScore, Disp(1, 2));
            if (bne()) {
                begun = true;
                break;
            }
            addq<L>(4, An(1));
        }
    }
    if (!begun) {
        moveq(0, Dn(0));
        move<B>(AbsL(ram::kBatterySchedule), Dn(0));
        addq<W>(1, Dn(0));
        divu(Imm(kScheduleSets), Dn(0), 0x012142);
        swap(Dn(0));
        move<B>(Dn(0), AbsL(ram::kBatterySchedule));
        clr<L>(AbsW(ram::kFixtureStatus));
        clr<L>(AbsW(ram::kFixtureStatus + 4));
        clr<L>(AbsW(ram::kFixtureStatus + 8));
        clr<W>(AbsW(ram::kFixtureStatus + 12));
        // The page gives back a round screen at its first fixture.
        movem_from<L>(PostInc(7), kAllSaved);
        clr<W>(Dn(6));
        clr<W>(Dn(7));
        movem_to<L>(kAllSaved, PreDec(7));
        return bra_to(at_011EA6);
    }
    move<W>(AbsW(ram::kRecordTeam), PreDec(7));
    move<W>(AbsW(ram::kShownRound), PreDec(7));
    if (jsr_l(0x01217C, at_0131C2)) return;
    move<W>(PostInc(7), AbsW(ram::kShownRound));
    move<W>(PostInc(7), AbsW(ram::kRecordTeam));
    bra_to(at_011C9C);
}

// D1.w the digits of D0.w, unsigned; formatted by the number routine.
void func_012184(void) {
    moveq(1, Dn(1));
    for (uint16_t limit : {10, 100, 1000, 10000}) {
        cmpi<W>(limit, Dn(0));
        if (bcs()) return jmp_l(at_01CE5A);
        addq<W>(1, Dn(1));
    }
    jmp_l(at_01CE5A);
}

}  // extern "C"
