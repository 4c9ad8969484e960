// Choosing the entries: the handler of one selection_record (cursor moves,
// the window, the items above the list, choosing presses, the side without
// a pad) and the two sides' steps of the selection loop.
#include <deque>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// The high byte is the sign extension of a short absolute address. print_list masks A4 to 24 bits,
// so its log compares directly with the ram:: addresses.
constexpr uint32_t kFirstA4 = (0xFF000000u | ram::kFirstSelection);  // as lea $DC8E.w leaves it
constexpr uint32_t kSecondA4 = (0xFF000000u | ram::kSecondSelection);
// Stands for "nothing" in two fields: no entry chosen and no item marked.
constexpr uint16_t kNone = 0xFFFF;
// The short last row gives the tests its edges: down from item 6 would reach 10, which is no
// longer below the count, and right from item 9 would reach 10 as well.
constexpr uint16_t kSubItems = 10;  // three rows: 0-3, 4-7, 8-9

// Press bits.
constexpr uint16_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08;
// These bits are tested in combination too, such as kC | kA, because one handler call takes a
// whole frame's presses and the order in which it serves them shows in the results.
constexpr uint16_t kB = 0x10, kC = 0x20, kA = 0x40;

// Item i of a top list leads to its own sub-list; its entries are
// told apart by the list's set and the item.
uint32_t sub_list(uint32_t top, uint32_t i) {
    // Top lists lie 44 bytes apart, so the division numbers the set. A list 44 bytes behind
    // kSecondTopList is set 1, and its item 3 leads to 0x030000 + 0x1000 + 0x300 = 0x031300.
    return 0x030000 + (top - rom::kSecondTopList) / 44 * 0x1000 + 0x100 * i;
}
uint8_t entry_of(uint32_t top, uint32_t i, uint32_t k) {
    // Sets are 60 apart, while item and place together add at most 10 * 4 + 11 = 51, so
    // neighbouring sets don't mix. Set 1, item 3, place 2 gives 60 + 30 + 2 = 92.
    return static_cast<uint8_t>(((top - rom::kSecondTopList) / 44) * 60 + 10 * i + k);
}

// Host-side copy of one 18-byte selection record. Its defaults describe the first side at its top
// list: five items, the cursor on item 0, nothing marked or chosen. Tests change only the fields
// they are about.
struct Record {
    // The cursor is an item index in rows of four, so item 6 is row 1, column 2. The window is the
    // first row shown, and two rows are visible. A nonzero layout, 1 in these tests, selects
    // one-press choosing.
    uint16_t entry = kNone, cursor = 0, window = 0, layout = 0;
    // State 0 is the top list, 1 a sub-list, 2 chosen. In the flags, bits 0, 1 and 3 put the
    // cursor on the list-set, repeat or back item, bit 2 tells that the alternative set is in use,
    // and bit 4 is the repeat setting itself.
    uint8_t state = 0, flags = 0;
    uint32_t list = rom::kFirstTopList;
    uint16_t count = 5;
    // Index of the marked item, which may differ from the cursor: A chooses the mark, not the item
    // under the cursor.
    uint16_t mark = kNone;
};

// One redraw as the printer saw it. The window is stored with the record address, so a redraw made
// before the new window was written to the record would fail the comparison.
struct Print {
    uint32_t record;
    uint16_t window;
    bool operator==(const Print &) const = default;
};
// The logs and the script sit outside the fixture because the stubs are plain functions without
// access to it. They outlive a test, hence the clearing in SetUp.
std::vector<Print> s_prints;
std::vector<uint16_t> s_random_ranges;
std::deque<uint16_t> s_random_values;

// The list printer: logs the record; with the pause menu up (bit 3 of
// $FFDC60) a redraw leaves D0.w non-negative.
void print_list() {
    const uint32_t a4 = g_cpu.A[4] & 0xFFFFFF;
    // Offset 4 is the window. It is read from guest memory during the call, not after the handler
    // has returned.
    s_prints.push_back({a4, m68k_read16(a4 + 4)});
    // Only the low word changes, and with the bit clear D0 passes through untouched. The 0xFFFF of
    // a side without a pad then stays negative after a redraw.
    if (m68k_read8(ram::kMenuFlags) & 0x08) g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | 0x0024;
    recomp_rts();
}
// The random number: the next scripted value, the range logged.
void random_number() {
    // The caller passes the range in the low word of D0, and the result comes back in the same
    // register.
    s_random_ranges.push_back(static_cast<uint16_t>(g_cpu.D[0]));
    // An exhausted script yields 0, a draw with no direction bit set, so an unplanned draw moves
    // nothing but still shows in the range log.
    const uint16_t v = s_random_values.empty() ? 0 : s_random_values.front();
    if (!s_random_values.empty()) s_random_values.pop_front();
    // The upper word is filled with a recognisable pattern. A handler that copied the whole long
    // into D1 would lose the 0x5555 it must keep there.
    g_cpu.D[0] = 0x12340000u | v;
    recomp_rts();
}

// Fixture for single handler calls: SetUp builds the lists in ROM and registers the stubs, put and
// get translate between Record and guest memory, and handle runs one call with known registers.
class Choosing : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // A top list takes 44 bytes: five item longs, the end marker at +20, and five sub-list
        // pointers from +24.
        for (uint32_t top : {rom::kSecondTopList, rom::kFirstTopList, rom::kFirstAlternativeList}) {
            for (uint32_t i = 0; i < 5; ++i) {
                rom_.put32(top + 4 * i, 0x0A000000 + top + i);
                rom_.put32(top + 24 + 4 * i, sub_list(top, i));
                const uint32_t s = sub_list(top, i);
                // Ten item longs are followed by the end marker at +40 and then, from +44, one
                // entry byte for each item. The entry of item 2 is thus the byte at +46.
                for (uint32_t k = 0; k < kSubItems; ++k) rom_.put32(s + 4 * k, 0x0B000000 + k);
                rom_.put32(s + 4 * kSubItems, 0xFFFFFFFF);
                // Two more entry bytes than items are written, so places 10 and 11 hold defined
                // values as well.
                for (uint32_t k = 0; k < kSubItems + 2; ++k)
                    rom_.put8(s + 4 * kSubItems + 4 + k, entry_of(top, i, k));
            }
            // The marker behind the fifth item is what makes a recount of a top list come to 5.
            rom_.put32(top + 20, 0xFFFFFFFF);
        }
        // The lists must be complete before the ROM is installed, and the stubs are registered
        // after it. The tests that install again repeat this order.
        install_rom();
        add_routine(0x010CF0, print_list);
        add_routine(0x01C09C, random_number);
        s_prints.clear();
        s_random_ranges.clear();
        s_random_values.clear();
    }
    // Writes the fields at their guest offsets: words at 0 to 6, the bytes state and flags at 8
    // and 9, the list pointer at 10, the count at 14 and the mark at 16. get has to use the same
    // offsets.
    static void put(GuestCall &call, uint32_t at, const Record &r) {
        call.ram16(at, r.entry)
            .ram16(at + 2, r.cursor)
            .ram16(at + 4, r.window)
            .ram16(at + 6, r.layout)
            .ram8(at + 8, r.state)
            .ram8(at + 9, r.flags)
            .ram32(at + 10, r.list)
            .ram16(at + 14, r.count)
            .ram16(at + 16, r.mark);
    }
    // Reads the record back from guest memory, so it shows the state after the latest run and not
    // the values handed to put.
    static Record get(uint32_t at) {
        Record r;
        r.entry = peek16(at);
        r.cursor = peek16(at + 2);
        r.window = peek16(at + 4);
        r.layout = peek16(at + 6);
        r.state = peek8(at + 8);
        r.flags = peek8(at + 9);
        r.list = peek32(at + 10);
        r.count = peek16(at + 14);
        r.mark = peek16(at + 16);
        return r;
    }
    // One handler call on the first record (or the second with D5 = 1).
    GuestCallResult handle(const Record &rec, uint16_t presses, bool second = false,
                           bool pad = true, uint8_t menu_flags = 0) {
        GuestCall call;
        // Each register gets its own value, D3 for example 0x0D330000, so that a register the
        // handler should preserve can be told from one it overwrote. The arguments set below
        // replace some of these and must come after the loops.
        for (int i = 0; i < 8; ++i) call.d(i, 0x0D000000u + 0x00110000u * i);
        // A7 is left out because it is the stack pointer.
        for (int i = 0; i < 7; ++i) call.a(i, 0x00A00000u + 0x0100u * i);
        // The sign of D0's low word tells whether there is a pad: 0x0003 is one, 0xFF00 is none.
        // The presses are the low word of D1, under an upper half that must survive.
        call.d(0, pad ? 0x00000003 : 0x0000FF00).d(1, 0x55550000u | presses);
        call.d(5, second ? 1 : 0).a(4, second ? kSecondA4 : kFirstA4);
        // The side not under test gets a valid record with its own top list, because descending
        // into a sub-list counts the items of both records again.
        Record other;
        other.list = second ? rom::kFirstTopList : rom::kSecondTopList;
        put(call, second ? ram::kFirstSelection : ram::kSecondSelection, other);
        put(call, second ? ram::kSecondSelection : ram::kFirstSelection, rec);
        call.ram8(ram::kMenuFlags, menu_flags);
        return call.run(0x0106D8, func_0106D8);
    }
    // The Z flag, bit 2 of SR, is the handler's answer: set when the record is already chosen,
    // clear while the side is still choosing.
    static bool z(const GuestCallResult &r) { return r.after.cpu.SR & 0x04; }
    static bool n(const GuestCallResult &r) { return r.after.cpu.SR & 0x08; }
};

TEST_F(Choosing, ChosenRecordAnswersAtOnce) {
    Record rec;
    rec.state = 2;
    rec.list = sub_list(rom::kFirstTopList, 1);
    rec.count = kSubItems;
    rec.entry = 17;
    // With the pad gone the record must still answer before any random draw, so the result is the
    // same in both passes.
    for (bool pad : {true, false}) {
        const GuestCallResult r = handle(rec, kRight | kA, false, pad);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_TRUE(z(r));
        EXPECT_EQ(r.after.cpu.A[3], rec.list);
        EXPECT_EQ(peek32(ram::kSavedSubList), 0u);  // no sub-list save in state 2
        // Right was pressed, yet the cursor stays at 0: presses are ignored once the state is 2.
        EXPECT_EQ(peek16(ram::kFirstSelection + 2), 0u);
        EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]);
        EXPECT_TRUE(s_random_ranges.empty());
        EXPECT_TRUE(sounds().empty());
    }
}

TEST_F(Choosing, CursorMovesOverTheList) {
    // Moves are checked against the columns and the count. From item 1, down and right together
    // give 1 + 4 + 1 = 6, while up and down cancel out. In the one-press layout the cursor keeps
    // to columns 0 and 1. A refused move makes no sound.
    struct Row {
        const char *name;
        uint16_t cursor, layout, presses;
        uint16_t after;
        bool sound;
    } rows[] = {
        {"right", 0, 0, kRight, 1, true},
        {"right from the last column", 3, 0, kRight, 3, false},
        {"left", 2, 0, kLeft, 1, true},
        {"left from the first column", 4, 0, kLeft, 4, false},
        {"down", 1, 0, kDown, 5, true},
        {"down past the count", 6, 0, kDown, 6, false},
        {"right onto an empty place", 9, 0, kRight, 9, false},
        {"up", 5, 0, kUp, 1, true},
        {"up and down", 5, 0, kUp | kDown, 5, false},
        {"diagonal", 1, 0, kDown | kRight, 6, true},
        {"one-press layout: right", 0, 1, kRight, 1, true},
        {"one-press layout: not past column 1", 1, 1, kRight, 1, false},
        {"one-press layout: left from column 1", 5, 1, kLeft, 4, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        s_prints.clear();
        Record rec;
        rec.state = 1;
        rec.list = sub_list(rom::kFirstTopList, 2);
        rec.count = kSubItems;
        rec.cursor = row.cursor;
        // The window starts at the cursor's own row, so a move down stays visible and only a move
        // up scrolls.
        rec.window = row.cursor / 4;
        rec.layout = row.layout;
        // Installing again gives each row an empty sound log, and the printer has to be registered
        // after it.
        install_rom();
        add_routine(0x010CF0, print_list);
        const GuestCallResult r = handle(rec, row.presses);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_FALSE(z(r));
        EXPECT_FALSE(n(r));
        EXPECT_EQ(peek16(ram::kFirstSelection + 2), row.after);
        EXPECT_EQ(sounds(), row.sound ? std::vector<uint16_t>{55} : std::vector<uint16_t>{});
        EXPECT_EQ(r.after.cpu.A[3], rec.list);
        // D4 and D6 are not compared, so the handler may use them as scratch. The other data
        // registers must come back whole.
        for (int i : {0, 1, 2, 3, 5, 7}) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        EXPECT_EQ(get(ram::kFirstSelection).state, 1);
    }
}

TEST_F(Choosing, WindowFollowsTheCursor) {
    // Two rows are visible from the window on. Down from item 16 reaches 20, row 5, so window 3
    // becomes 4; down from item 12 reaches row 4, which window 3 already shows. Up from item 12
    // reaches row 2 and pulls the window to 2.
    struct Row {
        uint16_t cursor, window, presses;
        uint16_t after;
    } rows[] = {
        {12, 3, kUp, 2},    {16, 3, kDown, 4}, {12, 3, kDown, 3}, {17, 3, kUp, 3},
        {13, 3, kRight, 3}, {4, 0, kDown, 1},  {4, 0, kUp, 0},    {8, 2, kUp, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "cursor " << row.cursor << " window " << row.window);
        s_prints.clear();
        install_rom();
        add_routine(0x010CF0, print_list);
        Record rec;
        rec.state = 1;
        rec.list = sub_list(rom::kFirstTopList, 0);
        rec.count = 24;  // the items run on into the entry bytes; only the count matters here
        rec.cursor = row.cursor;
        rec.window = row.window;
        handle(rec, row.presses);
        EXPECT_EQ(peek16(ram::kFirstSelection + 4), row.after);
        // A redraw is expected only when the window moved, and it must already see the new window.
        // The move sounds either way.
        if (row.after == row.window) EXPECT_TRUE(s_prints.empty());
        else EXPECT_EQ(s_prints, (std::vector<Print>{{ram::kFirstSelection, row.after}}));
        EXPECT_EQ(sounds(), std::vector<uint16_t>{55});
    }
}

TEST_F(Choosing, TopListPressDescends) {
    // In the top list the three buttons are equal: each opens the sub-list of the item under the
    // cursor.
    for (uint16_t press : {kA, kB, kC}) {
        SCOPED_TRACE(press);
        install_rom();
        add_routine(0x010CF0, print_list);
        s_prints.clear();
        Record rec;
        rec.cursor = 3;
        rec.window = 0;
        const GuestCallResult r = handle(rec, press);
        const Record after = get(ram::kFirstSelection);
        EXPECT_EQ(after.state, 1);
        EXPECT_EQ(after.list, sub_list(rom::kFirstTopList, 3));
        // The count is found by running to the end marker of the new list, here after ten items. A
        // stale 5 would cut off the lower rows.
        EXPECT_EQ(after.count, kSubItems);
        EXPECT_EQ(get(ram::kSecondSelection).count, 5u);  // both records recounted
        EXPECT_EQ(after.entry, kNone);
        EXPECT_EQ(after.mark, kNone);
        // The cursor goes back to item 0 because the old index belonged to the top list.
        EXPECT_EQ(after.cursor, 0u);
        EXPECT_EQ(after.window, 0u);
        EXPECT_EQ(sounds(), std::vector<uint16_t>{53});
        EXPECT_EQ(s_prints, (std::vector<Print>{{ram::kFirstSelection, 0}}));
        EXPECT_FALSE(z(r));
        for (int i : {0, 1, 2, 3, 5, 7}) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        // A3 still holds the list the record had on entry, although the record itself now points
        // to the sub-list.
        EXPECT_EQ(r.after.cpu.A[3], rom::kFirstTopList);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    }
}

// In a sub-list C marks, A chooses the mark, B only sounds.
TEST_F(Choosing, SubListMarksAndChooses) {
    // B and C are served before A. With C and A in one frame, item 6 is marked first and then
    // chosen, which gives sounds 51 and 53 in that order. With B and A the older mark 1 is chosen
    // although the cursor is on 6, and A without a mark does nothing.
    struct Row {
        const char *name;
        uint16_t mark, presses;
        uint16_t mark_after;
        uint8_t state;
        uint16_t entry;
        std::vector<uint16_t> sounds;
    } rows[] = {
        {"A without a mark", kNone, kA, kNone, 1, kNone, {}},
        {"C marks", kNone, kC, 6, 1, kNone, {51}},
        {"B sounds", kNone, kB, kNone, 1, kNone, {51}},
        {"B keeps the mark", 2, kB, 2, 1, kNone, {51}},
        {"A chooses the mark", 2, kA, 2, 2, entry_of(rom::kFirstTopList, 4, 2), {53}},
        {"C and A", kNone, kC | kA, 6, 2, entry_of(rom::kFirstTopList, 4, 6), {51, 53}},
        {"B and A", 1, kB | kA, 1, 2, entry_of(rom::kFirstTopList, 4, 1), {51, 53}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        add_routine(0x010CF0, print_list);
        Record rec;
        rec.state = 1;
        rec.list = sub_list(rom::kFirstTopList, 4);
        rec.count = kSubItems;
        rec.cursor = 6;
        rec.window = 1;
        rec.mark = row.mark;
        const GuestCallResult r = handle(rec, row.presses);
        const Record after = get(ram::kFirstSelection);
        EXPECT_EQ(after.mark, row.mark_after);
        EXPECT_EQ(after.state, row.state);
        // The entry byte is widened to a word, so a chosen entry can't be taken for the 0xFFFF of
        // kNone.
        EXPECT_EQ(after.entry, row.entry);
        EXPECT_EQ(after.cursor, 6u);
        EXPECT_EQ(sounds(), row.sounds);
        EXPECT_FALSE(z(r));
        EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
        // The sub-list is saved on every call in state 1.
        EXPECT_EQ(peek32(ram::kSavedSubList), rec.list);
    }
}

TEST_F(Choosing, OnePressLayoutChoosesOneOfThree) {
    // A, B and C take the cursor's item and the next two, here 4, 5 and 6. A and B each win over
    // C, and one press both marks and chooses, with a single sound.
    struct Row {
        uint16_t presses;
        uint16_t mark;
    } rows[] = {{kA, 4}, {kB, 5}, {kC, 6}, {kA | kC, 4}, {kB | kC, 5}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.presses);
        install_rom();
        add_routine(0x010CF0, print_list);
        Record rec;
        rec.layout = 1;
        rec.state = 1;
        rec.cursor = 4;
        rec.window = 1;
        rec.list = sub_list(rom::kSecondTopList, 1);
        rec.count = kSubItems;
        handle(rec, row.presses, true);
        // The second record: sounds one higher.
        EXPECT_EQ(sounds(), std::vector<uint16_t>{52});
        const Record after = get(ram::kSecondSelection);
        EXPECT_EQ(after.state, 2);
        // The mark is stored as well as the entry, so the record still shows which of the three
        // items was taken.
        EXPECT_EQ(after.mark, row.mark);
        EXPECT_EQ(after.entry, entry_of(rom::kSecondTopList, 1, row.mark));
    }
}

// Cursor places on the items above the list (bits 0, 1 and 3 of +9) and
// the moves between them.
TEST_F(Choosing, ItemsAboveTheList) {
    // From left to right the items are back, repeat and list-set. Up from row 0 enters at list-set
    // for the first side and at back for the second, in a sub-list only. Moving sideways keeps bit
    // 4, as in 0x12 to 0x11, and down clears bits 0, 1 and 3 together, as in 0x0B to 0x00.
    struct Row {
        const char *name;
        bool second;
        uint8_t state, flags;
        uint16_t cursor, presses;
        uint8_t flags_after;
    } rows[] = {
        {"first: up from row 0 in a sub-list", false, 1, 0x10, 2, kUp, 0x11},
        {"first: up from row 0 in the top list", false, 0, 0x10, 2, kUp, 0x10},
        {"second: up from row 0 in a sub-list", true, 1, 0x10, 2, kUp, 0x18},
        {"second: up from row 0 in the top list", true, 0, 0x00, 2, kUp, 0x00},
        {"list-set, left: repeat item", false, 1, 0x09, 0, kLeft, 0x02},
        {"list-set, down: the list", false, 1, 0x01, 0, kDown, 0x00},
        {"list-set, right: nothing", false, 1, 0x01, 0, kRight, 0x01},
        {"repeat, left in a sub-list: back item", false, 1, 0x02, 0, kLeft, 0x08},
        {"repeat, left in the top list: nothing", false, 0, 0x02, 0, kLeft, 0x02},
        {"repeat, right: list-set item", false, 1, 0x12, 0, kRight, 0x11},
        {"repeat, down: the list", false, 1, 0x02, 0, kDown, 0x00},
        {"back, right (first): repeat item", false, 1, 0x18, 0, kRight, 0x12},
        {"back, right (second): nothing", true, 1, 0x08, 0, kRight, 0x08},
        {"back, down: the list", true, 1, 0x08, 0, kDown, 0x00},
        {"list-set, down clears every item bit", false, 1, 0x0B, 0, kDown, 0x00},
        {"back, C in the top list: nothing", false, 0, 0x08, 0, kC, 0x08},
        {"left wins over C on the list-set item", false, 1, 0x01, 0, kLeft | kC, 0x02},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        add_routine(0x010CF0, print_list);
        Record rec;
        rec.state = row.state;
        rec.flags = row.flags;
        rec.cursor = row.cursor;
        // The list has to fit the state: a sub-list in state 1, the side's own top list in state
        // 0.
        rec.list = row.state ? sub_list(rom::kFirstTopList, 0)
                             : (row.second ? rom::kSecondTopList : rom::kFirstTopList);
        rec.count = row.state ? kSubItems : 5;
        const GuestCallResult r = handle(rec, row.presses, row.second);
        const Record after = get(row.second ? ram::kSecondSelection : ram::kFirstSelection);
        EXPECT_EQ(after.flags, row.flags_after);
        // The list cursor keeps its place while the cursor is on an item above, so going down
        // returns to the same list item.
        EXPECT_EQ(after.cursor, row.cursor);
        EXPECT_EQ(after.list, rec.list);
        EXPECT_EQ(after.state, row.state);
        EXPECT_TRUE(sounds().empty());
        EXPECT_TRUE(s_prints.empty());
        EXPECT_FALSE(z(r));
        EXPECT_FALSE(n(r));
    }
}

TEST_F(Choosing, ListSetSwitchesBothSets) {
    // C flips bit 2 and moves to the sub-list of the same item in the other set: item 3 of the
    // first set becomes item 3 of the alternative one. The list-set bit stays on, so the cursor
    // doesn't leave the item.
    struct Row {
        uint8_t flags;
        uint32_t list, after;
        uint8_t flags_after;
    } rows[] = {
        {0x01, sub_list(rom::kFirstTopList, 3), sub_list(rom::kFirstAlternativeList, 3), 0x05},
        {0x05, sub_list(rom::kFirstAlternativeList, 0), sub_list(0x00CBE6, 0), 0x01},
        {0x11, sub_list(rom::kFirstTopList, 4), sub_list(rom::kFirstAlternativeList, 4), 0x15},
    };
    // The long 44 bytes behind the alternative set's sub-list 0.
    rom_.put32(0x00CBBA + 24 + 44, sub_list(0x00CBE6, 0));
    // The long patched above lies at 0x00CBBA + 68 = 0x00CBFE, which is also 0x00CBE6 + 24, the
    // first sub-list pointer of the next list. The second row reads it on its way back, so it must
    // be in place before the install in this loop.
    for (const Row &row : rows) {
        install_rom();
        add_routine(0x010CF0, print_list);
        s_prints.clear();
        Record rec;
        rec.state = 1;
        rec.flags = row.flags;
        rec.list = row.list;
        rec.count = 7;  // kept, not counted again
        rec.cursor = 5;
        rec.mark = 3;
        const GuestCallResult r = handle(rec, kC);
        const Record after = get(ram::kFirstSelection);
        EXPECT_EQ(after.list, row.after);
        EXPECT_EQ(after.flags, row.flags_after);
        // A mark is an index into the old sub-list and is dropped with it, while the cursor and
        // the window are kept.
        EXPECT_EQ(after.mark, kNone);
        EXPECT_EQ(after.count, 7u);
        EXPECT_EQ(after.cursor, 5u);
        EXPECT_EQ(after.state, 1u);
        EXPECT_EQ(sounds(), std::vector<uint16_t>{51});
        EXPECT_EQ(s_prints, (std::vector<Print>{{ram::kFirstSelection, 0}}));
        EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    }
}

TEST_F(Choosing, RepeatItemFlipsTheRepeatFlag) {
    // The two passes cover both directions: 0x02 becomes 0x12 and 0x12 becomes 0x02. Bit 1 stays
    // set, so the cursor remains on the item.
    for (uint8_t flags : {uint8_t{0x02}, uint8_t{0x12}}) {
        install_rom();
        add_routine(0x010CF0, print_list);
        Record rec;
        rec.state = 1;
        rec.flags = flags;
        rec.list = sub_list(rom::kFirstTopList, 1);
        rec.count = kSubItems;
        handle(rec, kC);
        EXPECT_EQ(get(ram::kFirstSelection).flags, flags ^ 0x10);
        EXPECT_EQ(sounds(), std::vector<uint16_t>{51});
        // The log is not cleared between the passes, so a redraw in either one would be seen.
        EXPECT_TRUE(s_prints.empty());
    }
}

TEST_F(Choosing, BackItemReturnsToTheTopList) {
    // The top list follows from the side and bit 2, not from the sub-list being left. The second
    // side returns to kSecondTopList even with bit 2 set. Only the back bit is cleared: 0x18
    // becomes 0x10.
    struct Row {
        bool second;
        uint8_t flags;
        uint32_t top;
        uint8_t flags_after;
    } rows[] = {
        {false, 0x18, rom::kFirstTopList, 0x10},
        {false, 0x0C, rom::kFirstAlternativeList, 0x04},
        {true, 0x0C, rom::kSecondTopList, 0x04},
    };
    for (const Row &row : rows) {
        install_rom();
        add_routine(0x010CF0, print_list);
        s_prints.clear();
        Record rec;
        rec.state = 1;
        rec.flags = row.flags;
        rec.list = sub_list(rom::kFirstTopList, 2);
        rec.count = kSubItems;
        rec.cursor = 9;
        rec.window = 1;
        rec.mark = 4;
        // A value other than kNone, so that the reset of the entry can be seen.
        rec.entry = 0x1234;
        handle(rec, kC, row.second);
        const Record after = get(row.second ? ram::kSecondSelection : ram::kFirstSelection);
        EXPECT_EQ(after.state, 0u);
        EXPECT_EQ(after.list, row.top);
        EXPECT_EQ(after.count, 5u);
        EXPECT_EQ(after.cursor, 0u);
        EXPECT_EQ(after.window, 0u);
        EXPECT_EQ(after.mark, kNone);
        EXPECT_EQ(after.entry, kNone);
        EXPECT_EQ(after.flags, row.flags_after);
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(
            s_prints,
            (std::vector<Print>{{row.second ? ram::kSecondSelection : ram::kFirstSelection, 0}}));
    }
}

// A side without a pad: one draw of 480 a frame; draws up to 15 move the
// cursor by their direction bits, silently, and never choose.
TEST_F(Choosing, SideWithoutAPadWanders) {
    // Draws of 16 and more do nothing. 8 is right, from 5 to 6; 2 is down, from 5 to 9; 15 holds
    // all four directions, which cancel out. 1 is up, which from row 0 puts the cursor on the
    // list-set item and leaves it at 1.
    struct Row {
        uint16_t draw;
        uint16_t cursor, cursor_after;
        uint8_t flags_after;
    } rows[] = {
        {16, 5, 5, 0}, {479, 5, 5, 0},    {kRight, 5, 6, 0}, {kDown, 5, 9, 0},
        {15, 5, 5, 0}, {kUp, 1, 1, 0x01}, {0, 5, 5, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.draw);
        install_rom();
        add_routine(0x010CF0, print_list);
        add_routine(0x01C09C, random_number);
        s_random_ranges.clear();
        s_random_values = {row.draw};
        Record rec;
        rec.state = 1;
        rec.list = sub_list(rom::kFirstTopList, 0);
        rec.count = kSubItems;
        rec.cursor = row.cursor;
        rec.window = row.cursor / 4;
        // A and C are passed on purpose: the draw replaces the presses in D1, so neither may mark
        // or choose.
        const GuestCallResult r = handle(rec, kA | kC, false, false);
        // Exactly one draw is allowed for each call, with range 480.
        EXPECT_EQ(s_random_ranges, std::vector<uint16_t>{480});
        const Record after = get(ram::kFirstSelection);
        EXPECT_EQ(after.cursor, row.cursor_after);
        EXPECT_EQ(after.flags, row.flags_after);
        EXPECT_EQ(after.state, 1u);
        EXPECT_EQ(after.mark, kNone);
        EXPECT_TRUE(sounds().empty());
        EXPECT_FALSE(z(r));
        // D0 ends as -1, the value that keeps the wandering silent.
        EXPECT_EQ(r.after.cpu.D[0], 0xFFFFFFFFu);
        EXPECT_EQ(r.after.cpu.D[1], 0x55550000u | row.draw);
    }
}

// With the pause menu up the printer leaves D0 non-negative: a scrolling
// move of a side without a pad then sounds.
TEST_F(Choosing, WanderingScrollUnderThePauseMenuSounds) {
    // Down from item 5 reaches item 9 in row 2, outside window 0, so both passes scroll and
    // redraw. They differ only in the D0 the printer leaves: 0xFFFF is negative and silent, 0x0024
    // lets the move sound.
    for (uint8_t menu : {uint8_t{0x00}, uint8_t{0x08}}) {
        install_rom();
        add_routine(0x010CF0, print_list);
        add_routine(0x01C09C, random_number);
        s_random_values = {kDown};
        s_prints.clear();
        Record rec;
        rec.state = 1;
        rec.list = sub_list(rom::kFirstTopList, 0);
        rec.count = kSubItems;
        rec.cursor = 5;
        rec.window = 0;
        const GuestCallResult r = handle(rec, 0, false, false, menu);
        EXPECT_EQ(get(ram::kFirstSelection).window, 1u);
        EXPECT_EQ(s_prints.size(), 1u);
        EXPECT_EQ(sounds(), menu ? std::vector<uint16_t>{55} : std::vector<uint16_t>{});
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, menu ? 0x0024u : 0xFFFFu);
    }
}

TEST_F(Choosing, SoundsOfTheSecondSide) {
    Record rec;
    rec.list = rom::kSecondTopList;
    handle(rec, kRight, true);
    // Set by hand because handle writes the whole record again and the guest's moved cursor is not
    // copied back into rec.
    rec.cursor = 1;
    handle(rec, kB, true);
    // Both calls share one log, as no install lies between them. Each sound is one above the first
    // side's: 56 for the move, 54 for the descent.
    EXPECT_EQ(sounds(), (std::vector<uint16_t>{56, 54}));
}

// The side steps.
class SideSteps : public Choosing {
protected:
    // What the pad stub returns. The default d0 is negative as a word, which means no pad.
    struct Pad {
        uint16_t d0 = 0xFF00, d1 = 0;
    };
    // The stub is a static function and needs its values without a fixture object. The static
    // lives on between tests, so SetUp resets it.
    static Pad &pad() {
        static Pad p;
        return p;
    }
    // Only the low words change, and those of D2 and D3 are cleared. The same stub serves both pad
    // routines, so pad() describes whichever side is stepped.
    static void read_pad() {
        g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | pad().d0;
        g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000) | pad().d1;
        g_cpu.D[2] &= 0xFFFF0000;
        g_cpu.D[3] &= 0xFFFF0000;
        recomp_rts();
    }
    // Returns with the registers as it found them, so the presses from read_pad reach the step
    // unchanged.
    static void repeat() { recomp_rts(); }
    void SetUp() override {
        // The base SetUp creates the ROM and must run first. The table written next needs a second
        // install, and the stubs go in after that.
        Choosing::SetUp();
        // Each of the 238 longs points to the same address, so a chosen entry below 238 finds a
        // pointer here whichever it is.
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(0x006742 + 4 * e, 0x050000);
        install_rom();
        tables();
        pad() = Pad();
    }
    void tables() {
        add_routine(0x010CF0, print_list);
        add_routine(0x01C09C, random_number);
        add_routine(0x01B4EE, read_pad);
        add_routine(0x01B51A, read_pad);
        add_routine(0x01C1C4, repeat);
        add_routine(0x01C1EE, repeat);
    }
    GuestCallResult step(bool first, uint8_t state_of_record, uint8_t view, uint16_t countdown,
                         int16_t clock = 40) {
        // Starts both sides from fresh records with their own lists. Only the stepped side gets
        // the wanted state, so a change in the other record can't come from the setup.
        GuestCall call;
        Record rec;
        rec.state = state_of_record;
        rec.list = first ? rom::kFirstTopList : rom::kSecondTopList;
        Record other;
        other.list = first ? rom::kSecondTopList : rom::kFirstTopList;
        put(call, first ? ram::kFirstSelection : ram::kSecondSelection, rec);
        put(call, first ? ram::kSecondSelection : ram::kFirstSelection, other);
        call.ram8(ram::kGameState, 0x04)
            .ram8(ram::kViewFlags, view)
            .ram16(ram::kChoiceCountdown, countdown)
            .ram16(ram::kPlayClock, static_cast<uint16_t>(clock));
        // Each side has its own step routine: the side in possession uses the first record, the
        // other side the second.
        return first ? call.run(0x010676, func_010676) : call.run(0x010626, func_010626);
    }
    // Bits 2 and 3 of the game state tell the phase. The step starts with 0x04, and 0x08 in their
    // place means that the selection is over.
    static bool next_play() { return (peek8(ram::kGameState) & 0x0C) == 0x08; }
};

TEST_F(SideSteps, SideInPossession) {
    // View bit 2 says that this side is done, bit 1 that the other is. Being done first turns the
    // countdown from 0xFF00 to 600; later steps leave a running one, here 432, alone. Without a
    // pad the entry is chosen once the clock is at 35 or below, negative values included, and the
    // view bit is still clear after that step.
    struct Row {
        const char *name;
        uint8_t state;
        bool has_pad;
        uint8_t view;
        uint16_t countdown;
        int16_t clock;
        bool next;
        uint8_t view_after;
        uint16_t countdown_after;
        uint8_t record_state;
    } rows[] = {
        {"chosen first", 2, true, 0x00, 0xFF00, 40, false, 0x04, 600, 2},
        {"chosen again", 2, true, 0x04, 432, 40, false, 0x04, 432, 2},
        {"chosen after the other", 2, true, 0x02, 0xFF00, 40, true, 0x02, 0xFF00, 2},
        {"choosing with a pad", 0, true, 0x00, 0xFF00, 10, false, 0x00, 0xFF00, 0},
        {"no pad, clock 36", 0, false, 0x00, 0xFF00, 36, false, 0x00, 0xFF00, 0},
        {"no pad, clock 35", 0, false, 0x00, 0xFF00, 35, false, 0x00, 0xFF00, 2},
        {"no pad, clock -5", 0, false, 0x00, 0xFF00, -5, false, 0x00, 0xFF00, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        tables();
        // 400 is above the draws that move the cursor, so a side without a pad stays where it is.
        s_random_values = {400};
        pad().d0 = row.has_pad ? 0x0001 : 0xFF00;
        const GuestCallResult r = step(true, row.state, row.view, row.countdown, row.clock);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(next_play(), row.next);
        // After the change to the next play the view flags and the game state are not compared.
        if (!row.next) {
            EXPECT_EQ(peek8(ram::kViewFlags), row.view_after);
            // Bit 7 of the game state is set once this side is done and is waiting for the other.
            EXPECT_EQ(peek8(ram::kGameState), row.state == 2 ? 0x84 : 0x04);
        }
        EXPECT_EQ(peek16(ram::kChoiceCountdown), row.countdown_after);
        EXPECT_EQ(peek8(ram::kFirstSelection + 8), row.record_state);
    }
}

TEST_F(SideSteps, PressesCountAsActivity) {
    // Only the low byte counts: 0x0100 leaves the allowance at 0, while 0x0010 raises it to 1.
    for (uint16_t presses : {uint16_t{0x0000}, uint16_t{0x0100}, uint16_t{0x0010}}) {
        install_rom();
        tables();
        pad().d0 = 1;
        pad().d1 = presses;
        GuestCall().ram16(ram::kDelayAllowance, 0).apply();
        step(true, 2, 0, 0xFF00);
        EXPECT_EQ(peek16(ram::kDelayAllowance), (presses & 0xFF) ? 1u : 0u) << presses;
    }
}

TEST_F(SideSteps, OtherSide) {
    // A side without a pad counts as done right away. With a pad the countdown drops by one a
    // step: 0xFF00 becomes 0xFEFF, which is negative and so hasn't started. Reaching 180 sounds 57
    // once, and going from 1 to 0 ends the selection even though this side hasn't chosen.
    struct Row {
        const char *name;
        uint8_t state;
        bool has_pad;
        uint8_t view;
        uint16_t countdown;
        bool next;
        uint8_t view_after;
        uint16_t countdown_after;
        std::vector<uint16_t> sounds;
    } rows[] = {
        {"chosen, first not done", 2, true, 0x00, 0xFF00, false, 0x02, 0xFF00, {}},
        {"chosen, first done", 2, true, 0x04, 300, true, 0x04, 300, {}},
        {"no pad", 0, false, 0x00, 0xFF00, false, 0x02, 0xFF00, {}},
        {"no pad, first done", 0, false, 0x04, 500, true, 0x04, 500, {}},
        {"choosing, countdown not started", 0, true, 0x00, 0xFF00, false, 0x00, 0xFEFF, {}},
        {"choosing, countdown runs", 0, true, 0x04, 400, false, 0x04, 399, {}},
        {"countdown reaches 180", 0, true, 0x04, 181, false, 0x04, 180, {57}},
        {"countdown runs out", 0, true, 0x04, 1, true, 0x04, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        tables();
        pad().d0 = row.has_pad ? 0x0002 : 0xFF00;
        const GuestCallResult r = step(false, row.state, row.view, row.countdown);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(next_play(), row.next);
        if (!row.next) {
            EXPECT_EQ(peek8(ram::kViewFlags), row.view_after);
        }
        EXPECT_EQ(peek16(ram::kChoiceCountdown), row.countdown_after);
        EXPECT_EQ(sounds(), row.sounds);
    }
}

}  // namespace
}  // namespace game_select
