/*
 * Turns 9-bit colours, three channels of eight levels each, into 32-bit ARGB through a 512-entry
 * table, so the colour maths runs once per table entry and not per pixel. color_lut_select picks a
 * profile by name, rebuilds the shared s_color_lut and sets s_color_lut_on. color_lut_map_frame
 * then reads that table without looking at the flag, so a build has to come first.
 */
#include "video/color_lut.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "video/gvdp_render.h"

namespace {

struct Profile {
    // Chromaticity x, y pairs for red, green, blue and white.
    double rx, ry, gx, gy, bx, by, wx, wy;
    // Gamma decodes a level to linear light, gain scales that light, and lift raises black after
    // the matrix.
    double gamma, gain, lift;
};

// Index = profile number; raw (0) and linear (4) use no primaries.
constexpr Profile kProfiles[5] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 1.0, 1.0, 0.0},
    {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 0.3127, 0.329, 2.4, 0.95, 0.01},
    {0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 0.3127, 0.329, 2.4, 1.0, 0.006},
    {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 0.3127, 0.329, 2.2, 0.92, 0.02},
    {0, 0, 0, 0, 0, 0, 0, 0, 2.2, 1.0, 0.0},
};
constexpr Profile kSrgb = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.329, 2.4, 1.0, 0.0};

// Bradford cone-response matrix, for adapting a profile white to D65.
constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135,
                                 0.0367, 0.0389, -0.0685, 1.0296};

// Raw output byte for each level. The steps are uneven (49, 38, 32, 27, 28, 32, 49), so level *
// 255 / 7 would not reproduce them.
constexpr uint8_t kNormal[8] = {0, 49, 87, 119, 146, 174, 206, 255};

// Columns of P are the primaries at luminance 1. Solving P * S = white gives the scale for each
// column that makes RGB (1, 1, 1) land on the white point. Every y must be nonzero, which rules
// out profile rows 0 and 4.
void primaries_to_xyz(double out[9], const Profile &p) {
    const double xs[3] = {p.rx, p.gx, p.bx}, ys[3] = {p.ry, p.gy, p.by};
    double P[9];
    for (int k = 0; k < 3; k++) {
        P[0 * 3 + k] = xs[k] / ys[k];
        P[1 * 3 + k] = 1.0;
        P[2 * 3 + k] = (1.0 - xs[k] - ys[k]) / ys[k];
    }
    double Pi[9];
    mat_inverse(Pi, P);
    const double W[3] = {p.wx / p.wy, 1.0, (1.0 - p.wx - p.wy) / p.wy};
    double S[3];
    for (int r = 0; r < 3; r++)
        S[r] = Pi[r * 3] * W[0] + Pi[r * 3 + 1] * W[1] + Pi[r * 3 + 2] * W[2];
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) out[r * 3 + k] = P[r * 3 + k] * S[k];
}

double srgb_encode(double v) {
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Clamps first because converting a negative double to unsigned is undefined; adding 0.5 rounds,
// so 0.5 becomes 128.
uint32_t to8(double v) { return uint32_t(clamp01(v) * 255.0 + 0.5); }

void mat_vec(double out[3], const double m[9], const double v[3]) {
    for (int r = 0; r < 3; r++)
        out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}

// Matrix from a profile's RGB to linear sRGB, with Bradford adaptation when
// the profile white is not D65.
void profile_to_srgb(double out[9], const Profile &p) {
    double src[9], dst[9], dst_inv[9];
    primaries_to_xyz(src, p);
    primaries_to_xyz(dst, kSrgb);
    mat_inverse(dst_inv, dst);
    // Exact comparison works because rows 1 to 3 spell the white with the same literals as kSrgb.
    if (p.wx == kSrgb.wx && p.wy == kSrgb.wy) {
        mat_mul(out, dst_inv, src);
        return;
    }
    const double ws[3] = {p.wx / p.wy, 1.0, (1.0 - p.wx - p.wy) / p.wy};
    const double wd[3] = {kSrgb.wx / kSrgb.wy, 1.0, (1.0 - kSrgb.wx - kSrgb.wy) / kSrgb.wy};
    double cs[3], cd[3];
    mat_vec(cs, kBradford, ws);
    mat_vec(cd, kBradford, wd);
    // Scaling each cone response by destination over source carries the source white exactly onto
    // the sRGB white once binv undoes the Bradford step.
    double diag[9] = {cd[0] / cs[0], 0, 0, 0, cd[1] / cs[1], 0, 0, 0, cd[2] / cs[2]};
    double binv[9], t1[9], adapt[9], t2[9];
    mat_inverse(binv, kBradford);
    mat_mul(t1, diag, kBradford);
    mat_mul(adapt, binv, t1);
    mat_mul(t2, adapt, src);
    mat_mul(out, dst_inv, t2);
}

}  // namespace

extern "C" {

ColorLut s_color_lut;
// Changed only by color_lut_select; color_lut_build leaves it alone.
int s_color_lut_on;

void mat_mul(double out[9], const double a[9], const double b[9]) {
    // The temporary lets out be the same array as a or b.
    double t[9];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            t[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    memcpy(out, t, sizeof t);
}

// Adjugate divided by determinant. The determinant is not tested, so m must be invertible.
void mat_inverse(double out[9], const double m[9]) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
                 i = m[8];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    double t[9] = {A, -(b * i - c * h), b * f - c * e, B, a * i - c * g, -(a * f - c * d),
                   C, -(a * h - b * g), a * e - b * d};
    for (double &v : t) v /= det;
    memcpy(out, t, sizeof t);
}

void rgb_to_xyz(double out[9], int profile) {
    if (profile < 1 || profile > 3) {
        primaries_to_xyz(out, kSrgb);
        return;
    }
    primaries_to_xyz(out, kProfiles[profile]);
}

void color_lut_build_into(ColorLut *lut, int profile) {
    if (profile < 0 || profile > 4) profile = kColorRaw;
    lut->identity = profile == kColorRaw ? 1 : 0;
    double M[9];
    const Profile &p = kProfiles[profile];
    // M stays unset for raw and linear, whose branches below never read it.
    if (profile >= 1 && profile <= 3) profile_to_srgb(M, p);
    for (int i = 0; i < 512; i++) {
        // Red is the low three bits: i = 77 gives red 5, green 1, blue 1, matching 5 + 8 + 64 in
        // color_lut_map_pixel.
        const int steps[3] = {i & 7, (i >> 3) & 7, i >> 6};
        uint32_t ch[3];
        if (profile == kColorRaw) {
            for (int k = 0; k < 3; k++) ch[k] = kNormal[steps[k]];
        } else if (profile == kColorLinear) {
            for (int k = 0; k < 3; k++)
                ch[k] = to8(clamp01(srgb_encode(std::pow(steps[k] / 7.0, 2.2))));
        } else {
            double u[3], o[3];
            for (int k = 0; k < 3; k++)
                u[k] = std::fmin(1.0, std::pow(steps[k] / 7.0, p.gamma) * p.gain);
            mat_vec(o, M, u);
            for (int k = 0; k < 3; k++) {
                // The matrix can push a colour outside the sRGB range, so clamp before lifting.
                // With lift 0.01, black encodes to 25 while full white stays 255.
                double v = clamp01(o[k]);
                v = v * (1.0 - p.lift) + p.lift;
                ch[k] = to8(clamp01(srgb_encode(v)));
            }
        }
        lut->entries[i] = 0xFF000000u | ch[0] << 16 | ch[1] << 8 | ch[2];
    }
}

void color_lut_build(int profile) { color_lut_build_into(&s_color_lut, profile); }

// Ignores the source alpha; table entries are opaque. The index stays within the table only while
// the inverse table yields levels 0 to 7.
uint32_t color_lut_map_pixel(const ColorLut *lut, uint32_t argb) {
    const uint32_t r = genesis_dac_inverse8[(argb >> 16) & 0xFF];
    const uint32_t g = genesis_dac_inverse8[(argb >> 8) & 0xFF];
    const uint32_t b = genesis_dac_inverse8[argb & 0xFF];
    return lut->entries[r + 8 * g + 64 * b];
}

void present_color_row(const ColorLut *lut, const uint32_t *src, uint32_t *dst, int width) {
    for (int x = 0; x < width; x++) dst[x] = color_lut_map_pixel(lut, src[x]);
}

// Stride counts pixels, not bytes, and applies to both buffers; pixels past width are left
// untouched.
void color_lut_map_frame(const uint32_t *src, uint32_t *dst, int width, int height, int stride) {
    if (width <= 0 || height <= 0 || !src || !dst) return;
    for (int y = 0; y < height; y++)
        present_color_row(&s_color_lut, src + size_t(y) * size_t(stride),
                          dst + size_t(y) * size_t(stride), width);
}

// Matching is exact and case-sensitive. Null, "raw" and unknown names all select raw, which still
// rebuilds the table.
int color_lut_select(const char *screen) {
    static const char *const kNames[5] = {"raw", "crt", "trinitron", "composite", "linear"};
    int profile = kColorRaw;
    if (screen) {
        for (int k = 1; k < 5; k++)
            if (strcmp(screen, kNames[k]) == 0) profile = k;
    }
    color_lut_build(profile);
    s_color_lut_on = profile != kColorRaw;
    // A nonzero flag means a name matched, so screen cannot be null here.
    if (s_color_lut_on)
        fprintf(stderr,
                "[VIDEO-SCREEN] present-time color model '%s' ENABLED (present-only; raw VDP "
                "output unchanged + still the oracle)\n",
                screen);
    return profile;
}

}  // extern "C"
