// The option and time-out pages of the in-play menu. Each covers the open
// menu with a box of its size, names the team of the side the menu's pad
// plays (A2), shows its message for 120 frames and gives control back: the
// two option pages invert a bit of the team's flag byte and return to the
// menu; the time-out page takes one time-out and ends the menu through the
// rules' time-out start. Every page is three pieces, each but the last ending
// in an inline text call that returns behind its record into the next.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kPauseFrames = 0xFF88;  // -120: negative for exactly 120 frames
constexpr int16_t kNameCentre = 21;        // the name column is 21 - length / 2

// Box of the menu's own size, then the first inline text.
void menu_box(uint32_t site) {
    moveq(2, Dn(0));
    add<W>(AbsW(ram::kMenuWidth), Dn(0));
    moveq(2, Dn(1));
    add<W>(AbsW(ram::kMenuRows), Dn(1));
    if (bsr_w(site + 12, at_01CB30)) return;
    seq::end_with_inline_bsr(site + 16, at_01CCD4);
}

// The team's name in the middle of the box, then the second inline text;
// name_at fetches the name into the team text record (A1).
void team_name(uint32_t site, const Target &name_at) {
    move<W>(Disp(2, ram::kTeamNumberWord), Dn(0));
    if (jsr_l(site + 4, name_at)) return;
    move<W>(Ind(1), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    neg<W>(Dn(0));
    addi<W>(kNameCentre, Dn(0));
    move<W>(Dn(0), AbsW(ram::kCursorColumn));
    if (bsr_w(site + 24, at_01CCFA)) return;
    seq::end_with_inline_bsr(site + 28, at_01CCD4);
}

// 120 frames from now, whatever the counter held; only the vertical blank
// moves it meanwhile.
void pause() {
    move<W>(Imm(kPauseFrames), AbsW(ram::kFrameCounter));
    for (;;) {
        tst<W>(AbsW(ram::kFrameCounter));
        if (!bmi()) break;
        recomp_irq_poll_yield();
    }
}

// Inverts one option bit of the team and shows its new state: the first of
// the two records behind the piece for the bit now clear, the second for set.
void option(uint32_t site, uint32_t records, uint8_t bit) {
    lea(AbsL(records), An(1));
    bchg(Imm(bit), Disp(2, static_cast<int16_t>(ram::kTeamFlagByte)));
    if (!bne()) adda<W>(Ind(1), An(1));
    if (jsr_l(site + 16, at_01480E)) return;
    pause();
    andi_ccr(0x00);
    rts();
}

}  // namespace

extern "C" {

// First option page.
void func_015AD6(void) { menu_box(0x015AD6); }
void func_015AF0(void) { team_name(0x015AF0, at_0136CC); }
void func_015B26(void) { option(0x015B26, 0x015B4E, 0); }

// Second option page.
void func_015B8A(void) { menu_box(0x015B8A); }
void func_015BA4(void) { team_name(0x015BA4, at_0136CC); }
void func_015BDA(void) { option(0x015BDA, 0x015C02, 1); }

// Time-out page: the name through the routine that also clears the first
// selection's input bits.
void func_015C4E(void) { menu_box(0x015C4E); }
void func_015C68(void) { team_name(0x015C68, at_1EC18C); }

// Takes one time-out (the menu offers the page only while one is left) and
// shows how many remain. The pause, the game-state bits and the jump into the
// time-out start behind the last record run in the interpreter.
void func_015C9E(void) {
    subq<W>(1, Disp(2, ram::kTimeoutsWord));
    move<W>(Disp(2, ram::kTimeoutsWord), Dn(0));
    moveq(1, Dn(1));
    if (bsr_w(0x015CA8, at_01CE5A)) return;
    if (bsr_w(0x015CAC, at_01CCFA)) return;
    seq::end_with_inline_bsr(0x015CB0, at_01CCE8);
}

}  // extern "C"
