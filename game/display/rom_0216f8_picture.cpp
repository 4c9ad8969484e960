// The picture overlay screen: ROM $0226C4-$022783.
//
// The state machine of the rules takes its step first (it may choose the
// picture), then the frame graphic and the chosen picture are loaded, a top
// overlay as high as the frame is opened, the frame, a VRAM copy and the
// banner text are drawn and last the picture with its own palette line.
// The pieces are cut where an inline-argument call resumes behind its
// block; the first piece keeps the picture's tile and resource on the
// guest stack for the last.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kPaletteLine1 = 2;

}  // namespace

extern "C" {

void func_0226C4(void) {
    clr<W>(AbsW(ram::kSequenceTarget));
    if (bsr_w(0x0226C8, at_01BBCE)) return;  // the rules' state step
    move<W>(AbsW(ram::kOverlayTileBase), Dn(4));
    lea(AbsL(rom::kFramePictureTiles), An(2));
    if (bsr_w(0x0226D6, at_01C82C)) return;
    move<W>(AbsW(ram::kPictureSelector), Dn(0));
    lea(AbsL(rom::kPictureTable), An(0));
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movem_to<L>(kD4 | kA0, PreDec(7));  // for the last piece
    lea(Disp(0, 8), An(2));
    if (bsr_w(0x0226F0, at_01C82C)) return;
    seq::inline_text_bsr(0x0226F4);
}

// The overlay as high as the frame, then the frame itself.
void func_022700(void) {
    lea(AbsL(rom::kFramePicture), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    adda<L>(Disp(1, 4), An(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    move<W>(Dn(3), Dn(0));
    if (bsr_w(0x022716, at_022472)) return;
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(AbsW(ram::kOverlayTileBase), Dn(4));
    moveq(0, Dn(5));
    if (bsr_w(0x022724, at_01C79C)) return;
    seq::resume_behind(bsr_w(0x022728, at_01C3C0), 0x02272C);
}

void func_02273C(void) { seq::inline_text_bsr(0x02273C); }

// The banner text from row 1.
void func_022748(void) {
    move<W>(Imm(1), AbsW(ram::kCursorRow));
    lea(AbsW(ram::kBannerText), An(1));
    if (jsr_l(0x022752, at_01480E)) return;
    seq::inline_text_bsr(0x022758);
}

// The picture, with the tile and resource the first piece kept.
void func_022764(void) {
    // The two longs were pushed by the first piece, not by this one.
    movem_from<L>(PostInc(7), kD4 | kA0, false);
    movea<L>(An(0), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    clr<W>(Dn(0));
    clr<W>(Dn(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(kPaletteLine1, Dn(5));
    bra_to(at_01C79C);
}

}  // extern "C"
