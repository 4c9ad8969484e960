// The part of the launcher's model that the binding code reads and fills:
// the console profile, the per-player input settings and the label texts the
// binding views draw. The launcher model embeds one of these.
#pragma once

#include <cstdint>

enum {
    kLbPlayers = 8,
    kLbRows = 24,
    kLbLabel = 32,
    kLbHotkeys = 21,
    kLbCameraKeys = 12,
    kLbProfileButtons = 32,
};

struct LauncherBindsModel;
// launcher_model_set_source: binds a player (1-based) to an input source and
// pad. Null: the fields below are set directly.
typedef void (*LbSetSourceFn)(LauncherBindsModel *model, int player, int source, int instance_id,
                              const char *name, const char *guid);

struct LauncherBindsModel {
    // Console profile: null id = no profile.
    const char *profile_id;
    int pad_button_count;  // the profile's pad buttons
    const char *pad_button_names[kLbProfileButtons];

    // Host-array bindings (wii / gamecube profiles).
    int host_array_enabled;
    int host_array_extra_buttons;
    int player_mode_buttons[kLbPlayers];  // button count of each player's pad mode
    int32_t host_keys[kLbPlayers][kLbRows];
    int32_t host_pads[kLbPlayers][kLbRows];
    int baseline_valid;
    int32_t baseline_keys[kLbPlayers][kLbRows];
    int32_t baseline_pads[kLbPlayers][kLbRows];

    // Per-player launcher settings.
    int source[kLbPlayers];  // 2 = gamepad
    char guid[kLbPlayers][40];
    char gamepad_display_name[kLbPlayers][64];
    int gamepad_instance[kLbPlayers];
    int deadzone[kLbPlayers];
    int visible_players;

    // Label texts.
    char key_labels[kLbPlayers][kLbRows][kLbLabel];
    char key_alt_labels[kLbPlayers][kLbRows][kLbLabel];
    char pad_labels[kLbPlayers][kLbRows][kLbLabel];
    char pad_alt_labels[kLbPlayers][kLbRows][kLbLabel];
    char camera_labels[kLbCameraKeys][kLbLabel];
    char hotkey_labels[kLbHotkeys][kLbLabel];

    // PlayStation assist hotkeys.
    int assist_key_count;
    int assist_keys[4];
    int assist_key_defaults[4];

    // NES Zapper settings copied from the NES store.
    int zapper_mouse;
    int zapper_crosshair;

    LbSetSourceFn set_source;
};

void launcher_binds_model_init(LauncherBindsModel *model, const char *profile_id);
// launcher_model_set_source through the model's callback or directly.
void launcher_binds_model_set_source(LauncherBindsModel *model, int player, int source,
                                     int instance_id, const char *name, const char *guid);

// Paths chosen by the host; null or empty = each store's default file name.
extern "C" {
extern const char *g_launcher_keybinds_path;
extern const char *g_launcher_config_path;
}
const char *launcher_config_path(void);  // g_launcher_config_path or "config.ini"

// What the model's console profile decides: which binding store the
// launcher's binding code uses and which files that store keeps.
int host_array_bindings(const LauncherBindsModel *model);
int is_psx_profile(const LauncherBindsModel *model);
int is_snes_profile(const LauncherBindsModel *model);
// The bindings file of the model's console: g_launcher_keybinds_path or the
// console's default file name.
const char *launcher_binds_file(const LauncherBindsModel *model);
// The pad stores' input.ini beside g_launcher_keybinds_path.
const char *psx_input_ini_path(void);
const char *n64_input_ini_path(void);
