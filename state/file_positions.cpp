#include "state/file_positions.h"

#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "base/sha256.h"
#include "runtime/fiber.h"
#include "state/rb_state.h"

namespace {

struct Kept {
    StateFileKey key;
    uint64_t fiber;  // game_fiber_generation() at the save
    std::vector<uint8_t> exec, sched;
    size_t bytes() const { return exec.size() + sched.size(); }
};

std::deque<Kept> s_kept;  // oldest first
size_t s_bytes;

bool same_key(const StateFileKey &a, const StateFileKey &b) {
    return a.size == b.size && std::memcmp(a.sha256, b.sha256, sizeof a.sha256) == 0;
}

void drop(std::deque<Kept>::iterator it) {
    s_bytes -= it->bytes();
    s_kept.erase(it);
}

std::deque<Kept>::iterator find(const StateFileKey &key) {
    for (auto it = s_kept.begin(); it != s_kept.end(); ++it)
        if (same_key(it->key, key)) return it;
    return s_kept.end();
}

bool take(size_t (*save)(void *, size_t), std::vector<uint8_t> &out) {
    const size_t n = save(nullptr, 0);
    out.resize(n);
    return n && save(out.data(), n) == n;
}

}  // namespace

StateFileKey state_file_key(const void *bytes, size_t size) {
    StateFileKey k{};
    base_sha256(bytes, size, k.sha256);
    k.size = size;
    return k;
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
        if (!take(glue_rb_exec_save, k.exec) || !take(glue_rb_sched_save, k.sched)) return 0;
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (k.bytes() > kFilePositionsBudget) return 0;
    while (!s_kept.empty() &&
           (s_kept.size() >= kFilePositionsMax || s_bytes + k.bytes() > kFilePositionsBudget))
        drop(s_kept.begin());
    s_bytes += k.bytes();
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
    // The scheduler's state goes first: its load checks everything before
    // it changes anything. The stack's load can still refuse (the fiber not
    // parked, other bounds); the scheduler's state of now then goes back.
    uint8_t now[512];
    const size_t now_size = glue_rb_sched_save(now, sizeof now);
    if (!now_size || !glue_rb_sched_load(it->sched.data(), it->sched.size())) {
        drop(it);
        return FilePositionRestore::Refused;
    }
    if (!glue_rb_exec_load(it->exec.data(), it->exec.size())) {
        glue_rb_sched_load(now, now_size);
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
