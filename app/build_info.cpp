#include "app/build_info.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>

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
    FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    static uint8_t buf[65536];
    uint32_t h = kFnv32Basis;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) h = fnv1a32(buf, n, h);
    std::fclose(f);
    return h ? h : 1;
}

uint32_t genesis_build_exe_fingerprint(void) {
    if (s_fingerprint) return s_fingerprint;
    char exe[1024];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    uint32_t h = 0;
    if (n > 0) {
        exe[n] = 0;
        h = genesis_build_file_fingerprint(exe);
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
