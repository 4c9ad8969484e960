// One frame of Z80 time (262 lines of 228 cycles, 59,736 cycles) of the sound
// driver streaming a sample into the DAC: through the generated code pages,
// and through the interpreter alone (every page the fallback). The counters
// give the native and interpreted instruction counts of one frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "audio/z80_runtime.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/state/runtime_state.h"
#include "z80_pages/z80_driver_image.h"
#include "z80_pages/z80_pages.h"

namespace {

constexpr uint32_t kSample = 0x0A0000;
constexpr int kLinesPerFrame = 262;

void ignore_event(uint32_t, uint8_t, uint8_t) {}
void ignore_unit(int, uint64_t) {}

// The driver in Z80 RAM as the game's load routine leaves it (the scaling
// tables as plain non-zero ramps with entry 0 = $00), streaming a long
// sample from the cartridge at a step of one byte per pass.
void set_up_driver() {
    machine_links_reset_defaults();
    z80_runtime_install_links();
    g_machine_links.audio_event_push = ignore_event;
    g_machine_links.gunit_add = ignore_unit;
    runtime_reset_all();
    std::memset(g_rom, 0, kRomBufferSize);
    for (uint32_t i = 0; i < 0x10000; ++i) g_rom[kSample + i] = uint8_t(1 + i % 255);
    uint8_t *ram = g_machine.bus.z80_ram;
    std::memcpy(ram, kZ80DriverImage, kZ80DriverImageSize);
    for (int page = 3; page < 0x20; ++page)
        for (int x = 0; x < 256; ++x) ram[page * 256 + x] = uint8_t(x == 0 ? 0 : x);
    const uint8_t records[6] = {kSample >> 16, kSample >> 8 & 0xFF, kSample & 0xFF,
                                kSample >> 16, kSample >> 8 & 0xFF, kSample & 0xFF};
    std::memcpy(ram + 0x23, records, sizeof records);
    ram[0x91] = 0x01;  // whole step 1
    g_z80 = Z80Regs{};
}

void run_frames(benchmark::State &state, bool pages) {
    set_up_driver();
    if (pages) z80_pages_install();
    else
        for (auto &p : g_z80_page_table) p = z80_page_fallback;
    uint32_t carry = 0;
    auto frame = [&] {
        for (int line = 0; line < kLinesPerFrame; ++line)
            carry = z80_run_span(carry, kZ80CyclesPerLine) - kZ80CyclesPerLine;
    };
    frame();  // past start-up, into the streaming loop
    const Z80RuntimeStats before = z80_runtime_stats();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(g_z80.cycles);
    }
    const Z80RuntimeStats after = z80_runtime_stats();
    const double frames = double(state.iterations());
    state.counters["native_steps"] = double(after.native_steps - before.native_steps) / frames;
    state.counters["fallback_steps"] =
        double(after.fallback_steps - before.fallback_steps) / frames;
    state.SetItemsProcessed(int64_t(after.native_steps + after.fallback_steps -
                                    before.native_steps - before.fallback_steps));
    for (auto &p : g_z80_page_table) p = z80_page_fallback;
    machine_links_reset_defaults();
}

void BM_DriverFramePages(benchmark::State &state) { run_frames(state, true); }
void BM_DriverFrameInterpreter(benchmark::State &state) { run_frames(state, false); }
BENCHMARK(BM_DriverFramePages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverFrameInterpreter)->Unit(benchmark::kMicrosecond);

}  // namespace
