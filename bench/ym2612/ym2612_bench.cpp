// Cost of the FM core and of the FM path per emulated frame (889 samples)
// on two workloads:
// - held: six loud voices held (four operators each, feedback, LFO AM/PM,
//   one SSG-EG operator per voice), nothing ever falls silent;
// - chord: a six-voice chord with decaying envelopes, struck once a second
//   and released after half a second, as game music mostly sounds: many
//   operators spend much of the time at or near full attenuation;
// - DAC (path only): the held voices on channels 1-5 while channel 6 plays
//   a sample through the DAC, one value written every fourth sample, as a
//   driver streams an effect.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "audio/ym2612.h"
#include "audio/ym2612_core.h"

namespace {

constexpr int kSamplesPerFrame = 889;
constexpr int kChordPeriodFrames = 60;
constexpr int kChordReleaseFrame = 30;

template <class Write>
void six_busy_channels(Write w) {
    w(0, 0x22, 0x0B);  // LFO on
    for (int ch = 0; ch < 6; ch++) {
        int part = ch / 3, c = ch % 3;
        for (int op = 0; op < 4; op++) {
            uint8_t o = uint8_t(c + op * 4);
            w(part, 0x30 + o, uint8_t(0x01 + op + ch));
            w(part, 0x40 + o, uint8_t(0x08 + op * 6));
            w(part, 0x50 + o, 0x1F);
            w(part, 0x60 + o, 0x80);  // AM on, no decay: the notes hold
            w(part, 0x70 + o, 0x00);
            w(part, 0x80 + o, 0x2F);
            w(part, 0x90 + o, op == 1 ? 0x08 : 0x00);
        }
        w(part, 0xB0 + c, uint8_t(0x38 | ch));
        w(part, 0xB4 + c, 0xF5);
        w(part, 0xA4 + c, uint8_t(0x22 + ch));
        w(part, 0xA0 + c, uint8_t(0x40 + ch * 17));
        w(0, 0x28, uint8_t(0xF0 | (part * 4 + c)));
    }
}

// A piano-like patch on all six channels: fast attack, a decay that keeps
// falling after the sustain level, a quick release. No keys yet.
template <class Write>
void chord_patch(Write w) {
    w(0, 0x22, 0x0A);  // LFO on, gentle
    static constexpr uint8_t k_fnum[6][2] = {{0x22, 0x69}, {0x22, 0xC2}, {0x23, 0x2E},
                                             {0x1A, 0x69}, {0x2A, 0x69}, {0x2A, 0xC2}};
    for (int ch = 0; ch < 6; ch++) {
        int part = ch / 3, c = ch % 3;
        for (int op = 0; op < 4; op++) {
            uint8_t o = uint8_t(c + op * 4);
            bool carrier = op >= 2;
            w(part, 0x30 + o, uint8_t(op == 0 ? 0x71 : 0x01 + op));
            w(part, 0x40 + o, uint8_t(carrier ? 0x0C + ch : 0x20 + op * 4));
            w(part, 0x50 + o, 0x5F);
            w(part, 0x60 + o, uint8_t(carrier ? 0x0C : 0x10));
            w(part, 0x70 + o, uint8_t(carrier ? 0x0A : 0x0C));
            w(part, 0x80 + o, uint8_t(carrier ? 0x5A : 0x3C));
            w(part, 0x90 + o, 0x00);
        }
        w(part, 0xB0 + c, 0x34);  // FB 6, algorithm 4
        w(part, 0xB4 + c, 0xC1);
        w(part, 0xA4 + c, k_fnum[ch][0]);
        w(part, 0xA0 + c, k_fnum[ch][1]);
    }
}

// Keys of the chord at the start of frame `frame`: struck at frame 0 of each
// period, released half-way.
template <class Write>
void chord_keys(Write w, int frame) {
    int at = frame % kChordPeriodFrames;
    if (at != 0 && at != kChordReleaseFrame) return;
    for (int ch = 0; ch < 6; ch++) {
        uint8_t sel = uint8_t((ch / 3) * 4 + ch % 3);
        w(0, 0x28, uint8_t((at == 0 ? 0xF0 : 0x00) | sel));
    }
}

struct CoreChip {
    ymfm::ymfm_interface intf;
    ymfm::ym2612 chip{intf};
    int64_t sink = 0;
    void w(int part, int reg, int value) {
        chip.write(uint32_t(part * 2), uint8_t(reg));
        chip.write(uint32_t(part * 2 + 1), uint8_t(value));
    }
    ymfm::ym2612::RunOutput rows;
    // A frame in runs of 64 samples, as the FM path renders it.
    void frame() {
        for (uint32_t done = 0; done < kSamplesPerFrame;) {
            const uint32_t n = std::min<uint32_t>(kSamplesPerFrame - done, ymfm::ym2612::MAX_RUN);
            const uint32_t written = chip.generate(n, ymfm::ym2612::ALL_CHANNELS, rows);
            for (uint32_t ch = 0; ch < 6; ch++)
                if ((written >> ch) & 1) sink += rows[ch][n - 1] + rows[ch][0];
            done += n;
        }
    }
};

void report(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}

void BM_CoreHeld(benchmark::State &state) {
    CoreChip c;
    six_busy_channels([&](int part, int reg, int value) { c.w(part, reg, value); });
    for (auto _ : state) {
        c.frame();
        benchmark::DoNotOptimize(c.sink);
    }
    report(state);
}
BENCHMARK(BM_CoreHeld);

void BM_CoreChord(benchmark::State &state) {
    CoreChip c;
    auto w = [&](int part, int reg, int value) { c.w(part, reg, value); };
    chord_patch(w);
    int frame = 0;
    for (auto _ : state) {
        chord_keys(w, frame++);
        c.frame();
        benchmark::DoNotOptimize(c.sink);
    }
    report(state);
}
BENCHMARK(BM_CoreChord);

void path_write(int part, int reg, int value) {
    ym2612_write(uint8_t(part * 2), uint8_t(reg));
    ym2612_write(uint8_t(part * 2 + 1), uint8_t(value));
}

void BM_PathHeld(benchmark::State &state) {
    ym2612_init();
    six_busy_channels(path_write);
    static int16_t filtered[4096 * 2], raw[4096 * 2];
    for (auto _ : state) {
        ym2612_advance(895780);
        benchmark::DoNotOptimize(ym2612_render_pair(filtered, raw, 4096));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_PathHeld);

void BM_PathChord(benchmark::State &state) {
    ym2612_init();
    chord_patch(path_write);
    static int16_t filtered[4096 * 2], raw[4096 * 2];
    int frame = 0;
    for (auto _ : state) {
        chord_keys(path_write, frame++);
        ym2612_advance(895780);
        benchmark::DoNotOptimize(ym2612_render_pair(filtered, raw, 4096));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_PathChord);

void BM_PathDac(benchmark::State &state) {
    ym2612_init();
    six_busy_channels(path_write);
    ym2612_write(0, 0x2B);
    ym2612_write(1, 0x80);  // the DAC in place of channel 6
    ym2612_write(0, 0x2A);  // and its address latched from now on
    static int16_t filtered[4096 * 2], raw[4096 * 2];
    uint32_t value = 0;
    for (auto _ : state) {
        // 895,780 clocks: 222 values 4 samples apart and the rest of the frame.
        for (int i = 0; i < 222; i++) {
            ym2612_advance(4 * kYm2612ClocksPerSample);
            value = value * 1103515245u + 12345u;
            ym2612_write(1, uint8_t(value >> 24));
        }
        ym2612_advance(895780 - 222 * 4 * kYm2612ClocksPerSample);
        benchmark::DoNotOptimize(ym2612_render_pair(filtered, raw, 4096));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_PathDac);

}  // namespace
