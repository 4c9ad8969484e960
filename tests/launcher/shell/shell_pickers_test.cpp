// Desktop file dialogs driven through fake zenity and kdialog programs on a
// test PATH: the exact argument vectors, the child's environment, the
// reading of output and exit status, and the fall-back results.
#include "launcher/shell/platform/pickers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Messages land in a global because record_message is a free function with no state of its own.
// Title and text are joined by a bar so that one comparison covers both.
std::vector<std::string> g_messages;
void record_message(const char *title, const char *text) {
    g_messages.push_back(std::string(title) + "|" + text);
}

// Each test gets an empty program folder as its whole PATH, a log file for the fake programs and a
// hook that catches messages. With no fake written, no dialog program can be found.
class PickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/shell_pickers_XXXXXX";
        // The name is completed in place by mkdtemp, so the buffer must be writable.
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "bin");
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_ / "bin").c_str(), 1);
        // The scripts find their log through this variable, so it has to survive into the
        // environment the launcher builds for its child.
        setenv("FAKE_LOG", (dir_ / "log").c_str(), 1);
        unsetenv("XDG_SESSION_DESKTOP");
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("RECOMP_HOST_LD_LIBRARY_PATH");
        g_messages.clear();
        launcher_picker_set_message_hook(record_message);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        // Takes the recorder out again, so messages raised after this test do not go to it.
        launcher_picker_set_message_hook(nullptr);
        fs::remove_all(dir_);
    }

    // A fake dialog program: logs its arguments (one per line) and its
    // environment of interest, prints `out`, writes `err` to stderr, exits
    // with `rc`. Only shell built-ins are used, so no PATH is needed.
    void fake(const char *name, const std::string &out, int rc, const std::string &err = "") {
        const fs::path p = dir_ / "bin" / name;
        std::ofstream f(p);
        // The form ${NAME-unset} prints \"unset\" only when the variable is absent, so an empty
        // value stays distinguishable. Both texts stand between single quotes and must not contain
        // one. Arguments are appended, so several runs add up in one log until it is read.
        f << "#!/bin/sh\n"
          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_LOG\"; done\n"
          << "printf 'LD=%s HOST=%s\\n' \"${LD_LIBRARY_PATH-unset}\" "
             "\"${RECOMP_HOST_LD_LIBRARY_PATH-unset}\" >> \"$FAKE_LOG.env\"\n"
          << "printf '%s' '" << out << "'\n"
          << "printf '%s' '" << err << "' >&2\n"
          << "exit " << rc << "\n";
        f.close();
        chmod(p.c_str(), 0755);
    }

    // Reading also deletes the log, so a call returns the arguments of all runs since the last
    // call. A log that was not written gives an empty list.
    std::vector<std::string> logged_args() {
        std::ifstream f(dir_ / "log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        fs::remove(dir_ / "log");
        return lines;
    }

    // Unlike the argument log this file is kept, with one line for each run of a logging fake. A
    // test comparing the whole text must have made just one such run.
    std::string logged_env() {
        std::ifstream f(dir_ / "log.env");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string saved_path_;
};

using Args = std::vector<std::string>;

TEST_F(PickersTest, ProgramLookupOnThePath) {
    fake("zenity", "", 1);
    EXPECT_TRUE(linux_have_cmd("zenity"));
    EXPECT_FALSE(linux_have_cmd("kdialog"));
    EXPECT_FALSE(linux_have_cmd(""));
    // The search has to pass a folder that does not exist and an empty element between the two
    // colons before it reaches the real one.
    setenv("PATH", ("/nonexistent::" + (dir_ / "bin").string()).c_str(), 1);
    EXPECT_TRUE(linux_have_cmd("zenity"));
    // An element that makes the composed path 512 characters long is skipped.
    const std::string longdir = "/" + std::string(504, 'x');
    // One slash, 504 letters and the 7 characters of \"/zenity\" make 512, before the terminating
    // zero is counted.
    ASSERT_EQ((longdir + "/zenity").size(), 512u);
    setenv("PATH", longdir.c_str(), 1);
    EXPECT_FALSE(linux_have_cmd("zenity"));
    unsetenv("PATH");
    EXPECT_FALSE(linux_have_cmd("zenity"));
}

// The session variable decides when it has text, so \"gnome\" wins over \"KDE\". The
// current-desktop variable counts only when the first is missing or empty.
TEST_F(PickersTest, DesktopPreference) {
    struct Case {
        const char *session;
        const char *current;
        bool want;
    } const cases[] = {
        {"plasmawayland", nullptr, true}, {"gnome", "KDE", false},   {"", "KDE", true},
        {nullptr, "lxqt", true},          {nullptr, nullptr, false}, {"xfce", nullptr, false},
    };
    for (const Case &c : cases) {
        // Null removes the variable while \"\" sets it empty, two cases the table keeps apart.
        // Both variables are written in each round, so no value carries over from the row before.
        c.session ? setenv("XDG_SESSION_DESKTOP", c.session, 1) : unsetenv("XDG_SESSION_DESKTOP");
        c.current ? setenv("XDG_CURRENT_DESKTOP", c.current, 1) : unsetenv("XDG_CURRENT_DESKTOP");
        EXPECT_EQ(linux_desktop_prefers_kdialog(), c.want)
            << (c.session ? c.session : "-") << "/" << (c.current ? c.current : "-");
    }
}

TEST_F(PickersTest, PatternTextAndDescription) {
    const char *gen[] = {"*.bin", "*.BIN", "*.md"};
    const char *gen_any[] = {"*.bin", "*.BIN", "*.md", "*"};
    const char *odd[] = {"*bin", nullptr, "", "*.*"};
    char text[256];
    char desc[768];
    linux_append_patterns(text, gen, 3);
    EXPECT_STREQ(text, "*.bin *.BIN *.md");
    linux_append_patterns(text, nullptr, 0);
    EXPECT_STREQ(text, "*");
    // Each pattern takes 9 characters plus a space between neighbours, so n patterns take 10n - 1.
    // In 256 bytes 25 of them fit, with 249 characters, and a 26th would need 259. A length ending
    // in 9 shows that none was cut.
    std::vector<std::string> many(40, "*.abcdefg");
    std::vector<const char *> many_p;
    for (auto &s : many) many_p.push_back(s.c_str());
    linux_append_patterns(text, many_p.data(), 40);
    EXPECT_LT(std::string(text).size(), 256u);
    EXPECT_EQ(std::string(text).size() % 10, 9u);  // whole patterns only

    // The filter text above keeps both spellings of the extension, but the description lists
    // extensions that differ only in case once.
    picker_pattern_description(gen, 3, "Genesis ROM", desc, sizeof desc);
    EXPECT_STREQ(desc, "Genesis ROM (.bin, .md)");
    picker_pattern_description(gen_any, 4, "Genesis ROM", desc, sizeof desc);
    EXPECT_STREQ(desc, "Genesis ROM (.bin, .md (other filenames also shown))");
    picker_pattern_description(nullptr, 0, nullptr, desc, sizeof desc);
    EXPECT_STREQ(desc, "Any file");
    // \"*bin\" has no dot to start an extension, so it is shown whole, and the null entry adds
    // nothing. The catch-all appears as a note instead of an extension. With an empty label the
    // list stands alone, without outer brackets.
    picker_pattern_description(odd, 4, "", desc, sizeof desc);
    EXPECT_STREQ(desc, "*bin (other filenames also shown)");
}

TEST_F(PickersTest, OpenDialogArgumentsAndProgramOrder) {
    const char *pats[] = {"*.bin", "*.md"};
    char out[1024];
    fake("zenity", "/roms/game.bin\n", 0);
    // The quotes and the semicolon must arrive unchanged inside one argument, which works because
    // the program gets an argument vector and no shell reads the title.
    EXPECT_EQ(launcher_try_pick_file("Pick \"it\"; now", pats, 2, "Genesis ROM", out, sizeof out),
              1);
    EXPECT_STREQ(out, "/roms/game.bin");
    EXPECT_EQ(logged_args(), (Args{"--file-selection", "--title=Pick \"it\"; now",
                                   "--file-filter=Genesis ROM (.bin, .md) | *.bin *.md"}));

    // No patterns: two filters and no extension check.
    fake("zenity", "/roms/readme\n", 0);
    EXPECT_EQ(launcher_try_pick_file(nullptr, nullptr, 0, nullptr, out, sizeof out), 1);
    EXPECT_EQ(logged_args(), (Args{"--file-selection", "--title=Select file",
                                   "--file-filter=Any file | *", "--file-filter=All files | *"}));

    // KDE with kdialog present: kdialog first.
    fake("kdialog", "/roms/k.md\n", 0);
    setenv("XDG_SESSION_DESKTOP", "KDE", 1);
    EXPECT_EQ(launcher_try_pick_file("", pats, 2, nullptr, out, sizeof out), 1);
    EXPECT_STREQ(out, "/roms/k.md");
    // kdialog takes the start folder first, then the patterns and their description in one
    // argument. An empty title is replaced by the default, just as a null one is.
    EXPECT_EQ(logged_args(),
              (Args{"--getopenfilename", ".", "*.bin *.md | .bin, .md", "--title", "Select file"}));

    // kdialog fails: zenity is tried next.
    fake("kdialog", "", 3, "no display");
    // This output has no line end, and the path must be accepted all the same.
    fake("zenity", "/roms/z.bin", 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_try_pick_file("T", pats, 2, nullptr, out, sizeof out), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[launcher] file picker: kdialog exited 3; falling back to the built-in "
                       "browser \xE2\x80\x94 no display\n"),
              std::string::npos);
    EXPECT_STREQ(out, "/roms/z.bin");

    // KDE without kdialog: zenity runs.
    fs::remove(dir_ / "bin" / "kdialog");
    // Throws away what the earlier runs logged, so the first line read below belongs to the next
    // dialog.
    logged_args();
    EXPECT_EQ(launcher_try_pick_file("T", pats, 2, nullptr, out, sizeof out), 1);
    EXPECT_EQ(logged_args().at(0), "--file-selection");
}

// The check looks at the text from the last dot of the file name and ignores case. A dot in a
// folder name does not count, so /x.d/game has no extension. For archive.tar.gz the extension is
// \".gz\", which is not the \".tar.gz\" of the pattern.
TEST_F(PickersTest, ExtensionCheckRefusesWithAMessage) {
    const char *bin[] = {"*.bin"};
    const char *tgz[] = {"*.tar.gz"};
    EXPECT_TRUE(picker_extension_accepted("/x/game.BIN", bin, 1));
    EXPECT_FALSE(picker_extension_accepted("/x.d/game", bin, 1));
    EXPECT_FALSE(picker_extension_accepted("/x/archive.tar.gz", tgz, 1));
    char out[1024];
    fake("zenity", "/x/archive.tar.gz\n", 0);
    // A refused file gives 0, the same result as a cancel, and empties the buffer. The message is
    // what tells the user why.
    EXPECT_EQ(launcher_try_pick_file(nullptr, tgz, 1, "Archives", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0],
              "Select file|This file type is not supported here.\nChoose a file "
              "with one of these extensions: .tar.gz");
}

// Three results are possible: 1 with a path, 0 for a cancel and -1 for a failure, which lets the
// caller turn to another picker.
TEST_F(PickersTest, OutputAndExitStatusDecideTheResult) {
    const char *argv[] = {"zenity", nullptr};
    char out[64];
    // The path ends at the first line end, and a carriage return before it is dropped. Exit 1 is a
    // silent cancel, but exit 0 without a path is a failure. The child's own error text goes to
    // the end of the logged line with its trailing blanks removed.
    struct Case {
        const char *stdout_text;
        int rc;
        const char *err;
        int want;
        const char *path;
        const char *line;
    } const cases[] = {
        {"/a/b.bin\nmore text", 0, "", 1, "/a/b.bin", nullptr},
        {"/a/c.bin\r\n", 0, "", 1, "/a/c.bin", nullptr},
        {"", 1, "", 0, "", nullptr},
        {"", 0, "nothing  \n", -1, "",
         "zenity exited 0 without printing a path; falling back "
         "to the built-in browser \xE2\x80\x94 nothing\n"},
        {"", 2, "Gtk-WARNING cannot open display\n", -1, "",
         "zenity exited 2; falling back to the built-in browser \xE2\x80\x94 Gtk-WARNING "
         "cannot open display\n"},
    };
    for (const Case &c : cases) {
        fake("zenity", c.stdout_text, c.rc, c.err);
        testing::internal::CaptureStderr();
        EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), c.want) << c.stdout_text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(out, c.path);
        // A choice and a cancel must log nothing, so those rows compare with an empty string.
        if (c.line) EXPECT_EQ(err, std::string("[launcher] file picker: ") + c.line);
        else EXPECT_EQ(err, "");
    }
}

// A shortened path could name a different file, so the call fails and empties the buffer instead.
// Here the path has 21 characters and the buffer 16 bytes.
TEST_F(PickersTest, APathLongerThanTheBufferIsAFailureNotACut) {
    const char *argv[] = {"zenity", nullptr};
    char out[16];
    fake("zenity", "/roms/a-long-name.bin\n", 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_STREQ(out, "");
    fake("zenity", "/roms/fits.bin\n", 0);  // 14 characters fit in 16
    EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), 1);
    EXPECT_STREQ(out, "/roms/fits.bin");
    // Longer than everything the capture keeps, with no line end in it.
    char big_out[8192];
    fake("zenity", "/" + std::string(5000, 'p'), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(linux_spawn_capture(argv, big_out, sizeof big_out), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(big_out, "");
}

TEST_F(PickersTest, SignalsMissingProgramsAndTheChildEnvironment) {
    char out[64];
    {
        const fs::path p = dir_ / "bin" / "zenity";
        std::ofstream f(p);
        // $$ is the script's own process number. Signal 9 cannot be caught, so the child ends
        // without an exit code and must be reported by its signal.
        f << "#!/bin/sh\nkill -9 $$\n";
        f.close();
        chmod(p.c_str(), 0755);
    }
    const char *argv[] = {"zenity", nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zenity was killed by signal 9"),
              std::string::npos);

    // Nothing of this name is on the PATH, so the failure is in starting the program, and it gets
    // its own wording.
    const char *missing[] = {"no-such-picker", nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(linux_spawn_capture(missing, out, sizeof out), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no-such-picker could not be started"),
              std::string::npos);

    fake("zenity", "/p\n", 0);
    // The loader reads this variable when a process starts, so setting it now affects the child
    // and not the running test.
    setenv("LD_LIBRARY_PATH", "/bundle/lib", 1);
    setenv("LD_PRELOAD", "/bundle/x.so", 1);
    setenv("RECOMP_HOST_LD_LIBRARY_PATH", "/usr/lib", 1);
    EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), 1);
    // The child gets the host's library path in place of the bundle's, and the variable that
    // carried it is taken out of its environment.
    EXPECT_EQ(logged_env(), "LD=/usr/lib HOST=unset\n");
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LD_PRELOAD");
    unsetenv("RECOMP_HOST_LD_LIBRARY_PATH");
    // The array ends with a null pointer and belongs to the caller, who gives it back through
    // linux_free_spawn_env.
    char **env = linux_build_spawn_env();
    ASSERT_NE(env, nullptr);
    for (char **e = env; *e; ++e) EXPECT_NE(std::string(*e).rfind("LD_PRELOAD=", 0), 0u);
    linux_free_spawn_env(env);
}

TEST_F(PickersTest, SaveAndFolderDialogs) {
    const char *pats[] = {"*.srm"};
    fake("zenity", "/saves/a.srm\n", 0);
    // The save functions take no output buffer: the chosen path is left in the shared g_pick_buf,
    // which has to be read before another dialog reuses it.
    EXPECT_EQ(linux_pick_save_zenity(nullptr, pats, 1, "Save RAM"), 1);
    EXPECT_STREQ(g_pick_buf, "/saves/a.srm");
    // The label is used alone here, without the list of extensions that the open dialog adds to
    // it.
    EXPECT_EQ(logged_args(), (Args{"--file-selection", "--save", "--confirm-overwrite",
                                   "--title=Save file", "--file-filter=Save RAM | *.srm"}));
    EXPECT_EQ(linux_pick_save_zenity("S", nullptr, 0, nullptr), 1);
    EXPECT_EQ(logged_args(), (Args{"--file-selection", "--save", "--confirm-overwrite", "--title=S",
                                   "--file-filter=*", "--file-filter=All files | *"}));
    fake("kdialog", "/saves/b.srm\n", 0);
    EXPECT_EQ(linux_pick_save_kdialog(nullptr, pats, 1, "Save RAM"), 1);
    EXPECT_EQ(logged_args(),
              (Args{"--getsavefilename", ".", "*.srm | Save RAM", "--title", "Save file"}));
    // The start folder gets a closing slash, so that zenity opens inside it and does not take
    // \"u\" as a name to select in /home.
    EXPECT_EQ(linux_pick_folder_zenity(nullptr, "/home/u"), 1);
    EXPECT_EQ(logged_args(), (Args{"--file-selection", "--directory", "--title=Select folder",
                                   "--filename=/home/u/"}));
    // Without a start folder kdialog is given \".\", the working directory, because its title
    // options come after that argument.
    EXPECT_EQ(linux_pick_folder_kdialog("Where", nullptr), 1);
    EXPECT_EQ(logged_args(), (Args{"--getexistingdirectory", ".", "--title", "Where"}));
}

// The variable follows the \"false\" and \"1\" reading of an on/off switch. The run returns the
// picker's own result and prints it with the path in brackets, so an empty path stays visible.
TEST_F(PickersTest, SelfTestReportsItsThreeLines) {
    setenv("VESSA_UI_PICKER_SELFTEST", "false", 1);
    EXPECT_FALSE(launcher_picker_selftest_requested());
    setenv("VESSA_UI_PICKER_SELFTEST", "1", 1);
    EXPECT_TRUE(launcher_picker_selftest_requested());
    unsetenv("VESSA_UI_PICKER_SELFTEST");
    testing::internal::CaptureStdout();
    // The program folder is still empty, so no dialog can be started: the result is -1 and the
    // report names the built-in browser as the fall-back.
    EXPECT_EQ(launcher_picker_selftest_run(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
              "[picker-selftest] builtin_fallback=yes\n");
    fake("zenity", "/roms/g.bin\n", 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(launcher_picker_selftest_run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[picker-selftest] native_available=1\n[picker-selftest] result=1 "
              "path=[/roms/g.bin]\n[picker-selftest] builtin_fallback=no\n");
}

}  // namespace
