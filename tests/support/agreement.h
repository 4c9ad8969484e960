// A native routine against the interpreter floor running the same 68000
// code from the image: registers, condition codes, work RAM, the VDP
// memories and the bus accesses must agree, and the cycles the routine
// charges must be what the native timing table gives for the floor's path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

// One routine and one set of inputs: its address, its native unit, the
// 68000 code the test assembles at that address, and the call.
struct FloorCase {
    const char *name;
    uint32_t entry;
    RecompRoutine unit;
    void (*code)(SyntheticRom &);
    std::function<GuestCall()> call;
    // Calls that reach a stand-in through the routine table (see below).
    int32_t dispatched_calls = 0;
};

// gtest names a failing case by this instead of its bytes.
void PrintTo(const FloorCase &c, std::ostream *os);
std::string floor_case_name(const ::testing::TestParamInfo<FloorCase> &info);

// How a test puts the machine in place: before the native run, and before
// the floor run and the costing of its path.
struct AgreementSetup {
    std::function<void()> before_native;
    std::function<void()> before_floor;
    // Call sites reached through the dispatch table rather than directly:
    // they read their slot back all the same.
    int32_t dispatched_calls = 0;
};

// Before each run: the image installed into a machine just reset, with no
// routine table.
AgreementSetup image_on_reset_machine(const SyntheticRom &rom);

// Before each run: the image installed into a machine just reset; natively
// the table's stand-ins are found by address as well, while the floor runs
// the same instructions from the image. dispatched_calls as above.
AgreementSetup stand_ins_natively(const SyntheticRom &rom, GuestTable &table,
                                  int32_t dispatched_calls);

// Runs the case natively and then on the floor and checks that both agree;
// returns the native run's direct calls.
uint64_t expect_native_matches_floor(const FloorCase &c, const AgreementSetup &setup);

// The same for a handler that ends in a return from exception: both runs
// start with an exception frame (the status register below the return
// address) on the stack, the floor steps the image's code until that
// return lands, and the native run must charge what the native table gives
// for the floor's path. Returns the native run's direct calls.
uint64_t expect_handler_matches_floor(const FloorCase &c, const AgreementSetup &setup);

}  // namespace tvxq_test
