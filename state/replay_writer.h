// Background writer of replay logs. The emulation thread hands it text lines,
// snapshots, per-frame hash records, file removals and jobs; each producer
// call copies one record into a bounded byte ring and returns at once, true
// when queued. One writer thread per writer takes the records out in order
// and does all file work with buffered streams. Nothing waits for the disk
// except drain() and shutdown(): a full ring refuses the record (status 1,
// transient) and the caller decides what that means. The first real error
// sticks: 2 for a producer that broke a rule, 3 for a failed file operation
// on the writer thread, which then ends.
//
// One producer thread at a time; the writer thread is the only consumer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::diagnostics {

class ReplayWriter {
public:
    // 0: diagnostic session (".state" snapshots, ReplayHash everywhere);
    // 1: feedback replay (".sav", FNV-1a "S" lines, two older generations);
    // 2: as 1 with FNV-1a frame lines and no generations.
    enum Format : uint32_t { kFormat0 = 0, kFormat1 = 1, kFormat2 = 2 };

    struct Sidecar {
        std::string first;   // source path (copy list) or content (content list)
        std::string second;  // destination path
    };

    struct Part {
        const void *data;
        uint64_t size;
        uint8_t unchanged;  // nonzero: repeats the previous frame's hash of this index
    };

    static constexpr uint64_t kHeaderBytes = 136;
    static constexpr uint32_t kMaxParts = 12;
    static constexpr uint64_t kMaxCapacity = 33554432;

    static std::unique_ptr<ReplayWriter> create(Format format);
    // capacity 0 selects the format's default; else 137 to 33,554,432 bytes.
    static std::unique_ptr<ReplayWriter> create_with_capacity(Format format, uint64_t capacity);

    ReplayWriter(Format format, uint64_t capacity);
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter &) = delete;
    ReplayWriter &operator=(const ReplayWriter &) = delete;

    bool begin(const std::string &path, const std::string &header,
               const std::vector<Sidecar> &copies, const std::vector<Sidecar> &contents);
    bool snapshot(const void *data, uint64_t size, char tag);
    bool snapshot_raw(const void *data, uint64_t size);
    bool line(std::string_view text);
    bool frame(uint64_t frame, const Part *parts, uint32_t count);
    bool remove(const std::string &path);
    bool end();
    // Runs job on the writer thread once everything queued before it is
    // written and both replay files are flushed; reserve bytes of the ring
    // stay taken until then.
    bool post(std::function<void()> job, uint64_t reserve);

    void drain();
    int status() const;
    const char *error() const;
    uint64_t free_bytes() const;
    // Ends the writer thread after it wrote what is queued; the error text of
    // status 2 or 3, else null. Later calls return the same text.
    const char *shutdown();

    struct Impl;

private:
    bool start();
    std::unique_ptr<Impl> impl_;
};

}  // namespace recomp::diagnostics
