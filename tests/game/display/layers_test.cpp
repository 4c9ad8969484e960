// The gauge, the timed pictures and the sequence state displays, with
// stand-in writers in place of the display-object and frame writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

// The display-object writer: three pieces per record at (D0, D1 + 10i),
// each tagged with the record's frame word.
std::vector<uint16_t> g_attributes;  // word +4 of the record at each draw

// note() comes first, while the registers still hold what the caller passed; the loop then moves
// A6 and D6 on. y grows by 10 and x by 1 per piece, so the three entries can be told apart.
void object_writer() {
    tvxq_test::stand_ins().note(0x022F4A);
    // The timed picture routine rewrites this word between its two draws. It has to be read here,
    // as memory holds just the last value after the run.
    g_attributes.push_back(static_cast<uint16_t>(m68k_read16(g_cpu.A[3] + 4)));
    const uint16_t frame = static_cast<uint16_t>(m68k_read16(g_cpu.A[3] + 6));
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = g_cpu.A[6];
        m68k_write16(a, static_cast<uint16_t>(g_cpu.D[1] + 10 * i));
        m68k_write8(a + 2, 0);
        m68k_write8(a + 3, static_cast<uint8_t>(g_cpu.D[6]));
        m68k_write16(a + 4, frame);
        m68k_write16(a + 6, static_cast<uint16_t>(g_cpu.D[0] + i));
        g_cpu.A[6] += 8;
        g_cpu.D[6] += 1;
    }
    recomp_step(100);
    recomp_rts();
}

// The routines under test reach both writers through the routine table, so replacing the entries
// is enough to cut off the real ones. The strip test puts its own writer in place of the tagged
// one.
class Layers : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        table_.add(0x022F4A, object_writer).add(0x0231B8, tagged<0x0231B8, 0>);
        table_.install();
    }
};

// raise and lift are pixels taken off y, shift is pixels added to x.
struct GaugeCase {
    const char *name;
    uint8_t level;
    uint16_t offset;
    int16_t raise, lift, shift;
};

// The raise is level * 3 / 2 kept to a byte: 15 gives 22, 16 gives 24, 200 gives 300 - 256 = 44,
// and 171 gives 256, which wraps to 0. The lift of 20 goes by the wrapped value and not by the
// level, so 171 has none. The shift is offset / 8 rounded down: -9 gives -2 and 9 gives 1.
TEST_F(Layers, GaugeLevelRaisesAndOffsetShiftsItsPieces) {
    const GaugeCase cases[] = {
        {"level 0", 0, 0, 0, 0, 0},
        {"level 15", 15, 0, 22, 0, 0},
        {"level 16", 16, 0, 24, 20, 0},
        {"level 200 wraps", 200, 0, 44, 20, 0},
        {"level 171 wraps to 0", 171, 0, 0, 0, 0},
        {"offset -9", 0, 0xFFF7, 0, 0, -2},
        {"offset +9", 0, 9, 0, 0, 1},
    };
    for (const GaugeCase &c : cases) {
        SCOPED_TRACE(c.name);
        stub_calls().clear();
        GuestCallResult r = GuestCall()
                                .ram8(ram::kMenuFlags, 0x04)
                                .ram8(ram::kGaugeLevelByte, c.level)
                                .ram16(ram::kGaugeOffset, c.offset)
                                .d(6, 4)
                                .a(6, ram::kSpriteTable + 24)
                                .a(5, ram::kUploadList)
                                .run(0x0218E0, func_0218E0);
        // The lines below index both calls, so the test stops here if one is lacking. The run
        // starts behind three entries, which puts the body in entries 3-5 and the pointer in 6-8.
        ASSERT_EQ(stub_calls().size(), 2u);
        EXPECT_EQ(stub_calls()[0].cpu.A[3], (0xFF000000u | ram::kGaugeBody));
        EXPECT_EQ(stub_calls()[1].cpu.A[3], (0xFF000000u | ram::kGaugePointer));
        // The writer gets 206 and 321 for the pointer whatever the level and offset are. The
        // adjustments are made afterwards, in the finished sprite entries, and this is why A0 ends
        // on the first of them.
        EXPECT_EQ(stub_calls()[1].cpu.D[0] & 0xFFFF, 206u);
        EXPECT_EQ(stub_calls()[1].cpu.D[1] & 0xFFFF, 321u);
        EXPECT_EQ(rd16(r.after.ram, ram::kGaugeBody + 6), 1130);
        EXPECT_EQ(r.after.cpu.D[6], 10u);
        EXPECT_EQ(r.after.cpu.A[0], ram::kSpriteTable + 24);
        EXPECT_EQ(sprite_at(r.after.ram, 3).x, 206 + c.shift);
        EXPECT_EQ(sprite_at(r.after.ram, 6).y, 321 - c.raise) << "fourth piece";
        EXPECT_EQ(sprite_at(r.after.ram, 7).y, 331 - c.lift) << "fifth piece";
        EXPECT_EQ(sprite_at(r.after.ram, 4).y, 331) << "second piece never moves";
    }
}

// With f64 at 0x08 the menu flag is set but the field layers are off; with 0x00 the layers are on
// but the menu flag is clear. Either condition alone must stop both draws.
TEST_F(Layers, GaugeIsHiddenUnlessItsFlagIsSetAndTheFieldLayersRun) {
    for (uint8_t f64 : {uint8_t(0x08), uint8_t(0x00)}) {
        stub_calls().clear();
        const uint8_t f60 = f64 ? 0x04 : 0x00;
        GuestCallResult r = GuestCall()
                                .ram8(ram::kMenuFlags, f60)
                                .ram8(ram::kRecordingFlags, f64)
                                .d(6, 1)
                                .a(6, ram::kSpriteTable)
                                .run(0x0218E0, func_0218E0);
        EXPECT_TRUE(stub_calls().empty());
        EXPECT_TRUE(changed(r).empty()) << changed(r).text();
    }
}

// A timer of 0 means that its picture is not drawn. The expected draws list the lower picture, y
// 320, before the upper one, y 256.
struct PictureCase {
    const char *name;
    uint8_t flags64, side;
    uint16_t lower, upper;
    std::vector<std::pair<uint16_t, uint16_t>> draws;  // (palette word, y)
};

// Flag 0x08, which hides the gauge, is what turns these pictures on. For side 0 the lower picture
// has palette word 0 and the upper 0x2000; for side 2 the two are swapped. The preset 0x4444 must
// not reach the writer.
TEST_F(Layers, TimedPicturesFollowTheirTimersAndTheSideInPossession) {
    const PictureCase cases[] = {
        {"off", 0x00, 0, 5, 5, {}},
        {"both timers out", 0x08, 0, 0, 0, {}},
        {"both first side", 0x08, 0, 256, 240, {{0x0000, 320}, {0x2000, 256}}},
        {"both second side", 0x08, 2, 1, 1, {{0x2000, 320}, {0x0000, 256}}},
        {"upper only", 0x08, 0, 0, 9, {{0x2000, 256}}},
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        stub_calls().clear();
        g_attributes.clear();
        GuestCallResult r = GuestCall()
                                .ram8(ram::kRecordingFlags, c.flags64)
                                .ram8(ram::kGameState, c.side)
                                .ram16(ram::kLowerPictureTimer, c.lower)
                                .ram16(ram::kUpperPictureTimer, c.upper)
                                .ram16(ram::kTimedPicture + 4, 0x4444)
                                .ram16(ram::kTimedPicture + 6, 1136)
                                .d(6, 1)
                                .a(6, ram::kSpriteTable)
                                .run(0x021890, func_021890);
        EXPECT_TRUE(r.returned_to_slot());
        ASSERT_EQ(stub_calls().size(), c.draws.size());
        for (size_t i = 0; i < c.draws.size(); ++i) {
            EXPECT_EQ(stub_calls()[i].cpu.A[3], (0xFF000000u | ram::kTimedPicture));
            EXPECT_EQ(stub_calls()[i].cpu.D[0] & 0xFFFF, 288u);
            EXPECT_EQ(stub_calls()[i].cpu.D[1] & 0xFFFF, c.draws[i].second);
            // Each draw leaves three entries, so 3 * i is its first. The frame word is 1136 on
            // entry and must already be 1137 when the writer reads it.
            EXPECT_EQ(sprite_at(r.after.ram, 3 * int(i)).tile, 1137);
            EXPECT_EQ(g_attributes[i], c.draws[i].first);
        }
        // This holds with both timers out as well: the upper picture's palette word and y are set
        // whether or not it is drawn.
        if (c.flags64) {
            EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 256u);
            EXPECT_EQ(rd16(r.after.ram, ram::kTimedPicture + 4), c.side ? 0x0000 : 0x2000);
        } else {
            EXPECT_EQ(rd16(r.after.ram, ram::kTimedPicture + 6), 1136);
        }
    }
}

struct StripCase {
    const char *name;
    uint16_t counter, target;
    std::vector<Sprite> sprites;  // tile word = frame number (the stand-in's D2)
};

TEST_F(Layers, SequenceStripGrowsWithTheCounterAndSlopesUntilItsTarget) {
    // The frame writer stands in as: y D1, link D6, tile word D2, x D0.
    const StripCase cases[] = {
        {"counter 1", 1, 64, {{128, 0, 1, 2, 129}, {128, 0, 2, 3, 129}, {128, 0, 3, 1, 128}}},
        {"counter 40 climbing",
         40,
         64,
         {{128, 0, 1, 2, 168},
          {128, 0, 2, 3, 168},
          {130, 0, 3, 3, 152},
          {132, 0, 4, 3, 136},
          {128, 0, 5, 1, 128}}},
        {"counter at target",
         64,
         64,
         {{128, 0, 1, 2, 192},
          {128, 0, 2, 3, 192},
          {128, 0, 3, 3, 176},
          {128, 0, 4, 3, 160},
          {128, 0, 5, 3, 144},
          {128, 0, 6, 1, 128}}},
        {"negative counter",
         0xFFFD,
         64,
         {{128, 0, 1, 2, 128}, {128, 0, 2, 3, 128}, {128, 0, 3, 1, 128}}},
    };
    // D2 goes into the tile word so that the frame number of each piece can be read back from the
    // sprite list.
    auto frame_writer = [] {
        tvxq_test::stand_ins().note(0x0231B8);
        const uint32_t a = g_cpu.A[6];
        m68k_write16(a, static_cast<uint16_t>(g_cpu.D[1]));
        m68k_write8(a + 2, 0);
        m68k_write8(a + 3, static_cast<uint8_t>(g_cpu.D[6]));
        m68k_write16(a + 4, static_cast<uint16_t>(g_cpu.D[2]));
        m68k_write16(a + 6, static_cast<uint16_t>(g_cpu.D[0]));
        g_cpu.A[6] += 8;
        g_cpu.D[6] += 1;
        recomp_step(80);
        recomp_rts();
    };
    for (const StripCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        table_.add(0x0231B8, frame_writer);
        table_.install();
        stub_calls().clear();
        GuestCallResult r = GuestCall()
                                .ram16(ram::kSequenceCounter, c.counter)
                                .ram16(ram::kSequenceTarget, c.target)
                                .ram16(ram::kNextFreeTile, 0x0321)
                                .d(6, 1)
                                .a(6, ram::kSpriteTable)
                                .run(0x021810, func_021810);
        EXPECT_TRUE(r.returned_to_slot());
        std::vector<Sprite> got;
        for (size_t i = 0; i < c.sprites.size(); ++i) got.push_back(sprite_at(r.after.ram, int(i)));
        EXPECT_EQ(got, c.sprites);
        EXPECT_EQ(stub_calls().size(), c.sprites.size());
        for (const StubCall &s : stub_calls()) {
            EXPECT_EQ(s.cpu.A[0], 0x1438AAu);
            EXPECT_EQ(s.cpu.D[4] & 0xFFFF, 0x0321u);
        }
        // D3 keeps the counter as it was read, 0xFFFD included, so the limit at 0 affects the
        // positions alone. D2 is left at 1 by the closing frame.
        EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, c.counter);
        EXPECT_EQ(r.after.cpu.D[2], 1u);
    }
}

struct ShiftCase {
    const char *name;
    uint32_t entry;
    RecompRoutine routine;
    uint16_t counter, shift;
};

// The fast entry writes counter * -112 kept to 16 bits: 2 gives -224 = 0xFF20, and 1000 gives
// -112000, which wraps to 0x4A80. The half entry writes 480 plus half the counter: -960 gives 0,
// and 1 still gives 480.
TEST_F(Layers, BackdropShiftsWriteTheTop72PlaneBWords) {
    const ShiftCase cases[] = {
        {"fast 2", 0x021860, func_021860, 2, 0xFF20},
        {"fast 0", 0x021860, func_021860, 0, 0},
        {"fast wraps", 0x021860, func_021860, 1000, static_cast<uint16_t>(1000 * -112)},
        {"half 0", 0x02186A, func_02186A, 0, 480},
        {"half -960", 0x02186A, func_02186A, static_cast<uint16_t>(-960), 0},
        {"half 1", 0x02186A, func_02186A, 1, 480},
    };
    for (const ShiftCase &c : cases) {
        SCOPED_TRACE(c.name);
        install();
        GuestCall call =
            GuestCall().ram16(ram::kSequenceCounter, c.counter).ram8(ram::kDisplayFlags, 0x10);
        // Each line has a plane A word and then a plane B word. No two words start with the same
        // value, so a write to the wrong line or plane shows up.
        for (int k = 0; k < 224; ++k)
            call.ram16(ram::kHscrollBuffer + 4 * k, 0x1000 + k)
                .ram16(ram::kHscrollBuffer + 4 * k + 2, 0x2000 + k);
        GuestCallResult r = call.run(c.entry, c.routine);
        EXPECT_TRUE(r.returned_to_slot());
        for (int k = 0; k < 224; ++k) {
            EXPECT_EQ(rd16(r.after.ram, ram::kHscrollBuffer + 4 * k), 0x1000 + k);
            EXPECT_EQ(rd16(r.after.ram, ram::kHscrollBuffer + 4 * k + 2),
                      k < 72 ? c.shift : 0x2000 + k);
        }
        // The routine sets the bits of 0x41 and must keep the 0x10 that was there before.
        EXPECT_EQ(rd8(r.after.ram, ram::kDisplayFlags), 0x51);
        EXPECT_EQ(r.after.cpu.A[0], 0xFFFFD6A6u);
        // A dbra loop leaves -1 in the low word of its counter.
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 0xFFFFu);
    }
}

}  // namespace
}  // namespace game_display_b
