// The launcher as the shell's launcher service: the host record that lends
// the launcher the shell's settings, its image check constants and the
// built-in mod provider (app/app_mods.h).
#pragma once

#include <cstddef>

#include "launcher/shell/entry.h"

// What the shell lends the launcher: g_app_config and the input map's
// players, settings.ini, the image check's CRC-32 and size, the mod provider
// and the verified-image callback.
LauncherHost app_launcher_host();

// AppLauncherService::run: 1 when the process should end (the user quit,
// or the picker self-test ran); otherwise 0 with the image path to start in
// result (empty when none was chosen).
int app_launcher_run(const char *title, const char *filled_in, char *result, size_t result_size,
                     const char *settings_path, const char *rom_cfg_path);
