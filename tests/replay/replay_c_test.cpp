/*
 * Exercises the C interface to the replay writer through a handle: create, begin, queue records,
 * end, destroy. Calls report success as 1 and refusal as 0, and the first refusal stays on the
 * handle as text until destroy returns it. Files are read back only after destroy, because a
 * separate writer puts the records on disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/replay_c.h"
#include "tests/replay/replay_test_util.h"

using replay_test::slurp;
using replay_test::TempDir;

// Creation yields null for profile 3 and for a capacity of 100 bytes, while 137 bytes, the
// smallest size the writer's factory accepts, works. A null handle is an ordinary argument: the
// calls return 0 or null instead of reading through it.
TEST(ReplayPlain, ProfilesAndNullHandles) {
    EXPECT_EQ(recomp_replay_create_profile(3, 0), nullptr);
    EXPECT_EQ(recomp_replay_create_profile(1, 100), nullptr);
    recomp_replay *r = recomp_replay_create_profile(2, 137);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(recomp_replay_destroy(r), nullptr);

    EXPECT_EQ(recomp_replay_line(nullptr, "x"), 0);
    EXPECT_EQ(recomp_replay_end(nullptr), 0);
    EXPECT_EQ(recomp_replay_error(nullptr), nullptr);
    EXPECT_EQ(recomp_replay_destroy(nullptr), nullptr);
}

TEST(ReplayPlain, ArgumentRefusalsStickAsTheFirstError) {
    // All 65 entries have null sources, yet the expected error is the one for a bad begin and not
    // the one for a bad sidecar, so the count is judged before the entries.
    const recomp_replay_sidecar none[65] = {};
    const recomp_replay_sidecar bad_copy[1] = {{nullptr, "/tmp/x"}};
    const recomp_replay_sidecar bad_content[1] = {{"text", nullptr}};
    struct Case {
        const char *name;
        std::function<int(recomp_replay *)> call;
        const char *error;
    };
    const std::vector<Case> cases = {
        {"null line", [](recomp_replay *r) { return recomp_replay_line(r, nullptr); },
         "invalid replay line"},
        {"null begin text",
         [](recomp_replay *r) { return recomp_replay_begin(r, "/tmp/p", "h", nullptr, "", ""); },
         "invalid replay begin"},
        {"null file begin text",
         [](recomp_replay *r) {
             return recomp_replay_begin_files(r, "/tmp/p", nullptr, "", "", "");
         },
         "invalid replay begin"},
        {"65 copies",
         [&](recomp_replay *r) {
             return recomp_replay_begin_with_sidecars(r, "/tmp/p", "", none, 65, nullptr, 0);
         },
         "invalid replay begin"},
        {"content count without array",
         [](recomp_replay *r) {
             return recomp_replay_begin_with_sidecars(r, "/tmp/p", "", nullptr, 0, nullptr, 1);
         },
         "invalid replay begin"},
        {"copy without source",
         [&](recomp_replay *r) {
             return recomp_replay_begin_with_sidecars(r, "/tmp/p", "", bad_copy, 1, nullptr, 0);
         },
         "invalid replay sidecar"},
        {"content without destination",
         [&](recomp_replay *r) {
             return recomp_replay_begin_with_sidecars(r, "/tmp/p", "", nullptr, 0, bad_content, 1);
         },
         "invalid replay inline text"},
        {"13 frame parts",
         [](recomp_replay *r) {
             recomp_replay_part parts[13] = {};
             return recomp_replay_frame_parts(r, 1, parts, 13);
         },
         "invalid replay frame parts"},
        {"null hashes", [](recomp_replay *r) { return recomp_replay_hashes(r, 1, nullptr); },
         "invalid replay hashes"},
        {"null remove path", [](recomp_replay *r) { return recomp_replay_remove(r, nullptr); },
         "invalid replay path"},
        {"line before begin", [](recomp_replay *r) { return recomp_replay_line(r, "x\n"); },
         "invalid or oversized replay write"},
    };
    // Each case needs its own handle, since a refused one keeps its first error and would hide the
    // next case's message.
    for (const Case &c : cases) {
        recomp_replay *r = recomp_replay_create();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(c.call(r), 0) << c.name;
        EXPECT_STREQ(recomp_replay_error(r), c.error) << c.name;
        // Refused without touching the writer: a valid call now gets 0 too.
        EXPECT_EQ(recomp_replay_remove(r, "/nonexistent/x"), 0) << c.name;
        EXPECT_STREQ(recomp_replay_destroy(r), c.error) << c.name;
    }
}

TEST(ReplayPlain, BeginWritesSidecarsBesideTheLogAndHashLines) {
    TempDir dir;
    const std::string p = dir / "fb.replay";
    recomp_replay *r = recomp_replay_create();
    ASSERT_EQ(recomp_replay_begin(r, p.c_str(), "GENESISREPLAY 1\n", "[video]\n", "", "(none)\n"),
              1);
    // Each hash becomes eight zero-padded hex digits after the frame number. The snapshot line
    // holds offset 0, length 3 and the FNV-1a hash of abc; a frame with no parts still writes its
    // bare H 9.
    const uint32_t hashes[4] = {1, 2, 3, 4};
    ASSERT_EQ(recomp_replay_hashes(r, 7, hashes), 1);
    ASSERT_EQ(recomp_replay_snapshot(r, "abc", 3), 1);
    ASSERT_EQ(recomp_replay_frame_parts(r, 9, nullptr, 0), 1);
    ASSERT_EQ(recomp_replay_end(r), 1);
    EXPECT_EQ(recomp_replay_destroy(r), nullptr);
    EXPECT_EQ(slurp(p),
              "GENESISREPLAY 1\nH 7 00000001 00000002 00000003 00000004\nS 0 3 1a47e90b\nH 9\n");
    EXPECT_EQ(slurp(p + ".config.ini"), "[video]\n");
    EXPECT_EQ(slurp(p + ".mods.txt"), "(none)\n");
    EXPECT_FALSE(replay_test::exists(p + ".mods.toml"));
}

TEST(ReplayPlain, AFullQueueBecomesAPermanentError) {
    TempDir dir;
    recomp_replay *r = recomp_replay_create_profile(1, 1024);
    const std::string p = dir / "q.replay";
    ASSERT_EQ(recomp_replay_begin_with_sidecars(r, p.c_str(), "", nullptr, 0, nullptr, 0), 1);
    // 886 bytes nearly fill the 1024-byte queue, so a second line fits only after the writer has
    // taken out the first. The loop ends when the caller gets ahead of the disk.
    const std::string big(1024 - 137 - 1, 'x');
    int taken = 0;
    while (recomp_replay_line(r, big.c_str())) ++taken;
    // The writer underneath recovers from a full queue, but through this interface the refusal
    // stays, and destroy reports it too.
    EXPECT_STREQ(recomp_replay_error(r), "replay disk writer fell behind; bounded queue full");
    EXPECT_STREQ(recomp_replay_destroy(r), "replay disk writer fell behind; bounded queue full");
    // Accepted lines all reach the file, and the refused one leaves no partial bytes.
    EXPECT_EQ(slurp(p).size(), big.size() * taken);
}
