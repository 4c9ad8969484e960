/*
 * Feeds streamed replays, captured input blobs, log lines and bug reports to one ReplayWriter and
 * keeps the totals that decide which old replays are deleted. A segment is either streamed, from
 * begin_segment() through line(), frame() and snapshot() to end(), or gathered in memory by
 * capture_begin() and capture_end() and queued as one job by close_blob(). The writer's answers go
 * through accepted(), which turns a refusal into a gap or a permanent stop; the closing records in
 * shutdown() retry instead. Jobs run on the writer thread and reach back into the session's state.
 */
#include "state/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "base/file_open.h"
#include "state/session_files.h"

namespace recomp::diagnostics {

namespace fs = std::filesystem;
using files::number;
using files::utf8;

namespace {

// Tested before a line is added, so the last line written may carry the log past 1 MiB. The header
// written by construct() is not counted.
constexpr uint64_t kLogBudget = 1048576;
constexpr size_t kLogMessageLimit = 4096;
// A larger entry makes Zip::put() throw, which fails the whole report instead of leaving the entry
// out.
constexpr uint64_t kZipEntryLimit = 134217728;

// A signal can cut nanosleep short; the loop then sleeps for the time left over, so one call waits
// the full millisecond.
void sleep_1ms() {
    timespec req{0, 1000000}, rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

using le::append16;
using le::append32;

// A ZIP archive of stored (uncompressed) entries with zero times, written
// straight to a stream: local header and data per entry, then the central
// directory and the end record at finish.
class Zip {
public:
    // Takes the stream; finish() closes it, and so does the destructor when
    // the archive was not finished.
    explicit Zip(std::FILE *out) : out_(out) {}
    // In report() this runs while an exception leaves the try block, so the stream is closed
    // before the catch block removes the partial file.
    ~Zip() {
        if (out_) std::fclose(out_);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    // The limits are tested before the first byte goes out, because sizes and offsets are stored
    // in 32 bits, name length and entry count in 16. A short write leaves the stream out of step
    // with offset_, so after that throw the caller must give the archive up.
    void put(std::string_view name, const std::vector<uint8_t> &data) {
        // 30 is the fixed part of the local header built below: 4 + 5 * 2 + 3 * 4 + 2 * 2 bytes.
        if (data.size() > kZipEntryLimit || name.size() > 65535 || entries_ >= 65535 ||
            uint64_t(offset_) + 30 + name.size() + data.size() > 0xFFFFFFFFull)
            throw std::runtime_error("diagnostic entry too large");
        const uint32_t crc = base_crc32(0, data.data(), data.size());
        const uint32_t size = static_cast<uint32_t>(data.size());
        std::vector<uint8_t> local;
        append32(local, 0x04034B50);
        append16(local, 20);
        append16(local, 0);
        append16(local, 0);
        append16(local, 0);
        append16(local, 0);
        append32(local, crc);
        append32(local, size);
        append32(local, size);
        append16(local, static_cast<uint32_t>(name.size()));
        append16(local, 0);
        local.insert(local.end(), name.begin(), name.end());
        if (!write(local.data(), local.size()) || !write(data.data(), data.size()))
            throw std::runtime_error("diagnostic ZIP write failed");

        // The directory record is added only once header and data are written. It stores offset_
        // while that still points at this entry's local header, so offset_ must not move before
        // this.
        append32(central_, 0x02014B50);
        append16(central_, 20);
        append16(central_, 20);
        append16(central_, 0);
        append16(central_, 0);
        append16(central_, 0);
        append16(central_, 0);
        append32(central_, crc);
        append32(central_, size);
        append32(central_, size);
        append16(central_, static_cast<uint32_t>(name.size()));
        append16(central_, 0);
        append16(central_, 0);
        append16(central_, 0);
        append16(central_, 0);
        append32(central_, 0);
        append32(central_, offset_);
        central_.insert(central_.end(), name.begin(), name.end());
        ++entries_;
        // A first entry named report.txt with 100 bytes of data moves the offset from 0 to 30 + 10
        // + 100 = 140, where the next local header starts.
        offset_ += static_cast<uint32_t>(30 + name.size() + data.size());
    }

    // Call once, after the last put(): offset_ then equals the start of the central directory,
    // which the end record has to give.
    void finish() {
        std::vector<uint8_t> end;
        append32(end, 0x06054B50);
        append16(end, 0);
        append16(end, 0);
        append16(end, entries_);
        append16(end, entries_);
        append32(end, static_cast<uint32_t>(central_.size()));
        append32(end, offset_);
        append16(end, 0);
        bool ok = write(central_.data(), central_.size()) && write(end.data(), end.size());
        std::FILE *f = out_;
        // Cleared before closing, so the destructor does not close the stream a second time.
        out_ = nullptr;
        // fclose stands first in the expression so that it runs even after a failed write. Its
        // result counts too, since buffered bytes may fail only when they are flushed here.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) throw std::runtime_error("diagnostic ZIP finalization failed");
    }

private:
    bool write(const uint8_t *bytes, size_t n) {
        return n == 0 || std::fwrite(bytes, 1, n, out_) == n;
    }
    std::FILE *out_;
    std::vector<uint8_t> central_;
    uint32_t offset_ = 0;
    uint32_t entries_ = 0;
};

}  // namespace

// Belongs to the producer thread, except for what jobs use through a raw Impl pointer: options,
// log_path, log_bytes and, under the mutex, message. That pointer stays valid because the
// session's destructor runs shutdown(), which lets queued jobs finish before Impl is freed.
struct DiagnosticSession::Impl {
    // One replay, on disk or queued, with the oldest at the front of segments. bytes is what
    // eviction counts: the file size for replays found at start, the snapshot sizes for a streamed
    // one, an estimate for a blob. files lists everything deleted with it.
    struct Entry {
        fs::path path;
        uint64_t bytes = 0;
        std::vector<fs::path> files;
        uint32_t segment = 0;
    };
    // records holds input records back to back, with record_size set by the first one. While
    // frame_open is true it holds one record more than frames counts.
    struct Blob {
        Bytes base, records;
        uint64_t epoch = 0;
        uint32_t frames = 0;
        uint64_t record_size = 0;
        bool frame_open = false;
        Encoder encoder;
    };

    Options options;
    std::unique_ptr<ReplayWriter> writer;
    std::deque<Entry> segments;
    // Sum of bytes over segments. Both must change together, or evict() deletes too much or too
    // little.
    uint64_t total_bytes = 0;
    // Snapshot bytes accepted for the current replay; lines and frame records are not counted.
    uint64_t open_bytes = 0;
    uint32_t segment = 0;
    uint32_t frames = 0;
    uint64_t epoch = 0;
    uint64_t gaps = 0;
    uint64_t sequence = 0;
    // After a gap this is false while replay_open stays true, because the writer still has the
    // file open and needs its end record. Blob capture sets this flag and leaves replay_open
    // alone.
    bool segment_open = false;
    bool replay_open = false;
    bool has_gap = false;
    bool gap_line_pending = false;
    bool recording = false;
    std::string error;
    std::unique_ptr<Blob> blob;
    fs::path log_path;
    // Used only inside log jobs on the writer thread, so it needs no lock.
    uint64_t log_bytes = 0;
    mutable std::mutex mutex;
    std::string message = "Local diagnostics ready.";

    explicit Impl(Options o) : options(std::move(o)) {
        if (options.segment_frames == 0) options.segment_frames = 1;
        if (options.segment_frames > 600) options.segment_frames = 600;
        // The number is raised before use, so it starts one below the first. With first_segment 0
        // it wraps to 4294967295, and adding 1 brings it back to 0.
        segment = options.first_segment - 1;
    }

    // Does its own file work before the writer exists, so no job can run beside it. A throw on the
    // way leaves writer null and recording false.
    void construct() {
        const fs::path name(options.name);
        if (options.name.empty() || name != name.filename())
            throw std::runtime_error("invalid diagnostic session name");
        fs::create_directories(options.folder);
        if (options.flat) {
            for (const fs::directory_entry &e : fs::directory_iterator(options.folder))
                if (files::owned(e, "segment-", ".replay"))
                    segments.push_back(Entry{e.path(), fs::file_size(e.path()), {e.path()}, 0});
            std::sort(segments.begin(), segments.end(),
                      [](const Entry &a, const Entry &b) { return a.path < b.path; });
            for (const Entry &e : segments) total_bytes += e.bytes;
            // Replays already in the folder count against the limits. With max_bytes 100 and files
            // of 60, 50 and 30 bytes, the total of 140 drops to 80 once the first is removed, and
            // the loop ends.
            while (!segments.empty() &&
                   (segments.size() > options.max_segments || total_bytes > options.max_bytes)) {
                total_bytes -= segments.front().bytes;
                fs::remove(segments.front().path);
                segments.pop_front();
            }
            log_path = options.folder / ("session-" + options.name + ".log");
            files::write(log_path, Bytes(options.log_header.begin(), options.log_header.end()));
            files::prune_flat(options.folder, "session-", ".log", 8);
        }
        writer = ReplayWriter::create_with_capacity(ReplayWriter::kFormat0,
                                                    std::max<uint64_t>(options.queue_bytes, 1024));
        if (!writer) throw std::runtime_error("diagnostic storage worker unavailable");
        recording = options.record;
    }

    fs::path path(uint32_t n) const {
        return options.folder / ((options.flat ? "segment-" : "") + options.name + "-" +
                                 number(n, options.digits) + ".replay");
    }

    // Final for the session, as only construct() sets recording to true. replay_open is left alone
    // so that shutdown() can still write the closing records. The lock covers message because the
    // report job writes it too; no job touches error.
    void fail(std::string_view reason) {
        recording = false;
        segment_open = false;
        has_gap = false;
        error = std::string(reason);
        std::lock_guard<std::mutex> lock(mutex);
        message = "Diagnostics stopped: " + error;
        std::fprintf(stderr, "%s\n", message.c_str());
    }

    // Writer status 2 or 3 ends the session, and so does a full queue when stop_when_full is set.
    // Otherwise the record is lost and counted, and the segment takes no more records, so a replay
    // does not run on past a hole as if it were whole.
    bool accepted(bool ok) {
        if (ok) return true;
        if (!writer) {
            fail("storage worker unavailable");
        } else if (writer->status() == 3 || writer->status() == 2) {
            const char *why = writer->error();
            fail(why ? why : "storage worker unavailable");
        } else if (options.stop_when_full) {
            fail("background writer queue is full.");
        } else {
            ++gaps;
            has_gap = true;
            // The mark needs an open replay file to go into; without one the loss is just counted.
            if (replay_open) gap_line_pending = true;
            segment_open = false;
        }
        return false;
    }

    // required lets log lines and reports through after recording has stopped; blobs are dropped
    // then.
    bool post(std::function<void()> job, uint64_t cost, bool required) {
        if (!writer) return false;
        if (!required && !recording) return false;
        // A job that costs more than the whole queue would never fit, so it counts as refused
        // without asking the writer.
        if (cost > options.queue_bytes) return accepted(false);
        return accepted(writer->post(std::move(job), cost));
    }

    // keep is the number of newest entries that survive whatever the limits say: 1 protects the
    // replay being streamed, 0 lets even a blob just queued go. With max_bytes 100 and entries of
    // 50, 40 and 30 bytes, the first goes and 70 remain.
    bool evict(size_t keep) {
        if (segments.size() <= keep) return true;
        while (segments.size() > options.max_segments || total_bytes > options.max_bytes) {
            for (const fs::path &f : segments.front().files)
                if (!accepted(writer->remove(utf8(f)))) return false;
            // The entry leaves the list and the total only after all its removals are queued. A
            // refusal in the loop above keeps it, and a later call queues its files again.
            total_bytes -= segments.front().bytes;
            segments.pop_front();
            if (segments.size() <= keep) return true;
        }
        return true;
    }

    // Retries that bypass the acceptance rule, for the closing records.
    template <typename Op>
    void insist(Op op) {
        while (!op() && writer->status() == 1) sleep_1ms();
    }

    void close_blob(Bytes tail);
};

DiagnosticSession::Options DiagnosticSession::gba_profile(fs::path folder, std::string name) {
    Options o;
    o.folder = std::move(folder);
    o.name = std::move(name);
    return o;
}

// Here a full 16 MiB queue ends the session instead of leaving a gap. flat also turns on the
// session log and takes over replays already in the folder.
DiagnosticSession::Options DiagnosticSession::gb_profile(fs::path folder, std::string name) {
    Options o;
    o.folder = std::move(folder);
    o.name = std::move(name);
    o.digits = 12;
    o.first_segment = 0;
    o.queue_bytes = 16777216;
    o.max_bytes = 67108864;
    o.stop_when_full = 1;
    o.flat = true;
    return o;
}

DiagnosticSession::DiagnosticSession(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    // A failed setup does not escape the constructor: the session exists but is stopped, with
    // status 3 and the reason in error().
    try {
        impl_->construct();
    } catch (const std::exception &e) {
        impl_->fail(e.what());
    }
}

DiagnosticSession::~DiagnosticSession() { shutdown(std::string()); }

bool DiagnosticSession::recording() const {
    const Impl &s = *impl_;
    // Status 1 is a passing refusal and does not count as stopped. Asking the writer shows a
    // failure on its thread before accepted() has met it.
    return s.recording && s.writer && s.writer->status() != 2 && s.writer->status() != 3;
}

int DiagnosticSession::status() const {
    const Impl &s = *impl_;
    // The session's own error hides the writer's state, so after stop() with a reason this is 3
    // even while the writer still works.
    if (!s.error.empty() || !s.writer) return 3;
    return s.writer->status();
}

const char *DiagnosticSession::error() const {
    const Impl &s = *impl_;
    if (!s.error.empty()) return s.error.c_str();
    if (s.writer) return s.writer->error();
    return "storage worker unavailable";
}

std::string DiagnosticSession::message() const {
    const Impl &s = *impl_;
    if (s.writer && (s.writer->status() == 2 || s.writer->status() == 3))
        return std::string("Diagnostics stopped: ") + s.writer->error();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.message;
}

uint64_t DiagnosticSession::free_bytes() const {
    return impl_->writer ? impl_->writer->free_bytes() : 0;
}

void DiagnosticSession::drain() {
    if (impl_->writer) impl_->writer->drain();
}

void DiagnosticSession::stop(std::string_view reason) {
    impl_->recording = false;
    impl_->fail(reason);
}

// Retries the closing records while the ring is full, since no later call would send them. The gap
// mark goes before last_line, and both before the end record. A blob still in memory is not queued
// here, so finish_blob() has to come first.
const char *DiagnosticSession::shutdown(const std::string &last_line) {
    Impl &s = *impl_;
    if (!s.writer) return s.error.empty() ? "storage worker unavailable" : s.error.c_str();
    if (s.replay_open) {
        if (s.gap_line_pending) s.insist([&] { return s.writer->line("G\n"); });
        s.gap_line_pending = false;
        if (!last_line.empty()) s.insist([&] { return s.writer->line(last_line); });
        s.insist([&] { return s.writer->end(); });
        s.segment_open = false;
        s.replay_open = false;
    }
    s.recording = false;
    return s.writer->shutdown();
}

// ---- Replay segments --------------------------------------------------------

bool DiagnosticSession::ready() {
    Impl &s = *impl_;
    if (!s.recording || !s.writer || s.writer->status() == 3 || s.writer->status() == 2)
        return false;
    if (!s.has_gap) return true;
    // After a gap, recording waits until half the queue is free; resuming earlier could lead
    // straight to the next refusal.
    if (s.writer->free_bytes() < s.options.queue_bytes / 2) return false;
    // The mark belongs in the replay that lost the record, so begin_segment() calls ready() before
    // it ends that replay.
    if (s.gap_line_pending) {
        if (!s.accepted(s.writer->line("G\n"))) return false;
        s.gap_line_pending = false;
    }
    s.has_gap = false;
    return true;
}

bool DiagnosticSession::begin_segment(const std::function<std::string(unsigned)> &header,
                                      const std::vector<ReplayWriter::Sidecar> &copies,
                                      const std::vector<ReplayWriter::Sidecar> &contents) {
    Impl &s = *impl_;
    if (!ready()) return false;
    if (s.replay_open && !end()) return false;
    const uint32_t n = s.segment + 1;
    const fs::path p = s.path(n);
    const std::string t = utf8(p);
    std::vector<fs::path> file_list{p, fs::path(t + ".state")};
    std::vector<ReplayWriter::Sidecar> made_copies, made_contents;
    for (const ReplayWriter::Sidecar &c : copies) {
        made_copies.push_back({c.first, t + c.second});
        file_list.push_back(made_copies.back().second);
    }
    for (const ReplayWriter::Sidecar &c : contents) {
        made_contents.push_back({c.first, t + c.second});
        file_list.push_back(made_contents.back().second);
    }
    const std::string text = header(n);
    if (!s.accepted(s.writer->begin(t, text, made_copies, made_contents))) return false;
    // State changes only after the writer took the begin record, so a refused attempt uses the
    // same number again next time.
    s.segment = n;
    s.frames = 0;
    s.open_bytes = 0;
    s.segment_open = true;
    s.replay_open = true;
    s.segments.push_back(Impl::Entry{p, 0, std::move(file_list), n});
    return s.evict(1);
}

bool DiagnosticSession::line(const std::string &text) {
    Impl &s = *impl_;
    if (!s.writer || !s.recording || !s.segment_open) return false;
    return s.accepted(s.writer->line(text));
}

bool DiagnosticSession::frame(uint64_t frame, const ReplayWriter::Part *parts, uint32_t count) {
    Impl &s = *impl_;
    if (!s.writer || !s.recording || !s.segment_open) return false;
    return s.accepted(s.writer->frame(frame, parts, count));
}

bool DiagnosticSession::snapshot(const void *data, uint64_t size, char tag) {
    Impl &s = *impl_;
    if (!s.writer || !s.recording || !s.segment_open || s.segments.empty()) return false;
    // ready() resumes with half the queue free, so a snapshot has to stay below that half. With a
    // 16 MiB queue, 8,388,608 bytes or more stop the session.
    if (size >= s.options.queue_bytes / 2) {
        s.fail("machine checkpoint exceeds the replay queue");
        return false;
    }
    // The size is charged first so that evict() makes room for it before the snapshot is queued.
    // Keeping one entry means back() is still the same replay when a refusal takes the size off
    // again.
    s.segments.back().bytes += size;
    s.total_bytes += size;
    if (s.evict(1) && s.accepted(s.writer->snapshot(data, size, tag))) {
        s.open_bytes += size;
        return true;
    }
    if (!s.segments.empty()) s.segments.back().bytes -= size;
    s.total_bytes -= size;
    return false;
}

bool DiagnosticSession::end() {
    Impl &s = *impl_;
    if (!s.replay_open) return true;
    // A refused end leaves replay_open set, so begin_segment() or shutdown() tries again.
    if (!s.accepted(s.writer->end())) return false;
    s.segment_open = false;
    s.replay_open = false;
    return true;
}

void DiagnosticSession::completed_frame() { impl_->frames++; }

// Within one epoch only the frame count asks for a new segment. A changed epoch also asks whether
// size more bytes still fit.
bool DiagnosticSession::needs_segment(uint64_t epoch, uint64_t size) const {
    const Impl &s = *impl_;
    if (!s.segment_open) return true;
    if (s.frames >= s.options.segment_frames) return true;
    if (epoch == s.epoch) return false;
    const uint64_t limit = std::min(s.options.segment_bytes, s.options.max_bytes);
    // Tested first so that the unsigned subtraction below cannot wrap. With a limit of 100 and
    // open_bytes 70, a size of 40 gives 60 < 70 and a new segment, while 30 still fits.
    if (size > limit) return true;
    return limit - size < s.open_bytes;
}

bool DiagnosticSession::discontinuity(uint64_t epoch) const {
    return impl_->segment_open && epoch != impl_->epoch;
}
void DiagnosticSession::accept_epoch(uint64_t epoch) { impl_->epoch = epoch; }
uint64_t DiagnosticSession::epoch() const { return impl_->epoch; }
bool DiagnosticSession::segment_open() const { return impl_->segment_open; }
uint32_t DiagnosticSession::segment() const { return impl_->segment; }
// Replays found in the folder at start carry number 0, so this gives 0 while one of them is at the
// front.
uint32_t DiagnosticSession::oldest_segment() const {
    return impl_->segments.empty() ? impl_->segment : impl_->segments.front().segment;
}
std::string DiagnosticSession::segment_path() const { return utf8(impl_->path(impl_->segment)); }
uint64_t DiagnosticSession::gaps() const { return impl_->gaps; }
bool DiagnosticSession::has_gap() const { return impl_->has_gap; }

// ---- Capture blobs ----------------------------------------------------------

void DiagnosticSession::Impl::close_blob(Bytes tail) {
    if (!blob) return;
    if (blob->frames == 0) {
        blob.reset();
        return;
    }
    std::shared_ptr<Blob> taken(std::move(blob));
    // An open frame has not reached capture_end(), so the tail is dropped and the resize below
    // cuts its record. With 4-byte records, ten ended frames and one open, 44 bytes become 40.
    if (taken->frame_open) tail.clear();
    // The number is used up even when the job is refused below.
    segment += 1;
    const fs::path p = path(segment);
    const uint64_t cost =
        options.blob_overhead + tail.size() + taken->base.size() + taken->records.size() + 1024;
    taken->records.resize(size_t(taken->frames) * taken->record_size, 0);
    auto shared_tail = std::make_shared<Bytes>(std::move(tail));
    // Encoding is left to the writer thread. std::function needs a copyable callable, hence shared
    // pointers for the blob and the tail.
    auto job = [taken, shared_tail, p] {
        const Bytes bytes =
            taken->encoder(taken->base, taken->records, taken->epoch, taken->frames, *shared_tail);
        files::write(p, bytes);
    };
    // An estimate, because the encoded size is known only when the job runs.
    const uint64_t bytes =
        uint64_t(taken->frames) * taken->record_size + taken->base.size() + options.blob_overhead;
    if (!post(std::move(job), cost, false)) return;
    segments.push_back(Entry{p, bytes, {p}, segment});
    total_bytes += bytes;
    // The job is already queued, so if the limits drop even this entry, its removal runs after the
    // file is written.
    evict(0);
    segment_open = false;
    frames = 0;
}

void DiagnosticSession::capture_begin(uint64_t epoch, Bytes input, const BytesFn &base,
                                      const Encoder &encoder) {
    Impl &s = *impl_;
    if (!recording()) return;
    try {
        // A blob covers one epoch, so a change closes the old one without a tail. That can stop
        // the session, hence the second recording() check.
        if (s.blob && s.blob->epoch != epoch) s.close_blob({});
        if (!recording()) return;
        if (!s.blob) {
            s.blob = std::make_unique<Impl::Blob>();
            s.blob->base = base();
            s.blob->epoch = epoch;
            s.blob->encoder = encoder;
            s.blob->record_size = input.size();
            s.frames = 0;
            s.segment_open = true;
        }
        // Within an epoch capture_begin() and capture_end() must alternate, and inputs must keep
        // the size of the blob's first one; anything else stops the session.
        if (input.size() != s.blob->record_size || s.blob->frame_open)
            throw std::runtime_error("invalid diagnostic input boundary");
        s.blob->frame_open = true;
        s.blob->records.insert(s.blob->records.end(), input.begin(), input.end());
        s.epoch = epoch;
    } catch (const std::exception &e) {
        s.fail(e.what());
    }
}

void DiagnosticSession::capture_end(const BytesFn &tail) {
    Impl &s = *impl_;
    if (!s.blob || !recording()) return;
    s.blob->frames++;
    s.blob->frame_open = false;
    s.frames++;
    if (s.blob->frames < s.options.segment_frames) return;
    try {
        // tail() is called just for the frame that fills the blob.
        s.close_blob(tail());
    } catch (const std::exception &e) {
        s.fail(e.what());
    }
}

// Queues a partly filled blob. One without an ended frame is discarded, though tail() is called
// even then.
void DiagnosticSession::finish_blob(const BytesFn &tail) {
    Impl &s = *impl_;
    if (!s.blob) return;
    try {
        s.close_blob(tail());
    } catch (const std::exception &e) {
        s.fail(e.what());
    }
}

// ---- Session log ------------------------------------------------------------

void DiagnosticSession::log(std::string_view message) {
    Impl &s = *impl_;
    // The path is set only for flat sessions, so for others this does nothing.
    if (s.log_path.empty()) return;
    try {
        const std::string_view cut = message.substr(0, kLogMessageLimit);
        const auto now = std::chrono::system_clock::now();
        const std::time_t secs = std::chrono::system_clock::to_time_t(now);
        std::tm utc{};
        gmtime_r(&secs, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        const long long micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        std::string text = std::string(stamp) + "-" + std::to_string(micros) + " ";
        text.append(cut);
        text += '\n';
        const uint64_t cost = text.size();
        Impl *impl = &s;
        s.post(
            [impl, line = std::move(text)] {
                if (impl->log_bytes > kLogBudget) return;
                std::FILE *out = base_fopen_regular(utf8(impl->log_path).c_str(), "ab");
                if (!out) throw std::runtime_error("session log write failed");
                const bool wrote = std::fwrite(line.data(), 1, line.size(), out) == line.size();
                // fclose comes first so the stream is closed even after a short write. The throw
                // leaves the job and ends the writer with status 3.
                if (std::fclose(out) != 0 || !wrote)
                    throw std::runtime_error("session log write failed");
                impl->log_bytes += line.size();
            },
            cost, true);
    } catch (const std::exception &e) {
        s.fail(e.what());
    }
}

// ---- Bug-report archive -----------------------------------------------------

fs::path DiagnosticSession::report(Bytes state, const uint32_t *pixels, uint64_t pixel_count,
                                   uint32_t width, uint32_t height, std::string text) {
    Impl &s = *impl_;
    try {
        Bytes shot;
        // A picture with a side of 0 or above 4096, or with a pixel_count that does not match, is
        // left out and the report is made without it.
        if (width >= 1 && width <= 4096 && pixels && height >= 1 && height <= 4096 &&
            pixel_count == uint64_t(width) * height) {
            const std::string head =
                "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
            shot.reserve(head.size() + 3 * pixel_count);
            shot.insert(shot.end(), head.begin(), head.end());
            for (uint64_t i = 0; i < pixel_count; ++i) {
                // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00123456
                // gives the bytes 12 34 56 in hex; the top byte is ignored.
                shot.push_back(uint8_t(pixels[i] >> 16));
                shot.push_back(uint8_t(pixels[i] >> 8));
                shot.push_back(uint8_t(pixels[i]));
            }
        }
        s.sequence++;
        const fs::path archive = s.options.folder / ("bug-report-" + s.options.name + "-" +
                                                     number(s.sequence, 12) + ".zip");
        std::vector<fs::path> history;
        const size_t n = s.options.report_segments;
        // Takes the newest entries: with 5 segments and report_segments 2, first is 3 and entries
        // 3 and 4 go in.
        const size_t first = s.segments.size() > n ? s.segments.size() - n : 0;
        for (size_t i = first; i < s.segments.size(); ++i) {
            history.push_back(s.segments[i].path);
            if (!s.options.flat) history.push_back(fs::path(utf8(s.segments[i].path) + ".state"));
        }
        // Replays and log are read when the job runs and take no queue space, so they are not in
        // the cost.
        const uint64_t cost = state.size() + shot.size() + text.size() + 4096;
        struct Job {
            Impl *impl;
            fs::path archive;
            Bytes state, shot;
            std::string text;
            std::vector<fs::path> history;
        };
        auto job = std::make_shared<Job>(Job{&s, archive, std::move(state), std::move(shot),
                                             std::move(text), std::move(history)});
        // Queue order matters here: replay records queued earlier are written and flushed before
        // the job reads the files, and removals queued later cannot take them away first.
        const bool queued = s.post(
            [job] {
                // Built under a second name and renamed after finish() has closed it, so the .zip
                // name does not appear on a half-written archive.
                const fs::path partial = fs::path(utf8(job->archive) + ".partial");
                try {
                    std::FILE *out = base_fopen_regular(utf8(partial).c_str(), "wb");
                    if (!out) throw std::runtime_error("cannot create diagnostic report");
                    Zip zip(out);
                    zip.put("report.txt", Bytes(job->text.begin(), job->text.end()));
                    if (!job->state.empty()) zip.put("current.state", job->state);
                    if (!job->shot.empty()) zip.put("screenshot.ppm", job->shot);
                    Impl &impl = *job->impl;
                    if (!impl.log_path.empty()) {
                        if (fs::is_symlink(fs::symlink_status(impl.log_path)))
                            throw std::runtime_error("diagnostic log is a symlink");
                        zip.put("session.log", files::read(impl.log_path));
                    }
                    for (const fs::path &h : job->history) {
                        if (fs::is_symlink(fs::symlink_status(h)))
                            throw std::runtime_error("diagnostic history is a symlink");
                        zip.put("replays/" + h.filename().native(), files::read(h));
                    }
                    zip.finish();
                    fs::rename(partial, job->archive);
                } catch (...) {
                    // The error_code form does not throw, so a failed removal cannot replace the
                    // exception passed on below.
                    std::error_code ec;
                    fs::remove(partial, ec);
                    throw;
                }
                files::prune_flat(job->impl->options.folder, "bug-report-", ".zip", 2);
                std::lock_guard<std::mutex> lock(job->impl->mutex);
                job->impl->message = "Saved bug report: " + job->archive.filename().native();
            },
            cost, true);
        // The path only means the job was queued; the archive exists once the job has run, which
        // is also when message changes.
        return queued ? archive : fs::path();
    } catch (const std::exception &e) {
        s.fail(e.what());
        return fs::path();
    }
}

}  // namespace recomp::diagnostics
