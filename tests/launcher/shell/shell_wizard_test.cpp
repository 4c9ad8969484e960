// The set-up wizard, its progress and BIOS modals and the disc set frame on
// synthetic configurations, in an ImGui context without a back end: texts
// through ImGui's log, buttons through the wizard's button record, presses
// through the mouse.
//
// Over 900 lines because every case shares the wizard's fixture and its
// synthetic configurations.
#include "launcher/model/launcher_jobs.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"
#include "launcher/shell/wizard/wizard.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"
#include "tests/launcher/shell/shell_window_capture.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace lm_test;

namespace {

// ---- Host fakes -----------------------------------------------------------------

std::atomic<bool> g_hold_prepare{false};
// Written on the job's thread and not atomic, so a test may read it just after
// launcher_model_wait_for_job() has returned. SetUp() clears it between tests.
std::string g_prepared_input;
// Holds the path the BIOS job was given and follows the same rule: read it after waiting for the
// job. A test that loops over cases has to clear it itself, since SetUp() runs once per test.
std::string g_bios_prepared;
int g_saved_calls = 0;

// Stands in for the host's image preparation. It spins while g_hold_prepare is set, which lets a
// test draw frames while the job is certainly still running. It then reports success with the
// input path as its own output, so no image is really converted.
int fake_prepare(const char *input, char *output, size_t output_size, char *, size_t) {
    while (g_hold_prepare) std::this_thread::yield();
    // Recorded after the hold is released, so while the job is held this string still has its old
    // value.
    g_prepared_input = input;
    copy_str(output, output_size, input);
    return 1;
}

// Succeeds at once and never calls the progress callback. The path it received is the only trace
// it leaves.
int fake_prepare_bios(const char *input, char *, size_t, void (*)(void *, const char *, float),
                      void *) {
    g_bios_prepared = input;
    return 1;
}

// Runs until the job is cancelled.
int fake_report(const char *, char *, size_t, char *, size_t,
                int (*report)(void *, const char *, float), void *job) {
    while (report(job, "Copying tracks", 0.5f)) std::this_thread::yield();
    // Reached once report() has returned 0, which is how the job learns of a cancel. A test using
    // this fake must cancel before it waits for the job, or the wait never ends.
    return 0;
}

// Both strings are ignored; the tests check just how often the host was told to save.
void count_saved(void *, const char *, const char *) { ++g_saved_calls; }

// One synthetic build: the configuration, its model and a folder.
struct Build {
    // Members are destroyed in reverse order, so the model goes first, while the configuration and
    // the folder it may point into still exist.
    TempDir dir;
    // Zeroed, so each hook and flag a test does not set is null or off. Set the fields before
    // init(), which hands this structure to the model.
    RecompLauncherCConfig c{};
    Model m;
    // The defaults give the plainest page: a cartridge console without a BIOS step or a
    // preparation job. Tests switch on one feature at a time from here.
    explicit Build(const char *console = "SEGA GENESIS", const char *medium = "ROM") {
        c.title = "Tovrik VXQ 77";
        c.console_name = console;
        c.media_label = medium;
        // Without this flag the wizard draws nothing even when setup_open is true, so each build
        // needs it.
        c.setup_wizard_enabled = 1;
        c.sidecars_disabled = 1;
        c.setup_saved = count_saved;
    }
    // A preparation job and the convert step directly on the wizard's page.
    void direct_convert() {
        // The three fields work together: a preparation hook to run, a set-up that requires it,
        // and a convert button that takes the chosen image directly. Without disc_step_direct the
        // same button opens a file picker first.
        c.prepare_image = fake_prepare;
        c.reopen_setup_after_job = 1;
        c.disc_step_direct = 1;
    }
    // Opens the wizard by hand, so a test does not depend on whether the model would have opened
    // it for this configuration. The pointer belongs to m and is valid as long as the Build is.
    // Model state such as bios_ready is set after this call, configuration before it.
    LauncherModel *init() {
        m.init(c);
        m->setup_open = true;
        return m.get();
    }
    // A chosen image as adoption leaves it (the file need not exist).
    void choose(const char *path) {
        // Fills the model's fields directly instead of going through its own image choice, so no
        // check or job is started. Call it after init(), because it needs the model.
        m->has_image = true;
        copy_str(m->image_path, sizeof m->image_path, path);
        copy_str(m->image_size_text, sizeof m->image_size_text, "2.0 MiB");
        m->disc_verify.disc_verdict = 1;
    }
    // Creates a real file for the tests that pass a path through the picker or to a job. The
    // default content is one byte; a file by the same name in this folder is written again.
    std::string file(const std::string &name, const std::string &text = "x") {
        const std::string p = dir.file(name);
        write_text(p, text);
        return p;
    }
};

// ---- Fixture ----------------------------------------------------------------------

class WizardTest : public ThemedImGui<WindowCaptureImGui> {
protected:
    // The base class comes first because it creates the ImGui context that the rest of the fixture
    // draws in.
    void SetUp() override {
        ThemedImGui::SetUp();
        // Makes browse buttons open the picker that lives in g_picker, where the tests can read
        // its title and patterns and finish it by hand.
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker = BuiltinPickerState{};
        // While this pointer is set, the buttons the wizard draws are recorded in buttons_, with
        // label, state, hint and rectangle.
        g_setup_button_trace = &buttons_;
        // These are globals shared by all tests in the process, so they are put back here. A hold
        // left on by an earlier test would otherwise stall the next preparation job.
        g_hold_prepare = false;
        g_saved_calls = 0;
        g_prepared_input.clear();
        g_bios_prepared.clear();
    }
    // Takes down in the opposite order. The trace pointer has to go before the fixture does,
    // because it points at a member of this object.
    void TearDown() override {
        g_setup_button_trace = nullptr;
        g_picker = BuiltinPickerState{};
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        ThemedImGui::TearDown();
    }

    // One frame of `draw`; the text it logged.
    std::string once(const std::function<void()> &draw) {
        // Emptied before each frame, so the record describes just the latest frame. Pointers
        // obtained from button() are invalid after this.
        buttons_.clear();
        return capture(draw);
    }
    // Two frames (a popup sizes itself on its first); the second's text.
    std::string show(const std::function<void()> &draw) {
        // The first frame's text is thrown away. Its side effects are not: a test that counts
        // frames, or needs the state after exactly one, must use once() instead.
        once(draw);
        return once(draw);
    }
    std::string wizard(LauncherModel *m) {
        return show([&] { draw_setup_wizard_modal(m, theme_); });
    }
    // For tests where a second frame would matter, such as counting the frames of a scroll or
    // looking at a job that may end at any moment.
    std::string wizard_once(LauncherModel *m) {
        return once([&] { draw_setup_wizard_modal(m, theme_); });
    }

    const SetupButtonRecord *button(const std::string &label) const {
        // Compares the whole recorded label, including an ImGui suffix such as "##setup", and
        // returns the first match in the latest frame. The result points into buttons_, so use it
        // before drawing again.
        for (const SetupButtonRecord &b : buttons_)
            if (b.label == label) return &b;
        return nullptr;
    }
    // The button drawn last with `label` is there, enabled or not, with `hint`.
    void expect_button(const std::string &label, bool enabled, const std::string &hint,
                       const std::string &what = "") const {
        // A failed ASSERT leaves this helper alone, not the calling test; it is here so that b is
        // not dereferenced when null.
        const SetupButtonRecord *b = button(label);
        ASSERT_NE(b, nullptr) << label << " " << what;
        EXPECT_EQ(b->enabled, enabled) << label << " " << what;
        EXPECT_EQ(b->hint, hint) << label << " " << what;
    }
    // Clicks `at` over three frames of `draw` (hover, press, release).
    void click(const std::function<void()> &draw, ImVec2 at) {
        // Passes once() as the frame function, so each of the frames refreshes buttons_ and the
        // captured text.
        drawn::click_at([&] { once(draw); }, at);
    }
    // Presses a button drawn by `draw`; false when it is not there.
    bool press(const std::function<void()> &draw, const std::string &label) {
        // Drawn afresh so that the rectangle is the one the button has now, after a popup has
        // settled its size.
        show(draw);
        const SetupButtonRecord *b = button(label);
        if (!b) return false;
        // The centre is copied into the argument before click() draws its first frame. That
        // matters because drawing clears buttons_ and leaves b dangling.
        click(draw, b->rect.GetCenter());
        // Moves the pointer outside the display, so the frames that follow do not show a hover
        // hint or count as another hover on the same spot.
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
        return true;
    }
    bool press_in_wizard(LauncherModel *m, const std::string &label) {
        return press([&] { draw_setup_wizard_modal(m, theme_); }, label);
    }

    // Plain, case-sensitive substring search. Expected parts must therefore not run across a line
    // break that the log puts between two items.
    static bool has(const std::string &text, const char *part) {
        return text.find(part) != std::string::npos;
    }

    // Filled through g_setup_button_trace in drawing order, and emptied by once().
    // DiscRowBrowsesForThatDisc relies on that order to pick a row.
    std::vector<SetupButtonRecord> buttons_;
};

// ---- The wizard page ----------------------------------------------------------------

TEST_F(WizardTest, GenesisWithoutTheWizardDrawsNothing) {
    // Uses a bare Model because Build switches the set-up wizard on, and this test needs a
    // configuration where it is off.
    Model m;
    m.init(genesis_config(0x12345678));
    EXPECT_FALSE(m->setup_open);
    m->setup_open = true;  // the wizard stays dormant without the set-up flag
    EXPECT_EQ(wizard(m.get()), "");
    EXPECT_TRUE(buttons_.empty());
}

// The table pins down that the match ignores case and finds the name anywhere in the text: "ps1
// classic" and "Sony PSX" are both PlayStation. "PSP" must not be taken for one, and a null name
// is accepted and counts as other.
TEST_F(WizardTest, ConsoleKindFromTheName) {
    struct Case {
        const char *name;
        SetupConsoleKind want;
    } const cases[] = {
        {"PLAYSTATION 2", kSetupConsolePlayStation},
        {"Sony PSX", kSetupConsolePlayStation},
        {"ps1 classic", kSetupConsolePlayStation},
        {"Game Boy Advance SP", kSetupConsoleGba},
        {"gba", kSetupConsoleGba},
        {"Super Nintendo", kSetupConsoleSnes},
        {"SNES", kSetupConsoleSnes},
        {"SEGA GENESIS", kSetupConsoleOther},
        {"PSP", kSetupConsoleOther},
        {nullptr, kSetupConsoleOther},
    };
    for (const Case &c : cases) EXPECT_EQ(setup_console_kind(c.name), c.want) << c.name;
}

// Each row is one configuration with texts that must appear and texts that must not. Comparing
// rows shows what selects a page: a preparation hook alone gives the "Confirm" page, the same hook
// with `required` gives "Setup required" with a convert step, and a BIOS that needs a build turns
// the page into a rebuild or prepare page.
TEST_F(WizardTest, PagesFollowTheConfiguration) {
    struct Case {
        const char *what;
        const char *console;
        const char *medium;
        // `required` goes to reopen_setup_after_job, `bios_path` stores a retail BIOS path in the
        // settings, and `fileless` means OpenBIOS may be used without a file. The rows pass these
        // seven by position, so a new field in between shifts all of them.
        bool bios, prepare, required, bios_path, needs_build, prepare_bios, fileless;
        std::vector<const char *> shown;
        // Guards against two pages being mixed. The prepare row, for example, must show "Prepare
        // this BIOS" and not also "Rebuild required".
        std::vector<const char *> hidden;
    } const cases[] = {
        {"Genesis",
         "SEGA GENESIS",
         "ROM",
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         {"Setup required",
          "Tovrik VXQ 77 needs a playable ROM before you can launch. Pick your file below (you "
          "must legally own this dump).",
          "1. ROM image", "Select your game ROM file.", "Needed", "(none selected)", "Browse ROM",
          "Continue to launcher", "Quit"},
         {"BIOS", "Convert", "Confirm"}},
        {"confirm",
         "SEGA GENESIS",
         "ROM",
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         {"Confirm ROM",
          "This build is already ready. Confirm a playable ROM below \xE2\x80\x94 the previous "
          "pick "
          "was cleared from settings."},
         {"Convert raw dump", "Continue to launcher"}},
        {"confirm with BIOS",
         "ATARI JAGUAR",
         "ROM",
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         {"Confirm BIOS and ROM", "Confirm a BIOS image and a playable ROM below", "1. BIOS",
          "Browse for a BIOS image required by this console.", "2. ROM image"},
         {"Use OpenBIOS"}},
        {"PlayStation confirm with OpenBIOS",
         "PLAYSTATION",
         "disc image",
         true,
         true,
         false,
         false,
         false,
         false,
         true,
         {"Confirm BIOS and disc image",
          "Select a PlayStation BIOS (or keep OpenBIOS) and a Redump-style .cue with sibling .bin "
          "tracks so Tovrik VXQ 77 can launch.",
          "1. PlayStation BIOS (optional)", "OpenBIOS", "Use OpenBIOS", "NOTE: quillon games",
          "Open redumper", "2. disc image image"},
         {}},
        {"PlayStation set-up",
         "PLAYSTATION",
         "disc image",
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         {"Setup required",
          "Tovrik VXQ 77 needs a disc image to launch. You must legally own the "
          "dumps.",
          "1. PlayStation BIOS", "This build needs a PlayStation BIOS image (exactly 512 KB).",
          "(none selected)"},
         {"Use OpenBIOS", "(optional)"}},
        {"Game Boy Advance",
         "GAME BOY ADVANCE",
         "ROM",
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         {"needs a Game Boy Advance BIOS dump and a playable ROM", "1. GBA BIOS (required)",
          "gba_bios.bin", "2. ROM image", "Select your verified Game Boy Advance ROM (.gba)."},
         {}},
        {"Super Nintendo",
         "SUPER NINTENDO",
         "ROM",
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         {"needs a playable Super Nintendo ROM before you can launch",
          "Select your Super Nintendo ROM (.sfc / .smc)."},
         {}},
        {"rebuild",
         "ATARI JAGUAR",
         "ROM",
         true,
         false,
         false,
         true,
         true,
         false,
         false,
         {"Rebuild required for this BIOS", "Tovrik VXQ 77 was built against a different BIOS.",
          "Generate & rebuild"},
         {"Continue to launcher", "switch back to OpenBIOS"}},
        {"prepare BIOS",
         "ATARI JAGUAR",
         "ROM",
         true,
         false,
         false,
         true,
         true,
         true,
         true,
         {"Prepare this BIOS", "This BIOS is not part of the build yet.", "Prepare BIOS",
          "Use OpenBIOS"},
         {"Rebuild required"}},
        {"convert step",
         "SEGA GENESIS",
         "ROM",
         false,
         true,
         true,
         false,
         false,
         false,
         false,
         {"Setup required", "2. Convert raw dump (optional)", "If your disc image is a raw dump",
          "Convert raw dump\xE2\x80\xA6"},
         {"Continue to launcher", "Confirm"}},
        {"generate step",
         "PLAYSTATION",
         "disc image",
         false,
         true,
         true,
         false,
         false,
         false,
         false,
         {"2. Generate from disc", "Uses the selected disc image", "Prepare disc\xE2\x80\xA6"},
         {}},
    };
    for (const Case &c : cases) {
        // A new Build per row, so no setting, path or notice carries over from the row before.
        Build b(c.console, c.medium);
        b.c.uses_bios = c.bios;
        if (c.prepare) b.c.prepare_image = fake_prepare;
        b.c.reopen_setup_after_job = c.required;
        if (c.prepare_bios) b.c.prepare_bios = fake_prepare_bios;
        LauncherModel *m = b.init();
        if (c.bios_path)
            copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/retail.bin");
        // Set after init(), so these values are what the page is drawn from, whatever the model
        // worked out for itself from the configuration.
        m->bios_needs_build = c.needs_build;
        m->bios_fileless_ok = c.fileless;
        m->bios_ready = false;
        const std::string text = wizard(m);
        for (const char *s : c.shown) EXPECT_TRUE(has(text, s)) << c.what << ": " << s;
        for (const char *s : c.hidden) EXPECT_FALSE(has(text, s)) << c.what << ": " << s;
    }
}

// The host supplies the words and the wizard still supplies the step number: "Build the game" is
// expected as "2. Build the game". The default wording must then be gone entirely.
TEST_F(WizardTest, HostTextsReplaceTheStepWording) {
    Build b;
    b.c.prepare_image = fake_prepare;
    b.c.reopen_setup_after_job = 1;
    b.c.disc_step_title = "Build the game";
    b.c.disc_step_detail = "Takes a minute.";
    b.c.disc_step_button = "Build now";
    const std::string text = wizard(b.init());
    for (const char *s : {"2. Build the game", "Takes a minute.", "Build now"})
        EXPECT_TRUE(has(text, s)) << s;
    EXPECT_FALSE(has(text, "Convert raw dump"));
}

// Checks which reason wins when several apply. In the "BIOS to prepare" row the BIOS is both not
// ready and in need of a build, and the hint names the build rather than "BIOS check required". A
// prepare_bios hook changes the wording from rebuilding to preparing, and `fileless` adds the
// OpenBIOS way out.
TEST_F(WizardTest, FinishButtonExplainsWhatIsMissing) {
    struct Case {
        const char *what;
        const char *console;
        // In the rows with a BIOS, bios_ready decides alone once needs_build is false. The "ready"
        // row has bios_ready false and is still enabled, because that console uses no BIOS.
        bool bios, image, bios_ready, needs_build, fileless, prepare_bios, netplay_tracks_bad;
        bool enabled;
        const char *hint;
    } const cases[] = {
        {"no image", "SEGA GENESIS", false, false, false, false, false, false, false, false,
         "Select a ROM first"},
        {"ready", "SEGA GENESIS", false, true, false, false, false, false, false, true, ""},
        {"BIOS unchecked", "ATARI JAGUAR", true, true, false, false, false, false, false, false,
         "BIOS check required"},
        {"BIOS to prepare", "ATARI JAGUAR", true, true, false, true, false, true, false, false,
         "Prepare this BIOS first"},
        {"BIOS to rebuild", "ATARI JAGUAR", true, true, false, true, false, false, false, false,
         "Generate & rebuild with this BIOS first"},
        {"BIOS to prepare or OpenBIOS", "ATARI JAGUAR", true, true, false, true, true, true, false,
         false, "Prepare this BIOS first, or switch to OpenBIOS"},
        {"BIOS to rebuild or OpenBIOS", "ATARI JAGUAR", true, true, false, true, true, false, false,
         false, "Generate & rebuild with this BIOS first, or switch to OpenBIOS"},
        {"BIOS ready", "ATARI JAGUAR", true, true, true, false, false, false, false, true, ""},
        {"tracks refused", "PLAYSTATION", false, true, false, false, false, false, true, false,
         "Disc mount / track layout not accepted"},
    };
    for (const Case &c : cases) {
        Build b(c.console);
        b.c.uses_bios = c.bios;
        if (c.prepare_bios) b.c.prepare_bios = fake_prepare_bios;
        LauncherModel *m = b.init();
        if (c.image) b.choose("/g/game.bin");
        m->bios_ready = c.bios_ready;
        m->bios_needs_build = c.needs_build;
        m->bios_fileless_ok = c.fileless;
        // Both fields are set so that the track layout counts against the image. choose() has
        // already given the disc a good verdict, so the refusal in this row comes from the tracks.
        if (c.netplay_tracks_bad) {
            m->cap_netplay = true;
            m->disc_verify.tracks_ok = 0;
        }
        wizard(m);
        expect_button("Continue to launcher", c.enabled, c.hint, c.what);
    }
}

// Needs two drawings: one to learn where the button is, one with the mouse over it. The hint is
// drawn as a popup of its own, and its text reaches the result through the clipboard hook.
TEST_F(WizardTest, HoveringADisabledButtonShowsItsHint) {
    Build b;
    LauncherModel *m = b.init();
    wizard(m);
    const SetupButtonRecord *finish = button("Continue to launcher");
    ASSERT_NE(finish, nullptr);
    // The rectangle is read here, before the next drawing clears the record that `finish` points
    // into.
    ImGui::GetIO().MousePos = finish->rect.GetCenter();
    const std::string text = wizard(m);
    EXPECT_TRUE(has(text, "Select a ROM first")) << text;
}

// Covers what finishing must leave behind: the wizard closed, the host told to save exactly once,
// and both notices emptied so that they do not turn up again later. The last check draws two more
// frames to show the page stays away.
TEST_F(WizardTest, FinishingSavesAndCloses) {
    Build b;
    LauncherModel *m = b.init();
    b.choose("/g/game.bin");
    copy_str(m->job_detail, sizeof m->job_detail, "Disc ready.");
    copy_str(m->message, sizeof m->message, "Old notice.");
    ASSERT_TRUE(press_in_wizard(m, "Continue to launcher"));
    EXPECT_FALSE(m->setup_open);
    EXPECT_EQ(g_saved_calls, 1);
    EXPECT_STREQ(m->job_detail, "");
    EXPECT_STREQ(m->message, "");
    EXPECT_EQ(wizard(m), "");
}

// Quitting is not finishing. The wizard stays open and nothing is reported as saved, so the set-up
// is not recorded as done.
TEST_F(WizardTest, QuitEndsTheLauncherAndLeavesTheWizardOpen) {
    Build b;
    LauncherModel *m = b.init();
    ASSERT_TRUE(press_in_wizard(m, "Quit"));
    EXPECT_EQ(m->action, kActionQuit);
    EXPECT_TRUE(m->setup_open);
    EXPECT_EQ(g_saved_calls, 0);
}

// With setup_prepared set and the preparation required, drawing alone should close the wizard. Two
// things hold it back: a restart already asked for, which leaves it open without the finish
// button, and the GameCube, where the user still confirms with that button.
TEST_F(WizardTest, ARequiredPreparationFinishesByItself) {
    struct Case {
        const char *console;
        int action;
        bool closes;
        bool confirm_shown;
    } const cases[] = {
        {"SEGA GENESIS", kActionNone, true, false},
        {"SEGA GENESIS", kActionRestart, false, false},
        {"NINTENDO GAMECUBE", kActionNone, false, true},
    };
    for (const Case &c : cases) {
        Build b(c.console);
        b.c.reopen_setup_after_job = 1;
        LauncherModel *m = b.init();
        b.choose("/g/game.iso");
        m->setup_prepared = true;
        // Set before drawing, since the wizard looks at the pending action when it decides whether
        // to finish.
        m->action = c.action;
        wizard(m);
        EXPECT_EQ(!m->setup_open, c.closes) << c.console << " " << c.action;
        // In the first row the wizard closes during the two frames, so the second frame records no
        // buttons and the lookup gives null. That is why `confirm_shown` is false there.
        EXPECT_EQ(button("Continue to launcher") != nullptr, c.confirm_shown) << c.console;
    }
}

// An empty BiosPath stands for OpenBIOS. With a path stored the button is enabled and pressing it
// empties the path; with none there is nothing to switch, so the button is disabled and its hint
// says so.
TEST_F(WizardTest, OpenBiosSwitchOnTheBiosStep) {
    for (bool path : {true, false}) {
        Build b("PLAYSTATION", "disc image");
        b.c.uses_bios = 1;
        LauncherModel *m = b.init();
        m->bios_fileless_ok = true;
        if (path) copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/scph.bin");
        wizard(m);
        expect_button(
            "Use OpenBIOS##setup", path,
            path ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected.");
        if (path) {
            ASSERT_TRUE(press_in_wizard(m, "Use OpenBIOS##setup"));
            EXPECT_STREQ(m->settings.BiosPath, "");
        }
    }
}

// Checks the title of each pick and that it opens inside the wizard. The medium's name is used in
// both places: "ROM" gives the button "Browse ROM" and the title "Select ROM". PlayStation and
// Game Boy Advance have their own BIOS titles, and the PlayStation disc title also lists file
// types.
TEST_F(WizardTest, BrowseButtonsOpenEmbeddedPicks) {
    // The configuration takes a pointer to this array and a separate count, so it has to outlive
    // the Build; static storage sees to that.
    static const char *const kOwn[] = {"*.md", "*.gen"};
    struct Case {
        const char *console;
        const char *medium;
        bool own_patterns;
        const char *label;
        const char *title;
        // Empty means the row does not check the patterns, not that the picker should have none.
        std::vector<std::string> patterns;
    } const cases[] = {
        {"PLAYSTATION", "Disc", false, "Browse BIOS##setup", "Select PlayStation BIOS", {}},
        {"GAME BOY ADVANCE",
         "ROM",
         false,
         "Browse BIOS##setup",
         "Select GBA BIOS (gba_bios.bin)",
         {}},
        {"ATARI JAGUAR", "ROM", false, "Browse BIOS##setup", "Select BIOS file", {}},
        {"PLAYSTATION",
         "Disc",
         false,
         "Browse Disc##setup",
         "Select Disc (.cue/.bin/.car/.chd)",
         {}},
        {"SEGA GENESIS", "ROM", true, "Browse ROM##setup", "Select ROM", {"*.md", "*.gen"}},
    };
    for (const Case &c : cases) {
        Build b(c.console, c.medium);
        b.c.uses_bios = 1;
        if (c.own_patterns) {
            b.c.rom_patterns = kOwn;
            b.c.rom_pattern_count = 2;
            b.c.rom_type_text = "Mega Drive ROM";
        }
        LauncherModel *m = b.init();
        // The previous row left its pick open. Without this reset `open` would already be true and
        // the check below would pass even if the button did nothing.
        g_picker = BuiltinPickerState{};
        ASSERT_TRUE(press_in_wizard(m, c.label)) << c.label;
        EXPECT_TRUE(g_picker.open) << c.label;
        EXPECT_TRUE(g_picker.embedded) << c.label;
        EXPECT_STREQ(g_picker.title, c.title);
        if (!c.patterns.empty()) {
            EXPECT_EQ(g_picker.patterns, c.patterns);
        }
    }
}

// The browser is drawn in the wizard's own window instead of the page, and the window changes its
// width for it: 720 while browsing, 640 for the page. Finishing the pick brings back the page.
TEST_F(WizardTest, TheEmbeddedBrowserReplacesThePage) {
    Build b;
    b.c.uses_bios = 1;
    LauncherModel *m = b.init();
    // A real file is needed, because std::filesystem::canonical() throws for a path that does not
    // exist.
    const std::string bios = b.file("bios.bin");
    ASSERT_TRUE(press_in_wizard(m, "Browse BIOS##setup"));
    const std::string text = wizard(m);
    EXPECT_TRUE(has(text, "Select BIOS file")) << text;
    EXPECT_FALSE(has(text, "Setup required"));
    // ImGui keeps a window object under its name from frame to frame, so the same pointer can be
    // used again below, after the page has come back.
    ImGuiWindow *w = ImGui::FindWindowByName("First-run setup");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 720.0f);
    // The pick goes to the model's BIOS choice; the page comes back.
    builtin_picker_finish(bios.c_str());
    // Compared in canonical form, since the temporary folder may be reached through a symbolic
    // link and the stored path is expected to be the resolved one.
    EXPECT_EQ(std::string(m->settings.BiosPath), std::filesystem::canonical(bios).string());
    EXPECT_TRUE(has(wizard(m), "Setup required"));
    EXPECT_EQ(w->Size.x, 640.0f);
}

// The extension is recognised in either case and repeated in the warning exactly as it was in the
// path, so ".BIN" stays in capitals. A .cue names the whole disc and gets no warning.
TEST_F(WizardTest, TrackImagesAreWarnedAbout) {
    struct Case {
        const char *path;
        const char *warning;  // null: none
    } const cases[] = {
        {"/g/Game (Track 1).BIN", "You picked a track image (.BIN)."},
        {"/g/game.img", "You picked a track image (.img)."},
        {"/g/game.cue", nullptr},
    };
    for (const Case &c : cases) {
        Build b("PLAYSTATION", "Disc");
        LauncherModel *m = b.init();
        b.choose(c.path);
        const std::string text = wizard(m);
        EXPECT_EQ(has(text, "You picked a track image"), c.warning != nullptr) << c.path;
        if (c.warning) {
            EXPECT_TRUE(has(text, c.warning)) << text;
        }
    }
}

// With a disc set in the configuration the frame for the set takes the place of the single image
// row, its browse button and its track warning. The paths do not exist, so the count stays at 0 of
// 3.
TEST_F(WizardTest, ADiscSetReplacesTheImageRow) {
    RecompLauncherCDisc discs[] = {{1, 0, "/nowhere/Game (Disc 1).cue", nullptr},
                                   {2, 0, "/nowhere/Game (Disc 2).cue", nullptr},
                                   {3, 0, "/nowhere/Game (Disc 3).cue", nullptr}};
    // The BIOS step comes first when there is one and moves the discs from step 1 to step 2.
    for (bool bios : {false, true}) {
        Build b("PLAYSTATION", "Disc");
        b.c.discs = discs;
        b.c.disc_entry_count = 3;
        b.c.uses_bios = bios;
        LauncherModel *m = b.init();
        // A .bin would bring up the track warning on the ordinary page, which makes the check for
        // its absence below meaningful.
        b.choose("/g/track.bin");
        const std::string text = wizard(m);
        EXPECT_TRUE(has(text, bios ? "2. Disc images (3)" : "1. Disc images (3)")) << text;
        EXPECT_TRUE(has(text, "0 of 3 located"));
        // The line end is part of the search on purpose. "Disc image" alone would also match the
        // heading "Disc images (3)", which has to be there.
        EXPECT_FALSE(has(text, "Disc image\n"));
        EXPECT_FALSE(has(text, "You picked a track image"));
        EXPECT_EQ(button("Browse Disc##setup"), nullptr);
    }
}

// The convert button takes the image already chosen, so it is blocked until there is one, and
// after that until the BIOS is ready. The first row uses no BIOS at all and shows the image reason
// by itself.
TEST_F(WizardTest, DirectConvertStepNeedsAnImageAndABios) {
    struct Case {
        const char *what;
        bool bios, image, bios_ready;
        bool enabled;
        const char *hint;
    } const cases[] = {
        {"no image", false, false, false, false, "Select a verified ROM first"},
        {"no BIOS", true, true, false, false, "Select a PlayStation BIOS first"},
        {"ready", true, true, true, true, ""},
    };
    for (const Case &c : cases) {
        Build b;
        b.direct_convert();
        b.c.uses_bios = c.bios;
        LauncherModel *m = b.init();
        if (c.image) b.choose("/g/raw.bin");
        m->bios_ready = c.bios_ready;
        // OpenBIOS is ruled out, so bios_ready alone decides whether the BIOS requirement is met.
        m->bios_fileless_ok = false;
        wizard(m);
        expect_button("Convert raw dump\xE2\x80\xA6", c.enabled, c.hint, c.what);
    }
}

// Follows one conversion from start to end: the press starts the job, the progress modal takes
// over from the page, the job's result marks the set-up as prepared, and the next drawing closes
// the wizard.
TEST_F(WizardTest, ConvertStepStartsTheJobAndShowsItsProgress) {
    Build b;
    b.direct_convert();
    LauncherModel *m = b.init();
    const std::string raw = b.file("raw.bin");
    b.choose(raw.c_str());
    // Set before the press. The fake would otherwise finish at once, and the progress text below
    // might never be drawn.
    g_hold_prepare = true;
    // The press starts the job; from then on its progress replaces the page.
    ASSERT_TRUE(press_in_wizard(m, "Convert raw dump\xE2\x80\xA6"));
    // The checks from here to the release are EXPECTs on purpose: an early return would leave the
    // job's thread spinning.
    EXPECT_TRUE(m->job_busy);
    const std::string text = wizard_once(m);
    EXPECT_TRUE(has(text, "Please wait \xE2\x80\x94 Tovrik VXQ 77 is working.")) << text;
    EXPECT_FALSE(has(text, "Setup required"));
    EXPECT_TRUE(m->setup_open);
    // Has to come before the wait, because the job cannot end while it is held.
    g_hold_prepare = false;
    launcher_model_wait_for_job(m);
    EXPECT_EQ(g_prepared_input, raw);
    // The required preparation succeeded: the wizard finishes by itself.
    EXPECT_TRUE(m->setup_prepared);
    // The wait only delivers the job's result; the wizard acts on it the next time it is drawn.
    wizard(m);
    EXPECT_FALSE(m->setup_open);
    // At least one, not exactly one: the test does not fix how many saves the whole path makes.
    EXPECT_GE(g_saved_calls, 1);
}

// Without disc_step_direct the convert button asks for a file first, and the job starts when the
// pick is finished. The PlayStation offers fewer file types here (3) than the raw dump picker of
// the other consoles (7).
TEST_F(WizardTest, ConvertStepAsksForTheFileToConvert) {
    struct Case {
        const char *console;
        const char *title;
        size_t patterns;
        const char *label;
    } const cases[] = {
        {"PLAYSTATION", "Select disc (.cue/.bin/.car)", 3, "Prepare disc\xE2\x80\xA6"},
        {"SEGA GENESIS", "Select raw disc dump to convert", 7, "Convert raw dump\xE2\x80\xA6"},
    };
    for (const Case &c : cases) {
        Build b(c.console, "Disc");
        b.c.prepare_image = fake_prepare;
        b.c.reopen_setup_after_job = 1;
        LauncherModel *m = b.init();
        g_picker = BuiltinPickerState{};
        ASSERT_TRUE(press_in_wizard(m, c.label)) << c.console;
        EXPECT_STREQ(g_picker.title, c.title);
        EXPECT_EQ(g_picker.patterns.size(), c.patterns);
        EXPECT_TRUE(g_picker.embedded);
        const std::string dump = b.file("dump.cue");
        builtin_picker_finish(dump.c_str());
        // The job is not held here, so the fake may already have returned. The check relies on
        // job_busy staying set until the model takes over the result.
        EXPECT_TRUE(m->job_busy) << c.console;
        launcher_model_wait_for_job(m);
        EXPECT_EQ(g_prepared_input, dump);
    }
}

// The BIOS action passes the path stored in the settings straight to the host's hook, so the file
// does not have to exist for this fake.
TEST_F(WizardTest, BiosActionStartsTheBiosJob) {
    Build b;
    b.c.uses_bios = 1;
    b.c.prepare_bios = fake_prepare_bios;
    LauncherModel *m = b.init();
    copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/retail.bin");
    m->bios_needs_build = true;
    ASSERT_TRUE(press_in_wizard(m, "Prepare BIOS"));
    launcher_model_wait_for_job(m);
    EXPECT_EQ(g_bios_prepared, "/b/retail.bin");
    EXPECT_TRUE(m->setup_open);  // the wizard asked for the job and returns after it
}

// Neither prepare_bios nor prepare_image is set, so the build the BIOS needs cannot be started.
// The button is still drawn, disabled, with the reason as its hint.
TEST_F(WizardTest, BiosActionIsBlockedWithoutAWayToBuild) {
    Build b;
    b.c.uses_bios = 1;
    LauncherModel *m = b.init();
    copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/retail.bin");
    m->bios_needs_build = true;
    wizard(m);
    expect_button("Generate & rebuild", false, "Generate is unavailable (project/SDK not found)");
}

// Counts single frames, so it uses wizard_once() throughout. A new message asks for a scroll in
// the frame that first shows it and in the one after; the third frame must leave the scroll
// position to the user.
TEST_F(WizardTest, NoticesShowAndANewMessageScrollsTwoFrames) {
    Build b;
    LauncherModel *m = b.init();
    copy_str(m->job_detail, sizeof m->job_detail, "Disc ready.");
    copy_str(m->message, sizeof m->message, "Disc prepare failed.");
    // ImGui resets ScrollTarget to FLT_MAX when the window begins. A smaller value after the frame
    // therefore means that a scroll was requested during that frame.
    auto scrolled = [&] {
        ImGuiWindow *w = ImGui::FindWindowByName("First-run setup");
        return w && w->ScrollTarget.y < FLT_MAX;
    };
    const std::string text = wizard_once(m);
    EXPECT_TRUE(has(text, "Disc ready.")) << text;
    EXPECT_TRUE(has(text, "Disc prepare failed."));
    // setup_note keeps the message last seen by the wizard. It is what tells a new message from
    // one that is merely still there, and it goes back to empty along with the message at the end
    // of the test.
    EXPECT_STREQ(m->setup_note, "Disc prepare failed.");
    EXPECT_TRUE(scrolled());
    wizard_once(m);
    EXPECT_TRUE(scrolled());
    wizard_once(m);
    EXPECT_FALSE(scrolled());
    m->message[0] = 0;
    wizard_once(m);
    EXPECT_STREQ(m->setup_note, "");
}

// ---- The progress modal --------------------------------------------------------------

TEST_F(WizardTest, ProgressModalTexts) {
    // The rows go through the fallbacks. The heading is the job's title, then the host's button
    // text, then "Setup"; an empty detail becomes "Working…". A message is shown in addition to
    // the detail, not instead of it.
    struct Case {
        const char *title;
        const char *step_button;
        const char *detail;
        const char *message;
        std::vector<const char *> shown;
    } const cases[] = {
        {"Building",
         nullptr,
         "",
         "",
         {"Building",
          "Please wait \xE2\x80\x94 Tovrik VXQ 77 is working. Do not close this window.",
          "Working\xE2\x80\xA6"}},
        {"",
         "Generate & rebuild",
         "Compiling 3 of 9",
         "",
         {"Generate & rebuild", "Compiling 3 of 9"}},
        {"", nullptr, "Step", "Rebuild failed.", {"Setup", "Step", "Rebuild failed."}},
    };
    for (const Case &c : cases) {
        Build b;
        b.c.prepare_image = fake_prepare;
        b.c.disc_step_button = c.step_button;
        LauncherModel *m = b.init();
        // Only the flag is set and no job is running, so the modal can be drawn in a fixed state
        // and there is nothing to wait for afterwards.
        m->job_busy = true;
        copy_str(m->job_title, sizeof m->job_title, c.title);
        copy_str(m->job_detail, sizeof m->job_detail, c.detail);
        copy_str(m->message, sizeof m->message, c.message);
        const std::string text = wizard(m);
        for (const char *s : c.shown) EXPECT_TRUE(has(text, s)) << s << "\n" << text;
        EXPECT_FALSE(has(text, "Setup required"));
        EXPECT_FALSE(has(text, "Cancel"));  // not a cancellable job
    }
}

// A negative progress means the fraction is unknown, and the bar shows the pulse instead: progress
// -1 with pulse 0.25 fills a quarter. With progress 0.5 the pulse of 0.9 must be ignored.
TEST_F(WizardTest, ProgressBarShowsTheFractionOrThePulse) {
    struct Case {
        float progress, pulse, want;
    } const cases[] = {{0.5f, 0.9f, 0.5f}, {-1.0f, 0.25f, 0.25f}, {-1.0f, 0.75f, 0.75f}};
    for (const Case &c : cases) {
        Build b;
        LauncherModel *m = b.init();
        m->job_busy = true;
        m->job_progress = c.progress;
        m->job_pulse = c.pulse;
        show([&] { draw_setup_progress_modal(m, theme_); });
        ImGuiWindow *w = ImGui::FindWindowByName("Setup progress");
        ASSERT_NE(w, nullptr);
        // The bar is found by its colours. ImGui draws the background of a progress bar in the
        // frame colour and the filled part in the histogram colour, so vertices of those two
        // colours give the extent of each.
        const ImU32 fill = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
        const ImU32 frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
        // Start values the wrong way round, so that the first matching vertex sets both ends. If
        // none matches, lo stays above hi.
        float fill_lo = FLT_MAX, fill_hi = -FLT_MAX, frame_lo = FLT_MAX, frame_hi = -FLT_MAX;
        // The draw list is still intact here, because ImGui rebuilds it when the window begins in
        // a later frame.
        for (const ImDrawVert &v : w->DrawList->VtxBuffer) {
            if (v.col == fill)
                fill_lo = std::min(fill_lo, v.pos.x), fill_hi = std::max(fill_hi, v.pos.x);
            if (v.col == frame)
                frame_lo = std::min(frame_lo, v.pos.x), frame_hi = std::max(frame_hi, v.pos.x);
        }
        // Fails when no frame vertices were found, and keeps the division below from having a
        // width of zero.
        ASSERT_LT(frame_lo, frame_hi);
        // Ratio of the two widths. A frame from x = 100 to 500 with a fill from 100 to 200 gives
        // 100 / 400 = 0.25. The tolerance leaves room for borders and rounding.
        EXPECT_NEAR((fill_hi - fill_lo) / (frame_hi - frame_lo), c.want, 0.02f) << c.progress;
    }
}

// The entry point for the wizard also draws the progress of jobs started elsewhere. Closed and
// idle it draws nothing; closed with a busy job it still shows the modal.
TEST_F(WizardTest, ProgressModalShowsWhileTheWizardIsClosed) {
    Build b;
    LauncherModel *m = b.init();
    m->setup_open = false;
    EXPECT_EQ(wizard(m), "");
    m->job_busy = true;
    EXPECT_TRUE(has(wizard(m), "Working\xE2\x80\xA6"));
    EXPECT_NE(ImGui::FindWindowByName("Setup progress"), nullptr);
}

TEST_F(WizardTest, ProgressStatusKeepsToTwoLines) {
    // Runs inside a frame because the font size and the text measuring need ImGui's current font.
    // The captured text is not used.
    once([&] {
        const float width = 300.0f;
        // Height of two lines, with half a pixel to spare for rounding.
        const float two = ImGui::GetFontSize() * 2.0f + 0.5f;
        EXPECT_EQ(setup_status_fit("Copying track 2", width), "Copying track 2");
        std::string accents;
        // Each round adds three bytes, 600 in all, and the two-byte letter makes a careless cut
        // visible. The other text is 400 letters without a space, so shortening cannot depend on
        // finding a place between words.
        for (int i = 0; i < 200; ++i) accents += "\xC3\xA9 ";  // "é "
        for (const std::string &text : {accents, std::string(400, 'w')}) {
            const std::string fit = setup_status_fit(text.c_str(), width);
            // Protects the substr() calls below: with fewer than three bytes the subtraction would
            // wrap round to a huge position and substr() would throw.
            ASSERT_GE(fit.size(), 3u);
            // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and in the
            // next step.
            EXPECT_EQ(fit.substr(fit.size() - 3), "\xE2\x80\xA6");
            const std::string prefix = fit.substr(0, fit.size() - 3);
            EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0);
            // The first byte left out must not be a UTF-8 continuation byte (10xxxxxx). Cutting
            // "é" (C3 A9) in half would leave A9 here, and A9 & C0 is 80. If nothing was cut, this
            // reads the terminating null, which passes.
            EXPECT_NE(static_cast<unsigned char>(text[prefix.size()]) & 0xC0, 0x80);
            EXPECT_LE(ImGui::CalcTextSize(fit.c_str(), nullptr, false, width).y, two);
            // Stops a solution that cuts far too much from passing: more than 75 of the 600 bytes,
            // or 50 of the 400, have to survive.
            EXPECT_GT(prefix.size(), text.size() / 8);
        }
    });
}

// "WARNING" counts only in capitals, while "do not" counts in any of the spellings listed and
// anywhere in the text. The last two rows have to stay in the normal colour.
TEST_F(WizardTest, WarningStatusesAreDrawnInTheWarningColour) {
    struct Case {
        const char *status;
        bool warning;
    } const cases[] = {
        {"WARNING: the disc is scratched", true},
        {"Copying. Do not close the launcher", true},
        {"DO NOT unplug", true},
        {"Copying track 2", false},
        {"warning: lower case is no warning", false},
    };
    for (const Case &c : cases) {
        Build b;
        LauncherModel *m = b.init();
        m->job_busy = true;
        copy_str(m->job_detail, sizeof m->job_detail, c.status);
        wizard(m);
        ImGuiWindow *status = nullptr;
        // The status is drawn in a child window, and ImGui builds a child's full name from its
        // parent's name, the given one and an ID. Searching for the given part avoids depending on
        // the rest.
        for (ImGuiWindow *w : GImGui->Windows)
            if (std::strstr(w->Name, "##setup_status")) status = w;
        ASSERT_NE(status, nullptr);
        const ImGuiStyle &style = ImGui::GetStyle();
        // Rebuilt the way ImGui packs a text colour, with the style's overall alpha multiplied in.
        // Without that factor the comparison of exact values below could miss.
        const ImU32 warn = ImGui::ColorConvertFloat4ToU32(
            ImVec4(theme_.warn.r, theme_.warn.g, theme_.warn.b, theme_.warn.a * style.Alpha));
        int warn_vertices = 0;
        // A child window has its own draw list, so the count covers the status text and not the
        // title or the buttons of the modal.
        for (const ImDrawVert &v : status->DrawList->VtxBuffer) warn_vertices += v.col == warn;
        EXPECT_EQ(warn_vertices > 0, c.warning) << c.status;
    }
}

// Starts a real job whose fake runs until it is cancelled, with the wizard closed. The job must
// offer "Cancel", and pressing it has to be what ends it.
TEST_F(WizardTest, ReportModeJobsCanBeCancelled) {
    Build b;
    b.c.prepare_on_select = 1;
    b.c.prepare_image_report = fake_report;
    LauncherModel *m = b.init();
    m->setup_open = false;
    const std::string image = b.file("game.bin");
    launcher_model_start_prepare_disc(m, image.c_str());
    ASSERT_TRUE(m->job_busy);
    std::string text = wizard(m);
    EXPECT_TRUE(has(text, "Preparing your original game image.")) << text;
    // ImGui takes a window's ID from "###" onwards, so the words in front of it can change while
    // the window stays the same one.
    EXPECT_NE(ImGui::FindWindowByName("Preparing game image###Setup progress"), nullptr);
    ASSERT_TRUE(press_in_wizard(m, "Cancel"));
    // After the press the job may or may not have ended already, depending on its thread. The
    // interim text is therefore checked only while the job is still busy.
    if (m->job_busy) {
        text = wizard_once(m);
        // Asked again because the job may have been completed during the frame just drawn, and
        // then the interim text is no longer due.
        if (m->job_busy) {
            EXPECT_TRUE(has(text, "Canceling preparation...")) << text;
        }
    }
    // From here the outcome no longer depends on timing, so the final text can be checked without
    // a condition.
    launcher_model_wait_for_job(m);
    EXPECT_STREQ(m->job_detail, "Game image preparation canceled.");
}

// ---- The BIOS modals ------------------------------------------------------------------

struct BiosCase {
    // The first two say which host hooks exist, `image` whether a disc is chosen, and `fileless`
    // whether OpenBIOS may be offered. The tests fill these by position.
    bool prepare_bios, prepare, image, fileless;
};

// Ownership goes to the caller's `keep`, which must outlive the returned pointer and the model
// taken from it. Assigning to a `keep` already in use destroys the Build it held.
Build *bios_build(const BiosCase &c, std::unique_ptr<Build> &keep) {
    keep = std::make_unique<Build>("PLAYSTATION", "Disc");
    Build &b = *keep;
    b.c.uses_bios = 1;
    if (c.prepare_bios) {
        b.c.prepare_bios = fake_prepare_bios;
        // The host's own label for the button, so the tests can tell the prepare button from the
        // built-in "Generate & rebuild…".
        b.c.bios_prepare_button = "Compile BIOS";
    }
    if (c.prepare) b.c.prepare_image = fake_prepare;
    b.init();
    // Closed again after init() opened it, so that a modal's effect on setup_open can be seen.
    b.m->setup_open = false;
    b.m->bios_fileless_ok = c.fileless;
    if (c.image) b.choose("/g/game.cue");
    return &b;
}

// Shows what the primary button depends on. With a prepare_bios hook it is enabled even without an
// image; otherwise it offers a rebuild, which needs both a prepare_image hook and a chosen disc.
// An empty awaited path is described as OpenBIOS.
TEST_F(WizardTest, SwitchBiosModalTextsAndPrimaryButton) {
    struct Case {
        BiosCase bios;
        const char *awaiting;
        const char *explanation;
        const char *selected;
        const char *primary;
        bool enabled;
        const char *hint;
    } const cases[] = {
        {{true, false, false, false},
         "/b/retail.bin",
         "This BIOS is not part of the build yet.",
         "/b/retail.bin",
         "Compile BIOS",
         true,
         ""},
        {{false, true, true, true},
         "/b/retail.bin",
         "OpenBIOS switches never need this",
         "Selected:",
         "Generate & rebuild\xE2\x80\xA6",
         true,
         ""},
        {{false, true, false, false},
         "",
         "rebuild the game binary with your current disc and toolchain.",
         "Selected: OpenBIOS",
         "Generate & rebuild\xE2\x80\xA6",
         false,
         "Select a disc image first"},
        {{false, false, true, false},
         "/b/retail.bin",
         "This retail BIOS is not compiled into the current build yet.",
         "/b/retail.bin",
         "Generate & rebuild\xE2\x80\xA6",
         false,
         "Generate is unavailable (project/SDK not found).\nLaunch from Ostrabel, or run the game "
         "from its source tree (src/current)."},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Build> keep;
        LauncherModel *m = bios_build(c.bios, keep)->m.get();
        // The modal is drawn because of this request flag; no button press leads up to it in this
        // test.
        m->bios_confirm_requested = true;
        copy_str(m->bios_awaiting_build, sizeof m->bios_awaiting_build, c.awaiting);
        copy_str(m->bios_status, sizeof m->bios_status, "Not compiled in.");
        const std::string text = show([&] { draw_bios_confirm_modal(m, theme_); });
        EXPECT_TRUE(has(text, c.explanation)) << text;
        EXPECT_TRUE(has(text, c.selected)) << text;
        EXPECT_TRUE(has(text, "Not compiled in."));
        // "Use OpenBIOS" must be there exactly when the build can run without a BIOS file, so both
        // its presence and its absence are checked.
        EXPECT_EQ(has(text, "Use OpenBIOS"), c.bios.fileless);
        expect_button(c.primary, c.enabled, c.hint);
    }
}

// Accepting moves the awaited path into the settings, remembers the old one in bios_previous_path
// and starts the BIOS job with the new path: "/b/old.bin" is kept while "/b/retail.bin" is tried.
TEST_F(WizardTest, SwitchBiosPrimaryTriesTheNewBios) {
    std::unique_ptr<Build> keep;
    LauncherModel *m = bios_build({true, false, false, false}, keep)->m.get();
    copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/old.bin");
    copy_str(m->bios_awaiting_build, sizeof m->bios_awaiting_build, "/b/retail.bin");
    m->bios_confirm_requested = true;
    ASSERT_TRUE(press([&] { draw_bios_confirm_modal(m, theme_); }, "Compile BIOS"));
    EXPECT_FALSE(m->bios_confirm_requested);
    EXPECT_STREQ(m->bios_previous_path, "/b/old.bin");
    EXPECT_STREQ(m->settings.BiosPath, "/b/retail.bin");
    launcher_model_wait_for_job(m);
    EXPECT_EQ(g_bios_prepared, "/b/retail.bin");
    // Starts as true so the test fails if the function below is never run. The question is asked
    // inside a frame because ImGui looks the popup up by an ID that depends on the current window.
    bool still_open = true;
    once([&] { still_open = ImGui::IsPopupOpen("Switch BIOS?"); });
    EXPECT_FALSE(still_open);
}

// bios_wizard_job says the question came from the wizard. Leaving by either button then reopens
// the wizard, and otherwise leaves it closed. Cancel keeps the stored BIOS path, OpenBIOS empties
// it; both drop the awaited path and the flag.
TEST_F(WizardTest, LeavingSwitchBiosReturnsToTheWizardItCameFrom) {
    struct Case {
        const char *button;
        bool from_wizard;
        const char *bios_after;
    } const cases[] = {
        {"Cancel", true, "/b/old.bin"},
        {"Cancel", false, "/b/old.bin"},
        {"Use OpenBIOS", true, ""},
        {"Use OpenBIOS", false, ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Build> keep;
        LauncherModel *m = bios_build({false, true, true, true}, keep)->m.get();
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, "/b/old.bin");
        copy_str(m->bios_awaiting_build, sizeof m->bios_awaiting_build, "/b/retail.bin");
        m->bios_confirm_requested = true;
        m->bios_wizard_job = c.from_wizard;
        ASSERT_TRUE(press([&] { draw_bios_confirm_modal(m, theme_); }, c.button));
        EXPECT_FALSE(m->bios_confirm_requested) << c.button;
        EXPECT_STREQ(m->bios_awaiting_build, "");
        EXPECT_EQ(m->setup_open, c.from_wizard) << c.button << c.from_wizard;
        EXPECT_FALSE(m->bios_wizard_job);
        EXPECT_STREQ(m->settings.BiosPath, c.bios_after);
    }
}

// Each answer closes the prompt, but with a different result: Cancel changes nothing, "Use
// OpenBIOS" empties the stored path, and the prepare button keeps the path and starts the BIOS job
// with it.
TEST_F(WizardTest, BiosNotReadyToPlayModal) {
    struct Case {
        const char *bios_path;
        const char *button;
        const char *selection;
        const char *bios_after;
        bool job;
    } const cases[] = {
        {"/b/retail.bin", "Cancel", "Current selection:", "/b/retail.bin", false},
        {"", "Cancel", "Current selection: OpenBIOS", "", false},
        {"/b/retail.bin", "Use OpenBIOS", "/b/retail.bin", "", false},
        {"/b/retail.bin", "Compile BIOS", "/b/retail.bin", "/b/retail.bin", true},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Build> keep;
        LauncherModel *m = bios_build({true, false, true, true}, keep)->m.get();
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, c.bios_path);
        m->bios_play_prompt = true;
        const std::string text = show([&] { draw_bios_play_modal(m, theme_); });
        EXPECT_TRUE(has(text, c.selection)) << text;
        EXPECT_TRUE(has(text, "This BIOS is not part of the build yet.")) << text;
        ASSERT_TRUE(press([&] { draw_bios_play_modal(m, theme_); }, c.button)) << c.button;
        EXPECT_FALSE(m->bios_play_prompt);
        // Needed before reading g_bios_prepared, which the job's thread writes. The other rows
        // start no job, so there is nothing to wait for.
        if (c.job) launcher_model_wait_for_job(m);
        EXPECT_STREQ(m->settings.BiosPath, c.bios_after) << c.button;
        EXPECT_EQ(g_bios_prepared, c.job ? c.bios_path : "") << c.button;
        // Cleared by hand because the rows share one SetUp(); a path left here would be taken for
        // a job started by the next row.
        g_bios_prepared.clear();
        // Two more frames confirm that the answered prompt does not come back by itself.
        EXPECT_EQ(show([&] { draw_bios_play_modal(m, theme_); }), "");
    }
}

// ---- The disc set frame -----------------------------------------------------------------

struct DiscSet {
    // The configuration points into `discs`, and those entries point into the strings of
    // `defaults`. Neither vector may grow after construction, or the pointers would dangle.
    Build b{"PLAYSTATION", "Disc"};
    std::vector<std::string> defaults;
    std::vector<RecompLauncherCDisc> discs;
    // `files` names the paths (relative to the folder) to create.
    DiscSet(std::vector<std::string> disc_defaults, const std::vector<std::string> &files,
            std::vector<int> numbers = {}) {
        // The names may contain folders, as in "g/disc1.cue", so the parent folder is created
        // before the file is written.
        for (const std::string &f : files) {
            std::filesystem::create_directories(std::filesystem::path(b.dir.file(f)).parent_path());
            b.file(f);
        }
        // All strings are stored before any c_str() is taken in the next loop. Doing both in one
        // loop would leave earlier pointers dangling whenever `defaults` had to move its strings.
        for (std::string &d : disc_defaults) defaults.push_back(b.dir.file(d));
        for (size_t i = 0; i < defaults.size(); ++i)
            discs.push_back({numbers.empty() ? static_cast<int>(i + 1) : numbers[i], 0,
                             defaults[i].c_str(), nullptr});
        b.c.discs = discs.data();
        b.c.disc_entry_count = static_cast<int>(discs.size());
        b.init();
    }
    LauncherModel *m() { return b.m.get(); }
    // The path in effect for a disc: the one the model holds, or the configured default while the
    // model's entry is empty. `i` counts from 0, unlike the disc numbers.
    std::string path(int i) {
        return m()->disc_paths[i][0] ? m()->disc_paths[i] : defaults[static_cast<size_t>(i)];
    }
};

// The search takes a located disc, replaces its number in the path and looks whether that file
// exists. "Set Disc 10/Game Disc 1.cue" must lead to "Set Disc 10/Game Disc 2.cue", not "Set Disc
// 20/...", while in "CD1/game-cd1.bin" both places have to change.
TEST_F(WizardTest, SiblingDiscsAreFoundByTheirNumber) {
    struct Case {
        const char *what;
        std::vector<std::string> defaults;  // disc 1 names the located one
        std::vector<std::string> files;
        // Empty numbers the discs 1, 2, 3 in order. The row with {1, 1} gives two entries the same
        // number, and the second must then stay unfound although a disc2.cue lies next to the
        // first.
        std::vector<int> numbers;
        // Counts only the discs newly found, so a complete set of three with one located
        // beforehand gives 2.
        int found;
        // Paths under "lost/" are never created. Where one is still expected afterwards, the
        // search has left that disc alone.
        std::vector<std::string> want;  // every disc's path afterwards
    } const cases[] = {
        {"disc word, any case",
         {"g/Game (DISC 1).cue", "lost/a.cue", "lost/b.cue"},
         {"g/Game (DISC 1).cue", "g/Game (DISC 2).cue", "g/Game (DISC 3).cue"},
         {},
         2,
         {"g/Game (DISC 1).cue", "g/Game (DISC 2).cue", "g/Game (DISC 3).cue"}},
        {"Disc 10 is not Disc 1",
         {"Set Disc 10/Game Disc 1.cue", "lost/a.cue"},
         {"Set Disc 10/Game Disc 1.cue", "Set Disc 10/Game Disc 2.cue"},
         {},
         1,
         {"Set Disc 10/Game Disc 1.cue", "Set Disc 10/Game Disc 2.cue"}},
        {"every occurrence",
         {"CD1/game-cd1.bin", "lost/a.bin"},
         {"CD1/game-cd1.bin", "CD2/game-cd2.bin"},
         {},
         1,
         {"CD1/game-cd1.bin", "CD2/game-cd2.bin"}},
        {"same number skipped",
         {"g/disc1.cue", "lost/a.cue"},
         {"g/disc1.cue", "g/disc2.cue"},
         {1, 1},
         0,
         {"g/disc1.cue", "lost/a.cue"}},
        {"nothing next to it",
         {"g/Game (Disc 1).cue", "lost/a.cue"},
         {"g/Game (Disc 1).cue"},
         {},
         0,
         {"g/Game (Disc 1).cue", "lost/a.cue"}},
        {"nothing located",
         {"lost/Game (Disc 1).cue", "lost/Game (Disc 2).cue"},
         {"g/Game (Disc 2).cue"},
         {},
         0,
         {"lost/Game (Disc 1).cue", "lost/Game (Disc 2).cue"}},
    };
    for (const Case &c : cases) {
        DiscSet set(c.defaults, c.files, c.numbers);
        EXPECT_EQ(setup_find_sibling_discs(set.m()), c.found) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(set.path(static_cast<int>(i)), set.b.dir.file(c.want[i])) << c.what;
        // The same count is reported to the user through job_detail; finding none has a text of
        // its own that points to browsing.
        EXPECT_STREQ(set.m()->job_detail,
                     c.found == 2 ? "Located 2 more disc image(s)."
                     : c.found    ? "Located 1 more disc image(s)."
                                  : "No sibling disc images found next to the one you picked -- "
                                    "browse for them.")
            << c.what;
    }
}

// The search button needs a disc to start from and a disc to look for. It is therefore disabled at
// 0 of 3, with a hint, enabled at 1 of 3, and disabled again at 3 of 3, where no hint is needed.
TEST_F(WizardTest, DiscFrameRowsAndTheSearchButton) {
    struct Case {
        std::vector<std::string> files;
        const char *count;
        bool enabled;
        const char *hint;
    } const cases[] = {
        {{}, "0 of 3 located", false, "Pick one disc first, then this looks for the rest."},
        {{"g/Game (Disc 1).cue"}, "1 of 3 located", true, ""},
        {{"g/Game (Disc 1).cue", "g/Game (Disc 2).cue", "g/Game (Disc 3).cue"},
         "3 of 3 located",
         false,
         ""},
    };
    for (const Case &c : cases) {
        DiscSet set({"g/Game (Disc 1).cue", "g/Game (Disc 2).cue", "g/Game (Disc 3).cue"}, c.files);
        const std::string text =
            show([&] { draw_setup_disc_frame(set.m(), theme_, "Help text."); });
        EXPECT_TRUE(has(text, c.count)) << text;
        EXPECT_TRUE(has(text, "- all discs are required."));
        EXPECT_TRUE(has(text, "Disc 2"));
        // A missing disc shows the file name to look for.
        EXPECT_TRUE(has(text, "Game (Disc 3).cue"));
        expect_button("Find other discs", c.enabled, c.hint, c.count);
    }
}

// Pressing the second row's button must open a pick named after that disc and store the result for
// that disc, even though the file picked is not the configured one.
TEST_F(WizardTest, DiscRowBrowsesForThatDisc) {
    DiscSet set({"g/a.cue", "g/b.cue"}, {"g/a.cue"});
    // Changed after the model was set up and still expected on screen, because the frame reads the
    // label from the host's array when it is drawn.
    set.discs[1].label = "Second disc";
    const std::string text = show([&] { draw_setup_disc_frame(set.m(), theme_, nullptr); });
    EXPECT_TRUE(has(text, "Second disc")) << text;
    int rows = 0;
    // Both rows use the same label, so button() would find only the first. The rows are counted
    // here and then told apart by their position in the record.
    for (const SetupButtonRecord &r : buttons_) rows += r.label == "Browse";
    ASSERT_EQ(rows, 2);
    // Index 1 is the second row, as the record follows the drawing order. The centre is worked out
    // before click() draws and so before the record is cleared.
    click([&] { draw_setup_disc_frame(set.m(), theme_, nullptr); }, buttons_[1].rect.GetCenter());
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select Second disc (.cue/.bin/.car/.chd)");
    EXPECT_EQ(g_picker.patterns.size(), 6u);
    EXPECT_TRUE(g_picker.embedded);
    const std::string other = set.b.file("elsewhere.cue");
    // Completes the pick as if the user had chosen this file. It goes to index 1, the row that was
    // pressed.
    builtin_picker_finish(other.c_str());
    EXPECT_STREQ(set.m()->disc_paths[1], other.c_str());
}

}  // namespace
