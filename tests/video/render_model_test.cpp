// The scanline renderer against a plain pixel-at-a-time model written from
// the VDP rules alone (no spans, no packed words, no layer table): planes,
// window, every scroll mode, sprites with their limits and status bits,
// priorities, shadow/highlight, both widths, interlace and the widescreen
// line layout. Any fetch, sprite or compose shortcut that drifts from the
// rules shows up as a differing index.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/video/vdp_scene.h"
#include "video/gvdp_render.h"

using vtest::Scene;

namespace {

// The status bits start as the caller gives them and are only ever raised while the line is worked
// out, so they compare directly with the renderer's state afterwards.
struct ModelLine {
    std::vector<uint8_t> idx;
    uint8_t overflow = 0, collision = 0;
};

// Holds the VDP state by reference and only reads it, so the scene must outlive the model and a
// model render leaves the state as it was for the real renderer.
struct Model {
    const GvdpState &v;
    int extra = 0, canvas = 0;
    bool bar_black = false, bgdiag = false, unlimited = false;

    uint8_t vb(uint32_t a) const { return v.vram[a & 0xFFFF]; }
    // Each byte wraps on its own, so a word read at 0xFFFF takes its low byte from address 0.
    uint16_t vw(uint32_t a) const { return uint16_t(vb(a) << 8 | vb(a + 1)); }
    uint32_t vl(uint32_t a) const { return uint32_t(vw(a)) << 16 | vw(a + 2); }
    bool h40() const { return v.regs[12] & 1; }
    bool interlace() const { return (v.regs[12] & 6) == 6; }
    // Size code 2 falls through to 32 cells, the same as code 0.
    static int cells(int code) { return code == 1 ? 64 : code == 3 ? 128 : 32; }

    // Plane pixel byte of plane coordinate (px, py).
    uint8_t plane_pixel(uint32_t base, int wcells, int hcells, int px, int py) const {
        const int cell_h = interlace() ? 16 : 8;
        const int wpx = wcells * 8, hpx = hcells * cell_h;
        // The % operator keeps the sign in C++, so the second step brings negative coordinates
        // into range: in a plane 256 pixels wide, -3 becomes 253.
        px = ((px % wpx) + wpx) % wpx;
        py = ((py % hpx) + hpx) % hpx;
        const uint16_t name = vw(base + 2u * uint32_t((py / cell_h) * wcells + px / 8));
        int r = py % cell_h;
        if (name & 0x1000) r = cell_h - 1 - r;
        // A pattern takes 32 bytes, or 64 in interlace, where the higher names run past 64K and
        // wrap in vb.
        const uint32_t bits = vl(uint32_t(name & 0x7FF) * uint32_t(cell_h * 4) + 4u * uint32_t(r));
        int k = px % 8;
        if (name & 0x800) k = 7 - k;
        const uint8_t colour = uint8_t((bits >> (28 - 4 * k)) & 15);
        // Bits 0-3 hold the colour, 4-5 the palette, 6 opaque and 7 priority. Name 0xA000 with
        // colour 5 gives 0xD5. Priority is kept for transparent pixels too, because shadow mode
        // reads it there.
        return uint8_t(colour | ((name >> 13) & 3) << 4 | (colour ? 0x40 : 0) |
                       ((name >> 15) << 7));
    }

    ModelLine render(int line, uint8_t overflow, uint8_t collision) const {
        ModelLine out;
        out.overflow = overflow;
        out.collision = collision;
        const int W = h40() ? 320 : 256;
        // Either limit brings the picture to 512 pixels: 320 + 2 * 96 or 256 + 2 * 128.
        const int E = std::min(std::max(extra, 0), h40() ? 96 : 128);
        const int R = W + 2 * E;
        // The canvas can widen the line but never cut the picture. With W 320, no extra columns
        // and canvas 400, ow is 400 and both left and x0 are 40.
        const int ow = std::max(std::min(canvas, 512), R);
        const int left = (ow - R) / 2, x0 = left + E;
        const uint8_t backdrop = v.regs[7] & 0x3F;
        // Picture indices end at 191 (63 + 128 for highlight), so 192 cannot be mistaken for one
        // of them.
        const uint8_t bar = bar_black ? 192 : backdrop;
        out.idx.assign(size_t(ow), bar);
        // With the display off no sprite is walked, so the status bits go back as they came, and
        // the wrap marker is not drawn either.
        if (!(v.regs[1] & 0x40)) {
            for (int p = left; p < left + R; p++) out.idx[size_t(p)] = backdrop;
            return out;
        }
        // Only the scroll table and the window count in halved lines; sprites and plane rows use
        // the full interlaced line.
        const int scan = interlace() ? line >> 1 : line;

        // Sprites.
        const size_t n = size_t(ow);
        // drawn is kept apart from s_op because a shadow or highlight operator claims its pixel
        // without giving it a colour.
        std::vector<uint8_t> s_idx(n), s_op(n), s_hi(n), s_sh(n), s_hl(n), drawn(n);
        const bool sh_mode = v.regs[12] & 8;
        const uint32_t sat = (uint32_t(v.regs[5]) * 512u) & 0xFFFF;
        const int cell_h = interlace() ? 16 : 8;
        // The pixel budget is the whole output width, bars included, so a wider line allows more
        // sprite pixels.
        int covered = 0, budget = ow;
        uint32_t entry = 0;
        // The bound on steps is what ends a list whose links form a loop.
        for (int walked = 0; walked < (h40() ? 80 : 64); walked++) {
            const uint32_t e = sat + entry * 8;
            const int top = int(vw(e) & 0x3FF) - (interlace() ? 256 : 128);
            const int hc = (vb(e + 2) & 3) + 1, wc = ((vb(e + 2) >> 2) & 3) + 1;
            const uint32_t link = vb(e + 3) & 0x7F;
            if (line >= top && line < top + hc * cell_h) {
                // Sprites are counted by their lines alone, so one wholly off the side of the
                // screen still uses up the limit.
                covered++;
                if (!unlimited && covered > (h40() ? 20 : 16)) {
                    out.overflow = 1;
                    break;
                }
                const int xf = vw(e + 6) & 0x3FF;
                // An X field of 0 hides the rest of the list only when an earlier sprite covers
                // this line; as the first one it is handled like any other position.
                if (xf == 0 && covered > 1) break;
                const uint16_t name = vw(e + 4);
                int row = line - top;
                // The flip is over the full sprite height, before the row is split into cells, so
                // the cells swap places as well.
                if (name & 0x1000) row = hc * cell_h - 1 - row;
                for (int c = 0; c < wc; c++) {
                    // Patterns run down each column first. In a sprite 2 cells high and 2 wide,
                    // row 9 of the right column uses name + 1 * 2 + 1 = name + 3; flipped
                    // horizontally, that column uses name + 1.
                    const int k = (name & 0x800) ? wc - 1 - c : c;
                    const uint32_t pat =
                        (uint32_t(name & 0x7FF) + uint32_t(k * hc + row / cell_h)) & 0x7FF;
                    const uint32_t bits =
                        vl(pat * uint32_t(cell_h * 4) + 4u * uint32_t(row % cell_h));
                    for (int i = 0; i < 8; i++) {
                        const int x = xf - 128 + x0 + c * 8 + i;
                        // Clipping is against the whole line, so sprites can collide under the
                        // bars, although the compose loop never shows them there.
                        if (x < 0 || x >= ow) continue;
                        const int q = (name & 0x800) ? 7 - i : i;
                        const int colour = int(bits >> (28 - 4 * q)) & 15;
                        if (!colour) continue;
                        // The first sprite in link order keeps the pixel; a later one only raises
                        // the collision bit, whatever its priority.
                        if (drawn[size_t(x)]) {
                            out.collision = 1;
                            continue;
                        }
                        const int pal = (name >> 13) & 3;
                        if (sh_mode && pal == 3 && colour == 14) s_hl[size_t(x)] = 1;
                        else if (sh_mode && pal == 3 && colour == 15) s_sh[size_t(x)] = 1;
                        else s_idx[size_t(x)] = uint8_t(pal * 16 + colour), s_op[size_t(x)] = 1;
                        drawn[size_t(x)] = 1;
                        s_hi[size_t(x)] = uint8_t(name >> 15);
                    }
                }
                // The full width is charged even for clipped or transparent pixels, and the sprite
                // that uses up the budget is still drawn whole. On a 320-pixel line the tenth
                // sprite of 32 pixels brings it to 0 and sets overflow.
                budget -= wc * 8;
                if (!unlimited && budget <= 0) {
                    out.overflow = 1;
                    break;
                }
            }
            if (link == 0) break;
            entry = link;
        }

        // Planes.
        const uint32_t hs_base = (uint32_t(v.regs[13]) << 10) & 0xFFFF;
        const int mode = v.regs[11] & 3;
        const int hs_entry = mode == 0 ? 0 : mode == 2 ? (scan & ~7) : scan;
        const int hsa = vw(hs_base + 4u * uint32_t(hs_entry)) & 0x3FF;
        // The diagnostic holds plane B to the table's first entry whatever the scroll mode.
        const int hsb = bgdiag ? (vw(hs_base + 2) & 0x3FF)
                               : (vw(hs_base + 4u * uint32_t(hs_entry) + 2) & 0x3FF);
        const int vmask = interlace() ? 0x7FF : 0x3FF;
        const int pw = cells(v.regs[16] & 3), ph = cells((v.regs[16] >> 4) & 3);
        const uint32_t base_a = (uint32_t(v.regs[2]) << 10) & 0xE000;
        const uint32_t base_b = (uint32_t(v.regs[4]) << 13) & 0xFFFF;
        const uint32_t base_w =
            h40() ? ((uint32_t(v.regs[3]) << 10) & 0xF800) : ((uint32_t(v.regs[3]) << 10) & 0xFFFF);
        bool vwin = scan < (v.regs[18] & 0x1F) * 8;
        if (v.regs[18] & 0x80) vwin = !vwin;
        const int B = (v.regs[17] & 0x1F) * 16;
        for (int x = -E; x < W + E; x++) {
            int vsa = v.vsram[0], vsb = v.vsram[1];
            if (v.regs[11] & 4) {
                // Extra columns take the vertical scroll of the nearest column on screen: with W
                // 320, x = 325 uses column 19, VSRAM entries 38 and 39.
                const int col = x < 0 ? 0 : x >= W ? (W - 1) >> 4 : x >> 4;
                vsa = v.vsram[2 * col];
                vsb = v.vsram[2 * col + 1];
            }
            vsa &= vmask;
            vsb &= vmask;
            const bool hwin = (v.regs[17] & 0x80) ? x >= B : x < B;
            // The window ignores both scrolls and has its own width, but shares the planes'
            // height. Columns from W rightwards show plane A even on window lines.
            const uint8_t a = (x < W && (hwin || vwin))
                                  ? plane_pixel(base_w, h40() ? 64 : 32, ph, x, line)
                                  : plane_pixel(base_a, pw, ph, x - hsa, line + vsa);
            const uint8_t b = plane_pixel(base_b, pw, ph, x - hsb, line + vsb);
            const size_t p = size_t(x0 + x);
            const bool aop = a & 0x40, ahi = a & 0x80, bop = b & 0x40, bhi = b & 0x80;
            const bool sop = s_op[p], shi = s_hi[p];
            uint8_t c = backdrop;
            // The order from front to back is high sprite, high A, high B, low sprite, low A, low
            // B, then the backdrop.
            if (sop && shi) c = s_idx[p];
            else if (aop && ahi) c = a & 0x3F;
            else if (bop && bhi) c = b & 0x3F;
            else if (sop) c = s_idx[p];
            else if (aop) c = a & 0x3F;
            else if (bop) c = b & 0x3F;
            if (sh_mode) {
                // Either plane's priority bit lifts the shadow, even where that plane's pixel is
                // transparent.
                const bool P = ahi || bhi;
                // A low sprite pixel or operator behind an opaque high plane pixel counts as
                // absent, so it has no say in the shading.
                const bool present =
                    (sop || s_sh[p] || s_hl[p]) && (shi || !((aop && ahi) || (bop && bhi)));
                if (!present) c = P ? c : uint8_t(c + 64);
                else if (s_sh[p]) c = uint8_t(c + 64);
                else if (s_hl[p]) c = P ? uint8_t(c + 128) : c;
                else if (!(shi || P || (s_idx[p] & 15) == 14)) c = uint8_t(c + 64);
            }
            out.idx[p] = c;
        }
        // Plane-B wrap marker: every output pixel, bars included.
        for (int p = 0; bgdiag && p < ow; p++) {
            const int bx = p - x0 - hsb, wpx = pw * 8;
            // The marker drops any shade first, so a black bar pixel of 192 becomes 64.
            if ((bx % wpx + wpx) % wpx == 0)
                out.idx[size_t(p)] = uint8_t((out.idx[size_t(p)] & 0x3F) | 0x40);
        }
        return out;
    }
};

// Random VDP state with every register the renderer reads in play: sprite
// lists with random sizes, flips, links and the odd X field of 0.
void random_state(Scene &s, std::mt19937 &rng, bool interlace) {
    vtest::randomize_scene(s, rng, rng() & 1, interlace);
    // About one round in eight has the display off, to cover the early return.
    s.v.regs[1] = uint8_t(0x04 | (rng() % 8 ? 0x40 : 0) | (rng() & 8));
    s.v.regs[12] = uint8_t((rng() & 1) | (rng() & 8) | (interlace ? 6 : (rng() & 2)));
    if (rng() % 4 == 0) s.v.regs[17] &= 0x9F;  // a boundary on screen
    if (rng() % 4 == 0) s.v.regs[18] &= 0x9F;
    for (auto &w : s.v.vsram) w = uint16_t(rng() & (interlace ? 0x7FF : 0x3FF));
    // The table length and address come from registers 12 and 5, so both must be settled before
    // the entries are edited.
    const int entries = (s.v.regs[12] & 1) ? 80 : 64;
    const uint32_t sat = uint32_t(s.v.regs[5]) * 512u;
    // Some lists of one-cell-wide sprites reach the count limit before the
    // pixel budget runs out.
    const bool narrow = rng() % 3 == 0;
    for (int i = 0; i < entries; i++) {
        const uint32_t e = (sat + uint32_t(i) * 8u) & 0xFFFF;
        if (narrow) s.v.vram[(e + 2) & 0xFFFF] &= 0x03;
        if (rng() % 16 == 0) s.put16(e + 6, 0);
        // A link to any entry makes loops and early ends of the list.
        if (rng() % 32 == 0) s.v.vram[(e + 3) & 0xFFFF] = uint8_t(rng() % entries);
        // Crowd the top lines so the count and pixel limits come into play.
        if (rng() % 2) s.put16(e, uint16_t((interlace ? 256 : 128) + rng() % 24));
    }
}

void expect_same(Scene &s, const Model &m, int line, const char *what, int round) {
    const uint8_t ov = s.v.sprite_overflow, col = s.v.sprite_collision;
    // The model goes first, from the saved status bits, because the renderer changes those bits in
    // the shared state.
    const ModelLine want = m.render(line, ov, col);
    const auto got = s.render(line);
    ASSERT_EQ(got.size(), want.idx.size()) << what << " round " << round << " line " << line;
    for (size_t x = 0; x < got.size(); x++)
        ASSERT_EQ(int(got[x]), int(want.idx[x]))
            << what << " round " << round << " line " << line << " x " << x;
    ASSERT_EQ(s.v.sprite_overflow, want.overflow) << what << " round " << round << " line " << line;
    ASSERT_EQ(s.v.sprite_collision, want.collision)
        << what << " round " << round << " line " << line;
}

}  // namespace

TEST(GvdpModel, RendererMatchesThePixelModel) {
    std::mt19937 rng(1130);
    for (int round = 0; round < 120; round++) {
        const bool interlace = round % 5 == 4;
        Scene s(rng() & 1);
        random_state(s, rng, interlace);
        const bool unlimited = round % 7 == 3;
        // The switch is global to the renderer, so it is set in every round and must match the
        // model's own flag.
        gvdp_set_unlimited_sprites(unlimited ? 1 : 0);
        Model m{s.v};
        m.unlimited = unlimited;
        const int lines = gvdp_output_height(&s.v);
        // A step of 5 shares no factor with 8 or 16, so the lines visited reach every row of a
        // cell.
        for (int line = 0; line < lines; line += 5) {
            // Cleared for each line, since a bit left set by an earlier line would hide a missing
            // one here.
            s.v.sprite_overflow = 0;
            s.v.sprite_collision = 0;
            expect_same(s, m, line, "native", round);
        }
    }
    gvdp_set_unlimited_sprites(0);
}

// The line layout with extra columns, a canvas, bars and the plane-B
// diagnostic, which this build only reaches through the widescreen inputs.
TEST(GvdpModel, WidescreenLayoutMatchesThePixelModel) {
    std::mt19937 rng(1131);
    for (int round = 0; round < 100; round++) {
        Scene s(rng() & 1);
        random_state(s, rng, round % 6 == 5);
        Model m{s.v};
        // The range -8 to 131 goes past both ends of the clamp at either width, and canvas values
        // up to 599 pass the 512 cap.
        m.extra = int(rng() % 140) - 8;
        m.canvas = int(rng() % 600);
        m.bar_black = rng() & 1;
        m.bgdiag = round % 2 == 1;
        // The renderer gets the raw values, so its own clamping is compared with the model's.
        gvdp_set_widescreen(m.extra, m.canvas, m.bar_black, m.bgdiag);
        for (int line = 0; line < gvdp_output_height(&s.v); line += 9) {
            s.v.sprite_overflow = 0;
            s.v.sprite_collision = 0;
            expect_same(s, m, line, "widescreen", round);
        }
    }
    gvdp_set_widescreen(0, 0, 0, 0);
}
