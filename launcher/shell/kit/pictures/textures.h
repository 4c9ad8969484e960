// Pictures of the launcher as OpenGL textures: JPEG, PNG or TGA files, the
// size checked on the header before any pixel is decoded, with an optional
// colour key that makes a flat background transparent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LauncherTexture {
    uint32_t id;
    int width;
    int height;
};

// An image decoded to 8-bit RGBA, rows top to bottom.
struct LauncherImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Largest picture in pixels (4096 x 4096).
inline constexpr long long kLauncherTextureMaxPixels = 16777216;

// Reads and decodes `path`; false (image left empty) for a missing file, a
// format other than JPEG/PNG/TGA, a side below 1, more than the pixel limit,
// a side above `max_side`, or a decoding failure. `key_tolerance` -1 keeps
// the alpha; 0 or more clears the alpha of every pixel within that distance
// of the top-left pixel's colour.
bool launcher_image_decode(const char *path, int key_tolerance, int max_side, LauncherImage *out);
// The same for bytes already in memory, so that a picture checked as bytes
// is decoded from exactly those bytes.
bool launcher_image_decode_memory(const uint8_t *data, size_t size, int key_tolerance, int max_side,
                                  LauncherImage *out);

// Whether PNG data (other data passes) has every chunk inside it and no
// empty image data chunk; such a file is refused before decoding.
bool launcher_png_chunks_sound(const uint8_t *data, size_t size);
// Whether JPEG data (other data passes) has segments the decoder can take
// without reading past its tables: every segment inside the data; Huffman
// tables of class 0-1, id 0-3, at most 256 codes of valid lengths;
// quantisation tables of precision 0-1, id 0-3; one 8-bit baseline,
// extended or progressive frame of 1-4 components before the first scan;
// scans of 1-4 of its components naming tables 0-3. Refused before decoding.
bool launcher_jpeg_segments_sound(const uint8_t *data, size_t size);
LauncherTexture load_impl(const char *path, int key_tolerance);
LauncherTexture launcher_texture_load(const char *path);
void launcher_texture_free(LauncherTexture *texture);
