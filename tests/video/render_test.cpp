// Scanline renderer: planes, window, scroll modes, sprites and their limits,
// priorities and shadow/highlight, interlace, packed versus scalar.
#include <gtest/gtest.h>

#include <random>

#include "tests/video/vdp_scene.h"
#include "video/gvdp_render.h"

using vtest::Scene;

namespace {

constexpr int kSolid1 = 1;   // pattern 1: all colour 1
constexpr int kSolid2 = 2;   // all colour 2
constexpr int kSolid14 = 3;  // all colour 14
constexpr int kSolid15 = 4;  // all colour 15
constexpr int kRamp = 5;     // pixel k = colour k + 1

void standard_patterns(Scene &s) {
    s.solid(kSolid1, 1);
    s.solid(kSolid2, 2);
    s.solid(kSolid14, 14);
    s.solid(kSolid15, 15);
    s.ramp(kRamp, 1);
}

// Sprite y / x fields for a sprite whose top-left is at screen (x, y).
int sy(int y) { return y + 128; }
int sx(int x) { return x + 128; }

}  // namespace

TEST(GvdpTables, DacLevelsAndInverse) {
    EXPECT_EQ(genesis_dac_colors[0][0], 0xFF000000u);
    EXPECT_EQ(genesis_dac_colors[0][511], 0xFFFFFFFFu);
    // 9-bit colour = B x 64 + G x 8 + R.
    EXPECT_EQ(genesis_dac_colors[0][1 + 8 * 2 + 64 * 3], 0xFF000000u | 49u << 16 | 87u << 8 | 119u);
    EXPECT_EQ(genesis_dac_colors[1][7], 0xFF000000u | 130u << 16);
    EXPECT_EQ(genesis_dac_colors[2][0], 0xFF828282u);
    struct Range {
        int lo, hi, step;
    } ranges[] = {{0, 24, 0},    {25, 68, 1},   {69, 103, 2},  {104, 132, 3},
                  {133, 160, 4}, {161, 190, 5}, {191, 230, 6}, {231, 255, 7}};
    for (const Range &r : ranges)
        for (int v = r.lo; v <= r.hi; v++) EXPECT_EQ(genesis_dac_inverse8[v], r.step) << v;
}

// The table must encode background < B low < A low < sprite low < B high <
// A high < sprite high, each layer only where opaque.
TEST(GvdpTables, LayerSelectFollowsPriorityOrder) {
    for (int i = 0; i < 64; i++) {
        const bool aop = i & 1, ahi = i & 2, bop = i & 4, bhi = i & 8, sop = i & 16, shi = i & 32;
        int layer = 0, by_prio = 0;
        if (sop && shi) layer = 3, by_prio = 1;
        else if (aop && ahi) layer = 2, by_prio = 1;
        else if (bop && bhi) layer = 1, by_prio = 1;
        else if (sop) layer = 3;
        else if (aop) layer = 2;
        else if (bop) layer = 1;
        EXPECT_EQ(s_layer_select[i], layer | (by_prio << 2)) << "index " << i;
    }
}

TEST(GvdpColour, CallbackFillsThreeIntensitiesAndIgnoresHighIndex) {
    Scene s;
    uint32_t before = s_cram_argb[192];
    colour_cb(nullptr, 5, 0x0E42);  // B=7, G=2, R=1
    const uint32_t c = 7 * 64 + 2 * 8 + 1;
    EXPECT_EQ(s_cram_argb[5], genesis_dac_colors[0][c]);
    EXPECT_EQ(s_cram_argb[69], genesis_dac_colors[1][c]);
    EXPECT_EQ(s_cram_argb[133], genesis_dac_colors[2][c]);
    colour_cb(nullptr, 64, 0x0EEE);
    colour_cb(nullptr, 200, 0x0EEE);
    EXPECT_EQ(s_cram_argb[64], genesis_dac_colors[1][0]);  // still the shadow of CRAM 0
    EXPECT_EQ(s_cram_argb[192], before);
    gvdp_colour_cache_init();
    EXPECT_EQ(s_cram_argb[192], 0xFF000000u);
    // Rebuild after a load: every CRAM word shows without another write.
    s.v.cram[9] = 0x0222;
    gvdp_colour_cache_rebuild_from(&s.v);
    EXPECT_EQ(s_cram_argb[9], genesis_dac_colors[0][1 * 64 + 1 * 8 + 1]);
}

TEST(GvdpGeometry, OutputHeightPerMode) {
    Scene s;
    struct Case {
        uint8_t r1, r12;
        int h;
    } cases[] = {{0x44, 0x81, 224},
                 {0x4C, 0x81, 240},
                 {0x44, 0x87, 448},
                 {0x4C, 0x87, 480},
                 {0x44, 0x83, 224}};
    for (const Case &c : cases) {
        s.v.regs[1] = c.r1;
        s.v.regs[12] = c.r12;
        EXPECT_EQ(gvdp_output_height(&s.v), c.h);
    }
    s.v.regs[12] = 0;
    EXPECT_EQ(s.render(0).size(), 256u);
    s.v.regs[12] = 0x81;
    EXPECT_EQ(s.render(0).size(), 320u);
}

TEST(GvdpRender, DisplayOffGivesBackdropAndKeepsStatusBits) {
    Scene s;
    standard_patterns(s);
    s.fill_plane(vtest::kPlaneA, Scene::name(kSolid1, 1));
    for (int i = 0; i < 30; i++)
        s.sprite(i, sy(0), 1, 1, i + 1 < 30 ? i + 1 : 0, Scene::name(kSolid2), sx(i * 8));
    s.v.regs[7] = 0x23;
    s.v.regs[1] = 0x04;
    s.v.sprite_overflow = 0;
    s.v.sprite_collision = 1;
    auto line = s.render(0);
    for (uint8_t p : line) ASSERT_EQ(p, 0x23);
    EXPECT_EQ(s.v.sprite_overflow, 0);
    EXPECT_EQ(s.v.sprite_collision, 1);
}

TEST(GvdpRender, PlanePriorityAndBackdrop) {
    Scene s;
    standard_patterns(s);
    s.v.regs[7] = 0x05;
    // Column 0: nothing; 1: B low; 2: A low over B low; 3: B high over A low;
    // 4: A high over B high; 5: A transparent high over B low.
    s.cell(vtest::kPlaneB, 64, 1, 0, Scene::name(kSolid1, 1));
    s.cell(vtest::kPlaneB, 64, 2, 0, Scene::name(kSolid1, 1));
    s.cell(vtest::kPlaneA, 64, 2, 0, Scene::name(kSolid2, 2));
    s.cell(vtest::kPlaneB, 64, 3, 0, Scene::name(kSolid1, 1, true));
    s.cell(vtest::kPlaneA, 64, 3, 0, Scene::name(kSolid2, 2));
    s.cell(vtest::kPlaneB, 64, 4, 0, Scene::name(kSolid1, 1, true));
    s.cell(vtest::kPlaneA, 64, 4, 0, Scene::name(kSolid2, 2, true));
    s.cell(vtest::kPlaneB, 64, 5, 0, Scene::name(kSolid1, 1));
    s.cell(vtest::kPlaneA, 64, 5, 0, Scene::name(0, 2, true));
    auto line = s.render(3);
    const uint8_t expect[6] = {0x05, 0x11, 0x22, 0x11, 0x22, 0x11};
    for (int c = 0; c < 6; c++)
        for (int k = 0; k < 8; k++) EXPECT_EQ(line[c * 8 + k], expect[c]) << "column " << c;
}

TEST(GvdpRender, FlipsSelectPixelAndRow) {
    Scene s;
    uint32_t rows[8];
    for (int r = 0; r < 8; r++)
        rows[r] = 0x10000000u * uint32_t(r + 1) | 0x0000000Fu;  // left pixel = row + 1, right = 15
    s.pattern_rows(7, rows);
    s.cell(vtest::kPlaneA, 64, 0, 0, Scene::name(7));
    s.cell(vtest::kPlaneA, 64, 1, 0, Scene::name(7, 0, false, true));
    s.cell(vtest::kPlaneA, 64, 2, 0, Scene::name(7, 0, false, false, true));
    auto line = s.render(2);
    EXPECT_EQ(line[0], 3);
    EXPECT_EQ(line[7], 15);
    EXPECT_EQ(line[8], 15);  // hflip: right pixel first
    EXPECT_EQ(line[15], 3);
    EXPECT_EQ(line[16], 6);  // vflip: row 7 - 2 = 5 -> colour 6
}

struct HscrollCase {
    const char *name;
    uint8_t mode;
    int line;
    int entry;  // table entry that must be used
};

class GvdpHscroll : public ::testing::TestWithParam<HscrollCase> {};

TEST_P(GvdpHscroll, ModeSelectsEntry) {
    const HscrollCase &c = GetParam();
    Scene s;
    s.ramp(kRamp, 1);
    s.fill_plane(vtest::kPlaneA, Scene::name(kRamp));
    s.v.regs[11] = c.mode;
    // Each entry scrolls plane A by its own amount; the used one shows as the
    // colour at screen x 0: pixel (0 - scroll) & 7 of the ramp.
    for (int e = 0; e < 224; e++) s.hscroll(e, uint16_t(e % 7 + 1), 0);
    auto line = s.render(c.line);
    const int scroll = c.entry % 7 + 1;
    EXPECT_EQ(line[0], uint8_t(((8 - scroll) & 7) + 1)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, GvdpHscroll,
                         ::testing::Values(HscrollCase{"whole", 0, 13, 0},
                                           HscrollCase{"per_line_1", 1, 13, 13},
                                           HscrollCase{"cell", 2, 13, 8},
                                           HscrollCase{"per_line_3", 3, 13, 13}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GvdpRender, ColumnVscrollWithLeftWindow) {
    Scene s;
    standard_patterns(s);
    // Plane A rows carry their row number as colour; the window row 0 is colour 2.
    for (int r = 0; r < 32; r++) {
        s.solid(16 + r, (r % 14) + 1);
        for (int c = 0; c < 64; c++) s.cell(vtest::kPlaneA, 64, c, r, Scene::name(16 + r));
    }
    for (int c = 0; c < 64; c++) s.cell(vtest::kWindow, 64, c, 0, Scene::name(kSolid2, 1));
    s.v.regs[11] = 0x04;  // column vertical scroll
    s.v.regs[17] = 0x01;  // window left of x = 16
    for (int col = 0; col < 20; col++)
        s.v.vsram[2 * col] = uint16_t(8 * (col + 1));  // column c scrolled by c+1 rows
    auto line = s.render(0);
    for (int x = 0; x < 16; x++) EXPECT_EQ(line[x], 0x12) << x;  // window, unscrolled row 0
    EXPECT_EQ(line[16], uint8_t((2 % 14) + 1));                  // column 1: 2 rows down
    EXPECT_EQ(line[40], uint8_t((3 % 14) + 1));                  // column 2
    // Right-side window from x = 16 * 19 = 304.
    s.v.regs[17] = 0x80 | 19;
    line = s.render(0);
    EXPECT_EQ(line[303], uint8_t((19 % 14) + 1));
    EXPECT_EQ(line[304], 0x12);
}

TEST(GvdpRender, WindowVerticalBoundary) {
    Scene s;
    standard_patterns(s);
    s.fill_plane(vtest::kPlaneA, Scene::name(kSolid1));
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 64; c++) s.cell(vtest::kWindow, 64, c, r, Scene::name(kSolid2));
    s.v.regs[18] = 0x02;  // window above line 16
    EXPECT_EQ(s.render(15)[100], 2);
    EXPECT_EQ(s.render(16)[100], 1);
    s.v.regs[18] = 0x82;  // window from line 16 down
    EXPECT_EQ(s.render(15)[100], 1);
    EXPECT_EQ(s.render(16)[100], 2);
}

TEST(GvdpRender, DoubleInterlaceRowsAndScroll) {
    Scene s;
    s.v.regs[12] = 0x87;
    // Pattern 1 as a 16-line cell: row r has colour r (row 0 colour 15).
    for (int r = 0; r < 16; r++) {
        uint32_t colour = r == 0 ? 15u : uint32_t(r);
        uint32_t bits = colour * 0x11111111u;
        uint32_t a = 64 + uint32_t(r) * 4;
        s.v.vram[a] = uint8_t(bits >> 24);
        s.v.vram[a + 1] = uint8_t(bits >> 16);
        s.v.vram[a + 2] = uint8_t(bits >> 8);
        s.v.vram[a + 3] = uint8_t(bits);
    }
    s.fill_plane(vtest::kPlaneA, Scene::name(1));
    for (int n = 0; n < 4; n++) {
        auto line = s.render(2 * n + 1);
        EXPECT_EQ(line[0], uint8_t((2 * n + 1) & 15)) << n;
    }
    // hscroll per line uses scanline n for output lines 2n and 2n + 1.
    s.ramp(2, 1, 16);
    s.fill_plane(vtest::kPlaneA, Scene::name(2));
    s.v.regs[11] = 3;
    s.hscroll(5, 3, 0);
    EXPECT_EQ(s.render(10)[0], uint8_t(5 + 1));
    EXPECT_EQ(s.render(11)[0], uint8_t(5 + 1));
    EXPECT_EQ(s.render(12)[0], uint8_t(1));
}

struct SpriteLimitCase {
    const char *name;
    bool h40;
    int limit;
};

class GvdpSpriteLimit : public ::testing::TestWithParam<SpriteLimitCase> {};

TEST_P(GvdpSpriteLimit, CountLimitSetsOverflow) {
    const SpriteLimitCase &c = GetParam();
    Scene s(c.h40);
    if (!c.h40) s.v.regs[5] = vtest::kSat >> 9;
    standard_patterns(s);
    const int n = c.limit + 1;
    for (int i = 0; i < n; i++)
        s.sprite(i, sy(10), 1, 1, i + 1 < n ? i + 1 : 0, Scene::name(kSolid1, 1), sx(i * 12));
    auto line = s.render(10);
    EXPECT_EQ(s.v.sprite_overflow, 1);
    for (int i = 0; i < c.limit; i++) EXPECT_EQ(line[i * 12], 0x11) << i;
    EXPECT_EQ(line[c.limit * 12], 0) << "sprite past the limit drawn";

    // Off the line nothing is counted.
    s.v.sprite_overflow = 0;
    s.render(30);
    EXPECT_EQ(s.v.sprite_overflow, 0);

    // Unlimited: all drawn, no overflow.
    gvdp_set_unlimited_sprites(1);
    line = s.render(10);
    EXPECT_EQ(s.v.sprite_overflow, 0);
    EXPECT_EQ(line[c.limit * 12], 0x11);
    gvdp_set_unlimited_sprites(0);
}

INSTANTIATE_TEST_SUITE_P(Modes, GvdpSpriteLimit,
                         ::testing::Values(SpriteLimitCase{"h40", true, 20},
                                           SpriteLimitCase{"h32", false, 16}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GvdpSprites, PixelBudgetStopsAfterTheSpriteThatUsesItUp) {
    Scene s;
    standard_patterns(s);
    // Eleven 32-pixel sprites on line 0, each at its own x; a 4-cell sprite
    // uses patterns 20-23.
    for (int p = 20; p < 24; p++) s.solid(p, 1);
    for (int i = 0; i < 11; i++)
        s.sprite(i, sy(0), 4, 1, i + 1 < 11 ? i + 1 : 0, Scene::name(20, 1), sx(i * 29));
    auto line = s.render(0);
    EXPECT_EQ(s.v.sprite_overflow, 1);
    EXPECT_EQ(line[9 * 29 + 31], 0x11);  // tenth drawn whole
    EXPECT_EQ(line[300], 0) << "eleventh drawn";
}

TEST(GvdpSprites, XZeroMasksOnlyAfterAnotherSprite) {
    Scene s;
    standard_patterns(s);
    // First sprite has X 0: drawn off screen, no masking; the next shows.
    s.sprite(0, sy(0), 1, 1, 1, Scene::name(kSolid1, 1), 0);
    s.sprite(1, sy(0), 1, 1, 2, Scene::name(kSolid1, 1), sx(40));
    s.sprite(2, sy(0), 1, 1, 3, Scene::name(kSolid2, 1), 0);  // masks what follows
    s.sprite(3, sy(0), 1, 1, 0, Scene::name(kSolid2, 1), sx(80));
    auto line = s.render(0);
    EXPECT_EQ(line[40], 0x11);
    EXPECT_EQ(line[80], 0);
    EXPECT_EQ(s.v.sprite_overflow, 0);
    EXPECT_EQ(s.v.sprite_collision, 0);
}

TEST(GvdpSprites, FirstSpriteWinsAndCollisionIsLatched) {
    Scene s;
    standard_patterns(s);
    s.sprite(0, sy(0), 1, 1, 1, Scene::name(kSolid1, 1), sx(10));
    s.sprite(1, sy(0), 1, 1, 0, Scene::name(kSolid2, 2), sx(14));
    auto line = s.render(0);
    EXPECT_EQ(line[13], 0x11);
    EXPECT_EQ(line[14], 0x11);
    EXPECT_EQ(line[18], 0x22);
    EXPECT_EQ(s.v.sprite_collision, 1);
    // The status bits stay set until reset.
    s.render(100);
    EXPECT_EQ(s.v.sprite_collision, 1);
}

TEST(GvdpSprites, MultiCellLayoutAndFlips) {
    Scene s;
    // Patterns 10..13 solid colours 1..4; a 2x2 sprite uses column-major order.
    for (int p = 0; p < 4; p++) s.solid(10 + p, p + 1);
    s.sprite(0, sy(0), 2, 2, 1, Scene::name(10), sx(0));
    s.sprite(1, sy(0), 2, 2, 0, Scene::name(10, 0, false, true, true), sx(100));
    auto top = s.render(0), bottom = s.render(8);
    EXPECT_EQ(top[0], 1);     // column 0 row 0 -> pattern 10
    EXPECT_EQ(bottom[0], 2);  // column 0 row 1 -> pattern 11
    EXPECT_EQ(top[8], 3);     // column 1 row 0 -> pattern 12
    // Both flips: screen top-left shows column 1, bottom row.
    EXPECT_EQ(top[100], 4);
    EXPECT_EQ(bottom[108], 1);
}

TEST(GvdpShadowHighlight, OperatorAndPriorityRules) {
    struct Case {
        const char *what;
        uint16_t plane;   // plane A name word at the pixel (plane B empty)
        uint16_t sprite;  // sprite name word, 0 for none
        uint8_t expect;
    };
    const uint16_t hi_plane = Scene::name(kSolid1, 1, true), lo_plane = Scene::name(kSolid1, 1);
    const Case cases[] = {
        {"no sprite, low planes: shadowed", lo_plane, 0, 0x11 + 64},
        {"no sprite, high plane: normal", hi_plane, 0, 0x11},
        {"high shadow operator over high plane: shadowed", hi_plane, Scene::name(kSolid15, 3, true),
         0x11 + 64},
        {"low shadow operator over high plane: normal", hi_plane, Scene::name(kSolid15, 3), 0x11},
        {"low shadow operator over low plane", lo_plane, Scene::name(kSolid15, 3), 0x11 + 64},
        {"highlight operator over high plane", hi_plane, Scene::name(kSolid14, 3, true),
         0x11 + 128},
        {"highlight operator over low plane: normal", lo_plane, Scene::name(kSolid14, 3), 0x11},
        {"colour 14 low sprite over low planes: normal", lo_plane, Scene::name(kSolid14, 0), 0x0E},
        {"low sprite over low planes: shadowed", lo_plane, Scene::name(kSolid2, 1), 0x12 + 64},
        {"high sprite over low planes: normal", lo_plane, Scene::name(kSolid2, 1, true), 0x12},
        {"low sprite under high plane: plane normal", hi_plane, Scene::name(kSolid2, 1), 0x11},
    };
    for (const Case &c : cases) {
        Scene s;
        standard_patterns(s);
        s.v.regs[12] = 0x89;
        s.cell(vtest::kPlaneA, 64, 2, 0, c.plane);
        if (c.sprite) s.sprite(0, sy(0), 1, 1, 0, c.sprite, sx(16));
        for (int scalar = 0; scalar < 2; scalar++) {
            gvdp_set_scalar_compose(scalar);
            EXPECT_EQ(s.render(0)[20], c.expect) << c.what << (scalar ? " (scalar)" : " (packed)");
        }
        gvdp_set_scalar_compose(0);
    }
}

TEST(GvdpShadowHighlight, OperatorsAreOrdinaryColoursWhenModeIsOff) {
    Scene s;
    standard_patterns(s);
    s.sprite(0, sy(0), 1, 1, 0, Scene::name(kSolid15, 3), sx(16));
    EXPECT_EQ(s.render(0)[20], 0x3F);
}

// Packed and scalar compositors must agree on every state the VDP can hold.
TEST(GvdpRender, PackedEqualsScalarOverRandomStates) {
    std::mt19937 rng(77);
    for (int round = 0; round < 60; round++) {
        Scene s(rng() & 1);
        for (auto &b : s.v.vram) b = uint8_t(rng());
        for (auto &w : s.v.vsram) w = uint16_t(rng() & 0x3FF);
        for (int i = 0; i < 64; i++) s.cram(i, uint16_t(rng()));
        s.v.regs[1] = 0x44 | (rng() & 8);
        s.v.regs[2] = uint8_t(rng());
        s.v.regs[3] = uint8_t(rng());
        s.v.regs[4] = uint8_t(rng());
        s.v.regs[5] = uint8_t(rng());
        s.v.regs[7] = uint8_t(rng());
        s.v.regs[11] = uint8_t(rng() & 7);
        s.v.regs[12] = uint8_t((rng() & 0x0F) | 0x80);
        s.v.regs[13] = uint8_t(rng());
        s.v.regs[16] = uint8_t(rng() & 0x33);
        s.v.regs[17] = uint8_t(rng());
        s.v.regs[18] = uint8_t(rng());
        // Keep sprites on screen often enough: a sprite list with sane Y.
        for (int i = 0; i < 80; i++) {
            uint32_t e = (uint32_t(s.v.regs[5]) * 512u + uint32_t(i) * 8u) & 0xFFFF;
            s.put16(e, uint16_t(128 + (rng() % 240)));
            s.v.vram[(e + 3) & 0xFFFF] = uint8_t(i + 1 < 80 ? i + 1 : 0);
            s.put16(e + 6, uint16_t(100 + rng() % 360));
        }
        const int lines = gvdp_output_height(&s.v);
        for (int line = 0; line < lines; line += 7) {
            gvdp_set_scalar_compose(0);
            auto packed = s.render(line);
            const uint8_t ov = s.v.sprite_overflow, col = s.v.sprite_collision;
            gvdp_set_scalar_compose(1);
            auto scalar = s.render(line);
            ASSERT_EQ(packed, scalar) << "round " << round << " line " << line;
            ASSERT_EQ(ov, s.v.sprite_overflow);
            ASSERT_EQ(col, s.v.sprite_collision);
        }
        gvdp_set_scalar_compose(0);
    }
}

TEST(GvdpRender, WidescreenBarsAndPlaneBDiagnostic) {
    Scene s;
    standard_patterns(s);
    s.fill_plane(vtest::kPlaneB, Scene::name(kSolid1, 1));
    s.v.regs[7] = 0x07;
    gvdp_set_widescreen(0, 400, 1, 0);
    auto line = s.render(0);
    ASSERT_EQ(line.size(), 400u);
    EXPECT_EQ(line[0], kIndexBlack);
    EXPECT_EQ(line[39], kIndexBlack);
    EXPECT_EQ(line[40], 0x11);
    EXPECT_EQ(line[360], kIndexBlack);
    gvdp_set_widescreen(0, 400, 0, 0);
    EXPECT_EQ(s.render(0)[0], 0x07);
    // Diagnostic: plane B wrap columns (plane x multiple of 512) shadowed.
    gvdp_set_widescreen(0, 0, 0, 1);
    s.hscroll(0, 0, 100);
    line = s.render(0);
    EXPECT_EQ(line[100], 0x11 | 0x40);
    EXPECT_EQ(line[101], 0x11);
    gvdp_set_widescreen(0, 0, 0, 0);
}

TEST(GvdpRender, PlaneSizesWrapBothWays) {
    struct Case {
        uint8_t reg16;
        int w, h;  // cells
    } cases[] = {{0x00, 32, 32}, {0x01, 64, 32}, {0x03, 128, 32},
                 {0x10, 32, 64}, {0x11, 64, 64}, {0x30, 32, 128}};
    for (const Case &c : cases) {
        Scene s;
        s.v.regs[16] = c.reg16;
        s.v.regs[2] = 0x8000 >> 10;  // plane A at $8000: room for 128 x 32 or 32 x 128 cells
        // The last column and the last row carry their own colours.
        s.solid(1, 1);
        s.solid(2, 2);
        s.solid(3, 3);
        for (int r = 0; r < c.h; r++)
            for (int col = 0; col < c.w; col++) {
                int p = (col == c.w - 1) ? 2 : (r == c.h - 1) ? 3 : 1;
                s.cell(0x8000, c.w, col, r, Scene::name(p));
            }
        s.hscroll(0, 8, 0);                    // screen x 0 shows plane x -8: the last column
        s.v.vsram[0] = uint16_t(c.h * 8 - 8);  // line 0 shows the last row
        auto line = s.render(8);               // line 8 shows row 0 again (wrapped)
        EXPECT_EQ(line[0], 2) << int(c.reg16);
        EXPECT_EQ(line[8], 1) << int(c.reg16);
        line = s.render(0);
        EXPECT_EQ(line[8], 3) << int(c.reg16);
    }
}
