// The launcher with its window: the frame loop on the test's X display, and
// whole launcher runs whose decision a test loop stands in for. Without a
// display these cases are skipped; under Xvfb they run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "input/binds/gen_binds.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/mod_jobs.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/platform.h"
#include "launcher/shell/theme.h"
#include "runtime/rom_identity.h"
#include "tests/launcher/model_test_util.h"
#include "tests/support/synthetic_rom.h"

namespace fs = std::filesystem;

namespace {

// An empty DISPLAY counts as no display, the same as an unset one. On success the SDL driver is
// forced to x11, replacing any value from the environment. This has to run before a Window is
// built, because SDL reads the variable when its video part starts.
bool use_display() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

// The "loop_" prefix sets these directories apart by name: the tag "play" becomes "loop_play". The
// caller removes the directory itself when its test ends.
fs::path temp_dir(const char *tag) { return lm_test::fresh_dir(std::string("loop_") + tag); }

using lm_test::read_text;

// ---- Event routing without a window -------------------------------------------------

SDL_Event key_down(SDL_Scancode code, int repeat = 0) {
    // The event is zeroed first, so the fields a helper does not set have a known value instead of
    // stack contents. The other event helpers rely on the same rule.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

SDL_Event button_down(int button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event wheel(int y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    // SDL reports a reversed wheel through the direction field and leaves y as delivered, so the
    // receiver has to negate y itself when the direction is flipped.
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

TEST(LauncherLoop, ModBindingCaptureTexts) {
    // One row is one event sent to a freshly armed capture. `taken` says whether the event is kept
    // from the rest of the launcher, `still_armed` whether the capture goes on waiting. An
    // unusable event is taken but leaves the capture armed, while Escape is taken and disarms it
    // with no text.
    struct Case {
        const char *name;
        SDL_Event event;
        bool wheel_allowed;
        bool taken;
        bool still_armed;
        const char *captured;
    } cases[] = {
        {"key", key_down(SDL_SCANCODE_A), false, true, false, "key:4"},
        {"repeat", key_down(SDL_SCANCODE_A, 1), false, true, true, ""},
        {"escape cancels", key_down(SDL_SCANCODE_ESCAPE), false, true, false, ""},
        {"scancode 0", key_down(static_cast<SDL_Scancode>(0)), false, true, true, ""},
        {"scancode 512", key_down(static_cast<SDL_Scancode>(512)), false, true, true, ""},
        {"mouse 5", button_down(5), false, true, false, "mouse:5"},
        {"mouse 6", button_down(6), false, true, true, ""},
        {"wheel up", wheel(1, false), true, true, false, "wheel:up"},
        {"wheel flipped", wheel(1, true), true, true, false, "wheel:down"},
        {"wheel down", wheel(-2, false), true, true, false, "wheel:down"},
        {"wheel refused", wheel(1, false), false, true, true, ""},
    };
    // The texts use SDL's scancodes: SDL_SCANCODE_A is 4, hence "key:4". Codes 0 and 512 lie just
    // outside the usable range, and button 6 is one past the last accepted button. A flipped wheel
    // with y = 1 counts as -1 and gives "wheel:down"; y = -2 gives that text once, without its
    // size.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is a global, so it is rebuilt for each row; otherwise the text captured by
        // one row would still be there in a row that expects an empty one.
        s_mod_binding_capture = ModBindingCapture{};
        s_mod_binding_capture.active = true;
        s_mod_binding_capture.wheel_allowed = c.wheel_allowed;
        EXPECT_EQ(launcher_mod_capture_event(c.event), c.taken);
        EXPECT_EQ(s_mod_binding_capture.active, c.still_armed);
        EXPECT_STREQ(s_mod_binding_capture.captured, c.captured);
    }
    // A default capture is not armed, and then even an ordinary key has to be left for the normal
    // event handling.
    s_mod_binding_capture = ModBindingCapture{};
    EXPECT_FALSE(launcher_mod_capture_event(key_down(SDL_SCANCODE_A))) << "not armed";
}

TEST(LauncherLoop, MousePositionsInLogicalUnits) {
    SDL_Event e = button_down(1);
    e.button.x = 400;
    e.button.y = 300;
    launcher_scale_mouse_event(&e, 2.0f);
    EXPECT_EQ(e.button.x, 200);
    EXPECT_EQ(e.button.y, 150);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 301;
    m.motion.y = 99;
    m.motion.xrel = -3;
    m.motion.yrel = 5;
    launcher_scale_mouse_event(&m, 2.0f);
    // Halves are cut toward zero: 301 / 2 gives 150, 99 / 2 gives 49, and the movement -3 / 2
    // gives -1, where rounding down would give -2.
    EXPECT_EQ(m.motion.x, 150);
    EXPECT_EQ(m.motion.y, 49);
    EXPECT_EQ(m.motion.xrel, -1);
    EXPECT_EQ(m.motion.yrel, 2);
    SDL_Event same = button_down(1);
    same.button.x = 7;
    // A scale of 1 has to leave positions exactly as they were.
    launcher_scale_mouse_event(&same, 1.0f);
    EXPECT_EQ(same.button.x, 7);
}

// ---- The loop on a display -----------------------------------------------------------

struct Window {
    LauncherPlatform platform{};
    // Remembers whether the platform came up, so the destructor closes it only after a successful
    // open. Tests assert this before they hand the platform to the loop.
    bool open = false;
    Window() { open = launcher_platform_open(&platform, "launcher test", 1100, 880); }
    ~Window() {
        if (open) launcher_platform_close(&platform);
    }
};

RecompLauncherCConfig genesis_config() {
    // The returned config holds only a pointer to this array, so the array is static; an automatic
    // one would be gone as soon as the function returned.
    static const char *const patterns[] = {"*.bin"};
    RecompLauncherCConfig c{};
    c.title = "Tovrik VXQ 77";
    c.console_name = "SEGA GENESIS";
    // Checksum and size are taken from the same constants the synthetic ROM is built around, so an
    // image made with match_build_identity() is accepted under this config.
    c.expected_crc32 = g_expected_rom_crc32;
    c.has_expected_crc32 = 1;
    c.expected.size = tvxq_test::SyntheticRom::kSize;
    c.rom_patterns = patterns;
    c.rom_pattern_count = 1;
    return c;
}

TEST(LauncherLoop, SmokeFramesCloseTheLauncher) {
    if (!use_display()) GTEST_SKIP() << "no display";
    // Nobody presses anything in this test, so the frame limit is what ends the loop. It has to be
    // set before launcher_backend_run and is removed afterwards so that later tests do not inherit
    // it.
    setenv("VKT_SMOKE_FRAMES", "3", 1);
    Window w;
    ASSERT_TRUE(w.open);
    auto m = std::make_unique<LauncherModel>();
    const RecompLauncherCConfig c = genesis_config();
    const LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, &c, "");
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
    unsetenv("VKT_SMOKE_FRAMES");
}

TEST(LauncherLoop, PlayOnAnAcceptedImageEndsWithPlay) {
    if (!use_display()) GTEST_SKIP() << "no display";
    const fs::path dir = temp_dir("play");
    tvxq_test::SyntheticRom rom;
    // The identity has to be matched before the file is written, since the launcher judges the
    // bytes on disk.
    rom.match_build_identity();
    const fs::path image = dir / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    setenv("VKT_SMOKE_FRAMES", "60", 1);  // a Play that never lands still ends
    Window w;
    ASSERT_TRUE(w.open);
    auto m = std::make_unique<LauncherModel>();
    const RecompLauncherCConfig c = genesis_config();
    const LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, &c, image.c_str());
    // Stops the test here if the image was not accepted, because the Play request below is only
    // meaningful for an accepted one.
    ASSERT_EQ(m->verdict, kVerdictAccepted);
    // Setting 1 takes the place of a button press. The loop moves the request on by itself, and it
    // stands at 3 when Play is returned. If it never got there, the frame limit would end the run
    // with a different action and the comparison would fail.
    m->play_request = 1;  // Play was pressed
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionPlay);
    EXPECT_EQ(m->play_request, 3);
    unsetenv("VKT_SMOKE_FRAMES");
    fs::remove_all(dir);
}

// A provider whose selection needs a slow preparation before Play.
std::atomic<int> s_prepared{0};

// The selection reports itself unprepared through `prepare`, so the real work falls to
// `prepare_with_progress`. The serial stays at 1, which means the selection does not appear to
// change from frame to frame.
RecompLauncherCModProvider slow_mods() {
    RecompLauncherCModProvider p{};
    p.commit = [](void *, const char *) { return 1; };
    p.prepare = [](void *, const char *) { return 0; };  // not prepared yet
    p.change_serial = [](void *) { return 1u; };
    p.prepare_on_change = [](void *) { return 1; };
    p.prepare_with_progress = [](void *, const char *, LauncherModProgressFn, void *) {
        // The job has to outlast the frame limit of the test that uses it. At 60 frames a second
        // two frames take about 33 ms, so a job of 150 ms is still running when the loop is told
        // to close.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Stored after the sleep, so a 1 proves that the job finished and not merely that it
        // began. The flag is atomic because the job may run on another thread than the test's
        // check.
        s_prepared.store(1);
        return 1;
    };
    return p;
}

TEST(LauncherLoop, ClosingWhileModsArePreparedWaitsForTheJob) {
    if (!use_display()) GTEST_SKIP() << "no display";
    const fs::path dir = temp_dir("prepare");
    tvxq_test::SyntheticRom rom;
    rom.match_build_identity();
    const fs::path image = dir / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    setenv("VKT_SMOKE_FRAMES", "2", 1);
    Window w;
    ASSERT_TRUE(w.open);
    // The config keeps a pointer to this table, so it is declared ahead of the model and outlives
    // both the model and the loop.
    const RecompLauncherCModProvider mods = slow_mods();
    RecompLauncherCConfig c = genesis_config();
    c.mod_provider = &mods;
    auto m = std::make_unique<LauncherModel>();
    const LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, &c, image.c_str());
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    // The flag is shared by the whole process, so it is cleared right before the run; a value left
    // by a repeated run would make the check below pass without a job.
    s_prepared.store(0);
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
    // The job was started by the loop (a job never started would keep the
    // loop waiting) and collected before the loop returned.
    EXPECT_EQ(s_prepared.load(), 1);
    // No pending commit may remain once the loop has returned, since the provider it would call is
    // a local of this test.
    EXPECT_EQ(s_launch_commit, nullptr);
    unsetenv("VKT_SMOKE_FRAMES");
    fs::remove_all(dir);
}

// ---- Whole launcher runs with a stand-in decision ---------------------------------------

struct Shell {
    // The settings as the shell owns them. `get` copies them out to the launcher and `set` copies
    // the launcher's result back, so after a run they show what was really written.
    LauncherHostValues values{};
    int saves = 0;
    int verified = 0;
    // The verified_rom_changed callback gets no user pointer, unlike get, set and save, so it
    // finds its object through this static. SetUp points it at the fixture's shell before a run.
    static Shell *current;
    LauncherHost host() {
        LauncherHost h{};
        h.user = this;
        h.get = [](void *u, LauncherHostValues *out) { *out = static_cast<Shell *>(u)->values; };
        h.set = [](void *u, const LauncherHostValues *in) {
            static_cast<Shell *>(u)->values = *in;
        };
        h.reload = [](void *, const char *) { return 1; };
        // Returns the new count, which is nonzero from the first call on, so one value serves both
        // as the success result and as the record of how often settings were saved.
        h.save = [](void *u, const char *) { return ++static_cast<Shell *>(u)->saves; };
        h.verified_rom_changed = [](const char *path) {
            // Only a nonempty path is counted; a call that clears the path succeeds without
            // raising the count.
            if (path && *path) ++current->verified;
            return 1;
        };
        h.expected_crc32 = g_expected_rom_crc32;
        h.expected_size = tvxq_test::SyntheticRom::kSize;
        return h;
    }
};
Shell *Shell::current = nullptr;

// File-wide state that survives from test to test, so each test sets both this and the decision
// before its run. Empty means that the loop leaves the initial image alone.
std::string s_choose;  // the image the stand-in loop chooses
int s_decision = kActionNone;

// Takes the place of the frame loop inside run_recomp_launcher: it makes the changes a user would
// make in the window and returns at once. The action is set in the model as well as returned, so
// both places agree.
int decide(LauncherPlatform *, LauncherModel *m, const LauncherTheme &) {
    if (!s_choose.empty()) launcher_model_set_rom(m, s_choose.c_str());
    // Differs from the 100 the fixture starts with, so finding 40 in the shell afterwards proves
    // that the model's settings were written back.
    m->settings.Volume = 40;
    m->action = s_decision;
    return s_decision;
}

class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns before dir_ is set. GoogleTest still calls TearDown, which takes the
        // empty dir_ as the sign that there is nothing to undo.
        if (!use_display()) GTEST_SKIP() << "no display";
        dir_ = temp_dir("run");
        fs::create_directories(dir_ / "exe");
        exe_dir_ = (dir_ / "exe").string();
        // The override points into exe_dir_, so that string has to stay unchanged until TearDown
        // clears the pointer.
        g_lm_exe_dir_override = exe_dir_.c_str();
        old_cwd_ = fs::current_path();
        // Working directory and executable directory are kept apart because the launcher writes a
        // rom.cfg to each, and the tests check both places.
        fs::current_path(dir_);
        // Values inherited from the calling environment are dropped so that they cannot change the
        // course of a run.
        unsetenv("RECOMP_NETPLAY_LAUNCH");
        unsetenv("VESSA_UI_PICKER_SELFTEST");
        launcher_entry_set_loop(decide);
        shell_.values.volume = 100;
        // Distinctive values, so a run that replaced them with defaults or rounded them would be
        // noticed when the tests compare them afterwards.
        shell_.values.rewind_depth = 45;
        shell_.values.rewind_interval = 7;
        shell_.values.players[0].device = 3;
        Shell::current = &shell_;
    }
    void TearDown() override {
        if (dir_.empty()) return;
        launcher_entry_set_loop(nullptr);
        g_lm_exe_dir_override = nullptr;
        // The old working directory is restored before the temporary one is deleted; otherwise the
        // process would stand in a removed directory and relative paths in later tests would fail.
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
    }
    int run(const char *initial, const char **slot) {
        // The host table is a local, which is enough because it is used during this call; its user
        // pointer leads to shell_, which lives as long as the fixture.
        const LauncherHost host = shell_.host();
        return run_recomp_launcher("Tovrik VXQ 77", initial, slot, (dir_ / "settings.ini").c_str(),
                                   (dir_ / "rom-TVXQ77.cfg").c_str(), &host);
    }
    fs::path dir_;
    std::string exe_dir_;
    fs::path old_cwd_;
    Shell shell_;
};

TEST_F(LauncherRun, PlayHandsTheChosenImageToTheShell) {
    tvxq_test::SyntheticRom rom;
    rom.match_build_identity();
    const fs::path image = dir_ / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    s_choose = image.string();
    s_decision = kActionPlay;
    const char *slot = "";
    ASSERT_EQ(run("", &slot), kLauncherPlay);
    // This compares addresses, not text: the slot has to point at the `picked` buffer itself. The
    // next line checks the characters.
    EXPECT_EQ(slot, picked);
    EXPECT_EQ(std::string(picked), image.string());
    // The two rom.cfg files hold the resolved path, while rom-TVXQ77.cfg keeps the path as it was
    // chosen. The two differ when the temporary directory is reached through a symbolic link.
    const std::string real = fs::canonical(image).string();
    EXPECT_EQ(read_text(dir_ / "rom.cfg"), real + "\n");
    EXPECT_EQ(read_text(dir_ / "exe" / "rom.cfg"), real + "\n");
    EXPECT_EQ(read_text(dir_ / "rom-TVXQ77.cfg"), image.string() + "\n");
    EXPECT_GE(shell_.verified, 1);
    EXPECT_EQ(shell_.saves, 1);
    EXPECT_EQ(shell_.values.volume, 40);
    EXPECT_EQ(shell_.values.rewind_depth, 45) << "an unchanged depth is not rewritten";
    EXPECT_EQ(shell_.values.rewind_interval, 7);
    EXPECT_EQ(shell_.values.players[0].device, 3);
}

TEST_F(LauncherRun, QuitWritesSettingsButNotTheImageChoice) {
    s_choose.clear();
    s_decision = kActionQuit;
    // The slot starts with the same text as the initial image, and quitting has to leave it so.
    // Settings are still saved once, but no file that records an image may appear.
    const char *slot = "/games/initial.bin";
    EXPECT_EQ(run("/games/initial.bin", &slot), kLauncherQuit);
    EXPECT_STREQ(slot, "/games/initial.bin");
    EXPECT_EQ(shell_.saves, 1);
    EXPECT_EQ(shell_.values.volume, 40);
    EXPECT_FALSE(fs::exists(dir_ / "rom-TVXQ77.cfg"));
    EXPECT_FALSE(fs::exists(dir_ / "rom.cfg"));
}

TEST_F(LauncherRun, GenesisBindingsComeFromTheSettingsFile) {
    {
        std::ofstream f(dir_ / "settings.ini");
        // Only Up is given, and it is index 0 for player 0. Index 1 is missing from the file, so
        // it shows whether the default comes back over the 99 set below.
        f << "[input.p1]\nkey.Up = 26\n";
    }
    gen_binds_set_key(0, 1, 99);  // a leftover of an earlier run is reset
    s_choose.clear();
    s_decision = kActionQuit;
    const char *slot = "";
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    EXPECT_EQ(gen_binds_key(0, 0), 26);
    EXPECT_EQ(gen_binds_key(0, 1), kGenDefaultKeyP1[1]);
    EXPECT_EQ(gen_binds_key(2, 0), 0) << "players 3 to 6 have no keys by default";
}

TEST_F(LauncherRun, RefusedImageWritesNoSidecar) {
    tvxq_test::SyntheticRom rom;
    // Flipping the lowest bit gives a checksum that is certain to differ from the expected one,
    // whatever value the build uses.
    rom.force_crc32(g_expected_rom_crc32 ^ 1);
    const fs::path image = dir_ / "other.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    s_choose = image.string();
    s_decision = kActionQuit;
    const char *slot = "";
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    EXPECT_FALSE(fs::exists(dir_ / "rom.cfg"));
}

TEST_F(LauncherRun, AnImagePathTooLongForTheShellIsRefusedNotCut) {
    // Each step adds a slash and 60 letters, so a start of 40 characters grows to 650 after ten
    // steps. Single names stay well under the usual limit of 255 bytes, which lets the file system
    // accept a path that the launcher has to refuse.
    fs::path deep = dir_;
    while (deep.string().size() < 620) deep /= std::string(60, 'd');
    fs::create_directories(deep);
    tvxq_test::SyntheticRom rom;
    // The image is otherwise acceptable, so its path length is the one reason left for turning
    // Play into Quit.
    rom.match_build_identity();
    const fs::path image = deep / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    s_choose = image.string();
    s_decision = kActionPlay;
    const char *slot = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
    EXPECT_STREQ(slot, "");
    // `picked` is shared by all runs in the process, so it has to be empty here even if an earlier
    // test left a path in it.
    EXPECT_STREQ(picked, "");
    EXPECT_FALSE(fs::exists(dir_ / "rom-TVXQ77.cfg"));
}

}  // namespace
