// Cost of the FM core and of the FM path per emulated frame: 889 samples
// with all six channels sounding (four operators each, feedback, LFO AM/PM).
#include <benchmark/benchmark.h>

#include "audio/ym2612.h"
#include "audio/ym2612_core.h"

namespace {

constexpr int kSamplesPerFrame = 889;

template <class Write>
void six_busy_channels(Write w)
{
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

void BM_CoreFrame(benchmark::State &state)
{
    ymfm::ymfm_interface intf;
    ymfm::ym2612 chip(intf);
    six_busy_channels([&](int part, int reg, int value) {
        chip.write(uint32_t(part * 2), uint8_t(reg));
        chip.write(uint32_t(part * 2 + 1), uint8_t(value));
    });
    int64_t sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamplesPerFrame; i++) {
            chip.clock();
            for (uint32_t ch = 0; ch < 6; ch++) {
                int32_t out[2] = {0, 0};
                if (chip.channel_active(ch))
                    chip.output_4op(ch, out, 5, 256);
                sink += out[0] + out[1];
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_CoreFrame);

void BM_PathFrame(benchmark::State &state)
{
    ym2612_init();
    six_busy_channels([](int part, int reg, int value) {
        ym2612_write(uint8_t(part * 2), uint8_t(reg));
        ym2612_write(uint8_t(part * 2 + 1), uint8_t(value));
    });
    static int16_t filtered[4096 * 2], raw[4096 * 2];
    for (auto _ : state) {
        ym2612_advance(895780);
        benchmark::DoNotOptimize(ym2612_render_pair(filtered, raw, 4096));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_PathFrame);

}  // namespace
