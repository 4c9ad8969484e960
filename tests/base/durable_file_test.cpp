/*
 * Exercises file replacement that must be all or nothing: content goes to a temporary beside the
 * target and takes its name at commit, so a reader sees the old bytes or the new ones. The fixture
 * gives each test an empty folder, and many tests end by listing it, because a leftover temporary
 * shows up as an extra name. Failures are forced by bad arguments, a switch for fsync, a file size
 * limit, SIGKILL and targets of the wrong kind. Tests that kill a process or change its limits do
 * so in a forked child and learn the outcome from its wait status.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/durable_file.h"

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tvxq_atomic_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char *name) const { return dir_ + "/" + name; }
    // A missing file reads as an empty string, the same as an empty one, so a test that must tell
    // them apart asks fs::exists. The file is opened once per call, so a rename during the read
    // does not mix two files.
    static std::string slurp(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The content one writer stores: size bytes, all the same.
    static bool whole_of_one_writer(const std::string &seen, size_t size) {
        // The size is compared first, so a short or empty read fails before seen[0] is used. With
        // size 4, bbbb passes, while bbcc and bbb fail.
        return seen.size() == size && seen.find_first_not_of(seen[0]) == std::string::npos;
    }
    static void put(const std::string &p, const std::string &text) {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file when
        // put returns.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Every name in the folder: a failed operation must leave no temporary.
    size_t entries() const {
        size_t n = 0;
        for (auto &e : fs::directory_iterator(dir_)) (void)e, ++n;
        return n;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto &e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Runs body in a child process and returns its exit status (-1 when it
    // did not exit normally).
    static int in_child(const std::function<int()> &body) {
        pid_t pid = fork();
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // runner, which would otherwise run or be written twice. Checks made in the child would
        // not reach the parent's results, so body returns a number instead.
        if (pid == 0) _exit(body());
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string dir_;
};

TEST_F(AtomicFile, StoreReplacesWholeContent) {
    put(path("a.srm"), "old content that is longer");
    ASSERT_EQ(recomp_atomic_file_store(path("a.srm").c_str(), "new", 3), 1);
    EXPECT_EQ(slurp(path("a.srm")), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, EmptyStoreWithNullDataMakesEmptyFile) {
    ASSERT_EQ(recomp_atomic_file_store(path("e").c_str(), nullptr, 0), 1);
    EXPECT_TRUE(fs::exists(path("e")));
    EXPECT_EQ(fs::file_size(path("e")), 0u);
    EXPECT_EQ(recomp_atomic_file_store(path("e").c_str(), nullptr, 5), 0);
}

TEST_F(AtomicFile, RelativePathResolvesAgainstWorkingDirectory) {
    std::string cwd = fs::current_path();
    fs::current_path(dir_);
    int ok = recomp_atomic_file_store("game.srm", "x", 1);
    // The working directory belongs to the whole process, so it is put back before the assertion
    // that may leave the test.
    fs::current_path(cwd);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(slurp(path("game.srm")), "x");
}

TEST_F(AtomicFile, WritingPastDeclaredSizePoisonsHandle) {
    put(path("t"), "keep");
    // The size is declared up front. Three bytes are accepted; the fourth is refused, and from
    // then on flush and commit fail as well, though the first three were in order. After the
    // failed commit the temporary is gone.
    recomp_atomic_file *f = recomp_atomic_file_begin(path("t").c_str(), 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(entries(), 2u);  // target and temporary
    EXPECT_EQ(recomp_atomic_file_write(f, "abc", 3), 1);
    EXPECT_EQ(recomp_atomic_file_write(f, "d", 1), 0);
    EXPECT_EQ(recomp_atomic_file_flush(f), 0);
    EXPECT_EQ(recomp_atomic_file_commit(f), 0);
    EXPECT_EQ(slurp(path("t")), "keep");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, FailedFsyncKeepsPreviousContent) {
    put(path("s"), "previous");
    g_atomic_file_fail_fsync = 1;
    EXPECT_EQ(recomp_atomic_file_store(path("s").c_str(), "next", 4), 0);
    EXPECT_EQ(slurp(path("s")), "previous");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, CreateAndExclusiveNeverOverwrite) {
    put(path("c"), "existing");
    EXPECT_EQ(recomp_atomic_file_create(path("c").c_str(), "zz", 2), 0);
    EXPECT_EQ(recomp_file_create_exclusive(path("c").c_str(), "zz", 2), 0);
    EXPECT_EQ(slurp(path("c")), "existing");
    EXPECT_EQ(entries(), 1u);

    EXPECT_EQ(recomp_atomic_file_create(path("n1").c_str(), "one", 3), 1);
    EXPECT_EQ(recomp_file_create_exclusive(path("n2").c_str(), "two", 3), 1);
    EXPECT_EQ(slurp(path("n1")), "one");
    EXPECT_EQ(slurp(path("n2")), "two");
}

TEST_F(AtomicFile, StreamingAbortLeavesTargetAlone) {
    recomp_atomic_file *f = recomp_atomic_file_begin_create(path("s2").c_str(), 10);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(recomp_atomic_file_write(f, "12345", 5), 1);
    recomp_atomic_file_abort(f);
    EXPECT_FALSE(fs::exists(path("s2")));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(AtomicFile, RefusesMissingFolderAndEmptyPathNamingThePath) {
    std::string missing = path("no/such/x");
    EXPECT_EQ(recomp_atomic_file_store(missing.c_str(), "a", 1), 0);
    // Copied, because later calls change the message: after the successful store at the end it is
    // empty.
    std::string why = recomp_atomic_file_last_error();
    EXPECT_NE(why.find(missing), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(ENOENT)), std::string::npos) << why;
    EXPECT_EQ(recomp_atomic_file_begin("", 1), nullptr);
    EXPECT_EQ(recomp_atomic_file_begin(nullptr, 1), nullptr);
    EXPECT_EQ(recomp_atomic_file_commit(nullptr), 0);
    EXPECT_EQ(recomp_atomic_file_store(path("ok").c_str(), "a", 1), 1);
    EXPECT_STREQ(recomp_atomic_file_last_error(), "");
}

TEST_F(AtomicFile, StoreWithWriterCollectsTheStreamOrKeepsTheOldFile) {
    put(path("w.ini"), "old\n");
    auto good = [](FILE *f, void *) { return std::fprintf(f, "[a]\nb = %d\n", 7) > 0 ? 1 : 0; };
    // The comma drops the result of fputs and returns 0, the writer's sign of failure, after part
    // of the text has already gone to the stream. This writer runs first, while the old content is
    // still there to be kept.
    auto bad = [](FILE *f, void *) { return std::fputs("half", f), 0; };
    EXPECT_EQ(recomp_atomic_file_store_with(path("w.ini").c_str(), bad, nullptr), 0);
    EXPECT_EQ(slurp(path("w.ini")), "old\n");
    EXPECT_EQ(recomp_atomic_file_store_with(path("w.ini").c_str(), good, nullptr), 1);
    EXPECT_EQ(slurp(path("w.ini")), "[a]\nb = 7\n");
    EXPECT_EQ(entries(), 1u);
}

// Writers in several threads replace one file while a reader checks that it
// only ever sees one writer's whole content.
TEST_F(AtomicFile, ConcurrentWritersNeverTearTheFile) {
    const std::string target = path("shared.srm");
    constexpr size_t kSize = 64 * 1024;
    // The first content must satisfy the reader too, as it may look before any writer has
    // finished.
    put(target, std::string(kSize, 'a'));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, torn{0};
    std::vector<std::thread> writers;
    for (char c : {'b', 'c', 'd', 'e'})
        writers.emplace_back([&, c] {
            const std::string text(kSize, c);
            for (int i = 0; i < 60; ++i)
                if (!recomp_atomic_file_store(target.c_str(), text.data(), text.size())) ++failures;
        });
    std::thread reader([&] {
        while (!done) {
            if (!whole_of_one_writer(slurp(target), kSize)) ++torn;
        }
    });
    for (auto &w : writers) w.join();
    // Set after the writers have ended, so the reader keeps checking for as long as they store.
    done = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.srm"});
}

// The same between processes, each writing through its own handles.
TEST_F(AtomicFile, ConcurrentProcessesNeverTearTheFile) {
    const std::string target = path("shared.ini");
    constexpr size_t kSize = 32 * 1024;
    put(target, std::string(kSize, 'a'));
    std::vector<pid_t> children;
    for (char c : {'x', 'y', 'z'}) {
        pid_t pid = fork();
        if (pid == 0) {
            const std::string text(kSize, c);
            int failed = 0;
            for (int i = 0; i < 50; ++i)
                failed += !recomp_atomic_file_store(target.c_str(), text.data(), text.size());
            // An exit status keeps 8 bits, so the count is reduced to 0 or 1 instead of being
            // passed on.
            _exit(failed ? 1 : 0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        if (!whole_of_one_writer(slurp(target), kSize)) ++torn;
    }
    // Every child is reaped before the folder is listed, or a temporary still in use could be
    // counted as left over.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.ini"});
}

// A writer killed in the middle leaves the old file whole and a stray
// temporary; the next write of the same target removes the stray.
TEST_F(AtomicFile, KilledWriterLeavesOldFileAndItsTemporaryGoesAtTheNextWrite) {
    const std::string target = path("game.srm");
    put(target, "old battery");
    // Cleanup has to match the target's name and the full form of the suffix: the first name has
    // another target, the second the right target but a different tail. Both must survive.
    put(path("other.srm.tmp-1-0x10-0"), "another target's temporary");
    put(path("game.srm.tmp-notours"), "not a temporary of this module");
    // The pipe tells the parent that the child has flushed its part, so the kill cannot come
    // before the temporary exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        recomp_atomic_file *f = recomp_atomic_file_begin(target.c_str(), 1 << 20);
        if (!f || !recomp_atomic_file_write(f, "half of the new", 15) ||
            !recomp_atomic_file_flush(f))
            _exit(1);
        char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(1);
        // The child waits here for SIGKILL, which cannot be caught, so none of its own cleanup
        // runs.
        for (;;) pause();
    }
    ASSERT_GT(pid, 0);
    // With the parent's write end closed, read returns 0 if the child exits early; otherwise it
    // would wait for ever.
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(slurp(target), "old battery");
    EXPECT_EQ(entries(), 4u);  // target, the stray and the two unrelated names

    // A live handle's temporary survives the next write beside it.
    recomp_atomic_file *live = recomp_atomic_file_begin(target.c_str(), 4);
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(recomp_atomic_file_write(live, "live", 4), 1);
    EXPECT_EQ(recomp_atomic_file_store(target.c_str(), "new battery", 11), 1);
    EXPECT_EQ(slurp(target), "new battery");
    EXPECT_EQ(entries(), 4u);  // target, the live temporary, the two unrelated
    // The live handle commits last, so its content wins over the store made in between. Its
    // temporary becomes the target, which brings the folder from four names to three.
    EXPECT_EQ(recomp_atomic_file_commit(live), 1);
    EXPECT_EQ(slurp(target), "live");
    EXPECT_EQ(names(), (std::vector<std::string>{"game.srm", "game.srm.tmp-notours",
                                                 "other.srm.tmp-1-0x10-0"}));
}

// A full disk, as a file size limit: every mode fails, names the file and
// the reason, and leaves the previous file (or none) behind.
TEST_F(AtomicFile, FullDiskFailsAndKeepsPreviousFile) {
    put(path("full.srm"), "previous");
    // Run in a child, because the signal setting and the limit hold for the whole process, and a
    // lowered hard limit cannot be raised again without privilege. The numbers 10 to 15 tell which
    // step went wrong.
    int status = in_child([this] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process. The 64 KiB of content is well past the limit of 4096 bytes.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        const std::string big(64 * 1024, 'n');
        if (recomp_atomic_file_store(path("full.srm").c_str(), big.data(), big.size())) return 11;
        std::string why = recomp_atomic_file_last_error();
        if (why.find(path("full.srm")) == std::string::npos) return 12;
        if (why.find(std::strerror(EFBIG)) == std::string::npos) return 13;
        if (recomp_atomic_file_create(path("new.srm").c_str(), big.data(), big.size())) return 14;
        if (recomp_file_create_exclusive(path("excl.srm").c_str(), big.data(), big.size()))
            return 15;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(path("full.srm")), "previous");
    EXPECT_EQ(names(), std::vector<std::string>{"full.srm"});
}

// Under a file size limit with the signal at its default, a store does not
// end the process: the writer sees EFBIG, names it and removes its temporary.
TEST_F(AtomicFile, AFileSizeLimitFailsTheStoreInsteadOfKillingTheProcess) {
    put(path("limit.srm"), "previous");
    int status = in_child([this] {
        // By default this signal ends the process, which in_child would report as -1. A status of
        // 0 therefore means that both calls returned, each with a failure, and that the message
        // gave the reason.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        const std::string big(64 * 1024, 'n');
        if (recomp_atomic_file_store(path("limit.srm").c_str(), big.data(), big.size())) return 11;
        std::string why = recomp_atomic_file_last_error();
        if (why.find(std::strerror(EFBIG)) == std::string::npos) return 12;
        if (recomp_file_create_exclusive(path("excl.srm").c_str(), big.data(), big.size()))
            return 13;
        return 0;
    });
    EXPECT_EQ(status, 0) << "-1: ended by a signal";
    EXPECT_EQ(slurp(path("limit.srm")), "previous");
    EXPECT_EQ(names(), std::vector<std::string>{"limit.srm"});
}

}  // namespace

// A target that is there and is not a regular file stays what it is: a
// rename over a device, FIFO, socket or folder (or a link to one) would put
// a file in its place. Every mode refuses it, naming the path and the kind.
TEST_F(AtomicFile, ATargetThatIsNotARegularFileIsLeftUntouched) {
    const std::string fifo = path("fifo"), folder = path("folder"), device = path("device");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The entry is a link, yet the expected kind is a device: the target is judged by what the
    // link leads to.
    fs::create_symlink("/dev/null", device);
    struct Case {
        std::string path;
        const char *kind;
    };
    for (const Case &c : {Case{fifo, "is a FIFO, not a regular file"},
                          Case{folder, "is a folder, not a regular file"},
                          Case{device, "is a device, not a regular file"}}) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> before = names();
        EXPECT_EQ(recomp_atomic_file_store(c.path.c_str(), "a", 1), 0);
        const std::string why = recomp_atomic_file_last_error();
        EXPECT_EQ(why, c.path + " " + c.kind + "; left untouched");
        EXPECT_EQ(recomp_atomic_file_create(c.path.c_str(), "a", 1), 0);
        EXPECT_EQ(recomp_atomic_file_begin(c.path.c_str(), 1), nullptr);
        EXPECT_EQ(names(), before);  // no temporary left, nothing replaced
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(device));
    EXPECT_EQ(fs::read_symlink(device), "/dev/null");
}
