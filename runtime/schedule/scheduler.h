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

// The interrupt mask of the guest SR.
inline uint32_t sr_mask() { return (g_cpu.SR >> 8) & 7; }
