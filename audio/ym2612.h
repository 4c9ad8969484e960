// The YM2612 path: the one canonical FM chip of the process, its rendering
// at one sample per 1008 master clocks (DAC crossover offsets, the DAC on
// channel 6, scaling and a fixed first-order low-pass), the filtered and raw
// sample rings the mixer reads, the masked stream carried in states, and the
// FM block of save-state files.
//
// Main thread only. The chip's timers and status are the bus's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/ym2612_core.h"

struct AudioFmOps;
struct MixerFrameEvent;

constexpr uint32_t kYm2612ClocksPerSample = 1008;  // console master clocks
constexpr uint32_t kYm2612RingFrames = 8192;
constexpr uint32_t kYm2612AllChannels = 127;       // mask: FM 1-6 and the DAC
constexpr uint32_t kYm2612MaxChipState = 1048576;  // largest chip image a load accepts
constexpr uint32_t kYm2612M68kClock = 7670453;

// Creates the chip on first use, then resets it and the render state (rings,
// remainder, both filter histories); the channel mask is kept.
void ym2612_init();

// The canonical chip (created and reset on first use).
ymfm::ym2612 &ym2612_chip();

// Port 0-3 write to the chip (address/data of parts I and II). A write of
// the DAC's value lets waiting samples wait on; any other data write
// renders them first.
void ym2612_write(uint8_t port, uint8_t value);

// Adds master clocks to the remainder; above 1007 renders remainder / 1008
// samples and keeps remainder % 1008. The samples may wait to be rendered
// until a write needs the chip or something reads the rings or the state
// (every function here that does renders them first).
void ym2612_advance(uint32_t master_clocks);
// A frame's time-ordered events replayed: for each event of ports 0-3, the
// clocks from the last event's time (from 0 for the first) advanced when
// its time is later, then the write; then the clocks to end_time when it is
// later than the last event's. The same as those calls one by one.
void ym2612_apply_events(const MixerFrameEvent *events, uint32_t count, uint32_t end_time);
// Renders the samples waiting.
void ym2612_flush();
uint32_t ym2612_master_accum();

// Renders n samples into the rings (cut to the room left; none when full).
void emit_samples(uint32_t n);

// Copies up to n frames of the filtered and raw rings (either may be null;
// nothing happens when both are or n is 0) and consumes them; returns the
// number copied.
uint32_t ym2612_render_pair(int16_t *filtered_dst, int16_t *raw_dst, uint32_t n);
// Frames rendered and not yet consumed.
uint32_t ym2612_available();

// 68000 clock / (6 x 24).
double ym2612_sample_rate();

// FM block of a save-state file; 1 on success, 0 on failure. A refused load
// leaves the live state untouched (only the stream position moves).
int ym2612_save_state(std::FILE *file);
int ym2612_load_state(std::FILE *file);

// The "fm" rollback section: chip image, remainder, filter states, mask
// record and the waiting frames of the four rings. save: size needed with a
// null dst, 0 when capacity is short, else bytes written. load: 1 accepted,
// 0 refused with nothing changed.
size_t ym2612_section_save(void *dst, size_t capacity);
int ym2612_section_load(const void *src, size_t length);

// The bytes the whole-machine fingerprint takes from the FM path: the chip
// image, the remainder and both filter states.
void ym2612_fingerprint_bytes(std::vector<uint8_t> &out);

// The path as the mixer's table of operations.
const AudioFmOps *ym2612_fm_ops();

// Channel-mask record (mask and masked filter state) as saved.
uint32_t ym2612_channel_mask();

// Renders up to n samples (at most ymfm::ym2612::MAX_RUN; returns how
// many) and forms each sample's channel sums with the YM2612 DAC crossover
// offsets: each channel side v (4-operator output >> 5, clipped; 0 for an
// inactive channel) adds v + 4 when v >= 0 and v - 3 below; with the DAC
// enabled channel 6 is replaced by the DAC value on the sides whose pan bit
// is set (+ 4 on the others). masked (may be null) receives the same sums
// except that a channel (bit n of mask) or the DAC (bit 6) missing from
// mask adds + 4 on both sides.
// dac_values (may be null: the chip's DAC value throughout) gives the DAC
// value of each sample.
uint32_t ym2612_run_sums(ymfm::ym2612 &chip, uint32_t n, uint32_t mask, int32_t (*canon)[2],
                         int32_t (*masked)[2], const int16_t *dac_values = nullptr);
