/*
 * Builds the launcher's colour themes and turns one into the current ImGui style. A console id
 * picks a constructor, which resets the whole LauncherTheme before it sets the colours, so
 * overrides have to be applied after that and before the style is built, because the style takes
 * copies. The overrides come from a small ini file: the loader reads it into a shared global, the
 * parser turns its lines into colours and a bit mask, and k_tokens links the names in the file to
 * theme fields for parser and applier alike.
 */
#include "launcher/shell/kit/widgets/theme.h"

#include "base/file_open.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The index of an entry is also its bit in override_mask and its slot in override_colors: accent
// is index 7 and so bit 0x80. The names are the keys used in theme_game.ini, and the 32-bit mask
// has room for at most 32 tokens.
const ThemeToken k_tokens[kThemeTokenCount] = {
    {"background", &LauncherTheme::background},
    {"background2", &LauncherTheme::background2},
    {"panel", &LauncherTheme::panel},
    {"panel_hovered", &LauncherTheme::panel_hovered},
    {"control", &LauncherTheme::control},
    {"control_hovered", &LauncherTheme::control_hovered},
    {"border", &LauncherTheme::border},
    {"accent", &LauncherTheme::accent},
    {"accent_dim", &LauncherTheme::accent_dim},
    {"accent_text", &LauncherTheme::accent_text},
    {"accent2", &LauncherTheme::accent2},
    {"text", &LauncherTheme::text},
    {"text_muted", &LauncherTheme::text_muted},
    {"good", &LauncherTheme::good},
    {"warn", &LauncherTheme::warn},
    {"focus_ring", &LauncherTheme::focus_ring},
};

GameThemeOverrides g_game_overrides{};
bool g_game_overrides_loaded = false;
// Null until a theme is published; neon_cta and eyebrow_tracked dereference it without a check.
const LauncherTheme *g_th = nullptr;

namespace {

// Metrics, good, warn and the scan-line colour are the same in every theme.
void base_theme(LauncherTheme &t) {
    // Clears the struct first, so that whatever a constructor leaves unset is zero and nothing
    // remains of the theme `t` held before.
    t = LauncherTheme{};
    t.good = {0.275f, 0.89f, 0.608f, 1.0f};
    t.warn = {0.961f, 0.698f, 0.235f, 1.0f};
    t.scanline_color = {0.0f, 0.0f, 0.0f, 0.18f};
    t.space_xs = 4.0f;
    t.space_sm = 8.0f;
    t.space_md = 16.0f;
    t.space_lg = 24.0f;
    t.control_rounding = 6.0f;
    t.panel_rounding = 14.0f;
    t.extra_size_1 = 44.0f;
    t.font_size = 18.0f;
    t.extra_size_2 = 34.0f;
    t.extra_size_3 = 13.0f;
    t.focus_ring_width = 2.5f;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBB" or "RRGGBBAA"; false for any other text.
bool parse_hex_color(const char *s, size_t n, VktColor *out) {
    if (n != 6 && n != 8) return false;
    // Alpha starts at 1, so a six-digit colour is opaque; with eight digits the last pair
    // overwrites it.
    float ch[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < n; i += 2) {
        const int hi = hex_digit(s[i]);
        const int lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte: "B8" gives 11 * 16 + 8 = 184, and 184 / 255 is about 0.72.
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    *out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// One console theme as hexadecimal colours in the order of the fourteen
// tokens that differ between themes (good and warn are shared).
struct HexTheme {
    // The themes below fill this struct by position, so moving a member shifts their values, and
    // two swapped strings would still compile.
    const char *bg;
    const char *bg2;
    const char *panel;
    const char *panel_hovered;
    const char *control;
    const char *control_hovered;
    const char *border;
    const char *accent;
    const char *accent_dim;
    const char *accent_text;
    const char *accent2;
    const char *text;
    const char *text_muted;
    const char *focus_ring;
    int bg_style;
    int scanlines;
    float panel_rounding;
};

// Meant for the literals in this file: the parse result is ignored, and a malformed string yields
// transparent black because `c` starts at zero. `s` must not be null.
VktColor hex(const char *s) {
    VktColor c{};
    parse_hex_color(s, std::strlen(s), &c);
    return c;
}

void fill_hex(LauncherTheme &t, const HexTheme &h) {
    // Has to come first because it wipes the struct. The shared metrics it sets stay, except
    // panel_rounding, which the table replaces below: 16 instead of 14 for psp and dreamcast.
    base_theme(t);
    t.background = hex(h.bg);
    t.background2 = hex(h.bg2);
    t.panel = hex(h.panel);
    t.panel_hovered = hex(h.panel_hovered);
    t.control = hex(h.control);
    t.control_hovered = hex(h.control_hovered);
    t.border = hex(h.border);
    t.accent = hex(h.accent);
    t.accent_dim = hex(h.accent_dim);
    t.accent_text = hex(h.accent_text);
    t.accent2 = hex(h.accent2);
    t.text = hex(h.text);
    t.text_muted = hex(h.text_muted);
    t.focus_ring = hex(h.focus_ring);
    t.bg_style = h.bg_style;
    t.scanlines = h.scanlines;
    t.panel_rounding = h.panel_rounding;
}

// The loop stops at the first terminator, and the final test holds only if both strings end there,
// so a mere prefix does not count as equal.
bool equals_nocase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The test for the end of `s` makes a text shorter than the prefix fail instead of being read past
// its terminator.
bool starts_nocase(const char *s, const char *prefix) {
    for (; *prefix; ++s, ++prefix)
        if (!*s || std::tolower(static_cast<unsigned char>(*s)) !=
                       std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void trim(const char *&b, const char *&e) {
    while (b < e && is_space(*b)) ++b;
    while (e > b && is_space(e[-1])) --e;
}

}  // namespace

// The fallback of launcher_theme_by_name for a null or unknown id. accent and accent2 share one
// value but stay separate tokens, so an override can change either alone.
void launcher_theme_default(LauncherTheme &t) {
    base_theme(t);
    t.background = {0.039f, 0.051f, 0.086f, 1.0f};
    t.background2 = {0.071f, 0.09f, 0.145f, 1.0f};
    t.panel = {0.078f, 0.102f, 0.157f, 1.0f};
    t.panel_hovered = {0.125f, 0.165f, 0.243f, 1.0f};
    t.control = {0.106f, 0.137f, 0.208f, 1.0f};
    t.control_hovered = {0.145f, 0.188f, 0.278f, 1.0f};
    t.border = {0.169f, 0.208f, 0.314f, 1.0f};
    t.accent = {0.604f, 0.361f, 1.0f, 1.0f};
    t.accent_dim = {0.431f, 0.247f, 0.812f, 1.0f};
    t.accent_text = {1.0f, 1.0f, 1.0f, 1.0f};
    t.accent2 = {0.604f, 0.361f, 1.0f, 1.0f};
    t.text = {0.925f, 0.933f, 0.965f, 1.0f};
    t.text_muted = {0.529f, 0.565f, 0.659f, 1.0f};
    t.focus_ring = {0.22f, 0.882f, 0.902f, 1.0f};
    t.bg_style = 0;
    t.scanlines = 1;
}

void launcher_theme_genesis(LauncherTheme &t) {
    base_theme(t);
    t.background = {0.035f, 0.047f, 0.075f, 1.0f};
    t.background2 = {0.059f, 0.082f, 0.129f, 1.0f};
    t.panel = {0.067f, 0.094f, 0.149f, 1.0f};
    t.panel_hovered = {0.106f, 0.153f, 0.235f, 1.0f};
    t.control = {0.082f, 0.114f, 0.176f, 1.0f};
    t.control_hovered = {0.122f, 0.173f, 0.263f, 1.0f};
    t.border = {0.149f, 0.204f, 0.298f, 1.0f};
    t.accent = {0.09f, 0.635f, 0.902f, 1.0f};
    t.accent_dim = {0.055f, 0.451f, 0.702f, 1.0f};
    t.accent_text = {1.0f, 1.0f, 1.0f, 1.0f};
    t.accent2 = {0.09f, 0.635f, 0.902f, 1.0f};
    t.text = {0.914f, 0.929f, 0.961f, 1.0f};
    t.text_muted = {0.498f, 0.545f, 0.643f, 1.0f};
    t.focus_ring = {0.22f, 0.882f, 0.902f, 1.0f};
    t.bg_style = 0;
    t.scanlines = 1;
}

// clang-format off
void launcher_theme_psx(LauncherTheme& t) { fill_hex(t, {"0A0C14", "10141F", "121826", "1C2740", "161D2E", "212D45", "283248", "2E7DFF", "1A5AD6", "FFFFFF", "2E7DFF", "E8ECF5", "7E8AA3", "38E1E6", 0, 0, 14.0f}); }
// Eight-digit entries carry their own alpha: the panel's F0 is 240 / 255, about 0.94, which makes
// it slightly translucent.
void launcher_theme_ps2(LauncherTheme& t) { fill_hex(t, {"030713", "061736", "060E1DF0", "0A172EF7", "0E1B30", "14294A", "294D7DB8", "4294FF", "1F52B2", "FFFFFF", "2E7DFF", "F0F5FF", "A8C2E5", "38E1E6", 1, 0, 14.0f}); }
void launcher_theme_psp(LauncherTheme& t) { fill_hex(t, {"060B16", "1C334D", "1F3045B8", "30475ED9", "33475CD1", "455E75F2", "A6D1F247", "B8E5FF", "5299C4", "09141F", "B8E5FF", "ECEEF6", "8790A8", "A6EBFF", 2, 0, 16.0f}); }
void launcher_theme_n64(LauncherTheme& t) { fill_hex(t, {"131416", "1B1C1F", "191A1D", "25272B", "202125", "2D2F34", "34363C", "E03A2F", "AF251D", "FFFFFF", "3473E0", "EDEEF1", "8A8E98", "38E1E6", 0, 0, 14.0f}); }
void launcher_theme_nes(LauncherTheme& t) { fill_hex(t, {"0D0E10", "16181B", "191B1E", "26292E", "202327", "2C3036", "33373D", "E53227", "A81E17", "FFFFFF", "E53227", "ECECEE", "8A8E96", "38E1E6", 0, 1, 14.0f}); }
void launcher_theme_gb(LauncherTheme& t) { fill_hex(t, {"0B0E08", "12170D", "151A0F", "1F2716", "192012", "242D19", "2E3820", "8BAC0F", "608219", "0B0E08", "9A5CFF", "E9EDE0", "8B9279", "38E1E6", 0, 0, 14.0f}); }
void launcher_theme_gbc(LauncherTheme& t) { fill_hex(t, {"0E0A10", "17101A", "1A121D", "281B2D", "211725", "2E2034", "3C2943", "DB3D9D", "A42873", "FFFFFF", "9A5CFF", "EFEAF1", "988A9E", "38E1E6", 0, 0, 14.0f}); }
void launcher_theme_gba(LauncherTheme& t) { fill_hex(t, {"0C0B17", "151325", "18162A", "25223F", "1E1C33", "292645", "343053", "766DF1", "534ABD", "FFFFFF", "766DF1", "EBEAF4", "8682A5", "38E1E6", 0, 0, 14.0f}); }
void launcher_theme_nds(LauncherTheme& t) { fill_hex(t, {"090B0E", "0F1216", "13161A", "1D2228", "181C21", "222A31", "343C44", "14C9E2", "0C8DAA", "050B0E", "5492ED", "ECF0F4", "8E98A3", "38E1E6", 0, 0, 14.0f}); }
void launcher_theme_vb(LauncherTheme& t) { fill_hex(t, {"060506", "130709", "141113", "25191C", "231C1F", "342327", "4A272C", "EA1D27", "950F16", "FFF6F7", "FF444B", "F4EDEF", "A9969B", "FF7178", 0, 0, 14.0f}); }
void launcher_theme_saturn(LauncherTheme& t) { fill_hex(t, {"080D1B", "141C38", "11172A", "1E2741", "182035", "25314E", "344368", "65B3FF", "387BDE", "051225", "BEA9FF", "ECF2FB", "9CABC9", "BEA9FF", 0, 0, 14.0f}); }
void launcher_theme_dreamcast(LauncherTheme& t) { fill_hex(t, {"0E1014", "25282E", "1D2128E8", "30363EF5", "323740F2", "444953", "858E9C6E", "FF5D25", "E54A14", "130604", "FFB07A", "F5F6FA", "ADB8C8", "80CCFF", 3, 0, 16.0f}); }
void launcher_theme_gamecube(LauncherTheme& t) { fill_hex(t, {"0A0715", "1C1234", "130F21BD", "231A3BF0", "251B3EEB", "392A57F2", "8F75C74F", "B5A1FF", "6B54BF", "120A24", "78C4D9", "ECEEF6", "8790A8", "B5A1FF", 2, 0, 14.0f}); }
void launcher_theme_xbox(LauncherTheme& t) { fill_hex(t, {"070907", "0D110C", "111510", "1C2518", "181D16", "25301D", "3A4832", "9BF00B", "5DA507", "070907", "9BF00B", "EEF2EA", "9EAA96", "BCFF54", 0, 0, 14.0f}); }
void launcher_theme_cdi(LauncherTheme& t) { fill_hex(t, {"060B0F", "0B161B", "0E191F", "13262D", "132228", "1A3138", "27444C", "4ADAC8", "29A597", "051516", "F0C163", "EFF4F2", "94B1B4", "F0C163", 0, 0, 14.0f}); }
// clang-format on

LauncherTheme &launcher_theme_by_name(LauncherTheme &out, const char *id) {
    // The order of the tests matters, because the later ones match prefixes: "psp" and "ps2" have
    // to be tried before "ps", and "gba" and "gbc" before "gb", or the shorter prefix would claim
    // them. "gbc", for example, fails the gba test, matches gbc and does not reach gb.
    if (!id) launcher_theme_default(out);
    else if (!std::strcmp(id, "xbox") || !std::strcmp(id, "XBOX") || !std::strcmp(id, "ogxbox"))
        launcher_theme_xbox(out);
    else if (!std::strcmp(id, "gamecube")) launcher_theme_gamecube(out);
    else if (!std::strcmp(id, "saturn")) launcher_theme_saturn(out);
    else if (equals_nocase(id, "vb")) launcher_theme_vb(out);
    else if (equals_nocase(id, "psp")) launcher_theme_psp(out);
    else if (!std::strcmp(id, "ps2")) launcher_theme_ps2(out);
    else if (equals_nocase(id, "cdi")) launcher_theme_cdi(out);
    else if (!std::strcmp(id, "dreamcast") || !std::strcmp(id, "DREAMCAST") ||
             !std::strcmp(id, "dc"))
        launcher_theme_dreamcast(out);
    else if (starts_nocase(id, "ps")) launcher_theme_psx(out);
    else if (starts_nocase(id, "gba")) launcher_theme_gba(out);
    else if (starts_nocase(id, "gbc")) launcher_theme_gbc(out);
    else if (starts_nocase(id, "gb")) launcher_theme_gb(out);
    else if (starts_nocase(id, "ge")) launcher_theme_genesis(out);
    else if (starts_nocase(id, "nds")) launcher_theme_nds(out);
    else if (starts_nocase(id, "n64")) launcher_theme_n64(out);
    else if (starts_nocase(id, "nes")) launcher_theme_nes(out);
    else launcher_theme_default(out);
    return out;
}

void theme_game_ini_parse(const char *text, size_t size, GameThemeOverrides *out) {
    *out = GameThemeOverrides{};
    if (!text) return;
    if (size > 65536) size = 65536;
    // The text needs no terminator, since searches and comparisons stay inside [text, end).
    const char *end = text + size;
    bool in_colors = false;
    bool in_section = false;
    for (const char *line = text; line < end;) {
        const char *nl = static_cast<const char *>(std::memchr(line, '\n', end - line));
        const char *line_end = nl ? nl : end;
        const char *b = line;
        const char *e = line_end;
        // Steps to the next line before the first `continue`, so that skipping a line cannot stall
        // the loop. A last line without a newline moves straight to `end`.
        line = nl ? nl + 1 : end;
        trim(b, e);
        if (b == e) continue;
        if (*b == '[') {
            in_section = true;
            // "[colors]" is eight characters long, and the length is tested first so that memcmp
            // stays within the line. Another header switches the colours off again, and a later
            // [colors] resumes them.
            in_colors = (e - b == 8) && std::memcmp(b + 1, "colors", 6) == 0;
            continue;
        }
        if (!in_section || *b == ';' || !in_colors) continue;
        const char *eq = static_cast<const char *>(std::memchr(b, '=', e - b));
        if (!eq) continue;
        const char *kb = b;
        const char *ke = eq;
        trim(kb, ke);
        const char *vb = eq + 1;
        const char *ve = e;
        trim(vb, ve);
        // Comments: ';' after the first value character, or '#' right after
        // white space.
        for (const char *p = vb + 1; p < ve; ++p) {
            // The scan begins one character into the value, so the '#' that opens a colour is not
            // taken for a comment. In "#FF0000 # red" the second '#' follows a blank and ends the
            // value there.
            if (*p == ';' || (*p == '#' && is_space(p[-1]))) {
                ve = p;
                break;
            }
        }
        // Drops the blank that stood before the comment, leaving "#FF0000"; with it
        // parse_hex_color would refuse the length.
        trim(vb, ve);
        int token = -1;
        for (int i = 0; i < kThemeTokenCount; ++i) {
            const size_t n = std::strlen(k_tokens[i].name);
            // Comparing the length first keeps "panel" from matching the start of "panel_hovered".
            // Case counts.
            if (static_cast<size_t>(ke - kb) == n && std::memcmp(kb, k_tokens[i].name, n) == 0) {
                token = i;
                break;
            }
        }
        VktColor c{};
        // An empty value is ruled out before its first character is read. The '#' is required but
        // not passed on, so parse_hex_color sees the digits alone.
        if (token < 0 || ve - vb < 1 || *vb != '#' ||
            !parse_hex_color(vb + 1, static_cast<size_t>(ve - vb - 1), &c)) {
            std::fprintf(stderr, "vessa-ui: theme_game.ini: skipped \"%.*s\"\n",
                         static_cast<int>(e - b), b);
            continue;
        }
        // A repeated key overwrites the earlier colour, so the last valid line wins.
        out->override_colors[token] = c;
        out->override_mask |= 1u << token;
    }
}

void theme_game_overrides_load(const char *assets_dir) {
    if (g_game_overrides_loaded || !assets_dir || !*assets_dir) return;
    g_game_overrides = GameThemeOverrides{};
    std::string path = std::string(assets_dir) + "/theme_game.ini";
    if (FILE *f = base_fopen_regular(path.c_str(), "rb")) {
        // As large as the parser's own limit, so one read delivers as much as it would accept. The
        // buffer is not terminated, which is why `n` goes along.
        std::vector<char> buf(65536);
        const size_t n = std::fread(buf.data(), 1, buf.size(), f);
        std::fclose(f);
        theme_game_ini_parse(buf.data(), n, &g_game_overrides);
    }
    // Set even when the file is absent or cannot be opened: having no overrides is a normal
    // result, and the disk is not asked again.
    g_game_overrides_loaded = true;
}

void theme_apply_overrides(LauncherTheme &t, const GameThemeOverrides &overrides) {
    // Tokens with a clear bit keep the theme's colour. Sizes and scanline_color are not tokens and
    // so cannot be overridden.
    for (int i = 0; i < kThemeTokenCount; ++i)
        if (overrides.override_mask & (1u << i))
            t.*(k_tokens[i].field) = overrides.override_colors[i];
}

namespace {

ImVec4 v4(const VktColor &c) { return ImVec4(c.r, c.g, c.b, c.a); }

}  // namespace

void launcher_theme_apply_style(const LauncherTheme &t) {
    // Starts from a fresh style rather than the current one, so nothing of an earlier theme
    // lingers. Changes made directly to the current style are therefore lost with the assignment
    // below.
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(t.space_lg, t.space_lg);
    style.WindowRounding = t.panel_rounding;
    style.ChildRounding = t.panel_rounding;
    style.ChildBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;
    style.FramePadding = ImVec2(t.space_md, t.space_sm);
    style.ItemSpacing = ImVec2(t.space_md, t.space_sm);
    style.FrameRounding = t.control_rounding;
    style.GrabRounding = t.control_rounding;
    ImVec4 *c = style.Colors;
    c[ImGuiCol_Text] = v4(t.text);
    c[ImGuiCol_TextDisabled] = v4(t.text_muted);
    c[ImGuiCol_WindowBg] = v4(t.background);
    c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = c[ImGuiCol_ScrollbarBg] = v4(t.panel);
    c[ImGuiCol_Border] = c[ImGuiCol_Separator] = c[ImGuiCol_ScrollbarGrab] = v4(t.border);
    c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = v4(t.control);
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonHovered] =
        c[ImGuiCol_Header] = c[ImGuiCol_HeaderHovered] = c[ImGuiCol_ScrollbarGrabHovered] =
            v4(t.control_hovered);
    c[ImGuiCol_CheckMark] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = v4(t.accent);
    c[vui::kColNavCursor] = v4(t.focus_ring);
    // Replaces the current style as a whole. The link colour has to be set afterwards, because
    // where it lives in the style this assignment would overwrite it.
    ImGui::GetStyle() = style;
    // Newer ImGui keeps the link colour in the style; 1.86 in the compat layer.
    vui::text_link_color() = v4(t.accent2);
}
