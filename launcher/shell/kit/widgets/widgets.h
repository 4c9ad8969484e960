// The launcher's own widgets: player tab rows, the call-to-action button,
// tracked section headings, fitted images, settings row labels, transparent
// containers and text shortened at the left. They draw with ImGui's current
// window and take their colours from a theme (given, or g_th).
#pragma once

#include "launcher/shell/kit/pictures/textures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/theme.h"

#include <cstddef>

struct LauncherModel;

struct VuiPlayerTabsLook {
    unsigned tab_fill;
    unsigned tab_fill_hovered;
    unsigned tab_fill_selected;
    unsigned tab_outline_selected;
    unsigned label_color;
    unsigned label_color_selected;
    unsigned selection_bar_color;
    unsigned icon_on_color;
    unsigned icon_off_color;
    float tab_height;
    float tab_gap;
    float tab_rounding;
};

struct VuiTabIcon {
    int icon_kind;  // 0 status dot, 1 none, 2 pad glyph, other: a dot's space
};

// Packed ImGui colour of a theme colour with the style alpha applied.
unsigned vui_color(const VktColor &c);

VuiPlayerTabsLook dash_tabs_look(const LauncherTheme &theme);
int vui_tab_rows(const char *id, int count, int selected, const char *const *labels,
                 const bool *tab_active, float width, const VuiPlayerTabsLook &look,
                 int max_columns, int step, const VuiTabIcon *icons, const unsigned *dot_colors);
bool neon_cta(const char *id, const char *label, ImVec2 size, bool enabled, bool play_glyph);
void eyebrow_tracked(const char *text);
void image_fit(const LauncherTexture &texture, float max_w, float max_h);
void image_fit_centered(const LauncherTexture &texture, float max_w, float max_h, float avail_w);
void row_label(const char *label, const LauncherTheme &theme);
bool begin_container(const char *id, ImVec2 size, int child_flags, int window_flags);
bool begin_container(const char *id, ImVec2 size);
// Ends a begin_container child.
void end_container();
void elide_left(const char *text, float max_width, char *out, size_t out_size);
bool is_ps2_host(const LauncherModel *model);

// Text width with the current font, rounded up to whole pixels.
float vui_text_width(const char *text, const char *end = nullptr);
