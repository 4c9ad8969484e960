// 68000 bus and memory map, the VDP ports, the Z80 side of the bus, the
// YM2612 timers as the bus models them, the pad protocol and machine reset.
#pragma once

#include <cstdint>

#include "runtime/machine.h"

extern "C" {
extern uint16_t g_snd_pcz;  // Z80 PC of the latest chip write, $FFFF for 68000 writes
}

// 68000 side.
uint16_t gbus_read16(GbusState *bus, uint32_t address);
void gbus_write16(GbusState *bus, uint32_t address, uint16_t value);
void gbus_write8(GbusState *bus, uint32_t address, uint8_t value);
uint16_t gbus_peek16(uint32_t address);
uint8_t pad_read(GbusState *bus, int port);
void ym_timer_update(GbusState *bus, uint64_t now);
void ym_write_side_effect(GbusState *bus, int port, uint8_t value, uint64_t now);
extern "C" uint16_t vdp_bus_read(void *user, uint32_t addr24);
int busview_fetch8(uint32_t address);  // byte, or -1 outside RAM and ROM
// The VDP block's CRAM write callback installed by reset and loads: forwards
// to g_machine_links.colour_cb, so the colour model may be linked in later.
extern "C" void gvdp_colour_cb(void *user, int index, uint16_t colour);

// True when the battery RAM window is mapped and holds the 24-bit address.
bool gbus_sram_hit(const GbusState *bus, uint32_t a);

// VDP ports (24-bit addresses $C00000-$C0000F).
uint16_t gvdp_port_read(GvdpState *vdp, uint32_t a);
void gvdp_port_write(GvdpState *vdp, uint32_t a, uint16_t value);
uint16_t gvdp_port_peek(const GvdpState *vdp, uint32_t a);
uint16_t gvdp_status_value(const GvdpState *vdp);
// VRAM changes: g_vram_generation moves on with every byte a port or DMA
// write changes and with reset and image loads, and each 64-byte block keeps
// the generation of its latest change. Never reset and never saved, so a
// block whose generation is not above a value seen earlier holds the bytes
// it held then, as long as VRAM is written only those ways (the renderer's
// line cache relies on it).
constexpr int kVramBlockShift = 6;
constexpr int kVramBlocks = 0x10000 >> kVramBlockShift;
extern uint64_t g_vram_generation;
extern uint64_t g_vram_block_generation[kVramBlocks];
// Every block changed (reset, image loads).
void gvdp_vram_changed_all();

// Z80 side.
uint8_t gbus_z80_read(GbusState *bus, uint16_t address);
void gbus_z80_write(GbusState *bus, uint16_t address, uint8_t value);
extern "C" {
uint8_t z80_read(void *user, uint16_t address);
void z80_write(void *user, uint16_t address, uint8_t value);
uint8_t z80_port_in(Z80Core *core, uint8_t port);
void z80_port_out(Z80Core *core, uint8_t port, uint8_t value);
}

// Installs the host pointers an image cannot carry: the bus block's VDP
// pointer and the Z80 block's callbacks with the bus block as user.
void machine_install_z80_links();

// The console record's reset (g_machine, g_z80, the DMA stall); part of
// runtime_reset_all(), which start-up runs once before the game fiber exists.
void machine_reset();

// The Z80 reset applied when the Z80 is about to run with its reset armed.
void z80_reset_now();
