/*
 * Prints the time since the previous mark and since the first one to stderr. The first call reads
 * the environment and fixes the on/off state; after that only a failing clock changes it, turning
 * the marks off.
 */
#include "launcher/shell/platform/boot_timing.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int s_state = -1;  // -1 undecided, 0 off, 1 on
double s_first_ms = 0.0;
double s_last_ms = 0.0;

bool now_ms(double *out) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    *out = static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
    return true;
}

}  // namespace

bool launcher_boot_timing_value_on(const char *value) {
    return value && value[0] != '\0' && value[0] != '0';
}

void launcher_boot_timing_mark(const char *label) {
    if (s_state < 0) {
        const char *v = std::getenv("PSX_LAUNCHER_BOOT_TIMING");
        // The second variable counts only when the first is unset or empty; a first value of "0"
        // keeps the marks off.
        if (!v || !*v) v = std::getenv("VKT_BOOT_TIMING");
        s_state = launcher_boot_timing_value_on(v) ? 1 : 0;
        if (s_state == 1) {
            if (now_ms(&s_first_ms)) s_last_ms = s_first_ms;
            else s_state = 0;
        }
    }
    if (s_state != 1) return;
    double now = 0.0;
    if (!now_ms(&now)) {
        s_state = 0;
        return;
    }
    std::fprintf(stderr, "[boot-timing] +%7.1f ms  total %7.1f ms  %s\n", now - s_last_ms,
                 now - s_first_ms, (label && *label) ? label : "?");
    std::fflush(stderr);
    s_last_ms = now;
}
