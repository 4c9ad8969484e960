// INI machinery shared by the launcher's binding code: the single-line writer
// and the hotkey texts of config.ini [KeyMap] with the PlayStation assist keys.
#pragma once

#include <cstddef>

struct LauncherBindsModel;

char *ini_read_whole(const char *path, size_t *out_count);  // caller frees
void trim(char *text);
int ieq(const char *text, size_t length, const char *name);

// Makes the file hold "key = value" in the section, every other line kept.
// Returns 1 when the file was written, 0 when the write failed (the previous
// file is kept).
int launcher_ini_kv_write(const char *path, const char *section, const char *key,
                          const char *value);
// The same for several keys of one section, placed in order, in one rewrite:
// the file ends as the single writes one after another would leave it, or
// stays as it was.
int launcher_ini_kv_write_all(const char *path, const char *section, const char *const *keys,
                              const char *const *values, int count);

extern const char *const kHotkeyKey[21];
extern const char *const kHotkeyDef[21];

// Whether a [KeyMap] value is a hotkey combination: optional Ctrl+, Alt+,
// Shift+ and an SDL key name, or None / (unbound).
int hotkey_text_valid(const char *text);

void reload_hotkey_display(LauncherBindsModel *model);
int launcher_binds_set_assist_key(LauncherBindsModel *model, int index, int key);
