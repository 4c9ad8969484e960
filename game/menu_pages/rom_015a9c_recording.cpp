// The per-frame recording: one 132-byte record per game step in a ring of
// 340 at the start of work RAM, with the step's state bytes, its sound and
// the packed positions of the 24 field objects. Only the write pointer and
// the wrapped flag say which records are valid.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kRecordingHeld = 2;  // bit of kRecordingFlags
constexpr uint8_t kRecordingWrapped = 4;
constexpr uint8_t kSoundSeen = 7;  // bit of the sound byte: nothing new since the last record
constexpr uint32_t kRecordSize = 132;
constexpr int16_t kRecordedByte = 41;  // object bytes the recording copies
constexpr int16_t kCopiedByte1 = 25;
constexpr int16_t kCopiedByte2 = 27;
constexpr int16_t kKeepingByte = 120;

}  // namespace

extern "C" {

// Empties the recording (the record area itself is left as it is).
void func_0175DC(void) {
    bclr(Imm(kRecordingWrapped), AbsW(ram::kRecordingFlags));
    bclr(Imm(kRecordingHeld), AbsW(ram::kRecordingFlags));
    move<W>(Imm(0xFFFF), AbsW(ram::kRecordedSoundNumber));
    move<L>(Imm(ram::kRecordArea), AbsW(ram::kRecordPointer));
    lea(AbsW(ram::kFieldObjects), An(0));
    moveq(21, Dn(0));
    do {
        move<B>(Disp(0, obj::kAnnouncedByte), Disp(0, kKeepingByte));
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(0)));
    rts();
}

// Z set while nothing has been recorded since the last reset.
void func_01760C(void) {
    cmpi<L>(ram::kRecordArea, AbsW(ram::kRecordPointer));
    if (bne()) return rts();
    btst(Imm(kRecordingWrapped), AbsW(ram::kRecordingFlags));
    rts();
}

// Appends the step's record; D7.b is the number of frames the step covers.
void func_017620(void) {
    btst(Imm(kRecordingHeld), AbsW(ram::kRecordingFlags));
    if (bne()) return rts();
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (bne()) return rts();
    move<W>(AbsW(ram::kFirstDownMark), AbsW(ram::kRecordCopies));
    move<W>(AbsW(ram::kTenYardMark), AbsW(ram::kRecordCopies + 2));
    move<W>(AbsW(ram::kSpotMark), AbsW(ram::kRecordCopies + 4));
    move<W>(AbsW(ram::kViewSpot), AbsW(ram::kRecordCopies + 6));
    movea<L>(AbsW(ram::kRecordPointer), An(0));
    move<B>(AbsW(ram::kBallObject + kRecordedByte), PostInc(0));
    move<B>(AbsW(ram::kFollowerObject + kRecordedByte), PostInc(0));
    move<B>(AbsW(ram::kGameState), PostInc(0));
    move<B>(Dn(7), PostInc(0));
    move<B>(AbsW(ram::kRecordedSoundByte), PostInc(0));
    move<B>(AbsW(ram::kMarkerSlots), PostInc(0));
    move<B>(AbsW(ram::kMarkerSlots + 2), PostInc(0));
    move<B>(AbsW(ram::kMarkerSlots + 4), PostInc(0));
    move<B>(AbsW(ram::kMarkerSlots + 6), PostInc(0));
    move<B>(AbsW(ram::kMarkerSlots + 8), PostInc(0));
    move<W>(AbsW(ram::kCrowdPhase), PostInc(0));
    lea(AbsW(ram::kFieldObjects), An(3));
    moveq(23, Dn(0));
    do {
        // 10 bits across, 11 bits along, 3 bits of the facing, in 24 bits.
        moveq(0, Dn(1));
        move<W>(Disp(3, obj::kAlong), Dn(1));
        andi<W>(0x07FF, Dn(1));
        ror<L>(Imm(5), Dn(1));
        move<W>(Disp(3, obj::kAcross), Dn(2));
        lsl<W>(Imm(6), Dn(2));
        or_<W>(Dn(2), Dn(1));
        move<L>(Dn(1), AbsW(ram::kRecordPacking));
        move<B>(AbsW(ram::kRecordPacking + 2), PostInc(0));
        move<B>(Dn(1), PostInc(0));
        move<W>(Disp(3, obj::kFacing), Dn(2));
        andi<W>(7, Dn(2));
        or_<B>(AbsW(ram::kRecordPacking), Dn(2));
        move<B>(Dn(2), PostInc(0));
        move<B>(Disp(3, kCopiedByte1), PostInc(0));
        move<B>(Disp(3, kCopiedByte2), PostInc(0));
        lea(Disp(3, obj::kRecordSize), An(3));
    } while (dbf(Dn(0)));
    bset(Imm(kSoundSeen), AbsW(ram::kRecordedSoundByte));
    addi<L>(kRecordSize, AbsW(ram::kRecordPointer));
    cmpi<L>(ram::kRecordAreaEnd, AbsW(ram::kRecordPointer));
    if (bne()) return rts();
    bset(Imm(kRecordingWrapped), AbsW(ram::kRecordingFlags));
    move<L>(Imm(ram::kRecordArea), AbsW(ram::kRecordPointer));
    rts();
}

}  // extern "C"
