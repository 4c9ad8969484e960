// Records the shell hands to genesis_sim_step each frame: the sound buffers
// the frame's mix lands in, and the hook record (pre-tick and post-drain
// callbacks, video line sink, row producer).
#pragma once

#include <cstdint>

// Receives one ARGB output line. genesis_indexed_sink_adapter has this shape
// and takes a VideoLineSink record as the sink object.
typedef void (*GenesisLineSinkFn)(void *sink, int line, const uint32_t *pixels, int width);

struct SimAudioSink {
    int16_t *fm;            // interleaved stereo frames
    uint32_t fm_capacity;   // in frames (4096)
    uint32_t *fm_count;     // receives the FM frames produced, may be null
    int16_t *psg;           // mono samples
    uint32_t psg_capacity;  // in samples (16,384)
    uint32_t *psg_count;    // receives the PSG samples produced, may be null
};

struct SimHooks;
typedef void (*SimPreTickFn)(void *user);
typedef int (*SimPostDrainFn)(void *user, const SimHooks *hooks);

// Any member may be null; a null record stands for one with every member null.
struct SimHooks {
    SimPreTickFn pre_tick;
    GenesisLineSinkFn video_line_sink;
    void *sink_object;
    SimPostDrainFn post_drain;
    void *user;
    const void *row_producer;  // RowProducer of the video layer
};

constexpr uint32_t kSimFmCapacity = 4096;
constexpr uint32_t kSimPsgCapacity = 16384;
