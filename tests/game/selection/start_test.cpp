// The play start: flags of the last play, key players, behaviour lists of
// both sides, the defender check, late-down statistics and the history of
// the entries' property flag.
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// The first entry starts with a layout word and three key bytes, so its behaviour list begins at
// offset 5; the second entry's list begins at offset 2.
constexpr uint32_t kData1 = 0x050000;
constexpr uint32_t kData2 = 0x060000;
constexpr int16_t kSpot = 100;

// One play to start. The defaults describe an uneventful one: first down, no score, no defender
// past the spot and no special behaviour.
struct Play {
    bool possession = false;  // bit 1 of $FFDC58
    bool fixed = false;       // bit 4 of $FFDC58
    uint8_t keys[3] = {0x12, 0x34, 0x56};
    uint16_t down = 1;
    uint16_t points_own = 0, points_other = 0;
    uint16_t history = 0;
    int special_on_call = -1;
    bool lists_assigned = false;  // bit 6 of $FFDC60
    int defender_ahead = -1;      // this defender one unit short of the spot
};

class Start : public SelectTest {
protected:
    // Starts from a new cartridge and machine each time, so one test can run many plays. Every
    // register except A7 gets a value of its own, which lets registers_kept notice a lost or
    // swapped one.
    GuestCallResult run(const Play &s) {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put_bytes(kData1, {0xD1, 0xC6, s.keys[0], s.keys[1], s.keys[2]});
        install_rom();
        Neighbours &n = neighbours();
        n.points_own = s.points_own;
        n.points_other = s.points_other;
        n.special_on_call = s.special_on_call;
        GuestCall call;
        for (int i = 0; i < 8; ++i) call.d(i, 0xD0000000u + 0x01010101u * i);
        for (int i = 0; i < 7; ++i) call.a(i, 0x00A00000u + 0x0100u * i);
        // The defenders are the side without the ball: the first team's objects when the
        // possession bit is set, the second team's when it is clear.
        const uint32_t other = s.possession ? ram::kFieldObjects : ram::kSecondTeamObjects;
        // Each object takes 128 bytes, with the compared position in the word at offset 36.
        // Defender i stands at 100 + i, so defender 0 is exactly on the spot, which must not stop
        // the play; the one named by defender_ahead stands at 99, which must.
        for (int i = 0; i < 11; ++i)
            call.ram16(other + 128u * i + 36,
                       static_cast<uint16_t>(i == s.defender_ahead ? kSpot - 1 : kSpot + i));
        // Most flag bytes start with all or nearly all bits set, so that cleared bits show. The
        // series flags start with bit 3 clear, because the routine sets that bit only when it runs
        // through to the end. The other side's history word holds 0x5555 to show that it is left
        // alone.
        call.ram8(ram::kGameState,
                  static_cast<uint8_t>((s.possession ? 0x02 : 0) | (s.fixed ? 0x10 : 0)))
            .ram8(ram::kPlayFlags, 0xFF)
            .ram8(ram::kMenuFlags, s.lists_assigned ? 0x7F : 0x3F)
            .ram8(ram::kOutcomeFlags, 0xFF)
            .ram8(ram::kRecordingFlags, 0xFF)
            .ram8(ram::kSeriesFlags, 0xF7)
            .ram16(ram::kDown, s.down)
            .ram16(ram::kBallSpot, static_cast<uint16_t>(kSpot))
            .ram16(ram::kDefenderRange, 0x4444)
            .ram16(ram::kPlayHistory + (s.possession ? 2 : 0), s.history)
            .ram16(ram::kPlayHistory + (s.possession ? 0 : 2), 0x5555)
            .ram32(ram::kFirstEntryData, kData1)
            .ram32(ram::kSecondEntryData, kData2);
        return call.run(0x00F5C6, func_00F5C6);
    }
    static void registers_kept(const GuestCallResult &r) {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
};

TEST_F(Start, ResetsTheLastPlay) {
    const GuestCallResult r = run(Play{});
    EXPECT_TRUE(r.returned_to_slot());
    registers_kept(r);
    EXPECT_EQ(peek16(ram::kPlayClock), 1000u);
    EXPECT_EQ(sounds(), std::vector<uint16_t>{15});
    // From 0xFF, bits 0, 1, 2 and 4 are cleared and the rest stay.
    EXPECT_EQ(peek8(ram::kPlayFlags), 0xE8);
    // Bits 0, 1 and 4 cleared, then 0 set again (the property flag), 7 set.
    EXPECT_EQ(peek8(ram::kMenuFlags), 0xAD);
    EXPECT_EQ(peek8(ram::kOutcomeFlags), 0x9A);
    EXPECT_EQ(peek8(ram::kRecordingFlags), 0xBF);
    EXPECT_EQ(peek8(ram::kSeriesFlags), 0xFB);  // bit 2 cleared, bit 3 set
    EXPECT_EQ(peek16(ram::kReferenceSpot), static_cast<uint16_t>(kSpot));
    EXPECT_EQ(peek16(ram::kDelayAllowance), 1u);
    EXPECT_EQ(peek8(ram::kReceptionCountdown), 0xFF);
    EXPECT_EQ(peek16(ram::kPlayCategory), 0u);
    EXPECT_EQ(peek16(ram::kTossTargets), 0xFFFFu);
    EXPECT_EQ(peek8(ram::kMarkedPlayer), 0xFF);
    EXPECT_EQ(peek8(ram::kHandoffPlayer), 0xFF);
    EXPECT_EQ(peek8(ram::kPlayEndCountdown), 0xFF);
    // The whole order for a first down: 0x01C128 is the sound request, the two calls of 0x01B674
    // fill the lists, and both scores are read last. No statistic is called for on this down.
    const std::vector<uint32_t> calls = {0x01B39A, 0x0175DC, 0x01C128, 0x0204BC,
                                         0x01B674, 0x01B674, 0x01B784, 0x01B7B0};
    EXPECT_EQ(stand_in_calls(), calls);
}

// The high digit of a key byte picks the player and the low digit is his value. 0x34 gives offset
// 3 * 128 = 384, plus 11 * 128 = 1408 when the second team has the ball, thus 1792. The low digits
// are packed from the top of one word, so 0x12, 0x34, 0x56 give 0x2460. Bit 7 of the first key has
// a second use: the property flag is set when that bit is clear. It still counts in the digit, so
// 0x9F gives 9 * 128 = 1152.
TEST_F(Start, KeyPlayersAndBehaviourLists) {
    struct Row {
        bool possession;
        uint8_t keys[3];
        uint16_t offsets[3];
        uint16_t values;
        bool property;
    } rows[] = {
        {false, {0x12, 0x34, 0x56}, {128, 384, 640}, 0x2460, true},
        {true, {0x12, 0x34, 0x56}, {1536, 1792, 2048}, 0x2460, true},
        {false, {0x9F, 0x0A, 0xF1}, {1152, 0, 1920}, 0xFA10, false},
        {true, {0x80, 0x00, 0x00}, {2432, 1408, 1408}, 0x0000, false},
        {false, {0x7F, 0xFF, 0x00}, {896, 1920, 0}, 0xFF00, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "keys " << std::hex << int(row.keys[0]) << " "
                                        << int(row.keys[1]) << " " << int(row.keys[2]));
        Play s;
        s.possession = row.possession;
        for (int i = 0; i < 3; ++i) s.keys[i] = row.keys[i];
        const GuestCallResult r = run(s);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(peek16(ram::kReceiverOffsets + 2u * i), row.offsets[i]) << i;
        EXPECT_EQ(peek16(ram::kReceiverWeights), row.values);
        EXPECT_EQ((peek8(ram::kMenuFlags) & 1) != 0, row.property);
        const uint32_t own = row.possession ? ram::kSecondTeamObjects : ram::kFieldObjects;
        const uint32_t other = row.possession ? ram::kFieldObjects : ram::kSecondTeamObjects;
        // The side in possession is filled first, with D4 = 0 and D5 = 0x20, then the other side
        // with D4 = 2 and D5 = 0.
        const std::vector<ListCall> lists = {{kData1 + 5, own, 0, 0x20}, {kData2 + 2, other, 2, 0}};
        EXPECT_EQ(list_calls(), lists);
        registers_kept(r);
    }
}

// Fixed entries drop only the sound; the play clock is still set and both lists are still filled.
TEST_F(Start, FixedEntriesRequestNoSound) {
    Play s;
    s.fixed = true;
    run(s);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(peek16(ram::kPlayClock), 1000u);
    EXPECT_EQ(list_calls().size(), 2u);
}

// With bit 6 set only the side in possession gets its list. The bit is cleared on the way, so it
// holds for one start only.
TEST_F(Start, ListsAlreadyAssignedAreKept) {
    Play s;
    s.lists_assigned = true;
    run(s);
    EXPECT_EQ(peek8(ram::kMenuFlags) & 0x40, 0);
    ASSERT_EQ(list_calls().size(), 1u);
    EXPECT_EQ(list_calls()[0].a3, ram::kFieldObjects);
}

// Tries the first, a middle and the last of the eleven defenders. The check comes after both list
// fills and ends the routine through 0x01A718. Down 3, the lead and the history are chosen so that
// going on would log a statistic, store a count over 0x4444 and shift the history.
TEST_F(Start, DefenderBeyondTheSpotStopsThePlay) {
    for (bool possession : {false, true})
        for (int defender : {0, 5, 10}) {
            SCOPED_TRACE(testing::Message() << "defender " << defender << " " << possession);
            Play s;
            s.possession = possession;
            s.defender_ahead = defender;
            s.down = 3;
            s.points_own = 7;
            s.history = 0xFFC0;
            const GuestCallResult r = run(s);
            EXPECT_TRUE(r.returned_to_slot());
            const std::vector<uint32_t> calls = {0x01B39A, 0x0175DC, 0x01C128, 0x0204BC,
                                                 0x01B674, 0x01B674, 0x01A718};
            EXPECT_EQ(stand_in_calls(), calls);
            EXPECT_TRUE(statistics().empty());
            EXPECT_EQ(peek16(ram::kDefenderRange), 0x4444u);
            EXPECT_EQ(peek16(ram::kPlayHistory + (possession ? 2 : 0)), 0xFFC0u);
            EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x08, 0);
        }
}

// Down 3 counts under number 10 and every higher one under 14. The down is compared unsigned, so
// 0xFFFF falls with the fourth down and not below the third.
TEST_F(Start, LateDownsAreCounted) {
    struct Row {
        uint16_t down;
        std::vector<uint32_t> statistics;
    } rows[] = {{0, {}},
                {1, {}},
                {2, {}},
                {3, {0x0001000A}},
                {4, {0x0001000E}},
                {5, {0x0001000E}},
                {0xFFFF, {0x0001000E}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "down " << row.down);
        Play s;
        s.down = row.down;
        const GuestCallResult r = run(s);
        EXPECT_EQ(statistics(), row.statistics);
        EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x08, 0x08);
        registers_kept(r);
    }
}

// The side's history moves one bit to the right and the new property flag enters at bit 15: 0xA5C0
// with the flag clear becomes 0x52E0. Before that, if the side in possession is ahead, the set
// bits among the upper ten are counted: 0xA5C0 gives 6, while 0x003F gives 0 because its ones lie
// below them. A tie or a deficit gives 0, but the history still moves on.
TEST_F(Start, HistoryOfThePropertyFlag) {
    struct Row {
        bool possession;
        uint8_t first_key;  // its bit 7: the property flag when clear
        uint16_t own, other, history;
        uint16_t lead_count, history_after;
    } rows[] = {
        {false, 0x12, 7, 0, 0xFFC0, 10, 0xFFE0}, {false, 0x12, 7, 0, 0x003F, 0, 0x801F},
        {true, 0x92, 7, 3, 0xA5C0, 6, 0x52E0},   {false, 0x92, 7, 7, 0xFFFF, 0, 0x7FFF},
        {true, 0x12, 0, 3, 0xFFFF, 0, 0xFFFF},   {false, 0x12, 21, 14, 0x8000, 1, 0xC000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "history " << std::hex << row.history);
        Play s;
        s.possession = row.possession;
        s.keys[0] = row.first_key;
        s.points_own = row.own;
        s.points_other = row.other;
        s.history = row.history;
        run(s);
        // The last row shows that the count uses the old history: 0x8000 has one set bit, the
        // shifted 0xC000 would have two.
        EXPECT_EQ(peek16(ram::kDefenderRange), row.lead_count);
        EXPECT_EQ(peek16(ram::kPlayHistory + (row.possession ? 2 : 0)), row.history_after);
        EXPECT_EQ(peek16(ram::kPlayHistory + (row.possession ? 0 : 2)), 0x5555u);
    }
}

// The start clears bit 1 of the menu flags itself, so the bit counts only when a list fill sets
// it, and either of the two fills will do. Down 4 and the lead would otherwise log a statistic and
// change the count and the history.
TEST_F(Start, SpecialBehavioursSkipStatisticsAndHistory) {
    for (int call : {0, 1}) {
        SCOPED_TRACE(call);
        Play s;
        s.special_on_call = call;
        s.down = 4;
        s.points_own = 9;
        s.history = 0xFFC0;
        const GuestCallResult r = run(s);
        EXPECT_TRUE(statistics().empty());
        EXPECT_EQ(peek16(ram::kDefenderRange), 0x4444u);
        EXPECT_EQ(peek16(ram::kPlayHistory), 0xFFC0u);
        // Bit 3 stays clear here, as it does when a defender stops the play.
        EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x08, 0);
        registers_kept(r);
    }
}

}  // namespace
}  // namespace game_select
