#include "game/upload_list.h"
#include "game/mend.h"

#include <cstdio>

#include "game/ram_map.h"
#include "runtime/cpu.h"

namespace display {
namespace {

mend::Count s_dropped;

}  // namespace

bool upload_list_has_room() {
    const uint32_t a5 = g_cpu.A[5] & 0xFFFFFF;
    // A list elsewhere (a screen of its own) is not this bound's business.
    if (a5 < ram::kUploadList || a5 + 8 <= ram::kUploadListEnd) return true;
    mend::report(s_dropped, a5, "upload list full: the upload is dropped");
    return false;
}

uint64_t upload_list_dropped() { return s_dropped.times; }

}  // namespace display
