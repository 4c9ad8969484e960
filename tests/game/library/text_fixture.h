// Shared set-up of the text, decoder, remap and sound-request tests: a
// synthetic image, a routine table with the routines under test and
// stand-ins for the neighbours they call by address, and readers of VRAM
// and work RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_text_test {

// Plane bases of the test layout: 64-cell planes (width shift 6).
constexpr uint16_t kPlaneA = 0xC000;
constexpr uint16_t kPlaneB = 0xE000;
constexpr uint16_t kWindow = 0xB000;

// VRAM address of cell (column, row) of a 64-cell plane at base.
constexpr uint16_t cell(uint16_t base, int column, int row) {
    return static_cast<uint16_t>(base + 2 * (column + (row << 6)));
}

uint16_t vram16(uint32_t address);
using namespace tvxq_test::ram_names;
void put_ram(uint32_t address, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ram_bytes(uint32_t address, size_t n);

// What the flush stand-in at $01C86E received, one entry per call.
struct Flush {
    uint16_t destination;
    std::vector<uint8_t> bytes;
};
extern std::vector<Flush> g_flushes;
// The text interpreter is the library's stand-in; its calls and the
// continuations' are noted in tvxq_test::stand_ins().
// Continuations reached behind an inline record (RETW target addresses).
std::vector<uint32_t> continued();

class GameText : public ::testing::Test {
protected:
    void SetUp() override;
    // Installs the image and the table; VDP auto-increment 2.
    void install();
    // Adds a continuation stand-in at address (the code behind an inline record).
    void continuation_at(uint32_t address);

    tvxq_test::SyntheticRom rom;
    tvxq_test::GuestTable table;
};

}  // namespace game_text_test
