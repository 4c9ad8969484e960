// Controller ports: the start-up set-up with the four-pad adapter probe, and
// the per-frame read of the raw pad bytes through the TH protocol, with the
// Z80 bus held while the I/O ports are touched.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// MOVE.B D0,$DC44+n.w
void store_raw(uint32_t pad) { move<B>(Dn(0), AbsW(ram::kPadBytes + pad)); }

}  // namespace

extern "C" {

// Controller set-up and the adapter probe: bits 0 and 1 of port 1 both low
// after the port-2 selects count as an adapter.
void func_024BA6(void) {
    seq::bus_hold();
    bset(Imm(1), AbsW(ram::kIoFlags));
    move<B>(Imm(0x40), AbsL(port::kPort1Control));
    move<B>(Imm(0x43), AbsL(port::kPort2Control));
    move<B>(Imm(0x7C), AbsL(port::kPort2Data));
    move<B>(Imm(0x7F), AbsL(port::kPort2Control));
    move<B>(Imm(0x7C), AbsL(port::kPort2Data));
    move<B>(AbsL(port::kPort1Data), Dn(0));
    andi<B>(3, Dn(0));
    if (!beq()) {
        bclr(Imm(1), AbsW(ram::kIoFlags));
        move<B>(Imm(0x40), AbsL(port::kPort2Control));
    }
    seq::bus_free();
    rts();
}

// Per-frame read of the raw pad bytes: two pads, or four through the adapter.
void func_024C12(void) {
    seq::bus_hold();
    btst(Imm(1), AbsW(ram::kIoFlags));
    if (beq()) {
        lea(AbsL(port::kPort1Data), An(0));
        if (bsr_w(0x024C34, at_024CA0)) return;
        store_raw(0);
        lea(AbsL(port::kPort2Data), An(0));
        if (bsr_w(0x024C42, at_024CA0)) return;
        store_raw(1);
    } else {
        // The BEQ skips a BRA to the four-pad read, which lies behind the
        // two-pad read; each read ends in its own bus release and RTS.
        bra();
        lea(AbsL(port::kPort1Data), An(0));
        static constexpr uint8_t kSelect[4] = {0x0C, 0x1C, 0x2C, 0x3C};
        static constexpr uint32_t kSite[4] = {0x024C60, 0x024C70, 0x024C80, 0x024C90};
        for (uint32_t pad = 0; pad < 4; ++pad) {
            move<B>(Imm(kSelect[pad]), AbsL(port::kPort2Data));
            if (bsr_w(kSite[pad], at_024CA0)) return;
            store_raw(pad);
        }
    }
    seq::bus_free();
    rts();
}

// One 3-button pad at the data port A0: one TH low/high cycle; D0.b = the
// pad byte with 1 = pressed.
void func_024CA0(void) {
    move<B>(Imm(0x00), Ind(0));  // TH low
    {
        Span span;
        nop();
        nop();
    }
    move<B>(Ind(0), Dn(0));
    move<B>(Imm(0x40), Ind(0));  // TH high
    asl<B>(Imm(2), Dn(0));
    andi<B>(0xC0, Dn(0));
    move<B>(Ind(0), Dn(1));
    andi<B>(0x3F, Dn(1));
    or_<B>(Dn(1), Dn(0));
    not_<B>(Dn(0));
    rts();
}

}  // extern "C"
