// Picture path costs: one 40-cell frame (both planes scrolled, window, 80
// sprites) packed (with and without the AVX2 steps) and scalar, a plain two-plane frame, the plain
// tile walk both are read against, colour-LUT mapping, PNG encoding and the HD capture overhead per
// frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/machine.h"
#include "video/color_lut.h"
#include "video/gvdp_render.h"
#include "video/hd_capture.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"

namespace {

constexpr int kLines = 224;

void put16(GvdpState &v, uint32_t a, uint16_t w) {
    v.vram[a & 0xFFFF] = uint8_t(w >> 8);
    v.vram[(a + 1) & 0xFFFF] = uint8_t(w);
}

// A busy 40-cell scene: random patterns, plane A scrolled per line, plane B
// per cell with column vertical scroll, a window strip on the left, 80
// sprites spread over the screen.
void build_scene() {
    GvdpState &v = g_machine.vdp;
    memset(&v, 0, sizeof v);
    std::mt19937 rng(1977);
    for (uint32_t a = 0; a < 0xB000; a++) v.vram[a] = uint8_t(rng());
    v.regs[1] = 0x44;
    v.regs[2] = 0xC000 >> 10;
    v.regs[3] = 0xB000 >> 10;
    v.regs[4] = 0xE000 >> 13;
    v.regs[5] = 0xF000 >> 9;
    v.regs[11] = 0x07;  // per-line hscroll, column vscroll
    v.regs[12] = 0x81;
    v.regs[13] = 0xFC00 >> 10;
    v.regs[16] = 0x01;
    v.regs[17] = 0x02;  // window left of x = 32
    for (int i = 0; i < 64 * 32; i++) {
        put16(v, 0xC000 + 2 * i, uint16_t(rng() & 0xE7FF));
        put16(v, 0xE000 + 2 * i, uint16_t(rng() & 0xE7FF));
        put16(v, 0xB000 + 2 * i, uint16_t(rng() & 0xE7FF));
    }
    for (int l = 0; l < 224; l++) {
        put16(v, 0xFC00 + 4 * l, uint16_t(l * 3));
        put16(v, 0xFC00 + 4 * l + 2, uint16_t(500 - l));
    }
    for (int c = 0; c < 40; c++) v.vsram[c] = uint16_t(c * 5);
    for (int i = 0; i < 80; i++) {
        uint32_t e = 0xF000 + 8 * uint32_t(i);
        put16(v, e, uint16_t(128 + (i * 37) % 224));
        v.vram[e + 2] = uint8_t(rng() & 0x0F);
        v.vram[e + 3] = uint8_t(i + 1 < 80 ? i + 1 : 0);
        put16(v, e + 4, uint16_t(rng() & 0xE7FF));
        put16(v, e + 6, uint16_t(128 + (i * 53) % 320));
    }
    for (int i = 0; i < 64; i++) {
        v.cram[i] = uint16_t(rng() & 0x0EEE);
        colour_cb(nullptr, i, v.cram[i]);
    }
    gvdp_set_widescreen(0, 0, 0, 0);
}

// The busy scene's VRAM with its frills taken away: no scroll, no window,
// no sprite on screen. Only the two planes remain.
void build_plain_scene() {
    build_scene();
    GvdpState &v = g_machine.vdp;
    v.regs[11] = 0x00;
    v.regs[17] = 0x00;
    v.regs[18] = 0x00;
    for (uint32_t a = 0xFC00; a < 0xFC04; a++) v.vram[a] = 0;
    memset(v.vsram, 0, sizeof v.vsram);
    put16(v, 0xF000, 0);  // sprite 0 far above the screen, and the list ends there
    v.vram[0xF003] = 0;
}

// The yardstick the renderer is read against: a plain two-plane tile walk
// over the same VDP state. Per cell and plane one name-table word and one
// pattern row, the row unpacked to its eight pixels at once, the two planes
// merged by priority pixel by pixel; no sprites, window or scroll rules.
uint64_t unpack_row(uint32_t row, bool hflip) {
    uint64_t t = row;
    t = ((t & 0xFFFF0000ull) << 16) | (t & 0xFFFFull);
    t = ((t & 0x0000FF000000FF00ull) << 8) | (t & 0x000000FF000000FFull);
    t = ((t & 0x00F000F000F000F0ull) << 4) | (t & 0x000F000F000F000Full);
    return hflip ? t : __builtin_bswap64(t);  // byte i = pixel i
}

void plain_tile_walk(const GvdpState &v, int line, uint8_t *out) {
    const uint32_t base_a = (uint32_t(v.regs[2]) << 10) & 0xE000;
    const uint32_t base_b = (uint32_t(v.regs[4]) << 13) & 0xFFFF;
    const uint32_t pw = (v.regs[16] & 3) == 1 ? 64 : (v.regs[16] & 3) == 3 ? 128 : 32;
    const uint32_t row = uint32_t(line >> 3) & 31, r = uint32_t(line & 7);
    const uint8_t backdrop = v.regs[7] & 0x3F;
    const int cells = (v.regs[12] & 1) ? 40 : 32;
    auto word = [&](uint32_t a) {
        return uint32_t(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
    };
    auto pixels = [&](uint32_t name) {
        const uint32_t a = (name & 0x7FF) * 32 + 4 * ((name & 0x1000) ? 7 - r : r);
        return unpack_row(word(a) << 16 | word(a + 2), name & 0x800);
    };
    for (int c = 0; c < cells; c++) {
        const uint32_t na = word(base_a + 2 * (row * pw + uint32_t(c)));
        const uint32_t nb = word(base_b + 2 * (row * pw + uint32_t(c)));
        const uint64_t pa = pixels(na), pb = pixels(nb);
        const uint8_t pal_a = uint8_t((na >> 9) & 0x30), pal_b = uint8_t((nb >> 9) & 0x30);
        const bool high_a = na & 0x8000, high_b = nb & 0x8000;
        for (int i = 0; i < 8; i++) {
            const uint8_t ca = uint8_t(pa >> (8 * i)), cb = uint8_t(pb >> (8 * i));
            const bool a_shows = ca && (high_a || !(cb && high_b));
            out[c * 8 + i] = a_shows ? uint8_t(pal_a | ca) : cb ? uint8_t(pal_b | cb) : backdrop;
        }
    }
}

// Time per line (printed with an SI prefix, e.g. "1.2u" = 1.2 us).
void per_line_counter(benchmark::State &state) {
    state.counters["per_line"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void walk_bench(benchmark::State &state, void (*scene)()) {
    scene();
    alignas(64) uint8_t line[kLineMax + kLinePad];
    for (auto _ : state) {
        for (int l = 0; l < kLines; l++) plain_tile_walk(g_machine.vdp, l, line);
        benchmark::DoNotOptimize(line);
    }
    per_line_counter(state);
}

void BM_PlainTileWalkBusy(benchmark::State &state) { walk_bench(state, build_scene); }
void BM_PlainTileWalkPlain(benchmark::State &state) { walk_bench(state, build_plain_scene); }

void frame_bench(benchmark::State &state, int scalar, void (*scene)(), bool wide = true) {
    scene();
    gvdp_set_scalar_compose(scalar);
    gvdp_set_wide_vectors(wide);
    alignas(64) uint8_t line[kLineMax + kLinePad];
    for (auto _ : state) {
        for (int l = 0; l < kLines; l++) gvdp_render_scanline(&g_machine.vdp, l, line);
        benchmark::DoNotOptimize(line);
    }
    gvdp_set_scalar_compose(0);
    gvdp_set_wide_vectors(1);
    per_line_counter(state);
}

// The renderer's frame against the plain walk's frame over the same state,
// taken in turns so that both see the same machine load. Counters: the best
// frame of each, and the median of the per-turn ratios (steady under a
// machine shared with other work).
void ratio_bench(benchmark::State &state, void (*scene)()) {
    scene();
    gvdp_set_scalar_compose(0);
    alignas(64) uint8_t line[kLineMax + kLinePad];
    using Clock = std::chrono::steady_clock;
    double best_walk = 1e30, best_render = 1e30;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int l = 0; l < kLines; l++) plain_tile_walk(g_machine.vdp, l, line);
        benchmark::DoNotOptimize(line);
        const auto t1 = Clock::now();
        for (int l = 0; l < kLines; l++) gvdp_render_scanline(&g_machine.vdp, l, line);
        benchmark::DoNotOptimize(line);
        const auto t2 = Clock::now();
        best_walk = std::min(best_walk, std::chrono::duration<double, std::micro>(t1 - t0).count());
        best_render =
            std::min(best_render, std::chrono::duration<double, std::micro>(t2 - t1).count());
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                         std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["walk_us"] = best_walk;
    state.counters["render_us"] = best_render;
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 2),
                         ratios.end());
        state.counters["ratio"] = ratios[ratios.size() / 2];
        std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 10),
                         ratios.end());
        state.counters["p10"] = ratios[ratios.size() / 10];
    }
}

void BM_RatioBusyFrame(benchmark::State &state) { ratio_bench(state, build_scene); }
void BM_RatioPlainFrame(benchmark::State &state) { ratio_bench(state, build_plain_scene); }

void BM_FrameH40Packed(benchmark::State &state) { frame_bench(state, 0, build_scene); }
void BM_FrameH40Scalar(benchmark::State &state) { frame_bench(state, 1, build_scene); }
// The busy frame on the SSE2 steps alone (what a CPU without AVX2 runs).
void BM_FrameH40PackedSse2(benchmark::State &state) { frame_bench(state, 0, build_scene, false); }
void BM_FramePlainPacked(benchmark::State &state) { frame_bench(state, 0, build_plain_scene); }

void BM_ColorLutMapFrame(benchmark::State &state) {
    build_scene();
    for (int l = 0; l < kLines; l++) video_output_line_ex(&s_direct_pixels, &g_machine, l);
    color_lut_build(kColorCrt);
    std::vector<uint32_t> dst(512 * kLines);
    for (auto _ : state) {
        color_lut_map_frame(s_framebuf, dst.data(), 320, kLines, 512);
        benchmark::DoNotOptimize(dst.data());
    }
    color_lut_build(kColorRaw);
}

bool null_sink(void *user, const uint8_t *, size_t n) {
    *static_cast<size_t *>(user) += n;
    return true;
}

void argb_rows(void *, int y, uint8_t *rgb) {
    const uint32_t *row = s_framebuf + size_t(y) * 512;
    for (int x = 0; x < 320; x++) {
        rgb[3 * x] = uint8_t(row[x] >> 16);
        rgb[3 * x + 1] = uint8_t(row[x] >> 8);
        rgb[3 * x + 2] = uint8_t(row[x]);
    }
}

void BM_PngEncodeFrame(benchmark::State &state) {
    build_scene();
    for (int l = 0; l < kLines; l++) video_output_line_ex(&s_direct_pixels, &g_machine, l);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        rp_png_write_stream(null_sink, &bytes, 320, kLines, argb_rows, nullptr);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// One presented frame through the indexed sink, with and without capture:
// the difference is the capture overhead per frame.
void sink_frame_bench(benchmark::State &state, bool capture) {
    build_scene();
    if (capture && !gvdp_hd_alloc()) {
        state.SkipWithError("capture frames could not be allocated");
        return;
    }
    gvdp_hd_set_enabled(capture);
    for (auto _ : state) {
        for (int l = 0; l < kLines; l++) video_output_line_ex(&s_direct_pixels, &g_machine, l);
        // Keep the moving picture changing a little, like a scrolling game.
        g_machine.vdp.vsram[1]++;
    }
    if (capture && s_published < 0) state.SkipWithError("no frame was published");
    gvdp_hd_reset();
    gvdp_hd_free();
}

void BM_SinkFrameNoCapture(benchmark::State &state) { sink_frame_bench(state, false); }
void BM_SinkFrameWithHdCapture(benchmark::State &state) { sink_frame_bench(state, true); }

}  // namespace

BENCHMARK(BM_RatioBusyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RatioPlainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTileWalkBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTileWalkPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameH40Packed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameH40PackedSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePlainPacked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameH40Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorLutMapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngEncodeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinkFrameNoCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinkFrameWithHdCapture)->Unit(benchmark::kMicrosecond);
