/*
 * Moves recording work off the caller's thread through a byte ring. An accepted request becomes a
 * 136-byte header and its payload in the ring, and one writer thread takes the records in order
 * and turns them into files. Most methods fill a header and call Impl::enqueue, while post places
 * its job itself; WriterThread::run reads the records and handle carries them out. published hands
 * bytes to the thread and read_pos hands the room back, without a lock. status keeps the first
 * lasting failure, after which new requests are refused. shutdown lets the thread finish the
 * queue, then joins it.
 */
#include "state/replay_writer.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "base/fnv.h"
#include "state/replay_hash.h"

namespace recomp::diagnostics {

namespace {

// run accepts the range kBegin to kJob, so a kind added after kJob also needs that check changed.
enum Kind : uint32_t {
    kBegin = 1,
    kSnapshot = 2,
    kLine = 3,
    kFrame = 4,
    kRemove = 5,
    kEnd = 6,
    kRaw = 7,
    kJob = 8,
};

// 32 MiB for format 0 and 16 MiB for formats 1 and 2, used when the caller asks for a capacity of
// 0.
constexpr uint64_t kDefaultCapacity0 = 33554432;
constexpr uint64_t kDefaultCapacity12 = 16777216;
// One header of 136 bytes plus the one byte that free_space keeps unused, so the smallest ring can
// just hold a record without payload.
constexpr uint64_t kMinCapacity = 137;
// A job record carries one 8-byte pointer after the header, 144 bytes in all.
constexpr uint64_t kJobHeader = ReplayWriter::kHeaderBytes + 8;
constexpr size_t kStreamBuffer = 65536;
constexpr int64_t kFlushIntervalNs = 99999999;
// The first line by which move_generations knows a replay. The header passed to begin must start
// with exactly this line, or the next format 1 recording at the same path moves the file aside as
// unrecognised.
constexpr const char kReplayMagic[] = "GENESISREPLAY 1\n";
// Suffixes that move together when a recording is rotated; the empty one is the log itself. They
// have to match the snapshot name built in WriterThread::begin and the sidecar names its callers
// choose, or a file would stay behind in the wrong generation.
constexpr const char *kCompanions[5] = {"", ".sav", ".config.ini", ".mods.toml", ".mods.txt"};
// A sidecar copied beside the log (the settings, a mod manifest) is read
// whole; one larger than this is refused.
constexpr size_t kSidecarLimit = size_t(16) << 20;

// The 136-byte ring record header, in host order (little-endian targets).
struct RecordHeader {
    uint32_t kind = 0;
    uint32_t parts = 0;
    // Bytes after the header, including the reserve of a job; the next record starts at header
    // plus payload.
    uint64_t payload = 0;
    uint64_t frame = 0;
    uint8_t tag = 0;
    uint8_t reserved0[7] = {};
    // Sizes of the changed parts at their own index; an unchanged part keeps 0 here and has no
    // bytes in the payload.
    uint64_t part_size[ReplayWriter::kMaxParts] = {};
    // Bit i is set when part i has to repeat its previous hash.
    uint32_t unchanged = 0;
    uint8_t reserved1[4] = {};
};
// The offsets below leave 96 bytes for part_size, which is twelve 8-byte sizes. Changing kMaxParts
// or a field stops the build here, because producer and writer thread copy the header as raw
// bytes.
static_assert(sizeof(RecordHeader) == ReplayWriter::kHeaderBytes);
static_assert(offsetof(RecordHeader, tag) == 24);
static_assert(offsetof(RecordHeader, part_size) == 32);
static_assert(offsetof(RecordHeader, unchanged) == 128);

// Borrowed bytes: enqueue copies them into the ring before it returns, so the caller may reuse
// them afterwards.
struct Piece {
    const void *data;
    uint64_t size;
};

void sleep_ns(int64_t ns) {
    timespec req{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// Gives 0, meaning no delay, for an unset or empty variable, a number out of range, a value of 0
// or less and trailing text: "250" gives 250, "250us" gives 0.
int64_t env_delay_us(const char *name) {
    const char *v = std::getenv(name);
    if (!v || !*v) return 0;
    char *end = nullptr;
    errno = 0;
    long long n = std::strtoll(v, &end, 10);
    if (errno != 0 || end == v || *end != '\0' || n <= 0) return 0;
    return n;
}

void sleep_us(int64_t us) {
    if (us > 0) sleep_ns((us / 1000000) * 1000000000 + (us % 1000000) * 1000);
}

// Uses the steady clock so that a change of the wall clock cannot hold back or hurry the timed
// flush.
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// 1 is worked out on demand by ReplayWriter::status and is not stored; 2 and 3 are stored and
// last.
const char *status_text(int s) {
    switch (s) {
        case 1: return "replay disk writer fell behind; bounded queue full";
        case 2: return "invalid or oversized replay write";
        case 3: return "replay file write failed";
        default: return nullptr;
    }
}

// The ring's bytes, untouched until records land in them. A ring of 2 MiB
// or more asks for huge pages: a page's first write costs the recording
// frame a page fault, several microseconds on a virtual machine, and with
// 4 KiB pages that came about one frame in twelve of live play.
struct RingFree {
    // The ring comes from malloc or aligned_alloc, so it must go back through free and not through
    // delete[].
    void operator()(uint8_t *p) const { std::free(p); }
};
using RingBytes = std::unique_ptr<uint8_t[], RingFree>;

RingBytes make_ring(uint64_t capacity) {
    constexpr uint64_t kHugePage = uint64_t(2) << 20;
    void *p = nullptr;
    if (capacity >= kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 3 MiB is rounded up to 4 MiB. The
        // ring still wraps at the requested capacity, and the extra bytes stay unused.
        const uint64_t size = (capacity + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, size);
#if defined(MADV_HUGEPAGE)
        // Only a hint: the result is ignored because the ring works the same with ordinary pages.
        if (p) ::madvise(p, size, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(capacity);
    }
    if (!p) throw std::bad_alloc();
    return RingBytes(static_cast<uint8_t *>(p));
}

}  // namespace

// Shared by the producing thread and the writer thread. Producers must not overlap: write_pos is
// loaded and later stored, and begun is a plain bool, so two requests at once would write over
// each other.
struct ReplayWriter::Impl {
    Format format;
    uint64_t capacity;
    // Left unwritten until records land in it: the ring is large, and
    // filling it up front would touch every page of it at start-up.
    RingBytes ring;
    // Start of the oldest record still in use. The writer thread moves it on after handling a
    // record, which frees those bytes for the producer.
    std::atomic<uint64_t> read_pos{0};
    // End of the complete records. Its release store pairs with the writer thread's acquire load,
    // so the thread sees a record's bytes before it reads them.
    std::atomic<uint64_t> published{0};
    std::atomic<int> status{0};
    // Header and payload size of the last request refused for lack of room, 0 after the next
    // accepted one. status() compares it with the free space.
    std::atomic<uint64_t> needed{0};
    // Producer's view: set once a begin is queued and cleared once an end is queued, whether or
    // not the thread has reached either.
    bool begun = false;
    std::atomic<bool> stop{false};
    // The idle thread's 2 ms sleep, cut short by a stop request so that
    // shutdown does not wait out the rest of it.
    std::mutex idle_mutex;
    std::condition_variable idle_cv;
    std::atomic<uint64_t> write_pos{0};
    std::thread thread;
    bool shut_down = false;
    // The writer thread's "replay file write failed: <file>: <reason>", set
    // once before status becomes 3 and never changed after.
    std::string failure;

    // Writer thread only: the first failure of a file operation.
    void fail_io(const std::string &why) {
        // An earlier failure keeps its place. The text is filled in before status becomes 3, so a
        // reader that sees 3 may read failure without a lock.
        if (status.load(std::memory_order_acquire) != 0) return;
        failure = "replay file write failed";
        if (!why.empty()) failure += ": " + why;
        int expected = 0;
        status.compare_exchange_strong(expected, 3, std::memory_order_acq_rel);
    }
    const char *text(int s) const {
        return s == 3 && !failure.empty() ? failure.c_str() : status_text(s);
    }

    Impl(Format f, uint64_t cap) : format(f), capacity(cap), ring(make_ring(cap)) {}

    // One byte always stays unused so that equal positions can only mean an empty ring. With a
    // capacity of 1000, both positions at 0 give 999 free; read 900 and write 100 give 799.
    uint64_t free_space() const {
        const uint64_t rp = read_pos.load(std::memory_order_acquire);
        const uint64_t wp = write_pos.load(std::memory_order_relaxed);
        return (rp + capacity - 1 - wp) % capacity;
    }

    void put(uint64_t at, const void *src, uint64_t n) {
        if (n == 0) return;
        at %= capacity;
        // Splits a copy at the end of the ring: with a capacity of 1000, 136 bytes at 990 go as 10
        // bytes at the end and 126 at the start.
        const uint64_t first = n < capacity - at ? n : capacity - at;
        std::memcpy(ring.get() + at, src, first);
        if (first < n)
            std::memcpy(ring.get(), static_cast<const uint8_t *>(src) + first, n - first);
    }

    void get(uint64_t at, void *dst, uint64_t n) const {
        if (n == 0) return;
        at %= capacity;
        const uint64_t first = n < capacity - at ? n : capacity - at;
        std::memcpy(dst, ring.get() + at, first);
        if (first < n) std::memcpy(static_cast<uint8_t *>(dst) + first, ring.get(), n - first);
    }

    // Marks the writer as failed for good unless it already is, and returns false so that a
    // refusing method can return the call itself. Records already queued are still processed.
    bool invalid() {
        int expected = 0;
        status.compare_exchange_strong(expected, 2);
        return false;
    }

    // Steps shared by every producer: refusal rules, room, copy, publish.
    bool enqueue(RecordHeader &h, const Piece *pieces, uint32_t count) {
        if (stop.load(std::memory_order_acquire)) return false;
        if (status.load(std::memory_order_acquire) != 0) return false;
        uint64_t payload = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (pieces[i].size != 0 && !pieces[i].data) return invalid();
            // payload never exceeds capacity - kMinCapacity, so the subtraction cannot wrap and
            // the sum cannot overflow.
            if (pieces[i].size > capacity - kMinCapacity - payload) return invalid();
            payload += pieces[i].size;
        }
        if (free_space() < kHeaderBytes + payload) {
            // Lack of room is not lasting: only the wanted size is noted, and the same request may
            // succeed once the thread has freed space.
            needed.store(kHeaderBytes + payload, std::memory_order_relaxed);
            return false;
        }
        h.payload = payload;
        const uint64_t wp = write_pos.load(std::memory_order_relaxed);
        put(wp, &h, kHeaderBytes);
        uint64_t at = wp + kHeaderBytes;
        for (uint32_t i = 0; i < count; ++i) {
            put(at, pieces[i].data, pieces[i].size);
            at += pieces[i].size;
        }
        const uint64_t next = (wp + kHeaderBytes + payload) % capacity;
        write_pos.store(next, std::memory_order_relaxed);
        needed.store(0, std::memory_order_relaxed);
        // Has to come after both copies; published any earlier, the thread could read a record
        // that is only partly in the ring.
        published.store(next, std::memory_order_release);
        return true;
    }

    // Destroys the jobs of records not yet taken, without running them.
    void discard_queued() {
        uint64_t rp = read_pos.load(std::memory_order_acquire);
        const uint64_t end = published.load(std::memory_order_acquire);
        while (rp != end) {
            RecordHeader h;
            get(rp, &h, kHeaderBytes);
            // Other kinds own nothing outside the ring, so stepping over them is enough.
            if (h.kind == kJob && h.payload >= 8) {
                std::function<void()> *job = nullptr;
                get(rp + kHeaderBytes, &job, sizeof job);
                delete job;
            }
            rp = (rp + kHeaderBytes + h.payload) % capacity;
            read_pos.store(rp, std::memory_order_release);
        }
    }

    void run();
};

namespace {

// Everything the writer thread keeps between records.
class WriterThread {
public:
    explicit WriterThread(ReplayWriter::Impl &w)
        : w_(w), text_buf_(kStreamBuffer, 0), snap_buf_(kStreamBuffer, 0) {}

    void run();

private:
    bool handle(const RecordHeader &h, uint64_t payload_at);
    bool begin(uint64_t payload_at, uint64_t size);
    bool move_generations(const std::string &path);
    bool write_ring(std::FILE *f, uint64_t at, uint64_t n);
    void hash_ring(uint64_t at, uint64_t n, ReplayHash *rh, uint32_t *fnv);
    bool close_files();
    bool flush_files();
    void flush_check();
    void finish(bool failed, uint64_t failed_next);
    // Notes why the current operation failed: the file and the reason.
    bool failed(const std::string &path, const std::string &why) {
        // The first reason wins, as it is closest to the cause; the false result lets callers
        // refuse and explain in one return.
        if (why_.empty()) why_ = path + ": " + why;
        return false;
    }
    bool failed(const std::string &path) { return failed(path, std::strerror(errno)); }

    ReplayWriter::Impl &w_;
    std::string why_;
    std::string text_path_, snap_path_;
    std::FILE *text_ = nullptr;
    std::FILE *snap_ = nullptr;
    // Handed to the open files by setvbuf, so they must outlive them; finish closes the files
    // before this object goes away.
    std::vector<char> text_buf_;
    std::vector<char> snap_buf_;
    // Length of the snapshot file so far, and so the offset the next snapshot's index line names.
    uint64_t snap_offset_ = 0;
    // Last hash of each part, printed again for parts marked unchanged.
    uint64_t last_hash_[ReplayWriter::kMaxParts] = {};
    bool unflushed_ = false;
    int64_t last_flush_ = now_ns();
    int64_t frame_delay_us_ = 0;
};

// Writes straight from the ring without a temporary copy, in two calls when the range wraps. The
// bytes stay valid because read_pos moves only after the record is handled.
bool WriterThread::write_ring(std::FILE *f, uint64_t at, uint64_t n) {
    if (n == 0) return true;
    at %= w_.capacity;
    const uint64_t first = n < w_.capacity - at ? n : w_.capacity - at;
    if (std::fwrite(w_.ring.get() + at, 1, first, f) != first) return false;
    if (first < n && std::fwrite(w_.ring.get(), 1, n - first, f) != n - first) return false;
    return true;
}

// Feeds either hash, or both, over a range that may wrap. The FNV value goes in and comes out
// through the pointer, so the second piece continues from the first and the split does not change
// the result.
void WriterThread::hash_ring(uint64_t at, uint64_t n, ReplayHash *rh, uint32_t *fnv) {
    at %= w_.capacity;
    const uint64_t first = n < w_.capacity - at ? n : w_.capacity - at;
    const uint8_t *a = w_.ring.get() + at;
    if (rh) rh->update(a, first);
    if (fnv) *fnv = fnv1a32_bulk(a, first, *fnv);
    if (first < n) {
        if (rh) rh->update(w_.ring.get(), n - first);
        if (fnv) *fnv = fnv1a32_bulk(w_.ring.get(), n - first, *fnv);
    }
}

bool WriterThread::close_files() {
    bool ok = true;
    // Both files are closed even when the first close fails, and the pointers are cleared either
    // way because a stream may not be used after fclose.
    if (snap_ && std::fclose(snap_) != 0) ok = false;
    snap_ = nullptr;
    if (text_ && std::fclose(text_) != 0) ok = false;
    text_ = nullptr;
    return ok;
}

bool WriterThread::flush_files() {
    if (snap_ && std::fflush(snap_) != 0) return false;
    if (text_ && std::fflush(text_) != 0) return false;
    return true;
}

void WriterThread::flush_check() {
    const int64_t now = now_ns();
    // Elapsed time of 100000000 ns flushes and 99999999 ns does not, so buffered text reaches the
    // file about every 100 ms at most. run calls this after a handled record and on each idle
    // round.
    if (unflushed_ && now - last_flush_ > kFlushIntervalNs) {
        if (!flush_files()) {
            // A failed timed flush fails the writer like any other write.
            unflushed_ = false;
            last_flush_ = now;
            throw std::runtime_error("flush");
        }
        last_flush_ = now;
        unflushed_ = false;
    }
}

// Something that is not a regular file (a FIFO, device, socket or folder, or a
// link to one) where a file of the recording belongs is moved aside under
// "<name>.unrecognised", and said once: refusing it would switch recording
// off for this and every later run, and opening it could block. False when
// it is there and cannot be moved.
bool move_aside_if_special(const std::string &name) {
    struct stat st;
    // stat follows links, so a link to a regular file passes here and is left to drop_link. A
    // missing name passes as well.
    if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    const char *reason = base_not_regular_reason(st.st_mode);
    for (int n = 1; n <= 9; ++n) {
        std::string aside = name + ".unrecognised";
        if (n > 1) aside += '-' + std::to_string(n);
        struct stat taken;
        // lstat also sees a link whose target is gone, so such a name counts as taken. The names
        // tried are ".unrecognised", then "-2" to "-9" added to it.
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        // A name that vanished in the meantime needs no moving, so ENOENT counts as success.
        if (std::rename(name.c_str(), aside.c_str()) != 0) return errno == ENOENT;
        std::fprintf(stderr, "[feedback-replay] %s %s; moved aside to %s, recording goes on\n",
                     name.c_str(), reason, aside.c_str());
        return true;
    }
    return false;
}

// A link where a file of the recording is made is removed (the link, not
// what it names), so the file made there is the recording's own. False when
// a link is there and cannot be removed.
bool drop_link(const std::string &name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// A file that is not a replay where a generation should be is moved aside
// rather than refused: refusing would stop every later recording after one
// crash that left a header-less file behind.
bool WriterThread::move_generations(const std::string &path) {
    auto gen_name = [&](int g, const char *suffix) {
        std::string n = path;
        if (g > 0) n += ".previous-" + std::to_string(g);
        return n + suffix;
    };
    // Oldest first: generation 2 is deleted, 1 becomes 2, then 0 becomes 1. In the other order a
    // rename would land on a generation not yet moved.
    for (int g = 2; g >= 0; --g) {
        const std::string text = gen_name(g, "");
        for (const char *suffix : kCompanions)
            if (!move_aside_if_special(gen_name(g, suffix))) return failed(gen_name(g, suffix));
        std::string why;
        std::FILE *f = base_fopen_regular(text.c_str(), "rb", &why);
        if (!f) {
            // No log at this generation, so there is nothing to rotate and the next one is tried.
            if (errno == ENOENT) continue;
            return failed(text, why);
        }
        char first[64] = {};
        const bool recognised =
            std::fgets(first, sizeof first, f) && std::strcmp(first, kReplayMagic) == 0;
        std::fclose(f);
        if (!recognised) {
            const std::string aside = text + ".unrecognised";
            if (std::rename(text.c_str(), aside.c_str()) != 0 && errno != ENOENT)
                return failed(text);
            continue;
        }
        for (const char *suffix : kCompanions) {
            const std::string from = gen_name(g, suffix);
            int rc;
            if (g == 2) rc = std::remove(from.c_str());
            else rc = std::rename(from.c_str(), gen_name(g + 1, suffix).c_str());
            // Recordings need not have every companion, so a missing one is passed over.
            if (rc != 0 && errno != ENOENT) return failed(from);
        }
    }
    return true;
}

// Unpacks the payload packed by ReplayWriter::begin, so both must keep the same layout: path,
// header, two counts, then the string pairs. It then closes the previous files, rotates if the
// format does, and opens the new log, snapshot file and sidecars.
bool WriterThread::begin(uint64_t payload_at, uint64_t size) {
    std::vector<uint8_t> p(size);
    w_.get(payload_at, p.data(), size);
    size_t at = 0;
    bool parsed = true;
    auto u32 = [&](uint32_t &v) {
        // at never passes the end, so the subtraction cannot wrap. A short payload clears parsed,
        // which ends both loops below.
        if (p.size() - at < 4) return parsed = false;
        std::memcpy(&v, p.data() + at, 4);
        at += 4;
        return true;
    };
    auto str = [&](std::string &s) {
        uint32_t n = 0;
        if (!u32(n) || p.size() - at < n) return parsed = false;
        s.assign(reinterpret_cast<const char *>(p.data() + at), n);
        at += n;
        return true;
    };
    std::string path, header;
    uint32_t ncopies = 0, ncontents = 0;
    std::vector<ReplayWriter::Sidecar> copies, contents;
    if (str(path) && str(header) && u32(ncopies) && u32(ncontents)) {
        for (uint32_t i = 0; parsed && i < ncopies; ++i) {
            ReplayWriter::Sidecar s;
            if (str(s.first) && str(s.second)) copies.push_back(std::move(s));
        }
        for (uint32_t i = 0; parsed && i < ncontents; ++i) {
            ReplayWriter::Sidecar s;
            if (str(s.first) && str(s.second)) contents.push_back(std::move(s));
        }
    }
    // A begin may follow another without an end between them, so the old files are closed before
    // their names are moved or reused.
    const bool closed = close_files();
    // A part marked unchanged in the first frame of a recording therefore prints as zeros and not
    // as a hash from the previous one.
    for (uint64_t &h : last_hash_) h = 0;
    if (!closed || !parsed) return false;
    // Only format 1 keeps older generations; the other formats overwrite the files at the path.
    if (w_.format == ReplayWriter::kFormat1 && !move_generations(path)) return false;

    const std::string snap_path = path + (w_.format == ReplayWriter::kFormat0 ? ".state" : ".sav");
    std::string why;
    text_path_ = path;
    snap_path_ = snap_path;
    // The log and its attachments are written as files of their own: a
    // link at their name is replaced, never written through.
    for (const std::string &name : {path, snap_path})
        if (!drop_link(name)) return failed(name);
    text_ = base_fopen_regular(path.c_str(), "wb", &why);
    if (!text_) return failed(path, why);
    snap_ = base_fopen_regular(snap_path.c_str(), "wb", &why);
    if (!snap_) return failed(snap_path, why);
    // setvbuf has to come before the first read or write on a stream.
    if (std::setvbuf(text_, text_buf_.data(), _IOFBF, kStreamBuffer) != 0) return false;
    if (std::setvbuf(snap_, snap_buf_.data(), _IOFBF, kStreamBuffer) != 0) return false;
    if (std::fputs(header.c_str(), text_) < 0) return failed(path);
    // The header reaches the file at once, so a recording cut short by a
    // crash is still recognised as a replay by the next run.
    if (std::fflush(text_) != 0) return failed(path);

    // The sidecars are whole when they are there: each is written beside
    // its name and renamed over it (a link at the name is replaced), as
    // states and settings are.
    for (const ReplayWriter::Sidecar &s : copies) {
        // An empty source means there is no such sidecar; it is skipped without failing the
        // recording.
        if (s.first.empty()) continue;
        std::string bytes;
        const int read = base_read_regular_file(s.first.c_str(), &bytes, &why, kSidecarLimit);
        // A result of 0 leaves this sidecar out and goes on, while a negative one fails the begin
        // with its reason.
        if (read == 0) continue;
        if (read < 0) return failed(s.first, why);
        if (!recomp_atomic_file_store(s.second.c_str(), bytes.data(), bytes.size()))
            return failed(s.second, recomp_atomic_file_last_error());
    }
    for (const ReplayWriter::Sidecar &s : contents)
        if (!recomp_atomic_file_store(s.second.c_str(), s.first.data(), s.first.size()))
            return failed(s.second, recomp_atomic_file_last_error());
    snap_offset_ = 0;
    return true;
}

// Carries out one record. A false result or an exception ends the writer thread through finish, so
// it must be kept for failures that should stop the recording.
bool WriterThread::handle(const RecordHeader &h, uint64_t at) {
    switch (h.kind) {
        case kBegin: return begin(at, h.payload);
        case kSnapshot: {
            if (!snap_ || !text_) return false;
            if (!write_ring(snap_, at, h.payload)) return false;
            int rc;
            if (w_.format == ReplayWriter::kFormat0) {
                // Format 0 indexes snapshots with the 64-bit ReplayHash and the tag, the other
                // formats with 32-bit FNV and no tag; a reader must know the format to check them.
                ReplayHash rh;
                hash_ring(at, h.payload, &rh, nullptr);
                rc = std::fprintf(text_, "S %llu %llu %016llx %c\n",
                                  static_cast<unsigned long long>(snap_offset_),
                                  static_cast<unsigned long long>(h.payload),
                                  static_cast<unsigned long long>(rh.finish()),
                                  static_cast<char>(h.tag));
            } else {
                uint32_t fnv = kFnv32Basis;
                hash_ring(at, h.payload, nullptr, &fnv);
                rc = std::fprintf(text_, "S %llu %llu %08x\n",
                                  static_cast<unsigned long long>(snap_offset_),
                                  static_cast<unsigned long long>(h.payload), fnv);
            }
            if (rc < 0) return false;
            // Moved on after the line is printed, so the line names the start: snapshots of 100
            // and then 50 bytes are listed as "S 0 100" and "S 100 50", each followed by its hash.
            snap_offset_ += h.payload;
            return true;
        }
        // Written as it came, so the caller supplies the newline.
        case kLine: return text_ && write_ring(text_, at, h.payload);
        case kFrame: {
            sleep_us(frame_delay_us_);
            if (!text_) return false;
            if (std::fprintf(text_, "H %llu", static_cast<unsigned long long>(h.frame)) < 0)
                return false;
            // Only changed parts have bytes in the payload, so off advances for these alone. With
            // parts of 10 and 20 bytes around an unchanged one, the third starts at offset 10.
            uint64_t off = at;
            for (uint32_t i = 0; i < h.parts && i < ReplayWriter::kMaxParts; ++i) {
                if (!(h.unchanged & (1u << i))) {
                    if (w_.format == ReplayWriter::kFormat2) {
                        uint32_t fnv = kFnv32Basis;
                        hash_ring(off, h.part_size[i], nullptr, &fnv);
                        last_hash_[i] = fnv;
                    } else {
                        ReplayHash rh;
                        hash_ring(off, h.part_size[i], &rh, nullptr);
                        last_hash_[i] = rh.finish();
                    }
                    off += h.part_size[i];
                }
                // Each part gets a column, changed or not, so the position in the line identifies
                // the part.
                const int rc =
                    w_.format == ReplayWriter::kFormat2
                        ? std::fprintf(text_, " %08x", static_cast<uint32_t>(last_hash_[i]))
                        : std::fprintf(text_, " %016llx",
                                       static_cast<unsigned long long>(last_hash_[i]));
                if (rc < 0) return false;
            }
            return std::fputc('\n', text_) != EOF;
        }
        case kRemove: {
            std::string path(h.payload, '\0');
            w_.get(at, path.data(), h.payload);
            // A file that is already gone counts as removed.
            return std::remove(path.c_str()) == 0 || errno == ENOENT || failed(path);
        }
        case kEnd: return close_files();
        case kRaw:
            if (!snap_ || !write_ring(snap_, at, h.payload)) return false;
            // Raw bytes get no index line but still move the offset, so the next snapshot's line
            // points past them.
            snap_offset_ += h.payload;
            return true;
        case kJob: {
            if (h.payload < 8) return false;
            std::function<void()> *job = nullptr;
            w_.get(at, &job, sizeof job);
            // Takes ownership before anything can fail, so the job is freed on each way out of
            // this case.
            std::unique_ptr<std::function<void()>> owned(job);
            // Flushed first so that a job opening the files finds what the earlier records wrote.
            if (!flush_files() || !owned || !*owned) return false;
            try {
                (*owned)();
            } catch (...) {
                return false;
            }
            return true;
        }
        default: return false;
    }
}

// The one way out of run: it notes a failure, drops what is still queued and closes the files.
// Both failed writes and a normal stop come here.
void WriterThread::finish(bool failed, uint64_t failed_next) {
    // A write that failed without naming itself is taken as a write of the
    // replay text (or its snapshots when only those were open).
    const int err = errno;
    const std::string &open_path = text_ ? text_path_ : snap_path_;
    if (failed) {
        if (why_.empty()) why_ = open_path.empty() ? "" : open_path + ": " + std::strerror(err);
        w_.fail_io(why_);
        // Steps past the failed record before discarding. handle has already freed its job if it
        // was one, and discard_queued would otherwise delete that job a second time.
        w_.read_pos.store(failed_next, std::memory_order_release);
    }
    w_.discard_queued();
    // Buffered bytes may fail only now, at the close. fail_io keeps an earlier failure if there
    // was one.
    if (!close_files()) w_.fail_io(open_path + ": " + std::strerror(errno));
}

void WriterThread::run() {
    sleep_us(env_delay_us("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US"));
    frame_delay_us_ = env_delay_us("RECOMP_DIAGNOSTICS_TEST_WRITER_DELAY_US");
    uint64_t rp = 0;
    for (;;) {
        uint64_t pub = w_.published.load(std::memory_order_acquire);
        if (rp == pub) {
            if (w_.stop.load(std::memory_order_acquire)) {
                // Read again after stop was seen: a record published just before stop was set may
                // have been missed by the first read, and it must still be written.
                pub = w_.published.load(std::memory_order_acquire);
                if (rp == pub) return finish(false, rp);
            } else {
                {
                    std::unique_lock<std::mutex> lock(w_.idle_mutex);
                    // Producers do not notify, which keeps enqueue free of locks; a record that
                    // arrives during the sleep is picked up when the 2 ms are over.
                    w_.idle_cv.wait_for(lock, std::chrono::nanoseconds(2000000),
                                        [this] { return w_.stop.load(std::memory_order_acquire); });
                }
                try {
                    // Without this, the last lines before a quiet spell would stay in the buffer
                    // until the next record.
                    flush_check();
                } catch (...) {
                    return finish(true, rp);
                }
                continue;
            }
        }
        RecordHeader h;
        w_.get(rp, &h, ReplayWriter::kHeaderBytes);
        // Taken from the header before it is handled, so that a failed record can still be stepped
        // over.
        const uint64_t next = (rp + ReplayWriter::kHeaderBytes + h.payload) % w_.capacity;
        bool ok = h.kind >= kBegin && h.kind <= kJob;
        if (ok) {
            try {
                ok = handle(h, rp + ReplayWriter::kHeaderBytes);
            } catch (...) {
                ok = false;
            }
        }
        if (!ok) return finish(true, next);
        rp = next;
        // Must follow handle: from here on the producer may overwrite the record's bytes.
        w_.read_pos.store(rp, std::memory_order_release);
        // After an end the log is closed and there is nothing left to flush.
        unflushed_ = text_ != nullptr;
        try {
            flush_check();
        } catch (...) {
            return finish(true, rp);
        }
    }
}

}  // namespace

void ReplayWriter::Impl::run() {
    try {
        WriterThread t(*this);
        t.run();
    } catch (...) {
        // Only the thread's own buffers can fail to allocate here.
        int expected = 0;
        // Without a status, producers would go on filling a ring that nobody empties, and drain
        // would wait for ever.
        status.compare_exchange_strong(expected, 3);
    }
}

ReplayWriter::ReplayWriter(Format format, uint64_t capacity)
    : impl_(std::make_unique<Impl>(
          format,
          capacity ? capacity : (format == kFormat0 ? kDefaultCapacity0 : kDefaultCapacity12))) {}

// The thread uses impl_, so it has to be joined before the members are destroyed.
ReplayWriter::~ReplayWriter() { shutdown(); }

std::unique_ptr<ReplayWriter> ReplayWriter::create(Format format) {
    return create_with_capacity(format, 0);
}

std::unique_ptr<ReplayWriter> ReplayWriter::create_with_capacity(Format format, uint64_t capacity) {
    if (format > kFormat2) return nullptr;
    // 0 passes because it stands for the default; other sizes have to hold at least one header.
    if (capacity != 0 && (capacity < kMinCapacity || capacity > kMaxCapacity)) return nullptr;
    std::unique_ptr<ReplayWriter> w(new ReplayWriter(format, capacity));
    if (!w->start()) {
        w->shutdown();
        return nullptr;
    }
    return w;
}

bool ReplayWriter::start() {
    try {
        Impl *impl = impl_.get();
        // Captures the Impl, which stays at its heap address, and not the ReplayWriter.
        impl_->thread = std::thread([impl] { impl->run(); });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

bool ReplayWriter::begin(const std::string &path, const std::string &header,
                         const std::vector<Sidecar> &copies, const std::vector<Sidecar> &contents) {
    // Sizes are checked before anything is packed, so an oversized begin allocates no payload.
    // Each string costs 4 bytes for its length plus its own bytes: a path of 5 bytes counts as 9.
    Impl &w = *impl_;
    const uint64_t limit = w.capacity - kMinCapacity;
    if (copies.size() > 0xFFFFFFFFull || contents.size() > 0xFFFFFFFFull) return w.invalid();
    uint64_t total = 16;
    auto add = [&](const std::string &s) {
        total += 4 + s.size();
        return total <= limit;
    };
    if (!add(path) || !add(header)) return w.invalid();
    for (const auto *list : {&copies, &contents})
        for (const Sidecar &s : *list)
            if (!add(s.first) || !add(s.second)) return w.invalid();
    std::vector<uint8_t> payload;
    payload.reserve(total);
    auto append_u32 = [&](uint32_t v) {
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&v);
        payload.insert(payload.end(), b, b + 4);
    };
    auto append_string = [&](const std::string &s) {
        append_u32(static_cast<uint32_t>(s.size()));
        payload.insert(payload.end(), s.begin(), s.end());
    };
    append_string(path);
    append_string(header);
    append_u32(static_cast<uint32_t>(copies.size()));
    append_u32(static_cast<uint32_t>(contents.size()));
    for (const auto *list : {&copies, &contents})
        for (const Sidecar &s : *list) {
            append_string(s.first);
            append_string(s.second);
        }
    RecordHeader h;
    h.kind = kBegin;
    const Piece piece{payload.data(), payload.size()};
    if (!w.enqueue(h, &piece, 1)) return false;
    // Set only once the record is queued; after a refusal for lack of room the same begin can be
    // tried again.
    w.begun = true;
    return true;
}

bool ReplayWriter::snapshot(const void *data, uint64_t size, char tag) {
    Impl &w = *impl_;
    // Using the writer before a begin, or after an end, counts as invalid input and fails it for
    // good; it is not a passing refusal.
    if (!w.begun) return w.invalid();
    RecordHeader h;
    h.kind = kSnapshot;
    h.tag = static_cast<uint8_t>(tag);
    const Piece piece{data, size};
    return w.enqueue(h, &piece, 1);
}

bool ReplayWriter::snapshot_raw(const void *data, uint64_t size) {
    Impl &w = *impl_;
    if (!w.begun) return w.invalid();
    RecordHeader h;
    h.kind = kRaw;
    const Piece piece{data, size};
    return w.enqueue(h, &piece, 1);
}

bool ReplayWriter::line(std::string_view text) {
    Impl &w = *impl_;
    if (!w.begun) return w.invalid();
    RecordHeader h;
    h.kind = kLine;
    const Piece piece{text.data(), text.size()};
    return w.enqueue(h, &piece, 1);
}

// Packs only the changed parts. With three parts and the middle one unchanged, the mask is 2 and
// two pieces are queued. Data and size of an unchanged part are not looked at.
bool ReplayWriter::frame(uint64_t frame, const Part *parts, uint32_t count) {
    Impl &w = *impl_;
    if (!w.begun || count > kMaxParts || (count > 0 && !parts)) return w.invalid();
    RecordHeader h;
    h.kind = kFrame;
    h.frame = frame;
    h.parts = count;
    Piece pieces[kMaxParts];
    uint32_t changed = 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (parts[i].unchanged) {
            h.unchanged |= 1u << i;
            continue;
        }
        // Compared with the room still left before adding, so a huge size cannot overflow sum.
        if (parts[i].size > w.capacity - kMinCapacity - sum) return w.invalid();
        sum += parts[i].size;
        h.part_size[i] = parts[i].size;
        pieces[changed++] = Piece{parts[i].data, parts[i].size};
    }
    // changed may be 0: the record is then a bare header, and the line repeats the previous
    // hashes.
    return w.enqueue(h, pieces, changed);
}

// Needs no begin, so files can be removed between recordings. It runs in queue order, after the
// records queued before it.
bool ReplayWriter::remove(const std::string &path) {
    RecordHeader h;
    h.kind = kRemove;
    const Piece piece{path.data(), path.size()};
    return impl_->enqueue(h, &piece, 1);
}

bool ReplayWriter::end() {
    Impl &w = *impl_;
    if (!w.begun) return w.invalid();
    RecordHeader h;
    h.kind = kEnd;
    if (!w.enqueue(h, nullptr, 0)) return false;
    // Stays set when the ring was full, so the end can be asked for again.
    w.begun = false;
    return true;
}

bool ReplayWriter::post(std::function<void()> job, uint64_t reserve) {
    Impl &w = *impl_;
    if (!job || reserve > w.capacity - 145) {
        w.needed.store(w.capacity, std::memory_order_relaxed);
        return false;
    }
    if (w.stop.load(std::memory_order_acquire)) return false;
    if (w.status.load(std::memory_order_acquire) != 0) return false;
    if (w.free_space() < kJobHeader + reserve) {
        w.needed.store(kJobHeader + reserve, std::memory_order_relaxed);
        return false;
    }
    // Allocated before the ring is touched, so an exception here leaves the queue as it was. From
    // now on the ring record owns the job, and handle or discard_queued deletes it.
    auto *holder = new std::function<void()>(std::move(job));
    RecordHeader h;
    h.kind = kJob;
    // The reserve counts as payload but its bytes are not written: it holds ring room until the
    // job has run. A reserve of 1000 takes 1144 bytes with header and pointer.
    h.payload = 8 + reserve;
    const uint64_t wp = w.write_pos.load(std::memory_order_relaxed);
    w.put(wp, &h, kHeaderBytes);
    w.put(wp + kHeaderBytes, &holder, sizeof holder);
    const uint64_t next = (wp + kJobHeader + reserve) % w.capacity;
    w.write_pos.store(next, std::memory_order_relaxed);
    w.needed.store(0, std::memory_order_relaxed);
    w.published.store(next, std::memory_order_release);
    return true;
}

// Polls once a millisecond until the thread has handled what was published. The status check is
// needed because a thread that failed at its start does not move read_pos.
void ReplayWriter::drain() {
    Impl &w = *impl_;
    while (w.read_pos.load(std::memory_order_acquire) !=
               w.published.load(std::memory_order_acquire) &&
           w.status.load(std::memory_order_acquire) == 0)
        sleep_ns(1000000);
}

int ReplayWriter::status() const {
    const Impl &w = *impl_;
    const int s = w.status.load(std::memory_order_acquire);
    if (s == 2 || s == 3) return s;
    // A full ring is reported only while the refused request still would not fit, so this can go
    // from 1 back to 0 without any call in between.
    return w.free_space() < w.needed.load(std::memory_order_relaxed) ? 1 : 0;
}

const char *ReplayWriter::error() const { return impl_->text(status()); }

// Counts header space too: a request with n payload bytes needs n + 136 of these.
uint64_t ReplayWriter::free_bytes() const { return impl_->free_space(); }

const char *ReplayWriter::shutdown() {
    Impl &w = *impl_;
    // Makes a repeated call harmless, such as the destructor's after an explicit shutdown; it then
    // only reports the status again.
    if (!w.shut_down) {
        {
            std::lock_guard<std::mutex> lock(w.idle_mutex);
            // Set under the mutex so that the change cannot fall between the idle thread's check
            // and its sleep, where the notification would be lost.
            w.stop.store(true, std::memory_order_release);
        }
        w.idle_cv.notify_all();
        if (w.thread.joinable()) w.thread.join();
        // After the join nobody else uses the ring. This frees jobs left by a thread that failed
        // or did not start; after a normal stop the queue is already empty.
        w.discard_queued();
        w.shut_down = true;
    }
    const int s = w.status.load(std::memory_order_acquire);
    // A passing lack of room is not a failure of the recording, so only the lasting states give a
    // text.
    return s == 2 || s == 3 ? w.text(s) : nullptr;
}

}  // namespace recomp::diagnostics
