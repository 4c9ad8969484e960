// The behaviour queue's shared exits and services: ROM $01EDBE, $01EEE8,
// $01F6A8, $01FB8A, $020D08 and $020D1A.
//
// Each player's queue is a ring of eight four-byte slots at +74; +64 is the
// offset of the current one. A handler leaves its slot by advancing to the
// next, by overwriting its own, or by a reset to slot 0; the first two mark
// the slot as just entered so its handler runs its set-up.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int8_t kLastPlayer = 21;  // 22 passes of DBF
constexpr uint8_t kFreePlayBehaviour = 22;
constexpr uint8_t kClearControlMarks = 0x9F;  // +67: bits 5 and 6
constexpr int16_t kContactNear = 5;
constexpr int16_t kContactFar = 16;

}  // namespace

extern "C" {

// Replace: the current slot becomes the long in D2 and starts again.
void func_01EDBE(void) {
    move<W>(Disp(3, obj::kSlotOffset), Dn(1));
    move<L>(Dn(2), Idx(3, obj::kQueue, Dn(1)));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

// Reset: back to slot 0 with behaviour 0; slot_entered is left as it is.
void func_01EEE8(void) {
    clr<W>(Disp(3, obj::kSlotOffset));
    clr<W>(Disp(3, obj::kQueue));
    rts();
}

// Behaviour 22 in the next slot of all 22 players; a busy player reaches it
// when his own behaviour advances.
void func_01F6A8(void) {
    move<L>(An(0), PreDec(7));
    moveq(kLastPlayer, Dn(3));
    lea(AbsW(ram::kFieldObjects), An(0));
    do {
        andi<B>(kClearControlMarks, Disp(0, obj::kFlagsB));
        move<W>(Disp(0, obj::kSlotOffset), Dn(0));
        {
            Span span;
            addq<W>(obj::kSlotSize, Dn(0));
            andi<W>(obj::kSlotMask, Dn(0));
        }
        move<B>(Imm(kFreePlayBehaviour), Idx(0, obj::kQueue, Dn(0)));
        btst(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
        if (beq()) {
            move<W>(Dn(0), Disp(0, obj::kSlotOffset));
            bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(3)));
    movea<L>(PostInc(7), An(0));
    rts();
}

// +124 = 5 while 5 <= +122 <= 9, else 16.
void func_01FB8A(void) {
    move<W>(Imm(kContactFar), Disp(3, obj::kContact));
    cmpi<W>(kContactNear, Disp(3, obj::kRoster));
    if (b_to(kLt, at_01B672)) return;
    cmpi<W>(9, Disp(3, obj::kRoster));
    if (b_to(kGt, at_01B672)) return;
    move<W>(Imm(kContactNear), Disp(3, obj::kContact));
    rts();
}

// Advance: the next slot of the ring becomes current.
void func_020D08(void) {
    addq<W>(obj::kSlotSize, Disp(3, obj::kSlotOffset));
    andi<W>(obj::kSlotMask, Disp(3, obj::kSlotOffset));
    bset(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    rts();
}

// Direction code of the vector (D0.w, D1.w): a byte of the ROM's table by
// the signs and by which component is at least half the other. D1.w comes
// back as its absolute value; Z is set for code 0.
void func_020D1A(void) {
    movem_to<L>(kD2 | kA0, PreDec(7));
    clr<W>(Dn(2));
    tst<W>(Dn(0));
    if (bmi()) {
        Span span;
        neg<W>(Dn(0));
        bset(Imm(0), Dn(2));
    }
    tst<W>(Dn(1));
    if (bmi()) {
        Span span;
        neg<W>(Dn(1));
        bset(Imm(1), Dn(2));
    }
    {
        Span span;
        add<W>(Dn(1), Dn(1));
        cmp<W>(Dn(1), Dn(0));
    }
    if (!bhi()) bset(Imm(2), Dn(2));
    {
        Span span;
        lsr<W>(Imm(1), Dn(1));
        add<W>(Dn(0), Dn(0));
        cmp<W>(Dn(0), Dn(1));
    }
    if (!bhi()) bset(Imm(3), Dn(2));
    {
        Span span;
        lea(PcDisp(rom::kDirectionCodeTable), An(0));
        clr<W>(Dn(0));
    }
    move<B>(Idx(0, 0, Dn(2)), Dn(0));
    movem_from<L>(PostInc(7), kD2 | kA0);
    rts();
}

}  // extern "C"
