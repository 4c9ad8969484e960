// Generated Z80 code pages against the interpreter: every translated address
// of the driver page and its mirror, the driver itself loaded by the game's
// own load routine and served every request kind, rewritten bytes under the
// guards, and the NOP pages. The pages must leave registers, memory, chip
// writes with their time stamps, cycles and R exactly as the interpreter
// does; only MEMPTR may differ (folded variants leave it alone). The file
// runs past 900 lines because every case shares the loaded driver, the
// world capture and its differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/z80_runtime.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/rom_identity.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state/runtime_state.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "z80_pages/z80_driver_image.h"
#include "z80_pages/z80_pages.h"

namespace {

struct Event {
    uint32_t time;
    uint8_t port, value;
    bool operator==(const Event &o) const {
        return time == o.time && port == o.port && value == o.value;
    }
};
std::vector<Event> s_events;
void record_event(uint32_t time, uint8_t port, uint8_t value) {
    s_events.push_back({time, port, value});
}
void ignore_unit(int, uint64_t) {}

// Everything a Z80 step can change.
struct Z80World {
    Z80Regs regs;
    GbusState bus;
    Z80Core core;
    std::vector<Event> events;
};
Z80World capture() { return {g_z80, g_machine.bus, g_machine.z80, s_events}; }
void restore(const Z80World &w) {
    g_z80 = w.regs;
    g_machine.bus = w.bus;
    g_machine.z80 = w.core;
    s_events = w.events;
}

// Differences between two outcomes, MEMPTR aside; empty when they agree.
std::string diff(const Z80World &want, const Z80World &got) {
    std::string out;
    char line[160];
    auto reg = [&](const char *name, unsigned w, unsigned g) {
        if (w == g) return;
        std::snprintf(line, sizeof line, " %s %X/%X", name, w, g);
        out += line;
    };
    const Z80Regs &a = want.regs, &b = got.regs;
    reg("A", a.a, b.a);
    reg("F", a.f, b.f);
    reg("B", a.b, b.b);
    reg("C", a.c, b.c);
    reg("D", a.d, b.d);
    reg("E", a.e, b.e);
    reg("H", a.h, b.h);
    reg("L", a.l, b.l);
    reg("A'", a.a_, b.a_);
    reg("F'", a.f_, b.f_);
    reg("B'", a.b_, b.b_);
    reg("C'", a.c_, b.c_);
    reg("D'", a.d_, b.d_);
    reg("E'", a.e_, b.e_);
    reg("H'", a.h_, b.h_);
    reg("L'", a.l_, b.l_);
    reg("IX", a.ix, b.ix);
    reg("IY", a.iy, b.iy);
    reg("SP", a.sp, b.sp);
    reg("PC", a.pc, b.pc);
    reg("I", a.i, b.i);
    reg("R", a.r, b.r);
    reg("IFF1", a.iff1, b.iff1);
    reg("IFF2", a.iff2, b.iff2);
    reg("IM", a.im, b.im);
    reg("halted", a.halted, b.halted);
    reg("ei", a.ei_delay, b.ei_delay);
    if (a.cycles != b.cycles) {
        std::snprintf(line, sizeof line, " cycles %llu/%llu", (unsigned long long)a.cycles,
                      (unsigned long long)b.cycles);
        out += line;
    }
    for (int i = 0; i < 0x2000; ++i) {
        if (want.bus.z80_ram[i] != got.bus.z80_ram[i]) {
            std::snprintf(line, sizeof line, " RAM[%04X] %02X/%02X", i, want.bus.z80_ram[i],
                          got.bus.z80_ram[i]);
            out += line;
            break;
        }
    }
    reg("bank", want.bus.z80_bank, got.bus.z80_bank);
    if (want.events.size() != got.events.size()) {
        std::snprintf(line, sizeof line, " events %zu/%zu", want.events.size(), got.events.size());
        out += line;
    }
    for (size_t i = 0; i < want.events.size() && i < got.events.size(); ++i) {
        if (!(want.events[i] == got.events[i])) {
            const Event &w = want.events[i], &g = got.events[i];
            std::snprintf(line, sizeof line, " event %zu t%u p%u v%02X / t%u p%u v%02X", i, w.time,
                          w.port, w.value, g.time, g.port, g.value);
            out += line;
            break;
        }
    }
    return out;
}

// The interpreter's copy of the registers (everything after its bus
// callbacks) where two outcomes differ: the first differing byte's offset
// in the block, or -1. A span leaves the copy as g_z80's.
int core_diff(const Z80World &want, const Z80World &got) {
    const auto *w = reinterpret_cast<const unsigned char *>(&want.core);
    const auto *g = reinterpret_cast<const unsigned char *>(&got.core);
    for (size_t at = offsetof(Z80Core, cycles); at < sizeof(Z80Core); ++at)
        if (w[at] != g[at]) return int(at);
    return -1;
}

void all_pages_fallback() {
    for (auto &p : g_z80_page_table) p = z80_page_fallback;
}

// The sound driver in a synthetic cartridge: the driver at ROM $025576, FM
// patches at $09C260 (bank $13), a sample at $0A1000 whose translated bytes
// end in $00, and a second one at $0A2000.
constexpr uint32_t kSampleA = 0x0A1000;
constexpr uint32_t kSampleB = 0x0A2000;

tvxq_test::SyntheticRom driver_rom() {
    tvxq_test::SyntheticRom rom;
    for (size_t i = 0; i < kZ80DriverImageSize; ++i)
        rom.put8(kZ80DriverRomAddress + uint32_t(i), kZ80DriverImage[i]);
    for (int p = 0; p < 8; ++p) {
        for (int b = 0; b < 32; ++b)
            rom.put8(rom::kInstrumentTable + 32 * p + b, uint8_t(p * 17 + b * 3 + 1));
        rom.put8(rom::kInstrumentTable + 32 * p + 28, uint8_t(0x30 | p));  // algorithm p
    }
    for (int i = 0; i < 300; ++i) rom.put8(kSampleA + i, uint8_t(1 + i % 250));
    rom.put8(kSampleA + 300, 0x00);  // table entry 0: the sample ends
    for (int i = 0; i < 64; ++i) rom.put8(kSampleB + i, uint8_t(0x80 + i));
    rom.put8(kSampleB + 64, 0x00);
    return rom;
}

class Z80Pages : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        z80_runtime_install_links();
        g_machine_links.audio_event_push = record_event;
        g_machine_links.gunit_add = ignore_unit;
        all_pages_fallback();
        s_events.clear();
    }
    void TearDown() override {
        all_pages_fallback();
        machine_links_reset_defaults();
    }

    // The cartridge installed and the driver loaded into Z80 RAM by the
    // game's own load routine, which also starts the Z80 at $0000.
    void load_driver() {
        driver_rom().install();
        tvxq_test::GuestTable table;
        table.add(0x0254A4, func_0254A4).add(0x02553A, func_02553A);
        table.install();
        tvxq_test::GuestCall().run(0x0254A4, func_0254A4);
        ASSERT_EQ(0, std::memcmp(g_machine.bus.z80_ram, kZ80DriverImage, kZ80DriverImageSize));
        g_z80 = Z80Regs{};
        z80_core_to_regs(g_machine.z80, g_z80);
        ASSERT_EQ(g_z80.pc, 0x0000);
    }

public:
    // Runs the Z80 for lines of 228 cycles, as the scheduler would.
    void run_lines(int lines) {
        for (int n = 0; n < lines; ++n) {
            const uint32_t end = z80_run_span(carry_, kZ80CyclesPerLine);
            carry_ = end - kZ80CyclesPerLine;
        }
    }
    // The same, each line cut into spans of changing length (1 to 97 cycles).
    void run_ragged(int lines) {
        for (int n = 0; n < lines; ++n) {
            uint32_t h = carry_;
            while (h < kZ80CyclesPerLine) {
                const uint32_t len = 1 + (cut_++ * 37) % 97;
                h = z80_run_span(h, std::min<uint32_t>(h + len, kZ80CyclesPerLine));
            }
            carry_ = h - kZ80CyclesPerLine;
        }
    }
    uint32_t carry_ = 0;
    uint32_t cut_ = 0;
};

uint8_t &z80ram(uint16_t a) { return g_machine.bus.z80_ram[a & 0x1FFF]; }

// --- every translated address, one step from many states --------------------

// A register file from rng: the pairs point into Z80 RAM, IX alternates
// between the YM2612 ports and RAM, R covers its two edge values.
Z80Regs random_regs(std::mt19937 &rng, int trial, uint16_t pc) {
    Z80Regs r{};
    uint8_t *bytes = &r.a;
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(rng());
    r.b = uint8_t(rng() & 0x1F);
    r.d = uint8_t(rng() & 0x1F);
    r.h = uint8_t(rng() & 0x3F);
    r.ix = (trial & 1) ? 0x4000 : uint16_t(0x1000 + (rng() & 0x0FFF));
    r.iy = uint16_t(0x0023 + (rng() & 3));
    r.sp = uint16_t(0x1000 + (rng() & 0x0FFF));
    r.r = uint8_t(trial == 0 ? 0x7F : trial == 1 ? 0xFF : rng());
    r.iff1 = r.iff2 = 1;
    r.im = 1;
    r.cycles = 1000 + uint64_t(trial);
    r.pc = pc;
    return r;
}

// One step at pc from regs by the interpreter and by page: the difference
// (empty when they agree) and whether the page handed the step on.
struct StepOutcome {
    std::string diff;
    bool fell_back;
};
StepOutcome compare_step(Z80PageFn page, const Z80Regs &regs) {
    g_z80 = regs;
    s_events.clear();
    const Z80World start = capture();
    sms_dispatch_miss(g_z80.pc);
    const Z80World want = capture();
    restore(start);
    const uint64_t fallbacks = z80_runtime_fallback_steps();
    page();
    StepOutcome out{diff(want, capture()), z80_runtime_fallback_steps() != fallbacks};
    restore(start);
    return out;
}

const Z80PageFn kDriverPages[2] = {genesis_z80_page00, genesis_z80_page08};

TEST_F(Z80Pages, EveryDriverAddressStepsAsTheInterpreterDoes) {
    load_driver();
    std::mt19937 rng(1234);
    int native = 0;
    std::vector<uint16_t> interpreted;
    for (int p = 0; p < 2; ++p) {
        const uint16_t base = uint16_t(p * 0x2000);
        for (uint16_t k = 0; k < kZ80DriverImageSize; ++k) {
            if (kZ80DriverImage[k] == 0x00) continue;
            bool fell_back = false;
            for (int trial = 0; trial < 6; ++trial) {
                const StepOutcome o =
                    compare_step(kDriverPages[p], random_regs(rng, trial, uint16_t(base + k)));
                ASSERT_TRUE(o.diff.empty()) << "at " << std::hex << (base + k) << ":" << o.diff;
                fell_back |= o.fell_back;
            }
            if (fell_back) interpreted.push_back(uint16_t(base + k));
            else ++native;
        }
    }
    // EX AF,AF' (decoded inside the request handler) touches the alternate
    // set, which no page may; it is the only driver byte left to the
    // interpreter.
    EXPECT_EQ(interpreted, (std::vector<uint16_t>{0x01D4, 0x21D4}));
    EXPECT_EQ(native, int(2 * kZ80DriverFormCount));
}

TEST_F(Z80Pages, EveryGenericVariantStepsAsTheInterpreterDoes) {
    load_driver();
    std::mt19937 rng(4321);
    int generic = 0;
    for (size_t f = 0; f < kZ80DriverFormCount; ++f) {
        const Z80DriverForm &form = kZ80DriverForms[f];
        if (form.opcode_mask == (1u << form.length) - 1) continue;  // no operand bytes
        ++generic;
        for (int p = 0; p < 2; ++p) {
            const uint16_t at = uint16_t(p * 0x2000 + form.address);
            for (int trial = 0; trial < 6; ++trial) {
                // New operand bytes under the unchanged opcode bytes; word
                // operands stay inside Z80 RAM.
                for (int b = 0; b < form.length; ++b) {
                    if (form.opcode_mask >> b & 1) continue;
                    const uint8_t v = uint8_t(rng());
                    z80ram(uint16_t(at + b)) = (form.word_high_mask >> b & 1) ? v & 0x1F : v;
                }
                const StepOutcome o = compare_step(kDriverPages[p], random_regs(rng, trial, at));
                for (int b = 0; b < form.length; ++b) {
                    const size_t i = size_t(form.address + b);
                    z80ram(uint16_t(at + b)) = i < kZ80DriverImageSize ? kZ80DriverImage[i] : 0;
                }
                ASSERT_TRUE(o.diff.empty()) << "at " << std::hex << at << ":" << o.diff;
                EXPECT_FALSE(o.fell_back) << "at " << std::hex << at;
            }
        }
    }
    EXPECT_GT(generic, 150);
}

// --- the driver streaming and serving requests ------------------------------

// The 68000 side as the game's sound routines write Z80 RAM (bus held).
void post_request(const uint8_t block[33]) {
    for (int i = 0; i < 33; ++i) z80ram(uint16_t(0x0002 + i)) = block[i];
    z80ram(0x0096) = 0xD1;
    z80ram(0x0097) = 0x00;
}
void start_sample(uint32_t start, uint32_t next) {
    const uint8_t rec[6] = {uint8_t(start >> 16), uint8_t(start >> 8), uint8_t(start),
                            uint8_t(next >> 16),  uint8_t(next >> 8),  uint8_t(next)};
    for (int i = 0; i < 6; ++i) z80ram(uint16_t(0x0023 + i)) = rec[i];
    z80ram(0x0096) = 0x29;
    z80ram(0x0097) = 0x00;
}

struct Script {
    int at_line;
    void (*act)();
};

void request(uint8_t off, uint8_t on, uint8_t vol, uint8_t freq, uint8_t patch) {
    uint8_t block[33] = {off, on, vol, freq, patch};
    for (int c = 0; c < 7; ++c) {
        block[5 + c] = uint8_t(0x10 + c);           // volumes
        block[12 + 2 * c] = uint8_t(0x20 + c);      // frequency high
        block[13 + 2 * c] = uint8_t(0x40 + 3 * c);  // frequency low
        block[26 + c] = uint8_t(c);                 // patch numbers
    }
    post_request(block);
}

const Script kScript[] = {
    {10, [] { start_sample(kSampleA, kSampleB); }},
    {40, [] { request(0x77, 0, 0, 0, 0); }},               // key off
    {80, [] { request(0, 0, 0, 0, 0x13); }},               // patch load, codes 0, 1, 4
    {160, [] { request(0, 0, 0, 0x65, 0); }},              // frequency, codes 0, 2, 5, 6
    {200, [] { request(0, 0, 0x7F, 0, 0); }},              // volume, every code
    {240, [] { request(0, 0x27, 0, 0, 0); }},              // key on, codes 0-2, 5
    {280, [] { request(0x01, 0x41, 0x01, 0x01, 0x01); }},  // all kinds, DAC off
    {330, [] { start_sample(kSampleB, kSampleA); }},       // restart
    {360,
     [] {  // the 68000 sets the step
         z80ram(0x008E) = 0x40;
         z80ram(0x0091) = 0x01;
     }},
    {380, [] { z80ram(0x0083) = 0x1E; }},         // another translation table
    {400, [] { z80ram(0x0085) = 0xB7 ^ 0x10; }},  // an opcode rewritten: AND A
    {430, [] { z80ram(0x0085) = 0xB7; }},
};

// Runs the script for frames lines and returns the world reached.
Z80World run_script(int lines, void (*run)(int)) {
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        while (next < int(std::size(kScript)) && kScript[next].at_line == line)
            kScript[next++].act();
        run(1);
    }
    return capture();
}

TEST_F(Z80Pages, DriverServesEveryRequestAsTheInterpreterDoes) {
    load_driver();
    const Z80World start = capture();
    static Z80Pages *self = this;
    auto run = [](int n) { self->run_lines(n); };
    constexpr int kLines = 262 * 2;

    const Z80World want = run_script(kLines, run);
    const uint64_t interp_steps = z80_runtime_fallback_steps();

    restore(start);
    carry_ = 0;
    z80_runtime_reset();
    z80_pages_install();
    const Z80World got = run_script(kLines, run);

    const std::string d = diff(want, got);
    EXPECT_TRUE(d.empty()) << d;
    const uint64_t native = z80_runtime_native_steps(), fallback = z80_runtime_fallback_steps();
    EXPECT_EQ(native + fallback, interp_steps);
    // Only the rewritten opcode ran in the interpreter.
    EXPECT_GT(fallback, 0u);
    EXPECT_LT(fallback, native / 50);
    EXPECT_TRUE(z80_runtime_fell_back(0x0085));

    // The run did what the driver is for: DAC bytes, start-up registers,
    // every request kind's registers.
    auto wrote = [&](uint8_t port, uint8_t reg, uint8_t value) {
        for (size_t i = 0; i + 1 < got.events.size(); ++i)
            if (got.events[i].port == port && got.events[i].value == reg &&
                got.events[i + 1].port == port + 1 && got.events[i + 1].value == value)
                return true;
        return false;
    };
    EXPECT_TRUE(wrote(0, 0x2B, 0x80));  // DAC on
    EXPECT_TRUE(wrote(0, 0x22, 0x0C));
    EXPECT_TRUE(wrote(0, 0x28, 0x06));                 // key off, code 6
    EXPECT_TRUE(wrote(2, 0xB4, 0x00));                 // patch load, code 4
    EXPECT_TRUE(wrote(0, 0x31, uint8_t(1 * 17 + 1)));  // code 1: patch 1, byte 0
    EXPECT_TRUE(wrote(2, 0xA6, 0x26));                 // frequency, code 6
    // Volume: code c uses patch c, whose algorithm is c; the carriers'
    // registers from $4C + index down, as many as the algorithm has.
    EXPECT_TRUE(wrote(0, 0x4C, 0x10));  // code 0, one carrier
    EXPECT_FALSE(wrote(0, 0x48, 0x10));
    EXPECT_TRUE(wrote(2, 0x48, 0x14));  // code 4, two carriers
    EXPECT_FALSE(wrote(2, 0x44, 0x14));
    EXPECT_TRUE(wrote(2, 0x45, 0x15));  // code 5, three carriers
    EXPECT_FALSE(wrote(2, 0x41, 0x15));
    EXPECT_TRUE(wrote(2, 0x46, 0x16));  // code 6, three carriers
    EXPECT_TRUE(wrote(0, 0x28, 0xF5));  // key on, code 5
    EXPECT_TRUE(wrote(0, 0x2B, 0x00));  // DAC off
    int dac_on = 0;  // at start-up and at each of the two sample starts (restarts)
    for (size_t i = 0; i + 1 < got.events.size(); ++i)
        dac_on += got.events[i].port == 0 && got.events[i].value == 0x2B &&
                  got.events[i + 1].value == 0x80;
    EXPECT_EQ(dac_on, 3);
    int dac = 0;
    for (size_t i = 0; i + 1 < got.events.size(); ++i)
        dac +=
            got.events[i].port == 0 && got.events[i].value == 0x2A && got.events[i + 1].port == 1;
    EXPECT_GT(dac, 500);
    EXPECT_EQ(z80ram(0x0096), 0x7D);  // back to streaming
}

// The run functions against the same pages called one instruction at a time,
// with spans ending at every kind of place in the streaming loop and the
// request handler.
TEST_F(Z80Pages, RunFunctionsRunTheDriverAsSingleStepsDo) {
    load_driver();
    const Z80World start = capture();
    static Z80Pages *self = this;
    auto run = [](int n) { self->run_ragged(n); };
    constexpr int kLines = 262 * 2;

    z80_pages_install();
    for (Z80PageRun &r : g_z80_page_runs) r.run = nullptr;
    const Z80World want = run_script(kLines, run);
    const uint64_t native = z80_runtime_native_steps(), fallback = z80_runtime_fallback_steps();

    restore(start);
    carry_ = 0;
    cut_ = 0;
    z80_runtime_reset();
    z80_pages_install();
    const Z80World got = run_script(kLines, run);

    const std::string d = diff(want, got);
    EXPECT_TRUE(d.empty()) << d;
    EXPECT_EQ(core_diff(want, got), -1) << "the interpreter's copy";
    EXPECT_EQ(z80_runtime_native_steps(), native);
    EXPECT_EQ(z80_runtime_fallback_steps(), fallback);
    EXPECT_GT(native, 5000u);
}

// Runs from start with the given registers in one span, with and without
// the run functions; both must agree on everything, MEMPTR and the step
// counts too (both sides run the same pages).
struct RunCase {
    const char *what;
    uint16_t pc, ix, hl;
    uint8_t iff1;
    bool interrupt;
    uint32_t start, end;
};
void expect_run_as_single_steps(const Z80World &start, const RunCase &c) {
    auto one = [&](bool runs) {
        restore(start);
        z80_runtime_reset();
        z80_pages_install();
        if (!runs)
            for (Z80PageRun &r : g_z80_page_runs) r.run = nullptr;
        g_z80.pc = c.pc;
        g_z80.ix = c.ix;
        g_z80.iy = 0x0023;  // the start record
        g_z80.h = uint8_t(c.hl >> 8);
        g_z80.l = uint8_t(c.hl);
        g_z80.sp = 0x1F00;
        g_z80.iff1 = g_z80.iff2 = c.iff1;
        g_z80.im = 1;
        g_z80.memptr = 0x1234;
        if (c.interrupt) g_machine.z80.state |= Z80S_INT;
        else g_machine.z80.state &= uint8_t(~Z80S_INT);
        z80_regs_to_core(g_z80, g_machine.z80);  // as the previous span leaves it
        const uint32_t end = z80_run_span(c.start, c.end);
        struct Out {
            Z80World world;
            uint32_t end;
            uint64_t native, fallback;
        };
        return Out{capture(), end, z80_runtime_native_steps(), z80_runtime_fallback_steps()};
    };
    const auto want = one(false);
    const auto got = one(true);
    const std::string d = diff(want.world, got.world);
    EXPECT_TRUE(d.empty()) << c.what << ":" << d;
    EXPECT_EQ(core_diff(want.world, got.world), -1) << c.what << ": the interpreter's copy";
    EXPECT_EQ(want.world.regs.memptr, got.world.regs.memptr) << c.what;
    EXPECT_EQ(want.end, got.end) << c.what;
    EXPECT_EQ(want.native, got.native) << c.what;
    EXPECT_EQ(want.fallback, got.fallback) << c.what;
}

// A run goes through several instructions at once where the image has them
// one after another; a write that lands on the rest of such a stretch, and
// an interrupt due when the run starts, must change nothing in the outcome.
TEST_F(Z80Pages, RunsMeetTheirOwnWritesAndInterruptsAsSingleStepsDo) {
    load_driver();
    z80ram(0x0096) = 0x7D;  // streaming target word
    z80ram(0x0097) = 0x00;
    for (int i = 0; i < 256; ++i) z80ram(uint16_t(0x1F00 + i)) = uint8_t(i | 1);  // no end byte
    const RunCase cases[] = {
        {"streaming", 0x007D, 0x4000, 0x8000, 0, false, 0, 228},
        {"streaming from mid-line", 0x007D, 0x4000, 0x8000, 0, false, 150, 228},
        {"the address write lands on the next instruction", 0x007D, 0x0081, 0x8000, 0, false, 0,
         228},
        {"the address write lands on OR A", 0x007D, 0x0085, 0x8000, 0, false, 0, 228},
        {"the address write lands on the JP Z target", 0x007D, 0x0087, 0x8000, 0, false, 0, 228},
        {"the address write lands on the next stretch", 0x007D, 0x0090, 0x8000, 0, false, 0, 228},
        {"the bank number written over its own load", 0x006B, 0x4000, 0x8000, 0, false, 0, 228},
        {"start-up", 0x0029, 0x4000, 0x0000, 0, false, 0, 228},
        {"an interrupt due, then DI", 0x0029, 0x4000, 0x0000, 1, true, 0, 228},
        {"an interrupt due while streaming", 0x007D, 0x4000, 0x8000, 1, true, 0, 228},
        {"an interrupt due at the span's end", 0x007D, 0x4000, 0x8000, 1, true, 220, 228},
        {"a span shorter than a stretch", 0x007D, 0x4000, 0x8000, 0, false, 0, 40},
    };
    const Z80World start = capture();
    for (const RunCase &c : cases) expect_run_as_single_steps(start, c);
}

// The addresses of the streaming loop's instructions.
constexpr uint16_t kStreamingLoop[] = {0x007D, 0x0081, 0x0082, 0x0084, 0x0085, 0x0086, 0x0089,
                                       0x008C, 0x008D, 0x008F, 0x0090, 0x0093, 0x0095};

// The streaming loop entered at each of its instructions and left before
// each one (every span end over two passes), with F set and clear, the
// window's carry out of HL and a sample's end byte on the way: run at once,
// it must leave what the blocks and steps do.
TEST_F(Z80Pages, StreamingLoopFromAndToEveryInstructionRunsAsSingleStepsDo) {
    const struct {
        const char *what;
        uint16_t hl, whole;
        uint8_t f, c, frac;
        bool ends;  // half the table's bytes end the sample
    } samples[] = {
        {"streaming, F clear", 0x8000, 0x003F, 0x00, 0x90, 0xA1, false},
        {"streaming, F set", 0x8000, 0x0001, 0xFF, 0x0F, 0x71, false},
        {"C carries into HL", 0x8123, 0x0000, 0x01, 0xFF, 0xFF, false},
        {"no fraction", 0x8FFF, 0x0101, 0x40, 0x7F, 0x00, false},
        {"HL carries out of the window", 0xFF40, 0x003F, 0x41, 0x90, 0xA1, false},
        {"HL carries out at once", 0xFFFF, 0x0000, 0x00, 0xF0, 0x20, false},
        {"the sample ends", 0x8000, 0x003F, 0x00, 0x90, 0xA1, true},
    };
    load_driver();
    const Z80World loaded = capture();
    for (const auto &sample : samples) {
        restore(loaded);
        z80ram(0x0083) = 0x1F;  // table page
        z80ram(0x008E) = sample.frac;
        z80ram(0x0091) = uint8_t(sample.whole);
        z80ram(0x0092) = uint8_t(sample.whole >> 8);
        z80ram(0x0096) = 0x7D;  // streaming target word
        z80ram(0x0097) = 0x00;
        for (int i = 0; i < 256; ++i)
            z80ram(uint16_t(0x1F00 + i)) = sample.ends && i % 2 == 0 ? 0 : uint8_t(i | 1);
        g_z80.f = sample.f;
        g_z80.a = 0x5A;
        g_z80.c = sample.c;
        const Z80World start = capture();
        for (const uint16_t pc : kStreamingLoop)
            for (uint32_t end = 1; end <= 240; ++end) {
                SCOPED_TRACE(testing::Message() << sample.what << ", PC $" << std::hex << pc
                                                << std::dec << ", span end " << end);
                expect_run_as_single_steps(start,
                                           {sample.what, pc, 0x4000, sample.hl, 0, false, 0, end});
                if (HasFailure()) return;
            }
    }
}

// The writing PC of each queued event, beside s_events.
std::vector<uint16_t> s_event_pcs;
void record_event_and_pc(uint32_t time, uint8_t port, uint8_t value) {
    record_event(time, port, value);
    s_event_pcs.push_back(g_snd_pcz);
}

// The streaming loop run at once against the interpreter, with the chip
// ports, timers, address latch, bank window, battery RAM window and HL
// both where the run takes its plain copy of the loop and where it must
// not: from each of its instructions to span ends over two passes, the
// same registers, memory, cycles, steps, chip writes with their time
// stamps, latches and timers (and the writing PCs and MEMPTR as the pages
// leave them a step at a time).
TEST_F(Z80Pages, StreamingLoopUnderEveryBusConditionRunsAsTheInterpreterDoes) {
    struct Condition {
        const char *what;
        uint16_t ix, hl;
        uint32_t bank;
        uint8_t latch, timer_a;
        uint8_t sram;  // 0 none; 1 at the window's start; 2 just past HL's end; 3 at the end
    };
    const Condition conditions[] = {
        {"plain", 0x4000, 0x8000, 0x14, 0x2A, 0, 0},
        {"plain, bank 0", 0x4000, 0x8123, 0x00, 0x2A, 0, 0},
        {"plain, last bank of the ROM", 0x4000, 0xF000, 0x7F, 0x30, 0, 0},
        {"plain, battery RAM below the window", 0x4000, 0x8000, 0x14, 0x2A, 0, 2},
        {"part II's address port", 0x4002, 0x8000, 0x14, 0x2A, 0, 0},
        {"a data port", 0x4001, 0x8000, 0x14, 0x2A, 0, 0},
        {"a data port of part II", 0x5FFF, 0x8000, 0x14, 0x2A, 0, 0},
        {"timer A running", 0x4000, 0x8000, 0x14, 0x2A, 1, 0},
        {"the timer control latched", 0x4000, 0x8000, 0x14, 0x27, 0, 0},
        {"timer A's period latched", 0x4000, 0x8000, 0x14, 0x24, 0, 0},
        {"the window past the ROM", 0x4000, 0x8000, 0x80, 0x2A, 0, 0},
        {"the window at the top", 0x4000, 0x8000, 0x1FF, 0x2A, 0, 0},
        {"battery RAM in the window", 0x4000, 0x8000, 0x14, 0x2A, 0, 1},
        {"battery RAM at the window's end", 0x4000, 0xC000, 0x14, 0x2A, 0, 3},
        {"HL in RAM", 0x4000, 0x1E00, 0x14, 0x2A, 0, 0},
        {"HL in the chip ports", 0x4000, 0x4000, 0x14, 0x2A, 0, 0},
    };
    load_driver();
    g_machine_links.audio_event_push = record_event_and_pc;
    z80ram(0x0083) = 0x1F;  // table page
    z80ram(0x008E) = 0xA1;
    z80ram(0x0091) = 0x3F;
    z80ram(0x0092) = 0x00;
    z80ram(0x0096) = 0x7D;  // streaming target word
    z80ram(0x0097) = 0x00;
    for (int i = 0; i < 256; ++i) z80ram(uint16_t(0x1F00 + i)) = uint8_t(i | 1);
    // Sample bytes in the windows the conditions use, put back afterwards.
    struct RomBack {
        std::vector<uint8_t> bytes{g_rom, g_rom + kRomBufferSize};
        ~RomBack() { std::copy(bytes.begin(), bytes.end(), g_rom); }
    } rom_back;
    for (const uint32_t bank : {0x00u, 0x14u, 0x7Fu})
        for (uint32_t i = 0; i < 0x8000; ++i) g_rom[bank * 0x8000 + i] = uint8_t(i * 7 + bank);
    const Z80World loaded = capture();
    for (const Condition &k : conditions) {
        for (const uint16_t pc : kStreamingLoop)
            for (uint32_t end = 1; end <= 240; end += (end < 20 ? 1 : 3)) {
                SCOPED_TRACE(testing::Message() << k.what << ", PC $" << std::hex << pc << std::dec
                                                << ", span end " << end);
                struct Out {
                    Z80World world;
                    std::vector<uint16_t> pcs;
                    uint32_t end;
                    uint64_t steps;
                };
                // 0: the interpreter; 1: the pages a step at a time; 2: with the runs.
                auto one = [&](int pages) {
                    restore(loaded);
                    s_event_pcs.clear();
                    z80_runtime_reset();
                    if (pages) {
                        z80_pages_install();
                        if (pages == 1)
                            for (Z80PageRun &r : g_z80_page_runs) r.run = nullptr;
                    } else {
                        all_pages_fallback();
                        for (Z80PageRun &r : g_z80_page_runs) r = {};
                    }
                    GbusState &b = g_machine.bus;
                    b.z80_bank = k.bank;
                    b.ym_addr_latch[0] = k.latch;
                    b.ym_timer_a_running = k.timer_a;
                    b.ym_timer_ctrl = k.timer_a ? 0x01 : 0x00;
                    b.ym_timer_a_expiry = k.timer_a ? 0 : uint64_t(1) << 40;  // overdue
                    const uint32_t window = k.bank * 0x8000u;
                    b.sram_present = k.sram != 0;
                    b.sram_enabled = k.sram != 0;
                    b.sram_start = k.sram == 1   ? window + 0x100
                                   : k.sram == 2 ? window - 0x200
                                                 : window + 0x7FFF;
                    b.sram_end = k.sram == 2 ? window - 2 : b.sram_start + 0x1FF;
                    b.sram_size = 0x200;
                    g_z80.pc = pc;
                    g_z80.ix = k.ix;
                    g_z80.h = uint8_t(k.hl >> 8);
                    g_z80.l = uint8_t(k.hl);
                    g_z80.a = 0x5A;
                    g_z80.c = 0x90;
                    g_z80.d = 0x1F;
                    g_z80.e = 0x3F;
                    g_z80.f = 0x41;
                    g_z80.iff1 = g_z80.iff2 = 0;
                    g_machine.z80.state &= uint8_t(~Z80S_INT);
                    z80_regs_to_core(g_z80, g_machine.z80);
                    const uint32_t stop = z80_run_span(0, end);
                    return Out{capture(), s_event_pcs, stop,
                               z80_runtime_native_steps() + z80_runtime_fallback_steps()};
                };
                const Out want = one(0);
                const Out steps = one(1);
                const Out got = one(2);
                const std::string d = diff(want.world, got.world);
                EXPECT_TRUE(d.empty()) << d;
                EXPECT_EQ(want.end, got.end);
                EXPECT_EQ(want.steps, got.steps);
                // The pages name a write's PC as their steps publish it.
                EXPECT_EQ(steps.pcs, got.pcs);
                EXPECT_EQ(steps.world.regs.memptr, got.world.regs.memptr);
                const GbusState &w = want.world.bus, &g = got.world.bus;
                EXPECT_EQ(w.ym_addr_latch[0], g.ym_addr_latch[0]);
                EXPECT_EQ(w.ym_addr_latch[1], g.ym_addr_latch[1]);
                EXPECT_EQ(w.ym_timer_a_running, g.ym_timer_a_running);
                EXPECT_EQ(w.ym_timer_ctrl, g.ym_timer_ctrl);
                EXPECT_EQ(w.ym_status, g.ym_status);
                EXPECT_EQ(w.ym_timer_a_expiry, g.ym_timer_a_expiry);
                if (HasFailure()) return;
            }
    }
    // The plain cases ran streaming at all: the runs took steps natively.
    EXPECT_GT(z80_runtime_native_steps(), 0u);
}

TEST_F(Z80Pages, RewrittenOperandsRunTheGenericVariants) {
    load_driver();
    // The step at $0095 with its target word changed: the generic JP NC.
    struct Case {
        uint8_t lo, hi, carry;
        uint16_t pc;
    } cases[] = {{0xD1, 0x00, 0, 0x00D1},
                 {0x29, 0x00, 0, 0x0029},
                 {0xD1, 0x00, 1, 0x0098},
                 {0x7D, 0x00, 0, 0x007D}};
    for (const Case &c : cases) {
        z80ram(0x0096) = c.lo;
        z80ram(0x0097) = c.hi;
        g_z80.pc = 0x0095;
        g_z80.f = c.carry;
        const uint64_t cycles = g_z80.cycles, fallbacks = z80_runtime_fallback_steps();
        genesis_z80_page00();
        EXPECT_EQ(g_z80.pc, c.pc);
        EXPECT_EQ(g_z80.cycles - cycles, 10u);
        EXPECT_EQ(z80_runtime_fallback_steps(), fallbacks);
    }
    // A $00 at PC is a NOP even where the driver has an instruction.
    z80ram(0x0090) = 0x00;
    g_z80.pc = 0x0090;
    g_z80.r = 0xFF;
    genesis_z80_page00();
    EXPECT_EQ(g_z80.pc, 0x0091);
    EXPECT_EQ(g_z80.r, 0x80);
    // An opcode other than the image's: nothing changes before the interpreter.
    z80ram(0x0090) = 0x21;  // LD HL,nn instead of LD DE,nn
    g_z80.pc = 0x0090;
    const uint64_t fallbacks = z80_runtime_fallback_steps();
    genesis_z80_page00();
    EXPECT_EQ(z80_runtime_fallback_steps(), fallbacks + 1);
    EXPECT_EQ(g_z80.pc, 0x0093);
    EXPECT_EQ(g_z80.h, 0x00);
}

TEST_F(Z80Pages, PcOutsideThePageGoesToTheInterpreterUnchanged) {
    const struct {
        Z80PageFn page;
        uint16_t pc;
    } cases[] = {{genesis_z80_page00, 0x0400}, {genesis_z80_page08, 0x1FFF},
                 {genesis_z80_page08, 0x2400}, {genesis_z80_page09, 0x23FF},
                 {genesis_z80_page09, 0x2800}, {genesis_z80_page15, 0x4000},
                 {genesis_z80_page15, 0x3BFF}};
    for (const auto &c : cases) {
        g_z80.pc = c.pc;
        const uint64_t fallbacks = z80_runtime_fallback_steps();
        c.page();
        EXPECT_EQ(z80_runtime_fallback_steps(), fallbacks + 1) << std::hex << c.pc;
    }
}

TEST_F(Z80Pages, AcceptedInterruptRunsTheHandlersFirstInstructionAtOnce) {
    // $0100 NOP with an interrupt pending; the handler at $0038 writes A to
    // the YM2612 address port.
    auto arm = [] {
        z80_pages_install();
        z80ram(0x0038) = 0x32;
        z80ram(0x0039) = 0x00;
        z80ram(0x003A) = 0x40;
        g_z80.pc = 0x0100;
        g_z80.sp = 0x1F00;
        g_z80.a = 0x2A;
        g_z80.iff1 = g_z80.iff2 = 1;
        g_z80.im = 1;
        g_machine.z80.state |= Z80S_INT;
    };
    arm();
    // NOP (4), acceptance (13), then LD ($4000),A (13) in the same step.
    EXPECT_EQ(z80_run_span(0, 18), 30u);
    EXPECT_EQ(g_z80.pc, 0x003B);
    EXPECT_EQ(g_z80.iff1, 0);
    EXPECT_EQ(z80ram(0x1EFE), 0x01);  // return address $0101 pushed
    EXPECT_EQ(z80ram(0x1EFF), 0x01);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].value, 0x2A);
    const uint32_t stamp_at_once = s_events[0].time;

    // Without room left the handler starts in the next span; its write is
    // stamped at cycle 17 either way.
    SetUp();
    arm();
    EXPECT_EQ(z80_run_span(0, 17), 17u);
    EXPECT_EQ(g_z80.pc, 0x0038);
    EXPECT_TRUE(s_events.empty());
    z80_run_span(17, 30);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].time, stamp_at_once);
}

// --- the NOP pages ------------------------------------------------------------

TEST_F(Z80Pages, ZeroRamRunsNativeNopsThroughEveryPage) {
    z80_pages_install();
    g_z80.pc = 0x0000;
    g_z80.r = 0x05;
    g_z80.cycles = 0xFFFFFFFEull;
    // All of $0000-$3FFF as NOPs, one step per span: 16384 native steps of
    // 4 cycles leave PC at $4000, where the span runner hands over.
    for (int n = 0; n < 16384; ++n) z80_run_span(0, 1);
    EXPECT_EQ(g_z80.pc, 0x4000);
    EXPECT_EQ(g_z80.cycles, 0xFFFFFFFEull + 16384 * 4);
    EXPECT_EQ(g_z80.r, uint8_t((0x05 + 16384) & 0x7F));
    EXPECT_EQ(z80_runtime_fallback_steps(), 0u);
    z80_run_span(0, 1);
    EXPECT_EQ(z80_runtime_fallback_steps(), 1u);
    EXPECT_TRUE(z80_runtime_fell_back(0x4000));
    EXPECT_GE(z80_runtime_native_steps(), 16384u);
}

TEST_F(Z80Pages, NopPagesRunZeroNativelyAndHandEverythingElseOn) {
    const Z80PageFn pages[16] = {
        genesis_z80_page00, genesis_z80_page01, genesis_z80_page02, genesis_z80_page03,
        genesis_z80_page04, genesis_z80_page05, genesis_z80_page06, genesis_z80_page07,
        genesis_z80_page08, genesis_z80_page09, genesis_z80_page10, genesis_z80_page11,
        genesis_z80_page12, genesis_z80_page13, genesis_z80_page14, genesis_z80_page15};
    const struct {
        uint8_t r_before, r_after;
    } r_cases[] = {{0x00, 0x01}, {0x7F, 0x00}, {0x80, 0x81}, {0xFF, 0x80}};
    std::mt19937 rng(77);
    for (int n = 0; n < 16; ++n) {
        if (n == 0 || n == 8) continue;
        for (uint16_t at :
             {uint16_t(n * 0x400), uint16_t(n * 0x400 + 0x1D3), uint16_t(n * 0x400 + 0x3FF)}) {
            for (const auto &rc : r_cases) {
                z80ram(at) = 0x00;
                g_z80 = Z80Regs{};
                g_z80.pc = at;
                g_z80.r = rc.r_before;
                g_z80.cycles = 100;
                pages[n]();
                EXPECT_EQ(g_z80.pc, uint16_t(at + 1));
                EXPECT_EQ(g_z80.r, rc.r_after);
                EXPECT_EQ(g_z80.cycles, 104u);
            }
            // Any other byte: the interpreter's result exactly.
            z80ram(at) = uint8_t(1 + rng() % 255);
            z80ram(uint16_t(at + 1)) = uint8_t(rng());
            z80ram(uint16_t(at + 2)) = uint8_t(rng());
            g_z80 = Z80Regs{};
            g_z80.pc = at;
            g_z80.sp = 0x1800;
            const Z80World start = capture();
            sms_dispatch_miss(at);
            const Z80World want = capture();
            restore(start);
            pages[n]();
            EXPECT_TRUE(diff(want, capture()).empty()) << std::hex << at;
            z80ram(at) = 0;
            z80ram(uint16_t(at + 1)) = 0;
            z80ram(uint16_t(at + 2)) = 0;
        }
    }
}

// --- the real cartridge (opt-in) ----------------------------------------------

// With TVXQ77_Z80_CENSUS_ROM naming the user's cartridge image (which must
// pass the identity check), loads its driver with the game's routine, runs
// two frames of Z80 time through the pages and prints the native and
// interpreted entries; every step must agree with the interpreter.
TEST_F(Z80Pages, CensusOfTheCartridgeDriver) {
    const char *path = std::getenv("TVXQ77_Z80_CENSUS_ROM");
    if (!path || !*path) GTEST_SKIP() << "TVXQ77_Z80_CENSUS_ROM not set";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(image.size(), tvxq_test::SyntheticRom::kSize) << path << ": not a 2 MiB image";
    ASSERT_EQ(tvxq_test::crc32(image.data(), image.size()), g_expected_rom_crc32)
        << path << ": not the cartridge this build was made for";
    tvxq_test::SyntheticRom rom;
    rom.bytes() = image;
    rom.install();
    tvxq_test::GuestTable table;
    table.add(0x0254A4, func_0254A4).add(0x02553A, func_02553A);
    table.install();
    tvxq_test::GuestCall().run(0x0254A4, func_0254A4);
    g_z80 = Z80Regs{};
    z80_core_to_regs(g_machine.z80, g_z80);
    const Z80World start = capture();
    run_lines(262 * 2);
    const Z80World want = capture();
    restore(start);
    carry_ = 0;
    z80_runtime_reset();
    z80_pages_install();
    run_lines(262 * 2);
    EXPECT_TRUE(diff(want, capture()).empty());
    int entries = 0, fell_back = 0;
    for (uint32_t pc = 0; pc < 0x400; ++pc) {
        if (g_machine.bus.z80_ram[pc] == 0) continue;
        ++entries;
        fell_back += z80_runtime_fell_back(uint16_t(pc));
    }
    std::printf(
        "census: %llu native steps, %llu interpreted steps, %u interpreted addresses"
        " (%d of %d non-zero driver bytes)\n",
        (unsigned long long)z80_runtime_native_steps(),
        (unsigned long long)z80_runtime_fallback_steps(), z80_runtime_fallback_unique_pcs(),
        fell_back, entries);
}

}  // namespace
