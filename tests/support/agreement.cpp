#include "tests/support/agreement.h"

#include "runtime/floor_capsule.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/state_vars.h"
#include "tests/support/asm68k.h"

namespace tvxq_test {

void PrintTo(const FloorCase &c, std::ostream *os) { *os << c.name; }

std::string floor_case_name(const ::testing::TestParamInfo<FloorCase> &info) {
    return info.param.name;
}

AgreementSetup image_on_reset_machine(const SyntheticRom &rom) {
    auto install = [&rom] {
        rom.install();
        guest_reset();
    };
    return {install, install};
}

uint64_t expect_native_matches_floor(const FloorCase &c, const AgreementSetup &setup) {
    setup.before_native();
    s_watchdog_counter = 0;
    const uint32_t cycles_before = g_audio_cycle_counter;
    GuestCallResult native = c.call().run(c.entry, c.unit);
    const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
    const int32_t native_accesses = s_watchdog_counter;
    const uint64_t native_calls = g_native_direct_calls;

    setup.before_floor();
    s_watchdog_counter = 0;
    GuestCallResult floor = c.call().run(c.entry, nullptr);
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

    setup.before_floor();
    c.call().apply();
    [&] {
        uint64_t path_cycles = 0;
        ASSERT_TRUE(native_cost_of_floor_path(c.entry, &path_cycles));
        EXPECT_EQ(native_cycles, path_cycles)
            << "charged natively vs the native table over the floor's path";
    }();
    return native_calls;
}

}  // namespace tvxq_test
