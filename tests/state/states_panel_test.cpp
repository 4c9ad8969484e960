// The states window's panel: the 8 by 8 font, the slot grid and the rewind
// strip as they are drawn from the local states' model.
#include <gtest/gtest.h>

#include <vector>

#include "state/local_states.h"
#include "state/states_panel.h"
#include "state/states_window.h"
#include "state_files.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

// Both are opaque ARGB values compared for exact equality, so the counts below work only while the
// panel draws these texts in exactly these two colours.
constexpr uint32_t kTitle = 0xFFF6C66Bu, kHelp = 0xFFF2F1EAu;

// A drawing target held in memory: rows of w pixels without padding, which is why canvas() passes
// w again as the stride. The canvas points into px, so a Panel has to outlive any canvas taken
// from it.
struct Panel {
    std::vector<uint32_t> px;
    int w, h;
    explicit Panel(int w_ = kStatesPanelWidth, int h_ = kStatesPanelHeight, uint32_t fill = 0)
        : px(size_t(w_) * h_, fill), w(w_), h(h_) {}
    StatesCanvas canvas() { return {px.data(), w, h, w}; }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    // Counts exact matches in a rectangle. at() indexes px directly, so the rectangle must lie
    // wholly inside the panel.
    int count(int x, int y, int cw, int ch, uint32_t argb) const {
        int n = 0;
        for (int yy = y; yy < y + ch; ++yy)
            for (int xx = x; xx < x + cw; ++xx) n += at(xx, yy) == argb;
        return n;
    }
};

// One glyph row as lit columns, bit 0 leftmost.
uint8_t row_bits(const Panel &p, int x, int y, int scale) {
    uint8_t bits = 0;
    // Only the left pixel of each scaled block is sampled: at scale 2, column 3 is read at x + 6.
    // The text must have been drawn in kHelp for its bits to be seen.
    for (int b = 0; b < 8; ++b)
        if (p.at(x + b * scale, y) == kHelp) bits |= uint8_t(1u << b);
    return bits;
}

// The font table starts at the space, so a character's index is its code less 32: 'A' is 65 - 32 =
// 33. Lower case must give the capital's glyph, and characters past 'Z' such as '[' give the
// question mark's.
TEST(StatesFont, GlyphsCaseFallbackScaleAndClipping) {
    struct Case {
        const char *text;
        int glyph;  // index into k_font8
    } cases[] = {{"A", 'A' - 32}, {"a", 'A' - 32}, {"z", 'Z' - 32},    {"0", '0' - 32},
                 {"~", '?' - 32}, {"[", '?' - 32}, {"\x7f", '?' - 32}, {" ", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Panel p(16, 8);
        EXPECT_EQ(states_text(p.canvas(), 0, 0, 1, kHelp, c.text), 8);
        for (int r = 0; r < 8; ++r) EXPECT_EQ(row_bits(p, 0, r, 1), k_font8[c.glyph][r]) << r;
    }
    // The help lines' separator is a bar, not the fallback glyph.
    {
        Panel p(8, 8);
        states_text(p.canvas(), 0, 0, 1, kHelp, "|");
        // 0x18 has bits 3 and 4 set, the two middle columns; rows 3 and 7 stay blank.
        for (int r = 0; r < 8; ++r) EXPECT_EQ(row_bits(p, 0, r, 1), r == 3 || r == 7 ? 0 : 0x18);
    }
    // The glyphs the windows' words are made of, as the font draws them.
    EXPECT_EQ(k_font8['A' - 32][0], 0x0C);
    EXPECT_EQ(k_font8['S' - 32][3], 0x0E);
    EXPECT_EQ(k_font8['0' - 32][3], 0x7B);
    // At 2x each pixel is a 2 by 2 block and the pen moves 16.
    Panel big(32, 16);
    EXPECT_EQ(states_text(big.canvas(), 0, 0, 2, kHelp, "AB"), 32);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(row_bits(big, 0, 2 * r, 2), k_font8['A' - 32][r]);
        EXPECT_EQ(row_bits(big, 0, 2 * r + 1, 2), k_font8['A' - 32][r]);
        EXPECT_EQ(row_bits(big, 16, 2 * r, 2), k_font8['B' - 32][r]);
    }
    // Text running off the canvas is cut at its edges (a write past them
    // would show under the address sanitizer).
    Panel clip(12, 6);
    // On a canvas 12 wide the first M fills columns 4 to 11 and the second would start at 12,
    // beyond the edge. The canvas is 6 high, so the M drawn at y = 4 keeps just its first two
    // rows.
    states_text(clip.canvas(), 4, 0, 1, kHelp, "MMMM");
    states_text(clip.canvas(), 0, 4, 1, kHelp, "M");
    EXPECT_GT(clip.count(0, 0, 12, 6, kHelp), 0);
}

class StatesPanelTest : public StateMachineTest {
protected:
    TempDir dir;
    void SetUp() override {
        StateMachineTest::SetUp();
        genesis_local_states_configure(dir.path.c_str(), 1, 60, 1);
        local_states_set_dir(dir.path.c_str());
    }
    // The window is closed before the shutdown, and the base fixture goes last. The directory
    // member is destroyed with the fixture, so it is still there while this runs.
    void TearDown() override {
        genesis_local_states_close();
        genesis_local_states_shutdown();
        StateMachineTest::TearDown();
    }
    // Each frame is one solid colour that encodes its number, so a thumbnail can be traced back to
    // the frame it came from. The numbering restarts at 0 with each call.
    void presents(int n) {
        for (int i = 0; i < n; ++i) {
            step();
            std::vector<uint32_t> px(320 * 224, colour(i));
            genesis_local_states_note_frame(px.data(), 320, 320, 224);
        }
    }
    // Adds 1 to red, green and blue per frame, so frame 9 is 0x00192939. The top byte stays 0,
    // which is why the strip's test ORs in the opaque alpha before comparing.
    static uint32_t colour(int i) { return 0x00102030u + uint32_t(i) * 0x00010101u; }
};

// File numbers count from 1 and grid indices from 0, so the saves 2 and 5 appear at indices 1 and
// 4. Only save 2 gets a thumbnail; save 5 must therefore show a word in its picture area.
TEST_F(StatesPanelTest, TheGridShowsEverySlotAndTheSelection) {
    start_game(2);
    ASSERT_EQ(runner_save_state_file("native_save_2.bin"), 1);
    std::vector<uint32_t> thumb(kThumbPixels, 0x00336699u);
    save_slot_thumb(2, thumb.data());
    ASSERT_EQ(runner_save_state_file("native_save_5.bin"), 1);
    ASSERT_EQ(genesis_local_states_open_slots(), 1);
    local_states_select(4);
    Panel p;
    states_panel_draw(p.canvas());
    EXPECT_EQ(p.at(0, 0), 0xFFB66937u) << "top band";
    EXPECT_EQ(p.at(639, 8), 0xFFB66937u);
    EXPECT_EQ(p.at(0, 9), 0xFF101A31u) << "background";
    EXPECT_GT(p.count(22, 20, 176, 16, kTitle), 100) << "SAVE STATES at 2x";
    EXPECT_GT(p.count(23, 44, 400, 8, kHelp), 100) << "the help line";
    struct Slot {
        int index;
        uint32_t frame, picture;
        const char *word;  // in the picture area, or null for a thumbnail
    } slots[] = {{0, 0xFF556481u, 0xFF17243Cu, "EMPTY"},
                 {1, 0xFF556481u, 0xFF336699u, nullptr},
                 {4, kTitle, 0xFF17243Cu, "SAVED"},
                 {8, 0xFF556481u, 0xFF17243Cu, "EMPTY"}};
    for (const Slot &s : slots) {
        SCOPED_TRACE(s.index);
        // Slots sit in three columns 207 apart and rows 116 apart: index 4 is at offset 207, 116.
        // The probes take the frame's first and last corner and then the picture's, which spans
        // 120 by 84 pixels.
        const int x0 = 207 * (s.index % 3), y0 = 116 * (s.index / 3);
        EXPECT_EQ(p.at(20 + x0, 68 + y0), s.frame);
        EXPECT_EQ(p.at(20 + x0 + 193, 68 + y0 + 106), s.frame);
        EXPECT_EQ(p.at(21 + x0, 69 + y0), 0xFF23324Cu) << "slot box";
        EXPECT_EQ(p.at(26 + x0, 73 + y0), s.picture);
        EXPECT_EQ(p.at(26 + x0 + 119, 73 + y0 + 83), s.picture);
        // Five letters at 8 pixels make the 40 wide area. The test checks that some text is there,
        // not which word it is.
        EXPECT_EQ(p.count(63 + x0, 112 + y0, 40, 8, kHelp) > 0, s.word != nullptr);
        EXPECT_GT(p.count(152 + x0, 80 + y0, 48, 8, kTitle), 20) << "SLOT n";
        EXPECT_GT(p.count(152 + x0, 101 + y0, 32, 8, kHelp), 10) << "LOAD or NEW";
        EXPECT_EQ(p.count(28 + x0, 162 + y0, 64, 8, kTitle) > 0, s.index == 4) << "SELECTED";
    }
    // LOAD is one letter longer than NEW.
    EXPECT_GT(p.count(176 + 207, 101, 8, 8, kHelp), 0);
    // The word starts at 152, so 152 + 3 * 8 = 176 is the cell of a fourth letter: lit in the
    // saved slot at index 1, blank in the empty slot at index 0.
    EXPECT_EQ(p.count(176, 101, 8, 8, kHelp), 0);
}

TEST_F(StatesPanelTest, TheStripLeavesTheGameVisibleAboveItsCards) {
    start_game(1);
    presents(10);
    ASSERT_EQ(genesis_local_states_open_rewind(), 1);
    local_states_select(1);
    // The fill is neither zero nor a colour of the panel, so an area that was cleared to
    // transparent can be told from one that was left alone.
    Panel p(kStatesPanelWidth, kStatesPanelHeight, 0x12345678u);
    states_panel_draw(p.canvas());
    EXPECT_EQ(p.count(0, 0, 640, 276, 0), 640 * 276) << "transparent above the strip";
    EXPECT_EQ(p.count(0, 276, 640, 4, kTitle), 640 * 4) << "the top rule";
    EXPECT_EQ(p.at(639, 290), 0xEC101A31u) << "translucent strip";
    EXPECT_GT(p.count(20, 288, 96, 16, kTitle), 60) << "REWIND at 2x";
    EXPECT_GT(p.count(20, 313, 8 * 3, 8, kHelp), 10) << "0.0 seconds back";
    EXPECT_GT(p.count(20, 436, 200, 8, kHelp), 50);
    // Four cards, the selected entry (1 step back) rightmost, older ones to
    // its left: 4, 3, 2 and 1 steps back.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int x = 20 + 153 * k;
        EXPECT_EQ(p.at(x, 334), k == 3 ? kTitle : 0xFF7483A0u);
        EXPECT_EQ(p.at(x + 140, 334 + 98), k == 3 ? kTitle : 0xFF7483A0u);
        // Frame 9 is the newest, at 0 steps back. Card k lies 4 - k steps back, so the rightmost
        // shows frame 8 and the leftmost frame 5.
        EXPECT_EQ(p.at(x + 70, 334 + 40), 0xFF000000u | colour(9 - (4 - k)));
    }
    EXPECT_EQ(p.at(20 + 153 * 4, 380), 0xEC101A31u) << "no fifth card";
}

// The fill must survive untouched: with no window open the canvas is not even cleared, unlike the
// area above the strip.
TEST_F(StatesPanelTest, AClosedWindowDrawsNothing) {
    Panel p(64, 64, 0x11223344u);
    states_panel_draw(p.canvas());
    EXPECT_EQ(p.count(0, 0, 64, 64, 0x11223344u), 64 * 64);
}

}  // namespace
