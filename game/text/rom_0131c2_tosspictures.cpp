// The pictures of the pre-game toss: ROM $013996-$0139C5, $013A6E-$013AD9,
// $013B88-$013CFF and $013DBE-$013E3B.
//
// Two copies of the font, the title pictures and the field picture, the
// call picture, a remapped picture and the animation picture are loaded
// one behind the other, D4 running on from tile to tile; the animation
// picture takes the colours of both teams. Each frame the call the second
// team has made is highlighted and the next animation frame is drawn; after
// the sixteenth frame the sequence goes on to the toss.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kMapOffset = 4;    // graphics_resource: long offset of its map
constexpr uint16_t kTilesOffset = 8;  // graphics_resource: count word and tiles
constexpr uint16_t kLineBytes = 32;
constexpr uint16_t kTeamIndex = 8;  // word of a team's data
constexpr int8_t kCallColumns = 29;
constexpr int8_t kCallRows = 14;
constexpr int8_t kHighlightColumns = 8;
constexpr int8_t kFrameRows = 11;
constexpr int8_t kAnimationLines = 0x0C;  // palette lines 2 and 3
constexpr uint16_t kFadeFrames = 100;
constexpr uint16_t kFramesPerPicture = 6;
constexpr uint16_t kPictures = 16;
constexpr uint16_t kSwappedTeams[] = {31, 48, 49, 50, 5, 13};
// The colours of a palette line the teams' colours replace: 5-7, 10-15.
constexpr int32_t kTeamColourOffsets[] = {10, 12, 14, 20, 22, 24, 26, 28, 30};

void load_block(uint32_t site, Target behind) {
    if (!jsr_l(site, at_01C820)) fall_to(behind);
}

// A1 = the map of the resource, A2 its tiles; D0 = D1 = 0, D5 = 0.
void picture(uint32_t resource) {
    lea(AbsL(resource), An(1));
    adda<L>(Disp(1, kMapOffset), An(1));
    lea(AbsL(resource + kTilesOffset), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
        moveq(0, Dn(5));
    }
}

// The whole map of the resource, its tiles loaded from D4 on.
bool whole_picture(uint32_t resource, uint32_t site) {
    picture(resource);
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    return jsr_l(site, at_01C79C);
}

}  // namespace

extern "C" {

// The first copy of the font: the tile base of text.
void func_013996(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    load_block(0x0139A0, at_0139AE);
}

// The second copy, coloured by its own block.
void func_0139AE(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kSecondFontTileBase));
    load_block(0x0139B8, at_0139C6);
}

// The first title picture.
void func_013A6E(void) {
    if (whole_picture(rom::kTitlePicture, 0x013A88)) return;
    move<W>(Dn(4), AbsW(ram::kNumberTileBase));
    seq::inline_text(0x013A94, at_013AA2);
}

// The second title picture, then the field picture in A0, A1 and A2.
void func_013AA2(void) {
    if (whole_picture(rom::kSecondTitle, 0x013ABC)) return;
    if (jsr_l(0x013AC2, at_014126)) return;
    {
        Span span;
        movea<L>(An(0), An(1));
        movea<L>(An(0), An(2));
    }
    seq::inline_text(0x013ACC, at_013ADA);
}

// The call picture without its second call.
void func_013B88(void) {
    picture(rom::kCallPicture);
    {
        Span span;
        moveq(kCallColumns, Dn(2));
        moveq(kCallRows, Dn(3));
    }
    if (jsr_l(0x013BA6, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kTallTextTileBase));
    seq::inline_text(0x013BB0, at_013BBE);
}

// The remapped picture: only the tiles its map uses are loaded.
void func_013BBE(void) {
    if (jsr_l(0x013BBE, at_01C672)) return;
    lea(AbsL(rom::kOutcomePicture + kTilesOffset + 2), An(0));
    lea(AbsL(rom::kOutcomePicture), An(1));
    adda<L>(Disp(1, kMapOffset), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    moveq(kFrameRows, Dn(3));
    if (jsr_l(0x013BDC, at_01C690)) return;
    if (jsr_l(0x013BE2, at_01C71A)) return;
    move<W>(Dn(4), AbsW(ram::kPictureTileBase));
    seq::inline_text(0x013BEE, at_013BFC);
}

// The animation's first frame with its two palette lines, the teams'
// colours merged in; the kick-off flags cleared.
void func_013BFC(void) {
    lea(AbsL(rom::kTossAnimation), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, -2 * static_cast<int32_t>(kLineBytes)), An(0));
    adda<L>(Disp(1, kMapOffset), An(1));
    lea(AbsL(rom::kTossAnimation + kTilesOffset), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(kFrameRows, Dn(3));
        moveq(kAnimationLines, Dn(5));
    }
    if (jsr_l(0x013C2A, at_01C79C)) return;
    movea<L>(AbsW(ram::kTeamData1), An(0));
    move<W>(Disp(0, kTeamIndex), Dn(0));
    mulu(Imm(2 * kLineBytes), Dn(0));
    lea(AbsL(rom::kTeamPalettes), An(0));
    adda<L>(Dn(0), An(0));
    movea<L>(AbsW(ram::kTeamData2), An(1));
    move<W>(Disp(1, kTeamIndex), Dn(0));
    mulu(Imm(2 * kLineBytes), Dn(0));
    lea(AbsL(rom::kTeamPalettes + kLineBytes), An(1));
    adda<L>(Dn(0), An(1));
    for (uint16_t team : kSwappedTeams) {
        cmpi<W>(team, AbsW(ram::kTeamNumberSide1));
        if (beq()) {
            Span span;
            lea(Disp(0, kLineBytes), An(0));
            lea(Disp(1, -static_cast<int32_t>(kLineBytes)), An(1));
            break;
        }
    }
    lea(AbsW(ram::kPaletteLine2), An(2));
    for (int32_t at : kTeamColourOffsets) move<W>(Disp(1, at), Disp(2, at));
    lea(AbsW(ram::kPaletteLine3), An(2));
    for (int32_t at : kTeamColourOffsets) move<W>(Disp(0, at), Disp(2, at));
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    clr<B>(AbsW(ram::kSavedGameState));
    seq::inline_text(0x013CF2, at_013D00);
}

// The call D0 (0 or 29) highlighted with the tiles of the call picture.
void func_013DBE(void) {
    lea(AbsL(rom::kCallPicture), An(1));
    adda<L>(Disp(1, kMapOffset), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    {
        Span span;
        moveq(0, Dn(1));
        moveq(kHighlightColumns, Dn(2));
        moveq(kCallRows, Dn(3));
        moveq(0, Dn(5));
    }
    if (jsr_l(0x013DD8, at_01C79C)) return;
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    seq::inline_text(0x013DE2, at_013DF0);
}

// The animation frame of the timer (a frame every 6 counts from 0), back
// to the frame loop; after frame 15 the sequence goes on.
void func_013DF0(void) {
    moveq(0, Dn(1));
    move<W>(AbsW(ram::kScreenFrames), Dn(1));
    if (bmi()) moveq(0, Dn(1));
    divu(Imm(kFramesPerPicture), Dn(1), 0x013DFC);
    cmpi<W>(kPictures, Dn(1));
    if (bcc()) return seq::inline_text(0x013E2E, at_013E3C);
    mulu(Imm(kFrameRows), Dn(1));
    lea(AbsL(rom::kTossAnimation), An(1));
    adda<L>(Disp(1, kMapOffset), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(0));
    move<W>(Ind(1), Dn(2));
    {
        Span span;
        moveq(kFrameRows, Dn(3));
        moveq(0, Dn(5));
    }
    if (jsr_l(0x013E22, at_01C79C)) return;
    jmp_l(at_013D62);
}

}  // extern "C"
