// The AUDIO section of the settings screen: sample rate and volume, the
// output device, and the rows sibling consoles offer (high-quality SPU, MSU-1
// music, language, the low-latency audio buffer).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/imgui_compat.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/panels_settings.h"
#include "launcher/shell/pick_requests.h"
#include "launcher/shell/settings_rows.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

namespace {

using views_detail::text_colored;

// Profiles whose sound is the game's own business: no sample-rate row.
bool hides_sample_rate(const LauncherModel *m) {
    // Compared with strcmp, so an id must match exactly, including case.
    static const char *const kHidden[] = {
        "3ds", "wii", "gamecube",       "nds", "3do", "smsgg",  "dreamcast", "nes",
        "vb",  "psx", "dreamcast-bios", "ps2", "psp", "psvita", "cdi",       "saturn"};
    // A model without a profile or id keeps the sample-rate row.
    if (!m->profile || !m->profile->id) return false;
    for (const char *id : kHidden)
        if (std::strcmp(m->profile->id, id) == 0) return true;
    return false;
}

void draw_volume_row(LauncherModel *m, const LauncherTheme &theme) {
    // 150 is the full width of the controls: 32 for each button, 74 for the value and two gaps of
    // 6. Change one of these and this sum must follow.
    row_label_right("Volume", theme, 150.0f);
    ImGui::PushID("vol");
    const bool minus = ImGui::Button("-", ImVec2(32.0f, 30.0f));
    ImGui::SameLine(0.0f, 6.0f);
    char value[16];
    std::snprintf(value, sizeof value, "%d%s", m->settings.Volume, "%");
    const float x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    // Centres the value in its 74-pixel slot: a text 30 wide starts 22 pixels in.
    ImGui::SetCursorPosX(x + (74.0f - vui_text_width(value)) / 2.0f);
    ImGui::TextUnformatted(value);
    ImGui::SameLine(0.0f, 0.0f);
    // Placed from x rather than from the end of the text, so the plus button stays put when the
    // value goes from 5% to 100%.
    ImGui::SetCursorPosX(x + 74.0f + 6.0f);
    const bool plus = ImGui::Button("+", ImVec2(32.0f, 30.0f));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Adjust the game's output volume.");
    ImGui::PopID();
    // Applied after the row is drawn, so the new value shows on the next frame.
    if (minus || plus) m->settings.Volume = volume_step(m->settings.Volume, minus, plus);
}

void draw_device_row(LauncherModel *m, const LauncherTheme &theme) {
    row_label("Output device", theme, 0.0f);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // An empty string stands for the system default. That is why picking the default clears the
    // field instead of storing its label, and why unnamed devices are skipped in the list.
    char *chosen = m->settings.AudioDevice;
    if (ImGui::BeginCombo("##audiodev", chosen[0] ? chosen : "(system default)")) {
        if (ImGui::Selectable("(system default)", chosen[0] == 0)) chosen[0] = 0;
        for (int i = 0; i < m->audio_device_count; ++i) {
            const char *name = m->audio_devices[i];
            if (!name || !name[0]) continue;
            // The index keeps ImGui ids distinct when two devices share a name; both would then
            // show as selected, because the choice is stored by name.
            ImGui::PushID(i);
            if (ImGui::Selectable(name, std::strcmp(name, chosen) == 0))
                copy_str(chosen, sizeof m->settings.AudioDevice, name);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

void draw_language_row(LauncherModel *m, const LauncherTheme &theme) {
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    eyebrow_tracked("LOCALIZATION");
    const float w = settings_cycle_w(m, "Language", theme, launcher_model_cycle_language,
                                     launcher_model_language_label);
    row_label_right("Language", theme, w);
    char text[96];
    // ImGui hides what follows ## but hashes it into the id, so this button can't clash with
    // another showing the same text.
    std::snprintf(text, sizeof text, "%s##language", launcher_model_language_label(m));
    if (ImGui::Button(text, ImVec2(w, 30.0f))) launcher_model_cycle_language(m);
}

}  // namespace

// Plus wins if both are set. The result is clamped on every call: 98 plus 5 gives 100, 3 minus 5
// gives 0, and a volume outside the range is pulled in even when neither is set.
int volume_step(int volume, bool minus, bool plus) {
    int v = volume;
    if (plus) v += 5;
    else if (minus) v -= 5;
    return std::clamp(v, 0, 100);
}

// Maps 20-180 ms to slider positions 0-32, one per 5 ms: 20 gives 0, 70 gives 10, 180 gives 32.
// Values between steps round down, so 73 also gives 10, and values outside the range go to the
// nearest end.
int audio_buffer_position(int ms) {
    if (ms < 20) return 0;
    if (ms > 180) return 32;
    return (ms - 20) / 5;
}

const char *audio_buffer_band(int ms) {
    // The exact value must be tested before the range below, which would otherwise claim 20 as
    // plain Experimental.
    if (ms == 20) return "Experimental / Unstable";
    if (ms < 70) return "Experimental";
    if (ms == 70) return "Recommended";
    return "More reserve";
}

// Returns true only in a frame where the slider or the reset button wrote *ms. An off-step value
// such as 73 is shown as it is and kept until the user acts, since drawing alone doesn't round it.
bool draw_audio_buffer_slider(const char *id, int *ms) {
    int position = audio_buffer_position(*ms);
    char text[96];
    std::snprintf(text, sizeof text, "%d ms - %s", *ms, audio_buffer_band(*ms));
    ImGui::PushID(id);
    bool changed = false;
    // The slider works in positions, so every value it writes is a multiple of 5 from 20 to 180;
    // position 10 becomes 70. The label serves as ImGui's format string, which works because no
    // band text contains a percent sign. NoInput turns off typing a raw position, which would be
    // confusing beside a label in ms.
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
    // Reports a change even if the value was already 70.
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

void draw_audio_controls(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("AUDIO");
    ImGui::Spacing();
    // A rate below 1 also hides the row, whatever the profile.
    if (m->settings.AudioFreq >= 1 && !hides_sample_rate(m)) {
        const float w = settings_cycle_w(m, "Sample rate", theme, launcher_model_cycle_freq,
                                         launcher_model_freq_label);
        row_label_right("Sample rate", theme, w);
        char text[48];
        std::snprintf(text, sizeof text, "%s##sample_rate", launcher_model_freq_label(m));
        if (ImGui::Button(text, ImVec2(w, 30.0f))) launcher_model_cycle_freq(m);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              "Choose the host audio output sample rate. Game and music speed "
                              "stay unchanged.");
    }
    draw_volume_row(m, theme);
    if (m->audio_devices && m->audio_device_count > 0) draw_device_row(m, theme);
    if (m->cap_hq_spu) {
        settings_checkbox_row(theme, "High-quality SPU", "##spuhq", &m->settings.HighQualitySpu);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              "Enhance supported SPU voices after verification. CD/XA movie audio "
                              "immediately uses the full original mix; other unsupported mixes "
                              "fall back after verification. No extra delay is added.");
    }
    if (m->msu1_offered) {
        // Checkbox needs a bool, so the setting goes through a local: any non-zero value shows as
        // on, and a click stores exactly 1 or 0.
        bool on = m->settings.Msu1Enabled != 0;
        if (ImGui::Checkbox("Enable MSU-1 music", &on)) m->settings.Msu1Enabled = on ? 1 : 0;
        if (m->msu1_help && m->msu1_help[0]) {
            ImGui::SameLine(0.0f, 6.0f);
            text_colored(theme.accent, "(?)");
            if (ImGui::IsItemHovered()) {
                ImGui::BeginTooltip();
                ImGui::PushTextWrapPos(360.0f);
                ImGui::TextUnformatted(m->msu1_help);
                ImGui::PopTextWrapPos();
                ImGui::EndTooltip();
            }
        }
        if (!m->msu1_pack_list_hidden) {
            const char *path = m->settings.Msu1Dir[0] ? m->settings.Msu1Dir : "(not set)";
            ImGui::SameLine(0.0f, 14.0f);
            char shown[192];
            // Leaves space for the 78-pixel Browse button and a gap. With 300 pixels free and a
            // gap of 8 the path gets 214; the floor of 50 keeps the width positive in a narrow
            // window.
            const float room =
                std::max(50.0f, ImGui::GetContentRegionAvail().x - 78.0f - theme.space_sm);
            elide_left(path, room, shown, sizeof shown);
            ImGui::AlignTextToFramePadding();
            text_colored(theme.text_muted, shown);
            ImGui::SameLine();
            // Aligns the button with the right edge, so its place doesn't depend on how much of
            // the path is shown.
            ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 78.0f);
            if (ImGui::Button("Browse", ImVec2(78.0f, 30.0f)))
                ui_pick_folder(m, "Select MSU-1 music folder", [m](const char *picked) {
                    // A null path leaves the current folder unchanged. The lambda holds the model
                    // by pointer, so the model must still exist when the callback runs.
                    if (picked) copy_str(m->settings.Msu1Dir, sizeof m->settings.Msu1Dir, picked);
                });
        }
    }
    if (m->languages && m->language_count > 0) draw_language_row(m, theme);
}

void panel_audio_draw(LauncherModel *m, const LauncherTheme &theme) {
    // Optional rows can make the section taller than its space, so any of them, or the
    // single-column layout, selects a child that follows its content's height. Otherwise the child
    // fills the remaining area with scrolling off. A new optional row in draw_audio_controls may
    // need its condition here too, or it could be clipped.
    const bool grows = (m->msu1_packs && m->msu1_pack_count > 0) || m->cap_hq_spu ||
                       (m->languages && m->language_count > 0) ||
                       (m->audio_devices && m->audio_device_count > 0) || !g_settings_two_col;
    if (grows)
        vui::begin_child("audio", ImVec2(0.0f, 0.0f),
                         vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    else
        vui::begin_child("audio", ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders,
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    draw_audio_controls(m, theme);
    // Needed after either begin_child call, as ImGui requires every child to be closed whether or
    // not it is visible.
    vui::end_child();
}
