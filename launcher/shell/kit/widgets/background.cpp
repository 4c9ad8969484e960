/*
 * Paints the launcher's animated backdrop into ImGui draw lists. draw_crt_background passes the
 * screen lists and ImGui's clock to draw_crt_background_on, which picks a scene by the theme's
 * bg_style: 1 is a field of columns with floating cubes, 2 is stacked glass octagons, and other
 * values give a gradient with optional spirals and scan lines. Motion is computed from the time
 * argument alone, so no animation state is carried between frames. The column scene projects 3D
 * faces through Camera and paints them far to near; it keeps a column table built once and a
 * static face buffer.
 */
#include "launcher/shell/kit/widgets/background.h"

#include "launcher/shell/kit/widgets/theme.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr float kPi = 3.14159265358979f;

ImU32 rgb(uint32_t hex, int alpha) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

// alpha_scale multiplies the theme colour's own alpha, so a colour that is transparent in the
// theme stays invisible, and the visible() tests then skip its drawing.
ImU32 color(const VktColor &c, float alpha_scale = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha_scale));
}

bool visible(ImU32 c) { return (c >> IM_COL32_A_SHIFT) != 0; }

int channel(ImU32 c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Keeps the alpha of c. ImGui gives the outer fringe vertices of an antialiased shape zero alpha,
// and overwriting it would turn soft edges solid.
ImU32 with_rgb(ImU32 c, int r, int g, int b) {
    auto sat = [](int v) { return static_cast<ImU32>(std::clamp(v, 0, 255)); };
    return (sat(r) << IM_COL32_R_SHIFT) | (sat(g) << IM_COL32_G_SHIFT) |
           (sat(b) << IM_COL32_B_SHIFT) | (c & IM_COL32_A_MASK);
}

void gradient(ImDrawList *dl, const LauncherTheme &t, ImVec2 p, ImVec2 s) {
    const ImU32 bg = color(t.background);
    const ImU32 bg2 = color(t.background2);
    // Two stacked rectangles make a three-stop gradient, background to background2 and back. For a
    // height of 1000 the middle stop lies 420 below the top.
    const float split = p.y + 0.42f * s.y;
    dl->AddRectFilledMultiColor(p, ImVec2(p.x + s.x, split), bg, bg, bg2, bg2);
    dl->AddRectFilledMultiColor(ImVec2(p.x, split), ImVec2(p.x + s.x, p.y + s.y), bg2, bg2, bg, bg);
    const ImU32 top = color(t.accent, 0.1f);
    // Same red, green and blue with zero alpha, so the accent glow fades out without shifting
    // towards black on the way.
    const ImU32 clear = top & ~IM_COL32_A_MASK;
    if (visible(top))
        dl->AddRectFilledMultiColor(p, ImVec2(p.x + s.x, p.y + 90.0f), top, top, clear, clear);
}

// Draws three faint arms, each a chain of 160 straight segments. An arm winds 13.4 radians, a
// little over two turns, while its radius grows from 5% to 100% of R. Later arms are fainter and
// thinner, with widths 10, 8 and 6, and time turns them all at 0.035 radians per unit.
void spirals(ImDrawList *dl, const LauncherTheme &t, ImVec2 p, ImVec2 s, float time) {
    const ImVec2 c(p.x + 0.81f * s.x, p.y + 0.47f * s.y);
    const float R = 0.43f * std::min(s.x, s.y);
    for (int k = 0; k < 3; ++k) {
        const ImU32 col =
            color(t.accent, (0.045f - 0.011f * static_cast<float>(k)) * ImGui::GetStyle().Alpha);
        if (!visible(col)) continue;
        ImVec2 prev;
        for (int i = 0; i <= 160; ++i) {
            const float u = static_cast<float>(i) / 160.0f;
            const float a = 13.4f * u + 0.035f * time + 0.12f * static_cast<float>(k);
            const float d = (0.05f + 0.95f * u) * R;
            const ImVec2 q(c.x + d * std::cos(a), c.y + d * std::sin(a));
            if (i > 0)
                dl->AddLine(ImVec2(prev.x + 0.5f, prev.y + 0.5f), ImVec2(q.x + 0.5f, q.y + 0.5f),
                            col, 10.0f - 2.0f * static_cast<float>(k));
            prev = q;
        }
    }
}

// One-pixel lines, three pixels apart. They go to the foreground list, so they also cover the
// windows.
void scan_lines(ImDrawList *fg, const LauncherTheme &t, ImVec2 p, ImVec2 s) {
    const ImU32 col = color(t.scanline_color);
    if (!visible(col)) return;
    for (float y = p.y; y < p.y + s.y; y += 3.0f)
        fg->AddLine(ImVec2(p.x, y), ImVec2(p.x + s.x, y), col, 1.0f);
}

// Recolours the vertices from `first` on along the axis a -> b: f in 0..1 by
// projection, the colour's channels moved from `ca` towards `cb`.
void recolour_axis(ImDrawList *dl, int first, ImVec2 a, ImVec2 b, ImU32 ca, ImU32 cb) {
    const ImVec2 axis(b.x - a.x, b.y - a.y);
    const float len2 = axis.x * axis.x + axis.y * axis.y;
    // Both ends coincide, so there is no direction to project on and the division below would be
    // by zero.
    if (len2 <= 0.0f) return;
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert &v = dl->VtxBuffer[i];
        // f is the position along the axis: with a at x 0 and b at x 10, a vertex at x 2.5 gets f
        // 0.25, and a channel going from 100 to 200 becomes 125.
        float f = ((v.pos.x - a.x) * axis.x + (v.pos.y - a.y) * axis.y) / len2;
        // Antialiasing places fringe vertices slightly outside the shape, where f would leave
        // 0..1.
        f = std::clamp(f, 0.0f, 1.0f);
        auto mix = [&](int shift) {
            const float x = static_cast<float>(channel(ca, shift)) +
                            f * static_cast<float>(channel(cb, shift) - channel(ca, shift));
            return static_cast<int>(x + 0.5f);
        };
        v.col =
            with_rgb(v.col, mix(IM_COL32_R_SHIFT), mix(IM_COL32_G_SHIFT), mix(IM_COL32_B_SHIFT));
    }
}

// Four corners come from the table and the other four are their mirror images through the centre,
// so out[i + 4] lies opposite out[i]. glass relies on this when it takes corners 0 and 4 as its
// gradient axis. The corners run clockwise on screen and form a convex outline, as the ImGui fill
// needs.
void octagon(ImVec2 c, float s, ImVec2 out[8]) {
    static const ImVec2 o[4] = {
        {-0.7277f, -1.07565f}, {0.9277f, -0.92435f}, {1.019f, -0.805f}, {0.841f, 0.975f}};
    for (int i = 0; i < 4; ++i) {
        out[i] = ImVec2(c.x + s * o[i].x, c.y + s * o[i].y);
        out[i + 4] = ImVec2(c.x - s * o[i].x, c.y - s * o[i].y);
    }
}

void glass_panes(ImDrawList *dl, ImVec2 p, ImVec2 s, float t) {
    dl->AddRectFilledMultiColor(p, ImVec2(p.x + s.x, p.y + s.y), rgb(0x0D0A1D, 255),
                                rgb(0x1C1238, 255), rgb(0x110C25, 255), rgb(0x090714, 255));
    // Scales with the larger of the two sides' shares but is capped by the height, so the panes
    // fit a wide window: 1600 x 900 gives min(448, 378), that is 378.
    const float S = std::min(0.7f * std::max(0.46f * s.y, 0.4f * s.x), 0.42f * s.y);
    const ImVec2 mid(p.x + s.x / 2.0f, p.y + s.y / 2.0f);
    // Sixteen nearly transparent discs share one centre. The middle is covered by all of them and
    // the rim by one, which builds up a soft glow.
    for (int k = 1; k <= 16; ++k) {
        const float r = (0.3f + 0.064f * static_cast<float>(k)) * S;
        if (r < 0.5f) continue;
        // Stops one step short of a full turn: 63 segments give 64 points, and the closing edge
        // joins the last to the first without a duplicate point.
        dl->PathArcTo(mid, r, 0.0f, 2.0f * kPi * 63.0f / 64.0f, 63);
        dl->PathFillConvex(rgb(0x5440A6, 4));
    }
    // The panes bob by 1.7% of the height, about 15 pixels at 900, while the glow behind them
    // stays still.
    const ImVec2 c(mid.x, mid.y + 0.017f * s.y * std::sin(0.9f * t));
    ImVec2 oct[8];
    // Painted back to front: an offset pane behind, then nested panes at 1, 0.975, 0.936 and 0.905
    // of S. The fills are translucent, so changing their order changes the colours.
    octagon(ImVec2(c.x + 0.053f * S, c.y - 0.069f * S), S, oct);
    gamecube_background::glass(dl, oct, rgb(0x385E70, 122), rgb(0x211C51, 122));
    dl->AddPolyline(oct, 8, rgb(0x728DB0, 154), ImDrawFlags_Closed, 1.0f);
    octagon(c, S, oct);
    gamecube_background::glass(dl, oct, rgb(0x597E7E, 190), rgb(0x241B64, 190));
    ImVec2 o975[8];
    octagon(c, 0.975f * S, o975);
    gamecube_background::glass(dl, o975, rgb(0x8BA7AC, 149), rgb(0x423893, 149));
    octagon(c, 0.936f * S, oct);
    gamecube_background::glass(dl, oct, rgb(0x22354C, 220), rgb(0x17113D, 220));
    ImVec2 o905[8];
    octagon(c, 0.905f * S, o905);
    gamecube_background::glass(dl, o905, rgb(0x4D716E, 185), rgb(0x211752, 185));
    // oct was reused for the 0.936 pane, so the full-size corners are computed again before
    // outlining them.
    octagon(c, S, oct);
    dl->AddPolyline(oct, 8, rgb(0xB5B5E4, 145), ImDrawFlags_Closed, 1.0f);
    dl->AddPolyline(o905, 8, rgb(0x95A1C9, 92), ImDrawFlags_Closed, 1.0f);
    // Brightens single edges of the 0.975 pane by corner number: 0-1 is the top edge, 7-0 the cut
    // upper-left corner and 4-5 the bottom edge.
    auto hl = [&](int a, int b, float w, ImU32 col) {
        dl->AddLine(ImVec2(o975[a].x + 0.5f, o975[a].y + 0.5f),
                    ImVec2(o975[b].x + 0.5f, o975[b].y + 0.5f), col, w);
    };
    hl(0, 1, 2.0f, rgb(0xD2ECE2, 162));
    hl(7, 0, 1.7f, rgb(0xC2DDDB, 140));
    hl(4, 5, 2.0f, rgb(0x8572E0, 147));
}

}  // namespace

namespace gamecube_background {

// Fills the convex outline in color_a, then recolours just the vertices that fill appended, from
// corner 0 to corner 4. Opacity comes from color_a alone; the alpha of color_b is ignored.
void glass(ImDrawList *list, const ImVec2 oct[8], uint32_t color_a, uint32_t color_b) {
    const int first = list->VtxBuffer.Size;
    list->AddConvexPolyFilled(oct, 8, color_a);
    if (oct[0].x == oct[4].x && oct[0].y == oct[4].y) return;
    recolour_axis(list, first, oct[0], oct[4], color_a, color_b);
}

}  // namespace gamecube_background

namespace ps2_background_detail {

// Scrambles the bits with wrapping unsigned arithmetic. Each step can be undone, so different
// inputs give different results, and the same seed gives the same value in every frame and run.
uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

namespace {

// Uses the low 16 bits only; both 0 and 1 can occur.
float unit(uint32_t v) { return static_cast<float>(v & 0xFFFFu) / 65535.0f; }

Column s_field[kColumnCount];
std::once_flag s_field_once;

}  // namespace

// Builds the table on the first call, and call_once makes simultaneous first calls wait for it.
// The returned pointer refers to static storage and stays valid.
const Column *columns() {
    std::call_once(s_field_once, [] {
        struct Cell {
            int32_t g;
            float key;
        } cells[120];
        // Shuffles the cells of a 12 x 10 grid by hashed key; the first kColumnCount become
        // columns, so that constant must not exceed 120.
        for (int g = 0; g < 120; ++g)
            cells[g] = Cell{g, unit(lowbias32(static_cast<uint32_t>(31 * g + 117)))};
        // Two cells can share a 16-bit key. Comparing g as well fixes their order, so the layout
        // does not depend on how std::sort treats ties.
        std::sort(cells, cells + 120, [](const Cell &a, const Cell &b) {
            return a.key != b.key ? a.key < b.key : a.g < b.g;
        });
        for (int i = 0; i < kColumnCount; ++i) {
            const int g = cells[i].g;
            Column &c = s_field[i];
            // Cell 25 is column 1 of row 2, giving x = -4.5 * 2.25 = -10.125 and z = -2.5 * 1.72 =
            // -4.3. The spacing exceeds the width 1.58 and the depth 1.36, so neighbours never
            // touch.
            c.x = (static_cast<float>(g % 12) - 5.5f) * 2.25f;
            c.z = (static_cast<float>(g / 12) - 4.5f) * 1.72f;
            c.width = 1.58f;
            c.depth = 1.36f;
            c.col_seed = 47 * g + 809;
            // Heights range from 3.3 to 11.9.
            c.height = 3.3f + 8.6f * unit(lowbias32(static_cast<uint32_t>(c.col_seed)));
        }
    });
    return s_field;
}

float eye_distance(float t) {
    // std::clamp would let a NaN through, so time that is not finite counts as 0.
    if (!std::isfinite(t)) t = 0.0f;
    const float tau = std::clamp(t / 6.0f, 0.0f, 1.0f);
    // Smoothstep from 31 down to 30 over the first 6 time units, then constant: t = 3 gives tau
    // 0.5 and a distance of 30.5.
    return 31.0f - tau * tau * (3.0f - 2.0f * tau);
}

Camera make_camera(ImVec2 pos, ImVec2 size, float t) {
    if (!std::isfinite(t)) t = 0.0f;
    const float e = eye_distance(t);
    const float yaw = 0.025f + 0.035f * std::sin(0.045f * t);
    Camera c{};
    c.origin = pos;
    c.size = size;
    c.sin_yaw = std::sin(yaw);
    c.cos_yaw = std::cos(yaw);
    // The eye sits e above the pivot and 1.65 to its side, so the view is almost straight down.
    // Sine and cosine of the pitch come from that triangle without calling trigonometric
    // functions.
    c.cam_distance = std::sqrt(e * e + 1.65f * 1.65f);
    c.cos_pitch = e / c.cam_distance;
    c.sin_pitch = 1.65f / c.cam_distance;
    // Depends on the height alone, so a wider window shows more of the scene instead of stretching
    // it.
    c.focal = 0.92f * size.y;
    c.pivot_height = 2.6f;
    return c;
}

// Distance along the view direction, larger meaning farther. The pivot itself is at cam_distance,
// and a point higher up comes out nearer.
float Camera::depth(Point p) const {
    const float u = sin_yaw * p.x + cos_yaw * p.z;
    return cam_distance - sin_pitch * u - cos_pitch * (p.y - pivot_height);
}

ImVec2 Camera::project(Point p) const {
    const float u = sin_yaw * p.x + cos_yaw * p.z;
    // Keeps the divisor at 2 or more, so points close to or behind the eye neither divide by zero
    // nor flip to the other side.
    const float d = std::max(depth(p), 2.0f);
    const float cx = origin.x + size.x / 2.0f;
    const float cy = origin.y + size.y / 2.0f;
    return ImVec2(cx + (cos_yaw * p.x - sin_yaw * p.z) * focal / d,
                  cy - (sin_pitch * (p.y - pivot_height) - cos_pitch * u) * focal / d);
}

}  // namespace ps2_background_detail

namespace {

using namespace ps2_background_detail;

// column is the table index for a column's top face, which gets marks and shadows, and -1 for
// other faces. fade marks column sides that blend into the floor colour.
struct Face {
    Point c[4];
    ImU32 col;
    float key;
    int column;
    bool fade;
};

// A column adds at most three faces and the cubes add 48, so 320 has room for 90 columns. Faces
// beyond the limit are dropped by add.
constexpr int kMaxFaces = 320;

void fill_quad(ImDrawList *dl, const Camera &cam, const Point c[4], ImU32 col) {
    const ImVec2 a = cam.project(c[0]);
    const ImVec2 b = cam.project(c[1]);
    const ImVec2 cc = cam.project(c[2]);
    const ImVec2 d = cam.project(c[3]);
    // The sign tells which way the projected corners run. ImGui's antialiased fill expects
    // clockwise order on screen, so the other case is passed reversed.
    const float cross = (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x);
    const ImVec2 fwd[4] = {a, b, cc, d};
    const ImVec2 rev[4] = {a, d, cc, b};
    dl->AddConvexPolyFilled(cross >= 0.0f ? fwd : rev, 4, col);
}

ImU32 opaque(float r, float g, float b) {
    auto c = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f)); };
    return IM_COL32(c(r), c(g), c(b), 255);
}

// Turns about the origin, so callers rotate a corner or normal first and add the cube's centre
// afterwards.
Point rotate(Point v, float gamma, float alpha, float beta) {
    // Rx(beta), then Ry(alpha), then Rz(gamma).
    Point p{v.x, v.y * std::cos(beta) - v.z * std::sin(beta),
            v.y * std::sin(beta) + v.z * std::cos(beta)};
    p = Point{p.x * std::cos(alpha) + p.z * std::sin(alpha), p.y,
              -p.x * std::sin(alpha) + p.z * std::cos(alpha)};
    return Point{p.x * std::cos(gamma) - p.y * std::sin(gamma),
                 p.x * std::sin(gamma) + p.y * std::cos(gamma), p.z};
}

void gradient_band(ImDrawList *dl, ImVec2 a, ImVec2 b, bool horizontal, bool dark_first) {
    const ImU32 dark = IM_COL32(0, 0, 0, 155);
    const ImU32 clear = IM_COL32(0, 0, 0, 0);
    const ImU32 first = dark_first ? dark : clear;
    const ImU32 second = dark_first ? clear : dark;
    // ImGui takes the corner colours clockwise from the upper left, so a left-to-right fade
    // repeats first at the end and a top-to-bottom fade pairs them.
    if (horizontal) dl->AddRectFilledMultiColor(a, b, first, second, second, first);
    else dl->AddRectFilledMultiColor(a, b, first, first, second, second);
}

}  // namespace

void draw_ps2_startup_background(ImDrawList *dl, ImVec2 pos, ImVec2 size, float t) {
    // Written as a negated comparison so that a NaN size is turned away as well.
    if (!dl || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
    if (!std::isfinite(t)) t = 0.0f;
    const ImVec2 end(pos.x + size.x, pos.y + size.y);
    // Must be matched by the PopClipRect at the end; a return added in between would leave the
    // clip on the list.
    dl->PushClipRect(pos, end, true);
    const Camera cam = make_camera(pos, size, t);
    const float e = eye_distance(t);
    // The camera's position in scene coordinates, where cam.depth gives 0. It must use the same
    // 1.65, 2.6 and e as make_camera, because it decides which faces are visible.
    const Point eye{1.65f * cam.sin_yaw, 2.6f + e, 1.65f * cam.cos_yaw};

    dl->AddRectFilled(pos, end, rgb(0x161618, 255));
    const ImVec2 glow = cam.project(Point{0.0f, 4.0f, 0.0f});
    for (int n = 8; n >= 1; --n) {
        const float r = (0.12f + 0.032f * static_cast<float>(n)) * size.y;
        if (r >= 0.5f) dl->AddCircleFilled(glow, r, rgb(0x1D2D66, 5), 32);
    }

    // One static buffer serves every call, so calls must not overlap; count restarts at 0 each
    // time.
    static Face faces[kMaxFaces];
    int count = 0;
    auto add = [&](const Face &f) {
        if (count < kMaxFaces) faces[count++] = f;
    };
    auto key = [&](const Point c[4]) {
        float s = 0.0f;
        for (int i = 0; i < 4; ++i) s += cam.depth(c[i]);
        return s / 4.0f;
    };
    const Column *field = columns();
    for (int i = 0; i < kColumnCount; ++i) {
        const Column &col = field[i];
        // Half of the width 1.58 and depth 1.36 set in columns(). The marks and shadows use the
        // stored sizes, so both must change together.
        const float x0 = col.x - 0.79f, x1 = col.x + 0.79f;
        const float z0 = col.z - 0.68f, z1 = col.z + 0.68f;
        const float h = col.height;
        const float dist = std::sqrt(col.x * col.x + col.z * col.z);
        const float r = (dist - 7.0f) / 9.0f;
        // Full brightness up to 7 units from the middle, falling to 0.62 at 16: a distance of 11.5
        // gives r 0.5 and a 0.81.
        const float a = r < 0.0f ? 1.0f : (r > 1.0f ? 0.62f : 1.0f - 0.38f * r);
        const float b = std::max(0.0f, 1.0f - dist / 14.0f);
        const float U =
            (0.66f + 0.39f * unit(lowbias32(static_cast<uint32_t>(col.col_seed + 5)))) * a;
        const ImU32 top = opaque(174 * U, 180 * U, 195 * U);
        const ImU32 side_a = opaque(48 * U, 53 * U, 65 * U + 14 * b);
        const ImU32 side_b = opaque(69 * U, 74 * U, 87 * U + 15 * b);
        auto side = [&](Point p0, Point p1, ImU32 c) {
            // Corners 0 and 1 lie on the floor and 2 and 3 at the top; the fade below relies on
            // this order.
            Face f{{p0, p1, {p1.x, h, p1.z}, {p0.x, h, p0.z}}, c, 0.0f, -1, true};
            f.key = key(f.c);
            add(f);
        };
        // Only sides turned towards the eye are added, at most one per axis. A column whose x
        // range contains the eye shows neither x side.
        if (eye.x > x1) side({x1, 0, z0}, {x1, 0, z1}, side_a);
        else if (eye.x < x0) side({x0, 0, z1}, {x0, 0, z0}, side_b);
        if (eye.z > z1) side({x1, 0, z1}, {x0, 0, z1}, side_b);
        else if (eye.z < z0) side({x0, 0, z0}, {x1, 0, z0}, side_a);
        Face f{{{x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1}}, top, 0.0f, i, false};
        f.key = key(f.c);
        add(f);
    }

    static const Point kCubes[4] = {
        {-8.5f, 11.0f, -4.7f}, {7.6f, 11.3f, -4.0f}, {-7.8f, 11.4f, 6.3f}, {-1.0f, 12.1f, -0.3f}};
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        const Point centre{kCubes[i].x, kCubes[i].y + 0.25f * std::sin(1.6f * fi + 0.5f * t),
                           kCubes[i].z};
        // Two nested cubes share gamma but differ in alpha and beta, with beta running opposite
        // ways, so the inner one tumbles against the outer.
        for (int layer = 0; layer < 2; ++layer) {
            const bool outer = layer == 0;
            const float s = outer ? 1.37f : 0.86f;
            const float gamma = 0.42f * fi + 0.11f * t;
            const float alpha = (outer ? 0.29f : 0.21f) * t + 1.4f * fi;
            const float beta = (outer ? 0.2f : -0.17f) * t + 1.4f * fi;
            // Faces as (axis, sign): corners in a consistent loop.
            for (int axis = 0; axis < 3; ++axis) {
                for (int sign = -1; sign <= 1; sign += 2) {
                    Point quad[4];
                    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                    for (int k = 0; k < 4; ++k) {
                        float v[3];
                        // One coordinate is fixed at plus or minus s while uv walks the other two
                        // round the square: axis 2 with sign 1 holds z at s and varies x and y.
                        v[axis] = static_cast<float>(sign) * s;
                        v[(axis + 1) % 3] = uv[k][0] * s;
                        v[(axis + 2) % 3] = uv[k][1] * s;
                        const Point rp = rotate(Point{v[0], v[1], v[2]}, gamma, alpha, beta);
                        quad[k] = Point{centre.x + rp.x, centre.y + rp.y, centre.z + rp.z};
                    }
                    float nv[3] = {0, 0, 0};
                    nv[axis] = static_cast<float>(sign);
                    const Point n = rotate(Point{nv[0], nv[1], nv[2]}, gamma, alpha, beta);
                    // Brightness from the angle between the face normal and a fixed, mostly upward
                    // direction; faces turned away get 0 and keep the base colour.
                    const float l = std::max(0.0f, n.x * 0.17f + n.y * 0.93f - n.z * 0.31f);
                    const Point fc{centre.x + n.x * s, centre.y + n.y * s, centre.z + n.z * s};
                    const bool towards =
                        n.x * (eye.x - fc.x) + n.y * (eye.y - fc.y) + n.z * (eye.z - fc.z) > 0.0f;
                    // Faces turned away are drawn too, fainter, because the cubes are see-through.
                    const int alpha_byte = outer ? (towards ? 63 : 31) : (towards ? 104 : 56);
                    const ImU32 c =
                        IM_COL32(static_cast<int>(61 + 62 * l), static_cast<int>(71 + 62 * l),
                                 static_cast<int>(97 + 71 * l), alpha_byte);
                    Face f{{quad[0], quad[1], quad[2], quad[3]}, c, 0.0f, -1, false};
                    f.key = key(f.c);
                    add(f);
                }
            }
        }
    }

    // The draw list has no depth test, so the farthest face goes first and nearer ones cover or
    // tint it.
    std::sort(faces, faces + count, [](const Face &a, const Face &b) { return a.key > b.key; });
    for (int fi = 0; fi < count; ++fi) {
        const Face &f = faces[fi];
        const int first = dl->VtxBuffer.Size;
        fill_quad(dl, cam, f.c, f.col);
        if (f.fade) {
            const ImVec2 a = cam.project(f.c[0]);
            const ImVec2 b = cam.project(f.c[1]);
            const ImVec2 c = cam.project(f.c[2]);
            const ImVec2 d = cam.project(f.c[3]);
            const ImVec2 s((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
            const ImVec2 axis((c.x + d.x) / 2.0f - s.x, (c.y + d.y) / 2.0f - s.y);
            const float len2 = axis.x * axis.x + axis.y * axis.y;
            for (int i = first; i < dl->VtxBuffer.Size; ++i) {
                ImDrawVert &v = dl->VtxBuffer[i];
                float fq = 1.0f;
                // The side is seen almost edge-on and has no usable axis, so fq stays 1 and the
                // plain side colour is kept.
                if (len2 > 0.001f) {
                    float q = ((v.pos.x - s.x) * axis.x + (v.pos.y - s.y) * axis.y) / len2;
                    q = std::clamp(q, 0.0f, 1.0f);
                    fq = q * q * (3.0f - 2.0f * q);
                }
                const auto ch = [&](int shift, float ground) {
                    // Blends from the background's 22, 22, 24 at the floor to the face colour at
                    // the top: red 48 halfway up gives 22 + 0.5 * 26 = 35.
                    return static_cast<int>(
                        ground + fq * (static_cast<float>(channel(f.col, shift)) - ground));
                };
                v.col = with_rgb(v.col, ch(IM_COL32_R_SHIFT, 22.0f), ch(IM_COL32_G_SHIFT, 22.0f),
                                 ch(IM_COL32_B_SHIFT, 24.0f));
            }
        }
        // Top details are painted right after their own top, before the nearer faces that may have
        // to cover them.
        if (f.column < 0) continue;
        const Column &col = field[f.column];
        const float left = col.x - col.width / 2.0f;
        const float near_z = col.z - col.depth / 2.0f;
        const float h = col.height;
        for (int k = 0; k < 24; ++k) {
            // Seeds depend on the column and k but not on time, so the marks do not flicker. An
            // offset of at most 0.92 plus a size of at most 0.05 keeps them on the top.
            const uint32_t s = static_cast<uint32_t>(col.col_seed + 173 * k);
            auto hn = [&](uint32_t n) { return unit(lowbias32(s + n)); };
            const float x = left + (0.04f + 0.88f * hn(1)) * col.width;
            const float z = near_z + (0.04f + 0.88f * hn(2)) * col.depth;
            const float w = (0.018f + 0.032f * hn(3)) * col.width;
            const float d = (0.018f + 0.032f * hn(4)) * col.depth;
            const Point q[4] = {{x, h, z}, {x + w, h, z}, {x + w, h, z + d}, {x, h, z + d}};
            fill_quad(dl, cam, q, (k % 2 == 0) ? rgb(0x090C14, 22) : rgb(0xEBEDF4, 18));
        }
        int shadows = 0;
        for (int j = 0; j < kColumnCount && shadows < 4; ++j) {
            const Column &o = field[j];
            if (j == f.column || o.height <= h) continue;
            const float diff = o.height - h;
            // A taller column's outline is shifted by the height difference, then cut to this top:
            // 2 units taller moves it 0.62 in x and -0.34 in z. At most four shadows are drawn, in
            // table order.
            const float ox0 = o.x - o.width / 2.0f + 0.31f * diff;
            const float ox1 = o.x + o.width / 2.0f + 0.31f * diff;
            const float oz0 = o.z - o.depth / 2.0f - 0.17f * diff;
            const float oz1 = o.z + o.depth / 2.0f - 0.17f * diff;
            const float ix0 = std::max(ox0, left);
            const float ix1 = std::min(ox1, left + col.width);
            const float iz0 = std::max(oz0, near_z);
            const float iz1 = std::min(oz1, near_z + col.depth);
            if (ix0 >= ix1 || iz0 >= iz1) continue;
            const Point q[4] = {{ix0, h, iz0}, {ix1, h, iz0}, {ix1, h, iz1}, {ix0, h, iz1}};
            fill_quad(dl, cam, q, rgb(0x080C19, 92));
            ++shadows;
        }
    }

    for (int i = 0; i < 7; ++i) {
        const float fi = static_cast<float>(i);
        // The seven lights start about a seventh of a turn apart, and each circles slightly faster
        // than the one before. Drawn after the sorted faces, they are never hidden by them.
        const float ang = (0.4f + 0.033f * fi) * t + 0.897f * fi;
        const float r = 4.0f + 0.38f * fi;
        const ImVec2 sp = cam.project(
            Point{r * std::cos(ang), 10.3f + 1.5f * std::sin(1.3f * ang), r * std::sin(ang)});
        const bool warm = i == 1 || i == 5;
        dl->AddCircleFilled(sp, 7.0f, warm ? rgb(0xBC5042, 10) : rgb(0x7B9DE6, 12), 12);
        dl->AddCircleFilled(sp, 3.2f, warm ? rgb(0xDC6C57, 35) : rgb(0xA1BEF4, 45), 10);
        dl->PathArcTo(sp, 1.3f, 0.0f, 7.0f * kPi / 4.0f, 7);
        dl->PathFillConvex(rgb(0xE1E4F2, 130));
    }

    const float lw = 0.18f * size.x;
    const float th = 0.16f * size.y;
    // Four black bands, darkest at the outer edge, frame the picture; they overlap in the corners,
    // which come out darker still.
    gradient_band(dl, pos, ImVec2(pos.x + lw, end.y), true, true);
    gradient_band(dl, ImVec2(end.x - lw, pos.y), end, true, false);
    gradient_band(dl, pos, ImVec2(end.x, pos.y + th), false, true);
    gradient_band(dl, ImVec2(pos.x, end.y - th), end, false, false);
    dl->PopClipRect();
}

void draw_crt_background_on(ImDrawList *bg, ImDrawList *fg, ImVec2 pos, ImVec2 size, float t) {
    // Without a theme or background list nothing is drawn; a null fg merely leaves out the scan
    // lines.
    if (!g_th || !bg) return;
    const LauncherTheme &th = *g_th;
    if (th.bg_style == 1) {
        draw_ps2_startup_background(bg, pos, size, t);
        return;
    }
    if (th.bg_style == 2) {
        glass_panes(bg, pos, size, t);
        return;
    }
    gradient(bg, th, pos, size);
    if (th.bg_style == 3) spirals(bg, th, pos, size, t);
    if (th.scanlines && fg) scan_lines(fg, th, pos, size);
}

// Needs a running ImGui frame, since the lists and the clock belong to the current context.
void draw_crt_background(ImVec2 pos, ImVec2 size) {
    draw_crt_background_on(ImGui::GetBackgroundDrawList(), ImGui::GetForegroundDrawList(), pos,
                           size, static_cast<float>(ImGui::GetTime()));
}
