// The set-up of the next play: first placement, ball, camera, personnel,
// second layout pass, controllers and the display's position words.
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// Every entry of the table leads to this one block of data, whose first word in turn names
// kChosenBlock. The lookups thus succeed for whatever entry a test selects.
constexpr uint32_t kData = 0x050000;
constexpr uint32_t kChosenBlock = 0x00D000;

uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

// Fixture for a whole run of the set-up. Three layouts can be placed, the two fixed ones and the
// chosen one, and with the ball at 0 across, the x of a side's first player shows which was used:
// 24, 48 or 72.
class NextPlay : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(0x006742 + 4 * e, kData);
        rom_.put16(kData, kChosenBlock & 0xFFFF);
        for (uint32_t k = 0; k < 11; ++k) rom_.put8(kData + 2 + k, 0x80);
        // The first record of each layout, told apart by dx.
        rom_.put16(0x00CE42 + 2, 24).put16(0x00CE9C + 2, 48).put16(kChosenBlock + 2, 72);
        install_rom();
    }
    // repeat makes the first placement use the chosen entries instead of the fixed layouts; skip
    // leaves out the second pass with its lookups and controllers. Values such as $7777, $5555 and
    // $12345678 are there to show whether a step wrote its field.
    GuestCall base(uint8_t state, bool repeat, bool skip, int16_t spot, int16_t first_down) {
        GuestCall call;
        for (int c = 0; c < 4; ++c) call.ram16(ram::kControlledObjects + 2u * c, 0x7777);
        return call.ram8(ram::kGameState, state)
            .ram8(ram::kFirstSelectionInput, repeat ? 0x10 : 0x00)
            .ram8(ram::kPlayFlags, skip ? 0x40 : 0x00)
            .ram16(ram::kPlayClock, 40)
            .ram16(ram::kBallSpot, static_cast<uint16_t>(spot))
            .ram16(ram::kBallSpotAcross, 0)
            .ram16(ram::kFirstDownLine, static_cast<uint16_t>(first_down))
            .ram16(ram::kFirstSelection, 3)
            .ram16(ram::kSecondSelection, 4)
            .ram32(ram::kFirstEntryData, 0x12345678)
            .ram16(ram::kLayoutSource, 0x5555)
            .ram16(ram::kAlongScroll, 100)
            .ram16(ram::kFollowerObject + obj::kHeight, 0x4444)
            .ram16(ram::kBallObject + obj::kHeight, 0x3333);
    }
};

TEST_F(NextPlay, FixedLayoutsOnly) {
    const GuestCallResult r = base(0x84, false, true, 120, 200).run(0x00FBD2, func_00FBD2);
    EXPECT_TRUE(r.returned_to_slot());
    // Placed at once (bit 2 was set): dx of the fixed layouts.
    EXPECT_EQ(peek16(object(0)), 24u);
    EXPECT_EQ(peek16(object(11)), 48u);
    EXPECT_EQ(peek16(ram::kLayoutSource), 0u);
    EXPECT_EQ(peek32(ram::kFirstEntryData), 0x12345678u);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(peek16(ram::kControlledObjects + 2u * c), 0x7777u);
    const std::vector<uint32_t> calls = {0x0176F6, 0x011012};
    EXPECT_EQ(stand_in_calls(), calls);
    // $84 becomes $08: bits 7 and 2 are cleared and bit 3 is set. The skip bit in the play flags
    // is used up as well, so it applies to one set-up.
    EXPECT_EQ(peek8(ram::kGameState), 0x08);
    EXPECT_EQ(peek8(ram::kPlayFlags), 0x00);
}

TEST_F(NextPlay, ChosenEntriesTwice) {
    // The first placement takes the entry data the last lookups left.
    const GuestCallResult r = base(0x04, true, false, 120, 200)
                                  .ram32(ram::kFirstEntryData, kData)
                                  .ram32(ram::kFirstEntryData + 4, kData)
                                  .run(0x00FBD2, func_00FBD2);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(peek16(object(0)), 72u);  // placed from the chosen entry
    EXPECT_EQ(peek16(object(11)), 72u);
    // The second pass queues a walk where the first one placed directly, so bit 2 of the state
    // must already be clear when it runs. Reversing that order would place the players twice.
    EXPECT_EQ(peek8(object(0) + 74), 1);  // then given a walk to it
    EXPECT_EQ(peek32(ram::kFirstEntryData), kData);
    EXPECT_EQ(peek16(ram::kLayoutSource), 1u);
    // No controller has been given a side in this run, so the second pass replaces each $7777 with
    // $FFFF.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(peek16(ram::kControlledObjects + 2u * c), 0xFFFFu);
    const std::vector<uint32_t> calls = {0x0176F6, 0x01B7B0, 0x01B784, 0x01B562, 0x01B576,
                                         0x01CFD8, 0x01CFD8, 0x01CFD8, 0x01CFD8, 0x011012};
    EXPECT_EQ(stand_in_calls(), calls);
}

// The ball and its follower are both put on the spot, here -16 across and -120 along, but only the
// ball's height is reset; the follower keeps $4444.
TEST_F(NextPlay, BallCameraAndPhase) {
    const GuestCallResult r = base(0x84 | 0x02, false, false, -120, 200)
                                  .ram16(ram::kBallSpotAcross, 0xFFF0)
                                  .run(0x00FBD2, func_00FBD2);
    EXPECT_EQ(peek16(ram::kBallObject), 0xFFF0u);
    EXPECT_EQ(peek16(ram::kFollowerObject), 0xFFF0u);
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kBallObject + obj::kAlong)), -120);
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kFollowerObject + obj::kAlong)), -120);
    EXPECT_EQ(peek16(ram::kBallObject + obj::kHeight), 0u);
    EXPECT_EQ(peek16(ram::kFollowerObject + obj::kHeight), 0x4444u);
    EXPECT_EQ(peek16(ram::kBallObject + obj::kSpeedClass), 0xFFFFu);
    EXPECT_EQ(peek16(ram::kFollowerObject + obj::kSpeedClass), 0xFFFFu);
    EXPECT_EQ(peek16(ram::kAlongScroll), 70u);
    EXPECT_EQ(peek8(ram::kPlayClockLimit), 0xFF);
    EXPECT_EQ(peek16(ram::kSetCheckTime), 36u);
    // $86 becomes $0A: the phase bits change as in the other runs while bit 1, the possession bit,
    // is kept.
    EXPECT_EQ(peek8(ram::kGameState), 0x0A);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 28u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The second mark is the first-down line less 80, and the view spot is the ball spot held between
// -200 and 200, so 201 gives 200. When the display is turned, all four change sign, after the
// subtraction: a line at 40 gives -(40 - 80) = 40, not -120.
TEST_F(NextPlay, DisplayPositionWords) {
    struct Row {
        int16_t spot, first_down;
        // Passed to the run as bit 6 of the game state.
        bool turned;
        int16_t marks[4];  // $FFDC1C, $FFDBC4, $FFDBF0, $FFE6C4
    } rows[] = {
        {250, 300, false, {300, 220, 250, 200}},    {250, 300, true, {-300, -220, -250, -200}},
        {-350, 400, false, {400, 320, -350, -200}}, {200, 0, false, {0, -80, 200, 200}},
        {-200, 40, true, {-40, 40, 200, 200}},      {201, 100, false, {100, 20, 201, 200}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.spot << " " << row.turned);
        install_rom();
        // The second pass is skipped, as these words depend on the spot, the line and the turn bit
        // and not on the chosen layouts.
        base(static_cast<uint8_t>(row.turned ? 0x40 : 0), false, true, row.spot, row.first_down)
            .run(0x00FBD2, func_00FBD2);
        // Same order as marks in the rows; the loop below pairs them by index.
        const uint32_t words[] = {ram::kFirstDownMark, ram::kTenYardMark, ram::kSpotMark,
                                  ram::kViewSpot};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<int16_t>(peek16(words[i])), row.marks[i]) << i;
    }
}

}  // namespace
}  // namespace game_select
