// The framed-panel overlay screen: ROM $0225D4-$0226C3.
//
// Two bordered boxes, a filled panel with the banner text, a picture and
// three rectangles copied inside VRAM, then a top overlay of 10 rows. The
// screen is cut into pieces where an inline-argument call resumes behind
// its block: each piece ends in such a call and the next piece is the code
// behind the block. D4 carries the next VRAM tile through the pieces.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kPanelFill = 0x07FF;
constexpr uint16_t kOverlayRows = 10;
constexpr uint16_t kPaletteLine1 = 2;  // palette mask of the picture

}  // namespace

extern "C" {

void func_0225D4(void) {
    move<W>(AbsW(ram::kOverlayTileBase), Dn(4));
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    seq::resume_behind(jsr_l(0x0225E2, at_01C820), 0x0225E8);
}

void func_0225F0(void) { seq::inline_text_bsr(0x0225F0); }

void func_0225FC(void) {
    {
        Span span;
        moveq(15, Dn(0));
        moveq(10, Dn(1));
    }
    if (bsr_w(0x022600, at_01CB30)) return;
    seq::inline_text_bsr(0x022604);
}

void func_022610(void) {
    {
        Span span;
        moveq(25, Dn(0));
        moveq(10, Dn(1));
    }
    if (bsr_w(0x022614, at_01CB30)) return;
    seq::inline_text_bsr(0x022618);
}

// The panel: filled, then the banner text from row 1.
void func_022624(void) {
    {
        Span span;
        moveq(13, Dn(0));
        moveq(8, Dn(1));
        move<W>(Imm(kPanelFill), Dn(2));
    }
    if (bsr_w(0x02262C, at_01CAF2)) return;
    move<W>(Imm(1), AbsW(ram::kCursorRow));
    lea(AbsW(ram::kBannerText), An(1));
    if (jsr_l(0x02263A, at_01480E)) return;
    move<W>(Dn(4), AbsW(ram::kNextFreeTile));
    seq::inline_text_bsr(0x022644);
}

// The picture in palette line 1, whose colours 1 and 2 are then replaced.
void func_022650(void) {
    lea(AbsL(rom::kPanelPicture), An(0));
    lea(Disp(0, 8), An(2));
    movea<L>(An(0), An(1));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(kPaletteLine1, Dn(5));
    if (bsr_w(0x02266E, at_01C79C)) return;
    clr<W>(AbsW(ram::kSequenceTarget));
    // Colours 43 and 46 of palette_buffer replace colours 17 and 18.
    move<W>(AbsW(ram::palette_colour(43)), AbsW(ram::palette_colour(17)));
    move<W>(AbsW(ram::palette_colour(46)), AbsW(ram::palette_colour(18)));
    seq::resume_behind(bsr_w(0x022682, at_01C3C0), 0x022686);
}

void func_022696(void) { seq::resume_behind(bsr_w(0x022696, at_01C3C0), 0x02269A); }

void func_0226AA(void) { seq::resume_behind(bsr_w(0x0226AA, at_01C3C0), 0x0226AE); }

// Opens the top overlay over the panel's 10 rows.
void func_0226BE(void) {
    moveq(kOverlayRows, Dn(0));
    bra_to(at_022472);
}

}  // extern "C"
