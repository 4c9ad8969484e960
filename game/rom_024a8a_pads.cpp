// Controller ports: the start-up set-up with the four-pad adapter probe, and
// the per-frame read of the raw pad bytes through the TH protocol, with the
// Z80 bus held while the I/O ports are touched.
#include "game/routines.h"
#include "game/game_ops.h"
#include "runtime/recomp_contract.h"

namespace {

using game_ops::bus_hold;
using game_ops::bus_free;

constexpr uint32_t kPort1Data = 0xA10003;
constexpr uint32_t kPort2Data = 0xA10005;
constexpr uint32_t kPort1Ctrl = 0xA10009;
constexpr uint32_t kPort2Ctrl = 0xA1000B;
constexpr uint32_t kIoFlags = 0xFFE8D8;  // bit 1: four-pad adapter
constexpr uint32_t kPadRaw = 0xFFDC44;

void port_byte(uint32_t address, uint8_t v) {  // MOVE.B #v,address
    m68k_write8(address, v);
    recomp_flags_logic(v, kSizeB);
    recomp_step(20);
}

void bit_of_io_flags(bool set) {  // BSET / BCLR #1,$E8D8.w
    uint8_t f = m68k_read8(kIoFlags);
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), f & 2 ? 0 : kSrZ);
    m68k_write8(kIoFlags, set ? (f | 2) : (f & ~2));
    recomp_step(20);
}

void store_raw(uint32_t pad) {  // MOVE.B D0,$DC44+n.w
    m68k_write8(kPadRaw + pad, static_cast<uint8_t>(g_cpu.D[0]));
    recomp_flags_logic(g_cpu.D[0], kSizeB);
    recomp_step(12);
}

}  // namespace

extern "C" {

// Controller set-up and the adapter probe: bits 0 and 1 of port 1 both low
// after the port-2 selects count as an adapter.
void func_024BA6(void) {
    bus_hold();
    bit_of_io_flags(true);
    port_byte(kPort1Ctrl, 0x40);
    port_byte(kPort2Ctrl, 0x43);
    port_byte(kPort2Data, 0x7C);
    port_byte(kPort2Ctrl, 0x7F);
    port_byte(kPort2Data, 0x7C);
    uint8_t probe = m68k_read8(kPort1Data);  // MOVE.B $A10003,D0
    recomp_set_d(0, probe, kSizeB);
    recomp_flags_logic(probe, kSizeB);
    recomp_step(16);
    probe &= 3;  // ANDI.B #3,D0
    recomp_set_d(0, probe, kSizeB);
    recomp_flags_logic(probe, kSizeB);
    recomp_step(8);
    recomp_step(kCyclesBcc);  // BEQ
    if (probe != 0) {
        bit_of_io_flags(false);
        port_byte(kPort2Ctrl, 0x40);
    }
    bus_free();
    recomp_rts();
}

// Per-frame read of the raw pad bytes: two pads, or four through the adapter.
void func_024C12(void) {
    bus_hold();
    bool adapter = m68k_read8(kIoFlags) & 2;  // BTST #1,$E8D8.w
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), adapter ? 0 : kSrZ);
    recomp_step(16);
    recomp_step(kCyclesBcc);  // BEQ
    if (!adapter) {
        g_cpu.A[0] = kPort1Data;  // LEA $A10003,A0
        recomp_step(12);
        if (recomp_bsr(0x024C34, 0x024C38, 0x024CA0, func_024CA0)) return;
        store_raw(0);
        g_cpu.A[0] = kPort2Data;  // LEA $A10005,A0
        recomp_step(12);
        if (recomp_bsr(0x024C42, 0x024C46, 0x024CA0, func_024CA0)) return;
        store_raw(1);
    } else {
        // The BEQ skips a BRA to the four-pad read, which lies behind the
        // two-pad read; each read ends in its own bus release and RTS.
        recomp_step(kCyclesBra);
        g_cpu.A[0] = kPort1Data;  // LEA $A10003,A0
        recomp_step(12);
        static constexpr uint8_t kSelect[4] = {0x0C, 0x1C, 0x2C, 0x3C};
        static constexpr uint32_t kSite[4] = {0x024C60, 0x024C70, 0x024C80, 0x024C90};
        for (uint32_t pad = 0; pad < 4; ++pad) {
            port_byte(kPort2Data, kSelect[pad]);
            if (recomp_bsr(kSite[pad], kSite[pad] + 4, 0x024CA0, func_024CA0)) return;
            store_raw(pad);
        }
    }
    bus_free();
    recomp_rts();
}

// One 3-button pad at the data port A0: one TH low/high cycle; D0.b = the
// pad byte with 1 = pressed.
void func_024CA0(void) {
    const uint32_t port = g_cpu.A[0];
    m68k_write8(port, 0x00);  // MOVE.B #0,(A0): TH low
    recomp_flags_logic(0, kSizeB);
    recomp_step(12);
    recomp_span<4, 4>();  // NOP; NOP
    uint8_t low = m68k_read8(port);  // MOVE.B (A0),D0
    recomp_set_d(0, low, kSizeB);
    recomp_flags_logic(low, kSizeB);
    recomp_step(8);
    m68k_write8(port, 0x40);  // MOVE.B #$40,(A0): TH high
    recomp_flags_logic(0x40, kSizeB);
    recomp_step(12);
    uint8_t as = static_cast<uint8_t>(low << 2);  // ASL.B #2,D0
    uint16_t f = recomp_nz(as, kSizeB);
    if (low & 0x40) f |= kSrC | kSrX;
    if ((low & 0xE0) != 0 && (low & 0xE0) != 0xE0) f |= kSrV;  // bits 7-5 pass bit 7
    recomp_set_d(0, as, kSizeB);
    recomp_set_ccr(0xFFE0, f);
    recomp_step(10);
    as &= 0xC0;  // ANDI.B #$C0,D0
    recomp_set_d(0, as, kSizeB);
    recomp_flags_logic(as, kSizeB);
    recomp_step(8);
    uint8_t high = m68k_read8(port);  // MOVE.B (A0),D1
    recomp_set_d(1, high, kSizeB);
    recomp_flags_logic(high, kSizeB);
    recomp_step(8);
    high &= 0x3F;  // ANDI.B #$3F,D1
    recomp_set_d(1, high, kSizeB);
    recomp_flags_logic(high, kSizeB);
    recomp_step(8);
    uint8_t both = as | high;  // OR.B D1,D0
    recomp_set_d(0, both, kSizeB);
    recomp_flags_logic(both, kSizeB);
    recomp_step(4);
    both = static_cast<uint8_t>(~both);  // NOT.B D0
    recomp_set_d(0, both, kSizeB);
    recomp_flags_logic(both, kSizeB);
    recomp_step(4);
    recomp_rts();
}

}  // extern "C"
