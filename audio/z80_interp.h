// Z80 interpreter over the Z80Core register block.
//
// The core executes one instruction per call and reaches memory and I/O only
// through the four callbacks of the block, so it carries no knowledge of the
// Genesis memory map and any number of cores can run side by side (tests run
// their own over a flat 64 KiB array). It never accepts interrupts itself:
// the span runner does that on the compiled register file.
#pragma once

#include <cstdint>

#include "runtime/bus/z80_state.h"

// T-state tables, indexed by the opcode byte.
//  cyc_00:   unprefixed opcodes; conditional forms carry their not-taken
//            figure; the prefix bytes CB, DD, ED and FD count 0.
//  cyc_ed:   ED-prefixed opcodes, prefix included; undefined ones count 8 and
//            the block instructions their non-repeating figure.
//  cyc_ddfd: DD/FD-prefixed opcodes, prefix included; opcodes without an
//            index form count 4 (the prefix alone) and CB counts 0.
extern const uint8_t cyc_00[256];
extern const uint8_t cyc_ed[256];
extern const uint8_t cyc_ddfd[256];

// Executes one instruction whose first byte has already been fetched through
// the read callback (PC already points past it).
void exec_opcode(Z80Core *z, uint8_t opcode);
// Second byte of a CB-, ED-, DD- or FD-prefixed instruction. The DD/FD form
// works on the index register it is given (IX for DD, IY for FD).
void exec_opcode_cb(Z80Core *z, uint8_t opcode);
void exec_opcode_ed(Z80Core *z, uint8_t opcode);
void exec_opcode_ddfd(Z80Core *z, uint8_t opcode, uint16_t &index);

// One interpreted step: opcode 00h while halted, else the byte at PC. The EI
// delay is then counted down; when it runs out IFF1 and IFF2 are set.
// Returns 1 when the delay was running (the step executed an EI, so no
// interrupt may be accepted before the next instruction), else 0.
int z80_interp_step(Z80Core *z);

// Reset values of the block (callbacks and user pointer are left alone).
void z80_interp_reset(Z80Core *z);

// Standard-order F byte of the block (bit 7 S ... bit 0 C) and its setter.
uint8_t z80_interp_get_f(const Z80Core *z);
void z80_interp_set_f(Z80Core *z, uint8_t f);
