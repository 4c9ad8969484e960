// Services a build may carry or leave out, or that are chosen at run time:
// the launcher, mod settings, save states with battery RAM, and the replay
// recorder. Every slot starts with a working default (no launcher: the
// filled-in path starts directly; no mods: nothing to read; no states: state
// files are refused with a message, battery RAM stays in memory), so callers
// never test a slot. The composition root installs the real services.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

struct AppLauncherService {
    // Runs the launcher until the user plays or quits; 1 = quit. Otherwise
    // the chosen image's path is in result (empty: none chosen).
    int (*run)(const char *title, const char *filled_in, char *result, size_t result_size,
               const char *settings_path, const char *rom_cfg_path);
};

struct AppModService {
    // Reads the preloaded mod settings of settings.ini for the game.
    void (*preloaded_initialize)(const char *settings_path, const char *game);
};

struct AppStateService {
    int available;  // 0: the quick-slot hotkeys and menu rows are offered nowhere
    int (*save_file)(const char *path);  // nonzero on success
    int (*load_file)(const char *path);
    // Digest of the machine (and of the sound side into *audio) for the
    // benchmark line and RUN_DONE.
    uint64_t (*state_hash)(uint64_t *audio);
    // Battery RAM file of the image: opened and loaded at start-up, written
    // synchronously by flush (nonzero when written), collected by complete.
    // flush waits out a failure streak's back-off (the settle check calls it
    // every frame); store tries now whatever the back-off says (exit).
    void (*sram_init_and_load)(const char *rom_path);
    int (*sram_flush)(void);
    int (*sram_store)(void);
    void (*sram_complete)(void);
    void (*sram_release)(void);  // the background store's job let go (exit)

    // Quick slots 1-9 ("native_save_<n>.bin" in the data folder); a quick
    // save also writes the slot's thumbnail. Nonzero on success.
    int (*save_slot)(int slot);
    int (*load_slot)(int slot);
    // Rewind history: set up once at start-up from the settings (the
    // environment switches take precedence), fed the presented picture
    // (0x00RRGGBB) after every presented frame, shut down at exit.
    void (*configure_rewind)(const char *dir, int enabled, int depth, int interval);
    void (*note_frame)(const uint32_t *pixels, int stride, int width, int height);
    void (*shutdown)(void);
    // The states window: mode 1 the rewind strip, 2 the slot grid. Opening
    // fails (0) while one is open, and for the strip without two entries.
    int (*open_window)(int mode);
    int (*window_mode)(void);  // 0 closed
    // Runs the open window until it closes, with an event loop of its own,
    // over the last game frame (frame, a streaming texture of renderer):
    // no frame is emulated meanwhile and the sound is paused. *running is
    // cleared when the user quits inside it; audio_muted: the sound was
    // muted (fast-forward) when it opened, and is left so at the end.
    void (*run_window)(SDL_Renderer *renderer, SDL_Texture *frame, int *running, int audio_muted);
};

struct AppReplayService {
    // Restores the mod settings a replay was recorded with; 0 on failure.
    int (*restore_mods)(const char *settings_path, const char *replay_path);
    // Captures the mod settings in force for the recording; 0 turns it off.
    int (*capture_mods)(const char *settings_path);
    // Starts recording (replay_path null) or playback, after the battery RAM
    // and a --load-state (boot_state, or null) are in place; 0 to go on,
    // else the exit status of a playback that cannot start.
    int (*start)(const char *folder, const char *replay_path, uint32_t rom_crc32,
                 const char *boot_state);
    // Writes the end marker and closes the recording; once at exit.
    void (*shutdown)(void);
    // 2 when a played replay failed or ended before its end marker, else 0.
    int (*exit_status)(void);
};

struct AppServices {
    AppLauncherService launcher;
    AppModService mods;
    AppStateService states;
    AppReplayService replay;
};

extern AppServices g_app_services;

// Puts every slot back to its default.
void app_services_reset_defaults();
