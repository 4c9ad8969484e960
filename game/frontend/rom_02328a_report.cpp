// The exception report screen and the game's vertical-blank entry: ROM
// $024908-$024A87.
//
// Three exception entries mask every interrupt, take the stacked program
// counter (and, for a bus or address error, the accessed address) and run
// one screen: the entry's text, a fixed text, the running time as minutes
// and seconds, both addresses as eight hexadecimal digits, the window plane
// over the top 26 rows, two colours, and a loop that never ends. Nothing in
// this system enters them: the runtime stops on a guest trap and delivers
// the vertical blank itself. The code behind the VDP set-up's block at
// $02494E has no routine and runs in the floor.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllMasked = 0x2700;
constexpr uint16_t kDigitsRecord = 10;
constexpr uint32_t kCramWrite2 = 0xC0020000;  // CRAM write at colour 1
constexpr uint32_t kWhiteBlack = 0x0EEE0000;  // colour 1 white, colour 2 black
constexpr uint16_t kFramesPerSecond = 60;

// RTS to the long just pushed: control goes on there with the stack as it
// was before the push.
void rts_to_pushed() {
    const uint32_t address = m68k_read32(g_cpu.A[7]);
    recomp_sp_add(4);
    recomp_tail_computed(address, kCyclesRts);
}

}  // namespace

extern "C" {

// Bus or address error: the program counter at +10, the accessed address at
// +2 of the 7-word frame.
void func_024908(void) {
    move_to_sr(Imm(kAllMasked));
    move<L>(Disp(7, 10), Dn(6));
    move<L>(Disp(7, 2), Dn(7));
    moveq(1, Dn(2));
    bra_to(at_024936);
}

// The 3-word frames: the program counter twice.
void func_02491A(void) {
    move_to_sr(Imm(kAllMasked));
    move<L>(Disp(7, 2), Dn(6));
    move<L>(Dn(6), Dn(7));
    moveq(2, Dn(2));
    bra_to(at_024936);
}

void func_02492A(void) {
    move_to_sr(Imm(kAllMasked));
    move<L>(Disp(7, 2), Dn(6));
    move<L>(Dn(6), Dn(7));
    moveq(3, Dn(2));
    fall_to(at_024936);
}

// The VDP set-up; the clear, the font and the first text behind its block
// run in the floor.
void func_024936(void) { seq::resume_behind(jsr_l(0x024936, at_01C50E), 0x02493C); }

// Text D2 of the list.
void func_024974(void) {
    lea(AbsL(rom::kExceptionTexts), An(1));
    move<W>(Dn(2), Dn(0));
    if (jsr_l(0x02497C, at_01CCBE)) return;
    seq::inline_text(0x024982, 0x024988);
}

void func_02498E(void) {
    lea(AbsW(rom::kFixedText), An(1));
    if (jsr_l(0x024992, at_01480E)) return;
    seq::inline_text(0x024998, 0x02499E);
}

// The running time in whole seconds (a count of $3C0000 or more overflows
// the division and is shown as it stands), both addresses, then the
// window plane and the colours; the last branch goes to itself.
void func_0249B2(void) {
    move<L>(AbsW(ram::kVblankCount), Dn(0));
    divu(Imm(kFramesPerSecond), Dn(0), 0x0249B6);
    if (jsr_l(0x0249BA, at_01CD94)) return;
    if (jsr_l(0x0249C0, at_01480E)) return;
    move<L>(Dn(6), Dn(0));
    if (bsr_w(0x0249C8, at_0249FC)) return;
    move<L>(Dn(7), Dn(0));
    if (bsr_w(0x0249CE, at_0249FC)) return;
    lea(AbsL(port::kVdpData), An(0));
    move<W>(Imm(0x9100), Disp(0, 4));  // window from column 0
    move<W>(Imm(0x921A), Disp(0, 4));  // over cell rows 0-25
    move<W>(Imm(0x8F02), Disp(0, 4));
    move<L>(Imm(kCramWrite2), Disp(0, 4));
    move<L>(Imm(kWhiteBlack), Ind(0));
    for (;;) bra();  // the accounting still yields at each line's budget
}

// D0 as eight digits, the most significant first; D0 comes back whole after
// the eight rotations.
void func_0249FC(void) {
    lea(AbsW(ram::kNumberTextBuffer), An(1));
    move<W>(Imm(kDigitsRecord), Ind(1));
    lea(AbsW(ram::kNumberText), An(0));  // behind the record's length word
    moveq(7, Dn(2));
    do {
        {
            Span span;
            rol<L>(Imm(4), Dn(0));
            move<W>(Dn(0), Dn(1));
            andi<W>(0x000F, Dn(1));
            addi<W>('0', Dn(1));
            cmpi<W>('9', Dn(1));
        }
        if (bhi()) addq<W>(7, Dn(1));  // "A" to "F"
        move<B>(Dn(1), PostInc(0));
    } while (dbf(Dn(2)));
    seq::inline_text(0x024A26, 0x024A2C);
}

void func_024A32(void) { jmp_l(at_01480E); }

// The vertical-blank entry: the count, then the handler in vblank_vector.
void func_024A80(void) {
    addq<L>(1, AbsW(ram::kVblankCount));
    move<L>(AbsW(ram::kVblankVector), PreDec(7));
    rts_to_pushed();
}

}  // extern "C"
