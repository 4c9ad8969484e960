// The quick set-up of the between-play step: ROM $01B452-$01B4B7.
//
// While the clock runs the side in possession can hold a button to skip
// the selection: the formations are laid out again at once from the entry
// data in place (or a fixed entry), the field markers move, and the other
// side gets a random pending entry. The hook ends the between-play step's
// run with that step's own saved registers.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint32_t kFixedEntryData = 0x0000730E;
constexpr uint16_t kMarkerBehind = 80;  // ten yards behind the line to gain
constexpr uint16_t kPendingEntries = 24;
constexpr uint16_t kFirstPendingEntry = 94;

}  // namespace

extern "C" {

// With the fixed entry data for the side in possession.
void func_01B452(void) {
    move<L>(Imm(kFixedEntryData), AbsW(ram::kFirstEntryData));
    fall_to(at_01B45A);
}

// The formations again, the markers, and a pending entry for the defence.
void func_01B45A(void) {
    move<W>(AbsW(ram::kFirstDownLine), Dn(0));
    move<W>(Dn(0), AbsW(ram::kFirstDownMarker));
    subi<W>(kMarkerBehind, Dn(0));
    move<W>(Dn(0), AbsW(ram::kBehindMarker));
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    move<W>(Dn(0), AbsW(ram::kBallLineMarker));
    btst(Imm(6), AbsW(ram::kGameState));
    if (!beq()) {
        neg<W>(AbsW(ram::kFirstDownMarker));
        neg<W>(AbsW(ram::kBehindMarker));
        neg<W>(AbsW(ram::kBallLineMarker));
    }
    if (jsr_l(0x01B488, at_01024C)) return;
    if (jsr_l(0x01B48E, at_010288)) return;
    if (jsr_l(0x01B494, at_01007A)) return;
    if (bsr_w(0x01B49A, at_01A806)) return;
    bset(Imm(3), AbsW(ram::kGameState));
    move<W>(Imm(kPendingEntries), Dn(0));
    if (jsr_l(0x01B4A8, at_01C09C)) return;
    addi<W>(kFirstPendingEntry, Dn(0));
    move<W>(Dn(0), AbsW(ram::kPendingSecondEntry));
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

}  // extern "C"
