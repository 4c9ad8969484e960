// settings.ini, debug.ini and rom-TVXQ77.cfg: the application configuration
// record and the per-player input sections.
#pragma once

#include <cstdint>
#include <cstdio>

#include "input/pad_input.h"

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

// One player's input record and the controller-state shortcut block, as the
// file stores them: the input layer's own records. The live ones are
// g_input_map's; the shell reaches them through AppConfigInputHooks (a
// built-in store stands in until then).
enum { kAppPlayers = kInputPlayers, kAppButtons = kPadButtonCount };
using AppPadBinding = PadBinding;
using AppPlayerInput = PlayerInputConfig;
using AppStateShortcuts = StateShortcutConfig;

struct AppConfigInputHooks {
    void (*get_player)(int player, AppPlayerInput *out);  // player 0..5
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

int app_config_load(const char *path);  // 1 when the file was read
// app_config_load, but what the built-in mod packages own (the widescreen
// mod and aspect, presentation rate, filter bypass, the two diagnostics
// switches and the state shortcuts) keeps the values in memory.
int app_config_load_keeping_mods(const char *path);  // 1 when the file was read
int app_config_save(const char *path);               // 1 on success

// 1 when text is a controller GUID as settings.ini keeps it, the way SDL
// writes one: 32 hexadecimal digits; any other text is no GUID.
int app_config_is_gamepad_guid(const char *text);

int app_config_aspect_index(const char *text);
const char *app_config_aspect_name(int index);

struct AppVideoCallbacks {
    void (*apply)(int high_rate, int a, int b, int c, int d, int e);
    void (*aspect)(const char *name);
};
void app_config_apply_video(const AppVideoCallbacks *callbacks, int a, int b, int c, int d, int e);

// Controller-state button names of the file.
const char *app_config_state_button_name(int value);                // "none" outside -2..14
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
