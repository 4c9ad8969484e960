// The machine core's one table of outgoing calls. The bus, the scheduler and
// the simulation step reach every neighbouring module (Z80 runtime, audio
// event queue and mixer, renderer and colour cache, HD capture, crash report,
// replay, evidence, profiler, the game's entry routines) only through
// g_machine_links. Every slot starts with the least behaviour that lets the
// machine run headless; the shell installs the real modules at start-up and
// tests install recording fakes. machine_links_reset_defaults() puts every
// slot back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/machine.h"
#include "runtime/schedule/sim_hooks.h"
#include "runtime/schedule/sim_input.h"

// Profiler stages and unit counters, in report order.
enum GstageId : int {
    kStageHost = 0,
    kStageSim = 1,
    kStageM68k = 2,
    kStageZ80 = 3,
    kStageVdp = 4,
    kStageTitleVideo = 5,
    kStageAudioSynth = 6,
    kStageReplay = 7,
    kStageAudioOut = 8,
    kStagePresent = 9,
    kStagePacer = 10,
    kStageRewind = 11,
    kStageNetplay = 12,
    kStageM68kFloor = 13,
};
enum GunitId : int {
    kUnitTicks = 0,
    kUnitZ80Insns = 1,
    kUnitZ80Cycles = 2,
    kUnitVdpRows = 3,
    kUnitVdpEvalRows = 4,
    kUnitProducerRows = 5,
    kUnitFmSamples = 6,
    kUnitPsgSamples = 7,
    kUnitReplayTicks = 8,
    kUnitRewindCaptures = 9,
    kUnitAudioFlushes = 10,
    kUnitMixFrames = 11,
    kUnitPresents = 12,
    kUnitRamCalls = 13,
    kUnitRamInsns = 14,
    kUnitRamFailures = 15,
    kUnitMisses = 16,
    kUnitMissesSkipped = 17,
    kUnitFloorRuns = 18,
    kUnitFloorInsns = 19,
};

struct MachineLinks {
    // Z80 runtime. z80_run_span runs from cycle position start to end of the
    // current line and returns the position reached (start when start >= end).
    // Default: the Z80 time moves on without running anything.
    uint32_t (*z80_run_span)(uint32_t start, uint32_t end);
    // Running total of Z80 cycles executed by spans (s_z80_progress).
    uint64_t (*z80_progress)(void);
    // Clears the Z80 runtime's step statistics (machine reset).
    void (*z80_runtime_reset)(void);

    // Audio event queue: one stamped chip write (port 0-3 YM2612, 4 PSG).
    // Default: the event is dropped.
    void (*audio_event_push)(uint32_t time, uint8_t port, uint8_t value);
    // A data port write with its address latch: the same two events as
    // push(time, address_port, latch) then push(time, address_port + 1,
    // value), in one call. Default: those two pushes through audio_event_push.
    void (*audio_event_push_pair)(uint32_t time, uint8_t address_port, uint8_t latch,
                                  uint8_t value);
    // End-of-frame sound: sorts and applies the frame's events and renders
    // into the given buffers (never null here); returns the counts produced.
    // Default: nothing produced.
    void (*audio_end_frame)(int16_t *fm, uint32_t fm_capacity, int16_t *psg, uint32_t psg_capacity,
                            uint32_t *fm_frames, uint32_t *psg_samples);

    // Colour model. colour_cb receives every CRAM write (reset and state
    // loads install gvdp_colour_cb in the VDP block, which forwards here).
    GvdpCramWriteFn colour_cb;
    // Rebuilds s_cram_argb entries 0-191 from CRAM (after a state load).
    void (*colour_cache_rebuild)(void);
    // Machine reset: the entry after the 192 palette entries becomes opaque black.
    void (*colour_cache_reset)(void);
    // Renderer's s_unlimited_sprites, part of the machine rollback section.
    uint32_t (*unlimited_sprites_get)(void);
    void (*unlimited_sprites_set)(uint32_t on);

    // Video. One output line of a shown frame (the sink logic of the line
    // sinks), and the sprite evaluation of an unshown frame's line when the
    // display is enabled (status bits only).
    void (*video_output_line)(const VideoLineSink *line_sink, uint32_t output_line);
    void (*sprite_eval_line)(uint32_t output_line);
    // Drops the HD capture frame under construction and marks none published.
    void (*gvdp_hd_reset)(void);

    // Fatal report of watchdogs and stack checks; the caller exits afterwards.
    // Default: a short report on stderr.
    int (*crash_report_dump_persistent)(const char *reason, uint32_t address, int is_write,
                                        uint64_t frame);

    // The game's entry routines and dispatch by address. Defaults: nothing
    // runs until machine_links_install_game() names the game's routines;
    // calls by address go to the runtime's dispatcher.
    void (*tvxq77_call_entry_point)(void);
    void (*tvxq77_call_vblank)(void);
    void (*tvxq77_call_hblank)(void);
    void (*recomp_call_addr)(uint32_t address);

    // Feedback replay. genesis_replay_begin may replace the input; 0 skips
    // the tick. genesis_replay_checkpoint closes the tick (bank given for the
    // "replay_ticks" unit). Defaults: no replay.
    int (*genesis_replay_begin)(SimInput *input);
    void (*genesis_replay_checkpoint)(int bank);

    // Runtime evidence: counts the session frame and runs the flush cadence.
    void (*evidence_frame_end)(void);

    // Stage profiler. gstage_enter switches the charged stage and returns the
    // previous one; gstage_frame_begin chooses the bank and fine setting for a
    // step and returns a token for gstage_frame_end; gunit_add counts units of
    // the running bank. Defaults do nothing.
    int (*gstage_enter)(int stage);
    // Nonzero while the per-scanline stages are charged (a finely profiled
    // frame): the scheduler's per-line stage changes call gstage_enter only
    // then, so an unprofiled line costs a load, not calls. Default: never.
    const uint32_t *gstage_lines;
    int (*gstage_frame_begin)(int bank);
    void (*gstage_frame_end)(int token);
    void (*gunit_add)(int unit, uint64_t count);

    // Blocks of the save-state machine part beside the machine image, as
    // streams; each returns nonzero on success. The CPU and timing block
    // defaults to the runtime's own; the sound chips default to empty blocks.
    int (*glue_save_state)(std::FILE *stream);
    int (*glue_load_state)(std::FILE *stream);
    int (*ym2612_save_state)(std::FILE *stream);
    int (*ym2612_load_state)(std::FILE *stream);
    int (*sega_psg_save)(std::FILE *stream);
    int (*sega_psg_load)(std::FILE *stream);
};

extern "C" MachineLinks g_machine_links;

// Puts every slot of g_machine_links back to its default.
void machine_links_reset_defaults();

// Installs the game's entry routines (null: nothing runs) in g_machine_links
// and makes them the defaults that machine_links_reset_defaults() restores.
// The runtime names nothing of the game itself; the composition root (and a
// test that runs the game) installs them.
void machine_links_install_game(void (*entry_point)(void), void (*vblank)(void),
                                void (*hblank)(void));
