// The frame scheduler's own state (defined with the other listed variables by
// runtime/state/runtime_state.cpp from these lists): each line is
// X(section, type, name, reset value). runtime/state_vars.h places every run
// of lines in its section's stored order.
#pragma once

#include <cstdint>

// Scheduler section: the two unwind counters g_rte_pending_ptr designates.
#define TVXQ_STATE_SCHEDULER_RTE(X)  \
    X(Sched, int32_t, s_rte_real, 0) \
    X(Sched, int32_t, s_rte_dummy, 0)

// Scheduler section: interrupt service, the chunk granted and the latches.
#define TVXQ_STATE_SCHEDULER_IRQ(X)               \
    X(Sched, uint32_t, s_irq_in_progress, 0)      \
    X(Sched, uint32_t, s_irq_cycle_debt, 0)       \
    X(Sched, uint32_t, s_irq_cycle_debt_level, 0) \
    X(Sched, uint32_t, s_chunk_cycles, 0)         \
    X(Sched, uint32_t, s_own_vint_latched, 0)     \
    X(Sched, uint32_t, s_own_hint_latched, 0)

// Reset, not saved: positions inside the line being run.
#define TVXQ_STATE_SCHEDULER_LINE(X) \
    X(Run, uint32_t, s_line_base, 0) \
    X(Run, uint32_t, s_z80_off, 0)   \
    X(Run, uint32_t, s_z80_line_target, 0)

// Reset, not saved: A7 when the handler being served was entered.
#define TVXQ_STATE_SCHEDULER_IRQ_RUN(X) X(Run, uint32_t, s_irq_entry_sp, 0)

extern "C" {
extern int32_t s_rte_real;
extern int32_t s_rte_dummy;
extern uint32_t s_irq_in_progress;
extern uint32_t s_irq_cycle_debt;
extern uint32_t s_irq_cycle_debt_level;
extern uint32_t s_chunk_cycles;
extern uint32_t s_own_vint_latched;
extern uint32_t s_own_hint_latched;
extern uint32_t s_line_base;
extern uint32_t s_z80_off;
extern uint32_t s_z80_line_target;
extern uint32_t s_irq_entry_sp;
}
