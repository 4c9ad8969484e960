// Code without a routine that waits for frames runs in the floor for as
// long as it waits: the floor's instruction limit counts from the last
// frame that passed, not from the start of the run.
#include <gtest/gtest.h>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/game/flow/frame_driver.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

constexpr uint32_t kWaiter = 0x030000;   // waits 20 frames, then returns
constexpr uint32_t kHandler = 0x1F0000;  // the vertical-blank stand-in
bool s_returned;
uint16_t s_frames_waited;

void vblank_handler() {
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    recomp_step(40);
    recomp_rte();
}

void entry() {
    m68k_write16(0xC00004, 0x8164);  // display and vertical-blank interrupt on
    m68k_write32(ram::kVblankVector, kHandler);
    g_cpu.A[7] = 0xFFFF00;
    g_cpu.SR = 0x2500;
    const uint16_t start = m68k_read16(ram::kFrameCounter);
    if (recomp_jsr(0x010000, 0x010006, kWaiter, nullptr)) return;
    s_returned = true;
    s_frames_waited = static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) - start);
    for (;;) {
        (void)m68k_read16(0xFF0000);
        recomp_step(100);
    }
}

class FloorFrames : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        s_returned = false;
        s_frames_waited = 0;
        // MOVE.W $B016.w,D1; ADDI.W #20,D1; loop: MOVE.W $B016.w,D0;
        // CMP.W D1,D0; BNE.S loop; RTS
        rom_.put_words(kWaiter,
                       {0x3238, 0xB016, 0x0641, 0x0014, 0x3038, 0xB016, 0xB041, 0x66F8, 0x4E75});
        install();
        table_.add(kHandler, vblank_handler);
        table_.install();
    }
    void TearDown() override {
        floor_capsule_set_insn_limit_for_test(0);
        FrontendTest::TearDown();
    }
};

TEST_F(FloorFrames, AWaitLongerThanTheLimitRunsToItsEnd) {
    floor_capsule_set_insn_limit_for_test(100000);
    testing::internal::CaptureStderr();
    {
        flow_test::FrameDriver driver(entry);
        driver.run(40);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s_returned);
    EXPECT_EQ(s_frames_waited, 20);
    EXPECT_GT(g_m68ki_insn_count, 100000u) << "the whole run is past the limit";
    EXPECT_EQ(err.find("declined"), std::string::npos) << err;
}

TEST_F(FloorFrames, AWaitWithoutFramesStillStopsAtTheLimit) {
    floor_capsule_set_insn_limit_for_test(5000);
    testing::internal::CaptureStderr();
    GuestCallResult r = GuestCall().ram16(ram::kFrameCounter, 7).run(kWaiter, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("declined miss $030000"), std::string::npos) << err;
    EXPECT_EQ(g_m68ki_insn_count, 5001u);
    (void)r;
}

}  // namespace
}  // namespace frontend_test
