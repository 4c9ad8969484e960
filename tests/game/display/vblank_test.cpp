// The vertical-blank handler reached as the game reaches it: the runtime's
// delivery, the entry routine counting the blank and continuing at the
// address in vblank_vector. Which job a frame serves, what each transfers,
// the upload order, the VDP-busy bit and the counters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/schedule/scheduler.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Delivers vertical blanks and reads VRAM, CRAM and the counters to see what the handler did.
// SetUp gives each buffer its own pattern, points the vector at the handler and silences the fade
// and the sound requests. A test then sets the display flags, calls blank() and asks
// sprites_sent(), hscroll_sent() or tiles_sent() which transfers took place. VRAM keeps its
// contents from one blank to the next, so it has to be cleared before a check that expects no
// transfer.
constexpr uint16_t kVramSprites = 0xF800;
constexpr uint16_t kVramHscroll = 0xFC00;
constexpr uint16_t kTileBufferTile = 0x0100;  // VRAM $2000
constexpr uint16_t kVramTiles = kTileBufferTile * 32;

// The three patterns cover separate ranges, $1100 to $123F, $2200 to $23BF and $3300 to $3BBF, so
// data sent from the wrong buffer cannot pass for the right one.
uint16_t sprite_word(uint32_t i) { return static_cast<uint16_t>(0x1100 + i); }
uint16_t hscroll_word(uint32_t i) { return static_cast<uint16_t>(0x2200 + i); }
uint16_t tile_word(uint32_t i) { return static_cast<uint16_t>(0x3300 + i); }

class Vblank : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // Each ROM word is half its address cut to 16 bits, so an uploaded word tells its source:
        // $0A0100 holds $0080 and $0A001E holds $000F.
        for (uint32_t a = 0x0A0000; a < 0x0A1000; a += 2)
            rom_.put16(a, static_cast<uint16_t>(a >> 1));
        install_rom();
        // The entry reaches the handler by its address: the game's own table.
        recomp_dispatch_set_table(s_dispatch_table, s_dispatch_table_rows);
        poke32(ram::kVblankVector, 0x022392);
        poke16(ram::kPlaneTable, kVramHscroll);
        poke16(ram::kSpriteTableBase, kVramSprites);
        poke16(ram::kTileBufferTile, kTileBufferTile);
        poke16(ram::kPaletteFadeCounter, 0xFFFF);  // fade idle
        for (uint32_t slot = 0; slot < 8; ++slot)
            poke8(ram::kSoundRequestList + 6 * slot, 0xFF);  // no sound
        // The sizes are those of full transfers: 320 words for 80 sprites, 448 for two planes on
        // 224 lines, and 2240 for 140 tiles.
        for (uint32_t i = 0; i < 320; ++i) poke16(ram::kSpriteTable + 2 * i, sprite_word(i));
        for (uint32_t i = 0; i < 448; ++i) poke16(ram::kHscrollBuffer + 2 * i, hscroll_word(i));
        for (uint32_t i = 0; i < 2240; ++i) poke16(ram::kTileBuffer + 2 * i, tile_word(i));
        poke16(ram::kSpriteTableWords, 320);
        // An end equal to the start means an empty list. The end is kept as the low word of the
        // address.
        poke16(ram::kUploadListEnd, ram::kUploadList & 0xFFFF);
    }
    // One vertical blank, with the sound driver showing it is ready for a
    // command block (the per-frame service waits for that).
    static void blank() {
        g_machine.bus.z80_ram[0x96] = 0x7D;
        g_machine.bus.z80_ram[0x97] = 0x00;
        own_deliver_vint();
    }
    static void clear_vram() {
        for (auto &b : g_machine.vdp.vram) b = 0;
    }
    // Comparing the first and the last word catches a transfer that is too short; word 319 lies at
    // byte 638.
    static bool sprites_sent() {
        return vram16(kVramSprites) == sprite_word(0) &&
               vram16(kVramSprites + 638) == sprite_word(319);
    }
    static bool hscroll_sent() {
        return vram16(kVramHscroll) == hscroll_word(0) &&
               vram16(kVramHscroll + 894) == hscroll_word(447);
    }
    static bool tiles_sent() {
        return vram16(kVramTiles) == tile_word(0) && vram16(kVramTiles + 4478) == tile_word(2239);
    }
    // Two uploads to VRAM $4000: the first from ROM $0A0000, the second from $0A0100.
    static void queue_two_over_one_place() {
        // An entry is 8 bytes: the source long, the length in words and the VRAM address. Both
        // entries have the same destination, so the one sent last stays visible.
        const uint32_t e = ram::kUploadList;
        poke32(e, 0x0A0000);
        poke16(e + 4, 16);
        poke16(e + 6, 0x4000);
        poke32(e + 8, 0x0A0100);
        poke16(e + 12, 16);
        poke16(e + 14, 0x4000);
        poke16(ram::kUploadListEnd, (ram::kUploadList + 16) & 0xFFFF);
    }
};

struct JobCase {
    const char *name;
    uint8_t flags_in;
    uint8_t flags_out;
    bool sprites, hscroll, tiles;
};

// Bit 1 asks for the sprite job and bit 0 for the scroll job, with bits 6 and 5 choosing the
// h-scroll table and the tiles. Bit 2 gives the scroll job its turn, and bit 4 holds everything.
// Thus $63 sends the sprites, clears bit 1 and sets bit 2, giving $65; $67 sends the scroll data,
// clears bits 0, 2, 5 and 6 and leaves $02.
TEST_F(Vblank, ServesAtMostOneJobAndKeepsTheOtherRequest) {
    const std::vector<JobCase> cases = {
        {"nothing asked", 0x00, 0x00, false, false, false},
        {"sprite job", 0x02, 0x04, true, false, false},
        {"sprite job goes first when bit 2 is clear", 0x63, 0x65, true, false, false},
        {"scroll job goes first when bit 2 is set", 0x67, 0x02, false, true, true},
        {"sprite job alone with bit 2 set keeps bit 2", 0x06, 0x04, true, false, false},
        {"scroll job with only the h-scroll table", 0x41, 0x00, false, true, false},
        {"scroll job with only the tile strip", 0x21, 0x00, false, false, true},
        {"scroll job with nothing to send clears bits 0 and 2", 0x05, 0x00, false, false, false},
        {"transfer bits without the request wait", 0x60, 0x60, false, false, false},
        {"VDP held: nothing moves", 0x77, 0x77, false, false, false},
    };
    for (const JobCase &c : cases) {
        SCOPED_TRACE(c.name);
        clear_vram();
        poke8(ram::kDisplayFlags, c.flags_in);
        blank();
        EXPECT_EQ(peek8(ram::kDisplayFlags), c.flags_out);
        EXPECT_EQ(sprites_sent(), c.sprites);
        EXPECT_EQ(hscroll_sent(), c.hscroll);
        EXPECT_EQ(tiles_sent(), c.tiles);
    }
}

// Both jobs asked for again in every frame: they take turns.
TEST_F(Vblank, BothJobsRequestedEveryFrameAlternate) {
    std::string order;
    for (int frame = 0; frame < 4; ++frame) {
        clear_vram();
        // The requests are ORed in because bit 2 carries the turn to the next frame. The flags run
        // $63 to $65, then $67 to $02, then $63 again; storing plain $63 would send the sprites
        // every time.
        poke8(ram::kDisplayFlags, static_cast<uint8_t>(peek8(ram::kDisplayFlags) | 0x63));
        blank();
        order += sprites_sent() ? 'S' : hscroll_sent() ? 'H' : '-';
    }
    EXPECT_EQ(order, "SHSH");
}

// With bit 0 set the list is sent front to back and the second entry stays; with it clear the list
// is sent back to front and the first entry stays.
TEST_F(Vblank, UploadOrderFollowsBitZeroOfTheGameState) {
    struct Case {
        uint8_t state;
        uint32_t winner;  // source whose data stays at $4000
    };
    for (const Case &c : {Case{0x01, 0x0A0100}, Case{0x00, 0x0A0000}}) {
        SCOPED_TRACE(c.state);
        clear_vram();
        queue_two_over_one_place();
        poke8(ram::kGameState, c.state);
        poke8(ram::kDisplayFlags, 0x02);
        blank();
        EXPECT_TRUE(sprites_sent());
        EXPECT_EQ(vram16(0x4000), static_cast<uint16_t>(c.winner >> 1));
        // The last word, 30 bytes in, also settles the case of $0A0000: its first word is 0, the
        // same as cleared VRAM, but its last is $000F.
        EXPECT_EQ(vram16(0x401E), static_cast<uint16_t>((c.winner + 30) >> 1));
    }
}

TEST_F(Vblank, AnEmptyUploadListSendsOnlyTheTable) {
    // The list is still empty from SetUp, and both directions have to cope with that without
    // sending an entry.
    for (uint8_t state : {0x00, 0x01}) {
        clear_vram();
        poke8(ram::kGameState, state);
        poke8(ram::kDisplayFlags, 0x02);
        blank();
        EXPECT_TRUE(sprites_sent());
        EXPECT_EQ(vram16(0x4000), 0);
    }
}

// Flags $10 hold the VDP, yet all three counters must move. The clock gains 16667 microseconds,
// one frame at 60 Hz, and wraps at 32 bits: $FFFFF000 + $411B = $0000311B.
TEST_F(Vblank, CountersAdvanceAndWrapEvenWhileTheVdpIsHeld) {
    for (uint8_t flags : {0x00, 0x10}) {
        SCOPED_TRACE(flags);
        poke8(ram::kDisplayFlags, flags);
        poke16(ram::kFrameCounter, 0xFFFF);
        poke32(ram::kMicrosecondClock, 0xFFFFF000);
        poke32(ram::kVblankCount, 41);
        blank();
        EXPECT_EQ(peek16(ram::kFrameCounter), 0);
        EXPECT_EQ(peek32(ram::kMicrosecondClock), 0xFFFFF000u + 16667u);
        EXPECT_EQ(peek32(ram::kVblankCount), 42u);
    }
}

// A fade counter of 100 uploads the palette buffer: only when the VDP is free.
TEST_F(Vblank, PaletteStepsOnlyWhenTheVdpIsFree) {
    for (uint8_t flags : {0x10, 0x00}) {
        SCOPED_TRACE(flags);
        // Colour memory is cleared in each round, so that a 0 in the held case means no upload and
        // $0EEE in the free case comes from this blank.
        for (auto &c : g_machine.vdp.cram) c = 0;
        poke16(ram::kPaletteFadeCounter, 100);
        poke16(ram::kPaletteBuffer, 0x0EEE);
        poke8(ram::kDisplayFlags, flags);
        blank();
        EXPECT_EQ(g_machine.vdp.cram[0], flags ? 0 : 0x0EEE);
    }
}

// The handler's own registers never reach the interrupted code.
TEST_F(Vblank, InterruptedRegistersAreKept) {
    for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0x1000u + i;
    for (int i = 0; i < 7; ++i) g_cpu.A[i] = 0x2000u + i;
    // A7 gets a real RAM address instead of a marker, because a 68000 interrupt pushes the status
    // register and return address there.
    g_cpu.A[7] = 0xFFFE00;
    // A filled upload list and both job requests give the handler real work, so that its register
    // use is put to the test.
    queue_two_over_one_place();
    poke8(ram::kDisplayFlags, 0x63);
    blank();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g_cpu.D[i], 0x1000u + i);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g_cpu.A[i], 0x2000u + i);
    EXPECT_EQ(g_cpu.A[7], 0xFFFE00u);
}

}  // namespace
}  // namespace game_display
