/*
 * Copies a cartridge image into g_rom and, where its header declares battery RAM, sets up the save
 * RAM window in g_machine.bus, which cartridge_sram_window later hands out as a pointer into that
 * state.
 */
#include "runtime/cartridge.h"

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {

// Cartridge header fields of the battery RAM declaration.
constexpr uint32_t kHeaderSramTag = 0x1B0;    // "RA"
constexpr uint32_t kHeaderSramStart = 0x1B4;  // first byte address
constexpr uint32_t kHeaderSramEnd = 0x1B8;    // last byte address
constexpr uint32_t kRomTop = 0x1FFFFF;        // last address of a 2 MiB image

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

int machine_load_cartridge(const uint8_t *bytes, size_t size) {
    if (!bytes || size > kRomBufferSize) return 0;
    std::memcpy(g_rom, bytes, size);
    // Clears the rest of the buffer, so nothing of a longer image loaded before stays behind a
    // shorter one.
    std::memset(g_rom + size, 0, kRomBufferSize - size);
    if (size < kHeaderSramEnd + 4) return 1;
    if (g_rom[kHeaderSramTag] != 'R' || g_rom[kHeaderSramTag + 1] != 'A') return 1;
    // The start is rounded down to an even address: $200001 to $203FFF gives the window
    // $200000-$203FFF, $4000 bytes.
    uint32_t start = be32(g_rom + kHeaderSramStart) & ~1u;
    uint32_t end = be32(g_rom + kHeaderSramEnd);
    GbusState &b = g_machine.bus;
    if (start < end && end - start + 1 <= sizeof b.sram) {
        b.sram_present = 1;
        b.sram_enabled = 1;
        b.sram_start = start;
        b.sram_end = end;
        b.sram_size = end - start + 1;
        b.sram_beyond_rom = start > kRomTop;
    }
    return 1;
}

bool cartridge_sram_window(uint8_t **bytes, uint32_t *size) {
    GbusState &b = g_machine.bus;
    if (!b.sram_enabled || !b.sram_size || b.sram_size > sizeof b.sram) return false;
    *bytes = b.sram;
    *size = b.sram_size;
    return true;
}
