// genesis_sim_step: advances the console by one frame.
#pragma once

#include <cstdint>

#include "runtime/sim_hooks.h"
#include "runtime/sim_input.h"

extern "C" {
extern SimInput s_in;         // the last input a step ran with
extern uint32_t s_ticks;      // steps completed
extern uint32_t s_vblank_fired_this_frame;
extern uint32_t s_vblank_executed_this_frame;
}

// 1 when the frame ran to its end; 0 when the replay skipped the tick or the
// post-drain callback returned 0.
int genesis_sim_step(const SimInput *input, const SimAudioSink *sink, const SimHooks *hooks);

// Closes the frame log (GENESIS_FRAME_LOG) and lets the next step read the
// environment again; for tests and shutdown.
void sim_step_frame_log_close();
