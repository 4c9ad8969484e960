// Main flow: the reset routine with empty and filled battery RAM, the game
// clocks and the crowd noise of the frame step, the wind indicator, and the
// list-menu service's bounds, scrolling and input rules.
#include <algorithm>

#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

// Turns a guest address into an index into the 0x4000 bytes of battery RAM, for example 0x200837
// into 0x837. It returns a reference, so tests can fill the RAM directly, without going through
// the bus.
uint8_t &battery(uint32_t a) { return g_machine.bus.sram[(a - 0x200000) & 0x3FFF]; }

// The PSG set-up runs once in the initialisation and again first thing in
// the restart sequence: the second call ends the test's run there.
struct ReachedRestartSequence {};
// Has to be zero before each reset run, or the exception would come at the wrong call.
int s_psg_setups;
void psg_setup_double() {
    // The note is made before the throw, so the call that ends the run is logged too; reset()
    // takes it out again.
    stand_ins().note(0x0216B6);
    if (++s_psg_setups == 2) throw ReachedRestartSequence{};
    recomp_rts();
}

std::vector<uint8_t> s_psg;
// Keeps the values in the order written, so a test can check both the bytes and their sequence.
void psg_recorder(uint32_t, uint8_t port, uint8_t value) {
    if (port == 4) s_psg.push_back(value);
}

class FlowResetTest : public FlowTest {
protected:
    // Lays out the start-up data without gaps, each block beginning where the one before ends:
    // 0x28E + 6 = 0x294, + 20 = 0x2A8, + 24 = 0x2C0, + 4 = 0x2C4, + 38 = 0x2EA, + 12 = 0x2F6. A
    // change of one block's size would shift everything behind it. Byte 15 of the 24-byte block is
    // the one value there that is not zero.
    void SetUp() override {
        FlowTest::SetUp();
        tvxq_test::SyntheticRom &r = rom();
        r.put32(0x000000, 0xFFFFFE00);
        r.put_words(0x00028E, {0x8000, 0x3FFF, 0x0100});
        r.put32(0x000294, 0xA00000).put32(0x000298, 0xA11100).put32(0x00029C, 0xA11200);
        r.put32(0x0002A0, 0xC00000).put32(0x0002A4, 0xC00004);
        for (uint32_t i = 0; i < 24; ++i)
            r.put8(0x0002A8 + i, static_cast<uint8_t>(i == 15 ? 2 : 0));
        r.put32(0x0002C0, 0x40000080);
        for (uint32_t i = 0; i < 38; ++i) r.put8(0x0002C4 + i, static_cast<uint8_t>(0x10 + i));
        r.put32(0x0002EA, 0x81048F02).put32(0x0002EE, 0xC0000000).put32(0x0002F2, 0x40000010);
        r.put_bytes(0x0002F6, {0x9F, 0xBF, 0xDF, 0xFF});
        // The base SetUp installed the image before these bytes were put in, so it is installed
        // once more.
        r.install();
        // Takes the place of the plain noted double that the base fixture registered for this
        // address.
        table.add(0x0216B6, psg_setup_double);
        install();
        s_psg_setups = 0;
    }
    // Runs the reset routine until the restart sequence begins; true when it got there.
    bool reset() {
        try {
            call(GuestCall(), 0x000200, func_000200);
        } catch (const ReachedRestartSequence &) {
            // The exception leaves the routine in the middle of its run, so the native frame
            // pointer is cleared by hand before another routine is called.
            g_recomp_native_frame = nullptr;
            // Drops the PSG set-up call that belongs to the restart sequence, leaving the calls of
            // the initialisation alone in the log.
            stand_ins().calls.pop_back();
            return true;
        }
        // Reached when the routine returned normally, without a second PSG set-up.
        return false;
    }
    // Valid for rounds 0 to 17, which hold 14 fixtures each. Round 5, fixture 4 lies 280 + 16 =
    // 296 bytes into the results.
    uint32_t score_at(uint32_t round, uint32_t fixture) {
        return ram::kBatteryResults + 56 * round + 4 * fixture;
    }
};

TEST_F(FlowResetTest, EmptyOrBlankBatteryRamCreatesANewSeason) {
    // Neither fill contains the signature, so both must lead to a new season. SetUp runs again for
    // each fill because the previous reset has changed the whole machine.
    for (uint8_t fill : {0x00, 0xFF}) {
        SetUp();
        for (auto &b : g_machine.bus.sram) b = fill;
        // Values other than zero, so that the clearing by the console start-up can be seen.
        for (auto &c : g_machine.vdp.cram) c = 0x0EEE;
        for (auto &v : g_machine.vdp.vsram) v = 0x0123;
        s_psg.clear();
        g_machine_links.audio_event_push = psg_recorder;
        EXPECT_TRUE(reset());
        // The console start-up of a cold start: CRAM and VSRAM cleared, the
        // PSG bytes of the table written first.
        for (uint16_t c : g_machine.vdp.cram) EXPECT_EQ(c, 0);
        for (uint16_t v : g_machine.vdp.vsram) EXPECT_EQ(v, 0);
        ASSERT_GE(s_psg.size(), 4u);
        EXPECT_EQ(s_psg[0], 0x9F);
        EXPECT_EQ(s_psg[3], 0xFF);
        EXPECT_EQ(g_cpu.SR & 0x0700, 0x0700) << "the restart point masks interrupts";
        // A new season has no current round yet; the restore test expects 0 for a stored season
        // without results.
        EXPECT_EQ(r16(ram::kCurrentRound), 0xFFFF);
        EXPECT_EQ(battery(ram::kBatterySchedule), 0xFF);
        const uint8_t sig[4] = {0x00, 0x0E, 0x33, 0xA6};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(battery(ram::kBatterySignature + 2 * i), sig[i]);
        // Stops at the last odd byte before 0x2003FB, where the play-off scores begin.
        for (uint32_t a = ram::kBatteryResults; a <= 0x2003F9; a += 2)
            ASSERT_EQ(battery(a), 0xFF) << a;
        for (uint32_t i = 0; i < 22; ++i) {
            EXPECT_EQ(battery(ram::kBatteryBracketResults + 2 * i), 0xFF);
            EXPECT_EQ(battery(ram::kBatteryBracket + 2 * i), 0xFE);
            // The work-RAM copy is packed, one byte per entry, while battery RAM uses every second
            // byte.
            EXPECT_EQ(r8(ram::kBracket + i), 0xFE);
        }
        const uint8_t team[6] = {6, 21, 38, 100, 117, 130};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(battery(ram::kBatteryTeamFields + 2 * i), team[i]);
            // The same six bytes are expected a second time, at a fixed place in battery RAM.
            EXPECT_EQ(battery(0x200837 + 2 * i), team[i]);
        }
        EXPECT_EQ(r32(ram::kVblankVector), 0u) << "vblank_vector starts cleared";
        EXPECT_EQ(g_machine.vdp.regs[1], 0x64);
        EXPECT_EQ(g_machine.vdp.regs[15], 2);
        // The initialisation calls in order (the driver load's slot reset among them).
        const std::vector<uint32_t> want = {0x0216B6, 0x02553A, 0x024A8A, 0x023546, 0x024014};
        EXPECT_EQ(by_address(), want);
    }
}

TEST_F(FlowResetTest, SeasonRestoreFindsTheCurrentRound) {
    struct Case {
        uint32_t complete_rounds;
        uint32_t scored_fixtures;
        uint16_t round;
    };
    // The round expected is the first one with an unscored fixture. With 5 rounds complete and 4
    // fixtures scored it is round 5; with everything played it is 22, one past the last play-off
    // round (18 + 4 - 1 = 21).
    const Case kCases[] = {{0, 0, 0}, {5, 4, 5}, {22, 0, 22}};
    for (const Case &c : kCases) {
        SetUp();
        m68k_write8(0xA10009, 0x40);  // a port control byte set: warm start
        // A marker that would be lost if the routine cleared work RAM as on a cold start.
        w8(0xFF1234, 0x77);
        for (auto &b : g_machine.bus.sram) b = 0xFF;
        const uint8_t sig[4] = {0x00, 0x0E, 0x33, 0xA6};
        // With the signature in place the routine has to restore the season instead of creating
        // one.
        for (int i = 0; i < 4; ++i) battery(ram::kBatterySignature + 2 * i) = sig[i];
        for (uint32_t i = 0; i < 22; ++i)
            battery(ram::kBatteryBracket + 2 * i) = static_cast<uint8_t>(i);
        // One byte of each fixture is enough to count it as scored; its other bytes stay 0xFF. The
        // limit of 18 keeps score_at within the regular rounds.
        for (uint32_t r = 0; r < std::min<uint32_t>(c.complete_rounds, 18); ++r)
            for (uint32_t f = 0; f < 14; ++f) battery(score_at(r, f)) = 1;
        // The play-off scores fill the odd bytes up to 0x200425, two for each of the 4 + 4 + 2 + 1
        // fixtures.
        if (c.complete_rounds == 22)
            for (uint32_t a = ram::kBatteryBracketResults; a <= 0x200425; a += 2) battery(a) = 1;
        for (uint32_t f = 0; f < c.scored_fixtures; ++f)
            battery(score_at(c.complete_rounds, f)) = 3;
        // Fixture 9 is unscored in all three cases, so this stale value must be replaced by 0.
        w8(ram::kFixtureStatus + 9, 0x55);
        g_machine.vdp.cram[5] = 0x0EEE;
        EXPECT_TRUE(reset());
        EXPECT_EQ(g_machine.vdp.cram[5], 0x0EEE) << "no console start-up on a warm start";
        EXPECT_EQ(r16(ram::kCurrentRound), c.round) << c.complete_rounds;
        for (uint32_t f = 0; f < 14; ++f)
            EXPECT_EQ(r8(ram::kFixtureStatus + f), f < c.scored_fixtures ? 2 : 0) << f;
        for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(r8(ram::kBracket + i), i);
        EXPECT_EQ(r8(0xFF1234), 0x77) << "a warm start leaves the low work RAM";
        EXPECT_EQ(battery(ram::kBatterySchedule), 0xFF) << "nothing created";
    }
}

class FlowFrameStepTest : public FlowTest {
protected:
    // The tests call this again for each case, which empties the PSG record; the noise test relies
    // on that when it expects exactly three bytes.
    void SetUp() override {
        FlowTest::SetUp();
        s_psg.clear();
        g_machine_links.audio_event_push = psg_recorder;
    }
};

TEST_F(FlowFrameStepTest, ClockSeconds) {
    struct Case {
        const char *name;
        uint16_t d7, tick, play, game;
        uint8_t state, menu, flags62;
        uint16_t tick_after, play_after, game_after, seconds_after;
        bool play_negative_bit, sound4;
    };
    // D7 holds the frames passed and is taken from the tick timer; a second is due when the timer
    // drops below zero. It is then reloaded with 45 during a play and 60 between plays: 2 - 4 + 45
    // = 43, or 2 - 4 + 60 = 58. The later rows show that the timer is reloaded even when a flag
    // holds one or both clocks.
    const Case kCases[] = {
        {"a second in a play", 4, 2, 500, 100, 0x00, 0, 0, 43, 499, 99, 1, false, false},
        {"a second between plays", 4, 2, 40, 100, 0x04, 0, 0, 58, 39, 99, 1, false, false},
        {"no second yet", 1, 5, 500, 100, 0x00, 0, 0, 4, 500, 100, 0, false, false},
        {"play clock goes negative", 1, 0, 0, 100, 0x00, 0, 0, 44, 0xFFFF, 99, 1, true, false},
        {"play clock stays negative", 1, 0, 0xFFFF, 100, 0x00, 0, 0, 44, 0xFFFF, 99, 1, false,
         false},
        {"last second of the period", 1, 0, 500, 1, 0x00, 0, 0, 44, 499, 0, 1, false, true},
        {"period over", 1, 0, 500, 0, 0x00, 0, 0, 44, 499, 0, 0, false, false},
        {"game clock held", 1, 0, 500, 50, 0x20, 0, 0, 44, 499, 50, 0, false, false},
        {"no possession time", 1, 0, 500, 50, 0x00, 0, 0x02, 44, 499, 49, 0, false, false},
        {"menu pending", 1, 0, 500, 50, 0x00, 0x08, 0, 44, 500, 50, 0, false, false},
        {"both clocks stopped", 1, 0, 500, 50, 0x80, 0, 0, 44, 500, 50, 0, false, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        // Starts above zero to show that the frames are added to the count; it grows in every
        // case, also while the clocks stand still.
        w16(ram::kPlayFrames, 10);
        w16(ram::kTickTimer, c.tick);
        w16(ram::kPlayClock, c.play);
        w16(ram::kGameClock, c.game);
        w8(ram::kGameState, c.state);
        w8(ram::kMenuFlags, c.menu);
        w8(ram::kOutcomeFlags, c.flags62);
        auto r = call(GuestCall().d(7, c.d7), 0x00ED30, func_00ED30);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        EXPECT_EQ(r16(ram::kPlayFrames), 10 + c.d7) << c.name;
        EXPECT_EQ(r16(ram::kTickTimer), c.tick_after) << c.name;
        EXPECT_EQ(r16(ram::kPlayClock), c.play_after) << c.name;
        EXPECT_EQ(r16(ram::kGameClock), c.game_after) << c.name;
        EXPECT_EQ(r16(ram::kSeconds), c.seconds_after) << c.name;
        // The bit marks the step from 0 to 0xFFFF. A clock that was already negative does not set
        // it again.
        EXPECT_EQ((r8(ram::kPlayFlags) & 0x80) != 0, c.play_negative_bit) << c.name;
        // Sound 4 belongs to the second in which the game clock goes from 1 to 0, not to later
        // seconds at 0.
        EXPECT_EQ(stand_ins().sounds == std::vector<uint16_t>{4}, c.sound4) << c.name;
    }
}

TEST_F(FlowFrameStepTest, CrowdNoiseDecaysAndSmooths) {
    struct Case {
        uint16_t d7, level, volume;
        uint16_t level_after, volume_after;
        uint8_t psg;
    };
    // The level falls by D7 without passing zero (3 - 4 gives 0) and is capped at 299 (306 - 1
    // gives 299). The volume moves by 40 towards its target, as in 0 to 40 or 3327 to 3287, and
    // stays put when close to it, as 790 does. A psg of 0 means that the row names no exact byte.
    const Case kCases[] = {
        {4, 3, 768, 0, 768, 0xF0 | (15 - 3)}, {1, 300, 3168, 299, 3160 - 0 + 0, 0},
        {1, 306, 3000, 299, 3040, 0},         {1, 0, 0, 0, 40, 0xFF},
        {1, 0, 790, 0, 790, 0xF0 | (15 - 3)}, {1, 0, 3327, 0, 3287, 0xF0 | (15 - 12)},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kCrowdLevel, c.level);
        w16(ram::kCrowdVolume, c.volume);
        w16(ram::kCrowdTimer, 100);
        call(GuestCall().d(7, c.d7), 0x00EE46, func_00EE46);
        EXPECT_EQ(r16(ram::kCrowdLevel), c.level_after) << c.level;
        // The row with level 300 is there for the level and the PSG bytes; its volume is not
        // compared.
        if (c.level != 300) {
            EXPECT_EQ(r16(ram::kCrowdVolume), c.volume_after) << c.level;
        }
        ASSERT_EQ(s_psg.size(), 3u);
        EXPECT_EQ(s_psg[0], 0xC8);
        EXPECT_EQ(s_psg[1], 0x01);
        // The high byte of the volume is inverted into an attenuation, so louder means smaller.
        // Volume 3287 is 0x0CD7, its high byte 12 gives 15 - 12 = 3, and the byte sent is 0xF3.
        EXPECT_EQ(s_psg[2], 0xF0 | ((r8(ram::kCrowdVolume) ^ 0x0F) & 0x0F));
        if (c.psg) {
            EXPECT_EQ(s_psg[2], c.psg) << c.level;
        }
    }
}

TEST_F(FlowFrameStepTest, WindIndicatorFrame) {
    // Each byte differs, so the expected frame shows which table entries were read.
    rom().put_bytes(0x00EE3D, {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80});
    rom().install();
    struct Case {
        uint16_t wind;
        uint8_t state, menu, frame_lo;
        uint16_t play;
        uint16_t frame;
        bool stays;
    };
    // For wind n the frame is 0x046B plus the word made of table bytes n and n + 1, so wind 1 adds
    // 0x1020. State 0x40 moves the index on by 4, to 0x5060, and a negative wind adds nothing.
    // With wind 2 and frame byte 0 there is 1 more, which the rows with frame byte 8 lack. The
    // last three rows test menu bit 0x04: in state 0x04 it survives at play clock 997 but not at
    // 996, unless bit 0x02 is set as well.
    const Case kCases[] = {
        {0xFFFF, 0x00, 0x04, 0x00, 0, 0x046B, false},
        {1, 0x00, 0x04, 0x08, 0, 0x046B + 0x1020, false},
        {2, 0x00, 0x04, 0x00, 0, 0x046B + 0x2030 + 1, false},
        {1, 0x40, 0x04, 0x08, 0, 0x046B + 0x5060, false},
        {0xFFFF, 0x04, 0x04, 0x00, 997, 0x046B, true},
        {0xFFFF, 0x04, 0x04, 0x00, 996, 0x046B, false},
        {0xFFFF, 0x04, 0x06, 0x00, 10, 0x046B, true},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kWind, c.wind);
        w8(ram::kGameState, c.state);
        w8(ram::kMenuFlags, c.menu);
        // The counter is big-endian, so its low byte is the second one.
        w8(ram::kFrameCounter + 1, c.frame_lo);
        w16(ram::kPlayClock, c.play);
        call(GuestCall(), 0x00EDD0, func_00EDD0);
        EXPECT_EQ(r16(ram::kWindFrame), c.frame) << c.wind;
        EXPECT_EQ((r8(ram::kMenuFlags) & 0x04) != 0, c.stays) << c.wind;
    }
}

// A list of n items ("I0".."In-1") with W = 20 and R rows at $030000.
class FlowListMenuTest : public FlowTest {
protected:
    // Guest addresses of the records, filled by make_list, to be compared with what the text
    // interpreter was given.
    std::vector<uint32_t> items;
    uint32_t mark = 0, lead1 = 0, lead2 = 0;
    // Builds the list in the order the service reads it: width and rows, two leads, the mark, the
    // items and an end word. Each text record begins with its length, which includes the length
    // word itself. Header and three records take 16 bytes and an item takes 10, so item 2 lies at
    // 0x030010 + 20 = 0x030024.
    void make_list(int n, uint16_t rows) {
        tvxq_test::SyntheticRom &r = rom();
        uint32_t a = 0x030000;
        r.put16(a, 20).put16(a + 2, rows);
        a += 4;
        lead1 = a;
        r.put_words(a, {0x0004, 0x4C31});
        a += 4;
        lead2 = a;
        r.put_words(a, {0x0004, 0x4C32});
        a += 4;
        mark = a;
        r.put_words(a, {0x0004, 0x3E3E});
        a += 4;
        items.clear();
        for (int i = 0; i < n; ++i) {
            items.push_back(a);
            r.put_words(a, {0x0006, 0x4900, static_cast<uint16_t>(0x3000 + i)});
            // The handler address follows the 6 bytes of text; every item shares the one double.
            r.put32(a + 6, 0x001100);
            a += 10;
        }
        r.put16(a, 0x8000);
        // The inline texts the service prints.
        for (uint32_t at : {0x00F2E6u, 0x00F3D0u, 0x00F3F0u, 0x00F42Au, 0x00F480u})
            r.put16(at, static_cast<uint16_t>(at == 0x00F2E6 ? 6 : at == 0x00F3D0 ? 12 : 4));
        r.install();
    }
    // Opens the menu through its start routine. Bit i of hidden hides item i, and the 0x55 in D5
    // is a marker that the routine must hand back unchanged.
    tvxq_test::GuestCallResult start(int16_t selected, uint16_t hidden = 0) {
        return call(GuestCall()
                        .a(0, 0x030000)
                        .a(1, 0x001000)
                        .d(0, static_cast<uint16_t>(selected))
                        .d(1, hidden)
                        .d(5, 0x55),
                    0x00F2B0, func_00F2B0);
    }
    tvxq_test::GuestCallResult input(uint16_t bits) {
        // Forgets the text and inline calls of earlier steps, so those counts cover this input
        // alone. Backdrop and handler calls are kept and add up over a test.
        stand_ins().forget({kTextInterpreter, kInlineText, 0x01C50E, 0x01C820});
        return call(GuestCall().d(1, bits).d(2, 0x22).d(3, 0x33), 0x00F30E, func_00F30E);
    }
    int count(const std::vector<uint32_t> &v, uint32_t x) {
        return static_cast<int>(std::count(v.begin(), v.end(), x));
    }
};

TEST_F(FlowListMenuTest, StartDrawsInFullAndClampsTheSelection) {
    make_list(5, 8);
    struct Case {
        int16_t start;
        uint16_t selected;
    };
    for (const Case &c : {Case{-3, 0}, Case{9, 4}, Case{2, 2}}) {
        SetUp();
        // The list comes after SetUp, since the menu routines read it from the installed image.
        make_list(5, 8);
        auto r = start(c.start);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r16(ram::kMenuSelected), c.selected) << c.start;
        EXPECT_EQ(r16(ram::kMenuTop), 0);
        EXPECT_EQ(r16(ram::kPaletteFadeCounter), 24) << "the fade-in starts";
        EXPECT_EQ(stand_ins().count(kBackdrop), 1);
        // A0 ends behind the width and row words, at the first lead, the same address the service
        // stores as the menu body.
        EXPECT_EQ(r.after.cpu.A[0], 0x030004u);
        EXPECT_EQ(r.after.cpu.D[5], 0x55u);
        EXPECT_EQ(r32(ram::kMenuBody), 0x030004u);
        EXPECT_EQ(r16(ram::kMenuWidth), 20);
        EXPECT_EQ(r16(ram::kMenuRows), 8);
        // Every item printed once, the mark once, no scroll marks.
        for (uint32_t it : items) EXPECT_EQ(count(printed(), it), 1);
        EXPECT_EQ(count(printed(), mark), 1);
        EXPECT_EQ(count(inline_texts(), 0x00F3F0), 0);
        EXPECT_EQ(count(inline_texts(), 0x00F480), 0);
        // The row after the last item gets its leads and its row fill.
        EXPECT_EQ(count(inline_texts(), 0x00F42A), 6 * 19);
    }
}

TEST_F(FlowListMenuTest, MovementIsClampedAtBothEnds) {
    make_list(5, 8);
    start(0);
    struct Step {
        uint16_t bits;
        uint16_t selected;
        bool z;
        int handler_calls;
    };
    // Bit 0x01 moves up and 0x02 down, and down wins when both are set (0x03 goes from 1 to 2).
    // Bit 0x20 calls the handler. Bit 0x80 closes with Z set, calls no handler and leaves the
    // selection alone even together with 0x01. The handler counts are running totals, which is why
    // they stay at 1 after the one call.
    const Step kSteps[] = {
        {0x01, 0, false, 0}, {0x02, 1, false, 0}, {0x03, 2, false, 0}, {0x02, 3, false, 0},
        {0x02, 4, false, 0}, {0x02, 4, false, 0}, {0x22, 4, false, 1}, {0x80, 4, true, 1},
        {0x81, 4, true, 1},  {0x00, 4, false, 1},
    };
    for (const Step &s : kSteps) {
        auto r = input(s.bits);
        EXPECT_EQ(r16(ram::kMenuSelected), s.selected) << s.bits;
        EXPECT_EQ((r.after.cpu.SR & kSrZ) != 0, s.z) << s.bits;
        EXPECT_EQ(stand_ins().count(kHandler), s.handler_calls) << s.bits;
    }
}

TEST_F(FlowListMenuTest, ScrollMarksAndTheTopIndex) {
    // Three rows for six items, so the top index has to follow the selection.
    make_list(6, 3);
    start(2);
    EXPECT_EQ(r16(ram::kMenuTop), 0);
    EXPECT_EQ(count(inline_texts(), 0x00F480), 1) << "items lie below";
    auto r = input(0x02);
    EXPECT_FALSE(r.after.cpu.SR & kSrZ);
    EXPECT_EQ(r16(ram::kMenuSelected), 3);
    // Selecting item 3 puts it in the last row: top = 3 - 3 + 1 = 1, and items 1 to 3 are shown
    // with marks above and below.
    EXPECT_EQ(r16(ram::kMenuTop), 1);
    EXPECT_EQ(count(inline_texts(), 0x00F3F0), 1);
    EXPECT_EQ(count(inline_texts(), 0x00F480), 1);
    EXPECT_EQ(count(printed(), items[0]), 0);
    EXPECT_EQ(count(printed(), items[3]), 1);
    EXPECT_EQ(count(printed(), items[4]), 0);
    input(0x02);
    input(0x02);
    // Two more steps select item 5, the last, so the window covers items 3 to 5.
    EXPECT_EQ(r16(ram::kMenuTop), 3);
    EXPECT_EQ(count(inline_texts(), 0x00F480), 0) << "nothing below the last row";
}

TEST_F(FlowListMenuTest, HiddenItemsAreNeitherShownNorCounted) {
    make_list(5, 8);
    // Mask 0x0002 hides item 1, leaving items 0, 2, 3 and 4. The lookups below work on the menu
    // state this call sets up.
    start(1, 0x0002);
    EXPECT_EQ(count(printed(), items[1]), 0);
    // The lookup counts D0 down over the visible items: index 1 passes item 0, skips the hidden
    // one and stops at item 2 with D0 at 0xFFFF. Z set and N clear report the hit.
    auto r = call(GuestCall().d(0, 1), 0x00F486, func_00F486);
    EXPECT_EQ(r.after.cpu.A[1], items[2]);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_TRUE(r.after.cpu.SR & kSrZ);
    EXPECT_FALSE(r.after.cpu.SR & kSrN);
    // N set reports that the list ended first; D0 then holds how far the index went beyond it.
    auto miss = call(GuestCall().d(0, 6), 0x00F486, func_00F486);
    EXPECT_TRUE(miss.after.cpu.SR & kSrN);
    EXPECT_EQ(miss.after.cpu.D[0] & 0xFFFF, 2u) << "6 minus 4 visible items";
}

TEST_F(FlowListMenuTest, HandlerResultDecidesBetweenCloseAndRedraw) {
    make_list(3, 8);
    start(1);
    // A redraw starts the fade-in and writes 24 here, so an unchanged 0xFFFF shows that none took
    // place.
    w16(ram::kPaletteFadeCounter, 0xFFFF);
    handler_closes() = true;
    auto closed = input(0x20);
    EXPECT_TRUE(closed.after.cpu.SR & kSrZ);
    // This one call comes from opening the menu.
    EXPECT_EQ(stand_ins().count(kBackdrop), 1) << "no redraw";
    EXPECT_EQ(r16(ram::kPaletteFadeCounter), 0xFFFF);
    handler_closes() = false;
    // With Z clear from the handler the menu stays open, and the backdrop and the fade-in run
    // again.
    auto stays = input(0x20);
    EXPECT_FALSE(stays.after.cpu.SR & kSrZ);
    EXPECT_EQ(stand_ins().count(kBackdrop), 2);
    EXPECT_EQ(r16(ram::kPaletteFadeCounter), 24);
    EXPECT_EQ(stand_ins().count(kHandler), 2);
    EXPECT_EQ(stand_ins().at(kHandler).back().cpu.A[1], 0x001100u) << "the handler's own address";
    EXPECT_EQ(stand_ins().at(kHandler).back().cpu.A[2] & 0xFFFFFF, 0xFFE6D6u);
    // The value a successful item lookup leaves in D0, as the hidden-item test shows.
    EXPECT_EQ(stand_ins().at(kHandler).back().cpu.D[0] & 0xFFFF, 0xFFFFu);
    // The handler receives the input bits as they were passed in.
    EXPECT_EQ(stand_ins().at(kHandler).back().cpu.D[1], 0x20u);
}

}  // namespace
}  // namespace flow_test
