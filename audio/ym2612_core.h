// YM2612 (OPN2) FM synthesis core.
//
// One object is one chip: six 4-operator channels, the LFO, the envelope
// counters, the DAC register and the write latches. Every piece of mutable
// state lives in the object, so any number of chips can run side by side
// (the canonical voice and its shadow do).
//
// The chip is driven one engine clock (one output sample, 144 master clocks
// of the FM chip) at a time; after a clock each channel's 4-operator output
// can be read. generate() does the same for a run of samples at once and is
// what the sound path uses: between register writes it renders each channel
// on its own through the run, in steps that skip what cannot change. Timers
// and the status byte are not modelled here: the bus keeps them (nothing
// reaches the host interface for them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ymfm {

enum access_class : uint32_t {
    ACCESS_IO = 0,
    ACCESS_ADPCM_A,
    ACCESS_ADPCM_B,
    ACCESS_PCM,
    ACCESS_CLASSES
};

// Host side of a chip: timers, busy flag, interrupts and external memory.
// The default operations do nothing: no timer callbacks, no interrupts,
// never busy, external reads give 0.
class ymfm_interface {
public:
    virtual ~ymfm_interface() = default;
    virtual void ymfm_sync_mode_write(uint8_t /*data*/) {}
    virtual void ymfm_sync_check_interrupts() {}
    virtual void ymfm_set_timer(uint32_t /*tnum*/, int32_t /*duration_in_clocks*/) {}
    virtual void ymfm_set_busy_end(uint32_t /*clocks*/) {}
    virtual bool ymfm_is_busy() { return false; }
    virtual void ymfm_update_irq(bool /*asserted*/) {}
    virtual uint8_t ymfm_external_read(access_class /*type*/, uint32_t /*address*/) { return 0; }
    virtual void ymfm_external_write(access_class /*type*/, uint32_t /*address*/,
                                     uint8_t /*data*/) {}
};

class ym2612 {
public:
    static constexpr uint32_t CHANNELS = 6;
    static constexpr uint32_t ALL_CHANNELS = (1u << CHANNELS) - 1;
    static constexpr uint32_t CLOCK_PRESCALE = 6;  // input clocks per FM cycle
    static constexpr uint32_t CYCLES_PER_SAMPLE = 24;
    // Most samples one generate() call renders.
    static constexpr uint32_t MAX_RUN = 64;

    // generate()'s output: per channel, per sample, the channel's output
    // before its panning (pan_bits() says which sides hear it).
    using RunOutput = int16_t[CHANNELS][MAX_RUN];

    explicit ym2612(ymfm_interface &intf);

    // Output samples per second for a given input clock.
    static uint32_t sample_rate(uint32_t input_clock) {
        return input_clock / (CLOCK_PRESCALE * CYCLES_PER_SAMPLE);
    }

    // All registers 0, panning of every channel C0h, envelopes silent,
    // latches and DAC cleared.
    void reset();

    // Port 0/2: address of part I/II; port 1/3: data for part I/II.
    void write(uint32_t port, uint8_t data) {
        port &= 3;
        if ((port & 1) == 0) {
            m_addr[port >> 1] = data;
            return;
        }
        if (port == 1 && m_addr[0] == 0x2A) {  // the DAC's value, the busiest register
            m_regs[0x2A] = data;
            m_dac = uint16_t((m_dac & 1) | (uint32_t(data ^ 0x80) << 1));
            return;
        }
        write_data(port >> 1, data);
    }

    // What write(1, data) does with part I's address on the DAC's value
    // (2Ah); returns whether the value changed (its eight upper bits, the
    // register holding nine).
    bool write_dac(uint8_t data) {
        m_regs[0x2A] = data;
        if (((m_dac >> 1) ^ 0x80) == data) return false;
        m_dac = uint16_t((m_dac & 1) | (uint32_t(data ^ 0x80) << 1));
        return true;
    }

    // One engine clock for the channels in chanmask (normally all).
    void clock(uint32_t chanmask = ALL_CHANNELS);

    // Bit n set: channel n (0-based) had a sounding operator at the last clock.
    uint32_t active_channels() const { return m_active; }
    bool channel_active(uint32_t ch) const { return (m_active >> ch) & 1; }

    // Channel ch's 4-operator output: the sum of its carriers, each shifted
    // right by rshift (the 9-bit accumulator of the chip), clipped to
    // -(clipmax + 1)..clipmax, added to out[0] (left) and out[1] (right) for
    // each side whose pan bit is set. Also latches operator 1's output for
    // the feedback of the next clock.
    void output_4op(uint32_t ch, int32_t out[2], uint32_t rshift, int32_t clipmax);

    // n samples (1..MAX_RUN) at once: exactly what n rounds of clock() and,
    // for each active channel in out_mask, output_4op(ch, ..., 5, 256) give.
    // Channel ch's outputs (0 while inactive) go to out[ch][0..n-1] when bit
    // ch of the result is set; a channel whose bit is clear produced nothing
    // but zeros and its row is left untouched. output_4op's sides are the
    // output where the channel's pan bit is set and 0 elsewhere.
    uint32_t generate(uint32_t n, uint32_t out_mask, RunOutput &out);

    // Channel ch's panning: bit 1 left, bit 0 right.
    uint32_t pan_bits(uint32_t ch) const { return m_regs[(ch / 3) << 8 | (0xB4 + ch % 3)] >> 6; }

    // The 9-bit DAC register as a signed value (-256..255) and its enable.
    int32_t dac_value() const { return int32_t(uint32_t(m_dac) << 23) >> 23; }
    bool dac_enabled() const { return m_dac_enable != 0; }

    // The address latched for part I (0) or II (1).
    uint8_t latch(uint32_t part) const { return m_addr[part & 1]; }

    // Raw register byte; addr bit 8 selects part II.
    uint8_t reg(uint32_t addr) const { return m_regs[addr & 0x1ff]; }

    // Complete state: registers, latches, DAC, LFO, envelope counter and the
    // per-operator and per-channel running state. save_state appends
    // state_size() bytes (save_state_to stores them at out); restore_state
    // accepts exactly that many and changes nothing when the length or a
    // field is out of range.
    static size_t state_size();
    void save_state(std::vector<uint8_t> &out) const;
    void save_state_to(uint8_t *out) const;
    bool restore_state(const uint8_t *data, size_t length);

    ymfm_interface &intf() { return m_intf; }

private:
    enum : uint8_t { EG_ATTACK = 0, EG_DECAY, EG_SUSTAIN, EG_RELEASE };

    struct Operator {
        uint32_t phase;    // 20-bit phase accumulator
        uint16_t att;      // 10-bit envelope attenuation
        uint8_t state;     // EG_*
        uint8_t ssg_inv;   // SSG-EG output inverted
        uint8_t key;       // key state the envelope follows
        uint8_t key_live;  // key state written through 28h
    };

    struct Channel {
        int16_t fb[2];  // operator 1 outputs of the two previous clocks
        int16_t fb_in;  // operator 1 output of the last output_4op
    };

    // Parameters derived from the registers, rebuilt before the next clock
    // (or output) after a write to the channel's registers (never saved).
    struct OperatorCache {
        uint32_t step;     // phase step without vibrato
        uint32_t pm_step;  // phase step at the channel's vibrato position pm_key
        uint16_t block_fnum;
        uint16_t sl;  // sustain level as attenuation
        uint16_t tl;  // total level as attenuation
        uint8_t keycode;
        uint8_t dt, mul;
        uint8_t rate[4];  // effective rate per envelope state
        uint8_t ssg;      // SSG-EG enable (bit 3) and mode
        uint8_t am;       // LFO AM applies
    };
    struct ChannelCache {
        uint8_t alg, fb, am_shift, pan, pms;
        uint16_t pm_key;  // (pms << 5 | PM position) + 1 of pm_step; 0 = none yet
    };

    // What a clock of the channel does when nothing in its envelopes and
    // nothing of the LFO moves, worked out again whenever something did
    // (never saved; rebuilt after a write, a key change or a restore).
    struct Voice {
        uint32_t step[4];  // phase step in force, in units of 2^-12; 0 while frozen
        uint16_t att4[4];  // output attenuation x 4 (ATT4_SILENT past the threshold)
        uint8_t frozen;    // bit n: operator n released past the quiet threshold
        uint8_t am;        // LFO AM attenuation in force
        int8_t need;       // envelope ticks with a due value up to this do something
        uint8_t every;     // some operator's envelope acts at every clock
        uint8_t lfo;       // LFO steps change the channel's vibrato or AM
    };
    static constexpr uint16_t ATT4_SILENT = 0x1000;

    // One clock's share of the chip-wide counters.
    struct Tick {
        uint8_t eg_due;  // rates r with r / 4 >= eg_due step; 16: no envelope clock
        uint16_t eg_counter;
        uint8_t lfo_am, lfo_pm;
    };

    void write_data(uint32_t part, uint8_t data);
    void write_reg(uint32_t addr, uint8_t data);
    uint32_t op_reg(uint32_t ch, uint32_t op, uint32_t base) const;
    uint32_t op_block_fnum(uint32_t ch, uint32_t op) const;
    void refresh_cache();
    void refresh_channel(uint32_t ch);
    void key_transition(Operator &o, const OperatorCache &p);
    void clock_ssg(Operator &o, const OperatorCache &p);
    bool step_envelope(Operator &o, const OperatorCache &p, uint32_t rate, uint32_t eg_counter);

    Tick tick_counters();
    bool lfo_on() const { return (m_regs[0x22] & 8) != 0; }
    bool update_status(uint32_t ch);
    void update_att4(uint32_t ch);
    void update_steps(uint32_t ch, uint32_t pm);
    bool apply_lfo(uint32_t ch, const Tick &t);
    void clock_channel(uint32_t ch, const Tick &t);

    // The chip-wide counters through a run: each sample's envelope count and
    // LFO position, and where they do something.
    struct RunCounters {
        uint32_t n;
        bool lfo_on;
        uint64_t tick_le[12];  // bit i: an envelope tick with a due value up to the index
        uint64_t lfo_moves;    // bit i: the LFO position moves
        uint32_t eg_base;      // envelope count before the run
        uint32_t eg_first;     // sample of the run's first envelope tick
        uint32_t lfo_base;     // LFO position before the run
        uint32_t lfo_first;    // sample of its first move (MAX_RUN or more: none)
        uint32_t lfo_gap;      // samples from one move to the next
        // The counters as tick_counters() gives them at sample i.
        Tick tick(uint32_t i) const;
    };
    void count_run(uint32_t n, RunCounters &rc);

    // A channel's way through a run: out is live (holds this run's
    // samples from 0 on) once anything was heard; [i, j) a heard stretch
    // with feedback still to render (none: i == j).
    struct RunCursor {
        int16_t *out;
        bool emit;
        bool live;
        uint32_t i, j;
    };
    template <uint32_t Alg>
    void step_channel(uint32_t ch, const RunCounters &rc, RunCursor &c);
    template <uint32_t Alg>
    void run_channel(uint32_t ch, const RunCounters &rc, bool emit, int16_t *out,
                     uint32_t &written);
    template <uint32_t A, uint32_t B>
    void run_channel_pair(uint32_t a, uint32_t b, const RunCounters &rc, RunOutput &out,
                          uint32_t &written);
    template <uint32_t A>
    void run_pair_with(uint32_t b_alg, uint32_t a, uint32_t b, const RunCounters &rc,
                       RunOutput &out, uint32_t &written);
    template <uint32_t A, uint32_t B>
    void run_steady_pair(uint32_t a, uint32_t b, uint32_t from, uint32_t to, int16_t *out_a,
                         int16_t *out_b);
    template <uint32_t Alg, bool Feedback>
    void run_steady(uint32_t ch, uint32_t from, uint32_t to, int16_t *out);
    template <uint32_t Alg>
    int32_t output_now(uint32_t ch);

    static int32_t op_volume(const Operator &o, const OperatorCache &p, uint32_t phase,
                             uint32_t am);

    ymfm_interface &m_intf;

    uint8_t m_regs[512];
    uint8_t m_addr[2];             // address latch of each port pair
    uint8_t m_fnum_latch[2][2];    // per part: A4h-A6h, ACh-AEh high byte; bit 7 = pending
    uint16_t m_block_fnum[6];      // block (3) : fnum (11) per channel
    uint16_t m_ch3_block_fnum[3];  // channel 3 special mode, operators 1-3
    uint16_t m_dac;                // 9-bit DAC register
    uint8_t m_dac_enable;
    uint32_t m_eg_counter;   // envelope clock count, 12 bits
    uint32_t m_eg_divider;   // samples since the last envelope clock (0..2)
    uint32_t m_lfo_divider;  // samples within the current LFO step
    uint32_t m_lfo_step;     // 7-bit LFO position
    uint32_t m_lfo_am;       // 0..126, attenuation at full depth
    uint32_t m_lfo_pm;       // 5-bit PM position in use this clock
    uint32_t m_active;
    // Bit n: channel n's four operators are released to the maximum
    // attenuation with no key change since, so clocking it changes nothing
    // but the feedback history. Cleared by key writes; not saved.
    uint32_t m_parked;
    // Bit n: a key write to channel n waits for the next clock (not saved;
    // a restore sets every bit).
    uint32_t m_key_pending;
    // Bit n: channel n's operators changed, so its Voice and its active and
    // parked bits are worked out again at its next clock.
    uint32_t m_status_dirty;
    // Bit n: channel n's registers were written since its caches were built.
    uint32_t m_cache_dirty;
    Operator m_op[6][4];
    Channel m_ch[6];
    OperatorCache m_opc[6][4];
    ChannelCache m_cch[6];
    Voice m_voice[6];
};

}  // namespace ymfm
