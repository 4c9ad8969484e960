// What the player owns is never lost or replaced, nothing hangs on a special
// file, and every refusal names what it refused: the real executable, run
// headless on synthetic images.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blackbox_fixture.h"
#include "test_util.h"
#include "tests/support/synthetic_rom.h"

#ifndef TVXQ77_README
#error "TVXQ77_README must name the README of the tree"
#endif

namespace {

using app_test::Blackbox;
using app_test::Result;

// ---- What the player owns --------------------------------------------------

class PlayerFiles : public Blackbox {
protected:
    // An image whose cartridge header names a battery RAM window of 16 KiB
    // at $200001 (odd bytes).
    std::string image_with_battery_ram() {
        const std::string path = dir.file("battery.bin");
        tvxq_test::SyntheticRom rom;
        rom.put_string(0x100, "SEGA GENESIS");
        rom.put_bytes(0x1B0,
                      {'R', 'A', 0xF8, 0x20, 0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF});
        rom.match_build_identity();
        EXPECT_TRUE(rom.write_file(path));
        return path;
    }
    // Starts the run in the background, waits for `line` on its stderr and
    // sends `sig`; the exit status, or -1.
    int run_until_then_signal(const std::vector<std::string> &args, const std::string &line,
                              int sig, std::string *err_out) {
        const std::string err_path = dir.file("signal_err.txt");
        std::filesystem::remove(err_path);  // a line of the run before is no sign of this one
        pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            headless_child_environment();
            if (!freopen(err_path.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
                _exit(99);
            std::vector<char *> argv = {const_cast<char *>(TVXQ77_EXE)};
            for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(TVXQ77_EXE, argv.data());
            _exit(98);
        }
        bool seen = false;
        for (int i = 0; i < 1200 && !seen; i++) {  // up to 60 s on a loaded machine
            seen = app_test::read_text(err_path).find(line) != std::string::npos;
            if (!seen) usleep(50000);
        }
        kill(pid, seen ? sig : SIGKILL);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        *err_out = app_test::read_text(err_path);
        if (!seen) return -1;
        // Killed by a signal: 128 and its number, as a shell reports it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// The replay log ends with its end line: the run was closed, not cut.
void expect_closed_log(const std::string &data, const std::string &err) {
    const std::string log = app_test::read_text(data + "/logs/TVXQ77-feedback.replay");
    const size_t end = log.rfind("\nE ");
    EXPECT_NE(end, std::string::npos) << err;
    if (end != std::string::npos) {
        EXPECT_EQ(log.find('\n', end + 1), log.size() - 1) << log.substr(end);
    }
}

// Every signal that ends a process and can be caught ends the run as a
// closed window does: battery RAM changed in the last 30 frames, which the
// autosave has not stored yet, is stored on the way out and the replay log
// is closed.
TEST_F(PlayerFiles, EveryEndingSignalStoresTheBatteryRam) {
    const std::string image = image_with_battery_ram();
    const std::string script = dir.file("battery.script");
    // 10 frames a second: the write stays unsettled for three seconds.
    app_test::write_text(script, "WAIT 3\nWRITE_RAM8 200001 AB\nWAIT 100000\n");
    const std::string srm = data + "/battery.srm";
    for (int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                    SIGPROF}) {
        SCOPED_TRACE(strsignal(sig));
        std::filesystem::remove(srm);
        std::string err;
        const int status =
            run_until_then_signal({image, "--input-script", script, "--target-fps", "10"},
                                  "[input_script] WRITE_RAM8 at frame", sig, &err);
        EXPECT_EQ(status, 0) << err;
        const std::string bytes = app_test::read_text(srm);
        ASSERT_GT(bytes.size(), 1u) << err;
        EXPECT_EQ(uint8_t(bytes[1]), 0xABu) << err;  // $200001 is the window's second byte
        expect_closed_log(data, err);
    }
}

// A reader that stops reading (`tvxq77 --hash-frames 1 ... | head -20`) does
// not end the run: the writes to stdout fail quietly, the run goes on to its
// end, stores the battery RAM and closes the log.
TEST_F(PlayerFiles, AClosedPipeOnStdoutEndsNothing) {
    const std::string image = image_with_battery_ram();
    const std::string script = dir.file("battery.script");
    app_test::write_text(script, "WAIT 3\nWRITE_RAM8 200001 AB\nWAIT 100000\n");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string err_path = dir.file("pipe_err.txt");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        headless_child_environment();
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        if (!freopen(err_path.c_str(), "w", stderr)) _exit(99);
        const std::string *args[] = {&image, &script};
        execl(TVXQ77_EXE, TVXQ77_EXE, args[0]->c_str(), "--input-script", args[1]->c_str(),
              "--hash-frames", "1", "--max-frames", "8", static_cast<char *>(nullptr));
        _exit(98);
    }
    close(fds[1]);
    close(fds[0]);  // nobody reads: the first line written meets a closed pipe
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string err = app_test::read_text(err_path);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    const std::string bytes = app_test::read_text(data + "/battery.srm");
    ASSERT_GT(bytes.size(), 1u) << err;
    EXPECT_EQ(uint8_t(bytes[1]), 0xABu) << err;
    expect_closed_log(data, err);
}

// An output the run was asked for and cannot have ends the start with
// status 2 and the reason, the same way for every output, before a frame
// runs; nothing is written in its place.
TEST_F(PlayerFiles, AnOutputThatCannotBeOpenedRefusesTheRun) {
    const std::string folder = dir.file("a_folder");
    std::filesystem::create_directory(folder);
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--wav", folder}, "[WAV] failed to open " + folder + "\n"},
        {{"--framelog", folder}, "[framelog] cannot open '" + folder + "': is a folder"},
        {{"--exec-coverage-out", folder}, "[EXECCOV] cannot open '" + folder + "': is a folder"},
        {{"--mem-write-log", "FF0000-FF00FF"},
         "[MEM-WRITE-LOG] failed to arm (spec=FF0000-FF00FF): memory-write logging is not part "
         "of this build\n"},
        {{"--capture-wav", folder, "--capture-to", "1"}, "[capture] failed to open " + folder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {good, "--max-frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// One rule for relative paths: the program's own kinds of file (state
// files, screenshots, memory dumps, and what it keeps for itself, the crash
// report included) are the data folder's, wherever they are named; every
// other path is taken from the working folder, as the shell gives it.
TEST_F(PlayerFiles, RelativePathsFollowOneRule) {
    const std::string script = dir.file("save.script");
    app_test::write_text(script,
                         "WAIT 2\nSAVE_STATE s.state\nDUMP_RAM r.bin\nWAIT 1\nASSERT_RAM8 FF0000 "
                         "12\n");
    Result r = run({good, "--input-script", script, "--wav", "out.wav", "--framelog", "f.log"});
    ASSERT_EQ(r.status, 3) << r.err;
    for (const char *own : {"s.state", "r.bin", "last_error.log"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(data + "/" + own)) << own << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("work/") + own)) << own;
    }
    for (const char *other : {"out.wav", "f.log"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("work/") + other)) << other;
        EXPECT_FALSE(std::filesystem::exists(data + "/" + other)) << other;
    }
    // --load-state names a state file: the data folder's, as SAVE_STATE's.
    r = run({good, "--max-frames", "2", "--load-state", "s.state"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// What start-up clears or takes over from an earlier run it touches only
// when it is a regular file; anything else at the name is the player's,
// stays, and is said.
TEST_F(PlayerFiles, StartUpTouchesOnlyRegularFilesOfItsOwn) {
    const std::string fallbacks = data + "/interp_fallbacks.log";
    ASSERT_EQ(mkfifo(fallbacks.c_str(), 0600), 0);
    const std::string legacy = data + "/dispatch_misses.TVXQ77.toml";
    std::filesystem::create_directory(legacy);
    const std::string linked = data + "/floor_coverage.TVXQ77.toml";
    const std::string target = dir.file("elsewhere.toml");
    app_test::write_text(target, "not the program's\n");
    std::filesystem::create_symlink(target, linked);
    Result r = run({good, "--max-frames", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string &said :
         {"[startup] " + fallbacks + " is a FIFO, not a regular file; left as it is\n",
          "[evidence] " + legacy + " is a folder",
          "[evidence] " + linked + " is a link, not a regular file; left as it is\n"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    EXPECT_TRUE(std::filesystem::is_fifo(fallbacks));
    EXPECT_TRUE(std::filesystem::is_directory(legacy));
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(app_test::read_text(target), "not the program's\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/dispatch_misses.toml")) << r.err;
    // A regular file of an earlier run is cleared, and a regular older
    // name taken over, as before.
    std::filesystem::remove(fallbacks);
    app_test::write_text(fallbacks, "old\n");
    r = run({good, "--max-frames", "2"});
    EXPECT_FALSE(std::filesystem::exists(fallbacks)) << r.err;
}

// The sound dumps say what they do in this build (nothing is written) and
// name no build option that does not exist.
TEST_F(PlayerFiles, SoundDumpsSayThatNothingIsWritten) {
    Result r = run({good, "--max-frames", "3", "--snd-dump-frame", "1", "--snd-dump-vint", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[SND] this build keeps no sound trace; nothing written\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[CHIP] this build keeps no chip trace; nothing written\n"),
              std::string::npos)
        << r.err;
    for (const char *absent : {"GEN_DEV_TRACE", "auto-dumped"})
        EXPECT_EQ(r.err.find(absent), std::string::npos) << r.err;
}

// Every writer refuses a target that is there and is not a regular file,
// names the path and the reason, and leaves it as it was.
TEST_F(PlayerFiles, WritersLeaveSpecialFilesAsTheyAre) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = dir.file("device");
    std::filesystem::create_symlink("/dev/null", device);
    const std::string script = dir.file("writes.script");
    app_test::write_text(script, "WAIT 2\nSAVE_STATE " + fifo + "\nWAIT 1\nSAVE_STATE " + device +
                                     "\nWAIT 1\nDUMP_RAM " + fifo + "\nDUMP_VRAM " + device +
                                     "\nSCREENSHOT " + fifo + "\nWAIT 1\nEXIT 0\n");
    Result r = run({good, "--input-script", script});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string &said :
         {fifo + " is a FIFO, not a regular file; left untouched",
          device + " is a device, not a regular file; left untouched",
          "[RAMDUMP] failed to open " + fifo, "[VRAMDUMP] failed to open " + device})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    // An output the command line asks for refuses the run instead.
    r = run({good, "--input-script", script, "--wav", device});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("[WAV] cannot open '" + device + "': is a device"), std::string::npos)
        << r.err;
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(device));
    EXPECT_EQ(std::filesystem::read_symlink(device), "/dev/null");
}

// A data folder that is not there yet is made with its parents, and the run
// saves into it; one that cannot be a folder ends the start with the reason.
TEST_F(PlayerFiles, AMissingDataFolderIsMadeOrTheStartRefused) {
    const std::string deep = dir.file("new/deeper/data");
    Result r = run({good, "--max-frames", "2"}, {"GENESIS_USER_DIR=" + deep}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(std::filesystem::exists(deep + "/logs/TVXQ77-feedback.replay")) << r.err;
    const std::string file = dir.file("a_file");
    app_test::write_text(file, "not a folder");
    const std::string fifo = dir.file("fifo_dir");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string folder, reason;
    } cases[] = {
        {file, "it is a file, not a folder"},
        {fifo, "it is not a folder"},
        {file + "/below", "Not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        r = run({good, "--max-frames", "2"}, {"GENESIS_USER_DIR=" + c.folder}, false);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("GENESIS_USER_DIR " + c.folder +
                             " cannot be the data folder: " + c.reason + "\n"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(app_test::read_text(file), "not a folder");
}

// ---- Special files that would hang -----------------------------------------

using SpecialFiles = Blackbox;

// A FIFO named settings.ini, or where an older replay generation or a
// sidecar belongs, neither hangs the start nor stops the recording.
TEST_F(SpecialFiles, FifosInTheDataFolderNeitherHangNorStopTheRecording) {
    ASSERT_EQ(mkfifo((data + "/settings.ini").c_str(), 0600), 0);
    std::filesystem::create_directories(data + "/logs");
    const std::string log = data + "/logs/TVXQ77-feedback.replay";
    ASSERT_EQ(mkfifo((log + ".previous-1").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((log + ".config.ini").c_str(), 0600), 0);
    Result r = run({good, "--max-frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[settings] cannot read " + data + "/settings.ini: not a regular file"),
              std::string::npos)
        << r.err;
    for (const std::string &moved : {log + ".previous-1", log + ".config.ini"})
        EXPECT_NE(r.err.find("[feedback-replay] " + moved +
                             " is a FIFO, not a regular file; moved aside to " + moved +
                             ".unrecognised, recording goes on\n"),
                  std::string::npos)
            << r.err;
    const std::string text = app_test::read_text(log);
    EXPECT_NE(text.find("\nE 3\n"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_fifo(data + "/settings.ini"));
}

// ---- Clear errors -------------------------------------------------------------

using ClearErrors = Blackbox;

// Each option the program does not know is named, one line each, and the run
// does not start; --help prints the accepted options and ends with 0, and the
// README's list is that very text.
TEST_F(ClearErrors, UnknownOptionsAreNamedAndHelpMatchesTheReadme) {
    Result r = run({good, "--max-frmes", "30", "--trubo"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option '--max-frmes' (--help lists the options)\n"
                         "unknown option '--trubo' (--help lists the options)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("unknown option", r.err.find("--trubo")), std::string::npos) << r.err;
    r = run({"--help"}, {}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Usage: tvxq77 [options] [image.bin]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  0..255   the code of an input script's EXIT line\n"),
              std::string::npos);
    // The README shows the list as an indented block from its "Usage:" line.
    const std::string readme = app_test::read_text(TVXQ77_README);
    const size_t at = readme.find("    Usage: tvxq77 [options] [image.bin]\n");
    ASSERT_NE(at, std::string::npos);
    std::string block;
    for (size_t p = at; p < readme.size();) {
        const size_t nl = readme.find('\n', p);
        const std::string line = readme.substr(p, nl - p);
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        block += (line.empty() ? "" : line.substr(4)) + "\n";
        p = nl + 1;
    }
    while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\n\n") == 0) block.pop_back();
    EXPECT_EQ(block, r.out);
    // --help reads no file: it answers whatever GENESIS_USER_DIR holds.
    for (const char *folder : {"relative/dir", "/dev/null/below"}) {
        SCOPED_TRACE(folder);
        Result h = run({"--help"}, {std::string("GENESIS_USER_DIR=") + folder}, false);
        EXPECT_EQ(h.status, 0) << h.err;
        EXPECT_EQ(h.out, r.out);
    }
}

// Input-script lines whose value does not fit refuse the run with their line
// number and the limit, instead of a state landing under another name or a
// run reporting success for EXIT 256.
TEST_F(ClearErrors, ScriptValuesThatDoNotFitRefuseTheRun) {
    const struct {
        std::string line, reason;
    } cases[] = {
        {"SAVE_STATE " + std::string(300, 's'),
         "input_script: line 2: a word of 300 characters is longer than the limit of 259\n"},
        {"EXIT 256", "input_script: line 2: EXIT 256 is outside 0..255\n"},
        {"WRITE_RAM16 1FF0000 1234", "input_script: line 2: address 1FF0000 is above $FFFFFF\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 30));
        const std::string script = dir.file("fit.script");
        app_test::write_text(script, "WAIT 1\n" + c.line + "\n");
        Result r = run({good, "--input-script", script});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

}  // namespace
