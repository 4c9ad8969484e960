// Text printing, string lists, the cell counter, boxes and the append.
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/library/text_fixture.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCode = 0x100000;    // where inline records stand
constexpr uint32_t kRecord = 0xFF2000;  // records in work RAM
constexpr uint16_t kFontBase = 0x0400;
// The games's routines reach this map through a long at $146E84 that holds its distance from
// $146E80, so the map may not be moved without that long. The border map is reached the same way
// from $0A8D08.
constexpr uint32_t kFontMap = 0x146F80;
constexpr uint32_t kBorderMap = 0x0A8D18;

// The length word counts itself: the text "AB" gives 00 04 41 42, and an empty text gives 00 02.
Bytes record(const Bytes &text) {
    Bytes r{static_cast<uint8_t>((text.size() + 2) >> 8), static_cast<uint8_t>(text.size() + 2)};
    r.insert(r.end(), text.begin(), text.end());
    return r;
}

class Text : public GameText {
protected:
    void SetUp() override {
        GameText::SetUp();
        // character_tile_table: the map's cell c is $0100 + c.
        rom.put32(0x146E84, kFontMap - 0x146E80);
        // The font map has the same layout as a drawn map: width, height, then the cell words.
        // Character code c picks cell c.
        rom.put16(kFontMap, 128).put16(kFontMap + 2, 1);
        for (int c = 0; c < 128; ++c)
            rom.put16(kFontMap + 4 + 2 * c, static_cast<uint16_t>(0x0100 + c));
        // character_width_table (indexed by code - 32): 'A' one cell, the
        // rest of the letters two.
        for (int c = 0; c < 128; ++c) rom.put8(0x0A8274 + c, c == 'A' || c == 'I' ? 0x80 : 0x00);
        // border_tile_set: nine frame tiles $11..$19.
        rom.put32(0x0A8D0C, kBorderMap - 0x0A8D08);
        // The nine cells are three rows of three: top, middle and bottom, each with a left, middle
        // and right tile.
        rom.put16(kBorderMap, 3).put16(kBorderMap + 2, 3);
        for (int i = 0; i < 9; ++i)
            rom.put16(kBorderMap + 4 + 2 * i, static_cast<uint16_t>(0x11 + i));
    }
    // The plane value is a byte offset into the table of base and shift pairs: 0 is plane A, 4
    // plane B and 8 the window. The text tile base is set here too, so a test that prints must
    // call this after install().
    void cursor(int16_t column, int16_t row, uint16_t attribute = 0, int16_t plane = 0) {
        m68k_write16(ram::kCursorColumn, static_cast<uint16_t>(column));
        m68k_write16(ram::kCursorRow, static_cast<uint16_t>(row));
        m68k_write16(ram::kCursorAttribute, attribute);
        m68k_write16(ram::kCursorPlane, static_cast<uint16_t>(plane));
        m68k_write16(ram::kTextTileBase, kFontBase);
    }
    tvxq_test::GuestCallResult print(const Bytes &text) {
        put_ram(kRecord, record(text));
        return GuestCall().a(1, kRecord).run(0x01CCFA, func_01CCFA);
    }
    // A caller whose JSR to target stands right in front of the record.
    static void inline_caller() {
        // The JSR is six bytes long, so its return address is kCode, where the record stands. The
        // callee moves the return behind the record, and the continuation there makes the caller's
        // RTS. A true result therefore means leaving without another one.
        if (recomp_jsr(kCode - 6, kCode, s_target, s_routine)) return;
        recomp_rts();
    }
    // A table routine has no parameters, so the target of the inline call is handed over in
    // statics that a test sets before the run.
    static uint32_t s_target;
    static RecompRoutine s_routine;
};
uint32_t Text::s_target;
RecompRoutine Text::s_routine;

TEST_F(Text, InlineCallsReturnBehindTheirRecord) {
    struct Case {
        uint32_t target;
        RecompRoutine routine;
        Bytes text;
    } cases[] = {
        {0x01CCE8, func_01CCE8, {}},
        {0x01CCD4, func_01CCD4, {}},
        {0x01CCE8, func_01CCE8, {'A', 'B'}},
        {0x01CCD4, func_01CCD4, {0x41, 0x00, 0x42, 0x00}},
    };
    for (const Case &c : cases) {
        SetUp();
        rom.put_bytes(kCode, record(c.text));
        rom.put32(0x014950, 0x01B672);  // the interpreter's command 0: a bare return
        // The return address must skip the length word and the text: kCode + 2 for the empty
        // record, kCode + 4 for "AB" and kCode + 6 for the four-byte text.
        const uint32_t behind = kCode + 2 + static_cast<uint32_t>(c.text.size());
        continuation_at(behind);
        install();
        cursor(0, 0);
        s_target = c.target;
        s_routine = c.routine;
        table.add(0x00F000, inline_caller).install();
        const auto r = GuestCall().a(1, 0x12345678).run(0x00F000);
        ASSERT_EQ(continued().size(), 1u) << std::hex << c.target;
        EXPECT_EQ(continued()[0], behind);
        // The callee uses A1 to walk the record, so it has to save the caller's value and put it
        // back.
        EXPECT_EQ(r.after.cpu.A[1], 0x12345678u);  // preserved
        EXPECT_TRUE(r.returned_to_slot());
        if (c.target == 0x01CCD4) {
            // The interpreter drew the record's characters; its zero bytes
            // are commands.
            size_t characters = 0;
            for (uint8_t b : c.text) characters += b != 0;
            EXPECT_EQ(r16(ram::kCursorColumn), characters);
        } else {
            EXPECT_EQ(r16(ram::kCursorColumn), c.text.size());
        }
    }
}

TEST_F(Text, PrinterWritesTileWordsAndSkipsPadding) {
    install();
    cursor(4, 2, 0x2000);
    const auto r = print({0x41, 0x42, 0x43, 0x00});
    // The attribute, the font base and the map's cell add up: 'A' gives 0x2000 + 0x0400 + 0x0141 =
    // 0x2541.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vram16(cell(kPlaneA, 4 + i, 2)), 0x2000 + kFontBase + 0x0100 + 0x41 + i);
    EXPECT_EQ(vram16(cell(kPlaneA, 7, 2)), 0);
    // Three characters move the column from 4 to 7; the zero byte takes no cell.
    EXPECT_EQ(r16(ram::kCursorColumn), 7);
    // A1 ends behind the whole record, the two length bytes and four text bytes, padding included.
    EXPECT_EQ(r.after.cpu.A[1], kRecord + 6);
    for (int d : {0, 1, 2, 3}) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
    EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    EXPECT_EQ(r.after.cpu.A[2], r.before.cpu.A[2]);
    EXPECT_EQ(r8(ram::kDisplayFlags), 0);  // the flags word comes back
}

TEST_F(Text, AtSignIsTile7FFWhateverTheFont) {
    install();
    cursor(0, 0, 0x4000);
    print({0x40});
    // The attribute is still added, 0x4000 + 0x07FF, but the font base and the map are left out.
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 0)), 0x47FF);
}

// With c as the negated command byte, the cases fit this rule: the low two bits less one, times
// four, give the plane, and the other bits shifted left by nine give the attribute. For $E3, c is
// 29 = $1C + 1, so the attribute is $3800 and the plane 0. For $80 the shift runs out of the word,
// which leaves attribute 0 and plane -4.
TEST_F(Text, PositionCommandsSetAttributePlaneAndCell) {
    struct Case {
        uint8_t command, column, row;
        uint16_t attribute;
        int16_t plane;
        uint16_t base;
    } cases[] = {
        {0xFE, 5, 3, 0x0000, 4, kPlaneB},  // c = 2: plane B
        {0xBF, 1, 1, 0x8000, 0, kPlaneA},  // c = 65: priority, plane A
        {0xFD, 2, 0, 0x0000, 8, kWindow},  // c = 3: window
        {0xE3, 0, 4, 0x3800, 0, kPlaneA},  // c = 29: both flips, palette line 1, plane A
        {0x80, 0, 0, 0x0000, -4, 0},       // c = 128: attribute 0, plane code 0
    };
    for (const Case &c : cases) {
        SetUp();
        install();
        // The cursor starts at another cell with another attribute, so values left over from
        // before the command would show.
        cursor(9, 9, 0x6000);
        print({c.command, c.column, c.row, 'B'});
        EXPECT_EQ(r16(ram::kCursorAttribute), c.attribute) << std::hex << int(c.command);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kCursorPlane)), c.plane)
            << std::hex << int(c.command);
        EXPECT_EQ(r16(ram::kCursorRow), c.row);
        EXPECT_EQ(r16(ram::kCursorColumn), c.column + 1);
        // Plane -4 points in front of the plane table, so there is no known cell to look at for
        // that case.
        if (c.plane >= 0) {
            EXPECT_EQ(vram16(cell(c.base, c.column, c.row)), c.attribute + kFontBase + 0x0100 + 'B')
                << std::hex << int(c.command);
        }
    }
    SetUp();
    install();
    cursor(0, 0);
    // No character follows the command, so the column stays at the value the command stored, with
    // its sign extended to a word.
    print({0xFF, 0xFF, 0x02});
    EXPECT_EQ(r16(ram::kCursorColumn), 0xFFFF);  // column byte $FF is -1
}

TEST_F(Text, CommandWithoutItsArgumentsEndsThePrint) {
    install();
    cursor(0, 0);
    put_ram(kRecord, record({'A', 0xFE}));
    // The command takes the first two of these as column and row. The remaining byte count is then
    // below zero, which ends the print; a third 'Z' printed would have moved the column to 'Z' +
    // 1.
    put_ram(kRecord + 4, {'Z', 'Z', 'Z', 'Z'});  // not part of the record
    const auto r = GuestCall().a(1, kRecord).run(0x01CCFA, func_01CCFA);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 0)), kFontBase + 0x0100 + 'A');
    EXPECT_EQ(r16(ram::kCursorColumn), 'Z');  // the command took two bytes past the text
}

TEST_F(Text, CellCounterCountsAfterTheLastCommand) {
    struct Case {
        Bytes text;
        uint16_t cells;
    } cases[] = {
        {{'A', 'A', 'I'}, 3},              // one-cell characters
        {{'B', 'C'}, 4},                   // two cells each
        {{'a', 'b'}, 3},                   // lower case as upper case
        {{'B', 0, 'A'}, 3},                // padding skipped
        {{'B', 'B', 0xFE, 0x05, 'A'}, 1},  // only what follows the command
        {{}, 0},
    };
    install();
    for (const Case &c : cases) {
        put_ram(kRecord, record(c.text));
        const auto r =
            GuestCall().d(0, 0xABCD9999).d(1, 0x1111).a(1, kRecord).run(0x01CBAE, func_01CBAE);
        // The count replaces the low word of D0 and leaves the high word $ABCD alone. A1 stays at
        // the record, unlike after a print, so the same record can be printed next.
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0000u | c.cells);
        EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
        EXPECT_EQ(r.after.cpu.A[1], kRecord);
    }
}

TEST_F(Text, CharacterCellsFoldCaseAndPointAtTheWidths) {
    install();
    // The cell count is added to what D0 holds: 'i' is folded to 'I', which is one cell wide, so 5
    // becomes 6.
    auto r = GuestCall().d(0, 5).d(1, 'i').run(0x01CBE0, func_01CBE0);
    EXPECT_EQ(r.after.cpu.D[0], 6u);
    EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, 'I');
    // A0 is the start of the width table, the entry of code 32. The set-up writes the entry of
    // code c at $0A8274 + c, which puts code 32 at this same address.
    EXPECT_EQ(r.after.cpu.A[0], 0x0A8294u);
    // Character 0 returns early, before the table is loaded, so both the count and A0 keep their
    // values.
    r = GuestCall().d(0, 5).d(1, 0x00).a(0, 7).run(0x01CBE0, func_01CBE0);
    EXPECT_EQ(r.after.cpu.D[0], 5u);
    EXPECT_EQ(r.after.cpu.A[0], 7u);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Text, ListSelectionSkipsRecordsByTheirLengths) {
    install();
    // Three records of 4, 6 and 2 bytes lie one behind the other, so they start at offsets 0, 4
    // and 10.
    put_ram(kRecord, {0, 4, 1, 2, 0, 6, 1, 2, 3, 4, 0, 2});
    struct Case {
        uint16_t n;
        uint32_t at;
    } cases[] = {{0, kRecord}, {1, kRecord + 4}, {2, kRecord + 10}};
    for (const Case &c : cases) {
        const auto r = GuestCall().d(0, c.n).a(1, kRecord).run(0x01CCC8, func_01CCC8);
        EXPECT_EQ(r.after.cpu.A[1], c.at);
        // The selection counts D0 down with DBF, which stops at -1, so a caller cannot use the
        // number again.
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    }
    cursor(0, 0);
    const auto r = GuestCall().d(0, 1).a(1, kRecord).run(0x01CCBE, func_01CCBE);
    EXPECT_EQ(r16(ram::kCursorColumn), 4);  // the interpreter drew record 1's four characters
    // Drawing record 1 leaves A1 behind it, at the start of record 2.
    EXPECT_EQ(r.after.cpu.A[1], kRecord + 10);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Text, BoxDrawsFrameRows) {
    struct Case {
        // A box has a top row, at least one middle row and a bottom row, so 1 or 2 rows asked for
        // are drawn as 3.
        uint16_t columns, rows, drawn;
    } cases[] = {{3, 3, 3}, {5, 4, 4}, {4, 1, 3}, {3, 2, 3}, {6, 6, 6}};
    for (const Case &c : cases) {
        SetUp();
        install();
        cursor(2, 1, 0x2000);
        m68k_write16(ram::kFrameTileBase, 0x0300);
        const auto r = GuestCall().d(0, c.columns).d(1, c.rows).run(0x01CB30, func_01CB30);
        // The loops go one row and one column beyond the box, where the plane must still be 0.
        for (int y = 0; y < c.drawn + 1; ++y)
            for (int x = 0; x < c.columns + 1; ++x) {
                uint16_t want = 0;
                if (y < c.drawn && x < c.columns) {
                    // The first and last rows take frame rows 0 and 2, and those between repeat
                    // row 1; columns work alike. In the 5 by 4 box, cell (2, 1) is 0x2000 + 0x0300
                    // + 0x11 + 3 + 1 = 0x2315.
                    const int row = y == 0 ? 0 : y == c.drawn - 1 ? 2 : 1;
                    const int col = x == 0 ? 0 : x == c.columns - 1 ? 2 : 1;
                    want = static_cast<uint16_t>(0x2000 + 0x0300 + 0x11 + 3 * row + col);
                }
                EXPECT_EQ(vram16(cell(kPlaneA, 2 + x, 1 + y)), want)
                    << c.columns << "x" << c.rows << " at " << x << "," << y;
            }
        // The cursor ends in the row below the box at its left column, so the next drawing
        // continues underneath.
        EXPECT_EQ(r16(ram::kCursorRow), 1 + c.drawn);
        EXPECT_EQ(r16(ram::kCursorColumn), 2);
        for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
        EXPECT_EQ(r.after.cpu.A[1], r.before.cpu.A[1]);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The source's nonzero bytes go where the destination's text ends, and the length word is
// rewritten. A zero is added when the joined text is odd: two bytes and three bytes make five,
// padded to six, so the length word is 8. A zero at the very front of the destination does not
// count as its end.
TEST_F(Text, AppendJoinsTextsAtTheFirstZero) {
    struct Case {
        const char *name;
        Bytes destination, source, joined;
    } cases[] = {
        {"odd joined text gets a pad", record({0x58, 0x59}), record({0x41, 0x42, 0x43, 0x00}),
         record({0x58, 0x59, 0x41, 0x42, 0x43, 0x00})},
        {"empty destination", record({}), record({0x41, 0x42}), record({0x41, 0x42})},
        {"leading pad stays in front", record({0x00, 0x2D, 0x34, 0x32}), record({0x41, 0x42}),
         record({0x00, 0x2D, 0x34, 0x32, 0x41, 0x42})},
        {"zero bytes of the source drop out", record({0x31, 0x00}),
         record({0x41, 0x00, 0x42, 0x00}), record({0x31, 0x41, 0x42, 0x00})},
        {"empty source leaves all alone", record({0x31, 0x32}), record({}), record({0x31, 0x32})},
    };
    install();
    for (const Case &c : cases) {
        // Bytes left by a longer earlier case are cleared, so the joined record and its pad must
        // come from this append.
        put_ram(0xFF3000, Bytes(32, 0));
        put_ram(0xFF3000, c.destination);
        put_ram(kRecord, c.source);
        const auto r =
            GuestCall().a(1, kRecord).a(3, 0xFF3000).d(0, 0x77).run(0x01CEDE, func_01CEDE);
        EXPECT_EQ(ram_bytes(0xFF3000, c.joined.size()), c.joined) << c.name;
        // A1 moves behind the source record even when it is empty, in which case it advances by
        // the two length bytes.
        EXPECT_EQ(r.after.cpu.A[1], kRecord + c.source.size()) << c.name;
        EXPECT_EQ(r.after.cpu.D[0], 0x77u);
        EXPECT_EQ(r.after.cpu.A[3], 0xFF3000u);
    }
}

TEST_F(Text, InlineAppendTakesTheRecordBehindTheCall) {
    rom.put_bytes(kCode, record({'O', 'K'}));
    // The record of "OK" is four bytes long, so the code behind it starts at kCode + 4.
    continuation_at(kCode + 4);
    install();
    put_ram(0xFF3000, record({'A'}));
    s_target = 0x01CEC4;
    s_routine = func_01CEC4;
    table.add(0x00F000, inline_caller).install();
    const auto r = GuestCall().a(3, 0xFF3000).a(1, 0x55).run(0x00F000);
    EXPECT_EQ(ram_bytes(0xFF3000, 6), record({'A', 'O', 'K', 0}));
    ASSERT_EQ(continued().size(), 1u);
    EXPECT_EQ(continued()[0], kCode + 4);
    EXPECT_EQ(r.after.cpu.A[1], 0x55u);
}

}  // namespace
}  // namespace game_text_test

namespace game_text_test {
namespace {

TEST_F(Text, PrintsThroughTheGamesCursorCell) {
    install();
    tvxq77_install_game();  // the generated table
    cursor(3, 5, 0, 4);
    print({'H', 'I'});
    EXPECT_EQ(vram16(cell(kPlaneB, 3, 5)), kFontBase + 0x0100 + 'H');
    EXPECT_EQ(vram16(cell(kPlaneB, 4, 5)), kFontBase + 0x0100 + 'I');
}

TEST_F(Text, CyclesOfTheShortRoutines) {
    install();
    struct Case {
        const char *name;
        uint32_t address;
        RecompRoutine routine;
        uint32_t d0;
        uint32_t cycles, insns;
    } cases[] = {
        // BRA.W 10, DBF 10, RTS 16
        {"list entry 0", 0x01CCC8, func_01CCC8, 0, 36, 3},
        // BRA.W, two rounds of DBF 10 + ADDA.W (A1) 12, the last DBF, RTS
        {"list entry 2", 0x01CCC8, func_01CCC8, 2, 80, 7},
        // MOVE.W 0(A1,D4.W),D3 14, ADD.W D2,D3 4, MOVE.W D3,(A0) 8, RTS 16
        {"box tile", 0x01CBA4, func_01CBA4, 0, 42, 4},
        // EXT.W 4, BEQ 10 to the bare RTS 16
        {"cells of character 0", 0x01CBE0, func_01CBE0, 0, 30, 3},
    };
    // The list entries are four bytes each, so the selection of entry 2 reads two valid length
    // words.
    put_ram(kRecord, {0, 4, 0, 0, 0, 4, 0, 0});
    for (const Case &c : cases) {
        // Both counters run on from case to case, so the values before the call are kept and the
        // differences compared.
        const uint32_t cy = g_audio_cycle_counter;
        const uint64_t n = g_native_insn_count;
        GuestCall().d(0, c.d0).a(1, kRecord).a(0, 0xFF4000).run(c.address, c.routine);
        EXPECT_EQ(g_audio_cycle_counter - cy, c.cycles) << c.name;
        EXPECT_EQ(g_native_insn_count - n, c.insns) << c.name;
    }
}

}  // namespace
}  // namespace game_text_test

namespace game_text_test {
namespace {

// The byte count of a record is unsigned: a command in a record of more
// than 32,769 bytes leaves a count above $7FFF, which is not the end of the
// text.
TEST_F(Text, CommandsInRecordsLongerThan32KGoOn) {
    // The long record stands in the image, because work RAM is also needed for the cursor words
    // and the stack.
    constexpr uint32_t kLong = 0x130000;
    struct Case {
        const char *name;
        uint32_t address;
        RecompRoutine routine;
        Bytes head;  // then zeros up to 33,000 text bytes, then tail
        Bytes tail;
    } cases[] = {
        {"cell counter", 0x01CBAE, func_01CBAE, {0xFE, 0x05}, {'A', 'B'}},
        {"printer", 0x01CCFA, func_01CCFA, {0xFE, 0x00, 0x00}, {'B'}},
    };
    for (const Case &c : cases) {
        SetUp();
        Bytes text = c.head;
        // The zeros between head and tail are padding that draws and counts nothing, so the tail
        // can be reached only by going on through the whole record. The count starts at 33,000 =
        // $80E8, which a signed test would take for negative.
        text.resize(33000 - c.tail.size(), 0);
        text.insert(text.end(), c.tail.begin(), c.tail.end());
        rom.put_bytes(kLong, record(text));
        install();
        // The cursor starts in plane A at (9, 9); the printer's command moves it to plane B at (0,
        // 0), so the 'B' found there proves that the command and the tail were both handled.
        cursor(9, 9);
        const auto r = GuestCall().d(0, 0).a(1, kLong).run(c.address, c.routine);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        if (c.address == 0x01CBAE) {
            EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 3u) << c.name;  // 'A' one cell, 'B' two
        } else {
            EXPECT_EQ(r.after.cpu.A[1], kLong + 33002) << c.name;
            EXPECT_EQ(vram16(cell(kPlaneB, 0, 0)), kFontBase + 0x0100 + 'B') << c.name;
            EXPECT_EQ(r16(ram::kCursorColumn), 1) << c.name;
        }
    }
}

}  // namespace
}  // namespace game_text_test
