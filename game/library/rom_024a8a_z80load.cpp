// The Z80 sound-driver load: the driver image copied to Z80 $0000, the 29
// sample-scaling tables computed into the top of Z80 RAM, then a held reset
// and a release so that the Z80 starts the new program.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kA0 | kA1 | kA2;

}  // namespace

extern "C" {

// The bare RTS that follows the last sequence-event handler; reached only by
// address, through the event table.
void func_0254A2(void) { rts(); }

// Driver load.
void func_0254A4(void) {
    movem_to<L>(kSaved, PreDec(7));
    if (bsr_w(0x0254A8, at_02553A)) return;
    move<W>(Imm(0x0100), AbsL(port::kZ80Reset));  // reset released
    move<W>(Imm(0x0100), AbsL(port::kZ80BusRequest));
    do {
        btst(Imm(0), AbsL(port::kZ80BusRequest));
    } while (bne());
    lea(AbsL(rom::kDriverImage), An(1));
    lea(AbsL(port::kZ80Ram), An(2));
    move<W>(Imm(688), Dn(0));
    do {
        move<B>(PostInc(1), PostInc(2));
    } while (dbf(Dn(0)));
    lea(AbsL(port::kZ80Ram + 0x2000), An(2));
    moveq(50, Dn(2));
    move<L>(Imm(28), Dn(3));
    do {
        move<W>(Imm(0x00FF), Dn(0));
        do {
            move<W>(Dn(0), Dn(1));
            subi<W>(128, Dn(1));
            muls(Imm(50), Dn(1));
            divs(Dn(2), Dn(1), 0x0254F8);
            addi<W>(128, Dn(1));
            move<B>(Dn(1), PreDec(2));
        } while (dbf(Dn(0)));
        clr<B>(Ind(2));  // byte 0 of the table
        addi<W>(29, Dn(2));
        sub<W>(Dn(3), Dn(2));
    } while (dbf(Dn(3)));
    move<W>(Imm(0x0000), AbsL(port::kZ80Reset));       // Z80 held in reset
    move<W>(Imm(0x0000), AbsL(port::kZ80BusRequest));  // bus given back (a write only)
    move<W>(Imm(500), Dn(0));
    while (dbf(Dn(0))) {}
    move<W>(Imm(0x0100), AbsL(port::kZ80Reset));  // the Z80 starts at $0000
    clr<B>(AbsW(ram::kSoundSendFlag));
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

}  // extern "C"
