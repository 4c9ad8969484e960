// Self-contained PNG encoder (8-bit RGB, zlib stored blocks) and the
// screenshot writer of the active frame-buffer picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

// Byte sink for PNG chunks: true when every byte was accepted.
typedef bool (*RpPngSink)(void *user, const uint8_t *data, size_t length);

// Writes an ARGB image (stride in pixels) as an 8-bit RGB PNG. 0 on success,
// -1 on any failure (the file at `path` is then left as it was).
int rp_png_write_argb(const char *path, const uint32_t *pixels, int width, int height, int stride);

// One PNG chunk: length, type, data, CRC-32 of type and data.
bool rp_png_chunk(RpPngSink sink, void *user, const char type[4], const uint8_t *data,
                  uint32_t length);

// Sink writing to an open FILE *.
bool rp_png_file_sink(void *file, const uint8_t *data, size_t length);

// CRC-32 (reflected, polynomial 0xEDB88320) continued over `data`, without
// the final inversion.
uint32_t rp_png_crc(uint32_t crc, const uint8_t *data, size_t length);
// The same over a 4-byte chunk type alone, started from 0xFFFFFFFF.
uint32_t rp_png_crc_type(const char type[4]);

// Adler-32 continued over `data` (start value 1).
uint32_t rp_png_adler(uint32_t adler, const uint8_t *data, size_t length);

// Size of the zlib stream of a raw image of `raw` bytes in stored blocks, or
// 0 when it would not fit the 32-bit chunk length.
uint64_t rp_png_zlib_size(uint64_t raw);

// Writes a complete PNG (signature, IHDR, one IDAT of stored blocks, IEND)
// through a sink; rows are produced on demand by `row` into a buffer of
// 3 x width bytes (red, green, blue per pixel). Returns false on a failed
// write or when the image is too large.
typedef void (*RpPngRowFn)(void *user, int y, uint8_t *rgb);
bool rp_png_write_stream(RpPngSink sink, void *sink_user, int width, int height, RpPngRowFn row,
                         void *row_user);

// Writes the active picture of the frame buffer (unmapped DAC colours).
// A relative or empty path is resolved into the data folder (or the
// executable's folder). Prints "[SCREENSHOT] wrote %s" or
// "[SCREENSHOT] failed to write %s". Returns 0 on success, -1 otherwise.
int runner_write_screenshot_file(const char *path);

// Folders that relative screenshot paths resolve into: the data folder when
// non-empty, else the executable's folder. Both carry a trailing separator.
void rp_png_set_folders(const char *data_dir, const char *exe_dir);

}  // extern "C"
