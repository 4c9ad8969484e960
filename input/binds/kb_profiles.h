// Keyboard adapters by console and keyboard profiles: named files holding one
// player's keys that every game of the same console can load.
#pragma once

#include <cstdint>

#include "input/binds/kb_adapter.h"

struct LauncherBindsModel;

enum { kKbpMaxProfiles = 64, kKbpNameLen = 33, kKbpMaxFiles = 128 };

extern "C" {
extern char g_kb_profiles[kKbpMaxProfiles][kKbpNameLen];
extern int g_kb_profile_count;
}

// The adapter of the model's console and its bindings file; null without a
// console profile, for host-array bindings, or for a profile without pad
// buttons on the generic road.
const KeyboardAdapter *kb_adapter(const LauncherBindsModel *model, const char **bindings_file);
// 32 label ids built from the console profile's pad-button names.
const char *const *kb_label_ids(const LauncherBindsModel *model);

int kbp_scancode_of(const KeyboardAdapter *adapter, const char *name);
int kbp_order(const char *a, const char *b);
int kbp_check_name(const char *name);  // 0 valid, 1 invalid, 2 reserved
int kbp_files(const char *folder, char names[kKbpMaxFiles][kKbpNameLen]);
int kbp_generic_read(const KeyboardAdapter *adapter, int player, const char *file, int *keys);
// Writes one player's keys as a profile file "<folder>/<name>.ini" in the
// profile format; 1 on success.
int kbp_write_profile(const KeyboardAdapter *adapter, const char *bindings_file, int player,
                      const char *folder, const char *name, const char *console_name);

const char *vui_kbp_dir(const KeyboardAdapter *adapter);
int vui_kbp_list(const char *folder);
const char *vui_kbp_in_use(const KeyboardAdapter *adapter, const char *folder,
                           const char *bindings_file, int player);
void vui_kbp_bump_generation(void);  // profile files changed
uint32_t kbp_keys_hash(const KeyboardAdapter *adapter, const char *bindings_file, int player);
uint32_t launcher_binds_kb_keys_stamp(const LauncherBindsModel *model, int player);
