// The game's entry routines and the routine table the build generates from
// game/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state_vars.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

extern "C" {
void tvxq77_call_entry_point(void);
void tvxq77_call_vblank(void);
void tvxq77_call_hblank(void);
}

namespace {

using tvxq_test::GuestTable;

uint32_t s_ran;
DispatchFrame *s_frame_link;  // link of the frame the routine ran in
void record_200() {
    s_ran = 0x000200;
    s_frame_link = g_recomp_native_frame ? g_recomp_native_frame->link : nullptr;
}
void record_3000() { s_ran = 0x003000; }
void record_2240c() { s_ran = 0x02240C; }

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::SyntheticRom().install();
        tvxq_test::guest_reset();
        table_.add(0x000200, record_200).add(0x003000, record_3000).add(0x02240C, record_2240c);
        table_.install();
        s_ran = 0;
        s_frame_link = nullptr;
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    GuestTable table_;
};

TEST_F(Entry, ResetRoutineRunsInAFrameOfItsOwn) {
    DispatchFrame outer{0, 0, nullptr, nullptr};
    g_recomp_native_frame = &outer;
    tvxq77_call_entry_point();
    EXPECT_EQ(s_ran, 0x000200u);
    EXPECT_EQ(s_frame_link, &outer);
    EXPECT_EQ(g_recomp_native_frame, &outer);
    g_recomp_native_frame = nullptr;
}

TEST_F(Entry, VblankRunsTheHandlerTheGameStored) {
    // tried: the address went to the drain (a routine ran, or the miss
    // handling took an address without one).
    struct Row {
        uint32_t vector, ran;
        bool tried;
    } rows[] = {
        {0x00003000, 0x003000, true}, {0xFF003000, 0x003000, true},  // low 24 bits
        {0x00000200, 0x000200, true}, {0x001FFFFF, 0, true},         // both ends of the range
        {0x000001FE, 0, false},       {0x00200000, 0, false},       {0x00000000, 0, false},
    };
    uint32_t count = 0;
    for (const Row &r : rows) {
        s_ran = 0;
        m68k_write32(ram::kVblankVector, r.vector);
        const uint64_t misses = g_miss_count_any;
        tvxq77_call_vblank();
        EXPECT_EQ(s_ran, r.ran) << std::hex << r.vector;
        EXPECT_EQ(r.ran != 0 || g_miss_count_any != misses, r.tried) << std::hex << r.vector;
        EXPECT_EQ(m68k_read32(ram::kVblankCount),
                  ++count);  // counted whether or not a handler runs
        EXPECT_EQ(g_recomp_native_frame, nullptr);
    }
}

TEST_F(Entry, HblankRunsTheBareRte) {
    tvxq77_call_hblank();
    EXPECT_EQ(s_ran, 0x02240Cu);
}

TEST_F(Entry, MachineLinksReachTheEntryRoutines) {
    machine_links_install_game(nullptr, nullptr, nullptr);
    machine_links_reset_defaults();
    g_machine_links.tvxq77_call_hblank();
    EXPECT_EQ(s_ran, 0u);  // nothing of the game until it is installed
    tvxq77_install_game();
    table_.install();  // the test's rows in place of the generated table
    machine_links_reset_defaults();
    g_machine_links.tvxq77_call_hblank();
    EXPECT_EQ(s_ran, 0x02240Cu);
    s_ran = 0;
    g_machine_links.recomp_call_addr(0x003000);
    EXPECT_EQ(s_ran, 0x003000u);
}

TEST(EntryTraceDeathTest, TraceSwitchPrintsEachCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TVXQ_TRACE_VB", "1", 1);
            tvxq_test::guest_reset();
            g_cpu.PC = 0x00012344;
            g_cpu.A[7] = 0x00FFFF00;
            g_cpu.D[0] = 0x11223344;
            g_cpu.D[4] = 0x55667788;
            g_cpu.D[6] = 0xAAAABBBB;
            g_cpu.SR = 0x2000;
            g_native_insn_count = 77;
            tvxq77_call_vblank();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "\\[VB\\] n=1 PC=012344 A7=FFFF00 D0=11223344 D4=55667788 D6=BBBB SR=2000 ins=77 trail=\n");
}

// The switch is looked up at every call, and the call count and instruction
// difference run whether or not it was set: a trace switched on at the
// second call numbers its first line 2 and counts from the first call. Only
// calls 1 to 420 ever print.
TEST(EntryTraceDeathTest, TraceSwitchLookedUpAtEachCallAndEndsAfter420Calls) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("TVXQ_TRACE_VB");
            tvxq_test::guest_reset();
            g_native_insn_count = 10;
            testing::internal::CaptureStderr();
            tvxq77_call_vblank();
            const std::string quiet = testing::internal::GetCapturedStderr();
            setenv("TVXQ_TRACE_VB", "", 1);  // present with any value
            g_native_insn_count = 25;
            testing::internal::CaptureStderr();
            for (int i = 2; i <= 430; ++i) tvxq77_call_vblank();
            const std::string out = testing::internal::GetCapturedStderr();
            size_t lines = 0;
            for (char c : out) lines += c == '\n';
            const bool ok = quiet.empty() && lines == 419 && out.rfind("[VB] n=2 PC=", 0) == 0 &&
                            out.find("ins=15 trail=\n") != std::string::npos &&
                            out.find("[VB] n=420 ") != std::string::npos &&
                            out.find("[VB] n=421 ") == std::string::npos &&
                            m68k_read32(ram::kVblankCount) == 430;
            if (!ok)
                std::fprintf(stderr, "quiet=[%s] lines=%zu\n%s", quiet.c_str(), lines,
                             out.substr(0, 300).c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A tiny game on the contract, run by the scheduler on the game fiber: the
// reset routine stores its vertical-blank handler, opens the interrupt mask
// and counts vertical blanks by polling the count the entry routine keeps.
void reset_unit() {
    m68k_write32(ram::kVblankVector, 0x003000);  // MOVE.L #$003000,$FFE8DE
    recomp_step(28);
    recomp_move_sr(0x2000);  // MOVE #$2000,SR
    for (;;) {
        const uint32_t seen = m68k_read32(ram::kVblankCount);  // MOVE.L $FFE8E2,D0
        g_cpu.D[0] = seen;
        recomp_step(16);
        for (;;) {
            recomp_cmp(m68k_read32(ram::kVblankCount), g_cpu.D[0], kSizeL);  // CMP.L $FFE8E2,D0
            recomp_step(18);
            recomp_step(kCyclesBcc);  // BEQ back
            if (!recomp_cond(7)) break;
            recomp_irq_poll_yield();
        }
        g_cpu.D[5] += 1;  // ADDQ.L #1,D5
        recomp_step(8);
    }
}
void vblank_unit() {
    m68k_write16(0xFF0100,
                 static_cast<uint16_t>(m68k_read16(0xFF0100) + 1));  // ADDQ.W #1,$FF0100.w
    recomp_step(16);
    recomp_rte();
}

TEST(EntryOnTheScheduler, GameFiberRunsTheResetRoutineAndTheStoredHandler) {
    tvxq_test::SyntheticRom rom;
    rom.put32(0, 0x00FFFE00);  // the reset stack pointer
    rom.install();
    tvxq77_install_game();
    tvxq_test::guest_reset();
    GuestTable t;
    t.add(0x000200, reset_unit).add(0x003000, vblank_unit).install();
    gbus_write16(&g_machine.bus, 0xC00004, 0x8160);  // display and vertical interrupt on
    fiber_convert_thread();
    ASSERT_TRUE(game_fiber_exists());
    for (int frame = 0; frame < 3; ++frame) machine_run_frame_ex(nullptr);
    EXPECT_EQ(m68k_read32(ram::kVblankCount), 3u);
    EXPECT_EQ(m68k_read16(0xFF0100), 3u);  // the handler ran at each blank
    EXPECT_EQ(g_cpu.D[5], 3u);             // and the game saw each one
    EXPECT_EQ(g_cpu.A[7], 0x00FFFE00u);
    EXPECT_EQ(g_cpu.SR & 0x0700, 0u);
    EXPECT_EQ(g_rte_pending_ptr, &s_rte_real);
    EXPECT_EQ(s_rte_real, 0);
    fiber_destroy();
    tvxq_test::guest_reset();
}

// The table the build writes from game/: sorted, no duplicates, closed by
// the zero row, and once installed the one the drain searches by default.
TEST(GeneratedTable, SortedTerminatedAndBoundByDefault) {
    const uint32_t n = s_dispatch_table_rows;
    for (uint32_t i = 1; i < n; ++i)
        EXPECT_LT(s_dispatch_table[i - 1].address, s_dispatch_table[i].address);
    for (uint32_t i = 0; i < n; ++i) EXPECT_NE(s_dispatch_table[i].routine, nullptr);
    EXPECT_EQ(s_dispatch_table[n].address, 0u);
    EXPECT_EQ(s_dispatch_table[n].routine, nullptr);
    tvxq77_install_game();
    const DispatchTableRow other[1] = {{0, 0, nullptr}};
    recomp_dispatch_set_table(other, 0);
    recomp_dispatch_set_table(nullptr, 0);
    uint32_t count = 99;
    EXPECT_EQ(recomp_dispatch_rows(&count), s_dispatch_table);
    EXPECT_EQ(count, n);
}

}  // namespace
