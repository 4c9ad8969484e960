// The Custom Content view drawn headless over a synthetic host importer:
// which import buttons a host's types give, the picks and the names they
// suggest, the busy rule, the status lines, the review questions, the
// installed list with "Open folder" and the "Remove content" question, and
// host texts that stay plain text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

using lm_test::Model;

namespace {

// Builds a type from its id, so that the texts are predictable: "kit" gets the label "Label kit"
// and the description "Tip kit". Value-initialisation leaves the fields not set here at zero.
RecompLauncherCCustomContentType content_type(const char *id, int folder, const char *patterns = "",
                                              int pathless = 0) {
    RecompLauncherCCustomContentType t{};
    copy_str(t.id, sizeof t.id, id);
    std::string label = std::string("Label ") + id;
    copy_str(t.label, sizeof t.label, label.c_str());
    std::string tip = std::string("Tip ") + id;
    copy_str(t.description, sizeof t.description, tip.c_str());
    copy_str(t.file_patterns, sizeof t.file_patterns, patterns);
    copy_str(t.filter_label, sizeof t.filter_label, "Packs");
    t.folder = folder;
    t.pathless = pathless;
    return t;
}

// A minimal installed item. Kind, description, status and badge stay empty, so a test that wants
// them drawn fills them in afterwards.
RecompLauncherCCustomContentItem installed(const char *id, const char *name, int removable = 1) {
    RecompLauncherCCustomContentItem it{};
    copy_str(it.id, sizeof it.id, id);
    copy_str(it.name, sizeof it.name, name);
    it.removable = removable;
    return it;
}

// A host importer whose lists, status, review and answers the test sets.
struct FakeImporter {
    RecompLauncherCCustomContentOps ops{};
    std::vector<RecompLauncherCCustomContentType> types;
    std::vector<int> type_fails;  // indices whose fetch fails
    std::vector<RecompLauncherCCustomContentItem> items;
    RecompLauncherCCustomContentStatus status{};
    std::vector<RecompLauncherCReviewItem> review;
    std::vector<RecompLauncherCReviewChoice> choices;
    // One entry per host call that acts, in call order: "import type|path|name", "open id",
    // "remove id", "submit" or "cancel". Reads such as status and the lists leave no entry, so an
    // empty vector means that the view asked the host for nothing.
    std::vector<std::string> calls;
    std::vector<RecompLauncherCReviewAnswer> submitted;
    std::string error;
    bool open_ok = true, remove_ok = true;

    FakeImporter() {
        // The callbacks are lambdas without captures, as function pointers require, and find their
        // importer through this address. A copied or moved FakeImporter would still lead to the
        // old object, so each test keeps one in place as a local.
        ops.user = this;
        ops.last_error = [](void *u) { return of(u).error.c_str(); };
        ops.type_count = [](void *u) { return static_cast<int>(of(u).types.size()); };
        ops.type_get = [](void *u, int i, RecompLauncherCCustomContentType *out) {
            // A listed index returns 0 and leaves `out` untouched, while type_count still includes
            // it. The caller therefore has to skip a hole in the list and can't take the count for
            // the number of usable types.
            FakeImporter &h = of(u);
            for (int f : h.type_fails)
                if (f == i) return 0;
            *out = h.types[static_cast<size_t>(i)];
            return 1;
        };
        ops.installed_count = [](void *u) { return static_cast<int>(of(u).items.size()); };
        ops.installed_get = [](void *u, int i, RecompLauncherCCustomContentItem *out) {
            *out = of(u).items[static_cast<size_t>(i)];
            return 1;
        };
        ops.start_import = [](void *u, const char *type, const char *path, const char *,
                              const char *name) {
            of(u).calls.push_back(std::string("import ") + type + "|" + path + "|" + name);
            // State 1 is the running import. Nothing here ever finishes it: a test that wants the
            // importer idle, failed or in review sets `status.state` itself.
            of(u).status.state = 1;
            return 1;
        };
        ops.status = [](void *u, RecompLauncherCCustomContentStatus *out) {
            *out = of(u).status;
            return 1;
        };
        ops.open_folder = [](void *u, const RecompLauncherCCustomContentItem *item) {
            // The call is logged before the answer is chosen, so a refused request shows up in
            // `calls` too. Removal works the same way.
            of(u).calls.push_back(std::string("open ") + item->id);
            return of(u).open_ok ? 1 : 0;
        };
        ops.review_error = [](void *u) { return of(u).error.c_str(); };
        ops.review_count = [](void *u) { return static_cast<int>(of(u).review.size()); };
        ops.review_get = [](void *u, int i, RecompLauncherCReviewItem *out) {
            *out = of(u).review[static_cast<size_t>(i)];
            return 1;
        };
        ops.choice_get = [](void *u, const char *item, int i, RecompLauncherCReviewChoice *out) {
            FakeImporter &h = of(u);
            // Choices belong to the item "team" alone; strcmp is non-zero for other ids and they
            // get 0. An index past the end is refused as well.
            if (std::strcmp(item, "team") || i >= static_cast<int>(h.choices.size())) return 0;
            *out = h.choices[static_cast<size_t>(i)];
            return 1;
        };
        ops.submit = [](void *u, const RecompLauncherCReviewAnswer *answers, int count) {
            FakeImporter &h = of(u);
            // The answers are copied out of the caller's array, so a test can inspect them after
            // the call has returned.
            h.submitted.assign(answers, answers + count);
            h.calls.push_back("submit");
            h.status.state = 1;
            return 1;
        };
        ops.cancel = [](void *u) {
            of(u).calls.push_back("cancel");
            of(u).status.state = 0;
            return 1;
        };
        ops.remove_installed = [](void *u, const RecompLauncherCCustomContentItem *item) {
            of(u).calls.push_back(std::string("remove ") + item->id);
            return of(u).remove_ok ? 1 : 0;
        };
    }
    static FakeImporter &of(void *u) { return *static_cast<FakeImporter *>(u); }
};

// Draws the view over a FakeImporter and drives it with simulated clicks. The picker and the
// popups keep their state in globals, so the fixture clears them before and after each test;
// otherwise an open picker would disable the buttons of the next one.
class ContentView : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        // With this variable set, a pick opens the built-in picker, whose state the tests read in
        // `g_picker` and which they end with builtin_picker_finish, so no system dialog is needed.
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
    }
    void TearDown() override {
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
        ThemedImGui::TearDown();
    }
    // Starts the model on this importer. The optional ids name the types that count as music; with
    // nullptr no type does. Fields of `ops` must be changed before this call, while lists and
    // status can also change later, because the callbacks read them from `h` each time.
    void init(FakeImporter &h, const char *music_folder = nullptr,
              const char *music_pack = nullptr) {
        RecompLauncherCConfig c = lm_test::genesis_config(0);
        c.custom_content_ops = &h.ops;
        c.music_folder_type_id = music_folder;
        c.music_pack_type_id = music_pack;
        model_.init(c);
    }
    // One frame of the view; returns what it drew.
    std::string draw() {
        // Polling comes first, so a status that the test has just set on the importer is already
        // in the model when the same frame is drawn.
        frame([&] {
            launcher_model_custom_content_poll(model_.get());
            draw_custom_content(model_.get(), theme_);
        });
        return drawn::drawn_text();
    }
    // Draws, then clicks where `label` was drawn (its first glyph; the last
    // drawing of it with `last`) and draws the frame that sees the release.
    bool click(const char *label, bool last = false) {
        // The positions come from the second frame, which gives a popup opened by the previous
        // click a frame to be measured and placed. Clicking at a position from its first frame
        // could miss.
        draw();
        draw();
        const std::string text = drawn::drawn_text();
        // The drawn text has no spaces, so the label loses its own: "Open folder" is searched as
        // "Openfolder". An index into the text is also the index of its glyph, which is how the
        // click position is found.
        const std::string needle = drawn::without_spaces(label);
        const size_t at = last ? text.rfind(needle) : text.find(needle);
        // False means that the label wasn't drawn. True says only that a click landed on it, not
        // that the button reacted; the test of disabled buttons relies on this difference.
        if (at == std::string::npos) return false;
        drawn::click_at([&] { draw(); }, drawn::drawn_glyphs()[at].centre);
        return true;
    }
    Model model_;
};

// The name is the last path component after trailing slashes are dropped. A file also loses its
// last extension, so "red.kit.pack" gives "red.kit", but a leading dot doesn't start an extension
// and ".pack" stays whole. A folder keeps its dots, as in "Stadium.v2". If no component is left,
// as with "/", the fixed fallback is used.
TEST(ContentPick, SuggestedNamesTable) {
    struct Case {
        const char *path;
        bool folder;
        const char *name;
    } cases[] = {
        {"/c/kits/Red Kit.zip", false, "Red Kit"},  {"/c/kits/red.kit.pack", false, "red.kit"},
        {"/c/kits/noext", false, "noext"},          {"/c/kits/.pack", false, ".pack"},
        {"/c/kits/Stadium.v2", true, "Stadium.v2"}, {"/c/kits/Stadium/", true, "Stadium"},
        {"/c/kits/Stadium/", false, "Stadium"},     {"/", true, "Custom content"},
        {"/c//", true, "Custom content"},           {"plain.zip", false, "plain"},
    };
    for (const Case &c : cases) EXPECT_EQ(content_pick_name(c.path, c.folder), c.name) << c.path;
}

// The list is split at commas, spaces and tabs around each part are trimmed, and empty parts are
// dropped: " \t*.zip\t ,,  ,*.kit" leaves two patterns. A space inside a pattern stays. The
// review's path question splits its list differently.
TEST(ContentPick, PatternsTable) {
    struct Case {
        const char *list;
        std::vector<std::string> patterns;
    } cases[] = {
        {"*.zip, *.pack", {"*.zip", "*.pack"}},
        {" \t*.zip\t ,,  ,*.kit", {"*.zip", "*.kit"}},
        {"", {}},
        {"*.a b", {"*.a b"}},
    };
    for (const Case &c : cases) EXPECT_EQ(content_pick_patterns(c.list), c.patterns) << c.list;
}

TEST_F(ContentView, ImportButtonsFollowTheHostsTypes) {
    struct Case {
        const char *what;
        std::vector<RecompLauncherCCustomContentType> types;
        // Indices into `types` whose fetch fails. In the case with {0}, "broken" is lost to the
        // failed fetch and the second type to its empty id, so the button takes its patterns from
        // the third.
        std::vector<int> fails;
        bool file, folder;
        const char *picked_patterns;  // of "Import..." when shown
    } cases[] = {
        {"two file types, no folder type",
         {content_type("kit", 0, "*.zip, *.kit"), content_type("ball", 0, "*.ball")},
         {},
         true,
         false,
         "*.zip|*.kit|"},
        {"a folder type first",
         {content_type("dir", 1), content_type("kit", 0, "*.zip")},
         {},
         true,
         true,
         "*.zip|"},
        {"only a folder type", {content_type("dir", 1)}, {}, false, true, nullptr},
        {"a failed fetch and an empty id are skipped",
         {content_type("broken", 0, "*.bad"), content_type("", 0, "*.none"),
          content_type("kit", 0, "*.kit")},
         {0},
         true,
         false,
         "*.kit|"},
        {"no types", {}, {}, false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeImporter h;
        h.types = c.types;
        h.type_fails = c.fails;
        init(h);
        // The two searches can't be confused: "Importfolder..." doesn't contain "Import...",
        // because "folder" stands before the dots.
        const std::string text = draw();
        EXPECT_EQ(drawn::contains(text, "Import..."), c.file);
        EXPECT_EQ(drawn::contains(text, "Importfolder..."), c.folder);
        EXPECT_TRUE(drawn::contains(text, "Open folder"));
        if (!c.picked_patterns) continue;
        // The first usable file type supplies the patterns. With "kit" before "ball" the joined
        // result is "*.zip|*.kit|", without "*.ball"; a folder type ahead of it is passed over.
        ASSERT_TRUE(click("Import..."));
        ASSERT_TRUE(g_picker.open);
        EXPECT_STREQ(g_picker.title, "Import custom content");
        std::string joined;
        for (const std::string &p : g_picker.patterns) joined += p + "|";
        EXPECT_EQ(joined, c.picked_patterns);
        // An open picker disables the import buttons, so it has to be closed before the next case
        // clicks them.
        g_picker = BuiltinPickerState{};
    }
}

TEST_F(ContentView, PicksGoToTheNamePopupOrImportAtOnce) {
    FakeImporter h;
    h.types = {content_type("kit", 0, "*.zip"), content_type("music-dir", 1),
               content_type("music-pack", 0, "*.mpk"), content_type("roster", 0, "", 1)};
    // "music-dir" and "music-pack" are named as the music types, which gives their picks titles of
    // their own and lets them skip the name popup. "kit" is an ordinary type and "roster" is the
    // pathless one.
    init(h, "music-dir", "music-pack");
    LauncherModel *m = model_.get();

    // A file pick: the name popup with the suggested name, no import yet.
    content_pick(m, h.types[0]);
    ASSERT_TRUE(g_picker.open);
    // Finishing the picker runs the pick's continuation at once, so the popup fields can be
    // checked without drawing a frame.
    builtin_picker_finish("/c/kits/Red Kit.zip");
    EXPECT_TRUE(g_view_modals.custom_content_import);
    EXPECT_STREQ(g_view_modals.content_type_id, "kit");
    EXPECT_STREQ(g_view_modals.content_path, "/c/kits/Red Kit.zip");
    EXPECT_STREQ(g_view_modals.content_name, "Red Kit");
    EXPECT_TRUE(h.calls.empty());
    g_view_modals = LauncherViewModals{};

    // A cancelled pick and an empty path change nothing.
    for (const char *path : {static_cast<const char *>(nullptr), ""}) {
        g_picker = BuiltinPickerState{};
        content_pick(m, h.types[0]);
        // A null path is the cancelled pick. Both it and the empty path must end before the popup
        // is filled, since neither gives anything to import.
        builtin_picker_finish(path);
        EXPECT_FALSE(g_view_modals.custom_content_import);
    }

    // A path of 1,024 characters is refused with its sentence.
    g_picker = BuiltinPickerState{};
    content_pick(m, h.types[0]);
    builtin_picker_finish(std::string(1024, 'a').c_str());
    EXPECT_STREQ(m->content_message, "The selected path is too long to import.");
    EXPECT_FALSE(g_view_modals.custom_content_import);

    // Music: the folder pick's title, the import at once, the view switched.
    g_picker = BuiltinPickerState{};
    content_pick(m, h.types[1]);
    EXPECT_STREQ(g_picker.title, "Import music folder");
    EXPECT_EQ(g_picker.kind, 3);
    // The path reaches the host with its trailing slash, while the suggested name drops it:
    // "/c/music/Anthems/" becomes "Anthems". With no popup in between, that name is also the final
    // one.
    builtin_picker_finish("/c/music/Anthems/");
    EXPECT_FALSE(g_view_modals.custom_content_import);
    EXPECT_EQ(m->view, kViewCustomContent);
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0], "import music-dir|/c/music/Anthems/|Anthems");
    // No frame is drawn and the test doesn't poll between the pick and this check, so the model
    // has to take over the host's new state when it starts the import.
    EXPECT_EQ(m->content_status.state, 1);

    // The fake would stay in state 1, so the test ends the import by hand and polls to let the
    // model see it before the next pick.
    h.status.state = 0;
    launcher_model_custom_content_poll(m);
    g_picker = BuiltinPickerState{};
    content_pick(m, h.types[2]);
    EXPECT_STREQ(g_picker.title, "Import music pack");

    // A type the host imports without a path: no pick at all.
    g_picker = BuiltinPickerState{};
    h.calls.clear();
    content_pick(m, h.types[3]);
    EXPECT_FALSE(g_picker.open);
    ASSERT_EQ(h.calls.size(), 1u);
    // Both the path and the name are empty, and the host is still called.
    EXPECT_EQ(h.calls[0], "import roster||");
}

TEST_F(ContentView, BusyImportDisablesImportAndRemoveButNotOpenFolder) {
    FakeImporter h;
    h.types = {content_type("kit", 0, "*.zip"), content_type("dir", 1)};
    h.items = {installed("red", "Red Kit")};
    init(h);
    // Set after init; the view learns of it through the poll in the next drawn frame.
    h.status.state = 1;
    h.status.progress = -1;
    for (const char *label : {"Import...", "Import folder...", "Remove..."}) {
        // A disabled button still draws its label, so the click succeeds and the checks below show
        // that nothing came of it.
        ASSERT_TRUE(click(label)) << label;
        EXPECT_FALSE(g_picker.open) << label;
        EXPECT_TRUE(h.calls.empty()) << label;
    }
    ASSERT_TRUE(click("Open folder"));
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0], "open ") << "the content root: an empty id";
    // The name popup open or the built-in picker open disable them too.
    h.status.state = 0;
    // The flag is set directly, without a pick, so the importer is idle and the open popup is the
    // one thing that can disable the button.
    g_view_modals.custom_content_import = true;
    ASSERT_TRUE(click("Import..."));
    EXPECT_FALSE(g_picker.open);
    g_view_modals.custom_content_import = false;
    g_picker.open = true;
    // The value serves as a marker. A new folder pick would overwrite it with 3, as the last step
    // of this test shows, so an unchanged 7 proves that no pick was started.
    g_picker.kind = 7;  // a pick of someone else's
    ASSERT_TRUE(click("Import folder..."));
    EXPECT_EQ(g_picker.kind, 7) << "no new pick while the built-in picker is open";
    g_picker = BuiltinPickerState{};
    ASSERT_TRUE(click("Import folder..."));
    EXPECT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.kind, 3);
    EXPECT_STREQ(g_picker.title, "Import custom content folder");
}

TEST_F(ContentView, StatusLinesTable) {
    struct Case {
        // A progress of -1 means unknown and shows "Working..."; 40 shows "40%". States 2 and 3
        // are the finished and the failed import and show no progress. An empty host text falls
        // back to a sentence chosen by the state.
        int state, progress;
        const char *text;
        const char *shown;
    } cases[] = {
        {1, -1, "", "Importing custom content...Working..."},
        {1, 40, "", "Importing custom content...40%"},
        {1, 40, "Copying kits", "Copying kits40%"},
        {2, -1, "", "Import complete."},
        {3, -1, "", "Import failed."},
        {3, -1, "The pack is damaged.", "The pack is damaged."},
    };
    for (const Case &c : cases) {
        FakeImporter h;
        init(h);
        h.status.state = c.state;
        h.status.progress = c.progress;
        copy_str(h.status.text, sizeof h.status.text, c.text);
        copy_str(h.status.detail, sizeof h.status.detail, "Detail line");
        const std::string text = draw();
        // The expected string runs over two drawings: the message and the progress follow each
        // other without a gap, so "Copying kits" and "40%" read as "Copying kits40%".
        EXPECT_TRUE(drawn::contains(text, c.shown)) << c.state << " " << c.text << ": " << text;
        EXPECT_TRUE(drawn::contains(text, "Detail line"));
    }
}

TEST_F(ContentView, ReviewQuestionsAndAnswers) {
    FakeImporter h;
    RecompLauncherCReviewItem team{}, logo{}, title{};
    copy_str(team.id, sizeof team.id, "team");
    copy_str(team.label, sizeof team.label, "Team to replace");
    team.kind = 1;
    // Has to agree with the number of entries in `h.choices`, which the importer hands out for
    // this item.
    team.choice_count = 2;
    // Matches neither "reds" nor "blues", to show that an answer outside the choices is drawn as
    // it stands.
    copy_str(team.default_value, sizeof team.default_value, "nobody");
    copy_str(logo.id, sizeof logo.id, "logo");
    logo.kind = 2;
    copy_str(logo.file_patterns, sizeof logo.file_patterns, "*.png,,*.bmp ");
    copy_str(logo.filter_label, sizeof logo.filter_label, "Pictures");
    copy_str(logo.description, sizeof logo.description, "Shown on the kit");
    copy_str(title.id, sizeof title.id, "title");
    copy_str(title.label, sizeof title.label, "Display title");
    h.review = {team, logo, title};
    RecompLauncherCReviewChoice a{}, b{};
    copy_str(a.value, sizeof a.value, "reds");
    copy_str(a.label, sizeof a.label, "The Reds");
    copy_str(b.value, sizeof b.value, "blues");
    h.choices = {a, b};
    init(h);
    // State 4 puts the importer into review. The next draw polls it, fetches the questions and
    // fills the answers with their defaults.
    h.status.state = 4;
    std::string text = draw();
    EXPECT_TRUE(drawn::contains(text, "Review your content"));
    EXPECT_TRUE(drawn::contains(text, "Check the details below, then choose Import."));
    EXPECT_TRUE(drawn::contains(text, "Team to replace"));
    EXPECT_TRUE(drawn::contains(text, "nobody")) << "no choice matches: the raw answer";
    EXPECT_TRUE(drawn::contains(text, "logo")) << "no label: the id";
    EXPECT_TRUE(drawn::contains(text, "Shown on the kit"));
    LauncherModel *m = model_.get();
    ASSERT_TRUE(m->content_review_ready);
    // Answers stand in the order of the review items: 0 is the team, 1 the logo, 2 the title.
    // Writing here replaces a pick from the list, and the edit must survive the poll of the next
    // frame, which may not load the defaults again while the review goes on.
    copy_str(m->content_review_answers[0].value, sizeof m->content_review_answers[0].value, "reds");
    text = draw();
    EXPECT_TRUE(drawn::contains(text, "The Reds"));
    copy_str(m->content_review_answers[0].value, sizeof m->content_review_answers[0].value,
             "blues");
    EXPECT_TRUE(drawn::contains(draw(), "blues")) << "a choice without a label: its value";

    // Browse... of the path item: its label or id as title, its patterns
    // unchanged, the chosen path into its answer.
    ASSERT_TRUE(click("Browse..."));
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "logo");
    // Unlike the import button's list, this one is split at commas only: the empty middle part and
    // the space after "*.bmp" are kept.
    EXPECT_EQ(g_picker.patterns, (std::vector<std::string>{"*.png", "", "*.bmp "}));
    builtin_picker_finish("/c/pics/logo.png");
    // A path answer goes into `text`, whereas a choice is kept in `value`.
    EXPECT_STREQ(m->content_review_answers[1].text, "/c/pics/logo.png");
    g_picker = BuiltinPickerState{};
    ASSERT_TRUE(click("Browse..."));
    builtin_picker_finish(std::string(1024, 'p').c_str());
    EXPECT_STREQ(m->content_message, "The selected path is too long.");
    // The refused path must leave the earlier answer as it was, neither cleared nor cut short.
    EXPECT_STREQ(m->content_review_answers[1].text, "/c/pics/logo.png");
    EXPECT_TRUE(drawn::contains(draw(), "The selected path is too long."));

    // The last match is needed because "Import" also occurs in the sentence above the questions,
    // where a click would do nothing.
    ASSERT_TRUE(click("Import", true));
    // All three answers are sent, including the title that was never edited.
    ASSERT_EQ(h.submitted.size(), 3u);
    EXPECT_STREQ(h.submitted[0].value, "blues");
    EXPECT_STREQ(h.submitted[1].text, "/c/pics/logo.png");
    EXPECT_EQ(m->content_status.state, 1);

    // Submitting left the importer in state 1. Drawing a frame in state 0 and another in state 4
    // brings the review up again, so that Cancel has something to cancel.
    h.status.state = 0;
    draw();
    h.status.state = 4;
    draw();
    ASSERT_TRUE(click("Cancel"));
    EXPECT_EQ(h.calls.back(), "cancel");
    EXPECT_EQ(m->content_status.state, 0);
}

TEST_F(ContentView, InstalledListOpenFolderAndRemove) {
    FakeImporter h;
    RecompLauncherCCustomContentItem red = installed("red", "Red Kit");
    copy_str(red.kind, sizeof red.kind, "Kit");
    copy_str(red.description, sizeof red.description, "Home colours");
    copy_str(red.status, sizeof red.status, "Needs a newer game image");
    red.status_warning = 1;
    copy_str(red.badge, sizeof red.badge, "Modified");
    copy_str(red.badge_details, sizeof red.badge_details, "Edited after import");
    // Neither name nor permission to remove: the row has to fall back to its id and must come
    // without a "Remove..." button.
    RecompLauncherCCustomContentItem fixed = installed("fixed", "", 0);
    h.items = {red, fixed};
    init(h);
    std::string text = draw();
    EXPECT_TRUE(drawn::contains(text, "Red Kit(Kit)"));
    EXPECT_TRUE(drawn::contains(text, "Home colours"));
    EXPECT_TRUE(drawn::contains(text, "Needs a newer game image"));
    EXPECT_TRUE(drawn::contains(text, "Modified (?)"));
    EXPECT_TRUE(drawn::contains(text, "fixed")) << "no name: the id";
    // Counts the matches in the drawn text, moving one character past each match before searching
    // again.
    size_t removes = 0;
    for (size_t at = text.find("Remove..."); at != std::string::npos;
         at = text.find("Remove...", at + 1))
        ++removes;
    EXPECT_EQ(removes, 1u) << "only the removable item";

    // Open folder refused: the host's text, else the fallback.
    h.open_ok = false;
    h.error = "The folder is gone.";
    ASSERT_TRUE(click("Open folder"));
    EXPECT_STREQ(model_.get()->content_message, "The folder is gone.");
    // The fallback sentence appears only when the host gives no text, so the earlier one has to
    // go. The refused removal further down also depends on this empty string.
    h.error.clear();
    ASSERT_TRUE(click("Open folder"));
    EXPECT_STREQ(model_.get()->content_message, "The content folder could not be opened.");

    // Remove...: the question first, then the host's remove.
    h.calls.clear();
    // This click only opens the question. The host hears of the removal after the second click, on
    // the "Remove" inside the modal.
    ASSERT_TRUE(click("Remove..."));
    text = draw();
    EXPECT_TRUE(drawn::contains(text, "Remove Red Kit?"));
    EXPECT_TRUE(drawn::contains(text, "The installed copy will be deleted."));
    EXPECT_TRUE(h.calls.empty()) << "nothing removed before the answer";
    ASSERT_TRUE(click("Cancel"));
    EXPECT_TRUE(h.calls.empty());
    // A fresh frame is drawn because the text must show the view after the question has closed.
    EXPECT_FALSE(drawn::contains(draw(), "The installed copy will be deleted."));
    // The refusal leaves the item in the list, and with no host error set the view has to supply
    // its own sentence.
    h.remove_ok = false;
    ASSERT_TRUE(click("Remove..."));
    // The modal's own "Remove" is drawn after the list's "Remove...".
    ASSERT_TRUE(click("Remove", true));
    // Exactly one call: the cancelled question before it added none, and the refused request is
    // logged like a successful one.
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0], "remove red");
    EXPECT_STREQ(model_.get()->content_message, "Could not remove this pack.");
    EXPECT_FALSE(drawn::contains(draw(), "The installed copy will be deleted."))
        << "the question closes either way";
}

TEST_F(ContentView, HostTextsStayPlainText) {
    FakeImporter h;
    h.types = {content_type("kit", 0, "*.zip")};
    // Used as a format string, "%s" and "%n" would read or write through arguments that don't
    // exist. Used as an ImGui label, the part from "##" on would be hidden. Finding the whole text
    // drawn rules out both.
    RecompLauncherCCustomContentItem odd = installed("odd", "100%s %n##hidden");
    copy_str(odd.kind, sizeof odd.kind, "%d%%");
    h.items = {odd};
    init(h);
    // Shown in state 3, where a host text replaces "Import failed.", so this string takes the path
    // of a real error message.
    copy_str(h.status.text, sizeof h.status.text, "%s%s%s%n");
    h.status.state = 3;
    const std::string text = draw();
    EXPECT_TRUE(drawn::contains(text, "100%s %n##hidden"));
    EXPECT_TRUE(drawn::contains(text, "(%d%%)"));
    EXPECT_TRUE(drawn::contains(text, "%s%s%s%n"));
}

TEST_F(ContentView, NothingWithoutTheInstalledList) {
    FakeImporter h;
    // Cleared before init, so the model starts with an importer that lacks this callback. The view
    // then draws nothing, not even its heading.
    h.ops.installed_get = nullptr;
    init(h);
    EXPECT_FALSE(drawn::contains(draw(), "Custom Content"));
}

}  // namespace
