// Shared by the fuzz targets: a private scratch folder, whole-file writes and
// reads, and a check that ends the run with a message when a property fails.
#pragma once

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process's own, made on first use and removed at exit; under
// TVXQ77_FUZZ_SCRATCH when set, else in memory where the machine has /dev/shm,
// since the stores sync every write.
inline const std::string &scratch() {
    static const std::string dir = [] {
        const char *base = std::getenv("TVXQ77_FUZZ_SCRATCH");
        if (!base || !*base) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/tvxq_fuzz_XXXXXX";
        const char *d = mkdtemp(tmpl.data());
        if (!d) std::abort();
        // The name outlives the string's destructor for the exit handler.
        static char made[64];
        std::snprintf(made, sizeof made, "%s", d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return std::string(d);
    }();
    return dir;
}

inline std::string path(const char *name) { return scratch() + "/" + name; }

inline void write(const std::string &p, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}
inline void write(const std::string &p, const std::string &text) {
    write(p, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

inline std::string read(const std::string &p) {
    std::string out;
    FILE *f = std::fopen(p.c_str(), "rb");
    if (!f) return out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

[[noreturn]] inline void fail(const char *what, const char *file, int line) {
    std::fprintf(stdout, "fuzz property failed at %s:%d: %s\n", file, line, what);
    std::fflush(stdout);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                    \
    do {                                                    \
        if (!(cond)) fuzz::fail(#cond, __FILE__, __LINE__); \
    } while (0)
