// What the idle skip reads and moves of the machine, as one view: the idle
// skip includes nothing of the rooms that notify it (bus, accessors,
// scheduler, fiber, dispatch), and they include only idle_skip.h. The view
// is defined where all of it is known (runtime/inner_links.cpp),
// filled by constant initialisation, so it holds before any code runs.
// What lies at the runtime's top (g_cpu, the dispatch frames' counters of
// runtime/dispatch_frame.h) the idle skip reads by name.
#pragma once

#include <cstdint>

struct Fiber;

// The yield sites and the spin-read limit as the idle skip records them
// (the definition of the view checks them against the fiber's and the
// accessors' own).
constexpr int32_t kIdleYieldBudget = 2;
constexpr int32_t kIdleYieldSpinRead = 3;
constexpr int32_t kIdleYieldIdle = 8;
constexpr uint32_t kIdleSpinReadLimit = 256;

struct IdleMachine {
    // Guest time and the run's counters.
    uint64_t *native_insn_count;
    uint64_t *hybrid_cycle_counter;
    uint64_t *native_direct_calls;
    uint64_t *native_direct_tails;
    uint64_t *native_span_count;
    uint32_t *audio_cycle_counter;
    uint32_t *cycle_accumulator;
    uint32_t *vblank_threshold;
    uint64_t *frame_count;
    // The chunk's budget, field by field.
    uint64_t *budget_insn_base;
    uint32_t *budget_chunk_mode;
    uint32_t *budget_interrupt_service;
    uint32_t *budget_divisor;
    int32_t *budget_remaining;
    uint32_t *budget_stamp;
    // The accessors' streaks and the bus watchdog's count.
    uint32_t *spin_addr;
    uint32_t *spin_count;
    uint32_t *z80poll_last_addr;
    uint32_t *z80poll_streak;
    int32_t *watchdog_counter;
    // The game fiber's yield site and the scheduler's interrupt state.
    int32_t *yield_site;
    uint32_t *irq_in_progress;
    uint32_t *own_vint_latched;
    uint32_t *own_hint_latched;
    // The interpreter floor's counters.
    int32_t *in_floor;
    uint64_t *miss_count_any;
    uint64_t *retired_accounted_insns;
    uint64_t *retired_capsule_returns;
    // The fibers, and what the idle skip asks of them: the budget settled,
    // a switch (to the main fiber to sleep, to the game fiber to replay),
    // the no-progress run cleared before a replayed chunk.
    Fiber **current_fiber;
    Fiber **main_fiber;
    Fiber **game_fiber;
    void (*budget_settle)();
    void (*fiber_switch)(Fiber *target);
    void (*clear_noprogress_run)();
};

extern const IdleMachine g_idle_machine;
