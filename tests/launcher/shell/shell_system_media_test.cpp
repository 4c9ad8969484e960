// The game panel's system-media block: its two modes, the picks it asks
// for, the console-key rows and the system-menu card drawn in place of art,
// on synthetic configurations of builds that start from system media.
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

using drawn::contains;
using drawn::drawn_text;
using lm_test::Model;

// Holds 23 characters and the terminator, a limit AKeyTooLongForTheBufferIsIgnored relies on. It
// has file scope so that the capture-free setter lambda further down can write to it.
char g_key[24];
// Exists to have an address: key_path takes a pointer to a pointer. It always points at g_key, so
// a write to the buffer shows at once through key_path too.
const char *g_key_text = g_key;
// Inputs prepare_ok received, in order. Tests read it after launcher_model_wait_for_job, when the
// job is done appending.
std::vector<std::string> g_prepared;
int g_media_value = 0;

// Stands in for the host's preparation step: it records the input, hands the same path back as the
// output and returns 1. The unnamed last two parameters are not used, so this callback never
// reports an error text.
int prepare_ok(const char *input, char *output, size_t size, char *, size_t) {
    g_prepared.push_back(input);
    copy_str(output, size, input);
    return 1;
}

// Fixture for one model bound to one media_ description and the globals above. A test adjusts
// media_, calls init, then draws the block and checks the text that came out.
class SystemMediaTest : public ThemedImGui<> {
protected:
    // The globals outlive each test object, so they are reset here; otherwise a key or a prepared
    // path from one test would show up in the next.
    void SetUp() override {
        ThemedImGui::SetUp();
        std::memset(g_key, 0, sizeof g_key);
        g_prepared.clear();
        g_media_value = 0;
        media_ = RecompLauncherCSystemMedia{};
        media_.needs_key = 1;
        media_.key_path = &g_key_text;
        media_.key_path_buffer = g_key;
        media_.key_path_buffer_size = sizeof g_key;
        media_.title = "System Menu";
        media_.extracted_folders = 1;
        media_.show_original_options = &g_media_value;
        // With no box art loaded, the system-menu card is what takes the art's place.
        g_boxart = LauncherTexture{};
    }
    void TearDown() override {
        // A job left running could still append to g_prepared while the next test clears it, or
        // use a model that is being destroyed.
        launcher_model_wait_for_job(model_.get());
        ThemedImGui::TearDown();
    }
    // The config carries a pointer to media_, not a copy, so tests can change some media_ fields
    // after init and see the effect on the next draw. Calling init again starts over with another
    // mode or without the callback.
    void init(bool wad, bool with_prepare = true) {
        RecompLauncherCConfig c{};
        c.console_name = "NINTENDO WII";
        c.system_media = &media_;
        c.system_media_flag = wad ? 1 : 0;
        c.sidecars_disabled = 1;  // no rom.cfg or disc.cfg in the test's folder
        if (with_prepare) c.prepare_image = prepare_ok;
        model_.init(c);
    }
    // The game panel's block, or (keys) the key rows as the System settings
    // panel draws them.
    void draw(bool keys) {
        if (keys) draw_system_media_keys(model_.get(), theme_);
        else draw_system_media(model_.get(), theme_, 400.0f);
    }
    std::string block_text(bool keys = false) {
        // Two frames, because Dear ImGui lays some things out from sizes measured in the previous
        // frame; the text is read after the second.
        for (int i = 0; i < 2; ++i) frame([&] { draw(keys); });
        return drawn_text();
    }
    // Draws first so that the label has a position, then clicks there. False means the label was
    // not found (negative x). True means only that the click was sent, not that anything reacted,
    // so callers check the effect themselves.
    bool click(const char *label, bool keys = false) {
        block_text(keys);
        const ImVec2 at = drawn::text_position(label);
        if (at.x < 0) return false;
        drawn::click_at([&] { frame([&] { draw(keys); }); }, at);
        return true;
    }

    RecompLauncherCSystemMedia media_{};
    Model model_;
};

// The width is capped at 192, the height is 0.625 of it and the radius 0.045 of it. So 160 gives
// 100 and 7.2, while 500 is first cut to 192 and gives 120 and 8.64.
TEST(SystemMediaCard, PlaceholderSizeFollowsTheWidth) {
    struct Case {
        float width, w, h, radius;
    };
    const Case cases[] = {{160.0f, 160.0f, 100.0f, 7.2f},
                          {192.0f, 192.0f, 120.0f, 8.64f},
                          {500.0f, 192.0f, 120.0f, 8.64f}};
    for (const Case &c : cases) {
        float r = 0.0f;
        const ImVec2 size = system_menu_placeholder_size(c.width, &r);
        EXPECT_FLOAT_EQ(size.x, c.w) << c.width;
        EXPECT_FLOAT_EQ(size.y, c.h) << c.width;
        EXPECT_NEAR(r, c.radius, 1e-4) << c.width;
    }
}

// Both slash styles count as separators. A path ending in one has an empty name, and null also
// gives an empty string rather than null.
TEST(SystemMediaPaths, FileNamePart) {
    EXPECT_STREQ(path_file_name("/media/nand.bin"), "nand.bin");
    EXPECT_STREQ(path_file_name("C:\\keys\\keys.bin"), "keys.bin");
    EXPECT_STREQ(path_file_name("plain"), "plain");
    EXPECT_STREQ(path_file_name("/ends/"), "");
    EXPECT_STREQ(path_file_name(nullptr), "");
}

TEST_F(SystemMediaTest, PicksPerModeAndKind) {
    // The null entry is counted in rom_pattern_count but must be skipped: the expected lists hold
    // just the two real patterns.
    static const char *const patterns[] = {"*.wad", nullptr, "*.bin"};
    init(true);
    model_->rom_patterns = patterns;
    model_->rom_pattern_count = 3;
    struct Case {
        bool wad, folder, backup;
        int kind;
        const char *title;
        std::vector<std::string> patterns;
        const char *label;
    };
    // A folder pick has its own kind and carries no patterns or label. The original NAND backup
    // ignores the model's patterns and asks for *.bin alone. The last two rows differ only in the
    // mode, which changes the title and nothing else.
    const Case cases[] = {
        {true, true, false, 3, "Select extracted system folder", {}, ""},
        {true,
         false,
         true,
         0,
         "Select original system NAND backup",
         {"*.bin"},
         "Original BootMii NAND backup (nand.bin)"},
        {true, false, false, 0, "Select original game WAD", {"*.wad", "*.bin"}, "System backup"},
        {false, false, false, 0, "Select system NAND backup", {"*.wad", "*.bin"}, "System backup"},
    };
    for (const Case &c : cases) {
        model_->system_media_flag = c.wad;
        const PickRequest r = system_media_pick_request(model_.get(), c.folder, c.backup);
        EXPECT_EQ(r.kind, c.kind) << c.title;
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.patterns, c.patterns) << c.title;
        EXPECT_EQ(r.filter_label, c.label) << c.title;
        EXPECT_TRUE(r.start_path.empty());
    }
    // A type text set by the host replaces the "System backup" label.
    model_->rom_type_text = "Game WAD (.wad)";
    model_->system_media_flag = true;
    EXPECT_EQ(system_media_pick_request(model_.get(), false, false).filter_label,
              "Game WAD (.wad)");
}

TEST_F(SystemMediaTest, KeyPickFallsBackToTheDefaults) {
    init(false);
    PickRequest r = system_media_key_pick_request(model_.get());
    EXPECT_EQ(r.title, "Console keys");
    EXPECT_EQ(r.patterns, std::vector<std::string>{"*.bin"});
    EXPECT_EQ(r.filter_label, "Console keys backup (keys.bin)");
    static const char *const keys[] = {nullptr, "*.key"};
    media_.key_patterns = keys;
    media_.key_pattern_count = 2;
    media_.key_type_text = "Common key (.key)";
    // The title follows the mode, while patterns and label come from media_. The null pattern is
    // dropped, leaving one of two.
    model_->system_media_flag = true;
    r = system_media_key_pick_request(model_.get());
    EXPECT_EQ(r.title, "Wii common key");
    EXPECT_EQ(r.patterns, std::vector<std::string>{"*.key"});
    EXPECT_EQ(r.filter_label, "Common key (.key)");
}

TEST_F(SystemMediaTest, NandStatusFallsBackWhenNullOrEmpty) {
    for (const char *status : {static_cast<const char *>(nullptr), ""}) {
        media_.status = status;
        init(false);
        const std::string text = block_text();
        EXPECT_TRUE(contains(text, "System Menu"));
        EXPECT_TRUE(contains(text, "System files have not been imported."));
        EXPECT_TRUE(contains(text, "Import NAND backup..."));
        EXPECT_TRUE(contains(text, "Import extracted folder..."));
    }
    // The %s is there on purpose: the status must be drawn as plain text. Used as a format string,
    // it would read an argument that does not exist.
    media_.status = "Imported: System Menu 4.3U (100%s)";
    init(false);
    EXPECT_TRUE(contains(block_text(), "Imported: System Menu 4.3U (100%s)"));
}

TEST_F(SystemMediaTest, NandKeysShowOnlyTheirNodeUntilOpened) {
    init(false);
    std::string text = block_text();
    EXPECT_TRUE(contains(text, "Console keys (optional)"));
    EXPECT_FALSE(contains(text, "Select keys backup..."));
    // Dear ImGui remembers that the node is open, so the frames drawn after this click still show
    // its contents.
    ASSERT_TRUE(click("Console keys"));
    text = block_text();
    EXPECT_TRUE(contains(text, "Select keys backup..."));
    EXPECT_TRUE(contains(text, "Not selected"));
}

TEST_F(SystemMediaTest, WadStateLine) {
    init(true);
    EXPECT_TRUE(contains(block_text(), "Not selected"));
    model_->has_image = true;
    model_->verdict = kVerdictAccepted;
    std::string text = block_text();
    EXPECT_TRUE(contains(text, "Ready"));
    EXPECT_TRUE(contains(text, "Game WAD"));
    EXPECT_FALSE(contains(text, "Select key file..."));  // keys live in Settings
    text = block_text(true);
    EXPECT_TRUE(contains(text, "Select key file..."));
    EXPECT_TRUE(contains(text, "Required"));
    // has_image is still true here, so an image alone is not enough for "Ready"; the verdict must
    // accept it as well.
    model_->verdict = kVerdictNoMatch;
    EXPECT_TRUE(contains(block_text(), "Not selected"));
}

TEST_F(SystemMediaTest, AWadWaitsForTheCommonKey) {
    init(true);
    system_media_key_chosen(model_.get(), nullptr);  // a cancelled pick
    // Without a key, the path is parked in system_media_pending_path and no job starts. Choosing
    // the key below stores it, starts the job with the parked path and empties the pending field,
    // so the user need not pick the WAD again.
    launcher_model_start_prepare_disc(model_.get(), "/games/title.wad");
    EXPECT_FALSE(model_->job_busy);
    EXPECT_STREQ(model_->system_media_pending_path, "/games/title.wad");
    EXPECT_TRUE(contains(block_text(), "title.wad"));
    system_media_key_chosen(model_.get(), "/keys/common.key");
    EXPECT_STREQ(g_key, "/keys/common.key");
    EXPECT_TRUE(model_->system_media_key_present);
    EXPECT_TRUE(model_->job_busy);
    launcher_model_wait_for_job(model_.get());
    ASSERT_EQ(g_prepared.size(), 1u);
    EXPECT_EQ(g_prepared[0], "/games/title.wad");
    EXPECT_STREQ(model_->system_media_pending_path, "");
}

TEST_F(SystemMediaTest, AKeyTooLongForTheBufferIsIgnored) {
    init(true);
    copy_str(model_->system_media_key_error, sizeof model_->system_media_key_error, "old");
    // 24 characters need 25 bytes with the terminator, so the path is dropped whole rather than
    // cut short; 23 characters just fit. The old error text is cleared even when the path is
    // dropped.
    const std::string exact(sizeof g_key, 'k');
    system_media_key_chosen(model_.get(), exact.c_str());
    EXPECT_STREQ(g_key, "");
    EXPECT_FALSE(model_->system_media_key_present);
    EXPECT_STREQ(model_->system_media_key_error, "");
    const std::string fits(sizeof g_key - 1, 'k');
    system_media_key_chosen(model_.get(), fits.c_str());
    EXPECT_EQ(std::string(g_key), fits);
    EXPECT_TRUE(model_->system_media_key_present);
}

std::string g_setter_seen;
TEST_F(SystemMediaTest, AHostSetterMayRefuseAKey) {
    // The setter decides: 0 with a message refuses the key, 1 accepts it. It writes g_key itself,
    // which is where key_path looks.
    media_.set_key_path = [](const char *path, char *error, size_t size) {
        g_setter_seen = path;
        if (std::strcmp(path, "/keys/bad.bin") == 0) {
            copy_str(error, size, "This is not a console key.");
            return 0;
        }
        copy_str(g_key, sizeof g_key, path);
        return 1;
    };
    init(true);
    system_media_key_chosen(model_.get(), "/keys/bad.bin");
    EXPECT_STREQ(model_->system_media_key_error, "This is not a console key.");
    EXPECT_FALSE(model_->system_media_key_present);
    std::string text = block_text(true);
    EXPECT_TRUE(contains(text, "File rejected"));
    system_media_key_chosen(model_.get(), "/keys/good.bin");
    EXPECT_TRUE(model_->system_media_key_present);
    text = block_text(true);
    EXPECT_FALSE(contains(text, "File rejected"));
    EXPECT_TRUE(contains(text, "good.bin"));
    EXPECT_TRUE(contains(text, "Ready"));
    // Clear goes through the setter with an empty path.
    ASSERT_TRUE(click("Clear", true));
    // The last value seen was "/keys/good.bin", so an empty one shows that the click reached the
    // setter.
    EXPECT_EQ(g_setter_seen, "");
}

// With no setter, the launcher must empty the host's buffer itself.
TEST_F(SystemMediaTest, ClearEmptiesTheBufferWithoutASetter) {
    init(true);
    system_media_key_chosen(model_.get(), "/keys/common.key");
    ASSERT_TRUE(model_->system_media_key_present);
    ASSERT_TRUE(click("Clear", true));
    EXPECT_STREQ(g_key, "");
    EXPECT_FALSE(model_->system_media_key_present);
}

TEST_F(SystemMediaTest, OriginalSystemDataFollowsTheHostsSwitch) {
    init(true);
    EXPECT_FALSE(contains(block_text(), "Original system data"));
    // The switch is read through its pointer at each draw, so no new init is needed. Below,
    // turning off extracted_folders hides the section although the switch is still 1.
    g_media_value = 1;
    std::string text = block_text();
    EXPECT_TRUE(contains(text, "Original system data"));
    EXPECT_TRUE(contains(text, "Import system backup..."));
    media_.extracted_folders = 0;
    EXPECT_FALSE(contains(block_text(), "Original system data"));
}

TEST_F(SystemMediaTest, ImportsNeedThePreparationCallback) {
    media_.needs_key = 0;  // a NAND backup may carry its own keys
    init(false, false);
    g_picker = BuiltinPickerState{};
    // Makes the pick open the built-in picker, whose state the test can inspect in g_picker and
    // answer without a native dialog.
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
    ASSERT_TRUE(click("Import NAND backup..."));
    // The button is drawn and clicked, but without prepare_image no picker opens.
    EXPECT_FALSE(g_picker.open);
    init(false, true);
    ASSERT_TRUE(click("Import NAND backup..."));
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select system NAND backup");
    // Answers the picker as a user would; the chosen path then goes to prepare_ok through a job,
    // hence the wait.
    builtin_picker_finish("/backups/nand.bin");
    launcher_model_wait_for_job(model_.get());
    ASSERT_EQ(g_prepared.size(), 1u);
    EXPECT_EQ(g_prepared[0], "/backups/nand.bin");
    g_picker = BuiltinPickerState{};
}

TEST_F(SystemMediaTest, PreparationFailuresShowAsImportFailed) {
    init(false);
    // Sets the message directly, without running a job; a message on a model with no image is what
    // the block reports as a failed import.
    copy_str(model_->message, sizeof model_->message, "The backup is not a NAND image.");
    EXPECT_TRUE(contains(block_text(), "Import failed"));
}

TEST_F(SystemMediaTest, TheGamePanelDrawsOnlyTheBlock) {
    init(false);
    // Goes through the whole game panel instead of the fixture's draw, to check that the panel
    // itself switches to the block and leaves out its usual "Change Game" button.
    for (int i = 0; i < 2; ++i) frame([&] { draw_game_panel(model_.get(), theme_, false); });
    const std::string text = drawn_text();
    EXPECT_TRUE(contains(text, "System Menu"));
    EXPECT_FALSE(contains(text, "Change Game"));
}

}  // namespace
