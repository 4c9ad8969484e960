// The binding store's view of this launcher run (key, pad, camera and
// hotkey labels of the console's store), loaded by the entry before the
// window's first frame; the controller views capture into it.
#pragma once

struct LauncherModel;
struct LauncherBindsModel;

LauncherBindsModel &launcher_entry_binds();
// Copies the store's key labels into the model's binding rows (no store: nothing).
void launcher_entry_show_bind_labels(LauncherModel *m);
// Stores a key captured for `row` of player `player` (0-based) in the
// console's binding store, which writes it to the bindings file, and shows
// the new label; false without a store or when the store refuses it.
bool launcher_entry_bind_key(LauncherModel *m, int player, int row, int scancode);
// The same for a key of `slot` (0 primary, 1 alternate) of a two-key store.
bool launcher_entry_bind_key_slot(LauncherModel *m, int player, int row, int slot, int scancode);
// A controller input for `row`: kind 0 clears, 1 button `index`, 2 axis
// `index` in direction `sign` (-1 or +1).
bool launcher_entry_bind_pad(LauncherModel *m, int player, int row, int slot, int kind, int index,
                             int sign);
// Player `player`'s keys and pad inputs back to the console's defaults.
bool launcher_entry_reset_player(LauncherModel *m, int player);
// Hands the model's player sources to the store and rebuilds every
// player's labels from it.
void launcher_entry_reload_labels(LauncherModel *m);
// On the PlayStation store: the players on a gamepad whose name is not
// known yet take the name their saved profile gives, else one made from
// the pad's GUID.
void launcher_entry_hydrate_psx_pad_names(LauncherModel *m);
