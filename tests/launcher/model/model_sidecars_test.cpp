// Set-up sidecars: one-line files written durably, deleted for an empty
// value, and the host told what was saved.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "launcher/model/launcher_sidecars.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

TEST(LauncherSidecars, WriteAndDelete) {
    TempDir dir;
    struct Case {
        std::string folder;
        const char *value;
        bool present;
    } cases[] = {
        {dir.path, "/games/tvxq.bin", true},
        {dir.path + "/", "/games/other.bin", true},
        {dir.path, "", false},
        {dir.path, nullptr, false},
    };
    // The cases build on each other in one folder: write, overwrite through a path with a trailing
    // slash, delete, then delete again. The last finds no file and still returns 1, so deleting is
    // repeatable.
    for (const Case &k : cases) {
        EXPECT_EQ(lm_write_sidecar_in_dir(k.folder.c_str(), "rom.cfg", k.value), 1);
        EXPECT_EQ(exists(dir.file("rom.cfg")), k.present);
        if (k.present) {
            EXPECT_EQ(read_text(dir.file("rom.cfg")), std::string(k.value) + "\n");
        }
    }
    EXPECT_EQ(lm_write_sidecar_in_dir(dir.path.c_str(), "", "x"), 0);
    // A folder path of 1100 characters is refused with 0.
    std::string deep(1100, 'a');
    EXPECT_EQ(lm_write_sidecar_in_dir(deep.c_str(), "rom.cfg", "x"), 0);
    // A folder that cannot take the file: the old file stays, nothing else
    // appears.
    testing::internal::CaptureStderr();
    EXPECT_EQ(lm_write_sidecar_in_dir((dir.path + "/missing").c_str(), "rom.cfg", "x"), 0);
    std::string said = testing::internal::GetCapturedStderr();
    // rfind with position 0 tests for a prefix. The text after the colon is the reason for the
    // failure and is left unchecked.
    EXPECT_EQ(said.rfind("[launcher] Could not save " + dir.path + "/missing/rom.cfg: ", 0), 0u)
        << said;
    int files = 0;
    for (auto &e : std::filesystem::directory_iterator(dir.path)) (void)e, ++files;
    // The last valid case removed rom.cfg, so any entry here would come from one of the refused
    // calls.
    EXPECT_EQ(files, 0);
}

TEST(LauncherSidecars, PersistTellsTheHost) {
    // Static, because lambdas without captures can still use them, and only such lambdas convert
    // to plain function pointers.
    static std::string s_image, s_bios;
    static int s_discs;
    RecompLauncherCConfig c{};
    // The host is told even with this set.
    c.sidecars_disabled = 1;
    c.uses_bios = 1;
    c.setup_saved = [](void *, const char *image, const char *bios) {
        s_image = image;
        s_bios = bios;
    };
    c.setup_discs_saved = [](void *, const char *const *, int count, const char *) {
        s_discs = count;
    };
    LauncherSettings s{};
    copy_str(s.BiosPath, sizeof s.BiosPath, "/b/scph.bin");
    Model m;
    m.init(c, "", &s);
    copy_str(m->image_path, sizeof m->image_path, "/g/game.cue");
    // Reset after init, so that the count checked below can only come from the persist call.
    s_discs = 0;
    lm_persist_setup_sidecars(m.get());
    EXPECT_EQ(s_image, "/g/game.cue");
    EXPECT_EQ(s_bios, "/b/scph.bin");
    EXPECT_EQ(s_discs, 0);

    RecompLauncherCDisc discs[] = {{1, 0, "/d/1.cue", nullptr}, {2, 0, "/d/2.cue", nullptr}};
    c.discs = discs;
    c.disc_entry_count = 2;
    c.console_name = "PLAYSTATION";
    Model set;
    set.init(c, "", &s);
    lm_persist_setup_sidecars(set.get());
    EXPECT_EQ(s_discs, 2);
}

TEST(LauncherSidecars, DiscFileListsEveryDisc) {
    TempDir dir, exe_dir;
    // Declared after the folders and so destroyed before them: the working folder is restored
    // before its directory is removed, and the override, a raw pointer into exe_dir.path, is
    // dropped while that string still exists.
    ScopedCwd cwd(dir.path);
    ScopedExeDir exe(exe_dir.path);
    // Only the second disc exists on disk. The first and third are still expected in disc.cfg, so
    // a missing file does not drop a disc from the list.
    write_text(dir.file("2.cue"), "x");
    std::string d1 = dir.file("1.cue"), d2 = dir.file("2.cue"), d3 = dir.file("3.cue");
    RecompLauncherCDisc discs[] = {
        {1, 0, d1.c_str(), nullptr}, {2, 0, d2.c_str(), nullptr}, {3, 0, d3.c_str(), nullptr}};
    RecompLauncherCConfig c = disc_config(discs);
    Model m;
    m.init(c);
    copy_str(m->disc_paths[1], sizeof m->disc_paths[1], d2.c_str());
    copy_str(m->image_path, sizeof m->image_path, d2.c_str());
    lm_persist_setup_sidecars(m.get());
    // One path per line in disc order, whichever disc is selected; rom.cfg holds the selected
    // image alone.
    EXPECT_EQ(read_text(dir.file("disc.cfg")), d1 + "\n" + d2 + "\n" + d3 + "\n");
    EXPECT_EQ(read_text(dir.file("rom.cfg")), d2 + "\n");
    EXPECT_FALSE(exists(dir.file("bios.cfg")));
    // The executable's folder gets the same files.
    EXPECT_EQ(read_text(exe_dir.file("rom.cfg")), d2 + "\n");
    EXPECT_EQ(read_text(exe_dir.file("disc.cfg")), d1 + "\n" + d2 + "\n" + d3 + "\n");
}

}  // namespace
