// The text and command interpreter: characters in every style, every
// command of the table on synthetic strings, the byte count shared with
// the commands, and what the interpreter keeps.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/text/interpreter_fixture.h"

namespace interpreter_test {
namespace {

// The default address of print(), from which the tests measure how far A1 has moved.
constexpr uint32_t kRecord = 0xFF2000;

// Command bytes of the image's table.
constexpr uint8_t kPad = 0x00, kAll = 0xFF, kPlane = 0xFE, kAttribute = 0xFD, kColumn = 0xFC,
                  kRow = 0xFB, kColumnBy = 0xFA, kRowBy = 0xF9, kStyle = 0xF8;

// A cell is font cell plus tile base plus attribute: 'z' in style 2 gives 0x017A + 0x0020 + 0x2000
// = 0x219A. '@' takes 0x07FF in place of the first two, and attribute 1 then makes 0x0800, which
// an OR in place of the add would leave at 0x07FF.
TEST_F(Interpreter, PlainCharactersTakeTheirStylesTileBase) {
    struct Case {
        uint16_t style;
        uint16_t attribute;
        uint8_t c;
        uint16_t word;
    } cases[] = {
        {0, 0x0000, 'A', static_cast<uint16_t>(plain_cell('A') + kStyleBase[0])},
        {2, 0x2000, 'z', static_cast<uint16_t>(plain_cell('z') + kStyleBase[1] + 0x2000)},
        {8, 0x8000, 0x7F, static_cast<uint16_t>(plain_cell(0x7F) + kStyleBase[4] + 0x8000)},
        {10, 0x0000, 0x01, static_cast<uint16_t>(plain_cell(1) + kStyleBase[5])},
        {0, 0x6000, '@', 0x67FF},  // the last tile, no font cell and no base
        {2, 0x0001, '@', 0x0800},  // a 16-bit sum
    };
    for (const Case &c : cases) {
        // Starting over for each case keeps cells and cursor words of the previous one out of the
        // checks.
        SetUp();
        install();
        cursor(3, 2, c.attribute, 0, c.style);
        print({c.c});
        EXPECT_EQ(vram16(cell(kPlaneA, 3, 2)), c.word) << int(c.c) << " style " << c.style;
        EXPECT_EQ(r16(ram::kCursorColumn), 4);
        EXPECT_EQ(r16(ram::kCursorRow), 2);
    }
}

TEST_F(Interpreter, CaretIsATransparentSpace) {
    install();
    // Plants a marker in the cell at column 1 by hand. Its address 0xC002 is split into the
    // command words 0x4002 and 3, as the VDP expects them.
    m68k_write16(0xC00004, 0x4000 | (cell(kPlaneA, 1, 0) & 0x3FFF));
    m68k_write16(0xC00004, cell(kPlaneA, 1, 0) >> 14);
    m68k_write16(0xC00000, 0x1234);
    cursor(0, 0);
    // The caret must move the VDP past its cell without writing: the marker survives, 'B' still
    // lands in column 2 and the cursor counts three characters.
    print({'A', '^', 'B'});
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 0)), plain_cell('A') + kStyleBase[0]);
    EXPECT_EQ(vram16(cell(kPlaneA, 1, 0)), 0x1234);
    EXPECT_EQ(vram16(cell(kPlaneA, 2, 0)), plain_cell('B') + kStyleBase[0]);
    EXPECT_EQ(r16(ram::kCursorColumn), 3);
}

// Here '@' and '^' have no special meaning and take glyphs 7 and 8 like the other codes without an
// entry of their own. Small letters share the glyphs of their capitals.
TEST_F(Interpreter, LargeLettersAreCapitalsOneOrTwoColumnsWide) {
    struct Case {
        uint8_t c;
        std::vector<int> glyphs;
    } cases[] = {
        {'A', {0, 1}}, {'a', {0, 1}}, {'B', {5}},    {'b', {5}},
        {'@', {7, 8}}, {'^', {7, 8}}, {'{', {7, 8}},  // beyond 'z': no capital
    };
    for (const Case &c : cases) {
        SetUp();
        install();
        cursor(4, 6, 0x2000, 0, 4);
        const auto r = print({c.c});
        for (size_t k = 0; k < c.glyphs.size(); ++k) {
            const int col = 4 + static_cast<int>(k);
            EXPECT_EQ(vram16(cell(kPlaneA, col, 6)),
                      large_upper(c.glyphs[k]) + kStyleBase[2] + 0x2000)
                << int(c.c) << " column " << k;
            EXPECT_EQ(vram16(cell(kPlaneA, col, 7)),
                      large_lower(c.glyphs[k]) + kStyleBase[2] + 0x2000)
                << int(c.c) << " column " << k;
        }
        // The cell right of the last glyph must still be empty, which catches a one-column letter
        // drawn two wide.
        EXPECT_EQ(vram16(cell(kPlaneA, 4 + static_cast<int>(c.glyphs.size()), 6)), 0);
        EXPECT_EQ(r16(ram::kCursorColumn), 4 + c.glyphs.size());
        EXPECT_EQ(r16(ram::kCursorRow), 6);
        for (int d = 4; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
    }
}

TEST_F(Interpreter, LargeLetterLeavesTheVdpBehindItsLowerTile) {
    install();
    cursor(0, 0, 0, 0, 4);
    // 'B' in large letters, then plain again without re-addressing: the
    // plain cell lands right behind the lower half of the glyph.
    print({'B', kStyle, 0, 'C'});
    // The style command does not address the VDP again. 'C' therefore goes to row 1, column 1,
    // although the cursor row is still 0, and the cell beside the upper half stays empty.
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 1)), large_lower(5) + kStyleBase[2]);
    EXPECT_EQ(vram16(cell(kPlaneA, 1, 1)), plain_cell('C') + kStyleBase[0]);
    EXPECT_EQ(vram16(cell(kPlaneA, 1, 0)), 0);
}

// The second character shows that the VDP returns to the upper row after each lower half;
// otherwise 'x' would start in row 4. Unlike in the plain style, '@' and '^' are drawn from the
// font here.
TEST_F(Interpreter, TallCharactersFillTwoRows) {
    struct Case {
        uint8_t c;
    } cases[] = {{'a'}, {'@'}, {'^'}, {0x7F}};
    for (const Case &c : cases) {
        SetUp();
        install();
        cursor(10, 3, 0x4000, 0, 6);
        print({c.c, 'x'});
        for (int k = 0; k < 2; ++k) {
            const int code = k == 0 ? c.c : 'x';
            EXPECT_EQ(vram16(cell(kPlaneA, 10 + k, 3)), tall_upper(code) + kStyleBase[3] + 0x4000)
                << int(c.c);
            EXPECT_EQ(vram16(cell(kPlaneA, 10 + k, 4)), tall_lower(code) + kStyleBase[3] + 0x4000)
                << int(c.c);
        }
        EXPECT_EQ(r16(ram::kCursorColumn), 12);
        EXPECT_EQ(r16(ram::kCursorRow), 3);
        // Two characters from column 10 leave the address at column 12 of the upper row: 0xC000 +
        // 2 * (12 + 3 * 64) = 0xC198.
        EXPECT_EQ(vdp_write_address(), cell(kPlaneA, 12, 3));
    }
}

// Every command on a synthetic string: the cursor words it leaves and
// where the character behind it is drawn.
TEST_F(Interpreter, EveryCommandOfTheTable) {
    // The cursor words are those after the trailing 'Q' is drawn, so the expected column is one
    // more than the column of its cell. Where a command leaves the position alone, that means cell
    // 1 and cursor column 2.
    struct Case {
        const char *name;
        Bytes text;
        uint16_t column, row, attribute, plane, style;
        uint16_t drawn_at;  // VRAM address of the cell of the trailing 'Q'
        uint16_t word;
    } cases[] = {
        {"column",
         {kColumn, 9, 'Q'},
         10,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 9, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"column 255",
         {kColumn, 0xFF, 'Q'},
         256,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 255, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"row",
         {kRow, 200, 'Q'},
         2,
         200,
         0x2000,
         0,
         0,
         cell(kPlaneA, 1, 200),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"column by +3",
         {kColumnBy, 3, 'Q'},
         5,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 4, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"column by -1",
         {kColumnBy, 0xFF, 'Q'},
         1,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 0, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"row by -128",
         {kRowBy, 0x80, 'Q'},
         2,
         static_cast<uint16_t>(5 - 128),
         0x2000,
         0,
         0,
         cell(kPlaneA, 1, 5 - 128),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"attribute 7",
         {kAttribute, 0xFF, 'Q'},
         2,
         5,
         0xE000,
         0,
         0,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0xE000)},
        {"attribute 4",
         {kAttribute, 4, 'Q'},
         2,
         5,
         0x8000,
         0,
         0,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x8000)},
        {"attribute 1",
         {kAttribute, 1, 'Q'},
         2,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"plane 1",
         {kPlane, 1, 'Q'},
         2,
         5,
         0x2000,
         0,
         0,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"plane 2",
         {kPlane, 2, 'Q'},
         2,
         5,
         0x2000,
         4,
         0,
         cell(kWindow, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"plane 7",
         {kPlane, 7, 'Q'},
         2,
         5,
         0x2000,
         8,
         0,
         cell(kPlaneB, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        // Selector -4: the scroll table address is the base and the sprite
        // table word the row shift.
        {"plane 0",
         {kPlane, 0, 'Q'},
         2,
         5,
         0x2000,
         0xFFFC,
         0,
         static_cast<uint16_t>(kScrollTable + 2 * (1 + (5 << kSpriteTable))),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0x2000)},
        {"style 1",
         {kStyle, 1, 'Q'},
         2,
         5,
         0x2000,
         0,
         2,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[1] + 0x2000)},
        {"style 5",
         {kStyle, 5, 'Q'},
         2,
         5,
         0x2000,
         0,
         10,
         cell(kPlaneA, 1, 5),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[5] + 0x2000)},
        // Attribute 2 (palette line 1), plane B, style 1, column 30, row 7.
        {"all five",
         {kAll, 1, 3, 1, 30, 7, 'Q'},
         31,
         7,
         0x2000,
         8,
         2,
         cell(kPlaneB, 30, 7),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[1] + 0x2000)},
        {"all five, attribute 6",
         {kAll, 6, 1, 0, 0, 0, 'Q'},
         1,
         0,
         0xC000,
         0,
         0,
         cell(kPlaneA, 0, 0),
         static_cast<uint16_t>(plain_cell('Q') + kStyleBase[0] + 0xC000)},
    };
    // Absolute arguments are unsigned and relative ones signed: column 0xFF is 255, but a move by
    // 0xFF is -1. The attribute keeps three bits, so 0xFF gives 7 << 13 = 0xE000. The plane keeps
    // two and becomes (n - 1) * 4, so 7 counts as 3 and gives 8, while 0 gives -4. A style is
    // doubled: 5 gives 10.
    for (const Case &c : cases) {
        SetUp();
        install();
        cursor(1, 5, 0x2000 | 0x1801, 0, 0);  // flips and index bits the attribute command clears
        if (c.text[0] != kAttribute && c.text[0] != kAll)
            m68k_write16(ram::kCursorAttribute,
                         0x2000);  // no stray bits on the other commands' cells
        const auto r = print(c.text, kRecord);
        EXPECT_EQ(r16(ram::kCursorColumn), c.column) << c.name;
        EXPECT_EQ(r16(ram::kCursorRow), c.row) << c.name;
        EXPECT_EQ(r16(ram::kCursorAttribute), c.attribute) << c.name;
        EXPECT_EQ(r16(ram::kCursorPlane), c.plane) << c.name;
        EXPECT_EQ(r16(ram::kCursorStyle), c.style) << c.name;
        // Cells past the plane's edge follow the same 16-bit sum: row 200, column 1 lies at 0xC000
        // + 0x6402, which wraps to 0x2402.
        EXPECT_EQ(vram16(c.drawn_at), c.word) << c.name;
        EXPECT_EQ(r.after.cpu.A[1], kRecord + 2 + c.text.size()) << c.name;
        // Some cases have zero bytes among their arguments. They must be consumed by their command
        // and not come back as entry 0 calls.
        EXPECT_TRUE(pad_calls().empty()) << c.name;
    }
}

// Argument 3 becomes 3 << 13 = 0x6000. It must reach the second 'A' but not change the one already
// drawn.
TEST_F(Interpreter, AttributeAppliesFromTheNextCharacterOfTheSameString) {
    install();
    cursor(0, 0, 0x0000);
    print({'A', kAttribute, 3, 'A'});
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 0)), plain_cell('A') + kStyleBase[0]);
    EXPECT_EQ(vram16(cell(kPlaneA, 1, 0)), plain_cell('A') + kStyleBase[0] + 0x6000);
}

// On each call A1 already points behind the zero byte and D3 holds the bytes left. After the first
// pad, 'B' and the last pad remain, so D3 is 2; at the last one it is 0. The cursor counts just
// the two letters.
TEST_F(Interpreter, ZeroBytesRunEntryZeroWithTheCountBehindThem) {
    install();
    const auto r = print({'A', kPad, 'B', kPad});
    ASSERT_EQ(pad_calls().size(), 2u);
    EXPECT_EQ(pad_calls()[0].a1, kRecord + 4);
    EXPECT_EQ(pad_calls()[0].d0, 0);
    EXPECT_EQ(pad_calls()[0].d3, 2);
    EXPECT_EQ(pad_calls()[1].a1, kRecord + 6);  // the pad byte at the end
    EXPECT_EQ(pad_calls()[1].d3, 0);
    EXPECT_EQ(r.after.cpu.A[1], kRecord + 6);
    EXPECT_EQ(r16(ram::kCursorColumn), 2);
}

// The command takes its argument out of the shared byte count. If it did not, the loop would read
// on behind the record once the argument had used up the text; A1 stopping at 2 + 3 bytes shows
// that it ends there.
TEST_F(Interpreter, ArgumentsThatEndTheTextEndTheLoop) {
    install();
    const auto r = print({'A', kColumn, 20});
    EXPECT_EQ(r.after.cpu.A[1], kRecord + 5);
    EXPECT_EQ(r16(ram::kCursorColumn), 20);
    EXPECT_TRUE(r.returned_to_slot());
}

// A length word of 2 means no text, so the loop must not run at all. The address is still set from
// the cursor once: 0xC000 + 2 * (7 + 192) = 0xC18E.
TEST_F(Interpreter, EmptyRecordOnlyAddressesTheVdp) {
    install();
    cursor(7, 3);
    const auto r = print({});
    EXPECT_EQ(r.after.cpu.A[1], kRecord + 2);
    EXPECT_EQ(readdressed(), 1);
    EXPECT_EQ(vdp_write_address(), cell(kPlaneA, 7, 3));
    EXPECT_EQ(r16(ram::kCursorColumn), 7);
}

// Column 0 moved by -1 is stored as 0xFFFF, with no clamping. In 16 bits the address comes out as
// 0xC0FE, the last cell of row 1, just in front of row 2.
TEST_F(Interpreter, RelativeMoveBelowColumnZeroWraps) {
    install();
    cursor(0, 2);
    print({kColumnBy, 0xFF});
    EXPECT_EQ(r16(ram::kCursorColumn), 0xFFFF);
    EXPECT_EQ(vdp_write_address(), static_cast<uint16_t>(kPlaneA + 2 * (0xFFFF + (2 << 6))));
}

// Plane, style, attribute and position live in work RAM, so they outlast the call. The first
// string leaves column 5, row 9 on the plane at 0xE000, and the second one starts there without a
// command of its own.
TEST_F(Interpreter, SecondStringGoesOnWhereTheFirstLeftTheCursor) {
    install();
    print({kAll, 2, 3, 1, 4, 9, 'A'});
    print({'B'}, 0xFF2100);
    EXPECT_EQ(vram16(cell(kPlaneB, 5, 9)), plain_cell('B') + kStyleBase[1] + 0x4000);
    EXPECT_EQ(r16(ram::kCursorColumn), 6);
}

TEST_F(Interpreter, KeepsRegistersAndHandsTheBusyFlagBack) {
    // The busy bit is 0x10 of the word's upper byte. In 0x1234 it is set beforehand and in the
    // other three it is clear, so the check fails both if the interpreter leaves it set and if it
    // simply clears it.
    for (uint16_t flags : {0x0000, 0x0010, 0x00EF, 0x1234}) {
        SetUp();
        install();
        m68k_write16(ram::kDisplayFlags, flags);
        // Runs all three drawing paths in one string: 'A' plain, 'b' large after the five-argument
        // command sets style 2, and 'c' tall in style 3. Eleven text bytes and the length word
        // make the 13 that A1 advances.
        put_ram(kRecord, record({'A', kAll, 2, 1, 2, 3, 4, 'b', kStyle, 3, 'c'}));
        tvxq_test::GuestCall call;
        for (int d = 0; d < 8; ++d) call.d(d, 0x11111111u * (d + 1));
        for (int a = 0; a < 7; ++a) call.a(a, 0x00FF0000u + 0x100u * a);
        // Must follow the loop, which puts a filler value into A1 as well.
        call.a(1, kRecord);
        const auto r = call.run(0x01480E, func_01480E);
        EXPECT_EQ(r16(ram::kDisplayFlags), flags);
        for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]) << d;
        for (int a = 0; a < 7; ++a) {
            if (a != 1) {
                EXPECT_EQ(r.after.cpu.A[a], r.before.cpu.A[a]) << a;
            }
        }
        EXPECT_EQ(r.after.cpu.A[1], kRecord + 13);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Interpreter, VdpIsHeldBusyWhileCharactersAreDrawn) {
    install();
    // Static because the double is a plain function pointer, and a lambda that captured a local
    // would not convert to one.
    static int busy_seen;
    busy_seen = 0;
    // Entry 0 is the one command that runs a double, which makes it the place to look at the flag
    // in the middle of a print. The old double is taken out first, and the table is installed
    // again because install() has already put the earlier one in place.
    table.remove(kPadCommand).add(kPadCommand, [] {
        busy_seen = m68k_read8(ram::kDisplayFlags) & 0x10;
        recomp_rts();
    });
    table.install();
    print({kPad});
    EXPECT_EQ(busy_seen, 0x10);
    EXPECT_EQ(r16(ram::kDisplayFlags), 0);
}

}  // namespace
}  // namespace interpreter_test
