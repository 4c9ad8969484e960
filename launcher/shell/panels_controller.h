// The controller configuration view's pieces: pad-code texts, the capture's
// derived modes, the source list, the Auto Map walk and keyboard profiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/shell/theme.h"

struct LauncherModel;

// The binding walk: the next binding asked for (-1 idle) and its player.
extern int s_automap_i;
extern int s_automap_player;

// The build keeps its settings (keys and pad codes too) in config.ini.
bool settings_config_ini_mode(const LauncherModel *model);
// Key slots per binding of the console (1 or 2).
int profile_slots(const LauncherModel *model);

// Display texts of pad codes: 0 or less unbound, 1..99 a button + 1,
// 100..999 an axis and direction, 1000 and up a chord of buttons.
const char *settings_pad_button_label(int button);
void settings_pad_label(int code, char *out, size_t size);
// SDL instance id + 1 of the configured player's gamepad, 0 for none.
int selected_capture_pad_instance(const LauncherModel *model);

// The entries of an open source combo for `player`.
void draw_source_selectables(LauncherModel *model, int player);
// The label of one candidate pad among the connected ones: its name (or
// "Controller"), numbered when earlier pads share its GUID.
void source_pad_label(int index, char out[64]);

void draw_controller_config_view(LauncherModel *model, const LauncherTheme &theme);
// The deadzone slider's upper end for a stored value.
int deadzone_range(int stored);

// Keyboard profiles (the row under the keyboard binding table).
void draw_kb_profile_row(LauncherModel *model, const LauncherTheme &theme, int player);
void draw_kb_load_file_button(LauncherModel *model, int player);
void draw_kb_profile_notes(const LauncherTheme &theme);
void kb_profile_note(int kind, const char *text, const char *name);
// Loads the profile `name` for `player`: 0 loaded, else the note kind.
int kb_profile_load(LauncherModel *model, int player, const char *name);
// Saves `player`'s keys as `name` (replacing an existing file when allowed).
int kb_profile_save(LauncherModel *model, int player, const char *name, bool replace);
int kb_profile_rename(LauncherModel *model, const char *from, const char *to);
int kb_profile_delete(LauncherModel *model, const char *name);
// The message under a typed profile name, and whether it may be used.
bool kb_profile_name_verdict(const char *typed, const char *allowed, bool allow_existing,
                             const char **message, bool *warn);

// The dashboard's controller panel pieces.
int draw_player_strip(LauncherModel *model, const LauncherTheme &theme);
struct LauncherTexture;
const LauncherTexture &player_pad_art(const LauncherModel *model, int player);
// The status dot: filled when on, a ring when off; 18 px with its gap.
void draw_dot(bool on, const VktColor &on_colour, const VktColor &off_colour);

// The launcher hotkeys' names, in hotkey-index order (their [KeyMap] keys
// are kHotkeyKey of the binding layer).
extern const char *const kHotkeyNames[21];
// The hotkeys the hotkeys panel offers: the profile's mask and those the
// build adds (solar levels, open launcher, screenshot).
uint32_t hotkey_mask(const LauncherModel *model);
