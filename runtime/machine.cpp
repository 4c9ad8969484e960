#include "runtime/machine.h"
#include "runtime/bus/rom_identity.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"

extern "C" {
CpuContext g_cpu;
alignas(16) uint8_t g_ram[kRamSize];
alignas(64) uint8_t g_ram_marks[kRamMarkSteps];
alignas(16) uint8_t g_rom[kRomBufferSize];
alignas(16) MachineState g_machine;
Z80Regs g_z80;
}

const uint32_t g_expected_rom_crc32 = TVXQ77_ROM_CRC32_VALUE;

// The time position, guest-time counters and dispatch state are defined with
// the rest of the runtime's variables from their lists (runtime/state_vars.h).
