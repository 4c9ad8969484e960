// The computer's choice of both sides' entries: the fixed entries, the
// class each situation picks, the rows, modifiers and group lists handed
// to the weighted draws, and where the entries go.
#include <deque>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// The word at +4 of the team data is a signed offset to the modifiers. 0x0100 leads forward from
// here to 0x040100.
constexpr uint32_t kTeamData1 = 0x040000;  // modifiers at +$100
// The offset here is 0xFFF0, which is -16 and leads back to 0x040FF0. Reading it as unsigned would
// miss the block, so the two teams cover both signs.
constexpr uint32_t kTeamData2 = 0x041000;  // modifiers at -$10
constexpr uint32_t kModifiers1 = 0x040100;
constexpr uint32_t kModifiers2 = 0x040FF0;

// What the situation stub hands back, in the order of D0 to D4.
struct Situation {
    int16_t column, position, lead, time, cls;
};
// One logged stub call. Fields that a routine doesn't use are 0, and for the entry draw d0 holds
// the low word of A1 instead.
struct Call {
    uint32_t routine;
    uint16_t d0;
    uint32_t a0;
    bool operator==(const Call &) const = default;
};

// The scripts are read from the front without a check, so a test has to supply a value for each
// draw it causes.
std::deque<Situation> s_situations;
std::deque<uint16_t> s_groups;
std::deque<uint16_t> s_entries;
std::vector<Call> s_calls;

// Changes the low word only, as a word move on the 68000 does.
void set_w(int r, int16_t v) { g_cpu.D[r] = (g_cpu.D[r] & 0xFFFF0000) | static_cast<uint16_t>(v); }
void situation() {
    s_calls.push_back({0x01B58A, 0, 0});
    const Situation s = s_situations.front();
    s_situations.pop_front();
    set_w(0, s.column);
    set_w(1, s.position);
    set_w(2, s.lead);
    set_w(3, s.time);
    set_w(4, s.cls);
    // D5 is overwritten so that a value kept there across the call would be lost.
    g_cpu.D[5] = 0xDEAD0000;
    recomp_rts();
}
// The address is a template parameter, so one body serves two routines and each logs its own
// address.
template <uint32_t A>
void weights() {
    s_calls.push_back({A, static_cast<uint16_t>(g_cpu.D[0]), g_cpu.A[0] & 0xFFFFFF});
    recomp_rts();
}
// The number of groups arrives in D0, and the index of the drawn group goes back in the same word.
void draw_group() {
    s_calls.push_back({0x01CFA8, static_cast<uint16_t>(g_cpu.D[0]), 0});
    set_w(0, static_cast<int16_t>(s_groups.front()));
    s_groups.pop_front();
    recomp_rts();
}
void entry_column() {
    s_calls.push_back({0x01B42E, 0, 0});
    // The two sides' weights are interleaved bytes. Bit 1 of the game state picks the odd column,
    // so A1 ends in 0xDCC0 or 0xDCC1.
    g_cpu.A[1] =
        (m68k_read8(ram::kGameState) & 0x02) ? ram::kEntryWeightTable + 1 : ram::kEntryWeightTable;
    recomp_rts();
}
void draw_entry() {
    // The column and the group's list are logged together, which shows whose weights were used for
    // which list.
    s_calls.push_back({0x01B640, static_cast<uint16_t>(g_cpu.A[1]), g_cpu.A[0] & 0xFFFFFF});
    set_w(5, static_cast<int16_t>(s_entries.front()));
    s_entries.pop_front();
    recomp_rts();
}

class Computer : public SelectTest {
protected:
    // The tests also call this directly for each table row, to start with fresh ROM, logs and
    // scripts.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put16(kTeamData1 + 4, 0x0100).put16(kTeamData2 + 4, 0xFFF0);
        // Group tables hold signed offsets from their own start. Group 5 is at +0x0200 + 0x50 =
        // +0x0250.
        for (uint32_t g = 0; g < 12; ++g)
            rom_.put16(rom::kPossessionChoiceGroups + 2 * g, 0x0200 + 0x10 * g);
        // These offsets are negative, so the lists lie before the table. Group 13 gives -0x0100 -
        // 0xD0 = -0x01D0.
        for (uint32_t g = 0; g < 18; ++g)
            rom_.put16(rom::kOtherSideChoiceGroups + 2 * g,
                       static_cast<uint16_t>(-0x0100 - 0x10 * int(g)));
        install_rom();
        add_routine(0x01B58A, situation);
        add_routine(0x01CF22, weights<0x01CF22>);
        add_routine(0x01CF4E, weights<0x01CF4E>);
        add_routine(0x01CFA8, draw_group);
        add_routine(0x01B42E, entry_column);
        // Both column routines share a stub that logs 0x01B42E, so the log doesn't tell them
        // apart.
        add_routine(0x01B440, entry_column);
        add_routine(0x01B640, draw_entry);
        s_calls.clear();
        s_groups.clear();
        s_entries.clear();
        s_situations.clear();
    }
    GuestCallResult run(uint8_t state, uint8_t play_flags, uint16_t period, int16_t spot) {
        // The two entries start as 0x1111 and 0x2222, values that no test expects, so an entry
        // left unwritten is noticed.
        return GuestCall()
            .ram8(ram::kGameState, state)
            .ram8(ram::kPlayFlags, play_flags)
            .ram16(ram::kPeriod, period)
            .ram16(ram::kBallSpot, static_cast<uint16_t>(spot))
            .ram32(ram::kTeamData1, kTeamData1)
            .ram32(ram::kTeamData2, kTeamData2)
            .ram16(ram::kFirstSelection, 0x1111)
            .ram16(ram::kSecondSelection, 0x2222)
            .run(0x01010A, func_01010A);
    }
};

TEST_F(Computer, FixedEntriesDrawNothing) {
    s_situations = {{3, 50, 0, 100, 2}};
    const GuestCallResult r = run(0x00, 0x08, 0, 0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(peek16(ram::kFirstSelection), 88u);
    EXPECT_EQ(peek16(ram::kSecondSelection), 160u);
    // The situation is evaluated once and nothing is drawn, although the time of 100 is not late.
    EXPECT_EQ(s_calls, (std::vector<Call>{{0x01B58A, 0, 0}}));
}

// The side in possession: a fixed entry, or the class of its row.
TEST_F(Computer, SideInPossessionBySituation) {
    // The evaluated class holds down to time 13. From 12 on, a side ahead gets entry 78. Otherwise
    // position 55 and below gives class 6 and 56 and above entry 88, but four behind moves the
    // limit to 93 and gives class 9 beyond it. In period 1 the lead doesn't matter, only the
    // position.
    struct Row {
        const char *name;
        uint16_t period;
        Situation s;
        int cls;  // -1: the fixed entry below
        uint16_t entry;
    } rows[] = {
        {"time 13: the evaluated class", 0, {4, 50, 5, 13, 7}, 7, 0},
        {"time 12, ahead", 0, {4, 50, 1, 12, 7}, -1, 78},
        {"time 12, level, near", 0, {4, 55, 0, 12, 7}, 6, 0},
        {"time 12, level, far", 0, {4, 56, 0, 12, 7}, -1, 88},
        {"time 12, three behind, far", 0, {4, 56, -3, 12, 7}, -1, 88},
        {"time 12, four behind, position 93", 0, {4, 93, -4, 12, 7}, 6, 0},
        {"time 12, four behind, position 94", 0, {4, 94, -4, 12, 7}, 9, 0},
        {"period 1 ahead, near", 1, {4, 55, 9, 12, 7}, 6, 0},
        {"period 1 ahead, far", 1, {4, 56, 9, 12, 7}, -1, 88},
        {"period 1 behind, far", 1, {4, 100, -9, 0, 7}, -1, 88},
        {"negative time", 2, {15, 20, -9, -1, 7}, 6, 0},
        {"period 1, time 13", 1, {15, 20, 9, 13, 15}, 15, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // The second situation is for the other side, which is evaluated after this one. Its time
        // of 100 keeps it out of the late-game case.
        s_situations = {row.s, {0, 0, 0, 100, 0}};
        s_groups = {5, 17};
        s_entries = {200, 201};
        run(0x00, 0x00, row.period, 0);
        const uint16_t first = row.cls < 0 ? row.entry : 200;
        EXPECT_EQ(peek16(ram::kFirstSelection), first);
        // A fixed entry uses up no script value, so the other side then gets the first one, 200.
        EXPECT_EQ(peek16(ram::kSecondSelection), row.cls < 0 ? 200u : 201u);
        std::vector<Call> calls = {{0x01B58A, 0, 0}};
        if (row.cls >= 0) {
            // There are 16 columns to a class and 6 bytes to a row. Class 7, column 4 is row 116,
            // at offset 696.
            const uint32_t rowi = static_cast<uint32_t>(row.cls * 16 + row.s.column);
            calls.push_back({0x01CF22, 12, rom::kPossessionChoiceRows + 6 * rowi});
            calls.push_back({0x01CF4E, 12, kModifiers1});
            calls.push_back({0x01CFA8, 12, 0});
            calls.push_back({0x01B42E, 0, 0});
            calls.push_back({0x01B640, 0xDCC0, rom::kPossessionChoiceGroups + 0x0200 + 0x50});
        }
        // The log goes on with the other side's calls, so only its start is compared. The length
        // must be checked before the range is built.
        ASSERT_GE(s_calls.size(), calls.size());
        EXPECT_EQ(std::vector<Call>(s_calls.begin(), s_calls.begin() + calls.size()), calls);
    }
}

// The other side: class 11 late in the game near its own goal.
TEST_F(Computer, OtherSideBySituation) {
    // Class 11 needs both time 20 or less and spot 160 or less. If either limit is passed, the
    // evaluated class 3 stays.
    struct Row {
        const char *name;
        int16_t time, spot;
        int cls;
    } rows[] = {
        {"time 20, spot 160", 20, 160, 11}, {"time 21", 21, 160, 3},
        {"spot 161", 20, 161, 3},           {"own half", -5, -400, 11},
        {"early, own half", 300, -400, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (uint8_t state : {uint8_t{0x00}, uint8_t{0x02}}) {
            SetUp();
            // The first situation, ahead at time 12, gives the fixed entry 78. Only the other side
            // draws, so the whole log can be compared.
            s_situations = {{2, 50, 1, 12, 7}, {9, 50, 0, row.time, 3}};
            s_groups = {13};
            s_entries = {77};
            run(state, 0x00, 0, row.spot);
            EXPECT_EQ(peek16(ram::kFirstSelection), 78u);
            EXPECT_EQ(peek16(ram::kSecondSelection), 77u);
            // Rows are 9 bytes here. Class 11, column 9 is row 185, at offset 1665.
            const uint32_t rowi = static_cast<uint32_t>(row.cls * 16 + 9);
            const bool second_has_ball = state & 0x02;
            // This side is the one without the ball, so its own modifiers are team 1's when the
            // second team has it.
            const uint32_t own = second_has_ball ? kModifiers1 : kModifiers2;
            const uint32_t against = second_has_ball ? kModifiers2 : kModifiers1;
            // Two sets of modifiers are applied one after the other: this side's from +15 and
            // those of the side in possession from +6. Behind the 6 bytes used in possession, two
            // blocks of 9 begin at just these offsets.
            const std::vector<Call> calls = {
                {0x01B58A, 0, 0},
                {0x01B58A, 0, 0},
                {0x01CF22, 18, rom::kOtherSideChoiceRows + 9 * rowi},
                {0x01CF4E, 18, own + 15},
                {0x01CF4E, 18, against + 6},
                {0x01CFA8, 18, 0},
                {0x01B42E, 0, 0},
                // The entry weights of the side in possession, the group's list.
                {0x01B640, static_cast<uint16_t>(second_has_ball ? 0xDCC1 : 0xDCC0),
                 rom::kOtherSideChoiceGroups - 0x0100 - 0x10 * 13},
            };
            EXPECT_EQ(s_calls, calls);
        }
    }
}

TEST_F(Computer, SideInPossessionUsesItsOwnModifiers) {
    for (uint8_t state : {uint8_t{0x00}, uint8_t{0x02}}) {
        SetUp();
        s_situations = {{1, 50, 0, 100, 2}, {0, 0, 0, 100, 0}};
        s_groups = {0, 0};
        s_entries = {5, 6};
        run(state, 0x00, 0, 0);
        // The checks below index the log up to 5, so a shorter log has to end the test here.
        ASSERT_GE(s_calls.size(), 6u);
        EXPECT_EQ(s_calls[1], (Call{0x01CF22, 12, rom::kPossessionChoiceRows + 6 * (2 * 16 + 1)}));
        EXPECT_EQ(s_calls[2], (Call{0x01CF4E, 12, state ? kModifiers2 : kModifiers1}));
        EXPECT_EQ(s_calls[5], (Call{0x01B640, static_cast<uint16_t>(state ? 0xDCC1 : 0xDCC0),
                                    rom::kPossessionChoiceGroups + 0x0200}));
        // The first record belongs to the side in possession, not to a fixed team: the result is
        // the same for both states.
        EXPECT_EQ(peek16(ram::kFirstSelection), 5u);
        EXPECT_EQ(peek16(ram::kSecondSelection), 6u);
    }
}

}  // namespace
}  // namespace game_select
