// Dispatch frames and the unwind counter shared by recompiled routines,
// the game fiber's body and interrupt delivery; calls by address, tail
// transfers, the routine table, the miss path into the interpreter floor and
// the fatal guest traps.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/dispatch_frame.h"

typedef void (*RecompRoutine)(void);

// One row of the routine table: {guest address, 0, routine}.
struct DispatchTableRow {
    uint32_t address;
    uint32_t reserved;
    RecompRoutine routine;
};

extern "C" {
// The routine table, generated from the game's routines at build time:
// s_dispatch_table_rows rows ascending by address, then a row {0, 0, null}.
extern const DispatchTableRow s_dispatch_table[];
extern const uint32_t s_dispatch_table_rows;

// Calls the guest routine at address & $FFFFFF through a frame of its own.
void recomp_call_addr(uint32_t address);
// Runs the frame's pending transfers; 0 once nothing is pending, 1 when it
// stopped because the unwind counter is non-zero.
int recomp_drain_tailcalls(DispatchFrame *frame);
// The head of a routine that begins by putting A7 at the top of a fresh
// stack: every native level of the calls that reached it belongs to return
// addresses the guest is about to abandon. Reached above the outermost
// frame of the chain that recomp_call_addr opened, the routine is handed
// to that frame and every level in between returns, nothing charged and
// nothing of the guest touched: true tells the routine to return at once
// (it runs again from the outermost frame, where this gives false). False
// as well inside an interrupt handler and where the chain's outermost frame
// is not such a frame.
bool recomp_restart_at_root(uint32_t address, RecompRoutine routine);
// Tail transfer to a computed address (stored & $FFFFFF, no routine).
void recomp_tail_call(uint32_t address);
// Tail transfer to a known routine (address stored as given).
void recomp_tail_native(uint32_t address, RecompRoutine routine);
// Follows JMP/JSR absolute stubs in work RAM (at most four).
uint32_t recomp_resolve_ram_trampoline(uint32_t address);

// Fatal guest exceptions: one "[ILLEGAL]" line, then abort.
[[noreturn]] void m68k_trap_vector(uint32_t vector);
[[noreturn]] void m68k_illegal_trap(uint32_t pc, uint16_t opcode);

// Miss path for a target with no routine (the floor capsule); 1 when a
// capsule ran and was kept, 0 when the miss was skipped.
int log_dispatch_miss_body(uint32_t target);
}

// Fatal stop of a tail transfer with no open frame (exit status 2).
[[noreturn]] void recomp_no_frame_fatal(uint32_t address);

// Routine table searched by the drain loop. Defaults to the installed table
// (none until the composition root installs the generated one); tests point
// it at their own rows (null restores the default).
void recomp_dispatch_set_table(const DispatchTableRow *rows, uint32_t count);
// Installs the table the default stands for, and searches it from now on.
void recomp_dispatch_install_table(const DispatchTableRow *rows, uint32_t count);
const DispatchTableRow *recomp_dispatch_rows(uint32_t *count);
// Routine at exactly address (24 bits), or null.
RecompRoutine recomp_dispatch_lookup(uint32_t address);
// Grows whenever the table searched changes (never 0), so that a lookup
// remembered under one value holds while the value does.
uint32_t recomp_dispatch_generation();

// Test programs that take the game library whole and stand in for some of
// its routines: while addresses (ascending) are set, a call or transfer
// that names the routine at one of them goes by address instead, as a call
// to a routine without one does (the routine table, where the test puts
// its stand-in, else the interpreter floor). Null (the game) runs every
// named routine directly.
void recomp_dispatch_stand_in_for(const uint32_t *addresses, uint32_t count);
extern "C" const uint32_t *g_recomp_stood_in;
// True where the named routine at address is stood in for.
bool recomp_dispatch_stood_in(uint32_t address);
inline bool recomp_named_runs(uint32_t address) {
    return g_recomp_stood_in == nullptr || !recomp_dispatch_stood_in(address);
}

// Runtime evidence as the miss path reaches it (the evidence files live with
// the shell, which installs its functions here). Defaults record nothing.
struct DispatchEvidenceLinks {
    int (*evidence_add)(uint32_t kind, uint32_t address, uint64_t frame, const char *detail);
    void (*floor_record_coverage)(uint32_t address, uint32_t entry);
    void (*evidence_sync)(uint32_t kind);
};
extern "C" DispatchEvidenceLinks g_dispatch_evidence;
void dispatch_evidence_reset_defaults();

enum : uint32_t {
    kDispatchEvidenceMiss = 0,
    kDispatchEvidenceCoverage = 1,
    kDispatchEvidenceInterior = 2,
    kDispatchEvidenceUnsafe = 3,
};
