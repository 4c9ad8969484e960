// A frame driver for the flow tests: the game fiber runs a native entry of
// the test's choosing, the scheduler delivers the vertical blank through the
// handler address the game keeps in vblank_vector, and each step runs one
// whole frame through genesis_sim_step with the given pads.
#pragma once

#include <cstdint>

#include "runtime/schedule/sim_input.h"

namespace flow_test {

class FrameDriver {
public:
    // entry runs on the game fiber under a dispatch frame of its own.
    explicit FrameDriver(void (*entry)(void));
    ~FrameDriver();
    // One frame with pad 1 and pad 2 pressed as given (GenesisPadWord bits).
    bool step(uint16_t pad1 = 0, uint16_t pad2 = 0);
    void run(int frames, uint16_t pad1 = 0, uint16_t pad2 = 0);
    uint64_t frames() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

}  // namespace flow_test
