// The frame scheduler: 262 lines, the game chunk of each line, native
// delivery of vertical and horizontal interrupts, the Z80 span, video lines.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/sim_hooks.h"

// One frame; a null line sink leaves the frame unshown (sprite evaluation only).
void machine_run_frame_ex(const VideoLineSink *line_sink);
void own_deliver_vint();
void glue_own_interrupt(int level);
// Called after every write of the SR by recompiled code or the floor: when
// the new mask lets a latched vertical interrupt in and the game fiber runs a
// chunk outside interrupt service, the fiber yields (site 5) so that the
// scheduler delivers it before the game goes on.
void scheduler_after_sr_write(uint16_t sr);

// The interrupt mask of the guest SR.
inline uint32_t sr_mask() { return (g_cpu.SR >> 8) & 7; }
