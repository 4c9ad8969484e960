// A rolling, size-bounded record of a run in one session folder: replay
// segments (replays of the session's own writer) or capture blobs (files an
// encoder makes from the frames' input bytes), sharing one numbering and one
// list of stored files; beside them a session log and bug-report archives.
// All file work goes through one ReplayWriter in format 0 that the session
// owns: the owner's thread only queues records and never waits for the
// disk. A record the writer cannot take is counted as a gap (the session
// goes on) or stops the session, as the options say.
//
// Every public call comes from one thread, the session's owner. Once built,
// the session throws only allocation failures and what the caller's header
// function throws in begin_segment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "state/replay_writer.h"

namespace recomp::diagnostics {

class DiagnosticSession {
public:
    struct Options {
        std::filesystem::path folder;
        std::string name;     // one non-empty path component
        uint32_t digits = 6;  // minimum digits of segment numbers in file names
        uint32_t first_segment = 1;
        uint32_t segment_frames = 600;  // 1 to 600
        uint32_t max_segments = 360;
        uint32_t report_segments = 6;
        uint64_t queue_bytes = 33554432;
        uint64_t max_bytes = 268435456;
        uint64_t segment_bytes = 16777216;
        uint32_t stop_when_full = 0;
        bool flat = false;  // "segment-" names, takes over the folder's files, keeps a log
        bool record = true;
        uint64_t blob_overhead = 0;
        std::string log_header;
    };
    static Options gba_profile(std::filesystem::path folder, std::string name);
    static Options gb_profile(std::filesystem::path folder, std::string name);

    using Bytes = std::vector<uint8_t>;
    using BytesFn = std::function<Bytes()>;
    using Encoder = std::function<Bytes(const Bytes &base, const Bytes &records, uint64_t epoch,
                                        uint32_t frames, const Bytes &tail)>;

    explicit DiagnosticSession(Options options);
    ~DiagnosticSession();
    DiagnosticSession(const DiagnosticSession &) = delete;
    DiagnosticSession &operator=(const DiagnosticSession &) = delete;

    bool recording() const;
    int status() const;
    const char *error() const;
    std::string message() const;
    uint64_t free_bytes() const;
    void drain();
    void stop(std::string_view reason);
    const char *shutdown(const std::string &last_line);

    // Replay segments.
    bool ready();
    bool begin_segment(const std::function<std::string(unsigned)> &header,
                       const std::vector<ReplayWriter::Sidecar> &copies,
                       const std::vector<ReplayWriter::Sidecar> &contents);
    bool line(const std::string &text);
    bool frame(uint64_t frame, const ReplayWriter::Part *parts, uint32_t count);
    bool snapshot(const void *data, uint64_t size, char tag);
    bool end();
    void completed_frame();
    bool needs_segment(uint64_t epoch, uint64_t size) const;
    bool discontinuity(uint64_t epoch) const;
    void accept_epoch(uint64_t epoch);
    uint64_t epoch() const;
    bool segment_open() const;
    uint32_t segment() const;
    uint32_t oldest_segment() const;
    std::string segment_path() const;
    uint64_t gaps() const;
    bool has_gap() const;

    // Capture blobs.
    void capture_begin(uint64_t epoch, Bytes input, const BytesFn &base, const Encoder &encoder);
    void capture_end(const BytesFn &tail);
    void finish_blob(const BytesFn &tail);

    // Session log (flat-folder option only).
    void log(std::string_view message);

    // Bug-report archive; its path when queued, else empty.
    std::filesystem::path report(Bytes state, const uint32_t *pixels, uint64_t pixel_count,
                                 uint32_t width, uint32_t height, std::string text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace recomp::diagnostics
