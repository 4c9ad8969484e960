#include "app/build_info.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/file_open.h"
#include "build_stamp.h"  // generated: the source revisions of this build

#ifndef TVXQ77_GAME_VERSION
#define TVXQ77_GAME_VERSION "0.1.0"
#endif
#ifndef TVXQ77_GAME_REV
#define TVXQ77_GAME_REV "0000000000"
#endif
#ifndef TVXQ77_ENGINE_REV
#define TVXQ77_ENGINE_REV "0000000000"
#endif

extern "C" {

const char s_build_quality[] =
    "GENESIS_BUILD_QUALITY_V1|profile=release|execution=hle|trace=0|dev_trace=0|reverse=0|cosim=0|"
    "qa_stop=0|lle=0|optimized=1|ndebug=1|END";

namespace {
char s_info[512];
uint32_t s_fingerprint = 0;

// The executable's file hash taken on a thread of its own from start-up on,
// so that reading and hashing the whole file overlaps the rest of start-up.
// Never freed: the thread may still run when the process exits.
struct EarlyHash {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    uint32_t hash = 0;  // genesis_build_file_fingerprint's result
};
EarlyHash *s_early = nullptr;

// FNV-1a 32 of /proc/self/exe's bytes, 0 when it cannot be read. The file
// is hashed where it lies in the page cache, mapped in one call, rather than
// copied out 64 KiB at a time: a running program's file cannot be written
// (ETXTBSY), so the mapping holds what the read would. When it cannot be
// mapped it is read as a stream.
uint32_t exe_file_hash() {
    char exe[1024];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    const int fd = base_open_regular(exe, FileUse::Read);
    if (fd < 0) return 0;
    struct stat st;
    void *mapped =
        fstat(fd, &st) == 0 && st.st_size > 0
            ? mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
            : MAP_FAILED;
    close(fd);
    if (mapped == MAP_FAILED) return genesis_build_file_fingerprint(exe);
    const uint32_t h = fnv1a32_bulk(mapped, size_t(st.st_size), kFnv32Basis);
    munmap(mapped, size_t(st.st_size));
    return h ? h : 1;
}
}  // namespace

const char *genesis_build_info_string(void) {
    if (!s_info[0])
        std::snprintf(s_info, sizeof s_info,
                      "game %s git %s; engine git %s; compiled %s %s; %s; %s", TVXQ77_GAME_VERSION,
                      TVXQ77_GAME_REV, TVXQ77_ENGINE_REV, __DATE__, __TIME__, "release",
                      s_build_quality);
    return s_info;
}

uint32_t genesis_build_file_fingerprint(const char *path) {
    FILE *f = base_fopen_regular(path, "rb");
    if (!f) return 0;
    constexpr size_t kChunk = 65536;
    const std::unique_ptr<uint8_t[]> buf(new uint8_t[kChunk]);
    uint32_t h = kFnv32Basis;
    size_t n;
    while ((n = std::fread(buf.get(), 1, kChunk, f)) > 0) h = fnv1a32_bulk(buf.get(), n, h);
    std::fclose(f);
    return h ? h : 1;
}

void genesis_build_exe_fingerprint_start(void) {
    if (s_fingerprint || s_early) return;
    auto *early = new EarlyHash;
    try {
        std::thread([early] {
            const uint32_t h = exe_file_hash();
            std::lock_guard<std::mutex> lock(early->mutex);
            early->hash = h;
            early->done = true;
            early->done_cv.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        delete early;  // no thread: the first call hashes the file itself
        return;
    }
    s_early = early;
}

uint32_t genesis_build_exe_fingerprint(void) {
    if (s_fingerprint) return s_fingerprint;
    uint32_t h = 0;
    if (s_early) {
        std::unique_lock<std::mutex> lock(s_early->mutex);
        s_early->done_cv.wait(lock, [] { return s_early->done; });
        h = s_early->hash;
    } else {
        h = exe_file_hash();
    }
    if (!h) {
        std::fprintf(stderr,
                     "[evidence] cannot read the executable for its build fingerprint; using the "
                     "compile stamp\n");
        const char *info = genesis_build_info_string();
        h = fnv1a32(info, std::strlen(info), kFnv32Basis);
        if (!h) h = 1;
    }
    s_fingerprint = h;
    return h;
}

}  // extern "C"
