/*
 * Feeds hand-timed chip writes through the event queue into the mixer and checks when they reach
 * the chips, what lands in the shell sink and what a flush sends to a WAV capture. The fixture
 * swaps the FM chip for a logging fake, so a test can push events, take mark(), run frame() and
 * compare writes_since() with an expected list. Queue, sink, debug switches and the g_snd_
 * counters are shared by the whole process, so SetUp and TearDown put the switches and hooks back
 * around a test. Tests that loop over independent cases call both by hand for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/audio_events.h"
#include "audio/audio_internal.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/sega_psg.h"
#include "audio/ym2612.h"
#include "tests/audio/audio_test_util.h"

namespace {

// FM path that logs every write with its master-clock position and hands
// out constant filtered and raw frames by the 1008-clock rule.
struct FmLog {
    struct Write {
        uint64_t frame;
        uint64_t time;  // master clocks since the frame's start
        uint8_t port;
        uint8_t value;
    };
    // Grows over all frames since the last reset; writes_since() picks out a range by frame
    // number.
    std::vector<Write> writes;
    uint64_t pos = 0;
    // Value of pos when the current frame began. frame() sets it before mixing, and a logged time
    // is pos minus this.
    uint64_t frame_base = 0;
    // Clocks left over after whole 1008-clock frames, kept below 1008 and carried into the next
    // advance.
    uint32_t acc = 0;
    // FM frames that the clock has produced but that have not been rendered yet.
    uint32_t pending = 0;
    int16_t filtered = 1000;
    int16_t raw = 2000;
};
FmLog g_fm;

const AudioFmOps k_logging_fm = {
    [] { g_fm = FmLog(); },
    [](uint8_t port, uint8_t value) {
        // The write is stamped with the clocks advanced so far, so its logged time shows how far
        // the mixer had run the chip before applying it, not the time given at the push.
        g_fm.writes.push_back({g_snd_frame, g_fm.pos - g_fm.frame_base, port, value});
    },
    [](uint32_t clocks) {
        g_fm.pos += clocks;
        uint32_t a = g_fm.acc + clocks;
        // One advance of 895780 clocks from a zero remainder adds 888 frames and leaves 676 clocks
        // in acc.
        if (a > 1007) {
            g_fm.pending += a / 1008;
            a %= 1008;
        }
        g_fm.acc = a;
    },
    [](int16_t *f, int16_t *r, uint32_t n) -> uint32_t {
        // Hands out no more frames than the clock has earned, so the returned count exposes a
        // mixer that advances too little or too much. Two samples are written per frame, and
        // either output pointer may be null.
        uint32_t k = n < g_fm.pending ? n : g_fm.pending;
        for (uint32_t i = 0; i < 2 * k; ++i) {
            if (f) f[i] = g_fm.filtered;
            if (r) r[i] = g_fm.raw;
        }
        g_fm.pending -= k;
        return k;
    },
    [] { return 7670453.0 / 144.0; },
};

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the switches first, so that values inherited from the environment or left by an
        // earlier case cannot change the result.
        for (const char *v :
             {"GENESIS_MIXER_NO_SPREAD", "GENESIS_MIXER_NO_PAIRGUARD", "GENESIS_MIXER_NO_LEFTOVER",
              "GENESIS_MIXER_NO_CLAMP", "GENESIS_AUDIO_APPLIEDDUMP", "GENESIS_AUDIO_WRITEDUMP",
              "GENESIS_AUDIO_PREDRC"})
            unsetenv(v);
        reload();
        // The fake goes in before audio_mixer_init, so that the mixer is initialised with it in
        // place.
        audio_mixer_set_fm_ops(&k_logging_fm);
        audio_mixer_set_shadow_ops(nullptr);
        // TearDown leaves an executor that a test has installed, so it has to be removed here
        // before the next test mixes.
        audio_mixer_set_executor(nullptr, nullptr);
        audio_event_queue_clear();
        audio_mixer_init(0);
        audio_mixer_set_master_volume(100);
        // The flush tests that set no divisor of their own count on this 8 in their expected
        // samples.
        audio_mixer_set_psg_vol_div(8);
        audio_shell_sink_clear();
    }
    void TearDown() override {
        // Ends a capture that a failed assertion may have left running.
        audio_wav_stop();
        audio_mixer_set_fm_ops(nullptr);
        audio_mixer_set_shadow_ops(nullptr);
        for (const char *v :
             {"GENESIS_MIXER_NO_SPREAD", "GENESIS_MIXER_NO_PAIRGUARD", "GENESIS_MIXER_NO_LEFTOVER",
              "GENESIS_AUDIO_APPLIEDDUMP", "GENESIS_AUDIO_WRITEDUMP", "GENESIS_AUDIO_PREDRC"})
            unsetenv(v);
        // The reload comes after the variables are gone, so the switches return to their defaults
        // and an open dump is closed.
        reload();
    }
    static void reload() { audio_debug_reload_env(); }

    // Runs one frame into the shell sink; returns {fm frames, psg samples}.
    std::pair<uint32_t, uint32_t> frame() {
        audio_shell_sink_clear();
        g_fm.frame_base = g_fm.pos;
        uint32_t psg = 0;
        uint32_t fm = audio_mix_frame(audio_shell_sink(), &psg);
        // Raised only after the mix: writes logged during the mix carry the old number, which is
        // the one mark() returned before the call.
        ++g_snd_frame;
        return {fm, psg};
    }
    // FM writes logged during the frames run since the mark, with in-frame times.
    uint64_t mark() const { return g_snd_frame; }
    // Drops the frame number and keeps {time, port, value} in the order of application, so a
    // comparison checks order as well as content. The times restart at zero in each frame.
    std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> writes_since(uint64_t first_frame) {
        std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> out;
        for (const auto &w : g_fm.writes)
            if (w.frame >= first_frame) out.emplace_back(uint32_t(w.time), w.port, w.value);
        return out;
    }
};

using W = std::tuple<uint32_t, uint8_t, uint8_t>;

}  // namespace

TEST_F(Mixer, EmptyFramesAdvanceBothChipsToTheAudioFrameEnd) {
    uint64_t fm_total = 0;
    // 895780 is 888 x 1008 + 676, so the first frame yields 888 FM frames; the second starts with
    // 676 clocks in hand and yields 889. For the PSG it is 3732 x 240 + 100, and those 100 clocks
    // do not carry over.
    for (int f = 1; f <= 12; ++f) {
        auto [fm, psg] = frame();
        EXPECT_TRUE(fm == 888 || fm == 889) << f;
        EXPECT_EQ(psg, 3732u) << f;  // the PSG's last 100 clocks are dropped each frame
        fm_total += fm;
        EXPECT_EQ(fm_total, uint64_t(f) * 895780 / 1008) << "FM remainder carries over";
        EXPECT_EQ(g_fm.pos, uint64_t(f) * 895780);
        EXPECT_EQ(*audio_shell_sink()->fm_count, fm);
        EXPECT_EQ(*audio_shell_sink()->psg_count, psg);
    }
}

TEST_F(Mixer, NoLeftoverSwitchLetsThePsgRemainderCarry) {
    setenv("GENESIS_MIXER_NO_LEFTOVER", "1", 1);
    reload();
    // The toggle line is printed during the mixing, not by the reload, so capturing from here
    // still catches it.
    testing::internal::CaptureStderr();
    uint64_t total = 0;
    bool saw_3733 = false;
    for (int f = 1; f <= 12; ++f) {
        uint32_t psg = frame().second;
        saw_3733 |= psg == 3733;
        total += psg;
        // With 100 clocks kept per frame, the third frame has 300 to spare, enough for one more
        // 240-clock sample: 3733.
        EXPECT_EQ(total, uint64_t(f) * 895780 / 240);
    }
    EXPECT_TRUE(saw_3733);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[MIXER-TOGGLE] no_spread=0 no_pairguard=0 no_leftover=1 no_clamp=0\n"),
              std::string::npos);
}

// Both pairs have address and data at the same time, so neither is split by the cut and only the
// boundary itself is tested. A moved event's new time is its old one minus 895780.
TEST_F(Mixer, EventsPastTheCutMoveIntoTheNextFrame) {
    audio_event_push(895780, 0, 0x22);  // at the cut: this frame
    audio_event_push(895780, 1, 0x0F);
    audio_event_push(895781, 2, 0x30);  // one clock past: next frame at 1
    audio_event_push(895781, 3, 0x44);
    const uint64_t f0 = mark();
    frame();
    EXPECT_EQ(writes_since(f0), (std::vector<W>{{895780, 0, 0x22}, {895780, 1, 0x0F}}));
    EXPECT_EQ(audio_event_queue_count(), 2u);
    const uint64_t f1 = mark();
    frame();
    EXPECT_EQ(writes_since(f1), (std::vector<W>{{1, 2, 0x30}, {1, 3, 0x44}}));
    EXPECT_EQ(audio_event_queue_count(), 0u);
}

TEST_F(Mixer, PairGuardKeepsAddressWithItsDataAcrossTheCut) {
    struct Case {
        bool pairguard;
        std::vector<W> next_frame;
    };
    // The data at 895790 becomes 10 in the next frame. In both cases the address at 895700 moves
    // along, being the last write before the cut. With the guard it takes its data's time, 10;
    // without it the address lands at 0, because its own time lies before the new frame's start.
    const Case cases[] = {
        {true, {{10, 0, 0x28}, {10, 1, 0xF0}}},
        {false, {{0, 0, 0x28}, {10, 1, 0xF0}}},
    };
    for (const Case &c : cases) {
        // Gives each case an empty queue and a freshly initialised mixer. It has to precede the
        // setenv below, since SetUp clears the switches.
        SetUp();
        if (!c.pairguard) {
            setenv("GENESIS_MIXER_NO_PAIRGUARD", "yes", 1);
            reload();
        }
        testing::internal::CaptureStderr();
        audio_event_push(895700, 0, 0x28);
        audio_event_push(895790, 1, 0xF0);
        const uint64_t f0 = mark();
        frame();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(writes_since(f0).empty()) << c.pairguard;
        const uint64_t f1 = mark();
        frame();
        EXPECT_EQ(writes_since(f1), c.next_frame) << c.pairguard;
        TearDown();
    }
}

TEST_F(Mixer, TrailingAddressWriteTravelsToTheNextFrame) {
    audio_event_push(1000, 0, 0x2A);
    audio_event_push(1000, 1, 0x80);
    audio_event_push(2000, 2, 0xB6);  // address with no data in this frame
    const uint64_t f0 = mark();
    frame();
    EXPECT_EQ(writes_since(f0), (std::vector<W>{{1000, 0, 0x2A}, {1000, 1, 0x80}}));
    const uint64_t f1 = mark();
    // Queued behind the address that was carried over, so the two meet as a pair in the second
    // frame.
    audio_event_push(500, 3, 0xC0);
    frame();
    // The pair guard then gives the moved address its data write's time.
    EXPECT_EQ(writes_since(f1), (std::vector<W>{{500, 2, 0xB6}, {500, 3, 0xC0}}));
}

// The PSG's events are split off the FM list and ordered apart: what the
// frame's end moves on, and in what order, is still decided over both
// chips' events in time and push order.
TEST_F(Mixer, SplitAtTheEndWeighsBothChipsEvents) {
    struct Push {
        uint32_t time;
        uint8_t port, value;
    };
    struct Case {
        const char *name;
        std::vector<Push> pushes;
        std::vector<std::pair<uint32_t, uint8_t>> queued;  // time, port
    };
    // Port 4 is the PSG, 0 and 2 are FM addresses, 1 and 3 FM data. Expected times are the pushed
    // ones minus 895780, or 0 for an address taken from before the cut. In the last case 895700
    // becomes 0, the pair at 895781 becomes 1 and the PSG write at 895790 becomes 10, although it
    // was pushed before the pair.
    const Case cases[] = {
        {"a PSG write after the last address write keeps it here",
         {{2000, 0, 0x28}, {3000, 4, 0x9F}},
         {}},
        {"an address write after the last PSG write moves",
         {{2000, 4, 0x9F}, {3000, 0, 0x28}},
         {{0, 0}}},
        {"equal times: the address write pushed last moves",
         {{3000, 4, 0x9F}, {3000, 0, 0x28}},
         {{0, 0}}},
        {"equal times: the PSG write pushed last keeps the address here",
         {{3000, 0, 0x28}, {3000, 4, 0x9F}},
         {}},
        {"the moved events in time order across both chips",
         {{895800, 0, 0x2A}, {895800, 1, 0x80}, {895790, 4, 0x9F}, {895785, 2, 0xB4}},
         {{5, 2}, {10, 4}, {20, 0}, {20, 1}}},
        {"an address write moved ahead of both chips' later events",
         {{895700, 2, 0xB4}, {895790, 4, 0x9F}, {895781, 0, 0x28}, {895781, 1, 0xF0}},
         {{0, 2}, {1, 0}, {1, 1}, {10, 4}}},
    };
    for (const Case &c : cases) {
        SetUp();
        for (const Push &p : c.pushes) audio_event_push(p.time, p.port, p.value);
        frame();
        // Called with no buffer, the save returns the size it needs; the second call fills the
        // buffer.
        std::vector<uint8_t> q(audio_event_queue_save(nullptr, 0));
        audio_event_queue_save(q.data(), q.size());
        std::vector<std::pair<uint32_t, uint8_t>> queued;
        // The image is a 4-byte count followed by 8-byte entries, each with a little-endian time
        // in bytes 0 to 3 and the port in byte 4.
        for (size_t at = 4; at + 8 <= q.size(); at += 8)
            queued.push_back(
                {uint32_t(q[at] | q[at + 1] << 8 | q[at + 2] << 16 | q[at + 3] << 24), q[at + 4]});
        EXPECT_EQ(queued, c.queued) << c.name;
        TearDown();
    }
}

TEST_F(Mixer, SortIsStableAndPastTimesApplyAtTheLastTime) {
    // 68000 and Z80 writes interleave out of time order; equal times keep
    // push order.
    audio_event_push(5000, 1, 1);
    // The values number the pushes, so the expected list reads as push order within each time: 2,
    // 4, 6 at 3000, then 5, then 1 and 3. Port 1 carries data only, which keeps the handling of
    // address writes out of the result.
    audio_event_push(3000, 1, 2);
    audio_event_push(5000, 1, 3);
    audio_event_push(3000, 1, 4);
    audio_event_push(4000, 1, 5);
    audio_event_push(3000, 1, 6);
    const uint64_t f0 = mark();
    frame();
    EXPECT_EQ(
        writes_since(f0),
        (std::vector<W>{
            {3000, 1, 2}, {3000, 1, 4}, {3000, 1, 6}, {4000, 1, 5}, {5000, 1, 1}, {5000, 1, 3}}));
}

// Long lists are checked for order several entries at a time: a time below
// the one before it is found wherever it falls, once or twice in a list.
TEST_F(Mixer, OutOfOrderWritesAnywhereInALongListAreSorted) {
    constexpr uint32_t kWrites = 40;
    std::vector<std::vector<uint32_t>> drops;  // indices whose time falls below the one before
    // Every position gets a single drop, then pairs of drops 17 entries apart cover lists with two
    // breaks in their order.
    for (uint32_t d = 1; d < kWrites; ++d) drops.push_back({d});
    for (uint32_t d = 1; d + 17 < kWrites; d += 3) drops.push_back({d, d + 17});
    for (const auto &drop : drops) {
        SetUp();
        std::vector<W> pushed;
        for (uint32_t i = 0; i < kWrites; ++i) {
            uint32_t t = 1000 + 10 * i;
            // Times rise by 10, so taking off 25 puts a write before its two predecessors. Entry 5
            // gets 1025, between entry 2 at 1020 and entry 3 at 1030.
            if (std::find(drop.begin(), drop.end(), i) != drop.end()) t -= 25;
            pushed.push_back({t, 1, uint8_t(i)});
            audio_event_push(t, 1, uint8_t(i));
        }
        // The standard stable sort serves as an independent reference: by time, with equal times
        // left in push order.
        std::stable_sort(pushed.begin(), pushed.end(),
                         [](const W &a, const W &b) { return std::get<0>(a) < std::get<0>(b); });
        const uint64_t f0 = mark();
        frame();
        EXPECT_EQ(writes_since(f0), pushed) << drop[0];
        TearDown();
    }
}

TEST_F(Mixer, NoSpreadAppliesEverythingAndRendersPastTheEnd) {
    setenv("GENESIS_MIXER_NO_SPREAD", "1", 1);
    reload();
    testing::internal::CaptureStderr();
    // Past the usual end at 895780. With the switch on, the write is applied in this frame at its
    // own time instead of moving on.
    audio_event_push(900000, 1, 0x11);
    const uint64_t f0 = mark();
    auto [fm, psg] = frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(writes_since(f0), (std::vector<W>{{900000, 1, 0x11}}));
    EXPECT_EQ(g_fm.pos - g_fm.frame_base, 900000u);
    // The FM chip ran to 900000 clocks, which makes 892 frames instead of 888.
    EXPECT_EQ(fm, 900000u / 1008);
    EXPECT_EQ(audio_event_queue_count(), 0u);
    frame();
    // The 4220 extra clocks are not taken off the next frame, which runs its full length.
    EXPECT_EQ(g_fm.pos - g_fm.frame_base, 895780u);  // the next frame starts at 0 again
}

TEST_F(Mixer, AppliedDumpShowsAppliedTimesAndPushOrder) {
    std::string path = tvxq_audio_test::temp_path("applied.txt");
    setenv("GENESIS_AUDIO_APPLIEDDUMP", path.c_str(), 1);
    reload();
    // Fixes the frame number, which other tests have already raised, so that the dump text can be
    // compared whole.
    g_snd_frame = 7;
    audio_event_push(2000, 4, 0x9F);
    audio_event_push(1500, 0, 0x2B);
    audio_event_push(1500, 1, 0x80);
    audio_event_push(1000, 4, 0xBF);
    // One clock past the cut, so it shows up under frame 8 at cyc=1, and its push index starts
    // again at 0 there.
    audio_event_push(895781, 4, 0xDF);
    frame();
    frame();
    reload();  // closes the dump
    // Within a frame the FM lines come first and then the PSG lines, each group in time order. The
    // pi field keeps the place in the push order, so the PSG write at 1000 has pi=3 and the one at
    // 2000 has pi=0.
    EXPECT_EQ(tvxq_audio_test::read_text(path),
              "f=7 APP FM  p0 $2B cyc=1500 pi=1\n"
              "f=7 APP FM  p1 $80 cyc=1500 pi=2\n"
              "f=7 APP PSG $BF cyc=1000 pi=3\n"
              "f=7 APP PSG $9F cyc=2000 pi=0\n"
              "f=8 APP PSG $DF cyc=1 pi=0\n");
}

TEST_F(Mixer, WriteDumpLinesAndUnwritablePath) {
    std::string path = tvxq_audio_test::temp_path("writes.txt");
    setenv("GENESIS_AUDIO_WRITEDUMP", path.c_str(), 1);
    reload();
    g_snd_frame = 3;
    g_snd_pcz = 0x0123;
    audio_event_push(3420 * 5 + 7, 4, 0x9F);
    g_snd_pcz = 0xFFFF;
    audio_event_push(3420 * 10, 1, 0x44);
    EXPECT_EQ(g_snd_line, 10u);
    reload();
    EXPECT_EQ(tvxq_audio_test::read_text(path),
              "f=3 sl=5 PSG $9F mc=17107 wf=3 pcz=$0123\n"
              "f=3 sl=10 FM  p1 $44 mc=34200 wf=3 pcz=$FFFF\n");

    // The reload accepts a path that cannot be opened; the error appears at the next push, which
    // is why the capture starts after it.
    setenv("GENESIS_AUDIO_WRITEDUMP", "/nonexistent-dir/for/sure/w.txt", 1);
    reload();
    testing::internal::CaptureStderr();
    audio_event_push(10, 4, 0x80);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot open GENESIS_AUDIO_WRITEDUMP file /nonexistent-dir/for/sure/w.txt"),
              std::string::npos);
    EXPECT_EQ(audio_event_queue_count(), 3u);  // the events themselves are kept
}

TEST_F(Mixer, RingHoldsAtMost262143EventsAndReportsTheFirstDrops) {
    testing::internal::CaptureStderr();
    const uint64_t before = audio_event_overflow_count();
    // The ring keeps one slot unused and holds 262143 events, so of these 262154 pushes the last
    // 11 are dropped.
    for (uint32_t i = 0; i < kAudioEventRingSize + 10; ++i) audio_event_push(i % 800000, 4, 0x80);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio_event_queue_count(), kAudioEventRingSize - 1);
    EXPECT_EQ(audio_event_overflow_count() - before, 11u);
    size_t lines = 0;
    // Counts the report lines; stepping p on by one after a match keeps find from returning the
    // same one again.
    for (size_t p = 0;
         (p = err.find("[audio-queue] OVERFLOW cap=262144 head=", p)) != std::string::npos; ++p)
        ++lines;
    EXPECT_LE(lines, 9u);
    // Drops made earlier in the same process may have used up some of the nine reports, so the
    // exact number is checked only when there were none.
    if (before == 0) {
        EXPECT_EQ(lines, 9u) << "only the first 9 drops are reported";
    }
    frame();  // drains everything (all times are in range)
    EXPECT_EQ(audio_event_queue_count(), 0u);
}

// A data write pushed with its latch in one call leaves the queue, the
// overflow count and the line exactly as the two single pushes do: with
// room to spare, with room for two, one or none, and across the ring's end.
TEST_F(Mixer, PairPushQueuesWhatTwoPushesQueue) {
    struct Case {
        const char *name;
        uint32_t before;   // events pushed first
        uint32_t drained;  // of those, moved out again
        uint32_t time;
        uint8_t port, latch, value;
    };
    constexpr uint32_t kFull = kAudioEventRingSize - 1;
    // Filling and then draining moves the ring's read and write positions on without leaving
    // events behind. After 262143 of each, counted from slot 0, the pair takes the last slot and
    // the first one. With room for one, the latch is kept and the data is dropped.
    const Case cases[] = {
        {"empty ring, part I", 0, 0, 1000, 0, 0x2A, 0x80},
        {"part II after a few", 3, 0, 3420 * 7 + 5, 2, 0xB4, 0xC0},
        {"room for exactly two", kFull - 2, 0, 895700, 0, 0x28, 0xF0},
        {"room for one: the data is dropped", kFull - 1, 0, 2000, 2, 0x30, 0x71},
        {"full: both dropped", kFull, 0, 2000, 0, 0x2A, 0x11},
        {"the pair straddles the ring's end", kFull, kFull, 500, 0, 0x2A, 0x7F},
        {"the pair fills the ring's last two slots", kFull - 1, kFull - 1, 600, 2, 0xA4, 0x22},
        {"one queued, the pair straddles the end", kFull, kFull - 1, 700, 0, 0x2B, 0x80},
    };
    struct Result {
        // The saved queue bytes let one comparison cover the count, order, times, ports and
        // values.
        std::vector<uint8_t> image;
        uint64_t dropped;
        uint32_t line;
    };
    auto run = [&](const Case &c, bool pair) {
        SetUp();
        // One push first, so that both forms take their common path.
        audio_event_push(0, 4, 0x9F);
        audio_event_queue_clear();
        testing::internal::CaptureStderr();
        for (uint32_t i = 0; i < c.before; ++i) audio_event_push(i % 800000, 4, uint8_t(i));
        // Static, so that the large buffer is allocated once and reused by every run.
        static std::vector<AudioEvent> out(kAudioEventRingSize);
        EXPECT_EQ(audio_event_drain(out.data(), c.drained), c.drained);
        // Clears the line left by the filling pushes, so that the value read later comes from the
        // pair.
        g_snd_line = 0;
        // Taken after the ring is filled, so that the difference counts just the pair's own drops.
        const uint64_t base = audio_event_overflow_count();
        if (pair) {
            audio_event_push_pair(c.time, c.port, c.latch, c.value);
        } else {
            audio_event_push(c.time, c.port, c.latch);
            // The data port is the one after its address port: 0 goes with 1, and 2 with 3.
            audio_event_push(c.time, uint8_t(c.port + 1), c.value);
        }
        testing::internal::GetCapturedStderr();
        Result r;
        r.image.resize(audio_event_queue_save(nullptr, 0));
        audio_event_queue_save(r.image.data(), r.image.size());
        r.dropped = audio_event_overflow_count() - base;
        r.line = g_snd_line;
        TearDown();
        return r;
    };
    for (const Case &c : cases) {
        const Result two = run(c, false), one = run(c, true);
        EXPECT_EQ(one.image, two.image) << c.name;
        EXPECT_EQ(one.dropped, two.dropped) << c.name;
        EXPECT_EQ(one.line, two.line) << c.name;
        // Comparing the two forms would miss an error they share, so the line is also checked
        // against the time: 895700 / 3420 gives 261.
        EXPECT_EQ(one.line, c.time / 3420) << c.name;
    }
}

TEST_F(Mixer, QueueSectionRoundTripAndRefusals) {
    audio_event_push(100, 0, 0x28);
    audio_event_push(200, 4, 0x9F);
    audio_event_push(300, 3, 0x01);
    size_t size = audio_event_queue_save(nullptr, 0);
    // A 4-byte count and three 8-byte events make 28 bytes.
    ASSERT_EQ(size, 4u + 3 * 8);
    std::vector<uint8_t> buf(size);
    // A buffer one byte short is refused with 0 rather than filled in part.
    EXPECT_EQ(audio_event_queue_save(buf.data(), size - 1), 0u);
    ASSERT_EQ(audio_event_queue_save(buf.data(), size), size);
    audio_event_queue_clear();
    ASSERT_EQ(audio_event_queue_load(buf.data(), buf.size()), 1);
    EXPECT_EQ(audio_event_queue_count(), 3u);
    std::vector<uint8_t> again(size);
    audio_event_queue_save(again.data(), size);
    EXPECT_EQ(again, buf);

    std::vector<uint8_t> bad = buf;
    // Byte 16 is the port of the second event: 4 for the count, 8 for the first event, 4 for the
    // time. Ports run from 0 to 4.
    bad[4 + 8 + 4] = 5;  // port 5
    EXPECT_EQ(audio_event_queue_load(bad.data(), bad.size()), 0);
    EXPECT_EQ(audio_event_queue_load(buf.data(), buf.size() - 1), 0);
    std::vector<uint8_t> huge(4, 0);
    huge[0] = 0x00;
    huge[1] = 0x00;
    // The little-endian count becomes 4 x 65536, one more than the ring can hold, and no event
    // data follows it.
    huge[2] = 0x04;  // 262,144 events
    EXPECT_EQ(audio_event_queue_load(huge.data(), huge.size()), 0);
    EXPECT_EQ(audio_event_queue_count(), 3u) << "refusals leave the queue alone";
}

TEST_F(Mixer, FilterBypassJumpsBeforeTheFirstFrameAndCrossFadesAfter) {
    audio_mixer_init(1);  // bypass before any frame: raw at once
    auto [fm0, psg0] = frame();
    ASSERT_GT(fm0, 0u);
    for (uint32_t i = 0; i < fm0; ++i) ASSERT_EQ(audio_shell_sink()->fm[2 * i], 2000) << i;

    audio_mixer_init(0);
    // At least one frame has to run with the filter on; otherwise the bypass would jump straight
    // to raw, as in the first part.
    frame();
    EXPECT_EQ(audio_shell_sink()->fm[0], 1000);
    // A loud PSG tone so that its filtered and raw streams differ; a twin
    // PSG reproduces both streams of the next frame.
    sega_psg *twin = sega_psg_create(SEGA_PSG_GENESIS, 53693175);
    ASSERT_EQ(sega_psg_rb_load(twin, nullptr, 0), 0);
    // The twin starts from the state the mixer's PSG has after that frame, including whatever it
    // carries over, so both run on identically.
    std::vector<uint8_t> state(sega_psg_rb_save(get_psg(), nullptr, 0));
    sega_psg_rb_save(get_psg(), state.data(), state.size());
    ASSERT_EQ(sega_psg_rb_load(twin, state.data(), state.size()), 1);
    // Each byte goes to the queue at time 0 and straight to the twin, so both chips take the
    // writes before their clocks advance.
    for (uint8_t b : {0x80, 0x02, 0x90}) {
        audio_event_push(0, 4, b);
        sega_psg_write(twin, b);
    }
    sega_psg_advance(twin, 895780);
    std::vector<int16_t> pf(4000), pr(4000);
    uint32_t pn = sega_psg_render_pair(twin, pf.data(), pr.data(), 4000);
    ASSERT_EQ(pn, 3732u);
    sega_psg_destroy(twin);

    audio_mixer_set_filter_bypass(1);
    auto [fm, psg] = frame();
    ASSERT_EQ(psg, pn);
    const int16_t *out = audio_shell_sink()->fm;
    for (uint32_t i = 0; i < fm; ++i) {
        // The fade is linear over 266 FM frames, about 5 ms at 7670453 / 144 frames per second. At
        // i = 133 both weights are 133 and the result is 1500; from 266 on it stays at the raw
        // 2000.
        uint32_t mix = i < 266 ? i : 266;
        int expected = int((int64_t(1000) * (266 - mix) + int64_t(2000) * mix) / 266);
        ASSERT_EQ(out[2 * i], expected) << i;
        ASSERT_EQ(out[2 * i + 1], expected) << i;
    }
    const int16_t *p = audio_shell_sink()->psg;
    for (uint32_t i = 0; i < psg; ++i) {
        // The PSG fades over 1118 samples because it makes one every 240 clocks, which is again
        // about 5 ms.
        uint32_t mix = i < 1118 ? i : 1118;
        int expected = int((int64_t(pf[i]) * (1118 - mix) + int64_t(pr[i]) * mix) / 1118);
        ASSERT_EQ(p[i], expected) << i;
    }
    // Were the two streams equal, the cross-fade check above would pass whatever the weights were.
    EXPECT_NE(pf[2000], pr[2000]);
}

TEST_F(Mixer, EndFrameWithoutBuffersStillCounts) {
    uint32_t fm = 0, psg = 0;
    // With no buffers the samples have nowhere to go, but the chips still advance and the counts
    // are those of a normal frame.
    audio_end_frame(nullptr, 0, nullptr, 0, &fm, &psg);
    EXPECT_TRUE(fm == 888 || fm == 889);
    EXPECT_EQ(psg, 3732u);
    SimAudioSink half = {nullptr, 0, &fm, audio_shell_sink()->psg, 16384, &psg};
    // An arbitrary marker: if it is still there after the mix, the counts were not written.
    fm = psg = 12345;
    audio_mix_frame(&half, nullptr);
    EXPECT_EQ(fm, 12345u) << "a sink without both buffers gets no counts";
    EXPECT_EQ(psg, 12345u);
}

TEST_F(Mixer, ShadowRunsInlineOrThroughTheExecutor) {
    struct ShadowLog {
        int writes = 0;
        uint64_t clocks = 0;
        int jobs = 0;
        uint32_t job_events = 0;
        int verifies = 0;
    };
    // Static because the lambdas below become plain function pointers and cannot capture a local.
    // It is reset by hand, since it outlives a single run of the test.
    static ShadowLog log;
    log = ShadowLog();
    static const AudioShadowOps shadow = {
        [] { return 1; },
        [](uint8_t, uint8_t) { ++log.writes; },
        [](uint32_t c) { log.clocks += c; },
        [](mixer_job *job) {
            ++log.jobs;
            log.job_events = job->count;
        },
        [](int16_t *, uint32_t) { ++log.verifies; },
        [] { return 0; },
    };
    audio_mixer_set_shadow_ops(&shadow);
    audio_event_push(100, 0, 0x28);
    audio_event_push(100, 1, 0xF0);
    frame();
    // With no executor the shadow gets the same two writes and the same clocks as the FM chip,
    // step by step, and is verified once at the end.
    EXPECT_EQ(log.writes, 2);
    EXPECT_EQ(log.clocks, 895780u);
    EXPECT_EQ(log.jobs, 0);
    EXPECT_EQ(log.verifies, 1);

    static int executor_calls = 0;
    // Runs both jobs one after the other on the calling thread, so the counters need no locking.
    // Each function has to be called with its own argument.
    audio_mixer_set_executor(
        [](AudioJobFn a, uintptr_t aa, AudioJobFn b, uintptr_t ba, void *ctx) {
            ++executor_calls;
            a(aa);
            b(ba);
        },
        nullptr);
    audio_event_push(100, 0, 0x28);
    audio_event_push(100, 1, 0xF0);
    const uint64_t f0 = mark();
    auto [fm, psg] = frame();
    EXPECT_EQ(executor_calls, 1);
    // With an executor the shadow receives the frame's events as one job. This fake only counts
    // them, so the direct write count stays at 2.
    EXPECT_EQ(log.jobs, 1);
    EXPECT_EQ(log.job_events, 2u);
    EXPECT_EQ(log.writes, 2) << "the shadow job replays on its own";
    EXPECT_EQ(writes_since(f0).size(), 2u);
    EXPECT_TRUE(fm == 888 || fm == 889);
    EXPECT_EQ(psg, 3732u);
}

TEST_F(Mixer, FlushMixesClampsAppliesVolumeAfterTheCapture) {
    SimAudioSink *sink = audio_shell_sink();
    const uint32_t n = 3732, fm_frames = 889;
    for (uint32_t i = 0; i < n; ++i) sink->psg[i] = int16_t((i % 7) * 1000 - 3000);
    for (uint32_t j = 0; j < fm_frames; ++j) {
        sink->fm[2 * j] = int16_t(j);
        sink->fm[2 * j + 1] = int16_t(-int(j));
    }
    sink->psg[5] = 32764;  // with divisor 1 this plus FM peaks clamp
    // Output frame 5 uses FM frame 5 x 889 / 3732 = 1. Its left sum of 32764 + 32767 is beyond 16
    // bits and has to clamp to 32767, which the check of data[10] confirms.
    sink->fm[2 * (5 * 889 / 3732)] = 32767;
    ASSERT_EQ(audio_mixer_set_psg_vol_div(1), 0);
    audio_mixer_set_master_volume(55);
    // The percentage is scaled to 256 and truncated: 55 x 256 / 100 = 140.8 gives 140.
    EXPECT_EQ(audio_mixer_master_volume(), 140);

    std::string path = tvxq_audio_test::temp_path("flush.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(path.c_str()), 0);
    const uint32_t before = audio_delivery_stats()->unpublished;
    audio_flush(0, 0, fm_frames, n);
    audio_wav_stop();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio_delivery_stats()->unpublished, before + 1);
    EXPECT_EQ(audio_delivery_stats()->out_frames_last, n);
    EXPECT_EQ(audio_delivery_stats()->fm_frames_last, fm_frames);

    std::vector<int16_t> data = tvxq_audio_test::wav_samples(path);
    ASSERT_EQ(data.size(), 2u * n);
    for (uint32_t i = 0; i < n; ++i) {
        // FM frames are repeated, not interpolated: each one covers four or five output frames
        // here.
        uint32_t j = i * fm_frames / n;
        int p = sink->psg[i];
        int l = std::max(-32768, std::min(32767, p + sink->fm[2 * j]));
        int r = std::max(-32768, std::min(32767, p + sink->fm[2 * j + 1]));
        ASSERT_EQ(data[2 * i], l) << i;  // the capture gets the mix before the volume
        ASSERT_EQ(data[2 * i + 1], r) << i;
    }
    EXPECT_EQ(data[10], 32767);

    // The divisor may be 1 to 64; the values just outside are refused with -1.
    EXPECT_EQ(audio_mixer_set_psg_vol_div(0), -1);
    EXPECT_EQ(audio_mixer_set_psg_vol_div(65), -1);
    // Volumes outside 0 to 100 are clamped rather than refused, so 250 gives the full 256.
    audio_mixer_set_master_volume(250);
    EXPECT_EQ(audio_mixer_master_volume(), 256);
    audio_mixer_set_master_volume(-5);
    EXPECT_EQ(audio_mixer_master_volume(), 0);
}

// The PSG divisor truncates toward zero whatever it is (a power of two or
// not), and output frame i takes FM frame floor(i x fm_frames / n) also when
// there are more FM frames than output frames.
TEST_F(Mixer, FlushDividesThePsgTowardZeroAndSpreadsTheFmFrames) {
    SimAudioSink *sink = audio_shell_sink();
    struct Case {
        int divisor;
        uint32_t n, fm_frames;
    };
    // Covers powers of two and other divisors, more FM frames than output frames (at 2000 to 500,
    // output i takes FM frame 4i) and a single FM frame held throughout.
    const Case cases[] = {{8, 3732, 889},  {1, 3732, 888}, {3, 3733, 889},
                          {64, 1000, 889}, {7, 500, 2000}, {2, 3732, 1}};
    for (const Case &c : cases) {
        // The samples run from -6001 to 5963, so both signs are divided with a remainder: -6001 /
        // 8 must give -750, where an arithmetic shift would give -751. The sums stay within 16
        // bits, so clamping plays no part.
        for (uint32_t i = 0; i < c.n; ++i) sink->psg[i] = int16_t(int(i % 13) * 997 - 6001);
        for (uint32_t j = 0; j < c.fm_frames; ++j) {
            sink->fm[2 * j] = int16_t(j * 3);
            sink->fm[2 * j + 1] = int16_t(-int(j));
        }
        ASSERT_EQ(audio_mixer_set_psg_vol_div(c.divisor), 0);
        std::string path = tvxq_audio_test::temp_path("divide.wav");
        testing::internal::CaptureStderr();
        ASSERT_EQ(audio_wav_start(path.c_str()), 0);
        audio_flush(0, 0, c.fm_frames, c.n);
        audio_wav_stop();
        testing::internal::GetCapturedStderr();
        std::vector<int16_t> data = tvxq_audio_test::wav_samples(path);
        // The cases share one file name, so the size also shows that each capture starts the file
        // anew.
        ASSERT_EQ(data.size(), 2u * c.n) << c.divisor;
        for (uint32_t i = 0; i < c.n; ++i) {
            const uint32_t j = uint32_t(uint64_t(i) * c.fm_frames / c.n);
            const int p = sink->psg[i] / c.divisor;
            ASSERT_EQ(data[2 * i], p + sink->fm[2 * j]) << c.divisor << " " << i;
            ASSERT_EQ(data[2 * i + 1], p + sink->fm[2 * j + 1]) << c.divisor << " " << i;
        }
    }
}

TEST_F(Mixer, FlushWithoutFmUsesThePsgOnBothSides) {
    SimAudioSink *sink = audio_shell_sink();
    // The samples are all multiples of 8, so the fixture's divisor leaves no remainder: -4000
    // becomes -500 and 3920 becomes 490.
    for (int i = 0; i < 100; ++i) sink->psg[i] = int16_t(i * 80 - 4000);
    std::string path = tvxq_audio_test::temp_path("psgonly.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(path.c_str()), 0);
    // No FM frames are passed, so the expected output is the divided PSG sample on the left and
    // again on the right.
    audio_flush(0, 1, 0, 100);
    audio_wav_stop();
    testing::internal::GetCapturedStderr();
    std::vector<int16_t> data = tvxq_audio_test::wav_samples(path);
    ASSERT_EQ(data.size(), 200u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(data[2 * i], (i * 80 - 4000) / 8);
        ASSERT_EQ(data[2 * i + 1], data[2 * i]);
    }
}

TEST_F(Mixer, PreResampleDumpAppendsFromTheSecondCall) {
    std::string prefix = tvxq_audio_test::temp_path("predrc");
    setenv("GENESIS_AUDIO_PREDRC", prefix.c_str(), 1);
    reload();
    testing::internal::CaptureStderr();
    // The first call opens the files and prints the message but writes no samples, so its 10 and
    // 20 are absent from the sizes below.
    dump_predrc(10, 20);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PREDRC] dumping pre-resample mixer output to " + prefix + ".{fm,psg}.s16"),
              std::string::npos);
    dump_predrc(889, 3732);
    dump_predrc(888, 3732);
    // Closes the files, so that their full contents can be counted.
    reload();
    // An FM frame is two 16-bit samples, 4 bytes, giving 7108 for 1777 frames; a PSG sample is 2
    // bytes, giving 14928.
    EXPECT_EQ(tvxq_audio_test::file_size(prefix + ".fm.s16"), (889 + 888) * 4);
    EXPECT_EQ(tvxq_audio_test::file_size(prefix + ".psg.s16"), 3732 * 2 * 2);

    setenv("GENESIS_AUDIO_PREDRC", "/nonexistent-dir/for/sure/p", 1);
    reload();
    testing::internal::CaptureStderr();
    dump_predrc(10, 20);
    // The second call goes through the state left by the failed open.
    dump_predrc(10, 20);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PREDRC] cannot open /nonexistent-dir/for/sure/p.fm.s16"),
              std::string::npos);
}

// The build keeps no trace: the dumps say that nothing is written, and name
// no build option that does not exist.
TEST(AudioTraceDumps, SayThatNothingIsWritten) {
    testing::internal::CaptureStderr();
    snd_trace_dump();
    chip_trace_dump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[SND] this build keeps no sound trace; nothing written\n"
              "[CHIP] this build keeps no chip trace; nothing written\n");
}

// The mixer driving the real YM2612 path: frame sizes, and a key-on that
// sounds only from its own time in the frame on.
TEST_F(Mixer, DrivesTheYm2612PathAtTheEventTimes) {
    audio_mixer_set_fm_ops(ym2612_fm_ops());
    audio_mixer_init(1);  // raw output: no filter tail before the key-on
    uint64_t total = 0;
    for (int f = 1; f <= 3; ++f) {
        uint32_t fm = frame().first;
        EXPECT_TRUE(fm == 888 || fm == 889);
        total += fm;
        EXPECT_EQ(total, uint64_t(f) * 895780 / 1008);
    }
    // Address and data share one time, so the register is selected right before its value arrives.
    // Ports 0 and 1 are the chip's first register bank.
    auto reg = [](uint32_t t, uint8_t r, uint8_t v) {
        audio_event_push(t, 0, r);
        audio_event_push(t, 1, v);
    };
    // Channel 1: algorithm 7 (every operator a carrier), loud and fast.
    reg(0, 0xB0, 0x07);
    reg(0, 0xB4, 0xC0);
    for (uint8_t op : {0, 4, 8, 12}) {
        reg(0, uint8_t(0x30 + op), 0x01);
        reg(0, uint8_t(0x40 + op), 0x00);
        reg(0, uint8_t(0x50 + op), 0x1F);
        reg(0, uint8_t(0x60 + op), 0x00);
        reg(0, uint8_t(0x70 + op), 0x00);
        reg(0, uint8_t(0x80 + op), 0x0F);
    }
    // The high frequency byte goes first: the chip holds it back until the low byte at 0xA0 is
    // written.
    reg(0, 0xA4, 0x22);
    reg(0, 0xA0, 0x69);
    const uint32_t key_on = 500000;
    reg(key_on, 0x28, 0xF0);
    auto [fm, psg] = frame();
    ASSERT_GT(fm, 0u);
    const int16_t *out = audio_shell_sink()->fm;
    // The key-on falls in FM frame 500000 / 1008 = 496, so sound is looked for from 497 on. The
    // clocks carried over from earlier frames can shift this slightly, and the quiet check
    // therefore stops at frame 494.
    const uint32_t first_after = key_on / 1008 + 1;
    // Quiet means equal to the first sample, not zero, so a constant idle level does not matter.
    for (uint32_t i = 0; i + 1 < key_on / 1008; ++i) ASSERT_EQ(out[2 * i], out[0]) << i;
    int loud = 0;
    for (uint32_t i = first_after; i < fm; ++i)
        loud = std::max(loud, std::abs(out[2 * i] - out[0]));
    EXPECT_GT(loud, 1000) << "the key-on sounds after its time";
    audio_mixer_set_fm_ops(nullptr);
}

// Frames of two ascending runs (the Z80 ahead of the 68000 once), of three,
// overlapping in every way, with many equal times: writes apply in time
// order, equal times in push order.
TEST_F(Mixer, RunsOfWritesApplyInTimeOrderEqualTimesInPushOrder) {
    // A fixed seed makes each run of the test build the same lists, so a failing trial can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat after short periods in a generator that wraps at a
        // power of two.
        return (seed >> 8) % bound;
    };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int runs = trial % 5 == 4 ? 3 : 2;
        struct Pushed {
            uint32_t time;
            uint8_t port, value;
        };
        std::vector<Pushed> pushed;
        for (int r = 0; r < runs; ++r) {
            // Every third trial uses runs of 1 to 4 writes, the others up to 160, so short and
            // long lists are both covered.
            const uint32_t length = 1 + next(trial % 3 == 0 ? 4 : 160);
            const uint32_t spread = 1 + next(60);
            std::vector<uint32_t> times;
            // Up to 60 distinct times shared by up to 160 writes force many ties; with a spread of
            // 1 the whole run sits at time 0.
            for (uint32_t i = 0; i < length; ++i) times.push_back(1000 * next(spread));
            std::sort(times.begin(), times.end());
            for (uint32_t t : times) {
                const uint32_t k = uint32_t(pushed.size());
                // Port and value together number the write: the value holds the low 8 bits and the
                // port the ninth. That is unique up to 512 writes, and three runs of 160 make at
                // most 480.
                pushed.push_back({t, uint8_t(k & 256 ? 3 : 1), uint8_t(k)});
            }
        }
        std::vector<Pushed> want = pushed;
        std::stable_sort(want.begin(), want.end(),
                         [](const Pushed &a, const Pushed &b) { return a.time < b.time; });
        for (const Pushed &p : pushed) audio_event_push(p.time, p.port, p.value);
        const uint64_t f0 = mark();
        // Times stay far below the frame's end and the ports carry data only, so the frame empties
        // the queue and the next trial can start without a SetUp.
        frame();
        const auto got = writes_since(f0);
        // Has to stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(std::get<1>(got[i]), want[i].port) << "write " << i;
            ASSERT_EQ(std::get<2>(got[i]), want[i].value) << "write " << i;
        }
    }
}
