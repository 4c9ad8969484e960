// Installation and take-down of the console capture, each in a child process
// so the test runner's own descriptors stay untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/console_capture.h"
#include "app/crash_report.h"
#include "test_util.h"

namespace {

// Runs body in a child whose stdout and stderr go to files; returns the
// child's exit status.
template <typename F>
int in_child(const std::string &out, const std::string &err, F body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsoleCaptureInstall, BytesPassUnchangedAndTheHistoryKeepsStampedLines) {
    app_test::TempDir dir;
    std::string out = dir.file("out"), err = dir.file("err");
    int rc = in_child(out, err, [] {
        setenv("HOME", "/home/tester", 1);
        unsetenv("GENESIS_CONSOLE_CAPTURE");
        if (!console_capture_install()) return 10;
        if (crash_report_pre_exit_hook == crash_report_no_pre_exit) return 11;
        std::printf("out line /home/tester/a\n");
        std::fprintf(stderr, "err line\n");
        std::fflush(stdout);
        console_capture_shutdown();
        if (console_capture_active()) return 12;
        std::printf("after\n");
        std::fflush(stdout);
        static char hist[4096];
        size_t n = console_capture_history(hist, sizeof hist - 1);
        hist[n] = 0;
        if (!std::strstr(hist, "] out line <home>/a\n")) return 13;
        if (!std::strstr(hist, "] err line\n")) return 14;
        if (std::strstr(hist, "after")) return 15;  // taken down: straight to the file
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app_test::read_text(out), "out line /home/tester/a\nafter\n");
    EXPECT_EQ(app_test::read_text(err), "err line\n");
}

// A descriptor of the pipe still open elsewhere (here a child that writes a
// line late) keeps the take-down waiting until the stream ends; the line
// is then in the history, and the wait ends with the stream, not on a tick.
TEST(ConsoleCaptureInstall, TakeDownWaitsForTheStreamsToEnd) {
    app_test::TempDir dir;
    int rc = in_child(dir.file("out"), dir.file("err"), [] {
        unsetenv("GENESIS_CONSOLE_CAPTURE");
        console_capture_history_clear();
        if (!console_capture_install()) return 10;
        pid_t late = fork();
        if (late == 0) {
            usleep(150000);
            static const char k_line[] = "late line\n";
            if (write(1, k_line, sizeof k_line - 1) < 0) _exit(1);
            _exit(0);
        }
        if (late < 0) return 11;
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        console_capture_shutdown();
        clock_gettime(CLOCK_MONOTONIC, &b);
        waitpid(late, nullptr, 0);
        double ms = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
        static char hist[4096];
        size_t n = console_capture_history(hist, sizeof hist - 1);
        hist[n] = 0;
        if (!std::strstr(hist, "] late line\n")) return 12;
        if (ms < 100 || ms > 900) return 13;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app_test::read_text(dir.file("out")), "late line\n");
}

TEST(ConsoleCaptureInstall, SwitchedOffByTheEnvironment) {
    app_test::TempDir dir;
    int rc = in_child(dir.file("out"), dir.file("err"), [] {
        setenv("GENESIS_CONSOLE_CAPTURE", "0", 1);
        console_capture_history_clear();  // lines fed by other tests of this process
        if (console_capture_install()) return 10;
        if (crash_report_pre_exit_hook != crash_report_no_pre_exit) return 11;
        std::printf("plain\n");
        std::fflush(stdout);
        return console_capture_history_total() == 0 ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app_test::read_text(dir.file("out")), "plain\n");
}

TEST(ConsoleCaptureInstall, TheCrashHookRestoresTheDescriptorsFirst) {
    app_test::TempDir dir;
    int rc = in_child(dir.file("out"), dir.file("err"), [] {
        unsetenv("GENESIS_CONSOLE_CAPTURE");
        if (!console_capture_install()) return 10;
        crash_report_set_log_path("/nonexistent/dir/last_error.log");
        crash_report_dump_persistent("test stop", 0x123456, 1, 9);
        if (console_capture_active()) return 11;
        std::fprintf(stderr, "direct\n");
        std::fflush(stderr);
        return 0;
    });
    EXPECT_EQ(rc, 0);
    std::string err = app_test::read_text(dir.file("err"));
    EXPECT_NE(err.find("  CRASH REPORT  frame=9  reason: test stop\n"), std::string::npos);
    EXPECT_EQ(err.substr(err.size() - 7), "direct\n");
}

}  // namespace
