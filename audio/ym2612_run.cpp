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
// attenuation worked out beforehand. Heard channels with feedback go
// through a run in pairs, the stretches where both are steady rendered in
// one loop, so that their feedback chains overlap.
#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>

#include "audio/ym2612_core.h"
#include "audio/ym2612_tables.h"

namespace ymfm {

using namespace detail;

namespace {

// An operator at one sample: the top 10 bits of its phase and the power
// table moved on by its output attenuation x 4; its output for modulation
// mod.
struct SteadyOp {
    uint32_t index;
    const int16_t *pow;
};
struct SteadyOps {
    SteadyOp op[4];
};

inline int32_t op_out(const SteadyOp &op, int32_t mod) {
    return op.pow[k_tables.signed_logsin[(op.index + uint32_t(mod)) & 0x3FF]];
}

// The same without modulation (the index is already 10 bits).
inline int32_t op_out(const SteadyOp &op) { return op.pow[k_tables.signed_logsin[op.index]]; }

// The saturating 9-bit accumulator of the carriers.
inline int32_t accumulate(int32_t sum, int32_t carrier) {
    const intptr_t x = intptr_t(sum) + (intptr_t(carrier) >> 5);
    return (k_tables.clamp9 + k_clamp9_reach)[x];
}

// The carriers of a channel with algorithm Alg at one sample, operator
// 1's output o1 given: each shifted down by 5 and summed with saturation
// in the order 4, 1, 2, 3 (the first one alone never saturates: an
// operator gives at most 8180 in size).
template <uint32_t Alg>
inline int32_t carriers(int32_t o1, const SteadyOp &op2, const SteadyOp &op3, const SteadyOp &op4) {
    if constexpr (Alg == 0) {  // 1 > 2 > 3 > 4
        const int32_t o2 = op_out(op2, o1 >> 1);
        const int32_t o3 = op_out(op3, o2 >> 1);
        return op_out(op4, o3 >> 1) >> 5;
    } else if constexpr (Alg == 1) {  // (1 + 2) > 3 > 4
        const int32_t o2 = op_out(op2);
        const int32_t o3 = op_out(op3, (o1 + o2) >> 1);
        return op_out(op4, o3 >> 1) >> 5;
    } else if constexpr (Alg == 2) {  // (1 + (2 > 3)) > 4
        const int32_t o2 = op_out(op2);
        const int32_t o3 = op_out(op3, o2 >> 1);
        return op_out(op4, (o1 + o3) >> 1) >> 5;
    } else if constexpr (Alg == 3) {  // ((1 > 2) + 3) > 4
        const int32_t o2 = op_out(op2, o1 >> 1);
        const int32_t o3 = op_out(op3);
        return op_out(op4, (o2 + o3) >> 1) >> 5;
    } else if constexpr (Alg == 4) {  // (1 > 2) + (3 > 4)
        const int32_t o2 = op_out(op2, o1 >> 1);
        const int32_t o3 = op_out(op3);
        return accumulate(op_out(op4, o3 >> 1) >> 5, o2);
    } else if constexpr (Alg == 5) {  // 1 > (2 + 3 + 4)
        const int32_t o2 = op_out(op2, o1 >> 1);
        const int32_t o3 = op_out(op3, o1 >> 1);
        const int32_t sum = accumulate(op_out(op4, o1 >> 1) >> 5, o2);
        return accumulate(sum, o3);
    } else if constexpr (Alg == 6) {  // (1 > 2) + 3 + 4
        const int32_t o2 = op_out(op2, o1 >> 1);
        const int32_t o3 = op_out(op3);
        const int32_t sum = accumulate(op_out(op4) >> 5, o2);
        return accumulate(sum, o3);
    } else {  // 1 + 2 + 3 + 4
        const int32_t o2 = op_out(op2);
        const int32_t o3 = op_out(op3);
        int32_t sum = accumulate(op_out(op4) >> 5, o1);
        sum = accumulate(sum, o2);
        return accumulate(sum, o3);
    }
}

// Bit n - 1: operator n of algorithm Alg takes no modulation (operator 1
// always has its feedback here).
constexpr uint8_t k_unmodulated[8] = {0x0, 0x2, 0x2, 0x4, 0x4, 0x0, 0xC, 0xE};

// A channel's four phases advance side by side in one vector, each
// operator's 20 bits times 2^scale in its 32-bit lane. At 12 the adds wrap
// them, and each sample's four table places come out of the lanes shifted
// down. At 6 the bits above the phase gather the carries and are never
// read: the upper half of a lane is then the operator's 10-bit place with
// some of those bits above it, and a modulated place is cut to 10 bits
// after the modulation is added anyway, so only an operator without
// modulation needs a cut instead of the shift. That is the scale for
// algorithms with at most one such operator (channels with feedback).
template <uint32_t Alg>
constexpr uint32_t k_phase_scale = std::popcount(k_unmodulated[Alg]) <= 1 ? 6 : 12;

template <uint32_t Scale>
inline __m128i phases_of(const uint32_t (&phase)[4]) {
    return _mm_setr_epi32(int32_t(phase[0] << Scale), int32_t(phase[1] << Scale),
                          int32_t(phase[2] << Scale), int32_t(phase[3] << Scale));
}

// A Voice's steps (in units of 2^-12 of the phase) for the same lanes.
template <uint32_t Scale>
inline __m128i steps_of(const uint32_t (&step)[4]) {
    return _mm_setr_epi32(int32_t(step[0] >> (12 - Scale)), int32_t(step[1] >> (12 - Scale)),
                          int32_t(step[2] >> (12 - Scale)), int32_t(step[3] >> (12 - Scale)));
}

template <uint32_t Scale>
inline void store_phases(__m128i lanes, uint32_t (&phase)[4]) {
    alignas(16) uint32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(v), lanes);
    for (uint32_t op = 0; op < 4; op++) phase[op] = (v[op] >> Scale) & 0xFFFFF;
}

// The operators' table places at the phases in lanes (kept at Scale) for
// algorithm Alg, and their power tables.
template <uint32_t Alg, uint32_t Scale = k_phase_scale<Alg>>
[[gnu::always_inline]] inline SteadyOps places_of(__m128i lanes, const int16_t *pow1,
                                                  const int16_t *pow2, const int16_t *pow3,
                                                  const int16_t *pow4) {
    if constexpr (Scale == 6) {
        auto place = [&]<int Op>() {
            const uint32_t x = uint32_t(_mm_extract_epi16(lanes, 2 * Op + 1));
            return ((k_unmodulated[Alg] >> Op) & 1) ? x & 0x3FF : x;
        };
        return SteadyOps{{{place.template operator()<0>(), pow1},
                          {place.template operator()<1>(), pow2},
                          {place.template operator()<2>(), pow3},
                          {place.template operator()<3>(), pow4}}};
    } else {
        const __m128i index = _mm_srli_epi32(lanes, 22);
        return SteadyOps{{{uint32_t(_mm_extract_epi16(index, 0)), pow1},
                          {uint32_t(_mm_extract_epi16(index, 2)), pow2},
                          {uint32_t(_mm_extract_epi16(index, 4)), pow3},
                          {uint32_t(_mm_extract_epi16(index, 6)), pow4}}};
    }
}

// One sample of a channel with algorithm Alg, operator 1 modulated by fb;
// operator 1's output goes to o1_out for the feedback.
template <uint32_t Alg>
inline int32_t channel_sample(const SteadyOp &op1, const SteadyOp &op2, const SteadyOp &op3,
                              const SteadyOp &op4, int32_t fb, int32_t &o1_out) {
    const int32_t o1 = op_out(op1, fb);
    o1_out = o1;
    return carriers<Alg>(o1, op2, op3, op4);
}

}  // namespace

// Clocks in which channel ch only advances its phases and moves its
// feedback history on: its samples, from..to - 1, into out.
template <uint32_t Alg, bool Feedback>
void ym2612::run_steady(uint32_t ch, uint32_t from, uint32_t to, int16_t *out) {
    Channel &c = m_ch[ch];
    const Voice &v = m_voice[ch];
    Operator *ops = m_op[ch];
    // Without feedback, operator 1 takes no modulation and the history
    // worked out after the loop reads the phases at 2^12.
    constexpr uint32_t scale = Feedback ? k_phase_scale<Alg> : 12;
    uint32_t phases[4] = {ops[0].phase, ops[1].phase, ops[2].phase, ops[3].phase};
    __m128i phase = phases_of<scale>(phases);
    const __m128i step = steps_of<scale>(v.step);
    const int16_t *pow1 = k_tables.signed_pow + v.att4[0];
    const int16_t *pow2 = k_tables.signed_pow + v.att4[1];
    const int16_t *pow3 = k_tables.signed_pow + v.att4[2];
    const int16_t *pow4 = k_tables.signed_pow + v.att4[3];
#if defined(__GNUC__)
    // Kept as four pointers: each operator's output is then one load with
    // its index, instead of an add to an offset from the table first.
    asm("" : "+r"(pow1), "+r"(pow2), "+r"(pow3), "+r"(pow4));
#endif
    int32_t fb0 = c.fb[0], fb1 = c.fb[1], fb_in = c.fb_in;
    // The phases moved on one sample: the four operators' table places.
    auto next_ops = [&] {
        phase = _mm_add_epi32(phase, step);
        return places_of<Alg, scale>(phase, pow1, pow2, pow3, pow4);
    };
    if constexpr (Feedback) {
        const uint32_t fb_shift = 10u - m_cch[ch].fb;
        auto sample = [&](int32_t feedback_sum, int32_t &o1) {
            const SteadyOps op = next_ops();
            return int16_t(channel_sample<Alg>(op.op[0], op.op[1], op.op[2], op.op[3],
                                               feedback_sum >> fb_shift, o1));
        };
        uint32_t i = from;
        // Two samples a step, the last two outputs of operator 1 moved on
        // without copies; the last one or two samples leave the history.
        for (; i + 2 < to; i += 2) {
            int32_t o1, o2;
            out[i] = sample(fb1 + fb_in, o1);
            out[i + 1] = sample(fb_in + o1, o2);
            fb1 = o1;
            fb_in = o2;
        }
        for (; i < to; i++) {
            fb0 = fb1;
            fb1 = fb_in;
            out[i] = sample(fb0 + fb1, fb_in);
        }
    } else {
        // Without feedback operator 1's outputs matter only as the history
        // left for later: the last three are worked out after the loop.
        for (uint32_t i = from; i < to; i++) {
            const SteadyOps op = next_ops();
            out[i] = int16_t(carriers<Alg>(op_out(op.op[0]), op.op[1], op.op[2], op.op[3]));
        }
        // Operator 1 at the sample `back` samples before the last.
        const uint32_t last = uint32_t(_mm_cvtsi128_si32(phase));
        const uint32_t step1 = v.step[0];
        auto o1_at = [&](uint32_t back) {
            return op_out(SteadyOp{(last - step1 * back) >> 22, pow1});
        };
        const uint32_t n = to - from;
        if (n >= 3) {
            fb0 = o1_at(2);
            fb1 = o1_at(1);
        } else if (n == 2) {
            fb0 = fb_in;
            fb1 = o1_at(1);
        } else if (n == 1) {
            fb0 = fb1;
            fb1 = fb_in;
        }
        if (n >= 1) fb_in = o1_at(0);
    }
    store_phases<scale>(phase, phases);
    for (uint32_t op = 0; op < 4; op++) ops[op].phase = phases[op];
    c.fb[0] = int16_t(fb0);
    c.fb[1] = int16_t(fb1);
    c.fb_in = int16_t(fb_in);
}

namespace {

// One channel of a pair rendered side by side: what run_steady holds in
// registers for it, the phases at the scale of the channel's algorithm.
struct SteadyLane {
    __m128i phase;
    __m128i step;
    const int16_t *pow[4];
    int32_t fb0, fb1, fb_in;
    uint32_t fb_shift;
};

// The next sample of a lane with feedback sum (the two previous outputs
// of operator 1 added); operator 1's output goes to o1.
template <uint32_t Alg>
[[gnu::always_inline]] inline int32_t lane_sample(SteadyLane &l, int32_t feedback_sum,
                                                  int32_t &o1) {
    l.phase = _mm_add_epi32(l.phase, l.step);
    // Not pinned to registers as in run_steady: two channels' eight
    // pointers do not fit, and an offset added to the table costs less
    // than a pointer reloaded from the stack.
    const int16_t *pow1 = l.pow[0], *pow2 = l.pow[1], *pow3 = l.pow[2], *pow4 = l.pow[3];
    const SteadyOps op = places_of<Alg>(l.phase, pow1, pow2, pow3, pow4);
    return channel_sample<Alg>(op.op[0], op.op[1], op.op[2], op.op[3], feedback_sum >> l.fb_shift,
                               o1);
}

// The next sample of a lane, as one pass of run_steady's loop gives it.
template <uint32_t Alg>
[[gnu::always_inline]] inline int32_t lane_sample(SteadyLane &l) {
    l.fb0 = l.fb1;
    l.fb1 = l.fb_in;
    return lane_sample<Alg>(l, l.fb0 + l.fb1, l.fb_in);
}

}  // namespace

// Channels a and b over the same clocks, each as run_steady<Alg, true>
// gives it.
template <uint32_t A, uint32_t B>
void ym2612::run_steady_pair(uint32_t a, uint32_t b, uint32_t from, uint32_t to, int16_t *out_a,
                             int16_t *out_b) {
    auto load = [&]<uint32_t Alg>(uint32_t ch) {
        constexpr uint32_t scale = k_phase_scale<Alg>;
        const Channel &c = m_ch[ch];
        const Voice &v = m_voice[ch];
        const Operator *ops = m_op[ch];
        SteadyLane l;
        const uint32_t phases[4] = {ops[0].phase, ops[1].phase, ops[2].phase, ops[3].phase};
        l.phase = phases_of<scale>(phases);
        l.step = steps_of<scale>(v.step);
        for (uint32_t op = 0; op < 4; op++) l.pow[op] = k_tables.signed_pow + v.att4[op];
        l.fb0 = c.fb[0];
        l.fb1 = c.fb[1];
        l.fb_in = c.fb_in;
        l.fb_shift = 10u - m_cch[ch].fb;
        return l;
    };
    auto store = [&]<uint32_t Alg>(uint32_t ch, const SteadyLane &l) {
        Channel &c = m_ch[ch];
        Operator *ops = m_op[ch];
        uint32_t phases[4];
        store_phases<k_phase_scale<Alg>>(l.phase, phases);
        for (uint32_t op = 0; op < 4; op++) ops[op].phase = phases[op];
        c.fb[0] = int16_t(l.fb0);
        c.fb[1] = int16_t(l.fb1);
        c.fb_in = int16_t(l.fb_in);
    };
    SteadyLane la = load.template operator()<A>(a), lb = load.template operator()<B>(b);
    uint32_t i = from;
    if (to - from > 2) {
        // Two samples a step, with each channel's last two outputs of
        // operator 1 in a pair of variables that the step moves on
        // without copies; the last one or two samples below leave the
        // whole history.
        int32_t a1 = la.fb1, a2 = la.fb_in, b1 = lb.fb1, b2 = lb.fb_in;
        for (; i + 2 < to; i += 2) {
            int32_t a3, b3, a4, b4;
            out_a[i] = int16_t(lane_sample<A>(la, a1 + a2, a3));
            out_b[i] = int16_t(lane_sample<B>(lb, b1 + b2, b3));
            out_a[i + 1] = int16_t(lane_sample<A>(la, a2 + a3, a4));
            out_b[i + 1] = int16_t(lane_sample<B>(lb, b2 + b3, b4));
            a1 = a3, a2 = a4, b1 = b3, b2 = b4;
        }
        la.fb1 = a1, la.fb_in = a2, lb.fb1 = b1, lb.fb_in = b2;
    }
    for (; i < to; i++) {
        out_a[i] = int16_t(lane_sample<A>(la));
        out_b[i] = int16_t(lane_sample<B>(lb));
    }
    store.template operator()<A>(a, la);
    store.template operator()<B>(b, lb);
}

// The output of channel ch for the clock just run, as output_4op gives it
// (here always >> 5 and clipped to 9 bits, before the panning).
template <uint32_t Alg>
int32_t ym2612::output_now(uint32_t ch) {
    Channel &c = m_ch[ch];
    const Voice &v = m_voice[ch];
    const ChannelCache &cc = m_cch[ch];
    const Operator *ops = m_op[ch];
    auto steady = [&](uint32_t op) {
        return SteadyOp{ops[op].phase >> 10, k_tables.signed_pow + v.att4[op]};
    };
    const int32_t fb = cc.fb ? (int32_t(c.fb[0]) + int32_t(c.fb[1])) >> (10 - cc.fb) : 0;
    int32_t o1;
    const int32_t sum = channel_sample<Alg>(steady(0), steady(1), steady(2), steady(3), fb, o1);
    c.fb_in = int16_t(o1);
    return sum;
}

namespace {

// k clocks of a channel that gives no output: its feedback history fills
// with its last output.
void shift_feedback(int16_t fb[2], int16_t fb_in, uint32_t k) {
    if (k >= 2) fb[0] = fb[1] = fb_in;
    else if (k == 1) fb[0] = fb[1], fb[1] = fb_in;
}

}  // namespace

// Channel ch from clock c.i on, to the start of its next heard stretch
// with feedback (left in c.i, c.j) or to the run's end (c.i == c.j == n):
// the clocks that run the full per-channel clock, the stretches not heard
// and those without feedback are taken here.
template <uint32_t Alg>
void ym2612::step_channel(uint32_t ch, const RunCounters &rc, RunCursor &c) {
    const uint32_t bit = 1u << ch;
    const uint32_t n = rc.n;
    const Voice &v = m_voice[ch];
    int16_t *out = c.out;
    auto go_live = [&](uint32_t at) {
        if (c.live) return;
        std::memset(out, 0, size_t(at) * sizeof *out);
        c.live = true;
    };
    uint32_t i = c.i;
    while (i < n) {
        if (m_parked & bit) {
            Channel &ch_state = m_ch[ch];
            shift_feedback(ch_state.fb, ch_state.fb_in, n - i);
            if (c.live) std::memset(out + i, 0, size_t(n - i) * sizeof *out);
            i = n;
            break;
        }
        if (((m_key_pending | m_status_dirty) & bit) == 0 && !v.every) {
            const uint64_t ticks = v.need >= 0 ? rc.tick_le[std::min<int32_t>(v.need, 11)] : 0;
            const uint64_t lfo = v.lfo ? rc.lfo_moves : 0;
            if (((lfo & ~ticks) >> i) & 1) {
                // Only the LFO moves at this clock: its steps and AM are
                // taken over, and the clock runs with the steady ones.
                if (apply_lfo(ch, rc.tick(i))) update_att4(ch);
            }
            uint64_t events = (ticks | lfo) & (~uint64_t(1) << i);
            if ((ticks >> i) & 1) events |= uint64_t(1) << i;
            const uint32_t j = events ? uint32_t(std::countr_zero(events)) : n;
            if (j > i) {
                if (c.emit && (m_active & bit)) {
                    go_live(i);
                    if (m_cch[ch].fb) {
                        c.i = i;
                        c.j = j;
                        return;
                    }
                    run_steady<Alg, false>(ch, i, j, out);
                } else {
                    // Not heard: the phases and the feedback history move on.
                    for (uint32_t op = 0; op < 4; op++) {
                        Operator &o = m_op[ch][op];
                        o.phase = (o.phase + (v.step[op] >> 12) * (j - i)) & 0xFFFFF;
                    }
                    Channel &ch_state = m_ch[ch];
                    shift_feedback(ch_state.fb, ch_state.fb_in, j - i);
                    if (c.live) std::memset(out + i, 0, size_t(j - i) * sizeof *out);
                }
                i = j;
                continue;
            }
        }
        clock_channel(ch, rc.tick(i));
        if (c.emit && (m_active & bit)) {
            go_live(i);
            out[i] = int16_t(output_now<Alg>(ch));
        } else if (c.live) {
            out[i] = 0;
        }
        i++;
    }
    c.i = c.j = n;
}

template <uint32_t Alg>
void ym2612::run_channel(uint32_t ch, const RunCounters &rc, bool emit, int16_t *out,
                         uint32_t &written) {
    RunCursor c{out, emit, false, 0, 0};
    for (;;) {
        step_channel<Alg>(ch, rc, c);
        if (c.i >= rc.n) break;
        run_steady<Alg, true>(ch, c.i, c.j, out);
        c.i = c.j;
    }
    if (c.live) written |= 1u << ch;
}

// The fewest shared clocks for which a channel's stretch is cut where the
// other channel's starts.
constexpr uint32_t k_pair_split = 16;

// Two channels through a run side by side: where both are in a heard
// stretch with feedback, the two are rendered in one loop, so that their
// feedback chains (each sample of operator 1 waits on the one before)
// overlap. Each channel's state is its own, so each gets what run_channel
// gives it.
template <uint32_t A, uint32_t B>
void ym2612::run_channel_pair(uint32_t a, uint32_t b, const RunCounters &rc, RunOutput &out,
                              uint32_t &written) {
    const uint32_t n = rc.n;
    RunCursor ca{out[a], true, false, 0, 0};
    RunCursor cb{out[b], true, false, 0, 0};
    step_channel<A>(a, rc, ca);
    step_channel<B>(b, rc, cb);
    while (ca.i < n && cb.i < n) {
        if (ca.i == cb.i) {
            const uint32_t to = std::min(ca.j, cb.j);
            run_steady_pair<A, B>(a, b, ca.i, to, ca.out, cb.out);
            ca.i = cb.i = to;
        } else if (ca.i < cb.i) {
            // Channel a alone, up to where b's stretch starts when the two
            // then share enough clocks to pay for the split.
            const bool split = std::min(ca.j, cb.j) >= cb.i + k_pair_split;
            const uint32_t to = split ? cb.i : ca.j;
            run_steady<A, true>(a, ca.i, to, ca.out);
            ca.i = to;
        } else {
            const bool split = std::min(ca.j, cb.j) >= ca.i + k_pair_split;
            const uint32_t to = split ? ca.i : cb.j;
            run_steady<B, true>(b, cb.i, to, cb.out);
            cb.i = to;
        }
        if (ca.i == ca.j) step_channel<A>(a, rc, ca);
        if (cb.i == cb.j) step_channel<B>(b, rc, cb);
    }
    for (RunCursor *c : {&ca, &cb}) {
        const bool first = c == &ca;
        while (c->i < n) {
            if (first) run_steady<A, true>(a, c->i, c->j, c->out);
            else run_steady<B, true>(b, c->i, c->j, c->out);
            c->i = c->j;
            if (first) step_channel<A>(a, rc, *c);
            else step_channel<B>(b, rc, *c);
        }
    }
    if (ca.live) written |= 1u << a;
    if (cb.live) written |= 1u << b;
}

template <uint32_t A>
void ym2612::run_pair_with(uint32_t b_alg, uint32_t a, uint32_t b, const RunCounters &rc,
                           RunOutput &out, uint32_t &written) {
    switch (b_alg) {
        case 0: run_channel_pair<A, 0>(a, b, rc, out, written); break;
        case 1: run_channel_pair<A, 1>(a, b, rc, out, written); break;
        case 2: run_channel_pair<A, 2>(a, b, rc, out, written); break;
        case 3: run_channel_pair<A, 3>(a, b, rc, out, written); break;
        case 4: run_channel_pair<A, 4>(a, b, rc, out, written); break;
        case 5: run_channel_pair<A, 5>(a, b, rc, out, written); break;
        case 6: run_channel_pair<A, 6>(a, b, rc, out, written); break;
        default: run_channel_pair<A, 7>(a, b, rc, out, written); break;
    }
}

ym2612::Tick ym2612::RunCounters::tick(uint32_t i) const {
    Tick t;
    const uint32_t ticks = i >= eg_first ? (i - eg_first) / 3 + 1 : 0;
    t.eg_counter = uint16_t((eg_base + ticks) & 0xFFF);
    t.eg_due = 16;
    if ((tick_le[11] >> i) & 1) {
        const uint32_t zeros = t.eg_counter ? uint32_t(std::countr_zero(t.eg_counter)) : 11;
        t.eg_due = uint8_t(zeros >= 11 ? 0 : 11 - zeros);
    }
    if (lfo_on) {
        const uint32_t moved = i >= lfo_first ? (i - lfo_first) / lfo_gap + 1 : 0;
        const uint32_t step = (lfo_base + moved) & 127;
        const uint32_t tri = (step & 0x40) ? (step & 0x3F) : (~step & 0x3F);
        t.lfo_am = uint8_t(tri << 1);
        t.lfo_pm = uint8_t(step >> 2);
    } else {
        t.lfo_am = 126;
        t.lfo_pm = 0;
    }
    return t;
}

namespace {

// Bits 0, 3 x 2^m, 2 x 3 x 2^m, ... of a word, for m = 0..4.
constexpr uint64_t every_bits(uint32_t gap) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < 64; i += gap) v |= uint64_t(1) << i;
    return v;
}
constexpr uint64_t k_every[5] = {every_bits(3), every_bits(6), every_bits(12), every_bits(24),
                                 every_bits(48)};

}  // namespace

// The chip-wide counters through a run of n samples, as n calls of
// tick_counters() move them.
void ym2612::count_run(uint32_t n, RunCounters &rc) {
    rc.n = n;
    rc.lfo_on = lfo_on();
    // The envelope clock: every third sample, the first when the divider
    // reaches 3; tick k of the run (at sample eg_first + 3k) counts to
    // base + 1 + k.
    const uint32_t base = m_eg_counter;
    rc.eg_base = base;
    rc.eg_first = 2 - m_eg_divider;
    const uint32_t ticks = rc.eg_first < n ? (n - 1 - rc.eg_first) / 3 + 1 : 0;
    m_eg_counter = (base + ticks) & 0xFFF;
    m_eg_divider = (m_eg_divider + n) % 3;
    // tick_le[d]: the envelope ticks of the run with a due value up to d,
    // those whose count is a multiple of 2^(11 - d) (the counter's wrap
    // keeps that): every 2^(11 - d)-th tick from the first such one, bits
    // 3 x 2^(11 - d) apart. A run has at most 22 ticks, so from 2^5 on
    // that is one tick or none.
    const uint64_t in_run = n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    for (uint32_t d = 0; d < 12; d++) {
        const uint32_t m = 11 - d;
        const uint32_t first = (0u - (base + 1)) & ((1u << m) - 1);  // first tick that counts
        uint64_t bits = 0;
        if (first < ticks) {
            const uint32_t at = rc.eg_first + 3 * first;
            bits = m < 5 ? (k_every[m] << at) & in_run : uint64_t(1) << at;
        }
        rc.tick_le[d] = bits;
    }
    // The LFO: a divider at or past the period moves the position and
    // restarts from 2, so after the first move one comes every period - 1
    // samples.
    rc.lfo_moves = 0;
    rc.lfo_base = m_lfo_step;
    rc.lfo_first = MAX_RUN;
    rc.lfo_gap = 1;
    if (rc.lfo_on) {
        const uint32_t period = k_lfo_period[m_regs[0x22] & 7];
        const uint32_t divider = m_lfo_divider;
        uint32_t at = divider >= period ? 0 : period - divider;
        uint32_t moves = 0;
        rc.lfo_first = at;
        rc.lfo_gap = period - 1;
        if (at >= n) {
            m_lfo_divider = divider + n;
        } else {
            uint32_t last = at;
            for (; at < n; at += period - 1, moves++) {
                rc.lfo_moves |= uint64_t(1) << at;
                last = at;
            }
            m_lfo_divider = 2 + (n - 1 - last);
        }
        const uint32_t step = (m_lfo_step + moves) & 127;
        const uint32_t tri = (step & 0x40) ? (step & 0x3F) : (~step & 0x3F);
        m_lfo_step = step;
        m_lfo_am = tri << 1;
        m_lfo_pm = step >> 2;
    } else {
        // A stopped LFO sits at position 0 (a move at the first clock when
        // it was elsewhere).
        if (m_lfo_step != 0) rc.lfo_moves = 1;
        m_lfo_divider = 0;
        m_lfo_step = 0;
        m_lfo_am = 126;
        m_lfo_pm = 0;
    }
}

uint32_t ym2612::generate(uint32_t n, uint32_t out_mask, RunOutput &out) {
    n = std::min(n, MAX_RUN);
    if (n == 0) return 0;
    if (m_cache_dirty) refresh_cache();
    RunCounters rc;
    count_run(n, rc);
    uint32_t written = 0;
    // Heard channels with feedback go through the run in pairs.
    uint32_t paired = 0;
    uint32_t waiting = CHANNELS;  // a channel not yet paired
    for (uint32_t ch = 0; ch < CHANNELS; ch++) {
        if (!((out_mask >> ch) & 1) || !m_cch[ch].fb || ((m_parked >> ch) & 1)) continue;
        if (waiting == CHANNELS) {
            waiting = ch;
            continue;
        }
        const uint32_t a = waiting, b = ch;
        const uint32_t b_alg = m_cch[b].alg;
        switch (m_cch[a].alg) {
            case 0: run_pair_with<0>(b_alg, a, b, rc, out, written); break;
            case 1: run_pair_with<1>(b_alg, a, b, rc, out, written); break;
            case 2: run_pair_with<2>(b_alg, a, b, rc, out, written); break;
            case 3: run_pair_with<3>(b_alg, a, b, rc, out, written); break;
            case 4: run_pair_with<4>(b_alg, a, b, rc, out, written); break;
            case 5: run_pair_with<5>(b_alg, a, b, rc, out, written); break;
            case 6: run_pair_with<6>(b_alg, a, b, rc, out, written); break;
            default: run_pair_with<7>(b_alg, a, b, rc, out, written); break;
        }
        paired |= (1u << a) | (1u << b);
        waiting = CHANNELS;
    }
    for (uint32_t ch = 0; ch < CHANNELS; ch++) {
        if ((paired >> ch) & 1) continue;
        const bool emit = (out_mask >> ch) & 1;
        int16_t *rows = out[ch];
        switch (m_cch[ch].alg) {
            case 0: run_channel<0>(ch, rc, emit, rows, written); break;
            case 1: run_channel<1>(ch, rc, emit, rows, written); break;
            case 2: run_channel<2>(ch, rc, emit, rows, written); break;
            case 3: run_channel<3>(ch, rc, emit, rows, written); break;
            case 4: run_channel<4>(ch, rc, emit, rows, written); break;
            case 5: run_channel<5>(ch, rc, emit, rows, written); break;
            case 6: run_channel<6>(ch, rc, emit, rows, written); break;
            default: run_channel<7>(ch, rc, emit, rows, written); break;
        }
    }
    return written;
}

}  // namespace ymfm
