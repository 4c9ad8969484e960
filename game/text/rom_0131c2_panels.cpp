// The team comparison screen up to its selection loop: ROM $01425A-$01454B.
//
// VDP layout, empty video memory, the two character sets from tile 1 on
// and the blank screen; then the background, the centred list of lines,
// the mark and gauge-strip graphics (drawn again later, here only loaded),
// and one panel per team: its graphic with its first palette line in the
// team's line, a two-row strip of the same graphic and a label or number.
// The running tile number D4 is the screen's tile allocator. Each piece
// goes on behind the inline block of its last call, by a branch, or into
// the next piece.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kPlaneBScroll = 0xFEC0;  // -320
constexpr uint16_t kListCentre = 21;
constexpr uint16_t kFadeIn = 24;
constexpr int kPanelNumber = 6, kGraphicIndex = 8;  // team data words
constexpr uint16_t kPanelCells = 6;
constexpr uint16_t kStripRow = 6;
constexpr uint16_t kStripRows = 2;

// A1 = the tile map of resource, A2 = its tile descriptor, the window the
// whole map from its top-left cell.
void whole_map(uint32_t resource) {
    lea(AbsL(resource), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
}

// The first piece of a team's panel: the graphic's top-left 6 x 6 cells,
// its first palette line into line 2 or 3. The panel number, the tile map
// and the first tile stay on the stack for the second piece.
bool team_graphic(uint32_t team_word, int16_t palette_back, int8_t palette_mask, uint32_t site) {
    move<W>(AbsW(team_word), Dn(0));
    lea(AbsW(rom::kTeamTable), An(0));
    lsl<W>(Imm(2), Dn(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, kGraphicIndex), Dn(0));
    move<W>(Disp(0, kPanelNumber), PreDec(7));
    lea(AbsL(rom::kTeamPictureTable), An(0));
    lsl<W>(Imm(2), Dn(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Disp(1, 4), An(1));  // tile map
    lea(Disp(0, 8), An(2));      // tile descriptor
    adda<L>(Ind(0), An(0));
    lea(Disp(0, palette_back), An(0));
    move<L>(An(1), PreDec(7));
    move<L>(Dn(4), PreDec(7));
    seq::window_at(0, 0, kPanelCells, kPanelCells, palette_mask);
    return jsr_l(site, at_01C79C);
}

// The second piece: rows 6 and 7 of the graphic at its full width, with
// the tiles the first piece loaded; the second team's strip ends left of
// the cursor. Z set after it: panel number 0.
bool team_strip(bool right_aligned, uint32_t site) {
    move<L>(PostInc(7), Dn(4));
    movea<L>(PostInc(7), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(kStripRow, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(kStripRows, Dn(3));
        moveq(0, Dn(5));
    }
    if (right_aligned) sub<W>(Dn(2), AbsW(ram::kCursorColumn));
    if (jsr_l(site, at_01C79C)) return true;
    move<W>(PostInc(7), Dn(0));  // the panel number
    return false;
}

// A panel number other than 0 and 1 in two positions.
bool panel_figure(uint32_t site) {
    move<W>(Imm(2), Dn(1));
    if (jsr_l(site, at_01CE5A)) return true;
    return jsr_l(site + 6, at_01480E);
}

}  // namespace

extern "C" {

void func_01425A(void) { seq::resume_behind(jsr_l(0x01425A, at_01C50E), 0x014272); }

// Video memory cleared, the scroll word, the one-tile set from tile 1.
void func_014272(void) {
    if (jsr_l(0x014272, at_01C650)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x014284, at_01CAD8)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    seq::resume_behind(jsr_l(0x0142A0, at_01C820), 0x0142AE);
}

void func_0142AE(void) {
    lea(AbsL(rom::kTallFont), An(2));
    move<W>(Dn(4), AbsW(ram::kTallTextTileBase));
    seq::resume_behind(jsr_l(0x0142B8, at_01C820), 0x0142C6);
}

void func_0142C6(void) { seq::inline_text(0x0142C6, 0x0142D4); }

// The screen blanked; the background's tiles come next.
void func_0142D4(void) {
    {
        Span span;
        moveq(40, Dn(0));
        moveq(28, Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x0142DC, at_01CAF2)) return;
    move<W>(Dn(4), AbsW(ram::kNextFreeTile));
    seq::inline_text(0x0142E6, 0x0142F4);
}

// The background whole with its four palette lines.
void func_0142F4(void) {
    lea(AbsL(rom::kMenuBackground), An(0));
    adda<L>(Ind(0), An(0));
    whole_map(rom::kMenuBackground);
    moveq(15, Dn(5));
    if (jsr_l(0x01431A, at_01C79C)) return;
    seq::inline_text(0x014320, 0x01432E);
}

// The lines, each centred on the 40-cell row, two rows apart.
void func_01432E(void) {
    lea(AbsL(rom::kPanelLineList), An(1));
    do {
        move<W>(Ind(1), Dn(0));
        lsr<W>(Imm(1), Dn(0));
        move<W>(Imm(kListCentre), Dn(1));
        sub<W>(Dn(0), Dn(1));
        move<W>(Dn(1), AbsW(ram::kCursorColumn));
        if (jsr_l(0x014342, at_01480E)) return;
        addq<W>(2, AbsW(ram::kCursorRow));
        tst<W>(Ind(1));
    } while (bpl());
    move<W>(Dn(4), AbsW(ram::kNumberTileBase));
    seq::inline_text(0x014354, 0x014362);
}

// The mark graphic; its tiles stay for the redraws.
void func_014362(void) {
    whole_map(rom::kMarkPicture);
    moveq(0, Dn(5));
    if (jsr_l(0x01437E, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kPictureTileBase));
    seq::inline_text(0x014388, 0x014396);
}

// The gauge strip: one cell drawn so that all its tiles load.
void func_014396(void) {
    lea(AbsL(rom::kGaugeStrip), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    seq::window_at(0, 0, 1, 1, 0);
    if (jsr_l(0x0143B4, at_01C79C)) return;
    seq::inline_text(0x0143BA, 0x0143C8);
}

// The first team's panel; the tile number behind its tiles is kept for
// the second team's.
void func_0143C8(void) {
    if (team_graphic(ram::kTeamNumberSide1, -64, 4, 0x01440E)) return;
    move<W>(Dn(4), AbsW(ram::kSavedTileBase));
    seq::inline_text(0x014418, 0x014426);
}

void func_014426(void) {
    if (team_strip(false, 0x01443C)) return;
    if (b_to(kEq, at_01447C)) return;
    seq::inline_text(0x014448, 0x014456);
}

void func_014456(void) {
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_01446C)) return;
    seq::inline_text(0x01445E, 0x014468);
}

void func_014468(void) { bra_to(at_01447C); }

void func_01446C(void) {
    if (panel_figure(0x014470)) return;
    fall_to(at_01447C);
}

// On to the second team, its tiles behind the first team's.
void func_01447C(void) {
    move<W>(AbsW(ram::kSavedTileBase), Dn(4));
    seq::inline_text(0x014480, 0x01448E);
}

void func_01448E(void) {
    if (team_graphic(ram::kTeamNumberSide2, -96, 8, 0x0144D4)) return;
    seq::inline_text(0x0144DA, 0x0144E8);
}

void func_0144E8(void) {
    if (team_strip(true, 0x014502)) return;
    if (b_to(kEq, at_014542)) return;
    seq::inline_text(0x01450E, 0x01451C);
}

void func_01451C(void) {
    cmpi<W>(1, Dn(0));
    if (b_to(kNe, at_014532)) return;
    seq::inline_text(0x014524, 0x01452E);
}

void func_01452E(void) { bra_to(at_014542); }

void func_014532(void) {
    if (panel_figure(0x014536)) return;
    fall_to(at_014542);
}

// The fade-in from black, the first line selected.
void func_014542(void) {
    move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    clr<W>(AbsW(ram::kScreenSelection));
    fall_to(at_01454C);
}

}  // extern "C"
