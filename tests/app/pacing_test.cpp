/*
 * Checks frame pacing, battery RAM autosave, image hashing, the hold that loads a state, and the
 * final write of capture streams. Clock values and frame numbers are passed in as arguments, so
 * the timing cases run without waiting. The pacer and the autosave keep their progress in structs
 * that the test owns, which makes the order of calls part of each case. The image hash and the
 * load hold live in state shared by the whole program, so a case has to set or cancel them before
 * relying on them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/app_shell.h"
#include "app/build_info.h"
#include "state/local_states.h"
#include "state/states_window.h"

namespace {

TEST(Pacer, FirstFrameAtOnceThenExactOnAverage) {
    FramePacer p;
    app_pacer_setup(&p, 1000000000ull, 60000.0 / 1001.0);  // 1 GHz counter
    // 1e9 * 1001 / 60000 is 16683333.33 ticks, and the field holds the whole part.
    EXPECT_EQ(p.whole_ticks, 16683333u);
    uint64_t now = 5000;
    EXPECT_EQ(retro_frame_pacer_deadline(&p, now), now);  // presented at once
    uint64_t first = p.next_deadline;
    EXPECT_EQ(first, now + 16683333u);
    // 1001 frames later the deadlines have advanced by exactly 1001/60 s.
    uint64_t base = now;
    // Each deadline is fed back as the current time, as if every frame were presented exactly on
    // time. Dropping the third of a tick would leave the sum about 334 ticks short after 1001
    // frames, far outside the tolerance of 2.
    for (int i = 0; i < 1001; i++) base = retro_frame_pacer_deadline(&p, base);
    EXPECT_NEAR((double)(base - now), 1001.0 * 1e9 * 1001.0 / 60000.0, 2.0);
    // Late by more than a period: the pacer starts over from now.
    uint64_t late = p.next_deadline + 2 * p.whole_ticks;
    EXPECT_EQ(retro_frame_pacer_deadline(&p, late), late);
    EXPECT_EQ(p.next_deadline, late + p.whole_ticks);

    FramePacer none;
    // A counter frequency of 0 gives no period: the pacer hands back the time it was given and
    // never starts.
    app_pacer_setup(&none, 0, 60.0);
    EXPECT_EQ(none.whole_ticks, 0u);
    EXPECT_EQ(retro_frame_pacer_deadline(&none, 77), 77u);
    EXPECT_EQ(none.started, 0u);
}

int s_flushes = 0;
int s_flush_ok = 1;
// Counts attempts, so a write told to fail through s_flush_ok is counted too.
int flush() {
    s_flushes++;
    return s_flush_ok;
}

TEST(BatteryRamAutosave, PersistsAfterThirtyUnchangedFrames) {
    std::vector<uint8_t> ram(0x4000, 0);
    // Starts from the hash of the current contents, so the first check sees no change.
    AppSramAutosave st = {fnv1a64(ram.data(), ram.size(), kFnv64Basis), 0, 0};
    s_flushes = 0;
    for (uint32_t n = 1; n <= 100; n++)
        app_sram_autosave_check(&st, n, ram.data(), (uint32_t)ram.size(), flush);
    EXPECT_EQ(s_flushes, 0);
    ram[5] = 1;  // change first seen at 101
    EXPECT_EQ(app_sram_autosave_check(&st, 101, ram.data(), (uint32_t)ram.size(), flush), 0);
    for (uint32_t n = 102; n <= 130; n++)
        EXPECT_EQ(app_sram_autosave_check(&st, n, ram.data(), (uint32_t)ram.size(), flush), 0) << n;
    EXPECT_EQ(app_sram_autosave_check(&st, 131, ram.data(), (uint32_t)ram.size(), flush), 1);
    EXPECT_EQ(s_flushes, 1);
    EXPECT_EQ(st.dirty, 0);
    // A change in between restarts the wait; a failed write retries next frame.
    ram[6] = 1;
    app_sram_autosave_check(&st, 200, ram.data(), (uint32_t)ram.size(), flush);
    ram[7] = 1;
    // The second change moves the due frame from 230 to 250, so frame 249 must still return 0.
    app_sram_autosave_check(&st, 220, ram.data(), (uint32_t)ram.size(), flush);
    EXPECT_EQ(app_sram_autosave_check(&st, 249, ram.data(), (uint32_t)ram.size(), flush), 0);
    s_flush_ok = 0;
    // The return value says that a write was tried, not that it worked; dirty stays 1 until one
    // succeeds.
    EXPECT_EQ(app_sram_autosave_check(&st, 250, ram.data(), (uint32_t)ram.size(), flush), 1);
    EXPECT_EQ(st.dirty, 1);
    s_flush_ok = 1;
    EXPECT_EQ(app_sram_autosave_check(&st, 251, ram.data(), (uint32_t)ram.size(), flush), 1);
    EXPECT_EQ(st.dirty, 0);
    EXPECT_EQ(s_flushes, 3);
}

}  // namespace

#include "test_util.h"

namespace {

TEST(ImageHash, NewlyChosenImagesAreHashedWithoutAnIdentityCheck) {
    app_test::TempDir dir;
    app_test::write_text(dir.file("abc.bin"), "abc");
    // Room for 64 hex digits and the terminator.
    char hex[65];
    EXPECT_EQ(preloaded_verified_rom_changed(dir.file("abc.bin").c_str()), 1);
    app_image_hash(hex);
    EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    testing::internal::CaptureStderr();
    EXPECT_EQ(preloaded_verified_rom_changed(dir.file("none.bin").c_str()), 0);
    testing::internal::GetCapturedStderr();
    app_image_hash(hex);
    EXPECT_STREQ(hex, "");
    // Stores a hash again; otherwise the last check would pass on what the failed load left
    // behind.
    preloaded_verified_rom_changed(dir.file("abc.bin").c_str());
    EXPECT_EQ(preloaded_verified_rom_changed(""), 1);
    app_image_hash(hex);
    EXPECT_STREQ(hex, "");
}

}  // namespace

namespace {

TEST(LoadHold, FiresOnceAfterOnePointFiveSeconds) {
    // A reference to the live hold, so h.state follows each step and cancel below.
    const LoadHold &h = local_states_load_hold();
    local_states_cancel_hold();
    load_hold_begin(2, 3, 1000, 61);
    EXPECT_EQ(app_load_hold_step(2400, 1, 0), 0);  // 1.4 s: nothing
    EXPECT_EQ(app_load_hold_step(2499, 1, 0), 0);  // 1,499 ms is not more than 1,499
    EXPECT_EQ(app_load_hold_step(2600, 1, 0), 3);  // 1.6 s: slot 3
    EXPECT_EQ(app_load_hold_step(9000, 1, 0), 0);  // once, however long it is held
    EXPECT_EQ(h.state, 2);

    struct Case {
        int allowed, shift;
        uint64_t now;
    };
    // The last case steps at 900 for a hold begun at 1000; in unsigned arithmetic that difference
    // would wrap to a huge hold time and fire.
    const Case cancels[] = {
        {1, 1, 1200}, {0, 0, 1200}, {1, 0, 900}};  // Shift, not allowed, clock backwards
    for (const auto &c : cancels) {
        local_states_cancel_hold();
        load_hold_begin(2, 5, 1000, 61);
        EXPECT_EQ(app_load_hold_step(c.now, c.allowed, c.shift), 0);
        EXPECT_EQ(h.state, 0);
        EXPECT_EQ(local_states_load_key(), 0);
        // 4 s after the start, long enough to fire had the hold survived.
        EXPECT_EQ(app_load_hold_step(5000, 1, 0), 0);  // a cancelled hold never fires
    }
    // A pad hold ignores Shift.
    load_hold_begin(1, 4, 0, 0);
    EXPECT_EQ(app_load_hold_step(1600, 1, 1), 4);
    local_states_cancel_hold();
}

}  // namespace

#include <cstdio>
#include <string>

#include "app/app_present.h"
#include "state/host_stream.h"

namespace {

// Shutdown writes the capture streams out; a last write that fails is said,
// and one that works is not.
TEST(ShutdownCaptures, AFailedFinalWriteIsReported) {
    app_test::TempDir dir;
    app_test::write_text(dir.file("capture.raw"), "old");
    genesis_host_stream_force_inline(1);
    // Mode "rb" needs the file to exist already, and the handle cannot take the buffered bytes,
    // which makes the final write fail.
    std::FILE *read_only = std::fopen(dir.file("capture.raw").c_str(), "rb");
    ASSERT_NE(read_only, nullptr);
    genesis_host_stream *s = genesis_host_stream_open(read_only);
    genesis_host_stream_force_inline(0);
    ASSERT_NE(s, nullptr);
    genesis_host_stream_write(s, "samples", 7);  // still in the buffer
    testing::internal::CaptureStderr();
    app_write_out_captures();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[capture] final write failed\n");
    // The stream goes before the FILE it writes to, which the test closes itself.
    genesis_host_stream_destroy(s);
    std::fclose(read_only);

    std::FILE *writable = std::fopen(dir.file("capture2.raw").c_str(), "wb");
    ASSERT_NE(writable, nullptr);
    s = genesis_host_stream_open(writable);
    genesis_host_stream_write(s, "samples", 7);
    testing::internal::CaptureStderr();
    app_write_out_captures();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(genesis_host_stream_destroy(s), 1);
    std::fclose(writable);
}

}  // namespace
