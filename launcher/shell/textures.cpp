/*
 * Turns a picture file or a picture in memory into RGBA pixels through stb_image, and from there
 * into an OpenGL texture. The file route checks the header, reads the file within a size limit and
 * hands the bytes to the memory route, which probes them again, checks the PNG structure and
 * decodes. Both routes reset the output image first, so a failed decode leaves it empty. Loading
 * and freeing textures need a current GL context, and the caller owns a loaded texture until it is
 * freed.
 */
#include "launcher/shell/textures.h"

#include <SDL_opengl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Largest picture file read: far above any picture the pixel limit lets
// through, small enough to hold in memory.
constexpr long kMaxImageFileBytes = 256L * 1024 * 1024;

// Builds the big-endian value byte by byte, so p needs no alignment: 00 00 01 02 gives 258. Four
// bytes must be readable.
uint32_t be32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// A PNG's chunks must each lie within the data, and none of its image data
// chunks may be empty: stb's decoder copies an empty first one through a
// null buffer, which is undefined. Non-PNG data passes.
bool launcher_png_chunks_sound(const uint8_t *data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the payload and a 4-byte checksum, hence 12 bytes
    // besides the payload. The loop condition also keeps size - at - 12 from wrapping below zero.
    while (at + 12 <= size) {
        const uint32_t length = be32(data + at);
        if (length > size - at - 12) return false;
        const uint8_t *type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    // Data that runs out before an IEND chunk is refused.
    return false;
}

namespace {

// The product is taken in long long because two large sides could overflow an int. The longer side
// is limited separately, so a very long, thin picture can fail with few pixels.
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
    // -1 turns keying off. Otherwise the top-left pixel is the key, and a pixel turns transparent
    // when its largest channel difference is within the tolerance: key 255,0,255 against 250,4,255
    // differs by 5, so tolerance 5 clears it and 4 does not. The colour bytes stay as they were.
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
    FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    // The header is checked before the whole file is read.
    int w = 0;
    int h = 0;
    int comp = 0;
    bool ok = stbi_info_from_file(f, &w, &h, &comp) != 0 && size_ok(w, h, max_side);
    long size = -1;
    if (ok && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The size was measured at the end of the file, so the read must first seek back to the start.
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
    // stb takes the length as an int, so larger buffers are refused before the cast.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    const int len = static_cast<int>(size);
    int w = 0;
    int h = 0;
    int comp = 0;
    // Probing first refuses an oversized picture before memory for its pixels is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp) || !size_ok(w, h, max_side)) return false;
    if (!launcher_png_chunks_sound(data, size)) return false;
    int dw = 0;
    int dh = 0;
    // The last argument asks for four channels whatever the file holds, which the copy of n * 4
    // bytes relies on.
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
    // Just level 0 is uploaded, so the minifying filter must be one without mipmaps; GL's default
    // would leave the texture incomplete.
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
    // Clearing the id makes a second free of the same texture do nothing.
    texture->id = 0;
}
