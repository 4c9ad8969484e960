// Where the machine stands in time: the frame and line being run, the
// 68000's cycle counters and the current scanline chunk's budget.
#pragma once

#include <cstdint>

struct NativeRegisterBudget {
    uint64_t insn_base;          // g_native_insn_count when the chunk began / ended
    uint32_t chunk_mode;         // 1 while the game fiber runs a granted chunk
    uint32_t interrupt_service;  // 1 while an interrupt handler runs natively
    uint32_t divisor;            // 1: cycles are charged one to one
    int32_t remaining;           // cycles left in the chunk
    uint32_t stamp;              // g_audio_cycle_counter when last charged
};

extern "C" {
// Position in time.
extern uint64_t g_snd_frame;        // frames run since start-up
extern uint32_t g_snd_line;         // line being run (0-261)
extern int32_t g_68k_stamp_rebase;  // added to 68000 stamps while a handler runs

// Guest-time counters.
extern uint64_t g_native_insn_count;
extern uint32_t g_audio_cycle_counter;  // 68000 cycles since the frame began
extern uint32_t g_cycle_accumulator;
extern uint32_t g_vblank_threshold;  // 224 x 488
extern uint64_t g_native_span_count;
extern uint64_t g_native_direct_calls;
extern uint64_t g_native_direct_tails;
extern uint64_t g_hybrid_cycle_counter;
extern uint64_t g_frame_count;  // frames completed by genesis_sim_step
extern NativeRegisterBudget g_native_register_budget;
// While the game fiber runs a chunk and g_audio_cycle_counter is below
// this, a budget check would only move the budget's stamp (nothing is
// recorded, no interrupt is latched, the budget outlasts it): the
// instruction and access checks leave it out, and the next check that
// runs, or the next fiber switch, brings the budget to where those
// checks would have left it. 0 while every check must run.
extern uint32_t g_budget_quiet_until;
}

// The listed part of this state (defined with the other listed variables by
// runtime/state/runtime_state.cpp), X(section, type, name, reset value):
// runtime/state_vars.h places each run in its section's stored order. The
// budget is stored without its instruction base.
constexpr NativeRegisterBudget kBudgetAtReset = {0, 0, 0, 1, 0, 0};
#define TVXQ_STATE_TIME_SCHED(X)                                  \
    X(Sched, uint64_t, g_frame_count, 0)                          \
    X(Sched, uint32_t, g_cycle_accumulator, 0)                    \
    X(Sched, uint32_t, g_vblank_threshold, kVblankThresholdStart) \
    X(Sched, uint32_t, g_audio_cycle_counter, 0)                  \
    X(Sched, int32_t, g_68k_stamp_rebase, 0)                      \
    X(Sched, uint64_t, g_hybrid_cycle_counter, 0)
#define TVXQ_STATE_TIME_BUDGET(X) \
    X(Sched, NativeRegisterBudget, g_native_register_budget, kBudgetAtReset)
#define TVXQ_STATE_TIME_MACHINE(X)       \
    X(Machine, uint64_t, g_snd_frame, 0) \
    X(Machine, uint32_t, g_snd_line, 0)
// Reset, not saved: the run's statistics.
#define TVXQ_STATE_TIME_RUN(X)                 \
    X(Run, uint64_t, g_native_insn_count, 0)   \
    X(Run, uint64_t, g_native_span_count, 0)   \
    X(Run, uint64_t, g_native_direct_calls, 0) \
    X(Run, uint64_t, g_native_direct_tails, 0)

// 68000-side chip writes are stamped at the 68000's master-clock time in the frame.
inline uint32_t gbus_68k_stamp() {
    return static_cast<uint32_t>(static_cast<int64_t>(g_audio_cycle_counter) * 7 +
                                 g_68k_stamp_rebase);
}
inline uint64_t gbus_absolute(uint32_t stamp) { return g_snd_frame * 896040ull + stamp; }
