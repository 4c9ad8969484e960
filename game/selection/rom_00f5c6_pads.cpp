// The pads before the snap: ROM $00F79E-$00F7D7 and $00FCDE-$00FF12.
//
// A pad of the side with the ball may move one player, ask for the start,
// or open a window of 256 frames for a late change of its entry; a pad of
// the other side may move its player, start its side's behaviours early, or
// change its entry within 240 frames. In a play with fixed entries the other
// side asks for the start and the late changes come from fixed lists.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kPossessionBit = 1;
constexpr uint8_t kFixedEntryBit = 4;
constexpr uint8_t kNoWindowBit = 3;    // of kPlayFlags
constexpr uint8_t kMenuResetBit = 2;   // of kMenuFlags
constexpr uint8_t kEarlyListsBit = 6;  // of kMenuFlags
constexpr uint8_t kLeftBit = 2;        // pad bits newly pressed
constexpr uint8_t kRightBit = 3;
constexpr uint8_t kSwitchBit = 4;
constexpr uint8_t kStartBit = 5;
constexpr uint8_t kWindowBit = 6;
constexpr uint16_t kWindow1 = 256;
constexpr uint16_t kWindow2 = 240;
constexpr uint16_t kOtherBlock = 11;
constexpr uint16_t kBlockBytes = 11 * 128;
constexpr int8_t kStep = 13;
constexpr int16_t kStepBack = 30;
constexpr uint32_t kStanceSlot = 0x03010000;
constexpr uint16_t kStandTimer = 2;
constexpr uint16_t kSoundTimer = 60;
constexpr uint16_t kSwitchSound = 15;
constexpr int8_t kReadyAnimation = 14;
constexpr uint16_t kFixedClock = 40;
constexpr int16_t kLateSpot = 232;
constexpr int16_t kHeldDirections = 8;  // held bits below it: directions only

// The late-change index of the bits newly pressed in D1 into D0: bit 6
// gives 0, bit 4 gives 1, bit 5 gives 2. False when none is pressed.
bool late_choice() {
    moveq(0, Dn(0));
    btst(Imm(kWindowBit), Dn(1));
    if (!beq()) return true;
    moveq(1, Dn(0));
    btst(Imm(kSwitchBit), Dn(1));
    if (!beq()) return true;
    moveq(2, Dn(0));
    btst(Imm(kStartBit), Dn(1));
    return !beq();
}

// A0 = the pad's word of controller_objects.
void pad_object_word() {
    Span span;
    lea(AbsW(ram::kControlledObjects), An(0));
    adda<W>(Dn(4), An(0));
    adda<W>(Dn(4), An(0));
}

// Z set when the word at A0 is 0 or 11, the first object of a block.
bool steers_first_object() {
    tst<W>(Ind(0));
    if (beq()) return true;
    cmpi<W>(kOtherBlock, Ind(0));
    return beq();
}

}  // namespace

extern "C" {

// The other side's behaviour lists started before the snap, once a phase.
void func_00F79E(void) {
    tst<W>(AbsW(ram::kSetCheckTime));
    if (b_to(kPl, at_00F79C)) return;
    bset(Imm(kEarlyListsBit), AbsW(ram::kMenuFlags));
    if (b_to(kNe, at_00F79C)) return;
    move<L>(An(3), PreDec(7));
    {
        Span span;
        moveq(0, Dn(5));
        moveq(0, Dn(4));
    }
    movea<L>(AbsW(ram::kSecondEntryData), An(0));
    addq<L>(2, An(0));
    lea(AbsW(ram::kFieldObjects), An(3));
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!bne()) adda<W>(Imm(kBlockBytes), An(3));
    if (jsr_l(0x00F7CC, at_01B674)) return;
    movea<L>(PostInc(7), An(3));
    rts();
}

// A pad of the side in possession.
void func_00FCDE(void) {
    pad_object_word();
    if (!steers_first_object()) {
        btst(Imm(kSwitchBit), Dn(1));
        if (b_to(kEq, at_00F79C)) return;
        jmp_l(at_01A1A2);
        return;
    }
    if (bsr_w(0x00FD04, at_00FDFE)) return;
    tst<W>(AbsW(ram::kSelectionCountdownA));
    if (!beq()) {
        subq<W>(1, AbsW(ram::kSelectionCountdownA));
        if (!late_choice()) return rts();
        clr<W>(AbsW(ram::kSelectionCountdownA));
        btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
        if (!bne()) {
            bclr(Imm(kMenuResetBit), AbsW(ram::kMenuFlags));
            if (jsr_l(0x00FD5C, at_01B562)) return;
            move<W>(Dn(0), Dn(1));
            moveq(0, Dn(0));
            move<B>(Idx(0, ram::kLateEntries1, Dn(1)), Dn(0));
        } else {
            add<W>(Dn(0), Dn(0));
            lea(AbsL(rom::kFixedLateEntries1), An(1));
            move<W>(Idx(1, 0, Dn(0)), Dn(0));
        }
        move<W>(Dn(0), AbsW(ram::kFirstSelection));
        if (jsr_l(0x00FD68, at_010448)) return;
        jmp_l(at_01024C);
        return;
    }
    bool open_window = true;
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!bne()) {
        btst(Imm(kStartBit), Dn(1));
        if (!beq()) {
            jmp_l(at_01A218);
            return;
        }
        tst<W>(AbsW(ram::kSetCheckTime));
        if (bpl()) open_window = false;
    }
    if (open_window) {
        btst(Imm(kNoWindowBit), AbsW(ram::kPlayFlags));
        if (!bne()) {
            btst(Imm(kWindowBit), Dn(1));
            if (!beq()) {
                move<W>(Imm(kWindow1), AbsW(ram::kSelectionCountdownA));
                btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
                if (b_to(kNe, at_00F79C)) return;
                move<W>(Imm(kStandTimer), AbsW(ram::kAmbientSoundTimer));
                move<L>(An(3), PreDec(7));
                move<W>(Ind(0), Dn(1));
                seq::object_record(1, 3);
                clr<W>(Disp(3, 28));
                move<B>(Imm(0xFF), Disp(3, 24));
                moveq(kReadyAnimation, Dn(0));
                if (jsr_l(0x00FDD0, at_01D92E)) return;
                movea<L>(PostInc(7), An(3));
                rts();
                return;
            }
        }
    }
    btst(Imm(kSwitchBit), Dn(1));
    if (b_to(kEq, at_00F79C)) return;
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (b_to(kNe, at_00F79C)) return;
    move<W>(Imm(kSoundTimer), AbsW(ram::kAmbientSoundTimer));
    move<W>(Imm(kSwitchSound), PreDec(7));
    if (jsr_l(0x00FDF6, at_01C128)) return;
    rts();
}

// The one player of the side in possession that its layout lets a pad move
// sideways before the start.
void func_00FDFE(void) {
    movea<L>(AbsW(ram::kFirstEntryData), An(1));
    move<W>(Ind(1), Dn(0));
    lea(AbsL(rom::kMoverRecords), An(1));
    for (;;) {
        addq<L>(4, An(1));
        cmpa<L>(Imm(rom::kMoverRecordsEnd), An(1));
        if (b_to(kEq, at_00F79C)) return;
        cmp<W>(Ind(1), Dn(0));
        if (beq()) break;
        bra();
    }
    move<W>(Disp(1, 2), Dn(0));
    seq::object_record(0, 1);
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) adda<W>(Imm(kBlockBytes), An(1));
    moveq(-kStep, Dn(0));
    btst(Imm(kLeftBit), Dn(1));
    if (beq()) {
        moveq(kStep, Dn(0));
        btst(Imm(kRightBit), Dn(1));
        if (b_to(kEq, at_00F79C)) return;
    }
    clr<W>(Disp(1, obj::kSlotOffset));
    bset(Imm(1), Disp(1, 66));
    lsl<W>(Imm(3), Dn(0));
    add<W>(AbsW(ram::kBallSpotAcross), Dn(0));
    move<B>(Imm(1), Disp(1, obj::kQueue));
    move<B>(Dn(0), Disp(1, obj::kQueue + 1));
    move<W>(AbsW(ram::kBallSpot), Disp(1, obj::kQueue + 2));
    subi<W>(static_cast<uint16_t>(kStepBack), Disp(1, obj::kQueue + 2));
    andi<W>(0x0FFF, Disp(1, obj::kQueue + 2));
    {
        Span span;
        lsl<W>(Imm(4), Dn(0));
        andi<W>(0xF000, Dn(0));
    }
    or_<W>(Dn(0), Disp(1, obj::kQueue + 2));
    move<L>(Imm(kStanceSlot), Disp(1, obj::kQueue + 4));
    rts();
}

// A pad of the side not in possession.
void func_00FEB8(void) {
    tst<W>(AbsW(ram::kLayoutSource));
    if (b_to(kEq, at_00F79C)) return;
    tst<W>(AbsW(ram::kSelectionCountdownB));
    if (!beq()) {
        subq<W>(1, AbsW(ram::kSelectionCountdownB));
        if (!late_choice()) return rts();
        clr<W>(AbsW(ram::kSelectionCountdownB));
        btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
        if (!bne()) {
            if (jsr_l(0x00FF14, at_01B576)) return;
            move<B>(Idx(0, ram::kLateEntries2, Dn(0)), Dn(0));
        } else {
            move<W>(Imm(kFixedClock), AbsW(ram::kPlayClock));
            lea(AbsL(rom::kFixedLateEntries2), An(0));
            move<B>(Idx(0, 0, Dn(0)), Dn(0));
        }
        andi<W>(0x00FF, Dn(0));
        move<W>(Dn(0), AbsW(ram::kSecondSelection));
        if (jsr_l(0x00FF22, at_010478)) return;
        jmp_l(at_010288);
        return;
    }
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!bne()) {
        btst(Imm(kStartBit), Dn(1));
        if (!beq()) {
            jmp_l(at_00F79E);
            return;
        }
        cmpi<W>(static_cast<uint16_t>(kHeldDirections), Dn(0));
        if (blt()) {
            jmp_l(at_01A1D6);
            return;
        }
    } else {
        btst(Imm(kStartBit), Dn(1));
        if (!beq()) {
            jmp_l(at_01A218);
            return;
        }
    }
    btst(Imm(kWindowBit), Dn(1));
    if (!beq()) {
        move<W>(Imm(kWindow2), AbsW(ram::kSelectionCountdownB));
        btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
        if (b_to(kEq, at_00F79C)) return;
        cmpi<W>(static_cast<uint16_t>(kLateSpot), AbsW(ram::kBallSpot));
        if (b_to(kLt, at_00F79C)) return;
        clr<W>(AbsW(ram::kSelectionCountdownB));
        rts();
        return;
    }
    btst(Imm(kSwitchBit), Dn(1));
    if (b_to(kEq, at_00F79C)) return;
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!bne()) {
        jmp_l(at_01A1A2);
        return;
    }
    pad_object_word();
    if (steers_first_object()) return rts();
    jmp_l(at_01A1A2);
}

}  // extern "C"
