// The restart sequence: ROM $02426C-$0245EF.
//
// Played each time the main flow starts: three pictures loaded back to back
// from tile 1, a first animation of 28 frames at (7, 10) and a second of 35
// at (18, 10), one every 3 frames on one cadence in D7, a hold, a scroll of
// both planes, the last picture held and slid away, and the closing. Start
// held at any frame wait jumps to the closing. Nothing here returns: the
// return address pushed by the main flow's call stays for the closing's
// RTS.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kVsramWrite0 = 0x40000010;  // VSRAM write at address 0: plane A
constexpr uint16_t kInterruptsOn = 0x2500;
constexpr uint16_t kBlankTile = 0x07FF;
constexpr uint16_t kFadeFrames = 0x18;

// A picture's tiles loaded from D4 with its top-left map cell at the
// cursor; palette lines as the mask says.
bool load_picture(uint32_t r, uint16_t palette_mask, uint32_t site) {
    if (palette_mask) {
        lea(AbsL(r), An(0));
        adda<L>(Ind(0), An(0));
    }
    seq::resource_map(r);
    lea(AbsL(r + 8), An(2));
    seq::window_at(0, 0, 1, 1, static_cast<int8_t>(palette_mask));
    return jsr_l(site, at_01C79C);
}

// Animation frame D6 of a picture: rows D6 x rows of its map over the full
// width at (column, 10), from tile base; no tiles loaded again.
bool animation_frame(uint32_t picture, uint16_t column, uint16_t rows, uint32_t base,
                     uint32_t site) {
    seq::animation_frame_at(picture, column, 10, rows, base);
    if (jsr_l(site, at_01C79C)) return true;
    addq<W>(1, Dn(6));
    return false;
}

// A frame wait and the pads; true when the routine must return (Start
// held: the closing is the next transfer).
bool frame_and_start(uint32_t wait_site, uint32_t pads_site) {
    if (jsr_l(wait_site, at_01715A)) return true;
    if (jsr_l(pads_site, at_01C19C)) return true;
    btst(Imm(7), Dn(3));
    return b_to(kNe, at_0245F0);
}

// frame_counter - D7 below n (16 bits, unsigned).
bool before(uint16_t n) {
    move<W>(AbsW(ram::kFrameCounter), Dn(0));
    sub<W>(Dn(7), Dn(0));
    cmpi<W>(n, Dn(0));
    return bcs();
}

// frame_counter - D7 into D6, at most limit.
void elapsed(uint16_t limit) {
    move<W>(AbsW(ram::kFrameCounter), Dn(6));
    sub<W>(Dn(7), Dn(6));
    cmpi<W>(limit, Dn(6));
    if (!bcs()) move<W>(Imm(limit), Dn(6));
}

}  // namespace

extern "C" {

// The interrupts come on before the handler is stored.
void func_02426C(void) {
    move_to_sr(Imm(kInterruptsOn));
    move<L>(Imm(rom::kVblankHandler), AbsW(ram::kVblankVector));
    seq::resume_behind(jsr_l(0x024278, at_01C50E), 0x02427E);
}

void func_024290(void) {
    if (jsr_l(0x024290, at_01C650)) return;
    move<W>(Imm(1), Dn(4));
    move<W>(Dn(4), AbsW(ram::kSequenceTileBase1));
    seq::inline_text(0x02429E, 0x0242A4);
}

// Picture 1 with its four palette lines.
void func_0242AC(void) {
    if (load_picture(rom::kRestartPicture1, 15, 0x0242C8)) return;
    move<W>(Dn(4), AbsW(ram::kSequenceTileBase2));
    seq::inline_text(0x0242D2, 0x0242D8);
}

void func_0242E0(void) {
    if (load_picture(rom::kRestartPicture2, 0, 0x0242FA)) return;
    move<W>(Dn(4), AbsW(ram::kSequenceTileBase3));
    seq::inline_text(0x024304, 0x02430A);
}

// Picture 3's tiles only; its tile base is already stored.
void func_024312(void) {
    if (load_picture(rom::kRestartPicture3, 0, 0x02432C)) return;
    seq::inline_text(0x024332, 0x024338);
}

// 80 by 32 blank cells.
void func_024340(void) {
    {
        Span span;
        move<W>(Imm(80), Dn(0));
        move<W>(Imm(32), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x02434C, at_01CAF2)) return;
    seq::inline_text(0x024352, 0x024358);
}

// 80 by 28 more, no sprites, the fade from black, then the first
// animation: picture 1's frame k every 3 frames.
void func_024360(void) {
    {
        Span span;
        move<W>(Imm(80), Dn(0));
        move<W>(Imm(28), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x02436C, at_01CAF2)) return;
    if (jsr_l(0x024372, at_021784)) return;
    if (jsr_l(0x024378, at_021750)) return;
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    moveq(0, Dn(6));
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    do {
        if (animation_frame(rom::kRestartPicture1, 7, 12, ram::kSequenceTileBase1, 0x0243B6))
            return;
        do {
            if (frame_and_start(0x0243BE, 0x0243C4)) return;
        } while (before(3));
        addq<W>(3, Dn(7));
        cmpi<W>(28, Dn(6));
    } while (bcs());
    seq::inline_text(0x0243E6, 0x0243EC);
}

// The second animation on the same cadence, a hold of 60 frames and the
// plane scroll: 60 frames in which plane B goes 144 pixels left and plane
// A 40 left and 72 up.
void func_0243F4(void) {
    moveq(0, Dn(6));
    do {
        if (animation_frame(rom::kRestartPicture2, 18, 7, ram::kSequenceTileBase2, 0x024422))
            return;
        do {
            if (frame_and_start(0x02442A, 0x024430)) return;
        } while (before(3));
        addq<W>(3, Dn(7));
        cmpi<W>(35, Dn(6));
    } while (bcs());
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    do {
        if (frame_and_start(0x024456, 0x02445C)) return;
    } while (before(60));
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    for (;;) {
        if (frame_and_start(0x02447A, 0x024480)) return;
        elapsed(60);
        {
            Span span;
            move<W>(Imm(0xFF70), Dn(3));  // -144
            muls(Dn(6), Dn(3));
        }
        divs(Imm(60), Dn(3), 0x0244A2);
        {
            Span span;
            move<W>(Imm(0xFFD8), Dn(4));  // -40
            muls(Dn(6), Dn(4));
        }
        divs(Imm(60), Dn(4), 0x0244AE);
        {
            Span span;
            move<W>(Imm(0x0048), Dn(5));  // 72
            muls(Dn(6), Dn(5));
        }
        divs(Imm(60), Dn(5), 0x0244BA);
        bset(Imm(4), AbsW(ram::kDisplayFlags));
        move<W>(AbsW(ram::kPlaneTable), Dn(0));
        addq<W>(2, Dn(0));
        if (jsr_l(0x0244CA, at_01CAD8)) return;
        move<W>(Dn(3), Ind(0));  // plane B, across
        move<W>(AbsW(ram::kPlaneTable), Dn(0));
        if (jsr_l(0x0244D6, at_01CAD8)) return;
        move<W>(Dn(4), Ind(0));  // plane A, across
        lea(AbsL(port::kVdpData), An(0));
        move<L>(Imm(kVsramWrite0), AbsL(port::kVdpControl));
        move<W>(Dn(5), Ind(0));  // plane A, up
        bclr(Imm(4), AbsW(ram::kDisplayFlags));
        cmpi<W>(60, Dn(6));
        if (beq()) break;
        bra();
    }
    seq::inline_text(0x0244FA, 0x024500);
}

// The last picture's ground: 40 by 28 blank cells, plane B back at 0;
// plane A keeps the -40 the scroll left.
void func_024508(void) {
    {
        Span span;
        move<W>(Imm(40), Dn(0));
        move<W>(Imm(28), Dn(1));
        move<W>(Imm(kBlankTile), Dn(2));
    }
    if (jsr_l(0x024514, at_01CAF2)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x024528, at_01CAD8)) return;
    move<W>(Imm(0), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    seq::inline_text(0x024536, 0x02453C);
}

// Picture 3 whole, held 120 frames, then both planes slide 234 pixels left
// over 120 frames; t is taken before each frame wait, so t = 120 is
// written and one more frame passes before the closing.
void func_024544(void) {
    seq::resource_map(rom::kRestartPicture3);
    lea(AbsW(rom::kNoTiles), An(2));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    move<W>(AbsW(ram::kSequenceTileBase3), Dn(4));
    moveq(0, Dn(5));
    if (jsr_l(0x024562, at_01C79C)) return;
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    do {
        if (frame_and_start(0x02456C, 0x024572)) return;
    } while (before(120));
    move<W>(AbsW(ram::kFrameCounter), Dn(7));
    for (;;) {
        elapsed(120);
        {
            Span span;
            move<W>(Imm(0xFF16), Dn(1));  // -234
            muls(Dn(6), Dn(1));
        }
        divs(Imm(120), Dn(1), 0x0245A2);
        bset(Imm(4), AbsW(ram::kDisplayFlags));
        move<W>(AbsW(ram::kPlaneTable), Dn(0));
        addq<W>(2, Dn(0));
        if (jsr_l(0x0245B8, at_01CAD8)) return;
        move<W>(Dn(1), Ind(0));  // plane B
        move<W>(AbsW(ram::kPlaneTable), Dn(0));
        if (jsr_l(0x0245C4, at_01CAD8)) return;
        subi<W>(40, Dn(1));
        move<W>(Dn(1), Ind(0));  // plane A, 40 further left
        bclr(Imm(4), AbsW(ram::kDisplayFlags));
        if (frame_and_start(0x0245D6, 0x0245DC)) return;
        cmpi<W>(120, Dn(6));
        if (b_to(kEq, at_0245F0)) return;
        bra();
    }
}

}  // extern "C"
