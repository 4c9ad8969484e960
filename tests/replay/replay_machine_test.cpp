// Record and replay through the real simulation step: the recorder sits in
// the step's replay slots, a game routine reads the pads the log carries,
// and playback verifies the run execution by execution. The partition
// hashes here fold the machine records directly; the state service's own
// sections stand in for them in the shell.
#include <gtest/gtest.h>

#include <xxhash.h>
#include <cstring>
#include <string>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state/machine_state.h"
#include "runtime/state/runtime_state.h"
#include "runtime/state_vars.h"
#include "state/feedback_replay.h"
#include "tests/replay/replay_test_util.h"

using replay_test::TempDir;

namespace {

// Amount added to the counter per vertical blank; changing it between recording and playback
// stands in for a changed game.
uint32_t s_vblank_step = 1;

// Accounts for guest time as a routine's own instructions would. Once the accumulator reaches the
// threshold, glue_check_vblank gets control; the endless loop in reset_routine has no other way
// out.
inline void charge(uint32_t cycles) {
    g_native_insn_count += 1;
    g_audio_cycle_counter += cycles;
    g_cycle_accumulator += cycles;
    if (g_cycle_accumulator >= g_vblank_threshold) glue_check_vblank();
}

// Reads pad 1 and folds it into work RAM, like the game's input loop.
void reset_routine() {
    // Interrupts are masked while the pad port is set up, then 0x2000 lets all levels through so
    // that the vertical blank can arrive.
    g_cpu.SR = 0x2700;
    m68k_write8(0xA10009, 0x40);
    g_cpu.SR = 0x2000;
    charge(16);
    for (;;) {
        m68k_write8(0xA10003, 0x40);
        const uint8_t pad = m68k_read8(0xA10003);
        const uint16_t acc = m68k_read16(0xFF0040);
        // Multiplying by 3 makes the result depend on the order of the pads: from 0, reads of 1
        // then 2 give 5, but 2 then 1 give 7. The sum wraps at 16 bits.
        m68k_write16(0xFF0040, static_cast<uint16_t>(acc * 3 + pad));
        charge(48);
    }
}

void vblank_counter() {
    m68k_write32(0xFFE8E2, m68k_read32(0xFFE8E2) + s_vblank_step);
    charge(40);
}

// XORs the two halves so both count: 0x0000000100000003 gives 2.
uint32_t fold(uint64_t h) { return uint32_t(h) ^ uint32_t(h >> 32); }

int machine_hashes(uint32_t out[4], size_t) {
    out[0] = fold(XXH64(&g_cpu, sizeof g_cpu, 0));
    out[1] = fold(XXH64(g_ram, 65536, 0));
    out[2] = fold(machine_rb_digest());
    // The fourth partition hashes no bytes, so it is constant and cannot be the one that diverges.
    out[3] = fold(XXH64(nullptr, 0, 0));
    return 1;
}

class ReplayMachine : public ::testing::Test {
protected:
    void SetUp() override { boot(); }
    void TearDown() override {
        halt();
        genesis_replay_reset_for_tests();
        replay_host_links_reset_defaults();
        machine_links_reset_defaults();
        runtime_reset_all();
    }

    void boot() {
        // The resets come before the test's own links, which they would otherwise replace with
        // defaults.
        machine_links_reset_defaults();
        std::memset(g_rom, 0, kRomBufferSize);
        runtime_reset_all();
        genesis_replay_reset_for_tests();
        replay_host_links_reset_defaults();
        g_replay_host_links.partition_hashes = machine_hashes;
        genesis_replay_install_links();
        g_machine_links.tvxq77_call_entry_point = reset_routine;
        g_machine_links.tvxq77_call_vblank = vblank_counter;
        // Sets VDP register 1 to 0x60, display on and vertical interrupt enabled; vblank_counter
        // depends on that interrupt.
        gbus_write16(&g_machine.bus, 0xC00004, 0x8160);
        fiber_convert_thread();
    }
    void halt() {
        if (s_game_fiber) fiber_destroy();
    }

    TempDir dir_;
};

}  // namespace

TEST_F(ReplayMachine, RecordedRunReplaysAndADifferentGameDivergesInWorkRam) {
    s_vblank_step = 1;
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, 0xABCDEF01, 2097152, nullptr, 0, 0),
              1);
    SimInput in{};
    in.connected = 1;
    for (int frame = 0; frame < 120; ++frame) {
        // Buttons alternate every seven frames: C with Start for frames 0 to 6, B for 7 to 13.
        in.pad[0] = uint16_t((frame / 7) & 1 ? kPadB : kPadC | kPadStart);
        ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
    }
    genesis_replay_shutdown();
    ASSERT_FALSE(genesis_replay_failed());
    const std::string log = dir_ / "logs/TVXQ77-feedback.replay";

    auto play = [&](std::string *err) {
        // Playback starts from a freshly booted machine, with the old game fiber destroyed first,
        // since leftover state would change the hashes.
        halt();
        boot();
        testing::internal::CaptureStderr();
        EXPECT_EQ(genesis_replay_init(dir_.str().c_str(), log.c_str(), 0xABCDEF01, 2097152, nullptr,
                                      0, 0),
                  1);
        // This input stays empty, so matching hashes show that the pads came from the log.
        SimInput none{};
        int frames = 0;
        while (genesis_sim_step(&none, nullptr, nullptr)) ++frames;
        const int status = genesis_replay_exit_status();
        genesis_replay_shutdown();
        *err = testing::internal::GetCapturedStderr();
        return std::make_pair(status, frames);
    };
    std::string err;
    EXPECT_EQ(play(&err), std::make_pair(0, 120)) << err;
    EXPECT_NE(err.find("all 120 recorded executions matched"), std::string::npos) << err;

    s_vblank_step = 2;  // another build of the game: its counter moves twice as fast
    EXPECT_EQ(play(&err).first, 2);
    // The counter at 0xFFE8E2 lies in work RAM, so the second partition is the one that differs,
    // already in the first execution.
    EXPECT_NE(err.find("FIRST DIVERGENCE execution=0 work RAM"), std::string::npos) << err;
    s_vblank_step = 1;
}
