// The behaviour queues of a block of eleven players and the goal-line run
// entry: ROM $01B674-$01B763 and $01B8B4-$01B90F.
//
// A play entry's byte list holds, for each player in turn, a run of
// four-byte items ended by a negative byte. The routine writes each run into
// the player's queue (behind an optional leading item {21, D4}), closes the
// queue with a zero long and marks the players the list singles out.
//
// The queue has eight slots (+74..+105) and nothing here checks a run
// against them: the ROM's lists fit, and a longer one writes on into the
// record's later fields through the bus, as on the console.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSavedRegisters = 0x0F3F;  // D0-D5, A0-A3
constexpr uint16_t kBlockPlayers = 11;
constexpr uint8_t kLeadingBehaviour = 21;
constexpr uint8_t kMarkOfBall = 6;
constexpr uint8_t kPartnerBehaviour = 5;
constexpr uint8_t kMarkedBehaviour = 17;
constexpr uint8_t kKickBehaviours[] = {16, 28, 18};
constexpr uint8_t kKeepPlayerMark = 0x20;   // +67: only bit 5 survives the start
constexpr uint8_t kClearHeldBits = 0xCB;    // +66: bits 2, 4 and 5 cleared
constexpr uint8_t kClearQueueMarks = 0xDA;  // +67: bits 0, 2 and 5 cleared
constexpr uint16_t kGoalRunSaved = 0x010C;  // D2-D3, A0
constexpr int8_t kLastSlot = 28;
constexpr uint8_t kRunToPoint = 1;
constexpr int16_t kGoalLine = 400;
constexpr uint16_t kLastFirstTeamPlayer = 10;

}  // namespace

extern "C" {

// A3 = first player of the block, A0 = its list, D4.w = parameter of a
// leading behaviour 21 (0: none), D5.b = bits for +66 of every player.
void func_01B674(void) {
    movem_to<L>(kSavedRegisters, PreDec(7));
    {
        Span span;
        movea<L>(An(3), An(1));
        moveq(kBlockPlayers - 1, Dn(2));
    }
    do {
        andi<B>(kKeepPlayerMark, Disp(1, 67));
        adda<W>(Imm(obj::kRecordSize), An(1));
    } while (dbf(Dn(2)));
    {
        Span span;
        movea<L>(An(3), An(1));
        moveq(0, Dn(1));
        moveq(kBlockPlayers - 1, Dn(2));
    }
    do {
        tst<W>(Dn(4));
        if (!beq()) {
            move<B>(Imm(kLeadingBehaviour), Idx(3, 74, Dn(1)));
            move<B>(Dn(4), Idx(3, 75, Dn(1)));
            addq<W>(4, Dn(1));
        }
        for (;;) {
            move<B>(PostInc(0), Dn(0));
            if (bmi()) break;
            cmpi<B>(kMarkOfBall, Dn(0));
            if (beq()) move<W>(Disp(3, 56), AbsW(ram::kMarkedPlayer));
            cmpi<B>(kPartnerBehaviour, Dn(0));
            if (beq()) {
                bset(Imm(6), Disp(3, 67));
                move<B>(Ind(0), Dn(3));
                {
                    Span span;
                    ext<W>(Dn(3));
                    lsl<W>(Imm(7), Dn(3));
                }
                bset(Imm(6), Idx(1, 67, Dn(3)));
            }
            bool kick = false;
            for (uint8_t k : kKickBehaviours) {
                cmpi<B>(k, Dn(0));
                if (beq()) {
                    kick = true;
                    break;
                }
            }
            if (kick) {
                bset(Imm(7), Disp(3, 67));
                bset(Imm(1), AbsW(ram::kMenuFlags));
            }
            cmpi<B>(kMarkedBehaviour, Dn(0));
            if (beq()) bset(Imm(6), Disp(3, 67));
            move<B>(Dn(0), Idx(3, 74, Dn(1)));
            move<B>(PostInc(0), Idx(3, 75, Dn(1)));
            move<B>(PostInc(0), Idx(3, 76, Dn(1)));
            move<B>(PostInc(0), Idx(3, 77, Dn(1)));
            addq<W>(4, Dn(1));
            bra();
        }
        andi<B>(kClearHeldBits, Disp(3, 66));
        bset(Imm(1), Disp(3, 66));
        or_<B>(Dn(5), Disp(3, 66));
        clr<L>(Idx(3, 74, Dn(1)));
        clr<W>(Disp(3, 64));
        clr<W>(Disp(3, 62));
        andi<B>(kClearQueueMarks, Disp(3, 67));
        if (jsr_l(0x01B74C, at_01FB8A)) return;
        {
            Span span;
            moveq(0, Dn(1));
            adda<W>(Imm(obj::kRecordSize), An(3));
        }
    } while (dbf(Dn(2)));
    movem_from<L>(PostInc(7), kSavedRegisters);
    rts();
}

}  // extern "C"

extern "C" {

// A new current behaviour for the object at A1: a run to its team's goal
// line at its present place across the field. Outside the between-play
// phase only.
void func_01B8B4(void) {
    btst(Imm(2), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    movem_to<L>(kGoalRunSaved, PreDec(7));
    moveq(kLastSlot, Dn(2));
    move<W>(Dn(2), Disp(1, 64));
    bset(Imm(1), Disp(1, 66));
    move<B>(Imm(kRunToPoint), Idx(1, 74, Dn(2)));
    move<W>(Imm(kGoalLine), Dn(3));
    cmpi<W>(kLastFirstTeamPlayer, Disp(1, 56));
    if (bhi()) move<W>(Imm(static_cast<uint16_t>(-kGoalLine)), Dn(3));
    btst(Imm(6), AbsW(ram::kGameState));
    if (!beq()) neg<W>(Dn(3));
    move<B>(Dn(3), Idx(1, 75, Dn(2)));
    {
        Span span;
        lsl<W>(Imm(4), Dn(3));
        andi<W>(0xF000, Dn(3));
    }
    move<W>(Dn(3), Idx(1, 76, Dn(2)));
    move<W>(Disp(1, 36), Dn(3));
    andi<W>(0x0FFF, Dn(3));
    or_<W>(Dn(3), Idx(1, 76, Dn(2)));
    movem_from<L>(PostInc(7), kGoalRunSaved);
    rts();
}

}  // extern "C"
