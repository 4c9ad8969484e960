#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/rom_identity.h"
#include "runtime/z80_state.h"

extern "C" {
CpuContext g_cpu;
alignas(16) uint8_t g_ram[kRamSize];
alignas(16) uint8_t g_rom[kRomBufferSize];
alignas(16) MachineState g_machine;
Z80Regs g_z80;
}

const uint32_t g_expected_rom_crc32 = TVXQ77_ROM_CRC32_VALUE;

// Time position, guest-time counters and dispatch state.
#include "runtime/dispatch_state.h"
#include "runtime/guest_time.h"

extern "C" {
uint64_t g_snd_frame;
uint32_t g_snd_line;
uint32_t s_line_base;
uint32_t s_z80_off;
uint32_t s_z80_line_target;
int32_t g_68k_stamp_rebase;

uint64_t g_native_insn_count;
uint32_t g_audio_cycle_counter;
uint32_t g_cycle_accumulator;
uint32_t g_vblank_threshold = kVblankThresholdStart;
uint64_t g_native_span_count;
uint64_t g_native_direct_calls;
uint64_t g_native_direct_tails;
uint64_t g_hybrid_cycle_counter;
uint64_t g_frame_count;
NativeRegisterBudget g_native_register_budget = {0, 0, 0, 1, 0, 0};

DispatchFrame *g_recomp_native_frame;
int32_t s_rte_real;
int32_t s_rte_dummy;
int32_t *g_rte_pending_ptr = &s_rte_real;
int32_t g_split_sp_popped;
}
