// HD span capture: spans, merging, palettes, publishing, abandoning, the
// caches and the frame-claim protocol under two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/video/vdp_scene.h"
#include "video/hd_capture.h"
#include "video/hd_gpu.h"
#include "video/line_sinks.h"

using vtest::Scene;

namespace {

class HdCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gvdp_hd_alloc());
        gvdp_hd_reset();
        live_pre_raster(nullptr);
    }
    void TearDown() override {
        gvdp_hd_reset();
        gvdp_hd_free();
    }
    // One frame through the indexed sink (records palettes).
    static void frame(Scene &s, bool indexed = true) {
        const int lines = gvdp_output_height(&s.v);
        static const VideoLineSink kArgbOnly = {nullptr, own_scanline_sink, nullptr, nullptr,
                                                nullptr};
        for (int line = 0; line < lines; line++)
            video_output_line_ex(indexed ? &s_direct_pixels : &kArgbOnly, &g_machine, line);
    }
    static const uint32_t *lr(const uint32_t *f, int line) {
        return f + kHdLineRecords + line * kHdLineRecordWords;
    }
    static const uint32_t *span(const uint32_t *f, uint32_t i) { return f + kHdSpans + i * 4; }
    // The published capture alone, redrawn by the CPU renderer, must give
    // the frame buffer pixel for pixel.
    static void expect_capture_redraws_framebuffer(int round) {
        std::vector<uint32_t> out(512 * 480);
        uint32_t *f = gvdp_hd_acquire();
        ASSERT_NE(f, nullptr) << round;
        ASSERT_TRUE(hd_frame_render_cpu(f, nullptr, out.data(), 512));
        const int lines = int(f[kHdExpectedLines]), width = int(f[kHdWidth]);
        for (int y = 0; y < lines; y++)
            for (int x = 0; x < width; x++)
                ASSERT_EQ(out[size_t(y) * 512 + x], s_framebuf[y * 512 + x])
                    << "round " << round << " at " << x << "," << y;
        gvdp_hd_release(f);
    }
};

void scrolled_scene(Scene &s) {
    s.ramp(1, 1);
    s.ramp(2, 3);
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 64; c++)
            s.cell(vtest::kPlaneA, 64, c, r, Scene::name(1 + ((c + r) & 1), 1));
    s.fill_plane(vtest::kPlaneB, Scene::name(2, 2, true));
    s.hscroll(0, 4, 0);
}

}  // namespace

TEST_F(HdCapture, FramePublishesWithLineRecordsAndMergedSpans) {
    Scene s;
    scrolled_scene(s);
    s.solid(3, 5);
    s.solid(4, 5);  // second sprite column: the same row, the same pattern id
    s.sprite(0, 128 + 10, 2, 1, 0, Scene::name(3, 3, true), 128 + 21);
    frame(s);
    ASSERT_EQ(s_published, 0);
    uint32_t *f = gvdp_hd_acquire();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[kHdValid], 1u);
    EXPECT_EQ(f[kHdWidth], 320u);
    EXPECT_EQ(f[kHdExpectedLines], 224u);
    EXPECT_EQ(f[kHdStoredLines], 224u);
    EXPECT_EQ(f[kHdPaletteLines], 224u);
    EXPECT_GE(hd_frame_serial(f), 1u);
    EXPECT_EQ(f[kHdNewPaletteCount], 1u);  // every line has the same palette
    EXPECT_EQ(f[kHdNewPatternCount], 3u);  // two ramps and the sprite row
    const uint32_t *l10 = lr(f, 10);
    EXPECT_EQ(l10[kHdLrWidth], 320u);
    EXPECT_EQ(l10[kHdLrRendered], 320u);
    EXPECT_EQ(l10[kHdLrDisplay], 1u);
    EXPECT_EQ(l10[kHdLrOpBase], 640u);
    EXPECT_EQ(l10[kHdLrPlaneMask], 511u);
    // Plane A scrolled by 4: a 4-pixel piece, then 8-pixel spans merged across
    // the 16-pixel span boundaries, then the last 4 pixels.
    ASSERT_EQ(l10[kHdLrACount], 41u);
    const uint32_t *a0 = span(f, l10[kHdLrAFirst]);
    EXPECT_EQ(a0[0], 0u);
    EXPECT_EQ(a0[2] & 0xFF, 4u);
    EXPECT_EQ((a0[2] >> 8) & 0xFF, 4u);
    for (uint32_t i = 1; i < 40; i++) {
        const uint32_t *sp = span(f, l10[kHdLrAFirst] + i);
        EXPECT_EQ(sp[0], 4 + 8 * (i - 1));
        EXPECT_EQ(sp[2] & 0xFF, 8u) << i;
        EXPECT_EQ(sp[3] & 0xFF, 16u);           // palette 1
        EXPECT_EQ((sp[3] >> 16) & 0xFF, 255u);  // plane spans: full mask
    }
    // Plane B unscrolled: 40 spans of 8 with the priority bit.
    ASSERT_EQ(l10[kHdLrBCount], 40u);
    EXPECT_EQ((span(f, l10[kHdLrBFirst])[3] >> 8) & 1, 1u);
    // Sprite: two cells from x = 21, opaque mask full.
    ASSERT_EQ(l10[kHdLrSCount], 2u);
    const uint32_t *s0 = span(f, l10[kHdLrSFirst]);
    EXPECT_EQ(s0[0], 21u);
    EXPECT_EQ(s0[3] & 0x1FF, 48u | 256u);
    EXPECT_EQ((s0[3] >> 16) & 0xFF, 255u);
    EXPECT_EQ(lr(f, 17)[kHdLrSCount], 2u);
    EXPECT_EQ(lr(f, 18)[kHdLrSCount], 0u);
    // The palette table holds s_cram_argb.
    const uint32_t pid = l10[kHdLrPaletteId];
    EXPECT_EQ(f[kHdPaletteTable + pid * 256 + 17], s_cram_argb[17]);
    // The pattern table holds the rows by id.
    const uint32_t *b0 = span(f, l10[kHdLrBFirst]);
    EXPECT_EQ(f[kHdPatternTable + b0[1]], 0x3456789Au);
    gvdp_hd_release(f);
    EXPECT_EQ(f[kHdState], 0u);
}

TEST_F(HdCapture, SpritesSortedByXWithOpacityMaskAndOperators) {
    Scene s;
    s.v.regs[12] = 0x89;  // shadow/highlight
    uint32_t rows[8];
    for (auto &r : rows) r = 0x10E0F001u;  // colour 1, 0, 14, 0, 15, 0, 0, 1
    s.pattern_rows(4, rows);
    s.sprite(0, 128, 1, 1, 1, Scene::name(4, 3, true), 128 + 100);
    s.sprite(1, 128, 1, 1, 0, Scene::name(4, 1), 128 + 30);
    frame(s);
    uint32_t *f = gvdp_hd_acquire();
    ASSERT_NE(f, nullptr);
    const uint32_t *l0 = lr(f, 0);
    ASSERT_EQ(l0[kHdLrSCount], 2u);
    const uint32_t *first = span(f, l0[kHdLrSFirst]), *second = span(f, l0[kHdLrSFirst] + 1);
    EXPECT_EQ(first[0], 30u);
    EXPECT_EQ((first[3] >> 16) & 0xFF,
              0x01u | 0x04u | 0x10u | 0x80u);  // palette 1: 14 and 15 are colours
    EXPECT_EQ(second[0], 100u);
    EXPECT_EQ((second[3] >> 16) & 0xFF, 0x01u | 0x80u);  // palette 3: 14 and 15 are operators
    // Operators of sprite 0 at x 102 (highlight) and 104 (shadow), priority set.
    const uint32_t w12 = f[kHdOperators + l0[kHdLrOpBase] + 12];  // x 96-103
    const uint32_t w13 = f[kHdOperators + l0[kHdLrOpBase] + 13];  // x 104-111
    EXPECT_EQ(w12, (1u << 6) << 8 | (1u << 6) << 16);
    EXPECT_EQ(w13, 1u | 1u << 16);
    EXPECT_EQ(f[kHdOperators + l0[kHdLrOpBase] + 3], 0u);  // sprite 1's 14 and 15 are colours
    gvdp_hd_release(f);
}

TEST_F(HdCapture, DisplayOffFrameStillPublishes) {
    Scene s;
    scrolled_scene(s);
    s.v.regs[1] = 0x04;
    s.v.regs[7] = 0x2A;
    frame(s);
    uint32_t *f = gvdp_hd_acquire();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[kHdSpanTotal], 0u);
    EXPECT_EQ(lr(f, 100)[kHdLrBackdrop], 0x2Au);
    EXPECT_EQ(lr(f, 100)[kHdLrDisplay], 0u);
    EXPECT_EQ(f[kHdPaletteLines], 224u);
    gvdp_hd_release(f);
}

TEST_F(HdCapture, ArgbSinkFrameIsNeverPublished) {
    Scene s;
    scrolled_scene(s);
    frame(s, false);
    EXPECT_EQ(s_published, -1);
    EXPECT_EQ(gvdp_hd_acquire(), nullptr);
}

TEST_F(HdCapture, TooManySpansOnALineAbandonsTheFrame) {
    Scene s;
    frame(s);
    ASSERT_EQ(s_published, 0);
    gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
    ASSERT_TRUE(g_gvdp_hd_capture_active);
    // Alternating rows keep the spans from merging.
    for (int i = 0; i < 584; i++)
        gvdp_hd_emit(0, i % 312, 1, 0x11111111u * uint32_t(1 + (i & 1)), 0, 0, 0, 0, 255);
    EXPECT_TRUE(g_gvdp_hd_capture_active);
    gvdp_hd_emit(0, 1, 1, 0x55555555u, 0, 0, 0, 0, 255);
    EXPECT_FALSE(g_gvdp_hd_capture_active);
    EXPECT_EQ(s_published, -1);
    gvdp_hd_end_row();
    EXPECT_EQ(gvdp_hd_acquire(), nullptr);
}

TEST_F(HdCapture, BadSpansAndLinesAbandon) {
    Scene s;
    struct Emit {
        const char *what;
        int x, count, first;
    } emits[] = {{"count 9", 0, 9, 0},
                 {"first + count > 8", 0, 4, 5},
                 {"past width", 318, 4, 0},
                 {"x = width", 320, 1, 0}};
    for (const Emit &e : emits) {
        gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
        ASSERT_TRUE(g_gvdp_hd_capture_active) << e.what;
        gvdp_hd_emit(0, e.x, e.count, 1, e.first, 0, 0, 0, 255);
        EXPECT_FALSE(g_gvdp_hd_capture_active) << e.what;
        gvdp_hd_end_row();
    }
    // A line of another width abandons the frame.
    gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
    gvdp_hd_end_row();
    gvdp_hd_begin_row(&s.v, 1, 256, 0, 256, 0, 0, 1, 0);
    EXPECT_FALSE(g_gvdp_hd_capture_active);
    gvdp_hd_begin_row(&s.v, 2, 320, 0, 320, 0, 0, 1, 0);
    EXPECT_FALSE(g_gvdp_hd_capture_active) << "an invalid frame captures no further line";
    // A mask of 0 is ignored.
    gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
    gvdp_hd_emit(2, 0, 9, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(g_gvdp_hd_capture_active);
    gvdp_hd_end_row();
}

TEST_F(HdCapture, PalettesDeduplicateAndOneColourMakesANewId) {
    Scene s;
    frame(s);
    uint32_t *f = gvdp_hd_acquire();
    ASSERT_NE(f, nullptr);
    const uint32_t first_id = lr(f, 0)[kHdLrPaletteId];
    const uint64_t first_serial = hd_frame_serial(f);
    gvdp_hd_release(f);
    // Next frame: the second half of the lines sees one changed colour.
    const int lines = 224;
    for (int line = 0; line < lines; line++) {
        if (line == 112) s.cram(3, uint16_t(s.v.cram[3] ^ 0x0002));
        video_output_line_ex(&s_direct_pixels, &g_machine, line);
    }
    f = gvdp_hd_acquire();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(hd_frame_serial(f), first_serial + 1);
    EXPECT_EQ(f[kHdNewPaletteCount], 2u);
    EXPECT_EQ(lr(f, 0)[kHdLrPaletteId], first_id);
    EXPECT_NE(lr(f, 112)[kHdLrPaletteId], first_id);
    EXPECT_EQ(lr(f, 113)[kHdLrPaletteId], lr(f, 112)[kHdLrPaletteId]);
    gvdp_hd_release(f);
}

TEST_F(HdCapture, HeldFramesBlockTheClaim) {
    Scene s;
    frame(s);  // frame 0 published
    uint32_t *held0 = gvdp_hd_acquire();
    ASSERT_NE(held0, nullptr);
    frame(s);  // frame 1 published
    uint32_t *held1 = gvdp_hd_acquire();
    ASSERT_NE(held1, nullptr);
    EXPECT_NE(held0, held1);
    frame(s);  // frame 2 published; 0 and 1 held
    ASSERT_EQ(s_published, 2);
    frame(s);  // nothing claimable
    EXPECT_EQ(s_published, -1);
    EXPECT_EQ(gvdp_hd_acquire(), nullptr);
    gvdp_hd_release(held0);
    gvdp_hd_release(held1);
    gvdp_hd_release(held1);  // a second release leaves the count at 0
    EXPECT_EQ(held1[kHdState], 0u);
    gvdp_hd_release(nullptr);
    gvdp_hd_release(held1 + 5);  // names no frame
    frame(s);
    EXPECT_GE(s_published, 0);
}

TEST_F(HdCapture, ResetDropsTheFrameUnderConstruction) {
    Scene s;
    frame(s);
    gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
    gvdp_hd_reset();
    EXPECT_EQ(s_published, -1);
    EXPECT_FALSE(g_gvdp_hd_capture_active);
    for (int i = 0; i < 3; i++) EXPECT_EQ(s_frames[size_t(i) * kHdFrameWords + kHdState], 0u);
    // Another VDP block's lines do not join a frame it did not begin.
    GvdpState other{};
    memcpy(&other, &s.v, sizeof other);
    gvdp_hd_begin_row(&s.v, 0, 320, 0, 320, 0, 0, 1, 0);
    gvdp_hd_end_row();
    gvdp_hd_begin_row(&other, 1, 320, 0, 320, 0, 0, 1, 0);
    EXPECT_FALSE(g_gvdp_hd_capture_active);
    gvdp_hd_begin_row(&s.v, 1, 320, 0, 320, 0, 0, 1, 0);
    EXPECT_TRUE(g_gvdp_hd_capture_active);
    gvdp_hd_end_row();
}

TEST_F(HdCapture, PostRowHookThatPaintsAbandonsTheFrame) {
    Scene s;
    static VideoHooks hooks{};
    hooks.post_row = [](MachineState *, int line, uint32_t *row, int) {
        if (line == 50) row[3] ^= 1;
    };
    g_video_config.hd_requested = 1;
    const int lines = 224;
    for (int line = 0; line < lines; line++) {
        s_video_frame.hooks = &hooks;
        video_output_line_ex(&s_direct_pixels, &g_machine, line);
    }
    s_video_frame.hooks = nullptr;
    g_video_config.hd_requested = 0;
    EXPECT_EQ(s_published, -1);
}

// The capture alone redraws the native picture exactly: every span, pattern,
// palette and operator word the CPU renderer used is in the frame.
TEST_F(HdCapture, CaptureReproducesTheNativePicture) {
    std::mt19937 rng(4);
    for (int round = 0; round < 12; round++) {
        Scene s;
        vtest::randomize_scene(s, rng, round & 1, round % 4 == 3);
        frame(s);
        ASSERT_NO_FATAL_FAILURE(expect_capture_redraws_framebuffer(round));
    }
}

// Extra columns, a canvas with bars of either fill and the plane-B wrap
// marker: the redraw from the capture must still give the frame buffer.
TEST_F(HdCapture, CaptureReproducesTheWidescreenPicture) {
    std::mt19937 rng(5);
    for (int round = 0; round < 16; round++) {
        Scene s(round & 1);
        vtest::randomize_scene(s, rng, round & 2, round % 8 == 7);
        gvdp_set_widescreen(int(rng() % 130), 330 + int(rng() % 190), round & 4, 1);
        frame(s);
        ASSERT_NO_FATAL_FAILURE(expect_capture_redraws_framebuffer(round));
    }
    gvdp_set_widescreen(0, 0, 0, 0);
}

TEST(HdCache, InternEvictsAndRehashes) {
    HdCache c;
    ASSERT_TRUE(hd_cache_init(&c, 4, 8, 1));
    int is_new = 0;
    c.current_serial = 1;
    uint32_t ids[4];
    for (uint32_t k = 0; k < 4; k++) {
        ids[k] = uint32_t(cache_intern(&c, 100 + k, &k, &is_new));
        EXPECT_EQ(is_new, 1);
    }
    // Hit within the frame: not new.
    uint32_t k1 = 1;
    EXPECT_EQ(cache_intern(&c, 101, &k1, &is_new), int(ids[1]));
    EXPECT_EQ(is_new, 0);
    // Same key with different data is a different entry; the cache is full
    // of entries used by this frame.
    uint32_t other = 99;
    EXPECT_EQ(cache_intern(&c, 101, &other, &is_new), -1);
    // Next frame: a hit is new again, a miss evicts by the clock hand.
    c.current_serial = 2;
    EXPECT_EQ(cache_intern(&c, 101, &k1, &is_new), int(ids[1]));
    EXPECT_EQ(is_new, 1);
    uint32_t v = 7;
    const int victim = cache_intern(&c, 500, &v, &is_new);
    ASSERT_GE(victim, 0);
    EXPECT_NE(victim, int(ids[1]));
    EXPECT_EQ(c.deleted, 1u);
    EXPECT_EQ(c.data[victim], 7u);
    // Evict until a quarter of the slots are deleted, then rehash clears them.
    uint32_t w = 8;
    cache_intern(&c, 501, &w, &is_new);
    EXPECT_GE(c.deleted, 1u);
    c.deleted = 2;
    cache_rehash(&c);
    EXPECT_EQ(c.deleted, 0u);
    EXPECT_EQ(cache_intern(&c, 500, &v, &is_new), victim);
    EXPECT_EQ(is_new, 0);
    hd_cache_free(&c);
    HdCache empty{};
    EXPECT_EQ(cache_intern(&empty, 1, &v, &is_new), -1);
}

// The builder on one thread, a reader on another: a held frame never changes
// under the reader and is never claimed while held.
TEST_F(HdCapture, ClaimProtocolUnderTwoThreads) {
    Scene s;
    scrolled_scene(s);
    std::atomic<bool> stop{false};
    std::atomic<int> held_frames{0}, bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            uint32_t *f = gvdp_hd_acquire();
            if (!f) continue;
            const uint64_t serial = hd_frame_serial(f);
            const uint32_t total = f[kHdSpanTotal];
            for (int spin = 0; spin < 2000; spin++) {
                if (hd_frame_serial(f) != serial || f[kHdSpanTotal] != total || f[kHdValid] != 1 ||
                    int32_t(std::atomic_ref<uint32_t>(f[kHdState]).load()) <= 0)
                    bad++;
            }
            held_frames++;
            gvdp_hd_release(f);
        }
    });
    for (int n = 0; n < 60; n++) {
        s.hscroll(0, uint16_t(n), uint16_t(3 * n));
        frame(s);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(held_frames.load(), 0);
}
