// The YM2612 port write as the bus does it, inline: the timers' and address
// latches' part and the Z80 side's whole write, for the bus decode and for
// code that knows at build time that its address is a chip port.
#pragma once

#include <cstdint>

#include "runtime/bus/gbus.h"
#include "runtime/bus/z80_state.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

// What a chip write does to the timers and the address latches, at stamp:
// with both timers stopped, a write that does not reach a timer register
// only sets the address latch of an address port, without the timers'
// catch-up (which would find nothing to do).
inline void gbus_ym_write_effect(GbusState *bus, int port, uint8_t value, uint32_t stamp) {
    if (!bus->ym_timer_a_running && !bus->ym_timer_b_running &&
        (port != 1 || (bus->ym_addr_latch[0] & 0xFC) != 0x24)) {
        if ((port & 1) == 0) bus->ym_addr_latch[port >> 1] = value;
        return;
    }
    ym_write_side_effect(bus, port, value, gbus_absolute(stamp));
}

// A Z80 write to the chip ports ($4000-$5FFF) at stamp t, made by the
// instruction at pc: the timers and latches, the writing PC, and the audio
// events (a data port write carries its address latch first). Code that
// knows its own position in the line and PC passes them here.
[[gnu::always_inline]] inline void gbus_z80_ym_write_stamped(GbusState *bus, uint16_t z, uint8_t v,
                                                             uint32_t t, uint16_t pc) {
    const int p = z & 3;
    gbus_ym_write_effect(bus, p, v, t);
    g_snd_pcz = pc;
    if (p & 1)
        g_machine_links.audio_event_push_pair(t, static_cast<uint8_t>(p - 1),
                                              bus->ym_addr_latch[p >> 1], v);
    else g_machine_links.audio_event_push(t, static_cast<uint8_t>(p), v);
}

// The same, stamped at the Z80's own published position in the line, by
// g_z80.pc.
[[gnu::always_inline]] inline void gbus_z80_ym_write_at(GbusState *bus, uint16_t z, uint8_t v) {
    gbus_z80_ym_write_stamped(bus, z, v, scheduler_line_base() + scheduler_z80_offset(), g_z80.pc);
}
