// The team records of a game and the set-up defaults: ROM $023484-$023571.
//
// Both team_records are filled from the two team numbers of the set-up,
// the team_table, six battery-RAM bytes per team and the controller sides;
// flag bits of +102 are only ever set here. The defaults of the eight
// setup_settings words stand right behind their copier, the last of them
// being the first instruction word of the screen-script engine.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int32_t kNumber = 86, kData = 88, kFlags = 102, kBattery = 76;

}  // namespace

extern "C" {

void func_023484(void) {
    move<W>(AbsW(ram::kSetupTeam1), AbsW(ram::kTeamNumberSide1));
    move<W>(AbsW(ram::kSetupTeam2), AbsW(ram::kTeamNumberSide2));
    if (bsr_w(0x023490, at_02351C)) return;
    lea(AbsW(ram::kTeamRecordSide1), An(2));
    if (bsr_w(0x023498, at_0234C2)) return;
    lea(Disp(2, ram::kTeamRecordSize), An(2));
    if (bsr_w(0x0234A0, at_0234C2)) return;
    if (jsr_l(0x0234A4, at_01D088)) return;  // a controller on side 1?
    if (!beq()) bset(Imm(4), AbsW(ram::kTeamFlags1));
    if (jsr_l(0x0234B2, at_01D058)) return;  // a controller on side 2?
    if (!beq()) bset(Imm(4), AbsW(ram::kTeamFlags2));
    rts();
}

// The record at A2: bits 2 and 3, the team's battery values, and bit 5
// when the flag byte its data points at has bit 7 set.
void func_0234C2(void) {
    bset(Imm(2), Disp(2, kFlags));
    bset(Imm(3), Disp(2, kFlags));
    move<L>(Dn(0), PreDec(7));
    move<W>(Disp(2, kNumber), Dn(0));
    mulu(Imm(12), Dn(0));
    lea(AbsL(ram::kBatteryTeamFields), An(0));
    adda<L>(Dn(0), An(0));
    move<B>(Disp(0, 0), Disp(2, kBattery));
    move<B>(Disp(0, 2), Disp(2, kBattery + 1));
    move<B>(Disp(0, 4), Disp(2, kBattery + 2));
    move<B>(Disp(0, 6), Disp(2, kBattery + 3));
    move<B>(Disp(0, 8), Disp(2, kBattery + 4));
    move<B>(Disp(0, 10), Disp(2, kBattery + 5));
    move<L>(PostInc(7), Dn(0));
    movea<L>(Disp(2, kData), An(0));
    adda<W>(Disp(0, 4), An(0));
    btst(Imm(7), Ind(0));
    if (!beq()) bset(Imm(5), Disp(2, kFlags));
    rts();
}

// Team data and first field object of both records; the number is a
// signed word index once shifted.
void func_02351C(void) {
    lea(AbsW(rom::kTeamTable), An(0));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    move<L>(Idx(0, 0, Dn(0)), AbsW(ram::kTeamData1));
    move<W>(Imm(ram::kFieldObjects & 0xFFFF), AbsW(ram::kFirstObject1));
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    move<L>(Idx(0, 0, Dn(0)), AbsW(ram::kTeamData2));
    move<W>(Imm(ram::kSecondTeamObjects & 0xFFFF), AbsW(ram::kFirstObject2));
    rts();
}

// A player's game, and the set-up defaults in ROM order.
void func_023546(void) {
    move<B>(Imm(0xFF), AbsW(ram::kPlayerGameFlag));
    lea(AbsL(rom::kSetupDefaults), An(1));
    lea(AbsW(ram::kSetupSettings), An(0));
    move<W>(Imm(7), Dn(0));
    do {
        move<W>(PostInc(1), PostInc(0));
    } while (dbf(Dn(0)));
    rts();
}

}  // extern "C"
