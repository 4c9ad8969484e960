// VDP data, control, status and H/V counter ports; VRAM, CRAM and VSRAM
// access; the three DMA kinds, run to completion inside the port write.
#include <cstdint>
#include <cstring>

#include "runtime/bus/gbus.h"
#include "runtime/bus/gbus_vars.h"
#include "runtime/cpu.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"

namespace {

inline uint32_t dma_length(const GvdpState *v) {
    uint32_t n = v->regs[19] | static_cast<uint32_t>(v->regs[20]) << 8;
    return n ? n : 0x10000;
}

// Stores one VRAM byte, dating its block when the byte changes.
inline void vram_store(GvdpState *v, uint32_t at, uint8_t value) {
    if (v->vram[at] == value) return;
    v->vram[at] = value;
    g_vram_block_generation[at >> kVramBlockShift] = ++g_vram_generation;
}

inline void vram_write(GvdpState *v, uint16_t x, uint16_t w) {
    uint8_t h = static_cast<uint8_t>(w >> 8);
    uint8_t l = static_cast<uint8_t>(w);
    if ((x & 1) == 0) {
        vram_store(v, x, h);
        vram_store(v, (x + 1) & 0xFFFF, l);
    } else {
        // An odd address stores the two bytes swapped.
        vram_store(v, x - 1u, l);
        vram_store(v, x, h);
    }
}

inline void cram_write(GvdpState *v, uint16_t w) {
    int index = (v->addr >> 1) & 0x3F;
    uint16_t stored = w & 0x0EEE;
    v->cram[index] = stored;
    if (v->cram_write) v->cram_write(v->cram_write_user, index, stored);
}

inline void vsram_write(GvdpState *v, uint16_t w) {
    uint32_t i = (v->addr >> 1) & 0x3F;
    if (i <= 39) v->vsram[i] = w & 0x03FF;
}

inline uint16_t vram_word(const GvdpState *v, uint16_t addr) {
    return static_cast<uint16_t>(v->vram[addr & 0xFFFE] << 8 | v->vram[addr | 1]);
}

inline uint16_t data_value(const GvdpState *v) {
    switch (v->code & 0xF) {
        case 4: {
            uint32_t i = (v->addr >> 1) & 0x3F;
            return i <= 39 ? v->vsram[i] : 0;
        }
        case 8: return v->cram[(v->addr >> 1) & 0x3F];
        default: return vram_word(v, v->addr);
    }
}

// The words of a transfer from the bus at `s` in place, when every one comes
// from the cartridge or work RAM without wrapping inside its 128 KiB block
// and away from the battery RAM window (the bus reads those without side
// effects); null otherwise.
const uint8_t *dma_source_in_place(const GvdpState *v, uint32_t s, uint32_t n) {
    if (v->dma_read != vdp_bus_read) return nullptr;
    const uint32_t a = s & 0xFFFFFF;
    if ((a & 0x1FFFF) + 2 * n > 0x20000) return nullptr;
    const uint32_t last = a + 2 * n - 1;
    const GbusState *bus = &g_machine.bus;
    if (gbus_sram_hit(bus, bus->sram_start) && a <= bus->sram_end && last >= bus->sram_start)
        return nullptr;
    if (last < kRomBufferSize) return g_rom + a;
    if (a >= 0xFF0000) return g_ram + (a & (kRamSize - 1));
    return nullptr;
}

// A transfer's words into VRAM at the address increment: each byte that
// changes dates its block with the generation the transfer moves VRAM to
// (nothing looks at VRAM while it runs).
void dma_to_vram(GvdpState *v, const uint8_t *src, uint32_t n) {
    const uint64_t now = g_vram_generation + 1;
    bool changed = false;
    uint16_t x = v->addr;
    const uint16_t inc = v->regs[15];
    uint32_t k = 0;
    if (inc == 2 && (x & 1) == 0) {
        // Words side by side from an even address (the common transfer):
        // the bytes land in order up to the end of VRAM, taken a block at
        // a time, each block dated only when a byte in it changes.
        const uint32_t words = n < (0x10000u - x) / 2 ? n : (0x10000u - x) / 2;
        uint32_t at = x;
        const uint32_t end = at + 2 * words;
        while (at < end) {
            const uint32_t block_end = (at | ((1u << kVramBlockShift) - 1)) + 1;
            const uint32_t len = (block_end < end ? block_end : end) - at;
            if (std::memcmp(v->vram + at, src, len) != 0) {
                std::memcpy(v->vram + at, src, len);
                g_vram_block_generation[at >> kVramBlockShift] = now;
                changed = true;
            }
            src += len;
            at += len;
        }
        k = words;
        x = static_cast<uint16_t>(end);
    }
    for (; k < n; ++k, src += 2, x = static_cast<uint16_t>(x + inc)) {
        // An odd address stores the two bytes swapped.
        const uint32_t even = x & 0xFFFEu, odd = x & 1u;
        const uint8_t h = src[odd], l = src[odd ^ 1u];
        if (v->vram[even] != h || v->vram[even + 1] != l) {
            v->vram[even] = h;
            v->vram[even + 1] = l;
            g_vram_block_generation[even >> kVramBlockShift] = now;
            changed = true;
        }
    }
    v->addr = x;
    if (changed) g_vram_generation = now;
}

void dma_68k_transfer(GvdpState *v) {
    uint32_t n = dma_length(v);
    v->dma_busy = 1;
    if (!v->dma_read) {
        v->dma_busy = 0;
        return;
    }
    bool h40 = (v->regs[12] & 1) != 0;
    bool active = (v->regs[1] & 0x40) && v->vblank == 0;
    uint32_t d = active ? (h40 ? 18 : 16) : (h40 ? 205 : 166);
    s_pending_68k_stall += static_cast<int32_t>((n * 488u) / d);
    uint32_t s = (static_cast<uint32_t>(v->regs[23]) << 16 | v->regs[22] << 8 | v->regs[21]) * 2;
    const uint32_t code = v->code & 0xF;
    if (code != 3 && code != 5) {
        if (const uint8_t *src = dma_source_in_place(v, s, n)) {
            dma_to_vram(v, src, n);
            v->dma_busy = 0;
            return;
        }
    }
    for (uint32_t k = 0; k < n; ++k) {
        uint16_t w = v->dma_read(v->dma_read_user, s);
        switch (v->code & 0xF) {
            case 3: cram_write(v, w); break;
            case 5: vsram_write(v, w); break;
            default: vram_write(v, v->addr, w); break;
        }
        v->addr = static_cast<uint16_t>(v->addr + v->regs[15]);
        // The source wraps inside its 128 KiB block.
        s = ((s + 2) & 0x1FFFF) | (s & 0xFE0000);
    }
    v->dma_busy = 0;
}

void dma_vram_copy(GvdpState *v) {
    uint32_t n = dma_length(v);
    uint32_t s = v->regs[21] | static_cast<uint32_t>(v->regs[22]) << 8;
    uint32_t inc = v->regs[15];
    for (uint32_t k = 0; k < n; ++k)
        vram_store(v, (v->addr + k * inc) & 0xFFFF, v->vram[(s + k) & 0xFFFF]);
    v->addr = static_cast<uint16_t>(v->addr + inc * n);
    v->dma_busy = 0;
}

void control_write(GvdpState *v, uint16_t w) {
    if (v->ctrl_pending) {
        v->ctrl_pending = 0;
        v->addr = static_cast<uint16_t>(w << 14 | (v->addr & 0x3FFF));
        v->code = static_cast<uint8_t>((v->code & 3) | ((w >> 2) & 0x3C));
        if ((v->code & 0x20) && (v->regs[1] & 0x10)) {
            uint8_t kind = v->regs[23] & 0xC0;
            if ((kind & 0x80) == 0) dma_68k_transfer(v);
            else if (kind == 0x80) v->dma_fill_armed = 1;
            else dma_vram_copy(v);
        }
        return;
    }
    if ((w & 0xC000) == 0x8000) {
        uint32_t reg = (w >> 8) & 0x1F;
        if (reg <= 23) v->regs[reg] = static_cast<uint8_t>(w);
        v->code = 0;
        return;
    }
    v->ctrl_pending = 1;
    v->addr = static_cast<uint16_t>((v->addr & 0xC000) | (w & 0x3FFF));
    v->code = static_cast<uint8_t>((v->code & 0x3C) | (w >> 14));
}

void data_write(GvdpState *v, uint16_t w) {
    v->ctrl_pending = 0;
    if (v->dma_fill_armed) {
        // The fill writes VRAM only, whatever the code says.
        uint32_t n = dma_length(v);
        uint32_t inc = v->regs[15];
        uint8_t h = static_cast<uint8_t>(w >> 8);
        vram_write(v, v->addr, w);
        for (uint32_t k = 1; k <= n; ++k) vram_store(v, ((v->addr + k * inc) & 0xFFFF) ^ 1, h);
        v->addr = static_cast<uint16_t>(v->addr + inc * (n + 1));
        v->dma_fill_armed = 0;
        return;
    }
    switch (v->code & 0xF) {
        case 1: vram_write(v, v->addr, w); break;
        case 3: cram_write(v, w); break;
        case 5: vsram_write(v, w); break;
        default: break;
    }
    v->addr = static_cast<uint16_t>(v->addr + v->regs[15]);
}

inline uint16_t hv_counter(const GvdpState *v) {
    return static_cast<uint16_t>(v->line << 8 | (v->hblank_toggle == 0 ? 0x80 : 0x00));
}

}  // namespace

uint64_t g_vram_generation = 1;
uint64_t g_vram_block_generation[kVramBlocks];

void gvdp_vram_changed_all() {
    ++g_vram_generation;
    for (uint64_t &g : g_vram_block_generation) g = g_vram_generation;
}

uint16_t gvdp_status_value(const GvdpState *v) {
    return static_cast<uint16_t>(0x3600 | (v->vint_pending & 1) << 7 |
                                 (v->sprite_overflow & 1) << 6 | (v->sprite_collision & 1) << 5 |
                                 (v->vblank & 1) << 3 | (v->hblank_toggle & 1) << 2 |
                                 (v->dma_busy & 1) << 1);
}

uint16_t gvdp_port_read(GvdpState *v, uint32_t a) {
    if (a <= 0xC00003) {
        v->ctrl_pending = 0;
        uint16_t w = data_value(v);
        v->addr = static_cast<uint16_t>(v->addr + v->regs[15]);
        return w;
    }
    if (a <= 0xC00007) {
        v->ctrl_pending = 0;
        uint16_t w = gvdp_status_value(v);
        v->vint_pending = 0;
        v->hblank_toggle ^= 1;
        return w;
    }
    return hv_counter(v);
}

uint16_t gvdp_port_peek(const GvdpState *v, uint32_t a) {
    if (a <= 0xC00003) return data_value(v);
    if (a <= 0xC00007) return gvdp_status_value(v);
    return hv_counter(v);
}

void gvdp_port_write(GvdpState *v, uint32_t a, uint16_t w) {
    if (a <= 0xC00003) data_write(v, w);
    else if (a <= 0xC00007) control_write(v, w);
    // The 68000 loses the cycles a transfer owes at the end of the port write.
    if (s_pending_68k_stall != 0) {
        budget_settle();  // the checks left out came before the stall
        g_audio_cycle_counter += static_cast<uint32_t>(s_pending_68k_stall);
        s_pending_68k_stall = 0;
    }
}
