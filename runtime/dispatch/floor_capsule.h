// Floor capsules: guest code with no recompiled routine (a missed dispatch
// target, a missed interrupt handler, code the game placed in work RAM) run in
// the 68000 interpreter until it returns to the native code that asked for
// it; the machine state is kept only when the capsule behaved. The miss path
// decides which targets may run, blacklists the ones that did not behave and
// records every miss as runtime evidence.
#pragma once

#include <cstddef>
#include <cstdint>

enum FloorStatus : int {
    kFloorOk = 0,
    kFloorRefused = 1,     // the interpreter refused an instruction or an operand
    kFloorTooLong = 2,     // more than the instruction limit
    kFloorOutOfRange = 3,  // PC left ROM and work RAM
};

constexpr uint32_t kFloorBlacklistMax = 2048;
constexpr uint32_t kMissUniqueMax = 64;
// Instructions a capsule may run without a frame passing.
constexpr uint64_t kFloorInsnLimit = 50000000;

extern "C" {
extern uint32_t g_miss_unique_addrs[kMissUniqueMax];
extern uint32_t g_miss_unique_count;
extern uint64_t g_miss_count_any;
}

// RAM capsule of the drain loop, from a work-RAM start address; the status.
// Registers are left as the capsule left them whatever the status.
int floor_run_ram_capsule(uint32_t start);

// True when a copy of a stack (the bytes of [start, start + length)) holds,
// at or above the address from (its saved stack pointer), the mark of a
// capsule run: the stack's fiber was parked while it stood in the
// interpreter. Each run keeps its mark on the stack it runs on for as long
// as it runs.
bool floor_run_marked(const uint8_t *copy, uintptr_t start, size_t length, uintptr_t from);

// True when address is on the blacklist.
bool floor_blacklisted(uint32_t address);

// Distinct targets the miss path has reported so far.
uint32_t floor_interp_seen_count();
// Capsules that ran but left the stack where no native return waits, and so
// were declined.
uint64_t floor_unsafe_count();

// Points the interpreter's bus table at the runtime's accessors before the
// first capsule runs (once per process); a test that runs capsules over its
// own bus turns this off.
void floor_capsule_wire_runtime_bus(bool on);

// Whether a capsule hands control to native code at the entries of routines
// that have it (on unless a test compares a run without it; the reset turns
// it on again).
void floor_capsule_set_handback(bool on);
bool floor_capsule_handback();

// Forgets what the capsule keeps beside the runtime's state lists (the mark of
// the last unrunnable RAM code reported, the count of running capsules, the
// decoded instructions) and restores the instruction limit. runtime_reset_all()
// calls it after resetting the listed variables (blacklist, reported-address
// lists, counters).
void floor_capsule_reset();
// Runs the common capsule step from start with no exit rule, until the
// interpreter refuses an instruction, the instruction limit passes (counted
// from the last frame that passed) or PC
// leaves ROM and work RAM; returns that status and leaves the registers as the
// run left them (tests and benchmarks of the floor itself).
int floor_run_plain_for_test(uint32_t start);
// Sets the per-capsule instruction limit (tests; 0 restores 50,000,000).
void floor_capsule_set_insn_limit_for_test(uint64_t limit);
