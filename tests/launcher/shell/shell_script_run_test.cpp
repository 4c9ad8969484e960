// Running the automation script: the step's flow (waits, Play, netplay
// retries, the blocked-UI rule), the model commands on synthetic
// configurations without a window, and, where a display is available, the
// input commands and screenshots on a hidden window drawn by Dear ImGui.
#include "launcher/shell/script_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/platform/platform.h"
#include "tests/launcher/model/model_test_util.h"

namespace {

using lm_test::Model;
using lm_test::TempDir;

// Arms `script` as VKT_SCRIPT with the given handlers.
void arm(const char *script, bool (*play)(LauncherModel *) = nullptr,
         int (*netplay)(LauncherModel *, const char *) = nullptr) {
    // The script goes in through the environment because arming reads it from there; the 1
    // overwrites the value left by an earlier test in the same process.
    setenv("VKT_SCRIPT", script, 1);
    // A resume flag left set would make arming carry on with the previous script and ignore the
    // new one, so it is cleared before the call.
    g_resume_after_launch = false;
    g_play_handler = play;
    g_netplay_handler = netplay;
    launcher_script_arm();
    // Arming fills empty handler slots with the default handlers. Putting null back afterwards
    // lets a test see how a command behaves with no handler at all, and keeps the real Play and
    // netplay code out of the other tests.
    if (!play) g_play_handler = nullptr;
    if (!netplay) g_netplay_handler = nullptr;
}

// Steps until the script asks to end the launcher; the number of steps
// taken, or -1 when it had not ended after `limit` steps.
int steps_to_end(LauncherModel *m, LauncherPlatform *p, int limit = 200) {
    // Counting starts at 1 so that the result is the number of calls made: a script that ends on
    // its first step gives 1, not 0.
    for (int i = 1; i <= limit; ++i)
        if (launcher_debug_step_impl(p, m)) return i;
    // The limit keeps a script that waits for something that does not come from hanging the test
    // run.
    return -1;
}

// Fixture with a fresh model and a platform without a window for each test. The script's state and
// the handlers are globals outside it, so init() gives a new model but leaves the armed script
// where it was; only arming starts a script over.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override { init(lm_test::genesis_config(0x12345678u)); }
    // Tests also call this halfway through to get rid of what earlier scripts left in the model,
    // such as an action that would stop the next script.
    void init(const RecompLauncherCConfig &c) {
        // Many callers pass a temporary, so the model is given the fixture's copy. The copy is
        // shallow: strings, tables and callbacks the configuration points to still belong to the
        // test and must outlive the model's use of them, which is why many of them are static.
        config_ = c;
        model_.init(config_);
    }
    // One frame of the launcher with the model present; true means the script asks to end it.
    bool step() { return launcher_debug_step_impl(&platform_, model_.get()); }
    // Arms a script of model commands, runs it to its end and returns the
    // model.
    LauncherModel *run(const char *script) {
        // No handlers are passed, so Play and netplay commands are refused in scripts started
        // through run(). The model is not reset here: views, captures and selections carry over
        // from one run() to the next.
        arm(script);
        // This has to be EXPECT, since ASSERT returns without a value and does not compile in a
        // function that returns a pointer. Scripts need no closing quit, because reaching their
        // end also ends the launcher.
        EXPECT_NE(steps_to_end(model_.get(), &platform_), -1) << script;
        return model_.get();
    }

    // Declared before model_ so that it is destroyed after it.
    RecompLauncherCConfig config_{};
    Model model_;
    LauncherPlatform platform_{};  // no window
};

// Arms by hand instead of through arm(), which would put the null handlers back and hide the
// defaults this test looks for.
TEST_F(ScriptRun, ArmingReadsTheScriptAndInstallsTheDefaultHandlers) {
    setenv("VKT_SCRIPT", " wait:1;; quit", 1);
    g_resume_after_launch = false;
    g_play_handler = nullptr;
    g_netplay_handler = nullptr;
    launcher_script_arm();
    EXPECT_TRUE(launcher_script_active());
    // The semicolons split the text into three pieces; the blank one between them is dropped and
    // the spaces do not count, which leaves wait:1 and quit.
    EXPECT_EQ(launcher_script_state().cmd_count, 2);
    EXPECT_NE(g_play_handler, nullptr);
    EXPECT_NE(g_netplay_handler, nullptr);

    // Text that holds nothing but separators and blanks must count as no script. An inactive
    // script must not ask to end the launcher either, or a normal start would close at once.
    for (const char *empty : {"", " ; ;;"}) {
        arm(empty);
        EXPECT_FALSE(launcher_script_active()) << '"' << empty << '"';
        EXPECT_FALSE(step());
    }
    // A variable that is not set is a different case from an empty one, since getenv then gives
    // null.
    unsetenv("VKT_SCRIPT");
    launcher_script_arm();
    EXPECT_FALSE(launcher_script_active());
}

TEST_F(ScriptRun, WaitSkipsFramesAndTheEndOfTheScriptQuits) {
    struct Case {
        const char *script;
        // One step runs at most one command, and the end of the script takes a step of its own.
        // For wait:3;quit, step 1 reads the wait, steps 2 to 4 are skipped and step 5 quits. For
        // player:1;nonsense, steps 1 and 2 take the commands and step 3 finds the end.
        int steps;  // steps until the script ends the launcher
    } const cases[] = {
        {"quit", 1},
        {"wait:3;quit", 5},        // wait, three skipped frames, quit
        {"wait:3", 5},             // the end of the script quits on the next step
        {"wait:;player:1", 3},     // a missing number waits 0 frames
        {"player:1;nonsense", 3},  // an unknown command is passed over
        {"quit;wait:100", 1},
    };
    for (const Case &c : cases) {
        arm(c.script);
        EXPECT_EQ(steps_to_end(model_.get(), &platform_), c.steps) << c.script;
    }
}

// Once the model has an action the launcher is already on its way out, so the step returns false
// and even quit is left unread at index 0.
TEST_F(ScriptRun, AnActionAlreadySetStopsTheScript) {
    arm("quit");
    model_->action = kActionPlay;
    EXPECT_FALSE(step());
    EXPECT_EQ(launcher_script_state().cmd_index, 0);
}

// A null model stands for a blocked UI. Commands that need the model must stay at their index
// until it is back; skipping them would lose part of the script.
TEST_F(ScriptRun, WithoutAModelOnlyWindowCommandsRun) {
    arm("wait:1;view:settings;quit");
    EXPECT_FALSE(launcher_debug_step_impl(&platform_, nullptr));  // wait runs
    EXPECT_FALSE(launcher_debug_step_impl(&platform_, nullptr));  // one frame skipped
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(launcher_debug_step_impl(&platform_, nullptr));  // view waits
        // The index is 1 because the wait was consumed; view:settings is tried on each of these
        // steps without being used up.
        EXPECT_EQ(launcher_script_state().cmd_index, 1);
    }
    // With the model back, the very same command runs on the next step.
    EXPECT_FALSE(step());
    EXPECT_EQ(model_->view, kViewSettings);
    EXPECT_TRUE(launcher_debug_step_impl(&platform_, nullptr));  // quit runs without one
}

TEST_F(ScriptRun, ViewNamesSwitchTheView) {
    struct Case {
        const char *script;
        int view;
    } const cases[] = {
        {"view:settings", kViewSettings},        {"view:mods", kViewMods},
        {"view:controller", kViewController},    {"view:assist_tools", kViewAssist},
        {"view:credits", kViewCredits},          {"view:lobby", kViewLobby},
        {"view:netplay_mode", kViewNetplayMode}, {"view:dashboard", kViewDashboard},
        {"view:nowhere", kViewDashboard},         // unknown: nothing changes
        {"view:custom_content", kViewDashboard},  // no custom content in this build
    };
    for (const Case &c : cases) {
        // The model is kept between cases, so without this reset the unknown names would show the
        // view of the case before them.
        model_->view = kViewDashboard;
        EXPECT_EQ(run(c.script)->view, c.view) << c.script;
    }
    // Set by hand first, so that the check below can tell that the command cleared it.
    model_->lists_requested = true;
    EXPECT_EQ(run("view:netplay")->view, kViewNetplayBrowser);
    EXPECT_FALSE(model_->lists_requested);  // the browser connects and lists again
}

// Counts handler calls, so a test can tell that Play was asked for once and not again on every
// frame of the wait.
int g_play_calls = 0;
// Accepts Play but leaves the launch pending: play_request is set while action is not, which makes
// the script wait.
bool play_accepts(LauncherModel *m) {
    ++g_play_calls;
    m->play_request = 1;
    return true;
}
// Accepts Play and finishes at once by setting the action, so there is nothing to wait for.
bool play_launches(LauncherModel *m) {
    ++g_play_calls;
    m->action = kActionPlay;
    return true;
}
bool play_refuses(LauncherModel *) {
    ++g_play_calls;
    return false;
}

// Goes through the outcomes of a play command: pending and then failed, launched at once, pending
// under a blocked UI, and refused by the handler or for want of one.
TEST_F(ScriptRun, PlayWaitsForTheLaunchAndEndsWhenItFails) {
    g_play_calls = 0;
    arm("play;quit", play_accepts);
    EXPECT_FALSE(step());
    EXPECT_EQ(g_play_calls, 1);
    EXPECT_TRUE(launcher_script_state().wait_play);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(step());  // the launch is under way
    // The request going back to 0 with no action set is how the script recognises a failed launch.
    model_->play_request = 0;                          // ... and failed
    copy_str(model_->mod_message, sizeof model_->mod_message, "Mods failed.");
    testing::internal::CaptureStderr();
    // The step returns true because of the failure, not because of the quit that follows in the
    // script; the captured message tells the two apart.
    EXPECT_TRUE(step());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[dbg] Play preparation refused: Mods failed.\n"),
              std::string::npos);
    EXPECT_FALSE(launcher_script_state().wait_play);

    // A launch that goes ahead at once sets the action; the script stops.
    init(lm_test::genesis_config(1));
    arm("play;quit", play_launches);
    EXPECT_FALSE(step());
    EXPECT_FALSE(launcher_script_state().wait_play);
    // False here means that quit did not run: the action set by the handler stopped the script
    // first.
    EXPECT_FALSE(step());
    EXPECT_EQ(model_->action, kActionPlay);

    // Waiting for Play also holds the steps of a blocked UI.
    init(lm_test::genesis_config(1));
    arm("play;wait:1", play_accepts);
    EXPECT_FALSE(step());
    // wait:1 would run without a model, as the test of window commands shows, so an index still at
    // 1 proves that the pending Play is what holds it.
    EXPECT_FALSE(launcher_debug_step_impl(&platform_, nullptr));
    EXPECT_EQ(launcher_script_state().cmd_index, 1);

    for (bool (*refusing)(LauncherModel *) :
         {play_refuses, static_cast<bool (*)(LauncherModel *)>(nullptr)}) {
        init(lm_test::genesis_config(1));
        arm("play;wait:5", refusing);
        testing::internal::CaptureStderr();
        // A refusal ends the launcher on the first step, before wait:5 is reached, so a failed
        // automation run does not sit idle.
        EXPECT_TRUE(step());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "[dbg] Play refused by the normal launch gate\n"),
                  std::string::npos);
    }
}

// Keeps the text of each netplay call in order. It is global because the handler is a plain
// function pointer and has no context to carry it.
std::vector<std::string> g_netplay_seen;
int g_netplay_answer = 0;
// The answer steers the script: 0 tries the same command again on the next frame, 1 moves on, and
// -1 ends the launcher.
int netplay_stub(LauncherModel *, const char *text) {
    g_netplay_seen.push_back(text);
    return g_netplay_answer;
}

TEST_F(ScriptRun, NetplayCommandsRetryFinishOrEnd) {
    struct Case {
        int answer;
        bool ends;
        // Only the answer 0 keeps the index in place. After -1 the command counts as used up, so
        // the index is 1 although the step also ends the launcher.
        int index_after;
    } const cases[] = {{0, false, 0}, {1, false, 1}, {-1, true, 1}};
    for (const Case &c : cases) {
        g_netplay_seen.clear();
        g_netplay_answer = c.answer;
        arm("netplay:host=7777;quit", nullptr, netplay_stub);
        EXPECT_EQ(step(), c.ends) << c.answer;
        EXPECT_EQ(launcher_script_state().cmd_index, c.index_after) << c.answer;
        ASSERT_EQ(g_netplay_seen.size(), 1u);
        // The handler gets what follows the first colon, without the command's name.
        EXPECT_EQ(g_netplay_seen[0], "host=7777");
    }
    g_netplay_answer = 0;
    g_netplay_seen.clear();
    arm("netplay:wait-players=2", nullptr, netplay_stub);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(step());
    EXPECT_EQ(g_netplay_seen.size(), 4u);  // tried again every frame

    // With no handler the command is refused and ends the launcher, just as an answer of -1 does.
    arm("netplay:leave");  // no handler
    testing::internal::CaptureStderr();
    EXPECT_TRUE(step());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[dbg] netplay command refused: leave\n"),
              std::string::npos);
}

// A launch started by netplay leaves this launcher run in the middle of wait-start. The rest of
// the script must then go on in the next run of the same process instead of beginning again.
TEST_F(ScriptRun, PlayStartedSkipsWaitStartAndResumesInTheNextRun) {
    g_netplay_answer = 0;
    // The stub keeps answering 0, so wait-start does not finish by itself; only the call below
    // moves the index past it.
    arm("netplay:wait-start;player:3;quit", nullptr, netplay_stub);
    EXPECT_FALSE(step());
    EXPECT_EQ(launcher_script_state().cmd_index, 0);
    launcher_script_play_started();
    EXPECT_TRUE(g_resume_after_launch);
    EXPECT_EQ(launcher_script_state().cmd_index, 1);

    // The next launcher run of the process carries on with the rest.
    init(lm_test::genesis_config(1));
    // A different script is put in the environment to show that a resuming launcher does not read
    // it: quit alone would end on the first step, while the old script still has player:3 to run.
    setenv("VKT_SCRIPT", "quit", 1);
    // Called directly, because arm() clears the resume flag and would start the new script.
    launcher_script_arm();
    // The flag serves for one arming only; left set, it would keep later scripts from being read.
    EXPECT_FALSE(g_resume_after_launch);
    EXPECT_EQ(launcher_script_state().cmd_index, 1);
    EXPECT_FALSE(step());
    EXPECT_EQ(model_->capture_player, 3);
    EXPECT_TRUE(step());
}

TEST_F(ScriptRun, WaitReadyHoldsWhileAJobRuns) {
    arm("wait-ready;player:2");
    model_->job_busy = true;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(step());
    EXPECT_EQ(launcher_script_state().cmd_index, 0);
    model_->job_busy = false;
    // The first step after the job gets past wait-ready and the second runs player:2, as one step
    // takes one command.
    EXPECT_FALSE(step());
    EXPECT_FALSE(step());
    EXPECT_EQ(model_->capture_player, 2);
}

TEST_F(ScriptRun, PlayerTabsAndModSelection) {
    struct Case {
        const char *script;
        // A pointer to member lets one table check commands that write to different fields of the
        // model.
        int LauncherModel::*field;
        int value;
    } const cases[] = {
        {"player:5", &LauncherModel::capture_player, 5},
        {"player:40", &LauncherModel::capture_player, 7},
        {"player:-2", &LauncherModel::capture_player, 0},
        {"tab:9", &LauncherModel::player_tab, 7},
        {"tab:1", &LauncherModel::player_tab, 1},
        {"cardtab:3", &LauncherModel::card_tab, 1},
        {"cardtab:-1", &LauncherModel::card_tab, 0},
        {"mod-select:4", &LauncherModel::mod_feature_index, 4},
    };
    // Numbers out of range are clamped, not refused: player 40 becomes 7 and -2 becomes 0, tab 9
    // becomes 7, and cardtab stays within 0 and 1.
    for (const Case &c : cases) EXPECT_EQ(run(c.script)->*c.field, c.value) << c.script;
}

TEST_F(ScriptRun, BindingCaptures) {
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.assist_shortcut_count = 3;
    // The mask has one bit per row, so 1u << 1 locks the key of row 1 and leaves rows 0 and 2
    // free.
    c.assist_key_lock_mask = 1u << 1;  // row 1's key is fixed
    init(c);
    // Valid indexes run from 0 to buttons - 1, so the count itself serves below as the first index
    // beyond the pad.
    const int buttons = model_->profile->pad_button_count + model_->extra_buttons;
    ASSERT_GT(buttons, 0);

    LauncherModel *m = run("player:1;capbtn:2");
    EXPECT_TRUE(m->capture.active);
    EXPECT_EQ(m->capture_player, 1);
    EXPECT_EQ(m->capture.index, 2);
    EXPECT_FALSE(m->capture.for_pad);
    EXPECT_FALSE(m->capture.assist_target);
    EXPECT_EQ(m->capture.slot, 0);

    // A capture stays active from one run() to the next. Without this cancel, the check that the
    // following command starts none would see the old one.
    launcher_model_cancel_capture(m);
    run(("capbtn:" + std::to_string(buttons)).c_str());  // beyond the pad
    EXPECT_FALSE(m->capture.active);

    // The first number is the button and the second the binding slot.
    run("cappad:3,1");
    EXPECT_TRUE(m->capture.active);
    EXPECT_TRUE(m->capture.for_pad);
    EXPECT_EQ(m->capture.index, 3);
    EXPECT_EQ(m->capture.slot, 1);

    // Out of range: an active keyboard capture turns to the pad; the slot is set.
    run("capbtn:1;cappad:99,1");
    EXPECT_TRUE(m->capture.for_pad);
    EXPECT_EQ(m->capture.index, 1);
    EXPECT_EQ(m->capture.slot, 1);
    launcher_model_cancel_capture(m);
    // With no capture active there is nothing to turn to the pad, so an index out of range starts
    // nothing.
    run("cappad:99");
    EXPECT_FALSE(m->capture.active);
    EXPECT_EQ(m->capture.slot, 0);

    run("capbtn:1;caphk:7");
    EXPECT_TRUE(m->capture.active);
    EXPECT_TRUE(m->capture.hotkey);
    EXPECT_EQ(m->capture.hotkey_index, 7);
    launcher_model_cancel_capture(m);
    // Cancelling must also drop the hotkey mark, or a later button capture could still be taken
    // for a hotkey.
    EXPECT_FALSE(m->capture.hotkey);
    run("caphk:21");
    EXPECT_FALSE(m->capture.active);

    // The command takes a row and a device: device 0 captures a key and any other number tried
    // here captures pad input, so 2,5 is a pad capture for row 2. A missing device is refused, not
    // read as 0.
    struct Assist {
        const char *script;
        bool active, pad;
    } const assists[] = {
        {"capassist:0,0", true, false},  {"capassist:2,5", true, true},
        {"capassist:1,0", false, false},  // that row's key is fixed
        {"capassist:1,1", true, true},    // its pad input is not
        {"capassist:3,1", false, false},  // no such row
        {"capassist:0", false, false},    // no device
    };
    for (const Assist &a : assists) {
        launcher_model_cancel_capture(m);
        run(a.script);
        EXPECT_EQ(m->capture.active, a.active) << a.script;
        // Target and device are compared only for an active capture, since a refused command
        // leaves nothing to describe.
        if (a.active) {
            EXPECT_TRUE(m->capture.assist_target) << a.script;
            EXPECT_EQ(m->capture.for_pad, a.pad) << a.script;
        }
    }
    // This switch locks the keys of all rows whatever the mask says: row 0 is free in the mask and
    // is refused now, while its pad input can still be bound.
    c.assist_keys_locked = 1;
    init(c);
    launcher_model_cancel_capture(model_.get());
    EXPECT_FALSE(run("capassist:0,0")->capture.active);
    EXPECT_TRUE(run("capassist:0,1")->capture.active);
}

TEST_F(ScriptRun, DiscsAndStartChoices) {
    // The first field is the disc's own number. The two zeros mean none is given, so those discs
    // go by their position and count as 1 and 2.
    static RecompLauncherCDisc discs[] = {{0, 0, "/nowhere/a.cue", nullptr},
                                          {0, 0, "/nowhere/b.cue", nullptr},
                                          {7, 0, "/nowhere/c.cue", nullptr}};
    // The second field is the kind and the third a disc number, which kind 1 looks up among the
    // discs. It is not an index: disc 7 is found at index 2.
    static const RecompLauncherCStartChoice choices[] = {
        {"Disc 2", 1, 2}, {"Attract", 2, 0}, {"Other", 3, 0}, {"Disc 7", 1, 7}};
    RecompLauncherCConfig c = lm_test::disc_config(discs);
    c.start_choices = choices;
    c.start_choice_count = 4;
    init(c);
    EXPECT_EQ(model_->start_choice, -1);
    EXPECT_EQ(run("disc:1")->disc_index, 1);
    // Back to the first disc, so that start:0 has to move the selection to index 1.
    run("disc:0");

    struct Case {
        const char *script;
        int choice, disc;
    } const cases[] = {
        {"start:0", 0, 1},   // disc number 2 is the second disc
        {"start:3", 3, 2},   // the third disc carries number 7
        {"start:1", 1, 2},   // kind 2 keeps the disc
        {"start:2", -1, 2},  // kind 3 cannot be chosen
        {"start:4", -1, 2}, {"start:-1", -1, 2},
    };
    // The cases build on each other. start:3 leaves disc index 2, which the later cases must keep,
    // and the choice made by start:1 is taken back to -1 by the refused start:2.
    for (const Case &k : cases) {
        // Switched on before each case to show that a valid start choice turns it off.
        model_->settings.RecordReplay = 1;
        LauncherModel *m = run(k.script);
        EXPECT_EQ(m->start_choice, k.choice) << k.script;
        EXPECT_EQ(m->disc_index, k.disc) << k.script;
        if (k.choice >= 0) {
            EXPECT_EQ(m->settings.RecordReplay, 0) << k.script;
        }
    }

    init(lm_test::genesis_config(1));  // no start choices: nothing happens
    EXPECT_EQ(run("start:0")->start_choice, -1);
}

// Record of what the host callbacks were given, shared by several tests. The callbacks are lambdas
// without captures so that they convert to C function pointers, hence the global; tests clear it
// before they count calls.
std::vector<std::string> g_host_calls;

TEST_F(ScriptRun, PeripheralsAndSystemFiles) {
    static const RecompLauncherCPeripheralOption options[] = {{"None", 0}, {"Disk", 1}};
    static const RecompLauncherCPeripheralRow rows[] = {{"Port", options, 2, 0}};
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.peripherals = rows;
    c.peripheral_count = 1;
    // Joins the arguments into one string, so that row 0, option 1, mode 1 and /disk.img can be
    // compared as 0:1:1:/disk.img.
    c.set_peripheral = [](void *, int row, const LauncherPeripheralValue *v, char *, size_t) {
        g_host_calls.push_back(std::to_string(row) + ":" + std::to_string(v->option) + ":" +
                               std::to_string(v->mode) + ":" + v->file);
        return 1;
    };
    static const RecompLauncherCSystemFileOps files = {
        nullptr, [](void *) { return 1; },
        [](void *, int, RecompLauncherCSystemFile *out) {
            copy_str(out->id, sizeof out->id, "bios");
            return 1;
        },
        [](void *, const char *id, const char *path) {
            g_host_calls.push_back(std::string("file ") + id + "=" + path);
            // Accepts a single path, so one table can cover both the accepted and the refused
            // answer of the host.
            return std::string(path) == "/ok" ? 1 : 0;
        }};
    c.system_file_ops = &files;
    init(c);

    struct Case {
        const char *script;
        // Tells a refusal by the launcher, where the host sees nothing, from one by the host,
        // which is asked first. Option 1 in mode 0 with no file is the first kind and /bad the
        // second.
        const char *host_call;  // null: the host is not asked
        const char *stderr_text;
    } const cases[] = {
        {"peripheral:0,1,1,/disk.img", "0:1:1:/disk.img", nullptr},
        {"peripheral:0,0,0,", "0:0:0:", nullptr},
        {"peripheral:0,1,0,", nullptr,
         "[dbg] peripheral: Select a valid device and image first.\n"},
        {"peripheral:0,1,1", nullptr, nullptr},     // no comma after the mode
        {"peripheral:0,1,2,/x", nullptr, nullptr},  // mode 2
        {"peripheral:1,0,0,", nullptr, nullptr},    // no such row
        {"system-file:bios|/ok", "file bios=/ok", nullptr},
        {"system-file:bios|/bad", "file bios=/bad", "[dbg] System file refused: "},
        {"system-file:bios", nullptr, "[dbg] Invalid system-file selection\n"},
        {"system-file:|/ok", nullptr, "[dbg] Invalid system-file selection\n"},
    };
    for (const Case &k : cases) {
        g_host_calls.clear();
        testing::internal::CaptureStderr();
        run(k.script);
        const std::string err = testing::internal::GetCapturedStderr();
        if (k.host_call) {
            // ASSERT is used because the next line reads element 0, which must exist; it also
            // shows that one command asks the host once.
            ASSERT_EQ(g_host_calls.size(), 1u) << k.script;
            EXPECT_EQ(g_host_calls[0], k.host_call) << k.script;
        } else {
            EXPECT_TRUE(g_host_calls.empty()) << k.script;
        }
        if (k.stderr_text) {
            EXPECT_NE(err.find(k.stderr_text), std::string::npos) << k.script;
        }
    }
}

TEST_F(ScriptRun, DlcImportsHandEveryPathToTheHost) {
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.dlc_import = [](void *, const char *path, char *, size_t) {
        g_host_calls.push_back(path);
        return 1;
    };
    init(c);
    struct Case {
        const char *script;
        std::vector<std::string> paths;
    } const cases[] = {
        {"dlc:/a.pkg", {"/a.pkg"}},
        {"dlcs:/a.pkg|/b.pkg|/c.pkg", {"/a.pkg", "/b.pkg", "/c.pkg"}},
        {"dlcs:/only.pkg", {"/only.pkg"}},
    };
    for (const Case &k : cases) {
        g_host_calls.clear();
        run(k.script);
        // The import runs as a job that may still be pending when the script ends. Comparing
        // before it is done would miss paths.
        launcher_model_wait_for_job(model_.get());
        // Compares the whole list, so order counts as well as number: the paths must arrive as
        // they stand in the script.
        EXPECT_EQ(g_host_calls, k.paths) << k.script;
    }
}

// Mod host with a single feature, pkg/feat at index 1. Index 0 fails on purpose, so commands reach
// the host only after mod-select:1.
struct ModHost {
    static int feature_get(void *, int index, RecompLauncherCModFeature *f) {
        if (index != 1) return 0;
        copy_str(f->package_id, sizeof f->package_id, "pkg");
        copy_str(f->id, sizeof f->id, "feat");
        return 1;
    }
    static int set_option(void *, const char *pkg, const char *feat, const char *opt,
                          const char *value) {
        g_host_calls.push_back(std::string(pkg) + "/" + feat + "/" + opt + "=" + value);
        // The comparison turns into 1 for accepted and 0 for refused, so only the value bad is
        // turned down.
        return std::string(value) != "bad";
    }
    static int import_resource(void *, const char *pkg, const char *feat, const char *res,
                               const char *source, const char *image,
                               void (*)(void *, const char *, float), void *, char *, size_t) {
        // The last word recorded is the image, which shows which of the model's two image paths
        // was handed over.
        g_host_calls.push_back(std::string(pkg) + "/" + feat + "/" + res + " " + source + " " +
                               image);
        return 1;
    }
};

TEST_F(ScriptRun, ModOptionsAndResourceImports) {
    static RecompLauncherCModProvider provider{};
    provider.feature_get = ModHost::feature_get;
    provider.set_option = ModHost::set_option;
    provider.import_resource = ModHost::import_resource;
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.mod_provider = &provider;
    init(c);

    g_host_calls.clear();
    // The model's feature index is still 0 here, and feature_get fails for it, so the option has
    // no package or feature to go with.
    run("mod-option:speed:fast");  // feature 0 cannot be fetched
    EXPECT_TRUE(g_host_calls.empty());
    run("mod-select:1;mod-option:speed:fast");
    ASSERT_EQ(g_host_calls.size(), 1u);
    EXPECT_EQ(g_host_calls[0], "pkg/feat/speed=fast");
    testing::internal::CaptureStderr();
    // No mod-select is needed: the index 1 chosen by the previous run is still in the model.
    run("mod-option:speed:bad");
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Launcher script: mod option rejected: speed\n"),
              std::string::npos);
    g_host_calls.clear();
    run(("mod-option:" + std::string(96, 'o') + ":x").c_str());  // id too long
    // An option needs a second colon before its value; without one the command is dropped before
    // the host is asked.
    run("mod-option:no-value");
    EXPECT_TRUE(g_host_calls.empty());

    // No image chosen yet.
    run("resource-import:music:/res/music");
    EXPECT_STREQ(model_->mod_message, "Select your game image before importing content.");
    EXPECT_FALSE(model_->job_busy);

    copy_str(model_->image_path, sizeof model_->image_path, "/games/tvxq.bin");
    // With an image chosen, the next check is the length of the path: 1024 characters are refused
    // with a message and no job is started, instead of importing from a shortened path.
    run(("resource-import:music:" + std::string(1024, 'p')).c_str());
    EXPECT_STREQ(model_->mod_message, "The selected resource path is too long or invalid.");
    EXPECT_FALSE(model_->job_busy);

    // Once a prepared image exists the import must use it instead of the chosen one; the last
    // check of this test expects /cache/patched.bin.
    copy_str(model_->prepared_path, sizeof model_->prepared_path, "/cache/patched.bin");
    // An old message is put in place to show that starting the job clears it.
    model_->message[0] = 'x';
    // A single step instead of run(), so that the job can be looked at while it is set up but has
    // not yet called the host.
    arm("resource-import:music:/res/music");
    EXPECT_FALSE(step());
    EXPECT_TRUE(model_->job_busy);
    EXPECT_STREQ(model_->job_title, "Importing game content");
    EXPECT_STREQ(model_->job_detail, "Checking your files and preparing content...");
    EXPECT_EQ(model_->job_progress, -1.0f);
    EXPECT_EQ(model_->message[0], 0);
    EXPECT_TRUE(g_host_calls.empty());  // the frame loop starts the thread
    // Carries the waiting job through to its end; only then is the host's record complete.
    launcher_model_wait_for_job(model_.get());
    ASSERT_EQ(g_host_calls.size(), 1u);
    EXPECT_EQ(g_host_calls[0], "pkg/feat/music /res/music /cache/patched.bin");
}

TEST_F(ScriptRun, DirectNativeSaveImport) {
    TempDir dir;
    const std::string target = dir.file("game.srm");
    // The old save is all o and the new ones all n, so the content of the target tells which file
    // it came from.
    lm_test::write_text(target, std::string(8, 'o'));
    lm_test::write_text(dir.file("good.srm"), std::string(8, 'n'));
    lm_test::write_text(dir.file("short.srm"), std::string(5, 'n'));
    lm_test::write_text(dir.file("empty.srm"), "");
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.save_path = target.c_str();
    c.native_save_size = 8;
    init(c);
    EXPECT_TRUE(model_->has_save_location);

    struct Case {
        // A std::string and not a pointer, because the paths are built at run time inside the
        // temporary directory.
        std::string source;
        const char *note;
        const char *log;
    } const cases[] = {
        {target, "That file is already the current save.", nullptr},
        {dir.file("short.srm"), "Save import rejected: 5 bytes; expected 8 native save bytes.",
         "[launcher:save-import] rejected source="},
        {dir.file("empty.srm"), "Save import rejected: 0 bytes; expected 8 native save bytes.",
         "bytes=0 expected=8\n"},
        {dir.file("missing.srm"), "Save import rejected: -1 bytes; expected 8 native save bytes.",
         "bytes=-1 expected=8\n"},
        {dir.file("good.srm"), "Imported 8 native save bytes.",
         "[launcher:save-import] imported source="},
    };
    for (const Case &k : cases) {
        // Cleared so that a note left by the previous case cannot pass for this one.
        model_->save_import_note[0] = 0;
        testing::internal::CaptureStderr();
        run(("import-save:" + k.source).c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(model_->save_import_note, k.note) << k.source;
        if (k.log) {
            EXPECT_NE(err.find(k.log), std::string::npos) << err;
        }
    }
    EXPECT_EQ(lm_test::read_text(target), std::string(8, 'n'));

    // Without an expected size any non-empty file goes; a target that
    // cannot be written keeps the old save.
    c.native_save_size = 0;
    // good.srm is a regular file, so no file can be created below it and the write fails whatever
    // the user's permissions are.
    const std::string blocked = dir.file("good.srm/game.srm");  // under a file
    c.save_path = blocked.c_str();
    init(c);
    run(("import-save:" + dir.file("empty.srm")).c_str());
    EXPECT_STREQ(model_->save_import_note,
                 "Save import rejected: the file is empty or unreadable.");
    run(("import-save:" + dir.file("short.srm")).c_str());
    EXPECT_STREQ(model_->save_import_note,
                 "Could not import the save; the existing save was kept.");

    // The host's callback names the target for the chosen image.
    static std::string s_target;
    s_target = dir.file("from-host.srm");
    c.save_path = nullptr;
    c.save_path_callback = [](void *, char *out, size_t size) {
        copy_str(out, size, s_target.c_str());
        return 1;
    };
    init(c);
    run(("import-save:" + dir.file("short.srm")).c_str());
    // The expected size is still 0, so the 5 bytes that were rejected against a size of 8 are
    // accepted now.
    EXPECT_STREQ(model_->save_import_note, "Imported 5 native save bytes.");
    EXPECT_EQ(lm_test::read_text(s_target), std::string(5, 'n'));

    init(lm_test::genesis_config(1));  // no save location: nothing happens
    run(("import-save:" + dir.file("short.srm")).c_str());
    EXPECT_EQ(model_->save_import_note[0], 0);
}

// With a ROM source host, import-save goes through the host's preview instead of copying the file
// directly. This configuration has no save host, so each stage of that path must report its own
// refusal and leave the selected source alone.
TEST_F(ScriptRun, SaveImportThroughTheRomSourceHost) {
    static const RecompLauncherCRomSourceOps sources = {
        nullptr, [](void *) { return 2; },
        [](void *, int, RecompLauncherCRomSource *out) {
            out->primary = 1;
            return 1;
        },
        nullptr, nullptr};
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.rom_source_ops = &sources;
    init(c);
    struct Case {
        const char *script;
        // The first case selects source 1 and the rest keep it. The host reports two sources, so 2
        // is the first index out of range.
        int index;
        const char *log;
    } const cases[] = {
        {"import-save-source:1", 1, nullptr},
        {"import-save-source:2", 1, "[dbg] Save source selection refused\n"},
        {"import-save-source:-1", 1, "[dbg] Save source selection refused\n"},
        {"import-save:/saves/a.srm", 1, "[dbg] Save preview refused\n"},  // no save host
        {"import-save-file:3", 1, "[dbg] Save file selection refused\n"},
        {"import-save-review", 1, "[dbg] Save import review refused\n"},
        {"import-save-confirm", 1, "[dbg] Save import confirmation refused\n"},
    };
    for (const Case &k : cases) {
        testing::internal::CaptureStderr();
        run(k.script);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(model_->rom_source_index, k.index) << k.script;
        if (k.log) {
            EXPECT_NE(err.find(k.log), std::string::npos) << k.script;
        }
    }
    // Set by hand, since without a save host no script command here can reach the confirmation.
    model_->save_import_armed = true;
    testing::internal::CaptureStderr();
    run("import-save-source:0");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(model_->rom_source_index, 1);  // not while the confirmation is open
    // Cancelling closes the confirmation, after which the same selection that was refused goes
    // through.
    run("import-save-cancel");
    EXPECT_FALSE(model_->save_import_armed);
    run("import-save-source:0");
    EXPECT_EQ(model_->rom_source_index, 0);
}

TEST_F(ScriptRun, CustomContentImportSwitchesToItsView) {
    static RecompLauncherCCustomContentOps ops{};
    ops.installed_count = [](void *) { return 0; };
    ops.installed_get = [](void *, int, RecompLauncherCCustomContentItem *) { return 0; };
    ops.type_count = [](void *) { return 1; };
    ops.type_get = [](void *, int, RecompLauncherCCustomContentType *t) {
        copy_str(t->id, sizeof t->id, "skin");
        return 1;
    };
    // Type, path and name are recorded; the unnamed argument between the last two is left out.
    ops.start_import = [](void *, const char *type, const char *path, const char *,
                          const char *name) {
        g_host_calls.push_back(std::string(type) + "|" + path + "|" + name);
        return 1;
    };
    ops.status = [](void *, RecompLauncherCCustomContentStatus *s) {
        s->state = 0;
        return 1;
    };
    ops.submit = [](void *, const RecompLauncherCReviewAnswer *, int) {
        g_host_calls.push_back("submit");
        return 1;
    };
    ops.cancel = [](void *) {
        g_host_calls.push_back("cancel");
        return 1;
    };
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.custom_content_ops = &ops;
    init(c);
    g_host_calls.clear();
    // The command needs type, path and name. With only two parts it must neither call the host nor
    // change the view.
    run("content-import:skin|/skins/red.png");  // no name part: nothing
    EXPECT_EQ(model_->view, kViewDashboard);
    EXPECT_TRUE(g_host_calls.empty());
    run("content-import:skin|/skins/red.png|Red kit");
    EXPECT_EQ(model_->view, kViewCustomContent);
    // ASSERT guards the read of the first entry. Only that entry is compared, so host calls that
    // follow the start of the import do not matter.
    ASSERT_FALSE(g_host_calls.empty());
    EXPECT_EQ(g_host_calls[0], "skin|/skins/red.png|Red kit");
}

// Kept at 16 bytes so that a short path fits and a slightly longer one does not.
char g_key_buffer[16];
std::vector<int> g_media_options;

TEST_F(ScriptRun, SystemMediaKeyAndOptions) {
    // The media block takes the address of a pointer to the text, so the pointer itself must be
    // static too and not just the buffer.
    static const char *key_text = g_key_buffer;
    static RecompLauncherCSystemMedia media{};
    media.needs_key = 1;
    media.key_path = &key_text;
    media.key_path_buffer = g_key_buffer;
    media.key_path_buffer_size = sizeof g_key_buffer;
    RecompLauncherCConfig c = lm_test::genesis_config(1);
    c.system_media = &media;
    c.media_options = [](int on) { g_media_options.push_back(on); };
    init(c);
    EXPECT_FALSE(model_->system_media_key_present);

    // The path has 17 characters, a slash and sixteen k, and needs 18 bytes with its terminator.
    // It is refused as a whole, since a shortened path would name another file.
    run(("media-key:/" + std::string(sizeof g_key_buffer, 'k')).c_str());  // does not fit
    EXPECT_FALSE(model_->system_media_key_present);
    run("media-key:/keys/a.key");
    EXPECT_STREQ(g_key_buffer, "/keys/a.key");
    EXPECT_TRUE(model_->system_media_key_present);

    // With a setter the host decides and explains a refusal.
    g_key_buffer[0] = 0;
    media.set_key_path = [](const char *path, char *error, size_t size) {
        if (std::string(path) == "/bad") {
            copy_str(error, size, "Not a console key.");
            return 0;
        }
        copy_str(g_key_buffer, sizeof g_key_buffer, path);
        return 1;
    };
    init(c);
    run("media-key:/bad");
    EXPECT_STREQ(model_->system_media_key_error, "Not a console key.");
    EXPECT_FALSE(model_->system_media_key_present);
    run("media-key:/good");
    // A path that is accepted must also clear the error of the refused one before it.
    EXPECT_EQ(model_->system_media_key_error[0], 0);
    EXPECT_TRUE(model_->system_media_key_present);

    g_media_options.clear();
    run("media-options:0;media-options:7");
    // Any number other than 0 reaches the host as 1, so 7 arrives as 1.
    EXPECT_EQ(g_media_options, (std::vector<int>{0, 1}));
}

TEST_F(ScriptRun, UnknownCommandsAreNamedAndPassedOver) {
    testing::internal::CaptureStderr();
    run("frobnicate:3");
    // The message repeats the command with its argument, so a typing error can be found in a long
    // script.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[dbg] unknown command: frobnicate:3\n"),
              std::string::npos);
}

TEST_F(ScriptRun, InputCommandsWithoutAWindowDoNothingHarmful) {
    // No window and no drawable: nothing is resized or written.
    TempDir dir;
    const std::string shot = dir.file("none.png");
    // The commands are still consumed one by one: run() also checks that the script reaches its
    // end, so an input command that waited for a window would fail here.
    run(("size:640x480;click:10,10;key:a;text:hi;padbutton:3;padaxis:1,-5;shot:" + shot).c_str());
    EXPECT_FALSE(lm_test::exists(shot));
}

}  // namespace
