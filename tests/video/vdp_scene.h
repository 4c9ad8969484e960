// Builds VDP states directly in VRAM / CRAM / VSRAM and the registers for
// renderer, capture and GPU tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/machine.h"
#include "video/gvdp_render.h"

namespace vtest {

// Default layout: plane A at $C000, plane B at $E000, window at $B000,
// sprites at $F000 (H40 allows $F000 with no bit masked), hscroll at $FC00.
constexpr uint32_t kPlaneA = 0xC000;
constexpr uint32_t kPlaneB = 0xE000;
constexpr uint32_t kWindow = 0xB000;
constexpr uint32_t kSat = 0xF000;
constexpr uint32_t kHscroll = 0xFC00;

struct Scene {
    GvdpState &v = g_machine.vdp;

    explicit Scene(bool h40 = true) {
        memset(&v, 0, sizeof v);
        v.regs[1] = 0x44;  // display on
        v.regs[2] = kPlaneA >> 10;
        v.regs[3] = kWindow >> 10;
        v.regs[4] = kPlaneB >> 13;
        v.regs[5] = kSat >> 9;
        v.regs[12] = h40 ? 0x81 : 0x00;
        v.regs[13] = kHscroll >> 10;
        v.regs[16] = 0x01;  // 64 x 32 cells
        gvdp_set_widescreen(0, 0, 0, 0);
        gvdp_set_unlimited_sprites(0);
        // Distinct colours so that every index maps to a different ARGB.
        for (int i = 0; i < 64; i++) cram(i, uint16_t(((i * 37) & 0x777) << 1));
    }

    void cram(int i, uint16_t word) {
        v.cram[i] = word & 0x0EEE;
        colour_cb(nullptr, i, v.cram[i]);
    }

    void put16(uint32_t addr, uint16_t w) {
        v.vram[addr & 0xFFFF] = uint8_t(w >> 8);
        v.vram[(addr + 1) & 0xFFFF] = uint8_t(w);
    }
    uint16_t get16(uint32_t addr) const {
        return uint16_t(v.vram[addr & 0xFFFF] << 8 | v.vram[(addr + 1) & 0xFFFF]);
    }

    // Pattern of 8 rows; each row 8 colour numbers, leftmost first.
    void pattern_rows(int pattern, const uint32_t rows[8], int cell_h = 8) {
        for (int r = 0; r < cell_h; r++) {
            uint32_t bits = rows[r % 8];
            uint32_t a = uint32_t(pattern) * uint32_t(cell_h * 4) + uint32_t(r) * 4;
            v.vram[(a + 0) & 0xFFFF] = uint8_t(bits >> 24);
            v.vram[(a + 1) & 0xFFFF] = uint8_t(bits >> 16);
            v.vram[(a + 2) & 0xFFFF] = uint8_t(bits >> 8);
            v.vram[(a + 3) & 0xFFFF] = uint8_t(bits);
        }
    }
    void solid(int pattern, int colour, int cell_h = 8) {
        uint32_t row = uint32_t(colour & 15) * 0x11111111u;
        uint32_t rows[8] = {row, row, row, row, row, row, row, row};
        pattern_rows(pattern, rows, cell_h);
    }
    // Pattern whose pixel k of every row has colour (k + base) & 15 (0 left
    // as transparent when it comes up).
    void ramp(int pattern, int base, int cell_h = 8) {
        uint32_t row = 0;
        for (int k = 0; k < 8; k++) row = row << 4 | uint32_t((k + base) & 15);
        uint32_t rows[8] = {row, row, row, row, row, row, row, row};
        pattern_rows(pattern, rows, cell_h);
    }

    static uint16_t name(int pattern, int pal = 0, bool prio = false, bool hflip = false,
                         bool vflip = false) {
        return uint16_t((pattern & 0x7FF) | (hflip ? 0x800 : 0) | (vflip ? 0x1000 : 0) |
                        ((pal & 3) << 13) | (prio ? 0x8000 : 0));
    }
    int plane_w() const {
        int c = v.regs[16] & 3;
        return c == 1 ? 64 : c == 3 ? 128 : 32;
    }
    void cell(uint32_t base, int width_cells, int col, int row, uint16_t word) {
        put16(base + 2u * uint32_t(row * width_cells + col), word);
    }
    void fill_plane(uint32_t base, uint16_t word) {
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < plane_w(); c++) cell(base, plane_w(), c, r, word);
    }
    void sprite(int index, int y, int wcells, int hcells, int link, uint16_t nameword, int x) {
        uint32_t e = kSat + uint32_t(index) * 8;
        put16(e, uint16_t(y & 0x3FF));
        v.vram[e + 2] = uint8_t(((wcells - 1) << 2) | (hcells - 1));
        v.vram[e + 3] = uint8_t(link & 0x7F);
        put16(e + 4, nameword);
        put16(e + 6, uint16_t(x & 0x3FF));
    }
    void hscroll(int entry, uint16_t a, uint16_t b) {
        put16(kHscroll + uint32_t(entry) * 4, a);
        put16(kHscroll + uint32_t(entry) * 4 + 2, b);
    }

    std::vector<uint8_t> render(int line) {
        std::vector<uint8_t> out(kLineMax + kLinePad, 0xEE);
        int w = gvdp_render_scanline(&v, line, out.data());
        out.resize(size_t(w));
        return out;
    }
};

}  // namespace vtest

#include <random>

namespace vtest {

// A busy random VDP state: random VRAM, scroll tables and colours, sane
// sprite list, any plane size and scroll mode, window edges. Interlace only
// when asked for.
inline void randomize_scene(Scene &s, std::mt19937 &rng, bool shadow_hl, bool interlace = false) {
    for (auto &b : s.v.vram) b = uint8_t(rng());
    for (auto &w : s.v.vsram) w = uint16_t(rng() & 0x3FF);
    for (int i = 0; i < 64; i++) s.cram(i, uint16_t(rng()));
    s.v.regs[1] = uint8_t(0x44 | (rng() & 8));
    s.v.regs[2] = uint8_t(rng());
    s.v.regs[3] = uint8_t(rng());
    s.v.regs[4] = uint8_t(rng());
    s.v.regs[7] = uint8_t(rng());
    s.v.regs[11] = uint8_t(rng() & 7);
    s.v.regs[12] = uint8_t((rng() & 1) | (shadow_hl ? 8 : 0) | (interlace ? 6 : 0));
    s.v.regs[13] = uint8_t(rng());
    s.v.regs[16] = uint8_t(rng() & 0x33);
    s.v.regs[17] = uint8_t(rng());
    s.v.regs[18] = uint8_t(rng());
    s.v.regs[5] = uint8_t(rng());
    const int entries = (s.v.regs[12] & 1) ? 80 : 64;
    for (int i = 0; i < entries; i++) {
        uint32_t e = (uint32_t(s.v.regs[5]) * 512u + uint32_t(i) * 8u) & 0xFFFF;
        s.put16(e, uint16_t((interlace ? 256 : 128) + (rng() % 240)));
        s.v.vram[(e + 3) & 0xFFFF] = uint8_t(i + 1 < entries ? i + 1 : 0);
        s.put16(e + 6, uint16_t(100 + rng() % 360));
    }
}

}  // namespace vtest
