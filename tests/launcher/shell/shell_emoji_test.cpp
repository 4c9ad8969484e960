// Emoji sequences in launcher text: element boundaries, placeholders and
// their restoration, the sprite limits, and flags from the flag sheet.
#include "launcher/shell/kit/emoji/emoji.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"
#include "tests/launcher/shell/shell_utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Code points are appended as UTF-8 in the order given, so a plain character such as '5' can be
// mixed with joiners, selectors and emoji.
std::string seq(std::initializer_list<uint32_t> cps) {
    std::string s;
    for (uint32_t c : cps) s += u8(c);
    return s;
}

// The result counts bytes, not code points, from the start of `s`; 0 means the text does not begin
// with an emoji element.
size_t element(const std::string &s) {
    return scan_element(reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

// A renderer that always gives a 2 x 2 picture.
int fake_render(const char *, size_t, int h, EmojiImage *out) {
    // The requested height is ignored. The 16 zeroed bytes are 2 x 2 pixels of four bytes, in heap
    // memory that this function hands over and does not keep.
    out->width = 2;
    out->height = 2;
    out->pixels = static_cast<uint8_t *>(std::calloc(16, 1));
    (void)h;
    return 1;
}

// Returning 0 reports the failure; `out` is left untouched.
int failing_render(const char *, size_t, int, EmojiImage *) { return 0; }

class EmojiTest : public ::testing::Test {
protected:
    void SetUp() override {
        emoji_reset();
        emoji_set_renderer(fake_render);
        // Set after emoji_reset(), as the tests do again after resets of their own: at a pixel
        // size of 0 emoji_display replaces nothing.
        g_emoji_px = 18;
    }
    void TearDown() override {
        // The renderer and the sprite list are global, so both are put back for whichever test
        // runs next.
        emoji_set_renderer(nullptr);
        emoji_reset();
    }
};

TEST_F(EmojiTest, ElementBoundaries) {
    struct Case {
        std::string text;
        // Length in bytes: U+2764 and U+FE0F take three each, giving 6, and the four-byte skin
        // tone makes 10. Of three regional indicators only the first two pair up, giving 8. A tag
        // sequence without its closing U+E007F falls back to the four bytes of the flag alone.
        size_t want;
    } const cases[] = {
        {"#", 0},
        {"*", 0},
        {"5", 0},
        {seq({'5', 0x20E3}), 4},
        {seq({'5', 0xFE0F, 0x20E3}), 7},
        {seq({'5', 0xFE0F}), 0},
        {seq({0x2764}), 0},
        {seq({0x2764, 0xFE0F}), 6},
        {seq({0x2764, 0xFE0F, 0x1F3FD}), 10},
        {seq({0x1F1EB, 0x1F1F7, 0x1F1EA}), 8},
        {seq({0x1F1EA}), 4},
        {seq({0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F}), 28},
        {seq({0x1F3F4, 0xE0067, 0xE0062, 0xE0065}), 4},
        {seq({0x1F44D, 0x1F3FB}), 8},
        {seq({0x1F3FB, 0x1F3FB}), 4},  // a modifier takes no modifier
        {"a", 0},
        {"", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(element(c.text), c.want) << c.text;
    uint32_t cp = 0;
    // A lead byte whose second byte is absent: one byte is consumed and U+FFFD comes out, so a
    // scan still moves forward.
    const unsigned char bad[] = {0xC3};
    EXPECT_EQ(utf8_decode(bad, 1, &cp), 1u);
    EXPECT_EQ(cp, 0xFFFDu);
}

TEST_F(EmojiTest, PlaceholdersAndRestore) {
    const std::string family = seq({0x1F468, 0x200D, 0x1F469});
    // The second family ends in a joiner with nothing after it. That joiner is not part of the
    // element, so both occurrences share one sprite and the joiner stays in the text.
    const std::string text = "hi " + family + " and " + family + seq({0x200D}) + "!";
    char out[256];
    emoji_display(text.c_str(), out, sizeof out);
    ASSERT_EQ(g_emoji_sprites.size(), 1u);
    EXPECT_TRUE(g_emoji_atlas_dirty);
    const std::string ph = u8(kEmojiFirstCodepoint);
    EXPECT_EQ(std::string(out), "hi " + ph + " and " + ph + seq({0x200D}) + "!");
    char back[1024];
    emoji_restore(out, back);
    EXPECT_EQ(std::string(back), text);

    // A placeholder beyond the sprite count stays as it is.
    const std::string stray = u8(kEmojiFirstCodepoint + 5);
    emoji_restore(stray.c_str(), back);
    EXPECT_EQ(std::string(back), stray);

    // No room for the three placeholder bytes and the terminator: ends before.
    char small[5];
    // "ab" and the placeholder fill all five bytes, which leaves none for the terminator, so the
    // placeholder is dropped whole rather than split.
    emoji_display(("ab" + family).c_str(), small, sizeof small);
    EXPECT_STREQ(small, "ab");

    // Before the first atlas build nothing is replaced.
    g_emoji_px = 0;
    emoji_display(family.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), family);
}

TEST_F(EmojiTest, FailedRenderingAndLimitsKeepTheText) {
    emoji_set_renderer(failing_render);
    const std::string smile = seq({0x1F600});
    char out[64];
    emoji_display(smile.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), smile);
    // The failed sequence keeps an entry without an image, and that entry is what stops a second
    // attempt.
    ASSERT_EQ(g_emoji_sprites.size(), 1u);
    EXPECT_FALSE(g_emoji_sprites[0].has_image);
    emoji_display(smile.c_str(), out, sizeof out);  // not retried
    EXPECT_EQ(g_emoji_sprites.size(), 1u);

    emoji_set_renderer(fake_render);
    emoji_reset();
    g_emoji_px = 18;
    std::string last;
    for (uint32_t i = 0; i < 1025; ++i) {
        // 0x350 is 848 code points. From i = 848 they repeat with U+FE0F appended, which makes a
        // different sequence, so all 1,025 are distinct.
        last = seq({0x1F300 + (i % 0x350)}) + (i >= 0x350 ? seq({0xFE0F}) : "");
        emoji_display(last.c_str(), out, sizeof out);
    }
    EXPECT_EQ(g_emoji_sprites.size(), 1024u);
    EXPECT_EQ(std::string(out), last);  // the 1,025th distinct sequence stays text
    emoji_reset();
    g_emoji_px = 18;
    // One byte over the budget: unlike a failed rendering, this adds no entry at all.
    g_emoji_sprite_bytes = kEmojiMaxSpriteBytes + 1;
    emoji_display(smile.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), smile);
    EXPECT_TRUE(g_emoji_sprites.empty());
}

TEST_F(EmojiTest, FlagsComeFromTheSheet) {
    EXPECT_FALSE(emoji_flag_sheet_set(nullptr, 520, 390));
    // Wrong width: the sheet has to be 520 x 390, that is 26 x 26 cells of 20 x 15, with the first
    // letter choosing the row and the second the column.
    std::vector<uint8_t> bad(500 * 390 * 4, 0);
    EXPECT_FALSE(emoji_flag_sheet_set(bad.data(), 500, 390));
    std::vector<uint8_t> sheet(520 * 390 * 4, 0);
    // Cell F,R (row 5, column 17) of 20 x 15: opaque red.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            // The cell starts at pixel row 5 * 15 = 75 and pixel column 17 * 20 = 340.
            uint8_t *p = &sheet[((5 * 15 + y) * 520 + 17 * 20 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    ASSERT_TRUE(emoji_flag_sheet_set(sheet.data(), 520, 390));
    const std::string fr = seq({0x1F1EB, 0x1F1F7});
    EmojiImage img{};
    // Called directly, so the fixture's 2 x 2 renderer plays no part. Height 30 doubles the
    // 15-pixel cell, hence a width of 40.
    ASSERT_EQ(recomp_emoji_render(fr.data(), fr.size(), 30, &img), 1);
    EXPECT_EQ(img.width, 40);
    EXPECT_EQ(img.height, 30);
    EXPECT_EQ(img.pixels[0], 255);
    EXPECT_EQ(img.pixels[3], 255);
    // The caller owns the pixels of a successful rendering.
    std::free(img.pixels);
    EXPECT_EQ(recomp_emoji_render(fr.data(), fr.size(), 0, &img), 0);
    EXPECT_EQ(recomp_emoji_render(nullptr, 0, 30, &img), 0);
}

}  // namespace

namespace {

class EmojiFieldTest : public HeadlessImGui {
protected:
    void SetUp() override {
        // The ImGui fixture is set up first and torn down last, around the emoji state.
        HeadlessImGui::SetUp();
        emoji_reset();
        emoji_set_renderer(fake_render);
        g_emoji_px = 18;
    }
    void TearDown() override {
        emoji_set_renderer(nullptr);
        emoji_reset();
        HeadlessImGui::TearDown();
    }
};

TEST_F(EmojiFieldTest, EditsShowPlaceholdersAndKeepTheCursorAfterThem) {
    const std::string smile = seq({0x1F600});
    char buf[64];
    std::snprintf(buf, sizeof buf, "a%sb", smile.c_str());
    ImGuiInputTextCallbackData d;
    d.EventFlag = ImGuiInputTextFlags_CallbackEdit;
    d.Buf = buf;
    d.BufSize = sizeof buf;
    d.BufTextLen = static_cast<int>(std::strlen(buf));
    d.CursorPos = 1 + static_cast<int>(smile.size());  // after the emoji
    EXPECT_EQ(emoji_input_callback(&d), 0);
    const std::string ph = u8(kEmojiFirstCodepoint);
    EXPECT_EQ(std::string(buf), "a" + ph + "b");
    // The cursor was at byte 1 + 4 = 5; the four-byte emoji became a three-byte placeholder, so it
    // moves back to 4 and the selection start goes with it.
    EXPECT_EQ(d.CursorPos, 4);
    EXPECT_EQ(d.SelectionStart, 4);
    char back[1024];
    emoji_restore(buf, back);
    EXPECT_EQ(std::string(back), "a" + smile + "b");

    // Already converted: nothing changes; other events are ignored.
    d.BufTextLen = static_cast<int>(std::strlen(buf));
    // Byte 2 lies inside the placeholder, so an unchanged cursor shows that the callback left it
    // alone.
    d.CursorPos = 2;
    emoji_input_callback(&d);
    EXPECT_EQ(d.CursorPos, 2);
    d.EventFlag = ImGuiInputTextFlags_CallbackAlways;
    EXPECT_EQ(emoji_input_callback(&d), 0);
}

}  // namespace

namespace {

std::string s_system_clipboard;
const char *fake_get_clipboard(void *) { return s_system_clipboard.c_str(); }
void fake_set_clipboard(void *, const char *text) { s_system_clipboard = text; }

TEST_F(EmojiFieldTest, TypedAndPastedEmojiBecomePlaceholdersAndCopiesAreRestored) {
    const std::string smile = seq({0x1F600});
    const std::string ph = u8(kEmojiFirstCodepoint);
    // A text-input event of SDL holds at most 32 bytes.
    char typed[32];
    std::snprintf(typed, sizeof typed, "%s", smile.c_str());
    // Converted in place: the three-byte placeholder fits where the four-byte emoji stood.
    emoji_text_input(typed, sizeof typed);
    EXPECT_EQ(std::string(typed), ph);
    std::snprintf(typed, sizeof typed, "x");
    emoji_text_input(typed, sizeof typed);
    EXPECT_STREQ(typed, "x");

    ImGuiIO &io = ImGui::GetIO();
    // The fakes have to be installed before the hook, which wraps the functions it finds in `io`.
    io.GetClipboardTextFn = fake_get_clipboard;
    io.SetClipboardTextFn = fake_set_clipboard;
    emoji_hook_clipboard(io);
    emoji_hook_clipboard(io);  // a second hook does not wrap the wrapper
    s_system_clipboard = "go " + smile + "!";
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), "go " + ph + "!");
    // A copy longer than an edit field's 1,024 bytes is restored whole.
    const std::string long_text = std::string(1500, 'a') + ph;
    ImGui::SetClipboardText(long_text.c_str());
    EXPECT_EQ(s_system_clipboard, std::string(1500, 'a') + smile);
}

}  // namespace
