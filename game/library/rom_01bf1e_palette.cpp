// Palette buffer, CRAM upload and fades: ROM $01BF70-$01C08F.
//
// The game keeps all 64 colours in palette_buffer and either uploads the copy
// at once or lets the vertical-blank handler walk CRAM towards it, one colour
// component per frame, driven by palette_fade_counter.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kUploadNow = 100;  // counter value: upload at the next vertical blank
constexpr uint16_t kFadeSteps = 24;   // highest counter value that steps

}  // namespace

extern "C" {

// Fade to black with the colours kept: the buffer is emptied on the guest
// stack, faded to, and put back long by long.
void func_01BF70(void) {
    movem_to<L>(kD0 | kA0, PreDec(7));
    lea(AbsW(ram::kPaletteBuffer), An(0));
    moveq(31, Dn(0));
    do {
        move<L>(Ind(0), PreDec(7));
        clr<L>(PostInc(0));
    } while (dbf(Dn(0)));
    move<W>(Imm(kFadeSteps), AbsW(ram::kPaletteFadeCounter));
    if (bsr_w(0x01BF88, at_01BFB2)) return;
    moveq(31, Dn(0));
    do {
        move<L>(PostInc(7), PreDec(0));
    } while (dbf(Dn(0)));
    movem_from<L>(PostInc(7), kD0 | kA0);
    rts();
}

// Black palette at once: clears the buffer and uploads it.
void func_01BF9A(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsW(ram::kPaletteBuffer), An(0));
    do {
        clr<L>(PostInc(0));
        cmpa<L>(Imm(AbsW(ram::kPaletteBufferEnd).a), An(0));
    } while (bne());
    if (bsr_w(0x01BFAA, at_01BFD0)) return;
    movea<L>(PostInc(7), An(0));
    rts();
}

// Waits with the vertical blank let in until the fade has ended.
void func_01BFB2(void) {
    move_from_sr(PreDec(7));
    move<W>(AbsW(ram::kDisplayFlags), PreDec(7));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));  // the handler may use the VDP while we wait
    move_to_sr(Imm(0x2500));
    for (;;) {
        tst<W>(AbsW(ram::kPaletteFadeCounter));
        if (!bpl()) break;
        // Only the vertical-blank handler moves the counter: give it the frame.
        recomp_irq_poll_yield();
    }
    move<W>(PostInc(7), AbsW(ram::kDisplayFlags));
    move_to_sr(PostInc(7));
    rts();
}

// Uploads the whole buffer to CRAM and ends any fade.
void func_01BFD0(void) {
    movem_to<L>(kD0 | kA0 | kA1, PreDec(7));
    seq::hold_vdp();
    {
        Span span;
        lea(AbsW(ram::kPaletteBuffer), An(1));
        lea(AbsL(port::kVdpData), An(0));
    }
    move<L>(Imm(0xC0000000u), Disp(0, 4));  // CRAM write at 0
    moveq(31, Dn(0));
    do {
        move<L>(PostInc(1), Ind(0));
    } while (dbf(Dn(0)));
    // ST $D92A.w: only the high byte goes negative, the low byte stays.
    scc(kT, AbsW(ram::kPaletteFadeCounter));
    seq::release_vdp();
    movem_from<L>(PostInc(7), kD0 | kA0 | kA1);
    rts();
}

// The vertical-blank palette step: one component of every colour moves one
// step towards the buffer (blue, green, red in turn as the counter falls).
void func_01C006(void) {
    tst<W>(AbsW(ram::kPaletteFadeCounter));
    if (bmi()) return rts();
    cmpi<W>(kUploadNow, AbsW(ram::kPaletteFadeCounter));
    if (b_to(kEq, at_01BFD0)) return;
    subq<W>(1, AbsW(ram::kPaletteFadeCounter));
    if (bmi()) return rts();
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kPaletteFadeCounter), Dn(0));
    cmpi<W>(kFadeSteps, Dn(0));
    if (bhi()) return rts();
    divu(Imm(3), Dn(0), 0x01C026);
    swap(Dn(0));            // the remainder
    lsl<W>(Imm(2), Dn(0));  // 4 x component
    moveq(2, Dn(1));
    lsl<W>(Dn(0), Dn(1));  // the step
    moveq(14, Dn(2));
    lsl<W>(Dn(0), Dn(2));  // the component mask
    move<W>(Dn(2), Dn(3));
    not_<W>(Dn(3));
    lea(AbsW(ram::kPaletteBuffer), An(1));
    lea(AbsL(port::kVdpData), An(0));
    moveq(0x20, Dn(4));  // CRAM read of address 0
    moveq(63, Dn(7));
    do {
        move<L>(Dn(4), Disp(0, 4));  // CRAM read at the colour's address
        move<W>(Ind(0), Dn(5));      // the colour in CRAM
        move<W>(PostInc(1), Dn(6));  // the buffer's colour
        {
            Span span;
            and_<W>(Dn(2), Dn(6));
            move<W>(Dn(5), Dn(0));
            and_<W>(Dn(2), Dn(0));
            cmp<W>(Dn(6), Dn(0));
            if (beq()) {
                addi<L>(0x20000, Dn(4));  // .next
                continue;
            }
            if (blt()) {
                add<W>(Dn(1), Dn(0));  // .up
            } else {
                sub<W>(Dn(1), Dn(0));
                bra();
            }
            and_<W>(Dn(3), Dn(5));  // .put
            or_<W>(Dn(0), Dn(5));
            move<L>(Dn(4), Dn(6));
            eori<L>(0xC0000020u, Dn(6));
        }
        move<L>(Dn(6), Disp(0, 4));  // CRAM write at the colour's address
        move<W>(Dn(5), Ind(0));
        addi<L>(0x20000, Dn(4));  // .next
    } while (dbf(Dn(7)));
    rts();
}

}  // extern "C"
