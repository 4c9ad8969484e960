// The dashboard's controller panel, the settings panels (display, audio,
// system, hotkeys) and the controller configuration view with its key
// capture, in the forms this build's consoles need.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/imgui_compat.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/pick_requests.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

namespace {

using views_detail::text_colored;
using views_detail::text_wrapped_colored;
using views_detail::vec4;

bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// ImGui needs a bool where the settings hold an int. The int is written only on a click, so a
// stored value such as 2 shows as checked and stays 2 until then.
bool checkbox_int(const char *label, int *value) {
    bool on = *value != 0;
    if (!ImGui::Checkbox(label, &on)) return false;
    *value = on ? 1 : 0;
    return true;
}

// A row whose value changes by cycling through the model's choices; with
// `blocked` the button is disabled and says why on hover.
void cycle_row(const char *label, const char *id, const char *value, LauncherModel *m,
               void (*cycle)(LauncherModel *), const LauncherTheme &theme,
               const char *blocked = nullptr) {
    row_label(label, theme);
    char text[96];
    // ImGui shows the text before "##" but hashes the whole string, so two rows showing the same
    // value still have different ids.
    std::snprintf(text, sizeof text, "%s##%s", value ? value : "", id);
    if (blocked) ImGui::BeginDisabled();
    if (ImGui::Button(text, ImVec2(150.0f, 0.0f)) && !blocked) cycle(m);
    if (!blocked) return;
    ImGui::EndDisabled();
    // The hover test refers to the last item, so it must directly follow the button. A disabled
    // item reports no hover without the flag.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", blocked);
}

void slider_row(const char *label, const char *id, int *value, int lo, int hi,
                const LauncherTheme &theme) {
    row_label(label, theme);
    // The clamp affects only what the slider shows. A stored 0 in a range of 1 to 8 appears as 1,
    // and the setting itself changes only when the user moves the slider.
    int v = *value < lo ? lo : (*value > hi ? hi : *value);
    ImGui::SetNextItemWidth(150.0f);
    if (ImGui::SliderInt(id, &v, lo, hi)) *value = v;
}

// The player whose controls the controller views show.
int selected_player(const LauncherModel *m) {
    // A negative port means the tab has no controller port; player 0 is then used, so the result
    // can index the per-player settings.
    const int port = launcher_model_controller_port(m, launcher_model_player_tab(m));
    return port < 0 ? 0 : port;
}

void draw_player_tabs(LauncherModel *m, const LauncherTheme &theme) {
    // A port mask counts as zero tabs here, so with one set, as with a single player, no tabs are
    // drawn and the stored tab is left alone.
    const int n = m->port_mask ? 0 : launcher_model_visible_player_count(m);
    if (n <= 1 || m->tabs_off) return;
    const char *labels[kLauncherMaxPlayers];
    char names[kLauncherMaxPlayers][16];
    bool active[kLauncherMaxPlayers];
    for (int i = 0; i < n && i < kLauncherMaxPlayers; ++i) {
        std::snprintf(names[i], sizeof names[i], "Player %d", i + 1);
        // labels only points into names, so both arrays must live until vui_tab_rows() has
        // returned.
        labels[i] = names[i];
        active[i] = m->settings.SourceP[i] != 0;
    }
    const int tab = launcher_model_player_tab(m);
    const int chosen =
        vui_tab_rows("players", n, tab, labels, active, ImGui::GetContentRegionAvail().x,
                     dash_tabs_look(theme), 4, 0, nullptr, nullptr);
    // Both callers draw the tabs before they ask selected_player(), so the new tab is stored by
    // the time they draw the rest of the view.
    m->player_tab = chosen;
}

// Places the next choice of a row of radio buttons: on the same line while
// it fits the panel, else on a new line under the row's first choice.
void next_choice(const char *label, float first_x) {
    const ImGuiStyle &st = ImGui::GetStyle();
    // A radio button is a square of frame height, the inner spacing and its label. SameLine() has
    // to come before the width test, because the space left is measured from the cursor's position
    // after the previous choice.
    const float w = ImGui::GetFrameHeight() + st.ItemInnerSpacing.x + vui_text_width(label);
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x < w) {
        ImGui::NewLine();
        ImGui::SetCursorPosX(first_x);
    }
}

void draw_source_row(LauncherModel *m, int p, const LauncherTheme &theme) {
    row_label("Input", theme);
    const float first_x = ImGui::GetCursorPosX();
    // Source codes are 0 for none, 1 for keyboard and 2 for gamepad. The value is read once before
    // the buttons, so a click shows in the marks and the hint on the next frame.
    const int src = m->settings.SourceP[p];
    if (ImGui::RadioButton("Keyboard", src == 1)) launcher_model_set_source(m, p, 1, 0, "", "");
    next_choice("Gamepad", first_x);
    if (ImGui::RadioButton("Gamepad", src == 2))
        launcher_model_set_source(m, p, 2, p, "Gamepad", "");
    next_choice("None", first_x);
    if (ImGui::RadioButton("None", src == 0)) launcher_model_set_source(m, p, 0, 0, "", "");
    if (src == 2 && g_pad_count <= 0)
        text_colored(theme.text_muted, "No gamepad is connected yet.");
}

void draw_port_types(LauncherModel *m, int p, const LauncherTheme &theme) {
    LauncherPortType items[16];
    const int n = launcher_model_player_port_types(m, p, items, 16);
    if (n <= 0) return;
    row_label("Pad", theme);
    const float first_x = ImGui::GetCursorPosX();
    const int current = launcher_model_port_type_index(m, p);
    for (int i = 0; i < n && i < 12; ++i) {
        // A non-null reason both disables the choice and becomes its tooltip, in place of the help
        // text.
        const char *why = launcher_model_port_type_unavailable(m, p, i);
        if (i > 0) next_choice(items[i].label ? items[i].label : "", first_x);
        // The index keeps the ids apart when two port types have the same label or none.
        ImGui::PushID(i);
        if (why) ImGui::BeginDisabled();
        if (ImGui::RadioButton(items[i].label ? items[i].label : "", current == i))
            launcher_model_set_port_type(m, p, i);
        if (why) ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            if (why) ImGui::SetTooltip("%s", why);
            else if (items[i].help) ImGui::SetTooltip("%s", items[i].help);
        }
        ImGui::PopID();
    }
}

// The label of one binding: the captured key's name, else the model's.
const char *binding_label(const LauncherModel *m, int player, int index, char buf[32]) {
    const int code = m->settings.BindingsKey[player][index];
    // try_capture() stores mouse buttons 1 to 5 as 512 plus the number, beyond SDL's scancodes;
    // 514 gives "Mouse 2".
    if (code >= 513 && code <= 517) {
        std::snprintf(buf, 32, "Mouse %d", code - 512);
        return buf;
    }
    if (code > 0) {
        const char *name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        if (name && name[0]) return name;
    }
    // The labels form one flat array with 24 slots per player: player 2, index 3 is slot 51.
    // Players from 16 up get an empty label.
    return player < 16 ? m->bind_labels[player * 24 + index] : "";
}

}  // namespace

void panel_controller_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("CONTROLLERS");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    draw_player_tabs(m, theme);
    const int p = selected_player(m);
    draw_source_row(m, p, theme);
    draw_port_types(m, p, theme);
    ImGui::TextUnformatted(launcher_model_player_src_label(m, p));
    ImGui::Spacing();
    const float button_w =
        vui_text_width("Configure Controls") + 2.0f * ImGui::GetStyle().FramePadding.x;
    // The button is at least 170 wide and grows with the text, so a larger font does not cut it
    // off.
    if (ImGui::Button("Configure Controls", ImVec2(button_w > 170.0f ? button_w : 170.0f, 34.0f)))
        launcher_model_set_view(m, kViewController);
}

bool avail_identity(LauncherModel *) { return false; }
void panel_identity_draw(LauncherModel *, const LauncherTheme &) {}

bool avail_tpak(LauncherModel *m) {
    return m && m->tpak_supported && launcher_model_pak_ports(m) > 0;
}

void panel_tpak_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("TRANSFER PAKS");
    for (int port = 0; port < launcher_model_pak_ports(m) && port < 4; ++port) {
        if (m->tpak_note[port][0]) text_wrapped_colored(theme.warn, m->tpak_note[port]);
    }
}

bool any_deep_display(LauncherModel *m) {
    // A renderer choice counts only if the model also lists at least one renderer.
    return m && ((m->cap_renderer && m->renderer_count > 0) || m->cap_texture_filter ||
                 m->cap_interpolation || m->cap_run_ahead || m->cap_rewind ||
                 m->display_layout_count > 0 || m->aspect_name_count > 0);
}

void panel_video_draw(LauncherModel *m, const LauncherTheme &theme) {
    LauncherSettings &s = m->settings;
    eyebrow_tracked("DISPLAY");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (m->cap_window_size) {
        cycle_row("Window size", "window_size", launcher_model_window_size_label(m), m,
                  launcher_model_cycle_window_size, theme);
    } else {
        slider_row("Window scale", "##window_scale", &s.WindowScale, 1, 8, theme);
    }
    checkbox_int("Fullscreen", &s.Fullscreen);
    checkbox_int("Linear filtering", &s.LinearFiltering);
    checkbox_int("Widescreen", &s.Widescreen);
    // Tested after the Widescreen checkbox, so the slider appears or goes in the same frame as the
    // click.
    if (m->profile && m->profile->widescreen_cells && s.Widescreen)
        slider_row("Widescreen cells", "##widescreen_cells", &s.WidescreenCells, 1, 16, theme);
    if (m->cap_rewind) {
        ImGui::Spacing();
        checkbox_int("Rewind", &s.RewindEnabled);
        // Read after the Rewind checkbox for the same reason. A null text leaves the two rows
        // below enabled; any other disables them and is their tooltip.
        const char *off = s.RewindEnabled ? nullptr : "Turn on Rewind first.";
        cycle_row("Rewind depth", "rewind_depth", launcher_model_rewind_depth_label(m), m,
                  launcher_model_cycle_rewind_depth, theme, off);
        cycle_row("Rewind interval", "rewind_interval", launcher_model_rewind_interval_label(m), m,
                  launcher_model_cycle_rewind_interval, theme, off);
    }
}

void panel_audio_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("AUDIO");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    slider_row("Volume", "##volume", &m->settings.Volume, 0, 100, theme);
    cycle_row("Frequency", "frequency", launcher_model_freq_label(m), m, launcher_model_cycle_freq,
              theme);
}

bool avail_input(LauncherModel *m) { return m && profile_is(m, "psx") && m->player_count > 2; }

void panel_input_draw(LauncherModel *m, const LauncherTheme &) {
    eyebrow_tracked("INPUT");
    checkbox_int("Multitap", &m->settings.Multitap);
}

bool avail_system(LauncherModel *m) {
    if (!m) return false;
    // System file operations, or media that need a key, are enough on their own; otherwise the
    // panel is offered only for a console that uses a BIOS which is not built in.
    if (m->system_file_ops || (m->system_media && m->system_media->needs_key)) return true;
    return m->uses_bios && !m->bios_builtin;
}

void panel_system_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("SYSTEM");
    if (m->uses_bios) {
        text_colored(theme.text_muted, m->settings.BiosPath[0] ? m->settings.BiosPath : "--");
        if (m->bios_status[0])
            text_wrapped_colored(m->bios_ready ? theme.good : theme.warn, m->bios_status);
        if (ImGui::Button("Select BIOS...", ImVec2(150.0f, 0.0f)))
            request_bios_picker(m, "Select BIOS file", false);
    }
    for (int i = 0; i < 16; ++i) {
        RecompLauncherCSystemFile f{};
        // The list ends at the first index the model refuses, so entries are expected without
        // gaps, and at most 16 are shown.
        if (!launcher_model_system_file_get(m, i, &f)) break;
        text_colored(f.accepted ? theme.good : theme.warn, f.name[0] ? f.name : f.id);
        if (f.note[0]) text_wrapped_colored(theme.text_muted, f.note);
    }
}

bool avail_solar(LauncherModel *) { return false; }
void panel_solar_draw(LauncherModel *, const LauncherTheme &) {}

void panel_hotkeys_draw(LauncherModel *m, const LauncherTheme &theme) {
    const int mask = m->profile ? m->profile->hotkey_mask : 0;
    if (!mask) return;
    eyebrow_tracked("HOTKEYS");
    for (int i = 0; i < 21; ++i) {
        // Bit i of the mask stands for label i: a mask of 5 shows labels 0 and 2. A selected
        // hotkey with an empty label is left out.
        if (!((mask >> i) & 1) || !m->hotkey_labels[i][0]) continue;
        text_colored(theme.text_muted, m->hotkey_labels[i]);
    }
}

void draw_psx_settings_page(LauncherModel *m, const LauncherTheme &theme, int page) {
    if (page == 0) panel_audio_draw(m, theme);
    else if (page == 1) panel_video_draw(m, theme);
}

bool psx_has_pgxp_page(LauncherModel *m) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    // A provider without either callback counts as having no PGXP page, so neither is called
    // through a null pointer.
    if (!p || !p->features || !p->feature_get) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (p->feature_get(p->user, i, &f) && std::strncmp(f.id, "pgxp", sizeof f.id) == 0)
            return true;
    }
    return false;
}

void panel_controller_config_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("CONTROLS");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    draw_player_tabs(m, theme);
    const int p = selected_player(m);
    int buttons = launcher_profile_mode_buttons(m->profile, m->settings.PortTypeP[p]);
    buttons += m->extra_buttons;
    // The model keeps 24 binding labels per player, so a higher row would read the next player's
    // labels in binding_label().
    if (buttons > 24) buttons = 24;
    const int named = m->profile ? m->profile->pad_button_count : 0;
    // EndTable() may only be called when BeginTable() returned true, hence the early return.
    if (!ImGui::BeginTable("##bindings", 2)) return;
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthFixed, 140.0f);
    ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch);
    for (int i = 0; i < buttons; ++i) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The first rows take the profile's button names and later ones the extra names, counted
        // from zero again. With 14 named buttons, row 15 uses extra name 1; a row with neither
        // stays blank.
        const char *name = i < named ? m->profile->pad_buttons[i].name
                           : (m->extra_button_names && i - named < m->extra_buttons)
                               ? m->extra_button_names[i - named]
                               : "";
        ImGui::AlignTextToFramePadding();
        text_colored(theme.text_muted, name);
        ImGui::TableNextColumn();
        // Only the row whose key is being captured shows the prompt: a pad or assist capture,
        // another player or another index keeps the normal label.
        const bool capturing = m->capture.active && !m->capture.for_pad &&
                               !m->capture.assist_target && m->capture_player == p &&
                               m->capture.index == i;
        char buf[32];
        char text[64];
        std::snprintf(text, sizeof text, "%s##bind%d",
                      capturing ? "Press a key..." : binding_label(m, p, i, buf), i);
        if (ImGui::Button(text, ImVec2(-1.0f, 0.0f))) launcher_model_start_capture(m, p, i, false);
    }
    ImGui::EndTable();
    if (m->capture.active)
        text_colored(theme.text_muted, "Press the new key, or Escape to keep the current one.");
}

void draw_assist_binding_editor(LauncherModel *m, const LauncherTheme &theme, const char *id) {
    if (!ImGui::BeginTable(id, 2)) return;
    for (int i = 0; i < m->assist_count && i < kLauncherHostShortcuts; ++i) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        char name[32];
        std::snprintf(name, sizeof name, "Shortcut %d", i + 1);
        text_colored(theme.text_muted, name);
        ImGui::TableNextColumn();
        const int code = m->settings.HostShortcutsKey[i];
        // A code of 0 or less, or a scancode SDL has no name for, ends up as "(unbound)".
        const char *key = code > 0 ? SDL_GetScancodeName(static_cast<SDL_Scancode>(code)) : "";
        ImGui::TextUnformatted(key && key[0] ? key : "(unbound)");
    }
    ImGui::EndTable();
}

// Returns true when the capture has used up the event, so that the caller does not handle it
// again. A key or mouse button takes the common path at the end; a pad button finishes in its own
// branch.
bool try_capture(LauncherModel *m, const SDL_Event &event) {
    if (!m || !m->capture.active) return false;
    // This is a reference to the live capture, so index and flags must be read before the capture
    // is advanced or cancelled.
    LauncherCapture &c = m->capture;
    int code = 0;
    if (event.type == SDL_KEYDOWN && !c.for_pad) {
        // Repeats from a key already held down are swallowed, so holding the key that started the
        // capture does not bind it.
        if (event.key.repeat) return true;
        // Escape ends the capture with the binding unchanged, so it cannot itself be bound here.
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            launcher_model_cancel_capture(m);
            return true;
        }
        code = static_cast<int>(event.key.keysym.scancode);
    } else if (event.type == SDL_MOUSEBUTTONDOWN && !c.for_pad && c.mouse_buttons &&
               event.button.button >= 1 && event.button.button <= 5) {
        // Adding 512 keeps buttons apart from scancodes in the same int: button 3 becomes 515,
        // which binding_label() shows as "Mouse 3".
        code = 512 + event.button.button;
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN && c.for_pad) {
        launcher_model_set_captured_pad(m, event.cbutton.button);
        // While mapping all buttons, each captured input moves on to the next binding; a single
        // capture simply ends, and cancelling it at this point leaves the value just stored.
        if (c.map_all_active) launcher_model_map_all_advance(m);
        else launcher_model_cancel_capture(m);
        return true;
    } else {
        // Keys released and other input while capturing belong to the
        // capture too; only window events pass.
        return event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT ||
               event.type == SDL_MOUSEBUTTONUP;
    }
    launcher_model_set_captured_key(m, code);
    // The player's key also goes into the console's binding store, which
    // the game reads; assist and hotkey rows are not bindings of the store.
    if (!c.assist_target && !c.hotkey) launcher_entry_bind_key(m, m->capture_player, c.index, code);
    if (c.map_all_active) launcher_model_map_all_advance(m);
    else launcher_model_cancel_capture(m);
    return true;
}
