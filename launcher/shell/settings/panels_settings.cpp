// The smaller settings panels (input, solar, hotkeys, the PlayStation
// pages) and the identity and assist rows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;
using views_detail::vec4;

bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Writes the setting only in the frame of a click, so a stored nonzero value other than 1 shows as
// ticked and stays as it is until the user toggles it.
bool checkbox_int(const char *label, int *value) {
    bool on = *value != 0;
    if (!ImGui::Checkbox(label, &on)) return false;
    *value = on ? 1 : 0;
    return true;
}

}  // namespace

bool avail_identity(LauncherModel *m) { return m && m->cap_identity; }

void panel_identity_draw(LauncherModel *m, const LauncherTheme &theme) {
    vui::begin_child("identity", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    eyebrow_tracked("ONLINE");
    ImGui::TextUnformatted("Player name");
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // Typing edits the settings buffer directly; unlike the solar text rows, this field has no
    // separate save or cancel step.
    ImGui::InputTextWithHint("##identity_name", "console default", m->settings.IdentityName,
                             sizeof m->settings.IdentityName);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "The name other players see online (the console nickname). Leave empty "
                          "for the default.");
    if (m->identity_text && m->identity_text[0]) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        text_wrapped_colored(theme.text_muted, m->identity_text);
    }
    vui::end_child();
}

// Mirrors the two conditions under which draw_input_controls draws something, so the panel is not
// offered empty. Change both places together.
bool avail_input(LauncherModel *m) {
    return m && ((profile_is(m, "psx") && m->player_count > 2) || m->cap_virtual_stylus);
}

void panel_input_draw(LauncherModel *m, const LauncherTheme &theme) {
    vui::begin_child("input", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    eyebrow_tracked("INPUT");
    draw_input_controls(m, theme);
    vui::end_child();
}

void draw_input_controls(LauncherModel *m, const LauncherTheme &theme) {
    const bool multitap = m->player_count > 2 && profile_is(m, "psx");
    if (multitap) {
        if (checkbox_int("Multitap", &m->settings.Multitap)) {
            // Switching multitap can lower the number of visible seats, so a capture seat beyond
            // the end moves to the last visible one. With 2 visible, seat index 3 becomes 1; with
            // 0 visible, std::max keeps the result at 0 instead of -1.
            const int visible = launcher_model_visible_player_count(m);
            if (m->capture_player >= visible) m->capture_player = std::max(visible, 1) - 1;
        }
        if (vui::item_hovered_delay_normal()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(320.0f);
            ImGui::TextUnformatted(
                "Enable SCPH-1070 multitap for 3+ player seats. Off limits Play Local to two "
                "native controller ports. Netplay lobbies with 3 or more players always use "
                "multitap.");
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        if (m->cap_dualshock || m->fixed_port_type != 2) {
            ImGui::Dummy(ImVec2(0.0f, theme.space_sm));
            checkbox_int("Multitap analog (hack)", &m->settings.MultitapAnalog);
            if (vui::item_hovered_delay_normal()) {
                ImGui::BeginTooltip();
                ImGui::PushTextWrapPos(320.0f);
                ImGui::TextUnformatted(
                    "Allow DualShock sticks on multitap tap seats (not faithful \xE2\x80\x94 many "
                    "titles expect digital taps). Saved to game.toml / settings. Netplay hosts can "
                    "enforce this for the lobby.");
                ImGui::PopTextWrapPos();
                ImGui::EndTooltip();
            }
        }
    }
    if (m->cap_virtual_stylus) {
        if (multitap) ImGui::Dummy(ImVec2(0.0f, theme.space_sm));
        // The sign carries the state: 0 and above shows as on, negative as off. Only a click
        // rewrites it, as 1 or -1.
        bool on = m->settings.VirtualStylus >= 0;
        if (ImGui::Checkbox("Virtual Stylus", &on)) m->settings.VirtualStylus = on ? 1 : -1;
    }
}

bool avail_solar(LauncherModel *m) { return m && m->cap_solar_sensor; }

namespace {

// Edit state lives outside the model so that it lasts from frame to frame. Text being typed stays
// in these buffers and reaches the settings only on Save or Enter. Their sizes cap the input at 15
// and 7 bytes plus the terminator.
bool s_zip_editing = false;
char s_zip_buf[16];
bool s_cc_editing = false;
char s_cc_buf[8];

// Drops spaces and tabs at both ends, then cuts to what fits: " 1234 " into a 4-byte buffer gives
// "123". The size must be at least 1, since size - 1 would wrap at 0, and the two buffers must not
// overlap because of the memcpy.
void trim_into(char *out, size_t size, const char *text) {
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// One editable text row of the solar panel (postal code or country).
void solar_text_row(LauncherModel *m, const LauncherTheme &theme, const char *label, const char *id,
                    const char *suffix, char *value, size_t value_size, const char *empty_text,
                    bool *editing, char *buf, size_t buf_size, float min_width) {
    row_label(label, theme, 0.0f);
    const float right = ImGui::GetWindowContentRegionMax().x;
    char edit[24], save[24], cancel[24];
    // The suffix keeps button ids apart when the row is drawn twice in one panel. "Edit" and
    // "Edit##cc" show the same text, but ImGui hashes them to different ids; with equal ids the
    // two buttons would conflict.
    std::snprintf(edit, sizeof edit, "Edit%s", suffix);
    std::snprintf(save, sizeof save, "Save%s", suffix);
    std::snprintf(cancel, sizeof cancel, "Cancel%s", suffix);
    if (!*editing) {
        if (value[0]) text_colored(theme.text, value);
        else text_colored(theme.text_muted, empty_text);
        ImGui::SameLine();
        ImGui::SetCursorPosX(right - 78.0f);
        if (ImGui::Button(edit, ImVec2(78.0f, 28.0f))) {
            // The buffer is reloaded from the setting whenever editing starts, so text left over
            // from a cancelled edit does not come back.
            copy_str(buf, buf_size, value);
            *editing = true;
        }
        return;
    }
    // Leaves room for two 78-pixel buttons (156) and the gaps before them. With right at 500, the
    // cursor at 100 and a gap of 8, the field gets 500 - 100 - 156 - 16 = 228 pixels; min_width
    // takes over in a narrow window.
    const float w =
        std::max(min_width, right - ImGui::GetCursorPosX() - 156.0f - 2.0f * theme.space_sm);
    ImGui::SetNextItemWidth(w);
    const bool enter = ImGui::InputText(id, buf, buf_size, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine(0.0f, theme.space_sm);
    const bool saved = ImGui::Button(save, ImVec2(78.0f, 28.0f));
    ImGui::SameLine(0.0f, theme.space_sm);
    if (ImGui::Button(cancel, ImVec2(78.0f, 28.0f))) *editing = false;
    // Cancel has already cleared the flag by this point, so if it coincides with Enter in one
    // frame, Cancel wins and the setting is kept.
    if ((enter || saved) && *editing) {
        if (m->cap_solar_sensor) trim_into(value, value_size, buf);
        *editing = false;
    }
}

}  // namespace

void panel_solar_draw(LauncherModel *m, const LauncherTheme &theme) {
    vui::begin_child("solar", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    eyebrow_tracked("SOLAR SENSOR");
    LauncherSettings &s = m->settings;
    row_label("Light source", theme, 0.0f);
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SetCursorPosX(right - 2.0f * 96.0f - theme.space_sm);
    // The part after ### alone forms the ImGui id, so the button keeps its identity when the tick
    // is added to or removed from its label.
    if (ImGui::Button(s.SolarSource == 0 ? "Live \xE2\x9C\x93###live" : "Live###live",
                      ImVec2(96.0f, 28.0f)) &&
        m->cap_solar_sensor)
        s.SolarSource = 0;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Read the current sunlight where you are.");
    ImGui::SameLine(0.0f, theme.space_sm);
    if (ImGui::Button(s.SolarSource == 1 ? "Fixed \xE2\x9C\x93###fixed" : "Fixed###fixed",
                      ImVec2(96.0f, 28.0f)) &&
        m->cap_solar_sensor)
        s.SolarSource = 1;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", "Hold a chosen level. Makes no network request.");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // A fixed level needs no location, so this branch shows the level slider alone. It returns
    // early and therefore has to close the child window itself.
    if (s.SolarSource == 1) {
        row_label("Level", theme, 0.0f);
        ImGui::SetCursorPosX(right - 200.0f);
        ImGui::SetNextItemWidth(200.0f);
        // The slider works on a copy, and the result is clamped because ImGui sliders also accept
        // typed numbers, which can fall outside the 0 to 8 track.
        int level = s.SolarLevel;
        if (ImGui::SliderInt("##solarlevel", &level, 0, 8, "%d / 8") && m->cap_solar_sensor)
            s.SolarLevel = std::clamp(level, 0, 8);
        vui::end_child();
        return;
    }
    solar_text_row(m, theme, "Postal code", "##solarzip", "", s.SolarPostalCode,
                   sizeof s.SolarPostalCode, "(not set \xE2\x80\x94 sensor stays dark)",
                   &s_zip_editing, s_zip_buf, sizeof s_zip_buf, 80.0f);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    solar_text_row(m, theme, "Country", "##solarcc", "##cc", s.SolarCountry, sizeof s.SolarCountry,
                   "us", &s_cc_editing, s_cc_buf, sizeof s_cc_buf, 60.0f);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    row_label("Full sun", theme, 0.0f);
    ImGui::SetCursorPosX(right - 200.0f);
    ImGui::SetNextItemWidth(200.0f);
    // Values below 1 count as unset and display as 900. That default is not stored by drawing it;
    // the setting changes only when the slider is moved.
    int sun = s.SolarFullSun < 1 ? 900 : s.SolarFullSun;
    if (ImGui::SliderInt("##solarfullsun", &sun, 300, 1200, "%d W/m\xC2\xB2") &&
        m->cap_solar_sensor)
        s.SolarFullSun = std::clamp(sun, 300, 1200);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "Irradiance that reads as a full gauge. Lower it in winter or at high "
                          "latitude.");
    vui::end_child();
}

// Bit i enables hotkey i. Without a profile, bits 0 to 10 are on. Capabilities only add to the
// set: the solar sensor adds bits 11 to 13, the launcher hotkey bit 16 and the screenshot bit 20.
uint32_t hotkey_mask(const LauncherModel *m) {
    uint32_t mask = m->profile ? static_cast<uint32_t>(m->profile->hotkey_mask) : 0x7FFu;
    if (m->cap_solar_sensor) mask |= 0x3800u;
    if (m->cap_launcher_hotkey) mask |= 1u << 16;
    if (m->cap_screenshot) mask |= 1u << 20;
    return mask;
}

void panel_hotkeys_draw(LauncherModel *m, const LauncherTheme &theme) {
    vui::begin_child("hotkeys", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    eyebrow_tracked("HOTKEYS");
    const uint32_t mask = hotkey_mask(m);
    float name_w = 0.0f;
    // A first pass finds the widest enabled name so that the key buttons line up within each
    // column; disabled hotkeys don't widen it. The bound of 21 recurs in the loops below and must
    // match the highest mask bit, 20, and the name and label arrays.
    for (int i = 0; i < 21; ++i)
        if ((mask >> i) & 1) name_w = std::max(name_w, vui_text_width(kHotkeyNames[i]));
    name_w += 16.0f;
    // Roughly one column per 280 pixels, held to 1 to 3: a width of 700 gives 2, 200 rounds down
    // to 0 and is raised to 1, and 2000 gives 7, cut to 3.
    const int columns =
        std::clamp(static_cast<int>(ImGui::GetContentRegionAvail().x / 280.0f), 1, 3);
    if (ImGui::BeginTable("hk", columns)) {
        for (int i = 0; i < 21; ++i) {
            if (!((mask >> i) & 1)) continue;
            ImGui::TableNextColumn();
            // Rows can carry the same button text, such as several "(unbound)" ones, so the index
            // has to be part of the id. Disabled rows are skipped before this push, which keeps it
            // paired with the PopID at the end.
            ImGui::PushID(i);
            const float start = ImGui::GetCursorPosX();
            ImGui::AlignTextToFramePadding();
            text_colored(theme.text_muted, kHotkeyNames[i]);
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::SetCursorPosX(start + name_w);
            const LauncherCapture &c = m->capture;
            bool pressed;
            // The row waiting for a key shows a prompt in place of its binding. Its button still
            // works, and pressing it starts the capture afresh.
            if (c.hotkey && c.hotkey_index == i) {
                ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.accent));
                pressed = ImGui::Button("[ press... ]", ImVec2(130.0f, 0.0f));
                ImGui::PopStyleColor();
            } else {
                const char *label = m->hotkey_labels[i][0] ? m->hotkey_labels[i] : "(unbound)";
                // Looks for the first other enabled hotkey with the same label; unbound rows never
                // clash. If rows 2, 5 and 7 share a key, row 2 names 5, while rows 5 and 7 both
                // name 2.
                int clash = -1;
                if (std::strcmp(label, "(unbound)") != 0)
                    for (int k = 0; k < 21 && clash < 0; ++k)
                        if (k != i && ((mask >> k) & 1) &&
                            std::strcmp(m->hotkey_labels[k], label) == 0)
                            clash = k;
                if (clash >= 0) ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.warn));
                char text[64];
                std::snprintf(text, sizeof text, "%s##key", label);
                pressed = ImGui::Button(text);
                if (clash >= 0) {
                    // Popped before the tooltip so that its text is not drawn in the warning
                    // colour. The hover test still refers to the key button, since popping a style
                    // submits no item.
                    ImGui::PopStyleColor();
                    if (ImGui::IsItemHovered()) {
                        char tip[64];
                        std::snprintf(tip, sizeof tip, "Also assigned to %s", kHotkeyNames[clash]);
                        ImGui::SetTooltip("%s", tip);
                    }
                }
            }
            if (pressed) {
                // Any capture already under way is ended before the new one is recorded, so the
                // cancel cannot act on the fresh request. This only marks row i as waiting; its
                // prompt appears the next time the panel is drawn.
                launcher_model_cancel_capture(m);
                m->capture.hotkey = true;
                m->capture.hotkey_index = i;
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    vui::end_child();
}
