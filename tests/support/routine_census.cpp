// The routine census build (TVXQ77_ROUTINE_CENSUS): the game's sources are
// compiled with -finstrument-functions, so every function of them reports
// its entry here; at exit, the routines of the program's routine table that
// ran are written, one address a line, to a file of their own in
// $TVXQ77_ROUTINE_CENSUS_DIR (tools/check/routine_census.py gathers them).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/dispatch_state.h"

extern "C" {
// The table of the program's own routines (a program without one lists none).
extern const DispatchTableRow s_dispatch_table[] __attribute__((weak));
extern const uint32_t s_dispatch_table_rows __attribute__((weak));
}

namespace {

constexpr uint32_t kSlots = 1u << 16;
const void *s_entered[kSlots];

__attribute__((no_instrument_function)) uint32_t slot_of(const void *fn) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(fn);
    return static_cast<uint32_t>((v >> 4) ^ (v >> 20)) & (kSlots - 1);
}

__attribute__((no_instrument_function)) bool entered(const void *fn) {
    for (uint32_t i = slot_of(fn), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
        if (s_entered[i] == fn) return true;
        if (!s_entered[i]) return false;
    }
    return false;
}

__attribute__((no_instrument_function)) void write_census() {
    const char *dir = std::getenv("TVXQ77_ROUTINE_CENSUS_DIR");
    if (!dir || !*dir || !s_dispatch_table || !&s_dispatch_table_rows) return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/census.%ld.txt", dir, static_cast<long>(getpid()));
    std::FILE *f = std::fopen(path, "a");
    if (!f) return;
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i) {
        const DispatchTableRow &row = s_dispatch_table[i];
        if (row.routine && entered(reinterpret_cast<const void *>(row.routine)))
            std::fprintf(f, "%06X\n", row.address);
    }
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
