// The season's round screen: ROM $0121BE-$01280D.
//
// The entry fills the score buffer from battery RAM and shows the current
// round; every drawing then runs the heading, the round's title and the
// window of three fixture lines, and ends in the input loop, which jumps
// back into the heading or the window after each action. The code is cut
// into routines wherever a text record printed by the inline text call
// stands in it: the code behind each record is a routine of its own.
#include <initializer_list>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kFirstBracketRound = 18;
constexpr uint16_t kLastRound = 21;
constexpr uint16_t kRoundsEnd = 22;        // after the final; also no season ($FFFF) above
constexpr uint16_t kBracketOfOthers = 28;  // first seed from here: a bracket of modes 4, 5
constexpr uint16_t kTitleRecords = 8;
constexpr uint16_t kFinalTitle = 3;  // of each set of four
constexpr uint16_t kFixtureSlots = 14;
constexpr uint16_t kLineSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kA0 | kA1 | kA2;
constexpr uint8_t kNoScore = 0xFF;
constexpr uint8_t kEmptySlot = 0xFE;
constexpr uint8_t kMarked = 1;
constexpr uint8_t kResultIn = 2;

// D0 cells by D1 rows of the blank cell at the cursor; true when the
// caller must return.
bool fill_blank(uint32_t site) {
    move<W>(Imm(kBlankCell), Dn(2));
    return jsr_l(site, at_01CAF2);
}

// One piece of the fixture marker picture at the cursor, from map column
// D0; the registers saved before the status record come back.
void marker_piece(uint32_t site) {
    seq::open_resource(rom::kMarkerPicture);
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(1));
    moveq(5, Dn(2));
    moveq(4, Dn(3));
    move<W>(AbsW(ram::kMarkerTileBase), Dn(4));
    moveq(0, Dn(5));
    if (jsr_l(site, at_01C79C)) return;
    movem_from<L>(PostInc(7), kLineSaved);
    jmp_l(at_0125B2);
}

}  // namespace

extern "C" {

// The current round: its scores from battery RAM, shown with the first
// fixture selected.
void func_0121BE(void) {
    if (jsr_l(0x0121BE, at_01280E)) return;
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        move<W>(AbsW(ram::kCurrentRound), Dn(0));
        cmpi<W>(kRoundsEnd, Dn(0));
        if (bcs()) {
            if (jsr_l(0x0121D4, at_0115B8)) return;
            lea(AbsW(ram::kSeasonScores), An(0));
            // 28 bytes whatever the round holds: a bracket round runs on
            // into the areas behind its own.
            do {
                move<B>(Ind(1), PostInc(0));
                addq<L>(2, An(1));
                cmpa<W>(Imm(ram::kSeasonScoresEnd), An(0));
            } while (bne());
        }
    }
    move<W>(AbsW(ram::kCurrentRound), AbsW(ram::kShownRound));
    clr<W>(Dn(6));
    clr<W>(Dn(7));
    fall_to(at_0121F6);
}

// The heading: which round is shown, then of what kind.
void func_0121F6(void) {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    cmp<W>(AbsW(ram::kShownRound), Dn(0));
    if (b_to(kNe, at_01222E)) return;
    seq::inline_text(0x012202, 0x012208);
}

void func_01222A(void) { bra_to(at_01225C); }

void func_01222E(void) { seq::inline_text(0x01222E, 0x012234); }

void func_01225C(void) {
    cmpi<W>(kFirstBracketRound, AbsW(ram::kShownRound));
    if (b_to(kCc, at_01228E)) return;
    seq::inline_text(0x012266, 0x01226C);
}

void func_01228A(void) { bra_to(at_0122B2); }

void func_01228E(void) { seq::inline_text(0x01228E, 0x012294); }

// The title. A bracket of other teams (modes 4, 5) has no league to show:
// its league rounds are stepped over, one redraw each, up to round 18.
void func_0122B2(void) {
    cmpi<W>(kFirstBracketRound, AbsW(ram::kCurrentRound));
    if (!bcs()) {
        cmpi<W>(kFirstBracketRound, AbsW(ram::kShownRound));
        if (bcs()) {
            cmpi<B>(kBracketOfOthers, AbsL(ram::kBatterySeedTeams));
            if (!bcs()) {
                addq<W>(1, AbsW(ram::kShownRound));
                return jmp_l(at_0121F6);
            }
        }
    }
    seq::inline_text(0x0122DA, 0x0122E0);
}

void func_0122E8(void) {
    moveq(40, Dn(0));
    fall_to(at_0122EC);
}

void func_0122EC(void) {
    moveq(2, Dn(1));
    if (fill_blank(0x0122F2)) return;
    move<W>(Imm(20), AbsW(ram::kCursorColumn));
    move<W>(Imm(2), AbsW(ram::kCursorRow));
    cmpi<W>(kFirstBracketRound, AbsW(ram::kShownRound));
    if (b_to(kCc, at_01233E)) return;
    seq::inline_text(0x012310, 0x012316);
}

// A league round's number, 1..18 in two places.
void func_012324(void) {
    move<W>(AbsW(ram::kShownRound), Dn(0));
    addq<W>(1, Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x01232C, at_01CE5A)) return;
    if (jsr_l(0x012332, at_01480E)) return;
    jmp_l(at_0123FA);
}

// A bracket round's title: by the round, and by the first seed's kind.
void func_01233E(void) {
    move<W>(AbsW(ram::kShownRound), Dn(0));
    subi<W>(kFirstBracketRound, Dn(0));
    cmpi<B>(kBracketOfOthers, AbsL(ram::kBatterySeedTeams));
    if (!bcs()) addq<W>(4, Dn(0));
    // A round past the final (22 on, or $FFFF: no season) would count
    // records past the eight of the list; it gets the final's title of
    // its set.
    cmpi<W>(kTitleRecords, Dn(0));
    if (!bcs()) {
        moveq(kFinalTitle, Dn(0));
        cmpi<B>(kBracketOfOthers, AbsL(ram::kBatterySeedTeams));
        if (!bcs()) addq<W>(4, Dn(0));
    }
    lea(AbsL(rom::kRoundTitleList), An(1));
    tst<W>(Dn(0));
    while (!beq()) {
        adda<W>(Ind(1), An(1));
        subq<W>(1, Dn(0));
    }
    bra_to(at_0123EA);
}

// The title's L - 2 bytes centred on column 20.
void func_0123EA(void) {
    move<W>(Ind(1), Dn(0));
    subq<W>(2, Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (jsr_l(0x0123F4, at_01480E)) return;
    fall_to(at_0123FA);
}

// The window's set-up: the fade starts and the shown round is located.
void func_0123FA(void) {
    move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
    move<W>(AbsW(ram::kShownRound), Dn(0));
    // A shown round past the final (the season's end, or no season) is
    // none of the 22: it is shown without fixtures rather than from
    // whatever lies behind the schedules.
    cmpi<W>(kRoundsEnd, Dn(0));
    if (!bcs()) {
        moveq(0, Dn(0));
    } else {
        if (jsr_l(0x012406, at_0115B8)) return;
        movea<L>(An(1), An(2));
    }
    move<W>(Dn(0), AbsW(ram::kShownFixtureCount));
    fall_to(at_012410);
}

void func_012410(void) { seq::inline_text(0x012410, 0x012416); }

// The cursor mark beside the selected fixture.
void func_012434(void) {
    move<W>(Dn(7), Dn(0));
    sub<W>(Dn(6), Dn(0));
    mulu(Imm(5), Dn(0));
    add<W>(Dn(0), AbsW(ram::kCursorRow));
    seq::inline_text(0x012440, 0x012446);
}

void func_01244A(void) {
    moveq(2, Dn(5));
    fall_to(at_01244E);
}

void func_01244E(void) { seq::inline_text(0x01244E, 0x012454); }

// One line: fixture D5 + D6, its teams, then its result, its marker or
// nothing.
void func_01245C(void) {
    move<W>(Dn(5), Dn(0));
    mulu(Imm(5), Dn(0));
    add<W>(Dn(0), AbsW(ram::kCursorRow));
    move<W>(Dn(5), Dn(3));
    add<W>(Dn(6), Dn(3));
    cmp<W>(AbsW(ram::kShownFixtureCount), Dn(3));
    if (b_to(kCc, at_012548)) return;
    move<W>(Dn(3), Dn(4));
    add<W>(Dn(4), Dn(4));
    move<B>(Idx(0, 0, Dn(4)), Dn(0));
    if (bsr_w(0x012476, at_012770)) return;
    addq<W>(2, AbsW(ram::kCursorRow));
    move<B>(Idx(0, 1, Dn(4)), Dn(0));
    if (bsr_w(0x012482, at_012770)) return;
    subq<W>(2, AbsW(ram::kCursorRow));
    move<W>(Imm(10), AbsW(ram::kCursorColumn));
    add<W>(Dn(4), Dn(4));  // 4 x fixture
    cmpi<B>(kNoScore, Idx(2, 0, Dn(4)));
    if (b_to(kNe, at_01257E)) return;
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    cmp<W>(AbsW(ram::kShownRound), Dn(0));
    if (b_to(kNe, at_012562)) return;
    move<W>(Dn(4), Dn(3));
    lsr<W>(Imm(2), Dn(3));
    lea(AbsW(ram::kFixtureStatus), An(1));
    tst<B>(Idx(1, 0, Dn(3)));
    if (b_to(kNe, at_012508)) return;
    movem_to<L>(kLineSaved, PreDec(7));
    seq::inline_text(0x0124CA, 0x0124D0);
}

// Status 0, played by the computer: the piece at map column 5.
void func_0124D4(void) {
    moveq(5, Dn(0));
    marker_piece(0x0124F4);
}

void func_012508(void) {
    movem_to<L>(kLineSaved, PreDec(7));
    seq::inline_text(0x01250C, 0x012512);
}

// Marked, or the result in while its score is not yet stored: column 0.
void func_012516(void) {
    moveq(0, Dn(0));
    marker_piece(0x012536);
}

// No fixture for the line.
void func_012548(void) {
    clr<W>(AbsW(ram::kCursorColumn));
    moveq(40, Dn(0));
    moveq(4, Dn(1));
    if (fill_blank(0x012558)) return;
    jmp_l(at_0125B2);
}

// An open fixture of another round: its result area blank.
void func_012562(void) {
    move<W>(Imm(9), AbsW(ram::kCursorColumn));
    moveq(6, Dn(0));
    moveq(4, Dn(1));
    if (fill_blank(0x012574)) return;
    jmp_l(at_0125B2);
}

// The result: both scores in five places, one above the other.
void func_01257E(void) {
    moveq(0, Dn(0));
    move<B>(Idx(2, 0, Dn(4)), Dn(0));
    moveq(5, Dn(1));
    if (jsr_l(0x012586, at_01CE5A)) return;
    if (jsr_l(0x01258C, at_01480E)) return;
    subq<W>(5, AbsW(ram::kCursorColumn));
    addq<W>(2, AbsW(ram::kCursorRow));
    moveq(0, Dn(0));
    move<B>(Idx(2, 2, Dn(4)), Dn(0));
    moveq(5, Dn(1));
    if (jsr_l(0x0125A0, at_01CE5A)) return;
    if (jsr_l(0x0125A6, at_01480E)) return;
    fall_to(at_0125B2);
}

// The end of a line; after the third the input loop, once a frame.
void func_0125B2(void) {
    if (dbcc_to(kF, Dn(5), at_01244E)) return;
    for (;;) {
        if (jsr_l(0x0125B6, at_01715A)) return;
        if (jsr_l(0x0125BC, at_01C17E)) return;
        if (jsr_l(0x0125C2, at_015A9C)) return;
        btst(Imm(2), Dn(1));
        if (bne()) {  // Left: the round before
            tst<W>(AbsW(ram::kShownRound));
            if (beq()) continue;
            subq<W>(1, AbsW(ram::kShownRound));
            clr<W>(Dn(6));
            clr<W>(Dn(7));
            return jmp_l(at_0121F6);
        }
        btst(Imm(3), Dn(1));
        if (bne()) {  // Right: the round after
            cmpi<W>(kLastRound, AbsW(ram::kShownRound));
            if (beq()) continue;
            addq<W>(1, AbsW(ram::kShownRound));
            clr<W>(Dn(6));
            clr<W>(Dn(7));
            return jmp_l(at_0121F6);
        }
        btst(Imm(0), Dn(1));
        if (bne()) {  // Up
            tst<W>(Dn(7));
            if (beq()) continue;
            subq<W>(1, Dn(7));
            cmp<W>(Dn(6), Dn(7));
            if (bcs()) move<W>(Dn(7), Dn(6));
            return jmp_l(at_012410);
        }
        btst(Imm(1), Dn(1));
        if (bne()) {  // Down
            move<W>(Dn(7), Dn(0));
            addq<W>(1, Dn(0));
            cmp<W>(AbsW(ram::kShownFixtureCount), Dn(0));
            if (bcc()) continue;
            addq<W>(1, Dn(7));
            move<W>(Dn(7), Dn(0));
            subq<W>(2, Dn(0));
            cmp<W>(Dn(0), Dn(6));
            if (blt()) move<W>(Dn(0), Dn(6));
            return jmp_l(at_012410);
        }
        btst(Imm(6), Dn(1));
        if (bne()) {  // A: the records of the fixture's two teams
            cmpi<W>(kFirstBracketRound, AbsW(ram::kShownRound));
            if (bcc()) continue;
            move<W>(AbsW(ram::kShownRound), Dn(0));
            if (jsr_l(0x012614, at_0115B8)) return;
            clr<W>(AbsW(ram::kTeamNumberSide2));
            clr<W>(AbsW(ram::kTeamNumberSide1));
            move<W>(Dn(7), Dn(0));
            add<W>(Dn(0), Dn(0));
            move<B>(Idx(0, 0, Dn(0)), AbsW(ram::kTeamNumberSide2 + 1));
            move<B>(Idx(0, 1, Dn(0)), AbsW(ram::kTeamNumberSide1 + 1));
            if (jsr_l(0x01262E, at_011C7E)) return;
            if (jsr_l(0x012634, at_01280E)) return;
            return jmp_l(at_0121F6);
        }
        btst(Imm(4), Dn(1));
        if (bne()) return jmp_l(at_019FB6);  // B: to the main cycle
        btst(Imm(5), Dn(1));
        if (bne()) {  // C: mark or unmark the fixture
            move<W>(AbsW(ram::kShownRound), Dn(0));
            cmp<W>(AbsW(ram::kCurrentRound), Dn(0));
            if (bne()) continue;
            // Round 22 (the season is over) has no fixtures to mark.
            cmpi<W>(kRoundsEnd, Dn(0));
            if (bcc()) continue;
            lea(AbsW(ram::kFixtureStatus), An(1));
            cmpi<B>(kResultIn, Idx(1, 0, Dn(7)));
            if (beq()) continue;
            eori<B>(1, Idx(1, 0, Dn(7)));
            return jmp_l(at_012410);
        }
        btst(Imm(7), Dn(1));
        if (!bne()) {
            bra();
            continue;
        }
        // Start: the marked fixture under the cursor, else the first marked
        // one, is played; with none marked the round is completed.
        move<W>(AbsW(ram::kShownRound), Dn(0));
        cmp<W>(AbsW(ram::kCurrentRound), Dn(0));
        if (bne()) continue;
        // Completing round 22 would write results past the season's area.
        cmpi<W>(kRoundsEnd, Dn(0));
        if (bcc()) continue;
        move<W>(Imm(1), AbsW(ram::kSetupMode));
        lea(AbsW(ram::kFixtureStatus), An(1));
        bool found = false;
        cmpi<B>(kMarked, Idx(1, 0, Dn(7)));
        if (beq()) {
            move<W>(Dn(7), Dn(0));
            found = true;
        } else {
            moveq(0, Dn(0));
            do {
                cmpi<B>(kMarked, Idx(1, 0, Dn(0)));
                if (beq()) {
                    found = true;
                    break;
                }
                addq<W>(1, Dn(0));
                cmpi<W>(kFixtureSlots, Dn(0));
            } while (bne());
        }
        if (found) {
            for (uint32_t site : {0x012690u, 0x012696u, 0x01269Cu, 0x0126A2u})
                if (jsr_l(site, at_013776)) return;
            move<W>(Dn(0), AbsW(ram::kDecidedFixture));
            move<W>(AbsW(ram::kCurrentRound), Dn(0));
            if (jsr_l(0x0126B2, at_0115B8)) return;
            move<W>(AbsW(ram::kDecidedFixture), Dn(1));
            add<W>(Dn(1), Dn(1));
            adda<W>(Dn(1), An(0));
            moveq(0, Dn(1));
            move<B>(Ind(0), Dn(1));
            move<W>(Dn(1), AbsW(ram::kTeamNumberSide2));
            move<W>(Dn(1), AbsW(ram::kSetupTeam2));
            moveq(0, Dn(1));
            move<B>(Disp(0, 1), Dn(1));
            move<W>(Dn(1), AbsW(ram::kTeamNumberSide1));
            move<W>(Dn(1), AbsW(ram::kSetupTeam1));
            return rts();
        }
        if (jsr_l(0x0126E6, at_01373C)) return;
        lea(AbsW(ram::kQuarterCounters), An(1));
        do {
            moveq(10, Dn(0));
            if (jsr_l(0x0126F2, at_01C09C)) return;
            subi<B>(9, Dn(0));
            move<B>(Dn(0), PostInc(1));
            cmpa<W>(Imm(ram::kQuarterCountersEnd), An(1));
        } while (bne());
        clr<L>(AbsW(ram::kFixtureStatus));
        clr<L>(AbsW(ram::kFixtureStatus + 4));
        clr<L>(AbsW(ram::kFixtureStatus + 8));
        clr<W>(AbsW(ram::kFixtureStatus + 12));
        if (jsr_l(0x012716, at_0110DE)) return;
        return jmp_l(at_0121F6);
    }
}

// A team entry of a fixture line: the name from column 16 (or the empty
// slot's text), its annotation, then the filler up to column 35.
void func_012770(void) {
    move<L>(An(1), PreDec(7));
    andi<W>(0x00FF, Dn(0));
    move<W>(Imm(16), AbsW(ram::kCursorColumn));
    lea(AbsW(rom::kTeamTable), An(1));
    cmpi<W>(kEmptySlot, Dn(0));
    if (b_to(kNe, at_012798)) return;
    seq::inline_text(0x012788, 0x01278E);
}

void func_012794(void) { bra_to(at_0127F4); }

void func_012798(void) {
    lsl<W>(Imm(2), Dn(0));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    move<W>(Disp(1, 6), Dn(0));
    adda<W>(Disp(1, 2), An(1));
    if (jsr_l(0x0127A6, at_01480E)) return;
    tst<W>(Dn(0));
    if (b_to(kEq, at_0127F4)) return;
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_0127DA)) return;
    seq::inline_text(0x0127BA, 0x0127C0);
}

void func_0127D6(void) { bra_to(at_0127F4); }

void func_0127DA(void) { seq::inline_text(0x0127DA, 0x0127E0); }

void func_0127E6(void) {
    moveq(2, Dn(1));
    if (jsr_l(0x0127E8, at_01CE5A)) return;
    if (jsr_l(0x0127EE, at_01480E)) return;
    fall_to(at_0127F4);
}

void func_0127F4(void) { seq::inline_text(0x0127F4, 0x0127FA); }

void func_012802(void) {
    cmpi<W>(35, AbsW(ram::kCursorColumn));
    if (b_to(kCs, at_0127F4)) return;
    movea<L>(PostInc(7), An(1));
    rts();
}

}  // extern "C"
