// The bus's own state beside g_machine (defined with the other listed
// variables by runtime/state/runtime_state.cpp from these lists): each line
// is X(section, type, name, reset value).
#pragma once

#include <cstdint>

// Machine section trailer: the 68000 cycles a DMA transfer still owes.
#define TVXQ_STATE_GBUS_MACHINE(X) X(Machine, int32_t, s_pending_68k_stall, 0)

// Reset, not saved: the Z80 PC of the latest chip write (gbus.h).
#define TVXQ_STATE_GBUS_RUN(X) X(Run, uint16_t, g_snd_pcz, 0xFFFF)

extern "C" {
extern int32_t s_pending_68k_stall;
}
