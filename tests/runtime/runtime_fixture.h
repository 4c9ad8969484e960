// Shared set-up for the machine core tests: a freshly reset machine with the
// default links, and helpers that play the part of recompiled code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state_vars.h"

namespace rt_test {

// Default links, an empty cartridge image and runtime_reset_all().
void reset_runtime();

// What recompiled code does after each instruction.
inline void charge(uint32_t cycles) {
    g_native_insn_count += 1;
    g_audio_cycle_counter += cycles;
    g_cycle_accumulator += cycles;
    if (g_cycle_accumulator >= g_vblank_threshold) glue_check_vblank();
}

struct RecordedEvent {
    uint32_t time;
    uint8_t port;
    uint8_t value;
    bool operator==(const RecordedEvent &o) const {
        return time == o.time && port == o.port && value == o.value;
    }
};
// Installs a recording audio_event_push; events land in audio_events().
void record_audio_events();
std::vector<RecordedEvent> &audio_events();

// Writes a VDP register through the control port.
inline void vdp_reg(int reg, uint8_t value) {
    gbus_write16(&g_machine.bus, 0xC00004, static_cast<uint16_t>(0x8000 | reg << 8 | value));
}
// Sends a two-word command: CD bits and a 16-bit address.
inline void vdp_command(uint8_t code, uint16_t addr) {
    uint16_t first = static_cast<uint16_t>((code & 3) << 14 | (addr & 0x3FFF));
    uint16_t second = static_cast<uint16_t>((code & 0x3C) << 2 | addr >> 14);
    gbus_write16(&g_machine.bus, 0xC00004, first);
    gbus_write16(&g_machine.bus, 0xC00004, second);
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { reset_runtime(); }
    void TearDown() override { reset_runtime(); }
};

}  // namespace rt_test
