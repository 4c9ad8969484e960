// A headless machine with a small native game on its fiber: the game keeps
// a generator in a local variable (so the parked stack matters), writes work
// RAM, VRAM and the sound chips' event queue, and follows the pad.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/schedule/sim_input.h"

namespace state_test {

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the game fiber and runs frames frames with the scripted input.
    void start_game(int frames = 0);
    static SimInput input_at(uint32_t frame);
    // Runs one frame with the scripted input of the current step count.
    void step();
};

std::vector<uint8_t> snapshot();

}  // namespace state_test
