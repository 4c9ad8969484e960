// The FM shadow: its judgement of windows (level ratio and correlation of
// level envelopes), gain calibration, substitution and degradation, and the
// shadow chip running beside the canonical path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_mixer.h"
#include "audio/fm_shadow.h"
#include "audio/ym2612.h"

namespace {

constexpr uint32_t kWindow = kFmShadowPoints * kFmShadowPointFrames;  // 65,536 frames

// A canonical signal whose level swells slowly (so its envelope points
// vary) and a shadow that is the same signal times `scale`, or an unrelated
// one.
struct Signal {
    std::vector<int16_t> canon;
    std::vector<float> shadow;
};

Signal make_window(uint32_t index, double scale, bool related) {
    Signal s;
    s.canon.resize(kWindow * 2);
    s.shadow.resize(kWindow * 2);
    for (uint32_t i = 0; i < kWindow; i++) {
        double t = double(index) * kWindow + i;
        double level = 4000 + 3000 * std::sin(t / 3000.0);
        double v = level * std::sin(t / 7.0);
        s.canon[i * 2] = s.canon[i * 2 + 1] = int16_t(v);
        double other = (4000 + 3000 * std::sin(t / 1100.0 + 2.0)) * std::sin(t / 5.0);
        double sh = related ? v * scale : other * scale;
        s.shadow[i * 2] = s.shadow[i * 2 + 1] = float(sh);
    }
    return s;
}

void feed(FmShadowVerifier &vf, Signal &s) {
    // The mixer hands over about one frame's worth at a time.
    for (uint32_t at = 0; at < kWindow; at += 889) {
        uint32_t m = std::min<uint32_t>(889, kWindow - at);
        fm_shadow_verify_block(vf, &s.canon[at * 2], &s.shadow[at * 2], m);
    }
}

struct Verifier {
    std::unique_ptr<FmShadowVerifier> vf = std::make_unique<FmShadowVerifier>();
    uint32_t windows = 0;
    Verifier() { fm_shadow_verifier_reset(*vf); }
    void window(double scale, bool related = true) {
        Signal s = make_window(windows++, scale, related);
        feed(*vf, s);
    }
};

TEST(FmShadowVerifier, SilentCanonicalNeverChangesCounts) {
    Verifier v;
    Signal s = make_window(0, 1.0, true);
    std::fill(s.canon.begin(), s.canon.end(), int16_t(0));
    for (int i = 0; i < 3; i++) feed(*v.vf, s);
    EXPECT_EQ(v.vf->good_windows, 0u);
    EXPECT_EQ(v.vf->bad_windows, 0u);
    EXPECT_EQ(v.vf->ratio_count, 0u);
    EXPECT_EQ(v.vf->substituting, 0);
    EXPECT_EQ(v.vf->gain, 1.0f);
}

TEST(FmShadowVerifier, MatchingShadowSubstitutesAfterOneWindow) {
    Verifier v;
    Signal s = make_window(0, 1.0, true);
    // One frame short of a window: still proving.
    fm_shadow_verify_block(*v.vf, s.canon.data(), s.shadow.data(), kWindow - 1);
    EXPECT_EQ(v.vf->substituting, 0);
    fm_shadow_verify_block(*v.vf, &s.canon[(kWindow - 1) * 2], &s.shadow[(kWindow - 1) * 2], 1);
    EXPECT_EQ(v.vf->substituting, 1);
    EXPECT_NEAR(v.vf->last_ratio, 1.0, 1e-3);
    EXPECT_GT(v.vf->last_correlation, 0.99);
    EXPECT_EQ(v.vf->gain, 1.0f);

    // Substituting: the output becomes the shadow x gain, truncated and clamped.
    int16_t out[4] = {1, 2, 3, 4};
    const float shadow[4] = {100.9f, -100.9f, 40000.0f, -40000.0f};
    fm_shadow_verify_block(*v.vf, out, shadow, 2);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], -100);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32768);
}

TEST(FmShadowVerifier, LouderShadowIsGainCalibratedBeforeItIsJudged) {
    Verifier v;
    for (int i = 0; i < 2; i++) {
        v.window(1.5);
        EXPECT_EQ(v.vf->gain_calibrated, 0);
        EXPECT_EQ(v.vf->ratio_count, uint32_t(i + 1));
        EXPECT_EQ(v.vf->good_windows, 0u);
    }
    v.window(1.5);
    EXPECT_EQ(v.vf->gain_calibrated, 1);
    EXPECT_NEAR(v.vf->gain, 1.0 / 1.5, 0.01);
    EXPECT_EQ(v.vf->substituting, 0);
    // Now level-matched: the next window is good and substitution starts.
    v.window(1.5);
    EXPECT_NEAR(v.vf->last_ratio, 1.0, 0.02);
    EXPECT_EQ(v.vf->substituting, 1);
}

TEST(FmShadowVerifier, DegradesAfterThreeBadWindowsAndNeedsTwiceAsManyNext) {
    Verifier v;
    v.window(1.0);
    ASSERT_EQ(v.vf->substituting, 1);
    uint32_t expected_capacity = 1;
    for (int round = 0; round < 5; round++) {
        // A good window in between takes one bad window back.
        v.window(6.0);
        v.window(1.0);
        EXPECT_EQ(v.vf->bad_windows, 0u);
        testing::internal::CaptureStdout();
        v.window(6.0);
        v.window(6.0);
        EXPECT_EQ(v.vf->substituting, 1);
        v.window(6.0);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(v.vf->substituting, 0) << round;
        expected_capacity = std::min(expected_capacity * 2, kFmShadowMaxCapacity);
        EXPECT_EQ(v.vf->capacity, expected_capacity);
        EXPECT_EQ(v.vf->degradations, uint64_t(round + 1));
        EXPECT_NE(printed.find(
                      "[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: shadow/canon "
                      "correlation 1.00, level ratio 6.00 (driver variant or unsupported feature)"),
                  std::string::npos)
            << printed;
        // Proving again takes `capacity` good windows in a row.
        for (uint32_t i = 0; i + 1 < expected_capacity; i++) {
            v.window(1.0);
            EXPECT_EQ(v.vf->substituting, 0);
        }
        v.window(1.0);
        EXPECT_EQ(v.vf->substituting, 1);
    }
    EXPECT_EQ(v.vf->capacity, 16u);
}

TEST(FmShadowVerifier, UncorrelatedShadowNeverSubstitutes) {
    Verifier v;
    for (int i = 0; i < 3; i++) v.window(1.0, false);
    EXPECT_LT(v.vf->last_correlation, 0.5);
    EXPECT_EQ(v.vf->substituting, 0);
    EXPECT_EQ(v.vf->good_windows, 0u);
}

// The armed shadow beside the canonical path, with the same writes.
TEST(FmShadow, LadderShadowTracksTheCanonicalPath) {
    ym2612_init();
    testing::internal::CaptureStdout();
    fm_shadow_configure(true, false);
    std::string armed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        armed.find(
            "[AUDIO-SHADOW] FM shadow ARMED (DAC=ym2612 (authentic ladder)). Canon FM remains "
            "authoritative + oracle; substitution only after a proven window."),
        std::string::npos);
    ASSERT_EQ(fm_shadow_armed(), 1);

    auto w = [](uint8_t reg, uint8_t value) {
        ym2612_write(0, reg);
        ym2612_write(1, value);
        fm_shadow_write(0, reg);
        fm_shadow_write(1, value);
    };
    for (int op = 0; op < 4; op++) {
        w(uint8_t(0x30 + op * 4), 0x01);
        w(uint8_t(0x40 + op * 4), op == 3 ? 0x08 : 0x7F);
        w(uint8_t(0x50 + op * 4), 0x1F);
        w(uint8_t(0x80 + op * 4), 0x0F);
    }
    w(0xB0, 0x07);
    w(0xA4, 0x22);
    w(0xA0, 0x69);
    w(0x28, 0x80);

    std::vector<int16_t> fm(4096 * 2);
    uint32_t total = 0;
    while (total < kWindow) {
        ym2612_advance(895780);
        fm_shadow_advance(895780);
        uint32_t n = ym2612_render_pair(fm.data(), nullptr, 4096);
        EXPECT_EQ(fm_shadow_available(), n);
        bool before = fm_shadow_substituting();
        fm_shadow_verify_and_substitute(fm.data(), n);
        EXPECT_EQ(fm_shadow_available(), 0u);
        if (total + n < kWindow) {
            EXPECT_FALSE(before);
        }
        total += n;
    }
    EXPECT_EQ(fm_shadow_substituting(), 1);
    EXPECT_NEAR(fm_shadow_verifier().last_ratio, 1.0, 0.05);
    EXPECT_EQ(fm_shadow_verifier().gain, 1.0f);
    fm_shadow_configure(false, false);
    EXPECT_EQ(fm_shadow_armed(), 0);
}

TEST(FmShadow, SilenceLevelOfBothVariants) {
    // Ladder: five silent channels and channel 6 at + 4 each side give the
    // canonical offset 383 before the filter; ladder-free silence is 0.
    struct Case {
        bool ladder_free;
        float level;
    };
    for (Case k : {Case{false, 383.0f}, Case{true, 0.0f}}) {
        testing::internal::CaptureStdout();
        fm_shadow_configure(true, k.ladder_free);
        testing::internal::GetCapturedStdout();
        fm_shadow_advance(2000 * kYm2612ClocksPerSample);
        std::vector<int16_t> canon(2000 * 2, 0);
        fm_shadow_verify_and_substitute(canon.data(), 2000);
        // The shadow's level envelope has settled near the filtered level.
        EXPECT_NEAR(fm_shadow_verifier().env[2] * 32768.0f, k.level, 4.0f) << k.ladder_free;
        fm_shadow_configure(false, false);
    }
}

TEST(FmShadow, ReplayJobAndFullRing) {
    testing::internal::CaptureStdout();
    fm_shadow_configure(true, true);
    testing::internal::GetCapturedStdout();
    // Events are applied in order at their times; the job ends at its end time.
    MixerFrameEvent events[] = {{0, 0, 0x2B, 0},
                                {0, 1, 0x80, 1},
                                {5000, 4, 0x9F, 2},
                                {20160, 0, 0x2A, 3},
                                {20160, 1, 0xFF, 4}};
    mixer_job job = {events, 5, 100800, nullptr, 0, nullptr, 0, 0};
    mixer_shadow_job(&job);
    EXPECT_EQ(fm_shadow_available(), 100u);
    int16_t out[200] = {};
    fm_shadow_verify_and_substitute(out, 100);
    EXPECT_EQ(fm_shadow_available(), 0u);
    // More than the ring holds: the rest is dropped.
    fm_shadow_advance(9000 * kYm2612ClocksPerSample);
    EXPECT_EQ(fm_shadow_available(), kFmShadowRingFrames);
    fm_shadow_verify_and_substitute(nullptr, 0);
    fm_shadow_configure(false, false);
    // Not armed: jobs and writes do nothing.
    mixer_shadow_job(&job);
    EXPECT_EQ(fm_shadow_available(), 0u);
}

}  // namespace
