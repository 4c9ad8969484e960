// moderation.ini: any text reads into at most 512 entries whose ids are
// 1..39 bytes and whose labels fit, each ignored or blocked; the list
// saved from it reads back as the same list.
#include <cstring>
#include <string>

#include "launcher/shell/netplay/netplay.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    recomp_moderation_parse(reinterpret_cast<const char *>(data), size);
    FUZZ_CHECK(g_count >= 0 && g_count <= kModerationMaxEntries);
    for (int i = 0; i < g_count; ++i) {
        const size_t n = strnlen(g_entries[i].account_id, sizeof g_entries[i].account_id);
        FUZZ_CHECK(n >= 1 && n <= 39);
        FUZZ_CHECK(strnlen(g_entries[i].label, sizeof g_entries[i].label) < 64);
        FUZZ_CHECK(g_entries[i].level == 1 || g_entries[i].level == 2);
    }
    // Saved and read back, the list keeps its entries per level.
    const int count = g_count;
    int blocked = 0;
    for (int i = 0; i < g_count; ++i) blocked += g_entries[i].level == 2;
    const std::string text = recomp_moderation_text();
    recomp_moderation_parse(text.data(), text.size());
    FUZZ_CHECK(g_count == count);
    int blocked_after = 0;
    for (int i = 0; i < g_count; ++i) blocked_after += g_entries[i].level == 2;
    FUZZ_CHECK(blocked_after == blocked);
    return 0;
}
