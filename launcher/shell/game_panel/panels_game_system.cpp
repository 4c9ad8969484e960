// The game panel's system-media block: for builds that start from console
// system media the user owns (a NAND backup, an extracted system folder or
// a standalone game file that needs the console's common key) instead of a
// game image. Every chosen file goes to the model's background preparation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"

namespace {

using views_detail::hint_when_hovered;
using views_detail::text_colored;

// Null and empty text both give way to the fallback. The result is one of the two pointers, not a
// copy, so it lives only as long as the text passed in.
const char *text_or(const char *text, const char *fallback) {
    return (text && text[0]) ? text : fallback;
}

bool wad_mode(const LauncherModel *m) { return m->system_media_flag; }

// The option sits behind a pointer and is read afresh on each call, so a change shows on the next
// frame; a null pointer keeps the original-data parts hidden. Callers check m->system_media first,
// since it is dereferenced here.
bool show_original(const LauncherModel *m) {
    const int *v = m->system_media->show_original_options;
    return v && *v != 0;
}

// The report hook counts only together with prepare_on_select; either of the other two is enough
// alone. A false result greys out the import buttons in both modes.
bool prepare_configured(const LauncherModel *m) {
    return m->hooks.prepare_image || m->hooks.prepare_image_progress ||
           (m->prepare_on_select && m->hooks.prepare_image_report);
}

bool image_accepted(const LauncherModel *m) {
    return m->has_image && m->verdict == kVerdictAccepted;
}

// Wrap position 0 wraps at the window's content edge. The text is drawn unformatted, so a percent
// sign in a path is printed as it is.
void wrapped(const char *text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopTextWrapPos();
}

void help_mark(const char *hint) {
    ImGui::SameLine();
    ImGui::BeginDisabled();
    ImGui::TextUnformatted("(?)");
    ImGui::EndDisabled();
    hint_when_hovered(hint);
}

bool wide_button(const char *label, float width) {
    return ImGui::Button(label, ImVec2(width, 34.0f));
}

ImU32 rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

// Sizes are fractions of the final width and height, so the picture scales as one. At width 300 it
// is 192 by 120, with gaps of 4.8, tiles of 42 by 26.4 and the last row ending 93.6 down, above
// the buttons centred at 108.
void draw_system_menu_placeholder(float width) {
    float radius = 0.0f;
    const ImVec2 size = system_menu_placeholder_size(width, &radius);
    const float w = size.x, h = size.y;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - w) / 2.0f);
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    // A radius below half a pixel becomes a square corner: at w = 20 the tile radius of 0.36 turns
    // into 0.
    auto r_or_square = [](float r) { return r < 0.5f ? 0.0f : r; };
    const ImU32 edge = rgb(54, 183, 221), light = rgb(239, 246, 249);
    dl->AddRectFilled(o, ImVec2(o.x + w, o.y + h), rgb(207, 221, 228), r_or_square(radius));
    const float g = 0.025f * w;
    const float tw = (w - 5.0f * g) / 4.0f, th = 0.22f * h;
    const float tile_r = r_or_square(0.018f * w), inner_r = r_or_square(0.015f * w);
    const float line = std::max(0.003f * w, 1.0f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const ImVec2 a(o.x + g + static_cast<float>(c) * (tw + g),
                           o.y + g + static_cast<float>(r) * (th + g));
            const ImVec2 z(a.x + tw, a.y + th);
            dl->AddRectFilled(a, z, light, tile_r);
            dl->AddRect(a, z, edge, tile_r, 0, line);
            if (r == 0 && c == 0) {
                const ImVec2 centre((a.x + z.x) / 2.0f, (a.y + z.y) / 2.0f);
                if (0.31f * th >= 0.5f)
                    dl->AddCircle(centre, 0.31f * th, edge, 24, std::max(0.005f * w, 1.0f));
                if (0.08f * th >= 0.5f) dl->AddCircleFilled(centre, 0.08f * th, edge, 16);
                continue;
            }
            // The block is inset by 20% at the sides and 28% above and below. Its colour brightens
            // with column and row and tops out at (186, 210, 232), still within a byte.
            dl->AddRectFilled(ImVec2(a.x + 0.2f * tw, a.y + 0.28f * th),
                              ImVec2(z.x - 0.2f * tw, z.y - 0.28f * th),
                              rgb(126 + 20 * c, 180 + 15 * r, 208 + 8 * c), inner_r);
        }
    }
    const ImVec2 button(o.x + 0.08f * w, o.y + 0.9f * h);
    if (0.045f * h >= 0.5f) {
        dl->AddCircleFilled(button, 0.045f * h, light, 24);
        dl->AddCircle(button, 0.045f * h, edge, 24, 0.003f * w);
    }
    dl->AddRectFilled(ImVec2(o.x + 0.76f * w, o.y + 0.87f * h),
                      ImVec2(o.x + 0.94f * w, o.y + 0.93f * h), light, inner_r);
    // Draw-list calls do not move the layout cursor, so the dummy item claims the area and later
    // widgets land below it.
    ImGui::Dummy(size);
}

// The file-name part of a path, whole path on hover.
void path_line(const char *path) {
    wrapped(path_file_name(path));
    hint_when_hovered(path);
}

// Takes a key file from the picker or from system_media_key_chosen. The host's setter judges the
// path if there is one, otherwise the path is copied into the host's buffer; the model is told
// only after either has succeeded. A null path or a running job changes nothing.
void key_completion(LauncherModel *m, const char *path) {
    if (!path || !m || m->job_busy) return;
    const RecompLauncherCSystemMedia *sm = m->system_media;
    if (!sm || !sm->key_path_buffer) return;
    // Cleared before the new attempt, so an earlier rejection does not stay on screen beside a key
    // that is now accepted.
    m->system_media_key_error[0] = 0;
    if (sm->set_key_path) {
        const int ok =
            sm->set_key_path(path, m->system_media_key_error, sizeof m->system_media_key_error);
        m->system_media_key_error[sizeof m->system_media_key_error - 1] = 0;
        if (ok == 0) return;
    } else {
        // The terminator needs a byte too: a buffer of 256 takes at most 255 characters, and a
        // size of 0 takes nothing.
        if (std::strlen(path) >= sm->key_path_buffer_size) return;
        std::memcpy(sm->key_path_buffer, path, std::strlen(path) + 1);
    }
    launcher_model_set_system_media_key_path(m);
}

void prepare_completion(LauncherModel *m, const char *path) {
    if (path) launcher_model_start_prepare_disc(m, path);
}

void details_node(LauncherModel *m) {
    if (ImGui::TreeNodeEx("System file details", ImGuiTreeNodeFlags_NoAutoOpenOnLog)) {
        wrapped(m->image_path);
        ImGui::TreePop();
    }
}

void import_failed_line(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->message[0]) return;
    text_colored(theme.warn, "Import failed");
    help_mark(m->message);
}

// The line under the title shows the first state that applies: a WAD waiting for its key, then the
// installed text, then an accepted image, then nothing selected. The caller has already checked
// m->system_media.
void draw_wad_mode(LauncherModel *m, const LauncherTheme &theme, float width) {
    const RecompLauncherCSystemMedia *sm = m->system_media;
    text_colored(theme.accent, text_or(sm->row_label, "Game WAD"));
    help_mark(text_or(sm->help, "Select your original game file."));
    const bool pending = m->system_media_pending_path[0] != 0;
    if (pending) {
        path_line(m->system_media_pending_path);
        help_mark("Select the common key in Settings to finish importing this WAD.");
    } else if (m->system_media_installed_text[0]) {
        path_line(m->system_media_installed_text);
    } else if (image_accepted(m)) {
        text_colored(theme.good, "Ready");
    } else {
        text_colored(theme.text_muted, "Not selected");
    }
    // The disabled state also covers the DLC block and the original-data buttons, so no import can
    // be clicked during a job or a game. A return before EndDisabled would leave ImGui's disabled
    // stack unbalanced.
    const bool disabled = m->job_busy || m->in_game || !prepare_configured(m);
    ImGui::BeginDisabled(disabled);
    if (wide_button(text_or(sm->import_label, "Import NAND backup..."), width))
        request_system_media(m, false, false);
    if (m->dlc_import) draw_dlc_import(m, theme, width);
    if (sm->extracted_folders && show_original(m)) {
        ImGui::Dummy(ImVec2(0.0f, 16.0f));
        ImGui::Separator();
        text_colored(theme.accent, "Original system data");
        help_mark(
            "Use an original console backup or extracted system folder. Matching console keys "
            "must be beside nand.bin or in its footer. Existing profiles and saves are "
            "preserved.");
        if (wide_button("Import system backup...", width)) request_system_media(m, false, true);
        if (wide_button("Import extracted folder...", width)) request_system_media(m, true, false);
        if (sm->status && sm->status[0]) wrapped(sm->status);
    }
    ImGui::EndDisabled();
    import_failed_line(m, theme);
    if (show_original(m) && m->has_image) details_node(m);
}

// Unlike the WAD layout, this one draws the key block itself, inside the disabled range, so the
// key buttons are greyed while a job runs.
void draw_nand_mode(LauncherModel *m, const LauncherTheme &theme, float width) {
    const RecompLauncherCSystemMedia *sm = m->system_media;
    text_colored(theme.accent, text_or(sm->title, ""));
    wrapped(text_or(sm->status, "System files have not been imported."));
    if (sm->help && sm->help[0]) wrapped(sm->help);
    const bool disabled = m->job_busy || m->in_game || !prepare_configured(m);
    ImGui::BeginDisabled(disabled);
    if (wide_button("Import NAND backup...", width)) request_system_media(m, false, false);
    if (sm->extracted_folders && wide_button("Import extracted folder...", width))
        request_system_media(m, true, false);
    draw_system_media_keys(m, theme);
    ImGui::EndDisabled();
    import_failed_line(m, theme);
    if (m->job_detail[0]) wrapped(m->job_detail);
    if (m->has_image) details_node(m);
}

}  // namespace

// Returns a pointer into path just behind the last slash or backslash: "backup/nand.bin" gives
// "nand.bin", and a path ending in a separator gives empty text, as does null.
const char *path_file_name(const char *path) {
    if (!path) return "";
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// The size keeps a ratio of 1.6 and stops growing at 192 by 120; width 160 gives 160 by 100 with a
// corner radius of 7.2. corner_radius may be null.
ImVec2 system_menu_placeholder_size(float width, float *corner_radius) {
    const ImVec2 size = width > 192.0f ? ImVec2(192.0f, 120.0f) : ImVec2(width, width / 1.6f);
    if (corner_radius) *corner_radius = 0.045f * size.x;
    return size;
}

// Builds the request without a callback, which request_system_media adds. folder is tested first
// and wins over system_backup, and a folder request carries no patterns.
PickRequest system_media_pick_request(const LauncherModel *m, bool folder, bool system_backup) {
    PickRequest r;
    if (folder) {
        r.kind = 3;
        r.title = "Select extracted system folder";
        return r;
    }
    r.kind = 0;
    if (system_backup) {
        r.title = "Select original system NAND backup";
        r.patterns = {"*.bin"};
        r.filter_label = "Original BootMii NAND backup (nand.bin)";
        return r;
    }
    r.title = wad_mode(m) ? "Select original game WAD" : "Select system NAND backup";
    const char *const *patterns = nullptr;
    int count = 0;
    const char *label = nullptr;
    if (m->rom_patterns && m->rom_pattern_count > 0) {
        patterns = m->rom_patterns;
        count = m->rom_pattern_count;
    }
    label = m->rom_type_text;
    for (int i = 0; i < count; ++i)
        if (patterns[i]) r.patterns.push_back(patterns[i]);
    r.filter_label = text_or(label, "System backup");
    return r;
}

void request_system_media(LauncherModel *m, bool folder, bool system_backup) {
    if (!m || !m->system_media) return;
    PickRequest r = system_media_pick_request(m, folder, system_backup);
    // The callback holds the bare model pointer and may run after this function has returned, so
    // the model must outlive the open picker.
    r.on_pick = [m](const char *path) { prepare_completion(m, path); };
    ui_pick(m, std::move(r));
}

PickRequest system_media_key_pick_request(const LauncherModel *m) {
    const RecompLauncherCSystemMedia *sm = m->system_media;
    PickRequest r;
    r.kind = 0;
    r.title = wad_mode(m) ? "Wii common key" : "Console keys";
    for (int i = 0; sm->key_patterns && i < sm->key_pattern_count; ++i)
        if (sm->key_patterns[i]) r.patterns.push_back(sm->key_patterns[i]);
    // Reached with nothing collected when the host gives no list or one holding only null entries.
    if (r.patterns.empty()) r.patterns.push_back("*.bin");
    r.filter_label = text_or(sm->key_type_text, "Console keys backup (keys.bin)");
    return r;
}

void system_media_key_chosen(LauncherModel *m, const char *path) { key_completion(m, path); }

// In WAD mode the block is always open; otherwise it sits in a collapsible node, and nothing below
// the node's line is drawn while that is closed.
void draw_system_media_keys(LauncherModel *m, const LauncherTheme &theme) {
    if (!m || !m->system_media) return;
    const RecompLauncherCSystemMedia *sm = m->system_media;
    if (!sm->key_path_buffer || sm->key_path_buffer_size == 0) return;
    const char *label = text_or(sm->key_label, "Console keys (optional)");
    const bool wad = wad_mode(m);
    // wad short-circuits the call, so no node is opened in that mode. The TreePop at the end
    // depends on the same flag and has to stay in step.
    if (!wad && !ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_NoAutoOpenOnLog)) return;
    ImGui::PushID("system_media_keys");
    text_colored(theme.accent, label);
    help_mark(text_or(sm->key_help,
                      "Select matching keys.bin for an encrypted NAND backup without embedded "
                      "keys. Extracted folders do not need it."));
    // The buffer is the host's: read it only up to its capacity.
    const std::string key(sm->key_path_buffer,
                          strnlen(sm->key_path_buffer, sm->key_path_buffer_size));
    if (key.empty()) {
        wrapped("Not selected");
    } else {
        path_line(key.c_str());
    }
    if (ImGui::Button(wad ? "Select key file..." : "Select keys backup...")) {
        PickRequest r = system_media_key_pick_request(m);
        r.on_pick = [m](const char *path) { key_completion(m, path); };
        ui_pick(m, std::move(r));
    }
    if (!key.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Clear") && !m->job_busy) {
            m->system_media_key_error[0] = 0;
            bool cleared = true;
            // Clearing takes the same two routes as choosing. The setter may refuse, and then the
            // model is not told; the plain buffer cannot refuse.
            if (sm->set_key_path) {
                cleared = sm->set_key_path("", m->system_media_key_error,
                                           sizeof m->system_media_key_error) != 0;
                m->system_media_key_error[sizeof m->system_media_key_error - 1] = 0;
            } else {
                sm->key_path_buffer[0] = 0;
            }
            if (cleared) launcher_model_set_system_media_key_path(m);
        }
    }
    // The state comes from system_media_key_present and not from the path, so a chosen path alone
    // does not read as Ready.
    if (wad) {
        ImGui::SameLine();
        if (m->system_media_key_present) text_colored(theme.good, "Ready");
        else text_colored(theme.warn, "Required");
    }
    if (m->system_media_key_error[0]) {
        text_colored(theme.warn, "File rejected");
        help_mark(m->system_media_key_error);
    }
    ImGui::PopID();
    if (!wad) ImGui::TreePop();
}

// With show_art there is always a picture, the placeholder standing in for missing box art.
// Without it, WAD mode still shows loaded box art, while NAND mode starts straight with its title.
void draw_system_media(LauncherModel *m, const LauncherTheme &theme, float width) {
    if (!m || !m->system_media) return;
    const RecompLauncherCSystemMedia *sm = m->system_media;
    const bool wad = wad_mode(m);
    const bool art = g_boxart.id != 0;
    if (sm->show_art) {
        if (art) hero_boxart_centered(g_boxart, 120.0f, width);
        else draw_system_menu_placeholder(width);
        ImGui::Dummy(ImVec2(0.0f, 16.0f));
    } else if (wad && art) {
        hero_boxart_centered(g_boxart, 120.0f, width);
        ImGui::Dummy(ImVec2(0.0f, 16.0f));
    }
    if (wad) draw_wad_mode(m, theme, width);
    else draw_nand_mode(m, theme, width);
}
