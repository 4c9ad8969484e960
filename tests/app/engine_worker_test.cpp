/*
 * Checks the engine's single background worker: the serial path without one, the waiting when it
 * is busy, and its cleanup. Jobs are small functions that either note their number or block until
 * released, so the tests control what is running when. A last test covers the build description
 * and the fingerprint of the executable. The forced CPU count, the release flags and the recorded
 * order are shared, hence the reset around each worker test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/build_info.h"
#include "app/engine_worker.h"
#include "test_util.h"

namespace {

std::vector<int> s_order;
std::mutex s_order_lock;  // job 1 and job 2 may record at the same time
std::atomic<int> s_release{0};
std::atomic<int> s_slow_done{0};

void record(uintptr_t v) {
    std::lock_guard<std::mutex> g(s_order_lock);
    s_order.push_back((int)v);
}
// Keeps the worker busy until s_release is set. s_slow_done is stored last, so a 1 proves that the
// job ran to its end.
void slow(uintptr_t) {
    while (!s_release.load()) SDL_Delay(1);
    s_slow_done.store(1);
}

struct WorkerTest : ::testing::Test {
    void SetUp() override {
        s_order.clear();
        s_release = 0;
        s_slow_done = 0;
    }
    // The forced count is global and would otherwise decide whether later tests get a worker.
    void TearDown() override { genesis_worker_set_cpu_count_for_test(0); }
};

TEST_F(WorkerTest, SingleCpuHasNoWorkerAndRunsSerially) {
    genesis_worker_set_cpu_count_for_test(1);
    EXPECT_EQ(genesis_worker_create(), nullptr);
    EXPECT_EQ(shadow_worker_install(), 0);
    EXPECT_EQ(s_executor, nullptr);
    execute_shadow_jobs(record, 1, record, 2, nullptr);
    // Without a worker both jobs run on the calling thread, job 2 first.
    EXPECT_EQ(s_order, (std::vector<int>{2, 1}));
}

TEST_F(WorkerTest, OnlyJob1WaitsForABusyWorker) {
    genesis_worker_set_cpu_count_for_test(4);
    EngineWorker *w = genesis_worker_create();
    ASSERT_NE(w, nullptr);
    genesis_worker_post(w, slow, 0);
    SDL_Thread *releaser = SDL_CreateThread(
        [](void *) -> int {
            SDL_Delay(20);
            s_release = 1;
            return 0;
        },
        "release", nullptr);
    execute_shadow_jobs(record, 1, nullptr, 0, w);
    // The release comes about 20 ms after the releaser starts, so a call that did not wait for the
    // busy worker would return with 0 here.
    EXPECT_EQ(s_slow_done.load(), 1);
    EXPECT_EQ(s_order, (std::vector<int>{1}));
    SDL_WaitThread(releaser, nullptr);
    execute_shadow_jobs(record, 3, record, 4, w);  // job2 on the worker, both done on return
    // Only the number is checked, since jobs 3 and 4 may record in either order.
    EXPECT_EQ(s_order.size(), 3u);
    // The worker finished slow and job 4; job 1 of each call is not counted.
    EXPECT_EQ(w->completed, 2u);
    genesis_worker_destroy(w);
}

TEST_F(WorkerTest, CleanupWaitsAndReportsOnce) {
    genesis_worker_set_cpu_count_for_test(4);
    ASSERT_EQ(shadow_worker_install(), 1);
    EXPECT_EQ(s_executor, &execute_shadow_jobs);
    genesis_worker_post(s_shadow_worker, slow, 0);
    // The job is released only once the cleanup has begun, so that a slow
    // start of the cleanup (a loaded machine) cannot let it finish first.
    static std::atomic<int> cleanup_started{0};
    // Static, so that the lambda below can use it without a capture, and reset in case the test is
    // repeated in one process.
    cleanup_started = 0;
    SDL_Thread *releaser = SDL_CreateThread(
        [](void *) -> int {
            while (!cleanup_started.load()) SDL_Delay(1);
            SDL_Delay(20);
            s_release = 1;
            return 0;
        },
        "release", nullptr);
    testing::internal::CaptureStderr();
    cleanup_started = 1;
    shadow_worker_cleanup();
    // The second call must print nothing; the exact comparison below would show a second line.
    shadow_worker_cleanup();
    std::string err = testing::internal::GetCapturedStderr();
    SDL_WaitThread(releaser, nullptr);
    EXPECT_EQ(s_slow_done.load(), 1);
    // The count is read before waiting for the running job.
    EXPECT_EQ(err, "[Engine work] mode=shadow completed=0\n");
    EXPECT_EQ(s_shadow_worker, nullptr);
    EXPECT_EQ(s_executor_context, nullptr);
}

TEST(BuildIdentity, DescriptionAndFingerprint) {
    std::string info = genesis_build_info_string();
    EXPECT_EQ(info.rfind("game 0.1.0 git ", 0), 0u);
    EXPECT_NE(info.find("; engine git "), std::string::npos);
    EXPECT_NE(info.find("; release; GENESIS_BUILD_QUALITY_V1|profile=release|"), std::string::npos);
    EXPECT_EQ(info.substr(info.size() - 4), "|END");
    // Hashed on the start-up thread, the fingerprint is the file's.
    genesis_build_exe_fingerprint_start();
    uint32_t fp = genesis_build_exe_fingerprint();
    EXPECT_NE(fp, 0u);
    EXPECT_EQ(genesis_build_exe_fingerprint(), fp);
    char exe[1024];
    // readlink adds no terminating zero, so one byte is kept free for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    EXPECT_EQ(fp, genesis_build_file_fingerprint(exe));

    app_test::TempDir dir;
    std::string a = dir.file("a.bin");
    app_test::write_text(a, "some executable bytes");
    uint32_t before = genesis_build_file_fingerprint(a.c_str());
    EXPECT_EQ(before, genesis_build_file_fingerprint(a.c_str()));
    // Same length, one letter changed: a fingerprint built from the size alone would miss it.
    app_test::write_text(a, "some executable byteS");
    EXPECT_NE(genesis_build_file_fingerprint(a.c_str()), before);
    EXPECT_EQ(genesis_build_file_fingerprint(dir.file("none").c_str()), 0u);
    EXPECT_EQ(fnv1a32("", 0, kFnv32Basis), 0x811C9DC5u);
    // One step by hand: 0x811C9DC5 ^ 0x61 = 0x811C9DA4, times the prime 0x01000193, cut to 32
    // bits.
    EXPECT_EQ(fnv1a32("a", 1, kFnv32Basis), 0xE40C292Cu);
}

}  // namespace
