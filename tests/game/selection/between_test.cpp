// The step between two plays: resets, possession, the end of the game, the
// hand-overs, the computer's entries as fallbacks and the fresh records of
// the selection phase.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

constexpr uint16_t kComputerFirst = 78;  // the lead entry: the first side draws nothing
constexpr uint16_t kComputerSecond = 123;

// Inputs of one run. The defaults describe an ordinary step: first team with the ball, marker 1
// agreeing with it, timer running, no button held. A test changes just the fields it is about.
struct Step {
    uint8_t state = 0x00;          // $FFDC58
    uint8_t play_flags = 0x00;     // $FFDC5E
    uint8_t outcome = 0x00;        // $FFDC62
    uint8_t recording = 0x00;      // $FFDC64
    uint8_t series = 0x00;         // $FFDC68
    uint8_t first_flags = 0x00;    // $FFDC97
    uint16_t timer = 0x1234;       // $FFE294
    uint16_t marker = 1;           // $FFDCB6
    uint16_t held = 0;             // D3 of the pad read
    bool game_ends = false;        // the end-of-period handling ends the game
    uint8_t team1 = 0, team2 = 0;  // flag bytes +102
};

Step s_step;

std::vector<uint32_t> s_calls;

// The address is a template parameter, so each instance is a separate function that can log which
// routine it replaces.
template <uint32_t A>
void logged() {
    s_calls.push_back(A);
    // D0 is spoiled on purpose, so a step that relied on it surviving the call, or failed to
    // restore it, would show.
    g_cpu.D[0] = 0x0BAD0000 | (A & 0xFFFF);
    recomp_rts();
}
void end_of_period() {
    s_calls.push_back(0x01BE2E);
    // Bit 5 of the recording flags is how the end of the game reaches the tested step, which has
    // to look at it again after this call.
    if (s_step.game_ends)
        m68k_write8(ram::kRecordingFlags, m68k_read8(ram::kRecordingFlags) | 0x20);
    recomp_rts();
}
void read_pad() {
    s_calls.push_back(0x01B4EE);
    // The buttons come back in the low word of D3; the high word is kept, as a word-sized move
    // would leave it.
    g_cpu.D[3] = (g_cpu.D[3] & 0xFFFF0000) | s_step.held;
    g_cpu.D[0] = 0x0000FF00;
    recomp_rts();
}
// The two quick set-ups restore the step's fifteen registers and return to
// its caller.
template <uint32_t A>
void quick_set_up() {
    s_calls.push_back(A);
    // The stack must hold D0 to D7 and then A0 to A6 when this is entered, with no return address
    // of its own above them. The step therefore has to jump here, not call.
    for (int i = 0; i < 15; ++i) {
        const uint32_t v = m68k_read32(g_cpu.A[7] + 4u * static_cast<uint32_t>(i));
        if (i < 8) g_cpu.D[i] = v;
        else g_cpu.A[i - 8] = v;
    }
    // Fifteen registers of four bytes are 60 bytes; dropping them leaves the caller's return
    // address on top for the return below.
    recomp_sp_add(60);
    recomp_rts();
}
// The situation: the side in possession leads late in the game.
void situation() {
    // Fixed answers in D0 to D4 make the first side's entry predictable. A normal run asks twice,
    // while the run without a selection phase asks once.
    s_calls.push_back(0x01B58A);
    g_cpu.D[0] = 0;
    g_cpu.D[1] = 40;
    g_cpu.D[2] = 7;
    g_cpu.D[3] = 5;
    g_cpu.D[4] = 0;
    recomp_rts();
}
void draw_group() {
    g_cpu.D[0] &= 0xFFFF0000;
    recomp_rts();
}
void draw_entry() {
    // The entry goes into the low word of D5 and ends up as the second side's saved entry.
    g_cpu.D[5] = (g_cpu.D[5] & 0xFFFF0000) | kComputerSecond;
    recomp_rts();
}
void entry_column() {
    g_cpu.A[1] = ram::kEntryWeightTable;
    recomp_rts();
}
void weights() { recomp_rts(); }

class Between : public SelectTest {
protected:
    // The table tests also call this directly for each row, which rebuilds the image and empties
    // the call log so that one row cannot affect the next.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // All 238 pointers lead to the same address, so the lookup works for whichever entry is
        // chosen.
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(0x006742 + 4 * e, 0x050000);
        // Top lists of 5, 3 and 2 items; a sub-list of 4.
        const std::pair<uint32_t, int> lists[] = {
            {0x00CB62, 5}, {0x00CB8E, 3}, {0x00CBBA, 2}, {0x034000, 4}};
        // The lists end with $FFFFFFFF and have different lengths, so the item count in a record
        // also tells which list was counted.
        for (auto [at, n] : lists) {
            for (int i = 0; i < n; ++i) rom_.put32(at + 4u * i, 0x0A000000u + i);
            rom_.put32(at + 4u * n, 0xFFFFFFFF);
        }
        install_rom();
        add_routine(0x017798, logged<0x017798>);
        add_routine(0x01B910, logged<0x01B910>);
        add_routine(0x011666, logged<0x011666>);
        add_routine(0x01BE2E, end_of_period);
        add_routine(0x01B4EE, read_pad);
        add_routine(0x01B452, quick_set_up<0x01B452>);
        add_routine(0x01B45A, quick_set_up<0x01B45A>);
        add_routine(0x01B58A, situation);
        add_routine(0x01CF22, weights);
        add_routine(0x01CF4E, weights);
        add_routine(0x01CFA8, draw_group);
        add_routine(0x01B640, draw_entry);
        add_routine(0x01B42E, entry_column);
        add_routine(0x01B440, entry_column);
        s_calls.clear();
    }
    GuestCallResult run(const Step &s) {
        s_step = s;
        GuestCall call;
        // Each register gets its own pattern with a high word that is not zero, so swapped
        // registers or a restore of the low word alone are caught.
        for (int i = 0; i < 8; ++i) call.d(i, 0xD0000000u + 0x01010101u * i);
        for (int i = 0; i < 7; ++i) call.a(i, 0x00A00000u + 0x0100u * i);
        // Fields to be reset start with values that differ from their reset state. Some words
        // start with a small high byte, such as $0258, to show that only that byte becomes $FF and
        // the low byte stays.
        call.ram8(ram::kGameState, s.state)
            .ram8(ram::kPlayFlags, s.play_flags)
            .ram8(ram::kMenuFlags, 0xFF)
            .ram8(ram::kOutcomeFlags, s.outcome)
            .ram8(ram::kRecordingFlags, s.recording)
            .ram8(ram::kViewFlags, 0xFF)
            .ram8(ram::kSeriesFlags, s.series)
            .ram8(ram::kFirstSelectionInput, s.first_flags)
            .ram8(ram::kSecondSelectionFlags, 0xFF)
            .ram16(ram::kPlayTimer, s.timer)
            .ram16(ram::kPossessionMarker, s.marker)
            .ram32(ram::kSavedSubList, 0x034000)
            .ram16(ram::kFirstSelection, 0x0011)
            .ram16(ram::kSecondSelection, 0x0022)
            .ram16(ram::kFirstSavedEntry, 0x3333)
            .ram16(ram::kSecondSavedEntry, 0x4444)
            .ram16(ram::kPlayClock, 0x5555)
            .ram16(ram::kSnapTime, 0x6666)
            .ram16(ram::kResultCode, 0x7777)
            .ram16(ram::kSelectionCountdownA, 0x7777)
            .ram16(ram::kSelectionCountdownB, 0x7777)
            .ram16(ram::kChoiceCountdown, 0x0258)
            .ram16(ram::kPendingSecondEntry, 0x0061)
            .ram16(ram::kPlayClockLimit, 0x0040)
            .ram16(ram::kSecondEntryData, 0x0005)
            .ram16(ram::kBannerKind, 0x7777)
            .ram16(ram::kOverlayRows, 0x7777)
            .ram16(ram::kBallState, 0x7777)
            .ram8(ram::kTeamFlags1, s.team1)
            .ram8(ram::kTeamFlags2, s.team2);
        // Both records start as if a selection had been under way, so the tests can tell a fresh
        // record from one that was left alone.
        for (uint32_t r : {ram::kFirstSelection, ram::kSecondSelection}) {
            call.ram16(r + 2, 3).ram16(r + 4, 1).ram8(r + 8, 2).ram16(r + 16, 2).ram16(r + 6, 9);
            call.ram32(r + 10, 0x034000);
        }
        return call.run(0x00F7D8, func_00F7D8);
    }
    static void registers_kept(const GuestCallResult &r) {
        // All eight data registers are compared, but A7 is not among the address registers checked
        // here.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    }
    // The resets of step 3 took place.
    static void reset_done() {
        // From $FF this shows that bit 6 alone was cleared; likewise $F9 in the view flags shows
        // bits 1 and 2 cleared.
        EXPECT_EQ(peek8(ram::kMenuFlags), 0xBF);
        EXPECT_EQ(peek8(ram::kSeriesFlags) & 0x08, 0);
        EXPECT_EQ(peek16(ram::kResultCode), 0u);
        // The high byte becomes $FF and the low byte 5 is kept; the choice countdown, the pending
        // second entry and the play clock limit follow the same pattern.
        EXPECT_EQ(peek16(ram::kSecondEntryData), 0xFF05u);
        EXPECT_EQ(peek16(ram::kSelectionCountdownA), 0u);
        EXPECT_EQ(peek16(ram::kSelectionCountdownB), 0u);
        EXPECT_EQ(peek16(ram::kChoiceCountdown), 0xFF58u);
        EXPECT_EQ(peek8(ram::kViewFlags), 0xF9);
        EXPECT_EQ(peek16(ram::kPendingSecondEntry), 0xFF61u);
        EXPECT_EQ(peek16(ram::kPlayClock), 40u);
        EXPECT_EQ(peek8(ram::kPlayFlags) & 0x80, 0);
        EXPECT_EQ(peek16(ram::kPlayClockLimit), 0xFF40u);
        EXPECT_EQ(peek16(ram::kSnapTime), 0u);
    }
};

TEST_F(Between, NormalRunStartsTheSelection) {
    Step s;
    s.state = 0x86;  // bit 7 cleared, bit 2 already set, bit 1: second team with the ball
    s.marker = 0;
    const GuestCallResult r = run(s);
    EXPECT_TRUE(r.returned_to_slot());
    registers_kept(r);
    reset_done();
    // The order matters: the end of the period is handled before the pad is read, the pad before
    // the computer's entries, and the selection screen comes last.
    EXPECT_EQ(s_calls, (std::vector<uint32_t>{0x01BE2E, 0x01B4EE, 0x01B58A, 0x01B58A, 0x011666}));
    // $86 loses bit 7, while bit 1 for possession and bit 2 for the selection stay.
    EXPECT_EQ(peek8(ram::kGameState), 0x06);
    EXPECT_EQ(peek16(ram::kBallState), 0xFFF7u);
    EXPECT_EQ(peek16(ram::kPlayTimer), 0u);
    EXPECT_EQ(peek16(ram::kFirstSavedEntry), kComputerFirst);
    EXPECT_EQ(peek16(ram::kSecondSavedEntry), kComputerSecond);
    EXPECT_EQ(peek16(ram::kBannerKind), 0u);
    EXPECT_EQ(peek16(ram::kOverlayRows), 0u);
    struct Fresh {
        uint32_t record, list;
        uint16_t count;
    } fresh[] = {{ram::kFirstSelection, 0x00CB8E, 3}, {ram::kSecondSelection, 0x00CB62, 5}};
    // A fresh record has $FFFF at +0 and +16, zeros from +2 to +9, the list address at +10 and its
    // item count at +14. The two sides get different lists.
    for (const Fresh &f : fresh) {
        EXPECT_EQ(peek16(f.record), 0xFFFFu);
        EXPECT_EQ(peek16(f.record + 2), 0u);
        EXPECT_EQ(peek16(f.record + 4), 0u);
        EXPECT_EQ(peek16(f.record + 6), 0u);
        EXPECT_EQ(peek8(f.record + 8), 0u);
        EXPECT_EQ(peek8(f.record + 9), 0u);
        EXPECT_EQ(peek32(f.record + 10), f.list);
        EXPECT_EQ(peek16(f.record + 14), f.count);
        EXPECT_EQ(peek16(f.record + 16), 0xFFFFu);
    }
    EXPECT_EQ(peek16(ram::kPossessionMarker), 0u);
}

// The first record's flags and list by possession marker, the repeat flag
// and the alternative list.
TEST_F(Between, FirstRecordFlagsAndList) {
    // Possession counts as kept when marker 1 meets state bit 1 clear, or marker 0 meets it set;
    // otherwise the first side's flags are all cleared. Flag bit 2 picks the list at $00CBBA, bit
    // 4 repeats the saved sub-list at $034000 with record state 1, and state bit 5 drops the
    // repeat: $14 becomes $04.
    struct Row {
        const char *name;
        uint8_t state, flags;
        uint16_t marker;
        uint8_t flags_after, record_state;
        uint32_t list;
        uint16_t count;
        uint16_t marker_after;
    } rows[] = {
        {"possession kept", 0x00, 0x04, 1, 0x04, 0, 0x00CBBA, 2, 1},
        {"possession kept, repeat", 0x00, 0x14, 1, 0x14, 1, 0x034000, 4, 1},
        {"repeat dropped without shortcuts", 0x20, 0x14, 1, 0x04, 0, 0x00CBBA, 2, 1},
        {"possession changed", 0x00, 0x1F, 0, 0x00, 0, 0x00CB8E, 3, 1},
        {"second team, kept", 0x02, 0x13, 0, 0x13, 1, 0x034000, 4, 0},
        {"second team, changed", 0x02, 0x13, 1, 0x00, 0, 0x00CB8E, 3, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Step s;
        s.state = row.state;
        s.first_flags = row.flags;
        s.marker = row.marker;
        run(s);
        EXPECT_EQ(peek8(ram::kFirstSelectionInput), row.flags_after);
        EXPECT_EQ(peek8(ram::kFirstSelection + 8), row.record_state);
        EXPECT_EQ(peek32(ram::kFirstSelection + 10), row.list);
        EXPECT_EQ(peek16(ram::kFirstSelection + 14), row.count);
        EXPECT_EQ(peek16(ram::kPossessionMarker), row.marker_after);
        EXPECT_EQ(peek8(ram::kSecondSelectionFlags), 0u);
        EXPECT_EQ(peek32(ram::kSecondSelection + 10), 0x00CB62u);
    }
}

// Bit 2 of a team's flag byte sets the word at +6 of its record, and $FB tests that the other bits
// have no say. The first record belongs to the team with the ball, so state bit 1 swaps the teams:
// with $02, team 1's $04 shows up in the second record.
TEST_F(Between, OnePressLayoutFollowsTheTeams) {
    struct Row {
        uint8_t state, team1, team2;
        uint16_t first, second;
    } rows[] = {
        {0x00, 0x04, 0x00, 1, 0}, {0x00, 0x00, 0x04, 0, 1}, {0x02, 0x04, 0x00, 0, 1},
        {0x02, 0xFB, 0xFF, 1, 0}, {0x00, 0xFB, 0xFB, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << int(row.state) << " " << int(row.team1) << " " << int(row.team2));
        Step s;
        s.state = row.state;
        s.team1 = row.team1;
        s.team2 = row.team2;
        // The marker agrees with the state, so no row is also a change of possession.
        s.marker = row.state ? 0 : 1;
        run(s);
        EXPECT_EQ(peek16(ram::kFirstSelection + 6), row.first);
        EXPECT_EQ(peek16(ram::kSecondSelection + 6), row.second);
    }
}

// Bit 5 of the recording flags, set on entry, leads straight to $017798. It is cleared, $FF to
// $DF, together with bit 7 of the state, and the resets are skipped, as the untouched play clock
// shows.
TEST_F(Between, GameOverHandsOverAtOnce) {
    Step s;
    s.state = 0xFF;
    s.recording = 0xFF;
    const GuestCallResult r = run(s);
    EXPECT_EQ(s_calls, std::vector<uint32_t>{0x017798});
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(peek8(ram::kGameState), 0x7F);
    EXPECT_EQ(peek8(ram::kRecordingFlags), 0xDF);
    EXPECT_EQ(peek16(ram::kPlayClock), 0x5555u);  // no reset
    EXPECT_EQ(peek8(ram::kMenuFlags), 0xFF);
}

// Both rows stop after the resets but at different points. A game that ends leaves before the ball
// state is written, so $7777 remains; a timer of 0 with outcome bit 1 set leaves after it, with
// $FFF7 stored and the bit cleared.
TEST_F(Between, EndsEarly) {
    struct Row {
        const char *name;
        uint8_t series, outcome;
        uint16_t timer;
        bool game_ends;
        std::vector<uint32_t> calls;
        uint8_t outcome_after;
        bool ball_state;
    } rows[] = {
        {"game ends after the change of possession",
         0x01,
         0x00,
         5,
         true,
         {0x01B910, 0x01BE2E},
         0x00,
         false},
        {"timer 0, timer stop", 0x00, 0x02, 0, false, {0x01BE2E}, 0x00, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Step s;
        s.series = row.series;
        s.outcome = row.outcome;
        s.timer = row.timer;
        s.game_ends = row.game_ends;
        const GuestCallResult r = run(s);
        EXPECT_TRUE(r.returned_to_slot());
        registers_kept(r);
        reset_done();
        EXPECT_EQ(s_calls, row.calls);
        EXPECT_EQ(peek8(ram::kOutcomeFlags), row.outcome_after);
        EXPECT_EQ(peek16(ram::kBallState), row.ball_state ? 0xFFF7u : 0x7777u);
        // The old record and the clear selection bit prove that neither the computer's entries nor
        // the selection phase were started.
        EXPECT_EQ(peek16(ram::kFirstSelection), 0x0011u);  // no choice
        EXPECT_EQ(peek8(ram::kGameState) & 0x04, 0);
    }
}

// The timer at 0 is not enough to stop; without outcome bit 1 the step goes on to the selection.
TEST_F(Between, TimerZeroWithoutStopGoesOn) {
    Step s;
    s.timer = 0;
    run(s);
    EXPECT_EQ(peek8(ram::kGameState), 0x04);
    EXPECT_EQ(peek16(ram::kFirstSavedEntry), kComputerFirst);
}

// $40 is tested before $20, so holding both takes $01B452. State bit 5 switches both shortcuts
// off, and $10 has no effect.
TEST_F(Between, HandOvers) {
    struct Row {
        const char *name;
        uint8_t state;
        uint16_t held;
        uint32_t taken;
    } rows[] = {
        {"A held", 0x00, 0x40, 0x01B452},    {"C held", 0x00, 0x20, 0x01B45A},
        {"both held", 0x00, 0x60, 0x01B452}, {"held, shortcuts off", 0x20, 0x60, 0x011666},
        {"B held", 0x00, 0x10, 0x011666},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Step s;
        s.state = row.state;
        s.held = row.held;
        const GuestCallResult r = run(s);
        EXPECT_TRUE(r.returned_to_slot());
        registers_kept(r);
        EXPECT_EQ(s_calls.back(), row.taken);
        // A quick set-up is taken before the computer's entries are stored, so the saved entry
        // keeps $3333; the normal path overwrites it with 78.
        EXPECT_EQ(peek16(ram::kFirstSavedEntry), row.taken == 0x011666 ? kComputerFirst : 0x3333u);
    }
}

// State bit 4 replaces the choice with entries 93 and 163. The resets and the end-of-period
// handling still run, but the pad is not read and the computer is not asked.
TEST_F(Between, FixedEntriesTakeOver) {
    Step s;
    s.state = 0x10;
    s.series = 0x01;
    const GuestCallResult r = run(s);
    EXPECT_TRUE(r.returned_to_slot());
    registers_kept(r);
    EXPECT_EQ(peek16(ram::kPlayClock), 40u);
    EXPECT_EQ(peek16(ram::kChoiceCountdown), 0xFF58u);
    EXPECT_EQ(peek8(ram::kViewFlags), 0xF9);
    EXPECT_EQ(s_calls, (std::vector<uint32_t>{0x01B910, 0x01BE2E}));
    EXPECT_EQ(peek16(ram::kFirstSelection), 93u);
    EXPECT_EQ(peek16(ram::kSecondSelection), 163u);
    // Bit 3 has joined bit 4 and bit 2 stays clear: the next play is set up without a selection
    // phase.
    EXPECT_EQ(peek8(ram::kGameState), 0x18);
}

// Play flag bit 3 skips the selection, so $011666 is missing from the calls and state $04 trades
// bit 2 for bit 3. The computer's entries are still stored first, since the next play's set-up
// falls back on them.
TEST_F(Between, NoSelectionPhaseGoesToTheNextPlay) {
    Step s;
    s.play_flags = 0x08;
    s.state = 0x04;
    const GuestCallResult r = run(s);
    EXPECT_TRUE(r.returned_to_slot());
    // The same bit gives the computer's fixed entries.
    EXPECT_EQ(peek16(ram::kFirstSavedEntry), 88u);
    EXPECT_EQ(peek16(ram::kSecondSavedEntry), 160u);
    EXPECT_EQ(peek8(ram::kGameState) & 0x0C, 0x08);  // the next play's set-up ran
    EXPECT_EQ(peek16(ram::kFirstSelection), 88u);    // its lookups took the fallbacks
    EXPECT_EQ(peek16(ram::kSecondSelection), 160u);
    EXPECT_EQ(s_calls, (std::vector<uint32_t>{0x01BE2E, 0x01B4EE, 0x01B58A}));
}

}  // namespace
}  // namespace game_select
