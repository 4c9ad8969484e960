// The floor wired to the runtime: the table points at the guest accessors,
// the bus's peek and fetch view, and SR writes yield under the same
// conditions as recompiled code.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state_vars.h"

namespace {

// Checks the interpreter's bus table once m68k_interp_install_runtime_bus has filled it: which
// functions it points at, what the fetch path reads, and when an SR write asks for a yield. SetUp
// puts the scheduler's globals into the state where a yield is allowed, and the tests then take
// away one condition or run an instruction against it. All of this is process-wide state, so
// TearDown puts the default bus back.
class M68kWiring : public ::testing::Test {
protected:
    void SetUp() override {
        m68k_interp_install_runtime_bus();
        m68k_interp_set_fetch_view(nullptr);
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        // From here on the yield conditions are met: inside a chunk, vblank latched, no handler
        // running natively and no interrupt in progress. InterpretedMoveToSrReachesTheYield relies
        // on them without setting them again.
        g_native_register_budget.chunk_mode = 1;
        g_native_register_budget.interrupt_service = 0;
        s_own_vint_latched = 1;
        s_irq_in_progress = 0;
        s_yield_site = 0;
        // Any nonzero value would do; a yield is recognised by its drop to 0.
        s_watchdog_counter = 77;
    }
    void TearDown() override {
        m68k_interp_bus_reset_defaults();
        g_native_register_budget.chunk_mode = 0;
        s_own_vint_latched = 0;
        s_yield_site = 0;
    }
};

TEST_F(M68kWiring, TablePointsAtTheRuntime) {
    const M68kInterpBus &b = g_m68k_interp_bus;
    EXPECT_EQ(b.read8, &m68k_read8);
    EXPECT_EQ(b.read16, &m68k_read16);
    EXPECT_EQ(b.read32, &m68k_read32);
    EXPECT_EQ(b.write8, &m68k_write8);
    EXPECT_EQ(b.write16, &m68k_write16);
    EXPECT_EQ(b.write32, &m68k_write32);
    EXPECT_EQ(b.peek16, &gbus_peek16);
    EXPECT_EQ(b.fetch8, &busview_fetch8);
    EXPECT_EQ(b.code_bytes, &m68k_interp_code_bytes);
    EXPECT_EQ(b.sr_write_yield, &m68k_interp_sr_write_yield);
}

TEST_F(M68kWiring, FetchesThroughTheBusView) {
    g_rom[0x0200] = 0x4E;
    g_rom[0x0201] = 0x71;
    g_ram[0x0100] = 0x70;
    g_ram[0x0101] = 0x7F;
    DecodedInsn d;
    m68k_decode(0x000200, &d);
    EXPECT_EQ(d.cls, kM68kNop);
    m68k_decode(0xFF0100, &d);
    EXPECT_EQ(d.cls, kM68kMoveq);
    m68k_decode(0xC00000, &d);  // VDP ports are never fetched from
    EXPECT_EQ(d.words[0], 0xFFFF);
    EXPECT_EQ(d.cls, kM68kInvalid);
}

TEST_F(M68kWiring, CodeBytesAreTheBytesTheFetchViewReads) {
    g_rom[0x0300] = 0x12;
    g_ram[0x0300] = 0x34;
    for (uint32_t a :
         {0x000300u, 0x3FFFF0u, 0xFF0300u, 0xFFFFF0u, 0x400000u, 0xA00000u, 0xFEFFF0u}) {
        // Addresses outside ROM and work RAM, such as $400000, must also give a pointer, to bytes
        // equal to what the fetch view reads there; null is expected for runs that cross a region
        // boundary.
        const uint8_t *p = m68k_interp_code_bytes(a, 16);
        ASSERT_NE(p, nullptr) << std::hex << a;
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(p[i], static_cast<uint8_t>(busview_fetch8(a + i))) << std::hex << a + i;
    }
    // Runs that leave one region are not one plain run of memory.
    EXPECT_EQ(m68k_interp_code_bytes(0x3FFFFE, 4), nullptr);
    // $FFFFFE + 4 runs past the end of the 24-bit address space, so the last two bytes do not
    // follow in g_ram.
    EXPECT_EQ(m68k_interp_code_bytes(0xFFFFFE, 4), nullptr);
    EXPECT_EQ(m68k_interp_code_bytes(0xFEFFFE, 4), nullptr);
}

TEST_F(M68kWiring, SrWriteYieldsOnlyWhereRecompiledCodeWould) {
    struct Case {
        const char *what;
        uint16_t sr;
        uint32_t chunk_mode, latched, service, irq;
        bool yields;
    };
    // The first two rows meet the conditions; each later row breaks exactly one of them, so a
    // failure points at the check concerned.
    const Case cases[] = {
        {"mask 5 in a chunk", 0x2500, 1, 1, 0, 0, true},
        {"mask 0 in a chunk", 0x2000, 1, 1, 0, 0, true},
        {"mask 6", 0x2600, 1, 1, 0, 0, false},
        {"outside a chunk", 0x2300, 0, 1, 0, 0, false},
        {"vblank not latched", 0x2300, 1, 0, 0, 0, false},
        {"handler running natively", 0x2300, 1, 1, 1, 0, false},
        {"interrupt in progress", 0x2300, 1, 1, 0, 1, false},
    };
    for (const Case &c : cases) {
        g_native_register_budget.chunk_mode = c.chunk_mode;
        s_own_vint_latched = c.latched;
        g_native_register_budget.interrupt_service = c.service;
        s_irq_in_progress = c.irq;
        s_yield_site = 0;
        s_watchdog_counter = 77;
        m68k_interp_sr_write_yield(c.sr);
        EXPECT_EQ(s_yield_site, c.yields ? kYieldInterrupt : 0) << c.what;
        EXPECT_EQ(s_watchdog_counter, c.yields ? 0 : 77) << c.what;
    }
}

TEST_F(M68kWiring, InterpretedMoveToSrReachesTheYield) {
    // MOVE #$2300,SR in work RAM (no main fiber here: the switch itself is a no-op).
    const uint8_t code[] = {0x46, 0xFC, 0x23, 0x00};
    // Offset $0200 in g_ram is $FF0200 on the bus, and the four bytes make next $FF0204.
    std::memcpy(&g_ram[0x0200], code, sizeof code);
    DecodedInsn d;
    m68k_decode(0xFF0200, &d);
    uint32_t next = 0;
    ASSERT_EQ(exec_one(&d, &next), 0);
    EXPECT_EQ(g_cpu.SR, 0x2300);
    EXPECT_EQ(next, 0xFF0204u);
    EXPECT_EQ(s_yield_site, kYieldInterrupt);
}

}  // namespace
