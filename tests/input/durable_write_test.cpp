#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "input/binds/input_file.h"
#include "input/binds/launcher_ini.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

class DurableWrite : public input_test::StoreTest {};

TEST_F(DurableWrite, ReplacesWholeFileAndLeavesNoTemporary) {
    std::string p = path("a.ini");
    spit(p, "old contents that are longer than the new ones\n");
    EXPECT_EQ(input_file_write_atomic(p.c_str(), std::string("new\n")), 1);
    EXPECT_EQ(slurp(p), "new\n");
    std::vector<std::string> names;
    DIR *d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    EXPECT_EQ(names, std::vector<std::string>{"a.ini"});
}

TEST_F(DurableWrite, FailedWriteKeepsPreviousFileAndSaysSo) {
    std::string p = path("a.ini");
    spit(p, "precious\n");
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_file_write_atomic(p.c_str(), std::string("new\n")), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("previous file retained"), std::string::npos) << err;
    EXPECT_EQ(slurp(p), "precious\n");
}

TEST_F(DurableWrite, UnwritableFolderIsReported) {
    std::string p = path("no/such/folder/a.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_file_write_atomic(p.c_str(), std::string("x")), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Keybinds]"), std::string::npos);
}

TEST(LineSplit, CrLfFinalNewlineAndKeyPairs) {
    EXPECT_EQ(input_split_lines("a\r\nb\n\nc").size(), 4u);
    EXPECT_EQ(input_split_lines("a\nb\n").size(), 2u);
    EXPECT_EQ(input_split_lines("a\r\n")[0], "a");
    EXPECT_TRUE(input_split_lines("").empty());
    // Lines written back read as they were read, stray carriage returns and all.
    for (const char *t : {"[KeyMap\r\r\n\nReset = X\r\r", "a\r\r\r\nb\r\n", "a\rb\r\n"}) {
        std::vector<std::string> lines = input_split_lines(t);
        EXPECT_EQ(input_split_lines(input_join_lines(lines)), lines) << t;
    }
    EXPECT_EQ(input_split_lines("[KeyMap\r\r\n")[0], "[KeyMap");
    struct Case {
        const char *v, *first, *second;
    } cases[] = {
        {"A", "A", ""},
        {"A, B", "A", "B"},
        {",", ",", ""},
        {",, B", ",", "B"},
        {"A, ,", "A", ","},
        {",, ,", ",", ","},
        {"None, ,", "None", ","},
        {"  Left Shift ,X ", "Left Shift", "X"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        std::string f, s;
        input_split_key_pair(c.v, &f, &s);
        EXPECT_EQ(f, c.first) << c.v;
        EXPECT_EQ(s, c.second) << c.v;
    }
}

// Every binding store reads a header the same way: up to the first ']', or
// the rest of the line when the header is left open.
TEST(LineSplit, SectionHeaderNames) {
    struct Case {
        const char *line;
        size_t open;
        const char *name;
    } cases[] = {
        {"[KeyMap]", 0, "KeyMap"},
        {"[player1] # note", 0, "player1"},
        {"[mapping.00ff", 0, "mapping.00ff"},
        {"[]", 0, ""},
        {"[", 0, ""},
        {"[a]b]", 0, "a"},
        {"  [Controller.x] ", 2, "Controller.x"},
        {"\t[open", 1, "open"},
    };
    for (const Case &c : cases) EXPECT_EQ(input_section_name(c.line, c.open), c.name) << c.line;
}

// The readers' own trim takes blanks off the front and blanks, CRs and LFs off
// the end; an entry line names exactly its key, in its letter case.
TEST(LineSplit, BlanksAndEntryLines) {
    struct Strip {
        const char *in, *out;
    } strips[] = {
        {" \t a b \t\r", "a b"}, {"\r x", "\r x"}, {"x\r\n", "x"}, {" \t ", ""}, {"", ""},
    };
    for (const Strip &c : strips) EXPECT_EQ(input_strip_blanks(c.in), c.out) << c.in;
    EXPECT_EQ(input_skip_blanks(" \tx"), 2u);
    EXPECT_EQ(input_skip_blanks("a  b", 1), 3u);
    EXPECT_EQ(input_skip_blanks("  "), 2u);
    struct Entry {
        const char *line, *key;
        bool is;
    } entries[] = {
        {"key.a = 1", "key.a", true},  {"  key.a\t=x", "key.a", true},
        {"key.a=", "key.a", true},     {"key.ab = 1", "key.a", false},
        {"key.a", "key.a", false},     {"# key.a = 1", "key.a", false},
        {"Key.a = 1", "key.a", false}, {"key.a : 1", "key.a", false},
    };
    for (const Entry &c : entries) EXPECT_EQ(input_is_entry_line(c.line, c.key), c.is) << c.line;
}

}  // namespace

namespace {

class UnreadableTarget : public input_test::StoreTest {};

// A target that is there but cannot be read (here a folder, since the tests
// may run as root) is never replaced by a rewrite that did not see it.
TEST_F(UnreadableTarget, InPlaceRewritersRefuse) {
    std::string p = path("settings.ini");
    ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
    std::string text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_file_read_for_rewrite(p.c_str(), &text), -1);
    EXPECT_EQ(input_file_read_for_rewrite(path("missing.ini").c_str(), &text), 0);
    EXPECT_EQ(launcher_ini_kv_write(p.c_str(), "KeyMap", "Reset", "X"), 0);
    gen_binds_ready(p.c_str());
    EXPECT_EQ(gen_write_player(p.c_str(), 0), 0);
    EXPECT_EQ(gb_write_prefs(p.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not rewritten"), std::string::npos) << err;
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A FIFO given as a binding file is refused at once by the readers and the
// rewriters alike (an open for reading would block until a writer came).
TEST_F(UnreadableTarget, AFifoIsRefusedWithoutBlocking) {
    std::string p = path("keybinds.ini");
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    std::string text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_file_read_whole(p.c_str(), &text), 0);
    EXPECT_EQ(input_file_read_for_rewrite(p.c_str(), &text), -1);
    EXPECT_EQ(launcher_ini_kv_write(p.c_str(), "KeyMap", "Reset", "X"), 0);
    gen_binds_ready(p.c_str());
    EXPECT_EQ(gen_write_player(p.c_str(), 0), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Keybinds] cannot read " + p + ": not a regular file; not rewritten"),
              std::string::npos)
        << err;
    struct stat st;
    ASSERT_EQ(lstat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
