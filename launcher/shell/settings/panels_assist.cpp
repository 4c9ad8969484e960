// The editor of a host's own shortcuts (up to 16 named actions, each with a
// key and a controller input that work while a game runs), with the
// fast-forward speed they drive: at the end of the controller view and on
// the Assist Tools page. The Genesis build defines no shortcuts.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;

bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// The model holds the list untyped; it may be null, which callers have to check.
const char *const *shortcut_names(const LauncherModel *m) {
    return static_cast<const char *const *>(m->assist_shortcut_list);
}

// Clamped because the count bounds loops over arrays of kLauncherHostShortcuts entries; a negative
// count becomes 0 and draws no rows.
int shortcut_count(const LauncherModel *m) {
    return std::clamp(m->assist_count, 0, kLauncherHostShortcuts);
}

bool assist_tools(const LauncherModel *m) { return m->assist_capture_flag; }
bool controller_only(const LauncherModel *m) { return m->assist_capture_mode != 0; }

// Either the global flag locks every key or bit `i` of the mask locks one: a mask of 5 locks rows
// 0 and 2. Controller inputs are not affected.
bool key_locked(const LauncherModel *m, int i) {
    return m->assist_keys_locked || ((m->assist_key_lock_mask >> i) & 1u);
}

bool any_locked(const LauncherModel *m) {
    for (int i = 0; i < shortcut_count(m); ++i)
        if (key_locked(m, i)) return true;
    return false;
}

// Gives an empty string for a missing list or entry, so the result can go straight to ImGui.
const char *name_of(const LauncherModel *m, int i) {
    const char *const *names = shortcut_names(m);
    return names && names[i] ? names[i] : "";
}

// The model has a single capture shared with other targets, so the target, the device and the row
// must all match. The key and controller buttons of one row therefore can't both show the prompt.
bool waiting(const LauncherModel *m, int row, bool pad) {
    const LauncherCapture &c = m->capture;
    return c.active && c.assist_target && !c.hotkey && c.for_pad == pad && c.index == row;
}

void start_capture(LauncherModel *m, int row, bool pad) {
    // Cancel first: the fields below describe the new capture, and a later cancel would undo it.
    launcher_model_cancel_capture(m);
    LauncherCapture &c = m->capture;
    c.active = true;
    c.mouse_buttons = true;
    c.assist_target = true;
    c.hotkey = false;
    c.index = row;
    c.slot = 0;
    c.for_pad = pad;
}

void listening_line(const LauncherModel *m, const LauncherTheme &theme) {
    if (m->capture.active && m->capture.assist_target)
        text_colored(theme.warn, "Listening... (Esc cancels, Backspace unbinds)");
}

void hidden_column_line(const LauncherModel *m, const LauncherTheme &theme) {
    // Source 2 is a gamepad. With it selected the column can only be hidden because no connected
    // pad matched, hence the two wordings.
    text_colored(theme.text_muted,
                 m->settings.SourceP[0] == 2
                     ? "Controller shortcuts hidden: Player 1's gamepad is not connected."
                     : "Controller shortcuts hidden: set Player 1's input source to a gamepad.");
}

// The setting stores the speed as a whole number of 1/scale steps, so at scale 10 a value of 25 is
// 2.5x. The scale divides here and must not be 0; the caller draws this only for a scale above 1.
void draw_fast_forward(LauncherModel *m) {
    const int scale = m->fast_forward_scale;
    const float lo = static_cast<float>(m->fast_forward_min) / static_cast<float>(scale);
    const float hi = static_cast<float>(m->fast_forward_max) / static_cast<float>(scale);
    vui::separator_text("FAST FORWARD");
    float speed = static_cast<float>(m->settings.FastForwardSpeed) / static_cast<float>(scale);
    ImGui::SetNextItemWidth(220.0f);
    bool changed = ImGui::SliderFloat("##ff_slider", &speed, lo, hi, "%.1fx");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "Set fast-forward speed in 0.1 steps. Music and sound also speed up. "
                          "Normal play remains at the original speed.");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    // The slider and this field edit the same local value. `|=` still evaluates the call when the
    // slider has changed, so the field is drawn in every frame.
    changed |= ImGui::InputFloat("Speed", &speed, 0.1f, 1.0f, "%.1f");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "%s", "Enter a target speed from 1.0x to 5.0x. Actual speed depends on your PC.");
    // A NaN would pass through the clamp and has no integer value to round to, so such input
    // leaves the setting alone. Without an edit nothing is written, and drawing alone can't alter
    // the stored speed.
    if (changed && std::isfinite(speed))
        m->settings.FastForwardSpeed =
            fast_forward_units(speed, m->fast_forward_min, m->fast_forward_max, scale);
    for (int n = 2; n <= 5; ++n) {
        if (n > 2) ImGui::SameLine();
        char label[8];
        std::snprintf(label, sizeof label, "%dx", n);
        // Written directly in stored units: 3x at scale 10 gives 30.
        if (ImGui::Button(label)) m->settings.FastForwardSpeed = n * scale;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", "Select this fast-forward speed preset.");
    }
    static const char *const kModes[] = {"Hold", "Toggle"};
    // Brings a stored value outside 0 and 1 into the range of the two entries; the setting itself
    // changes only when the user picks one.
    int mode = std::clamp(m->settings.FastForwardToggle, 0, 1);
    if (ImGui::Combo("Shortcut mode", &mode, kModes, 2)) m->settings.FastForwardToggle = mode;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "Hold: fast-forward while pressed. Toggle: press once to start and again "
                          "to stop.");
    ImGui::TextWrapped("%s",
                       "Target speed: 1.0x to 5.0x in 0.1 steps. Actual speed depends on hardware. "
                       "Fast-forward Toggle always switches on/off independently.");
}

}  // namespace

int fast_forward_units(float speed, int minimum, int maximum, int scale) {
    const float lo = static_cast<float>(minimum) / static_cast<float>(scale);
    const float hi = static_cast<float>(maximum) / static_cast<float>(scale);
    const float v = std::clamp(speed, lo, hi);
    return static_cast<int>(std::lround(static_cast<double>(v) * scale));
}

void assist_key_text(int code, char out[32]) {
    // Mouse buttons 1 to 5 are stored as 513 to 517, above SDL's scancodes, so 514 reads "Mouse2".
    if (code >= 513 && code <= 517) {
        std::snprintf(out, 32, "Mouse%d", code - 512);
        return;
    }
    // Zero, negative codes and scancodes SDL has no name for all end as "(unbound)".
    const char *name = code > 0 ? SDL_GetScancodeName(static_cast<SDL_Scancode>(code)) : nullptr;
    copy_str(out, 32, name && name[0] ? name : "(unbound)");
}

void assist_pad_text(const LauncherModel *m, int code, char out[112]) {
    char label[96];
    settings_pad_label(code, label, sizeof label);
    // On this profile a single-button code from 1 to 999 works with Select held, so the text says
    // so. The precision limits keep the result within the 112 bytes: 9 characters of prefix, up to
    // 90 of label and the terminator.
    if (profile_is(m, "psx") && code >= 1 && code <= 999)
        std::snprintf(out, 112, "select + %.90s", label);
    else std::snprintf(out, 112, "%.100s", label);
}

// Other profiles always show the column. On "psx" player 1 must use a gamepad, and one of the
// listed pads must be that gamepad, by instance or by GUID.
bool assist_pad_column_available(const LauncherModel *m) {
    if (!m || !m->profile || !profile_is(m, "psx")) return true;
    const LauncherSettings &s = m->settings;
    if (s.SourceP[0] != 2) return false;
    for (int i = 0; i < std::min(g_pad_count, static_cast<int>(kLauncherMaxPads)); ++i) {
        const LauncherPad &pad = g_pads[i];
        // An instance id of 0 counts as unset; without that check two unset ids would match each
        // other.
        if (s.pad_slot[0] != 0 && pad.instance_id != 0 && pad.instance_id == m->pad_instance[0])
            return true;
        // Pads of the same model can share a GUID, which does no harm here because the answer is
        // only whether one is present.
        if (pad.guid[0] && s.GuidP[0][0] && std::strcmp(pad.guid, s.GuidP[0]) == 0) return true;
    }
    return false;
}

void draw_assist_pad_chord_hint(const LauncherModel *m, const LauncherTheme &theme) {
    if (!profile_is(m, "psx") || shortcut_count(m) < 1) return;
    for (int i = 0; i < shortcut_count(m); ++i) {
        const int code = m->settings.HostShortcutsPad[i];
        if (code >= 1 && code <= 999) {
            text_colored(theme.text_muted,
                         "Single-button shortcuts fire with Select held; capture two buttons "
                         "together for a chord without Select.");
            // One hint covers the whole table, so the first single-button code ends the search.
            return;
        }
    }
}

namespace {

// Opens shortcut row `i` with its action name in the first column; the
// caller pops the row's ID.
void begin_shortcut_row(const LauncherModel *m, int i) {
    // The row number keeps the buttons of different rows apart in ImGui, even when both read
    // "(unbound)".
    ImGui::PushID(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(name_of(m, i));
}

// The key or controller binding of shortcut row `i` as a button that starts
// its capture, showing `prompt` while that capture listens.
void binding_button(LauncherModel *m, int i, bool pad, const char *prompt, float width) {
    char text[112];
    if (pad) assist_pad_text(m, m->settings.HostShortcutsPad[i], text);
    else assist_key_text(m->settings.HostShortcutsKey[i], text);
    char label[128];
    // The part after "##" is hidden but belongs to the ImGui ID, so equal texts in the key and
    // controller cells of a row don't collide. Cutting the text at 111 characters leaves room for
    // that suffix in the 128 bytes.
    std::snprintf(label, sizeof label, "%.111s%s", waiting(m, i, pad) ? prompt : text,
                  pad ? "##pad" : "##key");
    if (ImGui::Button(label, ImVec2(width, 0.0f))) start_capture(m, i, pad);
}

}  // namespace

// Chooses between two layouts. With controller-only capture or any locked key it hands over to the
// binding editor, which can leave out the key column or replace single key cells; the table below
// gives every row a key button. The fast-forward controls are drawn only in this second layout.
void draw_controller_assist_shortcuts(LauncherModel *m, const LauncherTheme &theme) {
    const int n = shortcut_count(m);
    if (controller_only(m) || any_locked(m)) {
        if (n > 0 && shortcut_names(m))
            draw_assist_binding_editor(m, theme, "controller_shortcuts");
        return;
    }
    text_colored(theme.accent2, assist_tools(m) ? "ASSIST SHORTCUTS" : "HOST SHORTCUTS");
    ImGui::SameLine();
    text_colored(theme.text_muted,
                 assist_tools(m) ? "(global; requires Assist Tools)" : "(keyboard and controller)");
    if (m->fast_forward_scale > 1) draw_fast_forward(m);
    // Read once, so the column count, the headers and the cells agree within the frame.
    const bool pads = assist_pad_column_available(m);
    if (ImGui::BeginTable("controller_assist_binds", pads ? 3 : 2,
                          ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg,
                          ImVec2(ImGui::GetContentRegionAvail().x, 0.0f))) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.1f);
        ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        if (pads) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        for (int i = 0; i < n; ++i) {
            begin_shortcut_row(m, i);
            ImGui::TableNextColumn();
            binding_button(m, i, false, "[ key... ]", -1.0f);
            if (pads) {
                ImGui::TableNextColumn();
                binding_button(m, i, true, "[ button... ]", -1.0f);
            }
            // Matches the PushID in begin_shortcut_row; every path through the row has to reach
            // it.
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (!pads) hidden_column_line(m, theme);
    else draw_assist_pad_chord_hint(m, theme);
    listening_line(m, theme);
}

// Controller inputs are reset in all slots, including those past the current count, while keys are
// reset only in rows that exist and are not locked.
void reset_assist_shortcuts(LauncherModel *m) {
    const int n = shortcut_count(m);
    LauncherSettings &s = m->settings;
    for (int i = 0; i < kLauncherHostShortcuts; ++i)
        s.HostShortcutsPad[i] = m->assist_default_pads[i];
    // Controller-only capture leaves both the keys and the binding store as they are.
    if (controller_only(m) || n == 0) return;
    for (int i = 0; i < n; ++i)
        if (!key_locked(m, i)) s.HostShortcutsKey[i] = m->assist_default_keys[i];
    // Runs once the settings are final and passes every row to the store, locked ones with their
    // unchanged key.
    for (int i = 0; i < n; ++i)
        launcher_binds_set_assist_key(&launcher_entry_binds(), i, s.HostShortcutsKey[i]);
}

// `id` names the ImGui table, so each place that draws the editor can give it its own.
void draw_assist_binding_editor(LauncherModel *m, const LauncherTheme &theme, const char *id) {
    const int n = shortcut_count(m);
    text_colored(theme.accent2, assist_tools(m)      ? "ASSIST CONTROLS"
                                : controller_only(m) ? "CONTROLLER SHORTCUTS"
                                                     : "HOST SHORTCUTS");
    text_colored(theme.text_muted, assist_tools(m)
                                       ? "Global controls; they only operate while Assist Tools "
                                         "is enabled."
                                       : "Press a controller button or chord.");
    const bool keys = !controller_only(m);
    const bool pads = assist_pad_column_available(m);
    // Must equal the number of columns set up below: 3 with both devices, 2 with one, and 1 for
    // controller-only capture without a usable pad.
    const int columns = 1 + (keys ? 1 : 0) + (pads ? 1 : 0);
    if (ImGui::BeginTable(id, columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 150.0f);
        if (keys) ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthFixed, 180.0f);
        if (pads) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthFixed, 180.0f);
        ImGui::TableHeadersRow();
        for (int i = 0; i < n; ++i) {
            begin_shortcut_row(m, i);
            if (keys) {
                ImGui::TableNextColumn();
                // A locked key gets plain text in place of a button, so no key capture can start
                // from this row; its controller cell remains editable.
                if (key_locked(m, i)) {
                    ImGui::AlignTextToFramePadding();
                    ImGui::TextUnformatted("See Hotkeys");
                } else {
                    binding_button(m, i, false, "[ press a key... ]", 170.0f);
                }
            }
            if (pads) {
                ImGui::TableNextColumn();
                binding_button(m, i, true, "[ press a button... ]", 170.0f);
            }
            ImGui::PopID();
        }
        // ImGui allows EndTable only after a BeginTable that returned true, hence its place inside
        // the condition.
        ImGui::EndTable();
    }
    if (pads) draw_assist_pad_chord_hint(m, theme);
    else hidden_column_line(m, theme);
    // The rows are already drawn at this point, so the defaults appear in the next frame.
    if (ImGui::Button(assist_tools(m) ? "Reset Assist Controls" : "Reset Host Shortcuts"))
        reset_assist_shortcuts(m);
    listening_line(m, theme);
}
