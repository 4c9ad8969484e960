// Builder of synthetic 2 MiB cartridge images for tests. The real image is
// the user's and never enters the repository.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvxq_test {

uint32_t crc32(const uint8_t *data, size_t size, uint32_t crc = 0);

class SyntheticRom {
public:
    static constexpr size_t kSize = 0x200000;

    SyntheticRom();

    SyntheticRom &put8(uint32_t addr, uint8_t v);
    SyntheticRom &put16(uint32_t addr, uint16_t v);  // big-endian, as the 68000 sees it
    SyntheticRom &put32(uint32_t addr, uint32_t v);
    SyntheticRom &put_bytes(uint32_t addr, const std::vector<uint8_t> &bytes);
    // 68000 code as a list of words starting at addr.
    SyntheticRom &put_words(uint32_t addr, const std::vector<uint16_t> &words);
    SyntheticRom &put_string(uint32_t addr, const std::string &text);

    // Sets the last four bytes so that the CRC-32 of the whole image is crc.
    SyntheticRom &force_crc32(uint32_t crc);
    // Forces the CRC-32 to the build's expected constant.
    SyntheticRom &match_build_identity();

    uint32_t crc() const;
    const std::vector<uint8_t> &bytes() const { return bytes_; }
    std::vector<uint8_t> &bytes() { return bytes_; }

    // Copies the image into g_rom (the rest of the 4 MiB buffer is cleared).
    void install() const;
    // Writes the image to a file; returns false on failure.
    bool write_file(const std::string &path) const;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace tvxq_test
