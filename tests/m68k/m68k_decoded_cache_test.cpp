// The floor's decoded-instruction cache seen from the capsule step loop: the
// 84-byte benchmark loop ends as a 68000 ends it, and code that is rewritten
// after it ran (by interpreted code, through the bus, by a direct write into
// work RAM as a state load makes, or by itself while it runs) runs as
// rewritten; a flush and the runtime reset forget everything, and a
// different bus table starts the cache over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/m68k/m68k_interp_run.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state/runtime_state.h"
#include "tests/m68k/m68k_flat_bus.h"
#include "tests/m68k/m68k_loop84.h"

using namespace m68k_test;

namespace {

// The benchmark loop worked out in plain C++ from its listing: the registers
// it ends with and the instructions run up to and including its STOP.
struct Loop84Result {
    uint32_t d0, d2, d5;
    uint64_t insns;
};

Loop84Result loop84_by_hand(uint32_t outer) {
    uint32_t d0 = 0, d2 = 0, d3 = 0, d5 = 0;
    const uint32_t d1 = 1, d4 = 5;
    uint64_t n = 6;  // the six set-up instructions
    for (uint32_t pass = 0; pass < outer; ++pass) {
        n += 3;  // LEA, LEA, MOVEQ
        for (int i = 0; i < 16; ++i) {
            n += 18;  // the inner body without its two conditional instructions
            auto word = [](uint32_t r, uint32_t v) { return (r & 0xFFFF0000u) | (v & 0xFFFF); };
            d2 = word(d2, d2 + d1);
            d3 = word(d3, d2);
            d3 = word(d3, (d3 & 0xFFFF) << 3);
            d0 = word(d0, (d0 & 0xFFFF) + (d3 & 0xFFFF));
            d3 = (d3 & 0xFFFF) * (d4 & 0xFFFF);
            if ((d3 & 0xFFFF) >= (d0 & 0xFFFF)) {  // BCS not taken
                d5 = word(d5, d5 + 1);
                ++n;
            }
            d5 += d3;
            d0 = word(d0, d0 ^ d3);
            d0 >>= 1;
            d0 = (d0 << 16) | (d0 >> 16);
            if ((d0 & 0xFFFF) != 0x1234) {  // BEQ not taken
                d5 = word(d5, d5 - d1);
                ++n;
            }
        }
        n += 2;  // SUBQ, BNE
    }
    return {d0, d2, d5, n + 1};
}

class DecodedCache : public ::testing::Test {
protected:
    void SetUp() override {
        floor_capsule_wire_runtime_bus(false);
        floor_capsule_reset();
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = 0xFFFE00;
        g_cycle_accumulator = 0;
        g_vblank_threshold = ~0u;
    }
    void TearDown() override {
        floor_capsule_set_insn_limit_for_test(0);
        floor_capsule_wire_runtime_bus(true);
        m68k_interp_bus_reset_defaults();
    }
    // Places words in work RAM at $FF0000 + offset.
    static void ram_words(uint32_t offset, const std::vector<uint16_t> &words) {
        for (uint16_t w : words) {
            g_ram[offset & 0xFFFF] = static_cast<uint8_t>(w >> 8);
            g_ram[(offset + 1) & 0xFFFF] = static_cast<uint8_t>(w);
            offset += 2;
        }
    }
    // Runs from start until the floor refuses the ILLEGAL that ends each
    // program here; true when it ended there.
    static bool run_to_illegal(uint32_t start, uint32_t illegal_at) {
        const int status = floor_run_plain_for_test(start);
        return status == kFloorRefused && g_m68ki_bad_pc == illegal_at && g_m68ki_bad_op == 0x4AFC;
    }
};

TEST_F(DecodedCache, TheBenchmarkLoopEndsAsA68000EndsIt) {
    const Loop84Result full = loop84_by_hand(kLoop84FullCount);
    EXPECT_EQ(full.d0, kLoop84FullD0);
    EXPECT_EQ(full.d2, kLoop84FullD2);
    EXPECT_EQ(full.d5, kLoop84FullD5);
    EXPECT_EQ(full.insns, kLoop84FullInsns);

    flat_bus_install_unlogged();
    floor_capsule_set_insn_limit_for_test(~0ull);
    for (uint32_t outer : {1u, 7u, 3000u}) {
        loop84_load(flat_poke8, outer);
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = kLoop84Stack;
        const Loop84Result want = loop84_by_hand(outer);
        ASSERT_EQ(floor_run_plain_for_test(kLoop84Start), kFloorRefused) << outer;
        EXPECT_EQ(g_m68ki_bad_pc, kLoop84Stop) << outer;
        EXPECT_EQ(g_m68ki_bad_op, 0x4E72) << outer;
        EXPECT_EQ(g_m68ki_insn_count + 1, want.insns) << outer;
        EXPECT_EQ(g_cpu.D[0], want.d0) << outer;
        EXPECT_EQ(g_cpu.D[2], want.d2) << outer;
        EXPECT_EQ(g_cpu.D[5], want.d5) << outer;
        EXPECT_EQ(g_cpu.A[0], kLoop84Source + kLoop84SourceBytes) << outer;
        for (uint32_t i = 0; i < kLoop84SourceBytes; ++i)
            ASSERT_EQ(flat_peek8(0x3000 + i), flat_peek8(kLoop84Source + i)) << outer;
    }
    flat_bus_uninstall();
}

TEST_F(DecodedCache, DecodesEachInstructionOnce) {
    // MOVEQ #0,D0 / MOVEQ #99,D1 / loop: ADDQ.L #1,D0 / DBF D1,loop / ILLEGAL
    ram_words(0x0100, {0x7000, 0x7263, 0x5280, 0x51C9, 0xFFFC, 0x4AFC});
    const uint64_t before = m68k_interp_decoded_stats().decodes;
    ASSERT_TRUE(run_to_illegal(0xFF0100, 0xFF010A));
    EXPECT_EQ(g_cpu.D[0], 100u);
    EXPECT_EQ(m68k_interp_decoded_stats().decodes - before, 5u);
    ASSERT_TRUE(run_to_illegal(0xFF0100, 0xFF010A));
    EXPECT_EQ(m68k_interp_decoded_stats().decodes - before, 5u) << "a second run decodes nothing";
}

TEST_F(DecodedCache, CodeRewrittenAfterItRanRunsAsRewritten) {
    struct Case {
        const char *what;
        void (*rewrite)();
    };
    const Case cases[] = {
        {"through the bus", [] { g_m68k_interp_bus.write16(0xFF0200, 0x7002); }},
        {"directly into work RAM, as a state load does",
         [] {
             std::vector<uint8_t> image(g_ram, g_ram + 0x10000);
             image[0x0200] = 0x70;
             image[0x0201] = 0x02;
             std::memcpy(g_ram, image.data(), image.size());
         }},
        {"by interpreted code",
         [] {
             // MOVE.W #$7002,$FF0200 / ILLEGAL, run at $FF0300.
             ram_words(0x0300, {0x33FC, 0x7002, 0x00FF, 0x0200, 0x4AFC});
             ASSERT_TRUE(run_to_illegal(0xFF0300, 0xFF0308));
         }},
        {"an extension word only (MOVE.L #imm: the long's low word)",
         [] { g_m68k_interp_bus.write16(0xFF0206, 0x0002); }},
    };
    for (const Case &c : cases) {
        // MOVEQ #1,D0 / MOVE.L #$00010001,D1 / ILLEGAL
        ram_words(0x0200, {0x7001, 0x223C, 0x0001, 0x0001, 0x4AFC});
        ASSERT_TRUE(run_to_illegal(0xFF0200, 0xFF0208)) << c.what;
        ASSERT_EQ(g_cpu.D[0], 1u) << c.what;
        ASSERT_EQ(g_cpu.D[1], 0x00010001u) << c.what;
        c.rewrite();
        ASSERT_TRUE(run_to_illegal(0xFF0200, 0xFF0208)) << c.what;
        if (std::strncmp(c.what, "an extension", 12) == 0) {
            EXPECT_EQ(g_cpu.D[0], 1u) << c.what;
            EXPECT_EQ(g_cpu.D[1], 0x00010002u) << c.what;
        } else {
            EXPECT_EQ(g_cpu.D[0], 2u) << c.what;
        }
    }
}

TEST_F(DecodedCache, CodeThatRewritesItselfWhileItRuns) {
    // $FF0100 MOVEQ #1,D0 / ADD.L D0,D1 / MOVE.W #$7007,$FF0100 / DBF D2,$FF0100 / ILLEGAL:
    // the second pass runs MOVEQ #7,D0.
    ram_words(0x0100, {0x7001, 0xD280, 0x33FC, 0x7007, 0x00FF, 0x0100, 0x51CA, 0xFFF2, 0x4AFC});
    g_cpu.D[2] = 1;
    ASSERT_TRUE(run_to_illegal(0xFF0100, 0xFF0110));
    EXPECT_EQ(g_cpu.D[1], 8u);
}

TEST_F(DecodedCache, AFlushAndTheRuntimeResetForgetEverything) {
    struct Case {
        const char *what;
        void (*forget)();
    };
    const Case cases[] = {
        {"flush", [] { m68k_interp_flush_decoded(); }},
        {"runtime reset",
         [] {
             runtime_reset_all();
             floor_capsule_wire_runtime_bus(false);
             g_vblank_threshold = ~0u;
         }},
    };
    for (const Case &c : cases) {
        ram_words(0x0100, {0x7000, 0x7263, 0x5280, 0x51C9, 0xFFFC, 0x4AFC});
        ASSERT_TRUE(run_to_illegal(0xFF0100, 0xFF010A)) << c.what;
        const M68kDecodedStats held = m68k_interp_decoded_stats();
        EXPECT_GE(held.held, 5u) << c.what;
        c.forget();
        const M68kDecodedStats forgotten = m68k_interp_decoded_stats();
        EXPECT_EQ(forgotten.held, 0u) << c.what;
        EXPECT_EQ(forgotten.flushes, held.flushes + 1) << c.what;
        ram_words(0x0100, {0x7000, 0x7263, 0x5280, 0x51C9, 0xFFFC, 0x4AFC});
        ASSERT_TRUE(run_to_illegal(0xFF0100, 0xFF010A)) << c.what;
        EXPECT_EQ(m68k_interp_decoded_stats().decodes - forgotten.decodes, 5u) << c.what;
    }
}

TEST_F(DecodedCache, ADifferentBusTableStartsTheCacheOver) {
    // The same address holds MOVEQ #1,D0 in the flat space and MOVEQ #2,D0
    // in work RAM under the bare bus.
    flat_bus_install_unlogged();
    flat_poke16(0xFF0400, 0x7001);
    flat_poke16(0xFF0402, 0x4AFC);
    ASSERT_TRUE(run_to_illegal(0xFF0400, 0xFF0402));
    EXPECT_EQ(g_cpu.D[0], 1u);
    flat_bus_uninstall();
    ram_words(0x0400, {0x7002, 0x4AFC});
    ASSERT_TRUE(run_to_illegal(0xFF0400, 0xFF0402));
    EXPECT_EQ(g_cpu.D[0], 2u);
}

// A read that runs another floor program in the middle of an instruction, as
// an interrupt handler's capsule runs while the game fiber waits in a yield.
M68kInterpBus s_outer_bus;
uint32_t s_nested_start;
uint16_t nested_read16(uint32_t a) {
    if ((a & 0xFFFFFF) == 0x7000) {
        const CpuContext saved = g_cpu;
        g_cpu.A[7] = 0xE000;
        (void)floor_run_plain_for_test(s_nested_start);
        g_cpu = saved;
    }
    return s_outer_bus.read16(a);
}

TEST_F(DecodedCache, ACapsuleRunInsideAnotherLeavesItsInstructionAlone) {
    flat_bus_install_unlogged();
    s_outer_bus = g_m68k_interp_bus;
    g_m68k_interp_bus.read16 = nested_read16;
    // The nested program sits where it would take the outer instruction's slot.
    uint32_t other = 0x1002;
    while (m68k_decoded_slot(other) != m68k_decoded_slot(0x1000)) other += 2;
    s_nested_start = other;
    flat_poke16(other, 0x7E05);  // MOVEQ #5,D7
    flat_poke16(other + 2, 0x4AFC);
    flat_poke16(0x1000, 0x3210);  // MOVE.W (A0),D1
    flat_poke16(0x1002, 0x4AFC);
    flat_poke16(0x7000, 0x1234);
    g_cpu.A[0] = 0x7000;
    ASSERT_TRUE(run_to_illegal(0x1000, 0x1002));
    EXPECT_EQ(g_cpu.D[1], 0x1234u);
    EXPECT_EQ(g_cpu.D[7], 0u);
    // The nested program's refusal was its own: a second outer run agrees.
    ASSERT_TRUE(run_to_illegal(0x1000, 0x1002));
    flat_bus_uninstall();
}

TEST_F(DecodedCache, InstructionsFetchedFromOpenBusAreRefused) {
    // $400000-$FEFFFF reads as $FFFF (line F) whether decoded anew or kept.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(floor_run_plain_for_test(0x400000), kFloorOutOfRange);
    }
    m68k_interp_bus_reset_defaults();
}

}  // namespace
