/*
 * Swaps emoji sequences in UTF-8 text for placeholder codepoints backed by sprites, and swaps them
 * back for editing limits and the clipboard. emoji_display cuts text with scan_element, renders a
 * new sequence through emoji_sprite_render and stores it in g_emoji_sprites; restoring reads the
 * sequence from that table again. Unless a renderer is set, pictures come from the flag sheet
 * first, then from a colour font through HarfBuzz and FreeType. The tables are plain globals
 * without locking, so calls must not overlap between threads, and g_emoji_px must be positive
 * before placeholders are made.
 */
#include "launcher/shell/kit/emoji/emoji.h"

#include "launcher/shell/kit/pictures/textures.h"
#include "launcher/shell/platform/assets.h"

#include <imgui.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// An entry's index plus kEmojiFirstCodepoint is its placeholder, so entries must not be reordered
// or erased one by one while text still holds placeholders.
std::vector<EmojiSprite> g_emoji_sprites;
// Keyed by the exact bytes of a sequence, so the same emoji with and without a variation selector
// gets two entries.
std::unordered_map<std::string, int> g_emoji_lookup;
// Height in pixels for new sprites. At 0 emoji_display passes sequences through unchanged.
int g_emoji_px = 0;
// Sum of the RGBA bytes held by all sprites; emoji_display stops adding sprites once it exceeds
// kEmojiMaxSpriteBytes.
size_t g_emoji_sprite_bytes = 0;
bool g_emoji_atlas_dirty = false;

namespace {

// Both ends are inclusive, so a single codepoint has lo equal to hi.
struct Range {
    uint32_t lo, hi;
};

// Codepoints that count as emoji without a variation selector. Regional indicators are absent
// because scan_element deals with them before it looks here.
const Range kDefaultEmoji[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F},
    {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF},
};

// Codepoints that stay ordinary text unless U+FE0F follows them.
const Range kTextDefault[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C},   {0x2049, 0x2049},
    {0x2122, 0x2122},   {0x2139, 0x2139},   {0x2194, 0x2199},   {0x21A9, 0x21AA},
    {0x2328, 0x2328},   {0x23CF, 0x23CF},   {0x23ED, 0x23EF},   {0x23F1, 0x23F2},
    {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB},   {0x25B6, 0x25B6},
    {0x25C0, 0x25C0},   {0x25FB, 0x25FC},   {0x2600, 0x2604},   {0x260E, 0x260E},
    {0x2611, 0x2611},   {0x2618, 0x2618},   {0x261D, 0x261D},   {0x2620, 0x2620},
    {0x2622, 0x2623},   {0x2626, 0x2626},   {0x262A, 0x262A},   {0x262E, 0x262F},
    {0x2638, 0x263A},   {0x2640, 0x2640},   {0x2642, 0x2642},   {0x265F, 0x2660},
    {0x2663, 0x2663},   {0x2665, 0x2666},   {0x2668, 0x2668},   {0x267B, 0x267B},
    {0x267E, 0x267E},   {0x2692, 0x2692},   {0x2694, 0x2697},   {0x2699, 0x2699},
    {0x269B, 0x269C},   {0x26A0, 0x26A0},   {0x26A2, 0x26A7},   {0x26B0, 0x26B1},
    {0x26C8, 0x26CD},   {0x26CF, 0x26CF},   {0x26D1, 0x26D1},   {0x26D3, 0x26D3},
    {0x26E9, 0x26E9},   {0x26EB, 0x26F1},   {0x26F4, 0x26F4},   {0x26F7, 0x26F9},
    {0x2702, 0x2704},   {0x2708, 0x2709},   {0x270C, 0x270D},   {0x270F, 0x270F},
    {0x2712, 0x2712},   {0x2714, 0x2714},   {0x2716, 0x2716},   {0x271D, 0x271D},
    {0x2721, 0x2721},   {0x2733, 0x2734},   {0x2744, 0x2744},   {0x2747, 0x2747},
    {0x2763, 0x2764},   {0x27A1, 0x27A1},   {0x2934, 0x2935},   {0x2B05, 0x2B07},
    {0x3030, 0x3030},   {0x303D, 0x303D},   {0x3297, 0x3297},   {0x3299, 0x3299},
    {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F202, 0x1F202}, {0x1F237, 0x1F237},
};

template <size_t N>
bool in(const Range (&set)[N], uint32_t c) {
    for (const Range &r : set)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

bool regional(uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool skin(uint32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// Judges by the first byte alone and does not look at the bytes after it, so callers clamp the
// result to what is left. A stray continuation byte counts as 1, which keeps every scan moving
// forward.
size_t lead_length(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

// Decodes at `p` if anything is left; 0 length at the end.
size_t peek(const unsigned char *p, size_t left, uint32_t *c) {
    return left ? utf8_decode(p, left, c) : 0;
}

// When set, it replaces the whole built-in chain, flags included.
EmojiRenderFn s_renderer = nullptr;

// Flag sheet.
std::vector<uint8_t> g_sheet;
int g_sheet_w = 0;
int g_cell_w = 0;
int g_cell_h = 0;
// Indexed by first and second letter, A being 0; true when the cell has at least one pixel that is
// not fully transparent.
bool g_present[26][26] = {};
bool g_sheet_loaded = false;

// FreeType backend.
bool g_probed = false;
// 2 when the FreeType sample rendered, 0 otherwise. It means nothing until emoji_probe has run.
int g_backend = 0;
// Remembers that font loading was attempted, so a failure is not repeated for each emoji until
// emoji_backend_reset.
bool g_tried = false;
FT_Library g_lib = nullptr;
FT_Face g_face = nullptr;
hb_font_t *g_hb = nullptr;
int g_strike_h = 0;
std::string g_font_file;
const char *const *g_candidates = nullptr;  // a test's list in place of kCandidates
size_t g_candidate_count = 0;

const char *const kCandidates[] = {
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/TTF/NotoColorEmoji.ttf",
    "/usr/local/share/fonts/NotoColorEmoji.ttf",
    "/System/Library/Fonts/Apple Color Emoji.ttc",
};

// Encodes `c` as UTF-8 into `out`; returns the length.
size_t put_utf8(uint32_t c, char out[4]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Box-filter scale of premultiplied-or-straight RGBA `src` to `ow` x `oh`:
// alpha is the mean alpha, colour the alpha-weighted mean.
uint8_t *scale_box(const uint8_t *src, int sw, int sh, int stride_px, int ow, int oh) {
    // Zeroed memory matters: fully transparent output pixels are skipped below and must read as 0.
    // The caller releases the block with free.
    uint8_t *out = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(ow) * oh, 4));
    if (!out) return nullptr;
    for (int oy = 0; oy < oh; ++oy) {
        int y0 = static_cast<int>(std::floor(static_cast<double>(oy) * sh / oh));
        int y1 = static_cast<int>(std::floor(static_cast<double>(oy + 1) * sh / oh));
        // Keeps the span at one source row or more. Scaling 3 rows to 2 gives spans 0 to 1 and 1
        // to 3; scaling 2 rows to 4 would give empty spans without it.
        y1 = std::min(std::max(y1, y0 + 1), sh);
        for (int ox = 0; ox < ow; ++ox) {
            int x0 = static_cast<int>(std::floor(static_cast<double>(ox) * sw / ow));
            int x1 = static_cast<int>(std::floor(static_cast<double>(ox + 1) * sw / ow));
            x1 = std::min(std::max(x1, x0 + 1), sw);
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // The stride is that of the whole sheet, so src can point at one cell inside
                    // it.
                    const uint8_t *p = src + (static_cast<size_t>(y) * stride_px + x) * 4;
                    a += p[3];
                    // Weighting by alpha keeps invisible pixels from darkening edges: an opaque
                    // red pixel averaged with a transparent black one gives full red at alpha 128.
                    r += p[0] * static_cast<double>(p[3]);
                    g += p[1] * static_cast<double>(p[3]);
                    b += p[2] * static_cast<double>(p[3]);
                    ++n;
                }
            uint8_t *o = out + (static_cast<size_t>(oy) * ow + ox) * 4;
            if (n == 0 || a <= 0.0) continue;
            o[0] = static_cast<uint8_t>(std::lround(r / a));
            o[1] = static_cast<uint8_t>(std::lround(g / a));
            o[2] = static_cast<uint8_t>(std::lround(b / a));
            o[3] = static_cast<uint8_t>(std::lround(a / n));
        }
    }
    return out;
}

// Returns 1 when drawn, 0 when a flag was found but could not be drawn, and -1 when this is no
// flag on the sheet. The caller tries the font only after -1.
int render_flag(const char *text, size_t length, int h, EmojiImage *out) {
    // A flag is two regional indicators of four bytes each.
    if (length != 8 || !g_sheet_loaded) return -1;
    uint32_t a = 0;
    uint32_t b = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (utf8_decode(p, 8, &a) != 4 || utf8_decode(p + 4, 4, &b) != 4 || !regional(a) ||
        !regional(b))
        return -1;
    // The letters pick the cell: F and R give row 5 and column 17.
    const int row = static_cast<int>(a - 0x1F1E6);
    const int col = static_cast<int>(b - 0x1F1E6);
    if (!g_present[row][col]) return -1;
    // Keeps the cell's aspect ratio: a 40 by 30 cell at height 20 becomes 27 wide.
    const int ow = static_cast<int>(std::lround(static_cast<double>(g_cell_w) * h / g_cell_h));
    if (ow <= 0) return 0;
    const uint8_t *cell =
        g_sheet.data() + (static_cast<size_t>(row) * g_cell_h * g_sheet_w + col * g_cell_w) * 4;
    out->pixels = scale_box(cell, g_cell_w, g_cell_h, g_sheet_w, ow, h);
    if (!out->pixels) return 0;
    out->width = ow;
    out->height = h;
    return 1;
}

// On failure g_face is put back to null, since ft_init tests it to see whether a font was found.
// The file name is recorded only for a font that opened.
bool open_face(const char *path) {
    if (FT_New_Face(g_lib, path, 0, &g_face) != 0) {
        g_face = nullptr;
        return false;
    }
    g_font_file = path;
    return true;
}

// Loads the library and one font on the first call, then answers from g_face. g_tried is set
// before the work, so a failed start is final until a reset.
bool ft_init() {
    if (g_tried) return g_face != nullptr;
    g_tried = true;
    if (FT_Init_FreeType(&g_lib) != 0) {
        g_lib = nullptr;
        return false;
    }
    // The environment's font, then the one the build ships beside the
    // program (a test's own list replaces both the shipped and the system
    // fonts), then the system's.
    const char *env = std::getenv("VESSA_UI_EMOJI_FONT");
    const std::string shipped = asset("assets/fonts/NotoColorEmoji.ttf").string();
    // Short-circuiting carries the order: a font from the environment ends the search, a test's
    // list skips the shipped font, and the list is walked only if nothing has opened so far.
    if (!(env && *env && open_face(env)) && (g_candidates || !open_face(shipped.c_str()))) {
        const char *const *list = g_candidates ? g_candidates : kCandidates;
        const size_t count = g_candidates ? g_candidate_count : std::size(kCandidates);
        size_t i = 0;
        while (i < count && !open_face(list[i])) ++i;
    }
    if (!g_face) return false;
    // The renderer relies on embedded colour bitmaps, so a font without colour or without fixed
    // sizes is closed and the backend stays off.
    if (!FT_HAS_COLOR(g_face) || g_face->num_fixed_sizes < 1) {
        FT_Done_Face(g_face);
        g_face = nullptr;
        return false;
    }
    int best = 0;
    // The tallest strike is taken so that later scaling mostly shrinks the picture and loses less
    // detail.
    for (int i = 1; i < g_face->num_fixed_sizes; ++i)
        if (g_face->available_sizes[i].height > g_face->available_sizes[best].height) best = i;
    FT_Select_Size(g_face, best);
    g_strike_h = g_face->available_sizes[best].height;
    // Metrics are in 26.6 fixed point, hence the shift by 6. A positive height is needed because
    // it becomes the canvas height and a divisor.
    if (g_strike_h <= 0) g_strike_h = static_cast<int>(g_face->size->metrics.height >> 6);
    if (g_strike_h <= 0) g_strike_h = 109;
    // Created after the size is selected, because HarfBuzz takes its scale from the face at this
    // point. It also holds its own reference to the face.
    g_hb = hb_ft_font_create_referenced(g_face);
    return true;
}

}  // namespace

// available must be at least 1, as the first byte is read unchecked. The bytes E2 9C 85 give (2 <<
// 12) | (0x1C << 6) | 5 = 0x2705 with length 3.
size_t utf8_decode(const unsigned char *b, size_t available, uint32_t *out) {
    // The range test comes before the read, so a sequence cut off at the end is treated as
    // malformed and not read past.
    const auto cont = [&](size_t i) { return i < available && (b[i] & 0xC0) == 0x80; };
    if (b[0] < 0x80) {
        *out = b[0];
        return 1;
    }
    if ((b[0] & 0xE0) == 0xC0 && cont(1)) {
        *out = ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
        return 2;
    }
    if ((b[0] & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        *out = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
        return 3;
    }
    if ((b[0] & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        *out = ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) |
               (b[3] & 0x3Fu);
        return 4;
    }
    *out = 0xFFFD;
    // A malformed byte is consumed alone, and decoding can pick up again at the next byte.
    return 1;
}

// Returns the byte length of the emoji element at p, or 0 when ordinary text starts there.
// Sequences glued by U+200D are not followed here; emoji_display joins them.
size_t scan_element(const unsigned char *p, size_t available) {
    if (available == 0) return 0;
    uint32_t c = 0;
    size_t len = utf8_decode(p, available, &c);
    uint32_t next = 0;
    size_t n = 0;
    if (regional(c)) {
        n = peek(p + len, available - len, &next);
        // Two indicators form one element and a lone one stands by itself, so three in a row split
        // into a pair and a single.
        return (n && regional(next)) ? len + n : len;
    }
    if (c == '#' || c == '*' || (c >= '0' && c <= '9')) {
        n = peek(p + len, available - len, &next);
        if (n && next == 0xFE0F) {
            len += n;
            n = peek(p + len, available - len, &next);
        }
        // A digit, # or * is an emoji only when the keycap mark follows, with or without the
        // selector. With it the element is 1 + 3 + 3 = 7 bytes; a bare digit gives 0.
        return (n && next == 0x20E3) ? len + n : 0;
    }
    if (in(kDefaultEmoji, c)) {
        n = peek(p + len, available - len, &next);
        if (n && next == 0xFE0F) {
            len += n;
            n = peek(p + len, available - len, &next);
        }
        // A skin tone extends its base emoji but not another skin tone, so two tones in a row stay
        // separate elements.
        if (n && skin(next) && !skin(c)) {
            len += n;
            n = peek(p + len, available - len, &next);
        }
        // Tag characters are taken in only when the closing U+E007F is present; otherwise the
        // element ends before them. A base with five tags and the closing one is 4 + 20 + 4 = 28
        // bytes.
        if (n && next >= 0xE0020 && next <= 0xE007E) {
            size_t t = len;
            while ((n = peek(p + t, available - t, &next)) && next >= 0xE0020 && next <= 0xE007E)
                t += n;
            if (n && next == 0xE007F) len = t + n;
        }
        return len;
    }
    if (in(kTextDefault, c)) {
        n = peek(p + len, available - len, &next);
        // U+2764 alone is left to the text font, while U+2764 U+FE0F is an element of 6 bytes.
        if (!n || next != 0xFE0F) return 0;
        len += n;
        n = peek(p + len, available - len, &next);
        if (n && skin(next)) len += n;
        return len;
    }
    return 0;
}

// Affects sprites rendered from now on; existing ones keep their pictures. Null goes back to the
// built-in chain.
void emoji_set_renderer(EmojiRenderFn fn) { s_renderer = fn; }

// Finds out whether the font backend works by rendering a sample at 16 pixels, and remembers the
// answer. The pixels are freed in either case, as free accepts null.
int emoji_probe() {
    if (!g_probed) {
        g_probed = true;
        EmojiImage probe{};
        g_backend = recomp_emoji_render_freetype("\xF0\x9F\x98\x80", 4, 16, &probe) ? 2 : 0;
        std::free(probe.pixels);
    }
    return g_backend;
}

// Tears down in order of dependence: the HarfBuzz font refers to the face, and the face belongs to
// the library. The candidate list is kept by pointer and must outlive its use; null brings back
// the built-in list.
void emoji_backend_reset(const char *const *candidates, size_t count) {
    if (g_hb) hb_font_destroy(g_hb);
    if (g_face) FT_Done_Face(g_face);
    if (g_lib) FT_Done_FreeType(g_lib);
    g_hb = nullptr;
    g_face = nullptr;
    g_lib = nullptr;
    g_tried = false;
    g_strike_h = 0;
    g_font_file.clear();
    g_probed = false;
    g_backend = 0;
    g_candidates = candidates;
    g_candidate_count = candidates ? count : 0;
}

// The pointer is valid until the next font is opened or the backend is reset.
const char *emoji_font_file() { return g_font_file.c_str(); }

// Key and codepoint stay, so placeholders in text keep their meaning and the sprite can be
// rendered again. The min keeps the unsigned total from wrapping below zero.
void emoji_sprite_drop_image(EmojiSprite &sprite) {
    g_emoji_sprite_bytes -= std::min(g_emoji_sprite_bytes, sprite.pixels.size());
    sprite.pixels.clear();
    sprite.pixels.shrink_to_fit();
    sprite.width = 0;
    sprite.height = 0;
    sprite.has_image = false;
}

// The old picture goes first, so its bytes are not counted twice and a failed render leaves the
// sprite without an image. A renderer's pixels must come from malloc or calloc, because they are
// freed here.
bool emoji_sprite_render(EmojiSprite &sprite, int pixel_height) {
    emoji_sprite_drop_image(sprite);
    EmojiImage img{};
    const char *text = sprite.key.data();
    const size_t length = sprite.key.size();
    const int ok = s_renderer ? s_renderer(text, length, pixel_height, &img)
                              : recomp_emoji_render(text, length, pixel_height, &img);
    if (ok && img.pixels && img.width > 0 && img.height > 0) {
        const size_t bytes = static_cast<size_t>(img.width) * img.height * 4;
        sprite.pixels.assign(img.pixels, img.pixels + bytes);
        sprite.width = img.width;
        sprite.height = img.height;
        sprite.has_image = true;
        g_emoji_sprite_bytes += bytes;
    }
    std::free(img.pixels);
    return sprite.has_image;
}

// Shapes the text, copies the glyph bitmaps, composes them on a canvas of strike height and scales
// that to pixel_height. out is written only on success, and its pixels then belong to the caller.
int recomp_emoji_render_freetype(const char *text, size_t length, int pixel_height,
                                 EmojiImage *out) {
    if (!ft_init()) return 0;
    struct Glyph {
        unsigned id;
        int advance;
    };
    std::vector<Glyph> glyphs;
    hb_buffer_t *buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text, static_cast<int>(length), 0, static_cast<int>(length));
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_COMMON);
    hb_buffer_set_language(buf, hb_language_from_string("en", -1));
    hb_shape(g_hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buf, &count);
    // Glyph 0 is the font's missing-glyph entry and is dropped; at most 16 glyphs are kept.
    // Advances are in 1/64 pixel, so 8704 becomes 136.
    for (unsigned i = 0; i < count && glyphs.size() < 16; ++i)
        if (info[i].codepoint != 0)
            glyphs.push_back(Glyph{info[i].codepoint, pos[i].x_advance / 64});
    hb_buffer_destroy(buf);
    if (glyphs.empty()) return 0;
    struct Bitmap {
        std::vector<uint8_t> bgra;
        int w, h, pitch, left, top;
    };
    std::vector<Bitmap> bitmaps;
    int width = 0;
    for (Glyph &g : glyphs) {
        if (FT_Load_Glyph(g_face, g.id, FT_LOAD_COLOR) != 0) return 0;
        FT_GlyphSlot slot = g_face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        Bitmap bm{};
        bm.left = slot->bitmap_left;
        bm.top = slot->bitmap_top;
        // Only colour bitmaps are copied. Another pixel mode leaves an empty bitmap that still
        // takes up its advance.
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            bm.w = static_cast<int>(slot->bitmap.width);
            bm.h = static_cast<int>(slot->bitmap.rows);
            bm.pitch = slot->bitmap.pitch;
            // A copy is needed because the next FT_Load_Glyph reuses the face's one glyph slot.
            bm.bgra.assign(slot->bitmap.buffer,
                           slot->bitmap.buffer + static_cast<size_t>(std::abs(bm.pitch)) * bm.h);
        }
        // Without an advance from shaping, the slot's own is used, then the bitmap width, so that
        // glyphs do not pile up at one position.
        if (g.advance <= 0)
            g.advance = slot->advance.x > 0 ? static_cast<int>(slot->advance.x >> 6)
                                            : static_cast<int>(slot->bitmap.width);
        width += g.advance;
        bitmaps.push_back(std::move(bm));
    }
    const int height = g_strike_h;
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
    const int ascender = static_cast<int>(g_face->size->metrics.ascender >> 6);
    int pen = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Bitmap &bm = bitmaps[i];
        const int ox = pen + bm.left;
        // Bitmap tops are measured up from the baseline and canvas rows run down from the
        // ascender: ascender 95 and top 80 start at row 15. A taller bitmap starts at row 0.
        const int oy = std::max(0, ascender - bm.top);
        for (int y = 0; y < bm.h; ++y) {
            const int cy = oy + y;
            if (cy < 0 || cy >= height) continue;
            for (int x = 0; x < bm.w; ++x) {
                const int cx = ox + x;
                if (cx < 0 || cx >= width) continue;
                const uint8_t *s = bm.bgra.data() + static_cast<size_t>(y) * bm.pitch + x * 4;
                uint8_t *d = canvas.data() + (static_cast<size_t>(cy) * width + cx) * 4;
                const int sa = s[3];
                // FreeType delivers premultiplied BGRA, reordered here to RGBA. The loop below
                // lays it over earlier glyphs: with source alpha 128, a canvas value of 200
                // contributes 200 * 127 / 255 = 99.
                const uint8_t src[4] = {s[2], s[1], s[0], s[3]};
                for (int k = 0; k < 4; ++k)
                    d[k] = static_cast<uint8_t>(src[k] + d[k] * (255 - sa) / 255);
            }
        }
        pen += glyphs[i].advance;
    }
    // Scale the premultiplied canvas and return straight alpha.
    const double f = static_cast<double>(pixel_height) / height;
    // A canvas of 136 by 128 at pixel_height 32 has the factor 0.25 and becomes 34 wide.
    const int ow = std::max(1, static_cast<int>(std::lround(width * f)));
    const int oh = pixel_height;
    uint8_t *o = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(ow) * oh, 4));
    if (!o) return 0;
    for (int oy = 0; oy < oh; ++oy) {
        int y0 = static_cast<int>(std::floor(static_cast<double>(oy) * height / oh));
        int y1 = std::min(
            std::max(static_cast<int>(std::floor(static_cast<double>(oy + 1) * height / oh)),
                     y0 + 1),
            height);
        for (int ox = 0; ox < ow; ++ox) {
            int x0 = static_cast<int>(std::floor(static_cast<double>(ox) * width / ow));
            int x1 = std::min(
                std::max(static_cast<int>(std::floor(static_cast<double>(ox + 1) * width / ow)),
                         x0 + 1),
                width);
            // Plain sums are enough here, unlike in scale_box, because the canvas colours already
            // carry their alpha.
            double sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++n)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += canvas[(static_cast<size_t>(y) * width + x) * 4 + k];
            if (n == 0) continue;
            uint8_t *d = o + (static_cast<size_t>(oy) * ow + ox) * 4;
            const double a = sum[3] / n;
            d[3] = static_cast<uint8_t>(a);
            // Dividing by alpha undoes the premultiplication: a mean of 60 at alpha 120 becomes
            // 127. Below 1 the stored alpha is 0, so the colour stays 0 as well.
            if (a >= 1.0)
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<uint8_t>(std::min(255.0, (sum[k] / n) * 255.0 / a));
        }
    }
    out->width = ow;
    out->height = oh;
    out->pixels = o;
    return 1;
}

int recomp_emoji_render(const char *text, size_t length, int pixel_height, EmojiImage *out) {
    *out = EmojiImage{};
    if (!text || length == 0 || pixel_height <= 0) return 0;
    const int flag = render_flag(text, length, pixel_height, out);
    // 0 and 1 both end here, so a flag that is on the sheet but cannot be drawn is not sent to the
    // font.
    if (flag >= 0) return flag;
    emoji_probe();
    if (g_backend != 2) return 0;
    return recomp_emoji_render_freetype(text, length, pixel_height, out);
}

// All or nothing: if one codepoint of the converted symbol cannot be drawn, the whole text is
// replaced by the fallback. Without an ImGui context there is no font, so the fallback is used
// too.
void emoji_display_or(const char *symbol, const char *fallback, char *dst, size_t dst_size) {
    emoji_display(symbol, dst, dst_size);
    if (!dst || dst_size == 0) return;
    const ImFont *font = ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
    const auto *s = reinterpret_cast<const unsigned char *>(dst);
    const size_t len = std::strlen(dst);
    bool drawable = font != nullptr;
    for (size_t i = 0; drawable && i < len;) {
        uint32_t c = 0;
        const size_t n = peek(s + i, len - i, &c);
        if (!n) break;
        i += n;
        const uint32_t first = static_cast<uint32_t>(kEmojiFirstCodepoint);
        // The lower bound is tested first because the unsigned subtraction would wrap for smaller
        // codepoints.
        const bool placeholder = c >= first && c - first < static_cast<uint32_t>(kEmojiMaxSprites);
        const bool selector = c == 0xFE0Fu;  // draws nothing of its own
        // Codepoints above U+FFFF count as not drawable here; the width test also keeps the cast
        // from cutting them to some other glyph.
        drawable = placeholder || selector ||
                   (c <= 0xFFFFu && font->FindGlyphNoFallback(static_cast<ImWchar>(c)));
    }
    if (!drawable) std::snprintf(dst, dst_size, "%s", fallback ? fallback : "");
}

// Output is terminated at every point and stops before the first piece that does not fit, never in
// the middle of one. dst is cleared before source is read, so the two must not overlap.
void emoji_display(const char *source, char *dst, size_t dst_size) {
    if (!dst || dst_size == 0) return;
    size_t o = 0;
    dst[0] = '\0';
    if (!source) return;
    const auto *s = reinterpret_cast<const unsigned char *>(source);
    const size_t len = std::strlen(source);
    auto copy = [&](const unsigned char *p, size_t n) {
        // The extra byte is for the terminator: a 3-byte placeholder needs 4 bytes free.
        if (o + n + 1 > dst_size) return false;
        std::memcpy(dst + o, p, n);
        o += n;
        dst[o] = '\0';
        return true;
    };
    size_t i = 0;
    while (i < len) {
        size_t el = scan_element(s + i, len - i);
        if (el == 0) {
            const size_t n = std::min(lead_length(s[i]), len - i);
            if (!copy(s + i, n)) return;
            i += n;
            continue;
        }
        size_t end = i + el;
        // Elements joined by U+200D become one key, so two 4-byte emoji with a joiner make a
        // sequence of 11 bytes. A joiner with no element after it is left for the next round as
        // plain text.
        for (;;) {
            uint32_t c = 0;
            const size_t n = peek(s + end, len - end, &c);
            if (!n || c != 0x200D) break;
            const size_t next = scan_element(s + end + n, len - end - n);
            if (next == 0) break;
            end += n + next;
        }
        const std::string key(source + i, end - i);
        if (g_emoji_px <= 0) {
            if (!copy(s + i, end - i)) return;
            i = end;
            continue;
        }
        auto it = g_emoji_lookup.find(key);
        int index = -1;
        if (it != g_emoji_lookup.end()) {
            index = it->second;
        } else if (static_cast<int>(g_emoji_sprites.size()) < kEmojiMaxSprites &&
                   g_emoji_sprite_bytes <= kEmojiMaxSpriteBytes) {
            EmojiSprite sp{key, kEmojiFirstCodepoint + static_cast<int>(g_emoji_sprites.size()),
                           0,   0,
                           {},  false,
                           -1};
            // The entry is stored even if rendering fails, so the lookup finds it next time and
            // the render is not repeated each time the text is converted.
            if (emoji_sprite_render(sp, g_emoji_px)) g_emoji_atlas_dirty = true;
            index = static_cast<int>(g_emoji_sprites.size());
            g_emoji_sprites.push_back(std::move(sp));
            g_emoji_lookup.emplace(key, index);
        }
        // Without an image, or with the limits reached, the original bytes are written and the
        // text loses nothing.
        if (index >= 0 && g_emoji_sprites[index].has_image) {
            char ph[4];
            const size_t n = put_utf8(static_cast<uint32_t>(g_emoji_sprites[index].codepoint), ph);
            if (!copy(reinterpret_cast<const unsigned char *>(ph), n)) return;
        } else if (!copy(s + i, end - i)) {
            return;
        }
        i = end;
    }
}

namespace {

// Restores `source` into `out`, stopping before a piece that would make it
// longer than `limit` bytes.
void restore_into(const char *source, std::string &out, size_t limit) {
    out.clear();
    if (!source) return;
    const auto *s = reinterpret_cast<const unsigned char *>(source);
    const size_t len = std::strlen(source);
    size_t i = 0;
    while (i < len) {
        const size_t n = std::min(lead_length(s[i]), len - i);
        const char *piece = source + i;
        size_t piece_len = n;
        // Placeholders are three bytes long in UTF-8, so other lengths need no lookup. A codepoint
        // beyond the current table is copied as it stands.
        if (n == 3) {
            uint32_t c = 0;
            const auto first = static_cast<uint32_t>(kEmojiFirstCodepoint);
            if (utf8_decode(s + i, 3, &c) == 3 && c >= first &&
                c - first < g_emoji_sprites.size()) {
                const std::string &key = g_emoji_sprites[c - first].key;
                piece = key.data();
                piece_len = key.size();
            }
        }
        if (out.size() + piece_len > limit) break;
        out.append(piece, piece_len);
        i += n;
    }
}

const char *(*s_clipboard_get)(void *) = nullptr;
void (*s_clipboard_set)(void *, const char *) = nullptr;
// Owns the text whose pointer clipboard_get returns; the next call overwrites it.
std::string s_clipboard_text;

const char *clipboard_get(void *user_data) {
    const char *text = s_clipboard_get ? s_clipboard_get(user_data) : nullptr;
    if (!text) return nullptr;
    // Placeholders are never longer than their sequence.
    s_clipboard_text.assign(std::strlen(text) + 1, '\0');
    emoji_display(text, s_clipboard_text.data(), s_clipboard_text.size());
    return s_clipboard_text.c_str();
}

// Copied text leaves with its real sequences, since placeholders mean nothing to other programs.
void clipboard_set(void *user_data, const char *text) {
    if (!s_clipboard_set) return;
    std::string restored;
    restore_into(text, restored, SIZE_MAX);
    s_clipboard_set(user_data, restored.c_str());
}

}  // namespace

// The limit of 1023 leaves room for the terminator in dst. The result is built in a separate
// string first, so dst may be the source buffer.
void emoji_restore(const char *source, char dst[1024]) {
    std::string out;
    restore_into(source, out, 1023);
    std::memcpy(dst, out.c_str(), out.size() + 1);
}

void emoji_text_input(char *text, size_t size) {
    if (!text || size == 0) return;
    // A copy is required because the conversion writes into the buffer it reads from. The length
    // is bounded by size - 1 in case the text has no terminator.
    const std::string typed(text, strnlen(text, size - 1));
    emoji_display(typed.c_str(), text, size);
}

void emoji_hook_clipboard(ImGuiIO &io) {
    // A second call must not save the hooks as the previous handlers, or clipboard_get would call
    // itself without end.
    if (io.GetClipboardTextFn == clipboard_get) return;
    s_clipboard_get = io.GetClipboardTextFn;
    s_clipboard_set = io.SetClipboardTextFn;
    io.GetClipboardTextFn = clipboard_get;
    io.SetClipboardTextFn = clipboard_set;
}

// Takes a sheet of 26 by 26 equal cells, row by first letter and column by second; 1040 by 780
// gives cells of 40 by 30. A refused sheet also switches off the one set before.
bool emoji_flag_sheet_set(const uint8_t *rgba, int w, int h) {
    g_sheet_loaded = false;
    if (!rgba || w <= 25 || h <= 25 || w % 26 != 0 || h % 26 != 0) return false;
    g_sheet.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
    g_sheet_w = w;
    g_cell_w = w / 26;
    g_cell_h = h / 26;
    for (int r = 0; r < 26; ++r)
        for (int c = 0; c < 26; ++c) {
            bool any = false;
            for (int y = 0; y < g_cell_h && !any; ++y)
                for (int x = 0; x < g_cell_w && !any; ++x)
                    any = g_sheet[((static_cast<size_t>(r) * g_cell_h + y) * w + c * g_cell_w + x) *
                                      4 +
                                  3] != 0;
            g_present[r][c] = any;
        }
    // Set last, once the cell sizes and g_present match the new pixels.
    g_sheet_loaded = true;
    return true;
}

bool emoji_flag_sheet_load() {
    LauncherImage img;
    const std::string path = asset("assets/img/flags.png").string();
    if (!launcher_image_decode(path.c_str(), -1, 1 << 30, &img) ||
        !emoji_flag_sheet_set(img.rgba.data(), img.width, img.height)) {
        std::fprintf(stderr,
                     "[vui] no flag sheet at assets/img/flags.png; flags fall back to "
                     "the emoji provider\n");
        return false;
    }
    return true;
}

bool emoji_flag_sheet_loaded() { return g_sheet_loaded; }

// Font backend and flag sheet are left alone. Placeholders still in text can no longer be
// restored, and conversion stays off until g_emoji_px is set again.
void emoji_reset() {
    g_emoji_sprites.clear();
    g_emoji_lookup.clear();
    g_emoji_px = 0;
    g_emoji_sprite_bytes = 0;
    g_emoji_atlas_dirty = false;
}

// Restores the whole buffer and converts it anew, so a skin tone or joiner typed behind an
// existing placeholder merges with it into one emoji. Leaves the buffer alone when nothing changes
// or the result would not fit.
int emoji_input_callback(ImGuiInputTextCallbackData *data) {
    if (!data || data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
    char restored[1024];
    char shown[1024];
    emoji_restore(data->Buf, restored);
    emoji_display(restored, shown, sizeof shown);
    if (std::strcmp(shown, data->Buf) == 0) return 0;
    const int shown_len = static_cast<int>(std::strlen(shown));
    if (shown_len >= data->BufSize) return 0;
    // Kept within the text and within head, which needs its last byte for the terminator.
    const int cursor = std::min(std::clamp(data->CursorPos, 0, data->BufTextLen), 1023);
    char head[1024];
    std::memcpy(head, data->Buf, static_cast<size_t>(cursor));
    head[cursor] = '\0';
    char head_restored[1024];
    char head_shown[1024];
    emoji_restore(head, head_restored);
    emoji_display(head_restored, head_shown, sizeof head_shown);
    // The new cursor is the length of the converted text before the old one: after "a" and a
    // 4-byte emoji, cursor 5 becomes 4, as the placeholder takes 3 bytes.
    const int new_cursor = static_cast<int>(std::strlen(head_shown));
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, shown);
    // Set after the edits, because DeleteChars and InsertChars move the cursor themselves.
    data->CursorPos = data->SelectionStart = data->SelectionEnd = new_cursor;
    return 0;
}
