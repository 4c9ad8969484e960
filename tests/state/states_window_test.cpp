// The states window's keys, pad buttons, auto-repeat and strip cards, and
// the hold-to-load gesture with the pad shortcuts' rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "state/local_states.h"
#include "state/states_window.h"
#include "state_files.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

// The hold is cancelled both before and after each test, so a record left behind by one test
// cannot count on into the next.
class StatesWindowTest : public StateMachineTest {
protected:
    TempDir dir;
    void SetUp() override {
        StateMachineTest::SetUp();
        genesis_local_states_configure(dir.path.c_str(), 1, 60, 1);
        local_states_cancel_hold();
    }
    void TearDown() override {
        local_states_cancel_hold();
        genesis_local_states_shutdown();
        StateMachineTest::TearDown();
    }
    // Every frame has the same picture, because these tests look at the number of history entries
    // and not at their thumbnails. One step and one noted frame make one entry: ten presents give
    // a count of 10.
    void presents(int n) {
        std::vector<uint32_t> px(320 * 224, 0x123456);
        for (int i = 0; i < n; ++i) {
            step();
            genesis_local_states_note_frame(px.data(), 320, 320, 224);
        }
    }
};

// The selection is one index over a grid three wide, clamped to 0..8 as a whole. Up from 2 would
// be -1 and gives 0, and Down from 7 would be 10 and gives 8. A repeated arrow key still moves,
// while a repeated Esc does nothing.
TEST_F(StatesWindowTest, GridKeysMoveClampAndClose) {
    genesis_local_states_open_slots();
    struct Step {
        StatesKey key;
        bool repeat;
        int selected;
    } steps[] = {
        {kStatesKeyRight, false, 1}, {kStatesKeyRight, true, 2}, {kStatesKeyUp, false, 0},
        {kStatesKeyLeft, false, 0},  {kStatesKeyDown, false, 3}, {kStatesKeyDown, false, 6},
        {kStatesKeyRight, false, 7}, {kStatesKeyDown, false, 8}, {kStatesKeyEscape, true, 8}};
    for (const Step &s : steps) {
        states_window_key(s.key, s.repeat);
        EXPECT_EQ(local_states_selected(), s.selected) << s.key;
    }
    EXPECT_EQ(local_states_mode(), 2) << "a repeated Esc is ignored";
    // Accepting an empty slot reports the failure and leaves the window open, as the mode of 2 on
    // the next line shows.
    EXPECT_EQ(states_window_key(kStatesKeyEnter, false), kStatesAcceptFailed) << "empty slot";
    EXPECT_EQ(local_states_mode(), 2);
    EXPECT_EQ(states_window_key(kStatesKeyF8, false), kStatesClosed);
    EXPECT_EQ(local_states_mode(), 0);
}

TEST_F(StatesWindowTest, PadSavesLoadsAndRepeats) {
    start_game(2);
    presents(1);
    genesis_local_states_open_slots();
    states_window_pad(kStatesPadRight, 0);
    // The second argument is the set of buttons down at the previous call, and only newly pressed
    // ones act. Here X is new and Right has been let go; two lines on, X is in both sets and
    // nothing happens.
    EXPECT_EQ(states_window_pad(kStatesPadX, kStatesPadRight), kStatesSaved);
    EXPECT_STREQ(local_states_status(), "SLOT 2 SAVED");
    EXPECT_EQ(states_window_pad(kStatesPadX, kStatesPadX), kStatesNone) << "held, not pressed";
    // Held left: once after 350 ms, then every 90 ms.
    StatesRepeat r{};
    local_states_select(8);
    // The first call only starts the timer. 1000 + 350 = 1350 is the first repeat and 1350 + 90 =
    // 1440 the second, so the calls at 1349 and 1439, one millisecond early, must not move the
    // selection.
    states_window_repeat(&r, kStatesPadLeft, 1000);
    for (uint32_t t : {1100u, 1349u}) states_window_repeat(&r, kStatesPadLeft, t);
    EXPECT_EQ(local_states_selected(), 8);
    states_window_repeat(&r, kStatesPadLeft, 1350);
    EXPECT_EQ(local_states_selected(), 7);
    states_window_repeat(&r, kStatesPadLeft, 1439);
    EXPECT_EQ(local_states_selected(), 7);
    states_window_repeat(&r, kStatesPadLeft, 1440);
    EXPECT_EQ(local_states_selected(), 6);
    // Goes back to the slot saved above, so that A has something to load.
    local_states_select(1);
    EXPECT_EQ(states_window_pad(kStatesPadA, 0), kStatesAccepted);
    EXPECT_EQ(local_states_mode(), 0);
}

// Entry 0 is the newest and higher numbers are older, so the cards read 3, 2, 1, 0 from left to
// right. Up and S have no effect in this mode. Restoring entry 2 drops the two newer ones, which
// takes the history from 10 to 8.
TEST_F(StatesWindowTest, StripCardsAndRestore) {
    start_game(1);
    presents(10);
    ASSERT_EQ(local_states_history_count(), 10);
    ASSERT_EQ(genesis_local_states_open_rewind(), 1);
    int cards[4];
    ASSERT_EQ(states_window_cards(cards), 4);
    EXPECT_EQ(cards[0], 3);
    EXPECT_EQ(cards[3], 0) << "the selected entry is rightmost";
    states_window_key(kStatesKeyLeft, false);
    states_window_key(kStatesKeyLeft, false);
    EXPECT_EQ(local_states_selected(), 2) << "left is older";
    EXPECT_EQ(states_window_key(kStatesKeyUp, false), kStatesNone);
    EXPECT_EQ(states_window_key(kStatesKeyS, false), kStatesNone);
    EXPECT_EQ(states_window_key(kStatesKeyEnter, false), kStatesAccepted);
    EXPECT_EQ(local_states_history_count(), 8);
    EXPECT_EQ(local_states_mode(), 0);
}

// The rows bracket the hold time: 1200 ms is not enough and 1600 ms is.
TEST_F(StatesWindowTest, HoldToLoadFiresOnceAfterTheHold) {
    start_game(2);
    ASSERT_EQ(runner_save_state_file("native_save_3.bin"), 1);
    struct Row {
        const char *what;
        uint64_t release_at;  // the hold stops counting after this
        bool loads;
    } rows[] = {{"held 1.6 s", 1600, true}, {"released at 1.2 s", 1200, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        load_hold_begin(2, 3, 10000, 61);
        EXPECT_EQ(load_hold_fill(10750), 108);
        int fired = 0;
        // The clock runs on to 13000, well past the moment of firing, so a count of 1 also shows
        // that the load is not requested a second time.
        for (uint64_t t = 10000; t <= 13000; t += 50) {
            // The release is sent before the hold is advanced at the same time. In the second row
            // that is from 11250 on, so the last advance with the key down is at 11200.
            if (t - 10000 > row.release_at) load_hold_key_up(61);
            fired += load_hold_advance(t, true, false) ? 1 : 0;
        }
        EXPECT_EQ(fired, row.loads ? 1 : 0);
        load_hold_key_up(61);
        EXPECT_EQ(local_states_load_hold().state, 0);
    }
    load_hold_begin(2, 3, 0, 61);
    EXPECT_EQ(load_hold_advance(100, false, false), 0) << "lost focus or Shift";
    EXPECT_EQ(local_states_load_hold().state, 0);
    // The clock reads 400 against a start of 500. As an unsigned difference that would be an
    // enormous hold, so the record has to be dropped without a load.
    load_hold_begin(1, 1, 500, 0);
    EXPECT_EQ(load_hold_advance(400, true, false), 0) << "the clock ran back";
    EXPECT_EQ(local_states_load_hold().state, 0);
    // A load fired by the hold keeps the record until release.
    load_hold_begin(2, 3, 0, 61);
    // The value returned is the number of the slot to load, 3 as given at the start, and 0 means
    // nothing to load yet.
    EXPECT_EQ(load_hold_advance(1600, true, true), 3);
    EXPECT_EQ(local_states_load_hold().fired, 1);
}

// The first setting switches the shortcuts on; the next three choose the save, load and rewind
// buttons. -2 leaves the choice to the pad type: the shoulders on a plain pad and nothing on a six
// button one. Explicit choices apply to the six button pad as well.
TEST(PadStateShortcuts, RequestsFollowTheChoicesAndThePadType) {
    const PadStatesSettings original{1, -2, -2, -2, 0};
    const PadStatesSettings custom{1, 0, 1, 3, 0};
    const PadStatesSettings off{0, -2, -2, -2, 0};
    struct Row {
        const PadStatesSettings *s;
        bool six;
        int button;
        bool back;
        PadRequest want;
    } rows[] = {
        {&original, false, kPadButtonLeftShoulder, false, kPadRequestSave},
        {&original, false, kPadButtonRightShoulder, false, kPadRequestLoad},
        {&original, false, kPadButtonRightShoulder, true, kPadRequestNone},
        {&original, true, kPadButtonLeftShoulder, false, kPadRequestNone},
        {&original, true, kPadButtonRightShoulder, false, kPadRequestNone},
        {&custom, true, 0, false, kPadRequestSave},
        {&custom, true, 1, false, kPadRequestLoad},
        {&custom, true, 3, false, kPadRequestRewind},
        {&off, false, kPadButtonLeftShoulder, false, kPadRequestNone},
    };
    for (const Row &row : rows)
        EXPECT_EQ(pad_request_for_button(*row.s, row.six, row.button, row.back), row.want)
            << row.button << " six=" << row.six;
    // The button that loads has to agree with the rows above, and -1 says that no button does.
    EXPECT_EQ(pad_load_button(original, false), kPadButtonRightShoulder);
    EXPECT_EQ(pad_load_button(original, true), -1);
    EXPECT_EQ(pad_load_button(custom, true), 1);
    EXPECT_EQ(pad_load_button(off, false), -1);
}

}  // namespace
