/*
 * Covers ReplayWriter from both sides of its queue. Callers queue lines, snapshots, frames,
 * removals and jobs into a bounded ring, and a writer thread takes them out in order and produces
 * a log, a companion file of snapshot bytes and sidecars. Status 0 is fine, 1 is a refusal that
 * the next accepted call clears, 2 is misuse and 3 a failure on the writer thread; the last two
 * stay. Writers constructed directly have no thread, so their ring keeps its contents; those from
 * the factory do, and apart from the header test their files are read after shutdown.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/fnv.h"
#include "state/replay_hash.h"
#include "state/replay_writer.h"
#include "tests/replay/replay_test_util.h"

using recomp::diagnostics::replay_hash;
using recomp::diagnostics::ReplayWriter;
using replay_test::lines;
using replay_test::slurp;
using replay_test::spit;
using replay_test::TempDir;

namespace {

constexpr uint64_t kHdr = ReplayWriter::kHeaderBytes;
const std::vector<ReplayWriter::Sidecar> kNone;

char hex8(uint32_t v, char *buf) {
    std::snprintf(buf, 9, "%08x", v);
    return 0;
}

// Holds the writer thread inside a job until released, so the ring fills
// exactly as the test queues records.
struct Gate {
    std::promise<void> open;
    // Initialised from open, so it must be declared after it.
    std::shared_future<void> wait = open.get_future().share();
    std::atomic<bool> entered{false};
    // The job keeps a pointer to this Gate, which must outlive it, and open must be set before
    // shutdown, or the writer thread waits forever.
    std::function<void()> job() {
        return [this] {
            entered = true;
            wait.wait();
        };
    }
};

}  // namespace

TEST(ReplayWriter, CapacityBoundsOfTheFactory) {
    struct Case {
        uint64_t capacity;
        bool made;
    };
    // 136 is one byte too small and 137 the minimum; 33554432 (32 MiB) is the maximum. 0 is
    // accepted although it is below the minimum, but its room is left unchecked.
    for (const Case &c : {Case{136, false}, Case{33554433, false}, Case{137, true},
                          Case{33554432, true}, Case{0, true}}) {
        auto w = ReplayWriter::create_with_capacity(ReplayWriter::kFormat1, c.capacity);
        EXPECT_EQ(bool(w), c.made) << c.capacity;
        if (w && c.capacity) {
            // One byte of the ring is not available to records: a capacity of 137 offers 136.
            EXPECT_EQ(w->free_bytes(), c.capacity - 1);
        }
    }
    // Default rings are 32 MiB for format 0 and 16 MiB for format 1, less that byte.
    EXPECT_EQ(ReplayWriter::create(ReplayWriter::kFormat0)->free_bytes(), 33554431u);
    EXPECT_EQ(ReplayWriter::create(ReplayWriter::kFormat1)->free_bytes(), 16777215u);
}

TEST(ReplayWriter, RingRoomIsExactAndARefusalIsTransient) {
    // Constructed without a thread: nothing drains the ring.
    ReplayWriter w(ReplayWriter::kFormat1, 1000);
    // Of the 999 usable bytes this leaves exactly one header plus 10. The 11-byte name is then one
    // byte too long and refused as full, while the 10-byte name fits, clears the status and brings
    // the room to 0.
    EXPECT_TRUE(w.remove(std::string(999 - kHdr - (kHdr + 10), 'x')));
    EXPECT_EQ(w.free_bytes(), kHdr + 10);
    EXPECT_FALSE(w.remove(std::string(11, 'y')));
    EXPECT_EQ(w.status(), 1);
    EXPECT_STREQ(w.error(), "replay disk writer fell behind; bounded queue full");
    EXPECT_TRUE(w.remove(std::string(10, 'y')));
    EXPECT_EQ(w.status(), 0);
    EXPECT_EQ(w.free_bytes(), 0u);
}

TEST(ReplayWriter, OversizedPayloadIsInvalidOnlyPastCapacityLessOneHeader) {
    ReplayWriter a(ReplayWriter::kFormat1, 1000);
    // 863 bytes are accepted and 864 are not. Since 864 could not fit even in an empty ring, that
    // refusal is status 2 rather than the passing status 1.
    EXPECT_TRUE(a.remove(std::string(1000 - 137, 'x')));
    ReplayWriter b(ReplayWriter::kFormat1, 1000);
    EXPECT_FALSE(b.remove(std::string(1000 - 136, 'x')));
    EXPECT_EQ(b.status(), 2);
}

TEST(ReplayWriter, ProducerRulesMarkTheWriterInvalid) {
    struct Case {
        const char *name;
        std::function<bool(ReplayWriter &)> op;
        bool accepted;
    };
    const int byte = 0;
    // The paths need not exist: without a thread nothing opens them, so only the checks on the
    // caller's side decide.
    const std::vector<Case> cases = {
        {"line before begin", [](ReplayWriter &w) { return w.line("x\n"); }, false},
        {"snapshot before begin", [&](ReplayWriter &w) { return w.snapshot(&byte, 1, 'K'); },
         false},
        {"end before begin", [](ReplayWriter &w) { return w.end(); }, false},
        {"remove before begin", [](ReplayWriter &w) { return w.remove("/nonexistent/x"); }, true},
        {"end twice",
         [](ReplayWriter &w) {
             return w.begin("/nonexistent/p", "h", kNone, kNone) && w.end() && w.end();
         },
         false},
        {"empty null snapshot",
         [](ReplayWriter &w) {
             return w.begin("/nonexistent/p", "", kNone, kNone) && w.snapshot(nullptr, 0, 'K');
         },
         true},
        {"null snapshot of one byte",
         [](ReplayWriter &w) {
             return w.begin("/nonexistent/p", "", kNone, kNone) && w.snapshot(nullptr, 1, 'K');
         },
         false},
        {"frame of no parts",
         [](ReplayWriter &w) {
             return w.begin("/nonexistent/p", "", kNone, kNone) && w.frame(1, nullptr, 0);
         },
         true},
        {"frame of 13 parts",
         [](ReplayWriter &w) {
             ReplayWriter::Part parts[13] = {};
             return w.begin("/nonexistent/p", "", kNone, kNone) && w.frame(1, parts, 13);
         },
         false},
    };
    for (const Case &c : cases) {
        ReplayWriter w(ReplayWriter::kFormat1, 4096);
        EXPECT_EQ(c.op(w), c.accepted) << c.name;
        EXPECT_EQ(w.status(), c.accepted ? 0 : 2) << c.name;
        if (!c.accepted) {
            // Status 2 is final, so even a begin that would otherwise be accepted is refused.
            EXPECT_FALSE(w.begin("/nonexistent/p", "", kNone, kNone)) << c.name;
            EXPECT_STREQ(w.error(), "invalid or oversized replay write");
        }
    }
}

TEST(ReplayWriter, PostRefusals) {
    ReplayWriter w(ReplayWriter::kFormat1, 4096);
    // An empty function is refused only as status 1, so the next accepted call clears it. The line
    // without a begin sets 2, which a valid post then cannot clear.
    EXPECT_FALSE(w.post({}, 0));
    EXPECT_EQ(w.status(), 1);
    EXPECT_TRUE(w.remove("x"));
    EXPECT_EQ(w.status(), 0);
    EXPECT_FALSE(w.line("x"));
    EXPECT_EQ(w.status(), 2);
    EXPECT_FALSE(w.post([] {}, 0));
    EXPECT_EQ(w.status(), 2);
}

TEST(ReplayWriter, SnapshotLinesAndOffsetsFormat1) {
    TempDir dir;
    const std::string p = dir / "r.replay";
    auto w = ReplayWriter::create(ReplayWriter::kFormat1);
    const std::string ten(10, 'a'), twenty(20, 'b'), five(5, 'c');
    ASSERT_TRUE(w->begin(p, "HEAD\n", kNone, kNone));
    ASSERT_TRUE(w->snapshot(nullptr, 0, 'K'));
    ASSERT_TRUE(w->snapshot(ten.data(), ten.size(), 'K'));
    // Raw bytes go into the companion file without an S line, but they move the offset: the next
    // snapshot starts at 10 + 5 = 15.
    ASSERT_TRUE(w->snapshot_raw(five.data(), five.size()));
    ASSERT_TRUE(w->snapshot(twenty.data(), twenty.size(), 'K'));
    ASSERT_TRUE(w->end());
    EXPECT_EQ(w->shutdown(), nullptr);
    char h10[9], h20[9];
    hex8(fnv1a32(ten.data(), 10), h10);
    hex8(fnv1a32(twenty.data(), 20), h20);
    // 811c9dc5 is the FNV-1a starting value, the hash of zero bytes. The K tag does not appear in
    // this format.
    EXPECT_EQ(slurp(p),
              std::string("HEAD\nS 0 0 811c9dc5\nS 0 10 ") + h10 + "\nS 15 20 " + h20 + "\n");
    EXPECT_EQ(slurp(p + ".sav"), ten + five + twenty);
}

TEST(ReplayWriter, Format0SnapshotsCarryTheTagAndFrameLinesRepeatUnchangedParts) {
    TempDir dir;
    const std::string p = dir / "s.replay";
    auto w = ReplayWriter::create(ReplayWriter::kFormat0);
    const std::string a = "alpha", b = "bravo", c = "charlie";
    ASSERT_TRUE(w->begin(p, "", kNone, kNone));
    ASSERT_TRUE(w->snapshot(a.data(), a.size(), 'K'));
    // The third member says that a part has not changed, so its last hash is repeated. In frame 7
    // the middle part has no earlier hash and gets zeros.
    ReplayWriter::Part parts[3] = {
        {a.data(), a.size(), 0}, {b.data(), b.size(), 1}, {c.data(), c.size(), 0}};
    ASSERT_TRUE(w->frame(7, parts, 3));
    // Frame 8 hashes bravo for real; frame 9 marks it unchanged again and repeats that hash, with
    // only two parts listed.
    parts[1].unchanged = 0;
    ASSERT_TRUE(w->frame(8, parts, 3));
    parts[1].unchanged = 1;
    ASSERT_TRUE(w->frame(9, parts, 2));
    ASSERT_TRUE(w->frame(10, nullptr, 0));
    ASSERT_TRUE(w->end());
    EXPECT_EQ(w->shutdown(), nullptr);
    auto hx = [](const std::string &s) {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx",
                      static_cast<unsigned long long>(replay_hash(s.data(), s.size())));
        return std::string(buf);
    };
    const auto l = lines(slurp(p));
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "S 0 5 " + hx(a) + " K");
    EXPECT_EQ(l[1], "H 7 " + hx(a) + " 0000000000000000 " + hx(c));
    EXPECT_EQ(l[2], "H 8 " + hx(a) + " " + hx(b) + " " + hx(c));
    EXPECT_EQ(l[3], "H 9 " + hx(a) + " " + hx(b));
    EXPECT_EQ(l[4], "H 10");
    EXPECT_EQ(slurp(p + ".state"), a);
}

TEST(ReplayWriter, Format2FrameLinesUseFnv) {
    TempDir dir;
    const std::string p = dir / "f2.replay";
    auto w = ReplayWriter::create(ReplayWriter::kFormat2);
    const std::string a = "abc";
    ReplayWriter::Part part{a.data(), a.size(), 0};
    ASSERT_TRUE(w->begin(p, "", kNone, kNone));
    ASSERT_TRUE(w->frame(1, &part, 1));
    part.unchanged = 1;
    ASSERT_TRUE(w->frame(2, &part, 1));
    // A new begin forgets the part hashes of the previous log, so an unchanged part gives 00000000
    // in the second file although the first one held its hash.
    ASSERT_TRUE(w->begin(p + "2", "", kNone, kNone));
    ASSERT_TRUE(w->frame(3, &part, 1));
    w->shutdown();
    char h[9];
    hex8(fnv1a32(a.data(), 3), h);
    EXPECT_EQ(slurp(p), std::string("H 1 ") + h + "\nH 2 " + h + "\n");
    EXPECT_EQ(slurp(p + "2"), "H 3 00000000\n");
}

TEST(ReplayWriter, RecordsThatWrapAroundTheRingAreWrittenWhole) {
    TempDir dir;
    const std::string p = dir / "wrap.replay";
    // The records total far more than 1024 bytes, so the write position goes round the ring many
    // times.
    auto w = ReplayWriter::create_with_capacity(ReplayWriter::kFormat1, 1024);
    ASSERT_TRUE(w->begin(p, "", kNone, kNone));
    std::string expect;
    for (int i = 0; i < 200; ++i) {
        std::string text = "line " + std::to_string(i) + std::string(i % 97, '.') + "\n";
        // A refusal here only means the ring is full. drain lets the writer empty it and the same
        // record is offered again, so nothing is lost or reordered.
        while (!w->line(text)) {
            ASSERT_EQ(w->status(), 1);
            w->drain();
        }
        expect += text;
        std::string blob(i % 151, char('A' + i % 26));
        while (!w->snapshot(blob.data(), blob.size(), 'K')) w->drain();
    }
    ASSERT_TRUE(w->end());
    EXPECT_EQ(w->shutdown(), nullptr);
    std::string text_only;
    for (const std::string &l : lines(slurp(p)))
        if (l[0] != 'S') text_only += l + "\n";
    EXPECT_EQ(text_only, expect);
    // Every snapshot's S line matches its bytes in the companion file.
    const std::string sav = slurp(p + ".sav");
    for (const std::string &l : lines(slurp(p))) {
        if (l[0] != 'S') continue;
        unsigned long long off, size;
        unsigned hash;
        ASSERT_EQ(std::sscanf(l.c_str(), "S %llu %llu %x", &off, &size, &hash), 3);
        EXPECT_EQ(fnv1a32(sav.data() + off, size), hash) << l;
    }
}

TEST(ReplayWriter, GenerationsRotateAndAForeignFileIsMovedAside) {
    TempDir dir;
    const std::string p = dir / "g.replay";
    auto record = [&](const std::string &tag) {
        auto w = ReplayWriter::create(ReplayWriter::kFormat1);
        const std::vector<ReplayWriter::Sidecar> contents{{tag, p + ".config.ini"}};
        ASSERT_TRUE(w->begin(p, "GENESISREPLAY 1\n" + tag + "\n", kNone, contents));
        ASSERT_TRUE(w->end());
        ASSERT_EQ(w->shutdown(), nullptr);
    };
    record("one");
    record("two");
    record("three");
    record("four");
    // Each recording pushes the previous one down a place, sidecars included. Two older
    // generations are kept, so the first recording is gone after the fourth.
    EXPECT_EQ(slurp(p), "GENESISREPLAY 1\nfour\n");
    EXPECT_EQ(slurp(p + ".previous-1"), "GENESISREPLAY 1\nthree\n");
    EXPECT_EQ(slurp(p + ".previous-1.config.ini"), "three");
    EXPECT_EQ(slurp(p + ".previous-2"), "GENESISREPLAY 1\ntwo\n");
    EXPECT_EQ(slurp(p + ".previous-2.config.ini"), "two");
    EXPECT_FALSE(replay_test::exists(p + ".previous-3"));

    // What a crash before the first flush leaves (an empty log) no longer
    // blocks the next recording: it is kept aside and recording goes on.
    spit(p, "");
    // Neither file begins like a replay, so both are moved to .unrecognised names instead of down
    // the generations. That leaves .previous-1 free after the fifth recording, and the sixth
    // rotates normally.
    spit(p + ".previous-1", "not a replay\n");
    record("five");
    EXPECT_EQ(slurp(p), "GENESISREPLAY 1\nfive\n");
    EXPECT_EQ(slurp(p + ".unrecognised"), "");
    EXPECT_EQ(slurp(p + ".previous-1.unrecognised"), "not a replay\n");
    EXPECT_FALSE(replay_test::exists(p + ".previous-1"));
    record("six");
    EXPECT_EQ(slurp(p + ".previous-1"), "GENESISREPLAY 1\nfive\n");
}

TEST(ReplayWriter, HeaderReachesTheDiskBeforeTheReplayEnds) {
    TempDir dir;
    const std::string p = dir / "h.replay";
    auto w = ReplayWriter::create(ReplayWriter::kFormat1);
    ASSERT_TRUE(w->begin(p, "GENESISREPLAY 1\n", kNone, kNone));
    Gate gate;
    // Jobs run in queue order, so once this one has started the begin is done. Holding the thread
    // there rules out that a later flush, from end or shutdown, wrote the header.
    ASSERT_TRUE(w->post(gate.job(), 0));
    while (!gate.entered) std::this_thread::yield();
    EXPECT_EQ(slurp(p), "GENESISREPLAY 1\n");
    gate.open.set_value();
    w->shutdown();
}

TEST(ReplayWriter, CopySidecarsSkipMissingSources) {
    TempDir dir;
    const std::string p = dir / "c.replay";
    spit(dir / "src.toml", "manifest");
    auto w = ReplayWriter::create(ReplayWriter::kFormat1);
    // Pairs of source and destination. A source that is not there is skipped and is no error, so
    // shutdown still returns null.
    const std::vector<ReplayWriter::Sidecar> copies{
        {dir / "src.toml", p + ".mods.toml"}, {dir / "missing", p + ".x"}, {"", p + ".y"}};
    ASSERT_TRUE(w->begin(p, "", copies, kNone));
    ASSERT_TRUE(w->end());
    EXPECT_EQ(w->shutdown(), nullptr);
    EXPECT_EQ(slurp(p + ".mods.toml"), "manifest");
    EXPECT_FALSE(replay_test::exists(p + ".x"));
    EXPECT_FALSE(replay_test::exists(p + ".y"));
}

TEST(ReplayWriter, FailuresOnTheWriterThreadStickAndDiscardTheQueue) {
    struct Case {
        const char *name;
        std::function<void(ReplayWriter &, const std::string &dir)> queue;
        // after "replay file write failed": the file (under the folder) and
        // the reason, or nothing for a failure that is no file's
        std::string file, reason;
        // The feedback replay's format moves a special file at a name of its
        // own aside instead (ASpecialFileAmongTheGenerationsIsMovedAside...).
        ReplayWriter::Format format = ReplayWriter::kFormat1;
    };
    // Counts jobs that run after a failure; it is atomic because they would run on the writer
    // thread.
    std::atomic<int> ran{0};
    const std::vector<Case> cases = {
        {"job throws",
         [&](ReplayWriter &w, const std::string &) {
             ASSERT_TRUE(w.post([] { throw std::runtime_error("x"); }, 0));
             ASSERT_TRUE(w.post([&] { ran++; }, 0));
         },
         "", ""},
        {"begin in a missing folder",
         [&](ReplayWriter &w, const std::string &d) {
             ASSERT_TRUE(w.begin(d + "/no/such/folder/r", "", kNone, kNone));
             ASSERT_TRUE(w.post([&] { ran++; }, 0));
         },
         "/no/such/folder/r", std::strerror(ENOENT)},
        {"remove of a non-empty folder",
         [&](ReplayWriter &w, const std::string &d) {
             spit(d + "/keep", "x");
             ASSERT_TRUE(w.remove(d));
             ASSERT_TRUE(w.post([&] { ran++; }, 0));
         },
         "", std::strerror(ENOTEMPTY)},
        {"a FIFO at the replay's name",
         [&](ReplayWriter &w, const std::string &d) {
             // Opening a FIFO for writing normally blocks until a reader appears, which would hang
             // the writer thread, so the kind of file has to be found out first.
             ASSERT_EQ(mkfifo((d + "/f.replay").c_str(), 0600), 0);
             ASSERT_TRUE(w.begin(d + "/f.replay", "", kNone, kNone));
             ASSERT_TRUE(w.post([&] { ran++; }, 0));
         },
         "/f.replay", "is a FIFO, not a regular file", ReplayWriter::kFormat0},
    };
    for (const Case &c : cases) {
        TempDir dir;
        auto w = ReplayWriter::create(c.format);
        c.queue(*w, dir.str());
        // drain returns even after a failure, and by then the rest of the queue has been thrown
        // away unrun.
        w->drain();
        EXPECT_EQ(w->status(), 3) << c.name;
        EXPECT_FALSE(w->remove("x")) << c.name;
        const std::string want =
            c.reason.empty() ? "replay file write failed"
                             : "replay file write failed: " + dir.str() + c.file + ": " + c.reason;
        // shutdown may be repeated and gives the same text again.
        EXPECT_EQ(std::string(w->shutdown()), want) << c.name;
        EXPECT_EQ(std::string(w->shutdown()), want) << c.name;
        EXPECT_EQ(std::string(w->error()), want) << c.name;
        // Discarded records give back their room, so the ring is empty again.
        EXPECT_EQ(w->free_bytes(), c.format == ReplayWriter::kFormat0 ? 33554431u : 16777215u)
            << c.name;
    }
    EXPECT_EQ(ran, 0);
}

TEST(ReplayWriter, ShutdownWritesEverythingQueuedAndDestroysLeftoverJobs) {
    TempDir dir;
    const std::string p = dir / "s.replay";
    auto w = ReplayWriter::create(ReplayWriter::kFormat2);
    ASSERT_TRUE(w->begin(p, "", kNone, kNone));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(w->line(std::to_string(i) + "\n"));
    // No end was queued: shutdown alone must write out all 1000 lines.
    EXPECT_EQ(w->shutdown(), nullptr);
    EXPECT_EQ(lines(slurp(p)).size(), 1000u);
    EXPECT_FALSE(w->line("late\n"));

    // Jobs still queued when the writer never ran are destroyed unrun.
    auto counter = std::make_shared<int>(0);
    {
        ReplayWriter idle(ReplayWriter::kFormat1, 4096);
        ASSERT_TRUE(idle.post([counter] { ++*counter; }, 16));
        // One count is the local pointer, the other the copy inside the queued job. After shutdown
        // only the local one is left, which shows that the job was destroyed and not just skipped.
        EXPECT_EQ(counter.use_count(), 2);
        idle.shutdown();
        EXPECT_EQ(counter.use_count(), 1);
        EXPECT_EQ(idle.free_bytes(), 4095u);
    }
    EXPECT_EQ(*counter, 0);
}
