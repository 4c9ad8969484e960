// Fuzz target: a feedback replay log (and, after a "\0SAV\0" marker, its
// ".sav" attachments) played back against a stand-in machine, and the same
// bytes through the start-up battery RAM reader. Nothing may crash, hang or
// leak; every refusal goes through the player's reasons.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fnv.h"
#include "state/feedback_replay.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// Turns one input into two files in the scratch folder, then plays them through a player whose
// host links point at the small functions here. Four words stand for the machine: save, load and
// hashes work on them, and each frame folds the pad and connection values in, so the partition
// hashes follow the input played. Links and replay state are process-wide, so they are reset
// before they are set.
uint32_t s_machine[4];

int hashes(uint32_t out[4], size_t) {
    for (int i = 0; i < 4; ++i) out[i] = fnv1a32(&s_machine[i], 4);
    return 1;
}
size_t bound() { return sizeof s_machine; }
size_t save(void *buffer, size_t capacity) {
    if (capacity < sizeof s_machine) return 0;
    std::memcpy(buffer, s_machine, sizeof s_machine);
    return sizeof s_machine;
}
int load(const void *blob, size_t size) {
    // A blob of the wrong size is refused before the copy, so the four words stay as they were.
    if (size != sizeof s_machine) return 0;
    std::memcpy(s_machine, blob, size);
    return 1;
}
int load_file(const char *) { return 1; }
int save_file(const char *) { return 1; }
uint32_t fingerprint() { return 0x01020304; }

const std::string &folder() { return fuzz::scratch(); }

void put(const std::string &path, const uint8_t *data, size_t size) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char kMarker[] = {0, 'S', 'A', 'V', 0};
    const uint8_t *split =
        static_cast<const uint8_t *>(memmem(data, size, kMarker, sizeof kMarker));
    const size_t log_size = split ? size_t(split - data) : size;
    const std::string log = folder() + "/fuzz.replay";
    put(log, data, log_size);
    // With the marker at 9 in 20 bytes, the log gets 9 bytes and the attachments 20 - 9 - 5 = 6.
    // Without a marker the file is written empty, so attachments of an earlier input do not carry
    // over.
    put(log + ".sav", split ? split + sizeof kMarker : nullptr,
        split ? size - log_size - sizeof kMarker : 0);

    genesis_replay_reset_for_tests();
    replay_host_links_reset_defaults();
    g_replay_host_links.partition_hashes = hashes;
    g_replay_host_links.rb_bound = bound;
    g_replay_host_links.rb_save_untracked = save;
    g_replay_host_links.rb_load = load;
    g_replay_host_links.load_state_file = load_file;
    g_replay_host_links.save_state_file = save_file;
    g_replay_host_links.exe_fingerprint = fingerprint;
    std::memset(s_machine, 0, sizeof s_machine);

    uint8_t sram[64] = {};
    int loaded = 0;
    genesis_replay_boot_sram(log.c_str(), sram, sizeof sram, &loaded);
    if (genesis_replay_init(folder().c_str(), log.c_str(), 0x1234ABCD, 2097152, sram, 0, 0)) {
        SimInput in{};
        // The cap bounds the run at 100000 frames, however long the log plays.
        for (int frame = 0; frame < 100000 && genesis_replay_begin(&in); ++frame) {
            s_machine[0] += in.pad[0];
            s_machine[1] ^= in.connected;
            genesis_replay_complete();
        }
    }
    genesis_replay_shutdown();
    genesis_replay_reset_for_tests();
    return 0;
}
