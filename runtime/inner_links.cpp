// The views the runtime's lower rooms are given of the rooms above them,
// named here where all of them are known: the idle skip's view of the
// machine (runtime/idle/idle_machine.h: the variables it reads and moves,
// the fiber's switch and settle, the accessors' no-progress clear) and what
// the scheduler asks of the bus (runtime/schedule/scheduler_bus.h).
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/bus/guest_access_vars.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/floor_capsule_vars.h"
#include "runtime/idle/idle_machine.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/fiber_vars.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler_bus.h"
#include "runtime/schedule/scheduler_vars.h"

static_assert(kIdleYieldBudget == kYieldBudget);
static_assert(kIdleYieldSpinRead == kYieldSpinRead);
static_assert(kIdleYieldIdle == kYieldIdle);
static_assert(kIdleSpinReadLimit == kSpinReadLimit);

constinit const IdleMachine g_idle_machine = {
    .native_insn_count = &g_native_insn_count,
    .hybrid_cycle_counter = &g_hybrid_cycle_counter,
    .native_direct_calls = &g_native_direct_calls,
    .native_direct_tails = &g_native_direct_tails,
    .native_span_count = &g_native_span_count,
    .audio_cycle_counter = &g_audio_cycle_counter,
    .cycle_accumulator = &g_cycle_accumulator,
    .vblank_threshold = &g_vblank_threshold,
    .frame_count = &g_frame_count,
    .budget_insn_base = &g_native_register_budget.insn_base,
    .budget_chunk_mode = &g_native_register_budget.chunk_mode,
    .budget_interrupt_service = &g_native_register_budget.interrupt_service,
    .budget_divisor = &g_native_register_budget.divisor,
    .budget_remaining = &g_native_register_budget.remaining,
    .budget_stamp = &g_native_register_budget.stamp,
    .spin_addr = &s_spin_addr,
    .spin_count = &s_spin_count,
    .z80poll_last_addr = &s_z80poll_last_addr,
    .z80poll_streak = &s_z80poll_streak,
    .watchdog_counter = &s_watchdog_counter,
    .yield_site = &s_yield_site,
    .irq_in_progress = &s_irq_in_progress,
    .own_vint_latched = &s_own_vint_latched,
    .own_hint_latched = &s_own_hint_latched,
    .in_floor = &s_in_floor,
    .miss_count_any = &g_miss_count_any,
    .retired_accounted_insns = &g_m68ki_retired_accounted_insns,
    .retired_capsule_returns = &g_m68ki_retired_capsule_returns,
    .current_fiber = &s_current,
    .main_fiber = &s_main_fiber,
    .game_fiber = &s_game_fiber,
    .budget_settle = budget_settle,
    .fiber_switch = fiber_switch,
    .clear_noprogress_run = glue_clear_noprogress_run,
};

constinit const SchedulerBus g_scheduler_bus = {
    .z80_reset_now = z80_reset_now,
    .clear_noprogress_run = glue_clear_noprogress_run,
    .clear_poll_runs = glue_clear_poll_runs,
};
