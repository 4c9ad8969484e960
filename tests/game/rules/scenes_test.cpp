// The game-flow scenes: the measurement, the crowd reactions and the
// referee-signal sequences, their starters and the dispatcher.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Runs the scene starters, the per-state handlers and the dispatcher as guest routines and checks
// what they leave in work RAM, the registers and the sound log. The sequence state ties them
// together: a starter writes a state number, the dispatcher picks that state's handler, and a
// scene that ends sets the high byte to 0xFF. Tests poke the state they need, call a routine by
// its address and read the RAM back. Loops over rows call SetUp again, so each row starts from a
// reset machine and an empty sound log.
class Scenes : public RulesTest {
protected:
    // Builds its own image instead of calling the base SetUp. The RAM pokes come last because
    // install_rom resets the machine.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // Reactions: 10 yards or more states 1/2, 0 or more 3/4, down to -5
        // state 0, below that none.
        rom_.put_words(
            0x01BBB0, {10, 1, 2, 0, 3, 4, static_cast<uint16_t>(-5), 0, 0, 0x8000, 0xFFFF, 0xFFFF});
        // Sounds of reaction states 0 to 4, one word each: state 1 asks for 31. The five words end
        // at 0x01BBB0, where the reaction table begins.
        rom_.put_words(0x01BBA6, {30, 31, 32, 33, 34});
        // The first word counts the sounds after it, so 3 goes with 40, 41 and 42.
        rom_.put_words(0x01BAD8, {3, 40, 41, 42});  // a big gain
        rom_.put_words(0x01BAE0, {3, 50, 51, 52});  // a loss
        rom_.put_words(0x01BAE8, {2, 60, 61});      // result code 3
        // Sequence 42: steps 3, 5, then its end.
        rom_.put_words(0x01BD70 + 42, {0, 0, 3, 5, 0xFFFF});
        // The handlers of states 0, 1..6 and 7.
        rom_.put32(0x01BBEC, 0x01BC0C);
        // The table holds one 32-bit address per state, so state s sits at 4 * s and state 7 at
        // 28.
        for (uint32_t s = 1; s < 7; ++s) rom_.put32(0x01BBEC + 4 * s, 0x01BCA6);
        rom_.put32(0x01BBEC + 28, 0x01BD12);
        install_rom();
        // Negative as a signed word, so no scene is running; the 3 in the low byte helps to tell
        // an untouched state from a rewritten one.
        poke16(ram::kSequenceState, 0xFF03);
        poke16(ram::kGameClock, 301);
    }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(peek16(a)); }
};

// The ball must lie within 5 units of the line on either side, and a line at 400 is not measured.
// With the clock at 0, periods 1 and 3 refuse unless outcome bit 0x04 is set, while period 2
// allows it. Bit 0x02 refuses even with time left.
TEST_F(Scenes, MeasurementStarts) {
    struct Row {
        int16_t to_go;
        int16_t line;
        uint16_t clock, period;
        uint8_t flags62;
        bool starts;
    } rows[] = {
        {5, 200, 100, 0, 0, true},  {0, 200, 100, 0, 0, true},     {-5, 200, 100, 0, 0, true},
        {6, 200, 100, 0, 0, false}, {-6, 200, 100, 0, 0, false},   {0, 400, 100, 0, 0, false},
        {0, 200, 0, 1, 0, false},   {0, 200, 0, 3, 0, false},      {0, 200, 0, 1, 0x04, true},
        {0, 200, 0, 2, 0, true},    {0, 200, 100, 0, 0x02, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.to_go << " line " << row.line << " clock "
                                        << row.clock << " period " << row.period);
        SetUp();
        poke16(ram::kFirstDownLine, static_cast<uint16_t>(row.line));
        // A positive to_go leaves the ball short of the line: 5 puts it at 195, -5 at 205.
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.line - row.to_go));
        poke16(ram::kGameClock, row.clock);
        poke16(ram::kPeriod, row.period);
        poke8(ram::kOutcomeFlags, row.flags62);
        poke16(ram::kSequenceState, 7);  // replaced whatever runs
        GuestCall().run(0x01B9E2, func_01B9E2);
        // State 0 is the measurement itself; the 7 poked above stays when the routine declines.
        EXPECT_EQ(peek16(ram::kSequenceState) == 0, row.starts);
        if (!row.starts) continue;
        // The marker travels eight units for each unit of distance: to_go 5 gives 104, -5 gives
        // 24.
        EXPECT_EQ(s16(ram::kSequenceTarget), 64 + 8 * row.to_go);
        EXPECT_EQ(s16(ram::kSequenceCounter), -40);
        EXPECT_EQ(peek16(ram::kBannerTime), 1000);
    }
}

// A ball on or past the line has reached it. Bit 0x02 of the game state swaps the two sounds
// without touching the verdict: 5 short gives sound 2 with the bit clear and sound 0 with it set.
TEST_F(Scenes, MeasurementRunsToItsVerdict) {
    struct Row {
        int16_t to_go;
        uint8_t flags;
        uint16_t sound;
        bool reached;
    } rows[] = {{5, 0, 2, false}, {0, 0, 0, true}, {5, 0x02, 0, false}, {-3, 0x02, 2, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.to_go << " flags " << int(row.flags));
        SetUp();
        poke8(ram::kGameState, 0x80 | row.flags);
        poke16(ram::kFirstDownLine, 200);
        poke16(ram::kBallSpot, static_cast<uint16_t>(200 - row.to_go));
        GuestCall().run(0x01B9E2, func_01B9E2);
        // The marker moves one unit per frame step while the time is 500 or
        // more; on the target the time restarts at 100.
        const int16_t target = static_cast<int16_t>(64 + 8 * row.to_go);
        EXPECT_EQ(s16(ram::kSequenceTarget), target);
        poke16(ram::kBannerTime, 999);
        GuestCall().run(0x01BC0C, func_01BC0C);
        EXPECT_EQ(s16(ram::kSequenceCounter), -39);
        EXPECT_EQ(peek16(ram::kBannerTime), 999);
        // Skips the marker's journey by placing it one unit before the target, so the next call
        // lands on it. For to_go -3 the target is 40 and the marker starts at 39.
        poke16(ram::kSequenceCounter, static_cast<uint16_t>(target - 1));
        GuestCall().run(0x01BC0C, func_01BC0C);
        EXPECT_EQ(peek16(ram::kBannerTime), 100);
        // Between 500 and the verdict only time 90 does something.
        for (uint16_t t : {uint16_t(499), uint16_t(91), uint16_t(90), uint16_t(89), uint16_t(13),
                           uint16_t(12)}) {
            // The handler reads the time but does not count it down (999 stayed 999 above), so the
            // test supplies each value. The call at 12 must give the verdict, because 160 or 180
            // has replaced the 12 afterwards.
            poke16(ram::kBannerTime, t);
            GuestCall().run(0x01BC0C, func_01BC0C);
        }
        EXPECT_EQ(sounds(), std::vector<uint16_t>{row.sound});
        if (row.reached) {
            // A reached line hands over to signal sequence 42 and keeps bit 0x80, since a scene is
            // still running; otherwise the scene ends and the bit is cleared.
            EXPECT_EQ(peek16(ram::kSequenceState), 7);
            EXPECT_EQ(peek16(ram::kPictureSelector), 42);
            EXPECT_EQ(peek16(ram::kBannerKind), 11);
            EXPECT_EQ(peek16(ram::kBannerTime), 160);
            EXPECT_NE(peek8(ram::kGameState) & 0x80, 0);
        } else {
            EXPECT_EQ(peek16(ram::kSequenceState), 0xFF00);
            EXPECT_EQ(peek16(ram::kBannerKind), 3);
            EXPECT_EQ(peek16(ram::kBannerTime), 180);
            EXPECT_EQ(peek8(ram::kGameState) & 0x80, 0);
        }
        EXPECT_EQ(peek16(ram::kBannerDelay), 2);  // drawn
    }
}

TEST_F(Scenes, SignalSequence) {
    // D0 selects the sequence by its byte offset from 0x01BD70 and must come back unchanged.
    const GuestCallResult r = GuestCall().d(0, 42).run(0x01BA50, func_01BA50);
    EXPECT_EQ(peek16(ram::kSequenceState), 7);
    EXPECT_EQ(peek16(ram::kPictureSelector), 42);
    EXPECT_EQ(peek16(ram::kBannerTime), 160);
    EXPECT_EQ(r.after.cpu.D[0], 42u);
    // One step word per eight frames; step 5 of sequence 42 has a sound.
    std::vector<int16_t> steps;
    for (int frame = 0; frame < 40; ++frame) {
        // D7 carries the frames elapsed, one per call here, so step 3 covers calls 0 to 7 and step
        // 5 begins at call 8.
        GuestCall().d(7, 1).run(0x01BD12, func_01BD12);
        steps.push_back(s16(ram::kSequenceCounter));
    }
    EXPECT_EQ(steps[0], 3);
    EXPECT_EQ(steps[7], 3);
    EXPECT_EQ(steps[8], 5);
    EXPECT_EQ(steps[39], 5);  // the end word leaves the last step
    // Step 5 stays current for 32 calls, yet its sound is requested once.
    EXPECT_EQ(sounds(), std::vector<uint16_t>{5});
    poke16(ram::kBannerTime, 10);
    poke8(ram::kGameState, 0x80);
    GuestCall().d(7, 1).run(0x01BD12, func_01BD12);
    // Ending sets the high byte and keeps the 7 below it.
    EXPECT_EQ(peek16(ram::kSequenceState), 0xFF07);
    EXPECT_EQ(peek8(ram::kGameState), 0);
}

// Gains are in eighths of a yard, rounded down before the lookup: 79 gives 9 and falls to the
// second row, -40 gives -5 and still matches, -41 gives -6 and finds nothing. Bit 0x02 takes the
// second state of a row. With the clock at 8 or 16, a gain of -8 leads to state 5 or 6 instead of
// 0.
TEST_F(Scenes, ReactionFromTheGain) {
    struct Row {
        int16_t gain;
        uint8_t flags;
        uint16_t clock;
        int16_t state;  // -1: none
        std::vector<uint16_t> sounds;
    } rows[] = {
        {80, 0, 301, 1, {31}}, {80, 2, 301, 2, {32}},   {79, 0, 301, 3, {33}}, {0, 2, 301, 4, {34}},
        {-8, 0, 301, 0, {30}}, {-40, 0, 301, 0, {30}},  {-41, 0, 301, -1, {}}, {-8, 0, 8, 5, {1}},
        {-8, 2, 16, 6, {0}},   {1000, 0, 301, 1, {31}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.gain << " flags " << int(row.flags));
        SetUp();
        poke8(ram::kGameState, row.flags);
        poke16(ram::kGameClock, row.clock);
        const GuestCallResult r =
            GuestCall().d(0, static_cast<uint16_t>(row.gain)).run(0x01BAEE, func_01BAEE);
        if (row.state < 0) {
            EXPECT_EQ(peek16(ram::kSequenceState), 0xFF03);
        } else {
            EXPECT_EQ(s16(ram::kSequenceState), row.state);
            EXPECT_EQ(peek16(ram::kBannerTime), 300);
            EXPECT_EQ(peek16(ram::kSequenceCounter), 1);
            EXPECT_EQ(peek16(ram::kPictureSelector), 1);
            EXPECT_EQ(peek16(ram::kSequenceStep), 4);
        }
        EXPECT_EQ(sounds(), row.sounds);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, static_cast<uint16_t>(row.gain));
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Scenes, NoReactionWhileASceneRunsOrWithStatisticsOff) {
    poke16(ram::kSequenceState, 7);
    GuestCall().d(0, 80).run(0x01BAEE, func_01BAEE);
    EXPECT_EQ(peek16(ram::kSequenceState), 7);
    SetUp();
    poke8(ram::kOutcomeFlags, 0x02);
    GuestCall().d(0, 80).run(0x01BAEE, func_01BAEE);
    EXPECT_EQ(peek16(ram::kSequenceState), 0xFF03);
    // A touchdown outside a try keeps its own sound.
    SetUp();
    poke8(ram::kOutcomeFlags, 0x01);
    GuestCall().d(0, 80).run(0x01BAEE, func_01BAEE);
    // Bit 0x01 silences the sound only; the scene still starts.
    EXPECT_EQ(peek16(ram::kSequenceState), 1);
    EXPECT_TRUE(sounds().empty());
}

// The bar for a big gain depends on the result code: code 1 reacts to 88 but not 80, code 2 to 328
// but not 200. A loss counts at -40 but not at -36, code 3 needs at least 4, and series bit 0x80
// keeps the crowd quiet.
TEST_F(Scenes, CrowdSounds) {
    struct Row {
        int16_t gain;
        uint16_t code;
        uint8_t flags68;
        uint16_t first, last;  // the list's sounds; 0: none
    } rows[] = {
        {88, 1, 0, 40, 42},  {80, 1, 0, 0, 0},    {200, 2, 0, 0, 0},
        {328, 2, 0, 40, 42}, {-40, 1, 0, 50, 52}, {-36, 1, 0, 0, 0},
        {4, 3, 0, 60, 61},   {3, 3, 0, 0, 0},     {88, 1, 0x80, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.gain << " code " << row.code);
        SetUp();
        poke16(ram::kSequenceState, 7);  // no reaction scene, only the crowd
        poke16(ram::kResultCode, row.code);
        poke8(ram::kSeriesFlags, row.flags68);
        const GuestCallResult r = GuestCall()
                                      .d(0, static_cast<uint16_t>(row.gain))
                                      .d(1, 0x1111)
                                      .a(0, 0xA0)
                                      .run(0x01BA6A, func_01BA6A);
        if (row.first) {
            ASSERT_EQ(sounds().size(), 1u);
            // Any sound of the matching list will do, so the check is a range.
            EXPECT_GE(sounds()[0], row.first);
            EXPECT_LE(sounds()[0], row.last);
        } else {
            EXPECT_TRUE(sounds().empty());
        }
        EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    }
}

// D7 is also the distance moved: with 2, state 1 takes the position from 1 to 3 and state 3 from 1
// to -1, while the target falls from 20 to 18 in both.
TEST_F(Scenes, ReactionHandlerMovesAndEnds) {
    struct Row {
        uint16_t state;
        int16_t position_after;
    } rows[] = {{1, 3}, {3, -1}};
    for (const Row &row : rows) {
        SetUp();
        poke16(ram::kSequenceState, row.state);
        poke16(ram::kSequenceCounter, 1);
        poke16(ram::kSequenceTarget, 20);
        poke16(ram::kBannerTime, 200);
        GuestCall().d(7, 2).run(0x01BCA6, func_01BCA6);
        EXPECT_EQ(s16(ram::kSequenceCounter), row.position_after);
        EXPECT_EQ(s16(ram::kSequenceTarget), 18);
    }
    poke16(ram::kBannerTime, 10);
    poke8(ram::kGameState, 0x82);
    GuestCall().d(7, 2).run(0x01BCA6, func_01BCA6);
    // The last row left state 3 in place, hence 0xFF03; of 0x82 only bit 0x80 is dropped.
    EXPECT_EQ(peek16(ram::kSequenceState), 0xFF03);
    EXPECT_EQ(peek8(ram::kGameState), 0x02);
}

TEST_F(Scenes, DispatcherRunsTheStatesHandler) {
    // Held while a banner is about to be drawn, idle while negative.
    poke16(ram::kSequenceState, 7);
    poke16(ram::kBannerDelay, 1);
    GuestCall().d(7, 1).run(0x01BBCE, func_01BBCE);
    // Still 0 from the reset, which shows that the delay kept the handler from running.
    EXPECT_EQ(peek16(ram::kSequenceStep), 0);
    poke16(ram::kBannerDelay, 0);
    poke16(ram::kPictureSelector, 42);
    GuestCall().d(7, 1).run(0x01BBCE, func_01BBCE);
    // One sequence word was consumed: the offset advances by 2 bytes and the counter takes the
    // first step, 3.
    EXPECT_EQ(peek16(ram::kSequenceStep), 2);
    EXPECT_EQ(peek16(ram::kSequenceCounter), 3);
    poke16(ram::kSequenceState, 0xFF07);
    poke16(ram::kSequenceTarget, 0);
    GuestCall().d(7, 1).run(0x01BBCE, func_01BBCE);
    // The low byte of 0xFF07 is still 7, but a negative state must not reach that handler.
    EXPECT_EQ(peek16(ram::kSequenceStep), 2);
}

}  // namespace
}  // namespace game_rules
