// The Z80's view of the bus: its RAM, the YM2612, the bank register, the PSG
// and the 32 KiB window into the 68000's address space.
#include <gtest/gtest.h>

#include "runtime/bus/z80_state.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

GbusState *bus() { return &g_machine.bus; }

class Z80BusTest : public RuntimeTest {};

// Feeds the bank register one bit per write, lowest bit first. The two values written differ in
// bit 0 alone, so the cases pass only if that bit is taken.
void write_bank_bits(const std::vector<int> &bits) {
    for (int b : bits) gbus_z80_write(bus(), 0x6000, static_cast<uint8_t>(b ? 0xFF : 0xFE));
}

TEST_F(Z80BusTest, BankRegisterShiftsBitsInFromTheTop) {
    struct Case {
        std::vector<int> bits;
        uint32_t bank;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 0x001},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0x1FF},
        {{0, 0, 0, 0, 0, 0, 1, 0, 1}, 0x140},  // $A00000
        {{1}, 0x100},
    };
    for (const Case &c : cases) {
        // Nine writes push out whatever the nine-bit register held, but the single-write case
        // needs a zero start: its 1 enters at bit 8, giving 0x100. In the third case the seventh
        // and ninth bits end at positions 6 and 8: 0x40 + 0x100 = 0x140.
        bus()->z80_bank = 0;
        write_bank_bits(c.bits);
        EXPECT_EQ(bus()->z80_bank, c.bank);
    }
    bus()->z80_bank = 0;
    gbus_z80_write(bus(), 0x60FF, 0x01);  // anywhere in $6000-$60FF
    EXPECT_EQ(bus()->z80_bank, 0x100u);
    gbus_z80_write(bus(), 0x6100, 0x01);
    EXPECT_EQ(bus()->z80_bank, 0x100u) << "$6100 is not the bank register";
}

TEST_F(Z80BusTest, ReadDecode) {
    bus()->z80_ram[0x0123] = 0x5A;
    EXPECT_EQ(gbus_z80_read(bus(), 0x0123), 0x5A);
    EXPECT_EQ(gbus_z80_read(bus(), 0x2123), 0x5A) << "8 KiB appear twice";
    bus()->ym_status = 2;
    EXPECT_EQ(gbus_z80_read(bus(), 0x4000), 2);
    EXPECT_EQ(gbus_z80_read(bus(), 0x5FFF), 2);
    EXPECT_EQ(gbus_z80_read(bus(), 0x6000), 0xFF);
    EXPECT_EQ(gbus_z80_read(bus(), 0x7F11), 0xFF);

    // The bank supplies address bits 15 and up, the Z80 address the low 15. Work RAM is indexed by
    // the low 16 bits of the result, hence 0x8000.
    bus()->z80_bank = 0x1FF;  // $FF8000: work RAM
    g_ram[0x8000] = 0x12;
    g_ram[0x8001] = 0x34;
    EXPECT_EQ(gbus_z80_read(bus(), 0x8000), 0x12);
    EXPECT_EQ(gbus_z80_read(bus(), 0x8001), 0x34);
    bus()->z80_bank = 0x140;  // $A00000: the Z80's own RAM, not a bus read
    bus()->z80_ram[0] = 0x77;
    EXPECT_EQ(gbus_z80_read(bus(), 0x8000), 0x77);
    bus()->z80_bank = 0x001;
    g_rom[0x8005] = 0xC3;
    EXPECT_EQ(gbus_z80_read(bus(), 0x8005), 0xC3);
    // A VDP status read through the window has its side effect.
    bus()->z80_bank = 0xC00000 >> 15;
    // Bank 0x180 makes 0x8004 and 0x8005 reach $C00004 and $C00005, the two halves of the status
    // word. Each byte read is a status read of its own, so the pending flag, bit 7 of the low
    // half, is gone by the second.
    g_machine.vdp.vint_pending = 1;
    EXPECT_EQ(gbus_z80_read(bus(), 0x8004), 0x36);
    EXPECT_EQ(gbus_z80_read(bus(), 0x8005), 0x04)
        << "F cleared and the blank bit toggled by the first read";
}

TEST_F(Z80BusTest, WriteDecodeAndAudioEvents) {
    record_audio_events();
    s_line_base = 3420 * 10;
    s_z80_off = 15 * 7;
    g_z80.pc = 0x0123;
    const uint32_t t = 3420 * 10 + 105;
    gbus_z80_write(bus(), 0x4000, 0x2B);
    gbus_z80_write(bus(), 0x4001, 0x80);
    gbus_z80_write(bus(), 0x4002, 0xB4);
    gbus_z80_write(bus(), 0x4003, 0xC0);
    gbus_z80_write(bus(), 0x7F11, 0x9F);
    gbus_z80_write(bus(), 0x7F10, 0x11);  // ignored
    gbus_z80_write(bus(), 0x7000, 0x11);  // ignored
    // A data write yields two events, the latched register number again and then the value, so
    // five accepted writes give seven events. The middle field is the low two address bits for the
    // YM2612 and 4 for the PSG.
    std::vector<RecordedEvent> expected = {
        {t, 0, 0x2B}, {t, 0, 0x2B}, {t, 1, 0x80}, {t, 2, 0xB4},
        {t, 2, 0xB4}, {t, 3, 0xC0}, {t, 4, 0x9F},
    };
    EXPECT_EQ(audio_events(), expected);
    EXPECT_EQ(g_snd_pcz, 0x0123);

    gbus_z80_write(bus(), 0x2010, 0x44);
    EXPECT_EQ(bus()->z80_ram[0x0010], 0x44);
    bus()->z80_bank = 0x1FF;
    gbus_z80_write(bus(), 0x8010, 0x66);
    EXPECT_EQ(g_ram[0x8010], 0x66);
    // A PSG write through the window is a 68000-side write, stamped at its time.
    audio_events().clear();
    bus()->z80_bank = 0xC00000 >> 15;
    // The 68000 counter is scaled by 7, so 10 becomes 70; the line base and Z80 offset set above
    // play no part.
    g_audio_cycle_counter = 10;
    gbus_z80_write(bus(), 0x8011, 0x90);
    ASSERT_EQ(audio_events().size(), 1u);
    EXPECT_EQ(audio_events()[0], (RecordedEvent{70, 4, 0x90}));
    EXPECT_EQ(g_snd_pcz, 0xFFFF);
}

TEST_F(Z80BusTest, TimersSeenFromTheZ80UseItsOwnTime) {
    gbus_z80_write(bus(), 0x4000, 0x24);
    gbus_z80_write(bus(), 0x4001, 0xFF);
    gbus_z80_write(bus(), 0x4000, 0x25);
    gbus_z80_write(bus(), 0x4001, 0x03);
    gbus_z80_write(bus(), 0x4000, 0x27);
    gbus_z80_write(bus(), 0x4001, 0x05);
    // Registers 0x24 and 0x25 hold the upper eight and lower two bits of timer A: 0xFF << 2 | 3 =
    // 1023. It overflows after 1024 - 1023 = 1 step, here 144 * 7 = 1008.
    EXPECT_EQ(bus()->ym_timer_a_expiry, 1008u);
    s_z80_off = 1005;
    EXPECT_EQ(gbus_z80_read(bus(), 0x4000), 0);
    s_z80_off = 1008;
    EXPECT_EQ(gbus_z80_read(bus(), 0x4000), 1);
}

TEST_F(Z80BusTest, InterpreterCallbacksAndPortsUseTheSameMap) {
    Z80Core &core = g_machine.z80;
    ASSERT_EQ(core.read, z80_read);
    bus()->z80_ram[0x0042] = 0x24;
    EXPECT_EQ(core.read(core.user, 0x0042), 0x24);
    core.write(core.user, 0x0043, 0x99);
    EXPECT_EQ(bus()->z80_ram[0x0043], 0x99);
    // B must be set before each port call because it forms the upper address byte.
    core.b = 0x00;
    EXPECT_EQ(core.port_in(&core, 0x42), 0x24) << "port address is B << 8 | port";
    core.b = 0x60;
    bus()->z80_bank = 0;
    core.port_out(&core, 0x00, 0x01);
    EXPECT_EQ(bus()->z80_bank, 0x100u);
    core.b = 0x7F;
    EXPECT_EQ(core.port_in(&core, 0x11), 0xFF);
}

TEST_F(Z80BusTest, ResetArmedByTheLineAppliesOnTheNextRun) {
    g_z80.pc = 0x1234;
    g_z80.iff1 = 1;
    g_z80.iff2 = 1;
    g_z80.im = 1;
    g_z80.halted = 1;
    g_z80.b = 0x42;
    g_machine.z80.state = Z80S_INT | Z80S_IFF1;
    bus()->z80_reset_armed = 1;
    z80_reset_now();
    EXPECT_EQ(g_z80.pc, 0);
    EXPECT_EQ(g_z80.iff1 + g_z80.iff2 + g_z80.im + g_z80.halted, 0);
    EXPECT_EQ(g_z80.b, 0x42) << "other registers keep their values";
    EXPECT_EQ(g_machine.z80.pc, 0);
    // B was set only in g_z80, so finding it here shows that the reset carries it into the
    // interpreter core.
    EXPECT_EQ(g_machine.z80.b, 0x42);
    EXPECT_EQ(g_machine.z80.state, 0) << "IFF, halt and INT line cleared";
    EXPECT_EQ(bus()->z80_reset_armed, 0);
}

}  // namespace
