#include "game/upload_list.h"

#include <cstdio>

#include "game/ram_map.h"
#include "runtime/cpu.h"

namespace display {
namespace {

uint64_t s_dropped;

}  // namespace

bool upload_list_has_room() {
    const uint32_t a5 = g_cpu.A[5] & 0xFFFFFF;
    // A list elsewhere (a screen of its own) is not this bound's business.
    if (a5 < ram::kUploadList || a5 + 8 <= ram::kUploadListEnd) return true;
    if (s_dropped++ % 1024 == 0)
        std::fprintf(stderr, "upload list full at $%06X: %llu upload(s) dropped\n", a5,
                     static_cast<unsigned long long>(s_dropped));
    return false;
}

uint64_t upload_list_dropped() { return s_dropped; }

}  // namespace display
