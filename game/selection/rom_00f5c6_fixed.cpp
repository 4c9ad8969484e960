// The set-up of a play that is not chosen: ROM $0103D2-$010437.
//
// Entered from the between-play state step, whose fifteen saved registers
// are still on the stack, it gives both sides their fixed entries, lays both
// blocks out, starts the pre-snap phase and ends the state step for it.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint8_t kPreSnapBit = 3;
constexpr uint16_t kStartAgainstPad = 2;  // the pad can ask for the start itself
constexpr uint16_t kStartAgainstCpu = 35;
constexpr int16_t kBannerSpots[] = {120, 240};

}  // namespace

extern "C" {

void func_0103D2(void) {
    move<W>(AbsW(ram::kPlayClock), AbsW(ram::kSetCheckTime));
    lea(AbsW(ram::kFirstSelection), An(5));
    move<W>(Imm(ram::kFixedFirstEntry), Ind(5));
    if (bsr_w(0x0103E0, at_010448)) return;
    if (bsr_w(0x0103E4, at_01024C)) return;
    bset(Imm(kPreSnapBit), AbsW(ram::kGameState));
    lea(AbsW(ram::kSecondSelection), An(5));
    move<W>(Imm(ram::kFixedSecondEntry), Ind(5));
    if (bsr_w(0x0103F6, at_010478)) return;
    if (bsr_w(0x0103FA, at_010288)) return;
    if (bsr_w(0x0103FE, at_00FA5C)) return;
    move<W>(Imm(kStartAgainstPad), AbsW(ram::kSnapTime));
    if (jsr_l(0x010408, at_01D080)) return;
    if (!bne()) move<W>(Imm(kStartAgainstCpu), AbsW(ram::kSnapTime));
    if (jsr_l(0x010416, at_01007A)) return;
    if (jsr_l(0x01041C, at_01A806)) return;
    movem_from<L>(PostInc(7), kAllButA7);
    for (int16_t spot : kBannerSpots) {
        cmpi<W>(static_cast<uint16_t>(spot), AbsW(ram::kBallSpot));
        if (beq()) {
            jmp_l(at_01B7C4);
            return;
        }
    }
    rts();
}

}  // extern "C"
