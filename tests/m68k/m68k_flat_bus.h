// A flat 16 MiB 68000 address space for running the interpreter floor in
// tests and benchmarks: every address is plain memory, addresses wrap at 24
// bits, and every written address is logged so a test can check what was
// touched and wipe it again cheaply.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/m68k/m68k_interp.h"

namespace m68k_test {

constexpr uint32_t kFlatSize = 0x1000000;

// Points g_m68k_interp_bus and the fetch view at the flat space (allocated
// zero-filled on first use). uninstall() restores the runtime defaults.
void flat_bus_install();
void flat_bus_uninstall();
// The same space without the write log and the access counts: plain memory
// for long runs (benchmarks), where a log would grow without bound.
void flat_bus_install_unlogged();

uint8_t *flat_mem();
uint8_t flat_peek8(uint32_t address);
void flat_poke8(uint32_t address, uint8_t value);
void flat_poke16(uint32_t address, uint16_t value);
void flat_poke32(uint32_t address, uint32_t value);
void flat_poke_words(uint32_t address, const std::vector<uint16_t> &words);

// Addresses written through the accessors since the last clear, in order
// (a long write logs four byte addresses).
const std::vector<uint32_t> &flat_write_log();
void flat_write_log_clear();
// Number of accessor calls since the last clear (reads and writes, peeks not
// included) and of side-effect-free peeks.
uint64_t flat_access_count();
uint64_t flat_peek_count();
void flat_counts_clear();
// Zeroes every logged address and the given ones, then clears the log.
void flat_wipe(const std::vector<uint32_t> &also);

}  // namespace m68k_test
