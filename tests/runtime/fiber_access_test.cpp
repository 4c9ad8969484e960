// The game fiber, its stack mapping, every yield site of the accessors and
// the budget, the watchdogs, the Z80 catch-up during interrupt service.
#include <gtest/gtest.h>

#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime_fixture.h"

using namespace rt_test;

namespace {

// Grants one chunk the way the scheduler does and returns the yield site;
// keep_site leaves the last yield's site standing across the switch, as the
// scheduler does.
int run_chunk(int32_t grant, bool keep_site = false) {
    NativeRegisterBudget &b = g_native_register_budget;
    b.remaining = grant;
    b.divisor = 1;
    b.stamp = g_audio_cycle_counter;
    b.insn_base = g_native_insn_count;
    b.chunk_mode = 1;
    if (!keep_site) s_yield_site = 0;
    fiber_switch(s_game_fiber);
    b.chunk_mode = 0;
    return s_yield_site;
}

uint64_t s_steps;
uint32_t s_last_value;

void start_game(void (*entry)()) {
    s_steps = 0;
    s_last_value = 0;
    g_machine_links.tvxq77_call_entry_point = entry;
    fiber_convert_thread();
    ASSERT_NE(s_game_fiber, nullptr);
}

class FiberTest : public RuntimeTest {};

TEST_F(FiberTest, StackMappingHasHeaderGuardAndStack) {
    start_game([] {
        for (;;) charge(4), m68k_write16(0xFF0000, 1);
    });
    const Fiber *f = s_game_fiber;
    long page = sysconf(_SC_PAGESIZE);
    if (page == 4096) {
        EXPECT_EQ(f->map_len, 33624064u);
        EXPECT_EQ(f->stack_high - f->stack_low, 33554432u);
    }
    EXPECT_EQ(f->magic, kFiberMagic);
    EXPECT_EQ(f->stack_low,
              reinterpret_cast<uintptr_t>(f->map_base) + f->header_size + f->guard_size);
    EXPECT_EQ(f->stack_high, reinterpret_cast<uintptr_t>(f->map_base) + f->map_len);
    EXPECT_GE(f->guard_size, 65536u);
    EXPECT_EQ(s_game_running, 1);
    EXPECT_EQ(s_main_fiber, s_thread);
    EXPECT_EQ(s_current, s_thread);
}

TEST_F(FiberTest, GuardBelowTheStackIsInaccessible) {
    start_game([] {
        for (;;) charge(4), m68k_write16(0xFF0000, 1);
    });
    volatile char *guard = reinterpret_cast<volatile char *>(s_game_fiber->stack_low - 1);
    EXPECT_DEATH(*guard = 1, "");
}

TEST_F(FiberTest, GameRunsOnItsOwnStackAndStartsAtTheResetVector) {
    g_rom[0] = 0x00;
    g_rom[1] = 0xFF;
    g_rom[2] = 0xFE;
    g_rom[3] = 0x00;
    static uintptr_t s_sp;
    start_game([] {
        volatile char here = 0;
        s_sp = reinterpret_cast<uintptr_t>(&here);
        EXPECT_EQ(g_cpu.SR, 0x2700);
        EXPECT_EQ(g_cpu.A[7], 0x00FFFE00u);
        for (;;) charge(8), m68k_write16(0xFF0000, 1);
    });
    EXPECT_EQ(run_chunk(488), kYieldBudget);
    EXPECT_GT(s_sp, s_game_fiber->stack_low);
    EXPECT_LT(s_sp, s_game_fiber->stack_high);
    EXPECT_NE(s_game_stack_top, nullptr);
    EXPECT_EQ(s_current, s_thread);
}

TEST_F(FiberTest, BudgetYieldAtExactlyZeroRemaining) {
    start_game([] {
        for (uint32_t i = 0;; i += 2) {
            m68k_write16(0xFF0000 + (i & 0xFFE), static_cast<uint16_t>(i));
            s_steps++;
            charge(8);
        }
    });
    EXPECT_EQ(run_chunk(488), kYieldBudget);
    EXPECT_EQ(g_native_register_budget.remaining, 0);
    EXPECT_EQ(g_audio_cycle_counter, 488u) << "61 writes of 8 cycles, the 62nd access yields";
    EXPECT_EQ(s_steps, 61u);
    EXPECT_EQ(s_watchdog_counter, 0) << "a budget yield resets the bus watchdog";
    // The overrun of a chunk is not carried: the next grant starts afresh.
    EXPECT_EQ(run_chunk(100), kYieldBudget);
    EXPECT_EQ(g_audio_cycle_counter, 488u + 104u);
}

// Past the first two frames every instruction checks the budget. The
// checks that can only move the stamp are left out; the yield and the
// budget a yield leaves must be those of checking at every instruction,
// for single instructions and batched runs alike, in the chunk a fiber
// yields in and in the next one, which it begins inside the check it
// yielded at.
TEST_F(FiberTest, LateChecksYieldWhereEveryCheckWould) {
    struct Row {
        uint32_t cycles;   // each instruction (0: runs of two 6-cycle instructions)
        uint32_t every;    // a work-RAM write after every n-th instruction (0: none)
        uint32_t poll_at;  // an interrupt poll after this many instructions (0: none)
        int32_t grant;
        int site;
        uint32_t time;   // g_audio_cycle_counter at the yield
        uint64_t steps;  // instructions charged by then
        // The same for the next chunk of the same grant (time and steps
        // counted from the first yield).
        uint32_t next_time;
        uint64_t next_steps;
    } rows[] = {
        {6, 0, 0, 488, kYieldBudget, 492, 82, 492, 82},  // 81 x 6 = 486 leaves 2: the 82nd yields
        {8, 0, 0, 488, kYieldBudget, 488, 61, 488, 61},  // at exactly zero
        {6, 5, 0, 488, kYieldBudget, 492, 82, 492, 82},  // writes in between change nothing
        {6, 4, 0, 100, kYieldBudget, 102, 17, 102, 17},  // a short chunk
        {6, 0, 30, 488, kYieldInterrupt, 180, 30, 492, 82},  // a yield of another kind mid-chunk
        {6, 3, 30, 488, kYieldInterrupt, 180, 30, 492, 82},
        {0, 0, 0, 488, kYieldBudget, 492, 82, 492, 82},  // the last run is charged one by one
        {0, 2, 0, 100, kYieldBudget, 102, 17, 102, 17},
    };
    static Row s_row;
    for (const Row &row : rows) {
        reset_runtime();
        s_row = row;
        start_game([] {
            for (;;) {
                if (s_row.cycles) {
                    recomp_step(s_row.cycles);
                    s_steps++;
                } else {
                    recomp_span<6, 6>();
                    s_steps += 2;
                }
                if (s_row.every && s_steps % s_row.every == 0) m68k_write16(0xFF0000, 0);
                if (s_row.poll_at && s_steps == s_row.poll_at) fiber_yield_poll("test");
            }
        });
        g_cycle_accumulator = 300000;
        g_audio_cycle_counter = 1000;
        const NativeRegisterBudget &b = g_native_register_budget;
        EXPECT_EQ(run_chunk(row.grant), row.site) << row.cycles << " " << row.grant;
        EXPECT_EQ(g_audio_cycle_counter, 1000 + row.time);
        EXPECT_EQ(b.stamp, 1000 + row.time) << "the budget as the last check left it";
        EXPECT_EQ(b.remaining, row.grant - int32_t(row.time));
        EXPECT_EQ(g_native_insn_count, row.steps);
        EXPECT_EQ(g_budget_quiet_until, 0u) << "no checks are left out across a switch";
        const uint32_t first = g_audio_cycle_counter;
        EXPECT_EQ(run_chunk(row.grant, true), kYieldBudget) << row.cycles << " " << row.grant;
        EXPECT_EQ(g_audio_cycle_counter, first + row.next_time);
        EXPECT_EQ(b.stamp, first + row.next_time);
        EXPECT_EQ(b.remaining, row.grant - int32_t(row.next_time));
        EXPECT_EQ(g_native_insn_count, row.steps + row.next_steps);
        EXPECT_EQ(g_budget_quiet_until, 0u);
    }
}

// A handler run natively leaves out its checks below its gate: they move no
// budget, and the instruction watchdog still stops a run that never yields.
TEST_F(FiberTest, HandlerChecksMoveNoBudgetAndTheWatchdogStillFires) {
    NativeRegisterBudget &b = g_native_register_budget;
    g_cycle_accumulator = 300000;
    g_audio_cycle_counter = 5000;
    b.chunk_mode = 1;
    b.remaining = 40;
    b.stamp = 4900;
    b.insn_base = g_native_insn_count;
    b.interrupt_service = 1;
    budget_open_for_service();
    EXPECT_GT(g_budget_quiet_until, 5000u);
    for (int i = 0; i < 1000; ++i) recomp_step(8);
    budget_settle();  // a transfer's stall within the handler
    EXPECT_GT(g_budget_quiet_until, g_audio_cycle_counter) << "the handler's gate opens again";
    EXPECT_EQ(b.remaining, 40) << "a handler's cycles are not the chunk's";
    EXPECT_EQ(b.stamp, 4900u);
    for (int i = 0; i < 1000; ++i) recomp_step(8);
    budget_close_for_service();  // the handler's end
    EXPECT_EQ(g_budget_quiet_until, 0u);
    EXPECT_EQ(b.remaining, 40);
    EXPECT_EQ(b.stamp, 4900u);
    b.interrupt_service = 0;
    budget_open_for_service();
    EXPECT_EQ(g_budget_quiet_until, 0u) << "only a handler's gate";
    b.chunk_mode = 0;
}

// A handler's gate opened with insns instructions counted since the last
// yield.
void open_handler_gate_after(uint64_t insns) {
    reset_runtime();
    NativeRegisterBudget &b = g_native_register_budget;
    g_cycle_accumulator = 300000;
    g_native_insn_count = insns;
    b.insn_base = 0;
    b.interrupt_service = 1;
    budget_open_for_service();
}

TEST(WatchdogDeathTest, TheInstructionWatchdogFiresUnderAHandlersGate) {
    open_handler_gate_after(19999990);
    EXPECT_EXIT(
        {
            for (int i = 0; i < 40; ++i) recomp_step(4);
        },
        testing::ExitedWithCode(2), "instruction watchdog: 20000000 native insns without yielding");
}

// The gate a transfer's stall opens again within the handler still ends
// below the watchdog.
TEST(WatchdogDeathTest, TheInstructionWatchdogFiresAfterAStallWithinAHandler) {
    open_handler_gate_after(19999000);
    for (int i = 0; i < 990; ++i) recomp_step(4);
    budget_settle();
    EXPECT_EXIT(
        {
            for (int i = 0; i < 40; ++i) recomp_step(4);
        },
        testing::ExitedWithCode(2), "instruction watchdog: 20000000 native insns without yielding");
}

TEST_F(FiberTest, SpinReadsYieldAfter256AndA11100NeverCounts) {
    start_game([] {
        for (int i = 0; i < 1000; ++i) m68k_read16(0xA11100);
        for (;;) {
            m68k_read16(0xFF1000);
            s_steps++;
        }
    });
    EXPECT_EQ(run_chunk(1 << 30), kYieldSpinRead);
    EXPECT_EQ(s_steps, 256u) << "the 257th read of one address yields";
    EXPECT_EQ(s_spin_count, 0u);
    EXPECT_EQ(run_chunk(1 << 30), kYieldSpinRead);
    EXPECT_EQ(s_steps, 256u + 257u) << "the count restarts after a yield";
    EXPECT_GT(s_watchdog_counter, 500) << "spin yields do not reset the bus watchdog";
}

TEST_F(FiberTest, SpinRunsAlsoCountLongReadsAndRestartOnANewAddress) {
    start_game([] {
        for (int i = 0; i < 200; ++i) m68k_read32(0xFF2000);
        m68k_read16(0xFF2002);
        for (;;) {
            m68k_read32(0xFF2000);
            s_steps++;
        }
    });
    EXPECT_EQ(run_chunk(1 << 30), kYieldSpinRead);
    EXPECT_EQ(s_steps, 256u);
}

// A plain word or long read in a chunk checks the budget from the quiet
// gate on and not below it, and counts its spin-read run either way; a
// handler's reads end the run.
TEST_F(FiberTest, PlainReadsCheckTheBudgetFromTheQuietGateOn) {
    struct Row {
        int size;          // 2 or 4
        uint32_t address;  // work RAM or the cartridge
        uint32_t gate;     // g_budget_quiet_until above the time now
        bool service;
        bool checked;
    } rows[] = {
        {2, 0xFF1000, 1, false, false}, {2, 0xFF1000, 0, false, true},
        {4, 0xFF1000, 1, false, false}, {4, 0xFF1000, 0, false, true},
        {2, 0x000200, 1, false, false}, {4, 0x000200, 0, false, true},
        {2, 0xFF1000, 1, true, false},  {4, 0xFF1000, 0, true, false},
    };
    for (const Row &row : rows) {
        reset_runtime();
        NativeRegisterBudget &b = g_native_register_budget;
        g_audio_cycle_counter = 5000;
        b.chunk_mode = 1;
        b.interrupt_service = row.service ? 1 : 0;
        b.remaining = 1000;
        b.stamp = 4990;
        s_spin_addr = row.address;
        s_spin_count = 3;
        g_budget_quiet_until = row.gate ? 5000 + row.gate : 5000;
        if (row.size == 2) m68k_read16(row.address);
        else m68k_read32(row.address);
        const std::string at = std::to_string(row.size) + " " + std::to_string(row.address) + " " +
                               std::to_string(row.gate) + " " + std::to_string(row.service);
        EXPECT_EQ(b.stamp, row.checked ? 5000u : 4990u) << at;
        EXPECT_EQ(b.remaining, row.checked ? 990 : 1000) << at;
        EXPECT_EQ(g_budget_quiet_until, row.checked ? 0u : 5000 + row.gate) << at;
        EXPECT_EQ(g_hybrid_cycle_counter, 10u) << at;
        EXPECT_EQ(s_watchdog_counter, 1) << at;
        EXPECT_EQ(s_spin_addr, row.service ? 0u : row.address) << at;
        EXPECT_EQ(s_spin_count, row.service ? 0u : 4u) << at;
    }
}

// Word and long reads at the edges of work RAM and of the cartridge: an
// access whose bytes all lie inside one reads it in place, one that runs
// past the end wraps as the bus decode wraps it, below the quiet gate and
// above it.
TEST_F(FiberTest, ReadsAtTheEdgesOfWorkRamAndTheCartridge) {
    const uint8_t ram[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};  // $FF0000, then $FFFFFA on
    for (int i = 0; i < 2; ++i) g_ram[i] = ram[i];
    for (int i = 0; i < 6; ++i) g_ram[0xFFFA + i] = ram[i];
    g_ram[0] = 0x5A;
    g_rom[0] = 0xA1;
    g_rom[1] = 0xB2;
    for (int i = 0; i < 4; ++i) g_rom[0x3FFFFC + i] = static_cast<uint8_t>(0xC0 + i);
    struct Row {
        int size;
        uint32_t address;
        uint32_t expected;
    } rows[] = {
        {2, 0xFF0000, 0x5A22},     {2, 0x01FF0000, 0x5A22},  // only the low 24 bits count
        {2, 0xFFFFFE, 0x5566},     {2, 0xFFFFFF, 0x665A},    // the last byte, then $FF0000
        {2, 0x3FFFFE, 0xC2C3},     {4, 0xFFFFFC, 0x33445566},
        {4, 0xFFFFFE, 0x5566A1B2}, {4, 0x3FFFFC, 0xC0C1C2C3},  // on into the cartridge
    };
    for (uint32_t gate : {0u, ~0u}) {  // shut, and open (the accessors' shortest path)
        g_budget_quiet_until = gate;
        for (const Row &row : rows) {
            const uint32_t v = row.size == 2 ? m68k_read16(row.address) : m68k_read32(row.address);
            EXPECT_EQ(v, row.expected) << row.size << " " << std::hex << row.address << " " << gate;
        }
    }
}

TEST_F(FiberTest, MailboxPollsYieldUntilTheBoundThenAnswerZero) {
    g_machine.bus.z80_ram[0x1FFF] = 0x55;
    start_game([] {
        for (;;) {
            s_last_value = m68k_read8(0xA01FFF);
            s_steps++;
            m68k_write16(0xFF0000, 0);
            charge(10);
        }
    });
    int site4 = 0;
    while (run_chunk(488) == kYieldZ80Poll) {
        site4++;
        ASSERT_LE(site4, 300);
    }
    EXPECT_EQ(site4, 256);
    EXPECT_EQ(s_yield_site, kYieldBudget);
    EXPECT_EQ(s_last_value, 0u) << "after 256 yields the poll answers $00";
    EXPECT_GT(g_z80poll_fallback_hits, 0u);
    EXPECT_EQ(g_z80poll_yields, 256u);
}

TEST_F(FiberTest, MailboxReadAfterYieldSeesTheZ80AndAnotherAddressEndsTheRun) {
    g_machine.bus.z80_ram[0x1FFD] = 0x01;
    start_game([] {
        for (;;) {
            s_last_value = m68k_read8(0xA01FFD);
            m68k_read8(0xFF0000);  // another byte address clears the run
            s_steps++;
        }
    });
    EXPECT_EQ(run_chunk(488), kYieldZ80Poll);
    g_machine.bus.z80_ram[0x1FFD] = 0x02;  // the Z80 answered while the game waited
    EXPECT_EQ(run_chunk(488), kYieldZ80Poll);
    EXPECT_EQ(s_last_value, 0x02u);
    EXPECT_EQ(s_z80poll_streak, 1u);
}

TEST_F(FiberTest, LatchedVerticalInterruptYieldsOnceTheMaskAllowsIt) {
    start_game([] {
        g_cpu.SR = 0x2700;
        for (;;) {
            if (s_steps == 20) g_cpu.SR = 0x2500;
            m68k_write16(0xFF0000, 0);
            s_steps++;
            charge(4);
        }
    });
    s_own_vint_latched = 1;
    EXPECT_EQ(run_chunk(488), kYieldInterrupt);
    EXPECT_EQ(s_steps, 20u) << "mask 7 held it back; the first access at mask 5 yields";
}

TEST_F(FiberTest, EntryThatReturnsYieldsWithSite7Forever) {
    start_game([] { m68k_write16(0xFF0000, 0x1234); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_chunk(488), kYieldEntryReturned);
    EXPECT_EQ(run_chunk(488), kYieldEntryReturned);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[GAME] TVXQ77 entry point returned unexpectedly!"),
              std::string::npos);
    EXPECT_EQ(g_ram[0], 0x12);
}

uint32_t s_called_address;

TEST_F(FiberTest, RestartRunsTheGivenAddressWithFreshNativeFrames) {
    g_machine_links.recomp_call_addr = [](uint32_t address) {
        s_called_address = address;
        for (;;) charge(8), m68k_write16(0xFF0002, 7);
    };
    start_game([] {
        for (;;) charge(8), m68k_write16(0xFF0000, 1), s_steps++;
    });
    EXPECT_EQ(run_chunk(488), kYieldBudget);
    uint64_t before = s_steps;
    DispatchFrame frame = {};
    g_recomp_native_frame = &frame;
    testing::internal::CaptureStderr();
    glue_restart_game_fiber(0x01234567);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("[fiber] restarted game fiber at $234567"),
        std::string::npos);
    EXPECT_EQ(g_recomp_native_frame, nullptr);
    EXPECT_EQ(s_game_fiber_resume_pc, 0x234567u);
    EXPECT_EQ(g_audio_cycle_counter, 0u);
    EXPECT_EQ(run_chunk(488), kYieldBudget);
    EXPECT_EQ(s_called_address, 0x234567u);
    EXPECT_EQ(s_steps, before) << "the old routine does not run again";
    EXPECT_EQ(g_ram[3], 7);
}

TEST_F(FiberTest, SwitchToNullOrToTheRunningFiberDoesNothing) {
    start_game([] {
        for (;;) charge(8), m68k_write16(0xFF0000, 1);
    });
    fiber_switch(nullptr);
    fiber_switch(s_current);
    EXPECT_EQ(s_current, s_thread);
    EXPECT_EQ(s_yield_site, 0);
}

TEST_F(FiberTest, DestroyReleasesBothFibers) {
    start_game([] {
        for (;;) charge(8), m68k_write16(0xFF0000, 1);
    });
    run_chunk(488);
    fiber_destroy();
    EXPECT_EQ(s_game_fiber, nullptr);
    EXPECT_EQ(s_thread, nullptr);
    EXPECT_EQ(s_main_fiber, nullptr);
    EXPECT_EQ(s_game_running, 0);
}

TEST_F(FiberTest, SwitchWithAnInvalidTargetIsFatal) {
    start_game([] {
        for (;;) charge(8), m68k_write16(0xFF0000, 1);
    });
    Fiber bogus = {};
    EXPECT_DEATH(fiber_switch(&bogus),
                 "\\[fiber\\] FATAL: fiber_switch with an unconverted thread or invalid target");
}

TEST_F(FiberTest, MisuseOfTheFibersIsFatal) {
    start_game([] {
        for (;;) {
            if (s_last_value == 1) glue_restart_game_fiber(0x200);
            if (s_last_value == 2) fiber_destroy();
            charge(8), m68k_write16(0xFF0000, 1);
        }
    });
    static Fiber no_coroutine;
    no_coroutine = {};
    no_coroutine.magic = kFiberMagic;
    EXPECT_DEATH(
        fiber_switch(&no_coroutine),
        "attempt to resume an invalid coroutine(.|\n)*\\[fiber\\] FATAL: Invalid coroutine");
    Fiber running = *s_game_fiber;
    running.state = kFiberRunning;
    EXPECT_DEATH(fiber_switch(&running), "\\[fiber\\] FATAL: Coroutine not suspended");
    s_last_value = 1;
    EXPECT_DEATH(run_chunk(488), "glue: glue_restart_game_fiber called off the scheduler fiber");
    s_last_value = 2;
    EXPECT_DEATH(run_chunk(488), "\\[fiber\\] FATAL: fiber_destroy on the currently running fiber");
    s_last_value = 0;
    Fiber unmapped = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(fiber_init_coro(&unmapped), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[fiber] minicoro: attempt to initialize an invalid coroutine"),
              std::string::npos);
}

TEST_F(FiberTest, RestartWithoutAGameFiberCreatesOne) {
    start_game([] {
        for (;;) charge(8), m68k_write16(0xFF0000, 1);
    });
    // The fiber record is static: a fiber made anew takes the record (and
    // the fixed mapping) of the one abandoned, and counts as a new fiber.
    const uint64_t made = game_fiber_generation();
    s_game_fiber = nullptr;  // as after a failed creation
    testing::internal::CaptureStderr();
    glue_restart_game_fiber(0x000300);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[fiber] restarted game fiber at $000300"), std::string::npos);
    ASSERT_NE(s_game_fiber, nullptr);
    EXPECT_EQ(game_fiber_generation(), made + 1) << "a new fiber, not the old one";
    EXPECT_EQ(s_game_fiber_resume_pc, 0x000300u);
    EXPECT_EQ(s_game_running, 1);
    fiber_destroy();
}

// --- Watchdogs --------------------------------------------------------------------

TEST(WatchdogDeathTest, BusAccessesWithoutYieldEndTheRunWithStatus2) {
    reset_runtime();
    g_frame_count = 42;
    EXPECT_EXIT(
        {
            for (int i = 0; i < kBusWatchdogLimit + 5; ++i) m68k_read16(0xFF0000 + (i & 0xFE));
        },
        testing::ExitedWithCode(2),
        "CRASH REPORT  frame=42  reason: watchdog: 10000000 bus accesses without yield(.|\n)*"
        "Last access: READ \\$FF00(.|\n)*Bus access history is absent from this build");
}

TEST(WatchdogDeathTest, TheTenMillionthAccessIsTheOneReported) {
    reset_runtime();
    s_watchdog_counter = kBusWatchdogLimit - 2;
    m68k_write8(0xFF0000, 1);  // 9,999,999th access: still fine
    EXPECT_EXIT(m68k_write32(0xFF1234, 0), testing::ExitedWithCode(2),
                "Last access: WRITE \\$FF1234");
}

TEST(WatchdogDeathTest, InstructionWatchdogDumpsAndExits) {
    reset_runtime();
    g_machine.bus.z80_ram[0] = 0xF3;
    g_native_insn_count = 20000000;
    EXPECT_EXIT(glue_check_vblank(), testing::ExitedWithCode(2),
                "\\[OWN-DIAG\\] cpuPC=\\$000000 z80pc=\\$0000 z80_run=0 busreq=0 reset_off=0 "
                "bank=\\$000 nz_z80ram=1(.|\n)*z80_ram\\[0..0x1F\\]: F3 00(.|\n)*"
                "reason: instruction watchdog: 20000000 native insns without yielding");
}

TEST(WatchdogDeathTest, StackRunawayReportsAndExits) {
    reset_runtime();
    static char top[16];
    s_game_stack_top = top + 8;
    const uintptr_t t = reinterpret_cast<uintptr_t>(top + 8);
    auto below = [t](uintptr_t bytes) { return reinterpret_cast<const void *>(t - bytes); };
    testing::internal::CaptureStderr();
    game_stack_note_at("spin-read", below((1u << 20) + 100));
    game_stack_note_at("spin-read", below(2u << 20));  // less than 1 MiB more: quiet
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[STACK] reason=spin-read used=1048676 frame=0"), std::string::npos);
    EXPECT_EQ(log.find("used=2097152"), std::string::npos);
    EXPECT_EXIT(game_stack_note_at("cycle-budget", below(0x1C00000)), testing::ExitedWithCode(2),
                "game fiber stack runaway: 29360128 bytes used at cycle-budget");
    s_game_stack_top = nullptr;
}

// --- Budget helpers --------------------------------------------------------------

TEST_F(FiberTest, VblankCheckChargesTheBudgetOnlyAfterTwoFrames) {
    start_game([] {
        for (;;) {
            charge(4);  // register-only code: no accessor
            s_steps++;
        }
    });
    g_vblank_threshold = 0;  // every instruction calls glue_check_vblank
    g_cycle_accumulator = 255000;
    EXPECT_EQ(run_chunk(488), kYieldBudget);
    EXPECT_EQ(g_cycle_accumulator, 255000u + 4 * (s_steps + 1)) << "yield inside the charge";
    EXPECT_GT(g_cycle_accumulator, 255711u) << "no charge before the accumulator passed 255,711";
    EXPECT_GE(g_audio_cycle_counter, 488u);
}

TEST_F(FiberTest, RegisterSpanReadiness) {
    NativeRegisterBudget &b = g_native_register_budget;
    g_cycle_accumulator = 1000;
    EXPECT_EQ(genesis_native_register_span_ready(100), 1) << "far below the threshold";
    g_vblank_threshold = 300000;
    g_cycle_accumulator = 200000;
    EXPECT_EQ(genesis_native_register_span_ready(100), 1) << "outside chunk mode";
    b.chunk_mode = 1;
    EXPECT_EQ(genesis_native_register_span_ready(55711), 1);
    EXPECT_EQ(genesis_native_register_span_ready(55712), 0) << "would cross 255,712";
    g_cycle_accumulator = 400000;
    b.remaining = 100;
    b.stamp = 10;
    g_audio_cycle_counter = 40;
    EXPECT_EQ(genesis_native_register_span_ready(69), 1);
    EXPECT_EQ(genesis_native_register_span_ready(70), 0) << "would spend the chunk";
    b.interrupt_service = 1;
    EXPECT_EQ(genesis_native_register_span_ready(5000), 1);
    g_cycle_accumulator = 0xFFFFFF00u;
    EXPECT_EQ(genesis_native_register_span_ready(0xFF), 0) << "the accumulator would wrap";
    b.interrupt_service = 0;
    b.chunk_mode = 0;
}

// --- Z80 catch-up in interrupt service ------------------------------------------

struct Span {
    uint32_t start, end;
};
std::vector<Span> s_spans;
uint32_t record_span(uint32_t start, uint32_t end) {
    s_spans.push_back({start, end});
    return start < end ? end : start;
}

TEST_F(FiberTest, InterruptServiceCatchesTheZ80UpBeforeZ80SideAccesses) {
    s_spans.clear();
    g_machine_links.z80_run_span = record_span;
    g_machine.bus.reset_released = 1;
    s_line_base = 100 * 3420;
    s_z80_line_target = 228;
    g_machine.z80_line_carry = 2;
    g_audio_cycle_counter = 1000;
    g_68k_stamp_rebase = static_cast<int32_t>(s_line_base - 1000 * 7);
    NativeRegisterBudget &b = g_native_register_budget;
    b.interrupt_service = 1;
    charge(700);  // 4900 master clocks into the handler
    m68k_read8(0xA01FFF);
    ASSERT_EQ(s_spans.size(), 1u);
    EXPECT_EQ(s_spans[0].start, 230u);
    EXPECT_EQ(s_spans[0].end, 4900u / 15);
    EXPECT_EQ(g_machine.z80_line_carry, int32_t(4900 / 15 - 228));
    m68k_read16(0xFF0000);           // not the Z80 side: no catch-up
    m68k_write16(0xA11100, 0x0100);  // caught up already: nothing to run
    EXPECT_EQ(s_spans.size(), 1u);
    charge(30);
    m68k_read8(0xA01FFF);  // BUSREQ held: the Z80's time moves on without running
    EXPECT_EQ(s_spans.size(), 1u);
    EXPECT_EQ(s_z80_sync_halted, 1u);
    EXPECT_EQ(g_machine.z80_line_carry, int32_t(5110 / 15 - 228));
    EXPECT_EQ(s_z80_sync_calls, 3u);
    b.interrupt_service = 0;
    charge(700);
    m68k_read8(0xA01FFF);
    EXPECT_EQ(s_z80_sync_calls, 3u) << "outside interrupt service no catch-up";
}

TEST_F(FiberTest, CatchUpStopsAtTheNextVerticalBlankCap) {
    s_spans.clear();
    g_machine_links.z80_run_span = record_span;
    g_machine.bus.reset_released = 1;
    s_line_base = 224 * 3420;
    s_z80_line_target = 0;
    g_audio_cycle_counter = 0;
    g_68k_stamp_rebase = static_cast<int32_t>(s_line_base);
    g_native_register_budget.interrupt_service = 1;
    charge(2000);  // 14,000 master clocks: past the start of line 225 (769,500)
    m68k_read16(0xA00000);
    ASSERT_EQ(s_spans.size(), 1u);
    EXPECT_EQ(s_spans[0].end, (769500u - 766080u) / 15);
    EXPECT_EQ(s_z80_sync_capped, 1u);
    g_native_register_budget.interrupt_service = 0;
}

TEST_F(FiberTest, NoProgressPollBoundAnswersZeroInService) {
    g_machine.bus.z80_ram[0x0100] = 0x33;
    g_native_register_budget.interrupt_service = 1;
    int zeros = 0;
    for (int i = 0; i < 4097 * 2; ++i) zeros += m68k_read8(0xA00100) == 0;
    EXPECT_EQ(zeros, 2) << "the 4097th read without Z80 progress answers 0, then the run restarts";
    EXPECT_EQ(g_z80poll_service_fallback_hits, 2u);
    g_native_register_budget.interrupt_service = 0;
}

TEST_F(FiberTest, Z80RamReadOutsideChunkAndServiceIsCounted) {
    testing::internal::CaptureStderr();
    m68k_read16(0xA00000);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_z80poll_unscheduled_reads, 1u);
    EXPECT_NE(log.find("[Z80-SYNC] Z80 RAM read outside any chunk or service #1 addr=$A00000"),
              std::string::npos);
    testing::internal::CaptureStderr();
    report_z80_sync();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unscheduled_reads=1\n"),
              std::string::npos);
}

TEST_F(FiberTest, LongWriteToBusreqHighWordFirst) {
    m68k_write32(0xA11100, 0x01000000);
    EXPECT_EQ(g_machine.bus.busreq_held, 1);
    m68k_write32(0xFF0010, 0x11223344);
    EXPECT_EQ(m68k_read32(0xFF0010), 0x11223344u);
    EXPECT_EQ(m68k_read8(0xFF0011), 0x22);
    EXPECT_EQ(m68k_read8(0xA11100), 0x00) << "granted: bit 8 reads 0";
    EXPECT_EQ(g_hybrid_cycle_counter, 50u);
}

}  // namespace
