/*
 * Connects the menu's string keys to the settings and live objects behind them.
 * app_runtime_ui_create hands the callbacks to the menu; from then on a key is looked up by text
 * comparison in each callback, and the state it reaches is global, not taken from the user
 * pointer. A change made through runtime_ui_set goes into g_app_config or the shell's variables
 * and, where a window, texture or mixer is concerned, is applied at once. Writing the settings to
 * disk is a separate step in runtime_ui_save.
 */
#include "app/runtime_ui_bridge.h"

#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/app_services.h"
#include "audio/audio_mixer.h"
#include "input/pad_input.h"

extern "C" {
RuntimeUiHost s_runtime_ui;
// Stays within 1 to 9, since runtime_ui_set refuses other values; the number becomes part of the
// state's file name.
int s_quickstate_slot = 1;
int s_frame_texture_filtered = 0;
int s_ws_user_on = 0;
int s_ws_user_cells = 8;
char s_settings_path[600];
int g_app_master_volume = 256;
}

namespace {

// The menu works with an index into this table while g_app_config.internal_scale holds the scale
// itself, so index 3 means 8. k_internal_choices must keep the same order and length, and the
// item's 0 to 6 range must follow them.
const int k_hd_scales[7] = {1, 2, 4, 8, 16, 32, 64};
const char *const k_internal_choices[7] = {"Native", "2x", "4x", "8x", "16x", "32x", "64x"};

// The keys here must match the strings tested in the callbacks below letter for letter. The number
// of rows is repeated as extra_count in app_runtime_ui_create.
const RuntimeMenuItem k_extra_items[5] = {
    {"audio.bypass_filter", "Audio", "Unfiltered audio",
     "Bypass native hardware low-pass filters. A separate enhanced FM path retains its own sound.",
     kMenuToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"video.internal_resolution", "Video", "Internal resolution (restart)",
     "Applies next launch. Unsupported hardware keeps native presentation.", kMenuChoice, 0, 6, 1,
     k_internal_choices, 7, nullptr},
    {"states.slot", "Save states", "Slot",
     "Separate from campaign files. Shift+F1..F9 saves; F1..F9 loads.", kMenuRange, 1, 9, 1,
     nullptr, 0, nullptr},
    {"states.save", "Save states", "Save state",
     "Capture the next completed gameplay tick in this slot (overwrites its previous quickstate).",
     kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
    {"states.load", "Save states", "Load state",
     "Restore this build's quickstate. Character/mod/video setup must match. Unsaved gameplay is "
     "replaced.",
     kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
};

// A null item or null key matches nothing, so it falls through to each callback's answer for an
// unknown key.
bool is(const RuntimeMenuItem *it, const char *key) {
    return it && it->key && !std::strcmp(it->key, key);
}

bool quick_states_available() { return g_app_services.states.available != 0; }

bool window_fullscreen() {
    return s_runtime_ui.window && (SDL_GetWindowFlags(s_runtime_ui.window) &
                                   (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

}  // namespace

extern "C" {

// Turns a percentage into a 0 to 256 level, clamping first and rounding down: 50 gives 128, 33
// gives 84, and 120 counts as 100 and gives 256.
int app_master_volume_of(int v) {
    if (v < 0) v = 0;
    if (v > 100) v = 100;
    return v * 256 / 100;
}

// Returns 0 for an unknown key and then leaves *value untouched, so a caller may use the value
// only after a 1.
int runtime_ui_get(void *, const RuntimeMenuItem *it, int *value) {
    const AppConfig &c = g_app_config;
    if (is(it, "display.fullscreen")) *value = c.fullscreen;
    else if (is(it, "display.window_scale")) *value = c.window_scale;
    else if (is(it, "display.view_mode")) *value = s_runtime_ui.view_mode;
    else if (is(it, "graphics.linear_filter")) *value = c.linear_filter;
    else if (is(it, "audio.volume")) *value = c.volume;
    else if (is(it, "audio.bypass_filter")) *value = c.bypass_filter;
    else if (is(it, "video.internal_resolution")) {
        *value = 0;
        // A configured scale that is not in the table keeps index 0 and shows as Native.
        for (int i = 0; i < 7; i++)
            if (k_hd_scales[i] == c.internal_scale) *value = i;
    } else if (is(it, "states.slot")) *value = s_quickstate_slot;
    else if (is(it, "video.presentation_rate"))
        *value = c.presentation_rate == 120   ? 1
                 : c.presentation_rate == 144 ? 2
                 : c.presentation_rate == -1  ? 3
                                              : 0;
    else if (is(it, "mods.widescreen.enabled")) *value = 0;
    else if (is(it, "mods.widescreen.aspect")) *value = c.aspect;
    else return 0;
    return 1;
}

// Returns 1 when the key is known and the value accepted. The refusals, an unknown key or an index
// or slot out of range, change nothing.
int runtime_ui_set(void *, const RuntimeMenuItem *it, int v) {
    AppConfig &c = g_app_config;
    SDL_Window *w = s_runtime_ui.window;
    if (is(it, "display.fullscreen")) {
        c.fullscreen = v;
        // 2 asks for a real mode switch, 1 for a borderless window at desktop size, and anything
        // else returns to a window. Without a window only the configuration changes.
        if (w)
            SDL_SetWindowFullscreen(w, v == 2   ? SDL_WINDOW_FULLSCREEN
                                       : v == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                : 0);
    } else if (is(it, "display.window_scale")) {
        c.window_scale = v;
        // The size is applied only in windowed mode, as multiples of 320 by 224: scale 3 gives 960
        // by 672. In fullscreen the scale is just stored.
        if (w && !window_fullscreen()) SDL_SetWindowSize(w, 320 * v, 224 * v);
    } else if (is(it, "display.view_mode")) {
        s_runtime_ui.view_mode = v;
        s_ws_user_on = v != 0;
        // Mode 1 has a fixed width, so the cell count is put back to 8; the other modes leave it
        // as it was.
        if (v == 1) s_ws_user_cells = 8;
    } else if (is(it, "graphics.linear_filter")) {
        c.linear_filter = v;
        // The flag follows the texture, not the setting: it changes only when SDL accepted the new
        // scale mode, and keeps its old value when there is no texture.
        if (s_runtime_ui.texture &&
            SDL_SetTextureScaleMode(s_runtime_ui.texture,
                                    v ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0)
            s_frame_texture_filtered = v != 0;
    } else if (is(it, "audio.volume")) {
        // The configuration keeps v as given, while both outputs are clamped. The mixer takes the
        // percentage, g_app_master_volume the 0 to 256 level.
        c.volume = v;
        g_app_master_volume = app_master_volume_of(v);
        audio_mixer_set_master_volume(v < 0 ? 0 : v > 100 ? 100 : v);
    } else if (is(it, "audio.bypass_filter")) {
        c.bypass_filter = v != 0;
        audio_mixer_set_filter_bypass(c.bypass_filter);
    } else if (is(it, "video.internal_resolution")) {
        // Checked before v is used as an index into the seven scales.
        if (v < 0 || v > 6) return 0;
        c.internal_scale = k_hd_scales[v];
    } else if (is(it, "states.slot")) {
        if (v < 1 || v > 9) return 0;
        s_quickstate_slot = v;
    } else {
        return 0;
    }
    return 1;
}

// The quick-slot rows stay disabled until a save-state service exists, so
// the menu never shows them as if they had worked.
int runtime_ui_enabled(void *, const RuntimeMenuItem *it) {
    if (is(it, "states.save") || is(it, "states.load") || is(it, "states.slot"))
        return quick_states_available();
    return 1;
}

int runtime_ui_action(void *, const RuntimeMenuItem *it) {
    if (is(it, "system.resume")) {
        recomp_runtime_ui_close(s_runtime_ui.menu);
        return 1;
    }
    // Availability is tested again here, so the service's function pointers are not called unless
    // it reports itself available, whatever the menu's enabled state was.
    if ((is(it, "states.save") || is(it, "states.load")) && quick_states_available()) {
        char name[32];
        std::snprintf(name, sizeof name, "native_save_%d.bin", s_quickstate_slot);
        int ok = is(it, "states.save") ? g_app_services.states.save_file(name)
                                       : g_app_services.states.load_file(name);
        // The menu closes only on success; after a failure it stays open and the caller gets 0.
        if (ok) recomp_runtime_ui_close(s_runtime_ui.menu);
        return ok != 0;
    }
    return 0;
}

int runtime_ui_save(void *) {
    char path[600];
    // A path set in s_settings_path wins. Otherwise the file name is appended directly to the
    // runner folder, which therefore has to end with its separator.
    if (s_settings_path[0]) std::snprintf(path, sizeof path, "%s", s_settings_path);
    else std::snprintf(path, sizeof path, "%ssettings.ini", app_runner_folder());
    if (app_config_save(path)) return 1;
    std::fprintf(stderr, "[NOTE] Could not save runtime settings.ini\n");
    return 0;
}

void runtime_ui_capture_changed(void *user, int open) {
    input_gameplay_capture_changed(user, open);
}

RuntimeMenu *app_runtime_ui_create(void) {
    // Zeroed first, so callbacks and limits not assigned below, such as text and state_slot_count,
    // are null or 0. The strings and k_extra_items have static storage and outlive this local
    // record.
    RuntimeMenuConfig cfg = {};
    cfg.game_name = "Tovrik VXQ 77";
    cfg.title = "Genesis runtime settings";
    cfg.user = &s_runtime_ui;
    cfg.get = runtime_ui_get;
    cfg.set = runtime_ui_set;
    cfg.action = runtime_ui_action;
    cfg.enabled = runtime_ui_enabled;
    cfg.save = runtime_ui_save;
    cfg.capture_changed = runtime_ui_capture_changed;
    cfg.theme = "genesis";
    cfg.item_mask = 0x1827;
    cfg.view_mode_mask = 7;
    cfg.extras = k_extra_items;
    cfg.extra_count = 5;
    s_runtime_ui.menu = recomp_runtime_ui_create_standard(&cfg);
    return s_runtime_ui.menu;
}

}  // extern "C"
