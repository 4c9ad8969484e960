// The presentation screen after the final and its animated scene: the
// continuation behind the VDP set-up running in the floor, the cleared
// falls, the winning colours (the second team's on equal low bytes), the
// first frame's thirty sprites and figure, the plane scroll and the phase.
#include <gtest/gtest.h>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Tile 1 is the first one loaded; the two pictures built in SetUp bring 2 and 3 tiles, so the
// sprite tiles start at 6.
constexpr uint16_t kSpriteBase = 1 + 2 + 3;  // behind both pictures' tiles

// Runs the screen on a made-up ROM whose contents identify themselves: tile words equal frame
// numbers and colours equal their own addresses. An expected value therefore names the frame or
// colour that was picked.
class Final : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        rom_.put_words(0x0239E2, {0x7A05, 0x4E75});  // MOVEQ #5,D5; RTS
        // These nine words fill 0x0239D0 to 0x0239E1, so the continuation placed at 0x0239E2
        // follows the block directly. Changing the block's length would separate the two.
        rom_.put_words(0x0239D0, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        for (uint32_t b : {0x023A1Cu, 0x023A4Cu}) put_blank_text(rom_, b);
        put_picture(rom_, 0x1497F8, 4, 3, 2, 0x0100);
        put_picture(rom_, 0x14C6A6, 4, 3, 3, 0x0200);
        // Frame bank: frames 1-25 of one piece each, the piece's tile word
        // its frame number.
        rom_.put16(rom::kSceneFrameBank + 8, 4).put32(rom::kSceneFrameBank + 4, 0x40);
        // Entry n is the offset where frame n ends and frame n + 1 begins, which is why 25 frames
        // need 26 entries. Frame 1 runs from 0x40 to 0x48.
        for (uint32_t n = 0; n <= 25; ++n)
            rom_.put16(rom::kSceneFrameBank + 0x40 + 2 * n, static_cast<uint16_t>(0x40 + 8 * n));
        for (uint32_t n = 1; n <= 25; ++n)
            rom_.put_words(rom::kSceneFrameBank + 0x40 + 0x40 + 8 * (n - 1),
                           {0, 0, static_cast<uint16_t>(n), 0x0005});
        for (uint32_t i = 0; i < 256; ++i) rom_.put8(0x023F14 + i, 0);
        // Teams 2 and 3 and their colour lines: each word its address.
        rom_.put32(0x0024D8 + 8, 0x180000).put16(0x180008, 1);
        // The pointer table has four bytes a team, so team 3 is at 12. The word at offset 8 of a
        // team's data selects its block of 64 colour bytes: 1 for team 2, 2 for team 3.
        rom_.put32(0x0024D8 + 12, 0x180100).put16(0x180108, 2);
        // Only the low 16 bits of the address fit in a colour word; the winner test cuts its
        // expected value the same way.
        for (uint32_t a = rom::kTeamPalettes; a < rom::kTeamPalettes + 0x200; a += 2)
            rom_.put16(a, static_cast<uint16_t>(a));
        install();
    }
    // Points of the two records, teams 2 and 3, Start held: one frame.
    static GuestCall scene(uint8_t first, uint8_t second) {
        GuestCall c = GuestCall()
                          .ram16(ram::kPlaneABase, 0xC000)
                          .ram16(ram::kPlaneAShift, 6)
                          .ram16(ram::kPlaneHeight, 32)
                          .ram16(ram::kPlaneTable, 0xFC00)
                          .ram16(ram::kTeamNumberSide1, 2)
                          .ram16(ram::kTeamNumberSide2, 3)
                          .ram8(ram::kTeamRecordSide1, first)
                          .ram8(ram::kTeamRecordSide2, second)
                          .ram32(ram::kMicrosecondClock, 0x00123456)
                          .ram8(ram::kPadBytes, 0x80)
                          .d(4, 1);
        // The falling sprites' records start with rubbish, so a run from the screen's entry must
        // clear them itself before anything can spawn.
        for (uint32_t a = ram::kFallingGroup1; a < ram::kFallingEnd; a += 2) c.ram16(a, 0x5A5A);
        return c;
    }
    // `at` is a byte offset into the eight-byte sprite entry: 0 is the vertical position, 4 the
    // tile word, 6 the horizontal position.
    static uint16_t sprite_word(const GuestCallResult &r, int n, int at) {
        return rd16(r.after.ram, ram::kSpriteTable + 8 * n + at);
    }
};

TEST_F(Final, TheContinuationBehindTheSetUpRunsInTheFloor) {
    GuestCallResult r = GuestCall().run(0x0239CA, func_0239CA);
    EXPECT_TRUE(r.returned_to_slot());
    // Only the MOVEQ placed in the ROM puts 5 here, so the interpreted code behind the block did
    // run.
    EXPECT_EQ(r.after.cpu.D[5], 5u);
    EXPECT_EQ(rd16(r.after.ram, ram::kPlaneTable), 0xFC00) << "the set-up ran natively first";
}

struct WinnerCase {
    const char *name;
    uint8_t first, second;
    uint32_t line;  // the colour line copied into palette line 2
};

class FinalWinners : public Final, public ::testing::WithParamInterface<WinnerCase> {};

TEST_P(FinalWinners, ColoursOfTheSideWithMorePoints) {
    const WinnerCase &c = GetParam();
    GuestCallResult r = scene(c.first, c.second).run(0x023A04, func_023A04);
    ASSERT_TRUE(r.returned_to_slot()) << "the scene's RTS after Start";
    const uint16_t from[7] = {10, 11, 12, 13, 14, 15, 15};
    const uint32_t to[7] = {2, 3, 4, 10, 11, 5, 12};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine2 + 2 * to[i]),
                  static_cast<uint16_t>(c.line + 2 * from[i]))
            << i;
    // Checked in the cases the second team wins too, where the number must still be 2.
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamNumberSide1), 2) << "the first team number comes back";
}

// The first team needs strictly more points, so 7 against 7 takes the second team's colours.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalWinners,
    ::testing::Values(WinnerCase{"first_ahead", 9, 3, rom::kTeamPalettes + 64 * 1},
                      WinnerCase{"tie_is_second", 7, 7, rom::kTeamPalettes + 64 * 2},
                      WinnerCase{"low_bytes_only", 0x05, 0x04, rom::kTeamPalettes + 64 * 1},
                      WinnerCase{"second_ahead", 2, 3, rom::kTeamPalettes + 64 * 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Final, FirstFrameSpawnsAndDrawsEverySprite) {
    GuestCallResult r = scene(1, 0).run(0x023A04, func_023A04);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kSceneSpriteTileBase), kSpriteBase);
    EXPECT_EQ(rd16(r.after.ram, ram::kSpriteTableWords), 33 * 4)
        << "30 falling sprites and 3 pieces";
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        // Sprites come in three groups of ten: n = 23 is index 3 of group 2.
        const int group = n / 10, index = n % 10;
        // Sprite coordinates have 128 added, so 128 - 24 is 24 pixels above the screen's top edge.
        EXPECT_EQ(sprite_word(r, n, 0), 128 - 24) << "at the top";
        const uint16_t tile = sprite_word(r, n, 4);
        EXPECT_EQ((tile & 0x8000) != 0, index < 5) << "the first five with priority";
        // The tile less the sprite base is the frame number, because each frame's piece was given
        // its own number as tile.
        const uint16_t frame = (tile & 0x07FF) - kSpriteBase;
        if (group == 0) EXPECT_TRUE(frame >= 23 && frame <= 25) << frame;
        else EXPECT_EQ(frame, group == 1 ? 17 : 20) << "elapsed 0: the first of three";
        // A record of the first group has 14 bytes, one word more than the 12 of the others. The
        // fields behind that extra word are therefore two bytes further on, which the paired
        // offsets below allow for.
        const uint32_t rec =
            group == 0 ? ram::kFallingGroup1 + 14 * index
                       : (group == 1 ? ram::kFallingGroup2 : ram::kFallingGroup3) + 12 * index;
        const uint32_t duration = rd32(r.after.ram, rec + (group == 0 ? 10 : 8));
        EXPECT_GE(duration, 1000000u);
        EXPECT_LT(duration, group == 0 ? 5000000u : 4968001u);
        EXPECT_EQ(rd16(r.after.ram, rec + (group == 0 ? 4 : 2)), index < 5 ? 230 : 152);
        // The start time equals the current clock, so no time has elapsed and the sprite has not
        // yet fallen.
        EXPECT_EQ(rd32(r.after.ram, rec + (group == 0 ? 6 : 4)), 0x00123456u);
        // The column varies, so it is read from the record and the sprite compared with it. At x =
        // 384 the sum 512 is 0 in nine bits, and the sprite must get 1 instead: the VDP treats
        // horizontal position 0 as a mask for other sprites.
        const uint16_t x = rd16(r.after.ram, rec);
        EXPECT_LT(x, 400);
        // No sway at index 0; the drift of floor(0 / 93,750) = 0.
        EXPECT_EQ(sprite_word(r, n, 6), (x + 128) & 0x1FF ? x + 128 : 1);
    }
    // The figure: phase 0, time 0, at x = -50.
    const uint32_t clock = 0x00123456;
    EXPECT_EQ(static_cast<int16_t>(rd16(r.after.ram, ram::kSceneCrossing)), -50);
    // With this clock the shift gives 9, and 9 & 3 = 1, so frame 6. The next piece has 11 % 3 = 2,
    // so frame 4.
    EXPECT_EQ((sprite_word(r, 30, 4) & 0x07FF) - kSpriteBase, 5 + int((clock >> 17) & 3));
    EXPECT_EQ((sprite_word(r, 31, 4) & 0x07FF) - kSpriteBase, 2 + int((clock / 100000) % 3));
    EXPECT_EQ((sprite_word(r, 32, 4) & 0x07FF) - kSpriteBase, 1);
    EXPECT_NE(sprite_word(r, 32, 4) & 0x4000, 0) << "palette line 2";
    EXPECT_EQ(sprite_word(r, 30, 0), 258);
    // The planes: A a pixel every 93,750 us, B every 46,875 us.
    EXPECT_EQ(vram16(r.after.vram, 0xFC00),
              static_cast<uint16_t>(-int((clock / 2 / 46875) & 0x1FF)));
    // 0x00123456 is 1,193,046 microseconds: 25 steps for plane B, stored as 0xFFE7, and 12 for
    // plane A, stored as 0xFFF4. The mask wraps at 512 pixels, the width of a 64-cell plane.
    EXPECT_EQ(vram16(r.after.vram, 0xFC02), static_cast<uint16_t>(-int((clock / 46875) & 0x1FF)));
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), 24);
}

struct PhaseCase {
    const char *name;
    uint16_t phase;
    uint32_t elapsed;  // microseconds since the phase began
    uint16_t phase_after;
    int16_t crossing;
};

class FinalPhases : public Final, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(FinalPhases, PhaseStepsEverySixSeconds) {
    const PhaseCase &c = GetParam();
    // The phase start may lie before clock zero. The 32-bit subtraction then wraps, and clock
    // minus start still yields the elapsed time.
    GuestCall call = scene(1, 0)
                         .ram16(ram::kScenePhase, c.phase)
                         .ram32(ram::kScenePhaseStart, 0x00123456 - c.elapsed);
    // Replaces the rubbish from scene() with zeros, since this run starts at 0x023B54 and not at
    // the screen's entry.
    for (uint32_t a = ram::kFallingGroup1; a < ram::kFallingEnd; a += 2) call.ram16(a, 0);
    GuestCallResult r = call.run(0x023B54, func_023B54);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kScenePhase), c.phase_after);
    EXPECT_EQ(static_cast<int16_t>(rd16(r.after.ram, ram::kSceneCrossing)), c.crossing);
}

// Exactly 6,000,000 microseconds already counts as the next phase, and the crossing restarts at
// -50. Phases run 0, 1, 2 and back to 0. Halfway through, the figure has moved 250 pixels, from
// -50 to 200.
INSTANTIATE_TEST_SUITE_P(Cases, FinalPhases,
                         ::testing::Values(PhaseCase{"just_before", 0, 5999999, 0, 451},
                                           PhaseCase{"step", 0, 6000000, 1, -50},
                                           PhaseCase{"wraps_to_zero", 2, 6000000, 0, -50},
                                           PhaseCase{"halfway", 1, 3000000, 1, 200}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frontend_test
