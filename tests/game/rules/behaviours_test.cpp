// The behaviour queues of a block of eleven players.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Work RAM address where a test lays out the list that the routine reads through A0.
constexpr uint32_t kList = 0xFF8000;

// A block is eleven records of 128 bytes, so player 2 starts 256 bytes into it.
uint32_t player(uint32_t block, int i) { return block + 128u * static_cast<uint32_t>(i); }

class Behaviours : public RulesTest {
protected:
    // runs[i] is player i's run of items (its end byte is added).
    GuestCallResult assign(uint32_t block, const std::vector<std::vector<uint8_t>> &runs,
                           uint16_t d4, uint8_t d5) {
        uint32_t a = kList;
        for (int i = 0; i < 11; ++i) {
            // Players without an entry in runs still get their end byte. The list must hold eleven
            // end bytes, since the routine walks through it once for the whole block.
            if (i < static_cast<int>(runs.size()))
                for (uint8_t b : runs[static_cast<size_t>(i)]) poke8(a++, b);
            poke8(a++, 0xFF);
        }
        return GuestCall()
            .a(3, block)
            .a(0, kList)
            .d(4, 0x44440000u | d4)
            .d(5, 0x55555500u | d5)
            .d(0, 0xD0D0D0D0)
            .a(1, 0xA1A1A1A1)
            .run(0x01B674, func_01B674);
    }
    void fill_block(uint32_t block, uint8_t v) {
        for (uint32_t a = block; a < block + 11 * 128; ++a) poke8(a, v);
        // The word at +56 gets a number that differs from the index (11 to 21). A test can then
        // tell whether kMarkedPlayer was filled from the record or from the loop count. It is
        // written after the fill, which would overwrite it.
        for (int i = 0; i < 11; ++i) poke16(player(block, i) + 56, static_cast<uint16_t>(i + 11));
    }
};

TEST_F(Behaviours, QueuesFromTheList) {
    struct Row {
        // When not zero, an item of kind 21 goes in front of the run with the low byte of this
        // word as its parameter: 0x0102 gives 21, 2. The item's last two bytes are not written and
        // keep the fill value 0x5A.
        uint16_t d4;
        std::vector<uint8_t> run;
        std::vector<uint8_t> queue;  // then a zero long
    } rows[] = {
        {0, {9, 1, 2, 3}, {9, 1, 2, 3}},
        {3, {9, 1, 2, 3}, {21, 3, 0x5A, 0x5A, 9, 1, 2, 3}},
        {0, {}, {}},
        {0x0102, {}, {21, 2, 0x5A, 0x5A}},
        {0, {1, 4, 5, 6, 34, 0, 0, 0}, {1, 4, 5, 6, 34, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "d4 " << row.d4 << " items " << row.run.size() / 4);
        install_rom();
        fill_block(ram::kFieldObjects, 0x5A);
        const GuestCallResult r = assign(ram::kFieldObjects, {row.run}, row.d4, 0x20);
        const uint32_t p = player(ram::kFieldObjects, 0);
        for (size_t i = 0; i < row.queue.size(); ++i)
            EXPECT_EQ(peek8(p + 74 + i), row.queue[i]) << i;
        // The long of zeros that closes the queue must follow directly on the last item. Zero
        // bytes inside an item do not end a run, as the row with item 34 shows; 0xFF does.
        EXPECT_EQ(peek32(p + 74 + static_cast<uint32_t>(row.queue.size())), 0u);
        EXPECT_EQ(peek16(p + 64), 0);
        EXPECT_EQ(peek16(p + 62), 0);
        // +66: bits 2, 4, 5 cleared, bit 1 set, then D5's bits.
        EXPECT_EQ(peek8(p + 66), (0x5A & 0xCB) | 0x02 | 0x20);
        EXPECT_EQ(r.after.cpu.A[0], kList);  // restored
        EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1A1A1A1u);
        EXPECT_EQ(r.after.cpu.A[3], ram::kFieldObjects);
        EXPECT_TRUE(r.returned_to_slot());
        // Every other player of the block: an empty run.
        for (int i = 1; i < 11; ++i) {
            const uint32_t q = player(ram::kFieldObjects, i);
            // An empty run closes at once, but the leading item, if there is one, pushes the zeros
            // four bytes further.
            const uint32_t end = row.d4 ? 4u : 0u;
            EXPECT_EQ(peek32(q + 74 + end), 0u) << i;
            if (row.d4) {
                EXPECT_EQ(peek8(q + 74), 21) << i;
            }
        }
    }
    // One stand-in call per player.
    EXPECT_EQ(stand_in_calls().size(), 11u);
}

TEST_F(Behaviours, MarksOfTheSinglePlayers) {
    struct Row {
        // For behaviour 5 the first parameter is the index of a second player who gets bit 6 too:
        // with 4 on player 2, players 2 and 4 are marked. Behaviour 17 marks its own player alone.
        // 16, 18 and 28 set bit 7 and the kicking bit of the menu flags.
        uint8_t behaviour, first_parameter;
        int player;
        uint8_t mark67;     // on that player's +67 (bits 7 and 6)
        int partner;        // another player given bit 6 (-1: none)
        bool kicking_play;  // bit 1 of the menu flags
    } rows[] = {
        {5, 4, 2, 0x40, 4, false},  {5, 1, 3, 0x40, 1, false},  {17, 0, 6, 0x40, -1, false},
        {16, 0, 1, 0x80, -1, true}, {18, 0, 1, 0x80, -1, true}, {28, 0, 9, 0x80, -1, true},
        {6, 0, 7, 0x00, -1, false}, {9, 0, 0, 0x00, -1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.behaviour) << " on " << row.player);
        install_rom();
        fill_block(ram::kSecondTeamObjects, 0x00);
        // All bits start set, so a mark left over from before would show up as a failure.
        for (int i = 0; i < 11; ++i) poke8(player(ram::kSecondTeamObjects, i) + 67, 0xFF);
        poke16(ram::kMarkedPlayer, 0xFF00);
        std::vector<std::vector<uint8_t>> runs(11);
        runs[static_cast<size_t>(row.player)] = {row.behaviour, row.first_parameter, 0, 0};
        assign(ram::kSecondTeamObjects, runs, 0, 0);
        for (int i = 0; i < 11; ++i) {
            // Only bit 5 survives the start, and the end clears it.
            uint8_t want = i == row.player ? row.mark67 : 0;
            if (i == row.partner) want |= 0x40;
            EXPECT_EQ(peek8(player(ram::kSecondTeamObjects, i) + 67), want) << i;
        }
        EXPECT_EQ((peek8(ram::kMenuFlags) & 0x02) != 0, row.kicking_play);
        // Behaviour 6 stores the number at +56, so player 7 gives 18. The other behaviours must
        // leave the preset 0xFF00 alone.
        EXPECT_EQ(peek16(ram::kMarkedPlayer), row.behaviour == 6 ? row.player + 11 : 0xFF00);
    }
}

TEST_F(Behaviours, TheLaterMarkedPlayerWins) {
    fill_block(ram::kFieldObjects, 0);
    std::vector<std::vector<uint8_t>> runs(11);
    // Players are handled in block order, so player 8 overwrites what player 2 stored, and 19
    // remains.
    runs[2] = {6, 0, 0, 0};
    runs[8] = {6, 0, 0, 0};
    assign(ram::kFieldObjects, runs, 0, 0);
    EXPECT_EQ(peek16(ram::kMarkedPlayer), 8 + 11);
}

TEST_F(Behaviours, ALongRunWritesOnThroughTheBus) {
    // Eight items and the closing long reach past the queue into the
    // record's later words, as on the console.
    fill_block(ram::kFieldObjects, 0x5A);
    std::vector<uint8_t> run;
    for (uint8_t k = 1; k <= 8; ++k) run.insert(run.end(), {k, k, k, k});
    assign(ram::kFieldObjects, {run}, 0, 0);
    const uint32_t p = player(ram::kFieldObjects, 0);
    // Eight items fill offsets 74 to 105 and the zeros take 106 to 109. The byte at 110 must still
    // hold the fill value, which fixes the exact end of the write.
    EXPECT_EQ(peek32(p + 74 + 28), 0x08080808u);
    EXPECT_EQ(peek32(p + 106), 0u);  // the closing long
    EXPECT_EQ(peek8(p + 110), 0x5A);
}

}  // namespace
}  // namespace game_rules
