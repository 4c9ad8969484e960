/*
 * Drives the feedback recorder and its playback against a small fake machine and checks the log
 * text, the sidecar files, the stderr messages and the exit status. The fixture points the
 * module's host links at fakes that work on one global, g_fake, so recording and playback act on
 * the same state. Most tests call record(), which makes a log through init, checkpoint, begin,
 * complete and shutdown, and then play(), which starts from a zeroed machine and lets the log
 * supply the inputs. Other tests drive the module directly to provoke failures, reach size limits
 * or put odd files in its way. Module state is global too, so a reset must separate one session
 * from the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fnv.h"
#include "state/feedback_replay.h"
#include "tests/replay/replay_test_util.h"

using replay_test::lines;
using replay_test::slurp;
using replay_test::spit;
using replay_test::TempDir;

namespace {

// Both values reappear as literals in the expected "ROM 1234abcd 2097152" line, the first in hex
// and the second in decimal. Changing them here means changing the expected line and the
// edited-log cases too.
constexpr uint32_t kCrc = 0x1234ABCD;
constexpr size_t kRomSize = 2097152;

// A stand-in machine: four partitions that a frame changes from its input.
struct FakeMachine {
    uint32_t cpu;
    uint8_t ram[16];
    uint32_t machine;
    // fake_step leaves this field alone, so its hash moves only when a state load brings in
    // another value.
    uint32_t game;
};
FakeMachine g_fake;
int g_diverge_at = -1;  // execution whose machine partition a playback corrupts

// Multiplying before adding makes cpu depend on the whole order of inputs, not just on the last
// one. From a zeroed machine, frame 0 has pad word 0 and leaves cpu at 0; frame 1 has 37, so cpu
// becomes 37 and ram[5] goes up; frame 2 has 74, so cpu becomes 37 * 31 + 74 = 1221 and ram[5]
// goes up again.
void fake_step(const SimInput &in, uint32_t execution) {
    g_fake.cpu = g_fake.cpu * 31 + in.pad[0];
    g_fake.ram[g_fake.cpu % 16]++;
    // The controller mask and the execution number both enter this partition, so a playback that
    // hands over the wrong mask or miscounts its executions shows up in the machine hash.
    g_fake.machine ^= in.connected + execution;
    if (int(execution) == g_diverge_at) g_fake.machine ^= 0x100;
}

// The order of the four slots matters: slot 2 is the one the divergence test expects to be
// reported as "machine/audio/input". Returning 1 means the hashes are available.
int fake_hashes(uint32_t out[4], size_t) {
    out[0] = fnv1a32(&g_fake.cpu, 4);
    out[1] = fnv1a32(g_fake.ram, 16);
    out[2] = fnv1a32(&g_fake.machine, 4);
    out[3] = fnv1a32(&g_fake.game, 4);
    return 1;
}
size_t fake_bound() { return sizeof(FakeMachine); }
// Returns the number of bytes written, or 0 with the buffer untouched when it is too small.
size_t fake_save(void *buffer, size_t capacity) {
    if (capacity < sizeof g_fake) return 0;
    std::memcpy(buffer, &g_fake, sizeof g_fake);
    return sizeof g_fake;
}
// Accepts exactly one size, so a shortened or foreign blob leaves g_fake as it was.
int fake_load(const void *blob, size_t size) {
    if (size != sizeof g_fake) return 0;
    std::memcpy(&g_fake, blob, size);
    genesis_replay_restored(0);  // the snapshot module reports its restores
    return 1;
}
// Stands for loading a state file from disk. Unlike fake_load it reports no restore to the module;
// the tests announce such loads themselves through genesis_replay_boot_state or
// genesis_replay_file_loaded.
int fake_load_file(const char *path) {
    const std::string bytes = slurp(path);
    if (bytes.size() != sizeof g_fake) return 0;
    std::memcpy(&g_fake, bytes.data(), sizeof g_fake);
    return 1;
}
// Cleared in SetUp but not in play(), so it counts over a recording and its playback together. The
// single P line that record() writes must give one call in total.
int g_sram_stores;
void fake_sram_stored() { ++g_sram_stores; }
// Printed in lower-case hex at the start of the BUILD line, followed by the text of fake_info. The
// "other build" case alters its last digit to get the log refused.
uint32_t fake_fingerprint() { return 0xCAFEF00D; }
const char *fake_info() { return "game 1 git x; test build"; }

class FeedbackReplay : public ::testing::Test {
protected:
    // The defaults go in before the fakes, so a link that one test replaced, such as settings or
    // save_state_file, does not carry over into the next.
    void SetUp() override {
        genesis_replay_reset_for_tests();
        replay_host_links_reset_defaults();
        g_replay_host_links.partition_hashes = fake_hashes;
        g_replay_host_links.rb_bound = fake_bound;
        g_replay_host_links.rb_save_untracked = fake_save;
        g_replay_host_links.rb_load = fake_load;
        g_replay_host_links.load_state_file = fake_load_file;
        g_replay_host_links.sram_mark_stored = fake_sram_stored;
        g_replay_host_links.exe_fingerprint = fake_fingerprint;
        g_replay_host_links.build_info = fake_info;
        g_fake = FakeMachine{};
        g_diverge_at = -1;
        g_sram_stores = 0;
        // A value inherited from the shell could switch recording off, and the tests that expect a
        // log would then find none.
        unsetenv("GENESIS_REPLAY_RECORD");
        log_ = dir_ / "logs/TVXQ77-feedback.replay";
    }
    // Puts the default links back so that no fake or test lambda stays installed after its test
    // has ended.
    void TearDown() override {
        genesis_replay_reset_for_tests();
        replay_host_links_reset_defaults();
    }

    // The input depends on the frame number alone, so expected log lines can be worked out by
    // hand. Frame 3 gives 3 * 37 = 111, logged as 6f, with pad[1] = 3 and six_button[0] = 1; frame
    // 4 gives 148, logged as 94. The 0xFFF mask keeps the word within the range playback accepts.
    SimInput input(int frame) {
        SimInput in{};
        in.pad[0] = uint16_t((frame * 37) & 0xFFF);
        in.pad[1] = uint16_t(frame & 0x0F);
        in.six_button[0] = uint8_t(frame & 1);
        // Player 2's controller is pulled out for frames 4 and 5: the mask
        // each frame's line records is what playback hands the machine.
        in.connected = frame == 4 || frame == 5 ? 1 : 3;
        return in;
    }

    // One whole tick in the order the module needs: begin opens it, the machine steps, and
    // complete closes it and has the result hashed. The step must come between the two, or the
    // hash would describe the state before the frame.
    void run_frame(SimInput in) {
        ASSERT_EQ(genesis_replay_begin(&in), 1);
        fake_step(in, genesis_replay_executions());
        genesis_replay_complete();
    }

    // A recorded run: cold capture, six frames, a rewind to checkpoint 2,
    // two more frames, a battery RAM store.
    void record(const uint8_t *sram, size_t sram_size) {
        // A null log path asks for a recording; play() passes a path instead. The last argument
        // comes back as "SRAM 1" in the header. An ASSERT that fails here leaves record() only,
        // and the calling test carries on.
        ASSERT_EQ(
            genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, sram, sram_size, 1),
            1);
        // Ids count up from 1, so the cold capture is 1 and the one taken before frame 3 is 2.
        // Playback refuses a log whose ids skip.
        EXPECT_EQ(genesis_replay_checkpoint(), 1u);
        FakeMachine saved{};
        for (int f = 0; f < 6; ++f) {
            if (f == 3) {
                // The copy belongs to the same moment as checkpoint 2, with frames 0 to 2 done and
                // frame 3 not yet run.
                saved = g_fake;
                EXPECT_EQ(genesis_replay_checkpoint(), 2u);
            }
            run_frame(input(f));
        }
        // While recording, the module is told just the checkpoint id, so the test puts the machine
        // back itself. Both must name the same moment, or the hashes of frames 6 and 7 would not
        // follow from checkpoint 2 at playback. The execution count is not rewound: 6 + 2 frames
        // end the log with "E 8".
        g_fake = saved;
        genesis_replay_restored(2);
        for (int f = 6; f < 8; ++f) run_frame(input(f));
        EXPECT_EQ(genesis_replay_line("P\n"), 1);
        genesis_replay_shutdown();
        // Must be read before the reset below, which clears the session's result. That reset also
        // lets a caller start another session straight away.
        EXPECT_FALSE(genesis_replay_failed());
        genesis_replay_reset_for_tests();
    }

    // Plays the log; returns the exit status the shell would give.
    int play(const std::string &path, std::string *err = nullptr, const uint8_t *sram = nullptr,
             size_t sram_size = 0) {
        // There is a reset before the run but none after it, so callers can still ask for
        // finished, failed and the execution count once play() has returned.
        genesis_replay_reset_for_tests();
        // Playback starts from a zeroed machine, so a recording must have started from one too,
        // unless its log attaches the loaded state it began with.
        g_fake = FakeMachine{};
        // Google Test allows one stderr capture at a time, so a caller has to end its own before
        // calling play(). The capture stays open until after shutdown to catch messages from every
        // stage.
        testing::internal::CaptureStderr();
        int status = 0;
        if (!genesis_replay_init(dir_.str().c_str(), path.c_str(), kCrc, kRomSize, sram, sram_size,
                                 0)) {
            // Status 1 means the log was refused before anything ran. Status 2 comes from
            // genesis_replay_exit_status when playback started and then failed, and 0 means it
            // matched.
            status = 1;
        } else {
            // Begin fills this from the log and returns 0 when there is nothing more to play. It
            // is blanked after every tick so that a field begin failed to fill could not pass with
            // the previous frame's value.
            SimInput in{};
            while (genesis_replay_begin(&in)) {
                fake_step(in, genesis_replay_executions());
                genesis_replay_complete();
                in = SimInput{};
            }
            status = genesis_replay_exit_status();
        }
        genesis_replay_shutdown();
        const std::string text = testing::internal::GetCapturedStderr();
        if (err) *err = text;
        return status;
    }

    TempDir dir_;
    std::string log_;
};

}  // namespace

TEST_F(FeedbackReplay, RecordsTheFormatLineByLine) {
    const uint8_t sram[4] = {1, 2, 3, 4};
    g_replay_host_links.settings = [](ReplaySettings *s) {
        *s = ReplaySettings{1, 3, 0, 1, 8, 60, 80, 0, 1, 7};
    };
    record(sram, sizeof sram);
    const auto l = lines(slurp(log_));
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], "GENESISREPLAY 1");
    EXPECT_EQ(l[1], "BUILD cafef00d game 1 git x; test build");
    EXPECT_EQ(l[2], "ROM 1234abcd 2097152");
    EXPECT_EQ(l[3], "SRAM 1");
    char s_line[64];
    // The startup attachment is described by its length and the hash of its bytes, and the bytes
    // themselves go to the ".sav" sidecar.
    std::snprintf(s_line, sizeof s_line, "S 0 4 %08x", fnv1a32(sram, 4));
    EXPECT_EQ(l[4], s_line);
    EXPECT_EQ(l[5], "K 1");
    EXPECT_EQ(l[6], "I 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0");
    EXPECT_EQ(l[7].substr(0, 4), "H 1 ");
    EXPECT_EQ(l[12], "K 2");
    EXPECT_EQ(l[13], "I 3 6f 3 0 0 0 0 1 0 3 0 0 0 0 0 0 0");
    EXPECT_EQ(l[15], "I 4 94 4 0 0 0 0 0 0 1 0 0 0 0 0 0 0") << "player 2 unplugged";
    EXPECT_EQ(l[l.size() - 7], "R 2");
    EXPECT_EQ(l[l.size() - 2], "P");
    EXPECT_EQ(l.back(), "E 8");
    EXPECT_EQ(slurp(log_ + ".sav"), std::string("\1\2\3\4"));
    const std::string cfg = slurp(log_ + ".config.ini");
    EXPECT_NE(cfg.find("window_scale = 3\n"), std::string::npos);
    EXPECT_NE(cfg.find("aspect = fit\n"), std::string::npos);  // index 7 is out of range
    EXPECT_NE(cfg.find("[mods.diagnostics]\nenabled = 0\n"), std::string::npos);
    EXPECT_EQ(slurp(log_ + ".mods.txt"), "(none)\n");
}

// The full round trip: eight executions are played because the frames before the rewind are run
// again as well as those after it.
TEST_F(FeedbackReplay, PlaybackReproducesTheRecordedRun) {
    record(nullptr, 0);
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
    EXPECT_TRUE(genesis_replay_finished());
    EXPECT_EQ(genesis_replay_executions(), 8u);
    EXPECT_EQ(g_sram_stores, 1);
    EXPECT_NE(err.find("[feedback-replay] all 8 recorded executions matched"), std::string::npos);
}

TEST_F(FeedbackReplay, FirstDivergenceNamesTheExecutionAndPartition) {
    record(nullptr, 0);
    // Set after the recording, so the log holds the clean hashes and only the playback goes wrong.
    g_diverge_at = 4;
    std::string err;
    EXPECT_EQ(play(log_, &err), 2);
    EXPECT_NE(err.find("FIRST DIVERGENCE execution=4 machine/audio/input actual="),
              std::string::npos)
        << err;
    // The divergence line alone says it: no second line repeats the failure.
    EXPECT_EQ(err.find("[feedback-replay]"), err.rfind("[feedback-replay]")) << err;
    // The cause is a changed partition in an ordinary frame, so the message about a checkpoint
    // would point the reader at the wrong place.
    EXPECT_EQ(err.find("checkpoint mismatch"), std::string::npos) << err;
    EXPECT_TRUE(genesis_replay_failed());
}

TEST_F(FeedbackReplay, ARunStartedFromALoadedStateIsAttachedAndReplays) {
    FakeMachine loaded{};
    loaded.cpu = 77;
    loaded.machine = 5;
    const std::string state = dir_ / "start.state";
    spit(state, std::string(reinterpret_cast<const char *>(&loaded), sizeof loaded));
    // The order matters: the machine takes on the state, the module is told which file it came
    // from, and then record() opens the session. record() does no reset at its start, so the
    // announced file is still known when init runs.
    fake_load_file(state.c_str());
    genesis_replay_boot_state(state.c_str());
    record(nullptr, 0);
    const auto l = lines(slurp(log_));
    // The loaded state adds an L line and its own S line before K 1, which moves from index 5 to
    // 7. The 28 is the size of FakeMachine: 4 + 16 + 4 + 4 bytes.
    EXPECT_EQ(l[5], "L");
    EXPECT_EQ(l[6].substr(0, 7), "S 0 28 ");
    EXPECT_EQ(l[7], "K 1");
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
    EXPECT_FALSE(replay_test::exists(dir_ / "replay-loaded-state.bin"));
}

// A state file saved between frames is marked where it was saved; the
// playback saves one at the same place, before the frame that follows.
TEST_F(FeedbackReplay, ASaveIsRecordedAndSavedAgainAtItsPlace) {
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    for (int f = 0; f < 4; ++f) {
        if (f == 2) genesis_replay_file_saved("/saved/here.state");
        run_frame(input(f));
    }
    genesis_replay_shutdown();
    ASSERT_FALSE(genesis_replay_failed());
    const auto l = lines(slurp(log_));
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[8].substr(0, 4), "H 2 ");
    EXPECT_EQ(l[9], "W");
    EXPECT_EQ(l[10].substr(0, 4), "I 2 ");
    // The link lambdas capture nothing, so they report through statics. Those outlive the test
    // body, hence the clear below in case the test runs more than once in a process.
    static std::vector<uint32_t> s_saved_after;  // executions played before each save
    static std::string s_saved_to;
    s_saved_after.clear();
    g_replay_host_links.save_state_file = [](const char *path) {
        s_saved_after.push_back(genesis_replay_executions());
        s_saved_to = path;
        return 1;
    };
    // Whatever the folder holds under the name the save once had stays as it
    // is: the save goes into a private folder of its own, removed after it.
    const std::string old_name = dir_ / "replay-saved-state.bin";
    const std::string victim = dir_ / "victim.txt";
    spit(victim, "the player's");
    std::filesystem::create_symlink(victim, old_name);
    static bool s_private = false;
    g_replay_host_links.save_state_file = [](const char *path) {
        s_saved_after.push_back(genesis_replay_executions());
        s_saved_to = path;
        struct stat st;
        const std::string folder = std::filesystem::path(path).parent_path();
        // The mask 077 covers the permission bits of group and others, so the folder must be open
        // to its owner alone. The target file must not exist yet when the save is asked for.
        s_private = stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) == 0 &&
                    !std::filesystem::exists(path);
        spit(path, "saved");
        // A second file beside the state shows that the whole private folder is removed, not just
        // the path that was handed over.
        spit(std::string(path) + ".thumb", "a side file");
        return 1;
    };
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
    // One save, made when two executions had been played, which is where the W line stands between
    // H 2 and I 2.
    EXPECT_EQ(s_saved_after, std::vector<uint32_t>{2});
    EXPECT_TRUE(s_private) << s_saved_to;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(s_saved_to).parent_path()))
        << s_saved_to;
    EXPECT_TRUE(std::filesystem::is_symlink(old_name));
    EXPECT_EQ(slurp(victim), "the player's");
    // A match of rfind at position 0 means "starts with". The dash at the end of the prefix
    // matters: the link planted as "replay-saved-state.bin" does not match, while a leftover
    // scratch name would.
    for (const auto &e : std::filesystem::directory_iterator(dir_.str()))
        EXPECT_EQ(e.path().filename().string().rfind("replay-saved-state-", 0), std::string::npos)
            << e.path();
}

// Whatever sits at the old scratch name is left alone: a link to another
// file is not written through, a FIFO does not block the playback, and no
// scratch file stays behind.
TEST_F(FeedbackReplay, ALoadedStateIsReplayedWithoutWritingThroughWhatIsInTheFolder) {
    FakeMachine loaded{};
    loaded.cpu = 41;
    const std::string state = dir_ / "start.state";
    spit(state, std::string(reinterpret_cast<const char *>(&loaded), sizeof loaded));
    fake_load_file(state.c_str());
    genesis_replay_boot_state(state.c_str());
    record(nullptr, 0);
    const std::string scratch = dir_ / "replay-loaded-state.bin";
    const std::string victim = dir_ / "victim.txt";
    // The same log is played twice, with a different obstacle in the folder each time.
    for (const char *what : {"link", "fifo"}) {
        SCOPED_TRACE(what);
        // Clears the link left by the first round before the FIFO is made, since mkfifo fails on a
        // name that exists. Removing a link leaves its target in place.
        std::filesystem::remove(scratch);
        spit(victim, "not a state");
        if (std::string(what) == "link") std::filesystem::create_symlink(victim, scratch);
        else ASSERT_EQ(mkfifo(scratch.c_str(), 0600), 0);
        alarm(20);  // a blocking open ends the test instead of hanging it
        std::string err;
        EXPECT_EQ(play(log_, &err), 0) << err;
        alarm(0);
        EXPECT_EQ(slurp(victim), "not a state");
        // The obstacle itself must still be there too: a playback that deleted or replaced it
        // would leave a regular file or nothing.
        EXPECT_TRUE(std::filesystem::is_symlink(scratch) || std::filesystem::is_fifo(scratch));
        for (const auto &e : std::filesystem::directory_iterator(dir_.str()))
            EXPECT_EQ(e.path().filename().string().rfind("replay-loaded-state-", 0),
                      std::string::npos)
                << e.path();
    }
}

// A logs folder that cannot be made is named with the reason.
TEST_F(FeedbackReplay, ALogsFolderThatCannotBeMadeIsNamedWithTheReason) {
    // A regular file takes the place of the parent folder, so making "logs" beneath it fails with
    // the system's "Not a directory" on any account, whatever its permissions.
    const std::string not_a_folder = dir_ / "plain.txt";
    spit(not_a_folder, "x");
    testing::internal::CaptureStderr();
    genesis_replay_init(not_a_folder.c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(genesis_replay_active());
    EXPECT_NE(err.find("[feedback-replay] " + not_a_folder +
                       "/logs: cannot create logs directory: Not a directory"),
              std::string::npos)
        << err;
}

// Failing to attach the state ends the recording but not the program: init and begin still return
// 1, so the game would go on. The log stops at the startup S line, with no L line for a state it
// could not store.
TEST_F(FeedbackReplay, ABootStateThatCannotBeAttachedRecordsNothingAndSaysSo) {
    genesis_replay_boot_state((dir_ / "missing.state").c_str());
    testing::internal::CaptureStderr();
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(": cannot attach loaded state file"), std::string::npos) << err;
    EXPECT_FALSE(genesis_replay_active());
    SimInput in{};
    EXPECT_EQ(genesis_replay_begin(&in), 1);
    genesis_replay_shutdown();
    EXPECT_EQ(lines(slurp(log_)).back().substr(0, 2), "S ");
}

// Recording can be switched off by the environment variable or by the settings. The variable is
// removed before the second half so that the settings alone decide there. Both times init still
// reports success, and not even the logs folder is made.
TEST_F(FeedbackReplay, RecordingOffLeavesNoFiles) {
    setenv("GENESIS_REPLAY_RECORD", "0", 1);
    EXPECT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    genesis_replay_shutdown();
    unsetenv("GENESIS_REPLAY_RECORD");
    genesis_replay_reset_for_tests();
    g_replay_host_links.settings = [](ReplaySettings *s) { *s = ReplaySettings{}; };
    EXPECT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    genesis_replay_shutdown();
    EXPECT_FALSE(replay_test::exists(dir_ / "logs"));
}

// Each case opens a fresh recording, provokes one failure, then sends more events to show that the
// recorder stays quiet afterwards.
TEST_F(FeedbackReplay, RecorderStopsOnceOnTheFirstFailure) {
    struct Case {
        const char *name;
        std::function<void()> provoke;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"snapshot inside a tick",
         [] {
             // Begin without complete leaves a tick open, which is what makes the snapshot that
             // follows invalid.
             SimInput in{};
             genesis_replay_begin(&in);
             genesis_replay_checkpoint();
         },
         "snapshot taken inside a tick; recording cannot reproduce it"},
        {"unknown restore", [] { genesis_replay_restored(9); },
         "restored checkpoint was not recorded"},
        {"unreadable loaded file", [] { genesis_replay_file_loaded("/nonexistent/state"); },
         "cannot attach loaded state file"},
        {"save inside a tick",
         [] {
             SimInput in{};
             genesis_replay_begin(&in);
             genesis_replay_file_saved("/some/state");
         },
         "cannot record saved state file"},
        {"hashes unavailable",
         [] {
             g_replay_host_links.partition_hashes = nullptr;
             SimInput in{};
             genesis_replay_begin(&in);
             genesis_replay_complete();
         },
         "cannot inspect completed machine"},
    };
    for (const Case &c : cases) {
        genesis_replay_reset_for_tests();
        // The last case sets this link to null, so it is put back at the start of each round,
        // whatever the order of the cases.
        g_replay_host_links.partition_hashes = fake_hashes;
        testing::internal::CaptureStderr();
        ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0),
                  1);
        c.provoke();
        genesis_replay_restored(1);  // later events write and print nothing
        genesis_replay_line("P\n");
        genesis_replay_shutdown();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(log_ + ": " + c.reason), std::string::npos) << c.name << "\n" << err;
        // The search starts at the reason itself, so a further message from the later restore,
        // line or shutdown calls would be found.
        EXPECT_EQ(err.find("[feedback-replay]", err.find(c.reason)), std::string::npos) << c.name;
        const std::string text = slurp(log_);
        // A failed recording gets no end marker, so playback can tell it from a run that ended
        // normally.
        EXPECT_EQ(text.find("\nE "), std::string::npos) << c.name;
        EXPECT_EQ(text.find("\nP\n"), std::string::npos) << c.name;
    }
}

// Damaged, foreign, future and cut logs: a clear reason naming the log, the
// right exit status, and the machine untouched when playback cannot start.
TEST_F(FeedbackReplay, BadLogsAreRefusedWithTheirReason) {
    record(nullptr, 0);
    const std::string good = slurp(log_);
    const std::string sav = slurp(log_ + ".sav");
    // Replaces the first occurrence in the good log. If the text is absent the test fails, so a
    // change in the format cannot quietly turn a damaged log into an undamaged one.
    auto edit = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    const auto l = lines(good);
    const std::string first_input = l[6] + "\n";
    struct Case {
        const char *name;
        std::string log;
        int status;
        const char *reason;
    };
    // Status 1 marks faults found before the first frame, 2 those met while playing. The
    // checkpoint history is checked up front: a wrong K or R id deep in the log is refused with 1,
    // while a bad input line or a missing end gives 2.
    const std::vector<Case> cases = {
        {"foreign file", "PK\3\4 not a replay\n", 1,
         "not a replay log (no \"GENESISREPLAY 1\" line)"},
        {"future version", edit("GENESISREPLAY 1\n", "GENESISREPLAY 2\n"), 1,
         "a replay log of another format version (this build reads 1)"},
        {"other build", edit("BUILD cafef00d", "BUILD cafef00e"), 1,
         "recorded by a different build of the program"},
        {"damaged build line", edit("BUILD cafef00d", "BUILD cafef0"), 1,
         "damaged header (BUILD line)"},
        {"other image", edit("ROM 1234abcd", "ROM 1234abce"), 1,
         "recorded with a different cartridge image"},
        {"empty file", "", 1, "not a replay log (no \"GENESISREPLAY 1\" line)"},
        {"damaged start-up attachment", edit("S 0 0 811c9dc5", "S 0 0 811c9dc6"), 1,
         "invalid startup SRAM attachment"},
        {"checkpoint ids skip", edit("K 2\n", "K 3\n"), 1, "invalid checkpoint history"},
        {"restore of an unknown id", edit("R 2\n", "R 7\n"), 1, "invalid checkpoint history"},
        {"cut after an input line", good.substr(0, good.find(first_input) + first_input.size()), 2,
         "incomplete result after input (possible hang/crash)"},
        {"no end marker", good.substr(0, good.rfind("E 8\n")), 2,
         "incomplete report: no normal end marker (possible hang/crash)"},
        {"wrong end count", edit("E 8\n", "E 9\n"), 2, "invalid or unavailable replay checkpoint"},
        {"data after the end", good + "\n", 2, "invalid or unavailable replay checkpoint"},
        {"pad word above fff", edit(first_input, "I 0 1000 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\n"), 2,
         "invalid controller bits"},
        {"players mask 40", edit(first_input, "I 0 0 0 0 0 0 0 0 0 40 0 0 0 0 0 0 0\n"), 2,
         "invalid frame inputs or display policy"},
        {"negative display field", edit(first_input, "I 0 0 0 0 0 0 0 0 0 3 -1 0 0 0 0 0 0\n"), 2,
         "invalid frame inputs or display policy"},
        {"signed execution", edit(first_input, "I +0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\n"), 2,
         "invalid frame inputs or display policy"},
        {"upper-case pad", edit(first_input, "I 0 A 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\n"), 2,
         "invalid frame inputs or display policy"},
        {"eighteenth field", edit(first_input, "I 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0 0\n"), 2,
         "invalid frame inputs or display policy"},
        {"500,000 more fields",
         edit(
             first_input, "I 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0" +
                              [] {
                                  std::string more;
                                  // Adds a million characters to one line, which must be refused
                                  // for the same reason as a single extra field.
                                  for (int i = 0; i < 500000; ++i) more += " 0";
                                  return more;
                              }() +
                              "\n"),
         2, "invalid frame inputs or display policy"},
        {"two blanks", edit("R 2\n", "R  2\n"), 2, "invalid or unavailable replay checkpoint"},
        {"hash with trailing byte", edit(l[7] + "\n", l[7] + "x\n"), 2,
         "incomplete result after input (possible hang/crash)"},
    };
    for (const Case &c : cases) {
        spit(log_, c.log);
        std::string err;
        EXPECT_EQ(play(log_, &err), c.status) << c.name << "\n" << err;
        EXPECT_NE(err.find("[feedback-replay] " + log_ + ": " + c.reason), std::string::npos)
            << c.name << "\n"
            << err;
        if (c.status == 1) {
            // The first recorded frame has pad word 0 and would leave cpu at 0 as well, so the
            // execution count is checked beside it.
            EXPECT_EQ(g_fake.cpu, 0u) << c.name;
            EXPECT_EQ(genesis_replay_executions(), 0u) << c.name;
        }
    }
    // The files themselves: each refusal names the file at fault and why.
    struct FileCase {
        const char *name;
        std::function<void()> make;
        std::string file, reason;
    };
    const std::string log_sav = log_ + ".sav";
    // These cases change what lies on disk rather than the log's text. The message starts with the
    // log's name even when the ".sav" is at fault, and the attachment's path follows in the
    // reason.
    const std::vector<FileCase> files = {
        {"a missing log", [&] { std::filesystem::remove(log_); }, log_,
         "cannot open the log: No such file or directory"},
        {"a FIFO at the log",
         [&] {
             std::filesystem::remove(log_);
             ASSERT_EQ(mkfifo(log_.c_str(), 0600), 0);
         },
         log_, "cannot open the log: is a FIFO, not a regular file"},
        {"a folder at the log",
         [&] {
             std::filesystem::remove(log_);
             std::filesystem::create_directory(log_);
         },
         log_, "cannot open the log: is a folder, not a regular file"},
        {"a missing attachment file", [&] { std::filesystem::remove(log_sav); }, log_,
         "its attachments " + log_sav + ": No such file or directory"},
        {"an attachment file over the limit",
         [&] { spit(log_sav, sav + std::string(33554433, '\0')); }, log_,
         "its attachments " + log_sav + ": cannot be read, or larger than the attachment limit"},
    };
    alarm(20);  // a blocking open ends the test instead of hanging it
    for (const FileCase &c : files) {
        // The round before may have left a FIFO or a folder at this name. It has to go first, as
        // opening a FIFO for writing waits for a reader. Both files are then rewritten whole.
        std::filesystem::remove_all(log_);
        spit(log_, good);
        spit(log_sav, sav);
        c.make();
        std::string err;
        EXPECT_EQ(play(log_, &err), 1) << c.name << "\n" << err;
        EXPECT_NE(err.find("[feedback-replay] " + c.file + ": " + c.reason), std::string::npos)
            << c.name << "\n"
            << err;
    }
    alarm(0);
    std::filesystem::remove_all(log_);
}

TEST_F(FeedbackReplay, StartupBatteryRamComesFromTheLog) {
    const uint8_t sram[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    record(sram, sizeof sram);
    uint8_t window[8] = {};
    // Starts at a value that is neither 0 nor 1, so the check below proves that the call stored
    // something.
    int loaded = -1;
    EXPECT_EQ(genesis_replay_boot_sram(log_.c_str(), window, sizeof window, &loaded), 1);
    EXPECT_EQ(std::memcmp(window, sram, 8), 0);
    EXPECT_EQ(loaded, 1);
    uint8_t wrong[4] = {};
    testing::internal::CaptureStderr();
    // The buffer must have the recorded length: 4 bytes against 8 is refused, and nothing is
    // copied into it.
    EXPECT_EQ(genesis_replay_boot_sram(log_.c_str(), wrong, sizeof wrong, &loaded), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[feedback-replay] invalid startup SRAM attachment\n");
    EXPECT_EQ(wrong[0], 0);
    // The RAM taken from the log is handed back as the startup RAM, as a real start would do
    // before playback.
    EXPECT_EQ(play(log_, nullptr, window, sizeof window), 0);
}

TEST_F(FeedbackReplay, ExceptionsOfServicesStayInsideTheModule) {
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as returning void and would not fit the link.
    g_replay_host_links.partition_hashes = [](uint32_t *, size_t) -> int {
        throw std::runtime_error("hash service broke");
    };
    SimInput in{};
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
        EXPECT_EQ(genesis_replay_begin(&in), 1);
        genesis_replay_complete();
        genesis_replay_shutdown();
    });
    EXPECT_NE(testing::internal::GetCapturedStderr().find(": recording failed"), std::string::npos);
    EXPECT_TRUE(genesis_replay_failed());

    ReplayModProvider p{};
    // Even the out-of-memory exception must turn into a plain 0 and not reach the caller.
    p.features = [](void *) -> int { throw std::bad_alloc(); };
    p.feature_get = [](void *, int, ReplayModFeature *) { return 1; };
    EXPECT_NO_THROW(EXPECT_EQ(genesis_replay_mods(&p, nullptr), 0));
}

// A long session reaches the log's text limit: the log ends there as a log,
// after the last whole execution, with the line that says the recording
// stopped; its playback plays it to that line and says so.
TEST_F(FeedbackReplay, AtTheTextLimitTheLogEndsWithItsStopLine) {
    // Keeps the old limit when constructed, before the assignment below, and puts it back on every
    // way out of the test, including an ASSERT that returns early.
    struct Limit {
        uint64_t was = g_replay_text_limit;
        ~Limit() { g_replay_text_limit = was; }
    } restore;
    g_replay_text_limit = 1500;
    testing::internal::CaptureStderr();
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    for (int f = 0; f < 200; ++f) {
        SimInput in = input(f);
        genesis_replay_begin(&in);
        fake_step(in, genesis_replay_executions());
        genesis_replay_complete();
    }
    genesis_replay_file_loaded("/nonexistent/after/the/stop");  // nothing more is said
    genesis_replay_shutdown();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(genesis_replay_failed()) << said;
    const std::string text = slurp(log_);
    EXPECT_LE(text.size(), 1500u);
    const auto l = lines(text);
    ASSERT_GE(l.size(), 3u);
    // Read before play(), whose reset would lose it. Frames that run after the stop are not
    // counted, so it stays below 200.
    const uint32_t done = genesis_replay_executions();
    EXPECT_GT(done, 3u);
    EXPECT_LT(done, 200u);
    // X takes the place of E and carries the count of executions recorded. It must fit within the
    // limit itself, as the size check above covers the whole file.
    EXPECT_EQ(l.back(), "X " + std::to_string(done));
    EXPECT_EQ(l[l.size() - 2].substr(0, 2), "H ");
    EXPECT_EQ(text.find("\nE "), std::string::npos);
    EXPECT_NE(said.find(log_ + ": the 1500-byte limit of the log is reached after " +
                        std::to_string(done) + " executions; the recording stops here"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("[feedback-replay]", said.find("recording stops here")), std::string::npos)
        << said;
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
    EXPECT_TRUE(genesis_replay_finished());
    EXPECT_NE(
        err.find("[feedback-replay] the recording stopped at its size limit after " +
                 std::to_string(done) + " executions; all " + std::to_string(done) + " matched"),
        std::string::npos)
        << err;
    EXPECT_EQ(err.find("possible hang/crash"), std::string::npos) << err;
}

// Loaded state files fill the log's attachments up to their limit: the
// recording stops there as at the text limit, before the lines that would
// name the file, so the log stays a log that plays back to its stop line.
TEST_F(FeedbackReplay, AtTheAttachmentLimitTheLogEndsWithItsStopLine) {
    struct Limit {
        uint64_t was = g_replay_state_limit;
        ~Limit() { g_replay_state_limit = was; }
    } restore;
    // Four and a half states: 4 * 28 + 14 = 126 bytes. Four files fill 112, and the fifth would
    // need 140.
    g_replay_state_limit = 4 * sizeof(FakeMachine) + sizeof(FakeMachine) / 2;
    const std::string state = dir_ / "loaded.state";
    testing::internal::CaptureStderr();
    ASSERT_EQ(genesis_replay_init(dir_.str().c_str(), nullptr, kCrc, kRomSize, nullptr, 0, 0), 1);
    for (int f = 0; f < 12; ++f) {
        run_frame(input(f));
        // Writes out the machine as it stands, so the announced load changes nothing and the next
        // frame follows on from the same state.
        spit(state, std::string(reinterpret_cast<const char *>(&g_fake), sizeof g_fake));
        genesis_replay_file_loaded(state.c_str());
    }
    genesis_replay_shutdown();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(genesis_replay_failed()) << said;
    const auto l = lines(slurp(log_));
    ASSERT_GE(l.size(), 3u);
    // One file is announced after each frame, so the fifth, which does not fit, comes after five
    // executions. The line before X is an H, which shows that no L line was written for it.
    EXPECT_EQ(l.back(), "X 5") << said;
    EXPECT_EQ(l[l.size() - 2].substr(0, 2), "H ");
    EXPECT_EQ(slurp(log_ + ".sav").size(), 4 * sizeof(FakeMachine));
    EXPECT_NE(said.find(log_ + ": the " + std::to_string(g_replay_state_limit) +
                        "-byte limit of the log's attachments is reached after 5 executions; "
                        "the recording stops here"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("bounded state attachment limit"), std::string::npos) << said;
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
    EXPECT_TRUE(genesis_replay_finished());
    EXPECT_NE(err.find("the recording stopped at its size limit after 5 executions"),
              std::string::npos)
        << err;
}

// The sidecars are the recording's own files: a link at the name of the
// ".sav", ".config.ini" or ".mods.txt" is replaced, and what it pointed at
// is left as it was.
TEST_F(FeedbackReplay, LinksAtTheSidecarsAreReplacedNotWrittenThrough) {
    // The recorder would make this folder itself, but the links have to be in place before it
    // starts.
    std::filesystem::create_directories(dir_ / "logs");
    const std::string victim = dir_ / "victim";
    spit(victim, "the player's own file\n");
    const std::vector<std::string> names = {log_ + ".sav", log_ + ".config.ini",
                                            log_ + ".mods.txt"};
    for (const std::string &n : names) std::filesystem::create_symlink(victim, n);
    record(nullptr, 0);
    EXPECT_EQ(slurp(victim), "the player's own file\n");
    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(std::filesystem::is_symlink(n));
        EXPECT_TRUE(std::filesystem::is_regular_file(n));
    }
    EXPECT_NE(slurp(log_ + ".config.ini").find("[video]\n"), std::string::npos);
    EXPECT_EQ(slurp(log_ + ".mods.txt"), "(none)\n");
    std::string err;
    EXPECT_EQ(play(log_, &err), 0) << err;
}

// A FIFO, folder or link to a device where an older generation or a sidecar
// belongs is moved aside, said once, and the recording goes on; nothing
// blocks, and the next run records without a word.
TEST_F(FeedbackReplay, ASpecialFileAmongTheGenerationsIsMovedAsideAndRecordingGoesOn) {
    record(nullptr, 0);
    // The machine is zeroed before each further recording because play() starts from zero; a log
    // begun from leftover state would diverge at once.
    g_fake = FakeMachine{};
    record(nullptr, 0);  // generations 0 and 1 exist
    // Two runs have left the current log and ".previous-1", so ".previous-2.sav" does not exist
    // yet and its FIFO needs no removal first. The others replace files that are already there.
    const std::vector<std::string> bad = {log_ + ".previous-1", log_ + ".previous-2.sav",
                                          log_ + ".config.ini", log_ + ".previous-1.mods.txt"};
    std::filesystem::remove(bad[0]);
    ASSERT_EQ(mkfifo(bad[0].c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(bad[1].c_str(), 0600), 0);
    std::filesystem::remove(bad[2]);
    std::filesystem::create_directory(bad[2]);
    std::filesystem::remove(bad[3]);
    std::filesystem::create_symlink("/dev/null", bad[3]);
    alarm(20);  // a blocking open ends the test instead of hanging it
    testing::internal::CaptureStderr();
    g_fake = FakeMachine{};
    record(nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    alarm(0);
    for (const std::string &b : bad) {
        SCOPED_TRACE(b);
        EXPECT_NE(err.find("[feedback-replay] " + b + " is a"), std::string::npos) << err;
        EXPECT_NE(err.find("; moved aside to " + b + ".unrecognised, recording goes on\n"),
                  std::string::npos)
            << err;
        // The link is tested with is_symlink because the other two checks follow links and would
        // look at the device behind it.
        EXPECT_TRUE(std::filesystem::is_fifo(b + ".unrecognised") ||
                    std::filesystem::is_directory(b + ".unrecognised") ||
                    std::filesystem::is_symlink(b + ".unrecognised"));
    }
    EXPECT_EQ(lines(slurp(log_)).back(), "E 8");
    // The second run's log has moved into this place, where the FIFO stood, so a readable log must
    // begin here.
    EXPECT_EQ(slurp(log_ + ".previous-1").rfind("GENESISREPLAY 1\n", 0), 0u);
    std::string again;
    EXPECT_EQ(play(log_, &again), 0) << again;
    // play() leaves its session's state standing and record() does not reset at its start, so the
    // reset has to be made here.
    genesis_replay_reset_for_tests();
    testing::internal::CaptureStderr();
    g_fake = FakeMachine{};
    record(nullptr, 0);
    // The obstacles now lie under their ".unrecognised" names, so a further run finds ordinary
    // files and has nothing to report.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("moved aside"), std::string::npos);
}
