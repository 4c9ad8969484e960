// The one interface through which the launcher reads and changes the key and
// gamepad bindings of every player: it picks the console's binding store by
// the profile id, changes it, has it rewrite its file, and refreshes the
// binding labels of the model. Players are 1-based.
//
// Every setter returns 1 when the store's file was written, 0 when nothing
// was written (out of range, other profile) or the write failed; a failed
// write keeps the in-memory change and the previous file.
#pragma once

struct LauncherBindsModel;

int launcher_binds_set_button(LauncherBindsModel *model, int player, int row, int key);
int launcher_binds_set_button_slot(LauncherBindsModel *model, int player, int row, int slot,
                                   int key);
int launcher_binds_set_field(LauncherBindsModel *model, int player, int row, int field, int kind,
                             int value);
int launcher_binds_set_pad_button(LauncherBindsModel *model, int player, int row, int kind,
                                  int index, int sign);
int launcher_binds_set_pad_button_slot(LauncherBindsModel *model, int player, int row, int slot,
                                       int kind, int index, int sign);
int launcher_binds_reset_player(LauncherBindsModel *model, int player);
void reload_player_display(LauncherBindsModel *model, int player);

// The launcher entry's start-up load of the current console's store, then the
// labels of players 1..8, the camera keys and the hotkey texts.
void launcher_binds_load_current(LauncherBindsModel *model);

// NES voxel-camera keys (keybinds.ini [camera]); a NES profile only.
int launcher_binds_set_camera(LauncherBindsModel *model, int index, int key);
void launcher_binds_refresh_camera(LauncherBindsModel *model);

// SNES: the [Controller.<guid>] profile of player's pad (its Controls,
// Deadzone and Name) applied to the player's pad order and settings.
void launcher_binds_apply_snes_pad_profile(LauncherBindsModel *model, int player);
