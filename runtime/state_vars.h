// The runtime's mutable variables outside the four records, one list per
// state section. Each line is X(section, type, name, reset value); from the
// lists come the definitions (runtime_state.cpp), runtime_reset_all(), the
// enumeration that save, load and digest walk (runtime_state.h) and the size
// checks of the sections built from them.
//
// This header is the runtime's own: its modules and white-box tests include
// it. Public headers declare no s_ names; game code and the contract reach
// this state through functions (scheduler.h, fiber.h, guest_access.h).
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

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/machine.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_input.h"

// Reset values that do not fit a macro argument.
constexpr NativeRegisterBudget kBudgetAtReset = {0, 0, 0, 1, 0, 0};
constexpr SimInput kSimInputAtReset = {};

// The scheduler section, in its stored order. The budget is stored without
// its instruction base; g_rte_pending_ptr is stored as which counter it
// designates. With s_in_floor (the capsule's list) it is 152 bytes, and the
// replay's cpu/scheduler hash covers them; where the scheduler state this
// list has no variable for is carried is noted beside glue_rb_sched_save.
#define TVXQ_STATE_SCHED(X)                                                  \
    X(Sched, uint64_t, g_frame_count, 0)                                     \
    X(Sched, uint32_t, g_cycle_accumulator, 0)                               \
    X(Sched, uint32_t, g_vblank_threshold, kVblankThresholdStart)            \
    X(Sched, uint32_t, g_audio_cycle_counter, 0)                             \
    X(Sched, int32_t, g_68k_stamp_rebase, 0)                                 \
    X(Sched, uint64_t, g_hybrid_cycle_counter, 0)                            \
    X(Sched, uint32_t, s_vblank_fired_this_frame, 0)                         \
    X(Sched, uint32_t, s_vblank_executed_this_frame, 0)                      \
    X(Sched, int32_t, s_rte_real, 0)                                         \
    X(Sched, int32_t, s_rte_dummy, 0)                                        \
    X(Sched, int32_t *, g_rte_pending_ptr, &::s_rte_real)                    \
    X(Sched, NativeRegisterBudget, g_native_register_budget, kBudgetAtReset) \
    X(Sched, int32_t, s_game_running, 0)                                     \
    X(Sched, uint32_t, s_game_fiber_resume_pc, 0)                            \
    X(Sched, int32_t, s_yield_site, 0)                                       \
    X(Sched, uint32_t, s_irq_in_progress, 0)                                 \
    X(Sched, uint32_t, s_irq_cycle_debt, 0)                                  \
    X(Sched, uint32_t, s_irq_cycle_debt_level, 0)                            \
    X(Sched, uint32_t, s_chunk_cycles, 0)                                    \
    X(Sched, uint32_t, s_own_vint_latched, 0)                                \
    X(Sched, uint32_t, s_own_hint_latched, 0)                                \
    X(Sched, uint32_t, s_spin_addr, 0)                                       \
    X(Sched, uint32_t, s_spin_count, 0)                                      \
    X(Sched, uint32_t, s_z80poll_last_addr, 0)                               \
    X(Sched, uint32_t, s_z80poll_streak, 0)                                  \
    X(Sched, int32_t, s_watchdog_counter, 0)                                 \
    X(Sched, int32_t, g_split_sp_popped, 0)

// The machine section's trailer after the image, in its stored order (the
// image is g_machine; g_z80 and the video's sprite switch follow).
#define TVXQ_STATE_MACHINE(X)            \
    X(Machine, uint64_t, g_snd_frame, 0) \
    X(Machine, uint32_t, g_snd_line, 0)  \
    X(Machine, int32_t, s_pending_68k_stall, 0)

// The input section: the last step's input and the steps completed.
#define TVXQ_STATE_INPUT(X)                    \
    X(Input, SimInput, s_in, kSimInputAtReset) \
    X(Input, uint32_t, s_ticks, 0)

// The exec section: the innermost open dispatch frame (an address of this
// process, meaningful only with the parked fiber stack that holds it).
#define TVXQ_STATE_EXEC(X) X(Exec, DispatchFrame *, g_recomp_native_frame, nullptr)

// Reset, not saved.
#define TVXQ_STATE_RUN(X)                                \
    X(Run, uint32_t, s_line_base, 0)                     \
    X(Run, uint32_t, s_z80_off, 0)                       \
    X(Run, uint32_t, s_z80_line_target, 0)               \
    X(Run, uint64_t, g_native_insn_count, 0)             \
    X(Run, uint64_t, g_native_span_count, 0)             \
    X(Run, uint64_t, g_native_direct_calls, 0)           \
    X(Run, uint64_t, g_native_direct_tails, 0)           \
    X(Run, uint32_t, s_irq_entry_sp, 0)                  \
    X(Run, uint16_t, g_snd_pcz, 0xFFFF)                  \
    X(Run, uint32_t, s_z80np_addr, 0)                    \
    X(Run, uint32_t, s_z80np_streak, 0)                  \
    X(Run, uint64_t, s_z80np_mark, 0)                    \
    X(Run, uint64_t, s_z80_sync_calls, 0)                \
    X(Run, uint64_t, s_z80_sync_runs, 0)                 \
    X(Run, uint64_t, s_z80_sync_cycles, 0)               \
    X(Run, uint64_t, s_z80_sync_halted, 0)               \
    X(Run, uint64_t, s_z80_sync_halted_cycles, 0)        \
    X(Run, uint64_t, s_z80_sync_capped, 0)               \
    X(Run, uint64_t, g_z80poll_yields, 0)                \
    X(Run, uint64_t, g_z80poll_fallback_hits, 0)         \
    X(Run, uint64_t, g_z80poll_service_fallback_hits, 0) \
    X(Run, uint64_t, g_z80poll_unscheduled_reads, 0)     \
    X(Run, void *, s_game_stack_top, nullptr)            \
    X(Run, size_t, s_game_stack_last_report, 0)

// Reset, not saved: the outermost frame a call by address opened with no
// frame below it, and a fresh-stack restart's unwind (both only ever set
// within one run of the game fiber).
#define TVXQ_STATE_RESTART(X)                                \
    X(Run, DispatchFrame *, s_root_frame, nullptr)           \
    X(Run, DispatchFrame *, g_recomp_restart_frame, nullptr) \
    X(Run, int32_t, s_restart_split, 0)

// Every list defined by runtime_state.cpp.
#define TVXQ_STATE_ALL(X) \
    TVXQ_STATE_SCHED(X)   \
    TVXQ_STATE_MACHINE(X) \
    TVXQ_STATE_INPUT(X) TVXQ_STATE_EXEC(X) TVXQ_STATE_RUN(X) TVXQ_STATE_RESTART(X)

// The interpreter floor's variables, reset and enumerated with the rest. The
// floor capsule's are defined by floor_capsule.cpp and declared below (its
// public header offers functions instead); the interpreter's are defined and
// declared by the interpreter (runtime/m68k/m68k_interp.h).
#define TVXQ_STATE_CAPSULE(X)                                 \
    X(Sched, int32_t, s_in_floor, 0)                          \
    X(Run, uint32_t[kFloorBlacklistMax], s_floor_bl, {})      \
    X(Run, uint32_t, s_floor_bl_count, 0)                     \
    X(Run, uint32_t[kMissUniqueMax], g_miss_unique_addrs, {}) \
    X(Run, uint32_t, g_miss_unique_count, 0)                  \
    X(Run, uint32_t[kMissUniqueMax], s_interp_seen, {})       \
    X(Run, uint32_t, s_interp_seen_count, 0)                  \
    X(Run, uint64_t, g_miss_count_any, 0)                     \
    X(Run, uint64_t, s_floor_unsafe_count, 0)
#define TVXQ_STATE_INTERP(X)                                 \
    X(Run, uint64_t, g_m68ki_insn_count, 0)                  \
    X(Run, uint32_t[kM68kDiscoverMax], g_m68ki_discover, {}) \
    X(Run, uint32_t, g_m68ki_discover_count, 0)              \
    X(Run, uint32_t, g_m68ki_bad_pc, 0)                      \
    X(Run, uint16_t, g_m68ki_bad_op, 0)                      \
    X(Run, uint64_t, g_m68ki_retired_accounted_insns, 0)     \
    X(Run, uint64_t, g_m68ki_retired_capsule_returns, 0)
#define TVXQ_STATE_FLOOR(X) TVXQ_STATE_CAPSULE(X) TVXQ_STATE_INTERP(X)

// The four records and g_z80, defined by machine.cpp: R(section, name).
// runtime_reset_all() clears g_cpu and g_ram and runs the machine reset for
// g_machine and g_z80; g_rom is the cartridge and is left alone.
#define TVXQ_STATE_RECORDS(R) R(Cpu, g_cpu) R(Ram, g_ram) R(Machine, g_machine) R(Machine, g_z80)

#define TVXQ_STATE_DECLARE(section, type, name, init) extern std::type_identity_t<type> name;
extern "C" {
TVXQ_STATE_ALL(TVXQ_STATE_DECLARE)
TVXQ_STATE_CAPSULE(TVXQ_STATE_DECLARE)
}
#undef TVXQ_STATE_DECLARE

// The fibers themselves (defined by fiber.cpp): host objects that the reset
// destroys and no section saves.
struct Fiber;
extern "C" {
extern Fiber *s_thread;
extern Fiber *s_main_fiber;  // the fiber every yield returns to
extern Fiber *s_game_fiber;
extern Fiber *s_current;  // the fiber running now
}
