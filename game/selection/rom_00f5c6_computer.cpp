// The computer's choice of both sides' entries: ROM $01010A-$01024B.
//
// A side's choice draws a group by weights taken from a row of its choice
// table, picked by the situation's class and column and multiplied by the
// teams' modifiers, and then an entry of the group's list by the entry
// weights of the side in possession. Some situations give a fixed entry:
// a play with fixed entries, a lead late in the game, a long way to go
// with little time.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kFixedEntriesBit = 3;  // of kPlayFlags
constexpr uint16_t kFixedFirst = 88;
constexpr uint16_t kLeadEntry = 78;
constexpr uint16_t kFixedSecond = 160;
constexpr int16_t kLateTime = 12;  // time values up to it decide by the score
constexpr int16_t kCloseDeficit = -3;
constexpr int16_t kDeepPosition = 94;
constexpr int16_t kFarPosition = 55;
constexpr int8_t kBehindClass = 6;
constexpr int8_t kDeepBehindClass = 9;
constexpr int16_t kSecondLateTime = 20;
constexpr int16_t kSecondSpotLimit = 160;
constexpr int8_t kSecondLateClass = 11;
constexpr uint16_t kPeriodOne = 1;
constexpr int8_t kFirstGroups = 12;
constexpr int8_t kSecondGroups = 18;
constexpr uint16_t kFirstRowBytes = 6;
constexpr uint16_t kSecondRowBytes = 9;
constexpr int8_t kAgainstModifiers = 6;  // team_choice_modifiers: bytes 6-14, then 15-23
constexpr int16_t kSecondModifiers = 15;

// A0 = the team_choice_modifiers of the team_record at A0.
void modifiers() {
    movea<L>(Disp(0, ram::kTeamData), An(0));
    adda<W>(Disp(0, ram::kTeamChoiceModifiers), An(0));
}

// A0 = the row of class D4 and column D0 in the table of rows of size
// bytes.
void row(uint32_t table, uint16_t size) {
    Span span;
    lsl<W>(Imm(4), Dn(4));
    add<W>(Dn(0), Dn(4));
    mulu(Imm(size), Dn(4));
    lea(AbsL(table), An(0));
    adda<L>(Dn(4), An(0));
}

// A0 = the entry list of group D0.w of the groups at table.
void group_list(uint32_t table) {
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        lea(AbsW(table), An(0));
    }
    adda<W>(Idx(0, 0, Dn(0)), An(0));
}

}  // namespace

extern "C" {

void func_01010A(void) {
    if (jsr_l(0x01010A, at_01B58A)) return;
    bool fixed = true;
    btst(Imm(kFixedEntriesBit), AbsW(ram::kPlayFlags));
    if (!beq()) {
        move<W>(Imm(kFixedFirst), Dn(5));
    } else {
        bool evaluated = false;
        cmpi<W>(static_cast<uint16_t>(kLateTime), Dn(3));
        if (bgt()) evaluated = true;
        bool by_position = true;
        if (!evaluated) {
            cmpi<W>(kPeriodOne, AbsW(ram::kPeriod));
            if (!beq()) {
                tst<W>(Dn(2));
                if (bgt()) {
                    move<W>(Imm(kLeadEntry), Dn(5));
                    by_position = false;
                } else {
                    cmpi<W>(static_cast<uint16_t>(kCloseDeficit), Dn(2));
                    if (blt()) {
                        moveq(kBehindClass, Dn(4));
                        cmpi<W>(static_cast<uint16_t>(kDeepPosition), Dn(1));
                        if (!blt()) moveq(kDeepBehindClass, Dn(4));
                        evaluated = true;
                    }
                }
            }
        }
        if (!evaluated && by_position) {
            cmpi<W>(static_cast<uint16_t>(kFarPosition), Dn(1));
            if (bgt()) {
                move<W>(Imm(kFixedFirst), Dn(5));
            } else {
                moveq(kBehindClass, Dn(4));
                evaluated = true;
            }
        }
        fixed = !evaluated;
    }
    if (!fixed) {
        row(rom::kPossessionChoiceRows, kFirstRowBytes);
        moveq(kFirstGroups, Dn(0));
        if (jsr_l(0x01017A, at_01CF22)) return;
        if (jsr_l(0x010180, at_01B562)) return;
        modifiers();
        if (jsr_l(0x01018E, at_01CF4E)) return;
        if (jsr_l(0x010194, at_01CFA8)) return;
        group_list(rom::kPossessionChoiceGroups);
        if (jsr_l(0x0101A4, at_01B42E)) return;
        if (jsr_l(0x0101AA, at_01B640)) return;
    }
    move<W>(Dn(5), AbsW(ram::kFirstSelection));

    btst(Imm(kFixedEntriesBit), AbsW(ram::kPlayFlags));
    if (!beq()) {
        move<W>(Imm(kFixedSecond), AbsW(ram::kSecondSelection));
        return rts();
    }
    if (jsr_l(0x0101C6, at_01B58A)) return;
    cmpi<W>(static_cast<uint16_t>(kSecondLateTime), Dn(3));
    if (!bgt()) {
        cmpi<W>(static_cast<uint16_t>(kSecondSpotLimit), AbsW(ram::kBallSpot));
        if (!bgt()) moveq(kSecondLateClass, Dn(4));
    }
    row(rom::kOtherSideChoiceRows, kSecondRowBytes);
    moveq(kSecondGroups, Dn(0));
    if (jsr_l(0x0101F6, at_01CF22)) return;
    if (jsr_l(0x0101FC, at_01B576)) return;
    modifiers();
    lea(Disp(0, kSecondModifiers), An(0));
    if (jsr_l(0x01020E, at_01CF4E)) return;
    if (jsr_l(0x010214, at_01B562)) return;
    modifiers();
    addq<L>(kAgainstModifiers, An(0));
    if (jsr_l(0x010224, at_01CF4E)) return;
    if (jsr_l(0x01022A, at_01CFA8)) return;
    group_list(rom::kOtherSideChoiceGroups);
    if (jsr_l(0x01023A, at_01B440)) return;
    if (jsr_l(0x010240, at_01B640)) return;
    move<W>(Dn(5), AbsW(ram::kSecondSelection));
    rts();
}

}  // extern "C"
