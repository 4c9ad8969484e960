// Runtime of the compiled Z80 sound program: the span runner the scheduler
// calls for the Z80's share of each line, interrupt acceptance, the hand-over
// to the interpreter for code no page knows, the memory accessors and flag
// functions the generated pages call, and the step statistics.
//
// Everything here works on g_z80 (runtime/bus/z80_state.h). The interpreter block
// g_machine.z80 is its saved form: it is refreshed from g_z80 at the end of
// every span and around every interpreted step. A span that ran only a
// streaming loop refreshes only the registers the loop changes, so code
// that sets g_z80 outside a span puts the copy in step itself
// (z80_regs_to_core), as the state loads and resets do.
#pragma once

#include <cstdint>

// One generated code page: executes the single instruction at g_z80.pc
// (page n covers n x 400h .. n x 400h + 3FFh).
typedef void (*Z80PageFn)(void);

extern "C" {

// Page table used by z80_run_span for PC 0000h-3FFFh. Every entry starts as
// z80_page_fallback; the library of generated pages, when the program has
// one, puts its pages in at start-up (the composition root asks it to).
extern Z80PageFn g_z80_page_table[16];

// A page's run function: from cycle position h, executes the instructions at
// g_z80.pc one after another while PC stays in the page and a variant's guard
// matches, publishing each one's offset in the line as the span runner does;
// stops once the position reaches end or after an instruction that leaves an
// interrupt to accept. Returns the position reached, the count in *steps (0:
// the instruction at PC needs the interpreter; nothing changed). Called only
// with the Z80 running, no EI delay pending and h < end.
typedef uint32_t (*Z80PageRunFn)(uint32_t h, uint32_t end, uint32_t *steps);

// Run functions beside the page table: entry n is used only while page n of
// g_z80_page_table is the page the run belongs to and its run is set (a
// table reset to the fallback or a run set to null, as tests do, turns it
// off). stream, where the page has a loop the driver spends its time in, is
// the same kind of function for that loop alone, tried first: it runs
// nothing (0 steps) where PC is not on the loop or the loop cannot run
// there, and run then goes on as without it. A stream runs only where no
// interrupt is due and changes neither IFF1 nor the EI delay, so it leaves
// nothing to check after its last instruction.
struct Z80PageRun {
    Z80PageFn page;
    Z80PageRunFn run;
    Z80PageRunFn stream;
};
extern Z80PageRun g_z80_page_runs[16];

// Default page: hands the instruction at PC to the interpreter.
void z80_page_fallback(void);

// Runs the Z80 from cycle position start to end of the current line (228 per
// line); returns the position reached, which passes end by at most the last
// step's length. With start >= end nothing runs and start is returned.
uint32_t z80_run_span(uint32_t start, uint32_t end);

// Executes the one instruction at g_z80.pc in the interpreter.
void sms_dispatch_miss(uint16_t pc);

// Z80 memory map, as the interpreter's bus callbacks see it. The 16-bit forms
// are two byte accesses, low byte at address, high byte at address + 1.
uint8_t sms_read8(uint16_t address);
uint16_t sms_read16(uint16_t address);
void sms_write8(uint16_t address, uint8_t value);
void sms_write16(uint16_t address, uint16_t value);

// Flag functions; they read and write g_z80.f (the generated pages use the
// same operations inline, z80_pages/page_support.h).
uint8_t z80_add8(uint8_t a, uint8_t operand, uint8_t carry);
void z80_cp8(uint8_t a, uint8_t operand);
uint8_t z80_and8(uint8_t a, uint8_t operand);
uint8_t z80_inc8(uint8_t value);
uint8_t z80_dec8(uint8_t value);
uint8_t z80_cb_szp(uint8_t result, uint8_t carry);
uint16_t z80_add16(uint16_t a, uint16_t operand);  // also MEMPTR = a + 1
uint16_t z80_adc16(uint16_t a, uint16_t operand);  // also MEMPTR = a + 1
void z80_daa(void);
void z80_scf(void);
void z80_ccf(void);

}  // extern "C"

struct Z80RuntimeStats {
    uint64_t native_steps;         // instructions run by pages
    uint64_t fallback_steps;       // instructions run by the interpreter
    uint32_t fallback_unique_pcs;  // distinct addresses that fell back
    uint64_t progress;             // Z80 cycles run by spans since start-up
};

Z80RuntimeStats z80_runtime_stats();
// The same figures one at a time, in the form the end-of-run report's source
// table takes (GstageReportSources): page steps, interpreter steps and
// distinct interpreter addresses.
uint64_t z80_runtime_native_steps();
uint64_t z80_runtime_fallback_steps();
uint32_t z80_runtime_fallback_unique_pcs();
// Running total of Z80 cycles executed by spans (only grows).
uint64_t z80_runtime_progress();
// Clears the step counters, the distinct-address count and the fallback
// bitmap (machine reset at start-up); the progress total is kept.
void z80_runtime_reset();
// True when pc has fallen back to the interpreter at least once.
bool z80_runtime_fell_back(uint16_t pc);
// Installs the span runner, progress and reset into g_machine_links, and
// lists the step statistics with the runtime's state (runtime_reset_all
// clears them).
void z80_runtime_install_links();
