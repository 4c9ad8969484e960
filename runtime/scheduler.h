// The frame scheduler: 262 lines, the game chunk of each line, native
// delivery of vertical and horizontal interrupts, the Z80 span, video lines.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/sim_hooks.h"

extern "C" {
extern uint32_t s_own_vint_latched;
extern uint32_t s_own_hint_latched;
extern uint32_t s_irq_cycle_debt;
extern uint32_t s_irq_cycle_debt_level;
extern uint32_t s_chunk_cycles;
extern uint32_t s_irq_entry_sp;
extern uint32_t s_irq_in_progress;
}

void machine_run_frame_ex(GenesisLineSinkFn sink_fn, void *sink_object, const void *row_producer);
void own_deliver_vint();
void glue_own_interrupt(int level);

// The interrupt mask of the guest SR.
inline uint32_t sr_mask() { return (g_cpu.SR >> 8) & 7; }
