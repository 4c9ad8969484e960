// The modals between the user and a host preparation job: the progress of a
// running job, "Switch BIOS?" after picking a retail BIOS the build does not
// carry yet, and "BIOS not ready to Play" when Play meets such a BIOS.
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"
#include "launcher/shell/wizard/wizard.h"

namespace {

using namespace setup_ui;

// Counted in every measurement setup_status_fit makes of a shortened text, so its own width can
// never push the result onto a third line.
constexpr const char *kEllipsis = "\xE2\x80\xA6";

// Both flags are needed. The result picks the wording and the primary button of both BIOS modals
// together, so text and action stay in step.
bool prepare_mode(const LauncherModel *m) { return m->setup_wizard_enabled && m->prepare_bios; }

// A null or empty detail falls back to the built-in text, so callers can pass the result straight
// to "%s".
const char *prepare_text(const LauncherModel *m) {
    return (m->bios_prepare_detail && *m->bios_prepare_detail)
               ? m->bios_prepare_detail
               : "This BIOS is not part of the build yet. Preparing it compiles a backend from "
                 "your own image on this machine, once; no disc or rebuild is needed. Or switch "
                 "back to OpenBIOS to play now.";
}

// Decides by wording alone and by exact case: "WARNING" counts only at the start, the other two
// phrases anywhere. Rewording a job's status can therefore change its colour. s must not be null.
bool status_is_warning(const char *s) {
    return std::strncmp(s, "WARNING", 7) == 0 || std::strstr(s, "Do not close") ||
           std::strstr(s, "DO NOT");
}

// The false argument tells ImGui not to hide text after "##", so a status containing those
// characters is measured in full.
float wrapped_height(const char *begin, const char *end, float wrap_width) {
    return ImGui::CalcTextSize(begin, end, false, wrap_width).y;
}

// The primary button of both BIOS modals; true when pressed while no job
// runs.
bool bios_primary(const LauncherModel *m) {
    // This branch needs no disc image, so its button is enabled without looking at has_image.
    if (prepare_mode(m)) {
        const char *label = (m->bios_prepare_button && *m->bios_prepare_button)
                                ? m->bios_prepare_button
                                : "Prepare BIOS";
        // The button call stands first in the && so that it is still drawn while a job runs; only
        // the press is dropped.
        return button(label, ImVec2(200.0f, 32.0f), true) && !m->job_busy;
    }
    const bool prepare = has_prepare(m);
    const bool enabled = prepare && m->has_image;
    // Null when enabled, otherwise the first missing requirement. Without prepare support the
    // second text is used even if no image is chosen either, since picking one would not enable
    // the button.
    const char *why = enabled   ? nullptr
                      : prepare ? "Select a disc image first"
                                : "Generate is unavailable (project/SDK not found).\nLaunch from "
                                  "Ostrabel, or run the game from its source tree (src/current).";
    return button("Generate & rebuild\xE2\x80\xA6", ImVec2(200.0f, 32.0f), enabled, why) &&
           !m->job_busy;
}

// The upper gap belongs to the status and goes with it; the lower one is added either way, to keep
// the buttons clear of the text above.
void bios_status_line(const LauncherModel *m, const LauncherTheme &th) {
    if (m->bios_status[0]) {
        gap(6.0f);
        wrapped(th.warn, m->bios_status);
    }
    gap(12.0f);
}

// A BIOS switch that began in the wizard returns to it.
void back_to_wizard(LauncherModel *m) {
    // The flag is used up here, so a later Cancel does not reopen the wizard unless the flag has
    // been set again.
    if (m->bios_wizard_job) {
        m->bios_wizard_job = false;
        m->setup_open = true;
    }
}

// Must run just before BeginPopupModal with the same id: that call draws nothing unless the popup
// is open, and the position applies to the next window begun. The pivot of 0.5 places the window's
// middle, not its corner, on the centre. Without centre_always the position is set only as the
// modal appears, so the user can drag it afterwards.
void open_every_frame(const char *id, bool centre_always) {
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGui::SetNextWindowPos(viewport_centre(),
                            centre_always ? ImGuiCond_Always : ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
}

}  // namespace

// Cuts a status to two wrapped lines. Text that already fits comes back unchanged, and null
// becomes an empty string. wrap_width must be the width the text is later drawn at, or the
// measured lines will not match.
std::string setup_status_fit(const char *text, float wrap_width) {
    std::string s = text ? text : "";
    // The half pixel absorbs float rounding. With a 16 pixel font the limit is 32.5: two lines
    // (32) pass, three (48) do not.
    const float limit = ImGui::GetFontSize() * 2.0f + 0.5f;
    const char *b = s.c_str();
    if (wrapped_height(b, b + s.size(), wrap_width) <= limit) return s;
    // Longest prefix that fits two lines with the ellipsis: the fit only
    // shrinks as the prefix grows, so bisection finds it.
    size_t lo = 0, hi = s.size();
    while (lo < hi) {
        // Rounding up keeps mid above lo, so lo = mid makes progress. With lo 4 and hi 5 mid is 5;
        // rounded down it would be 4, and the loop could run forever.
        const size_t mid = (lo + hi + 1) / 2;
        const std::string candidate = s.substr(0, mid) + kEllipsis;
        if (wrapped_height(candidate.c_str(), candidate.c_str() + candidate.size(), wrap_width) <=
            limit) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    while (lo > 0 && (static_cast<unsigned char>(s[lo]) & 0xC0) == 0x80) --lo;
    // The bisection works on bytes, so the loop above moves the cut back over UTF-8 continuation
    // bytes. If 2 bytes of 61 C3 A9 fit, s[2] is A9 and lo drops to 1, leaving out the whole
    // two-byte character. When no prefix fits, the ellipsis alone remains.
    return s.substr(0, lo) + kEllipsis;
}

// Opens its popup without asking whether a job runs, so the caller decides when to show it.
// Nothing here closes it: the null second argument of BeginPopupModal leaves out the close button,
// and Cancel only sends a request.
void draw_setup_progress_modal(LauncherModel *m, const LauncherTheme &th) {
    if (!m) return;
    // ImGui takes the identity from "###" on and shows only what stands before it. The same string
    // must reach the opening, the drawing and the check at the end.
    const char *id =
        m->prepare_on_select ? "Preparing game image###Setup progress" : "Setup progress";
    open_every_frame(id, true);
    // A height of 0 lets ImGui fit the window to its content, while the width stays fixed.
    ImGui::SetNextWindowSize(ImVec2(480.0f, 0.0f), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::BeginPopupModal(id, nullptr, flags)) {
        // The first non-empty of job title, step label and "Setup", so the heading is never blank.
        const char *heading = m->job_title[0]                                 ? m->job_title
                              : (m->disc_step_button && *m->disc_step_button) ? m->disc_step_button
                                                                              : "Setup";
        text(th.accent, heading);
        // Read once, so that text and button agree within a frame. A negative state shows the "Do
        // not close" text and no button, 0 offers Cancel, and 1 reports that canceling is under
        // way.
        const int cancel_state = launcher_model_prepare_cancel_state(m);
        char wait[256];
        if (cancel_state >= 0) {
            std::snprintf(wait, sizeof wait, "Preparing your original game image.");
        } else {
            std::snprintf(wait, sizeof wait,
                          "Please wait \xE2\x80\x94 %s is working. Do not close this window.",
                          game_title(m));
        }
        wrapped(th.text_muted, wait);
        gap(14.0f);

        // The status keeps two lines' height, so the window does not jump
        // as the status changes.
        char status[260];
        copy_str(status, sizeof status, m->job_detail[0] ? m->job_detail : "Working\xE2\x80\xA6");
        // Matches the two lines setup_status_fit cuts to. Change both together, since the child
        // window cannot scroll to text that falls outside it.
        const float block = ImGui::GetTextLineHeight() * 2.0f + 1.0f;
        ImGui::BeginChild("##setup_status", ImVec2(0.0f, block), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                              ImGuiWindowFlags_NoBackground);
        const std::string shown = setup_status_fit(status, ImGui::GetContentRegionAvail().x);
        // The colour is judged on the uncut status, so a warning phrase lost behind the ellipsis
        // still counts.
        wrapped(status_is_warning(status) ? th.warn : th.accent, shown.c_str());
        // ImGui wants EndChild whatever BeginChild returned, whereas EndPopup is due only after
        // BeginPopupModal returned true.
        ImGui::EndChild();

        gap(8.0f);
        // Negative progress means no known share, and job_pulse moves the bar instead. The empty
        // overlay below keeps ImGui from printing a percentage, and the width of -FLT_MIN
        // stretches the bar to the right edge.
        const float fraction = m->job_progress >= 0.0f ? m->job_progress : m->job_pulse;
        ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 14.0f), "");
        if (cancel_state == 1) {
            ImGui::TextUnformatted("Canceling preparation...");
        } else if (cancel_state == 0 && button("Cancel", ImVec2(0.0f, 0.0f), true)) {
            launcher_model_cancel_prepare(m);
        }
        if (m->message[0]) {
            gap(8.0f);
            wrapped(th.warn, m->message);
        }
        ImGui::EndPopup();
    }
    // Should the popup have closed during this frame, a job still running gets it back.
    if (m->job_busy && !ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
}

// Lives as long as bios_confirm_requested. The primary button turns the awaited BIOS into the
// setting and starts the job; the other two drop it. Each button clears the flag, which closes the
// popup below.
void draw_bios_confirm_modal(LauncherModel *m, const LauncherTheme &th) {
    if (!m || !m->bios_confirm_requested) return;
    constexpr const char *kId = "Switch BIOS?";
    open_every_frame(kId, false);
    // Returning before the wrap position is pushed keeps push and pop balanced; EndPopup must not
    // be called here.
    if (!ImGui::BeginPopupModal(kId, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // An auto-sized window offers no stable width to wrap at, so the text gets a fixed one.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
    if (prepare_mode(m)) {
        ImGui::TextWrapped("%s", prepare_text(m));
    } else {
        ImGui::TextWrapped(
            "%s", m->bios_fileless_ok
                      ? "This retail BIOS is not compiled into the current build yet. Generate & "
                        "rebuild will emit its BIOS C and rebuild the game binary with your "
                        "current disc and toolchain. OpenBIOS switches never need this "
                        "\xE2\x80\x94 use Use OpenBIOS instead."
                      : "This retail BIOS is not compiled into the current build yet. Generate & "
                        "rebuild will emit its BIOS C and rebuild the game binary with your "
                        "current disc and toolchain.");
    }
    gap(8.0f);
    if (m->bios_awaiting_build[0]) {
        text(th.text_muted, "Selected:");
        ImGui::SameLine();
        // Passed through "%s" because a path may hold a percent sign, which would be read as a
        // format.
        ImGui::TextWrapped("%s", m->bios_awaiting_build);
    } else {
        text(th.text_muted, "Selected: OpenBIOS");
    }
    bios_status_line(m, th);

    if (bios_primary(m)) {
        m->bios_confirm_requested = false;
        // The old path has to be saved before the next line overwrites it. Path, flag and status
        // are all in place before the job is started.
        copy_str(m->bios_previous_path, sizeof m->bios_previous_path, m->settings.BiosPath);
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, m->bios_awaiting_build);
        m->bios_tentative = true;
        launcher_model_refresh_bios_status(m);
        lm_bios_kick_generate(m);
    }
    if (m->bios_fileless_ok) {
        ImGui::SameLine();
        if (button("Use OpenBIOS", ImVec2(130.0f, 32.0f), true)) {
            m->bios_confirm_requested = false;
            m->bios_awaiting_build[0] = 0;
            back_to_wizard(m);
            launcher_model_refresh_bios_status(m);
            launcher_model_request_bios_path(m, "");
        }
    }
    ImGui::SameLine();
    if (button("Cancel", ImVec2(100.0f, 32.0f), true)) {
        // settings.BiosPath needs no restoring, as only the primary button writes it in this
        // modal.
        m->bios_confirm_requested = false;
        m->bios_awaiting_build[0] = 0;
        back_to_wizard(m);
        launcher_model_refresh_bios_status(m);
    }
    ImGui::PopTextWrapPos();
    // One check serves all three buttons. It must come before EndPopup, because CloseCurrentPopup
    // acts on the popup being drawn.
    if (!m->bios_confirm_requested) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Here the BIOS in question is already in settings.BiosPath, so the primary button only starts the
// job, with no path to save or copy. Cancel clears the prompt and leaves the selection alone.
void draw_bios_play_modal(LauncherModel *m, const LauncherTheme &th) {
    if (!m || !m->bios_play_prompt) return;
    constexpr const char *kId = "BIOS not ready to Play";
    open_every_frame(kId, false);
    if (!ImGui::BeginPopupModal(kId, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440.0f);
    if (prepare_mode(m)) {
        ImGui::TextWrapped("%s", prepare_text(m));
    } else {
        ImGui::TextWrapped(
            "%s", m->bios_fileless_ok
                      ? "The selected retail BIOS is not compiled into this build. Generate & "
                        "rebuild with it (same disc and toolchain), switch to OpenBIOS to Play "
                        "without rebuilding, or cancel and keep the current selection."
                      : "The selected retail BIOS is not compiled into this build. Generate & "
                        "rebuild with it (same disc and toolchain), or cancel and keep the "
                        "current selection.");
    }
    gap(8.0f);
    if (m->settings.BiosPath[0]) {
        text(th.text_muted, "Current selection:");
        ImGui::SameLine();
        ImGui::TextWrapped("%s", m->settings.BiosPath);
    } else {
        text(th.text_muted, "Current selection: OpenBIOS");
    }
    bios_status_line(m, th);

    if (bios_primary(m)) {
        m->bios_play_prompt = false;
        lm_bios_kick_generate(m);
    }
    if (m->bios_fileless_ok) {
        ImGui::SameLine();
        if (button("Use OpenBIOS", ImVec2(130.0f, 32.0f), true)) {
            m->bios_play_prompt = false;
            launcher_model_request_bios_path(m, "");
        }
    }
    ImGui::SameLine();
    if (button("Cancel", ImVec2(100.0f, 32.0f), true)) m->bios_play_prompt = false;
    ImGui::PopTextWrapPos();
    if (!m->bios_play_prompt) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
