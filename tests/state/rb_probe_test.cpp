// The determinism probe and the rollback self-test on a running machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "state/rb_probe.h"
#include "state_files.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

class RbProbeTest : public StateMachineTest {
protected:
    void TearDown() override {
        unsetenv("GENESIS_RB_PROBE");
        unsetenv("GENESIS_RB_SELFTEST");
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
    } rows[] = {{"1", 1, 1, 1}, {"10:100", 10, 9, 1}, {"100:0", 100, 1, 1}, {"0", 0, 8, 0},
                {"", 0, 8, 0}, {"12", 12, 8, 1}};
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

}  // namespace
