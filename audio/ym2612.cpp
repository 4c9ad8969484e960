// The YM2612 path; see ym2612.h.
#include "audio/ym2612.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/audio_mixer.h"
#include "audio/psg_common.h"
#include "base/byte_order.h"

namespace {

// The chip's host interface: the library's base behaviour throughout (no
// timer callbacks, no interrupts, never busy); the bus models the timers.
class YmfmIface : public ymfm::ymfm_interface {
public:
    ~YmfmIface() override = default;
};

YmfmIface s_iface;
std::unique_ptr<ymfm::ym2612> s_chip;
bool s_inited = false;

uint32_t s_master_accum = 0;

int16_t s_scratch[kYm2612RingFrames * 2];
int16_t s_raw_scratch[kYm2612RingFrames * 2];
uint32_t s_scratch_read = 0;
uint32_t s_scratch_write = 0;

int32_t s_fm_lpf_prev[2] = {0, 0};  // previous filter input
int32_t s_fm_lpf_out[2] = {0, 0};   // previous filter output

// Channel-mask record: mask, then the masked stream's filter state.
struct AudMask {
    uint32_t mask;
    int32_t prev_in[2];
    int32_t prev_out[2];
};
AudMask s_aud = {kYm2612AllChannels, {0, 0}, {0, 0}};
int16_t s_aud_scratch[kYm2612RingFrames * 2];
int16_t s_aud_raw[kYm2612RingFrames * 2];
bool s_aud_separate = false;
bool s_aud_canonical_history = false;

void ensure_init() {
    if (!s_inited) ym2612_init();
}

// A channel output (-257..256) or the DAC's value with the crossover
// offset: + 4 from 0 up, - 3 below.
inline int16_t ladder16(int16_t v) { return int16_t(v + 4 - ((v >> 15) & 7)); }

// The scaling of a side's sum, (sum x 8192 / 390) x 195 / 256 with both
// divisions truncated, for every sum six channels can give (each side of a
// channel or the DAC adds -260..260).
constexpr int32_t kMaxSum = 6 * 260;

int32_t scaled_of(int32_t sum) {
    int32_t s = (sum * 8192) / 390;
    return s * 195 / 256;
}

struct ScaleTable {
    int16_t x[2 * kMaxSum + 1];
    ScaleTable() {
        for (int32_t sum = -kMaxSum; sum <= kMaxSum; sum++)
            x[sum + kMaxSum] = int16_t(scaled_of(sum));
    }
};
const ScaleTable k_scale;

inline int32_t scaled(int32_t sum) {
    return sum >= -kMaxSum && sum <= kMaxSum ? k_scale.x[sum + kMaxSum] : scaled_of(sum);
}

// One side of one sample: the filtered output (the one-pole low-pass) and
// the raw one.
inline void scale_and_filter(int32_t sum, int32_t &x_prev, int32_t &y_prev, int16_t &filtered,
                             int16_t &raw) {
    const int32_t x = scaled(sum);
    filtered = int16_t(psg::one_pole_step(x_prev, y_prev, x, 9484, 46568));
    raw = int16_t(std::clamp(x, -32768, 32767));
}

// The largest scaled sum; a filter whose input and output stay within it
// keeps them there, and its sums of products stay below 2^31.
const int32_t kMaxScaled = scaled_of(kMaxSum);

bool within(const int32_t v[2]) {
    return v[0] >= -kMaxScaled && v[0] <= kMaxScaled && v[1] >= -kMaxScaled && v[1] <= kMaxScaled;
}

// k samples of a stream's sums through the scaling and its filter into
// interleaved filtered and raw frames.
void filter_run(const int32_t (*sums)[2], uint32_t k, int32_t x_prev[2], int32_t y_prev[2],
                int16_t *__restrict filtered, int16_t *__restrict raw) {
    // The sums are within kMaxSum by how they are made (channel outputs
    // clipped to 9 bits, the DAC's 9 bits, with the crossover offsets).
    if (!within(x_prev) || !within(y_prev)) {
        // A state loaded from outside may start anywhere: the full rule.
        for (uint32_t i = 0; i < k; i++)
            for (int side = 0; side < 2; side++)
                scale_and_filter(sums[i][side], x_prev[side], y_prev[side], filtered[i * 2 + side],
                                 raw[i * 2 + side]);
        return;
    }
    // A held sum through a settled filter (its last input that sum, its
    // output what one more step gives again) gives the same frame
    // throughout, as silence does.
    // The first sample that differs ends the search (in a tune, the second).
    uint32_t same = k > 0 ? 1 : 0;
    while (same < k && sums[same][0] == sums[0][0] && sums[same][1] == sums[0][1]) same++;
    if (same == k && k > 0) {
        int16_t frame_filtered[2], frame_raw[2];
        bool settled = true;
        for (int side = 0; side < 2; side++) {
            const int32_t x = k_scale.x[sums[0][side] + kMaxSum];
            const int32_t v = (x_prev[side] + x) * 9484 + y_prev[side] * 46568;
            settled &= x_prev[side] == x && (v + ((v >> 31) & 0xFFFF)) >> 16 == y_prev[side];
            frame_filtered[side] = int16_t(y_prev[side]);
            frame_raw[side] = int16_t(x);
        }
        if (settled) {
            for (uint32_t i = 0; i < k; i++) {
                filtered[i * 2] = frame_filtered[0];
                filtered[i * 2 + 1] = frame_filtered[1];
                raw[i * 2] = frame_raw[0];
                raw[i * 2 + 1] = frame_raw[1];
            }
            return;
        }
    }
    // The same rule in 32 bits: nothing saturates, and v / 65536 truncates
    // toward zero as a shift with the bias for negative v does. The scaled
    // sums are within 16 bits: they are the raw frames as they stand.
    const int16_t *scale = k_scale.x + kMaxSum;
    int32_t xl = x_prev[0], yl = y_prev[0], xr = x_prev[1], yr = y_prev[1];
#if defined(__SSE2__)
    // Both sides at once, a 32-bit lane each (the left one first): every
    // input and output is within 16 bits, so each lane's sum of products
    // is two multiply-adds of 16-bit pairs, (x_prev, x) by (9484, 9484)
    // and (y, y) by (23284, 23284). The biased sum's upper half is the
    // quotient: the next (y, y) pairs are those halves, each twice.
    if (k > 0) {
        const __m128i kx = _mm_set1_epi16(9484);
        const __m128i ky = _mm_set1_epi16(23284);
        auto words = [](int32_t lo, int32_t hi) {
            return uint32_t(uint16_t(lo)) | uint32_t(hi) << 16;
        };
        __m128i before = _mm_cvtsi32_si128(int32_t(words(xl, xr)));
        __m128i y2 = _mm_shufflelo_epi16(_mm_cvtsi32_si128(int32_t(words(yl, yr))), 0x50);
        __m128i q = _mm_setzero_si128();
        uint32_t now = 0;
        // Counted up to 0 from -k, from the ends: one register steps all
        // three arrays.
        const int32_t(*const sums_end)[2] = sums + k;
        int16_t *const filtered_end = filtered + size_t(k) * 2;
        int16_t *const raw_end = raw + size_t(k) * 2;
        for (intptr_t i = -intptr_t(k); i != 0; i++) {
            now = words(scale[sums_end[i][0]], scale[sums_end[i][1]]);
            const __m128i x = _mm_cvtsi32_si128(int32_t(now));
            const __m128i v = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(before, x), kx),
                                            _mm_madd_epi16(y2, ky));
            q = _mm_add_epi32(v, _mm_srli_epi32(_mm_srai_epi32(v, 31), 16));
            y2 = _mm_shufflelo_epi16(q, 0xF5);
            before = x;
            const uint32_t out = uint32_t(_mm_cvtsi128_si32(_mm_shufflelo_epi16(q, 0x0D)));
            std::memcpy(filtered_end + 2 * i, &out, 4);
            std::memcpy(raw_end + 2 * i, &now, 4);
        }
        xl = int16_t(now);
        xr = int16_t(now >> 16);
        q = _mm_srai_epi32(q, 16);
        yl = _mm_cvtsi128_si32(q);
        yr = _mm_cvtsi128_si32(_mm_shuffle_epi32(q, 0x01));
    }
#else
    // Both sides in one loop, so that their chains of products overlap.
    const int32_t *sum = sums[0];
    for (const int32_t *end = sum + size_t(k) * 2; sum != end; sum += 2) {
        const int32_t l = scale[sum[0]];
        const int32_t r = scale[sum[1]];
        const int32_t vl = (xl + l) * 9484 + yl * 46568;
        const int32_t vr = (xr + r) * 9484 + yr * 46568;
        xl = l;
        xr = r;
        // As a division: the bias for negative v then comes by a select
        // beside the add, a step shorter on the chain from one output to
        // the next.
        yl = vl / 65536;
        yr = vr / 65536;
        filtered[0] = int16_t(yl);
        filtered[1] = int16_t(yr);
        raw[0] = int16_t(l);
#if defined(__GNUC__)
        // Two plain stores: merged into one, the pair is first built up in
        // a register, which takes more than the stores.
        asm("" ::: "memory");
#endif
        raw[1] = int16_t(r);
        filtered += 2;
        raw += 2;
    }
#endif
    x_prev[0] = xl;
    y_prev[0] = yl;
    x_prev[1] = xr;
    y_prev[1] = yr;
}

// --- little-endian stream helpers -------------------------------------------

bool put_u32(std::FILE *f, uint32_t v) {
    uint8_t b[4];
    le::put32(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

bool get_u32(std::FILE *f, uint32_t &v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = le::get32(b);
    return true;
}

// The 36 bytes after the chip image: remainder, both filter states and the
// mask record (with the canonical history standing in for a stale masked one).
constexpr size_t kTailBytes = 4 + 8 + 8 + 20;

void store_tail(uint8_t *p) {
    le::put32(p, s_master_accum);
    le::put32(p + 4, uint32_t(s_fm_lpf_prev[0]));
    le::put32(p + 8, uint32_t(s_fm_lpf_prev[1]));
    le::put32(p + 12, uint32_t(s_fm_lpf_out[0]));
    le::put32(p + 16, uint32_t(s_fm_lpf_out[1]));
    le::put32(p + 20, s_aud.mask);
    const int32_t *in = s_aud_canonical_history ? s_fm_lpf_prev : s_aud.prev_in;
    const int32_t *out = s_aud_canonical_history ? s_fm_lpf_out : s_aud.prev_out;
    le::put32(p + 24, uint32_t(in[0]));
    le::put32(p + 28, uint32_t(in[1]));
    le::put32(p + 32, uint32_t(out[0]));
    le::put32(p + 36, uint32_t(out[1]));
}

struct Tail {
    uint32_t accum;
    int32_t lpf_prev[2];
    int32_t lpf_out[2];
    AudMask aud;
};

Tail parse_tail(const uint8_t *p) {
    Tail t;
    t.accum = le::get32(p);
    t.lpf_prev[0] = int32_t(le::get32(p + 4));
    t.lpf_prev[1] = int32_t(le::get32(p + 8));
    t.lpf_out[0] = int32_t(le::get32(p + 12));
    t.lpf_out[1] = int32_t(le::get32(p + 16));
    t.aud.mask = le::get32(p + 20);
    t.aud.prev_in[0] = int32_t(le::get32(p + 24));
    t.aud.prev_in[1] = int32_t(le::get32(p + 28));
    t.aud.prev_out[0] = int32_t(le::get32(p + 32));
    t.aud.prev_out[1] = int32_t(le::get32(p + 36));
    return t;
}

bool tail_valid(const Tail &t) {
    return t.accum < kYm2612ClocksPerSample && t.aud.mask <= kYm2612AllChannels;
}

void commit_tail(const Tail &t) {
    s_master_accum = t.accum;
    std::memcpy(s_fm_lpf_prev, t.lpf_prev, sizeof s_fm_lpf_prev);
    std::memcpy(s_fm_lpf_out, t.lpf_out, sizeof s_fm_lpf_out);
    s_aud = t.aud;
    s_aud_canonical_history = false;
}

// Table for the mixer.
void ops_init() { ym2612_init(); }
void ops_write(uint8_t port, uint8_t value) { ym2612_write(port, value); }
const AudioFmOps k_fm_ops = {ops_init, ops_write, ym2612_advance, ym2612_render_pair,
                             ym2612_sample_rate};

}  // namespace

namespace {

// Samples advanced but not rendered yet. A write that sets only the DAC's
// value (2Ah, 2Ch) leaves the chip's channels as they are, so it is noted
// with the sample it takes effect at and the run goes on; any other data
// write, and everything that reads the rings or the chip, renders the
// waiting samples first.
uint32_t s_pending = 0;
struct DacChange {
    uint32_t at;    // first waiting sample with this value
    int16_t value;  // the DAC register as a signed value
};
DacChange s_dac_changes[kYm2612RingFrames + 1];
uint32_t s_dac_change_count = 0;
int16_t s_dac_before = 0;  // the value before the first noted change

void render(uint32_t n, const DacChange *changes, uint32_t change_count, int16_t dac_before);

void render_pending() {
    if (s_pending == 0) return;
    const uint32_t n = s_pending;
    s_pending = 0;
    render(n, s_dac_changes, s_dac_change_count, s_dac_before);
    s_dac_change_count = 0;
}

}  // namespace

void ym2612_init() {
    if (!s_chip) s_chip = std::make_unique<ymfm::ym2612>(s_iface);
    s_chip->reset();
    s_pending = 0;
    s_dac_change_count = 0;
    s_scratch_read = s_scratch_write = 0;
    s_aud_canonical_history = false;
    s_master_accum = 0;
    s_fm_lpf_prev[0] = s_fm_lpf_prev[1] = 0;
    s_fm_lpf_out[0] = s_fm_lpf_out[1] = 0;
    s_aud.prev_in[0] = s_aud.prev_in[1] = 0;
    s_aud.prev_out[0] = s_aud.prev_out[1] = 0;
    s_inited = true;
    s_aud_separate = s_aud.mask != kYm2612AllChannels;
}

ymfm::ym2612 &ym2612_chip() {
    ensure_init();
    render_pending();
    return *s_chip;
}

namespace {

// One write to the made chip, as ym2612_write takes it.
inline void write_one(ymfm::ym2612 &chip, uint8_t port, uint8_t value) {
    port &= 3;
    if (port == 1 && (chip.latch(0) == 0x2A || chip.latch(0) == 0x2C)) {
        // The DAC's value: noted at the first waiting sample it applies to.
        const int16_t before = int16_t(chip.dac_value());
        chip.write(port, value);
        // Nothing waits, or the value stays: the chip holds it.
        if (s_pending == 0 || chip.dac_value() == before) return;
        if (s_dac_change_count == 0) s_dac_before = before;
        DacChange &last = s_dac_changes[s_dac_change_count ? s_dac_change_count - 1 : 0];
        if (s_dac_change_count && last.at == s_pending) {
            last.value = int16_t(chip.dac_value());
        } else {
            s_dac_changes[s_dac_change_count++] = {s_pending, int16_t(chip.dac_value())};
        }
        return;
    }
    if (port & 1) render_pending();
    chip.write(port, value);
}

// The clocks added to the remainder of the made path.
inline void advance_made(uint32_t master_clocks) {
    uint64_t acc = uint64_t(s_master_accum) + master_clocks;
    if (acc > kYm2612ClocksPerSample - 1) {
        uint64_t n = acc / kYm2612ClocksPerSample;
        // As many as the rings have room for wait to be rendered.
        const uint32_t room = kYm2612RingFrames - s_scratch_write - s_pending;
        s_pending += uint32_t(std::min<uint64_t>(n, room));
        acc %= kYm2612ClocksPerSample;
    }
    s_master_accum = uint32_t(acc);
}

}  // namespace

void ym2612_write(uint8_t port, uint8_t value) {
    if (!s_inited) [[unlikely]]
        ym2612_init();
    write_one(*s_chip, port, value);
}

void ym2612_advance(uint32_t master_clocks) {
    ensure_init();
    advance_made(master_clocks);
}

void ym2612_apply_events(const MixerFrameEvent *events, uint32_t count, uint32_t end_time) {
    ensure_init();
    ymfm::ym2612 &chip = *s_chip;
    // write_one and advance_made with the path's counters held here. Clocks
    // advanced in steps or at once give the same samples and the same
    // remainder, and so does the cut to the rings' room (once reached it
    // holds), so the clocks are not counted at each write: the samples
    // waiting at a time come from the remainder and the waiting count at
    // the time they were last set (base_time), worked out only where a
    // write needs them (a DAC value that changes, a render) and at the end.
    // An address write reads and moves nothing the samples depend on: the
    // time is the latest seen (horizon) of the events so far.
    uint32_t base_accum = s_master_accum, base_pending = s_pending, base_time = 0;
    uint32_t room = kYm2612RingFrames - s_scratch_write - base_pending;
    uint32_t changes = s_dac_change_count;
    auto clocks_to = [&](uint32_t at) { return uint64_t(base_accum) + (at - base_time); };
    auto pending_at = [&](uint32_t at) {
        const uint64_t n = clocks_to(at) / kYm2612ClocksPerSample;
        return base_pending + uint32_t(std::min<uint64_t>(n, room));
    };
    // The path's counters set to where they stand at a time.
    auto settle = [&](uint32_t at) {
        s_master_accum = uint32_t(clocks_to(at) % kYm2612ClocksPerSample);
        s_pending = pending_at(at);
        s_dac_change_count = changes;
    };
    uint32_t horizon = 0;
    // A DAC value that changed at the horizon (from before): noted at the
    // first waiting sample it applies to.
    auto dac_changed = [&](int32_t before) {
        const uint32_t pending = pending_at(horizon);
        if (pending == 0) return;
        const int16_t now = int16_t(chip.dac_value());
        if (changes == 0) s_dac_before = int16_t(before);
        if (changes && s_dac_changes[changes - 1].at == pending) {
            s_dac_changes[changes - 1].value = now;
        } else {
            s_dac_changes[changes++] = {pending, now};
        }
    };
    for (uint32_t i = 0; i < count; ++i) {
        const MixerFrameEvent &e = events[i];
        if (e.port > 3) continue;
        horizon = e.time > horizon ? e.time : horizon;
        if ((e.port & 1) == 0) {
            chip.write(e.port, e.value);
            continue;
        }
        if (e.port == 1 && chip.latch(0) == 0x2A) {
            // The DAC stream: its values, each after part I's address set
            // to the DAC register again (which changes nothing), in one
            // loop while the events keep to that form.
            const MixerFrameEvent *p = &e;
            for (const MixerFrameEvent *const end = events + count;;) {
                const int32_t before = chip.dac_value();
                if (chip.write_dac(p->value)) dac_changed(before);
                for (++p; p != end && p->port == 0 && p->value == 0x2A; ++p)
                    horizon = p->time > horizon ? p->time : horizon;
                if (p == end || p->port != 1) break;
                horizon = p->time > horizon ? p->time : horizon;
            }
            i = uint32_t(p - events) - 1;
            continue;
        }
        if (e.port == 1 && chip.latch(0) == 0x2C) {
            const int32_t before = chip.dac_value();
            chip.write(1, e.value);
            if (chip.dac_value() != before) dac_changed(before);
            continue;
        }
        settle(horizon);
        render_pending();
        base_accum = s_master_accum;
        base_pending = s_pending;
        base_time = horizon;
        room = kYm2612RingFrames - s_scratch_write - base_pending;
        changes = s_dac_change_count;
        chip.write(e.port, e.value);
    }
    settle(std::max(horizon, end_time));
}

uint32_t ym2612_master_accum() { return s_master_accum; }

uint32_t ym2612_run_sums(ymfm::ym2612 &chip, uint32_t n, uint32_t mask, int32_t (*canon)[2],
                         int32_t (*masked)[2], const int16_t *dac_values) {
    n = std::min(n, ymfm::ym2612::MAX_RUN);
    const bool dac = chip.dac_enabled();
    const uint32_t fm_channels = dac ? 5 : 6;
    ymfm::ym2612::RunOutput rows;  // on the stack: the shadow may render on another thread
    const uint32_t written = chip.generate(n, (1u << fm_channels) - 1, rows);
    // The DAC in place of channel 6 counts as a channel whose output is
    // its value: the same offsets, on the sides it is panned to, and 4 on
    // the others.
    int16_t dac_row[ymfm::ym2612::MAX_RUN];
    const int16_t *dac_out = dac_values;
    if (dac && !dac_out) {
        std::fill_n(dac_row, n, int16_t(chip.dac_value()));
        dac_out = dac_row;
    }
    const uint32_t dac_pan = chip.reg(0x1B6) >> 6;
    // A heard channel adds its output on the sides it is panned to and 4 on
    // the others (a channel giving only zeros adds 4 a side). The outputs
    // are summed in 16 bits by panning (both sides, left only, right only),
    // which a loop does eight at a time.
    static constexpr int16_t k_none[ymfm::ym2612::MAX_RUN] = {};
    auto add_channels = [&](int32_t(*sums)[2], uint32_t heard, bool dac_heard) {
        int32_t b[2] = {0, 0};
        int16_t by_pan[4][ymfm::ym2612::MAX_RUN];
        uint32_t pans = 0;
        auto add = [&](uint32_t pan, const int16_t *r) {
            if (!(pan & 2)) b[0] += 4;
            if (!(pan & 1)) b[1] += 4;
            if (pan == 0) return;
            int16_t *acc = by_pan[pan];
            if (!((pans >> pan) & 1)) {
                for (uint32_t i = 0; i < n; i++) acc[i] = ladder16(r[i]);
                pans |= 1u << pan;
            } else {
                for (uint32_t i = 0; i < n; i++) acc[i] = int16_t(acc[i] + ladder16(r[i]));
            }
        };
        for (uint32_t ch = 0; ch < fm_channels; ch++)
            add(((heard >> ch) & 1) ? chip.pan_bits(ch) : 0, rows[ch]);
        if (dac) add(dac_heard ? dac_pan : 0, dac_out);
        const int16_t *both = (pans & 8) ? by_pan[3] : k_none;
        const int16_t *left = (pans & 4) ? by_pan[2] : k_none;
        const int16_t *right = (pans & 2) ? by_pan[1] : k_none;
        for (uint32_t i = 0; i < n; i++) {
            sums[i][0] = b[0] + both[i] + left[i];
            sums[i][1] = b[1] + both[i] + right[i];
        }
    };
    add_channels(canon, written, true);
    // The masked sums: a channel (bit n of mask) or the DAC (bit 6) missing
    // from the mask adds 4 on both sides instead.
    if (masked) add_channels(masked, written & mask, (mask >> 6) & 1);
    return n;
}

void ym2612_flush() {
    if (s_inited) render_pending();
}

void emit_samples(uint32_t n) {
    ensure_init();
    render_pending();
    render(n, nullptr, 0, 0);
}

namespace {

// n samples into the rings (cut to the room left), the DAC taking the
// noted values from their samples on (none noted: the chip's value).
void render(uint32_t n, const DacChange *changes, uint32_t change_count, int16_t dac_before) {
    n = std::min(n, kYm2612RingFrames - s_scratch_write);
    if (n == 0) return;
    ymfm::ym2612 &chip = *s_chip;
    const bool masked_stream = s_aud.mask != kYm2612AllChannels;
    // In runs of up to 64 samples: the chip renders a run, then its sums go
    // through the scaling and the two filters sample by sample.
    int32_t canon[ymfm::ym2612::MAX_RUN][2];
    int32_t masked[ymfm::ym2612::MAX_RUN][2];
    int16_t dac[ymfm::ym2612::MAX_RUN];
    int16_t dac_now = dac_before;
    uint32_t next_change = 0;
    for (uint32_t done = 0; done < n;) {
        const uint32_t k0 = std::min(n - done, ymfm::ym2612::MAX_RUN);
        const int16_t *dac_values = nullptr;
        if (change_count) {
            // The next noted change's sample (none: past every sample).
            auto next_at = [&] {
                return next_change < change_count ? changes[next_change].at : UINT32_MAX;
            };
            uint32_t at = next_at();
            for (uint32_t i = 0; i < k0; i++) {
                if (done + i >= at) {
                    while (next_change < change_count && changes[next_change].at <= done + i)
                        dac_now = changes[next_change++].value;
                    at = next_at();
                }
                dac[i] = dac_now;
            }
            dac_values = dac;
        }
        const uint32_t k = ym2612_run_sums(chip, k0, s_aud.mask, canon,
                                           masked_stream ? masked : nullptr, dac_values);
        const uint32_t at = (s_scratch_write + done) * 2;
        filter_run(canon, k, s_fm_lpf_prev, s_fm_lpf_out, &s_scratch[at], &s_raw_scratch[at]);
        if (masked_stream) {
            filter_run(masked, k, s_aud.prev_in, s_aud.prev_out, &s_aud_scratch[at],
                       &s_aud_raw[at]);
        } else if (s_aud_separate) {
            std::memcpy(&s_aud_scratch[at], &s_scratch[at], size_t(k) * 4);
            std::memcpy(&s_aud_raw[at], &s_raw_scratch[at], size_t(k) * 4);
        }
        done += k;
    }
    if (!masked_stream) s_aud_canonical_history = true;
    s_scratch_write += n;
}

}  // namespace

uint32_t ym2612_render_pair(int16_t *filtered_dst, int16_t *raw_dst, uint32_t n) {
    ensure_init();
    render_pending();
    if ((!filtered_dst && !raw_dst) || n == 0) return 0;
    uint32_t k = std::min(n, s_scratch_write - s_scratch_read);
    if (filtered_dst) std::memcpy(filtered_dst, &s_scratch[s_scratch_read * 2], size_t(k) * 4);
    if (raw_dst) std::memcpy(raw_dst, &s_raw_scratch[s_scratch_read * 2], size_t(k) * 4);
    s_scratch_read += k;
    if (s_scratch_read == s_scratch_write) {
        s_scratch_read = s_scratch_write = 0;
        s_aud_separate = s_aud.mask != kYm2612AllChannels;
    }
    return k;
}

uint32_t ym2612_available() {
    ym2612_flush();
    return s_scratch_write - s_scratch_read;
}

double ym2612_sample_rate() { return double(ymfm::ym2612::sample_rate(kYm2612M68kClock)); }

uint32_t ym2612_channel_mask() { return s_aud.mask; }

int ym2612_save_state(std::FILE *file) {
    ensure_init();
    render_pending();
    if (!file) return 0;
    std::vector<uint8_t> image;
    s_chip->save_state(image);
    if (!put_u32(file, uint32_t(image.size()))) return 0;
    if (!image.empty() && std::fwrite(image.data(), 1, image.size(), file) != image.size())
        return 0;
    uint8_t tail[kTailBytes];
    store_tail(tail);
    return std::fwrite(tail, 1, sizeof tail, file) == sizeof tail ? 1 : 0;
}

int ym2612_load_state(std::FILE *file) {
    ensure_init();
    render_pending();
    if (!file) return 0;
    uint32_t length;
    if (!get_u32(file, length) || length > kYm2612MaxChipState) return 0;
    std::vector<uint8_t> image(length);
    if (length && std::fread(image.data(), 1, length, file) != length) return 0;
    uint8_t tail_bytes[kTailBytes];
    if (std::fread(tail_bytes, 1, sizeof tail_bytes, file) != sizeof tail_bytes) return 0;
    Tail tail = parse_tail(tail_bytes);
    if (!tail_valid(tail)) return 0;
    // The chip validates its image completely before it takes any of it.
    if (!s_chip->restore_state(image.data(), image.size())) return 0;
    commit_tail(tail);
    s_scratch_read = s_scratch_write = 0;
    s_aud_separate = s_aud.mask != kYm2612AllChannels;
    return 1;
}

size_t ym2612_section_save(void *dst, size_t capacity) {
    ensure_init();
    render_pending();
    uint32_t k = s_scratch_write - s_scratch_read;
    // The chip's image has one size (its loader takes no other), so the size
    // asked for first is known without making it, and the image is stored
    // in place (the replay saves the section every frame).
    const size_t image = ymfm::ym2612::state_size();
    size_t need = 48 + image + size_t(16) * k;
    if (!dst) return need;
    if (capacity < need) return 0;
    uint8_t *p = static_cast<uint8_t *>(dst);
    le::put32(p, uint32_t(image));
    s_chip->save_state_to(p + 4);
    p += 4 + image;
    store_tail(p);
    p += kTailBytes;
    le::put32(p, k);
    p += 4;
    size_t run = size_t(k) * 4;
    const int16_t *rings[4] = {s_scratch, s_raw_scratch, s_aud_separate ? s_aud_scratch : s_scratch,
                               s_aud_separate ? s_aud_raw : s_raw_scratch};
    for (const int16_t *ring : rings) {
        // Frames are stored as little-endian s16 pairs.
        for (uint32_t i = 0; i < k * 2; i++) {
            le::put16(p + i * 2, uint16_t(ring[s_scratch_read * 2 + i]));
        }
        p += run;
    }
    return need;
}

int ym2612_section_load(const void *src, size_t length) {
    ensure_init();
    render_pending();
    if (!src || length < 4) return 0;
    const uint8_t *p = static_cast<const uint8_t *>(src);
    uint32_t n = le::get32(p);
    if (n > kYm2612MaxChipState || length - 4 < size_t(n) + 44) return 0;
    uint32_t k = le::get32(p + 44 + n);
    if (k > kYm2612RingFrames || length != 48 + size_t(n) + size_t(16) * k) return 0;
    Tail tail = parse_tail(p + 4 + n);
    if (!tail_valid(tail)) return 0;
    if (!s_chip->restore_state(p + 4, n)) return 0;
    commit_tail(tail);
    const uint8_t *runs = p + 48 + n;
    int16_t *rings[4] = {s_scratch, s_raw_scratch, s_aud_scratch, s_aud_raw};
    for (int r = 0; r < 4; r++) {
        const uint8_t *q = runs + size_t(r) * 4 * k;
        for (uint32_t i = 0; i < k * 2; i++) rings[r][i] = int16_t(le::get16(q + i * 2));
    }
    s_scratch_read = 0;
    s_scratch_write = k;
    s_aud_separate = k != 0 || s_aud.mask != kYm2612AllChannels;
    return 1;
}

void ym2612_fingerprint_bytes(std::vector<uint8_t> &out) {
    ensure_init();
    render_pending();
    s_chip->save_state(out);
    uint8_t b[20];
    le::put32(b, s_master_accum);
    le::put32(b + 4, uint32_t(s_fm_lpf_prev[0]));
    le::put32(b + 8, uint32_t(s_fm_lpf_prev[1]));
    le::put32(b + 12, uint32_t(s_fm_lpf_out[0]));
    le::put32(b + 16, uint32_t(s_fm_lpf_out[1]));
    out.insert(out.end(), b, b + sizeof b);
}

const AudioFmOps *ym2612_fm_ops() { return &k_fm_ops; }
