/*
 * Hooks a test's entry routine and a vertical-blank entry into g_machine_links, then turns each
 * step into one genesis_sim_step call. Both entries go through run_frame, which puts up a dispatch
 * frame, drains its tail calls and takes it down. The entry pointer and the links are global, so
 * the driver constructed last decides what runs.
 */
#include "tests/game/flow/frame_driver.h"
#include "game/ram_map.h"

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_step.h"

namespace flow_test {

namespace {

void (*s_entry)(void);

// The frame lives on this C++ stack, so the global must point back at the outer frame before the
// return.
void run_frame(uint32_t target, RecompRoutine routine) {
    DispatchFrame frame{1, target, g_recomp_native_frame, routine};
    g_recomp_native_frame = &frame;
    recomp_drain_tailcalls(&frame);
    g_recomp_native_frame = frame.link;
}

void entry_point() { run_frame(0, s_entry); }

// As the game's vertical-blank entry: the count, then the handler named by
// vblank_vector when it lies in ROM.
void vblank_entry() {
    m68k_write32(ram::kVblankCount, m68k_read32(ram::kVblankCount) + 1);
    const uint32_t handler = m68k_read32(ram::kVblankVector) & 0xFFFFFF;
    // A vector of zero or one pointing at work RAM leaves just the count.
    if (handler < 0x000200 || handler > 0x1FFFFF) return;
    run_frame(handler, nullptr);
}

}  // namespace

FrameDriver::FrameDriver(void (*entry)(void)) {
    s_entry = entry;
    g_machine_links.tvxq77_call_entry_point = entry_point;
    g_machine_links.tvxq77_call_vblank = vblank_entry;
    fiber_convert_thread();
}

FrameDriver::~FrameDriver() { fiber_destroy(); }

bool FrameDriver::step(uint16_t pad1, uint16_t pad2) {
    SimInput in{};
    in.pad[0] = pad1;
    in.pad[1] = pad2;
    in.connected = 3;
    frames_ += 1;
    return genesis_sim_step(&in, nullptr, nullptr) == 1;
}

void FrameDriver::run(int frames, uint16_t pad1, uint16_t pad2) {
    for (int i = 0; i < frames; ++i) step(pad1, pad2);
}

}  // namespace flow_test
