// The cartridge image in g_rom and the battery RAM window its header declares.
#include <cstring>
#include <vector>

#include "runtime/bus/cartridge.h"
#include "runtime_fixture.h"

namespace {

using rt_test::RuntimeTest;

// Builds 2 MiB cartridge images in memory, loads them with machine_load_cartridge and checks what
// ends up in g_rom and in the bus's battery RAM fields. The header bytes at 0x1B0 to 0x1BB decide
// whether a window exists, so the window tests vary or reuse those, while the later tests vary the
// image size and the buffer's earlier contents. The state is global, so a load has to come before
// the window is queried.
std::vector<uint8_t> image_with_header(const char tag[2], uint32_t start, uint32_t end) {
    std::vector<uint8_t> rom(0x200000, 0x4E);
    rom[0x1B0] = uint8_t(tag[0]);
    rom[0x1B1] = uint8_t(tag[1]);
    for (int i = 0; i < 4; i++) {
        // Both addresses are stored high byte first: 0x200001 becomes 00 20 00 01 at 0x1B4.
        rom[0x1B4 + i] = uint8_t(start >> (24 - 8 * i));
        rom[0x1B8 + i] = uint8_t(end >> (24 - 8 * i));
    }
    return rom;
}

class Cartridge : public RuntimeTest {};

TEST_F(Cartridge, HeaderDeclaresTheBatteryWindow) {
    struct Case {
        const char *what;
        const char tag[2];
        uint32_t start, end;
        bool mapped;
        // An odd start is rounded down to even and the end is inclusive: 0x200001 to 0x203FFF
        // gives 0x203FFF - 0x200000 + 1 = 0x4000 bytes.
        uint32_t window_start, size;
        bool beyond_rom;
    };
    const Case cases[] = {
        {"odd start above the ROM", {'R', 'A'}, 0x200001, 0x203FFF, true, 0x200000, 0x4000, true},
        {"inside the ROM area", {'R', 'A'}, 0x1F0000, 0x1F00FF, true, 0x1F0000, 0x100, false},
        {"no RA tag", {'R', 'B'}, 0x200001, 0x203FFF, false, 0, 0, false},
        {"end before start", {'R', 'A'}, 0x203FFF, 0x200001, false, 0, 0, false},
        {"more than 16 KiB", {'R', 'A'}, 0x200000, 0x204000, false, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rt_test::reset_runtime();
        std::vector<uint8_t> rom = image_with_header(c.tag, c.start, c.end);
        ASSERT_EQ(machine_load_cartridge(rom.data(), rom.size()), 1);
        EXPECT_EQ(g_rom[0x1B0], uint8_t(c.tag[0]));
        EXPECT_EQ(g_rom[0x1FFFFF], 0x4E);
        const GbusState &b = g_machine.bus;
        uint8_t *bytes = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(cartridge_sram_window(&bytes, &size), c.mapped);
        EXPECT_EQ(b.sram_present, c.mapped ? 1 : 0);
        // The remaining checks need a window; the zeros in the unmapped rows are never compared.
        if (!c.mapped) continue;
        EXPECT_EQ(bytes, b.sram);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(b.sram_start, c.window_start);
        EXPECT_EQ(b.sram_end, c.end);
        EXPECT_EQ(b.sram_beyond_rom, c.beyond_rom ? 1 : 0);
    }
}

TEST_F(Cartridge, ASwitchedOffWindowIsNoWindow) {
    std::vector<uint8_t> rom = image_with_header("RA", 0x200001, 0x203FFF);
    machine_load_cartridge(rom.data(), rom.size());
    // This header does map a window in the test above, so only this write can make the query fail.
    gbus_write8(&g_machine.bus, 0xA130F1, 0);
    uint8_t *bytes;
    uint32_t size;
    EXPECT_FALSE(cartridge_sram_window(&bytes, &size));
}

// Whatever the buffer held beyond the image (bytes of a larger image loaded
// before) is cleared, for tails that start and end anywhere in a page.
TEST_F(Cartridge, TheBufferBeyondTheImageIsCleared) {
    const size_t sizes[] = {0x200000, 0x200001, 0x1FFFFF, 0x123457, 1,
                            0x3FF000, 0x3FFFFF, 4095,     4097,     0x400000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        for (size_t held : {size_t(0), size_t(7), size_t(4096), kRomBufferSize - 1}) {
            std::memset(g_rom, 0, kRomBufferSize);
            if (held < kRomBufferSize) g_rom[held] = 0x5A;  // left from an earlier image
            // Set on every pass, so the clearing has to reach the very end of the buffer, not just
            // the page where the image stops.
            g_rom[kRomBufferSize - 1] = 0xA5;
            std::vector<uint8_t> rom(size, 0x4E);
            ASSERT_EQ(machine_load_cartridge(rom.data(), rom.size()), 1);
            // Mismatches are counted so that a failure prints one number instead of one message
            // per byte.
            size_t wrong = 0;
            for (size_t i = 0; i < kRomBufferSize; i++) wrong += g_rom[i] != (i < size ? 0x4E : 0);
            EXPECT_EQ(wrong, 0u) << "held at " << held;
        }
    }
}

TEST_F(Cartridge, AnImageLargerThanTheRomBufferChangesNothing) {
    std::vector<uint8_t> rom(kRomBufferSize + 1, 0x11);
    // Differs from the image's 0x11, so a copy begun before the size was refused would show.
    g_rom[0] = 0x22;
    EXPECT_EQ(machine_load_cartridge(rom.data(), rom.size()), 0);
    EXPECT_EQ(g_rom[0], 0x22);
}

}  // namespace
