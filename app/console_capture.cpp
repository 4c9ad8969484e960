/*
 * Replaces stdout and stderr with pipes, each drained by a detached reader thread that first
 * passes the raw bytes to the saved original descriptor and then feeds them to the line splitter.
 * Finished lines are stamped, redacted and appended to one ring. s_lock guards the ring and both
 * partial lines; s_finish_lock and s_finish_cv announce that a reader has ended. Normal shutdown
 * and the crash hook both end the readers by putting the original descriptors back, and s_shut
 * lets just one of them do so.
 */
#include "app/console_capture.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "app/crash_report.h"

namespace {

constexpr size_t kLineMax = 4096;
constexpr size_t kRingSize = 0x100000;
// Redaction can lengthen a line, since a 4-character home becomes the 6 characters "<home>". The
// output may therefore exceed kLineMax by 64 bytes; anything beyond that is cut.
constexpr size_t kEmitMax = 4160;

// target is the descriptor number taken over, saved a duplicate of what it first pointed to, or -1
// if there is none. line and len hold the text since the last newline.
struct CaptureStream {
    int target = -1;
    int read_fd = -1;
    int saved = -1;
    char line[kLineMax];
    size_t len = 0;
    pthread_t thread{};
    bool started = false;
    std::atomic<int> finished{0};
};

CaptureStream s_streams[2];
double s_t0 = 0;
char s_home[2][512];
size_t s_home_len = 0;
char s_ring[kRingSize];
// Counts the bytes appended since the last clear and is not wrapped itself; the next write
// position is this value modulo kRingSize.
uint64_t s_ring_total = 0;
std::mutex s_lock;
std::atomic<int> s_active{0};
std::atomic<int> s_shut{0};
bool s_installed = false;
// Signalled by a reader thread when its stream ends. Statically initialised
// with no destructor: a reader that outlives the wait still finds them.
pthread_mutex_t s_finish_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_finish_cv = PTHREAD_COND_INITIALIZER;

double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

bool word_byte(unsigned char c) {
    return c < 128 && (std::isalnum(c) || c == '-' || c == '.' || c == '_');
}

void ring_append(const char *p, size_t n) {
    for (size_t i = 0; i < n; i++) s_ring[(s_ring_total + i) % kRingSize] = p[i];
    s_ring_total += n;
}

// The caller must hold s_lock, which also protects the static output buffer.
void emit_line_locked(const char *text, size_t length) {
    char prefix[64];
    double t = s_t0 != 0 ? now_seconds() - s_t0 : 0;
    int pn = std::snprintf(prefix, sizeof prefix, "[%10.3f] ", t);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) length--;
    static char out[kEmitMax + 1];
    size_t on = console_capture_redact(text, length, out, sizeof out);
    ring_append(prefix, (size_t)pn);
    ring_append(out, on);
    ring_append("\n", 1);
}

void restore_target(CaptureStream &s) {
    if (s.target < 0) return;
    if (s.saved >= 0) {
        dup2(s.saved, s.target);
    } else {
        // With no saved original, the target still has to leave the pipe, or the reader would
        // never see its stream end.
        int fd = open("/dev/null", O_WRONLY);
        if (fd >= 0) {
            dup2(fd, s.target);
            close(fd);
        }
    }
}

void set_cloexec(int fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

void *reader_main(void *arg) {
    CaptureStream &s = *(CaptureStream *)arg;
    int idx = (int)(&s - s_streams);
    char buf[8192];
    for (;;) {
        ssize_t n = read(s.read_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (s.saved >= 0) {
            size_t off = 0;
            while (off < (size_t)n) {
                ssize_t w = write(s.saved, buf + off, (size_t)n - off);
                if (w < 0 && errno == EINTR) continue;
                // A failed write drops the rest of this chunk, but reading goes on, so the program
                // does not block on a full pipe.
                if (w <= 0) break;
                off += (size_t)w;
            }
        }
        console_capture_feed(idx, buf, (size_t)n);
    }
    // Flushes an unterminated last line before finished is set, so whoever sees the flag finds
    // that line in the history.
    console_capture_end_stream(idx);
    // The flag changes under the lock so that a waiter cannot miss the wake-up between testing it
    // and going to sleep.
    pthread_mutex_lock(&s_finish_lock);
    s.finished.store(1);
    pthread_cond_broadcast(&s_finish_cv);
    pthread_mutex_unlock(&s_finish_lock);
    return nullptr;
}

bool both_finished() {
    for (auto &s : s_streams)
        if (s.started && !s.finished.load()) return false;
    return true;
}

// Waits until both readers have seen their stream end, at most `ms`
// milliseconds.
void wait_both_finished(long ms) {
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1000000L;
    // Carries into the seconds: 1500 ms added at x.7 s gives 1,200,000,000 ns, which becomes one
    // more second and 200,000,000 ns.
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec++;
        until.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&s_finish_lock);
    while (!both_finished())
        if (pthread_cond_clockwait(&s_finish_cv, &s_finish_lock, CLOCK_MONOTONIC, &until) ==
            ETIMEDOUT)
            break;
    pthread_mutex_unlock(&s_finish_lock);
}

// Runs between the stderr report and the log file. It polls the atomic flags without taking a
// lock, for about half a second (100 sleeps of 5 ms) at most.
void crash_hook() {
    if (!s_active.load() || s_shut.exchange(1)) return;
    for (auto &s : s_streams)
        if (s.saved >= 0 && s.target >= 0) dup2(s.saved, s.target);
    for (int i = 0; i < 100 && !both_finished(); i++) usleep(5000);
    s_active.store(0);
}

bool capture_one(CaptureStream &s, FILE *stream) {
    s.target = fileno(stream);
    int fds[2];
    if (s.target < 0 || pipe(fds) != 0) return false;
    s.saved = dup(s.target);
    if (s.saved >= 0) set_cloexec(s.saved);
    set_cloexec(fds[0]);
    if (dup2(fds[1], s.target) < 0) {
        close(fds[0]);
        close(fds[1]);
        if (s.saved >= 0) close(s.saved);
        s.saved = -1;
        return false;
    }
    // The target must be the pipe's only write end left here; otherwise restoring it would not end
    // the reader's stream.
    close(fds[1]);
    s.read_fd = fds[0];
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&s.thread, &attr, reader_main, &s);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        restore_target(s);
        close(s.read_fd);
        s.read_fd = -1;
        return false;
    }
    s.started = true;
    return true;
}

}  // namespace

extern "C" {

// Stores the path once with backslashes and once with forward slashes, so either spelling is
// matched. The length is zeroed first, so a rejected path leaves redaction off.
void console_capture_set_home(const char *home) {
    s_home_len = 0;
    if (!home) return;
    size_t n = std::strlen(home);
    while (n > 0 && (home[n - 1] == '/' || home[n - 1] == '\\')) n--;
    if (n < 4 || n > 511) return;
    for (size_t i = 0; i < n; i++) {
        s_home[0][i] = home[i] == '/' ? '\\' : home[i];
        s_home[1][i] = home[i] == '\\' ? '/' : home[i];
    }
    s_home[0][n] = s_home[1][n] = 0;
    s_home_len = n;
}

size_t console_capture_redact(const char *text, size_t length, char *out, size_t cap) {
    size_t limit = cap ? cap - 1 : 0;
    if (limit > kEmitMax) limit = kEmitMax;
    size_t o = 0, i = 0;
    while (i < length && o < limit) {
        if (s_home_len && length - i >= s_home_len &&
            (!std::memcmp(text + i, s_home[0], s_home_len) ||
             !std::memcmp(text + i, s_home[1], s_home_len))) {
            size_t end = i + s_home_len;
            // The match must end at a name boundary. With home "/home/me", "/home/me/x" becomes
            // "<home>/x", while "/home/merge" stays as it is because "r" continues the name.
            if (end == length || !word_byte((unsigned char)text[end])) {
                static const char k_mark[] = "<home>";
                for (size_t k = 0; k < 6 && o < limit; k++) out[o++] = k_mark[k];
                i = end;
                continue;
            }
        }
        out[o++] = text[i++];
    }
    if (cap) out[o] = 0;
    return o;
}

void console_capture_feed(int stream, const char *bytes, size_t n) {
    CaptureStream &s = s_streams[stream & 1];
    std::lock_guard<std::mutex> g(s_lock);
    for (size_t i = 0; i < n; i++) {
        char c = bytes[i];
        if (c == '\n') {
            emit_line_locked(s.line, s.len);
            s.len = 0;
            continue;
        }
        s.line[s.len++] = c;
        // An overlong line is split: 5000 bytes become entries of 4096 and 904 bytes, each with
        // its own time stamp.
        if (s.len == kLineMax) {
            emit_line_locked(s.line, s.len);
            s.len = 0;
        }
    }
}

void console_capture_end_stream(int stream) {
    CaptureStream &s = s_streams[stream & 1];
    std::lock_guard<std::mutex> g(s_lock);
    if (s.len) emit_line_locked(s.line, s.len);
    s.len = 0;
}

size_t console_capture_history(char *out, size_t cap) {
    std::lock_guard<std::mutex> g(s_lock);
    uint64_t have = s_ring_total < kRingSize ? s_ring_total : kRingSize;
    size_t n = have < cap ? (size_t)have : cap;
    // With 1,048,586 bytes appended and a large cap, n is 1,048,576 and start is 10: the ten
    // oldest bytes have been overwritten.
    uint64_t start = s_ring_total - n;
    for (size_t i = 0; i < n; i++) out[i] = s_ring[(start + i) % kRingSize];
    return n;
}

uint64_t console_capture_history_total(void) {
    std::lock_guard<std::mutex> g(s_lock);
    return s_ring_total;
}

void console_capture_history_clear(void) {
    std::lock_guard<std::mutex> g(s_lock);
    s_ring_total = 0;
    for (auto &s : s_streams) s.len = 0;
}

int console_capture_active(void) { return s_active.load(); }

int console_capture_install(void) {
    if (s_installed) return s_active.load();
    s_installed = true;
    s_t0 = now_seconds();
    console_capture_set_home(std::getenv("HOME"));
    for (auto &s : s_streams) s.read_fd = s.saved = -1;
    const char *env = std::getenv("GENESIS_CONSOLE_CAPTURE");
    if (env && env[0] == '0') return 0;
    // Text buffered so far must reach the original descriptors before the pipes take their place.
    std::fflush(stdout);
    std::fflush(stderr);
    if (!capture_one(s_streams[0], stdout)) return 0;
    if (!capture_one(s_streams[1], stderr)) {
        restore_target(s_streams[0]);
        return 0;
    }
    // Line buffering sends each finished line into the pipe at once. The buffer is static because
    // stdout keeps using it after this function returns.
    static char s_stdout_buf[8192];
    setvbuf(stdout, s_stdout_buf, _IOLBF, sizeof s_stdout_buf);
    s_active.store(1);
    crash_report_pre_exit_hook = crash_hook;
    std::atexit(console_capture_shutdown);
    return 1;
}

void console_capture_shutdown(void) {
    if (s_shut.exchange(1)) return;
    // Flushing before the restore sends pending text through the pipes into the history; the flush
    // at the end covers text printed during the wait.
    std::fflush(stdout);
    std::fflush(stderr);
    if (s_active.load()) {
        restore_target(s_streams[0]);
        restore_target(s_streams[1]);
        wait_both_finished(1000);
        s_active.store(0);
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // extern "C"
