// The interpreter floor's one table of outgoing calls. Every guest memory
// access of an interpreted instruction goes through g_m68k_interp_bus, so the
// floor behaves exactly like recompiled code once the table points at the
// runtime's accessors, and a test can run it over a plain 16 MiB array.
//
// Slots start with a bare memory map (cartridge image below $400000, work RAM
// from $FF0000, open bus elsewhere; writes reach work RAM only) so the floor
// runs headless before the shell wires it. The runtime installs the real
// accessors at start-up:
//
//   read8/16/32, write8/16/32 -> m68k_read8 ... m68k_write32 (guest access)
//   peek16                    -> gbus_peek16 (side-effect-free bus read)
//   fetch8                    -> busview_fetch8 (instruction fetch view)
//   code_bytes                -> the same map as busview_fetch8, as memory
//   sr_write_yield            -> m68k_interp_sr_write_yield (MOVE-to-SR yield)
//
// m68k_interp_install_runtime_bus() (m68k_interp_wiring.cpp) installs exactly
// that table.
#pragma once

#include <cstdint>

struct M68kInterpBus {
    uint8_t (*read8)(uint32_t address);
    uint16_t (*read16)(uint32_t address);
    uint32_t (*read32)(uint32_t address);
    void (*write8)(uint32_t address, uint8_t value);
    void (*write16)(uint32_t address, uint16_t value);
    void (*write32)(uint32_t address, uint32_t value);
    // Side-effect-free word read; RTS takes its return address with two of
    // these so a stack pointer aimed at hardware registers disturbs nothing.
    uint16_t (*peek16)(uint32_t address);
    // Instruction and extension bytes, read without side effects: the byte,
    // or -1 (read as $FF) where nothing answers.
    int (*fetch8)(uint32_t address);
    // Where the bytes fetch8 answers for [address, address + length) live in
    // host memory, or null when they are not one plain run of it. The
    // decoded-instruction cache checks an instruction's words there before
    // each reuse; without an answer the instruction is decoded every time.
    const uint8_t *(*code_bytes)(uint32_t address, uint32_t length);
    // Called after MOVE to SR, ANDI to SR or EORI to SR stored an SR whose
    // interrupt mask is 5 or below. The installed routine makes the rest of
    // the yield decision (chunk mode on, own vertical interrupt latched, no
    // interrupt in service) and switches to the main fiber. Default: nothing.
    void (*sr_write_yield)(uint16_t new_sr);
};

extern "C" {
extern M68kInterpBus g_m68k_interp_bus;
// Puts every slot back to its bare default.
void m68k_interp_bus_reset_defaults(void);
// Points every slot at the runtime: the guest accessors, gbus_peek16,
// busview_fetch8, m68k_interp_code_bytes and m68k_interp_sr_write_yield.
// Called once at start-up.
void m68k_interp_install_runtime_bus(void);
// busview_fetch8's map as memory: work RAM from $FF0000, all ones where
// address bit 22 or 23 is set, the cartridge image below $400000.
const uint8_t *m68k_interp_code_bytes(uint32_t address, uint32_t length);
// The yield the game fiber makes after an SR write that lowered the mask to
// 5 or below, exactly as recompiled code does: only in chunk mode, with the
// own vertical interrupt latched and no interrupt in service.
void m68k_interp_sr_write_yield(uint16_t new_sr);
}
