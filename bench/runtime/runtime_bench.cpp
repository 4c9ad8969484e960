// Hot paths of the machine core: guest accessors on work RAM, the VDP data
// port, the game fiber's switch, and one frame of an idle game.
#include <benchmark/benchmark.h>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state/runtime_state.h"
#include "runtime/state_vars.h"

namespace {

// Times basic operations of the emulated machine, each case starting from default links and a
// reset state so that handlers and memory do not carry over from the one before. The port and
// memory cases run on the benchmark's own thread. The last two turn that thread into the main
// fiber and switch to a guest routine installed through g_machine_links. The routine has to be
// installed after the reset, which would put the default link back.
void fresh_machine() {
    machine_links_reset_defaults();
    runtime_reset_all();
}

void BM_WorkRamRead16(benchmark::State &state) {
    fresh_machine();
    uint32_t a = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += m68k_read16(0xFF0000 | a);
        // The mask keeps the address even and inside 64 KB: 0xFFFE + 2 = 0x10000, which masks to
        // 0.
        a = (a + 2) & 0xFFFE;
        // Cleared on every pass so that a long run does not build up to the bus watchdog's limit.
        s_watchdog_counter = 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_WorkRamRead16);

void BM_WorkRamWrite16(benchmark::State &state) {
    fresh_machine();
    uint32_t a = 0;
    for (auto _ : state) {
        m68k_write16(0xFF0000 | a, static_cast<uint16_t>(a));
        a = (a + 2) & 0xFFFE;
        s_watchdog_counter = 0;
    }
    benchmark::DoNotOptimize(g_ram[0]);
}
BENCHMARK(BM_WorkRamWrite16);

void BM_WorkRamRead32(benchmark::State &state) {
    fresh_machine();
    uint32_t a = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += m68k_read32(0xFF0000 | a);
        a = (a + 4) & 0xFFFC;
        s_watchdog_counter = 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_WorkRamRead32);

void BM_VdpDataPortWrite(benchmark::State &state) {
    fresh_machine();
    // Register 15 gets 2, so each data write advances one word; the next two words form the
    // command for VRAM writes from address 0.
    gbus_write16(&g_machine.bus, 0xC00004, 0x8F02);
    gbus_write16(&g_machine.bus, 0xC00004, 0x4000);
    gbus_write16(&g_machine.bus, 0xC00004, 0x0000);
    uint16_t v = 0;
    for (auto _ : state) {
        m68k_write16(0xC00000, v++);
        s_watchdog_counter = 0;
    }
    benchmark::DoNotOptimize(g_machine.vdp.vram[0]);
}
BENCHMARK(BM_VdpDataPortWrite);

void BM_FiberSwitchRoundTrip(benchmark::State &state) {
    fresh_machine();
    g_machine_links.tvxq77_call_entry_point = [] {
        for (;;) {
            s_yield_site = kYieldBudget;
            // One timed iteration is two switches: into this loop, then back to the main fiber.
            fiber_switch(s_main_fiber);
        }
    };
    fiber_convert_thread();
    for (auto _ : state) fiber_switch(s_game_fiber);
    fiber_destroy();
}
BENCHMARK(BM_FiberSwitchRoundTrip);

void idle_game() {
    // Supervisor mode with interrupt mask 0, which leaves the level 6 vertical interrupt unmasked.
    g_cpu.SR = 0x2000;
    // 0x3FE + 2 = 0x400 masks to 0, so the same 512 words are copied over and over.
    for (uint32_t i = 0;; i = (i + 2) & 0x3FE) {
        m68k_write16(0xFF8000 + i, m68k_read16(0xFF0000 + i));
        g_native_insn_count += 1;
        // The loop charges its own time, 20 cycles per word copied, which moves it towards the
        // threshold tested below.
        g_audio_cycle_counter += 20;
        g_cycle_accumulator += 20;
        if (g_cycle_accumulator >= g_vblank_threshold) glue_check_vblank();
    }
}

void BM_SimStepIdleGame(benchmark::State &state) {
    fresh_machine();
    g_machine_links.tvxq77_call_entry_point = idle_game;
    g_machine_links.tvxq77_call_vblank = [] { m68k_write32(0xFFE8E2, m68k_read32(0xFFE8E2) + 1); };
    // Register 1 = 0x60: display on (bit 6) and vertical interrupt on (bit 5).
    gbus_write16(&g_machine.bus, 0xC00004, 0x8160);
    fiber_convert_thread();
    SimInput in = {};
    for (auto _ : state) genesis_sim_step(&in, nullptr, nullptr);
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    fiber_destroy();
}
BENCHMARK(BM_SimStepIdleGame);

}  // namespace
