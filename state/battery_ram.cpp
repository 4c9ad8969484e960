/*
 * Carries the machine's battery RAM between runs. Start-up settles the path, loads a file of the
 * exact size and creates a background writer; the frame check hashes the window and submits it to
 * that writer once a change has settled. The completion callback and wait_pending settle a
 * background store, while store_now writes directly and then rebuilds the writer. Both routes
 * share the dirty flag, the failure streak and the step that moves a misfit file aside, which has
 * to come before the file is replaced.
 */
#include "state/battery_ram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "runtime/machine.h"
#include "state/recomp_persist.h"

SramLinks g_sram_links = {[] {}};

namespace {

constexpr size_t kBaseNameMax = 255;  // with ".srm"
constexpr size_t kPathMax = 511;
constexpr uint32_t kQuietFrames = 29;  // stored from the 30th unchanged frame on
constexpr uint32_t kRetryFirst = 60;
// Reached after six doublings of the first gap: 60, 120, 240, 480, 960, 1920, 3840.
constexpr uint32_t kRetryMost = 60 * 64;

int s_sram_active;
std::string s_sram_path;
// Hash of the window at the last frame check, not of the file: it tells whether the content moved
// since then, and s_sram_dirty tells whether a store is owed.
uint64_t s_sram_hash;
int s_sram_dirty;
uint32_t s_sram_dirty_at;
recomp_persist *s_sram_writer;
int s_sram_io_pending;
int s_sram_loaded_at_boot;
std::vector<uint8_t> s_sram_boot_image;
bool s_playback;
// A file of the wrong size found at start-up, not yet kept aside.
bool s_keep_mismatch;
// Failed stores: reported once per streak, retried at growing intervals.
bool s_failing;
uint32_t s_retry_at;
uint32_t s_retry_gap;

// Gives 0 when there is no battery RAM and also when the stated size exceeds the buffer, so
// reading window_size() bytes from window() stays inside it.
size_t window_size() {
    const GbusState &b = g_machine.bus;
    if (!b.sram_present) return 0;
    return b.sram_size <= sizeof b.sram ? b.sram_size : 0;
}
const uint8_t *window() { return g_machine.bus.sram; }

int genesis_atomic_file_store(const char *path, const void *data, size_t length) {
    return recomp_atomic_file_store(path, data, length);
}

// Common end of background and direct stores. Resetting the streak means the next failure is
// reported again and starts from the shortest gap.
void note_stored(size_t length) {
    if (s_failing) std::fprintf(stderr, "[SRAM] store works again: %s\n", s_sram_path.c_str());
    s_failing = false;
    s_retry_gap = 0;
    g_sram_links.stored();
    std::fprintf(stderr, "[SRAM] flushed %zu bytes to %s\n", length, s_sram_path.c_str());
}

// The game may have written to the window while the store ran. The stored bytes are therefore
// compared with the window as it is now, and a difference leaves the dirty flag set for another
// store.
void runner_sram_completed(const char *, const void *data, size_t length, void *) {
    s_sram_io_pending = 0;
    s_sram_dirty = length != window_size() || std::memcmp(data, window(), length) != 0;
    note_stored(length);
}

// store_now calls this after a direct store, so the new job is created from the window content
// that was just written.
void make_writer() {
    recomp_persist_destroy(s_sram_writer);
    s_sram_writer = recomp_persist_create(s_sram_path.c_str(), window(), window_size(),
                                          genesis_atomic_file_store);
    recomp_persist_on_completed(s_sram_writer, runner_sram_completed, nullptr);
}

// A failed store: the first of a streak is reported, later ones wait longer.
void note_failure(uint32_t frame, const char *message) {
    if (!s_failing) std::fprintf(stderr, message, s_sram_path.c_str());
    s_failing = true;
    // A failure at frame 1000 with no streak gives a retry at frame 1060; if that one fails too,
    // the next comes 120 frames later.
    s_retry_gap =
        s_retry_gap ? (s_retry_gap * 2 > kRetryMost ? kRetryMost : s_retry_gap * 2) : kRetryFirst;
    s_retry_at = frame + s_retry_gap;
}

// Latest number given to the frame check, so that a failure found outside it can still be given a
// retry frame.
uint32_t s_frame_now;

// The first free name for the wrong-sized file: "<name>.srm.bak", then
// "<name>.srm.bak.1" and on, so an earlier kept file is never replaced.
constexpr int kBackupNames = 100;

// The wrong-sized file found at start-up is moved aside once, before
// anything replaces it, under a name nothing holds yet; false when that fails
// (then nothing is stored).
bool keep_mismatch_aside() {
    if (!s_keep_mismatch) return true;
    struct stat st;
    // The file has gone since start-up, so there is nothing to keep.
    if (::lstat(s_sram_path.c_str(), &st) != 0 && errno == ENOENT) {
        s_keep_mismatch = false;
        return true;
    }
    std::string bak;
    // EEXIST lets the loop start and keeps it going while names are taken. Afterwards 0 means
    // linked, -1 means renamed, and another value is the error that stopped it.
    int err = EEXIST;
    for (int n = 0; n < kBackupNames && err == EEXIST; ++n) {
        bak = s_sram_path;
        bak += ".bak";
        if (n) {
            bak += '.';
            bak += std::to_string(n);
        }
        // link fails on a taken name where rename would replace it
        err = ::link(s_sram_path.c_str(), bak.c_str()) == 0 ? 0 : errno;
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP) {
            // a file system without hard links: rename to a name seen free
            struct stat taken;
            if (::lstat(bak.c_str(), &taken) == 0) err = EEXIST;
            else err = ::rename(s_sram_path.c_str(), bak.c_str()) == 0 ? -1 : errno;
        }
    }
    if (err == -1) err = 0;  // renamed: nothing left to unlink
    else if (err == 0 && ::unlink(s_sram_path.c_str()) != 0 && errno != ENOENT) err = errno;
    if (err != 0) {
        std::fprintf(stderr, "[SRAM] cannot keep %s as %s (%s); not storing over it\n",
                     s_sram_path.c_str(), bak.c_str(),
                     err == EEXIST ? "every backup name is taken" : std::strerror(err));
        return false;
    }
    std::fprintf(stderr, "[SRAM] kept the earlier file as %s\n", bak.c_str());
    s_keep_mismatch = false;
    return true;
}

// Blocks until the submitted store has ended. After a failure the writer is dropped and the window
// marked dirty, which sends a later frame check through store_now; its success creates a new
// writer.
void wait_pending() {
    if (!s_sram_writer || !s_sram_io_pending) return;
    if (recomp_persist_wait(s_sram_writer)) return;
    recomp_persist_destroy(s_sram_writer);
    s_sram_writer = nullptr;
    s_sram_io_pending = 0;
    s_sram_dirty = 1;
    note_failure(s_frame_now,
                 "[SRAM] atomic flush failed; previous save retained, retry pending: %s\n");
}

// The base name of the image with its last extension replaced by ".srm";
// empty when the result would not fit.
std::string srm_name(const char *image_path) {
    std::string p = image_path ? image_path : "";
    const size_t cut = p.find_last_of("/\\");
    std::string base = cut == std::string::npos ? p : p.substr(cut + 1);
    // Only the last extension goes: "roms/Game.v1.bin" becomes "Game.v1.srm". A name without a dot
    // just gains ".srm".
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    base += ".srm";
    return base.size() <= kBaseNameMax ? base : std::string();
}

}  // namespace

uint64_t sram_content_hash() {
    uint64_t h = 0xCBF29CE484222325ull;
    const uint8_t *b = window();
    for (size_t i = 0, n = window_size(); i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

int runner_sram_init_and_load(const char *image_path, const char *data_dir) {
    const size_t size = window_size();
    if (!size) return 0;
    const std::string name = srm_name(image_path);
    std::string dir = data_dir ? data_dir : "";
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    const std::string path = dir + name;
    if (name.empty() || path.size() > kPathMax) {
        std::fprintf(stderr,
                     "[SRAM] refusing the battery file name for %s: too long for \"%s\"; "
                     "battery RAM will not be saved\n",
                     image_path ? image_path : "", name.empty() ? ".srm" : path.c_str());
        return 0;
    }
    s_sram_active = 1;
    s_sram_path = path;
    int loaded = 0;
    std::string why;
    const int fd = base_open_regular(path.c_str(), FileUse::Read, &why);
    if (fd < 0 && errno != ENOENT) {
        // a folder, a FIFO, a device or an unreadable file: neither read nor
        // ever replaced
        std::fprintf(stderr, "[SRAM] cannot use %s: %s; battery RAM will not be saved\n",
                     path.c_str(), why.c_str());
        s_sram_active = 0;
        s_sram_path.clear();
        return 0;
    }
    if (fd >= 0) {
        struct stat st;
        // A failed fstat gives -1, which equals no window size, so the file is treated as a
        // misfit.
        const long long file_size = ::fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
        if (file_size != static_cast<long long>(size)) {
            std::fprintf(stderr,
                         "[SRAM] IGNORING %s - file %lld B != cart SRAM %zu B "
                         "(truncated/oversized/foreign); starting fresh\n",
                         path.c_str(), file_size, size);
            // Only noted here. The move waits for the first store, so a run that stores nothing
            // leaves the file where it was.
            s_keep_mismatch = true;
        } else {
            // One byte more than needed: a file that grew after the size check yields size + 1
            // bytes and is refused instead of being cut to fit.
            std::vector<uint8_t> scratch(size + 1);
            size_t got = 0;
            for (;;) {
                const ssize_t n = ::read(fd, scratch.data() + got, scratch.size() - got);
                if (n > 0 && (got += size_t(n)) < scratch.size()) continue;
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            const bool whole = got == size;
            // The window is touched only after a complete read, so a short or failed one leaves
            // the machine's content as it was.
            if (whole) {
                std::memcpy(g_machine.bus.sram, scratch.data(), size);
                loaded = 1;
            }
            std::fprintf(stderr, "[SRAM] %s %zu/%zu bytes from %s%s\n",
                         whole ? "loaded" : "could not load", got > size ? size : got, size,
                         path.c_str(), "");
        }
        ::close(fd);
    } else {
        std::fprintf(stderr, "[SRAM] no save file yet (%s) - starting fresh\n", path.c_str());
    }
    s_sram_loaded_at_boot = loaded;
    // Without memory for the copy the run goes on without one; the shell
    // then records no feedback replay (sram_boot_image gives null).
    if (s_sram_boot_image.empty()) try {
            // Taken after the load, so the copy includes the saved bytes.
            s_sram_boot_image.assign(window(), window() + size);
        } catch (const std::bad_alloc &) {
            std::vector<uint8_t>().swap(s_sram_boot_image);
        }
    // The loaded content becomes the baseline, so loading does not itself count as a change to
    // store.
    s_sram_hash = sram_content_hash();
    s_sram_dirty = 0;
    make_writer();
    return 1;
}

void runner_sram_complete() { wait_pending(); }

namespace {

// explicit: an exit or a request that must be tried now; its failure is
// always reported. Otherwise the failure is reported once per streak.
int store_now(bool explicit_store) {
    if (s_playback) return 1;
    // A background store still under way must end first; otherwise its older bytes could land on
    // top of the ones written here.
    wait_pending();
    if (!s_sram_active) return 1;
    if (!keep_mismatch_aside()) return 0;
    if (!recomp_atomic_file_store(s_sram_path.c_str(), window(), window_size())) {
        const bool first = !s_failing;
        note_failure(s_frame_now, "[SRAM] atomic flush failed: %s\n");
        if (explicit_store && !first)
            std::fprintf(stderr, "[SRAM] battery RAM still not stored in %s\n",
                         s_sram_path.c_str());
        if (first || explicit_store)
            std::fprintf(stderr, "[SRAM]   %s\n", recomp_atomic_file_last_error());
        return 0;
    }
    s_sram_dirty = 0;
    make_writer();
    note_stored(window_size());
    return 1;
}

}  // namespace

int runner_sram_flush() { return store_now(true); }

int runner_sram_flush_paced() {
    static uint32_t s_calls;
    // Counts calls, not frames: with a gap of 60, calls 1 to 59 return 0 and the 60th tries the
    // store.
    if (s_failing && ++s_calls < s_retry_gap) return 0;
    s_calls = 0;
    return store_now(false);
}

void runner_sram_frame_check(uint32_t frame) {
    s_frame_now = frame;
    if (!s_sram_active || s_playback) return;
    const uint64_t h = sram_content_hash();
    if (h != s_sram_hash) {
        s_sram_hash = h;
        s_sram_dirty = 1;
        s_sram_dirty_at = frame;
        return;
    }
    // A last change at frame 100 waits through frame 129 and is stored at 130. The unsigned
    // difference stays right when the frame counter wraps.
    if (!s_sram_dirty || frame - s_sram_dirty_at <= kQuietFrames) return;
    // The signed difference also survives a wrap: with the retry due at 0xFFFFFFFF, frame 5 is 6
    // frames past it.
    if (s_failing && static_cast<int32_t>(frame - s_retry_at) < 0) return;
    if (s_sram_writer && !s_sram_io_pending) {
        if (!keep_mismatch_aside()) {
            note_failure(frame, "[SRAM] atomic flush failed: %s\n");
            return;
        }
        // Set before submitting, because wait_pending returns at once without it and a refused
        // submission would go unhandled.
        s_sram_io_pending = 1;
        if (recomp_persist_submit_force(s_sram_writer, window()) < 0) runner_sram_complete();
    } else if (!s_sram_writer) {
        // No writer is left after a failed background store, so this retry writes directly.
        store_now(false);
    }
}

// The pending store is collected first because its outcome decides whether the window is still
// dirty.
void runner_sram_shutdown() {
    runner_sram_complete();
    if (s_sram_dirty) runner_sram_flush();
    recomp_persist_destroy(s_sram_writer);
    s_sram_writer = nullptr;
}

void runner_sram_release() {
    recomp_persist_destroy(s_sram_writer);
    s_sram_writer = nullptr;
}

void runner_sram_set_playback(int on) { s_playback = on != 0; }
int sram_active() { return s_sram_active; }
int sram_dirty() { return s_sram_dirty; }
int sram_loaded_at_boot() { return s_sram_loaded_at_boot; }
const char *sram_path() { return s_sram_path.c_str(); }

const uint8_t *sram_boot_image(size_t *length) {
    if (length) *length = s_sram_boot_image.size();
    return s_sram_boot_image.empty() ? nullptr : s_sram_boot_image.data();
}

void runner_sram_reset() {
    recomp_persist_destroy(s_sram_writer);
    s_sram_writer = nullptr;
    s_sram_active = 0;
    s_sram_path.clear();
    s_sram_hash = 0;
    s_sram_dirty = 0;
    s_sram_dirty_at = 0;
    s_sram_io_pending = 0;
    s_sram_loaded_at_boot = 0;
    s_sram_boot_image.clear();
    s_playback = false;
    s_keep_mismatch = false;
    s_failing = false;
    s_retry_at = 0;
    s_retry_gap = 0;
    s_frame_now = 0;
}
