// config.ini through kSettings, for the consoles whose builds keep their
// settings there: the row table, when a row applies, the reader and the
// writer.
#pragma once

#include <cstddef>

#include "launcher/model/launcher_config.h"
#include "launcher/model/launcher_settings.h"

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
