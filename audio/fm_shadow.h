// FM shadow: an optional second YM2612 that receives the same chip writes as
// the canonical path and renders its own sound (the same DAC crossover
// ladder, or a ladder-free sum) through a lighter low-pass. Its output is
// compared with the canonical FM over windows of level envelopes; only
// after it has tracked the canonical sound for enough windows in a row does
// it replace the canonical frames, gain-matched, and it is dropped again
// ("DEGRADED") when it stops tracking. The canonical FM stays the oracle.
//
// The replay job may run on the engine worker while the canonical replay
// runs on the main thread; it touches only the shadow's own chip, remainder,
// ring and filter. Verification runs on the main thread.
#pragma once

#include <cstdint>

#include "audio/ym2612_core.h"

struct mixer_job;
struct AudioShadowOps;

constexpr uint32_t kFmShadowRingFrames = 8192;
constexpr uint32_t kFmShadowPoints = 1024;     // envelope points per window
constexpr uint32_t kFmShadowPointFrames = 64;  // frames per envelope point
constexpr uint32_t kFmShadowMaxCapacity = 16;

// Verification state, fields in their documented order.
struct FmShadowVerifier {
    float env[4];  // canonical L, R, shadow L, R
    float canon_points[kFmShadowPoints][2];
    float shadow_points[kFmShadowPoints][2];
    uint32_t point_count;
    uint32_t block_count;  // frames within the current point
    uint32_t bad_windows;
    float gain;
    uint8_t gain_calibrated;
    float ratio_history[3];
    uint32_t ratio_count;
    uint8_t substituting;
    uint32_t capacity;  // good windows needed to substitute
    uint32_t good_windows;
    uint64_t degradations;
    char pending_message[160];
    float last_correlation;
    float last_ratio;
};

// Verifier at its start: everything zero, gain 1, capacity 1.
void fm_shadow_verifier_reset(FmShadowVerifier &vf);

// Compares m canonical frames (interleaved s16) with m shadow frames
// (interleaved float) and, while substituting, overwrites the canonical
// frames with the shadow's x gain. Prints a kept degradation message first.
void fm_shadow_verify_block(FmShadowVerifier &vf, int16_t *canon, const float *shadow, uint32_t m);

// Arms (or disarms) the shadow; ladder_free selects the ladder-free sum.
// Arming initialises the shadow and prints the ARMED line.
void fm_shadow_configure(bool enabled, bool ladder_free);
// Start-up: armed when GENESIS_AUDIO_SHADOW is set, non-empty and does not
// begin with "0"; GENESIS_FM_LADDER=off selects the ladder-free sum.
// Returns whether the shadow is armed.
bool fm_shadow_configure_from_env();

int fm_shadow_armed();
int fm_shadow_substituting();
const FmShadowVerifier &fm_shadow_verifier();

// Applies one port write (0-3) to the shadow chip when armed.
void fm_shadow_write(uint8_t port, uint8_t value);
// Advances the shadow by master clocks, one output frame per 1008.
void fm_shadow_advance(uint32_t master_clocks);
// Replays a frame's FM events into the shadow and advances it to the
// job's end time. Nothing when not armed.
void mixer_shadow_job(mixer_job *job);
// Compares the frame's canonical FM frames with the shadow's and
// substitutes them while the shadow is proven; empties the shadow ring.
void fm_shadow_verify_and_substitute(int16_t *fm, uint32_t frames);

// Frames waiting in the shadow ring.
uint32_t fm_shadow_available();

// The shadow as the mixer's table of operations.
const AudioShadowOps *fm_shadow_ops();
