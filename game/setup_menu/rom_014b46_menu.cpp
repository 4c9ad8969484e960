// The set-up menu before every game: its entry, the idle poll with the
// demonstration start, the key entry with the hidden button history, the key
// handler, the value change, the start check with the season notice and the
// start path. ROM $014B46-$014FE3 and $015A88-$015A9B.
//
// The menu runs as one chain of pieces in the frame of the main cycle's
// call. The key handler reloads the stack pointer the key entry stored, so a
// line routine deep inside a redraw that refuses its line continues there
// and the same key is handled once more; the reload unwinds the redraw's
// native levels and the handler goes on at its own level.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kIdleFrames = 3600;  // the poll counts down to -1: 3,601 frames
constexpr uint16_t kTeams = 28;         // teams of a demonstration game: 0..27
constexpr uint16_t kSoundMenu = 59;
constexpr uint16_t kMusicMenu = 81;
constexpr uint16_t kFadeIn = 24;
constexpr uint16_t kNoSeason = 22;  // a round word from here on: no season in progress
constexpr uint16_t kFirstPlayoff = 18;
constexpr uint16_t kCodeClock = 15;
constexpr uint16_t kDriftDirections = 8;
// The hidden button sequence C A B B C A (A 0, B 1, C 2), oldest first.
constexpr uint32_t kCodeFirstFour = 0x02000101;
constexpr uint16_t kCodeLastTwo = 0x0200;

// The history moves one entry older: each byte takes the value of the next.
void shift_history() {
    for (uint32_t a = ram::kCodeEntryHistory; a < ram::kCodeEntryNewest; ++a)
        move<B>(AbsW(a + 1), AbsW(a));
}

// The key handler behind its stack reload, once per handling of the key in
// $FF0000. A redraw that returns true was abandoned by a line that refused
// the selection: the key is handled again.
void handle_key() {
    for (;;) {
        move<W>(AbsL(ram::kMenuKey), Dn(1));
        cmpi<W>(14, Dn(7));
        if (!bne()) {
            btst(Imm(5), Dn(1));
            if (!beq()) {
                if (bsr_w(0x014EC6, at_0131C2)) return;
                return bra_to(at_014B46);
            }
        }
        btst(Imm(7), Dn(1));
        if (b_to(kNe, at_014BEE)) return;
        btst(Imm(1), Dn(1));
        if (!beq()) {
            moveq(2, Dn(0));
            if (bsr_w(0x014EDE, at_0153A8)) return;
            if (bsr_w(0x014EE2, at_014FE4)) continue;
            return bra_to(at_014B9A);
        }
        btst(Imm(0), Dn(1));
        if (!beq()) {
            moveq(-2, Dn(0));
            if (bsr_w(0x014EF0, at_0153A8)) return;
            if (bsr_w(0x014EF4, at_014FE4)) continue;
            return bra_to(at_014B9A);
        }
        moveq(1, Dn(2));
        btst(Imm(3), Dn(1));
        if (beq()) {
            btst(Imm(2), Dn(1));
            if (b_to(kEq, at_014B9A)) return;
            moveq(-1, Dn(2));
        }
        if (bsr_w(0x014F12, at_014F70)) return;
        // The first team is kept inside the range of the season mode.
        move<W>(AbsW(ram::kSetupMode), Dn(0));
        cmpi<W>(2, Dn(0));
        if (!bcs()) {
            moveq(0, Dn(1));
            moveq(27, Dn(2));
            cmpi<W>(4, Dn(0));
            if (!bcs()) {
                if (beq()) {
                    moveq(42, Dn(1));
                    moveq(79, Dn(2));
                } else {
                    moveq(29, Dn(1));
                    moveq(40, Dn(2));
                    bra();
                }
            }
            move<W>(AbsW(ram::kSetupTeam1), Dn(0));
            cmp<W>(Dn(1), Dn(0));
            bool outside = blt();
            if (!outside) {
                cmp<W>(Dn(2), Dn(0));
                outside = bgt();
            }
            if (outside) {
                move<W>(Dn(1), AbsW(ram::kSetupTeam1));
                move<W>(Dn(1), AbsW(ram::kTeamNumberSide1));
            }
        }
        if (bsr_w(0x014F6A, at_014FE4)) continue;
        return bra_to(at_014B9A);
    }
}

}  // namespace

extern "C" {

// Entry: sounds, the work words, mode 0, the screen.
void func_014B46(void) {
    move<W>(Imm(kSoundMenu), PreDec(7));
    if (bsr_w(0x014B4A, at_01C128)) return;
    clr<W>(AbsL(ram::kMenuKey));
    move<W>(Imm(12), AbsL(ram::kMenuSelectedRow));
    move<L>(An(7), AbsL(ram::kMenuStack));
    move<W>(Imm(kMusicMenu), PreDec(7));
    if (bsr_w(0x014B66, at_01C154)) return;
    clr<W>(AbsW(ram::kSetupMode));
    if (bsr_w(0x014B6E, at_01592A)) return;
    return fall_to(at_014B72);
}

// A game on the pads unless the poll runs out; the cursor on line 0.
void func_014B72(void) {
    scc(kT, AbsW(ram::kPlayerGameFlag));
    {
        Span span;
        clr<W>(Dn(7));
        clr<W>(Dn(0));
    }
    if (bsr_w(0x014B76, at_0153A8)) return;
    // The first drawing has the mode at 0 and no key: no line refuses it.
    if (bsr_w(0x014B7A, at_014FE4)) return handle_key();
    return fall_to(at_014B82);
}

// Fade-in, then every press made meanwhile is dropped.
void func_014B82(void) {
    move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    if (bsr_w(0x014B88, at_01BFB2)) return;
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    do {
        if (bsr_w(0x014B92, at_01C17E)) return;
        tst<W>(Dn(1));
    } while (bne());
    return fall_to(at_014B9A);
}

// Idle poll: one pad reading per new frame; the seed moves on every pass.
// The wait does not yield: the vertical blank moves the frame counter. Only
// the add touches the seed, and the sub overwrites its flags.
void func_014B9A(void) {
    move<W>(Imm(kIdleFrames), Dn(6));
    do {
        do {
            recomp_count_edge(0x014B9E, ram::kRandomSeed, 4);
            addq<L>(1, AbsW(ram::kRandomSeed));
            move<W>(AbsW(ram::kFrameCounter), Dn(0));
            sub<W>(AbsW(ram::kFrameCounterCopy), Dn(0));
        } while (beq());
        move<W>(AbsW(ram::kFrameCounter), AbsW(ram::kFrameCounterCopy));
        if (bsr_w(0x014BB2, at_01C17E)) return;
        tst<W>(Dn(1));
        if (b_to(kNe, at_014DFE)) return;
    } while (dbf(Dn(6)));
    // No key for the whole count: a demonstration game of two teams.
    clr<W>(AbsW(ram::kPlayerGameFlag));
    clr<W>(AbsW(ram::kSetupMode));
    moveq(kTeams, Dn(0));
    if (bsr_w(0x014BCA, at_01C09C)) return;
    move<W>(Dn(0), AbsW(ram::kSetupTeam1));
    move<W>(Dn(0), AbsW(ram::kTeamNumberSide1));
    do {
        moveq(kTeams, Dn(0));
        if (bsr_w(0x014BD8, at_01C09C)) return;
        cmp<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    } while (beq());
    move<W>(Dn(0), AbsW(ram::kSetupTeam2));
    move<W>(Dn(0), AbsW(ram::kTeamNumberSide2));
    return fall_to(at_014BEE);
}

// Start check: a season mode while a season is in progress gets the notice.
void func_014BEE(void) {
    cmpi<W>(2, AbsW(ram::kSetupMode));
    if (b_to(kCs, at_014D24)) return;
    cmpi<W>(kNoSeason, AbsW(ram::kCurrentRound));
    if (b_to(kCc, at_014D24)) return;
    seq::inline_text(0x014C02, 0x014C08);
}

// The season notice: a box and the regular-season or the play-off text;
// the code behind each text goes on.
void func_014C10(void) {
    {
        Span span;
        move<W>(Imm(23), Dn(0));
        move<W>(Imm(14), Dn(1));
    }
    if (jsr_l(0x014C18, at_01CB30)) return;
    cmpi<W>(kFirstPlayoff, AbsW(ram::kCurrentRound));
    if (bcc()) return seq::inline_text(0x014C98, 0x014C9E);
    seq::inline_text(0x014C28, 0x014C2E);
}

// Start path: the season action of the mode, then both sides, the
// controller screen and the clock, wind and condition of the game.
void func_014D24(void) {
    move<W>(AbsW(ram::kSetupMode), Dn(0));
    cmpi<W>(1, Dn(0));
    if (beq()) {
        if (jsr_l(0x014DB4, at_0121BE)) return;
        bra();
        goto rebuild;
    }
    cmpi<W>(2, Dn(0));
    if (beq()) {
        if (jsr_l(0x014DBC, at_012DF2)) return;
        bra();
        goto rebuild;
    }
    cmpi<W>(3, Dn(0));
    if (beq()) {
        if (jsr_l(0x014DC4, at_01BF9A)) return;
        if (jsr_l(0x014DCA, at_012E56)) return;
        bra();
        goto rebuild;
    }
    cmpi<W>(4, Dn(0));
    if (beq()) {
        if (jsr_l(0x014DD2, at_01BF9A)) return;
        if (jsr_l(0x014DD8, at_012FEA)) return;
        bra();
        goto rebuild;
    }
    cmpi<W>(5, Dn(0));
    if (bne()) goto tail;
    if (jsr_l(0x014DE0, at_01BF9A)) return;
    if (jsr_l(0x014DE6, at_012FDE)) return;
rebuild:
    if (jsr_l(0x014DEC, at_01592A)) return;
tail:
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    if (bsr_w(0x014D5A, at_01506E)) return;
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (bsr_w(0x014D62, at_0151EE)) return;
    if (jsr_l(0x014D66, at_02328A)) return;
    move<W>(AbsW(ram::kSetupClock), Dn(0));
    add<W>(Dn(0), Dn(0));
    lea(PcDisp(rom::kClockTable), An(0));
    move<W>(Idx(0, 0, Dn(0)), AbsW(ram::kPeriodLength));
    tst<W>(AbsW(ram::kCodeEntryFlag));
    if (!beq()) move<W>(Imm(kCodeClock), AbsW(ram::kPeriodLength));
    move<W>(Imm(0xFFFF), AbsW(ram::kWind));
    move<W>(AbsW(ram::kFieldConditionSetting), Dn(0));
    cmpi<W>(5, Dn(0));
    if (!bne()) moveq(3, Dn(0));
    move<W>(Dn(0), AbsW(ram::kFieldCondition));
    cmpi<W>(3, Dn(0));
    if (!bne()) {
        if (bsr_w(0x014DAE, at_015A88)) return;
    }
    return rts();
}

// Key entry: A, B and C go into the history (a match of the hidden
// sequence after an A sets the flag); a word of two or more bits is
// dropped; the key and the stack pointer are kept for the handler.
void func_014DFE(void) {
    btst(Imm(6), Dn(1));
    if (!beq()) {
        shift_history();
        clr<B>(AbsW(ram::kCodeEntryNewest));
        cmpi<L>(kCodeFirstFour, AbsW(ram::kCodeEntryHistory));
        if (!bne()) {
            cmpi<W>(kCodeLastTwo, AbsW(ram::kCodeEntryLast2));
            if (!bne()) move<W>(Imm(1), AbsW(ram::kCodeEntryFlag));
        }
    }
    btst(Imm(4), Dn(1));
    if (!beq()) {
        shift_history();
        move<B>(Imm(1), AbsW(ram::kCodeEntryNewest));
    }
    btst(Imm(5), Dn(1));
    if (!beq()) {
        shift_history();
        move<B>(Imm(2), AbsW(ram::kCodeEntryNewest));
    }
    if (bsr_w(0x014E92, at_015A9C)) return;
    move<W>(Dn(1), AbsL(ram::kMenuKey));
    move<L>(An(7), AbsL(ram::kMenuStack));
    return bra_to(at_014EAE);
}

// Key handler: the stack pointer of the key entry comes back, then the key.
void func_014EAE(void) {
    if (movea_stack_reload(AbsL(ram::kMenuStack))) return;
    handle_key();
}

// Value change of line D7 by D2 with wrap inside 0..limit-1; a real step
// carries the teams (and the condition on line 4) into the game records.
void func_014F70(void) {
    lea(AbsW(ram::kSetupSettings), An(2));
    move<W>(Idx(2, 0, Dn(7)), Dn(3));
    lea(AbsL(rom::kLimitTable), An(3));
    move<W>(Idx(3, 0, Dn(7)), Dn(4));
    add<W>(Dn(2), Dn(3));
    if (!bpl()) {
        move<W>(Dn(4), Dn(3));
        subq<W>(1, Dn(3));
    }
    cmp<W>(Dn(4), Dn(3));
    if (!blt()) clr<W>(Dn(3));
    move<W>(Dn(3), Idx(2, 0, Dn(7)));
    tst<W>(Dn(2));
    if (beq()) return rts();
    cmpi<W>(8, Dn(7));
    if (!bne()) {
        if (bsr_s(0x014FA4, at_014FC6)) return;
    }
    move<W>(AbsW(ram::kSetupTeam1), AbsW(ram::kTeamNumberSide1));
    move<W>(AbsW(ram::kSetupTeam2), AbsW(ram::kTeamNumberSide2));
    cmpi<W>(2, Dn(7));
    if (!bgt()) move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    return rts();
}

// The condition setting as the game takes it (5 plays as 3), and a fade.
void func_014FC6(void) {
    move<W>(AbsW(ram::kFieldConditionSetting), AbsW(ram::kFieldCondition));
    cmpi<W>(5, AbsW(ram::kFieldCondition));
    if (!bne()) move<W>(Imm(3), AbsW(ram::kFieldCondition));
    move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    return rts();
}

// A random drift direction of the four odd ones; every register kept.
void func_015A88(void) {
    move<L>(Dn(0), PreDec(7));
    moveq(kDriftDirections, Dn(0));
    if (bsr_w(0x015A8C, at_01C09C)) return;
    ori<W>(1, Dn(0));
    move<W>(Dn(0), AbsW(ram::kWind));
    move<L>(PostInc(7), Dn(0));
    return rts();
}

}  // extern "C"
