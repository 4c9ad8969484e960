// The frame helpers: the single-input filter, the frame wait, the read of
// the recorded pad and the exit that keeps a list menu open.
#include <vector>

#include "game/routines.h"
#include "runtime/guest_access.h"
#include "tests/game_menus/menus_fixture.h"

namespace game_menus {
namespace {

constexpr uint32_t kFilter = 0x015A9C, kExit = 0x017142, kPadRead = 0x017148;
constexpr uint32_t kMenuPad = 0xFFDC42;

using FrameHelpers = MenusTest;

// The filter looks at the low byte alone but acts on the whole long. With no bit or one bit set
// there, D1 passes unchanged, upper bits included (0x0000FF01 stays). With two or more, all 32
// bits are cleared: 0xFFFF00C0 has bits 6 and 7 and gives 0.
TEST_F(FrameHelpers, FilterKeepsOneBitAmongTheLowEight) {
    struct Case {
        uint32_t d1, expected;
    };
    const std::vector<Case> cases = {
        {0x00000000, 0x00000000}, {0x00000001, 0x00000001}, {0x00000002, 0x00000002},
        {0x00000010, 0x00000010}, {0x00000040, 0x00000040}, {0x00000080, 0x00000080},
        {0x00000003, 0x00000000}, {0x00000081, 0x00000000}, {0x000000FF, 0x00000000},
        {0x00000100, 0x00000100}, {0x0000FF01, 0x0000FF01}, {0xFFFF00C0, 0x00000000},
        {0xFFFFFF00, 0xFFFFFF00}, {0x00000028, 0x00000000},
    };
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r =
            GuestCall().d(0, 0x11112222).d(1, c.d1).d(2, 0x33334444).run(kFilter);
        ASSERT_TRUE(r.returned_to_slot()) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[1], c.expected) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[0], 0x11112222u) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[2], 0x33334444u) << std::hex << c.d1;
        // Nothing else changes but D1 and the flags.
        EXPECT_TRUE(changes_besides_stack(r, 1u << 1).empty())
            << std::hex << c.d1 << "\n"
            << changes_besides_stack(r, 1u << 1).text();
    }
}

// Z is bit 2 of the status register, so 0x271F becomes 0x271B. The cases with Z already clear must
// come back unchanged, and the upper byte with the interrupt mask is kept in each.
TEST_F(FrameHelpers, ExitClearsZAlone) {
    struct Case {
        uint16_t sr, expected;
    };
    const std::vector<Case> cases = {
        {0x271F, 0x271B}, {0x2704, 0x2700}, {0x2700, 0x2700}, {0x2013, 0x2013}};
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r = GuestCall().sr(c.sr).run(kExit);
        ASSERT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.SR, c.expected) << std::hex << c.sr;
    }
}

TEST_F(FrameHelpers, PadReadTakesTheRecordedPadAndKeepsD4) {
    for (uint16_t pad = 0; pad < 4; ++pad) {
        // A fresh set-up for each pad, since the check below wants exactly one recorded read.
        install_rom();
        const GuestCallResult r =
            GuestCall().ram16(kMenuPad, pad).d(4, 0x12345678).a(0, 0x00FF1234).run(kPadRead);
        ASSERT_TRUE(r.returned_to_slot());
        // The braces make a vector of one element with the value pad; parentheses would make one
        // of pad zeros.
        EXPECT_EQ(pads_read(), std::vector<uint16_t>{pad});
        EXPECT_EQ(r.after.cpu.D[4], 0x12345678u);
        // The answer has the pad number mixed in, which ties D1 to the read of that pad. D1 to D3
        // carry the results, while D4 and A0 must come back as they went in.
        EXPECT_EQ(r.after.cpu.D[1], kPadAnswer1 | pad);
        EXPECT_EQ(r.after.cpu.D[2], kPadAnswer2);
        EXPECT_EQ(r.after.cpu.D[3], kPadAnswer3);
        EXPECT_EQ(r.after.cpu.A[0], 0x00FF1234u);
    }
}

}  // namespace
}  // namespace game_menus
