// The period clock (the watcher, the two-minute warning, the delay of game,
// the stoppage reset) and the computer's time-outs, with the code behind the
// time-out text and the warning banner run from the image.
#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/floor_capsule.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/support/asm68k.h"

namespace game_rules {
namespace {

// Byte offsets into a team record. Bit 4 of the flags at 102 marks a team that a controller plays.
constexpr uint32_t kTimeOuts = 94;
constexpr uint32_t kTeamNumber = 86;
constexpr uint32_t kTeamFlags = 102;

constexpr uint32_t kNextPlay = 0x00FBD2;
constexpr uint32_t kOtherFixtures = 0x013776;

// An inline banner block: kind, time, parameter, then a record of length
// bytes (its length word counted).
void put_banner(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t kind, uint16_t time,
                uint16_t length) {
    // Three words of settings come first, so the record starts at offset 6 and the code goes on at
    // 6 + length. For the warning that is $01A66C + 6 + 26 = $01A68C, exactly where SetUp puts the
    // return.
    rom.put_words(at, {kind, time, 0, length});
    // Starts at 2 to leave the length word alone.
    for (uint16_t i = 2; i < length; ++i) rom.put8(at + 6 + i, static_cast<uint8_t>('A' + i));
}

// Sets up a running clock in which nothing is due, so that a test triggers one event by changing
// the few values it is about.
class Clock : public RulesTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // The three lengths and times all differ, so the checks on kBannerText and kBannerTime
        // tell which block was shown.
        put_banner(rom_, 0x01A558, 1, 120, 24);         // end of the first or third quarter
        put_banner(rom_, 0x01A66C, 1, 150, 26);         // two-minute warning
        put_banner(rom_, 0x01A6CC, 1, 90, 22);          // delay of game
        // The length word 6 covers itself and two text words, so execution resumes at $01A44E.
        rom_.put_words(0x01A448, {6, 0x5449, 0x4D45});  // the time-out text
        // The code behind the time-out text takes the team number off the
        // stack; the word behind the warning is a return.
        tvxq_test::Asm68k(0x01A44E, "MOVE.W (SP)+,D7\nRTS").put(rom_);
        tvxq_test::Asm68k(0x01A68C, "RTS").put(rom_);
        install_rom();
        // Negative as a signed word, so the play clock of 30 is not below it and the next play is
        // not laid out.
        poke16(ram::kPlayClockLimit, 0xFF00);
        poke16(ram::kPlayClock, 30);
        poke16(ram::kGameClock, 500);
        poke16(ram::kPeriodLength, 900);
        poke16(ram::kDelayAllowance, 1);
        // Two different team numbers, so that the one popped into D7 names the team that called
        // the time-out.
        poke16(ram::kTeamRecordSide1 + kTeamNumber, 5);
        poke16(ram::kTeamRecordSide2 + kTeamNumber, 12);
        poke16(ram::kTeamRecordSide1 + kTimeOuts, 3);
        poke16(ram::kTeamRecordSide2 + kTimeOuts, 3);
    }
    GuestCallResult watch() {
        // Diagnostics are collected in err_; the tests that must pass without any compare it with
        // an empty string.
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall().run(0x01A486, func_01A486);
        err_ = testing::internal::GetCapturedStderr();
        return r;
    }
    std::string err_;
};

TEST_F(Clock, StoppageReset) {
    // The values cover the between-play bit clear, set alone, and set with all others, which shows
    // that bits 2 and 3 are cleared and the other six kept.
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0x04), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(flags));
        install_rom();
        poke8(ram::kGameState, flags);
        poke8(ram::kMenuFlags, 0xFF);
        poke8(ram::kRecordingFlags, 0x00);
        poke16(ram::kSelectionCountdownA, 9);
        poke16(ram::kSelectionCountdownB, 9);
        poke16(ram::kPlayClock, 3);
        const GuestCallResult r = GuestCall().run(0x01A6EA, func_01A6EA);
        EXPECT_EQ(peek16(ram::kPlayClock), 40);
        EXPECT_EQ(peek16(ram::kSelectionCountdownA), 0);
        EXPECT_EQ(peek16(ram::kSelectionCountdownB), 0);
        EXPECT_EQ(peek8(ram::kMenuFlags), 0xFB);
        EXPECT_EQ(peek8(ram::kRecordingFlags), 0x04);
        EXPECT_EQ(peek16(ram::kPlayTimer), 1);
        EXPECT_EQ(peek8(ram::kGameState), flags & 0xF3);
        // Z reports the state of bit 2 before it was cleared: set when the bit was already off.
        // The flag has to survive to the return, so nothing that changes Z may follow that test.
        EXPECT_EQ((r.after.cpu.SR & 0x4) != 0, (flags & 0x04) == 0);
    }
    // Behind the pre-snap penalty's banner: the same, with the recording held.
    poke8(ram::kRecordingFlags, 0);
    poke8(ram::kGameState, 0x04);
    const GuestCallResult r = GuestCall().run(0x01A79A, func_01A79A);
    EXPECT_EQ(peek8(ram::kRecordingFlags), 0x04);
    EXPECT_EQ(peek16(ram::kPlayClock), 40);
    EXPECT_EQ(r.after.cpu.SR & 0x4, 0);
}

TEST_F(Clock, PlayClockBelowItsLimitLaysTheNextPlayOut) {
    poke8(ram::kGameState, 0x20);  // the clock stopped: no last-seconds time-out
    // The comparison is strict: 24 against 25 lays out the next play, 25 against 25 in the second
    // half does not.
    poke16(ram::kPlayClockLimit, 25);
    poke16(ram::kPlayClock, 24);
    const GuestCallResult r = watch();
    EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kNextPlay});
    EXPECT_TRUE(r.returned_to_slot());
    poke16(ram::kPlayClock, 25);
    // The values are written again after the image is installed, so the second run does not depend
    // on what the first one left. The clock of 500 keeps the end of the period out of play.
    install_rom();
    poke16(ram::kPlayClockLimit, 25);
    poke16(ram::kPlayClock, 25);
    poke16(ram::kGameClock, 500);
    watch();
    EXPECT_TRUE(stand_in_calls().empty());
}

TEST_F(Clock, ForcedPauseMenu) {
    struct Row {
        // The menu needs a play clock of 20 and a negative allowance together. One second more, or
        // an allowance of 0, lets the frame go on to the delay of game.
        int16_t play_clock, allowance;
        uint8_t flags;
        bool menu;
        uint16_t pad;
    } rows[] = {
        {20, -1, 0x00, true, 2}, {20, -1, 0x02, true, 8},  {20, 0, 0x00, false, 0},
        {20, 1, 0x00, false, 0}, {21, -1, 0x00, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.play_clock << " " << row.allowance << " " << int(row.flags));
        SetUp();
        poke16(ram::kControllerSides, 0);
        poke16(ram::kControllerSides + 2, 0);
        poke16(ram::kControllerSides + 4, 1);  // pad 2 plays the first team
        poke16(ram::kControllerSides + 6, 1);
        // Bit 1 hands the ball to the second team. With the controllers unchanged, that alone
        // turns the pad from 2 to 8.
        poke8(ram::kGameState, row.flags);
        poke16(ram::kPlayClock, static_cast<uint16_t>(row.play_clock));
        poke16(ram::kDelayAllowance, static_cast<uint16_t>(row.allowance));
        poke8(ram::kPlayFlags, 0x80);  // the play clock ran out as well
        const GuestCallResult r = watch();
        EXPECT_EQ((peek8(ram::kMenuFlags) & 0x08) != 0, row.menu);
        if (row.menu) {
            // The allowance goes back to 0, so the next frame no longer meets the negative test
            // and the menu is not forced again.
            EXPECT_EQ(peek16(ram::kDelayAllowance), 0);
            EXPECT_EQ(peek16(ram::kMenuPad), row.pad);
            EXPECT_EQ(peek8(ram::kPlayFlags), 0x80);  // nothing further this frame
            EXPECT_TRUE(stand_in_calls().empty());
        } else {
            EXPECT_EQ(peek8(ram::kPlayFlags), 0x00);  // went on to the delay of game
        }
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Clock, DelayOfGame) {
    poke16(ram::kBallSpot, 200);
    poke8(ram::kFirstSelectionInput, 0xFF);
    poke8(ram::kPlayFlags, 0x80);
    // With this phase bit set the play flags end at 0x40. In ForcedPauseMenu, where it is clear,
    // the same penalty leaves them at 0x00.
    poke8(ram::kGameState, 0x04);  // the between-play phase still marked
    const GuestCallResult r = watch();
    EXPECT_EQ(err_, "");
    EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kNextPlay});
    EXPECT_EQ(peek16(ram::kSequenceState), 7);
    EXPECT_EQ(peek16(ram::kPictureSelector), 104);
    // Spots count eighths of a yard, so five yards are 40: 200 - 40 = 160. The same 40 is added to
    // the team record at +66.
    EXPECT_EQ(peek16(ram::kBallSpot), 160);             // five yards back
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + 66), 40);  // charged to the side in possession
    EXPECT_EQ(peek8(ram::kPlayFlags), 0x40);  // the play clock flag taken, the set-up asked
    EXPECT_EQ(peek8(ram::kGameState), 0x20);  // the clock stopped, both phases cleared
    // SetUp gave an allowance of 1 and the penalty takes one off. Another one would bring it to
    // -1, the value that forces the pause menu.
    EXPECT_EQ(static_cast<int16_t>(peek16(ram::kDelayAllowance)), 0);
    EXPECT_EQ(sounds(), std::vector<uint16_t>{3});
    EXPECT_EQ(peek16(ram::kPlayClock), 40);
    EXPECT_EQ(peek8(ram::kFirstSelectionInput), 0xF4);
    EXPECT_EQ(peek16(ram::kBannerKind), 1);
    EXPECT_EQ(peek16(ram::kBannerTime), 90);
    // The record's length word as put_banner wrote it, which shows that the block at $01A6CC was
    // copied.
    EXPECT_EQ(peek16(ram::kBannerText), 22);
    EXPECT_TRUE(r.returned_to_slot());  // through $01A6E8
}

TEST_F(Clock, NoDelayOfGameDuringAFreeKick) {
    poke8(ram::kPlayFlags, 0x80);
    // Bit 4 holds the penalty back without using up the request: bit 7 of the play flags stays
    // set.
    poke8(ram::kGameState, 0x10);
    poke16(ram::kGameClock, 500);
    watch();
    EXPECT_EQ(peek8(ram::kPlayFlags), 0x80);
    EXPECT_TRUE(stand_in_calls().empty());
}

TEST_F(Clock, TwoMinuteWarning) {
    struct Row {
        // The warning needs a period longer than 120, an odd period (1 or 3) and a clock of 120 or
        // less. 121 with a clock of 120 is the tightest case that passes; a length of 120 or a
        // clock of 121 fails.
        uint16_t length, period, clock;
        // Bit 6 records that the warning was given and blocks a second one. The warning sets it
        // itself.
        uint8_t flags68;
        bool warned;
    } rows[] = {
        {120, 1, 100, 0, false},    {121, 1, 120, 0, true},  {121, 1, 121, 0, false},
        {900, 3, 30, 0, true},      {900, 0, 100, 0, false}, {900, 2, 100, 0, false},
        {900, 1, 100, 0x40, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " p" << row.period << " " << row.clock);
        SetUp();
        poke16(ram::kPeriodLength, row.length);
        poke16(ram::kPeriod, row.period);
        poke16(ram::kGameClock, row.clock);
        poke8(ram::kSeriesFlags, row.flags68);
        testing::internal::CaptureStderr();
        // Entered directly and not through watch(), so the other clock checks cannot have a part
        // in the result.
        const GuestCallResult r = GuestCall().run(0x01A614, func_01A614);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_TRUE(r.returned_to_slot());  // through the return at $01A68C
        EXPECT_EQ((peek8(ram::kSeriesFlags) & 0x40) != 0, row.warned || row.flags68);
        EXPECT_EQ((peek8(ram::kGameState) & 0x20) != 0, row.warned);
        if (row.warned) {
            EXPECT_TRUE(stand_in_calls().empty());
            EXPECT_EQ(peek16(ram::kSequenceState), 7);
            EXPECT_EQ(peek16(ram::kPictureSelector), 60);
            EXPECT_EQ(sounds(), std::vector<uint16_t>{3});
            EXPECT_EQ(peek16(ram::kBannerTime), 150);
            EXPECT_EQ(peek16(ram::kBannerText), 26);
            EXPECT_EQ(peek16(ram::kPlayClock), 40);
            // The word behind the banner must have run to its return without its address being
            // barred from further runs.
            EXPECT_FALSE(floor_blacklisted(0x01A68C));
        } else {
            EXPECT_TRUE(stand_in_calls().empty());
        }
    }
}

TEST_F(Clock, EndOfAPeriod) {
    // What a clock at zero leads to: no change at all, the break between two quarters of a half,
    // or the closing sequence of a half or of the game.
    enum Outcome { kNothing, kQuarterBreak, kEndSequence };
    struct Row {
        uint16_t period;
        uint8_t flags5e;
        uint8_t first, second;  // points; the first team has the ball
        Outcome outcome;
        // Periods go up by one, except that period 3 jumps to 5 when the score is not level. A tie
        // goes to 4, and 4 ends in 5.
        uint16_t period_after;
    } rows[] = {
        {0, 0, 0, 0, kQuarterBreak, 1},   {2, 0, 0, 0, kQuarterBreak, 3},
        {1, 0, 0, 0, kEndSequence, 2},    {3, 0, 0, 0, kEndSequence, 4},
        {3, 0, 3, 0, kEndSequence, 5},    {4, 0, 0, 0, kEndSequence, 5},
        {3, 0x08, 7, 3, kEndSequence, 5},  // the try suspends nothing while ahead
        {3, 0x08, 3, 3, kNothing, 3},     {3, 0x08, 3, 7, kNothing, 3},
        {1, 0x08, 7, 3, kNothing, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " flags " << int(row.flags5e)
                                        << " " << int(row.first) << "-" << int(row.second));
        SetUp();
        poke16(ram::kPeriod, row.period);
        // 100 is under the 121 the warning needs, so a clock of 0 in an odd period cannot bring it
        // up first.
        poke16(ram::kPeriodLength, 100);  // no two-minute warning
        poke16(ram::kGameClock, 0);
        poke16(ram::kPlayerGameFlag, 0xFF00);  // not a demonstration game
        poke8(ram::kGameState, 0x20);          // no last-seconds time-out
        // Bit 3 holds the end of the period back. The rows show one exception: in period 3 with
        // the side in possession ahead, 7-3, the game still ends. The same score in period 1
        // changes nothing.
        poke8(ram::kPlayFlags, row.flags5e);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        const GuestCallResult r = watch();
        EXPECT_EQ(err_, "");
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kPeriod), row.period_after);
        EXPECT_EQ((peek8(ram::kRecordingFlags) & 0x20) != 0, row.outcome == kEndSequence);
        switch (row.outcome) {
            case kNothing: EXPECT_TRUE(stand_in_calls().empty()); break;
            case kQuarterBreak:
                // Signals, the banner, then the period advance behind it.
                EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kOtherFixtures});
                EXPECT_EQ(peek16(ram::kSequenceState), 7);
                EXPECT_EQ(peek16(ram::kPictureSelector), 60);
                EXPECT_EQ(peek16(ram::kBannerTime), 120);
                EXPECT_EQ(peek16(ram::kBannerText), 24);
                // The quarter break loads the clock with the period length, 100 here. After the
                // end sequence it stays at 0.
                EXPECT_EQ(peek16(ram::kGameClock), 100);
                EXPECT_EQ(peek8(ram::kGameState), 0x60);  // the teams change ends
                break;
            case kEndSequence:
                EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kOtherFixtures});
                EXPECT_EQ(peek16(ram::kBannerTime), 300);
                EXPECT_EQ(peek16(ram::kGameClock), 0);
                break;
        }
    }
}

TEST_F(Clock, ClockChecksOffAfterPassInterference) {
    // Clock 0 in period 1 of 900 seconds would meet both the warning and the end of the period.
    // With bit 2 of the outcome flags set neither may happen, so the clock-stopped bit stays clear
    // too.
    poke8(ram::kOutcomeFlags, 0x04);
    poke8(ram::kTeamRecordSide1 + kTeamFlags, 0x10);  // no last-seconds time-out
    poke16(ram::kGameClock, 0);
    poke16(ram::kPeriodLength, 900);
    poke16(ram::kPeriod, 1);
    watch();
    EXPECT_TRUE(stand_in_calls().empty());
    EXPECT_EQ(peek8(ram::kGameState) & 0x20, 0);
}

// The computer's time-outs. The first team has the ball unless a row says
// otherwise; no controller plays either team.
class TimeOuts : public Clock {
protected:
    GuestCallResult decide() {
        testing::internal::CaptureStderr();
        // The high word of D7 is marked, because the code behind the text pops a word: a call by
        // team 5 gives 0x77770005 and no call leaves 0x77770000.
        GuestCallResult r = GuestCall().d(7, 0x77770000).run(0x01A30A, func_01A30A);
        err_ = testing::internal::GetCapturedStderr();
        return r;
    }
};

TEST_F(TimeOuts, BetweenPlays) {
    struct Row {
        // The clock has to be between 1 and 80 here, as 0 and 81 both give no call, and the period
        // has to be 1 or 3. On fourth down a level side does not call at 60 but does at 15.
        uint16_t period, clock, down;
        uint8_t first, second;  // points
        // The last time-out is saved at 40 seconds and spent at 15. With none left nothing is
        // called; the count must not go below zero.
        uint16_t first_left, second_left;
        uint8_t flags;    // possession, clock stopped
        uint32_t caller;  // team that calls it; 0: none
        // The bit is set before each run, and the usual result is that it gets cleared. It stays
        // in the two rows where the trailing side with the ball saves its last time-out or has
        // none left.
        bool keep_mark;   // bit 5 of the menu flags afterwards
    } rows[] = {
        {1, 60, 2, 0, 0, 3, 3, 0x00, ram::kTeamRecordSide1, false},
        {1, 60, 4, 0, 0, 3, 3, 0x00, 0, false},
        {1, 15, 4, 0, 0, 3, 3, 0x00, ram::kTeamRecordSide1, false},
        {1, 60, 4, 0, 9, 3, 3, 0x00, 0, false},  // the margin counts in period 3 only
        {3, 60, 4, 0, 9, 3, 3, 0x00, ram::kTeamRecordSide1, false},
        {3, 70, 1, 10, 7, 3, 3, 0x00, ram::kTeamRecordSide2, false},  // ahead: the other side acts
        {3, 70, 4, 10, 7, 3, 0, 0x00, 0, false},
        {3, 40, 2, 0, 7, 1, 3, 0x00, 0, true},  // the last one kept
        {3, 15, 2, 0, 7, 1, 3, 0x00, ram::kTeamRecordSide1, false},
        {3, 15, 2, 0, 7, 0, 3, 0x00, 0, true},
        {1, 81, 2, 0, 0, 3, 3, 0x00, 0, false},
        {1, 0, 2, 0, 0, 3, 3, 0x00, 0, false},
        {1, 60, 2, 0, 0, 3, 3, 0x20, 0, false},
        {0, 60, 2, 0, 0, 3, 3, 0x00, 0, false},
        {2, 60, 2, 0, 0, 3, 3, 0x00, 0, false},
        {1, 60, 2, 0, 0, 3, 3, 0x02, ram::kTeamRecordSide2, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "period " << row.period << " clock " << row.clock << " down " << row.down
                     << " " << int(row.first) << "-" << int(row.second) << " left "
                     << row.first_left << "/" << row.second_left << " flags " << int(row.flags));
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke16(ram::kGameClock, row.clock);
        poke16(ram::kDown, row.down);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        poke16(ram::kTeamRecordSide1 + kTimeOuts, row.first_left);
        poke16(ram::kTeamRecordSide2 + kTimeOuts, row.second_left);
        poke8(ram::kGameState, row.flags);
        poke8(ram::kMenuFlags, 0x20);
        const GuestCallResult r = decide();
        EXPECT_EQ(err_, "");
        EXPECT_TRUE(r.returned_to_slot());
        // Checked even when nobody calls, because the decision clears the mark on those paths as
        // well.
        EXPECT_EQ((peek8(ram::kMenuFlags) & 0x20) != 0, row.keep_mark);
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + kTimeOuts),
                  row.first_left - (row.caller == ram::kTeamRecordSide1 ? 1 : 0));
        EXPECT_EQ(peek16(ram::kTeamRecordSide2 + kTimeOuts),
                  row.second_left - (row.caller == ram::kTeamRecordSide2 ? 1 : 0));
        if (row.caller) {
            // The code behind the text took the team number off the stack.
            EXPECT_EQ(r.after.cpu.D[7],
                      0x77770000u | (row.caller == ram::kTeamRecordSide1 ? 5u : 12u));
            // The call stops the clock. The row with flags 0x20 shows that a stopped clock in turn
            // prevents a call, so one stoppage cannot cost two time-outs.
            EXPECT_NE(peek8(ram::kGameState) & 0x20, 0);
            EXPECT_EQ(sounds(), std::vector<uint16_t>{3});
            EXPECT_EQ(peek16(ram::kBannerKind), 2);
            EXPECT_EQ(peek16(ram::kBannerParameter), 6);
            EXPECT_EQ(peek16(ram::kBannerTime), 90);
            // The banner takes over the six-byte record placed at $01A448, length word first and
            // text word next.
            EXPECT_EQ(peek16(ram::kBannerText), 6);
            EXPECT_EQ(peek16(ram::kBannerText + 2), 0x5449);
            EXPECT_EQ(peek16(ram::kPlayClock), 40);
            EXPECT_FALSE(floor_blacklisted(0x01A44E));
            EXPECT_EQ(floor_unsafe_count(), 0u);
        } else {
            EXPECT_EQ(r.after.cpu.D[7], 0x77770000u);
        }
    }
}

TEST_F(TimeOuts, NeverForATeamAControllerPlays) {
    poke16(ram::kPeriod, 1);
    poke16(ram::kGameClock, 60);
    poke16(ram::kDown, 2);
    // Period, clock and down are those of the first row of BetweenPlays, where a time-out is
    // called. The controller bit is the one difference.
    poke8(ram::kTeamRecordSide1 + kTeamFlags, 0x10);
    decide();
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + kTimeOuts), 3);
    EXPECT_EQ(peek8(ram::kGameState) & 0x20, 0);
}

TEST_F(TimeOuts, LastSeconds) {
    struct Row {
        // Two seconds is the limit: 2 calls and 3 does not. Unlike the decision between plays, a
        // clock of 0 still counts.
        uint16_t period, clock;
        // In period 3 a level or trailing side calls, and a side ahead 10-7 lets the time run out.
        uint8_t first, second;
        uint8_t team_flags;
        // One is enough, so the last time-out is not saved here.
        uint16_t left;
        uint8_t flags;
        bool called;
    } rows[] = {
        {3, 2, 7, 7, 0, 3, 0x00, true},     {3, 3, 7, 7, 0, 3, 0x00, false},
        {3, 2, 3, 7, 0, 1, 0x00, true},     {3, 2, 10, 7, 0, 3, 0x00, false},
        {1, 0, 0, 0, 0, 3, 0x00, true},     {2, 2, 0, 0, 0, 3, 0x00, false},
        {3, 2, 7, 7, 0x10, 3, 0x00, false}, {3, 2, 7, 7, 0, 0, 0x00, false},
        {3, 2, 7, 7, 0, 3, 0x20, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " clock " << row.clock << " "
                                        << int(row.first) << "-" << int(row.second));
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke16(ram::kGameClock, row.clock);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        poke8(ram::kTeamRecordSide1 + kTeamFlags, row.team_flags);
        poke16(ram::kTeamRecordSide1 + kTimeOuts, row.left);
        poke8(ram::kGameState, row.flags);
        testing::internal::CaptureStderr();
        const GuestCallResult r = GuestCall().d(7, 0).run(0x01A3BA, func_01A3BA);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + kTimeOuts), row.left - (row.called ? 1 : 0));
        // D7 starts at 0 and the team number is 5, so the register alone shows whether the code
        // behind the text was reached.
        EXPECT_EQ(r.after.cpu.D[7], row.called ? 5u : 0u);
    }
}

}  // namespace
}  // namespace game_rules
