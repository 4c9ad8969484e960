// genesis_sim_step: advances the console by one frame.
#pragma once

#include <cstdint>

#include "runtime/schedule/sim_hooks.h"
#include "runtime/schedule/sim_input.h"

// 1 when the frame ran to its end; 0 when the replay skipped the tick or the
// post-drain callback returned 0.
int genesis_sim_step(const SimInput *input, const SimAudioSink *sink, const SimHooks *hooks);

// Steps completed since start-up (the input section's step count).
uint32_t sim_step_ticks();
// Closes the frame log (GENESIS_FRAME_LOG) and lets the next step read the
// environment again; for tests and shutdown.
void sim_step_frame_log_close();
