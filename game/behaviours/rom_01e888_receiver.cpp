// The kick receiver: ROM $01F600-$01F6A7.
//
// The player of the side in possession nearest to where the kicked ball
// comes down gets behaviour 19; when both he and that point lie 160 or more
// behind the ball he is first put 32 units beyond the point, unless a punt
// comes down beyond -320.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA1;
constexpr int16_t kFieldBehindBall = 160;
constexpr int16_t kBeyondPoint = 32;
constexpr int16_t kDeepestPunt = -320;
constexpr uint16_t kPuntInFlight = 0xFFE7;
constexpr uint8_t kFieldTheKick = 19;

}  // namespace

extern "C" {

// Every register is kept.
void func_01F600(void) {
    movem_to<L>(kSaved, PreDec(7));
    lea(AbsW(ram::kFieldObjects), An(0));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) lea(AbsW(ram::kSecondTeamObjects), An(0));
    {
        Span span;
        moveq(-1, Dn(2));
        moveq(10, Dn(3));
    }
    do {
        move<W>(Ind(0), Dn(0));
        sub<W>(AbsW(ram::kAimPointAcross), Dn(0));
        muls(Dn(0), Dn(0));
        move<W>(Disp(0, obj::kAlong), Dn(1));
        sub<W>(AbsW(ram::kAimPointAlong), Dn(1));
        {
            Span span;
            muls(Dn(1), Dn(1));
            add<L>(Dn(1), Dn(0));
            cmp<L>(Dn(2), Dn(0));
        }
        if (!bhi()) {
            Span span;
            move<L>(Dn(0), Dn(2));
            movea<L>(An(0), An(1));
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(3)));
    move<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(0));
    subi<W>(kFieldBehindBall, Dn(0));
    bool queue = true;
    cmp<W>(AbsW(ram::kAimPointAlong), Dn(0));
    if (!blt()) {
        cmp<W>(Disp(1, obj::kAlong), Dn(0));
        if (!blt()) {
            bool move_player = true;
            cmpi<W>(kPuntInFlight, AbsW(ram::kBallState));
            if (beq()) {
                cmpi<W>(static_cast<uint16_t>(kDeepestPunt), AbsW(ram::kAimPointAlong));
                if (blt()) queue = move_player = false;
            }
            if (move_player) {
                move<W>(AbsW(ram::kAimPointAcross), Ind(1));
                move<W>(AbsW(ram::kAimPointAlong), Dn(0));
                subi<W>(kBeyondPoint, Dn(0));
                move<W>(Dn(0), Disp(1, obj::kAlong));
            }
        }
    }
    if (queue) {
        move<W>(Disp(1, obj::kSlotOffset), Dn(0));
        {
            Span span;
            addq<W>(obj::kSlotSize, Dn(0));
            andi<W>(obj::kSlotMask, Dn(0));
        }
        move<B>(Imm(kFieldTheKick), Idx(1, obj::kQueue, Dn(0)));
        btst(Imm(obj::kBusy), Disp(1, obj::kFlagsA));
        if (beq()) {
            move<W>(Dn(0), Disp(1, obj::kSlotOffset));
            bset(Imm(obj::kSlotEntered), Disp(1, obj::kFlagsA));
        }
    }
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

}  // extern "C"
