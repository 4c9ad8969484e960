// The routine census build (TVXQ77_ROUTINE_CENSUS): the game's sources are
// compiled with -finstrument-functions, so every function of them reports
// its entry here; at exit, the functions that ran are written to a file of
// their own in $TVXQ77_ROUTINE_CENSUS_DIR: the program's path, then each
// function's address from the start of the program's image, which
// tools/check/routine_census.py names from the program's symbols.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" char __executable_start;

namespace {

constexpr uint32_t kSlots = 1u << 16;
const void *s_entered[kSlots];

__attribute__((no_instrument_function)) uint32_t slot_of(const void *fn) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(fn);
    return static_cast<uint32_t>((v >> 4) ^ (v >> 20)) & (kSlots - 1);
}

__attribute__((no_instrument_function)) void write_census() {
    const char *dir = std::getenv("TVXQ77_ROUTINE_CENSUS_DIR");
    if (!dir || !*dir) return;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = 0;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/census.%ld.txt", dir, static_cast<long>(getpid()));
    std::FILE *f = std::fopen(path, "a");
    if (!f) return;
    std::fprintf(f, "%s\n", exe);
    const uintptr_t base = reinterpret_cast<uintptr_t>(&__executable_start);
    for (const void *fn : s_entered)
        if (fn)
            std::fprintf(f, "%lx\n",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(fn) - base));
    std::fclose(f);
}

struct CensusAtExit {
    __attribute__((no_instrument_function)) CensusAtExit() { std::atexit(write_census); }
} s_at_exit;

}  // namespace

extern "C" {

__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void *fn, void *) {
    for (uint32_t i = slot_of(fn), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
        if (s_entered[i] == fn) return;
        if (!s_entered[i]) {
            s_entered[i] = fn;
            return;
        }
    }
}

__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void *, void *) {}
}
