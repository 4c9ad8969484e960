// The field scene display build: ROM $0216F8-$02174F and $021790-$0217EF.
//
// Once per frame of a match the frame step ends here. The tile strip and the
// horizontal scroll are refreshed every frame; the sprite list is rebuilt
// front to back, layer by layer, unless the previous list still waits for
// its transfer in the vertical blank.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSpriteListFull = 80;  // entries of sprite_table
constexpr uint16_t kStateDisplays = 8;
constexpr uint16_t kMaskSize = 3;       // one cell wide, four cells (32 lines) high
constexpr uint16_t kMaskBandStep = 32;  // lines per pair
constexpr uint16_t kMaskTopBand = 104;  // no pair above this band y

}  // namespace

extern "C" {

// The frame build. Every register comes back as the frame step left it.
void func_0216F8(void) {
    movem_to<L>(0x7FFF, PreDec(7));  // D0-D7/A0-A6
    if (bsr_w(0x0216FC, at_023184)) return;
    if (bsr_w(0x021700, at_0230C6)) return;
    btst(Imm(1), AbsW(ram::kDisplayFlags));  // the last list is not transferred yet
    if (bne()) goto done;
    {
        Span span;
        lea(AbsW(ram::kUploadList), An(5));
        lea(AbsW(ram::kSpriteTable), An(6));
        moveq(1, Dn(6));
    }
    // Front to back: the state, counter, gauge and inset layers may show in
    // the overlay band, the mask hides the field layers there.
    if (bsr_w(0x021716, at_0217C8)) return;
    if (jsr_l(0x02171A, at_010A98)) return;
    if (bsr_w(0x021720, at_0218E0)) return;
    if (bsr_w(0x021724, at_021890)) return;
    if (bsr_w(0x021728, at_02198A)) return;
    if (bsr_w(0x02172C, at_021790)) return;
    if (bsr_w(0x021730, at_021DEE)) return;
    if (bsr_w(0x021734, at_021EEE)) return;
    if (bsr_w(0x021738, at_021FF8)) return;
    if (bsr_w(0x02173C, at_021E6E)) return;
    if (bsr_w(0x021740, at_0220A6)) return;
    if (bsr_w(0x021744, at_021750)) return;
done:
    movem_from<L>(PostInc(7), 0x7FFF);
    rts();
}

// The overlay mask: pairs of empty sprites from the overlay's last line
// upward, 32 lines a pair. The x 0 sprite of each pair hides every later
// sprite on its lines, the x 8 one in front of it makes the rule apply.
// A pair is added only while the list has room, as every sprite writer
// does: behind the table lie the list length and the wind direction.
void func_021790(void) {
    move<W>(AbsW(ram::kOverlayRows), Dn(1));
    if (beq()) return rts();
    lsl<W>(Imm(3), Dn(1));
    addi<W>(96, Dn(1));
    do {
        cmpi<W>(kSpriteListFull, Dn(6));
        if (bhi()) return rts();
        move<W>(Dn(1), PostInc(6));
        move<B>(Imm(kMaskSize), PostInc(6));
        move<B>(Dn(6), PostInc(6));
        addq<W>(1, Dn(6));
        clr<W>(PostInc(6));
        move<W>(Imm(8), PostInc(6));
        move<W>(Dn(1), PostInc(6));
        move<B>(Imm(kMaskSize), PostInc(6));
        move<B>(Dn(6), PostInc(6));
        addq<W>(1, Dn(6));
        clr<W>(PostInc(6));
        clr<W>(PostInc(6));
        subi<W>(kMaskBandStep, Dn(1));
        cmpi<W>(kMaskTopBand, Dn(1));
    } while (bgt());
    rts();
}

// The state display step: the display routine of the current sequence
// state, from the ROM table. A state the table has no entry for shows
// nothing rather than jumping through whatever lies behind the table.
void func_0217C8(void) {
    tst<W>(AbsW(ram::kBannerDelay));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (b_to(kNe, at_01B672)) return;
    move<W>(AbsW(ram::kSequenceState), Dn(0));
    if (b_to(kMi, at_01B672)) return;
    cmpi<W>(kStateDisplays, Dn(0));
    if (b_to(kCc, at_01B672)) return;
    lsl<W>(Imm(2), Dn(0));
    movea<L>(PcIdx(rom::kStateDisplayTable, Dn(0)), An(0));
    jmp(Ind(0));
}

}  // extern "C"
