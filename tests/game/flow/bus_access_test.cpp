// Bus accesses of the main-flow routines: every memory operand of an
// instruction is read once, as the 68000 reads it, and CLR reads its operand
// before it writes the zero. The bus watchdog and the chunk budget count
// these accesses, so a read too many or too few moves game time. Probes at
// the routines' callees note the access count; stand-ins make no accesses of
// their own, and each call site adds two (the return address pushed and read
// back).
#include <cstddef>
#include <vector>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state_vars.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

struct Probe {
    uint32_t at;
    int32_t accesses;
    uint32_t cycles = g_audio_cycle_counter;
    uint64_t instructions = g_native_insn_count;
};
std::vector<Probe> s_probes;
struct Stopped {};

template <uint32_t A>
void probe() {
    s_probes.push_back({A, s_watchdog_counter});
    recomp_rts();
}
template <uint32_t A>
void probe_stop() {
    s_probes.push_back({A, s_watchdog_counter});
    throw Stopped{};
}
// The season-round lookup for rounds 0-17: 14 fixtures, four address units
// apart, from the round's first score byte.
void locate_round() {
    s_probes.push_back({0x0115B8, s_watchdog_counter});
    const uint16_t round = static_cast<uint16_t>(g_cpu.D[0]);
    g_cpu.A[1] = 0x20000B + 56u * round;
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | 14;
    recomp_rts();
}
// The text interpreter over the test list's 4-byte records: A1 runs on.
void print_four() {
    g_cpu.A[1] += 4;
    recomp_rts();
}
// The inline-text call: returns behind its block (the list pass's texts at
// $00F3D0 take 12 bytes, the others 4) without counting.
void skip_inline_uncounted() {
    const int32_t w = s_watchdog_counter;
    const uint32_t ret = m68k_read32(g_cpu.A[7]);
    m68k_write32(g_cpu.A[7], ret + ((ret & 0xFFFFFF) == 0x00F3D0 ? 12 : 4));
    s_watchdog_counter = w;
    recomp_rts();
}
void plain_rts() { recomp_rts(); }
// The PSG set-up: its second call, first thing of the restart sequence,
// ends a run of the reset routine.
int s_psg_setups;
void psg_setup() {
    if (++s_psg_setups == 2) throw Stopped{};
    recomp_rts();
}
void recording_present() {
    s_probes.push_back({0x01760C, s_watchdog_counter});
    throw Stopped{};
}

// Runs s_unit and counts the accesses of its own instructions and calls.
RecompRoutine s_unit;
int32_t s_measured;
void measured() {
    const int32_t w = s_watchdog_counter;
    s_unit();
    s_measured = s_watchdog_counter - w;
}

uint8_t &battery(uint32_t a) { return g_machine.bus.sram[(a - 0x200000) & 0x3FFF]; }

class FlowBusAccessTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        s_probes.clear();
        for (uint32_t a : {0x024014u, 0x0115B8u, 0x0216B6u, 0x01480Eu, 0x01CCD4u, 0x00F3DCu,
                           0x00F424u, 0x010A82u, 0x023484u, 0x01BF9Au, 0x01760Cu, 0x01C154u})
            table.remove(a);
        s_psg_setups = 0;
        table.add(0x024014, probe<0x024014>).add(0x0115B8, locate_round).add(0x0216B6, psg_setup);
        table.add(0x01480E, print_four).add(0x01CCD4, skip_inline_uncounted);
        table.add(0x00F3DC, plain_rts).add(0x00F424, plain_rts);
        table.add(0x023484, plain_rts).add(0x010A82, probe<0x010A82>);
        table.add(0x01C154, plain_rts).add(0x01BF9A, probe<0x01BF9A>);
        table.add(0x01760C, recording_present);
        install();
    }
    // The accesses from the nth probe at a to the mth probe at b.
    static int32_t between(uint32_t a, size_t n, uint32_t b, size_t m) {
        const Probe *from = nullptr, *to = nullptr;
        for (const Probe &p : s_probes) {
            if (p.at == a && n-- == 0) from = &p;
            if (p.at == b && m-- == 0) to = &p;
        }
        EXPECT_TRUE(from && to) << "probes not reached";
        return from && to ? to->accesses - from->accesses : -1;
    }
    void run_stopping(const GuestCall &c, uint32_t address, RecompRoutine unit) {
        try {
            call(c, address, unit);
        } catch (const Stopped &) {
            g_recomp_native_frame = nullptr;
        }
    }
    // A list of five items in work RAM: three lead records and the items,
    // each record 4 bytes, each item followed by its handler long.
    void put_list(uint16_t selected, uint16_t top, uint16_t rows) {
        uint32_t at = 0xFF9000;
        for (int i = 0; i < 3; ++i, at += 4) w16(at, 4);
        for (int i = 0; i < 5; ++i, at += 8) {
            w16(at, 4);
            w32(at + 4, 0x001100);
        }
        w16(at, 0x8000);
        w32(ram::kMenuBody, 0xFF9000);
        w16(ram::kMenuSelected, selected);
        w16(ram::kMenuTop, top);
        w16(ram::kMenuHidden, 0);
        w16(ram::kMenuWidth, 10);
        w16(ram::kMenuRows, rows);
    }
};

// From the start-up screens' return to the first round lookup of a restore:
// the slot read back (1), MOVEP.L (4), the bracket copy (22 reads and 22
// writes), CLR.W $EB9A (2), three CLR.L and a CLR.W of the status bytes (8),
// MOVE.W $EB9A.w,D0 (1) and the lookup's return address (1). One round scan
// pass from one lookup to the next: the slot read back (1), 14 fixture reads,
// ADDQ.W on the round (2), CMPI.W on it (1), MOVE.W (1) and the next push (1).
TEST_F(FlowBusAccessTest, SeasonRestoreReadsEachOperandOnce) {
    SetUp();
    for (auto &b : g_machine.bus.sram) b = 0xFF;
    battery(0x200001) = 0x00;
    battery(0x200003) = 0x0E;
    battery(0x200005) = 0x33;
    battery(0x200007) = 0xA6;
    for (uint32_t f = 0; f < 14; ++f) battery(0x20000B + 4 * f) = 3;  // round 0 played
    m68k_write8(0xA10009, 0x40);                                      // warm start
    run_stopping(GuestCall(), 0x000200, func_000200);
    EXPECT_EQ(between(0x024014, 0, 0x0115B8, 0), 61);
    EXPECT_EQ(between(0x0115B8, 0, 0x0115B8, 1), 20);
    EXPECT_EQ(r16(ram::kCurrentRound), 1);
}

// Game set-up from the team-record fill's return to the round lookup: the
// slot read back (1), CLR.W $E6D2 (2), TST.W $E8C8 (1), CMPI.W #22,$EB9A (1),
// MOVE.W $EB9A.w,D0 (1) and the lookup's return address (1).
TEST_F(FlowBusAccessTest, GameSetUpReadsTheRoundAgainForTheLookup) {
    SetUp();
    table.remove(0x0115B8).add(0x0115B8, probe_stop<0x0115B8>);
    install();
    w16(ram::kSetupMode, 1);
    w16(ram::kCurrentRound, 3);
    run_stopping(GuestCall(), 0x00EB42, func_00EB42);
    EXPECT_EQ(between(0x010A82, 0, 0x0115B8, 0), 7);
}

// The pause screen's side test reads the side word for TST.W (A0) and again
// for CMPI.W #1,(A0) when it is not 0.
TEST_F(FlowBusAccessTest, PauseSideTestReadsTheSideWordForEachInstruction) {
    struct Case {
        uint16_t side;
        int32_t extra;
    };
    int32_t base = 0;
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}}) {
        SetUp();
        w8(ram::kGameState, 0x04);  // between plays: the side test runs
        w16(ram::kMenuPad, 1);
        w16(ram::kControllerSide1, c.side);
        run_stopping(GuestCall(), 0x00EF46, func_00EF46);
        const int32_t n = between(0x01BF9A, 0, 0x01760C, 0);
        if (c.side == 0) base = n;
        EXPECT_EQ(n - base, c.extra) << "side word " << c.side;
    }
}

// The side test's work over the same screen during a play, where bit 11 is
// already set and the test is skipped: MOVE.W of the menu pad, ADD.W, LEA
// and ADDA.W for the side word's address (12 + 4 + 8 + 8), MOVE.B of the
// state (12), TST.W of the side word and its BEQ (8 + 10) and, for side 0,
// ORI.W for bits 11 and 12 (8); a play instead charges the ORI.W of bits 4,
// 11 and 12 (8).
TEST_F(FlowBusAccessTest, PauseSideTestChargesItsInstructions) {
    struct Run {
        uint32_t cycles;
        uint64_t instructions;
    };
    auto run = [&](uint8_t state) {
        SetUp();
        w8(ram::kGameState, state);
        w16(ram::kMenuPad, 1);
        w16(ram::kControllerSide1, 0);
        run_stopping(GuestCall(), 0x00EF46, func_00EF46);
        const Probe *from = nullptr, *to = nullptr;
        for (const Probe &p : s_probes) (p.at == 0x01BF9A ? from : to) = &p;
        EXPECT_TRUE(from && to);
        return from && to ? Run{to->cycles - from->cycles, to->instructions - from->instructions}
                          : Run{0, 0};
    };
    const Run between = run(0x04), play = run(0x00);
    EXPECT_EQ(between.cycles - play.cycles, 62u);
    EXPECT_EQ(between.instructions - play.instructions, 7u);
}

// The list pass: TST.W and MOVE.W of the selection (2), the lookup's call
// (2 + its own: MOVEM 2, body 1, three records 3, mask 1, two per item
// passed over, MOVEM 2), MOVE.W of the selection (1), each CMP.W of the top
// index (1 each), SUB.W of the rows (1), a write of the top when it moves
// (1), the lead strings (body 1, two calls 4) and the inline text (2).
TEST_F(FlowBusAccessTest, ListPassReadsTheTopIndexOncePerCompare) {
    struct Case {
        uint16_t selected, top, rows;
        int32_t accesses;
        uint16_t top_after;
    };
    const Case kCases[] = {
        {1, 0, 3, 26, 0},  // nothing scrolls
        {4, 0, 3, 33, 2},  // scrolls down: 4 - 3 + 1
        {0, 2, 3, 25, 0},  // scrolls up to the selection
    };
    for (const Case &c : kCases) {
        SetUp();
        put_list(c.selected, c.top, c.rows);
        s_unit = func_00F380;
        call(GuestCall(), 0x00F380, measured);
        EXPECT_EQ(s_measured, c.accesses) << c.selected << " " << c.top;
        EXPECT_EQ(r16(ram::kMenuTop), c.top_after);
    }
}

// A row of the list pass: the lead strings (5), ADD.W and ADDQ.W on the text
// cursor (4), CMP.W of the selection (1), the mark's call on the selected row
// (2), MOVE.W of the width (1).
TEST_F(FlowBusAccessTest, ListRowReadsTheSelectionOnce) {
    struct Case {
        uint16_t row_position;
        int32_t accesses;
    };
    for (const Case &c : {Case{1, 13}, Case{2, 11}}) {
        SetUp();
        put_list(1, 0, 3);
        s_unit = func_00F3F4;
        call(GuestCall().d(1, 2).d(3, c.row_position), 0x00F3F4, measured);
        EXPECT_EQ(s_measured, c.accesses) << c.row_position;
    }
}

}  // namespace
}  // namespace flow_test
