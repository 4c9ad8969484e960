// Shared set-up for the tests of the field scene build and its layers: a
// synthetic cartridge whose unbuilt callees are bare returns for the floor,
// stand-in writers that append tagged sprites as the game's writers do, and
// readers of the sprite list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"

namespace game_display_b {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

inline uint16_t rd16(const std::vector<uint8_t> &ram, uint32_t a) {
    return static_cast<uint16_t>(ram[a & 0xFFFF] << 8 | ram[(a + 1) & 0xFFFF]);
}
inline uint8_t rd8(const std::vector<uint8_t> &ram, uint32_t a) { return ram[a & 0xFFFF]; }

struct Sprite {
    uint16_t y;
    uint8_t size, link;
    uint16_t tile, x;
    bool operator==(const Sprite &) const = default;
};
void PrintTo(const Sprite &s, std::ostream *os);
Sprite sprite_at(const std::vector<uint8_t> &ram, int index);

// One call a stand-in saw: the registers at its entry. The stand-ins note
// their calls in tvxq_test::stand_ins().
using StubCall = tvxq_test::StandInCall;
inline std::vector<StubCall> &stub_calls() { return tvxq_test::stand_ins().calls; }

// Stand-in for a sprite layer or writer: appends one sprite at A6 with the
// y D1, size 0, link D6, tile word = the layer's tag and x D0, unless D6 is
// above 80; D0-D5 and A0-A5 stay.
void stub_tagged_sprite(uint32_t address, uint16_t tag);
template <uint32_t A, uint16_t Tag>
void tagged() {
    stub_tagged_sprite(A, Tag);
}

// Stand-in that only notes its call and returns.
void stub_recorded(uint32_t address);
template <uint32_t A>
void recorded() {
    stub_recorded(A);
}

// Stand-in for the list end: the game's end of a sprite list.
void stub_list_end();

// What a call changed in work RAM (the guest stack left out), the VDP
// memories and the registers of regs (bit i: D0-D7, A0-A6), flags aside.
tvxq_test::GuestDiff changed(const GuestCallResult &r, uint32_t regs = 0x7FFF);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ and the table again (after a test changed the image).
    void install();

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace game_display_b
