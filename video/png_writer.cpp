#include "video/png_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/crc32.h"
#include "base/durable_file.h"
#include "video/framebuffer.h"

namespace {

constexpr uint64_t kMaxStream = 0xFFFFFFF9ull;  // chunk length limit minus the zlib trailer room
constexpr uint32_t kBlockMax = 65535;

// The chunk CRC is the standard CRC-32; PNG code keeps the running register
// (inverted at the start and at the end).
uint32_t crc_update(uint32_t crc, const uint8_t *data, size_t length) {
    return ~base_crc32(~crc, data, length);
}

void put_be32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Sink wrapper that keeps the running CRC of the chunk being written.
struct CrcSink {
    RpPngSink sink;
    void *user;
    uint32_t crc;
    bool write(const uint8_t *data, size_t length) {
        crc = crc_update(crc, data, length);
        return sink(user, data, length);
    }
};

char s_data_dir[512];
char s_exe_dir[512];

bool path_is_absolute_text(const char *p) {
    if (!p || !*p) return false;
    if (p[0] == '/' || p[0] == '\\') return true;
    return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

struct ArgbRows {
    const uint32_t *pixels;
    int width;
    int stride;
};

void argb_row(void *user, int y, uint8_t *rgb) {
    const ArgbRows *src = static_cast<const ArgbRows *>(user);
    const uint32_t *row = src->pixels + size_t(y) * size_t(src->stride);
    for (int x = 0; x < src->width; x++) {
        uint32_t p = row[x];
        rgb[3 * x + 0] = uint8_t(p >> 16);
        rgb[3 * x + 1] = uint8_t(p >> 8);
        rgb[3 * x + 2] = uint8_t(p);
    }
}

}  // namespace

extern "C" {

uint32_t rp_png_crc(uint32_t crc, const uint8_t *data, size_t length) {
    return crc_update(crc, data, length);
}

uint32_t rp_png_crc_type(const char type[4]) {
    return rp_png_crc(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(type), 4);
}

uint32_t rp_png_adler(uint32_t adler, const uint8_t *data, size_t length) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (length > 0) {
        size_t n = length < 5552 ? length : 5552;  // largest run without 32-bit overflow
        length -= n;
        while (n--) {
            a += *data++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

uint64_t rp_png_zlib_size(uint64_t raw) {
    if (raw > kMaxStream) return 0;
    uint64_t blocks = (raw + kBlockMax - 1) / kBlockMax;
    if (blocks == 0) blocks = 1;  // an empty stream still needs one final block
    if ((kMaxStream - raw) / 5 < blocks) return 0;
    return raw + 5 * blocks + 6;
}

bool rp_png_file_sink(void *file, const uint8_t *data, size_t length) {
    if (!file) return false;
    return length == 0 || fwrite(data, 1, length, static_cast<FILE *>(file)) == length;
}

bool rp_png_chunk(RpPngSink sink, void *user, const char type[4], const uint8_t *data,
                  uint32_t length) {
    if (!sink) return false;
    uint8_t head[8];
    put_be32(head, length);
    memcpy(head + 4, type, 4);
    if (!sink(user, head, 8)) return false;
    uint32_t crc = crc_update(0xFFFFFFFFu, head + 4, 4);
    if (length > 0) {
        if (!data || !sink(user, data, length)) return false;
        crc = crc_update(crc, data, length);
    }
    uint8_t tail[4];
    put_be32(tail, crc ^ 0xFFFFFFFFu);
    return sink(user, tail, 4);
}

bool rp_png_write_stream(RpPngSink sink, void *sink_user, int width, int height, RpPngRowFn row,
                         void *row_user) {
    if (!sink || !row || width <= 0 || height <= 0) return false;
    const uint64_t row_bytes = 3ull * uint64_t(width) + 1;
    const uint64_t raw = row_bytes * uint64_t(height);
    const uint64_t zsize = rp_png_zlib_size(raw);
    if (zsize == 0) return false;

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!sink(sink_user, kSignature, 8)) return false;

    uint8_t ihdr[13];
    put_be32(ihdr, uint32_t(width));
    put_be32(ihdr + 4, uint32_t(height));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // colour type RGB
    ihdr[10] = 0;  // compression
    ihdr[11] = 0;  // filter
    ihdr[12] = 0;  // interlace
    if (!rp_png_chunk(sink, sink_user, "IHDR", ihdr, 13)) return false;

    // IDAT is streamed: the stored-block layout fixes its length up front,
    // so rows are produced one at a time instead of buffering the image.
    uint8_t head[8];
    put_be32(head, uint32_t(zsize));
    memcpy(head + 4, "IDAT", 4);
    if (!sink(sink_user, head, 8)) return false;
    CrcSink out{sink, sink_user, crc_update(0xFFFFFFFFu, head + 4, 4)};

    static const uint8_t kZlibHeader[2] = {0x78, 0x01};
    if (!out.write(kZlibHeader, 2)) return false;

    std::string rowbuf(size_t(row_bytes), '\0');
    uint8_t *rb = reinterpret_cast<uint8_t *>(rowbuf.data());
    uint64_t remaining = raw;  // raw bytes not yet emitted
    uint32_t block_left = 0;   // bytes left in the open stored block
    uint32_t adler = 1;
    for (int y = 0; y < height; y++) {
        rb[0] = 0;  // filter type None
        row(row_user, y, rb + 1);
        adler = rp_png_adler(adler, rb, size_t(row_bytes));
        size_t off = 0;
        while (off < row_bytes) {
            if (block_left == 0) {
                uint32_t len = remaining > kBlockMax ? kBlockMax : uint32_t(remaining);
                uint8_t bh[5];
                bh[0] = remaining <= kBlockMax ? 1 : 0;
                bh[1] = uint8_t(len);
                bh[2] = uint8_t(len >> 8);
                bh[3] = uint8_t(~len);
                bh[4] = uint8_t((~len) >> 8);
                if (!out.write(bh, 5)) return false;
                block_left = len;
            }
            size_t n = row_bytes - off;
            if (n > block_left) n = block_left;
            if (!out.write(rb + off, n)) return false;
            off += n;
            block_left -= uint32_t(n);
            remaining -= n;
        }
    }
    uint8_t trailer[4];
    put_be32(trailer, adler);
    if (!out.write(trailer, 4)) return false;
    uint8_t crc[4];
    put_be32(crc, out.crc ^ 0xFFFFFFFFu);
    if (!sink(sink_user, crc, 4)) return false;

    return rp_png_chunk(sink, sink_user, "IEND", nullptr, 0);
}

int rp_png_write_argb(const char *path, const uint32_t *pixels, int width, int height, int stride) {
    if (!path || !*path) return -1;
    // Arguments are checked before the file is touched so that a refused
    // image never truncates an existing file.
    if (!pixels || width <= 0 || height <= 0 || stride < width) return -1;
    if (rp_png_zlib_size((3ull * uint64_t(width) + 1) * uint64_t(height)) == 0) return -1;

    // Written beside the target and renamed over it, so a failed write
    // leaves any previous file in place.
    recomp_atomic_file *f = recomp_atomic_file_begin(path, SIZE_MAX);
    if (!f) return -1;
    ArgbRows src{pixels, width, stride};
    auto sink = [](void *file, const uint8_t *data, size_t length) {
        return recomp_atomic_file_write(static_cast<recomp_atomic_file *>(file), data, length) != 0;
    };
    if (!rp_png_write_stream(sink, f, width, height, argb_row, &src)) {
        recomp_atomic_file_abort(f);
        return -1;
    }
    return recomp_atomic_file_commit(f) ? 0 : -1;
}

void rp_png_set_folders(const char *data_dir, const char *exe_dir) {
    snprintf(s_data_dir, sizeof s_data_dir, "%s", data_dir ? data_dir : "");
    snprintf(s_exe_dir, sizeof s_exe_dir, "%s", exe_dir ? exe_dir : "");
}

int runner_write_screenshot_file(const char *path) {
    const char *name = path ? path : "";
    char full[512];
    bool fits = true;
    if (!path_is_absolute_text(name)) {
        const char *base = s_data_dir[0] ? s_data_dir : s_exe_dir;
        int n = snprintf(full, sizeof full, "%s%s", base, name);
        fits = n >= 0 && size_t(n) < sizeof full;
    } else {
        int n = snprintf(full, sizeof full, "%s", name);
        fits = n >= 0 && size_t(n) < sizeof full;
    }
    // A cut path would name another file: refuse instead of writing there.
    int rc = -1;
    if (fits && s_framebuf) {
        framebuf_resolve();
        rc = rp_png_write_argb(full, s_framebuf, s_screen_width, s_screen_height,
                               int(s_frame_stride));
    }
    if (rc == 0) fprintf(stderr, "[SCREENSHOT] wrote %s\n", full);
    else fprintf(stderr, "[SCREENSHOT] failed to write %s\n", full);
    return rc;
}

}  // extern "C"
