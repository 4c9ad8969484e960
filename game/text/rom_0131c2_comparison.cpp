// The selection loop of the team comparison screen: ROM $01454C-$0146F9.
//
// The part of the background behind the lines is drawn again, the text
// hands over to the mark and the first team's gauge, and the second team's
// gauge comes last; then the pad moves the selected line through the nine
// lines, wrapping, and every move draws it all again. Start ends the
// screen with the Z flag clear for the caller's menu.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kLastLine = 8;
constexpr uint16_t kGaugeColumns = 6;
constexpr uint16_t kGaugeRows = 11;

// A1 = the tile map of the resource; A2 = the descriptor that loads nothing.
void map_of(uint32_t resource) {
    seq::resource_map(resource);
    lea(AbsW(rom::kNoTiles), An(2));
}

}  // namespace

extern "C" {

// The redraw begins at the background's tiles.
void func_01454C(void) {
    move<W>(AbsW(ram::kNextFreeTile), Dn(4));
    seq::inline_text(0x014550, 0x01455E);
}

// The window of the background behind the lines, then the text that leads
// on to the mark and the gauges.
void func_01455E(void) {
    map_of(rom::kMenuBackground);
    seq::window_at(12, 4, 15, 18, 0);
    if (jsr_l(0x01457E, at_01C79C)) return;
    move<W>(AbsW(ram::kNumberTileBase), Dn(4));
    seq::inline_text(0x014588, 0x014596);
}

// The second team's gauge, frame D1, then one pad read a frame.
void func_01467A(void) {
    map_of(rom::kGaugeStrip);
    {
        Span span;
        move<W>(Dn(1), Dn(0));
        mulu(Imm(kGaugeColumns), Dn(0));
        clr<W>(Dn(1));
        moveq(kGaugeColumns, Dn(2));
        moveq(kGaugeRows, Dn(3));
        moveq(0, Dn(5));
    }
    if (jsr_l(0x01469A, at_01C79C)) return;
    for (;;) {
        if (jsr_l(0x0146A0, at_01715A)) return;
        if (jsr_l(0x0146A6, at_017148)) return;
        if (jsr_l(0x0146AC, at_01C1C4)) return;
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_017142)) return;
        btst(Imm(0), Dn(1));
        if (bne()) {
            subq<W>(1, AbsW(ram::kScreenSelection));
            if (!bpl()) move<W>(Imm(kLastLine), AbsW(ram::kScreenSelection));
            bra_to(at_01454C);
            return;
        }
        btst(Imm(1), Dn(1));
        if (bne()) {
            addq<W>(1, AbsW(ram::kScreenSelection));
            cmpi<W>(kLastLine, AbsW(ram::kScreenSelection));
            if (bgt()) clr<W>(AbsW(ram::kScreenSelection));
            bra_to(at_01454C);
            return;
        }
        bra();
    }
}

}  // extern "C"
