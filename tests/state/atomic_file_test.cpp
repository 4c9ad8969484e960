/*
 * Checks that whole-file writes either replace or create the target completely or leave it as it
 * was. Each test gets a fresh temporary folder, calls the store, create or streaming functions,
 * then inspects the outcome, often counting the folder's entries to catch a leftover temporary. A
 * streaming handle goes from begin through write to either commit or abort, and a failed commit
 * leaves the old content in place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "state/atomic_file.h"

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
    // A file that cannot be opened reads as an empty string, so a test expecting empty content
    // must also check that the file exists.
    static std::string slurp(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string &p, const std::string &text) {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before put returns.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Every name in the folder: a failed operation must leave no temporary.
    size_t entries() const {
        size_t n = 0;
        for (auto &e : fs::directory_iterator(dir_)) (void)e, ++n;
        return n;
    }

    std::string dir_;
};

TEST_F(AtomicFile, StoreReplacesWholeContent) {
    // Longer than the new data, so an overwrite that did not truncate would leave a visible tail.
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
    // The working directory belongs to the whole process, so it is restored before the ASSERT,
    // which could leave the test early.
    fs::current_path(cwd);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(slurp(path("game.srm")), "x");
}

TEST_F(AtomicFile, WritingPastDeclaredSizePoisonsHandle) {
    put(path("t"), "keep");
    recomp_atomic_file *f = recomp_atomic_file_begin(path("t").c_str(), 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(entries(), 2u);  // target and temporary
    EXPECT_EQ(recomp_atomic_file_write(f, "abc", 3), 1);
    // This fourth byte exceeds the declared 3, and the refusal sticks: flush and commit fail too.
    // The failed commit also removes the temporary, so no abort follows.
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

TEST_F(AtomicFile, RefusesMissingFolderAndEmptyPath) {
    EXPECT_EQ(recomp_atomic_file_store(path("no/such/x").c_str(), "a", 1), 0);
    EXPECT_EQ(recomp_atomic_file_begin("", 1), nullptr);
    EXPECT_EQ(recomp_atomic_file_begin(nullptr, 1), nullptr);
    EXPECT_EQ(recomp_atomic_file_commit(nullptr), 0);
}

}  // namespace
