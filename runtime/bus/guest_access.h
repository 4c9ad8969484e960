// The six guest accessors through which recompiled code reaches memory, with
// the bus watchdog, the Z80 catch-up during interrupt service, busy-wait
// detection and the budget check; peeks and pokes for attached tools.
#pragma once

#include <cstdint>

extern "C" {
uint8_t m68k_read8(uint32_t address);
uint16_t m68k_read16(uint32_t address);
uint32_t m68k_read32(uint32_t address);
void m68k_write8(uint32_t address, uint8_t value);
void m68k_write16(uint32_t address, uint16_t value);
void m68k_write32(uint32_t address, uint32_t value);

uint8_t glue_peek8(uint32_t address);
uint16_t glue_peek16(uint32_t address);
uint32_t glue_peek32(uint32_t address);
void glue_poke8(uint32_t address, uint8_t value);
void glue_poke16(uint32_t address, uint16_t value);
void glue_poke32(uint32_t address, uint32_t value);

// Statistics.
extern uint64_t g_z80poll_yields, g_z80poll_fallback_hits, g_z80poll_service_fallback_hits,
    g_z80poll_unscheduled_reads;
}

constexpr int32_t kBusWatchdogLimit = 10000000;
// Reads of one address in a row after which the game fiber gives up its line.
constexpr uint32_t kSpinReadLimit = 256;

// MOVEM of the registers in mask (bit i: D0-D7, then A0-A7) to -(An) and
// from (An)+, longs or words (loaded words sign-extended), each access made
// as the accessor of its size makes it. counted: A7's movement counts
// toward the routine's net stack movement (g_split_sp_popped).
void guest_movem_predec(int an, uint16_t mask, bool is_long, bool counted);
void guest_movem_postinc(int an, uint16_t mask, bool is_long, bool counted);
// The bookkeeping of a MOVEM run of n accesses of step bytes from lo up
// (lo: the run's lowest address) where the run can be made in one pass:
// true once the counts, the marks of the stores (to_memory) or the
// spin-read run of the loads are what the n accesses leave, and the caller
// then moves the data itself in work RAM (g_ram + (lo & $FFFF) on) and
// moves An; false, with nothing changed, where the run goes through
// guest_movem_predec or guest_movem_postinc.
bool guest_movem_plain_stores(uint32_t lo, int n, uint32_t step);
bool guest_movem_plain_loads(uint32_t lo, int n, uint32_t step);

int z80_ram_unscheduled_poll(uint32_t a);
[[noreturn]] void watchdog_check(uint32_t a, int kind);
void report_z80_sync();

// Restarts the bus watchdog's count of accesses without a yield (for callers
// that run guest code outside the scheduler, such as tests and benchmarks).
void guest_access_clear_watchdog();
// Clears the spin-read, mailbox and no-progress runs (frame start).
void glue_clear_poll_runs();
// Clears the no-progress run (chunk grant, interrupt entry).
void glue_clear_noprogress_run();
