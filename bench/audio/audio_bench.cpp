#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "audio/rab.h"
#include "audio/sega_psg.h"
#include "audio/ym2612.h"

// One audio frame of PSG: three tones and white noise audible, so the
// per-sample path runs (the silent shortcut is the other case).
static void BM_PsgAdvanceFrame(benchmark::State &state) {
    const bool audible = state.range(0) != 0;
    sega_psg *psg = sega_psg_create(SEGA_PSG_GENESIS, 53693175);
    if (audible)
        for (uint8_t b : {0x8A, 0x05, 0x92, 0xA3, 0x09, 0xB4, 0xCC, 0x02, 0xD6, 0xE4, 0xF3})
            sega_psg_write(psg, b);
    std::vector<int16_t> f(8192), r(8192);
    for (auto _ : state) {
        sega_psg_advance(psg, 895780);
        sega_psg_reset_leftover(psg);
        benchmark::DoNotOptimize(sega_psg_render_pair(psg, f.data(), r.data(), 8192));
    }
    state.SetItemsProcessed(state.iterations() * 3732);
    sega_psg_destroy(psg);
}
BENCHMARK(BM_PsgAdvanceFrame)->Arg(1)->Arg(0)->ArgNames({"audible"});

// One frame of end-of-frame processing under a heavy stream of chip writes,
// pushed the way the scheduler produces them: per line, the 68000's
// address/data pairs, then the Z80's pairs and PSG writes over the same
// line, so the list comes as many short ascending runs; the last line's
// writes run past the cut and move into the next frame. The FM side is the
// real YM2612 path.
static void BM_MixFrameHeavyEvents(benchmark::State &state) {
    const int per_line = int(state.range(0));
    audio_mixer_set_fm_ops(ym2612_fm_ops());
    audio_event_queue_clear();
    audio_mixer_init(0);
    SimAudioSink *sink = audio_shell_sink();
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        audio_event_queue_clear();
        for (uint32_t line = 0; line < 262; ++line) {
            const uint32_t base = line * 3420;
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < per_line / 2; ++i) {
                    uint32_t t = base + uint32_t(i) * 3420u / uint32_t(per_line / 2 + 1);
                    if ((i & 3) == 3) {
                        audio_event_push(t, 4, uint8_t(0x80 | (i & 0x7F)));
                    } else {
                        uint8_t part = uint8_t((i & 1) * 2);
                        audio_event_push(t, part, uint8_t(0x30 + (i & 0x7F)));
                        audio_event_push(t, uint8_t(part + 1), uint8_t(i));
                    }
                }
        }
        events += audio_event_queue_count();
        state.ResumeTiming();
        uint32_t psg = 0;
        benchmark::DoNotOptimize(audio_mix_frame(sink, &psg));
    }
    state.SetItemsProcessed(events);
}
BENCHMARK(BM_MixFrameHeavyEvents)
    ->Arg(8)
    ->Arg(64)
    ->ArgNames({"writes_per_line"})
    ->Unit(benchmark::kMicrosecond);

// The audio callback's work: one pull of 1,024 output frames at 48 kHz from
// the 223,721 Hz stream, kept near its target fill.
static void BM_BridgePull1024(benchmark::State &state) {
    rab_config c;
    rab_config_defaults(&c);
    c.mode = int32_t(state.range(0));
    c.input_rate = 223721;
    c.output_rate = 48000;
    c.preroll_ms = 200;
    rab_bridge b;
    if (rab_init(&b, &c) != RAB_OK) {
        state.SkipWithError("rab_init failed");
        return;
    }
    std::vector<int16_t> block(2 * 3732);
    for (size_t i = 0; i < 3732; ++i)
        block[2 * i] = block[2 * i + 1] = int16_t(8000 * std::sin(double(i) * 0.05));
    std::vector<int16_t> out(2 * 1024);
    for (int i = 0; i < 14; ++i) rab_push(&b, block.data(), 3732);
    for (auto _ : state) {
        while (rab_fill_ms(&b) < 60) rab_push(&b, block.data(), 3732);
        rab_pull(&b, out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    rab_free(&b);
}
BENCHMARK(BM_BridgePull1024)->Arg(0)->Arg(2)->ArgNames({"mode"});
