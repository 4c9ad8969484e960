// A bounded set of opaque snapshots, each under an unsigned tick. Once the
// ring has filled, a capture neither allocates nor copies: the buffer that
// receives the new snapshot is a spare swapped with the slot it replaces.
// Every operation takes a null ring and then does nothing and returns 0.
// One thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct rbe_snap_slot {
    uint32_t used;
    uint32_t tick;
    uint8_t *data;
    uint64_t size;
    uint64_t capacity;
};

struct rbe_snap_ring {
    rbe_snap_slot *slots;
    uint32_t depth;
    uint32_t used;
    uint32_t cursor;
    rbe_snap_slot spare;
};

struct rbe_snap_io {
    void *user;
    // Hands over a malloc'ed buffer and its size; nonzero on success.
    int (*save)(void *user, uint32_t tick, uint8_t **data, size_t *size);
    int (*load)(void *user, uint32_t tick, const uint8_t *data, size_t size);
};

// Fills the spare (may replace it with another malloc'ed buffer, updating
// both slots); nonzero on success with the snapshot's size in *size.
typedef int (*RbeSnapFill)(void *user, uint32_t tick, uint8_t **data, size_t *capacity,
                           size_t *size);

// depth 0 gives 40 slots, more than 512 gives 512; null without memory.
rbe_snap_ring *rbe_snap_ring_create(uint32_t depth);
void rbe_snap_ring_destroy(rbe_snap_ring *ring);
// Frees every snapshot and the spare; the depth stays.
void rbe_snap_ring_clear(rbe_snap_ring *ring);
uint32_t rbe_snap_ring_depth(const rbe_snap_ring *ring);
uint32_t rbe_snap_ring_count(const rbe_snap_ring *ring);
int rbe_snap_ring_has(const rbe_snap_ring *ring, uint32_t tick);
// Takes ownership of a malloc'ed buffer (also when it returns 0 with a ring
// of no slots); 0 and the caller keeps it for null data or size 0.
int rbe_snap_ring_store(rbe_snap_ring *ring, uint32_t tick, uint8_t *data, size_t size);
const uint8_t *rbe_snap_ring_peek(const rbe_snap_ring *ring, uint32_t tick, size_t *size);
int rbe_snap_ring_save(rbe_snap_ring *ring, uint32_t tick, const rbe_snap_io *io);
int rbe_snap_ring_capture(rbe_snap_ring *ring, uint32_t tick, RbeSnapFill fill, void *user);
int rbe_snap_ring_load(const rbe_snap_ring *ring, uint32_t tick, const rbe_snap_io *io);
int rbe_snap_ring_drop_tick(rbe_snap_ring *ring, uint32_t tick);
uint32_t rbe_snap_ring_drop_after(rbe_snap_ring *ring, uint32_t tick);
uint32_t rbe_snap_ring_oldest_tick(const rbe_snap_ring *ring);
uint32_t rbe_snap_ring_newest_tick(const rbe_snap_ring *ring);
