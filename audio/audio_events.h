// Timestamped chip writes. Nothing is performed on a sound chip while a
// frame's lines run: every YM2612 and PSG write from either bus side is
// stamped with its master-clock time within the frame and queued here; the
// mixer replays the queue after the last line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/bus/gbus.h"             // g_snd_pcz
#include "runtime/schedule/guest_time.h"  // g_snd_frame, g_snd_line

// One queued write. port: 0 YM2612 address (part I), 1 data (part I),
// 2 address (part II), 3 data (part II), 4 PSG.
struct AudioEvent {
    uint32_t time;  // master clocks within the frame
    uint8_t port;
    uint8_t value;
    uint8_t zero[2];
};
static_assert(sizeof(AudioEvent) == 8);

constexpr uint32_t kAudioEventRingSize = 0x40000;  // one slot always stays free
constexpr uint32_t kAudioEventRingMask = kAudioEventRingSize - 1;
constexpr uint8_t kAudioPortPsg = 4;

extern "C" {
// Appends one event and stores time / 3420 into g_snd_line. A full ring
// drops the event and counts it.
void audio_event_push(uint32_t time, uint8_t port, uint8_t value);
// The same as audio_event_push(time, address_port, latch) then
// audio_event_push(time, address_port + 1, value): a data port write with
// the address latch it goes to.
void audio_event_push_pair(uint32_t time, uint8_t address_port, uint8_t latch, uint8_t value);
}

// Events currently queued.
uint32_t audio_event_queue_count();
// Events dropped because the ring was full, since start-up.
uint64_t audio_event_overflow_count();
// Empties the ring (a save-state file load does this).
void audio_event_queue_clear();

// Stored form of the queue ("evq" state section): u32 count, then the
// queued 8-byte entries from the oldest on. A null buffer asks for the size;
// a capacity below it gives 0.
size_t audio_event_queue_save(uint8_t *buffer, size_t capacity);
// Refills the ring from slot 0. Refuses (returns 0, ring unchanged) a count
// above 262,143, a port above 4 or a length that does not match the count.
int audio_event_queue_load(const uint8_t *buffer, size_t length);

// Mixer side: moves every queued event out in push order (returns the count)
// and re-queues an event moved into the next frame. requeue returns false
// when the ring is full.
uint32_t audio_event_drain(AudioEvent *out, uint32_t capacity);
bool audio_event_requeue(uint32_t time, uint8_t port, uint8_t value);
// The same move straight into the frame's list, each entry numbered by its
// place in push order. With pair_guard, an address write whose pair's next
// write is a data write takes that write's time (the mixer's pair guard).
// *psg_events receives the number of PSG events moved; psg_out, when not
// null, also receives a copy of each of them in push order.
struct MixerFrameEvent;
uint32_t audio_event_drain_frame(MixerFrameEvent *out, uint32_t capacity, bool pair_guard,
                                 uint32_t *psg_events, MixerFrameEvent *psg_out = nullptr);
void audio_event_count_overflow();
