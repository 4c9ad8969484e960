// The ARGB frame buffer every presented output line ends in: read by
// presentation, screenshots, frame hashes and rewind thumbnails. While the
// conversion is deferred an indexed line reaches it only when it is read.
#pragma once

#include <cstdint>

constexpr int kFrameStride = 512;  // row pitch in pixels (and streaming-texture width)
constexpr int kFrameRows = 480;

extern "C" {
extern uint32_t s_native_storage[kFrameStride * kFrameRows];
extern uint32_t *s_framebuf;     // points at s_native_storage
extern uint32_t s_frame_stride;  // 512
extern int s_screen_width;       // width of the last line written; 0 after a refused line
extern int s_screen_height;      // active height, set by the shell after each frame

// Puts the lines still held as palette indices into the frame buffer as
// ARGB pixels (see video_defer_conversion); nothing to do when none is held.
// Whoever reads the pixels calls it first.
void framebuf_resolve(void);

// FNV-1a 64-bit over the active picture (resolved first) (4 little-endian bytes per pixel,
// rows stepped by the stride).
uint64_t framebuf_active_hash(void);
}
