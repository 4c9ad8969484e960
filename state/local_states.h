// Save-state files, the nine quick slots with their thumbnails, and the
// rewind history: a rollback blob captured into a snapshot ring every few
// presented frames, with a thumbnail per entry, trimmed to a byte budget.
// The states window's model (mode, selection, slot table, status) lives
// here too; the shell draws it and feeds it keys.
//
// State file "GROWNS4": magic "GROWNS4\0", the 68000 and timing block (94
// bytes), work RAM, the machine image (host pointers stored as zero),
// g_snd_frame, g_z80, the FM block and the PSG block, nothing after. It is
// written through the durable replace, so a failed save keeps the old file.
// A load keeps a blob of the live machine and restores it when any part of
// the file is refused: a failed load changes nothing. A save also writes
// where the game stood in its own code beside the file ("<file>.place",
// state/state_place.h), which a load in this or any later run of the same
// build puts back; this run also keeps it in memory (state/file_positions.h)
// for a save whose place file could not be written. A load without either
// says why and goes on from where the game's code stands.
//
// Main thread only, between frames.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kThumbWidth = 128;
constexpr int kThumbHeight = 90;
constexpr size_t kThumbPixels = size_t(kThumbWidth) * kThumbHeight;
// Thumbnail file: magic "GTHUMB1\0" and the pixels (0xAARRGGBB, little-endian),
// 46,088 bytes; a reader ignores what follows them. This build appends the
// FNV-1a 64 of the slot state file the picture shows (little-endian) as such
// a tail, and hides a picture whose tail of exactly those 8 bytes names
// another state. Files of the previous form, magic "GTHUMB2\0" with the
// digest always there, are read by the same rule.
constexpr size_t kThumbPartSize = 8 + 4 * kThumbPixels;  // 46,088
constexpr size_t kThumbFileSize = kThumbPartSize + 8;    // 46,096
constexpr int kQuickSlots = 9;
constexpr uint64_t kRewindBudget = 128ull << 20;
constexpr uint64_t kRewindEntryBytes = 46112;

// What a load tells the shell and the replay: the audio bridge to reset
// (under the device lock) and the state file to attach; and the state file a
// save has written. Defaults: nothing.
struct LocalStatesLinks {
    void (*audio_reset)(void);
    void (*file_loaded)(const char *path);
    void (*file_saved)(const char *path);
};
extern LocalStatesLinks g_local_states_links;
void local_states_links_reset_defaults();

// The data folder slots and relative paths live in ("" = working folder).
void local_states_set_dir(const char *dir);
// A path used as given when absolute ("/", "\" or a drive letter and ":"),
// else placed in the data folder. Empty when the result exceeds 511
// characters (the caller refuses it).
size_t local_states_resolve_path(const char *path, char *out, size_t size);

int runner_save_state_file(const char *path);
int runner_load_state_file(const char *path);

// Slot n (1-9): "<dir>native_save_<n>.bin" and its ".thumb". A slot file or
// thumbnail that is not a regular file is not used; a thumbnail is shown
// only with the state it was made for.
void slot_path(int slot, bool thumb, char *out, size_t size);
void refresh_slots();
int slot_exists(int slot);
// The slot's thumbnail pixels (0xAARRGGBB), or null when it has none.
const uint32_t *slot_thumb(int slot);
int save_slot_thumb(int slot, const uint32_t *pixels);
void genesis_local_states_slot_saved(int slot);

// Rewind history. Configure once at start-up with the settings; the
// KORVANE_REWIND, KORVANE_REWIND_DEPTH and KORVANE_REWIND_INTERVAL switches
// take precedence; depth is clamped to 4..240, interval to 1..60. A switch
// that is not a whole number leaves the setting; a switch not used as given
// says what is used.
void genesis_local_states_configure(const char *dir, int enabled, int depth, int interval);
// After each presented frame (pixels 0x00RRGGBB).
void genesis_local_states_note_frame(const uint32_t *pixels, int stride, int width, int height);
int genesis_local_states_open_rewind();
int genesis_local_states_open_slots();
void genesis_local_states_close();
int genesis_local_states_accept();
void genesis_local_states_save();
void genesis_local_states_shutdown();
// Empties history and ring (after a state-file load).
void genesis_local_states_clear_history();

// The states window's model.
int local_states_mode();  // 0 closed, 1 rewind strip, 2 slot grid
int local_states_selected();
void local_states_select(int index);
int local_states_history_count();
// The thumbnail of the entry k steps back from the newest, or null.
const uint32_t *local_states_history_thumb(int k);
const char *local_states_status();
const uint32_t *local_states_live_thumb();
uint64_t local_states_history_bytes();
uint32_t local_states_tick();
// Snapshots the rewind history has captured in this process (the end-of-run
// report's "rewind_captures").
uint64_t local_states_captures();
int local_states_depth();
int local_states_interval();

// The hold-to-load record: a load that is not the hold's own cancels it.
struct LoadHold {
    uint64_t start;  // milliseconds
    int32_t state;   // 0 none, 1 pad, 2 keyboard
    int32_t slot;
    int32_t fired;
};
LoadHold &local_states_load_hold();
int &local_states_load_key();
void local_states_cancel_hold();
