// The inset views: position markers, one object into the views with its
// clipping, the VRAM slot cache, and the bounds this build keeps (sprite
// list, upload list, frames a slot cannot hold).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

constexpr uint16_t kBase = 0x100;  // slot_tile_base
// A slot is 16 tiles, so slot 15 starts at tile 0x100 + 240 = 0x1F0. These are tile numbers, and
// the upload check multiplies by 32 to get a VRAM address.
constexpr uint16_t kSlot15 = kBase + 16 * 15;

uint32_t record(int n) { return ram::kFieldObjects + 128u * n; }

// SetUp builds just enough ROM tables to lead from an object's animation to its frame, its pieces
// and their tile count. The data is written before install() and the routines are added after it;
// tests that install again repeat that order.
class Inset : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Animations 0-2 share one sequence (frames 1, 2); animation 3 shows frame 3.
        for (int a = 0; a < 3; ++a) rom_.put16(0x32A + 2 * a, 0x20);
        // Each offset counts from the start of the table that holds it. Animation 3 goes 0x32A +
        // 0x40 = 0x36A, + 0x10 = 0x37A, + 8 = 0x382, where its sequence starts; animations 0-2 go
        // 0x34A, 0x35A, 0x362.
        rom_.put16(0x32A + 6, 0x40);
        for (uint32_t l1 : {0x34Au, 0x36Au}) {
            rom_.put16(l1 + 8, 0x10);     // size class 4
            rom_.put16(l1 + 0x10, 0x08);  // direction 0
        }
        // A sequence is a count byte followed, two bytes on, by one word per frame number.
        rom_.put8(0x362, 2).put16(0x364, 0x0001).put16(0x366, 0x0002);
        rom_.put8(0x382, 1).put16(0x384, 0x0003);
        // Frame bank: T at $0DC3BA; frames 1 and 3 one piece of 2x2 cells,
        // frame 2 two pieces, frame 4 none, frame 5 three pieces of 4x4.
        rom_.put32(0x0DC3AE, 0x10);
        const uint32_t t = 0x0DC3BA;
        // A frame's pieces run from its own offset to the next one, 8 bytes each, so five frames
        // need six offsets. Frame 2 spans 0x28 to 0x38, two pieces; frame 4 spans 0x40 to 0x40,
        // none.
        const uint16_t offsets[] = {0x20, 0x28, 0x38, 0x40, 0x40, 0x58};
        for (int j = 0; j < 6; ++j) rom_.put16(t + 2 * j, offsets[j]);
        auto piece = [&](uint32_t a, int16_t x, int16_t y, uint16_t tile, uint8_t attr,
                         uint8_t size) {
            rom_.put16(a, static_cast<uint16_t>(x))
                .put16(a + 2, static_cast<uint16_t>(y))
                .put16(a + 4, tile)
                .put8(a + 6, attr)
                .put8(a + 7, size);
        };
        piece(t + 0x20, -4, -16, 5, 0, 0x05);
        piece(t + 0x28, 0, 0, 9, 0, 0x00);
        piece(t + 0x30, 8, 0, 10, 0, 0x00);
        piece(t + 0x38, -4, -16, 20, 0x40, 0x05);
        for (int i = 0; i < 3; ++i) piece(t + 0x40 + 8 * i, 0, 0, 30, 0, 0x0F);
        // Tiles per size code: bits 2-3 hold the width less one, bits 0-1 the height less one.
        // 0x05 gives 2 * 2 = 4 tiles and 0x0F gives 4 * 4 = 16.
        for (int s = 0; s < 16; ++s)
            rom_.put8(0x0A83E4 + s, static_cast<uint8_t>(((s >> 2) + 1) * ((s & 3) + 1)));
        install();
        table_.add(0x02198A, func_02198A).add(0x021A6E, func_021A6E).add(0x021D62, func_021D62);
        table_.install();
    }

    // Centres: records 0, 1, 2 at across 0, 1000, 2000, all at along 100.
    static GuestCall views() {
        // The centres are 1000 apart, so an object near one of them is out of range of the other
        // two. Free space 0xFFFF means that no neighbour has been found yet.
        GuestCall c;
        for (int k = 0; k < 3; ++k) {
            c.ram16(ram::kInsetViewObjects + 2 * k, static_cast<uint16_t>(128 * k))
                .ram16(record(k), static_cast<uint16_t>(1000 * k))
                .ram16(record(k) + obj::kAlong, 100)
                .ram16(record(k) + obj::kFreeSpace, 0xFFFF);
        }
        // D6 is the link number of the next sprite and starts at 1. A6 and A5 are the write
        // positions in the sprite and upload lists.
        return c.ram16(ram::kSlotTileBase, kBase)
            .d(6, 1)
            .a(6, ram::kSpriteTable)
            .a(5, ram::kUploadList);
    }
    // An object (record 5) at (across, along) from view k's centre.
    static GuestCall object(GuestCall c, int k, int16_t dx, int16_t dy) {
        // dy grows down the screen and the along position grows up it, hence the minus: dy 30 puts
        // the object at along 70 and its sprite 30 lines lower.
        return c.ram16(record(5), static_cast<uint16_t>(1000 * k + dx))
            .ram16(record(5) + obj::kAlong, static_cast<uint16_t>(100 - dy))
            .a(3, record(5));
    }
};

std::vector<Sprite> sprites(const GuestCallResult &r, int from, int n) {
    std::vector<Sprite> v;
    for (int i = 0; i < n; ++i) v.push_back(sprite_at(r.after.ram, from + i));
    return v;
}

// The expected sprites are in list order, each as {y, size, link, tile, x}.
struct DrawCase {
    const char *name;
    int view;
    int16_t dx, dy;
    uint16_t attributes;
    std::vector<Sprite> drawn;
};

// Clipping drops whole 8-pixel cells, and a sprite's tiles run down its columns. Losing the left
// column therefore leaves tile + 2, 8 pixels further right. At dy 30 the lower row is lost and two
// 1x1 sprites remain, because a single sprite two cells wide would show tiles 0 and 1, which are
// both from the left column.
TEST_F(Inset, ObjectIsPlacedAndClippedInItsView) {
    // View 0 has its centre at (183, 184), so the piece at (-4, -16) lands on x 179, y 168.
    // Flipped, it starts at 183 + 4 - 16 = 171. Each view lies 104 further right: in view 1, dx
    // -56 gives 287 - 56 - 4 = 227, and the column that is kept starts at 235.
    const DrawCase cases[] = {
        {"at the centre", 0, 0, 0, 0, {{168, 5, 1, kSlot15, 179}}},
        {"flipped", 0, 0, 0, 0x0800, {{168, 5, 1, kSlot15 | 0x0800, 171}}},
        {"in view 2", 2, 0, 0, 0x2000, {{168, 5, 1, kSlot15 | 0x2000, 179 + 208}}},
        {"bottom split", 0, 0, 30, 0, {{198, 0, 1, kSlot15, 179}, {198, 0, 2, kSlot15 + 2, 187}}},
        {"below the bottom", 0, 0, 40, 0, {}},
        {"left clip in view 1", 1, -56, 0, 0, {{168, 1, 1, kSlot15 + 2, 235}}},
        {"left of view 1", 1, -60, 0, 0, {}},
        {"view 0 open to the left", 0, -60, 0, 0, {{168, 5, 1, kSlot15, 119}}},
        {"right clip in view 0", 0, 50, 0, 0, {{168, 1, 1, kSlot15, 229}}},
        {"out of range", 0, 61, 0, 0, {}},
    };
    for (const DrawCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        table_.add(0x021A6E, func_021A6E).add(0x021D62, func_021D62);
        table_.install();
        GuestCall call =
            object(views(), c.view, c.dx, c.dy).ram16(record(5) + obj::kAttributes, c.attributes);
        GuestCallResult r = call.run(0x021A6E, func_021A6E);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.D[6], 1u + c.drawn.size());
        EXPECT_EQ(sprites(r, 0, static_cast<int>(c.drawn.size())), c.drawn);
        EXPECT_EQ(rd16(r.after.ram, record(5) + obj::kAttributes), c.attributes)
            << "attributes restored";
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        // Range is decided apart from clipping. At dy 40 nothing is drawn, yet the tiles are
        // uploaded and the distance is recorded; at dx 61 neither happens.
        const bool seen = c.dx >= -60 && c.dx <= 60 && c.dy >= -50 && c.dy <= 50;
        // One upload of the frame's four tiles into slot 15 when the object is in range.
        EXPECT_EQ(r.after.cpu.A[5], ram::kUploadList + (seen ? 8u : 0u));
        if (seen) {
            EXPECT_EQ(
                rd16(r.after.ram, ram::kUploadList) << 16 | rd16(r.after.ram, ram::kUploadList + 2),
                0x0DC3B4u + 32 * 5);
            // The length is in words: 4 tiles * 32 bytes = 128 bytes = 64 words.
            EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 4), 64);
            EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 6), kSlot15 * 32);
            EXPECT_EQ(rd16(r.after.ram, ram::kSlotTags + 30), 1);
            const int d = std::max(std::abs(c.dx), std::abs(c.dy));
            // The distance is the larger of the two offsets, 56 for dx -56. At 8 or less the field
            // stays 0xFFFF, so an object standing on the centre does not count as its neighbour.
            EXPECT_EQ(rd16(r.after.ram, record(c.view) + obj::kFreeSpace), d > 8 ? d : 0xFFFF);
        }
    }
}

TEST_F(Inset, FramesInASlotAreNotUploadedAgain) {
    GuestCall c = object(views(), 0, 20, 0);
    // A hit must still raise the use count from 0 to 1, which marks the slot as taken for the rest
    // of the frame.
    c.ram16(ram::kSlotTags + 2 * 7, 1)
        .ram8(ram::kSlotUseCounts + 7, 0);  // frame 1 already in slot 7
    GuestCallResult r = c.run(0x021A6E, func_021A6E);
    EXPECT_EQ(r.after.cpu.A[5], ram::kUploadList);
    EXPECT_EQ(sprite_at(r.after.ram, 0).tile, kBase + 16 * 7);
    EXPECT_EQ(rd8(r.after.ram, ram::kSlotUseCounts + 7), 1);
}

// No tag matches frame 1 and no count is 0, so slot 0 is reused although it is in use. Its count
// goes on from 1 to 2 instead of starting again.
TEST_F(Inset, AllSlotsInUseTakesSlotZero) {
    GuestCall c = object(views(), 0, 20, 0);
    for (int i = 0; i < 16; ++i)
        c.ram16(ram::kSlotTags + 2 * i, static_cast<uint16_t>(100 + i))
            .ram8(ram::kSlotUseCounts + i, 1);
    GuestCallResult r = c.run(0x021A6E, func_021A6E);
    EXPECT_EQ(rd16(r.after.ram, ram::kSlotTags), 1);
    EXPECT_EQ(rd8(r.after.ram, ram::kSlotUseCounts), 2);
    EXPECT_EQ(sprite_at(r.after.ram, 0).tile, kBase);
}

// Bit 0 of the drawn object's own flag byte selects animation 3. The layer test below shows how a
// centre's nearest distance sets that bit.
TEST_F(Inset, AnimationThreeStandsInWhileTheCentreIsCrowded) {
    GuestCall c = object(views(), 0, 20, 0).ram8(record(5) + obj::kFlagsA, 1);
    GuestCallResult r = c.run(0x021A6E, func_021A6E);
    // Frame 3: tile 20 uploaded, attribute byte $40 sets palette line 2.
    EXPECT_EQ(rd16(r.after.ram, ram::kUploadList + 2), (0x0DC3B4 + 32 * 20) & 0xFFFF);
    EXPECT_EQ(sprite_at(r.after.ram, 0).tile, kSlot15 | 0x4000);
}

// Index 0 selects frame 4, which has nothing to show, and index 1 selects frame 5, whose 3 * 16 =
// 48 tiles would run past the 16 of a slot. Both must leave no sprite, upload or slot tag.
TEST_F(Inset, FramesASlotCannotHoldAreRefused) {
    for (uint16_t frame_index : {uint16_t(0), uint16_t(1)}) {
        // Sequence of animation 1 pointed at frames 4 (no pieces) and 5 (48 tiles).
        rom_.put16(0x364, 0x0004).put16(0x366, 0x0005);
        install();
        table_.add(0x021A6E, func_021A6E).add(0x021D62, func_021D62);
        table_.install();
        // The object still counts for the centre's distance.
        GuestCall c = object(views(), 0, 20, 0)
                          .ram16(record(5) + obj::kFrameIndex, frame_index)
                          .ram16(record(0) + obj::kFreeSpace, 20);
        GuestCallResult r = c.run(0x021A6E, func_021A6E);
        EXPECT_EQ(r.after.cpu.D[6], 1u);
        EXPECT_EQ(r.after.cpu.A[5], ram::kUploadList);
        // The centre's free space was preset to 20, the object's own distance. Recording it again
        // alters nothing, so the comparison can demand no change at all.
        EXPECT_TRUE(changed(r, 0x7FFF).empty()) << changed(r, 0x7FFF).text();
    }
}

// With D6 at 80 only the last entry, index 79, is free. At dy 30 the object needs two sprites: the
// first fills that entry and makes D6 81, the second is dropped. The preset words are guards that
// must come back unchanged.
TEST_F(Inset, FullListsTakeNoMoreSpritesOrUploads) {
    // A sprite list at 80 entries: one more piece, no further ones.
    GuestCall c = object(views(), 0, 0, 30)
                      .d(6, 80)
                      .a(6, ram::kSpriteTable + 8 * 79)
                      .ram16(ram::kSpriteTableWords, 0x0140)
                      .ram16(ram::kWind, 3);
    GuestCallResult r = c.run(0x021A6E, func_021A6E);
    EXPECT_EQ(r.after.cpu.D[6], 81u);
    EXPECT_EQ(rd16(r.after.ram, ram::kSpriteTableWords), 0x0140);
    EXPECT_EQ(rd16(r.after.ram, ram::kWind), 3);
    // An upload list of 200 entries: the frame's upload is dropped.
    GuestCall u = object(views(), 0, 0, 0)
                      .a(5, (0xFF000000u | ram::kUploadListEnd))
                      .ram16(ram::kUploadListEnd, 0xBD34);
    GuestCallResult ru = u.run(0x021A6E, func_021A6E);
    EXPECT_EQ(ru.after.cpu.A[5], (0xFF000000u | ram::kUploadListEnd));
    EXPECT_EQ(rd16(ru.after.ram, ram::kUploadListEnd), 0xBD34);
}

// The expected lines fit 196 + ((ball - along) >> 3), rounding down: 100 - 605 = -505 gives -64
// and so 132, while 156 - 100 = 56 gives 7 and so 203.
struct MarkerCase {
    const char *name;
    uint16_t ball;
    int16_t along;
    uint16_t depth_y;
};

TEST_F(Inset, LayerWritesTheCentresMarkersAndFlags) {
    const MarkerCase cases[] = {
        {"level", 100, 100, 196},
        {"far beyond the ball", 100, 605, 132},
        {"ball far beyond", 156, 100, 203},
    };
    for (const MarkerCase &m : cases) {
        SCOPED_TRACE(m.name);
        install();
        table_.add(0x021A6E, func_021A6E).add(0x021D62, func_021D62);
        table_.install();
        GuestCall c = views()
                          .ram8(ram::kGameState, 1)
                          .ram16(ram::kBallSpot, m.ball)
                          .ram16(ram::kPictureTileBase, 0x0200)
                          .ram16(record(0) + obj::kAlong, static_cast<uint16_t>(m.along))
                          .ram16(record(0) + obj::kFreeSpace, 41)
                          .ram16(record(1) + obj::kFreeSpace, 40)
                          .ram8(ram::kSlotUseCounts + 3, 9);
        for (int i = 0; i < 24; ++i)
            c.ram8(ram::kObjectOrderList + i, 46);  // nothing in the order list
        for (int i = 0; i < 4; ++i)
            c.ram16(ram::kPositionedRecords + 44 * i + 40, 0xFFFF);  // below ground
        GuestCallResult r = c.run(0x02198A, func_02198A);
        // Two sprites per view take D6 from 1 to 7, the depth marker before the across marker.
        EXPECT_EQ(r.after.cpu.D[6], 7u);
        EXPECT_EQ(sprite_at(r.after.ram, 0), (Sprite{m.depth_y, 0, 1, 0x8201, 226}));
        EXPECT_EQ(sprite_at(r.after.ram, 1), (Sprite{194, 0, 2, 0x8200, 180}));
        // The across marker moves one pixel per 8 units: view 1 gives 180 + 104 + 1000 / 8 = 409.
        EXPECT_EQ(sprite_at(r.after.ram, 3), (Sprite{194, 0, 4, 0x8200, 409}));
        const uint16_t view2_y = m.ball == 100 ? 196 : 203;  // view 2's centre stays at along 100
        EXPECT_EQ(sprite_at(r.after.ram, 4), (Sprite{view2_y, 0, 5, 0x8201, 434}));
        // The flag comes from the distance gathered before this call: 40 or less sets it, and so
        // does 0xFFFF. The field is then reset for the next pass; judging it after the reset would
        // set the flag for view 0 as well.
        EXPECT_EQ(rd8(r.after.ram, record(0) + obj::kFlagsA) & 1, 0) << "nearest at 41";
        EXPECT_EQ(rd8(r.after.ram, record(1) + obj::kFlagsA) & 1, 1) << "nearest at 40";
        EXPECT_EQ(rd8(r.after.ram, record(2) + obj::kFlagsA) & 1, 1) << "none found";
        EXPECT_EQ(rd16(r.after.ram, record(0) + obj::kFreeSpace), 0xFFFF);
        EXPECT_EQ(rd8(r.after.ram, ram::kSlotUseCounts + 3), 0) << "use counts cleared";
    }
}

// Each pass breaks one condition: 0 leaves the game state clear, 1 sets it but adds flag 0x08. The
// use count of 5 is a witness, since a running layer would clear it.
TEST_F(Inset, LayerIsOffWithoutTheOverlayOrWithTheFieldLayersOff) {
    for (uint8_t f58 : {uint8_t(0), uint8_t(1)}) {
        GuestCall c = views()
                          .ram8(ram::kGameState, f58)
                          .ram8(ram::kRecordingFlags, f58 ? 0x08 : 0)
                          .ram8(ram::kSlotUseCounts, 5);
        GuestCallResult r = c.run(0x02198A, func_02198A);
        EXPECT_TRUE(changed(r).empty()) << changed(r).text();
    }
}

}  // namespace
}  // namespace game_display_b
