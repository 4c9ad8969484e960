// Remapped drawings: slots given in the order the cells first name tiles,
// cells drawn through their slots, and the upload of the slotted tiles.
#include "game/ram_map.h"
#include "tests/game/library/text_fixture.h"

#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state_vars.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;

// The map is a width word, a height word and then the cell words row by row from kMap + 4.
constexpr uint32_t kMap = 0x110000;
constexpr uint32_t kBlock = 0x120000;  // header word, then the tiles

class Remap : public GameText {
protected:
    void map(uint16_t width, uint16_t height, const std::vector<uint16_t> &cells) {
        rom.put16(kMap, width).put16(kMap + 2, height).put_words(kMap + 4, cells);
    }
    // A raw block of n tiles whose tile t is 32 bytes of t + 1, and 32
    // bytes of $EE behind it.
    void raw_block(uint16_t n) {
        // The header word stands in front of the tiles and the upload finds it there, since A0 is
        // handed over as kBlock + 2.
        rom.put16(kBlock, n);
        for (uint32_t t = 0; t < n; ++t)
            for (uint32_t i = 0; i < 32; ++i)
                rom.put8(kBlock + 2 + 32 * t + i, static_cast<uint8_t>(t + 1));
        // $EE differs from the fill of every tile used here, so a round that runs past the last
        // tile shows in VRAM.
        for (uint32_t i = 0; i < 32; ++i) rom.put8(kBlock + 2 + 32 * n + i, 0xEE);
    }
    // The start zeroes the slot table and sets the next slot to 1. Slot 0 thus means "no slot
    // yet", and a drawing reads the table with that meaning.
    tvxq_test::GuestCallResult start() { return GuestCall().run(0x01C672, func_01C672); }
    // The drawing reads each cell's tile number, gives the tile the next slot if its table byte is
    // still 0, and writes base + slot - 1 to the plane at the cursor.
    tvxq_test::GuestCallResult draw(uint16_t columns, uint16_t rows, uint16_t base) {
        return GuestCall()
            .d(0, 0)
            .d(1, 0)
            .d(2, columns)
            .d(3, rows)
            .d(4, base)
            .a(1, kMap)
            .run(0x01C690, func_01C690);
    }
    // The base must be the one given to draw(), because the upload puts the tile of slot s at VRAM
    // tile base + s - 1, where the drawn cells look for it.
    tvxq_test::GuestCallResult upload(uint16_t base) {
        return GuestCall().a(0, kBlock + 2).d(4, base).run(0x01C71A, func_01C71A);
    }
    // Byte value filling the 32 bytes of VRAM tile t, or -1 when mixed.
    static int vram_tile(uint32_t t) {
        // The fill is a byte, 0 to 255, so the -1 for a mixed tile cannot be taken for one.
        const uint8_t first = static_cast<uint8_t>(vram16(t * 32) >> 8);
        for (uint32_t i = 0; i < 32; i += 2)
            if (vram16(t * 32 + i) != (first << 8 | first)) return -1;
        return first;
    }
};

TEST_F(Remap, SlotsFollowTheFirstUseAndTheUploadSendsOnlyThem) {
    map(4, 1, {7, 3, 7, 9});
    raw_block(10);
    install();
    m68k_write16(ram::kCursorAttribute, 0);
    start();
    EXPECT_EQ(r8(ram::kNextRemapSlot), 1);
    const auto d = draw(4, 1, 0x0200);
    EXPECT_TRUE(d.returned_to_slot());
    // Tile 7 takes slot 1, tile 3 slot 2, the second 7 finds slot 1 again and tile 9 takes slot 3.
    const uint16_t expect[] = {0x0200, 0x0201, 0x0200, 0x0202};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vram16(cell(kPlaneA, i, 0)), expect[i]) << i;
    EXPECT_EQ(r8(ram::kNextRemapSlot), 4);
    EXPECT_EQ(r16(ram::kCursorRow), 0);  // the row word comes back
    for (int r = 0; r < 8; ++r) EXPECT_EQ(d.after.cpu.D[r], d.before.cpu.D[r]) << "D" << r;
    for (int r = 0; r < 7; ++r) EXPECT_EQ(d.after.cpu.A[r], d.before.cpu.A[r]) << "A" << r;
    const auto u = upload(0x0200);
    EXPECT_EQ(vram_tile(0x200), 8);   // block tile 7
    EXPECT_EQ(vram_tile(0x201), 4);   // block tile 3
    EXPECT_EQ(vram_tile(0x202), 10);  // block tile 9
    EXPECT_EQ(vram_tile(0x203), 0);
    // D4 comes back as base plus the next slot, 0x0200 + 4. That is one above 0x0203, the first
    // tile not written, because slots count from 1.
    EXPECT_EQ(u.after.cpu.D[4] & 0xFFFF, 0x0204u);
    EXPECT_EQ(u.after.cpu.D[1], 4u);
    EXPECT_EQ(u.after.cpu.A[0], kBlock + 2);
    EXPECT_EQ(u.after.cpu.A[3] & 0xFFFFFF, ram::kTileRemapTable + 11);  // N + 1 slot bytes read
    EXPECT_TRUE(u.returned_to_slot());
}

// A CLR of memory reads its operand before writing it, as the 68000 and
// the floor do: the start's 460-word clear makes two accesses per word.
TEST_F(Remap, StartClearReadsEachWordBeforeWritingIt) {
    // An empty routine is run first to learn how many accesses the call itself makes; they are
    // subtracted below.
    GuestCall().run(0x00F000, [] { recomp_rts(); });
    const uint32_t harness = s_watchdog_counter;
    SetUp();
    start();
    // The sum is 4 + 920 + 1 = 925 accesses; a clear that did not read first would give 465.
    const uint32_t movem = 2 + 2, next_slot = 1, clear = 460 * 2;
    EXPECT_EQ(s_watchdog_counter - harness, movem + clear + next_slot);
}

TEST_F(Remap, CellKeepsItsFlipsAndTakesTheCursorAttribute) {
    // In $1807 the low eleven bits name tile 7 and $1800 holds both flips. Tile 7 takes slot 1, so
    // the word becomes $1800 + $2000 + $0200 = $3A00.
    map(1, 1, {0x1807});
    install();
    m68k_write16(ram::kCursorAttribute, 0x2000);
    start();
    draw(1, 1, 0x0200);
    EXPECT_EQ(vram16(cell(kPlaneA, 0, 0)), 0x3A00);
}

TEST_F(Remap, DrawingTwiceGivesNoNewSlots) {
    map(3, 2, {5, 6, 5, 6, 8, 5});
    install();
    m68k_write16(ram::kCursorColumn, 2);
    m68k_write16(ram::kCursorRow, 1);
    start();
    draw(3, 2, 0x0100);
    const uint8_t after_first = r8(ram::kNextRemapSlot);
    EXPECT_EQ(after_first, 4);
    const uint16_t expect[2][3] = {{0x0100, 0x0101, 0x0100}, {0x0101, 0x0102, 0x0100}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(vram16(cell(kPlaneA, 2 + c, 1 + r)), expect[r][c]);
    // No start() stands between the two drawings, so the table still holds the slots of tiles 5, 6
    // and 8 and the counter stays at 4.
    draw(3, 2, 0x0100);
    EXPECT_EQ(r8(ram::kNextRemapSlot), after_first);
    // The table is indexed by tile number: tiles 5, 6 and 8 hold slots 1, 2 and 3, and tile 7,
    // which no cell names, stays 0.
    EXPECT_EQ(ram_bytes(ram::kTileRemapTable + 5, 4), (std::vector<uint8_t>{1, 2, 0, 3}));
}

TEST_F(Remap, SlotNumberWrapsAfter255) {
    std::vector<uint16_t> cells;
    // Cell t names tile t, so tile t takes slot t + 1 until the byte overflows at tile 255.
    for (uint16_t t = 0; t < 257; ++t) cells.push_back(t);
    map(257, 1, cells);
    install();
    start();
    draw(257, 1, 0x0100);
    // Tile 254 takes slot 255; the byte then wraps, tile 255 takes slot 0
    // (drawn as the tile before the base, and never uploaded) and tile 256
    // repeats slot 1.
    EXPECT_EQ(r8(ram::kTileRemapTable + 254), 255);
    EXPECT_EQ(r8(ram::kTileRemapTable + 255), 0);
    EXPECT_EQ(r8(ram::kTileRemapTable + 256), 1);
    EXPECT_EQ(r8(ram::kNextRemapSlot), 2);
    EXPECT_EQ(vram16(kPlaneA + 2 * 254), 0x01FE);
    EXPECT_EQ(vram16(kPlaneA + 2 * 255), 0x00FF);
    EXPECT_EQ(vram16(kPlaneA + 2 * 256), 0x0100);
}

TEST_F(Remap, RawUploadRunsOneRoundMoreThanTheHeaderCount) {
    struct Case {
        const char *name;
        uint16_t header;
        std::vector<uint8_t> slots;
        uint8_t next;
        std::vector<std::pair<uint32_t, int>> tiles;  // VRAM tile -> fill byte
    } cases[] = {
        {"slots 0 2 0 1 0", 4, {0, 2, 0, 1, 0}, 3, {{0x301, 2}, {0x300, 4}, {0x302, 0}}},
        {"fifth slot byte sends the bytes behind the block",
         4,
         {0, 0, 0, 0, 1},
         2,
         {{0x300, 0xEE}}},
        {"header 0 sends the 32 bytes behind the header", 0, {3}, 4, {{0x302, 0xEE}}},
        {"start and upload without a draw", 2, {0, 0, 0}, 1, {{0x300, 0}}},
    };
    for (const Case &c : cases) {
        // The guest is set up anew for each case; otherwise tiles sent by an earlier case could
        // stand where the last case expects 0.
        SetUp();
        raw_block(c.header);
        install();
        start();
        // The slot bytes go in after start(), which would clear them. Byte t is the slot of block
        // tile t: in the first case tile 1 has slot 2 and lands at 0x301, tile 3 has slot 1 and
        // lands at 0x300.
        put_ram(ram::kTileRemapTable, c.slots);
        g_ram[ram::kNextRemapSlot & 0xFFFF] = c.next;
        const auto u = upload(0x0300);
        for (const auto &t : c.tiles)
            EXPECT_EQ(vram_tile(t.first), t.second) << c.name << " tile " << t.first;
        EXPECT_EQ(u.after.cpu.D[4] & 0xFFFF, 0x0300u + c.next) << c.name;
        EXPECT_EQ(u.after.cpu.A[3] & 0xFFFFFF, ram::kTileRemapTable + c.header + 1) << c.name;
    }
}

TEST_F(Remap, CompressedUploadRunsTheStreamInSlotMode) {
    // The set top bit of the header sends the upload to the stream driver at $01C8FE instead of
    // the raw copy.
    rom.put16(kBlock, 0x8003);
    install();
    start();
    struct Seen {
        uint32_t d1, d4, a0, a3;
    };
    // The table takes a plain routine without captures, so the registers it sees are passed out
    // through a static.
    static Seen seen;
    table.add(0x01C8FE, [] {
        seen = {g_cpu.D[1], g_cpu.D[4], g_cpu.A[0], g_cpu.A[3]};
        recomp_rts();
    });
    table.install();
    g_ram[ram::kNextRemapSlot & 0xFFFF] = 5;
    const auto u = upload(0x0040);
    EXPECT_EQ(seen.d1, 1u);  // odd: slot mode
    EXPECT_EQ(seen.d4 & 0xFFFF, 0x0040u);
    EXPECT_EQ(seen.a0, kBlock + 2);
    EXPECT_EQ(seen.a3 & 0xFFFFFF, ram::kTileRemapTable);
    EXPECT_EQ(u.after.cpu.D[4] & 0xFFFF, 0x0045u);
}

TEST_F(Remap, DisplayFlagsWordIsHeldAndGivenBack) {
    map(1, 1, {1});
    raw_block(1);
    install();
    m68k_write16(ram::kDisplayFlags, 0x0102);
    start();
    static uint8_t during;
    table.add(0x01CAAE, [] {
        during = static_cast<uint8_t>(m68k_read8(ram::kDisplayFlags));
        g_cpu.A[0] = 0xC00000;
        recomp_rts();
    });
    table.install();
    draw(1, 1, 0x10);
    // The high byte of the flags word was $01; while the drawing runs it also has bit 4 set,
    // giving $11.
    EXPECT_EQ(during, 0x11);
    EXPECT_EQ(r16(ram::kDisplayFlags), 0x0102);
    upload(0x10);
    EXPECT_EQ(r16(ram::kDisplayFlags), 0x0102);
}

}  // namespace
}  // namespace game_text_test
