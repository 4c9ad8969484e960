// The fixed scenery, with a stand-in projection: x = across + 128,
// y = along - scroll + 100, size step 2, off screen from across 1000; it
// notes the reversed-view flag it saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

constexpr uint32_t kList = 0x0A86C0;  // first entry tested
constexpr uint32_t kT = 0x0AA400;
constexpr uint16_t kScroll = 100;
constexpr uint16_t kTileBase = 0x0300;

std::vector<uint8_t> g_flags_seen;

void project_stand_in() {
    g_flags_seen.push_back(static_cast<uint8_t>(m68k_read8(ram::kViewFlags)));
    const int16_t across = static_cast<int16_t>(g_cpu.D[0]);
    const int16_t along = static_cast<int16_t>(g_cpu.D[1]);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | static_cast<uint16_t>(across + 128);
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) |
                 (across >= 1000 ? 20000 : static_cast<uint16_t>(along - kScroll + 100));
    g_cpu.D[2] = 2;
    recomp_step(200);
    recomp_rts();
}

class Scenery : public SceneTest {
protected:
    // Entries (across, along, frame word); frame f at step 2 is record f.
    void set_list(const std::vector<std::array<uint16_t, 3>> &entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            rom_.put16(kList + 6 * i, entries[i][0])
                .put16(kList + 6 * i + 2, entries[i][1])
                .put16(kList + 6 * i + 4, entries[i][2]);
        }
        rom_.put16(kList + 6 * entries.size() + 2, 0x7FFF);
        rom_.put32(rom::kScenerySpriteSet + 4, kT - rom::kScenerySpriteSet);
        // Frame records at T + 0x40 + 8f: x -4, y -24, tile 10f, size 0x0B (3 wide, 4 high).
        for (int f = 0; f < 8; ++f) {
            rom_.put16(kT + 2 * (f + 2), static_cast<uint16_t>(0x40 + 8 * f));
            rom_.put_words(kT + 0x40 + 8 * f,
                           {0xFFFC, 0xFFE8, static_cast<uint16_t>(10 * f), 0x000B});
        }
        install();
        table_.add(0x0220A6, func_0220A6).add(0x022172, project_stand_in);
        table_.install();
        g_flags_seen.clear();
    }
    static GuestCall frame(uint16_t d6 = 1) {
        return GuestCall()
            .ram16(ram::kAlongScroll, kScroll)
            .ram16(ram::kSceneryTileBase, kTileBase)
            .ram16(ram::kViewFlags, 0x5A5F)
            .d(6, d6)
            .a(6, ram::kSpriteTable + 8u * (d6 - 1));
    }
};

TEST_F(Scenery, VisibleStretchIsDrawnInListOrder) {
    // Entries 0, 2, 4 are tested: 88 = scroll - 12 starts the stretch; 630 =
    // scroll + 530 is the last one drawn, 631 ends the walk.
    set_list({{0, 10, 0},
              {0, 20, 0},
              {0, 50, 1},
              {0, 60, 1},
              {5, 88, 1},
              {1500, 200, 2},
              {7, 630, 0x0803},
              {0, 631, 4},
              {0, 632, 5}});
    GuestCallResult r = frame().run(0x0220A6, func_0220A6);
    EXPECT_EQ(r.after.cpu.D[6], 3u);
    EXPECT_EQ(sprite_at(r.after.ram, 0), (Sprite{64, 0x0B, 1, kTileBase + 10, 129}));
    // Horizontal flip with a 3-cell frame: x offset -24 + 4.
    EXPECT_EQ(sprite_at(r.after.ram, 1), (Sprite{606, 0x0B, 2, 0x0800 + kTileBase + 30, 135 - 20}));
    EXPECT_EQ(rd16(r.after.ram, ram::kViewFlags), 0x5A5F);
    for (uint8_t f : g_flags_seen) EXPECT_EQ(f & 0x08, 0) << "projected with the normal view";
}

TEST_F(Scenery, SearchStepsOverEveryOtherEntry) {
    // The first entry at or past 88 is the one stepped over: it is not drawn.
    set_list({{0, 10, 0}, {0, 90, 0}, {0, 95, 1}, {0, 96, 2}});
    GuestCallResult r = frame().run(0x0220A6, func_0220A6);
    EXPECT_EQ(r.after.cpu.D[6], 3u);
    EXPECT_EQ(sprite_at(r.after.ram, 0).tile, kTileBase + 10);
}

TEST_F(Scenery, VerticalFlipUsesTheFrameHeight) {
    set_list({{0, 100, 0x1000}, {0, 100, 0}});
    GuestCallResult r = frame().run(0x0220A6, func_0220A6);
    EXPECT_EQ(sprite_at(r.after.ram, 0).y, 100 - 32 + 24);
    EXPECT_EQ(sprite_at(r.after.ram, 0).tile, 0x1000 + kTileBase);
}

TEST_F(Scenery, LimitIsTestedAfterEachSprite) {
    for (uint16_t d6 : {uint16_t(80), uint16_t(81)}) {
        SCOPED_TRACE(d6);
        set_list({{0, 100, 0}, {0, 100, 1}, {0, 101, 2}});
        GuestCallResult r = frame(d6).run(0x0220A6, func_0220A6);
        EXPECT_EQ(r.after.cpu.D[6], d6 + 1u);
        EXPECT_EQ(rd16(r.after.ram, ram::kViewFlags), 0x5A5F);
    }
}

}  // namespace
}  // namespace game_display_b
