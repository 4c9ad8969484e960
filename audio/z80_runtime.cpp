// Span runner, interrupt acceptance, interpreter hand-over, page accessors and
// flag functions of the compiled Z80 sound program.
#include "audio/z80_runtime.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "audio/z80_flags.h"
#include "audio/z80_interp.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/z80_state.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state/runtime_state.h"

namespace {

// Step statistics and the progress total: bookkeeping of the run, reset with
// the runtime (which learns of them at install) and never saved.
#define TVXQ_Z80_RUNTIME_STATE(X)                     \
    X(Run, uint64_t, s_native_steps, 0)               \
    X(Run, uint64_t, s_fallback_steps, 0)             \
    X(Run, uint32_t, s_fallback_unique_pcs, 0)        \
    X(Run, uint8_t[0x10000 / 8], s_fallback_seen, {}) \
    X(Run, uint64_t, s_z80_progress, 0)
#define TVXQ_Z80_DEFINE(section, type, name, init) std::type_identity_t<type> name = init;
TVXQ_Z80_RUNTIME_STATE(TVXQ_Z80_DEFINE)
#undef TVXQ_Z80_DEFINE
const StateVar kZ80RuntimeVars[] = {TVXQ_Z80_RUNTIME_STATE(TVXQ_STATE_ZERO_VAR)};
const StateVarTable kZ80RuntimeState = {kZ80RuntimeVars, std::size(kZ80RuntimeVars)};

inline void r_step() { g_z80.r = uint8_t((g_z80.r & 0x80) | ((g_z80.r + 1) & 0x7F)); }

// Interrupt acceptance goes through the interpreter block's bus callbacks,
// the same Z80-side decode every other access uses.
inline void core_write(uint16_t a, uint8_t v) {
    Z80Core &c = g_machine.z80;
    c.write(c.user, a, v);
}
inline uint8_t core_read(uint16_t a) {
    Z80Core &c = g_machine.z80;
    return c.read(c.user, a);
}

inline void push_pc() {
    g_z80.sp = uint16_t(g_z80.sp - 2);
    core_write(g_z80.sp, uint8_t(g_z80.pc));
    core_write(uint16_t(g_z80.sp + 1), uint8_t(g_z80.pc >> 8));
}

void accept_interrupt() {
    r_step();
    g_machine.z80.state &= uint8_t(~Z80S_INT);
    g_z80.halted = 0;
    g_z80.iff1 = 0;
    g_z80.iff2 = 0;
    switch (g_z80.im) {
        case 0:  // the bus floats FFh: RST 38h
        case 1:
            push_pc();
            g_z80.cycles += 13;
            g_z80.pc = 0x0038;
            g_z80.memptr = 0x0038;
            break;
        case 2: {
            uint16_t at = uint16_t(g_z80.i << 8 | 0xFF);
            uint8_t lo = core_read(at);
            uint8_t hi = core_read(uint16_t(at + 1));
            g_z80.cycles += 19;
            push_pc();
            g_z80.pc = uint16_t(hi << 8 | lo);
            g_z80.memptr = g_z80.pc;
            break;
        }
        default: g_z80.memptr = g_z80.pc; break;
    }
}

// The part of z80_regs_to_core a span that ran only a streaming loop needs:
// the registers such a loop changes (A, F, C, D, E, H, L, PC, MEMPTR, R and
// the cycle count). The rest of the interpreter's copy is already g_z80's:
// every span ends with the copy, and whatever else sets g_z80 between spans
// (a state load, a reset) puts the copy in step itself.
inline void stream_regs_to_core(const Z80Regs &r, Z80Core &c) {
    static_assert(std::endian::native == std::endian::little);
    uint64_t main_set;  // A F B C D E H L
    std::memcpy(&main_set, reinterpret_cast<const unsigned char *>(&r) + offsetof(Z80Regs, a), 8);
    const uint64_t bcdehl = main_set >> 16;  // B C D E H L, as the copy has them from B on
    c.cycles = r.cycles;
    c.pc = r.pc;
    c.memptr = r.memptr;
    c.a = r.a;
    std::memcpy(reinterpret_cast<unsigned char *>(&c) + offsetof(Z80Core, b), &bcdehl, 6);
    c.r = r.r;
    c.flags = kZ80FlagsReversed[r.f];
}

// A span's end at h: the registers back in the core (only those a
// streaming loop changes when only such loops ran) and its steps and cycles
// counted.
inline uint32_t span_done(uint32_t start, uint32_t h, uint64_t steps, bool streamed_only) {
    if (streamed_only) stream_regs_to_core(g_z80, g_machine.z80);
    else z80_regs_to_core(g_z80, g_machine.z80);
    g_machine_links.gunit_add(kUnitZ80Insns, steps);
    g_machine_links.gunit_add(kUnitZ80Cycles, h - start);
    s_z80_progress += h - start;
    return h;
}

[[gnu::noinline]] uint32_t span_from(uint32_t start, uint32_t h, uint32_t end,
                                     uint64_t steps_before, bool streamed_only);

}  // namespace

extern "C" {

Z80PageFn g_z80_page_table[16] = {
    z80_page_fallback, z80_page_fallback, z80_page_fallback, z80_page_fallback,
    z80_page_fallback, z80_page_fallback, z80_page_fallback, z80_page_fallback,
    z80_page_fallback, z80_page_fallback, z80_page_fallback, z80_page_fallback,
    z80_page_fallback, z80_page_fallback, z80_page_fallback, z80_page_fallback,
};

Z80PageRun g_z80_page_runs[16] = {};

void z80_page_fallback(void) { sms_dispatch_miss(g_z80.pc); }

uint32_t z80_run_span(uint32_t start, uint32_t end) {
    // The span a page's streaming loop takes whole, as the loop below runs
    // it (the first turn's stream, then nothing left), without its set-up.
    if (start < end && !g_z80.halted && g_z80.pc <= 0x3FFF && !g_z80.ei_delay) {
        const Z80PageRun &run = g_z80_page_runs[g_z80.pc >> 10];
        if (run.stream && run.run && run.page == g_z80_page_table[g_z80.pc >> 10]) {
            scheduler_set_z80_offset(start * kMclkPerZ80Cycle);
            uint32_t ran = 0;
            const uint32_t h = run.stream(start, end, &ran);
            if (ran) {
                s_native_steps += ran;
                if (h < end)
                    return span_from(start, h, end, s_native_steps + s_fallback_steps - ran, true);
                return span_done(start, h, ran, true);
            }
        }
    }
    return span_from(start, start, end, s_native_steps + s_fallback_steps, start < end);
}

}  // extern "C"

namespace {

// The span from position h on, steps_before the step count at its start;
// streamed_only while only a streaming loop has run in it.
uint32_t span_from(uint32_t start, uint32_t h, uint32_t end, uint64_t steps_before,
                   bool streamed_only) {
    uint32_t *const offset = scheduler_z80_offset_slot();
    while (h < end) {
        *offset = h * kMclkPerZ80Cycle;
        uint64_t cycles_before = g_z80.cycles;
        if (g_z80.halted) {
            // Halted time burns in 4-cycle steps without calling a page.
            g_z80.cycles += 4;
            r_step();
            streamed_only = false;
        } else {
            uint32_t ran = 0;
            if (g_z80.pc <= 0x3FFF && !g_z80.ei_delay) {
                const Z80PageRun &run = g_z80_page_runs[g_z80.pc >> 10];
                if (run.run && run.page == g_z80_page_table[g_z80.pc >> 10]) {
                    uint32_t at = run.stream ? run.stream(h, end, &ran) : h;
                    if (ran) {
                        // No EI delay and no interrupt due after a stream
                        // (see Z80PageRun): on from where it ended.
                        s_native_steps += ran;
                        h = at;
                        continue;
                    }
                    streamed_only = false;
                    at = run.run(h, end, &ran);
                    if (ran) {
                        // The run stopped after its last instruction: the
                        // checks below see that one, from where it ended.
                        s_native_steps += ran;
                        h = at;
                        cycles_before = g_z80.cycles;
                    }
                }
            }
            if (!ran) {
                streamed_only = false;
                const uint64_t fallbacks = s_fallback_steps;
                if (g_z80.pc <= 0x3FFF) g_z80_page_table[g_z80.pc >> 10]();
                else sms_dispatch_miss(g_z80.pc);
                if (s_fallback_steps == fallbacks) ++s_native_steps;
            }
        }
        if (g_z80.ei_delay) {
            g_z80.ei_delay = 0;  // no interrupt right after EI
            streamed_only = false;
        } else if ((g_machine.z80.state & Z80S_INT) && g_z80.iff1) {
            accept_interrupt();
            streamed_only = false;
            // The handler's first instruction runs at once when the span
            // still has room; its page is called directly, its chip writes
            // stamped with its own start.
            const uint32_t at = h + uint32_t(g_z80.cycles - cycles_before);
            if (g_z80.im <= 1 && at < end) {  // mode 0 or 1: PC = $0038
                *offset = at * kMclkPerZ80Cycle;
                const uint64_t fallbacks = s_fallback_steps;
                g_z80_page_table[0]();
                if (s_fallback_steps == fallbacks) ++s_native_steps;
            }
        }
        h += uint32_t(g_z80.cycles - cycles_before);
    }
    return span_done(start, h, s_native_steps + s_fallback_steps - steps_before, streamed_only);
}

}  // namespace

extern "C" {

void sms_dispatch_miss(uint16_t pc) {
    uint8_t &seen = s_fallback_seen[pc >> 3];
    const uint8_t bit = uint8_t(1u << (pc & 7));
    if (!(seen & bit)) {
        seen |= bit;
        ++s_fallback_unique_pcs;
        if (pc >= 0x4000) {
            std::fprintf(stderr, "[Z80-AOT] first_fallback_pc=%04X outside_ram\n", pc);
        } else {
            const uint8_t *ram = g_machine.bus.z80_ram;
            std::fprintf(stderr, "[Z80-AOT] first_fallback_pc=%04X ram_bytes=%02X %02X %02X %02X\n",
                         pc, ram[pc & 0x1FFF], ram[(pc + 1) & 0x1FFF], ram[(pc + 2) & 0x1FFF],
                         ram[(pc + 3) & 0x1FFF]);
        }
    }
    Z80Core &core = g_machine.z80;
    z80_regs_to_core(g_z80, core);
    const int ei = z80_interp_step(&core);
    z80_core_to_regs(core, g_z80);
    // The EI completed inside its own step; the flag keeps the span runner
    // from accepting an interrupt before the next instruction.
    g_z80.ei_delay = ei ? 1 : 0;
    ++s_fallback_steps;
}

uint8_t sms_read8(uint16_t address) { return gbus_z80_read(&g_machine.bus, address); }

uint16_t sms_read16(uint16_t address) {
    uint8_t lo = sms_read8(address);
    uint8_t hi = sms_read8(uint16_t(address + 1));
    return uint16_t(hi << 8 | lo);
}

void sms_write8(uint16_t address, uint8_t value) { gbus_z80_write(&g_machine.bus, address, value); }

void sms_write16(uint16_t address, uint16_t value) {
    sms_write8(address, uint8_t(value));
    sms_write8(uint16_t(address + 1), uint8_t(value >> 8));
}

uint8_t z80_add8(uint8_t a, uint8_t operand, uint8_t carry) {
    return z80f::add8(a, operand, carry & 1u, g_z80.f);
}

void z80_cp8(uint8_t a, uint8_t operand) { z80f::cp8(a, operand, g_z80.f); }

uint8_t z80_and8(uint8_t a, uint8_t operand) { return z80f::and8(a, operand, g_z80.f); }

uint8_t z80_inc8(uint8_t value) { return z80f::inc8(value, g_z80.f); }

uint8_t z80_dec8(uint8_t value) { return z80f::dec8(value, g_z80.f); }

uint8_t z80_cb_szp(uint8_t result, uint8_t carry) {
    g_z80.f = z80f::cb_szp(result, carry);
    return result;
}

uint16_t z80_add16(uint16_t a, uint16_t operand) {
    g_z80.memptr = uint16_t(a + 1);
    return z80f::add16(a, operand, g_z80.f);
}

uint16_t z80_adc16(uint16_t a, uint16_t operand) {
    g_z80.memptr = uint16_t(a + 1);
    return z80f::adc16(a, operand, g_z80.f);
}

void z80_daa(void) { g_z80.a = z80f::daa(g_z80.a, g_z80.f); }

void z80_scf(void) { z80f::scf(g_z80.a, g_z80.f); }

void z80_ccf(void) { z80f::ccf(g_z80.a, g_z80.f); }

}  // extern "C"

Z80RuntimeStats z80_runtime_stats() {
    return {s_native_steps, s_fallback_steps, s_fallback_unique_pcs, s_z80_progress};
}

uint64_t z80_runtime_native_steps() { return s_native_steps; }
uint64_t z80_runtime_fallback_steps() { return s_fallback_steps; }
uint32_t z80_runtime_fallback_unique_pcs() { return s_fallback_unique_pcs; }

uint64_t z80_runtime_progress() { return s_z80_progress; }

void z80_runtime_reset() {
    s_native_steps = 0;
    s_fallback_steps = 0;
    s_fallback_unique_pcs = 0;
    std::memset(s_fallback_seen, 0, sizeof s_fallback_seen);
}

bool z80_runtime_fell_back(uint16_t pc) { return (s_fallback_seen[pc >> 3] >> (pc & 7)) & 1; }

void z80_runtime_install_links() {
    g_machine_links.z80_run_span = z80_run_span;
    g_machine_links.z80_progress = z80_runtime_progress;
    g_machine_links.z80_runtime_reset = z80_runtime_reset;
    runtime_state_register(&kZ80RuntimeState);
}
