/*
 * Checks that opening and reading by path accept regular files and turn away other kinds with a
 * reason and without blocking. The readers return 1 for content, 0 for a missing file and -1 for a
 * refusal, and the tests rely on that split. Each test works in its own temporary folder, which is
 * removed when the object leaves scope. The private reader adds conditions on links, owner, mode
 * and exact size, and each is tried with a file that breaks it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/file_open.h"

namespace {

struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/tvxq_base_XXXXXX";
        path = mkdtemp(tmpl);
    }
    // Also runs when a failed ASSERT returns from the test early, so the folder goes either way.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const char *name) const { return path + "/" + name; }
    std::string path;
};

// Special files are refused at once, for reading and for writing, with the
// reason; none of these opens may block (a FIFO without a peer would).
TEST(FileOpen, SpecialFilesAreRefusedWithoutBlocking) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char *mode;
        const char *reason;
    };
    const Case cases[] = {
        {fifo, "rb", "is a FIFO"},          {fifo, "wb", "is a FIFO"},
        {fifo, "ab", "is a FIFO"},          {dir.path, "rb", "is a folder"},
        {dir.path, "wb", "is a folder"},    {"/dev/null", "rb", "is a device"},
        {"/dev/null", "wb", "is a device"}, {dir.file("missing"), "rb", "No such file"},
    };
    for (const Case &c : cases) {
        std::string why;
        FILE *f = base_fopen_regular(c.path.c_str(), c.mode, &why);
        EXPECT_EQ(f, nullptr) << c.path << " " << c.mode;
        if (f) std::fclose(f);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
    // Capture starts before the call and the text is fetched right after it, so it holds that one
    // line: prefix, quoted path and reason.
    testing::internal::CaptureStderr();
    EXPECT_EQ(base_fopen_regular_or_say("[tester]", fifo.c_str(), "rb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[tester] cannot open '" + fifo + "': is a FIFO, not a regular file\n");
}

TEST(FileOpen, RegularFilesReadWriteAndAppend) {
    TempDir dir;
    std::string p = dir.file("a.txt");
    FILE *f = base_fopen_regular(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("first line\n", f);
    std::fclose(f);
    f = base_fopen_regular(p.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("second\n", f);
    std::fclose(f);
    std::string text, why;
    EXPECT_EQ(base_read_regular_file(p.c_str(), &text, &why), 1);
    EXPECT_EQ(text, "first line\nsecond\n");
    // Write empties the file only after it proved to be a regular file.
    f = base_fopen_regular(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(base_read_regular_file(p.c_str(), &text), 1);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(base_read_regular_file(dir.file("none").c_str(), &text), 0);
    EXPECT_EQ(base_read_regular_file(dir.path.c_str(), &text, &why), -1);
    EXPECT_NE(why.find("folder"), std::string::npos);
    // The last argument is a size limit: the file holds one byte, so a limit of 0 refuses it.
    EXPECT_EQ(base_read_regular_file(p.c_str(), &text, &why, 0), -1);
    EXPECT_EQ(why, "file too large");
    // Update mode is refused even for a regular file.
    EXPECT_EQ(base_fopen_regular(p.c_str(), "r+"), nullptr);
}

}  // namespace

namespace {

// Private files: only a regular file of this user's, reached without a
// link and closed to everyone else, is read; everything else says why.
TEST(FileOpen, PrivateFilesOnlyWhenOwnAndClosed) {
    TempDir dir;
    const std::string good = dir.file("key");
    FILE *f = base_fopen_regular(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789abcdef", f);
    std::fclose(f);
    // Set by chmod, so the mode does not depend on the umask in force when the file was made.
    ASSERT_EQ(chmod(good.c_str(), 0600), 0);
    std::string out, why;
    EXPECT_EQ(base_read_private_file(good.c_str(), &out, 16, &why), 1) << why;
    EXPECT_EQ(out, "0123456789abcdef");
    EXPECT_EQ(base_read_private_file(dir.file("missing").c_str(), &out, 16, &why), 0);

    const std::string link = dir.file("link"), fifo = dir.file("fifo"), open = dir.file("open");
    // The link leads to a file that passes by itself, and the copy made below differs from it in
    // mode alone, so each refusal can come from one cause.
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::copy_file(good, open);
    ASSERT_EQ(chmod(open.c_str(), 0640), 0);
    struct Case {
        std::string path;
        size_t size;
        const char *reason;
    } cases[] = {
        {link, 16, "is a symbolic link"},     {fifo, 16, "is a FIFO"},
        {dir.path, 16, "is a folder"},        {open, 16, "mode 0640, 0600 is needed"},
        {good, 32, "holds 16 bytes, not 32"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base_read_private_file(c.path.c_str(), &out, c.size, &why), -1) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
        // Bytes from an earlier read must not stay behind and pass for this file's content.
        EXPECT_TRUE(out.empty());
    }
    // Another user's file (only a process that may give files away can
    // make one).
    const std::string foreign = dir.file("foreign");
    // The copy keeps size and mode, so the owner is the one condition it breaks. chown to another
    // user fails without privilege, and the check is then left out.
    std::filesystem::copy_file(good, foreign);
    if (chown(foreign.c_str(), geteuid() + 1, getegid()) == 0) {
        EXPECT_EQ(base_read_private_file(foreign.c_str(), &out, 16, &why), -1);
        EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
    }
}

}  // namespace
