// The game-flow scenes: ROM $01B9E2-$01BD6F.
//
// One state word runs the scenes shown with the message banner between
// plays: the measurement against the first-down line (state 0), a crowd
// reaction chosen from the play's gain, and a referee-signal sequence
// (state 7). Starters put the machine into a state; the dispatcher runs the
// state's handler from a ROM table once per frame step. The banner time is
// the scenes' clock. A scene ends by storing $FF into the state word's high
// byte, which leaves the old state in the low byte.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kD0D1A0 = 0x0103;
constexpr uint16_t kSignalState = 7;
constexpr uint16_t kSignalTime = 160;
constexpr uint16_t kMeasureTime = 1000;
constexpr uint16_t kReactionTime = 300;
constexpr uint16_t kMeasureMoves = 500;  // the marker moves while the time is at least this
constexpr uint16_t kMeasureSound = 90;
constexpr uint16_t kVerdictTime = 12;
constexpr uint16_t kSceneEndTime = 10;
constexpr uint16_t kMarkerArrived = 100;
constexpr uint16_t kShortTime = 180;
constexpr uint16_t kShortKind = 3;
constexpr int16_t kMarkerStart = -40;
constexpr int16_t kLineTarget = 64;  // a target at or below this: the ball reached the line
constexpr int16_t kMeasureReach = 5;
constexpr int16_t kGoalLine = 400;
constexpr uint16_t kFirstDownSignals = 42;
constexpr uint16_t kFirstDownStepSound = 5;
constexpr int16_t kLossScene = 5;     // 6 while the second team has the ball
constexpr uint16_t kCheckedCode = 2;  // result codes with their own sound lists
constexpr uint16_t kSackCode = 3;
constexpr int16_t kBigKickGain = 320;
constexpr int16_t kBigGain = 80;
constexpr int16_t kBigLoss = -40;
constexpr uint16_t kFastFrames = 10;  // frame length of state 1's reaction
constexpr uint16_t kSlowFrames = 15;
constexpr uint16_t kSignalFrames = 8;

// Stores $FF into the state word's high byte and lets the clocks run.
void end_scene() {
    move<B>(Imm(0xFF), AbsW(ram::kSequenceState));
    bclr(Imm(7), AbsW(ram::kGameState));
}

}  // namespace

extern "C" {

// The measurement, when the ball lies within 5/8 yard of the line to gain.
void func_01B9E2(void) {
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kGameClock));
    if (beq()) {
        btst(Imm(2), AbsW(ram::kOutcomeFlags));
        if (beq()) {
            cmpi<W>(1, AbsW(ram::kPeriod));
            if (b_to(kEq, at_01B672)) return;
            cmpi<W>(3, AbsW(ram::kPeriod));
            if (b_to(kEq, at_01B672)) return;
        }
    }
    move<W>(AbsW(ram::kFirstDownLine), Dn(0));
    sub<W>(AbsW(ram::kBallSpot), Dn(0));
    cmpi<W>(kMeasureReach, Dn(0));
    if (b_to(kGt, at_01B672)) return;
    cmpi<W>(static_cast<uint16_t>(-kMeasureReach), Dn(0));
    if (b_to(kLt, at_01B672)) return;
    cmpi<W>(kGoalLine, AbsW(ram::kFirstDownLine));
    if (b_to(kEq, at_01B672)) return;
    {
        Span span;
        asl<W>(Imm(3), Dn(0));
        addi<W>(kLineTarget, Dn(0));
    }
    move<W>(Dn(0), AbsW(ram::kSequenceTarget));
    move<W>(Imm(static_cast<uint16_t>(kMarkerStart)), AbsW(ram::kSequenceCounter));
    clr<W>(AbsW(ram::kSequenceState));
    move<W>(Imm(kMeasureTime), AbsW(ram::kBannerTime));
    rts();
}

// The signal sequence at byte offset D0.w, whatever scene runs.
void func_01BA50(void) {
    move<W>(Imm(kSignalTime), AbsW(ram::kBannerTime));
    move<W>(Dn(0), AbsW(ram::kPictureSelector));
    clr<W>(AbsW(ram::kSequenceTarget));
    clr<W>(AbsW(ram::kSequenceStep));
    move<W>(Imm(kSignalState), AbsW(ram::kSequenceState));
    rts();
}

// The crowd's sound for a gain of D0.w, then its reaction scene.
void func_01BA6A(void) {
    btst(Imm(7), AbsW(ram::kSeriesFlags));
    if (b_to(kNe, at_01BAEE)) return;
    movem_to<L>(kD0D1A0, PreDec(7));
    move<W>(Dn(0), Dn(1));
    andi<W>(3, Dn(0));
    if (!bne()) {
        bool sound = true;
        cmpi<W>(kSackCode, AbsW(ram::kResultCode));
        if (beq()) {
            lea(AbsL(rom::kSackSounds), An(0));
            bra();
        } else {
            int16_t big = kBigGain;
            cmpi<W>(kCheckedCode, AbsW(ram::kResultCode));
            if (beq()) big = kBigKickGain;
            cmpi<W>(static_cast<uint16_t>(big), Dn(1));
            if (bgt()) {
                lea(AbsL(rom::kCheerSounds), An(0));
                bra();
            } else {
                cmpi<W>(static_cast<uint16_t>(kBigLoss), Dn(1));
                if (bgt()) {
                    sound = false;
                } else {
                    lea(AbsL(rom::kGroanSounds), An(0));
                }
            }
        }
        if (sound) {
            move<W>(PostInc(0), Dn(0));
            if (jsr_l(0x01BAC2, at_01C09C)) return;
            add<W>(Dn(0), Dn(0));
            move<W>(Idx(0, 0, Dn(0)), PreDec(7));
            if (jsr_l(0x01BACC, at_01C128)) return;
        }
    }
    movem_from<L>(PostInc(7), kD0D1A0);
    bra_to(at_01BAEE);
}

// A reaction scene for a gain of D0.w, only while no scene runs.
void func_01BAEE(void) {
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kSequenceState));
    if (b_to(kPl, at_01B672)) return;
    movem_to<L>(kD0D1A0, PreDec(7));
    {
        Span span;
        move<W>(Dn(0), Dn(1));
        asr<W>(Imm(3), Dn(0));
    }
    // The table's last threshold ends the scan.
    lea(AbsL(rom::kGainReactions), An(0));
    for (;;) {
        cmp<W>(Ind(0), Dn(0));
        if (bge()) break;
        addq<W>(6, An(0));
        bra();
    }
    move<W>(Disp(0, 2), Dn(0));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) move<W>(Disp(0, 4), Dn(0));
    if (!bmi()) {
        move<W>(Dn(0), AbsW(ram::kSequenceState));
        add<W>(Dn(0), Dn(0));
        lea(AbsL(rom::kReactionSounds), An(0));
        move<W>(Idx(0, 0, Dn(0)), PreDec(7));
        tst<W>(Dn(1));
        if (bmi()) {
            move<W>(AbsW(ram::kGameClock), Dn(0));
            andi<W>(7, Dn(0));
            if (beq()) {
                move<W>(Imm(kLossScene), AbsW(ram::kSequenceState));
                move<W>(Imm(1), Ind(7));
                btst(Imm(1), AbsW(ram::kGameState));
                if (!beq()) {
                    clr<W>(Ind(7));
                    move<W>(Imm(kLossScene + 1), AbsW(ram::kSequenceState));
                }
            }
        }
        move<W>(Imm(kReactionTime), AbsW(ram::kBannerTime));
        move<W>(Imm(1), AbsW(ram::kSequenceCounter));
        move<W>(Imm(1), AbsW(ram::kPictureSelector));
        clr<W>(AbsW(ram::kSequenceTarget));
        move<W>(Imm(4), AbsW(ram::kSequenceStep));
        btst(Imm(3), AbsW(ram::kPlayFlags));
        if (beq()) {
            btst(Imm(0), AbsW(ram::kOutcomeFlags));
            if (!beq()) {
                addq<L>(2, An(7));  // the touchdown's own sound comes instead
                bra();
                goto done;
            }
        }
        if (jsr_l(0x01BB9C, at_01C128)) return;
    }
done:
    movem_from<L>(PostInc(7), kD0D1A0);
    rts();
}

// Runs the handler of the scene running.
void func_01BBCE(void) {
    tst<W>(AbsW(ram::kBannerDelay));
    if (b_to(kNe, at_01B672)) return;
    move<W>(AbsW(ram::kSequenceState), Dn(0));
    if (b_to(kMi, at_01B672)) return;
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kStateHandlers), An(0));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    jmp(Ind(0));
}

// The measurement: the marker moves, the sound, then the verdict.
void func_01BC0C(void) {
    cmpi<W>(kVerdictTime, AbsW(ram::kBannerTime));
    if (beq()) {
        move<B>(Imm(0xFF), AbsW(ram::kSequenceState));
        cmpi<W>(kLineTarget, AbsW(ram::kSequenceTarget));
        if (!bgt()) {
            move<W>(Imm(kFirstDownSignals), Dn(0));
            if (bsr_w(0x01BC22, at_01BA50)) return;
            move<W>(AbsW(ram::kSequenceState), Dn(0));
            addq<W>(4, Dn(0));
            move<W>(Dn(0), AbsW(ram::kBannerKind));
            bra();
        } else {
            bclr(Imm(7), AbsW(ram::kGameState));
            move<W>(Imm(kShortKind), AbsW(ram::kBannerKind));
            move<W>(Imm(kShortTime), AbsW(ram::kBannerTime));
        }
        return jmp_l(at_022548);
    }
    cmpi<W>(kMeasureMoves, AbsW(ram::kBannerTime));
    if (blt()) {
        cmpi<W>(kMeasureSound, AbsW(ram::kBannerTime));
        if (b_to(kNe, at_01B672)) return;
        moveq(0, Dn(0));
        cmpi<W>(kLineTarget, AbsW(ram::kSequenceTarget));
        if (bgt()) eori<W>(2, Dn(0));
        btst(Imm(1), AbsW(ram::kGameState));
        if (!beq()) eori<W>(2, Dn(0));
        move<W>(Dn(0), PreDec(7));
        if (jsr_l(0x01BC7C, at_01C128)) return;
        return rts();
    }
    addq<W>(1, AbsW(ram::kSequenceCounter));
    move<W>(AbsW(ram::kSequenceCounter), Dn(0));
    cmp<W>(AbsW(ram::kSequenceTarget), Dn(0));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Imm(kMarkerArrived), AbsW(ram::kBannerTime));
    rts();
}

// A crowd reaction: its position moves and its four frames cycle.
void func_01BCA6(void) {
    cmpi<W>(kSceneEndTime, AbsW(ram::kBannerTime));
    if (beq()) {
        end_scene();
        return rts();
    }
    moveq(kFastFrames, Dn(1));
    add<W>(Dn(7), AbsW(ram::kSequenceCounter));
    cmpi<W>(1, AbsW(ram::kSequenceState));
    if (!beq()) {
        sub<W>(Dn(7), AbsW(ram::kSequenceCounter));
        sub<W>(Dn(7), AbsW(ram::kSequenceCounter));
        moveq(kSlowFrames, Dn(1));
    }
    sub<W>(Dn(7), AbsW(ram::kSequenceTarget));
    if (b_to(kPl, at_01B672)) return;
    add<W>(Dn(1), AbsW(ram::kSequenceTarget));
    addq<W>(1, AbsW(ram::kSequenceStep));
    move<W>(AbsW(ram::kSequenceStep), Dn(0));
    {
        Span span;
        andi<W>(3, Dn(0));
        lsl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kReactionFrames), An(2));
    }
    movea<L>(Idx(2, 0, Dn(0)), An(2));
    move<W>(AbsW(ram::kNextFreeTile), Dn(4));
    jmp_l(at_01C82C);
}

// A referee-signal sequence: one step word every eight frames.
void func_01BD12(void) {
    cmpi<W>(kSceneEndTime, AbsW(ram::kBannerTime));
    if (beq()) {
        end_scene();
        return rts();
    }
    sub<W>(Dn(7), AbsW(ram::kSequenceTarget));
    if (b_to(kPl, at_01B672)) return;
    addq<W>(kSignalFrames, AbsW(ram::kSequenceTarget));
    lea(AbsL(rom::kPictureTable), An(0));
    move<W>(AbsW(ram::kPictureSelector), Dn(0));
    add<W>(AbsW(ram::kSequenceStep), Dn(0));
    move<W>(Idx(0, 4, Dn(0)), Dn(0));
    if (b_to(kMi, at_01B672)) return;
    move<W>(Dn(0), AbsW(ram::kSequenceCounter));
    addq<W>(2, AbsW(ram::kSequenceStep));
    cmpi<W>(kFirstDownSignals, AbsW(ram::kPictureSelector));
    if (b_to(kNe, at_01B672)) return;
    cmpi<W>(kFirstDownStepSound, Dn(0));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Imm(kFirstDownStepSound), PreDec(7));
    if (jsr_l(0x01BD6A, at_01C128)) return;
    rts();
}

}  // extern "C"
