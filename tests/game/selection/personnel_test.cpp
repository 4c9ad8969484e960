// The personnel update: who is sent off, who is loaded, the replacements of
// roster numbers, the fixed player record and the catch-up raise.
#include <tuple>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

constexpr uint32_t kData1 = 0x050000;
constexpr uint32_t kData2 = 0x060000;
// Blocks and lists are reached through 16-bit words. $D000 and $E000 stay in the first bank, while
// the small words $1234 and $1000 mean $011234 and $011000, so both ways of widening are used.
constexpr uint32_t kBlock1 = 0x00D000;
constexpr uint32_t kBlock2 = 0x011234;
constexpr uint32_t kNewList = 0x00E000;  // at or above the personnel bound
constexpr uint32_t kOldList = 0x011000;  // word $1000: the next bank
constexpr uint32_t kTeamData1 = 0x070000;
constexpr uint32_t kTeamData2 = 0x078000;

uint32_t object(uint32_t first, int k) { return first + 128u * static_cast<uint32_t>(k); }

// Player n of a team: b0 = n, b1 = $3C, b2 = $4A, b3 = $12 + n.
uint8_t b3(int n) { return static_cast<uint8_t>(0x12 + n); }

// Fixture for the personnel update. The data forms a chain: entry data, block, list of eleven
// roster numbers, then a 4-byte record per player in the team's data. func_00FA94 handles one
// team, with its record in A0, the entry data in A3 and the points it trails by in D6; func_00FA5C
// handles both.
class Personnel : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put16(kData1, kBlock1 & 0xFFFF).put16(kBlock1, kNewList & 0xFFFF);
        rom_.put16(kData2, kBlock2 & 0xFFFF).put16(kBlock2, kNewList & 0xFFFF);
        list(kNewList, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
        list(kOldList, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        for (uint32_t data : {kTeamData1, kTeamData2}) {
            // -200 is stored as $FF38 and puts the player records below the pointer; read as
            // unsigned it would lead 65336 bytes above it.
            const int16_t offset = data == kTeamData1 ? 16 : -200;  // a signed offset
            rom_.put16(data, static_cast<uint16_t>(offset));
            // The second team's first bytes are 100 higher, so a record taken from the wrong team
            // shows in +119.
            for (int n = 0; n < 40; ++n)
                rom_.put_bytes(
                    data + offset + 4 * n,
                    {static_cast<uint8_t>(n + (data == kTeamData2 ? 100 : 0)), 0x3C, 0x4A, b3(n)});
        }
        install_rom();
    }
    void list(uint32_t a, std::vector<uint8_t> roster) { rom_.put_bytes(a, roster); }
    GuestCall base() {
        GuestCall call;
        for (auto [team, data, first] :
             {std::tuple{ram::kTeamRecordSide1, kTeamData1, ram::kFieldObjects},
              std::tuple{ram::kTeamRecordSide2, kTeamData2, ram::kSecondTeamObjects}}) {
            call.ram16(team + 74, kOldList & 0xFFFF)
                .ram32(team + 88, data)
                .ram16(team + 92, first & 0xFFFF);
        }
        return call.ram32(ram::kFirstEntryData, kData1).ram32(ram::kSecondEntryData, kData2);
    }
    // The ratings of an object as seven bytes +68..+73 and +119.
    static std::vector<uint8_t> ratings(uint32_t obj) {
        // Nibbles are unpacked: $3C gives $30 and 12, $4A gives 4 at +70 and 20 at +73, b3 fills
        // +71 and +72, and b0 goes to +119. Byte +73 is 30 less the low nibble, here 30 - 10.
        std::vector<uint8_t> v;
        for (int k = 68; k <= 73; ++k) v.push_back(peek8(obj + k));
        v.push_back(peek8(obj + 119));
        return v;
    }
};

// Leaving depends on the numbers, not on their places: ten objects get another player, yet nobody
// is sent off because each number is also in the old list.
TEST_F(Personnel, SameRosterInAnotherOrder) {
    const GuestCallResult r =
        base().a(0, ram::kTeamRecordSide1).a(3, kData1).d(6, 0).run(0x00FA94, func_00FA94);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_TRUE(sent_off().empty());
    // The new list becomes the team's current one, against which the next update compares.
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 74), kNewList & 0xFFFF);
    for (int k = 0; k < 11; ++k) {
        const int n = 10 - k;
        EXPECT_EQ(peek16(object(ram::kFieldObjects, k) + 122), n) << k;
        EXPECT_EQ(
            ratings(object(ram::kFieldObjects, k)),
            (std::vector<uint8_t>{0x30, 0x0C, 4, static_cast<uint8_t>(b3(n) >> 4),
                                  static_cast<uint8_t>(b3(n) & 15), 20, static_cast<uint8_t>(n)}))
            << k;
    }
    EXPECT_EQ(r.after.cpu.A[2], ram::kTeamRecordSide1);
    EXPECT_EQ(r.after.cpu.A[1] & 0xFFFFFF, ram::kFieldObjects + 128 * 11);
    EXPECT_EQ(r.after.cpu.A[3], kNewList + 11);
    EXPECT_EQ(r.after.cpu.A[4], kOldList);
}

TEST_F(Personnel, NewcomersSendTheirObjectOff) {
    // sent holds the positions whose new number is missing from the old list. In the third row 30
    // only changes its place and the 5s repeat, so just the 6 at position 3 sends an object off.
    struct Row {
        std::vector<uint8_t> old_list, new_list;
        std::vector<int> sent;
    } rows[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, {10}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {20, 1, 2, 3, 4, 5, 6, 7, 8, 21, 10}, {0, 9}},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 30}, {30, 5, 5, 6, 5, 5, 5, 5, 5, 5, 5}, {3}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.new_list));
        list(kOldList, row.old_list);
        list(kNewList, row.new_list);
        install_rom();
        base().a(0, ram::kTeamRecordSide2).a(3, kData2).run(0x00FA94, func_00FA94);
        std::vector<uint32_t> sent;
        for (int k : row.sent) sent.push_back(object(ram::kSecondTeamObjects, k));
        EXPECT_EQ(sent_off(), sent);
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(peek8(object(ram::kSecondTeamObjects, k) + 119), row.new_list[k] + 100) << k;
    }
}

TEST_F(Personnel, RosterReplacements) {
    // Bit 1 of the flags turns number 0 into 1, and bit 0 turns 2 into 3. The other six bits have
    // no effect, and number 1 stays.
    struct Row {
        uint8_t flags;
        uint8_t roster;
        uint16_t loaded;
    } rows[] = {{0x00, 0, 0}, {0x02, 0, 1}, {0x03, 0, 1}, {0x01, 2, 3}, {0x02, 2, 2},
                {0x03, 2, 3}, {0x01, 0, 0}, {0xFC, 0, 0}, {0x03, 1, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.flags) << " " << int(row.roster));
        list(kNewList, {row.roster, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        install_rom();
        base()
            .ram8(ram::kTeamRecordSide1 + 102, row.flags)
            .a(0, ram::kTeamRecordSide1)
            .a(3, kData1)
            .run(0x00FA94, func_00FA94);
        EXPECT_EQ(peek16(ram::kFieldObjects + obj::kRoster), row.loaded);
        EXPECT_EQ(peek8(ram::kFieldObjects + obj::kAnnouncedByte), row.loaded);
    }
}

TEST_F(Personnel, FixedPlayersLoadTheFixedRecord) {
    // The marks form a bit map from +96, eight numbers to a byte, lowest bit first: 39 is byte 4,
    // bit 7, so $80 at +100. Number 17 is unmarked and loads its own record.
    list(kNewList, {0, 9, 17, 39, 1, 2, 3, 4, 5, 6, 7});
    install_rom();
    base()
        .ram8(ram::kTeamRecordSide1 + 96, 0x01)   // roster 0
        .ram8(ram::kTeamRecordSide1 + 97, 0x02)   // roster 9
        .ram8(ram::kTeamRecordSide1 + 100, 0x80)  // roster 39
        .ram32(ram::kFixedPlayerRecord, 0x11111111)
        .a(0, ram::kTeamRecordSide1)
        .a(3, kData1)
        .run(0x00FA94, func_00FA94);
    // $20555555 unpacked: +73 is 30 - 5 = 25, and +119 is $20 = 32.
    const std::vector<uint8_t> fixed = {0x50, 5, 5, 5, 5, 25, 32};
    EXPECT_EQ(ratings(object(ram::kFieldObjects, 0)), fixed);
    EXPECT_EQ(ratings(object(ram::kFieldObjects, 1)), fixed);
    EXPECT_EQ(ratings(object(ram::kFieldObjects, 3)), fixed);
    EXPECT_EQ(peek8(object(ram::kFieldObjects, 2) + 119), 17);
    // The object keeps its real roster number although its ratings come from the fixed record.
    EXPECT_EQ(peek16(object(ram::kFieldObjects, 3) + 122), 39u);
    // The routine writes the fixed record itself, so the earlier $11111111 must be gone.
    EXPECT_EQ(peek32(ram::kFixedPlayerRecord), 0x20555555u);
}

// The raise is d = deficit / 4, added to +69 to +73 and capped at 15. A deficit of 12 gives d = 3:
// 4 becomes 7, and 12 becomes 15. The cap pulls +73 down from 20 to 15. With d = 0 or a negative
// deficit nothing changes, so 20 stays.
TEST_F(Personnel, CatchUpRaise) {
    struct Row {
        // Sums wrap at 8 bits before the cap: with d = 250, 12 becomes 262 - 256 = 6, but 4
        // becomes 254 and is cut to 15. $7FFF gives d = 8191, whose low byte $FF takes 1 away, so
        // 12 becomes 11.
        int16_t deficit;
        std::vector<uint8_t> ratings;  // +68..+73, +119 of player 10 (b3 = $1C)
    } rows[] = {
        {0, {0x30, 12, 4, 1, 12, 20, 10}},
        {3, {0x30, 12, 4, 1, 12, 20, 10}},
        {7, {0x30, 13, 5, 2, 13, 15, 10}},
        {4, {0x30, 13, 5, 2, 13, 15, 10}},
        {12, {0x30, 15, 7, 4, 15, 15, 10}},
        {-8, {0x30, 12, 4, 1, 12, 20, 10}},
        {-1, {0x30, 12, 4, 1, 12, 20, 10}},
        {1000, {0x30, 6, 15, 15, 6, 14, 10}},  // d = 250: 8-bit sums
        {0x7FFF, {0x30, 11, 3, 0, 11, 15, 10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.deficit);
        base()
            .a(0, ram::kTeamRecordSide1)
            .a(3, kData1)
            .d(6, static_cast<uint16_t>(row.deficit))
            .run(0x00FA94, func_00FA94);
        EXPECT_EQ(ratings(ram::kFieldObjects), row.ratings);
    }
}

TEST_F(Personnel, BothSides) {
    for (bool possession : {false, true}) {
        SCOPED_TRACE(possession);
        install_rom();
        neighbours().points_own = 3;
        neighbours().points_other = 10;  // the side in possession trails by 7
        GuestCall call = base().ram8(ram::kGameState, possession ? 0x02 : 0x00);
        // Each register gets its own value, so one restored from the wrong place shows too.
        for (int i = 0; i < 7; ++i) call.d(i, 0xD0000000u + i).a(i, 0x00A00000u + i);
        const GuestCallResult r = call.run(0x00FA5C, func_00FA5C);
        EXPECT_TRUE(r.returned_to_slot());
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
            if (i < 5) {
                EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
            }
        }
        const uint32_t own = possession ? ram::kSecondTeamObjects : ram::kFieldObjects;
        const uint32_t other = possession ? ram::kFieldObjects : ram::kSecondTeamObjects;
        EXPECT_EQ(peek8(own + 73), 15);    // raised
        EXPECT_EQ(peek8(other + 73), 20);  // leads: no raise
        const std::vector<uint32_t> calls = {0x01B7B0, 0x01B784, 0x01B562, 0x01B576};
        EXPECT_EQ(stand_in_calls(), calls);
    }
}

}  // namespace
}  // namespace game_select
