// tvxq77: the composition root. Everything the layers cannot know about each
// other is connected here, once, in the order the run needs it: the machine
// core's outgoing links (sound, picture, profiler, crash report, evidence),
// the profiler's report sources, the input layer's hold on settings.ini and
// the input script's reach into the bus, and the optional services. Then the
// shell runs start-up, the frame loop and shutdown.
#include <cstdio>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "app/app_config.h"
#include "app/app_launcher.h"
#include "app/app_paths.h"
#include "app/app_preloaded.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/app_states.h"
#include "app/build_info.h"
#include "app/crash_report.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/ym2612.h"
#include "audio/z80_runtime.h"
#include "game/game_links.h"
#include "input/input_script.h"
#include "input/pad_input.h"
#include "runtime/bus/cartridge.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_step.h"
#include "state/battery_ram.h"
#include "state/feedback_replay.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "video/color_lut.h"
#include "video/gvdp_render.h"
#include "video/hd_capture.h"
#include "video/line_sinks.h"
#include "video/stage_profiler.h"
#include "z80_pages/z80_pages.h"

namespace {

// --- the machine core's outgoing links ------------------------------------------

void wire_machine_links() {
    MachineLinks &l = g_machine_links;
    z80_runtime_install_links();
    z80_pages_install();
    l.audio_event_push = audio_event_push;
    l.audio_event_push_pair = audio_event_push_pair;
    l.audio_end_frame = audio_end_frame;
    l.colour_cb = colour_cb;
    l.colour_cache_rebuild = gvdp_colour_cache_rebuild;
    l.colour_cache_reset = gvdp_colour_cache_init;
    l.unlimited_sprites_get = gvdp_unlimited_sprites;
    l.unlimited_sprites_set = gvdp_set_unlimited_sprites;
    l.video_output_line = video_output_line;
    l.sprite_eval_line = gvdp_sprite_eval_line;
    l.gvdp_hd_reset = gvdp_hd_reset;
    l.gstage_enter = gstage_enter;
    l.gstage_lines = &g_gstage_fine;
    l.gstage_frame_begin = gstage_frame_begin;
    l.gstage_frame_end = gstage_frame_end;
    l.gunit_add = gstage_unit_add;
    l.ym2612_save_state = ym2612_save_state;
    l.ym2612_load_state = ym2612_load_state;
    l.sega_psg_save = audio_psg_save_state;
    l.sega_psg_load = audio_psg_load_state;
    l.crash_report_dump_persistent = crash_report_dump_persistent;
    l.evidence_frame_end = runtime_evidence_frame;
    tvxq77_install_game();  // the entry routines and the routine table
}

// --- the profiler's end-of-run report ---------------------------------------------

const char *renderer_name() { return s_stage_renderer[0] ? s_stage_renderer : nullptr; }
int hd_scale() { return s_hd_requested ? s_hd_scale : 0; }
int widescreen_on() { return s_ws_user_on; }
uint64_t z80_cycles() { return z80_runtime_progress(); }

void wire_profiler_report() {
    static const GstageReportSources k_sources = {nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  widescreen_on,
                                                  renderer_name,
                                                  hd_scale,
                                                  local_states_captures,
                                                  z80_cycles,
                                                  z80_runtime_native_steps,
                                                  z80_runtime_fallback_steps,
                                                  z80_runtime_fallback_unique_pcs};
    gstage_set_report_sources(&k_sources);
}

// --- runtime evidence -------------------------------------------------------------

void wire_evidence() {
    g_dispatch_evidence = {runtime_evidence_add, floor_record_coverage, runtime_evidence_sync};
}

// --- input: settings.ini's player sections and the input script ----------------------

// settings.ini's player sections are the input layer's g_input_map; the
// controller a player holds stays with the player.
void get_player(int p, AppPlayerInput *out) { *out = g_input_map.player[p]; }
void set_player(int p, const AppPlayerInput *in) {
    PlayerInputConfig &c = g_input_map.player[p];
    int32_t instance = c.gamepad_instance;
    c = *in;
    c.gamepad_guid[32] = 0;
    c.gamepad_instance = instance;
}
void get_states(AppStateShortcuts *out) { *out = g_input_map.shortcuts; }
void set_states(const AppStateShortcuts *in) { g_input_map.shortcuts = *in; }

// The script writes through the 68000 bus, so VDP registers, I/O, the Z80
// bus and reset ports and the battery RAM window behave as for the game; its
// reads are the bus's side-effect-free peeks.
void script_bus_write8(uint32_t address, uint8_t value) {
    gbus_write8(&g_machine.bus, address, value);
}
void script_bus_write16(uint32_t address, uint16_t value) {
    gbus_write16(&g_machine.bus, address, value);
}

void script_crash(const char *reason, uint32_t address) {
    crash_report_dump_persistent(reason, address, 0, sim_step_ticks());
}

void wire_input() {
    static const AppConfigInputHooks k_input_hooks = {get_player, set_player, get_states,
                                                      set_states};
    app_config_set_input_hooks(&k_input_hooks);
    static const InputScriptHost k_script_host = {
        glue_peek8, gbus_peek16, script_bus_write8, script_bus_write16, script_crash, nullptr};
    input_script_set_host(&k_script_host);
}

// --- optional services ----------------------------------------------------------

// The feedback replay reads the settings, the view and the build identity
// from the shell; snapshots, partition hashes and state files come from the
// state library, which reports checkpoints, restores, loaded files and
// battery RAM stores back to it.
void replay_settings(ReplaySettings *out) {
    const AppConfig &c = g_app_config;
    *out = ReplaySettings{c.diagnostics_enabled,
                          c.window_scale,
                          c.linear_filter,
                          c.widescreen,
                          c.widescreen_cells,
                          c.presentation_rate,
                          c.volume,
                          c.bypass_filter,
                          c.widescreen_mod_enabled,
                          c.aspect};
}

void replay_view(int32_t v[7], int apply) {
    if (apply) {
        g_app_config.widescreen_mod_enabled = v[2];
        g_app_config.aspect = v[3];
        s_ws_user_on = v[4];
        s_ws_user_cells = v[5];
        g_pacing_mode = v[6];
        return;
    }
    v[0] = v[1] = 0;
    if (s_runtime_ui.renderer) SDL_GetRendererOutputSize(s_runtime_ui.renderer, &v[0], &v[1]);
    v[2] = g_app_config.widescreen_mod_enabled;
    v[3] = g_app_config.aspect;
    v[4] = s_ws_user_on;
    v[5] = s_ws_user_cells;
    v[6] = g_pacing_mode;
}

int replay_load_state(const char *path) { return g_app_services.states.load_file(path); }
int replay_save_state(const char *path) { return g_app_services.states.save_file(path); }
// No mod provider is part of this build: the recording says "(none)" and a
// playback accepts only that.
int replay_capture_mods(const char *) { return genesis_replay_mods(nullptr, nullptr); }
int replay_restore_mods(const char *, const char *replay_path) {
    return genesis_replay_mods(nullptr, replay_path);
}

// Recording takes the battery RAM as it was loaded at start-up; playback
// puts the log's start-up battery RAM into the window and never writes the
// battery file. A log is checked whole, with the reason for a refusal,
// before its battery RAM is taken. Then, once per process, the cold machine
// becomes the first checkpoint of the recording.
int replay_start(const char *folder, const char *replay_path, uint32_t rom_crc32,
                 const char *boot_state) {
    uint8_t *window = nullptr;
    uint32_t sram_size = 0;
    if (!cartridge_sram_window(&window, &sram_size)) sram_size = 0;
    const uint8_t *sram = window;
    int loaded = sram_loaded_at_boot();
    if (replay_path) {
        runner_sram_set_playback(1);
    } else {
        size_t boot_size = 0;
        const uint8_t *boot = sram_boot_image(&boot_size);
        if (boot && boot_size == sram_size) sram = boot;
        if (boot_state) genesis_replay_boot_state(boot_state);
    }
    if (!genesis_replay_init(folder, replay_path, rom_crc32, 2097152, sram, sram_size, loaded))
        return 1;
    if (replay_path && sram_size &&
        !genesis_replay_boot_sram(replay_path, window, sram_size, &loaded))
        return 2;
    static std::vector<uint8_t> cold;
    if (cold.empty()) {
        cold.resize(genesis_rb_bound());
        if (!genesis_rb_save(cold.data(), cold.size()))
            std::fputs("[session] could not capture the cold machine; rematch will be refused\n",
                       stderr);
    }
    return 0;
}

void replay_sram_stored() { genesis_replay_line("P\n"); }

void wire_replay() {
    replay_host_links_reset_defaults();
    ReplayHostLinks &l = g_replay_host_links;
    l.load_state_file = replay_load_state;
    l.save_state_file = replay_save_state;
    l.exe_fingerprint = genesis_build_exe_fingerprint;
    l.build_info = genesis_build_info_string;
    l.view = replay_view;
    l.settings = replay_settings;
    l.partition_hashes = genesis_rb_replay_hashes;
    l.rb_bound = genesis_rb_bound;
    l.rb_save_untracked = genesis_rb_save_untracked;
    l.rb_load = genesis_rb_load;
    genesis_replay_install_links();
    g_rb_replay_links = {genesis_replay_checkpoint, genesis_replay_restored};
    g_sram_links.stored = replay_sram_stored;
    g_local_states_links.file_loaded = genesis_replay_file_loaded;
    g_local_states_links.file_saved = genesis_replay_file_saved;
    AppReplayService &s = g_app_services.replay;
    s.restore_mods = replay_restore_mods;
    s.capture_mods = replay_capture_mods;
    s.start = replay_start;
    s.shutdown = genesis_replay_shutdown;
    s.exit_status = genesis_replay_exit_status;
}

// After a restore the sound output drops what it still holds from before.
void reset_audio_bridge() {
    if (audio_device_open()) audio_bridge_reset();
}

// Save states, rewind and battery RAM come from the state library, its
// sound sections on the mixer's PSG and event queue; the launcher, the
// preloaded mod settings and the replay recorder.
void wire_services() {
    app_services_reset_defaults();
    g_rb_audio_links = {get_psg, audio_event_queue_save, audio_event_queue_load,
                        reset_audio_bridge};
    app_states_install();
    wire_replay();
    g_app_services.launcher.run = app_launcher_run;
    g_app_services.mods.preloaded_initialize = genesis_preloaded_mod_initialize;
}

}  // namespace

int main(int argc, char **argv) {
    genesis_build_exe_fingerprint_start();
    wire_machine_links();
    wire_profiler_report();
    wire_evidence();
    wire_input();
    wire_services();
    return app_main(argc, argv);
}
