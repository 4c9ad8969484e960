/*
 * Fetches a cover picture for a disc serial by running curl, checks the bytes and stores them at
 * the destination. launcher_cover_start copies the request into g_cover_job under g_cover_lock and
 * marks it running, then cover_thread_main tries the serials through launcher_cover_fetch_sync and
 * posts the outcome under the same lock, where launcher_cover_take_news collects it once. A
 * download lands in a ".part" file beside the destination and replaces the cover only after the
 * byte check. While the state is 1 the thread reads the job's inputs without the lock, so nothing
 * else may change them.
 */
#include "launcher/shell/game_panel/cover_download.h"

#include "base/durable_file.h"
#include "launcher/shell/platform/pickers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

CoverJob g_cover_job{};
std::mutex g_cover_lock;
int g_cover_tool = -1;
// There is no sleep after the last poll, so 601 polls make 600 pauses of 50 ms, which is 30
// seconds. That is longer than the 20 seconds curl is given with --max-time, so curl normally
// gives up first and the kill is the fallback.
int g_cover_fetch_max_polls = 601;

namespace {

bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// This set limits both templates and finished URLs. It has no ':', '?', '@' or '%', so a port, a
// query or user info is refused, and no braces or brackets, which curl would otherwise expand as
// URL patterns.
bool is_path_char(char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '/' || c == '_';
}

constexpr char kHttps[] = "https://";
constexpr size_t kHttpsLen = sizeof kHttps - 1;
constexpr char kPlaceholder[] = "{serial}";
constexpr size_t kPlaceholderLen = sizeof kPlaceholder - 1;

// PNG and JPEG store numbers with the high byte first: 00 00 02 00 reads as 512. The casts come
// before the shifts so that a top byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t be32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
unsigned be16(const uint8_t *p) { return (unsigned(p[0]) << 8) | p[1]; }

bool side_ok(uint32_t v) { return v >= kCoverMinSide && v <= kCoverMaxSide; }

// Returns -1 when the signature is not PNG, so the caller can try JPEG, 0 for a PNG that is
// refused and 1 for one that passes. It reads the first 24 bytes without a size check and relies
// on the caller having enforced the minimum size.
int check_png(const uint8_t *d) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(d, kSig, 8) != 0) return -1;
    // IHDR must be the first chunk and its data is 13 bytes long; only then do offsets 16 and 20
    // hold the width and height.
    if (be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return 0;
    return side_ok(be32(d + 16)) && side_ok(be32(d + 20)) ? 1 : 0;
}

// The decoder takes every FF C4 it meets as a Huffman table segment (it skips
// fill bytes and, after a scan, anything before the next FF), and a table
// whose sixteen code counts add up to more than 256 symbols overruns its
// tables. So every FF C4 in the file is read as such a segment, the way the
// decoder reads it (zeros past the end), and one such table refuses the file.
bool huffman_tables_fit(const uint8_t *d, size_t size) {
    const auto byte = [&](size_t at) -> unsigned { return at < size ? d[at] : 0; };
    for (size_t at = 0; at + 1 < size; ++at) {
        if (d[at] != 0xFF || d[at + 1] != 0xC4) continue;
        // The stored length counts its own two bytes. A length of 0 or 1 leaves a negative value,
        // and the loop below does not run.
        long left = long((byte(at + 2) << 8) | byte(at + 3)) - 2;
        size_t pos = at + 4;
        while (left > 0 && pos < size) {
            const unsigned q = d[pos];
            if ((q >> 4) > 1 || (q & 15) > 3) break;  // the decoder refuses this one itself
            unsigned n = 0;
            for (size_t i = 1; i <= 16; ++i) n += byte(pos + i);
            if (n > 256) return false;
            // A table is one class and id byte, sixteen counts and n symbols. With a stored length
            // of 31, left starts at 29; a table of 12 symbols takes 17 + 12 = 29 and ends the
            // segment exactly.
            pos += 17 + n;
            left -= long(17 + n);
        }
    }
    return true;
}

// Walks the segments from just after the two-byte start marker to the first frame header, which
// holds the picture size. Reaching image data, the end of the file or a malformed segment before
// that refuses the file.
int check_jpeg(const uint8_t *d, size_t size) {
    size_t pos = 2;
    // The step limit bounds the walk; fill bytes and markers without a payload use up steps too.
    for (int step = 0; step < 4096; ++step) {
        if (pos + 1 >= size || d[pos] != 0xFF) return 0;
        const uint8_t marker = d[pos + 1];
        // A marker may be preceded by extra FF bytes, so move one byte on and look at the pair
        // again.
        if (marker == 0xFF) {
            pos += 1;
            continue;
        }
        pos += 2;
        // These markers stand alone with no length field; reading one would take the next marker's
        // bytes for a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return 0;
        if (pos + 2 > size) return 0;
        const unsigned len = be16(d + pos);
        // The length includes its own two bytes, so a smaller value is malformed.
        if (len < 2) return 0;
        const size_t next = pos + len;
        if (next > size) return 0;
        // Only frame types C0 to C2 are accepted. The size check above keeps the whole segment
        // inside the buffer, and a length of at least 8 makes the component count at pos + 7
        // readable.
        if (marker >= 0xC0 && marker <= 0xC2) {
            if (len < 8) return 0;
            const unsigned height = be16(d + pos + 3);
            const unsigned width = be16(d + pos + 5);
            const unsigned count = d[pos + 7];
            // Each component takes three bytes after the eight fixed ones, so a three-component
            // picture must have a length of exactly 17.
            if (count < 1 || count > 4 || len != 3 * count + 8) return 0;
            return side_ok(width) && side_ok(height) && huffman_tables_fit(d, size) ? 1 : 0;
        }
        // C4, C8 and CC lie in the C0 to CF range but are not frame headers, so they are stepped
        // over. The rest of that range, such as C3 or C5, are frame types this check does not
        // accept.
        const bool skipped =
            marker == 0xC4 || marker == 0xC8 || marker == 0xCC || marker < 0xC0 || marker > 0xCF;
        if (!skipped) return 0;
        pos = next;
    }
    return 0;
}

// Reads a whole file of at most kCoverMaxBytes; false when it cannot be
// opened, is not a regular file or is outside the size range.
bool read_cover(const char *path, std::vector<uint8_t> *out) {
    out->clear();
    if (!path || !*path) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kCoverMinBytes &&
              st.st_size <= kCoverMaxBytes;
    if (ok) {
        out->resize(size_t(st.st_size));
        size_t got = 0;
        while (got < out->size()) {
            const ssize_t n = read(fd, out->data() + got, out->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // A file that changed size while being read is not the one checked.
        uint8_t extra;
        // One more read must report the end of the file; a byte there means the file grew after
        // fstat, and a short count means it shrank.
        ok = got == out->size() && read(fd, &extra, 1) == 0;
    }
    close(fd);
    if (!ok) out->clear();
    return ok;
}

// Creates `path` afresh for the download: whatever was there is removed and
// the new file is made exclusively, so the fetcher never writes through a
// link or into a file someone else holds open.
int create_fresh(const char *path) {
    unlink(path);
    // The file is opened for reading as well as writing because launcher_cover_fetch_curl reads
    // curl's status code back through the same descriptor.
    return open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void sleep_50ms() {
    struct timespec ts {
        0, 50 * 1000 * 1000
    };
    // nanosleep writes the remaining time back into ts, so a signal resumes the pause instead of
    // restarting it.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

// Runs argv with stdin and stderr on /dev/null and stdout on out_fd; true
// when the child ended normally with status 0 within the poll limit.
bool run_tool(const char *program, const char *const *argv, int out_fd) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, out_fd, 1) == 0 &&
              posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    // Only the loader overrides go: curl keeps the rest of the environment
    // (proxies, certificate paths) that the user set up for it.
    static const char *const kDrop[] = {"LD_LIBRARY_PATH=", "LD_PRELOAD=", "LD_AUDIT="};
    pid_t pid = -1;
    char **env = ok ? launcher_build_child_env(kDrop, sizeof kDrop / sizeof *kDrop) : nullptr;
    if (ok)
        ok = posix_spawnp(&pid, program, &actions, nullptr, const_cast<char *const *>(argv),
                          env ? env : environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    linux_free_spawn_env(env);
    if (!ok) return false;
    int status = 0;
    for (int poll = 0; poll < g_cover_fetch_max_polls; ++poll) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // An interrupted wait is simply polled again; any other error means the child can no
        // longer be waited for.
        if (r < 0 && errno != EINTR) return false;
        if (poll + 1 < g_cover_fetch_max_polls) sleep_50ms();
    }
    kill(pid, SIGKILL);
    // After the kill the child still has to be collected, or it would remain as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return false;
}

}  // namespace

// Accepts four letters, an optional '-' or '_', and five digits with at most one dot, allowed only
// after the third digit. For "abcd_123.45" the letters become "ABCD", the underscore gives way to
// '-', the dot is dropped and the result is "ABCD-12345". Trailing characters refuse the text, and
// out is written only on success.
int launcher_cover_serial(const char *text, char *out) {
    if (!text) return 0;
    char buf[11];
    for (int i = 0; i < 4; ++i) {
        if (!is_alpha(text[i])) return 0;
        buf[i] = char(text[i] >= 'a' ? text[i] - 'a' + 'A' : text[i]);
    }
    buf[4] = '-';
    size_t i = 4;
    if (text[i] == '-' || text[i] == '_') ++i;
    int digits = 0;
    bool dot = false;
    while (digits < 5) {
        const char c = text[i];
        if (is_digit(c)) {
            buf[5 + digits++] = c;
        } else if (c == '.' && digits == 3 && !dot) {
            dot = true;
        } else {
            return 0;
        }
        ++i;
    }
    if (text[i] != '\0') return 0;
    buf[10] = '\0';
    std::memcpy(out, buf, sizeof buf);
    return 1;
}

// The length must stay below kCoverTemplateSize so that the text fits the job's buffer with its
// terminator. At least one placeholder is required; without one, every serial would give the same
// URL.
int launcher_cover_template_ok(const char *text) {
    if (!text || std::strncmp(text, kHttps, kHttpsLen) != 0 ||
        strnlen(text, kCoverTemplateSize) >= kCoverTemplateSize)
        return 0;
    const char *p = text + kHttpsLen;
    if (!is_alpha(*p) && !is_digit(*p)) return 0;
    int placeholders = 0;
    while (*p) {
        if (std::strncmp(p, kPlaceholder, kPlaceholderLen) == 0) {
            ++placeholders;
            p += kPlaceholderLen;
        } else if (is_path_char(*p)) {
            ++p;
        } else {
            return 0;
        }
    }
    return placeholders > 0 ? 1 : 0;
}

int launcher_cover_check_bytes(const uint8_t *data, size_t size) {
    if (!data || size < size_t(kCoverMinBytes) || size > size_t(kCoverMaxBytes)) return 0;
    const int png = check_png(data);
    // Only -1 falls through to JPEG; a file with a PNG signature that failed its header check is
    // refused here.
    if (png >= 0) return png;
    if (data[0] == 0xFF && data[1] == 0xD8)
        return check_jpeg(data, size) == 1 && launcher_jpeg_segments_sound(data, size) ? 1 : 0;
    return 0;
}

int launcher_cover_check_file(const char *path) {
    std::vector<uint8_t> bytes;
    return read_cover(path, &bytes) ? launcher_cover_check_bytes(bytes.data(), bytes.size()) : 0;
}

bool launcher_cover_decode(const char *path, LauncherImage *out) {
    *out = LauncherImage{};
    // One read: the bytes decoded are the bytes checked, even if the file is
    // replaced in between.
    std::vector<uint8_t> bytes;
    if (!read_cover(path, &bytes) || !launcher_cover_check_bytes(bytes.data(), bytes.size()))
        return false;
    return launcher_image_decode_memory(bytes.data(), bytes.size(), -1, kCoverMaxSide, out);
}

// Takes the first match in PATH order. Empty and relative entries are skipped, so the result does
// not depend on the current directory.
int cover_tool_path(char *buffer) {
    buffer[0] = '\0';
    const char *path = std::getenv("PATH");
    if (!path || !*path) return 0;
    static const char leaf[] = "/curl";
    const char *p = path;
    while (true) {
        const char *end = std::strchr(p, ':');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        // "/curl" and its terminator need 6 bytes: for "/usr/bin" the length is 8 and 14 bytes are
        // copied.
        if (len > 0 && p[0] == '/' && len + 6 <= 1024) {
            char candidate[1024];
            std::memcpy(candidate, p, len);
            std::memcpy(candidate + len, leaf, sizeof leaf);
            struct stat st {};
            // Directories can also pass the execute test, so the entry must be a regular file too.
            if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && access(candidate, X_OK) == 0) {
                std::memcpy(buffer, candidate, len + sizeof leaf);
                return 1;
            }
        }
        if (!end) return 0;
        p = end + 1;
    }
}

// Runs one download and maps it to the CoverFetchFn codes. curl writes the body to out_path and,
// through -w, the HTTP status to a separate ".code" file that is removed before returning. On any
// result but 0, out_path is not left behind.
int launcher_cover_fetch_curl(void * /*user*/, const char *url, const char *out_path) {
    char tool[1024];
    if (!cover_tool_path(tool)) return 3;
    if (!url || std::strncmp(url, kHttps, kHttpsLen) != 0 || !url[kHttpsLen] ||
        strnlen(url, kCoverUrlMaxLen + 1) > kCoverUrlMaxLen)
        return 2;
    for (const char *p = url + kHttpsLen; *p; ++p)
        if (!is_path_char(*p)) return 2;
    const size_t out_len = out_path ? strnlen(out_path, kCoverPartMaxLen + 1) : 0;
    if (out_len < 1 || out_len > kCoverPartMaxLen) return 2;
    const std::string code_path = std::string(out_path) + ".code";

    const int code_fd = create_fresh(code_path.c_str());
    if (code_fd < 0) return 2;
    const int out_fd = create_fresh(out_path);
    if (out_fd < 0) {
        close(code_fd);
        unlink(code_path.c_str());
        return 2;
    }
    // Only the fresh, empty file is needed here; curl opens it again by name.
    close(out_fd);

    // The URL and the path are single arguments; nothing goes through a shell.
    const char *const argv[] = {
        "curl",   "-s", "-S",     "-L", "--max-time",   "20", "--proto", "=https", "--proto-redir",
        "=https", "-o", out_path, "-w", "%{http_code}", url,  nullptr};
    // tool is a full path, so the spawn does not search the PATH a second time.
    const bool clean = run_tool(tool, argv, code_fd);

    char code[8];
    ssize_t n;
    do {
        // The child shares this descriptor's file offset, which stands at the end after curl has
        // written. Reading at offset 0 gets the code without a seek.
        n = pread(code_fd, code, sizeof code, 0);
    } while (n < 0 && errno == EINTR);
    close(code_fd);
    unlink(code_path.c_str());
    // The length test comes first so that bytes never read are not examined. Exactly three digits
    // are wanted; a fourth means the output is not a plain status code.
    if (n < 3 || (n > 3 && is_digit(code[3])) || !is_digit(code[0]) || !is_digit(code[1]) ||
        !is_digit(code[2])) {
        unlink(out_path);
        return 2;
    }
    const int status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    // Both conditions matter: a transfer that breaks off after the headers can report 200 while
    // curl exits with an error.
    if (status == 200 && clean) return 0;
    unlink(out_path);
    // Without -f curl exits with 0 on a 404 and stores the error page, so the file is removed
    // although the run itself was clean.
    return status == 404 && clean ? 1 : 2;
}

// Tries the serials in order and stops at the first picture that is stored, with its serial in
// found_serial_out, which is emptied first and needs 11 bytes. A missing picture, a transport
// failure or a refused file moves on to the next serial, while a failed store or a missing tool
// ends the search.
int launcher_cover_fetch_sync(const char *template_text, const char *const *serials, int count,
                              const char *dest_path, CoverFetchFn fetch, void *fetch_user,
                              char *found_serial_out) {
    found_serial_out[0] = '\0';
    const size_t dest_len = dest_path ? strnlen(dest_path, kCoverDestMaxLen + 1) : 0;
    if (dest_len < 1 || dest_len > kCoverDestMaxLen) return kCoverCannotSave;
    if (!launcher_cover_template_ok(template_text)) return kCoverBadTemplate;
    if (!fetch) fetch = launcher_cover_fetch_curl;
    const std::string part = std::string(dest_path) + ".part";
    if (count < 1 || !serials) return kCoverNoSerial;

    int attempts = 0;
    bool rejected = false, transport = false, tool_missing = false;
    std::vector<std::string> seen;
    for (int i = 0; i < count && !tool_missing; ++i) {
        char serial[11];
        if (!serials[i] || !launcher_cover_serial(serials[i], serial)) continue;
        bool repeat = false;
        // Duplicates are compared after normalising, so "abcd_123.45" and "ABCD-12345" cause one
        // download.
        for (const std::string &s : seen) repeat |= s == serial;
        if (repeat) continue;
        seen.emplace_back(serial);

        std::string url;
        for (const char *p = template_text; *p;) {
            if (std::strncmp(p, kPlaceholder, kPlaceholderLen) == 0) {
                url += serial;
                p += kPlaceholderLen;
            } else {
                url += *p++;
            }
        }
        // A serial is two characters longer than the placeholder it replaces. A 399-character
        // template with 24 placeholders gives 399 + 48 = 447, which still fits; with 25 it gives
        // 449 and is skipped without counting as an attempt.
        if (url.size() > kCoverUrlMaxLen) continue;

        ++attempts;
        unlink(part.c_str());
        const int r = fetch(fetch_user, url.c_str(), part.c_str());
        if (r == 0) {
            // The bytes checked are the bytes stored: the destination is only
            // ever replaced whole, by a durable store, and an old cover stays
            // when the store fails.
            std::vector<uint8_t> bytes;
            const bool ok = read_cover(part.c_str(), &bytes) &&
                            launcher_cover_check_bytes(bytes.data(), bytes.size());
            unlink(part.c_str());
            if (!ok) {
                rejected = true;
                continue;
            }
            if (!recomp_atomic_file_store(dest_path, bytes.data(), bytes.size()))
                return kCoverCannotSave;
            std::memcpy(found_serial_out, serial, sizeof serial);
            return kCoverSaved;
        }
        unlink(part.c_str());
        if (r == 3) tool_missing = true;
        else if (r != 1) transport = true;
    }
    if (attempts == 0) return kCoverNoSerial;
    // The order decides what is reported when serials failed differently: a refused file outranks
    // a transport failure, and "not found" is returned only when each attempt ended that way.
    if (rejected) return kCoverNotPicture;
    if (transport) return kCoverTransport;
    if (tool_missing) return kCoverNoTool;
    return kCoverNotFound;
}

// The download runs without the lock so that the panel's polling never waits for the network. The
// pointers in serials refer to the job's own rows, which stay unchanged because
// launcher_cover_start refuses a new job while the state is 1.
void cover_thread_main(CoverJob *job) {
    const int count = job->serial_count < 0 ? 0 : std::min(job->serial_count, kCoverMaxSerials);
    const char *serials[kCoverMaxSerials] = {};
    for (int i = 0; i < count; ++i) serials[i] = job->serials[i];
    char found[kCoverSerialSize];
    const int result = launcher_cover_fetch_sync(job->template_text, serials, count, job->dest_path,
                                                 job->fetch, job->fetch_user, found);
    std::lock_guard<std::mutex> lock(g_cover_lock);
    job->result = result;
    std::memcpy(job->found_serial, found, sizeof found);
    // Once the state is 2 a new start may overwrite the job, so the thread does not touch it after
    // releasing the lock.
    job->state = 2;
    job->news = 1;
}

bool launcher_cover_start(const char *template_text, const char *const *candidates, int count,
                          const char *dest_path) {
    {
        std::lock_guard<std::mutex> lock(g_cover_lock);
        const size_t dest_len = dest_path ? strnlen(dest_path, kCoverDestMaxLen + 1) : 0;
        if (g_cover_job.state == 1 || dest_len < 1 || dest_len > kCoverDestMaxLen) return false;
        CoverJob &job = g_cover_job;
        job.serial_count = 0;
        for (int i = 0; i < count && job.serial_count < kCoverMaxSerials; ++i) {
            char serial[11];
            if (!candidates || !launcher_cover_serial(candidates[i], serial)) continue;
            bool repeat = false;
            for (int k = 0; k < job.serial_count; ++k)
                repeat |= std::strcmp(job.serials[k], serial) == 0;
            if (!repeat) std::memcpy(job.serials[job.serial_count++], serial, sizeof serial);
        }
        const size_t tlen = template_text ? strnlen(template_text, kCoverTemplateSize) : 0;
        // A template that is too long is emptied, not cut, since a shortened one could still pass
        // the check and name a different address. The job then ends with kCoverBadTemplate.
        if (tlen >= kCoverTemplateSize) job.template_text[0] = '\0';
        else
            std::snprintf(job.template_text, sizeof job.template_text, "%s",
                          template_text ? template_text : "");
        std::memcpy(job.dest_path, dest_path, dest_len);
        job.dest_path[dest_len] = '\0';
        job.fetch = launcher_cover_fetch_curl;
        job.fetch_user = nullptr;
        job.found_serial[0] = '\0';
        job.news = 0;
        job.result = kCoverTransport;
        job.state = 1;
    }
    try {
        std::thread(cover_thread_main, &g_cover_job).detach();
    } catch (...) {
        std::lock_guard<std::mutex> lock(g_cover_lock);
        // Without this reset the job would count as running forever and later starts would be
        // refused.
        g_cover_job.state = 0;
        return false;
    }
    return true;
}

const char *launcher_cover_status_text(int result) {
    switch (result) {
        case kCoverRunning: return "Fetching the cover...";
        case kCoverSaved: return "Cover saved.";
        case kCoverNotFound: return "No cover for this disc at the source.";
        case kCoverTransport: return "The cover could not be fetched (no network?).";
        case kCoverNotPicture: return "The file that came back is not a picture.";
        case kCoverNoSerial: return "This disc has no serial to look up.";
        case kCoverNoTool: return "This system has no curl to fetch the cover with.";
        case kCoverCannotSave: return "The cover could not be saved in the game folder.";
        case kCoverBadTemplate: return "This game does not name a place to fetch covers from.";
        default: return "";
    }
}

// Each piece of news is delivered once, and without news the outputs are left untouched. State and
// result are read under one lock, so they belong to the same job, and line points to a string
// literal that needs no freeing.
bool launcher_cover_take_news(const char **line, int *result) {
    std::lock_guard<std::mutex> lock(g_cover_lock);
    if (!g_cover_job.news) return false;
    g_cover_job.news = 0;
    const int state = g_cover_job.state;
    if (line)
        *line = state == 1   ? launcher_cover_status_text(kCoverRunning)
                : state == 2 ? launcher_cover_status_text(g_cover_job.result)
                             : "";
    if (result) *result = g_cover_job.result;
    return true;
}
