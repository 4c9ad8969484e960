// The cartridge as the machine sees it: the image in g_rom and the battery
// RAM window its header declares.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the image into g_rom (the rest of the ROM buffer is cleared) and
// maps the battery RAM window the header declares: bytes $1B0-$1B1 "RA",
// start at $1B4 (bit 0 cleared) and inclusive end at $1B8, both big-endian;
// a window is mapped only when start < end and it holds at most 16 KiB. A
// header without one leaves the bus without a window. Returns 0 when the
// image does not fit the ROM buffer (nothing is changed then), else 1.
int machine_load_cartridge(const uint8_t *bytes, size_t size);

// The mapped battery RAM window's bytes and size; false when the cartridge
// has none (or the window is switched off).
bool cartridge_sram_window(uint8_t **bytes, uint32_t *size);
