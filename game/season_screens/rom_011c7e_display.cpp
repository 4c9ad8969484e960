// The round screen's display set-up: ROM $01280E-$0129A7.
//
// One subroutine rebuilds the display from nothing and gives every
// register back: VDP layout, cleared VRAM, the background plane's scroll,
// the two character sets and the fixture marker's tiles, the screen's
// pictures, and a fresh random start for all fourteen fixture counters.
// The code behind the VDP layout words and behind the graphics blocks has
// no routine: it runs from the cartridge on the interpreter floor.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kScrollWord = 0xFEC0;  // plane B 320 pixels to the left
constexpr uint16_t kAllSaved = 0x7FFF;    // D0-D7/A0-A6

// An inline-argument call whose block stands at block, 6 bytes behind.
void block_at(uint32_t block, Target callee) {
    if (!jsr_l(block - 6, callee)) fall_to(to(block, nullptr));
}

}  // namespace

extern "C" {

void func_01280E(void) {
    movem_to<L>(kAllSaved, PreDec(7));
    clr<W>(AbsW(ram::kPaletteFadeCounter));
    block_at(0x01281C, at_01C50E);
}

// Behind the VRAM clear: the scroll word, then the character set from tile 1.
void func_012834(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x012840, at_01CAD8)) return;
    move<W>(Imm(kScrollWord), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    block_at(0x012862, at_01C820);
}

void func_0128A8(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    move<W>(Imm(kBlankCell), Dn(2));
    if (jsr_l(0x0128B0, at_01CAF2)) return;
    seq::inline_text(0x0128B6, 0x0128BC);
}

// The background picture, all of its map with its four palette lines.
void func_0128C4(void) {
    seq::open_resource(rom::kSeasonBackground);
    lea(AbsL(rom::kSeasonBackground + 8), An(2));
    seq::whole_map_at(0, 0, 15);
    if (jsr_l(0x0128EA, at_01C79C)) return;
    seq::inline_text(0x0128F0, 0x0128F6);
}

// The strip: the top three rows of its map, full width, no palette.
void func_0128FE(void) {
    seq::resource_map(rom::kHeaderBand);
    lea(AbsL(rom::kHeaderBand + 8), An(2));
    seq::map_rows_at(0, 0, 3, 0);
    if (jsr_l(0x012920, at_01C79C)) return;
    seq::inline_text(0x012920, 0x012926);
}

// A new random start, -9..0, for every fixture's counter.
void func_012946(void) {
    lea(AbsW(ram::kQuarterCounters), An(1));
    do {
        moveq(10, Dn(0));
        if (jsr_l(0x01294C, at_01C09C)) return;
        subi<W>(9, Dn(0));
        move<B>(Dn(0), PostInc(1));
        cmpa<W>(Imm(ram::kQuarterCountersEnd), An(1));
    } while (bne());
    seq::inline_text(0x012962, 0x012968);
}

// One cell of the marker picture, whose first palette line goes to line 3.
void func_012970(void) {
    lea(AbsL(rom::kMarkerPicture), An(1));
    movea<L>(An(1), An(0));
    adda<L>(Ind(1), An(0));
    lea(Disp(0, -96), An(0));
    adda<L>(Disp(1, 4), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(1, Dn(2));
    moveq(1, Dn(3));
    move<W>(AbsW(ram::kMarkerTileBase), Dn(4));
    moveq(8, Dn(5));
    if (jsr_l(0x01299C, at_01C79C)) return;
    movem_from<L>(PostInc(7), kAllSaved);
    rts();
}

}  // extern "C"
