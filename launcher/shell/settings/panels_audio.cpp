// The AUDIO section of the settings screen: sample rate and volume, the
// output device, and the rows sibling consoles offer (high-quality SPU, MSU-1
// music, language, the low-latency audio buffer).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_values.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/mods/mod_views.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;

// The cast is unchecked, so whatever is stored in msu1_ops must really be this provider type. A
// null pointer stays null, and both callers test for that.
const RecompLauncherCSoundtrackProvider *soundtracks(const LauncherModel *m) {
    return static_cast<const RecompLauncherCSoundtrackProvider *>(m->msu1_ops);
}

// Runs as the callback of both the file and the folder picker. Both kinds of pick land in the same
// Msu1Dir field, so the latest one replaces the other; a null pick leaves the stored path alone.
void set_msu1_path(LauncherModel *m, const char *picked) {
    if (picked) copy_str(m->settings.Msu1Dir, sizeof m->settings.Msu1Dir, picked);
}

void pick_msu1_file(LauncherModel *m) {
    // The callback keeps the bare model pointer, so the model must still exist whenever the picker
    // calls it.
    ui_pick_file(m, "Select MSU-1 music file", {"*.msu"}, "MSU-1 music",
                 [m](const char *picked) { set_msu1_path(m, picked); });
}

// Profiles whose sound is the game's own business: no sample-rate row.
bool hides_sample_rate(const LauncherModel *m) {
    static const char *const kHidden[] = {
        "3ds", "wii", "gamecube",       "nds", "3do", "smsgg",  "dreamcast", "nes",
        "vb",  "psx", "dreamcast-bios", "ps2", "psp", "psvita", "cdi",       "saturn"};
    // A model without a profile id matches nothing in the list, so the row stays visible.
    if (!m->profile || !m->profile->id) return false;
    for (const char *id : kHidden)
        if (std::strcmp(m->profile->id, id) == 0) return true;
    return false;
}

void draw_volume_row(LauncherModel *m, const LauncherTheme &theme) {
    // The 150 pixels are the sum of the row's parts: button 32, gap 6, number 74, gap 6, button
    // 32. Change one of them and this width has to follow.
    row_label_right("Volume", theme, 150.0f);
    ImGui::PushID("vol");
    const bool minus = ImGui::Button("-", ImVec2(32.0f, 30.0f));
    ImGui::SameLine(0.0f, 6.0f);
    char value[16];
    std::snprintf(value, sizeof value, "%d%s", m->settings.Volume, "%");
    const float x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    // Centres the number in a fixed 74 pixel slot: a text 30 wide starts at x + 22. The plus
    // button is placed from x rather than from the text's end, so it doesn't shift between "5%"
    // and "100%".
    ImGui::SetCursorPosX(x + (74.0f - vui_text_width(value)) / 2.0f);
    ImGui::TextUnformatted(value);
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::SetCursorPosX(x + 74.0f + 6.0f);
    const bool plus = ImGui::Button("+", ImVec2(32.0f, 30.0f));
    // The hover test refers to the last item drawn, so only the plus button shows this tooltip.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Adjust the game's output volume.");
    ImGui::PopID();
    // Applied after the row is drawn, so the new number appears in the next frame.
    if (minus || plus) m->settings.Volume = volume_step(m->settings.Volume, minus, plus);
}

void draw_device_row(LauncherModel *m, const LauncherTheme &theme) {
    row_label("Output device", theme, 0.0f);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // Points into the settings, so the edits below change the stored device directly. An empty
    // string means the system default.
    char *chosen = m->settings.AudioDevice;
    // The preview is the stored name itself, so a device that is no longer in the list still shows
    // here.
    if (ImGui::BeginCombo("##audiodev", chosen[0] ? chosen : "(system default)")) {
        if (ImGui::Selectable("(system default)", chosen[0] == 0)) chosen[0] = 0;
        for (int i = 0; i < m->audio_device_count; ++i) {
            const char *name = m->audio_devices[i];
            if (!name || !name[0]) continue;
            // The index keeps two devices with the same name apart as widgets. The choice is
            // stored by name, so both would be marked as selected.
            ImGui::PushID(i);
            // The copy is bounded by the size of the settings field, because chosen is a pointer
            // and its own sizeof would be just the pointer's size.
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
    // ImGui hides the text from "##" on but still hashes it, which keeps this button's ID apart
    // from another button with the same visible label.
    std::snprintf(text, sizeof text, "%s##language", launcher_model_language_label(m));
    if (ImGui::Button(text, ImVec2(w, 30.0f))) launcher_model_cycle_language(m);
}

void draw_soundtrack_block(LauncherModel *m, const LauncherTheme &theme,
                           const RecompLauncherCSoundtrackProvider &st) {
    // All four callbacks are required. If one is missing, the whole block is left out, including
    // the note and the import buttons below.
    if (!st.count || !st.get || !st.current || !st.select) return;
    ImGui::TextUnformatted("Soundtrack");
    const char *current = st.current(st.user);
    if (!current) current = "";
    const int n = st.count(st.user);
    char preview[128];
    // Starts from the fallback text: with a selected id it says "not installed" until the loop
    // finds that id among the provider's entries. With no id the loop doesn't run and the pack
    // music text stays.
    copy_str(
        preview, sizeof preview,
        current[0] ? "Previously selected soundtrack (not installed)" : "Installed pack music");
    for (int i = 0; i < n && current[0]; ++i) {
        RecompLauncherCSoundtrack t{};
        if (!st.get(st.user, i, &t)) continue;
        // The provider fills these fixed arrays, so the last byte is forced to zero before strcmp
        // or ImGui reads them as strings.
        t.id[sizeof t.id - 1] = t.label[sizeof t.label - 1] = 0;
        if (std::strcmp(t.id, current) == 0) {
            copy_str(preview, sizeof preview, t.label);
            break;
        }
    }
    const bool busy = launcher_model_custom_content_busy(m);
    ImGui::BeginDisabled(busy);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("##managed_soundtrack", preview)) {
        // The empty id stands for the installed pack's own music, matching the current[0] == 0
        // test.
        if (ImGui::Selectable("Installed pack music", current[0] == 0)) st.select(st.user, "");
        for (int i = 0; i < n; ++i) {
            RecompLauncherCSoundtrack t{};
            if (!st.get(st.user, i, &t)) continue;
            t.id[sizeof t.id - 1] = t.label[sizeof t.label - 1] = 0;
            ImGui::PushID(i);
            if (ImGui::Selectable(t.label, std::strcmp(t.id, current) == 0))
                st.select(st.user, t.id);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    if (st.note && st.note[0]) text_wrapped_colored(theme.text, st.note);
    const RecompLauncherCCustomContentOps *ops = m->custom_content_ops;
    // Import buttons need the custom content operations as well; without them the block ends after
    // the note.
    if (!ops || !ops->type_count || !ops->type_get) return;
    const int types = ops->type_count(ops->user);
    for (int i = 0; i < types; ++i) {
        RecompLauncherCCustomContentType type{};
        if (!ops->type_get(ops->user, i, &type)) continue;
        type.id[sizeof type.id - 1] = 0;
        // Of all content types, only the two whose ids the soundtrack provider names get a button.
        // A provider may leave either id null, which matches nothing.
        const bool folder =
            st.music_folder_type_id && std::strcmp(type.id, st.music_folder_type_id) == 0;
        const bool pack = st.music_pack_type_id && std::strcmp(type.id, st.music_pack_type_id) == 0;
        if (!folder && !pack) continue;
        ImGui::PushID(i);
        // Keeps a second picker or import from being started while one is already open.
        ImGui::BeginDisabled(g_picker.open || g_view_modals.custom_content_import);
        if (ImGui::Button(folder ? "Import music folder..." : "Import music pack..."))
            content_pick(m, type);
        ImGui::EndDisabled();
        ImGui::PopID();
    }
}

// The chosen MSU-1 file or folder with its "Browse" button at the panel's
// right edge.
void draw_msu1_path_row(LauncherModel *m, const LauncherTheme &theme, bool packs) {
    const char *path = m->settings.Msu1Dir[0] ? m->settings.Msu1Dir : "(not set)";
    char shown[192];
    // Leaves room for the 78 pixel button and a gap: with 300 available and a gap of 8, the path
    // gets 214. The floor of 50 keeps the width positive in a very narrow panel.
    const float room = std::max(50.0f, ImGui::GetContentRegionAvail().x - 78.0f - theme.space_sm);
    elide_left(path, room, shown, sizeof shown);
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, shown);
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 78.0f);
    if (!ImGui::Button("Browse", ImVec2(78.0f, 30.0f))) return;
    // With a pack list the custom choice is a single .msu file; without one it is a folder.
    if (packs) pick_msu1_file(m);
    else
        ui_pick_folder(m, "Select MSU-1 music folder",
                       [m](const char *picked) { set_msu1_path(m, picked); });
}

void draw_msu1_block(LauncherModel *m, const LauncherTheme &theme) {
    // Checkbox needs a bool, so the setting is copied out and written back as 0 or 1 only when
    // clicked.
    bool on = m->settings.Msu1Enabled != 0;
    if (ImGui::Checkbox("Enable MSU-1 music", &on)) m->settings.Msu1Enabled = on ? 1 : 0;
    const RecompLauncherCSoundtrackProvider *st = soundtracks(m);
    if (!st) {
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
    } else {
        draw_soundtrack_block(m, theme, *st);
    }
    // Hides the path row along with the pack list; the checkbox and the soundtrack block have
    // already been drawn.
    if (m->msu1_pack_list_hidden) return;
    const bool packs = m->msu1_packs && m->msu1_pack_count > 0;
    if (!packs) {
        ImGui::SameLine(0.0f, 14.0f);
        draw_msu1_path_row(m, theme, false);
        return;
    }
    const char *chosen = m->settings.Msu1Pack;
    const char *preview = "Custom...";
    // An empty choice skips the search and keeps "Custom...". A pack that matches but has no label
    // previews as an empty text.
    for (int i = 0; i < m->msu1_pack_count && chosen[0]; ++i) {
        const RecompLauncherCMsu1Pack &pack = m->msu1_packs[i];
        if (pack.name && std::strcmp(pack.name, chosen) == 0) {
            preview = pack.label ? pack.label : "";
            break;
        }
    }
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("##msu_soundtrack", preview)) {
        for (int i = 0; i < m->msu1_pack_count; ++i) {
            const RecompLauncherCMsu1Pack &pack = m->msu1_packs[i];
            // A pack without a name can't be stored as a choice, so its entry is listed but
            // disabled, and the name is not passed to strcmp.
            const bool usable = pack.name && pack.name[0];
            ImGui::PushID(i);
            ImGui::BeginDisabled(!usable);
            if (ImGui::Selectable(pack.label ? pack.label : "",
                                  usable && std::strcmp(pack.name, chosen) == 0) &&
                usable)
                launcher_model_set_msu1_pack(m, pack.name);
            ImGui::EndDisabled();
            ImGui::PopID();
        }
        // Choosing this clears the pack and opens the file picker at once, even if it was already
        // selected.
        if (ImGui::Selectable("Custom...", chosen[0] == 0)) {
            launcher_model_set_msu1_pack(m, "");
            pick_msu1_file(m);
        }
        ImGui::EndCombo();
    }
    // Tested after the combo, so the setting is read as it stands once this frame's choice has
    // been handled.
    if (!m->settings.Msu1Pack[0]) draw_msu1_path_row(m, theme, true);
}

// Expects a feature from audio_buffer_feature, which has already checked the provider and the
// option callbacks used here without a test.
void draw_audio_buffer_row(LauncherModel *m, const LauncherTheme &theme,
                           const RecompLauncherCModFeature &f) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    ImGui::PushID("audio_buffer_settings");
    ImGui::BeginDisabled(!launcher_model_can_open_mods(m) || !f.enabled);
    for (int i = 0; i < f.option_count; ++i) {
        RecompLauncherCModOption o{};
        if (!p->option_get(p->user, f.package_id, f.id, i, &o)) continue;
        o.id[sizeof o.id - 1] = o.value[sizeof o.value - 1] = 0;
        // The slider call passes no limits, so the option is drawn only when it reports exactly 20
        // to 180 in steps of 5. With other limits it gets no row.
        if (std::strcmp(o.id, "target_ms") == 0 && o.minimum == 20 && o.maximum == 180 &&
            o.step == 5) {
            ImGui::BeginDisabled(o.read_only != 0);
            row_label_right("Audio Buffer", theme, 150.0f);
            ImGui::SetNextItemWidth(150.0f);
            // The provider holds the value as text; text that doesn't start with a number reads as
            // 0.
            int ms = static_cast<int>(std::strtol(o.value, nullptr, 10));
            if (draw_audio_buffer_slider("##buffer", &ms) && !o.read_only) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", ms);
                if (!p->set_option(p->user, f.package_id, f.id, "target_ms", text))
                    mod_note_error(m);
            }
            ImGui::EndDisabled();
        } else if (std::strcmp(o.id, "diagnostics") == 0) {
            draw_mod_feature_option(m, f, o);
        }
    }
    ImGui::TextDisabled("%s", "Applies at next game start.");
    ImGui::EndDisabled();
    ImGui::PopID();
}

}  // namespace

// Writes to out only when it returns true. A null model or an incomplete provider gives false.
bool audio_buffer_feature(const LauncherModel *m, RecompLauncherCModFeature *out) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    // option_get and set_option aren't called here, but draw_audio_buffer_row relies on them being
    // present.
    if (!p || !p->features || !p->feature_get || !p->option_get || !p->set_option) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f)) continue;
        f.id[sizeof f.id - 1] = f.package_id[sizeof f.package_id - 1] = 0;
        if (std::strcmp(f.package_id, "psx.audio.low-latency") != 0 ||
            std::strcmp(f.id, "low-latency-audio") != 0)
            continue;
        // A hidden feature is still accepted if it is enabled and the provider's hide_hidden is 0;
        // otherwise the search goes on.
        if (f.hidden && (p->hide_hidden != 0 || !f.enabled)) continue;
        *out = f;
        return true;
    }
    return false;
}

// Plus wins if both are set. The clamp cuts the last step short, so 98 goes up to 100 and 3 goes
// down to 0, and it also pulls an out-of-range stored volume back in.
int volume_step(int volume, bool minus, bool plus) {
    int v = volume;
    if (plus) v += 5;
    else if (minus) v -= 5;
    return std::clamp(v, 0, 100);
}

void draw_audio_controls(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("AUDIO");
    ImGui::Spacing();
    // A stored rate below 1 hides the row, whatever the profile.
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
    if (m->msu1_offered) draw_msu1_block(m, theme);
    if (m->languages && m->language_count > 0) draw_language_row(m, theme);
    RecompLauncherCModFeature buffer{};
    if (audio_buffer_feature(m, &buffer)) draw_audio_buffer_row(m, theme, buffer);
}

void panel_audio_draw(LauncherModel *m, const LauncherTheme &theme) {
    // True when optional rows may need more height, or when the settings use a single column. The
    // other branch turns scrolling off, so content taller than that child would be cut off.
    const bool grows = soundtracks(m) != nullptr || (m->msu1_packs && m->msu1_pack_count > 0) ||
                       m->cap_hq_spu || (m->languages && m->language_count > 0) ||
                       (m->audio_devices && m->audio_device_count > 0) || !g_settings_two_col;
    if (grows)
        vui::begin_child("audio", ImVec2(0.0f, 0.0f),
                         vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    else
        vui::begin_child("audio", ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders,
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    draw_audio_controls(m, theme);
    vui::end_child();
}
