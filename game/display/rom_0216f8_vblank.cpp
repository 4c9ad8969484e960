// The game's vertical-blank handler and its two transfer jobs: ROM
// $022392-$022471, and the tile-buffer transfer at $022B7E.
//
// Once per frame the handler steps the palette fade and serves one job: the
// sprite job (the sprite table, then every queued upload) or the scroll job
// (the h-scroll table, then the field's tile strip). When both are asked for
// in every frame they take turns, bit 2 of display_flags remembering which
// ran last. While the main flow holds the VDP (bit 4) the handler leaves the
// VDP and every request bit alone and only counts the frame.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kMicrosecondsPerFrame = 16667;

// The scroll job at $0223C6: h-scroll table, tile strip, then the sprite job
// goes next.
bool scroll_job() {
    if (bsr_s(0x0223C6, at_02240E)) return true;
    if (bsr_w(0x0223C8, at_022B7E)) return true;
    bclr(Imm(2), AbsW(ram::kDisplayFlags));
    return false;
}

}  // namespace

extern "C" {

// Reached through vblank_vector after the runtime's entry has counted the
// blank.
void func_022392(void) {
    movem_to<L>(
        kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD6 | kD7 | kA0 | kA1 | kA2 | kA3 | kA4 | kA5 | kA6,
        PreDec(7));
    btst(Imm(4), AbsW(ram::kDisplayFlags));
    if (bne()) goto count;  // the main flow has the VDP
    if (bsr_w(0x02239E, at_01C006)) return;
    btst(Imm(2), AbsW(ram::kDisplayFlags));
    if (bne()) goto scroll_first;
    bclr(Imm(1), AbsW(ram::kDisplayFlags));
    if (beq()) goto try_scroll;
    if (bsr_w(0x0223B2, at_022428)) return;
    bset(Imm(2), AbsW(ram::kDisplayFlags));
    bra();
    goto count;
try_scroll:
    bclr(Imm(0), AbsW(ram::kDisplayFlags));
    if (beq()) goto count;
scroll:
    if (scroll_job()) return;
    bra();
    goto count;
scroll_first:
    bclr(Imm(0), AbsW(ram::kDisplayFlags));
    if (bne()) goto scroll;
    bclr(Imm(1), AbsW(ram::kDisplayFlags));
    if (beq()) goto count;
    if (bsr_s(0x0223E4, at_022428)) return;  // bit 2 stays set
count:
    addq<W>(1, AbsW(ram::kFrameCounter));
    if (bsr_w(0x0223EA, at_024CC0)) return;
    addi<L>(kMicrosecondsPerFrame, AbsW(ram::kMicrosecondClock));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD6 | kD7 | kA0 | kA1 | kA2 |
                                  kA3 | kA4 | kA5 | kA6);
    bra_to(at_02240C);
}

// Return from the interrupt; the horizontal blank comes straight here.
void func_02240C(void) { rte(); }

// The h-scroll table, when bit 6 asks for it.
void func_02240E(void) {
    bclr(Imm(6), AbsW(ram::kDisplayFlags));
    if (beq()) return rts();
    {
        Span span;
        move<W>(Imm(448), Dn(0));
        lea(AbsW(ram::kHscrollBuffer), An(0));
    }
    move<W>(AbsW(ram::kPlaneTable), Dn(1));
    bra_to(at_01C2EC);
}

// The sprite job: the table, then the uploads in the order bit 0 of the
// game state picks (a later entry over the same VRAM wins when it is set).
void func_022428(void) {
    lea(AbsW(ram::kSpriteTable), An(0));
    move<W>(AbsW(ram::kSpriteTableWords), Dn(0));
    move<W>(AbsW(ram::kSpriteTableBase), Dn(1));
    if (bsr_w(0x022434, at_01C2EC)) return;
    movea<W>(AbsW(ram::kUploadListEnd), An(6));
    btst(Imm(0), AbsW(ram::kGameState));
    if (beq()) goto newest_first;
    {
        Span span;
        lea(AbsW(ram::kUploadList), An(5));
        cmpa<L>(An(5), An(6));
    }
    if (beq()) return rts();
    do {
        movea<L>(PostInc(5), An(0));
        move<W>(PostInc(5), Dn(0));
        move<W>(PostInc(5), Dn(1));
        if (bsr_w(0x022452, at_01C2EC)) return;
        cmpa<L>(An(6), An(5));
    } while (bcs());
    return rts();
newest_first:
    for (;;) {
        cmpa<W>(Imm(ram::kUploadList & 0xFFFF), An(6));
        if (beq()) return rts();
        move<W>(PreDec(6), Dn(1));
        move<W>(PreDec(6), Dn(0));
        movea<L>(PreDec(6), An(0));
        if (bsr_w(0x022468, at_01C2EC)) return;
        bra();
    }
}

// The field's tile strip, when bit 5 asks for it.
void func_022B7E(void) {
    bclr(Imm(5), AbsW(ram::kDisplayFlags));
    if (beq()) return rts();
    {
        Span span;
        move<W>(Imm(2240), Dn(0));
        lea(AbsW(ram::kTileBuffer), An(0));
    }
    move<W>(AbsW(ram::kTileBufferTile), Dn(1));
    lsl<W>(Imm(5), Dn(1));
    bra_to(at_01C2EC);
}

}  // extern "C"
