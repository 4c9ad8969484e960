// Direct readers and writers of work RAM for tests: big-endian words and
// longs at a guest address, the address taken modulo the 64 KiB of work RAM
// (so $FFxxxx and its mirrors name the same bytes). They go around the bus:
// no access is logged and no device sees them.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"

namespace tvxq_test {

inline uint8_t peek8(uint32_t a) { return g_ram[a & 0xFFFF]; }
inline uint16_t peek16(uint32_t a) {
    return static_cast<uint16_t>(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
}
inline uint32_t peek32(uint32_t a) { return uint32_t(peek16(a)) << 16 | peek16(a + 2); }
inline void poke8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
inline void poke16(uint32_t a, uint16_t w) {
    g_ram[a & 0xFFFF] = static_cast<uint8_t>(w >> 8);
    g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(w);
}
inline void poke32(uint32_t a, uint32_t v) {
    poke16(a, static_cast<uint16_t>(v >> 16));
    poke16(a + 2, static_cast<uint16_t>(v));
}

// The short names the game fixtures read and write by, the same functions,
// taken into a fixture's namespace by `using namespace tvxq_test::ram_names;`.
namespace ram_names {
inline constexpr auto &r8 = peek8;
inline constexpr auto &r16 = peek16;
inline constexpr auto &r32 = peek32;
inline constexpr auto &w8 = poke8;
inline constexpr auto &w16 = poke16;
inline constexpr auto &w32 = poke32;
}  // namespace ram_names

}  // namespace tvxq_test
