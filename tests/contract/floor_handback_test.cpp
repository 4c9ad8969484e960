// The interpreter floor handing control back to native routines: a run that
// calls, jumps or runs into the entry of a routine with native code lets that
// code run, and the guest ends exactly where the same 68000 code run by the
// interpreter alone ends (registers, flags, RAM, bus accesses and cycles),
// including callees that rewrite their return address, that unwind the level
// that called them and that yield the game fiber.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/machine_links.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state_vars.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using namespace ops;
using tvxq_test::Asm68k;
using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;
using tvxq_test::GuestTable;

// Native routines, each the same instructions as the image holds at its
// address; every run counts how often the native code ran.
int s_native_runs;

// $3800: MOVEQ #1,D1 / MOVE.W D1,$FF0100 / ADDQ.L #1,D2 / RTS
void unit_3800() {
    ++s_native_runs;
    moveq(1, Dn(1));
    move<W>(Dn(1), AbsL(0xFF0100));
    addq<L>(1, Dn(2));
    rts();
}
// $3840: an inline-argument callee: the word behind the call into D3, and
// the return address moved behind it.
void unit_3840() {
    ++s_native_runs;
    movea<L>(Ind(7), An(0));
    move<W>(PostInc(0), Dn(3));
    move<L>(An(0), Ind(7));
    rts();
}
// $3880: drops its caller's return address and returns through the next.
void unit_3880() {
    ++s_native_runs;
    moveq(4, Dn(4));
    addq<L>(4, An(7));
    rts();
}
// $38C0: the rest of a routine that jumps or runs into it.
void unit_38C0() {
    ++s_native_runs;
    addq<W>(1, Dn(0));
    move<W>(Dn(0), AbsL(0xFF0102));
    rts();
}
// $3900: lowers the interrupt mask, which lets a latched vertical blank in.
void unit_3900() {
    ++s_native_runs;
    move_to_sr(Imm(0x2300));
    moveq(6, Dn(6));
    rts();
}

// $3940: gives back the two registers its caller's own code saved.
void unit_3940() {
    ++s_native_runs;
    movem_from<L>(PostInc(7), 0x0003);
    addq<W>(1, Dn(0));
    rts();
}

void install_image() {
    tvxq_test::SyntheticRom rom;
    Asm68k(0x003800, "MOVEQ #1,D1\nMOVE.W D1,$FF0100\nADDQ.L #1,D2\nRTS").put(rom);
    Asm68k(0x003840, "MOVEA.L (SP),A0\nMOVE.W (A0)+,D3\nMOVE.L A0,(SP)\nRTS").put(rom);
    Asm68k(0x003880, "MOVEQ #4,D4\nADDQ.L #4,SP\nRTS").put(rom);
    Asm68k(0x0038C0, "ADDQ.W #1,D0\nMOVE.W D0,$FF0102\nRTS").put(rom);
    Asm68k(0x003900, "MOVE #$2300,SR\nMOVEQ #6,D6\nRTS").put(rom);
    Asm68k(0x003940, "MOVEM.L (SP)+,D0-D1\nADDQ.W #1,D0\nRTS").put(rom);
    // Code without routines that reaches them.
    Asm68k(0x003000, "MOVEQ #5,D0\nJSR $3800\nADDQ.W #1,D0\nRTS").put(rom);
    Asm68k(0x003020, "MOVEQ #5,D0\nBSR.W $3800\nADDQ.W #1,D0\nRTS").put(rom);
    Asm68k(0x003040, "LEA $3800,A1\nJSR (A1)\nMOVE.W D2,$FF0104\nRTS").put(rom);
    Asm68k(0x003060, "JSR $3840\nDC.W $0123\nMOVEQ #7,D7\nRTS").put(rom);
    Asm68k(0x003080, "JSR $3090\nMOVEQ #9,D0\nRTS").put(rom);
    Asm68k(0x003090, "MOVEQ #2,D2\nJSR $3880\nMOVEQ #3,D3\nRTS").put(rom);
    Asm68k(0x0030A0, "MOVEQ #2,D2\nJSR $3880\nMOVEQ #3,D3\nRTS").put(rom);
    Asm68k(0x0030C0, "MOVEQ #5,D0\nBRA.W $38C0").put(rom);
    Asm68k(0x0030E0, "JSR $30F0\nADDQ.W #2,D0\nRTS").put(rom);
    Asm68k(0x0030F0, "MOVEQ #5,D0\nJMP $38C0").put(rom);
    Asm68k(0x0038BC, "MOVEQ #5,D0\nNOP").put(rom);  // runs into $38C0
    Asm68k(0x003100, "MOVEM.L D0-D1,-(SP)\nMOVEQ #5,D0\nJMP $3110").put(rom);
    Asm68k(0x003110, "MOVEM.L (SP)+,D0-D1\nJSR $3800\nRTS").put(rom);
    Asm68k(0x003140, "JSR $3900\nADDQ.W #1,D0\nRTS").put(rom);
    Asm68k(0x003160, "MOVEQ #5,D0\nMOVEM.L D0-D1,-(SP)\nMOVEQ #0,D0\nBRA.W $3940").put(rom);
    rom.install();
}

struct RunOutcome {
    GuestCallResult call;
    uint32_t cycles;
    uint64_t instructions;
    int32_t accesses;
    int native_runs;
    uint64_t misses;
    bool yielded;
};

// Runs entry as a missed call from the harness, on the game fiber when
// yield is set (with a vertical blank latched, so the first mask below 6
// yields; the run then goes on to its end).
RunOutcome run_once(uint32_t entry, bool handback, bool yield) {
    install_image();
    tvxq_test::guest_reset();
    GuestTable table;
    table.add(0x003800, unit_3800)
        .add(0x003840, unit_3840)
        .add(0x003880, unit_3880)
        .add(0x0038C0, unit_38C0)
        .add(0x003900, unit_3900)
        .add(0x003940, unit_3940)
        .install();
    floor_capsule_set_handback(handback);
    s_native_runs = 0;
    s_watchdog_counter = 0;
    RunOutcome out{};
    static GuestCallResult s_result;
    static uint32_t s_entry;
    s_entry = entry;
    auto call = [] { s_result = GuestCall().d(0, 0xD0D0D0D0).d(2, 0x100).run(s_entry, nullptr); };
    if (!yield) {
        call();
    } else {
        g_machine_links.tvxq77_call_entry_point = [] {
            s_result = GuestCall().d(0, 0xD0D0D0D0).d(2, 0x100).run(s_entry, nullptr);
        };
        fiber_convert_thread();
        NativeRegisterBudget &b = g_native_register_budget;
        b.remaining = 1 << 24;  // a chunk the run never spends
        b.divisor = 1;
        b.stamp = g_audio_cycle_counter;
        b.insn_base = g_native_insn_count;
        b.chunk_mode = 1;
        s_own_vint_latched = 1;
        s_yield_site = 0;
        fiber_switch(s_game_fiber);
        out.yielded = s_yield_site == kYieldInterrupt;
        const int32_t before_yield = s_watchdog_counter;
        s_own_vint_latched = 0;
        s_watchdog_counter = 0;
        fiber_switch(s_game_fiber);
        s_watchdog_counter += before_yield;
        b.chunk_mode = 0;
    }
    out.call = s_result;
    out.cycles = g_audio_cycle_counter;
    out.instructions = g_native_insn_count;
    out.accesses = s_watchdog_counter;
    out.native_runs = s_native_runs;
    out.misses = g_miss_count_any;
    floor_capsule_set_handback(true);
    return out;
}

struct HandBackCase {
    const char *name;
    uint32_t entry;
    int native_runs;  // routines the hand-back ran natively
    // Returns made by the native call-site rule for a static call: each
    // reads its slot back for the return-address rule, where the
    // interpreter's RTS peeks it.
    int slot_reads;
    // The run's own level ends in native code, whose RTS is charged, where
    // the interpreter alone ends the run at that RTS without running it
    // (and reads the return address there).
    bool ends_natively = false;
    bool yield = false;
};

class FloorHandBack : public ::testing::TestWithParam<HandBackCase> {
protected:
    void TearDown() override {
        floor_capsule_set_handback(true);
        tvxq_test::guest_reset();
    }
};

TEST_P(FloorHandBack, AgreesWithTheInterpreterAlone) {
    const HandBackCase &c = GetParam();
    const RunOutcome with = run_once(c.entry, true, c.yield);
    const RunOutcome without = run_once(c.entry, false, c.yield);
    EXPECT_EQ(with.native_runs, c.native_runs) << "native code ran where the run reached it";
    EXPECT_EQ(without.native_runs, 0);
    EXPECT_EQ(with.misses, 1u);
    EXPECT_TRUE(with.call.returned_to_slot());
    EXPECT_TRUE(without.call.returned_to_slot());
    EXPECT_EQ(with.call.unwind, 0) << "no native level left to unwind";
    EXPECT_EQ(without.call.unwind, 0);
    tvxq_test::GuestDiff d =
        tvxq_test::guest_diff(without.call.after, with.call.after, with.call.stack_options());
    EXPECT_TRUE(d.empty()) << "interpreter alone -> with the hand-back:\n" << d.text();
    const uint32_t rts = c.ends_natively ? kCyclesRts : 0;
    EXPECT_EQ(with.cycles, without.cycles + rts);
    EXPECT_EQ(with.instructions, without.instructions + (c.ends_natively ? 1 : 0));
    EXPECT_EQ(with.accesses, without.accesses + c.slot_reads - (c.ends_natively ? 1 : 0));
    EXPECT_EQ(with.yielded, c.yield);
    EXPECT_EQ(without.yielded, c.yield);
}

const HandBackCase kCases[] = {
    {"JsrAbsolute", 0x003000, 1, 1},
    {"Bsr", 0x003020, 1, 1},
    {"JsrThroughRegister", 0x003040, 1, 0},  // a dynamic site has no return-address rule
    {"CalleeRewritesItsReturnAddress", 0x003060, 1, 1},
    {"CalleeUnwindsAnInterpretedLevel", 0x003080, 1, 1},
    {"CalleeUnwindsTheRunsOwnLevel", 0x0030A0, 1, 0, true},
    {"BranchOntoAnEntry", 0x0030C0, 1, 0, true},
    {"JumpOntoAnEntryFromACall", 0x0030E0, 1, 1},
    {"RunsIntoAnEntry", 0x0038BC, 1, 0, true},
    {"StackMovedBeforeTheCall", 0x003100, 1, 1},
    {"CalleeYields", 0x003140, 1, 1, false, true},
    // The rest of the routine gives back what the interpreted part saved: the
    // stack count it starts with carries that part's pushes.
    {"RestOfTheRoutineRestoresWhatTheRunSaved", 0x003160, 1, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FloorHandBack, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The floor names a rewritten return of its own run, like a native call site,
// when GENESIS_RETW_DEBUG is present at that moment: it is looked up at each
// rewrite, so a switch set while the program runs is seen.
TEST(FloorHandBackRetw, DebugSwitchNamesTheFloorsCallSite) {
    const struct {
        bool set;
        const char *line;
    } cases[] = {{false, nullptr}, {true, "[RETW] caller=$003060 ret=$003068\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        if (c.set) setenv("GENESIS_RETW_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
        const RunOutcome r = run_once(0x003060, true, false);
        const std::string err = testing::internal::GetCapturedStderr();
        unsetenv("GENESIS_RETW_DEBUG");
        EXPECT_TRUE(r.call.returned_to_slot());
        if (c.line) EXPECT_NE(err.find(c.line), std::string::npos) << err;
        else EXPECT_EQ(err.find("[RETW]"), std::string::npos) << err;
    }
    floor_capsule_set_handback(true);
    tvxq_test::guest_reset();
}

// Reaching a native entry on the run's own level leaves the rest to that
// routine as the frame's pending transfer: the floor records the run and
// the stack count of the invocation carries what the run moved.
TEST(FloorHandBackOwnLevel, TheRoutineReachedIsTheFramesNextTransfer) {
    install_image();
    tvxq_test::guest_reset();
    GuestTable table;
    table.add(0x0038C0, unit_38C0).install();
    s_native_runs = 0;
    const uint64_t tails = g_native_direct_tails;
    GuestCallResult r = GuestCall().run(0x0030C0, nullptr);
    EXPECT_EQ(s_native_runs, 1);
    EXPECT_EQ(g_native_direct_tails, tails + 1);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 6u);
    EXPECT_EQ(floor_unsafe_count(), 0u);
    tvxq_test::guest_reset();
}

}  // namespace
