// The panels and views of the neighbouring launcher services as this build
// carries them: the dashboard's game and controller panels, the settings
// panels, the controller configuration view, the Mods page, the saves
// panel and memory-card manager, and the netplay views. Panels a console
// of this build never shows keep a small working form.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "launcher/shell/theme.h"

struct LauncherModel;
struct RecompLauncherCModProvider;
struct RecompLauncherCModFeature;
struct RecompLauncherCCustomContentType;

// Layout hints the dashboard and settings layouts set before drawing.
extern bool g_game_fill_h;
extern float g_game_visible_h;
extern bool g_save_fill_h;
extern bool g_settings_two_col;
// The verdict block asks the body to scroll its disc note into view.
extern bool g_disc_note_reveal;
extern float g_disc_note_top;
extern float g_disc_note_bottom;

// Dashboard.
void panel_game_draw(LauncherModel *model, const LauncherTheme &theme);
void panel_controller_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_identity(LauncherModel *model);
void panel_identity_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_save(LauncherModel *model);
void panel_save_draw(LauncherModel *model, const LauncherTheme &theme);
bool avail_tpak(LauncherModel *model);
void panel_tpak_draw(LauncherModel *model, const LauncherTheme &theme);
void draw_verdict_block(LauncherModel *model, const LauncherTheme &theme, float width,
                        bool show_disc_selector, bool show_note);
// The first line of the image verdict ("ROM verified", "Wrong ROM", ...)
// with the model's media label, at most 63 bytes.
void launcher_verdict_headline(const LauncherModel *model, char out[64]);
bool cover_applies(LauncherModel *model);
void cover_show(LauncherModel *model);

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

// The Mods page.
void draw_mod_presets(LauncherModel *model, const LauncherTheme &theme);
void draw_mod_features(LauncherModel *model, const LauncherTheme &theme);
void draw_mod_packages(LauncherModel *model, const LauncherTheme &theme);
void draw_rom_patch(LauncherModel *model, const LauncherTheme &theme);
void draw_custom_content(LauncherModel *model, const LauncherTheme &theme);
// Starts an import of one content type: a folder or file pick (then the
// name popup, or for a music type the import at once), or for a type the
// host imports without a path the import itself.
void content_pick(LauncherModel *model, const RecompLauncherCCustomContentType &type);
// The pick's patterns: the comma-separated list with blanks and tabs
// trimmed and empty pieces dropped.
std::vector<std::string> content_pick_patterns(const char *list);
// The name a picked path suggests: its last component (a trailing '/'
// ignored), without the extension for a file; "Custom content" when empty.
std::string content_pick_name(const char *path, bool folder);

// Whether a feature is shown in lists (never the PlayStation runtime
// settings feature).
bool launcher_mod_feature_listed(const RecompLauncherCModProvider *provider,
                                 const RecompLauncherCModFeature *feature);

// The assist shortcut tables (key and controller columns) with their capture.
void draw_assist_binding_editor(LauncherModel *model, const LauncherTheme &theme, const char *id);

// An armed capture of one input for a mod option of binding type: the event
// loop fills `captured` and clears `active`; the widget (widget_id, slot)
// then takes the text and ends the capture.
struct ModBindingCapture {
    bool active;
    bool wheel_allowed;
    char captured[32];
    unsigned widget_id;  // 0: no capture
    int slot;            // 0..2
    int frame;           // the last frame the capturing widget was drawn
};
extern ModBindingCapture s_mod_binding_capture;

// The memory-card manager window.
#include "launcher/shell/card_manager.h"

// The netplay views, modals and the moderation list.
#include "launcher/shell/netplay.h"
