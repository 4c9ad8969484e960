// Faults under the state and battery RAM writers: a writer killed mid-save,
// a full disk, a failing fsync or rename. Each leaves the previous file
// intact, reports no success, and no temporary survives the next write.
// rename and fsync are wrapped at link time (-Wl,--wrap).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/durable_file.h"
#include "runtime_fixture.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state/place_key.h"
#include "state_files.h"
#include "state_fixture.h"

namespace fs = std::filesystem;
using namespace state_test;

namespace {
int s_fail_rename;
bool s_kill_in_fsync;
}  // namespace

extern "C" {
int __real_rename(const char *from, const char *to);
int __real_fsync(int fd);
int __wrap_rename(const char *from, const char *to) {
    if (s_fail_rename > 0) {
        --s_fail_rename;
        errno = EIO;
        return -1;
    }
    return __real_rename(from, to);
}
int __wrap_fsync(int fd) {
    if (s_kill_in_fsync) raise(SIGKILL);
    return __real_fsync(fd);
}
}

namespace {

class FaultTest : public StateMachineTest {
protected:
    TempDir dir;
    std::string target;
    std::vector<uint8_t> old_file;
    void SetUp() override {
        StateMachineTest::SetUp();
        local_states_links_reset_defaults();
        genesis_local_states_configure(dir.path.c_str(), 0, 60, 6);
        start_game(4);
        target = dir.path + "/native_save_1.bin";
        ASSERT_EQ(runner_save_state_file(target.c_str()), 1);
        old_file = read_file(target);
        for (int i = 0; i < 3; ++i) step();  // the next save differs
    }
    void TearDown() override {
        s_fail_rename = 0;
        g_atomic_file_fail_fsync = 0;
        genesis_local_states_shutdown();
        StateMachineTest::TearDown();
    }
    // Runs body in a child process; returns its exit status, or -signal.
    static int in_child(void (*body)(const std::string &), const std::string &arg) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            body(arg);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }
    void expect_old_file_intact() {
        EXPECT_EQ(read_file(target), old_file);
        EXPECT_TRUE(dir.temporaries().empty()) << dir.temporaries().front();
    }
};

TEST_F(FaultTest, AWriterKilledMidSaveLeavesTheOldFile) {
    const int status = in_child(
        [](const std::string &path) {
            s_kill_in_fsync = true;
            runner_save_state_file(path.c_str());
        },
        target);
    EXPECT_EQ(status, -SIGKILL);
    EXPECT_EQ(read_file(target), old_file);
    EXPECT_FALSE(dir.temporaries().empty()) << "the killed writer's temporary";
    // The next save of the same target removes the stray temporary.
    ASSERT_EQ(runner_save_state_file(target.c_str()), 1);
    EXPECT_TRUE(dir.temporaries().empty());
    EXPECT_NE(read_file(target), old_file);
}

// A full disk: the save fails, says so, never says saved.
TEST_F(FaultTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    const int status = in_child(
        [](const std::string &path) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            testing::internal::CaptureStderr();
            const int ok = runner_save_state_file(path.c_str());
            const std::string err = testing::internal::GetCapturedStderr();
            const bool said_saved = err.find("[SAVE] saved") != std::string::npos;
            const bool said_failed =
                err.find("[SAVE] failed while writing " + path) != std::string::npos;
            _exit(ok ? 1 : said_saved ? 2 : said_failed ? 0 : 3);
        },
        target);
    EXPECT_EQ(status, 0);
    expect_old_file_intact();
}

// A disk that takes the new place (93 KB) but not the new state (157 KB):
// the save fails, and the old state keeps its own place; the new place,
// written first, goes again.
TEST_F(FaultTest, ASaveCutBetweenPlaceAndStateKeepsTheOldPair) {
    const std::string old_place = place_of(target);
    const bool places = std::filesystem::exists(old_place);
    const std::vector<uint8_t> old_place_bytes =
        places ? read_file(old_place) : std::vector<uint8_t>{};
    const int status = in_child(
        [](const std::string &path) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{120 * 1024, 120 * 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            testing::internal::CaptureStderr();
            const int ok = runner_save_state_file(path.c_str());
            const std::string err = testing::internal::GetCapturedStderr();
            _exit(ok                                                                     ? 1
                  : err.find("[SAVE] failed while writing " + path) != std::string::npos ? 0
                                                                                         : 3);
        },
        target);
    EXPECT_EQ(status, 0);
    expect_old_file_intact();
    if (places) {
        EXPECT_EQ(read_file(old_place), old_place_bytes);
    }
    int others = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path))
        if (e.path().extension() == ".place" && e.path().string() != old_place) ++others;
    EXPECT_EQ(others, 0) << "the new place went with the failed save";
}

TEST_F(FaultTest, FailingFsyncOrRenameKeepsTheOldFile) {
    // The state's own commit is the one that fails: with the folder's key
    // refused no place is written before it.
    std::error_code ec;  // a sanitizer build made no key
    std::filesystem::permissions(dir.path + "/" + kPlaceKeyName,
                                 std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add, ec);
    local_states_set_dir("");  // the key is read again
    local_states_set_dir(dir.path.c_str());
    struct Row {
        const char *what;
        int *counter;
    } rows[] = {{"fsync", &g_atomic_file_fail_fsync}, {"rename", &s_fail_rename}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        *row.counter = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_save_state_file(target.c_str()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("[SAVE] saved"), std::string::npos);
        EXPECT_NE(err.find("[SAVE] failed while writing"), std::string::npos);
        expect_old_file_intact();
        *row.counter = 0;
    }
}

TEST_F(FaultTest, BatteryRamStoresSurviveTheSameFaults) {
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_size = 0x4000;
    runner_sram_reset();
    ASSERT_EQ(runner_sram_init_and_load("/roms/game.bin", dir.path.c_str()), 1);
    target = dir.path + "/game.srm";
    g_machine.bus.sram[1] = 1;
    ASSERT_EQ(runner_sram_flush(), 1);
    old_file = read_file(target);
    g_machine.bus.sram[1] = 2;
    struct Row {
        const char *what;
        int *counter;
    } rows[] = {{"fsync", &g_atomic_file_fail_fsync}, {"rename", &s_fail_rename}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        *row.counter = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_sram_flush(), 0);
        testing::internal::GetCapturedStderr();
        expect_old_file_intact();
        *row.counter = 0;
    }
    const int status = in_child(
        [](const std::string &) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &lim);
            _exit(runner_sram_flush() ? 1 : 0);
        },
        target);
    EXPECT_EQ(status, 0);
    expect_old_file_intact();
    EXPECT_EQ(in_child(
                  [](const std::string &) {
                      s_kill_in_fsync = true;
                      runner_sram_flush();
                  },
                  target),
              -SIGKILL);
    EXPECT_EQ(read_file(target), old_file);
    ASSERT_EQ(runner_sram_flush(), 1);
    EXPECT_TRUE(dir.temporaries().empty());
    EXPECT_EQ(read_file(target)[1], 2);
    runner_sram_reset();
}

// The exclusive create removes its partly written target when a write fails.
TEST_F(FaultTest, ExclusiveCreateRemovesAPartlyWrittenTarget) {
    const std::string fresh = dir.path + "/fresh.bin";
    const int status = in_child(
        [](const std::string &path) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &lim);
            std::vector<uint8_t> big(64 * 1024, 1);
            _exit(recomp_file_create_exclusive(path.c_str(), big.data(), big.size()) ? 1 : 0);
        },
        fresh);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(dir.temporaries().empty());
}

}  // namespace
