// The generated Z80 code pages: one function per 1 KiB of $0000-$3FFF, each
// executing the one instruction at g_z80.pc, natively where a variant's guard
// matches the bytes in Z80 RAM, else through sms_dispatch_miss.
#pragma once

#include <cstdint>

extern "C" {
void genesis_z80_page00(void);
void genesis_z80_page01(void);
void genesis_z80_page02(void);
void genesis_z80_page03(void);
void genesis_z80_page04(void);
void genesis_z80_page05(void);
void genesis_z80_page06(void);
void genesis_z80_page07(void);
void genesis_z80_page08(void);
void genesis_z80_page09(void);
void genesis_z80_page10(void);
void genesis_z80_page11(void);
void genesis_z80_page12(void);
void genesis_z80_page13(void);
void genesis_z80_page14(void);
void genesis_z80_page15(void);
// Run functions of the two driver pages (see Z80PageRunFn), and of page 00's
// streaming loop alone (Z80PageRun's stream; the mirror's copy of the loop
// jumps back to page 00, so page 08 has none).
uint32_t genesis_z80_run00(uint32_t h, uint32_t end, uint32_t *steps);
uint32_t genesis_z80_run08(uint32_t h, uint32_t end, uint32_t *steps);
uint32_t genesis_z80_stream00(uint32_t h, uint32_t end, uint32_t *steps);
}

// Puts the sixteen pages, and the run and stream functions of the driver
// pages, into the span runner's tables (the composition root calls it once
// at start-up; tests and benchmarks that run the pages do too).
void z80_pages_install(void);
