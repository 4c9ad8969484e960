// Device sections of the controller view that some consoles and hosts
// offer besides the bindings: the N64 controller pak, the PC mouse and the
// gamepad gyro's motion output. The Genesis build offers none of them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/imgui_compat.h"
#include "launcher/shell/panels_controller.h"
#include "launcher/shell/settings_rows.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

namespace {

using views_detail::text_wrapped_colored;

// Draws the extra device sections under a controller's bindings: the controller pak, the PC mouse
// and the gyro's motion output. draw_controller_device_sections picks the sections for one player
// from the model's capabilities and that player's source, and each section opens with
// begin_section and must end with vui::end_child. Widgets write straight into the model's
// settings, so a change counts from the same frame on. The motion section finds player 1's pad,
// scales its reading with gyro_output and passes the result to the meter.
void begin_section(const char *id) {
    vui::begin_child(id, ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
}

const char *button_name(const LauncherModel *m, int index) {
    // An index outside the profile's button list, such as -1 for unbound, reads as "None" instead
    // of indexing the array, so callers may pass stored settings unchecked.
    if (!m->profile || index < 0 || index >= m->profile->pad_button_count) return "None";
    const char *name = m->profile->pad_buttons[index].name;
    return name ? name : "None";
}

void draw_pak_section(LauncherModel *m, const LauncherTheme &theme, int p) {
    begin_section("cfg_pak");
    eyebrow_tracked("CONTROLLER PAK");
    pak_kind_picker(m, p, ImGui::GetContentRegionAvail().x);
    // The kind is read after the picker has run, and only kind 1 gets the transfer body.
    if (launcher_model_n64_pak_kind(m, p) == 1) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        pak_body_transfer(m, theme, p);
    }
    vui::end_child();
}

void draw_mouse_section(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    begin_section("cfg_mouse");
    eyebrow_tracked("MOUSE");
    row_label("Sensitivity", theme, 0.0f);
    ImGui::SetNextItemWidth(200.0f);
    float sens = s.MouseSensitivity;
    // ImGui lets the user Ctrl+Click a slider and type a value beyond its ends, so the result is
    // clamped before it is stored: typing 2 keeps 0.50.
    if (ImGui::SliderFloat("##msens", &sens, 0.01f, 0.5f, "%.2f"))
        s.MouseSensitivity = std::clamp(sens, 0.01f, 0.5f);
    bool invert_x = s.MouseInvertX != 0, invert_y = s.MouseInvertY != 0;
    if (ImGui::Checkbox("Invert X", &invert_x)) s.MouseInvertX = invert_x ? 1 : 0;
    if (ImGui::Checkbox("Invert Y", &invert_y)) s.MouseInvertY = invert_y ? 1 : 0;
    static const char *const kMouseRows[] = {"Left click", "Right click", "Middle click"};
    const int buttons = m->profile ? m->profile->pad_button_count : 0;
    for (int r = 0; r < 3; ++r) {
        // The three combos share the label "##mbtn"; the row number on the ID stack keeps them
        // apart.
        ImGui::PushID(r);
        row_label(kMouseRows[r], theme, 0.0f);
        ImGui::SetNextItemWidth(200.0f);
        if (ImGui::BeginCombo("##mbtn", button_name(m, s.MouseButtons[r]))) {
            // "None" is highlighted for an out-of-range value too, matching the text button_name
            // shows. With 8 buttons a stored 9 reads as "None" but stays 9 until an entry is
            // picked; picking "None" stores -1.
            if (ImGui::Selectable("None", s.MouseButtons[r] < 0 || s.MouseButtons[r] >= buttons))
                s.MouseButtons[r] = -1;
            for (int b = 0; b < buttons; ++b) {
                // Entries are told apart by index, since two buttons may show the same name.
                ImGui::PushID(b);
                if (ImGui::Selectable(button_name(m, b), s.MouseButtons[r] == b))
                    s.MouseButtons[r] = b;
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        ImGui::PopID();
    }
    vui::end_child();
}

// Player 1's pad for the gyro, or null.
const LauncherPad *gyro_pad(const LauncherModel *m) {
    const LauncherSettings &s = m->settings;
    // The gyro follows player 1's source setting: any source other than 2 yields no pad, even with
    // one connected.
    if (s.SourceP[0] != 2) return nullptr;
    const int n = std::min(g_pad_count, static_cast<int>(kLauncherMaxPads));
    // With a slot chosen, a pad matches by its live instance id or by the stored GUID; without
    // one, only the GUID counts.
    if (s.pad_slot[0] != 0) {
        for (int i = 0; i < n; ++i) {
            if (g_pads[i].instance_id == m->pad_instance[0]) return &g_pads[i];
            if (s.GuidP[0][0] && std::strcmp(g_pads[i].guid, s.GuidP[0]) == 0) return &g_pads[i];
        }
        return nullptr;
    }
    // The check for an empty stored GUID keeps an unset setting from matching a pad whose own GUID
    // is empty.
    for (int i = 0; i < n; ++i)
        if (s.GuidP[0][0] && std::strcmp(g_pads[i].guid, s.GuidP[0]) == 0) return &g_pads[i];
    return nullptr;
}

void draw_gyro_meter(const LauncherTheme &theme, float output, bool found) {
    const float w = std::min(ImGui::GetContentRegionAvail().x, 360.0f);
    const float h = 26.0f;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // Draw-list shapes take no room in the layout, so the invisible button reserves the meter's
    // rectangle and the text after it lands below.
    ImGui::InvisibleButton("##gyro_meter", ImVec2(w, h));
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + w, a.y + h);
    dl->AddRectFilled(a, b, vui_color(theme.control), theme.control_rounding);
    dl->AddRect(a, b, vui_color(theme.border), theme.control_rounding, 0, 1.0f);
    const float centre = a.x + w / 2.0f;
    // Five ticks stand 0.2 of the width apart. At 360 px they lie 0, 72 and 144 px from the
    // centre, the outer ones at an output of about 1229.
    for (int k = -2; k <= 2; ++k) {
        const float x = centre + static_cast<float>(k) * w * 0.2f;
        dl->AddLine(ImVec2(x, a.y + 7.0f), ImVec2(x, b.y - 7.0f),
                    vui_color(k == 0 ? theme.text_muted : theme.border), k == 0 ? 2.0f : 1.0f);
    }
    // Full output reaches the edge: at 360 px, 768 ends 90 px right of the centre and -1536 at the
    // left edge. The bar takes min and max because a negative output ends left of the centre.
    const float end = centre + w * (output / 1536.0f) / 2.0f;
    if (output != 0.0f)
        dl->AddRectFilled(ImVec2(std::min(centre, end), a.y + 9.0f),
                          ImVec2(std::max(centre, end), b.y - 9.0f), vui_color(theme.accent), 3.0f);
    dl->AddLine(ImVec2(end, a.y + 3.0f), ImVec2(end, b.y - 3.0f),
                vui_color(found ? theme.good : theme.warn), 3.0f);
}

void draw_motion_section(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    begin_section("cfg_motion");
    eyebrow_tracked("MOTION");
    row_label("Gyro sensitivity", theme, 0.0f);
    ImGui::SetNextItemWidth(200.0f);
    float sens = s.GyroSensitivity;
    if (ImGui::SliderFloat("##gyrosens", &sens, 0.25f, 4.0f, "%.2fx"))
        s.GyroSensitivity = std::clamp(sens, 0.25f, 4.0f);
    const LauncherPad *pad = gyro_pad(m);
    // A pad without a gyro still counts as found for the message, but its reading is held at 0,
    // which leaves the marker centred and in the warning colour.
    const bool gyro = pad && pad->gyro_flag;
    const float reading = gyro ? pad->gyro_value : 0.0f;
    const float output = gyro_output(reading, s.GyroSensitivity);
    if (gyro) ImGui::TextUnformatted(pad->name);
    else
        ImGui::TextUnformatted(pad ? "Selected controller has no gyro sensor"
                                   : "No gyro controller detected");
    draw_gyro_meter(theme, output, gyro);
    char line[96];
    std::snprintf(line, sizeof line, "Output %+.0f / 1536   Sensor %+.2f rad/s",
                  static_cast<double>(output), static_cast<double>(reading));
    ImGui::TextUnformatted(line);
    text_wrapped_colored(theme.text_muted,
                         "A compatible controller motion sensor is used automatically. Mouse drag "
                         "remains available as a fallback.");
    vui::end_child();
}

}  // namespace

// Turns an angular rate into motion output with the sign reversed and a limit of 1536 either way.
// A reading of 1.5 at sensitivity 2 gives -384; at sensitivity 1 the limit is reached at 12. The
// meter's scale uses the same 1536, so both must change together.
float gyro_output(float reading, float sensitivity) {
    return std::clamp(reading * -128.0f * sensitivity, -1536.0f, 1536.0f);
}

void draw_controller_device_sections(LauncherModel *m, const LauncherTheme &theme, int p) {
    if (p < launcher_model_pak_ports(m)) draw_pak_section(m, theme, p);
    // Mouse settings have no player index, so each player whose source is 1 edits the same values.
    if (m->cap_keyboard_mouse && m->settings.SourceP[p] == 1) draw_mouse_section(m, theme);
    // Limited to the first player because gyro_pad reads slot 0 only.
    if (m->cap_motion && p == 0) draw_motion_section(m, theme);
}
