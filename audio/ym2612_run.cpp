// The FM core's run renderer: generate() and the steady stretches of a
// channel between the clocks that change something in it.
//
// A run first moves the chip-wide counters (envelope clock, LFO) through
// all its samples and notes where they do something. Each channel then
// goes through the run on its own: a clock at which one of its envelopes
// or the LFO can change something (an envelope tick with a due rate of the
// channel, an LFO step while the channel has vibrato or AM, a key change)
// runs the full per-channel clock of ym2612_core.cpp; in between, its
// operators only advance their phases, and the samples come from a loop
// with the channel's algorithm fixed at compile time and every operator's
// attenuation worked out beforehand.
#include <algorithm>
#include <bit>
#include <cstring>

#include "audio/ym2612_core.h"
#include "audio/ym2612_tables.h"

namespace ymfm {

using namespace detail;

namespace {

// One operator's output for phase ph (the 20-bit phase times 2^12),
// modulation mod and output attenuation att4.
inline int32_t op_out(uint32_t ph, int32_t mod, uint32_t att4) {
    const uint32_t index = ((ph >> 22) + uint32_t(mod)) & 0x3FF;
    return k_tables.signed_pow[k_tables.signed_logsin[index] + att4];
}

// The saturating 9-bit accumulator of the carriers.
inline int32_t accumulate(int32_t sum, int32_t carrier) {
    return std::clamp(sum + (carrier >> 5), -257, 256);
}

// One sample of a channel with algorithm Alg: its carriers, each shifted
// down by 5 and summed with saturation in the order 4, 1, 2, 3 (the first
// one alone never saturates: an operator gives at most 8180 in size).
// Operator 1's output goes to o1 for the feedback.
template <uint32_t Alg>
inline int32_t channel_sample(const uint32_t ph[4], const uint16_t att4[4], int32_t fb,
                              int32_t &o1) {
    o1 = op_out(ph[0], fb, att4[0]);
    if constexpr (Alg == 0) {  // 1 > 2 > 3 > 4
        const int32_t o2 = op_out(ph[1], o1 >> 1, att4[1]);
        const int32_t o3 = op_out(ph[2], o2 >> 1, att4[2]);
        return op_out(ph[3], o3 >> 1, att4[3]) >> 5;
    } else if constexpr (Alg == 1) {  // (1 + 2) > 3 > 4
        const int32_t o2 = op_out(ph[1], 0, att4[1]);
        const int32_t o3 = op_out(ph[2], (o1 + o2) >> 1, att4[2]);
        return op_out(ph[3], o3 >> 1, att4[3]) >> 5;
    } else if constexpr (Alg == 2) {  // (1 + (2 > 3)) > 4
        const int32_t o2 = op_out(ph[1], 0, att4[1]);
        const int32_t o3 = op_out(ph[2], o2 >> 1, att4[2]);
        return op_out(ph[3], (o1 + o3) >> 1, att4[3]) >> 5;
    } else if constexpr (Alg == 3) {  // ((1 > 2) + 3) > 4
        const int32_t o2 = op_out(ph[1], o1 >> 1, att4[1]);
        const int32_t o3 = op_out(ph[2], 0, att4[2]);
        return op_out(ph[3], (o2 + o3) >> 1, att4[3]) >> 5;
    } else if constexpr (Alg == 4) {  // (1 > 2) + (3 > 4)
        const int32_t o2 = op_out(ph[1], o1 >> 1, att4[1]);
        const int32_t o3 = op_out(ph[2], 0, att4[2]);
        return accumulate(op_out(ph[3], o3 >> 1, att4[3]) >> 5, o2);
    } else if constexpr (Alg == 5) {  // 1 > (2 + 3 + 4)
        const int32_t o2 = op_out(ph[1], o1 >> 1, att4[1]);
        const int32_t o3 = op_out(ph[2], o1 >> 1, att4[2]);
        const int32_t sum = accumulate(op_out(ph[3], o1 >> 1, att4[3]) >> 5, o2);
        return accumulate(sum, o3);
    } else if constexpr (Alg == 6) {  // (1 > 2) + 3 + 4
        const int32_t o2 = op_out(ph[1], o1 >> 1, att4[1]);
        const int32_t o3 = op_out(ph[2], 0, att4[2]);
        const int32_t sum = accumulate(op_out(ph[3], 0, att4[3]) >> 5, o2);
        return accumulate(sum, o3);
    } else {  // 1 + 2 + 3 + 4
        const int32_t o2 = op_out(ph[1], 0, att4[1]);
        const int32_t o3 = op_out(ph[2], 0, att4[2]);
        int32_t sum = accumulate(op_out(ph[3], 0, att4[3]) >> 5, o1);
        sum = accumulate(sum, o2);
        return accumulate(sum, o3);
    }
}

}  // namespace

// Clocks in which channel ch only advances its phases and moves its
// feedback history on: its samples, from..to - 1, into out.
template <uint32_t Alg>
void ym2612::run_steady(uint32_t ch, uint32_t from, uint32_t to, int16_t (*out)[2]) {
    Channel &c = m_ch[ch];
    const Voice &v = m_voice[ch];
    const ChannelCache &cc = m_cch[ch];
    Operator *ops = m_op[ch];
    uint32_t ph[4], step[4];
    uint16_t att4[4];
    for (uint32_t op = 0; op < 4; op++) {
        ph[op] = ops[op].phase << 12;
        step[op] = v.step[op];
        att4[op] = v.att4[op];
    }
    int32_t fb0 = c.fb[0], fb1 = c.fb[1], fb_in = c.fb_in;
    const uint32_t fb_shift = cc.fb ? 10u - cc.fb : 0;
    const int32_t fb_mask = cc.fb ? -1 : 0;
    const int32_t left = (cc.pan & 2) ? -1 : 0;
    const int32_t right = (cc.pan & 1) ? -1 : 0;
    for (uint32_t i = from; i < to; i++) {
        fb0 = fb1;
        fb1 = fb_in;
        for (uint32_t op = 0; op < 4; op++) ph[op] += step[op];
        const int32_t sum =
            channel_sample<Alg>(ph, att4, ((fb0 + fb1) >> fb_shift) & fb_mask, fb_in);
        out[i][0] = int16_t(sum & left);
        out[i][1] = int16_t(sum & right);
    }
    for (uint32_t op = 0; op < 4; op++) ops[op].phase = ph[op] >> 12;
    c.fb[0] = int16_t(fb0);
    c.fb[1] = int16_t(fb1);
    c.fb_in = int16_t(fb_in);
}

// The output of channel ch for the clock just run, as output_4op gives it
// (here always >> 5 and clipped to 9 bits).
template <uint32_t Alg>
int32_t ym2612::output_now(uint32_t ch) {
    Channel &c = m_ch[ch];
    const Voice &v = m_voice[ch];
    const ChannelCache &cc = m_cch[ch];
    uint32_t ph[4];
    for (uint32_t op = 0; op < 4; op++) ph[op] = m_op[ch][op].phase << 12;
    const int32_t fb = cc.fb ? (int32_t(c.fb[0]) + int32_t(c.fb[1])) >> (10 - cc.fb) : 0;
    int32_t o1;
    const int32_t sum = channel_sample<Alg>(ph, v.att4, fb, o1);
    c.fb_in = int16_t(o1);
    return sum;
}

namespace {

// k clocks of a channel that gives no output: its feedback history fills
// with its last output.
struct FeedbackShift {
    static void run(int16_t fb[2], int16_t fb_in, uint32_t k) {
        if (k >= 2) fb[0] = fb[1] = fb_in;
        else if (k == 1) fb[0] = fb[1], fb[1] = fb_in;
    }
};

}  // namespace

template <uint32_t Alg>
void ym2612::run_channel(uint32_t ch, uint32_t n, const Tick *ticks, uint64_t tick_le[12],
                         uint64_t lfo_moves, bool emit, int16_t (*out)[2], uint32_t &written) {
    const uint32_t bit = 1u << ch;
    const Voice &v = m_voice[ch];
    const ChannelCache &cc = m_cch[ch];
    bool live = false;  // out holds this run's samples from 0 on
    auto go_live = [&](uint32_t at) {
        if (live) return;
        std::memset(out, 0, size_t(at) * sizeof *out);
        live = true;
    };
    uint32_t i = 0;
    while (i < n) {
        if (m_parked & bit) {
            Channel &c = m_ch[ch];
            FeedbackShift::run(c.fb, c.fb_in, n - i);
            if (live) std::memset(out + i, 0, size_t(n - i) * sizeof *out);
            break;
        }
        if (((m_key_pending | m_status_dirty) & bit) == 0 && !v.every) {
            uint64_t events = v.lfo ? lfo_moves : 0;
            if (v.need >= 0) events |= tick_le[std::min<int32_t>(v.need, 11)];
            events &= ~uint64_t(0) << i;
            const uint32_t j = events ? uint32_t(std::countr_zero(events)) : n;
            if (j > i) {
                if (emit && (m_active & bit)) {
                    go_live(i);
                    run_steady<Alg>(ch, i, j, out);
                } else {
                    // Not heard: the phases and the feedback history move on.
                    for (uint32_t op = 0; op < 4; op++) {
                        Operator &o = m_op[ch][op];
                        o.phase = (o.phase + (v.step[op] >> 12) * (j - i)) & 0xFFFFF;
                    }
                    Channel &c = m_ch[ch];
                    FeedbackShift::run(c.fb, c.fb_in, j - i);
                    if (live) std::memset(out + i, 0, size_t(j - i) * sizeof *out);
                }
                i = j;
                continue;
            }
        }
        clock_channel(ch, ticks[i]);
        if (emit && (m_active & bit)) {
            go_live(i);
            const int32_t sum = output_now<Alg>(ch);
            out[i][0] = int16_t((cc.pan & 2) ? sum : 0);
            out[i][1] = int16_t((cc.pan & 1) ? sum : 0);
        } else if (live) {
            out[i][0] = out[i][1] = 0;
        }
        i++;
    }
    if (live) written |= bit;
}

uint32_t ym2612::generate(uint32_t n, uint32_t out_mask, RunOutput &out) {
    n = std::min(n, MAX_RUN);
    if (n == 0) return 0;
    if (m_cache_dirty) refresh_cache();
    Tick ticks[MAX_RUN];
    uint64_t by_due[12] = {};
    uint64_t lfo_moves = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t before = m_lfo_step;
        ticks[i] = tick_counters();
        if (ticks[i].eg_due < 12) by_due[ticks[i].eg_due] |= uint64_t(1) << i;
        if (m_lfo_step != before) lfo_moves |= uint64_t(1) << i;
    }
    // tick_le[d]: the envelope ticks of the run with a due value up to d.
    uint64_t tick_le[12];
    uint64_t upto = 0;
    for (uint32_t d = 0; d < 12; d++) tick_le[d] = upto |= by_due[d];
    uint32_t written = 0;
    for (uint32_t ch = 0; ch < CHANNELS; ch++) {
        const bool emit = (out_mask >> ch) & 1;
        int16_t(*rows)[2] = out[ch];
        switch (m_cch[ch].alg) {
            case 0: run_channel<0>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 1: run_channel<1>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 2: run_channel<2>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 3: run_channel<3>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 4: run_channel<4>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 5: run_channel<5>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            case 6: run_channel<6>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
            default: run_channel<7>(ch, n, ticks, tick_le, lfo_moves, emit, rows, written); break;
        }
    }
    return written;
}

}  // namespace ymfm
