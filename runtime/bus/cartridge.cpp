#include "runtime/bus/cartridge.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {

// Cartridge header fields of the battery RAM declaration.
constexpr uint32_t kHeaderSramTag = 0x1B0;    // "RA"
constexpr uint32_t kHeaderSramStart = 0x1B4;  // first byte address
constexpr uint32_t kHeaderSramEnd = 0x1B8;    // last byte address
constexpr uint32_t kRomTop = 0x1FFFFF;        // last address of a 2 MiB image

#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
constexpr int kPopulateRead = MADV_POPULATE_READ;
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateRead = -1;
constexpr int kPopulateWrite = -1;
#endif

// Maps the whole pages inside [p, p + n) in one call (populating them, for
// reading or for writing) instead of one fault per page on first touch. Only
// advice: the contents are the same either way, and a system without it
// faults them in as before.
void advise_pages(uint8_t *p, size_t n, int advice) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t a = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t e = (uintptr_t(p) + n) & ~(page - 1);
    if (advice >= 0 && page && e > a) ::madvise(reinterpret_cast<void *>(a), e - a, advice);
}

// Clears [p, p + n) block by block where a block is not zero already, so
// that memory never written (a fresh process's buffer) stays unwritten.
void clear_where_set(uint8_t *p, size_t n) {
    static const uint8_t k_zero[4096] = {};
    for (size_t at = 0; at < n; at += sizeof k_zero) {
        const size_t len = n - at < sizeof k_zero ? n - at : sizeof k_zero;
        if (std::memcmp(p + at, k_zero, len) != 0) std::memset(p + at, 0, len);
    }
}

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

int machine_load_cartridge(const uint8_t *bytes, size_t size) {
    if (!bytes || size > kRomBufferSize) return 0;
    advise_pages(g_rom, size, kPopulateWrite);
    std::memcpy(g_rom, bytes, size);
    advise_pages(g_rom + size, kRomBufferSize - size, kPopulateRead);
    clear_where_set(g_rom + size, kRomBufferSize - size);
    if (size < kHeaderSramEnd + 4) return 1;
    if (g_rom[kHeaderSramTag] != 'R' || g_rom[kHeaderSramTag + 1] != 'A') return 1;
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
