// Shared helpers of the input tests: a scratch folder per test and whole-file
// reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/consoles/pad_binds.h"
#include "input/binds/gen_binds.h"
#include "input/binds/input_file.h"
#include "input/binds/launcher_binds_model.h"

namespace input_test {

// A path that cannot be opened gives the text "<missing>", so a test can tell an absent file from
// an empty one. Binary mode keeps any "\r" in the result.
inline std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<missing>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void spit(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

inline bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Every store forgotten, paths pointed into a fresh folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the X's in place, so the template has to be a writable array and not a
        // pointer to a string literal.
        char tmpl[] = "/tmp/tvxq_input_XXXXXX";
        dir_ = mkdtemp(tmpl);
        gen_binds_forget();
        psx_binds_forget();
        nes_binds_forget();
        gb_binds_forget();
        n64_store_forget();
        generic_binds_forget();
        vui_pad_binds_forget_all();
        g_input_file_fail_writes = 0;
        g_launcher_keybinds_path = nullptr;
        config_ = path("config.ini");
        // The global holds a bare pointer into config_, which is a member so that the text lives
        // through the whole test body.
        g_launcher_config_path = config_.c_str();
    }
    void TearDown() override {
        // Cleared while the strings behind the pointers still exist.
        g_launcher_keybinds_path = nullptr;
        g_launcher_config_path = nullptr;
        g_input_file_fail_writes = 0;
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!system(cmd.c_str());
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // Sets the path without creating the file. bindings_ must not be changed elsewhere afterwards,
    // as the global points into it.
    void use_bindings(const std::string &name) {
        bindings_ = path(name);
        g_launcher_keybinds_path = bindings_.c_str();
    }
    std::string dir_;
    std::string bindings_;
    std::string config_;
};

}  // namespace input_test
