// The change of possession: ROM $01B910-$01B9E1.
//
// Field positions are relative to the side with the ball, so a change of
// possession turns the whole scene half a turn: every position along and
// across the field changes sign, headings turn by four steps and the camera
// moves to the mirrored place. The display is held meanwhile, and the word
// of display flags comes back exactly as it was at entry.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kObjectCount = 24;
constexpr uint16_t kScrollRedraw = 20000;  // a value the scroll word never takes
constexpr int16_t kCameraShift = 60;
constexpr int16_t kCameraLowest = -496;

}  // namespace

extern "C" {

// Change of possession; every register is kept.
void func_01B910(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    move<W>(AbsW(ram::kDisplayFlags), PreDec(7));
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    bchg(Imm(1), AbsW(ram::kGameState));
    neg<W>(AbsW(ram::kBallSpot));
    neg<W>(AbsW(ram::kBallSpotAcross));
    neg<W>(AbsW(ram::kFirstDownLine));
    neg<W>(AbsW(ram::kPlayEndSpot));
    neg<W>(AbsW(ram::kDeadBallSpot));
    neg<W>(AbsW(ram::kPlayPosition));
    if (bsr_w(0x01B93A, at_01B950)) return;
    move<W>(Imm(kScrollRedraw), AbsW(ram::kScrollFillPosition));
    move<W>(PostInc(7), AbsW(ram::kDisplayFlags));
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// Turns the 24 field objects and the camera, then orders the objects anew.
void func_01B950(void) {
    bchg(Imm(6), AbsW(ram::kGameState));
    {
        Span span;
        lea(AbsW(ram::kFieldObjects), An(0));
        moveq(kObjectCount - 1, Dn(0));
    }
    do {
        neg<L>(Ind(0));
        neg<W>(Disp(0, 44));
        neg<L>(Disp(0, 36));
        neg<W>(Disp(0, 46));
        neg<W>(Disp(0, 50));
        neg<W>(Disp(0, 52));
        neg<W>(Disp(0, 106));
        neg<W>(Disp(0, 108));
        neg<W>(Disp(0, 110));
        neg<W>(Disp(0, 112));
        bchg(Imm(2), Disp(0, 118));
        eori<W>(4, Disp(0, 28));
        andi<W>(7, Disp(0, 28));
        bclr(Imm(5), Disp(0, 66));
        cmpa<W>(Imm(ram::kSecondTeamObjects & 0xFFFF), An(0));
        if (!bcc()) {
            // The first team's players: theirs while the bit is clear.
            btst(Imm(1), AbsW(ram::kGameState));
            if (beq()) {
                bset(Imm(5), Disp(0, 66));
                bra();
            }
        } else {
            btst(Imm(1), AbsW(ram::kGameState));
            if (!beq()) bset(Imm(5), Disp(0, 66));
        }
        adda<W>(Imm(obj::kRecordSize), An(0));
    } while (dbf(Dn(0)));
    neg<W>(AbsW(ram::kAcrossScroll));
    neg<W>(AbsW(ram::kAlongScroll));
    subi<W>(kCameraShift, AbsW(ram::kAlongScroll));
    cmpi<W>(static_cast<uint16_t>(kCameraLowest), AbsW(ram::kAlongScroll));
    if (!bgt()) move<W>(Imm(static_cast<uint16_t>(kCameraLowest)), AbsW(ram::kAlongScroll));
    bra_to(at_022E2A);
}

}  // extern "C"
