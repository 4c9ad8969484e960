// DMA transfers: the 64 KB split, the Z80 bus and interrupt bracket around
// each transfer, the first-word rewrite for work-RAM sources, the VRAM copy,
// the rectangle copy with its inline record and the word fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/schedule/guest_time.h"
#include "tests/game/library/video_fixture.h"

namespace game_video {
namespace {

// Records DMA transfers while they run and checks them against the registers, work RAM and VRAM
// left by each routine. recording_read() stands in front of the VDP's source reader and opens one
// of these records at the first read of a transfer, then counts its words. The Dma fixture hooks
// the reader in and takes it out again, and clears the list on each SetUp(). Many tests run
// several calls, so they set the machine up again between them.
struct Transfer {
    uint32_t source;
    uint32_t words;
    // The VDP address at the first read, before any word has been stored.
    uint16_t dest;
    bool bus_held;
    uint16_t sr;
    uint8_t reg1;
};

std::vector<Transfer> s_transfers;
// The reader that was in place before the hook, with its user pointer; recording_read() passes
// each read on to it.
GvdpDmaReadFn s_inner;
void *s_inner_user;

// Wraps the VDP's source reader to see each transfer as it runs: a DMA
// completes within one control-port write, so no guest instruction retires
// between the reads of one transfer.
uint64_t s_last_insn = ~0ull;
uint16_t recording_read(void *user, uint32_t addr) {
    // An unchanged instruction count means the same DMA is still running. Two transfers have guest
    // instructions between them, so the second one opens a new record.
    if (s_transfers.empty() || g_native_insn_count != s_last_insn)
        s_transfers.push_back({addr, 0, g_machine.vdp.addr, g_machine.bus.busreq_held != 0,
                               g_cpu.SR, g_machine.vdp.regs[1]});
    s_last_insn = g_native_insn_count;
    s_transfers.back().words += 1;
    return s_inner(s_inner_user, addr);
}

class Dma : public VideoTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // The pattern lies on both sides of the 64 KB boundary at $0B0000 and covers each ROM
        // source used below.
        for (uint32_t a = 0x0A0000; a < 0x0B8000; a += 2) rom_.put16(a, rom_pattern(a));
        install_rom();
        // Tests call SetUp() again in mid-test. Without this check the second call would store
        // recording_read as its own inner reader, and the next DMA would recurse without end.
        if (g_machine.vdp.dma_read != recording_read) {
            s_inner = g_machine.vdp.dma_read;
            s_inner_user = g_machine.vdp.dma_read_user;
            g_machine.vdp.dma_read = recording_read;
        }
        s_transfers.clear();
        // No count equals this value at the start, so the first read opens a record.
        s_last_insn = ~0ull;
    }
    void TearDown() override {
        // The reader belongs to the global machine, so it is put back before the base class tears
        // down.
        g_machine.vdp.dma_read = s_inner;
        g_machine.vdp.dma_read_user = s_inner_user;
        VideoTest::TearDown();
    }
    // The state that each transfer must leave behind: DMA off with display and vertical interrupt
    // on, address step 2, and the Z80 bus given back.
    void expect_standing_state() {
        EXPECT_EQ(g_machine.vdp.regs[1], 0x64);
        EXPECT_EQ(g_machine.vdp.regs[15], 0x02);
        EXPECT_EQ(g_machine.bus.busreq_held, 0);
        EXPECT_EQ(m68k_read8(0xA11100) & 1, 1) << "Z80 bus released";
    }
};

struct SplitCase {
    const char *name;
    uint16_t words;
    uint32_t source;
    uint16_t dest;
    // Only the first three members are filled in and compared; the bus, SR and register 1 checks
    // are the same for all cases.
    std::vector<Transfer> expect;  // source, words, dest
    // A0 and D1 come back at the start of the last part, not at its end.
    uint32_t a0_after;
    uint16_t d1_after;
};

TEST_F(Dma, TransfersSplitAtTheSixtyFourKilobyteBoundary) {
    // In the first case $20 words are $40 bytes, but just $10 bytes are left before $0B0000. So 8
    // words go first and the other $18 follow at $1000 + $10.
    const SplitCase cases[] = {
        {"crosses",
         0x20,
         0x0AFFF0,
         0x1000,
         {{0x0AFFF0, 8, 0x1000}, {0x0B0000, 0x18, 0x1010}},
         0x0B0000,
         0x1010},
        {"ends exactly at the boundary",
         8,
         0x0AFFF0,
         0x1000,
         {{0x0AFFF0, 8, 0x1000}},
         0x0AFFF0,
         0x1000},
        {"inside one block",
         0x100,
         0x0A9004,
         0x2000,
         {{0x0A9004, 0x100, 0x2000}},
         0x0A9004,
         0x2000},
        // The first part's $C000 bytes are added sign-extended: the second part
        // starts 64 KB lower, at $0A0000.
        {"large first part",
         0x6010,
         0x0A4000,
         0x0000,
         {{0x0A4000, 0x6000, 0x0000}, {0x0A0000, 0x10, 0xC000}},
         0x0A0000,
         0xC000},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The high halves of D0 and D1 are filled with junk, which shows that just the low words
        // count as length and destination.
        GuestCallResult r = GuestCall()
                                .d(0, 0x77770000u | c.words)
                                .d(1, 0x66660000u | c.dest)
                                .d(2, 0xD2)
                                .d(3, 0xD3)
                                .a(0, c.source)
                                .a(1, 0xA1)
                                .sr(0x2500)
                                .ram8(ram::kDisplayFlags, 0x03)
                                .ram8(ram::kDisplayFlags + 1, 0x5D)
                                .run(0x01C2D8, func_01C2D8);
        EXPECT_TRUE(r.returned_to_slot());
        // ASSERT, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(s_transfers.size(), c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i) {
            const Transfer &t = s_transfers[i];
            EXPECT_EQ(t.source, c.expect[i].source) << i;
            EXPECT_EQ(t.words, c.expect[i].words) << i;
            EXPECT_EQ(t.dest, c.expect[i].dest) << i;
            EXPECT_TRUE(t.bus_held) << "the Z80 bus is held during the DMA";
            EXPECT_EQ(t.sr & 0x0700, 0x0700) << "interrupts masked";
            EXPECT_EQ(t.reg1, 0x54) << "DMA on, vertical interrupt off";
            for (uint32_t k = 0; k < t.words; ++k)
                ASSERT_EQ(vram16(r.after.vram, t.dest + 2 * k), rom_pattern(t.source + 2 * k)) << k;
        }
        expect_standing_state();
        EXPECT_EQ(r.after.cpu.SR, 0x2500);
        EXPECT_EQ(r.after.cpu.A[0], c.a0_after);
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, c.d1_after);
        EXPECT_EQ(r.after.cpu.D[2], 0xD2u);
        EXPECT_EQ(r.after.cpu.D[3], 0xD3u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
        // D0 is the command long of the last transfer, as kept in work RAM.
        const uint16_t last = c.expect.back().dest;
        // The half with the low 14 address bits is the low word here. For destination $C000 the
        // long is $00834000.
        EXPECT_EQ(r.after.cpu.D[0], (0x0080u | (last >> 14)) << 16 | (0x4000u | (last & 0x3FFF)));
        EXPECT_EQ(ram32(r.after.ram, ram::kVdpCommandScratch), r.after.cpu.D[0]);
        // The display flags come back as they were set before the call.
        EXPECT_EQ(ram16(r.after.ram, ram::kDisplayFlags), 0x035D);
    }
}

TEST_F(Dma, WorkRamSourceGetsItsFirstWordAgain) {
    // Distinct words, so a shifted or repeated one shows up in VRAM.
    for (uint32_t i = 0; i < 0x40; ++i)
        poke16(ram::kSpriteTable + 2 * i, static_cast<uint16_t>(0x9000 + i));
    GuestCallResult r = GuestCall()
                            .d(0, 0x40)
                            .d(1, 0xF800)
                            .a(0, (0xFF000000u | ram::kSpriteTable))
                            .run(0x01C2D8, func_01C2D8);
    ASSERT_EQ(s_transfers.size(), 1u);
    EXPECT_EQ(s_transfers[0].source, 0xFFE3DCu);
    // Registers 21-23 hold the source address divided by two: $FFE3DC / 2 = $7FF1EE, given as $EE,
    // $F1, $7F.
    EXPECT_EQ(g_machine.vdp.regs[21], 0xEE);
    EXPECT_EQ(g_machine.vdp.regs[22], 0xF1);
    EXPECT_EQ(g_machine.vdp.regs[23], 0x7F);
    for (uint32_t i = 0; i < 0x40; ++i) EXPECT_EQ(vram16(r.after.vram, 0xF800 + 2 * i), 0x9000 + i);
    // The CPU wrote the first word again through a plain VRAM write command.
    EXPECT_EQ(g_machine.vdp.addr, 0xF802);
    // Code 1 is the VRAM write command, without the DMA bit.
    EXPECT_EQ(g_machine.vdp.code & 0x3F, 1);
    // $F800 splits into its top two bits, 3, and the low part $3800, giving $0083 and $7800.
    EXPECT_EQ(ram16(r.after.ram, ram::kVdpCommandScratch), 0x0083);
    EXPECT_EQ(ram16(r.after.ram, ram::kVdpCommandScratch + 2), 0x7800);
    expect_standing_state();

    SetUp();
    // The address ends at $3000 + 2 * $10. A rewrite of the first word would have left it at
    // $3002.
    r = GuestCall().d(0, 0x10).d(1, 0x3000).a(0, 0x0A9004).run(0x01C2D8, func_01C2D8);
    EXPECT_EQ(g_machine.vdp.addr, 0x3020) << "a ROM source gets no rewrite";
}

TEST_F(Dma, VramCopy) {
    for (uint32_t k = 0; k < 0x40; ++k)
        g_machine.vdp.vram[0x2000 + k] = static_cast<uint8_t>(k * 5 + 1);
    // The length in D0 is in bytes here, unlike the word count of the transfers above.
    GuestCallResult r = GuestCall()
                            .d(0, 0x40)
                            .d(1, 0xE080)
                            .d(2, 0x2000)
                            .d(3, 0xD3)
                            .a(1, 0xA1)
                            .ram8(ram::kDisplayFlags, 0x00)
                            .run(0x01C436, func_01C436);
    EXPECT_TRUE(r.returned_to_slot());
    for (uint32_t k = 0; k < 0x40; ++k)
        EXPECT_EQ(r.after.vram[0xE080 + k], static_cast<uint8_t>(k * 5 + 1)) << k;
    // The byte just past the copy is still zero, so the length is exact.
    EXPECT_EQ(r.after.vram[0xE0C0], 0);
    // $E080 gives $2080 for the low 14 bits, and 3 | $C0 = $C3 for the copy command with the top
    // two bits.
    EXPECT_EQ(ram16(r.after.ram, ram::kVdpCommandScratch), 0x2080);
    EXPECT_EQ(ram16(r.after.ram, ram::kVdpCommandScratch + 2), 0x00C3);
    expect_standing_state();
    EXPECT_EQ(r.after.cpu.D[0], 0x40u);
    EXPECT_EQ(r.after.cpu.D[1], 0xE080u);
    EXPECT_EQ(r.after.cpu.D[2], 0x2000u);
    EXPECT_EQ(r.after.cpu.D[3], 0xD3u);
    EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
    EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), 0);
}

// Plane A at $C000 and plane B at $E000, both 64 cells wide.
GuestCall with_planes(GuestCall c) {
    // Shift 6 turns a row number into row * 64 cells.
    return c.ram16(ram::kPlaneABase, 0xC000)
        .ram16(ram::kPlaneAShift, 6)
        .ram16(ram::kPlaneBBase, 0xE000)
        .ram16(ram::kPlaneBShift, 6);
}

TEST_F(Dma, RectangleCopyFromTheInlineRecord) {
    // Height 0 is included to show that such a record copies nothing.
    for (uint16_t height : {uint16_t(3), uint16_t(0)}) {
        SCOPED_TRACE(height);
        rom_ = tvxq_test::SyntheticRom();
        // The record lies at the return address, as inline data after the call would. It reads:
        // source column 2, row 3, plane 1; destination column 10, row 4, plane 2; width 4; height.
        // The routine must therefore return 16 bytes further on.
        rom_.put_words(tvxq_test::kGuestSentinel, {2, 3, 1, 10, 4, 2, 4, height});
        install_rom();
        // Each cell of plane A holds its own address, so a copied word tells where it came from.
        for (uint32_t a = 0xC000; a < 0xE000; a += 2) poke_vram16(a, static_cast<uint16_t>(a));
        GuestCallResult r =
            with_planes(GuestCall().a(1, 0xA1).d(3, 0xD3)).run(0x01C3C0, func_01C3C0);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(ram32(r.after.ram, r.slot), tvxq_test::kGuestSentinel + 16u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
        EXPECT_EQ(r.after.cpu.D[3], 0xD3u);
        uint32_t changed = 0;
        // Counts the nonzero words in plane B, which catches writes outside the rectangle.
        for (uint32_t a = 0xE000; a < 0x10000; a += 2) changed += vram16(r.after.vram, a) != 0;
        EXPECT_EQ(changed, 4u * height);
        for (uint32_t k = 0; k < height; ++k)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(vram16(r.after.vram, 0xE000 + 2 * (10 + x + ((4 + k) << 6))),
                          0xC000 + 2 * (2 + x + ((3 + k) << 6)))
                    << k << "," << x;
        expect_standing_state();
    }
}

TEST_F(Dma, RectangleRecordInWorkRam) {
    // One cell from the corner of plane A to the corner of plane B.
    const uint16_t record[] = {0, 0, 1, 0, 0, 2, 1, 1};
    GuestCall call = with_planes(GuestCall().a(1, 0xFF8000));
    for (int i = 0; i < 8; ++i) call.ram16(0xFF8000 + 2 * i, record[i]);
    poke_vram16(0xC000, 0x4321);
    GuestCallResult r = call.run(0x01C3D2, func_01C3D2);
    EXPECT_EQ(r.after.cpu.A[1], 0xFF8010u);
    // A0 is left at the record's second half, the destination triple at offset 6.
    EXPECT_EQ(r.after.cpu.A[0], 0xFF8006u);
    EXPECT_EQ(vram16(r.after.vram, 0xE000), 0x4321);

    // The cell address of the k-th row: base + 2 x (column + ((row + k) << shift)).
    GuestCallResult c = with_planes(GuestCall().a(0, 0xFF8006).a(1, 0xFF8000).d(3, 0).d(1, 0xD1))
                            .ram16(0xFF8000 + 14, 5)
                            .ram16(0xFF8006, 3)
                            .ram16(0xFF8008, 2)
                            .ram16(0xFF800A, 2)
                            .run(0x01C408, func_01C408);
    // Height 5 with D3 = 0 means row 5 - 0 - 1 = 4 of the rectangle. With column 3, row 2 and
    // plane B the address is $E000 + 2 * (3 + 6 * 64) = $E306.
    EXPECT_EQ(c.after.cpu.D[0] & 0xFFFF, 0xE000u + 2 * (3 + ((2 + 4) << 6)));
    EXPECT_EQ(c.after.cpu.D[1], 0xD1u);
    EXPECT_EQ(c.after.cpu.A[0], 0xFF8006u);
}

TEST_F(Dma, WordFillWritesPairs) {
    struct {
        uint16_t count;
        // Words come in pairs: the count is halved first, so 5 gives two passes and 4 words.
        uint32_t words;
    } cases[] = {{5, 4}, {6, 6}, {2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        install_rom();
        GuestCallResult r = GuestCall()
                                .d(0, c.count)
                                .d(1, 0xABCD4100)
                                .d(2, 0x1234BEEF)
                                .d(3, 0xD3)
                                .a(1, 0xA1)
                                .run(0x01C4C2, func_01C4C2);
        uint32_t written = 0;
        // Searching all of VRAM also catches words written outside the range.
        for (uint32_t a = 0; a < 0x10000; a += 2) written += vram16(r.after.vram, a) == 0xBEEF;
        EXPECT_EQ(written, c.words);
        for (uint32_t k = 0; k < c.words; ++k)
            EXPECT_EQ(vram16(r.after.vram, 0x4100 + 2 * k), 0xBEEF);
        // DBRA leaves its counter at $FFFF when the loop ends.
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
        // $4100 becomes $4000 | $0100 in the high word and its top two bits, 1, in the low word.
        EXPECT_EQ(r.after.cpu.D[1], 0x41000001u) << "the VRAM write command long";
        EXPECT_EQ(r.after.cpu.D[2], 0x1234BEEFu);
        EXPECT_EQ(r.after.cpu.D[3], 0xD3u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
        EXPECT_EQ(ram32(r.after.ram, ram::kVdpCommandScratch), 0xBEEFBEEFu);
    }
    // A count of 0 or 1 makes the loop counter $FFFF: 131,072 words, all of VRAM twice.
    install_rom();
    GuestCall().d(0, 1).d(1, 0).d(2, 0x5A5A).run(0x01C4C2, func_01C4C2);
    for (uint32_t a = 0; a < 0x10000; a += 2) ASSERT_EQ(live_vram16(a), 0x5A5A) << a;
    // The fill covers VRAM a whole number of times, so the address is back at 0.
    EXPECT_EQ(g_machine.vdp.addr, 0);
}

TEST_F(Dma, EndWaitReadsTheStatusOnce) {
    GuestCallResult r = GuestCall().d(2, 0xFFFFFFFF).run(0x01C500, func_01C500);
    // Bit 1 of the status is the DMA busy flag. It is clear at the first read, so the loop does
    // not repeat; the word read leaves D2's high half alone.
    EXPECT_EQ(r.after.cpu.D[2] & 0x0002, 0u);
    EXPECT_EQ(r.after.cpu.D[2] >> 16, 0xFFFFu);
    // The status read, the bit test, the branch not taken and the return.
    EXPECT_EQ(g_native_insn_count, 4u);
    EXPECT_EQ(g_cycle_accumulator, 16u + 10 + 10 + 16);
}

}  // namespace
}  // namespace game_video
