// 68000 bus map, I/O block, pads, YM2612 timers and the battery window.
#include <gtest/gtest.h>

#include "runtime_fixture.h"

using namespace rt_test;

namespace {

// Points into the global machine. The pointer stays usable across reset_runtime(), which the timer
// tests rely on when they keep it through their loops.
GbusState *bus() { return &g_machine.bus; }

class BusTest : public RuntimeTest {};

TEST_F(BusTest, ResetLeavesTheConsoleInItsPowerOnState) {
    EXPECT_EQ(g_machine.vdp.regs[15], 2);
    EXPECT_EQ(gbus_read16(bus(), 0xA10000), 0x0080);
    // Bit 8 of this register reads 0 while the Z80 is in reset. On the bus request register below,
    // a 1 in the same bit means that the 68000 does not have the bus.
    EXPECT_EQ(gbus_read16(bus(), 0xA11200), 0x0000) << "Z80 held in reset";
    EXPECT_EQ(gbus_read16(bus(), 0xA11100), 0x0100) << "bus not granted";
    EXPECT_EQ(bus()->vdp, &g_machine.vdp);
    EXPECT_EQ(g_machine.vdp.dma_read, vdp_bus_read);
    EXPECT_EQ(g_machine.z80.sp, 0xFFFF);
    EXPECT_EQ(g_machine.z80.a, 0xFF);
    EXPECT_EQ(g_machine.z80.int_data, 0xFF);
    EXPECT_EQ(g_machine.z80.user, bus());
    // The Z80 state exists twice, in g_machine and as g_z80, and a reset must set up both.
    EXPECT_EQ(g_z80.sp, 0xFFFF);
    EXPECT_EQ(g_z80.f, 0xFF);
}

TEST_F(BusTest, ReadMapCoversRomRamAndUnmappedSpace) {
    g_rom[0x1234] = 0xAB;
    g_rom[0x1235] = 0xCD;
    g_ram[0x0010] = 0x12;
    g_ram[0x0011] = 0x34;
    struct Case {
        uint32_t address;
        uint16_t expected;
    } cases[] = {
        {0x001234, 0xABCD}, {0xFF001234, 0xABCD},  // only the low 24 bits count
        {0x3FFFFE, 0x0000},                        // ROM space past the image reads 0
        {0x400000, 0xFFFF}, {0x9FFFFE, 0xFFFF},    // neither ROM nor anything else
        {0xFF0010, 0x1234}, {0xE00010, 0xFFFF},   {0xA10006, 0x00FF},  // port 3 data
        {0xA1000E, 0x0000}, {0xA10010, 0x0000},                        // rest of the I/O block
        {0xA06000, 0xFFFF},
    };
    // Addresses are printed in hex when a case fails, to match the table.
    for (const Case &c : cases)
        EXPECT_EQ(gbus_read16(bus(), c.address), c.expected) << std::hex << c.address;
}

TEST_F(BusTest, WorkRamWordWritesAreBigEndianAndRomIgnoresWrites) {
    // The low 16 bits of the address index work RAM, so $FFFFFE lands at 0xFFFE with the high byte
    // first.
    gbus_write16(bus(), 0xFFFFFE, 0xBEEF);
    EXPECT_EQ(g_ram[0xFFFE], 0xBE);
    EXPECT_EQ(g_ram[0xFFFF], 0xEF);
    gbus_write16(bus(), 0x000100, 0x1111);
    EXPECT_EQ(g_rom[0x100], 0);
    gbus_write8(bus(), 0xFF8001, 0x5A);
    EXPECT_EQ(g_ram[0x8001], 0x5A);
}

TEST_F(BusTest, Z80AreaFromThe68000Side) {
    record_audio_events();
    gbus_write16(bus(), 0xA00010, 0xABCD);
    EXPECT_EQ(bus()->z80_ram[0x10], 0xAB) << "a word write stores only its high byte";
    EXPECT_EQ(bus()->z80_ram[0x11], 0x00);
    gbus_write8(bus(), 0xA00011, 0x77);
    EXPECT_EQ(gbus_read16(bus(), 0xA00010), 0xAB77);
    // The status byte fills both halves of a word read, so 0x03 comes back as 0x0303.
    bus()->ym_status = 0x03;
    EXPECT_EQ(gbus_read16(bus(), 0xA02000), 0x0303) << "YM2612 status, not Z80 RAM";
    // The write side of $A02000 reaches neither Z80 RAM nor the sound chip, unlike the read side,
    // so no audio event may appear.
    gbus_write16(bus(), 0xA02000, 0x1234);
    EXPECT_EQ(bus()->z80_ram[0x0000], 0x00);
    EXPECT_TRUE(audio_events().empty());

    // Event times are in master clocks, seven to each 68000 cycle: 100 * 7 = 700. Word writes to
    // the sound ports pass on their low byte, so 0x0027 is recorded as 0x27. Both $C00011 and
    // $C00012 reach port 4.
    g_audio_cycle_counter = 100;
    gbus_write16(bus(), 0xA04000, 0x0027);
    gbus_write16(bus(), 0xA04001, 0x00AB);
    gbus_write8(bus(), 0xC00011, 0x9F);
    gbus_write16(bus(), 0xC00012, 0x0042);
    std::vector<RecordedEvent> expected = {
        {700, 0, 0x27}, {700, 1, 0xAB}, {700, 4, 0x9F}, {700, 4, 0x42}};
    EXPECT_EQ(audio_events(), expected);
    EXPECT_EQ(g_snd_pcz, 0xFFFF);
}

TEST_F(BusTest, BusRequestAndResetLines) {
    EXPECT_EQ(gbus_read16(bus(), 0xA11100), 0x0100);
    gbus_write16(bus(), 0xA11100, 0x0100);
    EXPECT_EQ(bus()->busreq_held, 1);
    EXPECT_EQ(gbus_read16(bus(), 0xA11100), 0x0000) << "bit 8 reads 0 once granted";
    gbus_write8(bus(), 0xA11101, 0x00);
    EXPECT_EQ(bus()->busreq_held, 0) << "a byte at $A11101 acts like one at $A11100";

    // The line is already 0 after a reset, so these writes are no change. Arming takes a fall from
    // 1 to 0, which the last write of this test makes.
    gbus_write16(bus(), 0xA11200, 0x0000);
    gbus_write16(bus(), 0xA11200, 0x0000);
    EXPECT_EQ(bus()->z80_reset_armed, 0) << "0 twice does not arm";
    gbus_write16(bus(), 0xA11200, 0x0100);
    EXPECT_EQ(gbus_read16(bus(), 0xA11200), 0x0100);
    EXPECT_EQ(bus()->z80_reset_armed, 0);
    gbus_write16(bus(), 0xA11200, 0x0000);
    EXPECT_EQ(bus()->z80_reset_armed, 1);
}

TEST_F(BusTest, IoControlAndDataRegisters) {
    gbus_write8(bus(), 0xA10009, 0x40);
    gbus_write8(bus(), 0xA1000B, 0x41);
    gbus_write8(bus(), 0xA1000D, 0x42);
    gbus_write8(bus(), 0xA10007, 0x33);
    // Control registers sit at odd addresses, so a word read returns them in the low byte with 0
    // above.
    EXPECT_EQ(gbus_read16(bus(), 0xA10008), 0x0040);
    EXPECT_EQ(gbus_read16(bus(), 0xA1000A), 0x0041);
    EXPECT_EQ(gbus_read16(bus(), 0xA1000C), 0x0042);
    // The value written to port 3 is stored but not read back: with nothing attached the port
    // still reads 0xFF.
    EXPECT_EQ(bus()->io_data[2], 0x33);
    EXPECT_EQ(gbus_read16(bus(), 0xA10006), 0x00FF);
}

// --- Pads -------------------------------------------------------------------

uint8_t pad_after(int th_writes_low, bool th_high, bool six, uint16_t pressed) {
    GbusState *b = bus();
    b->pad[0] = pressed;
    b->six_button[0] = six ? 1 : 0;
    // Starting from a count of 0 with TH high makes every later write of 0x00 exactly one falling
    // edge, whatever the previous case left behind.
    b->th_count[0] = 0;
    gbus_write8(b, 0xA10003, 0x40);
    b->th_level[0] = 0x40;
    for (int i = 0; i < th_writes_low; ++i) {
        gbus_write8(b, 0xA10003, 0x00);
        gbus_write8(b, 0xA10003, 0x40);
    }
    // The loop leaves TH high, so reading with TH low adds one more edge: two cycles and a low
    // read make three edges.
    if (!th_high) gbus_write8(b, 0xA10003, 0x00);
    return static_cast<uint8_t>(gbus_read16(b, 0xA10002));
}

TEST_F(BusTest, PadCyclesOfThreeAndSixButtonPads) {
    const uint16_t none = 0;
    const uint16_t all = 0x0FFF;
    struct Case {
        const char *name;
        bool six;
        int cycles;  // TH low/high pairs written before the read
        bool th_high;
        uint16_t pressed;
        // Pressed buttons read 0. For "6btn TH high first", the idle value 0x7F loses bit 0 for Up
        // and bit 5 for C, which gives 0x5E. After three edges the same read shows the extra
        // buttons: X, Mode and B clear bits 2, 3 and 4, giving 0x63.
        uint8_t expected;
    } cases[] = {
        {"3btn TH high idle", false, 0, true, none, 0x7F},
        {"3btn TH high all", false, 0, true, all, 0x40},
        {"3btn TH low idle", false, 0, false, none, 0x33},
        {"3btn TH low A+Start", false, 0, false, kPadA | kPadStart, 0x03},
        {"3btn TH low Left ignored", false, 0, false, kPadLeft | kPadRight, 0x33},
        {"3btn many cycles stays 3btn", false, 5, true, kPadZ, 0x7F},
        {"6btn TH high first", true, 0, true, kPadUp | kPadC, 0x5E},
        {"6btn TH low first", true, 0, false, kPadDown | kPadA, 0x21},
        {"6btn TH low third edge", true, 2, false, none, 0x30},  // 3 falling edges: low nibble 0
        {"6btn TH high after three", true, 3, true, kPadX | kPadMode | kPadB, 0x63},
        {"6btn TH high extra all", true, 3, true, all, 0x40},
        {"6btn TH low fourth edge", true, 3, false, kPadStart, 0x1F},  // 4 edges: low nibble F
        {"6btn TH low fourth edge up", true, 3, false, kPadUp, 0x3F},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pad_after(c.cycles, c.th_high, c.six, c.pressed), c.expected) << c.name;
}

TEST_F(BusTest, ThCountSaturatesAndOnlyCountsSixButtonFallingEdges) {
    GbusState *b = bus();
    b->six_button[1] = 1;
    gbus_write8(b, 0xA10005, 0x40);
    // 300 edges go past the range of a byte. A wrapping counter would end at 44, and the pad would
    // seem to be early in its sequence again.
    for (int i = 0; i < 300; ++i) {
        gbus_write8(b, 0xA10005, 0x00);
        gbus_write8(b, 0xA10005, 0x40);
    }
    EXPECT_EQ(b->th_count[1], 255);
    EXPECT_EQ(b->th_level[1], 0x40);
    // A three-button pad has no sequence to follow, so its falling edges leave the count at 0.
    b->six_button[0] = 0;
    gbus_write8(b, 0xA10003, 0x40);
    gbus_write8(b, 0xA10003, 0x00);
    EXPECT_EQ(b->th_count[0], 0);
    // A word write to the data register is seen through its low byte.
    b->six_button[0] = 1;
    gbus_write16(b, 0xA10002, 0x0040);
    // The low byte 0x00 makes this a falling edge; the 0xFF in the high byte has no effect.
    gbus_write16(b, 0xA10002, 0xFF00);
    EXPECT_EQ(b->th_count[0], 1);
}

// --- YM2612 timers ------------------------------------------------------------

void ym_reg(uint8_t reg, uint8_t value, uint64_t now) {
    // Port 0 latches the register number and port 1 writes the data to it, so the order matters.
    ym_write_side_effect(bus(), 0, reg, now);
    ym_write_side_effect(bus(), 1, value, now);
}

TEST_F(BusTest, TimerPeriodsAndOverflowFlags) {
    GbusState *b = bus();
    struct Case {
        // Timer A is a 10-bit value, a_hi * 4 + a_lo, that counts up to 1024 in steps of 1008
        // clocks. For 0x80 and 1 that is 513, leaving 511 steps.
        uint8_t a_hi, a_lo;
        uint64_t period;
    } a_cases[] = {
        {0xFF, 3, 1008},
        {0xFF, 0, 4 * 1008},
        {0x00, 0, 1024 * 1008},
        {0x80, 1, 511 * 1008},
    };
    for (const Case &c : a_cases) {
        // A timer that is already running is not reloaded by a new start, so each case needs a
        // fresh machine.
        reset_runtime();
        ym_reg(0x24, c.a_hi, 1000);
        ym_reg(0x25, c.a_lo, 1000);
        ym_reg(0x27, 0x05, 1000);  // load and flag timer A
        EXPECT_EQ(b->ym_timer_a_expiry, 1000 + c.period);
        // The flag must stay clear one clock before the expiry and be set exactly on it. The timer
        // then reloads itself, counting from the old expiry.
        ym_timer_update(b, 1000 + c.period - 1);
        EXPECT_EQ(b->ym_status & 1, 0);
        ym_timer_update(b, 1000 + c.period);
        EXPECT_EQ(b->ym_status & 1, 1) << c.period;
        EXPECT_EQ(b->ym_timer_a_expiry, 1000 + 2 * c.period);
    }

    struct BCase {
        uint8_t tb;
        // Timer B counts from its 8-bit value up to 256 in steps of 16128 clocks: 200 leaves 56
        // steps.
        uint64_t period;
    } b_cases[] = {{255, 16128}, {0, 256 * 16128}, {200, 56 * 16128}};
    for (const BCase &c : b_cases) {
        reset_runtime();
        ym_reg(0x26, c.tb, 0);
        // The period of timer B is worked out when $26 is written, before the timer starts.
        EXPECT_EQ(b->ym_timer_b_period, c.period);
        ym_reg(0x27, 0x0A, 50);
        EXPECT_EQ(b->ym_timer_b_expiry, 50 + c.period);
        ym_timer_update(b, 50 + 3 * c.period + 7);  // three periods pass in one update
        EXPECT_EQ(b->ym_status, 2);
        // The next expiry stays on the grid of whole periods from the start, so the 7 extra clocks
        // of a late update cause no drift.
        EXPECT_EQ(b->ym_timer_b_expiry, 50 + 4 * c.period);
    }
}

TEST_F(BusTest, TimerControlFlagsResetAndRestart) {
    GbusState *b = bus();
    ym_reg(0x24, 0xFF, 0);
    ym_reg(0x25, 0x03, 0);
    ym_reg(0x27, 0x01, 0);  // running but not flagged
    // With a period of 1008 the timer overflows four times by 5000, the last time at 4032. The
    // next expiry is therefore 5040, which the restart below must keep.
    ym_timer_update(b, 5000);
    EXPECT_EQ(b->ym_status, 0) << "no flag without the enable bit";
    ym_reg(0x27, 0x05, 5000);
    EXPECT_EQ(b->ym_timer_a_expiry, 5040) << "a running timer is not reloaded";
    ym_timer_update(b, 5040);
    EXPECT_EQ(b->ym_status, 1);
    EXPECT_EQ(gbus_read16(b, 0xA04000), 0x0101) << "reading does not clear the status";
    // 0x15 is the 0x05 that keeps the timer running and flagged, plus 0x10, which clears flag A.
    ym_reg(0x27, 0x15, 6000);  // reset flag A
    EXPECT_EQ(b->ym_status & 1, 0);
    ym_reg(0x27, 0x00, 6000);
    EXPECT_EQ(b->ym_timer_a_running, 0);
    // Timer B started with a zero period gets one from register $26.
    b->ym_timer_b = 0xF0;
    b->ym_timer_b_period = 0;
    ym_reg(0x27, 0x02, 100);
    // 256 - 0xF0 leaves 16 steps.
    EXPECT_EQ(b->ym_timer_b_period, 16u * 16128);
    EXPECT_EQ(b->ym_timer_b_expiry, 100 + 16u * 16128);
    // Part II data writes have no timer effect.
    ym_write_side_effect(b, 2, 0x27, 0);
    // The same two values sent through ports 0 and 1 would stop timer B, so it must still be
    // running here.
    ym_write_side_effect(b, 3, 0x00, 0);
    EXPECT_EQ(b->ym_addr_latch[1], 0x27);
    EXPECT_EQ(b->ym_timer_b_running, 1);
}

TEST_F(BusTest, StatusReadThroughTheBusBringsTimersToThe68000Time) {
    GbusState *b = bus();
    ym_reg(0x24, 0xFF, 0);
    ym_reg(0x25, 0x03, 0);
    ym_reg(0x27, 0x05, 0);
    g_audio_cycle_counter = 143;  // 1001 master clocks
    EXPECT_EQ(gbus_read16(b, 0xA04000), 0x0000);
    EXPECT_EQ(gbus_peek16(0xA04000), 0x0000);
    g_audio_cycle_counter = 144;  // 1008
    // This has to come before the bus read, which advances the timers and sets the flag.
    EXPECT_EQ(gbus_peek16(0xA04000), 0x0000) << "a peek does not advance the timers";
    EXPECT_EQ(gbus_read16(b, 0xA04000), 0x0101);
}

// --- Battery RAM window -----------------------------------------------------------

TEST_F(BusTest, BatteryWindowMapping) {
    GbusState *b = bus();
    // The window starts at an odd address and a byte's index is its distance from the start, so
    // $200001 is sram[0] and $200002 is sram[1]. The size counts both ends: 0x203FFF - 0x200001 +
    // 1 = 0x3FFF.
    b->sram_start = 0x200001;
    b->sram_end = 0x203FFF;
    b->sram_size = 0x3FFF;
    b->sram_present = 1;
    gbus_write8(b, 0x200001, 0x11);
    EXPECT_EQ(b->sram[0], 0) << "not enabled: writes to the ROM area are dropped";
    gbus_write8(b, 0xA130F0, 0x01);
    EXPECT_EQ(b->sram_enabled, 1);
    gbus_write8(b, 0x200001, 0x11);
    gbus_write8(b, 0x200002, 0x22);
    EXPECT_EQ(b->sram[0], 0x11);
    EXPECT_EQ(gbus_read16(b, 0x200001), 0x1122);
    EXPECT_EQ(glue_peek8(0x200002), 0x22);
    gbus_write8(b, 0xA130F1, 0x00);
    EXPECT_EQ(b->sram_enabled, 0) << "$A130F1 acts like $A130F0";
    EXPECT_EQ(gbus_read16(b, 0x200001), 0x0000) << "ROM again";
    // A word write enables the window through its low byte.
    gbus_write16(b, 0xA130F0, 0x0001);
    EXPECT_EQ(b->sram_enabled, 1);
    // The last word of the window wraps its low byte to the window's start.
    gbus_write16(b, 0x203FFF, 0xA1B2);
    EXPECT_EQ(b->sram[0x3FFE], 0xA1);
    EXPECT_EQ(b->sram[0], 0xB2);
    b->sram_enabled = 0;
    b->sram_beyond_rom = 1;
    EXPECT_EQ(gbus_read16(b, 0x203FFF), 0xA1B2) << "beyond-ROM windows need no enable";
}

TEST_F(BusTest, BusViewFetchAndPeeks) {
    g_rom[0x200] = 0x4E;
    g_ram[0x100] = 0x71;
    EXPECT_EQ(busview_fetch8(0x000200), 0x4E);
    EXPECT_EQ(busview_fetch8(0xFF0100), 0x71);
    // Outside ROM and work RAM the fetch returns -1, which no real byte can equal, so the caller
    // can tell the two apart.
    EXPECT_EQ(busview_fetch8(0xC00000), -1);
    bus()->z80_ram[0x1FFF] = 0x99;
    EXPECT_EQ(glue_peek8(0xA01FFF), 0x99);
    g_ram[0x0000] = 0x12;
    g_ram[0x0001] = 0x34;
    g_ram[0x0002] = 0x56;
    g_ram[0x0003] = 0x78;
    EXPECT_EQ(glue_peek32(0xFF0000), 0x12345678u);
    record_audio_events();
    // A poke still goes through the device map: at the PSG address it produces an audio event
    // instead of changing memory.
    glue_poke8(0xC00011, 0x90);
    ASSERT_EQ(audio_events().size(), 1u);
    EXPECT_EQ(audio_events()[0].port, 4);
    glue_poke32(0xFF0010, 0xCAFEF00D);
    EXPECT_EQ(glue_peek32(0xFF0010), 0xCAFEF00Du);
    EXPECT_EQ(s_watchdog_counter, 0) << "peeks and pokes are not guest accesses";
}

}  // namespace
