#include "launcher/shell/kit/pictures/textures.h"

#include <SDL_opengl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/file_open.h"

#include <stb_image.h>

namespace {

// Largest picture file read: far above any picture the pixel limit lets
// through, small enough to hold in memory.
constexpr long kMaxImageFileBytes = 256L * 1024 * 1024;

uint32_t be32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
unsigned be16(const uint8_t *p) { return (unsigned{p[0]} << 8) | p[1]; }

}  // namespace

// A PNG's chunks must each lie within the data, and none of its image data
// chunks may be empty: stb's decoder copies an empty first one through a
// null buffer, which is undefined. Non-PNG data passes.
bool launcher_png_chunks_sound(const uint8_t *data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = be32(data + at);
        if (length > size - at - 12) return false;
        const uint8_t *type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

namespace {

// One DHT segment's body: tables of class 0-1 and id 0-3 whose 16 counts
// add up to at most 256 codes (the decoder's arrays hold 256 and an end
// mark), filling it exactly. Code lengths that do not fit are the decoder's
// own refusal.
bool dht_sound(const uint8_t *p, size_t len) {
    size_t at = 0;
    while (at < len) {
        if (len - at < 17) return false;
        const unsigned tc = p[at] >> 4, th = p[at] & 15;
        if (tc > 1 || th > 3) return false;
        unsigned total = 0;
        for (unsigned j = 0; j < 16; ++j) total += p[at + 1 + j];
        if (total > 256 || len - at - 17 < total) return false;
        at += 17 + total;
    }
    return true;
}

// One DQT segment's body: tables of precision 0-1 and id 0-3, exactly.
bool dqt_sound(const uint8_t *p, size_t len) {
    size_t at = 0;
    while (at < len) {
        const unsigned pq = p[at] >> 4, tq = p[at] & 15;
        if (pq > 1 || tq > 3) return false;
        const size_t body = pq ? 128 : 64;
        if (len - at - 1 < body) return false;
        at += 1 + body;
    }
    return true;
}

}  // namespace

bool launcher_jpeg_segments_sound(const uint8_t *d, size_t size) {
    if (size < 2 || d[0] != 0xFF || d[1] != 0xD8) return true;
    size_t pos = 2;
    unsigned components = 0;  // of the frame; 0 before it
    bool scanned = false;
    while (pos < size) {
        if (d[pos] != 0xFF || pos + 1 >= size) return false;
        const uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {  // fill byte
            pos += 1;
            continue;
        }
        pos += 2;
        if (marker == 0xD9) return components && scanned;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0x00 || marker == 0xD8) return false;
        if (size - pos < 2) return false;
        const size_t len = be16(d + pos);
        if (len < 2 || len > size - pos) return false;
        const uint8_t *body = d + pos + 2;
        const size_t body_len = len - 2;
        const size_t next = pos + len;
        if (marker == 0xC4) {
            if (!dht_sound(body, body_len)) return false;
        } else if (marker == 0xDB) {
            if (!dqt_sound(body, body_len)) return false;
        } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (components || body_len < 6 || body[0] != 8) return false;
            const unsigned n = body[5];
            if (n < 1 || n > 4 || body_len != 6 + 3 * size_t(n)) return false;
            if (be16(body + 1) == 0 || be16(body + 3) == 0) return false;
            for (unsigned c = 0; c < n; ++c) {
                const uint8_t hv = body[6 + 3 * c + 1], tq = body[6 + 3 * c + 2];
                if ((hv >> 4) < 1 || (hv >> 4) > 4 || (hv & 15) < 1 || (hv & 15) > 4 || tq > 3)
                    return false;
            }
            components = n;
        } else if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC)) {
            return false;  // lossless, hierarchical or arithmetic frames
        } else if (marker == 0xDD || marker == 0xDC) {
            if (body_len != 2) return false;
        } else if (marker == 0xDA) {
            if (!components || body_len < 1) return false;
            const unsigned ns = body[0];
            if (ns < 1 || ns > components || body_len != 4 + 2 * size_t(ns)) return false;
            for (unsigned c = 0; c < ns; ++c)
                if ((body[2 + 2 * c] >> 4) > 3 || (body[2 + 2 * c] & 15) > 3) return false;
            const uint8_t *tail = body + 1 + 2 * ns;
            if (tail[0] > 63 || tail[1] > 63 || (tail[2] >> 4) > 13 || (tail[2] & 15) > 13)
                return false;
            scanned = true;
            // The entropy-coded data runs to the next marker that is neither
            // a stuffed zero nor a restart; data that simply ends there is
            // left to the decoder, which copes with a cut stream.
            pos = next;
            while (pos < size) {
                if (d[pos] != 0xFF) {
                    ++pos;
                    continue;
                }
                if (pos + 1 >= size) return true;
                const uint8_t after = d[pos + 1];
                if (after == 0x00 || (after >= 0xD0 && after <= 0xD7)) pos += 2;
                else if (after == 0xFF) pos += 1;
                else break;
            }
            continue;
        }
        pos = next;
    }
    return components && scanned;
}

namespace {

bool size_ok(int w, int h, int max_side) {
    return w >= 1 && h >= 1 && static_cast<long long>(w) * h <= kLauncherTextureMaxPixels &&
           (w > h ? w : h) <= max_side;
}

// Takes over stb's pixels (freeing them) when they have the probed size,
// then applies the colour key.
bool adopt_pixels(stbi_uc *pixels, int w, int h, int dw, int dh, int key_tolerance,
                  LauncherImage *out) {
    if (!pixels || dw != w || dh != h) {
        stbi_image_free(pixels);
        return false;
    }
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    out->width = w;
    out->height = h;
    out->rgba.assign(pixels, pixels + n * 4);
    stbi_image_free(pixels);
    if (key_tolerance != -1) {
        uint8_t *p = out->rgba.data();
        const int kr = p[0];
        const int kg = p[1];
        const int kb = p[2];
        for (size_t i = 0; i < n; ++i, p += 4) {
            const int dr = std::abs(p[0] - kr);
            const int dg = std::abs(p[1] - kg);
            const int db = std::abs(p[2] - kb);
            int d = dr > dg ? dr : dg;
            d = d > db ? d : db;
            if (d <= key_tolerance) p[3] = 0;
        }
    }
    return true;
}

}  // namespace

bool launcher_image_decode(const char *path, int key_tolerance, int max_side, LauncherImage *out) {
    *out = LauncherImage{};
    if (!path) return false;
    FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    // The header is checked before the whole file is read.
    int w = 0;
    int h = 0;
    int comp = 0;
    bool ok = stbi_info_from_file(f, &w, &h, &comp) != 0 && size_ok(w, h, max_side);
    long size = -1;
    if (ok && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    ok = ok && size > 0 && size <= kMaxImageFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok &&
           launcher_image_decode_memory(bytes.data(), bytes.size(), key_tolerance, max_side, out);
}

bool launcher_image_decode_memory(const uint8_t *data, size_t size, int key_tolerance, int max_side,
                                  LauncherImage *out) {
    *out = LauncherImage{};
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    const int len = static_cast<int>(size);
    int w = 0;
    int h = 0;
    int comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp) || !size_ok(w, h, max_side)) return false;
    if (!launcher_png_chunks_sound(data, size) || !launcher_jpeg_segments_sound(data, size))
        return false;
    int dw = 0;
    int dh = 0;
    stbi_uc *pixels = stbi_load_from_memory(data, len, &dw, &dh, &comp, 4);
    return adopt_pixels(pixels, w, h, dw, dh, key_tolerance, out);
}

LauncherTexture load_impl(const char *path, int key_tolerance) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    LauncherImage image;
    if (!launcher_image_decode(path, key_tolerance, static_cast<int>(max_size), &image))
        return LauncherTexture{};
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return LauncherTexture{};
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return LauncherTexture{id, image.width, image.height};
}

LauncherTexture launcher_texture_load(const char *path) { return load_impl(path, -1); }

void launcher_texture_free(LauncherTexture *texture) {
    if (!texture || texture->id == 0) return;
    GLuint id = texture->id;
    glDeleteTextures(1, &id);
    texture->id = 0;
}
