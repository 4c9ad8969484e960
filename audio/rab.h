// Resampling audio bridge. Connects a producer that delivers sound in
// frame-sized bursts at one rate with a consumer that pulls small blocks at
// another rate on its own thread: an input ring of float frames, a
// polyphase windowed-sinc resampler, a slow slew-limited control loop that
// steers the fill toward a target, a preroll, 3 ms fades and concealment of
// underruns by looping the latest pitch period.
//
// The bridge does no locking: the caller serialises push, pull and reset.
#pragma once

#include <cstdint>

extern "C" {

struct rab_config {
    int32_t mode;      // 0, 1 or 2: resampling and period-search variant
    int32_t channels;  // 1 or 2
    double input_rate;
    double output_rate;
    int32_t taps;    // even, at least 4
    int32_t phases;  // at least 16
    double target_ms;
    double max_fill_ms;
    double gain;        // rate-control gain
    double max_adjust;  // below 1
    double smoothing;
    double slew;
    double deadband_ms;
    double reserved_a;  // only required to be finite
    double reserved_b;
    double preroll_ms;
    int32_t conceal;
    double conceal_min_ms;
    double conceal_max_ms;
    double conceal_limit_ms;
    double conceal_xfade_ms;
};

struct rab_stats {
    uint64_t frames_pushed;
    uint64_t frames_pulled;
    uint64_t underruns;
    uint64_t overflows;
    uint64_t repeated;
    uint64_t conceals;
    double fill_ms;
    double rate_adjust;
};

struct rab_bridge {
    rab_config cfg;
    int32_t half;
    float *table;       // taps x phases
    float *ring;        // capacity x channels, interleaved
    uint64_t capacity;  // frames
    uint64_t write;     // frames ever written
    double read;        // fractional input frame
    double step;        // input frames per output frame
    double smoothed_error;
    double adjust;
    double gain;  // output gain 0..1
    int32_t playing;
    double start_ms;
    float last[2];
    int32_t concealing;
    double loop_start;
    double period;
    double conceal_pos;
    uint64_t concealed;
    rab_stats stats;
};

enum RabError : int {
    RAB_OK = 0,
    RAB_ERR_NULL = 1,
    RAB_ERR_CHANNELS = 2,
    RAB_ERR_TAPS = 3,
    RAB_ERR_PHASES = 4,
    RAB_ERR_RATE = 5,
    RAB_ERR_ALLOC_TABLE = 6,
    RAB_ERR_ALLOC_RING = 7,
    RAB_ERR_MODE = 8,
    RAB_ERR_VALUE = 9,
    RAB_ERR_SIZE = 10,
};

void rab_config_defaults(rab_config *config);
int rab_init(rab_bridge *bridge, const rab_config *config);
void rab_free(rab_bridge *bridge);
void rab_reset(rab_bridge *bridge);
void rab_push(rab_bridge *bridge, const int16_t *frames, int n);
int rab_try_push_prepared(rab_bridge *bridge, const float *frames, int n);
void rab_pull(rab_bridge *bridge, int16_t *out, int n);
double rab_fill_ms(const rab_bridge *bridge);
void rab_get_stats(const rab_bridge *bridge, rab_stats *stats);

// Text of an rab_init result, for messages.
const char *rab_error_text(int code);

}  // extern "C"
