/*
 * Runs one routine natively and again on the interpreter from the same starting state, then
 * compares the guest state, the number of bus accesses and the cycles charged. The setup callbacks
 * rebuild the machine before each run, because a run changes the state that the next one must
 * start from. Accesses are counted from zero in s_watchdog_counter, and cycles are the difference
 * of g_audio_cycle_counter around the run. Mismatches are reported as test expectations; the value
 * returned is just the count of direct native calls.
 */
#include "tests/support/agreement.h"

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k_model.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state_vars.h"
#include "tests/support/asm68k.h"

namespace tvxq_test {

void PrintTo(const FloorCase &c, std::ostream *os) { *os << c.name; }

std::string floor_case_name(const ::testing::TestParamInfo<FloorCase> &info) {
    return info.param.name;
}

AgreementSetup image_on_reset_machine(const SyntheticRom &rom) {
    // The callbacks hold the image by reference, so it has to outlive the setup returned here.
    auto install = [&rom] {
        rom.install();
        guest_reset();
    };
    return {install, install};
}

AgreementSetup stand_ins_natively(const SyntheticRom &rom, GuestTable &table,
                                  int32_t dispatched_calls) {
    return {[&rom, &table] {
                rom.install();
                guest_reset();
                table.install();
            },
            [&rom] {
                rom.install();
                guest_reset();
            },
            dispatched_calls};
}

uint64_t expect_native_matches_floor(const FloorCase &c, const AgreementSetup &setup) {
    setup.before_native();
    // Zeroed after the setup, so bus accesses made while preparing the machine are not counted.
    s_watchdog_counter = 0;
    const uint32_t cycles_before = g_audio_cycle_counter;
    GuestCallResult native = c.call().run(c.entry, c.unit);
    const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
    const int32_t native_accesses = s_watchdog_counter;
    const uint64_t native_calls = g_native_direct_calls;

    setup.before_floor();
    s_watchdog_counter = 0;
    // With no native unit given, the call is left to the floor.
    GuestCallResult floor = c.call().run(c.entry, nullptr);
    // With 101 floor accesses, 3 direct calls and 1 dispatched call, the native run must make 101
    // - 1 + 3 + 1 = 104.
    const int32_t floor_accesses = s_watchdog_counter;
    // The same bus accesses in both, apart from the two harnesses' own: the
    // floor run reads the return address at A7 once when it begins, and each
    // native call site reads its slot back to check the return address.
    EXPECT_EQ(native_accesses,
              floor_accesses - 1 + static_cast<int32_t>(native_calls) + setup.dispatched_calls)
        << "bus accesses native " << native_accesses << ", floor " << floor_accesses
        << ", native calls " << native_calls;
    EXPECT_EQ(floor_unsafe_count(), 0u);
    EXPECT_EQ(g_miss_count_any, 1u) << "one capsule ran the whole routine";
    GuestDiff d = guest_diff(native.after, floor.after, native.stack_options());
    EXPECT_TRUE(d.empty()) << "native -> floor:\n" << d.text();

    // The floor run has used up its state, so the path is costed in a third run from a fresh
    // setup.
    setup.before_floor();
    c.call().apply();
    // ASSERT_TRUE returns from the enclosing function, which must be void for that; the lambda
    // allows it inside a function that returns a count.
    [&] {
        uint64_t path_cycles = 0;
        ASSERT_TRUE(native_cost_of_floor_path(c.entry, &path_cycles));
        EXPECT_EQ(native_cycles, path_cycles)
            << "charged natively vs the native table over the floor's path";
    }();
    return native_calls;
}

namespace {

// Pushes an exception frame returning to the sentinel, as the 68000 does
// on taking an interrupt; returns the A7 the return from exception leaves.
uint32_t push_exception_frame() {
    // The frame is six bytes: with A7 at 0xFFFE00 the return address goes to 0xFFFDFC and the
    // status register to 0xFFFDFA. The value returned is 0xFFFE00 again, where A7 stands once both
    // are popped.
    const uint32_t slot = recomp_push_return(kGuestSentinel);
    g_cpu.A[7] = slot - 2;
    m68k_write16(g_cpu.A[7], g_cpu.SR);
    return slot + 4;
}

}  // namespace

uint64_t expect_handler_matches_floor(const FloorCase &c, const AgreementSetup &setup) {
    setup.before_native();
    s_watchdog_counter = 0;
    c.call().apply();
    // Taken before the exception frame is pushed, because the stack range compared at the end is
    // worked out from this A7.
    const GuestState before = guest_capture();
    const uint32_t cycles_before = g_audio_cycle_counter;
    const uint32_t done_sp = push_exception_frame();
    const int32_t saved_split = g_split_sp_popped;
    g_split_sp_popped = 0;
    DispatchFrame frame{0, 0, g_recomp_native_frame, nullptr};
    // The unit runs inside a dispatch frame of its own, linked to the previous one. Tail calls it
    // leaves pending must be drained before that frame is unlinked.
    g_recomp_native_frame = &frame;
    c.unit();
    if (frame.pending) recomp_drain_tailcalls(&frame);
    g_recomp_native_frame = frame.link;
    g_split_sp_popped = saved_split;
    const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
    const int32_t native_accesses = s_watchdog_counter;
    const uint64_t native_calls = g_native_direct_calls;
    EXPECT_EQ(*g_rte_pending_ptr, 1) << "the return from exception unwinds one level";
    EXPECT_EQ(g_cpu.A[7] & 0xFFFFFF, done_sp & 0xFFFFFF);
    const GuestState native = guest_capture();

    setup.before_floor();
    s_watchdog_counter = 0;
    c.call().apply();
    push_exception_frame();
    m68k_interp_install_runtime_bus();
    const uint32_t bus_before = g_audio_cycle_counter;
    uint64_t path_cycles = 0;
    uint32_t pc = c.entry;
    bool landed = false;
    // The limit ends a handler that never returns; landed then stays false and the check below
    // reports it.
    for (int n = 0; n < 5000000 && !landed; ++n) {
        DecodedInsn d;
        m68k_decode(pc, &d);
        uint32_t next = 0;
        if (exec_one(&d, &next) != 0) break;
        path_cycles += m68k_native_cycles(m68k_form_of(d));
        pc = next & 0xFFFFFF;
        // The sentinel address alone is not enough: A7 must also be back where the popped frame
        // leaves it.
        landed = pc == kGuestSentinel && g_cpu.A[7] == done_sp;
    }
    EXPECT_TRUE(landed) << "the floor returned from the exception to the sentinel";
    path_cycles += g_audio_cycle_counter - bus_before;
    const int32_t floor_accesses = s_watchdog_counter;
    const GuestState floor = guest_capture();

    // The same bus accesses in both, apart from each native call site
    // reading its slot back.
    EXPECT_EQ(native_accesses,
              floor_accesses + static_cast<int32_t>(native_calls) + setup.dispatched_calls)
        << "bus accesses native " << native_accesses << ", floor " << floor_accesses;
    GuestDiffOptions o;
    const uint32_t top = before.cpu.A[7] & 0xFFFFFF;
    // The 256 bytes below the starting A7 are handed to the comparison as the stack's range.
    o.stack_low = top - 0x100;
    o.stack_high = top;
    GuestDiff diff = guest_diff(native, floor, o);
    EXPECT_TRUE(diff.empty()) << "native -> floor:\n" << diff.text();
    EXPECT_EQ(native_cycles, path_cycles)
        << "charged natively vs the native table over the floor's path";
    return native_calls;
}

}  // namespace tvxq_test
