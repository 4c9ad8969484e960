#include "audio/audio_events.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/audio_internal.h"
#include "audio/audio_mixer.h"
#include "base/byte_order.h"
#include "base/file_open.h"

// An entry and the frame list's first eight bytes are one little-endian
// word: time, port, value, two zeros.
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(AudioEvent, port) == 4 && offsetof(AudioEvent, value) == 5);
static_assert(offsetof(MixerFrameEvent, port) == 4 && offsetof(MixerFrameEvent, value) == 5 &&
              offsetof(MixerFrameEvent, seq) == 8);

static AudioEvent s_ring[kAudioEventRingSize];
static size_t s_head = 0;
static size_t s_tail = 0;
static uint64_t s_overflow_count = 0;

static bool s_writedump_checked = false;
static FILE *s_writedump = nullptr;
// Set once the dump was looked for and is off: the push then only queues.
static bool s_push_plain = false;

static void open_writedump() {
    s_writedump_checked = true;
    const char *path = std::getenv("GENESIS_AUDIO_WRITEDUMP");
    if (!path || !*path) return;
    std::string why;
    s_writedump = base_fopen_regular(path, "w", &why);
    if (!s_writedump)
        std::fprintf(stderr, "[audio-queue] cannot open GENESIS_AUDIO_WRITEDUMP file %s: %s\n",
                     path, why.c_str());
}

// A slot's two spare bytes are zero from the start, and every store into
// the ring (here, the pair's whole words, a load) leaves them so: a push
// writes only the time, the port and the value.
static inline bool ring_put(uint32_t time, uint8_t port, uint8_t value) {
    const size_t head = s_head;
    const size_t next = (head + 1) & kAudioEventRingMask;
    if (next == s_tail) return false;
    AudioEvent &e = s_ring[head];
    e.time = time;
    e.port = port;
    e.value = value;
    s_head = next;
    return true;
}

namespace {

// The write dump's line and the overflow report, out of line: the common
// push then saves no registers.
__attribute__((noinline)) void dump_write(uint32_t time, uint8_t port, uint8_t value) {
    unsigned long f = (unsigned long)g_snd_frame;
    if (port == kAudioPortPsg)
        std::fprintf(s_writedump, "f=%lu sl=%u PSG $%02X mc=%lu wf=%lu pcz=$%04X\n", f, time / 3420,
                     value, (unsigned long)time, f, g_snd_pcz);
    else
        std::fprintf(s_writedump, "f=%lu sl=%u FM  p%u $%02X mc=%lu wf=%lu pcz=$%04X\n", f,
                     time / 3420, port, value, (unsigned long)time, f, g_snd_pcz);
}

__attribute__((noinline)) void count_overflow() {
    ++s_overflow_count;
    if (s_overflow_count <= 9)
        std::fprintf(stderr, "[audio-queue] OVERFLOW cap=%d head=%zu tail=%zu\n",
                     int(kAudioEventRingSize), s_head, s_tail);
}

// The push with the dump looked for or written.
__attribute__((noinline)) void push_dumped(uint32_t time, uint8_t port, uint8_t value) {
    if (!s_writedump_checked) open_writedump();
    s_push_plain = !s_writedump;
    if (s_writedump) dump_write(time, port, value);
    if (!ring_put(time, port, value)) count_overflow();
}

}  // namespace

extern "C" void audio_event_push(uint32_t time, uint8_t port, uint8_t value) {
    g_snd_line = time / 3420;
    if (!s_push_plain) [[unlikely]]
        return push_dumped(time, port, value);
    if (!ring_put(time, port, value)) [[unlikely]]
        count_overflow();
}

namespace {

// The pair as two pushes: with the dump looked for or written, or a ring
// with room for fewer than two (it then takes the first event and drops
// the second, or drops both).
__attribute__((noinline)) void push_pair_apart(uint32_t time, uint8_t address_port, uint8_t latch,
                                               uint8_t value) {
    audio_event_push(time, address_port, latch);
    audio_event_push(time, uint8_t(address_port + 1), value);
}

}  // namespace

extern "C" void audio_event_push_pair(uint32_t time, uint8_t address_port, uint8_t latch,
                                      uint8_t value) {
    const size_t head = s_head;
    const size_t next = (head + 1) & kAudioEventRingMask;
    const size_t after = (head + 2) & kAudioEventRingMask;
    const size_t tail = s_tail;
    if (!s_push_plain || next == tail || after == tail) [[unlikely]]
        return push_pair_apart(time, address_port, latch, value);
    g_snd_line = time / 3420;
    // Both slots as whole words.
    const uint64_t stamp = time;
    const uint64_t first = stamp | uint64_t(address_port) << 32 | uint64_t(latch) << 40;
    const uint64_t second = stamp | uint64_t(address_port + 1) << 32 | uint64_t(value) << 40;
    std::memcpy(&s_ring[head], &first, sizeof first);
    std::memcpy(&s_ring[next], &second, sizeof second);
    s_head = after;
}

uint32_t audio_event_queue_count() { return uint32_t((s_head - s_tail) & kAudioEventRingMask); }

uint64_t audio_event_overflow_count() { return s_overflow_count; }

void audio_event_queue_clear() { s_head = s_tail = 0; }

size_t audio_event_queue_save(uint8_t *buffer, size_t capacity) {
    uint32_t n = audio_event_queue_count();
    size_t size = 4 + size_t(n) * 8;
    if (!buffer) return size;
    if (capacity < size) return 0;
    le::put32(buffer, n);
    uint8_t *p = buffer + 4;
    for (uint32_t i = 0; i < n; ++i, p += 8) {
        const AudioEvent &e = s_ring[(s_tail + i) & kAudioEventRingMask];
        le::put32(p, e.time);
        p[4] = e.port;
        p[5] = e.value;
        p[6] = p[7] = 0;
    }
    return size;
}

int audio_event_queue_load(const uint8_t *buffer, size_t length) {
    if (!buffer || length < 4) return 0;
    uint32_t n = le::get32(buffer);
    if (n > kAudioEventRingSize - 1 || length != 4 + size_t(n) * 8) return 0;
    for (uint32_t i = 0; i < n; ++i)
        if (buffer[4 + 8 * size_t(i) + 4] > kAudioPortPsg) return 0;
    const uint8_t *p = buffer + 4;
    for (uint32_t i = 0; i < n; ++i, p += 8) {
        s_ring[i].time = le::get32(p);
        s_ring[i].port = p[4];
        s_ring[i].value = p[5];
        s_ring[i].zero[0] = s_ring[i].zero[1] = 0;
    }
    s_tail = 0;
    s_head = n;
    return 1;
}

uint32_t audio_event_drain(AudioEvent *out, uint32_t capacity) {
    uint32_t n = 0;
    while (s_tail != s_head && n < capacity) {
        out[n++] = s_ring[s_tail];
        s_tail = (s_tail + 1) & kAudioEventRingMask;
    }
    return n;
}

uint32_t audio_event_drain_frame(MixerFrameEvent *out, uint32_t capacity, bool pair_guard,
                                 uint32_t *psg_events, MixerFrameEvent *psg_out) {
    // The ring's occupied slots as one or two spans.
    const size_t tail = s_tail, head = s_head;
    const size_t queued = (head - tail) & kAudioEventRingMask;
    const uint32_t n = uint32_t(queued < capacity ? queued : capacity);
    const uint32_t first = uint32_t(std::min<size_t>(n, kAudioEventRingSize - tail));
    // where[pair]: the time of the pair's address write with no write of
    // the pair after it yet, or a spare word when there is none (or the
    // guard is off): a data write stores its time there. The PSG's port
    // counts as an address port of a third pair that is never read.
    uint32_t spare = 0;
    uint32_t *where[3] = {&spare, &spare, &spare};
    uint32_t psg = 0;
    auto move = [&](const AudioEvent &e, uint32_t i) {
        // The port read apart from the word: one load rather than taking
        // it out of the word.
        const uint32_t port = e.port;
        uint64_t word;
        std::memcpy(&word, &e, sizeof word);
        MixerFrameEvent &o = out[i];
        std::memcpy(&o, &word, sizeof word);
        o.seq = i;
        if (port > 3) [[unlikely]] {
            if (psg_out) psg_out[psg] = o;
            ++psg;
        }
        const uint32_t pair = port >> 1;
        if (port & 1) {
            *where[pair] = uint32_t(word);
            where[pair] = &spare;
        } else {
            where[pair] = pair_guard ? &o.time : &spare;
        }
    };
    for (uint32_t i = 0; i < first; ++i) move(s_ring[tail + i], i);
    for (uint32_t i = first; i < n; ++i) move(s_ring[i - first], i);
    s_tail = (tail + n) & kAudioEventRingMask;
    // An emptied ring starts again at its first slot: the next frame's
    // events then land in memory the caches still hold, rather than in the
    // next of the ring's 2 MiB.
    if (s_tail == s_head) s_head = s_tail = 0;
    if (psg_events) *psg_events = psg;
    return n;
}

bool audio_event_requeue(uint32_t time, uint8_t port, uint8_t value) {
    return ring_put(time, port, value);
}

void audio_event_count_overflow() { ++s_overflow_count; }

void audio_event_debug_reload() {
    if (s_writedump) std::fclose(s_writedump);
    s_writedump = nullptr;
    s_writedump_checked = false;
    s_push_plain = false;
}
