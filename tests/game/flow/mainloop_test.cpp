// The main loop over whole frames: the game fiber runs the kick-off set-up
// and the main loop natively, the scheduler delivers the vertical blank to a
// handler that counts the frame and runs the per-frame controller and sound
// service, and pads come in through genesis_sim_step.
#include <algorithm>

#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/game/flow/frame_driver.h"

namespace flow_test {
namespace {

std::vector<uint16_t> s_frame_d7;
int s_burn_next = 0;

// The between-play sequencing step, first call of every frame step: records
// D7 and, when asked, keeps the game busy for several frames.
void sequencing_double() {
    s_frame_d7.push_back(static_cast<uint16_t>(g_cpu.D[7]));
    if (s_burn_next) {
        s_burn_next = 0;
        for (int i = 0; i < 8000; ++i) {
            (void)m68k_read16(0xFF0000 + 2 * (i & 1));
            recomp_step(100);
        }
    }
    recomp_rts();
}

void team_a_double() {
    g_cpu.A[0] = ram::kTeamRecordSide1;
    recomp_rts();
}
void team_b_double() {
    g_cpu.A[0] = ram::kTeamRecordSide2;
    recomp_rts();
}

template <uint32_t A>
void quiet() {
    recomp_rts();
}

int s_restarts;
void restart_screens_double() {
    s_restarts += 1;
    recomp_rts();
}

// The game's vertical-blank handler as far as these tests need it.
void vblank_handler_double() {
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    recomp_step(16);
    if (recomp_jsr(0x0223A0, 0x0223A6, 0x024CC0, func_024CC0)) return;
    recomp_rte();
}

// What the reset routine and the start-up screens leave: pad ports set up,
// the handler installed, free sound slots; then the kick-off set-up.
void game_start() {
    if (recomp_jsr(0x010000, 0x010006, 0x024BA6, func_024BA6)) return;
    m68k_write16(0xC00004, 0x8164);  // display and vertical-blank interrupt on
    m68k_write32(ram::kVblankVector, 0x022392);
    for (uint32_t i = 0; i < 8; ++i) m68k_write32(ram::kSoundRequestList + 6 * i, 0xFFFFFFFF);
    recomp_tail(0x00EB92, func_00EB92, kCyclesJmpAbsL);
}

class FlowMainLoopTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        s_frame_d7.clear();
        s_burn_next = 0;
        s_restarts = 0;
        table.add(0x022392, vblank_handler_double).add(0x01D990, sequencing_double);
        table.add(0x01B562, team_a_double).add(0x01B576, team_b_double);
        table.add(0x02426C, restart_screens_double);
        table.add(0x010EA4, quiet<0x010EA4>).add(0x00FFC0, quiet<0x00FFC0>);
        table.add(0x01D696, quiet<0x01D696>).add(0x0176E0, quiet<0x0176E0>);
        table.add(0x017620, quiet<0x017620>).add(0x0216F8, quiet<0x0216F8>);
        table.add(0x0224EA, quiet<0x0224EA>).add(0x01BBCE, quiet<0x01BBCE>);
        table.add(0x01B19E, quiet<0x01B19E>).add(0x01390A, quiet<0x01390A>);
        table.add(0x010BE8, quiet<0x010BE8>).add(0x0176F6, quiet<0x0176F6>);
        table.add(0x00F7D8, quiet<0x00F7D8>).add(0x0175DC, quiet<0x0175DC>);
        table.add(0x014B46, quiet<0x014B46>).add(0x019AFE, quiet<0x019AFE>);
        table.add(0x023484, quiet<0x023484>).add(0x010A82, quiet<0x010A82>);
        table.add(0x01975A, quiet<0x01975A>).add(0x0216B6, quiet<0x0216B6>);
        install();
    }
};

TEST_F(FlowMainLoopTest, OneFrameStepPerFrameAndAtMostFourFramesAtOnce) {
    FrameDriver driver(game_start);
    driver.run(30);
    ASSERT_GE(s_frame_d7.size(), 25u);
    EXPECT_LE(s_frame_d7.size(), 30u);
    EXPECT_TRUE(
        std::all_of(s_frame_d7.begin(), s_frame_d7.end(), [](uint16_t d) { return d == 1; }));
    EXPECT_EQ(g_cpu.SR & 0x0700, 0x0500) << "interrupts enabled by the kick-off set-up";
    // At 300 and above the crowd loses 6 more than the frames elapsed.
    EXPECT_EQ(r16(ram::kCrowdLevel), 600 - 7 * s_frame_d7.size());
    // A frame step that keeps the game busy for about six frames: the next
    // one covers four of them.
    s_burn_next = 1;
    const size_t before = s_frame_d7.size();
    driver.run(12);
    ASSERT_GT(s_frame_d7.size(), before + 2);
    EXPECT_EQ(s_frame_d7[before], 1);
    EXPECT_EQ(s_frame_d7[before + 1], 4);
    EXPECT_EQ(s_restarts, 0);
}

TEST_F(FlowMainLoopTest, AnyNewPressOutsideAMatchRestartsTheMainCycle) {
    FrameDriver driver(game_start);
    driver.run(10);
    // Start while the kick-off's fade still counts: swallowed.
    driver.run(2, kPadStart);
    driver.run(2);
    EXPECT_EQ(r8(ram::kMenuFlags) & 0x08, 0);
    EXPECT_EQ(s_restarts, 0);
    // B on pad 2: the main cycle starts over and the loop runs again.
    driver.run(1, 0, kPadB);
    driver.run(3);
    EXPECT_EQ(s_restarts, 1);
    const size_t before = s_frame_d7.size();
    driver.run(10);
    EXPECT_GE(s_frame_d7.size(), before + 8);
    EXPECT_EQ(r16(ram::kDelayAllowance), 1);
    EXPECT_EQ(g_cpu.A[7] & 0xFFFFFF, 0xFFFDC0u) << "the guest stack does not grow";
}

int s_pauses;
size_t s_steps_at_pause;
// The pause and menu screen's first call (its sound request): notes how
// many frame steps ran before it and drops every level of the run.
void pause_double() {
    ++s_pauses;
    s_steps_at_pause = s_frame_d7.size();
    *g_rte_pending_ptr = 16;
    recomp_rts();
}

// Entered at the pad check ($00ECEC), the main loop reads the pads before it
// waits for a frame: Start newly pressed on the first pad with no fade
// running asks for the pause and menu screen, which opens before the first
// frame step.
TEST_F(FlowMainLoopTest, EnteredAtThePadCheckThePadsComeBeforeTheFrameStep) {
    table.add(0x01C154, pause_double);
    install();
    s_pauses = 0;
    s_steps_at_pause = 99;
    w8(ram::kPadBytes, 0x80);
    w16(ram::kPaletteFadeCounter, 0xFFFF);
    w16(ram::kFrameCounter, 1);  // a frame has passed: the wait does not hold
    tvxq_test::GuestCall().run(0x00ECEC, func_00ECEC);
    EXPECT_EQ(s_pauses, 1);
    EXPECT_EQ(s_steps_at_pause, 0u) << "the pause screen before any frame step";
    EXPECT_NE(r8(ram::kMenuFlags) & 0x08, 0) << "the menu request of the pad check";
    EXPECT_EQ(r16(ram::kMenuPad), 0) << "asked from the first pad";
}

}  // namespace
}  // namespace flow_test
