// Themes: choice by id, the shared metrics, theme_game.ini overrides and the
// ImGui style they produce.
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Ctor = void (*)(LauncherTheme &);

// Pairs a theme constructor with the label printed when a check on it fails. The label is also
// compared by value in EveryThemeSharesMetricsAndStateColours to choose the expected panel
// rounding, so renaming "psp" or "dreamcast" changes what that test expects.
struct Named {
    const char *name;
    Ctor ctor;
};

// The themes the shared-metrics test walks. A theme without a row here is not held to those common
// sizes and state colours.
const Named kAll[] = {
    {"default", launcher_theme_default},   {"genesis", launcher_theme_genesis},
    {"psx", launcher_theme_psx},           {"ps2", launcher_theme_ps2},
    {"psp", launcher_theme_psp},           {"n64", launcher_theme_n64},
    {"nes", launcher_theme_nes},           {"gb", launcher_theme_gb},
    {"gbc", launcher_theme_gbc},           {"gba", launcher_theme_gba},
    {"nds", launcher_theme_nds},           {"vb", launcher_theme_vb},
    {"saturn", launcher_theme_saturn},     {"dreamcast", launcher_theme_dreamcast},
    {"gamecube", launcher_theme_gamecube}, {"xbox", launcher_theme_xbox},
    {"cdi", launcher_theme_cdi},
};

// Compares raw bytes, padding included, so both objects should start from the same state. The
// callers get this by declaring each one with {} before a constructor fills it.
bool same(const LauncherTheme &a, const LauncherTheme &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Colour as RRGGBB (plus AA when not opaque), bytes rounded from the floats.
std::string hex_of(const VktColor &c) {
    // Rounding to the nearest byte undoes the division by 255. A channel of 0x14 is stored as
    // roughly 0.0784, which multiplies back to about 19.99; lround gives 20 and so "14", where
    // truncation could print "13".
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    char buf[16];
    // Opacity is judged on the rounded byte, so an alpha a hair under 1.0 still prints six digits.
    // An alpha of 240/255 gives byte F0 and the eight-digit form, as in "060E1DF0".
    if (byte(c.a) == 255)
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    else
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b),
                      byte(c.a));
    return buf;
}

// The rows pin down a match that is neither exact nor simply blind to case. "xbox" and "XBOX"
// choose the Xbox theme but "Xbox" falls to the default, "ps2" and "PS2" lead to different themes,
// and "snes" must not be taken for "nes". A null id must give the default theme.
TEST(ShellTheme, ChoosingByIdFollowsTheRuleOrder) {
    struct Case {
        const char *id;
        Ctor want;
    } const cases[] = {
        {nullptr, launcher_theme_default},
        {"xbox", launcher_theme_xbox},
        {"XBOX", launcher_theme_xbox},
        {"ogxbox", launcher_theme_xbox},
        {"Xbox", launcher_theme_default},
        {"gamecube", launcher_theme_gamecube},
        {"saturn", launcher_theme_saturn},
        {"VB", launcher_theme_vb},
        {"vbx", launcher_theme_default},
        {"PSP", launcher_theme_psp},
        {"ps2", launcher_theme_ps2},
        {"PS2", launcher_theme_psx},
        {"psx", launcher_theme_psx},
        {"CDi", launcher_theme_cdi},
        {"dreamcast", launcher_theme_dreamcast},
        {"DREAMCAST", launcher_theme_dreamcast},
        {"dc", launcher_theme_dreamcast},
        {"DC", launcher_theme_default},
        {"GBA-sp", launcher_theme_gba},
        {"gbc", launcher_theme_gbc},
        {"gb", launcher_theme_gb},
        {"genesis", launcher_theme_genesis},
        {"GENESIS", launcher_theme_genesis},
        {"gen", launcher_theme_genesis},
        {"nds", launcher_theme_nds},
        {"N64", launcher_theme_n64},
        {"nes", launcher_theme_nes},
        {"nd", launcher_theme_default},
        {"snes", launcher_theme_default},
        {"wii", launcher_theme_default},
    };
    for (const Case &c : cases) {
        // Both objects are zeroed because same() also compares bytes that no constructor writes.
        LauncherTheme got{};
        LauncherTheme want{};
        launcher_theme_by_name(got, c.id);
        c.want(want);
        EXPECT_TRUE(same(got, want)) << (c.id ? c.id : "(null)");
    }
}

TEST(ShellTheme, EveryThemeSharesMetricsAndStateColours) {
    for (const Named &n : kAll) {
        LauncherTheme t{};
        // Four bytes of 0x5A read as a float of about 1.5e16. A skipped metric therefore fails its
        // equality check and a skipped colour channel fails the 0 to 1 range, whereas a zeroed
        // object could hide a channel left unset.
        std::memset(&t, 0x5A, sizeof t);  // every field must be written
        n.ctor(t);
        SCOPED_TRACE(n.name);
        EXPECT_EQ(t.space_xs, 4.0f);
        EXPECT_EQ(t.space_sm, 8.0f);
        EXPECT_EQ(t.space_md, 16.0f);
        EXPECT_EQ(t.space_lg, 24.0f);
        EXPECT_EQ(t.control_rounding, 6.0f);
        // Two themes round their panels by 16 pixels and the rest by 14. strcmp returns 0 on a
        // match, hence the negation.
        const bool round16 = !std::strcmp(n.name, "psp") || !std::strcmp(n.name, "dreamcast");
        EXPECT_EQ(t.panel_rounding, round16 ? 16.0f : 14.0f);
        EXPECT_EQ(t.extra_size_1, 44.0f);
        EXPECT_EQ(t.font_size, 18.0f);
        EXPECT_EQ(t.extra_size_2, 34.0f);
        EXPECT_EQ(t.extra_size_3, 13.0f);
        EXPECT_EQ(t.focus_ring_width, 2.5f);
        // One channel stands for each shared state colour. Exact comparison works because the
        // expected value is the same float literal, with no arithmetic in between.
        EXPECT_EQ(t.good.g, 0.89f);
        EXPECT_EQ(t.warn.r, 0.961f);
        EXPECT_EQ(t.scanline_color.a, 0.18f);
        // The colours are reached through the member pointers in k_tokens, so a token added to
        // that table is range-checked here without a change to the test. Alpha must be above zero,
        // so a fully transparent token fails.
        for (const ThemeToken &tok : k_tokens) {
            const VktColor &c = t.*(tok.field);
            EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 &&
                        c.a > 0 && c.a <= 1)
                << tok.name;
        }
    }
}

// Panel strings of eight digits belong to translucent panels and those of six to opaque ones, so
// the table checks the alpha along with the colour. hex_of leaves the alpha out only when it
// rounds to 255.
TEST(ShellTheme, ConsoleThemesCarryTheirStylesAndTranslucentPanels) {
    struct Case {
        Ctor ctor;
        int bg_style;
        int scanlines;
        const char *panel;
        const char *accent;
    } const cases[] = {
        {launcher_theme_default, 0, 1, "141A28", "9A5CFF"},
        {launcher_theme_genesis, 0, 1, "111826", "17A2E6"},
        {launcher_theme_ps2, 1, 0, "060E1DF0", "4294FF"},
        {launcher_theme_psp, 2, 0, "1F3045B8", "B8E5FF"},
        {launcher_theme_nes, 0, 1, "191B1E", "E53227"},
        {launcher_theme_dreamcast, 3, 0, "1D2128E8", "FF5D25"},
        {launcher_theme_gamecube, 2, 0, "130F21BD", "B5A1FF"},
        {launcher_theme_cdi, 0, 0, "0E191F", "4ADAC8"},
    };
    for (const Case &c : cases) {
        LauncherTheme t{};
        c.ctor(t);
        EXPECT_EQ(t.bg_style, c.bg_style);
        EXPECT_EQ(t.scanlines, c.scanlines);
        EXPECT_EQ(hex_of(t.panel), c.panel);
        EXPECT_EQ(hex_of(t.accent), c.accent);
    }
}

// Hands the parser an explicit length and a zeroed result, so the mask that comes back holds only
// bits set by this text.
GameThemeOverrides parse(const std::string &text) {
    GameThemeOverrides o{};
    theme_game_ini_parse(text.data(), text.size(), &o);
    return o;
}

// Bit i of override_mask and entry i of override_colors belong to the same token. The indices used
// here are 0 for background, 7 for accent, 11 for text and 15 for focus_ring, so reordering the
// tokens breaks these expectations.
TEST(ShellTheme, GameIniOverridesOnlyValidColourLines) {
    GameThemeOverrides o = parse("[colors]\naccent = #FF8800 ; orange\n");
    EXPECT_EQ(o.override_mask, 1u << 7);
    EXPECT_FLOAT_EQ(o.override_colors[7].r, 1.0f);
    // The digits 88 are 136 in decimal, so green is 136/255, about 0.533. With six digits the
    // alpha becomes 1.0.
    EXPECT_FLOAT_EQ(o.override_colors[7].g, 136.0f / 255.0f);
    EXPECT_FLOAT_EQ(o.override_colors[7].a, 1.0f);

    // Indentation before the section, CRLF line ends and a key without spaces round '=' are all
    // accepted. The last digit pair, 80, is the alpha: 128/255.
    o = parse("  [colors]\r\ntext=#FFFFFF80\r\n");
    EXPECT_EQ(o.override_mask, 1u << 11);
    EXPECT_FLOAT_EQ(o.override_colors[11].a, 128.0f / 255.0f);

    // A mask of 0 means the line was ignored, not that parsing failed. The last row sets two
    // tokens at once: 1 + 32768.
    struct Case {
        const char *text;
        uint32_t mask;
    } const cases[] = {
        {"accent=#FF8800\n", 0},                      // before any section
        {"[Colors]\naccent=#FF8800\n", 0},            // capital C
        {"[colors] x\naccent=#FF8800\n", 0},          // not exactly eight characters
        {"[colors]\naccent=#FF880\n", 0},             // five digits
        {"[colors]\naccent=#FF88G0\n", 0},            // not hexadecimal
        {"[colors]\nAccent=#FF8800\n", 0},            // key case matters
        {"[colors]\naccent=#FF8800 # c\n", 1u << 7},  // comment after white space
        {"[colors]\naccent=#FF8800#c\n", 0},          // second number sign
        {"[colors]\n#accent=#FF8800\n", 0},           // unknown key "#accent"
        {"[colors]\n# note\n", 0},                    // no '=': ignored
        {"[colors]\n;accent=#FF8800\n", 0},           // comment line
        {"[colors]\naccent=#FF8800\n[other]\ntext=#000000\n", 1u << 7},
        {"[colors]\nbackground=#000000\nfocus_ring=#FFFFFF\n", 1u | (1u << 15)},
    };
    for (const Case &c : cases) EXPECT_EQ(parse(c.text).override_mask, c.mask) << c.text;

    // A later line for the same key wins.
    o = parse("[colors]\naccent=#000000\naccent=#FFFFFF\n");
    // Black first and white second: a red channel of 1.0 shows that the second line replaced the
    // first.
    EXPECT_FLOAT_EQ(o.override_colors[7].r, 1.0f);

    // Only the first 65,536 bytes count; the cut line is parsed as it stands.
    std::string big = "[colors]\n" + std::string(65536 - 9 - 14, ' ') + "accent=#11223380";
    // The header takes 9 bytes, the padding 65,513 and "accent=#112233" 14, which together make
    // exactly 65,536. Only the final "80" lies past the limit.
    ASSERT_EQ(big.size(), 65536u + 2);
    o = parse(big);
    EXPECT_EQ(o.override_mask, 1u << 7);
    EXPECT_FLOAT_EQ(o.override_colors[7].b, 0x33 / 255.0f);
    // With the two alpha digits cut off, the line reads as a six-digit colour and is opaque. Had
    // they been read, the alpha would be 128/255.
    EXPECT_FLOAT_EQ(o.override_colors[7].a, 1.0f);
}

// A FIFO named theme_game.ini leaves the theme as it is instead of stalling
// the launcher's start on an open without a peer.
TEST(ShellTheme, OverridesSkipAFifo) {
    char tmpl[] = "/tmp/shell_theme_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal.
    const std::filesystem::path dir = mkdtemp(tmpl);
    ASSERT_EQ(mkfifo((dir / "theme_game.ini").c_str(), 0600), 0);
    // The load runs only while this global flag is clear, so one left set by an earlier load would
    // make the test pass without touching the FIFO.
    g_game_overrides_loaded = false;
    alarm(20);  // a blocking open ends the test instead of hanging it
    theme_game_overrides_load(dir.c_str());
    // Cancels the timer; otherwise SIGALRM could end the process during a later test.
    alarm(0);
    // The attempt counts as the one load even though nothing was read from the FIFO.
    EXPECT_TRUE(g_game_overrides_loaded);
    EXPECT_EQ(g_game_overrides.override_mask, 0u);
    g_game_overrides_loaded = false;
    std::filesystem::remove_all(dir);
}

TEST(ShellTheme, OverridesApplyToColoursOnlyAndLoadOnce) {
    char tmpl[] = "/tmp/shell_theme_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    {
        // The inner scope closes the stream, which flushes the text to disk before the loader
        // opens the file.
        std::ofstream f(dir / "theme_game.ini");
        f << "[colors]\npanel = #102030\n";
    }
    g_game_overrides_loaded = false;
    theme_game_overrides_load(nullptr);  // unresolved folder: flag stays clear
    EXPECT_FALSE(g_game_overrides_loaded);
    theme_game_overrides_load(dir.c_str());
    EXPECT_TRUE(g_game_overrides_loaded);
    // The panel token has index 2, so the mask is 4.
    EXPECT_EQ(g_game_overrides.override_mask, 1u << 2);
    {
        std::ofstream f(dir / "theme_game.ini");
        f << "[colors]\ntext = #102030\n";
    }
    theme_game_overrides_load(dir.c_str());  // read only the first time
    // The file now names text, which is bit 11. The mask keeps bit 2 because the second call
    // returns without reading.
    EXPECT_EQ(g_game_overrides.override_mask, 1u << 2);

    LauncherTheme t{};
    LauncherTheme plain{};
    launcher_theme_genesis(t);
    launcher_theme_genesis(plain);
    theme_apply_overrides(t, g_game_overrides);
    EXPECT_EQ(hex_of(t.panel), "102030");
    // With the one overridden colour put back, the byte comparison proves that
    // theme_apply_overrides changed nothing else, sizes and styles included.
    t.panel = plain.panel;
    EXPECT_TRUE(same(t, plain));
    std::filesystem::remove_all(dir);
    // Both globals outlive the test, so they are cleared to keep the panel override out of later
    // ones.
    g_game_overrides = GameThemeOverrides{};
    g_game_overrides_loaded = false;
}

// Supplies the ImGui context whose current style the test changes. It builds on the plain fixture,
// not the themed one, so the values checked come from the test's own call.
class ThemeStyleTest : public HeadlessImGui {};

TEST_F(ThemeStyleTest, StyleTakesThemeSizesAndColours) {
    LauncherTheme t{};
    launcher_theme_genesis(t);
    launcher_theme_apply_style(t);
    const ImGuiStyle &s = ImGui::GetStyle();
    // A separate style filled with ImGui's dark colours serves as the reference. Passing its
    // address keeps StyleColorsDark away from the current style under test.
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    // These numbers are the shared theme sizes: 24 is space_lg, 16 space_md, 8 space_sm, 14
    // panel_rounding and 6 control_rounding. A change to those metrics has to be carried through
    // here.
    EXPECT_EQ(s.WindowPadding.x, 24.0f);
    EXPECT_EQ(s.WindowRounding, 14.0f);
    EXPECT_EQ(s.ChildRounding, 14.0f);
    EXPECT_EQ(s.FrameBorderSize, 1.0f);
    EXPECT_EQ(s.FramePadding.x, 16.0f);
    EXPECT_EQ(s.FramePadding.y, 8.0f);
    EXPECT_EQ(s.ItemSpacing.y, 8.0f);
    EXPECT_EQ(s.GrabRounding, 6.0f);
    EXPECT_EQ(s.Colors[ImGuiCol_WindowBg].x, t.background.r);
    EXPECT_EQ(s.Colors[ImGuiCol_PopupBg].z, t.panel.b);
    EXPECT_EQ(s.Colors[ImGuiCol_HeaderHovered].y, t.control_hovered.g);
    EXPECT_EQ(s.Colors[ImGuiCol_ButtonActive].x, t.accent.r);
    EXPECT_EQ(s.Colors[vui::kColNavCursor].y, t.focus_ring.g);
    EXPECT_EQ(vui::text_link_color().x, t.accent2.r);
    // Colours the theme does not name keep ImGui's dark values.
    EXPECT_EQ(s.Colors[ImGuiCol_TitleBg].x, dark.Colors[ImGuiCol_TitleBg].x);
    EXPECT_EQ(s.Colors[ImGuiCol_SliderGrab].z, dark.Colors[ImGuiCol_SliderGrab].z);
}

}  // namespace
