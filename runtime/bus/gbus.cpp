// 68000 bus decode, I/O ports and pads, YM2612 timers, Z80 side of the bus.
#include "runtime/bus/gbus.h"

#include <cstring>

#include "runtime/bus/gbus_vars.h"
#include "runtime/bus/gbus_ym.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/idle/idle_skip.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

namespace {

// Z80-side chip writes are stamped at the Z80's own position in the line.
inline uint32_t gbus_z80_stamp() { return scheduler_line_base() + scheduler_z80_offset(); }

inline uint32_t sram_index(const GbusState *bus, uint32_t offset) {
    // The window is at most the 16 KiB buffer; the modulo keeps a word that
    // straddles the window's end inside it.
    uint32_t size = bus->sram_size ? bus->sram_size : 1;
    // A zero size became 1 above, so the modulo never divides by zero. With a window of $2000
    // bytes, offset $2000 (the second byte of a word at the last address) comes back to byte 0.
    return (offset % size) & (sizeof(bus->sram) - 1);
}

// Timer expiries are kept in the 64-bit time that gbus_absolute returns, so a stamp goes through
// it before it is compared with one.
inline uint64_t now_68k() { return gbus_absolute(gbus_68k_stamp()); }
inline uint64_t now_z80() { return gbus_absolute(gbus_z80_stamp()); }

// Bit 0 of the address is dropped, so $A10002 and $A10003 both read the first pad. Only the pads
// are computed at the time of the read.
uint8_t io_read(GbusState *bus, uint32_t a) {
    switch (a & 0x1E) {
        case 0x00: return bus->version;
        case 0x02: return pad_read(bus, 0);
        case 0x04: return pad_read(bus, 1);
        case 0x06: return 0xFF;
        case 0x08: return bus->io_ctrl[0];
        case 0x0A: return bus->io_ctrl[1];
        case 0x0C: return bus->io_ctrl[2];
        default: return 0;
    }
}

void io_write(GbusState *bus, uint32_t a, uint8_t l) {
    switch (a & 0x1E) {
        case 0x02:
        case 0x04: {
            int port = (a & 0x1E) == 0x02 ? 0 : 1;
            // Counts falling edges of bit 6, which pad_read uses to step a six-button pad through
            // its extra reads. The old level has to be tested before it is overwritten below, and
            // the count stops at 255 so that it cannot wrap round to the three-button stages.
            if (bus->six_button[port] == 1 && bus->th_level[port] != 0 && (l & 0x40) == 0 &&
                bus->th_count[port] != 255)
                bus->th_count[port]++;
            bus->th_level[port] = l & 0x40;
            bus->io_data[port] = l;
            break;
        }
        case 0x06: bus->io_data[2] = l; break;
        case 0x08: bus->io_ctrl[0] = l; break;
        case 0x0A: bus->io_ctrl[1] = l; break;
        case 0x0C: bus->io_ctrl[2] = l; break;
        default: break;
    }
}

// The stamp is taken once, so the timers and the audio event agree on when the write happened.
// $FFFF in g_snd_pcz marks the writer as the 68000.
void ym_write_68k(GbusState *bus, uint32_t a, uint8_t value) {
    uint32_t stamp = gbus_68k_stamp();
    int port = static_cast<int>(a & 3);
    gbus_ym_write_effect(bus, port, value, stamp);
    g_snd_pcz = 0xFFFF;
    g_machine_links.audio_event_push(stamp, static_cast<uint8_t>(port), value);
}

// Audio events number the YM2612 ports 0 to 3, so the PSG takes 4.
void psg_write_68k(uint8_t value) {
    g_snd_pcz = 0xFFFF;
    g_machine_links.audio_event_push(gbus_68k_stamp(), 4, value);
}

// Joins the 10-bit timer A value from its two registers: high $FF and low 3 give 1023, one tick
// before overflow, while 0 gives the longest period of 1024 ticks.
inline uint32_t ym_timer_a_value(const GbusState *bus) {
    return static_cast<uint32_t>(bus->ym_timer_a_hi) << 2 | (bus->ym_timer_a_lo & 3u);
}

}  // namespace

// The end address is inclusive. The address is compared as given, so callers mask it to 24 bits
// first.
bool gbus_sram_hit(const GbusState *bus, uint32_t a) {
    return bus->sram_present && (bus->sram_enabled || bus->sram_beyond_rom) &&
           a >= bus->sram_start && a <= bus->sram_end;
}

uint16_t gbus_read16(GbusState *bus, uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    // The window is tested before the cartridge because it may lie below $400000, where the ROM
    // would otherwise answer for it.
    if (gbus_sram_hit(bus, a)) {
        uint32_t off = a - bus->sram_start;
        return static_cast<uint16_t>(bus->sram[sram_index(bus, off)] << 8 |
                                     bus->sram[sram_index(bus, off + 1)]);
    }
    if (a < 0x400000) return guest_rom_word(a);
    if (a >= 0xFF0000) return guest_ram_word(a);
    if (a >= 0xC00000 && a <= 0xC0000F) return gvdp_port_read(bus->vdp, a);
    if (a >= 0xA00000 && a <= 0xA0FFFF) {
        // The second byte wraps within the 8 KiB, so a word at $A01FFF ends with byte 0 of the Z80
        // RAM.
        if ((a & 0xE000) == 0)
            return static_cast<uint16_t>(bus->z80_ram[a & 0x1FFF] << 8 |
                                         bus->z80_ram[(a + 1) & 0x1FFF]);
        if ((a & 0xFFFF) <= 0x5FFF) {
            // The timers only advance when something asks for them, so an overflow that is already
            // due must be brought in before the status is returned.
            ym_timer_update(bus, now_68k());
            return static_cast<uint16_t>(bus->ym_status << 8 | bus->ym_status);
        }
        return 0xFFFF;
    }
    if (a >= 0xA10000 && a <= 0xA1001F) return io_read(bus, a);
    // The two control lines read with opposite senses in bit 8: here 0 means the 68000 has the
    // bus, while $A11200 reads 1 once the reset is released. A byte read of the even address sees
    // that bit as bit 0.
    if (a == 0xA11100) return bus->busreq_held ? 0x0000 : 0x0100;
    if (a == 0xA11200) return bus->reset_released ? 0x0100 : 0x0000;
    return 0xFFFF;
}

// Takes the two kinds of read that would change state, the VDP ports and the chip status, away
// from gbus_read16. The status is returned without the timers' catch-up, so it can lag behind what
// a real read would give.
uint16_t gbus_peek16(uint32_t address) {
    GbusState *bus = &g_machine.bus;
    uint32_t a = address & 0xFFFFFF;
    if (!gbus_sram_hit(bus, a)) {
        if (a >= 0xC00000 && a <= 0xC0000F) return gvdp_port_peek(bus->vdp, a);
        if (a >= 0xA00000 && a <= 0xA0FFFF && (a & 0xE000) != 0 && (a & 0xFFFF) <= 0x5FFF)
            return static_cast<uint16_t>(bus->ym_status << 8 | bus->ym_status);
    }
    // Everything else reads without side effects.
    return gbus_read16(bus, a);
}

void gbus_write16(GbusState *bus, uint32_t address, uint16_t v) {
    uint32_t a = address & 0xFFFFFF;
    uint8_t h = static_cast<uint8_t>(v >> 8);
    uint8_t l = static_cast<uint8_t>(v);
    // Work RAM comes before the battery window here, the reverse of gbus_read16. The RAM fast
    // paths in guest_access.cpp rely on this order for writes.
    if (a >= 0xFF0000) {
        ram_mark(a);
        ram_mark(a + 1);
        g_ram[a & 0xFFFF] = h;
        g_ram[(a + 1) & 0xFFFF] = l;
        return;
    }
    if (gbus_sram_hit(bus, a)) {
        uint32_t off = a - bus->sram_start;
        bus->sram[sram_index(bus, off)] = h;
        bus->sram[sram_index(bus, off + 1)] = l;
        return;
    }
    if (a == 0xA130F0) {
        bus->sram_enabled = l & 1;
        return;
    }
    // Writes to the cartridge are dropped, but only after the window test, so a window inside the
    // ROM range still takes its data.
    if (a < 0x400000) return;
    if (a >= 0xC00000 && a <= 0xC0000F) {
        gvdp_port_write(bus->vdp, a, v);
        return;
    }
    if (a >= 0xC00010 && a <= 0xC00017) {
        psg_write_68k(l);
        return;
    }
    if (a >= 0xA00000 && a <= 0xA0FFFF) {
        if ((a & 0xE000) == 0)
            bus->z80_ram[a & 0x1FFF] = h;  // the Z80 RAM takes only the high byte of a word
        else if (a >= 0xA04000 && a <= 0xA04003) ym_write_68k(bus, a, l);
        return;
    }
    if (a >= 0xA10000 && a <= 0xA1001F) {
        io_write(bus, a, l);
        return;
    }
    if (a == 0xA11100) {
        bus->busreq_held = (v >> 8) & 1;
        return;
    }
    if (a == 0xA11200) {
        uint8_t released = (v >> 8) & 1;
        // Only the change from released to held arms the reset; writing 0 again does not. The old
        // state must be read before the next line replaces it. The registers are cleared later, by
        // z80_reset_now.
        if (bus->reset_released == 1 && released == 0) bus->z80_reset_armed = 1;
        bus->reset_released = released;
        return;
    }
}

void gbus_write8(GbusState *bus, uint32_t address, uint8_t b) {
    uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) {
        ram_mark(a);
        g_ram[a & 0xFFFF] = b;
        return;
    }
    if (a >= 0xA00000 && a <= 0xA0FFFF) {
        if ((a & 0xE000) == 0) bus->z80_ram[a & 0x1FFF] = b;
        else if (a >= 0xA04000 && a <= 0xA04003) ym_write_68k(bus, a, b);
        return;
    }
    if (a == 0xC00011) {
        psg_write_68k(b);
        return;
    }
    // Handled as a byte here, since the word path below would also overwrite the neighbouring
    // byte.
    if (gbus_sram_hit(bus, a)) {
        bus->sram[sram_index(bus, a - bus->sram_start)] = b;
        return;
    }
    if (a == 0xA130F0 || a == 0xA130F1) {
        bus->sram_enabled = b & 1;
        return;
    }
    // The remaining targets are word registers, so the byte is put in both halves and each
    // register finds it in the half it uses. Writing $01 to $A11100 becomes $0101, whose bit 8
    // requests the bus.
    gbus_write16(bus, a & 0xFFFFFE, static_cast<uint16_t>(b << 8 | b));
}

uint8_t pad_read(GbusState *bus, int port) {
    uint16_t p = bus->pad[port];
    bool th = (bus->io_data[port] & 0x40) != 0;
    bool six = bus->six_button[port] == 1;
    uint8_t count = bus->th_count[port];
    // Each listed button reads 0 while pressed.
    auto bit = [p](uint16_t mask, int shift) -> uint8_t {
        return static_cast<uint8_t>((p & mask) ? 0 : 1u << shift);
    };
    // With nothing pressed, a three-button pad reads $7F while bit 6 is high and $33 while it is
    // low; holding Start turns the latter into $13.
    if (th) {
        if (six && count >= 3)
            return static_cast<uint8_t>(0x40 | bit(kPadZ, 0) | bit(kPadY, 1) | bit(kPadX, 2) |
                                        bit(kPadMode, 3) | bit(kPadB, 4) | bit(kPadC, 5));
        return static_cast<uint8_t>(0x40 | bit(kPadUp, 0) | bit(kPadDown, 1) | bit(kPadLeft, 2) |
                                    bit(kPadRight, 3) | bit(kPadB, 4) | bit(kPadC, 5));
    }
    uint8_t low = static_cast<uint8_t>(bit(kPadUp, 0) | bit(kPadDown, 1));
    // After the third falling edge the low nibble reads 0, the next high read gives Z, Y, X and
    // Mode, and from the fourth edge on the low nibble reads $F. Software recognises a six-button
    // pad by this sequence.
    if (six && count == 3) low = 0x00;
    else if (six && count >= 4) low = 0x0F;
    return static_cast<uint8_t>(low | bit(kPadA, 4) | bit(kPadStart, 5));
}

// Catches both timers up to now in one step, however many periods have passed. With expiry 1000,
// period 100 and now 1250, the expiry moves by (250 / 100 + 1) * 100 to 1300, the first one after
// now, so the timer keeps its phase.
void ym_timer_update(GbusState *bus, uint64_t now) {
    if (bus->ym_timer_a_running && now >= bus->ym_timer_a_expiry) {
        // The flag is raised only when its enable bit is set, but the timer reloads either way.
        if (bus->ym_timer_ctrl & 0x04) bus->ym_status |= 0x01;
        uint64_t period = (1024u - ym_timer_a_value(bus)) * uint64_t(kYmTimerATick);
        bus->ym_timer_a_expiry += ((now - bus->ym_timer_a_expiry) / period + 1) * period;
    }
    // Timer B's period stays 0 until register $26 is written or the timer is started, and the
    // reload below divides by it.
    if (bus->ym_timer_b_running && bus->ym_timer_b_period != 0 && now >= bus->ym_timer_b_expiry) {
        if (bus->ym_timer_ctrl & 0x08) bus->ym_status |= 0x02;
        uint64_t period = bus->ym_timer_b_period;
        bus->ym_timer_b_expiry += ((now - bus->ym_timer_b_expiry) / period + 1) * period;
    }
}

void ym_write_side_effect(GbusState *bus, int port, uint8_t value, uint64_t now) {
    // Time up to this write has to be settled under the old periods and enable bits before any of
    // them change.
    ym_timer_update(bus, now);
    if ((port & 1) == 0) {
        bus->ym_addr_latch[port >> 1] = value;
        return;
    }
    // The timer registers are reached only through the first address and data pair, so data
    // written to port 3 has no effect here.
    if (port != 1) return;
    switch (bus->ym_addr_latch[0]) {
        case 0x24: bus->ym_timer_a_hi = value; break;
        case 0x25: bus->ym_timer_a_lo = value & 3; break;
        case 0x26:
            bus->ym_timer_b = value;
            bus->ym_timer_b_period = (256u - value) * uint64_t(kYmTimerBTick);
            break;
        case 0x27:
            // Bits 4 and 5 clear the overflow flags. Because the catch-up ran first, an overflow
            // due before this write is cleared too instead of showing up afterwards.
            if (value & 0x10) bus->ym_status &= static_cast<uint8_t>(~0x01);
            if (value & 0x20) bus->ym_status &= static_cast<uint8_t>(~0x02);
            bus->ym_timer_ctrl = value;
            // The expiry is set only when the timer goes from stopped to running, so rewriting $27
            // with the run bit still set, as when clearing flags, does not restart the period.
            if (!bus->ym_timer_a_running && (value & 0x01))
                bus->ym_timer_a_expiry =
                    now + (1024u - ym_timer_a_value(bus)) * uint64_t(kYmTimerATick);
            bus->ym_timer_a_running = value & 0x01;
            if (value & 0x02) {
                if (!bus->ym_timer_b_running) {
                    // No period has been computed if $26 was never written; the reset value 0 then
                    // gives 256 ticks.
                    if (bus->ym_timer_b_period == 0)
                        bus->ym_timer_b_period = (256u - bus->ym_timer_b) * uint64_t(kYmTimerBTick);
                    bus->ym_timer_b_expiry = now + bus->ym_timer_b_period;
                }
                bus->ym_timer_b_running = 1;
            } else {
                bus->ym_timer_b_running = 0;
            }
            break;
        default: break;
    }
}

extern "C" uint16_t vdp_bus_read(void *, uint32_t addr24) {
    return gbus_read16(&g_machine.bus, addr24);
}

extern "C" void gvdp_colour_cb(void *user, int index, uint16_t colour) {
    g_machine_links.colour_cb(user, index, colour);
}

int busview_fetch8(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) return g_ram[a & 0xFFFF];
    // Reads the image itself and does not consult the battery window, even where one covers the
    // address.
    if (a < 0x400000) return g_rom[a];
    return -1;
}

// --- Z80 side -------------------------------------------------------------

uint8_t gbus_z80_read(GbusState *bus, uint16_t z) {
    if (z < 0x4000) return bus->z80_ram[z & 0x1FFF];
    if (z < 0x6000) {
        ym_timer_update(bus, now_z80());
        return bus->ym_status;
    }
    if (z < 0x8000) return 0xFF;
    // The bank supplies address bits 15 to 23. Bank $1FE starts at $FF0000, so $8123 reads work
    // RAM at $FF0123.
    uint32_t m = (bus->z80_bank * 0x8000u + (z - 0x8000u)) & 0xFFFFFF;
    if (m >= 0xA00000 && m <= 0xA01FFF) return bus->z80_ram[z & 0x1FFF];
    // A sleeping loop's counter is brought up to date only when it wakes.
    if (m >= 0xE00000 && g_idle_sleeping) idle_wake();
    if (gbus_sram_hit(bus, m)) return bus->sram[sram_index(bus, m - bus->sram_start)];
    // Banks start on even addresses, so the low bit of z also tells which half of the word holds
    // the byte; the even address is the high half.
    uint16_t w = gbus_read16(bus, m & 0xFFFFFE);
    return static_cast<uint8_t>((z & 1) ? w : w >> 8);
}

void gbus_z80_write(GbusState *bus, uint16_t z, uint8_t v) {
    if (z < 0x4000) {
        bus->z80_ram[z & 0x1FFF] = v;
        return;
    }
    if (z < 0x6000) {
        gbus_z80_ym_write_at(bus, z, v);
        return;
    }
    if (z <= 0x60FF) {
        // The nine-bit bank is shifted in one bit per write, lowest bit first, and takes nine
        // writes to replace. Bank $1FE is selected by writing 0 and then eight 1s.
        bus->z80_bank = ((bus->z80_bank >> 1) | (v & 1u) << 8) & 0x1FF;
        return;
    }
    if (z == 0x7F11) {
        g_snd_pcz = g_z80.pc;
        g_machine_links.audio_event_push(gbus_z80_stamp(), 4, v);
        return;
    }
    if (z >= 0x8000) {
        // The write may land in what a waiting loop reads.
        if (g_idle_sleeping) idle_wake();
        idle_disturb();
        gbus_write8(bus, bus->z80_bank * 0x8000u + (z - 0x8000u), v);
        return;
    }
}

extern "C" uint8_t z80_read(void *user, uint16_t address) {
    return gbus_z80_read(static_cast<GbusState *>(user), address);
}

extern "C" void z80_write(void *user, uint16_t address, uint8_t value) {
    gbus_z80_write(static_cast<GbusState *>(user), address, value);
}

extern "C" uint8_t z80_port_in(Z80Core *core, uint8_t port) {
    // Port instructions go through the same map as memory, with B as the high address byte: B =
    // $40 and port 0 read the chip status at $4000.
    return gbus_z80_read(static_cast<GbusState *>(core->user),
                         static_cast<uint16_t>(core->b << 8 | port));
}

extern "C" void z80_port_out(Z80Core *core, uint8_t port, uint8_t value) {
    gbus_z80_write(static_cast<GbusState *>(core->user), static_cast<uint16_t>(core->b << 8 | port),
                   value);
}

// --- Reset ----------------------------------------------------------------

void machine_install_z80_links() {
    g_machine.bus.vdp = &g_machine.vdp;
    Z80Core &z = g_machine.z80;
    z.read = z80_read;
    z.write = z80_write;
    z.port_in = z80_port_in;
    z.port_out = z80_port_out;
    z.user = &g_machine.bus;
}

void machine_reset() {
    // This also wipes the VDP pointer and the callbacks, so they must be installed again below
    // before the Z80 or a DMA runs. The bus starts with the Z80 held in reset and its bus not
    // requested.
    std::memset(&g_machine, 0, sizeof(g_machine));
    // VRAM has just been cleared without going through the ports, so its blocks are marked changed
    // here; otherwise the renderer could reuse lines cached from before.
    gvdp_vram_changed_all();
    g_machine_links.gvdp_hd_reset();
    s_pending_68k_stall = 0;
    GvdpState &vdp = g_machine.vdp;
    if (vdp.regs[15] == 0) vdp.regs[15] = 2;
    g_machine.bus.version = 0x80;
    machine_install_z80_links();
    Z80Core &z = g_machine.z80;
    z.sp = 0xFFFF;
    z.a = 0xFF;
    z.flags = 0xFF;
    z.int_data = 0xFF;
    vdp.dma_read = vdp_bus_read;
    vdp.dma_read_user = nullptr;
    vdp.cram_write = gvdp_colour_cb;
    vdp.cram_write_user = nullptr;
    // The Z80's registers exist twice, in g_machine.z80 and in g_z80, and both copies must start
    // with the same values.
    std::memset(&g_z80, 0, sizeof(g_z80));
    g_z80.sp = 0xFFFF;
    g_z80.a = 0xFF;
    g_z80.f = 0xFF;
    g_machine_links.z80_runtime_reset();
    g_machine_links.colour_cache_reset();
}

void z80_reset_now() {
    g_z80.pc = 0;
    g_z80.iff1 = 0;
    g_z80.iff2 = 0;
    g_z80.im = 0;
    g_z80.halted = 0;
    g_z80.ei_delay = 0;
    Z80Core &z = g_machine.z80;
    // The cleared fields are set in g_z80 first, so this copy cannot bring old ones back into the
    // core. Registers not cleared here, such as A and SP, keep their values through the reset.
    z80_regs_to_core(g_z80, z);
    z.pc = 0;
    // A pending interrupt is dropped along with the enable flags and the halt.
    z.state &= static_cast<uint8_t>(~(Z80S_IFF1 | Z80S_IFF2 | Z80S_HALTED | Z80S_INT));
    z.ei_delay = 0;
    z.im = 0;
    // Disarming makes one falling edge of the reset line give one reset; left armed, the Z80 would
    // start again from 0 at the next catch-up.
    g_machine.bus.z80_reset_armed = 0;
}
