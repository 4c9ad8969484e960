// The SYSTEM panel of the settings screen: the files a console needs besides
// the game image (host-managed system files, the host-system media options,
// the BIOS choice) and the PlayStation's FMV optimisation job. The Genesis
// build needs none of them, so the settings screen never lists this panel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::hint_when_hovered;
using views_detail::text_colored;
using views_detail::text_wrapped_colored;

// Draws the SYSTEM panel and decides which blocks a console gets. avail_system tells whether there
// is anything to show; draw_system_controls then puts the host's system files first and below them
// either the host system media or a BIOS block, never both. The BIOS block has two forms,
// depending on whether the model names the BIOS it needs. Choices leave through model functions,
// through pickers that answer later, or, for the media option, through the host's callback or
// value. The panel is drawn from the model's current values, so these functions keep no copy
// between frames.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// The media block is shown only for media that need a key.
bool host_system_media(const LauncherModel *m) {
    return m->system_media && m->system_media->needs_key;
}

// Stricter than the test in draw_host_system_media, which doesn't look at a pending action.
bool busy(const LauncherModel *m) { return m->job_busy || m->in_game || m->action != kActionNone; }

// The caller must have checked that system_file_ops isn't null. A list of more than 16 files is
// refused as a whole, not cut: 16 passes, 17 doesn't.
bool system_files_usable(const LauncherModel *m) {
    const RecompLauncherCSystemFileOps *ops = m->system_file_ops;
    if (!ops->count || !ops->get || !ops->set) return false;
    return ops->count(ops->user) <= 16;
}

// The text at the right edge of its row, followed by a button `w` wide.
void right_button_row(const LauncherTheme &theme, const char *value, bool chosen, float w) {
    char shown[256];
    // The text gets what the button and the gap leave: 400 px with a 104 px button and a gap of 8
    // gives 288. In a very narrow panel it still gets 50.
    const float room = std::max(50.0f, ImGui::GetContentRegionAvail().x - w - theme.space_sm);
    elide_left(value, room, shown, sizeof shown);
    ImGui::AlignTextToFramePadding();
    text_colored(chosen ? theme.text : theme.text_muted, shown);
    // The shown text may be shortened, so the tooltip carries the full value; the placeholder
    // needs none.
    if (chosen && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", value);
    ImGui::SameLine();
    // Puts the button at the right edge, but never further left than the end of the text.
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
}

void draw_system_file(LauncherModel *m, const LauncherTheme &theme,
                      const RecompLauncherCSystemFile &f) {
    const char *name = f.name[0] ? f.name : "System file";
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(name);
    ImGui::PopTextWrapPos();
    const bool chosen = f.path[0] != 0;
    right_button_row(theme, chosen ? f.path : "Not selected", chosen, 104.0f);
    if (ImGui::Button("Select...", ImVec2(104.0f, 34.0f))) {
        PickRequest r;
        r.kind = 0;
        r.title = std::string("Select ") + name;
        r.filter_label = name;
        r.start_path = f.path;
        r.patterns = system_file_patterns(f.patterns);
        // `f` belongs to the draw loop and is gone when the picker answers, so the callback owns a
        // copy of the id. The model is held by pointer and must outlive the request.
        const std::string id = f.id;
        r.on_pick = [m, id](const char *path) {
            if (path) launcher_model_set_system_file(m, id.c_str(), path);
        };
        ui_pick(m, std::move(r));
    }
    const SystemFileStatus st = system_file_status(f);
    // The tones are those of system_file_status: 2 warns, 1 is good, 0 is muted.
    text_wrapped_colored(st.tone == 2   ? theme.warn
                         : st.tone == 1 ? theme.good
                                        : theme.text_muted,
                         st.text);
    if (chosen) {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
        if (ImGui::SmallButton("Clear")) launcher_model_set_system_file(m, f.id, "");
        ImGui::PopStyleVar();
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
}

void draw_system_files(LauncherModel *m, const LauncherTheme &theme) {
    if (!system_files_usable(m)) {
        text_colored(theme.warn, "System file information is unavailable.");
        return;
    }
    const RecompLauncherCSystemFileOps *ops = m->system_file_ops;
    // Locks the rows while a job, a game or a pending action runs, so that no file changes
    // underneath it.
    ImGui::BeginDisabled(busy(m));
    const int count = ops->count(ops->user);
    for (int i = 0; i < count; ++i) {
        // The rows repeat the same button labels; the index keeps their ImGui ids apart.
        ImGui::PushID(i);
        RecompLauncherCSystemFile f{};
        // A record that can't be read costs only its own row; the others are still drawn.
        if (launcher_model_system_file_get(m, i, &f)) draw_system_file(m, theme, f);
        else text_colored(theme.warn, "System file information is unavailable.");
        ImGui::PopID();
    }
    ImGui::EndDisabled();
    // Drawn after EndDisabled so that the warning keeps its full colour while the rows are locked.
    if (m->system_file_note[0]) text_wrapped_colored(theme.warn, m->system_file_note);
}

void draw_host_system_media(LauncherModel *m, const LauncherTheme &theme) {
    ImGui::BeginDisabled(m->job_busy || m->in_game);
    draw_system_media_keys(m, theme);
    const RecompLauncherCSystemMedia &sm = *m->system_media;
    // A null pointer means that the host doesn't offer the option, and the checkbox is left out.
    if (int *value = sm.show_original_options) {
        ImGui::Dummy(ImVec2(0.0f, 12.0f));
        bool on = *value != 0;
        if (ImGui::Checkbox("Show original system options", &on)) {
            // With a setter the host stores the value, and a return of 0 raises the failure line
            // below; without one the value is written directly. The checkbox reads *value again on
            // the next draw, so it shows what was really kept.
            if (sm.set_show_original_options)
                m->show_original_options_failed = sm.set_show_original_options(on ? 1 : 0) == 0;
            else *value = on ? 1 : 0;
        }
        ImGui::SameLine();
        ImGui::BeginDisabled();
        ImGui::TextUnformatted("(?)");
        ImGui::EndDisabled();
        hint_when_hovered(
            "Show the original system-data import controls and file details. This is optional; a "
            "standalone game needs only its WAD and common key.");
    }
    ImGui::EndDisabled();
    if (m->show_original_options_failed)
        text_colored(theme.warn, "This setting could not be saved.");
}

void draw_named_bios(LauncherModel *m, const LauncherTheme &theme) {
    const char *path = m->settings.BiosPath;
    row_label("BIOS", theme, 0.0f);
    // A chosen path wins; without one the text tells whether a BIOS was found without the user's
    // help.
    const char *value = path[0] ? path : m->bios_ready ? "Found automatically" : "Not selected";
    char shown[192];
    elide_left(value, std::max(50.0f, ImGui::GetContentRegionAvail().x - 120.0f - theme.space_sm),
               shown, sizeof shown);
    text_colored(path[0] ? theme.text : theme.text_muted, shown);
    ImGui::SameLine();
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 120.0f));
    if (ImGui::Button("Select BIOS...", ImVec2(120.0f, 34.0f))) {
        char title[160];
        // The cut at 150 characters leaves room for "Select " and the terminator: 7 + 150 + 1 =
        // 158 of 160 bytes.
        std::snprintf(title, sizeof title, "Select %.150s", m->bios_name);
        request_bios_picker(m, title, false);
    }
    char status[320];
    // A status set in the model wins over the text composed here. The cut at 300 makes sure that
    // "OK" or "required" is never lost from the end.
    if (m->bios_status[0]) copy_str(status, sizeof status, m->bios_status);
    else
        std::snprintf(status, sizeof status, "%.300s %s", m->bios_name,
                      m->bios_ready ? "OK" : "required");
    // A notice keeps the warning colour even when the BIOS is ready.
    text_wrapped_colored(!m->bios_ready || m->bios_notice ? theme.warn : theme.good, status);
    if (path[0]) {
        // An empty path is the request to forget the file and return to the automatic search.
        if (ImGui::Button("Clear", ImVec2(0.0f, 34.0f))) launcher_model_request_bios_path(m, "");
        if (ImGui::IsItemHovered()) {
            char tip[320];
            std::snprintf(tip, sizeof tip,
                          "Forget this file and look for %.200s automatically (beside the game, "
                          "then in bios/).",
                          m->bios_name);
            ImGui::SetTooltip("%s", tip);
        }
    }
}

void draw_fmv_job(LauncherModel *m, const LauncherTheme &theme) {
    ImGui::Dummy(ImVec2(0.0f, 14.0f));
    text_wrapped_colored(theme.text_muted,
                         "Train this PC on the intro FMV, then rebuild with profile-guided "
                         "optimization. Safe for rollback netplay \xE2\x80\x94 each peer may "
                         "optimize independently.");
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    // A path alone isn't enough: a size text of "--" also counts as having no disc image.
    const bool image =
        m->has_image && m->image_path[0] && std::strcmp(m->image_size_text, "--") != 0;
    const bool enabled = image && !m->job_busy;
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button("Optimize FMV Playback", ImVec2(0.0f, 34.0f));
    ImGui::EndDisabled();
    // The hint follows the state: what the job does, or which of the two conditions blocks it,
    // with a running job named first.
    hint_when_hovered(enabled       ? "Instrument \xE2\x86\x92 play intro (~3 min) \xE2\x86\x92 "
                                      "rebuild with PGO. Uses existing generated C (no setup "
                                      "wizard)."
                      : m->job_busy ? "A build job is already running."
                                    : "Select a disc image first.");
    // No job starts here: the press only raises the flag for the FMV dialog, and only when the
    // hook exists.
    if (pressed && enabled && !m->job_busy && m->hooks.pgo_optimize)
        g_view_modals.fmv_optimize = true;
}

void draw_unnamed_bios(LauncherModel *m, const LauncherTheme &theme) {
    const bool gba = profile_is(m, "gba");
    const bool psx = profile_is(m, "psx");
    const char *path = m->settings.BiosPath;
    const bool bundled = launcher_model_bundled_bios_offered(m);
    row_label("BIOS", theme, 0.0f);
    // The "gba" test comes before the bundled one, so that console is told a retail BIOS is
    // required even if a bundled BIOS is offered.
    const char *value = path[0]   ? path
                        : gba     ? "Retail GBA BIOS required"
                        : bundled ? "OpenBIOS"
                                  : "(none selected)";
    char shown[192];
    elide_left(value, std::max(50.0f, ImGui::GetContentRegionAvail().x - 96.0f - theme.space_sm),
               shown, sizeof shown);
    text_colored(path[0] ? theme.text : theme.text_muted, shown);
    // Unlike the system file rows, the tooltip also appears for the placeholder texts.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", value);
    ImGui::SameLine();
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 96.0f));
    if (ImGui::Button("Browse", ImVec2(96.0f, 34.0f)))
        request_bios_picker(
            m, gba ? "Select Game Boy Advance BIOS (gba_bios.bin)" : "Select BIOS file", false);
    // On "psx" the second button is there whenever the bundled BIOS is offered, and grey while it
    // is in use. Elsewhere it appears only when there is a path to clear.
    const bool second = psx ? bundled : path[0] != 0;
    if (second) {
        // Indents the button by the width of the row's label and a gap, so that it stands under
        // the value and not under "BIOS".
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + vui_text_width("BIOS") + theme.space_md);
        if (psx) {
            ImGui::BeginDisabled(!path[0]);
            // Both buttons send the same empty path; what that falls back to depends on the
            // console, hence the different labels and hints.
            if (ImGui::Button("Use OpenBIOS", ImVec2(0.0f, 34.0f)))
                launcher_model_request_bios_path(m, "");
            ImGui::EndDisabled();
            hint_when_hovered(path[0] ? "Switch to bundled OpenBIOS (no rebuild)."
                                      : "OpenBIOS is already selected.");
        } else {
            if (ImGui::Button("Clear", ImVec2(0.0f, 34.0f)))
                launcher_model_request_bios_path(m, "");
            hint_when_hovered(gba ? "Remove this selection. A retail GBA BIOS is required before "
                                    "the game can launch."
                                  : "Stop using this BIOS and go back to the one included with "
                                    "this build.");
        }
    }
    if (psx && m->hooks.pgo_optimize) draw_fmv_job(m, theme);
}

void draw_bios_block(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("SYSTEM");
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 14.0f));
    // A null name and an empty one both lead to the unnamed form, so draw_named_bios can rely on
    // having text.
    if (m->bios_name && m->bios_name[0]) draw_named_bios(m, theme);
    else draw_unnamed_bios(m, theme);
    ImGui::PopStyleVar();
}

}  // namespace

// " *.bin ; *.rom,," gives "*.bin" and "*.rom"; null, "" and " ; " all give "*". Blanks inside a
// piece are kept.
std::vector<std::string> system_file_patterns(const char *text) {
    std::vector<std::string> out;
    std::string piece;
    auto flush = [&] {
        size_t a = 0, b = piece.size();
        while (a < b && (piece[a] == ' ' || piece[a] == '\t')) ++a;
        while (b > a && (piece[b - 1] == ' ' || piece[b - 1] == '\t')) --b;
        if (b > a) out.push_back(piece.substr(a, b - a));
        piece.clear();
    };
    for (const char *c = text ? text : ""; *c; ++c) {
        if (*c == ',' || *c == ';') flush();
        else piece += *c;
    }
    // The last piece has no separator after it, so it is flushed here.
    flush();
    if (out.empty()) out.push_back("*");
    return out;
}

SystemFileStatus system_file_status(const RecompLauncherCSystemFile &f) {
    const bool chosen = f.path[0] != 0;
    SystemFileStatus st;
    // A note replaces the text but not the tone: an accepted file with a note still shows in the
    // good colour. The note isn't copied, so the result must not outlive `f`.
    st.text = f.note[0]              ? f.note
              : chosen && f.accepted ? "Ready"
              : f.required           ? "Required"
                                     : "Optional";
    // Two cases warn: a required file that is missing, and a chosen file that wasn't accepted,
    // even an optional one. An optional file left out stays muted.
    if ((!chosen && f.required) || (chosen && !f.accepted)) st.tone = 2;
    else if (chosen && f.accepted) st.tone = 1;
    else st.tone = 0;
    return st;
}

// Must stay in step with draw_system_controls, which relies on this answer. A BIOS counts only
// when the console uses one and it isn't built in.
bool avail_system(LauncherModel *m) {
    if (!m) return false;
    if (m->system_file_ops || host_system_media(m)) return true;
    return m->uses_bios && !m->bios_builtin;
}

void draw_system_controls(LauncherModel *m, const LauncherTheme &theme) {
    const bool bios_block = m->uses_bios && !m->bios_builtin;
    if (m->system_file_ops) {
        draw_system_files(m, theme);
        // Returns before the separator when nothing would follow it.
        if (!host_system_media(m) && !bios_block) return;
        ImGui::Separator();
    }
    if (host_system_media(m)) {
        draw_host_system_media(m, theme);
        // The media block takes the place of the BIOS block, even when the console also uses a
        // BIOS.
        return;
    }
    // Reached without another test: with no system files and no media, avail_system is true only
    // for a console that needs the BIOS block.
    draw_bios_block(m, theme);
}

void panel_system_draw(LauncherModel *m, const LauncherTheme &theme) {
    // A size of 0 takes the full width, and AutoResizeY fits the height to the rows, which differ
    // from console to console.
    vui::begin_child("system", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    draw_system_controls(m, theme);
    vui::end_child();
}
