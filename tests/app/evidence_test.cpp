/*
 * Plays whole launches of the program against a temporary data folder and checks the four evidence
 * files that pass from one launch to the next. A launch resets the in-memory state, reads the
 * files, optionally records addresses, and flushes; the tests then compare the messages on stderr
 * with the text on disk. Between launches they change the ROM, rename files or spoil lines to see
 * what is merged, set aside or refused. The build identity comes from a fixed executable
 * fingerprint and the ROM bytes, so the same values mean the same build.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/engine_worker.h"
#include "app/runtime_evidence.h"
#include "base/durable_file.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// The position is the kind number passed to runtime_evidence_add, _sync and _count, so the order
// must not change. Kind 1 is also filled by floor_record_coverage.
const char *const k_stems[4] = {"dispatch_misses", "floor_coverage", "interior_label_misses",
                                "floor_unsafe"};

class Evidence : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is redirected before anything else, so that no test reads or writes the
        // user's own files.
        app_set_data_dir_for_test(dir.path.c_str());
        runtime_evidence_reset_for_test();
        // With the fingerprint fixed, the stamp in the files is predictable (exe=1234abcd) and
        // does not change when the test program is rebuilt.
        runtime_evidence_set_exe_fingerprint_for_test(0x1234ABCD);
        rom.assign(64, 0x11);
    }
    void TearDown() override {
        runtime_evidence_reset_for_test();
        runtime_evidence_set_exe_fingerprint_for_test(0);
        // The folder belongs to this fixture and goes away with it, so the global setting must not
        // keep pointing there.
        app_set_data_dir_for_test(nullptr);
        genesis_worker_set_cpu_count_for_test(0);
    }
    // One launch: start, optional work, final flush.
    std::string launch(void (*work)() = nullptr) {
        // The reset stands for the end of the previous process: whatever the next launch knows
        // must come from the files. work is a plain function pointer, so the lambdas passed in
        // cannot capture and use constants or globals only. It runs after the files are read and
        // before the final flush.
        runtime_evidence_reset_for_test();
        testing::internal::CaptureStderr();
        runtime_evidence_init(rom.data(), rom.size());
        if (work) work();
        runtime_evidence_flush();
        return testing::internal::GetCapturedStderr();
    }
    // The suffix goes before the extension: file(0, ".bad") is dispatch_misses.bad.toml.
    std::string file(int k, const char *suffix = "") {
        return dir.file(std::string(k_stems[k]) + suffix + ".toml");
    }
    app_test::TempDir dir;
    std::vector<uint8_t> rom;
};

TEST_F(Evidence, SessionsAccumulateForOneBuild) {
    std::string err = launch();
    EXPECT_NE(err.find("; session 1 of this build\n"), std::string::npos);
    // A launch that records nothing still writes all four files, each with a complete header and
    // no entries.
    for (int k = 0; k < 4; k++) {
        std::string t = app_test::read_text(file(k));
        EXPECT_NE(t.find("# sessions:       1\n"), std::string::npos) << k;
        EXPECT_NE(t.find("# entries:        0\n"), std::string::npos);
        EXPECT_NE(t.find("# game:           TVXQ77 (Tovrik VXQ 77)\n"), std::string::npos);
        EXPECT_NE(t.find("# build_id:       exe=1234abcd rom="), std::string::npos);
        EXPECT_NE(t.find("format_version = 1\n"), std::string::npos);
        // No temporary file may stay behind after a successful write.
        EXPECT_FALSE(fs::exists(file(k) + ".tmp"));
    }
    EXPECT_NE(app_test::read_text(file(2)).find(
                  "evidence_kind = \"interior_label_miss\"\n\n[interior_labels]\naddresses = [\n"),
              std::string::npos);

    err = launch([] {
        // The result is 1 for a new address and 0 for a known one. Only the low 24 bits count, so
        // 0xFF01A2B4 is 0x01A2B4 again and the note "again" is dropped.
        EXPECT_EQ(runtime_evidence_add(0, 0x01A2B4, 12, "sp_ret $00EB40"), 1);
        EXPECT_EQ(runtime_evidence_add(0, 0xFF01A2B4, 13, "again"), 0);  // same 24-bit address
        // The entry point is noted only where it differs from the address, so 0x000400 gets
        // "floor_entry $000300" and 0x000500 no note. Both say frame 0 because the frame calls
        // come later; runtime_evidence_add is given its frame number instead.
        floor_record_coverage(0x000400, 0x000300);
        floor_record_coverage(0x000500, 0x000500);
        floor_record_coverage(0x200000, 0x000300);  // outside the cartridge program
        for (int i = 0; i < 5; i++) runtime_evidence_frame();
    });
    EXPECT_NE(err.find("; session 2 of this build\n"), std::string::npos);
    std::string t0 = app_test::read_text(file(0));
    EXPECT_NE(t0.find("  0x01A2B4, # session 2 frame 12 sp_ret $00EB40\n"), std::string::npos);
    EXPECT_NE(t0.find("# frames:         5\n"), std::string::npos);
    std::string t1 = app_test::read_text(file(1));
    EXPECT_NE(t1.find("  0x000400, # session 2 frame 0 floor_entry $000300\n"), std::string::npos);
    EXPECT_NE(t1.find("  0x000500, # session 2 frame 0\n"), std::string::npos);
    EXPECT_NE(t1.find("# entries:        2\n"), std::string::npos);

    // Nothing is recorded in this launch, so the one entry can only have come from the file.
    err = launch([] { EXPECT_EQ(runtime_evidence_count(0), 1); });
    EXPECT_NE(
        err.find(
            "[evidence] dispatch_misses.toml: 1 entries from 2 earlier session(s) of this build\n"),
        std::string::npos);
    EXPECT_NE(err.find("; session 3 of this build\n"), std::string::npos);
    t0 = app_test::read_text(file(0));
    // An entry keeps the session and frame in which it was first seen, although session 3 has
    // rewritten the file.
    EXPECT_NE(t0.find("  0x01A2B4, # session 2 frame 12 sp_ret $00EB40\n"), std::string::npos);
    // The frame count is a total over the sessions: 0 + 5 + 0.
    EXPECT_NE(t0.find("# frames:         5\n"), std::string::npos);
}

TEST_F(Evidence, ADifferentBuildStartsFreshAndKeepsThePrevious) {
    launch([] { runtime_evidence_add(3, 0x000800, 1, "regs"); });
    // The executable fingerprint stays the same, so this shows that the ROM alone is enough to
    // make another build.
    rom[5] ^= 1;  // another ROM image is another build
    std::string err = launch();
    EXPECT_NE(
        err.find("[evidence] floor_unsafe.toml: written by a different build (exe=1234abcd rom="),
        std::string::npos);
    EXPECT_NE(err.find("moved 1 entries to floor_unsafe.prev.toml\n"), std::string::npos);
    EXPECT_NE(err.find("; session 1 of this build\n"), std::string::npos);
    // The old entries move to the .prev file and the current one starts without them; they are
    // neither merged nor lost.
    EXPECT_NE(app_test::read_text(file(3, ".prev")).find("0x000800"), std::string::npos);
    EXPECT_EQ(app_test::read_text(file(3)).find("0x000800"), std::string::npos);
    // A file without a build stamp, and fresh mode, are treated the same way.
    app_test::write_text(file(0), "# game: TVXQ77\nx = [\n  0x000123,\n]\n");
    err = launch();
    EXPECT_NE(
        err.find(
            "dispatch_misses.toml: no build stamp (older runner) (unstamped); moved 1 entries"),
        std::string::npos);
    // This leaves a file stamped with the current build, which would normally be continued. Only
    // the fresh flag can move it aside below.
    launch([] { runtime_evidence_add(0, 0x42, 0, ""); });
    s_fresh = 1;
    runtime_evidence_reset_for_test();
    // launch() cannot be used here because it resets the state just before init. The flag is set
    // after the reset, so it surely holds when the files are read.
    s_fresh = 1;
    testing::internal::CaptureStderr();
    runtime_evidence_init(rom.data(), rom.size());
    runtime_evidence_flush();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dispatch_misses.toml: fresh evidence requested"), std::string::npos);
}

TEST_F(Evidence, FilesOfAnotherGameAreParkedAndAdopted) {
    // The game line is what decides ownership here. The whole file is kept under that game's code,
    // and its address 0x000ABC must not turn up among our entries.
    app_test::write_text(
        file(0),
        "# game:           OTHER-1 (Other)\n# build_id: exe=0 rom=0\nextra = [\n  0x000ABC,\n]\n");
    std::string err = launch();
    EXPECT_NE(err.find("[evidence] dispatch_misses.toml belongs to OTHER-1; parked it as "
                       "dispatch_misses.OTHER-1.toml\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("dispatch_misses.OTHER-1.toml")));
    EXPECT_EQ(runtime_evidence_count(0), 0);
    // Our own parked file comes back.
    fs::rename(file(1), dir.file("floor_coverage.TVXQ77.toml"));
    // This launch takes the parked file back and adds one address. Parking the result again gives
    // the next launch something to find: a count of 1 there proves that the contents were read,
    // not just that the file was renamed.
    launch([] { runtime_evidence_add(1, 0x777, 0, nullptr); });
    fs::rename(file(1), dir.file("floor_coverage.TVXQ77.toml"));
    launch([] { EXPECT_EQ(runtime_evidence_count(1), 1); });
    EXPECT_FALSE(fs::exists(dir.file("floor_coverage.TVXQ77.toml")));
}

TEST_F(Evidence, GameCodesThatAreNotPlainNeverNameAFile) {
    // The folder exists beforehand and is empty, so a file ending up in it would be noticed below.
    fs::create_directory(dir.file("sub"));
    // The code contains dots and slashes that would act as a path inside a file name. It is
    // replaced as a whole by "unnamed-game" instead of being cleaned up character by character.
    app_test::write_text(file(2), "# game: ../sub/evil\nx = [\n  0x000001,\n]\n");
    std::string err = launch();
    EXPECT_NE(err.find("parked it as interior_label_misses.unnamed-game.toml\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("interior_label_misses.unnamed-game.toml")));
    EXPECT_TRUE(fs::is_empty(dir.file("sub")));
    EXPECT_FALSE(fs::exists(dir.path + "/../sub"));
}

TEST_F(Evidence, CommentsAreSanitisedAndReadBack) {
    // Each of '#', ',', '[', ']' and the newline becomes one space, which explains the gaps: ", ["
    // turns into three spaces and the bracket with the newline into two. A newline kept as it is
    // would break the entry into two lines.
    launch([] { runtime_evidence_add(3, 0x1000, 7, "d0=#1, [a0]\nnext"); });
    std::string t = app_test::read_text(file(3));
    EXPECT_NE(t.find("  0x001000, # session 1 frame 7 d0= 1   a0  next\n"), std::string::npos);
    launch();  // read back and rewritten unchanged
    EXPECT_NE(
        app_test::read_text(file(3)).find("  0x001000, # session 1 frame 7 d0= 1   a0  next\n"),
        std::string::npos);
}

// A line is read whole whatever its length, and a line that cannot be read is
// named with the file and line and left out, the rest taken and the file as
// read kept beside the rewritten one.
TEST_F(Evidence, LongLinesAreWholeAndBadLinesAreLeftOut) {
    // The build identity includes the ROM given to init, so one launch has to come first before
    // the stamp can be asked for.
    launch();
    const std::string stamp = runtime_evidence_build_id();
    // Past the first 1023 bytes, where a reader in pieces would start a new line.
    const std::string long_comment = std::string(1009, 'a') + "0x00BEEF";
    // Each case is an otherwise good file with one doubtful line. Sessions stop at 4294967294
    // because the launch adds one, and 4294967295 + 1 would wrap to 0 in 32 bits. A refused header
    // line costs no entries, so both addresses still count; a refused address line costs only
    // itself. Unlike in runtime_evidence_add, an address over 24 bits is refused here and not cut
    // down.
    struct Case {
        const char *name;
        std::string sessions, frames, second_entry;
        int entries;          // read from the file
        const char *refusal;  // the message for line `bad_line`, or null
        unsigned bad_line;
    } cases[] = {
        {"long comment", "3", "40", "  0x002000, # " + long_comment, 2, nullptr, 0},
        {"sessions too large", "4294967295", "40", "  0x002000,", 2,
         "sessions is not a whole number from 0 to 4294967294", 2},
        {"frames not a number", "3", "40x", "  0x002000,", 2, "frames is not a whole number", 3},
        {"negative frames", "3", "-1", "  0x002000,", 2, "frames is not a whole number", 3},
        {"address too large", "3", "40", "  0x1002000,", 1, "not an address", 7},
        {"junk after the address", "3", "40", "  0x002000 x", 1, "not an address", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by the case before would satisfy or spoil the checks on this one.
        fs::remove(file(0, ".bad"));
        const std::string text = "# build_id: " + stamp + "\n# sessions: " + c.sessions +
                                 "\n# frames: " + c.frames + "\n[functions]\nextra = [\n" +
                                 "  0x001000, # first\n" + c.second_entry + "\n]\n";
        app_test::write_text(file(0), text);
        std::string err = launch();
        EXPECT_EQ(runtime_evidence_count(0), c.entries);
        const std::string after = app_test::read_text(file(0));
        EXPECT_NE(after.find("  0x001000, # first\n"), std::string::npos);
        // "  0x002000, # " is 14 bytes, and 14 + 1009 = 1023, so a reader taking 1023 bytes at a
        // time would find 0x00BEEF at the start of a piece and take it for an address.
        EXPECT_EQ(after.find("0x00BEEF,"), std::string::npos) << "no entry from inside a line";
        if (c.refusal) {
            const std::string where = file(0) + ":" + std::to_string(c.bad_line) + ": ";
            EXPECT_NE(err.find("[evidence] " + where + c.refusal), std::string::npos) << err;
            // The copy must equal the input byte for byte, including the refused line, so nothing
            // is lost by the rewrite.
            EXPECT_EQ(app_test::read_text(file(0, ".bad")), text);
        } else {
            EXPECT_EQ(err.find("left out"), std::string::npos) << err;
            EXPECT_NE(after.find("  0x002000, # " + long_comment + "\n"), std::string::npos);
            // Three sessions read from the file plus this one.
            EXPECT_NE(after.find("# sessions:       4\n"), std::string::npos);
            EXPECT_FALSE(fs::exists(file(0, ".bad")));
        }
    }
}

// The start writes the four files at once, yet says what it found file by
// file, in the order of the files: each file's refused lines and the copy
// it keeps, then its entries, before the next file's lines.
TEST_F(Evidence, TheStartSaysEachFilesLinesInTurn) {
    launch([] {
        for (uint32_t k = 0; k < 4; k++) runtime_evidence_add(k, 0x1000 + k, 1, "");
    });
    // Files 1 and 3 each get an address of seven hex digits, too large for 24 bits, just before
    // the closing bracket. Files 0 and 2 stay good, so good and bad alternate and a mixed-up order
    // would show.
    for (int k : {1, 3}) {
        std::string t = app_test::read_text(file(k));
        t.insert(t.rfind("]\n"), "  0x1234567,\n");
        app_test::write_text(file(k), t);
    }
    const std::string err = launch();
    std::vector<std::string> lines;
    for (int k = 0; k < 4; k++) {
        if (k == 1 || k == 3) {
            // Only the path and colon are expected, since the number of the refused line depends
            // on the length of the header.
            lines.push_back("[evidence] " + file(k) + ":");
            lines.push_back("[evidence] " + std::string(k_stems[k]) +
                            ".toml: 1 line(s) left out; the file as read is kept as " + k_stems[k] +
                            ".bad.toml\n");
        }
        lines.push_back("[evidence] " + std::string(k_stems[k]) +
                        ".toml: 1 entries from 1 earlier session(s) of this build\n");
    }
    size_t at = 0;
    for (const std::string &line : lines) {
        const size_t found = err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nafter " << at << " in\n" << err;
        // Each search starts behind the previous match, so the loop checks the order and not just
        // the presence of the lines.
        at = found + line.size();
    }
    for (int k = 0; k < 4; k++) EXPECT_TRUE(fs::exists(file(k, ".bad")) == (k == 1 || k == 3));
}

TEST_F(Evidence, BackgroundAndSynchronousWrites) {
    // One CPU means no worker and writes on the calling thread; four allow a background write. The
    // final text must be the same either way.
    for (int cpus : {1, 4}) {
        SCOPED_TRACE(cpus);
        genesis_worker_set_cpu_count_for_test(cpus);
        // The second round must not find the first round's files, or its sessions and frames would
        // add up.
        fs::remove_all(dir.path);
        fs::create_directory(dir.path);
        runtime_evidence_reset_for_test();
        testing::internal::CaptureStderr();
        runtime_evidence_init(rom.data(), rom.size());
        runtime_evidence_add(0, 0x2222, 1, "x");
        runtime_evidence_sync(0);
        runtime_evidence_frame();
        runtime_evidence_frame();
        if (cpus == 1) {  // no worker: written at once
            EXPECT_NE(app_test::read_text(file(0)).find("0x002222"), std::string::npos);
        }
        // With a worker the first write may still be under way here. The flush must then wait for
        // it and also write the newer entry, so both addresses and both frames are in the file.
        runtime_evidence_add(0, 0x2223, 2, "y");
        runtime_evidence_sync(0);
        runtime_evidence_flush();
        std::string t = app_test::read_text(file(0));
        EXPECT_NE(t.find("0x002222"), std::string::npos);
        EXPECT_NE(t.find("0x002223"), std::string::npos);
        EXPECT_NE(t.find("# frames:         2\n"), std::string::npos);
        testing::internal::GetCapturedStderr();
    }
}

// Counts the places where needle starts in text; after a match the search goes on one character
// further.
int count_of(const std::string &text, const std::string &needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// A folder that takes no writes is reported once per streak, not every
// frame; the end of the streak is said too. (Without a worker every frame's
// write is made at once, so the streak is the same on every run.)
TEST_F(Evidence, FailingWritesAreReportedOncePerStreak) {
    for (int cpus : {1}) {
        SCOPED_TRACE(cpus);
        genesis_worker_set_cpu_count_for_test(cpus);
        fs::remove_all(dir.path);
        fs::create_directory(dir.path);
        runtime_evidence_reset_for_test();
        testing::internal::CaptureStderr();
        runtime_evidence_init(rom.data(), rom.size());
        // Set after init, so the files of the start are written normally and the failures begin
        // with frame 1.
        g_atomic_file_fail_fsync = 1 << 20;
        for (uint32_t f = 1; f <= 45; ++f) {
            // A new address in every frame keeps the file out of date, so a write is tried again
            // and again: 45 frames fail, then 15 work.
            runtime_evidence_add(0, 0x5000 + f, f, "");
            runtime_evidence_sync(0);
            runtime_evidence_frame();
            runtime_evidence_sync(0);  // collects a finished background write
        }
        g_atomic_file_fail_fsync = 0;
        for (uint32_t f = 46; f <= 60; ++f) {
            runtime_evidence_add(0, 0x5000 + f, f, "");
            runtime_evidence_sync(0);
            runtime_evidence_frame();
            runtime_evidence_sync(0);
        }
        runtime_evidence_flush();
        const std::string err = testing::internal::GetCapturedStderr();
        // Exactly one message each for the failing file, for the streak and for its end. More
        // would mean a report per frame, none that the failure went unseen.
        EXPECT_EQ(count_of(err, "[evidence] could not write " + file(0)), 1) << err;
        EXPECT_EQ(count_of(err, "[evidence] write failed; previous files retained"), 1) << err;
        EXPECT_EQ(count_of(err, "[evidence] writes work again"), 1) << err;
        // 0x5000 + 60 is 0x503C, the last address added, so the file has caught up once writes
        // work again.
        EXPECT_NE(app_test::read_text(file(0)).find("0x00503C"), std::string::npos);
    }
}

TEST_F(Evidence, AFailedWriteKeepsThePreviousFile) {
    launch([] { runtime_evidence_add(0, 0x3333, 1, ""); });
    std::string before = app_test::read_text(file(0));
    std::string err = launch([] {
        runtime_evidence_add(0, 0x4444, 2, "");
        // Set inside the launch, after init has read and written the files, so the failure hits
        // the final flush.
        g_atomic_file_fail_fsync = 100;  // no new text reaches the disk
    });
    // The switch is global and must be off again before another test writes.
    g_atomic_file_fail_fsync = 0;
    EXPECT_NE(err.find("[evidence] final write failed; changes retained for retry\n"),
              std::string::npos);
    // The failing file and the reason are named when the write fails.
    EXPECT_NE(err.find("[evidence] could not write " + file(0) + " (cannot sync "),
              std::string::npos)
        << err;
    // The new text never took the old file's place: the address from the first launch is still
    // there and the unsaved one is not.
    EXPECT_EQ(app_test::read_text(file(0)).find("0x004444"), std::string::npos);
    EXPECT_NE(app_test::read_text(file(0)).find("0x003333"), std::string::npos);
    (void)before;
}

}  // namespace
