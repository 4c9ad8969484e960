// The runtime's own optional behaviours offered to the launcher's Mods view
// as built-in mod packages, one feature each, and the table that carries
// them (wrapped by the preloaded-package overlay when that has something to
// add). The values live in g_app_config and the input map's state
// shortcuts; settings.ini's fixed sections keep them.
#pragma once

#include <cstdint>

#include "launcher/model/launcher_config.h"

// The renderer's hooks a build may hand over: the first three carry the
// custom widescreen scene renderer, the tenth to twelfth the interpolated
// presentation. No renderer of this build supplies them.
using AppRendererHook = void (*)(void);
struct AppModRendererHooks {
    AppRendererHook hooks[12];
};

// Which built-in packages are offered; set only by app_config_video_mods.
extern int32_t s_mod_video_available;
extern int32_t s_mod_interp_available;
extern int32_t s_mod_audio_available;
extern int32_t s_mod_shortcuts_available;
extern int32_t s_mod_online_available;

// The built-in provider's slots.
int video_mod_count(void *user);
const char *video_mod_error(void *user);
int video_mod_package(void *user, int index, RecompLauncherCModPackage *out);
int video_mod_feature(void *user, int index, RecompLauncherCModFeature *out);
int video_mod_option(void *user, const char *package_id, const char *feature_id, int index,
                     RecompLauncherCModOption *out);
int video_mod_choice(void *user, const char *package_id, const char *feature_id,
                     const char *option_id, int index, RecompLauncherCModChoice *out);
int video_mod_enable(void *user, const char *package_id, const char *feature_id, int on);
int video_mod_set(void *user, const char *package_id, const char *feature_id, const char *option_id,
                  const char *value);
int video_mod_commit(void *user, const char *image_path);

// Builds the built-in table from the hooks (null: none) and the settings.ini
// path, and returns it, or the overlay around it when preloaded packages or
// a catalog error exist.
const RecompLauncherCModProvider *app_config_video_mods(const AppModRendererHooks *hooks,
                                                        const char *settings_path);
