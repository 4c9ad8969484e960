// Shared set-up of the front-end tests: a synthetic image, the game's own
// routine table with native stand-ins for the neighbours these routines call
// that are not native yet (the frame wait, the text interpreter, the panel
// sprites, the field-picture choice, the side tests and the point totals),
// and readers of work RAM and VRAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"

namespace frontend_test {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

inline uint16_t rd16(const std::vector<uint8_t> &ram, uint32_t a) {
    return static_cast<uint16_t>(ram[a & 0xFFFF] << 8 | ram[(a + 1) & 0xFFFF]);
}
inline uint32_t rd32(const std::vector<uint8_t> &ram, uint32_t a) {
    return static_cast<uint32_t>(rd16(ram, a)) << 16 | rd16(ram, a + 2);
}
inline uint8_t rd8(const std::vector<uint8_t> &ram, uint32_t a) { return ram[a & 0xFFFF]; }
inline uint16_t vram16(const std::vector<uint8_t> &vram, uint32_t a) {
    return static_cast<uint16_t>(vram[a & 0xFFFF] << 8 | vram[(a + 1) & 0xFFFF]);
}

// The stand-ins note their calls in stand_ins(): the address, the
// registers at entry, frame_counter then and, for the text interpreter, the
// characters the record printed (its cursor commands left out).
using tvxq_test::stand_ins;
using Seen = tvxq_test::StandInCall;
using tvxq_test::library_stand_in::kTextInterpreter;
constexpr uint32_t kFrameWait = 0x01715A;

// What the stand-ins do.
struct Neighbours {
    // Called by the frame-wait stand-in at every frame it lets pass, with
    // the new frame_counter value: a test sets pads or state here.
    std::function<void(uint16_t)> on_frame;
    uint32_t field_picture = 0x18B0E8;  // what the field-picture choice returns
};
extern Neighbours g_seen;

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ again with the table (after a test changed the image).
    void install();
    // Sets the four current pad bytes.
    static void pads(uint8_t p0, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0);

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

// An 8-byte inline string_record that prints nothing: a length word 8 and
// six command bytes of the interpreter stand-in's no-op.
void put_blank_text(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t length = 8);
// A picture_resource at r: palette at r + 12 (colours $0100 * line + c), a
// width x height map at r + 140 whose cell i is first_cell + i, a tile
// descriptor of tiles raw tiles (pixel bytes = tile index + 1).
void put_picture(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t width, uint16_t height,
                 uint16_t tiles, uint16_t first_cell = 0x0100);

// n raw tiles of pixel bytes $11 behind a count word at at.
void put_tiles(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t n);
// What the front-end screen set-up reads: its layout block, the panel (3
// tiles), border (2) and font (4) tile sets, blank inline texts but the
// second, which puts the cursor at (0, 0), the field picture at $18B0E8
// (1 tile), the four fixed pictures (1, 2, 3 and 4 tiles) and team 1's
// colour $0642.
void put_front_end_screen(tvxq_test::SyntheticRom &rom);

}  // namespace frontend_test
