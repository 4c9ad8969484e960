/*
 * Runs a small game loop on the machine's fiber and feeds it scripted pads, one simulated frame
 * per step. The vblank handler advances a counter in work RAM that the loop polls, so both halves
 * meet only through machine memory. SetUp installs the audio links first; start_game then adds the
 * game's entry points and creates the fiber.
 */
#include "state_fixture.h"

#include <cstring>

#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "runtime_fixture.h"
#include "state/file_positions.h"
#include "state/rb_state.h"

namespace state_test {

namespace {

void charge(uint32_t cycles) { rt_test::charge(cycles); }

void game_main() {
    g_cpu.SR = 0x2000;
    uint32_t seed = 0x12345678;  // lives on the fiber stack
    uint32_t frame_seen = 0;
    for (;;) {
        seed = seed * 1664525u + 1013904223u;
        // Addresses run from 0xFF0100 to 0xFF10FF, clear of the pad byte at 0xFF0010 and the frame
        // counter at 0xFFE8E2.
        uint32_t a = 0xFF0100 + (seed >> 8) % 0x1000;
        m68k_write8(a, static_cast<uint8_t>(seed >> 24));
        m68k_write8(0xA10003, 0x40);
        uint8_t pad = m68k_read8(0xA10003);
        m68k_write8(0xFF0010, pad);
        // The generator's low byte has period 256, so this is taken exactly once in 256 passes.
        if ((seed & 0xFF) == 0x11) {
            rt_test::vdp_command(1, static_cast<uint16_t>(seed >> 16 & 0xFFFE));
            gbus_write16(&g_machine.bus, 0xC00000, static_cast<uint16_t>(seed));
        }
        uint32_t frames = m68k_read32(0xFFE8E2);
        if (frames != frame_seen) {
            frame_seen = frames;
            m68k_write8(0xC00011, static_cast<uint8_t>(0x80 | (seed & 0x0F)));  // PSG
        }
        // The cost, 36 to 43, depends on the pad, so different input also shifts the timing.
        charge(36 + (pad & 7));
    }
}

void vblank() {
    uint32_t n = m68k_read32(0xFFE8E2);
    m68k_write32(0xFFE8E2, n + 1);
    charge(40);
}

}  // namespace

void StateMachineTest::SetUp() {
    rt_test::reset_runtime();
    file_positions_clear();
    rb_replay_links_reset_defaults();
    g_rb_audio_links = {get_psg, audio_event_queue_save, audio_event_queue_load, [] {}};
    audio_event_queue_clear();
    g_machine_links.audio_event_push = audio_event_push;
}

void StateMachineTest::TearDown() {
    rt_test::reset_runtime();
    audio_event_queue_clear();
    rb_audio_links_reset_defaults();
}

// Depends on frame alone, so a replayed frame gets the same pad: B on frames 0 to 6 and 21 to 27,
// Start on 0, 11 and 22.
SimInput StateMachineTest::input_at(uint32_t frame) {
    SimInput in = {};
    const int b = frame / 7 % 3 == 0 ? kPadB : 0;
    const int start = frame % 11 == 0 ? kPadStart : 0;
    in.pad[0] = static_cast<uint16_t>(b | start);
    in.connected = 1;
    return in;
}

void StateMachineTest::start_game(int frames) {
    g_machine_links.tvxq77_call_entry_point = game_main;
    g_machine_links.tvxq77_call_vblank = vblank;
    rt_test::vdp_reg(1, 0x60);
    fiber_convert_thread();
    ASSERT_NE(s_game_fiber, nullptr);
    for (int i = 0; i < frames; ++i) step();
}

void StateMachineTest::step() {
    SimInput in = input_at(s_ticks);
    ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
}

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> blob(genesis_rb_bound());
    size_t n = genesis_rb_save(blob.data(), blob.size());
    // A save must fill the bound exactly; a failed or shorter one fails the test here.
    EXPECT_EQ(n, blob.size());
    blob.resize(n);
    return blob;
}

}  // namespace state_test
