// The contact step: ROM $020DB4-$020EE5. It finds the players near one
// object through the object order (the objects sorted along the field,
// which is also the display's drawing order), keeps a player inside the
// field and re-places the object in the order, one neighbour swap for
// each entry it has passed.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kLastRank = 23;
constexpr uint16_t kLastPlayerEntry = 42;  // object 21 x 2
constexpr int16_t kSearchReach = 16;
constexpr uint16_t kLastPlayer = 21;
constexpr int16_t kAlongLimit = 496;
constexpr int16_t kAcrossLimit = 368;
constexpr uint16_t kInward = 5000;

const AbsW kContactFlag(ram::kContactFlag);

// One axis of the field limits: beyond it the velocity points back in.
void field_limit(int32_t position, int32_t velocity, int16_t limit) {
    cmpi<W>(static_cast<uint16_t>(-limit), Disp(3, position));
    if (!bge()) {
        move<W>(Imm(kInward), Disp(3, velocity));
        return bra();
    }
    cmpi<W>(static_cast<uint16_t>(limit), Disp(3, position));
    if (!blt()) move<W>(Imm(static_cast<uint16_t>(-kInward)), Disp(3, velocity));
}

}  // namespace

extern "C" {

// The contact step of the object at A3 (number D6).
void func_020DB4(void) {
    clr<W>(kContactFlag);
    {
        Span span;
        move<W>(Dn(6), Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(AbsW(ram::kObjectOrderRanks), An(0));
        lea(AbsW(ram::kObjectOrderList), An(1));
        lea(AbsW(ram::kObjectOrderKeys), An(2));
    }
    btst(Imm(obj::kContactMode), Disp(3, obj::kFlagsA));
    if (beq()) {
        // Up the order: non-players are passed over, the first player more
        // than 16 ahead ends the search.
        move<W>(Idx(0, 0, Dn(0)), Dn(1));
        for (;;) {
            cmpi<W>(kLastRank, Dn(1));
            if (beq()) break;
            moveq(0, Dn(4));
            move<B>(Idx(1, 1, Dn(1)), Dn(4));
            cmpi<W>(kLastPlayerEntry, Dn(4));
            if (!bgt()) {
                move<W>(Idx(2, 0, Dn(4)), Dn(5));
                sub<W>(Disp(3, obj::kAlong), Dn(5));
                cmpi<W>(kSearchReach, Dn(5));
                if (bgt()) break;
                if (bsr_w(0x020DFC, at_020EE6)) return;
            }
            addq<W>(1, Dn(1));
            bra();
        }
        // Down the order, the same way.
        move<W>(Idx(0, 0, Dn(0)), Dn(1));
        if (!beq()) {
            do {
                moveq(0, Dn(4));
                move<B>(Idx(1, -1, Dn(1)), Dn(4));
                cmpi<W>(kLastPlayerEntry, Dn(4));
                if (!bgt()) {
                    move<W>(Disp(3, obj::kAlong), Dn(5));
                    sub<W>(Idx(2, 0, Dn(4)), Dn(5));
                    cmpi<W>(kSearchReach, Dn(5));
                    if (bgt()) break;
                    if (bsr_w(0x020E2A, at_020EE6)) return;
                }
                subq<W>(1, Dn(1));
            } while (bne());
        }
    }
    cmpi<W>(kLastPlayer, Dn(6));
    if (!bgt()) {
        field_limit(obj::kAlong, obj::kVelocityAlong, kAlongLimit);
        field_limit(obj::kAcross, obj::kVelocityAcross, kAcrossLimit);
    }
    tst<W>(kContactFlag);
    if (!beq()) {
        // Back where the frame's move started; the order stays as it was.
        move<W>(Disp(3, obj::kSavedAcross), Disp(3, obj::kAcross));
        move<W>(Disp(3, obj::kSavedAlong), Disp(3, obj::kAlong));
        return rts();
    }
    // Re-placed by neighbour swaps against the neighbours' stored keys; an
    // equal key never moves.
    move<W>(Disp(3, obj::kAlong), Dn(3));
    move<W>(Idx(0, 0, Dn(0)), Dn(1));
    for (;;) {
        cmpi<W>(kLastRank, Dn(1));
        if (beq()) break;
        moveq(0, Dn(4));
        move<B>(Idx(1, 1, Dn(1)), Dn(4));
        cmp<W>(Idx(2, 0, Dn(4)), Dn(3));
        if (ble()) break;
        addq<W>(1, Idx(0, 0, Dn(0)));
        subq<W>(1, Idx(0, 0, Dn(4)));
        move<B>(Dn(4), Idx(1, 0, Dn(1)));
        move<B>(Dn(0), Idx(1, 1, Dn(1)));
        addq<W>(1, Dn(1));
        bra();
    }
    move<W>(Idx(0, 0, Dn(0)), Dn(1));
    for (;;) {
        if (beq()) break;
        moveq(0, Dn(4));
        move<B>(Idx(1, -1, Dn(1)), Dn(4));
        cmp<W>(Idx(2, 0, Dn(4)), Dn(3));
        if (bge()) break;
        subq<W>(1, Idx(0, 0, Dn(0)));
        addq<W>(1, Idx(0, 0, Dn(4)));
        move<B>(Dn(4), Idx(1, 0, Dn(1)));
        move<B>(Dn(0), Idx(1, -1, Dn(1)));
        subq<W>(1, Dn(1));
        bra();
    }
    move<W>(Dn(3), Idx(2, 0, Dn(0)));
    rts();
}

}  // extern "C"
