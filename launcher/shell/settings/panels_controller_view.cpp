// The controller configuration view (one player's input source, dead zone
// and binding table with its Auto Map walk and keyboard profiles) and the
// binding capture that completes what the view arms: keys, mouse buttons,
// controller buttons and axes, shortcuts and launcher hotkeys.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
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

// The order of this table is the hotkey's identity: hotkey_store uses the same index for
// kHotkeyKey and hotkey_labels and rejects anything outside 0 to 20. A new hotkey has to be added
// at the same position in each of them, and that bound raised with it.
const char *const kHotkeyNames[21] = {"Fullscreen",
                                      "Reset",
                                      "Pause",
                                      "Pause (dimmed)",
                                      "Fast-forward",
                                      "Window bigger",
                                      "Window smaller",
                                      "Volume up",
                                      "Volume down",
                                      "FPS readout",
                                      "Toggle renderer",
                                      "Solar level up",
                                      "Solar level down",
                                      "Resume live solar",
                                      "Rewind",
                                      "Save states menu",
                                      "Open launcher",
                                      "Fast-forward toggle",
                                      "Quick save",
                                      "Quick load",
                                      "Screenshot"};

int s_automap_i = -1;
int s_automap_player = -1;

namespace {

using views_detail::text_colored;

bool profile_is(const LauncherModel *m, const char *id) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Same test as profile_is but without regard to letter case.
bool profile_ci(const LauncherModel *m, const char *id) {
    return m && m->profile && lps_streq_ci(m->profile->id, id);
}

// Consoles for which a capture with no resolved controller takes no pad input. take_pad_event
// ignores the event for them, while other consoles then accept whichever controller moves first.
bool own_pad_rule(const LauncherModel *m) {
    return profile_is(m, "psx") || profile_is(m, "n64") || profile_is(m, "gba") ||
           profile_ci(m, "wii") || profile_ci(m, "nintendowii") || profile_ci(m, "gamecube") ||
           profile_ci(m, "gcn");
}

int player_of(const LauncherModel *m) { return std::clamp(m->capture_player, 0, 7); }

// Clears the binding capture and its Auto Map state together, so a later single capture can't
// inherit a walk or a wait for release. The hotkey and camera flags are separate, and try_capture
// clears those itself.
void end_capture(LauncherModel *m) {
    LauncherCapture &c = m->capture;
    c.active = false;
    c.assist_target = false;
    c.for_pad = false;
    c.map_all_active = false;
    c.map_all_pad_step = false;
    c.map_all_position = 0;
}

// Called after a value is stored, since the store functions read the row, slot and target from the
// capture that this call moves on or clears.
void advance_or_end(LauncherModel *m) {
    if (m->capture.map_all_active) launcher_model_map_all_advance(m);
    else end_capture(m);
}

// The stored key of a player's row: in the console's store, and in the
// settings the shell writes for consoles that keep their keys there.
void store_key(LauncherModel *m, int slot, int code) {
    // The model receives the key first in every case; the returns below only decide whether the
    // binding store is written too. A key code of 0 unbinds the row.
    const LauncherCapture &c = m->capture;
    const int p = player_of(m);
    launcher_model_set_captured_key(m, code);
    if (c.assist_target) return;  // shortcut keys live in the settings only
    if (settings_config_ini_mode(m)) return;
    // With two binding columns the slot picks which one is written. Single-column consoles go
    // through the call that takes no slot.
    if (profile_slots(m) >= 2) launcher_entry_bind_key_slot(m, p, c.index, slot, code);
    else launcher_entry_bind_key(m, p, c.index, code);
}

void store_pad(LauncherModel *m, int kind, int index, int sign) {
    const LauncherCapture &c = m->capture;
    // Packs the binding into one number: 0 is unbound, buttons start at 1, and each axis takes two
    // codes from 100, the odd one for the positive side. Button 0 gives 1, axis 2 pushed negative
    // gives 104 and positive 105. settings_pad_label unpacks the same scheme, so the two must
    // change together.
    const int code = kind == 0 ? 0 : kind == 1 ? index + 1 : 100 + 2 * index + (sign > 0);
    launcher_model_set_captured_pad(m, code);
    if (settings_config_ini_mode(m)) return;
    launcher_entry_bind_pad(m, player_of(m), c.index, c.slot, kind, index, sign);
}

// The [KeyMap] value of a key press with its modifiers.
void hotkey_value(const SDL_Keysym &key, char out[64]) {
    out[0] = 0;
    const char *name = SDL_GetKeyName(key.sym);
    if (!name || !name[0]) {
        copy_str(out, 64, "None");
        return;
    }
    // Modifiers are added in a fixed order whatever order they were pressed in, so Shift and Ctrl
    // held with F5 gives "Ctrl+Shift+F5". The left and right versions of a modifier give the same
    // text.
    std::string v;
    if (key.mod & KMOD_CTRL) v += "Ctrl+";
    if (key.mod & KMOD_ALT) v += "Alt+";
    if (key.mod & KMOD_SHIFT) v += "Shift+";
    v += name;
    copy_str(out, 64, v.c_str());
}

void hotkey_store(LauncherModel *m, int index, const char *value) {
    if (index < 0 || index >= 21) return;
    launcher_ini_kv_write(launcher_config_path(), "KeyMap", kHotkeyKey[index], value);
    // The file keeps the word "None" for a cleared hotkey, while the label on screen reads
    // "(unbound)".
    copy_str(m->hotkey_labels[index], sizeof m->hotkey_labels[index],
             std::strcmp(value, "None") == 0 ? "(unbound)" : value);
}

// Whether the opened controller `instance` holds nothing: no button, every
// axis near its centre (a controller that is not open counts as at rest).
bool pad_at_rest(int instance) { return launcher_input_gamepad_at_rest(instance) != 0; }

// Returns true on each path, so input that doesn't qualify is swallowed and the capture keeps
// waiting. Only a qualifying press or axis push stores a value and moves the capture on.
bool take_pad_event(LauncherModel *m, const SDL_Event &e) {
    LauncherCapture &c = m->capture;
    int which = -1;
    if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP)
        which = e.cbutton.which;
    else if (e.type == SDL_CONTROLLERAXISMOTION) which = e.caxis.which;
    else return true;  // other input during a pad capture is taken and ignored
    const int pad = selected_capture_pad_instance(m);
    // The selected controller is held as its instance id plus one, so that 0 can mean none.
    // Instance 3 therefore has to match the value 4.
    if (pad != 0 && which + 1 != pad) return true;
    if (pad == 0 && own_pad_rule(m)) return true;
    // While this flag is set, no input binds. The first event that finds the controller at rest
    // clears it and is itself consumed, so a button or stick still held from the previous row
    // doesn't fill the next one. Button releases are let in above for this reason.
    if (c.map_all_pad_step) {
        if (pad_at_rest(which)) c.map_all_pad_step = false;
        return true;
    }
    const int row = c.index;
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        const int b = e.cbutton.button;
        if (profile_is(m, "psx")) {
            // SDL numbers the d-pad buttons 11 to 14 as up, down, left and right. On this profile
            // rows 0 to 3 accept only their own direction, so row 2 takes button 13 alone, and
            // later rows up the list refuse the d-pad altogether.
            if (row >= 0 && row <= 3 && b != row + 11) return true;
            if (row > 3 && b >= 11 && b <= 14) return true;
        }
        store_pad(m, 1, b, 0);
        advance_or_end(m);
        return true;
    }
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        const int v = e.caxis.value;
        // An axis has to pass roughly 60 percent of its travel to count, which keeps drift and
        // light touches from binding.
        if (v > -20000 && v < 20000) return true;
        const int a = e.caxis.axis;
        // Axes 0 to 3 are the two sticks in SDL's numbering, and here only rows 16 to 23 may take
        // them. The triggers, axes 4 and 5, remain available to the other rows.
        if (profile_is(m, "psx") && (row < 16 || row > 23) && a <= 3) return true;
        store_pad(m, 2, a, v < 0 ? -1 : 1);
        advance_or_end(m);
        return true;
    }
    return true;
}

bool take_assist_pad_event(LauncherModel *m, const SDL_Event &e) {
    int code = 0;
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        const int v = e.caxis.value;
        if (v > -20000 && v < 20000) return true;
        code = 100 + 2 * e.caxis.axis + (v > 0);
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        const int b = e.cbutton.button;
        // The mask is cut to the 21 button bits, 0 to 20, and the button from this event is added
        // so that the chord contains it even if the polled state doesn't show it yet.
        uint32_t chord = launcher_input_gamepad_button_mask(e.cbutton.which) & 0x1FFFFFu;
        chord |= 1u << b;
        // assist_default_index counts from one, with 0 meaning that no row is the chord row. A
        // value of 3 makes row 2 the chord row.
        const bool chord_row =
            m->assist_default_index > 0 && m->capture.index == m->assist_default_index - 1;
        // Clearing the lowest set bit leaves something only when two or more buttons are held, so
        // this detects a real combination. Buttons 0 and 4 give the mask 17 and the code 1017.
        if ((chord & (chord - 1)) != 0) {
            code = 1000 + static_cast<int>(chord);
        } else if (std::strcmp(settings_pad_button_label(b), "select") == 0) {
            // Select on its own is ignored on ordinary rows, which leaves the user free to hold it
            // and add a second button. The chord row accepts it alone.
            if (!chord_row) return true;
            code = 1000 + static_cast<int>(chord);
        } else {
            // One button is saved as a plain button code on ordinary rows but as a one-bit chord
            // on the chord row: button 0 becomes 1 or 1001.
            code = chord_row ? 1000 + static_cast<int>(chord) : b + 1;
        }
    } else {
        return true;
    }
    launcher_model_set_captured_pad(m, code);
    end_capture(m);
    return true;
}

}  // namespace

// True when bindings are kept in the launcher's settings instead of the console's own store. The
// psx profile is excluded even if it supports settings, so its captures are written to both the
// model and the store.
bool settings_config_ini_mode(const LauncherModel *m) {
    return m && m->settings_supported && !profile_is(m, "psx");
}

int profile_slots(const LauncherModel *m) {
    if (!m || !m->profile) return 1;
    return m->profile->binding_columns >= 2 ? 2 : 1;
}

// These names also steer capture: take_assist_pad_event recognises the select button by comparing
// this result with "select", so renaming that label would change which presses it accepts.
const char *settings_pad_button_label(int b) {
    const char *name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
    if (!name || !name[0]) return "button";
    if (std::strcmp(name, "back") == 0) return "select";
    if (std::strcmp(name, "leftstick") == 0) return "l3";
    if (std::strcmp(name, "rightstick") == 0) return "r3";
    if (std::strcmp(name, "leftshoulder") == 0) return "l1";
    if (std::strcmp(name, "rightshoulder") == 0) return "r1";
    return name;
}

void settings_pad_label(int code, char *out, size_t size) {
    char work[96] = "";
    // Codes fall into ranges: 0 or less is unbound, 1 to 99 a button, 100 to 999 an axis
    // direction, and 1000 upwards a button mask. For example, 1017 leaves 17, bits 0 and 4, and
    // reads "a + select".
    if (code <= 0) {
        copy_str(work, sizeof work, "(unbound)");
    } else if (code < 100) {
        copy_str(work, sizeof work, settings_pad_button_label(code - 1));
    } else if (code < 1000) {
        const int axis = (code - 100) / 2;
        const char *name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
        std::snprintf(work, sizeof work, "%s%s", name && name[0] ? name : "axis",
                      (code & 1) ? "+" : "-");
    } else {
        const unsigned bits = static_cast<unsigned>(code - 1000);
        std::string text;
        for (int i = 0; i < 32; ++i) {
            if (!(bits & (1u << i))) continue;
            if (!text.empty()) text += " + ";
            text += settings_pad_button_label(i);
        }
        copy_str(work, sizeof work, text.empty() ? "(unbound)" : text.c_str());
    }
    copy_str(out, size, work);
}

// Gives the controller's instance id plus one, or 0 when none is resolved. It tries the player's
// live instance, then the remembered one if it is still connected, then the first connected
// controller with the saved GUID. The last two steps apply only when the player's source is 2.
int selected_capture_pad_instance(const LauncherModel *m) {
    if (!m) return 0;
    const int p = player_of(m);
    if (m->pad_instance[p] != 0) return m->pad_instance[p] + 1;
    if (m->settings.SourceP[p] != 2) return 0;
    const int remembered = m->settings.pad_slot[p];
    if (remembered != 0)
        for (int i = 0; i < g_pad_count && i < kLauncherMaxPads; ++i)
            if (g_pads[i].instance_id + 1 == remembered) return remembered;
    if (m->settings.GuidP[p][0])
        for (int i = 0; i < g_pad_count && i < kLauncherMaxPads; ++i)
            if (std::strcmp(g_pads[i].guid, m->settings.GuidP[p]) == 0)
                return g_pads[i].instance_id + 1;
    return 0;
}

// True means the event was consumed and must go no further; false is returned only when nothing is
// waiting. Escape and Backspace are tested before anything else, so they cancel or unbind even
// while a controller press is awaited, and a fresh press of either can't be bound here.
bool try_capture(LauncherModel *m, const SDL_Event &e) {
    if (!m) return false;
    LauncherCapture &c = m->capture;
    if (!c.active && !c.hotkey && !c.camera) return false;
    if (e.type == SDL_KEYDOWN &&
        (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_ESCAPE)) {
        launcher_model_cancel_capture(m);
        return true;
    }
    // Key repeats are left out so that holding Backspace during an Auto Map walk clears one row
    // and not the rows after it.
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE)) {
        if (c.camera) {
            launcher_binds_set_camera(&launcher_entry_binds(), c.camera_key, 0);
            c.camera = false;
            return true;
        }
        if (!c.active) {
            if (c.hotkey) hotkey_store(m, c.hotkey_index, "None");
            c.hotkey = false;
            return true;
        }
        if (c.for_pad) store_pad(m, 0, 0, 0);
        else store_key(m, c.slot, 0);
        advance_or_end(m);
        return true;
    }
    if (e.type == SDL_KEYDOWN) {
        if (c.camera) {
            launcher_binds_set_camera(&launcher_entry_binds(), c.camera_key,
                                      static_cast<int>(e.key.keysym.scancode));
            c.camera = false;
            return true;
        }
        if (!c.active) {
            const int sc = e.key.keysym.scancode;
            // Scancodes 224 to 231 are the left and right Ctrl, Shift, Alt and GUI keys. Storing
            // one at once would make a combination such as Ctrl+F5 impossible to enter.
            if (sc >= 224 && sc <= 231) return true;  // a modifier alone waits on
            char value[64];
            hotkey_value(e.key.keysym, value);
            hotkey_store(m, c.hotkey_index, value);
            c.hotkey = false;
            return true;
        }
        if (c.for_pad) return true;
        // A key held down through a walk would otherwise fill the following rows with its repeats.
        if (c.map_all_active && e.key.repeat) return true;
        store_key(m, c.slot, static_cast<int>(e.key.keysym.scancode));
        advance_or_end(m);
        return true;
    }
    // A camera key or only a hotkey waits: everything else is swallowed.
    if (c.camera || !c.active) return true;
    if (!c.for_pad) {
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            const bool allowed = c.mouse_buttons && (profile_slots(m) >= 2 || m->capture_flag);
            if (!allowed || (m->capture_flag && e.button.which == SDL_TOUCH_MOUSEID)) return true;
            if (e.button.button < 1 || e.button.button > 5) return true;
            // Mouse buttons 1 to 5 become 513 to 517, just above SDL's scancode range, so they can
            // share a field with keys.
            store_key(m, c.slot, 512 + e.button.button);
            advance_or_end(m);
        }
        return true;
    }
    if (c.assist_target) return take_assist_pad_event(m, e);
    return take_pad_event(m, e);
}
