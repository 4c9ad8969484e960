// The one-job worker and the persist job: ordering, outcomes kept until
// collected, exceptions reported as 0, equal content skipped, sticky failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "state/recomp_persist.h"
#include "state/recomp_worker.h"

namespace {

// Jobs add to this from the worker's thread while the tests read it from their own, so it is
// atomic. It outlives each test, hence the reset to 0 at the start of every test that counts.
std::atomic<int> s_runs;

void count_job(void *) { s_runs++; }
void throwing_job(void *) { throw std::runtime_error("job failed"); }
// Spins until the test opens the gate, so the busy state can be observed without relying on
// timing. The gate has to exist until the job has been collected.
void gated_job(void *arg) {
    auto *gate = static_cast<std::atomic<bool> *>(arg);
    while (!gate->load()) std::this_thread::yield();
    s_runs++;
}

// Without a handle the job runs on the calling thread, so its count can be read at once. An
// exception still becomes a 0 from the start itself, and joining or destroying null counts as
// success.
TEST(RecompWorker, NullHandleRunsTheJobBeforeReturning) {
    s_runs = 0;
    EXPECT_EQ(recomp_worker_start(nullptr, count_job, nullptr), 1);
    EXPECT_EQ(s_runs, 1);
    EXPECT_EQ(recomp_worker_start(nullptr, throwing_job, nullptr), 0);
    EXPECT_EQ(recomp_worker_join(nullptr), 1);
    EXPECT_EQ(recomp_worker_destroy(nullptr), 1);
    EXPECT_EQ(recomp_worker_busy(nullptr), 0);
}

// Being busy ends when the job finishes, not when its outcome is collected. The second start
// collects the gated job first and then runs its own, so the final count is 2.
TEST(RecompWorker, BusyUntilFinishedAndStartsCollectFirst) {
    s_runs = 0;
    recomp_worker *w = recomp_worker_create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(recomp_worker_join(w), 1) << "an empty handle";
    std::atomic<bool> gate{false};
    ASSERT_EQ(recomp_worker_start(w, gated_job, &gate), 1);
    EXPECT_EQ(recomp_worker_busy(w), 1);
    gate = true;
    while (recomp_worker_busy(w)) std::this_thread::yield();
    EXPECT_EQ(s_runs, 1) << "finished, not yet collected";
    ASSERT_EQ(recomp_worker_start(w, count_job, nullptr), 1);
    EXPECT_EQ(recomp_worker_join(w), 1);
    EXPECT_EQ(s_runs, 2);
    EXPECT_EQ(recomp_worker_destroy(w), 1);
}

// No exception leaves the plain interface: the collect that follows a
// throwing job reports 0, and the handle works again afterwards.
TEST(RecompWorker, AThrowingJobIsReportedAsZero) {
    s_runs = 0;
    // Each row collects the failed job in a different way. A start that finds the failure returns
    // 0 and drops its own job, so the same start has to be made again, and that one succeeds.
    struct Row {
        const char *collect;
        int (*after)(recomp_worker *);
    } rows[] = {
        {"start", [](recomp_worker *w) { return recomp_worker_start(w, count_job, nullptr); }},
        {"join", recomp_worker_join},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.collect);
        recomp_worker *w = recomp_worker_create();
        ASSERT_EQ(recomp_worker_start(w, throwing_job, nullptr), 1);
        EXPECT_EQ(row.after(w), 0);
        EXPECT_EQ(recomp_worker_start(w, count_job, nullptr), 1);
        EXPECT_EQ(recomp_worker_join(w), 1);
        EXPECT_EQ(recomp_worker_destroy(w), 1);
    }
    EXPECT_EQ(s_runs, 2) << "one run per row: the start that collected the failure ran nothing";
    // Destroying the handle is the third way to collect: a failure nobody has asked about comes
    // back as 0.
    recomp_worker *w = recomp_worker_create();
    recomp_worker_start(w, throwing_job, nullptr);
    EXPECT_EQ(recomp_worker_destroy(w), 0);
}

// A store that records what it was given, optionally failing or waiting.
struct Store {
    // The members are static because the store callback gets no user pointer. Written is a plain
    // vector filled on the worker's thread, so the tests read it only when no job is running.
    static std::vector<std::string> written;
    static bool fail;
    static std::atomic<bool> hold;
    // The wait comes first, so a held store has neither failed nor recorded anything until it is
    // let go.
    static int fn(const char *, const void *data, size_t length) {
        while (hold.load()) std::this_thread::yield();
        if (fail) return 0;
        written.emplace_back(static_cast<const char *>(data), length);
        return 1;
    }
};
std::vector<std::string> Store::written;
bool Store::fail;
std::atomic<bool> Store::hold;

// Notes what the completion callback receives. The persist job keeps a pointer to this object,
// which therefore has to stay alive until that job is destroyed.
struct Completed {
    std::vector<std::string> seen;
    static void fn(const char *, const void *data, size_t length, void *user) {
        static_cast<Completed *>(user)->seen.emplace_back(static_cast<const char *>(data), length);
    }
};

class RecompPersistTest : public ::testing::Test {
protected:
    // The store's statics keep their values from test to test, so every test starts from an empty
    // record that neither fails nor waits.
    void SetUp() override {
        Store::written.clear();
        Store::fail = false;
        Store::hold = false;
    }
};

// Creation needs a name that is not empty, initial content, a length above 0 and a store; each
// line breaks one of these.
TEST_F(RecompPersistTest, CreationRefusesBadArguments) {
    EXPECT_EQ(recomp_persist_create("x", "ab", 0, Store::fn), nullptr);
    EXPECT_EQ(recomp_persist_create("", "ab", 2, Store::fn), nullptr);
    EXPECT_EQ(recomp_persist_create(nullptr, "ab", 2, Store::fn), nullptr);
    EXPECT_EQ(recomp_persist_create("x", "ab", 2, nullptr), nullptr);
    EXPECT_EQ(recomp_persist_create("x", nullptr, 2, Store::fn), nullptr);
    EXPECT_EQ(recomp_persist_destroy(nullptr), 1);
    EXPECT_EQ(recomp_persist_poll(nullptr), 0);
}

// The content given at creation counts as already stored, so submitting "aa" succeeds without a
// write, and only the forced submit writes it. The completion callback is called for real stores
// alone, which is why its list equals the store's.
TEST_F(RecompPersistTest, EqualContentIsSkippedAndForceStores) {
    Completed done;
    recomp_persist *p = recomp_persist_create("f", "aa", 2, Store::fn);
    recomp_persist_on_completed(p, Completed::fn, &done);
    EXPECT_EQ(recomp_persist_submit(p, "aa"), 1);
    EXPECT_EQ(recomp_persist_wait(p), 1);
    EXPECT_TRUE(Store::written.empty());
    EXPECT_EQ(recomp_persist_submit_force(p, "aa"), 1);
    EXPECT_EQ(recomp_persist_wait(p), 1);
    EXPECT_EQ(Store::written, std::vector<std::string>{"aa"});
    // A second submit while the first runs is refused; afterwards the
    // committed copy equals it and nothing more is stored.
    Store::hold = true;
    // The hold was set before this submit, so the job is sure to be still running when the next
    // line asks again and gets 0.
    EXPECT_EQ(recomp_persist_submit(p, "bb"), 1);
    EXPECT_EQ(recomp_persist_submit(p, "bb"), 0);
    Store::hold = false;
    EXPECT_EQ(recomp_persist_wait(p), 1);
    EXPECT_EQ(recomp_persist_submit(p, "bb"), 1);
    EXPECT_EQ(recomp_persist_wait(p), 1);
    EXPECT_EQ(Store::written, (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(done.seen, (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(recomp_persist_flush(p, "bb"), 1);
    // The flush of "bb" finds equal content and writes nothing; "cc" differs and becomes the third
    // write.
    EXPECT_EQ(recomp_persist_flush(p, "cc"), 1);
    EXPECT_EQ(Store::written.size(), 3u);
    EXPECT_EQ(recomp_persist_destroy(p), 1);
}

TEST_F(RecompPersistTest, AFailedStoreSticks) {
    Completed done;
    recomp_persist *p = recomp_persist_create("f", "aa", 2, Store::fn);
    recomp_persist_on_completed(p, Completed::fn, &done);
    // This is a plain bool that the worker's thread reads, so it may change only while no job is
    // running.
    Store::fail = true;
    recomp_persist_submit_force(p, "bb");
    EXPECT_EQ(recomp_persist_wait(p), 0);
    EXPECT_EQ(recomp_persist_poll(p), 0);
    // -1 means the job has failed for good, as opposed to the 0 that a submit returns while
    // another is running. From here even a forced submit is refused, and destroying the job
    // reports 0.
    EXPECT_EQ(recomp_persist_submit(p, "cc"), -1);
    EXPECT_EQ(recomp_persist_submit_force(p, "cc"), -1);
    EXPECT_EQ(recomp_persist_flush(p, "cc"), 0);
    EXPECT_TRUE(done.seen.empty());
    EXPECT_EQ(recomp_persist_destroy(p), 0);
}

}  // namespace
