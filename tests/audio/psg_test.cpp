/*
 * Checks the sega_psg interface for both backends, Genesis and Master System. A test writes
 * register bytes, advances the chip by master clocks, which turns them into samples held in a
 * ring, and then reads the samples or a state dump. Wherever the backend can produce many samples
 * in one step, its result is compared with one obtained sample by sample, either from a twin chip
 * or from the SteppedPsg model. Save and rewind blocks are loaded back, then damaged one field at
 * a time to show that a refused load changes nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sega_psg.h"

namespace {

constexpr uint32_t kClock = 53693175;

// Lets unique_ptr release the chip through sega_psg_destroy, so a test that ends early at an
// ASSERT still frees it.
struct PsgDeleter {
    void operator()(sega_psg *p) const { sega_psg_destroy(p); }
};
using Psg = std::unique_ptr<sega_psg, PsgDeleter>;

Psg make(int kind = SEGA_PSG_GENESIS) { return Psg(sega_psg_create(kind, kClock)); }

// A dump that does not fit gives length 0 and so an empty string here.
std::string dump(sega_psg *p) {
    char text[512];
    size_t n = sega_psg_state_dump(p, text, sizeof text);
    return std::string(text, n);
}

// "name v1 v2 ..." tokens of the Genesis dump.
std::map<std::string, std::vector<long>> fields(sega_psg *p) {
    std::map<std::string, std::vector<long>> out;
    std::istringstream in(dump(p));
    std::string tok, key;
    while (in >> tok) {
        if (std::isalpha(static_cast<unsigned char>(tok[0]))) key = tok;
        else out[key].push_back(std::stol(tok));
    }
    return out;
}

// Order matters: a data byte (top bit clear) goes to whichever register the last latch byte (top
// bit set) selected.
void write_all(sega_psg *p, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) sega_psg_write(p, b);
}

// sega_psg_load on a file holding exactly these bytes.
int load_bytes(sega_psg *p, const uint8_t *bytes, size_t n) {
    FILE *t = std::tmpfile();
    std::fwrite(bytes, 1, n, t);
    // The load reads from the current position, so the file has to be rewound after writing.
    std::rewind(t);
    int ok = sega_psg_load(p, t);
    std::fclose(t);
    return ok;
}

// Empties the ring and returns the raw stream only; the filtered one is rendered alongside and
// dropped.
std::vector<int16_t> take_raw(sega_psg *p) {
    std::vector<int16_t> f(sega_psg_available(p)), r(f.size());
    uint32_t n = sega_psg_render_pair(p, f.data(), r.data(), uint32_t(f.size()));
    r.resize(n);
    return r;
}

}  // namespace

TEST(SegaPsgFacade, CreateRefusesUnknownKindAndZeroClock) {
    EXPECT_EQ(sega_psg_create(2, kClock), nullptr);
    EXPECT_EQ(sega_psg_create(-1, kClock), nullptr);
    EXPECT_EQ(sega_psg_create(SEGA_PSG_GENESIS, 0), nullptr);
    Psg g = make(SEGA_PSG_GENESIS), s = make(SEGA_PSG_SMS);
    ASSERT_TRUE(g && s);
    EXPECT_EQ(sega_psg_channels(g.get()), 1u);
    EXPECT_EQ(sega_psg_channels(s.get()), 2u);
    EXPECT_DOUBLE_EQ(sega_psg_sample_rate(g.get()), kClock / 240.0);
    EXPECT_DOUBLE_EQ(sega_psg_sample_rate(s.get()), kClock / 16.0);
}

TEST(SegaPsgFacade, NullFacadeAndEmptySlotsGiveZero) {
    int16_t buf[8];
    EXPECT_EQ(sega_psg_available(nullptr), 0u);
    EXPECT_EQ(sega_psg_render_pair(nullptr, buf, buf, 8), 0u);
    EXPECT_EQ(sega_psg_state_hash(nullptr), 0u);
    EXPECT_EQ(sega_psg_rb_save(nullptr, nullptr, 0), 0u);
    sega_psg_write(nullptr, 0x9F);
    sega_psg_advance(nullptr, 1000);
    sega_psg_destroy(nullptr);

    // The Master System backend has no pair, rewind or hash operations.
    Psg s = make(SEGA_PSG_SMS);
    // Ten samples are waiting after this, so the 0 from the pair render below shows a missing
    // operation and not an empty ring.
    sega_psg_advance(s.get(), 16 * 10);
    EXPECT_EQ(sega_psg_render_pair(s.get(), buf, buf, 8), 0u);
    EXPECT_EQ(sega_psg_rb_save(s.get(), nullptr, 0), 0u);
    EXPECT_EQ(sega_psg_state_hash(s.get()), 0u);
    EXPECT_EQ(sega_psg_audition_channels(s.get(), 1), 0);
    EXPECT_EQ(sega_psg_write_stereo(s.get(), 0x0F), 1);
    Psg g = make();
    EXPECT_EQ(sega_psg_write_stereo(g.get(), 0x0F), 0);
}

TEST(SegaPsgGenesis, DumpOfResetStateAndRegisterWrites) {
    Psg p = make();
    EXPECT_EQ(dump(p.get()),
              "tone_p 1 1 1 tone_c 1 1 1 tone_o 0 0 0 vol 15 15 15 15 noise_ctrl 0 noise_c 16 "
              "lfsr 32768 noise_ff 0 noise_o 0 latch 0 leftover 0");
    // An attenuation latch is 0x90 | channel << 5 | level, with noise as channel 3. 0xD2 is
    // therefore channel 2, level 2.
    write_all(p.get(), {0x90, 0xB1, 0xD2, 0xF3});
    EXPECT_EQ(fields(p.get())["vol"], (std::vector<long>{0, 1, 2, 3}));
    write_all(p.get(), {0x9F, 0xBF, 0xDF, 0xFF});
    EXPECT_EQ(fields(p.get())["vol"], (std::vector<long>{15, 15, 15, 15}));
    // Latch then data byte: period = data << 4 | low nibble.
    write_all(p.get(), {0x80, 0x01});
    EXPECT_EQ(fields(p.get())["tone_p"][0], 0x10);
    // 0xCF latches tone 2 with low nibble 15 and 0x3F supplies the upper six bits: 0x3F << 4 | 0xF
    // = 0x3FF, the largest period.
    write_all(p.get(), {0xCF, 0x3F});
    EXPECT_EQ(fields(p.get())["tone_p"][2], 0x3FF);
    // A data byte after an attenuation latch writes that attenuation.
    write_all(p.get(), {0xB0, 0x07});
    EXPECT_EQ(fields(p.get())["vol"][1], 7);
    // The latch number is channel x 2, plus 1 for attenuation: channel 1 attenuation gives 3.
    EXPECT_EQ(fields(p.get())["latch"][0], 3);

    char small[16];
    // A buffer that is too small gives 0, not a cut-off dump.
    EXPECT_EQ(sega_psg_state_dump(p.get(), small, sizeof small), 0u);
}

TEST(SegaPsgGenesis, NoiseControlWritesAlwaysResetTheShiftRegister) {
    for (bool via_data_byte : {false, true}) {
        Psg p = make();
        write_all(p.get(), {0xE4, 0xF0});  // white noise, audible
        // The noise counter expires every 16 samples and every second expiry shifts, so 2000
        // samples give about 62 shifts, enough to move the register away from its start value.
        sega_psg_advance(p.get(), 240 * 2000);
        ASSERT_NE(fields(p.get())["lfsr"][0], 0x8000);
        if (via_data_byte) write_all(p.get(), {0xE0, 0x05});
        else write_all(p.get(), {0xE5});
        auto f = fields(p.get());
        EXPECT_EQ(f["lfsr"][0], 0x8000) << via_data_byte;
        EXPECT_EQ(f["noise_ctrl"][0], 5) << via_data_byte;
    }
}

TEST(SegaPsgGenesis, SampleClockLeftover) {
    Psg p = make();
    sega_psg_advance(p.get(), 239);
    EXPECT_EQ(sega_psg_available(p.get()), 0u);
    EXPECT_EQ(fields(p.get())["leftover"][0], 239);
    sega_psg_advance(p.get(), 1);
    EXPECT_EQ(sega_psg_available(p.get()), 1u);
    EXPECT_EQ(fields(p.get())["leftover"][0], 0);

    // One audio frame from a sample boundary: 3732 samples, 100 clocks left.
    Psg q = make();
    // 3732 x 240 = 895680, which leaves 895780 - 895680 = 100 clocks.
    sega_psg_advance(q.get(), 895780);
    EXPECT_EQ(sega_psg_available(q.get()), 3732u);
    EXPECT_EQ(fields(q.get())["leftover"][0], 100);
    // Prefilled with 1 so that zeros prove the render wrote them. After reset all attenuations are
    // 15, which is silence.
    std::vector<int16_t> f(3732, 1), r(3732, 1);
    EXPECT_EQ(sega_psg_render_pair(q.get(), f.data(), r.data(), 3732), 3732u);
    for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(f[i] | r[i], 0) << i;
    sega_psg_reset_leftover(q.get());
    EXPECT_EQ(fields(q.get())["leftover"][0], 0);
}

TEST(SegaPsgGenesis, FullRingDropsSamplesAndTheirClocks) {
    Psg p = make();
    // 9000 samples are due but the ring holds 8192, so 808 are lost. Their clocks count as used:
    // just the 17 extra ones stay as leftover, and no late burst follows once there is room.
    sega_psg_advance(p.get(), 240 * 9000 + 17);
    EXPECT_EQ(sega_psg_available(p.get()), 8192u);
    EXPECT_EQ(fields(p.get())["leftover"][0], 17);
    std::vector<int16_t> f(8192);
    EXPECT_EQ(sega_psg_render_pair(p.get(), f.data(), nullptr, 8192), 8192u);
    EXPECT_EQ(sega_psg_available(p.get()), 0u);
    sega_psg_advance(p.get(), 240 * 5);
    EXPECT_EQ(sega_psg_available(p.get()), 5u);  // room again after reading out
}

// The silent shortcut jumps counters, flip-flop and LFSR in closed form; an
// audible twin steps sample by sample. Attenuation does not touch the
// counters, so both must end in the same counter state.
TEST(SegaPsgGenesis, SilentShortcutMatchesStepwiseCounters) {
    struct Case {
        const char *name;
        std::vector<uint8_t> setup;
        uint32_t clocks;
    };
    // None of these setups writes an attenuation, so the first chip keeps all channels at 15 and
    // stays eligible for the shortcut.
    const Case cases[] = {
        {"reset state, one frame", {}, 895780},
        {"periodic noise rate 0", {0xE0, 0x85, 0x00, 0xA3, 0x01}, 895780},
        {"white noise rate 2", {0xE6, 0x8A, 0x02}, 895780 * 2},
        {"white noise on tone 2, period 1", {0xE7, 0xC1, 0x00}, 240 * 8000},
        {"white noise on tone 2, period 0x3FF", {0xE7, 0xCF, 0x3F}, 240 * 8192},
        {"periodic on tone 2, period 3", {0xE3, 0xC3, 0x00}, 240 * 777 + 13},
        {"tone periods 0 count as 1", {0x80, 0x00, 0xA0, 0x00, 0xE4}, 240 * 4097},
    };
    for (const Case &c : cases) {
        Psg silent = make(), stepped = make();
        for (uint8_t b : c.setup) {
            sega_psg_write(silent.get(), b);
            sega_psg_write(stepped.get(), b);
        }
        sega_psg_write(stepped.get(), 0x9E);  // tone 0 barely audible: no shortcut
        // Advance in uneven pieces, reading out so the ring never fills.
        uint32_t left = c.clocks;
        // At most 4001 samples per piece, well below the ring's 8192. The extra 7 clocks make
        // pieces end between samples, which tests the leftover as well.
        uint32_t piece = 240 * 4000 + 7;
        while (left) {
            uint32_t k = left < piece ? left : piece;
            sega_psg_advance(silent.get(), k);
            sega_psg_advance(stepped.get(), k);
            std::vector<int16_t> sink(8192);
            sega_psg_render_pair(silent.get(), sink.data(), nullptr, 8192);
            sega_psg_render_pair(stepped.get(), sink.data(), nullptr, 8192);
            left -= k;
        }
        auto a = fields(silent.get()), b = fields(stepped.get());
        for (const char *key :
             {"tone_c", "tone_o", "noise_c", "lfsr", "noise_ff", "noise_o", "leftover"})
            EXPECT_EQ(a[key], b[key]) << c.name << ": " << key;
    }
}

// The chip as the hardware steps it, one sample at a time: the reference
// for the stretches the backend produces without stepping.
struct SteppedPsg {
    // Output level for each attenuation, falling by about 2 dB a step, with 15 as silence. Four
    // channels at 8191 add up to 32764, so a sum still fits in 16 bits.
    static constexpr int32_t kVol[16] = {8191, 6506, 5168, 4105, 3261, 2590, 2057, 1634,
                                         1298, 1031, 819,  650,  516,  410,  326,  0};
    uint16_t period[3] = {1, 1, 1};
    int32_t count[3] = {1, 1, 1};
    int out[3] = {0, 0, 0};
    int vol[4] = {15, 15, 15, 15};
    int noise_ctrl = 0, noise_count = 16, flip = 0, noise_out = 0;
    uint16_t lfsr = 0x8000;
    // First-order low-pass in 16.16 fixed point that needs the previous input and output, so each
    // stream has its own instance and must pass through it without gaps.
    struct Filter {
        int32_t in = 0, out = 0;
        int16_t step(int32_t x) {
            // The weights nearly add up to one (2 x 2517 + 60504 = 65538 of 65536), so a held
            // level settles close to itself. From rest, an input of 8191 gives 8191 x 2517 / 65536
            // = 314 in the first sample. The 64-bit type keeps the sum from overflowing before the
            // limits are applied.
            int64_t v = (int64_t(in) + x) * 2517 + int64_t(out) * 60504;
            // The division rounds toward zero, while a right shift would round negative values
            // down and differ by one. The limits are not symmetric: -2147418112 is -32767 x 65536,
            // so from there on the result is -32768.
            int32_t y = v >= (int64_t(1) << 31) ? 32767
                        : v <= -2147418112LL    ? -32768
                                                : int32_t(v / 65536);
            in = x;
            out = y;
            return int16_t(y);
        }
    } main, heard;

    static bool expire(int32_t &c, uint32_t reload) {
        // A counter at 3 passes through 2 and 1 and expires on the third call, so a reload of N
        // expires every N samples. A reload of 0 acts as 1. A new period is picked up only here,
        // at the next expiry, because writing it leaves the running count alone.
        if (c-- > 1) return false;
        c = int32_t(reload ? reload : 1);
        return true;
    }
    int32_t sum(uint32_t mask) const {
        int32_t s = 0;
        for (int c = 0; c < 4; ++c) {
            if (!(mask & (1u << c))) continue;
            const int bit = c < 3 ? out[c] : noise_out;
            // A low output subtracts its level, so a channel swings around zero and is not
            // switched between zero and full.
            s += bit ? kVol[vol[c]] : -kVol[vol[c]];
        }
        return s;
    }
    // One sample: filtered and raw, of all channels and of `mask`.
    void step(uint32_t mask, int16_t &f, int16_t &r, int16_t &af, int16_t &ar) {
        for (int c = 0; c < 3; ++c)
            if (expire(count[c], period[c])) out[c] ^= 1;
        // Rate 3 reloads from tone 2's period, but the noise keeps its own counter and does not
        // follow tone 2's output flips.
        const uint32_t rates[4] = {16, 32, 64, period[2]};
        if (expire(noise_count, rates[noise_ctrl & 3])) {
            // The flip-flop lets only every second expiry shift the register. It starts at 0, so
            // the first expiry after reset does shift.
            if (flip == 0) {
                // Periodic noise feeds bit 0 back, which sends the single set bit round in 16
                // shifts: 0x8000 reaches 1 after 15 and returns to 0x8000 with the next. White
                // noise feeds back bit 0 xor bit 3.
                const int fb = (lfsr ^ ((noise_ctrl & 4) ? lfsr >> 3 : 0)) & 1;
                lfsr = uint16_t(fb << 15 | lfsr >> 1);
                noise_out = lfsr & 1;
            }
            flip ^= 1;
        }
        r = int16_t(sum(15));
        f = main.step(r);
        ar = int16_t(sum(mask));
        af = heard.step(ar);
    }
};

// Levels held between counter expiries are produced a stretch at a time;
// every sample of both streams and of the audition streams must be the one
// stepping gives, whatever the periods, levels and noise, and however the
// clocks are split into calls.
TEST(SegaPsgGenesis, StretchesGiveTheSamplesOfSampleBySampleStepping) {
    // One set of register writes followed by a run of clocks. Values of -1 let a case change a
    // single register while the counters and filters carry on from the previous run.
    struct Change {
        int tone[3];  // period, -1 unchanged
        int vol[4];   // attenuation, -1 unchanged
        int noise;    // control, -1 unchanged
        uint32_t clocks;
    };
    struct Case {
        const char *name;
        uint32_t audition;  // channel mask, 15 none
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"one tone, then off: the filter settles and decays",
         15,
         {{{254, -1, -1}, {0, -1, -1, -1}, -1, 240 * 3000 + 17},
          {{-1, -1, -1}, {15, -1, -1, -1}, -1, 240 * 2000}}},
        {"three tones, uneven periods and levels",
         15,
         {{{101, 37, 530}, {2, 7, 11, -1}, -1, 240 * 4000 + 239},
          {{3, -1, 1023}, {-1, 0, -1, -1}, -1, 240 * 1500}}},
        {"periods 0 and 1 expire every sample", 15, {{{0, 1, 2}, {0, 5, 9, -1}, -1, 240 * 700}}},
        {"white noise on tone 2's period, tone 2 off",
         15,
         {{{-1, -1, 40}, {15, 15, 15, 1}, 7, 240 * 5000}}},
        {"periodic noise with a tone, then noise alone",
         15,
         {{{77, -1, -1}, {4, -1, -1, 0}, 1, 240 * 2500},
          {{-1, -1, -1}, {15, -1, -1, 3}, 6, 240 * 2500}}},
        {"audition of tone 1 and noise", 0x0A, {{{90, 61, 300}, {3, 1, 6, 2}, 5, 240 * 3000}}},
        {"audition of a silent channel", 0x04, {{{90, 61, 300}, {3, 1, 15, 2}, 4, 240 * 3000}}},
        {"the fastest noise alone, white then periodic",
         15,
         {{{-1, -1, -1}, {15, 15, 15, 0}, 4, 240 * 4000 + 7},
          {{-1, -1, -1}, {-1, -1, -1, 2}, 0, 240 * 4000}}},
        {"every channel at full level, long low stretches: the filter at its extremes",
         15,
         {{{1023, 1023, 1023}, {0, 0, 0, 0}, 0, 240 * 6000},
          {{700, 350, 175}, {-1, -1, -1, 15}, -1, 240 * 3000}}},
    };
    for (const Case &c : cases) {
        // Four ways to split the clocks: a whole run in one call, long pieces that end between
        // samples, three samples per call, and 241 clocks, where the leftover grows by one per
        // call.
        for (uint32_t piece : {240u * 8192, 240u * 997 + 13, 240u * 3, 241u}) {
            Psg p = make();
            SteppedPsg ref;
            if (c.audition != 15) {
                ASSERT_EQ(sega_psg_audition_channels(p.get(), c.audition), 1);
            }
            uint32_t leftover = 0;
            size_t sample = 0;
            for (const Change &ch : c.changes) {
                for (int t = 0; t < 3; ++t) {
                    if (ch.tone[t] < 0) continue;
                    ref.period[t] = uint16_t(ch.tone[t]);
                    // The low four bits go in the latch byte and the upper six in the data byte.
                    // Period 530 (0x212) for tone 2 is written as 0xC2, 0x21.
                    sega_psg_write(p.get(), uint8_t(0x80 | t << 5 | (ch.tone[t] & 15)));
                    sega_psg_write(p.get(), uint8_t(ch.tone[t] >> 4));
                }
                for (int v = 0; v < 4; ++v) {
                    if (ch.vol[v] < 0) continue;
                    ref.vol[v] = ch.vol[v];
                    sega_psg_write(p.get(), uint8_t(0x90 | v << 5 | ch.vol[v]));
                }
                if (ch.noise >= 0) {
                    ref.noise_ctrl = ch.noise;
                    // A noise control write resets the shift register but not the noise counter or
                    // the flip-flop, so those two are left as they are.
                    ref.lfsr = 0x8000;
                    sega_psg_write(p.get(), uint8_t(0xE0 | ch.noise));
                }
                for (uint32_t left = ch.clocks; left;) {
                    const uint32_t k = left < piece ? left : piece;
                    sega_psg_advance(p.get(), k);
                    left -= k;
                    const uint32_t n = sega_psg_available(p.get());
                    std::vector<int16_t> f(n), r(n), af(n), ar(n);
                    if (c.audition != 15) {
                        // The audition samples are peeked first because the render below consumes
                        // the samples they belong to.
                        ASSERT_EQ(sega_psg_peek_audition(p.get(), af.data(), ar.data(), n), n);
                    }
                    ASSERT_EQ(sega_psg_render_pair(p.get(), f.data(), r.data(), n), n);
                    leftover += k % 240;
                    // Clocks left from earlier calls can add a sample. With 241 clocks per call a
                    // run gives one sample each time and two on the 240th call, when the leftover
                    // reaches 240.
                    ASSERT_EQ(n, k / 240 + leftover / 240) << c.name;
                    leftover %= 240;
                    for (uint32_t i = 0; i < n; ++i, ++sample) {
                        int16_t ef, er, eaf, ear;
                        ref.step(c.audition, ef, er, eaf, ear);
                        // The raw value is checked before the filtered one, so a failure tells
                        // whether the level or only the filter went wrong.
                        ASSERT_EQ(r[i], er) << c.name << " piece " << piece << " sample " << sample;
                        ASSERT_EQ(f[i], ef) << c.name << " piece " << piece << " sample " << sample;
                        if (c.audition == 15) continue;
                        ASSERT_EQ(ar[i], ear)
                            << c.name << " piece " << piece << " sample " << sample;
                        ASSERT_EQ(af[i], eaf)
                            << c.name << " piece " << piece << " sample " << sample;
                    }
                }
            }
            // The final counters are compared too, as a wrong count may not have reached the
            // output before the run ended.
            auto fl = fields(p.get());
            EXPECT_EQ(fl["lfsr"][0], ref.lfsr) << c.name;
            EXPECT_EQ(fl["noise_ff"][0], ref.flip) << c.name;
            EXPECT_EQ(fl["noise_c"][0], ref.noise_count) << c.name;
            for (int t = 0; t < 3; ++t) {
                EXPECT_EQ(fl["tone_c"][t], ref.count[t]) << c.name;
                EXPECT_EQ(fl["tone_o"][t], ref.out[t]) << c.name;
            }
        }
    }
}

// Periodic noise: one shift every second expiry, one set bit in 16 shifts,
// so the pulse train repeats every 2 x 16 x reload samples.
TEST(SegaPsgGenesis, NoisePeriods) {
    struct Case {
        std::vector<uint8_t> setup;
        long period;
    };
    const Case cases[] = {
        {{0xE0}, 2 * 16 * 16},
        {{0xE1}, 2 * 16 * 32},
        {{0xE2}, 2 * 16 * 64},
        {{0xC5, 0x00, 0xE3}, 2 * 16 * 5},
        {{0xC0, 0x00, 0xE3}, 2 * 16 * 1},  // period 0 counts as 1
    };
    for (const Case &c : cases) {
        Psg p = make();
        for (uint8_t b : c.setup) sega_psg_write(p.get(), b);
        // Only the noise channel is turned up, so the raw output takes just the two values checked
        // below, 8191 and -8191.
        sega_psg_write(p.get(), 0xF0);
        sega_psg_advance(p.get(), 240 * 8192);
        // The longest pulse train repeats every 2048 samples, so 8192 samples hold several rises
        // for each case.
        std::vector<int16_t> raw = take_raw(p.get());
        ASSERT_EQ(raw.size(), 8192u);
        std::vector<long> rises;
        for (size_t i = 1; i < raw.size(); ++i) {
            ASSERT_TRUE(raw[i] == 8191 || raw[i] == -8191);
            if (raw[i] > 0 && raw[i - 1] < 0) rises.push_back(long(i));
        }
        ASSERT_GE(rises.size(), 2u) << c.period;
        for (size_t i = 1; i < rises.size(); ++i) EXPECT_EQ(rises[i] - rises[i - 1], c.period);
    }
}

TEST(SegaPsgGenesis, ToneSquareWaveAndFilter) {
    Psg p = make();
    write_all(p.get(), {0x80, 0x01, 0x90});  // tone 0: period 16, loudest
    sega_psg_advance(p.get(), 240 * 4096);
    std::vector<int16_t> f(4096), r(4096);
    ASSERT_EQ(sega_psg_render_pair(p.get(), f.data(), r.data(), 4096), 4096u);
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        ASSERT_EQ(std::abs(r[i]), 8191);
        // The counter starts at 1, so the output first flips on sample 0 and then on 16, 32 and so
        // on.
        if (i >= 1 && (i % 16) == 0) {
            EXPECT_NE(r[i], r[i - 1]) << i;  // flips every 16 samples
        }
    }
    // The low-pass output stays inside the raw swing and follows its sign.
    int16_t lo = 0, hi = 0;
    // The first 512 samples are skipped, as the filter starts at zero and needs time to settle
    // into its regular swing.
    for (size_t i = 512; i < f.size(); ++i) {
        lo = std::min(lo, f[i]);
        hi = std::max(hi, f[i]);
    }
    EXPECT_GT(hi, 1000);
    EXPECT_LT(lo, -1000);
    EXPECT_LE(hi, 8191);
    EXPECT_GE(lo, -8191);
}

TEST(SegaPsgGenesis, AuditionStreamHoldsOnlyTheMaskedChannels) {
    Psg p = make();
    write_all(p.get(), {0x80, 0x01, 0x90, 0xA0, 0x02, 0xB0});  // tones 0 and 1 loud
    ASSERT_EQ(sega_psg_audition_channels(p.get(), 0x01), 1);
    sega_psg_advance(p.get(), 240 * 256);
    std::vector<int16_t> af(256), ar(256), f(256), r(256);
    ASSERT_EQ(sega_psg_peek_audition(p.get(), af.data(), ar.data(), 256), 256u);
    ASSERT_EQ(sega_psg_available(p.get()), 256u);  // peek does not consume
    ASSERT_EQ(sega_psg_render_pair(p.get(), f.data(), r.data(), 256), 256u);
    bool differs = false;
    for (size_t i = 0; i < 256; ++i) {
        // Audition: tone 0 only (tones 2 and noise are off and add 0).
        ASSERT_EQ(std::abs(ar[i]), 8191) << i;
        // Two channels at full level either cancel to 0 or add up to 2 x 8191 = 16382, while the
        // audition stream stays at 8191.
        ASSERT_TRUE(std::abs(r[i]) == 0 || std::abs(r[i]) == 16382) << i;
        differs |= ar[i] != r[i];
    }
    EXPECT_TRUE(differs);
}

TEST(SegaPsgGenesis, SaveLoadRoundTripAndRefusals) {
    Psg a = make();
    write_all(a.get(), {0x8A, 0x05, 0x92, 0xE5, 0xF4});
    sega_psg_advance(a.get(), 240 * 1000 + 123);
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    ASSERT_EQ(sega_psg_save(a.get(), f), 1);
    ASSERT_EQ(std::ftell(f), long(kPsgGenesisSaveSize));
    std::rewind(f);
    uint8_t block[kPsgGenesisSaveSize];
    ASSERT_EQ(std::fread(block, 1, sizeof block, f), sizeof block);
    std::fclose(f);

    Psg b = make();
    ASSERT_EQ(load_bytes(b.get(), block, sizeof block), 1);
    EXPECT_EQ(sega_psg_state_hash(b.get()), sega_psg_state_hash(a.get()));
    EXPECT_EQ(dump(b.get()), dump(a.get()));
    EXPECT_EQ(sega_psg_available(b.get()), 0u);  // the rings are not part of the block

    struct Bad {
        const char *what;
        size_t offset;
        uint8_t value;
    };
    // Each entry pushes one field just out of its range. Value 4 at offset 1 is the high byte of
    // the first tone period, so the period is at least 1024 whatever its low byte holds.
    const Bad bad[] = {
        {"leftover 240", 48, 240}, {"mask 16", 52, 16},      {"tone period 1024", 1, 4},
        {"tone counter 0", 8, 0},  {"tone output 2", 20, 2}, {"attenuation 16", 23, 16},
        {"noise ctrl 8", 27, 8},   {"latch 8", 36, 8},
    };
    Psg c = make();
    // Registers other than the reset values make sure that an unwanted reset during a refused load
    // would change the hash.
    write_all(c.get(), {0x83, 0x07});
    const uint64_t before = sega_psg_state_hash(c.get());
    for (const Bad &x : bad) {
        uint8_t copy[kPsgGenesisSaveSize];
        std::memcpy(copy, block, sizeof copy);
        // The counter takes four bytes, so all of them must be cleared to make it 0.
        if (x.offset == 8) std::memset(copy + 8, 0, 4);
        copy[x.offset] = x.value;
        EXPECT_EQ(load_bytes(c.get(), copy, sizeof copy), 0) << x.what;
        EXPECT_EQ(sega_psg_state_hash(c.get()), before) << x.what;
    }
    EXPECT_EQ(load_bytes(c.get(), block, sizeof block - 1), 0) << "short block";
    EXPECT_EQ(sega_psg_state_hash(c.get()), before);
}

TEST(SegaPsgGenesis, RewindSectionSizeRoundTripAndRefusals) {
    Psg a = make();
    write_all(a.get(), {0x85, 0x02, 0x93, 0xE2, 0xF1});
    ASSERT_EQ(sega_psg_audition_channels(a.get(), 0x09), 1);
    sega_psg_advance(a.get(), 240 * 100);
    ASSERT_EQ(sega_psg_available(a.get()), 100u);
    // A null buffer asks for the size: a 68-byte header plus 100 samples in four 16-bit streams,
    // 68 + 100 x 8 = 868.
    size_t size = sega_psg_rb_save(a.get(), nullptr, 0);
    EXPECT_EQ(size, 868u);
    std::vector<uint8_t> buf(size);
    EXPECT_EQ(sega_psg_rb_save(a.get(), buf.data(), size - 1), 0u);
    ASSERT_EQ(sega_psg_rb_save(a.get(), buf.data(), size), size);

    // This chip never had an audition mask set, so the matching audition samples below must come
    // from the loaded section.
    Psg b = make();
    ASSERT_EQ(sega_psg_rb_load(b.get(), buf.data(), buf.size()), 1);
    EXPECT_EQ(sega_psg_state_hash(b.get()), sega_psg_state_hash(a.get()));
    std::vector<int16_t> fa(100), ra(100), fb(100), rb(100), aa(100), ab(100);
    sega_psg_peek_audition(a.get(), aa.data(), nullptr, 100);
    sega_psg_peek_audition(b.get(), ab.data(), nullptr, 100);
    EXPECT_EQ(aa, ab);
    ASSERT_EQ(sega_psg_render_pair(a.get(), fa.data(), ra.data(), 100), 100u);
    ASSERT_EQ(sega_psg_render_pair(b.get(), fb.data(), rb.data(), 100), 100u);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(ra, rb);
    // Both continue identically.
    sega_psg_advance(a.get(), 240 * 50);
    sega_psg_advance(b.get(), 240 * 50);
    EXPECT_EQ(sega_psg_state_hash(a.get()), sega_psg_state_hash(b.get()));

    Psg c = make();
    const uint64_t before = sega_psg_state_hash(c.get());
    std::vector<uint8_t> bad = buf;
    EXPECT_EQ(sega_psg_rb_load(c.get(), bad.data(), bad.size() - 2), 0) << "length";
    EXPECT_EQ(sega_psg_rb_load(c.get(), bad.data(), 67), 0) << "header only";
    bad[52] = 16;
    EXPECT_EQ(sega_psg_rb_load(c.get(), bad.data(), bad.size()), 0) << "mask";
    bad = buf;
    // The sample count is little endian at offset 64: 0x2001 = 8193, one more than the ring can
    // hold.
    bad[64] = 0x01;
    bad[65] = 0x20;  // n = 8193
    EXPECT_EQ(sega_psg_rb_load(c.get(), bad.data(), bad.size()), 0) << "count";
    bad = buf;
    bad[44] = 0xFF;
    // Four channels at 8191 can reach 32764 at most, so a larger filter input cannot come from a
    // real state.
    bad[45] = 0x7F;  // filter input 32767 > 32764
    EXPECT_EQ(sega_psg_rb_load(c.get(), bad.data(), bad.size()), 0) << "filter input";
    EXPECT_EQ(sega_psg_state_hash(c.get()), before);
    EXPECT_EQ(sega_psg_available(c.get()), 0u);
}

TEST(SegaPsgGenesis, HashCoversRegistersNotRingsOrMask) {
    Psg a = make(), b = make();
    EXPECT_EQ(sega_psg_state_hash(a.get()), sega_psg_state_hash(b.get()));
    sega_psg_audition_channels(b.get(), 3);
    EXPECT_EQ(sega_psg_state_hash(a.get()), sega_psg_state_hash(b.get()));
    uint64_t h0 = sega_psg_state_hash(a.get());
    for (uint8_t w : {0x82, 0x91, 0xE4}) {
        Psg c = make();
        sega_psg_write(c.get(), w);
        EXPECT_NE(sega_psg_state_hash(c.get()), h0) << int(w);
    }
    Psg d = make();
    // 100 clocks are too few for a sample, so only the leftover differs, and the hash has to
    // include it.
    sega_psg_advance(d.get(), 100);  // leftover only
    EXPECT_NE(sega_psg_state_hash(d.get()), h0);
}

TEST(SegaPsgSms, StereoPanningAndTonePeriod) {
    Psg p = make(SEGA_PSG_SMS);
    write_all(p.get(), {0x80, 0x01, 0x90});              // tone 0 period 16, loud
    // In the panning byte bits 4 to 7 send the channels to the left and bits 0 to 3 to the right,
    // so 0x10 keeps tone 0 out of the right stream.
    ASSERT_EQ(sega_psg_write_stereo(p.get(), 0x10), 1);  // tone 0 to the left only
    sega_psg_advance(p.get(), 16 * 512 + 15);
    ASSERT_EQ(sega_psg_available(p.get()), 512u);
    std::vector<int16_t> st(2 * 512);
    ASSERT_EQ(sega_psg_render(p.get(), st.data(), 512), 512u);
    int flips = 0;
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(st[2 * i + 1], 0) << i;
        // Compares the sign of neighbouring left samples; 512 samples with a flip every 16 give
        // about 32 changes.
        if (i > 0 && (st[2 * i] > 0) != (st[2 * i - 2] > 0)) ++flips;
    }
    EXPECT_GE(flips, 28);  // ~32 half periods of 16 samples
    EXPECT_LE(flips, 33);
    EXPECT_NE(dump(p.get()).find("gg_panning=16\n"), std::string::npos);
}

TEST(SegaPsgSms, DumpSaveLoadAndRefusal) {
    Psg p = make(SEGA_PSG_SMS);
    EXPECT_EQ(dump(p.get()),
              "tone0_period=1\ntone1_period=1\ntone2_period=1\ntone0_vol=15\ntone1_vol=15\n"
              "tone2_vol=15\nnoise_vol=15\nnoise_ctrl=0\nlfsr=32768\ngg_panning=255\n");
    char small[20];
    EXPECT_EQ(sega_psg_state_dump(p.get(), small, sizeof small), 0u);

    write_all(p.get(), {0x8C, 0x03, 0x94, 0xE6});
    // Leaves 9 clocks over, so the saved state has a nonzero leftover.
    sega_psg_advance(p.get(), 16 * 100 + 9);
    FILE *f = std::tmpfile();
    ASSERT_EQ(sega_psg_save(p.get(), f), 1);
    ASSERT_EQ(std::ftell(f), long(kPsgSmsSaveSize));
    std::rewind(f);
    Psg q = make(SEGA_PSG_SMS);
    ASSERT_EQ(sega_psg_load(q.get(), f), 1);
    EXPECT_EQ(dump(q.get()), dump(p.get()));

    std::rewind(f);
    uint8_t block[kPsgSmsSaveSize];
    ASSERT_EQ(std::fread(block, 1, sizeof block, f), sizeof block);
    std::fclose(f);
    block[56] = 16;  // leftover must be below 16
    Psg r = make(SEGA_PSG_SMS);
    // Compared through the dump, because this backend has no state hash.
    std::string before = dump(r.get());
    EXPECT_EQ(load_bytes(r.get(), block, sizeof block), 0);
    EXPECT_EQ(dump(r.get()), before);
}

// Long runs without an audible change are produced in one step; the result
// must not depend on how the clocks are split into calls.
TEST(SegaPsgSms, RunSkippingMatchesSampleBySampleCalls) {
    struct Case {
        const char *name;
        std::vector<uint8_t> writes;
        uint8_t panning;
    };
    // Panning 0xDD clears bits 1 and 5, which takes tone 1 off both sides while its counter must
    // still run.
    const Case cases[] = {
        {"all tones audible", {0x8A, 0x05, 0x92, 0xA3, 0x09, 0xB4, 0xCC, 0x02, 0xD6}, 0xFF},
        {"white noise audible", {0x80, 0x03, 0x9F, 0xE4, 0xF2}, 0xFF},
        {"noise on tone 2, tone 2 muted", {0xC7, 0x00, 0xDF, 0xE7, 0xF0}, 0xFF},
        {"tone 1 panned away", {0x80, 0x02, 0x90, 0xA7, 0x00, 0xB0}, 0xDD},
    };
    for (const Case &c : cases) {
        Psg whole = make(SEGA_PSG_SMS), split = make(SEGA_PSG_SMS);
        for (sega_psg *p : {whole.get(), split.get()}) {
            for (uint8_t b : c.writes) sega_psg_write(p, b);
            sega_psg_write_stereo(p, c.panning);
        }
        const uint32_t samples = 4000;
        sega_psg_advance(whole.get(), samples * 16 + 5);
        // One sample per call leaves no run to skip, so this chip serves as the reference for the
        // single long call.
        for (uint32_t i = 0; i < samples; ++i) sega_psg_advance(split.get(), 16);
        sega_psg_advance(split.get(), 5);
        std::vector<int16_t> a(2 * samples), b(2 * samples);
        ASSERT_EQ(sega_psg_render(whole.get(), a.data(), samples), samples) << c.name;
        ASSERT_EQ(sega_psg_render(split.get(), b.data(), samples), samples) << c.name;
        EXPECT_EQ(a, b) << c.name;
        EXPECT_EQ(dump(whole.get()), dump(split.get())) << c.name;
        // Two silent buffers would also be equal, so each case must contain at least one nonzero
        // sample.
        bool sound = false;
        for (int16_t v : a) sound |= v != 0;
        EXPECT_TRUE(sound) << c.name;
    }
}
