// The snapshot ring: slot choice, the spare-buffer swap, drops and clamps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "state/snap_ring.h"

namespace {

// Fill callback: writes the tick into a buffer of 16 bytes (grown once).
int fill16(void *user, uint32_t tick, uint8_t **data, size_t *capacity, size_t *size) {
    // A non-null user points to an int that becomes the return value, with size set to 0 and no
    // data written. This lets one callback play both a failed fill and a fill that succeeds with
    // zero bytes.
    if (user) {
        *size = 0;
        return *static_cast<int *>(user);
    }
    // A buffer that already holds 16 bytes keeps its address, which the pointer comparison in the
    // swap test relies on.
    if (*capacity < 16) {
        *data = static_cast<uint8_t *>(std::realloc(*data, 16));
        *capacity = 16;
    }
    std::memcpy(*data, &tick, 4);
    *size = 16;
    return 1;
}

// Ties the ring to the scope, so it is destroyed even when a failed ASSERT returns early from a
// test.
struct Ring {
    rbe_snap_ring *r;
    explicit Ring(uint32_t depth) : r(rbe_snap_ring_create(depth)) {}
    ~Ring() { rbe_snap_ring_destroy(r); }
};

TEST(SnapRing, DepthIsClamped) {
    struct {
        // Asking for 0 selects the default depth of 40, while 1000 is cut to the maximum of 512.
        uint32_t asked, got;
    } rows[] = {{0, 40}, {1, 1}, {512, 512}, {1000, 512}};
    for (auto row : rows) {
        Ring ring(row.asked);
        EXPECT_EQ(rbe_snap_ring_depth(ring.r), row.got) << row.asked;
    }
}

TEST(SnapRing, CaptureReplacesTheSameTickAndTheOldestWhenFull) {
    Ring ring(3);
    for (uint32_t t = 5; t <= 7; ++t) {
        ASSERT_EQ(rbe_snap_ring_capture(ring.r, t, fill16, nullptr), 1);
    }
    // Ticks 5, 6 and 7 now fill slots 0, 1 and 2. Capturing 6 again must reuse its slot without
    // moving the cursor or changing the count.
    const uint32_t cursor = ring.r->cursor;
    ASSERT_EQ(rbe_snap_ring_capture(ring.r, 6, fill16, nullptr), 1);
    EXPECT_EQ(rbe_snap_ring_count(ring.r), 3u);
    EXPECT_EQ(ring.r->cursor, cursor);
    // No slot is free, so tick 8 evicts the oldest, tick 5 in slot 0, and the cursor moves to 1.
    ASSERT_EQ(rbe_snap_ring_capture(ring.r, 8, fill16, nullptr), 1);
    EXPECT_FALSE(rbe_snap_ring_has(ring.r, 5));
    EXPECT_TRUE(rbe_snap_ring_has(ring.r, 8));
    EXPECT_EQ(ring.r->cursor, 1u) << "the search resumes after tick 5's slot";
    EXPECT_EQ(rbe_snap_ring_oldest_tick(ring.r), 6u);
    EXPECT_EQ(rbe_snap_ring_newest_tick(ring.r), 8u);
    size_t size;
    const uint8_t *p = rbe_snap_ring_peek(ring.r, 8, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 16u);
    uint32_t tick;
    std::memcpy(&tick, p, 4);
    EXPECT_EQ(tick, 8u);
    // Full with a grown spare: the next capture swaps buffers, nothing else.
    uint8_t *spare = ring.r->spare.data;
    ASSERT_NE(spare, nullptr);
    ASSERT_EQ(rbe_snap_ring_capture(ring.r, 9, fill16, nullptr), 1);
    EXPECT_EQ(rbe_snap_ring_peek(ring.r, 9, nullptr), spare);
}

TEST(SnapRing, FreeSlotSearchStartsAtTheCursor) {
    struct {
        uint32_t cursor, slot;
    } rows[] = {{1, 2}, {3, 0}};
    for (auto row : rows) {
        Ring ring(4);
        for (uint32_t t = 1; t <= 4; ++t) rbe_snap_ring_capture(ring.r, t, fill16, nullptr);
        rbe_snap_ring_drop_tick(ring.r, 1);  // slot 0
        rbe_snap_ring_drop_tick(ring.r, 3);  // slot 2
        ring.r->cursor = row.cursor;
        ASSERT_EQ(rbe_snap_ring_capture(ring.r, 10, fill16, nullptr), 1);
        EXPECT_EQ(ring.r->slots[row.slot].tick, 10u) << row.cursor;
    }
}

TEST(SnapRing, FailedCapturesStoreNothing) {
    Ring ring(4);
    int fails = 0, zero_bytes = 1;
    EXPECT_EQ(rbe_snap_ring_capture(ring.r, 1, fill16, &fails), 0);
    EXPECT_EQ(rbe_snap_ring_capture(ring.r, 1, fill16, &zero_bytes), 0);
    EXPECT_EQ(rbe_snap_ring_capture(ring.r, 1, nullptr, nullptr), 0);
    EXPECT_EQ(rbe_snap_ring_capture(nullptr, 1, fill16, nullptr), 0);
    EXPECT_EQ(rbe_snap_ring_count(ring.r), 0u);
    // Starts nonzero so the check below proves that a miss writes 0 to size.
    size_t size = 7;
    EXPECT_EQ(rbe_snap_ring_peek(ring.r, 1, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(SnapRing, DropsStoreAndClear) {
    Ring ring(8);
    for (uint32_t t = 0; t < 5; ++t) rbe_snap_ring_capture(ring.r, t, fill16, nullptr);
    // The bound is exclusive: ticks 1 to 4 go and tick 0 stays.
    EXPECT_EQ(rbe_snap_ring_drop_after(ring.r, 0), 4u);
    EXPECT_EQ(rbe_snap_ring_count(ring.r), 1u);
    EXPECT_TRUE(rbe_snap_ring_has(ring.r, 0));
    auto *buf = static_cast<uint8_t *>(std::malloc(3));
    EXPECT_EQ(rbe_snap_ring_store(ring.r, 9, buf, 3), 1);
    // The rejected null store leaves the earlier entry intact, as the load below still sees 3
    // bytes.
    EXPECT_EQ(rbe_snap_ring_store(ring.r, 9, nullptr, 3), 0);
    // Returns 7 only for the expected tick and size, so the result of the load shows that both
    // arguments and the return value pass through.
    rbe_snap_io io{nullptr, nullptr, [](void *, uint32_t tick, const uint8_t *, size_t size) {
                       return tick == 9 && size == 3 ? 7 : 0;
                   }};
    EXPECT_EQ(rbe_snap_ring_load(ring.r, 9, &io), 7);
    EXPECT_EQ(rbe_snap_ring_load(ring.r, 8, &io), 0);
    EXPECT_EQ(rbe_snap_ring_drop_tick(ring.r, 9), 1);
    EXPECT_EQ(rbe_snap_ring_drop_tick(ring.r, 9), 0);
    rbe_snap_ring_clear(ring.r);
    EXPECT_EQ(rbe_snap_ring_count(ring.r), 0u);
    EXPECT_EQ(rbe_snap_ring_depth(ring.r), 8u);
    // Clearing also gives up the spare buffer, while the depth stays at 8.
    EXPECT_EQ(ring.r->spare.data, nullptr);
    EXPECT_EQ(rbe_snap_ring_oldest_tick(nullptr), 0u);
}

}  // namespace
