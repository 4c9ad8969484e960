// The game panel and its blocks: the verdict line and copied details, the
// browse label, the art height, box-art fitting, the gallery's order and
// pixel budget, the battery save row's import, clear and password record,
// the image-source rows and the DLC scan; drawn in a context without a back
// end where the text on screen is what counts.
#include "launcher/shell/game_panel/panels_game.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_cards.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

namespace fs = std::filesystem;
using drawn::contains;
using drawn::drawn_text;
using drawn::text_position;
using lm_test::Model;
using lm_test::TempDir;

// Every test starts with an image file whose CRC-32 is the one config() asks for, so choosing
// image_ gives an accepted verdict, while other bytes give a different one. The tests read the
// panel back as drawn text and click on it by label.
class GamePanelTest : public ThemedImGui<> {
protected:
    // g_boxart and g_game_visible_h are globals that outlive a test, so each test gives them known
    // values here. One test leaves the height at 200, and this assignment of 880 is what undoes
    // that.
    void SetUp() override {
        ThemedImGui::SetUp();
        image_ = dir_.file("game.bin");
        const std::vector<uint8_t> bytes = lm_test::image_bytes(0x200000, 7);
        lm_test::write_bytes(image_, bytes);
        // Taken from the very bytes written above, so the expected checksum cannot drift away from
        // what image_bytes produces.
        crc_ = base_crc32(0, bytes.data(), bytes.size());
        g_boxart = LauncherTexture{};
        g_game_visible_h = 880.0f;
    }
    void TearDown() override {
        g_boxart = LauncherTexture{};
        ThemedImGui::TearDown();
    }

    // Returned by value, so a test can change its own copy before init without touching the
    // others.
    RecompLauncherCConfig config() const { return lm_test::genesis_config(crc_); }

    // Two frames of the panel in the test window (children size one frame
    // late); the text drawn in the second.
    std::string panel_text(LauncherModel *m) {
        for (int i = 0; i < 2; ++i) frame([&] { draw_game_panel(m, theme_, true); });
        return drawn_text();
    }

    // A whole ImGui frame from NewFrame to Render, since click_at is handed this as its callable.
    // The window must lay the panel out as frame() does, because the click position is measured in
    // panel_text and used here.
    void panel_frame(LauncherModel *m) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
        draw_game_panel(m, theme_, true);
        ImGui::End();
        ImGui::Render();
    }

    // Draws the panel first so that text_position looks through fresh output; a negative x means
    // the label was not drawn, and no click is sent. True says only that the click went out, so
    // callers still check its effect.
    bool click_text(LauncherModel *m, const char *label) {
        panel_text(m);
        const ImVec2 at = text_position(label);
        if (at.x < 0) return false;
        drawn::click_at([&] { panel_frame(m); }, at);
        return true;
    }

    TempDir dir_;
    std::string image_;
    uint32_t crc_ = 0;
};

// ---- Decisions ------------------------------------------------------------------

TEST(GameVerdict, LineTextAndMarkPerVerdict) {
    struct Case {
        int verdict;
        bool chosen;
        const char *label;
        const char *text;
        bool ok;
    };
    // The verdict alone does not decide the line. Accepted without a chosen image keeps its text
    // but loses the mark, and kVerdictNone reads "not recognized" with an image and "No ROM
    // loaded" without one. An empty media label falls back to ROM.
    const Case cases[] = {
        {kVerdictAccepted, true, "ROM", "ROM verified", true},
        {kVerdictAccepted, false, "ROM", "ROM verified", false},
        {kVerdictNoReference, true, "ROM", "ROM not verified", false},
        {kVerdictOtherKnown, true, "ROM", "Wrong ROM", false},
        {kVerdictNoMatch, true, "ROM", "ROM not recognized", false},
        {kVerdictArchive, true, "ROM", "Archive, not a ROM", false},
        {kVerdictUnreadable, true, "ROM", "ROM unreadable", false},
        {kVerdictNone, true, "ROM", "ROM not recognized", false},
        {kVerdictNone, false, "ROM", "No ROM loaded", false},
        {kVerdictNone, false, "", "No ROM loaded", false},
        {kVerdictAccepted, true, "Cartridge", "Cartridge verified", true},
    };
    for (const Case &c : cases) {
        LauncherModel m{};
        m.verdict = c.verdict;
        m.has_image = c.chosen;
        m.media_label = c.label;
        char text[64];
        // Starts as the opposite of the expected value, so a game_verdict_line that left ok
        // unwritten would fail the check.
        bool ok = !c.ok;
        game_verdict_line(&m, false, text, &ok);
        EXPECT_STREQ(text, c.text) << c.verdict << " " << c.chosen;
        EXPECT_EQ(ok, c.ok) << c.verdict << " " << c.chosen;
    }
}

TEST(GameVerdict, CopiedDetailsListWhatIsKnown) {
    LauncherModel m{};
    m.title = "Tovrik VXQ 77";
    m.has_image = true;
    m.verdict = kVerdictNoMatch;
    copy_str(m.image_path, sizeof m.image_path, "/games/tvxq.bin");
    copy_str(m.crc32_text, sizeof m.crc32_text, "1234ABCD");
    copy_str(m.verdict_text, sizeof m.verdict_text, "This is not the expected ROM.");
    // No SHA-256: none of the three checksum lines, even with a CRC-32.
    EXPECT_EQ(game_copy_details(&m),
              "Tovrik VXQ 77: ROM not recognized\nFile: /games/tvxq.bin\n"
              "This is not the expected ROM.\n");
    // The CRC-32 has been in the model from the start; it is the SHA-256 that lets all the
    // checksum lines into the text.
    copy_str(m.sha256_text, sizeof m.sha256_text, "ab");
    copy_str(m.sha1_text, sizeof m.sha1_text, "cd");
    copy_str(m.matched_dump_name, sizeof m.matched_dump_name, "Other Game (E)");
    EXPECT_EQ(game_copy_details(&m),
              "Tovrik VXQ 77: ROM not recognized\nFile: /games/tvxq.bin\nSHA-256: ab\n"
              "SHA-1: cd\nCRC32: 1234ABCD\nIdentified as: Other Game (E)\n"
              "This is not the expected ROM.\n");
    // image_path is still filled in, yet the File line must read "(none)": has_image decides, not
    // the path. Likewise the SHA-1 and CRC-32 left in the model stay out once the SHA-256 is
    // empty, and a null title becomes an empty string before the colon.
    m.has_image = false;
    m.title = nullptr;
    m.verdict = kVerdictAccepted;
    m.sha256_text[0] = 0;
    m.matched_dump_name[0] = 0;
    m.verdict_text[0] = 0;
    EXPECT_EQ(game_copy_details(&m), ": ROM verified\nFile: (none)\n");
}

TEST(GameVerdict, CopiedDetailsStayWithinTheClipboardText) {
    LauncherModel m{};
    m.has_image = true;
    // Filling all but the last byte keeps the zero from LauncherModel m{} as the terminator, so
    // each field holds the longest string it can.
    std::memset(m.image_path, 'p', sizeof m.image_path - 1);
    std::memset(m.verdict_text, 'v', sizeof m.verdict_text - 1);
    copy_str(m.sha256_text, sizeof m.sha256_text, std::string(64, 'a').c_str());
    const std::string text = game_copy_details(&m);
    // 2047 characters and a terminator make 2048 bytes. The SHA-256 line follows the path, so even
    // the longest path has to leave room for it.
    EXPECT_LE(text.size(), 2047u);
    EXPECT_NE(text.find("SHA-256: "), std::string::npos);
}

// Only the presence of this function matters to the label; the cases switch between it and a null
// pointer. It returns 0 and writes neither buffer.
int no_combine(const char *, const char *, char *, size_t, char *, size_t) { return 0; }

TEST(GameBrowse, LabelAndTitleFollowTheDiscAndSbi) {
    // The third disc has number 0, so its label must come from its position instead: index 2 gives
    // "Disc 3".
    RecompLauncherCDisc discs[3] = {
        {1, 0, "a.cue", nullptr}, {2, 0, "b.cue", nullptr}, {0, 0, "c.cue", nullptr}};
    struct Case {
        const char *media;
        int count;
        int index;
        bool sbi;
        const char *label;
        const char *title;
    };
    // Index 7 with three discs is held to the last one, index 2, and reads "Disc 3". A single disc
    // gets no number. SBI support always shows in the label here, but in the title only when there
    // is one disc.
    const Case cases[] = {
        {"", 0, 0, false, "Browse For ROM", "Select ROM"},
        {"ROM", 1, 0, false, "Browse For ROM", "Select ROM"},
        {"Disc", 3, 7, false, "Browse For Disc 3", "Select Disc 3"},
        {"Disc", 3, 1, true, "Browse For Disc 2 / SBI", "Select Disc 2"},
        {"Disc", 1, 0, true, "Browse For Disc / SBI", "Select Disc / SBI"},
    };
    for (const Case &c : cases) {
        LauncherModel m{};
        m.media_label = c.media;
        m.discs = discs;
        m.disc_count = c.count;
        m.disc_index = c.index;
        m.sbi_combine = c.sbi ? no_combine : nullptr;
        char label[48], title[64];
        game_browse_label(&m, label, title);
        EXPECT_STREQ(label, c.label);
        EXPECT_STREQ(title, c.title);
    }
}

// A fixed height for any text makes the expected art heights independent of the font.
float line_per_text(const char *, void *) { return 20.0f; }

TEST(GameArt, HeightLeavesRoomForWhatFollows) {
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);  // no extra built-in row
    LauncherModel m{};
    struct Case {
        float visible;
        bool message;
        float art;
    };
    // 198 below the art, 2 x 8 window padding.
    const Case cases[] = {
        {800.0f, false, 368.0f},  // capped
        {500.0f, false, 286.0f}, {310.0f, false, 96.0f},
        {309.0f, false, 0.0f},   // under 96: no art at all
        {500.0f, true, 262.0f},  // the message's height and a spacing
    };
    for (const Case &c : cases) {
        copy_str(m.message, sizeof m.message, c.message ? "Something went wrong." : "");
        // The height left is visible - 198 - 16. For 500 that is 286, for 310 exactly the minimum
        // of 96, for 309 it is 95 and becomes 0, and 800 would give 586 but stops at 368. A
        // message takes its 20 plus a spacing of 4, so 286 falls to 262.
        EXPECT_EQ(game_art_height(&m, c.visible, 8.0f, 13.0f, 4.0f, line_per_text, nullptr), c.art)
            << c.visible;
    }
    // The environment belongs to the whole process, so a variable left set would change the layout
    // seen by later tests.
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
}

TEST(GameMsu1, CopyNameKeepsTheExtension) {
    EXPECT_EQ(msu1_copy_path("/games/Title.sfc"), "/games/Title.msu1.sfc");
    EXPECT_EQ(msu1_copy_path("/g/rom"), "/g/rom.msu1");
    // The dot in the folder name is not an extension: only the last path component is searched,
    // and a name without a dot gets the suffix at its end.
    EXPECT_EQ(msu1_copy_path("/g.d/rom"), "/g.d/rom.msu1");
    EXPECT_EQ(msu1_copy_path("C:\\g\\a.b.smc"), "C:\\g\\a.b.msu1.smc");
    // A name too long for the result gives an empty string, not a shortened path that would point
    // at some other file.
    EXPECT_EQ(msu1_copy_path(std::string(700, 'x').c_str()), "");
}

TEST(GameExtractedFolder, FindsTheOneFileOfThatName) {
    TempDir dir;
    std::string chosen, message;
    fs::create_directories(dir.file("two"));
    // This needs a file system that tells letter case apart. On one that does not, the next write
    // would land in this same file and there would be no duplicate to report.
    lm_test::write_text(dir.file("two/GAME.ISO"), "a");
    lm_test::write_text(dir.file("two/Game.iso"), "b");
    EXPECT_EQ(extracted_folder_pick(dir.file("two").c_str(), "game.iso", &chosen, &message), 1);
    EXPECT_EQ(message,
              "This folder contains more than one file named game.iso. Select the intended file "
              "directly.");
    fs::create_directories(dir.file("one"));
    lm_test::write_text(dir.file("one/GAME.ISO"), "a");
    // One file that differs only in case is accepted, and chosen gets the spelling found on disk.
    // A return of 0 means a file was picked, 1 that message says why not.
    EXPECT_EQ(extracted_folder_pick(dir.file("one").c_str(), "game.iso", &chosen, &message), 0);
    EXPECT_EQ(chosen, dir.file("one/GAME.ISO"));
    // The folder now holds three spellings, but the exact one settles the choice, so the earlier
    // ambiguity is no longer an error.
    lm_test::write_text(dir.file("two/game.iso"), "c");
    EXPECT_EQ(extracted_folder_pick(dir.file("two").c_str(), "game.iso", &chosen, &message), 0);
    EXPECT_EQ(chosen, dir.file("two") + "/game.iso");
    fs::create_directories(dir.file("none"));
    EXPECT_EQ(extracted_folder_pick(dir.file("none").c_str(), "game.iso", &chosen, &message), 1);
    EXPECT_EQ(message, "The extracted folder does not contain game.iso.");
    EXPECT_EQ(extracted_folder_pick(dir.file("missing").c_str(), "game.iso", &chosen, &message), 1);
    EXPECT_EQ(message, "The extracted folder could not be read.");
}

// ---- Battery save row --------------------------------------------------------------

TEST(SaveRowPassword, TypedDigitsOneToEightOnly) {
    struct Case {
        const char *text;
        bool ok;
    };
    // Spaces, dashes and a trailing newline are skipped; what remains must be exactly twelve
    // digits from 1 to 8. So a 9 or a 0 fails, as do eleven or thirteen digits, and so does a
    // separator such as x.
    const Case cases[] = {
        {"1234-5678-1234", true},   {" 1234 - 5678 - 8765\n", true}, {"123456781234", true},
        {"1234-5678-1239", false},  {"0234-5678-1234", false},       {"1234-5678-123", false},
        {"1234-5678-12341", false}, {"1234x5678-1234", false},       {"", false},
    };
    for (const Case &c : cases) {
        uint8_t digits[12];
        EXPECT_EQ(password_parse(c.text, digits), c.ok) << c.text;
    }
    uint8_t d[12];
    ASSERT_TRUE(password_parse("1234-5678-1234", d));
    // The digits are stored as numbers, not characters: the first is 1, not '1'.
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[11], 4);
}

TEST(SaveRowPassword, RecordGrowsTheFileAndReadsBack) {
    TempDir dir;
    const std::string path = dir.file("save.ram");
    lm_test::write_bytes(path, std::vector<uint8_t>(100, 0x55));
    uint8_t d[12];
    ASSERT_TRUE(password_parse("8765-4321-1122", d));
    // The record takes 22 bytes: an 8-byte tag, one byte of value 1, twelve digits and a check
    // byte. Written at 4000 it ends at 4022, so the 100-byte file must grow, keeping its old bytes
    // and filling the gap with zeros.
    ASSERT_TRUE(password_write_record(path.c_str(), 4000, 0, d));
    const std::string bytes = lm_test::read_text(path);
    ASSERT_EQ(bytes.size(), 4022u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[99]), 0x55);  // what was there stays
    EXPECT_EQ(bytes[100], 0);
    // The length is given because the tag's eighth byte is a zero, which a plain C string would
    // drop from the comparison.
    EXPECT_EQ(bytes.compare(4000, 8, std::string("KZVPASS\0", 8)), 0);
    EXPECT_EQ(bytes[4008], 1);
    EXPECT_EQ(bytes[4009], 8);
    // The check byte is worked out here independently, then compared with both the file and
    // password_check_byte. Each step keeps the low 8 bits of h * 33 and XORs in the next digit: 8
    // gives 8 ^ 0x9A = 146, then 146 * 33 = 4818, whose low byte 210 XOR 7 is 213.
    uint8_t h = d[0] ^ 0x9A;
    for (int i = 1; i < 12; ++i) h = static_cast<uint8_t>(h * 33) ^ d[i];
    EXPECT_EQ(static_cast<uint8_t>(bytes[4021]), h);
    EXPECT_EQ(password_check_byte(d), h);

    LauncherModel m{};
    // The model keeps a pointer into path, so path has to outlive every use of m.
    m.password_record_path = path.c_str();
    m.password_record_offset = 4000;
    launcher_model_password_reload(&m);
    EXPECT_STREQ(m.password, "8765-4321-1122");

    // A small offset in a new file: the file takes the default minimum size.
    const std::string fresh = dir.file("new.ram");
    // A negative offset is accepted too. The first record did not show the minimum, because its
    // end at 4022 already lay beyond 2048 bytes.
    ASSERT_TRUE(password_write_record(fresh.c_str(), -5, 0, d));
    EXPECT_EQ(lm_test::read_text(fresh).size(), 2048u);
}

TEST(SaveRowImport, OutcomesAndMessages) {
    TempDir dir;
    const std::string target = dir.file("game.srm");
    const std::string empty = dir.file("empty.srm");
    const std::string good = dir.file("good.srm");
    lm_test::write_bytes(empty, {});
    lm_test::write_bytes(good, std::vector<uint8_t>(8192, 3));
    lm_test::write_bytes(target, std::vector<uint8_t>(8192, 1));
    char message[256];
    // With 0 as the expected size, the refusal speaks of an empty file. The next call gives a
    // size, and the same file is then refused for its length, 0 against 8192.
    EXPECT_FALSE(battery_save_import(empty.c_str(), target.c_str(), 0, message));
    EXPECT_STREQ(message, "Save import rejected: the file is empty or unreadable.");
    EXPECT_FALSE(battery_save_import(empty.c_str(), target.c_str(), 8192, message));
    EXPECT_STREQ(message, "Save import rejected: 0 bytes; expected 8192 native save bytes.");
    EXPECT_FALSE(battery_save_import(good.c_str(), target.c_str(), 4096, message));
    EXPECT_STREQ(message, "Save import rejected: 8192 bytes; expected 4096 native save bytes.");
    // Importing the save onto itself is refused by its own check, before anything is written or a
    // backup is made.
    EXPECT_FALSE(battery_save_import(target.c_str(), target.c_str(), 0, message));
    EXPECT_STREQ(message, "That file is already the current save.");
    // After four refusals the save must still hold its original bytes; a failed import may not
    // touch the target.
    EXPECT_EQ(lm_test::read_text(target), std::string(8192, '\1'));
    EXPECT_TRUE(battery_save_import(good.c_str(), target.c_str(), 8192, message));
    EXPECT_STREQ(message, "Imported 8192 native save bytes.");
    EXPECT_EQ(lm_test::read_text(target), std::string(8192, '\3'));
    // The replaced save survives as the backup, so an import can be undone by hand.
    EXPECT_EQ(lm_test::read_text(target + ".bak"), std::string(8192, '\1'));
}

TEST(SaveRowClear, LeavesOneBackupAndNoSave) {
    TempDir dir;
    const std::string target = dir.file("game.srm");
    lm_test::write_text(target, "battery");
    EXPECT_EQ(battery_save_size(target.c_str()), 7);
    // Clearing moves the save aside under the .bak name. battery_save_size then tells a missing
    // file, -1, from one that has a length.
    EXPECT_TRUE(battery_save_clear(target.c_str()));
    EXPECT_FALSE(lm_test::exists(target));
    EXPECT_EQ(lm_test::read_text(target + ".bak"), "battery");
    EXPECT_EQ(battery_save_size(target.c_str()), -1);
    // This second call must also leave the existing backup alone, otherwise a repeated clear would
    // lose the only copy.
    EXPECT_FALSE(battery_save_clear(target.c_str()));  // nothing to move aside
    EXPECT_EQ(lm_test::read_text(target + ".bak"), "battery");
    // Counting the files catches leftovers that the checks by name would miss, such as a temporary
    // file or a second backup.
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// ---- Art ------------------------------------------------------------------------------

TEST(GameBoxArt, FitKeepsTheAspect) {
    struct Case {
        LauncherTexture t;
        float max_h, width;
        float w, h;
    };
    // Pictures are scaled by the smaller of the two ratios: 600 x 300 in a width of 200 has
    // 200/600 against 368/300, giving 200 x 100. Small ones are enlarged, as 256 to 300. Without
    // pixels the box is 216 wide at height 300, and a narrower column cuts the width to 150 while
    // the height stays.
    const Case cases[] = {
        {{1, 600, 300}, 368.0f, 200.0f, 200.0f, 100.0f},
        {{1, 300, 600}, 200.0f, 400.0f, 100.0f, 200.0f},
        {{1, 256, 256}, 300.0f, 360.0f, 300.0f, 300.0f},
        {{0, 0, 0}, 300.0f, 360.0f, 216.0f, 300.0f},  // the drawn cartridge
        {{0, 0, 0}, 300.0f, 150.0f, 150.0f, 300.0f},
        {{5, 0, 0}, 300.0f, 150.0f, 150.0f, 300.0f},  // a texture without pixels
    };
    for (const Case &c : cases) {
        const ImVec2 s = hero_boxart_size(c.t, c.max_h, c.width);
        EXPECT_FLOAT_EQ(s.x, c.w);
        EXPECT_FLOAT_EQ(s.y, c.h);
    }
}

TEST(GameGallery, PixelBudgetKeepsWhatFitsInOrder) {
    // Two pictures of 4096 x 4096 come to 33,554,432 pixels and fit, but not even the 4096 pixels
    // of the last one fit after them.
    const std::vector<bool> keep =
        gallery_budget_keep({{4096, 4096}, {4096, 4096}, {1000, 1000}, {4096, 1}});
    EXPECT_EQ(keep, (std::vector<bool>{true, true, false, false}));
    // A picture that is too large is passed over without ending the search: 25 million fits, 16
    // million more would make 41 million and is dropped, then 4 million brings the total to 29
    // million and is kept.
    const std::vector<bool> second =
        gallery_budget_keep({{5000, 5000}, {4000, 4000}, {2000, 2000}});
    EXPECT_EQ(second, (std::vector<bool>{true, false, true}));
}

std::vector<std::string> g_loaded;
// Records the name before taking the count as the id, so ids start at 1 and differ from the 0 of
// an empty texture. The file is never opened, which is why the gallery test can write "x" as every
// picture.
LauncherTexture fake_load(const char *path) {
    g_loaded.push_back(fs::path(path).filename().string());
    return LauncherTexture{static_cast<uint32_t>(g_loaded.size()), 100, 100};
}

TEST(GameGallery, RebuildOrdersByKindAndFollowsTheSerial) {
    TempDir dir;
    fs::create_directories(dir.file("SLUS-00001"));
    // Written in an order unlike the expected one, so the result has to come from sorting by kind:
    // front, back, disc, then the rest. Extensions match in either case, and the text file is left
    // out.
    for (const char *name : {"extra.png", "disc.tga", "back.jpg", "FrontCover.PNG", "notes.txt"})
        lm_test::write_text(dir.file(std::string("SLUS-00001/") + name), "x");
    LauncherModel m{};
    m.artwork_dir = dir.path.c_str();
    copy_str(m.disc_verify.serial, sizeof m.disc_verify.serial, "SLUS-00001");
    // The gallery remembers the last serial in its key, so a leftover key equal to this serial
    // would skip the scan under test.
    g_artwork = ArtworkGallery{};
    g_loaded.clear();
    gallery_rebuild(&m, fake_load);
    EXPECT_EQ(g_loaded,
              (std::vector<std::string>{"FrontCover.PNG", "back.jpg", "disc.tga", "extra.png"}));
    EXPECT_EQ(g_artwork.textures.size(), 4u);
    // The same serial again: nothing is scanned or loaded anew.
    gallery_rebuild(&m, fake_load);
    EXPECT_EQ(g_loaded.size(), 4u);
    // A serial that is not a plain name scans nothing.
    copy_str(m.disc_verify.serial, sizeof m.disc_verify.serial, "../SLUS");
    g_artwork.textures.clear();  // fake ids: nothing to delete
    gallery_rebuild(&m, fake_load);
    // "../SLUS" would lead out of artwork_dir, so no paths are gathered, yet the key still takes
    // the new serial.
    EXPECT_TRUE(g_artwork.paths.empty());
    EXPECT_EQ(g_artwork.key, "../SLUS");
    g_artwork = ArtworkGallery{};
}

// ---- Image sources ------------------------------------------------------------------

TEST(GameSources, ArtHeightNeedsRoom) {
    struct Case {
        float visible;
        bool import_shown, save_primary, builtin;
        float note;
        float art;
    };
    // Each height is written as the fixed part plus the room left for art. The fixed part is 298
    // with the import row, 210 without it and 300 when save_primary is set; builtin adds 70, and a
    // note its own height. The least art is 64 with the import row and 96 without it, and 400 of
    // room is capped at 320.
    const Case cases[] = {
        {298.0f + 63.0f, true, false, false, 0.0f, 0.0f},
        {298.0f + 64.0f, true, false, false, 0.0f, 64.0f},
        {210.0f + 95.0f, false, false, false, 0.0f, 0.0f},
        {210.0f + 96.0f, false, false, false, 0.0f, 96.0f},
        {300.0f + 70.0f + 16.0f + 400.0f, false, true, true, 16.0f, 320.0f},
        {300.0f + 200.0f, false, true, false, 0.0f, 200.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            rom_source_art_height(c.visible, c.import_shown, c.save_primary, c.builtin, c.note),
            c.art)
            << c.visible;
}

// Plays the host's side of the C callbacks. The lambdas capture nothing so that they convert to
// function pointers, and they reach the object through ops.user. That pointer is set to this, so a
// copied or moved object would still work on the original.
struct FakeSources {
    int count = 3;
    bool second_fails = true;
    // Only indexes 0 to 2 are backed by storage, so a test that raises count above 3 relies on the
    // panel turning the list down.
    std::string paths[3];
    RecompLauncherCRomSourceOps ops{};
    FakeSources() {
        ops.user = this;
        ops.count = [](void *u) { return static_cast<FakeSources *>(u)->count; };
        ops.get = [](void *u, int i, RecompLauncherCRomSource *out) {
            auto *self = static_cast<FakeSources *>(u);
            // A 0 here reports that the record could not be read; the panel then shows that image
            // as not supported.
            if (i == 1 && self->second_fails) return 0;
            // The empty label for the first image makes the panel supply its own text, "Game
            // image".
            std::snprintf(out->label, sizeof out->label, "%s", i == 0 ? "" : "Companion");
            std::snprintf(out->path, sizeof out->path, "%s", self->paths[i].c_str());
            out->status = self->paths[i].empty() ? 0 : 1;
            out->required = 1;
            return 1;
        };
        ops.set = [](void *u, int i, const char *path) {
            static_cast<FakeSources *>(u)->paths[i] = path;
            return 1;
        };
    }
};

TEST_F(GamePanelTest, SourceRowsListTheImagesAndTheirState) {
    // Declared before the model, so it is destroyed after it; the configuration only points at
    // fake.ops.
    FakeSources fake;
    Model m;
    RecompLauncherCConfig c = config();
    c.rom_source_ops = &fake.ops;
    m.init(c, "");
    // None and too many are treated alike: with 0 or 9 images the panel shows one message in place
    // of the rows.
    fake.count = 0;
    EXPECT_TRUE(contains(panel_text(m.get()), "The required game images could not be listed."));
    fake.count = 9;
    EXPECT_TRUE(contains(panel_text(m.get()), "The required game images could not be listed."));
    fake.count = 3;
    // Drawing corrects the selection in the model itself: 5 is pulled back to the last index, 2,
    // and further down -3 becomes 0. The record at index 1 fails and has no label, so it is listed
    // by position as "Game 2".
    m->rom_source_index = 5;
    std::string text = panel_text(m.get());
    EXPECT_EQ(m->rom_source_index, 2);
    EXPECT_TRUE(contains(text, "Game image"));
    EXPECT_TRUE(contains(text, "Game 2"));
    EXPECT_TRUE(contains(text, "Choose this game image"));
    EXPECT_TRUE(contains(text, "No file selected"));
    EXPECT_TRUE(contains(text, "Select every required game image to enable Play."));
    m->rom_source_index = 1;
    text = panel_text(m.get());
    EXPECT_TRUE(contains(text, "This game image is not supported"));
    m->rom_source_index = -3;
    panel_text(m.get());
    EXPECT_EQ(m->rom_source_index, 0);
}

// The pickers take the file patterns the host gives with each record: a
// companion image's own, and the save file's of its import.
TEST_F(GamePanelTest, SourcePickersTakeTheHostsPatterns) {
    // Static because the callbacks hand out pointers to these arrays, and lambdas without captures
    // can still name them.
    static const char *const kCompanion[] = {"*.cmp", "*.bin"};
    // The null in the middle is counted in pattern_count but must be skipped, so three entries
    // give two patterns in the picker.
    static const char *const kSaves[] = {"*.sav", nullptr, "*.dat"};
    FakeSources fake;
    fake.second_fails = false;
    RecompLauncherCSaveImportOps imports{};
    imports.user = &fake;
    imports.get = [](void *, int, RecompLauncherCSaveImport *out) {
        out->offered = 1;
        copy_str(out->file, sizeof out->file, "/saves/now.sav");
        out->patterns = kSaves;
        out->pattern_count = 3;
        out->filter_label = "Console saves";
        return 1;
    };
    imports.import_file = [](void *, int, const char *) { return 1; };
    imports.import_slot = [](void *, int, int) { return 1; };
    Model m;
    RecompLauncherCConfig c = config();
    c.rom_source_ops = &fake.ops;
    c.save_import_ops = &imports;
    m.init(c, "");
    struct Patterns {
        static void fill(RecompLauncherCRomSource *out) {
            out->patterns = kCompanion;
            out->pattern_count = 2;
            out->filter_label = "Companion disc";
        }
    };
    // Replaced after init, so the test counts on the model reaching the callbacks through the
    // pointer to fake.ops. Only the second record is given patterns of its own.
    fake.ops.get = [](void *u, int i, RecompLauncherCRomSource *out) {
        auto *self = static_cast<FakeSources *>(u);
        std::snprintf(out->label, sizeof out->label, "%s", i == 0 ? "" : "Companion");
        std::snprintf(out->path, sizeof out->path, "%s", self->paths[i].c_str());
        if (i == 1) Patterns::fill(out);
        return 1;
    };
    g_picker = BuiltinPickerState{};
    request_rom_source_picker(m.get(), 1, true);
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select Companion");
    EXPECT_EQ(g_picker.patterns, (std::vector<std::string>{"*.cmp", "*.bin"}));
    EXPECT_NE(g_picker.filter_text.find("Companion disc"), std::string::npos)
        << g_picker.filter_text;
    // Cleared between the two requests; otherwise the first one's open flag would make the next
    // check pass by itself.
    g_picker = BuiltinPickerState{};
    request_save_import_picker(m.get(), 1, true);
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Choose a native save");
    EXPECT_EQ(g_picker.patterns, (std::vector<std::string>{"*.sav", "*.dat"}));
    EXPECT_NE(g_picker.filter_text.find("Console saves"), std::string::npos)
        << g_picker.filter_text;
    // The chosen file becomes the pending import and the panel brings the
    // import block into view once.
    ASSERT_TRUE(g_picker.on_pick);
    g_picker.on_pick("/saves/old.sav");
    EXPECT_EQ(m->save_import_request, 1);
    EXPECT_STREQ(m->save_import_file, "/saves/old.sav");
    EXPECT_TRUE(m->save_import_scroll);
    // The picker is global and its on_pick changes m, so it is emptied before m goes out of scope.
    g_picker = BuiltinPickerState{};
}

// ---- Disc selector and DLC ------------------------------------------------------------

TEST(GameDiscs, LabelsNumberTheDiscs) {
    // A disc numbered 0 is labelled by its position, the others by their own number, so index 2
    // reads "Disc 7". A null and an empty label count the same, and an index past the end gives an
    // empty string.
    RecompLauncherCDisc discs[3] = {{0, 0, "a", nullptr}, {2, 0, "b", ""}, {7, 0, "c", nullptr}};
    LauncherModel m{};
    m.discs = discs;
    m.disc_count = 3;
    EXPECT_STREQ(disc_label(&m, 0), "Disc 1");
    EXPECT_STREQ(disc_label(&m, 1), "Disc 2");
    EXPECT_STREQ(disc_label(&m, 2), "Disc 7");
    EXPECT_STREQ(disc_label(&m, 3), "");
    discs[2].label = "Bonus";
    EXPECT_STREQ(disc_label(&m, 2), "Bonus");
}

TEST(GameDlc, ScanExpandsFoldersSortedOnce) {
    TempDir dir;
    fs::create_directories(dir.file("packs"));
    fs::create_directories(dir.file("empty"));
    lm_test::write_text(dir.file("packs/b.pkg"), "b");
    lm_test::write_text(dir.file("packs/A.PKG"), "a");
    lm_test::write_text(dir.file("packs/notes.txt"), "n");
    lm_test::write_text(dir.file("loose.bin"), "l");
    const std::vector<std::string> pkg = {"*.pkg"};
    std::vector<std::string> out;
    // A folder is expanded to the files that match the pattern in either letter case, so A.PKG is
    // found and notes.txt is not.
    ASSERT_TRUE(dlc_scan({dir.file("packs")}, pkg, &out));
    EXPECT_EQ(out, (std::vector<std::string>{dir.file("packs") + "/A.PKG",
                                             dir.file("packs") + "/b.pkg"}));
    // A file named directly is taken even if it does not match the pattern, as loose.bin shows.
    // b.pkg arrives both through its folder and by name but is listed once, and the sorting covers
    // the whole list.
    ASSERT_TRUE(
        dlc_scan({dir.file("packs"), dir.file("packs/b.pkg"), dir.file("loose.bin")}, pkg, &out));
    EXPECT_EQ(out, (std::vector<std::string>{dir.file("loose.bin"), dir.file("packs") + "/A.PKG",
                                             dir.file("packs") + "/b.pkg"}));
    // An empty folder is a successful scan with no results, and the entries from the previous call
    // must be gone. A path that does not exist is a failure, even though its name matches the
    // pattern.
    ASSERT_TRUE(dlc_scan({dir.file("empty")}, pkg, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(dlc_scan({dir.file("missing.pkg")}, pkg, &out));

    LauncherModel m{};
    // For the user an empty scan is a failure as well, but the status text keeps it apart from a
    // folder that could not be read.
    dlc_pick_done(&m, pkg, {dir.file("empty")});
    EXPECT_TRUE(m.dlc_failed);
    EXPECT_STREQ(m.dlc_status, "No DLC files found");
    dlc_pick_done(&m, pkg, {dir.file("missing.pkg")});
    EXPECT_STREQ(m.dlc_status, "Folder could not be read");
}

// ---- Saves panel: plain memory cards ------------------------------------------------------

TEST(MemoryCards, UsedBlocksAndNames) {
    // Each set bit is one used block: 37 is 32 + 4 + 1, so three, and 9 is 8 + 1, so two.
    EXPECT_EQ(memcard_used_count(37), 3);
    EXPECT_EQ(memcard_used_count(9), 2);
    EXPECT_EQ(memcard_used_count(0x8000), 0);  // bit 15 never counts
    char name[40];
    // A path that ends in a separator has no file name, so the name is made from the slot index
    // plus one, as it is for an empty path.
    memcard_display_name("/cards/", 0, name);
    EXPECT_STREQ(name, "Memory Card 1");
    memcard_display_name("", 1, name);
    EXPECT_STREQ(name, "Memory Card 2");
    memcard_display_name("C:\\cards\\slot.mcd", 0, name);
    EXPECT_STREQ(name, "slot.mcd");
    const std::string long_name(60, 'n');
    memcard_display_name(("/c/" + long_name).c_str(), 0, name);
    // The 40-byte buffer holds 39 characters and the terminator; a longer name is cut, not
    // refused.
    EXPECT_EQ(std::string(name), long_name.substr(0, 39));
}

TEST(MemoryCards, BlankCardImage) {
    const std::vector<uint8_t> img = memcard_blank_image();
    ASSERT_EQ(img.size(), 131072u);
    EXPECT_EQ(img[0], 'M');
    EXPECT_EQ(img[1], 'C');
    // The last byte of a 128-byte frame is the XOR of the 127 before it. With only 'M' and 'C' set
    // that is 0x4D ^ 0x43 = 0x0E.
    EXPECT_EQ(img[127], 0x0E);
    // Frame 63, the last of the first 64, is a full copy of frame 0.
    EXPECT_EQ(std::memcmp(img.data(), img.data() + 63 * 128, 128), 0);
    for (int f = 0; f < 64; ++f) {
        uint8_t x = 0;
        for (int i = 0; i < 127; ++i) x ^= img[static_cast<size_t>(f * 128 + i)];
        EXPECT_EQ(img[static_cast<size_t>(f * 128 + 127)], x) << f;
    }
    EXPECT_EQ(img[128], 0xA0);
    EXPECT_EQ(img[128 + 127], 0xA0);
    // Frame 16 starts with 0xFF, yet its check byte is 0, so the other bytes of the frame have to
    // cancel it out.
    EXPECT_EQ(img[16 * 128], 0xFF);
    EXPECT_EQ(img[16 * 128 + 127], 0x00);
    // The 64 frames end at 64 * 128 = 8192; this byte and the last one of the image show the fill
    // that follows them.
    EXPECT_EQ(img[8192], 0xFF);
    EXPECT_EQ(img[131071], 0xFF);
}

TEST(MemoryCards, NewNeverReplacesAFile) {
    TempDir dir;
    const std::string path = dir.file("card.mcd");
    EXPECT_EQ(memcard_create_blank(path.c_str()), 0);
    EXPECT_EQ(lm_test::read_text(path).size(), 131072u);
    // Different content and length, so an overwrite would show at once. The function returns 1
    // when it creates nothing, whether the file exists or the folder for it does not.
    lm_test::write_text(path, "mine");
    EXPECT_EQ(memcard_create_blank(path.c_str()), 1);
    EXPECT_EQ(lm_test::read_text(path), "mine");
    EXPECT_EQ(memcard_create_blank(dir.file("no/such/folder.mcd").c_str()), 1);
}

// ---- The panel as the Genesis build draws it ---------------------------------------------

TEST_F(GamePanelTest, GenesisPanelShowsVerdictTableAndBrowse) {
    Model m;
    m.init(config(), "");
    std::string text = panel_text(m.get());
    EXPECT_TRUE(contains(text, "No ROM loaded"));
    EXPECT_TRUE(contains(text, "Region"));
    EXPECT_TRUE(contains(text, "File"));
    EXPECT_TRUE(contains(text, "Browse For ROM"));
    EXPECT_FALSE(contains(text, "Copy details"));
    EXPECT_FALSE(contains(text, "Disc"));
    // The text must be drawn again after this, since the string above still holds what the panel
    // showed before the image was chosen.
    launcher_model_set_rom(m.get(), image_.c_str());
    text = panel_text(m.get());
    EXPECT_TRUE(contains(text, "ROM verified"));
    EXPECT_TRUE(contains(text, "game.bin"));
    EXPECT_FALSE(contains(text, "Save"));  // no battery row in this build
}

// The preparation status stays in view while its job runs, and the MSU-1
// offer asks the host's own question when the configuration gives one.
TEST_F(GamePanelTest, PreparationStatusWhileBusyAndTheConfiguredMsu1Prompt) {
    RecompLauncherCConfig c = config();
    c.msu1_supported = 1;
    c.msu1_patch_path = "patch.ips";
    c.msu1_prompt = "Play with the orchestral soundtrack?";
    Model m;
    m.init(c, "");
    launcher_model_set_rom(m.get(), image_.c_str());
    ASSERT_TRUE(m->msu1_patch_offered);
    std::string text = panel_text(m.get());
    EXPECT_TRUE(contains(text, "MSU-1 patch available"));
    EXPECT_TRUE(contains(text, "Play with the orchestral soundtrack?"));
    EXPECT_FALSE(contains(text, "An MSU-1 patch exists"));
    // No job runs in this test. The fields that would describe one are set by hand, so the status
    // is shown to depend on the model alone and to stay after busy turns false.
    m->prepare_on_select = true;
    copy_str(m->job_detail, sizeof m->job_detail, "Checking your files");
    for (const bool busy : {true, false}) {
        m->job_busy = busy;
        EXPECT_TRUE(contains(panel_text(m.get()), "Checking your files")) << busy;
    }
    m->job_busy = false;
}

TEST_F(GamePanelTest, CopyDetailsPutsTheChecksumsOnTheClipboard) {
    // Static because the clipboard hook is a plain function pointer, so its lambda cannot capture
    // a local.
    static std::string s_clipboard;
    ImGuiIO &io = ImGui::GetIO();
    io.SetClipboardTextFn = [](void *, const char *text) { s_clipboard = text; };
    const std::string other = dir_.file("other.bin");
    // Same length as the expected image but made from another seed, so the content alone causes
    // the different verdict.
    lm_test::write_bytes(other, lm_test::image_bytes(0x200000, 9));
    Model m;
    m.init(config(), other.c_str());
    ASSERT_NE(m->verdict, kVerdictAccepted);
    ASSERT_TRUE(m->verdict_text[0]);
    const std::string shown = panel_text(m.get());
    // The descenders of the small button's label touch its clip edge, so the
    // label is found by its first letters.
    ASSERT_TRUE(click_text(m.get(), "Co")) << shown;
    EXPECT_NE(s_clipboard.find("File: " + other), std::string::npos);
    EXPECT_NE(s_clipboard.find("SHA-256: "), std::string::npos);
    EXPECT_NE(s_clipboard.find("CRC32: "), std::string::npos);
    io.SetClipboardTextFn = nullptr;
}

TEST_F(GamePanelTest, NoArtWhenTheColumnIsTooShort) {
    Model m;
    m.init(config(), image_.c_str());
    // By the figures of the art height test, 880 leaves more than the cap of 368, while 200 is
    // less than the 214 that other rows and padding take, so no art is drawn.
    g_game_visible_h = 880.0f;
    panel_text(m.get());
    const float with_art = text_position("ROM verified").y;
    g_game_visible_h = 200.0f;
    panel_text(m.get());
    const float without = text_position("ROM verified").y;
    // Without art the verdict line moves up by at least the smallest art height, 96.
    EXPECT_GT(with_art, without + 96.0f);
}

TEST_F(GamePanelTest, BatterySaveRowShowsAndClearsTheSave) {
    // Outlives the model, which is given a pointer to its characters through save_path.
    const std::string save = dir_.file("tvxq.srm");
    lm_test::write_text(save, "sram");
    RecompLauncherCConfig c = config();
    c.save_path = save.c_str();
    Model m;
    m.init(c, image_.c_str());
    std::string text = panel_text(m.get());
    EXPECT_TRUE(contains(text, "tvxq.srm"));
    EXPECT_TRUE(contains(text, "Import"));
    ASSERT_TRUE(click_text(m.get(), "Clear"));
    EXPECT_FALSE(lm_test::exists(save));
    EXPECT_TRUE(lm_test::exists(save + ".bak"));
    // The row has to notice that the file is gone on the next draw, without the model being set up
    // again.
    EXPECT_TRUE(contains(panel_text(m.get()), "no save yet"));
}

TEST_F(GamePanelTest, VerdictBlockWithoutAnImageMarksNothing) {
    RecompLauncherCConfig c = config();
    c.console_name = "PlayStation";
    c.media_label = "Disc";
    c.netplay_start = 1;
    Model m;
    m.init(c, "");
    // Netplay is switched on in the model as well, so the extra disc rows are asked for while
    // there is no image to check them against. They must appear without a mark in either
    // direction.
    m->cap_netplay = true;
    // Draws the verdict block by itself, in two frames as panel_text does, so text from the rest
    // of the panel cannot satisfy or break the checks.
    for (int i = 0; i < 2; ++i)
        frame([&] { draw_verdict_block(m.get(), theme_, 400.0f, false, true); });
    const std::string text = drawn_text();
    EXPECT_TRUE(contains(text, "No disc selected"));
    EXPECT_TRUE(contains(text, "Serial"));
    EXPECT_TRUE(contains(text, "ISO header"));
    EXPECT_TRUE(contains(text, "SBI File"));
    EXPECT_FALSE(contains(text, "OK"));
    EXPECT_FALSE(contains(text, "Mismatch"));
    EXPECT_FALSE(contains(text, "Tracks"));
}

}  // namespace
