// Launcher themes: sixteen named colours, scan-line colour, size metrics and
// background style, one constructor per console family, chosen by id, with
// colour overrides from theme_game.ini in the assets folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct VktColor {
    float r, g, b, a;
};

struct LauncherTheme {
    VktColor background;
    VktColor background2;
    VktColor panel;
    VktColor panel_hovered;
    VktColor control;
    VktColor control_hovered;
    VktColor border;
    VktColor accent;
    VktColor accent_dim;
    VktColor accent_text;
    VktColor accent2;
    VktColor text;
    VktColor text_muted;
    VktColor good;
    VktColor warn;
    VktColor focus_ring;
    VktColor scanline_color;
    float space_xs;
    float space_sm;
    float space_md;
    float space_lg;
    float control_rounding;
    float panel_rounding;
    float extra_size_1;
    float font_size;
    float extra_size_2;
    float extra_size_3;
    float focus_ring_width;
    int32_t bg_style;
    int32_t scanlines;
};

struct ThemeToken {
    const char *name;
    VktColor LauncherTheme::*field;
};
inline constexpr int kThemeTokenCount = 16;
extern const ThemeToken k_tokens[kThemeTokenCount];

struct GameThemeOverrides {
    uint32_t override_mask;
    VktColor override_colors[kThemeTokenCount];
};
extern GameThemeOverrides g_game_overrides;
extern bool g_game_overrides_loaded;

// The active theme, published by the frame loop before anything is drawn.
extern const LauncherTheme *g_th;

void launcher_theme_default(LauncherTheme &t);
void launcher_theme_genesis(LauncherTheme &t);
void launcher_theme_psx(LauncherTheme &t);
void launcher_theme_ps2(LauncherTheme &t);
void launcher_theme_psp(LauncherTheme &t);
void launcher_theme_n64(LauncherTheme &t);
void launcher_theme_nes(LauncherTheme &t);
void launcher_theme_gb(LauncherTheme &t);
void launcher_theme_gbc(LauncherTheme &t);
void launcher_theme_gba(LauncherTheme &t);
void launcher_theme_nds(LauncherTheme &t);
void launcher_theme_vb(LauncherTheme &t);
void launcher_theme_saturn(LauncherTheme &t);
void launcher_theme_dreamcast(LauncherTheme &t);
void launcher_theme_gamecube(LauncherTheme &t);
void launcher_theme_xbox(LauncherTheme &t);
void launcher_theme_cdi(LauncherTheme &t);

LauncherTheme &launcher_theme_by_name(LauncherTheme &out, const char *id);

// Parses theme_game.ini text (at most the first 65,536 bytes count) into
// `out`, clearing it first; bad lines are reported on stderr and skipped.
void theme_game_ini_parse(const char *text, size_t size, GameThemeOverrides *out);
// Reads "<assets>/theme_game.ini" into g_game_overrides once per process;
// nothing (and the flag stays clear) when the assets folder cannot be
// resolved.
void theme_game_overrides_load(const char *assets_dir);
// Replaces every overridden colour of `t`.
void theme_apply_overrides(LauncherTheme &t, const GameThemeOverrides &overrides);

// Builds the ImGui style for the theme (ImGui's dark defaults plus the
// theme's sizes and colours) and makes it current. Needs an ImGui context.
void launcher_theme_apply_style(const LauncherTheme &t);
