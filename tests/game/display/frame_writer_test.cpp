// The frame-record sprite writers: pieces to sprite entries, the toggles
// and the tile base, the full table, the refused empty frame and the twin's
// rule against x = 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

constexpr uint32_t kRecord = 0x0A0000;
// The offset table follows the eight-byte record head; SetUp stores this distance at kRecord + 4.
constexpr uint32_t kT = kRecord + 8;

// Fields in memory order, eight bytes per piece. attr is the high byte of the last word, and its
// top five bits are the ones a frame word toggles.
struct Piece {
    int16_t x, y;
    uint16_t tile;
    uint8_t attr, size;
};
// Frame 1: three pieces; frame 2: none (two equal offsets); frame 3: one.
const std::array<Piece, 4> kPieces = {{
    {16, -8, 0x0010, 0x08, 0x05},
    {-16, 0, 0x0020, 0x00, 0x0A},
    {0, 16, 0x07F0, 0x60, 0x00},
    {16, 0, 0x0001, 0x00, 0x00},
}};

using Entry = std::array<uint16_t, 4>;  // y, size and link, tile, x

class FrameWriter : public DisplayTest {
protected:
    // Does not call the base SetUp: the record has to be in rom_ before install_rom runs, and
    // install_rom does the rest.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(kRecord + 4, 8);
        // Frame n spans offsets n - 1 to n: 24 bytes, then 0, then 8.
        rom_.put_words(kT, {8, 32, 32, 40});
        for (size_t i = 0; i < kPieces.size(); ++i) {
            const Piece &p = kPieces[i];
            const uint32_t a = kT + 8 + 8 * static_cast<uint32_t>(i);
            rom_.put16(a, static_cast<uint16_t>(p.x)).put16(a + 2, static_cast<uint16_t>(p.y));
            rom_.put16(a + 4, p.tile).put8(a + 6, p.attr).put8(a + 7, p.size);
        }
        install_rom();
    }
    // n counts from 0, while D6 and the link bytes count from 1, so a write with D6 = 10 lands in
    // entry(9).
    static Entry entry(uint32_t n) {
        const uint32_t a = ram::kSpriteTable + 8 * n;
        return {peek16(a), peek16(a + 2), peek16(a + 4), peek16(a + 6)};
    }
    // Fills the upper register halves with patterns, so that a routine which fails to restore a
    // full long is noticed.
    static GuestCallResult write(RecompRoutine routine, uint32_t address, uint16_t d6,
                                 uint16_t frame, uint16_t x = 200, uint16_t y = 150,
                                 uint16_t base = 0x0100) {
        return GuestCall()
            .d(0, 0xAAAA0000u | x)
            .d(1, 0xBBBB0000u | y)
            .d(2, 0xCCCC0000u | frame)
            .d(3, 0x33333333)
            .d(4, 0xDDDD0000u | base)
            .d(5, 0x55555555)
            .d(6, d6)
            .d(7, 0x77777777)
            .a(0, kRecord)
            .a(6, ram::kSpriteTable + 8u * (d6 - 1u))
            .run(address, routine);
    }
};

// D6 and A6 are left out because the writers return the advanced list position in them.
void expect_saved(const GuestCallResult &r) {
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
    EXPECT_EQ(r.after.cpu.D[7], r.before.cpu.D[7]);
    EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(FrameWriter, ThreePiecesBecomeThreeLinkedEntries) {
    const GuestCallResult r = write(func_0231B8, 0x0231B8, 10, 1);
    // The y is 150 - 8 and the x 200 + 16; $050A is size 5 with link 10, the value of D6 on entry.
    EXPECT_EQ(entry(9), (Entry{142, 0x050A, 0x0800 + 0x0010 + 0x0100, 216}));
    EXPECT_EQ(entry(10), (Entry{150, 0x0A0B, 0x0020 + 0x0100, 184}));
    EXPECT_EQ(entry(11), (Entry{166, 0x000C, 0x6000 + 0x07F0 + 0x0100, 200}));
    EXPECT_EQ(r.after.cpu.D[6], 13u);
    EXPECT_EQ(r.after.cpu.A[6], ram::kSpriteTable + 8u * 12);
    expect_saved(r);
}

struct ToggleCase {
    const char *name;
    uint16_t frame, base;
    std::array<uint16_t, 3> tiles;
};

// Toggles are XORed, so $0800 clears the first piece's flip and sets the second's. The base is
// added afterwards and can carry: $6000 + $07F0 + $0010 = $6800.
TEST_F(FrameWriter, TogglesAndTileBaseChangeOnlyTheTileWord) {
    const std::vector<ToggleCase> cases = {
        {"horizontal flip toggle", 0x0801, 0x0000, {0x0010, 0x0820, 0x6FF0}},
        {"palette toggle", 0x2001, 0x0000, {0x2810, 0x2020, 0x47F0}},
        {"a tile base carrying into the flip bit", 0x0001, 0x0010, {0x0820, 0x0030, 0x6800}},
    };
    for (const ToggleCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        const GuestCallResult r = write(func_0231B8, 0x0231B8, 1, c.frame, 200, 150, c.base);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(entry(i)[2], c.tiles[i]) << i;
        EXPECT_EQ(entry(0)[3], 216) << "offsets are used unchanged";
        EXPECT_EQ(r.after.cpu.D[6], 4u);
    }
}

struct LimitCase {
    const char *name;
    uint16_t d6, frame;
    uint16_t d6_after;
    uint32_t written;
};

// With D6 = 80 only the first of three pieces fits, and D6 ends at 81. From 81 upwards the writer
// returns before touching anything.
TEST_F(FrameWriter, StopsAtTheFullTableAndRefusesAnEmptyFrame) {
    const std::vector<LimitCase> cases = {
        {"80 on entry: one piece", 80, 1, 81, 1},
        {"81 on entry: nothing", 81, 1, 81, 0},
        {"beyond the table: nothing", 85, 1, 85, 0},
        {"a frame without pieces", 5, 2, 5, 0},
        {"a single piece", 5, 3, 6, 1},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        const GuestCallResult r = write(func_0231B8, 0x0231B8, c.d6, c.frame);
        EXPECT_EQ(r.after.cpu.D[6], c.d6_after);
        EXPECT_EQ(r.after.cpu.A[6], ram::kSpriteTable + 8u * (c.d6 - 1u + c.written));
        // Entries may contain zero bytes, so this tally tells only whether something was written,
        // not how much. It needs the table to be zero beforehand.
        uint32_t touched = 0;
        for (uint32_t a = ram::kSpriteTable; a < ram::kSpriteTableWords; ++a)
            touched += peek8(a) != 0;
        EXPECT_EQ(touched != 0, c.written != 0);
        if (c.written) {
            EXPECT_EQ(entry(c.d6 - 1u)[1] & 0xFF, c.d6 & 0xFF);
        }
        expect_saved(r);
    }
}

// The twin writer never leaves a sprite at an x whose bits 8-0 are zero.
TEST_F(FrameWriter, TwinWriterMovesZeroXToOne) {
    struct Case {
        uint16_t origin_x, entry_x;
    };
    // Frame 3 has a single piece at x = 16. $FFF0 + 16 wraps to 0 and $01F0 + 16 is $0200, whose
    // low nine bits are zero, so both become 1; the other two sums are stored unchanged.
    for (const Case &c : {Case{0xFFF0, 1}, Case{0x01F0, 1}, Case{0x0100, 0x0110}, Case{0, 16}}) {
        SCOPED_TRACE(c.origin_x);
        tvxq_test::guest_reset();
        const GuestCallResult r = write(func_023218, 0x023218, 3, 3, c.origin_x);
        EXPECT_EQ(entry(2)[3], c.entry_x);
        EXPECT_EQ(r.after.cpu.D[6], 4u);
        expect_saved(r);
    }
    // The first writer keeps the zero.
    tvxq_test::guest_reset();
    write(func_0231B8, 0x0231B8, 3, 3, 0xFFF0);
    EXPECT_EQ(entry(2)[3], 0);
}

}  // namespace
}  // namespace game_display
