// The animated sprite band and the condition icon: band frames and
// positions, the icon row by wind and field condition, and the text cursor
// kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// Runs the band routine with doubles for sprite output, inline text and window drawing, and checks
// what those doubles were handed. The fixture installs a small image and the routine table, and
// run seeds the position, frame counter, wind and condition. The doubles append to file-wide
// lists, which SetUp clears and the looping tests clear again before each run. The text double
// also spoils the cursor words, so that cursor_kept can tell whether the routine restored them.
struct Sprite {
    int16_t x, y;
    uint16_t frame, base;
    uint32_t set;
    bool operator==(const Sprite &) const = default;
};
struct Icon {
    uint32_t map, palette, tiles;
    uint16_t column, row, width, height, base, palettes;
    bool operator==(const Icon &) const = default;
};
std::vector<Sprite> s_sprites;
std::vector<Icon> s_icons;
int s_texts = 0;

// Keeps the contract the band relies on: each sprite raises the count in D6 by one and moves A6 on
// by the 8 bytes of a table entry. The frame is compared by its low 11 bits alone.
void add_frame() {
    auto w = [](int r) { return static_cast<uint16_t>(g_cpu.D[r]); };
    s_sprites.push_back({static_cast<int16_t>(w(0)), static_cast<int16_t>(w(1)),
                         static_cast<uint16_t>(w(2) & 0x7FF), w(4), g_cpu.A[0] & 0xFFFFFF});
    g_cpu.D[6] += 1;
    g_cpu.A[6] += 8;
    recomp_rts();
}
// The inline text moves the cursor and returns behind its record.
void inline_text() {
    ++s_texts;
    // The return address on the stack points at the record, whose first word is its length
    // including that word. Replacing it with address plus length makes the RTS land behind the
    // text.
    const uint32_t at = m68k_read32(g_cpu.A[7]);
    for (uint32_t i = 0; i < 10; i += 2) m68k_write16(ram::kCursorColumn + i, 0x0E0E);
    m68k_write32(g_cpu.A[7], at + m68k_read16(at));
    recomp_rts();
}
void draw_window() {
    auto w = [](int r) { return static_cast<uint16_t>(g_cpu.D[r]); };
    s_icons.push_back({g_cpu.A[1] & 0xFFFFFF, g_cpu.A[0] & 0xFFFFFF, g_cpu.A[2] & 0xFFFFFF, w(0),
                       w(1), w(2), w(3), w(4), w(5)});
    recomp_rts();
}

class Band : public ::testing::Test {
protected:
    void SetUp() override {
        // Length of the inline record: 0x014AC6 + 8 = 0x014ACE, where the routine resumes and
        // which is therefore registered in the table below.
        rom_.put16(0x014AC6, 8);
        // Offsets from the picture's own start: the palette lies at +0x40 and the map at +0x80.
        rom_.put32(rom::kIconPicture, 0x40).put32(rom::kIconPicture + 4, 0x80);
        const uint8_t rows[] = {0, 6, 12, 18, 24};
        for (uint32_t c = 0; c < 5; ++c) rom_.put8(0x014B3C + c, rows[c]);
        rom_.install();
        tvxq_test::guest_reset();
        table_.add(0x014A42, func_014A42).add(0x014ACE, func_014ACE).add(0x014B26, func_014B26);
        table_.add(0x0231B8, add_frame).add(0x01CCD4, inline_text).add(0x01C79C, draw_window);
        table_.install();
        s_sprites.clear();
        s_icons.clear();
        s_texts = 0;
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    GuestCallResult run(int16_t x, uint16_t frames, int16_t wind, uint16_t condition) {
        GuestCall call;
        for (uint32_t i = 0; i < 10; i += 2)
            call.ram16(ram::kCursorColumn + i, static_cast<uint16_t>(0x100 + i));
        // A negative position is passed as a bare word, so -400 arrives as 0x0000FE70. The 0x5555
        // in D5 must not reach the window call, which is expected to get 0 there.
        return call.d(0, static_cast<uint16_t>(x))
            .d(5, 0x5555)
            .d(6, 1)
            .a(6, ram::kSpriteTable)
            .ram16(ram::kFrameCounter, frames)
            .ram16(ram::kWindPanelTileBase, 0x0400)
            .ram16(ram::kWindPictureTileBase, 0x0500)
            .ram16(ram::kWind, static_cast<uint16_t>(wind))
            .ram16(ram::kFieldCondition, condition)
            .run(0x014A42, func_014A42);
    }
    static void cursor_kept() {
        for (uint32_t i = 0; i < 10; i += 2)
            EXPECT_EQ(m68k_read16(ram::kCursorColumn + i), 0x100 + i) << "cursor word " << i;
    }
    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

TEST_F(Band, RowsAtRest) {
    const GuestCallResult r = run(0, 0, -1, 0);
    EXPECT_TRUE(r.returned_to_slot());
    ASSERT_EQ(s_sprites.size(), 44u);
    std::vector<Sprite> want;
    // Rows start 8 further left each time and step by 48 up to 439. Rows 0 to 3 hold 7 sprites and
    // rows 4 and 5 hold 8, giving the 44 expected above.
    for (int row = 0; row < 6; ++row)
        for (int x = 128 - 8 * row; x <= 439; x += 48)
            want.push_back({static_cast<int16_t>(x), static_cast<int16_t>(128 + 16 * row), 1,
                            0x0400, 0x17CC9C});
    EXPECT_EQ(s_sprites, want);
    // The count started at 1, so 44 sprites leave 45.
    EXPECT_EQ(r.after.cpu.D[6], 45u);
    EXPECT_EQ(r.after.cpu.A[6], 0xFFE3DCu + 44 * 8);
    // A wind of -1 draws neither text nor icon.
    EXPECT_EQ(s_texts, 0);
    EXPECT_TRUE(s_icons.empty());
    cursor_kept();
}

TEST_F(Band, FramesAndOffsets) {
    struct Row {
        int16_t x;
        uint16_t frames, frame;
        // The frame is the counter / 8 modulo 6, plus 1. The first x is 128 - x, raised in steps
        // of 48 until it reaches 82: 46 gives 82, 47 gives 81 and so 129, 200 gives -72 and so
        // 120. A 0 here marks an empty band, as for -400, where 528 is past 439.
        int16_t first_x;  // of row 0
    } rows[] = {{0, 7, 1, 128},   {0, 8, 2, 128}, {0, 47, 6, 128}, {0, 48, 1, 128},
                {200, 0, 1, 120}, {46, 0, 1, 82}, {47, 0, 1, 129}, {-400, 0, 1, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "x " << row.x << " frames " << row.frames);
        s_sprites.clear();
        run(row.x, row.frames, -1, 0);
        if (row.first_x == 0) {
            EXPECT_TRUE(s_sprites.empty());  // every row starts right of the screen
            continue;
        }
        ASSERT_FALSE(s_sprites.empty());
        EXPECT_EQ(s_sprites[0].x, row.first_x);
        EXPECT_EQ(s_sprites[0].y, 128);
        for (const Sprite &s : s_sprites) {
            EXPECT_EQ(s.frame, row.frame);
            EXPECT_GE(s.x, 82);
            EXPECT_LE(s.x, 439);
        }
    }
}

// The icon row: frame counter / 8 modulo 3, plus 3 unless the wind word is
// 3 or 5, plus the condition's table byte.
TEST_F(Band, IconRowByWindAndCondition) {
    struct Row {
        int16_t wind;
        uint16_t condition, frames, row;
    } rows[] = {{3, 0, 0, 0},  {5, 2, 8, 13},  {0, 0, 0, 3},      {1, 4, 16, 29},
                {7, 1, 24, 9}, {3, 3, 23, 20}, {0x7FFF, 0, 40, 5}};
    // Wind 5, condition 2 and counter 8 give 1 + 0 + 12 = 13; wind 1, condition 4 and counter 16
    // give 2 + 3 + 24 = 29.
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "wind " << row.wind << " condition " << row.condition);
        s_icons.clear();
        s_texts = 0;
        const GuestCallResult r = run(0, row.frames, row.wind, row.condition);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(s_texts, 1);
        EXPECT_EQ(s_icons, (std::vector<Icon>{{rom::kIconPicture + 0x80, rom::kIconPicture + 0x40,
                                               0x000074, 0, row.row, 6, 1, 0x0500, 0}}));
        cursor_kept();
    }
}

}  // namespace
