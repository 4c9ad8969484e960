// Links between the mixer and the audio output inside the audio library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/audio_output.h"
#include "audio/rab.h"

// Audio output side (audio_output.cpp).
bool audio_output_bridge_ready();
bool audio_output_playback_enabled();
rab_bridge *audio_output_bridge();
void audio_output_lock();
void audio_output_unlock();
// Returns the longest callback since the last call and clears it.
uint32_t audio_output_take_callback_peak();

// Device trace (GENESIS_AUDIO_BUFFER_TRACE); null when tracing is off.
struct AudioBufferTrace {
    uint64_t callbacks;
    uint64_t callback_peak_us;
    uint64_t wait_peak_us;
    uint64_t conceals, repeated, underruns, overflows;
    uint64_t fill_us;
    uint64_t prepared_publishes;
    uint64_t s16_publishes;
    uint64_t prepare_ticks;
    uint64_t publish_ticks;
    uint64_t exclusion_ticks;
    uint64_t publish_max_ticks;
};
AudioBufferTrace *audio_output_trace();

// WAV capture: appends n interleaved stereo frames when a capture runs.
void audio_wav_append(const int16_t *frames, size_t n);

// Mixer side (audio_mixer.cpp): the underrun and flush-interval baselines,
// reset when playback restarts.
void audio_mixer_reset_delivery_baselines();
void audio_mixer_reset_min_fill();

// Re-reads the environment switches and dump paths on next use (closing
// open dump files).
void audio_debug_reload_env();
void audio_event_debug_reload();
void audio_output_debug_reload();

struct AudioMixerSwitches {
    bool no_spread;
    bool no_pairguard;
    bool no_leftover;
    bool no_clamp;
};
const AudioMixerSwitches &audio_mixer_switches();

// Puts the WAV data size near a limit without writing gigabytes.
void audio_wav_debug_set_data_bytes(uint32_t bytes);
