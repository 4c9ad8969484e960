// The line markers on both sidelines: ROM $021E6E-$021EED.
//
// The three markers (ten yards behind the line to gain, the line of
// scrimmage, the line to gain) are drawn twice each: at their own across
// position and mirrored on the other side of the field.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int32_t kRecordSize = 44;
constexpr uint32_t kRearMarker = ram::kLineMarkers;  // positioned_display_record 7
constexpr uint32_t kToGainMarker = ram::kLineMarkers + 2 * kRecordSize;  // and 9
constexpr uint32_t kRearAlong = kRearMarker + 36;                        // the markers' along words
constexpr uint32_t kScrimmageAlong = kRearMarker + kRecordSize + 36;
constexpr uint32_t kToGainAlong = kToGainMarker + 36;
constexpr uint16_t kFlipH = 0x0800;

}  // namespace

extern "C" {

// While bit 6 of the game state is set the markers stand at their along
// positions negated; the words are put back afterwards.
void func_021E6E(void) {
    btst(Imm(6), AbsW(ram::kGameState));
    if (b_to(kEq, at_021E96)) return;
    neg<W>(AbsW(kToGainAlong));
    neg<W>(AbsW(kScrimmageAlong));
    neg<W>(AbsW(kRearAlong));
    if (bsr_w(0x021E84, at_021E96)) return;
    neg<W>(AbsW(kToGainAlong));
    neg<W>(AbsW(kScrimmageAlong));
    neg<W>(AbsW(kRearAlong));
    rts();
}

// Both copies of each marker; in the reversed view the flip is toggled for
// both and the markers go from the line to gain back.
void func_021E96(void) {
    moveq(2, Dn(4));
    btst(Imm(3), AbsW(ram::kViewFlags));
    if (!bne()) {
        lea(AbsW(kRearMarker), An(3));
        do {
            if (bsr_w(0x021EA4, at_022EFC)) return;
            neg<W>(Ind(3));
            eori<W>(kFlipH, Disp(3, 4));
            if (bsr_w(0x021EB0, at_022EFC)) return;
            neg<W>(Ind(3));
            eori<W>(kFlipH, Disp(3, 4));
            lea(Disp(3, kRecordSize), An(3));
        } while (dbf(Dn(4)));
        return rts();
    }
    lea(AbsW(kToGainMarker), An(3));
    do {
        eori<W>(kFlipH, Disp(3, 4));
        if (bsr_w(0x021ED0, at_022EFC)) return;
        neg<W>(Ind(3));
        eori<W>(kFlipH, Disp(3, 4));
        if (bsr_w(0x021EDC, at_022EFC)) return;
        neg<W>(Ind(3));
        lea(Disp(3, -kRecordSize), An(3));
    } while (dbf(Dn(4)));
    rts();
}

}  // extern "C"
