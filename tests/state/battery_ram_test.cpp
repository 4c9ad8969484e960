// The battery RAM file: its name, loading and refusing, the 30-frame store,
// the wrong-sized file kept aside, refused names and failing stores.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "state/battery_ram.h"
#include "state_files.h"

namespace fs = std::filesystem;
using state_test::count_of;
using state_test::read_file;
using state_test::TempDir;
using state_test::write_file;

namespace {

constexpr uint32_t kSize = 0x2000;

class BatteryRamTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        rt_test::reset_runtime();
        runner_sram_reset();
        g_machine.bus.sram_present = 1;
        g_machine.bus.sram_size = kSize;
        g_machine.bus.sram_start = 0x200001;
        g_machine.bus.sram_end = 0x200001 + kSize - 1;
    }
    void TearDown() override {
        runner_sram_reset();
        rt_test::reset_runtime();
    }
    std::string srm() const { return dir.path + "/game.srm"; }
    int init() { return runner_sram_init_and_load("/roms/game.bin", dir.path.c_str()); }
    // Runs the frame checks from first to last with the battery RAM as it is.
    void frames(uint32_t first, uint32_t last) {
        for (uint32_t f = first; f <= last; ++f) {
            runner_sram_complete();
            runner_sram_frame_check(f);
        }
    }
};

TEST_F(BatteryRamTest, NamesFollowTheImageBaseName) {
    struct Row {
        const char *image;
        const char *file;
    } rows[] = {{"/x/team.season.bin", "team.season.srm"},
                {"C:\\games\\tvxq77", "tvxq77.srm"},
                {"dir/.bin", ".srm"},
                {"plain", "plain.srm"}};
    for (const Row &row : rows) {
        runner_sram_reset();
        ASSERT_EQ(runner_sram_init_and_load(row.image, dir.path.c_str()), 1) << row.image;
        EXPECT_EQ(std::string(sram_path()), dir.path + "/" + row.file);
    }
}

// A name that would be cut is refused: nothing is loaded, nothing written,
// so the image or another file is never overwritten.
TEST_F(BatteryRamTest, NamesThatDoNotFitAreRefused) {
    const std::string long_base = "/roms/" + std::string(252, 'a') + ".bin";
    const std::string long_dir = dir.path + "/" + std::string(480, 'd');
    struct Row {
        std::string image, folder;
    } rows[] = {{long_base, dir.path}, {"/roms/game.bin", long_dir}};
    for (const Row &row : rows) {
        runner_sram_reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner_sram_init_and_load(row.image.c_str(), row.folder.c_str()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refusing the battery file name"), std::string::npos) << err;
        EXPECT_EQ(sram_active(), 0);
        g_machine.bus.sram[0] = 1;
        frames(1, 100);
        runner_sram_shutdown();
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
    // A base name of exactly 255 characters with ".srm" still fits.
    runner_sram_reset();
    EXPECT_EQ(
        runner_sram_init_and_load(("/r/" + std::string(251, 'b') + ".x").c_str(), dir.path.c_str()),
        1);
}

TEST_F(BatteryRamTest, LoadsAFileOfTheWindowSize) {
    std::vector<uint8_t> content(kSize);
    for (uint32_t i = 0; i < kSize; ++i) content[i] = static_cast<uint8_t>(i * 3);
    write_file(srm(), content);
    testing::internal::CaptureStderr();
    ASSERT_EQ(init(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[SRAM] loaded 8192/8192 bytes from " + srm()), std::string::npos) << err;
    EXPECT_EQ(std::memcmp(g_machine.bus.sram, content.data(), kSize), 0);
    EXPECT_EQ(sram_loaded_at_boot(), 1);
    size_t n;
    ASSERT_NE(sram_boot_image(&n), nullptr);
    EXPECT_EQ(n, kSize);
}

// A file of another size is never loaded; before the first store replaces
// it, it is kept as "<name>.srm.bak".
TEST_F(BatteryRamTest, AWrongSizedFileIsIgnoredAndKeptAside) {
    for (int delta : {-1, 1}) {
        SCOPED_TRACE(delta);
        runner_sram_reset();
        fs::remove(srm() + ".bak");
        std::vector<uint8_t> foreign(kSize + delta, 0x5A);
        write_file(srm(), foreign);
        std::memset(g_machine.bus.sram, 0, sizeof g_machine.bus.sram);
        testing::internal::CaptureStderr();
        ASSERT_EQ(init(), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[SRAM] IGNORING " + srm() + " - file"), std::string::npos) << err;
        EXPECT_EQ(g_machine.bus.sram[0], 0) << "reset content kept";
        EXPECT_EQ(read_file(srm()), foreign) << "untouched until a store";
        g_machine.bus.sram[0] = 7;
        frames(1, 40);
        EXPECT_EQ(read_file(srm() + ".bak"), foreign);
        ASSERT_EQ(read_file(srm()).size(), kSize);
        EXPECT_EQ(read_file(srm())[0], 7);
    }
}

// A second wrong-sized file never replaces the one kept earlier: each is
// kept under the first free backup name.
TEST_F(BatteryRamTest, AnEarlierBackupIsNeverReplaced) {
    const std::vector<uint8_t> first(17, 0x11), second(kSize + 3, 0x22), third(5, 0x33);
    write_file(srm() + ".bak", first);
    struct Row {
        const std::vector<uint8_t> &foreign;
        const char *kept_as;
    } rows[] = {{second, ".bak.1"}, {third, ".bak.2"}};
    uint8_t mark = 7;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kept_as);
        runner_sram_reset();
        write_file(srm(), row.foreign);
        testing::internal::CaptureStderr();
        ASSERT_EQ(init(), 1);
        g_machine.bus.sram[0] = mark++;
        frames(1, 40);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("kept the earlier file as " + srm() + row.kept_as), std::string::npos)
            << err;
        EXPECT_EQ(read_file(srm() + row.kept_as), row.foreign);
        ASSERT_EQ(read_file(srm()).size(), kSize);
    }
    EXPECT_EQ(read_file(srm() + ".bak"), first);
}

// What is at the battery file's name and is not a regular file is named,
// never read (a FIFO would block start-up) and never stored over.
TEST_F(BatteryRamTest, AFolderOrFifoAtTheNameIsRefusedWithTheReason) {
    struct Row {
        const char *what;
        const char *reason;
    } rows[] = {{"folder", "is a folder, not a regular file"},
                {"fifo", "is a FIFO, not a regular file"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        runner_sram_reset();
        fs::remove_all(srm());
        if (std::string(row.what) == "folder") fs::create_directory(srm());
        else ASSERT_EQ(mkfifo(srm().c_str(), 0600), 0);
        alarm(20);  // a blocking open ends the test instead of hanging it
        testing::internal::CaptureStderr();
        EXPECT_EQ(init(), 0);
        g_machine.bus.sram[0] = 7;
        frames(1, 40);
        runner_sram_shutdown();
        const std::string err = testing::internal::GetCapturedStderr();
        alarm(0);
        EXPECT_NE(err.find("[SRAM] cannot use " + srm() + ": " + row.reason), std::string::npos)
            << err;
        EXPECT_EQ(err.find("9223372036854775807"), std::string::npos) << err;
        EXPECT_EQ(sram_active(), 0);
        struct stat st;
        ASSERT_EQ(lstat(srm().c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
        EXPECT_FALSE(fs::exists(srm() + ".bak"));
    }
}

TEST_F(BatteryRamTest, StoresThirtyFramesAfterTheLastChange) {
    ASSERT_EQ(init(), 1);
    frames(1, 99);
    g_machine.bus.sram[10] = 0x42;
    frames(100, 129);
    EXPECT_FALSE(fs::exists(srm()));
    EXPECT_EQ(sram_dirty(), 1);
    frames(130, 131);
    EXPECT_TRUE(fs::exists(srm()));
    EXPECT_EQ(read_file(srm())[10], 0x42);
    EXPECT_EQ(sram_dirty(), 0);
    // Changing every frame never stores until the changes stop or shutdown.
    for (uint32_t f = 200; f < 300; ++f) {
        g_machine.bus.sram[11] = static_cast<uint8_t>(f);
        frames(f, f);
    }
    EXPECT_EQ(read_file(srm())[11], 0);
    runner_sram_shutdown();
    EXPECT_EQ(read_file(srm())[11], static_cast<uint8_t>(299));
}

// At the end of a run the shell lets the background store's job go once it
// has collected it; a store asked for after that is made there and then.
TEST_F(BatteryRamTest, AfterTheJobIsReleasedAStoreIsMadeAtOnce) {
    ASSERT_EQ(init(), 1);
    runner_sram_release();
    g_machine.bus.sram[5] = 0x17;
    frames(1, 30);
    testing::internal::CaptureStderr();
    runner_sram_frame_check(31);  // no collection in between
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[SRAM] flushed 8192 bytes to " + srm()), std::string::npos) << err;
    EXPECT_EQ(read_file(srm())[5], 0x17);
    runner_sram_release();  // a second release is harmless
}

TEST_F(BatteryRamTest, PlaybackNeverWrites) {
    ASSERT_EQ(init(), 1);
    runner_sram_set_playback(1);
    g_machine.bus.sram[0] = 9;
    frames(1, 100);
    runner_sram_shutdown();
    EXPECT_FALSE(fs::exists(srm()));
}

// A store that keeps failing is reported once, retried at growing
// intervals, and the file comes back when the folder does.
TEST_F(BatteryRamTest, AFailingStoreBacksOffAndLogsOnce) {
    const std::string sub = dir.path + "/data";
    fs::create_directory(sub);
    ASSERT_EQ(runner_sram_init_and_load("/roms/game.bin", sub.c_str()), 1);
    fs::remove(sub);
    g_machine.bus.sram[3] = 3;
    testing::internal::CaptureStderr();
    int attempts = 0;
    for (uint32_t f = 1; f <= 3000; ++f) {
        runner_sram_complete();
        runner_sram_frame_check(f);
        attempts += sram_dirty() ? 0 : 1;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "atomic flush failed"), 1) << err;
    EXPECT_EQ(attempts, 0);
    fs::create_directory(sub);
    testing::internal::CaptureStderr();
    for (uint32_t f = 3001; f <= 7000 && sram_dirty(); ++f) {
        runner_sram_complete();
        runner_sram_frame_check(f);
    }
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sram_dirty(), 0) << later;
    EXPECT_EQ(read_file(sub + "/game.srm")[3], 3);
    EXPECT_NE(later.find("[SRAM] flushed 8192 bytes to " + sub + "/game.srm"), std::string::npos);
}

// The shell's own settle check retries every frame; the paced store tries
// only now and then and reports the streak once.
TEST_F(BatteryRamTest, PacedStoresSkipCallsWhileFailing) {
    const std::string sub = dir.path + "/data";
    fs::create_directory(sub);
    ASSERT_EQ(runner_sram_init_and_load("/roms/game.bin", sub.c_str()), 1);
    fs::remove(sub);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 500; ++i) EXPECT_EQ(runner_sram_flush_paced(), 0);
    EXPECT_EQ(count_of(testing::internal::GetCapturedStderr(), "atomic flush failed"), 1);
    fs::create_directory(sub);
    int ok = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4000 && !ok; ++i) ok = runner_sram_flush_paced();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(fs::exists(sub + "/game.srm"));
}

// An explicit store (exit) is tried whatever the back-off of a failure
// streak says, and one that still fails says so with the reason.
TEST_F(BatteryRamTest, AnExplicitStoreIgnoresTheBackOffAndReportsEachFailure) {
    const std::string sub = dir.path + "/data";
    fs::create_directory(sub);
    ASSERT_EQ(runner_sram_init_and_load("/roms/game.bin", sub.c_str()), 1);
    fs::remove(sub);
    g_machine.bus.sram[5] = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_sram_flush_paced(), 0);  // the streak starts
    EXPECT_EQ(runner_sram_flush(), 0);
    EXPECT_EQ(runner_sram_flush(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[SRAM] battery RAM still not stored in " + sub + "/game.srm"), 2)
        << err;
    EXPECT_EQ(count_of(err, "No such file or directory"), 3) << err;
    fs::create_directory(sub);
    g_machine.bus.sram[5] = 6;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_sram_flush_paced(), 0) << "the paced store still waits";
    EXPECT_EQ(runner_sram_flush(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(sub + "/game.srm")[5], 6);
}

TEST_F(BatteryRamTest, WithoutBatteryRamNothingHappens) {
    g_machine.bus.sram_present = 0;
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(sram_content_hash(), 0xCBF29CE484222325ull);
    frames(1, 50);
    runner_sram_shutdown();
    EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
