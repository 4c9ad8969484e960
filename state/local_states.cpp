#include "state/local_states.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <cerrno>
#include <cstdint>
#include "audio/sega_psg.h"
#include "audio/ym2612.h"

#include "base/byte_order.h"
#include "base/durable_file.h"
#include "base/file_open.h"
#include "base/fnv.h"
#include "base/parse_number.h"
#include "base/sha256.h"
#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state/machine_state.h"
#include "runtime/state_vars.h"
#include "state/file_positions.h"
#include "state/place_key.h"
#include "state/rb_state.h"
#include "state/snap_ring.h"
#include "state/state_place.h"

namespace {

void no_audio_reset() {}
void no_file_loaded(const char *) {}
void no_file_saved(const char *) {}
constexpr LocalStatesLinks kDefaultLinks = {no_audio_reset, no_file_loaded, no_file_saved};

}  // namespace

LocalStatesLinks g_local_states_links = kDefaultLinks;

namespace {

constexpr char kStateMagic[8] = {'G', 'R', 'O', 'W', 'N', 'S', '4', 0};
constexpr char kThumbMagic[8] = {'G', 'T', 'H', 'U', 'M', 'B', '1', 0};
constexpr char kThumbMagicDigestAlways[8] = {'G', 'T', 'H', 'U', 'M', 'B', '2', 0};
// Largest slot state file read to match it with its thumbnail.
constexpr size_t kSlotStateLimit = size_t(64) << 20;
constexpr size_t kPathMax = 511;

struct Thumb {
    uint32_t px[kThumbPixels];
};

struct RewindEntry {
    uint32_t tick;
    Thumb thumb;
    uint64_t guest_bytes;
    uint64_t presentation_bytes;
};

std::string s_dir;
int s_slot_exists[kQuickSlots];
int s_slot_has_thumb[kQuickSlots];
std::unique_ptr<Thumb[]> s_slot_thumb(new Thumb[kQuickSlots]);
Thumb s_live_thumb;
char s_status[64];

rbe_snap_ring *s_ring;
// The ring's entries, s_depth of them. Taken zeroed from calloc, which hands
// out a fresh block of this size untouched: RewindEntry{} is all zero bytes,
// so the entries cost no memory until the ring fills them.
struct FreeBlock {
    void operator()(void *p) const { std::free(p); }
};
std::unique_ptr<RewindEntry[], FreeBlock> s_meta;
static_assert(std::is_trivially_copyable_v<RewindEntry> &&
              std::is_trivially_destructible_v<RewindEntry>);
int s_head, s_count, s_depth, s_interval = 6, s_cadence;
uint32_t s_tick;
uint64_t s_captures;
uint64_t s_history_bytes;
int s_mode, s_selected;
LoadHold s_load_hold;
int s_load_key;

bool is_absolute(const char *p) {
    if (p[0] == '/' || p[0] == '\\') return true;
    const bool letter = (p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z');
    return letter && p[1] == ':';
}

bool write_all(std::FILE *f, const void *p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
bool read_all(std::FILE *f, void *p, size_t n) { return std::fread(p, 1, n, f) == n; }

// Every block goes through the save paired with the load that
// runner_load_state_file reads it back with.
int write_state(std::FILE *f, void *) {
    sega_psg *psg = g_rb_audio_links.shared_psg();
    return write_all(f, kStateMagic, sizeof kStateMagic) && machine_cpu_block_save(f) &&
           write_all(f, g_ram, kRamSize) && machine_save_state(f) && ym2612_save_state(f) &&
           sega_psg_save(psg, f) && !std::ferror(f);
}

// The key of the file read: the SHA-256 and count of all its bytes, read
// again from the start of the stream that was loaded.
bool file_key(std::FILE *f, StateFileKey *out) {
    if (std::fseek(f, 0, SEEK_SET) != 0) return false;
    BaseSha256 sha;
    base_sha256_init(&sha);
    uint64_t size = 0;
    std::vector<uint8_t> chunk(size_t(64) << 10);
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0; size += n)
        base_sha256_update(&sha, chunk.data(), n);
    if (std::ferror(f)) return false;
    base_sha256_final(&sha, out->sha256);
    out->size = size;
    return true;
}

// What the load did with the game's place in its own code: from where, or
// (what) why it did not come back.
void say_position(const char *from, const char *what) {
    if (from) {
        std::fprintf(stderr, "[LOAD]   the game goes on from where it stood at the save (%s)\n",
                     from);
        return;
    }
    // A fiber whose body has not run yet (start-up, a restart) starts the
    // game from its beginning at the next frame.
    const bool fresh = game_fiber_exists() && !s_game_stack_top;
    if (fresh && s_game_fiber_resume_pc == 0)
        std::fprintf(stderr,
                     "[LOAD]   %s: the game starts from its reset routine over the loaded "
                     "console\n",
                     what);
    else if (fresh)
        std::fprintf(stderr, "[LOAD]   %s: the game starts from $%06X over the loaded console\n",
                     what, s_game_fiber_resume_pc);
    else
        std::fprintf(stderr,
                     "[LOAD]   %s: the game's own code goes on from where it stands, not from "
                     "where it stood at the save\n",
                     what);
}

void remove_entry(RewindEntry &e) {
    s_history_bytes -= e.guest_bytes + e.presentation_bytes;
    e.tick = 0;
    e.guest_bytes = e.presentation_bytes = 0;
}

int entry_index(int k) { return ((s_head - 1 - k) % s_depth + s_depth) % s_depth; }

// Integer fit of width x height into the thumbnail, keeping the shape.
void make_thumb(const uint32_t *px, int stride, int width, int height, bool average) {
    int d = kThumbWidth, e = kThumbHeight, x0 = 0, y0 = 0;
    const int h = static_cast<int>(int64_t(height) * kThumbWidth / width);
    if (h > kThumbHeight) {
        d = std::max(1, static_cast<int>(int64_t(width) * kThumbHeight / height));
        x0 = (kThumbWidth - d) / 2;
    } else {
        e = std::max(1, h);
        y0 = (kThumbHeight - e) / 2;
    }
    for (uint32_t &p : s_live_thumb.px) p = 0xFF000000u;
    for (int y = 0; y < e; ++y) {
        const int sy0 = static_cast<int>(int64_t(y) * height / e);
        const int sy1 = std::max(sy0 + 1, static_cast<int>(int64_t(y + 1) * height / e));
        for (int x = 0; x < d; ++x) {
            const int sx0 = static_cast<int>(int64_t(x) * width / d);
            const int sx1 = std::max(sx0 + 1, static_cast<int>(int64_t(x + 1) * width / d));
            uint32_t out;
            if (!average) {
                out = px[size_t(sy0) * stride + sx0];
            } else {
                uint64_t r = 0, g = 0, b = 0, n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx) {
                        const uint32_t v = px[size_t(sy) * stride + sx];
                        r += v >> 16 & 0xFF;
                        g += v >> 8 & 0xFF;
                        b += v & 0xFF;
                        n++;
                    }
                out = static_cast<uint32_t>((r + n / 2) / n << 16 | (g + n / 2) / n << 8 |
                                            (b + n / 2) / n);
            }
            s_live_thumb.px[size_t(y0 + y) * kThumbWidth + x0 + x] = 0xFF000000u | (out & 0xFFFFFF);
        }
    }
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// An environment switch that takes precedence over the setting: a whole
// number, clamped to lo..hi. Text that is not a whole number leaves the
// setting; either way a value not taken as given says what is used.
int env_int(const char *name, int setting, int lo, int hi) {
    const int fallback = clamp(setting, lo, hi);
    const char *v = std::getenv(name);
    if (!v || !*v) return fallback;
    int64_t n = 0;
    if (!base_parse_i64(v, INT64_MIN, INT64_MAX, &n)) {
        std::fprintf(stderr, "[rewind] %s=%s is not a whole number; using %d\n", name, v, fallback);
        return fallback;
    }
    const int used = n < lo ? lo : n > hi ? hi : static_cast<int>(n);
    if (used != n)
        std::fprintf(stderr, "[rewind] %s=%s is outside %d..%d; using %d\n", name, v, lo, hi, used);
    return used;
}

}  // namespace

void local_states_links_reset_defaults() { g_local_states_links = kDefaultLinks; }

void local_states_set_dir(const char *dir) {
    s_dir = dir ? dir : "";
    if (!s_dir.empty() && s_dir.back() != '/' && s_dir.back() != '\\') s_dir += '/';
    place_key_set_folder(s_dir);
}

size_t local_states_resolve_path(const char *path, char *out, size_t size) {
    std::string p =
        path && *path && is_absolute(path) ? std::string(path) : s_dir + (path ? path : "");
    if (p.size() > kPathMax || p.size() + 1 > size) {
        if (size) out[0] = 0;
        return 0;
    }
    std::memcpy(out, p.c_str(), p.size() + 1);
    return p.size();
}

int runner_save_state_file(const char *path) {
    char resolved[kPathMax + 1];
    if (!local_states_resolve_path(path, resolved, sizeof resolved)) {
        std::fprintf(stderr, "[SAVE] failed to open %s\n", path ? path : "");
        std::fputs("[SAVE]   the path is too long\n", stderr);
        return 0;
    }
    // The file is made in memory first: its bytes are the key under which
    // the game's place in its own code is kept, in this run and beside the
    // file. The place goes in first under a name of its state's digest,
    // then the state, then the places of earlier states at this path: a
    // kill at any moment leaves the old state with its place or the new
    // state with its own.
    char *bytes = nullptr;
    size_t size = 0;
    std::FILE *memory = open_memstream(&bytes, &size);
    const bool made = memory && write_state(memory, nullptr);
    const bool closed = memory && std::fclose(memory) == 0;
    // Opening the target is the temporary beside it: a target that is there
    // but not a regular file, or a folder that takes no new file, fails here.
    recomp_atomic_file *target =
        made && closed ? recomp_atomic_file_begin(resolved, size) : nullptr;
    if (made && closed && !target) {
        std::free(bytes);
        std::fprintf(stderr, "[SAVE] failed to open %s\n", resolved);
        std::fprintf(stderr, "[SAVE]   %s; the previous file is kept\n",
                     recomp_atomic_file_last_error());
        return 0;
    }
    const StateFileKey key = target ? state_file_key(bytes, size) : StateFileKey{};
    // A place already under the new bytes' name is the place of those very
    // bytes (saved here before): a failed save leaves it.
    struct stat there;
    const bool was_there = target && ::lstat(state_place_path(resolved, key).c_str(), &there) == 0;
    std::string why;
    const bool placed = target && state_place_write(resolved, key, &why);
    bool stored = false;
    if (target && recomp_atomic_file_write(target, bytes, size))
        stored = recomp_atomic_file_commit(target);  // releases the handle either way
    else if (target) recomp_atomic_file_abort(target);
    std::free(bytes);
    if (!stored) {
        std::fprintf(stderr, "[SAVE] failed while writing %s\n", resolved);
        std::fprintf(stderr, "[SAVE]   %s; the previous file is kept\n",
                     made && closed ? recomp_atomic_file_last_error()
                                    : "the state could not be put together in memory");
        // The new place names bytes that are not there; the old pair stands.
        if (placed && !was_there) ::unlink(state_place_path(resolved, key).c_str());
        return 0;
    }
    state_place_retire(resolved, key, placed);
    file_positions_keep(key);
    std::fprintf(stderr, "[SAVE] saved %s\n", resolved);
    if (!placed)
        std::fprintf(stderr,
                     "[SAVE]   its place in the game's code could not be kept beside it (%s), so "
                     "a later run loads the console only\n",
                     why.c_str());
    g_local_states_links.file_saved(resolved);
    return 1;
}

int runner_load_state_file(const char *path) {
    if (!s_load_hold.fired) local_states_cancel_hold();
    char resolved[kPathMax + 1];
    if (!local_states_resolve_path(path, resolved, sizeof resolved)) {
        std::fprintf(stderr, "[LOAD] empty/missing %s\n", path ? path : "");
        std::fputs("[LOAD]   the path is too long\n", stderr);
        return 0;
    }
    std::string open_why;
    std::FILE *f = base_fopen_regular(resolved, "rb", &open_why);
    if (!f) {
        const bool missing = errno == ENOENT;
        std::fprintf(stderr, "[LOAD] empty/missing %s\n", resolved);
        if (!missing) std::fprintf(stderr, "[LOAD]   %s; nothing was changed\n", open_why.c_str());
        return 0;
    }
    char magic[8];
    if (!read_all(f, magic, 8) || std::memcmp(magic, kStateMagic, 8) != 0) {
        std::fprintf(stderr, "[LOAD] %s is not an own-backend save (old format?)\n", resolved);
        std::fclose(f);
        return 0;
    }
    std::vector<uint8_t> blob;
    size_t blob_size = 0;
    try {
        blob.resize(genesis_rb_bound());
        blob_size = genesis_rb_save(blob.data(), blob.size());
    } catch (const std::bad_alloc &) {
        blob_size = 0;
    }
    if (!blob_size) {
        std::fclose(f);
        std::fprintf(stderr, "[LOAD] could not preserve current state: %s\n", resolved);
        return 0;
    }
    const char *why = nullptr;
    sega_psg *psg = g_rb_audio_links.shared_psg();
    ram_mark_all();
    if (!machine_cpu_block_load(f)) why = "the 68000 block is cut short";
    else if (!read_all(f, g_ram, kRamSize)) why = "work RAM is cut short";
    else if (!machine_load_state(f)) why = "the machine block is refused or cut short";
    else if (!ym2612_load_state(f)) why = "the FM block is refused or cut short";
    else if (!sega_psg_load(psg, f)) why = "the PSG block is refused or cut short";
    else if (std::fgetc(f) != EOF) why = "bytes follow the PSG block";
    else if (std::ferror(f)) why = "the file could not be read";
    StateFileKey key{};
    const bool keyed = !why && file_key(f, &key);
    std::fclose(f);
    if (why) {
        if (!genesis_rb_load(blob.data(), blob_size)) {
            std::fputs("[LOAD] fatal: could not restore pre-load state\n", stderr);
            std::abort();
        }
        std::fprintf(stderr, "[LOAD] failed/truncated %s\n", resolved);
        std::fprintf(stderr, "[LOAD]   %s; nothing was changed\n", why);
        return 0;
    }
    static const uint8_t kEmptyQueue[4] = {};
    g_rb_audio_links.evq_load(kEmptyQueue, sizeof kEmptyQueue);
    // What the file does not hold comes back from its place file, or from
    // what this run kept at the save of these very bytes.
    std::string place_why;
    const char *from = nullptr;
    const PlaceLoad place =
        keyed ? state_place_load(resolved, key, &place_why) : PlaceLoad::Missing;
    const FilePositionRestore kept = place == PlaceLoad::Restored || !keyed
                                         ? FilePositionRestore::None
                                         : file_positions_restore(key);
    if (place == PlaceLoad::Restored) from = "its place came with the file";
    else if (kept == FilePositionRestore::Restored) from = "its place was kept by this run";
    std::string what;
    if (!from) {
        const std::string place_name = state_place_path(resolved, key);
        const char *slash = std::strrchr(place_name.c_str(), '/');
        if (place == PlaceLoad::Refused)
            what =
                std::string(slash ? slash + 1 : place_name.c_str()) + " is not used: " + place_why;
        else if (kept == FilePositionRestore::Refused)
            what = "saved in this run, but the game fiber has been made anew since";
        else what = "no place in the game's code was saved with it";
    }
    std::fprintf(stderr, "[LOAD] loaded %s\n", resolved);
    say_position(from, what.c_str());
    genesis_local_states_clear_history();
    g_local_states_links.audio_reset();
    g_local_states_links.file_loaded(resolved);
    return 1;
}

void slot_path(int slot, bool thumb, char *out, size_t size) {
    std::snprintf(out, size, "%snative_save_%d.bin%s", s_dir.c_str(), slot, thumb ? ".thumb" : "");
}

namespace {

// The digest a thumbnail carries of the slot state it shows: FNV-1a 64 of
// the whole state file. False when the file cannot be read as a regular file.
bool slot_state_digest(int slot, uint64_t *digest) {
    char path[640];
    slot_path(slot, false, path, sizeof path);
    std::string bytes;
    if (base_read_regular_file(path, &bytes, nullptr, kSlotStateLimit) != 1) return false;
    *digest = fnv1a64(bytes.data(), bytes.size());
    return true;
}

}  // namespace

// Every slot file and thumbnail is opened as a regular file only (a FIFO
// left at a name would block the grid). The state and its thumbnail are two
// separate replaces; the thumbnail carries the digest of the state it was
// made for, so a thumbnail left from an earlier save is not shown. A
// thumbnail without that tail (another writer's, or with other bytes after
// the pixels) is shown as it is.
void refresh_slots() {
    for (int n = 1; n <= kQuickSlots; ++n) {
        uint64_t digest = 0;
        s_slot_exists[n - 1] = slot_state_digest(n, &digest);
        s_slot_has_thumb[n - 1] = 0;
        if (!s_slot_exists[n - 1]) continue;
        char path[640];
        slot_path(n, true, path, sizeof path);
        std::FILE *f = base_fopen_regular(path, "rb");
        if (!f) continue;
        // One byte past a digest tail tells a digest from other trailing bytes.
        std::vector<uint8_t> t(kThumbFileSize + 1);
        const size_t got = std::fread(t.data(), 1, t.size(), f);
        std::fclose(f);
        if (got < kThumbPartSize) continue;
        const bool digest_always = std::memcmp(t.data(), kThumbMagicDigestAlways, 8) == 0;
        if (!digest_always && std::memcmp(t.data(), kThumbMagic, 8) != 0) continue;
        if (got == kThumbFileSize || digest_always) {
            if (got < kThumbFileSize) continue;
            // A picture of an earlier state is not shown.
            if (le::get64(t.data() + kThumbPartSize) != digest) continue;
        }
        std::memcpy(s_slot_thumb[n - 1].px, t.data() + 8, 4 * kThumbPixels);
        s_slot_has_thumb[n - 1] = 1;
    }
}

int slot_exists(int slot) { return slot >= 1 && slot <= kQuickSlots ? s_slot_exists[slot - 1] : 0; }

const uint32_t *slot_thumb(int slot) {
    if (slot < 1 || slot > kQuickSlots || !s_slot_has_thumb[slot - 1]) return nullptr;
    return s_slot_thumb[slot - 1].px;
}

int save_slot_thumb(int slot, const uint32_t *pixels) {
    if (slot < 1 || slot > kQuickSlots || !pixels) return 0;
    char path[640];
    slot_path(slot, true, path, sizeof path);
    uint64_t digest = 0;
    if (!slot_state_digest(slot, &digest)) {
        refresh_slots();
        return 0;
    }
    std::vector<uint8_t> file(kThumbFileSize);
    std::memcpy(file.data(), kThumbMagic, 8);
    std::memcpy(file.data() + 8, pixels, 4 * kThumbPixels);
    le::put64(file.data() + kThumbPartSize, digest);
    const int ok = recomp_atomic_file_store(path, file.data(), file.size());
    refresh_slots();
    return ok;
}

void genesis_local_states_slot_saved(int slot) {
    if (slot >= 1 && slot <= kQuickSlots) save_slot_thumb(slot, s_live_thumb.px);
}

void genesis_local_states_shutdown() {
    if (s_ring) {
        std::fprintf(stderr,
                     "[rewind] shutdown: %d snapshots retained, %zu guest/presentation/thumbnail "
                     "bytes\n",
                     s_count, static_cast<size_t>(s_history_bytes));
    }
    rbe_snap_ring_destroy(s_ring);
    s_ring = nullptr;
    // Only the s_count entries in use hold bytes: the others were cleared
    // when they left the ring (and the untouched ones stay so).
    for (int k = 0; k < s_count; ++k) remove_entry(s_meta[static_cast<size_t>(entry_index(k))]);
    s_meta.reset();
    s_mode = s_head = s_count = s_depth = 0;
    s_cadence = 0;
    s_tick = 0;
}

void genesis_local_states_configure(const char *dir, int enabled, int depth, int interval) {
    genesis_local_states_shutdown();
    local_states_set_dir(dir);
    const char *sw = std::getenv("KORVANE_REWIND");
    if (sw && sw[0] == '0') enabled = 0;
    depth = env_int("KORVANE_REWIND_DEPTH", depth, 4, 240);
    interval = env_int("KORVANE_REWIND_INTERVAL", interval, 1, 60);
    s_depth = depth;
    s_interval = interval;
    if (!enabled) return;
    s_ring = rbe_snap_ring_create(static_cast<uint32_t>(depth));
    s_meta.reset(
        static_cast<RewindEntry *>(std::calloc(static_cast<size_t>(depth), sizeof(RewindEntry))));
    if (!s_ring || !s_meta) {
        std::fputs("[rewind] allocation failed; disabled\n", stderr);
        genesis_local_states_shutdown();
        s_depth = depth;
        return;
    }
    std::fprintf(stderr, "[rewind] %d snapshots, interval %d (%.1f seconds)\n", depth, interval,
                 depth * interval / 60.0);
}

void genesis_local_states_clear_history() {
    rbe_snap_ring_clear(s_ring);
    for (int k = 0; k < s_count; ++k) remove_entry(s_meta[static_cast<size_t>(entry_index(k))]);
    s_cadence = s_head = s_count = 0;
    s_tick = 0;
}

void genesis_local_states_note_frame(const uint32_t *pixels, int stride, int width, int height) {
    if (!pixels || stride < width || width < 1 || height < 1 || s_mode != 0) return;
    bool due = false;
    if (s_ring) due = ++s_cadence >= s_interval;
    make_thumb(pixels, stride, width, height, due);
    if (!due) return;
    s_cadence = 0;
    if (!rbe_snap_ring_capture(s_ring, s_tick + 1, genesis_rb_capture, nullptr)) return;
    s_captures++;
    s_tick++;
    size_t size = 0;
    rbe_snap_ring_peek(s_ring, s_tick, &size);
    if (s_count == 0)
        std::fprintf(stderr, "[rewind] snapshot size %zu bytes; full ring about %.1f MiB\n", size,
                     s_depth * static_cast<double>(size) / 1048576.0);
    RewindEntry &e = s_meta[static_cast<size_t>(s_head)];
    remove_entry(e);
    e.tick = s_tick;
    e.guest_bytes = size;
    e.presentation_bytes = 0;
    e.thumb = s_live_thumb;
    s_history_bytes += size;
    s_head = (s_head + 1) % s_depth;
    if (s_count < s_depth) s_count++;
    const uint64_t fixed = uint64_t(s_depth) * kRewindEntryBytes;
    while (s_count > 1 && s_history_bytes + fixed > kRewindBudget) {
        RewindEntry &old = s_meta[static_cast<size_t>((s_depth + s_head - s_count) % s_depth)];
        rbe_snap_ring_drop_tick(s_ring, old.tick);
        remove_entry(old);
        s_count--;
    }
    const uint64_t retained = s_history_bytes + fixed;
    if (s_tick == 1)
        std::fprintf(stderr,
                     "[rewind] local presentation %zu bytes; retained history %zu bytes; budget %u "
                     "MiB (plus one capture spare)\n",
                     size_t{0}, static_cast<size_t>(retained), 128u);
}

int genesis_local_states_open_rewind() {
    if (!s_ring || s_count < 2 || s_mode != 0) return 0;
    s_selected = 0;
    s_mode = 1;
    return 1;
}

int genesis_local_states_open_slots() {
    if (s_mode != 0) return 0;
    refresh_slots();
    s_selected = 0;
    s_status[0] = 0;
    s_mode = 2;
    return 1;
}

void genesis_local_states_close() {
    s_mode = 0;
    s_selected = 0;
}

int genesis_local_states_accept() {
    if (s_mode == 1) {
        const int k = s_selected;
        if (k < 0 || k >= s_count) return 0;
        RewindEntry &e = s_meta[static_cast<size_t>(entry_index(k))];
        size_t size = 0;
        const uint8_t *blob = rbe_snap_ring_peek(s_ring, e.tick, &size);
        if (e.presentation_bytes || !blob || !genesis_rb_load(blob, size)) return 0;
        rbe_snap_ring_drop_after(s_ring, e.tick);
        for (int i = 0; i < k; ++i) remove_entry(s_meta[static_cast<size_t>(entry_index(i))]);
        s_count -= k;
        s_head = ((s_head - k) % s_depth + s_depth) % s_depth;
        s_tick = e.tick;
        s_cadence = 0;
        genesis_local_states_close();
        return 1;
    }
    if (s_mode == 2) {
        const int n = s_selected + 1;
        if (!slot_exists(n)) return 0;
        char path[640];
        slot_path(n, false, path, sizeof path);
        if (runner_load_state_file(path)) {
            genesis_local_states_close();
            return 1;
        }
        std::snprintf(s_status, sizeof s_status, "LOAD FAILED");
        return 0;
    }
    return 0;
}

void genesis_local_states_save() {
    if (s_mode != 2) return;
    const int n = s_selected + 1;
    char path[640];
    slot_path(n, false, path, sizeof path);
    if (!runner_save_state_file(path)) {
        std::snprintf(s_status, sizeof s_status, "SAVE FAILED");
        return;
    }
    save_slot_thumb(n, s_live_thumb.px);
    std::snprintf(s_status, sizeof s_status, "SLOT %d SAVED", n);
}

int local_states_mode() { return s_mode; }
int local_states_selected() { return s_selected; }
void local_states_select(int index) {
    const int limit = s_mode == 1 ? s_count : s_mode == 2 ? kQuickSlots : 0;
    if (limit > 0) s_selected = clamp(index, 0, limit - 1);
}
int local_states_history_count() { return s_count; }
const uint32_t *local_states_history_thumb(int k) {
    if (k < 0 || k >= s_count) return nullptr;
    return s_meta[static_cast<size_t>(entry_index(k))].thumb.px;
}
const char *local_states_status() { return s_status; }
const uint32_t *local_states_live_thumb() { return s_live_thumb.px; }
uint64_t local_states_history_bytes() { return s_history_bytes; }
uint32_t local_states_tick() { return s_tick; }
uint64_t local_states_captures() { return s_captures; }
int local_states_depth() { return s_depth; }
int local_states_interval() { return s_interval; }

LoadHold &local_states_load_hold() { return s_load_hold; }
int &local_states_load_key() { return s_load_key; }
void local_states_cancel_hold() {
    s_load_key = 0;
    s_load_hold = {};
}
