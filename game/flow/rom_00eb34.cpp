// Main flow of a match: the restart point, the game and kick-off set-ups, the
// frame-paced main loop, the frame step with the game clocks, the crowd noise
// and the wind indicator, the pause and menu screen, the list-menu service
// every menu of the game runs on, and the pause menu's backdrop.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// MOVE.W #n,-(SP) then the call at site: the callee removes the word.
bool sound_call(uint32_t site, const Target &target, uint16_t n) {
    move<W>(Imm(n), PreDec(7));
    return jsr_l(site, target);
}

// The list-menu body pointer: A1 = list + 4.
void body_to_a1() { movea<L>(AbsW(ram::kMenuBody), An(1)); }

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

// The main loop, entered at the wait ($00ECCE) or at the pad check ($00ECEC).
void main_loop(bool at_wait) {
    for (;;) {
        if (at_wait) {
            for (;;) {
                recomp_wait_edge(0x00ECCE);
                move<W>(AbsW(ram::kFrameCounter), Dn(7));
                sub<W>(AbsW(ram::kFrameCounterCopy), Dn(7));
                if (!beq()) break;
            }
            cmpi<W>(4, Dn(7));
            if (!bls()) moveq(4, Dn(7));
            move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kFrameCounterCopy));
            if (bsr_w(0x00ECE8, at_00ECFE)) return;
        }
        at_wait = true;
        if (bsr_w(0x00ECEC, at_00EEE8)) return;
        btst(Imm(3), AbsW(ram::kMenuFlags));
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
// Reached from inside a game no controller plays (a new press ends it), it
// first releases the native levels of the calls the reset stack abandons.
void func_00EB34(void) {
    if (fresh_stack_entry(at_00EB34)) return;
    move_to_sr(Imm(0x2700));
    lea(AbsW(ram::kGameStackTop), An(7), kStackReset);
    return jmp_l(at_019F9E);
}

// Game set-up: cleared team records, the season round's scores, the field start.
void func_00EB42(void) {
    clr<W>(AbsW(ram::kBallState));
    lea(AbsW(ram::kTeamRecordSide1), An(0));
    moveq(103, Dn(0));
    do {
        clr<W>(PostInc(0));
    } while (dbf(Dn(0)));
    if (jsr_l(0x00EB52, at_023484)) return;
    if (jsr_l(0x00EB58, at_010A82)) return;
    clr<W>(AbsW(ram::kPeriod));
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        cmpi<W>(22, AbsW(ram::kCurrentRound));
        if (!bcc()) {
            move<W>(AbsW(ram::kCurrentRound), Dn(0));
            if (jsr_l(0x00EB76, at_0115B8)) return;
            lea(AbsW(ram::kSeasonScores), An(0));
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
    if (sound_call(0x00EB9C, at_01C154, 0xFFFF)) return;
    move<B>(Imm(0xE7), AbsL(port::kPsg));       // noise: white, rate from tone 2
    move<B>(Imm(0xDF), AbsL(port::kPsg));       // tone 2 silent
    move<W>(AbsW(ram::kBallState), PreDec(7));  // the ball state, kept across the set-up
    if (jsr_l(0x00EBB6, at_010BE8)) return;
    move<W>(PostInc(7), AbsW(ram::kBallState));
    move_to_sr(Imm(0x2500));
    andi<B>(0x02, AbsW(ram::kGameState));
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (!bne()) {
        move<W>(AbsW(ram::kPeriodLength), AbsW(ram::kGameClock));
        move<W>(Imm(3), AbsW(ram::kTimeoutsSide1));
        move<W>(Imm(3), AbsW(ram::kTimeoutsSide2));
        bclr(Imm(1), AbsW(ram::kPlayFlags));
        move<B>(AbsW(ram::kSavedGameState), AbsW(ram::kGameState));
        cmpi<W>(2, AbsW(ram::kPeriod));
        if (!bne()) eori<B>(0x42, AbsW(ram::kGameState));
        if (jsr_l(0x00EC02, at_01B562)) return;
        move<W>(Imm(0xD9FD), Disp(0, 74));
        if (jsr_l(0x00EC0E, at_01B576)) return;
        move<W>(Imm(0xDAC3), Disp(0, 74));
        move<W>(Imm(8), AbsW(ram::kBallObject));
        move<W>(Imm(0xFE20), AbsW(ram::kBallObject + 36));  // its along position
        clr<W>(AbsW(ram::kDown));
        move<W>(Imm(120), AbsW(ram::kBallSpot));
        clr<W>(AbsW(ram::kBallSpotAcross));
        bset(Imm(4), AbsW(ram::kGameState));
        move<W>(Imm(0xFFF7), AbsW(ram::kBallState));
        bset(Imm(2), AbsW(ram::kBallFlags));
        if (sound_call(0x00EC4C, at_01C128, 0)) return;
        move<W>(Imm(600), AbsW(ram::kCrowdLevel));
    }
    move<W>(Imm(0xFFDB), AbsW(ram::kFollowerObject + 64));  // its word +64
    lea(AbsW(ram::kBallObject), An(3));
    if (jsr_l(0x00EC64, at_0176F6)) return;
    clr<W>(AbsW(ram::kOverlayRows));
    clr<W>(AbsW(ram::kSeconds));
    clr<W>(AbsW(ram::kDriveLogCount));
    bset(Imm(5), AbsW(ram::kGameState));
    bclr(Imm(3), AbsW(ram::kPlayFlags));
    andi<B>(0xBE, AbsW(ram::kSeriesFlags));
    for (uint32_t n = 0; n < 4; ++n) move<B>(Imm(0xFF), AbsW(ram::kControlledObjects + 2 * n));
    clr<W>(AbsW(ram::kCoinToss));
    clr<W>(AbsW(ram::kGaugeLevel));
    move<B>(Imm(0xFF), AbsW(ram::kPlayTimer));
    if (jsr_l(0x00ECAA, at_00F7D8)) return;
    move<W>(AbsW(ram::kFrameCounter),
            AbsW(ram::kFrameCounterCopy));  // the loop waits for the next frame
    move<W>(Imm(32), AbsW(ram::kPaletteFadeCounter));
    if (jsr_l(0x00ECBC, at_0175DC)) return;
    move<W>(Imm(1), AbsW(ram::kDelayAllowance));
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
    add<W>(Dn(7), AbsW(ram::kPlayFrames));
    sub<W>(Dn(7), AbsW(ram::kTickTimer));
    if (bpl()) return rts();
    addi<W>(45, AbsW(ram::kTickTimer));
    btst(Imm(2), AbsW(ram::kGameState));
    if (!beq()) addi<W>(15, AbsW(ram::kTickTimer));
    btst(Imm(3), AbsW(ram::kMenuFlags));
    if (bne()) return rts();
    btst(Imm(7), AbsW(ram::kGameState));
    if (bne()) return rts();
    tst<W>(AbsW(ram::kPlayClock));
    if (!bmi()) {
        subq<W>(1, AbsW(ram::kPlayClock));
        if (!bpl()) bset(Imm(7), AbsW(ram::kPlayFlags));
    }
    btst(Imm(5), AbsW(ram::kGameState));
    if (bne()) return rts();
    tst<W>(AbsW(ram::kGameClock));
    if (beq()) return rts();
    btst(Imm(1), AbsW(ram::kOutcomeFlags));
    if (!bne()) {
        moveq(1, Dn(0));
        moveq(68, Dn(1));
        if (jsr_l(0x00ED90, at_01B19E)) return;
        addq<W>(1, AbsW(ram::kSeconds));
    }
    subq<W>(1, AbsW(ram::kGameClock));
    if (!bne() && sound_call(0x00EDA4, at_01C128, 4)) return;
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
    btst(Imm(2), AbsW(ram::kMenuFlags));
    if (beq()) return rts();
    move<W>(Imm(0x046B), Dn(0));
    move<W>(AbsW(ram::kWind), Dn(1));
    if (!bmi()) {
        btst(Imm(6), AbsW(ram::kGameState));
        if (!beq()) eori<W>(4, Dn(1));
        lea(PcDisp(0x00EE3D), An(0));  // the table at $00EE3E, indexed by d - 1
        // An even d reads the word at an odd address; the bus takes it as is.
        add<W>(Idx(0, 0, Dn(1)), Dn(0));
        btst(Imm(3), AbsW(ram::kFrameCounter + 1));
        if (!bne()) addq<W>(1, Dn(0));
    }
    move<W>(Dn(0), AbsW(ram::kWindFrame));
    btst(Imm(2), AbsW(ram::kGameState));
    if (!beq()) {
        cmpi<W>(996, AbsW(ram::kPlayClock));
        if (bgt()) return rts();
        btst(Imm(3), AbsW(ram::kGameState));
        if (bne()) return rts();
        btst(Imm(1), AbsW(ram::kMenuFlags));
        if (bne()) return rts();
    }
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    return rts();
}

// Crowd noise: decay, smoothing toward the target, the PSG noise volume.
void func_00EE46(void) {
    if (bsr_w(0x00EE46, at_00EEBE)) return;
    sub<W>(Dn(7), AbsW(ram::kCrowdLevel));
    if (!bpl()) clr<W>(AbsW(ram::kCrowdLevel));
    cmpi<W>(300, AbsW(ram::kCrowdLevel));
    if (!blt()) subq<W>(6, AbsW(ram::kCrowdLevel));
    move<W>(AbsW(ram::kCrowdLevel), Dn(0));
    lsl<W>(Imm(3), Dn(0));
    addi<W>(768, Dn(0));
    cmpi<W>(3327, Dn(0));
    if (!bls()) move<W>(Imm(3327), Dn(0));
    move<W>(Dn(0), Dn(2));
    sub<W>(AbsW(ram::kCrowdVolume), Dn(2));
    cmpi<W>(40, Dn(2));
    if (bgt()) {
        addi<W>(40, AbsW(ram::kCrowdVolume));
    } else {
        cmpi<W>(0xFFD8, Dn(2));  // -40
        if (!bge()) {
            subi<W>(40, AbsW(ram::kCrowdVolume));
            if (!bpl()) clr<W>(AbsW(ram::kCrowdVolume));
        }
    }
    move<B>(Imm(0xC8), AbsL(port::kPsg));  // tone 2, period low bits 8
    move<B>(Imm(0x01), AbsL(port::kPsg));  // period bits 4-9: 1
    move<B>(AbsW(ram::kCrowdVolume), Dn(0));
    eori<B>(0x0F, Dn(0));
    andi<B>(0x0F, Dn(0));
    ori<B>(0xF0, Dn(0));  // channel 3 attenuation
    move<B>(Dn(0), AbsL(port::kPsg));
    return rts();
}

// Crowd animation phase: faster with a livelier crowd.
void func_00EEBE(void) {
    sub<W>(Dn(7), AbsW(ram::kCrowdTimer));
    if (bpl()) return rts();
    move<W>(Imm(512), Dn(0));
    sub<W>(AbsW(ram::kCrowdLevel), Dn(0));
    if (!bpl()) moveq(0, Dn(0));
    lsr<W>(Imm(5), Dn(0));
    addq<W>(4, Dn(0));
    add<W>(Dn(0), AbsW(ram::kCrowdTimer));
    addq<W>(1, AbsW(ram::kCrowdPhase));
    andi<W>(7, AbsW(ram::kCrowdPhase));
    return rts();
}

// Pad check while no controller plays: Start asks for the menu, any other
// new press restarts the main cycle.
void func_00EEE8(void) {
    tst<W>(AbsW(ram::kSetupMode));
    if (bne()) return rts();
    move<L>(AbsW(ram::kControllerSides), Dn(0));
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
    tst<W>(AbsW(ram::kPaletteFadeCounter));
    if (bpl()) return rts();  // a running fade swallows the press
    if (!second) clr<W>(AbsW(ram::kMenuPad));
    else move<W>(Imm(1), AbsW(ram::kMenuPad));
    return bra_to(at_00EF3E);
}

// The menu request: the main loop runs the pause and menu screen.
void func_00EF3E(void) {
    bset(Imm(3), AbsW(ram::kMenuFlags));
    return rts();
}

// ---------------------------------------------------------------------------
// Pause and menu screen.

void func_00EF46(void) {
    if (sound_call(0x00EF4A, at_01C154, 82)) return;
    if (jsr_l(0x00EF50, at_01BF9A)) return;
    if (bsr_w(0x00EF56, at_00F28A)) return;
    lea(PcDisp(0x00F4B8), An(0));  // the pause menu's list
    lea(PcDisp(0x00F0CA), An(1));  // its backdrop
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    tst<W>(AbsW(ram::kSetupMode));
    if (!bne()) bset(Imm(7), Dn(1));
    btst(Imm(2), AbsW(ram::kGameState));
    if (!bne()) ori<W>(0x1810, Dn(1));
    movem_to<L>(kD0 | kA0, PreDec(7));
    btst(Imm(11), Dn(1));
    if (!bne()) {
        // A0 = controller_sides + 2 x menu_pad: four instructions, the last adding
        // the doubled pad number.
        move<W>(AbsW(ram::kMenuPad), Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(AbsW(ram::kControllerSides), An(0));
        adda<W>(Dn(0), An(0));
        move<B>(AbsW(ram::kGameState), Dn(0));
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
        btst(Imm(4), AbsW(ram::kGameState));
        if (bne()) {
            set3 = true;
        } else {
            btst(Imm(7), AbsW(ram::kMenuFlags));
            if (bne()) {
                set3 = true;
            } else {
                btst(Imm(2), AbsW(ram::kGameState));
                bool keep = bne();
                if (!keep) {
                    btst(Imm(3), AbsW(ram::kGameState));
                    keep = bne();
                }
                if (!keep) {
                    tst<W>(AbsW(ram::kPlayTimer));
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
        tst<W>(AbsW(ram::kPaletteFadeCounter));
        if (!bpl()) break;  // the fade still runs while positive
    }
    clr<W>(AbsW(ram::kDisplayFlags));
    if (jsr_l(0x00F046, at_01BF9A)) return;
    addq<W>(1, AbsW(ram::kShownPlayClock));  // the clock display is rebuilt
    addq<W>(1, AbsW(ram::kShownGameClock));
    moveq(28, Dn(4));
    move<W>(Dn(4), AbsW(ram::kBackdropTileBase));
    lea(AbsL(rom::kBackdropGraphics), An(2));
    if (jsr_l(0x00F060, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kSceneryTileBase));
    lea(AbsL(rom::kSceneryGraphics), An(2));
    if (jsr_l(0x00F070, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kLargeFontTiles));
    move<W>(Dn(4), AbsW(ram::kLargeTextTileBase));
    lea(AbsL(rom::kLargeFontGraphics), An(2));
    // The queued load returns behind its block at $00F08A, to $00F092, whose
    // code has no routine of its own and runs by address.
    seq::end_with_inline_jsr(0x00F084, at_01C820);
}

// ---------------------------------------------------------------------------
// Pause-menu backdrop: one routine in nine pieces, each behind the inline
// block of the call that ends the piece before it.

void func_00F0CA(void) { seq::end_with_inline_jsr(0x00F0CA, at_01C50E); }  // VDP set-up block

void func_00F0E2(void) {
    if (jsr_l(0x00F0E2, at_02225A)) return;
    if (bsr_w(0x00F0E8, at_00F28A)) return;
    cmpa<W>(Imm(ram::kTeamRecordSide1 & 0xFFFF), An(2));
    if (!beq()) {
        // The menu side plays the second team: line 2 takes line 3's colours.
        lea(AbsW(ram::kPaletteLine3), An(0));
        lea(AbsW(ram::kPaletteLine2), An(1));
        moveq(7, Dn(0));
        do {
            move<L>(PostInc(0), PostInc(1));
        } while (dbf(Dn(0)));
    }
    if (jsr_l(0x00F102, at_01B4B8)) return;
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x00F114, at_01CAD8)) return;
    move<W>(Imm(0xFEC0), Ind(0));  // plane B scroll -320
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    seq::end_with_inline_jsr(0x00F124, at_01CCD4);
}

void func_00F132(void) {
    moveq(40, Dn(0));
    moveq(28, Dn(1));
    move<W>(Imm(0x07FF), Dn(2));
    if (jsr_l(0x00F13A, at_01CAF2)) return;
    moveq(1, Dn(4));
    if (jsr_l(0x00F142, at_014126)) return;  // the field graphics
    movea<L>(An(0), An(1));
    seq::end_with_inline_jsr(0x00F14A, at_01CCD4);
}

void func_00F158(void) {
    adda<L>(Ind(0), An(0));      // palette data
    adda<L>(Disp(1, 4), An(1));  // tile map
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(1, Dn(2));
    moveq(1, Dn(3));
    moveq(3, Dn(5));
    if (jsr_l(0x00F16C, at_01C79C)) return;
    if (jsr_l(0x00F172, at_0222F8)) return;
    move<W>(Dn(0), AbsW(ram::palette_colour(7)));  // colour 7 of line 0
    if (jsr_l(0x00F17C, at_014126)) return;
    movea<L>(An(0), An(1));
    movea<L>(An(0), An(2));
    seq::end_with_inline_jsr(0x00F18A, at_01CCD4);
}

void func_00F198(void) {
    if (jsr_l(0x00F198, at_01C672)) return;
    lea(Disp(1, 10), An(0));     // tile data
    adda<L>(Disp(1, 4), An(1));  // tile map
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(40, Dn(2));
    move<W>(Disp(1, 2), Dn(3));  // the map's height
    if (jsr_l(0x00F1B0, at_01C690)) return;
    if (jsr_l(0x00F1B6, at_01C71A)) return;
    move<W>(Dn(4), AbsW(ram::kWindPictureTileBase));
    lea(AbsL(rom::kWindPictureGraphics), An(2));
    if (jsr_l(0x00F1C6, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kWindPanelTileBase));
    lea(AbsL(rom::kWindPanelGraphics), An(2));
    if (jsr_l(0x00F1D6, at_01C82C)) return;
    seq::end_with_inline_jsr(0x00F1DE, at_01CCD4);
}

void func_00F1EC(void) {
    lea(AbsL(rom::kTitlePicture), An(1));
    adda<L>(AbsL(rom::kTitlePicture + 4), An(1));
    lea(AbsL(rom::kTitlePicture + 8), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    move<W>(Ind(1), Dn(2));      // the map's width
    move<W>(Disp(1, 2), Dn(3));  // and height
    moveq(0, Dn(5));
    if (jsr_l(0x00F208, at_01C79C)) return;
    lea(AbsL(rom::kBoxFrameTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kFrameTileBase));
    seq::end_with_inline_jsr(0x00F218, at_01C820);
}

void func_00F226(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    seq::end_with_inline_jsr(0x00F230, at_01C820);
}

void func_00F23E(void) {
    lea(AbsL(rom::kFontTiles), An(2));
    move<W>(Dn(4), AbsW(ram::kSecondFontTileBase));
    seq::end_with_inline_jsr(0x00F248, at_01C820);
}

void func_00F256(void) {
    move<W>(Imm(1), AbsW(ram::kTextBoxColumn));
    return rts();
}

// The pause screen's frame step: the crowd sound and the wind panel.
void func_00F25E(void) {
    btst(Imm(5), AbsW(ram::kViewFlags));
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
    move<W>(AbsW(ram::kMenuPad), Dn(0));
    add<W>(Dn(0), Dn(0));
    lea(AbsW(ram::kControllerSides), An(0));
    cmpi<W>(2, Idx(0, 0, Dn(0)));
    if (!bne()) lea(Disp(2, 104), An(2));
    movem_from<L>(PostInc(7), kD0 | kA0);
    return rts();
}

// Start a menu: list A0, backdrop A1, selected D0.w, hidden mask D1.w.
void func_00F2B0(void) {
    move<W>(PostInc(0), AbsW(ram::kMenuWidth));
    move<W>(PostInc(0), AbsW(ram::kMenuRows));
    move<L>(An(0), AbsW(ram::kMenuBody));
    move<L>(An(1), AbsW(ram::kMenuBackdrop));
    move<W>(Dn(0), AbsW(ram::kMenuSelected));
    move<W>(Dn(1), AbsW(ram::kMenuHidden));
    clr<W>(AbsW(ram::kMenuTop));
    return fall_to(at_00F2CC);
}

// Full draw: backdrop, box, list, a new fade-in; every register kept.
void func_00F2CC(void) {
    movem_to<L>(0x7FFF, PreDec(7));
    movea<L>(AbsW(ram::kMenuBackdrop), An(0));
    if (jsr(0x00F2D4, Ind(0))) return;
    body_to_a1();
    if (print_record(0x00F2DA)) return;
    seq::end_with_inline_jsr(0x00F2E0, at_01CCD4);
}

void func_00F2EC(void) {
    move<W>(AbsW(ram::kMenuWidth), Dn(0));
    addq<W>(2, Dn(0));
    move<W>(AbsW(ram::kMenuRows), Dn(1));
    addq<W>(2, Dn(1));
    if (jsr_l(0x00F2F8, at_01CB30)) return;  // the bordered box
    if (bsr_w(0x00F2FE, at_00F380)) return;
    move<W>(Imm(24), AbsW(ram::kPaletteFadeCounter));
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
        cmp<W>(AbsW(ram::kMenuSelected), Dn(0));
        if (!ble()) {
            addq<W>(1, AbsW(ram::kMenuSelected));
            if (bsr_w(0x00F332, at_00F380)) return;
            return rts();
        }
    }
    if (pressed(0)) {
        tst<W>(AbsW(ram::kMenuSelected));
        if (!beq()) {
            subq<W>(1, AbsW(ram::kMenuSelected));
            if (bsr_w(0x00F34A, at_00F380)) return;
            return rts();
        }
    }
    if (pressed(5)) {
        if (bsr_w(0x00F356, at_00F28A)) return;
        move<W>(AbsW(ram::kMenuSelected), Dn(0));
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
    tst<W>(AbsW(ram::kMenuSelected));
    if (!bpl()) clr<W>(AbsW(ram::kMenuSelected));
    move<W>(AbsW(ram::kMenuSelected), Dn(0));
    if (lookup(0x00F38E)) return;
    tst<W>(Dn(0));
    if (!bmi()) {  // not found: back by the items past the end
        addq<W>(1, Dn(0));
        sub<W>(Dn(0), AbsW(ram::kMenuSelected));
    }
    move<W>(AbsW(ram::kMenuSelected), Dn(0));
    cmp<W>(AbsW(ram::kMenuTop), Dn(0));
    if (!bge()) move<W>(Dn(0), AbsW(ram::kMenuTop));
    sub<W>(AbsW(ram::kMenuRows), Dn(0));
    addq<W>(1, Dn(0));
    cmp<W>(AbsW(ram::kMenuTop), Dn(0));
    if (!ble()) move<W>(Dn(0), AbsW(ram::kMenuTop));
    if (print_leads(0x00F3BE)) return;
    seq::end_with_inline_jsr(0x00F3CA, at_01CCD4);
}

void func_00F3DC(void) {
    move<W>(AbsW(ram::kMenuRows), Dn(1));
    subq<W>(1, Dn(1));
    move<W>(AbsW(ram::kMenuTop), Dn(3));
    if (b_to(kEq, at_00F3F4)) return;
    // The mark that more items lie above.
    seq::end_with_inline_jsr(0x00F3EA, at_01CCD4);
}

// Row loop head: lead strings, the row's position, the mark on the selection.
void func_00F3F4(void) {
    if (print_leads(0x00F3F8)) return;
    moveq(3, Dn(0));
    sub<W>(Dn(1), Dn(0));
    add<W>(Dn(0), AbsW(ram::kCursorRow));
    addq<W>(1, AbsW(ram::kCursorColumn));
    cmp<W>(AbsW(ram::kMenuSelected), Dn(3));
    if (!bne() && print_record(0x00F416)) return;
    move<W>(AbsW(ram::kMenuWidth), Dn(2));
    subq<W>(2, Dn(2));
    return fall_to(at_00F424);
}

// Row-fill loop head.
void func_00F424(void) { seq::end_with_inline_jsr(0x00F424, at_01CCD4); }

// End of a row: the item text centred, then the next row or the mark below.
void func_00F42E(void) {
    if (dbcc_to(kF, Dn(2), at_00F424)) return;
    move<W>(Dn(3), Dn(0));
    if (lookup(0x00F434)) return;
    if (b_to(kMi, at_00F484)) return;
    move<W>(Ind(1), Dn(0));  // L
    subq<W>(4, Dn(0));
    add<W>(AbsW(ram::kMenuWidth), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    sub<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (print_record(0x00F44A)) return;
    addq<W>(1, Dn(3));
    if (dbcc_to(kF, Dn(1), at_00F3F4)) return;
    move<W>(Dn(3), Dn(0));
    if (lookup(0x00F458)) return;
    if (b_to(kMi, at_00F484)) return;
    if (print_leads(0x00F464)) return;
    move<W>(AbsW(ram::kMenuRows), Dn(0));
    subq<W>(1, Dn(0));
    add<W>(Dn(0), AbsW(ram::kCursorRow));
    // The mark that more items lie below.
    seq::end_with_inline_jsr(0x00F47A, at_01CCD4);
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
    move<W>(AbsW(ram::kMenuHidden), Dn(3));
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
