// Frame scheduler: chunks, interrupt delivery and its cycle debt, the Z80
// interrupt line, horizontal interrupts, video lines.
#include <gtest/gtest.h>

#include <map>

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

// An idle game: RAM writes of 8 cycles each, so every chunk is used exactly.
void idle_game() {
    g_cpu.SR = 0x2000;
    for (uint32_t i = 0;; i = (i + 2) & 0x3FE) {
        m68k_write16(0xFF8000 + i, static_cast<uint16_t>(i));
        charge(8);
    }
}

struct LineRecord {
    uint32_t counter;  // g_audio_cycle_counter after the line's chunk
};
std::map<uint32_t, LineRecord> s_lines;
uint32_t line_span(uint32_t start, uint32_t end) {
    s_lines[g_snd_line] = {g_audio_cycle_counter};
    return start < end ? end : start;
}

std::vector<uint32_t> s_vblank_lines, s_hblank_lines;
std::vector<int> s_vblank_sites;
uint32_t s_handler_cycles;

void vblank_handler() {
    s_vblank_lines.push_back(g_snd_line);
    s_vblank_sites.push_back(s_yield_site);
    // Handlers run on the main fiber, the game fiber parked at its yield,
    // even where the lines before went on from the game fiber itself.
    EXPECT_EQ(s_current, s_main_fiber);
    EXPECT_EQ(g_native_register_budget.interrupt_service, 1u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFF6u);
    EXPECT_EQ(g_rte_pending_ptr, &s_rte_dummy);
    EXPECT_EQ(g_machine.vdp.vblank, 1);
    // The handler's own work, which must not leak into the interrupted state.
    g_cpu.D[0] = 0xDEADBEEF;
    g_cpu.A[7] -= 4;
    m68k_write32(g_cpu.A[7], 0x12345678);
    for (uint32_t c = 0; c < s_handler_cycles; c += 8) charge(8);
}

void hblank_handler() {
    s_hblank_lines.push_back(g_snd_line);
    EXPECT_EQ(s_current, s_main_fiber);
}

class SchedulerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        s_lines.clear();
        s_vblank_lines.clear();
        s_hblank_lines.clear();
        s_vblank_sites.clear();
        s_handler_cycles = 0;
        g_machine_links.z80_run_span = line_span;
        g_machine_links.tvxq77_call_vblank = vblank_handler;
        g_machine_links.tvxq77_call_hblank = hblank_handler;
        g_machine.bus.reset_released = 1;  // the Z80 runs: its span records each line
    }
    void start(void (*game)()) {
        g_machine_links.tvxq77_call_entry_point = game;
        fiber_convert_thread();
        ASSERT_NE(s_game_fiber, nullptr);
    }
};

std::vector<uint32_t> s_output_rows;  // output lines asked of the renderer

// One frame with a line sink attached, recording each output line the
// renderer is asked for.
void run_frame_recording_rows() {
    s_output_rows.clear();
    g_machine_links.video_output_line = [](const VideoLineSink *, uint32_t line) {
        s_output_rows.push_back(line);
    };
    static const VideoLineSink kSink = {};
    machine_run_frame_ex(&kSink);
}

uint32_t used_in_line(uint32_t line) { return s_lines[line].counter - s_lines[line - 1].counter; }

TEST_F(SchedulerTest, EveryLineGrantsOneChunk) {
    start(idle_game);
    machine_run_frame_ex(nullptr);
    ASSERT_EQ(s_lines.size(), 262u);
    EXPECT_EQ(s_lines[0].counter, 488u);
    for (uint32_t line = 1; line < 262; ++line) ASSERT_EQ(used_in_line(line), 488u) << line;
    EXPECT_EQ(g_snd_frame, 1u);
    EXPECT_EQ(g_machine.line_clock, 262u * 3420);
    EXPECT_EQ(g_machine.vdp.line, 261);
    EXPECT_EQ(s_line_base, 261u * 3420);
    EXPECT_EQ(s_z80_line_target, 228u);
}

// The gate each line's chunk opens, as the game sees it at its first
// instruction in the line: the whole line's budget past the first two
// frames (for the lines the fiber goes on with in place and for those it
// is resumed for alike), none before them.
std::map<uint32_t, uint32_t> s_gate_of_line;
void gate_recording_game() {
    g_cpu.SR = 0x2700;  // no vertical interrupt: every line but the frame's last goes on in place
    uint32_t line = ~0u;
    for (uint32_t i = 0;; i = (i + 2) & 0x3FE) {
        m68k_write16(0xFF8000 + i, static_cast<uint16_t>(i));
        recomp_step(8);  // as a routine charges, below the gate without a check
        if (g_snd_line != line) {
            line = g_snd_line;
            const uint32_t q = g_budget_quiet_until;
            s_gate_of_line[line] = q ? q - g_native_register_budget.stamp : 0;
        }
    }
}

TEST_F(SchedulerTest, EachLinesChunkOpensTheGateToTheWholeLine) {
    struct Row {
        uint32_t accumulator;  // g_cycle_accumulator at the frame's start
        uint32_t gate;         // the gate above the chunk's stamp (0: shut)
    } rows[] = {{300000, 488}, {0, 0}};
    for (const Row &row : rows) {
        reset_runtime();
        SetUp();
        s_gate_of_line.clear();
        start(gate_recording_game);
        g_cycle_accumulator = row.accumulator;
        machine_run_frame_ex(nullptr);
        ASSERT_EQ(s_lines.size(), 262u);
        for (uint32_t line = 1; line < 262; ++line) {
            ASSERT_EQ(used_in_line(line), 488u) << line;
            ASSERT_EQ(s_gate_of_line.count(line), 1u) << line;
            EXPECT_EQ(s_gate_of_line[line], row.gate) << row.accumulator << " line " << line;
        }
    }
}

TEST_F(SchedulerTest, HandlerCyclesAreTakenOffTheFollowingChunks) {
    s_handler_cycles = 1000;
    vdp_reg(1, 0x60);  // display and vertical interrupt on
    start(idle_game);
    machine_run_frame_ex(nullptr);
    ASSERT_EQ(s_vblank_lines, std::vector<uint32_t>{224});
    EXPECT_EQ(used_in_line(224), 488u);
    EXPECT_EQ(used_in_line(225), 1000u) << "the handler ran after line 224's Z80 span";
    EXPECT_EQ(used_in_line(226), 0u) << "debt 512: no chunk";
    EXPECT_EQ(used_in_line(227), 464u) << "debt 24 shortens the chunk";
    EXPECT_EQ(used_in_line(228), 488u);
    EXPECT_EQ(s_irq_cycle_debt, 0u);
    EXPECT_EQ(s_irq_cycle_debt_level, 0u);
    EXPECT_NE(g_cpu.D[0], 0xDEADBEEFu) << "registers restored after the handler";
    EXPECT_EQ(g_rte_pending_ptr, &s_rte_real);
    EXPECT_EQ(g_native_register_budget.interrupt_service, 0u);
    EXPECT_EQ(g_ram[0xFFF2], 0x00) << "the handler's stack bytes are put back";
    EXPECT_EQ(g_machine.z80.state & Z80S_INT, Z80S_INT);
}

TEST_F(SchedulerTest, ExactlyOneLineOfDebtClearsTheLevel) {
    s_handler_cycles = 488;
    vdp_reg(1, 0x20);
    start(idle_game);
    machine_run_frame_ex(nullptr);
    EXPECT_EQ(used_in_line(226), 488u);
    EXPECT_EQ(s_irq_cycle_debt_level, 0u);
}

void masked_game() {
    g_cpu.SR = 0x2600;
    for (uint32_t i = 0;; i = (i + 2) & 0x3FE) {
        if (g_snd_line == 230 && g_cpu.SR == 0x2600) g_cpu.SR = 0x2500;  // MOVE #$2500,SR
        m68k_write16(0xFF8000 + i, 0);
        charge(8);
    }
}

TEST_F(SchedulerTest, MaskedVerticalInterruptIsLatchedUntilTheMaskDrops) {
    vdp_reg(1, 0x60);
    start(masked_game);
    machine_run_frame_ex(nullptr);
    ASSERT_EQ(s_vblank_lines, std::vector<uint32_t>{230});
    EXPECT_EQ(s_vblank_sites, std::vector<int>{kYieldInterrupt});
    EXPECT_EQ(s_own_vint_latched, 0u);
}

TEST_F(SchedulerTest, VerticalInterruptDisabledStillSetsF) {
    vdp_reg(1, 0x40);
    start(idle_game);
    g_machine_links.z80_run_span = [](uint32_t start, uint32_t end) -> uint32_t {
        s_lines[g_snd_line] = {uint32_t(g_machine.vdp.vint_pending << 1 | g_machine.vdp.vblank)};
        return start < end ? end : start;
    };
    machine_run_frame_ex(nullptr);
    EXPECT_TRUE(s_vblank_lines.empty());
    EXPECT_EQ(g_machine.z80.state & Z80S_INT, 0) << "no Z80 interrupt either";
    EXPECT_EQ(s_lines[223].counter, 0u);
    EXPECT_EQ(s_lines[224].counter, 3u);
    EXPECT_EQ(s_lines[261].counter, 3u);
    machine_run_frame_ex(nullptr);
    EXPECT_EQ(s_lines[0].counter, 2u) << "vertical blank ends at line 0; F stays until read";
}

TEST_F(SchedulerTest, HorizontalInterruptLinesFollowRegister10) {
    vdp_reg(0, 0x10);
    start(idle_game);
    struct Case {
        uint8_t reg10;
        std::vector<uint32_t> first_lines;
        size_t per_frame;
    } cases[] = {
        {0, {0, 1, 2, 3}, 224},
        {2, {2, 5, 8, 11}, 74},
        {223, {223}, 1},
    };
    for (const Case &c : cases) {
        vdp_reg(10, c.reg10);
        machine_run_frame_ex(nullptr);  // counter reloaded in blanking
        s_hblank_lines.clear();
        machine_run_frame_ex(nullptr);
        ASSERT_EQ(s_hblank_lines.size(), c.per_frame) << int(c.reg10);
        for (size_t k = 0; k < c.first_lines.size(); ++k)
            EXPECT_EQ(s_hblank_lines[k], c.first_lines[k]);
    }
}

void hint_masked_game() {
    g_cpu.SR = 0x2400;
    for (uint32_t i = 0;; i = (i + 2) & 0x3FE) {
        if (g_snd_line == 20) g_cpu.SR = 0x2300;
        m68k_write16(0xFF8000 + i, 0);
        charge(8);
    }
}

TEST_F(SchedulerTest, MaskedHorizontalInterruptIsDeliveredAfterALaterChunk) {
    vdp_reg(0, 0x10);
    vdp_reg(10, 0xFF);
    start(hint_masked_game);
    g_machine.vdp.hint_counter = 5;
    machine_run_frame_ex(nullptr);
    ASSERT_FALSE(s_hblank_lines.empty());
    EXPECT_EQ(s_hblank_lines[0], 20u) << "latched on line 5, delivered once the mask fell";
}

TEST_F(SchedulerTest, TallModeSwitchedMidFrameMovesVblankNotTheRenderedLines) {
    vdp_reg(1, 0x60);
    start([] {
        g_cpu.SR = 0x2000;
        for (;;) {
            if (g_snd_line == 100 && !(g_machine.vdp.regs[1] & 0x08))
                m68k_write16(0xC00004, 0x8168);
            m68k_write16(0xFF8000, 0);
            charge(8);
        }
    });
    run_frame_recording_rows();
    EXPECT_EQ(s_vblank_lines, std::vector<uint32_t>{240});
    EXPECT_EQ(s_output_rows.size(), 224u);
    run_frame_recording_rows();
    EXPECT_EQ(s_output_rows.size(), 240u);
}

TEST_F(SchedulerTest, InterlaceRendersTwoOutputLinesPerLine) {
    vdp_reg(12, 0x06);
    run_frame_recording_rows();
    ASSERT_EQ(s_output_rows.size(), 448u);
    for (uint32_t k = 0; k < 448; ++k) ASSERT_EQ(s_output_rows[k], k);
}

TEST_F(SchedulerTest, UnshownFramesOnlyEvaluateSpritesWhenTheDisplayIsOn) {
    static uint32_t evals, units;
    evals = units = 0;
    g_machine_links.sprite_eval_line = [](uint32_t) { evals++; };
    g_machine_links.gunit_add = [](int unit, uint64_t n) {
        if (unit == kUnitVdpEvalRows) units += uint32_t(n);
    };
    machine_run_frame_ex(nullptr);
    EXPECT_EQ(evals, 0u);
    EXPECT_EQ(units, 224u);
    vdp_reg(1, 0x40);
    machine_run_frame_ex(nullptr);
    EXPECT_EQ(evals, 224u);
}

TEST_F(SchedulerTest, HeldZ80KeepsItsCarryAndArmedResetAppliesBeforeTheSpan) {
    g_machine.z80_line_carry = 7;
    g_machine.bus.busreq_held = 1;
    machine_run_frame_ex(nullptr);
    EXPECT_TRUE(s_lines.empty());
    EXPECT_EQ(g_machine.z80_line_carry, 7);
    g_machine.bus.busreq_held = 0;
    g_machine.bus.z80_reset_armed = 1;
    g_z80.pc = 0x100;
    g_machine_links.z80_run_span = [](uint32_t start, uint32_t) -> uint32_t {
        EXPECT_EQ(g_z80.pc, 0);
        return start + 230;  // runs two cycles past the line
    };
    machine_run_frame_ex(nullptr);
    EXPECT_EQ(g_machine.bus.z80_reset_armed, 0);
    EXPECT_EQ(g_machine.z80_line_carry, 7 + 2 * 262);
}

}  // namespace
