// The launcher's working copy of the Genesis key and pad bindings of players
// 1..6, kept in the [input.p1]..[input.p6] sections of the bindings file
// (settings.ini), which it shares with the settings reader and writer: a
// change rewrites only that player's section lines.
#pragma once

#include "input/binds/kb_adapter.h"
#include "input/pad_input.h"

enum { kGenPlayers = 6, kGenButtons = 12 };

extern const char *const kGenKeyName[kGenButtons];
extern const int kGenDefaultKeyP1[kGenButtons];
extern const int kGenDefaultKeyP2[kGenButtons];
extern const PadBinding kGenDefaultPad[kGenButtons];
extern const KeyboardAdapter kKbGenesis;

// The bindings file: g_launcher_keybinds_path, else "settings.ini".
const char *gen_binds_path(void);
// Fills the store from the defaults and the file when it is not yet ready.
void gen_binds_ready(const char *path);
// Test hook: forgets the store (ready flag clear).
void gen_binds_forget(void);

void gen_load_ini(const char *path);
// Returns 1 when the section was written, 0 when the write failed.
int gen_write_player(const char *path, int player);

int gen_binds_key(int player, int button);
PadBinding gen_binds_pad(int player, int button);
void gen_binds_set_key(int player, int button, int key);
void gen_binds_set_pad(int player, int button, PadBinding binding);
void gen_binds_reset_player(int player);  // keys and pads to the defaults

void genesis_pad_label(int kind, int index, int sign, char out[32]);
// Text form of a pad binding in the file: "button:%d", "axis:%d:%c", "none".
void gen_pad_text(const PadBinding *b, char out[32]);

int kbg_def(const KeyboardAdapter *a, int player, int button, int slot);
int kbg_get(const KeyboardAdapter *a, const char *path, int player, int button, int slot);
int kbg_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);
