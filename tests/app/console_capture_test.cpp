/*
 * Feeds the console capture by hand, without installing it, and reads back what it kept. One test
 * checks the redaction of the home folder on single lines; the others push raw chunks into streams
 * 0 and 1 and compare the lines stored in the history. The home folder and the history are shared
 * by the whole process, so each history test sets the one and clears the other before feeding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/console_capture.h"

namespace {

std::string redact(const std::string &line) {
    char out[5000];
    size_t n = console_capture_redact(line.data(), line.size(), out, sizeof out);
    return std::string(out, n);
}

TEST(ConsoleCapture, HomeFolderRedaction) {
    struct Case {
        const char *home, *line, *expected;
    };
    // Either slash direction matches, but the match must end where the folder name ends: a letter,
    // '.', '-' or '_' after it means another folder, while ':' or a non-ASCII byte ends it.
    // Leaving out a final slash, homes of one and three characters are not replaced and one of
    // four is.
    const Case cases[] = {
        {"/home/ab/", "open /home/ab/x.log", "open <home>/x.log"},
        {"/home/ab/", "open \\home\\ab\\x.log", "open <home>\\x.log"},
        {"/home/ab/", "/home/abc stays", "/home/abc stays"},
        {"/home/ab", "at /home/ab", "at <home>"},
        {"/home/ab", "/home/ab.x /home/ab-y /home/ab_z", "/home/ab.x /home/ab-y /home/ab_z"},
        {"/home/ab", "/home/ab\xC3\xA9", "<home>\xC3\xA9"},
        {"/home/ab", "/home/ab:/home/ab", "<home>:<home>"},
        {"/", "/home/ab/x", "/home/ab/x"},
        {"/ab", "/ab/x", "/ab/x"},
        {"abcd", "abcd/x", "<home>/x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        console_capture_set_home(c.home);
        EXPECT_EQ(redact(c.line), c.expected);
    }
    console_capture_set_home(nullptr);
    EXPECT_EQ(redact("/home/ab/x"), "/home/ab/x");
}

std::vector<std::string> history_lines() {
    static char buf[1 << 20];
    size_t n = console_capture_history(buf, sizeof buf);
    std::vector<std::string> lines;
    std::string cur;
    // Text after the last newline is not returned.
    for (size_t i = 0; i < n; i++) {
        if (buf[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += buf[i];
        }
    }
    return lines;
}

// Drops the "[%10.3f] " stamp.
std::string body(const std::string &line) { return line.size() >= 13 ? line.substr(13) : ""; }

TEST(ConsoleCapture, LongLinesSplitAt4096Bytes) {
    console_capture_set_home(nullptr);
    console_capture_history_clear();
    std::string text(10000, 'q');
    console_capture_feed(0, text.data(), 3000);
    console_capture_feed(0, text.data() + 3000, 7000);
    // Before any newline, 10000 bytes give two full lines; the other 10000 - 8192 = 1808 stay
    // pending until one arrives.
    auto lines = history_lines();
    ASSERT_EQ(lines.size(), 2u);
    console_capture_feed(0, "\n", 1);
    lines = history_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(body(lines[0]).size(), 4096u);
    EXPECT_EQ(body(lines[1]).size(), 4096u);
    EXPECT_EQ(body(lines[2]).size(), 1808u);
    EXPECT_EQ(lines[0].substr(0, 1), "[");
    EXPECT_EQ(lines[0].substr(11, 2), "] ");
}

TEST(ConsoleCapture, StreamsKeepSeparateLinesAndCrLfIsDropped) {
    console_capture_set_home("/home/tester");
    console_capture_history_clear();
    console_capture_feed(0, "out one", 7);
    console_capture_feed(1, "err /home/tester/f\r\n", 20);
    console_capture_feed(0, " two\n", 5);
    console_capture_feed(1, "partial", 7);
    console_capture_end_stream(1);
    // Lines are stored in order of completion, so the error line comes before the output line
    // begun earlier.
    auto lines = history_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(body(lines[0]), "err <home>/f");
    EXPECT_EQ(body(lines[1]), "out one two");
    EXPECT_EQ(body(lines[2]), "partial");
}

}  // namespace
