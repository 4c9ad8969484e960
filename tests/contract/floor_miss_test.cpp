// Dispatch misses and the floor capsules: which targets run, which are kept,
// declined, blacklisted or only logged, the evidence each outcome records,
// interrupt handlers and code in work RAM.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler.h"
#include "runtime/state_vars.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::Asm68k;
using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;
using tvxq_test::GuestTable;

struct Evidence {
    uint32_t kind, address;
    std::string detail;
};
std::vector<Evidence> s_evidence;
std::set<std::pair<uint32_t, uint32_t>> s_seen;
std::vector<std::pair<uint32_t, uint32_t>> s_coverage;
std::vector<uint32_t> s_syncs;
uint64_t s_units[32];

int fake_add(uint32_t kind, uint32_t address, uint64_t, const char *detail) {
    s_evidence.push_back({kind, address, detail ? detail : ""});
    return s_seen.insert({kind, address}).second ? 1 : 0;
}
void fake_coverage(uint32_t address, uint32_t entry) { s_coverage.push_back({address, entry}); }
void fake_sync(uint32_t kind) { s_syncs.push_back(kind); }
void fake_unit(int unit, uint64_t n) { s_units[unit] += n; }

void unit_rts() {}

// Stands for a routine that pushes a word and goes on behind an inline
// block whose code has no routine of its own.
uint32_t s_word_continuation;
void unit_push_word_then_continue() {
    g_cpu.A[7] -= 2;
    m68k_write16(g_cpu.A[7], 0x0042);
    recomp_tail_call(s_word_continuation);
}

// Stands for a routine that saves D0-D7/A0-A6, changes two of them and goes
// on into code with no routine, which gives the registers back and returns.
// With counted false the pushes are not the routine's own stack movement.
uint32_t s_saved_continuation;
bool s_saved_counted;
void unit_save_then_continue() {
    m68k_write32(g_cpu.A[7] + 4, 0x003300);  // a long under the return address
    recomp_movem_predec(7, 0x7FFF, true, s_saved_counted);
    g_cpu.D[1] = 0x1111;
    g_cpu.A[2] = 0x2222;
    recomp_tail_call(s_saved_continuation);
}

class FloorMiss : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::SyntheticRom rom;
        Asm68k(0x003000, "JSR $3100\nMOVEQ #5,D0\nRTS").put(rom);
        Asm68k(0x003100, "MOVEQ #1,D1\nRTS").put(rom);
        Asm68k(0x003200, "MOVEQ #7,D0\nADDQ.L #4,SP\nRTS").put(rom);
        Asm68k(0x003400, "MOVEQ #3,D0\nILLEGAL").put(rom);
        Asm68k(0x003500, R"(
                NOP
                NOP
                ILLEGAL
                NOP
                BRA.W   *+4
                ILLEGAL
        )")
            .put(rom);
        Asm68k(0x003600, "MOVEQ #3,D3\nRTE").put(rom);
        Asm68k(0x003700, "ILLEGAL").put(rom);
        Asm68k(0x003800, "loop: ADDQ.W #1,D0\nBRA.S loop").put(rom);
        // Continuations entered with a word argument above the return address.
        Asm68k(0x003A00, "MOVE.W (SP)+,D0\nRTS").put(rom);
        Asm68k(0x003A10, "MOVEQ #9,D0\nRTS").put(rom);  // the word kept
        Asm68k(0x003A20, "ADDQ.L #2,SP\nMOVE.L #$3300,(SP)\nRTS").put(rom);
        // Continuations entered below registers their routine saved.
        Asm68k(0x003B00, "MOVEM.L (SP)+,D0-D7/A0-A6\nRTS").put(rom);
        Asm68k(0x003B10, "MOVEM.L (SP)+,D0-D7/A0-A6\nMOVE.L #$3300,-(SP)\nRTS").put(rom);
        Asm68k(0x003B20, "MOVEM.L (SP)+,D0-D7/A0-A6\nMOVE.L #$3300,(SP)\nRTS").put(rom);
        Asm68k(0x003B30, "LEA 64(SP),SP\nRTS").put(rom);  // past the return address
        Asm68k(0x003300, "RTS").put(rom);
        rom.install();
        tvxq_test::guest_reset();
        s_evidence.clear();
        s_seen.clear();
        s_coverage.clear();
        s_syncs.clear();
        std::fill(std::begin(s_units), std::end(s_units), 0);
        g_dispatch_evidence = {fake_add, fake_coverage, fake_sync};
        g_machine_links.gunit_add = fake_unit;
        empty_.install();
    }
    void TearDown() override {
        dispatch_evidence_reset_defaults();
        tvxq_test::guest_reset();
    }
    // Runs target as a missed call from the harness; stderr in err.
    GuestCallResult miss(uint32_t target, std::string *err) {
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall().d(0, 0xD0D0D0D0).d(1, 0xD1D1D1D1).run(target, nullptr);
        *err = testing::internal::GetCapturedStderr();
        return r;
    }
    size_t evidence_of(uint32_t kind) const {
        size_t n = 0;
        for (const Evidence &e : s_evidence) n += e.kind == kind;
        return n;
    }
    GuestTable empty_;
};

TEST_F(FloorMiss, KeptCapsuleRecordsCoverageAndIsNotLogged) {
    std::string err;
    GuestCallResult r = miss(0x003000, &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(r.after.cpu.D[0], 5u);  // registers as the capsule left them
    EXPECT_EQ(r.after.cpu.D[1], 1u);
    EXPECT_TRUE(r.returned_to_slot());  // the caller pops its own return
    ASSERT_EQ(s_coverage.size(), 2u);
    EXPECT_EQ(s_coverage[0], std::make_pair(0x003000u, 0x003000u));
    EXPECT_EQ(s_coverage[1], std::make_pair(0x003100u, 0x003000u));  // met in the capsule
    EXPECT_EQ(s_syncs, std::vector<uint32_t>{kDispatchEvidenceCoverage});
    EXPECT_TRUE(s_evidence.empty());
    EXPECT_EQ(s_units[kUnitFloorRuns], 1u);
    EXPECT_EQ(s_units[kUnitFloorInsns], 4u);  // JSR, MOVEQ, RTS, MOVEQ (the last RTS exits)
    EXPECT_EQ(g_native_insn_count, 4u);
    // Capsules run over the runtime's own accessors.
    EXPECT_EQ(g_m68k_interp_bus.read16, &m68k_read16);
    EXPECT_EQ(g_m68k_interp_bus.write32, &m68k_write32);
    EXPECT_EQ(g_m68k_interp_bus.sr_write_yield, &m68k_interp_sr_write_yield);
}

TEST_F(FloorMiss, UnsafeExitIsDeclinedBlacklistedAndRecorded) {
    std::string err;
    GuestCallResult r = miss(0x003200, &err);
    EXPECT_NE(err.find("[FLOOR][UNSAFE] miss $003200 (ran $003200): capsule exit_pc != native "
                       "loose-A7 return — exit_pc=$000000 expected_ret=$0001FE A7=$FFFF00 "
                       "frame=0 — declined\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);  // put back
    EXPECT_EQ(r.after.cpu.A[7], r.slot);
    EXPECT_TRUE(floor_blacklisted(0x003200));
    EXPECT_EQ(floor_unsafe_count(), 1u);
    ASSERT_EQ(evidence_of(kDispatchEvidenceUnsafe), 1u);
    EXPECT_EQ(s_evidence[0].detail,
              "run_at $003200 exit_pc $000000 expected_ret $0001FE A7 $FFFF00 D0 $00000007 D1 "
              "$D1D1D1D1 A0 $00000000 A1 $00000000 SR $2700: capsule exit_pc != native loose-A7 "
              "return");
    // Then logged as a plain miss, with the return address the caller pushed.
    EXPECT_NE(err.find("dispatch miss: $003200 (frame 0)\n"), std::string::npos);
    ASSERT_EQ(evidence_of(kDispatchEvidenceMiss), 1u);
    EXPECT_EQ(s_evidence[1].detail, "sp_ret $0001FE");
    EXPECT_EQ(s_syncs, (std::vector<uint32_t>{kDispatchEvidenceUnsafe, kDispatchEvidenceMiss}));
    // The next miss of it is only logged, and that only once.
    miss(0x003200, &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(s_units[kUnitFloorRuns], 1u);
    EXPECT_EQ(g_miss_count_any, 2u);
}

TEST_F(FloorMiss, WordAboveTheReturnAddress) {
    struct Row {
        uint32_t continuation;
        bool kept;
        uint32_t d0;  // after the call
    } rows[] = {
        {0x003A00, true, 0xD0D00042},   // the word removed, back to the caller
        {0x003A10, false, 0xD0D0D0D0},  // returns through the word: declined, put back
        {0x003A20, false, 0xD0D0D0D0},  // removes the word but returns elsewhere
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.continuation);
        SetUp();
        GuestTable t;
        t.add(0x003900, unit_push_word_then_continue).install();
        s_word_continuation = row.continuation;
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall().d(0, 0xD0D0D0D0).run(0x003900, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.after.cpu.D[0], row.d0);
        EXPECT_EQ(floor_unsafe_count() == 0, row.kept) << err;
        EXPECT_EQ(floor_blacklisted(row.continuation), !row.kept);
        EXPECT_EQ(s_units[kUnitFloorRuns], 1u);
        if (row.kept) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(r.returned_to_slot());  // the caller's stack as it left it
        } else {
            EXPECT_EQ(r.after.cpu.A[7], r.slot - 2);  // the word still there
        }
    }
}

TEST_F(FloorMiss, SavedRegistersBelowTheReturnAddress) {
    struct Row {
        uint32_t continuation;
        bool counted;  // the saves were the routine's own stack movement
        bool kept;
    } rows[] = {
        {0x003B00, true, true},    // registers back, returns through the routine's return
        {0x003B00, false, false},  // the same, but the routine's movement unknown
        {0x003B10, true, false},   // returns through a long it pushed itself
        {0x003B20, true, false},   // returns through a long it wrote over the return
        {0x003B30, true, false},   // returns through the long under the return
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.continuation);
        SCOPED_TRACE(row.counted);
        SetUp();
        GuestTable t;
        t.add(0x003900, unit_save_then_continue).install();
        s_saved_continuation = row.continuation;
        s_saved_counted = row.counted;
        testing::internal::CaptureStderr();
        GuestCallResult r =
            GuestCall().d(0, 0xD0D0D0D0).d(1, 0xD1D1D1D1).a(2, 0xA2A2).run(0x003900, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(floor_unsafe_count() == 0, row.kept) << err;
        EXPECT_EQ(floor_blacklisted(row.continuation), !row.kept);
        EXPECT_EQ(s_units[kUnitFloorRuns], 1u);
        if (row.kept) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(r.returned_to_slot());
            for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << i;
            for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << i;
            ASSERT_EQ(s_coverage.size(), 1u);
            EXPECT_EQ(s_coverage[0], std::make_pair(row.continuation, row.continuation));
        } else {
            // Put back as the routine left them: below the saved registers.
            EXPECT_EQ(r.after.cpu.A[7], r.slot - 60);
            EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
            EXPECT_EQ(r.after.cpu.A[2], 0x2222u);
            EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
        }
    }
}

TEST_F(FloorMiss, RefusedInstructionDeclinesWithTheFailingOpcode) {
    std::string err;
    GuestCallResult r = miss(0x003400, &err);
    EXPECT_NE(err.find("[FLOOR] declined miss $003400 (ran $003400, status 1, opcode $4AFC at "
                       "$003402) — target not runnable code; blacklisted\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
    EXPECT_TRUE(floor_blacklisted(0x003400));
    EXPECT_EQ(evidence_of(kDispatchEvidenceMiss), 1u);
    EXPECT_TRUE(s_coverage.empty());
}

TEST_F(FloorMiss, TargetsThatNeverRun) {
    struct Row {
        uint32_t target;
        const char *logged;  // null: nothing on stderr
    } rows[] = {
        {0x000000, "dispatch miss: $000000 (frame 0)\n"},
        {0x003001, "dispatch miss: $003001 (frame 0)\n"},
        {0x250000, nullptr},
        {0xA00000, nullptr},
    };
    for (const Row &row : rows) {
        std::string err;
        miss(row.target, &err);
        EXPECT_EQ(err, row.logged ? row.logged : "") << std::hex << row.target;
    }
    EXPECT_EQ(s_units[kUnitFloorRuns], 0u);
    EXPECT_EQ(evidence_of(kDispatchEvidenceMiss), 2u);
}

TEST_F(FloorMiss, InteriorLabelsNameTheirRoutineOnce) {
    GuestTable t;
    t.add(0x003500, unit_rts).install();
    std::string err;
    miss(0x003504, &err);  // ILLEGAL: declined, then logged as an interior label
    EXPECT_NE(err.find("[dispatch] interior-label miss: $003504 inside func $003500 at frame 0 — "
                       "likely JMP-table into uniform instruction sequence (e.g. Duff's device). "
                       "Recompiler should emit an in-function switch, not call_by_address.\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(evidence_of(kDispatchEvidenceInterior), 1u);
    EXPECT_EQ(s_evidence.back().detail, "");
    EXPECT_EQ(s_syncs.back(), kDispatchEvidenceInterior);
    miss(0x003504, &err);
    EXPECT_EQ(err, "");
    // A BRA.W at the target is a plain miss (a jump-table row, not an interior label).
    miss(0x003508, &err);
    EXPECT_NE(err.find("dispatch miss: $003508 (frame 0)\n"), std::string::npos) << err;
    EXPECT_EQ(evidence_of(kDispatchEvidenceInterior), 1u);
}

TEST_F(FloorMiss, InterruptHandlerCapsule) {
    g_native_register_budget.interrupt_service = 1;
    g_rte_pending_ptr = &s_rte_dummy;
    g_cpu.A[7] = 0xFFFFF6;
    s_irq_entry_sp = 0xFFFFF6;
    recomp_call_addr(0x003600);
    EXPECT_EQ(g_cpu.D[3], 3u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFF6u);    // the RTE ended the capsule unexecuted
    EXPECT_EQ(g_native_insn_count, 2u);  // but it was charged
    ASSERT_EQ(s_coverage.size(), 1u);
    EXPECT_EQ(s_coverage[0], std::make_pair(0x003600u, 0x003600u));

    testing::internal::CaptureStderr();
    g_cpu.D[0] = 0x1234;
    recomp_call_addr(0x003700);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "[FLOOR] declined interrupt-handler miss $003700 (status 1, opcode $4AFC at "
              "$003700); blacklisted\n");
    EXPECT_TRUE(floor_blacklisted(0x003700));
    EXPECT_EQ(g_cpu.D[0], 0x1234u);
    EXPECT_TRUE(s_evidence.empty());  // no dispatch-miss evidence for handlers
}

// Work-RAM code reached as an interrupt handler runs as a RAM capsule first;
// when that fails, the interrupt capsule the miss path then tries is out of
// range before its first instruction and reports its own run, not the failed
// one before it.
TEST_F(FloorMiss, InterruptHandlerInRamThatFailsIsOutOfRangeAtOnce) {
    const uint16_t code[] = {0x4E71, 0x4AFC};  // NOP; ILLEGAL
    for (int i = 0; i < 2; ++i) {
        g_ram[0x1000 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
        g_ram[0x1001 + 2 * i] = static_cast<uint8_t>(code[i]);
    }
    g_native_register_budget.interrupt_service = 1;
    g_rte_pending_ptr = &s_rte_dummy;
    g_cpu.A[7] = 0xFFFFF6;
    s_irq_entry_sp = 0xFFFFF6;
    g_cpu.D[2] = 0x2222;
    testing::internal::CaptureStderr();
    recomp_call_addr(0xFF1000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[dispatch][RAM] unrunnable RAM code $FF1000 status=1"), std::string::npos)
        << err;
    EXPECT_NE(err.find("[FLOOR] declined interrupt-handler miss $FF1000 (status 3, opcode $0000 "
                       "at $000000); blacklisted\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(s_units[kUnitRamInsns], 1u);
    EXPECT_EQ(s_units[kUnitFloorRuns], 1u);
    EXPECT_EQ(s_units[kUnitFloorInsns], 0u);
    EXPECT_EQ(g_m68ki_insn_count, 0u);
    EXPECT_TRUE(floor_blacklisted(0xFF1000));
    EXPECT_EQ(g_cpu.D[2], 0x2222u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFF6u);
}

TEST_F(FloorMiss, RamCodeRunsAsARamCapsule) {
    const uint16_t code[] = {0x7009, 0x4E75};  // MOVEQ #9,D0; RTS
    for (int i = 0; i < 2; ++i) {
        g_ram[0x1000 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
        g_ram[0x1001 + 2 * i] = static_cast<uint8_t>(code[i]);
    }
    GuestCallResult r = GuestCall().run(0xFF1000, nullptr);
    EXPECT_EQ(r.after.cpu.D[0], 9u);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(s_units[kUnitRamCalls], 1u);
    EXPECT_EQ(s_units[kUnitRamInsns], 1u);
    EXPECT_EQ(s_units[kUnitMisses], 0u);
}

TEST_F(FloorMiss, RamRteUnwindsTheCallLevelsItLeft) {
    const uint16_t code[] = {0x6102, 0x4E71, 0x4E73};  // BSR.S +2; NOP; RTE (depth 1)
    for (int i = 0; i < 3; ++i) {
        g_ram[0x2000 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
        g_ram[0x2001 + 2 * i] = static_cast<uint8_t>(code[i]);
    }
    g_cpu.A[7] = 0xFFFF00;
    recomp_call_addr(0xFF2000);
    EXPECT_EQ(g_cpu.A[7], 0xFFFF00u);  // BSR pushed 4, the RTE put back 4 x depth
    EXPECT_EQ(s_rte_real, 1);
}

TEST_F(FloorMiss, RamStubThatNeverReturnsIsReportedAndRegistersKept) {
    floor_capsule_set_insn_limit_for_test(1000);
    const uint16_t code[] = {0x7001, 0x60FC};  // MOVEQ #1,D0; BRA.S back to it
    for (int i = 0; i < 2; ++i) {
        g_ram[0x1100 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
        g_ram[0x1101 + 2 * i] = static_cast<uint8_t>(code[i]);
    }
    testing::internal::CaptureStderr();
    GuestCallResult r = GuestCall().d(0, 0x5555).run(0xFF1100, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[dispatch][RAM] unrunnable RAM code $FF1100 status=2 words=7001 60FC 0000 "
                       "0000 bad_pc=$000000 bad_op=$0000\n"),
              std::string::npos)
        << err;
    // The call capsule the miss path then tries fails the same way.
    EXPECT_NE(err.find("[FLOOR] declined miss $FF1100 (ran $FF1100, status 2"), std::string::npos);
    EXPECT_EQ(r.after.cpu.D[0], 0x5555u);
    EXPECT_EQ(s_units[kUnitRamFailures], 1u);
    EXPECT_EQ(s_units[kUnitMisses], 1u);
    EXPECT_EQ(s_units[kUnitMissesSkipped], 1u);
    // The same start address is reported once.
    testing::internal::CaptureStderr();
    GuestCall().run(0xFF1100, nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[dispatch][RAM]"), std::string::npos) << err;
}

TEST_F(FloorMiss, RamStubToTheTableRunsTheRoutine) {
    static int runs;
    runs = 0;
    GuestTable t;
    t.add(0x003000, [] { runs++; }).install();
    const uint16_t stub[] = {0x4EF9, 0x0000, 0x3000};
    for (int i = 0; i < 3; ++i) {
        g_ram[0x1200 + 2 * i] = static_cast<uint8_t>(stub[i] >> 8);
        g_ram[0x1201 + 2 * i] = static_cast<uint8_t>(stub[i]);
    }
    recomp_call_addr(0xFF1200);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s_units[kUnitRamCalls], 0u);
}

TEST_F(FloorMiss, RunawayCapsuleStopsAtTheInstructionLimit) {
    floor_capsule_set_insn_limit_for_test(5000);
    std::string err;
    GuestCallResult r = miss(0x003800, &err);
    EXPECT_NE(err.find("[FLOOR] declined miss $003800 (ran $003800, status 2"), std::string::npos)
        << err;
    EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
    EXPECT_EQ(g_m68ki_insn_count, 5001u);
}

TEST_F(FloorMiss, NoCapsuleInsideACapsule) {
    s_in_floor = 1;
    std::string err;
    miss(0x003000, &err);
    s_in_floor = 0;
    EXPECT_EQ(s_units[kUnitFloorRuns], 0u);
    EXPECT_NE(err.find("dispatch miss: $003000"), std::string::npos);
}

}  // namespace
