// The miss path of dispatch and the three floor capsules (work-RAM code from
// the drain loop, a missed call target, a missed interrupt handler), and the
// hand-back from a capsule to the routines that have native code.
#include "runtime/dispatch/floor_capsule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/floor_capsule_vars.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k/m68k_interp_run.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"

extern "C" {
int32_t s_in_floor;
uint32_t s_floor_bl[kFloorBlacklistMax];
uint32_t s_floor_bl_count;
uint32_t g_miss_unique_addrs[kMissUniqueMax];
uint32_t g_miss_unique_count;
uint32_t s_interp_seen[kMissUniqueMax];
uint32_t s_interp_seen_count;
uint64_t g_miss_count_any;
uint64_t s_floor_unsafe_count;
}

namespace {

constexpr uint32_t kRomProgramEnd = 0x200000;  // first address past the program
constexpr uint32_t kRamStart = 0xFF0000;
// The most an invocation may have moved A7 down for a floor run to return
// through its return address (registers saved, a few locals).
constexpr int32_t kOwnFrameMax = 256;

uint64_t s_insn_limit = kFloorInsnLimit;
bool s_wire_bus = true;
bool s_bus_wired;
bool s_ram_reported;
uint32_t s_ram_last_reported;

// Where a capsule's PC may not go.
inline bool pc_outside_rom_and_ram(uint32_t pc) { return pc >= 0x400000 && pc < kRamStart; }
inline bool pc_outside_for_interrupt(uint32_t pc) { return (pc & 0xC00000) != 0; }

bool list_has(const uint32_t *list, uint32_t count, uint32_t a) {
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == a) return true;
    return false;
}
void list_add(uint32_t *list, uint32_t *count, uint32_t a) {
    if (*count < kMissUniqueMax) list[(*count)++] = a;
}

void blacklist(uint32_t target) {
    if (floor_blacklisted(target)) return;
    if (s_floor_bl_count < kFloorBlacklistMax) s_floor_bl[s_floor_bl_count++] = target;
}

// The long at A7 + offset as two side-effect-free word peeks, low 24 bits.
uint32_t peek_return_at_a7(uint32_t offset = 0) {
    uint32_t sp = g_cpu.A[7] + offset;
    return (uint32_t(gbus_peek16(sp & 0xFFFFFF)) << 16 | gbus_peek16((sp + 2) & 0xFFFFFF)) &
           0xFFFFFF;
}

enum CapsuleKind { kRamCapsule, kCallCapsule, kIrqCapsule, kPlainRun };

// A call the run has made and not yet returned from: where its return
// address went, the address itself, the call instruction and its target,
// A7 before it, and whether its target was computed. The run's own level
// (the routine it stands for) has none.
struct CallLevel {
    uint32_t slot;
    uint32_t ret;
    uint32_t site;
    uint32_t target;
    uint32_t pre;
    bool dynamic;
};
constexpr int kCallLevelsMax = 64;

// How a capsule that ran to completion ended.
enum CapsuleEnd : int {
    kEndByRule,    // the kind's exit rule (RTS, RTR, RTE)
    kEndHandedOn,  // its own level reached a native entry: that routine is the pending transfer
    kEndReturned,  // a native callee unwound its own level
};

struct Capsule {
    CapsuleKind kind;
    uint32_t entry_sp;     // A7 & $FFFFFF at the start (call capsule)
    uint32_t exit_sp = 0;  // A7 & $FFFFFF at the RTS that ended a call capsule
    int call_depth = 0;
    int exc_depth = 0;
    uint32_t exit_address = 0;
    CapsuleEnd end = kEndByRule;
    uint32_t start_sp = 0;  // A7 & $FFFFFF when the run began
    uint32_t handed_to = 0;
    RecompRoutine handed_routine = nullptr;
    int depth = 0;  // calls made and not returned from, innermost in levels[depth - 1]
    bool levels_lost = false;
    CallLevel levels[kCallLevelsMax];
};

bool s_handback = true;

void prepare_interpreter() {
    if (s_wire_bus && !s_bus_wired) {
        m68k_interp_install_runtime_bus();
        s_bus_wired = true;
    }
    m68k_interp_fetch_view();
    m68k_interp_cache_sync();
}

// Charges one interpreted instruction like a recompiled one; true when the
// vertical-interrupt check ran (which can change PC).
inline bool charge_cycles(uint32_t cycles) {
    g_audio_cycle_counter += cycles;
    g_cycle_accumulator += cycles;
    g_native_insn_count += 1;
    g_m68ki_retired_accounted_insns += 1;
    if (g_cycle_accumulator < g_vblank_threshold) return false;
    glue_check_vblank();
    return true;
}

void charge_interpreted(const DecodedInsn &d) {
    int c = interp_estimate_cycles(&d);
    charge_cycles(c < 0 ? 4u : static_cast<uint32_t>(c));
}

// Exit rule checked before an instruction runs: true ends the capsule with
// status 0 (the instruction is not executed).
bool capsule_exits(Capsule &c, const DecodedInsn &d) {
    const int cls = d.cls;
    switch (c.kind) {
        case kRamCapsule:
            if (c.call_depth == 0 && (cls == kM68kRts || cls == kM68kRtr)) {
                uint32_t at = cls == kM68kRts ? g_cpu.A[7] : g_cpu.A[7] + 2;
                (void)m68k_read32(at);
                g_m68ki_retired_capsule_returns++;
                return true;
            }
            if (c.exc_depth == 0 && cls == kM68kRte) {
                g_cpu.A[7] += 4u * static_cast<uint32_t>(c.call_depth);
                *g_rte_pending_ptr = 1;
                charge_interpreted(d);
                return true;
            }
            return false;
        case kCallCapsule:
            if (cls == kM68kRts && (g_cpu.A[7] & 0xFFFFFF) >= c.entry_sp) {
                c.exit_sp = g_cpu.A[7] & 0xFFFFFF;
                c.exit_address = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
                g_m68ki_retired_capsule_returns++;
                return true;
            }
            if (cls == kM68kRtr && ((g_cpu.A[7] + 2) & 0xFFFFFF) >= c.entry_sp) {
                c.exit_sp = (g_cpu.A[7] + 2) & 0xFFFFFF;
                c.exit_address = m68k_read32(g_cpu.A[7] + 2) & 0xFFFFFF;
                g_m68ki_retired_capsule_returns++;
                return true;
            }
            return false;
        case kIrqCapsule:
            if (cls == kM68kRte && c.call_depth == 0 && c.exc_depth == 0) {
                charge_interpreted(d);
                return true;
            }
            return false;
        case kPlainRun: return false;
    }
    return false;
}

template <CapsuleKind Kind>
inline void count_depths(Capsule &c, int cls) {
    if (Kind == kCallCapsule || Kind == kPlainRun) return;
    if (cls == kM68kJsr || cls == kM68kBsr) c.call_depth++;
    else if (cls == kM68kRts || cls == kM68kRtr) c.call_depth--;
    else if (cls == kM68kTrap) c.exc_depth++;
    else if (cls == kM68kRte && c.exc_depth > 0) c.exc_depth--;
}

template <CapsuleKind Kind>
inline bool pc_allowed(uint32_t pc) {
    return Kind == kIrqCapsule ? !pc_outside_for_interrupt(pc) : !pc_outside_rom_and_ram(pc);
}

// Capsules that are running, including one suspended in a yield. Only the
// outermost uses the shared decoded-instruction cache: a capsule that starts
// while another is suspended (an interrupt handler run while the game fiber
// waits inside one) decodes into its own record, so that the suspended
// capsule's instruction stays as it was.
int s_capsules_running;

// ---------------------------------------------------------------------------
// Hand-back. A run that reaches the entry of a routine with native code lets
// that code run: a call to it is made as a native call site makes it, and
// the run goes on behind it; reaching the entry any other way hands the rest
// of the current call level to it.

// The routine at an even program address, remembered per address for the
// routine table in use.
struct NativeSlot {
    uint32_t pc;
    uint32_t generation;
    RecompRoutine routine;
};
NativeSlot s_native_at[4096];

RecompRoutine native_at(uint32_t pc) {
    if (pc >= kRomProgramEnd || (pc & 1)) return nullptr;
    NativeSlot &slot = s_native_at[(pc >> 1) & 4095];
    const uint32_t generation = recomp_dispatch_generation();
    if (slot.generation != generation || slot.pc != pc)
        slot = {pc, generation, recomp_dispatch_lookup(pc)};
    return slot.routine;
}

// Levels whose return address lies below A7 were popped or dropped by the
// interpreted code itself.
void drop_left_levels(Capsule &c) {
    const uint32_t sp = g_cpu.A[7] & 0xFFFFFF;
    while (c.depth > 0 && c.levels[c.depth - 1].slot < sp) {
        --c.depth;
        if (c.call_depth > 0) --c.call_depth;
    }
}

void push_level(Capsule &c, const CallLevel &level) {
    if (c.depth == kCallLevelsMax) {
        c.levels_lost = true;
        return;
    }
    c.levels[c.depth++] = level;
}

// What the interpreted run keeps in globals that a capsule started by the
// native code (a miss of its own) resets, put back when that code returns.
class NativeInterlude {
public:
    // outer_stage: the profiler stage the capsule was entered from.
    explicit NativeInterlude(int outer_stage) {
        insns_ = g_m68ki_insn_count;
        discover_count_ = g_m68ki_discover_count;
        std::memcpy(discover_, g_m68ki_discover, discover_count_ * sizeof(uint32_t));
        in_floor_ = s_in_floor;
        s_in_floor = 0;
        s_capsules_running--;
        g_machine_links.gstage_enter(outer_stage);
    }
    ~NativeInterlude() {
        g_machine_links.gstage_enter(kStageM68kFloor);
        s_capsules_running++;
        s_in_floor = in_floor_;
        g_m68ki_insn_count = insns_;
        g_m68ki_discover_count = discover_count_;
        std::memcpy(g_m68ki_discover, discover_, discover_count_ * sizeof(uint32_t));
    }
    NativeInterlude(const NativeInterlude &) = delete;
    NativeInterlude &operator=(const NativeInterlude &) = delete;

private:
    uint64_t insns_;
    uint32_t discover_count_;
    uint32_t discover_[kM68kDiscoverMax];
    int32_t in_floor_;
};

void note_discovered(uint32_t target) {
    for (uint32_t i = 0; i < g_m68ki_discover_count; ++i)
        if (g_m68ki_discover[i] == target) return;
    if (g_m68ki_discover_count < kM68kDiscoverMax)
        g_m68ki_discover[g_m68ki_discover_count++] = target;
}

enum HandBack { kGoOn, kRunEnds };

// After the callee of level's call site has returned natively: the site's
// unwind test, stack check and return-address rule, charging its call
// (cycles; the interpreter has charged the calls it ran itself). A callee
// that unwinds the level that made the call ends that level too, down to the
// run's own, which then ends the run as a routine that returns at once.
HandBack after_native_return(Capsule &c, CallLevel level, uint32_t cycles) {
    // The level unwound: its cycles charged, the one below taken up, or at
    // the run's own level the run ends.
    auto leave_level = [&] {
        if (cycles) charge_cycles(cycles);
        cycles = 0;
        if (c.depth == 0) {
            c.end = kEndReturned;
            return true;
        }
        level = c.levels[--c.depth];
        if (c.call_depth > 0) --c.call_depth;
        return false;
    };
    for (;;) {
        if (*g_rte_pending_ptr != 0) {
            // Levels under a fresh stack: their calls never return on the guest.
            if (g_recomp_restart_frame) {
                c.end = kEndReturned;
                return kRunEnds;
            }
            *g_rte_pending_ptr -= 1;
            if (leave_level()) return kRunEnds;
            continue;
        }
        const uint32_t slot = level.slot;
        const uint32_t post = g_cpu.A[7];
        if (level.dynamic) {
            if (post >= slot && ((post - slot) & 3) == 0 && post - slot > 7) {
                g_cpu.A[7] = post + 4;
                *g_rte_pending_ptr = static_cast<int32_t>((post - slot) / 4) - 1;
                if (leave_level()) return kRunEnds;
                continue;
            }
            if (post == slot) {
                g_cpu.A[7] = slot + 4;
            } else if (post != slot + 4) {
                recomp_stack_mismatch(kSiteDynamic, level.site, level.target, level.pre, slot,
                                      post);
                if (g_cpu.A[7] != slot + 4) g_cpu.A[7] += 4;
            }
            if (cycles) charge_cycles(cycles);
            g_cpu.PC = level.ret;
            return kGoOn;
        }
        if (post == slot) {
            g_cpu.A[7] = slot + 4;
        } else if (post != slot + 4) {
            recomp_stack_mismatch(kSiteStatic, level.site, level.target, level.pre, slot, post);
            g_cpu.A[7] += 4;
            if (cycles) charge_cycles(cycles);
            g_cpu.PC = level.ret;
            return kGoOn;
        }
        const uint32_t r = m68k_read32(slot) & 0xFFFFFF;
        if (cycles) charge_cycles(cycles);
        if (r != (level.ret & 0xFFFFFF) && r >= 0x000200 && r <= 0x1FFFFF && (r & 1) == 0) {
            // Looked up at each rewrite, as at the native call sites, so a
            // debugger may set it while the game runs.
            if (std::getenv("GENESIS_RETW_DEBUG"))
                std::fprintf(stderr, "[RETW] caller=$%06X ret=$%06X\n", level.site & 0xFFFFFF, r);
            g_cpu.PC = r;
        } else {
            g_cpu.PC = level.ret & 0xFFFFFF;
        }
        return kGoOn;
    }
}

// The call at d (JSR or BSR to target) made to its routine as a native call
// site makes it.
HandBack call_native(Capsule &c, const M68kDecoded *d, uint32_t target, RecompRoutine routine,
                     int outer_stage) {
    if (d->cov_byte) *d->cov_byte |= d->cov_bit;
    else if (d->cov_bit) m68k_cov_mark_slow(d);
    note_discovered(target);
    const bool dynamic = d->insn.cls == kM68kJsr && !d->insn.target_known;
    CallLevel level{0, d->next, d->pc, target, g_cpu.A[7], dynamic};
    level.slot = recomp_push_return(level.ret);
    {
        NativeInterlude interlude(outer_stage);
        const int32_t saved_split = g_split_sp_popped;
        DispatchFrame frame{dynamic ? 1 : 0, dynamic ? target : 0u, g_recomp_native_frame, nullptr};
        if (!dynamic) g_native_direct_calls += 1;
        g_split_sp_popped = 0;
        g_recomp_native_frame = &frame;
        if (!dynamic) routine();
        if (frame.pending) recomp_drain_tailcalls(&frame);
        g_split_sp_popped = saved_split;
        g_recomp_native_frame = frame.link;
    }
    ++g_m68ki_insn_count;
    return after_native_return(c, level, d->cycles);
}

// The run has reached routine's entry at pc by a jump, a branch, a return
// or by running into it. On the run's own level the routine becomes the
// pending transfer and the run ends; on the level of a call the run made,
// the routine runs as the rest of that call, and the run goes on behind the
// call as a native call site would.
HandBack land_on_native(Capsule &c, uint32_t pc, RecompRoutine routine, int outer_stage) {
    drop_left_levels(c);
    if (c.depth == 0) {
        c.end = kEndHandedOn;
        c.handed_to = pc;
        c.handed_routine = routine;
        return kRunEnds;
    }
    const CallLevel level = c.levels[--c.depth];
    if (c.call_depth > 0) --c.call_depth;
    {
        NativeInterlude interlude(outer_stage);
        const int32_t saved_split = g_split_sp_popped;
        // That call's routine has moved A7 this far since its entry.
        g_split_sp_popped = static_cast<int32_t>((g_cpu.A[7] & 0xFFFFFF) - (level.slot & 0xFFFFFF));
        DispatchFrame frame{1, pc, g_recomp_native_frame, routine};
        g_native_direct_tails += 1;
        g_recomp_native_frame = &frame;
        recomp_drain_tailcalls(&frame);
        g_split_sp_popped = saved_split;
        g_recomp_native_frame = frame.link;
    }
    return after_native_return(c, level, 0);
}

// The target of a JSR or BSR, without running it.
uint32_t call_target(const M68kDecoded *d) {
    const DecodedInsn &in = d->insn;
    if (in.cls == kM68kBsr || in.target_known) return in.target & 0xFFFFFF;
    M68kEaCursor cursor{&in, 1};
    const uint32_t t = addr_ea(&in, in.src_field, &cursor);
    m68k_interp_clear_illegal_ea();
    return t & 0xFFFFFF;
}

// A run that ended on the hand-back: the machine is kept as the run left it.
// On its own level, the rest of the run's level moved A7 as far as the run
// did, and the routine reached is the frame's pending transfer.
void finish_handed_on(const Capsule &c) {
    if (c.end != kEndHandedOn) return;
    g_split_sp_popped += static_cast<int32_t>((g_cpu.A[7] & 0xFFFFFF) - c.start_sp);
    recomp_fallthrough(c.handed_to, c.handed_routine);
}

// The common capsule step loop, one copy per kind of capsule; returns the
// status.
template <CapsuleKind Kind>
int run_capsule_of(Capsule &c, uint32_t start) {
    prepare_interpreter();
    g_m68ki_insn_count = 0;
    g_m68ki_discover_count = 0;
    g_m68ki_bad_pc = 0;
    g_m68ki_bad_op = 0;
    g_cpu.PC = start & 0xFFFFFF;
    if (!pc_allowed<Kind>(g_cpu.PC)) return kFloorOutOfRange;
    int prev_stage = g_machine_links.gstage_enter(kStageM68kFloor);
    const bool shared_cache = s_capsules_running++ == 0;
    M68kDecoded own;
    auto decode_own = [&own](uint32_t at) {
        DecodedInsn insn;
        m68k_decode(at, &insn);
        m68k_prepare_decoded(&insn, &own);
        return static_cast<const M68kDecoded *>(&own);
    };
    uint32_t pc = g_cpu.PC;
    const M68kDecoded *d = shared_cache ? m68k_decoded_at(pc) : decode_own(pc);
    int status = kFloorOk;
    c.start_sp = g_cpu.A[7] & 0xFFFFFF;
    const bool handback = Kind != kPlainRun && s_handback;
    // The limit counts from the last frame the capsule saw pass: code that
    // waits for frames (a scene that runs until Start) is not cut off.
    uint64_t frame_seen = g_frame_count;
    uint64_t since_frame = 0;
    for (;;) {
        const int cls = d->insn.cls;
        const uint32_t cycles = d->cycles;
        if (handback && !c.levels_lost) {
            HandBack h = kRunEnds;
            bool handed = false;
            if (RecompRoutine routine = native_at(pc)) {
                h = land_on_native(c, pc, routine, prev_stage);
                handed = true;
            } else if (cls == kM68kJsr || cls == kM68kBsr) {
                const uint32_t target = call_target(d);
                if (RecompRoutine callee = native_at(target)) {
                    h = call_native(c, d, target, callee, prev_stage);
                    handed = true;
                }
            }
            if (handed) {
                if (h == kRunEnds) break;
                pc = g_cpu.PC & 0xFFFFFF;
                if (!pc_allowed<Kind>(pc)) {
                    status = kFloorOutOfRange;
                    break;
                }
                d = shared_cache ? m68k_decoded_at(pc) : decode_own(pc);
                continue;
            }
        }
        if (Kind != kPlainRun && (cls == kM68kRts || cls == kM68kRtr || cls == kM68kRte) &&
            capsule_exits(c, d->insn))
            break;
        uint32_t next = 0;
        if (m68k_run_step(d, &next) != 0) {
            status = kFloorRefused;
            break;
        }
        pc = next & 0xFFFFFF;
        g_cpu.PC = pc;
        if (charge_cycles(cycles)) pc = g_cpu.PC;
        count_depths<Kind>(c, cls);
        if (handback) {
            if (cls == kM68kJsr || cls == kM68kBsr)
                push_level(c, {g_cpu.A[7] & 0xFFFFFF, d->next, d->pc, next & 0xFFFFFF,
                               g_cpu.A[7] + 4, cls == kM68kJsr && !d->insn.target_known});
            else if (cls == kM68kRts || cls == kM68kRtr) drop_left_levels(c);
        }
        ++g_m68ki_insn_count;
        if (g_frame_count != frame_seen) {
            frame_seen = g_frame_count;
            since_frame = 0;
        }
        if (++since_frame > s_insn_limit) {
            status = kFloorTooLong;
            break;
        }
        pc &= 0xFFFFFF;
        if (!pc_allowed<Kind>(pc)) {
            status = kFloorOutOfRange;
            break;
        }
        d = shared_cache ? m68k_decoded_after(d, pc) : decode_own(pc);
    }
    s_capsules_running--;
    g_machine_links.gstage_enter(prev_stage);
    return status;
}

// The mark a capsule run keeps on the stack it runs on while it runs: the
// word's own address scrambled with a constant, cleared at its end.
constexpr uint64_t kRunMark = 0x9E3779B97F4A7C15ull;
class RunMark {
public:
    RunMark() { word_ = kRunMark ^ reinterpret_cast<uintptr_t>(&word_); }
    ~RunMark() { word_ = 0; }
    RunMark(const RunMark &) = delete;
    RunMark &operator=(const RunMark &) = delete;

private:
    volatile uint64_t word_;
};

int run_capsule(Capsule &c, uint32_t start) {
    const RunMark mark;
    switch (c.kind) {
        case kRamCapsule: return run_capsule_of<kRamCapsule>(c, start);
        case kCallCapsule: return run_capsule_of<kCallCapsule>(c, start);
        case kIrqCapsule: return run_capsule_of<kIrqCapsule>(c, start);
        default: return run_capsule_of<kPlainRun>(c, start);
    }
}

void record_coverage(uint32_t target) {
    g_dispatch_evidence.floor_record_coverage(target, target);
    for (uint32_t i = 0; i < g_m68ki_discover_count; ++i)
        g_dispatch_evidence.floor_record_coverage(g_m68ki_discover[i], target);
    g_dispatch_evidence.evidence_sync(kDispatchEvidenceCoverage);
}

int interrupt_capsule(uint32_t target) {
    CpuContext snapshot = g_cpu;
    s_in_floor = 1;
    Capsule c{kIrqCapsule, 0};
    // A start outside the handler range is status 3 before any instruction,
    // with the run state of this capsule (not the previous one) reported.
    int status = run_capsule(c, target);
    s_in_floor = 0;
    g_machine_links.gunit_add(kUnitFloorRuns, 1);
    g_machine_links.gunit_add(kUnitFloorInsns, g_m68ki_insn_count);
    if (status == kFloorOk) {
        finish_handed_on(c);
        g_dispatch_evidence.floor_record_coverage(target, target);
        g_dispatch_evidence.evidence_sync(kDispatchEvidenceCoverage);
        return 1;
    }
    g_cpu = snapshot;
    blacklist(target);
    std::fprintf(stderr,
                 "[FLOOR] declined interrupt-handler miss $%06X (status %d, opcode $%04X at "
                 "$%06X); blacklisted\n",
                 target, status, g_m68ki_bad_op, g_m68ki_bad_pc & 0xFFFFFF);
    return 0;
}

// The last row whose address is not above the target (row 0 below all).
const DispatchTableRow *containing_row(uint32_t target) {
    uint32_t n;
    const DispatchTableRow *t = recomp_dispatch_rows(&n);
    if (n == 0) return nullptr;
    uint32_t lo = 0, hi = n;  // first row above the target
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (t[mid].address <= target) lo = mid + 1;
        else hi = mid;
    }
    return &t[lo == 0 ? 0 : lo - 1];
}

int logging_step(uint32_t target) {
    if (target >= kRomProgramEnd) return 0;
    const DispatchTableRow *row = containing_row(target);
    if (row && row->address < target && m68k_read16(target) != 0x6000) {
        if (list_has(g_miss_unique_addrs, g_miss_unique_count, target)) return 0;
        list_add(g_miss_unique_addrs, &g_miss_unique_count, target);
        std::fprintf(stderr,
                     "[dispatch] interior-label miss: $%06X inside func $%06X at frame %lu — "
                     "likely JMP-table into uniform instruction sequence (e.g. Duff's device). "
                     "Recompiler should emit an in-function switch, not call_by_address.\n",
                     target, row->address, static_cast<unsigned long>(g_frame_count));
        if (g_dispatch_evidence.evidence_add(kDispatchEvidenceInterior, target, g_frame_count, ""))
            g_dispatch_evidence.evidence_sync(kDispatchEvidenceInterior);
        return 0;
    }
    if (list_has(g_miss_unique_addrs, g_miss_unique_count, target)) return 0;
    std::fprintf(stderr, "dispatch miss: $%06X (frame %lu)\n", target,
                 static_cast<unsigned long>(g_frame_count));
    list_add(g_miss_unique_addrs, &g_miss_unique_count, target);
    if (list_has(s_interp_seen, s_interp_seen_count, target)) return 0;
    list_add(s_interp_seen, &s_interp_seen_count, target);
    char detail[32];
    std::snprintf(detail, sizeof detail, "sp_ret $%06X", peek_return_at_a7());
    if (g_dispatch_evidence.evidence_add(kDispatchEvidenceMiss, target, g_frame_count, detail))
        g_dispatch_evidence.evidence_sync(kDispatchEvidenceMiss);
    return 0;
}

}  // namespace

bool floor_blacklisted(uint32_t address) { return list_has(s_floor_bl, s_floor_bl_count, address); }

bool floor_run_marked(const uint8_t *copy, uintptr_t start, size_t length, uintptr_t from) {
    for (uintptr_t a = (from + 7) & ~uintptr_t(7); a >= start && a + 8 <= start + length; a += 8) {
        uint64_t w;
        std::memcpy(&w, copy + (a - start), 8);
        if (w == (kRunMark ^ a)) return true;
    }
    return false;
}

uint32_t floor_interp_seen_count() { return s_interp_seen_count; }

uint64_t floor_unsafe_count() { return s_floor_unsafe_count; }

void floor_capsule_wire_runtime_bus(bool on) { s_wire_bus = on; }

void floor_capsule_set_handback(bool on) { s_handback = on; }

bool floor_capsule_handback() { return s_handback; }

void floor_capsule_set_insn_limit_for_test(uint64_t limit) {
    s_insn_limit = limit ? limit : kFloorInsnLimit;
}

void floor_capsule_reset() {
    s_ram_reported = false;
    s_ram_last_reported = 0;
    s_insn_limit = kFloorInsnLimit;
    s_capsules_running = 0;
    s_handback = true;
    m68k_interp_flush_decoded();
}

int floor_run_plain_for_test(uint32_t start) {
    Capsule c{kPlainRun, 0};
    return run_capsule(c, start);
}

int floor_run_ram_capsule(uint32_t start) {
    // Kept apart so that a failed run leaves the registers as they were for
    // the table lookup and the miss path that follow it.
    CpuContext snapshot = g_cpu;
    Capsule c{kRamCapsule, 0};
    int status = run_capsule(c, start);
    if (status == kFloorOk) finish_handed_on(c);
    g_machine_links.gunit_add(kUnitRamCalls, 1);
    g_machine_links.gunit_add(kUnitRamInsns, g_m68ki_insn_count);
    if (status != kFloorOk) {
        g_machine_links.gunit_add(kUnitRamFailures, 1);
        uint32_t s = start & 0xFFFFFF;
        if (!s_ram_reported || s_ram_last_reported != s) {
            s_ram_reported = true;
            s_ram_last_reported = s;
            auto word = [](uint32_t a) {
                return unsigned(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
            };
            std::fprintf(stderr,
                         "[dispatch][RAM] unrunnable RAM code $%06X status=%d words=%04X %04X "
                         "%04X %04X bad_pc=$%06X bad_op=$%04X\n",
                         s, status, word(s), word(s + 2), word(s + 4), word(s + 6),
                         g_m68ki_bad_pc & 0xFFFFFF, g_m68ki_bad_op);
        }
        g_cpu = snapshot;
    }
    return status;
}

extern "C" int log_dispatch_miss_body(uint32_t target) {
    g_miss_count_any++;
    target &= 0xFFFFFF;
    if (s_in_floor || floor_blacklisted(target)) return logging_step(target);

    const NativeRegisterBudget &b = g_native_register_budget;
    if ((b.interrupt_service || scheduler_irq_in_progress()) &&
        (g_cpu.A[7] & 0xFFFFFF) == scheduler_irq_entry_sp())
        return interrupt_capsule(target);

    const uint32_t expected_ret = peek_return_at_a7();
    // Code entered behind an inline block with a word argument still above
    // the return address removes the word and returns through the long
    // under it.
    const uint32_t expected_ret_under_word = peek_return_at_a7(2);
    // The return address of the invocation whose frame runs this transfer:
    // it stands as far above A7 as that invocation has moved A7 down with
    // its own counted pushes (a routine that saved registers and went on
    // behind an inline block or into code with no routine). Taken now, as
    // it stands before the run.
    const int32_t own_moved = g_split_sp_popped;
    const bool own_below = own_moved <= -4 && own_moved >= -kOwnFrameMax;
    const uint32_t own_slot = (g_cpu.A[7] - static_cast<uint32_t>(own_moved)) & 0xFFFFFF;
    const uint32_t own_ret = own_below ? peek_return_at_a7(static_cast<uint32_t>(-own_moved)) : 0;

    uint32_t start;
    if (target == 0) return logging_step(target);
    if (target >= kRomProgramEnd && target < kRamStart) return 0;
    if (target < kRomProgramEnd) {
        if (target & 1) return logging_step(target);
        start = target;
    } else {
        uint32_t r = recomp_resolve_ram_trampoline(target);
        if ((r >= kRomProgramEnd && r < kRamStart) || (r & 1)) {
            if (target & 1) return 0;
            start = target;
        } else if (r == 0) {
            return 0;
        } else {
            start = r;
        }
    }

    CpuContext snapshot = g_cpu;
    s_in_floor = 1;
    Capsule c{kCallCapsule, g_cpu.A[7] & 0xFFFFFF};
    int status = run_capsule(c, start);  // a start in $400000-$FEFFFF is status 3 at once
    s_in_floor = 0;
    g_machine_links.gunit_add(kUnitFloorRuns, 1);
    g_machine_links.gunit_add(kUnitFloorInsns, g_m68ki_insn_count);

    if (status != kFloorOk) {
        g_cpu = snapshot;
        blacklist(target);
        std::fprintf(stderr,
                     "[FLOOR] declined miss $%06X (ran $%06X, status %d, opcode $%04X at $%06X) — "
                     "target not runnable code; blacklisted\n",
                     target, start, status, g_m68ki_bad_op, g_m68ki_bad_pc & 0xFFFFFF);
        return logging_step(target);
    }
    if (c.end != kEndByRule) {
        // Handed on to native code, which returns for the target as its own
        // routine would.
        finish_handed_on(c);
        record_coverage(target);
        return 1;
    }
    const uint32_t exit_pc = c.exit_address;
    const bool to_caller = exit_pc == expected_ret || (c.exit_sp == ((c.entry_sp + 2) & 0xFFFFFF) &&
                                                       exit_pc == expected_ret_under_word);
    if (exit_pc != 0 && !(exit_pc & 1) && !(exit_pc >= kRomProgramEnd && exit_pc < kRamStart) &&
        to_caller) {
        record_coverage(target);
        return 1;
    }
    // A run that gives the invocation's saved data back and ends with RTS
    // through the invocation's own return address, unchanged since the run
    // began. It ends as the invocation's own restore and RTS would: a miss
    // runs only as the pending transfer of a frame of that invocation (its
    // call's frame, or the one its call site opens at a rewritten return
    // address, after which the invocation returns at once), so nothing
    // native of it runs afterwards; A7 is left on the return address, which
    // the call site pops and checks as after any routine; and the count of
    // the invocation's movement is set back to none, as the restore leaves
    // it. Every other exit is declined below.
    const bool to_own_caller = own_below && c.exit_sp == own_slot &&
                               (g_cpu.A[7] & 0xFFFFFF) == own_slot && exit_pc == own_ret;
    if (exit_pc != 0 && !(exit_pc & 1) && !(exit_pc >= kRomProgramEnd && exit_pc < kRamStart) &&
        to_own_caller) {
        g_split_sp_popped = 0;
        record_coverage(target);
        return 1;
    }

    static const char kReason[] = "capsule exit_pc != native loose-A7 return";
    s_floor_unsafe_count++;
    std::fprintf(stderr,
                 "[FLOOR][UNSAFE] miss $%06X (ran $%06X): %s — exit_pc=$%06X expected_ret=$%06X "
                 "A7=$%06X frame=%lu — declined\n",
                 target, start, kReason, exit_pc, expected_ret, g_cpu.A[7] & 0xFFFFFF,
                 static_cast<unsigned long>(g_frame_count));
    char detail[200];
    std::snprintf(detail, sizeof detail,
                  "run_at $%06X exit_pc $%06X expected_ret $%06X A7 $%06X D0 $%08X D1 $%08X A0 "
                  "$%08X A1 $%08X SR $%04X: %s",
                  start, exit_pc, expected_ret, g_cpu.A[7] & 0xFFFFFF, g_cpu.D[0], g_cpu.D[1],
                  g_cpu.A[0], g_cpu.A[1], g_cpu.SR, kReason);
    if (g_dispatch_evidence.evidence_add(kDispatchEvidenceUnsafe, target, g_frame_count, detail))
        g_dispatch_evidence.evidence_sync(kDispatchEvidenceUnsafe);
    g_cpu = snapshot;
    blacklist(target);
    return logging_step(target);
}
