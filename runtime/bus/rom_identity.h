// Identity of the one cartridge image the recompiled code was built for.
#pragma once

#include <cstdint>

// CRC-32 (IEEE 802.3, reflected) the cartridge image must have; a build
// setting, see the README.
extern const uint32_t g_expected_rom_crc32;
