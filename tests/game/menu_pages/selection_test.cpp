// The selection slot page: the records reset for a fresh pick, the pick run
// once per frame, the chosen entry stored in the team record and battery
// RAM, and the cursor sprite on the entry grid.
#include <cstring>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "tests/game/menu_pages/menus_fixture.h"

namespace game_menus {
namespace {

struct Seen {
    uint32_t at;
    CpuContext cpu;
    uint8_t records[36];  // both selection records at the call
};
std::vector<Seen> s_seen;
uint16_t s_choice = 0x012C;
int s_steps = 0;

void see(uint32_t at) {
    Seen seen{at, g_cpu, {}};
    for (uint32_t k = 0; k < 36; ++k) seen.records[k] = m68k_read8(ram::kFirstSelection + k);
    s_seen.push_back(seen);
}
template <uint32_t At>
void seen_only() {
    see(At);
    recomp_rts();
}
// The inline text call: resumes behind the record that follows it; the
// record's address is kept in A3 of the seen registers.
void inline_text() {
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    see(0x01CCD4);
    s_seen.back().cpu.A[3] = record;
    m68k_write32(g_cpu.A[7], record + m68k_read16(record));
    recomp_rts();
}
// The selection step: picks on its first call, then reports the end.
void selection_step() {
    see(0x0106D8);
    ++s_steps;
    const uint32_t record = g_cpu.A[4] & 0xFFFFFF;
    const bool done = m68k_read8(record + 8) == 2;
    if (!done) {
        m68k_write16(record, s_choice);
        m68k_write8(record + 8, 2);
    }
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | (done ? 0x4 : 0));
    recomp_rts();
}

uint16_t s_index = 1, s_side = 1;
uint8_t s_input = 0;
void set_up() {
    m68k_write16(ram::kMenuSelected, s_index);
    m68k_write16(ram::kMenuPad, 3);
    m68k_write16(ram::kControllerSide3, s_side);
    m68k_write16(ram::kTeamRecordSide1 + 86, 2);
    m68k_write16(ram::kTeamRecordSide2 + 86, 9);
    for (uint32_t k = 0; k < 18; ++k) {
        m68k_write8(ram::kFirstSelection + k, 0x55);
        m68k_write8(ram::kSecondSelection + k, 0x55);
    }
    m68k_write8(ram::kFirstSelection + 9, s_input);
    // Synchronised: every wait of the loop takes one vertical blank.
    m68k_write16(ram::kFrameCounter, 0x0040);
    m68k_write16(ram::kFrameCounterCopy, 0x0040);
}

class SelectionPage : public MenusTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(0, 0x00FFFE00);
        for (uint32_t at : {0x0161D8u, 0x016378u, 0x016390u}) rom_.put16(at, 8);
        rom_.put16(0x0161F0, 40).put16(0x016248, 30);
        install_rom();
        // Battery RAM as the cartridge maps it: one byte at each odd address
        // from $200001 (a reset machine has none, and the slot store would
        // vanish).
        GbusState &bus = g_machine.bus;
        std::memset(bus.sram, 0, sizeof bus.sram);
        bus.sram_present = 1;
        bus.sram_enabled = 1;
        bus.sram_start = 0x200000;
        bus.sram_end = 0x203FFF;
        bus.sram_size = 0x4000;
        add_routine(0x01CAF2, seen_only<0x01CAF2>);
        add_routine(0x01CCBE, seen_only<0x01CCBE>);
        add_routine(0x0105F6, seen_only<0x0105F6>);
        add_routine(0x010CE4, seen_only<0x010CE4>);
        add_routine(0x021784, seen_only<0x021784>);
        add_routine(0x021750, seen_only<0x021750>);
        add_routine(0x0231B8, seen_only<0x0231B8>);
        add_routine(0x01C1C4, seen_only<0x01C1C4>);
        add_routine(0x0106D8, selection_step);
        add_routine(0x01CCD4, inline_text);
        s_seen.clear();
        s_steps = 0;
        s_choice = 0x012C;
        s_index = 1;
        s_side = 1;
        s_input = 0;
    }
    const Seen *first(uint32_t at) const {
        for (const Seen &s : s_seen)
            if (s.at == at) return &s;
        return nullptr;
    }
};

TEST_F(SelectionPage, StoresThePickInTheSlotOfTheIndex) {
    struct Case {
        uint16_t index, side;
        uint16_t choice;
        uint32_t team, number;
    };
    const std::vector<Case> cases = {
        {1, 1, 0x012C, ram::kTeamRecordSide1, 2}, {3, 1, 0x0007, ram::kTeamRecordSide1, 2},
        {4, 2, 0x0011, ram::kTeamRecordSide2, 9}, {6, 2, 0x00FE, ram::kTeamRecordSide2, 9},
        {6, 0, 0x0033, ram::kTeamRecordSide2, 9},
    };
    for (const Case &c : cases) {
        SetUp();
        s_index = c.index;
        s_side = c.side;
        s_choice = c.choice;
        const uint32_t entry = c.index <= 3 ? 0x0161D4 : 0x016238;
        const FrameRun r = run_through_frames(entry, set_up, 20);
        ASSERT_TRUE(r.returned) << c.index;
        const uint32_t slot = c.index - 1u;
        EXPECT_EQ(peek8(c.team + 76 + slot), c.choice & 0xFF) << c.index;
        EXPECT_EQ(m68k_read8(ram::kBatteryTeamFields + 12 * c.number + 2 * slot), c.choice & 0xFF)
            << c.index;
        // The slot name: entry 0-2 of the list, by the index.
        const Seen *name = first(0x01CCBE);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->cpu.D[0] & 0xFFFF, (c.index - 1u) % 3) << c.index;
        EXPECT_EQ(name->cpu.A[1] & 0xFFFFFF, 0x01640Eu);
        // Two steps: the pick, then its end a frame later.
        EXPECT_EQ(s_steps, 2);
        const Seen *step = first(0x0106D8);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->cpu.A[4] & 0xFFFFFF,
                  c.index < 4 ? ram::kFirstSelection : ram::kSecondSelection)
            << c.index;
        EXPECT_EQ(step->cpu.D[0] & 0xFFFF, 3u);
        EXPECT_EQ(step->cpu.D[5] & 0xFFFF, 0u);
        // Back to the list with D0.w = 1 and Z clear.
        EXPECT_EQ(r.cpu.D[0] & 0xFFFF, 1u);
        EXPECT_EQ(r.cpu.SR & 0x04, 0);
        EXPECT_EQ(r.stack_moved, 0u);
    }
}

TEST_F(SelectionPage, NoPickStoresNothing) {
    s_choice = 0xFFFF;
    const FrameRun r = run_through_frames(0x0161D4, set_up, 20);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(peek8(ram::kTeamRecordSide1 + 76), 0);
    EXPECT_EQ(m68k_read8(ram::kBatteryTeamFields + 24), 0);
    EXPECT_EQ(r.cpu.D[0] & 0xFFFF, 1u);
    EXPECT_EQ(r.cpu.SR & 0x04, 0);
}

TEST_F(SelectionPage, RecordsAreResetForAFreshPick) {
    for (const uint8_t input : {uint8_t(0x00), uint8_t(0xFB), uint8_t(0x04), uint8_t(0xFF)}) {
        SetUp();
        s_input = input;
        s_choice = 0xFFFF;
        ASSERT_TRUE(run_through_frames(0x0161D4, set_up, 20).returned);
        const Seen *recount = first(0x0105F6);
        ASSERT_NE(recount, nullptr);
        EXPECT_EQ(peek8(ram::kFirstSelection + 9), input & 0x04);
        EXPECT_EQ(peek32(ram::kFirstSelection + 10), (input & 0x04) ? 0x00CBBAu : 0x00CB8Eu);
        EXPECT_EQ(peek32(ram::kSecondSelection + 10), 0x00CB62u);
        EXPECT_EQ(peek8(ram::kSecondSelection + 9), 0x55);
        for (uint32_t r : {ram::kFirstSelection, ram::kSecondSelection}) {
            EXPECT_EQ(peek16(r + 2), 0);
            EXPECT_EQ(peek16(r + 4), 0);
            EXPECT_EQ(peek16(r + 6), 1);
            EXPECT_EQ(peek16(r + 16), 0xFFFF);
        }
    }
}

// The page from the pick to the return, and the frame loop's order: the
// sprite list with the cursor, the wait, the pad, its auto-repeat, the step.
TEST_F(SelectionPage, RunsItsStepsInOrder) {
    struct Case {
        uint16_t index;
        uint32_t entry;
        std::vector<uint32_t> opening;  // calls, inline texts by their record
    };
    const std::vector<Case> cases = {
        {2, 0x0161D4, {0x0161D8, 0x01CAF2, 0x0161F0, 0x01CCBE}},
        {5, 0x016238, {0x01CAF2, 0x016248, 0x01CCBE}},
    };
    const std::vector<uint32_t> frame = {0x021784, 0x0231B8, 0x021750, 0x01C1C4, 0x0106D8};
    const std::vector<uint32_t> closing = {0x016378, 0x01CAF2, 0x016390};
    for (const Case &c : cases) {
        SetUp();
        s_index = c.index;
        const FrameRun r = run_through_frames(c.entry, set_up, 20);
        ASSERT_TRUE(r.returned) << c.index;
        std::vector<uint32_t> expected = c.opening;
        expected.insert(expected.end(), {0x0105F6, 0x010CE4});
        for (int pass = 0; pass < 2; ++pass)
            expected.insert(expected.end(), frame.begin(), frame.end());
        expected.insert(expected.end(), closing.begin(), closing.end());
        std::vector<uint32_t> got;
        for (const Seen &seen : s_seen)
            got.push_back(seen.at == 0x01CCD4 ? seen.cpu.A[3] & 0xFFFFFF : seen.at);
        EXPECT_EQ(got, expected) << c.index;
        // One pass a frame: the pick, then its end a frame later.
        EXPECT_EQ(r.frame_counter, 0x0042) << c.index;
        // Both fills are 23 rows of 40 blank cells.
        for (const Seen &seen : s_seen) {
            if (seen.at != 0x01CAF2) continue;
            EXPECT_EQ(seen.cpu.D[0], 40u);
            EXPECT_EQ(seen.cpu.D[1], 23u);
            EXPECT_EQ(seen.cpu.D[2] & 0xFFFF, 0x07FFu);
        }
        EXPECT_EQ(pads_read(), (std::vector<uint16_t>{3, 3})) << c.index;
    }
}

// When the lists are recounted both records are as for a fresh pick.
TEST_F(SelectionPage, RecountSeesFreshRecords) {
    const FrameRun r = run_through_frames(0x0161D4, set_up, 20);
    ASSERT_TRUE(r.returned);
    const Seen *recount = first(0x0105F6);
    ASSERT_NE(recount, nullptr);
    auto word = [&](uint32_t k) {
        return static_cast<uint16_t>(recount->records[k] << 8 | recount->records[k + 1]);
    };
    for (uint32_t rec : {0u, 18u}) {
        EXPECT_EQ(word(rec + 0), 0xFFFF) << rec;
        EXPECT_EQ(word(rec + 2), 0) << rec;
        EXPECT_EQ(word(rec + 4), 0) << rec;
        EXPECT_EQ(word(rec + 6), 1) << rec;
        EXPECT_EQ(recount->records[rec + 8], 0) << rec;
        EXPECT_EQ(word(rec + 16), 0xFFFF) << rec;
        // The count word is the recount's to set.
        EXPECT_EQ(word(rec + 14), 0x5555) << rec;
    }
    EXPECT_EQ(word(10) << 16 | word(12), 0x00CB8E);
    EXPECT_EQ(word(28) << 16 | word(30), 0x00CB62);
}

// The page clear, as the team slot page calls it: D0-D2 left as the fill
// took them, every other register kept.
TEST_F(SelectionPage, PageClearLeavesTheFillsRegisters) {
    const GuestCallResult r = GuestCall()
                                  .d(0, 0x11111111)
                                  .d(1, 0x22222222)
                                  .d(2, 0x33333333)
                                  .d(3, 0x44444444)
                                  .a(2, 0x00FFE6D6)
                                  .run(0x016374);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[0], 40u);
    EXPECT_EQ(r.after.cpu.D[1], 23u);
    EXPECT_EQ(r.after.cpu.D[2], 0x333307FFu);
    EXPECT_TRUE(changes_besides_stack(r, 0x7).empty()) << changes_besides_stack(r, 0x7).text();
    std::vector<uint32_t> got;
    for (const Seen &seen : s_seen)
        got.push_back(seen.at == 0x01CCD4 ? seen.cpu.A[3] & 0xFFFFFF : seen.at);
    EXPECT_EQ(got, (std::vector<uint32_t>{0x016378, 0x01CAF2, 0x016390}));
}

// Cursor positions and frames from chosen record words.
TEST_F(SelectionPage, CursorSpriteOnTheGrid) {
    struct Case {
        uint16_t index, cursor, window, layout;
        uint8_t flags;
        uint16_t counter;
        uint16_t x, y, frame;
    };
    const std::vector<Case> cases = {
        {1, 5, 0, 1, 0, 0, 223, 256, 1},   {1, 5, 2, 1, 0, 3, 223, 176, 1},
        {2, 0, 0, 1, 0, 4, 161, 216, 2},   {3, 3, 0, 1, 0, 15, 347, 216, 4},
        {3, 0, 0, 1, 0, 16, 161, 216, 1},  {1, 0, 0, 0, 0, 7, 161, 216, 6},
        {4, 5, 0, 0, 1, 12, 262, 198, 12}, {6, 9, 1, 1, 1, 0, 262, 198, 9},
    };
    for (const Case &c : cases) {
        SetUp();
        const uint32_t rec = c.index < 4 ? ram::kFirstSelection : ram::kSecondSelection;
        const GuestCallResult r = GuestCall()
                                      .ram16(ram::kMenuSelected, c.index)
                                      .ram16(rec + 2, c.cursor)
                                      .ram16(rec + 4, c.window)
                                      .ram16(rec + 6, c.layout)
                                      .ram8(rec + 9, c.flags)
                                      .ram16(ram::kFrameCounter, c.counter)
                                      .ram16(ram::kSelectionSpriteBase, 0x0321)
                                      .run(0x01639A);
        ASSERT_TRUE(r.returned_to_slot());
        const Seen *sprite = first(0x0231B8);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->cpu.D[0] & 0xFFFF, c.x) << c.cursor << " " << c.counter;
        EXPECT_EQ(sprite->cpu.D[1] & 0xFFFF, c.y) << c.cursor << " " << c.counter;
        EXPECT_EQ(sprite->cpu.D[2] & 0xFFFF, c.frame) << c.cursor << " " << c.counter;
        EXPECT_EQ(sprite->cpu.D[4] & 0xFFFF, 0x0321u);
        EXPECT_EQ(sprite->cpu.A[0] & 0xFFFFFF, 0x1A9DBAu);
    }
}

}  // namespace
}  // namespace game_menus
