// Call-site rules over a table of small guest programs: each runs natively on
// the routine contract and through the interpreter floor (the image's own
// code, run from the same harness call), and the two must agree register for
// register and byte for byte. Where a rule deliberately departs from what a
// 68000 would do (an ignored return-address rewrite the CPU would follow),
// the native run is checked against the contract's own outcome instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/guest_time.h"
#include "tests/contract/contract_units.h"
#include "tests/support/guest_call.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;
using tvxq_test::GuestDiffOptions;
using tvxq_test::GuestTable;

struct CallSiteCase {
    const char *name;
    uint32_t entry;
    RecompRoutine unit;
    uint32_t a7;  // A7 before the harness pushes its sentinel
    // The floor runs the same guest code to the same end (a 68000 would
    // follow the rewrites that the contract ignores).
    bool floor_comparable;
    // What the native run must show beyond agreeing with the floor.
    void (*expect)(const GuestCallResult &r);
};

void expect_clamped_slot(const GuestCallResult &r) {
    EXPECT_EQ(r.slot, 0xFFFFF2u);  // not $FFFFF8
    EXPECT_EQ(r.after.cpu.D[0], tvxq_test::kGuestSentinel);
    for (uint32_t a = 0xFFF8; a < 0xFFFC; ++a) EXPECT_EQ(r.after.ram[a], 0) << std::hex << a;
}
void expect_word_discarded(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 5u);
    EXPECT_EQ(r.after.cpu.D[1], 1u);
    EXPECT_TRUE(r.returned_to_slot());  // A7 back where it was before the word
}
void expect_continuation(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0x0007u);  // the inline word
    EXPECT_EQ(r.after.cpu.D[2], 7u);                // ran behind the data
    EXPECT_TRUE(r.returned_to_slot());
}
void expect_rewrite_ignored(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[4], 9u);  // the caller's own next instruction ran
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.unwind, 0);
}
void expect_outer_return(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[5], 1u);
    EXPECT_EQ(r.after.cpu.D[6], 0u);  // the middle level's rest never ran
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.unwind, 0);
}
void expect_dynamic(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 0x1234u);
    EXPECT_EQ(r.after.cpu.D[1], 3u);
    EXPECT_EQ(r.after.cpu.A[2], 0x001F00u);
    EXPECT_TRUE(r.returned_to_slot());
}
void expect_tail(const GuestCallResult &r) {
    EXPECT_EQ(r.after.cpu.D[7], 2u);
    EXPECT_TRUE(r.returned_to_slot());
}

const CallSiteCase kCases[] = {
    {"a7_at_fffffc", 0x001000, func_001000, 0xFFFFFC, true, expect_clamped_slot},
    {"callee_pops_word", 0x001100, func_001100, 0xFFFF00, true, expect_word_discarded},
    {"retw_even", 0x001300, func_001300, 0xFFFF00, true, expect_continuation},
    {"retw_odd", 0x001500, func_001500, 0xFFFF00, false, expect_rewrite_ignored},
    {"retw_below_program", 0x001800, func_001800, 0xFFFF00, false, expect_rewrite_ignored},
    {"retw_past_program", 0x001A00, func_001A00, 0xFFFF00, false, expect_rewrite_ignored},
    {"four_extra_bytes", 0x001B00, func_001B00, 0xFFFF00, true, expect_outer_return},
    {"dynamic_through_a2", 0x001E00, func_001E00, 0xFFFF00, true, expect_dynamic},
    {"tail_into_next_piece", 0x002000, func_002000, 0xFFFF00, true, expect_tail},
};

class CallSiteTable : public ::testing::TestWithParam<CallSiteCase> {
protected:
    void SetUp() override {
        unsetenv("GENESIS_STRICT_JSR_STACK");
        unsetenv("GENESIS_RETW_DEBUG");
        contract_test::install_programs();
        tvxq_test::guest_reset();
    }
    void TearDown() override { tvxq_test::guest_reset(); }

    GuestCall call(const CallSiteCase &c) {
        GuestCall g;
        g.a(7, c.a7).d(0, 0x11111111).d(4, 0x44444444).d(5, 0x55555555).sr(0x2700);
        g.ram32(0xFF8000, 0xCAFEF00D);
        return g;
    }
    GuestCallResult run_native(const CallSiteCase &c) {
        units_ = contract_test::all_units();
        units_.install();
        return call(c).run(c.entry, c.unit);
    }
    GuestCallResult run_floor(const CallSiteCase &c) {
        tvxq_test::guest_reset();
        empty_.install();
        return call(c).run(c.entry, nullptr);
    }
    GuestTable units_, empty_;
};

TEST_P(CallSiteTable, NativeRunFollowsTheContract) {
    const CallSiteCase &c = GetParam();
    GuestCallResult native = run_native(c);
    c.expect(native);
    EXPECT_EQ(g_recomp_native_frame, nullptr);
    EXPECT_EQ(g_split_sp_popped, 0);
}

class CallSiteFloor : public CallSiteTable {};

TEST_P(CallSiteFloor, FloorAgreesWithNativeRun) {
    const CallSiteCase &c = GetParam();
    GuestCallResult native = run_native(c);
    GuestCallResult floor = run_floor(c);
    EXPECT_EQ(g_miss_count_any, 1u);  // the whole program ran as one capsule
    EXPECT_EQ(floor_blacklisted(c.entry), false);
    EXPECT_EQ(floor_unsafe_count(), 0u);
    EXPECT_EQ(floor.slot, native.slot);
    GuestDiffOptions o = native.stack_options();
    tvxq_test::GuestDiff d = tvxq_test::guest_diff(native.after, floor.after, o);
    EXPECT_TRUE(d.empty()) << "native -> floor:\n" << d.text();
    c.expect(floor);
}

std::vector<CallSiteCase> floor_comparable_cases() {
    std::vector<CallSiteCase> v;
    for (const CallSiteCase &c : kCases)
        if (c.floor_comparable) v.push_back(c);
    return v;
}

auto case_name = [](const auto &info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cases, CallSiteTable, ::testing::ValuesIn(kCases), case_name);
INSTANTIATE_TEST_SUITE_P(Cases, CallSiteFloor, ::testing::ValuesIn(floor_comparable_cases()),
                         case_name);

// The continuation behind an inline block with no routine of its own runs in
// the floor from the rewritten address, as the game's do.
TEST(CallSiteRetw, ContinuationWithoutRoutineRunsInTheFloor) {
    unsetenv("GENESIS_RETW_DEBUG");
    contract_test::install_programs();
    tvxq_test::guest_reset();
    GuestTable t = contract_test::all_units();
    t.remove(0x001308).install();
    GuestCallResult r = GuestCall().run(0x001300, func_001300);
    expect_continuation(r);
    EXPECT_EQ(g_m68ki_retired_capsule_returns > 0, true);
    tvxq_test::guest_reset();
}

TEST(CallSiteRetw, DebugSwitchNamesTheSite) {
    contract_test::install_programs();
    tvxq_test::guest_reset();
    GuestTable t = contract_test::all_units();
    t.install();
    setenv("GENESIS_RETW_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    GuestCall().run(0x001300, func_001300);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("GENESIS_RETW_DEBUG");
    EXPECT_NE(err.find("[RETW] caller=$001300 ret=$001308\n"), std::string::npos) << err;
    tvxq_test::guest_reset();
}

// Strict stack checking ends the run at the first callee-popped word.
TEST(CallSiteStrictDeathTest, CalleePoppedWordExitsWithStatusThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("GENESIS_STRICT_JSR_STACK", "1", 1);
            contract_test::install_programs();
            tvxq_test::guest_reset();
            GuestTable t = contract_test::all_units();
            t.install();
            GuestCall().a(7, 0xFFFF00).run(0x001100, func_001100);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "JSR stack mismatch at \\$001104 -> \\$001200: pre=\\$00FFFEFA slot=\\$00FFFEF6 "
        "post=\\$00FFFEF8");
}

TEST(CallSiteTailDeathTest, TailTransferWithoutFrameExitsWithStatusTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            contract_test::install_programs();
            tvxq_test::guest_reset();
            func_002000();  // entered with no dispatch frame open
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "recompiled tail call without dispatch frame at \\$002100");
}

}  // namespace
