// OpenGL HD renderer, run for real (Mesa's software renderer under Xvfb):
// captured frames drawn on the GPU must match the software picture. Skips
// when no display or GL 3 context can be had.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "tests/video/vdp_scene.h"
#include "video/color_lut.h"
#include "video/hd_capture.h"
#include "video/hd_gpu.h"
#include "video/line_sinks.h"

using vtest::Scene;

namespace {

// Each test builds a Scene and runs it line by line through the software sink, which fills
// s_framebuf and an HD capture of the same picture. The HD renderer then draws the held capture
// into an SDL target texture, which is read back and compared with s_framebuf. The frame buffer is
// overwritten by the next capture, so a test compares before it captures again. The fixture builds
// window, SDL renderer, streaming texture and HD renderer in that order, because each needs the
// one before it, and takes them down in reverse.
class HdGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char *display = getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        // The test runner selects SDL's dummy driver; this test needs X.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video: " << SDL_GetError();
        // SDL reads this hint when the renderer is created, so it has to be set first. It is only
        // a preference: SDL may still pick another driver, which is why the name is checked below.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("hd", 0, 0, 640, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (!window) GTEST_SKIP() << "window: " << SDL_GetError();
        // Target-texture support is required because read_back and the SDL drawing test make
        // textures the render target.
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 ||
            strcmp(info.name, "opengl") != 0)
            GTEST_SKIP() << "no opengl renderer";
        // glGetString needs a current GL context, which creating the SDL renderer has provided.
        // atoi stops at the first non-digit, so "4.5 (Compatibility Profile)" gives 4, while a
        // string starting with "OpenGL ES" gives 0 and skips the test.
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        if (!version || atoi(version) < 3)
            GTEST_SKIP() << "GL below 3.0: " << (version ? version : "?");
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    512, 480);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(gvdp_hd_alloc());
        gvdp_hd_reset();
        live_pre_raster(nullptr);
        // GoogleTest allows one stderr capture at a time, so this one is closed before the test
        // body starts its own.
        testing::internal::CaptureStderr();
        gpu = genesis_hd_gpu_create(renderer, texture);
        create_log = testing::internal::GetCapturedStderr();
        ASSERT_NE(gpu, nullptr) << create_log;
    }
    // GoogleTest runs this even when SetUp skipped or failed halfway, hence the null checks. The
    // HD renderer goes first because it uses the GL context that belongs to the SDL renderer.
    void TearDown() override {
        if (gpu) {
            testing::internal::CaptureStderr();
            genesis_hd_gpu_destroy(gpu);
            destroy_log = testing::internal::GetCapturedStderr();
        }
        gvdp_hd_free();
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Renders one frame of the scene through the indexed sink; returns the
    // held capture frame.
    uint32_t *capture(Scene &s) {
        const int lines = gvdp_output_height(&s.v);
        for (int line = 0; line < lines; line++)
            video_output_line_ex(&s_direct_pixels, &g_machine, line);
        s_screen_height = lines;
        // The caller owns the hold and must release it: two held frames plus a published one leave
        // the capture nothing to claim. The result is null when no frame was published.
        return gvdp_hd_acquire();
    }

    // Makes the texture the render target, since SDL reads pixels from the current target, and
    // afterwards points SDL back at the window. The texture must therefore have target access. Its
    // size is returned through w and h.
    std::vector<uint32_t> read_back(SDL_Texture *t, int *w, int *h) {
        SDL_QueryTexture(t, nullptr, nullptr, w, h);
        std::vector<uint32_t> px(size_t(*w) * size_t(*h));
        SDL_SetRenderTarget(renderer, t);
        EXPECT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), *w * 4), 0)
            << SDL_GetError();
        SDL_SetRenderTarget(renderer, nullptr);
        return px;
    }

    // Every target pixel equals the native frame-buffer pixel it covers.
    void expect_matches_native(SDL_Texture *t, int width, int lines,
                               const ColorLut *lut = nullptr) {
        int tw = 0, th = 0;
        auto px = read_back(t, &tw, &th);
        uint64_t bad = 0;
        int fx = -1, fy = -1;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                // Integer division maps each target pixel back to its source, whatever the scale.
                // For 320 x 224 drawn at 640 x 448, x 638 and 639 both give 319, and y 447 gives
                // 223. Rows of s_framebuf are 512 words apart even when the picture is narrower.
                uint32_t ref = s_framebuf[(y * lines / th) * 512 + x * width / tw];
                // s_framebuf holds colours before any profile, so the reference is mapped here to
                // match a target drawn with one.
                if (lut) ref = color_lut_map_pixel(lut, ref);
                if (px[size_t(y) * tw + x] != ref) {
                    // Runs only while bad is still 0, so the position reported is the first
                    // mismatch in row order.
                    if (!bad) fx = x, fy = y;
                    bad++;
                }
            }
        EXPECT_EQ(bad, 0u) << "first mismatch at " << fx << "," << fy;
    }

    // Null until created, which is how TearDown knows what there is to destroy.
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    HdGpu *gpu = nullptr;
    std::string create_log, destroy_log;
};

}  // namespace

TEST_F(HdGpuTest, CreationReportsTheBackend) {
    // Version and texture limit depend on the driver, so only the fixed text around them is
    // matched.
    EXPECT_NE(create_log.find("[HD_GPU] backend=opengl version="), std::string::npos) << create_log;
    EXPECT_NE(create_log.find(" max_texture="), std::string::npos);
    // A non-GL texture or renderer is refused.
    EXPECT_EQ(genesis_hd_gpu_create(renderer, nullptr), nullptr);
    EXPECT_EQ(genesis_hd_gpu_create(nullptr, texture), nullptr);
}

TEST_F(HdGpuTest, SyntheticFramesMatchTheSoftwarePicture) {
    // One generator with a fixed seed runs through all rounds: the scenes differ from each other
    // but repeat from run to run, so a failing round can be reproduced.
    std::mt19937 rng(9);
    for (int round = 0; round < 4; round++) {
        Scene s;
        vtest::randomize_scene(s, rng, round & 1);
        uint32_t *f = capture(s);
        ASSERT_NE(f, nullptr);
        const int width = int(f[kHdWidth]), lines = int(f[kHdExpectedLines]);
        SDL_Texture *t = genesis_hd_gpu_render(gpu, f, 2, nullptr);
        ASSERT_NE(t, nullptr) << "round " << round;
        expect_matches_native(t, width, lines);
        gvdp_hd_release(f);
    }
    // The count belongs to this HdGpu, which is new for each test, so 4 means that every round was
    // really drawn.
    EXPECT_EQ(genesis_hd_gpu_frames(gpu), 4u);
    EXPECT_FALSE(genesis_hd_gpu_fallen_back(gpu));
}

TEST_F(HdGpuTest, ColourProfileIsAppliedToThePalettes) {
    std::mt19937 rng(21);
    Scene s;
    vtest::randomize_scene(s, rng, true);  // shadowed and highlighted colours too
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    ColorLut crt;
    color_lut_build_into(&crt, kColorCrt);
    SDL_Texture *t = genesis_hd_gpu_render(gpu, f, 1, &crt);
    ASSERT_NE(t, nullptr);
    expect_matches_native(t, int(f[kHdWidth]), int(f[kHdExpectedLines]), &crt);
    // The raw table is the identity: drawn without mapping.
    ColorLut raw;
    color_lut_build_into(&raw, kColorRaw);
    // Same frame and scale as before, but another table. The renderer must not hand back its
    // earlier target: the count of 2 below and the unmapped comparison both depend on a second
    // draw.
    t = genesis_hd_gpu_render(gpu, f, 1, &raw);
    ASSERT_NE(t, nullptr);
    expect_matches_native(t, int(f[kHdWidth]), int(f[kHdExpectedLines]));
    EXPECT_EQ(genesis_hd_gpu_frames(gpu), 2u);
    gvdp_hd_release(f);
}

TEST_F(HdGpuTest, SameFrameTwiceDrawsOnce) {
    Scene s;
    s.ramp(1, 1);
    s.fill_plane(vtest::kPlaneA, Scene::name(1, 1));
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    SDL_Texture *a = genesis_hd_gpu_render(gpu, f, 3, nullptr);
    // Frame, scale and profile are unchanged, so the first target is returned and the frame count
    // stays at 1.
    SDL_Texture *b = genesis_hd_gpu_render(gpu, f, 3, nullptr);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(genesis_hd_gpu_frames(gpu), 1u);
    uint32_t w = 0, h = 0;
    genesis_hd_gpu_target_size(gpu, &w, &h);
    // 320 x 3 = 960 wide and 224 x 3 = 672 high.
    EXPECT_EQ(w, 960u);
    EXPECT_EQ(h, 672u);
    gvdp_hd_release(f);
}

TEST_F(HdGpuTest, RefusedFramesLeaveTheRendererUsable) {
    Scene s;
    s.ramp(1, 1);
    s.fill_plane(vtest::kPlaneA, Scene::name(1, 1));
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    // A private copy of the whole frame, so the hold can be released at once and the cases below
    // can damage it without touching the capture's own storage.
    std::vector<uint32_t> copy(f, f + kHdFrameWords);
    gvdp_hd_release(f);
    struct Case {
        const char *what;
        void (*corrupt)(uint32_t *);
    } cases[] = {
        {"palette value above 240",
         [](uint32_t *c) { c[kHdSpans + 3] = (c[kHdSpans + 3] & ~0xFFu) | 241u; }},
        {"palette id 1024",
         [](uint32_t *c) { c[kHdLineRecords + 5 * kHdLineRecordWords + kHdLrPaletteId] = 1024; }},
        {"invalid frame", [](uint32_t *c) { c[kHdValid] = 0; }},
        {"lines not all stored", [](uint32_t *c) { c[kHdStoredLines] -= 1; }},
        {"span past the width", [](uint32_t *c) { c[kHdSpans] = 319; }},
        {"operator base past the table",
         [](uint32_t *c) { c[kHdLineRecords + kHdLrOpBase] = 30700; }},
    };
    for (const Case &c : cases) {
        // Starts from the good copy each time, so only one defect is present per case. The serial
        // stays that of the good frame, which is why the good frame is drawn last: an earlier good
        // draw could be reused and hide a missing check.
        std::vector<uint32_t> bad = copy;
        c.corrupt(bad.data());
        EXPECT_EQ(genesis_hd_gpu_render(gpu, bad.data(), 2, nullptr), nullptr) << c.what;
    }
    // Scales 0 and 65 are both refused, as is a null frame.
    EXPECT_EQ(genesis_hd_gpu_render(gpu, copy.data(), 0, nullptr), nullptr);
    EXPECT_EQ(genesis_hd_gpu_render(gpu, copy.data(), 65, nullptr), nullptr);
    EXPECT_EQ(genesis_hd_gpu_render(gpu, nullptr, 2, nullptr), nullptr);
    // Refusing a frame concerns that frame only, unlike a context change, which disables the
    // renderer for good.
    EXPECT_FALSE(genesis_hd_gpu_fallen_back(gpu));
    SDL_Texture *t = genesis_hd_gpu_render(gpu, copy.data(), 2, nullptr);
    ASSERT_NE(t, nullptr);
    expect_matches_native(t, 320, 224);
}

TEST_F(HdGpuTest, OversizedTargetIsHalvedAndAdmittedReduced) {
    Scene s;
    s.ramp(1, 1);
    s.fill_plane(vtest::kPlaneB, Scene::name(1, 2));
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    // Stands in for a GPU with a small texture limit. At scale 8, 2560 x 1792 becomes 1280 x 896,
    // still too wide for 1024, then 640 x 448. At 4 bytes a pixel that is 1146880 bytes.
    genesis_hd_gpu_limit_texture_size(gpu, 1024);
    testing::internal::CaptureStderr();
    SDL_Texture *t = genesis_hd_gpu_render(gpu, f, 8, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(t, nullptr);
    // 2560 x 1792 halved twice to fit 1024.
    EXPECT_NE(log.find("[HD_GPU] target requested=2560x1792 allocated=640x448 scale=8 "
                       "bytes=1146880 admitted=reduced\n"),
              std::string::npos)
        << log;
    expect_matches_native(t, 320, 224);
    testing::internal::CaptureStderr();
    // Scale 2 asks for exactly 640 x 448, so the size and byte count are the same as before but
    // the request is now met in full.
    genesis_hd_gpu_render(gpu, f, 2, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "allocated=640x448 scale=2 bytes=1146880 admitted=full"),
              std::string::npos);
    gvdp_hd_release(f);
}

TEST_F(HdGpuTest, ContextChangeFallsBackForGood) {
    Scene s;
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    SDL_GLContext mine = SDL_GL_GetCurrentContext();
    SDL_GLContext other = SDL_GL_CreateContext(window);
    // GTEST_SKIP returns from the test, so the hold has to be released before it.
    if (!other) {
        gvdp_hd_release(f);
        GTEST_SKIP() << "second GL context: " << SDL_GetError();
    }
    SDL_GL_MakeCurrent(window, other);
    testing::internal::CaptureStderr();
    EXPECT_EQ(genesis_hd_gpu_render(gpu, f, 2, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[HD_GPU] context changed; native fallback\n");
    // Bringing the original context back must not revive the renderer: the next call still returns
    // null, and this time silently.
    SDL_GL_MakeCurrent(window, mine);
    testing::internal::CaptureStderr();
    EXPECT_EQ(genesis_hd_gpu_render(gpu, f, 2, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "one message only";
    EXPECT_TRUE(genesis_hd_gpu_fallen_back(gpu));
    SDL_GL_DeleteContext(other);
    // Leaves SDL's own context current for TearDown, which destroys the HD renderer and then the
    // SDL one.
    SDL_GL_MakeCurrent(window, mine);
    gvdp_hd_release(f);
}

TEST_F(HdGpuTest, VerificationModeCaptureAndTimings) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tvxq_hd_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string png = (dir / "hd.png").string(), csv = (dir / "t.csv").string();
    // These variables take effect at creation. They are set just before it and removed right
    // after, so no renderer created later picks them up.
    setenv("GENESIS_HD_VERIFY_AT", "2", 1);
    setenv("GENESIS_HD_CAPTURE", png.c_str(), 1);
    setenv("GENESIS_HD_TIMINGS", csv.c_str(), 1);
    testing::internal::CaptureStderr();
    HdGpu *v = genesis_hd_gpu_create(renderer, texture);
    testing::internal::GetCapturedStderr();
    unsetenv("GENESIS_HD_VERIFY_AT");
    unsetenv("GENESIS_HD_CAPTURE");
    unsetenv("GENESIS_HD_TIMINGS");
    ASSERT_NE(v, nullptr);
    std::mt19937 rng(5);
    Scene s;
    vtest::randomize_scene(s, rng, true);
    // The random scene may have chosen another size. Both registers are forced so that scale 2
    // gives the 640 x 448 expected below.
    s.v.regs[1] = 0x44;  // 224 lines
    s.v.regs[12] |= 1;   // 40 cells
    std::string logs;
    // Timer results arrive 8 frames late, so twelve frames are enough for at least one CSV row.
    for (int n = 0; n < 12; n++) {
        s.hscroll(0, uint16_t(n * 3), uint16_t(n));
        uint32_t *f = capture(s);
        ASSERT_NE(f, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_NE(genesis_hd_gpu_render(v, f, 2, nullptr), nullptr);
        logs += testing::internal::GetCapturedStderr();
        gvdp_hd_release(f);
    }
    EXPECT_NE(logs.find("[HD_VERIFY] frame=2 serial="), std::string::npos) << logs;
    EXPECT_NE(logs.find(" output=640x448 pixels=286720 mismatches=0 first=0,0 expected=00000000 "
                        "actual=00000000\n"),
              std::string::npos)
        << logs;
    // Verification covers the selected frame only, not the ones after it.
    EXPECT_EQ(logs.find("[HD_VERIFY] frame=3"), std::string::npos);
    // The read-back target as a PNG: signature and IHDR size.
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk. The width is big-endian at
    // offset 16: 640 is stored as 0, 0, 2, 128.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ((bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]), 640);
    // Only a whole decimal number selects a frame: a sign or a blank does not.
    for (const char *value : {"+1", " 1", "1 "}) {
        // A lenient parser such as atoi would read all three values as 1, so they show that the
        // whole string is checked.
        setenv("GENESIS_HD_VERIFY_AT", value, 1);
        testing::internal::CaptureStderr();
        HdGpu *other = genesis_hd_gpu_create(renderer, texture);
        unsetenv("GENESIS_HD_VERIFY_AT");
        ASSERT_NE(other, nullptr);
        uint32_t *f = capture(s);
        ASSERT_NE(f, nullptr);
        EXPECT_NE(genesis_hd_gpu_render(other, f, 1, nullptr), nullptr);
        gvdp_hd_release(f);
        genesis_hd_gpu_destroy(other);
        const std::string other_log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(other_log.find("[HD_VERIFY]"), std::string::npos)
            << "'" << value << "': " << other_log;
    }
    testing::internal::CaptureStderr();
    genesis_hd_gpu_destroy(v);
    const std::string summary = testing::internal::GetCapturedStderr();
    EXPECT_NE(summary.find("[HD_GPU] frames=12 upload_bytes="), std::string::npos) << summary;
    std::ifstream t(csv);
    std::string header;
    std::getline(t, header);
    EXPECT_EQ(header,
              "frame,scale,width,height,gpu_upload_ns,gpu_draw_ns,upload_bytes,cpu_prepare_ticks");
    // Without timer queries only the header is checked. The fixture's renderer is asked because v
    // is already destroyed; both use the same context.
    if (genesis_hd_gpu_has_timer_queries(gpu)) {
        std::string line;
        ASSERT_TRUE(bool(std::getline(t, line))) << "timer results read 8 frames later";
        EXPECT_NE(line.find(",2,640,448,"), std::string::npos) << line;
    }
    fs::remove_all(dir);
}

// The renderer shares SDL's GL context: after an HD draw, SDL's own drawing
// must behave as before (state restored).
TEST_F(HdGpuTest, SdlRenderingStillWorksAfterAnHdDraw) {
    std::mt19937 rng(13);
    Scene s;
    vtest::randomize_scene(s, rng, false);
    s.v.regs[1] = 0x44;
    s.v.regs[12] |= 1;
    uint32_t *f = capture(s);
    ASSERT_NE(f, nullptr);
    SDL_Texture *hd = genesis_hd_gpu_render(gpu, f, 2, nullptr);
    ASSERT_NE(hd, nullptr);
    gvdp_hd_release(f);
    int w = 0, h = 0;
    // Taken before SDL draws anything more, as the reference for the copy below.
    auto hd_pixels = read_back(hd, &w, &h);
    // Same size as the HD target, so the copy is one to one and no scaling can alter a pixel.
    SDL_Texture *copy =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    ASSERT_NE(copy, nullptr);
    SDL_SetRenderTarget(renderer, copy);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ASSERT_EQ(SDL_RenderCopy(renderer, hd, nullptr, nullptr), 0);
    SDL_Rect box{10, 10, 20, 20};
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderTarget(renderer, nullptr);
    // The streaming frame texture still updates and copies.
    std::vector<uint32_t> frame(512 * 480, 0xFF336699u);
    ASSERT_EQ(SDL_UpdateTexture(texture, nullptr, frame.data(), 512 * 4), 0);
    int cw = 0, ch = 0;
    auto copied = read_back(copy, &cw, &ch);
    uint64_t bad = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The box covers x and y from 10 to 29. Inside it the fill must be opaque magenta,
            // outside it the copied HD picture must be unchanged.
            const bool in_box = x >= 10 && x < 30 && y >= 10 && y < 30;
            const uint32_t want = in_box ? 0xFFFF00FFu : hd_pixels[size_t(y) * w + x];
            if (copied[size_t(y) * w + x] != want) bad++;
        }
    EXPECT_EQ(bad, 0u);
    SDL_DestroyTexture(copy);
}

// Bars of both fills, extra columns, the plane-B wrap marker and lines
// crowded with sprites up to their limits, at scales 1-3.
TEST_F(HdGpuTest, WidescreenAndCrowdedFramesMatchTheSoftwarePicture) {
    std::mt19937 rng(21);
    for (int round = 0; round < 12; round++) {
        Scene s(round & 1);
        vtest::randomize_scene(s, rng, round & 2, round % 4 == 3);
        const uint32_t sat = uint32_t(s.v.regs[5]) * 512u;
        for (uint32_t i = 0; i < 80; i++)
            if (rng() % 2)
                s.put16((sat + i * 8) & 0xFFFF,
                        uint16_t(((round % 4 == 3) ? 256 : 128) + rng() % 24));
        gvdp_set_widescreen(int(rng() % 130), 330 + int(rng() % 190), round & 4, round & 8);
        uint32_t *f = capture(s);
        ASSERT_NE(f, nullptr);
        const int width = int(f[kHdWidth]), lines = int(f[kHdExpectedLines]);
        s_screen_width = width;
        // Scales cycle 1, 2, 3 over the rounds.
        SDL_Texture *t = genesis_hd_gpu_render(gpu, f, 1 + round % 3, nullptr);
        ASSERT_NE(t, nullptr) << "round " << round;
        expect_matches_native(t, width, lines);
        gvdp_hd_release(f);
    }
    // The widescreen setting is global and outlives the Scene, so it is switched off for the tests
    // that follow.
    gvdp_set_widescreen(0, 0, 0, 0);
}
