/*
 * Checks the CRC helper, the forcing of an image's CRC and the copy into the cartridge buffer.
 */
#include <gtest/gtest.h>

#include "runtime/bus/rom_identity.h"
#include "runtime/cpu.h"
#include "tests/support/synthetic_rom.h"

using tvxq_test::SyntheticRom;

TEST(Crc32, KnownCheckValue) {
    const char *s = "123456789";
    EXPECT_EQ(tvxq_test::crc32(reinterpret_cast<const uint8_t *>(s), 9), 0xCBF43926u);
}

TEST(SyntheticRom, ForcedCrcMatchesWantedValues) {
    SyntheticRom rom;
    rom.put32(0x000000, 0x00FFFE00).put32(0x000004, 0x00000200).put_string(0x100, "SEGA GENESIS");
    for (uint32_t want :
         {0x00000000u, 0xFFFFFFFFu, 0xDEADBEEFu, 0x12345678u, g_expected_rom_crc32}) {
        // The same image is forced again each time, so the result must not depend on the last four
        // bytes left by the round before.
        rom.force_crc32(want);
        EXPECT_EQ(rom.crc(), want);
    }
    // The chosen bytes stay where they were put.
    EXPECT_EQ(rom.bytes()[0x100], 'S');
    // The long $00000200 at address 4 is stored as 00 00 02 00, so its 02 is at address 6.
    EXPECT_EQ(rom.bytes()[0x007], 0x00);
    EXPECT_EQ(rom.bytes()[0x006], 0x02);
}

TEST(SyntheticRom, InstallPlacesImageInBigEndianOrder) {
    SyntheticRom rom;
    rom.put16(0x1000, 0x4E75).put32(0x2000, 0x01020304).match_build_identity();
    rom.install();
    EXPECT_EQ(g_rom[0x1000], 0x4E);
    EXPECT_EQ(g_rom[0x1001], 0x75);
    EXPECT_EQ(g_rom[0x2003], 0x04);
    EXPECT_EQ(g_rom[SyntheticRom::kSize], 0);  // beyond the image the buffer is zero
}
