// NES keyboard store (keybinds.ini shared with the NES runner: four players,
// Zapper settings, voxel-camera keys) and the Game Boy store (two keys per
// action as lines of runtime_prefs.ini).
#pragma once

#include "input/binds/kb_adapter.h"

struct NesBindsStore {
    int keys[4][8];  // up, down, left, right, a, b, start, select
    int camera[12];
    int camera_seen[12];
    int zapper_mouse;
    int zapper_crosshair;
    int loaded;
};

extern const char *const kNesKeyName[8];
extern const int kNesDefaultsP1[8];
extern const int kNesDefaultsP2[8];
extern const int kNesCameraDefaults[12];
extern const char *const kNesCameraKeyName[12];  // keybinds.ini [camera] keys
extern const KeyboardAdapter kKbNes;

// Loads or creates the store. Returns 0 when a file it had to write failed.
int vui_nes_binds_init(const char *path);
NesBindsStore *nes_binds_ready(const char *path);  // init when not loaded
NesBindsStore *nes_binds_store(void);
void nes_kb_load_ini(const char *path);
void nes_binds_forget(void);  // test hook

int kbn_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot);
int kbn_def(const KeyboardAdapter *a, int player, int row, int slot);
int kbn_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);

extern const char *const kGbActionName[8];
extern const int kGbDefaults[8][2];
extern const KeyboardAdapter kKbGb;
extern const KeyboardAdapter kKbGbc;

void vui_gb_binds_init(const char *path);
void gb_load_prefs(const char *path);
int gb_write_prefs(const char *path);
int gb_binds_key(int row, int slot);
// Stores a key in one place after removing it from every other place (the
// binding core's road); does not write.
void gb_binds_place(int row, int slot, int key);
void gb_binds_defaults(void);
void gb_binds_ready(const char *path);
void gb_binds_forget(void);  // test hook

int kbb_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot);
int kbb_def(const KeyboardAdapter *a, int player, int row, int slot);
int kbb_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys);
