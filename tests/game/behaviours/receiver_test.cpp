// The kick receiver.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Receiver = BehaviourTest;

constexpr uint32_t kAssign = 0x01F600;

// Parks the 22 players at (1000, 1000), then spreads the eleven records of one block along the
// line y = 0, 20 apart from -100 to 100. Parking comes first because the chosen block is
// overwritten afterwards. The block's offsets become 4, so a queued behaviour must show up in the
// slot at 8.
void line_up(uint32_t block) {
    for (int i = 0; i < 22; ++i) {
        w16(record(i) + obj::kAcross, 1000);
        w16(record(i) + obj::kAlong, 1000);
    }
    for (int i = 0; i < 11; ++i) {
        const uint32_t p = block + 128u * static_cast<uint32_t>(i);
        w16(p + 0, static_cast<uint16_t>(-100 + 20 * i));
        w16(p + 36, 0);
        w16(p + 64, 4);
    }
}

// Loads recognisable values into the registers so that a caller comparing them before and after
// sees any that the routine fails to restore.
GuestCallResult assign() {
    return GuestCall()
        .d(0, 0xD0D0D0D0)
        .d(1, 0xD1D1D1D1)
        .d(2, 0xD2D2D2D2)
        .d(3, 0xD3D3D3D3)
        .a(0, 0xA0A0A0A0)
        .a(1, 0xA1A1A1A1)
        .run(kAssign);
}

// Game state 0 searches records 0 to 10 and state 2 records 11 to 21. Aim -41 in the second block
// lies 1 from the record at -40 and 19 from the one at -60, so record 3 of the block, 14 overall,
// is chosen. He alone gets behaviour 19 in his next slot and moves on to it.
TEST_F(Receiver, NearestOfTheSideInPossession) {
    struct Row {
        uint8_t game_state;
        int16_t aim_x;
        int chosen;  // record index
    } rows[] = {{0x00, -100, 0}, {0x00, 100, 10}, {0x00, 10, 6}, {0x02, -41, 14}, {0x02, 400, 21}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.game_state) << " " << row.aim_x);
        install();
        w8(ram::kGameState, row.game_state);
        line_up(row.game_state ? ram::kSecondTeamObjects : ram::kFieldObjects);
        w16(ram::kAimPointAcross, static_cast<uint16_t>(row.aim_x));
        w16(ram::kAimPointAcross + 2, 0);
        w16(ram::kBallObject + obj::kAlong, 0);
        const GuestCallResult r = assign();
        for (int i = 0; i < 22; ++i) {
            const bool chosen = i == row.chosen;
            const bool in_block = (i >= 11) == (row.game_state != 0);
            EXPECT_EQ(r16(record(i) + obj::kSlotOffset), chosen ? 8 : in_block ? 4 : 0) << i;
            EXPECT_EQ(r8(record(i) + obj::kQueue + 8), chosen ? 19 : 0) << i;
        }
        EXPECT_EQ(r8(record(row.chosen) + obj::kFlagsA), 0x02);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(r.after.cpu.D[k], r.before.cpu.D[k]) << k;
        for (int k = 0; k < 7; ++k) EXPECT_EQ(r.after.cpu.A[k], r.before.cpu.A[k]) << k;
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The deep point lies 160 below the ball. The receiver is moved when both the aim point and his
// own position are at or beyond it: with the ball at 200 the limit is 40, so aim -100 and own 0
// qualify. He is put at the aim point's across value and 32 further back. In state 0xFFE7 an aim
// point more than 320 below the ball stops the whole assignment, queueing included; 0xFFEB has no
// such limit.
TEST_F(Receiver, MovedBeyondTheDeepPoint) {
    struct Row {
        uint16_t state;
        int16_t ball_along, aim_along, own_along;
        bool moved, queued;
    } rows[] = {
        {0xFFEB, 0, -160, -160, true, true},  {0xFFEB, 0, -159, -200, false, true},
        {0xFFEB, 0, -200, -159, false, true}, {0xFFE7, 0, -321, -200, false, false},
        {0xFFE7, 0, -320, -200, true, true},  {0xFFEB, 0, -321, -200, true, true},
        {0xFFE7, 200, -100, 0, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.state << " aim " << row.aim_along);
        install();
        // Keeps the rest of the side far off, so that record 4 is the nearest in every row.
        for (int i = 0; i < 11; ++i) {
            w16(record(i) + obj::kAcross, 1000);
            w16(record(i) + obj::kAlong, 1000);
        }
        const uint32_t p = record(4);
        w16(p + 0, 7);
        w16(p + 2, 0x1234);
        w16(p + 36, static_cast<uint16_t>(row.own_along));
        w16(p + 38, 0x5678);
        w16(p + 64, 28);
        w16(ram::kBallState, row.state);
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(row.ball_along));
        w16(ram::kAimPointAcross, 9);
        w16(ram::kAimPointAcross + 2, static_cast<uint16_t>(row.aim_along));
        assign();
        EXPECT_EQ(r16(p + 0), row.moved ? 9 : 7);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 36)),
                  row.moved ? static_cast<int16_t>(row.aim_along - 32) : row.own_along);
        // Only the first word of each coordinate is replaced; the word behind it keeps its value.
        EXPECT_EQ(r16(p + 2), 0x1234);
        EXPECT_EQ(r16(p + 38), 0x5678);
        // Starting from offset 28, the next slot is the first one, so 19 appears at +74 and the
        // offset wraps to 0.
        EXPECT_EQ(r8(p + 74), row.queued ? 19 : 0);
        EXPECT_EQ(r16(p + 64), row.queued ? 0 : 28);
    }
}

// Bit 4 of +66 blocks the advance but not the write: 19 waits in the next slot while the offset
// stays at 4 and bit 1 stays clear.
TEST_F(Receiver, BusyPlayerKeepsHisSlot) {
    line_up(ram::kFieldObjects);
    w16(ram::kAimPointAcross, -100);
    const uint32_t p = record(0);
    w8(p + 66, 0x10);
    assign();
    EXPECT_EQ(r16(p + 64), 4);
    EXPECT_EQ(r8(p + 74 + 8), 19);
    EXPECT_EQ(r8(p + 66), 0x10);
}

// A later record replaces an earlier one at the same distance, so the search has to accept
// equality when it compares. Changing that comparison would hand the kick to a different player.
TEST_F(Receiver, EqualDistancesGoToTheLaterRecord) {
    line_up(ram::kFieldObjects);
    w16(ram::kAimPointAcross, -90);  // records 0 and 1 are both 10 away
    assign();
    EXPECT_EQ(r8(record(1) + obj::kQueue + 8), 19);
    EXPECT_EQ(r8(record(0) + obj::kQueue + 8), 0);
}

}  // namespace
}  // namespace behaviours_test
