/*
 * Joins a producer and a consumer of audio whose clocks drift apart, by resampling from a ring at
 * a slightly varying speed. Pushes append frames at write, and rab_pull filters around the
 * fractional position read with the table built by rab_init; both are running frame counts,
 * reduced modulo capacity only when the ring is accessed. Their difference is the fill, which
 * steers the step towards the target. When too few frames are left, rab_pull loops a recent
 * stretch or fades out. rab_init must succeed before audio moves, and rab_free releases both
 * buffers.
 */
#include "audio/rab.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Doubles hold every integer exactly up to this value; beyond it, comparing write with read could
// miss single frames.
constexpr double kTwoTo53 = 9007199254740992.0;

// With a capacity of 100, frame 205 maps to slot 5 and frame -3 to slot 0.
inline uint64_t ring_index(const rab_bridge *b, int64_t frame) {
    if (frame < 0) frame = 0;
    return uint64_t(frame) % b->capacity;
}

// Picks the table row for the fractional part of pos: 10.25 with 512 phases gives row 128. The
// clamps keep the row inside the table if the product rounds up to phases.
inline int phase_of(const rab_bridge *b, double pos, int64_t i) {
    int phase = int(std::floor((pos - double(i)) * b->cfg.phases));
    if (phase > b->cfg.phases - 1) phase = b->cfg.phases - 1;
    if (phase < 0) phase = 0;
    return phase;
}

}  // namespace

// Filtered frame at a fractional input position; ring indices below 0 read
// frame 0.
static void rab__sample_at_scalar(const rab_bridge *b, double pos, float out[2]) {
    const int taps = b->cfg.taps;
    const int ch = b->cfg.channels;
    int64_t i = int64_t(std::floor(pos));
    const float *coef = b->table + size_t(phase_of(b, pos, i)) * taps;
    float acc[2] = {0, 0};
    // The window covers frames i - half + 1 to i + half; with 32 taps and i = 100 that is 85 to
    // 116.
    int64_t first = i - b->half + 1;
    uint64_t idx = ring_index(b, first);
    for (int k = 0; k < taps; ++k) {
        const float *f = b->ring + idx * ch;
        for (int c = 0; c < ch; ++c) acc[c] += f[c] * coef[k];
        // The slot stays at 0 until the frame number reaches 0. Starting at frame -2, the first
        // three taps all read slot 0, and only then does the index advance.
        if (first + k >= 0 && ++idx == b->capacity) idx = 0;
    }
    out[0] = acc[0];
    out[1] = ch == 2 ? acc[1] : acc[0];
}

// The same sum over the ring in at most two contiguous pieces.
static void rab__filter_window(const rab_bridge *b, double pos, float out[2]) {
    const int taps = b->cfg.taps;
    const int ch = b->cfg.channels;
    int64_t i = int64_t(std::floor(pos));
    int64_t first = i - b->half + 1;
    // Repeating frame 0 cannot be expressed as contiguous pieces, so windows that begin before it
    // take the scalar path.
    if (first < 0) {
        rab__sample_at_scalar(b, pos, out);
        return;
    }
    const float *coef = b->table + size_t(phase_of(b, pos, i)) * taps;
    uint64_t start = uint64_t(first) % b->capacity;
    // With capacity 1000, start 990 and 32 taps, 10 frames come from the end of the ring and 22
    // from its beginning. Two pieces suffice because rab_init makes the ring longer than the
    // filter.
    uint64_t piece1 = b->capacity - start;
    if (piece1 > uint64_t(taps)) piece1 = taps;
    float acc[2] = {0, 0};
    const float *f = b->ring + start * ch;
    if (ch == 2) {
        for (uint64_t k = 0; k < piece1; ++k) {
            acc[0] += f[2 * k] * coef[k];
            acc[1] += f[2 * k + 1] * coef[k];
        }
        for (uint64_t k = piece1; k < uint64_t(taps); ++k) {
            acc[0] += b->ring[2 * (k - piece1)] * coef[k];
            acc[1] += b->ring[2 * (k - piece1) + 1] * coef[k];
        }
        out[0] = acc[0];
        out[1] = acc[1];
    } else {
        for (uint64_t k = 0; k < piece1; ++k) acc[0] += f[k] * coef[k];
        for (uint64_t k = piece1; k < uint64_t(taps); ++k) acc[0] += b->ring[k - piece1] * coef[k];
        out[0] = out[1] = acc[0];
    }
}

static void rab__sample_at(const rab_bridge *b, double pos, float out[2]) {
    if (b->cfg.mode == 2) rab__filter_window(b, pos, out);
    else rab__sample_at_scalar(b, pos, out);
}

extern "C" {

void rab_config_defaults(rab_config *c) {
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    c->mode = 0;
    c->channels = 2;
    c->input_rate = 48000;
    c->output_rate = 48000;
    c->taps = 32;
    c->phases = 512;
    c->target_ms = 50;
    c->max_fill_ms = 150;
    c->gain = 0.02;
    c->max_adjust = 0.005;
    c->smoothing = 75;
    c->slew = 0.75;
    c->deadband_ms = 1;
    c->reserved_a = 12.0;
    c->reserved_b = 105.0;
    c->preroll_ms = 0;
    c->conceal = 1;
    c->conceal_min_ms = 5;
    c->conceal_max_ms = 25;
    c->conceal_limit_ms = 80;
    c->conceal_xfade_ms = 4;
}

static int rab_validate(const rab_config *c) {
    if (c->mode < 0 || c->mode > 2) return RAB_ERR_MODE;
    // Finiteness is tested before the ranges because comparisons with NaN are false, which would
    // let NaN through the checks below.
    const double values[] = {
        c->input_rate,     c->output_rate,    c->target_ms,        c->max_fill_ms,
        c->gain,           c->max_adjust,     c->smoothing,        c->slew,
        c->deadband_ms,    c->reserved_a,     c->reserved_b,       c->preroll_ms,
        c->conceal_min_ms, c->conceal_max_ms, c->conceal_limit_ms, c->conceal_xfade_ms};
    for (double v : values)
        if (!std::isfinite(v)) return RAB_ERR_VALUE;
    if (c->target_ms <= 0 || c->max_fill_ms < 0 || c->preroll_ms < 0 || c->gain < 0 ||
        c->smoothing < 0 || c->slew < 0 || c->deadband_ms < 0 || c->conceal_min_ms < 0 ||
        c->conceal_xfade_ms < 0 || c->max_adjust < 0 || c->max_adjust >= 1 ||
        c->conceal_min_ms > c->conceal_max_ms)
        return RAB_ERR_VALUE;
    if (c->channels != 1 && c->channels != 2) return RAB_ERR_CHANNELS;
    if (c->taps < 4 || (c->taps & 1)) return RAB_ERR_TAPS;
    if (c->phases < 16) return RAB_ERR_PHASES;
    if (c->input_rate <= 0 || c->output_rate <= 0) return RAB_ERR_RATE;
    return RAB_OK;
}

// Errors found before the memset leave the bridge untouched. The memset discards the buffer
// pointers, so a bridge already in use has to go through rab_free first.
int rab_init(rab_bridge *b, const rab_config *c) {
    if (!b || !c) return RAB_ERR_NULL;
    int err = rab_validate(c);
    if (err) return err;
    // With the defaults the largest span is 150 ms, which gives 7200 frames at 48000 Hz plus 32
    // taps and 2 spare, 7234 in all.
    double span_ms = std::fmax(std::fmax(c->preroll_ms + 40, c->target_ms + 40), c->max_fill_ms);
    double frames = std::floor(span_ms * c->input_rate / 1000) + c->taps + 2;
    // The negated comparison also rejects NaN, and an overflow to infinity fails it too.
    if (!(frames <= double(1u << 30))) return RAB_ERR_SIZE;
    if (c->input_rate * c->conceal_max_ms / 1000 >= 2147483647.0) return RAB_ERR_SIZE;

    std::memset(b, 0, sizeof *b);
    b->cfg = *c;
    b->half = c->taps / 2;
    b->capacity = uint64_t(frames);
    b->table =
        static_cast<float *>(std::malloc(sizeof(float) * size_t(c->taps) * size_t(c->phases)));
    if (!b->table) return RAB_ERR_ALLOC_TABLE;
    b->ring = static_cast<float *>(
        std::malloc(sizeof(float) * size_t(b->capacity) * size_t(c->channels)));
    if (!b->ring) {
        std::free(b->table);
        b->table = nullptr;
        return RAB_ERR_ALLOC_RING;
    }

    // The cutoff is relative to the input's half rate and drops when the output is slower, to hold
    // back aliasing: 48000 to 44100 gives 0.92 * 0.91875, about 0.845.
    const double cutoff =
        0.92 * (c->input_rate > c->output_rate ? c->output_rate / c->input_rate : 1.0);
    const int taps = c->taps;
    const double half = taps / 2;
    for (int j = 0; j < c->phases; ++j) {
        double sum = 0;
        float *row = b->table + size_t(j) * taps;
        // Rows of up to 1024 taps are normalised from these doubles; longer ones use the values
        // already rounded to float.
        double h_row[1024];
        double *h = taps <= 1024 ? h_row : nullptr;
        for (int k = 0; k < taps; ++k) {
            // Distance in input frames from tap k to the output position. With 32 taps and row 0,
            // tap 15 lies exactly on it.
            double t = (k + 1 - half) - double(j) / c->phases;
            double u = t / half;
            // A Blackman window, 1 at the centre and falling to 0 at u = -1 and u = 1.
            double w = (u > -1 && u < 1) ? 0.42 - 0.5 * std::cos(M_PI * (u + 1)) +
                                               0.08 * std::cos(2 * M_PI * (u + 1))
                                         : 0;
            double ct = cutoff * t;
            // Near zero the sinc is replaced by its limit, avoiding 0 / 0.
            double s = std::fabs(ct) < 1e-9 ? cutoff : cutoff * std::sin(M_PI * ct) / (M_PI * ct);
            double v = s * w;
            if (h) h[k] = v;
            row[k] = float(v);
            sum += v;
        }
        // Scaling each row to a sum of 1 gives all phases the same level for a constant signal;
        // otherwise the level would ripple as the phase moves.
        if (sum > 1e-12)
            for (int k = 0; k < taps; ++k) row[k] = float((h ? h[k] : double(row[k])) / sum);
    }
    rab_reset(b);
    return RAB_OK;
}

void rab_free(rab_bridge *b) {
    if (!b) return;
    std::free(b->table);
    std::free(b->ring);
    b->table = nullptr;
    b->ring = nullptr;
}

void rab_reset(rab_bridge *b) {
    if (!b || !b->ring) return;
    std::memset(b->ring, 0, sizeof(float) * size_t(b->capacity) * size_t(b->cfg.channels));
    b->write = 0;
    // The first position whose window starts at frame 0. With half = 16, read starts at 15 and the
    // window covers frames 0 to 31.
    b->read = b->half - 1;
    b->step = b->cfg.input_rate / b->cfg.output_rate;
    b->playing = 0;
    b->concealing = 0;
    b->gain = 0;
    b->smoothed_error = 0;
    b->adjust = 0;
    b->loop_start = b->period = b->conceal_pos = 0;
    b->concealed = 0;
    b->last[0] = b->last[1] = 0;
    std::memset(&b->stats, 0, sizeof b->stats);
    // Playback waits for the larger of the two, so it never starts below the target fill.
    b->start_ms = std::fmax(b->cfg.preroll_ms, b->cfg.target_ms);
}

void rab_push(rab_bridge *b, const int16_t *frames, int n) {
    if (!b || !b->ring || !frames || n <= 0) return;
    const int ch = b->cfg.channels;
    for (int k = 0; k < n; ++k) {
        // When capacity - 1 frames are waiting, the oldest is given up by moving read on one
        // frame, and each such loss is counted.
        if (double(b->write) - b->read >= double(b->capacity - 1)) {
            b->read += 1;
            b->stats.overflows++;
        }
        float *dst = b->ring + (b->write % b->capacity) * ch;
        for (int c = 0; c < ch; ++c) dst[c] = frames[size_t(k) * ch + c] / 32768.0f;
        b->write++;
    }
    b->stats.frames_pushed += uint64_t(n);
}

// Takes interleaved float frames all at once or not at all. A return of 0 means nothing was
// changed.
int rab_try_push_prepared(rab_bridge *b, const float *frames, int n) {
    if (!b || !b->ring || !frames || n <= 0) return 0;
    const uint64_t cap = b->capacity;
    if (cap <= 1 || cap < uint64_t(n) || double(cap) > kTwoTo53) return 0;
    if (double(b->write) + n > kTwoTo53) return 0;
    // The same limit as in rab_push, applied to the last frame of the block. With capacity 1000,
    // read 100 and write 900, 199 frames fit and 200 are refused.
    if (double(b->write + uint64_t(n) - 1) - b->read >= double(cap - 1)) return 0;
    const int ch = b->cfg.channels;
    uint64_t start = b->write % cap;
    uint64_t first = cap - start < uint64_t(n) ? cap - start : uint64_t(n);
    std::memcpy(b->ring + start * ch, frames, sizeof(float) * first * ch);
    if (first < uint64_t(n))
        std::memcpy(b->ring, frames + first * ch, sizeof(float) * (uint64_t(n) - first) * ch);
    b->write += uint64_t(n);
    b->stats.frames_pushed += uint64_t(n);
    return 1;
}

double rab_fill_ms(const rab_bridge *b) {
    if (!b || b->cfg.input_rate <= 0) return 0;
    double d = double(b->write) - b->read;
    // After a reset read lies ahead of write, so the difference can be negative and is reported as
    // 0.
    return d > 0 ? d * 1000 / b->cfg.input_rate : 0;
}

void rab_get_stats(const rab_bridge *b, rab_stats *s) {
    if (!s) return;
    if (!b) {
        std::memset(s, 0, sizeof *s);
        return;
    }
    *s = b->stats;
}

}  // extern "C"

namespace {

// Normalised correlation of the pmin-frame window ending at a with the
// window p frames earlier, first channel only, every stride-th frame.
double period_score(const rab_bridge *b, int64_t a, int64_t p, int64_t pmin, int64_t stride) {
    const int ch = b->cfg.channels;
    double xy = 0, xx = 0, yy = 0;
    for (int64_t j = 0; j < pmin; j += stride) {
        double x = b->ring[ring_index(b, a - j) * ch];
        double y = b->ring[ring_index(b, a - p - j) * ch];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    // The small constant makes silence score 0 instead of dividing by zero.
    return xy / (std::sqrt(xx * yy) + 1e-9);
}

// Chooses the stretch to loop by comparing recent audio with itself at different lags. The best
// lag becomes the period, and the loop ends near the newest frame.
void conceal_enter(rab_bridge *b) {
    const rab_config &c = b->cfg;
    const int64_t half = b->half;
    const int64_t write = int64_t(b->write);
    // The newest frame whose filter window is fully written, since a + half is write - 1.
    int64_t a = write - half - 1;
    if (a <= half + 1) a = half + 2;
    int64_t pmin = int64_t(std::floor(c.conceal_min_ms * c.input_rate / 1000));
    if (pmin < 1) pmin = 1;
    int64_t pmax = int64_t(std::floor(c.conceal_max_ms * c.input_rate / 1000));
    if (pmax < pmin) pmax = pmin;
    // Keeps the search away from frames the ring has already overwritten; the next loop shortens
    // the longest lag until the oldest frame it compares is still held.
    int64_t oldest = write - int64_t(b->capacity) + half + 2;
    if (oldest < half) oldest = half;
    while (pmax >= pmin && a - pmax - pmin + 1 < oldest) --pmax;

    int64_t best = pmin;
    if (pmax >= pmin) {
        double best_score = -INFINITY;
        if (c.mode == 0) {
            // Mode 0 scans coarsely first. At 48000 Hz s is 2, so every second lag is scored on
            // every second frame, and the second pass then tries each lag around the winner.
            int64_t s = int64_t(std::ceil(c.input_rate / 24000.0));
            if (s < 1) s = 1;
            for (int64_t p = pmin; p <= pmax; p += s) {
                double sc = period_score(b, a, p, pmin, s);
                if (sc > best_score) {
                    best_score = sc;
                    best = p;
                }
            }
            int64_t lo = best - s > pmin ? best - s : pmin;
            int64_t hi = best + s < pmax ? best + s : pmax;
            // The best score starts afresh because scores taken with different strides are not
            // comparable.
            best_score = -INFINITY;
            for (int64_t p = lo; p <= hi; ++p) {
                double sc = period_score(b, a, p, pmin, 1);
                if (sc > best_score) {
                    best_score = sc;
                    best = p;
                }
            }
        } else {
            for (int64_t p = pmin; p <= pmax; ++p) {
                double sc = period_score(b, a, p, pmin, 1);
                if (sc > best_score) {
                    best_score = sc;
                    best = p;
                }
            }
        }
    }
    b->stats.conceals++;
    b->period = double(best);
    b->concealing = 1;
    // Not starting before half keeps the filter windows of the loop from reaching below frame 0.
    b->loop_start = double(a - best > half ? a - best : half);
    b->conceal_pos = b->loop_start;
}

// Moves gain towards target by at most step and lands on it exactly, without overshoot.
inline void ramp(double &gain, double target, double step) {
    if (target > gain) gain = gain + step < target ? gain + step : target;
    else gain = gain - step > target ? gain - step : target;
}

inline int16_t to_s16(double v) {
    v *= 32768.0;
    // Limits come before the cast because converting an out-of-range double to int16_t is
    // undefined. An input of 1.0 becomes 32768 and is cut to 32767.
    if (v > 32767.0) v = 32767.0;
    if (v < -32768.0) v = -32768.0;
    return int16_t(std::nearbyint(v));
}

}  // namespace

extern "C" void rab_pull(rab_bridge *b, int16_t *out, int n) {
    if (!b || !b->ring) return;
    // A null out or negative n produces no frames, yet the rate control below still runs once.
    if (n < 0 || !out) n = 0;
    const rab_config &c = b->cfg;
    const int ch = c.channels;

    double avail = double(b->write) - b->read;
    double fill = (avail > 0 ? avail : 0) * 1000 / c.input_rate;
    b->stats.fill_ms = fill;
    if (!b->playing && fill >= b->start_ms) b->playing = 1;

    // With target 50 and deadband 1, a fill of 49.5 counts as no error, while 60 gives 0.2.
    double error = (fill > c.target_ms - c.deadband_ms && fill < c.target_ms + c.deadband_ms)
                       ? 0
                       : (fill - c.target_ms) / c.target_ms;
    // Smoothing advances once per call, not per frame, so its speed depends on how often rab_pull
    // is called. The default 75 gives a weight of 12 / 87, about 0.138.
    b->smoothed_error += 12.0 / (c.smoothing + 12.0) * (error - b->smoothed_error);
    double desired = b->smoothed_error * c.gain;
    if (desired > c.max_adjust) desired = c.max_adjust;
    if (desired < -c.max_adjust) desired = -c.max_adjust;
    // Largest change of adjust per call. The default 0.75 gives 0.00009, so moving from 0 to 0.004
    // takes at least 45 calls.
    double slew = c.slew / 100.0 * 0.012;
    double delta = desired - b->adjust;
    if (delta > slew) delta = slew;
    if (delta < -slew) delta = -slew;
    b->adjust += delta;
    b->stats.rate_adjust = b->adjust;
    // A fill above the target raises the step, so the ring is read faster and drains back.
    b->step = c.input_rate / c.output_rate * (1 + b->adjust);

    const double gain_step = 1.0 / (0.003 * c.output_rate);
    double xfade = c.conceal_xfade_ms * c.input_rate / 1000;
    if (xfade < 1) xfade = 1;
    // In mode 0 a loop, once begun, goes on until the fill is back at the target. This avoids
    // hopping in and out on every few new frames. avail was taken at the start, so the decision
    // holds for the whole call.
    const bool guard = c.mode == 0 && b->concealing && avail < c.target_ms * c.input_rate / 1000;
    const double conceal_limit = c.conceal_limit_ms * c.output_rate / 1000;

    for (int k = 0; k < n; ++k) {
        float f[2];
        if (!b->playing) {
            f[0] = b->last[0];
            f[1] = b->last[1];
            ramp(b->gain, 0, gain_step);
        } else {
            const int64_t i = int64_t(std::floor(b->read));
            const int64_t write = int64_t(b->write);
            // Normal playback needs the complete window, from frame 0 at the earliest to write - 1
            // at the latest. Only this branch advances read, so the fill can recover during a loop
            // or a fade.
            if (!guard && i + b->half < write && i - b->half >= -1) {
                b->concealing = 0;
                b->concealed = 0;
                rab__sample_at(b, b->read, f);
                b->read += b->step;
                b->last[0] = f[0];
                b->last[1] = f[1];
                ramp(b->gain, 1, gain_step);
            } else if (!c.conceal || write < 2 * b->half + 4 ||
                       (c.mode == 2 && double(b->concealed) >= conceal_limit)) {
                // Holding the last sample while the gain falls avoids the click of an abrupt stop.
                f[0] = b->last[0];
                f[1] = b->last[1];
                ramp(b->gain, 0, gain_step);
                if (i + b->half >= write) b->stats.underruns++;
            } else {
                if (!b->concealing) conceal_enter(b);
                double q = b->conceal_pos;
                rab__sample_at(b, q, f);
                // The end of the loop fades into the audio one period earlier, which leads
                // straight into loop_start. With loop_start 1000, period 480 and xfade 192, the
                // fade begins at 1288; at 1384 it mixes frames 1384 and 904 equally, and the jump
                // from 1480 to 1000 is smooth.
                double fade_from = b->loop_start + b->period - xfade;
                if (q > fade_from && xfade < b->period) {
                    double t = (q - fade_from) / xfade;
                    if (t > 1) t = 1;
                    float e[2];
                    rab__sample_at(b, q - b->period, e);
                    f[0] = float(f[0] * (1 - t) + e[0] * t);
                    f[1] = float(f[1] * (1 - t) + e[1] * t);
                }
                q += b->step;
                // Subtracting the period, rather than returning to loop_start, keeps the
                // fractional position.
                if (q >= b->loop_start + b->period) q -= b->period;
                b->conceal_pos = q;
                b->stats.repeated++;
                b->concealed++;
                b->last[0] = f[0];
                b->last[1] = f[1];
                ramp(b->gain, 1, gain_step);
            }
        }
        // last holds samples without gain, so the gain is applied only here and a held sample is
        // not attenuated twice.
        for (int cc = 0; cc < ch; ++cc) out[size_t(k) * ch + cc] = to_s16(double(f[cc]) * b->gain);
    }
    b->stats.frames_pulled += uint64_t(n);
}

// The texts are string literals, so the caller must not free them.
extern "C" const char *rab_error_text(int code) {
    switch (code) {
        case RAB_OK: return "ok";
        case RAB_ERR_NULL: return "missing bridge or configuration";
        case RAB_ERR_CHANNELS: return "channel count must be 1 or 2";
        case RAB_ERR_TAPS: return "tap count must be even and at least 4";
        case RAB_ERR_PHASES: return "phase count must be at least 16";
        case RAB_ERR_RATE: return "sample rates must be positive";
        case RAB_ERR_ALLOC_TABLE: return "cannot allocate the filter table";
        case RAB_ERR_ALLOC_RING: return "cannot allocate the input ring";
        case RAB_ERR_MODE: return "mode must be 0, 1 or 2";
        case RAB_ERR_VALUE: return "a setting is out of range or not finite";
        case RAB_ERR_SIZE: return "the input ring would be too large";
        default: return "unknown error";
    }
}
