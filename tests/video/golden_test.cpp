// Golden pictures: synthetic VDP scenes rendered to the frame buffer and
// compared with PNG baselines a person can look at. TVXQ_REBASELINE=1
// rewrites the baselines instead of comparing.
#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/video/vdp_scene.h"
#include "video/line_sinks.h"

using vtest::Scene;

namespace {

// An arrow pointing right, 16 x 16 pixels over four cells (sprite order:
// column-major), colour 1 outline, 2 fill.
void arrow(Scene &s, int first_pattern) {
    static const char *const kArt[16] = {
        "................", "......1.........", "......11........", "......121.......",
        "......1221......", "111111122221....", "122222222221....", "1222222222221...",
        "1222222222221...", "122222222221....", "111111122221....", "......1221......",
        "......121.......", "......11........", "......1.........", "................"};
    for (int cx = 0; cx < 2; cx++)
        for (int cy = 0; cy < 2; cy++) {
            uint32_t rows[8];
            for (int r = 0; r < 8; r++) {
                uint32_t bits = 0;
                for (int k = 0; k < 8; k++) {
                    char ch = kArt[cy * 8 + r][cx * 8 + k];
                    bits = bits << 4 | uint32_t(ch == '.' ? 0 : ch - '0');
                }
                rows[r] = bits;
            }
            s.pattern_rows(first_pattern + cx * 2 + cy, rows);
        }
}

void build(Scene &s, bool shadow_highlight) {
    // Palettes: 0 greys, 1 blues, 2 greens, 3 reds (colours 14/15 are the
    // operators in shadow/highlight mode).
    for (int p = 0; p < 4; p++)
        for (int c = 0; c < 16; c++) {
            int l = c / 2;
            uint16_t w = p == 0   ? uint16_t(l << 9 | l << 5 | l << 1)
                         : p == 1 ? uint16_t(7 << 9 | l << 5 | (l / 2) << 1)
                         : p == 2 ? uint16_t((l / 2) << 9 | 7 << 5 | (l / 2) << 1)
                                  : uint16_t((l / 2) << 9 | (l / 2) << 5 | 7 << 1);
            s.cram(p * 16 + c, w);
        }
    s.cram(0, 0x0420);  // backdrop: dark blue-green
    uint32_t checker[8], stripes[8], frame[8];
    for (int r = 0; r < 8; r++) {
        checker[r] = (r < 4) ? 0x66667777u : 0x77776666u;
        stripes[r] = 0x99000000u >> (r * 4) | (r ? 0x99000000u << (32 - r * 4) : 0u);
        frame[r] = (r == 0 || r == 7) ? 0xBBBBBBBBu : 0xB000000Bu;
    }
    s.pattern_rows(1, checker);
    s.pattern_rows(2, stripes);
    s.pattern_rows(3, frame);
    arrow(s, 8);
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 64; c++) {
            s.cell(vtest::kPlaneB, 64, c, r, Scene::name(1, 2));
            // Plane A: a band of high-priority stripes and a low-priority frame.
            if ((c + r) % 9 < 2) s.cell(vtest::kPlaneA, 64, c, r, Scene::name(2, 1, true));
            else if (r % 6 == 3 && c % 5 == 0) s.cell(vtest::kPlaneA, 64, c, r, Scene::name(3, 0));
        }
    // Window: the top two rows, a grey frame strip.
    s.v.regs[18] = 0x02;
    for (int c = 0; c < 64; c++)
        for (int r = 0; r < 2; r++) s.cell(vtest::kWindow, 64, c, r, Scene::name(3, 0, true));
    // Plane B scrolled per line in a wave, plane A by a constant.
    s.v.regs[11] = 0x03;
    for (int l = 0; l < 224; l++) s.hscroll(l, uint16_t(-20 & 0x3FF), uint16_t((l / 4) % 8));
    s.v.vsram[0] = 4;
    // Sprites: 24 arrows with flips and palettes, some high priority, plus
    // operator blocks in shadow/highlight mode.
    for (int i = 0; i < 24; i++) {
        const int x = 20 + (i % 8) * 36, y = 40 + (i / 8) * 56;
        s.sprite(i, y + 128, 2, 2, i + 1, Scene::name(8, 1 + i % 3, i % 2, i & 2, i & 4), x + 128);
    }
    for (int p = 0; p < 8; p++) {
        s.solid(20 + p, 15);
        s.solid(28 + p, 14);
    }
    s.sprite(24, 128 + 176, 4, 2, 25, Scene::name(20, 3, true), 128 + 40);  // shadow operator block
    s.sprite(25, 128 + 176, 4, 2, 0, Scene::name(28, 3, true),
             128 + 200);  // highlight operator block
    if (shadow_highlight) s.v.regs[12] |= 0x08;
}

void golden(const char *name, bool shadow_highlight) {
    Scene s;
    build(s, shadow_highlight);
    live_pre_raster(nullptr);
    for (int l = 0; l < 224; l++) video_output_line_ex(&s_direct_pixels, &g_machine, l);
    std::vector<uint8_t> rgb(320 * 224 * 3);
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t p = s_framebuf[y * 512 + x];
            uint8_t *q = &rgb[(y * 320 + x) * 3];
            q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
        }
    const std::string path = std::string(TVXQ_VIDEO_BASELINES) + "/" + name + ".png";
    const char *rebase = getenv("TVXQ_REBASELINE");
    if (rebase && *rebase && *rebase != '0') {
        ASSERT_TRUE(stbi_write_png(path.c_str(), 320, 224, 3, rgb.data(), 320 * 3)) << path;
        GTEST_SKIP() << "rebaselined " << path;
    }
    int w = 0, h = 0, n = 0;
    unsigned char *img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr) << "missing baseline " << path << " (run with TVXQ_REBASELINE=1)";
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 224);
    size_t bad = 0, first = 0;
    for (size_t i = 0; i < rgb.size(); i++)
        if (img[i] != rgb[i] && !bad++) first = i / 3;
    stbi_image_free(img);
    EXPECT_EQ(bad, 0u) << name << ": first difference at " << first % 320 << "," << first / 320;
}

}  // namespace

TEST(GoldenPicture, PlanesWindowAndSprites) { golden("planes_window_sprites", false); }
TEST(GoldenPicture, ShadowHighlight) { golden("shadow_highlight", true); }
