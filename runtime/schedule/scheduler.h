// The frame scheduler: 262 lines, the game chunk of each line, native
// delivery of vertical and horizontal interrupts, the Z80 span, video lines.
// Handlers run on the main fiber; the work between two plain chunks may run
// on the game fiber at the budget check that ends the first.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/schedule/sim_hooks.h"

// One frame; a null line sink leaves the frame unshown (sprite evaluation only).
void machine_run_frame_ex(const VideoLineSink *line_sink);
void own_deliver_vint();
void glue_own_interrupt(int level);
// Called after every write of the SR by recompiled code or the floor: when
// the new mask lets a latched vertical interrupt in and the game fiber runs a
// chunk outside interrupt service, the fiber yields (site 5) so that the
// scheduler delivers it before the game goes on.
void scheduler_after_sr_write(uint16_t sr);
// Called by the game fiber at a budget check that ends its chunk (yield
// site 2 set): when the rest of the line and the start of the next can run
// here (no handler to run, no loop asleep or recorded, not the frame's last
// line) it runs them and grants the next line's chunk, and the fiber goes
// on without a switch (true); false leaves the yield to the caller. Every
// line still ends where its budget ends, with the same work between two
// chunks in the same order.
bool scheduler_next_line_here();

// What other modules read and set of the scheduler's own state
// (scheduler_vars.h). The variables are declared here only for the inline
// accessors below, which the bus and the floor reach on every access or
// instruction; other modules use the functions, never the names.
extern "C" {
extern uint32_t s_irq_in_progress;
extern uint32_t s_own_vint_latched;
extern uint32_t s_line_base;
extern uint32_t s_z80_off;
extern uint32_t s_z80_line_target;
extern uint32_t s_irq_entry_sp;
}
// Where the line being run begins, in master clocks of the frame.
inline uint32_t scheduler_line_base() { return s_line_base; }
// The Z80's published position in the line (master clocks from its start),
// its setting and the slot that holds it. The span runner publishes it before
// each Z80 instruction (a runner that does so without a call, through the
// slot); Z80-side chip writes are stamped there.
inline uint32_t scheduler_z80_offset() { return s_z80_off; }
inline void scheduler_set_z80_offset(uint32_t mclk) { s_z80_off = mclk; }
inline uint32_t *scheduler_z80_offset_slot() { return &s_z80_off; }
// The Z80 cycles the line being run grants the Z80.
inline uint32_t scheduler_z80_line_target() { return s_z80_line_target; }
// True while the scheduler serves an interrupt handler on the main fiber.
inline bool scheduler_irq_in_progress() { return s_irq_in_progress != 0; }
// A7 when the handler being served was entered.
inline uint32_t scheduler_irq_entry_sp() { return s_irq_entry_sp; }
// True while the game's own vertical interrupt waits to be delivered.
inline bool scheduler_vint_latched() { return s_own_vint_latched != 0; }
// Drops the cycles handlers left owing and the chunk granted (a restart of
// the game fiber).
void scheduler_clear_irq_debt();

// The interrupt mask of the guest SR.
inline uint32_t sr_mask() { return (g_cpu.SR >> 8) & 7; }
