// The console record: VDP, bus (Z80 side, YM2612 timers, I/O, battery RAM
// window) and the Z80 interpreter block. The in-memory layout is the stored
// machine image byte for byte on a little-endian 64-bit host; the asserts
// below pin every offset the image format fixes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/bus/z80_state.h"

typedef uint16_t (*GvdpDmaReadFn)(void *user, uint32_t addr24);
typedef void (*GvdpCramWriteFn)(void *user, int index, uint16_t colour);

struct GvdpState {
    uint8_t vram[0x10000];
    uint16_t cram[64];   // masked with $0EEE
    uint16_t vsram[40];  // masked with $03FF
    uint8_t regs[24];
    uint8_t ctrl_pending;  // first word of a two-word command seen
    uint8_t code;          // CD0-CD5
    uint16_t addr;
    uint8_t reserved0;
    uint8_t vblank;            // status bit 3
    uint8_t hblank_toggle;     // status bit 2
    uint8_t dma_busy;          // status bit 1
    uint8_t sprite_overflow;   // status bit 6
    uint8_t sprite_collision;  // status bit 5
    uint8_t vint_pending;      // status bit 7
    uint8_t reserved1;
    uint16_t hint_counter;
    uint16_t line;
    uint8_t dma_fill_armed;
    uint8_t reserved2[7];
    GvdpDmaReadFn dma_read;
    void *dma_read_user;
    GvdpCramWriteFn cram_write;
    void *cram_write_user;
};

struct GbusState {
    GvdpState *vdp;
    uint8_t z80_ram[0x2000];
    uint32_t z80_bank;  // 9-bit bank register
    uint32_t reserved0;
    uint8_t busreq_held;
    uint8_t reset_released;
    uint8_t z80_reset_armed;
    uint8_t ym_addr_latch[2];
    uint8_t ym_timer_a_hi;  // register $24
    uint8_t ym_timer_a_lo;  // register $25 & 3
    uint8_t ym_timer_b;     // register $26
    uint8_t ym_timer_ctrl;  // register $27
    uint8_t ym_status;      // bit 0 timer A overflow, bit 1 timer B overflow
    uint8_t ym_timer_a_running;
    uint8_t ym_timer_b_running;
    uint8_t reserved1[4];
    uint64_t ym_timer_a_expiry;  // absolute master clocks
    uint64_t ym_timer_b_expiry;
    uint64_t ym_timer_b_period;
    uint16_t pad[2];  // GenesisPadWord, players 1 and 2
    uint8_t six_button[2];
    uint8_t th_count[2];
    uint8_t th_level[2];  // 0 or $40
    uint8_t io_data[3];
    uint8_t io_ctrl[3];
    uint8_t version;
    uint8_t sram[0x4000];
    uint8_t reserved2[3];
    uint32_t sram_start;
    uint32_t sram_end;  // inclusive
    uint32_t sram_size;
    uint8_t sram_present;
    uint8_t sram_enabled;
    uint8_t sram_beyond_rom;
    uint8_t reserved3[5];
};

struct MachineState {
    GvdpState vdp;
    GbusState bus;
    Z80Core z80;
    int32_t z80_line_carry;
    uint32_t line_clock;
};

constexpr size_t kMachineImageSize = 90584;

static_assert(sizeof(GvdpState) == 65824);
static_assert(offsetof(GvdpState, cram) == 65536);
static_assert(offsetof(GvdpState, vsram) == 65664);
static_assert(offsetof(GvdpState, regs) == 65744);
static_assert(offsetof(GvdpState, ctrl_pending) == 65768);
static_assert(offsetof(GvdpState, addr) == 65770);
static_assert(offsetof(GvdpState, vblank) == 65773);
static_assert(offsetof(GvdpState, vint_pending) == 65778);
static_assert(offsetof(GvdpState, hint_counter) == 65780);
static_assert(offsetof(GvdpState, line) == 65782);
static_assert(offsetof(GvdpState, dma_fill_armed) == 65784);
static_assert(offsetof(GvdpState, dma_read) == 65792);
static_assert(offsetof(GvdpState, cram_write_user) == 65816);
static_assert(offsetof(MachineState, bus) == 65824);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, z80_ram) == 65832);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, z80_bank) == 74024);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, busreq_held) == 74032);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, ym_addr_latch) == 74035);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, ym_timer_b_running) == 74043);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, ym_timer_a_expiry) == 74048);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, ym_timer_b_period) == 74064);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, pad) == 74072);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, io_data) == 74082);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, version) == 74088);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, sram) == 74089);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, sram_start) == 90476);
static_assert(offsetof(MachineState, bus) + offsetof(GbusState, sram_present) == 90488);
static_assert(offsetof(MachineState, z80) == 90496);
static_assert(offsetof(MachineState, z80_line_carry) == 90576);
static_assert(offsetof(MachineState, line_clock) == 90580);
static_assert(sizeof(MachineState) == kMachineImageSize);

extern "C" MachineState g_machine;

// Timing of the console.
constexpr uint32_t kMasterClockHz = 53693175;
constexpr uint32_t kMclkPerLine = 3420;
constexpr uint32_t kLinesPerFrame = 262;
constexpr uint32_t kMclkPerFrame = kMclkPerLine * kLinesPerFrame;  // 896,040
constexpr uint32_t kMclkPer68kCycle = 7;
constexpr uint32_t kMclkPerZ80Cycle = 15;
constexpr uint32_t k68kCyclesPerLine = 488;
constexpr uint32_t kZ80CyclesPerLine = 228;
constexpr uint32_t kYmTimerATick = 1008;
constexpr uint32_t kYmTimerBTick = 16128;
constexpr uint32_t kVblankThresholdStart = 224 * 488;  // 109,312
static_assert(kMclkPerFrame == 896040);
