/*
 * Runs diagnostic sessions in temporary folders and compares the files, messages and counters they
 * leave with literal expected values. A session hands its data to a writer thread through a
 * bounded queue, so the tests call drain(), shutdown() or the destructor before they read what was
 * queued. Errors do not throw out of a session: it prints one line to stderr, stops recording and
 * keeps the message, which is why stderr is captured around the failing calls. Small queue and
 * segment limits are set in the options so that trimming, gaps and stops happen after a few calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "state/session.h"
#include "state/session_files.h"
#include "tests/replay/replay_test_util.h"

namespace fs = std::filesystem;
using recomp::diagnostics::DiagnosticSession;
using recomp::diagnostics::ReplayWriter;
using replay_test::lines;
using replay_test::slurp;
using replay_test::spit;
using replay_test::TempDir;
namespace files = recomp::diagnostics::files;
using Bytes = DiagnosticSession::Bytes;

namespace {

// The empty sidecar list, for segments that need no companion files.
const std::vector<ReplayWriter::Sidecar> kNone;
// Writes the segment number into the replay's first line, so a file's text shows which number the
// session passed in.
auto header_fn = [](unsigned n) { return "segment " + std::to_string(n) + "\n"; };
auto no_bytes = [] { return Bytes{}; };

// Directory iteration has no defined order, so the names are sorted to compare with a literal
// list. Folders and symlinks are listed too, which lets the pruning test see that they survive.
std::vector<std::string> names(const std::string &dir) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) out.push_back(e.path().filename().native());
    std::sort(out.begin(), out.end());
    return out;
}

// The entries of a stored ZIP: name and data, checked against the CRC-32 and
// offsets of the central directory.
std::vector<std::pair<std::string, std::string>> unzip(const std::string &z) {
    // ZIP fields are little-endian. The cast to uint8_t stops a char of 0x80 or more from being
    // sign-extended and spoiling the higher bits.
    auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(z[at])) | uint32_t(uint8_t(z[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<std::pair<std::string, std::string>> out;
    EXPECT_GE(z.size(), 22u);
    if (z.size() < 22) return out;
    // The end record takes the last 22 bytes when the archive has no trailing comment. It holds
    // the entry count at offset 10 and the start of the central directory at offset 16.
    const size_t end = z.size() - 22;
    EXPECT_EQ(u32(end), 0x06054B50u);
    const uint32_t count = u16(end + 10);
    size_t c = u32(end + 16);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(u32(c), 0x02014B50u);
        const uint32_t crc = u32(c + 16), size = u32(c + 24), name_len = u16(c + 28);
        const uint32_t local = u32(c + 42);
        const std::string name = z.substr(c + 46, name_len);
        EXPECT_EQ(u32(local), 0x04034B50u);
        // The data follows the 30-byte local header and the name, which assumes no extra field.
        // Taking the uncompressed size as the length works because the entries are stored, not
        // deflated.
        const std::string data = z.substr(local + 30 + name_len, size);
        EXPECT_EQ(base_crc32(0, data.data(), data.size()), crc) << name;
        out.emplace_back(name, data);
        // The next directory entry starts after 46 fixed bytes and the name, so an entry with an
        // extra field or a comment would break the walk.
        c += 46 + name_len;
    }
    return out;
}

// Uses the GBA profile with a 1 MiB queue. The session is named "run" unless told otherwise, which
// gives files such as run-000001.replay.
DiagnosticSession::Options small(const std::string &dir, const std::string &name = "run") {
    auto o = DiagnosticSession::gba_profile(dir, name);
    o.queue_bytes = 1 << 20;
    return o;
}

}  // namespace

TEST(DiagnosticFiles, NumbersReadsWritesAndFamilies) {
    // The width is a minimum: 7 is padded to twelve digits, while the thirteen-digit number below
    // keeps all its digits.
    EXPECT_EQ(files::number(7, 12), "000000000007");
    EXPECT_EQ(files::number(1234567890123ull, 12), "1234567890123");
    EXPECT_EQ(files::number(0, 0), "0");
    TempDir dir;
    spit(dir / "empty", "");
    EXPECT_TRUE(files::read(dir / "empty").empty());
    try {
        files::read(dir / "missing");
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "diagnostics report input unavailable");
    }
    spit(dir / "full", "content");
    // Writing no bytes over an existing file must truncate it, not leave the old "content" behind.
    files::write(dir / "full", {});
    EXPECT_EQ(slurp(dir / "full"), "");
    try {
        files::write(dir / "no/such/folder", {1});
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "diagnostics storage write failed");
    }

    // Six regular files match the prefix and suffix: these five and "bug-report-.zip". With a
    // limit of 2, four go. The bare name is created last but sorts first, so its removal shows
    // that age is judged by name and not by time of writing.
    for (int i = 1; i <= 5; ++i) spit(dir / ("bug-report-s-" + files::number(i, 12) + ".zip"), "z");
    spit(dir / "bug-report-.zip", "z");
    spit(dir / "bug-report-s-000000000009.zip.partial", "z");
    spit(dir / "bug-report-s-000000000010.ZIP", "z");
    fs::create_directory(dir / "bug-report-dir.zip");
    fs::create_symlink(dir / "full", dir / "bug-report-zz.zip");
    files::prune_flat(dir.str(), "bug-report-", ".zip", 2);
    EXPECT_EQ(names(dir.str()),
              (std::vector<std::string>{
                  "bug-report-dir.zip", "bug-report-s-000000000004.zip",
                  "bug-report-s-000000000005.zip", "bug-report-s-000000000009.zip.partial",
                  "bug-report-s-000000000010.ZIP", "bug-report-zz.zip", "empty", "full"}));
    // Two matching files are left, below the limit of 5, so nothing is removed and all eight
    // entries stay.
    files::prune_flat(dir.str(), "bug-report-", ".zip", 5);
    EXPECT_EQ(names(dir.str()).size(), 8u);
}

TEST(DiagnosticSession, ConstructionFailuresLeaveAStoppedSession) {
    TempDir dir;
    struct Case {
        std::string name;
        uint64_t queue;
        const char *error;
    };
    // The queue limit is 32 MiB: 33554433 is one byte too many, while the test of segment sizes
    // below uses 33554432 and records normally.
    for (const Case &c : {Case{"", 1 << 20, "invalid diagnostic session name"},
                          Case{"a/b", 1 << 20, "invalid diagnostic session name"},
                          Case{"run", 33554433, "diagnostic storage worker unavailable"}}) {
        auto o = small(dir / "s", c.name);
        o.queue_bytes = c.queue;
        // Capture has to begin before the constructor runs, because the constructor itself prints
        // the message.
        testing::internal::CaptureStderr();
        DiagnosticSession s(o);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Diagnostics stopped: ") + c.error + "\n");
        EXPECT_STREQ(s.error(), c.error);
        EXPECT_EQ(s.status(), 3);
        EXPECT_FALSE(s.recording());
        EXPECT_EQ(s.message(), std::string("Diagnostics stopped: ") + c.error);
        // Shutting down a session that already stopped returns the original error.
        EXPECT_STREQ(s.shutdown(""), c.error);
    }
    // A name with a slash would reach into a subfolder, so the check must come before anything is
    // created on disk.
    EXPECT_FALSE(fs::exists(dir / "s/a"));
    auto o = small(dir / "t");
    // A request for 500 bytes is raised to a working minimum instead of being refused; 1023 bytes
    // are then free.
    o.queue_bytes = 500;
    DiagnosticSession s(o);
    EXPECT_EQ(s.free_bytes(), 1023u);
    EXPECT_EQ(s.message(), "Local diagnostics ready.");
}

TEST(DiagnosticSession, FlatFolderTakesOverAndTrimsEarlierFiles) {
    TempDir dir;
    // The newest 360 of these 400 segments stay: 0000 to 0039 are deleted and 0040 is the oldest
    // left. The folder and the symlink match the name pattern but are not removed.
    for (int i = 0; i < 400; ++i)
        spit(dir / ("segment-old-" + files::number(i, 4) + ".replay"), "x");
    fs::create_directory(dir / "segment-dir.replay");
    fs::create_symlink(dir / "segment-old-0399.replay", dir / "segment-zlink.replay");
    // With session-run.log there are nine logs and eight may stay, so session-a0.log, first in
    // name order, is the one to go.
    for (int i = 0; i < 8; ++i) spit(dir / ("session-a" + std::to_string(i) + ".log"), "old");
    spit(dir / "session-run.log", "stale text");
    {
        auto o = DiagnosticSession::gb_profile(dir.str(), "run");
        o.log_header = "HEADER\n";
        DiagnosticSession s(o);
        EXPECT_TRUE(s.recording());
        // Before the first segment the number is the largest 32-bit value, so the first increment
        // wraps to 0. That is why the first flat replay in the bug report test is numbered
        // 000000000000.
        EXPECT_EQ(s.segment(), 4294967295u);
        // Read without a drain: the stale text is already replaced by the header when the
        // constructor returns.
        EXPECT_EQ(slurp(dir / "session-run.log"), "HEADER\n");
    }
    EXPECT_FALSE(fs::exists(dir / "segment-old-0039.replay"));
    EXPECT_TRUE(fs::exists(dir / "segment-old-0040.replay"));
    EXPECT_TRUE(fs::exists(dir / "segment-dir.replay"));
    EXPECT_TRUE(fs::is_symlink(dir / "segment-zlink.replay"));
    EXPECT_FALSE(fs::exists(dir / "session-a0.log"));
    EXPECT_TRUE(fs::exists(dir / "session-a1.log"));
}

TEST(DiagnosticSession, SegmentsRecordReplaysAndAreTrimmed) {
    TempDir dir;
    auto o = small(dir.str());
    o.max_segments = 2;
    DiagnosticSession s(o);
    // With no segment open, one is needed whatever the epoch and size, and a line is refused
    // because there is no replay to hold it.
    EXPECT_TRUE(s.needs_segment(0, 0));
    EXPECT_FALSE(s.line("x\n"));
    // A sidecar is stored beside its replay, with the suffix added to the full name:
    // run-000001.replay.notes. It must be trimmed together with that replay.
    const std::vector<ReplayWriter::Sidecar> contents{{"notes", ".notes"}};
    ASSERT_TRUE(s.begin_segment(header_fn, kNone, contents));
    EXPECT_EQ(s.segment(), 1u);
    EXPECT_EQ(s.segment_path(), dir / "run-000001.replay");
    ASSERT_TRUE(s.snapshot("abcd", 4, 'K'));
    ASSERT_TRUE(s.line("L1\n"));
    ReplayWriter::Part part{"abc", 3, 0};
    ASSERT_TRUE(s.frame(5, &part, 1));
    // Two more segments make three, one over the limit of 2, so number 1 is dropped and number 2
    // becomes the oldest.
    ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
    ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
    s.drain();
    const auto first = lines(slurp(dir / "run-000001.replay"));
    EXPECT_FALSE(fs::exists(dir / "run-000001.replay"));  // trimmed after it was written
    EXPECT_FALSE(fs::exists(dir / "run-000001.replay.notes"));
    EXPECT_EQ(slurp(dir / "run-000002.replay"), "segment 2\n");
    EXPECT_EQ(s.oldest_segment(), 2u);
    // The shutdown text is appended to the open segment before it closes, and a null result means
    // that no error occurred.
    EXPECT_EQ(s.shutdown("last\n"), nullptr);
    EXPECT_EQ(slurp(dir / "run-000003.replay"), "segment 3\nlast\n");
}

TEST(DiagnosticSession, NeedsSegmentFollowsFramesEpochsAndBytes) {
    TempDir dir;
    auto o = small(dir.str());
    o.queue_bytes = 33554432;
    o.segment_bytes = 16 << 20;
    DiagnosticSession s(o);
    ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
    std::vector<uint8_t> ten(10 << 20, 1);
    ASSERT_TRUE(s.snapshot(ten.data(), ten.size(), 'K'));
    s.accept_epoch(1);
    // For the epoch already accepted, the size passed in does not matter, so even 1 GiB asks for
    // no new segment.
    EXPECT_FALSE(s.needs_segment(1, 1 << 30));
    // A new epoch brings its own snapshot. The segment holds 10 MiB and the limit is 16 MiB, so 6
    // MiB more just fits and one byte beyond that does not.
    EXPECT_FALSE(s.needs_segment(2, 6 << 20));
    EXPECT_TRUE(s.needs_segment(2, (6 << 20) + 1));
    EXPECT_TRUE(s.needs_segment(2, (16 << 20) + 1));
    EXPECT_TRUE(s.discontinuity(2));
    // The profile's frame limit is 600: after 599 frames the segment may go on, and the next frame
    // ends it.
    for (int i = 0; i < 599; ++i) s.completed_frame();
    EXPECT_FALSE(s.needs_segment(1, 0));
    s.completed_frame();
    EXPECT_TRUE(s.needs_segment(1, 0));
    // 16 MiB is half of the 32 MiB queue. A checkpoint of that size stops the session, although
    // the 10 MiB one above was taken.
    std::vector<uint8_t> half(16 << 20, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.snapshot(half.data(), half.size(), 'K'));
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(s.error(), "machine checkpoint exceeds the replay queue");
}

TEST(DiagnosticSession, AFullQueueCountsAGapOrStops) {
    for (uint32_t stop_when_full : {0u, 1u}) {
        TempDir dir;
        auto o = small(dir.str());
        o.queue_bytes = 8192;
        o.stop_when_full = stop_when_full;
        DiagnosticSession s(o);
        ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
        // A blob whose encoder waits holds the writer thread.
        std::promise<void> release;
        // The encoder runs on the writer thread and waits here, so nothing leaves the queue until
        // release is set.
        std::shared_future<void> gate = release.get_future().share();
        std::atomic<bool> entered{false};
        auto encoder = [&](const Bytes &, const Bytes &, uint64_t, uint32_t, const Bytes &) {
            entered = true;
            gate.wait();
            return Bytes{1};
        };
        s.capture_begin(1, Bytes{0}, no_bytes, encoder);
        s.capture_end(no_bytes);
        s.finish_blob(no_bytes);
        while (!entered) std::this_thread::yield();
        // Lines need an open segment. This is number 2, after the one used by the blob, so the
        // segment begun after the gap is number 3.
        ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
        testing::internal::CaptureStderr();
        int taken = 0;
        while (s.line(std::string(500, 'x') + "\n")) ++taken;
        // A line takes 501 bytes, so at most sixteen fit in 8192 while the writer is held, and the
        // loop above must end.
        const std::string err = testing::internal::GetCapturedStderr();
        if (stop_when_full) {
            EXPECT_EQ(err, "Diagnostics stopped: background writer queue is full.\n");
            EXPECT_FALSE(s.recording());
        } else {
            EXPECT_EQ(err, "");
            // In this mode the overflow is silent and counted once. The session keeps recording
            // but is not ready until the queue has drained.
            EXPECT_EQ(s.gaps(), 1u);
            EXPECT_TRUE(s.has_gap());
            EXPECT_TRUE(s.recording());
            EXPECT_FALSE(s.ready());
        }
        // The writer must be let go before drain(), which would otherwise wait for a thread that
        // is itself waiting.
        release.set_value();
        s.drain();
        if (!stop_when_full) {
            EXPECT_TRUE(s.ready());
            ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
            s.drain();
            const std::string text = slurp(dir / "run-000003.replay");
            ASSERT_GE(text.size(), 2u);
            // The segment begun after a gap carries a "G" line, so the replay itself shows that
            // data was lost. Beginning it does not raise the gap count.
            EXPECT_EQ(text.substr(text.size() - 2), "G\n");
            EXPECT_EQ(s.gaps(), 1u);
        }
        s.shutdown("");
        EXPECT_GT(taken, 0);
    }
}

TEST(DiagnosticSession, CaptureBlobsCloseAtTheirFrameCountAndEpoch) {
    TempDir dir;
    auto o = small(dir.str());
    o.segment_frames = 2;
    DiagnosticSession s(o);
    int bases = 0;
    auto base = [&] {
        ++bases;
        return Bytes{'B'};
    };
    auto encoder = [](const Bytes &b, const Bytes &r, uint64_t epoch, uint32_t frames,
                      const Bytes &t) {
        // Joins all its arguments into readable text. Frames "aa" and "bb" of epoch 1 give "B" +
        // "aabb" + "1" + "2" + "T", so the file shows which values the session passed.
        Bytes out = b;
        out.insert(out.end(), r.begin(), r.end());
        out.push_back(uint8_t('0' + epoch));
        out.push_back(uint8_t('0' + frames));
        out.insert(out.end(), t.begin(), t.end());
        return out;
    };
    auto tail = [] { return Bytes{'T'}; };
    // The second frame reaches segment_frames, so the blob closes inside capture_end and takes its
    // tail there.
    for (uint8_t f : {'a', 'b'}) {
        s.capture_begin(1, Bytes{f, f}, base, encoder);
        s.capture_end(tail);
    }
    s.capture_begin(1, Bytes{'c', 'c'}, base, encoder);
    s.capture_end(tail);
    s.capture_begin(2, Bytes{'d', 'd'}, base, encoder);  // new epoch: closes without a tail
    s.finish_blob(tail);                                 // frame still open: no frame, no blob
    // The blob of epoch 2 had no finished frame, so it uses up no segment number. Its base was
    // still taken, which makes three calls of base for two files.
    EXPECT_EQ(s.segment(), 2u);
    s.drain();
    EXPECT_EQ(slurp(dir / "run-000001.replay"), "Baabb12T");
    EXPECT_EQ(slurp(dir / "run-000002.replay"), "Bcc11");
    EXPECT_EQ(bases, 3);

    testing::internal::CaptureStderr();
    s.capture_begin(3, Bytes{1}, base, encoder);
    s.capture_end(tail);
    // Records within one blob must have equal length. One byte was accepted as the first record of
    // epoch 3, so two bytes now stop the session.
    s.capture_begin(3, Bytes{1, 2}, base, encoder);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Diagnostics stopped: invalid diagnostic input boundary\n");
    EXPECT_FALSE(s.recording());
}

TEST(DiagnosticSession, SessionLogLinesAreStampedCutAndBudgeted) {
    TempDir dir;
    {
        // This profile keeps no session log, so log() must do nothing and create no file.
        DiagnosticSession plain(small(dir / "plain"));
        plain.log("nothing");
        plain.drain();
        EXPECT_FALSE(fs::exists(dir / "plain/session-run.log"));
    }
    auto o = DiagnosticSession::gb_profile(dir / "flat", "run");
    o.log_header = "H\n";
    DiagnosticSession s(o);
    s.log("");
    // One call gets one stamp, even when its text has a line break, so "lines" stands alone on the
    // next row. With the header, the three calls make five rows.
    s.log("two\nlines");
    s.log(std::string(4097, 'm'));
    s.drain();
    const auto l = lines(slurp(dir / "flat/session-run.log"));
    ASSERT_EQ(l.size(), 5u);
    const std::regex stamp(R"(\d{8}-\d{6}-\d{16,} )");
    EXPECT_TRUE(std::regex_search(l[1], stamp) && l[1].back() == ' ') << l[1];
    EXPECT_EQ(l[3], "lines");
    // The text after the stamp's space is cut to 4096 bytes, one fewer than was passed.
    EXPECT_EQ(l[4].size() - l[4].find(' ') - 1, 4096u);
    // 400 lines of 4000 bytes are 1,600,000 bytes before stamps, well over the 1 MiB budget. The
    // file may pass the budget by the last lines taken, but must stay near it.
    for (int i = 0; i < 400; ++i) s.log(std::string(4000, 'x'));
    s.drain();
    const size_t size = slurp(dir / "flat/session-run.log").size();
    EXPECT_GT(size, 1048576u);
    EXPECT_LT(size, 1048576u + 2 + 4200 + 8200);
}

TEST(DiagnosticSession, BugReportsAreStoredZipArchives) {
    TempDir dir;
    auto o = DiagnosticSession::gb_profile(dir.str(), "run");
    o.log_header = "log\n";
    DiagnosticSession s(o);
    ASSERT_TRUE(s.begin_segment(header_fn, kNone, kNone));
    // The top byte of a pixel is ignored: 0xFF and 0x00 both end up as plain RGB triples in the
    // PPM.
    const uint32_t pixels[2] = {0xFF102030, 0x00405060};
    // report() returns the path at once and the archive is written later, so the file can be read
    // only after the drain.
    const fs::path first = s.report(Bytes{'S'}, pixels, 2, 2, 1, "abc");
    EXPECT_EQ(first.filename(), "bug-report-run-000000000001.zip");
    s.drain();
    const std::string z = slurp(first);
    // The length is given explicitly because the literal contains zero bytes, at which a plain
    // string constructor would stop.
    const std::string local(
        "\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\xC2\x41\x24\x35"
        "\x03\x00\x00\x00\x03\x00\x00\x00\x0A\x00\x00\x00",
        30);
    EXPECT_EQ(z.substr(0, 30), local);
    const auto entries = unzip(z);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"report.txt", "abc"}));
    EXPECT_EQ(entries[1].first, "current.state");
    // The length 17 is eleven bytes of PPM header plus two pixels of three bytes.
    EXPECT_EQ(entries[2],
              (std::pair<std::string, std::string>{
                  "screenshot.ppm", std::string("P6\n2 1\n255\n\x10\x20\x30\x40\x50\x60", 17)}));
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"session.log", "log\n"}));
    EXPECT_EQ(entries[4].first, "replays/segment-run-000000000000.replay");
    EXPECT_EQ(s.message(), "Saved bug report: bug-report-run-000000000001.zip");

    // No screenshot for a bad size; three reports leave the newest two.
    s.report({}, pixels, 3, 2, 1, "");
    s.report({}, pixels, 2, 4097, 1, "");
    s.drain();
    EXPECT_FALSE(fs::exists(first));
    const auto third = unzip(slurp(dir / "bug-report-run-000000000003.zip"));
    // An empty state and a rejected screenshot are left out rather than stored empty, leaving the
    // text, the log and one replay. The text entry stays even when it is empty.
    ASSERT_EQ(third.size(), 3u);
    EXPECT_EQ(third[0], (std::pair<std::string, std::string>{"report.txt", ""}));
    EXPECT_EQ(third[1].first, "session.log");
    EXPECT_FALSE(fs::exists(dir / "bug-report-run-000000000003.zip.partial"));
}

TEST(DiagnosticSession, AReportThatCannotReadItsHistoryFailsTheWriterAndLeavesNoFile) {
    TempDir dir;
    DiagnosticSession s(small(dir.str()));  // not flat: every entry brings its ".state"
    auto encoder = [](const Bytes &, const Bytes &, uint64_t, uint32_t, const Bytes &) {
        return Bytes{1};
    };
    s.capture_begin(1, Bytes{0}, no_bytes, encoder);
    s.capture_end(no_bytes);
    // Closes the blob so that the history has a segment, but no ".state" file exists for it.
    s.finish_blob(no_bytes);
    // The path comes back non-empty because the failure happens later, on the writer thread. It
    // shows up in message() after the drain.
    EXPECT_FALSE(s.report({}, nullptr, 0, 0, 0, "r").empty());
    s.drain();
    EXPECT_EQ(s.message(), "Diagnostics stopped: replay file write failed");
    EXPECT_FALSE(fs::exists(dir / "bug-report-run-000000000001.zip"));
    EXPECT_FALSE(fs::exists(dir / "bug-report-run-000000000001.zip.partial"));
}
