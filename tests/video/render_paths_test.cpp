// The default line path (runs, masks, the decoded sprite walk), with its
// AVX2 steps where the CPU has them and with its SSE2 steps, against the
// pixel-by-pixel path over thousands of random VDP states: the same
// indices, status bits and sprite line buffers on every line, the same
// layered rows, and the same HD capture records for whole frames; and the
// line cache against drawing every line. States are seeded, so a failure
// names a round that can be run again.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "runtime/bus/gbus.h"
#include "runtime/state/machine_state.h"
#include "tests/video/vdp_scene.h"
#include "video/gvdp_render.h"
#include "video/hd_capture.h"
#include "video/line_sinks.h"

using vtest::Scene;

namespace {

struct PathGuard {
    ~PathGuard() {
        gvdp_set_scalar_compose(0);
        gvdp_set_wide_vectors(1);
        gvdp_set_unlimited_sprites(0);
        gvdp_set_widescreen(0, 0, 0, 0);
    }
};

// Sprite lists at and around their limits: crowded lines for the count,
// wide sprites for the pixel budget, X fields of 0 (masking), cells across
// both screen edges, random links (loops and early ends) and operator
// colours.
void random_sprites(Scene &s, std::mt19937 &rng, bool interlace) {
    const int entries = (s.v.regs[12] & 1) ? 80 : 64;
    const uint32_t sat = (uint32_t(s.v.regs[5]) * 512u) & 0xFFFF;
    const int style = int(rng() % 4);  // 0 spread, 1 crowded narrow, 2 crowded wide, 3 edges
    const int w = (s.v.regs[12] & 1) ? 320 : 256;
    for (int i = 0; i < entries; i++) {
        const uint32_t e = (sat + uint32_t(i) * 8u) & 0xFFFF;
        const int y_off = interlace ? 256 : 128;
        int y = style == 0 ? int(rng() % 260) - 20 : int(rng() % 40);
        int x = int(rng() % uint32_t(w + 48)) - 24;
        if (style == 3) x = (rng() & 1) ? int(rng() % 16) - 12 : w - 8 + int(rng() % 16);
        int size = int(rng() & 0x0F);
        if (style == 1) size &= 0x03;
        if (style == 2) size |= 0x0C;
        s.put16(e, uint16_t((y + y_off) & 0x3FF));
        s.v.vram[(e + 2) & 0xFFFF] = uint8_t(size);
        s.v.vram[(e + 3) & 0xFFFF] =
            uint8_t(rng() % 24 == 0 ? rng() % 128 : (i + 1 < entries ? i + 1 : 0));
        uint16_t name = uint16_t(rng());
        if (rng() % 4 == 0) name |= 0x6000;  // palette 3: the operator colours
        s.put16(e + 4, name);
        s.put16(e + 6, rng() % 20 == 0 ? 0 : uint16_t((x + 128) & 0x3FF));
    }
    // Some patterns with operator colours and transparent holes.
    for (int k = 0; k < 64; k++) {
        const uint32_t a = (rng() % 0x800) * 32 + 4 * (rng() % 8);
        const uint32_t row = uint32_t(rng()) & 0xEFEFEFEFu;
        for (int b = 0; b < 4; b++)
            s.v.vram[(a + uint32_t(b)) & 0xFFFF] = uint8_t(row >> (24 - 8 * b));
    }
}

struct Inputs {
    bool interlace, unlimited, widescreen;
    int extra, canvas, bar_black, bgdiag;
};

Inputs random_state(Scene &s, std::mt19937 &rng) {
    Inputs in{};
    in.interlace = rng() % 8 == 0;
    vtest::randomize_scene(s, rng, rng() & 1, in.interlace);
    s.v.regs[1] = uint8_t(0x04 | (rng() % 16 ? 0x40 : 0) | (rng() & 8));
    s.v.regs[11] = uint8_t(rng() & 7);
    s.v.regs[12] = uint8_t((rng() & 1) | (rng() & 8) | (in.interlace ? 6 : (rng() & 2)));
    if (rng() % 3 == 0) s.v.regs[17] &= 0x9F;  // a window edge on screen
    if (rng() % 3 == 0) s.v.regs[18] &= 0x9F;
    if (rng() % 4 == 0)
        s.v.regs[5] = uint8_t(0x7C + rng() % 4);  // table running past the end of VRAM
    for (auto &w : s.v.vsram) w = uint16_t(rng() & (in.interlace ? 0x7FF : 0x3FF));
    random_sprites(s, rng, in.interlace);
    in.unlimited = rng() % 6 == 0;
    in.widescreen = rng() % 5 == 0;
    if (in.widescreen) {
        in.extra = int(rng() % 140) - 8;
        in.canvas = int(rng() % 560);
        in.bar_black = int(rng() & 1);
        in.bgdiag = int(rng() % 3 == 0);
    }
    gvdp_set_unlimited_sprites(in.unlimited ? 1 : 0);
    gvdp_set_widescreen(in.extra, in.canvas, in.bar_black, in.bgdiag);
    return in;
}

// The paths a line can take: the default one (AVX2 steps where the CPU has
// them), the pixel-by-pixel one, the default one on SSE2 steps.
enum Path { kDefault, kScalar, kNarrow };

void use_path(int path) {
    gvdp_set_scalar_compose(path == kScalar);
    gvdp_set_wide_vectors(path != kNarrow);
}

struct LineResult {
    std::vector<uint8_t> idx;
    std::vector<uint8_t> sprite[6];
    uint8_t overflow, collision;
};

LineResult render_line(Scene &s, int line, int path) {
    use_path(path);
    s.v.sprite_overflow = 0;
    s.v.sprite_collision = 0;
    LineResult r;
    r.idx = s.render(line);
    r.overflow = s.v.sprite_overflow;
    r.collision = s.v.sprite_collision;
    const size_t n = r.idx.size();
    // Flags over the whole line; colours only where an opaque pixel is.
    for (int k = 1; k < 6; k++) {
        const uint8_t *b = gvdp_sprite_line(k);
        r.sprite[k].assign(b, b + n);
    }
    const uint8_t *colour = gvdp_sprite_line(0);
    r.sprite[0].assign(n, 0);
    if (s.v.regs[1] & 0x40)
        for (size_t x = 0; x < n; x++)
            if (r.sprite[1][x]) r.sprite[0][x] = colour[x];
    return r;
}

std::vector<uint8_t> layered_line(Scene &s, int line, int path) {
    static LayeredRow row;
    use_path(path);
    gvdp_build_layered_row(&s.v, line, &row);
    std::vector<uint8_t> out(kLineMax + kLinePad, 0xEE);
    out.resize(size_t(gvdp_compose_layered_row(&row, out.data())));
    return out;
}

}  // namespace

TEST(GvdpPaths, FastPathEqualsScalarOverRandomStates) {
    PathGuard guard;
#if defined(__SSE2__) && defined(__x86_64__)
    // An x86-64 build carries the AVX2 steps: on a CPU with AVX2 they run.
    if (__builtin_cpu_supports("avx2")) {
        ASSERT_EQ(gvdp_set_wide_vectors(1), 1);
    }
#endif
    std::mt19937 rng(1717);
    for (int round = 0; round < 3000; round++) {
        Scene s(rng() & 1);
        const Inputs in = random_state(s, rng);
        const int lines = gvdp_output_height(&s.v);
        // A few neighbouring lines (the decoded sprite walk is reused from
        // one to the next) and a few anywhere.
        std::vector<int> pick;
        const int run_at = int(rng() % uint32_t(lines - 4));
        for (int k = 0; k < 4; k++) pick.push_back(run_at + k);
        for (int k = 0; k < 4; k++) pick.push_back(int(rng() % uint32_t(lines)));
        const bool rewrite_table = rng() % 4 == 0;
        for (size_t i = 0; i < pick.size(); i++) {
            const int line = pick[i];
            if (rewrite_table && i == 2) {
                // The game rewrites a sprite between two lines.
                const uint32_t e = (uint32_t(s.v.regs[5]) * 512u + 8u * (rng() % 8)) & 0xFFFF;
                s.v.vram[(e + rng() % 8) & 0xFFFF] = uint8_t(rng());
            }
            const LineResult scalar = render_line(s, line, kScalar);
            for (int path : {kDefault, kNarrow}) {
                const LineResult fast = render_line(s, line, path);
                ASSERT_EQ(fast.idx, scalar.idx)
                    << "round " << round << " line " << line << " path " << path;
                ASSERT_EQ(fast.overflow, scalar.overflow)
                    << "round " << round << " line " << line << " path " << path;
                ASSERT_EQ(fast.collision, scalar.collision)
                    << "round " << round << " line " << line << " path " << path;
                for (int k = 0; k < 6; k++)
                    ASSERT_EQ(fast.sprite[k], scalar.sprite[k])
                        << "round " << round << " line " << line << " buffer " << k << " path "
                        << path;
            }
        }
        if (round % 10 == 0) {
            const int line = int(rng() % uint32_t(lines));
            const std::vector<uint8_t> scalar = layered_line(s, line, kScalar);
            ASSERT_EQ(layered_line(s, line, kDefault), scalar)
                << "layered, round " << round << " line " << line;
            ASSERT_EQ(layered_line(s, line, kNarrow), scalar)
                << "layered on SSE2 steps, round " << round << " line " << line;
        }
        (void)in;
    }
}

namespace {

// One whole frame through the indexed sink with capture on, and what the
// published capture frame holds, spans resolved to their pattern rows.
std::vector<uint32_t> captured_frame(Scene &s, int path) {
    use_path(path);
    const int lines = gvdp_output_height(&s.v);
    for (int line = 0; line < lines; line++)
        video_output_line_ex(&s_direct_pixels, &g_machine, line);
    std::vector<uint32_t> out;
    uint32_t *f = gvdp_hd_acquire();
    if (!f) return out;
    out.push_back(f[kHdWidth]);
    out.push_back(f[kHdExpectedLines]);
    for (int line = 0; line < lines; line++) {
        const uint32_t *lr = f + kHdLineRecords + uint32_t(line) * kHdLineRecordWords;
        for (uint32_t w = 0; w < kHdLineRecordWords; w++)
            if (w != kHdLrPaletteId && (w < kHdLrAFirst || w > kHdLrSCount) && w != kHdLrOpBase)
                out.push_back(lr[w]);
        for (int layer = 0; layer < 3; layer++) {
            const uint32_t first = lr[kHdLrAFirst + 2 * layer], count = lr[kHdLrACount + 2 * layer];
            out.push_back(count);
            for (uint32_t i = 0; i < count; i++) {
                const uint32_t *sp = f + kHdSpans + (first + i) * 4;
                out.push_back(sp[0]);
                out.push_back(f[kHdPatternTable + sp[1]]);
                out.push_back(sp[2]);
                out.push_back(sp[3]);
            }
        }
        const uint32_t *ops = f + kHdOperators + lr[kHdLrOpBase];
        out.insert(out.end(), ops, ops + (lr[kHdLrWidth] + 7) / 8);
    }
    gvdp_hd_release(f);
    return out;
}

}  // namespace

TEST(GvdpPaths, CaptureRecordsTheSameSpansOnBothPaths) {
    PathGuard guard;
    ASSERT_TRUE(gvdp_hd_alloc());
    gvdp_hd_reset();
    std::mt19937 rng(1733);
    for (int round = 0; round < 120; round++) {
        Scene s(rng() & 1);
        random_state(s, rng);
        live_pre_raster(nullptr);  // the pre-raster hook clears the widescreen inputs
        gvdp_hd_set_enabled(true);
        const std::vector<uint32_t> fast = captured_frame(s, kDefault);
        const std::vector<uint32_t> scalar = captured_frame(s, kScalar);
        ASSERT_FALSE(fast.empty()) << "round " << round;
        ASSERT_EQ(fast, scalar) << "round " << round;
        ASSERT_EQ(captured_frame(s, kNarrow), scalar) << "SSE2 steps, round " << round;
    }
    gvdp_hd_reset();
    gvdp_hd_free();
}

// ---------------------------------------------------------------- line cache

namespace {

struct CacheGuard {
    ~CacheGuard() { gvdp_set_line_cache(0); }
};

constexpr uint32_t kData = 0xC00000, kControl = 0xC00004;

void port_command(uint32_t addr, uint16_t code) {
    gvdp_port_write(&g_machine.vdp, kControl, uint16_t(((code & 3) << 14) | (addr & 0x3FFF)));
    gvdp_port_write(&g_machine.vdp, kControl, uint16_t(((code >> 2) << 4) | ((addr >> 14) & 3)));
}

void port_register(int reg, uint8_t value) {
    gvdp_port_write(&g_machine.vdp, kControl, uint16_t(0x8000 | reg << 8 | value));
}

uint16_t dma_source(void *, uint32_t addr) { return uint16_t((addr * 2654435761u) >> 9); }

// A VRAM address some line is likely to read: a name table, the sprite
// table, the scroll table, a pattern a plane cell or a sprite names, or
// anywhere.
uint32_t read_address(const GvdpState &v, std::mt19937 &rng) {
    auto word = [&v](uint32_t a) {
        return uint32_t(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
    };
    const uint32_t plane_a = (uint32_t(v.regs[2]) << 10) & 0xE000;
    const uint32_t sat = uint32_t(v.regs[5]) * 512u;
    const uint32_t cell_bytes = (v.regs[12] & 6) == 6 ? 64 : 32;
    switch (rng() % 7) {
        case 0: return plane_a + rng() % 0x2000;
        case 1: return ((uint32_t(v.regs[4]) << 13) & 0xFFFF) + rng() % 0x2000;
        case 2: return sat + rng() % 640;
        case 3: return ((uint32_t(v.regs[13]) << 10) & 0xFFFF) + rng() % (rng() & 1 ? 0x400 : 4);
        case 4: return (word(plane_a + 2 * (rng() % 0x1000)) & 0x7FF) * cell_bytes + rng() % 32;
        case 5:
            return ((word(sat + 8 * (rng() % 80) + 4) + rng() % 16) & 0x7FF) * cell_bytes +
                   rng() % cell_bytes;
        default: return rng();
    }
}

// One change the game could make between two lines, through the ports (or
// the renderer's own switches); some leave every byte as it was.
void random_change(Scene &s, std::mt19937 &rng) {
    GvdpState &v = s.v;
    port_register(15, 2);
    const uint32_t addr = read_address(v, rng) & 0xFFFF;
    switch (rng() % 9) {
        case 0: {  // a few VRAM words
            port_command(addr, 1);
            for (int n = int(rng() % 8) + 1; n > 0; n--)
                gvdp_port_write(&v, kData, uint16_t(rng()));
            break;
        }
        case 1: {  // the same word again
            port_command(addr & 0xFFFE, 1);
            gvdp_port_write(&v, kData, s.get16(addr & 0xFFFE));
            break;
        }
        case 2: {  // vertical scroll
            port_command(2 * (rng() % 40), 5);
            gvdp_port_write(&v, kData, uint16_t(rng()));
            break;
        }
        case 3: {  // a register the picture depends on
            static const int regs[] = {1, 2, 3, 4, 5, 7, 11, 12, 13, 16, 17, 18};
            const int reg = regs[rng() % 12];
            uint8_t value = uint8_t(rng());
            if (reg == 12) value = uint8_t((value & 0x09) | (v.regs[12] & 6));  // keep the mode
            if (reg == 1) value = uint8_t(value | 0x04);
            port_register(reg, value);
            break;
        }
        case 4: {  // DMA fill
            const uint8_t r1 = v.regs[1];
            port_register(1, uint8_t(r1 | 0x10));
            port_register(19, uint8_t(rng() % 200));
            port_register(20, 0);
            port_register(23, 0x80);
            port_command(addr, 0x21);
            // Sometimes the first word changes nothing and only the fill does.
            gvdp_port_write(&v, kData, rng() & 1 ? uint16_t(rng()) : s.get16(addr & 0xFFFE));
            port_register(1, r1);
            break;
        }
        case 5: {  // VRAM copy
            const uint8_t r1 = v.regs[1];
            port_register(1, uint8_t(r1 | 0x10));
            port_register(19, uint8_t(rng() % 200));
            port_register(20, 0);
            port_register(21, uint8_t(rng()));
            port_register(22, uint8_t(rng()));
            port_register(23, 0xC0);
            port_command(addr, 0x30);
            port_register(1, r1);
            break;
        }
        case 6: {  // 68000 to VRAM
            const uint8_t r1 = v.regs[1];
            v.dma_read = dma_source;
            port_register(1, uint8_t(r1 | 0x10));
            port_register(19, uint8_t(rng() % 100 + 1));
            port_register(20, 0);
            port_register(21, uint8_t(rng()));
            port_register(22, uint8_t(rng()));
            port_register(23, uint8_t(rng() & 0x3F));
            port_command(addr, 0x21);
            port_register(1, r1);
            break;
        }
        case 7: gvdp_set_unlimited_sprites(gvdp_unlimited_sprites() ^ 1); break;
        default: {
            int extra, canvas, bar_black, bgdiag;
            gvdp_get_widescreen(&extra, &canvas, &bar_black, &bgdiag);
            if (rng() & 1) gvdp_set_widescreen(extra ? 0 : 24, canvas, bar_black, bgdiag);
            else gvdp_set_widescreen(extra, canvas, bar_black ^ 1, bgdiag);
            break;
        }
    }
}

struct Drawn {
    std::vector<uint8_t> idx;
    uint8_t overflow, collision;
    bool operator==(const Drawn &) const = default;
};

// A line with the status bits as given before it, from the cache or drawn.
Drawn line_from(int line, uint8_t overflow, uint8_t collision, bool cached) {
    GvdpState &v = g_machine.vdp;
    v.sprite_overflow = overflow;
    v.sprite_collision = collision;
    Drawn d;
    d.idx.assign(kLineMax + kLinePad, 0xEE);
    const int w = cached ? gvdp_render_scanline(&v, line, d.idx.data())
                         : gvdp_draw_scanline(&v, line, d.idx.data());
    d.idx.resize(size_t(w));
    d.overflow = v.sprite_overflow;
    d.collision = v.sprite_collision;
    return d;
}

}  // namespace

// Frames of random states with changes between frames and within them:
// every line the cache gives equals the line drawn afresh, status bits
// included.
TEST(GvdpLineCache, GivesTheLinesADrawingGives) {
    PathGuard guard;
    CacheGuard cache;
    std::mt19937 rng(3636);
    for (int round = 0; round < 150; round++) {
        Scene s(rng() & 1);
        random_state(s, rng);
        use_path(round % 4 == 0 ? kScalar : round % 4 == 1 ? kNarrow : kDefault);
        gvdp_line_cache_forget();  // the scene was written directly
        gvdp_set_line_cache(1);
        for (int frame = 0; frame < 6; frame++) {
            const int lines = gvdp_output_height(&s.v);
            // Most frames change nothing, some between frames, some within.
            const int changes = rng() % 3 == 0 ? 0 : int(rng() % 4);
            std::vector<int> at;
            for (int k = 0; k < changes; k++) at.push_back(int(rng() % uint32_t(lines)));
            for (int line = 0; line < lines; line++) {
                for (int a : at)
                    if (a == line) random_change(s, rng);
                const uint8_t overflow = uint8_t(rng() & 1), collision = uint8_t(rng() & 1);
                const Drawn cached = line_from(line, overflow, collision, true);
                const Drawn drawn = line_from(line, overflow, collision, false);
                ASSERT_EQ(cached, drawn)
                    << "round " << round << " frame " << frame << " line " << line;
            }
        }
        gvdp_set_line_cache(0);
    }
}

// Players running over a still field: the sprite table changes every frame
// while the planes do not, and now and then a plane pattern, a name or the
// scroll entry under the sprites changes too. Each line the cache gives
// equals the line drawn afresh.
TEST(GvdpLineCache, SpritesMovingOverStillPlanesAndPlanesChangingUnderThem) {
    PathGuard guard;
    CacheGuard cache;
    Scene s;
    s.v.regs[12] |= 0x08;  // shadow and highlight
    for (int p = 1; p <= 6; p++) s.ramp(p, 3 * p);
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 64; c++) {
            s.cell(vtest::kPlaneA, 64, c, r, Scene::name(1 + (r + c) % 3, r & 3, (c & 7) == 0));
            s.cell(vtest::kPlaneB, 64, c, r, Scene::name(4 + (r * c) % 3, 1, (r & 7) == 0));
        }
    for (int i = 0; i < 8; i++)
        s.sprite(i, 128 + 20 * i, 2, 2, i + 1 < 8 ? i + 1 : 0, Scene::name(1 + i % 6, 2 + i % 2),
                 128 + 30 * i);
    gvdp_line_cache_forget();
    gvdp_set_line_cache(1);
    // What each frame changes besides the sprite positions (through the ports).
    enum { kNothing, kPattern, kName, kScroll, kVscroll };
    const int also[] = {kNothing, kNothing, kPattern, kNothing, kName,
                        kNothing, kScroll,  kNothing, kVscroll, kNothing};
    for (int frame = 0; frame < 10; frame++) {
        port_register(15, 2);
        for (int i = 0; i < 8; i++) {
            port_command(vtest::kSat + uint32_t(i) * 8 + 6, 1);
            gvdp_port_write(&s.v, kData, uint16_t(128 + 30 * i + 3 * frame * (i % 3 + 1)));
        }
        switch (also[frame]) {
            case kPattern:
                port_command(2 * 32 + 8, 1);  // pattern 2, row 2
                gvdp_port_write(&s.v, kData, uint16_t(0x1234 + frame));
                break;
            case kName:
                port_command(vtest::kPlaneA + 2 * (64 * 5 + 10), 1);
                gvdp_port_write(&s.v, kData, Scene::name(6, 3, true));
                break;
            case kScroll:
                port_command(vtest::kHscroll, 1);
                gvdp_port_write(&s.v, kData, uint16_t(5 + frame));
                break;
            case kVscroll:
                port_command(0, 5);
                gvdp_port_write(&s.v, kData, uint16_t(frame));
                break;
        }
        for (int line = 0; line < 224; line++) {
            const Drawn cached = line_from(line, 0, 0, true);
            const Drawn drawn = line_from(line, 0, 0, false);
            ASSERT_EQ(cached, drawn) << "frame " << frame << " line " << line;
        }
    }
}

// A cached line looked at again after many separate bursts of writes
// elsewhere (other lines drawn between them), with a change it reads made
// in one of those bursts or in none; and a sprite moved away and back
// between two looks. Each line the cache gives equals the line drawn afresh.
TEST(GvdpLineCache, SeesAChangeMadeManyWritesAgo) {
    PathGuard guard;
    CacheGuard cache;
    struct Case {
        int bursts, change_at;  // -1: nothing line 10 reads changes
        bool sprite;            // the change moves line 10's sprite (else a pattern row)
    };
    const Case cases[] = {{1, 0, false},  {7, 0, false},   {8, 0, false},   {9, 0, false},
                          {20, 0, false}, {20, 19, false}, {20, -1, false}, {5, 2, false},
                          {7, 3, false},  {7, 6, false},   {3, 1, true},    {7, 5, true},
                          {12, 2, true},  {12, -1, true}};
    for (const Case &k : cases) {
        Scene s;
        s.solid(1, 1);
        s.solid(2, 2);
        s.ramp(3, 4);
        s.fill_plane(vtest::kPlaneA, Scene::name(1));
        s.sprite(0, 128 + 8, 2, 1, 1, Scene::name(3, 1), 160);
        s.sprite(1, 128 + 96, 1, 1, 0, Scene::name(3, 2), 200);
        gvdp_line_cache_forget();
        gvdp_set_line_cache(1);
        port_register(15, 2);
        ASSERT_EQ(line_from(10, 0, 0, true), line_from(10, 0, 0, false));
        for (int b = 0; b < k.bursts; b++) {
            port_command(40 * 32 + 4 * uint32_t(b % 8), 1);  // a pattern no line shows
            gvdp_port_write(&g_machine.vdp, kData, uint16_t(0x1111 * (b + 1)));
            if (b == k.change_at) {
                if (k.sprite) {
                    port_command(vtest::kSat + 6, 1);
                    gvdp_port_write(&g_machine.vdp, kData, uint16_t(168));
                } else {
                    port_command(32 + 8, 1);  // pattern 1, row 2 (line 10)
                    gvdp_port_write(&g_machine.vdp, kData, 0x2222);
                    gvdp_port_write(&g_machine.vdp, kData, 0x2222);
                }
            }
            if (k.sprite && k.change_at < 0) {
                // Sprite 1 away and back: the table changes, line 10's entries do not.
                port_command(vtest::kSat + 8 + 6, 1);
                gvdp_port_write(&g_machine.vdp, kData, uint16_t(b % 2 ? 200 : 230));
            }
            ASSERT_EQ(line_from(100, 0, 0, true), line_from(100, 0, 0, false));
        }
        const Drawn cached = line_from(10, 0, 0, true), drawn = line_from(10, 0, 0, false);
        ASSERT_EQ(cached, drawn) << "bursts " << k.bursts << " change at " << k.change_at;
        if (k.change_at >= 0 && !k.sprite) {
            EXPECT_EQ(cached.idx[100], 2);
        }
        gvdp_set_line_cache(0);
    }
}

// A line scroll table rewritten in one piece each frame with most entries
// as they were, while a sprite moves over the lines whose entries change
// next (their planes kept under the redrawn sprites), with plane B on its
// own line scroll or on the table's first entry: each line the cache gives
// equals the line drawn afresh.
TEST(GvdpLineCache, SeesItsOwnScrollEntryInARewrittenTable) {
    PathGuard guard;
    CacheGuard cache;
    for (int whole_b = 0; whole_b < 2; whole_b++) {
        Scene s;
        gvdp_set_widescreen(0, 0, 0, whole_b);  // after the scene, which clears it
        s.v.regs[11] = 3;                       // a scroll entry a line
        for (int p = 1; p <= 4; p++) s.ramp(p, 3 * p);
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 64; c++) {
                s.cell(vtest::kPlaneA, 64, c, r, Scene::name(1 + (c % 4), 0));
                s.cell(vtest::kPlaneB, 64, c, r, Scene::name(1 + ((c + r) % 4), 1));
            }
        s.sprite(0, 128 + 40, 2, 4, 0, Scene::name(2, 2), 140);
        gvdp_line_cache_forget();
        gvdp_set_line_cache(1);
        port_register(15, 2);
        auto entry = [](int line, int frame) {
            const int moved = line >= 50 && line < 54 ? frame / 2 : line == 0 ? frame / 4 : 0;
            return std::pair<uint16_t, uint16_t>(uint16_t(3 + 5 * moved), uint16_t(7 + 3 * moved));
        };
        for (int frame = 0; frame < 8; frame++) {
            port_command(vtest::kSat + 6, 1);
            // The sprite moves in odd frames, the entries change in even ones.
            gvdp_port_write(&g_machine.vdp, kData, uint16_t(140 + 9 * ((frame + 1) / 2)));
            port_command(vtest::kHscroll, 1);
            for (int line = 0; line < 224; line++) {
                gvdp_port_write(&g_machine.vdp, kData, entry(line, frame).first);
                gvdp_port_write(&g_machine.vdp, kData, entry(line, frame).second);
            }
            for (int line = 0; line < 224; line++) {
                const Drawn cached = line_from(line, 0, 0, true),
                            drawn = line_from(line, 0, 0, false);
                ASSERT_EQ(cached, drawn)
                    << "frame " << frame << " line " << line << " whole " << whole_b;
            }
        }
    }
}

// A line whose scroll entry alone moved, so that cells come into view from
// either side, then a pattern only those cells show changed: the cache
// gives the line drawn afresh each time.
TEST(GvdpLineCache, SeesThePatternsOfCellsScrolledIntoView) {
    PathGuard guard;
    CacheGuard cache;
    for (const uint16_t scroll : {uint16_t(1024 - 48), uint16_t(44)}) {
        Scene s;
        s.v.regs[11] = 3;  // a scroll entry a line
        s.solid(1, 1);
        s.solid(5, 5);
        s.fill_plane(vtest::kPlaneA, Scene::name(1));
        s.fill_plane(vtest::kPlaneB, Scene::name(1));
        for (int r = 0; r < 32; r++) {
            s.cell(vtest::kPlaneA, 64, 45, r, Scene::name(5));  // right of the view
            s.cell(vtest::kPlaneB, 64, 60, r, Scene::name(5));  // left of it, wrapped
        }
        gvdp_line_cache_forget();
        gvdp_set_line_cache(1);
        port_register(15, 2);
        ASSERT_EQ(line_from(10, 0, 0, true), line_from(10, 0, 0, false));
        port_command(vtest::kHscroll + 4 * 10, 1);
        gvdp_port_write(&g_machine.vdp, kData, scroll);
        gvdp_port_write(&g_machine.vdp, kData, scroll);
        ASSERT_EQ(line_from(10, 0, 0, true), line_from(10, 0, 0, false)) << scroll;
        port_command(5 * 32 + 4 * 2, 1);  // pattern 5, row 2 (line 10)
        gvdp_port_write(&g_machine.vdp, kData, 0x7777);
        gvdp_port_write(&g_machine.vdp, kData, 0x7777);
        EXPECT_EQ(line_from(10, 0, 0, true), line_from(10, 0, 0, false)) << scroll;
    }
}

// Names and pattern rows changed under a still scroll, a few cells at a
// time: the cells they touch (across both screen edges, flipped, newly
// named patterns in blocks the line never read) come anew and the others
// stay. A frame without changes follows each, so that what the cache kept
// of a line is given again, and a pattern a changed name now names is
// changed after it.
TEST(GvdpLineCache, SeesTheCellsChangedUnderAStillScroll) {
    PathGuard guard;
    CacheGuard cache;
    Scene s;
    s.v.regs[12] |= 0x08;  // shadow and highlight: plane priorities matter everywhere
    for (int p = 1; p <= 8; p++) s.ramp(p, 2 * p + 1);
    s.ramp(40, 9);
    s.ramp(90, 4);
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 64; c++) {
            s.cell(vtest::kPlaneA, 64, c, r,
                   Scene::name(1 + (r + c) % 4, c & 3, (c % 5) == 0, (c & 1) != 0, (r & 1) != 0));
            s.cell(vtest::kPlaneB, 64, c, r, Scene::name(5 + (r * c) % 4, r & 3, (r % 3) == 0));
        }
    s.hscroll(0, 5, 1021);  // both planes' edge cells cut by the screen edges
    s.v.vsram[1] = 3;
    s.sprite(0, 128 + 20, 2, 2, 0, Scene::name(3, 2), 128 + 40);
    gvdp_line_cache_forget();
    gvdp_set_line_cache(1);
    port_register(15, 2);
    auto word = [](uint32_t addr, uint16_t value, int count) {
        port_command(addr, 1);
        for (int k = 0; k < count; k++) gvdp_port_write(&g_machine.vdp, kData, value);
    };
    auto name_at = [](uint32_t base, int col, int row) {
        return base + 2u * uint32_t(64 * row + col);
    };
    const auto changes = std::to_array<std::function<void()>>({
        [] {},                                     // nothing
        [&] { word(2 * 32 + 4 * 3, 0x1F2E, 2); },  // pattern 2, row 3
        [&] { word(name_at(vtest::kPlaneA, 7, 1), Scene::name(40, 1, false, true), 1); },
        [&] { word(40 * 32, 0x3C4D, 16); },  // the pattern the name above names now
        [&] { word(name_at(vtest::kPlaneA, 63, 2), Scene::name(90, 2, true), 1); },  // left edge
        [&] { word(name_at(vtest::kPlaneB, 40, 0), Scene::name(40, 3), 1); },        // right edge
        [&] { word(name_at(vtest::kPlaneB, 0, 0), Scene::name(90, 0, false, true), 1); },
        [&] { word(90 * 32 + 4 * 5, 0x0A0B, 2); },  // under both edges
        // the same bytes again
        [&] { word(name_at(vtest::kPlaneB, 10, 3), s.get16(name_at(vtest::kPlaneB, 10, 3)), 1); },
        [&] { word(name_at(vtest::kPlaneA, 20, 4), Scene::name(6, 1, true), 8); },
        [&] { word(name_at(vtest::kPlaneA, 50, 5), Scene::name(90), 1); },  // out of view
        [&] { word(7 * 32, 0x0000, 16); },  // pattern 7 all transparent
    });
    for (size_t k = 0; k < changes.size(); k++) {
        for (int pass = 0; pass < 2; pass++) {
            if (pass == 0) changes[k]();
            for (int line = 0; line < 224; line++) {
                const Drawn cached = line_from(line, 0, 0, true);
                const Drawn drawn = line_from(line, 0, 0, false);
                ASSERT_EQ(cached, drawn) << "change " << k << " pass " << pass << " line " << line;
            }
        }
    }
}

// Each input of a line besides VRAM changed alone between two frames: every
// picture register, the first and last VSRAM entries under column scroll, the
// widescreen inputs and the sprite limits, and registers the picture does not
// read. Each change shows on some line, and every line the cache gives
// equals the line drawn afresh.
TEST(GvdpLineCache, SeesEveryOtherInputALineIsDrawnFrom) {
    PathGuard guard;
    CacheGuard cache;
    enum Kind { kReg, kVsram, kWide, kLimit };
    struct Change {
        Kind kind;
        int at, value;
        bool shows;  // the picture changes
    };
    const Change changes[] = {
        {kReg, 1, 0x04, true},   {kReg, 2, 0x38, true},   {kReg, 3, 0x34, true},
        {kReg, 4, 0x06, true},   {kReg, 5, 0x7C, true},   {kReg, 7, 0x05, true},
        {kReg, 11, 0x00, true},  {kReg, 12, 0x89, true},  {kReg, 13, 0x3E, true},
        {kReg, 16, 0x00, true},  {kReg, 17, 0x02, true},  {kReg, 18, 0x83, true},
        {kReg, 10, 0x20, false}, {kReg, 15, 0x04, false}, {kVsram, 0, 3, true},
        {kVsram, 1, 5, true},    {kVsram, 38, 7, true},   {kVsram, 39, 9, true},
        {kWide, 0, 16, true},    {kWide, 1, 448, true},   {kWide, 2, 1, true},
        {kWide, 3, 1, true},     {kLimit, 0, 1, true},
    };
    for (const Change &k : changes) {
        Scene s;
        s.v.regs[11] = 0x04;  // column vertical scroll: every VSRAM pair shows
        s.v.regs[18] = 0x02;  // the window over the top 16 lines
        for (int i = 0; i < 40; i++) s.v.vsram[i] = uint16_t(3 * i);
        s.hscroll(0, 5, 11);
        for (int p = 1; p <= 6; p++) s.ramp(p, 2 * p + 1);
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 64; c++) {
                // Pattern 0 is empty: plane B and the backdrop show through.
                s.cell(vtest::kPlaneA, 64, c, r,
                       Scene::name((r + c) % 4 == 0 ? 0 : 1 + (r + 2 * c) % 3, r & 3));
                s.cell(vtest::kPlaneB, 64, c, r, Scene::name(4 + (r * c) % 3, 1, (c & 3) == 0));
                s.cell(vtest::kWindow, 64, c, r, Scene::name(2 + (r + c) % 4, 2));
            }
        for (int i = 0; i < 24; i++)  // more sprites than lines 40-48 hold
            s.sprite(i, 168 + (i & 1), 4, 1, i + 1 < 24 ? i + 1 : 0, Scene::name(1 + i % 6, 3),
                     120 + 13 * i);
        gvdp_set_widescreen(0, 400, 0, 0);  // bars beside the picture
        gvdp_line_cache_forget();
        gvdp_set_line_cache(1);
        std::vector<Drawn> before;
        for (int line = 0; line < 224; line++) before.push_back(line_from(line, 0, 0, true));
        switch (k.kind) {
            case kReg: port_register(k.at, uint8_t(k.value)); break;
            case kVsram:
                port_command(2 * uint32_t(k.at), 5);
                gvdp_port_write(&s.v, kData, uint16_t(k.value));
                break;
            case kWide: {
                int ws[4] = {0, 400, 0, 0};
                ws[k.at] = k.value;
                gvdp_set_widescreen(ws[0], ws[1], ws[2], ws[3]);
                break;
            }
            case kLimit: gvdp_set_unlimited_sprites(uint32_t(k.value)); break;
        }
        bool shown = false;
        for (int line = 0; line < 224; line++) {
            const Drawn cached = line_from(line, 0, 0, true);
            const Drawn drawn = line_from(line, 0, 0, false);
            ASSERT_EQ(cached, drawn) << "input " << int(k.kind) << "/" << k.at << " line " << line;
            shown = shown || !(drawn == before[size_t(line)]);
        }
        EXPECT_EQ(shown, k.shows) << "input " << int(k.kind) << "/" << k.at;
        gvdp_set_line_cache(0);
    }
}

// VRAM written behind the ports' back is not seen until the cache is told;
// reset and an image load are seen by themselves.
TEST(GvdpLineCache, SeesResetAndImageLoadsAndIsToldOfOtherWrites) {
    PathGuard guard;
    CacheGuard cache;
    Scene s;
    s.solid(1, 1);
    s.solid(2, 2);
    s.fill_plane(vtest::kPlaneA, Scene::name(1));
    gvdp_line_cache_forget();
    gvdp_set_line_cache(1);
    const Drawn first = line_from(10, 0, 0, true);
    ASSERT_EQ(first.idx[100], 1);

    // Through the ports: the next line drawing shows it.
    port_register(15, 2);
    port_command(32, 1);  // pattern 1
    for (int k = 0; k < 16; k++) gvdp_port_write(&s.v, kData, 0x2222);
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], 2);

    // Behind the ports: the cached line stands until it is forgotten.
    s.solid(1, 3);
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], 2);
    gvdp_line_cache_forget();
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], 3);

    // An image load brings the older VRAM back, registers and VSRAM alike.
    std::vector<uint8_t> image(1 << 20);
    const size_t size = machine_rb_save(image.data(), image.size());
    ASSERT_GT(size, 0u);
    port_command(32, 1);
    for (int k = 0; k < 16; k++) gvdp_port_write(&s.v, kData, 0x4444);
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], 4);
    ASSERT_EQ(machine_rb_load(image.data(), size), 1);
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], 3);

    // Reset clears VRAM; with the same registers the line is the backdrop.
    uint8_t regs[24];
    memcpy(regs, s.v.regs, sizeof regs);
    machine_reset();
    memcpy(s.v.regs, regs, sizeof regs);
    EXPECT_EQ(line_from(10, 0, 0, true), line_from(10, 0, 0, false));
    EXPECT_EQ(line_from(10, 0, 0, true).idx[100], s.v.regs[7] & 0x3F);
}
