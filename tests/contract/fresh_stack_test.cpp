// A routine that starts a fresh stack, reached again and again from deep
// inside the calls it made (a main cycle that each game's end jumps back
// to): the native levels of the abandoned calls are released every time,
// and the guest sees the same instructions, cycles, registers, stack count
// and RAM as when they were kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/dispatch/dispatch_state.h"
#include "runtime/recomp_ops.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state_vars.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using namespace ops;

constexpr uint32_t kCycle = 0x004000;  // the cycle: fresh stack, set-up, game
constexpr uint32_t kStackTop = 0xFFFE00;
constexpr uint32_t kRounds = 0xFF8000;  // a word the game counts its rounds in

extern "C" void cycle_head(void);
extern "C" void cycle_setup(void);
extern "C" void cycle_game(void);
extern "C" void cycle_play(void);
extern "C" void cycle_end(void);
constexpr Target at_cycle{kCycle, cycle_head};
constexpr Target at_setup{0x004100, cycle_setup};
constexpr Target at_game{0x004200, cycle_game};
constexpr Target at_play{0x004300, cycle_play};
constexpr Target at_end{0x004400, cycle_end};

// What the guest and the native stack look like each time the cycle begins.
struct Visit {
    uint64_t insns;
    uint32_t cycles;
    int32_t split;
    CpuContext cpu;
    uint16_t rounds;
    intptr_t native_depth;  // bytes between the first visit's frame and this one's
};
std::vector<Visit> s_visits;
uint32_t s_visits_wanted;
uintptr_t s_first_frame;
bool s_restarts;  // false: the cycle must not be handed on (the reference)

extern "C" {

void cycle_head(void) {
    if (fresh_stack_entry(at_cycle)) {
        EXPECT_TRUE(s_restarts) << "handed on where no outermost frame is open";
        return;
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (s_visits.empty()) s_first_frame = here;
    const uint16_t rounds =
        static_cast<uint16_t>(g_ram[kRounds & 0xFFFF] << 8 | g_ram[(kRounds + 1) & 0xFFFF]);
    s_visits.push_back({g_native_insn_count, g_audio_cycle_counter, g_split_sp_popped, g_cpu,
                        rounds, static_cast<intptr_t>(s_first_frame - here)});
    if (s_visits.size() == s_visits_wanted) {
        *g_rte_pending_ptr = 1 << 20;  // the run ends: every level returns
        return;
    }
    lea(AbsW(kStackTop), An(7), kStackReset);
    if (jsr_l(0x004004, at_setup)) return;
    return jmp_l(at_game);
}

void cycle_setup(void) {
    moveq(3, Dn(2));
    addq<W>(1, AbsL(kRounds));
    return rts();
}

// Three levels of calls that never return: the last one's end goes back to
// the cycle with a word of its own still pushed.
void cycle_game(void) {
    move<W>(AbsL(kRounds), Dn(0));
    if (jsr_l(0x004200, at_play)) return;
    return rts();
}

void cycle_play(void) {
    movem_to<L>(kD0 | kD2, PreDec(7));
    if (bsr_w(0x004304, at_end)) return;
    movem_from<L>(PostInc(7), kD0 | kD2);
    return rts();
}

void cycle_end(void) {
    add<W>(Dn(2), Dn(0));
    move<W>(Dn(0), PreDec(7));
    return bra_to(at_cycle);
}

}  // extern "C"

class FreshStack : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::SyntheticRom().install();
        tvxq_test::guest_reset();
        table_.add(kCycle, cycle_head).install();
        s_visits.clear();
    }
    void TearDown() override {
        g_recomp_native_frame = nullptr;
        tvxq_test::guest_reset();
    }

    // Runs the cycle until it has begun n times and returns the visits: by
    // address from nothing (the outermost frame the game's own start opens),
    // or under a frame of the caller's (where no restart may happen).
    static std::vector<Visit> run(uint32_t n, bool outermost) {
        tvxq_test::guest_reset();
        table_.install();
        g_cpu.A[7] = kStackTop;
        s_visits.clear();
        s_visits_wanted = n;
        s_restarts = outermost;
        DispatchFrame caller{0, 0, nullptr, nullptr};
        g_recomp_native_frame = outermost ? nullptr : &caller;
        recomp_call_addr(kCycle);
        EXPECT_EQ(g_recomp_native_frame, outermost ? nullptr : &caller);
        EXPECT_EQ(g_recomp_restart_frame, nullptr);
        *g_rte_pending_ptr = 0;
        g_recomp_native_frame = nullptr;
        return s_visits;
    }

    static tvxq_test::GuestTable table_;
};
tvxq_test::GuestTable FreshStack::table_;

// How far the first restart may sit from the first visit: the first visit
// comes through the dispatch lookup, every later one straight from the
// outermost frame, and without inlining (sanitizer builds) the lookup keeps
// a frame of its own. Rounds kept nested grow by far more each.
constexpr intptr_t kEntrySlack = 512;

// Two thousand rounds from the outermost frame: the cycle always begins at
// the same native depth, and each round costs the guest the same.
TEST_F(FreshStack, EveryRoundBeginsAtTheSameNativeDepth) {
    const std::vector<Visit> v = run(2000, true);
    ASSERT_EQ(v.size(), 2000u);
    ASSERT_LE(std::abs(v[1].native_depth), kEntrySlack);
    for (size_t i = 1; i < v.size(); ++i) {
        ASSERT_EQ(v[i].native_depth, v[1].native_depth) << "round " << i;
        ASSERT_EQ(v[i].rounds, static_cast<uint16_t>(i)) << i;
        if (i >= 2) {
            ASSERT_EQ(v[i].cycles - v[i - 1].cycles, v[1].cycles - v[0].cycles) << i;
            ASSERT_EQ(v[i].insns - v[i - 1].insns, v[1].insns - v[0].insns) << i;
        }
    }
}

// The same rounds kept nested (the reference) and released: the guest sees
// the same at every beginning of the cycle, only the native depth differs,
// growing round by round in the reference.
TEST_F(FreshStack, ReleasedLevelsChangeNothingTheGuestSees) {
    constexpr uint32_t kN = 60;
    const std::vector<Visit> kept = run(kN, false);
    const std::vector<Visit> released = run(kN, true);
    ASSERT_EQ(kept.size(), kN);
    ASSERT_EQ(released.size(), kN);
    for (uint32_t i = 0; i < kN; ++i) {
        EXPECT_EQ(released[i].insns, kept[i].insns) << i;
        EXPECT_EQ(released[i].cycles, kept[i].cycles) << i;
        EXPECT_EQ(released[i].split, kept[i].split) << i;
        EXPECT_EQ(std::memcmp(&released[i].cpu, &kept[i].cpu, sizeof(CpuContext)), 0) << i;
        EXPECT_EQ(released[i].rounds, kept[i].rounds) << i;
        if (i >= 1) {
            EXPECT_EQ(released[i].native_depth, released[1].native_depth) << i;
        }
    }
    // The round's end had a word of its own pushed: the stack count the
    // cycle goes on with is that level's.
    EXPECT_EQ(released[5].split, -2);
    EXPECT_LE(std::abs(released[1].native_depth), kEntrySlack);
    EXPECT_GT(kept[kN - 1].native_depth, kept[1].native_depth + 50 * 64)
        << "the reference keeps every round's levels";
}

// Inside an interrupt handler the levels are the handler's own chain over
// the interrupted game's: nothing is handed on.
TEST_F(FreshStack, NothingIsHandedOnInsideAnInterruptHandler) {
    tvxq_test::guest_reset();
    table_.install();
    DispatchFrame root{0, 0, nullptr, nullptr};
    DispatchFrame inner{0, 0, &root, nullptr};
    s_root_frame = &root;
    g_recomp_native_frame = &inner;
    g_native_register_budget.interrupt_service = 1;
    EXPECT_FALSE(recomp_restart_at_root(kCycle, cycle_head));
    g_native_register_budget.interrupt_service = 0;
    EXPECT_EQ(root.pending, 0);
    EXPECT_EQ(*g_rte_pending_ptr, 0);
    // The same chain outside a handler is handed to its outermost frame.
    EXPECT_TRUE(recomp_restart_at_root(kCycle, cycle_head));
    EXPECT_EQ(root.pending, 1);
    EXPECT_EQ(root.target, kCycle);
    EXPECT_EQ(root.routine, cycle_head);
    EXPECT_EQ(g_recomp_restart_frame, &root);
    EXPECT_NE(*g_rte_pending_ptr, 0);
    *g_rte_pending_ptr = 0;
    g_recomp_restart_frame = nullptr;
    // At the outermost frame itself, and in a chain under another root.
    g_recomp_native_frame = &root;
    EXPECT_FALSE(recomp_restart_at_root(kCycle, cycle_head));
    DispatchFrame other{0, 0, nullptr, nullptr};
    DispatchFrame above_other{0, 0, &other, nullptr};
    g_recomp_native_frame = &above_other;
    EXPECT_FALSE(recomp_restart_at_root(kCycle, cycle_head));
    EXPECT_EQ(other.pending, 0);
    s_root_frame = nullptr;
}

}  // namespace
