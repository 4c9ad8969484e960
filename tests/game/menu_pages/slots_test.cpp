// The team slot page: the state it saves and puts back, the screen build
// with its tile sets in a row, the name strip of the menu pad's team, and
// its own list run once per frame until Start.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/menu_pages/menus_fixture.h"

namespace game_menus {
namespace {

constexpr uint32_t kPage = 0x015E7E;

struct Seen {
    uint32_t at;
    CpuContext cpu;
};
std::vector<Seen> s_seen;
int s_steps = 0;
int s_start_on_step = 1;

void see(uint32_t at) { s_seen.push_back({at, g_cpu}); }
uint16_t tile_count(uint32_t descriptor) {
    return static_cast<uint16_t>(m68k_read16(descriptor) & 0x7FFF);
}
void add_tiles() {
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000) |
                 static_cast<uint16_t>(g_cpu.D[4] + tile_count(g_cpu.A[2] & 0xFFFFFF));
}
void skip_inline(uint32_t length) {
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + length);
    recomp_rts();
}
template <uint32_t At>
void seen_only() {
    see(At);
    recomp_rts();
}
void picture() {
    see(0x01C79C);
    add_tiles();
    recomp_rts();
}
void block_load() {
    see(0x01C820);
    add_tiles();
    skip_inline(8);
}
void dma_load() {
    see(0x01C82C);
    add_tiles();
    recomp_rts();
}
void vdp_layout() {
    see(0x01C50E);
    skip_inline(18);
}
void vram_write_command() {
    see(0x01CAD8);
    const uint32_t a = g_cpu.D[0] & 0xFFFF;
    m68k_write32(0xC00004, (0x4000u | (a & 0x3FFF)) << 16 | (a >> 14));
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}
// One list step: the first changes the saved areas, as an entry handler may;
// Start (Z set) on step s_start_on_step.
void list_step() {
    see(0x00F30E);
    ++s_steps;
    for (uint32_t k = 0; k < 36; ++k) m68k_write8(ram::kFirstSelection + k, 0xEE);
    for (uint32_t k = 0; k < 18; ++k) m68k_write8(ram::kMenuSelected + k, 0xDD);
    const bool start = s_steps == s_start_on_step;
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | (start ? 0x4 : 0));
    recomp_rts();
}

uint16_t s_side = 1;
void set_up_page() {
    for (uint32_t k = 0; k < 36; ++k)
        m68k_write8(ram::kFirstSelection + k, static_cast<uint8_t>(k + 1));
    for (uint32_t k = 0; k < 18; ++k)
        m68k_write8(ram::kMenuSelected + k, static_cast<uint8_t>(0x80 + k));
    m68k_write16(ram::kMenuPad, 2);
    m68k_write16(ram::kControllerSides + 4, s_side);
    m68k_write16(ram::kTeamRecordSide1 + 86, 5);
    m68k_write16(ram::kTeamRecordSide2 + 86, 6);
    m68k_write16(ram::kCursorColumn, 20);
    m68k_write16(ram::kPlaneTable, 0xFC00);
    g_cpu.D[4] = 0xABCD0777;
}

std::vector<uint32_t> seen_addresses() {
    std::vector<uint32_t> v;
    for (const Seen &s : s_seen) v.push_back(s.at);
    return v;
}

class SlotPage : public MenusTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(0, 0x00FFFE00);
        // The one-cell picture and its (empty) tile descriptor.
        rom_.put32(0x1A794E, 0x10).put32(0x1A7952, 0x20).put16(0x000074, 0);
        // Background: map 40 x 28, 5 tiles; band: 7 tiles.
        rom_.put32(0x1973B8, 0x40).put32(0x1973BC, 0x100).put16(0x1973C0, 5);
        rom_.put16(0x1973B8 + 0x100, 40).put16(0x1973B8 + 0x102, 28);
        rom_.put32(0x1968CE, 0x80).put16(0x1968D2, 7);
        rom_.put16(0x0A8D10, 2).put16(0x146E88, 0x8009).put16(0x1A6428, 4).put16(0x1A9DC2, 6);
        // Inline texts and blocks, by the length word where it is a text.
        for (uint32_t at :
             {0x015F02u, 0x015F3Au, 0x015F78u, 0x016018u, 0x016030u, 0x016378u, 0x016390u})
            rom_.put16(at, 8);
        // Teams 5 and 6: data at $030000 and $030100, picture indexes 3 and 4.
        rom_.put32(0x0024D8 + 20, 0x030000).put16(0x030008, 3);
        rom_.put32(0x0024D8 + 24, 0x030100).put16(0x030108, 4);
        rom_.put32(0x157932 + 12, 0x040000).put32(0x157932 + 16, 0x041000);
        for (uint32_t p : {0x040000u, 0x041000u}) rom_.put32(p, 0x200).put32(p + 4, 0x40);
        rom_.put16(0x040008, 11).put16(0x040040, 15).put16(0x040042, 8);
        rom_.put16(0x041008, 12).put16(0x041040, 16).put16(0x041042, 8);
        install_rom();
        add_routine(0x01BF70, seen_only<0x01BF70>);
        add_routine(0x01B4B8, seen_only<0x01B4B8>);
        add_routine(0x01C50E, vdp_layout);
        add_routine(0x01CAD8, vram_write_command);
        add_routine(0x01C79C, picture);
        add_routine(0x01C820, block_load);
        add_routine(0x01C82C, dma_load);
        add_routine(0x01CAF2, seen_only<0x01CAF2>);
        add_routine(0x00F2B0, seen_only<0x00F2B0>);
        add_routine(0x01C1C4, seen_only<0x01C1C4>);
        add_routine(0x00F30E, list_step);
        add_routine(0x01C250, seen_only<0x01C250>);
        s_seen.clear();
        s_steps = 0;
        s_start_on_step = 1;
        s_side = 1;
    }
    const Seen &first(uint32_t at) const {
        for (const Seen &s : s_seen)
            if (s.at == at) return s;
        ADD_FAILURE() << std::hex << at << " not called";
        return s_seen.front();
    }
};

void expect_restored(const FrameRun &r) {
    EXPECT_EQ(r.stack_moved, 0u);
    EXPECT_EQ(r.cpu.SR & 0x04, 0);  // Z clear: the menu stays open
    for (uint32_t k = 0; k < 36; ++k)
        EXPECT_EQ(peek8(ram::kFirstSelection + k), static_cast<uint8_t>(k + 1)) << k;
    for (uint32_t k = 0; k < 18; ++k)
        EXPECT_EQ(peek8(ram::kMenuSelected + k), static_cast<uint8_t>(0x80 + k)) << k;
}

TEST_F(SlotPage, BuildsTheScreenWithTheTileSetsInARow) {
    const FrameRun r = run_through_frames(kPage, set_up_page, 20);
    ASSERT_TRUE(r.returned);
    const std::vector<uint32_t> build = {0x01BF70, 0x01B4B8, 0x01C50E, 0x01CAD8, 0x01C79C,
                                         0x01C79C, 0x01C79C, 0x01C820, 0x01C820, 0x01C820,
                                         0x01C820, 0x01C82C, 0x01CAF2, 0x01C79C, 0x01CAF2,
                                         0x00F2B0, 0x01C250, 0x01C1C4, 0x00F30E};
    EXPECT_EQ(seen_addresses(), build);
    // Loads from tile 1: background 5, band 7, then each base behind the last.
    EXPECT_EQ(peek16(ram::kFrameTileBase), 13);
    EXPECT_EQ(peek16(ram::kTextTileBase), 15);
    EXPECT_EQ(peek16(ram::kSecondFontTileBase), 24);
    EXPECT_EQ(peek16(ram::kTallTextTileBase), 33);
    EXPECT_EQ(peek16(ram::kSelectionSpriteBase), 37);
    EXPECT_EQ(peek16(ram::kEntryTileBase), 43 + 11);
    // The one cell: palette line 0 only, D4 from 1 whatever it was.
    const Seen &cell = s_seen[4];
    EXPECT_EQ(cell.cpu.A[0], 0x1A794Eu + 0x10);
    EXPECT_EQ(cell.cpu.A[1], 0x1A794Eu + 0x20);
    EXPECT_EQ(cell.cpu.A[2], 0x000074u);
    EXPECT_EQ(cell.cpu.D[2] & 0xFFFF, 1u);
    EXPECT_EQ(cell.cpu.D[3] & 0xFFFF, 1u);
    EXPECT_EQ(cell.cpu.D[5], 1u);
    EXPECT_EQ(s_seen[5].cpu.D[4] & 0xFFFF, 1u);
    // The background: lines 1-3 from the start of its palette data, the whole map.
    const Seen &back = s_seen[5];
    EXPECT_EQ(back.cpu.A[0], 0x1973B8u + 0x40 - 32);
    EXPECT_EQ(back.cpu.A[2], 0x1973C0u);
    EXPECT_EQ(back.cpu.D[2] & 0xFFFF, 40u);
    EXPECT_EQ(back.cpu.D[3] & 0xFFFF, 28u);
    EXPECT_EQ(back.cpu.D[5] & 0xFFFF, 14u);
    // The band: 28 x 4 cells, no palette line.
    const Seen &band = s_seen[6];
    EXPECT_EQ(band.cpu.A[1], 0x1968CAu + 0x80);
    EXPECT_EQ(band.cpu.D[2] & 0xFFFF, 28u);
    EXPECT_EQ(band.cpu.D[3] & 0xFFFF, 4u);
    EXPECT_EQ(band.cpu.D[5] & 0xFFFF, 0u);
    // The blank fill of 40 x 28 cells.
    const Seen &fill = first(0x01CAF2);
    EXPECT_EQ(fill.cpu.D[0], 40u);
    EXPECT_EQ(fill.cpu.D[1], 28u);
    EXPECT_EQ(fill.cpu.D[2] & 0xFFFF, 0x07FFu);
    // The page clear behind the name strip: 40 x 23 cells.
    const Seen &clear = s_seen[14];
    EXPECT_EQ(clear.cpu.D[0], 40u);
    EXPECT_EQ(clear.cpu.D[1], 23u);
    EXPECT_EQ(clear.cpu.D[2] & 0xFFFF, 0x07FFu);
    // The scroll: both vertical words 0, plane B of line 0 one screen left.
    const tvxq_test::GuestState now = tvxq_test::guest_capture();
    EXPECT_EQ(now.vsram[0], 0);
    EXPECT_EQ(now.vsram[1], 0);
    EXPECT_EQ(now.vram[0xFC02], 0xFE);
    EXPECT_EQ(now.vram[0xFC03], 0xC0);
    EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x10, 0);
    expect_restored(r);
}

TEST_F(SlotPage, ShowsTheNameStripOfTheMenuPadsTeam) {
    struct Case {
        uint16_t side;
        uint32_t picture;
        uint32_t width;
        uint16_t tiles;
    };
    for (const Case c :
         {Case{1, 0x040000, 15, 11}, Case{2, 0x041000, 16, 12}, Case{7, 0x041000, 16, 12}}) {
        SetUp();
        s_side = c.side;
        const FrameRun r = run_through_frames(kPage, set_up_page, 20);
        ASSERT_TRUE(r.returned) << c.side;
        const Seen &strip = s_seen[13];
        ASSERT_EQ(strip.at, 0x01C79Cu);
        EXPECT_EQ(strip.cpu.A[0], c.picture + 0x200 - 96) << c.side;
        EXPECT_EQ(strip.cpu.A[1], c.picture + 0x40) << c.side;
        EXPECT_EQ(strip.cpu.A[2], c.picture + 8) << c.side;
        EXPECT_EQ(strip.cpu.D[0] & 0xFFFF, 0u);
        EXPECT_EQ(strip.cpu.D[1] & 0xFFFF, 6u);
        EXPECT_EQ(strip.cpu.D[2] & 0xFFFF, c.width);
        EXPECT_EQ(strip.cpu.D[3] & 0xFFFF, 2u);
        EXPECT_EQ(strip.cpu.D[5] & 0xFFFF, 8u);
        EXPECT_EQ(peek16(ram::kCursorColumn), static_cast<uint16_t>(20 - c.width / 2)) << c.side;
        EXPECT_EQ(peek16(ram::kEntryTileBase), 43 + c.tiles) << c.side;
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 24);
        const Seen &list = first(0x00F2B0);
        EXPECT_EQ(list.cpu.A[0], 0x0160FCu);
        EXPECT_EQ(list.cpu.A[1], 0x0161C8u);
        EXPECT_EQ(list.cpu.D[0] & 0xFFFF, 0u);
        EXPECT_EQ(list.cpu.D[1] & 0xFFFF, 0u);
        expect_restored(r);
    }
}

TEST_F(SlotPage, PadWithoutASideLeavesAfterTheBuild) {
    s_side = 0;
    const FrameRun r = run_through_frames(kPage, set_up_page, 20);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(seen_addresses().back(), 0x01CAF2u);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 0);
    expect_restored(r);
}

TEST_F(SlotPage, ListRunsOneStepAFrameUntilStart) {
    for (const int start : {1, 2, 5}) {
        SetUp();
        s_start_on_step = start;
        const FrameRun r = run_through_frames(kPage, set_up_page, 30);
        ASSERT_TRUE(r.returned);
        EXPECT_EQ(s_steps, start);
        EXPECT_EQ(r.frame_counter, start);  // one vertical blank waited for per step
        expect_restored(r);
    }
}

// The list's draw routine: a sprite list begun and ended with nothing in it.
TEST_F(SlotPage, ListDrawLeavesNoSprite) {
    add_routine(0x021784, seen_only<0x021784>);
    add_routine(0x021750, seen_only<0x021750>);
    const GuestCallResult r = GuestCall().run(0x0161C8);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{0x021784, 0x021750}));
}

}  // namespace
}  // namespace game_menus
