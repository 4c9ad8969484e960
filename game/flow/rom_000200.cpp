// The reset routine: the console start-up on a cold start (VDP registers,
// the Z80 stub program, the work-RAM, CRAM and VSRAM clears, the PSG), then
// on every start the clear of the game's work RAM, the initialisation calls,
// and the season restored from battery RAM or created anew. It ends in the
// main cycle at $00EB34 and never returns.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kRoundCount = 22;

// The console start-up of a cold start.
void console_startup() {
    lea(PcDisp(rom::kStartupTable), An(5));
    movem_from<W>(PostInc(5), kD5 | kD6 | kD7);
    movem_from<L>(PostInc(5), kA0 | kA1 | kA2 | kA3 | kA4);
    move<W>(Ind(4), Dn(0));  // the VDP status
    moveq(0, Dn(0));
    movea<L>(Dn(0), An(6));
    move_to_usp(An(6));
    moveq(23, Dn(1));
    do {
        move<B>(PostInc(5), Dn(5));
        move<W>(Dn(5), Ind(4));
        add<W>(Dn(7), Dn(5));
    } while (dbf(Dn(1)));
    move<L>(PostInc(5), Ind(4));
    move<W>(Dn(0), Ind(3));
    move<W>(Dn(7), Ind(1));  // bus request
    move<W>(Dn(7), Ind(2));  // reset released
    do {
        btst(Dn(0), Ind(1));
    } while (bne());
    moveq(37, Dn(2));
    do {
        move<B>(PostInc(5), PostInc(0));
    } while (dbf(Dn(2)));
    move<W>(Dn(0), Ind(2));  // Z80 held
    move<W>(Dn(0), Ind(1));  // bus released
    move<W>(Dn(7), Ind(2));  // the stub runs
    do {
        move<L>(Dn(0), PreDec(6));
    } while (dbf(Dn(6)));
    move<L>(PostInc(5), Ind(4));
    move<L>(PostInc(5), Ind(4));
    moveq(31, Dn(3));
    do {
        move<L>(Dn(0), Ind(3));  // CRAM
    } while (dbf(Dn(3)));
    move<L>(PostInc(5), Ind(4));
    moveq(19, Dn(4));
    do {
        move<L>(Dn(0), Ind(3));  // VSRAM
    } while (dbf(Dn(4)));
    moveq(3, Dn(5));
    do {
        move<B>(PostInc(5), Disp(3, 0x11));  // PSG
    } while (dbf(Dn(5)));
    move<W>(Dn(0), Ind(2));  // Z80 held again
    movem_from<L>(Ind(6), 0x7FFF);
    move_to_sr(Imm(0x2700));
}

// Marks every fixture of the current round that has a result.
bool mark_round() {
    move<W>(AbsW(ram::kCurrentRound), Dn(0));
    if (jsr_l(0x00EB16, at_0115B8)) return true;
    lea(AbsW(ram::kFixtureStatus), An(2));
    do {
        cmpi<B>(0xFF, Ind(1));
        if (!beq()) move<B>(Imm(2), Ind(2));
        addq<L>(4, An(1));
        addq<L>(1, An(2));
        subq<W>(1, Dn(0));
    } while (bne());
    return false;
}

// The season restore; the round scan finds the first round with an
// unplayed fixture.
bool restore_season() {
    lea(AbsL(ram::kBatteryBracket), An(0));
    lea(AbsW(ram::kBracket), An(1));
    moveq(21, Dn(0));
    do {
        move<B>(Ind(0), PostInc(1));
        addq<L>(2, An(0));
    } while (dbf(Dn(0)));
    clr<W>(AbsW(ram::kCurrentRound));
    clr<L>(AbsW(ram::kFixtureStatus));
    clr<L>(AbsW(ram::kFixtureStatus + 4));
    clr<L>(AbsW(ram::kFixtureStatus + 8));
    clr<W>(AbsW(ram::kFixtureStatus + 12));
    do {
        move<W>(AbsW(ram::kCurrentRound), Dn(0));
        if (jsr_l(0x00EAEE, at_0115B8)) return true;
        do {
            cmpi<B>(0xFF, Ind(1));
            if (beq()) return mark_round();
            addq<L>(4, An(1));
            subq<W>(1, Dn(0));
        } while (bne());
        addq<W>(1, AbsW(ram::kCurrentRound));
        cmpi<W>(kRoundCount, AbsW(ram::kCurrentRound));
    } while (bne());
    return false;
}

// A new season in battery RAM.
void create_season() {
    lea(AbsL(ram::kBatteryTeamFields), An(0));
    moveq(79, Dn(0));
    static constexpr uint8_t kTeamBytes[6] = {6, 21, 38, 100, 117, 130};
    do {
        move<B>(Imm(kTeamBytes[0]), Ind(0));
        for (int32_t i = 1; i < 6; ++i) move<B>(Imm(kTeamBytes[i]), Disp(0, 2 * i));
        lea(Disp(0, 12), An(0));
    } while (dbf(Dn(0)));
    move<W>(Imm(0xFFFF), AbsW(ram::kCurrentRound));
    move<B>(Imm(0xFF), AbsL(ram::kBatterySchedule));
    lea(AbsL(ram::kBatteryResults), An(0));
    move<W>(Imm(503), Dn(0));
    do {
        move<B>(Imm(0xFF), Ind(0));
        addq<L>(2, An(0));
    } while (dbf(Dn(0)));
    lea(AbsL(ram::kBatteryBracketResults), An(0));
    lea(AbsW(ram::kBracket), An(1));
    lea(AbsL(ram::kBatteryBracket), An(2));
    moveq(21, Dn(0));
    do {
        move<B>(Imm(0xFF), Ind(0));
        move<B>(Imm(0xFE), PostInc(1));
        move<B>(Imm(0xFE), Ind(2));
        addq<L>(2, An(0));
        addq<L>(2, An(2));
    } while (dbf(Dn(0)));
    move<L>(Imm(ram::kValidSignature), Dn(0));
    lea(AbsL(ram::kBatterySignature), An(0));
    movep_to<L>(Dn(0), Disp(0, 0));
}

}  // namespace

extern "C" {

void func_000200(void) {
    // A cold start finds every port control byte still 0.
    tst<L>(AbsL(port::kPortControls));
    if (!bne()) {
        tst<W>(AbsL(port::kExpansionControl));
        if (!bne()) console_startup();
    }
    // The join of both starts.
    tst<W>(AbsL(port::kVdpControl));
    move_to_sr(Imm(0x2700));
    movea<L>(Imm(ram::kGameStackTop), An(7), kStackReset);
    lea(AbsW(ram::kClearedFieldsStart), An(0));
    seq::clear_words_below(ram::kStartupClearEnd);
    move<W>(Imm(0x8164), AbsL(port::kVdpControl));
    // PSG, driver load, pad ports, sound system, one service, set-up
    // defaults, start-up screens (SR = $2500 from there on).
    const Target init[7] = {at_0216B6, at_0254A4, at_024BA6, at_024A8A,
                            at_024CC0, at_023546, at_024014};
    for (uint32_t i = 0; i < 7; ++i)
        if (jsr_l(0x00E9F0 + 6 * i, init[i])) return;
    // The signature decides between restore and creation.
    lea(AbsL(ram::kBatterySignature), An(0));
    movep_from<L>(Disp(0, 0), Dn(0));
    cmpi<L>(ram::kValidSignature, Dn(0));
    if (beq()) {
        if (restore_season()) return;
    } else {
        create_season();
    }
    return jmp_l(at_00EB34);
}

}  // extern "C"
