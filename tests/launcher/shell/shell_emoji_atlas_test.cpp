// Emoji sprites in the ImGui font atlas (glyphs, texture pixels, drawing,
// re-rendering at a new size, the byte budget) and the colour-emoji back
// end's font search and probe.
#include "launcher/shell/kit/emoji/emoji.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"
#include "tests/launcher/shell/shell_utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fake renderer's picture: `s_width` (0: the height + the text length)
// by the pixel height, every pixel a value of its text, position and height,
// so a copy into the wrong place or at the wrong size shows.
int s_width = 0;
std::vector<int> s_heights;  // pixel heights asked for, in order

int pattern_render(const char *text, size_t length, int h, EmojiImage *out) {
    s_heights.push_back(h);
    const int w = s_width > 0 ? s_width : h + static_cast<int>(length);
    out->width = w;
    out->height = h;
    out->pixels = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(w) * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = out->pixels + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(text[length - 1] + x);
            p[1] = static_cast<uint8_t>(y * 7 + h);
            p[2] = static_cast<uint8_t>(length * 31 + x * y);
            p[3] = static_cast<uint8_t>(128 + (x + y) % 128);
        }
    return 1;
}

const std::string kSmile = u8(0x1F600);
const std::string kFlag = u8(0x1F1EB) + u8(0x1F1F7);
const std::string kFamily = u8(0x1F468) + u8(0x200D) + u8(0x1F469);

class EmojiAtlasTest : public HeadlessImGui {
protected:
    void SetUp() override {
        HeadlessImGui::SetUp();
        emoji_reset();
        emoji_set_renderer(pattern_render);
        s_width = 0;
        s_heights.clear();
    }
    void TearDown() override {
        emoji_set_renderer(nullptr);
        emoji_reset();
        HeadlessImGui::TearDown();
    }

    // What the frame loop does at a font rebuild.
    ImFont *rebuild(int pixel_size, float font_size = 0.0f) {
        ImFontAtlas *atlas = ImGui::GetIO().Fonts;
        atlas->Clear();
        ImFontConfig cfg;
        cfg.SizePixels = font_size > 0.0f ? font_size : static_cast<float>(pixel_size);
        ImFont *font = atlas->AddFontDefault(&cfg);
        emoji_atlas_add_glyphs(atlas, font, pixel_size);
        atlas->Build();
        emoji_atlas_fill(atlas);
        atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        return font;
    }

    std::string display(const std::string &text) {
        char out[1024];
        emoji_display(text.c_str(), out, sizeof out);
        return out;
    }

    // The glyph of `sprite` agrees with it: size, advance, and the texture
    // pixels under its rectangle.
    void expect_glyph_matches(const ImFont *font, const EmojiSprite &sprite) {
        SCOPED_TRACE(sprite.key);
        ASSERT_TRUE(sprite.has_image);
        const ImFontGlyph *g = font->FindGlyphNoFallback(static_cast<ImWchar>(sprite.codepoint));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->X1 - g->X0, static_cast<float>(sprite.width));
        EXPECT_EQ(g->Y1 - g->Y0, static_cast<float>(sprite.height));
        EXPECT_GE(g->AdvanceX, static_cast<float>(sprite.width));
        EXPECT_EQ(g->Colored, 1u);
        ImFontAtlas *atlas = ImGui::GetIO().Fonts;
        unsigned char *tex = nullptr;
        int tw = 0;
        int th = 0;
        atlas->GetTexDataAsRGBA32(&tex, &tw, &th);
        const auto x0 = static_cast<int>(g->U0 * static_cast<float>(tw) + 0.5f);
        const auto y0 = static_cast<int>(g->V0 * static_cast<float>(th) + 0.5f);
        int wrong = 0;
        for (int y = 0; y < sprite.height; ++y)
            wrong += std::memcmp(tex + (static_cast<size_t>(y0 + y) * tw + x0) * 4,
                                 sprite.pixels.data() + static_cast<size_t>(y) * sprite.width * 4,
                                 static_cast<size_t>(sprite.width) * 4) != 0;
        EXPECT_EQ(wrong, 0) << "rows differing from the sprite";
    }
};

TEST_F(EmojiAtlasTest, SpritesBecomeColouredGlyphsThatTextDraws) {
    rebuild(18);  // the first build fixes the pixel size; no sprites yet
    EXPECT_EQ(g_emoji_px, 18);
    const std::string shown = display("a" + kSmile + " " + kFlag + kFamily + "b");
    ASSERT_EQ(g_emoji_sprites.size(), 3u);
    EXPECT_TRUE(g_emoji_atlas_dirty);
    EXPECT_EQ(shown, "a" + u8(kEmojiFirstCodepoint) + " " + u8(kEmojiFirstCodepoint + 1) +
                         u8(kEmojiFirstCodepoint + 2) + "b");

    ImFont *font = rebuild(18);
    EXPECT_FALSE(g_emoji_atlas_dirty);
    EXPECT_EQ(s_heights, (std::vector<int>{18, 18, 18}));  // not rendered again
    for (const EmojiSprite &sprite : g_emoji_sprites) expect_glyph_matches(font, sprite);

    // Drawn in a grey text colour, the emoji's quad samples its glyph and
    // keeps its own colours; without the sprite it would be the fallback.
    const ImFontGlyph *g = font->FindGlyphNoFallback(static_cast<ImWchar>(kEmojiFirstCodepoint));
    ASSERT_NE(g, nullptr);
    frame([&] {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(100, 100, 100, 255));
        ImGui::TextUnformatted(shown.c_str());
        ImGui::PopStyleColor();
    });
    int quads = 0;
    const ImDrawData *dd = ImGui::GetDrawData();
    for (int l = 0; l < dd->CmdListsCount; ++l) {
        const ImVector<ImDrawVert> &vtx = dd->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 2 < vtx.Size; ++i)
            if (vtx[i].uv.x == g->U0 && vtx[i].uv.y == g->V0 && vtx[i + 2].uv.x == g->U1 &&
                vtx[i + 2].uv.y == g->V1) {
                ++quads;
                EXPECT_EQ(vtx[i].col, IM_COL32_WHITE);
                EXPECT_FLOAT_EQ(vtx[i + 2].pos.x - vtx[i].pos.x, g->X1 - g->X0);
            }
    }
    EXPECT_EQ(quads, 1);

    // What leaves the UI is the emoji text again.
    char back[1024];
    emoji_restore(shown.c_str(), back);
    EXPECT_EQ(std::string(back), "a" + kSmile + " " + kFlag + kFamily + "b");
}

TEST_F(EmojiAtlasTest, ANewPixelSizeRendersEverySpriteAgain) {
    rebuild(18);
    display(kSmile + kFlag);
    rebuild(18);
    s_heights.clear();
    ImFont *font = rebuild(25, 25.4f);
    EXPECT_EQ(g_emoji_px, 25);
    EXPECT_EQ(s_heights, (std::vector<int>{25, 25}));
    size_t bytes = 0;
    for (const EmojiSprite &sprite : g_emoji_sprites) {
        EXPECT_EQ(sprite.height, 25);
        bytes += sprite.pixels.size();
        expect_glyph_matches(font, sprite);
    }
    EXPECT_EQ(g_emoji_sprite_bytes, bytes);
    const ImFontGlyph *g = font->FindGlyphNoFallback(static_cast<ImWchar>(kEmojiFirstCodepoint));
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->Y0, 0.2f, 1e-4);  // 25 pixels high, centred in a 25.4-pixel line
}

TEST_F(EmojiAtlasTest, SpritesOverTheBudgetOrTooWideStayText) {
    rebuild(18);
    s_width = 500;  // 500 x 500 x 4 = 1,000,000 bytes each at 500 pixels
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < 10; ++i) {
        keys.push_back(u8(0x1F300 + i));
        display(keys.back());
    }
    ImFont *font = rebuild(500);
    // Nine fit (the ninth starts at 8,000,000 bytes, still within the
    // budget); the tenth is left without image and without glyph.
    for (size_t i = 0; i < g_emoji_sprites.size(); ++i) {
        const EmojiSprite &sprite = g_emoji_sprites[i];
        const ImFontGlyph *g = font->FindGlyphNoFallback(static_cast<ImWchar>(sprite.codepoint));
        if (i < 9) {
            expect_glyph_matches(font, sprite);
        } else {
            EXPECT_FALSE(sprite.has_image);
            EXPECT_EQ(g, nullptr);
            EXPECT_EQ(display(keys[i]), keys[i]);
        }
    }
    EXPECT_EQ(g_emoji_sprite_bytes, 9000000u);
    const std::string late = u8(0x1F400);
    EXPECT_EQ(display(late), late);  // no new sprite over the budget
    EXPECT_EQ(g_emoji_sprites.size(), 10u);

    // Back at a small size every sprite gets its image again; one wider than
    // ImGui's narrowest atlas is not registered and its text stays.
    s_width = 0;
    rebuild(18);
    for (const EmojiSprite &sprite : g_emoji_sprites) EXPECT_TRUE(sprite.has_image);
    s_width = 600;
    const std::string wide = u8(0x1F401);
    display(wide);
    font = rebuild(18);
    EXPECT_FALSE(g_emoji_sprites.back().has_image);
    EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(g_emoji_sprites.back().codepoint)),
              nullptr);
    EXPECT_EQ(display(wide), wide);
}

// The back end's font search, with fonts the test writes itself: a
// one-glyph BDF font (FreeType opens it; it has no colour strike) and a
// file that is no font.
class EmojiBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("emoji_backend_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        bdf_ = (dir_ / "plain.bdf").string();
        bdf2_ = (dir_ / "other.bdf").string();
        junk_ = (dir_ / "junk.ttf").string();
        missing_ = (dir_ / "missing.ttf").string();
        const char *font =
            "STARTFONT 2.1\nFONT -test-plain-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
            "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
            "SWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
            "ENDCHAR\nENDFONT\n";
        std::ofstream(bdf_) << font;
        std::ofstream(bdf2_) << font;
        std::ofstream(junk_) << "not a font at all";
        if (const char *env = std::getenv("VESSA_UI_EMOJI_FONT")) saved_env_ = env;
        had_env_ = std::getenv("VESSA_UI_EMOJI_FONT") != nullptr;
        emoji_reset();
        emoji_set_renderer(nullptr);
    }
    void TearDown() override {
        if (had_env_) setenv("VESSA_UI_EMOJI_FONT", saved_env_.c_str(), 1);
        else unsetenv("VESSA_UI_EMOJI_FONT");
        emoji_backend_reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::string bdf_, bdf2_, junk_, missing_;
    std::string saved_env_;
    bool had_env_ = false;
};

TEST_F(EmojiBackendTest, FontSearchAndProbe) {
    struct Case {
        const char *name;
        const char *env;  // null: unset
        std::vector<std::string> candidates;
        std::string want_file;
    } const cases[] = {
        {"first candidate that opens", nullptr, {missing_, junk_, bdf_, bdf2_}, bdf_},
        {"variable before the list", bdf2_.c_str(), {bdf_}, bdf2_},
        {"empty variable ignored", "", {bdf_}, bdf_},
        {"variable that does not open", junk_.c_str(), {missing_, bdf_}, bdf_},
        {"nothing opens", missing_.c_str(), {missing_, junk_}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env) setenv("VESSA_UI_EMOJI_FONT", c.env, 1);
        else unsetenv("VESSA_UI_EMOJI_FONT");
        std::vector<const char *> list;
        for (const std::string &path : c.candidates) list.push_back(path.c_str());
        emoji_backend_reset(list.data(), list.size());
        EXPECT_STREQ(emoji_font_file(), "");  // not searched before the probe
        // None of these is a colour bitmap font: no back end, every emoji
        // other than a sheet flag stays text.
        EXPECT_EQ(emoji_probe(), 0);
        EXPECT_EQ(std::string(emoji_font_file()), c.want_file);
        EXPECT_STREQ(emoji_backend_name(), "none");
        EmojiImage img{};
        EXPECT_EQ(recomp_emoji_render(kSmile.data(), kSmile.size(), 18, &img), 0);
        EXPECT_EQ(img.pixels, nullptr);
        g_emoji_px = 18;
        const std::string trophy = u8(0x1F3C6) + "!";
        char out[64];
        emoji_display(trophy.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), trophy);
        emoji_reset();
    }
}

// FreeType and HarfBuzz are opened on the first probe. When one of them
// cannot be opened (or lacks a function) nothing is searched and every emoji
// stays text; each case runs in a child that opens them afresh.
TEST_F(EmojiBackendTest, LibrariesThatDoNotOpenLeaveNoBackEnd) {
    struct Case {
        const char *name;
        const char *libraries;
        const char *want_file;
    };
    const std::string bdf = bdf_;
    const Case cases[] = {
        {"both open", "libfreetype.so.6:libharfbuzz.so.0", bdf.c_str()},
        {"no FreeType", "libfreetype-missing.so.6:libharfbuzz.so.0", ""},
        {"no HarfBuzz", "libfreetype.so.6:libharfbuzz-missing.so.0", ""},
        {"another library", "libz.so.1:libharfbuzz.so.0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("EMOJI_LIBRARIES_FOR_TEST", c.libraries, 1);
            unsetenv("VESSA_UI_EMOJI_FONT");
            const char *list[] = {bdf.c_str()};
            emoji_backend_reset(list, 1);  // closes what the parent opened
            emoji_libraries_forget_for_test();
            if (emoji_probe() != 0) _exit(10);
            if (std::string(emoji_font_file()) != c.want_file) _exit(11);
            if (std::strcmp(emoji_backend_name(), "none") != 0) _exit(12);
            _exit(0);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
