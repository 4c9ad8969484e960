// The CPU and timing block of a state file: g_cpu, g_frame_count,
// g_cycle_accumulator, g_vblank_threshold and the two latched-interrupt
// bytes (94 bytes). Its own module so that the links' defaults can name it
// without standing on the machine image.
#pragma once

#include <cstdio>

int machine_cpu_block_save(std::FILE *stream);
int machine_cpu_block_load(std::FILE *stream);
