// The exception report screen and the vertical-blank entry: the three
// entries' registers, the code behind the VDP set-up running in the floor,
// the eight-digit numbers, the clock text, the loop that never ends, and the
// entry that counts the blank and continues at vblank_vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

constexpr uint32_t kHandler = 0x1F0000;
CpuContext s_handler_cpu;

void handler() {
    s_handler_cpu = g_cpu;
    recomp_step(20);
    recomp_rts();
}

class Report : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        rom_.put_words(0x02493C, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        // Behind the set-up's block, code without a routine: MOVEQ #5,D5; RTS.
        rom_.put_words(0x02494E, {0x7A05, 0x4E75});
        put_blank_text(rom_, 0x024A2C, 6);
        install();
        table_.add(kHandler, handler);
        table_.install();
    }
};

struct EntryCase {
    const char *name;
    uint32_t entry;
    RecompRoutine routine;
    uint32_t d2, d6, d7;
};

class ReportEntries : public Report, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ReportEntries, EntryTakesItsAddressesAndTheFloorRunsBehindTheSetUp) {
    const EntryCase &c = GetParam();
    // The frame starts at the return slot the harness pushes: its first
    // four bytes are the slot's $000001FE, so the long at +2 is $01FE and
    // the word set at the slot + 4.
    const uint32_t sp = 0xFFFF00;
    GuestCall call = GuestCall().a(7, sp).sr(0x2000);
    call.ram16(sp, 0xD123).ram32(sp + 6, 0x00C0FFEE);
    GuestCallResult r = call.run(c.entry, c.routine);
    EXPECT_EQ(r.after.cpu.SR & 0x0700, 0x0700) << "every interrupt masked";
    EXPECT_EQ(r.after.cpu.D[2], c.d2);
    EXPECT_EQ(r.after.cpu.D[6], c.d6);
    EXPECT_EQ(r.after.cpu.D[7], c.d7);
    EXPECT_EQ(r.after.cpu.D[5], 5u) << "the code at $02494E ran in the floor";
    EXPECT_TRUE(r.returned_to_slot());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportEntries,
    ::testing::Values(EntryCase{"bus_error", 0x024908, func_024908, 1, 0x00C0FFEE, 0x01FED123},
                      EntryCase{"kind_2", 0x02491A, func_02491A, 2, 0x01FED123, 0x01FED123},
                      EntryCase{"kind_3", 0x02492A, func_02492A, 3, 0x01FED123, 0x01FED123}),
    [](const auto &info) { return std::string(info.param.name); });

struct DigitsCase {
    const char *name;
    uint32_t number;
    const char *digits;
};

class ReportDigits : public Report, public ::testing::WithParamInterface<DigitsCase> {};

TEST_P(ReportDigits, EightUpperCaseDigits) {
    const DigitsCase &c = GetParam();
    GuestCallResult r = GuestCall().d(0, c.number).run(0x0249FC, func_0249FC);
    ASSERT_TRUE(r.returned_to_slot()) << "the interpreter's RTS ends the call";
    ASSERT_EQ(stand_ins().count(kTextInterpreter), 2);
    EXPECT_EQ(stand_ins().at(kTextInterpreter)[1].text, c.digits);
    EXPECT_EQ(stand_ins().at(kTextInterpreter)[1].cpu.A[1] & 0xFFFFFF, 0xFFE2CCu);
    EXPECT_EQ(rd16(r.after.ram, ram::kNumberTextBuffer), 10);
    EXPECT_EQ(r.after.cpu.D[0], c.number) << "eight rotations by 4 bits";
    EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.D[1] & 0xFF, static_cast<uint8_t>(c.digits[7]));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportDigits,
                         ::testing::Values(DigitsCase{"zero", 0, "00000000"},
                                           DigitsCase{"mixed", 0x1234ABCD, "1234ABCD"},
                                           DigitsCase{"nines_and_fs", 0x9F9F09FA, "9F9F09FA"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Report, VblankEntryCountsAndContinuesAtTheVector) {
    GuestCallResult r = GuestCall()
                            .ram32(ram::kVblankCount, 0x0000FFFF)
                            .ram32(ram::kVblankVector, kHandler)
                            .run(0x024A80, func_024A80);
    EXPECT_EQ(rd32(r.after.ram, ram::kVblankCount), 0x00010000u);
    EXPECT_EQ(s_handler_cpu.A[7] & 0xFFFFFF, r.slot) << "the stack as at the interrupt";
    EXPECT_TRUE(r.returned_to_slot());
}

// The screen's last branch goes to itself: only the instruction watchdog
// ends it. What was printed before goes to stderr from the interpreter's
// stand-in, in order: the clock in whole seconds of 60 frames, then both
// numbers.
void print_to_stderr() {
    const uint32_t a = g_cpu.A[1];
    const uint16_t length = m68k_read16(a);
    std::string text;
    for (uint32_t i = 2; i < length; ++i) {
        const uint8_t c = m68k_read8(a + i);
        if (c > ' ' && c < 0x7F) text.push_back(static_cast<char>(c));
    }
    std::fprintf(stderr, "[text %s]\n", text.c_str());
    g_cpu.A[1] = a + length;
    recomp_step(200);
    recomp_rts();
}

class ReportDeathTest : public Report {
protected:
    void SetUp() override {
        Report::SetUp();
        table_.add(0x01480E, print_to_stderr);
        table_.install();
    }
    static void screen(uint32_t count) {
        GuestCall()
            .ram32(ram::kVblankCount, count)
            .d(6, 0x00012345)
            .d(7, 0x00054321)
            .run(0x0249B2, func_0249B2);
    }
};

struct ClockCase {
    const char *name;
    uint32_t count;
    const char *clock;
};

class ReportClock : public ReportDeathTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ReportClock, TheLastLoopNeverEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ClockCase &c = GetParam();
    const std::string want = std::string("\\[text ") + c.clock +
                             "\\].*\\[text 00012345\\].*\\[text 00054321\\].*instruction watchdog";
    EXPECT_EXIT(screen(c.count), ::testing::ExitedWithCode(2), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportClock,
                         ::testing::Values(ClockCase{"seconds", 3599, "0:59"},
                                           ClockCase{"a_minute", 3600, "1:00"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frontend_test
