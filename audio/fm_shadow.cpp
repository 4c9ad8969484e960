// FM shadow; see fm_shadow.h.
#include "audio/fm_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/audio_mixer.h"
#include "audio/ym2612.h"

namespace {

class ShadowIface : public ymfm::ymfm_interface {
public:
    ~ShadowIface() override = default;
};

// Declared before s_chip, which refers to it: statics are destroyed in reverse order, so the chip
// goes first.
ShadowIface s_iface;
std::unique_ptr<ymfm::ym2612> s_chip;
// Doubles as a mode switch: render_frames compares it with the chip it renders to choose the
// summation.
const ymfm::ym2612 *s_ladder_free_chip = nullptr;  // set: ladder-free summation
bool s_enabled = false;
bool s_ladder_correct = false;
bool s_inited = false;

uint32_t s_remainder = 0;
// Interleaved stereo, filled from the start without wrapping. Room comes back only when
// fm_shadow_verify_and_substitute or lazy_init sets both indexes to 0.
float s_ring[kFmShadowRingFrames * 2];
uint32_t s_ring_read = 0;
uint32_t s_ring_write = 0;
int32_t s_lpf_prev[2] = {0, 0};  // previous output

FmShadowVerifier s_vf;

// The search range for the delay between the two envelopes, in points. Holding it back from the
// window gives every lag the same number of compared points.
constexpr uint32_t kLagMax = 56;
constexpr uint32_t kCompared = kFmShadowPoints - kLagMax;  // 968 points per lag

// Creates the chip on the first call and resets everything on each one, the verifier included, so
// substitution has to be earned again afterwards.
void lazy_init() {
    if (!s_chip) s_chip = std::make_unique<ymfm::ym2612>(s_iface);
    s_ladder_free_chip = s_ladder_correct ? s_chip.get() : nullptr;
    s_chip->reset();
    s_ring_read = s_ring_write = 0;
    s_remainder = 0;
    s_lpf_prev[0] = s_lpf_prev[1] = 0;
    fm_shadow_verifier_reset(s_vf);
    s_inited = true;
}

void ensure_init() {
    if (!s_inited) lazy_init();
}

// Plain sums of the active channels of a run of up to n samples, channel 6
// replaced by the DAC on its panned sides while the DAC is enabled.
uint32_t ladder_free_sums(ymfm::ym2612 &chip, uint32_t n, int32_t (*sum)[2]) {
    // May render less than asked; the caller loops on the returned count.
    n = std::min(n, ymfm::ym2612::MAX_RUN);
    const bool dac = chip.dac_enabled();
    const uint32_t fm_channels = dac ? 5 : 6;
    ymfm::ym2612::RunOutput rows;
    // The mask has one bit per wanted channel: 0x3F for six, 0x1F when the DAC takes the place of
    // channel 6.
    const uint32_t written = chip.generate(n, (1u << fm_channels) - 1, rows);
    int32_t base[2] = {0, 0};
    if (dac) {
        const uint8_t pan = chip.reg(0x1B6);
        const int32_t d = chip.dac_value();
        if (pan & 0x80) base[0] = d;
        if (pan & 0x40) base[1] = d;
    }
    for (uint32_t i = 0; i < n; i++) sum[i][0] = base[0], sum[i][1] = base[1];
    for (uint32_t ch = 0; ch < fm_channels; ch++) {
        // A channel whose bit is clear adds nothing, and its row is not read.
        if (((written >> ch) & 1) == 0) continue;
        // An all-ones mask keeps a sample and a zero mask removes it, so the inner loop needs no
        // branch for panning.
        const int32_t left = (chip.pan_bits(ch) & 2) ? -1 : 0;
        const int32_t right = (chip.pan_bits(ch) & 1) ? -1 : 0;
        for (uint32_t i = 0; i < n; i++) {
            sum[i][0] += rows[ch][i] & left;
            sum[i][1] += rows[ch][i] & right;
        }
    }
    return n;
}

// n frames into the shadow ring (which has room for them).
void render_frames(uint32_t n) {
    ymfm::ym2612 &chip = *s_chip;
    int32_t sum[ymfm::ym2612::MAX_RUN][2];
    const bool ladder_free = s_ladder_free_chip == &chip;
    while (n > 0) {
        const uint32_t k = ladder_free ? ladder_free_sums(chip, n, sum)
                                       : ym2612_run_sums(chip, n, kYm2612AllChannels, sum, nullptr);
        for (uint32_t i = 0; i < k; i++) {
            for (int side = 0; side < 2; side++) {
                // The two summations have different ranges and get their own scale: a ladder sum
                // of 390 becomes 8,192, which the next line turns into 6,240.
                const int32_t s = ladder_free ? sum[i][side] * 128 / 6 : sum[i][side] * 8192 / 390;
                int32_t x = s * 195 / 256;
                int32_t y =
                    int32_t((int64_t(s_lpf_prev[side]) * 6554 + int64_t(x) * 58982) / 65536);
                // One-pole low-pass whose weights 6,554 and 58,982 add up to 65,536, so a constant
                // level passes nearly unchanged. A step from 0 to 6,240 gives 5,615, then 6,177.
                // The state carries over between calls, or each frame would start with a click.
                s_lpf_prev[side] = y;
                s_ring[s_ring_write * 2 + side] = float(y);
            }
            s_ring_write++;
        }
        n -= k;
    }
}

double mean(const float (*points)[2], uint32_t from, uint32_t count, int side) {
    double sum = 0;
    for (uint32_t i = 0; i < count; i++) sum += points[from + i][side];
    return sum / count;
}

// Pearson correlation of canonical points 56.. with shadow points lag..,
// averaged over the sides where both have variance; false when neither has.
bool lag_correlation(const FmShadowVerifier &vf, uint32_t lag, double &out) {
    // The canonical range stays fixed while the shadow range slides. Lag 56 compares points of
    // equal time; lag 40 sets canonical point 56 against shadow point 40, which fits a canonical
    // path trailing by 16 points.
    double total = 0;
    int valid = 0;
    for (int side = 0; side < 2; side++) {
        double mc = mean(vf.canon_points, kLagMax, kCompared, side);
        double ms = mean(vf.shadow_points, lag, kCompared, side);
        double vc = 0, vs = 0, cov = 0;
        for (uint32_t i = 0; i < kCompared; i++) {
            double c = vf.canon_points[kLagMax + i][side] - mc;
            double s = vf.shadow_points[lag + i][side] - ms;
            vc += c * c;
            vs += s * s;
            cov += c * s;
        }
        vc /= kCompared;
        vs /= kCompared;
        // A flat side is left out instead of being counted as zero, and the division below cannot
        // be by zero.
        if (vc > 1e-12 && vs > 1e-12) {
            total += (cov / kCompared) / std::sqrt(vc * vs);
            valid++;
        }
    }
    if (valid == 0) return false;
    out = total / valid;
    return true;
}

void judge_window(FmShadowVerifier &vf) {
    double canon_level = (mean(vf.canon_points, 0, kFmShadowPoints, 0) +
                          mean(vf.canon_points, 0, kFmShadowPoints, 1)) /
                         2;
    // Returns without touching any counter, so silence neither earns nor loses substitution.
    if (canon_level < 0.002) return;  // too quiet to tell anything
    double shadow_level = (mean(vf.shadow_points, 0, kFmShadowPoints, 0) +
                           mean(vf.shadow_points, 0, kFmShadowPoints, 1)) /
                          2;
    // The shadow points already include vf.gain, so after calibration this ratio should be near 1.
    double ratio = shadow_level / canon_level;

    double variance = 0;
    for (int side = 0; side < 2; side++) {
        double m = mean(vf.canon_points, 0, kFmShadowPoints, side);
        for (uint32_t i = 0; i < kFmShadowPoints; i++) {
            double d = vf.canon_points[i][side] - m;
            variance += d * d;
        }
    }
    variance /= kFmShadowPoints;
    double correlation;
    // A steady tone has a flat envelope with nothing to correlate, so the level ratio alone
    // decides.
    if (variance <= 1e-10) {
        correlation = 1;
    } else {
        bool any = false;
        double best = 0;
        for (int lag = int(kLagMax); lag >= 0; lag -= 2) {
            double c;
            if (lag_correlation(vf, uint32_t(lag), c)) {
                // The first valid lag replaces the initial 0, so a wholly negative result stays
                // negative. If no lag is valid, as with a flat shadow against a varying canonical
                // envelope, the result is 0.
                best = any ? std::max(best, c) : c;
                any = true;
            }
        }
        correlation = any ? best : 0;
    }
    vf.last_correlation = float(correlation);
    vf.last_ratio = float(ratio);

    // Handles a shadow that follows well at the wrong level. Such a window returns below without
    // counting as good or bad, and at most six are taken before normal judging resumes. Ratios
    // 2.0, 2.1 and 1.9 have the mean 2.0 and all lie within 10 percent of it, so a gain of 1
    // becomes 0.5.
    if (!vf.gain_calibrated && correlation >= 0.7 && (ratio < 0.85 || ratio > 1.15) &&
        ratio > 0.2 && ratio < 5 && vf.ratio_count <= 5) {
        vf.ratio_history[vf.ratio_count % 3] = float(ratio);
        vf.ratio_count++;
        if (vf.ratio_count >= 3) {
            double m =
                (double(vf.ratio_history[0]) + vf.ratio_history[1] + vf.ratio_history[2]) / 3;
            bool steady = true;
            for (float r : vf.ratio_history) steady = steady && std::fabs(r - m) <= 0.1 * m;
            if (steady) {
                vf.gain = float(std::clamp(vf.gain / m, 0.25, 4.0));
                vf.gain_calibrated = 1;
                vf.bad_windows = 0;
            }
        }
        return;
    }

    bool good = ratio >= 0.55 && ratio <= 1.6 && correlation >= 0.5;
    if (!vf.substituting) {
        if (good) {
            // The good windows must be consecutive, as a bad one sets the count back to 0;
            // capacity is the number required.
            if (++vf.good_windows >= vf.capacity) {
                vf.substituting = 1;
                vf.bad_windows = 0;
            }
        } else {
            vf.good_windows = 0;
        }
        return;
    }
    if (good) {
        // Each good window cancels one bad one, so substitution ends only when bad windows
        // outnumber good ones by three.
        if (vf.bad_windows > 0) vf.bad_windows--;
        return;
    }
    if (++vf.bad_windows > 2) {
        vf.substituting = 0;
        vf.good_windows = 0;
        vf.bad_windows = 0;
        // Each loss doubles the good windows needed to return, 1, 2, 4 and so on up to the cap, so
        // an unsuitable shadow switches in ever less often.
        vf.capacity = std::min(vf.capacity * 2, kFmShadowMaxCapacity);
        vf.degradations++;
        std::snprintf(vf.pending_message, sizeof vf.pending_message,
                      "shadow/canon correlation %.2f, level ratio %.2f (driver variant or "
                      "unsupported feature)",
                      correlation, ratio);
    }
}

int ops_armed() { return fm_shadow_armed(); }

const AudioShadowOps k_shadow_ops = {ops_armed,
                                     fm_shadow_write,
                                     fm_shadow_advance,
                                     mixer_shadow_job,
                                     fm_shadow_verify_and_substitute,
                                     fm_shadow_substituting};

}  // namespace

void fm_shadow_verifier_reset(FmShadowVerifier &vf) {
    std::memset(&vf, 0, sizeof vf);
    vf.gain = 1.0f;
    // One good window is enough for the first substitution.
    vf.capacity = 1;
}

void fm_shadow_verify_block(FmShadowVerifier &vf, int16_t *canon, const float *shadow, uint32_t m) {
    for (uint32_t i = 0; i < m; i++) {
        float v[4] = {canon[i * 2] / 32768.0f, canon[i * 2 + 1] / 32768.0f,
                      shadow[i * 2] * vf.gain / 32768.0f, shadow[i * 2 + 1] * vf.gain / 32768.0f};
        // Envelope followers: 0 and 1 track the canonical sides, 2 and 3 the shadow after gain.
        // They keep running across windows and blocks.
        for (int k = 0; k < 4; k++) vf.env[k] += (std::fabs(v[k]) - vf.env[k]) * 0.0075f;
        if (++vf.block_count >= kFmShadowPointFrames) {
            vf.block_count = 0;
            vf.canon_points[vf.point_count][0] = vf.env[0];
            vf.canon_points[vf.point_count][1] = vf.env[1];
            vf.shadow_points[vf.point_count][0] = vf.env[2];
            vf.shadow_points[vf.point_count][1] = vf.env[3];
            if (++vf.point_count == kFmShadowPoints) {
                judge_window(vf);
                vf.point_count = 0;
            }
        }
    }
    if (vf.pending_message[0]) {
        std::printf("[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: %s\n",
                    vf.pending_message);
        std::fflush(stdout);
        vf.pending_message[0] = 0;
    }
    // Comes after the loop because the verifier must measure the canonical samples before they are
    // overwritten; otherwise the shadow would be compared with itself. A window that ends inside
    // this block decides for the whole block.
    if (vf.substituting) {
        for (uint32_t i = 0; i < m * 2; i++) {
            float y = std::trunc(shadow[i] * vf.gain);
            // Clamped before the conversion, since a float outside the int16_t range has no
            // defined result: 40,000 becomes 32,767.
            canon[i] = int16_t(std::clamp(y, -32768.0f, 32767.0f));
        }
    }
}

void fm_shadow_configure(bool enabled, bool ladder_free) {
    s_enabled = enabled;
    s_ladder_correct = ladder_free;
    if (!enabled) return;
    // Uses the ladder setting stored above, so that assignment has to come first.
    lazy_init();
    std::printf(
        "[AUDIO-SHADOW] FM shadow ARMED (DAC=%s). Canon FM remains authoritative + oracle; "
        "substitution only after a proven window.\n",
        ladder_free ? "ym3438 ladder-free" : "ym2612 (authentic ladder)");
    std::fflush(stdout);
}

bool fm_shadow_configure_from_env() {
    const char *arm = std::getenv("GENESIS_AUDIO_SHADOW");
    const char *ladder = std::getenv("GENESIS_FM_LADDER");
    // Only the first character counts, so "01" also leaves the shadow off.
    bool enabled = arm && arm[0] && arm[0] != '0';
    bool ladder_free = ladder && std::strcmp(ladder, "off") == 0;
    fm_shadow_configure(enabled, ladder_free);
    return enabled;
}

int fm_shadow_armed() { return s_enabled ? 1 : 0; }

int fm_shadow_substituting() { return s_enabled && s_inited && s_vf.substituting ? 1 : 0; }

const FmShadowVerifier &fm_shadow_verifier() {
    ensure_init();
    return s_vf;
}

void fm_shadow_write(uint8_t port, uint8_t value) {
    ensure_init();
    if (s_enabled) s_chip->write(port & 3, value);
}

void fm_shadow_advance(uint32_t master_clocks) {
    ensure_init();
    // The clocks short of a whole sample carry over, so splitting an interval across calls renders
    // as many samples as one call would. Dropped samples are still taken off the remainder and do
    // not come back later.
    uint64_t remainder = uint64_t(s_remainder) + master_clocks;
    const uint64_t whole = remainder / kYm2612ClocksPerSample;
    // While the ring has room every whole sample is rendered; the rest of
    // them are dropped.
    render_frames(uint32_t(std::min<uint64_t>(whole, kFmShadowRingFrames - s_ring_write)));
    s_remainder = uint32_t(remainder % kYm2612ClocksPerSample);
}

void mixer_shadow_job(mixer_job *job) {
    ensure_init();
    if (!s_enabled || !job) return;
    uint32_t last = 0;
    for (uint32_t i = 0; i < job->count; i++) {
        const MixerFrameEvent &e = job->events[i];
        if (e.port > 3) continue;
        // An event earlier than its predecessor is applied at the predecessor's time, which keeps
        // the unsigned difference from wrapping.
        uint32_t t = std::max(e.time, last);
        // The chip runs up to the event before the write takes effect. Events at 1,000 and 3,000
        // with an end of 895,780 advance it by 1,000, 2,000 and finally 892,780 clocks.
        if (t > last) fm_shadow_advance(t - last);
        s_chip->write(e.port, e.value);
        last = t;
    }
    if (job->end_time > last) fm_shadow_advance(job->end_time - last);
}

void fm_shadow_verify_and_substitute(int16_t *fm, uint32_t frames) {
    ensure_init();
    if (!s_enabled) return;
    // Frames beyond what the shadow rendered keep their canonical samples. A null buffer makes the
    // count 0, so it is not dereferenced.
    uint32_t m = std::min(frames, s_ring_write - s_ring_read);
    if (!fm) m = 0;
    fm_shadow_verify_block(s_vf, fm, &s_ring[s_ring_read * 2], m);
    // Frames left over are discarded as well, so the next frame starts with the whole ring free.
    s_ring_read = s_ring_write = 0;
}

uint32_t fm_shadow_available() { return s_ring_write - s_ring_read; }

const AudioShadowOps *fm_shadow_ops() { return &k_shadow_ops; }
