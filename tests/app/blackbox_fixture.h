// The black-box fixture: the real executable run headless on a synthetic
// image, with a data folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "tests/support/synthetic_rom.h"

#ifndef TVXQ77_EXE
#error "TVXQ77_EXE must name the tvxq77 executable"
#endif

namespace app_test {

struct Result {
    int status;
    std::string out, err;
};

class Blackbox : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.file("data");
        std::filesystem::create_directory(data);
        good = dir.file("good.bin");
        tvxq_test::SyntheticRom rom;
        rom.put_string(0x100, "SEGA GENESIS");
        rom.match_build_identity();
        ASSERT_TRUE(rom.write_file(good));
    }
    // env: "NAME=value" entries; GENESIS_USER_DIR defaults to the data folder.
    Result run(const std::vector<std::string> &args, std::vector<std::string> env = {},
               bool user_dir = true) {
        std::string work = dir.file("work");
        std::filesystem::create_directories(work);
        std::string cmd = "cd " + work +
                          " && env -u GENESIS_NO_LAUNCHER -u GENESIS_NONINTERACTIVE -u VKT_SCRIPT "
                          "-u VKT_TEST_HIDDEN "
                          "-u GENESIS_USER_DIR -u GENESIS_EVIDENCE_FRESH SDL_VIDEODRIVER=dummy "
                          "SDL_AUDIODRIVER=dummy ";
        if (user_dir) cmd += "GENESIS_USER_DIR=" + data + " ";
        for (auto &e : env) cmd += "'" + e + "' ";
        // A run that hangs (a FIFO opened blocking, say) ends as status 124
        // and fails its test instead of blocking the suite.
        cmd += "/usr/bin/timeout -k 5 60 ";
        cmd += TVXQ77_EXE;
        for (auto &a : args) cmd += " '" + a + "'";
        std::string out = dir.file("out.txt"), err = dir.file("err.txt");
        cmd += " >" + out + " 2>" + err + " </dev/null";
        int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = app_test::read_text(out);
        r.err = app_test::read_text(err);
        return r;
    }
    // In a child forked to become the program: the environment of a
    // headless run with the data folder as its user folder.
    void headless_child_environment() const {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("GENESIS_USER_DIR", data.c_str(), 1);
    }
    app_test::TempDir dir;
    std::string data, good;
};

}  // namespace app_test
