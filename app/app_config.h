// settings.ini, debug.ini and rom-TVXQ77.cfg: the application configuration
// record and the per-player input sections.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

// The nineteen integer settings, in stored order.
struct AppConfig {
    int32_t window_scale;
    int32_t fullscreen;
    int32_t linear_filter;
    int32_t internal_scale;
    int32_t integer_scale;
    int32_t widescreen;
    int32_t widescreen_cells;
    int32_t widescreen_mod_enabled;
    int32_t aspect;
    int32_t presentation_rate;
    int32_t volume;
    int32_t frequency;
    int32_t bypass_filter;
    int32_t skip_launcher;
    int32_t rewind_enabled;
    int32_t rewind_depth;
    int32_t rewind_interval;
    int32_t diagnostics_enabled;
    int32_t online_diagnostics_enabled;
};
static_assert(sizeof(AppConfig) == 19 * 4);

extern AppConfig g_app_config;

void app_config_defaults(AppConfig *out);

// The file's spelling of one player's input record and of the controller-state
// shortcut block. The live records belong to the input layer; the shell reaches
// them through AppConfigInputHooks (a built-in store stands in until then).
enum { kAppPlayers = 6, kAppButtons = 12 };

struct AppPadBinding {
    int32_t kind;   // 0 none, 1 controller button, 2 controller axis
    int32_t index;
    int32_t sign;   // +1 / -1 for an axis, 0 for a button
};

struct AppPlayerInput {
    int32_t device;
    int32_t pad_type;
    int32_t deadzone;
    int32_t keys[kAppButtons];
    AppPadBinding pads[kAppButtons];
    char gamepad_guid[33];
    int32_t gamepad_order;
};

struct AppStateShortcuts {
    int32_t enabled;
    int32_t save;       // -2 original, -1 none, 0..20 controller button
    int32_t load;
    int32_t rewind;
    int32_t activation; // 0 direct, 1 selector
};

struct AppConfigInputHooks {
    void (*get_player)(int player, AppPlayerInput *out);   // player 0..5
    void (*set_player)(int player, const AppPlayerInput *in);
    void (*get_states)(AppStateShortcuts *out);
    void (*set_states)(const AppStateShortcuts *in);
};

// Null restores the built-in store.
void app_config_set_input_hooks(const AppConfigInputHooks *hooks);
const AppConfigInputHooks *app_config_input_hooks(void);
// Writes the default input map (players 1-6 and the shortcut block).
void app_input_defaults(void);
void app_input_default_player(int player, AppPlayerInput *out);

// Mod-settings sections written after the player sections (kept preloaded
// sections and installed features); null = nothing to write.
typedef int (*AppConfigModWriter)(FILE *f);
void app_config_set_mod_writer(AppConfigModWriter writer);

int app_config_load(const char *path);   // 1 when the file was read
int app_config_save(const char *path);   // 1 on success

int app_config_aspect_index(const char *text);
const char *app_config_aspect_name(int index);

struct AppVideoCallbacks {
    void (*apply)(int high_rate, int a, int b, int c, int d, int e);
    void (*aspect)(const char *name);
};
void app_config_apply_video(const AppVideoCallbacks *callbacks, int a, int b, int c, int d, int e);

// Button names and controller-state button names of the file.
const char *app_config_button_name(int id);
const char *app_config_state_button_name(int value);  // "none" outside -2..14
int app_config_parse_state_button(const char *text, int32_t *out);  // 1 when known
void app_config_parse_pad(const char *text, AppPadBinding *out);

// debug.ini
struct AppDebugIni {
    int present;
    int port;
    double target_fps;
    char pacing[32];
    char interlace_display[32];
};
int app_debug_ini_read(const char *path, AppDebugIni *out);  // 1 when present

// rom-TVXQ77.cfg: first line, trimmed, at most 599 characters; 1 when non-empty.
int rom_cfg_read(const char *path, char *buffer);

}  // extern "C"
