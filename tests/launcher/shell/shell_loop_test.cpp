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
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/platform/assets.h"
#include "launcher/shell/platform/platform.h"
#include "launcher/shell/views/panels.h"
#include "runtime/bus/rom_identity.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/support/synthetic_rom.h"

namespace fs = std::filesystem;

namespace {

// Answers false when DISPLAY is unset or empty, and the caller then skips its test. SDL reads
// SDL_VIDEODRIVER when its video part starts, so call this before a Window is built or the
// launcher runs.
bool use_display() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    // The last argument 1 replaces a value already in the environment, so a driver named there,
    // such as "dummy", does not stand in for X11 here.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

// The tag keeps the tests' folders apart: "play" asks for "loop_play". All LauncherRun cases share
// the tag "run" and remove the folder in TearDown.
fs::path temp_dir(const char *tag) { return lm_test::fresh_dir(std::string("loop_") + tag); }

using lm_test::read_text;

// ---- Event routing without a window -------------------------------------------------

SDL_Event key_down(SDL_Scancode code, int repeat = 0) {
    // Zeroing the whole event first leaves the key symbol and the modifiers at 0, so what a test
    // sees comes from the scancode and the repeat flag alone.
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

// SDL counts a positive y as a turn away from the user and marks the event as flipped when the
// sign is the other way round, so a y of 1 can mean up or down.
SDL_Event wheel(int y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Every event in the table is taken while a capture is armed, even one that cannot be bound, so it
// goes no further. What differs is whether the capture ends: a key, a mouse button up to 5 or an
// allowed wheel turn ends it with a text, and Escape ends it with an empty one. Key A gives
// "key:4" because its SDL scancode is 4; 0 and 512 lie just outside the usable scancodes.
TEST(LauncherLoop, ModBindingCaptureTexts) {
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new capture. Without this the "key:4" of the first case would
        // still be there when the repeat case expects an empty text.
        s_mod_binding_capture = ModBindingCapture{};
        s_mod_binding_capture.active = true;
        s_mod_binding_capture.wheel_allowed = c.wheel_allowed;
        EXPECT_EQ(launcher_mod_capture_event(c.event), c.taken);
        EXPECT_EQ(s_mod_binding_capture.active, c.still_armed);
        EXPECT_STREQ(s_mod_binding_capture.captured, c.captured);
    }
    // The last case leaves the capture armed, so it is reset both for the check below and for
    // later tests that route events through the same global.
    s_mod_binding_capture = ModBindingCapture{};
    EXPECT_FALSE(launcher_mod_capture_event(key_down(SDL_SCANCODE_A))) << "not armed";
}

// Halved positions and movements drop their fraction toward zero: 301 becomes 150, 99 becomes 49
// and a movement of -3 becomes -1, where rounding down would give -2. At scale 1 the event keeps
// its values.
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
    EXPECT_EQ(m.motion.x, 150);
    EXPECT_EQ(m.motion.y, 49);
    EXPECT_EQ(m.motion.xrel, -1);
    EXPECT_EQ(m.motion.yrel, 2);
    SDL_Event same = button_down(1);
    same.button.x = 7;
    launcher_scale_mouse_event(&same, 1.0f);
    EXPECT_EQ(same.button.x, 7);
}

// ---- The loop on a display -----------------------------------------------------------

// A display that is slow to take a connection on a busy machine fails
// SDL_Init ("x11 not available") for a moment: ask up to 20 times, 100 ms
// apart, until the attempt reports it got through.
template <class Attempt>
void ask_display(Attempt attempt) {
    // The first attempt runs at once and each later one waits first, so twenty failures cost 1.9
    // seconds of sleep. Nothing is returned: the attempt has to store its own result where the
    // caller can read it.
    for (int i = 0; i < 20; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (attempt()) return;
    }
}

// Owns the launcher window for one test. The constructor cannot report a failure, so a test must
// check `open` before it uses `platform`.
struct Window {
    LauncherPlatform platform{};
    bool open = false;
    Window() {
        ask_display(
            [&] { return open = launcher_platform_open(&platform, "launcher test", 1100, 880); });
    }
    // Runs on every way out of the test, a failed ASSERT included, and closes nothing when the
    // window was never opened.
    ~Window() {
        if (open) launcher_platform_close(&platform);
    }
};

// The least a model needs to judge an image: the checksum and size of the build's own ROM.
// Everything else stays zero, so a test adds just the tables it is about, such as mods, ROM
// sources or a fixed controller.
RecompLauncherCConfig genesis_config() {
    // The configuration is returned by value but keeps a pointer to this array, so the array must
    // be static to outlive the call.
    static const char *const patterns[] = {"*.bin"};
    RecompLauncherCConfig c{};
    c.title = "Tovrik VXQ 77";
    c.console_name = "SEGA GENESIS";
    c.expected_crc32 = g_expected_rom_crc32;
    c.has_expected_crc32 = 1;
    c.expected.size = tvxq_test::SyntheticRom::kSize;
    c.rom_patterns = patterns;
    c.rom_pattern_count = 1;
    return c;
}

TEST(LauncherLoop, SmokeFramesCloseTheLauncher) {
    if (!use_display()) GTEST_SKIP() << "no display";
    // Makes the loop end by itself after three frames with the quit action; without a limit it
    // would wait for someone to close the window. It is unset at the end because later tests in
    // this process read the same environment.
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

// With no fonts and no pictures the launcher still runs its frames, on the
// built-in font, and names each file it could not load once per process.
TEST(LauncherLoop, MissingAssetsAreNamedOnceAndTheLauncherStillDraws) {
    if (!use_display()) GTEST_SKIP() << "no display";
    const fs::path empty = temp_dir("no_assets");
    launcher_set_assets_directory(empty.string().c_str());
    setenv("VKT_SMOKE_FRAMES", "3", 1);
    Window w;
    ASSERT_TRUE(w.open);
    auto m = std::make_unique<LauncherModel>();
    const RecompLauncherCConfig c = genesis_config();
    const LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, &c, "");
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    // One capture spans both runs, so a file named again in the second run shows up as a count of
    // 2.
    testing::internal::CaptureStderr();
    const int first = launcher_backend_run(&w.platform, m.get(), theme);
    // Both runs share one platform and one model. The close request and the action of the first
    // run are cleared so that the second draws its frames instead of starting out already ended.
    w.platform.quit_requested = false;
    m->action = kActionNone;
    const int second = launcher_backend_run(&w.platform, m.get(), theme);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("VKT_SMOKE_FRAMES");
    // The assets folder is a setting of the whole process, so it is taken back before any check
    // and later tests do not look in the empty folder.
    launcher_set_assets_directory("");
    EXPECT_EQ(first, kActionQuit);
    EXPECT_EQ(second, kActionQuit);
    for (const char *file : {"fonts/LatoLatin-Regular.ttf", "fonts/NotoSansJP-Subset.ttf",
                             "fonts/NotoSansSymbols2-Regular.ttf", "img/verdict_ok.tga",
                             "img/memcard.tga", "img/pad_genesis.tga"}) {
        // The line holds the full path in this test's own folder and the closing newline, so a
        // message about the same file in another folder is not counted.
        const std::string line =
            "[vui] could not load " + (empty / file).string() + "; drawing without it\n";
        size_t count = 0;
        // Counts every place the line occurs, starting each search one character after the last
        // hit. A count of 0 means the file was never named, 2 that it was named in both runs.
        for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << file << " in:\n" << said;
    }
}

TEST(LauncherLoop, PlayOnAnAcceptedImageEndsWithPlay) {
    if (!use_display()) GTEST_SKIP() << "no display";
    const fs::path dir = temp_dir("play");
    tvxq_test::SyntheticRom rom;
    // Gives the made-up ROM the identity genesis_config() expects, which is what lets the model
    // accept it below.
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
    // Checked before the run, so a wrongly judged image fails here with its verdict and not later
    // as a Play that never landed.
    ASSERT_EQ(m->verdict, kVerdictAccepted);
    m->play_request = 1;  // Play was pressed
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionPlay);
    // The loop has carried the request on from 1 to 3 by the time it returns, so this shows the
    // Play went through the loop's own steps and did not just end it.
    EXPECT_EQ(m->play_request, 3);
    unsetenv("VKT_SMOKE_FRAMES");
    fs::remove_all(dir);
}

// A provider whose selection needs a preparation before Play. The
// preparation closes the window and holds on until the loop has taken the
// close, so the close always comes while it runs, however slow the frames.
std::atomic<int> s_prepared{0};

// The callbacks are plain function pointers and cannot capture, so the job reports its end through
// the global s_prepared. `prepare` answers 0, which leaves the work to `prepare_with_progress`.
RecompLauncherCModProvider slow_mods() {
    RecompLauncherCModProvider p{};
    p.commit = [](void *, const char *) { return 1; };
    p.prepare = [](void *, const char *) { return 0; };  // not prepared yet
    // The serial stays at 1, so the selection never looks changed while the job runs.
    p.change_serial = [](void *) { return 1u; };
    p.prepare_on_change = 1;
    p.prepare_with_progress = [](void *, const char *, LauncherModProgressFn, void *) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // A limit for the wait below: if the loop never takes the close, the job still ends after
        // 30 seconds and the test can finish instead of hanging.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        SDL_Event seen;
        // SDL_PEEKEVENT looks without removing, so the close stays in the queue for the loop to
        // take. The wait ends once no SDL_QUIT is left there.
        while (SDL_PeepEvents(&seen, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0 &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Stored last, after the wait, so a loop that returned without waiting for the job could
        // still find 0 here.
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
    // Only a loop that never starts the job gets this far.
    setenv("VKT_SMOKE_FRAMES", "600", 1);
    Window w;
    ASSERT_TRUE(w.open);
    const RecompLauncherCModProvider mods = slow_mods();
    RecompLauncherCConfig c = genesis_config();
    // The configuration holds a pointer to the provider, so `mods` has to live until the loop has
    // returned.
    c.mod_provider = &mods;
    auto m = std::make_unique<LauncherModel>();
    const LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, &c, image.c_str());
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    // The flag is global and keeps its value between tests. Without this reset, a 1 from an
    // earlier round in the same process would pass for this job's result.
    s_prepared.store(0);
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
    // The job was started by the loop (one never started leaves the loop at
    // the smoke limit with nothing prepared) and the close it asked for
    // waited for it.
    EXPECT_EQ(s_prepared.load(), 1);
    EXPECT_EQ(s_launch_commit, nullptr);
    unsetenv("VKT_SMOKE_FRAMES");
    fs::remove_all(dir);
}

// A 2 x 2 picture with its own alpha.
void write_tga(const fs::path &path) {
    // The 18 listed bytes come before the picture, which takes the other 16: 2 x 2 pixels of 4
    // bytes each.
    unsigned char file[18 + 16] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    // Colour and alpha bytes all get the same value, so the order of the channels does not matter
    // to the tests.
    for (int i = 18; i < 34; ++i) file[i] = 0x80;
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the launcher opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file), sizeof file);
}

// What the fixed controller's host saw, frame by frame.
struct FixedHost {
    // Counts calls with either selector, while selector, value, size and the art flags keep what
    // the last call saw. The -1 defaults cannot be mistaken for a real call: a selector of 0 at
    // the end proves that the host was called.
    int calls = 0;
    int stops = 0;  // selector 2: the frame loop's; the panel itself only queries (0)
    int selector = -1;
    int value = -1;
    size_t size = 0;
    // Starts true and is only ever narrowed, so one byte that is not 0 in any frame makes it false
    // for the whole run.
    bool buffer_clear = true;
    bool art_loaded = false;
    bool type_art[3] = {};
};

void fixed_callback(void *user, int selector, int value, uint8_t *buffer, size_t size) {
    FixedHost &h = *static_cast<FixedHost *>(user);
    ++h.calls;
    if (selector == 2) ++h.stops;
    h.selector = selector;
    h.value = value;
    h.size = size;
    for (size_t i = 0; i < size; ++i) h.buffer_clear &= buffer[i] == 0;
    std::memset(buffer, 0xFF, size);  // the next frame's buffer must be cleared again
    // The textures are looked at here, in the middle of a frame, because the test itself gets
    // control back only after the loop has ended.
    h.art_loaded = g_fixed_controller.id != 0;
    for (int i = 0; i < 3; ++i) h.type_art[i] = g_type_art[i].id != 0;
}

TEST(LauncherLoop, FixedControllerIsToldUnlessTheDashboardShowsItsPort) {
    if (!use_display()) GTEST_SKIP() << "no display";
    const fs::path dir = temp_dir("fixed");
    write_tga(dir / "fixed.tga");
    write_tga(dir / "pad_a.tga");
    write_tga(dir / "pad_c.tga");
    const std::string fixed_art = (dir / "fixed.tga").string();
    const std::string art_a = (dir / "pad_a.tga").string();
    const std::string art_c = (dir / "pad_c.tga").string();
    // The entries point into the strings above, which therefore have to outlive the three runs.
    // Pad B names no picture, so its texture must stay unset while its neighbours load theirs.
    const RecompLauncherCPortType types[3] = {{0, 0xFFu, 0, "Pad A", nullptr, art_a.c_str()},
                                              {1, 0xFFu, 0, "Pad B", nullptr, nullptr},
                                              {2, 0xFFu, 0, "Pad C", nullptr, art_c.c_str()}};
    // The controller sits on the given port. Its host hears from the frame loop in every case but
    // the one where the dashboard is open on that same port and the panel there talks to it.
    struct Case {
        const char *what;
        int port;
        LauncherView view;
        bool told;
    } cases[] = {
        {"the dashboard shows another port", 1, kViewDashboard, true},
        {"the dashboard shows its port", 0, kViewDashboard, false},
        {"another view", 0, kViewSettings, true},
    };
    setenv("VKT_SMOKE_FRAMES", "3", 1);
    Window w;
    ASSERT_TRUE(w.open);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        FixedHost host;
        // The controller gets the address of this number, and 42 must come back as the value of
        // each call from the loop.
        int state = 42;
        const RecompLauncherCFixedController fixed{
            &host, k.port, "Built-in pad", fixed_art.c_str(), &state, fixed_callback};
        RecompLauncherCConfig c = genesis_config();
        c.fixed_controller = &fixed;
        c.port_types_supported = 1;
        c.port_types = types;
        c.port_type_count = 3;
        auto m = std::make_unique<LauncherModel>();
        const LauncherSettings settings{};
        launcher_model_init(m.get(), &settings, &c, "");
        m->view = k.view;
        LauncherTheme theme{};
        launcher_theme_by_name(theme, "genesis");
        // The window serves all three cases, so the close that ended the previous one has to be
        // cleared first.
        w.platform.quit_requested = false;
        EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
        if (!k.told) {
            // The panel drawing the controller queries its microphone test.
            EXPECT_EQ(host.stops, 0);
            // The selector starts at -1, so 0 also shows that the panel did call the host, not
            // just that the loop kept quiet.
            EXPECT_EQ(host.selector, 0);
            continue;
        }
        // Three smoke frames give three calls, one in each frame. The panel's own queries would
        // raise this count, so it also shows that none were made.
        EXPECT_EQ(host.calls, 3);
        EXPECT_EQ(host.selector, 2);
        EXPECT_EQ(host.value, 42);
        EXPECT_EQ(host.size, kFixedControllerBufferSize);
        EXPECT_TRUE(host.buffer_clear);
        EXPECT_TRUE(host.art_loaded);
        EXPECT_TRUE(host.type_art[0]);
        EXPECT_FALSE(host.type_art[1]);  // names no picture
        EXPECT_TRUE(host.type_art[2]);
    }
    unsetenv("VKT_SMOKE_FRAMES");
    fs::remove_all(dir);
}

// A host with one ROM source whose save can be imported into one slot.
struct SaveHost {
    // Records what the job asked of the host. `previews` also steers the answers: while it is 0
    // the import is offered without a slot, and after the first import_file call slot 3 is on
    // offer. Source and slot start at -1 because 0 is a real source.
    int previews = 0;
    int applies = 0;
    int source = -1;
    int slot = -1;
    std::string file;
    bool refuse = false;        // import_file and import_slot answer 0
    const char *why = nullptr;  // what last_error gives
    RecompLauncherCSaveImportSlot slots[1] = {{3, 1, "Slot 3", ""}};
};

// Stands for a single primary source named "Game". The table keeps the host's address, so the host
// must outlive it; the same holds for save_import() below.
RecompLauncherCRomSourceOps save_sources(SaveHost *host) {
    RecompLauncherCRomSourceOps o{};
    o.user = host;
    o.count = [](void *) { return 1; };
    o.get = [](void *, int, RecompLauncherCRomSource *out) {
        copy_str(out->label, sizeof out->label, "Game");
        out->primary = 1;
        return 1;
    };
    o.set = [](void *, int, const char *) { return 1; };
    return o;
}

RecompLauncherCSaveImportOps save_import(SaveHost *host) {
    RecompLauncherCSaveImportOps o{};
    o.user = host;
    o.get = [](void *u, int, RecompLauncherCSaveImport *out) {
        SaveHost &h = *static_cast<SaveHost *>(u);
        out->offered = 1;
        // Once a file has been handed over, each query gives its name and the slot. The slot list
        // is not copied but points into the host.
        if (h.previews > 0) {
            out->state = 2;
            copy_str(out->file, sizeof out->file, h.file.c_str());
            out->slot_count = 1;
            out->slots = h.slots;
        }
        return 1;
    };
    o.import_file = [](void *u, int source, const char *file) {
        SaveHost &h = *static_cast<SaveHost *>(u);
        // Counted before the refusal is looked at, so a refused file counts as a preview too and
        // the slot is on offer afterwards.
        ++h.previews;
        h.source = source;
        h.file = file;
        return h.refuse ? 0 : 1;
    };
    o.import_slot = [](void *u, int source, int slot) {
        SaveHost &h = *static_cast<SaveHost *>(u);
        ++h.applies;
        h.source = source;
        h.slot = slot;
        return h.refuse ? 0 : 1;
    };
    o.last_error = [](void *u) { return static_cast<SaveHost *>(u)->why; };
    return o;
}

// The Genesis configuration with the save host's sources and import table,
// as a model and theme a run of the launcher's loop takes.
struct SaveModel {
    // The configuration gets the addresses of this object's own tables. The members are built in
    // the order they are declared, so the tables, the configuration and the model all exist before
    // this body connects them.
    explicit SaveModel(SaveHost *host)
        : sources(save_sources(host)), imports(save_import(host)), c(genesis_config()) {
        c.rom_source_ops = &sources;
        c.save_import_ops = &imports;
        const LauncherSettings settings{};
        launcher_model_init(m.get(), &settings, &c, "");
        launcher_theme_by_name(theme, "genesis");
    }
    // A copy's configuration would still point at the tables of the object it was copied from, so
    // copying is ruled out.
    SaveModel(const SaveModel &) = delete;
    SaveModel &operator=(const SaveModel &) = delete;
    const RecompLauncherCRomSourceOps sources;
    // Not const, unlike `sources`: a test can take an entry away after the model is set up, and
    // the launcher sees the change through the configuration's pointer.
    RecompLauncherCSaveImportOps imports;
    RecompLauncherCConfig c;
    std::unique_ptr<LauncherModel> m = std::make_unique<LauncherModel>();
    LauncherTheme theme{};
};

// A refused import says the host's reason, or the launcher's own sentence
// when the host gives none; a host table the job cannot run says so.
TEST(LauncherLoop, SaveImportFailuresSayWhy) {
    // This first half calls the job's functions directly, without a loop or a window, and so runs
    // on a machine without a display too.
    SaveHost host;
    RecompLauncherCSaveImportOps ops = save_import(&host);
    SaveImportState state;
    state.ops = &ops;
    state.source = 1;
    state.slot_id = 3;
    host.refuse = true;
    EXPECT_EQ(SaveImportState::run(&state, "/saves/a.srm"), 0);
    EXPECT_EQ(host.previews, 1);
    EXPECT_EQ(host.file, "/saves/a.srm");
    EXPECT_STREQ(SaveImportState::error(&state), "The save operation failed.");
    // An empty reason counts as none, just like the null pointer before it, so the player never
    // gets a blank message.
    host.why = "";
    EXPECT_STREQ(SaveImportState::error(&state), "The save operation failed.");
    host.why = "The memory card is full.";
    EXPECT_STREQ(SaveImportState::error(&state), "The memory card is full.");
    // Turns the same job from reading a file into the import itself: run() now calls import_slot
    // with source 1 and slot 3 and leaves the preview count alone.
    state.use_slot = true;
    host.refuse = false;
    EXPECT_EQ(SaveImportState::run(&state, "/saves/a.srm"), 1);
    EXPECT_EQ(host.applies, 1);
    EXPECT_EQ(host.slot, 3);
    EXPECT_EQ(host.source, 1);
    ops.last_error = nullptr;
    EXPECT_STREQ(SaveImportState::error(&state), "The save operation failed.");

    // Placed after the direct checks so that a missing display skips only the part that needs the
    // loop.
    if (!use_display()) GTEST_SKIP() << "no display";
    setenv("VKT_SMOKE_FRAMES", "6", 1);
    Window w;
    ASSERT_TRUE(w.open);
    SaveModel saves(&host);
    auto &m = saves.m;
    auto &imports = saves.imports;
    const LauncherTheme &theme = saves.theme;
    host.refuse = true;
    host.why = "That save belongs to another game.";
    launcher_model_save_import_preview(m.get(), 0, "/saves/other.srm");
    w.platform.quit_requested = false;
    launcher_backend_run(&w.platform, m.get(), theme);
    EXPECT_STREQ(m->save_import_note, "That save belongs to another game.");
    EXPECT_EQ(m->save_import_state, 0);
    // A table without its import entries cannot run the job.
    launcher_model_save_import_preview(m.get(), 0, "/saves/other.srm");
    // The request must still be waiting here, because the entry is removed between asking and
    // running: the loop has to notice the gap when it starts the job.
    ASSERT_EQ(m->save_import_request, 1);
    imports.import_slot = nullptr;
    w.platform.quit_requested = false;
    launcher_backend_run(&w.platform, m.get(), theme);
    EXPECT_STREQ(m->save_import_note, "The save operation could not start.");
    // The request is dropped along with the failure note, so the loop does not try the same job
    // again in each later frame.
    EXPECT_EQ(m->save_import_request, 0);
    EXPECT_EQ(m->save_import_state, 0);
    unsetenv("VKT_SMOKE_FRAMES");
}

TEST(LauncherLoop, SaveImportRequestsBecomeTheSaveJob) {
    if (!use_display()) GTEST_SKIP() << "no display";
    setenv("VKT_SMOKE_FRAMES", "6", 1);
    Window w;
    ASSERT_TRUE(w.open);
    SaveHost host;
    SaveModel saves(&host);
    auto &m = saves.m;
    const LauncherTheme &theme = saves.theme;

    // The preview: the host reads the file, then offers its one slot and
    // the player is asked to confirm.
    launcher_model_save_import_preview(m.get(), 0, "/saves/old.srm");
    // A request of 1 asks for the preview and 2, further down, for the import itself. The loop
    // carries out each and sets the request back to 0.
    ASSERT_EQ(m->save_import_request, 1);
    w.platform.quit_requested = false;
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
    EXPECT_EQ(host.previews, 1);
    EXPECT_EQ(host.source, 0);
    EXPECT_EQ(host.file, "/saves/old.srm");
    EXPECT_EQ(m->save_import_request, 0);
    EXPECT_EQ(m->save_import_state, 0);
    // This is the slot's own id as the host gave it, not its place in the list, which would be 0.
    EXPECT_EQ(m->save_import_slot[0], 3);
    EXPECT_TRUE(m->save_import_armed);

    // The confirmed import is carried out into that slot.
    ASSERT_TRUE(launcher_model_save_import_confirm(m.get(), 0));
    ASSERT_EQ(m->save_import_request, 2);
    w.platform.quit_requested = false;
    EXPECT_EQ(launcher_backend_run(&w.platform, m.get(), theme), kActionQuit);
    EXPECT_EQ(host.applies, 1);
    EXPECT_EQ(host.slot, 3);
    EXPECT_EQ(m->save_import_request, 0);
    EXPECT_EQ(m->save_import_state, 0);
    EXPECT_FALSE(m->save_import_armed);
    EXPECT_STREQ(m->save_import_note, "");
    unsetenv("VKT_SMOKE_FRAMES");
}

// ---- Whole launcher runs with a stand-in decision ---------------------------------------

struct Shell {
    // Plays the program around the launcher: the launcher reads its settings from `values` and
    // writes them back there, so a test sets them before a run and compares them afterwards.
    LauncherHostValues values{};
    int saves = 0;
    int verified = 0;
    static Shell *current;
    // The table carries this object's address, so the Shell must stay where it is while the
    // launcher runs.
    LauncherHost host() {
        LauncherHost h{};
        h.user = this;
        h.get = [](void *u, LauncherHostValues *out) { *out = static_cast<Shell *>(u)->values; };
        h.set = [](void *u, const LauncherHostValues *in) {
            static_cast<Shell *>(u)->values = *in;
        };
        h.reload = [](void *, const char *) { return 1; };
        // Returns the new count, which is never 0 and so reads as success like the 1 of the other
        // callbacks.
        h.save = [](void *u, const char *) { return ++static_cast<Shell *>(u)->saves; };
        // This callback gets no user pointer, so it finds its Shell through `current`, which SetUp
        // must set before a run. A null or empty path is not counted.
        h.verified_rom_changed = [](const char *path) {
            if (path && *path) ++current->verified;
            return 1;
        };
        h.expected_crc32 = g_expected_rom_crc32;
        h.expected_size = tvxq_test::SyntheticRom::kSize;
        return h;
    }
};
Shell *Shell::current = nullptr;

// The launcher passes its loop no test data, so the choice and the decision travel in these
// globals. They keep their values from one test to the next, so each test sets both before it
// runs.
std::string s_choose;  // the image the stand-in loop chooses
int s_decision = kActionNone;

// Takes the place of the frame loop and draws nothing: it picks the image as a player would,
// changes one setting and ends at once. Volume goes from the fixture's 100 to 40, which shows that
// changed settings reach the shell.
int decide(LauncherPlatform *, LauncherModel *m, const LauncherTheme &) {
    if (!s_choose.empty()) launcher_model_set_rom(m, s_choose.c_str());
    m->settings.Volume = 40;
    m->action = s_decision;
    return s_decision;
}

class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves dir_ empty, and TearDown, which still runs, takes that as the sign
        // that there is nothing to undo.
        if (!use_display()) GTEST_SKIP() << "no display";
        dir_ = temp_dir("run");
        fs::create_directories(dir_ / "exe");
        data_ = dir_ / "data";
        fs::create_directories(data_);
        exe_dir_ = (dir_ / "exe").string();
        // The override is a bare pointer into exe_dir_, so that string must not change afterwards,
        // and TearDown takes the pointer back before the string is gone.
        g_lm_exe_dir_override = exe_dir_.c_str();
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        // These two variables could come in from the environment the tests are started in and are
        // removed so that each run begins alike.
        unsetenv("RECOMP_NETPLAY_LAUNCH");
        unsetenv("VESSA_UI_PICKER_SELFTEST");
        launcher_entry_set_loop(decide);
        shell_.values.volume = 100;
        shell_.values.rewind_depth = 45;
        shell_.values.rewind_interval = 7;
        shell_.values.players[0].device = 3;
        Shell::current = &shell_;
    }
    void TearDown() override {
        if (dir_.empty()) return;
        launcher_entry_set_loop(nullptr);
        g_lm_exe_dir_override = nullptr;
        // Leaves the folder before it is deleted; otherwise the process would be left with a
        // working folder that no longer exists.
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
    }
    // The launcher opens its own window; when the display refuses it for a
    // moment it returns kLauncherAbsent before anything else.
    int run(const char *initial, const char **slot) {
        const LauncherHost host = shell_.host();
        int status = kLauncherAbsent;
        ask_display([&] {
            status = run_recomp_launcher("Tovrik VXQ 77", initial, slot,
                                         (data_ / "settings.ini").c_str(),
                                         (data_ / "rom-TVXQ77.cfg").c_str(), &host);
            return status != kLauncherAbsent;
        });
        return status;
    }
    fs::path dir_;   // the working folder
    fs::path data_;  // the data folder, with settings.ini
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
    // Compares addresses: the slot must point at the launcher's own `picked` buffer. The next line
    // compares the text.
    EXPECT_EQ(slot, picked);
    EXPECT_EQ(std::string(picked), image.string());
    // The two files differ in form: rom.cfg gets the path with its links resolved, rom-TVXQ77.cfg
    // the path as it was chosen.
    const std::string real = fs::canonical(image).string();
    // The launcher's files go into the data folder alone.
    EXPECT_EQ(read_text(data_ / "rom.cfg"), real + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "rom.cfg")) << "written into the working folder";
    EXPECT_FALSE(fs::exists(dir_ / "exe" / "rom.cfg")) << "written beside the program";
    EXPECT_EQ(read_text(data_ / "rom-TVXQ77.cfg"), image.string() + "\n");
    EXPECT_GE(shell_.verified, 1);
    EXPECT_EQ(shell_.saves, 1);
    EXPECT_EQ(shell_.values.volume, 40);
    EXPECT_EQ(shell_.values.rewind_depth, 45) << "an unchanged depth is not rewritten";
    EXPECT_EQ(shell_.values.rewind_interval, 7);
    EXPECT_EQ(shell_.values.players[0].device, 3);
}

// An image typed relative to the working folder is remembered as an absolute
// path, so that the same data folder finds it from another working folder;
// a rom.cfg an earlier build left in the working folder is still read, and
// the next one goes into the data folder.
TEST_F(LauncherRun, TheImageChoiceIsRememberedWhereverTheProgramStarts) {
    tvxq_test::SyntheticRom rom;
    rom.match_build_identity();
    const fs::path image = dir_ / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    const std::string real = fs::canonical(image).string();
    {
        // Plays the file left in the working folder. The block closes the stream, so the text is
        // written out before the launcher reads it.
        std::ofstream f(dir_ / "rom.cfg");
        f << real << "\n";
    }
    s_choose = "game.bin";
    s_decision = kActionPlay;
    const char *slot = "";
    ASSERT_EQ(run("", &slot), kLauncherPlay);
    // The relative "game.bin" is joined to the working folder here, while rom.cfg again gets the
    // path with its links resolved.
    EXPECT_EQ(read_text(data_ / "rom-TVXQ77.cfg"),
              (fs::current_path() / "game.bin").string() + "\n");
    EXPECT_EQ(read_text(data_ / "rom.cfg"), real + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "exe" / "rom.cfg"));

    // No image chosen this time: the one the old place named is taken.
    s_choose.clear();
    s_decision = kActionQuit;
    // The first run wrote this file. With it gone, the one in the working folder is the remaining
    // record of the image.
    fs::remove(data_ / "rom.cfg");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    const std::string said = testing::internal::GetCapturedStderr();
    // The message must name both the image and the file it was read from, which shows that the
    // choice came from the old place.
    EXPECT_NE(said.find("using the image " + real + ", named in " + (dir_ / "rom.cfg").string()),
              std::string::npos)
        << said;
}

TEST_F(LauncherRun, QuitWritesSettingsButNotTheImageChoice) {
    s_choose.clear();
    s_decision = kActionQuit;
    // The slot starts out with the same path the run is given, so the check after the quit shows
    // that its text was not replaced.
    const char *slot = "/games/initial.bin";
    EXPECT_EQ(run("/games/initial.bin", &slot), kLauncherQuit);
    EXPECT_STREQ(slot, "/games/initial.bin");
    EXPECT_EQ(shell_.saves, 1);
    EXPECT_EQ(shell_.values.volume, 40);
    EXPECT_FALSE(fs::exists(data_ / "rom-TVXQ77.cfg"));
    EXPECT_FALSE(fs::exists(data_ / "rom.cfg"));
}

TEST_F(LauncherRun, GenesisBindingsComeFromTheSettingsFile) {
    {
        std::ofstream f(data_ / "settings.ini");
        f << "[input.p1]\nkey.Up = 26\n";
    }
    // Sets another key than the one in the file, so the run has to do two things: take Up from
    // settings.ini and bring the unnamed second binding back to its default.
    gen_binds_set_key(0, 1, 99);  // a leftover of an earlier run is reset
    s_choose.clear();
    s_decision = kActionQuit;
    const char *slot = "";
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    // Players and bindings count from 0 here, so [input.p1] is player 0 and key.Up is binding 0.
    EXPECT_EQ(gen_binds_key(0, 0), 26);
    EXPECT_EQ(gen_binds_key(0, 1), kGenDefaultKeyP1[1]);
    EXPECT_EQ(gen_binds_key(2, 0), 0) << "players 3 to 6 have no keys by default";
}

TEST_F(LauncherRun, RefusedImageWritesNoSidecar) {
    tvxq_test::SyntheticRom rom;
    // Flipping the lowest bit gives a checksum that is sure to differ from the expected one,
    // whatever that is.
    rom.force_crc32(g_expected_rom_crc32 ^ 1);
    const fs::path image = dir_ / "other.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    s_choose = image.string();
    s_decision = kActionQuit;
    const char *slot = "";
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    EXPECT_FALSE(fs::exists(data_ / "rom.cfg"));
}

TEST_F(LauncherRun, AnImagePathTooLongForTheShellIsRefusedNotCut) {
    fs::path deep = dir_;
    while (deep.string().size() < 620) deep /= std::string(60, 'd');
    // Each folder name has 60 characters, well within what a file system takes for one name, so
    // the path grows by 61 a step to at least 620 and can still be created.
    fs::create_directories(deep);
    tvxq_test::SyntheticRom rom;
    rom.match_build_identity();
    const fs::path image = deep / "game.bin";
    ASSERT_TRUE(rom.write_file(image.string()));
    s_choose = image.string();
    // The loop decides on Play, yet the run must end as a quit: the length is judged after the
    // decision and overrules it.
    s_decision = kActionPlay;
    const char *slot = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("", &slot), kLauncherQuit);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
    EXPECT_STREQ(slot, "");
    // An earlier test in the same process may have left its path in this buffer, so it must be
    // empty now, with neither that path nor a shortened form of this one.
    EXPECT_STREQ(picked, "");
    EXPECT_FALSE(fs::exists(data_ / "rom-TVXQ77.cfg"));
}

}  // namespace
