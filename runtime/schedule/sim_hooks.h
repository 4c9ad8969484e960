// Records the shell hands to genesis_sim_step each frame: the sound buffers
// the frame's mix lands in, and the hook record (pre-tick and post-drain
// callbacks, video line sink).
#pragma once

#include <cstdint>

// Where the output lines of a shown frame go. The scheduler hands the record
// unopened to g_machine_links.video_output_line; the video layer runs it per
// line: the row producer when it takes the line, else the indexed row when
// the sink has one and accepts the line, else the ARGB row. Every member may
// be null.
struct RowProducer;  // the video layer's
typedef void (*VideoArgbLineFn)(void *user, int line, const uint32_t *pixels, int width);
typedef void (*VideoIndexedLineFn)(void *user, int line, const uint8_t *indices, int width,
                                   const uint32_t *palette);
typedef bool (*VideoIndexedAcceptsFn)(void *user, int line, int width);
struct VideoLineSink {
    void *user;
    VideoArgbLineFn argb_line;
    VideoIndexedLineFn indexed_line;
    VideoIndexedAcceptsFn indexed_accepts;
    const RowProducer *row_producer;
};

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
    const VideoLineSink *line_sink;  // null: the frame is not shown
    SimPostDrainFn post_drain;
    void *user;
};

constexpr uint32_t kSimFmCapacity = 4096;
constexpr uint32_t kSimPsgCapacity = 16384;
