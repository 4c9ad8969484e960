/*
 * Lays out settings rows, a label on the left and a control on the right, and works out how wide
 * the control should be. A caller gets a width from settings_fit_w or settings_cycle_w while the
 * cursor is still at the row's start, then passes it to row_label_right, which draws the label and
 * leaves the cursor where the control goes. Both steps read the same compact flag and the same
 * right edge, so they must agree within a row. The audio buffer slider at the end maps
 * milliseconds to slider steps and back.
 */
#include "launcher/shell/kit/widgets/settings_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"

// Switches row_label_right and settings_fit_w to a fixed label column. It must not change between
// the two calls for one row, or width and position no longer match.
bool g_psx_compact_settings = false;

namespace {

struct LabelHelp {
    const char *label;
    const char *help;
};

constexpr LabelHelp kLabelHelp[] = {
    {"Volume", "Adjust output volume without changing game speed."},
    {"Sample rate", "Choose the host audio output sample rate; game speed is unchanged."},
    {"High-quality SPU",
     "Enhanced audio processing where supported; audible differences can be subtle."},
    {"VSync",
     "Synchronize presentation with the display to reduce tearing. This does not increase game "
     "simulation speed."},
    {"Renderer",
     "Choose the graphics backend. OpenGL is needed for external texture replacements."},
    {"Internal resolution",
     "Choose the resolution used to draw the game; higher settings require more GPU work."},
    {"Dynamic resolution", "Allow internal resolution to decrease when the GPU cannot keep up."},
    {"Lowest resolution", "Lowest resolution permitted by dynamic resolution."},
    {"Antialiasing", "Smooth polygon edges; higher quality can require more GPU work."},
    {"FMV filtering",
     "Choose how original video frames are scaled. This does not add video detail."},
    {"Language",
     "Select the launcher interface language. The game's own language may be selected "
     "separately."},
};

// The cycle measurements run on this copy, never on the model itself.
LauncherModel s_cycle_probe;
// Labels met during one cycle measurement. This buffer and the probe are shared, so the callbacks
// must not start another measurement.
char s_seen[64][64];

// A negative space_md selects ImGui's own item spacing; zero is kept as a real gap of zero.
float column_gap(const LauncherTheme &t) {
    return t.space_md < 0.0f ? ImGui::GetStyle().ItemSpacing.x : t.space_md;
}

// The right edge of the row: the current table cell or column, else the
// window's content region.
float row_right_edge() {
    // WorkRect is in screen space, so the window position is taken off and the scroll added to
    // match GetCursorPosX. With a right edge at 700, a window at 100 and no scroll, the result is
    // 600.
    ImGuiWindow *w = ImGui::GetCurrentWindow();
    if (ImGui::GetCurrentTable() || w->DC.CurrentColumns)
        return w->WorkRect.Max.x - w->Pos.x + w->Scroll.x;
    return ImGui::GetWindowContentRegionMax().x;
}

float available() { return row_right_edge() - ImGui::GetCursorPosX(); }

}  // namespace

// The match is exact and case-sensitive, so rewording a label in a row without changing the table
// drops its tooltip.
const char *settings_label_help(const char *label) {
    if (!label) return nullptr;
    for (const LabelHelp &h : kLabelHelp)
        if (std::strcmp(h.label, label) == 0) return h.help;
    return nullptr;
}

void row_label(const char *label, const LauncherTheme &theme, float label_width) {
    const float start = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    views_detail::text_colored(theme.text_muted, label ? label : "");
    // The cursor is set, not SameLine(x): inside a table cell SameLine's x
    // counts from the column, the cursor from the window.
    if (label_width > 0.0f) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::SetCursorPosX(start + label_width);
    } else {
        ImGui::SameLine(0.0f, column_gap(theme));
    }
}

void row_label_right(const char *label, const LauncherTheme &theme, float control_width) {
    const char *text = label ? label : "";
    if (g_psx_compact_settings) {
        const float start = ImGui::GetCursorPosX();
        const float y = ImGui::GetCursorPosY();
        // The label column takes 48% of the row up to 190: a row of 300 gives 144, a row of 500
        // gives 190. settings_fit_w repeats this formula, so change both together.
        const float column = std::min(0.48f * available(), 190.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::PushTextWrapPos(start + column - theme.space_sm);
        views_detail::text_colored(theme.text_muted, text);
        ImGui::PopTextWrapPos();
        ImGui::SameLine();
        ImGui::SetCursorPos(ImVec2(start + column, y));
        return;
    }
    ImGui::AlignTextToFramePadding();
    views_detail::text_colored(theme.text_muted, text);
    const char *help = settings_label_help(label);
    if (help && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", help);
    ImGui::SameLine(0.0f, 0.0f);
    const float after = ImGui::GetCursorPosX() + column_gap(theme);
    // The control sits flush right unless that would cover the label; then it starts one gap after
    // the text.
    ImGui::SetCursorPosX(std::max(after, row_right_edge() - control_width));
}

// In the compact layout the control gets what the label column leaves, at most 230: a row of 300
// leaves 156. Otherwise the content plus padding is raised to at least 150, then cut to the room
// beside the label. With 270 of room, a wanted 300 becomes 270; with 140 of room, the result stays
// at 150.
float settings_fit_w(const char *label, const LauncherTheme &theme, float content_width,
                     bool add_frame_height) {
    const float avail = available();
    if (g_psx_compact_settings) return std::min(avail - std::min(0.48f * avail, 190.0f), 230.0f);
    float wanted = content_width + 2.0f * ImGui::GetStyle().FramePadding.x;
    if (add_frame_height) wanted += ImGui::GetFrameHeight();
    wanted = std::max(wanted, 150.0f);
    const float room = avail - vui_text_width(label ? label : "") - column_gap(theme);
    if (wanted <= room) return wanted;
    return room > 150.0f ? room : 150.0f;
}

// Steps the copy through its choices and keeps the widest label. The model must not be null, and
// advance must change only the struct it is given, or measuring would alter live settings.
float settings_cycle_widest(const LauncherModel *model, void (*advance)(LauncherModel *),
                            const char *(*current_label)(const LauncherModel *)) {
    std::memcpy(static_cast<void *>(&s_cycle_probe), model, sizeof s_cycle_probe);
    float widest = 0.0f;
    int seen = 0;
    for (int i = 0; i < 64; ++i) {
        const char *text = current_label(&s_cycle_probe);
        if (!text) text = "";
        bool repeat = false;
        // Comparing with every earlier label, not just the first, also ends a cycle that never
        // returns to its start: A, B, C, B stops at the second B. The limit of 64 passes keeps
        // seen within s_seen.
        for (int k = 0; k < seen && !repeat; ++k) repeat = std::strncmp(s_seen[k], text, 63) == 0;
        if (repeat) break;
        copy_str(s_seen[seen++], sizeof s_seen[0], text);
        widest = std::max(widest, vui_text_width(s_seen[seen - 1]));
        advance(&s_cycle_probe);
    }
    return widest;
}

float settings_cycle_w(const LauncherModel *model, const char *label, const LauncherTheme &theme,
                       void (*advance)(LauncherModel *),
                       const char *(*current_label)(const LauncherModel *)) {
    if (!model) return settings_fit_w(label, theme, 0.0f, false);
    return settings_fit_w(label, theme, settings_cycle_widest(model, advance, current_label),
                          false);
}

// Callback form of the width measurement: user points to a float the caller has set beforehand,
// usually to 0, which grows to the widest label.
void settings_measure_label(const char *label, void *user) {
    float *widest = static_cast<float *>(user);
    *widest = std::max(*widest, vui_text_width(label ? label : ""));
}

// Integer division rounds down to a 5 ms step, so 70 and 73 both give 10, and 180 gives 32.
int audio_buffer_position(int ms) {
    if (ms < 20) return 0;
    if (ms > 180) return 32;
    return (ms - 20) / 5;
}

const char *audio_buffer_band(int ms) {
    // The exact test for 20 must come first, as the next one would also catch it.
    if (ms == 20) return "Experimental / Unstable";
    if (ms < 70) return "Experimental";
    if (ms == 70) return "Recommended";
    return "More reserve";
}

bool draw_audio_buffer_slider(const char *id, int *ms) {
    int position = audio_buffer_position(*ms);
    char text[96];
    // SliderInt takes this text as its format, so a band name must not contain a percent sign. It
    // shows the stored value, so 73 reads as 73 until the slider is moved and snaps it to a step.
    std::snprintf(text, sizeof text, "%d ms - %s", *ms, audio_buffer_band(*ms));
    ImGui::PushID(id);
    bool changed = false;
    if (ImGui::SliderInt(id, &position, 0, 32, text,
                         ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput)) {
        *ms = 20 + 5 * position;
        changed = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "20-180 ms target in 5 ms steps. Next game start only. 70 ms: "
                          "Recommended/default. Below 70 ms: Experimental; 20 ms: unstable. Above "
                          "70 ms: more buffer reserve. This is not measured speaker latency.");
    // Reports a change even when the value is already 70.
    if (ImGui::SmallButton("Reset to Defaults")) {
        *ms = 70;
        changed = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "Reset Audio Buffer to 70 ms. Applies at the next game start; other "
                          "settings are unchanged.");
    ImGui::PopID();
    return changed;
}
