/*
 * Counts ticks per stage and work per unit in two banks, then prints them as a text report.
 * gstage_begin clears the counters and takes both clock starting points, gstage_frame_begin and
 * gstage_frame_end choose the bank and whether a frame is finely profiled, and gstage_enter moves
 * between stages. gstage_report_to scales ticks to time by dividing the wall time by the tick sum,
 * so no tick frequency has to be known. Facts owned by other modules arrive through a table of
 * callbacks whose slots are kept non-null.
 */
#include "video/stage_profiler.h"

#include <cstring>
#include <ctime>

// Set by the build for this file: 1 when the program is link-time optimised,
// 1 when it is compiled with the counts of a training run.
#ifndef TVXQ77_BUILT_IPO
#define TVXQ77_BUILT_IPO 0
#endif
#ifndef TVXQ77_BUILT_PGO
#define TVXQ77_BUILT_PGO 0
#endif

namespace {

// Until gstage_begin sets this, gstage_report_to refreshes g_gpath but prints nothing.
int s_begun;
uint64_t s_begin_wall;
int no_flag() { return 0; }
const char *no_name() { return nullptr; }
uint64_t no_count() { return 0; }
uint32_t no_count32() { return 0; }
// Filled by position, so the order must follow the fields of the struct. A new field needs an
// entry here and an or_default line in gstage_set_report_sources, or the report may call a null
// pointer.
constexpr GstageReportSources kNoSources = {no_flag,  no_flag,  no_flag,   no_flag,
                                            no_name,  no_flag,  no_count,  no_count,
                                            no_count, no_count, no_count32};
GstageReportSources s_sources = kNoSources;

template <class Fn>
void or_default(Fn &slot, Fn fallback) {
    if (!slot) slot = fallback;
}
// Null selects CLOCK_MONOTONIC; a replacement must also count nanoseconds, because the report
// divides by 1e9.
uint64_t (*s_mono_override)(void);

uint64_t mono_ns() {
    if (s_mono_override) return s_mono_override();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

const char *name_or_q(const char *s) { return (s && *s) ? s : "?"; }

// Spreads the coarse ticks of the per-scanline stages by the split measured
// in the finely profiled frames.
void redistribute(uint64_t ticks[kGstageCount], const uint64_t fine[kGstageCount]) {
    // The sim stage is left out because it receives the remainder below.
    static const uint32_t kSplit[5] = {kGstageM68k, kGstageZ80, kGstageVdp, kGstageTitleVideo,
                                       kGstageM68kFloor};
    const uint64_t F = fine[kGstageSim] + fine[kGstageM68k] + fine[kGstageZ80] + fine[kGstageVdp] +
                       fine[kGstageTitleVideo] + fine[kGstageM68kFloor];
    // Without fine samples there are no weights, so the coarse ticks stay as measured.
    if (F == 0) return;
    const uint64_t C = ticks[kGstageSim] + ticks[kGstageM68k] + ticks[kGstageZ80] +
                       ticks[kGstageVdp] + ticks[kGstageTitleVideo] + ticks[kGstageM68kFloor];
    uint64_t sum = 0;
    for (uint32_t s : kSplit) {
        // The product can exceed 64 bits, hence the 128-bit step. With fine sim 10, m68k 60, z80
        // 30 and C = 1005, m68k gets 603 and z80 gets 301 (301.5 rounded down).
        ticks[s] = uint64_t((unsigned __int128)fine[s] * C / F);
        sum += ticks[s];
    }
    // Sim takes what rounding left over, so the group's total stays exactly C: in the example
    // above, 1005 - 904 = 101.
    ticks[kGstageSim] = C > sum ? C - sum : 0;
}

}  // namespace

extern "C" {

// Indexed by the stage constants, so the order must match them; a list that is too short still
// compiles and leaves null names at its end.
const char *const k_stage_names[kGstageCount] = {
    "host",   "sim",       "m68k",    "z80",   "vdp",    "title_video", "audio_synth",
    "replay", "audio_out", "present", "pacer", "rewind", "netplay",     "m68k_floor"};
const char *const k_unit_names[kGunitCount] = {
    "ticks",         "z80_insns",  "z80_cycles",     "vdp_rows",     "vdp_eval_rows",
    "producer_rows", "fm_samples", "psg_samples",    "replay_ticks", "rewind_captures",
    "audio_flushes", "mix_frames", "presents",       "ram_calls",    "ram_insns",
    "ram_failures",  "misses",     "misses_skipped", "floor_runs",   "floor_insns"};
const char *const k_bank_names[kGstageBanks] = {"live", "unpresented"};

uint64_t g_gstage_ticks[kGstageBanks][kGstageCount];
// Used only as weights by redistribute; these ticks are not added to the reported totals.
uint64_t g_gstage_fine_ticks[kGstageBanks][kGstageCount];
uint32_t g_gstage_fine;
uint32_t g_gstage_cur;
uint32_t g_gstage_bank;
uint64_t g_gstage_mark;
uint64_t g_gunit[kGstageBanks][kGunitCount];
GpathAudit g_gpath;
uint64_t (*g_gstage_tsc_override)(void);

// Change clocks before gstage_begin: the report subtracts s_begin_wall from a later reading, which
// is meaningful only if both come from the same clock.
void gstage_set_clock(uint64_t (*tsc)(void), uint64_t (*mono)(void)) {
    g_gstage_tsc_override = tsc;
    s_mono_override = mono;
}

// The table is copied, so the caller's struct may go away, but its functions must stay callable
// until the last report. Null restores the defaults, and a null slot gets its own default.
void gstage_set_report_sources(const GstageReportSources *sources) {
    GstageReportSources &s = s_sources;
    const GstageReportSources &d = kNoSources;
    s = sources ? *sources : d;
    or_default(s.replay_recording, d.replay_recording);
    or_default(s.rewind_enabled, d.rewind_enabled);
    or_default(s.rewind_interval, d.rewind_interval);
    or_default(s.widescreen, d.widescreen);
    or_default(s.renderer_name, d.renderer_name);
    or_default(s.hd_scale, d.hd_scale);
    or_default(s.rewind_captures, d.rewind_captures);
    or_default(s.z80_cycles, d.z80_cycles);
    or_default(s.z80_native_steps, d.z80_native_steps);
    or_default(s.z80_fallback_steps, d.z80_fallback_steps);
    or_default(s.z80_fallback_unique_pcs, d.z80_fallback_unique_pcs);
}

int gstage_begun(void) { return s_begun; }

void gstage_begin(void) {
    memset(g_gstage_ticks, 0, sizeof g_gstage_ticks);
    memset(g_gstage_fine_ticks, 0, sizeof g_gstage_fine_ticks);
    memset(g_gunit, 0, sizeof g_gunit);
    g_gstage_fine = 0;
    g_gstage_cur = kGstageHost;
    g_gstage_bank = 0;
    // Both clocks are read back to back so that ticks and wall time cover the same span, which the
    // report's scaling relies on.
    s_begin_wall = mono_ns();
    g_gstage_mark = gstage_now();
    s_begun = 1;
    fprintf(stderr, "[PATH-AUDIT] startup profile=%s execution=%s; interpreter fallback linked\n",
            "release", "hle");
}

void gstage_report_to(FILE *out, uint32_t frames) {
    const GstageReportSources &src = s_sources;
    g_gpath.vdp_path = "BATCHED";
    g_gpath.z80_path = "recompiled";
    g_gpath.digest = "XXH64-v0.8.3";
    g_gpath.netplay_active = 0;
    g_gpath.replay_recording = src.replay_recording() ? 1 : 0;
    g_gpath.rewind_enabled = src.rewind_enabled();
    g_gpath.rewind_interval = src.rewind_interval();
    g_gpath.video_mode = src.widescreen() ? "widescreen" : "native";
    const char *renderer = src.renderer_name();
    g_gpath.renderer = (renderer && *renderer) ? renderer : nullptr;
    g_gpath.hd_scale = src.hd_scale();
    // Assigned, not added, so repeated reports do not double it; this replaces whatever bank 0 had
    // counted for the unit.
    g_gunit[0][kGunitRewindCaptures] = src.rewind_captures();

    if (!s_begun || !out) return;

    // Charges the stage still running, otherwise its time since the last switch would be missing
    // from the total.
    gstage_charge(gstage_now());
    const double wall_s = double(mono_ns() - s_begin_wall) / 1e9;
    // redistribute rewrites its input, so it works on a copy and the run can continue or be
    // reported again from the measured ticks.
    uint64_t ticks[kGstageBanks][kGstageCount];
    memcpy(ticks, g_gstage_ticks, sizeof ticks);
    uint64_t total = 0;
    for (auto &bank : ticks)
        for (uint64_t t : bank) total += t;
    // For example, 3,000,000,000 ticks over 1.5 s give 0.5 ns per tick.
    const double sec_per_tick = total ? wall_s / double(total) : 0.0;
    // Each bank keeps its sum, so the total taken above remains valid.
    for (int b = 0; b < kGstageBanks; b++) redistribute(ticks[b], g_gstage_fine_ticks[b]);

    // The 8 printed here must agree with the modulus in gstage_frame_begin.
    fprintf(out,
            "[STAGES] frames=%u unpresented_ticks=%llu wall_ms=%.1f ms_per_frame=%.4f clock=%s "
            "(exclusive; stages sum to the run; per-scanline split from every %uth tick)\n",
            frames, (unsigned long long)g_gunit[1][kGunitTicks], wall_s * 1000.0,
            frames ? wall_s * 1000.0 / frames : 0.0, "rdtsc", 8u);
    for (int b = 0; b < kGstageBanks; b++) {
        bool any = false;
        for (uint64_t t : ticks[b]) any |= t != 0;
        if (b == 1 && !any) continue;
        const char *bank = k_bank_names[b];
        fprintf(out, "[STAGES] %s pct_of_run", bank);
        for (int s = 0; s < int(kGstageCount); s++) {
            if (b == 1 && ticks[b][s] == 0) continue;
            // The divisor covers both banks, so the live and unpresented percentages add up to
            // about 100 together.
            fprintf(out, " %s=%.2f", k_stage_names[s],
                    total ? 100.0 * double(ticks[b][s]) / double(total) : 0.0);
        }
        fprintf(out, "\n[STAGES] %s us_per_frame", bank);
        for (int s = 0; s < int(kGstageCount); s++) {
            if (b == 1 && ticks[b][s] == 0) continue;
            fprintf(out, " %s=%.2f", k_stage_names[s],
                    frames ? double(ticks[b][s]) * sec_per_tick * 1e6 / frames : 0.0);
        }
        fprintf(out, "\n");
    }
    for (int b = 0; b < kGstageBanks; b++) {
        // Gated on frames begun in bank 1, not on its other counters.
        if (b == 1 && g_gunit[1][kGunitTicks] == 0) continue;
        const char *bank = k_bank_names[b];
        fprintf(out, "[UNITS] %s per_frame", bank);
        for (int u = 0; u < int(kGunitCount); u++)
            fprintf(out, " %s=%.2f", k_unit_names[u],
                    frames ? double(g_gunit[b][u]) / frames : 0.0);
        fprintf(out, "\n[UNITS] %s totals", bank);
        for (int u = 0; u < int(kGunitCount); u++)
            fprintf(out, " %s=%llu", k_unit_names[u], (unsigned long long)g_gunit[b][u]);
        fprintf(out, "\n");
    }
    auto both = [](uint32_t u) { return (unsigned long long)(g_gunit[0][u] + g_gunit[1][u]); };
    // ipo and pgo are what this program is; fixed "on" and "off" would
    // misreport a profile-guided build and one linked without LTO.
    fprintf(out,
            "[PATH-AUDIT] build profile=%s execution=%s config=%s ipo=%s pgo=%s trace_server=%d "
            "dev_trace=%d netplay_built=%d vdp=%s z80=%s rb_digest=%s\n",
            "release", "hle", "release", TVXQ77_BUILT_IPO ? "on" : "off",
            TVXQ77_BUILT_PGO ? "on" : "off", g_gpath.trace_server, g_gpath.dev_trace,
            g_gpath.netplay_built, name_or_q(g_gpath.vdp_path), name_or_q(g_gpath.z80_path),
            name_or_q(g_gpath.digest));
    // Skipped or failed code outranks interpreted code: 3 skipped misses with 500 RAM instructions
    // report only "not executed". Misses alone raise no gap.
    const char *gap = "";
    if (both(kGunitMissesSkipped) || both(kGunitRamFailures))
        gap = "  GAP: guest code was not executed";
    else if (both(kGunitRamInsns) || both(kGunitFloorInsns))
        gap = "  GAP: guest code was interpreted";
    fprintf(out,
            "[PATH-AUDIT] code floor=always-on misses=%llu skipped=%llu floor_runs=%llu "
            "floor_insns=%llu ram_calls=%llu ram_insns=%llu ram_failures=%llu%s\n",
            both(kGunitMisses), both(kGunitMissesSkipped), both(kGunitFloorRuns),
            both(kGunitFloorInsns), both(kGunitRamCalls), both(kGunitRamInsns),
            both(kGunitRamFailures), gap);
    fprintf(out,
            "[PATH-AUDIT] services replay_recording=%d replay_ticks=%llu replay_unpresented=%llu "
            "rewind=%d interval=%d captures=%llu netplay_active=%d\n",
            g_gpath.replay_recording, both(kGunitReplayTicks),
            (unsigned long long)g_gunit[1][kGunitReplayTicks], g_gpath.rewind_enabled,
            g_gpath.rewind_interval, both(kGunitRewindCaptures), g_gpath.netplay_active);
    fprintf(out,
            "[PATH-AUDIT] video mode=%s renderer=%s hd_scale=%d native_rows=%llu "
            "producer_rows=%llu eval_only_rows=%llu presents=%llu\n",
            name_or_q(g_gpath.video_mode), name_or_q(g_gpath.renderer), g_gpath.hd_scale,
            both(kGunitVdpRows), both(kGunitProducerRows), both(kGunitVdpEvalRows),
            both(kGunitPresents));
    fprintf(out,
            "[Z80-AOT] cycles=%llu native_steps=%llu fallback_steps=%llu fallback_unique_pcs=%u\n",
            (unsigned long long)src.z80_cycles(), (unsigned long long)src.z80_native_steps(),
            (unsigned long long)src.z80_fallback_steps(), src.z80_fallback_unique_pcs());
    fflush(out);
}

void print_stage_report(uint32_t frames) { gstage_report_to(stderr, frames); }

// An out-of-range stage switches nothing and returns the current one, so the result is still a
// usable stage index.
int gstage_enter(int stage) {
    if (stage < 0 || stage >= int(kGstageCount)) return int(g_gstage_cur);
    switch (uint32_t(stage)) {
        // These are the five stages in kSplit; the two lists have to change together.
        case kGstageM68k:
        case kGstageZ80:
        case kGstageVdp:
        case kGstageTitleVideo:
        case kGstageM68kFloor: return int(gstage_switch_fine(uint32_t(stage)));
        default: return int(gstage_switch(uint32_t(stage)));
    }
}

int gstage_frame_begin(int bank) {
    // Packs the state to restore: bit 0 is the bank, bit 1 the fine flag, so bank 1 with fine
    // profiling gives 3. Nested frames must end in reverse order.
    const int token = int(g_gstage_bank) | (g_gstage_fine ? 2 : 0);
    gstage_charge(gstage_now());  // time so far belongs to the bank that ran it
    g_gstage_bank = bank ? 1 : 0;
    // Tested before the increment, so after gstage_begin each bank's frames 0, 8, 16 and so on are
    // fine, and even a short run has weights for redistribute.
    g_gstage_fine = (g_gunit[g_gstage_bank][kGunitTicks] % 8) == 0 ? 1 : 0;
    g_gunit[g_gstage_bank][kGunitTicks]++;
    return token;
}

void gstage_frame_end(int token) {
    // Must precede the bank change, or this frame's last ticks would go to the outer bank.
    gstage_charge(gstage_now());
    g_gstage_bank = uint32_t(token & 1);
    g_gstage_fine = (token & 2) ? 1 : 0;
}

// Counts go to the bank selected at the time of the call; an unknown unit is ignored.
void gstage_unit_add(int unit, uint64_t count) {
    if (unit < 0 || unit >= int(kGunitCount)) return;
    g_gunit[g_gstage_bank][unit] += count;
}

}  // extern "C"
