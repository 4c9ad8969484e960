// The frame step's own state (defined with the other listed variables by
// runtime/state/runtime_state.cpp from this list): the input section, the
// last step's input and the steps completed. X(section, type, name, reset).
#pragma once

#include <cstdint>

#include "runtime/schedule/sim_input.h"

constexpr SimInput kSimInputAtReset = {};

#define TVXQ_STATE_SIM_STEP_INPUT(X)           \
    X(Input, SimInput, s_in, kSimInputAtReset) \
    X(Input, uint32_t, s_ticks, 0)

extern "C" {
extern SimInput s_in;
extern uint32_t s_ticks;
}
