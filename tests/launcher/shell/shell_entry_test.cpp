// The launcher entry without its window: the start-up hand-offs, the
// configuration and settings this build fills, config.ini through the
// settings table, the window-size file and the write-back to the shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_config.h"
#include "app/app_launcher.h"
#include "launcher/model/launcher_values.h"
#include "launcher/shell/config_ini.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/entry_text.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/netplay_handoff.h"
#include "launcher/shell/window_size.h"
#include "runtime/bus/rom_identity.h"
#include "tests/launcher/model/model_test_util.h"

namespace fs = std::filesystem;

namespace {

fs::path temp_dir(const char *tag) { return lm_test::fresh_dir(std::string("entry_") + tag); }

using lm_test::read_text;
using lm_test::write_text;

// Runs the launcher in a child with its standard output in a pipe; the
// child's exit status is the launcher's result, plus 10 when it marked the
// self-test.
struct ChildRun {
    // Stays -1 when the child did not exit normally, for example after a signal, so it can match
    // no expected exit code.
    int status = -1;
    std::string out;
};

// Forks so that the changed environment, the redirected output and a launcher that ends its own
// process stay out of the test process. path_env replaces the whole PATH, which decides which
// helper programs the picker can find. With through_shell the run goes through app_launcher_run
// instead of calling the launcher directly.
ChildRun run_child_launcher(const std::string &path_env, bool through_shell = false) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Descriptor 1 is standard output, so from here on whatever the launcher prints lands in
        // the pipe.
        dup2(fds[1], 1);
        setenv("VESSA_UI_PICKER_SELFTEST", "1", 1);
        setenv("PATH", path_env.c_str(), 1);
        if (through_shell) {
            // The shell's launcher service ends the process after the test.
            char result[1024];
            const int rc = app_launcher_run("Tovrik VXQ 77", "", result, sizeof result, "", "");
            // _exit does not flush stdio, and output to a pipe is block buffered, so without this
            // the printed lines would be lost.
            std::fflush(stdout);
            // _exit rather than exit: the child must not run the exit handlers it inherited from
            // the test program.
            _exit(rc);
        }
        const char *slot = "";
        const int rc = run_recomp_launcher("Tovrik VXQ 77", "", &slot, "", "", nullptr);
        std::fflush(stdout);
        // The added 10 carries the self-test flag across the process border, since the parent
        // cannot see the child's globals.
        _exit(rc + (g_launcher_selftest_ran ? 10 : 0));
    }
    // The parent has to drop its own write end. While any copy is open, read never reports end of
    // file and the loop below would hang after the child is gone.
    close(fds[1]);
    ChildRun r;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    // Waiting comes after the pipe is drained; a child blocked on a full pipe would never exit.
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Runs the self-test once with a dialog program on the PATH and once without, then once more
// through the shell's launcher service.
TEST(LauncherEntry, PickerSelfTestPrintsItsLinesAndEndsWithoutAWindow) {
    const fs::path dir = temp_dir("selftest");
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path zenity = bin / "zenity";
    // The script poses as the dialog program and prints one fixed path, which the picker has to
    // report back without its line end.
    write_text(zenity, "#!/bin/sh\necho /games/tvxq77.bin\n");
    // Without the execute bit the script could not be started from the PATH.
    chmod(zenity.c_str(), 0755);
    // An empty directory as the whole PATH leaves the picker no dialog program to find.
    const fs::path none = dir / "empty";
    fs::create_directories(none);

    // With the script the expected result is 1 and its path; without it the result is -1, the path
    // is empty and the built-in fallback is announced.
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {bin.string(),
         "[picker-selftest] native_available=1\n"
         "[picker-selftest] result=1 path=[/games/tvxq77.bin]\n"
         "[picker-selftest] builtin_fallback=no\n"},
        {none.string(),
         "[picker-selftest] native_available=0\n"
         "[picker-selftest] result=-1 path=[]\n"
         "[picker-selftest] builtin_fallback=yes\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ChildRun r = run_child_launcher(c.path);
        // The launcher still answers kLauncherAbsent after the self-test; the 10 on top proves
        // that the self-test ran and the launcher did not merely decline.
        EXPECT_EQ(r.status, kLauncherAbsent + 10);
        EXPECT_EQ(r.out, c.expected);
    }
    const ChildRun shell = run_child_launcher(none.string(), true);
    EXPECT_EQ(shell.status, 1) << "the shell is told to end the process";
    // Only a part of the output is looked for here, so the shell may print lines of its own around
    // it.
    EXPECT_NE(shell.out.find("builtin_fallback=yes"), std::string::npos);
    fs::remove_all(dir);
}

// A shell stand-in that counts its calls and keeps its values in memory.
struct FakeShell {
    // The single copy that get hands out and set replaces; a test presets it before the run and
    // compares it afterwards.
    LauncherHostValues values{};
    int reloads = 0;
    int saves = 0;
    std::string saved_path;

    // The callbacks are lambdas without captures so that they convert to plain function pointers;
    // the object therefore travels through the user pointer and is recovered here.
    static FakeShell &of(void *user) { return *static_cast<FakeShell *>(user); }
    // The returned host points back at this object, so the FakeShell must stay alive and in place
    // for as long as the host is used.
    LauncherHost host() {
        // Value-initialising leaves the callbacks that are not assigned below null, mod_provider
        // among them.
        LauncherHost h{};
        h.user = this;
        h.get = [](void *u, LauncherHostValues *out) { *out = of(u).values; };
        h.set = [](void *u, const LauncherHostValues *in) { of(u).values = *in; };
        // Reports success without touching the values, so whatever differs after a run was put
        // there through set.
        h.reload = [](void *u, const char *) {
            ++of(u).reloads;
            return 1;
        };
        h.save = [](void *u, const char *path) {
            ++of(u).saves;
            // Copied into a string, so it remains readable after the launcher's path buffer is
            // gone.
            of(u).saved_path = path;
            return 1;
        };
        h.expected_crc32 = 0x12345678u;
        h.expected_size = 2097152;
        return h;
    }
};

// A hand-off is requested through the environment but no netplay table exists to carry it out. The
// run must end with kLauncherQuit, give the same reason on standard error and in the status file,
// and still go through one reload and one save.
TEST(LauncherEntry, NetplayHandOffWithoutATableFailsAndSaysSo) {
    const fs::path dir = temp_dir("netplay");
    const fs::path record = dir / "match.json";
    // The record exists and has content, so the failure cannot come from reading it.
    write_text(record, "{\"session\":7}");
    setenv("RECOMP_NETPLAY_LAUNCH", record.c_str(), 1);
    // An inherited self-test request would send the run down the other start-up path.
    unsetenv("VESSA_UI_PICKER_SELFTEST");
    FakeShell shell;
    // A value other than zero, so a write-back that cleared the settings would show.
    shell.values.volume = 70;
    const LauncherHost host = shell.host();
    const char *slot = "/games/before.bin";
    testing::internal::CaptureStderr();
    const int rc = run_recomp_launcher("Tovrik VXQ 77", "/games/before.bin", &slot,
                                       (dir / "settings.ini").c_str(),
                                       (dir / "rom-TVXQ77.cfg").c_str(), &host);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string why =
        "this build of the game cannot start a match it did not negotiate itself; update the "
        "game";
    EXPECT_EQ(rc, kLauncherQuit);
    EXPECT_NE(err.find("netplay handoff: " + why + "\n"), std::string::npos) << err;
    // The status file's name is the record's full name with .status added: match.json gives
    // match.json.status.
    EXPECT_EQ(read_text(dir / "match.json.status"), "{\"ok\":false,\"why\":\"" + why + "\"}\n");
    // The variable is gone from this process after the run, so a later launcher run does not meet
    // the same hand-off again.
    EXPECT_EQ(std::getenv("RECOMP_NETPLAY_LAUNCH"), nullptr);
    // The slot was preset before the call; a failed hand-off leaves the chosen image alone and, as
    // the next check shows, writes no sidecar.
    EXPECT_STREQ(slot, "/games/before.bin");
    EXPECT_FALSE(fs::exists(dir / "rom-TVXQ77.cfg"));
    // settings.ini is still written back, unchanged.
    EXPECT_EQ(shell.reloads, 1);
    EXPECT_EQ(shell.saves, 1);
    EXPECT_EQ(shell.values.volume, 70);
    fs::remove_all(dir);
}

// A netplay engine stand-in for the hand-off's own steps.
struct FakeNetplay {
    // The defaults describe an engine that accepts the match. The cases below fill the members by
    // position, so their order here matters: {0, "", 1, 0, "E42"} means applied, no error text,
    // launch information given, not enabled, error code E42.
    int apply_result = 0;
    const char *apply_error = "";
    int info_result = 1;
    int enabled = 1;
    // Ends up as the last part of the message when the record was applied but no match is enabled.
    const char *code = "";
    // Counts launch_ack calls; an accepted hand-off acknowledges once.
    int acks = 0;
    static FakeNetplay &of(void *u) { return *static_cast<FakeNetplay *>(u); }
};

// Calls the hand-off directly with a table, one case for each place where it can stop, and
// compares the status file as exact text.
TEST(LauncherEntry, NetplayHandOffStepsAndTheirMessages) {
    const fs::path dir = temp_dir("netplay_steps");
    const fs::path record = dir / "match.json";
    write_text(record, "{}");
    write_text(dir / "empty.json", "");
    // The refusal with a reason also covers JSON escaping: quotes and the backslash gain a
    // backslash, and the tab becomes a space. A refusal without text gets a general sentence
    // instead of an empty reason.
    struct Case {
        const char *name;
        fs::path record;
        FakeNetplay np;
        int result;
        std::string status;
    } cases[] = {
        {"accepted", record, {}, 0, "{\"ok\":true}\n"},
        {"missing",
         dir / "none.json",
         {},
         1,
         "{\"ok\":false,\"why\":\"cannot read the launch record " + (dir / "none.json").string() +
             "\"}\n"},
        {"empty",
         dir / "empty.json",
         {},
         1,
         "{\"ok\":false,\"why\":\"the launch record " + (dir / "empty.json").string() +
             " is empty or too large\"}\n"},
        {"refused silently",
         record,
         {1, ""},
         1,
         "{\"ok\":false,\"why\":\"the game refused the launch record\"}\n"},
        {"refused with a reason",
         record,
         {1, "bad \"room\"\tname\\"},
         1,
         "{\"ok\":false,\"why\":\"bad \\\"room\\\" name\\\\\"}\n"},
        {"not settled",
         record,
         {0, "", 1, 0, "E42"},
         1,
         "{\"ok\":false,\"why\":\"the game could not settle the match: E42\"}\n"},
    };
    // The reference is not const because np.user is a plain void pointer to the case's own engine,
    // whose counter launch_ack changes.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecompLauncherCNetplayCallbacks np{};
        np.user = &c.np;
        np.apply_launch_record = [](void *u, const char *, char *error, int size) {
            // The text is cut to the size the hand-off passes in, so a long reason cannot run past
            // its buffer.
            std::snprintf(error, size, "%s", FakeNetplay::of(u).apply_error);
            return FakeNetplay::of(u).apply_result;
        };
        np.launch_info = [](void *u, LaunchRecord *out) {
            // Session 9 is arbitrary but not zero, so finding it in the settings later proves that
            // the launch information was taken over.
            out->enabled = FakeNetplay::of(u).enabled;
            out->session = 9;
            out->slot = 2;
            return FakeNetplay::of(u).info_result;
        };
        np.last_error_code = [](void *u) { return FakeNetplay::of(u).code; };
        np.launch_ack = [](void *u) { ++FakeNetplay::of(u).acks; };
        RecompLauncherCConfig config{};
        config.netplay = &np;
        LauncherSettings settings{};
        // Several cases share match.json, so a status file left by an earlier one could otherwise
        // satisfy the check below.
        fs::remove(c.record.string() + ".status");
        testing::internal::CaptureStderr();
        const int rc =
            launcher_netplay_handoff(c.record.c_str(), &config, "/games/g.bin", &settings);
        // The text is not needed, but the capture has to be closed: GoogleTest allows only one at
        // a time, and the next case opens another.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.result);
        EXPECT_EQ(read_text(c.record.string() + ".status"), c.status);
        if (rc == 0) {
            EXPECT_STREQ(picked, "/games/g.bin");
            EXPECT_EQ(settings.NetplayLaunch.session, 9u);
            EXPECT_EQ(c.np.acks, 1);
        } else {
            // Every failing case must leave the launch disabled, whichever step it stopped at.
            EXPECT_EQ(settings.NetplayLaunch.enabled, 0);
        }
    }
    fs::remove_all(dir);
}

TEST(LauncherEntry, ConfigurationAsThisBuildFillsIt) {
    FakeShell shell;
    LauncherHost host = shell.host();
    host.expected_crc32 = g_expected_rom_crc32;
    // Being static, the provider can be used by the lambda without a capture, which keeps the
    // lambda convertible to a function pointer.
    static RecompLauncherCModProvider provider{};
    host.mod_provider = [](void *, const char *package, const char *) {
        EXPECT_EQ(package, nullptr);
        return static_cast<const RecompLauncherCModProvider *>(&provider);
    };
    // Deliberately not initialised: launcher_fill_config has to set every field checked below, the
    // null pointers included.
    RecompLauncherCConfig c;
    launcher_fill_config(&c, "Tovrik VXQ 77", "/data/settings.ini", &host);
    EXPECT_STREQ(c.title, "Tovrik VXQ 77");
    EXPECT_STREQ(c.region, "NTSC-U (USA)");
    EXPECT_EQ(c.expected_crc32, g_expected_rom_crc32);
    EXPECT_EQ(c.has_expected_crc32, 1);
    EXPECT_EQ(c.expected.size, 2097152u);
    EXPECT_EQ(c.player_count, 2);
    EXPECT_STREQ(c.console_name, "SEGA GENESIS");
    EXPECT_STREQ(c.theme_name, "genesis");
    EXPECT_STREQ(c.keybinds_path, "/data/settings.ini");
    // Derived from the settings path: the folder of /data/settings.ini with the file name rom.cfg.
    EXPECT_STREQ(c.rom_sidecar_name, "/data/rom.cfg") << "the image sidecar is the data folder's";
    EXPECT_EQ(c.config_path, nullptr);
    EXPECT_EQ(c.mod_provider, &provider);
    EXPECT_EQ(c.rom_pattern_count, 5);
    EXPECT_STREQ(c.rom_patterns[4], "*.68k");
    EXPECT_STREQ(c.rom_type_text, "Sega Genesis ROM (.bin/.md/.gen/.smd/.68k)");
    EXPECT_EQ(c.netplay, nullptr);
    // A completely filled configuration for this console is still not one that the config.ini
    // reader and writer serve.
    EXPECT_FALSE(launcher_settings_supported(&c));
}

// The store is refused only when the profile is saturn, in any letter case, and at least one of
// the two binding flags is set. The same flags with genesis or with no profile keep it.
TEST(LauncherEntry, SaturnFramesWithHostBindingsHaveNoBindingStore) {
    struct Case {
        const char *profile;
        int array_bindings, single_port;
        bool store;
    } cases[] = {
        {"genesis", 0, 0, true}, {"genesis", 1, 1, true}, {"saturn", 0, 0, true},
        {"saturn", 1, 0, false}, {"saturn", 0, 1, false}, {"SATURN", 0, 1, false},
        {nullptr, 0, 1, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.profile ? k.profile : "(no profile)");
        RecompLauncherCConfig c{};
        c.array_bindings_enabled = k.array_bindings;
        c.single_port_view = k.single_port;
        EXPECT_EQ(launcher_uses_binding_store(k.profile, c), k.store);
    }
}

// Converts shell values to launcher settings for all six players, with values that differ between
// neighbours so that a mixed-up index shows.
TEST(LauncherEntry, SettingsFromTheShell) {
    LauncherHostValues v{};
    v.window_scale = 3;
    v.frequency = 44100;
    v.rewind_depth = 45;
    // Pairs of shell device and expected launcher source. Device 3 folds into source 1, and the
    // unlisted 7 falls back to 0. Because 1 and 3 both become 1, the way back cannot be computed
    // from the source alone, which is why the write-back compares two copies.
    const int devices[6][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {7, 0}, {1, 1}};
    for (int p = 0; p < 6; ++p) {
        v.players[p].device = devices[p][0];
        v.players[p].pad_type = p % 2;
        v.players[p].deadzone = 10 + p;
    }
    LauncherSettings s;
    launcher_settings_from_host(v, &s);
    // Nothing was set in the shell values for these two; the conversion supplies 2 and 1 itself.
    EXPECT_EQ(s.OutputMethod, 2);
    EXPECT_EQ(s.EnableAudio, 1);
    EXPECT_EQ(s.WindowScale, 3);
    EXPECT_EQ(s.AudioFreq, 44100);
    EXPECT_EQ(s.RewindDepth, 45);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(s.SourceP[p], devices[p][1]) << p;
        EXPECT_EQ(s.PortTypeP[p], p % 2) << p;
        EXPECT_EQ(s.DeadzoneP[p], 10 + p) << p;
    }
}

// The write-back takes the settings as they were at the start, as they are now, and the reloaded
// values. A field is replaced only where the first two differ, so values the launcher cannot
// express survive.
TEST(LauncherEntry, WriteBackReplacesOnlyWhatChanged) {
    LauncherSettings before{};
    before.RewindDepth = 45;  // a depth the launcher's cycle does not offer
    before.RewindInterval = 7;
    before.Volume = 100;
    before.SourceP[0] = 1;
    before.SourceP[1] = 1;
    LauncherSettings after = before;
    LauncherHostValues reloaded{};
    reloaded.rewind_depth = 45;
    reloaded.rewind_interval = 7;
    reloaded.volume = 100;
    reloaded.window_scale = 1;
    // Device 3 appears as source 1 in the launcher's copy, so writing the source straight back
    // would turn the 3 into a 1.
    reloaded.players[0].device = 3;
    reloaded.players[1].device = 1;
    reloaded.players[2].device = 2;

    LauncherHostValues v = reloaded;
    launcher_settings_to_host(before, after, 2, true, &v);
    // Comparing the whole structure also covers fields that the test does not name.
    EXPECT_EQ(std::memcmp(&v, &reloaded, sizeof v), 0) << "nothing changed, nothing replaced";

    after.Volume = 40;
    after.WindowScale = 2;
    after.SourceP[0] = 1;  // stays keyboard: device 3 stays 3
    after.SourceP[1] = 2;
    after.PortTypeP[1] = 1;
    after.DeadzoneP[1] = 25;
    after.SourceP[2] = 0;  // player 3 is beyond the build's two players
    // Starts again from the reloaded values, so each call is judged on its own.
    v = reloaded;
    launcher_settings_to_host(before, after, 2, true, &v);
    EXPECT_EQ(v.volume, 40);
    EXPECT_EQ(v.window_scale, 2);
    EXPECT_EQ(v.rewind_depth, 45);
    EXPECT_EQ(v.rewind_interval, 7);
    EXPECT_EQ(v.players[0].device, 3);
    EXPECT_EQ(v.players[1].device, 2);
    EXPECT_EQ(v.players[1].pad_type, 1);
    EXPECT_EQ(v.players[1].deadzone, 25);
    EXPECT_EQ(v.players[2].device, 2);

    v = reloaded;
    launcher_settings_to_host(before, after, 2, false, &v);
    // The pad type did change from 0 to 1 between the copies; the false argument alone keeps it
    // from being written.
    EXPECT_EQ(v.players[1].pad_type, 0) << "without pad modes the pad type is the file's";
}

// The shell's own host: settings.ini reread, the values the launcher does
// not own kept as they are in memory, the rest as the launcher left them.
TEST(LauncherEntry, ShellHostKeepsWhatTheLauncherDoesNotOwn) {
    const fs::path dir = temp_dir("apphost");
    const fs::path ini = dir / "settings.ini";
    // g_app_config is shared by the whole process and may hold what an earlier test left.
    app_config_defaults(&g_app_config);
    g_app_config.presentation_rate = 120;
    g_app_config.bypass_filter = 1;
    g_app_config.rewind_depth = 45;
    g_app_config.rewind_interval = 7;
    g_app_config.volume = 90;
    ASSERT_EQ(app_config_save(ini.c_str()), 1);

    // In memory the shell runs with other rates than the file holds.
    g_app_config.presentation_rate = 144;
    g_app_config.bypass_filter = 0;
    // This record is never created, so the hand-off fails and the run ends without a window, yet
    // still passes through the write-back under test.
    const fs::path record = dir / "match.json";
    setenv("RECOMP_NETPLAY_LAUNCH", record.c_str(), 1);
    const LauncherHost host = app_launcher_host();
    const char *slot = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_recomp_launcher("Tovrik VXQ 77", "", &slot, ini.c_str(),
                                  (dir / "rom-TVXQ77.cfg").c_str(), &host),
              kLauncherQuit);
    testing::internal::GetCapturedStderr();
    // The reload read 120 from the file, but the shell's 144 must be back in memory afterwards.
    EXPECT_EQ(g_app_config.presentation_rate, 144);
    EXPECT_EQ(g_app_config.bypass_filter, 0);
    EXPECT_EQ(g_app_config.rewind_depth, 45);
    EXPECT_EQ(g_app_config.rewind_interval, 7);
    EXPECT_EQ(g_app_config.volume, 90);
    // Loading the file overwrites the global, so the in-memory state is set aside and restored
    // after the checks.
    const AppConfig in_memory = g_app_config;
    ASSERT_EQ(app_config_load(ini.c_str()), 1);
    EXPECT_EQ(g_app_config.rewind_depth, 45);
    EXPECT_EQ(g_app_config.rewind_interval, 7);
    // The save wrote the value from memory, so the file has moved from 120 to 144.
    EXPECT_EQ(g_app_config.presentation_rate, 144);
    g_app_config = in_memory;
    fs::remove_all(dir);
}

// The rewind rows over a settings.ini the game wrote with its own defaults
// (60 snapshots, one every 6 frames, neither in the rows' lists): the rows
// show the values the game uses, a run that leaves them alone writes them
// back unchanged, and a click moves on to the next listed value.
TEST(LauncherEntry, RewindRowsShowTheValuesTheGameUses) {
    const fs::path dir = temp_dir("rewindrows");
    const fs::path ini = dir / "settings.ini";
    app_config_defaults(&g_app_config);
    ASSERT_EQ(app_config_save(ini.c_str()), 1);
    // Pins the starting point: if the defaults or the layout of the file changed, the labels below
    // would be testing something else.
    ASSERT_NE(lm_test::read_text(ini.string()).find("depth = 60\ninterval = 6\n"),
              std::string::npos);
    ASSERT_EQ(app_config_load(ini.c_str()), 1);

    const LauncherHost host = app_launcher_host();
    LauncherHostValues values{};
    host.get(host.user, &values);
    LauncherSettings settings;
    launcher_settings_from_host(values, &settings);
    RecompLauncherCConfig config;
    launcher_fill_config(&config, "Tovrik VXQ 77", ini.c_str(), &host);
    lm_test::Model m;
    m.init(config, "", &settings);
    EXPECT_STREQ(launcher_model_rewind_depth_label(m.get()), "60");
    EXPECT_STREQ(launcher_model_rewind_interval_label(m.get()), "6");

    LauncherHostValues back = values;
    // The second copy comes from the model after its initialisation. Had the model snapped 60 to a
    // listed depth, the write-back would see a change and replace the game's value.
    launcher_settings_to_host(settings, m->settings, 2, true, &back);
    EXPECT_EQ(back.rewind_depth, 60);
    EXPECT_EQ(back.rewind_interval, 6);

    launcher_model_cycle_rewind_depth(m.get());
    launcher_model_cycle_rewind_interval(m.get());
    EXPECT_STREQ(launcher_model_rewind_depth_label(m.get()), "100");
    EXPECT_STREQ(launcher_model_rewind_interval_label(m.get()), "8");
    fs::remove_all(dir);
}

// The gamepad chosen for a player is remembered by its GUID, per player,
// through settings.ini: the next run starts with the same pad chosen.
TEST(LauncherEntry, TheChosenGamepadIsRememberedPerPlayer) {
    const fs::path dir = temp_dir("padguid");
    const fs::path ini = dir / "settings.ini";
    app_config_defaults(&g_app_config);
    app_input_defaults();
    const LauncherHost host = app_launcher_host();
    LauncherHostValues values{};
    host.get(host.user, &values);
    LauncherSettings before;
    launcher_settings_from_host(values, &before);
    LauncherSettings after = before;
    // Two different GUIDs, so players swapped on the way through the file would be noticed.
    const char *const kGuids[2] = {"030000005e0400008e02000010010000",
                                   "03000000de2800000112000001000000"};
    for (int p = 0; p < 2; ++p) {
        // The source and the GUID are set together: 2 selects a gamepad and the GUID says which
        // one.
        after.SourceP[p] = 2;
        std::snprintf(after.GuidP[p], sizeof after.GuidP[p], "%s", kGuids[p]);
    }
    launcher_settings_to_host(before, after, 2, true, &values);
    // The values have to reach the shell before the save, because app_config_save takes only a
    // path and writes the shell's own state.
    host.set(host.user, &values);
    ASSERT_EQ(app_config_save(ini.c_str()), 1);

    // Configuration and input both go back to defaults before the load, so the pads found
    // afterwards can only have come from the file.
    app_config_defaults(&g_app_config);
    app_input_defaults();
    ASSERT_EQ(app_config_load(ini.c_str()), 1);
    LauncherHostValues again{};
    host.get(host.user, &again);
    LauncherSettings next;
    launcher_settings_from_host(again, &next);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(next.SourceP[p], 2) << p;
        EXPECT_STREQ(next.GuidP[p], kGuids[p]) << p;
    }
    // Nobody chose a pad for the third player, so no GUID may spill over from the first two.
    EXPECT_STREQ(next.GuidP[2], "");
    // Leaves the shared input state at its defaults for the tests that follow in this process.
    app_input_defaults();
    fs::remove_all(dir);
}

TEST(LauncherEntry, TheHostLendsTheBuiltInModPackages) {
    const LauncherHost host = app_launcher_host();
    ASSERT_NE(host.mod_provider, nullptr);
    // The user pointer is null and the package name empty, so the provider has to be available
    // without either.
    const RecompLauncherCModProvider *p = host.mod_provider(nullptr, "", "settings.ini");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->features, nullptr);
    EXPECT_EQ(p->features(p->user), 3);
    // A null prepare means that the provider offers no preparation step, and the flag beside it is
    // accordingly 0.
    EXPECT_EQ(p->prepare, nullptr);
    EXPECT_EQ(p->prepare_on_change, 0);
}

// ---- config.ini ----------------------------------------------------------------------

TEST(LauncherEntry, SettingsTableRows) {
    struct Count {
        const char *section;
        int rows;
    } counts[] = {{"BindingsP1", 48}, {"BindingsP8", 48}, {"HostShortcuts", 4},
                  {"Graphics", 12},   {"Sound", 5},       {"General", 2},
                  {"Rewind", 3},      {"Controller", 32}, {"GamepadMap", 8}};
    for (const Count &c : counts) {
        int n = 0;
        for (const LauncherSettingDef &row : kSettings)
            n += std::strcmp(row.section, c.section) == 0;
        EXPECT_EQ(n, c.rows) << c.section;
    }
    for (const LauncherSettingDef &row : kSettings) {
        // Rows address fields by offset and size, so one reaching past the structure would let a
        // read or write touch foreign memory.
        EXPECT_LE(row.offset + row.size, sizeof(LauncherSettings)) << row.section << row.key;
        if (row.type != kSettingString) {
            // Every row that is not text is handled as an int, so a field of another width would
            // be read or written wrongly.
            EXPECT_EQ(row.size, sizeof(int)) << row.key;
        }
    }
    // The 48 rows of the first player take indexes 0 to 47, so index 48 must open the second
    // player's section.
    EXPECT_STREQ(kSettings[47].key, "Pad23");
    EXPECT_STREQ(kSettings[48].section, "BindingsP2");
}

// A console that config.ini serves, with most optional rows switched on. Frame blending and array
// bindings stay off on purpose: the reader test relies on their rows being ignored.
RecompLauncherCConfig snes_config() {
    RecompLauncherCConfig c{};
    c.console_name = "Super Nintendo";
    c.renderer_supported = 1;
    c.vsync_supported = 1;
    c.display_aspect_supported = 1;
    c.rewind_supported = 1;
    c.shader_supported = 1;
    return c;
}

// One file mixes good lines with one bad line per rule. A refused line must leave the field as it
// was and must not stop the reading of later lines.
TEST(LauncherEntry, ConfigIniReaderConvertsEachTypeAndIgnoresBadValues) {
    const RecompLauncherCConfig c = snes_config();
    ASSERT_TRUE(launcher_settings_supported(&c));
    const fs::path dir = temp_dir("configini");
    const fs::path ini = dir / "config.ini";
    write_text(ini,
               "# a comment\n"
               "; another\n"
               "WindowScale = 5\n"  // no section yet
               "[Graphics]\n"
               "  windowscale = 3  \n"
               "Fullscreen = 9\n"
               "LinearFiltering = TRUE\n"
               "IgnoreAspectRatio = 1 # kept\n"
               "OutputMethod = opengl\n"
               "VSync = adaptive\n"
               "DisplayAspect = SquarePixels\n"
               "Shader = /shaders/crt.glsl ; part of the text\n"
               "Renderer = " +
                   std::string(64, 'r') +
                   "\n"
                   "FrameBlend = 1\n"  // not offered
                   "no equals sign here\n"
                   "[Sound\n"
                   "Volume = 10\n"  // section without ']': none
                   "[Sound]\n"
                   "AudioFreq = 44100x\n"
                   "Volume = 55\n"
                   "Volume = " +
                   std::string(2100, '7') +
                   "\n"
                   "[Rewind]\n"
                   "Depth = 601\n"
                   "Interval = 12\n"
                   "[Controller]\n"
                   "SourceP1 = 2\n"
                   "SourceP3 = 1\n"  // Wii only
                   "GuidP1 = 030000005e040000\r\n"
                   "[BindingsP1]\n"
                   "Key0 = 4\n");  // array bindings are not offered
    LauncherSettings s{};
    // These presets make refusals visible: Fullscreen = 9, AudioFreq = 44100x and Depth = 601 must
    // leave 1, 48000 and 60 in place.
    s.Fullscreen = 1;
    s.AudioFreq = 48000;
    s.RewindDepth = 60;
    s.FrameBlend = 0;
    ASSERT_TRUE(launcher_config_ini_read(ini.c_str(), &c, &s));
    // The 5 stood before any section and is ignored; the 3 counts despite the lower-case key and
    // the spaces around it.
    EXPECT_EQ(s.WindowScale, 3);
    EXPECT_EQ(s.Fullscreen, 1);
    EXPECT_EQ(s.LinearFiltering, 1);
    EXPECT_EQ(s.IgnoreAspectRatio, 1);
    EXPECT_EQ(s.OutputMethod, 2);
    EXPECT_EQ(s.VSync, 3);
    EXPECT_EQ(s.DisplayAspect, 1);
    // A semicolon opens a comment only at the start of a line; inside a value it belongs to the
    // text.
    EXPECT_STREQ(s.Shader, "/shaders/crt.glsl ; part of the text");
    // The 64-character name is refused as a whole, not shortened to fit.
    EXPECT_STREQ(s.Renderer, "");
    EXPECT_EQ(s.FrameBlend, 0);
    EXPECT_EQ(s.AudioFreq, 48000);
    // Of three lines only 55 counts: the 10 follows a header without its bracket, and the line of
    // 2100 digits is too long to be taken.
    EXPECT_EQ(s.Volume, 55);
    EXPECT_EQ(s.RewindDepth, 60);
    EXPECT_EQ(s.RewindInterval, 12);
    EXPECT_EQ(s.SourceP[0], 2);
    EXPECT_EQ(s.SourceP[2], 0);
    // The file's line ended in a carriage return, which must not become part of the GUID.
    EXPECT_STREQ(s.GuidP[0], "030000005e040000");
    EXPECT_EQ(s.BindingsKey[0][0], 0);

    RecompLauncherCConfig genesis{};
    genesis.console_name = "SEGA GENESIS";
    EXPECT_FALSE(launcher_settings_supported(&genesis));
    fs::remove_all(dir);
}

// The writer compares the current settings with a baseline and edits the existing file in place,
// so untouched keys and comments stay.
TEST(LauncherEntry, ConfigIniWriterWritesOnlyChangedKeys) {
    const RecompLauncherCConfig c = snes_config();
    const fs::path dir = temp_dir("configini_write");
    const fs::path ini = dir / "config.ini";
    write_text(ini, "[Graphics]\nWindowScale = 2\n# keep me\n");
    LauncherSettings baseline{};
    baseline.WindowScale = 2;
    baseline.VSync = 1;
    baseline.RewindDepth = 60;
    LauncherSettings now = baseline;
    now.VSync = 2;
    now.OutputMethod = 1;
    now.DisplayAspect = 2;
    now.RewindDepth = 900;  // out of range: not written
    now.SourceP[1] = 2;
    std::snprintf(now.Shader, sizeof now.Shader, "a\nb");  // a line break: not written
    // Five keys come from four changed fields: VSync, OutputMethod, DisplayAspect and SourceP2,
    // plus EnableGamepad2, which follows from the source. The refused depth and shader do not
    // count.
    EXPECT_EQ(launcher_config_ini_write(ini.c_str(), &c, &now, &baseline), 5);
    const std::string text = read_text(ini);
    // File values are not always the field's number: VSync 2 is stored as 0, and output method 1
    // and aspect 2 are stored as names.
    for (const char *line :
         {"WindowScale = 2", "# keep me", "VSync = 0", "OutputMethod = SDL-Software",
          "DisplayAspect = 1:1", "SourceP2 = 2", "EnableGamepad2 = true"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const char *key : {"Depth", "Shader", "SourceP1", "EnableGamepad1", "Volume"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << "\n" << text;

    // Starts from the baseline, so the changed values below can only have come from the file, with
    // the stored forms translated back.
    LauncherSettings back = baseline;
    ASSERT_TRUE(launcher_config_ini_read(ini.c_str(), &c, &back));
    EXPECT_EQ(back.VSync, 2);
    EXPECT_EQ(back.OutputMethod, 1);
    EXPECT_EQ(back.DisplayAspect, 2);
    EXPECT_EQ(back.SourceP[1], 2);
    fs::remove_all(dir);
}

// Reads one file under two consoles. The rows that the second console does not offer must leave
// its settings at zero and its text empty.
TEST(LauncherEntry, WiiOnlyRowsAndTheirAvailability) {
    RecompLauncherCConfig wii{};
    wii.console_name = "nintendo wii";
    wii.assist_shortcut_count = 2;
    const char *aspects[] = {"Normal", "Wide"};
    // The configuration holds only a pointer to the names, so the array has to outlive the reads.
    wii.aspect_names = aspects;
    wii.aspect_name_count = 2;
    RecompLauncherCConfig snes = snes_config();
    // The shortcut count is the same on both sides, so it cannot be the reason why the second
    // console ignores the shortcut row.
    snes.assist_shortcut_count = 2;
    const fs::path dir = temp_dir("wii");
    const fs::path ini = dir / "config.ini";
    write_text(ini,
               "[HostShortcuts]\nKey0 = 41\n[Graphics]\nViewMode = 1\n"
               "[Controller]\nSourceP5 = 2\nNameP5 = Pad Five\n");
    LauncherSettings a{};
    LauncherSettings b{};
    ASSERT_TRUE(launcher_config_ini_read(ini.c_str(), &wii, &a));
    ASSERT_TRUE(launcher_config_ini_read(ini.c_str(), &snes, &b));
    EXPECT_EQ(a.HostShortcutsKey[0], 41);
    EXPECT_EQ(a.DisplayAspect, 1);
    EXPECT_EQ(a.SourceP[4], 2);
    EXPECT_STREQ(a.NameP[4], "Pad Five");
    EXPECT_EQ(b.HostShortcutsKey[0], 0);
    EXPECT_EQ(b.DisplayAspect, 0);
    EXPECT_EQ(b.SourceP[4], 0);
    EXPECT_STREQ(b.NameP[4], "");
    // With two names the valid indexes are 0 and 1, so 2 is refused and the field stays 0.
    write_text(ini, "[Graphics]\nViewMode = 2\n");  // index below the name count only
    LauncherSettings c{};
    ASSERT_TRUE(launcher_config_ini_read(ini.c_str(), &wii, &c));
    EXPECT_EQ(c.DisplayAspect, 0);
    fs::remove_all(dir);
}

// ---- launcher-window.ini ---------------------------------------------------------------

TEST(LauncherEntry, WindowDimensionText) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {{"200", 200},   {"16384", 16384}, {"1100 \t\r\n", 1100}, {"199", 0},
                 {"16385", 0},   {"", 0},          {"-300", 0},           {"+300", 0},
                 {"800x600", 0}, {" 800", 0},      {"99999999999999", 0}, {"880\n", 880}};
    for (const Case &c : cases) EXPECT_EQ(launcher_window_dimension(c.text), c.value) << c.text;
}

TEST(LauncherEntry, WindowSizeFile) {
    char out[1024];
    ASSERT_TRUE(launcher_window_file_path("/data/game/config.ini", out, sizeof out));
    EXPECT_STREQ(out, "/data/game/launcher-window.ini");
    ASSERT_TRUE(launcher_window_file_path("config.ini", out, sizeof out));
    EXPECT_STREQ(out, "launcher-window.ini");
    ASSERT_TRUE(launcher_window_file_path("C:\\games\\config.ini", out, sizeof out));
    EXPECT_STREQ(out, "C:\\games\\launcher-window.ini");
    // The input path fits, but 1010 characters plus the 20 of /launcher-window.ini make 1030, too
    // many for the 1024-byte buffer. The function fails instead of returning a shortened path.
    EXPECT_FALSE(launcher_window_file_path((std::string(1010, 'd') + "/config.ini").c_str(), out,
                                           sizeof out));

    const fs::path dir = temp_dir("window");
    const fs::path file = dir / "launcher-window.ini";
    ASSERT_TRUE(launcher_window_size_write(file.c_str(), 1280, 900));
    EXPECT_EQ(
        read_text(file),
        "# Launcher dimensions in logical UI units.\nlogical_width=1280\nlogical_height=900\n");
    int w = 1100;
    int h = 880;
    ASSERT_TRUE(launcher_window_size_read(file.c_str(), &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 900);

    // The first case has a usable width, but a height of 100 is below the minimum of 200. The
    // third shows that the order is free and carriage returns are accepted; the last that blanks
    // around the equals sign are not, unlike in config.ini.
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {{"logical_width=1000\nlogical_height=100\n", false},
                 {"logical_width=1000\n", false},
                 {"logical_height=700\r\nlogical_width=1000\r\n", true},
                 {"logical_width = 1000\nlogical_height=700\n", false}};
    for (const Case &c : cases) {
        write_text(file, c.text);
        // Both are set back before each case, so a value left by the previous one cannot pass for
        // a result.
        w = 1100;
        h = 880;
        EXPECT_EQ(launcher_window_size_read(file.c_str(), &w, &h), c.valid) << c.text;
        // The read is all or nothing: a valid width of 1000 must not be stored when the height is
        // missing or refused.
        EXPECT_EQ(w, c.valid ? 1000 : 1100) << c.text;
        EXPECT_EQ(h, c.valid ? 700 : 880) << c.text;
    }
    fs::remove_all(dir);
}

// equal ignores letter case but compares the full length, and a null text equals nothing, not even
// an empty one. trim cuts both ends and also treats vertical tab and form feed as blank; a text of
// blanks alone becomes empty, not null.
TEST(LauncherEntry, TextHelpers) {
    EXPECT_TRUE(launcher_text::equal("Nintendo Wii", "NINTENDO WII"));
    EXPECT_FALSE(launcher_text::equal("NINTENDO", "NINTENDO WII"));
    EXPECT_FALSE(launcher_text::equal(nullptr, ""));
    char text[] = " \t value \r\n";
    EXPECT_STREQ(launcher_text::trim(text), "value");
    char blank[] = " \v\f ";
    EXPECT_STREQ(launcher_text::trim(blank), "");
}

TEST(LauncherEntry, GuestBindTakesAFreePort) {
    char out[64];
    // An assertion rather than an expectation: the buffer is not initialised, so its text may be
    // read only after success.
    ASSERT_EQ(launcher_udp_prepare_guest_bind(out), 0);
    const int port = std::atoi(out + 8);
    EXPECT_EQ(std::string(out, 8), "0.0.0.0:");
    EXPECT_GE(port, 7778);
    EXPECT_LE(port, 7809);
}

}  // namespace
