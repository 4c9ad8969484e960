// Costs of the routine contract and of dispatch: a native static call and
// return, a call by address through the drain, a tail-transfer chain, the
// routine-table search over a table of the game's size, and interpreted
// instructions per second inside a floor capsule (decode, execute, charge,
// exit rules) on a mixed program over the runtime's accessors.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

constexpr uint32_t kRows = 2470;  // the game's table

// Keeps the counters and the bus watchdog away from their limits.
void relax_limits() {
    g_vblank_threshold = 0xFFFFFFFFu;
    g_cycle_accumulator = 0;
    g_audio_cycle_counter = 0;
    g_budget_quiet_until = 0xFFFFFFFFu;  // no check is due: charges stay inline, as in play
    g_native_insn_count = 0;
    g_native_register_budget.insn_base = 0;
    guest_access_clear_watchdog();
}

extern "C" void bench_leaf(void) { recomp_rts(); }
int s_chain;
extern "C" void bench_chain(void) {
    if (--s_chain > 0) recomp_tail(0x004000, bench_chain, kCyclesBra);
    else recomp_rts();
}

std::vector<DispatchTableRow> make_table() {
    std::vector<DispatchTableRow> rows;
    for (uint32_t i = 0; i < kRows; ++i) rows.push_back({0x000200 + i * 0x2A4, 0, bench_leaf});
    rows.push_back({0, 0, nullptr});
    return rows;
}

void BM_NativeStaticCallAndReturn(benchmark::State &state) {
    tvxq_test::guest_reset();
    g_cpu.A[7] = 0xFFFF00;
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        relax_limits();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(recomp_jsr(0x001000, 0x001006, 0x004000, bench_leaf));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_NativeStaticCallAndReturn);

void BM_CallByAddress(benchmark::State &state) {
    tvxq_test::guest_reset();
    std::vector<DispatchTableRow> rows = make_table();
    recomp_dispatch_set_table(rows.data(), kRows);
    g_cpu.A[7] = 0xFFFF00;
    const uint32_t target = rows[kRows / 3].address;
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        relax_limits();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(recomp_call_dynamic(0x001000, 0x001002, target));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    tvxq_test::guest_reset();
}
BENCHMARK(BM_CallByAddress);

void BM_TailTransferChain(benchmark::State &state) {
    tvxq_test::guest_reset();
    constexpr int kLength = 1000;
    for (auto _ : state) {
        relax_limits();
        s_chain = kLength;
        DispatchFrame f{1, 0x004000, nullptr, bench_chain};
        g_recomp_native_frame = &f;
        recomp_drain_tailcalls(&f);
        g_recomp_native_frame = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_TailTransferChain);

void BM_DispatchLookup(benchmark::State &state) {
    std::vector<DispatchTableRow> rows = make_table();
    recomp_dispatch_set_table(rows.data(), kRows);
    std::vector<uint32_t> probes;
    std::mt19937 rng(7);
    for (int i = 0; i < 4096; ++i) {
        uint32_t a = rows[rng() % kRows].address;
        probes.push_back(state.range(0) ? a : a + 2);  // hits, or misses between rows
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recomp_dispatch_lookup(probes[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    recomp_dispatch_set_table(nullptr, 0);
}
BENCHMARK(BM_DispatchLookup)->Arg(1)->Arg(0)->ArgName("hit");

// A capsule of 100 passes over moves, arithmetic, shifts, compares, a
// branch, memory operands and a nested call, then RTS to the caller.
constexpr const char *kCapsuleProgram = R"(
            LEA     $FF8000,A0
            MOVEQ   #99,D7
    loop:   MOVE.L  D0,(A0)+
            ADD.L   D7,D0
            MOVE.W  -2(A0),D1
            EOR.W   D1,D2
            LSL.L   #3,D1
            CMP.W   #50,D7
            BGT.S   skip
            ADDQ.W  #1,D3
    skip:   TST.B   (A0)
            BSR.S   sub
            DBF     D7,loop
            RTS
    sub:    NOP
            MULU    D7,D1
            RTS
)";

void BM_FloorCapsuleInstructions(benchmark::State &state) {
    tvxq_test::SyntheticRom rom;
    tvxq_test::Asm68k(0x003000, kCapsuleProgram).put(rom);
    rom.install();
    tvxq_test::guest_reset();
    g_dispatch_evidence = {[](uint32_t, uint32_t, uint64_t, const char *) { return 0; },
                           [](uint32_t, uint32_t) {}, [](uint32_t) {}};
    uint64_t insns = 0;
    for (auto _ : state) {
        relax_limits();
        g_cpu.A[7] = 0xFFFF00;
        recomp_call_dynamic(0x001000, 0x001002, 0x003000);
        insns += g_m68ki_insn_count;
    }
    if (floor_blacklisted(0x003000)) state.SkipWithError("capsule declined");
    state.SetItemsProcessed(static_cast<int64_t>(insns));
    dispatch_evidence_reset_defaults();
}
BENCHMARK(BM_FloorCapsuleInstructions);

}  // namespace
