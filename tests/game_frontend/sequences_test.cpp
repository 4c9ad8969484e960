// The start-up sequence and the sequence closing, run whole with a frame
// passing at each frame wait: cadences, the Start skip, screen 2's new
// presses, the sounds, and the closing's box, scripts and return.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/routines.h"
#include "runtime/guest_access.h"
#include "tests/game_frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

constexpr uint32_t kSlots = 0xFFEB3A;    // sound_request_list, 8 slots of 6 bytes
constexpr uint32_t kSoundAt = 0x0A0000;  // sound n's data at kSoundAt + n

class Sequences : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Each table entry gets an address of its own, so the pointer found in a slot names the
        // sound: entry 75 holds 0x0A004B. The loop fills entries 0 to 87, which takes in the
        // numbers 62, 75, 76 and 77 checked below.
        for (uint32_t n = 0; n < 0x58; ++n) rom_.put32(0x09C660 + 4 * n, kSoundAt + n);
        // Start-up: pictures A (20 steps of 8 rows), B (10 of 5) and C.
        put_picture(rom_, 0x0C5972, 3, 160, 2, 0x0000);
        put_picture(rom_, 0x0C7A2E, 3, 50, 1, 0x4000);
        put_picture(rom_, 0x153722, 2, 2, 1, 0x6000);
        rom_.put_words(0x02402A, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        rom_.put_words(0x0241EE, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        for (uint32_t b : {0x024050u, 0x02408Au, 0x0240B8u, 0x02420Au, 0x02423Au})
            put_blank_text(rom_, b);
        install();
    }
    // Start state of the runs. The slots must hold 0xFFFFFFFF, which sounds() takes as empty; a
    // slot of zero would come out as a request with a wrapped number. The frame count at 0xFFB016
    // starts from 0, so its final value is the number of frames passed.
    static GuestCall machine() {
        GuestCall c;
        for (uint32_t i = 0; i < 8; ++i) c.ram32(kSlots + 6 * i, 0xFFFFFFFF);
        return c.ram16(0xFFB016, 0x0000).ram16(0xFFB018, 0x0000);
    }
    // Reads the first long of each slot and leaves the other two bytes unchecked. The set hides
    // order and repeats: a sound requested twice looks the same as one requested once.
    static std::set<uint32_t> sounds(const GuestCallResult &r) {
        std::set<uint32_t> out;
        for (uint32_t i = 0; i < 8; ++i) {
            const uint32_t v = rd32(r.after.ram, kSlots + 6 * i);
            if (v != 0xFFFFFFFF) out.insert(v - kSoundAt);
        }
        return out;
    }
};

// Reads one cell of the plane at VRAM 0xC000, 64 cells to a row, through the VDP ports. The read
// command carries address bits 0-13 in its upper word and bits 14-15 in its lower: column 10, row
// 7 is 0xC394, sent as 0x03940003. This moves the VDP's current address, also when a frame hook
// calls it in the middle of a routine.
uint16_t vram_cell(uint32_t column, uint32_t row) {
    m68k_write32(0xC00004, (0x0000u | ((0xC000 + 2 * (64 * row + column)) & 0x3FFF)) << 16 |
                               ((0xC000 + 2 * (64 * row + column)) >> 14));
    return m68k_read16(0xC00000);
}

TEST_F(Sequences, StartUpLeftAloneRunsItsFullLength) {
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    // Screen 1 ends at T + 230 (T = 0), screen 2 after 241 passes.
    EXPECT_EQ(rd16(r.after.ram, 0xFFB016), 230 + 241);
    EXPECT_EQ(sounds(r), (std::set<uint32_t>{75, 76, 77}));
    EXPECT_EQ(rd32(r.after.ram, 0xFFE8DE), 0x022392u);
    // Mask level 5 still admits the Mega Drive's vertical interrupt (level 6) and holds off the
    // horizontal one (level 4).
    EXPECT_EQ(r.after.cpu.SR & 0x0700, 0x0500);
    EXPECT_EQ(rd16(r.after.ram, 0xFFB02C), 1);
    EXPECT_EQ(rd16(r.after.ram, 0xFFB02E), 3) << "behind picture A's two tiles";
    EXPECT_EQ(rd16(r.after.ram, 0xFFD92A), 24) << "screen 2 fades in";
    // A DBNE that runs out leaves -1 in its counter, so 241 passes mean a starting count of 240.
    // An exit on a press would leave a count of 0 or more.
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 0xFFFFu) << "the DBNE ran out";
}

TEST_F(Sequences, StepsFollowTheirCadence) {
    std::vector<std::pair<uint16_t, uint16_t>> draws;  // frame, first cell at (10, 7)
    // A value no expected cell has, so the cell seen on the first frame is recorded as step 0.
    uint16_t last = 0xFFFF;
    // The hook refers to locals of this test, so it is valid only while the test body runs. The
    // limit of 81 takes in the last step, k = 19, seen on frame 77.
    g_seen.on_frame = [&](uint16_t frame) {
        const uint16_t c = vram_cell(10, 7);
        if (c != last && frame <= 81) draws.push_back({frame, c});
        last = c;
    };
    machine().run(0x024014, func_024014);
    ASSERT_GE(draws.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        // The hook sees a step one frame after it is drawn, hence the + 1.
        EXPECT_EQ(draws[k].first, 4 * k + 1) << "step " << k << " drawn at T + 4k";
        // Picture A is 3 cells wide and each step moves on 8 rows: step 2 starts at map row 16,
        // cell 48, which is tile 49 with the base of 1.
        EXPECT_EQ(draws[k].second, 3 * 8 * k + 1) << "map row 8k, tile base 1";
    }
}

TEST_F(Sequences, StartHeldSkipsScreenOneAtTheFirstCheck) {
    g_seen.on_frame = [](uint16_t) { m68k_write8(0xFFDC44, 0x80); };
    GuestCallResult r = machine().ram8(0xFFDC47, 0x80).run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    // Screen 1 gives up after a single frame, while screen 2 still runs all its 241 passes. No
    // sound is due that early, so the list stays empty.
    EXPECT_EQ(rd16(r.after.ram, 0xFFB016), 1 + 241) << "a held Start does not end screen 2";
    EXPECT_TRUE(sounds(r).empty());
}

struct SkipCase {
    const char *name;
    // The first frame on which the hook reports Start; it stays reported from then on.
    uint16_t frame;
    std::set<uint32_t> sounds;
};

class StartUpSkips : public Sequences, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(StartUpSkips, SoundsRequestedBeforeTheSkip) {
    const SkipCase &c = GetParam();
    g_seen.on_frame = [&](uint16_t frame) {
        m68k_write8(0xFFDC45, frame >= c.frame ? 0x80 : 0);
        // Screen 2 ends at its first pass with a new B press.
        if (frame > 300) m68k_write8(0xFFDC46, 0x10);
    };
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(sounds(r), c.sounds);
}

// The cases straddle each request: the last frame without the sound, then the first with it. Sound
// 75 appears at 37, 76 at 77 and 77 at 108.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpSkips,
                         ::testing::Values(SkipCase{"at_36", 36, {}}, SkipCase{"at_37", 37, {75}},
                                           SkipCase{"at_76", 76, {75}},
                                           SkipCase{"at_77", 77, {75, 76}},
                                           SkipCase{"at_107", 107, {75, 76}},
                                           SkipCase{"at_108", 108, {75, 76, 77}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sequences, ScreenTwoEndsAtTheFirstNewPress) {
    // Screen 1 is over at 230, so the press falls ten frames into screen 2. The byte is 0 on the
    // other frames, which makes the press a new one.
    g_seen.on_frame = [](uint16_t frame) { m68k_write8(0xFFDC44, frame == 240 ? 0x40 : 0); };
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, 0xFFB016), 240);
}

TEST_F(Sequences, HoldEndsOnEqualityAcrossTheWrap) {
    GuestCallResult r =
        machine().ram16(0xFFB016, 0xFF80).ram16(0xFFB018, 0xFF80).run(0x024014, func_024014);
    // From 0xFF80 screen 1 ends at 0x0066 and the run at 0x0157. An unsigned "now >= end" test
    // would already hold at the start and cut the hold short.
    EXPECT_EQ(rd16(r.after.ram, 0xFFB016), static_cast<uint16_t>(0xFF80 + 230 + 241));
}

class Closing : public Sequences {
protected:
    void SetUp() override {
        Sequences::SetUp();
        put_front_end_screen(rom_);
        put_blank_text(rom_, 0x024652);
        put_blank_text(rom_, 0x024682, 6);
        // The string is 15 characters long, so its terminating zero goes at offset 15. The four
        // characters "#PA5" must not be printed; they split the text into the two words expected
        // below.
        rom_.put_string(0x0A8806, "HELLO #PA5THERE").put8(0x0A8806 + 15, 0);
        put_tiles(rom_, 0x0A8D08 + 8, 0);
        // The scripts it starts: picture 0 and frame 0 again and again.
        for (uint32_t b : {0x0235D4u, 0x023646u, 0x023678u, 0x0236AEu}) put_blank_text(rom_, b);
        rom_.put32(0x02370A, 0x0C8FCE);
        // The base SetUp installed the image before these additions, so it has to be installed
        // again.
        install();
    }
};

TEST_F(Closing, BoxScriptsSoundAndTheReturn) {
    g_seen.on_frame = [](uint16_t) { m68k_write8(0xFFDC44, 0x80); };  // Start held in
    // The values 0x1234 and 9 differ from the expected results, so a word the routine failed to
    // write would show.
    GuestCallResult r = machine()
                            .ram16(0xFFB016, 500)
                            .ram16(0xFFB018, 500)
                            .ram16(0xFFDC5C, 0x1234)
                            .ram16(0xFFE72C, 9)
                            .run(0x0245F0, func_0245F0);
    ASSERT_TRUE(r.returned_to_slot()) << "an RTS to whoever called the sequence";
    const auto &ram = r.after.ram;
    EXPECT_EQ(rd16(ram, 0xFFE72C), 1);
    EXPECT_NE(rd8(ram, 0xFFDC60) & 0x08, 0);
    EXPECT_NE(rd8(ram, 0xFFDC66) & 0x20, 0);
    EXPECT_EQ(rd16(ram, 0xFFDC5C), 0);
    EXPECT_EQ(rd16(ram, 0xFFB054), 1) << "random mode";
    // Both started at 530: channel 1 stepped at 530, 538, 546 and 554,
    // channel 2 at 530 and 545 in the 60 frames.
    EXPECT_EQ(rd16(ram, 0xFFB05C), 562);
    // These words hold the time of the next step: 554 + 8 = 562 for channel 1 and 545 + 15 = 560
    // for channel 2. The closing ends at 500 + 60 = 560, before channel 2 takes that step.
    EXPECT_EQ(rd16(ram, 0xFFB064), 560);
    EXPECT_EQ(rd16(ram, 0xFFDEDE), 3);
    EXPECT_EQ(rd16(ram, 0xFFDEE0), 3);
    EXPECT_EQ(rd16(ram, 0xFFDEE2), 28);
    EXPECT_EQ(rd16(ram, 0xFFDEE4), 5);
    EXPECT_EQ(g_seen.frame_waits, 60) << "Start counts from the 60th frame on";
    EXPECT_EQ(sounds(r), (std::set<uint32_t>{62}));
    std::vector<std::string> words;
    for (const Seen &s : g_seen.at(0x01480E))
        if (!s.text.empty()) words.push_back(s.text);
    EXPECT_EQ(words, (std::vector<std::string>{"HELLO ", "THERE"}));
    const Seen first = *std::find_if(g_seen.calls.begin(), g_seen.calls.end(), [](const Seen &s) {
        return s.address == 0x01480E && s.text == "HELLO ";
    });
    EXPECT_EQ(first.frame, 500) << "the first word at once";
}

}  // namespace
}  // namespace frontend_test
