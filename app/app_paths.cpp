/*
 * Works out the run's base folders, turns names into paths, loads cartridge images and reads
 * numeric environment variables. app_settle_exe_dir and app_settle_data_dir fill two shared
 * buffers that resolve_runner_path builds on, so they have to run before a plain name is resolved.
 * A data folder, once set, wins over the executable's folder. Files are opened through
 * base_open_regular, which supplies the reason printed on failure.
 */
#include "app/app_paths.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_open.h"
#include "base/parse_number.h"

extern "C" {
char s_exe_dir[512];
char s_data_dir[512];
}

extern "C" {

int path_is_absolute(const char *t) {
    if (!t || !*t) return 0;
    if (t[0] == '/' || t[0] == '\\') return 1;
    // A drive letter with a colon counts as absolute even without a separator, so C:game passes.
    return ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z')) && t[1] == ':';
}

const char *app_runner_folder(void) { return s_data_dir[0] ? s_data_dir : s_exe_dir; }

// The result may be name itself, with the buffer untouched, so callers must use the returned
// pointer.
const char *resolve_runner_path(const char *name, char *buffer) {
    if (path_is_absolute(name)) return name;
    std::snprintf(buffer, 512, "%s%s", app_runner_folder(), name ? name : "");
    return buffer;
}

// Inside an AppImage, /proc/self/exe points into the temporary mount, so APPIMAGE, the path of the
// image file itself, is preferred.
void app_settle_exe_dir(const char *argv0) {
    char path[512] = {0};
    const char *appimage = std::getenv("APPIMAGE");
    if (appimage && *appimage) {
        std::snprintf(path, sizeof path, "%.511s", appimage);
    } else {
        // readlink adds no NUL; reading at most 511 bytes leaves room for the one written below.
        ssize_t n = readlink("/proc/self/exe", path, 511);
        if (n > 0) path[n] = 0;
        else std::snprintf(path, sizeof path, "%.511s", argv0 ? argv0 : "");
    }
    char *sep = nullptr;
    for (char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') sep = p;
    if (sep) {
        // Cuts after the last separator and keeps it: /opt/game/run becomes /opt/game/.
        sep[1] = 0;
        std::snprintf(s_exe_dir, sizeof s_exe_dir, "%s", path);
    } else {
        std::snprintf(s_exe_dir, sizeof s_exe_dir, "./");
    }
}

int app_settle_data_dir(void) {
    s_data_dir[0] = 0;
    const char *v = std::getenv("GENESIS_USER_DIR");
    if (!v || !*v) return 1;
    // 510 characters, the added slash and the NUL fill the 512 bytes exactly.
    if (!path_is_absolute(v) || std::strlen(v) > 510) return 0;
    std::snprintf(s_data_dir, sizeof s_data_dir, "%s/", v);
    return 1;
}

void app_set_data_dir_for_test(const char *dir) {
    if (!dir || !*dir) s_data_dir[0] = 0;
    else std::snprintf(s_data_dir, sizeof s_data_dir, "%s/", dir);
}

int app_rom_path_opens(const char *path, int say) {
    if (!path || !*path) return 0;
    std::string why;
    int fd = base_open_regular(path, FileUse::Read, &why);
    if (fd < 0) {
        if (say) std::fprintf(stderr, "[rom] cannot open '%s': %s\n", path, why.c_str());
        return 0;
    }
    ::close(fd);
    return 1;
}

// A buffer of `size` bytes for an image. From 2 MiB on it is taken aligned
// to 2 MiB and offered to the system as large pages, so that filling it
// costs a page fault or two instead of one per 4 KiB; std::free releases it.
static void *image_buffer(size_t size) {
    constexpr size_t kLarge = size_t(2) << 20;
    if (size < kLarge) return std::malloc(size);
    // aligned_alloc is given a multiple of the alignment: 3 MiB is rounded up to 4 MiB.
    const size_t rounded = (size + kLarge - 1) & ~(kLarge - 1);
    void *p = std::aligned_alloc(kLarge, rounded);
    if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

// The image is opened as a regular file only: a FIFO, device or folder is
// refused with the path and the reason before any read can block, and the
// size comes from the opened file itself.
uint8_t *load_rom(const char *path, size_t *out_size) {
    *out_size = 0;
    std::string why;
    int fd = base_open_regular(path, FileUse::Read, &why);
    if (fd < 0) {
        std::fprintf(stderr, "fopen: %s: %s\n", path ? path : "", why.c_str());
        return nullptr;
    }
    struct stat st;
    // A failed fstat becomes -1 and is caught by the range check below.
    long long size = ::fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
    if (size < 1 || size > 8388608) {
        std::fprintf(stderr, "ROM size out of range: %lld bytes\n", size);
        ::close(fd);
        return nullptr;
    }
    uint8_t *raw = (uint8_t *)image_buffer((size_t)size);
    size_t got = 0;
    int err = 0;
    // read may deliver less than asked, so the loop goes on from got. An interrupted call is
    // repeated; end of file before the expected size leaves err at 0, which is reported as a file
    // that shrank.
    while (raw && got < (size_t)size) {
        ssize_t n = ::read(fd, raw + got, (size_t)size - got);
        if (n > 0) got += (size_t)n;
        else if (n < 0 && errno == EINTR) continue;
        else {
            err = n < 0 ? errno : 0;
            break;
        }
    }
    ::close(fd);
    if (!raw || got != (size_t)size) {
        std::fprintf(stderr, "ROM read error: %s: %s\n", path,
                     !raw  ? "out of memory"
                     : err ? std::strerror(err)
                           : "file shrank while read");
        std::free(raw);
        return nullptr;
    }
    *out_size = (size_t)size;
    return raw;
}

int app_env_u32(const char *name, uint32_t min, uint32_t max, uint32_t *out) {
    const char *v = name ? std::getenv(name) : nullptr;
    if (!v || !*v) return 0;
    if (base_parse_u32(v, min, max, out)) return 1;
    std::fprintf(stderr, "[env] %s=%s is not a whole number %u..%u; ignored\n", name, v, min, max);
    return -1;
}

}  // extern "C"
