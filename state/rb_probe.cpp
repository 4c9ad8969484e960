/*
 * Checks that a rollback snapshot puts the game back exactly and that replaying the same input
 * from it gives the same digests. At each period the pre-tick hook saves a blob and its digest;
 * the post-tick hook then records input and digest for a number of ticks, loads the blob, steps
 * the recorded inputs again and compares. The two hooks must therefore be called around each live
 * tick, as s_recording carries the open window from one to the other. The pre-tick hook also
 * starts the section self-test and the rewind test at their ticks. Settings are read from the
 * environment on first use, and results go to stderr.
 */
#include "state/rb_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_input.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state_vars.h"
#include "state/local_states.h"
#include "state/rb_state.h"

namespace {

// Bounds the two recording arrays below; probe_read_env clamps the depth to it, which keeps the
// index s_recording - 1 inside them.
constexpr int kMaxDepth = 64;

// Ticks from one window start to the next: -1 until the environment has been read, 0 when windows
// are off.
int s_period = -1;
int s_depth = 8;
int s_selftest_tick = -1;
// Advanced by rb_probe_post_tick alone. Windows and tests are scheduled by this count and not by
// s_ticks, which a rewind restore moves.
uint32_t s_ticks_seen;
// 0 when no window is open, else one more than the ticks recorded so far.
int s_recording;
std::vector<uint8_t> s_s0;
size_t s_s0_len;
rb_digest s_s0_digest;
SimInput s_rec_in[kMaxDepth];
rb_digest s_rec_dig[kMaxDepth];
uint32_t s_passes, s_fails, s_sym_fails;
// The minimum starts at the top so that the first snapshot replaces it; a maximum of 0 means none
// was taken, and the report then leaves out both.
size_t s_bytes_min = SIZE_MAX, s_bytes_max;
int s_statics, s_stackscan;
int s_rewind_test_tick = -1;
uint32_t s_rewind_test_phase;
constexpr uint32_t kRewindTestGap = 1600;
RbTimingSet s_t_save, s_t_load, s_t_digest, s_t_tick;
std::vector<uint8_t> s_img;

// A timer over the host's steady clock, in milliseconds.
double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The process's writable static data as the linker lays it out: initialised
// data, then zero-initialised data.
extern "C" char __data_start[], _edata[], __bss_start[], _end[];

namespace {

// The range is half open: `end` is the first address past the area.
struct StaticArea {
    const char *name;
    uintptr_t begin, end;
};
// The copy and the report must both walk area 0 and then area 1, as the image is one row of bytes
// with no mark where the second area starts.
StaticArea static_area(int which) {
    if (which == 0)
        return {".data", reinterpret_cast<uintptr_t>(__data_start),
                reinterpret_cast<uintptr_t>(_edata)};
    return {".bss ", reinterpret_cast<uintptr_t>(__bss_start), reinterpret_cast<uintptr_t>(_end)};
}
size_t statics_size() {
    const StaticArea d = static_area(0), b = static_area(1);
    return (d.end - d.begin) + (b.end - b.begin);
}

// Byte reads across every global, redzones included: invisible to the
// address sanitizer, and never turned into a library copy it would check.
__attribute__((no_sanitize("address"))) uint8_t peek(uintptr_t at) {
    return *reinterpret_cast<const volatile uint8_t *>(at);
}
__attribute__((no_sanitize("address"))) uint64_t peek64(uintptr_t at) {
    return *reinterpret_cast<const volatile uint64_t *>(at);
}

// s_img's own header lies in the static data being copied, so the vector gets its size before the
// first byte is read; a resize after that would show up as a difference.
void statics_copy(std::vector<uint8_t> &img) {
    if (img.size() != statics_size()) img.resize(statics_size());
    size_t k = 0;
    for (int a = 0; a < 2; ++a) {
        const StaticArea area = static_area(a);
        for (uintptr_t p = area.begin; p < area.end; ++p) img[k++] = peek(p);
    }
}

// The static bytes that differ from the copy taken at the window start, as
// runs (a run goes on while the next differing byte lies within 8 bytes).
void statics_report(uint32_t pass) {
    // An image of another size, such as the empty one after a reset, has no byte that could be
    // matched to an address.
    if (s_img.size() != statics_size()) return;
    std::fprintf(stderr, "rb_probe: statics pass=%u data=%p bss=%p (addresses for nm)\n", pass,
                 static_cast<void *>(__data_start), static_cast<void *>(__bss_start));
    // Limits the lines printed, not the count: `runs` goes on rising past it.
    constexpr size_t kMaxRuns = 200000;
    size_t runs = 0, bytes = 0, k = 0;
    for (int a = 0; a < 2; ++a) {
        const StaticArea area = static_area(a);
        uintptr_t run_at = 0, last = 0;
        bool open = false;
        auto close = [&] {
            if (open && runs++ < kMaxRuns)
                std::fprintf(stderr, "rb_probe:   %s %p +%zu\n", area.name,
                             reinterpret_cast<void *>(run_at), size_t(last - run_at + 1));
            open = false;
        };
        // k moves on with p for equal bytes too, and runs on from the first area into the second,
        // so s_img[k] stays the copy of the byte at p.
        for (uintptr_t p = area.begin; p < area.end; ++p, ++k) {
            if (peek(p) == s_img[k]) continue;
            bytes++;
            // Differing bytes at offsets 0 and 8 form one run of +9, while 0 and 9 form two runs
            // of +1 each.
            if (open && p - last > 8) close();
            if (!open) {
                run_at = p;
                open = true;
            }
            last = p;
        }
        // Ends a run still open at the area's last byte, so that no run reaches across into the
        // next area.
        close();
    }
    std::fprintf(stderr, "rb_probe: statics pass=%u not-restored runs=%zu bytes=%zu\n", pass, runs,
                 bytes);
}

// Words of the parked game stack that look like heap addresses: above
// 10000h, outside the stack and the static data, and within 3FFFFFFFh of a
// fresh heap block. Those survive a restore that puts the stack back.
void stackscan_report(uint32_t pass) {
    FiberParked f;
    if (!game_fiber_parked(&f) || f.stack_high <= f.stack_low) return;
    // Only the block's address matters, as a sample of where the heap lies, so it can be freed at
    // once.
    void *probe = std::malloc(64);
    const uintptr_t heap = reinterpret_cast<uintptr_t>(probe);
    std::free(probe);
    // Rounded down so that each read is of an aligned word; the offsets printed count from here.
    const uintptr_t lo = f.stack_low & ~uintptr_t(7);
    // The stack grows downward, so zero words at its low end are taken as not yet used: the scan
    // and its word count begin at the first non-zero word.
    uintptr_t at = lo;
    while (at + 8 <= f.stack_high && peek64(at) == 0) at += 8;
    const uintptr_t static_lo = reinterpret_cast<uintptr_t>(__data_start);
    const uintptr_t static_hi = reinterpret_cast<uintptr_t>(_end);
    size_t words = 0, refs = 0;
    for (; at + 8 <= f.stack_high; at += 8) {
        words++;
        const uintptr_t v = static_cast<uintptr_t>(peek64(at));
        if (v <= 0x10000 || (v >= f.stack_low && v < f.stack_high) ||
            (v >= static_lo && v < static_hi))
            continue;
        // The smaller address is taken from the larger, since an unsigned difference would
        // otherwise wrap to a huge distance.
        const uintptr_t dist = v > heap ? v - heap : heap - v;
        if (dist > 0x3FFFFFFF) continue;
        // The first 16 are printed, but all are counted.
        if (refs++ < 16)
            std::fprintf(stderr, "rb_probe:   stack+%#zx -> %#zx (heap?)\n", size_t(at - lo),
                         size_t(v));
    }
    std::fprintf(stderr, "rb_probe: stackscan pass=%u words=%zu heap_refs=%zu\n", pass, words,
                 refs);
}

// The value is read as a number, so "1" turns the flag on, while "0" or a word such as "yes"
// leaves it off.
int env_flag(const char *name) {
    const char *v = std::getenv(name);
    return v && std::atoi(v) != 0 ? 1 : 0;
}

// Unset or empty gives -1, which means off; 0 is a real tick and cannot serve for that.
int env_tick(const char *name) {
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : -1;
}

// The body runs once, as it moves s_period off -1; rb_probe_reset sets -1 again to have the
// environment read anew.
void probe_read_env() {
    if (s_period != -1) return;
    s_period = 0;
    s_depth = 8;
    if (const char *v = std::getenv("GENESIS_RB_PROBE"); v && *v) {
        // The number ends at the colon: "60:10" gives period 60 and depth 10, and "60" alone keeps
        // the depth of 8.
        s_period = std::atoi(v);
        if (const char *colon = std::strchr(v, ':')) {
            s_depth = std::atoi(colon + 1);
            if (s_depth < 1) s_depth = 1;
            if (s_depth > kMaxDepth) s_depth = kMaxDepth;
        }
        // Keeps the window shorter than the period: "6:10" becomes depth 5. A period of 1 keeps a
        // depth of 1, the least a window can have.
        if (s_period > 0 && s_depth >= s_period) s_depth = s_period > 1 ? s_period - 1 : 1;
    }
    // A negative setting becomes plain off; left at -1 it would read as an environment not yet
    // looked at.
    if (s_period < 0) s_period = 0;
    s_selftest_tick = env_tick("GENESIS_RB_SELFTEST");
    s_rewind_test_tick = env_tick("GENESIS_RB_REWIND_TEST");
    s_statics = env_flag("GENESIS_RB_PROBE_STATICS");
    s_stackscan = env_flag("GENESIS_RB_PROBE_STACKSCAN");
    if (s_period > 0)
        std::fprintf(stderr, "rb_probe: armed period=%d depth=%d statics=%d stackscan=%d\n",
                     s_period, s_depth, s_statics, s_stackscan);
}

// The names of the part words where a and b differ, comma-separated.
std::string differing_parts(const rb_digest &a, const rb_digest &b) {
    std::string out;
    // Word 0 has no part name and is left out, so word i takes name i - 1. If word 0 alone
    // differs, the result is empty.
    for (int i = 1; i < kRbDigestWords; ++i) {
        if (a.w[i] == b.w[i]) continue;
        if (!out.empty()) out += ',';
        out += k_part_names[i - 1];
    }
    // A list longer than 255 characters is cut there, even inside a name.
    return out.substr(0, 255);
}

// Compares all the words, which is stricter than the window checks: those look at word 0 and use
// the rest to name the parts.
bool same(const rb_digest &a, const rb_digest &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Used for windows; the self-test calls digest_now instead, so its digests stay out of the cost
// figures.
rb_digest digest_timed() {
    const double t0 = now_ms();
    rb_digest d;
    genesis_rb_digest(&d);
    rb_timing_add(&s_t_digest, now_ms() - t0);
    return d;
}

rb_digest digest_now() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

// A snapshot of the live machine as the replay records it: the blob is
// written untracked (timed into set when given), then stamped with the
// recorder's next checkpoint id, so that a later restore can be replayed.
size_t save_recorded(uint8_t *buffer, size_t capacity, RbTimingSet *set) {
    const double t0 = now_ms();
    const size_t n = genesis_rb_save_untracked(buffer, capacity);
    if (set) rb_timing_add(set, now_ms() - t0);
    // Returns before a checkpoint id is asked for, so a failed save uses none up.
    if (!n) return 0;
    const uint64_t id = g_rb_replay_links.checkpoint();
    // The id overwrites bytes 8 to 15 of the blob's header.
    std::memcpy(buffer + 8, &id, sizeof id);
    return n;
}

// Walks the frames after the header, each a 4-byte length and then its data, and returns where the
// data of frame `index` starts. With lengths 10 and 20, index 1 gives kRbHeaderSize + 4 + 10 + 4.
// The walk has no bounds check, so the blob must have passed genesis_rb_framing_ok and the index
// must be below the section count.
size_t frame_offset(const std::vector<uint8_t> &blob, uint32_t index, uint32_t *length) {
    size_t at = kRbHeaderSize;
    for (uint32_t i = 0;; ++i) {
        uint32_t len;
        std::memcpy(&len, &blob[at], 4);
        if (i == index) {
            *length = len;
            return at + 4;
        }
        at += 4 + len;
    }
}

}  // namespace

// Clears the counts, the timings and any open window. The depth and the self-test tick are not
// touched, as the next read of the environment sets both.
void rb_probe_reset() {
    s_period = -1;
    s_ticks_seen = 0;
    s_recording = 0;
    s_passes = s_fails = s_sym_fails = 0;
    s_bytes_min = SIZE_MAX;
    s_bytes_max = 0;
    s_statics = s_stackscan = 0;
    s_t_save.n = s_t_load.n = s_t_digest.n = s_t_tick.n = 0;
    s_img.clear();
    s_rewind_test_tick = -1;
    s_rewind_test_phase = 0;
}

// Once the set is full, further samples are dropped, so the figures describe the first kCapacity
// of them.
void rb_timing_add(RbTimingSet *set, double ms) {
    if (set->n < RbTimingSet::kCapacity) set->ms[set->n++] = ms;
}

// Sorts the samples in place and picks by position: of 200 samples, p50 is index 100, p99 is index
// 198 and the maximum is index 199. The p99 product is made in 64 bits so that it cannot overflow.
void tset_print(const char *label, RbTimingSet *set) {
    const uint32_t n = set->n;
    if (n == 0) return;
    std::sort(set->ms, set->ms + n);
    std::fprintf(stderr, "rb_probe: cost %-6s n=%u p50=%.3fms p99=%.3fms max=%.3fms\n", label, n,
                 set->ms[n / 2], set->ms[static_cast<uint64_t>(n) * 99 / 100], set->ms[n - 1]);
}

// The rewind test's tick does not count here: that test runs only along with a period or a
// self-test tick.
int rb_probe_armed() {
    probe_read_env();
    return s_period > 0 || s_selftest_tick >= 0 ? 1 : 0;
}

RbProbeCounts rb_probe_counts() { return {s_passes, s_fails, s_sym_fails, s_period, s_depth}; }

// Returns the number of failed checks, or 1 when no snapshot could be made. One snapshot and its
// digest d0 serve the whole run, and each check must leave the machine at d0, because the next one
// compares against it.
int genesis_rb_selftest() {
    int failures = 0;
    const size_t bound = genesis_rb_bound();
    std::vector<uint8_t> snap, copy;
    try {
        snap.resize(bound);
        copy.resize(bound);
    } catch (const std::bad_alloc &) {
        std::fputs("[rb_selftest] FAIL: could not snapshot\n", stderr);
        return 1;
    }
    // This blob stays unchanged from here on: damage is done in `copy`, and `snap` brings the
    // machine back.
    const size_t len = save_recorded(snap.data(), snap.size(), nullptr);
    if (!len || !genesis_rb_framing_ok(snap.data(), len)) {
        std::fputs("[rb_selftest] FAIL: could not snapshot\n", stderr);
        return 1;
    }
    const rb_digest d0 = digest_now();
    {
        const int equal = replay_hash_matches_blob(snap.data(), len, bound);
        // Filled with known values so that a call refused for a capacity one byte short can be
        // shown to have written nothing.
        uint32_t out[4] = {1, 2, 3, 4};
        const int refused = genesis_rb_replay_hashes(out, bound - 1) == 0;
        const int bounded = refused && out[0] == 1 && out[1] == 2 && out[2] == 3 && out[3] == 4;
        const int unchanged = same(digest_now(), d0);
        const bool ok = equal && bounded && unchanged;
        failures += ok ? 0 : 1;
        std::fprintf(stderr,
                     "[rb_selftest] replay-stream partitions=4 equal=%d bounded=%d "
                     "unchanged=%d %s\n",
                     equal, bounded, unchanged, ok ? "OK" : "FAIL");
    }
    {
        // A blob one byte short must be refused, and the refusal must leave the machine as it was.
        const int rejected = genesis_rb_load(snap.data(), len - 1) == 0;
        const int unchanged = same(digest_now(), d0);
        failures += rejected && unchanged ? 0 : 1;
        std::fprintf(stderr, "[rb_selftest] truncated framing rejected=%d unchanged=%d %s\n",
                     rejected, unchanged, rejected && unchanged ? "OK" : "FAIL");
    }
    // One index serves both the blob's frames and k_sections, so the two must be in the same
    // order.
    for (uint32_t i = 0; i < kRbSectionCount; ++i) {
        const rb_section &s = k_sections[i];
        uint32_t L;
        const size_t at = frame_offset(snap, i, &L);
        const std::string name = s.name;
        if (L == 0) {
            std::fprintf(stderr, "[rb_selftest] %-8s len=%-7u skipped (%s)\n", s.name, L, "empty");
            continue;
        }
        // The exec section is left out whatever its length; the other two are left out when they
        // are too short to hold an entry worth flipping.
        if (name == "exec" || (name == "evq" && L <= 8) || (name == "fm" && L <= 16)) {
            std::fprintf(stderr, "[rb_selftest] %-8s len=%-7u skipped (%s)\n", s.name, L,
                         "no mutable byte: host addresses or empty");
            continue;
        }
        // A byte every value of which loads: the first event's time, a chip
        // register (the chip image's first 8 bytes are its magic, version and
        // size, which a load checks), the PSG's first tone period, a VRAM
        // byte, the low byte of player 1's pad word (the middle of the input
        // section is a six-button flag, 0 or 1 only); elsewhere the middle.
        size_t flip = L / 2;
        if (name == "evq") flip = 4;
        else if (name == "fm") flip = 12;
        else if (name == "psg") flip = 0;
        else if (name == "machine") flip = 256;
        else if (name == "input") flip = 0;
        // The fixed offsets can lie past the end of a short section: a machine section of 256
        // bytes has no byte 256.
        if (flip >= L) {
            std::fprintf(stderr, "[rb_selftest] %-8s len=%-7u skipped (%s)\n", s.name, L,
                         "no mutable byte: host addresses or empty");
            continue;
        }
        // Copied afresh for each section, since the save below reuses this buffer and overwrites
        // it.
        std::memcpy(copy.data(), snap.data(), len);
        // XOR with a non-zero value changes the byte whatever it held.
        copy[at + flip] ^= 0x5A;
        const int load = genesis_rb_load(copy.data(), len);
        const rb_digest d1 = digest_now();
        // The fresh blob only feeds the hash comparison: it is no checkpoint
        // of the recording.
        const size_t live_bound = genesis_rb_bound();
        // The buffer may grow but is not shrunk, as it must still take `len` bytes of the snapshot
        // for the next section.
        if (copy.size() < live_bound) copy.resize(live_bound);
        // After a refused load n stays 0, so the replay comparison is skipped and the section
        // counts as failed.
        const size_t n = load ? genesis_rb_save_untracked(copy.data(), copy.size()) : 0;
        const int replay = load && n && replay_hash_matches_blob(copy.data(), n, copy.size());
        const int readonly = same(digest_now(), d1);
        int changed = 0, leaked = 0;
        for (int w = 1; w < kRbDigestWords; ++w) {
            if (d1.w[w] == d0.w[w]) continue;
            // Section id 4 owns digest words 5 to 7; another id owns the word one above it, so id
            // 2 may change word 3. A change in a word the section does not own is a leak.
            const bool own = s.id == 4 ? (w >= 5 && w <= 7) : w == static_cast<int>(s.id) + 1;
            (own ? changed : leaked) = 1;
        }
        // Undoes the flip before the next section is tried; otherwise its changes would be counted
        // there as leaks.
        const int restored = genesis_rb_load(snap.data(), len) && same(digest_now(), d0);
        // Word 0 must differ as well: a window compares that word, so a change seen in a part word
        // alone would go unnoticed there.
        const bool ok =
            load && changed && restored && replay && readonly && !leaked && d1.w[0] != d0.w[0];
        failures += ok ? 0 : 1;
        std::fprintf(stderr,
                     "[rb_selftest] %-8s len=%-7u flip@%-6zu load=%d changed=%d leaked=%d "
                     "restored=%d replay=%d readonly=%d %s\n",
                     s.name, L, flip, load, changed, leaked, restored, replay, readonly,
                     ok ? "OK" : "FAIL");
    }
    std::fprintf(stderr, "[rb_selftest] %s (%d failure(s))\n", failures ? "FAIL" : "PASS",
                 failures);
    return failures;
}

namespace {

// One phase of the rewind test: the rewind strip restores an older history
// entry (far back, near, the newest) exactly as a player's pick would. A
// strip that cannot open or a refused restore ends the run: the test is
// meaningless past that point.
void rewind_test_phase() {
    const uint32_t before = s_ticks;
    const int entries = local_states_history_count();
    // Needs at least two entries, so that going back can differ from the newest, and a closed
    // states window.
    if (entries < 2 || local_states_mode() != 0 || !genesis_local_states_open_rewind()) {
        std::fputs("rb_probe: rewind test open FAIL\n", stderr);
        std::abort();
    }
    // Steps back from the newest entry, one for each phase, cut to the oldest there is: with 100
    // entries the phases select 99, 30 and 0. The caller must keep the phase at 2 or below.
    const int back[3] = {240, 30, 0};
    const int selected = std::min(entries - 1, back[s_rewind_test_phase]);
    local_states_select(selected);
    if (!genesis_local_states_accept()) {
        std::fputs("rb_probe: rewind test restore FAIL\n", stderr);
        std::abort();
    }
    g_rb_audio_links.bridge_reset();
    std::fprintf(stderr, "rb_probe: rewind test phase=%u selected=%d before=%u after=%u OK\n",
                 s_rewind_test_phase, selected + 1, before, s_ticks);
    s_rewind_test_phase++;
}

}  // namespace

// The order matters: a rewind or a self-test due at this tick runs first, so a window opened in
// the same call snapshots the state they leave behind.
void rb_probe_pre_tick() {
    probe_read_env();
    if (s_period <= 0 && s_selftest_tick < 0) return;
    // With a test tick of 500 the phases fall due at 500, 2100 and 3700. A phase due inside an
    // open window waits for it to close, because a restore there would break the recorded run of
    // ticks; hence the test for "at or past".
    if (s_rewind_test_tick >= 0 && s_rewind_test_phase <= 2 && !s_recording &&
        s_ticks_seen >=
            static_cast<uint32_t>(s_rewind_test_tick) + s_rewind_test_phase * kRewindTestGap)
        rewind_test_phase();
    // Equality makes this run at one tick, as the count moves on after each tick.
    if (s_selftest_tick >= 0 && static_cast<uint32_t>(s_selftest_tick) == s_ticks_seen) {
        std::fprintf(stderr, "rb_probe: selftest at tick %u\n", s_ticks_seen);
        genesis_rb_selftest();
    }
    // A period of 60 opens windows at 60, 120 and so on; tick 0 is passed over, although it is a
    // multiple too.
    if (s_period <= 0 || s_recording || s_ticks_seen == 0 ||
        s_ticks_seen % static_cast<uint32_t>(s_period) != 0)
        return;
    try {
        s_s0.resize(genesis_rb_bound());
    } catch (const std::bad_alloc &) {
        return;  // no room for the start snapshot: this window is skipped
    }
    s_s0_len = save_recorded(s_s0.data(), s_s0.size(), &s_t_save);
    if (!s_s0_len) {
        std::fprintf(stderr, "rb_probe: save failed at tick %u\n", s_ticks_seen);
        return;
    }
    if (s_s0_len < s_bytes_min) s_bytes_min = s_s0_len;
    if (s_s0_len > s_bytes_max) s_bytes_max = s_s0_len;
    // Taken before the tick runs, as the reference that the digest after the restore must match.
    s_s0_digest = digest_timed();
    // Copied after the save and the digest, so that what those two leave in static data is not
    // reported as unrestored.
    if (s_statics) statics_copy(s_img);
    s_recording = 1;
}

void rb_probe_post_tick(const SimHooks *resim_hooks) {
    // Counted before the early return, since the self-test and the rewind test need the count even
    // when windows are off.
    s_ticks_seen++;
    if (s_period <= 0 || !s_recording) return;
    // The first tick of a window has s_recording at 1 and goes into slot 0.
    s_rec_in[s_recording - 1] = s_in;
    s_rec_dig[s_recording - 1] = digest_timed();
    // With a depth of 8, seven calls return here; the eighth raises the count to 9 and goes on to
    // the replay.
    if (++s_recording <= s_depth) return;
    // The window is closed before the restore, so a failed one cannot leave it open.
    s_recording = 0;
    s_passes++;
    // The tick the window began at: with 68 ticks seen and a depth of 8, it is 60.
    const uint32_t tick = s_ticks_seen - static_cast<uint32_t>(s_depth);
    const double t0 = now_ms();
    const int restored_ok = genesis_rb_load(s_s0.data(), s_s0_len);
    rb_timing_add(&s_t_load, now_ms() - t0);
    if (!restored_ok) {
        std::fprintf(stderr, "rb_probe: DIVERGE pass=%u tick=%u restore failed\n", s_passes, tick);
        s_fails++;
        return;
    }
    // Both reports must come before the first replayed step, which would change what the restore
    // left. The probe's own counters are static data too, so those that have moved since the copy
    // show up among the runs.
    if (s_statics) statics_report(s_passes);
    if (s_stackscan) stackscan_report(s_passes);
    const rb_digest restored = digest_timed();
    // A mismatch here means the save and load do not mirror each other. It has its own count, and
    // the replay still runs.
    if (restored.w[0] != s_s0_digest.w[0]) {
        std::fprintf(stderr, "rb_probe: ASYMMETRIC pass=%u tick=%u restore digest differs in %s\n",
                     s_passes, tick, differing_parts(restored, s_s0_digest).c_str());
        s_sym_fails++;
    }
    bool diverged = false;
    for (int i = 0; i < s_depth; ++i) {
        const double t1 = now_ms();
        // Stepping the full depth brings the game back to the tick it had reached before the load,
        // and live play goes on from this replayed state.
        genesis_sim_step(&s_rec_in[i], nullptr, resim_hooks);
        rb_timing_add(&s_t_tick, now_ms() - t1);
        const rb_digest d = digest_timed();
        // Only the first differing step is reported, as later ones may merely follow from it; the
        // remaining steps still run so that the game catches up.
        if (diverged || d.w[0] == s_rec_dig[i].w[0]) continue;
        diverged = true;
        std::fprintf(stderr,
                     "rb_probe: DIVERGE pass=%u tick=%u step=%d/%d parts=%s live=%016llx "
                     "replay=%016llx\n",
                     s_passes, tick + static_cast<uint32_t>(i), i + 1, s_depth,
                     differing_parts(s_rec_dig[i], d).c_str(),
                     static_cast<unsigned long long>(s_rec_dig[i].w[0]),
                     static_cast<unsigned long long>(d.w[0]));
    }
    // Counts windows, not steps: one window adds at most one failure.
    if (diverged) s_fails++;
    else std::fprintf(stderr, "rb_probe: pass=%u tick=%u depth=%d OK\n", s_passes, tick, s_depth);
}

// Prints nothing when windows are off, so a run with the self-test alone ends without a summary.
void rb_probe_report() {
    if (s_period <= 0) return;
    tset_print("save", &s_t_save);
    tset_print("load", &s_t_load);
    tset_print("digest", &s_t_digest);
    tset_print("resim", &s_t_tick);
    if (s_bytes_max)
        std::fprintf(stderr, "rb_probe: snapshot bytes min=%zu max=%zu\n", s_bytes_min,
                     s_bytes_max);
    std::fprintf(stderr,
                 "rb_probe: summary passes=%u divergences=%u asymmetric=%u period=%d depth=%d\n",
                 s_passes, s_fails, s_sym_fails, s_period, s_depth);
}
