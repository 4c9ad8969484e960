#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/rom_identity.h"

extern "C" {
CpuContext g_cpu;
alignas(16) uint8_t g_ram[kRamSize];
alignas(16) uint8_t g_rom[kRomBufferSize];
alignas(16) MachineState g_machine;
}

const uint32_t g_expected_rom_crc32 = TVXQ77_ROM_CRC32_VALUE;
