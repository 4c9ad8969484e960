// The snap readiness test and the bare return the selection routines branch
// to: ROM $00F9DE-$00FA3F and $00F79C.
//
// The play may start once the ball lies ready and at most one player of the
// side without the ball still runs a behaviour; a play with fixed entries
// also waits for every player of the side with the ball. Three layouts played
// from a pad, and a fixed-entry play against a pad, clear the two meter words
// and ask the menu for its reset.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBallReady = 0xFFFF;
constexpr uint16_t kBusyAllowed = 1;  // players of the other side still running a behaviour
constexpr uint8_t kFixedEntryBit = 4;
constexpr uint8_t kMenuResetBit = 2;
constexpr uint16_t kResetLayouts[] = {0xD220, 0xD1C6, 0xD27A};

void reset_and_go() {
    clr<W>(AbsW(ram::kGaugeLevel));
    clr<W>(AbsW(ram::kGaugeOffset));
    bset(Imm(kMenuResetBit), AbsW(ram::kMenuFlags));
    clr<W>(Dn(0));
    rts();
}

}  // namespace

extern "C" {

// Returns from the routine that branched here, flags as they stand.
void func_00F79C(void) { rts(); }

// May the play start now? Z set: yes.
void func_00F9DE(void) {
    cmpi<W>(kBallReady, AbsW(ram::kBallState));
    if (b_to(kNe, at_00F79C)) return;
    if (jsr_l(0x00F9EA, at_01A2B6)) return;
    cmpi<W>(kBusyAllowed, Dn(2));
    if (b_to(kGt, at_00F79C)) return;
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!beq()) {
        if (jsr_l(0x00FA02, at_01A2E4)) return;
        if (b_to(kNe, at_00F79C)) return;
        if (jsr_l(0x00FA0C, at_01D080)) return;
        if (b_to(kEq, at_00F79C)) return;
        bra();
        reset_and_go();
        return;
    }
    if (jsr_l(0x00FA18, at_01D04E)) return;
    if (b_to(kEq, at_00F79C)) return;
    movea<L>(AbsW(ram::kFirstEntryData), An(0));
    for (uint16_t layout : kResetLayouts) {
        cmpi<W>(layout, Ind(0));
        if (beq()) {
            reset_and_go();
            return;
        }
    }
    clr<W>(Dn(0));
    rts();
}

}  // extern "C"
