// The personnel update of both sides before a play: ROM $00FA5C-$00FBD1.
//
// Each side's eleven objects take on the players of the chosen entry's
// personnel list. A player who was not in the side's previous list sends
// the object's old player off; every player's ratings come from his team
// data, and a side that trails has its ratings raised by a quarter of its
// deficit, up to 15.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSaved = 0x1F7F;  // D0-D6/A0-A4
constexpr uint16_t kPlayers = 11;
constexpr uint8_t kRatingLimit = 15;
constexpr uint8_t kRangeBase = 30;
constexpr uint16_t kRaisedRatings = 5;  // +73 down to +69

// An address word through the bank rule: the word at src into An(a), via D0.
template <class Src>
void banked(const Src &src, uint32_t bound, int a) {
    moveq(0, Dn(0));
    move<W>(src, Dn(0));
    cmpi<W>(bound & 0xFFFF, Dn(0));
    if (!bcc()) addi<L>(0x10000, Dn(0));
    movea<L>(Dn(0), An(a));
}

}  // namespace

extern "C" {

// Both sides; the registers are kept.
void func_00FA5C(void) {
    movem_to<L>(kSaved, PreDec(7));
    if (jsr_l(0x00FA60, at_01B7B0)) return;
    move<W>(Dn(0), Dn(6));
    if (jsr_l(0x00FA68, at_01B784)) return;
    sub<W>(Dn(0), Dn(6));
    if (jsr_l(0x00FA70, at_01B562)) return;
    movea<L>(AbsW(ram::kFirstEntryData), An(3));
    if (bsr_w(0x00FA7A, at_00FA94)) return;
    neg<W>(Dn(6));
    if (jsr_l(0x00FA80, at_01B576)) return;
    movea<L>(AbsW(ram::kSecondEntryData), An(3));
    if (bsr_w(0x00FA8A, at_00FA94)) return;
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

// One side: team_record A0, entry data A3, D6.w = its deficit in points.
void func_00FA94(void) {
    movea<L>(An(0), An(2));
    movea<W>(Disp(0, ram::kTeamFirstObject), An(1));
    banked(Disp(2, ram::kTeamPersonnel), rom::kPersonnelBank, 4);
    banked(Ind(3), rom::kFixedLayout1, 3);
    moveq(0, Dn(0));
    move<W>(Ind(3), Dn(0));
    move<W>(Dn(0), Disp(2, ram::kTeamPersonnel));
    cmpi<W>(rom::kPersonnelBank & 0xFFFF, Dn(0));
    if (!bcc()) addi<L>(0x10000, Dn(0));
    movea<L>(Dn(0), An(3));
    moveq(kPlayers - 1, Dn(4));
    do {
        moveq(0, Dn(3));
        move<B>(PostInc(3), Dn(3));
        moveq(kPlayers - 1, Dn(5));
        do {
            cmp<B>(Idx(4, 0, Dn(5)), Dn(3));
        } while (dbcc(kEq, Dn(5)));
        if (!beq()) {
            if (jsr_l(0x00FB02, at_01B8B4)) return;
        }
        btst(Imm(1), Disp(2, ram::kTeamFlagByte));
        if (!beq()) {
            tst<W>(Dn(3));
            if (!bne()) moveq(1, Dn(3));
        }
        btst(Imm(0), Disp(2, ram::kTeamFlagByte));
        if (!beq()) {
            cmpi<W>(2, Dn(3));
            if (!bne()) moveq(3, Dn(3));
        }
        if (bsr_w(0x00FB2E, at_00FB38)) return;
    } while (dbf(Dn(4)));
    rts();
}

// Player D3.w of team_record A2 into the object at A1; A1 moves on.
void func_00FB38(void) {
    movea<L>(Disp(2, ram::kTeamData), An(0));
    adda<W>(Ind(0), An(0));
    {
        Span span;
        move<W>(Dn(3), Dn(0));
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(0));
        adda<W>(Dn(0), An(0));
        move<W>(Dn(3), Dn(2));
        lsr<W>(Imm(3), Dn(2));
        move<W>(Dn(3), Dn(0));
        andi<W>(7, Dn(0));
    }
    btst(Dn(0), Idx(2, ram::kTeamFixedPlayers, Dn(2)));
    if (!beq()) {
        move<L>(Imm(ram::kFixedPlayerValues), AbsW(ram::kFixedPlayerRecord));
        lea(AbsW(ram::kFixedPlayerRecord), An(0));
    }
    move<W>(Dn(3), Disp(1, obj::kRoster));
    move<B>(PostInc(0), Disp(1, obj::kAnnouncedByte));
    move<B>(Ind(0), Dn(0));
    andi<B>(0xF0, Dn(0));
    move<B>(Dn(0), Disp(1, obj::kMass));
    move<B>(PostInc(0), Dn(0));
    andi<B>(0x0F, Dn(0));
    move<B>(Dn(0), Disp(1, obj::kKickFactor));
    move<B>(Ind(0), Dn(0));
    lsr<B>(Imm(4), Dn(0));
    move<B>(Dn(0), Disp(1, obj::kSpeedClass));
    move<B>(PostInc(0), Dn(2));
    {
        Span span;
        andi<B>(0x0F, Dn(2));
        moveq(kRangeBase, Dn(0));
        sub<B>(Dn(2), Dn(0));
    }
    move<B>(Dn(0), Disp(1, obj::kInterval));
    move<B>(Ind(0), Dn(0));
    lsr<B>(Imm(4), Dn(0));
    move<B>(Dn(0), Disp(1, obj::kHands));
    move<B>(PostInc(0), Dn(0));
    andi<B>(0x0F, Dn(0));
    move<B>(Dn(0), Disp(1, obj::kAccuracy));
    {
        Span span;
        move<W>(Dn(6), Dn(0));
        asr<W>(Imm(2), Dn(0));
    }
    if (!ble()) {
        {
            Span span;
            lea(Disp(1, obj::kInterval + 1), An(0));  // past the ratings, raised backwards
            moveq(kRaisedRatings - 1, Dn(2));
        }
        do {
            add<B>(Dn(0), PreDec(0));
            cmpi<B>(kRatingLimit, Ind(0));
            if (!bls()) move<B>(Imm(kRatingLimit), Ind(0));
        } while (dbf(Dn(2)));
    }
    lea(Disp(1, obj::kRecordSize), An(1));
    rts();
}

}  // extern "C"
