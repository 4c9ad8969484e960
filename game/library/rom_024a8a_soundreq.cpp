// Sound requests into the eight sequence slots, the music stop, the channel
// release and the sound-system initialisation with the slot and channel
// reset. A free slot holds a negative long, a running one the positive ROM
// address of its sequence data, so the least long is a free slot whenever
// one exists.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kInitSaved = 0x07FF;  // D0-D7/A0-A2
constexpr uint16_t kRequestSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2;
constexpr uint16_t kStopSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2 | kA3;

void clear_block_head() {
    clr<L>(AbsW(ram::kSoundReleaseMask));
    clr<B>(AbsW(ram::kSoundInstrumentMask));  // block +4
}

void mask_interrupts() {
    move_from_sr(PreDec(7));
    move_to_sr(Imm(0x2700));
}

}  // namespace

extern "C" {

// Sound-system initialisation: all slots free, channels unowned, every
// channel released at level $7F, and the block sent to the driver at once.
void func_024A8A(void) {
    movem_to<L>(kInitSaved, PreDec(7));
    mask_interrupts();
    clear_block_head();
    if (bsr_w(0x024A9C, at_02553A)) return;
    move<B>(Imm(0x77), AbsW(ram::kSoundReleaseMask));  // channel codes 0, 1, 2, 4, 5, 6
    move<B>(Imm(0x77), AbsW(ram::kSoundLevelMask));
    moveq(6, Dn(0));
    lea(AbsW(ram::kSoundLevelBytes), An(0));
    do {
        move<B>(Imm(0x7F), PostInc(0));  // code 3 too
    } while (dbf(Dn(0)));
    if (bsr_w(0x024ABA, at_024D2A)) return;  // mailbox write
    if (bsr_w(0x024ABE, at_024E24)) return;  // sample-operand clear
    move_to_sr(PostInc(7));
    movem_from<L>(PostInc(7), kInitSaved);
    rts();
}

// The bare RTS that ends the initialisation; the request's rejection, the
// channel release and other routines leave through it.
void func_024AC8(void) { rts(); }

// Request D0.w: 0-79 sounds, 80-88 music (stopping the playing music first).
void func_024ACA(void) {
    cmpi<W>(0x58, Dn(0));
    if (b_to(kHi, at_024AC8)) return;
    movem_to<L>(kRequestSaved, PreDec(7));
    cmpi<W>(0x50, Dn(0));
    if (!blt()) {
        if (bsr_w(0x024ADC, at_024B3A)) return;
    }
    lea(AbsW(ram::kSoundRequestList), An(1));
    moveq(7, Dn(3));
    // The slot with the least long (signed), the first one on ties.
    for (;;) {
        move<L>(Ind(1), Dn(1));
        move<W>(Dn(3), Dn(2));
        movea<W>(An(1), An(2));
        bool restart = false;
        do {
            cmp<L>(Ind(1), Dn(1));
            if (bgt()) {
                restart = true;
                break;
            }
            addq<W>(6, An(1));
        } while (dbf(Dn(3)));
        if (!restart) break;
    }
    tst<W>(Ind(2));
    if (!bpl()) {  // no slot free: the request is dropped
        asl<W>(Imm(2), Dn(0));
        lea(AbsL(rom::kSoundData), An(0));
        movea<L>(Idx(0, 0, Dn(0)), An(0));
        move<L>(An(0), Ind(2));
        clr<W>(Disp(2, 4));
        move<B>(Ind(0), Disp(2, 5));
        // The slot's column (7 - index) of the track table.
        lea(AbsW(ram::kSoundTrackTable), An(0));
        asl<W>(Imm(3), Dn(2));
        adda<W>(Dn(2), An(0));
        moveq(7, Dn(0));
        do {
            clr<W>(Ind(0));
            clr<B>(Disp(0, 2));
            clr<B>(Disp(0, 3));
            move<W>(Imm(0x007F), Disp(0, 4));
            adda<W>(Imm(64), An(0));
        } while (dbf(Dn(0)));
    }
    movem_from<L>(PostInc(7), kRequestSaved);
    rts();
}

// Music stop: frees the first slot that plays music (data pointer at or
// above entry 80) and releases the channels it owns.
void func_024B3A(void) {
    movem_to<L>(kStopSaved, PreDec(7));
    mask_interrupts();
    lea(AbsW(ram::kSoundRequestList), An(1));
    moveq(7, Dn(3));
    movea<L>(AbsL(rom::kMusicBoundary), An(0));
    bool found = false;
    for (;;) {
        cmpa<L>(Ind(1), An(0));
        addq<W>(6, An(1));
        if (beq()) {
            found = true;
            break;
        }
        if (!dbcc(kLt, Dn(3))) {  // DBLT: leaves when A0 is below the slot's long
            found = blt();
            if (!found) bra();
            break;
        }
    }
    if (found) {
        clear_block_head();
        move<L>(Imm(0xFFFFFFFFu), Disp(1, -6));  // the slot is free
        moveq(5, Dn(1));
        lea(AbsW(ram::kSoundChannelRecords), An(2));
        do {
            move<B>(Ind(2), Dn(2));
            andi<W>(7, Dn(2));
            cmp<W>(Dn(2), Dn(3));
            if (!bne()) {
                // An unowned record ($FF, low bits 7) matches a stopped slot 0:
                // its release does nothing, but its level is still set.
                if (bsr_w(0x024B7E, at_024E02)) return;
                move<B>(Disp(2, 4), Dn(0));
                lea(AbsW(ram::kSoundLevelBytes), An(1));
                move<B>(Imm(0x7F), Idx(1, 0, Dn(0)));
                bset(Dn(0), AbsW(ram::kSoundLevelMask));
            }
            addq<W>(8, An(2));
        } while (dbf(Dn(1)));
        if (bsr_w(0x024B9A, at_024D2A)) return;
    }
    move_to_sr(PostInc(7));
    movem_from<L>(PostInc(7), kStopSaved);
    rts();
}

// Channel release of the record at A2.
void func_024E02(void) {
    bclr(Imm(0), Disp(2, 6));
    if (b_to(kEq, at_024AC8)) return;
    cmpi<B>(0x5F, Disp(2, 3));
    // A sample program: clear the driver's sample step instead.
    if (b_to(kHi, at_024E24)) return;
    move<B>(Disp(2, 4), Dn(0));
    bset(Dn(0), AbsW(ram::kSoundReleaseMask));
    move<B>(Imm(0xFF), AbsW(ram::kSoundSendFlag));
    rts();
}

// Slot and channel reset: every slot free, every channel record unowned
// with its channel code (0, 1, 2, 4, 5, 6).
void func_02553A(void) {
    lea(AbsW(ram::kSoundRequestList), An(0));
    moveq(7, Dn(0));
    moveq(-1, Dn(1));
    do {
        move<L>(Dn(1), Ind(0));
        addq<W>(6, An(0));
    } while (dbf(Dn(0)));
    moveq(5, Dn(0));
    lea(AbsW(ram::kSoundRequestList), An(0));
    do {
        subq<W>(8, An(0));
        move<B>(Dn(0), Disp(0, 4));
        cmpi<W>(3, Dn(0));
        if (!blt()) addq<B>(1, Disp(0, 4));
        move<B>(Imm(0xFF), Disp(0, 3));
        move<B>(Imm(0xFF), Ind(0));
        clr<B>(Disp(0, 1));
        clr<B>(Disp(0, 6));
    } while (dbf(Dn(0)));
    rts();
}

}  // extern "C"
