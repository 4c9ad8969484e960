// The object markers and the aim marker: ROM $021EEE-$021FF7.
//
// Each of six marker slots names a field object; its marker record follows
// the object and a 16x8 sprite under it shows the object's two-digit
// number, whose tiles are uploaded again only when the slot's number
// changes.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSpriteListFull = 80;
constexpr uint16_t kOffScreen = 20000;
constexpr uint16_t kKeepPosition = 31;  // slot object number: the record stays where it is
constexpr uint16_t kNumberSize = 4;     // two cells wide, one high
constexpr int32_t kRecordSize = 44;

}  // namespace

extern "C" {

// The layer. The list limit is tested once, on entry: the number sprites
// may follow the 80th entry into the unused words behind the table.
void func_021EEE(void) {
    cmpi<W>(kSpriteListFull, Dn(6));
    if (bgt()) return rts();
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (!bne()) {
        lea(AbsW(ram::kAimMarker), An(3));
        move<W>(AbsW(ram::kAimPointAcross), Ind(3));
        move<W>(AbsW(ram::kAimPointAlong), Disp(3, 36));
        if (bsr_w(0x021F0A, at_022EFC)) return;
    }
    lea(AbsW(ram::kMarkerSlots), An(2));
    lea(AbsW(ram::kPositionedRecords), An(3));
    moveq(5, Dn(4));  // the slot's tile pair
    do {
        move<B>(Imm(0xFF), Disp(3, 40));
        move<B>(Ind(2), Dn(0));
        if (bmi()) continue;
        andi<W>(0x001F, Dn(0));
        cmpi<W>(kKeepPosition, Dn(0));
        if (!bne()) {
            move<W>(Ind(3), Dn(0));
            move<W>(Disp(3, 36), Dn(1));
            if (bsr_w(0x021F2C, at_022172)) return;
            cmpi<W>(kOffScreen, Dn(1));
            if (beq()) continue;
            bra();
        } else {
            seq::object_record(0, 1);
            tst<W>(Disp(1, 40));
            if (bmi()) continue;
            move<W>(Ind(1), Ind(3));
            move<W>(Disp(1, 36), Disp(3, 36));
            move<B>(Disp(1, 119), Dn(2));
            btst(Imm(3), AbsW(ram::kRecordingFlags));
            if (!beq()) move<B>(Disp(1, 120), Dn(2));
            cmp<B>(Disp(2, 1), Dn(2));
            if (!beq()) {
                move<B>(Dn(2), Disp(2, 1));
                andi<W>(0x00F0, Dn(2));
                lsr<W>(Imm(4), Dn(2));
                moveq(0, Dn(3));
                if (bsr_w(0x021F6A, at_021FD8)) return;
                move<B>(Disp(2, 1), Dn(2));
                andi<W>(0x000F, Dn(2));
                moveq(1, Dn(3));
                if (bsr_w(0x021F78, at_021FD8)) return;
            }
            move<W>(Ind(3), Dn(0));
            move<W>(Disp(3, 36), Dn(1));
            if (bsr_w(0x021F82, at_022172)) return;
            cmpi<W>(kOffScreen, Dn(1));
            if (beq()) continue;
            addi<W>(10, Dn(1));
            move<W>(Dn(1), PostInc(6));
            move<B>(Imm(kNumberSize), PostInc(6));
            move<B>(Dn(6), PostInc(6));
            move<W>(Dn(4), Dn(2));
            add<W>(Dn(2), Dn(2));
            add<W>(AbsW(ram::kNumberTileBase), Dn(2));
            move<W>(Dn(2), PostInc(6));
            subq<W>(8, Dn(0));
            move<W>(Dn(0), PostInc(6));
            addq<W>(1, Dn(6));
        }
        clr<W>(Disp(3, 40));
        if (bsr_w(0x021FC4, at_022EFC)) return;
    } while ((addq<W>(2, An(2)), lea(Disp(3, kRecordSize), An(3)), dbf(Dn(4))));  // next slot
    rts();
}

// Queues the glyph D2 for column D3 (0 tens, 1 units) of tile pair D4.
void func_021FD8(void) {
    move<L>(Imm(rom::kNumberGlyphs), Ind(5));
    lsl<W>(Imm(5), Dn(2));
    ext<L>(Dn(2));
    add<L>(Dn(2), Ind(5));
    addq<W>(4, An(5));
    move<W>(Imm(16), PostInc(5));
    move<W>(Dn(4), Dn(5));
    add<W>(Dn(5), Dn(5));
    add<W>(Dn(3), Dn(5));
    add<W>(AbsW(ram::kNumberTileBase), Dn(5));
    lsl<W>(Imm(5), Dn(5));
    move<W>(Dn(5), PostInc(5));
    rts();
}

}  // extern "C"
