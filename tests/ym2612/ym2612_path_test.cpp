// The YM2612 path around the core: output levels of silence and of the DAC,
// the rings, the FM block of save-state files and the "fm" section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "audio/ym2612.h"

namespace {

void w(int part, uint8_t reg, uint8_t value) {
    ym2612_write(uint8_t(part * 2), reg);
    ym2612_write(uint8_t(part * 2 + 1), value);
}

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> section() {
    std::vector<uint8_t> s(ym2612_section_save(nullptr, 0));
    EXPECT_EQ(ym2612_section_save(s.data(), s.size()), s.size());
    return s;
}

// The FM block of a save-state file as ym2612_save_state writes it.
void save_block(std::vector<uint8_t> *block) {
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ym2612_save_state(f), 1);
    block->resize(size_t(std::ftell(f)));
    std::rewind(f);
    ASSERT_EQ(std::fread(block->data(), 1, block->size(), f), block->size());
    std::fclose(f);
}

// ym2612_load_state on a file holding exactly these bytes.
int load_block(const std::vector<uint8_t> &bytes) {
    std::FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    int ok = ym2612_load_state(f);
    std::fclose(f);
    return ok;
}

// Offset of the mask word in a section or an FM block.
size_t mask_offset(const std::vector<uint8_t> &s) { return 4 + le32(s.data()) + 20; }

void play_note(int ch) {
    int part = ch / 3, c = ch % 3;
    for (int op = 0; op < 4; op++) {
        uint8_t o = uint8_t(c + op * 4);
        w(part, 0x30 + o, 0x01);
        w(part, 0x40 + o, op == 3 ? 0x00 : 0x7F);
        w(part, 0x50 + o, 0x1F);
        w(part, 0x80 + o, 0x0F);
    }
    w(part, 0xB0 + c, 0x07);
    w(part, 0xA4 + c, 0x22);
    w(part, 0xA0 + c, 0x69);
    w(0, 0x28, uint8_t(0x80 | (part * 4 + c)));
}

std::vector<int16_t> take(uint32_t frames, bool raw = false) {
    std::vector<int16_t> out(frames * 2);
    uint32_t got = raw ? ym2612_render_pair(nullptr, out.data(), frames)
                       : ym2612_render_pair(out.data(), nullptr, frames);
    out.resize(got * 2);
    return out;
}

class Ym2612Path : public ::testing::Test {
protected:
    void SetUp() override {
        // A previous case may have loaded a channel mask: put 127 back.
        ym2612_init();
        std::vector<uint8_t> s = section();
        put_le32(&s[mask_offset(s)], kYm2612AllChannels);
        ASSERT_EQ(ym2612_section_load(s.data(), s.size()), 1);
        ym2612_init();
    }
};

TEST_F(Ym2612Path, SilenceSitsAtTheCrossoverOffset) {
    ym2612_advance(300 * kYm2612ClocksPerSample);
    ASSERT_EQ(ym2612_available(), 300u);
    std::vector<int16_t> both(600), raw(600);
    ASSERT_EQ(ym2612_render_pair(both.data(), raw.data(), 300), 300u);
    for (int16_t v : raw) EXPECT_EQ(v, 383);
    // The filter rises from 0 and settles at 380 (truncation keeps it below 383).
    EXPECT_GT(both[0], 0);
    EXPECT_LT(both[0], 380);
    for (size_t i = 2; i < both.size(); i++) EXPECT_GE(both[i], both[i - 2]);
    for (size_t i = 400; i < both.size(); i++) EXPECT_EQ(both[i], 380);
    EXPECT_EQ(ym2612_available(), 0u);
}

TEST_F(Ym2612Path, MasterClockRemainder) {
    ym2612_advance(1007);
    EXPECT_EQ(ym2612_available(), 0u);
    EXPECT_EQ(ym2612_master_accum(), 1007u);
    ym2612_advance(1);
    EXPECT_EQ(ym2612_available(), 1u);
    EXPECT_EQ(ym2612_master_accum(), 0u);
    ym2612_advance(895780);  // one audio frame
    EXPECT_EQ(ym2612_available(), 1u + 888u);
    EXPECT_EQ(ym2612_master_accum(), 895780u % 1008u);
}

TEST_F(Ym2612Path, DacLevels) {
    struct Case {
        uint8_t enable, r2a, r2c, pan;
        int16_t left, right;
    };
    // Five silent FM channels give 5 x 4; the DAC d adds d + 4 (d >= 0) or
    // d - 3 per panned side and 4 on the others.
    const Case cases[] = {
        {0x80, 0x80, 0x00, 0xC0, 383, 383},      // centre: 0 + 4
        {0x80, 0x80, 0x08, 0xC0, 399, 399},      // test bit gives d = 1
        {0x80, 0xFF, 0x00, 0xC0, 4447, 4447},    // d = 254
        {0x80, 0x00, 0x00, 0xC0, -3823, -3823},  // d = -256
        {0x80, 0x7F, 0x00, 0xC0, 239, 239},      // d = -2
        {0x80, 0xFF, 0x00, 0x80, 4447, 383},     // left only
        {0x80, 0xFF, 0x00, 0x40, 383, 4447},     // right only
        {0x80, 0xFF, 0x00, 0x00, 383, 383},      // no side: still + 4 each
        {0x00, 0xFF, 0x00, 0xC0, 383, 383},      // DAC off: channel 6 is silent
    };
    for (const Case &k : cases) {
        ym2612_init();
        w(0, 0x2C, k.r2c);
        w(0, 0x2A, k.r2a);
        w(0, 0x2B, k.enable);
        w(1, 0xB6, k.pan);
        ym2612_advance(4 * kYm2612ClocksPerSample);
        std::vector<int16_t> raw = take(4, true);
        ASSERT_EQ(raw.size(), 8u);
        EXPECT_EQ(raw[6], k.left) << std::hex << int(k.r2a) << " pan " << int(k.pan);
        EXPECT_EQ(raw[7], k.right) << std::hex << int(k.r2a) << " pan " << int(k.pan);
    }
}

TEST_F(Ym2612Path, RenderPairCopiesWhatIsWaiting) {
    ym2612_advance(10 * kYm2612ClocksPerSample);
    EXPECT_EQ(ym2612_render_pair(nullptr, nullptr, 10), 0u);
    int16_t buf[40];
    EXPECT_EQ(ym2612_render_pair(buf, nullptr, 0), 0u);
    EXPECT_EQ(ym2612_available(), 10u);
    EXPECT_EQ(ym2612_render_pair(buf, nullptr, 4), 4u);
    EXPECT_EQ(ym2612_available(), 6u);
    EXPECT_EQ(ym2612_render_pair(nullptr, buf, 20), 6u);
    EXPECT_EQ(ym2612_available(), 0u);
    // A full ring stops rendering.
    ym2612_advance(9000 * kYm2612ClocksPerSample);
    EXPECT_EQ(ym2612_available(), kYm2612RingFrames);
    ym2612_advance(kYm2612ClocksPerSample);
    EXPECT_EQ(ym2612_available(), kYm2612RingFrames);
}

TEST_F(Ym2612Path, StateBlockRoundTrip) {
    play_note(0);
    play_note(4);
    ym2612_advance(777 * kYm2612ClocksPerSample + 500);
    take(777);
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ym2612_save_state(f), 1);
    long size = std::ftell(f);
    EXPECT_EQ(size, long(4 + ymfm::ym2612::state_size() + 40));

    ym2612_advance(2000 * kYm2612ClocksPerSample);
    std::vector<int16_t> first = take(2000);

    std::rewind(f);
    ASSERT_EQ(ym2612_load_state(f), 1);
    EXPECT_EQ(std::ftell(f), size);
    EXPECT_EQ(ym2612_master_accum(), 500u);
    EXPECT_EQ(ym2612_available(), 0u);
    ym2612_advance(2000 * kYm2612ClocksPerSample);
    EXPECT_EQ(take(2000), first);
    std::fclose(f);
}

TEST_F(Ym2612Path, StateBlockRefusals) {
    play_note(2);
    ym2612_advance(100 * kYm2612ClocksPerSample + 3);
    std::vector<uint8_t> block;
    ASSERT_NO_FATAL_FAILURE(save_block(&block));
    uint32_t n = le32(block.data());

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char *what, size_t offset, uint32_t value) {
        std::vector<uint8_t> b = block;
        put_le32(&b[offset], value);
        cases.push_back({what, b});
    };
    with("mask 128", 4 + n + 20, 128);
    with("remainder 1008", 4 + n, 1008);
    with("chip state length 1,048,577", 0, 1048577);
    cases.push_back({"one byte short", std::vector<uint8_t>(block.begin(), block.end() - 1)});
    {
        // A chip image one byte shorter than the chip's own state.
        std::vector<uint8_t> b = block;
        b.erase(b.begin() + 4 + n - 1);
        put_le32(b.data(), n - 1);
        cases.push_back({"short chip image", b});
    }

    ym2612_advance(50 * kYm2612ClocksPerSample);
    std::vector<uint8_t> before = section();
    for (const Case &k : cases) {
        EXPECT_EQ(load_block(k.bytes), 0) << k.what;
        EXPECT_EQ(section(), before) << k.what;
    }
    // The untouched block still loads.
    EXPECT_EQ(load_block(block), 1);
    EXPECT_EQ(ym2612_master_accum(), 3u);
}

TEST_F(Ym2612Path, SaveAfterUnmaskedFramesCarriesTheCanonicalFilterState) {
    play_note(1);
    ym2612_advance(64 * kYm2612ClocksPerSample);
    std::vector<uint8_t> b;
    ASSERT_NO_FATAL_FAILURE(save_block(&b));
    size_t tail = 4 + le32(b.data());
    EXPECT_EQ(le32(&b[tail + 20]), kYm2612AllChannels);
    // Mask record history == canonical input and output history.
    EXPECT_EQ(0, std::memcmp(&b[tail + 24], &b[tail + 4], 16));
    EXPECT_NE(le32(&b[tail + 12]), 0u);  // the filter has moved
}

TEST_F(Ym2612Path, SectionFramingAndRefusals) {
    ym2612_advance(5 * kYm2612ClocksPerSample);
    std::vector<uint8_t> s = section();
    uint32_t n = le32(s.data());
    EXPECT_EQ(s.size(), 48 + n + 16 * 5u);
    EXPECT_EQ(le32(&s[44 + n]), 5u);
    EXPECT_EQ(ym2612_section_save(s.data(), s.size() - 1), 0u);

    std::vector<uint8_t> mask128 = s;
    put_le32(&mask128[mask_offset(s)], 128);
    std::vector<uint8_t> k8193 = s;
    put_le32(&k8193[44 + n], 8193);
    std::vector<uint8_t> longer = s;
    longer.push_back(0);
    const std::vector<uint8_t> *bad[] = {&mask128, &k8193, &longer};
    for (const auto *b : bad) {
        EXPECT_EQ(ym2612_section_load(b->data(), b->size()), 0);
        EXPECT_EQ(ym2612_available(), 5u);
    }
    EXPECT_EQ(ym2612_section_load(nullptr, s.size()), 0);
    EXPECT_EQ(ym2612_section_load(s.data(), 3), 0);

    // Round trip: the waiting frames come back.
    std::vector<int16_t> frames = take(5, true);
    ASSERT_EQ(ym2612_section_load(s.data(), s.size()), 1);
    EXPECT_EQ(ym2612_available(), 5u);
    EXPECT_EQ(take(5, true), frames);
}

TEST_F(Ym2612Path, MaskedStreamMutesChannels) {
    play_note(0);
    ym2612_advance(10 * kYm2612ClocksPerSample);
    take(10);
    // Mute FM channel 1 in the masked stream only.
    std::vector<uint8_t> s = section();
    put_le32(&s[mask_offset(s)], kYm2612AllChannels & ~1u);
    ASSERT_EQ(ym2612_section_load(s.data(), s.size()), 1);
    EXPECT_EQ(ym2612_channel_mask(), 126u);

    ym2612_advance(200 * kYm2612ClocksPerSample);
    std::vector<uint8_t> t = section();
    uint32_t n = le32(t.data());
    uint32_t k = le32(&t[44 + n]);
    ASSERT_EQ(k, 200u);
    const uint8_t *runs = &t[48 + n];
    auto frame = [&](int run, uint32_t i, int side) {
        const uint8_t *p = runs + size_t(run) * 4 * k + i * 4 + side * 2;
        return int16_t(uint16_t(p[0] | p[1] << 8));
    };
    bool canonical_sounds = false;
    for (uint32_t i = 0; i < k; i++) {
        canonical_sounds = canonical_sounds || frame(1, i, 0) != 383;
        EXPECT_EQ(frame(3, i, 0), 383) << i;  // masked raw: only crossover offsets
        EXPECT_EQ(frame(3, i, 1), 383) << i;
    }
    EXPECT_TRUE(canonical_sounds);
    // The mixer's rings are the canonical ones.
    std::vector<int16_t> raw = take(200, true);
    for (uint32_t i = 0; i < k; i++) EXPECT_EQ(raw[i * 2], frame(1, i, 0));
}

// The path against the chip clocked one sample at a time with its outputs
// summed, scaled and filtered as the path's rules say, under busy random
// traffic (notes and releases on every channel, algorithms, feedback,
// panning, the LFO, SSG-EG, channel 3's special mode, the DAC switched on
// and off and fed): every filtered and raw sample is the same, in the
// canonical stream and in the masked one.
TEST_F(Ym2612Path, RendersWhatTheChipClockedSampleBySampleGives) {
    struct Model {
        ymfm::ymfm_interface intf;
        ymfm::ym2612 chip{intf};
        int32_t x_prev[2][2] = {}, y_prev[2][2] = {};  // [canonical, masked][side]
        std::vector<int16_t> out[4];                   // filtered, raw, masked filtered, raw
        void sample(uint32_t mask) {
            chip.clock();
            int32_t sums[2][2] = {};
            const bool dac = chip.dac_enabled();
            auto ladder = [](int32_t v) { return v >= 0 ? v + 4 : v - 3; };
            for (uint32_t ch = 0; ch < (dac ? 5u : 6u); ch++) {
                int32_t o[2] = {0, 0};
                if (chip.channel_active(ch)) chip.output_4op(ch, o, 5, 256);
                for (int side = 0; side < 2; side++) {
                    sums[0][side] += ladder(o[side]);
                    sums[1][side] += ((mask >> ch) & 1) ? ladder(o[side]) : 4;
                }
            }
            if (dac) {
                const uint8_t pan = chip.reg(0x1B6);
                for (int side = 0; side < 2; side++) {
                    const int32_t v = (pan & (0x80 >> side)) ? ladder(chip.dac_value()) : 4;
                    sums[0][side] += v;
                    sums[1][side] += ((mask >> 6) & 1) ? v : 4;
                }
            }
            for (int stream = 0; stream < 2; stream++)
                for (int side = 0; side < 2; side++) {
                    const int32_t x = (sums[stream][side] * 8192) / 390 * 195 / 256;
                    int64_t v = (int64_t(x_prev[stream][side]) + x) * 9484 +
                                int64_t(y_prev[stream][side]) * 46568;
                    int32_t y = v >= (int64_t(1) << 31) ? 32767
                                : v <= -2147418112LL    ? -32768
                                                        : int32_t(v / 65536);
                    x_prev[stream][side] = x;
                    y_prev[stream][side] = y;
                    out[stream * 2].push_back(int16_t(y));
                    out[stream * 2 + 1].push_back(int16_t(std::clamp(x, -32768, 32767)));
                }
        }
    };
    // All heard; some channels muted; some muted and the DAC too.
    for (uint32_t mask : {kYm2612AllChannels, 0x5Au, 0x1Du}) {
        ym2612_init();
        std::vector<uint8_t> s = section();
        put_le32(&s[mask_offset(s)], mask);
        ASSERT_EQ(ym2612_section_load(s.data(), s.size()), 1);
        Model model;
        std::mt19937 rng(mask);
        auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
        auto write = [&](int part, uint8_t reg, uint8_t value) {
            w(part, reg, value);
            model.chip.write(uint32_t(part * 2), reg);
            model.chip.write(uint32_t(part * 2 + 1), value);
        };
        // Loud patches on every channel to start from.
        for (int ch = 0; ch < 6; ch++) {
            const int part = ch / 3, c = ch % 3;
            for (int op = 0; op < 4; op++) {
                const uint8_t o = uint8_t(c + op * 4);
                write(part, 0x30 + o, uint8_t(0x01 + op));
                write(part, 0x40 + o, uint8_t(op == 3 ? 0x04 : 0x18));
                write(part, 0x50 + o, 0x1F);
                write(part, 0x60 + o, 0x85);
                write(part, 0x70 + o, 0x03);
                write(part, 0x80 + o, 0x4A);
            }
            write(part, 0xB0 + c, uint8_t(ch + 0x08 * (ch % 4)));
            write(part, 0xB4 + c, 0xF3);
            write(part, 0xA4 + c, uint8_t(0x1A + ch));
            write(part, 0xA0 + c, uint8_t(0x30 + 21 * ch));
        }
        write(0, 0x22, 0x0C);
        uint32_t accum = 0;
        std::vector<int16_t> got[4];
        // The section carries all four rings' waiting frames; then the
        // mixer's read empties them.
        auto drain = [&] {
            const std::vector<uint8_t> t = section();
            const uint32_t n = le32(t.data());
            const uint32_t k = le32(&t[44 + n]);
            for (int ring = 0; ring < 4; ring++)
                for (uint32_t i = 0; i < k * 2; i++) {
                    const uint8_t *p = &t[48 + n + size_t(ring) * 4 * k + i * 2];
                    got[ring].push_back(int16_t(uint16_t(p[0] | p[1] << 8)));
                }
            take(k);
        };
        for (int step = 0; step < 1500; step++) {
            const int ch = int(pick(6)), part = ch / 3, c = ch % 3;
            switch (pick(16)) {
                case 0:
                case 1: write(0, 0x28, uint8_t((pick(16) << 4) | (part * 4 + c))); break;
                case 2: write(0, 0x28, uint8_t(part * 4 + c)); break;
                case 3: write(part, 0xB0 + c, uint8_t(pick(64))); break;
                case 4: write(part, 0xB4 + c, uint8_t(pick(256))); break;
                case 5:
                    write(part, uint8_t(0x30 + 0x10 * pick(7) + 4 * pick(4) + c),
                          uint8_t(pick(256)));
                    break;
                case 6: write(part, 0x90 + uint8_t(4 * pick(4) + c), uint8_t(pick(16))); break;
                case 7:
                    write(part, 0xA4 + c, uint8_t(pick(64)));
                    write(part, 0xA0 + c, uint8_t(pick(256)));
                    break;
                case 8: write(0, 0x22, uint8_t(pick(16))); break;
                case 9: write(0, 0x27, uint8_t(pick(2) << 6)); break;
                case 10: write(0, 0x2B, uint8_t(pick(2) << 7)); break;
                case 11: write(0, 0x2C, uint8_t(pick(2) << 3)); break;
                default: write(0, 0x2A, uint8_t(pick(256))); break;
            }
            // Up to about 100 samples between writes, often none.
            const uint32_t clocks = pick(3) == 0 ? 0 : pick(100 * kYm2612ClocksPerSample);
            ym2612_advance(clocks);
            accum += clocks;
            for (; accum >= kYm2612ClocksPerSample; accum -= kYm2612ClocksPerSample)
                model.sample(mask);
            // Now and then (several writes and advances apart, so that the
            // path has samples waiting across them) the rings are drained.
            if (pick(4) == 0 || model.out[0].size() - got[0].size() > 2 * 4000) drain();
        }
        drain();
        ASSERT_GT(model.out[0].size(), 60000u);
        for (int ring = 0; ring < 4; ring++) {
            const int want_ring = mask == kYm2612AllChannels ? ring % 2 : ring;
            ASSERT_EQ(got[ring].size(), model.out[want_ring].size()) << ring;
            for (size_t i = 0; i < got[ring].size(); i++)
                ASSERT_EQ(got[ring][i], model.out[want_ring][i])
                    << "mask " << mask << " ring " << ring << " value " << i;
        }
    }
}

// A frame's list taken whole gives what its events one by one give (the
// clocks from the latest time seen advanced before each write, then those
// to the frame's end): the same rings, the same section. The lists mix
// address writes, DAC values that change and that stay, runs of the DAC
// stream (its address written again before each value), other data writes
// (which render what waits), events of other ports, times that go back,
// and a frame long enough to fill the rings.
TEST_F(Ym2612Path, FrameListTakenWholeGivesItsEventsOneByOne) {
    std::mt19937 rng(4812);
    struct Frame {
        std::vector<MixerFrameEvent> events;
        uint32_t end_time;
    };
    std::vector<Frame> frames;
    for (int f = 0; f < 40; f++) {
        Frame fr;
        const bool long_frame = f == 17;
        fr.end_time = long_frame ? 8300u * kYm2612ClocksPerSample : 127000u + rng() % 2000u;
        uint32_t t = 0;
        auto ev = [&](uint8_t port, uint8_t value) {
            fr.events.push_back({t, port, value, uint32_t(fr.events.size())});
        };
        const int n = long_frame ? 300 : 40 + int(rng() % 400);
        for (int i = 0; i < n; i++) {
            const uint32_t kind = rng() % 17;
            // Mostly forward, sometimes back a little, sometimes past the end.
            if (rng() % 8 == 0 && t > 500) t -= rng() % 500;
            else t += rng() % (long_frame ? 60000u : 700u);
            if (kind < 9) {
                ev(0, 0x2A);
                ev(1, uint8_t(rng() % 3 == 0 ? 0x80 : 0x70 + rng() % 0x20));
            } else if (kind == 9) {
                ev(0, 0x2C);
                ev(1, uint8_t(rng() % 16));
            } else if (kind == 10) {
                ev(0, 0x2B);
                ev(1, uint8_t(rng() % 2 ? 0x80 : 0x00));
            } else if (kind == 11) {
                ev(uint8_t(5 + rng() % 3), uint8_t(rng()));  // not the FM chip's
            } else if (kind == 12) {
                ev(0, 0x28);
                ev(1, uint8_t((rng() % 2 ? 0xF0 : 0x00) | (rng() % 3)));
            } else if (kind == 13) {
                const uint8_t part = uint8_t(rng() % 2 * 2);
                ev(part, uint8_t(0x40 + rng() % 16));
                ev(uint8_t(part + 1), uint8_t(rng() % 0x30));
            } else if (kind == 14) {
                ev(0, 0x2A);  // an address with no data after it
            } else if (kind == 15) {
                ev(1, uint8_t(rng()));  // data to whatever address is latched
            } else {
                // A run of the DAC stream's form: the address, the address
                // again with the value, the value often held or back.
                const int run = 1 + int(rng() % 12);
                for (int j = 0; j < run; j++) {
                    ev(0, 0x2A);
                    t += rng() % 900u;
                    ev(0, 0x2A);
                    ev(1, uint8_t(rng() % 4 == 0 ? 0x80 : 0x60 + rng() % 0x40));
                    t += rng() % 900u;
                }
            }
        }
        frames.push_back(fr);
    }
    auto setup = [] {
        ym2612_init();
        play_note(0);
        play_note(1);
        play_note(3);
        w(0, 0x2B, 0x80);
        w(1, 0xB6, 0x80);  // the DAC on the left only
    };
    // The section and the rings read out after every third frame only, so
    // that frames also start with samples waiting (the long frame, the
    // third of its three, finds the rings part full).
    auto run = [&](bool whole) {
        setup();
        std::vector<std::vector<uint8_t>> got;
        for (size_t f = 0; f < frames.size(); f++) {
            const Frame &fr = frames[f];
            if (whole) {
                ym2612_apply_events(fr.events.data(), uint32_t(fr.events.size()), fr.end_time);
            } else {
                uint32_t last = 0;
                for (const MixerFrameEvent &e : fr.events) {
                    if (e.port > 3) continue;
                    const uint32_t t = std::max(e.time, last);
                    if (t > last) ym2612_advance(t - last);
                    ym2612_write(e.port, e.value);
                    last = t;
                }
                if (last < fr.end_time) ym2612_advance(fr.end_time - last);
            }
            if (f % 3 != 2) continue;
            got.push_back(section());
            {
                const std::vector<int16_t> filtered = take(kYm2612RingFrames);
                got.emplace_back(
                    reinterpret_cast<const uint8_t *>(filtered.data()),
                    reinterpret_cast<const uint8_t *>(filtered.data() + filtered.size()));
            }
        }
        got.push_back(section());
        return got;
    };
    const std::vector<std::vector<uint8_t>> one_by_one = run(false);
    const std::vector<std::vector<uint8_t>> whole = run(true);
    ASSERT_EQ(whole.size(), one_by_one.size());
    for (size_t i = 0; i < whole.size(); i++) ASSERT_EQ(whole[i], one_by_one[i]) << "step " << i;
}

// The path installed under the frame mixer: a frame's stamped DAC writes
// land at their sample, and one audio frame gives 888 samples plus the
// remainder carried into the next.
TEST(Ym2612PathOps, UnderTheFrameMixer) {
    audio_mixer_set_fm_ops(ym2612_fm_ops());
    ym2612_init();
    audio_event_queue_clear();
    auto push = [](uint32_t t, uint8_t reg, uint8_t value) {
        audio_event_push(t, 0, reg);
        audio_event_push(t, 1, value);
    };
    push(0, 0x2A, 0x80);
    push(0, 0x2B, 0x80);
    push(444 * kYm2612ClocksPerSample, 0x2A, 0xC0);  // d = 128 from sample 444 on
    static int16_t fm[4096 * 2];
    static int16_t psg[16384];
    uint32_t fm_frames = 0, psg_samples = 0;
    audio_end_frame(fm, 4096, psg, 16384, &fm_frames, &psg_samples);
    EXPECT_EQ(fm_frames, 888u);
    EXPECT_EQ(ym2612_master_accum(), 895780u % kYm2612ClocksPerSample);
    // Before the change the filtered output settles at the silence level,
    // afterwards it rises towards (5 x 4 + 132) scaled: 2431.
    EXPECT_EQ(fm[443 * 2], 380);
    EXPECT_GT(fm[445 * 2], 380);
    EXPECT_LE(fm[887 * 2], 2431);
    EXPECT_GE(fm[887 * 2], 2420);
    EXPECT_EQ(fm[887 * 2 + 1], fm[887 * 2]);
    audio_end_frame(fm, 4096, psg, 16384, &fm_frames, &psg_samples);
    EXPECT_EQ(fm_frames, 889u);  // 676 + 895,780 clocks
    audio_mixer_set_fm_ops(nullptr);
}

// Nothing needs to be installed for the frame mixer to sound the FM chip:
// the game's writes reach the canonical path, and putting a replacement
// path back to null returns to it.
TEST(Ym2612PathOps, FrameMixerDrivesTheCanonicalPathByDefault) {
    EXPECT_EQ(audio_mixer_fm_ops(), ym2612_fm_ops());
    audio_mixer_init(0);
    audio_event_queue_clear();
    const uint8_t writes[][2] = {{0x2B, 0x80}, {0x2A, 0xC0}};  // DAC on, d = 128
    for (const auto &wr : writes) {
        audio_event_push(0, 0, wr[0]);
        audio_event_push(0, 1, wr[1]);
    }
    static int16_t fm[4096 * 2];
    static int16_t psg[16384];
    uint32_t fm_frames = 0, psg_samples = 0;
    audio_end_frame(fm, 4096, psg, 16384, &fm_frames, &psg_samples);
    ASSERT_TRUE(fm_frames == 888u || fm_frames == 889u);
    // (5 x 4 + 132) x 8192 / 390 x 195 / 256 = 2431 once the filter settles.
    EXPECT_GE(fm[(fm_frames - 1) * 2], 2420);
    EXPECT_LE(fm[(fm_frames - 1) * 2], 2431);

    static const AudioFmOps other = *ym2612_fm_ops();
    audio_mixer_set_fm_ops(&other);
    EXPECT_EQ(audio_mixer_fm_ops(), &other);
    audio_mixer_set_fm_ops(nullptr);
    EXPECT_EQ(audio_mixer_fm_ops(), ym2612_fm_ops());
}

TEST(Ym2612PathOps, MixerTable) {
    const AudioFmOps *ops = ym2612_fm_ops();
    ASSERT_NE(ops, nullptr);
    EXPECT_DOUBLE_EQ(ops->sample_rate(), 53267.0);
    ops->init();
    ops->advance(3 * kYm2612ClocksPerSample);
    int16_t f[6], r[6];
    EXPECT_EQ(ops->render_pair(f, r, 3), 3u);
    EXPECT_EQ(r[0], 383);
}

}  // namespace
