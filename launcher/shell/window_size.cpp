/*
 * Turns the window size into a small text file beside the configuration file and back. The path is
 * derived first, then read at start or written with a new size; reading sends both values through
 * launcher_window_dimension, so text edited by hand cannot yield a size out of range.
 */
#include "launcher/shell/window_size.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "launcher/shell/entry_text.h"

namespace {

bool empty(const char *s) { return !s || !*s; }

}  // namespace

int launcher_window_dimension(const char *text) {
    if (empty(text)) return 0;
    const char *p = text;
    long long v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so a long run of digits stops here before v can overflow.
        if (v > 16384) return 0;
        ++p;
        ++digits;
    }
    if (digits == 0) return 0;
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return 0;
    return v >= 200 ? static_cast<int>(v) : 0;
}

bool launcher_window_file_path(const char *config_path, char *out, size_t out_size) {
    if (out_size) out[0] = '\0';
    if (empty(config_path)) return false;
    const char *slash = std::strrchr(config_path, '/');
    const char *back = std::strrchr(config_path, '\\');
    // The later separator wins, so mixed paths work: "a/b\\c.ini" keeps the folder "a/b\\".
    if (back && (!slash || back > slash)) slash = back;
    const size_t folder = slash ? static_cast<size_t>(slash - config_path) + 1 : 0;
    const std::string path = std::string(config_path, folder) + "launcher-window.ini";
    if (path.size() > 1023 || path.size() >= out_size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool launcher_window_size_read(const char *path, int *width, int *height) {
    std::FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    int w = 0;
    int h = 0;
    std::string line;
    bool too_long = false;
    while (launcher_text::read_line(f, &line, 255, &too_long)) {
        if (too_long) continue;
        // A repeated key overwrites the earlier value, even with 0 when the later one is invalid.
        if (line.rfind("logical_width=", 0) == 0) w = launcher_window_dimension(line.c_str() + 14);
        else if (line.rfind("logical_height=", 0) == 0)
            h = launcher_window_dimension(line.c_str() + 15);
    }
    std::fclose(f);
    if (w == 0 || h == 0) return false;
    *width = w;
    *height = h;
    return true;
}

bool launcher_window_size_write(const char *path, int width, int height) {
    char text[160];
    const int n = std::snprintf(
        text, sizeof text,
        "# Launcher dimensions in logical UI units.\nlogical_width=%d\nlogical_height=%d\n", width,
        height);
    if (!recomp_atomic_file_store(path, text, static_cast<size_t>(n))) {
        std::fprintf(stderr, "[launcher] Could not save %s: %s\n", path,
                     recomp_atomic_file_last_error());
        return false;
    }
    return true;
}
