// Points the interpreter floor's outgoing table at the runtime: the guest
// accessors, the bus's side-effect-free peek and fetch view, and the same
// MOVE-to-SR yield recompiled code makes. Kept apart from the interpreter,
// with the floor capsule that wires it (floor_capsule_wire_runtime_bus), so
// that the interpreter stands on no room of the runtime and tests can link
// the floor over their own bus without the runtime.
#include "runtime/m68k/m68k_interp_bus.h"

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/schedule/scheduler.h"

extern "C" void m68k_interp_sr_write_yield(uint16_t new_sr) { scheduler_after_sr_write(new_sr); }

extern "C" void m68k_interp_install_runtime_bus(void) {
    g_m68k_interp_bus = M68kInterpBus{
        m68k_read8,
        m68k_read16,
        m68k_read32,
        m68k_write8,
        m68k_write16,
        m68k_write32,
        gbus_peek16,
        busview_fetch8,
        m68k_interp_code_bytes,
        m68k_interp_sr_write_yield,
    };
}
