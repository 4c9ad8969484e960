// The registry of the runtime's mutable variables outside the four records:
// every module declares its own variables in a header of its own with
// X-lists, X(section, type, name, reset value), and this header gathers
// those lists into the state sections in their stored order. From them come
// the definitions (runtime_state.cpp), runtime_reset_all(), the enumeration
// that save, load and digest walk (runtime_state.h) and the size checks of
// the sections built from them.
//
// Only the registry's users include it (runtime/state/ and the save states
// above the runtime, white-box tests); a module includes the headers of the
// state it uses, and public headers declare no s_ names.
//
// Owners:
//   runtime/schedule/guest_time.h      the time counters and the budget
//   runtime/schedule/scheduler_vars.h  interrupt service, lines, latches
//   runtime/schedule/fiber_vars.h      the game fiber's run, the watchdog's
//                                      count and the fibers
//   runtime/schedule/sim_step_vars.h   the input section
//   runtime/bus/guest_access_vars.h    the spin-read and poll streaks
//   runtime/bus/gbus_vars.h            the DMA stall (g_snd_pcz: gbus.h)
//   runtime/dispatch/dispatch_vars.h   dispatch frames and the unwind counter
//                                      (declared by runtime/dispatch_frame.h)
//   runtime/dispatch/floor_capsule_vars.h and runtime/m68k/m68k_interp.h:
//       the interpreter floor's variables, defined by their modules.
//
// Classes:
//   Cpu, Sched, Ram, Machine, Input, Exec: machine state, carried by the
//       state section of that name;
//   Run: bookkeeping of the run (statistics, streaks, positions inside a
//       line that are recomputed before use): reset, never saved.
// Neither reset nor saved, and so not listed: host wiring and configuration
// (g_machine_links, g_dispatch_evidence, the routine table binding, the
// interpreter's bus table, the Z80 page table, the floor capsule's bus switch
// and its instruction limit, which floor_capsule_reset() restores), the
// cartridge image g_rom (start-up fills it), the fibers themselves (s_thread,
// s_main_fiber, s_game_fiber, s_current: reset destroys them), the frame log
// file and scratch: buffers, and the interpreter's g_m68ki_exec_fault, which
// every step clears before its handler runs and again once it has read it, so
// no value outlives an instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/bus/gbus.h"
#include "runtime/bus/gbus_vars.h"
#include "runtime/bus/guest_access.h"
#include "runtime/bus/guest_access_vars.h"
#include "runtime/dispatch/dispatch_vars.h"
#include "runtime/dispatch/floor_capsule_vars.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/machine.h"
#include "runtime/schedule/fiber_vars.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler_vars.h"
#include "runtime/schedule/sim_step_vars.h"

// The sections, each in its stored order. The scheduler section's budget is
// stored without its instruction base; g_rte_pending_ptr is stored as which
// counter it designates. With s_in_floor (the capsule's list) it is 152
// bytes, and the replay's cpu/scheduler hash covers them; where the scheduler
// state this list has no variable for is carried is noted beside
// glue_rb_sched_save.
// clang-format off
#define TVXQ_STATE_SCHED(X)       \
    TVXQ_STATE_TIME_SCHED(X)      \
    TVXQ_STATE_FIBER_VBLANK(X)    \
    TVXQ_STATE_SCHEDULER_RTE(X)   \
    TVXQ_STATE_DISPATCH_RTE(X)    \
    TVXQ_STATE_TIME_BUDGET(X)     \
    TVXQ_STATE_FIBER_RUN(X)       \
    TVXQ_STATE_SCHEDULER_IRQ(X)   \
    TVXQ_STATE_ACCESS_SPIN(X)     \
    TVXQ_STATE_FIBER_WATCHDOG(X)  \
    TVXQ_STATE_DISPATCH_SP(X)
// The machine section's trailer after the image (the image is g_machine;
// g_z80 and the video's sprite switch follow).
#define TVXQ_STATE_MACHINE(X)     \
    TVXQ_STATE_TIME_MACHINE(X)    \
    TVXQ_STATE_GBUS_MACHINE(X)
// The input section: the last step's input and the steps completed.
#define TVXQ_STATE_INPUT(X)       \
    TVXQ_STATE_SIM_STEP_INPUT(X)
// The exec section: the innermost open dispatch frame.
#define TVXQ_STATE_EXEC(X)        \
    TVXQ_STATE_DISPATCH_EXEC(X)
// Reset, not saved.
#define TVXQ_STATE_RUN(X)         \
    TVXQ_STATE_SCHEDULER_LINE(X)  \
    TVXQ_STATE_TIME_RUN(X)        \
    TVXQ_STATE_SCHEDULER_IRQ_RUN(X) \
    TVXQ_STATE_GBUS_RUN(X)        \
    TVXQ_STATE_ACCESS_RUN(X)      \
    TVXQ_STATE_FIBER_STACK(X)
#define TVXQ_STATE_RESTART(X)     \
    TVXQ_STATE_DISPATCH_RESTART(X)
// clang-format on

// Every list defined by runtime_state.cpp.
#define TVXQ_STATE_ALL(X) \
    TVXQ_STATE_SCHED(X)   \
    TVXQ_STATE_MACHINE(X) \
    TVXQ_STATE_INPUT(X) TVXQ_STATE_EXEC(X) TVXQ_STATE_RUN(X) TVXQ_STATE_RESTART(X)

// The interpreter floor's variables, reset and enumerated with the rest:
// the floor capsule's (floor_capsule_vars.h), then the interpreter's
// (runtime/m68k/m68k_interp.h).
#define TVXQ_STATE_FLOOR(X) TVXQ_STATE_CAPSULE(X) TVXQ_STATE_INTERP(X)

// The four records and g_z80, defined by machine.cpp: R(section, name).
// runtime_reset_all() clears g_cpu and g_ram and runs the machine reset for
// g_machine and g_z80; g_rom is the cartridge and is left alone.
#define TVXQ_STATE_RECORDS(R) R(Cpu, g_cpu) R(Ram, g_ram) R(Machine, g_machine) R(Machine, g_z80)
