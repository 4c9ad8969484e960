// A double-buffered writer for a large file filled every frame from the
// main thread (the sound captures): data goes into one 256 KiB buffer; a
// full buffer is handed to the stream's own background thread, which writes
// it while the other fills. Every open stream is in one process-wide list,
// so shutdown can write all of them out, and a handler at process exit
// drains what is left. A failed write sticks: later data is dropped and the
// flush and destroy report it.
#pragma once

#include <cstddef>
#include <cstdio>

struct genesis_host_stream;

constexpr size_t kHostStreamBuffer = 256 * 1024;

// The file stays the caller's (never closed here). Null without memory or
// when the exit drain cannot be registered.
genesis_host_stream *genesis_host_stream_open(std::FILE *file);
void genesis_host_stream_write(genesis_host_stream *s, const void *data, size_t length);
// Writes out every stream's pending data and flushes every file; 1 when no
// stream has failed. Streams stay open.
int genesis_host_stream_flush_all();
// Writes out, stops the worker, unlinks and frees; 1 when it never failed.
int genesis_host_stream_destroy(genesis_host_stream *s);
// For tests: the next stream opened writes inline, without a thread.
void genesis_host_stream_force_inline(int on);
