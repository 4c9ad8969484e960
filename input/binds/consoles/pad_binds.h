// Pad-binding stores: for one console's pad layout, which controller source
// drives each input, as a shared mapping plus per-pad overrides keyed by the
// SDL joystick GUID, mirrored in input.ini for the console's runner.
#pragma once

enum { kPadMaxInputs = 24, kPadSourceLen = 48, kPadOverrides = 16, VUI_PAD_MAX_STORES = 4 };

struct PadSpec {
    const char *const *key_names;
    const char *const *default_sources;
    int input_count;
    int cardinal_count;
    int default_deadzone;
    int key_width;  // 0: longest key name, at least 11
    const char *header;
    const char *const *probe_prefixes;  // null-terminated, or null
    int cardinal_start;
};

extern const PadSpec kPsxPadSpec;
extern const PadSpec kN64PadSpec;
extern const PadSpec kVuiGbaPadSpec;

struct PadOverride {
    char guid[40];
    char name[64];
    int name_custom;
    int deadzone;
    char sources[kPadMaxInputs][kPadSourceLen];
    int in_use;
};

struct PadStore {
    const PadSpec *spec;
    char shared[kPadMaxInputs][kPadSourceLen];
    PadOverride overrides[kPadOverrides];
    int loaded;
    char path[1024];
};

PadStore *ensure_init(const PadSpec *spec, const char *path);
void vui_pad_binds_init(const PadSpec *spec, const char *path);
PadOverride *alloc_map(PadStore *store, const char *guid);
PadOverride *find_map(PadStore *store, const char *guid);
int heal_cardinals(const PadSpec *spec, char sources[kPadMaxInputs][kPadSourceLen]);
void load_ini(PadStore *store, const char *path);
int write_ini(PadStore *store, const char *path);  // 0 when the write failed

// Each returns 1 when input.ini was written, 0 when nothing was written or the
// write failed.
int vui_pad_binds_set(const PadSpec *spec, const char *path, const char *guid, int input, int kind,
                      int index, int sign);
int vui_pad_binds_reset(const PadSpec *spec, const char *path, const char *guid);
int vui_pad_binds_save_profile(const PadSpec *spec, const char *path, const char *guid,
                               const char *name, int name_custom, int deadzone);
int vui_pad_binds_delete(const PadSpec *spec, const char *path, const char *guid);
int vui_pad_binds_remember(const PadSpec *spec, const char *path, const char *guid,
                           const char *name);
// The player's own name for the pad, kept over any name the pad reports;
// control characters become spaces, as when the file is read. The stored
// name goes to `stored` (64 bytes) when it is given.
int vui_pad_binds_rename(const PadSpec *spec, const char *path, const char *guid, const char *name,
                         char *stored);
// The name a pad that reports none is listed under: "Controller" and the
// GUID's last eight characters.
void vui_pad_binds_fallback_name(const char *guid, char out[64]);
// A profile saved under the name the player sees: `shown`, or the fallback
// name when the pad reports none ("Gamepad"); a name the player gave stays
// marked as theirs. The name used goes to `stored`, also when nothing is
// written.
int vui_pad_binds_save_shown(const PadSpec *spec, const char *path, const char *guid,
                             const char *shown, int deadzone, char stored[64]);
void vui_pad_binds_label(const PadSpec *spec, const char *path, const char *guid, int input,
                         char out[32]);
void vui_pad_binds_sibling_path(const char *bindings_path, char out[1024]);

// Test hook: frees every store slot.
void vui_pad_binds_forget_all(void);
