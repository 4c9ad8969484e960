// 68000 register file, work RAM and cartridge image shared by recompiled
// routines, the interpreter floor, interrupt delivery and save states.
#pragma once

#include <cstddef>
#include <cstdint>

struct CpuContext {
    uint32_t D[8];
    uint32_t A[8];    // A[7] is the active stack pointer
    uint16_t SR;      // interrupt mask in bits 8-10, condition codes in bits 0-4
    uint16_t sr_pad;  // two bytes nothing reads; stored with the record
    uint32_t PC;
    uint32_t USP;
};
static_assert(sizeof(CpuContext) == 76, "stored 68000 register file is 76 bytes");
static_assert(offsetof(CpuContext, SR) == 64);
static_assert(offsetof(CpuContext, PC) == 68);
static_assert(offsetof(CpuContext, USP) == 72);

constexpr size_t kRamSize = 0x10000;  // $FF0000-$FFFFFF
constexpr size_t kRomBufferSize = 0x400000;
constexpr size_t kRomImageSize = 0x200000;

extern "C" {
extern CpuContext g_cpu;
extern uint8_t g_ram[kRamSize];
extern uint8_t g_rom[kRomBufferSize];
}

// Work RAM's 1 KiB steps written since the replay hash last took the marks
// (state/rb_state.cpp): that hash goes on from the first marked step to the
// end of work RAM, so a store marks the step of its lowest byte (one that
// wraps past $FFFFFF marks both ends) and a bulk writer marks every step.
// Every writer of g_ram marks; a write left unmarked gives a wrong hash.
constexpr uint32_t kRamMarkShift = 10;
constexpr size_t kRamMarkSteps = kRamSize >> kRamMarkShift;
extern "C" uint8_t g_ram_marks[kRamMarkSteps];
inline void ram_mark(uint32_t a) { g_ram_marks[(a & (kRamSize - 1)) >> kRamMarkShift] = 1; }
inline void ram_mark_all() {
    for (uint8_t &m : g_ram_marks) m = 1;
}

// A big-endian word of work RAM (the address taken modulo its 64 KiB) or of
// the cartridge buffer (modulo its 4 MiB), read in place.
inline uint16_t guest_ram_word(uint32_t a) {
    return static_cast<uint16_t>(g_ram[a & (kRamSize - 1)] << 8 | g_ram[(a + 1) & (kRamSize - 1)]);
}
inline uint16_t guest_rom_word(uint32_t a) {
    return static_cast<uint16_t>(g_rom[a & (kRomBufferSize - 1)] << 8 |
                                 g_rom[(a + 1) & (kRomBufferSize - 1)]);
}

// SR bits
constexpr uint16_t kSrC = 0x0001;
constexpr uint16_t kSrV = 0x0002;
constexpr uint16_t kSrZ = 0x0004;
constexpr uint16_t kSrN = 0x0008;
constexpr uint16_t kSrX = 0x0010;
constexpr uint16_t kSrIntMask = 0x0700;
constexpr uint16_t kSrSupervisor = 0x2000;
constexpr uint16_t kSrTrace = 0x8000;
