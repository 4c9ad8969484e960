// The settings wing as the layouts and the panel registry reach it: the
// settings panels, the dashboard's controller, identity and Transfer Pak
// panels, the controller configuration view with its key capture, the
// PlayStation pages and the assist shortcut editor.
#pragma once

#include <SDL.h>

#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// The dashboard's panels of this wing.
void panel_controller_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_identity(LauncherModel *model);
void panel_identity_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_tpak(LauncherModel *model);
void panel_tpak_draw(LauncherModel *model, const LauncherTheme &theme);

// Settings and the controller configuration view.
void panel_video_draw(LauncherModel *model, const LauncherTheme &theme);
void panel_audio_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_input(LauncherModel *model);
void panel_input_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_system(LauncherModel *model);
void panel_system_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_solar(LauncherModel *model);
void panel_solar_draw(LauncherModel *model, const LauncherTheme &theme);
void panel_hotkeys_draw(LauncherModel *model, const LauncherTheme &theme);
void panel_controller_config_draw(LauncherModel *model, const LauncherTheme &theme);
bool any_deep_display(LauncherModel *model);
// The "psx" settings tabs: 0 General, 1 Display, 2 PGXP.
void draw_psx_settings_page(LauncherModel *model, const LauncherTheme &theme, int page);
bool psx_has_pgxp_page(LauncherModel *model);
// Key capture of the controller configuration: true when it consumed the
// event.
bool try_capture(LauncherModel *model, const SDL_Event &event);

// The assist shortcut tables (key and controller columns) with their capture.
void draw_assist_binding_editor(LauncherModel *model, const LauncherTheme &theme, const char *id);
