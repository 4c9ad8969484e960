// Dispatch by address: the drain loop that carries out pending transfers,
// calls by address, tail transfers, the routine table search, work-RAM jump
// stubs and the fatal guest traps.
#include "runtime/dispatch/dispatch_state.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_vars.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"

namespace {

// Transfers one drain may count while g_frame_count stands still before it is taken for an endless
// loop.
constexpr uint32_t kRunawayTransfers = 1000000;
constexpr uint32_t kRamStart = 0xFF0000;
constexpr int kTrampolineHops = 4;

// Keeps s_rows non-null while no table is installed; the count that goes with it is 0, so this row
// is not searched.
const DispatchTableRow kNoRows[1] = {{0, 0, nullptr}};

// The table the composition root installed (none until then), and the one
// searched now.
const DispatchTableRow *s_default_rows = kNoRows;
uint32_t s_default_row_count;
const DispatchTableRow *s_rows = kNoRows;
uint32_t s_row_count;

// Starts at 1 because the zero-filled lookup slots carry generation 0 and must not match.
uint32_t s_generation = 1;

// Raises the generation even if the same table is bound again, which drops all remembered lookups.
void bind_default_table() {
    ++s_generation;
    s_rows = s_default_rows;
    s_row_count = s_default_row_count;
}

inline const DispatchTableRow *rows(uint32_t *count) {
    *count = s_row_count;
    return s_rows;
}

[[noreturn]] void trap_die(uint32_t vector, uint32_t pc, uint32_t opcode) {
    std::fprintf(stderr, "[ILLEGAL] m68k trap vec=%u pc=%06X opcode=%04X — abort\n", vector,
                 pc & 0xFFFFFF, opcode & 0xFFFF);
    std::fflush(stderr);
    std::abort();
}

// One transfer of the drain loop with no routine pointer.
void run_by_address(uint32_t target) {
    // A stub at $FF0100 holding JMP $001234 is looked up as $001234, so the table can serve it
    // without a row for the stub.
    uint32_t resolved = recomp_resolve_ram_trampoline(target);
    if (resolved >= kRamStart) {
        // A failed RAM capsule falls through to the table, which has no RAM
        // rows, and so reaches the miss path with the same address.
        if (floor_run_ram_capsule(resolved) == 0) return;
    } else if (RecompRoutine r = recomp_dispatch_lookup(resolved)) {
        r();
        return;
    }
    // Every arrival here counts as a miss, even when the interpreter then runs the code; a result
    // of 0 counts it as skipped too.
    g_machine_links.gunit_add(kUnitMisses, 1);
    if (log_dispatch_miss_body(resolved) == 0) g_machine_links.gunit_add(kUnitMissesSkipped, 1);
}

}  // namespace

void recomp_dispatch_set_table(const DispatchTableRow *table, uint32_t count) {
    if (!table) {
        bind_default_table();
        return;
    }
    s_rows = table;
    s_row_count = count;
    ++s_generation;
}

// Also ends an override made by recomp_dispatch_set_table, since the new default is bound at once.
// The rows are kept by pointer, so they must outlive their use.
void recomp_dispatch_install_table(const DispatchTableRow *table, uint32_t count) {
    s_default_rows = table ? table : kNoRows;
    s_default_row_count = table ? count : 0;
    bind_default_table();
}

const DispatchTableRow *recomp_dispatch_rows(uint32_t *count) { return rows(count); }

uint32_t recomp_dispatch_generation() { return s_generation; }

namespace {
uint32_t s_stood_in_count;
}  // namespace
extern "C" {
const uint32_t *g_recomp_stood_in = nullptr;
}

// Keeps the caller's list by pointer, so it must stay alive and ascending while set. A null list
// or a count of 0 clears both values, which lets recomp_named_runs test the pointer alone.
void recomp_dispatch_stand_in_for(const uint32_t *addresses, uint32_t count) {
    g_recomp_stood_in = addresses && count ? addresses : nullptr;
    s_stood_in_count = g_recomp_stood_in ? count : 0;
}

// Lower-bound search: in {$100, $200, $300}, looking for $200 narrows lo and hi to index 1, which
// matches; $250 ends at index 2, which does not.
bool recomp_dispatch_stood_in(uint32_t address) {
    address &= 0xFFFFFF;
    uint32_t lo = 0, hi = s_stood_in_count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (g_recomp_stood_in[mid] < address) lo = mid + 1;
        else hi = mid;
    }
    return lo < s_stood_in_count && g_recomp_stood_in[lo] == address;
}

namespace {

// Lookups remembered under the generation they were made in: a slot holds
// while the table searched does (recomp_dispatch_generation), so a hit
// gives what the search would.
constexpr uint32_t kLookupSlots = 256;
struct LookupSlot {
    uint32_t address;
    uint32_t generation;  // 0: empty (no generation is 0)
    RecompRoutine routine;
};
LookupSlot s_lookup_slots[kLookupSlots];

RecompRoutine search_rows(uint32_t address);

}  // namespace

RecompRoutine recomp_dispatch_lookup(uint32_t address) {
    // Bit 0 is dropped because routines lie at even addresses. $001234 and $001434 both land in
    // slot $1A, so the full address is compared and the later lookup replaces the earlier one.
    // Null results are remembered as well.
    LookupSlot &slot = s_lookup_slots[(address >> 1) & (kLookupSlots - 1)];
    if (slot.generation == s_generation && slot.address == address) return slot.routine;
    const RecompRoutine routine = search_rows(address);
    slot = {address, s_generation, routine};
    return routine;
}

namespace {

RecompRoutine search_rows(uint32_t address) {
    uint32_t n;
    const DispatchTableRow *t = rows(&n);
    // First row whose address is not below the target, over the n rows only.
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (t[mid].address < address) lo = mid + 1;
        else hi = mid;
    }
    if (lo < n && t[lo].address == address) return t[lo].routine;
    return nullptr;
}

}  // namespace

void recomp_no_frame_fatal(uint32_t address) {
    std::fprintf(stderr, "recompiled tail call without dispatch frame at $%06X\n",
                 address & 0xFFFFFF);
    std::fflush(stderr);
    std::exit(2);
}

extern "C" {

// Runs the filed transfer, then any that the routine files in the same frame, so a chain of tail
// transfers loops here and does not deepen the native stack.
int recomp_drain_tailcalls(DispatchFrame *frame) {
    if (!frame->pending) return 0;
    uint64_t reference = g_frame_count;
    uint32_t transfers = 0;
    for (;;) {
        RecompRoutine routine = frame->routine;
        uint32_t target = frame->target;
        // The frame is emptied before the routine runs, because the routine may file its own
        // successor in it; clearing afterwards would lose that transfer.
        frame->pending = 0;
        frame->routine = nullptr;
        if (routine && !recomp_named_runs(target)) routine = nullptr;
        if (routine) routine();
        else run_by_address(target);
        // Tested before frame->pending: an unwind stops the drain at once and leaves a transfer
        // filed in the frame, which the restart in recomp_call_addr relies on.
        if (*g_rte_pending_ptr != 0) return 1;
        // The count starts again whenever a frame has passed, so a guest loop that waits for
        // frames can go on without end. Within one frame 1,000,000 transfers are counted, and the
        // next one stops the program.
        if (g_frame_count == reference) {
            if (transfers == kRunawayTransfers) {
                std::fprintf(stderr, "recompiled tail-dispatch runaway at $%06X\n",
                             target & 0xFFFFFF);
                std::fflush(stderr);
                std::exit(2);
            }
            ++transfers;
        } else {
            reference = g_frame_count;
            transfers = 1;
        }
        if (!frame->pending) return 0;
    }
}

// Opens a frame that already holds the transfer, with no routine, so the drain resolves it by
// address. With no frame below, it also becomes the root for restarts; the previous root is put
// back at the end.
void recomp_call_addr(uint32_t address) {
    DispatchFrame frame{1, address & 0xFFFFFF, g_recomp_native_frame, nullptr};
    const bool outermost = frame.link == nullptr;
    DispatchFrame *const outer_root = s_root_frame;
    if (outermost) s_root_frame = &frame;
    g_recomp_native_frame = &frame;
    // Only a restart aimed at this frame is taken up here. Any other unwind leaves the counter as
    // it is for the levels above to handle.
    while (recomp_drain_tailcalls(&frame) && g_recomp_restart_frame == &frame) {
        // Every level above has returned: the routine a fresh stack began
        // with goes on from here, with the stack count it had.
        g_recomp_restart_frame = nullptr;
        *g_rte_pending_ptr = 0;
        g_split_sp_popped = s_restart_split;
    }
    g_recomp_native_frame = frame.link;
    if (outermost) s_root_frame = outer_root;
}

// Files the routine in the root frame and raises the unwind counter, so that each drain in between
// returns 1 until recomp_call_addr runs it from the root.
bool recomp_restart_at_root(uint32_t address, RecompRoutine routine) {
    DispatchFrame *f = g_recomp_native_frame;
    // On the second run the innermost frame is the root itself, so this gives false and the
    // routine carries on with its body.
    if (!f || !s_root_frame || f == s_root_frame || g_native_register_budget.interrupt_service)
        return false;
    DispatchFrame *outer = f;
    while (outer->link) outer = outer->link;
    if (outer != s_root_frame) return false;
    outer->pending = 1;
    outer->target = address;
    outer->routine = routine && (address & 1) == 0 ? routine : nullptr;
    // Kept aside because levels on the way out, such as call_native in the floor capsule, write
    // their own saved count back.
    s_restart_split = g_split_sp_popped;
    g_recomp_restart_frame = outer;
    *g_rte_pending_ptr = 1;
    return true;
}

// Only files the transfer; it runs once the calling routine has returned to the loop that drains
// this frame. A second call before then replaces the first.
void recomp_tail_call(uint32_t address) {
    DispatchFrame *f = g_recomp_native_frame;
    if (!f) recomp_no_frame_fatal(address);
    f->pending = 1;
    f->target = address & 0xFFFFFF;
    f->routine = nullptr;
}

void recomp_tail_native(uint32_t address, RecompRoutine routine) {
    DispatchFrame *f = g_recomp_native_frame;
    if (!f) recomp_no_frame_fatal(address);
    f->target = address;
    f->pending = 1;
    f->routine = routine;
    g_native_direct_tails++;
}

uint32_t recomp_resolve_ram_trampoline(uint32_t address) {
    uint32_t t = address & 0xFFFFFF;
    for (int hop = 0; hop < kTrampolineHops; ++hop) {
        if (t < kRamStart) return t;
        // Clearing bit 6 turns JMP into JSR: $4EF9 becomes $4EB9 (long address) and $4EF8 becomes
        // $4EB8 (short address).
        uint16_t op = guest_ram_word(t) & 0xFFBF;  // JSR and JMP alike
        uint32_t n;
        if (op == 0x4EB9) {
            // The operand's top byte at t + 2 is skipped, as guest addresses have 24 bits.
            n = (uint32_t(g_ram[(t + 3) & 0xFFFF]) << 16 | uint32_t(g_ram[(t + 4) & 0xFFFF]) << 8 |
                 g_ram[(t + 5) & 0xFFFF]);
            if (n == t) return t;
            if (n < kRamStart) return n;
        } else if (op == 0x4EB8) {
            uint16_t w = guest_ram_word(t + 2);
            // A short address is sign-extended: $1234 stays in the program, while $8000 means
            // $FF8000 in work RAM.
            if (w < 0x8000) return w;
            n = kRamStart | w;
            if (n == t) return t;
        } else {
            return t;
        }
        t = n;
    }
    // After four hops the address reached is returned, even if it holds another jump; this bounds
    // stubs that jump in a circle.
    return t;
}

void m68k_trap_vector(uint32_t vector) { trap_die(vector & 0xFF, g_cpu.PC, 0); }

void m68k_illegal_trap(uint32_t pc, uint16_t opcode) {
    uint32_t vector = 4;
    // The 68000 has separate vectors for opcodes starting with A and F: $A123 gives 10, $F200
    // gives 11, and others such as $4AFC give 4.
    if ((opcode & 0xF000) == 0xA000) vector = 10;
    else if (opcode >= 0xF000) vector = 11;
    trap_die(vector, pc, opcode);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Evidence links.

namespace {

// Returning 0 tells the miss path that nothing was added, so it skips the sync.
int default_evidence_add(uint32_t, uint32_t, uint64_t, const char *) { return 0; }
void default_coverage(uint32_t, uint32_t) {}
void default_sync(uint32_t) {}

constexpr DispatchEvidenceLinks kDefaultEvidence = {default_evidence_add, default_coverage,
                                                    default_sync};

}  // namespace

extern "C" {
DispatchEvidenceLinks g_dispatch_evidence = kDefaultEvidence;
}

void dispatch_evidence_reset_defaults() { g_dispatch_evidence = kDefaultEvidence; }
