// VDP ports: command latch, registers, status, H/V counter, memory access,
// CRAM read-back and the three DMA kinds with the 68000 stall.
#include <gtest/gtest.h>

#include "runtime_fixture.h"

using namespace rt_test;

namespace {

GvdpState &vdp() { return g_machine.vdp; }
void data16(uint16_t v) { gbus_write16(&g_machine.bus, 0xC00000, v); }
uint16_t read_data() { return gbus_read16(&g_machine.bus, 0xC00000); }
// Not a plain getter: each read drops a half-written command, clears F and inverts the
// horizontal-blank bit. Use gbus_peek16 to look without these effects.
uint16_t status() { return gbus_read16(&g_machine.bus, 0xC00004); }

// The write codes have bit 0 set and the read codes have it clear. Code and address are split over
// two control words: VRAM write with DMA at address 0 is 0x4000, then 0x0080.
constexpr uint8_t kVramWrite = 0x01, kCramWrite = 0x03, kVsramWrite = 0x05;
constexpr uint8_t kVramRead = 0x00, kCramRead = 0x08, kVsramRead = 0x04;
constexpr uint8_t kDma = 0x20;

// Index and colour of each CRAM store, in order, so a test can check repeated stores to one index
// as well as the final value.
std::vector<std::pair<int, uint16_t>> s_cram_calls;
void record_cram(void *, int index, uint16_t colour) { s_cram_calls.push_back({index, colour}); }

class VdpTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        s_cram_calls.clear();
        // Installed after the base SetUp and straight into the VDP state, in place of the hook
        // that was there.
        vdp().cram_write = record_cram;
    }
};

TEST_F(VdpTest, CommandWordsSetAddressAndCode) {
    vdp_command(kVramWrite, 0xC123);
    EXPECT_EQ(vdp().addr, 0xC123);
    EXPECT_EQ(vdp().code, kVramWrite);
    EXPECT_EQ(vdp().ctrl_pending, 0);
    // The first word carries only the low 14 address bits. Here they are 0, so 0xC123 becomes
    // 0xC000 until a second word supplies the top two bits.
    gbus_write16(&g_machine.bus, 0xC00006, 0x4000);  // first word only, mirror port
    EXPECT_EQ(vdp().ctrl_pending, 1);
    EXPECT_EQ(vdp().addr, 0xC000) << "address bits 14-15 survive the first word";
    status();
    EXPECT_EQ(vdp().ctrl_pending, 0) << "a status read drops a half command";
}

TEST_F(VdpTest, RegisterWritesAndTheirEffectOnTheCode) {
    vdp_command(kVramWrite, 0x0000);
    // The register word is 0x8000 | 15 << 8 | 2. Any register write replaces the code, so tests
    // set registers first and give the command after.
    vdp_reg(15, 2);  // $8F02 clears the code
    EXPECT_EQ(vdp().code, 0);
    data16(0x1234);
    EXPECT_EQ(vdp().vram[0], 0) << "no new command: nothing stored";
    // The register number is in bits 8 to 12: 0x98 & 0x1F is 24, one past the last register, and
    // the write must be dropped.
    gbus_write16(&g_machine.bus, 0xC00004, 0x9800 | 0x55);  // register 24 does not exist
    EXPECT_EQ(vdp().regs[23], 0);
    vdp_reg(23, 0x7F);
    EXPECT_EQ(vdp().regs[23], 0x7F);
    // A byte written to the control port arrives doubled.
    gbus_write8(&g_machine.bus, 0xC00005, 0x8C);
    EXPECT_EQ(vdp().regs[12], 0x8C);
}

TEST_F(VdpTest, VramWritesWithAutoIncrementAndSwappedOddAddress) {
    vdp_reg(15, 2);
    vdp_command(kVramWrite, 0x0100);
    data16(0x1122);
    data16(0x3344);
    EXPECT_EQ(vdp().vram[0x100], 0x11);
    EXPECT_EQ(vdp().vram[0x101], 0x22);
    EXPECT_EQ(vdp().vram[0x102], 0x33);
    EXPECT_EQ(vdp().addr, 0x104);
    vdp_command(kVramWrite, 0x0201);
    data16(0xAABB);
    EXPECT_EQ(vdp().vram[0x200], 0xBB) << "odd address: low byte below";
    EXPECT_EQ(vdp().vram[0x201], 0xAA);
    // With an increment of 0x80 the second word goes to 0xFFC0 + 0x80 = 0x10040, which is cut to
    // 0x0040.
    vdp_reg(15, 0x80);
    vdp_command(kVramWrite, 0xFFC0);
    data16(0x0102);
    data16(0x0304);
    EXPECT_EQ(vdp().vram[0x0040], 0x03) << "address wraps at 16 bits";
}

TEST_F(VdpTest, CramAndVsramReadBack) {
    vdp_reg(15, 2);
    vdp_command(kCramWrite, 0x0000);
    // A stored colour keeps only the bits in 0x0EEE, so 0xFFFF becomes 0x0EEE both in CRAM and in
    // the callback.
    data16(0xFFFF);
    data16(0x0246);
    vdp_command(kCramWrite, 0x007E);  // index 63
    data16(0x0E0E);
    vdp_command(kCramWrite, 0x0080);  // wraps to index 0
    data16(0x0ACE);
    EXPECT_EQ(vdp().cram[0], 0x0ACE);
    EXPECT_EQ(vdp().cram[1], 0x0246);
    std::vector<std::pair<int, uint16_t>> calls = {
        {0, 0x0EEE}, {1, 0x0246}, {63, 0x0E0E}, {0, 0x0ACE}};
    EXPECT_EQ(s_cram_calls, calls) << "the callback sees every stored word";

    vdp_command(kCramRead, 0x0002);
    EXPECT_EQ(read_data(), 0x0246);
    EXPECT_EQ(vdp().addr, 0x0004);
    vdp_command(kCramRead, 0x007E);
    EXPECT_EQ(read_data(), 0x0E0E);
    EXPECT_EQ(gbus_peek16(0xC00000), 0x0ACE) << "address wrapped to 0; a peek does not advance";
    EXPECT_EQ(vdp().addr, 0x0080);

    vdp_command(kVsramWrite, 0x0000);
    // A VSRAM entry keeps ten bits, so 0xFFFF is stored as 0x03FF.
    data16(0xFFFF);
    vdp_command(kVsramWrite, 0x004E);  // index 39
    data16(0x0123);
    data16(0x0456);  // index 40 does not exist
    EXPECT_EQ(vdp().vsram[0], 0x03FF);
    EXPECT_EQ(vdp().vsram[39], 0x0123);
    vdp_command(kVsramRead, 0x004E);
    EXPECT_EQ(read_data(), 0x0123);
    // The first read moved the address from 0x4E to 0x50, which is index 40.
    EXPECT_EQ(read_data(), 0x0000) << "indices above 39 read 0";

    vdp().vram[0x1234] = 0xAB;
    vdp().vram[0x1235] = 0xCD;
    vdp_command(kVramRead, 0x1235);
    EXPECT_EQ(read_data(), 0xABCD) << "VRAM reads use the even word";
}

TEST_F(VdpTest, StatusReadClearsFAndTogglesHblank) {
    vdp().vint_pending = 1;
    vdp().vblank = 1;
    vdp().sprite_overflow = 1;
    EXPECT_EQ(gbus_peek16(0xC00004), 0x36C8) << "peek changes nothing";
    // 0x3600 is the fixed part, with F as 0x80, overflow as 0x40 and vertical blank as 0x08. The
    // next read loses 0x80 and gains 0x04, giving 0x364C.
    EXPECT_EQ(status(), 0x36C8);
    EXPECT_EQ(status(), 0x364C) << "F clear, horizontal-blank bit inverted, overflow kept";
    EXPECT_EQ(status(), 0x3648);
    // The line needs nine bits but the counter has eight for it, so 0x1FF reads as 0xFF in the
    // high byte. The low byte is 0x80 or 0x00, depending on the toggle.
    vdp().line = 0x1FF;
    vdp().hblank_toggle = 0;
    EXPECT_EQ(gbus_read16(&g_machine.bus, 0xC00008), 0xFF80);
    vdp().hblank_toggle = 1;
    EXPECT_EQ(gbus_read16(&g_machine.bus, 0xC0000E), 0xFF00);
    EXPECT_EQ(gbus_read16(&g_machine.bus, 0xC00004) & 0xFF00, 0x3600);
}

// A recording DMA source. Each word returned is the byte distance from base, so VRAM shows which
// read produced it.
struct WordSource {
    uint32_t base;
    std::vector<uint32_t> addresses;
};
WordSource s_source;
uint16_t source_read(void *, uint32_t addr) {
    s_source.addresses.push_back(addr);
    // The subtraction may wrap and still count on: with base 0x01FFFC, address 0 gives 0x0004, the
    // next value after 0x0002.
    return static_cast<uint16_t>(addr - s_source.base);
}

// Length goes to registers 19 and 20, source to 21 to 23. A transfer takes its source as a word
// address, hence the >> 1 in callers, while a copy takes a VRAM byte address. The kind bits are 0
// for a transfer, 0x80 for a fill and 0xC0 for a copy.
void set_dma(uint32_t length, uint32_t source_words, uint8_t kind_bits) {
    vdp_reg(19, static_cast<uint8_t>(length));
    vdp_reg(20, static_cast<uint8_t>(length >> 8));
    vdp_reg(21, static_cast<uint8_t>(source_words));
    vdp_reg(22, static_cast<uint8_t>(source_words >> 8));
    vdp_reg(23, static_cast<uint8_t>(((source_words >> 16) & 0x7F) | kind_bits));
}

// The stall is length * 488 / rate, rounded down. The rate is 18 in H40 and 16 in H32 while the
// display is active, and 205 and 166 while blanked. So 8192 * 488 / 18 gives 222094, and one word
// gives 27.
TEST_F(VdpTest, TransferStallDependsOnWidthAndBlanking) {
    struct Case {
        bool h40, display, vblank;
        uint32_t length;
        uint32_t stall;
    } cases[] = {
        {true, true, false, 8192, 222094},           {true, true, true, 8192, 19500},
        {false, true, false, 8192, 249856},          {false, true, true, 8192, 24082},
        {true, false, false, 8192, 19500},  // display off counts as blanking
        {false, false, false, 100, 100 * 488 / 166}, {true, true, false, 1, 27},
    };
    for (const Case &c : cases) {
        reset_runtime();
        vdp_reg(1, static_cast<uint8_t>(0x10 | (c.display ? 0x40 : 0)));
        vdp_reg(12, c.h40 ? 0x81 : 0x00);
        vdp_reg(15, 2);
        vdp().vblank = c.vblank;
        set_dma(c.length, 0xFF0000 >> 1, 0);
        // A start other than 0 shows that the stall is added to the counter and does not overwrite
        // it.
        g_audio_cycle_counter = 5;
        vdp_command(kVramWrite | kDma, 0x0000);
        EXPECT_EQ(g_audio_cycle_counter, 5 + c.stall) << c.length << " h40=" << c.h40;
        EXPECT_EQ(s_pending_68k_stall, 0);
        EXPECT_EQ(vdp().dma_busy, 0);
    }
}

TEST_F(VdpTest, SplitTransfersOweTheSumOfTheirParts) {
    // Each part is rounded down on its own, so splitting can only cost less.
    struct Case {
        std::vector<uint32_t> parts;
        bool active;
        uint32_t total;
    } cases[] = {
        {{8192}, true, 222094}, {{4096, 4096}, true, 2 * 111047}, {{100, 100}, true, 2 * 2711},
        {{200}, true, 5422},    {{1, 1, 1, 1}, false, 4 * 2},     {{4}, false, 9},
    };
    for (const Case &c : cases) {
        reset_runtime();
        vdp_reg(1, static_cast<uint8_t>(0x10 | (c.active ? 0x40 : 0)));
        vdp_reg(12, 0x81);
        vdp_reg(15, 2);
        uint32_t source = 0xFF0000;
        for (uint32_t n : c.parts) {
            set_dma(n, source >> 1, 0);
            // The low 16 bits of the source serve as the destination, so the parts land one after
            // another as a single transfer would.
            vdp_command(kVramWrite | kDma, static_cast<uint16_t>(source));
            source += 2 * n;
        }
        EXPECT_EQ(g_audio_cycle_counter, c.total) << c.parts.size() << " parts";
    }
}

// The entry point runs on the game fiber, and the test plays the scheduler, giving it two chunks
// of 488 cycles. The DMA stall of 1000 * 488 / 18 = 27111 cycles overruns the first chunk, so the
// sound chip write must wait for the second.
TEST_F(VdpTest, StallEndsTheChunkAndDelaysLaterChipWrites) {
    record_audio_events();
    vdp_reg(1, 0x50);
    vdp_reg(12, 0x81);
    vdp_reg(15, 2);
    set_dma(1000, 0xFF0000 >> 1, 0);
    static std::vector<int> sites;
    sites.clear();
    g_machine_links.tvxq77_call_entry_point = [] {
        charge(10);
        m68k_write16(0xC00004, 0x4000);  // VRAM write, DMA
        m68k_write16(0xC00004, 0x0080);  // 27,111 cycles owed from here on
        charge(12);
        m68k_write8(0xC00011, 0x9F);  // the next access: the budget check yields first
        // The entry point never returns; it keeps spending cycles until the budget check yields
        // back to the test.
        for (;;) m68k_write16(0xFF0000, 0), charge(8);
    };
    // The thread must become a fiber before it can switch to another one.
    fiber_convert_thread();
    NativeRegisterBudget &b = g_native_register_budget;
    b.remaining = 488;
    b.divisor = 1;
    b.stamp = 0;
    b.chunk_mode = 1;
    fiber_switch(s_game_fiber);
    // The check is on only while the game fiber runs; left on, it would also apply to the test's
    // own code.
    b.chunk_mode = 0;
    EXPECT_EQ(s_yield_site, kYieldBudget);
    EXPECT_EQ(g_audio_cycle_counter, 10u + 27111u + 12u);
    EXPECT_TRUE(audio_events().empty());
    // The second chunk gets a full budget counted from the present cycle. With the old stamp, the
    // 27133 cycles already spent would use it up at once.
    b.remaining = 488;
    b.stamp = g_audio_cycle_counter;
    b.chunk_mode = 1;
    fiber_switch(s_game_fiber);
    b.chunk_mode = 0;
    ASSERT_EQ(audio_events().size(), 1u);
    // Event times are in master clocks, seven to a 68000 cycle: 27133 * 7 = 189931. The write
    // carries the time after the stall, not the time the DMA began.
    EXPECT_EQ(audio_events()[0].time, (10u + 27111u + 12u) * 7);
}

TEST_F(VdpTest, TransferSourceWrapsInsideItsBlockAndLengthZeroMeans65536) {
    vdp_reg(1, 0x10);
    vdp_reg(15, 2);
    vdp().dma_read = source_read;
    s_source = {0x01FFFC, {}};
    // Only the low 17 bits of the source address count up, so after 0x01FFFE the reads go on at
    // 0x000000, not 0x020000.
    set_dma(4, 0x01FFFC >> 1, 0);
    vdp_command(kVramWrite | kDma, 0x0010);
    std::vector<uint32_t> expected = {0x01FFFC, 0x01FFFE, 0x000000, 0x000002};
    EXPECT_EQ(s_source.addresses, expected);
    EXPECT_EQ(vdp().addr, 0x0018);
    EXPECT_EQ(vdp().vram[0x0013], 0x02);

    s_source = {0, {}};
    set_dma(0, 0, 0);
    vdp_command(kVramWrite | kDma, 0x0000);
    EXPECT_EQ(s_source.addresses.size(), 65536u);

    // Without a source callback nothing moves and nothing is owed.
    vdp().dma_read = nullptr;
    // The transfers above were charged, so the counter is cleared before checking that nothing is
    // added.
    g_audio_cycle_counter = 0;
    set_dma(16, 0, 0);
    vdp_command(kVramWrite | kDma, 0x0000);
    EXPECT_EQ(g_audio_cycle_counter, 0u);
}

// Returns the same words as vdp_bus_read but is a different function, which makes a transfer take
// the word-by-word path.
uint16_t bus_word(void *user, uint32_t addr) { return vdp_bus_read(user, addr); }

// A transfer from the bus to VRAM, whether its words are read in place or
// one by one through a callback: the same VRAM, address and changed blocks,
// over sources in the cartridge and work RAM, at a block's end (wrapping),
// under the battery RAM window, to odd addresses and at other increments,
// from and to the middle of a block, past the end of VRAM, and again over
// bytes it wrote before with a few of them changed since.
TEST_F(VdpTest, TransferFromTheBusInPlaceOrWordByWordAgrees) {
    // Two sources look alike but are not. 0x201FF0 reads inside the battery window, while 0x1FFF00
    // runs up to its edge and then wraps to 0x1E0000, never entering it.
    struct Case {
        uint32_t source;
        uint32_t length;
        uint16_t dest;
        uint8_t increment;
        bool battery;  // the battery RAM window over $200000-$203FFF
        bool again;    // the same transfer made before, a byte in some blocks changed since
    } cases[] = {
        {0x001000, 300, 0x4000, 2, false, false},   {0xFF8000, 512, 0xC001, 2, false, false},
        {0xFFFFF0, 16, 0x0100, 2, false, false},    {0x1FFFF8, 8, 0x0200, 2, false, false},
        {0x201FF0, 64, 0x0400, 2, true, false},     {0x1FFF00, 0x100, 0x0600, 2, true, false},
        {0x3FFFF0, 8, 0x0800, 2, false, false},     {0xFF0010, 40, 0xFFF0, 1, false, false},
        {0x000200, 64, 0xFF80, 0x80, false, false}, {0xE00000, 8, 0x1000, 2, false, false},
        {0x001000, 100, 0x2032, 2, false, false},   {0xFF0020, 64, 0xFFC0, 2, false, false},
        {0x001000, 300, 0x4010, 2, false, true},    {0xFF0020, 64, 0xFFC0, 2, false, true},
    };
    struct Result {
        std::vector<uint8_t> vram;
        uint16_t addr;
        std::vector<int> changed;
        bool operator==(const Result &) const = default;
    };
    auto run = [](const Case &c, GvdpDmaReadFn read) {
        // Both runs of a case start from the same fresh state, so any difference between them
        // comes from the read path.
        reset_runtime();
        for (uint32_t a = 0; a < 0x10000; a++) {
            // The a >> 8 term sets pages apart: address 0x0001 holds 7 and 0x0101 holds 8. VRAM
            // gets the same pattern plus 1 wherever the address divides by 3.
            g_ram[a] = static_cast<uint8_t>(a * 7 + (a >> 8));
            vdp().vram[a] = static_cast<uint8_t>(a * 7 + (a >> 8) + (a % 3 == 0));
        }
        // The cartridge is filled with 64 copies of the work RAM pattern, so a source byte depends
        // only on the low 16 bits of its address.
        for (uint32_t a = 0; a < 0x400000; a += 0x10000)
            for (uint32_t k = 0; k < 0x10000; k++) g_rom[a + k] = g_ram[k];
        if (c.battery) {
            GbusState &b = g_machine.bus;
            b.sram_start = 0x200000;
            b.sram_end = 0x203FFF;
            b.sram_size = 0x4000;
            b.sram_present = 1;
            b.sram_enabled = 1;
            // The complement differs from the cartridge pattern, so a read that missed the window
            // would usually show in VRAM.
            for (uint32_t k = 0; k < sizeof b.sram; k++) b.sram[k] = static_cast<uint8_t>(~k);
        }
        vdp().dma_read = read;
        vdp_reg(1, 0x10);
        vdp_reg(15, c.increment);
        if (c.again) {
            set_dma(c.length, c.source >> 1, 0);
            vdp_command(kVramWrite | kDma, c.dest);
            // Offsets past the transfer are skipped: 64 words are 128 bytes, so only 60 and 100
            // apply. The bytes are changed directly, without a generation step, and the second
            // transfer has to notice them itself.
            for (const uint32_t k : {60u, 100u, 333u})
                if (k < 2 * c.length) vdp().vram[(c.dest + k) & 0xFFFF] ^= 0x5A;
        }
        set_dma(c.length, c.source >> 1, 0);
        // Taken after the setup and any first transfer, so only blocks changed by the transfer
        // under test count.
        const uint64_t before = g_vram_generation;
        vdp_command(kVramWrite | kDma, c.dest);
        Result r{std::vector<uint8_t>(vdp().vram, vdp().vram + 0x10000), vdp().addr, {}};
        for (int b = 0; b < kVramBlocks; b++)
            if (g_vram_block_generation[b] > before) r.changed.push_back(b);
        EXPECT_GT(g_vram_generation, before);
        return r;
    };
    for (const Case &c : cases) {
        const Result in_place = run(c, vdp_bus_read);
        const Result by_word = run(c, bus_word);
        EXPECT_EQ(in_place, by_word) << std::hex << "source " << c.source << " to " << c.dest;
        // Two empty lists would compare equal, so each case must also have marked at least one
        // block.
        EXPECT_FALSE(in_place.changed.empty());
    }
}

TEST_F(VdpTest, TransferFromWorkRamToCramAndVsram) {
    vdp_reg(1, 0x10);
    vdp_reg(15, 2);
    // Word i in work RAM is i << 8 | 0xFF: 0x00FF, 0x01FF, 0x02FF and so on.
    for (int i = 0; i < 8; ++i) {
        g_ram[0x8000 + 2 * i] = static_cast<uint8_t>(i);
        g_ram[0x8001 + 2 * i] = 0xFF;
    }
    set_dma(4, 0xFF8000 >> 1, 0);
    vdp_command(kCramWrite | kDma, 0x0004);
    EXPECT_EQ(vdp().cram[2], 0x00EE);
    // Entry 5 receives word 3, 0x03FF, which the colour mask turns into 0x02EE.
    EXPECT_EQ(vdp().cram[5], 0x03EE & 0x0EEE);
    EXPECT_EQ(s_cram_calls.size(), 4u);
    set_dma(2, 0xFF8004 >> 1, 0);
    vdp_command(kVsramWrite | kDma, 0x004C);  // index 38, then 39
    EXPECT_EQ(vdp().vsram[38], 0x02FF);
    EXPECT_EQ(vdp().vsram[39], 0x03FF);
}

TEST_F(VdpTest, DmaNeedsTheEnableBit) {
    vdp_reg(1, 0x00);
    vdp_reg(15, 2);
    set_dma(16, 0xFF0000 >> 1, 0);
    vdp_command(kVramWrite | kDma, 0x0000);
    EXPECT_EQ(g_audio_cycle_counter, 0u);
    set_dma(16, 0, 0x80);
    vdp_command(kVramWrite | kDma, 0x0000);
    EXPECT_EQ(vdp().dma_fill_armed, 0);
}

TEST_F(VdpTest, FillWritesTheHighByteWithFlippedAddresses) {
    vdp_reg(1, 0x10);
    vdp_reg(15, 1);
    set_dma(4, 0, 0x80);
    vdp_command(kVramWrite | kDma, 0x1000);
    // The command only arms a fill; the next data port write supplies the value and starts it.
    EXPECT_EQ(vdp().dma_fill_armed, 1);
    data16(0xAB12);
    EXPECT_EQ(vdp().dma_fill_armed, 0);
    // The data word is first stored normally as AB 12, moving the address to 0x1001. Then four
    // bytes of AB go to each address with its lowest bit flipped: 0x1000, 0x1003, 0x1002 and
    // 0x1005. Address 0x1004 is never hit.
    const uint8_t expected[] = {0xAB, 0x12, 0xAB, 0xAB, 0x00, 0xAB, 0x00};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(vdp().vram[0x1000 + i], expected[i]) << i;
    EXPECT_EQ(vdp().addr, 0x1005);

    // Increment 2 over a wider stretch, and a fill ignores a CRAM code.
    reset_runtime();
    vdp_reg(1, 0x10);
    vdp_reg(15, 2);
    set_dma(3, 0, 0x80);
    vdp_command(kCramWrite | kDma, 0x2000);
    data16(0x5566);
    EXPECT_EQ(vdp().cram[0], 0);
    // The word 55 66 lands at 0x2000, then the fill addresses 0x2002, 0x2004 and 0x2006 flip to
    // 0x2003, 0x2005 and 0x2007.
    const uint8_t wide[] = {0x55, 0x66, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vdp().vram[0x2000 + i], wide[i]) << i;
    EXPECT_EQ(vdp().addr, 0x2008);
}

TEST_F(VdpTest, CopyMovesBytesInOrderAndOverlapRepeats) {
    vdp_reg(1, 0x10);
    vdp_reg(15, 1);
    for (int i = 0; i < 4; ++i) vdp().vram[0x3000 + i] = static_cast<uint8_t>(0xA0 + i);
    set_dma(4, 0x3000, 0xC0);
    // A copy starts with the command itself and needs no data write. Its length counts bytes, and
    // unlike a fill it does not flip addresses.
    vdp_command(kVramRead | kDma | 0x10, 0x4000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vdp().vram[0x4000 + i], 0xA0 + i);
    EXPECT_EQ(vdp().addr, 0x4004);

    // Destination one byte above the source: the first byte runs through.
    set_dma(6, 0x3000, 0xC0);
    vdp_command(kVramRead | kDma | 0x10, 0x3001);
    // Six bytes go to 0x3001 through 0x3006, each read after the one before it was written, so all
    // repeat 0xA0. A block move that preserved overlapping data would give A0 A0 A1 A2 instead.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(vdp().vram[0x3000 + i], 0xA0) << i;
    EXPECT_EQ(g_audio_cycle_counter, 0u) << "a copy costs the 68000 nothing";
}

}  // namespace
