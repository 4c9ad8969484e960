// The entries in view of both selection records and their cursor and
// marker sprites.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// Checks how the two selection records are shown: 0x010CE4 draws the pair of entries in view for
// each side, while 0x010CD0 and 0x010D9E place the cursor, highlight and marker sprites. The entry
// tests build two lists of resources whose sizes and tile counts tell them apart, then compare the
// recorded windows. The cursor tests fill a record, run the routine and read the sprite calls back
// from the log. The first side appears 14 rows, or 112 pixels, below the second.
constexpr uint32_t kFirstList = 0x150000, kSecondList = 0x150100;
constexpr uint16_t kEntryTiles = 0x0200;

class Entries : public SeasonTest {
protected:
    // Entry e of list l: a resource with a w x h map and 10 * (e + 1) + 100 * l tiles.
    static uint32_t resource(int l, int e) { return 0x160000 + 0x1000 * l + 0x40 * e; }
    // Both lists go into the cartridge before install(); the records' list pointers, at offset 10,
    // and the tile base are written after it, since the reset would undo them.
    void SetUp() override {
        SeasonTest::SetUp();
        for (int l = 0; l < 2; ++l)
            for (int e = 0; e < 8; ++e) {
                const uint32_t r = resource(l, e);
                rom.put32((l ? kSecondList : kFirstList) + 4 * e, r);
                rom.put32(r + 4, 0x20);
                // Widths and tile counts identify an entry: entry 3 of the second list is 8 wide
                // and has 10 * 4 + 100 = 140 tiles.
                rom.put16(r + 0x20, static_cast<uint16_t>(5 + e)).put16(r + 0x22, 4);
                rom.put16(r + 8, static_cast<uint16_t>(10 * (e + 1) + 100 * l));
            }
        rom.put16(0x010CFE, 8).put16(0x010D1A, 8);
        install();
        m68k_write32(ram::kFirstSelection + 10, kFirstList);
        m68k_write32(ram::kSecondSelection + 10, kSecondList);
        poke16(ram::kEntryTileBase, kEntryTiles);
        // Every inline text leaves the cursor at column 2, row 3, so the expected rows are counted
        // from 3.
        neighbours().text_column = 2;
        neighbours().text_row = 3;
    }
    struct Want {
        uint16_t width, row, tiles;
        uint32_t map;
    };
    static void expect_draws(const std::vector<Want> &want) {
        const auto &d = neighbours().draws_made;
        // A wrong count leaves only this helper, before it could index past the draws; the calling
        // test goes on with its other checks.
        ASSERT_EQ(d.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(d[i].width, want[i].width) << i;
            EXPECT_EQ(d[i].height, 4) << i;
            EXPECT_EQ(d[i].column, 0);
            EXPECT_EQ(d[i].row, 0);
            EXPECT_EQ(d[i].palettes, 0);
            EXPECT_EQ(d[i].cursor_row, want[i].row) << i;
            EXPECT_EQ(d[i].tile_base, want[i].tiles) << i;
            EXPECT_EQ(d[i].map, want[i].map + 0x20) << i;
            EXPECT_EQ(d[i].tiles, want[i].map + 8) << i;
        }
    }
};

// The second entry of a pair lies 5 rows under the first: rows 3 and 8 for the second side, 17 and
// 22 for the first. Its tiles follow the first entry's, so they start 10 further on for the first
// side and 140 for the second, whose own base is 0x112 above the shared one.
TEST_F(Entries, BothPairsTheFirstSideFourteenRowsLower) {
    poke16(ram::kFirstSelection + 4, 0);
    poke16(ram::kSecondSelection + 4, 3);
    GuestCall call;
    for (int i = 0; i < 6; ++i) call.d(i, 0x0BAD0000u + i);
    const auto r = call.run(0x010CE4, func_010CE4);
    expect_draws({
        {5, 17, kEntryTiles, resource(0, 0)},
        {6, 22, kEntryTiles + 10, resource(0, 1)},
        {8, 3, kEntryTiles + 0x112, resource(1, 3)},
        {9, 8, kEntryTiles + 0x112 + 140, resource(1, 4)},
    });
    EXPECT_EQ(texts(), (std::vector<uint32_t>{0x010CFE, 0x010D1A, 0x010CFE, 0x010D1A}));
    // D4 ends at the entry tile base again although four entries have moved it on.
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, kEntryTiles);
    for (int i : {0, 1, 2, 3, 5}) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << i;
    EXPECT_EQ(r.after.cpu.A[4] & 0xFFFFFF, ram::kSecondSelection);
    EXPECT_EQ(r.after.cpu.A[3], kSecondList);
    EXPECT_EQ(peek16(ram::kCursorRow), 8);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Entries, UnderTheMenuOnlyTheSelectedSideAtTheTextsRow) {
    struct Case {
        uint16_t line;
        int list;
    } cases[] = {{3, 0}, {0, 0}, {4, 1}, {7, 1}};
    for (const Case &c : cases) {
        SetUp();
        poke8(ram::kMenuFlags, 0x08);
        poke16(ram::kMenuSelected, c.line);
        poke16(ram::kFirstSelection + 4, 1);
        poke16(ram::kSecondSelection + 4, 2);
        const auto r = GuestCall().run(0x010CE4, func_010CE4);
        const int e = c.list ? 2 : 1;
        // Tiles of the upper entry, which the lower one must start behind: for the second list
        // with top 2, 10 * 3 + 100 = 130.
        const uint16_t first = static_cast<uint16_t>(10 * (e + 1) + 100 * c.list);
        expect_draws({{static_cast<uint16_t>(5 + e), 3, kEntryTiles, resource(c.list, e)},
                      {static_cast<uint16_t>(6 + e), 8, static_cast<uint16_t>(kEntryTiles + first),
                       resource(c.list, e + 1)}});
        EXPECT_EQ(texts(), (std::vector<uint32_t>{0x010CFE, 0x010CFE})) << c.line;
        // D0 ends as the lower entry's offset in the list of four-byte pointers: top 2 gives 12.
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 4u * e + 4);
        // The second record's call sets D4 again, and draws only for its side.
        EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF,
                  c.list ? kEntryTiles + first + 10u * (e + 2) + 100u : kEntryTiles);
    }
}

class Cursor : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        poke16(ram::kSelectionSpriteBase, 0x0300);
    }
    // Fills the record's fields from offset 2 to 9; the rest, including the list pointer, stays as
    // the reset left it.
    static void record(uint32_t r, uint16_t item, uint16_t top, uint16_t animation, uint8_t state,
                       uint8_t input) {
        poke16(r + 2, item);
        poke16(r + 4, top);
        poke16(r + 6, animation);
        poke8(r + 8, state);
        poke8(r + 9, input);
    }
    struct Sprite {
        uint16_t x, y, frame;
        bool operator==(const Sprite &) const = default;
    };
    // Keeps only the calls to 0x0231B8 and takes x, y and frame from the low words of D0 to D2. It
    // also checks the sprite data address and tile base of each call on the way.
    static std::vector<Sprite> drawn() {
        std::vector<Sprite> out;
        for (const Logged &l : logged()) {
            if (l.address != 0x0231B8) continue;
            EXPECT_EQ(l.a[0], 0x1A9DBAu);
            EXPECT_EQ(l.d[4] & 0xFFFF, 0x0300u);
            out.push_back({static_cast<uint16_t>(l.d[0]), static_cast<uint16_t>(l.d[1]),
                           static_cast<uint16_t>(l.d[2])});
        }
        return out;
    }
};

TEST_F(Cursor, CursorHighlightsAndMarkers) {
    // Items stand four to a row, 62 pixels apart from x 193, with rows 40 apart counted from the
    // top one. Second side, item 13, top 2: column 1 gives 255, and row 3 - 2 = 1 gives 152 + 40 =
    // 192. The frame moves on every fourth count and repeats after 16: 15 gives 1 + 3 = 4, 16
    // gives 1 again. Animation 0 starts from frame 5 instead.
    struct Case {
        uint32_t record;
        uint16_t item, top, animation;
        uint8_t state, input;
        uint16_t frames;
        std::vector<Sprite> want;
    } cases[] = {
        {ram::kFirstSelection, 6, 1, 5, 0, 0, 0, {{317, 264, 1}}},
        {ram::kSecondSelection, 13, 2, 0, 0, 0, 0, {{255, 192, 5}}},
        {ram::kFirstSelection, 6, 1, 5, 2, 0x14, 0, {{338, 253, 13}, {386, 253, 14}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x09, 0, {{385, 252, 9}}},
        {ram::kSecondSelection, 0, 0, 5, 0, 0x08, 0, {{289, 140, 9}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x08, 0, {{289, 252, 9}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x02, 12, {{337, 252, 12}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x00, 4, {{193, 264, 2}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x00, 15, {{193, 264, 4}}},
        {ram::kFirstSelection, 0, 0, 5, 0, 0x00, 16, {{193, 264, 1}}},
        {ram::kSecondSelection, 8, 0, 0, 0, 0x04, 7, {{193, 232, 6}, {386, 253, 14}}},
        {ram::kSecondSelection, 0, 1, 1, 0, 0x00, 0, {{193, 112, 1}}},  // above the pair
    };
    for (const Case &c : cases) {
        SetUp();
        record(c.record, c.item, c.top, c.animation, c.state, c.input);
        poke16(ram::kFrameCounter, c.frames);
        // The record's address is passed with its top byte set, so the routine must recognise the
        // side by the lower 24 bits.
        GuestCall()
            .a(1, c.record == ram::kFirstSelection ? (0xFF000000u | ram::kFirstSelection)
                                                   : (0xFF000000u | ram::kSecondSelection))
            .run(0x010D9E, func_010D9E);
        EXPECT_EQ(drawn(), c.want) << std::hex << c.record << " " << c.item;
    }
}

TEST_F(Cursor, BothRecordsInOrder) {
    record(ram::kFirstSelection, 1, 0, 5, 0, 0);
    record(ram::kSecondSelection, 2, 0, 5, 0, 0);
    GuestCall().run(0x010CD0, func_010CD0);
    // The first record's sprite comes first: item 1 at x 193 + 62 = 255, then the second's item 2
    // at 317, 112 pixels higher.
    EXPECT_EQ(drawn(), (std::vector<Sprite>{{255, 264, 1}, {317, 152, 1}}));
}

}  // namespace
}  // namespace game_season
