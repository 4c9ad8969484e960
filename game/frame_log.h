// The game's own view for the shell's per-frame diagnostics: the frame-log
// line of work-RAM fields and the game's vertical-interrupt counter.
#pragma once

#include <cstdint>
#include <cstdio>

// The game's 32-bit count of vertical interrupts (read without side effects).
uint32_t game_vblank_count(void);

// One frame-log line for frame `frame`: the given hash of work RAM, then the
// fields the game keeps its mode, scroll, object and timing state in.
void game_write_frame_log_line(std::FILE *out, uint32_t frame, uint64_t ram_hash);
