// Device sections of the controller view that some consoles and hosts
// offer besides the bindings: mod options bound to the player's device, the
// N64 controller pak, the PC mouse, the gamepad gyro's motion output, the
// keys of a 3D camera mod and the NES Zapper. The Genesis build offers none
// of them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;
using views_detail::vec4;

// Unlike the check in the controller view, this one reads the model without testing it, so it
// needs a non-null pointer.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Opens a bordered box whose height follows its content. Each section that calls this must finish
// with vui::end_child, or what is drawn next would land inside the box.
void begin_section(const char *id) {
    vui::begin_child(id, ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
}

// An index outside the profile's buttons reads as "None", which is how the -1 of an unassigned
// mouse button gets its label.
const char *button_name(const LauncherModel *m, int index) {
    if (!m->profile || index < 0 || index >= m->profile->pad_button_count) return "None";
    const char *name = m->profile->pad_buttons[index].name;
    return name ? name : "None";
}

void draw_pak_section(LauncherModel *m, const LauncherTheme &theme, int p) {
    begin_section("cfg_pak");
    eyebrow_tracked("CONTROLLER PAK");
    pak_kind_picker(m, p, ImGui::GetContentRegionAvail().x);
    // The kind is read after the picker has run, and only kind 1 gets the transfer controls.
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
    // The slider works on a copy, and the result is clamped again because ImGui lets a user type a
    // value beyond a slider's ends.
    if (ImGui::SliderFloat("##msens", &sens, 0.01f, 0.5f, "%.2f"))
        s.MouseSensitivity = std::clamp(sens, 0.01f, 0.5f);
    bool invert_x = s.MouseInvertX != 0, invert_y = s.MouseInvertY != 0;
    if (ImGui::Checkbox("Invert X", &invert_x)) s.MouseInvertX = invert_x ? 1 : 0;
    if (ImGui::Checkbox("Invert Y", &invert_y)) s.MouseInvertY = invert_y ? 1 : 0;
    static const char *const kMouseRows[] = {"Left click", "Right click", "Middle click"};
    const int buttons = m->profile ? m->profile->pad_button_count : 0;
    for (int r = 0; r < 3; ++r) {
        // The three combos share the label "##mbtn", so the row number on the ID stack is what
        // keeps them apart.
        ImGui::PushID(r);
        row_label(kMouseRows[r], theme, 0.0f);
        ImGui::SetNextItemWidth(200.0f);
        if (ImGui::BeginCombo("##mbtn", button_name(m, s.MouseButtons[r]))) {
            // "None" shows as selected for any index the current profile doesn't have, so a value
            // saved with more buttons available still displays sensibly. Picking it stores -1.
            if (ImGui::Selectable("None", s.MouseButtons[r] < 0 || s.MouseButtons[r] >= buttons))
                s.MouseButtons[r] = -1;
            for (int b = 0; b < buttons; ++b) {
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
    if (s.SourceP[0] != 2) return nullptr;
    const int n = std::min(g_pad_count, static_cast<int>(kLauncherMaxPads));
    if (s.pad_slot[0] != 0) {
        for (int i = 0; i < n; ++i) {
            if (g_pads[i].instance_id == m->pad_instance[0]) return &g_pads[i];
            if (s.GuidP[0][0] && std::strcmp(g_pads[i].guid, s.GuidP[0]) == 0) return &g_pads[i];
        }
        return nullptr;
    }
    for (int i = 0; i < n; ++i)
        if (s.GuidP[0][0] && std::strcmp(g_pads[i].guid, s.GuidP[0]) == 0) return &g_pads[i];
    return nullptr;
}

void draw_gyro_meter(const LauncherTheme &theme, float output, bool found) {
    const float w = std::min(ImGui::GetContentRegionAvail().x, 360.0f);
    const float h = 26.0f;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // The invisible button reserves the meter's space in the layout. The draw list calls below
    // paint at absolute positions and would not move the cursor themselves.
    ImGui::InvisibleButton("##gyro_meter", ImVec2(w, h));
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + w, a.y + h);
    dl->AddRectFilled(a, b, vui_color(theme.control), theme.control_rounding);
    dl->AddRect(a, b, vui_color(theme.border), theme.control_rounding, 0, 1.0f);
    const float centre = a.x + w / 2.0f;
    // Five ticks stand a fifth of the width apart, with the middle one thicker to mark zero. Since
    // half the width stands for 1536, the ticks beside the centre mark about 614.
    for (int k = -2; k <= 2; ++k) {
        const float x = centre + static_cast<float>(k) * w * 0.2f;
        dl->AddLine(ImVec2(x, a.y + 7.0f), ImVec2(x, b.y - 7.0f),
                    vui_color(k == 0 ? theme.text_muted : theme.border), k == 0 ? 2.0f : 1.0f);
    }
    // Full scale in either direction is 1536 and reaches the edge of the box. With a width of 360,
    // an output of 768 ends 90 pixels right of the centre.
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
    const bool gyro = pad && pad->gyro_flag;
    // Without a gyro the reading is 0, so the meter and the text line still draw, resting at zero,
    // and the needle takes the warning colour.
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

// Returns the provider only when all four callbacks that device options need are present, so
// callers can use them after one null check.
const RecompLauncherCModProvider *device_provider(const LauncherModel *m) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    return p && p->features && p->feature_get && p->option_get && p->set_option ? p : nullptr;
}

std::string upper(const char *text) {
    std::string out = text;
    // toupper is undefined for negative values, and char may be signed, so bytes above 127 go
    // through unsigned char first.
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The first enabled feature that adds 3D-camera input.
bool camera_feature(const LauncherModel *m) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p || !p->features || !p->feature_get) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (p->feature_get(p->user, i, &f) && f.enabled && f.adds_camera_input) return true;
    }
    return false;
}

// The position in this list is the camera key index used for the labels, the defaults and the
// capture, so kPadDefaults below must keep the same order.
const char *const kActionLabels[kLbCameraKeys] = {
    "Look up", "Look down", "Look left",       "Look right",     "Roll left",  "Roll right",
    "Zoom in", "Zoom out",  "Sprites smaller", "Sprites larger", "Reset view", "Toggle Voxel 3D"};
// Text for the table's last column only. Nothing in this section binds these or lets the user
// change them.
const char *const kPadDefaults[kLbCameraKeys] = {"Right stick up",
                                                 "Right stick down",
                                                 "Right stick left",
                                                 "Right stick right",
                                                 "-",
                                                 "-",
                                                 "-",
                                                 "-",
                                                 "-",
                                                 "-",
                                                 "-",
                                                 "-"};

void draw_camera_section(LauncherModel *m, const LauncherTheme &theme) {
    LauncherBindsModel &b = launcher_entry_binds();
    // Brings the labels up to date before the table reads them, so a key captured since the last
    // frame shows at once.
    launcher_binds_refresh_camera(&b);
    begin_section("cfg_camera");
    eyebrow_tracked("3D CAMERA");
    text_wrapped_colored(theme.text_muted,
                         "Active while the enabled Voxel mod is running. Right-stick look is the "
                         "gamepad default; keyboard actions use the numpad.");
    ImGui::Spacing();
    const LauncherCapture &c = m->capture;
    if (ImGui::BeginTable("camera_binds", 3,
                          ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.2f);
        ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("Gamepad default", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        for (int i = 0; i < kLbCameraKeys; ++i) {
            ImGui::PushID(i);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(kActionLabels[i]);
            ImGui::TableNextColumn();
            // Kept in a local because the button below can change the capture halfway through the
            // row. The style colour is pushed and popped on the same value, so the two stay
            // balanced.
            const bool waiting = c.camera && c.camera_key == i;
            const char *label = b.camera_labels[i][0] ? b.camera_labels[i] : "(unbound)";
            char text[64];
            // The label is cut to 31 characters, and the part after ## is hidden by ImGui, so the
            // text fits the buffer with room to spare.
            std::snprintf(text, sizeof text, "%.31s##cam", waiting ? "[ press a key... ]" : label);
            if (waiting) ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.accent));
            if (ImGui::Button(text, ImVec2(-1.0f, 0.0f))) {
                // Whatever capture was waiting is dropped before this row is armed. try_capture
                // then completes it: the next key press is stored by scancode under camera_key,
                // Backspace stores 0 and Escape cancels.
                launcher_model_cancel_capture(m);
                m->capture.camera = true;
                m->capture.camera_key = i;
            }
            if (waiting) ImGui::PopStyleColor();
            ImGui::TableNextColumn();
            text_colored(theme.text_muted, kPadDefaults[i]);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    if (ImGui::Button("Reset Camera Bindings")) reset_camera_keys(m);
    if (m->capture.camera)
        text_colored(theme.warn, "Listening... (Esc cancels, Backspace unbinds)");
    vui::end_child();
}

}  // namespace

// Does nothing unless the profile is nes and its bindings live in the console's own store.
// Otherwise it sets each camera key to its default and refreshes the labels, so the table shows
// the result.
void reset_camera_keys(LauncherModel *m) {
    if (!profile_is(m, "nes") || settings_config_ini_mode(m)) return;
    LauncherBindsModel &b = launcher_entry_binds();
    nes_binds_ready(launcher_binds_file(&b));
    for (int i = 0; i < kLbCameraKeys; ++i) launcher_binds_set_camera(&b, i, kNesCameraDefaults[i]);
    launcher_binds_refresh_camera(&b);
}

void set_zapper_flags(LauncherModel *m, bool mouse, bool crosshair) {
    LauncherBindsModel &b = launcher_entry_binds();
    const bool mouse_flipped = (b.zapper_mouse != 0) != mouse;
    const bool crosshair_flipped = (b.zapper_crosshair != 0) != crosshair;
    // With neither flag changed there is nothing to save, and returning here avoids rewriting the
    // file.
    if (!mouse_flipped && !crosshair_flipped) return;
    b.zapper_mouse = mouse ? 1 : 0;
    b.zapper_crosshair = crosshair ? 1 : 0;
    if (settings_config_ini_mode(m)) {
        // The settings hold 1 for on and -1 for off, so a deliberate off differs from 0. Only the
        // flag that changed is written: switching the mouse off stores -1 in ZapperMouse and
        // leaves ZapperCrosshair as it was.
        if (mouse_flipped) m->settings.ZapperMouse = mouse ? 1 : -1;
        if (crosshair_flipped) m->settings.ZapperCrosshair = crosshair ? 1 : -1;
        return;
    }
    const char *file = launcher_binds_file(&b);
    NesBindsStore *st = nes_binds_ready(file);
    // The loaded store is updated along with the file so the two agree. Unlike the settings path,
    // this one writes both flags even if only one changed.
    st->zapper_mouse = b.zapper_mouse;
    st->zapper_crosshair = b.zapper_crosshair;
    static const char *const keys[2] = {"mouse", "crosshair"};
    const char *const values[2] = {mouse ? "true" : "false", crosshair ? "true" : "false"};
    launcher_ini_kv_write_all(file, "zapper", keys, values, 2);
}

void draw_controller_zapper_section(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->cap_zapper) return;
    begin_section("cfg_zapper");
    text_colored(theme.accent, "ZAPPER (LIGHT GUN)");
    ImGui::Spacing();
    text_colored(theme.text_muted, "The mouse is the Zapper: move to aim, left-click to fire.");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const LauncherBindsModel &b = launcher_entry_binds();
    bool mouse = b.zapper_mouse != 0, crosshair = b.zapper_crosshair != 0;
    // Both results are stored before they are combined. Calling the checkboxes inside the || would
    // skip drawing the second one in the frame where the first is clicked.
    const bool a = ImGui::Checkbox("Mouse acts as the Zapper", &mouse);
    const bool c = ImGui::Checkbox("Show crosshair (hides the OS cursor)", &crosshair);
    if (a || c) set_zapper_flags(m, mouse, crosshair);
    vui::end_child();
}

// Collects the device-bound options of enabled features that suit this player's port and returns
// how many entries of out were filled. It gives 0 for a provider lacking a needed callback or a
// player outside 0 to 7.
int controller_device_options(const LauncherModel *m, int p, DeviceOption *out, int capacity) {
    const RecompLauncherCModProvider *prov = device_provider(m);
    if (!prov || p < 0 || p > 7) return 0;
    const int pointer = launcher_model_port_type_pointer(m, p);
    int count = 0;
    const int n = prov->features(prov->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (!prov->feature_get(prov->user, i, &f) || !f.enabled || f.option_count <= 0) continue;
        for (int k = 0; k < f.option_count; ++k) {
            RecompLauncherCModOption o{};
            if (!prov->option_get(prov->user, f.package_id, f.id, k, &o) || !o.device_bound)
                continue;
            // An option that names a pointer device needs that same pointer on the port. One that
            // names none is skipped when the port has a pointer, and must also match the port type
            // unless its own type is 0, which fits any.
            if (o.device_pointer != 0) {
                if (o.device_pointer != pointer) continue;
            } else {
                if (pointer != 0) continue;
                if (o.device_port_type != 0 && o.device_port_type != m->settings.PortTypeP[p])
                    continue;
            }
            // Matches beyond the capacity are counted but not written, and the result is cut back
            // to the capacity: 70 matches with room for 64 return 64.
            if (count < capacity) out[count] = DeviceOption{f, o};
            ++count;
        }
    }
    return std::min(count, capacity);
}

void draw_controller_device_options(LauncherModel *m, int p) {
    if (!device_provider(m)) return;
    constexpr int kMost = 64;
    std::vector<DeviceOption> pairs(kMost);
    const int n = controller_device_options(m, p, pairs.data(), kMost);
    // Groups keep the order in which their first option appears, so the sections follow the
    // provider's order and not the alphabet.
    std::vector<std::string> groups;
    for (int i = 0; i < n; ++i) {
        const std::string g = pairs[i].option.device_group;
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    const bool locked = m->settings_locked || m->image_locked;
    // A profile without a disc counts as verified. A disc profile needs an image with a path and a
    // verification verdict of 1; until then its options are drawn but greyed out.
    const bool verified = !(m->profile && m->profile->disc) ||
                          (m->has_image && m->image_path[0] && m->disc_verify.disc_verdict == 1);
    for (const std::string &g : groups) {
        ImGui::PushID(g.c_str());
        begin_section("cfg_device");
        eyebrow_tracked(upper(g.empty() ? "Device" : g.c_str()).c_str());
        ImGui::BeginDisabled(locked || !verified);
        for (int i = 0; i < n; ++i) {
            if (g != pairs[i].option.device_group) continue;
            // Package and feature ids both go on the ID stack, so options of different mods that
            // share a name don't react to each other's clicks.
            ImGui::PushID(pairs[i].feature.package_id);
            ImGui::PushID(pairs[i].feature.id);
            draw_mod_feature_option(m, pairs[i].feature, pairs[i].option);
            ImGui::PopID();
            ImGui::PopID();
        }
        ImGui::EndDisabled();
        vui::end_child();
        ImGui::PopID();
    }
}

// The sign is flipped and the result limited to 1536 either way. At sensitivity 1, a reading of 2
// rad/s gives -256 and the limit is reached at 12 rad/s; at sensitivity 4 it is reached at 3.
float gyro_output(float reading, float sensitivity) {
    return std::clamp(reading * -128.0f * sensitivity, -1536.0f, 1536.0f);
}

// Each section has its own condition, so several can appear together. The mouse section needs
// source 1, while motion and camera belong to the first player only. p indexes the per-player
// settings directly and must be a valid player. The Zapper section is not drawn from here and
// needs its own call.
void draw_controller_device_sections(LauncherModel *m, const LauncherTheme &theme, int p) {
    draw_controller_device_options(m, p);
    if (p < launcher_model_pak_ports(m)) draw_pak_section(m, theme, p);
    if (m->cap_keyboard_mouse && m->settings.SourceP[p] == 1) draw_mouse_section(m, theme);
    if (m->cap_motion && p == 0) draw_motion_section(m, theme);
    if (p == 0 && camera_feature(m)) draw_camera_section(m, theme);
}
