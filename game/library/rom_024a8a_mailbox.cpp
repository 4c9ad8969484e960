// The 68000 side of the sound driver's mailbox: the per-frame controller and
// sound service of the vertical-blank handler, the command-block hand-over
// with its retry, and the sample-step clear. The driver is ready for a block
// while the operand of its JP NC at Z80 $0095 reads $007D; the 68000 sends it
// to $00D1 and copies the block, all with the bus held.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// Attempts until the driver shows the ready operand, then sends the block.
// Entered at the attempt (the mailbox write) or at the retry in front of it.
void mailbox_write(bool retry_first) {
    bool retry = retry_first;
    for (;;) {
        if (retry) {
            seq::bus_free();  // the driver may run
            moveq(100, Dn(0));
            while (dbf(Dn(0))) {  // DBF D0,*: 101 executions
            }
        }
        retry = true;
        seq::bus_hold();
        lea(AbsL(port::kZ80Ram), An(0));
        tst<B>(Disp(0, 0x97));
        if (bne()) continue;
        cmpi<B>(0x7D, Disp(0, 0x96));
        if (bne()) continue;
        break;
    }
    move<B>(Imm(0xD1), Disp(0, 0x96));
    move<B>(Imm(0x00), Disp(0, 0x97));
    lea(AbsL(port::kZ80Ram + 2), An(0));
    lea(AbsW(ram::kSoundCommandBlock), An(1));
    moveq(32, Dn(0));
    do {
        move<B>(PostInc(1), PostInc(0));
    } while (dbf(Dn(0)));
    seq::bus_free();
    rts();
}

// One pass over the eight slots, slot 0 (column 7) first.
bool slot_pass() {
    moveq(7, Dn(7));
    lea(AbsW(ram::kSoundRequestList), An(5));
    do {
        if (bsr_w(0x024CD6, at_024D76)) return true;
        addq<W>(6, An(5));
    } while (dbf(Dn(7)));
    return false;
}

}  // namespace

extern "C" {

// Per-frame controller and sound service, run by the vertical-blank handler.
void func_024CC0(void) {
    if (bsr_w(0x024CC0, at_024C12)) return;
    clr<B>(AbsW(ram::kSoundSendFlag));
    clr<L>(AbsW(ram::kSoundCommandBlock));
    clr<B>(AbsW(ram::kSoundCommandBlock + 4));
    // Extra passes (no routine of the game sets the bit): an exhausted
    // counter is raised by 6 and the branch goes back to the pass, whose loop
    // runs on into the bit test and the decrement again - the only call site
    // of the slot step is the one inside the pass. From a counter of 0,
    // services 1, 6, 11, ... make two passes: six passes for five services.
    for (;;) {
        if (slot_pass()) return;
        btst(Imm(0), AbsW(ram::kIoFlags));
        if (beq()) break;
        subq<W>(1, AbsW(ram::kPassCounter));
        if (bpl()) break;
        addq<W>(6, AbsW(ram::kPassCounter));
        bra();  // back to the pass
    }
    tst<B>(AbsW(ram::kSoundSendFlag));
    if (!beq()) {
        if (bsr_w(0x024D00, at_024D2A)) return;
    }
    moveq(5, Dn(0));
    lea(AbsW(ram::kSoundChannelRecords), An(0));
    do {
        addq<B>(1, Disp(0, 5));  // the channel's age
        if (!bne()) subq<B>(1, Disp(0, 5));
        addq<W>(8, An(0));
    } while (dbf(Dn(0)));
    rts();
}

// The retry in front of the mailbox write: bus free, a short wait, again.
void func_024D1E(void) { mailbox_write(true); }

// Mailbox write: sends sound_command_block once the driver is ready.
void func_024D2A(void) { mailbox_write(false); }

// Sample-step clear: Z80 $008E = 0 with the bus held.
void func_024E24(void) {
    seq::bus_hold();
    clr<B>(AbsL(port::kZ80Ram + 0x8E));
    seq::bus_free();
    rts();
}

}  // extern "C"
