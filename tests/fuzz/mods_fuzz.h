// Shared by the mod runtime's fuzz targets: a property check that ends the
// run with a message, and a private scratch folder for extraction.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace modfuzz {

[[noreturn]] inline void fail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// A folder of this process's own, removed at exit; in memory where the
// machine has /dev/shm, since extraction syncs every file.
inline const std::filesystem::path &scratch() {
    static const std::filesystem::path dir = [] {
        const char *base = std::getenv("TVXQ77_FUZZ_SCRATCH");
        if (!base || !*base) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/tvxq_modfuzz_XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        static char made[256];
        std::snprintf(made, sizeof made, "%s", tmpl.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

}  // namespace modfuzz

#define MODFUZZ_CHECK(cond)                                        \
    do {                                                           \
        if (!(cond)) modfuzz::fail(#cond, __FILE__, __LINE__);     \
    } while (0)
