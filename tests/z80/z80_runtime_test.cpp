// Z80 runtime: the span runner, interrupt acceptance, EI delay, HALT, the
// interpreter hand-over and its first-fallback messages, the page accessors
// and the flag functions the pages call.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "audio/z80_runtime.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/z80_state.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state/runtime_state.h"
#include "runtime/state_vars.h"
#include "z80_pages/page_support.h"

namespace {

struct Event {
    uint32_t time;
    uint8_t port, value;
    bool operator==(const Event &o) const {
        return time == o.time && port == o.port && value == o.value;
    }
};

std::vector<Event> s_events;
uint64_t s_units[3];

void record_event(uint32_t time, uint8_t port, uint8_t value) {
    s_events.push_back({time, port, value});
}
void record_unit(int unit, uint64_t n) {
    if (unit == kUnitZ80Insns || unit == kUnitZ80Cycles) s_units[unit] += n;
}

// A page that runs NOP natively and hands everything else to the
// interpreter, the way the generated NOP pages do.
int s_native_nops;
void nop_page() {
    if (sms_read8(g_z80.pc) != 0x00) {
        sms_dispatch_miss(g_z80.pc);
        return;
    }
    g_z80.cycles += 4;
    g_z80.pc = uint16_t(g_z80.pc + 1);
    g_z80.r = uint8_t((g_z80.r & 0x80) | ((g_z80.r + 1) & 0x7F));
    ++s_native_nops;
}

class Z80Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        machine_links_reset_defaults();
        z80_runtime_install_links();
        for (auto &p : g_z80_page_table) p = z80_page_fallback;
        g_machine_links.audio_event_push = record_event;
        g_machine_links.gunit_add = record_unit;
        runtime_reset_all();  // also clears the runtime's step statistics
        s_events.clear();
        std::memset(s_units, 0, sizeof s_units);
        s_native_nops = 0;
        g_z80.pc = 0x0100;
        g_z80.sp = 0x1F00;
    }
    void TearDown() override {
        for (auto &p : g_z80_page_table) p = z80_page_fallback;
        machine_links_reset_defaults();
    }
    void load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes) g_machine.bus.z80_ram[at++ & 0x1FFF] = v;
    }
    uint16_t stacked(uint16_t at) const {
        const uint8_t *ram = g_machine.bus.z80_ram;
        return uint16_t(ram[at & 0x1FFF] | ram[(at + 1) & 0x1FFF] << 8);
    }
    void raise_int() { g_machine.z80.state |= Z80S_INT; }
    bool int_pending() const { return (g_machine.z80.state & Z80S_INT) != 0; }
};

TEST_F(Z80Runtime, EmptySpanRunsNothingButRefreshesTheInterpreterBlock) {
    g_z80.a = 0x42;
    g_z80.f = 0x81;  // S and C
    const uint64_t cycles = g_z80.cycles;
    EXPECT_EQ(z80_run_span(100, 100), 100u);
    EXPECT_EQ(z80_run_span(120, 100), 120u);
    EXPECT_EQ(g_z80.cycles, cycles);
    EXPECT_EQ(g_machine.z80.a, 0x42);
    EXPECT_EQ(g_machine.z80.flags, Z80F_S | Z80F_C);
    EXPECT_EQ(z80_runtime_stats().fallback_steps, 0u);
}

// Every register lands in its own field of the interpreter block and comes
// back unchanged; the INT line, the interrupt data byte and the reserved
// state bits stay as they were. Each register holds a value no other has,
// so a byte moved to a neighbour's field shows.
TEST_F(Z80Runtime, TheHandOverMovesEveryRegisterToItsOwnField) {
    Z80Regs r{};
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&r);
    for (size_t k = 0; k < offsetof(Z80Regs, iff1); ++k) bytes[k] = uint8_t(0x11 + 7 * k);
    r.cycles = 0x0123456789ABCDEFull;
    for (const uint8_t state : {uint8_t(0x00), uint8_t(0xF8)}) {
        for (const uint8_t on : {uint8_t(0), uint8_t(1)}) {
            r.iff1 = on;
            r.iff2 = uint8_t(!on);
            r.halted = on;
            r.im = uint8_t(on ? 2 : 1);
            r.ei_delay = uint8_t(!on);
            Z80Core c;
            std::memset(&c, 0xA5, sizeof c);
            c.state = state;
            z80_regs_to_core(r, c);
            EXPECT_EQ(c.cycles, r.cycles);
            const uint16_t pairs[] = {c.pc, c.sp, c.ix, c.iy, c.memptr};
            const uint16_t want_pairs[] = {r.pc, r.sp, r.ix, r.iy, r.memptr};
            for (int k = 0; k < 5; ++k) EXPECT_EQ(pairs[k], want_pairs[k]) << "pair " << k;
            const uint8_t got[] = {c.a,  c.b,  c.c,  c.d,  c.e,  c.h, c.l, c.a_, c.b_,      c.c_,
                                   c.d_, c.e_, c.h_, c.l_, c.f_, c.i, c.r, c.im, c.ei_delay};
            const uint8_t want[] = {r.a,  r.b,  r.c,  r.d,  r.e,  r.h, r.l, r.a_, r.b_,      r.c_,
                                    r.d_, r.e_, r.h_, r.l_, r.f_, r.i, r.r, r.im, r.ei_delay};
            for (size_t k = 0; k < std::size(want); ++k) EXPECT_EQ(got[k], want[k]) << "byte " << k;
            EXPECT_EQ(c.flags, z80_flags_reverse(r.f));
            EXPECT_EQ(c.int_data, 0xA5);
            EXPECT_EQ(c.state,
                      uint8_t((state & 0xF8) | (on ? Z80S_IFF1 | Z80S_HALTED : Z80S_IFF2)));
            Z80Regs back{};
            z80_core_to_regs(c, back);
            back.ei_delay = r.ei_delay;
            EXPECT_EQ(std::memcmp(&back, &r, offsetof(Z80Regs, spare)), 0);
            EXPECT_EQ(back.cycles, r.cycles);
        }
    }
}

TEST_F(Z80Runtime, SpanOvershootsByTheLastStepAndCountsEverything) {
    // NOPs only; with the default page table all of them are interpreted.
    const uint64_t progress = z80_runtime_progress();
    EXPECT_EQ(z80_run_span(0, 10), 12u);
    EXPECT_EQ(g_z80.pc, 0x0103);
    Z80RuntimeStats st = z80_runtime_stats();
    EXPECT_EQ(st.fallback_steps, 3u);
    EXPECT_EQ(st.native_steps, 0u);
    EXPECT_EQ(st.fallback_unique_pcs, 3u);
    EXPECT_EQ(s_units[kUnitZ80Insns], 3u);
    EXPECT_EQ(s_units[kUnitZ80Cycles], 12u);
    EXPECT_EQ(z80_runtime_progress(), progress + 12);
    // Through the link table the scheduler uses.
    EXPECT_EQ(g_machine_links.z80_run_span(12, 16), 16u);
    EXPECT_EQ(g_machine_links.z80_progress(), progress + 16);
}

TEST_F(Z80Runtime, PagesRunNativelyAndMissesFallBack) {
    g_z80_page_table[0] = nop_page;
    load(0x0100, {0x00, 0x00, 0x3E, 0x55, 0x00});  // NOP NOP LD A,55h NOP
    EXPECT_EQ(z80_run_span(0, 16), 19u);
    EXPECT_EQ(g_z80.a, 0x55);
    EXPECT_EQ(s_native_nops, 3);
    Z80RuntimeStats st = z80_runtime_stats();
    EXPECT_EQ(st.native_steps, 3u);
    EXPECT_EQ(st.fallback_steps, 1u);
    EXPECT_TRUE(z80_runtime_fell_back(0x0102));
    EXPECT_FALSE(z80_runtime_fell_back(0x0100));
    EXPECT_EQ(s_units[kUnitZ80Insns], 4u);
}

TEST_F(Z80Runtime, InterruptAcceptanceByMode) {
    struct Case {
        uint8_t im;
        uint64_t cost;
        uint16_t target;
    };
    const Case cases[] = {{0, 13, 0x0038}, {1, 13, 0x0038}, {2, 19, 0x0534}};
    for (const Case &c : cases) {
        SetUp();
        g_z80.im = c.im;
        g_z80.iff1 = g_z80.iff2 = 1;
        g_z80.i = 0x12;
        load(0x12FF, {0x34, 0x05});  // mode 2 vector at I x 256 + FFh
        raise_int();
        const uint8_t r = g_z80.r;
        // The NOP at 0100h runs, then the interrupt is taken at the boundary.
        EXPECT_EQ(z80_run_span(0, 1), 4 + c.cost) << "IM " << int(c.im);
        EXPECT_EQ(g_z80.pc, c.target) << "IM " << int(c.im);
        EXPECT_EQ(g_z80.memptr, c.target);
        EXPECT_EQ(g_z80.sp, 0x1EFE);
        EXPECT_EQ(stacked(0x1EFE), 0x0101);
        EXPECT_EQ(g_z80.iff1, 0);
        EXPECT_EQ(g_z80.iff2, 0);
        EXPECT_FALSE(int_pending());
        EXPECT_EQ(g_z80.r, uint8_t(r + 2));     // the NOP and the acceptance
        EXPECT_EQ(g_machine.z80.pc, c.target);  // the block follows at the span's end
    }
}

TEST_F(Z80Runtime, RequestStaysPendingWhileInterruptsAreDisabled) {
    g_z80.im = 1;
    g_z80.iff1 = 0;
    raise_int();
    EXPECT_EQ(z80_run_span(0, 8), 8u);
    EXPECT_EQ(g_z80.pc, 0x0102);
    EXPECT_TRUE(int_pending());
    // EI, then one more instruction, then the pending request is taken.
    load(0x0102, {0xFB, 0x00, 0x00});
    EXPECT_EQ(z80_run_span(0, 5), 8u + 13u);
    EXPECT_EQ(g_z80.pc, 0x0038);
    EXPECT_EQ(stacked(g_z80.sp), 0x0104);  // returns after the NOP that followed EI
    EXPECT_FALSE(int_pending());
}

TEST_F(Z80Runtime, EiStepReportsTheDelay) {
    load(0x0100, {0xFB});
    sms_dispatch_miss(0x0100);
    EXPECT_EQ(g_z80.iff1, 1);
    EXPECT_EQ(g_z80.iff2, 1);
    EXPECT_EQ(g_z80.ei_delay, 1);
    EXPECT_EQ(g_machine.z80.ei_delay, 0);
    EXPECT_EQ(g_z80.pc, 0x0101);
}

TEST_F(Z80Runtime, HaltBurnsFourCycleStepsUntilTheInterrupt) {
    load(0x0100, {0x76});
    g_z80.im = 1;
    g_z80.iff1 = g_z80.iff2 = 1;
    EXPECT_EQ(z80_run_span(0, 20), 20u);
    EXPECT_EQ(g_z80.halted, 1);
    EXPECT_EQ(g_z80.pc, 0x0101);
    EXPECT_EQ(g_z80.r, 5);
    EXPECT_EQ(z80_runtime_stats().fallback_steps, 1u);  // halted steps call nothing
    EXPECT_EQ(s_units[kUnitZ80Insns], 1u);
    raise_int();
    EXPECT_EQ(z80_run_span(0, 1), 4u + 13u);
    EXPECT_EQ(g_z80.halted, 0);
    EXPECT_EQ(g_z80.pc, 0x0038);
    EXPECT_EQ(stacked(g_z80.sp), 0x0101);
    EXPECT_EQ(g_machine.z80.state & Z80S_HALTED, 0);
}

TEST_F(Z80Runtime, FirstFallbackOfEachAddressIsReportedOnce) {
    load(0x0010, {0x3E, 0x12, 0x00, 0xC9});
    testing::internal::CaptureStderr();
    g_z80.pc = 0x4000;  // reads the YM2612 status (00h): a NOP
    z80_run_span(0, 1);
    g_z80.pc = 0x4000;
    z80_run_span(0, 1);
    g_z80.pc = 0x2010;  // the RAM mirror; the bytes are the RAM's
    z80_run_span(0, 1);
    g_z80.pc = 0x2010;
    z80_run_span(0, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "[Z80-AOT] first_fallback_pc=4000 outside_ram\n"
              "[Z80-AOT] first_fallback_pc=2010 ram_bytes=3E 12 00 C9\n");
    EXPECT_EQ(g_z80.a, 0x12);
    Z80RuntimeStats st = z80_runtime_stats();
    EXPECT_EQ(st.fallback_unique_pcs, 2u);
    EXPECT_EQ(st.fallback_steps, 4u);
    // Reset forgets the addresses but not the progress total.
    const uint64_t progress = z80_runtime_progress();
    z80_runtime_reset();
    EXPECT_FALSE(z80_runtime_fell_back(0x4000));
    EXPECT_EQ(z80_runtime_stats().fallback_steps, 0u);
    EXPECT_EQ(z80_runtime_progress(), progress);
}

TEST_F(Z80Runtime, ChipWritesAreStampedAtTheStepsStart) {
    // LD A,2Bh (7 cycles); LD (4000h),A at position 7; LD (4001h),A at 20.
    load(0x0100, {0x3E, 0x2B, 0x32, 0x00, 0x40, 0x32, 0x01, 0x40});
    s_line_base = 5 * kMclkPerLine;
    EXPECT_EQ(z80_run_span(0, 21), 33u);
    const uint32_t t1 = s_line_base + 7 * 15, t2 = s_line_base + 20 * 15;
    const std::vector<Event> want = {{t1, 0, 0x2B}, {t2, 0, 0x2B}, {t2, 1, 0x2B}};
    EXPECT_EQ(s_events, want);
    EXPECT_EQ(g_snd_pcz, 0x0105);
}

TEST_F(Z80Runtime, SixteenBitAccessorsSplitIntoTwoByteAccesses) {
    s_line_base = 3420;
    s_z80_off = 45;
    sms_write16(0x7F10, 0xAB12);  // 7F10h is ignored, 7F11h gets the high byte
    const std::vector<Event> psg = {{3465, 4, 0xAB}};
    EXPECT_EQ(s_events, psg);

    g_machine.bus.z80_bank = 0;
    sms_write16(0x6000, 0x0001);  // two shifts: 1 enters bit 8, then 0
    EXPECT_EQ(g_machine.bus.z80_bank, 0x080u);

    s_events.clear();
    sms_write16(0x4000, 0x5522);  // address port first, then the data port
    const std::vector<Event> ym = {{3465, 0, 0x22}, {3465, 0, 0x22}, {3465, 1, 0x55}};
    EXPECT_EQ(s_events, ym);

    sms_write16(0x1FFF, 0xBEEF);  // wraps inside the mirrored RAM
    EXPECT_EQ(g_machine.bus.z80_ram[0x1FFF], 0xEF);
    EXPECT_EQ(g_machine.bus.z80_ram[0x0000], 0xBE);
    EXPECT_EQ(sms_read16(0x1FFF), 0xBEEF);
    EXPECT_EQ(sms_read8(0x6000), 0xFF);
}

TEST_F(Z80Runtime, FlagFunctions) {
    struct Case {
        const char *name;
        uint8_t f_in;
        uint8_t (*op)();
        uint8_t result;
        uint8_t f_out;
    };
    static const Case cases[] = {
        {"add 7F+1", 0x00, [] { return z80_add8(0x7F, 0x01, 0); }, 0x80, 0x94},  // S H V
        {"add FF+1", 0x00, [] { return z80_add8(0xFF, 0x01, 0); }, 0x00, 0x51},  // Z H C
        {"adc 0E+1+1", 0x00, [] { return z80_add8(0x0E, 0x01, 1); }, 0x10, 0x10},
        {"add 20+08 XY", 0x00, [] { return z80_add8(0x20, 0x08, 0); }, 0x28, 0x28},
        {"cp 10,28 XY from operand", 0x00,
         [] {
             z80_cp8(0x10, 0x28);
             return uint8_t(0);
         },
         0, 0xBB},                                                             // S Y H X N C
        {"and F0,0F", 0x00, [] { return z80_and8(0xF0, 0x0F); }, 0x00, 0x54},  // Z H P
        {"inc 7F keeps C", 0x01, [] { return z80_inc8(0x7F); }, 0x80, 0x95},
        {"dec 80", 0x00, [] { return z80_dec8(0x80); }, 0x7F, 0x3E},  // Y H X V N
        {"dec 01", 0x01, [] { return z80_dec8(0x01); }, 0x00, 0x43},  // Z N C
        {"cb_szp 00 carry", 0xFF, [] { return z80_cb_szp(0x00, 1); }, 0x00, 0x45},
        {"cb_szp 81", 0xFF, [] { return z80_cb_szp(0x81, 0); }, 0x81, 0x84},
    };
    for (const Case &c : cases) {
        g_z80.f = c.f_in;
        EXPECT_EQ(c.op(), c.result) << c.name;
        EXPECT_EQ(g_z80.f, c.f_out) << c.name;
    }

    // ADD HL: H from bit 11, C from bit 15, S Z P/V kept, MEMPTR = a + 1.
    g_z80.f = 0xC4;
    EXPECT_EQ(z80_add16(0x8800, 0x8800), 0x1000);
    EXPECT_EQ(g_z80.f, 0xC4 | 0x11);
    EXPECT_EQ(g_z80.memptr, 0x8801);
    // ADC HL: 16-bit Z and overflow.
    g_z80.f = 0x01;
    EXPECT_EQ(z80_adc16(0x7FFF, 0x0000), 0x8000);
    EXPECT_EQ(g_z80.f, 0x80 | 0x10 | 0x04);
    EXPECT_EQ(g_z80.memptr, 0x8000);
    g_z80.f = 0x00;
    EXPECT_EQ(z80_adc16(0xFFFF, 0x0001), 0x0000);
    EXPECT_EQ(g_z80.f, 0x40 | 0x10 | 0x01);

    // DAA after 15h + 27h = 3Ch gives 42h; after 42h - 15h = 2Dh gives 27h.
    g_z80.a = z80_add8(0x15, 0x27, 0);
    z80_daa();
    EXPECT_EQ(g_z80.a, 0x42);
    EXPECT_EQ(g_z80.f & 0x13, 0x10);  // H set, N and C clear
    g_z80.a = 0x2D;
    g_z80.f = 0x12;  // N and H from the subtraction
    z80_daa();
    EXPECT_EQ(g_z80.a, 0x27);
    EXPECT_EQ(g_z80.f & 0x03, 0x02);

    // SCF / CCF: X and Y from A.
    g_z80.a = 0x28;
    g_z80.f = 0xD2;
    z80_scf();
    EXPECT_EQ(g_z80.f, 0xC0 | 0x28 | 0x01);
    z80_ccf();
    EXPECT_EQ(g_z80.f, 0xC0 | 0x28 | 0x10);
}

}  // namespace

// The generated pages read in place what the bus decode would give: the RAM,
// the cartridge through the bank window, and everything a battery RAM window
// can answer (at either byte of the word the decode reads) through the bus.
TEST_F(Z80Runtime, PageReadsGiveWhatTheBusDecodeGives) {
    for (uint32_t i = 0; i < 0x400000; i += 0x1000) g_rom[i + 0x345] = uint8_t(i >> 12);
    for (uint32_t i = 0; i < 0x4000; ++i) g_machine.bus.sram[i] = uint8_t(0xA0 ^ i);
    for (uint32_t i = 0; i < 0x2000; ++i) g_machine.bus.z80_ram[i] = uint8_t(i * 7);
    struct Window {
        uint8_t present;
        uint32_t start, end;
    };
    // No window; one over the bank's bytes; one starting at an odd byte; one
    // ending at the even byte of a word (its odd byte reads the window too).
    const Window windows[] = {
        {0, 0, 0}, {1, 0x200000, 0x203FFF}, {1, 0x200345, 0x2003FF}, {1, 0x1FF000, 0x200344}};
    const uint16_t addresses[] = {0x0000, 0x1FFF, 0x2345, 0x3FFF, 0x4000, 0x4001, 0x6000,
                                  0x7F11, 0x8000, 0x8344, 0x8345, 0x8346, 0xFFFF};
    const uint32_t banks[] = {0x000, 0x040, 0x07F, 0x140, 0x1FF};
    for (const Window &w : windows) {
        GbusState &b = g_machine.bus;
        b.sram_present = w.present;
        b.sram_enabled = w.present;
        b.sram_start = w.start;
        b.sram_end = w.end;
        b.sram_size = w.present ? w.end - w.start + 1 : 0;
        for (uint32_t bank : banks) {
            b.z80_bank = bank;
            for (uint16_t a : addresses) {
                SCOPED_TRACE(testing::Message()
                             << "window " << w.start << " bank " << bank << " address " << a);
                EXPECT_EQ(z80p::read8(a), sms_read8(a));
                EXPECT_EQ(z80p::read16(a), sms_read16(a));
            }
        }
    }
    g_machine.bus.sram_present = 0;
    g_machine.bus.sram_enabled = 0;
}
