// The message banner: the inline request and where its caller resumes, the
// banner step's delay and countdown, the palette arming after a screen and
// the kind-1 banner of the play timer. The overlay close, the display
// refresh and the screen routines stand in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/scene_fixture.h"

namespace game_display_b {
namespace {

constexpr uint32_t kScreen = 0x030100;  // screen routine of every kind
constexpr uint32_t kCallSite = 0x030000;
// The call ends at kCallSite + 6 and the block is six words, so execution must go on 12 bytes
// later, at $030012, and not at the pushed return address.
constexpr uint32_t kResume = 0x030012;  // behind the zero that ends "ABC"

// A caller with its inline block: JSR $022518 at $030000, then kind 5,
// time, parameter $0102 and the string record "ABC".
void caller() {
    // A nonzero result means control did not come back to this call site, so the caller must leave
    // without doing its own return.
    if (recomp_jsr(kCallSite, kCallSite + 6, 0x022518, func_022518)) return;
    recomp_rts();
}
// Stands for a screen that ends the banner itself: with the kind cleared, 022564 must leave the
// palette counter alone.
void screen_closing() {
    tvxq_test::stand_ins().note(kScreen);
    m68k_write16(ram::kBannerKind, 0);
    recomp_rts();
}

class Banner : public SceneTest {
protected:
    void SetUp() override { set_up(0x0064); }
    // Can be called again within a test to get a fresh machine with another time in the inline
    // block. The ROM must be patched before install(), and the recorded calls are cleared last so
    // that a test starts with an empty list.
    void set_up(uint16_t time) {
        SceneTest::SetUp();
        rom_.put_words(kCallSite + 6, {5, time, 0x0102, 6, 0x4142, 0x4300});
        // All twelve kinds, 0 to 11, share one screen address, so a kind is told apart by the
        // table offset left in D0.
        for (int k = 0; k < 12; ++k) rom_.put32(0x0225A4 + 4 * k, kScreen);
        install();
        table_.add(0x0224EA, func_0224EA)
            .add(0x022518, func_022518)
            .add(0x022548, func_022548)
            .add(0x022564, func_022564)
            .add(0x0228DA, func_0228DA)
            .add(0x030200, caller)
            .add(kResume, recorded<kResume>)
            .add(0x0224B0, recorded<0x0224B0>)
            .add(0x022472, recorded<0x022472>)
            .add(kScreen, recorded<kScreen>);
        table_.install();
        stub_calls().clear();
    }
    std::vector<uint32_t> called() const {
        std::vector<uint32_t> v;
        for (const StubCall &c : stub_calls()) v.push_back(c.address);
        return v;
    }
};

TEST_F(Banner, InlineRequestStoresTheBannerAndResumesBehindTheText) {
    for (uint16_t time : {uint16_t(100), uint16_t(0), uint16_t(0x8000)}) {
        SCOPED_TRACE(time);
        set_up(time);
        GuestCallResult r = GuestCall()
                                .ram16(ram::kBannerTime, 77)
                                .ram16(ram::kBannerText, 9)
                                .ram16(ram::kOverlayRows, 3)
                                .d(0, 0x12345678)
                                .a(1, 0x11111111)
                                .a(3, 0x33333333)
                                .run(0x030200, caller);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerKind), 5);
        // A time with bit 15 set means none is given: the 77 already in RAM stays. A time of 0 is
        // a real value and is stored.
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerTime), time & 0x8000 ? 77 : time);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerParameter), 0x0102);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerText + 2), 0x4142);
        EXPECT_EQ(rd8(r.after.ram, ram::kBannerText + 4), 0x43);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerDelay), 2);
        // The order counts: the overlay is closed before the caller resumes, and the checks that
        // follow look at the registers as they were at that moment.
        EXPECT_EQ(called(), (std::vector<uint32_t>{0x0224B0, kResume}))
            << "overlay closed, caller resumed";
        EXPECT_EQ(stub_calls().back().cpu.A[1], 0x11111111u);
        EXPECT_EQ(stub_calls().back().cpu.A[3], 0x33333333u);
        EXPECT_EQ(stub_calls().back().cpu.D[0], 0x12345678u);
    }
}

struct StepCase {
    const char *name;
    uint16_t delay, time;
    uint16_t delay_after, time_after;
    std::vector<uint32_t> ran;
};

// The screen is drawn in the step that takes the delay from 1 to 0, not while it stays 0. The time
// falls by one per step as long as it is not negative, and a step from 10 or from 0 also runs
// 022472, whereas 99 does not. From delay 1 and time 10 both happen, the drawing first. Once the
// time reaches $FFFF the step does nothing more.
TEST_F(Banner, StepCountsTheDelayAndTheTime) {
    const StepCase cases[] = {
        {"idle", 0, 0xFFFF, 0, 0xFFFF, {}},
        {"first frame", 2, 100, 1, 99, {}},
        {"second frame draws", 1, 99, 0, 98, {kScreen}},
        {"time runs out", 0, 10, 0, 9, {0x022472}},
        {"time 11 draws and closes", 1, 10, 0, 9, {kScreen, 0x022472}},
        {"closing repeats down to -1", 0, 0, 0, 0xFFFF, {0x022472}},
        {"no countdown", 0, 0x8000, 0, 0x8000, {}},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        stub_calls().clear();
        GuestCallResult r = GuestCall()
                                .ram16(ram::kBannerDelay, c.delay)
                                .ram16(ram::kBannerTime, c.time)
                                .ram16(ram::kBannerKind, 3)
                                .ram16(ram::kPaletteFadeCounter, 0xFFFF)
                                .d(0, 0xAAAA5555)
                                .run(0x0224EA, func_0224EA);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerDelay), c.delay_after);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerTime), c.time_after);
        EXPECT_EQ(called(), c.ran);
        // D0 is used when the time counts: its low word ends as 0 and its high word is kept. For a
        // negative time nothing is asked of D0.
        if (!(c.time & 0x8000)) {
            EXPECT_EQ(r.after.cpu.D[0], 0xAAAA0000u);
        }
    }
}

// The kind, the fade counter before and after, and whether the screen closes the banner while it
// runs.
struct ArmCase {
    uint16_t kind, fade, fade_after;
    bool closing;
};

// After a screen that leaves the kind set, a negative counter becomes 100 and 0 is raised to 24,
// while 24, 25 and 100 stay as they are.
TEST_F(Banner, ScreenThatKeepsTheBannerArmsThePalette) {
    const ArmCase cases[] = {
        {3, 0xFFFF, 100, false},     {3, 0, 24, false},    {3, 24, 24, false},
        {3, 25, 25, false},          {3, 100, 100, false}, {3, 0xFFFF, 0xFFFF, true},
        {12, 0xFFFF, 0xFFFF, false},  // past the table: nothing runs
    };
    for (const ArmCase &c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.fade);
        // The closing screen stays in the table for the cases after it. The one that follows runs
        // no screen; a new case that needs the plain recorder belongs before this one.
        if (c.closing) {
            table_.add(kScreen, screen_closing);
            table_.install();
        }
        stub_calls().clear();
        GuestCallResult r = GuestCall()
                                .ram16(ram::kBannerKind, c.kind)
                                .ram16(ram::kPaletteFadeCounter, c.fade)
                                .d(5, 0x5555)
                                .run(0x022564, func_022564);
        EXPECT_EQ(rd16(r.after.ram, ram::kPaletteFadeCounter), c.fade_after);
        EXPECT_EQ(stub_calls().size(), c.kind < 12 ? 1u : 0u);
        if (c.kind < 12) {
            // The screen is entered with D0 holding the offset into the table of longs, for kind 3
            // the value 12. The check further down then requires all data registers to be back to
            // their values from before the call.
            EXPECT_EQ(stub_calls()[0].cpu.D[0] & 0xFFFF, 4u * c.kind);
            EXPECT_EQ(stub_calls()[0].cpu.D[5], 0x5555u);
        }
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
    }
}

TEST_F(Banner, KindOneWhenThePlayTimerRunsOut) {
    struct KindOneCase {
        const char *name;
        uint16_t timer, kind;
        uint16_t kind_after;
        bool gauge_cleared, draws;
    };
    // A timer above 0 changes nothing. At 0, bit 2 of the menu flags is cleared ($0F to $0B) even
    // if the kind is 1 already, but the delay of 2 that leads to a drawing is set just when the
    // kind changes, so the banner is not started afresh. The banner time of 50 is never touched.
    const KindOneCase cases[] = {
        {"timer running", 5, 0, 0, false, false},
        {"already kind 1", 0, 1, 1, true, false},
        {"runs out", 0, 4, 1, true, true},
    };
    for (const KindOneCase &c : cases) {
        SCOPED_TRACE(c.name);
        GuestCallResult r = GuestCall()
                                .ram16(ram::kPlayTimer, c.timer)
                                .ram16(ram::kBannerKind, c.kind)
                                .ram8(ram::kMenuFlags, 0x0F)
                                .ram16(ram::kBannerTime, 50)
                                .run(0x0228DA, func_0228DA);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerKind), c.kind_after);
        EXPECT_EQ(rd8(r.after.ram, ram::kMenuFlags), c.gauge_cleared ? 0x0B : 0x0F);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerDelay), c.draws ? 2 : 0);
        EXPECT_EQ(rd16(r.after.ram, ram::kBannerTime), 50);
    }
}

}  // namespace
}  // namespace game_display_b
