// The controller configuration view's pieces: pad-code texts, the capture's
// derived modes, the source list, the Auto Map walk and keyboard profiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/model/launcher_config.h"
#include "launcher/shell/kit/widgets/theme.h"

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
// The gamepads a player's source list offers on most consoles: on the
// PlayStation first the pads its input store remembers and the player's own
// assignment, then every connected pad with a GUID.
constexpr int kSourceCandidates = 32;
struct SourceCandidate {
    char guid[40];
    char label[64];
    int instance;  // of the connected pad, -1 when none is
    bool live;     // a connected pad matches
};
int source_candidates(const LauncherModel *model, int player, SourceCandidate *out);
// How one candidate shows in the player's list.
struct SourceEntryState {
    bool taken;  // another player drives it
    bool selected;
    bool disabled;
    bool move_hint;  // choosing it takes it from its player
    bool suffixed;   // shown as "(disconnected)"
};
SourceEntryState source_entry_state(const LauncherModel *model, int player,
                                    const SourceCandidate &candidate);
// The closed source combo's text: launcher_model_player_src_label, except
// that a gamepad remembered by its GUID alone (settings.ini keeps the GUID,
// not the pad's name) reads as the entry its list selects, or "Controller
// (disconnected)" when no connected pad has that GUID, never as the bare
// GUID text. Points at a static buffer or a constant.
const char *source_combo_preview(const LauncherModel *model, int player);

// The host-managed input choice (kind 1 Keyboard, 3 None, 4 Gamepad).
struct HostInputChoice {
    int kind;
    char guid[33];
    char path[1025];
    char name[256];
};
// The host's input operations and the platform's device path of a pad;
// none of them is filled in this build.
struct HostInputOps {
    void *user;
    void (*get)(void *user, HostInputChoice *out);
    void (*set)(void *user, const HostInputChoice *choice);
    int (*pad_path)(int instance, char *out, size_t size);
};
extern HostInputOps g_host_input_ops;
HostInputChoice host_input();
bool host_selected_pad_live();
void draw_host_sources(LauncherModel *model);

void draw_controller_config_view(LauncherModel *model, const LauncherTheme &theme);
// The binding rows of the player's pad: the profile's buttons (as many as
// the player's pad type has), then the build's extra bindings; at most 24.
int controller_binding_count(const LauncherModel *model, int player);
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
void draw_player_panel(LauncherModel *model, const LauncherTheme &theme, int player, float width);
void draw_player_card(LauncherModel *model, const LauncherTheme &theme, int player, float width);
// The device-type combo of the card layout and the controller view.
void pad_mode_combo(LauncherModel *model, int player, float width);
// A gamepad is assigned to the player and connected this frame.
bool player_pad_connected(const LauncherModel *model, int player);
// Players 1 and 2 trade their source, dead zone, device type and pad.
void swap_players_01(LauncherModel *model);
// The widths of the card layout's type and input combos within `room`.
struct CardWidths {
    float type;
    float input;
};
CardWidths player_card_widths(float room, float gap, float widest_type, float window_pad,
                              bool type_list, bool wide, int types);
// Whether the player panel and its pak card share the row, and their width.
struct PanelSplit {
    bool shared;
    float width;
};
PanelSplit controller_panel_split(float width, float gap);

// Host-described peripherals and a controller built into the console.
struct LauncherPeripheralValue;
struct RecompLauncherCFixedController;
void draw_peripherals(LauncherModel *model, const LauncherTheme &theme);
void request_peripheral_image(LauncherModel *model, int row, LauncherPeripheralValue value);
void draw_fixed_controller(const RecompLauncherCFixedController &controller,
                           const LauncherTheme &theme, float width);

// N64 controller paks.
void pak_kind_picker(LauncherModel *model, int port, float width);
void pak_body_transfer(LauncherModel *model, const LauncherTheme &theme, int port);
void draw_pak_card(LauncherModel *model, const LauncherTheme &theme, int port, float width);
// Empties the port's files and note, leaving an empty Transfer Pak.
void pak_clear_port(LauncherModel *model, int port);
// "PLAYER 1 - TRANSFER PAK".
void pak_heading(int port, int kind, char *out, size_t size);
// Cards per row of the "tpak" panel.
int tpak_columns(float width, float gap, int cards);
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

// The host's shortcut editor of the controller view (the Assist Tools page
// draws draw_assist_binding_editor of panels.h).
void draw_controller_assist_shortcuts(LauncherModel *model, const LauncherTheme &theme);
// The Controller column: on the PlayStation only while player 1 plays on a
// connected gamepad.
bool assist_pad_column_available(const LauncherModel *model);
void draw_assist_pad_chord_hint(const LauncherModel *model, const LauncherTheme &theme);
// Keys back to their defaults (locked ones kept), pads to theirs.
void reset_assist_shortcuts(LauncherModel *model);
// A typed or slid speed in units of 1/scale, clamped to the range.
int fast_forward_units(float speed, int minimum, int maximum, int scale);
void assist_key_text(int code, char out[32]);
void assist_pad_text(const LauncherModel *model, int code, char out[112]);

// The controller view's device sections after the source section: the
// controller pak, the mouse and the gyro's motion output.
void draw_controller_device_sections(LauncherModel *model, const LauncherTheme &theme, int player);
// The motion output of a gyro reading (rad/s), -1536..1536.
float gyro_output(float reading, float sensitivity);
// Mod options bound to the player's device, in the provider's order (the
// first `capacity`; the count is returned).
struct DeviceOption {
    RecompLauncherCModFeature feature;
    RecompLauncherCModOption option;
};
int controller_device_options(const LauncherModel *model, int player, DeviceOption *out,
                              int capacity);
void draw_controller_device_options(LauncherModel *model, int player);
// The NES camera keys back to their defaults, written to [camera].
void reset_camera_keys(LauncherModel *model);
// The Zapper section after the binding section, and its two switches'
// store: the settings' overrides in config.ini mode, else the NES bindings
// file's [zapper] "mouse" and "crosshair".
void draw_controller_zapper_section(LauncherModel *model, const LauncherTheme &theme);
void set_zapper_flags(LauncherModel *model, bool mouse, bool crosshair);

// The SNES and N64 pad-profile row of the controller view's source section
// and the actions behind its buttons (player counted from 0).
void draw_pad_profile_row(LauncherModel *model, const LauncherTheme &theme, int player);
void snes_save_profile(LauncherModel *model, int player);
void snes_delete_profile(LauncherModel *model, int player);
void snes_rename_profile(LauncherModel *model, int player, const char *name);
void n64_save_profile(LauncherModel *model, int player);
void n64_delete_profile(LauncherModel *model, int player);
void n64_rename_profile(LauncherModel *model, int player, const char *name);

// The PlayStation binding section (a two-key keyboard table, or the player's
// gamepad inputs with "Save Profile") and the "Rename Gamepad" / "Delete
// Gamepad" pair of the source section (player counted from 0).
bool psx_binding_tables(const LauncherModel *model);
void draw_psx_binding_tables(LauncherModel *model, const LauncherTheme &theme, int player);
void draw_psx_pad_profile_buttons(LauncherModel *model, const LauncherTheme &theme, int player);
// The player's key of (input, slot) is bound to another of the 48 slots too.
bool psx_key_clashes(const LauncherModel *model, int player, int input, int slot);
// The hover text of a key slot, naming the other inputs of the same key.
void psx_key_tooltip(const LauncherModel *model, int player, int input, int slot, char *out,
                     size_t size);
void psx_save_pad_profile(LauncherModel *model, int player);
void psx_delete_pad_profile(LauncherModel *model, int player);
void psx_rename_pad_profile(LauncherModel *model, int player, const char *name);
