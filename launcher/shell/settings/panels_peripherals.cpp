// Host-described sections of the dashboard's controller panel: the
// peripheral rows (a device kind per row, some with a storage image) and a
// controller built into the console, drawn in place of its player's panel.
// The Genesis build describes neither.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/panels_controller.h"

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;

// Returns a pointer into path, just past the last slash or backslash, so both separator styles
// work: "C:\cards/a.img" gives "a.img". Text without a separator comes back whole, and a path
// ending in one gives "". The result lives only as long as path, which must not be null.
const char *file_name_of(const char *path) {
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// Draws one device row. The stored value is never edited in place: each change goes into a copy
// handed to launcher_model_set_peripheral, or to request_peripheral_image when a file must be
// picked first. The row needs at least one option, which draw_peripherals checks before calling.
void draw_peripheral_row(LauncherModel *m, const LauncherTheme &theme, int i) {
    const RecompLauncherCPeripheralRow &row = m->peripherals[i];
    const LauncherPeripheralValue &value = m->peripheral_value[i];
    // A stored option outside the row's list falls back to the first one: option 5 in a row of 3
    // becomes 0, so the lookups below stay in range.
    const int chosen = value.option >= 0 && value.option < row.option_count ? value.option : 0;
    // With system media present the row is compact, with the label and combo on one line, and the
    // note further down is shown less often.
    const bool media_row = m->system_media != nullptr;
    ImGui::PushID(i);
    ImGui::Separator();
    const float start = ImGui::GetCursorPosX();
    if (media_row) ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(row.label ? row.label : "Device");
    if (media_row) ImGui::SameLine(start + 64.0f);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    const char *preview = row.options[chosen].label ? row.options[chosen].label : "";
    if (ImGui::BeginCombo("##kind", preview)) {
        for (int j = 0; j < row.option_count; ++j) {
            const RecompLauncherCPeripheralOption &o = row.options[j];
            ImGui::PushID(j);
            if (ImGui::Selectable(o.label ? o.label : "", j == chosen)) {
                LauncherPeripheralValue copy = value;
                copy.option = j;
                // There are three cases. A kind without a file drops the old image, and a kind
                // that needs one keeps the image already set. With no image yet, nothing is stored
                // here: the picker opens with mode 1 (read only), and the row changes only once a
                // file is chosen.
                if (!o.needs_file) {
                    copy.file[0] = 0;
                    launcher_model_set_peripheral(m, i, &copy);
                } else if (copy.file[0]) {
                    launcher_model_set_peripheral(m, i, &copy);
                } else {
                    copy.mode = 1;
                    request_peripheral_image(m, i, copy);
                }
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // chosen was read at the top of the row, so a kind picked in the combo just now brings up
    // these controls on the next frame.
    if (row.options[chosen].needs_file) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(file_name_of(value.file));
        ImGui::PopTextWrapPos();
        bool read_only = value.mode != 0;
        if (ImGui::Checkbox("Read only", &read_only)) {
            LauncherPeripheralValue copy = value;
            copy.mode = read_only ? 1 : 0;
            launcher_model_set_peripheral(m, i, &copy);
        }
        if (ImGui::Button("Change image...")) request_peripheral_image(m, i, value);
        ImGui::SameLine();
        if (ImGui::Button("Eject")) {
            LauncherPeripheralValue copy = value;
            // Ejecting also returns the row to its first option, and the read-only mode is carried
            // along unchanged.
            copy.option = 0;
            copy.file[0] = 0;
            launcher_model_set_peripheral(m, i, &copy);
        }
    }
    // In the compact layout the host's note appears only for a choice other than the first, and
    // not when it contains "connects at launch".
    const char *note = row.note;
    if (note && note[0] &&
        (!media_row || (chosen != 0 && !std::strstr(note, "connects at launch"))))
        text_wrapped_colored(theme.text_muted, note);
    if (m->peripheral_note[i][0]) text_wrapped_colored(theme.warn, m->peripheral_note[i]);
    ImGui::PopID();
}

}  // namespace

// The value is taken by copy and kept in the callback, since the pick may be answered after the
// caller's own copy is gone. The callback also holds the model pointer, so the model must still
// exist when it runs.
void request_peripheral_image(LauncherModel *m, int row, LauncherPeripheralValue value) {
    PickRequest r;
    r.kind = 0;
    r.title = "Mount storage image";
    r.patterns = {"*.img", "*.raw", "*.bin", "*.sd"};
    r.filter_label = "Raw storage image (.img, .raw, .bin, .sd)";
    r.start_path = value.file;
    r.on_pick = [m, row, value](const char *path) mutable {
        // No path means no change. The row is checked again because the callback can run later,
        // when the row count may differ.
        if (!path || row < 0 || row >= m->peripheral_count) return;
        // The last byte is for the terminator, so an array of N bytes takes at most N - 1
        // characters. A longer path is refused with a note on the row, because a shortened one
        // would name another file.
        if (std::strlen(path) >= sizeof value.file) {
            copy_str(m->peripheral_note[row], sizeof m->peripheral_note[row],
                     "The image path is too long.");
            return;
        }
        copy_str(value.file, sizeof value.file, path);
        launcher_model_set_peripheral(m, row, &value);
    };
    ui_pick(m, std::move(r));
}

void draw_peripherals(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->peripherals || !m->set_peripheral || m->peripheral_count <= 0) return;
    ImGui::Dummy(ImVec2(0.0f, theme.space_md));
    vui::begin_child("peripherals", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    const char *heading = static_cast<const char *>(m->peripheral_panel_ref);
    text_colored(theme.accent, heading ? heading : "Peripherals");
    // Rows from index 8 on are not drawn, and a row without options is skipped because
    // draw_peripheral_row reads its first option unconditionally.
    for (int i = 0; i < m->peripheral_count && i < 8; ++i) {
        const RecompLauncherCPeripheralRow &row = m->peripherals[i];
        if (row.options && row.option_count > 0) draw_peripheral_row(m, theme, i);
    }
    vui::end_child();
}

// The choice and the gain are written straight through the host's pointers, so there is no
// separate apply step. A section whose pointer or text is missing is left out.
void draw_fixed_controller(const RecompLauncherCFixedController &fc, const LauncherTheme &theme,
                           float width) {
    vui::begin_child("fixed_controller", ImVec2(width, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    eyebrow_tracked(fc.label ? fc.label : "");
    const float w = ImGui::GetContentRegionAvail().x;
    if (g_fixed_controller.id != 0) {
        image_fit_centered(g_fixed_controller, 120.0f, 78.0f, w);
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    // The host's state is clamped before it indexes the names: with 3 choices, 7 becomes 2.
    if (fc.choice_names && fc.choice_count > 0 && fc.state) {
        if (fc.choice_label && fc.choice_label[0]) text_colored(theme.text_muted, fc.choice_label);
        *fc.state = std::clamp(*fc.state, 0, fc.choice_count - 1);
        const char *current = fc.choice_names[*fc.state];
        ImGui::SetNextItemWidth(w);
        if (ImGui::BeginCombo("##fixed_device_choice", current ? current : "")) {
            for (int i = 0; i < fc.choice_count; ++i) {
                ImGui::PushID(i);
                const bool selected = i == *fc.state;
                if (ImGui::Selectable(fc.choice_names[i] ? fc.choice_names[i] : "", selected))
                    *fc.state = i;
                if (selected) ImGui::SetItemDefaultFocus();
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
    if (fc.status && fc.status[0]) text_colored(theme.text_muted, fc.status);
    if (fc.description && fc.description[0]) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(fc.description);
        ImGui::PopTextWrapPos();
    }
    if (fc.mic_gain) {
        ImGui::Spacing();
        text_colored(theme.text_muted, "Microphone boost");
        ImGui::SetNextItemWidth(w);
        // ImGui lets a user type a number beyond a slider's ends, hence the clamp afterwards.
        ImGui::SliderInt("##fixed_input_gain", fc.mic_gain, 0, 30, "+%d dB");
        *fc.mic_gain = std::clamp(*fc.mic_gain, 0, 30);
    }
    if (fc.callback) {
        RecompLauncherCMicTest test{};
        const int choice = fc.state ? *fc.state : 0;
        // Operation 0 reads the test's state on every frame drawn. The button then sends 2 to stop
        // an active test or 1 to start one, with a scratch buffer so that the snapshot shown below
        // stays as read.
        fc.callback(fc.user, 0, choice, reinterpret_cast<uint8_t *>(&test), sizeof test);
        // Both texts are filled by the host and printed as C strings, so their last bytes are
        // forced to zero.
        test.note[sizeof test.note - 1] = test.error[sizeof test.error - 1] = 0;
        ImGui::Spacing();
        if (ImGui::Button(test.active ? "Stop microphone test" : "Test microphone")) {
            RecompLauncherCMicTest scratch{};
            fc.callback(fc.user, test.active ? 2 : 1, choice, reinterpret_cast<uint8_t *>(&scratch),
                        sizeof scratch);
        }
        if (test.active)
            ImGui::ProgressBar(std::clamp(test.level, 0.0f, 1.0f), ImVec2(w, 10.0f), "");
        if (test.error[0]) text_colored(theme.text_muted, test.error);
        if (test.note[0]) {
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextUnformatted(test.note);
            ImGui::PopTextWrapPos();
        }
    }
    vui::end_child();
}
