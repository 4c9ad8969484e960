// The asynchronous host-state writer: a state file finished on a background
// thread and reported later on the main thread (log, window title and, for
// a quick slot, its thumbnail). The file has a 112-byte header (payload
// length at offset 80, CRC-32 of the payload at 84, both little-endian) and
// the payload from byte 112; it is written under a temporary name, made
// durable and moved onto its name only when complete, so a failed save
// leaves the previous state in place.
//
// Nothing in this build starts a writer: save states are written
// synchronously. What a start must provide is host_state_writer_start.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "state/local_states.h"

struct HostStateWriter {
    std::FILE *file = nullptr;  // the temporary, payload written from byte 112
    uint8_t header[112] = {};
    std::string temporary_path;
    std::string destination_path;
    // Capture start and end, serialised, checksum, close and commit ends.
    uint64_t t[6] = {};
    std::thread thread;
    std::atomic<int> done{0};
    int result = 0;
};

// The window title and clock of the shell. Defaults: no window, a zero clock.
struct HostStateLinks {
    void (*set_title_notice)(const char *text);
    uint64_t (*now)(void);        // performance counter
    uint64_t (*frequency)(void);  // its ticks per second
};
extern HostStateLinks g_host_state_links;

// The one writer, or null.
extern HostStateWriter *host_state_writer;
// A quick slot whose thumbnail waits for the writer's outcome (0: none).
extern int s_pending_slot;
extern std::string s_pending_path;
extern uint32_t s_pending_thumb[kThumbPixels];

// Takes a filled record (file open with the payload written, header with the
// payload length, both paths, the first three timestamps) and starts the
// thread that finishes it. 0 (record freed, temporary removed) when a
// writer already runs or no thread can be had.
int host_state_writer_start(HostStateWriter *w);
// The last step on the writer's thread: checksum, header, flush, fsync,
// close, rename. Sets the result and the done flag.
int host_state_write_finish(HostStateWriter *w);
// 1 when there is no writer or its write succeeded; 0 when it failed or,
// without wait, still runs.
int host_state_collect(int wait);
int host_state_shutdown();
void host_state_notice(const char *text);
