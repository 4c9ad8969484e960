// The layout of a block of players and the controllers' objects.
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// The first word of an entry's data is the low word of its layout block's address. SetUp stores
// $D000 here and $1234 at kData2, so both ways of completing the address are exercised.
constexpr uint32_t kData1 = 0x050000;
constexpr uint32_t kData2 = 0x060000;
constexpr uint32_t kBlock1 = 0x00D000;  // at or above the bank bound: itself
constexpr uint32_t kBlock2 = 0x011234;  // word $1234: the next bank

// One player's record in a layout block, eight bytes in ROM: an offset from the ball spot, two
// stance bytes and an amount of motion. Record k starts at block + 2 + 8 x k, so eleven of them
// end at block + 90, where the controllers' start offset is kept.
struct Record {
    int16_t dx, dy;
    uint8_t stance, stance2;
    int16_t shift;
};

// Objects lie 128 bytes apart; 0 to 10 form the first group of eleven and 11 to 21 the second.
uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

// Reads the raw order bytes of object i, which start at offset 74. The orders compared here take
// four bytes apiece and a zero word ends them, so the tests ask for a multiple of four bytes, plus
// two where the end is checked too.
std::vector<uint8_t> queue(int i, int bytes) {
    std::vector<uint8_t> q;
    for (int k = 0; k < bytes; ++k) q.push_back(peek8(object(i) + 74 + k));
    return q;
}

// A walk slot to (x, y).
std::vector<uint8_t> walk(int16_t x, int16_t y) {
    // Both coordinates are cut to twelve bits. x leaves its low byte in the second byte of the
    // slot and its bits 8 to 11 in the top nibble of w; y fills the rest of w. For (-8, 17) w is
    // $F011 and the slot is 01 F8 F0 11.
    const uint16_t w = static_cast<uint16_t>(((x << 4) & 0xF000) | (y & 0x0FFF));
    return {1, static_cast<uint8_t>(x), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Fixture with two layout blocks whose offsets have opposite signs, so a position tells which
// block it came from. Tests that alter rom_ afterwards have to call install_rom() again before
// they run a routine.
class Layout : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put16(kData1, kBlock1 & 0xFFFF);
        rom_.put16(kData2, kBlock2 & 0xFFFF);
        // All stances stay within 0 to 28, the accepted range: the first block counts up from 0,
        // the second down from 28. The shifts are 0, so no player gets motion unless a test
        // rewrites his record.
        for (int k = 0; k < 11; ++k) {
            record(kBlock1, k,
                   {static_cast<int16_t>(8 * k), static_cast<int16_t>(-16 - k),
                    static_cast<uint8_t>(k), static_cast<uint8_t>(0x40 + k), 0});
            record(kBlock2, k,
                   {static_cast<int16_t>(-8 * k), static_cast<int16_t>(16 + k),
                    static_cast<uint8_t>(28 - k), static_cast<uint8_t>(0x50 + k), 0});
            rom_.put8(kData2 + 2 + k, 0x80);  // empty per-player lists
        }
        rom_.put16(kBlock2 + 90, 0);
        // The inline block behind the controller loop's call of the pad step.
        rom_.put32(0x0100BC, 0x000100CE).put32(0x0100C0, 0x000100EC);
        install_rom();
    }
    // Writes into rom_ alone. The two stance bytes share one word, the first of them in the high
    // half.
    void record(uint32_t block, int k, Record r) {
        rom_.put_words(
            block + 2 + 8u * k,
            {static_cast<uint16_t>(r.dx), static_cast<uint16_t>(r.dy),
             static_cast<uint16_t>(r.stance << 8 | r.stance2), static_cast<uint16_t>(r.shift)});
    }
    // Start state for the layout runs. The fields the routines clear or change begin with other
    // values, and 32 order bytes begin as $EE, so an $EE found afterwards marks a byte that was
    // not written.
    GuestCall base(uint8_t state, int16_t across = 40, int16_t spot = 100) {
        GuestCall call;
        for (int i = 0; i < 22; ++i) {
            call.ram16(object(i) + 40, 0x1111).ram16(object(i) + 62, 0x2222);
            call.ram16(object(i) + 64, 0x0008).ram8(object(i) + 66, 0x00);
            call.ram8(object(i) + 67, 0xFF);
            for (int k = 0; k < 32; ++k) call.ram8(object(i) + 74 + k, 0xEE);
        }
        return call.ram8(ram::kGameState, state)
            .ram16(ram::kBallSpotAcross, static_cast<uint16_t>(across))
            .ram16(ram::kBallSpot, static_cast<uint16_t>(spot))
            .ram32(ram::kFirstEntryData, kData1)
            .ram32(ram::kSecondEntryData, kData2)
            .d(0, 0xD0D0D0D0)
            .d(1, 0xD1D1D1D1)
            .d(2, 0xD2D2D2D2)
            .d(3, 0xD3D3D3D3)
            .a(1, 0xA1)
            .a(2, 0xA2)
            .a(3, 0xA3);
    }
    // Registers the layout routines must hand back unchanged. D0, D1 and A0 are left out because
    // they carry results, which the tests check for themselves.
    static void kept(const GuestCallResult &r) {
        for (int i : {2, 3}) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i : {1, 2, 3}) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
};

// With bit 2 of the state clear the players are ordered to walk, and their position words stay as
// they were. Player 3 gets x = 40 + 24 = 64 and y = 100 - 19 = 81.
TEST_F(Layout, SideInPossessionWalksToItsPlaces) {
    const GuestCallResult r = base(0x00).run(0x01024C, func_01024C);
    EXPECT_TRUE(r.returned_to_slot());
    kept(r);
    EXPECT_EQ(r.after.cpu.D[0], 0u);
    EXPECT_EQ(r.after.cpu.D[1], 10u);
    EXPECT_EQ(r.after.cpu.A[0], kBlock1);
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        const int16_t x = static_cast<int16_t>(40 + 8 * k), y = static_cast<int16_t>(84 - k);
        EXPECT_EQ(queue(k, 10),
                  cat({walk(x, y),
                       {3, static_cast<uint8_t>(k), static_cast<uint8_t>(0x40 + k), 0, 0, 0}}));
        EXPECT_EQ(peek16(object(k) + 40), 0u);
        EXPECT_EQ(peek16(object(k) + 62), 0u);
        EXPECT_EQ(peek16(object(k) + 64), 0u);
        // Bit 1 of this byte is set, and in the next one bits 1 and 4 are cleared: $FF becomes
        // $ED. The remaining bits have to survive.
        EXPECT_EQ(peek8(object(k) + 66), 0x02);
        EXPECT_EQ(peek8(object(k) + 67), 0xED);
        EXPECT_EQ(peek16(object(k)), 0u);  // not placed
        EXPECT_EQ(peek8(object(11 + k) + 74), 0xEE);
    }
    EXPECT_EQ(peek16(ram::kLayoutSource), 0u);
}

// Bit 2 of the state writes the positions straight into the object, across at offset 0 and along
// at offset 36. No walk is queued, so the stance order comes first.
TEST_F(Layout, SelectionPhasePlacesAtOnce) {
    base(0x04, -8, -50).run(0x01024C, func_01024C);
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<int16_t>(peek16(object(k))), -8 + 8 * k);
        EXPECT_EQ(static_cast<int16_t>(peek16(object(k) + 36)), -66 - k);
        EXPECT_EQ(queue(k, 6), (std::vector<uint8_t>{3, static_cast<uint8_t>(k),
                                                     static_cast<uint8_t>(0x40 + k), 0, 0, 0}));
    }
}

// The sum of dy and the ball spot is held between -472 and 456, both ends included: 370 + 100
// gives 456 and -580 + 100 gives -472, while 455 and -471 pass unchanged.
TEST_F(Layout, AlongFieldLimits) {
    struct Row {
        int16_t dy, spot, y;
    } rows[] = {{370, 100, 456},   {355, 100, 455},   {356, 100, 456}, {-580, 100, -472},
                {-571, 100, -471}, {-572, 100, -472}, {0, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dy << " + " << row.spot);
        record(kBlock1, 0, {0, row.dy, 0, 0, 0});
        install_rom();
        base(0x04, 0, row.spot).run(0x01024C, func_01024C);
        EXPECT_EQ(static_cast<int16_t>(peek16(object(0) + 36)), row.y);
        // The same row again with bit 2 clear, since the limit must also hold for the target of a
        // walk.
        install_rom();
        base(0x00, 0, row.spot).run(0x01024C, func_01024C);
        EXPECT_EQ(queue(0, 4), walk(0, row.y));
    }
}

// A nonzero shift adds a second walk to x - 8 x shift, after the stance and an order of kind 21,
// and then the stance again. Shift 3 leads from 56 to 32, shift -2 from 24 to 40. With the pad
// reported present, the orders end after the first stance.
TEST_F(Layout, MotionAcrossTheFieldWithoutAPad) {
    record(kBlock1, 2, {16, 470, 5, 6, 3});
    record(kBlock1, 4, {-16, -10, 7, 8, -2});
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        install_rom();
        neighbours().pad_on_first = pad;
        base(0x00, 40, 100).run(0x01024C, func_01024C);
        const std::vector<uint8_t> stance2 = {3, 5, 6, 0};
        const std::vector<uint8_t> stance4 = {3, 7, 8, 0};
        if (!pad) {
            // y' is not limited: 470 + 100.
            EXPECT_EQ(queue(2, 22),
                      cat({walk(56, 456), stance2, {21, 8, 0, 0}, walk(32, 570), stance2, {0, 0}}));
            EXPECT_EQ(queue(4, 22),
                      cat({walk(24, 90), stance4, {21, 8, 0, 0}, walk(40, 90), stance4, {0, 0}}));
        } else {
            EXPECT_EQ(queue(2, 10), cat({walk(56, 456), stance2, {0, 0}}));
            EXPECT_EQ(queue(4, 10), cat({walk(24, 90), stance4, {0, 0}}));
        }
        const std::vector<uint32_t> calls = {0x01D04E, 0x01D04E};
        EXPECT_EQ(stand_in_calls(), calls);
    }
}

// Only the pattern $08 under mask $18 cuts the layout to six players; $18, with both bits set,
// still handles eleven. D1 ends as the index of the last player handled. Byte 78 is the kind of
// the second order, 3 for a stance, and stays $EE for players passed over.
TEST_F(Layout, SixPlayersInThePreSnapPhase) {
    struct Row {
        uint8_t state;
        int players;
    } rows[] = {{0x08, 6}, {0x18, 11}, {0x10, 11}, {0x00, 11}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.state));
        install_rom();
        const GuestCallResult r = base(row.state).run(0x01024C, func_01024C);
        EXPECT_EQ(r.after.cpu.D[1], row.players - 1u);
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(peek8(object(k) + 78), k < row.players ? 3 : 0xEE) << k;
    }
}

TEST_F(Layout, OtherSideGetsItsLastOrders) {
    // Per-player lists of the second entry: only a first record of kind 29
    // gives its parameter.
    rom_.put_bytes(kData2 + 2,
                   {29,   7,    1,    2,    0x80,                      // player 0: 7
                    0xFF,                                              // player 1: empty
                    5,    1,    2,    3,    29,   9,    0,   0, 0x81,  // player 2: not first
                    29,   0x33, 0,    0,    29,   1,    1,   1, 0x80,  // player 3
                    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
    install_rom();
    // The lists have different lengths and follow one another directly, so a player's list is
    // found by stepping through those before it, four bytes a record, up to a byte with its top
    // bit set. $80, $81 and $FF all serve as that end.
    for (bool possession : {false, true}) {
        SCOPED_TRACE(possession);
        const GuestCallResult r = base(possession ? 0x02 : 0x00, 0, 0).run(0x010288, func_010288);
        EXPECT_TRUE(r.returned_to_slot());
        kept(r);
        EXPECT_EQ(r.after.cpu.D[0], 11u);
        EXPECT_EQ(r.after.cpu.A[0], kBlock2);
        EXPECT_EQ(peek16(ram::kLayoutSource), 1u);
        // The second entry's players go to objects 11 to 21, or to 0 to 10 when bit 1 of the state
        // is set.
        const int first = possession ? 0 : 11;
        // The parameter expected in each player's order of kind 34; $FF stands for a list that
        // does not begin with a record of kind 29.
        const uint8_t p[] = {7, 0xFF, 0xFF, 0x33, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (int k = 0; k < 11; ++k) {
            SCOPED_TRACE(k);
            const int16_t x = static_cast<int16_t>(-8 * k), y = static_cast<int16_t>(16 + k);
            EXPECT_EQ(queue(first + k, 14),
                      cat({walk(x, y),
                           {3, static_cast<uint8_t>(28 - k), static_cast<uint8_t>(0x50 + k), 0},
                           {34, p[k], 0, 0},
                           {0, 0}}));
        }
    }
}

// D0 picks the half of the objects and A0 the block. Both halves are given kBlock1 here, so a
// difference between rows comes from D0 and the state bit, not from the address.
TEST_F(Layout, GivenBlockOnEitherSide) {
    // Block 0 of the second layout on the other side's objects when the
    // possession bit is set; block 11 on the first objects.
    struct Row {
        uint8_t state;
        uint16_t block;
        int first;
        bool orders;
    } rows[] = {
        {0x00, 0, 0, false}, {0x02, 0, 11, false}, {0x00, 11, 11, true}, {0x02, 11, 0, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.state) << " " << row.block);
        install_rom();
        base(row.state, 0, 0).d(0, row.block).a(0, kBlock1).run(0x0102AE, func_0102AE);
        EXPECT_EQ(queue(row.first, 4), walk(0, -16));
        // Offset 82 is the third order, behind the walk and the stance. D0 = 11 puts the kind 34
        // order there, wherever the objects lie; with D0 = 0 the end mark is found instead.
        EXPECT_EQ(peek8(object(row.first) + 82), row.orders ? 34 : 0);
        EXPECT_EQ(peek8(object(row.first == 0 ? 11 : 0) + 74), 0xEE);  // the other block
    }
}

// Stances above 28 become 0. The second stance byte is kept, and the records after a refused one
// are still handled.
TEST_F(Layout, StanceOutOfRangeIsRefused) {
    record(kBlock1, 3, {0, 0, 29, 0x44, 0});
    record(kBlock1, 5, {0, 0, 0xFF, 0x45, 0});
    install_rom();
    const GuestCallResult r = base(0x04, 0, 0).run(0x01024C, func_01024C);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(queue(3, 6), (std::vector<uint8_t>{3, 0, 0x44, 0, 0, 0}));
    EXPECT_EQ(queue(5, 6), (std::vector<uint8_t>{3, 0, 0x45, 0, 0, 0}));
    EXPECT_EQ(queue(6, 6), (std::vector<uint8_t>{3, 6, 0x46, 0, 0, 0}));  // the rest as usual
}

// Controllers of one side take objects in turn. The side that gets the second layout starts at the
// offset stored in its block and wraps after eleven: offset 9 gives 20, 21, 11, 12. The other side
// starts at its first object. Bit 1 of the state swaps the two roles, so offset 10 then gives side
// 1 object 10.
TEST_F(Layout, ControllersGetConsecutiveObjects) {
    struct Row {
        uint8_t state;
        uint16_t offset;
        // 0 for no side, 1 for objects 0 to 10, 2 for objects 11 to 21.
        uint16_t sides[4];
        // Expected object numbers; $FFFF must replace the old $7777 where a controller has no
        // side.
        uint16_t slots[4];
    } rows[] = {
        {0x00, 3, {1, 0, 1, 2}, {0, 0xFFFF, 1, 14}},
        {0x00, 9, {2, 2, 2, 2}, {20, 21, 11, 12}},
        {0x02, 0, {1, 2, 1, 2}, {0, 11, 1, 12}},
        {0x02, 10, {2, 2, 1, 0}, {11, 12, 10, 0xFFFF}},
        {0x00, 0, {0, 0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {0x00, 0, {1, 1, 1, 1}, {0, 1, 2, 3}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "offset " << row.offset << " state " << int(row.state));
        rom_.put16(kBlock2 + 90, row.offset);
        install_rom();
        GuestCall call = base(row.state);
        for (int c = 0; c < 4; ++c) {
            call.ram16(ram::kControllerSides + 2u * c, row.sides[c]);
            call.ram16(ram::kControlledObjects + 2u * c, 0x7777);
        }
        const GuestCallResult r = call.run(0x01007A, func_01007A);
        EXPECT_TRUE(r.returned_to_slot());
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(peek16(ram::kControlledObjects + 2u * c), row.slots[c]) << c;
        // The loop ends with its count at 4 and A1 just behind the fourth word.
        EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 4u);
        EXPECT_EQ(r.after.cpu.A[1] & 0xFFFFFF, ram::kControlledObjects + 8);
    }
}

}  // namespace
}  // namespace game_select
