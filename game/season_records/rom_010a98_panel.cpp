// The status panel of the between-play screen: a block for each team
// (ROM $011784-$011A99) and the game situation (ROM $011A9A-$011C7D).
//
// A chain of links, each drawing one item at the text cursor and handing
// on to an inline text, whose cursor commands place the next item; the
// text call returns behind the text, where the next link begins. Within a
// team block D6 (14 for the side with the ball, else 0) is added to the
// row after every text; the second block's links lie $194 above their
// twins in the first.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kTwinOffset = 0x194;
constexpr uint16_t kBlockRows = 14;
constexpr uint16_t kCountIconColumn = 24;
constexpr uint16_t kMarkerColumn = 40;
constexpr uint16_t kPictureCells = 6;
constexpr uint16_t kStripRow = 6;
constexpr uint16_t kGoalLine = 400;
constexpr uint16_t kMidfield = 50;
constexpr uint16_t kFadeFrames = 24;

// What tells the two team blocks apart.
struct Block {
    uint32_t twin;  // 0 or $194: added to every address of the first block
    uint32_t count, team;
    const Target *total;
    int32_t palette_back;
    uint16_t palette_mask;
    bool marker_when_set;  // bit 1 of the game state: the second side has the ball
    const Target *after;   // where the block ends
    const Target *no_icon, *number;
};

// A1, A2, D4 and D5 for a window of the panel sheet.
void sheet(bool with_map = true) {
    if (with_map) {
        seq::resource_map(rom::kPanelSheet);
    }
    lea(AbsW(rom::kNoTiles), An(2));
    move<W>(AbsW(ram::kPanelTileBase), Dn(4));
    moveq(0, Dn(5));
}

// Column D0, row D1, D2 by D3 cells of the sheet.
void window(int8_t column, int8_t row, int8_t width, int8_t height) {
    moveq(column, Dn(0));
    moveq(row, Dn(1));
    moveq(width, Dn(2));
    moveq(height, Dn(3));
}

// The count icon: four cells wide from column 24 + 4 * count, the row of
// the side (1 with the ball).
void count_icon(const Block &b) {
    add<W>(Dn(6), AbsW(ram::kCursorRow));
    seq::resource_map(rom::kPanelSheet);
    lea(AbsW(rom::kNoTiles), An(2));
    move<W>(AbsW(b.count), Dn(0));
    if (b_to(kEq, *b.no_icon)) return;
    lsl<W>(Imm(2), Dn(0));
    addi<W>(kCountIconColumn, Dn(0));
    move<L>(Dn(6), Dn(1));
    divu(Imm(kBlockRows), Dn(1), 0x0117A6 + b.twin);
    moveq(4, Dn(2));
    moveq(1, Dn(3));
    moveq(0, Dn(5));
    move<W>(Dn(4), PreDec(7));
    move<W>(AbsW(ram::kPanelTileBase), Dn(4));
    if (jsr_l(0x0117B6 + b.twin, at_01C79C)) return;
    move<W>(PostInc(7), Dn(4));
    fall_to(*b.no_icon);
}

// The side's points in large digits, three positions from 100 on, one
// column further left.
void total_points(const Block &b) {
    add<W>(Dn(6), AbsW(ram::kCursorRow));
    if (jsr_l(0x0117D4 + b.twin, *b.total)) return;
    moveq(2, Dn(1));
    cmpi<W>(100, Dn(0));
    if (!bcs()) {
        subq<W>(1, AbsW(ram::kCursorColumn));
        moveq(3, Dn(1));
    }
    if (jsr_l(0x0117E4 + b.twin, at_01CE5A)) return;
    if (jsr_l(0x0117EA + b.twin, at_010F88)) return;
    seq::end_with_inline_jsr(0x0117F6 + b.twin, at_01CCD4);
}

// The team's picture, its top 6 x 6 cells in the side's palette line; its
// map, first tile and suffix value wait on the stack for the next link.
void team_picture(const Block &b) {
    add<W>(Dn(6), AbsW(ram::kCursorRow));
    move<W>(AbsW(b.team), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsW(rom::kTeamTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, 6), PreDec(7));  // the suffix value
    move<W>(Disp(0, 8), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    lea(AbsL(rom::kTeamPictureTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Disp(0, 4), An(1));
    lea(Disp(0, 8), An(2));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -b.palette_back), An(0));
    move<L>(An(1), PreDec(7));
    move<L>(Dn(4), PreDec(7));
    seq::window_at(0, 0, kPictureCells, kPictureCells, static_cast<int8_t>(b.palette_mask));
    if (jsr_l(0x01184E + b.twin, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kSelectionSpriteBase));
    seq::end_with_inline_jsr(0x011858 + b.twin, at_01CCD4);
}

// The picture's lower strip over its whole width, the marker of the side
// with the ball, then the suffix, if the team has one.
void strip_and_marker(const Block &b) {
    add<W>(Dn(6), AbsW(ram::kCursorRow));
    move<L>(PostInc(7), Dn(4));
    movea<L>(PostInc(7), An(1));
    seq::map_rows_at(0, kStripRow, 2, 0);
    lea(AbsW(rom::kNoTiles), An(2));
    move<W>(Dn(2), PreDec(7));
    if (jsr_l(0x011882 + b.twin, at_01C79C)) return;
    move<W>(PostInc(7), Dn(2));
    add<W>(Dn(2), AbsW(ram::kCursorColumn));
    btst(Imm(1), AbsW(ram::kGameState));
    if (b.marker_when_set ? !beq() : beq()) {
        clr<W>(AbsW(ram::kCursorAttribute));
        sheet();
        window(kMarkerColumn, 0, 4, 2);
        if (jsr_l(0x0118BE + b.twin, at_01C79C)) return;
    }
    move<W>(AbsW(ram::kSelectionSpriteBase), Dn(4));
    move<W>(PostInc(7), Dn(0));
    if (b_to(kEq, *b.after)) return;
    seq::end_with_inline_jsr(0x0118CE + b.twin, at_01CCD4);
}

// The suffix: value 1 the two letters of the next text, any other a number.
void suffix(const Block &b) {
    add<W>(Dn(6), AbsW(ram::kCursorRow));
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, *b.number)) return;
    seq::end_with_inline_jsr(0x0118E8 + b.twin, at_01CCD4);
}

void suffix_number(const Block &b) {
    move<W>(Imm(2), Dn(1));
    if (jsr_l(0x0118FA + b.twin, at_01CE5A)) return;
    if (jsr_l(0x011900 + b.twin, at_01480E)) return;
    fall_to(*b.after);
}

extern const Block kFirstBlock;
extern const Block kSecondBlock;

}  // namespace

extern "C" {

void func_011784(void) { count_icon(kFirstBlock); }
void func_0117C2(void) { seq::end_with_inline_jsr(0x0117C2, at_01CCD4); }
void func_0117D0(void) { total_points(kFirstBlock); }
void func_011804(void) { team_picture(kFirstBlock); }
void func_011866(void) { strip_and_marker(kFirstBlock); }
void func_0118DC(void) { suffix(kFirstBlock); }
void func_0118F2(void) { bra_to(at_011906); }
void func_0118F6(void) { suffix_number(kFirstBlock); }

// From the first block to the second: the other side's row offset.
void func_011906(void) {
    eori<W>(kBlockRows, Dn(6));
    seq::end_with_inline_jsr(0x01190A, at_01CCD4);
}

void func_011918(void) { count_icon(kSecondBlock); }
void func_011956(void) { seq::end_with_inline_jsr(0x011956, at_01CCD4); }
void func_011964(void) { total_points(kSecondBlock); }
void func_011998(void) { team_picture(kSecondBlock); }
void func_0119FA(void) { strip_and_marker(kSecondBlock); }
void func_011A70(void) { suffix(kSecondBlock); }
void func_011A86(void) { bra_to(at_011A9A); }
void func_011A8A(void) { suffix_number(kSecondBlock); }

// The game situation: first the selection windows' sprite tiles, after
// the pictures; the entry graphics follow them.
void func_011A9A(void) {
    move<W>(Dn(4), AbsW(ram::kSelectionSpriteBase));
    lea(AbsL(rom::kWindowTiles), An(2));
    if (jsr_l(0x011AA4, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kEntryTileBase));
    seq::end_with_inline_jsr(0x011AAE, at_01CCD4);
}

// The down: its digit, and from the second down on its picture.
void func_011ABC(void) {
    move<W>(AbsW(ram::kDown), Dn(0));
    if (b_to(kEq, at_011B08)) return;
    if (jsr_l(0x011AC4, at_01CE12)) return;
    if (jsr_l(0x011ACA, at_010F88)) return;
    move<W>(AbsW(ram::kDown), Dn(0));
    cmpi<W>(1, Dn(0));
    if (b_to(kEq, at_011B08)) return;
    mulu(Imm(3), Dn(0));
    addi<W>(9, Dn(0));
    {
        Span span;
        moveq(0, Dn(1));
        moveq(3, Dn(2));
        moveq(2, Dn(3));
    }
    sheet();
    if (jsr_l(0x011B02, at_01C79C)) return;
    fall_to(at_011B08);
}

void func_011B08(void) { seq::end_with_inline_jsr(0x011B08, at_01CCD4); }

// The distance in whole yards, or goal to go.
void func_011B16(void) {
    move<W>(AbsW(ram::kFirstDownLine), Dn(0));
    cmpi<W>(kGoalLine, Dn(0));
    if (b_to(kGe, at_011B3C)) return;
    sub<W>(AbsW(ram::kBallSpot), Dn(0));
    addq<W>(7, Dn(0));
    lsr<W>(Imm(3), Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x011B2C, at_01CE5A)) return;
    if (jsr_l(0x011B32, at_010F88)) return;
    bra_to(at_011B64);
}

void func_011B3C(void) {
    window(11, 0, 2, 2);
    sheet();
    if (jsr_l(0x011B5E, at_01C79C)) return;
    fall_to(at_011B64);
}

void func_011B64(void) { seq::end_with_inline_jsr(0x011B64, at_01CCD4); }

// The yard line: 50 at midfield down to 0 at either goal line.
void func_011B72(void) {
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    asr<W>(Imm(3), Dn(0));
    if (bmi()) neg<W>(Dn(0));
    subi<W>(kMidfield, Dn(0));
    neg<W>(Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x011B88, at_01CE5A)) return;
    if (jsr_l(0x011B8E, at_010F88)) return;
    seq::end_with_inline_jsr(0x011B94, at_01CCD4);
}

// The half of the field the ball lies in.
void func_011BA2(void) {
    window(24, 0, 2, 2);
    sheet();
    tst<W>(AbsW(ram::kBallSpot));
    if (b_to(kPl, at_011BCE)) return;
    moveq(26, Dn(0));
    fall_to(at_011BCE);
}

void func_011BCE(void) {
    if (jsr_l(0x011BCE, at_01C79C)) return;
    seq::end_with_inline_jsr(0x011BD4, at_01CCD4);
}

// The period as a digit, from the fifth on its picture.
void func_011BE2(void) {
    move<W>(AbsW(ram::kPeriod), Dn(0));
    addq<W>(1, Dn(0));
    cmpi<W>(5, Dn(0));
    if (bcs()) {
        moveq(1, Dn(1));
        if (jsr_l(0x011BF4, at_01CE5A)) return;
        if (jsr_l(0x011BFA, at_010F88)) return;
        bra();
    } else {
        window(13, 0, 1, 2);
        sheet();
        if (jsr_l(0x011C24, at_01C79C)) return;
    }
    seq::end_with_inline_jsr(0x011C2A, at_01CCD4);
}

// The closing picture, the fade in, both records' entries, and both clocks
// drawn anew by the overlay.
void func_011C38(void) {
    window(14, 0, 1, 2);
    sheet();
    if (jsr_l(0x011C52, at_01C79C)) return;
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    if (jsr_l(0x011C5E, at_010CE4)) return;
    move<B>(Imm(0xFF), AbsW(ram::kShownGameClock));
    move<B>(Imm(0xFF), AbsW(ram::kShownPlayClock));
    move<B>(Imm(0xFF), AbsW(ram::kPeriodIndicatorMark));
    move<B>(Imm(0xFF), AbsW(ram::kSequenceState));
    rts();
}

}  // extern "C"

namespace {

const Block kFirstBlock = {
    0,          ram::kTimeoutsSide1, ram::kTeamNumberSide1, &at_010FF2, 64, 4, false, &at_011906,
    &at_0117C2, &at_0118F6};
const Block kSecondBlock = {
    kTwinOffset, ram::kTimeoutsSide2, ram::kTeamNumberSide2, &at_011002, 96, 8, true, &at_011A9A,
    &at_011956,  &at_011A8A};

}  // namespace
