/*
 * Keeps snapshots in a fixed slot array that is searched linearly by tick, each buffer belonging
 * to one slot or to the spare. Storing takes over a finished buffer, while capturing has a
 * callback fill the spare and then trades it for the chosen slot's buffer. Both routes pick their
 * slot through the same function, which prefers the tick's own slot, so a tick occurs at most
 * once. The ring's used count must match the slots marked used: it goes up when a free slot is
 * chosen, so the chooser's caller must then fill that slot.
 */
#include "state/snap_ring.h"

#include <cstdlib>

namespace {

constexpr uint32_t kDefaultDepth = 40;
constexpr uint32_t kMaxDepth = 512;

rbe_snap_slot *find(const rbe_snap_ring *r, uint32_t tick) {
    for (uint32_t i = 0; i < r->depth; ++i)
        if (r->slots[i].used && r->slots[i].tick == tick) return &r->slots[i];
    return nullptr;
}

// Zeroing the whole slot also clears its used mark, so an empty slot can't be found as tick 0. The
// ring's count is left for the caller to adjust.
void release(rbe_snap_slot &s) {
    std::free(s.data);
    s = {};
}

// The slot a new snapshot of tick goes to: the tick's own, a free one from
// the cursor on, or (when full) the oldest.
rbe_snap_slot *choose(rbe_snap_ring *r, uint32_t tick) {
    if (rbe_snap_slot *s = find(r, tick)) return s;
    if (r->depth == 0) return nullptr;
    if (r->used < r->depth) {
        for (uint32_t k = 0; k < r->depth; ++k) {
            // The search wraps: with depth 4, cursor 3, slot 3 taken and slot 0 free, it tries 3,
            // then 0, and leaves the cursor at 1.
            const uint32_t i = (r->cursor + k) % r->depth;
            if (!r->slots[i].used) {
                r->used++;
                r->cursor = (i + 1) % r->depth;
                return &r->slots[i];
            }
        }
        return nullptr;
    }
    // Age is the tick value, not the time of storing. In a full ring of ticks 10, 11 and 12, a new
    // tick 5 replaces 10. The used count stays, as one snapshot takes another's place.
    uint32_t oldest = 0;
    for (uint32_t i = 1; i < r->depth; ++i)
        if (r->slots[i].tick < r->slots[oldest].tick) oldest = i;
    r->cursor = (oldest + 1) % r->depth;
    return &r->slots[oldest];
}

}  // namespace

rbe_snap_ring *rbe_snap_ring_create(uint32_t depth) {
    if (depth == 0) depth = kDefaultDepth;
    if (depth > kMaxDepth) depth = kMaxDepth;
    // Zeroed memory is what makes the new ring start with no spare buffer, a zero count and the
    // cursor at slot 0.
    auto *r = static_cast<rbe_snap_ring *>(std::calloc(1, sizeof(rbe_snap_ring)));
    if (!r) return nullptr;
    r->slots = static_cast<rbe_snap_slot *>(std::calloc(depth, sizeof(rbe_snap_slot)));
    if (!r->slots) {
        std::free(r);
        return nullptr;
    }
    r->depth = depth;
    return r;
}

void rbe_snap_ring_clear(rbe_snap_ring *r) {
    if (!r) return;
    for (uint32_t i = 0; i < r->depth; ++i) release(r->slots[i]);
    release(r->spare);
    r->used = 0;
    r->cursor = 0;
}

void rbe_snap_ring_destroy(rbe_snap_ring *r) {
    if (!r) return;
    // The buffers must go first, since the slot array holds the pointers to them.
    rbe_snap_ring_clear(r);
    std::free(r->slots);
    std::free(r);
}

uint32_t rbe_snap_ring_depth(const rbe_snap_ring *r) { return r ? r->depth : 0; }
uint32_t rbe_snap_ring_count(const rbe_snap_ring *r) { return r ? r->used : 0; }
int rbe_snap_ring_has(const rbe_snap_ring *r, uint32_t tick) { return r && find(r, tick) ? 1 : 0; }

int rbe_snap_ring_store(rbe_snap_ring *r, uint32_t tick, uint8_t *data, size_t size) {
    if (!r || !data || size == 0) return 0;
    rbe_snap_slot *s = choose(r, tick);
    if (!s) {
        std::free(data);
        return 0;
    }
    // Frees the snapshot being replaced; in an unused slot this is null and harmless. The incoming
    // buffer must therefore not be one the ring already holds. Its capacity is recorded as its
    // size, the only length known here.
    std::free(s->data);
    *s = {1, tick, data, size, size};
    return 1;
}

// The returned pointer still belongs to the ring and is valid only until that slot is replaced,
// dropped or cleared.
const uint8_t *rbe_snap_ring_peek(const rbe_snap_ring *r, uint32_t tick, size_t *size) {
    const rbe_snap_slot *s = r ? find(r, tick) : nullptr;
    if (size) *size = s ? s->size : 0;
    return s ? s->data : nullptr;
}

int rbe_snap_ring_save(rbe_snap_ring *r, uint32_t tick, const rbe_snap_io *io) {
    if (!r || !io || !io->save) return 0;
    uint8_t *data = nullptr;
    size_t size = 0;
    // A callback that fails after setting the pointer still gives up the buffer, so it must leave
    // either null or malloc'ed memory there.
    if (!io->save(io->user, tick, &data, &size) || !data || size == 0) {
        std::free(data);
        return 0;
    }
    return rbe_snap_ring_store(r, tick, data, size);
}

int rbe_snap_ring_capture(rbe_snap_ring *r, uint32_t tick, RbeSnapFill fill, void *user) {
    if (!r || !fill) return 0;
    rbe_snap_slot &sp = r->spare;
    size_t capacity = sp.capacity, size = 0;
    // The callback gets the spare's own pointer so that it can swap in a larger buffer. Capacity
    // goes through a local because the field is uint64_t and the callback expects a size_t
    // pointer.
    const int ok = fill(user, tick, &sp.data, &capacity, &size);
    sp.capacity = capacity;
    // A failed fill leaves the stored snapshots untouched, and the spare keeps its buffer for the
    // next attempt.
    if (!ok || !sp.data || size == 0 || size > sp.capacity) {
        sp.size = 0;
        if (!sp.data) sp.capacity = 0;
        return 0;
    }
    // Choosing waits until the fill has succeeded, because it may count a slot or pick a snapshot
    // to replace.
    rbe_snap_slot *s = choose(r, tick);
    if (!s) {
        sp.size = 0;
        return 0;
    }
    rbe_snap_slot old = *s;
    *s = {1, tick, sp.data, size, sp.capacity};
    // The replaced buffer becomes the spare with its capacity intact, say 4096 bytes, and size 0.
    // A slot that was free yields a null spare, so the next callback has to allocate.
    sp = {0, 0, old.data, 0, old.data ? old.capacity : 0};
    return 1;
}

int rbe_snap_ring_load(const rbe_snap_ring *r, uint32_t tick, const rbe_snap_io *io) {
    if (!r || !io || !io->load) return 0;
    const rbe_snap_slot *s = find(r, tick);
    if (!s || !s->data || s->size == 0) return 0;
    return io->load(io->user, tick, s->data, s->size);
}

int rbe_snap_ring_drop_tick(rbe_snap_ring *r, uint32_t tick) {
    rbe_snap_slot *s = r ? find(r, tick) : nullptr;
    if (!s) return 0;
    release(*s);
    if (r->used) r->used--;
    return 1;
}

// Only strictly later ticks go: with 5, 7 and 9 stored, tick 7 drops 9 and returns 1.
uint32_t rbe_snap_ring_drop_after(rbe_snap_ring *r, uint32_t tick) {
    if (!r) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < r->depth; ++i) {
        if (!r->slots[i].used || r->slots[i].tick <= tick) continue;
        release(r->slots[i]);
        if (r->used) r->used--;
        n++;
    }
    return n;
}

// 0 means either an empty ring or a stored tick 0; the count tells them apart.
uint32_t rbe_snap_ring_oldest_tick(const rbe_snap_ring *r) {
    if (!r) return 0;
    bool any = false;
    uint32_t t = 0;
    for (uint32_t i = 0; i < r->depth; ++i)
        if (r->slots[i].used && (!any || r->slots[i].tick < t)) t = r->slots[i].tick, any = true;
    return t;
}

uint32_t rbe_snap_ring_newest_tick(const rbe_snap_ring *r) {
    if (!r) return 0;
    uint32_t t = 0;
    for (uint32_t i = 0; i < r->depth; ++i)
        if (r->slots[i].used && r->slots[i].tick > t) t = r->slots[i].tick;
    return t;
}
