// The end of a period: ROM $017798-$017967.
//
// After the second period, or after the fourth with the points level, the
// game goes on: the interval screen, then the main loop again. Otherwise
// the game is over: the round's other fixtures are finished, the game's
// result goes into the season, the winner's controller sees the
// presentation after the final, the interval screen closes the game, the
// season moves on once the whole round has its results, and the main cycle
// starts again.
#include <initializer_list>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSecondPeriodOver = 2;
constexpr uint16_t kGameOver = 5;
constexpr uint16_t kFinal = 21;
constexpr uint16_t kRoundsInSeason = 22;
constexpr uint8_t kResultIn = 2;
constexpr uint16_t kFirstSide = 1;
constexpr uint16_t kSecondSide = 2;

}  // namespace

extern "C" {

void func_017798(void) {
    if (jsr_l(0x017798, at_0216B6)) return;
    cmpi<W>(kSecondPeriodOver, AbsW(ram::kPeriod));
    if (!beq()) {
        cmpi<W>(kGameOver, AbsW(ram::kPeriod));
        bool over = !bcs();
        if (!over) {
            if (jsr_l(0x0177B0, at_01B764)) return;
            tst<W>(Dn(0));
            over = !beq();
        }
        if (over) {
            if (jsr_l(0x0177BA, at_01373C)) return;
            // The game's result. At round 22 every round is played and the
            // located score area would lie in the team fields of the
            // battery store: nothing is booked then.
            tst<W>(AbsW(ram::kSetupMode));
            if (!beq()) {
                tst<W>(AbsW(ram::kCurrentRound));
                if (!bmi()) {
                    move<W>(AbsW(ram::kCurrentRound), Dn(0));
                    cmpi<W>(kRoundsInSeason, Dn(0));
                    if (bcs()) {
                        if (jsr_l(0x0177DA, at_0115B8)) return;
                        move<W>(AbsW(ram::kDecidedFixture), Dn(0));
                        adda<W>(Dn(0), An(1));
                        adda<W>(Dn(0), An(1));
                        adda<W>(Dn(0), An(1));
                        adda<W>(Dn(0), An(1));
                        if (jsr_l(0x0177EC, at_011002)) return;
                        move<B>(Dn(0), Ind(1));
                        if (jsr_l(0x0177F4, at_010FF2)) return;
                        move<B>(Dn(0), Disp(1, 2));
                        lea(AbsW(ram::kFixtureStatus), An(0));
                        move<W>(AbsW(ram::kDecidedFixture), Dn(0));
                        move<B>(Imm(kResultIn), Idx(0, 0, Dn(0)));
                    }
                }
            }
            // The final: the presentation for a controller of the winner.
            tst<W>(AbsW(ram::kSetupMode));
            if (!beq()) {
                cmpi<W>(kFinal, AbsW(ram::kCurrentRound));
                if (beq()) {
                    move<W>(Imm(kFirstSide), Dn(1));
                    if (jsr_l(0x01782A, at_011002)) return;
                    move<B>(Dn(0), Dn(2));
                    if (jsr_l(0x017832, at_010FF2)) return;
                    cmp<B>(Dn(2), Dn(0));
                    if (bcs()) move<W>(Imm(kSecondSide), Dn(1));
                    bool winner = false;
                    for (uint32_t side : {ram::kControllerSide0, ram::kControllerSide1,
                                          ram::kControllerSide2, ram::kControllerSide3}) {
                        cmp<W>(AbsW(side), Dn(1));
                        if (beq()) {
                            winner = true;
                            break;
                        }
                    }
                    if (winner) {
                        if (jsr_l(0x01785C, at_0239CA)) return;
                    }
                }
            }
            move<W>(Imm(kGameOver), AbsW(ram::kPeriod));
            if (jsr_l(0x017868, at_019752)) return;
            tst<W>(AbsW(ram::kSetupMode));
            if (!beq()) {
                move<W>(AbsW(ram::kCurrentRound), Dn(0));
                if (jsr_l(0x017878, at_0115B8)) return;
                lea(AbsW(ram::kFixtureStatus), An(0));
                subq<W>(1, Dn(0));
                bool complete = true;
                do {
                    cmpi<B>(kResultIn, PostInc(0));
                    if (bne()) {
                        complete = false;
                        break;
                    }
                } while (dbf(Dn(0)));
                if (complete) {
                    clr<L>(AbsW(ram::kFixtureStatus));
                    clr<L>(AbsW(ram::kFixtureStatus + 4));
                    clr<L>(AbsW(ram::kFixtureStatus + 8));
                    clr<W>(AbsW(ram::kFixtureStatus + 12));
                    if (jsr_l(0x0178A2, at_0110DE)) return;
                }
            }
            return bra_to(at_019FB6);
        }
    }
    // The game goes on.
    if (jsr_l(0x0178AC, at_019752)) return;
    clr<W>(AbsW(ram::kBallState));
    jmp_l(at_00EB92);
}

}  // extern "C"
