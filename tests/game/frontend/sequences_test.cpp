// The start-up sequence and the sequence closing, run whole with a frame
// passing at each frame wait: cadences, the Start skip, screen 2's new
// presses, the sounds, and the closing's box, scripts and return.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/machine.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Runs the three front-end sequences from their first instruction to the RTS and checks them
// through what they leave behind: the frame counter as a measure of length, the sound list, VRAM
// and the scroll words. The fixtures build on one another, each adding its own ROM data to that of
// the sequence it runs into. The g_seen.on_frame callback is called as a frame passes and acts as
// both player and observer: it writes pad bytes and samples the screen while the guest code runs.
// It has to be set before run().
constexpr uint32_t kSoundAt = 0x0A0000;  // sound n's data at kSoundAt + n

class Sequences : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The sound table maps number n to kSoundAt + n, so an address found in the request list
        // can be turned back into its number.
        for (uint32_t n = 0; n < 0x58; ++n) rom_.put32(0x09C660 + 4 * n, kSoundAt + n);
        // Start-up: pictures A (20 steps of 8 rows), B (10 of 5) and C.
        put_picture(rom_, 0x0C5972, 3, 160, 2, 0x0000);
        // Each picture has its own first cell. Its tile count, the last but one argument, decides
        // where the next picture's tiles go, which the tile base checks rely on.
        put_picture(rom_, 0x0C7A2E, 3, 50, 1, 0x4000);
        put_picture(rom_, 0x153722, 2, 2, 1, 0x6000);
        rom_.put_words(0x02402A, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        rom_.put_words(0x0241EE, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        for (uint32_t b : {0x024050u, 0x02408Au, 0x0240B8u, 0x02420Au, 0x02423Au})
            put_blank_text(rom_, b);
        install();
    }
    // Start state with all eight sound request slots empty. The frame counter and its copy are set
    // as a pair, and tests that start at another frame change both.
    static GuestCall machine() {
        GuestCall c;
        for (uint32_t i = 0; i < 8; ++i) c.ram32(ram::kSoundRequestList + 6 * i, 0xFFFFFFFF);
        return c.ram16(ram::kFrameCounter, 0x0000).ram16(ram::kFrameCounterCopy, 0x0000);
    }
    // Numbers of the sounds still in the request list after the run. Entries are 6 bytes apart and
    // $FFFFFFFF marks an empty one. A set drops order and repeats, so the tests check which sounds
    // were asked for, not when.
    static std::set<uint32_t> sounds(const GuestCallResult &r) {
        std::set<uint32_t> out;
        for (uint32_t i = 0; i < 8; ++i) {
            const uint32_t v = rd32(r.after.ram, ram::kSoundRequestList + 6 * i);
            if (v != 0xFFFFFFFF) out.insert(v - kSoundAt);
        }
        return out;
    }
};

// Reads a plane cell from the running VDP, for use inside on_frame, when no snapshot exists yet.
// The read command carries the low 14 address bits in its upper word and the top two in its lower
// word: cell (10, 7) is at $C394, which gives $03940003. It leaves the VDP's access address
// changed.
uint16_t vram_cell(uint32_t column, uint32_t row) {
    m68k_write32(0xC00004, (0x0000u | ((0xC000 + 2 * (64 * row + column)) & 0x3FFF)) << 16 |
                               ((0xC000 + 2 * (64 * row + column)) >> 14));
    return m68k_read16(0xC00000);
}

TEST_F(Sequences, StartUpLeftAloneRunsItsFullLength) {
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    // Screen 1 ends at T + 230 (T = 0), screen 2 after 241 passes.
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), 230 + 241);
    EXPECT_EQ(sounds(r), (std::set<uint32_t>{75, 76, 77}));
    EXPECT_EQ(rd32(r.after.ram, ram::kVblankVector), 0x022392u);
    // Interrupt mask 5 lets the vertical interrupt, level 6, through and holds back the horizontal
    // one, level 4.
    EXPECT_EQ(r.after.cpu.SR & 0x0700, 0x0500);
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTileBase1), 1);
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTileBase2), 3) << "behind picture A's two tiles";
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), 24) << "screen 2 fades in";
    // DBNE stops when its counter passes from 0 to -1, so 241 passes come from a start value of
    // 240. Any other end value would mean a press ended the loop early.
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 0xFFFFu) << "the DBNE ran out";
}

TEST_F(Sequences, StepsFollowTheirCadence) {
    std::vector<std::pair<uint16_t, uint16_t>> draws;  // frame, first cell at (10, 7)
    uint16_t last = 0xFFFF;
    g_seen.on_frame = [&](uint16_t frame) {
        const uint16_t c = vram_cell(10, 7);
        // Notes a frame only when the cell has changed, which turns 81 samples into one entry per
        // step. The last step shows at frame 4 * 19 + 1 = 77, so the limit of 81 leaves out what
        // is drawn there later.
        if (c != last && frame <= 81) draws.push_back({frame, c});
        last = c;
    };
    machine().run(0x024014, func_024014);
    ASSERT_GE(draws.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(draws[k].first, 4 * k + 1) << "step " << k << " drawn at T + 4k";
        // Picture A is 3 cells wide, so the first cell of row 8k is number 24k: step 2 shows 48
        // plus the tile base 1, that is 49.
        EXPECT_EQ(draws[k].second, 3 * 8 * k + 1) << "map row 8k, tile base 1";
    }
}

TEST_F(Sequences, StartHeldSkipsScreenOneAtTheFirstCheck) {
    // Written again at each frame, so Start reads as held through both screens. Screen 1 then
    // lasts one frame and screen 2 its full 241, and the skip comes before the first sound
    // request.
    g_seen.on_frame = [](uint16_t) { m68k_write8(ram::kPadBytes, 0x80); };
    GuestCallResult r = machine().ram8(ram::kPadBytes + 3, 0x80).run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), 1 + 241)
        << "a held Start does not end screen 2";
    EXPECT_TRUE(sounds(r).empty());
}

// The frame at which Start goes down, and the sounds that must be in the list by the end.
struct SkipCase {
    const char *name;
    uint16_t frame;
    std::set<uint32_t> sounds;
};

class StartUpSkips : public Sequences, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(StartUpSkips, SoundsRequestedBeforeTheSkip) {
    const SkipCase &c = GetParam();
    g_seen.on_frame = [&](uint16_t frame) {
        // Start comes in through the second pad byte here, where the test above uses the first, so
        // either one must end screen 1.
        m68k_write8(ram::kPadBytes + 1, frame >= c.frame ? 0x80 : 0);
        // Screen 2 ends at its first pass with a new B press.
        if (frame > 300) m68k_write8(ram::kPadBytes + 2, 0x10);
    };
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(sounds(r), c.sounds);
}

// The cases come in pairs around the frame where a sound joins the list: 36 and 37 for sound 75,
// 76 and 77 for sound 76, 107 and 108 for sound 77. Moving a request by one frame breaks one case
// of its pair.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpSkips,
                         ::testing::Values(SkipCase{"at_36", 36, {}}, SkipCase{"at_37", 37, {75}},
                                           SkipCase{"at_76", 76, {75}},
                                           SkipCase{"at_77", 77, {75, 76}},
                                           SkipCase{"at_107", 107, {75, 76}},
                                           SkipCase{"at_108", 108, {75, 76, 77}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sequences, ScreenTwoEndsAtTheFirstNewPress) {
    // Screen 1 ends at 230 when left alone, so frame 240 falls ten frames into screen 2. The byte
    // is zero before that, which makes the press a new one.
    g_seen.on_frame = [](uint16_t frame) { m68k_write8(ram::kPadBytes, frame == 240 ? 0x40 : 0); };
    GuestCallResult r = machine().run(0x024014, func_024014);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), 240);
}

TEST_F(Sequences, HoldEndsOnEqualityAcrossTheWrap) {
    GuestCallResult r = machine()
                            .ram16(ram::kFrameCounter, 0xFF80)
                            .ram16(ram::kFrameCounterCopy, 0xFF80)
                            .run(0x024014, func_024014);
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), static_cast<uint16_t>(0xFF80 + 230 + 241));
}

// Adds the data the closing reads to that of the start-up. The base SetUp has already installed
// its ROM, so a second install is needed after these writes.
class Closing : public Sequences {
protected:
    void SetUp() override {
        Sequences::SetUp();
        closing_data();
        install();
    }
    void closing_data() {
        put_front_end_screen(rom_);
        put_blank_text(rom_, 0x024652);
        put_blank_text(rom_, 0x024682, 6);
        // The text is 15 bytes long, so its end byte goes to offset 15. The #PA5 in the middle
        // makes a pause and splits it into two printed words.
        rom_.put_string(0x0A8806, "HELLO #PA5THERE").put8(0x0A8806 + 15, 0);
        put_tiles(rom_, 0x0A8D08 + 8, 0);
        // The scripts it starts: picture 0 and frame 0 again and again.
        for (uint32_t b : {0x0235D4u, 0x023646u, 0x023678u, 0x0236AEu}) put_blank_text(rom_, b);
        // Entry 0 of the picture table, which is the entry the started scripts use.
        rom_.put32(0x02370A, 0x0C8FCE);
    }
};

TEST_F(Closing, BoxScriptsSoundAndTheReturn) {
    g_seen.on_frame = [](uint16_t) { m68k_write8(ram::kPadBytes, 0x80); };  // Start held in
    // The display flags and the team number begin with values the closing must replace, so the
    // checks cannot pass on what was there before.
    GuestCallResult r = machine()
                            .ram16(ram::kFrameCounter, 500)
                            .ram16(ram::kFrameCounterCopy, 500)
                            .ram16(ram::kDisplayFlags, 0x1234)
                            .ram16(ram::kTeamNumberSide1, 9)
                            .run(0x0245F0, func_0245F0);
    ASSERT_TRUE(r.returned_to_slot()) << "an RTS to whoever called the sequence";
    // This variable has the same name as the namespace. ram::kName still finds the namespace,
    // because lookup in front of :: ignores variables.
    const auto &ram = r.after.ram;
    EXPECT_EQ(rd16(ram, ram::kTeamNumberSide1), 1);
    EXPECT_NE(rd8(ram, ram::kMenuFlags) & 0x08, 0);
    EXPECT_NE(rd8(ram, ram::kViewFlags) & 0x20, 0);
    EXPECT_EQ(rd16(ram, ram::kDisplayFlags), 0);
    EXPECT_EQ(rd16(ram, ram::kScriptMode), 1) << "random mode";
    // Both started at 530: channel 1 stepped at 530, 538, 546 and 554,
    // channel 2 at 530 and 545 in the 60 frames.
    EXPECT_EQ(rd16(ram, ram::kScript1Timer), 562);
    EXPECT_EQ(rd16(ram, ram::kScript2Timer), 560);
    EXPECT_EQ(rd16(ram, ram::kTextBoxX), 3);
    EXPECT_EQ(rd16(ram, ram::kTextBoxY), 3);
    EXPECT_EQ(rd16(ram, ram::kTextBoxWidth), 28);
    EXPECT_EQ(rd16(ram, ram::kTextBoxHeight), 5);
    EXPECT_EQ(stand_ins().count(kFrameWait), 60) << "Start counts from the 60th frame on";
    EXPECT_EQ(sounds(r), (std::set<uint32_t>{62}));
    std::vector<std::string> words;
    for (const Seen &s : stand_ins().at(kTextInterpreter))
        if (!s.text.empty()) words.push_back(s.text);
    EXPECT_EQ(words, (std::vector<std::string>{"HELLO ", "THERE"}));
    const Seen first = *std::find_if(
        stand_ins().calls.begin(), stand_ins().calls.end(),
        [](const Seen &s) { return s.address == kTextInterpreter && s.text == "HELLO "; });
    EXPECT_EQ(first.frame, 500) << "the first word at once";
}

// The restart sequence run whole into the closing.
class Restart : public Closing {
protected:
    void SetUp() override {
        Closing::SetUp();
        rom_.put_words(0x02427E, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        for (uint32_t b : {0x0242A4u, 0x0242D8u, 0x02430Au, 0x024338u, 0x024358u, 0x0243ECu,
                           0x024500u, 0x02453Cu})
            put_blank_text(rom_, b);
        put_picture(rom_, 0x0BFB1A, 3, 336, 2, 0x0000);
        put_picture(rom_, 0x0C213E, 3, 245, 3, 0x2000);
        put_picture(rom_, 0x0C4C70, 2, 2, 1, 0x3000);
        install();
    }
    // One frame's scroll state as raw 16-bit words. The tests cast them to signed values, since a
    // picture moving left has a negative scroll.
    struct Scroll {
        uint16_t b_across, a_across, a_up;
        bool operator==(const Scroll &) const = default;
    };
    // The scroll words as each frame begins.
    std::vector<Scroll> scrolls_;
    // Records one entry per frame and, if start_from is not 0, holds Start from that frame on. The
    // parameter is a byte, so 255 is the latest skip it can express. Set it up once before a run
    // that starts at frame 0, or the indexes no longer match the frames.
    void watch_scroll(uint8_t start_from = 0) {
        g_seen.on_frame = [this, start_from](uint16_t frame) {
            if (start_from && frame >= start_from) m68k_write8(ram::kPadBytes, 0x80);
            const GvdpState &v = g_machine.vdp;
            // The horizontal scroll table at $FC00 holds plane A's word first and plane B's
            // second, high byte first. Entry 0 of VSRAM is plane A's vertical scroll.
            scrolls_.push_back({static_cast<uint16_t>(v.vram[0xFC02] << 8 | v.vram[0xFC03]),
                                static_cast<uint16_t>(v.vram[0xFC00] << 8 | v.vram[0xFC01]),
                                v.vsram[0]});
            // In the full run the closing begins at frame 550, so this press falls inside it and
            // cannot cut an earlier part short.
            if (frame > 560) m68k_write8(ram::kPadBytes, 0x80);  // the closing ends at 60 frames
        };
    }
};

TEST_F(Restart, LoadsAndTheFullLengthIntoTheClosing) {
    watch_scroll();
    GuestCallResult r = machine().run(0x02426C, func_02426C);
    ASSERT_TRUE(r.returned_to_slot()) << "the closing's RTS returns for the whole sequence";
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTileBase1), 1);
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTileBase2), 3) << "behind picture 1's two tiles";
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTileBase3), 6) << "behind picture 2's three";
    EXPECT_EQ(rd32(r.after.ram, ram::kVblankVector), 0x022392u);
    // 84 + 105 frames of animation, 60 of hold, 60 of scroll, 120 + 120 + 1
    // of the last picture, 60 of the closing.
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), 84 + 105 + 60 + 60 + 241 + 60);
}

TEST_F(Restart, ScrollValuesAtFixedFrames) {
    watch_scroll();
    machine().run(0x02426C, func_02426C);
    ASSERT_GT(scrolls_.size(), 551u);
    // The first wait reaches frame 1 and fills entry 0, hence the -1.
    auto at = [&](int frame) { return scrolls_[frame - 1]; };  // the wait that reached frame
    // The three-way scroll: t = 1 is written before the frame 251 begins.
    struct Row {
        int t;
        int16_t b, a, up;
    };
    // The values fit 144, 40 and 72 pixels spread over 60 frames with the fraction dropped. At t =
    // 59 that is 141.6, 39.3 and 70.8, giving 141, 39 and 70; rounding to nearest would fail here.
    for (const Row &row :
         {Row{1, -2, 0, 1}, Row{2, -4, -1, 2}, Row{30, -72, -20, 36}, Row{59, -141, -39, 70}}) {
        const Scroll s = at(250 + row.t);
        EXPECT_EQ(static_cast<int16_t>(s.b_across), row.b) << row.t;
        EXPECT_EQ(static_cast<int16_t>(s.a_across), row.a) << row.t;
        EXPECT_EQ(static_cast<int16_t>(s.a_up), row.up) << row.t;
    }
    // t = 60 ends the scroll; the last picture's set-up puts plane B back
    // to 0 before the next frame, plane A stays where the scroll left it.
    EXPECT_EQ(static_cast<int16_t>(at(310).a_across), -40);
    EXPECT_EQ(static_cast<int16_t>(at(310).a_up), 72);
    EXPECT_EQ(static_cast<int16_t>(at(310).b_across), 0);
    // The last picture: plane B back to 0 first, t = 0 written before the
    // frame 430 begins.
    struct Slide {
        int t;
        int16_t p;
    };
    // Plane B covers 234 pixels in 120 frames, again with the fraction dropped: t = 119 gives
    // 232.05, so 232. Plane A moves by the same amount but from the -40 where the scroll left it,
    // which is why 40 is taken off.
    for (const Slide &row :
         {Slide{0, 0}, Slide{1, -1}, Slide{60, -117}, Slide{119, -232}, Slide{120, -234}}) {
        const Scroll s = at(430 + row.t);
        EXPECT_EQ(static_cast<int16_t>(s.b_across), row.p) << row.t;
        EXPECT_EQ(static_cast<int16_t>(s.a_across), row.p - 40) << row.t;
        EXPECT_EQ(static_cast<int16_t>(s.a_up), 72) << "plane A keeps its rise";
    }
    EXPECT_EQ(static_cast<int16_t>(at(429).b_across), 0) << "plane B reset for the hold";
    EXPECT_EQ(static_cast<int16_t>(at(429).a_across), -40);
}

struct RestartSkip {
    const char *name;
    uint8_t frame;  // Start held from this frame on
};

class RestartSkips : public Restart, public ::testing::WithParamInterface<RestartSkip> {};

// Start at any wait goes to the closing at once, which then runs its 60
// frames: the sequence always ends 60 frames after the skip.
TEST_P(RestartSkips, StartJumpsToTheClosing) {
    watch_scroll(GetParam().frame);
    GuestCallResult r = machine().run(0x02426C, func_02426C);
    ASSERT_TRUE(r.returned_to_slot());
    // The closing's 60-frame minimum still applies with Start held, so a skip at 100 ends at 160.
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameCounter), GetParam().frame + 60);
    // machine() does not set this number, so the 1 comes from the closing.
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamNumberSide1), 1) << "the closing ran";
}

// One skip in each part before the last picture: the animations cover frames 0 to 84 and 84 to
// 189, the hold runs to 249 and the scroll to 309.
INSTANTIATE_TEST_SUITE_P(Cases, RestartSkips,
                         ::testing::Values(RestartSkip{"first_check", 1},
                                           RestartSkip{"second_animation", 100},
                                           RestartSkip{"hold", 200}, RestartSkip{"scroll", 255}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frontend_test
