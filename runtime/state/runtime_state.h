// The runtime's state as one enumeration: every mutable variable of the
// machine and of the runtime that drives it, with its name, address, size and
// the state section that saves it (or none), and the one reset that start-up
// and every test fixture run.
#pragma once

#include <cstddef>
#include <cstdint>

enum StateSection : uint8_t {
    kStateRun = 0,  // reset, never saved
    kStateCpu,
    kStateSched,
    kStateRam,
    kStateMachine,
    kStateInput,
    kStateExec,
};

struct StateVar {
    const char *name;
    void *address;
    size_t size;
    StateSection section;
    // Bytes of the reset value; null for all zero, and for the records, which
    // the reset clears or the machine reset sets.
    const void *reset;
};

inline bool state_var_saved(const StateVar &v) { return v.section != kStateRun; }

// A module above the runtime (the Z80 sound runtime, say) lists its own
// variables; runtime_reset_all() and the visitor then cover them too. The
// table must outlive the process; registering it again does nothing.
struct StateVarTable {
    const StateVar *vars;
    size_t count;
};
void runtime_state_register(const StateVarTable *table);
// How many tables are registered: the visit's list changes only when this
// does (tables are added at install and never taken away).
size_t runtime_state_table_count();

typedef void (*StateVisitFn)(const StateVar &var, void *user);
// Visits the records (g_cpu, g_ram, g_machine, g_z80), the runtime's lists in
// their stored order, then the registered tables.
void runtime_state_visit(StateVisitFn fn, void *user);

// Everything back to its start-up value: the game fiber destroyed (called
// from the main fiber only), every listed variable to its reset value, g_cpu
// and g_ram cleared and the machine reset. Leaves the cartridge image and the
// host wiring (g_machine_links and the other link tables) as they are.
void runtime_reset_all();

// XXH64 chain over every saved variable in visiting order; g_machine is taken
// as its stored image (host pointer fields zero).
uint64_t runtime_state_digest();

// A table row from a list line X(section, type, name, reset) whose reset
// value is zero.
#define TVXQ_STATE_ZERO_VAR(section, type, name, init) \
    StateVar{#name, &name, sizeof(name), kState##section, nullptr},
