// The contact step: which players the search up and down the object order
// hands to the pair test (with what), the field limits, the return to the
// saved position after a contact and the re-placement in the order.
#include <algorithm>

#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

// A record's address as the frame loop holds it in A3.
constexpr uint32_t rec(uint32_t n) { return 0xFF000000u | object(n); }

uint16_t rank_of(uint32_t n) { return r16(ram::kObjectOrderRanks + 2 * n); }
int16_t key_of(uint32_t n) { return static_cast<int16_t>(r16(ram::kObjectOrderKeys + 2 * n)); }
uint32_t at_rank(uint16_t r) { return r8(ram::kObjectOrderList + r) / 2u; }

class SearchTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        // Everybody far down the field unless a case places him.
        for (uint32_t n = 0; n < 24; ++n) {
            w16(object(n) + 36, static_cast<uint16_t>(-900 + static_cast<int>(n)));
            w16(object(n) + 56, static_cast<uint16_t>(n));
        }
    }
    static void along(uint32_t n, int16_t a) { w16(object(n) + 36, static_cast<uint16_t>(a)); }
    tvxq_test::GuestCallResult step(uint32_t n) {
        return call(GuestCall().a(3, rec(n)).d(6, n).d(2, 0x2222).d(7, 1), 0x020DB4, func_020DB4);
    }
    static void expect_order_consistent() {
        for (uint32_t n = 0; n < 24; ++n) EXPECT_EQ(at_rank(rank_of(n)), n) << "object " << n;
    }
};

TEST_F(SearchTest, BothDirectionsStopAtTheFirstPlayerBeyond16AndPassOverTheOthers) {
    along(5, 100);
    along(6, 110);
    along(22, 112);  // the ball: passed over
    along(7, 116);   // 16 ahead: tested
    along(8, 117);   // 17 ahead: the end of the search up
    along(9, 118);
    along(3, 95);
    along(23, 90);  // object 23: passed over
    along(4, 84);   // 16 behind: tested
    along(2, 83);   // the end of the search down
    along(1, 50);
    build_object_order();
    const uint16_t r = rank_of(5);
    auto result = step(5);
    ASSERT_EQ(pairs().size(), 4u);
    const PairSeen want[] = {{10, r, 12, 10, rec(5)},
                             {10, static_cast<uint16_t>(r + 2), 14, 16, rec(5)},
                             {10, r, 6, 5, rec(5)},
                             {10, static_cast<uint16_t>(r - 2), 8, 16, rec(5)}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pairs()[i].d0, want[i].d0) << i;
        EXPECT_EQ(pairs()[i].d1, want[i].d1) << i;
        EXPECT_EQ(pairs()[i].d4, want[i].d4) << i;
        EXPECT_EQ(pairs()[i].d5, want[i].d5) << i;
        EXPECT_EQ(pairs()[i].a3, want[i].a3) << i;
    }
    // The registers the step leaves.
    EXPECT_EQ(result.after.cpu.D[0] & 0xFFFF, 10u);
    EXPECT_EQ(result.after.cpu.A[0] & 0xFFFFFF, ram::kObjectOrderRanks);
    EXPECT_EQ(result.after.cpu.A[1] & 0xFFFFFF, ram::kObjectOrderList);
    EXPECT_EQ(result.after.cpu.A[2] & 0xFFFFFF, ram::kObjectOrderKeys);
    EXPECT_EQ(result.after.cpu.D[2], 0x2222u);
    EXPECT_EQ(result.after.cpu.D[6], 5u);
    EXPECT_EQ(result.after.cpu.A[3], rec(5));
    EXPECT_TRUE(result.returned_to_slot());
}

TEST_F(SearchTest, TheTopAndTheBottomOfTheOrder) {
    along(5, 700);  // above everybody
    along(6, 690);
    build_object_order();
    ASSERT_EQ(rank_of(5), 23);
    step(5);
    ASSERT_EQ(pairs().size(), 1u) << "nothing above: down only";
    EXPECT_EQ(pairs()[0].d4, 12);
    EXPECT_EQ(pairs()[0].d1, 23);

    SetUp();
    along(5, -990);  // below everybody
    along(6, -985);
    build_object_order();
    ASSERT_EQ(rank_of(5), 0);
    step(5);
    ASSERT_EQ(pairs().size(), 1u) << "nothing below: up only";
    EXPECT_EQ(pairs()[0].d4, 12);
    EXPECT_EQ(pairs()[0].d5, 5);
}

TEST_F(SearchTest, ANeighbourAlreadyPassedIsTestedWithANegativeDistance) {
    along(5, 100);
    along(6, 110);
    along(7, 140);
    build_object_order();
    along(5, 120);  // moved past player 6 this frame
    step(5);
    ASSERT_GE(pairs().size(), 1u);
    EXPECT_EQ(pairs()[0].d4, 12);
    EXPECT_EQ(static_cast<int16_t>(pairs()[0].d5), -10);
    EXPECT_EQ(pairs().size(), 1u) << "player 7, 20 ahead, ends the search; nobody near below";
    EXPECT_EQ(rank_of(5), rank_of(6) + 1) << "re-placed above him";
}

TEST_F(SearchTest, AnObjectOutOfTheContactsIsStillHeldInAndReplaced) {
    along(5, 100);
    along(6, 104);
    along(7, 108);
    build_object_order();
    w8(object(5) + 66, 0x04);
    along(5, 500);
    w16(object(5) + 52, 300);
    step(5);
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(r16(object(5) + 52), static_cast<uint16_t>(-5000));
    EXPECT_EQ(rank_of(5), 23);
    EXPECT_EQ(key_of(5), 500);
    expect_order_consistent();
}

TEST_F(SearchTest, FieldLimits) {
    struct Case {
        uint32_t n;
        int16_t across, along;
        int16_t vx, vy;
    };
    const Case kCases[] = {
        {3, 0, 496, 7, -5000}, {3, 0, 495, 7, 7},     {3, 0, -497, 7, 5000},
        {3, 0, -496, 7, 7},    {3, 368, 0, -5000, 7}, {3, 367, 0, 7, 7},
        {3, -369, 0, 5000, 7}, {3, -368, 0, 7, 7},    {21, -400, 600, 5000, -5000},
        {22, -400, 600, 7, 7}, {23, 400, -600, 7, 7},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(object(c.n) + 0, static_cast<uint16_t>(c.across));
        along(c.n, c.along);
        build_object_order();
        w16(object(c.n) + 50, 7);
        w16(object(c.n) + 52, 7);
        step(c.n);
        EXPECT_EQ(static_cast<int16_t>(r16(object(c.n) + 50)), c.vx) << c.n << " " << c.across;
        EXPECT_EQ(static_cast<int16_t>(r16(object(c.n) + 52)), c.vy) << c.n << " " << c.along;
    }
}

// A contact raised by the pair test puts the whole parts back; the order
// and the key stay.
TEST_F(SearchTest, AfterAContactTheObjectGoesBackAndKeepsItsPlace) {
    along(5, 100);
    along(6, 108);
    along(7, 130);
    build_object_order();
    const std::vector<uint8_t> list(g_ram + (ram::kObjectOrderList & 0xFFFF),
                                    g_ram + (ram::kObjectOrderList & 0xFFFF) + 24);
    w32(object(5) + 0, 0x0030ABCD);
    w32(object(5) + 36, 0x00880123);  // moved up past player 6
    w16(object(5) + 44, 20);
    w16(object(5) + 46, 100);
    w16(object(5) + 52, 9);
    w16(ram::kContactFlag, 0x5555);
    table.add(kPairTest, [] {
        stand_ins().note(kPairTest);
        m68k_write8(ram::kContactFlag, 0xFF);
        recomp_rts();
    });
    install();
    step(5);
    ASSERT_FALSE(pairs().empty());
    EXPECT_EQ(r32(object(5) + 0), 0x0014ABCDu) << "the fraction keeps its moved value";
    EXPECT_EQ(r32(object(5) + 36), 0x00640123u);
    EXPECT_EQ(r16(object(5) + 52), 9) << "inside the field";
    EXPECT_TRUE(std::equal(list.begin(), list.end(), g_ram + (ram::kObjectOrderList & 0xFFFF)));
    EXPECT_EQ(key_of(5), 100);
}

TEST_F(SearchTest, TheContactFlagIsClearedFirst) {
    along(5, 100);
    build_object_order();
    w16(ram::kContactFlag, 0x5555);
    step(5);
    EXPECT_EQ(r16(ram::kContactFlag), 0);
}

TEST_F(SearchTest, ReplacementByNeighbourSwaps) {
    struct Case {
        uint32_t n;
        int16_t from, to;
        int swaps;  // positive up, negative down
    };
    // Players 6, 7 and 8 at 110, 120 and 130; player 4 at 90.
    const Case kCases[] = {
        {5, 100, 125, 2},      // past two neighbours in one frame
        {5, 100, 110, 0},      // an equal key never moves
        {5, 100, 111, 1},      //
        {5, 100, 80, -1},      // past player 4 downwards
        {5, 100, 90, 0},       //
        {22, 100, 135, 3},     // the ball is moved like a player
        {23, 100, -950, -20},  // below everybody
    };
    for (const Case &c : kCases) {
        SetUp();
        for (uint32_t n : {6u, 7u, 8u}) along(n, static_cast<int16_t>(110 + 10 * (n - 6)));
        along(4, 90);
        along(c.n, c.from);
        build_object_order();
        const uint16_t before = rank_of(c.n);
        along(c.n, c.to);
        step(c.n);
        EXPECT_EQ(rank_of(c.n), before + c.swaps) << c.n << " to " << c.to;
        EXPECT_EQ(key_of(c.n), c.to);
        expect_order_consistent();
        for (uint16_t r = 1; r < 24; ++r)
            EXPECT_LE(key_of(at_rank(r - 1)), key_of(at_rank(r))) << "keys ascend, rank " << r;
    }
}

}  // namespace
}  // namespace field_test
