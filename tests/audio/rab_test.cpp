/*
 * Tests the audio bridge that takes stereo 16-bit frames at one rate and hands them out at
 * another. A test usually adjusts the default configuration, pushes a constant or a sine, pulls
 * some frames, then checks the samples, the statistics and sometimes the bridge's own fields. The
 * read position starts at frame 15, so fill is counted from there and many pushes add 15 frames to
 * hit an exact level. Tests build on each other's state only within one body: drain first, then
 * starve, then refill. The last test drives the same behaviour through the handle-based wrapper,
 * including null handles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "audio/rab.h"
#include "audio/recomp_audio.h"

namespace {

rab_config config48k() {
    rab_config c;
    rab_config_defaults(&c);
    return c;
}

// Returns interleaved stereo with the right channel the negative of the left, so the two channels
// differ at every nonzero sample. The period is in frames, not seconds, and may be fractional.
std::vector<int16_t> sine(size_t frames, double period, double amplitude, size_t phase0 = 0) {
    std::vector<int16_t> v(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t s =
            int16_t(std::lround(amplitude * std::sin(2 * M_PI * double(i + phase0) / period)));
        v[2 * i] = s;
        v[2 * i + 1] = int16_t(-s);
    }
    return v;
}

std::vector<int16_t> dc(size_t frames, int16_t value) {
    return std::vector<int16_t>(2 * frames, value);
}

// Owns one bridge for the length of a scope: the constructor initialises it and the destructor
// frees it. A failed init is reported but does not stop the test, because constructors cannot use
// the ASSERT macros.
struct Bridge {
    rab_bridge b{};
    explicit Bridge(const rab_config &c) { EXPECT_EQ(rab_init(&b, &c), RAB_OK); }
    ~Bridge() { rab_free(&b); }
    std::vector<int16_t> pull(int n) {
        // Sizes here and in push are in samples, two per frame, while the bridge counts frames.
        std::vector<int16_t> out(2 * size_t(n));
        rab_pull(&b, out.data(), n);
        return out;
    }
    void push(const std::vector<int16_t> &v) { rab_push(&b, v.data(), int(v.size() / 2)); }
    rab_stats stats() const {
        rab_stats s;
        rab_get_stats(&b, &s);
        return s;
    }
};

}  // namespace

// Each refused configuration must give its own error code and leave both buffer pointers null.
TEST(RabInit, RefusesBadSettingsWithTheirCodeAndAllocatesNothing) {
    struct Case {
        const char *what;
        std::function<void(rab_config &)> change;
        int code;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each change is applied to a fresh default configuration, so the code in a row is due to that
    // change alone. For example, a shortest period of 30 ms is refused because the default longest
    // is 25 ms.
    const Case cases[] = {
        {"mode 3", [](rab_config &c) { c.mode = 3; }, RAB_ERR_MODE},
        {"mode -1", [](rab_config &c) { c.mode = -1; }, RAB_ERR_MODE},
        {"gain NaN", [nan](rab_config &c) { c.gain = nan; }, RAB_ERR_VALUE},
        {"reserved infinite", [](rab_config &c) { c.reserved_b = INFINITY; }, RAB_ERR_VALUE},
        {"target 0", [](rab_config &c) { c.target_ms = 0; }, RAB_ERR_VALUE},
        {"preroll negative", [](rab_config &c) { c.preroll_ms = -1; }, RAB_ERR_VALUE},
        {"max adjust 1", [](rab_config &c) { c.max_adjust = 1; }, RAB_ERR_VALUE},
        {"shortest above longest", [](rab_config &c) { c.conceal_min_ms = 30; }, RAB_ERR_VALUE},
        {"3 channels", [](rab_config &c) { c.channels = 3; }, RAB_ERR_CHANNELS},
        {"odd taps", [](rab_config &c) { c.taps = 31; }, RAB_ERR_TAPS},
        {"2 taps", [](rab_config &c) { c.taps = 2; }, RAB_ERR_TAPS},
        {"8 phases", [](rab_config &c) { c.phases = 8; }, RAB_ERR_PHASES},
        {"output rate 0", [](rab_config &c) { c.output_rate = 0; }, RAB_ERR_RATE},
        {"input rate negative", [](rab_config &c) { c.input_rate = -48000; }, RAB_ERR_RATE},
        {"ring too large", [](rab_config &c) { c.input_rate = 1e12; }, RAB_ERR_SIZE},
        {"period too long",
         [](rab_config &c) {
             c.conceal_max_ms = 1e9;
             c.max_fill_ms = 150;
         },
         RAB_ERR_SIZE},
    };
    for (const Case &c : cases) {
        rab_config cfg = config48k();
        c.change(cfg);
        rab_bridge b;
        // Zeroed first, so a pointer that is not null afterwards can only have been set by the
        // init call.
        std::memset(&b, 0, sizeof b);
        EXPECT_EQ(rab_init(&b, &cfg), c.code) << c.what;
        EXPECT_EQ(b.table, nullptr) << c.what;
        EXPECT_EQ(b.ring, nullptr) << c.what;
        EXPECT_NE(std::string(rab_error_text(c.code)), "unknown error");
    }
    rab_bridge b;
    rab_config cfg = config48k();
    EXPECT_EQ(rab_init(nullptr, &cfg), RAB_ERR_NULL);
    EXPECT_EQ(rab_init(&b, nullptr), RAB_ERR_NULL);
}

TEST(RabInit, ShellConfigurationCapacity) {
    rab_config c = config48k();
    c.input_rate = 223721;
    c.preroll_ms = 200;
    Bridge br(c);
    // 53,727 frames at 223,721 Hz last about 240 ms, which leaves room above the 200 ms preroll.
    EXPECT_EQ(br.b.capacity, 53727u);
    EXPECT_DOUBLE_EQ(br.b.read, 15.0);
    EXPECT_DOUBLE_EQ(br.b.start_ms, 200.0);
}

TEST(RabPull, SilentUntilThePrerollThenFadesInOver3ms) {
    rab_config c = config48k();
    c.input_rate = 223721;
    c.preroll_ms = 200;
    Bridge br(c);
    // 200 ms of input is 44,744.2 frames; the read position starts at 15.
    br.push(dc(44744 + 15 - 1, 16384));
    for (int i = 0; i < 3; ++i) {
        auto out = br.pull(1024);
        for (int16_t s : out) ASSERT_EQ(s, 0);
    }
    EXPECT_EQ(br.b.playing, 0);
    // Two more frames make 44,745, so the next pull starts playback.
    br.push(dc(2, 16384));
    auto out = br.pull(400);
    EXPECT_EQ(br.b.playing, 1);
    EXPECT_GT(out[0], 0);
    // The bound is 163. One step of a 144-frame linear ramp to 16384 is about 114, so the first
    // frame is audible but far from full level.
    EXPECT_LT(out[0], 16384 / 100);
    for (int i = 1; i < 144; ++i) ASSERT_GE(out[2 * i], out[2 * i - 2]) << i;
    EXPECT_LT(out[2 * 142], 16384);
    EXPECT_NEAR(out[2 * 200], 16384, 2);  // full gain after 144 frames at 48 kHz
    EXPECT_NEAR(out[2 * 399 + 1], 16384, 2);
}

TEST(RabPull, PullOfZeroFramesOnlyUpdatesStatisticsAndControl) {
    rab_config c = config48k();
    Bridge br(c);
    br.push(dc(4800 + 15, 1000));  // 100 ms
    const double read = br.b.read;
    // With zero frames the output pointer is not needed, and the read position stays put. The call
    // still starts playback and moves the rate adjustment, which is positive because 100 ms is
    // above the 50 ms target.
    rab_pull(&br.b, nullptr, 0);
    EXPECT_EQ(br.b.read, read);
    EXPECT_EQ(br.b.playing, 1);
    EXPECT_DOUBLE_EQ(br.stats().fill_ms, 100.0);
    EXPECT_GT(br.stats().rate_adjust, 0.0);
    EXPECT_EQ(br.stats().frames_pulled, 0u);
}

// Zero-frame pulls run the rate control without consuming input, so the fill stays constant and
// the adjustment can settle. It may move by at most 0.00009 per pull and never beyond 0.005 either
// way.
TEST(RabDrift, DeadbandAroundTheTargetAndSlewLimitedAdjustment) {
    struct Case {
        double fill_frames;  // beyond the 15-frame start of the read position
        bool moves;
    };
    // 49.02, 50 and 50.98 ms sit inside the 1 ms deadband.
    for (Case k : {Case{2353, false}, Case{2400, false}, Case{2447, false}, Case{4800, true},
                   Case{1200, true}}) {
        rab_config c = config48k();
        Bridge br(c);
        br.push(dc(size_t(k.fill_frames) + 15, 1000));
        double prev = 0;
        // Going from 0 to 0.005 in steps of 0.00009 takes at least 56 pulls, so 2000 leave ample
        // time to settle.
        for (int i = 0; i < 2000; ++i) {
            rab_pull(&br.b, nullptr, 0);
            double a = br.stats().rate_adjust;
            ASSERT_LE(std::fabs(a - prev), 0.00009 + 1e-12) << k.fill_frames;
            ASSERT_LE(std::fabs(a), 0.005 + 1e-12);
            prev = a;
        }
        if (!k.moves) {
            EXPECT_EQ(prev, 0.0) << k.fill_frames;
        } else if (k.fill_frames > 2400) {
            EXPECT_NEAR(prev, 0.005, 1e-12) << "100 ms: error 1, adjustment saturates";
            // Input and output rates are equal here, so the step is simply 1 plus the adjustment.
            EXPECT_NEAR(br.b.step, 1.005, 1e-12);
        } else {
            EXPECT_LT(prev, 0.0) << "below the target the producer side slows down";
        }
    }
}

TEST(RabPush, OverflowDropsTheOldestAndPreparedBlocksAreRefused) {
    rab_config c = config48k();
    c.input_rate = 223721;
    c.preroll_ms = 200;
    Bridge br(c);
    const uint64_t cap = br.b.capacity;
    // Nothing is lost until write - read reaches capacity - 1.
    br.push(dc(cap + 14, 100));
    EXPECT_EQ(br.stats().overflows, 0u);
    // The ring is full, so these 86 frames push out 86 old ones and the fill stays at capacity -
    // 1. The pushed count still includes every frame offered, capacity + 100 in all.
    br.push(dc(86, 100));
    EXPECT_EQ(br.stats().overflows, 86u);
    EXPECT_DOUBLE_EQ(double(br.b.write) - br.b.read, double(cap - 1));
    EXPECT_EQ(br.stats().frames_pushed, cap + 100);

    Bridge pb(c);
    pb.push(dc(cap - 10 + 15, 100));  // write - read = capacity - 10
    std::vector<float> block(2 * 10, 0.25f);
    // Ten frames would raise the fill from capacity - 10 to capacity, one too many; nine reach
    // exactly capacity - 1. A refused block is turned away whole and drops nothing, so the
    // overflow count stays at zero.
    EXPECT_EQ(rab_try_push_prepared(&pb.b, block.data(), 10), 0) << "would leave no free frame";
    EXPECT_EQ(rab_try_push_prepared(&pb.b, block.data(), 9), 1);
    EXPECT_EQ(rab_try_push_prepared(&pb.b, block.data(), 0), 0);
    EXPECT_EQ(rab_try_push_prepared(&pb.b, nullptr, 3), 0);
    EXPECT_EQ(pb.stats().overflows, 0u);

    // A prepared block across the ring's wrap lands in two pieces.
    Bridge wb(config48k());
    const uint64_t wcap = wb.b.capacity;
    wb.push(dc(wcap - 5, 0));
    // Reading moves the read position forward and frees room, while the write position stays 5
    // frames before the end of the ring.
    wb.pull(int(wcap - 200));
    std::vector<float> wrap(2 * 20);
    // Multiples of 1/64 are exact in a float, so the ring contents can be compared for equality.
    for (int i = 0; i < 40; ++i) wrap[i] = float(i) / 64;
    ASSERT_EQ(rab_try_push_prepared(&wb.b, wrap.data(), 20), 1);
    // Frames 0 to 4 fill the last 5 slots and frames 5 to 19 go to slots 0 to 14. So wrap[10], the
    // left sample of frame 5, lands at index 0, and wrap[39], the right sample of frame 19, at
    // slot 14.
    EXPECT_EQ(wb.b.ring[2 * (wcap - 5)], wrap[0]);
    EXPECT_EQ(wb.b.ring[0], wrap[10]);
    EXPECT_EQ(wb.b.ring[2 * 14 + 1], wrap[39]);
}

TEST(RabResample, KeepsThePitchAcrossRates) {
    rab_config c = config48k();
    c.input_rate = 223721;
    Bridge br(c);
    br.push(sine(223721 / 4, 223721.0 / 1000.0, 12000));  // 1 kHz for 250 ms
    auto out = br.pull(4800);                             // 100 ms at 48 kHz
    int crossings = 0;
    // The first 1000 frames are skipped so the 144-frame fade-in affects neither the crossing
    // count nor the peak.
    for (int i = 1000; i < 4800; ++i)
        if ((out[2 * i] >= 0) != (out[2 * i - 2] >= 0)) ++crossings;
    // 1 kHz over 3800 output frames (79.2 ms): about 158 crossings.
    EXPECT_NEAR(crossings, 158, 3);
    int peak = 0;
    for (int i = 1000; i < 4800; ++i) peak = std::max(peak, std::abs(int(out[2 * i])));
    EXPECT_NEAR(peak, 12000, 300);
}

TEST(RabPull, ModesAgreeWhileDataFlows) {
    std::vector<std::vector<int16_t>> outs;
    for (int mode : {0, 1, 2}) {
        rab_config c = config48k();
        c.mode = mode;
        c.input_rate = 44100;
        Bridge br(c);
        br.push(sine(8000, 97.3, 9000));
        // 3000 frames at 48 kHz use only about 2,760 input frames at 44.1 kHz, so no mode runs out
        // of data. Modes 0 and 1 must then match exactly, and mode 2 to within one step.
        outs.push_back(br.pull(3000));
    }
    for (size_t i = 0; i < outs[0].size(); ++i) {
        ASSERT_EQ(outs[0][i], outs[1][i]) << i;
        ASSERT_NEAR(outs[0][i], outs[2][i], 1) << i;
    }
}

TEST(RabConceal, StarvationLoopsOnePeriodAndCountsOneEpisode) {
    rab_config c = config48k();
    Bridge br(c);
    const double period = 480;           // 10 ms: inside the 5..25 ms search range
    br.push(sine(6000, period, 10000));  // 125 ms: below the 150 ms ring
    br.pull(6000 - 40);                  // drain to just above starvation
    // Counts are taken as differences from here, so anything the drain itself did is left out.
    rab_stats before = br.stats();
    // Only a few real frames remain, so more than 3900 of these 4000 must be repeats, all within
    // one episode. Mode 0 goes on past the 3840 frames at which mode 2 stops.
    auto out = br.pull(4000);
    rab_stats after = br.stats();
    EXPECT_EQ(after.conceals - before.conceals, 1u);
    EXPECT_GT(after.repeated - before.repeated, 3900u);
    EXPECT_EQ(after.underruns, 0u);
    EXPECT_EQ(br.b.concealing, 1);
    EXPECT_NEAR(br.b.period, period, 1.0);
    // The concealed sound keeps the tone: strong signal, same pitch.
    int crossings = 0, peak = 0;
    for (int i = 200; i < 4000; ++i) {
        if ((out[2 * i] >= 0) != (out[2 * i - 2] >= 0)) ++crossings;
        peak = std::max(peak, std::abs(int(out[2 * i])));
    }
    EXPECT_NEAR(crossings, 2 * 3800 / period, 2);
    EXPECT_GT(peak, 9000);

    // Mode 0 keeps concealing while new data stays below the target fill...
    const double read = br.b.read;
    br.push(sine(480, period, 10000));  // 10 ms, target is 50 ms
    br.pull(100);
    EXPECT_EQ(br.b.concealing, 1);
    // While the loop plays, new input is stored but not consumed, so the read position must not
    // move.
    EXPECT_EQ(br.b.read, read);
    // ...and resumes normal reading once the fill reaches it.
    br.push(sine(4800, period, 10000));
    br.pull(100);
    EXPECT_EQ(br.b.concealing, 0);
    EXPECT_GT(br.b.read, read);
}

TEST(RabConceal, WithoutConcealmentTheLastFrameHoldsAndFades) {
    rab_config c = config48k();
    c.conceal = 0;
    Bridge br(c);
    br.push(dc(3000, 8000));  // above the 50 ms start threshold
    // Leaves about 25 unread frames, so the next pull runs dry almost at once.
    br.pull(3000 - 40);
    auto out = br.pull(400);
    rab_stats s = br.stats();
    EXPECT_GT(s.underruns, 200u);
    EXPECT_EQ(s.conceals, 0u);
    EXPECT_EQ(s.repeated, 0u);
    EXPECT_NEAR(out[0], 8000, 2);
    // The level may only fall as the held frame fades; the extra 1 allows for rounding.
    for (int i = 1; i < 400; ++i) ASSERT_LE(out[2 * i], out[2 * i - 2] + 1) << i;
    EXPECT_EQ(out[2 * 399], 0);  // faded out within 3 ms (144 frames)
}

TEST(RabConceal, Mode2StopsAtTheConcealmentLimit) {
    rab_config c = config48k();
    c.mode = 2;
    Bridge br(c);
    br.push(sine(6000, 480, 10000));
    br.pull(6000 - 40);
    // 6000 frames outlast the 3840-frame limit by more than 2000. What follows the limit counts as
    // underrun and has ended in silence by the last frame.
    auto out = br.pull(6000);
    EXPECT_EQ(br.b.concealed, 3840u);  // 80 ms at 48 kHz
    EXPECT_EQ(out[2 * 5999], 0);
    EXPECT_GT(br.stats().underruns, 0u);
}

TEST(RecompAudio, WrapperToleratesNullAndBadSettings) {
    EXPECT_EQ(recomp_audio_create(nullptr), nullptr);
    rab_config bad = config48k();
    bad.channels = 0;
    EXPECT_EQ(recomp_audio_create(&bad), nullptr);
    rab_stats s;
    // Filled with ones so the zero checked below must have been written by the call on the null
    // handle.
    std::memset(&s, 0xFF, sizeof s);
    recomp_audio_stats(nullptr, &s);
    EXPECT_EQ(s.frames_pushed, 0u);
    EXPECT_EQ(recomp_audio_fill_ms(nullptr), 0.0);
    // These calls have no result to check; the test passes them by not crashing.
    recomp_audio_push(nullptr, nullptr, 5);
    recomp_audio_pull(nullptr, nullptr, 5);
    recomp_audio_reset(nullptr);
    recomp_audio_destroy(nullptr);

    rab_config c = config48k();
    recomp_audio *a = recomp_audio_create(&c);
    ASSERT_NE(a, nullptr);
    std::vector<int16_t> frames = dc(480, 3000);
    recomp_audio_push(a, frames.data(), 480);
    // A negative count adds nothing: the fill stays at 465 frames, 9.6875 ms, and the pushed count
    // at 480.
    recomp_audio_push(a, frames.data(), -1);
    EXPECT_NEAR(recomp_audio_fill_ms(a), (480 - 15) / 48.0, 1e-9);
    recomp_audio_stats(a, &s);
    EXPECT_EQ(s.frames_pushed, 480u);
    recomp_audio_reset(a);
    EXPECT_EQ(recomp_audio_fill_ms(a), 0.0);
    recomp_audio_destroy(a);
}
