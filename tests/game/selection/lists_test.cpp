// The two entry lookups, the recount of both selection lists and the fill
// of the entry weights.
#include <string>
#include <utility>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// Entry e's data at $040000 + $100 x e (odd for the entries of 3 mod 4).
uint32_t table_long(uint32_t e) { return 0x040000 + 0x100 * e + (e % 4 == 3 ? 1 : 0); }
// What a lookup should store for entry e: the table's long, rounded up to an even address. Entry 3
// has $040301 in the table and gives $040302; entry 4 has $040400 and keeps it.
uint32_t data_of(uint32_t e) { return 0x040000 + 0x100 * e + (e % 4 == 3 ? 2 : 0); }

// Fills all 238 longs of the entry table, so 0 to 237 are the valid entries, and gives each its
// own address so that a wrong index shows in the stored data pointer.
class Lookup : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(rom::kEntryTable + 4 * e, table_long(e));
        install_rom();
    }
};

// The entry word is tested by its sign: $FFFF and $8000 both mean that no entry is held, and the
// saved one is taken and written back. Entry 0 counts as held, so the saved 5 in the first row is
// ignored.
TEST_F(Lookup, FirstSideTakesItsEntryOrItsSavedOne) {
    struct Row {
        uint16_t entry, saved;
        uint16_t after;
    } rows[] = {{0, 5, 0},        {3, 9, 3},      {237, 0, 237},
                {0xFFFF, 12, 12}, {0xFFFF, 7, 7}, {0x8000, 1, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "entry " << row.entry << " saved " << row.saved);
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xD0D0D0D0)
                                      .d(1, 0xD1D1D1D1)
                                      .ram16(ram::kFirstSelection, row.entry)
                                      .ram16(ram::kFirstSavedEntry, row.saved)
                                      .run(0x010448, func_010448);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kFirstSelection), row.after);
        EXPECT_EQ(peek32(ram::kFirstEntryData), data_of(row.after));
        // D0 is left with the table offset in its low word, 948 for entry 237, and its high word
        // is untouched. D1 comes back whole.
        EXPECT_EQ(r.after.cpu.D[0], 0xD0D00000u | (4u * row.after));
        EXPECT_EQ(r.after.cpu.D[1], 0xD1D1D1D1u);
        EXPECT_EQ(r.after.cpu.A[0], rom::kEntryTable);
        // The first side's lookup must not write the other side's data pointer.
        EXPECT_EQ(peek32(ram::kSecondEntryData), 0u);
    }
}

// Both lookups add 1 to an odd long and leave an even one alone, which the neighbouring values
// $12345 and $12344 tell apart. Both sides are run because each has its own routine.
TEST_F(Lookup, OddTableLongsRoundUp) {
    rom_.put32(rom::kEntryTable + 4 * 10, 0x00012345);
    rom_.put32(rom::kEntryTable + 4 * 11, 0x00012344);
    install_rom();
    for (auto [entry, data] : {std::pair{10, 0x00012346u}, std::pair{11, 0x00012344u}}) {
        GuestCall()
            .ram16(ram::kFirstSelection, static_cast<uint16_t>(entry))
            .run(0x010448, func_010448);
        EXPECT_EQ(peek32(ram::kFirstEntryData), data) << entry;
        GuestCall()
            .ram16(ram::kSecondSelection, static_cast<uint16_t>(entry))
            .run(0x010478, func_010478);
        EXPECT_EQ(peek32(ram::kSecondEntryData), data) << entry;
    }
}

// The other side without an entry: its saved one, or 115 against a first
// entry of 166 or more.
TEST_F(Lookup, OtherSideFallback) {
    // 115 is taken when four things hold together: the second side has no entry, the first entry
    // is at least 166, byte 2 of the first entry's data is not $FF, and bit 4 of the chosen team's
    // flags is clear. The rows break these one at a time; each failure leads to the saved entry,
    // or to the held one.
    struct Row {
        const char *name;
        uint16_t second, saved, first;
        // Byte 2 of the first entry's data. $FF switches the rule off, while $7F does not.
        uint8_t data_byte2;
        bool possession_bit;  // bit 1 of $FFDC58: team flags at $FFE73C, else $FFE7A4
        // One of these two bytes is looked at: flags1 with the possession bit set, flags2 without
        // it. $EF in flags1 has every bit but 4 set and still lets the rule through.
        uint8_t flags1, flags2;
        // The entry expected in the record afterwards. In the last row it is 115 although the
        // saved entry is $FFFF, so the rule does not depend on a usable saved entry.
        uint16_t after;
    } rows[] = {
        {"rule", 0xFFFF, 20, 166, 0, false, 0, 0, 115},
        {"rule, high entry", 0xFFFF, 20, 237, 0x7F, true, 0, 0, 115},
        {"first entry 165", 0xFFFF, 20, 165, 0, false, 0, 0, 20},
        {"data byte 2 $FF", 0xFFFF, 20, 200, 0xFF, false, 0, 0, 20},
        {"second team flag bit 4", 0xFFFF, 20, 200, 0, false, 0, 0x10, 20},
        {"other team's flag ignored", 0xFFFF, 20, 200, 0, false, 0x10, 0, 115},
        {"first team flag bit 4", 0xFFFF, 20, 200, 0, true, 0x10, 0, 20},
        {"other bits ignored", 0xFFFF, 20, 200, 0, true, 0xEF, 0x10, 115},
        {"entry held", 30, 20, 200, 0, false, 0, 0, 30},
        {"saved without entry, rule", 0xFFFF, 0xFFFF, 170, 0, false, 0, 0, 115},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t first_data = data_of(row.first);
        // The rule reads this byte through the first side's data pointer, so the run has to be
        // given the same address in kFirstEntryData.
        rom_.put8(first_data + 2, row.data_byte2);
        install_rom();
        const GuestCallResult r = GuestCall()
                                      .d(1, 0x11112222)
                                      .ram16(ram::kFirstSelection, row.first)
                                      .ram16(ram::kSecondSelection, row.second)
                                      .ram16(ram::kSecondSavedEntry, row.saved)
                                      .ram32(ram::kFirstEntryData, first_data)
                                      .ram8(ram::kGameState, row.possession_bit ? 0x02 : 0x00)
                                      .ram8(ram::kTeamFlags1, row.flags1)
                                      .ram8(ram::kTeamFlags2, row.flags2)
                                      .run(0x010478, func_010478);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kSecondSelection), row.after);
        EXPECT_EQ(peek32(ram::kSecondEntryData), data_of(row.after));
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 4u * row.after);
        EXPECT_EQ(r.after.cpu.D[1], 0x11112222u);
        EXPECT_EQ(r.after.cpu.A[0], rom::kEntryTable);
        // The first side's pointer is an input here and must come back as it was.
        EXPECT_EQ(peek32(ram::kFirstEntryData), first_data);
        rom_.put8(first_data + 2, 0);
    }
}

// Entries past the table, or no entry anywhere, are refused: entry 0 is
// looked up and written into the record.
TEST_F(Lookup, RefusedEntriesEndTheLookup) {
    // 238 is the first number past the table and $7FFF the largest positive one. The other rows
    // hold no entry and fail on the saved one: no entry again, 240 past the end, and $8001, which
    // is negative.
    struct Row {
        uint16_t entry, saved;
    } rows[] = {{238, 0}, {0x7FFF, 0}, {0xFFFF, 0xFFFF}, {0xFFFF, 240}, {0xFFFF, 0x8001}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "entry " << row.entry << " saved " << row.saved);
        // The refusal still finishes like a normal lookup: the routine returns, entry 0 and its
        // data pointer are stored, and D0 holds offset 0. Code that reads the record later
        // therefore finds a valid entry.
        GuestCallResult r = GuestCall()
                                .ram16(ram::kFirstSelection, row.entry)
                                .ram16(ram::kFirstSavedEntry, row.saved)
                                .run(0x010448, func_010448);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kFirstSelection), 0u);
        EXPECT_EQ(peek32(ram::kFirstEntryData), data_of(0));
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0u);
        // The other side, with the rule out of play (first side has no entry).
        r = GuestCall()
                .ram16(ram::kFirstSelection, 0xFFFF)
                .ram16(ram::kSecondSelection, row.entry)
                .ram16(ram::kSecondSavedEntry, row.saved)
                .run(0x010478, func_010478);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kSecondSelection), 0u);
        EXPECT_EQ(peek32(ram::kSecondEntryData), data_of(0));
        EXPECT_EQ(r.after.cpu.A[0], rom::kEntryTable);
    }
}

// Fixture for the recount. Each selection record holds the address of its list at offset 10 and
// the number of items at offset 14.
class Recount : public SelectTest {
protected:
    // A list of n items (none equal to the end mark) at address a.
    void list(uint32_t a, int n) {
        // Items are longs and the end is a long of all ones, so a list of n items takes 4 x n + 4
        // bytes. The items run from $1000 upwards and cannot be mistaken for the mark.
        for (int i = 0; i < n; ++i) rom_.put32(a + 4 * i, 0x1000 + i);
        rom_.put32(a + 4 * n, 0xFFFFFFFF);
    }
};

// The mark is not counted, so an empty list gives 0. The two lists have different lengths in some
// rows, which would show a count written to the wrong record.
TEST_F(Recount, BothListsAreCountedUpToTheirEndMarks) {
    struct Row {
        int first, second;
    } rows[] = {{0, 0}, {1, 0}, {0, 7}, {11, 3}, {40, 40}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.first << " and " << row.second);
        rom_ = tvxq_test::SyntheticRom();
        list(0x00CB8E, row.first);
        list(0x020000, row.second);
        install_rom();
        const GuestCallResult r = GuestCall()
                                      .a(0, 0xA0A0A0A0)
                                      .a(1, 0x00A1A1A1)
                                      .ram16(ram::kFirstSelection + 14, 0x5555)
                                      .ram16(ram::kSecondSelection + 14, 0x5555)
                                      .ram32(ram::kFirstSelection + 10, 0x00CB8E)
                                      .ram32(ram::kSecondSelection + 10, 0x020000)
                                      .run(0x0105F6, func_0105F6);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kFirstSelection + 14), row.first);
        EXPECT_EQ(peek16(ram::kSecondSelection + 14), row.second);
        // The routine for both lists restores A0 and A1, unlike the one for a single list, which
        // moves A1.
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        EXPECT_EQ(r.after.cpu.A[1], 0x00A1A1A1u);
        // Nothing else changes in work RAM: the two count words, a line a byte.
        size_t ram_lines = 0;
        // Keeps the lines that begin with "RAM ". The counts started as $5555 and end at 40 or
        // less, so both bytes of each word change and every row gives exactly four lines.
        for (const std::string &line : r.changes().lines) ram_lines += line.rfind("RAM ", 0) == 0;
        EXPECT_EQ(ram_lines, 4u) << r.changes().text();
    }
}

// A1 has stepped over the mark as well: five items and the mark are 6 x 4 = 24 bytes. A0 still
// points at the record.
TEST_F(Recount, OneListLeavesA1BehindTheMark) {
    list(0x030000, 5);
    install_rom();
    const GuestCallResult r = GuestCall()
                                  .a(0, ram::kSecondSelection)
                                  .ram32(ram::kSecondSelection + 10, 0x030000)
                                  .run(0x010610, func_010610);
    EXPECT_EQ(peek16(ram::kSecondSelection + 14), 5u);
    EXPECT_EQ(r.after.cpu.A[1], 0x030000u + 24);
    EXPECT_EQ(r.after.cpu.A[0], ram::kSecondSelection);
}

// The fill covers 476 bytes, from offset 0 to 475 of the table, and must stop exactly there.
TEST_F(SelectTest, EveryWeightStartsAtFour) {
    GuestCall call;
    // The area around the table is set to $77 too, so that a write before its start or behind its
    // end can be seen.
    for (uint32_t a = ram::kSecondSelectionMark; a < ram::kWeightTable + 20; ++a)
        call.ram8(a, 0x77);
    const GuestCallResult r = call.run(0x010A82, func_010A82);
    EXPECT_EQ(peek8(ram::kEntryWeightTable - 1), 0x77);
    for (uint32_t a = ram::kEntryWeightTable; a <= ram::kEntryWeightTable + 475; ++a)
        ASSERT_EQ(peek8(a), 4) << std::hex << a;
    EXPECT_EQ(peek8(ram::kWeightTable), 0x77);
    // The loop counter has run down past zero to -1 in its low word, as a 68000 DBRA loop leaves
    // it.
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, 0xFFDE9Cu);
}

}  // namespace
}  // namespace game_select
