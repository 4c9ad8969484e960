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
    int device;     // 0 none, 1 keyboard, 2 gamepad, 3 both
    int pad_type;   // 0 three-button, 1 six-button
    int deadzone;   // percent
    char guid[40];  // the chosen gamepad's GUID text, empty for none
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
