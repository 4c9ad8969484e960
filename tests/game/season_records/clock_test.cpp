// The clocks over the field scene: which pieces are drawn, and which digit
// graphics are uploaded.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// Sets up one moment of a game in RAM, runs the overlay routine at 0x010A98 and checks what it
// leaves behind. overlay() writes a State into the guest's variables and calls the routine;
// sprite() and sprites() then read the sprite table, while logged() picks out the calls made to
// one neighbouring routine. The shown clocks hold what is already on screen, so a digit upload is
// expected where a clock differs from its shown copy. Tiles are counted from kT, which SetUp()
// stores as the clock's base.
constexpr uint16_t kT = 0x0120;  // the clock's first tile

class Clock : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        // Screen positions as x, y pairs: the play clock at 200, 150 and the period clock at 300,
        // 160. The sprite expectations below repeat these numbers.
        rom.put16(0x010BE0, 200).put16(0x010BE2, 150).put16(0x010BE4, 300).put16(0x010BE6, 160);
        install();
        poke16(ram::kClockTileBase, kT);
    }
    // By default both clocks equal their shown copies, so a test that changes neither expects no
    // upload.
    struct State {
        uint8_t flags58 = 0x08, flags64 = 0;  // before the snap
        uint16_t period = 1, mode = 0, round = 0;
        int16_t play = 20, clock = 100;
        int16_t shown_play = 20, shown_clock = 100;
    };
    // A6 is where the next sprite entry goes and D6 the link number it gets. Both come back
    // advanced, which is how the tests count the sprites.
    GuestCallResult overlay(const State &s) {
        poke8(ram::kGameState, s.flags58);
        poke8(ram::kRecordingFlags, s.flags64);
        poke16(ram::kPeriod, s.period);
        poke16(ram::kSetupMode, s.mode);
        poke16(ram::kCurrentRound, s.round);
        poke16(ram::kPlayClock, static_cast<uint16_t>(s.play));
        poke16(ram::kGameClock, static_cast<uint16_t>(s.clock));
        poke16(ram::kShownPlayClock, static_cast<uint16_t>(s.shown_play));
        poke16(ram::kShownGameClock, static_cast<uint16_t>(s.shown_clock));
        return GuestCall()
            .a(6, ram::kSpriteTable)
            .d(6, 1)
            .a(5, ram::kUploadList)
            .run(0x010A98, func_010A98);
    }
    // An entry is eight bytes: y, size, link, tile word and x. The two byte fields are widened so
    // that one vector comparison covers the whole entry.
    static std::vector<uint16_t> sprite(int n) {
        const uint32_t a = ram::kSpriteTable + 8 * n;
        return {peek16(a), peek8(a + 2), peek8(a + 3), peek16(a + 4), peek16(a + 6)};
    }
    static int sprites(const GuestCallResult &r) {
        return static_cast<int>(((r.after.cpu.A[6] & 0xFFFFFF) - ram::kSpriteTable) / 8);
    }
    // This name hides the namespace's logged(), so the loop has to qualify the call. Matches keep
    // the order in which they were made.
    static std::vector<Logged> logged(uint32_t address) {
        std::vector<Logged> out;
        for (const Logged &l : game_season::logged())
            if (l.address == address) out.push_back(l);
        return out;
    }
};

// Bit 2 of flags58 is set here too, and in the next test that alone leads to 0x00F79C. Here
// 0x02193E is the sole call, so bit 3 of flags64 takes precedence. Both clocks differ from their
// shown copies, yet nothing is uploaded.
TEST_F(Clock, TheSubstituteReplacesTheWholeOverlay) {
    State s;
    s.flags64 = 0x08;
    s.flags58 = 0x0C;
    s.play = 3;
    s.clock = 7;
    const auto r = overlay(s);
    EXPECT_EQ(calls(), std::vector<uint32_t>{0x02193E});
    EXPECT_EQ(sprites(r), 0);
    EXPECT_EQ(peek16(ram::kShownPlayClock), 20) << "no upload";
}

TEST_F(Clock, NothingWhileTheSelectionRuns) {
    State s;
    s.flags58 = 0x0C;
    s.play = 3;
    const auto r = overlay(s);
    EXPECT_EQ(calls(), std::vector<uint32_t>{0x00F79C});
    EXPECT_EQ(sprites(r), 0);
    EXPECT_EQ(peek16(ram::kShownPlayClock), 20);
}

TEST_F(Clock, WhichPiecesAreDrawn) {
    struct Case {
        uint8_t flags58;
        uint16_t period, mode, round;
        int16_t clock;
        bool play_clock, period_clock;
    } cases[] = {
        {0x08, 1, 0, 0, 180, true, true},   // 3:00 in the first period
        {0x08, 1, 0, 0, 181, true, false},  // above 180
        {0x00, 1, 0, 0, 100, false, true},  // not before the snap
        {0x18, 1, 0, 0, 100, false, true},  // a free kick
        {0x08, 2, 0, 0, 100, true, false},  // bit 0 of the period clear
        {0x08, 5, 0, 0, 100, true, false},  // the game is over
        {0x08, 3, 0, 0, 100, true, true},
        {0x08, 4, 1, 18, 100, true, false},  // extra period of a bracket game
        {0x08, 5, 1, 0xFFFF, 100, true, false},
        {0x08, 4, 1, 0xFFFF, 100, true, false},  // bit 0 of 4 is clear anyway
        {0x08, 3, 1, 18, 100, true, true},       // before the extra period
        {0x08, 7, 1, 0xFFFF, 100, true, false},
    };
    for (const Case &c : cases) {
        SetUp();
        State s;
        s.flags58 = c.flags58;
        s.period = c.period;
        s.mode = c.mode;
        s.round = c.round;
        s.clock = c.clock;
        // Keeps the digits up to date, so the case is about drawing alone.
        s.shown_clock = c.clock;
        const auto r = overlay(s);
        std::vector<std::vector<uint16_t>> want;
        uint16_t link = 1;
        if (c.play_clock) want.push_back({150, 0x05, link++, kT, 200});
        if (c.period_clock) {
            // Size 0x05 is two by two cells, so the play clock fills kT to kT + 3 and the minutes
            // start at kT + 4. The next sprite, 0x09, is three cells wide and two high, starts at
            // kT + 8 and sits 16 pixels further right.
            want.push_back({160, 0x05, link++, kT + 4, 300});
            want.push_back({160, 0x09, link++, kT + 8, 316});
        }
        ASSERT_EQ(sprites(r), static_cast<int>(want.size())) << c.period << " " << c.clock;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(sprite(static_cast<int>(i)), want[i]);
        // D6 ends on the next free link: 4 after all three sprites, 2 after the play clock alone.
        EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, link);
        const auto drawn = logged(0x022F4A);
        ASSERT_EQ(drawn.size(), c.period_clock ? 1u : 0u);
        if (c.period_clock) {
            EXPECT_EQ(drawn[0].a[3] & 0xFFFFFF, 0xFFDA0Cu);
            EXPECT_EQ(drawn[0].d[0] & 0xFFFF, 300u);
            EXPECT_EQ(drawn[0].d[1] & 0xFFFF, 177u);
            EXPECT_EQ(peek16(ram::kPeriodIndicator + 6), 1138 + c.period);
        }
    }
}

// 125 seconds is 2:05, so the period clock needs two uploads, minutes 2 and seconds 5, after the
// one for the play clock. The destination in D1 is a byte address, 32 bytes to a tile.
TEST_F(Clock, ChangedClocksUploadTheirDigits) {
    State s;
    s.clock = 125;
    s.shown_clock = 0;
    s.play = 7;
    s.shown_play = 8;
    overlay(s);
    const auto uploads = logged(0x021958);
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].d[0] & 0xFFFF, 7u);
    EXPECT_EQ(uploads[0].d[1] & 0xFFFF, kT * 32u);
    EXPECT_EQ(uploads[0].a[1], 0x0A8D84u);
    EXPECT_EQ(uploads[1].d[0] & 0xFFFF, 2u);  // minutes
    EXPECT_EQ(uploads[1].d[1] & 0xFFFF, (kT + 4) * 32u);
    // Sprite tiles run down each column, so kT + 8 and kT + 9 are the separator and the seconds
    // begin at kT + 10.
    EXPECT_EQ(uploads[2].d[0] & 0xFFFF, 5u);  // seconds, past the separator
    EXPECT_EQ(uploads[2].d[1] & 0xFFFF, (kT + 10) * 32u);
    EXPECT_EQ(peek16(ram::kShownPlayClock), 7);
    EXPECT_EQ(peek16(ram::kShownGameClock), 125);
}

// The two clocks treat a negative value differently. The play clock keeps it and merely shows 0,
// while the period clock is itself overwritten with 0, but just when it differs from the shown
// value.
TEST_F(Clock, NegativeClocksShowZero) {
    struct Case {
        int16_t play, shown_play, clock, shown_clock;
        int uploads;
        uint16_t play_after, shown_play_after, clock_after, shown_clock_after;
    } cases[] = {
        {-3, 20, 100, 100, 1, 0xFFFD, 0, 100, 100},  // the play clock itself stays -3
        {-3, 0, 100, 100, 0, 0xFFFD, 0, 100, 100},   // compared as 0
        {5, 5, -1, 5, 2, 5, 5, 0, 0},                // the period clock set to 0 once
        {5, 5, -1, -1, 0, 5, 5, 0xFFFF, 0xFFFF},     // equal: nothing happens
        {5, 5, 60, 60, 0, 5, 5, 60, 60},
    };
    for (const Case &c : cases) {
        SetUp();
        State s;
        s.play = c.play;
        s.shown_play = c.shown_play;
        s.clock = c.clock;
        s.shown_clock = c.shown_clock;
        overlay(s);
        EXPECT_EQ(static_cast<int>(logged(0x021958).size()), c.uploads) << c.play << " " << c.clock;
        EXPECT_EQ(peek16(ram::kPlayClock), c.play_after);
        EXPECT_EQ(peek16(ram::kShownPlayClock), c.shown_play_after);
        EXPECT_EQ(peek16(ram::kGameClock), c.clock_after);
        EXPECT_EQ(peek16(ram::kShownGameClock), c.shown_clock_after);
    }
}

}  // namespace
}  // namespace game_season
