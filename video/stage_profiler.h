// Always-on exclusive time profile: exactly one stage owns the CPU time at
// any moment; every stage change charges the time-stamp counter ticks since
// the last change to the stage that ends. Presented and unpresented frames
// are kept in two banks, each with its own unit counters.
#pragma once

#include <cstdint>
#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <time.h>
#endif

// Stage numbers (k_stage_names order).
enum : uint32_t {
    kGstageHost = 0,
    kGstageSim = 1,
    kGstageM68k = 2,
    kGstageZ80 = 3,
    kGstageVdp = 4,
    kGstageTitleVideo = 5,
    kGstageAudioSynth = 6,
    kGstageReplay = 7,
    kGstageAudioOut = 8,
    kGstagePresent = 9,
    kGstagePacer = 10,
    kGstageRewind = 11,
    kGstageNetplay = 12,
    kGstageM68kFloor = 13,
    kGstageCount = 14,
};

// Unit counters (k_unit_names order).
enum : uint32_t {
    kGunitTicks = 0,
    kGunitZ80Insns,
    kGunitZ80Cycles,
    kGunitVdpRows,
    kGunitVdpEvalRows,
    kGunitProducerRows,
    kGunitFmSamples,
    kGunitPsgSamples,
    kGunitReplayTicks,
    kGunitRewindCaptures,
    kGunitAudioFlushes,
    kGunitMixFrames,
    kGunitPresents,
    kGunitRamCalls,
    kGunitRamInsns,
    kGunitRamFailures,
    kGunitMisses,
    kGunitMissesSkipped,
    kGunitFloorRuns,
    kGunitFloorInsns,
    kGunitCount = 20,
};

constexpr int kGstageBanks = 2;  // 0 "live", 1 "unpresented"

// Path audit of the end-of-run report.
struct GpathAudit {
    const char *vdp_path;
    const char *z80_path;
    const char *digest;
    const char *video_mode;
    const char *renderer;   // null for none
    int32_t trace_server;   // never set in this build
    int32_t dev_trace;      // never set in this build
    int32_t netplay_built;  // never set in this build
    int32_t netplay_active;
    int32_t replay_recording;
    int32_t rewind_enabled;
    int32_t rewind_interval;
    int32_t hd_scale;
};

// What the report reads from other modules; the shell installs the table
// before the run ends. A member left null reads as its default (0, or no
// renderer name), so the report calls every member without a check.
struct GstageReportSources {
    int (*replay_recording)(void);  // feedback replay initialised, not failed, recording or playing
    int (*rewind_enabled)(void);
    int (*rewind_interval)(void);
    int (*widescreen)(void);             // widescreen setting on
    const char *(*renderer_name)(void);  // renderer recorded at start-up
    int (*hd_scale)(void);
    uint64_t (*rewind_captures)(void);
    uint64_t (*z80_cycles)(void);
    uint64_t (*z80_native_steps)(void);
    uint64_t (*z80_fallback_steps)(void);
    uint32_t (*z80_fallback_unique_pcs)(void);
};

extern "C" {
extern const char *const k_stage_names[kGstageCount];
extern const char *const k_unit_names[kGunitCount];
extern const char *const k_bank_names[kGstageBanks];

extern uint64_t g_gstage_ticks[kGstageBanks][kGstageCount];
extern uint64_t g_gstage_fine_ticks[kGstageBanks][kGstageCount];
extern uint32_t g_gstage_fine;
extern uint32_t g_gstage_cur;
extern uint32_t g_gstage_bank;
extern uint64_t g_gstage_mark;
extern uint64_t g_gunit[kGstageBanks][kGunitCount];
extern GpathAudit g_gpath;

// Clears every counter, stage 0, bank 0, fine off, marks the start and prints
// the start-up path audit line.
void gstage_begin(void);
// True once gstage_begin ran.
int gstage_begun(void);
void gstage_set_report_sources(const GstageReportSources *sources);
// Test clock: when set, replaces the time-stamp counter and the monotonic
// clock (nanoseconds); null restores the real ones.
void gstage_set_clock(uint64_t (*tsc)(void), uint64_t (*mono_ns)(void));
extern uint64_t (*g_gstage_tsc_override)(void);

void print_stage_report(uint32_t frames);

// Plain entry points for the machine's link table.
// Stage change; the per-scanline stages (m68k, z80, vdp, title_video,
// m68k_floor) switch only in finely profiled frames. Returns the stage that
// was being charged.
int gstage_enter(int stage);
// Chooses the bank of a simulation step and its fine setting (every 8th
// step of a bank) and counts the bank's "ticks" unit; the token restores
// both at gstage_frame_end.
int gstage_frame_begin(int bank);
void gstage_frame_end(int token);
void gstage_unit_add(int unit, uint64_t count);
// The same report written to another stream (tests).
void gstage_report_to(FILE *out, uint32_t frames);
}

inline uint64_t gstage_now() {
    if (g_gstage_tsc_override) return g_gstage_tsc_override();
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
#endif
}

// Charges the ticks since the last mark to the running stage.
inline void gstage_charge(uint64_t now) {
    uint64_t d = now - g_gstage_mark;
    g_gstage_ticks[g_gstage_bank][g_gstage_cur] += d;
    if (g_gstage_fine) g_gstage_fine_ticks[g_gstage_bank][g_gstage_cur] += d;
    g_gstage_mark = now;
}

// Stage change; returns the stage that ended so nested work can restore it.
inline uint32_t gstage_switch(uint32_t stage) {
    uint32_t prev = g_gstage_cur;
    gstage_charge(gstage_now());
    g_gstage_cur = stage;
    return prev;
}

// Per-scanline stages switch only in finely profiled frames; elsewhere their
// time stays in the enclosing stage. A switch to the stage already charged
// reads no clock: its time goes to the same stage either way.
inline uint32_t gstage_switch_fine(uint32_t stage) {
    if (!g_gstage_fine || g_gstage_cur == stage) return g_gstage_cur;
    return gstage_switch(stage);
}
inline void gstage_restore_fine(uint32_t prev) {
    if (g_gstage_fine && prev != g_gstage_cur) gstage_switch(prev);
}

inline void gunit_add(uint32_t unit, uint64_t n = 1) { g_gunit[g_gstage_bank][unit] += n; }
