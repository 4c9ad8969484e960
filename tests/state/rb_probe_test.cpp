// The determinism probe and the rollback self-test on a running machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/schedule/fiber.h"
#include "state/local_states.h"
#include "state/rb_probe.h"
#include "state/rb_state.h"
#include "state_files.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

// Static data outside every state section: a restore cannot put it back.
uint64_t s_outside_counter;

class RbProbeTest : public StateMachineTest {
protected:
    void TearDown() override {
        unsetenv("GENESIS_RB_PROBE");
        unsetenv("GENESIS_RB_SELFTEST");
        unsetenv("GENESIS_RB_PROBE_STATICS");
        unsetenv("GENESIS_RB_PROBE_STACKSCAN");
        unsetenv("GENESIS_RB_REWIND_TEST");
        rb_probe_reset();
        StateMachineTest::TearDown();
    }
    static void arm(const char *probe) {
        setenv("GENESIS_RB_PROBE", probe, 1);
        rb_probe_reset();
        testing::internal::CaptureStderr();
        rb_probe_armed();
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(RbProbeTest, SettingsFromTheEnvironment) {
    struct Row {
        const char *value;
        int period, depth, armed;
    } rows[] = {{"1", 1, 1, 1}, {"10:100", 10, 9, 1}, {"100:0", 100, 1, 1},
                {"0", 0, 8, 0}, {"", 0, 8, 0},        {"12", 12, 8, 1}};
    for (const Row &row : rows) {
        arm(row.value);
        EXPECT_EQ(rb_probe_armed(), row.armed) << row.value;
        EXPECT_EQ(rb_probe_counts().period, row.period) << row.value;
        EXPECT_EQ(rb_probe_counts().depth, row.depth) << row.value;
    }
}

// A deterministic machine: every window re-simulates to the same digests.
TEST_F(RbProbeTest, EveryWindowOfADeterministicRunPasses) {
    start_game(1);
    arm("10:4");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i) {
        rb_probe_pre_tick();
        step();
        rb_probe_post_tick(nullptr);
    }
    rb_probe_report();
    const std::string err = testing::internal::GetCapturedStderr();
    const RbProbeCounts c = rb_probe_counts();
    EXPECT_EQ(c.passes, 5u) << err;
    EXPECT_EQ(c.divergences, 0u) << err;
    EXPECT_EQ(c.asymmetric, 0u) << err;
    EXPECT_EQ(count_of(err, " OK\n"), 5);
    EXPECT_NE(err.find("rb_probe: summary passes=5 divergences=0 asymmetric=0 period=10 depth=4"),
              std::string::npos);
}

TEST(RbTiming, CostLineTakesTheMedianThePercentileAndTheLargest) {
    static RbTimingSet set;
    struct Row {
        std::vector<double> samples;
        const char *line;
    } rows[] = {
        {{}, ""},
        {{3.0, 1.0, 2.0}, "rb_probe: cost save   n=3 p50=2.000ms p99=3.000ms max=3.000ms\n"},
        {{0.5}, "rb_probe: cost save   n=1 p50=0.500ms p99=0.500ms max=0.500ms\n"},
    };
    for (const Row &row : rows) {
        set.n = 0;
        for (double v : row.samples) rb_timing_add(&set, v);
        testing::internal::CaptureStderr();
        tset_print("save", &set);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.line);
    }
    // 200 samples 0..199: p50 is index 100, p99 index 198; samples past the
    // capacity are dropped.
    set.n = 0;
    for (int i = 199; i >= 0; --i) rb_timing_add(&set, i);
    testing::internal::CaptureStderr();
    tset_print("resim", &set);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "rb_probe: cost resim  n=200 p50=100.000ms p99=198.000ms max=199.000ms\n");
    set.n = 0;
    for (uint32_t i = 0; i < RbTimingSet::kCapacity + 5; ++i) rb_timing_add(&set, 1.0);
    EXPECT_EQ(set.n, RbTimingSet::kCapacity);
}

TEST_F(RbProbeTest, TheReportCountsEveryTimedStep) {
    start_game(1);
    arm("10:4");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i) {
        rb_probe_pre_tick();
        step();
        rb_probe_post_tick(nullptr);
    }
    rb_probe_report();
    const std::string err = testing::internal::GetCapturedStderr();
    // Five windows: a save and a load each, four re-simulated frames, and a
    // digest at the start, per recorded frame, after the restore and per
    // re-simulated frame.
    for (const char *line : {"rb_probe: cost save   n=5 ", "rb_probe: cost load   n=5 ",
                             "rb_probe: cost digest n=50 ", "rb_probe: cost resim  n=20 "})
        EXPECT_EQ(count_of(err, line), 1) << line << "\n" << err;
    EXPECT_LT(err.find("rb_probe: cost resim"), err.find("rb_probe: snapshot bytes min="));
    EXPECT_LT(err.find("rb_probe: snapshot bytes min="), err.find("rb_probe: summary"));
}

// Static data that changes during a window and is not part of any section is
// listed after the restore, at its own address.
TEST_F(RbProbeTest, StaticsListWhatARestoreLeavesBehind) {
    start_game(1);
    setenv("GENESIS_RB_PROBE_STATICS", "1", 1);
    setenv("GENESIS_RB_PROBE_STACKSCAN", "0", 1);
    setenv("GENESIS_RB_PROBE", "10:2", 1);
    rb_probe_reset();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 13; ++i) {
        rb_probe_pre_tick();
        step();
        s_outside_counter++;
        rb_probe_post_tick(nullptr);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "rb_probe: statics pass=1 data=0x"), 1) << err;
    EXPECT_EQ(count_of(err, "(addresses for nm)\n"), 1);
    EXPECT_EQ(count_of(err, "rb_probe: statics pass=1 not-restored runs="), 1);
    EXPECT_EQ(count_of(err, "rb_probe: stackscan pass"), 0);
    // One of the listed runs covers the counter.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&s_outside_counter);
    bool covered = false;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        void *p = nullptr;
        size_t len = 0;
        char area[8] = {};
        if (std::sscanf(line.c_str(), "rb_probe:   %5c %p +%zu", area, &p, &len) != 3) continue;
        const uintptr_t b = reinterpret_cast<uintptr_t>(p);
        covered |= at >= b && at < b + len;
    }
    EXPECT_TRUE(covered) << err;
}

TEST_F(RbProbeTest, StackScanCountsTheParkedStacksWords) {
    start_game(1);
    setenv("GENESIS_RB_PROBE_STACKSCAN", "1", 1);
    setenv("GENESIS_RB_PROBE", "10:2", 1);
    rb_probe_reset();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 13; ++i) {
        rb_probe_pre_tick();
        step();
        rb_probe_post_tick(nullptr);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("rb_probe: armed period=10 depth=2 statics=0 stackscan=1\n"),
              std::string::npos)
        << err;
    ASSERT_TRUE(game_fiber_exists());
    EXPECT_EQ(count_of(err, "rb_probe: stackscan pass=1 words="), 1) << err;
    EXPECT_EQ(count_of(err, " OK\n"), 1) << "the scan changes nothing: " << err;
}

// The rewind test restores through the strip: far back, near, the newest.
TEST_F(RbProbeTest, RewindTestRestoresThreeHistoryEntries) {
    TempDir dir;
    local_states_links_reset_defaults();
    genesis_local_states_configure(dir.path.c_str(), 1, 60, 6);
    start_game(1);
    setenv("GENESIS_RB_REWIND_TEST", "60", 1);
    setenv("GENESIS_RB_PROBE", "100000", 1);
    rb_probe_reset();
    testing::internal::CaptureStderr();
    std::vector<uint32_t> px(320 * 224, 0x00336699u);
    for (int i = 0; i < 3300; ++i) {
        rb_probe_pre_tick();
        step();
        rb_probe_post_tick(nullptr);
        genesis_local_states_note_frame(px.data(), 320, 320, 224);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    genesis_local_states_shutdown();
    EXPECT_EQ(count_of(err, "rb_probe: rewind test phase="), 3) << err;
    // Phase k selects min(entries - 1, 240 / 30 / 0) + 1 and goes back in time.
    std::istringstream lines(err);
    unsigned phase = 0;
    for (std::string line; std::getline(lines, line);) {
        unsigned p = 0, before = 0, after = 0;
        int selected = 0;
        if (std::sscanf(line.c_str(),
                        "rb_probe: rewind test phase=%u selected=%d before=%u after=%u", &p,
                        &selected, &before, &after) != 4)
            continue;
        EXPECT_EQ(p, phase);
        EXPECT_EQ(line.substr(line.size() - 3), " OK");
        if (phase < 2) {
            EXPECT_GT(selected, 1) << line;
            EXPECT_LT(after, before) << line;
        } else {
            EXPECT_EQ(selected, 1) << line;
        }
        phase++;
    }
}

TEST_F(RbProbeTest, RewindTestNeedsTheProbeAndAHistory) {
    start_game(1);
    setenv("GENESIS_RB_REWIND_TEST", "0", 1);
    rb_probe_reset();
    EXPECT_EQ(rb_probe_armed(), 0) << "the rewind test alone arms nothing";
    rb_probe_pre_tick();  // no history, yet nothing happens
    setenv("GENESIS_RB_PROBE", "100000", 1);
    rb_probe_reset();
    EXPECT_DEATH(rb_probe_pre_tick(), "rb_probe: rewind test open FAIL");
}

TEST_F(RbProbeTest, SelfTestPassesOnASoundBuild) {
    start_game(7);
    testing::internal::CaptureStderr();
    EXPECT_EQ(genesis_rb_selftest(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[rb_selftest] exec     len="), std::string::npos) << err;
    EXPECT_NE(err.find("skipped (no mutable byte: host addresses or empty)"), std::string::npos);
    EXPECT_NE(err.find("[rb_selftest] game     len=0       skipped (empty)"), std::string::npos)
        << err;
    EXPECT_EQ(count_of(err, " FAIL"), 0) << err;
    EXPECT_NE(err.find("[rb_selftest] PASS (0 failure(s))"), std::string::npos);
}

// The checkpoints a recording sees: each id handed out, each id restored.
struct ReplaySpy {
    static inline std::vector<uint64_t> restored;
    static inline uint64_t next;
    static void install() {
        restored.clear();
        next = 0;
        g_rb_replay_links.checkpoint = [] { return ++next; };
        g_rb_replay_links.restored = [](uint64_t id) { restored.push_back(id); };
    }
};

// The self-test's snapshot is the one checkpoint it records, and every load
// it makes (flipped copies included) reports that checkpoint; the blobs it
// takes only to compare hashes are not checkpoints.
TEST_F(RbProbeTest, SelfTestRecordsOneCheckpointAndRestoresUnderIt) {
    start_game(5);
    ReplaySpy::install();
    testing::internal::CaptureStderr();
    EXPECT_EQ(genesis_rb_selftest(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReplaySpy::next, 1u) << err;
    ASSERT_FALSE(ReplaySpy::restored.empty());
    for (uint64_t id : ReplaySpy::restored) EXPECT_EQ(id, 1u);
    rb_replay_links_reset_defaults();
}

// Each probe window's start snapshot is one checkpoint, and the restore at
// the window's end reports it.
TEST_F(RbProbeTest, EachWindowStartIsACheckpointItsRestoreReports) {
    start_game(1);
    arm("10:4");
    ReplaySpy::install();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i) {
        rb_probe_pre_tick();
        step();
        rb_probe_post_tick(nullptr);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReplaySpy::next, 5u);
    EXPECT_EQ(ReplaySpy::restored, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    rb_replay_links_reset_defaults();
}

// Why the self-test flips where it does: the chip image opens with its
// magic, version and size, and the input section's middle byte is a
// six-button flag; the loaders refuse a flip of either, so a flip there
// would report a sound build as failing. The bytes it flips instead load.
TEST_F(RbProbeTest, SelfTestFlipsOnlyBytesEveryValueOfWhichLoads) {
    start_game(5);
    struct Case {
        const char *what;
        RbSaveFn save;
        RbLoadFn load;
        size_t offset;
        int loads;
    } cases[] = {
        {"fm: chip image version", sec_fm_save, sec_fm_load, 8, 0},
        {"fm: first chip register", sec_fm_save, sec_fm_load, 12, 1},
        {"input: six-button flag", sec_input_save, sec_input_load, 12, 0},
        {"input: player 1 pad word", sec_input_save, sec_input_load, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> good(c.save(nullptr, 0));
        ASSERT_EQ(c.save(good.data(), good.size()), good.size());
        std::vector<uint8_t> flipped = good;
        flipped[c.offset] ^= 0x5A;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.load(flipped.data(), flipped.size()), c.loads);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(c.load(good.data(), good.size()), 1);
    }
}

}  // namespace
