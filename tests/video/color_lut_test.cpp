// Colour model: table values of every named screen profile, the profile
// selection and frame mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "video/color_lut.h"
#include "video/gvdp_render.h"

namespace {

uint32_t entry(const ColorLut &lut, int r, int g, int b) { return lut.entries[r + 8 * g + 64 * b]; }
uint32_t grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

}  // namespace

TEST(ColorLut, RawIsTheNormalDacAndMapsFramesUnchanged) {
    ColorLut lut;
    color_lut_build_into(&lut, kColorRaw);
    EXPECT_EQ(lut.identity, 1u);
    for (int i = 0; i < 512; i++) EXPECT_EQ(lut.entries[i], genesis_dac_colors[0][i]);
    // Any frame of DAC colours maps to itself.
    color_lut_build(kColorRaw);
    std::vector<uint32_t> src(512 * 2), dst(512 * 2, 0);
    for (int i = 0; i < 512; i++) src[i] = src[512 + i] = genesis_dac_colors[0][i];
    color_lut_map_frame(src.data(), dst.data(), 512, 2, 512);
    EXPECT_EQ(src, dst);
}

TEST(ColorLut, NamedProfilesBlackAndWhite) {
    struct Case {
        int profile;
        uint32_t black, white;
    } cases[] = {{kColorCrt, 25, 249},
                 {kColorTrinitron, 18, 255},
                 {kColorComposite, 39, 246},
                 {kColorLinear, 0, 255}};
    for (const Case &c : cases) {
        ColorLut lut;
        color_lut_build_into(&lut, c.profile);
        EXPECT_EQ(lut.identity, 0u);
        EXPECT_EQ(lut.entries[0], grey(c.black)) << c.profile;
        EXPECT_EQ(lut.entries[511], grey(c.white)) << c.profile;
        for (uint32_t e : lut.entries) EXPECT_EQ(e >> 24, 0xFFu);
    }
}

TEST(ColorLut, LinearSteps) {
    ColorLut lut;
    color_lut_build_into(&lut, kColorLinear);
    EXPECT_EQ(entry(lut, 1, 0, 0), 0xFF000000u | 31u << 16);
    EXPECT_EQ(entry(lut, 0, 7, 0), 0xFF000000u | 255u << 8);
    // Every step rises.
    for (int s = 1; s < 8; s++)
        EXPECT_GT(entry(lut, 0, 0, s) & 0xFF, entry(lut, 0, 0, s - 1) & 0xFF);
}

// Pure primaries and a grey step of each profile, worked out independently
// from the chromaticities, gamma, gain and black lift: a wrong matrix order,
// adaptation or transfer step moves at least one of these.
TEST(ColorLut, PrimariesAndGreyOfEachProfile) {
    struct Case {
        int profile;
        uint32_t red, green, blue, grey1;
    } cases[] = {{kColorCrt, 0xFFF32D19u, 0xFF44F619u, 0xFF262CFAu, 0xFF252525u},
                 {kColorTrinitron, 0xFFFF3015u, 0xFF12FA35u, 0xFF2229FBu, 0xFF212121u},
                 {kColorComposite, 0xFFEF3527u, 0xFF48F227u, 0xFF3034F7u, 0xFF323232u},
                 {kColorLinear, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF1F1F1Fu}};
    for (const Case &c : cases) {
        ColorLut lut;
        color_lut_build_into(&lut, c.profile);
        EXPECT_EQ(entry(lut, 7, 0, 0), c.red) << c.profile;
        EXPECT_EQ(entry(lut, 0, 7, 0), c.green) << c.profile;
        EXPECT_EQ(entry(lut, 0, 0, 7), c.blue) << c.profile;
        EXPECT_EQ(entry(lut, 1, 1, 1), c.grey1) << c.profile;
    }
}

TEST(ColorLut, CrtPrimariesMixChannels) {
    ColorLut lut;
    color_lut_build_into(&lut, kColorCrt);
    // Pure red of the profile's wider primaries is not pure red in sRGB: the
    // other channels lift above the black level or stay there, red dominates.
    const uint32_t red = entry(lut, 7, 0, 0);
    EXPECT_GT((red >> 16) & 0xFF, (red >> 8) & 0xFF);
    EXPECT_GT((red >> 16) & 0xFF, red & 0xFF);
    EXPECT_GE((red >> 8) & 0xFF, 25u);
}

TEST(ColorLut, MappingSnapsToNearestNormalStep) {
    ColorLut lut;
    color_lut_build_into(&lut, kColorCrt);
    // Highlight level 228 maps as step 6 (206) would; shadow level 27 as step 1.
    EXPECT_EQ(color_lut_map_pixel(&lut, 0x00E40000u), entry(lut, 6, 0, 0));
    EXPECT_EQ(color_lut_map_pixel(&lut, 0xFF00001Bu), entry(lut, 0, 0, 1));
    // A shadowed colour gets the profile colour of its nearest normal step.
    const uint32_t shadow =
        genesis_dac_colors[1][7 + 8 * 7 + 64 * 7];  // 130 per channel: step 3 (119)
    EXPECT_EQ(color_lut_map_pixel(&lut, shadow), entry(lut, 3, 3, 3));
    uint32_t row[3] = {0xFF000000u, 0xFFFFFFFFu, 0x12345678u}, out[3];
    present_color_row(&lut, row, out, 3);
    EXPECT_EQ(out[0], lut.entries[0]);
    EXPECT_EQ(out[1], lut.entries[511]);
}

TEST(ColorLut, SelectionByScreenName) {
    struct Case {
        const char *value;
        int profile;
        bool message;
    } cases[] = {{nullptr, kColorRaw, false},
                 {"", kColorRaw, false},
                 {"raw", kColorRaw, false},
                 {"crt", kColorCrt, true},
                 {"CRT", kColorRaw, false},
                 {"trinitron", kColorTrinitron, true},
                 {"composite", kColorComposite, true},
                 {"linear", kColorLinear, true},
                 {"vivid", kColorRaw, false}};
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(color_lut_select(c.value), c.profile);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s_color_lut_on, c.profile != kColorRaw);
        if (c.message)
            EXPECT_EQ(
                err, std::string("[VIDEO-SCREEN] present-time color model '") + c.value +
                         "' ENABLED (present-only; raw VDP output unchanged + still the oracle)\n");
        else EXPECT_EQ(err, "");
    }
    color_lut_select(nullptr);
}

TEST(ColorLut, MatrixHelpers) {
    double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4}, inv[9], id[9];
    mat_inverse(inv, m);
    mat_mul(id, m, inv);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(id[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12);
    // sRGB RGB-to-XYZ: white (1,1,1) maps to D65 with Y = 1.
    double srgb[9];
    rgb_to_xyz(srgb, 0);
    EXPECT_NEAR(srgb[3] + srgb[4] + srgb[5], 1.0, 1e-12);
    EXPECT_NEAR(srgb[0] + srgb[1] + srgb[2], 0.3127 / 0.329, 1e-12);
    EXPECT_NEAR(srgb[0], 0.4124, 1e-3);
}
