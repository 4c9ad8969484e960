// Cover pictures fetched from a web source named by the launcher
// configuration: an HTTPS URL template with a "{serial}" placeholder, curl run
// as a child process with an argument vector (never through a shell), and a
// picture check before anything replaces the destination or is decoded. The
// work runs on one detached thread that the game panel polls once a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "launcher/shell/kit/pictures/textures.h"

// The fetch function: 0 the picture was written to out_path, 1 the source
// answered "not found", 2 any other failure, 3 no download tool.
using CoverFetchFn = int (*)(void *user, const char *url, const char *out_path);

// Results of a fetch (launcher_cover_fetch_sync returns 2..9; 1 is the
// panel's "running").
enum : int {
    kCoverRunning = 1,
    kCoverSaved = 2,
    kCoverNotFound = 3,
    kCoverTransport = 4,
    kCoverNotPicture = 5,
    kCoverNoSerial = 6,
    kCoverNoTool = 7,
    kCoverCannotSave = 8,
    kCoverBadTemplate = 9,
};

inline constexpr size_t kCoverTemplateSize = 400;
inline constexpr size_t kCoverSerialSize = 16;
inline constexpr int kCoverMaxSerials = 4;
inline constexpr size_t kCoverDestSize = 1028;
inline constexpr size_t kCoverDestMaxLen = 1024;
inline constexpr size_t kCoverUrlMaxLen = 447;
inline constexpr size_t kCoverPartMaxLen = 1039;
inline constexpr long long kCoverMinBytes = 1024;
inline constexpr long long kCoverMaxBytes = 8388608;
inline constexpr int kCoverMinSide = 64;
inline constexpr int kCoverMaxSide = 4096;

struct CoverJob {
    char template_text[kCoverTemplateSize];
    char serials[kCoverMaxSerials][kCoverSerialSize];
    int serial_count;
    char dest_path[kCoverDestSize];
    CoverFetchFn fetch;
    void *fetch_user;
    char found_serial[kCoverSerialSize];
    int result;
    int state;  // 0 idle, 1 running, 2 finished
    int news;   // a new state the panel has not announced yet
};

extern CoverJob g_cover_job;
// Guards g_cover_job's result, found_serial, state and news.
extern std::mutex g_cover_lock;
// -1 not probed, 1 curl found on the PATH, 0 not found.
extern int g_cover_tool;
// How many times the fetcher polls curl, 50 ms apart, before killing it
// (about 30 seconds). Tests lower it.
extern int g_cover_fetch_max_polls;

// 1 and the ten-character normal form ("ABCD-12345") in out (11 bytes), or 0.
int launcher_cover_serial(const char *text, char *out);
int launcher_cover_template_ok(const char *text);
int launcher_cover_fetch_sync(const char *template_text, const char *const *serials, int count,
                              const char *dest_path, CoverFetchFn fetch, void *fetch_user,
                              char *found_serial_out);
int launcher_cover_fetch_curl(void *user, const char *url, const char *out_path);

// The picture check: 1 for a PNG or JPEG of 1 KiB to 8 MiB whose header gives
// both sides in 64..4096 (a JPEG also with no Huffman table of more than 256
// codes), else 0.
int launcher_cover_check_bytes(const uint8_t *data, size_t size);
int launcher_cover_check_file(const char *path);
// Decodes a cover only after it passed the check; false (image empty) else.
bool launcher_cover_decode(const char *path, LauncherImage *out);

// 1 with the full path of an executable "curl" on the PATH in buffer (1,024
// bytes), else 0.
int cover_tool_path(char *buffer);
void cover_thread_main(CoverJob *job);

// The panel's fetch button: normalises up to four candidate serials, fills
// g_cover_job and starts the detached thread. False when a job is running,
// the destination does not fit or the thread could not be made.
bool launcher_cover_start(const char *template_text, const char *const *candidates, int count,
                          const char *dest_path);
// The status line for a result; "" for none.
const char *launcher_cover_status_text(int result);
// The panel's look at the job, once a frame: takes and clears the news flag
// under the lock. True when there was news; `line` then holds the status line
// to show ("Fetching the cover..." while running, the result's line once
// finished, "" in any other state) and `result` the job's result (a saved
// cover, 2, means the box art is to be reloaded from the destination).
bool launcher_cover_take_news(const char **line, int *result);
