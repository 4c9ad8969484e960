/*
 * Backs the interpreter's bus table with one heap block of bytes, read and written big-endian one
 * byte at a time. Installing allocates the block if needed and then fills g_m68k_interp_bus with
 * either counting, logging accessors or plain ones. The accessors use s_mem unchecked, so
 * flat_mem() has to run before them, as both installs ensure. Pokes and peeks bypass the log and
 * the counts. Memory, log and counts are static and outlive an uninstall.
 */
#include "tests/m68k/m68k_flat_bus.h"

#include <cstdlib>
#include <cstring>

namespace m68k_test {

static uint8_t *s_mem;
static std::vector<uint32_t> s_log;
static uint64_t s_accesses;
static uint64_t s_peeks;

// Masks each byte address on its own, so a word read at $FFFFFF takes its low byte from address 0.
static inline uint8_t rd(uint32_t a) { return s_mem[a & 0xFFFFFF]; }
static inline void wr(uint32_t a, uint8_t v) {
    // Masked before logging, which lets flat_wipe index memory with logged addresses directly.
    a &= 0xFFFFFF;
    s_mem[a] = v;
    s_log.push_back(a);
}

static uint8_t bus_read8(uint32_t a) {
    ++s_accesses;
    return rd(a);
}
static uint16_t bus_read16(uint32_t a) {
    ++s_accesses;
    return static_cast<uint16_t>((rd(a) << 8) | rd(a + 1));
}
static uint32_t bus_read32(uint32_t a) {
    ++s_accesses;
    // The casts keep a top byte of $80 or more from being shifted into the sign of an int.
    return (static_cast<uint32_t>(rd(a)) << 24) | (static_cast<uint32_t>(rd(a + 1)) << 16) |
           (static_cast<uint32_t>(rd(a + 2)) << 8) | rd(a + 3);
}
static void bus_write8(uint32_t a, uint8_t v) {
    ++s_accesses;
    wr(a, v);
}
static void bus_write16(uint32_t a, uint16_t v) {
    ++s_accesses;
    wr(a, static_cast<uint8_t>(v >> 8));
    wr(a + 1, static_cast<uint8_t>(v));
}
static void bus_write32(uint32_t a, uint32_t v) {
    // One access in the count, but four log entries, high byte first.
    ++s_accesses;
    wr(a, static_cast<uint8_t>(v >> 24));
    wr(a + 1, static_cast<uint8_t>(v >> 16));
    wr(a + 2, static_cast<uint8_t>(v >> 8));
    wr(a + 3, static_cast<uint8_t>(v));
}
static uint16_t bus_peek16(uint32_t a) {
    ++s_peeks;
    return static_cast<uint16_t>((rd(a) << 8) | rd(a + 1));
}
static int bus_fetch8(uint32_t a) { return rd(a); }
static const uint8_t *bus_code_bytes(uint32_t a, uint32_t length) {
    a &= 0xFFFFFF;
    // Null when the run would cross the top of the space, since a pointer cannot wrap: $FFFFFE
    // with length 4 ends at $1000002, past kFlatSize.
    return a + length <= kFlatSize ? s_mem + a : nullptr;
}

static uint8_t plain_read8(uint32_t a) { return rd(a); }
static uint16_t plain_read16(uint32_t a) { return static_cast<uint16_t>((rd(a) << 8) | rd(a + 1)); }
static uint32_t plain_read32(uint32_t a) {
    return (static_cast<uint32_t>(plain_read16(a)) << 16) | plain_read16(a + 2);
}
static void plain_write8(uint32_t a, uint8_t v) { s_mem[a & 0xFFFFFF] = v; }
static void plain_write16(uint32_t a, uint16_t v) {
    plain_write8(a, static_cast<uint8_t>(v >> 8));
    plain_write8(a + 1, static_cast<uint8_t>(v));
}
static void plain_write32(uint32_t a, uint32_t v) {
    plain_write16(a, static_cast<uint16_t>(v >> 16));
    plain_write16(a + 2, static_cast<uint16_t>(v));
}

uint8_t *flat_mem() {
    if (!s_mem) s_mem = static_cast<uint8_t *>(std::calloc(kFlatSize, 1));
    return s_mem;
}

void flat_bus_install() {
    flat_mem();
    g_m68k_interp_bus =
        M68kInterpBus{bus_read8,   bus_read16, bus_read32, bus_write8,     bus_write16,
                      bus_write32, bus_peek16, bus_fetch8, bus_code_bytes, nullptr};
}

void flat_bus_install_unlogged() {
    flat_mem();
    g_m68k_interp_bus =
        M68kInterpBus{plain_read8,   plain_read16, plain_read32, plain_write8,   plain_write16,
                      plain_write32, plain_read16, bus_fetch8,   bus_code_bytes, nullptr};
}

void flat_bus_uninstall() { m68k_interp_bus_reset_defaults(); }

uint8_t flat_peek8(uint32_t a) { return flat_mem()[a & 0xFFFFFF]; }
void flat_poke8(uint32_t a, uint8_t v) { flat_mem()[a & 0xFFFFFF] = v; }
void flat_poke16(uint32_t a, uint16_t v) {
    flat_poke8(a, static_cast<uint8_t>(v >> 8));
    flat_poke8(a + 1, static_cast<uint8_t>(v));
}
void flat_poke32(uint32_t a, uint32_t v) {
    flat_poke16(a, static_cast<uint16_t>(v >> 16));
    flat_poke16(a + 2, static_cast<uint16_t>(v));
}
void flat_poke_words(uint32_t a, const std::vector<uint16_t> &words) {
    for (uint16_t w : words) {
        flat_poke16(a, w);
        a += 2;
    }
}

// A live reference: later logged writes extend it and flat_wipe empties it, so copy it to keep a
// snapshot.
const std::vector<uint32_t> &flat_write_log() { return s_log; }
void flat_write_log_clear() { s_log.clear(); }
uint64_t flat_access_count() { return s_accesses; }
uint64_t flat_peek_count() { return s_peeks; }
void flat_counts_clear() { s_accesses = s_peeks = 0; }

// Poked bytes and unlogged writes must be listed in also, one address per byte; the access counts
// stay as they are.
void flat_wipe(const std::vector<uint32_t> &also) {
    uint8_t *m = flat_mem();
    for (uint32_t a : s_log) m[a] = 0;
    for (uint32_t a : also) m[a & 0xFFFFFF] = 0;
    s_log.clear();
}

}  // namespace m68k_test
