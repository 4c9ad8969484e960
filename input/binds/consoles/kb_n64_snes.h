// The N64 input.cfg store (one keyboard set and one pad set of 18 inputs with
// two fields each, shared by every player) and the SNES pad order kept in
// config.ini [GamepadMap] with named per-controller profiles.
#pragma once

#include "input/binds/kb_adapter.h"

struct LauncherBindsModel;

enum { kN64Inputs = 18 };
struct N64Field {
    int kind;  // 0 none .. 7 raw joystick axis negative
    int value;
};
extern const char *const kN64InputKey[kN64Inputs];
extern const N64Field kN64DefaultsKb[kN64Inputs][2];
extern const N64Field kN64DefaultsPad[kN64Inputs][2];

struct N64Store {
    N64Field kb[kN64Inputs][2];
    N64Field pad[kN64Inputs][2];
    int loaded;
};
N64Store *n64_store(void);
void n64_load_file(const char *path);  // load_file; does not set the loaded flag
int n64_save_file(const char *path);   // save_file; 0 when the write failed
void n64_store_ready(const char *path);
void n64_store_forget(void);             // test hook
const char *n64_path(const char *path);  // the given path or "input.cfg"

int kb6_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot);
int kb6_def(const KeyboardAdapter *a, int player, int row, int slot);
int kb6_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);

// ---- SNES pad order ----
enum { kSnesEntries = 12, kSnesEntryLen = 48 };
extern const char *const kSnesGamepadDefaultControls[kSnesEntries];
extern const int kSnesUiToGamepadConfig[kSnesEntries];

void snes_gamepad_read_config_order(int player, char out[kSnesEntries][kSnesEntryLen]);
int snes_gamepad_write_config_order(int player, const char entries[kSnesEntries][kSnesEntryLen]);
// Writes a player's pad order as given ("DpadUp, DpadDown, ...") into
// config.ini [GamepadMap]; player is 0-based.
int snes_gamepad_write_controls(int player, const char *value);
int snes_gamepad_reset_player(int player);
int snes_gamepad_set_button(LauncherBindsModel *model, int player, int row, int kind, int index,
                            int sign);
void snes_gamepad_label(const char *name, char out[32]);
int snes_profile_get(const char *guid, const char *key, char *out, int size);
