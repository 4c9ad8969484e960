#include "audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/audio_events.h"
#include "audio/audio_internal.h"
#include "audio/rab.h"
#include "audio/ym2612.h"
#include "base/file_open.h"

// --- the YM2612 path and the FM shadow as seen from here -------------------

namespace {

// The canonical YM2612 path unless another one has been installed (tests
// and benchmarks put their own in).
const AudioFmOps *s_fm_override = nullptr;
inline const AudioFmOps *fm_path() { return s_fm_override ? s_fm_override : ym2612_fm_ops(); }
const AudioShadowOps k_no_shadow = {};
const AudioShadowOps *s_shadow = &k_no_shadow;
AudioExecutorFn s_executor = nullptr;
void *s_executor_context = nullptr;

inline bool shadow_armed() { return s_shadow->armed && s_shadow->armed(); }

// --- frame buffers (static: the per-frame path allocates nothing) -----------

MixerFrameEvent s_frame[kAudioEventRingSize];
MixerFrameEvent s_psg_frame[kAudioEventRingSize];  // the frame's PSG events alone
MixerFrameEvent s_sort_scratch[kAudioEventRingSize];
int16_t s_raw_fm[8192 * 2];
int16_t s_raw_psg[kSinkPsgCapacity];
int16_t s_scratch_fm[kSinkFmCapacity * 2];
int16_t s_scratch_psg[kSinkPsgCapacity];

// Shell sink.
int16_t s_fm_accum[kSinkFmCapacity * 2];
uint32_t s_fm_count = 0;
int16_t s_psg_accum[kSinkPsgCapacity];
uint32_t s_psg_count = 0;
SimAudioSink s_shell_sink = {s_fm_accum,  kSinkFmCapacity,  &s_fm_count,
                             s_psg_accum, kSinkPsgCapacity, &s_psg_count};

// Cross-fade state.
uint32_t s_fm_filter_span = 266;
uint32_t s_psg_filter_span = 1118;
uint32_t s_fm_filter_mix = 0;
uint32_t s_psg_filter_mix = 0;
int s_filter_bypass = 0;
int s_filter_started = 0;

// Mix state.
int s_psg_vol_div = 8;
int s_master_vol = 256;
int16_t s_out[kMixOutFrames * 2];
float s_prepared[kMixOutFrames * 2];

AudioDeliveryStats s_stats = {0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0};
uint64_t s_prev_underruns = 0;
uint64_t s_last_flush_pc = 0;
AudioHostTiming s_host_timing = {};

sega_psg *s_psg_instance = nullptr;

// Environment switches and dumps.
bool s_env_read = false;
AudioMixerSwitches s_switches = {};
bool s_applied_checked = false;
FILE *s_applied_dump = nullptr;
bool s_predrc_checked = false;
FILE *s_predrc_fm = nullptr;
FILE *s_predrc_psg = nullptr;

bool switch_on(const char *name) {
    const char *v = std::getenv(name);
    return v && v[0] && v[0] != '0';
}

}  // namespace

const AudioMixerSwitches &audio_mixer_switches() {
    if (!s_env_read) {
        s_env_read = true;
        s_switches.no_spread = switch_on("GENESIS_MIXER_NO_SPREAD");
        s_switches.no_pairguard = switch_on("GENESIS_MIXER_NO_PAIRGUARD");
        s_switches.no_leftover = switch_on("GENESIS_MIXER_NO_LEFTOVER");
        s_switches.no_clamp = switch_on("GENESIS_MIXER_NO_CLAMP");
        if (s_switches.no_spread || s_switches.no_pairguard || s_switches.no_leftover ||
            s_switches.no_clamp)
            std::fprintf(stderr,
                         "[MIXER-TOGGLE] no_spread=%d no_pairguard=%d no_leftover=%d no_clamp=%d\n",
                         s_switches.no_spread, s_switches.no_pairguard, s_switches.no_leftover,
                         s_switches.no_clamp);
    }
    return s_switches;
}

void audio_debug_reload_env() {
    audio_event_debug_reload();
    audio_output_debug_reload();
    s_env_read = false;
    if (s_applied_dump) std::fclose(s_applied_dump);
    s_applied_dump = nullptr;
    s_applied_checked = false;
    if (s_predrc_fm) std::fclose(s_predrc_fm);
    if (s_predrc_psg) std::fclose(s_predrc_psg);
    s_predrc_fm = s_predrc_psg = nullptr;
    s_predrc_checked = false;
}

void audio_mixer_set_fm_ops(const AudioFmOps *ops) { s_fm_override = ops; }
const AudioFmOps *audio_mixer_fm_ops() { return fm_path(); }
void audio_mixer_set_shadow_ops(const AudioShadowOps *ops) { s_shadow = ops ? ops : &k_no_shadow; }
void audio_mixer_set_executor(AudioExecutorFn executor, void *context) {
    s_executor = executor;
    s_executor_context = context;
}

sega_psg *get_psg() {
    if (!s_psg_instance) {
        s_psg_instance = sega_psg_create(SEGA_PSG_GENESIS, 53693175u);
        if (!s_psg_instance) {
            std::fprintf(stderr, "Unable to create shared Genesis PSG\n");
            std::abort();
        }
    }
    return s_psg_instance;
}

int audio_psg_save_state(FILE *file) { return sega_psg_save(get_psg(), file); }
int audio_psg_load_state(FILE *file) { return sega_psg_load(get_psg(), file); }

void audio_mixer_init(int bypass_filter) {
    const AudioFmOps *fm = fm_path();
    if (fm->init) fm->init();
    sega_psg_reset(get_psg());
    double fm_rate = fm->sample_rate ? fm->sample_rate() : 0;
    if (!(fm_rate > 0)) fm_rate = 53267;
    uint32_t fm_span = uint32_t(fm_rate / 200);
    uint32_t psg_span = uint32_t(sega_psg_sample_rate(get_psg()) / 200);
    s_fm_filter_span = fm_span ? fm_span : 1;
    s_psg_filter_span = psg_span ? psg_span : 1;
    s_filter_started = 0;
    s_fm_filter_mix = bypass_filter ? s_fm_filter_span : 0;
    s_psg_filter_mix = bypass_filter ? s_psg_filter_span : 0;
    audio_mixer_set_filter_bypass(bypass_filter);
}

void audio_mixer_set_filter_bypass(int on) {
    s_filter_bypass = on ? 1 : 0;
    if (!s_filter_started) {
        s_fm_filter_mix = on ? s_fm_filter_span : 0;
        s_psg_filter_mix = on ? s_psg_filter_span : 0;
    }
}

void audio_mixer_set_master_volume(int volume) {
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    s_master_vol = volume * 256 / 100;
}

int audio_mixer_master_volume() { return s_master_vol; }

int audio_mixer_set_psg_vol_div(int divisor) {
    if (divisor < 1 || divisor > 64) return -1;
    s_psg_vol_div = divisor;
    return 0;
}

// --- frame processing --------------------------------------------------------

namespace {

// The end of the ascending run that holds index from - 1 (from >= 1): the
// first index at or after from whose time is below the one before it, or n.
// Eight neighbours at a time first, their differences' signs gathered in
// one word (64 bits: any two times differ by less than 2^32).
uint32_t run_end(const MixerFrameEvent *list, uint32_t from, uint32_t n) {
    uint32_t j = from;
    while (j + 8 <= n) {
        const MixerFrameEvent *p = list + j;
        int64_t down = 0;
        int64_t before = p[-1].time;
        for (int k = 0; k < 8; ++k) {
            const int64_t t = p[k].time;
            down |= t - before;
            before = t;
        }
        if (down < 0) break;
        j += 8;
    }
    while (j < n && list[j - 1].time <= list[j].time) ++j;
    return j;
}

// Stable bottom-up natural merge sort by time: ascending runs are merged
// pairwise until one run is left; equal times keep push order.
void sort_by_time(MixerFrameEvent *list, uint32_t n) {
    if (n < 2) return;
    // Most frames arrive in order already: nothing to move then.
    const uint32_t first_descent = run_end(list, 1, n);
    if (first_descent == n) return;
    // Two runs, as most frames bring (the Z80 ran ahead of the 68000 once):
    // only the window where they overlap moves. The merge takes the first
    // run's event while its time is not above the second's, so the first
    // run's events up to the second run's first time stay where they are,
    // and so do the second run's events from the first run's last time on.
    const uint32_t second_end = run_end(list, first_descent + 1, n);
    if (second_end == n) {
        const uint32_t b0 = first_descent;
        const auto by_time = [](uint32_t t, const MixerFrameEvent &e) { return t < e.time; };
        const auto before = [](const MixerFrameEvent &e, uint32_t t) { return e.time < t; };
        // Both runs ascend: the first event above the second run's first
        // time, the first at or above the first run's last.
        const uint32_t from =
            uint32_t(std::upper_bound(list, list + b0, list[b0].time, by_time) - list);
        const uint32_t to =
            uint32_t(std::lower_bound(list + b0 + 1, list + n, list[b0 - 1].time, before) - list);
        uint32_t x = from, y = b0, out = 0;
        while (x < b0 && y < to)
            s_sort_scratch[out++] = list[y].time < list[x].time ? list[y++] : list[x++];
        while (x < b0) s_sort_scratch[out++] = list[x++];
        while (y < to) s_sort_scratch[out++] = list[y++];
        std::memcpy(list + from, s_sort_scratch, sizeof(MixerFrameEvent) * out);
        return;
    }
    MixerFrameEvent *src = list, *dst = s_sort_scratch;
    for (;;) {
        uint32_t runs = 0, i = 0, out = 0;
        while (i < n) {
            uint32_t a0 = i, a1 = i + 1;
            while (a1 < n && src[a1 - 1].time <= src[a1].time) ++a1;
            uint32_t b0 = a1, b1 = a1;
            if (b0 < n) {
                b1 = b0 + 1;
                while (b1 < n && src[b1 - 1].time <= src[b1].time) ++b1;
            }
            uint32_t x = a0, y = b0;
            while (x < a1 && y < b1) dst[out++] = src[y].time < src[x].time ? src[y++] : src[x++];
            while (x < a1) dst[out++] = src[x++];
            while (y < b1) dst[out++] = src[y++];
            i = b1;
            ++runs;
        }
        MixerFrameEvent *t = src;
        src = dst;
        dst = t;
        if (runs <= 1) break;
    }
    if (src != list) std::memcpy(list, src, sizeof(MixerFrameEvent) * n);
}

void open_applied_dump() {
    s_applied_checked = true;
    const char *path = std::getenv("GENESIS_AUDIO_APPLIEDDUMP");
    if (!path || !*path) return;
    std::string why;
    s_applied_dump = base_fopen_regular(path, "w", &why);
    if (!s_applied_dump)
        std::fprintf(stderr, "[audio-queue] cannot open GENESIS_AUDIO_APPLIEDDUMP file %s: %s\n",
                     path, why.c_str());
}

void replay(mixer_job *jobs, bool inline_shadow) {
    mixer_job &fm = jobs[0];
    mixer_job &pj = jobs[1];
    const AudioFmOps *chip = fm_path();
    const unsigned long frame = (unsigned long)g_snd_frame;

    // What the loop calls is settled before it: the path's own operations
    // are called directly when it is the one installed, the shadow's only
    // when it is armed to run inline.
    void (*const shadow_advance)(uint32_t) = inline_shadow ? s_shadow->advance : nullptr;
    void (*const shadow_write)(uint8_t, uint8_t) = inline_shadow ? s_shadow->write : nullptr;
    std::FILE *const dump = s_applied_dump;
    uint32_t last = 0;
    auto apply = [&](auto advance, auto write) {
        for (uint32_t i = 0; i < fm.count; ++i) {
            const MixerFrameEvent &e = fm.events[i];
            if (e.port > 3) continue;
            uint32_t t = e.time > last ? e.time : last;
            if (t > last) {
                advance(t - last);
                if (shadow_advance) shadow_advance(t - last);
            }
            write(e.port, e.value);
            if (shadow_write) shadow_write(e.port, e.value);
            if (dump)
                std::fprintf(dump, "f=%lu APP FM  p%u $%02X cyc=%u pi=%u\n", frame, e.port, e.value,
                             t, e.seq);
            last = t;
        }
    };
    // The canonical path alone, with nothing to note per event, takes the
    // frame's list whole.
    const bool whole = chip == ym2612_fm_ops() && !shadow_advance && !shadow_write && !dump;
    if (whole) ym2612_apply_events(fm.events, fm.count, fm.end_time);
    else if (chip == ym2612_fm_ops())
        apply([](uint32_t clocks) { ym2612_advance(clocks); },
              [](uint8_t port, uint8_t value) { ym2612_write(port, value); });
    else
        apply([&](uint32_t clocks) { chip->advance(clocks); },
              [&](uint8_t port, uint8_t value) { chip->write(port, value); });
    if (!whole && last < fm.end_time) {
        chip->advance(fm.end_time - last);
        if (inline_shadow && s_shadow->advance) s_shadow->advance(fm.end_time - last);
    }

    sega_psg *psg = get_psg();
    last = 0;
    for (uint32_t i = 0; pj.may_hold_psg && i < pj.count; ++i) {
        const MixerFrameEvent &e = pj.events[i];
        if (e.port != kAudioPortPsg) continue;
        uint32_t t = e.time > last ? e.time : last;
        if (t != last) sega_psg_advance(psg, t - last);
        sega_psg_write(psg, e.value);
        if (s_applied_dump)
            std::fprintf(s_applied_dump, "f=%lu APP PSG $%02X cyc=%u pi=%u\n", frame, e.value, t,
                         e.seq);
        last = t;
    }
    if (last < pj.end_time) sega_psg_advance(psg, pj.end_time - last);
    if (!pj.no_leftover) sega_psg_reset_leftover(psg);

    size_t fm_cap = fm.capacity < 8192 ? fm.capacity : 8192;
    fm.produced = chip->render_pair(fm.out, fm.raw, uint32_t(fm_cap));
    size_t psg_cap = pj.capacity < kSinkPsgCapacity ? pj.capacity : kSinkPsgCapacity;
    pj.produced = sega_psg_render_pair(psg, pj.out, pj.raw, uint32_t(psg_cap));
}

// Shared rule of both cross-fades; channels = 2 for FM, 1 for PSG.
void cross_fade(int16_t *filtered, const int16_t *raw, size_t frames, int channels, uint32_t span,
                uint32_t &mix, int apply) {
    uint32_t target = s_filter_bypass ? span : 0;
    if (target == 0 && mix == 0) return;
    if (!apply) {
        uint32_t dist = target > mix ? target - mix : mix - target;
        uint32_t steps = frames < dist ? uint32_t(frames) : dist;
        mix = target > mix ? mix + steps : mix - steps;
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            size_t k = i * channels + c;
            int64_t v = (int64_t(filtered[k]) * (int64_t(span) - mix) + int64_t(raw[k]) * mix) /
                        int64_t(span);
            filtered[k] = int16_t(v);
        }
        if (mix < target) ++mix;
        else if (mix > target) --mix;
    }
}

bool overlaps(const void *a, size_t an, const void *b, size_t bn) {
    auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bn && pb < pa + an;
}

}  // namespace

void mixer_main_job(void *jobs) { replay(static_cast<mixer_job *>(jobs), false); }

static void main_job_thunk(uintptr_t jobs) { mixer_main_job(reinterpret_cast<void *>(jobs)); }
static void shadow_job_thunk(uintptr_t fm_job) {
    s_shadow->job(reinterpret_cast<mixer_job *>(fm_job));
}

void filter_present(int16_t *filtered, const int16_t *raw, size_t frames, uint32_t span,
                    int apply) {
    cross_fade(filtered, raw, frames, 2, span, s_fm_filter_mix, apply);
}

uint32_t audio_mix_frame(const SimAudioSink *sink, uint32_t *psg_samples) {
    const AudioMixerSwitches &sw = audio_mixer_switches();
    if (!s_applied_checked) open_applied_dump();

    // 1. Drain in push order.
    // 2-3. Keep address writes with their data (as they are drained), then
    // order by time.
    // The PSG's events are also copied to a list of their own. When that
    // list is in time order already (one side wrote them, as usual), it
    // holds the PSG events of the whole list in that list's order (the sort
    // keeps push order among equal times) and the PSG pass walks only it;
    // else the pass picks them out of the whole list.
    uint32_t psg_events = 0;
    uint32_t n = audio_event_drain_frame(s_frame, kAudioEventRingSize, !sw.no_pairguard,
                                         &psg_events, s_psg_frame);
    sort_by_time(s_frame, n);
    const bool psg_listed = psg_events < 2 || run_end(s_psg_frame, 1, psg_events) == psg_events;
    // 4. Split at the audio frame end; later events go to the next frame.
    uint32_t apply = n;
    if (!sw.no_spread) {
        // In time order now: the first event past the frame's end.
        uint32_t k = uint32_t(
            std::upper_bound(s_frame, s_frame + n, kAudioFrameEnd,
                             [](uint32_t t, const MixerFrameEvent &e) { return t < e.time; }) -
            s_frame);
        if (k > 0 && (s_frame[k - 1].port == 0 || s_frame[k - 1].port == 2)) --k;
        bool full = false;
        for (uint32_t j = k; j < n && !full; ++j) {
            uint32_t t = (s_frame[j].time > kAudioFrameEnd ? s_frame[j].time : kAudioFrameEnd) -
                         kAudioFrameEnd;
            if (!audio_event_requeue(t, s_frame[j].port, s_frame[j].value)) {
                audio_event_count_overflow();
                full = true;
            }
        }
        apply = k;
    }
    // The split moves only events past the end and an FM address write
    // before them: the PSG events applied are those up to the end.
    const uint32_t psg_apply =
        !psg_listed ? apply
        : sw.no_spread
            ? psg_events
            : uint32_t(std::upper_bound(
                           s_psg_frame, s_psg_frame + psg_events, kAudioFrameEnd,
                           [](uint32_t t, const MixerFrameEvent &e) { return t < e.time; }) -
                       s_psg_frame);

    const bool usable = sink && sink->fm && sink->psg;
    int16_t *fm_out = usable ? sink->fm : s_scratch_fm;
    size_t fm_cap = usable ? sink->fm_capacity : kSinkFmCapacity;
    int16_t *psg_out = usable ? sink->psg : s_scratch_psg;
    size_t psg_cap = usable ? sink->psg_capacity : kSinkPsgCapacity;

    mixer_job jobs[2] = {
        {s_frame, apply, kAudioFrameEnd, fm_out, fm_cap, s_raw_fm, 0, sw.no_leftover},
        {psg_listed ? s_psg_frame : s_frame, psg_apply, kAudioFrameEnd, psg_out, psg_cap, s_raw_psg,
         0, sw.no_leftover, psg_events != 0},
    };
    const bool armed = shadow_armed();
    // 5-6. Replay, with the shadow on the worker when one is installed.
    if (s_executor && armed && s_shadow->job && usable && fm_cap && psg_cap &&
        !overlaps(fm_out, fm_cap * 4, psg_out, psg_cap * 2)) {
        s_executor(main_job_thunk, reinterpret_cast<uintptr_t>(jobs), shadow_job_thunk,
                   reinterpret_cast<uintptr_t>(&jobs[0]), s_executor_context);
    } else {
        replay(jobs, armed);
    }
    uint32_t fm_frames = uint32_t(jobs[0].produced);
    uint32_t psg_n = uint32_t(jobs[1].produced);

    if (s_shadow->verify_and_substitute)
        s_shadow->verify_and_substitute(fm_out, uint32_t(fm_frames));
    int fm_apply = 1;
    if (armed && s_shadow->substituting) fm_apply = !s_shadow->substituting();
    filter_present(fm_out, s_raw_fm, fm_frames, s_fm_filter_span, fm_apply);
    cross_fade(psg_out, s_raw_psg, psg_n, 1, s_psg_filter_span, s_psg_filter_mix, 1);
    if (fm_frames || psg_n) s_filter_started = 1;

    if (usable) {
        if (sink->fm_count) *sink->fm_count = fm_frames;
        if (sink->psg_count) *sink->psg_count = psg_n;
    }
    if (psg_samples) *psg_samples = psg_n;
    return fm_frames;
}

void audio_end_frame(int16_t *fm, uint32_t fm_capacity, int16_t *psg, uint32_t psg_capacity,
                     uint32_t *fm_frames, uint32_t *psg_samples) {
    SimAudioSink sink = {fm, fm_capacity, nullptr, psg, psg_capacity, nullptr};
    uint32_t p = 0;
    uint32_t f = audio_mix_frame(&sink, &p);
    if (fm_frames) *fm_frames = f;
    if (psg_samples) *psg_samples = p;
}

SimAudioSink *audio_shell_sink() { return &s_shell_sink; }

void audio_shell_sink_clear() {
    // A step writes its samples from the start and counts them, so past the
    // counts the buffers still hold the zeros of the last clear.
    std::memset(s_fm_accum, 0, std::min<size_t>(s_fm_count, kSinkFmCapacity) * 2 * sizeof(int16_t));
    std::memset(s_psg_accum, 0, std::min<size_t>(s_psg_count, kSinkPsgCapacity) * sizeof(int16_t));
    s_fm_count = s_psg_count = 0;
}

// --- flush and delivery ------------------------------------------------------

void audio_mixer_reset_delivery_baselines() {
    s_prev_underruns = 0;
    s_last_flush_pc = 0;
}

void audio_mixer_reset_min_fill() {
    s_stats.min_fill_ms = 0xFFFFFFFFu;
    std::memset(&s_host_timing, 0, sizeof s_host_timing);
}

const AudioDeliveryStats *audio_delivery_stats() { return &s_stats; }
const AudioHostTiming *audio_host_timing() { return &s_host_timing; }

static inline int16_t clamp16(int32_t v) {
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

void audio_flush(uint32_t frame, int publish, uint32_t fm_frames, uint32_t psg_samples) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    uint32_t dt_us = 0;
    if (publish) {
        uint64_t now = SDL_GetPerformanceCounter();
        if (s_last_flush_pc && freq) dt_us = uint32_t((now - s_last_flush_pc) * 1000000ull / freq);
        s_last_flush_pc = now;
    }

    size_t n = psg_samples < kMixOutFrames ? psg_samples : kMixOutFrames;
    if (fm_frames > kSinkFmCapacity) fm_frames = kSinkFmCapacity;
    // The PSG divisor is a power of two unless set otherwise: then a shift
    // that truncates toward zero as the division does.
    const int32_t div = s_psg_vol_div;
    const int shift = (div & (div - 1)) == 0 ? std::countr_zero(uint32_t(div)) : -1;
    auto psg_at = [&](size_t i) {
        const int32_t x = s_psg_accum[i];
        return shift >= 0 ? (x + ((x >> 31) & (div - 1))) >> shift : x / div;
    };
    if (fm_frames > 0) {
        // FM frame j = floor(i x fm_frames / n), stepped along: rem is
        // i x fm_frames - j x n.
        size_t j = 0, rem = 0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t p = psg_at(i);
            s_out[2 * i] = clamp16(p + s_fm_accum[2 * j]);
            s_out[2 * i + 1] = clamp16(p + s_fm_accum[2 * j + 1]);
            rem += fm_frames;
            while (rem >= n) {
                rem -= n;
                ++j;
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const int32_t p = psg_at(i);
            int16_t v = int16_t(p < 32767 ? p : 32767);
            s_out[2 * i] = s_out[2 * i + 1] = v;
        }
    }

    if (audio_wav_active()) audio_wav_append(s_out, n);

    if (s_master_vol != 256)
        for (size_t i = 0; i < 2 * n; ++i) s_out[i] = int16_t(s_master_vol * s_out[i] / 256);

    if (!publish) {
        ++s_stats.unpublished;
    } else if (audio_output_bridge_ready()) {
        AudioBufferTrace *trace = audio_output_trace();
        const bool playback = audio_output_playback_enabled();
        uint64_t t0 = SDL_GetPerformanceCounter();
        if (playback)
            for (size_t i = 0; i < 2 * n; ++i) s_prepared[i] = s_out[i] / 32768.0f;
        uint64_t t1 = SDL_GetPerformanceCounter();
        audio_output_lock();
        uint64_t t2 = SDL_GetPerformanceCounter();
        uint32_t wait_us = freq ? uint32_t((t2 - t1) * 1000000ull / freq) : 0;
        rab_bridge *bridge = audio_output_bridge();
        rab_stats st;
        rab_get_stats(bridge, &st);
        double fill = rab_fill_ms(bridge);
        s_host_timing.lock_wait_us = wait_us;
        s_host_timing.callback_peak_us = audio_output_take_callback_peak();
        s_host_timing.conceals = st.conceals;
        s_host_timing.repeated = st.repeated;
        s_host_timing.fill_us = uint32_t(fill * 1000);
        bool prepared = false;
        uint64_t p0 = SDL_GetPerformanceCounter();
        if (playback) {
            prepared = rab_try_push_prepared(bridge, s_prepared, int(n));
            if (!prepared) rab_push(bridge, s_out, int(n));
        }
        uint64_t p1 = SDL_GetPerformanceCounter();
        if (trace) {
            rab_stats now;
            rab_get_stats(bridge, &now);
            trace->prepare_ticks += t1 - t0;
            trace->publish_ticks += p1 - p0;
            if (p1 - p0 > trace->publish_max_ticks) trace->publish_max_ticks = p1 - p0;
            if (playback) ++(prepared ? trace->prepared_publishes : trace->s16_publishes);
            if (wait_us > trace->wait_peak_us) trace->wait_peak_us = wait_us;
            trace->conceals = now.conceals;
            trace->repeated = now.repeated;
            trace->underruns = now.underruns;
            trace->overflows = now.overflows;
            trace->exclusion_ticks += SDL_GetPerformanceCounter() - t2;
        }
        audio_output_unlock();

        if (s_stats.flushes >= 30) {
            uint32_t fill_ms = uint32_t(std::lround(fill));
            if (fill_ms < s_stats.min_fill_ms) s_stats.min_fill_ms = fill_ms;
            if (st.underruns != s_prev_underruns) {
                uint32_t ev = ++s_stats.underrun_events;
                if (ev <= 20 || ev % 100 == 0)
                    std::fprintf(stderr, "[AUDIO-DELIVERY] %s frame=%u flush=%u %s=%u (event %u)\n",
                                 "UNDERRUN", frame, s_stats.flushes, "dt_us", dt_us, ev);
            }
            s_prev_underruns = st.underruns;
        }
    }

    s_stats.fm_frames_last = uint32_t(fm_frames);
    s_stats.out_frames_last = uint32_t(n);
    s_stats.fm_frames_total += fm_frames;
    s_stats.out_frames_total += n;
    ++s_stats.flushes;
}

// --- dumps -------------------------------------------------------------------

void dump_predrc(uint32_t fm_frames, uint32_t psg_samples) {
    if (!s_predrc_checked) {
        s_predrc_checked = true;
        const char *prefix = std::getenv("GENESIS_AUDIO_PREDRC");
        if (prefix && *prefix) {
            std::string fm = std::string(prefix) + ".fm.s16";
            std::string ps = std::string(prefix) + ".psg.s16";
            std::string why;
            s_predrc_fm = base_fopen_regular(fm.c_str(), "wb", &why);
            s_predrc_psg = s_predrc_fm ? base_fopen_regular(ps.c_str(), "wb", &why) : nullptr;
            if (!s_predrc_fm || !s_predrc_psg) {
                std::fprintf(stderr, "[PREDRC] cannot open %s: %s\n",
                             s_predrc_fm ? ps.c_str() : fm.c_str(), why.c_str());
                if (s_predrc_fm) std::fclose(s_predrc_fm);
                s_predrc_fm = nullptr;
            } else {
                std::fprintf(stderr,
                             "[PREDRC] dumping pre-resample mixer output to %s.{fm,psg}.s16\n",
                             prefix);
            }
        }
        return;
    }
    if (!s_predrc_fm || !s_predrc_psg) return;
    if (fm_frames > kSinkFmCapacity) fm_frames = kSinkFmCapacity;
    if (psg_samples > kSinkPsgCapacity) psg_samples = kSinkPsgCapacity;
    std::fwrite(s_fm_accum, 4, fm_frames, s_predrc_fm);
    std::fwrite(s_psg_accum, 2, psg_samples, s_predrc_psg);
}

// This build keeps no sound-driver or chip trace: a dump says so and
// writes nothing.
void snd_trace_dump() {
    std::fprintf(stderr, "[SND] this build keeps no sound trace; nothing written\n");
}
void chip_trace_dump() {
    std::fprintf(stderr, "[CHIP] this build keeps no chip trace; nothing written\n");
}
