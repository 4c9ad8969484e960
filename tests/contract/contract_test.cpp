// The contract helpers one by one: accounting and spans, the stack and its
// net-movement bookkeeping, returns, dynamic-call unwinding, odd and unknown
// call targets, tail transfers, SR-write and polling yields, traps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dispatch/recomp_contract.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state_vars.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestTable;

class Contract : public ::testing::Test {
protected:
    // The strict switch is removed first, because a value inherited from the environment would
    // turn the tolerated stack mismatches below into exits with status 3.
    void SetUp() override {
        unsetenv("GENESIS_STRICT_JSR_STACK");
        tvxq_test::SyntheticRom().install();
        tvxq_test::guest_reset();
    }
    void TearDown() override { tvxq_test::guest_reset(); }
};

// ---------------------------------------------------------------------------
// Accounting

TEST_F(Contract, StepChargesBothCountersAndChecksAtTheThreshold) {
    // The accumulator starts ten below the threshold, so a step of nine stops one short of it. The
    // audio counter starts from a different value, so 14 and 99 together show that both received
    // the same nine cycles.
    g_vblank_threshold = 100;
    g_cycle_accumulator = 90;
    g_audio_cycle_counter = 5;
    recomp_step(9);  // 99: below
    EXPECT_EQ(g_native_insn_count, 1u);
    EXPECT_EQ(g_audio_cycle_counter, 14u);
    EXPECT_EQ(g_cycle_accumulator, 99u);
    // At the threshold the watchdog check runs; past the instruction limit it
    // would stop the run, so a count past it proves the call happened.
    EXPECT_EXIT(
        {
            g_native_register_budget.insn_base = 0;
            g_native_insn_count = 30000000;
            recomp_step(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "instruction watchdog");
}

TEST_F(Contract, CycleFiguresOfTheTable) {
    // recomp_ea_time gives only the operand's share, here 8, so the instruction's own 4 cycles are
    // added by hand.
    EXPECT_EQ(recomp_ea_time(kEaAbsW, false) + 4, 12u);  // TST.W abs.w
    // An immediate operand costs 4 more than a data register, for the multiply (58 against 54) and
    // for the unsigned divide (144 against 140).
    EXPECT_EQ(recomp_mul_cycles(kEaImm), 58u);
    EXPECT_EQ(recomp_mul_cycles(kEaDn), 54u);
    EXPECT_EQ(recomp_divu_cycles(kEaImm), 144u);
    EXPECT_EQ(recomp_divu_cycles(kEaDn), 140u);
    EXPECT_EQ(recomp_divs_cycles(kEaDn), 158u);
    // Fifteen longs at 8 cycles each make 120. Storing them adds 8, and loading them through (An)+
    // adds 12.
    EXPECT_EQ(recomp_movem_cycles(15, true, true), 128u);
    EXPECT_EQ(recomp_movem_cycles(15, true, false, kEaPostInc), 132u);
    EXPECT_EQ(4 + recomp_ea_time(kEaDisp, true), 16u);  // MOVEA.L d16(An),An
    // A memory-to-memory move adds both operand times to the base: 4 + 8 + 12.
    EXPECT_EQ(4 + recomp_ea_time(kEaInd, true) + recomp_ea_time(kEaDisp, true),
              24u);  // MOVE.L (An),d16(An)
}

// The span <4, 4, 4> is three instructions and S = 12 cycles. With a gap of 13 the accumulator
// ends at 109,311, one short of the threshold; with a gap of 12 it lands exactly on it, and the
// fast form no longer applies.
TEST_F(Contract, SpanIsOneStepWhenReadyAndOneByOneOtherwise) {
    struct Row {
        uint32_t threshold, accumulator, chunk;
        int32_t remaining;
        bool batched;
    } rows[] = {
        {109312, 0, 1, 0, true},            // fast form: far below the threshold
        {109312, 109312 - 13, 1, 0, true},  // gap 13 is larger than S = 12
        {109312, 109312 - 12, 1, 0, true},  // fast form fails; no check acts below 255,712
        {300000, 260000, 1, 100, true},     // the chunk's budget outlasts the span
        {300000, 260000, 1, 12, false},     // the budget runs out within it
        {300000, 260000, 0, 0, true},       // outside chunk mode only the watchdog acts
    };
    for (const Row &row : rows) {
        g_vblank_threshold = row.threshold;
        g_cycle_accumulator = row.accumulator;
        g_audio_cycle_counter = 0;
        g_native_insn_count = 0;
        g_native_span_count = 0;
        g_native_register_budget = {0, row.chunk, 0, 1, row.remaining, 0};
        recomp_span<4, 4, 4>();
        // The totals must be the same whichever way the span was charged. Only g_native_span_count
        // tells the two ways apart: it rises by one for a batched span and stays at zero when the
        // steps are made singly.
        EXPECT_EQ(g_native_insn_count, 3u);
        EXPECT_EQ(g_audio_cycle_counter, 12u);
        EXPECT_EQ(g_cycle_accumulator, row.accumulator + 12);
        EXPECT_EQ(g_native_span_count, row.batched ? 1u : 0u)
            << row.accumulator << " " << row.remaining;
    }
}

// ---------------------------------------------------------------------------
// Condition codes

TEST_F(Contract, ArithmeticFlags) {
    // s is the source and d the destination, so a subtraction is d - s. For example 1 - 2 as a
    // long gives $FFFFFFFF with a borrow, which sets C and X as well as N.
    struct Row {
        uint32_t s, d;
        int size;
        bool sub;
        uint32_t result;
        uint16_t ccr;
    } rows[] = {
        {1, 0x7F, kSizeB, false, 0x80, kSrN | kSrV},
        {1, 0xFF, kSizeB, false, 0x00, kSrZ | kSrC | kSrX},
        {1, 0x8000, kSizeW, true, 0x7FFF, kSrV},
        {2, 1, kSizeL, true, 0xFFFFFFFF, kSrN | kSrC | kSrX},
    };
    for (const Row &r : rows) {
        // The condition bits are cleared for each row, so flags left by the row before cannot make
        // this one pass.
        g_cpu.SR = 0x2700;
        uint32_t v = r.sub ? recomp_sub(r.s, r.d, r.size) : recomp_add(r.s, r.d, r.size);
        EXPECT_EQ(v, r.result);
        // The mask $1F keeps the five condition bits X, N, Z, V and C and leaves out the interrupt
        // mask and supervisor bit set by $2700.
        EXPECT_EQ(g_cpu.SR & 0x1F, r.ccr) << r.s << " " << r.d;
    }
    g_cpu.SR = 0x2700 | kSrX;
    recomp_cmp(2, 1, kSizeW);  // borrow: C, but X is kept
    EXPECT_EQ(g_cpu.SR & 0x1F, kSrX | kSrN | kSrC);
    // These conditions read the flags the compare just left: N is set and V is clear, so they
    // differ, which makes LT true and GT false.
    EXPECT_TRUE(recomp_cond(13));   // LT
    EXPECT_FALSE(recomp_cond(14));  // GT
    g_cpu.D[3] = 0x12345678;
    // A byte written to a data register replaces the low eight bits only, while a word written to
    // an address register is sign-extended over all 32.
    recomp_set_d(3, 0xAB, kSizeB);
    EXPECT_EQ(g_cpu.D[3], 0x123456ABu);
    recomp_set_a(1, 0x8000, kSizeW);
    EXPECT_EQ(g_cpu.A[1], 0xFFFF8000u);
    EXPECT_EQ(recomp_abs_w(0xE8DE), 0xFFFFE8DEu);
}

TEST_F(Contract, DbfCountsTheLowWordAndChargesTenEitherWay) {
    // The low word runs 2, 1, 0, $FFFF, and the loop ends on the last of these, so a count of 2
    // gives three passes. The upper word $ABCD must not take part in the borrow.
    g_cpu.D[7] = 0xABCD0002;
    int passes = 0;
    do ++passes;
    while (recomp_dbf(7));
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(g_cpu.D[7], 0xABCDFFFFu);
    EXPECT_EQ(g_audio_cycle_counter, 30u);
    // Condition 7 is EQ, so with Z set the loop ends at once and D1 keeps its 5. The ten cycles
    // are charged all the same, taking the total from 30 to 40.
    g_cpu.SR = 0x2700 | kSrZ;
    g_cpu.D[1] = 5;
    EXPECT_FALSE(recomp_dbcc(7, 1));  // DBEQ with Z set: no count
    EXPECT_EQ(g_cpu.D[1], 5u);
    EXPECT_EQ(g_audio_cycle_counter, 40u);
}

// ---------------------------------------------------------------------------
// The stack

TEST_F(Contract, PushClampsTheSlotBelowTheTopOfRam) {
    // The slot is A7 - 4 but no higher than $FFFFF2. $FFFFF6 reaches that limit exactly, $FFFFF7
    // would give $FFFFF3 and is pulled down by one, and $FFFFFC would give $FFFFF8 and is pulled
    // down by six.
    struct Row {
        uint32_t a7, slot;
    } rows[] = {
        {0xFFFF00, 0xFFFEFC}, {0xFFFFF6, 0xFFFFF2},   {0xFFFFF7, 0xFFFFF2},
        {0xFFFFFC, 0xFFFFF2}, {0x01FFFF00, 0xFFFEFC},  // bits above 24 dropped
    };
    for (const Row &r : rows) {
        g_cpu.A[7] = r.a7;
        EXPECT_EQ(recomp_push_return(0x00123456), r.slot);
        EXPECT_EQ(g_cpu.A[7], r.slot);
        EXPECT_EQ(m68k_read32(r.slot), 0x00123456u);
    }
}

TEST_F(Contract, MovemOrderAndNetMovement) {
    g_cpu.A[7] = 0xFFFF00;
    // Each register gets its own value, so a word of stack memory shows which register was stored
    // there.
    for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0xD0 + i;
    for (int i = 0; i < 7; ++i) g_cpu.A[i] = 0xA0 + i;
    recomp_movem_predec(7, 0x7FFF, true);  // D0-D7/A0-A6
    EXPECT_EQ(g_cpu.A[7], 0xFFFF00u - 60);
    // The count follows A7's net movement in bytes: pushes make it negative and pops bring it
    // back. Fifteen longs are 60 bytes.
    EXPECT_EQ(g_split_sp_popped, -60);
    EXPECT_EQ(m68k_read32(0xFFFF00 - 60), 0xD0u);  // D0 lowest
    EXPECT_EQ(m68k_read32(0xFFFF00 - 4), 0xA6u);   // A6 highest, written first
    // The data registers are cleared so that the values checked after the pop can only have come
    // from memory.
    for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0;
    recomp_movem_postinc(7, 0x7FFF, true);
    EXPECT_EQ(g_cpu.A[7], 0xFFFF00u);
    EXPECT_EQ(g_split_sp_popped, 0);
    EXPECT_EQ(g_cpu.D[5], 0xD5u);
    m68k_write16(0xFFFF00, 0x8001);
    recomp_movem_postinc(7, 0x0001, false);  // a word load is sign-extended
    EXPECT_EQ(g_cpu.D[0], 0xFFFF8001u);
    EXPECT_EQ(g_split_sp_popped, 2);
    // Another invocation's saved registers: moved over, not counted.
    recomp_movem_postinc(7, 0x0003, true, false);
    recomp_sp_add_uncounted(4);
    // From $FFFF00 the counted word load moved A7 by 2, the two uncounted longs by 8 and the
    // uncounted add by 4, which gives $FFFF0E. The net count keeps only the first 2.
    EXPECT_EQ(g_cpu.A[7], 0xFFFF0Eu);
    EXPECT_EQ(g_split_sp_popped, 2);
    // The address register of the predecrement, when listed, is stored with
    // its value from before the instruction.
    g_cpu.A[3] = 0xFF8000;
    // In the mask, bits 0 to 7 stand for D0-D7 and bits 8 to 15 for A0-A7, so $1800 selects A3 and
    // A4.
    g_cpu.A[4] = 0xA4;
    recomp_movem_predec(3, 0x1800, true);  // MOVEM.L A3-A4,-(A3)
    EXPECT_EQ(g_cpu.A[3], 0xFF8000u - 8);
    EXPECT_EQ(m68k_read32(0xFF8000 - 8), 0xFF8000u);
    EXPECT_EQ(m68k_read32(0xFF8000 - 4), 0xA4u);
    // A3 now holds $FF7FF8, so its low word $7FF8 is what a word store must write, and not the
    // already lowered address.
    recomp_movem_predec(3, 0x0800, false);  // MOVEM.W A3,-(A3)
    EXPECT_EQ(m68k_read16(0xFF8000 - 10), 0x7FF8u);
}

// MOVEM's runs against the same registers moved by one accessor call each
// (the 68000's order: -(An) from the highest register down, (An)+ from D0
// up): every register, byte of work RAM, written step's mark, the
// watchdog and hybrid counts, the spin-read run and the stack count agree,
// whether the run is made in one pass or access by access (a run reaching
// past work RAM, a repeated read of the last address, a spin run at its
// limit, a battery window over the run, a due budget check, logged writes).
TEST_F(Contract, MovemRunsMakeEachAccessAsTheAccessorsDo) {
    // Each case gives the transfer itself (direction, size, register mask, address register, start
    // address) and then the surroundings that may force the access-by-access path. counted says
    // whether A7's movement goes into the net stack count.
    struct Case {
        const char *what;
        bool to_memory, is_long, counted;
        int an;
        uint16_t mask;
        uint32_t address;
        // These seed the record of repeated reads before the transfer, so a pop can begin with a
        // read of the address last seen, or with the run already at kSpinReadLimit.
        uint32_t spin_addr, spin_count;
        bool sram_over, check_due, logging;
    } cases[] = {
        {"push D0-D7/A0-A4", true, true, true, 7, 0x1FFF, 0xFFFF00, 0, 0, false, false, false},
        {"push words", true, false, true, 7, 0x00FF, 0xFFFF00, 0, 0, false, false, false},
        {"push uncounted", true, true, false, 7, 0x0F0F, 0xFFFF00, 0, 0, false, false, false},
        {"push one", true, true, true, 7, 0x0100, 0xFFFF00, 0xFFFEFC, 3, false, false, false},
        {"push A3 through A3", true, true, true, 3, 0x1808, 0xFF8000, 0, 0, false, false, false},
        {"push across a step of the marks", true, true, true, 5, 0x00FF, 0xFF8010, 0, 0, false,
         false, false},
        {"push at the foot of RAM", true, true, true, 2, 0x0007, 0xFF0008, 0, 0, false, false,
         false},
        {"push below RAM", true, true, true, 2, 0x0007, 0xFF0004, 0, 0, false, false, false},
        {"push, a battery window over RAM", true, true, true, 7, 0x00FF, 0xFFFF00, 0, 0, true,
         false, false},
        {"push, the budget check due", true, true, true, 7, 0x00FF, 0xFFFF00, 0, 0, false, true,
         false},
        {"push, writes logged", true, true, true, 7, 0x00FF, 0xFFFF00, 0, 0, false, false, true},
        {"pop D0-D7/A0-A6", false, true, true, 7, 0x7FFF, 0xFFFE00, 0, 0, false, false, false},
        {"pop words", false, false, true, 7, 0x00FF, 0xFFFE00, 0, 0, false, false, false},
        {"pop through A7 uncounted", false, true, false, 7, 0x80FF, 0xFFFE00, 0, 0, false, false,
         false},
        {"pop A2 through A2", false, true, true, 2, 0x0C03, 0xFF9000, 0, 0, false, false, false},
        {"pop one, the last address again", false, true, true, 7, 0x0001, 0xFFFE00, 0xFFFE00, 7,
         false, false, false},
        {"pop, the spin run goes on", false, true, true, 7, 0x0003, 0xFFFE00, 0xFFFE00, 9, false,
         false, false},
        {"pop, the spin run at its limit", false, true, true, 7, 0x0003, 0xFFFE00, 0xFFFE00,
         kSpinReadLimit, false, false, false},
        {"pop to the top of RAM", false, true, true, 1, 0x00FF, 0xFFFFE0, 0, 0, false, false,
         false},
        {"pop past the top of RAM", false, true, true, 1, 0x00FF, 0xFFFFE4, 0, 0, false, false,
         false},
        {"pop from the cartridge", false, true, true, 1, 0x000F, 0x001000, 0, 0, false, false,
         false},
        {"pop, a battery window over RAM", false, true, true, 7, 0x00FF, 0xFFFE00, 0, 0, true,
         false, false},
        {"pop, the budget check due", false, true, true, 7, 0x00FF, 0xFFFE00, 0, 0, false, true,
         false},
    };
    // Holds the state both ways of moving the registers have to agree on. It is copied out because
    // the second run starts by resetting the guest and would overwrite the first run's results.
    struct Outcome {
        uint32_t d[8], a[8];
        std::vector<uint8_t> ram, marks;
        int32_t watchdog, split;
        uint64_t hybrid;
        uint32_t spin_addr, spin_count, quiet_until;
    };
    GbusState &bus = g_machine.bus;
    // Builds the same starting state on every call, then either calls the MOVEM helper under test
    // or, with one_by_one, moves the registers through a plain loop of single accesses that serves
    // as the reference.
    const auto run = [&](const Case &c, bool one_by_one) {
        tvxq_test::guest_reset();
        // Neighbouring bytes differ by 7, and the added page number makes equal offsets in
        // neighbouring pages differ too: $0000 holds 0 and $0100 holds 1. A load from a wrong
        // address nearby therefore shows up in the registers.
        for (uint32_t i = 0; i < 0x10000; ++i) g_ram[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        for (uint8_t &m : g_ram_marks) m = 0;
        for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0xD0D0D000u + i;
        for (int i = 0; i < 7; ++i) g_cpu.A[i] = 0xA0A0A000u + i;
        // This has to follow the loops above, which would otherwise overwrite the start address
        // whenever the base is one of A0-A6.
        g_cpu.A[c.an] = c.address;
        // Both counters start away from zero, so a reset as well as a wrong number of counts is
        // visible in the comparison.
        s_watchdog_counter = 1000;
        g_hybrid_cycle_counter = 5000;
        s_spin_addr = c.spin_addr;
        s_spin_count = c.spin_count;
        // The window runs from $200000 to $FFFFFF and so lies over work RAM, though it is not
        // enabled. Both ways must still come to the same result.
        if (c.sram_over) {
            bus.sram_present = 1;
            bus.sram_start = 0x200000;
            bus.sram_end = 0xFFFFFF;
            bus.sram_enabled = 0;
            bus.sram_beyond_rom = 0;
        }
        if (c.check_due) {  // a check that finds budget left and opens the gate
            g_native_register_budget.chunk_mode = 1;
            g_native_register_budget.remaining = 1 << 30;
            g_native_register_budget.stamp = 100;
            // With the counter at 100, past g_budget_quiet_until at 50, the check is due during
            // the transfer. The mark is part of the outcome, so both ways must move it to the same
            // place.
            g_audio_cycle_counter = 100;
            g_budget_quiet_until = 50;
        }
        g_idle_logging = c.logging ? 1 : 0;
        const int32_t step = c.is_long ? 4 : 2;
        if (!one_by_one && c.to_memory) {
            recomp_movem_predec(c.an, c.mask, c.is_long, c.counted);
        } else if (!one_by_one) {
            recomp_movem_postinc(c.an, c.mask, c.is_long, c.counted);
        } else if (c.to_memory) {
            // The base register's value is kept from before the first decrement, since a base that
            // is itself in the list is stored with that value.
            const uint32_t before = g_cpu.A[c.an];
            // Registers are stored from A7 down to D0 while the address falls, so the
            // lowest-numbered register ends at the lowest address.
            for (int r = 15; r >= 0; --r) {
                if (!(c.mask & (1u << r))) continue;
                const uint32_t v = r < 8 ? g_cpu.D[r] : r - 8 == c.an ? before : g_cpu.A[r - 8];
                // A counted move of A7 goes through recomp_sp_add, which also updates the net
                // stack count. An uncounted one, or one on another register, changes the address
                // alone.
                if (c.an == 7 && c.counted) recomp_sp_add(-step);
                else g_cpu.A[c.an] -= static_cast<uint32_t>(step);
                if (c.is_long) m68k_write32(g_cpu.A[c.an], v);
                else m68k_write16(g_cpu.A[c.an], static_cast<uint16_t>(v));
            }
        } else {
            for (int r = 0; r < 16; ++r) {
                if (!(c.mask & (1u << r))) continue;
                const uint32_t at = g_cpu.A[c.an];
                // A word load fills the whole register with the sign-extended value, for data
                // registers as well as address registers.
                const uint32_t v =
                    c.is_long ? m68k_read32(at) : recomp_sext(m68k_read16(at), kSizeW);
                if (c.an == 7 && c.counted) recomp_sp_add(step);
                else g_cpu.A[c.an] += static_cast<uint32_t>(step);
                // A base register that is also in the list keeps its stepped address and the value
                // read for it is dropped. Popping with mask $0C03 through A2 from $FF9000 moves
                // four longs and leaves A2 at $FF9010.
                if (r < 8) g_cpu.D[r] = v;
                else if (r - 8 != c.an) g_cpu.A[r - 8] = v;
            }
        }
        Outcome o;
        std::memcpy(o.d, g_cpu.D, sizeof o.d);
        std::memcpy(o.a, g_cpu.A, sizeof o.a);
        o.ram.assign(g_ram, g_ram + 0x10000);
        o.marks.assign(std::begin(g_ram_marks), std::end(g_ram_marks));
        o.watchdog = s_watchdog_counter;
        o.split = g_split_sp_popped;
        o.hybrid = g_hybrid_cycle_counter;
        o.spin_addr = s_spin_addr;
        o.spin_count = s_spin_count;
        o.quiet_until = g_budget_quiet_until;
        // The switches set for this case are turned off again once the outcome has been copied, so
        // they do not carry over into the next run or test.
        g_idle_logging = 0;
        bus.sram_present = 0;
        g_native_register_budget.chunk_mode = 0;
        return o;
    };
    // Every case runs twice from the same rebuilt state, and only the way the registers are moved
    // differs between the two.
    for (const Case &c : cases) {
        const Outcome run_whole = run(c, false);
        const Outcome one_by_one = run(c, true);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(run_whole.d[i], one_by_one.d[i]) << c.what << ": D" << i;
            EXPECT_EQ(run_whole.a[i], one_by_one.a[i]) << c.what << ": A" << i;
        }
        // Memory and marks are compared as a single true or false, so a failure names the case
        // without printing the contents of both arrays.
        EXPECT_TRUE(run_whole.ram == one_by_one.ram) << c.what << ": work RAM";
        EXPECT_TRUE(run_whole.marks == one_by_one.marks) << c.what << ": written steps";
        EXPECT_EQ(run_whole.watchdog, one_by_one.watchdog) << c.what;
        EXPECT_EQ(run_whole.hybrid, one_by_one.hybrid) << c.what;
        EXPECT_EQ(run_whole.split, one_by_one.split) << c.what;
        EXPECT_EQ(run_whole.spin_addr, one_by_one.spin_addr) << c.what;
        EXPECT_EQ(run_whole.spin_count, one_by_one.spin_count) << c.what;
        EXPECT_EQ(run_whole.quiet_until, one_by_one.quiet_until) << c.what << ": the check";
    }
}

// Only whole return addresses of four bytes count as dropped levels: 10 bytes make two levels, and
// the remaining 2 are cleared along with them. Below four bytes, or with a net push such as -6,
// nothing unwinds and the count is left as it was.
TEST_F(Contract, RtsWithWholeReturnAddressesDroppedSetsTheUnwindCounter) {
    struct Row {
        int32_t popped, unwind, left;
    } rows[] = {{0, 0, 0}, {2, 0, 2}, {3, 0, 3}, {4, 1, 0}, {10, 2, 0}, {-6, 0, -6}};
    for (const Row &r : rows) {
        s_rte_real = 0;
        g_split_sp_popped = r.popped;
        recomp_rts();
        EXPECT_EQ(s_rte_real, r.unwind) << r.popped;
        EXPECT_EQ(g_split_sp_popped, r.left);
    }
    // The cycle counter is not reset between rows, so it holds six returns at 16 cycles each.
    EXPECT_EQ(g_audio_cycle_counter, 6u * 16);
}

TEST_F(Contract, RteRestoresSrAndPcAndUnwindsTheHandler) {
    // The exception frame is six bytes: the status word at A7 and the return address as a long at
    // A7 + 2. That is why A7 ends at $FFFF06.
    g_cpu.A[7] = 0xFFFF00;
    m68k_write16(0xFFFF00, 0x2304);
    m68k_write32(0xFFFF02, 0x00012346);
    // The handler's unwind mark goes wherever this pointer leads. Aiming it at s_rte_dummy lets
    // the test see that the mark is set there and that s_rte_real, the counter for ordinary
    // returns, stays at zero.
    g_rte_pending_ptr = &s_rte_dummy;
    recomp_rte();
    EXPECT_EQ(g_cpu.SR, 0x2304);  // unchanged by any mask
    EXPECT_EQ(g_cpu.PC, 0x00012346u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFF06u);
    EXPECT_EQ(s_rte_dummy, 1);
    EXPECT_EQ(s_rte_real, 0);
    EXPECT_EQ(g_audio_cycle_counter, 20u);
}

// ---------------------------------------------------------------------------
// Calls

uint32_t s_seen_slot;
// Notes A7 on entry, which is the slot the call site pushed its return address into, and then
// returns in the ordinary way.
void leaf_rts() {
    s_seen_slot = g_cpu.A[7];
    recomp_rts();
}
// Pops three return addresses as if a floor capsule had unwound them.
void drop_three() { g_cpu.A[7] += 12; }

// The call returns false when the callee came back normally, and the caller then goes on with its
// next instruction. The slot is $FFFF00 - 4, and A7 must be back at $FFFF00 afterwards.
TEST_F(Contract, StaticCallCountsAndCharges) {
    g_cpu.A[7] = 0xFFFF00;
    EXPECT_FALSE(recomp_bsr(0x001000, 0x001002, 0x003000, leaf_rts));
    EXPECT_EQ(s_seen_slot, 0xFFFEFCu);
    EXPECT_EQ(g_cpu.A[7], 0xFFFF00u);
    EXPECT_EQ(g_native_direct_calls, 1u);
    EXPECT_EQ(g_audio_cycle_counter, 16u + 18);  // RTS, then the BSR after the return
    EXPECT_EQ(g_native_insn_count, 2u);
}

TEST_F(Contract, OddOrUnknownTargetRunsByAddressAndIsNotCounted) {
    GuestTable t;
    t.add(0x003000, leaf_rts).install();
    g_cpu.A[7] = 0xFFFF00;
    // No routine is given here, so the target has to be found in the installed table by its
    // address. Such a call still runs but does not raise the count of direct calls.
    EXPECT_FALSE(recomp_jsr(0x001000, 0x001006, 0x003000, nullptr));
    EXPECT_EQ(s_seen_slot, 0xFFFEFCu);  // found in the table
    EXPECT_EQ(g_native_direct_calls, 0u);
    // An odd target is never called directly, even with a routine given: it
    // reaches the miss path, which logs it (here inside the routine at
    // $003000) and skips it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recomp_jsr(0x001000, 0x001006, 0x003001, leaf_rts));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_native_direct_calls, 0u);
    EXPECT_NE(err.find("interior-label miss: $003001 inside func $003000"), std::string::npos)
        << err;
}

TEST_F(Contract, DynamicCallUnwindsLevelsTheCalleeDropped) {
    GuestTable t;
    t.add(0x003000, drop_three).install();
    g_cpu.A[7] = 0xFFFF00;
    // A true result tells the caller to return at once. The slot is $FFFEFC, the callee leaves A7
    // at $FFFF08, and the call site adds the last four bytes to reach $FFFF0C.
    EXPECT_TRUE(recomp_call_dynamic(0x001000, 0x001002, 0x003000));
    // F = slot + 12: A7 = F + 4, counter = 3 - 1 for the two outer levels.
    EXPECT_EQ(g_cpu.A[7], 0xFFFEFCu + 16);
    EXPECT_EQ(s_rte_real, 2);
    // drop_three charges nothing itself, so all 16 cycles belong to the call.
    EXPECT_EQ(g_audio_cycle_counter, 16u);
}

TEST_F(Contract, DynamicCallMismatchIsLenientWithoutTheSwitch) {
    GuestTable t;
    // This callee moves A7 by two bytes, which is not a whole return address, so no level is
    // unwound. The lenient path carries on from where A7 was left: $FFFEFC + 2 + 4 = $FFFF02.
    t.add(0x003000, [] { g_cpu.A[7] += 2; }).install();
    g_cpu.A[7] = 0xFFFF00;
    EXPECT_FALSE(recomp_call_dynamic(0x001000, 0x001002, 0x003000));
    EXPECT_EQ(g_cpu.A[7], 0xFFFEFCu + 6);
    EXPECT_EXIT(
        {
            setenv("GENESIS_STRICT_JSR_STACK", "", 1);  // present, even empty
            g_cpu.A[7] = 0xFFFF00;
            recomp_call_dynamic(0x01C91E, 0x01C920, 0x003000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "dynamic JSR stack mismatch at \\$01C91E: pre=\\$00FFFF00 slot=\\$00FFFEFC "
        "post=\\$00FFFEFE");
}

TEST_F(Contract, UnwindCounterReturnsFromTheCallerAtOnce) {
    g_cpu.A[7] = 0xFFFF00;
    // Stands in for a callee that removes its own return address and asks, through the pending
    // pointer, for one more level to be left.
    auto drop = [] {
        g_cpu.A[7] += 4;
        *g_rte_pending_ptr = 1;
    };
    EXPECT_TRUE(recomp_jsr(0x001000, 0x001006, 0x003000, drop));
    EXPECT_EQ(s_rte_real, 0);  // this level took its share
    // The JSR's 20 cycles are charged even though the caller is about to be left; the callee
    // charged none.
    EXPECT_EQ(g_audio_cycle_counter, 20u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFF00u);  // left to the outer site
}

// ---------------------------------------------------------------------------
// Tail transfers

TEST_F(Contract, TailTransfersFillTheCurrentFrame) {
    // A tail transfer does not call its target. It records the address and routine in the open
    // dispatch frame and marks it pending, so this test can supply a frame of its own and read
    // back what was stored.
    DispatchFrame f{0, 0, nullptr, nullptr};
    g_recomp_native_frame = &f;
    recomp_tail(0x003000, leaf_rts, kCyclesBcc);
    EXPECT_EQ(f.pending, 1);
    EXPECT_EQ(f.target, 0x003000u);
    EXPECT_EQ(f.routine, leaf_rts);
    EXPECT_EQ(g_native_direct_tails, 1u);
    // Ten cycles are the branch alone. Had leaf_rts been run here, its return would have added 16
    // more.
    EXPECT_EQ(g_audio_cycle_counter, 10u);
    recomp_tail(0x003001, leaf_rts, kCyclesBcc);  // odd: looked up, not counted
    EXPECT_EQ(f.routine, nullptr);
    EXPECT_EQ(g_native_direct_tails, 1u);
    // A computed target is cut to 24 bits, so $7F012344 is recorded as $012344. No routine is
    // stored, which leaves it to be looked up by address.
    g_cpu.A[3] = 0x7F012344;
    recomp_tail_computed(g_cpu.A[3]);
    EXPECT_EQ(f.target, 0x012344u);
    EXPECT_EQ(f.routine, nullptr);
    recomp_tail_native(0x12003000, leaf_rts);  // stored as given
    EXPECT_EQ(f.target, 0x12003000u);
    EXPECT_EQ(g_native_direct_tails, 2u);
    // The global points at a local variable, so it must be cleared before f goes out of scope.
    g_recomp_native_frame = nullptr;
}

TEST_F(Contract, ComputedTailWithoutFrameIsFatal) {
    // The message shows the target after it was cut to 24 bits, not the full register value.
    EXPECT_EXIT(recomp_tail_call(0x7F012344), ::testing::ExitedWithCode(2),
                "recompiled tail call without dispatch frame at \\$012344");
}

// ---------------------------------------------------------------------------
// Yields

Fiber s_fake_main;

// Each yield case switches from the test's own fiber; fiber_switch to the
// running fiber does nothing, so the count of calls is read from the site.
class ContractYield : public Contract {
protected:
    // The real fiber pointers are saved after the base class has reset the guest and before they
    // are replaced, so TearDown can put back exactly what the reset left.
    void SetUp() override {
        Contract::SetUp();
        std::memset(&s_fake_main, 0, sizeof s_fake_main);
        s_fake_main.magic = kFiberMagic;
        s_fake_main.kind = 1;
        s_saved_main = s_main_fiber;
        s_saved_current = s_current;
        s_main_fiber = &s_fake_main;
        s_current = &s_fake_main;  // a switch to it is a no-op
    }
    void TearDown() override {
        // The pointers are restored before the base TearDown, so its guest_reset does not run with
        // the fake fiber in place.
        s_main_fiber = s_saved_main;
        s_current = s_saved_current;
        Contract::TearDown();
    }
    Fiber *s_saved_main = nullptr;
    Fiber *s_saved_current = nullptr;
};

TEST_F(ContractYield, MoveToSrYieldsOnlyWithALatchedBlankAndALowMask) {
    // A yield needs all of these together: chunk mode on, a blank latched, no interrupt service,
    // no interrupt in progress, and a new mask below 6. $2500 sets mask 5 and yields, $2600 sets
    // mask 6 and does not; each later row spoils one other condition.
    struct Row {
        uint16_t value;
        uint32_t chunk, latched, service, irq;
        bool yields;
    } rows[] = {
        {0x2000, 1, 1, 0, 0, true},  {0x2500, 1, 1, 0, 0, true},  {0x2600, 1, 1, 0, 0, false},
        {0x2000, 0, 1, 0, 0, false}, {0x2000, 1, 0, 0, 0, false}, {0x2000, 1, 1, 1, 0, false},
        {0x2000, 1, 1, 0, 1, false},
    };
    for (const Row &r : rows) {
        g_native_register_budget.chunk_mode = r.chunk;
        g_native_register_budget.interrupt_service = r.service;
        s_own_vint_latched = r.latched;
        s_irq_in_progress = r.irq;
        s_yield_site = 0;
        // A nonzero start makes the yield visible a second way: the watchdog count is cleared when
        // the yield happens and is otherwise not zero.
        s_watchdog_counter = 99;
        // $58E0 holds exactly the bits that $A71F leaves out. Setting them all shows that the
        // write to SR drops them, while the bits of the row's value get through.
        recomp_move_sr(static_cast<uint16_t>(r.value | 0x58E0));
        EXPECT_EQ(g_cpu.SR, (r.value | 0x58E0) & 0xA71F);
        EXPECT_EQ(s_yield_site == kYieldInterrupt, r.yields) << std::hex << r.value;
        EXPECT_EQ(s_watchdog_counter == 0, r.yields);
    }
}

TEST_F(ContractYield, PollingLoopYieldsOutsideInterruptService) {
    s_yield_site = 0;
    recomp_irq_poll_yield();
    EXPECT_EQ(s_yield_site, kYieldInterrupt);
    // The site is cleared again so that the value from the first call cannot be taken for a second
    // yield.
    s_yield_site = 0;
    g_native_register_budget.interrupt_service = 1;
    recomp_irq_poll_yield();
    EXPECT_EQ(s_yield_site, 0);
}

// ---------------------------------------------------------------------------
// Traps and division

TEST_F(Contract, DivisionResultsAndOverflow) {
    // The remainder goes in the upper word and the quotient in the lower one: 100001 / 10 is 10000
    // with 1 left over.
    g_cpu.D[1] = 100001;
    recomp_divu(0x001000, 1, 10);
    EXPECT_EQ(g_cpu.D[1], (1u << 16) | 10000u);
    g_cpu.D[2] = 0x00100000;
    // Z, C and X are set beforehand to show what an overflow does to them: Z and C are cleared, X
    // is kept, and N and V are set. The destination register keeps its old value.
    g_cpu.SR = 0x2700 | kSrZ | kSrC | kSrX;
    recomp_divu(0x001000, 2, 2);  // quotient $80000 does not fit
    EXPECT_EQ(g_cpu.D[2], 0x00100000u);
    EXPECT_EQ(g_cpu.SR & 0x1F, kSrX | kSrN | kSrV);
    // Signed division rounds toward zero and the remainder takes the sign of the dividend, so both
    // halves are negative: $FFFF above $FFFD.
    g_cpu.D[3] = static_cast<uint32_t>(-7);
    recomp_divs(0x001000, 3, 2);
    EXPECT_EQ(g_cpu.D[3], 0xFFFFFFFDu);  // remainder -1, quotient -3
}

TEST(ContractTrapDeathTest, TrapsPrintTheVectorAndAbort) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, which suits a program that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The vector follows from the opcode: a leading A gives 10, a leading F gives 11, and the
    // ILLEGAL instruction $4AFC gives 4.
    struct Row {
        uint16_t opcode;
        const char *line;
    } rows[] = {
        {0xA7A0, "\\[ILLEGAL\\] m68k trap vec=10 pc=012346 opcode=A7A0"},
        {0xF800, "\\[ILLEGAL\\] m68k trap vec=11 pc=012346 opcode=F800"},
        {0x4AFC, "\\[ILLEGAL\\] m68k trap vec=4 pc=012346 opcode=4AFC"},
    };
    for (const Row &r : rows) EXPECT_DEATH(recomp_illegal(0x00012346, r.opcode), r.line);
    EXPECT_DEATH(
        {
            g_cpu.D[0] = 5;
            recomp_divu(0x004321, 0, 0);
        },
        "vec=5 pc=004321 opcode=0000");
    // The check treats the low word of D0 as signed, so $FFFF is -1 and fails the lower limit. The
    // register is set inside the statement, in the child process, so the test's own copy does not
    // change.
    EXPECT_DEATH(
        {
            g_cpu.D[0] = 0xFFFF;  // -1 is out of 0..bound
            recomp_chk(0x004400, 0, 10);
        },
        "vec=6 pc=004400 opcode=0000");
}

}  // namespace
