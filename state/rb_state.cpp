// The state sections, the rollback blob, its digests and the replay
// partition hashes. The cpu, sched, ram, input and exec sections are the
// runtime's listed variables of that section, in visiting order; only the
// host pointers among them have a stored form of their own. The file runs
// past 900 lines: all of it works on the same private lists of runs.
#include "state/rb_state.h"

// The full XXH64 state type, so that a stream's state can be kept and
// taken up again (the partition prefixes below).
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/sega_psg.h"
#include "audio/ym2612.h"
#include "base/byte_order.h"
#include "runtime/bus/gbus.h"
#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state/machine_state.h"
#include "runtime/state/runtime_state.h"
#include "runtime/state_vars.h"
#include "state/partition_streams.h"

// gcc and clang name AddressSanitizer differently.
#if defined(__SANITIZE_ADDRESS__)
#define TVXQ_STATE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVXQ_STATE_ASAN 1
#endif
#endif
#if defined(TVXQ_STATE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "sections are little-endian images");

namespace {

uint64_t no_checkpoint() { return 0; }
void no_restore(uint64_t) {}

sega_psg *own_psg() {
    static sega_psg *psg = [] {
        sega_psg *p = sega_psg_create(SEGA_PSG_GENESIS, 53693175);
        if (!p) {
            std::fputs("Unable to create shared Genesis PSG\n", stderr);
            std::abort();
        }
        return p;
    }();
    return psg;
}
size_t empty_evq_save(uint8_t *buffer, size_t capacity) {
    if (!buffer) return 4;
    if (capacity < 4) return 0;
    std::memset(buffer, 0, 4);
    return 4;
}
int empty_evq_load(const uint8_t *buffer, size_t length) {
    static const uint8_t zero[4] = {};
    return buffer && length == 4 && std::memcmp(buffer, zero, 4) == 0 ? 1 : 0;
}
void no_bridge_reset() {}

constexpr RbReplayLinks kDefaultReplayLinks = {no_checkpoint, no_restore};
constexpr RbAudioLinks kDefaultAudioLinks = {own_psg, empty_evq_save, empty_evq_load,
                                             no_bridge_reset};

}  // namespace

RbReplayLinks g_rb_replay_links = kDefaultReplayLinks;
RbAudioLinks g_rb_audio_links = kDefaultAudioLinks;

namespace {

constexpr uint64_t kFnvPrime = 0x100000001B3ull;
constexpr size_t kExecBelowSp = 256;
// The exec section (state/rb_state.h): its payload header runs from magic on.
using Exec = RbExecHeader;
constexpr size_t kExecPayloadHeader = sizeof(Exec) - kRbExecFrameSize;
constexpr size_t kExecContext = sizeof(Exec::context);
constexpr size_t kMaxFrameWalk = 1 << 16;

using le::get32;
using le::get64;
using le::put32;
using le::put64;

uint64_t fnv_bytes(uint64_t h, const void *data, size_t n) {
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}
uint64_t fnv_u32(uint64_t h, uint32_t v) { return fnv_bytes(h, &v, 4); }

// ---- listed variables ----

bool is_rte_ptr(const StateVar &v);
bool is_budget(const StateVar &v);

// The variables one section carries, in visiting order. The visit's list
// changes only when a table is registered, so each section's list is made
// once for each count of tables and kept: lists once published are never
// changed or freed, and a reader on any thread takes the latest whole.
// Its runs are the same bytes for a hash: variables lying one after the
// other in memory in visiting order joined, the two host values alone.
struct VarRun {
    const StateVar *first;
    size_t size;
    bool host_value;
};
struct VarList {
    size_t tables = 0;
    std::vector<const StateVar *> vars;
    std::vector<VarRun> runs;
    size_t bytes = 0;
};

constexpr size_t kListSections = size_t(kStateExec) + 1;
std::atomic<const VarList *> s_lists[kListSections];
std::mutex s_lists_made_lock;
std::vector<std::unique_ptr<VarList>> s_lists_made;

const VarList &section_vars(StateSection section) {
    const size_t tables = runtime_state_table_count();
    const VarList *have = s_lists[section].load(std::memory_order_acquire);
    if (have && have->tables == tables) return *have;
    auto list = std::make_unique<VarList>();
    list->tables = tables;
    struct Walk {
        StateSection section;
        VarList *list;
    } walk{section, list.get()};
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            auto &w = *static_cast<Walk *>(user);
            if (v.section != w.section) return;
            w.list->vars.push_back(&v);
            w.list->bytes += v.size;
        },
        &walk);
    for (const StateVar *v : list->vars) {
        const bool host = is_rte_ptr(*v) || is_budget(*v);
        if (!host && !list->runs.empty() && !list->runs.back().host_value &&
            static_cast<const uint8_t *>(list->runs.back().first->address) +
                    list->runs.back().size ==
                v->address) {
            list->runs.back().size += v->size;
            continue;
        }
        list->runs.push_back({v, v->size, host});
    }
    const VarList *made = list.get();
    {
        std::lock_guard<std::mutex> hold(s_lists_made_lock);
        s_lists_made.push_back(std::move(list));
    }
    s_lists[section].store(made, std::memory_order_release);
    return *made;
}

// Stored forms of the host values among the listed variables. The unwind
// counter pointer is stored as which counter it designates; the cycle
// budget without its instruction base, which counts host work that no
// section restores.
bool is_rte_ptr(const StateVar &v) { return v.address == static_cast<void *>(&g_rte_pending_ptr); }
bool is_budget(const StateVar &v) {
    return v.address == static_cast<void *>(&g_native_register_budget);
}

void store_var(const StateVar &v, uint8_t *out) {
    if (is_rte_ptr(v)) {
        put64(out, g_rte_pending_ptr == &s_rte_dummy ? 1 : 0);
    } else if (is_budget(v)) {
        NativeRegisterBudget b = g_native_register_budget;
        b.insn_base = 0;
        std::memcpy(out, &b, sizeof b);
    } else {
        std::memcpy(out, v.address, v.size);
    }
}

// Null when the stored bytes of v may be restored, else why not.
const char *check_var(const StateVar &v, const uint8_t *in) {
    if (is_rte_ptr(v)) return get64(in) > 1 ? "unwind counter designation out of range" : nullptr;
    if (is_budget(v)) {
        NativeRegisterBudget b;
        std::memcpy(&b, in, sizeof b);
        if (b.chunk_mode > 1 || b.interrupt_service > 1) return "cycle budget flag out of range";
        if (b.divisor == 0) return "cycle budget divisor is zero";
        return nullptr;
    }
    if (v.address == static_cast<void *>(&s_in)) {
        SimInput in_rec;
        std::memcpy(&in_rec, in, sizeof in_rec);
        for (GenesisPadWord w : in_rec.pad)
            if (w & ~0x0FFF) return "pad word out of range";
        if (in_rec.six_button[0] > 1 || in_rec.six_button[1] > 1)
            return "six-button flag out of range";
        if (in_rec.reserved[0] || in_rec.reserved[1]) return "reserved input bytes not zero";
        if (in_rec.connected > 0x3F) return "connected-players mask out of range";
    }
    if (v.address == static_cast<void *>(&s_game_running) && get32(in) > 1)
        return "game-running flag out of range";
    // The scheduler's flags are 0 or 1 and the yield site one of its kinds;
    // anything else was never written by this runtime.
    if ((v.address == static_cast<void *>(&s_own_vint_latched) ||
         v.address == static_cast<void *>(&s_own_hint_latched) ||
         v.address == static_cast<void *>(&s_irq_in_progress) ||
         v.address == static_cast<void *>(&s_in_floor)) &&
        get32(in) > 1)
        return "interrupt or floor flag out of range";
    if (v.address == static_cast<void *>(&s_yield_site)) {
        switch (get32(in)) {
            case kYieldNone:
            case kYieldBudget:
            case kYieldSpinRead:
            case kYieldZ80Poll:
            case kYieldInterrupt:
            case kYieldEntryReturned:
            case kYieldIdle: break;
            default: return "yield site out of range";
        }
    }
    return nullptr;
}

void restore_var(const StateVar &v, const uint8_t *in) {
    if (is_rte_ptr(v)) {
        g_rte_pending_ptr = get64(in) ? &s_rte_dummy : &s_rte_real;
    } else if (is_budget(v)) {
        uint64_t base = g_native_register_budget.insn_base;
        std::memcpy(&g_native_register_budget, in, sizeof g_native_register_budget);
        g_native_register_budget.insn_base = base;
    } else {
        if (v.address == g_ram) ram_mark_all();
        std::memcpy(v.address, in, v.size);
    }
}

size_t list_save(StateSection section, void *dst, size_t capacity) {
    const VarList &list = section_vars(section);
    if (!dst) return list.bytes;
    if (capacity < list.bytes) return 0;
    auto *out = static_cast<uint8_t *>(dst);
    for (const StateVar *v : list.vars) {
        store_var(*v, out);
        out += v->size;
    }
    return list.bytes;
}

int list_load(StateSection section, const char *name, const void *src, size_t length) {
    const VarList &list = section_vars(section);
    if (!src || length != list.bytes) return 0;
    const auto *in = static_cast<const uint8_t *>(src);
    size_t at = 0;
    for (const StateVar *v : list.vars) {
        if (const char *why = check_var(*v, in + at)) {
            std::fprintf(stderr, "[rb_state] %s section refused: %s (%s)\n", name, why, v->name);
            return 0;
        }
        at += v->size;
    }
    at = 0;
    for (const StateVar *v : list.vars) {
        restore_var(*v, in + at);
        at += v->size;
    }
    return 1;
}

// ---- digests ----

void digest_bytes(uint32_t id, const uint8_t *data, size_t length, rb_digest *r) {
    r->w[id + 1] = XXH64(data, length, r->w[id + 1]);
}

void digest_machine(uint32_t, const uint8_t *data, size_t length, rb_digest *r) {
    constexpr size_t kVdpEnd = sizeof(GvdpState);
    constexpr size_t kBusEnd = kVdpEnd + sizeof(GbusState);
    if (length < kMachineImageSize) return;
    r->w[5] = XXH64(data, kVdpEnd, r->w[5]);
    r->w[6] = XXH64(data + kVdpEnd, kBusEnd - kVdpEnd, r->w[6]);
    r->w[7] = XXH64(data + kBusEnd, length - kBusEnd, r->w[7]);
}

// The parked stack is copied as raw memory. Under the address sanitizer its
// frames carry poisoned guard bytes, so the copy bypasses the checks, and a
// restored stack is unpoisoned (its frames need not match the shadow left
// by the stack it replaces).
#if defined(TVXQ_STATE_ASAN)
__attribute__((no_sanitize_address)) void stack_copy(void *dst, const void *src, size_t n) {
    auto *d = static_cast<volatile uint8_t *>(dst);
    auto *s = static_cast<const volatile uint8_t *>(src);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}
#else
void stack_copy(void *dst, const void *src, size_t n) { std::memcpy(dst, src, n); }
#endif

void stack_restore(uintptr_t start, const uint8_t *bytes, size_t n) {
#if defined(TVXQ_STATE_ASAN)
    __asan_unpoison_memory_region(reinterpret_cast<void *>(start), n);
#endif
    stack_copy(reinterpret_cast<void *>(start), bytes, n);
}

bool within_stack(const FiberParked &p, const void *address, size_t size) {
    auto a = reinterpret_cast<uintptr_t>(address);
    return a >= p.stack_low && a <= p.stack_high && p.stack_high - a >= size;
}

// The fiber's logical position: where it yielded and the open dispatch
// frames' pending flags and targets, never an address of the process.
void digest_exec(uint32_t, const uint8_t *, size_t, rb_digest *r) {
    uint64_t h = r->w[1];
    h = fnv_u32(h, static_cast<uint32_t>(s_yield_site));
    h = fnv_u32(h, static_cast<uint32_t>(s_game_running));
    h = fnv_u32(h, s_game_fiber_resume_pc);
    FiberParked p{};
    bool parked = game_fiber_parked(&p);
    const DispatchFrame *f = g_recomp_native_frame;
    for (size_t n = 0; f && n < kMaxFrameWalk; ++n, f = f->link) {
        if (!parked || !within_stack(p, f, sizeof *f)) break;
        h = fnv_u32(h, static_cast<uint32_t>(f->pending));
        h = fnv_u32(h, f->target & 0xFFFFFF);
    }
    r->w[1] = h;
}

}  // namespace

void rb_replay_links_reset_defaults() { g_rb_replay_links = kDefaultReplayLinks; }
void rb_audio_links_reset_defaults() { g_rb_audio_links = kDefaultAudioLinks; }

// ---- sections ----

size_t sec_cpu_save(void *dst, size_t capacity) { return list_save(kStateCpu, dst, capacity); }
int sec_cpu_load(const void *src, size_t length) {
    return list_load(kStateCpu, "cpu", src, length);
}
// The sched section is the Sched list of runtime/state_vars.h in its order:
// 152 bytes, against the 184 of the scheduler table this runtime was laid
// out from. g_hybrid_cycle_counter is kept whole (8 bytes, not its low 32
// bits), and so is the cycle budget less its instruction base. Fields of
// that table this runtime has no variable for, because what they name is
// carried elsewhere or never arises at a frame boundary:
//   g_controller1_buttons, g_controller2_buttons: the pads are the input
//     section's s_in and the bus block's pad registers (machine section);
//   s_pending_irq: interrupts held back are s_own_vint_latched and
//     s_own_hint_latched here, raised ones the VDP block's pending flags;
//   s_state_parked, s_state_requested: a parked game fiber is the exec
//     section's payload; saves and loads are asked for and done between
//     frames, so none is pending in a snapshot;
//   s_main_cpu_clock, s_main_cpu_stalls: the 68000's time in the frame is
//     g_audio_cycle_counter with the budget's stamp, and a DMA stall is
//     charged to it at the end of the port write that starts the transfer
//     (s_pending_68k_stall, in the machine section, holds it until then);
//   s_game_yielded_vblank: why the fiber yielded is s_yield_site;
//   g_early_return, s_native_pc_scope, s_native_instruction_open,
//     s_native_vblank_completed: routines count their cycles after every
//     instruction and a snapshot is taken only with the fiber parked at a
//     yield, where no instruction or return is half done; so their three
//     range checks have nothing to check, and the load checks instead the
//     flags and the yield site that exist (check_var);
//   g_ws_margin (video/line_sinks.cpp): written 0 before every frame and
//     read by nothing, so not machine state, and not saved.
// The replay's "cpu/scheduler" partition hash is over the cpu section and
// these 152 bytes.
size_t glue_rb_sched_save(void *dst, size_t capacity) {
    return list_save(kStateSched, dst, capacity);
}
int glue_rb_sched_load(const void *src, size_t length) {
    return list_load(kStateSched, "sched", src, length);
}
size_t sec_ram_save(void *dst, size_t capacity) { return list_save(kStateRam, dst, capacity); }
int sec_ram_load(const void *src, size_t length) {
    return list_load(kStateRam, "ram", src, length);
}
size_t sec_input_save(void *dst, size_t capacity) { return list_save(kStateInput, dst, capacity); }
int sec_input_load(const void *src, size_t length) {
    return list_load(kStateInput, "input", src, length);
}

size_t sec_machine_save(void *dst, size_t capacity) { return machine_rb_save(dst, capacity); }

// The machine image's own check refuses out-of-range lines, banks, line
// carries and latches; the line's master-clock position is a free-running
// 32-bit count, valid at every value.
int sec_machine_load(const void *src, size_t length) { return machine_rb_load(src, length); }

size_t sec_fm_save(void *dst, size_t capacity) { return ym2612_section_save(dst, capacity); }
int sec_fm_load(const void *src, size_t length) { return ym2612_section_load(src, length); }

size_t sec_psg_save(void *dst, size_t capacity) {
    return sega_psg_rb_save(g_rb_audio_links.shared_psg(), static_cast<uint8_t *>(dst), capacity);
}
int sec_psg_load(const void *src, size_t length) {
    const auto *in = static_cast<const uint8_t *>(src);
    return sega_psg_rb_load(g_rb_audio_links.shared_psg(), in, length);
}

size_t sec_evq_save(void *dst, size_t capacity) {
    return g_rb_audio_links.evq_save(static_cast<uint8_t *>(dst), capacity);
}
int sec_evq_load(const void *src, size_t length) {
    if (!src) return 0;
    return g_rb_audio_links.evq_load(static_cast<const uint8_t *>(src), length);
}

size_t sec_game_save(void *, size_t) { return 0; }
int sec_game_load(const void *, size_t length) { return length == 0 ? 1 : 0; }

// exec: the dispatch-frame pointer, then (while the game fiber is parked)
// its stack bounds, its saved context and the live part of its stack.
// The context is 64 bytes laid out for a coroutine library that keeps eight
// registers in its own record (instruction pointer first, stack pointer
// second). Boost.Context keeps them on the fiber's stack instead, inside the
// copied part, so only the stack pointer slot is filled and the other 56
// bytes are zero.
size_t glue_rb_exec_save(void *dst, size_t capacity) {
    FiberParked p{};
    const bool parked = game_fiber_parked(&p);
    uintptr_t start = 0;
    size_t copy = 0;
    if (parked) {
        start = p.saved_sp - p.stack_low >= kExecBelowSp ? p.saved_sp - kExecBelowSp : p.stack_low;
        copy = p.stack_high - start;
    }
    const size_t payload = parked ? kExecPayloadHeader + copy : 0;
    const size_t size = kRbExecFrameSize + payload;
    if (!dst) return size;
    if (capacity < size) return 0;
    auto *out = static_cast<uint8_t *>(dst);
    put64(out + offsetof(Exec, native_frame), reinterpret_cast<uintptr_t>(g_recomp_native_frame));
    put32(out + offsetof(Exec, payload), static_cast<uint32_t>(payload));
    if (!parked) return size;
    put32(out + offsetof(Exec, magic), kRbExecMagic);
    put32(out + offsetof(Exec, version), kRbExecVersion);
    put64(out + offsetof(Exec, stack_low), p.stack_low);
    put64(out + offsetof(Exec, stack_high), p.stack_high);
    put64(out + offsetof(Exec, copy_start), start);
    put64(out + offsetof(Exec, copy_length), copy);
    put32(out + offsetof(Exec, context_size), kExecContext);
    put32(out + offsetof(Exec, reserved), 0);
    std::memset(out + offsetof(Exec, context), 0, kExecContext);
    put64(out + kRbExecSavedSp, p.saved_sp);  // the instruction pointer lives on the stack
    stack_copy(out + sizeof(Exec), reinterpret_cast<const void *>(start), copy);
    return size;
}

// Stricter than the plain framing asks, because the frame pointer is used as
// an address: a section without a stack may carry only "no frame open", and
// a frame pointer must lie inside the stack copy it comes with.
int glue_rb_exec_load(const void *src, size_t length) {
    if (!src || length < kRbExecFrameSize) return 0;
    const auto *in = static_cast<const uint8_t *>(src);
    const uint64_t frame = get64(in + offsetof(Exec, native_frame));
    const uint32_t payload = get32(in + offsetof(Exec, payload));
    if (length != kRbExecFrameSize + size_t(payload)) return 0;
    FiberParked p{};
    const bool parked = game_fiber_parked(&p);
    if (payload == 0) {
        // Without a stack the frame pointer can only mean "none open".
        if (frame != 0) return 0;
        g_recomp_native_frame = nullptr;
        return 1;
    }
    if (!parked || payload < kExecPayloadHeader) return 0;
    const uint64_t low = get64(in + offsetof(Exec, stack_low)),
                   high = get64(in + offsetof(Exec, stack_high)),
                   start = get64(in + offsetof(Exec, copy_start)),
                   copy = get64(in + offsetof(Exec, copy_length)), sp = get64(in + kRbExecSavedSp);
    if (get32(in + offsetof(Exec, magic)) != kRbExecMagic ||
        get32(in + offsetof(Exec, version)) != kRbExecVersion ||
        get32(in + offsetof(Exec, context_size)) != kExecContext)
        return 0;
    if (payload != kExecPayloadHeader + copy) return 0;
    if (low != p.stack_low || high != p.stack_high) return 0;
    if (start < low || start > high || start + copy != high) return 0;
    if (sp < start || sp >= high) return 0;
    if (frame != 0 && (frame < start || frame > high - sizeof(DispatchFrame))) return 0;
    stack_restore(start, in + sizeof(Exec), copy);
    if (!game_fiber_repark(sp)) return 0;
    g_recomp_native_frame = reinterpret_cast<DispatchFrame *>(frame);
    return 1;
}

const rb_section k_sections[kRbSectionCount] = {
    {"exec", 0, glue_rb_exec_save, glue_rb_exec_load, digest_exec},
    {"cpu", 1, sec_cpu_save, sec_cpu_load, digest_bytes},
    {"sched", 2, glue_rb_sched_save, glue_rb_sched_load, digest_bytes},
    {"ram", 3, sec_ram_save, sec_ram_load, digest_bytes},
    {"machine", 4, sec_machine_save, sec_machine_load, digest_machine},
    {"fm", 7, sec_fm_save, sec_fm_load, digest_bytes},
    {"psg", 8, sec_psg_save, sec_psg_load, digest_bytes},
    {"evq", 9, sec_evq_save, sec_evq_load, digest_bytes},
    {"input", 10, sec_input_save, sec_input_load, digest_bytes},
    {"game", 11, sec_game_save, sec_game_load, digest_bytes},
};

const char *const k_part_names[12] = {"exec", "cpu", "sched", "ram", "vdp",   "bus",
                                      "z80",  "fm",  "psg",   "evq", "input", "game"};

// ---- blob ----

namespace {

struct Frame {
    const uint8_t *data;
    size_t length;
};

bool walk(const void *blob, size_t size, Frame frames[kRbSectionCount]) {
    if (!blob || size < kRbHeaderSize) return false;
    const auto *b = static_cast<const uint8_t *>(blob);
    if (get32(b) != kRbMagic || get32(b + 4) != kRbSectionCount) return false;
    size_t at = kRbHeaderSize;
    for (uint32_t i = 0; i < kRbSectionCount; ++i) {
        if (size - at < 4) return false;
        const size_t len = get32(b + at);
        at += 4;
        if (size - at < len) return false;
        frames[i] = {b + at, len};
        at += len;
    }
    return at == size;
}

const char *negative_control() {
    static const char *name = [] {
        const char *e = std::getenv("GENESIS_RB_NEGCTL_SKIP");
        if (!e || !*e) return static_cast<const char *>(nullptr);
        std::fprintf(stderr, "[rb_state] NEGATIVE CONTROL: section '%s' is not restored\n", e);
        return e;
    }();
    return name;
}

std::vector<uint8_t> s_dig_buf;

uint32_t fold(uint64_t h) { return static_cast<uint32_t>(h) ^ static_cast<uint32_t>(h >> 32); }

}  // namespace

size_t genesis_rb_bound() {
    size_t total = kRbHeaderSize;
    for (const rb_section &s : k_sections) total += 4 + s.save(nullptr, 0);
    return total;
}

size_t genesis_rb_save_untracked(void *buffer, size_t capacity) {
    if (!buffer || capacity < kRbHeaderSize) return 0;
    auto *b = static_cast<uint8_t *>(buffer);
    put32(b, kRbMagic);
    put32(b + 4, kRbSectionCount);
    put64(b + 8, 0);
    size_t at = kRbHeaderSize;
    for (const rb_section &s : k_sections) {
        const size_t need = s.save(nullptr, 0);
        if (capacity - at < need + 4 || need > 0xFFFFFFFFu) return 0;
        size_t wrote = 0;
        if (need) {
            wrote = s.save(b + at + 4, need);
            if (wrote == 0) {
                std::fprintf(stderr, "[rb_state] save: section %s failed\n", s.name);
                return 0;
            }
        }
        put32(b + at, static_cast<uint32_t>(wrote));
        at += 4 + wrote;
    }
    return at;
}

size_t genesis_rb_save(void *buffer, size_t capacity) {
    const size_t n = genesis_rb_save_untracked(buffer, capacity);
    if (n) put64(static_cast<uint8_t *>(buffer) + 8, g_rb_replay_links.checkpoint());
    return n;
}

int genesis_rb_capture(void *, uint32_t, uint8_t **buffer_slot, size_t *capacity_slot,
                       size_t *length_out) {
    const size_t bound = genesis_rb_bound();
    *length_out = 0;
    if (*capacity_slot < bound || *capacity_slot > bound + 4096) {
        void *grown = std::realloc(*buffer_slot, bound);
        if (!grown) return 0;
        *buffer_slot = static_cast<uint8_t *>(grown);
        *capacity_slot = bound;
    }
    *length_out = genesis_rb_save(*buffer_slot, *capacity_slot);
    return *length_out != 0;
}

int genesis_rb_framing_ok(const void *blob, size_t size) {
    Frame frames[kRbSectionCount];
    return walk(blob, size, frames) ? 1 : 0;
}

namespace {

// Restores every framed section in table order; false at the first refusal.
bool load_sections(const Frame frames[kRbSectionCount], const char *skip, bool report) {
    for (uint32_t i = 0; i < kRbSectionCount; ++i) {
        const rb_section &s = k_sections[i];
        if (frames[i].length == 0 && s.save(nullptr, 0) == 0) continue;
        if (skip && std::strcmp(skip, s.name) == 0) continue;
        if (!s.load(frames[i].data, frames[i].length)) {
            if (report)
                std::fprintf(stderr, "[rb_state] load: section %s rejected (%zu bytes)\n", s.name,
                             frames[i].length);
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> s_undo_buf;

}  // namespace

// All or nothing: a blob refused by one of its sections puts back the
// sections restored before it, from a blob of the machine taken first.
int genesis_rb_load(const void *blob, size_t size) {
    const char *skip = negative_control();
    Frame frames[kRbSectionCount];
    if (!walk(blob, size, frames)) {
        std::fprintf(stderr, "[rb_state] load: malformed blob (%zu bytes)\n", size);
        return 0;
    }
    const size_t bound = genesis_rb_bound();
    if (s_undo_buf.size() < bound) s_undo_buf.resize(bound);
    const size_t undo = genesis_rb_save_untracked(s_undo_buf.data(), s_undo_buf.size());
    Frame before[kRbSectionCount];
    if (!undo || !walk(s_undo_buf.data(), undo, before)) {
        std::fputs("[rb_state] load: the live machine cannot be kept; nothing restored\n", stderr);
        return 0;
    }
    g_machine_links.gvdp_hd_reset();
    if (!load_sections(frames, skip, true)) {
        if (!load_sections(before, nullptr, false)) {
            std::fputs("[rb_state] fatal: could not put back the machine after a refused blob\n",
                       stderr);
            std::abort();
        }
        return 0;
    }
    g_rb_replay_links.restored(get64(static_cast<const uint8_t *>(blob) + 8));
    return 1;
}

void genesis_rb_digest(rb_digest *out) {
    std::memset(out, 0, sizeof *out);
    const size_t bound = genesis_rb_bound();
    if (s_dig_buf.size() < bound) s_dig_buf.resize(bound);
    const size_t n = genesis_rb_save_untracked(s_dig_buf.data(), s_dig_buf.size());
    Frame frames[kRbSectionCount];
    if (!n || !walk(s_dig_buf.data(), n, frames)) return;
    rb_digest r{};
    for (int i = 1; i < kRbDigestWords; ++i) r.w[i] = kRbSeed;
    for (uint32_t i = 0; i < kRbSectionCount; ++i)
        k_sections[i].digest(k_sections[i].id, frames[i].data, frames[i].length, &r);
    uint64_t h = kRbSeed;
    for (int i = 1; i < kRbDigestWords; ++i) h = fnv_bytes(h, &r.w[i], 8);
    r.w[0] = h;
    *out = r;
}

// ---- partition hashes ----

namespace {

// Partition prefixes kept from the previous hash. A partition hash is one
// XXH64 stream, so a byte changed anywhere means hashing again from there
// to the end of the partition, but the stream's state before the first
// change is the one the previous hash had there. Two partitions open with a
// 64 KiB block, and for each the states every 1 KiB into it are kept: work
// RAM (partition 1), whose writers mark the 1 KiB steps they wrote
// (g_ram_marks, runtime/cpu.h), and VRAM (partition 2), whose 64-byte
// blocks carry the generation of their last change (runtime/bus/gbus.h).
using partition_streams::Stream;
constexpr size_t kPrefixStep = partition_streams::kKeepStep;
constexpr size_t kPrefixSteps = 64;
constexpr size_t kPrefixBlock = kPrefixStep * kPrefixSteps;
static_assert(kPrefixBlock == kRamSize && kPrefixBlock == sizeof(GvdpState::vram));
static_assert(kPrefixStep == size_t(1) << kRamMarkShift && kPrefixSteps == kRamMarkSteps);
static_assert(offsetof(MachineState, vdp) == 0 && offsetof(GvdpState, vram) == 0,
              "the machine section opens with VRAM");

struct PrefixStates {
    bool valid = false;
    XXH64_state_t at[kPrefixSteps + 1];  // at[k]: after k steps of the block
};

// Opens the fresh stream `st` (seed 0, nothing fed) with the whole block:
// from the kept state at step `from` on, the states after it kept as the
// stream is hashed.
void open_block(Stream &st, PrefixStates &p, const uint8_t *block, size_t from) {
    if (!p.valid) {
        from = 0;
        p.at[0] = st.start;
    }
    st.start = p.at[from];
    st.add(block + from * kPrefixStep, kPrefixBlock - from * kPrefixStep);
    st.keep_at = &p.at[from + 1];
    st.keep_count = kPrefixSteps - from;
    p.valid = true;
}

PrefixStates s_ram_prefix;

// The first marked step of work RAM (kPrefixSteps when none is), the marks
// cleared.
size_t take_ram_marks() {
    uint64_t words[kRamMarkSteps / 8];
    std::memcpy(words, g_ram_marks, sizeof words);
    std::memset(g_ram_marks, 0, sizeof g_ram_marks);
    for (size_t i = 0; i < kRamMarkSteps / 8; ++i)
        if (words[i]) return i * 8 + size_t(__builtin_ctzll(words[i]) >> 3);
    return kPrefixSteps;
}

struct VramPrefix {
    PrefixStates states;
    uint64_t generation = 0;  // g_vram_generation at the previous hash
};
VramPrefix s_vram_prefix;

// The first 1 KiB step of VRAM with a block changed since the previous
// hash (kPrefixSteps when none is).
size_t first_vram_change() {
    VramPrefix &p = s_vram_prefix;
    size_t from = kPrefixSteps;
    static_assert(kPrefixStep >> kVramBlockShift == partition_streams::kGenerationsPerStep);
    if (g_vram_generation != p.generation)
        from = partition_streams::first_newer_step(g_vram_block_generation, kPrefixSteps,
                                                   p.generation);
    p.generation = g_vram_generation;
    return from;
}

// The listed variables of a section as list_save stores them, by runs.
uint8_t *store_runs(const VarList &list, uint8_t *out) {
    for (const VarRun &r : list.runs) {
        if (r.host_value) store_var(*r.first, out);
        else std::memcpy(out, r.first->address, r.size);
        out += r.size;
    }
    return out;
}

// Whether the ram section is work RAM alone, which its kept prefix covers.
bool ram_is_one_run(const VarList &list) {
    const std::vector<VarRun> &runs = list.runs;
    return runs.size() == 1 && !runs[0].host_value && runs[0].first->address == g_ram &&
           runs[0].size == kRamSize;
}

// The machine section's image after VRAM as the partition takes it: the
// long runs of the live record (Z80 RAM, battery RAM) in place, the short
// runs between the cleared fields copied with the fields' zeros into one
// buffer every frame, so that the hash crosses few seams between spans.
// Both depend on the layout alone, so they are made once.
struct ImagePiece {
    size_t offset, size;  // in the image
    bool copied;
};
// Live bytes in the copied runs; only these are written in the buffer.
struct ImageCopy {
    size_t offset, at, size;  // in the image, in the copied bytes
};
struct ImagePlan {
    std::vector<ImagePiece> pieces;
    std::vector<ImageCopy> copies;
    size_t copied = 0;  // bytes
};
constexpr size_t kInPlaceRun = 1024;

const ImagePlan &machine_after_vram() {
    static const ImagePlan plan = [] {
        struct Walk {
            ImagePlan plan;
            size_t at = 0;  // image offset of the next run
        } walk;
        machine_rb_visit_image(
            [](const void *data, size_t size, void *user) {
                Walk &w = *static_cast<Walk *>(user);
                size_t offset = w.at;
                w.at += size;
                if (w.at <= kPrefixBlock) return;
                if (offset < kPrefixBlock) {
                    size -= kPrefixBlock - offset;
                    offset = kPrefixBlock;
                }
                ImagePlan &p = w.plan;
                if (data && size >= kInPlaceRun) {
                    p.pieces.push_back({offset, size, false});
                    return;
                }
                if (data) p.copies.push_back({offset, p.copied, size});
                p.copied += size;
                if (!p.pieces.empty() && p.pieces.back().copied &&
                    p.pieces.back().offset + p.pieces.back().size == offset)
                    p.pieces.back().size += size;
                else p.pieces.push_back({offset, size, true});
            },
            &walk);
        return walk.plan;
    }();
    return plan;
}

// Buffers the partitions' gathered bytes are stored in, grown and never
// shrunk: partition 0 whole, partition 2's bytes after the machine image
// (the section's trailer, then fm, psg, evq and input with their lengths),
// the game section, and work RAM when the ram section holds more.
std::vector<uint8_t> s_cpu_part, s_machine_tail, s_game_part, s_ram_part;

// A fresh stream's state (seed 0, nothing fed).
XXH64_state_t fresh_stream() {
    XXH64_state_t s;
    XXH64_reset(&s, 0);
    return s;
}

uint8_t *room(std::vector<uint8_t> &buf, size_t size) {
    if (buf.size() < size) buf.resize(size);
    return buf.data();
}

// Saves a section that is not a list at `at` with its size as capacity
// (nothing for size 0), after its length word when `prefixed`, and moves
// `at` past it; false when the save fails.
bool save_section(uint32_t index, size_t size, bool prefixed, uint8_t *&at) {
    uint8_t *bytes = prefixed ? at + 4 : at;
    size_t wrote = 0;
    if (size) {
        wrote = k_sections[index].save(bytes, size);
        if (wrote == 0 || wrote > size) return false;
    }
    if (prefixed) put32(at, static_cast<uint32_t>(wrote));
    at = bytes + wrote;
    return true;
}

}  // namespace

int genesis_rb_replay_hashes(uint32_t out[4], size_t limit) {
    if (limit < kRbHeaderSize + 4 * kRbSectionCount) return 0;
    // The sections by their place in k_sections.
    enum : uint32_t { kExec, kCpu, kSched, kRam, kMachine, kFm, kPsg, kEvq, kInput, kGame };
    // The listed sections' sizes are their lists' (what their saves answer).
    const VarList &cpu_list = section_vars(kStateCpu), &sched_list = section_vars(kStateSched);
    const VarList &ram_list = section_vars(kStateRam), &input_list = section_vars(kStateInput);
    size_t sizes[kRbSectionCount] = {0, cpu_list.bytes, sched_list.bytes, ram_list.bytes,
                                     kMachineSectionSize};
    sizes[kInput] = input_list.bytes;
    size_t total = kRbHeaderSize;
    for (uint32_t i = 0; i < kRbSectionCount; ++i) {
        if (i == kExec || i == kFm || i == kPsg || i == kEvq || i == kGame)
            sizes[i] = k_sections[i].save(nullptr, 0);
        if (sizes[i] > 0xFFFFFFFFu) return 0;
        total += 4 + sizes[i];
        if (total > limit) return 0;
    }

    // Every save that can fail comes before the kept prefixes are taken up.
    // Partition 0: the cpu bytes, then sched's length and bytes.
    uint8_t *const cpu = room(s_cpu_part, sizes[kCpu] + 4 + sizes[kSched]);
    uint8_t *q = store_runs(cpu_list, cpu);
    put32(q, static_cast<uint32_t>(sizes[kSched]));
    q = store_runs(sched_list, q + 4);
    const size_t cpu_bytes = size_t(q - cpu);
    // Partition 2 after the machine image.
    uint8_t *const tail = room(s_machine_tail, kMachineTrailerSize + 16 + sizes[kFm] + sizes[kPsg] +
                                                   sizes[kEvq] + sizes[kInput]);
    machine_rb_store_trailer(tail);
    q = tail + kMachineTrailerSize;
    if (!save_section(kFm, sizes[kFm], true, q) || !save_section(kPsg, sizes[kPsg], true, q) ||
        !save_section(kEvq, sizes[kEvq], true, q))
        return 0;
    put32(q, static_cast<uint32_t>(sizes[kInput]));
    q = store_runs(input_list, q + 4);
    const size_t tail_bytes = size_t(q - tail);
    // Partition 3.
    uint8_t *const game = room(s_game_part, sizes[kGame]);
    q = game;
    if (!save_section(kGame, sizes[kGame], false, q)) return 0;
    const size_t game_bytes = size_t(q - game);

    static const XXH64_state_t fresh = fresh_stream();
    static Stream ram, machine;
    ram.reset(fresh);
    if (ram_is_one_run(ram_list)) {
        open_block(ram, s_ram_prefix, g_ram, take_ram_marks());
    } else {
        uint8_t *bytes = room(s_ram_part, sizes[kRam]);
        ram.add(bytes, size_t(store_runs(ram_list, bytes) - bytes));
    }
    machine.reset(fresh);
    open_block(machine, s_vram_prefix.states, g_machine.vdp.vram, first_vram_change());
    const ImagePlan &image = machine_after_vram();
    const auto *live = reinterpret_cast<const uint8_t *>(&g_machine);
    // The copied runs' buffer, their cleared fields left zero from the start.
    static std::vector<uint8_t> bits_buffer(image.copied);
    uint8_t *const bits = bits_buffer.data();
    for (const ImageCopy &c : image.copies) std::memcpy(bits + c.at, live + c.offset, c.size);
    size_t copied = 0;
    for (const ImagePiece &piece : image.pieces) {
        if (!piece.copied) {
            machine.add(live + piece.offset, piece.size);
            continue;
        }
        machine.add(bits + copied, piece.size);
        copied += piece.size;
    }
    machine.add(tail, tail_bytes);

    XXH64_state_t end[2];
    partition_streams::hash_pair(ram, machine, &end[0], &end[1]);
    out[0] = fold(XXH64(cpu, cpu_bytes, 0));
    out[1] = fold(XXH64_digest(&end[0]));
    out[2] = fold(XXH64_digest(&end[1]));
    out[3] = fold(XXH64(game, game_bytes, 0));
    return 1;
}

int replay_hash_matches_blob(const void *blob, size_t length, size_t limit) {
    Frame f[kRbSectionCount];
    if (!walk(blob, length, f)) return 0;
    // Each partition is a contiguous run of the blob: from a section's bytes
    // up to the next partition's first length word.
    const uint8_t *runs[4][2] = {{f[1].data, f[3].data - 4},
                                 {f[3].data, f[3].data + f[3].length},
                                 {f[4].data, f[9].data - 4},
                                 {f[9].data, f[9].data + f[9].length}};
    uint32_t expected[4], actual[4] = {0, 0, 0, 0};
    for (int p = 0; p < 4; ++p)
        expected[p] = fold(XXH64(runs[p][0], static_cast<size_t>(runs[p][1] - runs[p][0]), 0));
    if (!genesis_rb_replay_hashes(actual, limit)) std::memset(actual, 0, sizeof actual);
    for (uint32_t p = 0; p < 4; ++p) {
        if (actual[p] != expected[p]) {
            std::fprintf(stderr, "[rb_selftest] replay-stream part=%u actual=%08x expected=%08x\n",
                         p, actual[p], expected[p]);
            return 0;
        }
    }
    return 1;
}
