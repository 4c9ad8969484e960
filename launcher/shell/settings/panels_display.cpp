// The DISPLAY section of the settings screen: the full layout where the
// build offers richer display options (this game's rewind among them), the
// basic one otherwise, and the rows drawn here (window scale, fullscreen,
// linear filtering, the widescreen cells of this game's profile, rewind,
// run-ahead, aspect, VSync and the render-pipeline switches).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_values.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;

// False when the model has no profile or the profile has no id, so callers need no null checks of
// their own. The match is exact and case-sensitive.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Pixel width of the widest of the first n labels, or 0 when n is 0. n may be smaller than the
// array: the VSync rows pass 3 of their 4 labels to leave VRR out of the measurement.
float widest_of(const char *const *labels, int n) {
    float w = 0.0f;
    for (int i = 0; i < n; ++i) w = std::max(w, vui_text_width(labels[i]));
    return w;
}

// When the build supplies renderer ids, the list must hold at least one. Without ids the
// capability alone is enough, because draw_renderer_row then has a fallback count of two entries.
bool renderer_offered(const LauncherModel *m) {
    return m->cap_renderer && (!m->renderer_ids || m->renderer_count > 0);
}

// The wii profile hides the row whatever the model's own flag says.
bool linear_filter_offered(const LauncherModel *m) {
    return !m->linear_filtering_hidden && !profile_is(m, "wii");
}

// Hover text after the widget library's normal delay, also over a disabled
// control.
void hover(const char *text) {
    // Tests the item drawn last, so the call must directly follow its widget. The text goes
    // through "%s" so that a percent sign in it is not read as a format.
    if (vui::item_hovered_delay_normal()) ImGui::SetTooltip("%s", text);
}

// A cycle row: the label, then a button as wide as the widest value.
void cycle_row(LauncherModel *m, const LauncherTheme &theme, const char *label, const char *id,
               void (*advance)(LauncherModel *), const char *(*current)(const LauncherModel *)) {
    // The width is measured with the same two functions that drive the button, so it stays the
    // same while the value steps and the row does not shift under the pointer.
    const float w = settings_cycle_w(m, label, theme, advance, current);
    row_label_right(label, theme, w);
    char text[96];
    // ImGui hides what follows ## but hashes the whole string, so the suffix keeps apart two rows
    // that show the same value, such as "Off". The text is built before the click is handled, so a
    // new value shows on the next frame.
    std::snprintf(text, sizeof text, "%s##%s", current(m), id);
    if (ImGui::Button(text, ImVec2(w, 30.0f))) advance(m);
}

// Depth and interval stay visible while rewind is off, greyed and with their stored values kept,
// so turning it on again brings back the earlier choice.
void draw_rewind_rows(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    settings_checkbox_row(theme, "Rewind", "##rewind_enabled", &s.RewindEnabled);
    hover(
        "Preview earlier moments and continue from one (F8, or Select+R3).\nTurning rewind off "
        "clears the stored history.");
    // Read after the checkbox, so a click greys or frees the rows below in the same frame. The one
    // local decides both BeginDisabled and EndDisabled, which ImGui requires to be paired.
    const bool on = s.RewindEnabled != 0;
    if (!on) ImGui::BeginDisabled();
    cycle_row(m, theme, "Rewind buffer", "rewind_depth", launcher_model_cycle_rewind_depth,
              launcher_model_rewind_depth_label);
    hover(
        "How many local rewind snapshots to keep (50 / 100 / 150 / 200).\nKeeping more history "
        "uses "
        "more memory.\nTakes effect on the next launch.");
    cycle_row(m, theme, "Rewind interval", "rewind_interval", launcher_model_cycle_rewind_interval,
              launcher_model_rewind_interval_label);
    hover(
        "Frames between rewind snapshots (1 / 4 / 8 / 12 / 15 / 30).\nSmaller intervals give finer "
        "control when choosing a moment.\nTakes effect on the next launch.");
    if (!on) ImGui::EndDisabled();
}

// This game's own widescreen rows: the wider picture and how many cells
// of it the profile allows. The launcher reads and writes settings.ini's
// widescreen values and the game uses them, and no other view of this build
// offers them (its widescreen mod package is not offered), so the rows stay
// beside the seven the display panel otherwise shows.
void draw_widescreen_rows(LauncherModel *m, const LauncherTheme &theme) {
    // A profile that allows no cells gets neither row, and the stored settings stay as they are.
    if (!m->profile || !m->profile->widescreen_cells) return;
    LauncherSettings &s = m->settings;
    settings_checkbox_row(theme, "Widescreen", "##widescreen", &s.Widescreen);
    // Turning widescreen off hides the slider but keeps WidescreenCells for the next time.
    if (!s.Widescreen) return;
    // "16" stands in for the widest value the slider can show, so the box keeps its width from 1
    // to 16.
    const float w = settings_fit_w("Widescreen cells", theme, vui_text_width("16"), false);
    row_label_right("Widescreen cells", theme, w);
    // The slider works on a clamped copy. A stored 0 shows as 1, yet the setting is written only
    // when the user moves the slider.
    int cells = std::clamp(s.WidescreenCells, 1, 16);
    ImGui::SetNextItemWidth(w);
    // AlwaysClamp also holds numbers typed with Ctrl+click to 1..16, so the result is stored
    // without a second clamp.
    if (ImGui::SliderInt("##widescreen_cells", &cells, 1, 16, "%d", ImGuiSliderFlags_AlwaysClamp))
        s.WidescreenCells = cells;
}

// The stored codes are 1 On, 2 Off, 3 Adaptive and 4 VRR; any other value is shown as On. The full
// layout gets a combo with the modes, the basic one a plain checkbox over the same setting.
void draw_vsync_row(LauncherModel *m, const LauncherTheme &theme, bool full) {
    // A mod that forces VSync off replaces the whole row. The stored setting is not touched, so
    // the user's choice returns with the normal row.
    if (draw_vsync_overridden_row(m, theme)) return;
    LauncherSettings &s = m->settings;
    if (!full) {
        // The box is ticked for any code but 2. A click flips the stored code instead of copying
        // the box: 2 becomes 1 and everything else becomes 2. A stored 3 (Adaptive) therefore
        // shows as on, goes to 2 when unticked, and comes back as 1, not 3.
        int on = s.VSync != 2;
        if (settings_checkbox_row(theme, "VSync", "##vsync", &on)) s.VSync = s.VSync == 2 ? 1 : 2;
        hover(
            "On: the swap waits for the panel \xE2\x80\x94 no tearing.\nOff: swap immediately "
            "\xE2\x80\x94 lowest display latency, may tear.\n\nThe runtime still paces frames to "
            "the "
            "console's own rate either way, so Off does not run the game fast.");
        return;
    }
    const char *labels[] = {"Off", "On", "Adaptive", "VRR"};
    // Runs parallel to the labels: the list order is for reading, the numbers are what gets
    // stored. Picking the first row, "Off", stores 2. VRR must stay last in both arrays, because a
    // count of 3 is how it is dropped.
    const int values[] = {2, 1, 3, 4};
    const int n = m->cap_vrr ? 4 : 3;
    const float w = settings_fit_w("VSync", theme, widest_of(labels, n), true);
    row_label_right("VSync", theme, w);
    ImGui::SetNextItemWidth(w);
    // Chosen from the stored code and not from the list, so a stored 4 still reads "VRR" when the
    // display cannot offer it, with no row highlighted.
    const char *preview = s.VSync == 3   ? "Adaptive"
                          : s.VSync == 4 ? "VRR"
                          : s.VSync == 2 ? "Off"
                                         : "On";
    if (ImGui::BeginCombo("##vsync_mode", preview)) {
        for (int i = 0; i < n; ++i) {
            // The highlighted row is found by comparing text, which works because the four labels
            // differ. An unknown code previews as "On", so the "On" row is highlighted.
            if (ImGui::Selectable(labels[i], std::strcmp(preview, labels[i]) == 0)) {
                if (values[i] != 4 || m->cap_vrr) s.VSync = values[i];
            }
        }
        ImGui::EndCombo();
    }
    hover(
        "VRR: software-paced presentation for variable-refresh displays.\nOn: the swap waits for "
        "the panel \xE2\x80\x94 no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display "
        "latency, may tear.\nAdaptive: vsync while the game keeps up, immediate when it drops "
        "below the refresh rate.\n\nThe runtime still paces frames to the console's own rate "
        "either way, so Off does not run the game fast.");
}

// Rows are matched to the current renderer by label, while the setting stores the position in the
// list and lm_renderer_sync_id follows it up.
void draw_renderer_row(LauncherModel *m, const LauncherTheme &theme) {
    // How many entries to list. With ids the count is taken as it is, and 0 drops the row. With
    // labels alone a count below 1 falls back to 2, and with neither list the answer is 2. Labels
    // with a count of 3 give 3 entries; labels with a count of 0 give 2.
    int n = 2;
    if (m->renderer_ids) n = m->renderer_count;
    else if (m->renderer_labels) n = m->renderer_count < 1 ? 2 : m->renderer_count;
    if (n <= 0) return;
    float widest = 0.0f;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, vui_text_width(launcher_model_renderer_label_at(m, i)));
    const float w = settings_fit_w("Renderer", theme, widest, true);
    row_label_right("Renderer", theme, w);
    ImGui::SetNextItemWidth(w);
    const char *current = launcher_model_renderer_label(m);
    if (ImGui::BeginCombo("##renderer", current)) {
        for (int i = 0; i < n; ++i) {
            const char *label = launcher_model_renderer_label_at(m, i);
            // An entry with an empty label is left out, but i still counts it, so the stored index
            // remains a position in the full list.
            if (!label[0]) continue;
            // The pushed index gives each entry its own ImGui id even if two renderers share a
            // label.
            ImGui::PushID(i);
            if (ImGui::Selectable(label, std::strcmp(label, current) == 0)) {
                // Follows the same cases as the count above, so the limit equals n - 1: a list of
                // 3 allows indexes up to 2, the fallback pair up to 1. If the counting rules
                // change, both places must change together.
                const int limit =
                    (m->renderer_ids || (m->renderer_labels && m->renderer_count >= 1))
                        ? m->renderer_count - 1
                        : 1;
                m->settings.RendererIndex = std::min(i, limit);
                // Must come after the index is stored, since the model is all this call gets to
                // work from.
                lm_renderer_sync_id(m);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // The label is fetched again because a pick above may have just changed it. After EndCombo the
    // hover test refers to the closed combo box, not to a list entry.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", launcher_model_renderer_label(m));
}

// The list is used only when labels, values and a positive count are all present. Otherwise the
// same place in the panel holds the supersampling cycle, a different setting.
void draw_internal_resolution_row(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCValueList &r = m->internal_resolutions;
    if (!r.labels || !r.values || r.count <= 0) {
        cycle_row(m, theme, "Supersampling", "supersampling", launcher_model_cycle_supersampling,
                  launcher_model_supersampling_label);
        hover(
            "Internal-resolution SSAA.\nOffline: full software/GL supersampling.\nNetplay "
            "(OpenGL): present quality via GPU FBO;\nCPU VRAM authority stays at 1x for "
            "snaps/digests.");
        return;
    }
    float widest = 0.0f;
    // Entries with a null or empty label are skipped here and in the list below, so they neither
    // widen the box nor appear in it. Their positions still count.
    for (int i = 0; i < r.count; ++i)
        if (r.labels[i] && r.labels[i][0]) widest = std::max(widest, vui_text_width(r.labels[i]));
    const float w = settings_fit_w("Internal resolution", theme, widest, true);
    row_label_right("Internal resolution", theme, w);
    ImGui::SetNextItemWidth(w);
    // A negative index means that no list entry matches the setting. The box then stays blank and
    // no row is highlighted until the user picks one.
    const int at = launcher_model_internal_resolution_index(m);
    const char *preview = at >= 0 && r.labels[at] ? r.labels[at] : "";
    if (ImGui::BeginCombo("##internal_resolution", preview)) {
        for (int i = 0; i < r.count; ++i) {
            if (!r.labels[i] || !r.labels[i][0]) continue;
            ImGui::PushID(i);
            // Stores the entry's value, not its position, and the position is looked up again on
            // the next frame. Reordering the list therefore does not change what a saved setting
            // means.
            if (ImGui::Selectable(r.labels[i], i == at))
                m->settings.InternalResolution = r.values[i];
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    hover(
        "Renders the game at this height, not an upscale.\nCost grows with the square of the "
        "scale.\nMatch display uses your monitor's full resolution.\nApplies when the game "
        "starts.\nAuto renders at your monitor's resolution and steps down\nwhen the game would "
        "miss frames, then back up.\nNetplay: your view only; other players are unaffected.");
}

// With antialiasing offered and set to 0 the row is frozen on "Nearest". The user's own FMV filter
// setting is neither shown nor changed, so it reappears as soon as antialiasing is turned on. A
// build without the antialiasing capability always gets the normal cycle row.
void draw_fmv_filter_row(LauncherModel *m, const LauncherTheme &theme) {
    const bool hard = m->cap_antialiasing && m->settings.AntiAliasing == 0;
    if (!hard) {
        cycle_row(m, theme, "FMV filtering", "fmv_filter", launcher_model_cycle_fmv_filter,
                  launcher_model_fmv_filter_label);
        return;
    }
    // Same measurement, height and id suffix as the cycle row it replaces, so the button does not
    // jump when antialiasing changes.
    const float w = settings_cycle_w(m, "FMV filtering", theme, launcher_model_cycle_fmv_filter,
                                     launcher_model_fmv_filter_label);
    row_label_right("FMV filtering", theme, w);
    ImGui::BeginDisabled();
    ImGui::Button("Nearest##fmv_filter", ImVec2(w, 30.0f));
    ImGui::EndDisabled();
    // By default ImGui reports a disabled item as not hovered. The flag lets the user read why the
    // button is greyed.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", "Antialiasing is off, so video is presented with hard pixels.");
}

// The strength slider appears only while scanlines are on; its value is kept while they are off.
void draw_scanline_rows(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    row_label("Scanlines", theme, 0.0f);
    bool on = s.Scanlines != 0;
    if (ImGui::Checkbox("##scanlines", &on)) {
        s.Scanlines = on ? 1 : 0;
        // Ticking the box with a strength of 0 would change nothing on screen, so it starts at 50.
        // A strength chosen earlier, say 30, is left alone.
        if (on && s.ScanlineStrength == 0) s.ScanlineStrength = 50;
    }
    hover(
        "Darkens the gaps between display lines for a CRT look.\nApplied at the console's own "
        "scanline pitch; cleanest when the\nwindow is at least twice the console's line count "
        "tall.");
    if (!s.Scanlines) return;
    row_label("Scanline strength", theme, 0.0f);
    ImGui::PushID("scanline_strength");
    // A stored strength outside 1..100 is shown as 50. With 140 in the settings the slider stands
    // at 50, and 140 stays stored until the slider is moved.
    int v = s.ScanlineStrength >= 1 && s.ScanlineStrength <= 100 ? s.ScanlineStrength : 50;
    ImGui::SetNextItemWidth(150.0f);
    // This slider has no AlwaysClamp flag, so a number typed with Ctrl+click can leave the range.
    // The clamp on the way to the setting catches it: a typed 250 is stored as 100.
    if (ImGui::SliderInt("##scanline_strength", &v, 1, 100, "%d%%"))
        s.ScanlineStrength = std::clamp(v, 1, 100);
    ImGui::PopID();
}

void draw_interpolation_rows(LauncherModel *m, const LauncherTheme &theme) {
    settings_checkbox_row(theme, "Frame interpolation", "##fi", &m->settings.FrameInterpolation);
    // The presentation target has no meaning without interpolation, so its row disappears instead
    // of being greyed.
    if (!m->settings.FrameInterpolation) return;
    cycle_row(m, theme, "Presentation target", "interp_fps", launcher_model_cycle_interp_fps,
              launcher_model_interp_fps_label);
}

// The full layout shows just the pack's folder name, with the whole path as a tooltip and no way
// to change it here. The basic layout shows the path itself and a Browse button.
void draw_hd_rows(LauncherModel *m, const LauncherTheme &theme, bool full) {
    LauncherSettings &s = m->settings;
    bool on = s.HdTextures != 0;
    if (ImGui::Checkbox(full ? "HD textures" : "HD texture pack", &on)) s.HdTextures = on ? 1 : 0;
    ImGui::SameLine(0.0f, 14.0f);
    char shown[192];
    if (full) {
        // name moves past each slash or backslash and ends after the last one, so "mods/hd/Snow"
        // shows as "Snow". It points into the settings buffer and owns nothing.
        const char *name = s.HdTexturePack;
        for (const char *c = s.HdTexturePack; *c; ++c)
            if (*c == '/' || *c == '\\') name = c + 1;
        elide_left(name[0] ? name : "(none selected)", ImGui::GetContentRegionAvail().x, shown,
                   sizeof shown);
        ImGui::AlignTextToFramePadding();
        text_colored(theme.text_muted, shown);
        // Belongs to the text drawn just above, and appears only when a path is set.
        if (s.HdTexturePack[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", s.HdTexturePack);
        return;
    }
    // Leaves room for the 78-pixel Browse button and one gap. With 300 pixels left and a gap of 8
    // the path gets 214; a very narrow window still gives it 50.
    elide_left(s.HdTexturePack[0] ? s.HdTexturePack : "(not set)",
               std::max(50.0f, ImGui::GetContentRegionAvail().x - 78.0f - theme.space_sm), shown,
               sizeof shown);
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, shown);
    ImGui::SameLine();
    // Starts the button 78 pixels before the content edge, so its right side lines up with the
    // panel whatever the length of the path.
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 78.0f);
    if (ImGui::Button("Browse##hd_pack", ImVec2(78.0f, 30.0f)))
        ui_pick_folder(m, "Select HD pack folder (contains hires.txt)", [m](const char *picked) {
            // A null result leaves the pack path as it was. The callback captures the model
            // pointer alone and none of this function's locals, so it does not depend on the call
            // still running; the model itself must still exist.
            if (picked)
                copy_str(m->settings.HdTexturePack, sizeof m->settings.HdTexturePack, picked);
        });
}

// True when none of the listed optional rows can appear. panel_video_draw uses it to pick a fixed
// panel that cannot scroll, so a new capability that adds a row belongs in this list too, or its
// row could be cut off at the bottom.
bool only_simple_rows(const LauncherModel *m) {
    return !m->cap_window_size && !renderer_offered(m) && !m->cap_internal_resolution &&
           !m->cap_automatic_quality && !m->cap_antialiasing && !m->cap_texture_filter &&
           !m->cap_screen_kind && !m->cap_scanlines && !m->cap_fmv_filter &&
           !m->cap_interpolation && !m->cap_skip_fmv && !m->cap_rewind &&
           !(m->aspect_names && m->aspect_name_count > 0) && m->aspect_bits == 0 &&
           !m->cap_shader && !m->cap_scaling_filter && !m->cap_affine_smoothing &&
           !m->cap_frame_blend && !m->cap_vsync && !m->cap_run_ahead &&
           m->display_layout_count <= 0 && !m->cap_integer_scaling && !m->cap_hd_textures;
}

}  // namespace

// Returns true just in the frame of the click. Any nonzero value shows as ticked and is normalised
// to 0 or 1 when toggled, so a stored 5 stays 5 until then. The id should begin with ##, or the
// box would draw it as a second label.
bool settings_checkbox_row(const LauncherTheme &theme, const char *label, const char *id,
                           int *value) {
    // An ImGui checkbox is a square of one frame height, so that is the width to reserve on the
    // right.
    row_label_right(label, theme, ImGui::GetFrameHeight());
    bool on = *value != 0;
    if (!ImGui::Checkbox(id, &on)) return false;
    *value = on ? 1 : 0;
    return true;
}

// Works on an index. One outside 0..count-1 gives a blank box and is left unchanged until a row is
// picked. Picking the row already selected also returns true. The labels serve as ImGui ids and so
// must differ from each other.
bool settings_combo_row(const LauncherTheme &theme, const char *label, const char *id,
                        const char *const *labels, int count, int *current) {
    const float w = settings_fit_w(label, theme, widest_of(labels, count), true);
    row_label_right(label, theme, w);
    ImGui::SetNextItemWidth(w);
    const char *preview = *current >= 0 && *current < count ? labels[*current] : "";
    bool changed = false;
    if (ImGui::BeginCombo(id, preview)) {
        for (int i = 0; i < count; ++i) {
            if (ImGui::Selectable(labels[i], i == *current)) {
                *current = i;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

// In windowed mode this row writes the setting on each frame, not just on a pick. In the two
// fullscreen modes it is greyed and leaves the setting alone.
void row_window_scale(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    static const char *const kScales[] = {"1x", "2x", "3x", "4x", "5x", "6x"};
    // Read once at the top so that BeginDisabled and EndDisabled agree. The fullscreen row is
    // drawn after this one, so a change made there greys this row from the next frame.
    const bool windowed = s.Fullscreen == 0;
    if (!windowed) ImGui::BeginDisabled();
    const float w = settings_fit_w("Window scale", theme, widest_of(kScales, 6), true);
    row_label_right("Window scale", theme, w);
    ImGui::SetNextItemWidth(w);
    // Below 2 reads as "1x", 2 to 6 map to index scale - 1 (3 gives "3x"), and anything larger
    // shows blank.
    const char *preview = s.WindowScale < 2    ? "1x"
                          : s.WindowScale <= 6 ? kScales[s.WindowScale - 1]
                                               : "";
    int chosen = std::max(s.WindowScale, 1);
    if (ImGui::BeginCombo("##window_scale", preview)) {
        for (int i = 0; i < 6; ++i)
            if (ImGui::Selectable(kScales[i], chosen == i + 1)) chosen = i + 1;
        ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", "Window scale applies to windowed mode only.");
    // Returns before the write below, so the scale saved for windowed mode survives a stay in
    // fullscreen.
    if (!windowed) {
        ImGui::EndDisabled();
        return;
    }
    // Also repairs a stored value that is out of range simply by drawing the row: 9 becomes 6, 0
    // becomes 1.
    s.WindowScale = std::clamp(chosen, 1, 6);
}

void row_fullscreen(LauncherModel *m, const LauncherTheme &theme) {
    static const char *const kModes[] = {"Off", "Borderless", "Exclusive"};
    // The combo gets a clamped copy, so a stored 7 shows as "Exclusive" but is rewritten only when
    // the user picks a mode.
    int mode = std::clamp(m->settings.Fullscreen, 0, 2);
    if (settings_combo_row(theme, "Fullscreen", "##fullscreen", kModes, 3, &mode))
        m->settings.Fullscreen = std::clamp(mode, 0, 2);
}

// The list index is the number of frames itself: 0 is off, 2 is "2 frames".
void row_run_ahead(LauncherModel *m, const LauncherTheme &theme) {
    static const char *const kFrames[] = {"Off", "1 frame", "2 frames", "3 frames", "4 frames"};
    int v = m->settings.RunAhead;
    const float w = settings_fit_w("Run-ahead", theme, widest_of(kFrames, 5), true);
    row_label_right("Run-ahead", theme, w);
    ImGui::SetNextItemWidth(w);
    if (ImGui::BeginCombo("##run_ahead", v >= 0 && v <= 4 ? kFrames[v] : "")) {
        for (int i = 0; i < 5; ++i)
            if (ImGui::Selectable(kFrames[i], v == i)) v = i;
        ImGui::EndCombo();
    }
    hover(
        "Emulate ahead and show a frame from the future, so\nthe game's own input lag is hidden. "
        "Each frame of depth\ncosts one extra emulated frame -- start at 1.\n\nLocal only: the "
        "runtime turns it off during netplay,\nwhere a peer's input cannot be predicted.");
    // Runs on each draw, so a stored 9 becomes 4 without a pick. Without the capability the
    // setting is left exactly as it was.
    if (m->cap_run_ahead) m->settings.RunAhead = std::clamp(v, 0, 4);
}

// The choices come either from a list of names or from a set of bits. With neither, the row is not
// drawn.
void draw_aspect_row(LauncherModel *m, const LauncherTheme &theme) {
    const bool list = m->aspect_names && m->aspect_name_count > 0;
    if (!list && m->aspect_bits == 0) return;
    const char *label = m->aspect_label && m->aspect_label[0] ? m->aspect_label : "Aspect ratio";
    const float widest =
        settings_cycle_widest(m, launcher_model_cycle_aspect, launcher_model_aspect_label);
    const float c = settings_fit_w(label, theme, widest, false);
    const bool experimental = m->aspect_row_flag;
    // The space reserved on the right covers the button, the 8-pixel gap and the tag, so the tag
    // ends at the panel edge. A 100-pixel button with a 90-pixel tag reserves 198.
    row_label_right(label, theme, experimental ? c + 8.0f + vui_text_width("EXPERIMENTAL") : c);
    // The button's text is the current aspect label with no id suffix. The pushed id keeps it from
    // clashing with another button that shows the same text.
    ImGui::PushID("aspect_ratio");
    if (ImGui::Button(launcher_model_aspect_label(m), ImVec2(c, 30.0f)))
        launcher_model_cycle_aspect(m);
    if (experimental) {
        ImGui::SameLine(0.0f, 8.0f);
        ImGui::AlignTextToFramePadding();
        text_colored(theme.warn, "EXPERIMENTAL");
    }
    if (m->aspect_help && m->aspect_help[0] && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", m->aspect_help);
    ImGui::PopID();
}

// Returns true when it has drawn the row, which tells draw_vsync_row to draw nothing more. A null
// name means that no mod overrides VSync.
bool draw_vsync_overridden_row(LauncherModel *m, const LauncherTheme &theme) {
    const char *by = launcher_model_vsync_forced_off_by(m);
    if (!by) return false;
    const char *labels[] = {"Off", "On", "Adaptive", "VRR"};
    // Text width, padding on both sides and one frame height for the combo's arrow, measured over
    // the same labels as the normal combo.
    const float w = widest_of(labels, m->cap_vrr ? 4 : 3) +
                    2.0f * ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight();
    row_label_right("VSync", theme, w);
    ImGui::SetNextItemWidth(w);
    ImGui::BeginDisabled();
    // A disabled combo cannot be opened, so it serves as a fixed "Off" display. EndCombo may be
    // called only when BeginCombo returned true, hence the if.
    if (ImGui::BeginCombo("##vsync_overridden", "Off")) ImGui::EndCombo();
    ImGui::EndDisabled();
    std::string text = "Off while this mod is on: ";
    text += by;
    // The text contains a mod's name of unknown length, so it wraps at the panel edge instead of
    // running past it.
    ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMax().x);
    text_colored(theme.text_muted, text.c_str());
    ImGui::PopTextWrapPos();
    return true;
}

// These switches apply to renderer index 1 only. The full layout draws them after the renderer
// row, so picking that renderer brings them up in the same frame.
void draw_render_pipeline_controls(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->cap_render_pipeline || m->settings.RendererIndex != 1) return;
    LauncherSettings &s = m->settings;
    settings_checkbox_row(theme, "Render thread", "##render_thread", &s.RenderThread);
    hover(
        "Draws on a separate thread so the game keeps running while a frame renders.\nTurn off if "
        "you see stutter or glitches. Applies at next launch.");
    // The two switches below depend on the render thread. While it is off they are greyed but keep
    // their stored values.
    const bool on = s.RenderThread != 0;
    if (!on) ImGui::BeginDisabled();
    settings_checkbox_row(theme, "Present thread", "##present_thread", &s.PresentThread);
    // Uses its own hover test so that the help can be read while the row is greyed, which is when
    // "Needs Render thread" matters.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s",
                          "Shows finished frames from another thread so waiting for the display "
                          "never stalls drawing.\nNeeds Render thread. Applies at next launch.");
    if (!m->render_pipeline_flag) {
        settings_checkbox_row(theme, "Smooth motion", "##frame_generation", &s.SmoothMotion);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("%s",
                              "Adds extra in-between frames up to your display's refresh rate, "
                              "made from the camera.\nAdds up to one frame of delay. Needs Render "
                              "thread. Applies at next launch.");
    }
    if (!on) ImGui::EndDisabled();
}

// Chooses between the two layouts. The capabilities tested are those whose rows exist only in the
// full layout, so a new row drawn only there must be added here, or it would not show without
// another of them. Others, such as VSync, HD textures or frame blending, have a row in the basic
// layout as well. A null model gives false.
bool any_deep_display(LauncherModel *m) {
    return m && (m->cap_window_size || renderer_offered(m) || m->cap_internal_resolution ||
                 m->cap_automatic_quality || m->cap_antialiasing || m->cap_texture_filter ||
                 m->cap_screen_kind || m->cap_scanlines || m->cap_fmv_filter ||
                 m->cap_interpolation || m->cap_skip_fmv || m->cap_rewind);
}

void draw_display_controls(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("DISPLAY");
    ImGui::Spacing();
    LauncherSettings &s = m->settings;
    // For the ps2 profile the fullscreen row is the whole section; no capability is looked at.
    if (profile_is(m, "ps2")) {
        row_fullscreen(m, theme);
        return;
    }
    if (any_deep_display(m)) {
        // A build that can set an exact window size gets that row in place of the 1x to 6x scale,
        // not next to it.
        if (m->cap_window_size)
            cycle_row(m, theme, "Window size", "window_size", launcher_model_cycle_window_size,
                      launcher_model_window_size_label);
        else row_window_scale(m, theme);
        if (m->cap_integer_scaling)
            settings_checkbox_row(theme, "Integer scaling", "##intscale", &s.IntegerScaling);
        if (renderer_offered(m)) draw_renderer_row(m, theme);
        draw_render_pipeline_controls(m, theme);
        if (m->cap_automatic_quality) {
            settings_checkbox_row(theme, "Automatic quality", "##automatic_quality",
                                  &s.AutomaticQuality);
            ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMax().x);
            text_colored(theme.text_muted,
                         "When enabled, resolution and SSAA are targets. The game may lower them "
                         "to keep up. Gameplay Graphics settings show the current quality.");
            ImGui::PopTextWrapPos();
        }
        if (m->cap_internal_resolution) draw_internal_resolution_row(m, theme);
        row_fullscreen(m, theme);
        if (m->display_layout_count > 0)
            cycle_row(m, theme, "Screen layout", "screen_layout",
                      launcher_model_cycle_display_layout, launcher_model_display_layout_label);
        draw_aspect_row(m, theme);
        // At most one filter row is drawn: the scaling filter wins over texture filtering, which
        // wins over the plain linear switch.
        if (m->cap_scaling_filter)
            cycle_row(m, theme, "Scaling filter", "scaling_filter",
                      launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label);
        else if (m->cap_texture_filter)
            cycle_row(m, theme, "Texture filtering", "texture_filter",
                      launcher_model_toggle_texture_filter, launcher_model_texture_filter_label);
        else if (linear_filter_offered(m))
            settings_checkbox_row(theme, "Linear filtering", "##filter", &s.LinearFiltering);
        draw_widescreen_rows(m, theme);
        if (m->cap_frame_blend) {
            settings_checkbox_row(theme, "Frame blending", "##frame_blend", &s.FrameBlend);
            hover(
                "Average each frame with the previous one.\nSteadies alternate-frame flicker "
                "transparency\n(thrusters, explosions) as a CRT would; costs a\nlittle motion "
                "ghosting.");
        }
        if (m->cap_antialiasing)
            cycle_row(m, theme, "Antialiasing", "antialiasing", launcher_model_cycle_aa,
                      launcher_model_aa_label);
        // Drawn after the antialiasing row so that it sees this frame's value and freezes or frees
        // at once.
        if (m->cap_fmv_filter) draw_fmv_filter_row(m, theme);
        if (m->cap_affine_smoothing)
            settings_checkbox_row(theme, "Affine background smoothing", "##affine_filter",
                                  &s.AffineSmoothing);
        draw_shader_row(m, theme);
        if (m->cap_screen_kind)
            cycle_row(m, theme, "Screen model", "screen_model", launcher_model_cycle_screen_kind,
                      launcher_model_screen_kind_label);
        if (m->cap_scanlines) draw_scanline_rows(m, theme);
        // Where a renderer can be chosen, index 0 gets no interpolation rows. Without that
        // capability RendererIndex is ignored and the rows appear.
        if (m->cap_interpolation && (!m->cap_renderer || s.RendererIndex != 0))
            draw_interpolation_rows(m, theme);
        if (m->cap_vsync) draw_vsync_row(m, theme, true);
        if (m->cap_skip_fmv) settings_checkbox_row(theme, "Skip FMVs", "##skipfmv", &s.SkipFmvs);
        if (m->cap_rewind) draw_rewind_rows(m, theme);
        if (m->cap_run_ahead) row_run_ahead(m, theme);
        if (m->cap_hd_textures) draw_hd_rows(m, theme, true);
        return;
    }
    // The basic layout. It needs no texture filter test, because that capability alone would have
    // selected the full layout above.
    row_window_scale(m, theme);
    draw_render_pipeline_controls(m, theme);
    row_fullscreen(m, theme);
    if (m->display_layout_count > 0)
        cycle_row(m, theme, "Screen layout", "screen_layout", launcher_model_cycle_display_layout,
                  launcher_model_display_layout_label);
    draw_aspect_row(m, theme);
    if (m->cap_integer_scaling)
        settings_checkbox_row(theme, "Integer scaling", "##intscale", &s.IntegerScaling);
    if (m->cap_scaling_filter)
        cycle_row(m, theme, "Scaling filter", "scaling_filter", launcher_model_cycle_scaling_filter,
                  launcher_model_scaling_filter_label);
    else if (linear_filter_offered(m))
        settings_checkbox_row(theme, "Linear filtering", "##filter", &s.LinearFiltering);
    draw_widescreen_rows(m, theme);
    if (m->cap_affine_smoothing)
        settings_checkbox_row(theme, "Affine background smoothing", "##affine_filter",
                              &s.AffineSmoothing);
    if (m->cap_frame_blend)
        settings_checkbox_row(theme, "Frame blending", "##frame_blend", &s.FrameBlend);
    if (m->cap_run_ahead) row_run_ahead(m, theme);
    if (m->cap_vsync) draw_vsync_row(m, theme, false);
    draw_shader_row(m, theme);
    if (m->cap_hd_textures) draw_hd_rows(m, theme, false);
}

// Only a simple section in a two-column screen takes all the height left, with scrolling turned
// off. In the other cases the panel grows with its rows, so a long list is not cut.
void panel_video_draw(LauncherModel *m, const LauncherTheme &theme) {
    const bool fill = only_simple_rows(m) && g_settings_two_col;
    if (fill)
        vui::begin_child("disp", ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders,
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    else
        vui::begin_child("disp", ImVec2(0.0f, 0.0f),
                         vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    draw_display_controls(m, theme);
    // ImGui requires the end call for a child window whatever the begin call returned, so nothing
    // between the two may return early.
    vui::end_child();
}
