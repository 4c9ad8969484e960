#include "tests/support/synthetic_rom.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/crc32.h"
#include "runtime/bus/rom_identity.h"
#include "runtime/cpu.h"

namespace tvxq_test {

uint32_t crc32(const uint8_t *data, size_t size, uint32_t crc) {
    return base_crc32(crc, data, size);
}

SyntheticRom::SyntheticRom() : bytes_(kSize, 0) {}

SyntheticRom &SyntheticRom::put8(uint32_t addr, uint8_t v) {
    bytes_.at(addr) = v;
    return *this;
}

SyntheticRom &SyntheticRom::put16(uint32_t addr, uint16_t v) {
    put8(addr, uint8_t(v >> 8));
    return put8(addr + 1, uint8_t(v));
}

SyntheticRom &SyntheticRom::put32(uint32_t addr, uint32_t v) {
    put16(addr, uint16_t(v >> 16));
    return put16(addr + 2, uint16_t(v));
}

SyntheticRom &SyntheticRom::put_bytes(uint32_t addr, const std::vector<uint8_t> &bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) put8(uint32_t(addr + i), bytes[i]);
    return *this;
}

SyntheticRom &SyntheticRom::put_words(uint32_t addr, const std::vector<uint16_t> &words) {
    for (size_t i = 0; i < words.size(); ++i) put16(uint32_t(addr + 2 * i), words[i]);
    return *this;
}

SyntheticRom &SyntheticRom::put_string(uint32_t addr, const std::string &text) {
    for (size_t i = 0; i < text.size(); ++i) put8(uint32_t(addr + i), uint8_t(text[i]));
    return *this;
}

SyntheticRom &SyntheticRom::force_crc32(uint32_t want) {
    // Run the CRC register backwards from the wanted final value through four
    // zero-input steps; the register that must stand before the last four
    // bytes, XORed with the register after the prefix, gives those bytes.
    // t[j]: the register after byte j from a zero register, without the
    // inversions at the start and end.
    std::array<uint32_t, 256> t{};
    for (uint32_t j = 0; j < 256; ++j) {
        const uint8_t byte = uint8_t(j);
        t[j] = ~base_crc32(~0u, &byte, 1);
    }
    const size_t prefix = kSize - 4;
    uint32_t after_prefix = ~crc32(bytes_.data(), prefix);
    uint32_t reg = ~want;
    for (int step = 0; step < 4; ++step) {
        uint32_t j = 0;
        while ((t[j] >> 24) != (reg >> 24)) ++j;
        reg = ((reg ^ t[j]) << 8) | j;
    }
    uint32_t tail = reg ^ after_prefix;
    for (int i = 0; i < 4; ++i) bytes_[prefix + i] = uint8_t(tail >> (8 * i));
    return *this;
}

SyntheticRom &SyntheticRom::match_build_identity() { return force_crc32(g_expected_rom_crc32); }

uint32_t SyntheticRom::crc() const { return crc32(bytes_.data(), bytes_.size()); }

void SyntheticRom::install() const {
    std::memset(g_rom, 0, kRomBufferSize);
    std::memcpy(g_rom, bytes_.data(), bytes_.size());
}

bool SyntheticRom::write_file(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace tvxq_test
