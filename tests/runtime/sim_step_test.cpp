// genesis_sim_step: pads, hooks, sound buffers, counters, the frame log and a
// long headless run of a trivial native reset routine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "runtime/recomp_ops.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

// A trivial reset routine as the recompiler would emit it: it clears a RAM
// area, then idles, counting frames through the vertical-blank handler's
// RAM counter and polling the pad.
void reset_routine() {
    g_cpu.SR = 0x2700;
    for (uint32_t a = 0xFF0000; a < 0xFF0100; a += 4) {
        m68k_write32(a, 0);
        charge(20);
    }
    m68k_write8(0xA10009, 0x40);  // port 1 TH as output
    g_cpu.SR = 0x2000;            // MOVE #$2000,SR
    charge(16);
    for (;;) {
        m68k_write8(0xA10003, 0x40);
        uint8_t pad = m68k_read8(0xA10003);
        m68k_write8(0xFF0010, pad);
        uint16_t n = m68k_read16(0xFF0020);
        m68k_write16(0xFF0020, static_cast<uint16_t>(n + 1));
        charge(48);
    }
}

void vblank_counter() {
    uint32_t n = m68k_read32(0xFFE8E2);
    m68k_write32(0xFFE8E2, n + 1);
    charge(40);
}

class SimStepTest : public RuntimeTest {
protected:
    void start_game() {
        g_machine_links.tvxq77_call_entry_point = reset_routine;
        g_machine_links.tvxq77_call_vblank = vblank_counter;
        vdp_reg(1, 0x60);
        fiber_convert_thread();
        ASSERT_NE(s_game_fiber, nullptr);
    }
};

uint32_t ram32(uint32_t a) {
    return uint32_t(g_ram[a & 0xFFFF]) << 24 | g_ram[(a + 1) & 0xFFFF] << 16 |
           g_ram[(a + 2) & 0xFFFF] << 8 | g_ram[(a + 3) & 0xFFFF];
}

TEST_F(SimStepTest, HeadlessRunOfManyFramesEndsCleanly) {
    start_game();
    SimInput in = {};
    in.pad[0] = kPadB;
    for (int frame = 0; frame < 600; ++frame) {
        if (frame == 300) in.pad[0] = kPadC;
        ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1) << frame;
        ASSERT_EQ(g_audio_cycle_counter, 0u);
    }
    EXPECT_EQ(g_frame_count, 600u);
    EXPECT_EQ(s_ticks, 600u);
    EXPECT_EQ(g_snd_frame, 600u);
    EXPECT_EQ(ram32(0xFFE8E2), 600u) << "one vertical interrupt per frame";
    EXPECT_EQ(g_ram[0x0010], 0x5F) << "pad read with C pressed";
    EXPECT_GT(g_ram[0x0020] << 8 | g_ram[0x0021], 0);
    EXPECT_EQ(s_game_running, 1);
    EXPECT_EQ(g_native_register_budget.chunk_mode, 0u);
    EXPECT_EQ(s_current, s_thread);
    fiber_destroy();
    EXPECT_EQ(s_game_fiber, nullptr);
}

TEST_F(SimStepTest, PadsAndSixButtonFlagsComeFromTheInput) {
    SimInput in = {};
    in.pad[0] = kPadA;
    in.pad[1] = kPadX;
    in.pad[2] = kPadStart;  // players 3-6 do not reach the machine
    in.six_button[1] = 7;
    GbusState &bus = g_machine.bus;
    bus.io_data[0] = 0x40;
    bus.io_data[1] = 0x00;
    bus.th_count[1] = 9;
    ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
    EXPECT_EQ(bus.pad[0], kPadA);
    EXPECT_EQ(bus.pad[1], kPadX);
    EXPECT_EQ(bus.six_button[0], 0);
    EXPECT_EQ(bus.six_button[1], 1);
    EXPECT_EQ(bus.th_count[1], 0) << "a TH sequence never carries over a frame";
    EXPECT_EQ(bus.th_level[0], 0x40);
    EXPECT_EQ(bus.th_level[1], 0x00);
    EXPECT_EQ(s_in.pad[2], kPadStart);
    // A null input is an idle frame.
    ASSERT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(bus.pad[0], 0);
}

int s_pre_ticks;
int s_post_result;
const SimHooks *s_post_hooks;
void pre_tick(void *user) {
    s_pre_ticks++;
    EXPECT_EQ(user, &s_pre_ticks);
}
int post_drain(void *user, const SimHooks *hooks) {
    s_post_hooks = hooks;
    EXPECT_EQ(user, &s_pre_ticks);
    return s_post_result;
}

TEST_F(SimStepTest, PostDrainRefusalLeavesTheFrameCountersAlone) {
    SimHooks hooks = {pre_tick, nullptr, post_drain, &s_pre_ticks};
    s_pre_ticks = 0;
    s_post_result = 1;
    ASSERT_EQ(genesis_sim_step(nullptr, nullptr, &hooks), 1);
    EXPECT_EQ(s_pre_ticks, 1);
    EXPECT_EQ(s_post_hooks, &hooks);
    EXPECT_EQ(g_frame_count, 1u);
    s_post_result = 0;
    g_audio_cycle_counter = 77;  // as if the game had run
    EXPECT_EQ(genesis_sim_step(nullptr, nullptr, &hooks), 0);
    EXPECT_EQ(g_frame_count, 1u);
    EXPECT_EQ(s_ticks, 1u);
    EXPECT_EQ(g_audio_cycle_counter, 77u);
    EXPECT_EQ(g_snd_frame, 2u) << "the frame's lines did run";
}

TEST_F(SimStepTest, ReplaySkipAndInputSubstitution) {
    static int s_mode;
    g_machine_links.genesis_replay_begin = [](SimInput *in) -> int {
        if (s_mode == 0) return 0;
        in->pad[0] = kPadMode;
        return 1;
    };
    s_mode = 0;
    SimInput in = {};
    in.pad[0] = kPadUp;
    EXPECT_EQ(genesis_sim_step(&in, nullptr, nullptr), 0);
    EXPECT_EQ(g_snd_frame, 0u) << "a skipped tick runs nothing";
    s_mode = 1;
    EXPECT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
    EXPECT_EQ(g_machine.bus.pad[0], kPadMode);
    EXPECT_EQ(s_in.pad[0], kPadMode);
}

TEST_F(SimStepTest, SoundBuffersAndCountsAndProfilerBank) {
    static int16_t *s_fm_seen;
    static uint32_t s_fm_cap, s_psg_cap;
    g_machine_links.audio_end_frame = [](int16_t *fm, uint32_t fm_cap, int16_t *, uint32_t psg_cap,
                                         uint32_t *fm_frames, uint32_t *psg_samples) {
        s_fm_seen = fm;
        s_fm_cap = fm_cap;
        s_psg_cap = psg_cap;
        *fm_frames = 889;
        *psg_samples = 3732;
    };
    static int s_bank = -1;
    g_machine_links.gstage_frame_begin = [](int bank) {
        s_bank = bank;
        return 0;
    };
    int16_t fm[2 * 4096];
    int16_t psg[16384];
    uint32_t fm_count = 0, psg_count = 0;
    SimAudioSink sink = {fm, 4096, &fm_count, psg, 16384, &psg_count};
    ASSERT_EQ(genesis_sim_step(nullptr, &sink, nullptr), 1);
    EXPECT_EQ(s_fm_seen, fm);
    EXPECT_EQ(fm_count, 889u);
    EXPECT_EQ(psg_count, 3732u);
    EXPECT_EQ(s_bank, 1) << "no video sink: unpresented bank";

    SimAudioSink half = {fm, 4096, &fm_count, nullptr, 0, &psg_count};
    fm_count = psg_count = 0;
    static const VideoLineSink kSink = {nullptr, [](void *, int, const uint32_t *, int) {}};
    SimHooks shown = {};
    shown.line_sink = &kSink;
    ASSERT_EQ(genesis_sim_step(nullptr, &half, &shown), 1);
    EXPECT_NE(s_fm_seen, fm) << "a sink without both buffers gets scratch buffers";
    EXPECT_EQ(s_fm_cap, 4096u);
    EXPECT_EQ(s_psg_cap, 16384u);
    EXPECT_EQ(fm_count, 0u) << "and no counts";
    EXPECT_EQ(s_bank, 0);
}

TEST_F(SimStepTest, AudioEventsAreStampedAtThe68000TimeAndHandlersAtTheZ80Position) {
    record_audio_events();
    g_machine_links.tvxq77_call_entry_point = [] {
        g_cpu.SR = 0x2000;
        charge(100);
        m68k_write8(0xC00011, 0x9F);  // 700 master clocks into the frame
        for (;;) m68k_write16(0xFF8000, 0), charge(8);
    };
    g_machine_links.tvxq77_call_vblank = [] {
        charge(10);
        m68k_write8(0xA04000, 0x2A);
    };
    vdp_reg(1, 0x20);
    fiber_convert_thread();
    ASSERT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1);
    std::vector<RecordedEvent> expected = {{700, 4, 0x9F}, {224 * 3420 + 70, 0, 0x2A}};
    EXPECT_EQ(audio_events(), expected);
    EXPECT_EQ(g_68k_stamp_rebase, 0);
}

TEST_F(SimStepTest, FrameLogWritesTenThousandLinesAtMost) {
    // The process's own name: suites of other trees may share the folder.
    const std::string path =
        ::testing::TempDir() + "runtime_frame_log_" + std::to_string(getpid()) + ".txt";
    setenv("GENESIS_FRAME_LOG", path.c_str(), 1);
    sim_step_frame_log_close();
    g_ram[0x0000] = 0x0C;
    g_ram[0x0001] = 0x01;
    g_ram[0xE8E2] = 0x00;
    g_ram[0xE8E5] = 0x2A;
    for (int i = 0; i < 10005; ++i) ASSERT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1);
    sim_step_frame_log_close();
    unsetenv("GENESIS_FRAME_LOG");
    std::ifstream log(path);
    std::string line, first, last;
    int lines = 0;
    while (std::getline(log, line)) {
        if (lines == 0) first = line;
        last = line;
        lines++;
    }
    EXPECT_EQ(lines, 10000);
    EXPECT_EQ(first, "F000 mode=0C vbl=0C cnt=0000 scrl=0000 plc=0000 fcnt=0000002A obj0=0C/01");
    EXPECT_EQ(last.substr(0, 6), "F9999 ");
    std::remove(path.c_str());
}

TEST_F(SimStepTest, ForcedCheckAfterTheFrameRaisesTheAccumulator) {
    g_cycle_accumulator = 5;
    ASSERT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(g_cycle_accumulator, g_vblank_threshold);
    g_cycle_accumulator = 500000;
    ASSERT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(g_cycle_accumulator, 500000u);
}

// Register-only runs in a game and in its vertical blank handler. A run the
// chunk's budget cannot take whole is charged one instruction at a time, so
// the chunk ends inside it and the handler runs a run of its own while the
// game is parked there.
struct RunTally {
    uint64_t runs;         // closed in the frame they opened in
    uint64_t interrupted;  // of those, with the handler run while they were open
    uint64_t wrong;        // of those, charged other than their own figures
    uint64_t handler_calls;
    uint64_t handler_cycles;  // charged by the handler in all
};
RunTally s_tally;
uint32_t s_run_lengths = 17;  // runs of 3 to 2 + this many instructions

void game_of_runs() {
    g_cpu.SR = 0x2000;
    for (uint32_t k = 0;; ++k) {
        const uint64_t frame = g_frame_count;
        const uint32_t c0 = g_audio_cycle_counter;
        const uint64_t h0 = s_tally.handler_cycles;
        const uint64_t calls = s_tally.handler_calls;
        uint32_t own = 0;
        {
            ops::Span span;
            for (uint32_t i = 0; i < 3 + k % s_run_lengths; ++i) {
                const uint32_t c = 4 + 2 * ((k + i) % 5);
                own += c;
                ops::detail::charge(c);
            }
        }
        if (g_frame_count != frame) continue;
        s_tally.runs += 1;
        s_tally.interrupted += s_tally.handler_calls != calls;
        s_tally.wrong += g_audio_cycle_counter - c0 - (s_tally.handler_cycles - h0) != own;
    }
}

void handler_with_a_run() {
    const uint32_t c0 = g_audio_cycle_counter;
    {
        ops::Span span;
        for (int i = 0; i < 24; ++i) ops::detail::charge(2);
    }
    s_tally.handler_cycles += g_audio_cycle_counter - c0;
    s_tally.handler_calls += 1;
}

// Twenty frames of a game of runs of 3 to 2 + LENGTHS instructions with
// the handler's run in every vertical blank; the tally of the game's runs.
RunTally parked_runs(uint32_t lengths) {
    s_tally = {};
    s_run_lengths = lengths;
    g_machine_links.tvxq77_call_entry_point = game_of_runs;
    g_machine_links.tvxq77_call_vblank = handler_with_a_run;
    vdp_reg(1, 0x60);
    fiber_convert_thread();
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_EQ(genesis_sim_step(nullptr, nullptr, nullptr), 1) << frame;
    fiber_destroy();
    s_run_lengths = 17;
    return s_tally;
}

// However the handler's run left the figures, a game run goes on with its
// own: every run is charged exactly the cycles of its instructions.
TEST_F(SimStepTest, ARunParkedWhileTheHandlerRunsOneOfItsOwnKeepsItsFigures) {
    const RunTally tally = parked_runs(17);
    EXPECT_EQ(tally.handler_calls, 20u);
    EXPECT_GT(tally.runs, 10000u);
    EXPECT_GT(tally.interrupted, 10u) << "the handler ran while a run was parked";
    EXPECT_EQ(tally.wrong, 0u);
}

// Runs of up to 99 instructions, longer than the span record: those parked
// with the handler run in between are still charged their own figures.
TEST_F(SimStepTest, RunsLongerThanTheRecordKeepTheirFiguresWhenParked) {
    const RunTally tally = parked_runs(97);
    EXPECT_EQ(tally.handler_calls, 20u);
    EXPECT_GT(tally.runs, 1000u);
    EXPECT_GT(tally.interrupted, 10u) << "the handler ran while a run was parked";
    EXPECT_EQ(tally.wrong, 0u);
}

}  // namespace
