// Display records: a record's tile block, the field laid out for a play
// (positioned records, display records, field objects around the ball spot)
// and the depth sort of the field objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Counts 1 to 10, 55 tiles in all; no two records share a count, so a block taken from the wrong
// entry shifts the expected first tiles.
uint16_t positioned_tiles(uint32_t n) { return static_cast<uint16_t>(n + 1); }
uint16_t object_tiles(uint32_t i) { return static_cast<uint16_t>(10 + i); }
// Falls by 25 per object: 300 for object 0, 0 for object 12, -275 for object 23. The keys are
// distinct, have both signs and run against number order, so the sort has to move the objects.
int16_t object_along(uint32_t i) { return static_cast<int16_t>(300 - 25 * static_cast<int>(i)); }

// Builds ROM tables whose values follow from the entry number, so a test can work out each
// expected field instead of keeping a second table.
class Records : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (uint32_t n = 0; n < 10; ++n) {
            // An entry is seven words, and their order is not that of the record: the layout test
            // finds them at +0, +36, +40, +24, +28, +4 and +20.
            const uint32_t e = rom::kPositionedTable + 14 * n;
            rom_.put_words(e, {static_cast<uint16_t>(100 + n), static_cast<uint16_t>(200 + n),
                               static_cast<uint16_t>(n), static_cast<uint16_t>(30 + n),
                               static_cast<uint16_t>(n & 7), static_cast<uint16_t>(0x2000 + n),
                               positioned_tiles(n)});
        }
        for (uint32_t i = 0; i < 24; ++i) {
            const uint32_t e = rom::kObjectSetupTable + 14 * i;
            // Across runs from -12 to 11, which gives the layout both signs to offset and mirror.
            rom_.put_words(e, {static_cast<uint16_t>(static_cast<int16_t>(i) - 12),
                               static_cast<uint16_t>(object_along(i)), static_cast<uint16_t>(i & 1),
                               static_cast<uint16_t>(40 + i), static_cast<uint16_t>(0x4000 | i),
                               object_tiles(i)});
            // The last two bytes of an entry are separate: byte 13 is expected at +66 of the
            // object, while 0xEE matches no expected value and would show if byte 12 were taken
            // instead.
            rom_.put8(e + 12, 0xEE).put8(e + 13, static_cast<uint8_t>(0x80 | i));
        }
        install_rom();
    }
    // Runs the layout over memory that is dirty on purpose. D4 carries the first free tile,
    // 0x0100, in its low word; its high word and D0, D5 and A6 hold marks that must come back
    // unchanged.
    static GuestCallResult lay_out(uint8_t state) {
        // A non-zero fill over all 24 objects of 128 bytes; on zeroed memory the checks for
        // cleared fields would pass even if nothing were cleared.
        for (uint32_t a = ram::kFieldObjects; a < ram::kFieldObjects + 24 * 128; ++a)
            poke8(a, 0x5A);
        for (uint32_t n = 0; n < 10; ++n) poke16(ram::kPositionedRecords + 44 * n + 2, 0x7777);
        poke16(ram::kBallSpot, 40);
        // 0xFFF0 is -16 as a signed word, so the spot moves objects by -16 across and 40 along.
        poke16(ram::kBallSpotAcross, 0xFFF0);
        poke8(ram::kGameState, state);
        return GuestCall()
            .d(4, 0x12340100)
            .d(0, 0xD0)
            .d(5, 0xD5)
            .a(6, 0xA6)
            .run(0x022D20, func_022D20);
    }
};

// The block is described by its first tile at +22 and its count at +20, and D4 moves on by the
// count: from 0xA0 to 0xA5 for five tiles. A count of 0 still fills in the record but leaves D4
// where it was.
TEST_F(Records, ABlockIsTakenFromTheNextFreeTile) {
    for (uint16_t count : {uint16_t(5), uint16_t(0)}) {
        SCOPED_TRACE(count);
        // Stale value, so the zero expected at +4 proves a write.
        poke16(ram::kDisplayRecords + 4 * 24 + 4, 0x1234);
        const GuestCallResult r = GuestCall()
                                      .a(3, (0xFF000000u | ram::kPeriodIndicator))
                                      .d(0, count)
                                      .d(4, 0x00A0)
                                      .run(0x022B9A, func_022B9A);
        EXPECT_EQ(peek8(ram::kDisplayRecords + 4 * 24 + 8), 0xFF);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 4 * 24 + 4), 0);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 4 * 24 + 22), 0x00A0);
        EXPECT_EQ(peek16(ram::kDisplayRecords + 4 * 24 + 20), count);
        EXPECT_EQ(r.after.cpu.D[4], 0x00A0u + count);
        EXPECT_EQ(r.after.cpu.A[3], (0xFF000000u | ram::kTimedPicture));
    }
}

TEST_F(Records, TheLayoutGivesEveryRecordItsPlaceAndTiles) {
    const GuestCallResult r = lay_out(0x00);
    // Follows the allocation by hand. Records, display records and objects draw from one running
    // tile number, so a wrong count in one place shifts the blocks after it.
    uint16_t tile = 0x0100;
    for (uint32_t n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const uint32_t p = ram::kPositionedRecords + 44 * n;
        EXPECT_EQ(peek16(p), 100 + n);
        EXPECT_EQ(peek16(p + 36), 200 + n);
        EXPECT_EQ(peek16(p + 40), n);
        EXPECT_EQ(peek16(p + 24), 30 + n);
        EXPECT_EQ(peek16(p + 28), n & 7);
        EXPECT_EQ(peek16(p + 4), 0x2000 + n);
        EXPECT_EQ(peek16(p + 22), tile);
        EXPECT_EQ(peek16(p + 20), positioned_tiles(n));
        EXPECT_EQ(peek8(p + 8), 0xFF);
        EXPECT_EQ(peek16(p + 2), 0x7777) << "fields the layout does not write are kept";
        tile = static_cast<uint16_t>(tile + positioned_tiles(n));
    }
    for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t d = ram::kDisplayRecords + 24 * j;
        // The four display records take 4 + 4 + 16 + 16 = 40 tiles, moving the running tile from
        // 0x0137 to 0x015F.
        const uint16_t count = j < 2 ? 4 : 16;
        EXPECT_EQ(peek16(d + 22), tile);
        EXPECT_EQ(peek16(d + 20), count);
        tile = static_cast<uint16_t>(tile + count);
    }
    for (uint32_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const uint32_t o = ram::kFieldObjects + 128 * i;
        // Table position plus ball spot: object 0 lands at -12 - 16 = -28 across and 300 + 40 =
        // 340 along.
        EXPECT_EQ(static_cast<int16_t>(peek16(o)), static_cast<int16_t>(i) - 12 - 16);
        EXPECT_EQ(static_cast<int16_t>(peek16(o + 36)), object_along(i) + 40);
        EXPECT_EQ(peek16(o + 40), i & 1);
        EXPECT_EQ(peek16(o + 24), 40 + i);
        EXPECT_EQ(peek16(o + 4), 0x4000 | i);
        EXPECT_EQ(peek16(o + 22), tile);
        EXPECT_EQ(peek16(o + 20), object_tiles(i));
        // The object's own number, which its setup entry does not hold as a word of its own.
        EXPECT_EQ(peek16(o + 56), i);
        EXPECT_EQ(peek8(o + 66), 0x80 | i);
        EXPECT_EQ(peek8(o + 8), 0xFF);
        EXPECT_EQ(peek16(o + 2), 0) << "everything else is cleared";
        EXPECT_EQ(peek8(o + 127), 0);
        tile = static_cast<uint16_t>(tile + object_tiles(i));
    }
    // 256 + 55 + 40 + 516 = 867, so D4 ends as 0x12340363: the low word moves on and the high word
    // is kept.
    EXPECT_EQ(r.after.cpu.D[4], 0x12340000u | tile);
    EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
    EXPECT_EQ(r.after.cpu.D[5], 0xD5u);
    EXPECT_EQ(r.after.cpu.A[6], 0xA6u);
    EXPECT_TRUE(r.returned_to_slot());
    // Along positions fall with the object number: the depth order is reversed.
    for (uint32_t k = 0; k < 24; ++k) {
        // The order list holds object numbers doubled, by depth place; the rank list holds the
        // place, by object number. Object 23 has the smallest key, -235, so byte 0 is 46 and its
        // rank is 0. The key list stays in number order.
        EXPECT_EQ(peek8(ram::kObjectOrderList + k), 2 * (23 - k)) << k;
        EXPECT_EQ(peek16(ram::kObjectRankList + 2 * k), 23 - k) << k;
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kObjectKeyList + 2 * k)), object_along(k) + 40);
    }
}

TEST_F(Records, TheSecondSideInPossessionTurnsTheObjectsRound) {
    lay_out(0x02);
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t o = ram::kFieldObjects + 128 * i;
        // The sign turns after the ball spot is added: object 0 goes from -28 to 28 across and
        // from 340 to -340 along. The keys now rise with the number, so the order list comes out
        // unreversed.
        EXPECT_EQ(static_cast<int16_t>(peek16(o)), -(static_cast<int16_t>(i) - 12 - 16)) << i;
        EXPECT_EQ(static_cast<int16_t>(peek16(o + 36)), -(object_along(i) + 40)) << i;
    }
    EXPECT_EQ(peek16(ram::kPositionedRecords), 100) << "positioned records are never mirrored";
    for (uint32_t k = 0; k < 24; ++k)
        EXPECT_EQ(peek8(ram::kObjectOrderList + k), 2 * k) << "now in number order";
}

struct SortCase {
    const char *name;
    std::vector<int16_t> keys;          // word +36 of objects 0..23 (missing: 1000 + i)
    std::vector<uint8_t> order_prefix;  // object numbers expected first
};

// Read unsigned, -400 would be 65136 and sort last instead of first. Among the equal keys, object
// 3 with key 1 moves ahead while 0, 1 and 2 keep their sequence.
TEST_F(Records, TheSortIsStableAndSigned) {
    const std::vector<SortCase> cases = {
        {"already sorted", {}, {0, 1, 2, 3}},
        {"signed keys", {300, -400, 0}, {1, 2, 0, 3}},
        {"equal keys keep their order", {5, 5, 5, 1}, {3, 0, 1, 2}},
    };
    for (const SortCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        for (uint32_t i = 0; i < 24; ++i) {
            // Objects without a key of their own get 1000 and up, above the listed keys, so they
            // stay behind in number order.
            const int16_t key = i < c.keys.size() ? c.keys[i] : static_cast<int16_t>(1000 + i);
            poke16(ram::kFieldObjects + 128 * i + 36, static_cast<uint16_t>(key));
            // Both lists start as the identity and so as inverses of each other, the relation that
            // is checked again after the sort.
            poke8(ram::kObjectOrderList + i, static_cast<uint8_t>(2 * i));
            poke16(ram::kObjectRankList + 2 * i, static_cast<uint16_t>(i));
        }
        const GuestCallResult r = GuestCall().d(4, 0x44).run(0x022E2A, func_022E2A);
        for (size_t k = 0; k < c.order_prefix.size(); ++k)
            EXPECT_EQ(peek8(ram::kObjectOrderList + static_cast<uint32_t>(k)),
                      2 * c.order_prefix[k])
                << k;
        // A doubled object number is already the byte offset of that object's word in the rank
        // list, so it is added without scaling.
        for (uint32_t k = 0; k < 24; ++k)
            EXPECT_EQ(peek16(ram::kObjectRankList + peek8(ram::kObjectOrderList + k)), k)
                << "ranks stay the inverse";
        EXPECT_EQ(peek16(ram::kObjectKeyList),
                  static_cast<uint16_t>(c.keys.empty() ? 1000 : c.keys[0]));
        EXPECT_EQ(r.after.cpu.D[4], 0x44u);
    }
}

}  // namespace
}  // namespace game_display
