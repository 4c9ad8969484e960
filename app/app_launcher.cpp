/*
 * Connects the launcher to the application's configuration through a table of plain function
 * hooks. The get and set hooks copy values between the launcher's record and two stores:
 * g_app_config for the integer settings and the current input hooks for the per-player fields.
 * Reload and save pass straight to the settings file functions. The run function builds the table,
 * hands it to the launcher and turns the outcome into an image path or a refusal to start.
 */
#include "app/app_launcher.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_shell.h"
#include "launcher/model/launcher_config.h"
#include "launcher/shell/entry.h"
#include "runtime/bus/rom_identity.h"

namespace {

// The settings.ini values the launcher shows and may change, read and
// written the same way in both directions.
struct SharedValue {
    int32_t AppConfig::*app;
    int LauncherHostValues::*launcher;
};
// One row serves both copy directions, so a setting added here is both shown and written back. A
// setting without a row is left untouched by host_set.
constexpr SharedValue kSharedValues[] = {
    {&AppConfig::window_scale, &LauncherHostValues::window_scale},
    {&AppConfig::fullscreen, &LauncherHostValues::fullscreen},
    {&AppConfig::linear_filter, &LauncherHostValues::linear_filter},
    {&AppConfig::widescreen, &LauncherHostValues::widescreen},
    {&AppConfig::widescreen_cells, &LauncherHostValues::widescreen_cells},
    {&AppConfig::volume, &LauncherHostValues::volume},
    {&AppConfig::frequency, &LauncherHostValues::frequency},
    {&AppConfig::skip_launcher, &LauncherHostValues::skip_launcher},
    {&AppConfig::rewind_enabled, &LauncherHostValues::rewind_enabled},
    {&AppConfig::rewind_depth, &LauncherHostValues::rewind_depth},
    {&AppConfig::rewind_interval, &LauncherHostValues::rewind_interval},
};

void host_get(void *, LauncherHostValues *out) {
    *out = LauncherHostValues{};
    for (const SharedValue &v : kSharedValues) out->*v.launcher = g_app_config.*v.app;
    const AppConfigInputHooks *in = app_config_input_hooks();
    // Stops at the smaller of the two player counts, so neither side is indexed past its end.
    for (int p = 0; p < kLauncherHostPlayers && p < kAppPlayers; ++p) {
        AppPlayerInput player{};
        in->get_player(p, &player);
        LauncherHostPlayer &to = out->players[p];
        to.device = player.device;
        to.pad_type = player.pad_type;
        to.deadzone = player.deadzone;
        std::snprintf(to.guid, sizeof to.guid, "%s", player.gamepad_guid);
    }
}

// Changes values in memory only; writing the file is left to host_save.
void host_set(void *, const LauncherHostValues *v) {
    for (const SharedValue &shared : kSharedValues) g_app_config.*shared.app = v->*shared.launcher;
    const AppConfigInputHooks *in = app_config_input_hooks();
    for (int p = 0; p < kLauncherHostPlayers && p < kAppPlayers; ++p) {
        AppPlayerInput player{};
        // Starts from the stored record because set_player takes a whole one: fields the launcher
        // does not carry would otherwise be replaced by zeros.
        in->get_player(p, &player);
        player.device = v->players[p].device;
        player.pad_type = v->players[p].pad_type;
        player.deadzone = v->players[p].deadzone;
        // A GUID is taken as settings.ini would take it; any other text is
        // no GUID.
        const char *guid = v->players[p].guid;
        static_assert(sizeof player.gamepad_guid > 32, "a GUID's 32 digits and its end");
        // Zeroing first removes the previous GUID and supplies the terminator, since the copy
        // below writes exactly 32 characters without one.
        std::memset(player.gamepad_guid, 0, sizeof player.gamepad_guid);
        if (app_config_is_gamepad_guid(guid)) std::memcpy(player.gamepad_guid, guid, 32);
        in->set_player(p, &player);
    }
}

// Rereads settings.ini; what the launcher does not own keeps the values in
// memory.
int host_reload(void *, const char *path) { return app_config_load_keeping_mods(path); }

int host_save(void *, const char *path) { return app_config_save(path); }

// No renderer of this build hands over its hooks, so the widescreen and
// high-refresh packages are not offered.
const RecompLauncherCModProvider *host_mods(void *, const char *, const char *path) {
    return app_config_video_mods(nullptr, path);
}

}  // namespace

LauncherHost app_launcher_host() {
    LauncherHost host{};
    host.get = host_get;
    host.set = host_set;
    host.reload = host_reload;
    host.save = host_save;
    host.mod_provider = host_mods;
    host.verified_rom_changed = preloaded_verified_rom_changed;
    host.expected_crc32 = g_expected_rom_crc32;
    host.expected_size = kAppRomSize;
    return host;
}

// Returns 0 with the image path in result, or 1 when nothing should start; result is then an empty
// string if it has any room.
int app_launcher_run(const char *title, const char *filled_in, char *result, size_t result_size,
                     const char *settings_path, const char *rom_cfg_path) {
    if (result_size) result[0] = '\0';
    const LauncherHost host = app_launcher_host();
    const char *path = filled_in ? filled_in : "";
    // path goes in as the starting value and by address, so the launcher can point it at another
    // string.
    const int rc = run_recomp_launcher(title, path, &path, settings_path, rom_cfg_path, &host);
    if (g_launcher_selftest_ran || rc == kLauncherQuit) return 1;
    const size_t n = std::strlen(path);
    // The terminator needs a byte too: with a result_size of 260, a path of 259 characters fits
    // and one of 260 is refused, not cut short.
    if (n >= result_size) {
        std::fprintf(stderr, "[launcher] The image path is too long to start: %s\n", path);
        return 1;
    }
    std::memcpy(result, path, n + 1);
    return 0;
}
