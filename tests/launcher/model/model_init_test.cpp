// Initialisation: defaults and limits taken from the configuration, the
// normalisation of the stored settings, the first image, and what the shell
// may write back.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "base/crc32.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/model/launcher_values.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

TEST(LauncherInit, ConfigurationDefaults) {
    struct Case {
        const char *title;
        int players;
        const char *console;
        int want_players;
        const char *want_title;
    } cases[] = {
        {nullptr, 0, "SEGA GENESIS", 2, "Unknown Game"},
        {"", 9, "", 8, "Unknown Game"},
        {"T", 7, "SEGA GENESIS", 6, "T"},
        {"T", -3, "SEGA GENESIS", 1, "T"},
    };
    for (const Case &k : cases) {
        RecompLauncherCConfig c{};
        c.title = k.title;
        c.player_count = k.players;
        c.console_name = k.console;
        Model m;
        m.init(c);
        EXPECT_EQ(m->player_count, k.want_players) << k.players;
        EXPECT_STREQ(m->title, k.want_title);
        EXPECT_STREQ(m->media_label, "ROM");
        EXPECT_EQ(m->view, 0);
        EXPECT_EQ(m->action, 0);
        EXPECT_EQ(m->job_progress, -1.0f);
    }
}

TEST(LauncherInit, StoredSettingsAreNormalised) {
    struct Case {
        int depth, interval, port3;
        int want_depth, want_interval, want_port3;
    } cases[] = {
        // Rewind values are kept as the game uses them: within its bounds
        // (4..240 snapshots, every 1..60 frames), listed in the rows or not.
        {75, 30, 5, 75, 30, 0}, {200, 2, 1, 200, 2, 1}, {100, 12, -1, 100, 12, 0},
        {60, 6, 0, 60, 6, 0},   {0, 0, 0, 4, 1, 0},     {500, 99, 0, 240, 60, 0},
    };
    for (const Case &k : cases) {
        LauncherSettings s{};
        s.RewindDepth = k.depth;
        s.RewindInterval = k.interval;
        s.PortTypeP[2] = k.port3;
        Model m;
        m.init(genesis_config(0), "", &s);
        EXPECT_EQ(m->settings.RewindDepth, k.want_depth);
        EXPECT_EQ(m->settings.RewindInterval, k.want_interval);
        EXPECT_EQ(m->settings.PortTypeP[2], k.want_port3);
    }
}

TEST(LauncherInit, OverfullTextsAreTerminated) {
    LauncherSettings s;
    std::memset(&s, 'x', sizeof s);
    Model m;
    m.init(genesis_config(0), "", &s);
    EXPECT_EQ(m->settings.Msu1Pack[sizeof m->settings.Msu1Pack - 1], 0);
    // Patch texts are reset without a patch offer; netplay hand-off cleared.
    EXPECT_EQ(m->settings.RomPatchEnabled, 0);
    EXPECT_EQ(m->settings.RomPatchPath[0], 0);
    EXPECT_EQ(m->settings.NetplayLaunch.enabled, 0);
}

TEST(LauncherInit, ConfigDir) {
    TempDir dir;
    ScopedCwd cwd(dir.path);
    struct Case {
        const char *path;
        std::string want;
    } cases[] = {
        {"/etc/game/config.ini", "/etc/game/"},
        {"C:\\g\\config.ini", "C:\\g\\"},
        {"settings.ini", std::filesystem::canonical(dir.path).string() + "/"},
        {nullptr, ""},
    };
    for (const Case &k : cases) {
        RecompLauncherCConfig c{};
        c.config_path = k.path;
        Model m;
        m.init(c);
        EXPECT_EQ(std::string(m->config_dir), k.want);
    }
}

TEST(LauncherInit, FirstImageFromTheSidecar) {
    TempDir dir;
    ScopedCwd cwd(dir.path);
    auto rom = image_bytes(0x200000);
    write_bytes(dir.file("game.bin"), rom);
    RecompLauncherCConfig c = genesis_config(base_crc32(0, rom.data(), rom.size()));

    Model none;
    none.init(c);
    EXPECT_FALSE(none->has_image);
    EXPECT_STREQ(none->image_name, "(none)");

    write_text(dir.file("rom.cfg"), dir.file("game.bin") + "\r\n");
    Model remembered;
    remembered.init(c);
    EXPECT_EQ(std::string(remembered->image_path), dir.file("game.bin"));
    EXPECT_EQ(remembered->verdict, 1);

    // A readable initial path wins over the sidecar; an unreadable one loses.
    write_bytes(dir.file("other.bin"), image_bytes(16));
    Model given;
    given.init(c, dir.file("other.bin").c_str());
    EXPECT_EQ(std::string(given->image_path), dir.file("other.bin"));
    // The fallback says where the image came from and why the remembered
    // one was not used.
    testing::internal::CaptureStderr();
    Model vanished;
    vanished.init(c, dir.file("gone.bin").c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(vanished->image_path), dir.file("game.bin"));
    EXPECT_NE(said.find("[launcher] the remembered image " + dir.file("gone.bin") +
                        " cannot be opened (No such file or directory); using " +
                        dir.file("game.bin") + ", named in " + dir.file("rom.cfg") + "\n"),
              std::string::npos)
        << said;

    // A sidecar naming a file that is gone gives the initial path unchanged.
    write_text(dir.file("rom.cfg"), dir.file("gone.bin") + "\n");
    Model stale;
    stale.init(c, "x.bin");
    EXPECT_STREQ(stale->image_path, "x.bin");
    EXPECT_EQ(stale->verdict, 6);
}

TEST(LauncherInit, SidecarBesideTheExecutable) {
    TempDir work, exe_dir;
    ScopedCwd cwd(work.path);
    ScopedExeDir exe(exe_dir.path);
    write_bytes(exe_dir.file("game.bin"), image_bytes(64));
    write_text(exe_dir.file("disc.cfg"), exe_dir.file("game.bin") + "\n");
    Model m;
    m.init(genesis_config(0, 0));
    EXPECT_EQ(std::string(m->image_path), exe_dir.file("game.bin"));
}

// The data folder's sidecar names its folder, so the program's folder
// holds no other copy of it: it is opened once, whether it names an image
// that is gone or nothing at all.
TEST(LauncherInit, DataFolderSidecarIsReadOnce) {
    TempDir work, exe_dir, data;
    ScopedCwd cwd(work.path);
    ScopedExeDir exe(exe_dir.path);
    const std::string sidecar = data.file("rom.cfg");
    write_text(sidecar, data.file("gone.bin") + "\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes too: the queue merges an event with an unread one just like it.
    ASSERT_GE(inotify_add_watch(watch, sidecar.c_str(), IN_OPEN | IN_CLOSE), 0);
    RecompLauncherCConfig c = genesis_config(0, 0);
    c.rom_sidecar_name = sidecar.c_str();
    Model m;
    m.init(c, "x.bin");
    EXPECT_STREQ(m->image_path, "x.bin");
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(events + at);
            opens += (e->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    close(watch);
    EXPECT_EQ(opens, 1);
}

TEST(LauncherInit, DiscListCountsLeadingEntries) {
    RecompLauncherCDisc discs[] = {
        {1, 0, "/d/1.cue", nullptr}, {2, 0, "", nullptr}, {3, 0, "/d/3.cue", nullptr}};
    RecompLauncherCConfig c = disc_config(discs);
    Model m;
    m.init(c);
    EXPECT_EQ(m->disc_count, 1);
    discs[0].default_path = "";
    Model empty;
    empty.init(c);
    EXPECT_EQ(empty->disc_count, 0);
    EXPECT_EQ(empty->discs, nullptr);
}

TEST(LauncherInit, CapabilityNormalisation) {
    RecompLauncherCConfig c{};
    c.console_name = "SEGA GENESIS";
    c.mouse_supported = 1;
    c.motion_supported = 1;
    c.deadzone_steps_supported = 1;
    c.window_size_supported = 1;
    c.vsync_supported = 1;
    c.fast_forward_speed_min = 0;
    c.fast_forward_speed_max = 1;
    LauncherSettings s{};
    s.DeadzoneP[0] = 57;
    s.WindowWidth = 1000;
    s.VSync = 4;
    s.GyroSensitivity = 9.0f;
    s.FastForwardSpeed = 7;
    Model m;
    m.init(c, "", &s);
    EXPECT_EQ(m->settings.DeadzoneP[0], 50);
    EXPECT_EQ(m->settings.DeadzoneP[1], 50);
    EXPECT_EQ(m->settings.WindowWidth, 960);
    EXPECT_EQ(m->settings.VSync, 1);
    EXPECT_FLOAT_EQ(m->settings.GyroSensitivity, 4.0f);
    EXPECT_FLOAT_EQ(m->settings.MouseSensitivity, 0.06f);
    EXPECT_EQ(m->settings.MouseButtons[2], -1);
    EXPECT_EQ(m->settings.SourceP[0], 1);
    EXPECT_EQ(m->fast_forward_min, 2);
    EXPECT_EQ(m->fast_forward_max, 2);
    EXPECT_EQ(m->settings.FastForwardSpeed, 2);
    EXPECT_EQ(m->settings.WidescreenCells, 8);
}

TEST(LauncherInit, BindingLabels) {
    Model m;
    m.init(genesis_config(0));
    EXPECT_STREQ(m->bind_labels[0], "Up");
    EXPECT_STREQ(m->bind_labels[11], "RShift");
    EXPECT_STREQ(m->bind_labels[12], "");
    EXPECT_STREQ(m->bind_labels[24], "(unbound)");
    EXPECT_STREQ(m->bind_labels[16 * 24 + 11], "(unbound)");
    EXPECT_STREQ(m->bind_labels[2 * 24], "");
}

// Opening and closing the launcher without touching a value changes nothing
// the shell would write back, even where initialisation normalised a value
// settings.ini allows; a real change is reported.
TEST(LauncherInit, OnlyChangedSettingsAreReported) {
    LauncherSettings s{};
    s.RewindDepth = 75;
    s.RewindInterval = 2;
    s.AudioFreq = 44100;
    Model m;
    m.init(genesis_config(0), "", &s);
    EXPECT_EQ(launcher_model_changed_settings(m.get()), 0u);
    launcher_model_cycle_freq(m.get());
    EXPECT_EQ(launcher_model_changed_settings(m.get()), uint32_t{kLsfAudioFreq});
    launcher_model_cycle_rewind_depth(m.get());
    EXPECT_EQ(launcher_model_changed_settings(m.get()), uint32_t{kLsfAudioFreq | kLsfRewindDepth});
    launcher_model_set_port_type(m.get(), 1, 1);
    EXPECT_TRUE(launcher_model_changed_settings(m.get()) & kLsfPlayers);
}

}  // namespace
