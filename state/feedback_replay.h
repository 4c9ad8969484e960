// The feedback replay: every ordinary run records a text log of each
// execution of the game tick (inputs and display policy, then four partition
// hashes of the machine after it) and of every event that changes the machine
// outside a tick, with the binary attachments, settings and mod settings in
// sidecar files beside it. `--replay-diagnostic` plays such a log back on the
// same build and image and names the first execution whose state differs.
//
// Recording never stops the game: the first failure or limit prints one line
// "[feedback-replay] <path>: <reason>" and ends recording for the run. All
// functions run on the main thread between frame steps and let no exception
// escape.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/schedule/sim_input.h"

// What the replay needs of the machine and of the shell. The snapshot and
// state-file slots are the state service's; the rest is the shell's. A null
// slot means the service is absent: hashes and checkpoints then fail the
// recording (or the playback) with the reason the operation names.
struct ReplaySettings {
    int diagnostics;  // [mods.diagnostics] enabled; 0 keeps the recorder off
    int window_scale, linear_filter, widescreen, widescreen_cells, presentation_rate;
    int volume, bypass_filter;
    int ws_mod_enabled, ws_aspect;  // [mods.widescreen] enabled, aspect index
};

struct ReplayHostLinks {
    // Four partition hashes of the live machine; 0 when a blob would pass limit.
    int (*partition_hashes)(uint32_t out[4], size_t limit);
    size_t (*rb_bound)(void);
    size_t (*rb_save_untracked)(void *buffer, size_t capacity);
    int (*rb_load)(const void *blob, size_t size);
    int (*load_state_file)(const char *path);
    int (*save_state_file)(const char *path);
    // Battery RAM marked stored, as the recorded run did at a "P" line.
    void (*sram_mark_stored)(void);
    uint32_t (*exe_fingerprint)(void);
    const char *(*build_info)(void);
    // Display policy: renderer output width, height, widescreen mod flag,
    // aspect index, view-mode widescreen, view-mode cells, pacing mode.
    // apply 0 fills view; apply 1 stores the last five values back.
    void (*view)(int32_t view[7], int apply);
    void (*settings)(ReplaySettings *out);
};
extern ReplayHostLinks g_replay_host_links;
void replay_host_links_reset_defaults();

// The mod-settings provider slots the replay reads and writes; user is passed
// first to every slot, a missing slot is null, slots return nonzero on success.
struct ReplayModFeature {
    char feature_id[96];
    char package_id[96];
    int enabled;
    int option_count;
};
struct ReplayModOption {
    char id[96];
    char value[128];
};
struct ReplayModResource {
    char id[96];
    char selected_path[1024];
};
struct ReplayModProvider {
    void *user;
    int (*features)(void *user);
    int (*feature_get)(void *user, int index, ReplayModFeature *out);
    int (*option_get)(void *user, const char *package, const char *feature, int index,
                      ReplayModOption *out);
    int (*enable)(void *user, const char *package, const char *feature, int on);
    int (*set_option)(void *user, const char *package, const char *feature, const char *option,
                      const char *value);
    int (*resource_count)(void *user, const char *package, const char *feature);
    int (*resource_get)(void *user, const char *package, const char *feature, int index,
                        ReplayModResource *out);
    int (*resource_set)(void *user, const char *package, const char *feature, const char *resource,
                        const char *path);
};

constexpr uint64_t kReplayTextLimit = 67108864;
// The text limit the recorder works to: kReplayTextLimit (tests lower it).
extern uint64_t g_replay_text_limit;
constexpr uint64_t kReplayAttachmentLimit = 8388608;
constexpr uint64_t kReplayStateLimit = 33554432;
// The attachment limit the recorder works to: kReplayStateLimit (tests
// lower it).
extern uint64_t g_replay_state_limit;
constexpr uint64_t kReplayCheckpointLimit = 1000000;
constexpr uint64_t kReplayCacheLimit = 268435456;
constexpr size_t kReplayModsTextSize = 16384;

extern "C" {
// Start-up, once. Recording when replay_path is null (1 in every case);
// playback otherwise (0 when it cannot start: the shell ends with status 1).
int genesis_replay_init(const char *folder, const char *replay_path, uint32_t rom_crc32,
                        size_t rom_size, const uint8_t *sram, size_t sram_size, int sram_loaded);
// A state file loaded before genesis_replay_init (--load-state): the
// recording attaches it right after the start-up battery RAM, so the run
// stays replayable; when it cannot, nothing is recorded and the reason said.
void genesis_replay_boot_state(const char *path);
// Before each frame: 1 run the frame with *input (replaced in playback), 0 do not.
int genesis_replay_begin(SimInput *input);
// After each frame: writes or checks the "H" line.
void genesis_replay_complete(void);
// Checkpoint id for a blob of the live machine just written, 0 when none.
uint64_t genesis_replay_checkpoint(void);
void genesis_replay_restored(uint64_t checkpoint_id);
// A state file was loaded: "L" and its bytes, after "Q" and the bytes of
// its place in the game's code when a place file lies beside it; the
// playback puts the place beside the state it loads.
void genesis_replay_file_loaded(const char *path);
// A state file was saved: "W", so that the playback saves at the same place
// and a later load of those bytes finds the game's place kept as it was here.
void genesis_replay_file_saved(const char *path);
// Queues one line of the log (the battery RAM store writes "P\n").
int genesis_replay_line(const char *text);
void genesis_replay_shutdown(void);

// Captures the effective mod settings (replay_path null) or restores them
// from replay_path + ".mods.txt"; 1 on success.
int genesis_replay_mods(const ReplayModProvider *provider, const char *replay_path);
const char *genesis_replay_effective_mods(void);

// The battery RAM start-up of a playback: the log's start-up attachment into
// window (exactly size bytes) and the header's SRAM flag into *loaded; 1 on
// success, 0 after printing "[feedback-replay] invalid startup SRAM attachment".
int genesis_replay_boot_sram(const char *replay_path, uint8_t *window, size_t size, int *loaded);

int genesis_replay_playing(void);
int genesis_replay_active(void);
int genesis_replay_failed(void);
int genesis_replay_finished(void);
uint32_t genesis_replay_executions(void);
// The process exit status a playback asks for: 2 when it failed or did not
// reach its end marker, else 0.
int genesis_replay_exit_status(void);

// Installs the recorder in the simulation step's replay slots and in the
// snapshot module's checkpoint slots (the shell calls it once).
void genesis_replay_install_links(void);
}

// The module back to its state before start-up (tests, and a shell that
// starts the machine again in the same process).
void genesis_replay_reset_for_tests();
