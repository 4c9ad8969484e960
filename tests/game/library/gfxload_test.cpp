// Graphics loads: raw blocks by DMA, through an inline colour map, code
// streams through the driver and the ring flush (stand-in code entries), the
// slot mode of the flush, the colour-mapped upload and the resource drawer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/library/video_fixture.h"

namespace game_video {
namespace {

// The header word sits here and the data begins two bytes behind it. Bit 15 of the header tells a
// code stream from raw tiles, and the other bits count tiles of 32 bytes.
constexpr uint32_t kBlock = 0x040000;
constexpr uint32_t kLiteralEntry = 0x030000;
constexpr uint32_t kEndEntry = 0x030010;

// Stand-in code entries with a format of their own: $1x, n, then n + 1
// literal bytes; $Fx ends the stream. They keep the decoder state as the
// game's entries do: D1.b the ring position, a flush at every wrap and one
// at the end, which then returns over the driver.
void stub_literal() {
    // A0 is already past the control byte here, so this reads the count. It is stored less one:
    // 0x00 means 1 byte and 0xFF means 256, and an empty literal cannot be written.
    const uint32_t n = m68k_read8(g_cpu.A[0]) + 1u;
    g_cpu.A[0] += 1;
    recomp_step(8);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = m68k_read8(g_cpu.A[0]);
        g_cpu.A[0] += 1;
        // The low byte of D1 is the offset into the ring at A1, so the ring is 256 bytes long
        // whatever the upper bits of D1 hold.
        m68k_write8(g_cpu.A[1] + (g_cpu.D[1] & 0xFF), b);
        // The byte size matters: 0xFF has to wrap to 0x00 without a carry into the rest of D1,
        // since the test below takes zero for a full ring.
        recomp_set_d(1, g_cpu.D[1] + 1, kSizeB);
        recomp_step(20);
        if ((g_cpu.D[1] & 0xFF) == 0 && recomp_bsr(0x030008, 0x03000C, 0x01C86E, func_01C86E))
            return;
    }
    recomp_rts();
}
// The flush here is unconditional. After a stream that ends exactly on a wrap, D1.b is 0 and the
// full ring goes out once more, which is why 512 decoded bytes reach 768 bytes of VRAM.
void stub_end() {
    if (recomp_bsr(0x030012, 0x030016, 0x01C86E, func_01C86E)) return;
    // The order follows the stack: the return address into the driver lies on top, the driver's
    // saved registers under it, and then the address that recomp_rts takes to get back to the
    // driver's caller.
    recomp_sp_add(4);  // the driver's JSR return
    recomp_step(8);
    recomp_movem_postinc(7, 0x070F, true);  // the driver's saved D0-D3/A0-A2
    // Four data and three address registers of 4 bytes make the 28.
    g_split_sp_popped -= 28;                // registers, not return addresses
    recomp_step(recomp_movem_cycles(7, true, false));
    recomp_rts();
}

// As 7 is odd, 256 indices in a row give 256 different values, so a byte that lands at a wrong
// place within the ring shows up.
uint8_t stream_byte(uint32_t i) { return static_cast<uint8_t>(i * 7 + 3); }

// A compressed block whose stream decodes to n bytes.
void put_stream(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t tiles, uint32_t n) {
    // Setting bit 15 marks a code stream: 10 tiles give the header 0x800A. The count is
    // independent of n, so a test can make the two disagree.
    rom.put16(at, static_cast<uint16_t>(0x8000 | tiles));
    uint32_t p = at + 2, i = 0;
    while (i < n) {
        // One literal holds at most 256 bytes because its count is a single byte. For n = 320 the
        // stream gets a chunk of 256 with count byte 0xFF, then one of 64 with 0x3F.
        const uint32_t chunk = n - i > 256 ? 256 : n - i;
        rom.put8(p, 0x10).put8(p + 1, static_cast<uint8_t>(chunk - 1));
        p += 2;
        for (uint32_t k = 0; k < chunk; ++k) rom.put8(p++, stream_byte(i + k));
        i += chunk;
    }
    rom.put8(p, 0xF0);
}

// The first zero comes at index 155, so in the 64 or 96 bytes used here a loaded byte always
// differs from VRAM that was left at zero.
uint8_t tile_byte(uint32_t i) { return static_cast<uint8_t>(i * 13 + 0x21); }

// The count goes into the header as it is, so it must stay below 0x8000 or the block would be
// taken for a code stream.
void put_raw(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t tiles) {
    rom.put16(at, tiles);
    for (uint32_t i = 0; i < 32u * tiles; ++i) rom.put8(at + 2 + i, tile_byte(i));
}

// Pixel value v through a colour map of 8 bytes.
uint8_t mapped(const uint8_t *map, uint8_t v) {
    // A map byte holds two entries, the even value in its high nibble and the odd one in its low
    // nibble. With a first pair of bytes 0xFE, 0xDC, value 2 gives 0xD and value 3 gives 0xC.
    return v & 1 ? map[v >> 1] & 0xF : map[v >> 1] >> 4;
}
uint8_t mapped_byte(const uint8_t *map, uint8_t b) {
    // The two pixels of a byte are mapped separately. Through the reversing map used below, 0x3A
    // becomes 0xC5: 3 turns into 0xC and 0xA into 5.
    return static_cast<uint8_t>(mapped(map, b >> 4) << 4 | mapped(map, b & 0xF));
}

// Fixture whose ROM carries a routine table of 16 long addresses at 0x01CA6E, indexed by the high
// nibble of a control byte. Tests that edit rom_ afterwards call reinstall() before they run guest
// code.
class Gfx : public VideoTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (int i = 0; i < 16; ++i) rom_.put32(0x01CA6E + 4 * i, 0);
        // Nibble 1 selects the literal and nibble 15 the end code, which matches the 0x10 and 0xF0
        // that put_stream writes. The other rows stay 0, so a stream must not use them.
        rom_.put32(0x01CA6E + 4 * 1, kLiteralEntry);
        rom_.put32(0x01CA6E + 4 * 15, kEndEntry);
        // The ROM table yields just an address; this registration ties the address to the host
        // function that runs for it.
        table_.add(kLiteralEntry, stub_literal).add(kEndEntry, stub_end);
        install_rom();
    }
    void reinstall() { install_rom(); }
};

// D4.w is the destination as a tile number: 0x20 * 32 = VRAM 0x400. Three tiles fill 96 bytes, so
// 0x460 is the first byte that must stay zero.
TEST_F(Gfx, RawBlockGoesInOneDma) {
    put_raw(rom_, kBlock, 3);
    reinstall();
    GuestCallResult r = GuestCall()
                            .d(0, 0xD0)
                            .d(1, 0xD1)
                            .d(2, 0xD2)
                            .d(3, 0xD3)
                            .d(4, 0x44440020)
                            .a(0, 0xA0)
                            .a(1, 0xA1)
                            .a(2, kBlock)
                            .ram32(ram::kTileColourMapPointer, 0x1234)
                            .run(0x01C82C, func_01C82C);
    EXPECT_TRUE(r.returned_to_slot());
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(r.after.vram[0x400 + i], tile_byte(i)) << i;
    EXPECT_EQ(r.after.vram[0x460], 0);
    // D4 moves on by the tile count, ready for a following load, and its upper word 0x4444 has to
    // survive the addition.
    EXPECT_EQ(r.after.cpu.D[4], 0x44440023u);
    // This entry works without a map, so it must clear the pointer; the 0x1234 set above stands
    // for one left over from an earlier load.
    EXPECT_EQ(ram32(r.after.ram, ram::kTileColourMapPointer), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.after.cpu.D[i], 0xD0u + i);
    EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
    EXPECT_EQ(r.after.cpu.A[2], kBlock);
}

// A DMA length of 0 means 0x10000 words to the VDP, so a zero count that got through would spread
// over all of VRAM. Hence the full 64 KB are compared, not just the destination.
TEST_F(Gfx, EmptyBlockLoadsNothing) {
    rom_.put16(kBlock, 0);
    reinstall();
    GuestCallResult r = GuestCall().d(4, 0x0020).a(2, kBlock).run(0x01C82C, func_01C82C);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[4], 0x0020u);
    for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(r.after.vram[a], 0) << a;
}

// The 8 map bytes lie in the code stream right behind the call, so the return address doubles as
// the map pointer. The routine has to step over them before it returns.
TEST_F(Gfx, InlineColourMap) {
    const uint8_t identity[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const uint8_t all15[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t zero_to_5[8] = {0x51, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The three maps cover no change, every pixel forced to 15, and colour 0 alone turned into 5,
    // which shows that transparent pixels go through the map as well.
    for (const uint8_t *map : {identity, all15, zero_to_5}) {
        rom_ = tvxq_test::SyntheticRom();
        // kGuestSentinel is the return address of the guest call, so this puts the map where
        // inline data would follow the call instruction.
        for (int i = 0; i < 8; ++i) rom_.put8(tvxq_test::kGuestSentinel + i, map[i]);
        put_raw(rom_, kBlock, 2);
        rom_.put8(kBlock + 2, 0x00);  // a transparent pair
        reinstall();
        GuestCallResult r =
            GuestCall().d(4, 0x0010).a(1, 0xA1).a(2, kBlock).run(0x01C820, func_01C820);
        EXPECT_TRUE(r.returned_to_slot());
        // Returning to the unchanged address would run the map bytes as code.
        EXPECT_EQ(ram32(r.after.ram, r.slot), tvxq_test::kGuestSentinel + 8u)
            << "returns behind the map";
        EXPECT_EQ(ram32(r.after.ram, ram::kTileColourMapPointer), tvxq_test::kGuestSentinel);
        EXPECT_EQ(r.after.cpu.D[4], 0x0012u);
        EXPECT_EQ(r.after.cpu.A[1], tvxq_test::kGuestSentinel) << "A1 left at the map";
        for (uint32_t i = 0; i < 64; ++i) {
            // put_raw wrote tile_byte(0) first and the test then replaced it, so index 0 needs its
            // own source value. Under zero_to_5 it becomes 0x55.
            const uint8_t b = i == 0 ? 0x00 : tile_byte(i);
            ASSERT_EQ(r.after.vram[0x200 + i], mapped_byte(map, b)) << i;
        }
    }
}

// The decoded length, the header's count and the VRAM range are kept apart because they can
// differ: 512 decoded bytes make 16 tiles, yet 768 bytes are written.
struct StreamCase {
    const char *name;
    uint32_t bytes;
    uint16_t tiles;  // the header's count, whatever the stream writes
    uint32_t reach;  // VRAM bytes written from the destination on
};

TEST_F(Gfx, CodeStreamThroughTheRing) {
    const StreamCase cases[] = {
        {"320 bytes: a wrap and 64 at the end", 320, 10, 320},
        {"512 bytes: the last 256 sent twice", 512, 16, 768},
        {"32 bytes: the end code alone", 32, 1, 32},
        {"header count differs from the stream", 64, 7, 64},
    };
    for (const StreamCase &c : cases) {
        SCOPED_TRACE(c.name);
        rom_ = tvxq_test::SyntheticRom();
        // The new ROM has lost the rows that SetUp wrote, so the routine table is filled again
        // before the install.
        for (int i = 0; i < 16; ++i) rom_.put32(0x01CA6E + 4 * i, 0);
        rom_.put32(0x01CA6E + 4 * 1, kLiteralEntry);
        rom_.put32(0x01CA6E + 4 * 15, kEndEntry);
        put_stream(rom_, kBlock, c.tiles, c.bytes);
        reinstall();
        GuestCallResult r = GuestCall()
                                .d(0, 0xD0)
                                .d(1, 0xD1)
                                .d(2, 0xD2)
                                .d(3, 0xD3)
                                .d(4, 0x0100)
                                .a(0, 0xA0)
                                .a(1, 0xA1)
                                .a(2, kBlock)
                                .run(0x01C82C, func_01C82C);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.unwind, 0);
        for (uint32_t i = 0; i < c.reach; ++i) {
            // Past the decoded length the data is the last ring again. In the 512-byte case, index
            // 512 is compared with source byte 256; in the other cases reach equals bytes and the
            // second branch is not taken.
            const uint32_t source = i < c.bytes ? i : i - 256;
            ASSERT_EQ(r.after.vram[0x2000 + i], stream_byte(source)) << i;
        }
        EXPECT_EQ(r.after.vram[0x2000 + c.reach], 0);
        // The advance comes from the header, not from the amount written: the 64-byte stream fills
        // two tiles, but its count of 7 takes D4 to 0x0107.
        EXPECT_EQ(r.after.cpu.D[4], 0x0100u + c.tiles);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.after.cpu.D[i], 0xD0u + i);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
        EXPECT_EQ(r.after.cpu.A[2], kBlock);
        // The ring holds the last bytes decoded.
        EXPECT_EQ(ram8(r.after.ram, ram::kGraphicsRing + ((c.bytes - 1) & 0xFF)),
                  stream_byte(c.bytes - 1));
    }
}

// 320 bytes take two flushes, one at the wrap and one for the 64 left over, so the map has to
// apply to both. The first stream byte 0x03 arrives in VRAM as 0xFC.
TEST_F(Gfx, CodeStreamThroughAColourMap) {
    const uint8_t reverse[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    for (int i = 0; i < 8; ++i) rom_.put8(tvxq_test::kGuestSentinel + i, reverse[i]);
    put_stream(rom_, kBlock, 10, 320);
    reinstall();
    GuestCallResult r = GuestCall().d(4, 0x0100).a(2, kBlock).run(0x01C820, func_01C820);
    EXPECT_TRUE(r.returned_to_slot());
    for (uint32_t i = 0; i < 320; ++i)
        ASSERT_EQ(r.after.vram[0x2000 + i], mapped_byte(reverse, stream_byte(i))) << i;
    EXPECT_EQ(r.after.cpu.D[4], 0x010Au);
}

// Calls the flush alone, with two tiles in the ring and A3 at one slot byte per tile. A slot s
// sends its tile to number D4 + s - 1, and slot 0 drops the tile.
TEST_F(Gfx, SlotModeFlushWritesTilesToTheirSlots) {
    GuestCall call = GuestCall()
                         .d(0, 0xD0)
                         .d(1, 64)
                         .d(2, 0xD2)
                         .d(3, 0x0001)
                         .d(4, 0x0050)
                         .a(0, 0xA0)
                         .a(1, ram::kGraphicsRing)
                         .a(3, 0xFF9000)
                         .ram8(0xFF9000, 3)
                         .ram8(0xFF9001, 0);
    // No decoder runs in this test, so the ring is filled by hand; D1 = 64 tells the flush how
    // much of it is valid.
    for (uint32_t i = 0; i < 64; ++i) call.ram8(ram::kGraphicsRing + i, stream_byte(i));
    GuestCallResult r = call.run(0x01C86E, func_01C86E);
    EXPECT_TRUE(r.returned_to_slot());
    // Slot 3 gives tile 0x50 + 3 - 1 = 0x52, which is VRAM 0xA40.
    const uint32_t at = (0x50 + 3 - 1) * 32;
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(r.after.vram[at + i], stream_byte(i)) << i;
    uint32_t changed = 0;
    for (uint32_t a = 0; a < 0x10000; ++a) changed += r.after.vram[a] != 0;
    EXPECT_LE(changed, 32u) << "the tile with slot 0 is skipped";
    // A3 also moves past the slot byte of the dropped tile, or the following tiles would take the
    // wrong slots.
    EXPECT_EQ(r.after.cpu.A[3], 0xFF9002u);
    EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
    EXPECT_EQ(r.after.cpu.D[1], 64u);
    EXPECT_EQ(r.after.cpu.D[3], 1u);
    EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    EXPECT_EQ(r.after.cpu.A[1], ram::kGraphicsRing);
}

// D0 counts words and D1 is a VRAM byte address, unlike the loader's tile number. A0 points at the
// source and A1 at the map.
TEST_F(Gfx, ColourMappedUpload) {
    const uint8_t reverse[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    GuestCall call = GuestCall()
                         .d(0, 3)
                         .d(1, 0x0800)
                         .a(0, 0xFF8000)
                         .a(1, 0xFF8100)
                         .ram8(ram::kDisplayFlags, 0x02);
    const uint16_t words[3] = {0x0123, 0xF00F, 0x4567};
    for (int i = 0; i < 3; ++i) call.ram16(0xFF8000 + 2 * i, words[i]);
    for (int i = 0; i < 8; ++i) call.ram8(0xFF8100 + i, reverse[i]);
    GuestCallResult r = call.run(0x01BF1E, func_01BF1E);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(vram16(r.after.vram, 0x0800), 0xFEDC);
    // The four pixels of a word are mapped one by one: 0xF00F has F, 0, 0, F and becomes 0, F, F,
    // 0.
    EXPECT_EQ(vram16(r.after.vram, 0x0802), 0x0FF0);
    EXPECT_EQ(vram16(r.after.vram, 0x0804), 0xBA98);
    EXPECT_EQ(r.after.cpu.D[0], 3u);
    EXPECT_EQ(r.after.cpu.D[1], 0x0800u);
    EXPECT_EQ(r.after.cpu.A[0], 0xFF8000u);
    EXPECT_EQ(r.after.cpu.A[1], 0xFF8100u);
    EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), 0x02);
}

constexpr uint32_t kMap = 0x050000;
constexpr uint32_t kPalettes = 0x050100;
constexpr uint32_t kResourceBlock = 0x050200;

struct DrawCase {
    const char *name;
    uint16_t mask;
    std::vector<int> lines;  // palette lines copied
    uint16_t attribute;
    uint16_t cell11;      // map cell 11
    uint16_t first_word;  // word drawn for it
};

TEST_F(Gfx, ResourceDrawer) {
    const DrawCase cases[] = {
        {"mask 5", 5, {0, 2}, 0x0000, 11, 0x010B},
        {"mask 8", 8, {3}, 0x0000, 11, 0x010B},
        {"mask 0", 0, {}, 0x0000, 11, 0x010B},
        {"priority from the cursor", 0, {}, 0x8000, 0x0805, 0x8905},
        {"a bit in both ends up clear", 0, {}, 0x0800, 0x0805, 0x0105},
    };
    for (const DrawCase &c : cases) {
        SCOPED_TRACE(c.name);
        rom_ = tvxq_test::SyntheticRom();
        // The map starts with its width and height, and the cells follow row by row. As the cells
        // count up from 0, a drawn word tells which cell it came from.
        rom_.put16(kMap, 10).put16(kMap + 2, 4);
        for (uint32_t i = 0; i < 40; ++i) rom_.put16(kMap + 4 + 2 * i, static_cast<uint16_t>(i));
        // Cell 11 is row 1, column 1 of a map 10 wide, the top left corner of the part that D0 to
        // D3 choose: 3 columns by 2 rows.
        rom_.put16(kMap + 4 + 2 * 11, c.cell11);
        for (uint32_t i = 0; i < 128; ++i) rom_.put8(kPalettes + i, static_cast<uint8_t>(0x80 + i));
        put_raw(rom_, kResourceBlock, 2);
        reinstall();
        GuestCallResult r = GuestCall()
                                .d(0, 1)
                                .d(1, 1)
                                .d(2, 3)
                                .d(3, 2)
                                .d(4, 0x0100)
                                .d(5, c.mask)
                                .d(6, 0xD6)
                                .a(0, kPalettes)
                                .a(1, kMap)
                                .a(2, kResourceBlock)
                                .a(3, 0xA3)
                                .ram16(ram::kPlaneABase, 0xC000)
                                .ram16(ram::kPlaneAShift, 6)
                                .ram16(ram::kCursorColumn, 5)
                                .ram16(ram::kCursorRow, 6)
                                .ram16(ram::kCursorAttribute, c.attribute)
                                .ram16(ram::kCursorPlane, 0)
                                .ram8(ram::kDisplayFlags, 0x01)
                                .run(0x01C79C, func_01C79C);
        EXPECT_TRUE(r.returned_to_slot());
        // With a shift of 6 a plane row has 64 cells of 2 bytes. Column 5 in row 6 is 0xC000 + 2 *
        // 389 = 0xC30A, and the next row lies 0x80 further on.
        const uint32_t row0 = 0xC000 + 2 * (5 + (6 << 6)), row1 = 0xC000 + 2 * (5 + (7 << 6));
        EXPECT_EQ(vram16(r.after.vram, row0), c.first_word);
        const uint16_t attr = c.attribute & 0xF800;
        EXPECT_EQ(vram16(r.after.vram, row0 + 2), (0x0100 + 12) ^ attr);
        EXPECT_EQ(vram16(r.after.vram, row0 + 4), (0x0100 + 13) ^ attr);
        // The fourth column must stay empty, as the part drawn is three cells wide.
        EXPECT_EQ(vram16(r.after.vram, row0 + 6), 0);
        // One map row down is 10 cells on, so the second row starts with cell 21 and not with cell
        // 14.
        EXPECT_EQ(vram16(r.after.vram, row1), (0x0100 + 21) ^ attr);
        EXPECT_EQ(vram16(r.after.vram, row1 + 4), (0x0100 + 23) ^ attr);
        for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(r.after.vram[0x2000 + i], tile_byte(i)) << i;
        for (int line = 0; line < 4; ++line) {
            bool copied = false;
            // With an empty list no line counts as copied, so mask 0 requires the whole buffer to
            // stay zero.
            for (int l : c.lines) copied |= l == line;
            for (uint32_t i = 0; i < 32; ++i)
                EXPECT_EQ(ram8(r.after.ram, ram::kPaletteBuffer + 32 * line + i),
                          copied ? 0x80 + 32 * line + i : 0)
                    << line << "," << i;
        }
        EXPECT_EQ(ram8(r.after.ram, ram::kPaletteBufferEnd), 0);
        EXPECT_EQ(ram16(r.after.ram, ram::kCursorRow), 6) << "the row word comes back";
        EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), 0x01);
        EXPECT_EQ(r.after.cpu.D[4], 0x0102u);
        EXPECT_EQ(r.after.cpu.D[5], c.mask);
        EXPECT_EQ(r.after.cpu.D[6], 0xD6u);
        EXPECT_EQ(r.after.cpu.A[0], kPalettes);
        EXPECT_EQ(r.after.cpu.A[3], 0xA3u);
        EXPECT_EQ(r.after.cpu.D[3], 2u);
    }
}

}  // namespace
}  // namespace game_video

namespace game_video {
namespace {

// The loader, the driver and the flush with the game's own code entries
// (the generated routine table), on a stream of a literal, a zero run, a
// byte run and the end code: 64 bytes, two tiles.
TEST_F(Gfx, CodeStreamThroughTheGameCodeEntries) {
    rom_ = tvxq_test::SyntheticRom();
    // The table's choice of entry per high nibble is the image's; this one
    // maps $0x/$1x to the literal, $2x to the zero run, $3x to the byte run
    // and $Fx to the mirror copy whose distance byte 0 is the end code.
    for (int i = 0; i < 16; ++i) rom_.put32(0x01CA6E + 4 * i, 0x01C922);
    rom_.put32(0x01CA6E + 4 * 2, 0x01C93E);
    rom_.put32(0x01CA6E + 4 * 3, 0x01C95A);
    rom_.put32(0x01CA6E + 4 * 15, 0x01CA3A);
    // 0x1F is a literal of 32 bytes. 0x2F then gives 16 zeros, and 0x3D with 0xAB gives 16 bytes
    // of 0xAB, which makes 64 in all.
    std::vector<uint8_t> stream = {0x1F};
    for (int i = 0; i < 32; ++i) stream.push_back(static_cast<uint8_t>(0x40 + i));
    for (uint8_t b : {0x2F, 0x3D, 0xAB, 0xF0, 0x00}) stream.push_back(b);
    rom_.put16(kBlock, 0x8002).put_bytes(kBlock + 2, stream);
    rom_.install();
    tvxq_test::guest_reset(s_dispatch_table, s_dispatch_table_rows);
    standing_vdp();
    GuestCallResult r = GuestCall()
                            .d(0, 0xD0)
                            .d(1, 0xD1)
                            .d(2, 0xD2)
                            .d(3, 0xD3)
                            .d(4, 0x0040)
                            .a(0, 0xA0)
                            .a(1, 0xA1)
                            .a(2, kBlock)
                            .run(0x01C82C, func_01C82C);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.unwind, 0);
    for (uint32_t i = 0; i < 64; ++i) {
        const uint8_t want = i < 32 ? static_cast<uint8_t>(0x40 + i) : i < 48 ? 0 : 0xAB;
        ASSERT_EQ(r.after.vram[0x800 + i], want) << i;
    }
    EXPECT_EQ(r.after.vram[0x840], 0);
    EXPECT_EQ(r.after.cpu.D[4], 0x0042u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.after.cpu.D[i], 0xD0u + i);
    EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
    EXPECT_EQ(r.after.cpu.A[2], kBlock);
    EXPECT_EQ(floor_unsafe_count(), 0u);
    EXPECT_EQ(g_miss_count_any, 0u) << "every step native";
}

}  // namespace
}  // namespace game_video
