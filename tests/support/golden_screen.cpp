/*
 * Renders the machine's current VDP state through the video layer into packed RGB and compares it
 * with a stored PNG, or writes that PNG when the environment asks. Drawing goes through the shared
 * frame buffer and palette, so each render overwrites the last.
 */
#include "tests/support/golden_screen.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/machine.h"
#include "video/framebuffer.h"
#include "video/gvdp_render.h"
#include "video/line_sinks.h"

namespace tvxq_test {

void use_console_picture() {
    gvdp_set_widescreen(0, 0, 0, 0);
    gvdp_set_unlimited_sprites(0);
}

std::vector<uint8_t> render_screen(int width, int height) {
    // The palette is loaded from all 64 CRAM entries before any line is drawn, since the lines are
    // drawn as finished pixels.
    for (int i = 0; i < 64; ++i) colour_cb(nullptr, i, g_machine.vdp.cram[i]);
    live_pre_raster(nullptr);
    for (int l = 0; l < height; ++l) video_output_line_ex(&s_direct_pixels, &g_machine, l);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are kFrameStride pixels apart in the frame buffer but exactly width apart in
            // the result.
            const uint32_t p = s_framebuf[y * kFrameStride + x];
            uint8_t *q = &rgb[(size_t(y) * width + x) * 3];
            q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
        }
    return rgb;
}

void expect_golden_png(const std::vector<uint8_t> &rgb, int width, int height,
                       const std::string &path) {
    ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
    const char *rebase = std::getenv("TVXQ_REBASELINE");
    // Unset, empty or starting with '0' means compare.
    if (rebase && *rebase && *rebase != '0') {
        ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) << path;
        GTEST_SKIP() << "rebaselined " << path;
    }
    int w = 0, h = 0, n = 0;
    unsigned char *img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr) << "missing picture " << path << " (run with TVXQ_REBASELINE=1)";
    const bool same_size = w == width && h == height;
    size_t bad = 0, first = 0;
    // The counter rises on each mismatch, but first is set just once: byte 967 gives pixel 322,
    // reported as 2,1 at width 320.
    if (same_size)
        for (size_t i = 0; i < rgb.size(); ++i)
            if (img[i] != rgb[i] && !bad++) first = i / 3;
    stbi_image_free(img);
    ASSERT_TRUE(same_size) << path << " is " << w << "x" << h << ", the screen " << width << "x"
                           << height;
    EXPECT_EQ(bad, 0u) << path << ": " << bad << " bytes differ, the first pixel at "
                       << first % width << "," << first / width;
}

}  // namespace tvxq_test
