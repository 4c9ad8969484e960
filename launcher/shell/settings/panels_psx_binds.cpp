// The PlayStation's binding section of the controller view: a keyboard table
// with a primary and an alternate key for each of the 24 inputs, or, while
// the player plays on a gamepad, a table of that gamepad's inputs with its
// "Save Profile" button; and the "Rename Gamepad" / "Delete Gamepad" pair of
// the source section. Pad profiles are input.ini [mapping.<guid>] overrides
// of the PlayStation pad store.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_input.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"

namespace {

using views_detail::text_colored;
using views_detail::vec4;

// Both tables, the clash check and the tooltip loop over this count. It must equal the 3 by 8
// cells that cell_input maps and stay within the length of kPsxGamepadBindOrder.
constexpr int kPsxInputs = 24;

// The rename dialog's state is shared by all players: one open flag and one text buffer, filled
// when the dialog is opened.
bool s_rename_open = false;
char s_rename_buf[64];
// ImGui time until which the "saved" message stays visible; the initial 0 shows none.
double s_profile_saved_until = 0.0;

// False when the model, its profile or the profile's id is missing, so callers may use m->profile
// freely after a true result.
bool profile_is(const LauncherModel *m, const char *id) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

bool psx_or_ps2(const LauncherModel *m) { return profile_is(m, "psx") || profile_is(m, "ps2"); }

// The player's pad, as the profile actions need it.
bool has_pad(const LauncherModel *m, int p) {
    // Source 2 is the gamepad source here. The GUID must also be non-empty, because it is the key
    // under which the pad's profile is saved, renamed and deleted.
    return p >= 0 && p <= 7 && m->settings.SourceP[p] == 2 && m->settings.GuidP[p][0];
}

// Never returns null or empty text: an input the profile does not name becomes "?", so it can go
// straight into widths, labels and messages.
const char *input_name(const LauncherModel *m, int input) {
    const char *name = nullptr;
    if (m->profile && input >= 0 && input < m->profile->pad_button_count)
        name = m->profile->pad_buttons[input].name;
    return name && name[0] ? name : "?";
}

// Slot 0 is the primary key and any other value the alternate. An empty label becomes "(unbound)",
// the text that unbound() recognises. The pointer refers to the shared binds model, so it should
// not be kept across a rebind.
const char *key_text(int p, int input, int slot) {
    const LauncherBindsModel &b = launcher_entry_binds();
    const char *t = slot == 0 ? b.key_labels[p][input] : b.key_alt_labels[p][input];
    return t[0] ? t : "(unbound)";
}

bool unbound(const char *text) { return !text[0] || std::strcmp(text, "(unbound)") == 0; }

// The input of table cell `k` (column by column, 3 columns of 8).
int cell_input(int k) {
    // ImGui fills a table row by row, while the bind order is meant to read down each column. Cell
    // 4 is row 1, column 1, so it takes entry 1 * 8 + 1 = 9 of the order.
    const int row = k / 3, column = k % 3;
    return kPsxGamepadBindOrder[column * 8 + row];
}

// Widest input name plus 20 pixels, but at least 90, so that the buttons line up in every cell.
float label_column(const LauncherModel *m) {
    float w = 90.0f;
    for (int i = 0; i < kPsxInputs; ++i) w = std::max(w, vui_text_width(input_name(m, i)) + 20.0f);
    return w;
}

// Places the cursor at the label column after an input's name.
void name_cell(const LauncherModel *m, const LauncherTheme &theme, int input, float label_w) {
    const float start = ImGui::GetCursorPosX();
    const char *name = input_name(m, input);
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, name);
    ImGui::SameLine(0.0f, 0.0f);
    // A name wider than the label column pushes its button 6 pixels past the text instead of being
    // overlapped by it.
    ImGui::SetCursorPosX(std::max(start + label_w, ImGui::GetCursorPosX() + 6.0f));
}

// A binding table's heading ("<KIND> BINDINGS - PLAYER n", with an optional
// note beside it) and its three fixed columns of `column_w`. True when the
// table is open; the caller ends it.
bool begin_bind_table(const LauncherTheme &theme, const char *kind, int p, const char *note,
                      const char *id, float column_w) {
    char heading[48];
    // Players are counted from 0 in the code and from 1 on screen. With kind cut to 16 characters,
    // the heading fits 48 bytes for any player number.
    std::snprintf(heading, sizeof heading, "%.16s BINDINGS - PLAYER %d", kind, p + 1);
    text_colored(theme.accent2, heading);
    if (note) {
        ImGui::SameLine();
        text_colored(theme.text_muted, note);
    }
    ImGui::Spacing();
    // ImGui wants EndTable only after a successful BeginTable, so on false the caller must skip
    // both the cells and the end call.
    if (!ImGui::BeginTable(id, 3, ImGuiTableFlags_SizingFixedFit)) return false;
    for (int c = 0; c < 3; ++c)
        ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, column_w);
    return true;
}

// Starts listening for one key slot. Clicking a cell ends a running "Map All", and an input beyond
// what the controller binds starts nothing. The slot, mouse and camera fields are set after the
// start call, so they win over anything it puts there.
void begin_key_capture(LauncherModel *m, int p, int input, int slot) {
    m->capture.map_all_active = false;
    if (input >= controller_binding_count(m, p)) return;
    launcher_model_start_capture(m, p, input, false);
    m->capture.slot = slot;
    m->capture.mouse_buttons = true;
    m->capture.camera = false;
}

// The slot is compared as well, so of an input's two buttons only the one that was clicked shows
// the prompt.
bool key_waiting(const LauncherModel *m, int p, int input, int slot) {
    const LauncherCapture &c = m->capture;
    return c.active && !c.for_pad && !c.assist_target && m->capture_player == p &&
           c.index == input && c.slot == slot;
}

// There is no slot test as in key_waiting, because the pad table shows one binding per input.
bool pad_waiting(const LauncherModel *m, int p, int input) {
    const LauncherCapture &c = m->capture;
    return c.active && c.for_pad && !c.assist_target && m->capture_player == p && c.index == input;
}

// The player's pad holds something: a button or an axis away from rest.
bool pad_held(const LauncherModel *m) {
    const int instance = selected_capture_pad_instance(m);
    // The capture instance is one-based, with 0 for no pad, while the rest check takes it from
    // zero: instance 3 is asked about as 2.
    return instance != 0 && !launcher_input_gamepad_at_rest(instance - 1);
}

// Draws the keyboard cells, then the actions that apply to the whole player, then the prompt of a
// running key capture. The lower parts are drawn even when the table itself is not open.
void draw_key_table(LauncherModel *m, const LauncherTheme &theme, int p) {
    const float label_w = label_column(m);
    // The column holds the label, two 112 pixel buttons (224), the 6 pixel gap between them and 16
    // to spare: 336 for a label width of 90.
    if (begin_bind_table(theme, "KEYBOARD", p,
                         "  (click to rebind, right-click to clear; yellow = bound more than once)",
                         "psx_key_binds", 224.0f + label_w + 6.0f + 16.0f)) {
        for (int k = 0; k < kPsxInputs; ++k) {
            ImGui::TableNextColumn();
            const int input = cell_input(k);
            ImGui::PushID(input);
            name_cell(m, theme, input, label_w);
            for (int s = 0; s < 2; ++s) {
                if (s > 0) ImGui::SameLine(0.0f, 6.0f);
                ImGui::PushID(s);
                const bool waiting = key_waiting(m, p, input, s);
                const char *text = key_text(p, input, s);
                const bool bound = !unbound(text);
                const bool clash = bound && psx_key_clashes(m, p, input, s);
                // Counts the pushed colours so that the pop matches them exactly, even though the
                // click in between can change the capture state. Waiting takes precedence over
                // unbound, and unbound over a clash.
                int pushed = 0;
                if (waiting) {
                    ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.accent));
                    ++pushed;
                } else if (!bound) {
                    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
                    ++pushed;
                } else if (clash) {
                    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.warn));
                    ++pushed;
                }
                char label[64];
                // The visible text is part of an ImGui id, and many cells show the same "-". The
                // ids pushed for the input and the slot keep those buttons apart.
                std::snprintf(label, sizeof label, "%.31s##key",
                              waiting ? "[ press... ]"
                              : bound ? text
                                      : "-");
                if (ImGui::Button(label, ImVec2(112.0f, 0.0f))) begin_key_capture(m, p, input, s);
                ImGui::PopStyleColor(pushed);
                // IsItemClicked refers to the last item, so this must stay right after the button.
                // Clearing a slot means binding key 0, and it is blocked while a capture runs.
                if (bound && !m->capture.active && ImGui::IsItemClicked(ImGuiMouseButton_Right))
                    launcher_entry_bind_key_slot(m, p, input, s, 0);
                if (!waiting && ImGui::IsItemHovered()) {
                    char tip[400];
                    psx_key_tooltip(m, p, input, s, tip, sizeof tip);
                    ImGui::SetTooltip("%s", tip);
                }
                ImGui::PopID();
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    if (ImGui::Button("Map All Bindings")) launcher_model_begin_map_all(m);
    ImGui::SameLine();
    if (ImGui::Button("Reset to Defaults")) launcher_entry_reset_player(m, p);
    draw_kb_profile_row(m, theme, p);
    draw_kb_load_file_button(m, p);
    // A reference, not a copy: a capture started by a button above already shows its prompt in
    // this frame.
    const LauncherCapture &c = m->capture;
    if (c.active && !c.for_pad && !c.assist_target) {
        char line[200];
        std::snprintf(line, sizeof line, "Map %s to %s (Esc cancels, Backspace unbinds)%s",
                      c.slot == 1 ? "an alternate key / mouse button" : "a key",
                      c.index >= 0 && c.index < kPsxInputs ? input_name(m, c.index) : "?",
                      c.map_all_active ? " \xE2\x80\x94 Map All" : "");
        text_colored(theme.warn, line);
    }
    draw_kb_profile_notes(theme);
}

// Pad counterpart of begin_key_capture. Both "Map All" flags are cleared first. The release step
// is then set again if the pad is not at rest, so the cell and the prompt ask for a release before
// a press.
void begin_pad_capture(LauncherModel *m, int p, int input) {
    m->capture.map_all_active = false;
    m->capture.map_all_pad_step = false;
    if (input >= controller_binding_count(m, p)) return;
    launcher_model_start_capture(m, p, input, true);
    m->capture.mouse_buttons = true;
    m->capture.camera = false;
    if (pad_held(m)) m->capture.map_all_pad_step = true;
}

void draw_pad_table(LauncherModel *m, const LauncherTheme &theme, int p) {
    const float label_w = label_column(m);
    const LauncherBindsModel &b = launcher_entry_binds();
    // One 140 pixel button per input plus the label and 16 to spare: 246 for a label width of 90.
    if (begin_bind_table(theme, "GAMEPAD", p, nullptr, "psx_pad_binds", 140.0f + label_w + 16.0f)) {
        for (int k = 0; k < kPsxInputs; ++k) {
            ImGui::TableNextColumn();
            const int input = cell_input(k);
            ImGui::PushID(input);
            name_cell(m, theme, input, label_w);
            // Kept in a local because the button below may start a capture; the pop must follow
            // the same answer as the push.
            const bool waiting = pad_waiting(m, p, input);
            const char *text = b.pad_labels[p][input][0] ? b.pad_labels[p][input] : "(unbound)";
            if (waiting) {
                text =
                    m->capture.map_all_pad_step ? "[ release button... ]" : "[ press a button... ]";
                ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.accent));
            }
            char label[64];
            std::snprintf(label, sizeof label, "%.31s##pad", text);
            if (ImGui::Button(label, ImVec2(140.0f, 0.0f))) begin_pad_capture(m, p, input);
            if (waiting) ImGui::PopStyleColor();
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    if (ImGui::Button("Map All Bindings")) {
        launcher_model_begin_map_all(m);
        // "Map All" needs the same release step as a single capture, but only if it really started
        // one.
        if (m->capture.active && pad_held(m)) m->capture.map_all_pad_step = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Reset to Defaults")) launcher_entry_reset_player(m, p);
    ImGui::SameLine();
    // Right-aligns the 120 pixel button: with the content ending at 800 it starts at 680. The max
    // keeps it from sliding back over "Reset to Defaults" in a narrow window.
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 120.0f));
    if (ImGui::Button("Save Profile", ImVec2(120.0f, 0.0f))) {
        psx_save_pad_profile(m, p);
        // Keeps the message up for 2.5 seconds: saved at 10.0, it disappears at 12.5.
        s_profile_saved_until = ImGui::GetTime() + 2.5;
    }
    const LauncherCapture &c = m->capture;
    if (c.active && c.for_pad && !c.assist_target) {
        const char *suffix = c.map_all_active ? " \xE2\x80\x94 Map All" : "";
        char line[200];
        if (c.map_all_pad_step)
            std::snprintf(line, sizeof line, "Release Button (Esc cancels, Backspace unbinds)%s",
                          suffix);
        else
            std::snprintf(
                line, sizeof line, "Map an input to %s (Esc cancels, Backspace unbinds)%s",
                c.index >= 0 && c.index < kPsxInputs ? input_name(m, c.index) : "?", suffix);
        text_colored(theme.warn, line);
    }
    if (ImGui::GetTime() < s_profile_saved_until)
        text_colored(theme.accent2, "Input Profile Saved!");
}

// Refreshes the displayed bindings of each player, since several may share the pad whose profile
// changed. It does nothing when host_array_bindings reports true. reload_player_display counts
// players from 1, hence the inclusive upper bound.
void reload_players(const LauncherModel *m) {
    (void)m;
    LauncherBindsModel *b = &launcher_entry_binds();
    if (host_array_bindings(b)) return;
    for (int q = 1; q <= kLbPlayers; ++q) reload_player_display(b, q);
}

}  // namespace

// The PlayStation profile always gets these tables; the "ps2" one gets them only when it has a pad
// mapping.
bool psx_binding_tables(const LauncherModel *m) {
    return profile_is(m, "psx") || (profile_is(m, "ps2") && m->profile->pad_mapping);
}

// Compares the displayed labels, not key codes. Only the slot itself is left out, so the same key
// in both slots of one input counts as a clash too. Unbound slots never clash.
bool psx_key_clashes(const LauncherModel *m, int p, int input, int slot) {
    (void)m;
    const char *mine = key_text(p, input, slot);
    if (unbound(mine)) return false;
    for (int i = 0; i < kPsxInputs; ++i)
        for (int s = 0; s < 2; ++s)
            if ((i != input || s != slot) && std::strcmp(key_text(p, i, s), mine) == 0) return true;
    return false;
}

// Lists the other inputs that use this key, in the order of the table. An input is listed once
// even if both its slots match, and the hovered input itself is skipped.
void psx_key_tooltip(const LauncherModel *m, int p, int input, int slot, char *out, size_t size) {
    const char *mine = key_text(p, input, slot);
    std::string others;
    if (!unbound(mine)) {
        for (int k = 0; k < kPsxInputs; ++k) {
            const int i = kPsxGamepadBindOrder[k];
            if (i == input) continue;
            if (std::strcmp(key_text(p, i, 0), mine) != 0 &&
                std::strcmp(key_text(p, i, 1), mine) != 0)
                continue;
            if (!others.empty()) others += ", ";
            others += input_name(m, i);
        }
        // Caps the list at 159 characters to leave room in the caller's buffer for the rest of the
        // text; snprintf limits the whole to size.
        if (others.size() > 159) others.resize(159);
    }
    const char *which = slot == 0 ? "Primary" : "Alternate";
    if (others.empty())
        std::snprintf(out, size,
                      "%s bind: %s\nClick to rebind (key or mouse button), right-click to clear",
                      which, mine);
    else
        std::snprintf(out, size,
                      "%s bind: %s\nAlso bound to: %s\nClick to rebind (key or mouse button), "
                      "right-click to clear",
                      which, mine, others.c_str());
}

void draw_psx_binding_tables(LauncherModel *m, const LauncherTheme &theme, int p) {
    // The player number indexes fixed arrays further down, so it is forced into 0 to 7 before use.
    p = std::clamp(p, 0, 7);
    if (has_pad(m, p)) draw_pad_table(m, theme, p);
    else draw_key_table(m, theme, p);
}

void psx_save_pad_profile(LauncherModel *m, int p) {
    if (!psx_or_ps2(m) || !has_pad(m, p)) return;
    char name[64];
    // The call fills name with the display name to show, which then replaces the model's own. The
    // dead zone is limited to 0 to 100 before it is written.
    vui_pad_binds_save_shown(&kPsxPadSpec, psx_input_ini_path(), m->settings.GuidP[p],
                             m->pad_display_names[p], std::clamp(m->settings.DeadzoneP[p], 0, 100),
                             name);
    copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], name);
    // Reads the player's labels back after the save; this function counts players from 1.
    reload_player_display(&launcher_entry_binds(), p + 1);
}

void psx_delete_pad_profile(LauncherModel *m, int p) {
    if (!psx_or_ps2(m) || !has_pad(m, p)) return;
    // A copy, because the loop below changes the source of player p as well and still has to
    // compare the remaining players with this GUID.
    const std::string guid = m->settings.GuidP[p];
    vui_pad_binds_delete(&kPsxPadSpec, psx_input_ini_path(), guid.c_str());
    // Every player using this pad is moved to source 1, not just p, so nobody stays on a pad whose
    // profile was deleted.
    for (int q = 0; q < kLauncherMaxPlayers; ++q)
        if (m->settings.SourceP[q] == 2 && guid == m->settings.GuidP[q])
            launcher_model_set_source(m, q, 1, 0, nullptr, nullptr);
    reload_players(m);
}

// The model takes the name returned in stored rather than the one passed in, so the screen shows
// what the store settled on. An empty name is refused.
void psx_rename_pad_profile(LauncherModel *m, int p, const char *name) {
    if (!psx_or_ps2(m) || !has_pad(m, p) || !name || !name[0]) return;
    char stored[64];
    vui_pad_binds_rename(&kPsxPadSpec, psx_input_ini_path(), m->settings.GuidP[p], name, stored);
    copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], stored);
}

void draw_psx_pad_profile_buttons(LauncherModel *m, const LauncherTheme &theme, int p) {
    (void)theme;
    // Narrower than the actions behind it: the save, delete and rename functions also accept the
    // "ps2" profile, but this pair of buttons is drawn for "psx" alone.
    if (!profile_is(m, "psx")) return;
    p = std::clamp(p, 0, 7);
    ImGui::BeginDisabled(!has_pad(m, p));
    if (ImGui::Button("Rename Gamepad")) {
        copy_str(s_rename_buf, sizeof s_rename_buf, m->pad_display_names[p]);
        s_rename_open = true;
    }
    ImGui::SameLine();
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 130.0f));
    if (ImGui::Button("Delete Gamepad", ImVec2(130.0f, 0.0f))) psx_delete_pad_profile(m, p);
    ImGui::EndDisabled();
    // The modal comes after EndDisabled, so the disabled state of the two buttons does not reach
    // it.
    if (!s_rename_open) return;
    ImGui::OpenPopup("Rename Gamepad");
    // The title bar's close button clears the same flag as Cancel and a completed rename.
    if (ImGui::BeginPopupModal("Rename Gamepad", &s_rename_open,
                               ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Display name for this gamepad:");
        const bool enter = ImGui::InputText("##rename_pad", s_rename_buf, sizeof s_rename_buf,
                                            ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::Spacing();
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) s_rename_open = false;
        ImGui::SameLine();
        ImGui::BeginDisabled(!s_rename_buf[0]);
        const bool ok = ImGui::Button("OK", ImVec2(120.0f, 0.0f));
        ImGui::EndDisabled();
        // Enter works in the text field even while OK is disabled, so the empty name has to be
        // rejected here again.
        if ((ok || enter) && s_rename_buf[0]) {
            psx_rename_pad_profile(m, p, s_rename_buf);
            s_rename_open = false;
        }
        if (!s_rename_open) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}
