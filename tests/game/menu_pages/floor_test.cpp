// The stretches of the set-up menu's and the menu pages' regions that have no
// routine of their own: code reached only behind inline data, through a
// cartridge row list or from code that has none itself. The game library's
// routine table has no row inside any of them, and a transfer into one runs
// the cartridge's bytes there in the interpreter floor, which returns to the
// native code that asked for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine_links.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

constexpr uint32_t kMark = 0xFFF000;  // what the cartridge code in the stretches writes
constexpr uint32_t kMarkA2 = 0xFFF002;

uint64_t s_floor_runs = 0;
void count_units(int unit, uint64_t n) {
    if (unit == kUnitFloorRuns) s_floor_runs += n;
}

using tvxq_test::peek16;

void install(const tvxq_test::SyntheticRom &rom) {
    rom.install();
    tvxq77_install_game();
    tvxq_test::guest_reset(s_dispatch_table, s_dispatch_table_rows);
    g_machine_links.gunit_add = count_units;
    s_floor_runs = 0;
}

// The first routine of the game library's table at or after address.
uint32_t routine_at_or_after(uint32_t address) {
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        if (s_dispatch_table[i].address >= address) return s_dispatch_table[i].address;
    return 0xFFFFFFFF;
}

struct Stretch {
    const char *what;
    uint32_t first, last;           // no routine starts in [first, last]
    std::vector<uint32_t> entries;  // addresses a transfer may reach, cartridge code there
};
const std::vector<Stretch> kStretches = {
    {"the time-out page behind its last record", 0x015CBC, 0x015CD7, {0x015CBC}},
    {"the code between the time-out page and the team slot page",
     0x015CD8,
     0x015E7D,
     {0x015CD8, 0x015D22, 0x015E76}},
    {"the code behind the season notices", 0x014C2E, 0x014D23, {}},
    {"the code behind the second team strip's tile block", 0x016A54, 0x016A5F, {0x016A54}},
    {"the code behind the first team strip's tile block", 0x016ACE, 0x016B9F, {0x016ACE, 0x016B98}},
    {"the comparison table's rows and value routines", 0x016BD4, 0x016FDF, {0x016D80}},
    {"the part in front of the position mark", 0x016BD4, 0x016FDF, {0x016FD0}},
};

TEST(MenusFloor, NoRoutineStartsInsideAStretch) {
    for (const Stretch &s : kStretches) {
        const uint32_t next = routine_at_or_after(s.first);
        EXPECT_GT(next, s.last) << s.what << ": a routine at $" << std::hex << next;
    }
    // The routines the stretches lie behind or between are there.
    for (uint32_t a : {0x015C9Eu, 0x015E7Eu, 0x014C10u, 0x014D24u, 0x0169E2u, 0x016A60u, 0x016BA0u,
                       0x016BD2u, 0x016FE0u})
        EXPECT_EQ(routine_at_or_after(a), a) << std::hex << a;
}

// Every entry of every stretch, reached by a transfer, runs its bytes in the
// floor once and returns to the caller.
TEST(MenusFloor, TransfersIntoAStretchRunInTheFloor) {
    for (const Stretch &s : kStretches) {
        for (uint32_t entry : s.entries) {
            SCOPED_TRACE(testing::Message() << s.what << " at $" << std::hex << entry);
            tvxq_test::SyntheticRom rom;
            tvxq_test::Asm68k(entry, R"(
                    MOVEM.L D0-D1/A1,-(A7)
                    MOVE.W  #tag,$F000.w
                    MOVEM.L (A7)+,D0-D1/A1
                    RTS
            )",
                              {{"tag", entry & 0xFFFF}})
                .put(rom);
            install(rom);
            const tvxq_test::GuestCallResult r =
                tvxq_test::GuestCall().d(0, 0xD0D0D0D0).a(1, 0x00A1A1A1).run(entry);
            EXPECT_TRUE(r.returned_to_slot());
            EXPECT_EQ(peek16(kMark), entry & 0xFFFF);
            EXPECT_EQ(s_floor_runs, 1u);
            EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
            EXPECT_EQ(r.after.cpu.A[1], 0x00A1A1A1u);
        }
    }
}

// The comparison table is native; the value routine its row names is the
// cartridge's and runs in the floor, once for each team.
TEST(MenusFloor, TheComparisonTablesValueRoutinesRunInTheFloor) {
    tvxq_test::SyntheticRom rom;
    rom.put_bytes(0x016CF0, {0x00, 0x04, 'L', '1'})
        .put32(0x016CF4, 0x016D80)
        .put16(0x016CF8, 0x8000);
    tvxq_test::Asm68k(0x016D80, R"(
            ADDQ.W  #1,$F000.w
            MOVE.W  A2,$F002.w
            MOVE.W  #2,(A3)
            RTS
    )")
        .put(rom);
    install(rom);
    const tvxq_test::GuestCallResult r = tvxq_test::GuestCall().run(0x016BA0, func_016BA0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(peek16(kMark), 2) << "one value for each team";
    EXPECT_EQ(peek16(kMarkA2), 0xE73E) << "the second team's last";
    EXPECT_EQ(s_floor_runs, 2u);
}

}  // namespace
