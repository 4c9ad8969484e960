// The miss path of dispatch and the three floor capsules (work-RAM code from
// the drain loop, a missed call target, a missed interrupt handler).
#include "runtime/floor_capsule.h"

#include <cstdio>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch_state.h"
#include "runtime/fiber.h"
#include "runtime/gbus.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/m68k_interp.h"
#include "runtime/m68k_interp_run.h"
#include "runtime/machine_links.h"
#include "runtime/scheduler.h"
#include "runtime/state_vars.h"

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

struct Capsule {
    CapsuleKind kind;
    uint32_t entry_sp;     // A7 & $FFFFFF at the start (call capsule)
    uint32_t exit_sp = 0;  // A7 & $FFFFFF at the RTS that ended a call capsule
    int call_depth = 0;
    int exc_depth = 0;
    uint32_t exit_address = 0;
};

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
    // The limit counts from the last frame the capsule saw pass: code that
    // waits for frames (a scene that runs until Start) is not cut off.
    uint64_t frame_seen = g_frame_count;
    uint64_t since_frame = 0;
    for (;;) {
        const int cls = d->insn.cls;
        const uint32_t cycles = d->cycles;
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

int run_capsule(Capsule &c, uint32_t start) {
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

uint32_t floor_interp_seen_count() { return s_interp_seen_count; }

uint64_t floor_unsafe_count() { return s_floor_unsafe_count; }

void floor_capsule_wire_runtime_bus(bool on) { s_wire_bus = on; }

void floor_capsule_set_insn_limit_for_test(uint64_t limit) {
    s_insn_limit = limit ? limit : kFloorInsnLimit;
}

void floor_capsule_reset() {
    s_ram_reported = false;
    s_ram_last_reported = 0;
    s_insn_limit = kFloorInsnLimit;
    s_capsules_running = 0;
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
    if ((b.interrupt_service || s_irq_in_progress) && (g_cpu.A[7] & 0xFFFFFF) == s_irq_entry_sp)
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
