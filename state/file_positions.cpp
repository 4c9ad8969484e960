#include "state/file_positions.h"

#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "base/byte_order.h"
#include "base/sha256.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/schedule/fiber.h"
#include "state/rb_state.h"

namespace {

// What a file does not hold, kept from the moment of the save: the fiber's
// stack and frames, the scheduler's state, the machine image's own words
// beside the console record (the line being run, the DMA stall still to be
// charged) and the sound chips' queued events and rendered samples. They go
// back in this order; the stack goes last, because its load is the one that
// can still refuse once the others have been taken.
constexpr const char *kKept[] = {"sched", "machine", "fm", "psg", "evq", "exec"};
constexpr size_t kKeptCount = sizeof kKept / sizeof kKept[0];

const rb_section &section(size_t i) {
    for (const rb_section &r : k_sections)
        if (std::strcmp(r.name, kKept[i]) == 0) return r;
    return k_sections[0];  // not reached: every kept name is a section
}

struct Kept {
    StateFileKey key;
    uint64_t fiber;  // game_fiber_generation() at the save
    std::vector<uint8_t> bytes[kKeptCount];
    size_t size() const {
        size_t n = 0;
        for (const auto &b : bytes) n += b.size();
        return n;
    }
};

std::deque<Kept> s_kept;  // oldest first
size_t s_bytes;

bool same_key(const StateFileKey &a, const StateFileKey &b) {
    return a.size == b.size && std::memcmp(a.sha256, b.sha256, sizeof a.sha256) == 0;
}

void drop(std::deque<Kept>::iterator it) {
    s_bytes -= it->size();
    s_kept.erase(it);
}

std::deque<Kept>::iterator find(const StateFileKey &key) {
    for (auto it = s_kept.begin(); it != s_kept.end(); ++it)
        if (same_key(it->key, key)) return it;
    return s_kept.end();
}

bool take(const rb_section &r, std::vector<uint8_t> &out) {
    const size_t n = r.save(nullptr, 0);
    out.resize(n);
    return r.save(out.data(), n) == n;
}

}  // namespace

StateFileKey state_file_key(const void *bytes, size_t size) {
    StateFileKey k{};
    base_sha256(bytes, size, k.sha256);
    k.size = size;
    return k;
}

bool exec_in_interpreter(const uint8_t *exec, size_t size) {
    // The exec section's layout (RbExecHeader): the stack copy follows it.
    constexpr size_t kStack = sizeof(RbExecHeader);
    if (size < kStack) return false;
    const uint64_t start = le::get64(exec + offsetof(RbExecHeader, copy_start));
    const uint64_t sp = le::get64(exec + kRbExecSavedSp);
    return floor_run_marked(exec + kStack, start, size - kStack, sp);
}

int file_positions_keep(const StateFileKey &key) {
    auto old = find(key);
    if (old != s_kept.end()) drop(old);
    FiberParked parked{};
    if (!game_fiber_parked(&parked)) return 0;
    Kept k;
    k.key = key;
    k.fiber = game_fiber_generation();
    try {
        for (size_t i = 0; i < kKeptCount; ++i)
            if (!take(section(i), k.bytes[i])) return 0;
    } catch (const std::bad_alloc &) {
        return 0;
    }
    const std::vector<uint8_t> &exec = k.bytes[kKeptCount - 1];
    if (exec_in_interpreter(exec.data(), exec.size())) return 0;
    if (k.size() > kFilePositionsBudget) return 0;
    while (!s_kept.empty() &&
           (s_kept.size() >= kFilePositionsMax || s_bytes + k.size() > kFilePositionsBudget))
        drop(s_kept.begin());
    s_bytes += k.size();
    s_kept.push_back(std::move(k));
    return 1;
}

FilePositionRestore file_positions_restore(const StateFileKey &key) {
    auto it = find(key);
    if (it == s_kept.end()) return FilePositionRestore::None;
    if (it->fiber != game_fiber_generation()) {
        drop(it);
        return FilePositionRestore::Refused;
    }
    // What stands now, to go back to when a section refuses.
    std::vector<uint8_t> now[kKeptCount];
    try {
        for (size_t i = 0; i < kKeptCount; ++i)
            if (!take(section(i), now[i])) return FilePositionRestore::Refused;
    } catch (const std::bad_alloc &) {
        return FilePositionRestore::Refused;
    }
    for (size_t i = 0; i < kKeptCount; ++i) {
        const std::vector<uint8_t> &b = it->bytes[i];
        if (section(i).load(b.data(), b.size())) continue;
        while (i-- > 0) section(i).load(now[i].data(), now[i].size());
        drop(it);
        return FilePositionRestore::Refused;
    }
    return FilePositionRestore::Restored;
}

void file_positions_clear() {
    s_kept.clear();
    s_bytes = 0;
}

size_t file_positions_count() { return s_kept.size(); }
size_t file_positions_bytes() { return s_bytes; }
