// An install killed with SIGKILL at any moment leaves the catalog with the
// old package and either no new version or the complete new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/mods/mod_fixture.h"

using namespace modtest;

namespace {

// Builds 64 files of 48 KiB, about 3 MiB in all, so that copying takes a while. Names and sizes
// don't depend on fill, so old and new payloads differ only in content. Each 97th byte varies with
// the file index: offset 97 holds 97 in file 0 and 98 in file 1, which exposes swapped files.
std::vector<ZipItem> payload(char fill) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 64; ++i) {
        std::string data(48 * 1024, fill);
        for (size_t k = 0; k < data.size(); k += 97) data[k] = char(i + k);
        items.push_back({"data/file" + std::to_string(i) + ".bin", data});
    }
    return items;
}

// True when folder holds exactly the manifest and the items.
bool complete(const fs::path &folder, const std::string &manifest_text,
              const std::vector<ZipItem> &items) {
    if (read_file(folder / "manifest.toml") != manifest_text) return false;
    size_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) ++files;
    // The extra one is the manifest. The count catches stray files, and the loop below catches
    // missing or altered ones.
    if (files != items.size() + 1) return false;
    for (const ZipItem &it : items)
        if (read_file(folder / it.name) != it.data) return false;
    return true;
}

TEST(ModInstallKill, LeavesOldOrNewNeverAMix) {
    ModFolder m;
    const std::string old_manifest = manifest("hud", "1.0.0", feature("main"), m.rom_hex);
    const std::string new_manifest = manifest("hud", "2.0.0", feature("main"), m.rom_hex);
    const auto old_items = payload('o'), new_items = payload('n');
    fs::path old_archive = m.archive("old.rmod", old_manifest, old_items);
    fs::path new_archive = m.archive("new.rmod", new_manifest, new_items);
    {
        // The inner scope ends this handle before the first fork, so no child inherits it.
        Handle h;
        ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
        ASSERT_EQ(rmod_install(h, old_archive.c_str()), 1) << rmod_error(h);
    }
    const fs::path old_dir = m.root / "packages/hud/1.0.0", new_dir = m.root / "packages/hud/2.0.0";
    int published = 0, absent = 0;
    for (int round = 0; round < 24; ++round) {
        // The child writes a byte once its context is set up, so the delay before the kill is
        // measured from about the start of the install.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rmod_context h = rmod_create();
            rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str());
            char byte = 1;
            if (write(go[1], &byte, 1) != 1) _exit(2);
            rmod_install(h, new_archive.c_str());
            // _exit skips the exit handlers and stdio buffers copied from the parent test process.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        close(go[1]);
        char byte;
        ASSERT_EQ(read(go[0], &byte, 1), 1);
        close(go[0]);
        // Kill points spread from before the first write to after the rename.
        usleep(useconds_t(round * round * 150));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting reaps the child, so it can't still be writing when the folders are compared. A
        // child that had already finished is handled the same way.
        waitpid(child, &status, 0);

        ASSERT_TRUE(complete(old_dir, old_manifest, old_items)) << round;
        if (fs::exists(new_dir)) {
            ASSERT_TRUE(complete(new_dir, new_manifest, new_items)) << round;
            ++published;
            // Removed so that the next round again starts with only 1.0.0 published.
            fs::remove_all(new_dir);
        } else {
            ++absent;
        }
        // The catalog opens whatever was left in the staging area.
        Handle h;
        ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1)
            << rmod_error(h);
    }
    EXPECT_EQ(published + absent, 24);
}

}  // namespace
