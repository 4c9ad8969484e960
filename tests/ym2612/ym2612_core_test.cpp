// The FM core as a library: instances, register routing, the DAC register,
// the saved state, and runs against single clocks. The sound itself is
// checked against the reference scripts by the ym2612_reference test.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "audio/ym2612_core.h"

namespace {

struct Chip {
    ymfm::ymfm_interface intf;
    ymfm::ym2612 chip{intf};
    void w(int part, uint8_t reg, uint8_t value) {
        chip.write(part * 2, reg);
        chip.write(part * 2 + 1, value);
    }
    // A sustained organ-like note on channel ch (0-5), all four operators
    // sounding, with LFO AM/PM, feedback and an SSG-EG operator.
    void note(int ch, uint8_t fnum_lo, uint8_t block_hi) {
        int part = ch / 3, c = ch % 3;
        for (int op = 0; op < 4; op++) {
            uint8_t o = uint8_t(c + op * 4);
            w(part, 0x30 + o, uint8_t(0x01 + op));      // MUL
            w(part, 0x40 + o, uint8_t(0x10 + op * 4));  // TL
            w(part, 0x50 + o, 0x1F);                    // AR
            w(part, 0x60 + o, uint8_t(0x85));           // AM on, DR 5
            w(part, 0x70 + o, 0x02);
            w(part, 0x80 + o, 0x47);
            w(part, 0x90 + o, op == 2 ? 0x0A : 0x00);  // SSG-EG alternate on op 2
        }
        w(part, 0xB0 + c, 0x3C);  // FB 7, algorithm 4
        w(part, 0xB4 + c, 0xF7);  // both sides, AMS 3, PMS 7
        w(part, 0xA4 + c, block_hi);
        w(part, 0xA0 + c, fnum_lo);
        w(0, 0x28, uint8_t(0xF0 | (part * 4 + c)));
    }
    std::vector<int32_t> run(int samples) {
        std::vector<int32_t> out;
        for (int i = 0; i < samples; i++) {
            chip.clock();
            for (uint32_t ch = 0; ch < 6; ch++) {
                int32_t o[2] = {0, 0};
                if (chip.channel_active(ch)) chip.output_4op(ch, o, 5, 256);
                out.push_back(o[0]);
                out.push_back(o[1]);
            }
        }
        return out;
    }
};

bool any_nonzero(const std::vector<int32_t> &v) {
    for (int32_t x : v)
        if (x) return true;
    return false;
}

TEST(Ym2612Core, ResetLeavesSilenceAndCentredPanning) {
    Chip c;
    c.note(0, 0x69, 0x22);
    c.run(10);
    c.chip.reset();
    for (uint32_t part = 0; part < 2; part++)
        for (uint32_t r = 0x20; r < 0xB7; r++) {
            uint8_t want = (r >= 0xB4 && r <= 0xB6) ? 0xC0 : 0x00;
            EXPECT_EQ(c.chip.reg(part << 8 | r), want) << std::hex << part << ":" << r;
        }
    EXPECT_FALSE(c.chip.dac_enabled());
    EXPECT_EQ(c.chip.dac_value(), 0);
    EXPECT_FALSE(any_nonzero(c.run(200)));
    EXPECT_EQ(c.chip.active_channels(), 0u);
}

TEST(Ym2612Core, InstancesAreIndependent) {
    Chip a, b, twin;
    a.note(1, 0x69, 0x22);
    a.note(5, 0x0F, 0x1A);
    twin.note(1, 0x69, 0x22);
    twin.note(5, 0x0F, 0x1A);
    std::vector<int32_t> ra, rb, rt;
    // Interleave the clocks so that any shared state would show.
    for (int i = 0; i < 20; i++) {
        auto x = a.run(100), y = b.run(100), z = twin.run(100);
        ra.insert(ra.end(), x.begin(), x.end());
        rb.insert(rb.end(), y.begin(), y.end());
        rt.insert(rt.end(), z.begin(), z.end());
    }
    EXPECT_TRUE(any_nonzero(ra));
    EXPECT_FALSE(any_nonzero(rb));
    EXPECT_EQ(ra, rt);
    EXPECT_EQ(a.chip.active_channels(), (1u << 1) | (1u << 5));
}

TEST(Ym2612Core, WriteRoutingRules) {
    struct Case {
        const char *what;
        std::vector<std::array<uint8_t, 3>> writes;  // part, reg, value
        bool sounds;
    };
    // Channel 1 fully set up except for frequency and key.
    const Case cases[] = {
        {"frequency and key on", {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}, {0, 0x28, 0xF0}}, true},
        {"low byte without a latched high byte is ignored",
         {{0, 0xA0, 0x69}, {0, 0x28, 0xF0}},
         false},
        {"high byte alone is only latched", {{0, 0xA4, 0x22}, {0, 0x28, 0xF0}}, false},
        {"key register of part II is not a key register",
         {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}, {1, 0x28, 0xF0}},
         false},
        {"key on of channel number 3 is ignored",
         {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}, {0, 0x28, 0xF3}},
         false},
        {"key on with no operator bits",
         {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}, {0, 0x28, 0x00}},
         false},
    };
    for (const Case &k : cases) {
        Chip c;
        for (int op = 0; op < 4; op++) {
            c.w(0, uint8_t(0x30 + op * 4), 0x01);
            c.w(0, uint8_t(0x40 + op * 4), 0x00);
            c.w(0, uint8_t(0x50 + op * 4), 0x1F);
            c.w(0, uint8_t(0x80 + op * 4), 0x0F);
        }
        c.w(0, 0xB0, 0x07);
        for (auto &wr : k.writes) c.w(wr[0], wr[1], wr[2]);
        EXPECT_EQ(any_nonzero(c.run(400)), k.sounds) << k.what;
    }
}

TEST(Ym2612Core, DacRegister) {
    struct Case {
        uint8_t r2a, r2c;
        int32_t want;
    };
    const Case cases[] = {
        {0x80, 0x00, 0},    {0x80, 0x08, 1},  {0xFF, 0x00, 254}, {0xFF, 0x08, 255},
        {0x00, 0x00, -256}, {0x7F, 0x08, -1}, {0x81, 0x00, 2},
    };
    for (const Case &k : cases) {
        Chip c;
        c.w(0, 0x2C, k.r2c);
        c.w(0, 0x2A, k.r2a);
        EXPECT_EQ(c.chip.dac_value(), k.want) << std::hex << int(k.r2a) << "/" << int(k.r2c);
    }
    Chip c;
    c.w(0, 0x2B, 0x80);
    EXPECT_TRUE(c.chip.dac_enabled());
    c.w(0, 0x2B, 0x7F);
    EXPECT_FALSE(c.chip.dac_enabled());
    c.w(1, 0x2B, 0x80);  // part II has no DAC registers
    EXPECT_FALSE(c.chip.dac_enabled());
}

// write_dac is write(1, data) with part I's address on 2Ah, and says
// whether the DAC's value moved: the same register and value from every
// low bit (2Ch) and byte before, for bytes that change the value and one
// that does not.
TEST(Ym2612Core, WriteDacIsTheDataPortOnTheDacRegister) {
    const uint8_t befores[] = {0x00, 0x7F, 0x80, 0x81, 0xFF};
    const uint8_t datas[] = {0x00, 0x7F, 0x80, 0x81, 0xFF};
    for (uint8_t r2c : {uint8_t(0x00), uint8_t(0x08)}) {
        for (uint8_t before : befores) {
            for (uint8_t data : datas) {
                Chip a, b;
                for (Chip *c : {&a, &b}) {
                    c->w(0, 0x2C, r2c);
                    c->w(0, 0x2A, before);
                }
                const int32_t was = a.chip.dac_value();
                a.chip.write(1, data);
                EXPECT_EQ(b.chip.write_dac(data), a.chip.dac_value() != was)
                    << std::hex << int(r2c) << " " << int(before) << " " << int(data);
                EXPECT_EQ(b.chip.dac_value(), a.chip.dac_value());
                EXPECT_EQ(b.chip.reg(0x2A), a.chip.reg(0x2A));
                EXPECT_EQ(b.chip.latch(0), a.chip.latch(0));
            }
        }
    }
}

// Channel 1 with operator 4 alone as the carrier (algorithm 7, the others
// silent): AR 31, the given decay rate, sustain at the bottom, the given
// SSG-EG byte, keyed on with block and fnum from the arguments.
void lone_carrier(Chip &c, uint8_t dr, uint8_t ssg, uint8_t block_hi, uint8_t fnum_lo) {
    for (int op = 0; op < 4; op++) {
        uint8_t o = uint8_t(op * 4);
        bool carrier = op == 3;
        c.w(0, 0x30 + o, 0x01);
        c.w(0, 0x40 + o, carrier ? 0x00 : 0x7F);
        c.w(0, 0x50 + o, 0x1F);
        c.w(0, 0x60 + o, carrier ? dr : 0x00);
        c.w(0, 0x70 + o, 0x00);
        c.w(0, 0x80 + o, 0xFF);
        c.w(0, 0x90 + o, carrier ? ssg : 0x00);
    }
    c.w(0, 0xB0, 0x07);
    c.w(0, 0xA4, block_hi);
    c.w(0, 0xA0, fnum_lo);
    c.w(0, 0x28, 0x80);
}

int32_t peak(const std::vector<int32_t> &v) {
    int32_t m = 0;
    for (int32_t x : v) m = std::max(m, x < 0 ? -x : x);
    return m;
}

// The envelope counter has 12 bits. The slowest rates (DR 1 at a low key
// code gives rate 2) take their step pattern from its top bits, so a slow
// decay started 4096 envelope clocks (12,288 samples) after reset sounds
// exactly like one started at reset; with a wider counter its steps would
// fall differently.
TEST(Ym2612Core, EnvelopeCounterWrapsAfter4096Clocks) {
    Chip at_reset, later;
    later.run(4096 * 3);
    lone_carrier(at_reset, 0x01, 0x00, 0x0A, 0x40);
    lone_carrier(later, 0x01, 0x00, 0x0A, 0x40);
    std::vector<int32_t> a = at_reset.run(4096 * 3 * 3);
    EXPECT_TRUE(any_nonzero(a));
    EXPECT_EQ(a, later.run(4096 * 3 * 3));
}

// SSG-EG switched off while a note sounds drops the output inversion at
// once, and switched on again in a mode that starts uninverted it does not
// bring the old inversion back: the operator below sits at attenuation 0
// (no decay), so it is quiet only while inverted.
TEST(Ym2612Core, SsgEgOffClearsTheInversion) {
    struct Case {
        const char *what;
        uint8_t off, on;
    };
    const Case cases[] = {
        {"off, then hold", 0x04, 0x09},
        {"off, then repeat", 0x04, 0x08},
        {"off with all mode bits, then alternate hold", 0x07, 0x0B},
    };
    for (const Case &k : cases) {
        Chip c;
        lone_carrier(c, 0x00, 0x0C, 0x22, 0x69);  // inverted from key-on
        c.run(200);
        EXPECT_LE(peak(c.run(400)), 1) << k.what << ": inverted";
        c.w(0, 0x9C, k.off);
        EXPECT_GT(peak(c.run(400)), 200) << k.what << ": SSG-EG off";
        c.w(0, 0x9C, k.on);
        EXPECT_GT(peak(c.run(400)), 200) << k.what << ": SSG-EG on again";
    }
}

// A silent channel's feedback history moves on while it waits for its next
// note, whether the chip's other channels are silent too (the clock then
// does nothing else) or one of them holds a note: the saved history and the
// next note agree. The history starts from a restored state with three
// different outputs in it.
TEST(Ym2612Core, SilentChannelsMoveTheirFeedbackHistoryOn) {
    Chip src;
    for (int op = 0; op < 4; op++) {
        const uint8_t o = uint8_t(op * 4);
        src.w(0, 0x30 + o, 0x01);                            // MUL 1
        src.w(0, 0x40 + o, uint8_t(op == 0 ? 0x00 : 0x7F));  // operator 1 heard alone
        src.w(0, 0x50 + o, 0x1F);
    }
    src.w(0, 0xB0, 0x3F);  // FB 7, algorithm 7
    src.w(0, 0xA4, 0x22);
    src.w(0, 0xA0, 0x69);
    std::vector<uint8_t> image;
    src.chip.save_state(image);
    const size_t channel1 = image.size() - 36;  // fb[0], fb[1], last output
    const int16_t history[3] = {900, -1700, 2500};
    for (int k = 0; k < 3; k++) {
        image[channel1 + 2 * k] = uint8_t(history[k]);
        image[channel1 + 2 * k + 1] = uint8_t(history[k] >> 8);
    }
    auto saved_history = [&](const Chip &c) {
        std::vector<uint8_t> now;
        c.chip.save_state(now);
        return std::vector<uint8_t>(now.begin() + long(channel1), now.begin() + long(channel1) + 6);
    };
    for (int wait : {0, 1, 2, 3, 40}) {
        Chip quiet, busy;
        ASSERT_TRUE(quiet.chip.restore_state(image.data(), image.size()));
        ASSERT_TRUE(busy.chip.restore_state(image.data(), image.size()));
        busy.note(5, 0x20, 0x1A);
        quiet.run(wait);
        busy.run(wait);
        EXPECT_EQ(quiet.chip.active_channels(), 0u);
        EXPECT_EQ(busy.chip.active_channels() & 1u, 0u);
        EXPECT_EQ(saved_history(quiet), saved_history(busy)) << "after " << wait << " clocks";
        for (Chip *c : {&quiet, &busy}) c->w(0, 0x28, 0x10);  // operator 1 on
        const std::vector<int32_t> a = quiet.run(60), b = busy.run(60);
        std::vector<int32_t> a0, b0;
        for (size_t i = 0; i < a.size(); i += 12) {
            a0.push_back(a[i]);
            b0.push_back(b[i]);
        }
        EXPECT_TRUE(any_nonzero(a0)) << wait;
        EXPECT_EQ(a0, b0) << "after " << wait << " silent clocks";
    }
}

TEST(Ym2612Core, SavedStateContinuesExactly) {
    Chip a;
    a.w(0, 0x22, 0x0B);  // LFO on
    a.note(0, 0x69, 0x22);
    a.note(2, 0x30, 0x14);
    a.w(0, 0x27, 0x40);  // channel 3 special mode with its own frequencies
    a.w(0, 0xAD, 0x1B);
    a.w(0, 0xA9, 0x18);
    a.note(4, 0xC2, 0x3D);
    a.w(0, 0x2B, 0x80);
    a.w(0, 0x2A, 0x9C);
    a.w(0, 0xA4, 0x2A);  // a latched high byte is part of the state
    a.run(3000);
    std::vector<uint8_t> image;
    a.chip.save_state(image);
    ASSERT_EQ(image.size(), ymfm::ym2612::state_size());
    Chip b;
    ASSERT_TRUE(b.chip.restore_state(image.data(), image.size()));
    a.w(0, 0xA0, 0x11);
    b.w(0, 0xA0, 0x11);
    EXPECT_EQ(a.run(5000), b.run(5000));
    EXPECT_EQ(a.chip.dac_value(), b.chip.dac_value());
}

// Images saved before the envelope counter was kept to 12 bits may hold a
// wider count: such an image is taken and goes on from the count's low 12
// bits, exactly like the chip it came from.
TEST(Ym2612Core, RestoreTakesAWiderEnvelopeCount) {
    Chip a;
    a.note(0, 0x69, 0x22);
    a.note(4, 0xC2, 0x1D);
    a.run(2500);
    std::vector<uint8_t> image;
    a.chip.save_state(image);
    constexpr size_t k_eg_counter_at = 8 + 512 + 2 + 4 + 12 + 6 + 2 + 1;
    uint32_t count = 0;
    for (int i = 0; i < 4; i++) count |= uint32_t(image[k_eg_counter_at + i]) << (8 * i);
    ASSERT_LT(count, 0x1000u);
    count += 0x13000;  // the low 12 bits stay
    for (int i = 0; i < 4; i++) image[k_eg_counter_at + i] = uint8_t(count >> (8 * i));
    Chip b;
    ASSERT_TRUE(b.chip.restore_state(image.data(), image.size()));
    EXPECT_EQ(a.run(4096 * 3 + 500), b.run(4096 * 3 + 500));
}

// Random register traffic (every register group, keys, LFO, channel 3
// mode, DAC, frequency latches) with a save and restore at random points:
// the restored copy must continue exactly like the original.
TEST(Ym2612Core, SavedStateIsCompleteUnderRandomTraffic) {
    std::mt19937 rng(0x2612);
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    Chip a;
    int sounding_rounds = 0;
    for (int round = 0; round < 40; round++) {
        for (int i = 0; i < 24; i++) {
            uint32_t kind = pick(10);
            if (kind == 0) {
                a.w(0, 0x28, uint8_t(pick(256)));
            } else if (kind == 1) {
                static const uint8_t globals[] = {0x22, 0x27, 0x2A, 0x2B, 0x2C};
                a.w(0, globals[pick(5)], uint8_t(pick(256)));
            } else {
                a.w(int(pick(2)), uint8_t(0x30 + pick(0x87)), uint8_t(pick(256)));
            }
        }
        a.run(int(pick(600)));
        std::vector<uint8_t> image;
        a.chip.save_state(image);
        Chip b;
        ASSERT_TRUE(b.chip.restore_state(image.data(), image.size()));
        int n = int(pick(400)) + 1;
        std::vector<int32_t> ra = a.run(n);
        ASSERT_EQ(ra, b.run(n)) << "round " << round;
        ASSERT_EQ(a.chip.dac_value(), b.chip.dac_value());
        sounding_rounds += any_nonzero(ra);
    }
    EXPECT_GT(sounding_rounds, 10);  // the traffic really makes sound
}

TEST(Ym2612Core, RestoreRefusesDamagedImagesAndKeepsState) {
    Chip a;
    a.note(3, 0x69, 0x22);
    a.run(500);
    std::vector<uint8_t> good;
    a.chip.save_state(good);

    Chip live;
    live.note(1, 0x10, 0x12);
    live.run(700);
    std::vector<uint8_t> before;
    live.chip.save_state(before);

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // short
    auto longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    auto magic = good;
    magic[0] ^= 1;
    bad.push_back(magic);
    auto version = good;
    version[4] = 9;
    bad.push_back(version);
    auto state = good;
    state[state.size() - 6 * 6 - 24 * 10 + 6] = 7;  // operator 0 envelope state out of range
    bad.push_back(state);
    for (size_t i = 0; i < bad.size(); i++) {
        EXPECT_FALSE(live.chip.restore_state(bad[i].data(), bad[i].size())) << i;
        std::vector<uint8_t> after;
        live.chip.save_state(after);
        EXPECT_EQ(after, before) << i;
    }
    EXPECT_FALSE(live.chip.restore_state(nullptr, good.size()));
    EXPECT_TRUE(live.chip.restore_state(good.data(), good.size()));
}

}  // namespace

namespace {

// One case of the run table: every channel on one algorithm and feedback
// level, loud enough that the carriers saturate, with or without the LFO
// (AM and vibrato) and channel 3's own operator frequencies.
struct RunCase {
    uint8_t alg, fb;
    bool lfo, ch3_special;
};

void play_case(Chip &c, const RunCase &k) {
    c.w(0, 0x22, k.lfo ? 0x0D : 0x00);
    c.w(0, 0x27, k.ch3_special ? 0x40 : 0x00);
    for (int ch = 0; ch < 6; ch++) {
        int part = ch / 3, cc = ch % 3;
        for (int op = 0; op < 4; op++) {
            uint8_t o = uint8_t(cc + op * 4);
            c.w(part, 0x30 + o, uint8_t((op * 3 + ch) & 0x7F));             // DT, MUL
            c.w(part, 0x40 + o, uint8_t(op == 3 ? 0 : ch * 3));             // TL: loud
            c.w(part, 0x50 + o, uint8_t(0x1A + op));                        // AR
            c.w(part, 0x60 + o, uint8_t((op & 1 ? 0x80 : 0) | (ch + op)));  // AM, DR
            c.w(part, 0x70 + o, uint8_t(op + 1));
            c.w(part, 0x80 + o, uint8_t(0x23 + op * 0x11));
            c.w(part, 0x90 + o, 0x00);
        }
        c.w(part, 0xB0 + cc, uint8_t(k.fb << 3 | k.alg));
        c.w(part, 0xB4 + cc, uint8_t(0xC0 | (k.lfo ? 0x37 : 0)));
        c.w(part, 0xA4 + cc, uint8_t(0x12 + ch * 3));
        c.w(part, 0xA0 + cc, uint8_t(0x31 + ch * 29));
    }
    for (int op = 0; op < 3; op++) {  // channel 3's operators 1-3
        c.w(0, uint8_t(0xAC + op), uint8_t(0x1A + op * 5));
        c.w(0, uint8_t(0xA8 + op), uint8_t(0x80 + op * 37));
    }
    for (int ch = 0; ch < 6; ch++) c.w(0, 0x28, uint8_t(0xF0 | ((ch / 3) * 4 + ch % 3)));
}

}  // namespace

// generate() against one clock() and output_4op() at a time over a table
// of every algorithm, feedback level, LFO setting and channel 3's special
// mode, in runs of every length from 1 to 64 (the steady stretches then
// start and end everywhere), through a key-off half-way: each channel's
// samples and, after every run, the whole saved state agree.
TEST(Ym2612Core, RunsMatchClockByClockOverEveryVoiceShape) {
    std::vector<RunCase> cases;
    for (uint8_t alg = 0; alg < 8; alg++)
        for (uint8_t fb = 0; fb < 8; fb++)
            for (int mode = 0; mode < 4; mode++)
                cases.push_back({alg, fb, (mode & 1) != 0, mode >= 2});
    for (const RunCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "alg " << int(k.alg) << " fb " << int(k.fb) << " lfo "
                                        << k.lfo << " ch3 " << k.ch3_special);
        Chip a, b;
        play_case(a, k);
        play_case(b, k);
        constexpr int kSamples = 2 * 2080;  // twice 1 + 2 + ... + 64
        int done = 0, length = 1, mismatches = 0;
        bool heard = false, released = false;
        while (done < kSamples) {
            if (done >= kSamples / 2 && !released) {
                released = true;
                for (int ch = 0; ch < 6; ch++) {
                    const uint8_t sel = uint8_t((ch / 3) * 4 + ch % 3);
                    a.w(0, 0x28, sel);
                    b.w(0, 0x28, sel);
                }
            }
            const uint32_t n = uint32_t(std::min(length, kSamples - done));
            const std::vector<int32_t> one = a.run(int(n));
            ymfm::ym2612::RunOutput rows;
            const uint32_t written = b.chip.generate(n, ymfm::ym2612::ALL_CHANNELS, rows);
            for (uint32_t ch = 0; ch < 6; ch++)
                for (uint32_t i = 0; i < n; i++) {
                    const int32_t want = one[(i * 6 + ch) * 2];
                    const int32_t got = ((written >> ch) & 1) ? rows[ch][i] : 0;
                    heard |= want != 0;
                    if (want != got && mismatches++ < 3)
                        ADD_FAILURE() << "channel " << ch << " sample " << done + int(i) << ": "
                                      << got << ", clock by clock " << want;
                }
            done += int(n);
            length = length % 64 + 1;
            std::vector<uint8_t> sa, sb;
            a.chip.save_state(sa);
            b.chip.save_state(sb);
            if (sa != sb && mismatches++ < 3)
                ADD_FAILURE() << "the saved state differs after sample " << done;
        }
        EXPECT_TRUE(heard);
        EXPECT_EQ(mismatches, 0);
    }
}
