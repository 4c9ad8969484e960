// Cases found in a review of the machine core against its documented
// behaviour: each one failed (or, for alignment, failed under the sanitizer
// build) before its fix.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/state/machine_state.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

class ConformanceTest : public RuntimeTest {};

// A snapshot frames each section behind a 4-byte length, so the machine
// section lands at any alignment; storing it must not assume an aligned record.
TEST_F(ConformanceTest, MachineSectionIsWrittenAtAnyAlignment) {
    g_machine.vdp.regs[1] = 0x74;
    g_machine.bus.z80_ram[7] = 0x5A;
    g_machine.line_clock = 3420;
    auto aligned = std::make_unique<uint8_t[]>(kMachineSectionSize);
    ASSERT_EQ(machine_rb_save(aligned.get(), kMachineSectionSize), kMachineSectionSize);
    auto framed = std::make_unique<uint8_t[]>(kMachineSectionSize + 8);
    for (size_t shift : {1u, 4u, 6u}) {
        std::memset(framed.get(), 0xCC, kMachineSectionSize + 8);
        ASSERT_EQ(machine_rb_save(framed.get() + shift, kMachineSectionSize), kMachineSectionSize);
        EXPECT_EQ(std::memcmp(framed.get() + shift, aligned.get(), kMachineSectionSize), 0)
            << shift;
        EXPECT_EQ(machine_rb_load(framed.get() + shift, kMachineSectionSize), 1) << shift;
    }
    for (size_t off = 65792; off < 65832; ++off) ASSERT_EQ(aligned[off], 0) << off;
    for (size_t off = 90496; off < 90536; ++off) ASSERT_EQ(aligned[off], 0) << off;
}

}  // namespace
