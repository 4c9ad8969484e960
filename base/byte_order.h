// Little-endian stores and loads: the byte order of every layout this
// program writes (state files and places, the sound chips' blocks, WAV
// headers, archives), whatever the host's. A compiler turns each into one
// load or store on a little-endian host.
#pragma once

#include <cstdint>
#include <vector>

namespace le {

inline void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void put64(uint8_t *p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get64(const uint8_t *p) { return get32(p) | (uint64_t(get32(p + 4)) << 32); }

// The same stores at the end of a growing buffer.
inline void append16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void append32(std::vector<uint8_t> &out, uint32_t v) {
    append16(out, uint16_t(v));
    append16(out, uint16_t(v >> 16));
}

}  // namespace le
