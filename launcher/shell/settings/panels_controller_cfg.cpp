// The controller configuration view: the configured player's input source
// and dead zone, the binding table (keys, or the controller's buttons and
// axes when the player plays on a gamepad) with its Auto Map walk and
// "Reset to Defaults", and the keyboard profiles under it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/consoles/psx_pad_sources.h"
#include "input/binds/kb_profiles.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_input.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;

// A null model, profile or id counts as no match, so callers can ask about a console without
// checking first, and a true answer means that m->profile can be dereferenced.
bool profile_is(const LauncherModel *m, const char *id) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Opens a bordered child that takes the full width and grows with its content. The caller owes one
// vui::end_child on each way out, including early returns.
void begin_section(const char *id) {
    vui::begin_child(id, ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
}

}  // namespace

// Starts from 12 without a profile, otherwise from the profile's button count. A pad mode whose id
// equals the player's port type can lower that number but not raise it: 16 profile buttons with a
// 10-button mode give 10. Extra buttons are added last. The model must not be null here.
int controller_binding_count(const LauncherModel *m, int p) {
    int n = 12;
    if (m->profile) {
        n = m->profile->pad_button_count;
        if (m->profile->pad_modes && m->profile->pad_mode_count > 0) {
            for (int i = 0; i < m->profile->pad_mode_count; ++i)
                if (m->profile->pad_modes[i].id == m->settings.PortTypeP[p]) {
                    n = std::min(n, m->profile->pad_modes[i].button_count);
                    break;
                }
        }
    }
    // The ceiling of 24 is also the row capacity of shown_text in draw_binding_section, so the two
    // have to change together.
    return std::clamp(n + m->extra_buttons, 0, 24);
}

namespace {

int binding_count(const LauncherModel *m, int p) { return controller_binding_count(m, p); }

// Rows below the profile's button count take its names, later ones index the extra names from
// zero. With 12 profile buttons, row 13 reads extra name 1. A missing or empty name becomes "?",
// so the result can be measured and printed without a null check.
const char *binding_name(const LauncherModel *m, int row) {
    const int named = m->profile ? m->profile->pad_button_count : 0;
    const char *name = nullptr;
    if (row < named) name = m->profile->pad_buttons[row].name;
    else if (m->extra_button_names && row - named < m->extra_buttons)
        name = m->extra_button_names[row - named];
    return name && name[0] ? name : "?";
}

// The consoles whose store keeps what a gamepad's inputs do (the others bind
// keys only), and the launcher's own arrays in config.ini mode.
bool edits_pads(const LauncherModel *m) {
    static const char *const kPadStores[] = {"genesis", "psx", "ps2", "n64", "snes", "gba"};
    if (settings_config_ini_mode(m)) return true;
    for (const char *id : kPadStores)
        if (profile_is(m, id)) return true;
    return false;
}

// Source 2 is the gamepad. Both conditions must hold: on a console whose store keeps keys only, a
// gamepad player still gets the key table.
bool pad_mode(const LauncherModel *m, int p) {
    return edits_pads(m) && m->settings.SourceP[p] == 2;
}

// The profile's layout grid (its order list runs down the columns) when it
// covers exactly the table's bindings; null otherwise.
const int *grid_order(const LauncherModel *m, int count) {
    const LauncherSystemProfile *pr = m->profile;
    if (!pr || !pr->bind_order || pr->bind_order_cols < 1 || pr->bind_order_rows < 1)
        return nullptr;
    // A 3 by 4 grid serves exactly 12 bindings. If two extra buttons raise the count to 14 the
    // result is null, and the table falls back to plain row order instead of leaving bindings
    // without a cell.
    return pr->bind_order_cols * pr->bind_order_rows == count ? pr->bind_order : nullptr;
}

// The binding a table cell or an Auto Map step stands for.
int grid_row(const LauncherModel *m, int count, int k) {
    const int *order = grid_order(m, count);
    if (!order) return k;
    const int cols = m->profile->bind_order_cols;
    // The table fills its cells from left to right, while the order list is stored column after
    // column, so the index is transposed. With 3 columns and 4 rows, cell 4 lies in row 1 and
    // column 1 and reads order[1 + 4 * 1], entry 5.
    const int row = order[k / cols + m->profile->bind_order_rows * (k % cols)];
    // Keeps a stray entry of the list inside the table. The bounds are in order because a non-null
    // list implies a count of at least 1.
    return std::clamp(row, 0, count - 1);
}

// The key label of a row in config.ini mode (the settings' codes), else the
// store's labels the entry copied into the model.
void key_label(const LauncherModel *m, int p, int row, int slot, char out[32]) {
    // Without a store profile there are no copied labels to read, so that case uses the settings'
    // codes too. Those hold one code per row, and slot is ignored in this branch.
    if (settings_config_ini_mode(m) || !launcher_entry_binds().profile_id) {
        const int code = m->settings.BindingsKey[p][row];
        const char *name = nullptr;
        // Mouse buttons are stored just above SDL's 512 scancodes, so they must be caught before
        // the SDL lookup: 513 gives "Mouse1" and 517 gives "Mouse5".
        if (code >= 513 && code <= 517) {
            std::snprintf(out, 32, "Mouse%d", code - 512);
            return;
        }
        // Codes of zero or less leave the name null. SDL returns an empty string for a scancode
        // without a name, and both cases end up as "(unbound)".
        if (code > 0) name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        copy_str(out, 32, name && name[0] ? name : "(unbound)");
        return;
    }
    const LauncherBindsModel &b = launcher_entry_binds();
    const char *text = slot == 0 ? b.key_labels[p][row] : b.key_alt_labels[p][row];
    // also_bound compares against this exact "(unbound)" text to leave empty slots out of the
    // clash warnings, so the wording must stay the same in both places.
    copy_str(out, 32, text[0] ? text : "(unbound)");
}

// Chooses between settings and store by the same test as key_label, so a table never mixes the
// two. Here too the slot matters for the store's labels only.
void pad_label(const LauncherModel *m, int p, int row, int slot, char out[32]) {
    if (settings_config_ini_mode(m) || !launcher_entry_binds().profile_id) {
        settings_pad_label(m->settings.BindingsPad[p][row], out, 32);
        return;
    }
    const LauncherBindsModel &b = launcher_entry_binds();
    const char *text = slot == 0 ? b.pad_labels[p][row] : b.pad_alt_labels[p][row];
    copy_str(out, 32, text[0] ? text : "(unbound)");
}

// m->capture is shared with assist and hotkey captures, which are ruled out first. Then player,
// row, slot and device kind must all agree, so at most one cell of a table shows itself as
// listening.
bool waiting_for(const LauncherModel *m, int p, int row, int slot, bool pad) {
    const LauncherCapture &c = m->capture;
    return c.active && !c.assist_target && !c.hotkey && c.for_pad == pad && c.index == row &&
           c.slot == slot && m->capture_player == p;
}

void arm(LauncherModel *m, int p, int row, int slot, bool pad) {
    launcher_model_start_capture(m, p, row, pad);
    // Slot and mouse_buttons are written after the start call so that nothing it sets in
    // m->capture can replace them. waiting_for needs the slot to light the right one of two
    // buttons.
    m->capture.slot = slot;
    m->capture.mouse_buttons = true;
}

bool binding_button(const LauncherTheme &theme, const char *text, bool waiting, float w, int id) {
    char label[96];
    // ImGui derives the widget's identity from the label. The hidden suffix keeps several buttons
    // that all read "(unbound)" apart, so id has to be unique within the table.
    std::snprintf(label, sizeof label, "%s##bind%d", text, id);
    if (waiting) ImGui::PushStyleColor(ImGuiCol_Button, views_detail::vec4(theme.accent));
    const bool pressed = ImGui::Button(label, ImVec2(w, 0.0f));
    if (waiting) ImGui::PopStyleColor();
    return pressed;
}

void draw_source_section(LauncherModel *m, const LauncherTheme &theme, int p) {
    begin_section("cfg_src");
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s %d", "CONTROLLER - PLAYER", p + 1);
    text_colored(theme.accent2, heading);
    ImGui::Spacing();
    if (profile_is(m, "psx") && (m->cap_ps1_mouse || m->cap_guncon)) {
        // The pad type, its label as wide as "Input source"'s so both
        // controls line up.
        const float gap = theme.space_md < 0.0f ? ImGui::GetStyle().ItemSpacing.x : theme.space_md;
        // The width of the longer label plus the gap is passed in, because "Type" alone would put
        // its combo further left. A negative space_md stands for the style's own item spacing.
        row_label("Type", theme, vui_text_width("Input source") + gap);
        pad_mode_combo(m, p, 200.0f);
    }
    row_label("Input source", theme, 0.0f);
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::BeginCombo("##csrc", source_combo_preview(m, p))) {
        draw_source_selectables(m, p);
        ImGui::EndCombo();
    }
    draw_pad_profile_row(m, theme, p);
    row_label("Deadzone", theme, 0.0f);
    ImGui::SetNextItemWidth(240.0f);
    // The slider edits a copy, and the setting is written only when it reports a change, so merely
    // drawing the view leaves the stored value alone. deadzone_range widens the scale for a stored
    // value above 50, so such a value still fits on it.
    int dz = m->settings.DeadzoneP[p];
    // The value is written beside the slider, not in it: centred in the
    // slider its text sat under the grip at every middle value.
    if (ImGui::SliderInt("##dz", &dz, 0, deadzone_range(dz), "", ImGuiSliderFlags_AlwaysClamp))
        m->settings.DeadzoneP[std::clamp(p, 0, 7)] = std::clamp(dz, 0, 100);
    // Clamped separately from the slider: a stored 120 that nobody has touched reads 100%.
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", std::clamp(dz, 0, 100));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(percent);
    vui::end_child();
}

// An index of -1 means that no walk is running. Both values are shared by all players' views, and
// run_walk tests both.
void stop_walk() {
    s_automap_i = -1;
    s_automap_player = -1;
}

// Called once per drawn frame, it moves the Auto Map walk on by at most one capture. s_automap_i
// is the next step to arm, so while a step waits for input the index is already one past it.
void run_walk(LauncherModel *m, int p, int count, bool pad) {
    if (s_automap_i < 0 || s_automap_player != p) return;
    // Tested before the active capture below, so Escape ends the walk even while a binding is
    // listening. Otherwise cancelling one capture would only bring up the next.
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
        stop_walk();
        return;
    }
    // One capture at a time: the step armed earlier must finish or be cancelled before the next
    // one starts.
    if (m->capture.active) return;
    const int instance = selected_capture_pad_instance(m);
    // A button still held from the last step would be taken as the answer to the next, so the walk
    // waits until the pad is at rest. Instance 0 skips the test, and other values are passed on
    // less one.
    if (pad && instance != 0 && !launcher_input_gamepad_at_rest(instance - 1)) return;
    if (s_automap_i < count) {
        const int *order = grid_order(m, count);
        const int row = order ? std::clamp(order[s_automap_i], 0, count - 1) : s_automap_i;
        // Advanced before arming, so after the last binding the index equals count. The walk then
        // ends on the first frame in which that last capture is no longer active.
        ++s_automap_i;
        arm(m, p, row, 0, pad);
    } else {
        stop_walk();
    }
}

void draw_binding_section(LauncherModel *m, const LauncherTheme &theme, int p) {
    begin_section("cfg_binds");
    const bool ini_mode = settings_config_ini_mode(m);
    // Refreshed each frame ahead of the first key_label or pad_label call, since those read the
    // copied labels and not the store itself.
    if (!ini_mode) launcher_entry_reload_labels(m);
    if (profile_is(m, "ps2")) {
        ImGui::TextWrapped("%s",
                           "Escape opens settings. While rebinding, Escape cancels and Backspace "
                           "clears the binding.");
    }
    if (psx_binding_tables(m)) {
        draw_psx_binding_tables(m, theme, p);
        // The PlayStation tables replace everything below, including the walk and the reset
        // button, so the section opened above is closed here.
        vui::end_child();
        return;
    }
    char heading[64];
    std::snprintf(heading, sizeof heading, "%s - PLAYER %d",
                  edits_pads(m) ? "INPUT BINDINGS" : "KEYBOARD BINDINGS", p + 1);
    text_colored(theme.accent2, heading);
    ImGui::Spacing();
    const bool pad = pad_mode(m, p);
    const int count = binding_count(m, p);
    float label_w = 70.0f;
    for (int r = 0; r < count; ++r)
        label_w = std::max(label_w, vui_text_width(binding_name(m, r)) + 20.0f);
    const bool two_pad = pad && profile_is(m, "gba") && !ini_mode;
    const int key_slots = ini_mode ? 1 : profile_slots(m);
    // The tables below hold two texts per row, so slots must not go above 2. A gamepad has an
    // alternate slot on the GBA store only.
    const int slots = pad ? (two_pad ? 2 : 1) : key_slots;
    const float button_w = slots == 2 ? 118.0f : 160.0f;
    // Label, buttons, the 6 pixels between two buttons and 16 of spare room. With the minimum
    // label of 70 this gives 246 for one slot and 70 + 242 + 16 = 328 for two.
    const float col_w = label_w + (slots == 2 ? 2.0f * button_w + 6.0f : button_w) + 16.0f;
    int columns = static_cast<int>(ImGui::GetContentRegionAvail().x / col_w);
    // At 246 per column, 800 pixels fit three columns. A window narrower than one column still
    // gets one, since a table needs at least that.
    columns = std::clamp(columns, 1, 4);
    // The layout grid overrides what fits, because grid_row computes its cells with this same
    // column count and another number would scramble the picture.
    if (grid_order(m, count)) columns = m->profile->bind_order_cols;
    // What each slot shows, and the other rows of this table bound to the
    // same key or pad input: a second binding is warned about, not hidden.
    std::string shown_text[24][2];
    // All texts are collected before the first cell is drawn, since the first row must already
    // know whether the last one uses the same input.
    for (int r = 0; r < count; ++r)
        for (int sl = 0; sl < slots; ++sl) {
            char text[32];
            if (pad) pad_label(m, p, r, sl, text);
            else key_label(m, p, r, sl, text);
            shown_text[r][sl] = text;
        }
    // A key or button bound to more than one input is shown in the warning
    // colour with the other inputs in its hover text: such a binding drives
    // several buttons at once, which a player rarely means.
    auto also_bound = [&](int row, const std::string &text) {
        std::string others;
        if (text.empty() || text == "(unbound)") return others;
        for (int k = 0; k < count; ++k) {
            const int r = grid_row(m, count, k);
            // A row is not compared with itself, so the same key in both of its slots raises no
            // warning.
            if (r == row) continue;
            bool same = false;
            // Slots are compared crosswise: an alternate of one row clashes with the primary of
            // another. The comparison is by shown text, not by code.
            for (int sl = 0; sl < slots; ++sl) same |= shown_text[r][sl] == text;
            if (!same) continue;
            if (!others.empty()) others += ", ";
            others += binding_name(m, r);
        }
        return others;
    };
    // Each clashing text once, gathered while the cells are drawn and turned into warning lines
    // under the table.
    std::vector<std::string> clashes;
    if (count > 0 && ImGui::BeginTable("binds", columns, ImGuiTableFlags_SizingFixedFit)) {
        for (int c = 0; c < columns; ++c)
            ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, col_w);
        for (int k = 0; k < count; ++k) {
            ImGui::TableNextColumn();
            const int row = grid_row(m, count, k);
            const float start = ImGui::GetCursorPosX();
            const char *name = binding_name(m, row);
            ImGui::AlignTextToFramePadding();
            text_colored(theme.text_muted, name);
            const float name_w = vui_text_width(name);
            if (name_w > label_w - 6.0f) ImGui::SameLine(0.0f, 6.0f);
            else {
                // Every name ends at the same offset from its cell's start, so the buttons of a
                // column line up whatever the name's length.
                ImGui::SameLine(0.0f, 0.0f);
                ImGui::SetCursorPosX(start + label_w);
            }
            for (int s = 0; s < slots; ++s) {
                if (s > 0) ImGui::SameLine(0.0f, 6.0f);
                // Kept in a local because arm below changes m->capture. The colour push and pop
                // must see the same answer on both sides of the button, or ImGui's style stack
                // gets out of balance.
                const bool waiting = waiting_for(m, p, row, s, pad);
                const std::string &text = shown_text[row][s];
                const std::string others = also_bound(row, text);
                const char *shown = text.c_str();
                if (waiting)
                    shown = pad                                       ? "[ press a button... ]"
                            : (!pad && slots == 1 && m->capture_flag) ? "Press key or click"
                                                                      : "[ press a key... ]";
                if (!others.empty() && !waiting)
                    ImGui::PushStyleColor(ImGuiCol_Text, views_detail::vec4(theme.warn));
                // Two ids are reserved per row: row 5 gives 10 for its primary and 11 for its
                // alternate.
                if (binding_button(theme, shown, waiting, button_w, row * 2 + s))
                    arm(m, p, row, s, pad);
                if (!others.empty() && !waiting) {
                    ImGui::PopStyleColor();
                    // The same text turns up in at least two cells, and the search keeps it to one
                    // warning line.
                    if (std::find(clashes.begin(), clashes.end(), text) == clashes.end())
                        clashes.push_back(text);
                    if (ImGui::IsItemHovered())
                        ImGui::SetTooltip("%s bind: %s\nAlso bound to: %s",
                                          s == 0 ? "Primary" : "Alternate", text.c_str(),
                                          others.c_str());
                } else if (two_pad && ImGui::IsItemHovered()) {
                    char tip[96];
                    std::snprintf(tip, sizeof tip,
                                  "%s binding. Both inputs can be used independently.",
                                  s == 0 ? "Primary" : "Alternate");
                    ImGui::SetTooltip("%s", tip);
                }
            }
        }
        ImGui::EndTable();
    }
    // One warning line per input that drives more than one binding.
    for (const std::string &text : clashes) {
        // Unlike also_bound this lists every row with the text, since the line belongs to no
        // single cell. A list too long for the buffer is cut off by snprintf.
        std::string rows;
        for (int k = 0; k < count; ++k) {
            const int r = grid_row(m, count, k);
            bool same = false;
            for (int sl = 0; sl < slots; ++sl) same |= shown_text[r][sl] == text;
            if (!same) continue;
            if (!rows.empty()) rows += ", ";
            rows += binding_name(m, r);
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s is bound to more than one button: %s", text.c_str(),
                      rows.c_str());
        text_colored(theme.warn, line);
    }
    ImGui::Spacing();
    // Runs after the table, so a newly armed cell lights up on the next frame, and before walking
    // is read, so the button below changes as soon as the walk ends.
    run_walk(m, p, count, pad);
    const bool walking = s_automap_i >= 0 && s_automap_player == p;
    if (!walking) {
        if (ImGui::Button("Auto Map All")) {
            // The click only sets the start. The first capture is armed by run_walk on the next
            // frame.
            s_automap_i = 0;
            s_automap_player = p;
        }
    } else if (ImGui::Button("Cancel Auto Map")) {
        stop_walk();
        // Both calls are needed: stopping the walk alone leaves the last armed cell listening, and
        // cancelling the capture alone lets run_walk arm the next one.
        launcher_model_cancel_capture(m);
    }
    ImGui::SameLine();
    if (ImGui::Button("Reset to Defaults")) {
        // Store bindings are reset by the entry. In config.ini mode the player's keys and pad
        // bindings are both copied back from the baseline, whichever of them is on screen, and
        // without a baseline the button does nothing.
        if (!ini_mode) {
            launcher_entry_reset_player(m, p);
        } else if (m->has_baseline) {
            std::memcpy(m->settings.BindingsKey[p], m->baseline.BindingsKey[p],
                        sizeof m->settings.BindingsKey[p]);
            std::memcpy(m->settings.BindingsPad[p], m->baseline.BindingsPad[p],
                        sizeof m->settings.BindingsPad[p]);
        }
    }
    const KeyboardAdapter *kb = kb_adapter(&launcher_entry_binds(), nullptr);
    // Players count from zero here, so p + 1 is compared with the number of players the keyboard
    // adapter serves, held to 8.
    const bool profile_row = !pad && kb && p + 1 <= std::min(kb->players, 8);
    if (profile_row) {
        draw_kb_profile_row(m, theme, p);
        draw_kb_load_file_button(m, p);
    }
    // Status lines.
    bool walk_line = false;
    // Read again instead of reusing walking, because the buttons above may have started or stopped
    // the walk in this frame.
    if (s_automap_i >= 0 && s_automap_player == p) {
        walk_line = true;
        const int instance = selected_capture_pad_instance(m);
        // The same conditions that hold run_walk back, so the player learns why no new prompt
        // appears.
        if (pad && instance != 0 && !m->capture.active &&
            !launcher_input_gamepad_at_rest(instance - 1)) {
            text_colored(theme.warn, "Auto Map - release the controller to continue");
        } else {
            // The index is already one ahead of the step being asked, which makes it the 1-based
            // number to show. Right after the click it is still 0 and is lifted to 1, and the
            // inner max keeps the bounds valid when count is 0.
            const int asked = std::clamp(s_automap_i, 1, std::max(count, 1));
            char line[128];
            std::snprintf(line, sizeof line, "Auto Map %d/%d - press %s%s", asked, count,
                          binding_name(m, grid_row(m, count, asked - 1)),
                          pad ? " on the controller" : "");
            text_colored(theme.accent, line);
        }
    } else if (m->capture.active) {
        text_colored(theme.warn, "Listening... (Esc cancels, Backspace unbinds)");
    }
    if (profile_row || walk_line) draw_kb_profile_notes(theme);
    vui::end_child();
}

}  // namespace

// Half scale gives finer steps for usual values: 50 keeps the 0 to 50 slider, 51 switches to 0 to
// 100 so that the grip can stand at the stored value.
int deadzone_range(int stored) { return stored > 50 ? 100 : 50; }

void draw_controller_config_view(LauncherModel *m, const LauncherTheme &theme) {
    // The view has no player choice of its own: it shows capture_player, which the "Configure"
    // button of the dashboard sets.
    const int p = std::clamp(m->capture_player, 0, 7);
    // Asks for the pad names only while a gamepad player has a GUID but an empty name, so once the
    // name is filled in the call is no longer made each frame.
    if (profile_is(m, "psx") && m->settings.SourceP[p] == 2 && m->settings.GuidP[p][0] &&
        !m->pad_display_names[p][0])
        launcher_entry_hydrate_psx_pad_names(m);
    draw_source_section(m, theme, p);
    draw_controller_device_sections(m, theme, p);
    // With this flag set the view ends after the source and device sections, before the binding
    // table and so before run_walk.
    if (m->controller_view_flag) return;
    // A PlayStation 2 pad without bindings of its own has nothing to bind.
    if (profile_is(m, "ps2") && !m->profile->pad_mapping && m->settings.SourceP[p] == 2) return;
    draw_binding_section(m, theme, p);
    draw_controller_zapper_section(m, theme);
    if (m->assist_count > 0 && m->assist_shortcut_list) {
        begin_section("cfg_assist_binds");
        draw_controller_assist_shortcuts(m, theme);
        vui::end_child();
    }
}

void panel_controller_config_draw(LauncherModel *m, const LauncherTheme &theme) {
    draw_controller_config_view(m, theme);
}
