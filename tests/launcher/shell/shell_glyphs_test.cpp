// Every launcher view at the default window size with the fonts the build
// ships beside the program: no drawn character is missing from the font
// atlas (ImGui's fallback glyph, or U+FFFD for a character outside its
// 16-bit glyph table), and no text is cut by the widget or the column that
// holds it. The fonts are built as the frame loop builds them; the fallback
// glyph is swapped for a marker glyph of its own so that a real "?" is not
// taken for a missing character. One layout check rides on the same views:
// a mod feature's choices end on one line.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_preloaded.h"
#include "base/crc32.h"
#include "input/binds/gen_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/platform/assets.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/views/views.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/netplay/netplay_fake.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_launcher_fonts.h"

namespace {

using lm_test::Model;
using lm_test::TempDir;

constexpr ImWchar kMissingMarker = 0xF8FF;  // the last private-use code point

struct Fault {
    std::string what;  // "missing U+2026" or "clipped"
    std::string line;  // the drawn text around it
};

std::string utf8(unsigned c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// One glyph quad of the last frame: its glyph (exactly, or the one whose
// texture box holds a trimmed quad), its box and the clip rectangle of its
// draw command.
struct Quad {
    const ImFontGlyph *glyph;
    bool trimmed;
    ImVec2 min, max;
    ImVec4 clip;
};

const ImFontGlyph *glyph_of(const ImFont *font, const ImVec2 &uv0, const ImVec2 &uv1,
                            bool *trimmed) {
    for (const ImFontGlyph &g : font->Glyphs)
        if (g.Visible && uv0.x == g.U0 && uv0.y == g.V0 && uv1.x == g.U1 && uv1.y == g.V1) {
            *trimmed = false;
            return &g;
        }
    for (const ImFontGlyph &g : font->Glyphs)
        if (g.Visible && uv0.x >= g.U0 && uv1.x <= g.U1 && uv0.y >= g.V0 && uv1.y <= g.V1 &&
            (uv0.x < uv1.x) && (uv0.y < uv1.y)) {
            *trimmed = true;
            return &g;
        }
    return nullptr;
}

// The glyph quads of the last rendered frame, in drawing order. A quad is
// the four vertices and six indices ImGui writes per glyph.
std::vector<Quad> frame_quads() {
    std::vector<Quad> out;
    const ImDrawData *data = ImGui::GetDrawData();
    const ImFont *font = ImGui::GetIO().Fonts->Fonts[0];
    if (!data) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList *list = data->CmdLists[l];
        for (const ImDrawCmd &cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImDrawIdx *idx = list->IdxBuffer.Data + cmd.IdxOffset;
            const unsigned n = cmd.ElemCount;
            for (unsigned k = 0; k + 6 <= n;) {
                const unsigned b = idx[k];
                if (idx[k + 1] != b + 1 || idx[k + 2] != b + 2 || idx[k + 3] != b ||
                    idx[k + 4] != b + 2 || idx[k + 5] != b + 3) {
                    ++k;
                    continue;
                }
                const ImDrawVert &a = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + b)];
                const ImDrawVert &c = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + b + 2)];
                bool trimmed = false;
                const ImFontGlyph *g = glyph_of(font, a.uv, c.uv, &trimmed);
                if (g) out.push_back({g, trimmed, a.pos, c.pos, cmd.ClipRect});
                k += g ? 6 : 1;
            }
        }
    }
    return out;
}

// The text drawn on the line of quad `i`, for the failure message.
std::string line_of(const std::vector<Quad> &q, size_t i) {
    size_t first = i;
    while (first > 0 && i - first < 40 && std::abs(q[first - 1].min.y - q[i].min.y) < 12.0f)
        --first;
    std::string out;
    for (size_t k = first; k < q.size() && k < i + 40; ++k) {
        if (std::abs(q[k].min.y - q[i].min.y) >= 12.0f && k > i) break;
        const unsigned c = q[k].glyph->Codepoint;
        char code[16];
        std::snprintf(code, sizeof code, "<U+%04X>", c);
        out += c == kMissingMarker ? std::string("<missing>") : c >= 0xE000 ? code : utf8(c);
    }
    return out;
}

// The faults of the last rendered frame. A glyph is cut when ImGui trimmed
// it to a widget's box, or when it reaches past its clip rectangle's sides
// while it is at least partly inside it vertically (a scrolled region only
// hides whole lines above and below).
std::vector<Fault> frame_faults() {
    std::vector<Fault> out;
    const std::vector<Quad> q = frame_quads();
    for (size_t i = 0; i < q.size(); ++i) {
        const unsigned c = q[i].glyph->Codepoint;
        const ImVec4 &clip = q[i].clip;
        const bool visible_row = q[i].max.y > clip.y && q[i].min.y < clip.w;
        const bool visible_col = q[i].max.x > clip.x && q[i].min.x < clip.z;
        if (c == kMissingMarker || c == IM_UNICODE_CODEPOINT_INVALID) {
            char what[32];
            std::snprintf(what, sizeof what, "missing glyph");
            out.push_back({what, line_of(q, i)});
        } else if (visible_row && visible_col &&
                   (q[i].trimmed || q[i].min.x < clip.x - 1.0f || q[i].max.x > clip.z + 1.0f)) {
            out.push_back({"clipped", line_of(q, i)});
        }
    }
    return out;
}

// The drawn ASCII text of the last frame, spaces left out.
std::string drawn_ascii() {
    std::string out;
    for (const Quad &q : frame_quads())
        if (q.glyph->Codepoint < 0x80) out += static_cast<char>(q.glyph->Codepoint);
    return out;
}

class GlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        launcher_set_assets_directory(builtin_ ? no_assets_.path.c_str() : TVXQ77_ASSETS_DIR);
        ctx_ = ImGui::CreateContext();
        ImGuiIO &io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(1100.0f, 880.0f);
        io.DeltaTime = 1.0f / 60.0f;
        launcher_theme_genesis(theme_);
        g_th = &theme_;
        build_fonts();
        g_view_modals = LauncherViewModals{};

        genesis_preloaded_mod::reset_for_tests();
        app_config_set_mod_writer(nullptr);
        app_config_set_input_hooks(nullptr);
        app_config_defaults(&g_app_config);
        app_input_defaults();
        const std::vector<uint8_t> rom = lm_test::image_bytes(0x200000);
        image_ = dir_.file("game.bin");
        lm_test::write_bytes(image_, rom);
        config_ = lm_test::genesis_config(base_crc32(0, rom.data(), rom.size()));
        config_.mod_provider = app_config_video_mods(nullptr, dir_.file("settings.ini").c_str());
        m_.init(config_, image_.c_str());
        // The Genesis binding store as the launcher entry sets it up, so that
        // the controller view draws its keyboard-profile row.
        keybinds_ = dir_.file("settings.ini");
        g_launcher_keybinds_path = keybinds_.c_str();
        gen_binds_forget();
        launcher_binds_model_init(&launcher_entry_binds(), "genesis");
        launcher_binds_load_current(&launcher_entry_binds());
    }
    void TearDown() override {
        launcher_entry_binds() = LauncherBindsModel{};
        gen_binds_forget();
        g_launcher_keybinds_path = nullptr;
        g_view_modals = LauncherViewModals{};
        g_th = nullptr;
        ImGui::DestroyContext(ctx_);
        launcher_set_assets_directory("");
    }

    // The atlas as the frame loop builds it at scale 1, with the marker
    // glyph in place of ImGui's fallback.
    void build_fonts() {
        const float size = theme_.font_size > 0.0f ? theme_.font_size : 16.0f;
        ASSERT_NE(build_launcher_fonts(size, kMissingMarker, builtin_), nullptr)
            << "the build ships no base font in " << TVXQ77_ASSETS_DIR;
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        launcher_theme_apply_style(theme_);
    }

    // Frames of `draw` until the layout settles (and the atlas holds the
    // emoji the frames asked for, as the frame loop rebuilds it), scrolled
    // through every scrolling window; the faults seen, each once.
    template <typename F>
    std::vector<Fault> walk(F &&draw) {
        auto one = [&] {
            ImGui::NewFrame();
            draw();
            ImGui::Render();
        };
        for (int i = 0; i < 4; ++i) {
            one();
            if (g_emoji_atlas_dirty) build_fonts();
        }
        std::vector<Fault> faults;
        walked_text_.clear();
        auto collect = [&] {
            walked_text_ += drawn_ascii() + "\n";
            for (Fault &f : frame_faults()) {
                bool seen = false;
                for (const Fault &s : faults) seen |= s.what == f.what && s.line == f.line;
                if (!seen) faults.push_back(f);
            }
        };
        collect();
        // Every window that scrolls, a page at a time.
        for (ImGuiWindow *w : GImGui->Windows) {
            if (!w->Active || w->ScrollMax.y <= 0.0f) continue;
            const ImGuiID id = w->ID;
            for (float y = 0.0f; y < w->ScrollMax.y + w->InnerRect.GetHeight();
                 y += w->InnerRect.GetHeight() * 0.5f) {
                ImGuiWindow *now = ImGui::FindWindowByID(id);
                if (!now) break;
                ImGui::SetScrollY(now, y);
                one();
                one();
                collect();
            }
            if (ImGuiWindow *now = ImGui::FindWindowByID(id)) ImGui::SetScrollY(now, 0.0f);
        }
        return faults;
    }

    static std::string describe(const std::vector<Fault> &faults) {
        std::string out;
        for (const Fault &f : faults) out += "\n  " + f.what + ": \"" + f.line + "\"";
        return out;
    }

    void ui(LauncherModel *m) { draw_ui(m, theme_, ImGui::GetIO().DisplaySize.x); }

    void every_view();
    void netplay_views();

    // ImGui's built-in font alone, as a launcher without its assets folder
    // draws.
    bool builtin_ = false;
    TempDir no_assets_;
    ImGuiContext *ctx_ = nullptr;
    LauncherTheme theme_{};
    TempDir dir_;
    std::string image_;
    std::string keybinds_;
    std::string walked_text_;  // what the last walk drew, a line per frame
    RecompLauncherCConfig config_{};
    Model m_;
};

TEST_F(GlyphsTest, TheBuildShipsTheFontsTheLauncherLoads) {
    for (const char *name :
         {"assets/fonts/LatoLatin-Regular.ttf", "assets/fonts/NotoSansJP-Subset.ttf",
          "assets/fonts/NotoSansSymbols2-Regular.ttf"}) {
        const std::string path = asset(name).string();
        std::FILE *f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr) << path;
        if (f) std::fclose(f);
    }
    // The marker is what a missing character draws, and it is found.
    walk([] {
        ImGui::Begin("probe");
        ImGui::TextUnformatted("a\xE4\xB6\x80 b");  // U+4D80, in no range the launcher loads
        ImGui::End();
    });
    const std::vector<Fault> faults = frame_faults();
    ASSERT_EQ(faults.size(), 1u) << describe(faults);
    EXPECT_EQ(faults[0].what, "missing glyph");
}

TEST_F(GlyphsTest, ACutLabelIsFound) {
    walk([] {
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::Button("Load from file", ImVec2(60.0f, 0.0f));
        ImGui::End();
    });
    const std::vector<Fault> faults = frame_faults();
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].what, "clipped");
}

// One view of the launcher and the state it is drawn in.
struct ViewCase {
    const char *name;
    int view;
    void (*config)(RecompLauncherCConfig &c, LauncherSettings &s, const std::string &dir);
    void (*model)(LauncherModel *m);
    // Labels that must be drawn whole: a label cut at a glyph boundary
    // leaves no glyph trimmed or past its clip rectangle, so the walk alone
    // would not see it.
    std::vector<const char *> whole = {};
};

// The labels of `whole` that `text` (what a walk drew) does not hold whole.
std::string cut_labels(const std::string &text, const std::vector<const char *> &whole) {
    std::string out;
    for (const char *label : whole)
        if (!drawn::contains(text, label)) out += std::string("\n  not whole: ") + label;
    return out;
}

void genesis(RecompLauncherCConfig &, LauncherSettings &, const std::string &) {}
void battery_save(RecompLauncherCConfig &c, LauncherSettings &, const std::string &dir) {
    static std::string save;
    save = dir + "/tvxq.srm";
    lm_test::write_text(save, "sram");
    c.save_path = save.c_str();
}
void memory_cards(RecompLauncherCConfig &c, LauncherSettings &s, const std::string &dir) {
    c.console_name = "PlayStation";
    lm_test::write_bytes(dir + "/one.mcd", std::vector<uint8_t>(128 * 1024, 0));
    copy_str(s.CardPath[0], sizeof s.CardPath[0], (dir + "/one.mcd").c_str());
    copy_str(s.CardPath[1], sizeof s.CardPath[1], (dir + "/two.mcd").c_str());
}
void keyboard(LauncherModel *m) { launcher_model_set_source(m, 0, 1, -1, "", ""); }
void gamepad(LauncherModel *m) { launcher_model_set_source(m, 0, 2, 3, "Pad", "03000000"); }
// The built-in features come as replay, unfiltered audio, state shortcuts.
void shortcuts_feature(LauncherModel *m) {
    keyboard(m);
    m->mod_feature_index = 2;
}
void packages(LauncherModel *m) {
    keyboard(m);
    g_view_modals.mods_page = 1;
}

// No font package at all: ImGui's built-in font, no symbol font and no colour
// emoji font either.
class BuiltinFontGlyphsTest : public GlyphsTest {
protected:
    BuiltinFontGlyphsTest() { builtin_ = true; }
    void SetUp() override {
        static const char *const kNoFonts[1] = {""};
        emoji_reset();
        emoji_backend_reset(kNoFonts, 0);
        GlyphsTest::SetUp();
    }
    void TearDown() override {
        GlyphsTest::TearDown();
        emoji_reset();
        emoji_backend_reset();
    }
};

void GlyphsTest::every_view() {
    const ViewCase cases[] = {
        {"dashboard", kViewDashboard, genesis, keyboard},
        {"dashboard with a battery save", kViewDashboard, battery_save, keyboard},
        {"dashboard with memory cards", kViewDashboard, memory_cards, keyboard},
        {"settings", kViewSettings, genesis, keyboard},
        {"settings with memory cards", kViewSettings, memory_cards, keyboard},
        {"controller, keyboard",
         kViewController,
         genesis,
         keyboard,
         {"Load from file", "Save as...", "Rename", "Delete", "Reset to Defaults"}},
        {"controller, gamepad", kViewController, genesis, gamepad},
        {"mods, features", kViewMods, genesis, keyboard},
        {"mods, the state shortcuts' options", kViewMods, genesis, shortcuts_feature},
        {"mods, installed packages", kViewMods, genesis, packages},
        {"assist", kViewAssist, genesis, keyboard},
        {"credits", kViewCredits, genesis, keyboard},
        {"custom content", kViewCustomContent, genesis, keyboard},
    };
    // The launcher's default window and the smallest the tests use; another
    // console's configuration (the memory cards) only at the default size,
    // as this program never shows it.
    for (const ImVec2 size : {ImVec2(1100.0f, 880.0f), ImVec2(820.0f, 600.0f)})
        for (const ViewCase &c : cases) {
            if (size.x < 1100.0f && c.config == memory_cards) continue;
            SCOPED_TRACE(c.name);
            ImGui::GetIO().DisplaySize = size;
            g_view_modals = LauncherViewModals{};
            TempDir dir;
            RecompLauncherCConfig config = config_;
            LauncherSettings settings{};
            c.config(config, settings, dir.path);
            Model m;
            m.init(config, image_.c_str(), &settings);
            c.model(m.get());
            m->view = c.view;
            const std::vector<Fault> faults = walk([&] { ui(m.get()); });
            EXPECT_TRUE(faults.empty())
                << c.name << " at " << size.x << "x" << size.y << ":" << describe(faults);
            const std::string cut = cut_labels(walked_text_, c.whole);
            EXPECT_TRUE(cut.empty()) << c.name << " at " << size.x << "x" << size.y << ":" << cut;
        }
    ImGui::GetIO().DisplaySize = ImVec2(1100.0f, 880.0f);
}

void GlyphsTest::netplay_views() {
    FakeEngine e;
    LauncherModel *m = m_.get();
    m->cap_netplay = true;
    m->netplay = &e.t;
    copy_str(m->settings.NetplayName, 64, "Me");
    m->netplay_mode = 1;
    LobbyListing l{};
    std::snprintf(l.id, sizeof l.id, "%s", "lan:10.0.0.7:7777");
    std::snprintf(l.name, sizeof l.name, "%s", "Friday league");
    l.players = 1;
    l.max_players = 2;
    l.latency_ms = 42;
    e.lobbies = {l};
    // The browser with each footer: LAN / Direct IP (Join Direct), online
    // (Automatch), and without an engine.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode ? "browser, LAN" : "browser, online");
        m->netplay_mode = mode;
        m->view = kViewNetplayBrowser;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "browser:" << describe(faults);
        const std::string cut = cut_labels(
            walked_text_,
            {"Host Lobby", "Network Settings", "Refresh", mode ? "Join Direct" : "Automatch"});
        EXPECT_TRUE(cut.empty()) << "browser:" << cut;
    }
    {
        SCOPED_TRACE("browser without an engine");
        m->netplay = nullptr;
        m->view = kViewNetplayBrowser;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "browser without an engine:" << describe(faults);
        m->netplay = &e.t;
        m->netplay_mode = 1;
    }
    for (bool *modal : {&g_view_modals.network_settings, &g_view_modals.join_direct}) {
        SCOPED_TRACE("browser modal");
        *modal = true;
        m->view = kViewNetplayBrowser;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "browser modal:" << describe(faults);
        *modal = false;
    }
    {
        SCOPED_TRACE("mode page");
        m->view = kViewNetplayMode;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "mode page:" << describe(faults);
    }
    {
        SCOPED_TRACE("lobby and match settings");
        e.in_lobby = true;
        e.host = true;
        e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea", false, false, 35)};
        m->view = kViewLobby;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "lobby:" << describe(faults);
    }
    {
        SCOPED_TRACE("match settings");
        m->lobby_settings_open = true;
        const std::vector<Fault> faults = walk([&] { ui(m); });
        EXPECT_TRUE(faults.empty()) << "match settings:" << describe(faults);
    }
}

TEST_F(GlyphsTest, EveryViewDrawsEveryCharacterUncut) { every_view(); }
TEST_F(GlyphsTest, NetplayViewsDrawEveryCharacterUncut) { netplay_views(); }
TEST_F(BuiltinFontGlyphsTest, EveryViewDrawsEveryCharacterUncut) { every_view(); }
TEST_F(BuiltinFontGlyphsTest, NetplayViewsDrawEveryCharacterUncut) { netplay_views(); }

// The centres of the downward arrows (combo buttons) the last frame drew
// right of `from_x`: triangles with two corners on one line and the third
// midway between them.
std::vector<ImVec2> down_arrows(float from_x) {
    std::vector<ImVec2> out;
    const ImDrawData *data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
        const ImDrawList *list = data->CmdLists[l];
        for (const ImDrawCmd &cmd : list->CmdBuffer) {
            const ImDrawIdx *idx = list->IdxBuffer.Data + cmd.IdxOffset;
            for (unsigned k = 0; k + 3 <= cmd.ElemCount; k += 3) {
                const ImVec2 &a = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[k])].pos;
                const ImVec2 &b = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[k + 1])].pos;
                const ImVec2 &c = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[k + 2])].pos;
                // A down arrow: the first corner below the other two.
                if (std::abs(b.y - c.y) > 0.01f || a.y <= b.y || std::abs(b.x - c.x) < 1.0f ||
                    std::abs(a.x - (b.x + c.x) * 0.5f) > 0.01f)
                    continue;
                if (a.x > from_x) out.push_back(ImVec2(a.x, (a.y + b.y) * 0.5f));
            }
        }
    }
    return out;
}

// The options of one mod feature end on one line: the state shortcuts'
// four choices, whose widest labels differ, have their right edges (and so
// their arrows) at one x, from the first frame that shows them on.
TEST_F(GlyphsTest, AFeaturesChoicesEndOnOneLine) {
    ImGui::GetStyle().AntiAliasedFill = false;  // arrows as three corners
    Model m;
    m.init(config_, image_.c_str());
    shortcuts_feature(m.get());
    m->view = kViewMods;
    ImGui::NewFrame();
    ui(m.get());
    ImGui::Render();
    const float from_x = ImGui::GetIO().DisplaySize.x * 0.4f;
    const std::vector<ImVec2> first = down_arrows(from_x);
    walk([&] { ui(m.get()); });
    const std::vector<ImVec2> arrows = down_arrows(from_x);
    ASSERT_GE(arrows.size(), 4u);
    for (const ImVec2 &a : arrows) EXPECT_NEAR(a.x, arrows[0].x, 0.5f) << "arrow at y " << a.y;
    ASSERT_EQ(first.size(), arrows.size());
    for (const ImVec2 &a : first)
        EXPECT_NEAR(a.x, arrows[0].x, 0.5f) << "first frame, arrow at y " << a.y;
}

// The built-in font has no "…" or "—": each is drawn as a glyph of its own
// in the width of its ASCII form, never as ImGui's fallback.
TEST_F(BuiltinFontGlyphsTest, MissingPunctuationDrawsAsItsAsciiForm) {
    const ImFont *font = ImGui::GetIO().Fonts->Fonts[0];
    struct Case {
        ImWchar c;
        const char *ascii;
    };
    unsigned char *tex = nullptr;
    int tex_w = 0;
    int tex_h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&tex, &tex_w, &tex_h);
    ASSERT_NE(tex, nullptr);
    // The ink of a glyph as drawn: its alpha summed over its box in the
    // atlas, per drawn pixel (the atlas may hold a glyph oversampled).
    auto ink = [&](const ImFontGlyph *g) {
        double sum = 0.0;
        const int x0 = static_cast<int>(g->U0 * tex_w + 0.5f);
        const int x1 = static_cast<int>(g->U1 * tex_w + 0.5f);
        const int y0 = static_cast<int>(g->V0 * tex_h + 0.5f);
        const int y1 = static_cast<int>(g->V1 * tex_h + 0.5f);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += tex[(static_cast<size_t>(y) * tex_w + x) * 4 + 3];
        const double texels = static_cast<double>(x1 - x0) * (y1 - y0);
        return texels > 0.0 ? sum * (g->X1 - g->X0) * (g->Y1 - g->Y0) / texels : 0.0;
    };
    for (const Case &k : {Case{0x2026, "..."}, Case{0x2014, "--"}, Case{0x2013, "-"}}) {
        const ImFontGlyph *g = font->FindGlyphNoFallback(k.c);
        ASSERT_NE(g, nullptr) << std::hex << k.c;
        EXPECT_TRUE(g->Visible);
        EXPECT_FLOAT_EQ(g->AdvanceX, font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, k.ascii).x)
            << std::hex << k.c;
        const ImFontGlyph *one = font->FindGlyphNoFallback(static_cast<ImWchar>(k.ascii[0]));
        ASSERT_NE(one, nullptr);
        const double expected = ink(one) * static_cast<double>(std::strlen(k.ascii));
        EXPECT_GT(expected, 0.0);
        EXPECT_NEAR(ink(g), expected, expected * 0.1) << std::hex << k.c;
    }
    walk([] {
        ImGui::Begin("probe");
        ImGui::TextUnformatted(
            "Wait\xE2\x80\xA6 1\xE2\x80\x93"
            "2 \xE2\x80\x94 done");
        ImGui::End();
    });
    const std::vector<Fault> faults = frame_faults();
    EXPECT_TRUE(faults.empty()) << describe(faults);
}

}  // namespace
