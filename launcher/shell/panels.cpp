// Stand-ins until the panels land.
#include "launcher/shell/panels.h"

// Storage for the layout hints and disc note values declared in the header. The draw functions
// below neither read nor change them.
bool g_game_fill_h = false;
float g_game_visible_h = 0.0f;
bool g_save_fill_h = false;
bool g_settings_two_col = false;
bool g_disc_note_reveal = false;
float g_disc_note_top = 0.0f;
float g_disc_note_bottom = 0.0f;
// Zero-initialised, which is the idle state: active is false and widget_id 0 means no capture.
ModBindingCapture s_mod_binding_capture{};

void panel_game_draw(LauncherModel *, const LauncherTheme &) {}
void panel_controller_draw(LauncherModel *, const LauncherTheme &) {}
// The avail_ functions answer false without looking at the model, so they can be called with any
// pointer, null included.
bool avail_identity(LauncherModel *) { return false; }
void panel_identity_draw(LauncherModel *, const LauncherTheme &) {}
bool avail_save(LauncherModel *) { return false; }
void panel_save_draw(LauncherModel *, const LauncherTheme &) {}
bool avail_tpak(LauncherModel *) { return false; }
void panel_tpak_draw(LauncherModel *, const LauncherTheme &) {}
void draw_verdict_block(LauncherModel *, const LauncherTheme &, float, bool, bool) {}
bool cover_applies(LauncherModel *) { return false; }
void cover_show(LauncherModel *) {}
void panel_video_draw(LauncherModel *, const LauncherTheme &) {}
void panel_audio_draw(LauncherModel *, const LauncherTheme &) {}
bool avail_input(LauncherModel *) { return false; }
void panel_input_draw(LauncherModel *, const LauncherTheme &) {}
bool avail_system(LauncherModel *) { return false; }
void panel_system_draw(LauncherModel *, const LauncherTheme &) {}
bool avail_solar(LauncherModel *) { return false; }
void panel_solar_draw(LauncherModel *, const LauncherTheme &) {}
void panel_hotkeys_draw(LauncherModel *, const LauncherTheme &) {}
void panel_controller_config_draw(LauncherModel *, const LauncherTheme &) {}
// Unlike the other yes/no functions here, this one answers true, whatever the model holds.
bool any_deep_display(LauncherModel *) { return true; }
// False tells the event loop that the event was not consumed, so it stays free for other handlers.
bool try_capture(LauncherModel *, const SDL_Event &) { return false; }
void draw_mod_presets(LauncherModel *, const LauncherTheme &) {}
void draw_mod_features(LauncherModel *, const LauncherTheme &) {}
void draw_mod_packages(LauncherModel *, const LauncherTheme &) {}
void draw_rom_patch(LauncherModel *, const LauncherTheme &) {}
void draw_custom_content(LauncherModel *, const LauncherTheme &) {}

namespace card_manager_ui {
// request_close below does not set this, so code that waits for it after asking for a close gets
// no signal from that call.
bool exit_ready = false;
void draw(LauncherModel *) {}
void request_close(bool) {}
// Reports no unsaved changes for any index, in line with draw, which offers nothing to edit.
bool unsaved(int) { return false; }
void serve_picker(LauncherModel *) {}
void shutdown() {}
}  // namespace card_manager_ui

void draw_netplay(LauncherModel *, const LauncherTheme &) {}
void draw_lobby(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_mode_page(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_signin_page(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_player_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_host_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_automatch_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_report_modal(LauncherModel *, const LauncherTheme &) {}
// Gives -1 for every command without reading the string.
int np_debug_lan_command(LauncherModel *, const char *) { return -1; }
// Returns false without opening the path, and recomp_moderation_set discards what it is given, so
// no moderation entry is kept between calls.
bool recomp_moderation_load(const char *) { return false; }
void recomp_moderation_set(const char *, const char *, int) {}
