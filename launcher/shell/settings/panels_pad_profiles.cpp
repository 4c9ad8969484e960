// The SNES and N64 gamepad profiles of the controller view's source
// section: a chosen pad's mapping, display name and dead zone kept under
// its GUID (SNES in config.ini [Controller.<guid>], N64 as an input.ini
// override) so they come back when that pad is chosen again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"

namespace {

// The rename flag and buffer are kept once per console, not per player. They live at file scope
// because the dialog spans many frames: the Rename button fills the buffer on one frame, and a
// later frame reads it back when the name is confirmed.
bool s_snes_rename_open = false;
char s_snes_rename_buf[64];
bool s_n64_rename_open = false;
char s_n64_rename_buf[64];
// ImGui time at which the saved notice disappears. Zero keeps it hidden until a first N64 save.
double s_n64_saved_until = 0.0;

bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// The range test comes first so that the short circuit keeps an index outside 0 to 7 away from the
// arrays. The save, delete and rename functions below repeat this check themselves and do nothing
// when it fails, so they don't depend on the row's disabled buttons.
bool usable(const LauncherModel *m, int p) {
    return p >= 0 && p <= 7 && m->settings.SourceP[p] == 2 && m->settings.GuidP[p][0];
}

std::string snes_section(const LauncherModel *m, int p) {
    char section[128];
    // The prefix is 11 characters and the GUID is cut at 95, so the longest result is 106
    // characters plus the terminator, within the 128 bytes.
    std::snprintf(section, sizeof section, "Controller.%.95s", m->settings.GuidP[p]);
    return section;
}

void reload_all() {
    LauncherBindsModel *b = &launcher_entry_binds();
    // With host array bindings there is no per-player display to reload here. Otherwise players
    // are numbered 1 to 8 in this call, unlike the zero-based p used elsewhere.
    if (host_array_bindings(b)) return;
    for (int q = 1; q <= 8; ++q) reload_player_display(b, q);
}

// Hover is tested on the last submitted item, so this has to follow its button directly, before
// SameLine is followed by another widget.
void tip(bool enabled, const char *text) {
    if (enabled && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// A modal asking for a display name; true when one was confirmed.
bool rename_modal(const char *title, const char *prompt, const char *id, bool *open, char *buf,
                  size_t size) {
    if (!*open) return false;
    // The popup is requested on each frame while the flag is set; the title doubles as its ID and
    // must match the one given to BeginPopupModal.
    ImGui::OpenPopup(title);
    bool confirmed = false;
    if (ImGui::BeginPopupModal(title, open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(prompt);
        const bool enter = ImGui::InputText(id, buf, size, ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::Spacing();
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) *open = false;
        ImGui::SameLine();
        ImGui::BeginDisabled(!buf[0]);
        const bool ok = ImGui::Button("OK", ImVec2(120.0f, 0.0f));
        ImGui::EndDisabled();
        // Enter in the text field bypasses the disabled OK button, so the empty-name test is
        // repeated here. Clearing the flag makes the function return true for a single frame, and
        // the caller applies the name once.
        if ((ok || enter) && buf[0]) {
            confirmed = true;
            *open = false;
        }
        if (!*open) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    return confirmed;
}

// Puts the next item against the right edge, but never left of where it would naturally follow.
// With the cursor at 200 and w at 130, a content edge of 400 gives 270, while an edge of 300 would
// give 170 and so stays at 200.
void right_button_x(float w) {
    ImGui::SameLine();
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
}

}  // namespace

void snes_save_profile(LauncherModel *m, int p) {
    if (!profile_is(m, "snes") || !usable(m, p)) return;
    char order[kSnesEntries][kSnesEntryLen];
    // The entries are joined in the order this call delivers them, for example "a, b, c", so that
    // order is the stored format.
    snes_gamepad_read_config_order(p, order);
    std::string controls;
    for (int i = 0; i < kSnesEntries; ++i) {
        if (i) controls += ", ";
        controls += order[i];
    }
    if (controls.size() > 767) controls.resize(767);
    char dz[16];
    // A dead zone outside the percentage range is pulled in before storing, so 130 is written as
    // 100.
    std::snprintf(dz, sizeof dz, "%d", std::clamp(m->settings.DeadzoneP[p], 0, 100));
    static const char *const keys[3] = {"Controls", "Deadzone", "Name"};
    const char *const values[3] = {controls.c_str(), dz, m->pad_display_names[p]};
    // Name stands last in both arrays so that a count of 2 leaves it out. A pad without a display
    // name therefore doesn't overwrite a stored name with a blank one.
    launcher_ini_kv_write_all(launcher_config_path(), snes_section(m, p).c_str(), keys, values,
                              m->pad_display_names[p][0] ? 3 : 2);
}

void snes_delete_profile(LauncherModel *m, int p) {
    if (!profile_is(m, "snes") || !usable(m, p)) return;
    static const char *const keys[4] = {"Controls", "Name", "NameCustom", "Deadzone"};
    // The entry is blanked rather than the live state: neither the settings nor the display name
    // in the model is touched, so the pad goes on working as it is.
    static const char *const values[4] = {"", "", "0", ""};
    launcher_ini_kv_write_all(launcher_config_path(), snes_section(m, p).c_str(), keys, values, 4);
}

void snes_rename_profile(LauncherModel *m, int p, const char *name) {
    if (!profile_is(m, "snes") || !usable(m, p) || !name || !name[0]) return;
    // NameCustom is set to 1 together with the name, and deleting the profile puts it back to 0.
    // The mapping and dead zone are not written here.
    static const char *const keys[2] = {"Name", "NameCustom"};
    const char *const values[2] = {name, "1"};
    launcher_ini_kv_write_all(launcher_config_path(), snes_section(m, p).c_str(), keys, values, 2);
    copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], name);
}

void n64_save_profile(LauncherModel *m, int p) {
    if (!profile_is(m, "n64") || !usable(m, p)) return;
    char name[64];
    vui_pad_binds_save_shown(&kN64PadSpec, n64_input_ini_path(), m->settings.GuidP[p],
                             m->pad_display_names[p], std::clamp(m->settings.DeadzoneP[p], 0, 100),
                             name);
    // The shown name is taken from the buffer handed to the save call, not from the name passed
    // in, so the view follows the name the store settled on.
    copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], name);
    reload_all();
}

void n64_delete_profile(LauncherModel *m, int p) {
    if (!profile_is(m, "n64") || !usable(m, p)) return;
    // A copy is needed because the loop changes player sources, and comparing against the settings
    // entry itself could fail once player p has been switched.
    const std::string guid = m->settings.GuidP[p];
    vui_pad_binds_delete(&kN64PadSpec, n64_input_ini_path(), guid.c_str());
    // Each player using this pad is moved to source 1, not just p. If players 0 and 2 share the
    // GUID, both are switched, and the displays are reloaded only after that.
    for (int q = 0; q < kLauncherMaxPlayers; ++q)
        if (m->settings.SourceP[q] == 2 && guid == m->settings.GuidP[q])
            launcher_model_set_source(m, q, 1, 0, nullptr, nullptr);
    reload_all();
}

void n64_rename_profile(LauncherModel *m, int p, const char *name) {
    if (!profile_is(m, "n64") || !usable(m, p) || !name || !name[0]) return;
    char stored[64];
    vui_pad_binds_rename(&kN64PadSpec, n64_input_ini_path(), m->settings.GuidP[p], name, stored);
    copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], stored);
}

void draw_pad_profile_row(LauncherModel *m, const LauncherTheme &theme, int p) {
    if (profile_is(m, "psx")) {
        draw_psx_pad_profile_buttons(m, theme, p);
        return;
    }
    const bool snes = profile_is(m, "snes"), n64 = profile_is(m, "n64");
    if (!snes && !n64) return;
    const bool enabled = usable(m, p);
    ImGui::BeginDisabled(!enabled);
    if (ImGui::Button("Save Profile")) {
        if (snes) snes_save_profile(m, p);
        else {
            n64_save_profile(m, p);
            s_n64_saved_until = ImGui::GetTime() + 2.5;
        }
    }
    tip(enabled,
        "Store this controller's mapping, name and deadzone so it comes back next time it is "
        "selected");
    ImGui::SameLine();
    if (ImGui::Button(snes ? "Rename" : "Rename Gamepad")) {
        char *buf = snes ? s_snes_rename_buf : s_n64_rename_buf;
        // Both rename buffers hold 64 bytes, which is why one literal size serves either choice.
        copy_str(buf, 64, m->pad_display_names[p]);
        (snes ? s_snes_rename_open : s_n64_rename_open) = true;
    }
    right_button_x(130.0f);
    if (ImGui::Button(snes ? "Delete Profile" : "Delete Gamepad", ImVec2(130.0f, 0.0f))) {
        if (snes) snes_delete_profile(m, p);
        else n64_delete_profile(m, p);
    }
    tip(enabled, snes ? "Forget this controller's saved profile. The mapping in use is not changed."
                      : "Forget this controller's saved mapping, name and deadzone.");
    // The disabled block ends before the dialogs are drawn, so an open dialog keeps working even
    // if the pad stops being usable; the rename function then ignores the confirmed name.
    ImGui::EndDisabled();
    if (n64 && ImGui::GetTime() < s_n64_saved_until)
        views_detail::text_colored(theme.accent2, "Input Profile Saved!");
    // Called on each frame, since the dialog is drawn from here. The name goes to the player shown
    // on the frame of confirmation.
    if (snes &&
        rename_modal("Rename Controller", "Display name for this controller:", "##snes_rename_pad",
                     &s_snes_rename_open, s_snes_rename_buf, sizeof s_snes_rename_buf))
        snes_rename_profile(m, p, s_snes_rename_buf);
    if (n64 && rename_modal("Rename Gamepad", "Display name for this gamepad:", "##n64_rename_pad",
                            &s_n64_rename_open, s_n64_rename_buf, sizeof s_n64_rename_buf))
        n64_rename_profile(m, p, s_n64_rename_buf);
}
