// Pick requests (routing between desktop dialogs and the built-in browser,
// loading and ending the browser's state, the pattern test) and the built-in
// browser's listing and actions.
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/platform/pickers.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stream closes on return, so the file is complete on disk before the caller goes on. The
// parent folder must exist first, because ofstream creates files but not folders.
void touch(const fs::path &p) {
    std::ofstream f(p);
    f << "x";
}

// Gives each test its own temporary folder and a PATH holding nothing but that folder's bin, so a
// desktop dialog program exists only after the test writes one there. The browser's state and the
// remembered dialog failure are globals that outlive a test, hence the reset in both SetUp and
// TearDown.
class PickTest : public HeadlessImGui {
protected:
    void SetUp() override {
        HeadlessImGui::SetUp();
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/shell_pick_XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "bin");
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        // The copy is needed because a later setenv may invalidate the returned pointer.
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        // The fake scripts still run under this bare PATH: they name /bin/sh in full and use only
        // shell built-ins.
        setenv("PATH", (dir_ / "bin").c_str(), 1);
        // Values inherited from the session running the tests would change the routing, the start
        // folder or the start path, so they are cleared. Tests that need one set it themselves.
        for (const char *v : {"VESSA_UI_BUILTIN_FILE_PICKER", "XDG_SESSION_DESKTOP",
                              "XDG_CURRENT_DESKTOP", "RECOMP_APPIMAGE_PATH", "RECOMP_DISC_HINT"})
            unsetenv(v);
        g_picker = BuiltinPickerState{};
        g_native_picker_failed = false;
        launcher_theme_genesis(theme_);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        setenv("HOME", saved_home_.c_str(), 1);
        // A test may end with a request still open, as the routing test does, so the state is
        // dropped here before its successor starts.
        g_picker = BuiltinPickerState{};
        g_native_picker_failed = false;
        fs::remove_all(dir_);
        HeadlessImGui::TearDown();
    }

    // Writes a program that prints `out` and exits with `rc`: 0 with a path is a choice, 1 a
    // cancel, another code a failure. A second call with the same name replaces the first. The
    // text sits between single quotes in the script, so it must not contain one.
    void fake(const char *name, const std::string &out, int rc) {
        const fs::path p = dir_ / "bin" / name;
        std::ofstream f(p);
        f << "#!/bin/sh\nprintf '%s' '" << out << "'\nexit " << rc << "\n";
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        // ofstream creates files without the execute bit, so the script could not be started
        // before this.
        chmod(p.c_str(), 0755);
    }

    fs::path dir_;
    std::string saved_path_;
    std::string saved_home_;
    LauncherTheme theme_{};
};

// Collects what the callbacks made by request() receive. A cancel is counted apart from the picks,
// and each multi-file answer is kept as its own vector, so an empty answer can be told from no
// answer.
struct Answers {
    std::vector<std::string> picks;
    int cancels = 0;
    std::vector<std::vector<std::string>> many;
};

// The callbacks hold only the pointer `a`, so the Answers object must outlive any request that can
// still finish. A null path means a cancel and must be tested before it is turned into a string.
PickRequest request(int kind, Answers *a) {
    PickRequest r;
    r.kind = kind;
    r.on_pick = [a](const char *p) {
        if (p) a->picks.push_back(p);
        else ++a->cancels;
    };
    r.on_pick_many = [a](std::vector<std::string> v) { a->many.push_back(std::move(v)); };
    return r;
}

// One Answers object serves all stages, so picks pile up. Later checks therefore look at the last
// pick instead of the whole list.
TEST_F(PickTest, RoutingBetweenDesktopDialogsAndTheBuiltInBrowser) {
    Answers a;
    fake("zenity", "/roms/a.bin\n", 0);
    // The answer is in `picks` as soon as ui_pick returns, without the line end that zenity
    // printed. The built-in browser stays closed.
    ui_pick(nullptr, request(0, &a));
    EXPECT_EQ(a.picks, std::vector<std::string>{"/roms/a.bin"});
    EXPECT_FALSE(g_picker.open);

    fake("zenity", "", 1);
    ui_pick(nullptr, request(3, &a));
    EXPECT_EQ(a.cancels, 1);

    // Several files always go to the built-in browser.
    fake("zenity", "/roms/a.bin\n", 0);
    ui_pick(nullptr, request(1, &a));
    EXPECT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.kind, 1);
    // An empty result is still delivered, so `many` gains one element that is itself empty.
    builtin_picker_finish_many({});
    ASSERT_EQ(a.many.size(), 1u);
    EXPECT_TRUE(a.many[0].empty());

    // Unset-like values are \"0\", \"false\" in either case shown, and the empty string. Other
    // text turns the built-in browser on, even \"no\".
    struct Env {
        const char *value;
        bool builtin;
    } const envs[] = {{"0", false}, {"FALSE", false}, {"false", false},
                      {"no", true}, {"1", true},      {"", false}};
    for (const Env &e : envs) {
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", e.value, 1);
        // A row that opens the browser would leave `open` true for the next one: without this
        // reset the row with the empty value, which follows \"1\", would see the old state.
        g_picker = BuiltinPickerState{};
        ui_pick(nullptr, request(0, &a));
        EXPECT_EQ(g_picker.open, e.builtin) << e.value;
    }
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");

    // A failing save dialog with no kdialog: the built-in browser serves the
    // same request, and the failure is remembered.
    fake("zenity", "", 5);
    g_picker = BuiltinPickerState{};
    PickRequest save = request(2, &a);
    save.title = "Export save";
    save.patterns = {"*.srm"};
    // The failed dialog writes a line to stderr. It is captured and dropped here, and the exact
    // wording is checked in the tests of the dialog functions.
    testing::internal::CaptureStderr();
    ui_pick(nullptr, std::move(save));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Export save");
    EXPECT_EQ(g_picker.patterns, std::vector<std::string>{"*.srm"});
    EXPECT_TRUE(g_native_picker_failed);
    // zenity is still on the PATH at this point, so it is the remembered failure that makes the
    // answer true.
    EXPECT_TRUE(builtin_file_picker_should_be_offered());
    builtin_picker_finish("/saves/x.srm");
    EXPECT_EQ(a.picks.back(), "/saves/x.srm");

    // No desktop program at all.
    fs::remove(dir_ / "bin" / "zenity");
    // With the flag cleared, only the missing program can explain the offer that follows.
    g_native_picker_failed = false;
    EXPECT_TRUE(builtin_file_picker_should_be_offered());
    ui_pick(nullptr, request(0, &a));
    EXPECT_TRUE(g_picker.open);
    fake("zenity", "", 1);
    // The browser opened above is still open, so the offer depends on the programs found and the
    // remembered failure, not on whether a browser is showing.
    EXPECT_FALSE(builtin_file_picker_should_be_offered());
}

TEST_F(PickTest, LoadingTheBrowserChoosesItsStartFolder) {
    fs::create_directories(dir_ / "roms");
    touch(dir_ / "roms/game.bin");
    PickRequest r;
    // A start path that names an existing file is used twice: its parent becomes the folder on
    // show, and the full path, not just the file name, fills the name field.
    r.start_path = (dir_ / "roms/game.bin").string();
    open_builtin_picker(nullptr, r);
    EXPECT_EQ(std::string(g_picker.folder), (dir_ / "roms").string());
    EXPECT_EQ(std::string(g_picker.name), (dir_ / "roms/game.bin").string());
    EXPECT_STREQ(g_picker.title, "Select file");
    EXPECT_TRUE(g_picker.focus_name);
    EXPECT_EQ(g_picker.filter_text, "Any file");

    // For a folder request the same start file still gives its parent as the folder, but the name
    // field stays empty because no file is to be chosen.
    r.kind = 3;
    open_builtin_picker(nullptr, r);
    EXPECT_EQ(std::string(g_picker.folder), (dir_ / "roms").string());
    EXPECT_STREQ(g_picker.name, "");
    EXPECT_STREQ(g_picker.title, "Select folder");

    // Missing start file, no image, no AppImage, HOME missing: the working
    // directory.
    PickRequest m;
    m.kind = 2;
    m.start_path = (dir_ / "missing.bin").string();
    m.filter_label = "Save RAM";
    // The fixture leaves the real HOME in place, so it is pointed at a folder that was not
    // created. TearDown puts the old value back.
    setenv("HOME", (dir_ / "nohome").c_str(), 1);
    open_builtin_picker(nullptr, m);
    // The working directory depends on where the tests are run from, so the expected text is read
    // at run time.
    char buf[1024];
    EXPECT_EQ(std::string(g_picker.folder), std::string(getcwd(buf, sizeof buf)));
    EXPECT_STREQ(g_picker.title, "Save file");
    // With a label but no patterns, the label is kept and the catch-all wording goes in brackets
    // after it.
    EXPECT_EQ(g_picker.filter_text, "Save RAM (Any file)");

    // The AppImage file itself is not created. Its parent folder exists, and that is enough for it
    // to become the start folder.
    setenv("RECOMP_APPIMAGE_PATH", (dir_ / "roms/app.AppImage").c_str(), 1);
    open_builtin_picker(nullptr, m);
    EXPECT_EQ(std::string(g_picker.folder), (dir_ / "roms").string());
}

// Pins the order inside builtin_picker_finish: keep the path, reset the state, then call back. A
// reset after the callback would wipe out a request the callback had just opened.
TEST_F(PickTest, FinishingResetsBeforeTheCallbackRuns) {
    Answers a;
    // Starts as true so that the check below also fails if the callback does not run at all.
    bool was_open = true;
    PickRequest r = request(0, &a);
    r.on_pick = [&](const char *p) {
        was_open = g_picker.open;
        a.picks.push_back(p ? p : "(null)");
        PickRequest next;
        open_builtin_picker(nullptr, next);  // a callback may open a new request
    };
    open_builtin_picker(nullptr, std::move(r));
    std::snprintf(g_picker.name, sizeof g_picker.name, "/roms/n.bin");
    // The argument points into the state being reset, so the path has to be copied first.
    // Otherwise the callback would get an emptied buffer instead of \"/roms/n.bin\".
    builtin_picker_finish(g_picker.name);  // the path lives in g_picker itself
    EXPECT_FALSE(was_open);
    EXPECT_EQ(a.picks, std::vector<std::string>{"/roms/n.bin"});
    // This is the request opened from inside the callback, still alive after the first one has
    // finished.
    EXPECT_TRUE(g_picker.open);
    builtin_picker_finish(nullptr);  // no callback: dropped
    EXPECT_FALSE(g_picker.open);
}

// The file name is compared without regard to case, and a pattern without a star must equal the
// whole name: \"x\" accepts /r/x, but \"bin\" refuses a.bin. The extension must end the name, so
// \"*.bin\" refuses a.bin.gz. An empty list accepts the file, and so does an empty pattern: in the
// row with \"*.md\" and \"\", only the second can have matched a.bin. A path ending in a slash has
// no file name to match.
TEST_F(PickTest, PatternTest) {
    struct Case {
        const char *path;
        std::vector<std::string> patterns;
        bool want;
    } const cases[] = {
        {"/r/Demo.GEN", {"*.gen"}, true},
        {"/r/a.bin", {"bin"}, false},
        {"/r/a.bin", {}, true},
        {"/r/a.bin", {"*.md", ""}, true},
        {"/r/x", {"x"}, true},
        {"/r/", {"*.bin"}, false},
        {"/r/a.bin", {"*"}, true},
        {"/r/a.bin.gz", {"*.bin"}, false},
    };
    for (const Case &c : cases) EXPECT_EQ(picker_matches(c.path, c.patterns), c.want) << c.path;
}

TEST_F(PickTest, RomRequestTitleAndStartPath) {
    // The count passed below is 3 and includes the null entry, which is skipped, leaving two
    // patterns in their order.
    const char *pats[] = {"*.bin", nullptr, "*.md"};
    // A null title gives the default one, and a null model with no hint set gives an empty start
    // path.
    PickRequest r = rom_pick_request(nullptr, nullptr, pats, 3, "Sega Genesis ROM", false);
    EXPECT_EQ(r.title, "Select game file");
    EXPECT_EQ(r.patterns, (std::vector<std::string>{"*.bin", "*.md"}));
    EXPECT_EQ(r.filter_label, "Sega Genesis ROM");
    EXPECT_EQ(r.start_path, "");
    touch(dir_ / "hint.bin");
    setenv("RECOMP_DISC_HINT", (dir_ / "hint.bin").c_str(), 1);
    auto model = std::make_unique<LauncherModel>();
    // This image was not created, so the model's path cannot serve as the start and the hint file,
    // which exists, is used instead.
    std::snprintf(model->image_path, sizeof model->image_path, "%s",
                  (dir_ / "deleted.bin").c_str());
    r = rom_pick_request(model.get(), "Select game image", pats, 3, nullptr, true);
    EXPECT_EQ(r.title, "Select game image");
    EXPECT_EQ(r.start_path, (dir_ / "hint.bin").string());
    EXPECT_TRUE(r.embedded);
}

// One model passes through all stages, and the order matters: the BIOS path stored by the first
// successful BIOS choice is what the later cancels must leave alone.
TEST_F(PickTest, GameImageAndBiosRequestsReachTheModel) {
    // A zenity that logs its arguments and answers with the text of the
    // "answer" file (exit 1, a cancel, when there is none).
    {
        const fs::path p = dir_ / "bin" / "zenity";
        std::ofstream f(p);
        // The redirection covers the whole loop and truncates the file, so it holds the arguments
        // of the latest run only. They are logged before the answer is looked up, so a cancelled
        // run leaves its arguments too.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
          << (dir_ / "args").string() << "\"\n[ -f \"" << (dir_ / "answer").string()
          << "\" ] || exit 1\nread p < \"" << (dir_ / "answer").string()
          << "\"\nprintf '%s\\n' \"$p\"\n";
        f.close();
        chmod(p.c_str(), 0755);
    }
    // Removing a file that is not there is no error, so a cancel can be set up before there was an
    // answer. The temporary stream closes at the end of its statement, so zenity reads a complete
    // file.
    auto answer = [&](const std::string &path) {
        if (path.empty()) fs::remove(dir_ / "answer");
        else std::ofstream(dir_ / "answer") << path << "\n";
    };
    auto args = [&] {
        std::ifstream f(dir_ / "args");
        std::vector<std::string> out;
        for (std::string l; std::getline(f, l);) out.push_back(l);
        return out;
    };
    auto model = std::make_unique<LauncherModel>();
    model->prepare_on_select = true;
    model->sidecars_disabled = true;  // no set-up files beside the test
    const char *pats[] = {"*.bin", "*.md", "*.gen", "*.smd", "*.68k"};
    const char *label = "Sega Genesis ROM (.bin/.md/.gen/.smd/.68k)";

    // Cancelling changes nothing.
    answer("");
    request_rom_picker(model.get(), "Select game image", pats, 5, label, false);
    EXPECT_FALSE(model->pending_prepare);
    EXPECT_STREQ(model->pending_prepare_path, "");
    // The label is passed on as it is, although it already lists extensions, and the description
    // built from the patterns is added behind it. The patterns themselves follow the bar.
    EXPECT_EQ(args(), (std::vector<std::string>{
                          "--file-selection", "--title=Select game image",
                          "--file-filter=Sega Genesis ROM (.bin/.md/.gen/.smd/.68k) (.bin, .md, "
                          ".gen, .smd, .68k) | *.bin *.md *.gen *.smd *.68k"}));

    // A chosen image becomes the pending preparation.
    answer("/roms/Game.BIN");
    // Old text is planted so that the empty message below shows that the choice cleared it.
    std::snprintf(model->message, sizeof model->message, "old");
    request_rom_picker(model.get(), nullptr, pats, 5, label, false);
    EXPECT_TRUE(model->pending_prepare);
    // The file does not exist and is accepted all the same. Its capital extension passes against
    // \"*.bin\" and the path keeps its spelling.
    EXPECT_STREQ(model->pending_prepare_path, "/roms/Game.BIN");
    EXPECT_STREQ(model->message, "");
    // The title is the second argument. at() throws if the list is shorter, so a missing argument
    // fails the test instead of reading past the end.
    EXPECT_EQ(args().at(1), "--title=Select game file");

    // A locked image ignores another choice; a running job too.
    model->pending_prepare = false;
    model->pending_prepare_path[0] = '\0';
    model->image_locked = true;
    std::snprintf(model->image_path, sizeof model->image_path, "/roms/locked.bin");
    request_rom_picker(model.get(), nullptr, pats, 5, label, false);
    EXPECT_FALSE(model->pending_prepare);
    // The lock is lifted before the job flag is set, so each condition is tested alone.
    model->image_locked = false;
    model->job_busy = true;
    request_rom_picker(model.get(), nullptr, pats, 5, label, false);
    EXPECT_FALSE(model->pending_prepare);
    model->job_busy = false;

    // The BIOS request: its own title, patterns and label, and the settings'
    // BIOS path as the start.
    const fs::path bios = dir_ / "scph.bin";
    touch(bios);
    answer(bios.string());
    request_bios_picker(model.get(), nullptr, false);
    EXPECT_EQ(args(), (std::vector<std::string>{
                          "--file-selection", "--title=Select BIOS file",
                          "--file-filter=BIOS image (.bin .rom) (.bin, .rom) | *.bin *.rom"}));
    // The stored path is expected in resolved form, so the comparison also holds where the
    // temporary folder is reached through a link.
    EXPECT_EQ(std::string(model->settings.BiosPath), fs::canonical(bios).string());

    // The configuration's BIOS patterns and type text, when it names them.
    const char *bios_pats[] = {"*.BIN", nullptr, "*.img"};
    model->bios_patterns = bios_pats;
    model->bios_pattern_count = 3;
    answer("");
    request_bios_picker(model.get(), nullptr, false);
    EXPECT_EQ(args().at(2), "--file-filter=BIOS image (.BIN, .img) | *.BIN *.img");
    model->bios_type_text = "Saturn BIOS";
    request_bios_picker(model.get(), nullptr, false);
    EXPECT_EQ(args().at(2), "--file-filter=Saturn BIOS (.BIN, .img) | *.BIN *.img");
    EXPECT_EQ(std::string(model->settings.BiosPath), fs::canonical(bios).string());
    // The model only points at the local array, so the pointer and its count are cleared together,
    // along with the type text.
    model->bios_patterns = nullptr;
    model->bios_pattern_count = 0;
    model->bios_type_text = nullptr;

    // Served by the built-in browser, the BIOS request starts at that path.
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
    request_bios_picker(model.get(), "Select BIOS", true);
    EXPECT_TRUE(g_picker.open);
    EXPECT_TRUE(g_picker.embedded);
    EXPECT_STREQ(g_picker.title, "Select BIOS");
    EXPECT_EQ(std::string(g_picker.name), std::string(model->settings.BiosPath));
    builtin_picker_finish(nullptr);  // a cancel keeps the BIOS path
    EXPECT_EQ(std::string(model->settings.BiosPath), fs::canonical(bios).string());
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
}

// Each short form is driven through the built-in browser, because the state it loads shows what
// request was built.
TEST_F(PickTest, ShortFormsBuildTheirKindOfRequest) {
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
    std::vector<std::string> got;
    auto keep = [&](const char *p) { got.push_back(p ? p : "(cancel)"); };
    // The folder form takes no patterns or label, so its filter text is the catch-all one. A null
    // title gives a different default for each kind.
    const struct {
        int kind;
        const char *title;
        const char *filter;
    } cases[] = {
        {0, "Select file", "Shaders (.glsl)"},
        {2, "Save file", "Shaders (.glsl)"},
        {3, "Select folder", "Any file"},
    };
    for (const auto &c : cases) {
        // Clears the previous round, so an open browser can only come from the call made in this
        // one.
        g_picker = BuiltinPickerState{};
        if (c.kind == 0) ui_pick_file(nullptr, nullptr, {"*.glsl"}, "Shaders", keep);
        if (c.kind == 2) ui_pick_save_file(nullptr, nullptr, {"*.glsl"}, "Shaders", keep);
        if (c.kind == 3) ui_pick_folder(nullptr, nullptr, keep);
        ASSERT_TRUE(g_picker.open) << c.kind;
        EXPECT_EQ(g_picker.kind, c.kind);
        EXPECT_STREQ(g_picker.title, c.title);
        EXPECT_EQ(g_picker.filter_text, c.filter);
        EXPECT_FALSE(g_picker.embedded);
        EXPECT_FALSE(g_picker.allow_folder);
        // Finishing hands the path on without checking it, so \"/x\" need not exist. Checks on
        // what was typed belong to picker_accept.
        builtin_picker_finish("/x");
    }
    EXPECT_EQ(got, (std::vector<std::string>{"/x", "/x", "/x"}));
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
}

// Names are ordered without regard to case within folders and within files: by plain byte order
// \"Zed\" would come before \"link-to-dir\". Hidden files are listed.
TEST_F(PickTest, ListingSortsFoldersFirstAndFollowsLinks) {
    const fs::path d = dir_ / "list";
    fs::create_directories(d / "Zed");
    for (const char *n : {"b.bin", "A.bin", "a.md", ".hidden.bin"}) touch(d / n);
    fs::create_directory_symlink(d / "Zed", d / "link-to-dir");
    // The link's target does not exist, so it is neither folder nor file and must be missing from
    // the list.
    fs::create_symlink(d / "nowhere", d / "dangling");
    bool opened = false;
    std::vector<PickerEntry> e = picker_list_entries(d.c_str(), 0, {}, &opened);
    ASSERT_TRUE(opened);
    std::vector<std::string> names;
    for (const PickerEntry &x : e)
        names.push_back(x.path.filename().string() + (x.is_dir ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"link-to-dir/", "Zed/", ".hidden.bin", "A.bin",
                                               "a.md", "b.bin"}));
    // Patterns filter files but not folders. Of the six entries only a.md drops out.
    e = picker_list_entries(d.c_str(), 0, {"*.bin"}, &opened);
    EXPECT_EQ(e.size(), 5u);  // two folders and three .bin files
    // A folder request lists folders alone: Zed and the link that leads to it.
    e = picker_list_entries(d.c_str(), 3, {}, &opened);
    EXPECT_EQ(e.size(), 2u);
    // `opened` was true from the call before, so it must be written on failure too. It tells a
    // folder that cannot be read from one that is merely empty.
    e = picker_list_entries("", 0, {}, &opened);
    EXPECT_FALSE(opened);
}

// Plays the user's steps by writing into the browser's text fields and calling the action behind
// each button. A refused accept leaves the request open with a message, while a successful one
// runs the callback and closes it.
TEST_F(PickTest, BrowserActionsForEveryKind) {
    Answers a;
    const fs::path d = dir_ / "x";
    fs::create_directories(d);
    touch(d / "game.bin");
    touch(d / "notes.txt");

    // Kind 0: only an existing matching file is accepted.
    PickRequest r = request(0, &a);
    r.patterns = {"*.bin"};
    r.start_path = d.string();
    open_builtin_picker(nullptr, r);
    // This file exists but fails the pattern. The next attempt names a folder, which exists but is
    // not a file, and is refused as well.
    std::snprintf(g_picker.name, sizeof g_picker.name, "%s", (d / "notes.txt").c_str());
    picker_accept(false);
    EXPECT_STREQ(g_picker.message, "Select an existing file matching: .bin");
    std::snprintf(g_picker.name, sizeof g_picker.name, "%s", d.c_str());
    picker_accept(false);
    EXPECT_TRUE(g_picker.open);
    // A click only fills the name field and clears the old message. The request ends with the
    // accept that follows.
    picker_click_entry(PickerEntry{d / "game.bin", false});
    EXPECT_STREQ(g_picker.message, "");
    picker_accept(false);
    EXPECT_FALSE(g_picker.open);
    EXPECT_EQ(a.picks.back(), (d / "game.bin").string());
    // A typed name is looked for in the folder on show.
    open_builtin_picker(nullptr, r);
    std::snprintf(g_picker.name, sizeof g_picker.name, "game.bin");
    picker_accept(false);
    EXPECT_FALSE(g_picker.open);
    EXPECT_EQ(a.picks.back(), (d / "game.bin").string());

    // Kind 2: joined to the folder, warned once before overwriting.
    r = request(2, &a);
    r.start_path = d.string();
    open_builtin_picker(nullptr, r);
    std::snprintf(g_picker.name, sizeof g_picker.name, "game.bin");
    EXPECT_STREQ(picker_accept_label(), "Save here");
    // The first accept finds game.bin on disk and only arms the overwrite, which also changes the
    // button's label. The second accept, with the warning still armed, delivers the path.
    picker_accept(false);
    EXPECT_TRUE(g_picker.overwrite_armed);
    EXPECT_STREQ(g_picker.message, "That file already exists. Press Overwrite to replace it.");
    EXPECT_STREQ(picker_accept_label(), "Overwrite");
    picker_accept(false);
    EXPECT_EQ(a.picks.back(), (d / "game.bin").string());
    open_builtin_picker(nullptr, r);
    g_picker.name[0] = '\0';
    picker_accept(false);
    EXPECT_STREQ(g_picker.message, "Type a file name to save as.");
    // A full path in the name field is used as it stands, so the missing folder is the one typed
    // and not the one on show.
    std::snprintf(g_picker.name, sizeof g_picker.name, "%s", (dir_ / "nope/s.srm").c_str());
    picker_accept(false);
    EXPECT_STREQ(g_picker.message, "That folder does not exist.");
    // No such file exists yet, so one accept is enough and no warning is armed.
    std::snprintf(g_picker.name, sizeof g_picker.name, "new.srm");
    picker_accept(false);
    EXPECT_EQ(a.picks.back(), (d / "new.srm").string());

    // Kind 3: an existing folder only.
    r = request(3, &a);
    open_builtin_picker(nullptr, r);
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", (dir_ / "gone").c_str());
    picker_folder_entered();
    EXPECT_STREQ(g_picker.message, "That folder does not exist or cannot be opened.");
    // Accepting checks the folder again for itself and replaces the message left by the previous
    // step.
    picker_accept(false);
    EXPECT_STREQ(g_picker.message, "Open an existing folder first.");
    // The text is changed without calling picker_folder_entered, which shows that accepting reads
    // the folder field as it is now.
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", d.c_str());
    picker_accept(false);
    EXPECT_EQ(a.picks.back(), d.string());

    // Kind 1: ticked files from two folders, in ticking order.
    r = request(1, &a);
    open_builtin_picker(nullptr, r);
    picker_add_selected(false);  // nothing ticked: nothing happens
    EXPECT_TRUE(g_picker.open);
    // These paths do not exist: ticking and adding work on the paths alone. Unticking c.bin takes
    // out just that one, so two remain in the order they were ticked.
    picker_toggle_selected("/one/b.bin", true);
    picker_toggle_selected("/two/a.bin", true);
    picker_toggle_selected("/one/c.bin", true);
    picker_toggle_selected("/one/c.bin", false);
    picker_add_selected(false);
    ASSERT_FALSE(a.many.empty());
    EXPECT_EQ(a.many.back(), (std::vector<std::string>{"/one/b.bin", "/two/a.bin"}));

    // Up and Home.
    open_builtin_picker(nullptr, request(0, &a));
    // The root has no parent, so Up leaves the folder alone but still empties the name field.
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "/");
    std::snprintf(g_picker.name, sizeof g_picker.name, "n");
    picker_go_up();
    EXPECT_STREQ(g_picker.folder, "/");
    EXPECT_STREQ(g_picker.name, "");
    // The part after the last slash is empty, so the first Up only takes off the slash:
    // \"/home/u/\" becomes \"/home/u\".
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "/home/u/");
    picker_go_up();
    EXPECT_STREQ(g_picker.folder, "/home/u");
    // Without HOME there is nowhere to go, and the folder must stay as it was.
    unsetenv("HOME");
    picker_go_home();
    EXPECT_STREQ(g_picker.folder, "/home/u");
    picker_cancel(false);
    EXPECT_GE(a.cancels, 1);
}

// Draws the browser without a window and searches the text of the frame, so it checks what is
// shown and not where.
TEST_F(PickTest, BrowserFrameShowsItsLinesAndRows) {
    const fs::path d = dir_ / "shown";
    fs::create_directories(d / "sub");
    touch(d / "Game.bin");
    PickRequest r;
    r.patterns = {"*.bin"};
    r.filter_label = "Sega Genesis ROM";
    r.start_path = d.string();
    open_builtin_picker(nullptr, r);
    const std::string text =
        frame([&] { draw_builtin_rom_picker_contents(nullptr, theme_, false); });
    for (const char *want : {"Select file",
                             "Built-in browser (no desktop file-picker service "
                             "required)",
                             "Showing: Sega Genesis ROM (.bin)", "[Folder] sub", "Game.bin",
                             "Use selected file", "Cancel"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
    // ImGui hides the part of a label from \"##\" on and uses it only to tell widgets apart, so it
    // must not reach the visible text.
    EXPECT_EQ(text.find("##"), std::string::npos);

    // An empty folder path cannot be opened. The frame must then say so in words, with the request
    // still open.
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", "");
    const std::string empty =
        frame([&] { draw_builtin_rom_picker_contents(nullptr, theme_, false); });
    EXPECT_NE(empty.find("Unable to open this folder."), std::string::npos);
}

}  // namespace
