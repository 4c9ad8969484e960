// Keyboard adapters: per console, the player, button and key-slot counts, the
// button ids used in profile files, and the functions that read, default and
// apply a player's keys in that console's own binding file.
#pragma once

#include <cstdint>

struct KeyboardAdapter;
typedef int (*KbGetFn)(const KeyboardAdapter *a, const char *file, int player, int button,
                       int slot);
typedef int (*KbDefFn)(const KeyboardAdapter *a, int player, int button, int slot);
// Stores buttons x slots keys; returns nonzero when the binding file was
// written (0 also when the write failed).
typedef int (*KbApplyFn)(const KeyboardAdapter *a, const char *file, int player, const int *keys);
typedef int (*KbResetFn)(const KeyboardAdapter *a, const char *file, int player);
typedef int (*KbFileFn)(const KeyboardAdapter *a, const char *file, int player,
                        const char *profile_file);
typedef int (*KbIsDefaultFn)(const KeyboardAdapter *a, const char *file, int player);

struct KeyboardAdapter {
    const char *id;
    const char *profile_env;
    const char *profile_subpath;
    const int32_t *index_table;
    int32_t players;
    int32_t buttons;
    int32_t slots;
    const char *const *label_ids;
    KbGetFn get;
    KbDefFn def;
    KbApplyFn apply;
    KbResetFn reset;
    KbFileFn save_file;
    KbFileFn load_file;
    KbFileFn matches_file;
    KbIsDefaultFn is_default;
};
