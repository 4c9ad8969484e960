// Main flow of a match: the restart point, the game and kick-off set-ups, the
// frame-paced main loop, the frame step with the game clocks, the crowd noise
// and the wind indicator, the pause and menu screen, the list-menu service
// every menu of the game runs on, and the pause menu's backdrop.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// Work RAM the main flow names (absolute short).
const AbsW kFrameCounter(ram::kFrameCounter), kFrameCopy(ram::kFrameCounterCopy);
const AbsW kFadeCounter(ram::kPaletteFadeCounter);
const AbsW kGameState(ram::kGameState);
const AbsW kFlags5A(ram::kFlags5A), kFlags5E(ram::kFlags5E), kMenuFlags(ram::kMenuFlags);
const AbsW kFlags62(ram::kFlags62), kFlags66(ram::kFlags66), kFlags68(ram::kFlags68);
const AbsW kDisplayFlags(ram::kDisplayFlags);
const AbsW kMenuPad(ram::kMenuPad);
const AbsW kPlayFrames(ram::kPlayFrames), kTickTimer(ram::kTickTimer);
const AbsW kPlayClock(ram::kPlayClock), kGameClock(ram::kGameClock);
const AbsW kSeconds(ram::kSeconds);
const AbsW kWind(ram::kWind), kWindFrame(ram::kWindFrame);
const AbsW kCrowdVolume(ram::kCrowdVolume), kCrowdLevel(ram::kCrowdLevel);
const AbsW kCrowdPhase(ram::kCrowdPhase), kCrowdTimer(ram::kCrowdTimer);
const AbsW kSides(ram::kControllerSides);
const AbsW kSetupMode(ram::kSetupMode);
const AbsW kRound(ram::kCurrentRound);
const AbsW kSelected(ram::kMenuSelected), kTop(ram::kMenuTop), kHidden(ram::kMenuHidden);
const AbsW kBody(ram::kMenuBody), kBackdrop(ram::kMenuBackdrop);
const AbsW kWidth(ram::kMenuWidth), kRows(ram::kMenuRows);
const AbsW kCursorColumn(ram::kCursorColumn), kCursorRow(ram::kCursorRow);

constexpr uint32_t kInlineText = 0x01CCD4;
constexpr uint32_t kInlineLoad = 0x01C820;
constexpr uint32_t kLoadToVram = 0x01C82C;
constexpr uint32_t kSound = 0x01C128;
constexpr uint32_t kSoundOrInit = 0x01C154;
constexpr uint32_t kPaletteBlack = 0x01BF9A;

// MOVE.W #n,-(SP) then the call at site: the callee removes the word.
bool sound_call(uint32_t site, uint32_t target, uint16_t n) {
    move<W>(Imm(n), PreDec(7));
    return jsr_l(site, to(target, nullptr));
}

// The list-menu body pointer: A1 = list + 4.
void body_to_a1() { movea<L>(kBody, An(1)); }

// JSR $01480E: one string_record at A1 through the text interpreter.
bool print_record(uint32_t site) { return jsr_l(site, at_01480E); }

// The two lead strings of the list body, A1 running on.
bool print_leads(uint32_t site) {
    body_to_a1();
    if (print_record(site)) return true;
    return print_record(site + 6);
}

// The entry lookup, BSR from site; N set after it = not found.
bool lookup(uint32_t site) { return bsr_w(site, at_00F486); }

// The inline call that ends a piece: the code behind its block belongs to
// the next piece and is never run from here.
void ends_in_inline_call(uint32_t site, uint32_t target) {
    if (jsr_l(site, to(target, nullptr))) return;
    recomp_illegal(site + 6, m68k_read16(site + 6));
}

// The main loop, entered at the wait ($00ECCE) or at the pad check ($00ECEC).
void main_loop(bool at_wait) {
    for (;;) {
        if (at_wait) {
            do {
                move<W>(kFrameCounter, Dn(7));
                sub<W>(kFrameCopy, Dn(7));
            } while (beq());
            cmpi<W>(4, Dn(7));
            if (!bls()) moveq(4, Dn(7));
            move<W>(kFrameCounter, kFrameCopy);
            if (bsr_w(0x00ECE8, at_00ECFE)) return;
        }
        at_wait = true;
        if (bsr_w(0x00ECEC, at_00EEE8)) return;
        btst(Imm(3), kMenuFlags);
        if (!beq()) {
            if (bsr_w(0x00ECF8, at_00EF46)) return;
        }
        bra();  // to $00ECCE
    }
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Main cycle and main loop.

// Restart point: interrupts masked, the stack reset, the restart sequence.
void func_00EB34(void) {
    move_to_sr(Imm(0x2700));
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    return jmp_l(at_019F9E);
}

// Game set-up: cleared team records, the season round's scores, the field start.
void func_00EB42(void) {
    clr<W>(AbsW(0xBBC4));
    lea(AbsW(ram::kTeamRecordSide1), An(0));
    moveq(103, Dn(0));
    do {
        clr<W>(PostInc(0));
    } while (dbf(Dn(0)));
    if (jsr_l(0x00EB52, at_023484)) return;
    if (jsr_l(0x00EB58, at_010A82)) return;
    clr<W>(AbsW(0xE6D2));
    tst<W>(kSetupMode);
    if (!beq()) {
        cmpi<W>(22, kRound);
        if (!bcc()) {
            move<W>(kRound, Dn(0));
            if (jsr_l(0x00EB76, at_0115B8)) return;
            lea(AbsW(0xEBB2), An(0));
            moveq(27, Dn(1));
            do {
                move<B>(Ind(1), PostInc(0));
                addq<L>(2, An(1));
            } while (dbf(Dn(1)));
        }
    }
    if (jsr_l(0x00EB8C, at_01975A)) return;
    return fall_to(at_00EB92);
}

// Kick-off set-up, then the main loop.
void func_00EB92(void) {
    if (jsr_l(0x00EB92, at_01390A)) return;
    if (sound_call(0x00EB9C, kSoundOrInit, 0xFFFF)) return;
    move<B>(Imm(0xE7), AbsL(port::kPsg));  // noise: white, rate from tone 2
    move<B>(Imm(0xDF), AbsL(port::kPsg));  // tone 2 silent
    move<W>(AbsW(0xBBC4), PreDec(7));      // the ball state, kept across the set-up
    if (jsr_l(0x00EBB6, at_010BE8)) return;
    move<W>(PostInc(7), AbsW(0xBBC4));
    move_to_sr(Imm(0x2500));
    andi<B>(0x02, kGameState);
    btst(Imm(1), kFlags62);
    if (!bne()) {
        move<W>(AbsW(0xE6AE), kGameClock);
        move<W>(Imm(3), AbsW(0xE734));  // word +94 of both team records
        move<W>(Imm(3), AbsW(0xE79C));
        bclr(Imm(1), kFlags5E);
        move<B>(kFlags5A, kGameState);
        cmpi<W>(2, AbsW(0xE6D2));
        if (!bne()) eori<B>(0x42, kGameState);
        if (jsr_l(0x00EC02, at_01B562)) return;
        move<W>(Imm(0xD9FD), Disp(0, 74));
        if (jsr_l(0x00EC0E, at_01B576)) return;
        move<W>(Imm(0xDAC3), Disp(0, 74));
        move<W>(Imm(8), AbsW(0xBB7E));  // the ball
        move<W>(Imm(0xFE20), AbsW(0xBBA2));
        clr<W>(AbsW(0xDC7E));             // down
        move<W>(Imm(120), AbsW(0xDC82));  // ball spot
        clr<W>(AbsW(0xDC84));
        bset(Imm(4), kGameState);
        move<W>(Imm(0xFFF7), AbsW(0xBBC4));  // ball state
        bset(Imm(2), AbsW(0xBBC0));
        if (sound_call(0x00EC4C, kSound, 0)) return;
        move<W>(Imm(600), kCrowdLevel);
    }
    move<W>(Imm(0xFFDB), AbsW(0xBC3E));
    lea(AbsW(0xBB7E), An(3));
    if (jsr_l(0x00EC64, at_0176F6)) return;
    clr<W>(AbsW(0xB072));
    clr<W>(kSeconds);
    clr<W>(AbsW(0xE3CC));
    bset(Imm(5), kGameState);
    bclr(Imm(3), kFlags5E);
    andi<B>(0xBE, kFlags68);
    for (uint32_t a = 0xDC50; a <= 0xDC56; a += 2) move<B>(Imm(0xFF), AbsW(a));
    clr<W>(AbsW(0xE35A));
    clr<W>(AbsW(0xE356));
    move<B>(Imm(0xFF), AbsW(0xE294));
    if (jsr_l(0x00ECAA, at_00F7D8)) return;
    move<W>(kFrameCounter, kFrameCopy);  // the loop waits for the next frame
    move<W>(Imm(32), kFadeCounter);
    if (jsr_l(0x00ECBC, at_0175DC)) return;
    move<W>(Imm(1), AbsW(0xE6B4));
    return fall_to(at_00ECCE);
}

// Main loop: waits for the next frame and runs one frame step for up to
// four elapsed frames.
void func_00ECCE(void) { main_loop(true); }

// Main loop: the pad check and, on request, the pause and menu screen.
void func_00ECEC(void) { main_loop(false); }

// ---------------------------------------------------------------------------
// Frame step.

// The frame step: eight calls in fixed order, then the field display build.
void func_00ECFE(void) {
    if (jsr_l(0x00ECFE, at_01D990)) return;
    if (bsr_w(0x00ED04, at_00ED30)) return;
    if (jsr_l(0x00ED08, at_010EA4)) return;
    if (bsr_w(0x00ED0E, at_00EDC0)) return;
    if (jsr_l(0x00ED12, at_00FFC0)) return;
    if (jsr_l(0x00ED18, at_01D696)) return;
    if (jsr_l(0x00ED1E, at_0176E0)) return;
    if (jsr_l(0x00ED24, at_017620)) return;
    return jmp_l(at_0216F8);
}

// Banner step and the game clocks: one clock second per reload of the tick
// timer (45 frames in a play, 60 between plays).
void func_00ED30(void) {
    if (jsr_l(0x00ED30, at_0224EA)) return;
    add<W>(Dn(7), kPlayFrames);
    sub<W>(Dn(7), kTickTimer);
    if (bpl()) return rts();
    addi<W>(45, kTickTimer);
    btst(Imm(2), kGameState);
    if (!beq()) addi<W>(15, kTickTimer);
    btst(Imm(3), kMenuFlags);
    if (bne()) return rts();
    btst(Imm(7), kGameState);
    if (bne()) return rts();
    tst<W>(kPlayClock);
    if (!bmi()) {
        subq<W>(1, kPlayClock);
        if (!bpl()) bset(Imm(7), kFlags5E);
    }
    btst(Imm(5), kGameState);
    if (bne()) return rts();
    tst<W>(kGameClock);
    if (beq()) return rts();
    btst(Imm(1), kFlags62);
    if (!bne()) {
        moveq(1, Dn(0));
        moveq(68, Dn(1));
        if (jsr_l(0x00ED90, at_01B19E)) return;
        addq<W>(1, kSeconds);
    }
    subq<W>(1, kGameClock);
    if (!bne() && sound_call(0x00EDA4, kSound, 4)) return;
    return rts();
}

// Crowd noise, game-state machine step, wind indicator.
void func_00EDC0(void) {
    if (bsr_w(0x00EDC0, at_00EE46)) return;
    if (jsr_l(0x00EDC4, at_01BBCE)) return;
    if (bsr_w(0x00EDCA, at_00EDD0)) return;
    return rts();
}

// Wind indicator frame, switched off once a play runs.
void func_00EDD0(void) {
    btst(Imm(2), kMenuFlags);
    if (beq()) return rts();
    move<W>(Imm(0x046B), Dn(0));
    move<W>(kWind, Dn(1));
    if (!bmi()) {
        btst(Imm(6), kGameState);
        if (!beq()) eori<W>(4, Dn(1));
        lea(PcDisp(0x00EE3D), An(0));  // the table at $00EE3E, indexed by d - 1
        // An even d reads the word at an odd address; the bus takes it as is.
        add<W>(Idx(0, 0, Dn(1)), Dn(0));
        btst(Imm(3), AbsW(0xB017));
        if (!bne()) addq<W>(1, Dn(0));
    }
    move<W>(Dn(0), kWindFrame);
    btst(Imm(2), kGameState);
    if (!beq()) {
        cmpi<W>(996, kPlayClock);
        if (bgt()) return rts();
        btst(Imm(3), kGameState);
        if (bne()) return rts();
        btst(Imm(1), kMenuFlags);
        if (bne()) return rts();
    }
    bclr(Imm(2), kMenuFlags);
    return rts();
}

// Crowd noise: decay, smoothing toward the target, the PSG noise volume.
void func_00EE46(void) {
    if (bsr_w(0x00EE46, at_00EEBE)) return;
    sub<W>(Dn(7), kCrowdLevel);
    if (!bpl()) clr<W>(kCrowdLevel);
    cmpi<W>(300, kCrowdLevel);
    if (!blt()) subq<W>(6, kCrowdLevel);
    move<W>(kCrowdLevel, Dn(0));
    lsl<W>(Imm(3), Dn(0));
    addi<W>(768, Dn(0));
    cmpi<W>(3327, Dn(0));
    if (!bls()) move<W>(Imm(3327), Dn(0));
    move<W>(Dn(0), Dn(2));
    sub<W>(kCrowdVolume, Dn(2));
    cmpi<W>(40, Dn(2));
    if (bgt()) {
        addi<W>(40, kCrowdVolume);
    } else {
        cmpi<W>(0xFFD8, Dn(2));  // -40
        if (!bge()) {
            subi<W>(40, kCrowdVolume);
            if (!bpl()) clr<W>(kCrowdVolume);
        }
    }
    move<B>(Imm(0xC8), AbsL(port::kPsg));  // tone 2, period low bits 8
    move<B>(Imm(0x01), AbsL(port::kPsg));  // period bits 4-9: 1
    move<B>(kCrowdVolume, Dn(0));
    eori<B>(0x0F, Dn(0));
    andi<B>(0x0F, Dn(0));
    ori<B>(0xF0, Dn(0));  // channel 3 attenuation
    move<B>(Dn(0), AbsL(port::kPsg));
    return rts();
}

// Crowd animation phase: faster with a livelier crowd.
void func_00EEBE(void) {
    sub<W>(Dn(7), kCrowdTimer);
    if (bpl()) return rts();
    move<W>(Imm(512), Dn(0));
    sub<W>(kCrowdLevel, Dn(0));
    if (!bpl()) moveq(0, Dn(0));
    lsr<W>(Imm(5), Dn(0));
    addq<W>(4, Dn(0));
    add<W>(Dn(0), kCrowdTimer);
    addq<W>(1, kCrowdPhase);
    andi<W>(7, kCrowdPhase);
    return rts();
}

// Pad check while no controller plays: Start asks for the menu, any other
// new press restarts the main cycle.
void func_00EEE8(void) {
    tst<W>(kSetupMode);
    if (bne()) return rts();
    move<L>(kSides, Dn(0));
    or_<L>(AbsW(ram::kControllerSides + 4), Dn(0));
    if (bne()) return rts();
    if (jsr_l(0x00EF00, at_01C276)) return;
    bool second = false;
    btst(Imm(7), Dn(1));
    if (beq()) {
        move<W>(Dn(1), PreDec(7));
        if (jsr_l(0x00EF1A, at_01C28E)) return;
        or_<W>(PostInc(7), Dn(1));
        btst(Imm(7), Dn(1));
        if (beq()) {
            tst<W>(Dn(1));
            if (beq()) return rts();
            return jmp_l(at_00EB34);
        }
        second = true;
    }
    tst<W>(kFadeCounter);
    if (bpl()) return rts();  // a running fade swallows the press
    if (!second) clr<W>(kMenuPad);
    else move<W>(Imm(1), kMenuPad);
    return bra_to(at_00EF3E);
}

// The menu request: the main loop runs the pause and menu screen.
void func_00EF3E(void) {
    bset(Imm(3), kMenuFlags);
    return rts();
}

// ---------------------------------------------------------------------------
// Pause and menu screen.

void func_00EF46(void) {
    if (sound_call(0x00EF4A, kSoundOrInit, 82)) return;
    if (jsr_l(0x00EF50, to(kPaletteBlack, nullptr))) return;
    if (bsr_w(0x00EF56, at_00F28A)) return;
    lea(PcDisp(0x00F4B8), An(0));  // the pause menu's list
    lea(PcDisp(0x00F0CA), An(1));  // its backdrop
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    tst<W>(kSetupMode);
    if (!bne()) bset(Imm(7), Dn(1));
    btst(Imm(2), kGameState);
    if (!bne()) ori<W>(0x1810, Dn(1));
    movem_to<L>(kD0 | kA0, PreDec(7));
    btst(Imm(11), Dn(1));
    if (!bne()) {
        // A0 = $FFE6CA + 2 x menu_pad: four instructions, the last adding
        // the doubled pad number.
        move<W>(kMenuPad, Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(kSides, An(0));
        adda<W>(Dn(0), An(0));
        move<B>(kGameState, Dn(0));
        tst<W>(Ind(0));
        bool hide = beq();
        if (!hide) {
            cmpi<W>(1, Ind(0));
            if (!beq()) bchg(Imm(1), Dn(0));
            btst(Imm(1), Dn(0));
            hide = !beq();
        }
        if (hide) ori<W>(0x1800, Dn(1));
    }
    movem_from<L>(PostInc(7), kD0 | kA0);
    if (jsr_l(0x00EFE4, at_01760C)) return;
    if (!bne()) ori<W>(0x0006, Dn(1));  // no recording
    // Entry 3.
    bool set3 = false;
    tst<W>(Disp(2, 94));
    if (beq()) {
        set3 = true;
    } else {
        btst(Imm(4), kGameState);
        if (bne()) {
            set3 = true;
        } else {
            btst(Imm(7), kMenuFlags);
            if (bne()) {
                set3 = true;
            } else {
                btst(Imm(2), kGameState);
                bool keep = bne();
                if (!keep) {
                    btst(Imm(3), kGameState);
                    keep = bne();
                }
                if (!keep) {
                    tst<W>(AbsW(0xE294));
                    keep = bne();
                }
                set3 = !keep;
            }
        }
    }
    if (set3) bset(Imm(3), Dn(1));
    if (bsr_w(0x00F01C, at_00F2B0)) return;
    for (;;) {
        if (jsr_l(0x00F020, at_01715A)) return;
        if (bsr_w(0x00F026, at_00F25E)) return;
        if (jsr_l(0x00F02A, at_017148)) return;
        if (jsr_l(0x00F030, at_01C1C4)) return;
        if (bsr_w(0x00F036, at_00F30E)) return;
        if (bne()) continue;
        tst<W>(kFadeCounter);
        if (!bpl()) break;  // the fade still runs while positive
    }
    clr<W>(kDisplayFlags);
    if (jsr_l(0x00F046, to(kPaletteBlack, nullptr))) return;
    addq<W>(1, AbsW(0xDC72));  // the clock display is rebuilt
    addq<W>(1, AbsW(0xDC76));
    moveq(28, Dn(4));
    move<W>(Dn(4), AbsW(0xB02C));
    lea(AbsL(0x168D4E), An(2));
    if (jsr_l(0x00F060, to(kLoadToVram, nullptr))) return;
    move<W>(Dn(4), AbsW(0xB030));
    lea(AbsL(0x0AA3E2), An(2));
    if (jsr_l(0x00F070, to(kLoadToVram, nullptr))) return;
    move<W>(Dn(4), AbsW(0xB038));
    move<W>(Dn(4), AbsW(0xB04A));
    lea(AbsL(0x0BE818), An(2));
    // The queued load returns behind its block at $00F08A, to $00F092, whose
    // code has no routine of its own and runs by address.
    ends_in_inline_call(0x00F084, kInlineLoad);
}

// ---------------------------------------------------------------------------
// Pause-menu backdrop: one routine in nine pieces, each behind the inline
// block of the call that ends the piece before it.

void func_00F0CA(void) { ends_in_inline_call(0x00F0CA, 0x01C50E); }  // VDP set-up block

void func_00F0E2(void) {
    if (jsr_l(0x00F0E2, at_02225A)) return;
    if (bsr_w(0x00F0E8, at_00F28A)) return;
    cmpa<W>(Imm(ram::kTeamRecordSide1 & 0xFFFF), An(2));
    if (!beq()) {
        // The menu side plays the second team: line 2 takes line 3's colours.
        lea(AbsW(0xD98C), An(0));
        lea(AbsW(0xD96C), An(1));
        moveq(7, Dn(0));
        do {
            move<L>(PostInc(0), PostInc(1));
        } while (dbf(Dn(0)));
    }
    if (jsr_l(0x00F102, at_01B4B8)) return;
    bset(Imm(4), kDisplayFlags);
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x00F114, to(0x01CAD8, nullptr))) return;
    move<W>(Imm(0xFEC0), Ind(0));  // plane B scroll -320
    bclr(Imm(4), kDisplayFlags);
    ends_in_inline_call(0x00F124, kInlineText);
}

void func_00F132(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    move<W>(Imm(0x07FF), Dn(2));
    if (jsr_l(0x00F13A, to(0x01CAF2, nullptr))) return;
    moveq(1, Dn(4));
    if (jsr_l(0x00F142, at_014126)) return;  // the field graphics
    movea<L>(An(0), An(1));
    ends_in_inline_call(0x00F14A, kInlineText);
}

void func_00F158(void) {
    adda<L>(Ind(0), An(0));      // palette data
    adda<L>(Disp(1, 4), An(1));  // tile map
    lea(AbsW(0x0074), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(1, Dn(2));
    moveq(1, Dn(3));
    moveq(3, Dn(5));
    if (jsr_l(0x00F16C, to(0x01C79C, nullptr))) return;
    if (jsr_l(0x00F172, at_0222F8)) return;
    move<W>(Dn(0), AbsW(0xD93A));  // colour 7 of line 0
    if (jsr_l(0x00F17C, at_014126)) return;
    movea<L>(An(0), An(1));
    movea<L>(An(0), An(2));
    ends_in_inline_call(0x00F18A, kInlineText);
}

void func_00F198(void) {
    if (jsr_l(0x00F198, to(0x01C672, nullptr))) return;
    lea(Disp(1, 10), An(0));     // tile data
    adda<L>(Disp(1, 4), An(1));  // tile map
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(40, Dn(2));
    move<W>(Disp(1, 2), Dn(3));  // the map's height
    if (jsr_l(0x00F1B0, to(0x01C690, nullptr))) return;
    if (jsr_l(0x00F1B6, to(0x01C71A, nullptr))) return;
    move<W>(Dn(4), AbsW(0xB052));
    lea(AbsL(0x1486AC), An(2));
    if (jsr_l(0x00F1C6, to(kLoadToVram, nullptr))) return;
    move<W>(Dn(4), AbsW(0xB03E));
    lea(AbsL(0x17CCA4), An(2));
    if (jsr_l(0x00F1D6, to(kLoadToVram, nullptr))) return;
    ends_in_inline_call(0x00F1DE, kInlineText);
}

void func_00F1EC(void) {
    lea(AbsL(0x1743D0), An(1));
    adda<L>(AbsL(0x1743D4), An(1));
    lea(AbsL(0x1743D8), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    move<W>(Ind(1), Dn(2));      // the map's width
    move<W>(Disp(1, 2), Dn(3));  // and height
    moveq(0, Dn(5));
    if (jsr_l(0x00F208, to(0x01C79C, nullptr))) return;
    lea(AbsL(0x0A8D10), An(2));
    move<W>(Dn(4), AbsW(0xB04E));
    ends_in_inline_call(0x00F218, kInlineLoad);
}

void func_00F226(void) {
    lea(AbsL(0x146E88), An(2));
    move<W>(Dn(4), AbsW(0xB046));
    ends_in_inline_call(0x00F230, kInlineLoad);
}

void func_00F23E(void) {
    lea(AbsL(0x146E88), An(2));
    move<W>(Dn(4), AbsW(0xB048));
    ends_in_inline_call(0x00F248, kInlineLoad);
}

void func_00F256(void) {
    move<W>(Imm(1), AbsW(0xDEE6));
    return rts();
}

// The pause screen's frame step: the crowd sound and the wind panel.
void func_00F25E(void) {
    btst(Imm(5), kFlags66);
    if (!beq()) return jmp_l(at_023570);
    moveq(2, Dn(7));
    if (bsr_w(0x00F26E, at_00EE46)) return;
    if (jsr_l(0x00F272, at_021784)) return;
    moveq(0, Dn(0));
    if (jsr_l(0x00F27A, at_014A42)) return;
    return jmp_l(at_021750);
}

// ---------------------------------------------------------------------------
// List-menu service.

// A2 = the team_record of the side menu_pad plays.
void func_00F28A(void) {
    movem_to<L>(kD0 | kA0, PreDec(7));
    lea(AbsW(ram::kTeamRecordSide1), An(2));
    move<W>(kMenuPad, Dn(0));
    add<W>(Dn(0), Dn(0));
    lea(kSides, An(0));
    cmpi<W>(2, Idx(0, 0, Dn(0)));
    if (!bne()) lea(Disp(2, 104), An(2));
    movem_from<L>(PostInc(7), kD0 | kA0);
    return rts();
}

// Start a menu: list A0, backdrop A1, selected D0.w, hidden mask D1.w.
void func_00F2B0(void) {
    move<W>(PostInc(0), kWidth);
    move<W>(PostInc(0), kRows);
    move<L>(An(0), kBody);
    move<L>(An(1), kBackdrop);
    move<W>(Dn(0), kSelected);
    move<W>(Dn(1), kHidden);
    clr<W>(kTop);
    return fall_to(at_00F2CC);
}

// Full draw: backdrop, box, list, a new fade-in; every register kept.
void func_00F2CC(void) {
    movem_to<L>(0x7FFF, PreDec(7));
    movea<L>(kBackdrop, An(0));
    if (jsr(0x00F2D4, Ind(0))) return;
    body_to_a1();
    if (print_record(0x00F2DA)) return;
    ends_in_inline_call(0x00F2E0, kInlineText);
}

void func_00F2EC(void) {
    move<W>(kWidth, Dn(0));
    addq<W>(2, Dn(0));
    move<W>(kRows, Dn(1));
    addq<W>(2, Dn(1));
    if (jsr_l(0x00F2F8, to(0x01CB30, nullptr))) return;  // the bordered box
    if (bsr_w(0x00F2FE, at_00F380)) return;
    move<W>(Imm(24), kFadeCounter);
    movem_from<L>(PostInc(7), 0x7FFF);
    return rts();
}

// Input step with the pad bits in D1: Z set when the menu ends.
void func_00F30E(void) {
    auto pressed = [](uint32_t bit) {
        btst(Imm(bit), Dn(1));
        return !beq();
    };
    if (pressed(7)) {
        ori_ccr(0x04);
        return rts();
    }
    if (pressed(1)) {
        moveq(100, Dn(0));
        if (lookup(0x00F31C)) return;
        neg<W>(Dn(0));
        addi<W>(99, Dn(0));
        cmp<W>(kSelected, Dn(0));
        if (!ble()) {
            addq<W>(1, kSelected);
            if (bsr_w(0x00F332, at_00F380)) return;
            return rts();
        }
    }
    if (pressed(0)) {
        tst<W>(kSelected);
        if (!beq()) {
            subq<W>(1, kSelected);
            if (bsr_w(0x00F34A, at_00F380)) return;
            return rts();
        }
    }
    if (pressed(5)) {
        if (bsr_w(0x00F356, at_00F28A)) return;
        move<W>(kSelected, Dn(0));
        if (lookup(0x00F35E)) return;
        adda<W>(Ind(1), An(1));
        movea<L>(Ind(1), An(1));  // the handler
        if (jsr(0x00F366, Ind(1))) return;
        if (beq()) return rts();  // the handler closes the menu
        if (bsr_w(0x00F36A, at_00F2CC)) return;
        return rts();
    }
    andi_ccr(0xFB);
    return rts();
}

// List pass: the selection clamped and scrolled into view, then the rows.
void func_00F380(void) {
    tst<W>(kSelected);
    if (!bpl()) clr<W>(kSelected);
    move<W>(kSelected, Dn(0));
    if (lookup(0x00F38E)) return;
    tst<W>(Dn(0));
    if (!bmi()) {  // not found: back by the items past the end
        addq<W>(1, Dn(0));
        sub<W>(Dn(0), kSelected);
    }
    move<W>(kSelected, Dn(0));
    cmp<W>(kTop, Dn(0));
    if (!bge()) move<W>(Dn(0), kTop);
    sub<W>(kRows, Dn(0));
    addq<W>(1, Dn(0));
    cmp<W>(kTop, Dn(0));
    if (!ble()) move<W>(Dn(0), kTop);
    if (print_leads(0x00F3BE)) return;
    ends_in_inline_call(0x00F3CA, kInlineText);
}

void func_00F3DC(void) {
    move<W>(kRows, Dn(1));
    subq<W>(1, Dn(1));
    move<W>(kTop, Dn(3));
    if (b_to(kEq, at_00F3F4)) return;
    // The mark that more items lie above.
    ends_in_inline_call(0x00F3EA, kInlineText);
}

// Row loop head: lead strings, the row's position, the mark on the selection.
void func_00F3F4(void) {
    if (print_leads(0x00F3F8)) return;
    moveq(3, Dn(0));
    sub<W>(Dn(1), Dn(0));
    add<W>(Dn(0), kCursorRow);
    addq<W>(1, kCursorColumn);
    cmp<W>(kSelected, Dn(3));
    if (!bne() && print_record(0x00F416)) return;
    move<W>(kWidth, Dn(2));
    subq<W>(2, Dn(2));
    return fall_to(at_00F424);
}

// Row-fill loop head.
void func_00F424(void) { ends_in_inline_call(0x00F424, kInlineText); }

// End of a row: the item text centred, then the next row or the mark below.
void func_00F42E(void) {
    if (dbcc_to(kF, Dn(2), at_00F424)) return;
    move<W>(Dn(3), Dn(0));
    if (lookup(0x00F434)) return;
    if (b_to(kMi, at_00F484)) return;
    move<W>(Ind(1), Dn(0));  // L
    subq<W>(4, Dn(0));
    add<W>(kWidth, Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), kCursorColumn);
    if (print_record(0x00F44A)) return;
    addq<W>(1, Dn(3));
    if (dbcc_to(kF, Dn(1), at_00F3F4)) return;
    move<W>(Dn(3), Dn(0));
    if (lookup(0x00F458)) return;
    if (b_to(kMi, at_00F484)) return;
    if (print_leads(0x00F464)) return;
    move<W>(kRows, Dn(0));
    subq<W>(1, Dn(0));
    add<W>(Dn(0), kCursorRow);
    // The mark that more items lie below.
    ends_in_inline_call(0x00F47A, kInlineText);
}

// The list pass's final return.
void func_00F484(void) { return rts(); }

// Entry lookup of visible position D0.w: found, A1 = the item, D0.w = $FFFF,
// Z set; not found, N set, D0.w = position minus the visible items.
void func_00F486(void) {
    movem_to<L>(kD2 | kD3, PreDec(7));
    body_to_a1();
    for (int i = 0; i < 3; ++i) adda<W>(Ind(1), An(1));
    moveq(0, Dn(2));
    move<W>(kHidden, Dn(3));
    for (;;) {
        btst(Dn(2), Dn(3));
        if (!bne() && !dbf(Dn(0))) break;  // DBF D0 falls through on the item found
        addq<W>(1, Dn(2));
        adda<W>(Ind(1), An(1));
        addq<W>(4, An(1));  // the handler long
        tst<W>(Ind(1));
        if (!bpl()) break;
    }
    movem_from<L>(PostInc(7), kD2 | kD3);
    return rts();
}

}  // extern "C"
