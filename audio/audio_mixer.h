// End-of-frame sound: the frame's queued chip writes are drained, kept in
// address/data pairs, sorted by time, split at the audio frame end
// (895,780 master clocks), replayed into the YM2612 path and the PSG, and
// cross-faded between filtered and raw. audio_flush then mixes FM and PSG
// into one 223,721 Hz stereo block for the WAV capture and the bridge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "audio/sega_psg.h"
#include "runtime/schedule/sim_hooks.h"  // SimAudioSink

constexpr uint32_t kAudioFrameEnd = 895780;  // 260 clocks before the video frame end
constexpr uint32_t kFmClocksPerSample = 1008;
constexpr size_t kSinkFmCapacity = 4096;
constexpr size_t kSinkPsgCapacity = 16384;
constexpr size_t kMixOutFrames = 16384;
constexpr double kMixRate = 223721.0;

// One entry of the frame's event list.
struct MixerFrameEvent {
    uint32_t time;
    uint8_t port;
    uint8_t value;
    uint32_t seq;  // position in push order
};

// One chip family's share of a frame, handed to the replay jobs.
struct mixer_job {
    const MixerFrameEvent *events;
    uint32_t count;
    uint32_t end_time;
    int16_t *out;  // filtered output
    size_t capacity;
    int16_t *raw;  // raw output
    size_t produced;
    int no_leftover;
    int may_hold_psg = 1;  // 0: no PSG event among the events
};

// The YM2612 path as the mixer drives it. advance(clocks) adds the clocks
// to the path's master-clock remainder and, when the sum exceeds 1007,
// renders sum / 1008 samples into its rings, keeping sum % 1008.
struct AudioFmOps {
    void (*init)(void);
    void (*write)(uint8_t port, uint8_t value);
    void (*advance)(uint32_t master_clocks);
    // Copies up to n frames of the filtered and raw rings (either may be
    // null) and consumes them; returns the number copied.
    uint32_t (*render_pair)(int16_t *filtered, int16_t *raw, uint32_t n);
    double (*sample_rate)(void);
};

// The optional FM shadow. Every member may be null; a null armed() means
// never armed.
struct AudioShadowOps {
    int (*armed)(void);
    void (*write)(uint8_t port, uint8_t value);
    void (*advance)(uint32_t master_clocks);
    void (*job)(mixer_job *fm_job);
    void (*verify_and_substitute)(int16_t *fm, uint32_t frames);
    int (*substituting)(void);
};

// Job and executor shapes of the engine worker (execute_shadow_jobs with
// the worker as context): job1(argument1) and job2(argument2) run, possibly
// in parallel, and the executor returns when both are done.
typedef void (*AudioJobFn)(uintptr_t argument);
typedef void (*AudioExecutorFn)(AudioJobFn job1, uintptr_t argument1, AudioJobFn job2,
                                uintptr_t argument2, void *context);

// Installs another FM path in place of the canonical YM2612 path (tests,
// benchmarks); null puts the canonical path back. Without a call the mixer
// drives the canonical path.
void audio_mixer_set_fm_ops(const AudioFmOps *ops);
const AudioFmOps *audio_mixer_fm_ops();
void audio_mixer_set_shadow_ops(const AudioShadowOps *ops);
void audio_mixer_set_executor(AudioExecutorFn executor, void *context);

// Start-up: resets both chips, derives the cross-fade spans from their rates
// and applies the filter-bypass setting.
void audio_mixer_init(int bypass_filter);
void audio_mixer_set_filter_bypass(int on);
// Master volume from a 0..100 setting (clamped).
void audio_mixer_set_master_volume(int volume_percent);
int audio_mixer_master_volume();
// PSG divisor; returns -1 and changes nothing outside 1..64.
int audio_mixer_set_psg_vol_div(int divisor);

// Shared Genesis PSG, created on first use (aborts when it cannot be).
sega_psg *get_psg();
// Its save-state block, in the form of the machine's save-state links.
int audio_psg_save_state(FILE *file);
int audio_psg_load_state(FILE *file);

// End-of-frame processing after the 262 lines: drains, sorts, splits and
// replays the frame's events into the sink. A missing sink, or one without
// either buffer, renders into scratch buffers and reports no counts through
// it. Returns FM frames; the PSG sample count goes to *psg_samples.
uint32_t audio_mix_frame(const SimAudioSink *sink, uint32_t *psg_samples);
// The same with plain buffers (the machine link's form); null buffers use
// the scratch buffers. Either count pointer may be null.
void audio_end_frame(int16_t *fm, uint32_t fm_capacity, int16_t *psg, uint32_t psg_capacity,
                     uint32_t *fm_frames, uint32_t *psg_samples);

void mixer_main_job(void *jobs /* mixer_job[2]: FM, PSG */);
// FM cross-fade; apply = 0 only moves the mix position.
void filter_present(int16_t *filtered, const int16_t *raw, size_t frames, uint32_t span, int apply);

// The shell's sink (s_fm_accum / s_psg_accum and their counts) and its clear
// before each step.
SimAudioSink *audio_shell_sink();
void audio_shell_sink_clear();

// Final mix and delivery of one frame.
void audio_flush(uint32_t frame, int publish, uint32_t fm_frames, uint32_t psg_samples);

// Pre-resampling dump (GENESIS_AUDIO_PREDRC), called by the shell's post-drain hook.
void dump_predrc(uint32_t fm_frames, uint32_t psg_samples);
void snd_trace_dump();
void chip_trace_dump();

struct AudioDeliveryStats {
    uint32_t fm_frames_last;
    uint32_t out_frames_last;
    uint64_t fm_frames_total;
    uint64_t out_frames_total;
    uint32_t flushes;
    uint32_t unpublished;
    uint32_t min_fill_ms;  // FFFFFFFFh until measured
    uint32_t underrun_events;
};

struct AudioHostTiming {
    uint64_t conceals;
    uint64_t repeated;
    uint32_t lock_wait_us;
    uint32_t callback_peak_us;
    uint32_t fill_us;
};

const AudioDeliveryStats *audio_delivery_stats();
const AudioHostTiming *audio_host_timing();
