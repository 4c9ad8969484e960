// Z80 interpreter throughput (instructions per second) on a flat 64 KiB
// memory, and the span runner with every instruction handed to the
// interpreter (the path everything takes until generated pages exist).
#include <benchmark/benchmark.h>

#include <cstring>

#include "audio/z80_interp.h"
#include "audio/z80_runtime.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/z80_state.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/state/runtime_state.h"

namespace {

uint8_t s_mem[0x10000];

uint8_t flat_read(void *, uint16_t a) { return s_mem[a]; }
void flat_write(void *, uint16_t a, uint8_t v) { s_mem[a] = v; }
uint8_t flat_in(Z80Core *, uint8_t) { return 0xFF; }
void flat_out(Z80Core *, uint8_t, uint8_t) {}

// A driver-like inner loop: table reads, arithmetic, index-register and CB
// operations, a 16-bit add, a counted loop and an outer jump.
const uint8_t k_program[] = {
    0x21, 0x00, 0x40,        // 0000 LD HL,4000h
    0x11, 0x00, 0x50,        // 0003 LD DE,5000h
    0xDD, 0x21, 0x00, 0x60,  // 0006 LD IX,6000h
    0x06, 0x40,              // 000A LD B,40h
    0x7E,                    // 000C loop: LD A,(HL)
    0xC6, 0x03,              // 000D ADD A,3
    0xDD, 0xAE, 0x02,        // 000F XOR (IX+2)
    0x12,                    // 0012 LD (DE),A
    0xCB, 0x3F,              // 0013 SRL A
    0xDD, 0x77, 0x01,        // 0015 LD (IX+1),A
    0x23,                    // 0018 INC HL
    0x13,                    // 0019 INC DE
    0xE5,                    // 001A PUSH HL
    0x09,                    // 001B ADD HL,BC
    0xE1,                    // 001C POP HL
    0x10, 0xED,              // 001D DJNZ loop
    0xC3, 0x00, 0x00,        // 001F JP 0000h
};

void BM_InterpreterStep(benchmark::State &state) {
    std::memset(s_mem, 0, sizeof s_mem);
    std::memcpy(s_mem, k_program, sizeof k_program);
    Z80Core z{};
    z.read = flat_read;
    z.write = flat_write;
    z.port_in = flat_in;
    z.port_out = flat_out;
    z80_interp_reset(&z);
    z.sp = 0x8000;
    constexpr int kSteps = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) z80_interp_step(&z);
        benchmark::DoNotOptimize(z.cycles);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(BM_InterpreterStep);

void BM_SpanRunnerFallback(benchmark::State &state) {
    machine_links_reset_defaults();
    z80_runtime_install_links();
    runtime_reset_all();
    std::memcpy(g_machine.bus.z80_ram, k_program, sizeof k_program);
    g_z80.sp = 0x1F00;
    uint64_t steps_before = z80_runtime_stats().fallback_steps;
    uint32_t carry = 0;
    for (auto _ : state) {
        // One line's share of Z80 time.
        uint32_t end = z80_run_span(carry, kZ80CyclesPerLine);
        carry = end - kZ80CyclesPerLine;
    }
    state.SetItemsProcessed(int64_t(z80_runtime_stats().fallback_steps - steps_before));
    machine_links_reset_defaults();
}
BENCHMARK(BM_SpanRunnerFallback);

}  // namespace
