// Penalty enforcement with the half-the-distance rule, and the defence's
// foul before the snap.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Byte offset, inside a team record, of the word that adds up penalty distance. It is in field
// units, 8 to the yard, so 5 yards read 40.
constexpr uint32_t kCharged = 66;

class Penalty : public RulesTest {
protected:
    // The spot is given twice, in memory and in the low word of D1, and the two must agree. Yards
    // are sign-extended to 32 bits, so -5 arrives as 0xFFFFFFFB. The sign gives the direction of
    // the move.
    GuestCallResult enforce(int16_t yards, int16_t spot) {
        poke16(ram::kBallSpot, static_cast<uint16_t>(spot));
        return GuestCall()
            .d(0, static_cast<uint32_t>(static_cast<int32_t>(yards)))
            .d(1, 0x11110000u | static_cast<uint16_t>(spot))
            .run(0x01A7A4, func_01A7A4);
    }
};

TEST_F(Penalty, HalfTheDistanceToTheGoal) {
    // Goal lines lie at 400 and -400. If twice the distance reaches the line, half of what remains
    // is enforced: 15 yards from 200 is 120, but 200 + 240 passes 400, so the ball moves 100 to
    // 300. From 100, 340 falls short and the full 120 applies. Halves round downwards as signed
    // numbers: 1 unit left at 399 moves nothing, while at -399 the ball goes to -400.
    struct Row {
        int16_t yards, spot, after;
    } rows[] = {
        {5, 0, 40},       {5, 320, 360},    {5, 360, 380},    {5, 396, 398},  {5, 399, 399},
        {-5, -380, -390}, {-5, -381, -391}, {-5, -399, -400}, {-5, 200, 160}, {5, -400, -360},
        {0, 17, 17},      {15, 100, 220},   {15, 200, 300},  // 200 + 240 reaches the line: half of
                                                             // 200
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.yards << " from " << row.spot);
        install_rom();
        const GuestCallResult r = enforce(row.yards, row.spot);
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kBallSpot)), row.after);
        EXPECT_EQ(static_cast<int16_t>(r.after.cpu.D[1]), row.after);
        EXPECT_EQ(static_cast<int16_t>(r.after.cpu.D[0]), row.after);  // loaded by the statistics
        EXPECT_EQ(peek16(ram::kPlayCategory), 0xFFFC);
        EXPECT_NE(peek8(ram::kGameState) & 0x20, 0);
        EXPECT_TRUE(stand_in_calls().empty());
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kEndSpot)), row.after);  // scored there
        // The side that fouled is charged the distance actually enforced.
        const int distance = row.after - row.spot;
        // With the possession bit clear, a move towards -400 is charged to side 1 and one towards
        // 400 to side 2, as a positive number. From -381 to -391 side 1 gets 10, not the nominal
        // 40.
        EXPECT_EQ(peek16(ram::kTeamRecordSide1 + kCharged), distance < 0 ? -distance : 0);
        EXPECT_EQ(peek16(ram::kTeamRecordSide2 + kCharged), distance > 0 ? distance : 0);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The same negative move that charges side 1 while bit 1 is clear goes to side 2 once the bit is
// set.
TEST_F(Penalty, ChargesFollowThePossession) {
    poke8(ram::kGameState, 0x02);
    enforce(-5, 0);
    EXPECT_EQ(peek16(ram::kTeamRecordSide2 + kCharged), 40);
    EXPECT_EQ(peek16(ram::kTeamRecordSide1 + kCharged), 0);
}

// Bit 3 of the play flags holds back the charge alone; the ball still moves 40 units and the play
// category is still written.
TEST_F(Penalty, NoStatisticDuringATry) {
    poke8(ram::kPlayFlags, 0x08);
    enforce(5, 0);
    EXPECT_EQ(peek16(ram::kTeamRecordSide2 + kCharged), 0);
    EXPECT_EQ(peek16(ram::kBallSpot), 40);
    EXPECT_EQ(peek16(ram::kPlayCategory), 0xFFFC);
}

class Foul : public RulesTest {
protected:
    // Rebuilds the ROM from scratch, since the test also calls this for each row. The words at
    // 0x01A786 are a banner block: kind 1, time 100, parameter 0, then a text whose length 14
    // covers its own word and twelve characters, OFFSIDE filled up with spaces.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put_words(0x01A786, {1, 100, 0, 14, 0x4F46, 0x4653, 0x4944, 0x4520, 0x2020, 0x2020});
        install_rom();
        poke16(ram::kFirstDownLine, 200);
        poke8(ram::kGameState, 0x08);  // before the snap
    }
    // Also requires that the run prints nothing to stderr. The capture has to be closed before
    // returning, because googletest allows one stderr capture at a time.
    GuestCallResult foul() {
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall().run(0x01A718, func_01A718);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        return r;
    }
};

TEST_F(Foul, FiveYardsAndTheSignals) {
    // Five yards are 40 units and the first-down line is at 200, so 160 just reaches it. Bit 7 of
    // flags68 drops sound 67 and leaves sound 3. At 320 with bit 4 set the ball lies beyond the
    // line, yet no first down is given.
    struct Row {
        int16_t spot;
        uint8_t flags;  // bit 4 a kickoff set-up
        uint8_t flags68;
        int16_t after;
        bool first_down;
        std::vector<uint16_t> sounds;
    } rows[] = {
        {100, 0x08, 0, 140, false, {67, 3}},
        {160, 0x08, 0, 200, true, {67, 3}},  // exactly on the line
        {161, 0x08, 0, 201, true, {67, 3}},
        {100, 0x08, 0x80, 140, false, {3}},
        {120, 0x18, 0, 160, false, {67, 3}},  // a kickoff: no first down
        {320, 0x18, 0, 320, false, {67, 3}},  // a kickoff near the goal: no yards
        {320, 0x08, 0, 360, true, {67, 3}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.spot << " flags " << int(row.flags));
        // Must precede the pokes below, because it writes its own game state and would overwrite
        // the row's flags.
        SetUp();
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        poke8(ram::kGameState, row.flags);
        poke8(ram::kSeriesFlags, row.flags68);
        // Set beforehand so that its clearing by the routine can be observed.
        poke8(ram::kMenuFlags, 0x04);
        const GuestCallResult r = foul();
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kBallSpot)), row.after);
        EXPECT_EQ(sounds(), row.sounds);
        EXPECT_TRUE(stand_in_calls().empty());
        EXPECT_EQ((peek8(ram::kOutcomeFlags) & 0x80) != 0, row.first_down);
        // Without a first down the word keeps the 0 it started with.
        EXPECT_EQ(peek16(ram::kDown), row.first_down ? 1 : 0);
        EXPECT_EQ(peek16(ram::kSequenceState), 7);
        EXPECT_EQ(peek16(ram::kPictureSelector), 74);
        EXPECT_EQ(peek16(ram::kAmbientSoundTimer), 0x7FFF);
        EXPECT_EQ(peek16(ram::kPlayClock), 40);
        EXPECT_EQ(peek8(ram::kMenuFlags) & 0x04, 0);
        EXPECT_EQ(peek8(ram::kGameState) & 0x0C, 0);  // the pre-snap phase is over
        EXPECT_NE(peek8(ram::kRecordingFlags) & 0x04, 0);
        EXPECT_EQ(peek16(ram::kPlayTimer), 1);
        EXPECT_EQ(peek16(ram::kBannerTime), 100);
        EXPECT_EQ(peek16(ram::kBannerText), 14);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace game_rules
