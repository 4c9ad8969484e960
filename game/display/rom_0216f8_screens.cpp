// The frame, box and picture overlay screens: ROM $022784-$0228C9.
//
// Four banner screens, each a chain of pieces that follow one another in
// ROM: a piece ending in an inline-argument call resumes in the next piece
// behind the block, the others fall into the next piece, and the last one
// returns or continues in a library routine whose return ends the screen.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSelectorDimColour = 2;  // this selector gives colour 9 of line 1 $0111
constexpr uint16_t kBoxWidth = 40;

// The picture step of a graphics_resource at r: an overlay as high as its
// map, the map at the text cursor from tile base, its tiles loaded there.
// The descriptor is reached from the resource's own address. site is where
// the call of the display refresh stands. Returns true when the routine
// must return at once.
bool picture_step(uint32_t r, bool palette, uint32_t site, AbsW base, uint16_t palette_mask) {
    lea(AbsL(r), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    if (palette) {
        lea(AbsL(r), An(0));
        adda<L>(Ind(0), An(0));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    move<W>(Dn(3), Dn(0));
    if (bsr_w(site, at_022472)) return true;
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(base, Dn(4));
    moveq(static_cast<int8_t>(palette_mask), Dn(5));
    return bsr_w(site + 14, at_01C79C);
}

}  // namespace

extern "C" {

// Frame-and-preload screen: the rules' state step, then an inline text.
void func_022784(void) {
    if (bsr_w(0x022784, at_01BBCE)) return;
    bset(Imm(7), AbsW(ram::kGameState));
    seq::inline_text_bsr(0x02278E);
}

// The frame picture; then palette line 1 of the preload set.
void func_02279A(void) {
    if (picture_step(rom::kFramePicture, false, 0x0227B0, AbsW(ram::kOverlayTileBase), 0)) return;
    move<W>(Dn(4), AbsW(ram::kNextFreeTile));
    lea(AbsL(rom::kStripFrames), An(0));
    lea(Disp(0, 8), An(2));
    adda<L>(Ind(0), An(0));
    lea(Disp(0, 32), An(0));
    lea(AbsW(ram::kPaletteLine1), An(1));
    moveq(7, Dn(0));
    fall_to(at_0227DC);
}

// Copies D0 + 1 longs, then dims colour 9 for one selector value.
void func_0227DC(void) {
    do {
        move<L>(PostInc(0), PostInc(1));
    } while (dbf(Dn(0)));
    cmpi<W>(kSelectorDimColour, AbsW(ram::kFieldCondition));
    if (!bne()) move<W>(Imm(0x0111), AbsW(ram::palette_colour(25)));
    fall_to(at_0227F2);
}

// The preload set's tiles from next_free_tile on.
void func_0227F2(void) { bra_to(at_01C82C); }

// Box screen: an overlay of banner-parameter rows, the box-frame tiles.
void func_0227F6(void) {
    move<W>(AbsW(ram::kBannerParameter), Dn(0));
    if (bsr_w(0x0227FA, at_022472)) return;
    move<W>(AbsW(ram::kOverlayTileBase), Dn(4));
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    seq::resume_behind(jsr_l(0x02280C, at_01C820), 0x022812);
}

void func_02281A(void) { seq::inline_text_bsr(0x02281A); }

// The 40-cell box and the banner text from row 0.
void func_022826(void) {
    moveq(kBoxWidth, Dn(0));
    move<W>(AbsW(ram::kBannerParameter), Dn(1));
    if (bsr_w(0x02282C, at_01CB30)) return;
    clr<W>(AbsW(ram::kCursorRow));
    lea(AbsW(ram::kBannerText), An(1));
    jmp_l(at_01480E);
}

// Coloured-picture screen.
void func_02283E(void) { seq::inline_text_bsr(0x02283E); }

void func_02284A(void) {
    if (picture_step(rom::kColouredPicture, true, 0x022868, AbsW(ram::kOverlayTileBase), 2)) return;
    clr<W>(AbsW(ram::kCursorRow));
    lea(AbsW(ram::kBannerText), An(1));
    jmp_l(at_01480E);
}

// Slot-reset picture screen: the inset views go on over this picture.
void func_022880(void) {
    bset(Imm(0), AbsW(ram::kGameState));
    seq::resume_behind(bsr_w(0x022886, at_01CCE8), 0x02288A);
}

void func_022890(void) {
    if (picture_step(rom::kSlotResetPicture, false, 0x0228A6, AbsW(ram::kPictureTileBase), 0))
        return;
    move<W>(Dn(4), AbsW(ram::kSlotTileBase));
    lea(AbsW(ram::kSlotTags), An(0));
    moveq(15, Dn(0));
    fall_to(at_0228C2);
}

// Clears D0 + 1 words from A0 on: the slot tags.
void func_0228C2(void) {
    do {
        clr<W>(PostInc(0));
    } while (dbf(Dn(0)));
    rts();
}

}  // extern "C"
