#include "runtime/idle/idle_skip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch_frame.h"
#include "runtime/idle/idle_machine.h"

extern "C" {
uint32_t g_idle_epoch;
uint8_t g_idle_on = 1;
uint8_t g_idle_recording;
uint8_t g_idle_sleeping;
uint8_t g_idle_logging;
uint8_t g_idle_scheduler_chunk;
}
IdleCallSeen g_idle_calls[256];

namespace {

// The machine as the view shows it (idle_machine.h).
const IdleMachine &view() { return g_idle_machine; }
uint64_t &insn_count() { return *view().native_insn_count; }
uint64_t &hybrid_cycles() { return *view().hybrid_cycle_counter; }
uint64_t &direct_calls() { return *view().native_direct_calls; }
uint64_t &direct_tails() { return *view().native_direct_tails; }
uint64_t &span_count() { return *view().native_span_count; }
uint32_t &audio_cycles() { return *view().audio_cycle_counter; }
uint32_t &accumulator() { return *view().cycle_accumulator; }
uint32_t vblank_threshold() { return *view().vblank_threshold; }
uint64_t frame_count() { return *view().frame_count; }
uint64_t &misses() { return *view().miss_count_any; }
uint64_t &retired_insns() { return *view().retired_accounted_insns; }
uint64_t &capsule_returns() { return *view().retired_capsule_returns; }
uint32_t spin_addr() { return *view().spin_addr; }
uint32_t &spin_count() { return *view().spin_count; }
uint32_t poll_addr() { return *view().z80poll_last_addr; }
uint32_t poll_streak() { return *view().z80poll_streak; }
int32_t &watchdog() { return *view().watchdog_counter; }
int32_t &yield_site() { return *view().yield_site; }
uint32_t irq_in_progress() { return *view().irq_in_progress; }
uint32_t vint_latched() { return *view().own_vint_latched; }
uint32_t hint_latched() { return *view().own_hint_latched; }
int32_t in_floor() { return *view().in_floor; }

// The chunk's budget, field by field.
struct Budget {
    uint64_t &insn_base;
    uint32_t &chunk_mode;
    uint32_t &interrupt_service;
    uint32_t &divisor;
    int32_t &remaining;
    uint32_t &stamp;
};
Budget budget() {
    return {*view().budget_insn_base, *view().budget_chunk_mode, *view().budget_interrupt_service,
            *view().budget_divisor,   *view().budget_remaining,  *view().budget_stamp};
}

constexpr uint32_t kChecksFrom = 255711;  // from here every charge is a budget check
constexpr uint32_t kAccumulatorRoom = 0xF0000000u;
constexpr uint32_t kMaxPass = 65536;  // the longest pass recorded, in cycles
constexpr size_t kTraceMax = 8192;    // budget checks in one pass
constexpr size_t kCandidates = 8;
constexpr size_t kChunksMax = 512;  // more than the lines of a frame

// What every pass adds to the machine's counters.
struct Counters {
    uint64_t insns, hybrid, calls, tails, spans, misses, retired, returns;
    uint32_t cycles, accumulator;
};

Counters counters_now() {
    return {insn_count(), hybrid_cycles(), direct_calls(),    direct_tails(), span_count(),
            misses(),     retired_insns(), capsule_returns(), audio_cycles(), accumulator()};
}

Counters delta(const Counters &a, const Counters &b) {
    return {b.insns - a.insns,     b.hybrid - a.hybrid,
            b.calls - a.calls,     b.tails - a.tails,
            b.spans - a.spans,     b.misses - a.misses,
            b.retired - a.retired, b.returns - a.returns,
            b.cycles - a.cycles,   b.accumulator - a.accumulator};
}

bool same(const Counters &a, const Counters &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void credit(const Counters &d, uint64_t n) {
    insn_count() += d.insns * n;
    hybrid_cycles() += d.hybrid * n;
    direct_calls() += d.calls * n;
    direct_tails() += d.tails * n;
    span_count() += d.spans * n;
    misses() += d.misses * n;
    retired_insns() += d.retired * n;
    capsule_returns() += d.returns * n;
    audio_cycles() += static_cast<uint32_t>(d.cycles * n);
    accumulator() += static_cast<uint32_t>(d.accumulator * n);
}

// The guest state a pass starts from, beyond RAM (which the epoch covers).
struct PassState {
    CpuContext cpu;
    uint32_t spin_addr, poll_addr, poll_streak;  // the streak's length is modelled
    int32_t split, rte;
    const void *frame;
};

// No padding: field by field is byte for byte.
static_assert(sizeof(PassState) == sizeof(CpuContext) + 5 * 4 + sizeof(void *));

void store_state_now(PassState &s) {
    s.cpu = g_cpu;
    s.spin_addr = spin_addr();
    s.poll_addr = poll_addr();
    s.poll_streak = poll_streak();
    s.split = g_split_sp_popped;
    s.rte = *g_rte_pending_ptr;
    s.frame = g_recomp_native_frame;
}

// The register file against the one stored, eight bytes at a time.
bool same_cpu(const CpuContext &a, const CpuContext &b) {
    const auto *x = reinterpret_cast<const unsigned char *>(&a);
    const auto *y = reinterpret_cast<const unsigned char *>(&b);
    uint64_t diff = 0;
    for (size_t i = 0; i + 8 <= sizeof(CpuContext); i += 8) {
        uint64_t p, q;
        std::memcpy(&p, x + i, 8);
        std::memcpy(&q, y + i, 8);
        diff |= p ^ q;
    }
    static_assert(sizeof(CpuContext) % 8 == 4);
    uint32_t p, q;
    std::memcpy(&p, x + sizeof(CpuContext) - 4, 4);
    std::memcpy(&q, y + sizeof(CpuContext) - 4, 4);
    return (diff | (p ^ q)) == 0;
}

// The state stored against the state now, without making a copy of it.
bool same_state_as_now(const PassState &s) {
    return same_cpu(s.cpu, g_cpu) && s.spin_addr == spin_addr() && s.poll_addr == poll_addr() &&
           s.poll_streak == poll_streak() && s.split == g_split_sp_popped &&
           s.rte == *g_rte_pending_ptr && s.frame == g_recomp_native_frame;
}

enum Phase : uint8_t { kSeen = 0, kRecording = 1, kVerified = 2 };

struct Candidate {
    uint32_t site, a7, epoch;
    uint32_t counter;  // the counter its passes add to (0: none)
    uint32_t step;     // what one pass adds to it
    Phase phase;
    PassState state;
    // The counters when the fiber last stood here; of a candidate only seen
    // (nothing recorded or slept from it since) only the instruction count.
    Counters at;
    Counters pass;  // what one pass adds
};

// A budget check of the recorded pass: its time from the pass's start, the
// bus accesses since the check before it, and what the read it follows did
// to the spin-read streak.
enum SpinKind : uint8_t { kSpinNone = 0, kSpinStep = 1, kSpinRestart = 2 };
struct Check {
    uint32_t offset;
    uint32_t accesses;
    uint8_t spin;
};

// A line budget spent while asleep: how it began and where it ended.
struct Chunk {
    uint32_t stamp;  // the budget as the chunk began
    int32_t remaining;
    uint64_t pass;  // where it ended: pass, check, the read before the check done
    uint32_t check;
    bool pending;
    uint32_t end;  // the time it ended at
    int32_t site;  // the yield that ended it
};

Candidate s_cand[kCandidates];
// Each candidate's call site above its stack pointer, searched at every
// visit (kFree: no candidate; no site reaches $FFFFFFFF).
constexpr uint64_t kFree = ~uint64_t(0);
uint64_t s_key[kCandidates] = {kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree};
static_assert(kCandidates == 8);

// The RAM a pass under watch has written: each byte's value from before its
// first write. A pass leaves memory as it found it when every byte holds
// that value again at its end.
constexpr size_t kLogMax = 2048;
uint16_t s_log_addr[kLogMax];
uint8_t s_log_old[kLogMax];
size_t s_log_n;
bool s_log_full;
uint8_t s_logged[0x10000 / 8];
int s_log_owner = -1;

void log_clear() {
    for (size_t i = 0; i < s_log_n; ++i) s_logged[s_log_addr[i] >> 3] = 0;
    s_log_n = 0;
    s_log_full = false;
}

void log_start(int slot) {
    log_clear();
    s_log_owner = slot;
    g_idle_logging = 1;
}

void log_stop() {
    log_clear();
    s_log_owner = -1;
    g_idle_logging = 0;
}

bool log_restored() {
    if (s_log_full) return false;
    for (size_t i = 0; i < s_log_n; ++i)
        if (g_ram[s_log_addr[i]] != s_log_old[i]) return false;
    return true;
}

// A counter of a counting loop: its work-RAM offset and size in bytes.
struct Counter {
    uint16_t at;
    uint8_t size;
};

uint32_t counter_value(Counter k) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < k.size; ++i) v = v << 8 | g_ram[uint16_t(k.at + i)];
    return v;
}

void counter_store(Counter k, uint32_t v) {
    for (uint32_t i = k.size; i-- > 0; v >>= 8) {
        ram_mark(uint16_t(k.at + i));
        g_ram[uint16_t(k.at + i)] = uint8_t(v);
    }
}

uint32_t counter_mask(Counter k) { return k.size == 4 ? 0xFFFFFFFFu : 0xFFFFu; }

// Like log_restored, but the counter's bytes may hold something else: true
// when every other byte the pass wrote is back, with what the pass added to
// the counter in step (0 when it holds what it held).
bool log_restored_but(Counter k, uint32_t &step) {
    if (s_log_full) return false;
    uint32_t before = counter_value(k);
    for (size_t i = 0; i < s_log_n; ++i) {
        const uint16_t off = uint16_t(s_log_addr[i] - k.at);
        if (off < k.size) {
            const uint32_t shift = 8 * (k.size - 1 - off);
            before = (before & ~(0xFFu << shift)) | uint32_t(s_log_old[i]) << shift;
        } else if (g_ram[s_log_addr[i]] != s_log_old[i]) {
            return false;
        }
    }
    step = (counter_value(k) - before) & counter_mask(k);
    return true;
}

inline void log_byte(uint32_t at, uint8_t value) {
    const uint16_t a = static_cast<uint16_t>(at);
    const uint8_t bit = static_cast<uint8_t>(1u << (a & 7));
    if (s_logged[a >> 3] & bit) return;
    if (g_ram[a] == value) return;  // unchanged so far: nothing to put back
    if (s_log_n == kLogMax) {
        s_log_full = true;
        return;
    }
    s_logged[a >> 3] |= bit;
    s_log_addr[s_log_n] = a;
    s_log_old[s_log_n] = g_ram[a];
    ++s_log_n;
}
size_t s_next_slot;
Check s_trace[kTraceMax];
uint32_t s_trace_n;
uint32_t s_rec_accesses;  // the bus watchdog's count at the last check recorded
uint8_t s_rec_spin;       // what the read before the next check did to the streak
bool s_trace_full;
uint32_t s_trace_start;
uint64_t s_trace_insns;  // the instruction count as the recording began
int s_trace_owner = -1;  // the candidate whose pass s_trace holds
bool s_replaying;
bool s_env_read;
bool s_check_walks;  // GENESIS_IDLE_SKIP=check: every line spent at once is walked too
IdleSkipStats s_stats;

// The sleep: the fiber stands at the call site of s_cand[s_sleeper] at
// time s_t0; the recorded pass repeats from there.
int s_sleeper = -1;
uint32_t s_t0, s_acc0, s_pass_len;
// The sleeper's counter as it stood at the call site, and what a pass adds.
Counter s_count;
uint32_t s_count_base, s_count_step;
// The counter the visit being made declares (size 0: none).
Counter s_visit_counter;
// The virtual position: checks done in pass s_pos_pass, and whether the
// read before the next check is done already (a spin-read yield stopped
// there). Then the streak and the watchdog as the virtual run left them,
// and the machine at the last site crossing.
uint64_t s_pos_pass;
uint32_t s_pos_check;
bool s_pos_pending;
uint32_t s_v_spin;
// What one recorded pass adds up to: bus accesses, spin-read steps, restarts.
uint64_t s_pass_accesses;
uint32_t s_pass_steps, s_pass_restarts;
// With restarts: the steps before the first restart (they go on the streak
// the pass finds), after the last (the streak it leaves is one more), and
// the longest streak a restart begins within the pass.
uint32_t s_pass_head, s_pass_tail, s_pass_inner;
// Before check j of the pass: the bus accesses and the restarts of the
// checks ahead of it (j up to the pass's length).
uint32_t s_accesses_before[kTraceMax + 1];
uint32_t s_restarts_before[kTraceMax + 1];
int32_t s_v_watchdog;
struct Crossing {
    uint64_t pass;
    uint32_t spin;
    int32_t watchdog;
    uint32_t stamp;
    int32_t remaining;
} s_cross;
Chunk s_chunks[kChunksMax];
size_t s_chunk_n;
bool s_chunk_overflow;

void read_env() {
    if (s_env_read) return;
    s_env_read = true;
    const char *v = std::getenv("GENESIS_IDLE_SKIP");
    if (v && v[0] == '0' && v[1] == 0) g_idle_on = 0;
    if (v && std::strcmp(v, "check") == 0) s_check_walks = true;
}

// Where a walk over the recorded passes stands, with the budget.
struct WalkEnd {
    uint64_t pass;
    uint32_t check;
    bool pending;
    uint32_t spin;
    int32_t watchdog;
    Crossing cross;
    uint32_t stamp;
    int32_t remaining;
    int64_t t;
};

void walk_end_restore(const WalkEnd &w) {
    s_pos_pass = w.pass;
    s_pos_check = w.check;
    s_pos_pending = w.pending;
    s_v_spin = w.spin;
    s_v_watchdog = w.watchdog;
    s_cross = w.cross;
}

bool walk_end_same(const WalkEnd &a, const WalkEnd &b) {
    return a.pass == b.pass && a.check == b.check && a.pending == b.pending && a.spin == b.spin &&
           a.watchdog == b.watchdog && a.cross.pass == b.cross.pass &&
           a.cross.spin == b.cross.spin && a.cross.watchdog == b.cross.watchdog &&
           a.cross.stamp == b.cross.stamp && a.cross.remaining == b.cross.remaining &&
           a.stamp == b.stamp && a.remaining == b.remaining && a.t == b.t;
}

// The restarts among checks [from, to) of one pass.
inline uint32_t restarts_in(uint32_t from, uint32_t to) {
    return s_restarts_before[to] - s_restarts_before[from];
}

// spend_chunk's walk at once, for a pass without spin-read steps (nothing
// yields on the streak, so the budget alone ends the chunk) whose checks
// from the position on come at the budget's stamp or after it: the chunk
// ends at the first check at or after the yield time, in the first pass
// whose last check gets there, and the last crossing of the call site is
// at that pass's start. The streak is 1 once a restart was walked over;
// the watchdog is what the walk ends with. False (nothing changed) where
// the walk itself has to run.
[[gnu::always_inline]] inline bool spend_without_steps(uint32_t &stamp, int32_t &remaining,
                                                       int64_t &t) {
    const uint32_t n = s_trace_n;
    const uint64_t len = s_pass_len;
    if (s_pass_steps != 0 || s_pos_pending || len == 0) return false;
    uint64_t pass = s_pos_pass;
    uint32_t check = s_pos_check;
    if (check == n) {  // as the walk's first step: the pass begins again
        ++pass;
        check = 0;
    }
    const int64_t at = int64_t(s_t0) + int64_t(pass * len);
    if (at + s_trace[check].offset < int64_t(stamp)) return false;
    const int64_t yield_at = int64_t(stamp) + remaining;
    const int64_t last = at + s_trace[n - 1].offset;
    const uint64_t ahead = last < yield_at ? uint64_t(yield_at - last + int64_t(len) - 1) / len : 0;
    const uint64_t end_pass = pass + ahead;
    const int64_t base = int64_t(s_t0) + int64_t(end_pass * len);
    uint32_t lo = ahead ? 0 : check, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (base + s_trace[mid].offset < yield_at) lo = mid + 1;
        else hi = mid;
    }
    const int64_t end = base + s_trace[lo].offset;
    if (lo == n || end > int64_t(UINT32_MAX)) return false;
    bool restarted;
    if (ahead) {
        // The crossing at the start of the last pass: every check before it walked.
        restarted = restarts_in(check, n) != 0 || (ahead > 1 && s_pass_restarts != 0);
        const uint32_t spin = restarted ? 1 : s_v_spin;
        const uint64_t accesses = uint64_t(s_accesses_before[n] - s_accesses_before[check]) +
                                  (ahead - 1) * s_pass_accesses;
        const uint32_t crossed = static_cast<uint32_t>(base - int64_t(len) + s_trace[n - 1].offset);
        s_cross = {end_pass, spin, s_v_watchdog + static_cast<int32_t>(accesses), crossed,
                   remaining - static_cast<int32_t>(crossed - stamp)};
        restarted = restarted || restarts_in(0, lo + 1) != 0;
    } else {
        if (check == 0 && pass != s_pos_pass)
            s_cross = {pass, s_v_spin, s_v_watchdog, stamp, remaining};
        restarted = restarts_in(check, lo + 1) != 0;
    }
    if (restarted) s_v_spin = 1;
    s_v_watchdog = 0;
    s_pos_pass = end_pass;
    s_pos_check = lo + 1;
    t = end;
    const uint32_t now = static_cast<uint32_t>(end);
    remaining -= static_cast<int32_t>(now - stamp);
    stamp = now;
    return true;
}

// The check of GENESIS_IDLE_SKIP=check: the line spent at once from the
// position (what it ends with in at_once), which is then put back for the
// walk; false when the line cannot be spent at once.
[[gnu::noinline]] bool spend_at_once_aside(uint32_t stamp, int32_t remaining, WalkEnd &at_once) {
    const WalkEnd from = {s_pos_pass, s_pos_check, s_pos_pending, s_v_spin, s_v_watchdog,
                          s_cross,    stamp,       remaining,     0};
    int64_t t = 0;
    if (!spend_without_steps(stamp, remaining, t)) return false;
    at_once = {s_pos_pass, s_pos_check, s_pos_pending, s_v_spin, s_v_watchdog,
               s_cross,    stamp,       remaining,     t};
    walk_end_restore(from);
    return true;
}

// The walk must end where the line spent at once ended.
[[gnu::noinline]] void compare_walk_end(const WalkEnd &at_once, const WalkEnd &walked,
                                        int32_t site) {
    if (site == kIdleYieldBudget && walk_end_same(at_once, walked)) return;
    std::fprintf(stderr,
                 "[IDLE] a line spent at once ended elsewhere than its walk (pass %llu check %u, "
                 "walked: pass %llu check %u) at frame %llu\n",
                 static_cast<unsigned long long>(at_once.pass), at_once.check,
                 static_cast<unsigned long long>(walked.pass), walked.check,
                 static_cast<unsigned long long>(frame_count()));
    std::abort();
}

// Spends a line budget on the recorded passes, check by check, as the
// accessors and check_cycle_budget would: the streak of spin reads and its
// yield, the watchdog count, the budget and the counters where it yields.
// A pass without spin-read steps is spent at once (spend_without_steps).
void spend_chunk(uint32_t stamp, int32_t remaining) {
    const Chunk begun = {stamp, remaining, 0, 0, false, 0, 0};
    int32_t site = kIdleYieldBudget;
    int64_t t = 0;
    WalkEnd once;
    const bool compare = s_check_walks && spend_at_once_aside(stamp, remaining, once);
    const bool at_once = !s_check_walks && spend_without_steps(stamp, remaining, t);
    for (bool walk = !at_once; walk;) {
        if (s_pos_check == s_trace_n) {
            ++s_pos_pass;
            s_pos_check = 0;
            s_cross = {s_pos_pass, s_v_spin, s_v_watchdog, stamp, remaining};
        }
        if (s_pos_check == 0 && !s_pos_pending) {
            // Whole passes whose last check comes before the yield time and
            // whose spin reads stay within the streak's limit, at once.
            const int64_t yield_at = int64_t(stamp) + remaining;
            const int64_t last =
                int64_t(s_t0) + int64_t(s_pos_pass) * s_pass_len + s_trace[s_trace_n - 1].offset;
            if (last < yield_at) {
                uint64_t k = uint64_t(yield_at - last + s_pass_len - 1) / s_pass_len;
                if (s_pass_restarts) {
                    // The first pass goes on the streak it finds; every pass
                    // after it finds the streak the one before it left.
                    if (s_v_spin + s_pass_head > kIdleSpinReadLimit ||
                        s_pass_inner > kIdleSpinReadLimit)
                        k = 0;
                    else if (1 + s_pass_tail + s_pass_head > kIdleSpinReadLimit && k > 1) k = 1;
                } else if (s_pass_steps) {
                    const uint64_t room = s_v_spin < kIdleSpinReadLimit
                                              ? (kIdleSpinReadLimit - s_v_spin) / s_pass_steps
                                              : 0;
                    if (room < k) k = room;
                }
                if (k > 0) {
                    const int64_t end = last + int64_t(k - 1) * s_pass_len;
                    remaining -= static_cast<int32_t>(uint32_t(end) - stamp);
                    stamp = static_cast<uint32_t>(end);
                    if (s_pass_restarts) s_v_spin = 1 + s_pass_tail;
                    else s_v_spin += uint32_t(k * s_pass_steps);
                    s_v_watchdog += int32_t(k * s_pass_accesses);
                    s_pos_pass += k - 1;
                    s_pos_check = s_trace_n;
                    t = end;
                    if (remaining <=
                        0) {  // cannot happen: the last check came before the yield time
                        s_v_watchdog = 0;
                        break;
                    }
                    continue;
                }
            }
        }
        const Check &k = s_trace[s_pos_check];
        t = int64_t(s_t0) + int64_t(s_pos_pass) * s_pass_len + k.offset;
        if (!s_pos_pending) {
            s_v_watchdog += int32_t(k.accesses);
            if (k.spin == kSpinRestart) {
                s_v_spin = 1;
            } else if (k.spin == kSpinStep && ++s_v_spin > kIdleSpinReadLimit) {
                s_v_spin = 0;
                s_pos_pending = true;
                site = kIdleYieldSpinRead;
                break;
            }
        }
        s_pos_pending = false;
        const uint32_t now = static_cast<uint32_t>(t);
        if (stamp < now) remaining -= static_cast<int32_t>(now - stamp);
        stamp = now;
        ++s_pos_check;
        if (remaining <= 0) {
            s_v_watchdog = 0;
            break;
        }
    }
    if (compare)
        compare_walk_end(once,
                         {s_pos_pass, s_pos_check, s_pos_pending, s_v_spin, s_v_watchdog, s_cross,
                          stamp, remaining, t},
                         site);
    const uint32_t offset = static_cast<uint32_t>(t - int64_t(s_t0));
    audio_cycles() = s_t0 + offset;
    accumulator() = s_acc0 + offset;
    Budget b = budget();
    b.remaining = remaining;
    b.stamp = stamp;
    watchdog() = s_v_watchdog;
    spin_count() = s_v_spin;
    yield_site() = site;
    if (s_chunk_n < kChunksMax) {
        Chunk &c = s_chunks[s_chunk_n++];
        c = begun;
        c.pass = s_pos_pass;
        c.check = s_pos_check;
        c.pending = s_pos_pending;
        c.end = audio_cycles();
        c.site = site;
    } else {
        s_chunk_overflow = true;
    }
    s_stats.chunks++;
}

void go_to_sleep(int slot) {
    g_idle_machine.budget_settle();
    Candidate &c = s_cand[slot];
    const Budget b = budget();
    s_sleeper = slot;
    s_t0 = audio_cycles();
    s_acc0 = accumulator();
    s_pass_len = c.pass.cycles;
    s_pos_pass = 0;
    s_pos_check = 0;
    s_pos_pending = false;
    s_v_spin = spin_count();
    s_v_watchdog = watchdog();
    s_pass_accesses = 0;
    s_pass_steps = 0;
    s_pass_restarts = 0;
    s_pass_head = 0;
    s_pass_tail = 0;
    s_pass_inner = 0;
    s_accesses_before[0] = 0;
    s_restarts_before[0] = 0;
    for (uint32_t i = 0; i < s_trace_n; ++i) {
        s_accesses_before[i + 1] = s_accesses_before[i] + s_trace[i].accesses;
        s_restarts_before[i + 1] = s_restarts_before[i] + (s_trace[i].spin == kSpinRestart);
        s_pass_accesses += s_trace[i].accesses;
        s_pass_steps += s_trace[i].spin == kSpinStep;
        s_pass_restarts += s_trace[i].spin == kSpinRestart;
        if (s_trace[i].spin == kSpinRestart) {
            s_pass_tail = 0;
        } else if (s_trace[i].spin == kSpinStep) {
            if (s_pass_restarts == 0) ++s_pass_head;
            else ++s_pass_tail;
        }
        if (s_pass_restarts && 1 + s_pass_tail > s_pass_inner) s_pass_inner = 1 + s_pass_tail;
    }
    s_count = c.counter ? Counter{uint16_t(c.counter), uint8_t(c.counter >> 16)} : Counter{0, 0};
    s_count_step = c.step;
    s_count_base = s_count.size ? counter_value(s_count) : 0;
    s_cross = {0, s_v_spin, s_v_watchdog, b.stamp, b.remaining};
    s_chunk_n = 0;
    s_chunk_overflow = false;
    log_clear();
    g_idle_sleeping = 1;
    s_stats.sleeps++;
    yield_site() = kIdleYieldIdle;
    g_idle_machine.fiber_switch(*g_idle_machine.main_fiber);
    // Woken: the passes slept are charged and the fiber replays the pass in
    // progress from here.
}

void start_recording(int slot) {
    g_idle_machine.budget_settle();  // every check of the pass is recorded
    s_trace_owner = slot;
    s_trace_n = 0;
    s_trace_full = false;
    s_trace_start = audio_cycles();
    s_trace_insns = insn_count();
    s_rec_accesses = uint32_t(watchdog());
    s_rec_spin = kSpinNone;
    g_idle_recording = 1;
}

void stop_recording() {
    g_idle_recording = 0;
    s_trace_owner = -1;
}

bool may_sleep() {
    return accumulator() > kChecksFrom && accumulator() >= vblank_threshold() &&
           accumulator() < kAccumulatorRoom;
}

void diverged(const char *what) {
    s_stats.divergences++;
    std::fprintf(stderr,
                 "[IDLE] the woken loop did not stop where its record said (%s) at frame %llu; "
                 "idle skipping is off from here\n",
                 what, static_cast<unsigned long long>(frame_count()));
    g_idle_on = 0;
}

}  // namespace

bool idle_skip_enabled() {
    read_env();
    return g_idle_on != 0;
}

IdleSkipStats idle_skip_stats() { return s_stats; }

void idle_skip_forget() {
    read_env();
    for (uint64_t &k : s_key) k = kFree;
    stop_recording();
    log_stop();
    s_sleeper = -1;
    g_idle_sleeping = 0;  // the fiber is replaced or restarted
    s_chunk_n = 0;
    idle_disturb();
}

void idle_note_check() {
    const uint32_t at = audio_cycles() - s_trace_start;
    const uint32_t count = uint32_t(watchdog());
    if (s_trace_n < kTraceMax && at <= kMaxPass) {
        s_trace[s_trace_n++] = {at, count - s_rec_accesses, s_rec_spin};
        s_rec_accesses = count;
        s_rec_spin = kSpinNone;
        return;
    }
    // Longer than any pass kept: the loop is no candidate.
    stop_recording();
    log_stop();
}

void idle_note_budget_yield() { s_rec_accesses = 0; }

void idle_note_spin(bool step) { s_rec_spin = step ? kSpinStep : kSpinRestart; }

void idle_log_write(uint32_t a, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        uint32_t at = (a + uint32_t(i)) & 0xFFFFFF;
        if (size == 4 && i >= 2) at = ((a + 2) & 0xFFFFFF) + uint32_t(i - 2);
        if (at < 0xFF0000) {
            idle_disturb();
            return;
        }
        log_byte(at, static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
    }
}

namespace {

// A visit to slot's call site with the registers and the epoch it was last
// seen with: the pass from the last visit may be recorded, verified or
// slept on.
[[gnu::noinline]] void visit_again(int slot, uint32_t counter) {
    Candidate &c = s_cand[slot];
    const Counters now = counters_now();
    uint32_t step = 0;
    const bool logged = s_log_owner == slot && s_trace_owner == slot;
    const bool back = !logged        ? false
                      : counter == 0 ? log_restored()
                                     : log_restored_but(s_visit_counter, step) &&
                                           (c.phase != kVerified || step == c.step);
    const bool owner = logged && back;
    const Counters d = delta(c.at, now);
    const bool plain =
        d.cycles == d.accumulator && d.spans == 0 && d.cycles > 0 && d.cycles <= kMaxPass;
    if (owner && plain && g_idle_recording && !s_trace_full && s_trace_n > 0 &&
        s_trace_start == c.at.cycles && s_trace[s_trace_n - 1].offset <= d.cycles) {
        // Back with the same registers and memory as the pass found them:
        // every pass from here is this one.
        g_idle_recording = 0;
        c.phase = kVerified;
        c.pass = d;
        c.step = step;
        c.at = now;
        go_to_sleep(slot);
        return;
    }
    if (owner && plain && !g_idle_recording && c.phase == kVerified && s_sleeper == slot &&
        same(d, c.pass)) {
        // Woken with nothing changed (the end of a frame): the same pass
        // again.
        c.at = now;
        go_to_sleep(slot);
        return;
    }
    if (g_idle_recording && s_trace_owner != slot && s_trace_insns >= c.at.insns) {
        // Another site's pass is being recorded, begun since this site was
        // last here: the two may be one loop, and would take the recording
        // from each other on every pass. A recording older than that is of
        // a loop the fiber has left.
        c.phase = kSeen;
        c.at.insns = now.insns;
        return;
    }
    // Back with the same registers: record the pass from here.
    stop_recording();
    log_stop();
    if (s_sleeper == slot) s_sleeper = -1;
    c.phase = kRecording;
    c.at = now;
    log_start(slot);
    start_recording(slot);
}

}  // namespace

// Most visits find the site with other registers or not at all: those only
// store what the next visit compares against.
void idle_visit(uint32_t site) {
    read_env();
    if (!g_idle_on || s_replaying || !g_idle_scheduler_chunk) return;
    const Budget b = budget();
    if (!b.chunk_mode || b.interrupt_service || irq_in_progress() || in_floor() || vint_latched() ||
        hint_latched() || *g_idle_machine.current_fiber != *g_idle_machine.game_fiber)
        return;
    const uint32_t a7 = g_cpu.A[7];
    const uint64_t key = uint64_t(site) << 32 | a7;
    // The counter in the candidate's form: size above the work-RAM offset.
    const uint32_t counter =
        s_visit_counter.size ? uint32_t(s_visit_counter.size) << 16 | s_visit_counter.at : 0;
    int slot = -1;
    for (int i = 0; i < int(kCandidates); ++i)
        if (s_key[i] == key) slot = i;
    if (slot >= 0) {
        const Candidate &c = s_cand[slot];
        if (c.counter == counter && c.epoch == g_idle_epoch && same_state_as_now(c.state) &&
            may_sleep())
            return visit_again(slot, counter);
        if (s_trace_owner == slot || s_log_owner == slot) {
            stop_recording();
            log_stop();
        }
    } else {
        slot = int(s_next_slot);
        s_next_slot = (s_next_slot + 1) % kCandidates;
        if (s_trace_owner == slot || s_log_owner == slot) {
            stop_recording();
            log_stop();
        }
    }
    Candidate &c = s_cand[slot];
    if (s_sleeper == slot) s_sleeper = -1;
    s_key[slot] = key;
    c.site = site;
    c.a7 = a7;
    c.counter = counter;
    c.step = 0;
    c.epoch = g_idle_epoch;
    c.phase = kSeen;
    // Nothing since the comparison above moved what the state holds.
    store_state_now(c.state);
    c.at.insns = insn_count();
    // Nothing is recorded at a first sight: most call sites are not loops,
    // and a pass is worth watching only once the fiber has come back to the
    // same site with the same registers.
}

void idle_visit_counting(uint32_t site, uint32_t counter, int size) {
    if (counter < 0xFF0000 || (size != 2 && size != 4) || counter + uint32_t(size) > 0x1000000)
        return idle_visit(site);  // no counter of work RAM: its writes refuse the loop
    s_visit_counter = {uint16_t(counter), uint8_t(size)};
    idle_visit(site);
    s_visit_counter = {0, 0};
}

void idle_finish_chunk_asleep() {
    if (!g_idle_sleeping || s_replaying || s_chunk_n != 0) return;
    spend_chunk(s_cross.stamp, s_cross.remaining);  // the rest of the chunk it slept in
}

void idle_spend_granted_chunk() {
    const Budget b = budget();
    spend_chunk(b.stamp, b.remaining);
}

void idle_wake() {
    if (!g_idle_sleeping) return;
    g_idle_sleeping = 0;
    Candidate &c = s_cand[s_sleeper];
    Budget b = budget();
    const Crossing from = s_cross;  // the last time the virtual run stood at the site
    // Back at the call site as the last whole pass leaves it.
    audio_cycles() = s_t0;
    accumulator() = s_acc0;
    credit(c.pass, from.pass);
    if (s_count.size)
        counter_store(s_count,
                      (s_count_base + uint32_t(from.pass) * s_count_step) & counter_mask(s_count));
    c.at = counters_now();
    spin_count() = from.spin;
    watchdog() = from.watchdog;
    s_stats.passes += from.pass;
    log_start(s_sleeper);  // the pass from the site on is watched again
    size_t j = 0;
    while (j < s_chunk_n && s_chunks[j].pass < from.pass) ++j;
    s_replaying = true;
    if (s_chunk_overflow) diverged("too many lines asleep");
    for (bool first = true; j < s_chunk_n && g_idle_on; ++j, first = false) {
        const Chunk &k = s_chunks[j];
        b.stamp = first ? from.stamp : k.stamp;
        b.remaining = first ? from.remaining : k.remaining;
        b.divisor = 1;
        b.insn_base = insn_count();
        b.chunk_mode = 1;
        g_idle_machine.clear_noprogress_run();
        g_idle_machine.fiber_switch(*g_idle_machine.game_fiber);
        b.chunk_mode = 0;
        if (audio_cycles() != k.end || yield_site() != k.site) {
            diverged(yield_site() != k.site ? "another yield" : "another time");
            break;
        }
    }
    b.insn_base = insn_count();
    s_replaying = false;
    s_chunk_n = 0;
}
