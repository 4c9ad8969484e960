// Line sinks and frame buffer: the indexed path, refused lines, the hook
// record, the logical size and the frame hash.
#include <gtest/gtest.h>

#include <SDL.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/video/vdp_scene.h"
#include "video/line_sinks.h"
#include "video/stage_profiler.h"

using vtest::Scene;

namespace {

void run_frame(const VideoLineSink *sink) {
    live_pre_raster(nullptr);
    const int lines = gvdp_output_height(&g_machine.vdp);
    for (int line = 0; line < lines; line++) video_output_line_ex(sink, &g_machine, line);
}

void busy_scene(Scene &s) {
    s.ramp(1, 1);
    s.solid(2, 9);
    s.fill_plane(vtest::kPlaneA, Scene::name(1, 2));
    s.fill_plane(vtest::kPlaneB, Scene::name(2, 1, true));
    s.sprite(0, 128 + 20, 2, 2, 0, Scene::name(2, 3, true), 128 + 50);
    s.hscroll(0, 3, 5);
}

}  // namespace

TEST(LineSinks, EmptyHooksFrameHoldsPaletteColoursOfTheIndices) {
    Scene s;
    busy_scene(s);
    memset(s_framebuf, 0, 512 * 224 * 4);  // no wider rows left over from earlier pictures
    run_frame(&s_direct_pixels);
    EXPECT_EQ(s_screen_width, 320);
    for (int line : {0, 20, 27, 223}) {
        auto idx = s.render(line);
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(s_framebuf[line * 512 + x], s_cram_argb[idx[x]]) << line << "," << x;
    }
    // The ARGB route writes the same frame.
    std::vector<uint32_t> before(s_framebuf, s_framebuf + 512 * 224);
    memset(s_framebuf, 0, 512 * 224 * 4);
    const VideoLineSink argb_only = {nullptr, own_scanline_sink, nullptr, nullptr, nullptr};
    run_frame(&argb_only);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s_framebuf));
}

// One frame of a deferred-conversion case: the mode, colours changed
// between lines, and a line written by the ARGB sink after the frame.
struct DeferFrame {
    bool h40;
    int colour_every;  // lines between CRAM changes; 0 none
    int argb_line;     // -1 none
};

// The frame buffer after the frames, converted as drawn or deferred (and
// resolved at the end); `untouched` tells whether the deferred run left
// the frame buffer alone until then.
std::vector<uint32_t> draw_frames(const std::vector<DeferFrame> &frames, bool defer,
                                  bool *untouched) {
    Scene s;
    busy_scene(s);
    std::fill(s_framebuf, s_framebuf + 512 * 480, 0xFF0000FFu);
    video_defer_conversion(defer ? 1 : 0);
    int step = 0;
    for (const DeferFrame &f : frames) {
        s.v.regs[12] = f.h40 ? 0x81 : 0x00;
        live_pre_raster(nullptr);
        const int lines = gvdp_output_height(&g_machine.vdp);
        for (int line = 0; line < lines; line++) {
            if (f.colour_every && line % f.colour_every == 0) {
                s.cram(step % 64, uint16_t((step * 0x123) & 0x0EEE));
                step++;
            }
            video_output_line_ex(&s_direct_pixels, &g_machine, line);
        }
        if (f.argb_line >= 0) {
            std::vector<uint32_t> row(200, 0xFF00FF00u);
            own_scanline_sink(nullptr, f.argb_line, row.data(), 200);
        }
    }
    if (untouched) {
        *untouched = true;
        for (int i = 0; i < 512 * 224; i++)
            if (s_framebuf[i] != 0xFF0000FFu && s_framebuf[i] != 0xFF00FF00u) *untouched = false;
    }
    framebuf_resolve();
    std::vector<uint32_t> out(s_framebuf, s_framebuf + 512 * 480);
    video_defer_conversion(0);
    return out;
}

TEST(LineSinks, DeferredConversionGivesTheFrameAsDrawn) {
    struct Case {
        const char *name;
        std::vector<DeferFrame> frames;
        bool converted_on_the_way;  // some lines must reach the frame buffer early
    } cases[] = {
        {"one frame", {{true, 0, -1}}, false},
        {"colours change every 16 lines", {{true, 16, -1}, {true, 0, -1}}, false},
        {"narrow then wide", {{false, 0, -1}, {true, 5, -1}}, false},
        // More colour sets than the store holds.
        {"colours change every line", {{true, 1, -1}, {true, 1, -1}}, true},
        // The narrower frame leaves the wider one's right columns.
        {"wide then narrow", {{true, 3, -1}, {false, 0, -1}}, true},
        // An ARGB row over part of a held line keeps the rest of it.
        {"ARGB row over a held line", {{true, 0, 40}, {true, 7, 100}}, true},
    };
    for (const Case &c : cases) {
        bool untouched = false;
        const std::vector<uint32_t> drawn = draw_frames(c.frames, false, nullptr);
        const std::vector<uint32_t> deferred = draw_frames(c.frames, true, &untouched);
        EXPECT_TRUE(drawn == deferred) << c.name;
        EXPECT_EQ(untouched, !c.converted_on_the_way) << c.name;
    }
}

// One frame of a line-cache case: the mode, a change of the picture
// before it (the cache told), and lines of the changed picture drawn for
// another caller after it, while the frame's rows are still held.
struct CacheFrame {
    bool h40;
    int change;      // 0 none
    bool elsewhere;  // gvdp_render_scanline of every line after the frame
};

void change_picture(Scene &s, int change) {
    s.fill_plane(vtest::kPlaneA, Scene::name(1 + change % 2, change & 3));
    s.sprite(0, 128 + 20 + 3 * change, 2, 2, 0, Scene::name(2, 3, true), 128 + 50 - change);
    gvdp_line_cache_forget();
}

// The frame buffer after the frames: with `cached`, through the line cache
// with the rows held (resolved at the end); without, drawn and converted.
std::vector<uint32_t> cached_frames(const std::vector<CacheFrame> &frames, bool cached) {
    Scene s;
    busy_scene(s);
    std::fill(s_framebuf, s_framebuf + 512 * 480, 0xFF0000FFu);
    gvdp_line_cache_forget();
    gvdp_set_line_cache(cached ? 1 : 0);
    video_defer_conversion(cached ? 1 : 0);
    int changes = 0;
    for (const CacheFrame &f : frames) {
        s.v.regs[12] = f.h40 ? 0x81 : 0x00;
        if (f.change) change_picture(s, f.change);
        run_frame(&s_direct_pixels);
        if (f.elsewhere) {
            change_picture(s, 7 + changes++);
            uint8_t line[kLineMax + kLinePad];
            for (int l = 0; l < gvdp_output_height(&g_machine.vdp); l++)
                gvdp_render_scanline(&g_machine.vdp, l, line);
        }
    }
    framebuf_resolve();
    std::vector<uint32_t> out(s_framebuf, s_framebuf + 512 * 480);
    video_defer_conversion(0);
    gvdp_set_line_cache(0);
    return out;
}

TEST(LineSinks, RowsHeldWhereTheLineCacheKeepsThemGiveTheFrameAsDrawn) {
    struct Case {
        const char *name;
        std::vector<CacheFrame> frames;
    } cases[] = {
        {"kept lines, then the picture changes",
         {{true, 0, false}, {true, 0, false}, {true, 1, false}}},
        {"changed twice", {{true, 0, false}, {true, 2, false}, {true, 0, false}, {true, 3, false}}},
        // The narrower lines leave the held wider ones' right columns.
        {"wide then narrow", {{true, 0, false}, {true, 0, false}, {false, 0, false}}},
        {"narrow then wide", {{false, 0, false}, {false, 0, false}, {true, 1, false}}},
        // Lines drawn for another caller leave the held rows as they were.
        {"drawn elsewhere while held", {{true, 0, false}, {true, 0, true}}},
        {"drawn elsewhere, then the next frame",
         {{true, 0, false}, {true, 0, true}, {true, 0, false}}},
        // The next frame's lines come from what the other caller drew.
        {"drawn elsewhere before held", {{true, 0, true}, {true, 0, false}}},
    };
    for (const Case &c : cases) {
        const std::vector<uint32_t> drawn = cached_frames(c.frames, false);
        const std::vector<uint32_t> held = cached_frames(c.frames, true);
        EXPECT_TRUE(drawn == held) << c.name;
    }
}

TEST(LineSinks, DeferredLinesAreConvertedForTheHashAndWhenTurnedOff) {
    Scene s;
    busy_scene(s);
    video_defer_conversion(0);
    run_frame(&s_direct_pixels);
    s_screen_height = 224;
    const uint64_t drawn = framebuf_active_hash();
    std::fill(s_framebuf, s_framebuf + 512 * 480, 0u);
    video_defer_conversion(1);
    run_frame(&s_direct_pixels);
    EXPECT_EQ(s_framebuf[27 * 512 + 5], 0u);
    EXPECT_EQ(framebuf_active_hash(), drawn);
    std::fill(s_framebuf, s_framebuf + 512 * 480, 0u);
    run_frame(&s_direct_pixels);
    video_defer_conversion(0);
    EXPECT_EQ(framebuf_active_hash(), drawn);
    // Drawn as before once off.
    std::fill(s_framebuf, s_framebuf + 512 * 480, 0u);
    run_frame(&s_direct_pixels);
    EXPECT_NE(s_framebuf[27 * 512 + 5], 0u);
}

TEST(LineSinks, RefusedLinesChangeNothing) {
    std::vector<uint32_t> row(600, 0xFF123456);
    s_framebuf[479 * 512] = 7;
    own_scanline_sink(nullptr, 480, row.data(), 320);
    own_indexed_sink(nullptr, 480, reinterpret_cast<const uint8_t *>(row.data()), 320, s_cram_argb);
    EXPECT_EQ(s_framebuf[479 * 512], 7u);
    s_framebuf[10 * 512] = 9;
    s_screen_width = 320;
    own_scanline_sink(nullptr, 10, row.data(), 513);
    EXPECT_EQ(s_screen_width, 0);
    EXPECT_EQ(s_framebuf[10 * 512], 9u);
    EXPECT_FALSE(own_indexed_accepts(nullptr, 480, 320));
    EXPECT_FALSE(own_indexed_accepts(nullptr, 0, 0));
    EXPECT_FALSE(own_indexed_accepts(nullptr, 0, 513));
    EXPECT_TRUE(own_indexed_accepts(nullptr, 479, 512));
    own_scanline_sink(nullptr, 10, row.data(), 320);
    EXPECT_EQ(s_screen_width, 320);
    EXPECT_EQ(s_framebuf[10 * 512 + 319], 0xFF123456u);
    const VideoLineSink no_rows = {};  // takes the line and draws nothing
    video_output_line_ex(&no_rows, &g_machine, 10);
    EXPECT_EQ(s_screen_width, 320);
    EXPECT_EQ(s_framebuf[10 * 512 + 319], 0xFF123456u);
}

TEST(LineSinks, UnshownFrameEvaluatesSpritesOnly) {
    Scene s;
    for (int i = 0; i < 21; i++)
        s.sprite(i, 128, 1, 1, i + 1 < 21 ? i + 1 : 0, Scene::name(0), 128 + i);
    s.solid(0, 1);
    const uint64_t eval_before = g_gunit[g_gstage_bank][kGunitVdpEvalRows];
    s_framebuf[0] = 0x11;
    run_frame(nullptr);
    EXPECT_EQ(s.v.sprite_overflow, 1);
    EXPECT_EQ(s_framebuf[0], 0x11u);
    EXPECT_EQ(g_gunit[g_gstage_bank][kGunitVdpEvalRows] - eval_before, 224u);
}

TEST(LineSinks, RowProducerReceivesLayeredRows) {
    Scene s;
    busy_scene(s);
    static int rows_seen;
    static std::vector<uint8_t> composed;
    rows_seen = 0;
    RowProducer producer{[](void *, MachineState *, int) { return 3; },
                         [](void *, MachineState *, int line, int width, NativeRowGetter getter,
                            NativeRow *row, LayeredRow *layered) {
                             rows_seen++;
                             if (line == 25 && layered) {
                                 uint32_t *px = getter(row);
                                 own_scanline_sink(nullptr, line, px, width);
                                 composed.assign(row->indices, row->indices + row->width);
                             }
                         },
                         nullptr};
    const uint64_t before = g_gunit[g_gstage_bank][kGunitProducerRows];
    VideoLineSink sink = s_direct_pixels;
    sink.row_producer = &producer;
    run_frame(&sink);
    EXPECT_EQ(rows_seen, 224);
    EXPECT_EQ(g_gunit[g_gstage_bank][kGunitProducerRows] - before, 224u);
    // A layered row composes to exactly what the renderer draws.
    EXPECT_EQ(composed, s.render(25));
    // The shipped producer stays off while the hook record is empty.
    EXPECT_EQ(own_custom_row_enabled(nullptr, &g_machine, 0), 0);
}

TEST(LineSinks, LayeredRowPrivatePlanesAndRefusals) {
    Scene s;
    busy_scene(s);
    static LayeredRow row;
    gvdp_build_layered_row(&s.v, 30, &row);
    uint8_t out[kLineMax + kLinePad];
    ASSERT_EQ(gvdp_compose_layered_row(&row, out), 320);
    row.private_planes = 1;
    row.private_b[5] = 200;  // plane B is high priority here and wins
    row.private_a[6] = 201;  // plane A loses at x 6: unchanged
    row.private_palette[200 - 193] = 0xFF123456u;
    ASSERT_EQ(gvdp_compose_layered_row(&row, out), 320);
    EXPECT_EQ(out[5], 200);
    EXPECT_EQ(out[6], s.render(30)[6]);
    EXPECT_EQ(s_cram_argb[200], 0xFF123456u);
    row.out_width = 513;
    EXPECT_EQ(gvdp_compose_layered_row(&row, out), 0);
    row.out_width = 320;
    row.left_bar = 1;
    EXPECT_EQ(gvdp_compose_layered_row(&row, out), 0);
    row.left_bar = 0;
    // A row with the display off is composed too: its palette still lands.
    row.display_enabled = 0;
    row.private_palette[200 - 193] = 0xFF654321u;
    ASSERT_EQ(gvdp_compose_layered_row(&row, out), 320);
    EXPECT_EQ(out[100], row.backdrop);
    EXPECT_EQ(s_cram_argb[200], 0xFF654321u);
}

TEST(LineSinks, FrameHashIsFnv1aOverTheActivePicture) {
    s_screen_width = 2;
    s_screen_height = 2;
    s_framebuf[0] = 0x01020304;
    s_framebuf[1] = 0x05060708;
    s_framebuf[512] = 0x0A0B0C0D;
    s_framebuf[513] = 0xFFFFFFFF;
    s_framebuf[2] = 0x99;  // beyond the width: not hashed
    uint64_t h = 0xCBF29CE484222325ull;
    const uint8_t bytes[] = {4,    3,    2,    1,    8,    7,    6,    5,
                             0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    EXPECT_EQ(framebuf_active_hash(), h);
    s_framebuf[2] = 0x98;
    EXPECT_EQ(framebuf_active_hash(), h);
    s_screen_width = 320;
    s_screen_height = 224;
}

TEST(LineSinks, LogicalSizeFollowsThePicture) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window *win = SDL_CreateWindow("t", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer *ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(ren, nullptr) << SDL_GetError();
    struct Case {
        int w, h, mode;
        int lw, lh;
    } cases[] = {{256, 224, 0, 320, 224},
                 {320, 240, 0, 320, 240},
                 {320, 448, 0, 320, 224},
                 {320, 448, 1, 320, 448}};
    // The switch is read once, on the first call of the process.
    setenv("GENESIS_DISPLAY_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        s_screen_width = c.w;
        s_screen_height = c.h;
        g_video_config.interlace_display_mode = c.mode;
        update_render_logical_size(ren);
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(ren, &lw, &lh);
        EXPECT_EQ(lw, c.lw);
        EXPECT_EQ(lh, c.lh);
    }
    // One trace line per change of the active size: the fourth case keeps
    // 320 x 448 and only changes the logical height.
    const std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("GENESIS_DISPLAY_TRACE");
    const std::regex line(
        R"(\[display\] raw=(\d+)x(\d+) logical=(\d+)x(\d+) output=\d+x\d+ viewport=-?\d+,-?\d+,\d+,\d+ integer=0 minimum=\d+x\d+ hidpi=[01]\n)");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line);
         it != std::sregex_iterator(); ++it)
        seen.push_back((*it)[1].str() + "x" + (*it)[2].str() + " " + (*it)[3].str() + "x" +
                       (*it)[4].str());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"256x224 320x224", "320x240 320x240", "320x448 320x224"}))
        << trace;
    const uint64_t n = video_logical_size_updates();
    update_render_logical_size(ren);
    EXPECT_EQ(video_logical_size_updates(), n) << "nothing changed, nothing set";
    g_video_config.integer_scale = 1;
    update_render_logical_size(ren);
    EXPECT_EQ(video_logical_size_updates(), n + 1);
    int mw = 0, mh = 0;
    SDL_GetWindowMinimumSize(win, &mw, &mh);
    EXPECT_EQ(mw, 320);
    EXPECT_EQ(mh, 448);
    g_video_config.integer_scale = 0;
    g_video_config.interlace_display_mode = 0;
    s_screen_width = 320;
    s_screen_height = 224;
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(LineSinks, PreRasterClearsHookRecordAndWidescreenInputs) {
    static VideoHooks hooks{};
    s_video_frame.hooks = &hooks;
    s_video_frame.custom_width = 5;
    gvdp_set_widescreen(10, 400, 0, 0);
    g_video_config.ws_bars_black = 1;
    g_video_config.ws_bgdiag_on = 1;
    live_pre_raster(nullptr);
    EXPECT_EQ(s_video_frame.hooks, nullptr);
    EXPECT_EQ(s_video_frame.custom_width, 0);
    int extra, canvas, black, diag;
    gvdp_get_widescreen(&extra, &canvas, &black, &diag);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(canvas, 0);
    EXPECT_EQ(black, 1);
    EXPECT_EQ(diag, 1);
    g_video_config.ws_bgdiag_on = 0;
    widescreen_pre_raster(nullptr);
    gvdp_get_widescreen(&extra, &canvas, &black, &diag);
    EXPECT_EQ(diag, 0);
}
