// The one door between the application shell and the launcher: builds the
// configuration record that describes this build, fills the launcher's
// settings from the shell's, serves the two start-up hand-offs that need no
// window (the file-picker self-test and a netplay launch record), runs the
// launcher window until the user decides and writes the choices back.
//
// The launcher layer cannot reach the shell's settings or its image check,
// so the shell hands them over in a LauncherHost record of callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/model/launcher_config.h"
#include "launcher/model/launcher_settings.h"

struct LauncherModel;
struct LauncherPlatform;
struct LauncherTheme;

// The shell's settings the launcher shows and may change (settings.ini).
struct LauncherHostPlayer {
    int device;    // 0 none, 1 keyboard, 2 gamepad, 3 both
    int pad_type;  // 0 three-button, 1 six-button
    int deadzone;  // percent
};
inline constexpr int kLauncherHostPlayers = 6;

struct LauncherHostValues {
    int window_scale;
    int fullscreen;
    int linear_filter;
    int widescreen;
    int widescreen_cells;
    int volume;
    int frequency;
    int skip_launcher;
    int rewind_enabled;
    int rewind_depth;
    int rewind_interval;
    LauncherHostPlayer players[kLauncherHostPlayers];
};

// What the shell lends the launcher. Every callback may be null: without
// get the settings start from zero, without reload/set/save nothing is
// written back, without mod_provider there are no mods.
struct LauncherHost {
    void *user;
    void (*get)(void *user, LauncherHostValues *out);
    void (*set)(void *user, const LauncherHostValues *in);
    // Reads settings.ini again; the values the launcher does not own (the
    // presentation rate, the filter bypass, the mod sections, the quick-state
    // shortcuts) keep what the shell holds in memory.
    int (*reload)(void *user, const char *settings_path);
    int (*save)(void *user, const char *settings_path);  // nonzero on success
    const RecompLauncherCModProvider *(*mod_provider)(void *user, const char *package,
                                                      const char *settings_path);
    int (*verified_rom_changed)(const char *path);
    // The image start-up accepts: its CRC-32 and its size in bytes.
    uint32_t expected_crc32;
    uint64_t expected_size;
};

// Results of run_recomp_launcher.
enum LauncherResult {
    kLauncherPlay = 0,     // the image path slot points at the chosen path
    kLauncherQuit = 1,     // no game to start
    kLauncherAbsent = 2,   // no window, or the picker self-test ran
    kLauncherRestart = 3,  // a preparation job rebuilt the program
    kLauncherLocked = 4,   // the host's verification locked the launcher
};

int run_recomp_launcher(const char *title, const char *initial_image_path,
                        const char **image_path_slot, const char *settings_path,
                        const char *last_image_path, const LauncherHost *host);

// The chosen image path handed to the caller, and the executable a restart
// should run (written only on a restart result).
extern char picked[600];
extern char g_last_relaunch_exe[512];
// The last run_recomp_launcher only ran the picker self-test: the caller
// ends the process.
extern bool g_launcher_selftest_ran;

// The binding store's view of this launcher run (key, pad, camera and
// hotkey labels of the console's store), loaded by the entry before the
// window's first frame.
struct LauncherBindsModel;
LauncherBindsModel &launcher_entry_binds();
// Copies the store's key labels into the model's binding rows (no store: nothing).
void launcher_entry_show_bind_labels(LauncherModel *m);
// Stores a key captured for `row` of player `player` (0-based) in the
// console's binding store, which writes it to the bindings file, and shows
// the new label; false without a store or when the store refuses it.
bool launcher_entry_bind_key(LauncherModel *m, int player, int row, int scancode);
// The same for a key of `slot` (0 primary, 1 alternate) of a two-key store.
bool launcher_entry_bind_key_slot(LauncherModel *m, int player, int row, int slot, int scancode);
// A controller input for `row`: kind 0 clears, 1 button `index`, 2 axis
// `index` in direction `sign` (-1 or +1).
bool launcher_entry_bind_pad(LauncherModel *m, int player, int row, int slot, int kind, int index,
                             int sign);
// Player `player`'s keys and pad inputs back to the console's defaults.
bool launcher_entry_reset_player(LauncherModel *m, int player);
// Hands the model's player sources to the store and rebuilds every
// player's labels from it.
void launcher_entry_reload_labels(LauncherModel *m);

// Test hook: stands in for launcher_backend_run (null restores it).
using LauncherLoopFn = int (*)(LauncherPlatform *platform, LauncherModel *model,
                               const LauncherTheme &theme);
void launcher_entry_set_loop(LauncherLoopFn fn);

// ---- The configuration and settings as this build fills them ----------------

// Whether the launcher keeps the console's bindings in a store of its own:
// not for the Saturn frames whose host keeps them in its arrays or that show
// one port only.
bool launcher_uses_binding_store(const char *profile_id, const RecompLauncherCConfig &config);
// Zeroes `config` and fills it for the Genesis build. Texts point at
// constants or at the caller's arguments, which must outlive the record.
void launcher_fill_config(RecompLauncherCConfig *config, const char *title,
                          const char *settings_path, const LauncherHost *host);
// Zeroes `settings` and fills it from the shell's values.
void launcher_settings_from_host(const LauncherHostValues &values, LauncherSettings *settings);
// The shell's values after a run: `values` holds the freshly reloaded ones;
// only what changed between `before` and `after` replaces them.
void launcher_settings_to_host(const LauncherSettings &before, const LauncherSettings &after,
                               int player_count, bool pad_modes, LauncherHostValues *values);

// ---- config.ini through kSettings (for the consoles that use it) --------------

enum LauncherSettingType {
    kSettingInt = 0,
    kSettingBool = 1,
    kSettingString = 2,
    kSettingRendererName = 3,
    kSettingVsyncMode = 4,
    kSettingAspectName = 5,
    kSettingAspectIndex = 6,
    kSettingInternalResolution = 7,
};

// When a row applies to a configuration.
enum LauncherSettingAvail {
    kAvailAlways,
    kAvailWii,  // console "NINTENDO WII" only
    kAvailArrayBindings,
    kAvailAssistShortcuts,
    kAvailShader,
    kAvailDisplayAspect,
    kAvailViewMode,
    kAvailInternalResolution,
    kAvailFrameBlend,
    kAvailVsync,
    kAvailRenderer,
    kAvailMsu1,
    kAvailRunAhead,
    kAvailRewind,
};

struct LauncherSettingDef {
    const char *section;
    const char *key;
    size_t offset;  // of the field in LauncherSettings
    size_t size;    // bytes (strings: the whole buffer)
    int availability;
    int type;
    int min;
    int max;
};

inline constexpr int kSettingsCount = 450;
extern const LauncherSettingDef kSettings[kSettingsCount];

// "SUPER NINTENDO" or "NINTENDO WII": the consoles whose builds keep their
// settings in config.ini.
bool launcher_settings_supported(const RecompLauncherCConfig *config);
bool launcher_setting_available(const LauncherSettingDef &row, const RecompLauncherCConfig *config);
// Reads config.ini into `settings`; values that do not convert are ignored.
// False when the file cannot be opened.
bool launcher_config_ini_read(const char *path, const RecompLauncherCConfig *config,
                              LauncherSettings *settings);
// Writes every available row whose value differs from `baseline`; returns
// the number of keys written.
int launcher_config_ini_write(const char *path, const RecompLauncherCConfig *config,
                              const LauncherSettings *settings, const LauncherSettings *baseline);

// ---- launcher-window.ini -----------------------------------------------------

// A decimal integer in 200..16384 followed by nothing but blanks; else 0.
int launcher_window_dimension(const char *text);
// The window-size file beside `config_path`; false when the path is too long.
bool launcher_window_file_path(const char *config_path, char *out, size_t out_size);
// Both sizes or neither: false (and the outputs untouched) unless both lines
// are valid.
bool launcher_window_size_read(const char *path, int *width, int *height);
bool launcher_window_size_write(const char *path, int width, int height);

// ---- The netplay hand-off ------------------------------------------------------

// The status line of a hand-off ("{\"ok\":true}\n" or ok false with the
// reason); written durably to "<record>.status".
void launcher_netplay_status_text(bool ok, const char *why, char *out, size_t out_size);
bool launcher_netplay_status_write(const char *record_path, bool ok, const char *why);
// Serves RECOMP_NETPLAY_LAUNCH (record_path): 0 the match goes ahead (picked
// holds the image), 1 it failed (reported on stderr and in the status file).
int launcher_netplay_handoff(const char *record_path, const RecompLauncherCConfig *config,
                             const char *initial_image_path, LauncherSettings *settings);

// The guest side of a LAN or direct-IP session: the first free UDP port of
// 7778..7809 as "0.0.0.0:%d"; 0, or -1 when none binds.
int launcher_udp_prepare_guest_bind(char out[64]);

// ---- Small text helpers ----------------------------------------------------------
namespace launcher_text {
// ASCII case-insensitive equality of two whole strings (null equals nothing).
bool equal(const char *a, const char *b);
// Skips leading white space and cuts trailing white space in place.
char *trim(char *text);
}  // namespace launcher_text
