// Helpers of the launcher model's tests: temporary folders, files, and the
// configuration a Genesis build gives the launcher.
#pragma once

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"

namespace lm_test {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/tvxq_launcher_XXXXXX";
        const char *d = mkdtemp(tmpl);
        path = d ? d : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// An empty folder `name`_<pid> in the temporary folder, left behind for a
// look after a failed run (and emptied again by the next).
inline std::filesystem::path fresh_dir(const std::string &name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs a block with the working folder changed, restoring it afterwards.
struct ScopedCwd {
    std::string old;
    explicit ScopedCwd(const std::string &to) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : "/";
        if (chdir(to.c_str()) != 0) old.clear();
    }
    ~ScopedCwd() {
        if (!old.empty() && chdir(old.c_str()) != 0) std::abort();
    }
};

// Stands a folder in for the executable's, where sidecars are also looked
// up and saved; restores the previous one afterwards.
struct ScopedExeDir {
    const char *old = g_lm_exe_dir_override;
    explicit ScopedExeDir(const std::string &dir) { g_lm_exe_dir_override = dir.c_str(); }
    ~ScopedExeDir() { g_lm_exe_dir_override = old; }
};

inline void write_bytes(const std::string &path, const std::vector<uint8_t> &b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void write_text(const std::string &path, const std::string &t) {
    std::ofstream f(path, std::ios::binary);
    f << t;
}

inline std::string read_text(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline bool exists(const std::string &path) { return std::filesystem::exists(path); }

// A deterministic image of n bytes.
inline std::vector<uint8_t> image_bytes(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> b(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto &v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// The configuration this Genesis build gives the launcher, expecting the
// image `crc` of `size` bytes (size 0: no size expected).
inline RecompLauncherCConfig genesis_config(uint32_t crc, uint64_t size = 0x200000) {
    RecompLauncherCConfig c{};
    c.title = "Tovrik VXQ 77";
    c.region = "NTSC-U";
    c.console_name = "SEGA GENESIS";
    c.media_label = "ROM";
    c.player_count = 2;
    c.expected_crc32 = crc;
    c.has_expected_crc32 = 1;
    c.expected.size = size;
    c.port_types_supported = 1;
    c.pad_modes_supported = 1;
    c.rewind_supported = 1;
    return c;
}

// A PlayStation configuration listing the n discs of `discs`.
template <size_t N>
inline RecompLauncherCConfig disc_config(RecompLauncherCDisc (&discs)[N]) {
    RecompLauncherCConfig c{};
    c.console_name = "PLAYSTATION";
    c.discs = discs;
    c.disc_entry_count = static_cast<int>(N);
    return c;
}

// A model on the heap (the record is large).
struct Model {
    std::unique_ptr<LauncherModel> m = std::make_unique<LauncherModel>();
    LauncherModel *operator->() { return m.get(); }
    LauncherModel *get() { return m.get(); }
    void init(const RecompLauncherCConfig &c, const char *image = "",
              const LauncherSettings *s = nullptr) {
        static LauncherSettings s_empty{};
        launcher_model_init(m.get(), s ? s : &s_empty, &c, image);
    }
};

}  // namespace lm_test
