// The sprite list every screen builds and the upload list beside it: ROM
// $021750-$02178F (end and begin of a list) and $021958 (two-digit
// uploads).
//
// Between begin and end a writer keeps the list in D6 (next link number),
// A6 (next sprite_table entry) and A5 (next vram_upload_list entry). The end
// routine closes the chain, stores the lengths the vertical blank reads and
// asks for the sprite job.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/upload_list.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kDigitWords = 32;  // two tiles per digit
constexpr uint16_t kDigitBytes = 64;

// One upload entry of a digit: source A2, 32 words, destination D1; the
// destination moves on to the next digit whether or not the list had room.
void queue_digit() {
    if (display::upload_list_has_room()) {
        move<L>(An(2), PostInc(5));
        move<W>(Imm(kDigitWords), PostInc(5));
        move<W>(Dn(1), PostInc(5));
    }
    addi<W>(kDigitBytes, Dn(1));
}

}  // namespace

extern "C" {

// End a sprite list: at least one entry (an all-zero one when nothing was
// written), at most 80 counted, the last link cleared.
void func_021750(void) {
    {
        Span span;
        moveq(0, Dn(0));
        move<W>(Dn(6), Dn(0));
        subq<W>(1, Dn(0));
    }
    // D6 of 0 or below cannot come from a begun list; it is taken as an
    // empty one rather than clearing a byte in front of the table and
    // asking for a transfer of 65,532 words.
    if (!bgt()) {
        clr<L>(PostInc(6));
        clr<L>(PostInc(6));
        moveq(1, Dn(0));
    }
    cmpi<W>(ram::kSpriteEntries, Dn(0));
    if (!ble()) moveq(static_cast<int8_t>(ram::kSpriteEntries), Dn(0));
    {
        Span span;
        lea(AbsW(ram::kSpriteTable), An(6));
        lsl<W>(Imm(3), Dn(0));
    }
    clr<B>(Idx(6, -5, Dn(0)));  // the link byte of the last entry
    lsr<W>(Imm(1), Dn(0));
    move<W>(Dn(0), AbsW(ram::kSpriteTableWords));
    move<W>(An(5), AbsW(ram::kUploadListEnd));
    bset(Imm(1), AbsW(ram::kDisplayFlags));
    rts();
}

// Begin a sprite list.
void func_021784(void) {
    {
        Span span;
        moveq(1, Dn(6));
        lea(AbsW(ram::kUploadList), An(5));
        lea(AbsW(ram::kSpriteTable), An(6));
    }
    rts();
}

// Queue the two digit graphics of D0.w (tens first) from the ten at A1.
void func_021958(void) {
    andi<L>(0xFFFF, Dn(0));
    divu(Imm(10), Dn(0), 0x02195E);
    lsl<W>(Imm(6), Dn(0));
    lea(Idx(1, 0, Dn(0)), An(2));
    queue_digit();
    {
        Span span;
        swap(Dn(0));
        lsl<W>(Imm(6), Dn(0));
        lea(Idx(1, 0, Dn(0)), An(2));
    }
    queue_digit();
    rts();
}

}  // extern "C"
