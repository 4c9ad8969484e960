// Beginning and ending a sprite list, and the two-digit uploads with the
// bound of the upload list.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/upload_list.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Checks how a sprite list is opened, closed and given its digit tiles. Beginning sets D6 to the
// next link number and A5 and A6 to the upload list and the sprite table; ending turns D6 into a
// word count, cuts the link chain and stores A5 as the upload list's end. The digit routine
// appends two entries at A5 and moves A5 and D1 on. These registers carry the state from one
// routine to the next, and the tests load them by hand to reach the limits directly.
class SpriteList : public DisplayTest {};

TEST_F(SpriteList, BeginSetsTheThreeRegistersAndClearsTheFlags) {
    // The upper word of D6 starts as $ABCD to show that the whole long is set to 1. SR goes in
    // with all five condition flags set, so only X may remain.
    const GuestCallResult r =
        GuestCall().d(6, 0xABCD0055).a(5, 0).a(6, 0).sr(0x271F).run(0x021784, func_021784);
    EXPECT_EQ(r.after.cpu.D[6], 1u);
    EXPECT_EQ(r.after.cpu.A[5], (0xFF000000u | ram::kUploadList));
    EXPECT_EQ(r.after.cpu.A[6], (0xFF000000u | ram::kSpriteTable));
    EXPECT_EQ(r.after.cpu.SR, 0x2710);  // X kept, N Z V C clear
    EXPECT_TRUE(r.returned_to_slot());
}

// Here d6 is one more than the number of sprites, and an entry is four words long: D6 = 4 means
// three sprites, 12 words, and entry 2 as the last.
struct EndCase {
    const char *name;
    uint16_t d6;
    uint16_t words;       // $FFE6AC afterwards
    uint32_t last_entry;  // whose link is cleared
    bool zero_entry;      // an all-zero entry 0 was written
};

// The count is held between 1 and 80. D6 = 88 would mean 87 entries but gives 80, or 320 words; D6
// = 1 or 0 gives one all-zero entry, because even an empty list needs an entry to end the chain.
TEST_F(SpriteList, EndCountsOneToEightyEntriesAndClosesTheChain) {
    const std::vector<EndCase> cases = {
        {"no sprite", 1, 4, 0, true},
        {"three sprites", 4, 12, 2, false},
        {"a full table", 81, 320, 79, false},
        {"past the table after the marker layer", 88, 320, 79, false},
        {"zero, as from no begin", 0, 4, 0, true},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        // All 88 entries link to their successor, so the chain ends just where the routine clears
        // a link.
        for (uint32_t i = 0; i < 88; ++i) {
            poke32(ram::kSpriteTable + 8 * i, 0x01230000u | (i + 1));  // y, size, link
            poke32(ram::kSpriteTable + 8 * i + 4, 0x45670089);
        }
        // A6 points behind the last sprite. The cases without a sprite use the table start, since
        // D6 = 0 would otherwise put it 8 bytes in front of the table.
        const uint32_t a6 = c.zero_entry ? ram::kSpriteTable : ram::kSpriteTable + 8u * (c.d6 - 1u);
        const GuestCallResult r = GuestCall()
                                      .d(0, 0x77770000)
                                      .d(6, 0x00AA0000u | c.d6)
                                      .a(5, 0xFFFFBD4C)
                                      .a(6, 0xFF000000u | a6)
                                      .d(1, 0x11111111)
                                      .run(0x021750, func_021750);
        EXPECT_EQ(peek16(ram::kSpriteTableWords), c.words);
        EXPECT_EQ(r.after.cpu.D[0], c.words) << "the upper word is cleared too";
        EXPECT_EQ(r.after.cpu.A[6], (0xFF000000u | ram::kSpriteTable));
        EXPECT_EQ(r.after.cpu.D[6], 0x00AA0000u | c.d6);
        EXPECT_EQ(r.after.cpu.D[1], 0x11111111u);
        EXPECT_EQ(peek8(ram::kSpriteTable + 8 * c.last_entry + 3), 0) << "the last link";
        // The entry before the last must still link to it; clearing one link too early would drop
        // a sprite.
        if (c.last_entry > 0) {
            EXPECT_EQ(peek8(ram::kSpriteTable + 8 * (c.last_entry - 1) + 3), c.last_entry);
        }
        if (c.zero_entry) {
            EXPECT_EQ(peek32(ram::kSpriteTable), 0u);
            EXPECT_EQ(peek32(ram::kSpriteTable + 4), 0u);
        }
        EXPECT_EQ(peek16(ram::kUploadListEnd), 0xBD4C);
        // Bit 1 is the request for the sprite job in the vertical blank.
        EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x02, 0x02);
        // An unbounded count for D6 = 0 would be -1, its last entry -2, and the link byte cleared
        // would be at 8 * -2 + 3 = -13.
        EXPECT_EQ(peek8(ram::kSpriteTable - 13), 0) << "nothing in front of the table";
    }
}

// A digit takes 64 bytes. For 42 the tens come from $0A0000 + 256 and the ones from $0A0000 + 128;
// D0 ends with the tens offset in its upper word and the ones offset in its lower word, $01000080.
struct DigitCase {
    uint16_t number;
    uint32_t first, second;  // sources
    uint32_t d0;
};

TEST_F(SpriteList, TwoDigitUploadsQueueTensThenOnes) {
    const std::vector<DigitCase> cases = {
        {7, 0x0A0000, 0x0A0000 + 7 * 64, 7u * 64},
        {42, 0x0A0000 + 4 * 64, 0x0A0000 + 2 * 64, (2u * 64) | (4u * 64) << 16},
        {99, 0x0A0000 + 9 * 64, 0x0A0000 + 9 * 64, (9u * 64) | (9u * 64) << 16},
    };
    for (const DigitCase &c : cases) {
        SCOPED_TRACE(c.number);
        tvxq_test::guest_reset();
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xFFFF0000u | c.number)
                                      .d(1, 0x5555A000)
                                      .a(1, 0x0A0000)
                                      .a(5, (0xFF000000u | ram::kUploadList))
                                      .run(0x021958, func_021958);
        EXPECT_EQ(peek32(ram::kUploadList), c.first);
        // The length counts words: 32 words are the digit's 64 bytes, so the second destination is
        // $A000 + $40.
        EXPECT_EQ(peek16(ram::kUploadList + 4), 32);
        EXPECT_EQ(peek16(ram::kUploadList + 6), 0xA000);
        EXPECT_EQ(peek32(ram::kUploadList + 8), c.second);
        EXPECT_EQ(peek16(ram::kUploadList + 12), 32);
        EXPECT_EQ(peek16(ram::kUploadList + 14), 0xA040);
        EXPECT_EQ(r.after.cpu.A[5], 0xFFFFBD44u);
        EXPECT_EQ(r.after.cpu.D[1], 0x5555A080u);
        EXPECT_EQ(r.after.cpu.A[2], c.second);
        EXPECT_EQ(r.after.cpu.D[0], c.d0);
    }
}

// The list's last slot takes the tens; the ones would land on the list's own
// end word and are dropped, and so is everything after.
TEST_F(SpriteList, UploadsBeyondTheTwoHundredSlotsAreDropped) {
    // The counter may already hold drops from earlier calls, so the test compares it with its
    // value beforehand.
    const uint64_t dropped = display::upload_list_dropped();
    const uint32_t last = ram::kUploadList + 199 * 8;
    poke16(ram::kAlongScroll, 0x1234);  // the scroll word behind the list
    const GuestCallResult r = GuestCall()
                                  .d(0, 42)
                                  .d(1, 0xA000)
                                  .a(1, 0x0A0000)
                                  .a(5, 0xFF000000u | last)
                                  .run(0x021958, func_021958);
    EXPECT_EQ(peek32(last), 0x0A0000u + 4 * 64);
    EXPECT_EQ(r.after.cpu.A[5], 0xFF000000u | (last + 8));
    // D1 advances for both digits, 2 * $40, although the ones were dropped; A5 advances for the
    // stored entry alone.
    EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 0xA080u);
    EXPECT_EQ(peek16(ram::kUploadListEnd), 0);
    EXPECT_EQ(peek16(ram::kAlongScroll), 0x1234);
    EXPECT_EQ(display::upload_list_dropped(), dropped + 1);
}

}  // namespace
}  // namespace game_display
