// The frame step's fixed order and the pause backdrop's nine pieces run end
// to end through their inline blocks, with test doubles for every routine of
// other parts that they call.
#include "game/ram_map.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/asm68k.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

template <uint32_t A>
void seen_here() {
    stand_ins().note(A);
    recomp_rts();
}
template <uint32_t A, uint16_t Tiles>
void loader() {  // a graphics load: D4 advances past its tiles
    stand_ins().note(A);
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | static_cast<uint16_t>(g_cpu.D[4] + Tiles);
    recomp_rts();
}
void queued_load() {  // the inline-argument load: 8 bytes behind the call
    stand_ins().note(0x01C820);
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | static_cast<uint16_t>(g_cpu.D[4] + 7);
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 8);
    recomp_rts();
}
void vram_command() {  // A0 = the data port
    stand_ins().note(0x01CAD8);
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}
void field_graphics() {  // A0 = the first team's picture
    stand_ins().note(0x014126);
    g_cpu.A[0] = 0x050000;
    recomp_rts();
}
void team_colour() {
    stand_ins().note(0x0222F8);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | 0x0ACE;
    recomp_rts();
}

int s_waits;
void frame_wait() {  // the next frame: the palette step moves the fade on
    s_waits += 1;
    int16_t fade = static_cast<int16_t>(m68k_read16(ram::kPaletteFadeCounter));
    if (fade >= 0) m68k_write16(ram::kPaletteFadeCounter, static_cast<uint16_t>(fade - 1));
    recomp_rts();
}
void menu_pad_start() {  // Start pressed on the menu pad in frames 1 and 30
    const bool press = s_waits == 1 || s_waits == 30;
    g_cpu.D[1] = press ? 0x80 : 0x00;
    g_cpu.D[2] = press ? 0x80 : 0x00;
    g_cpu.D[3] = press ? 0x80 : 0x00;
    recomp_rts();
}
bool s_no_recording;
void recording() {
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), s_no_recording ? kSrZ : 0);
    recomp_rts();
}

class FlowPiecesTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        table.add(0x01D990, seen_here<0x01D990>).add(0x010EA4, seen_here<0x010EA4>);
        table.add(0x00FFC0, seen_here<0x00FFC0>).add(0x01D696, seen_here<0x01D696>);
        table.add(0x0176E0, seen_here<0x0176E0>).add(0x017620, seen_here<0x017620>);
        table.add(0x0216F8, seen_here<0x0216F8>);
        table.add(0x02225A, seen_here<0x02225A>).add(0x01B4B8, seen_here<0x01B4B8>);
        table.add(0x01CAD8, vram_command).add(0x01CAF2, seen_here<0x01CAF2>);
        table.add(0x014126, field_graphics).add(0x0222F8, team_colour);
        table.add(0x01C79C, loader<0x01C79C, 5>).add(0x01C672, seen_here<0x01C672>);
        table.add(0x01C690, seen_here<0x01C690>).add(0x01C71A, loader<0x01C71A, 11>);
        table.add(0x01C82C, loader<0x01C82C, 3>).add(0x01C820, queued_load);
        table.add(0x01BF9A, seen_here<0x01BF9A>).add(0x01760C, recording);
        table.add(0x00F0CA, seen_here<0x00F0CA>).add(0x01715A, frame_wait);
        table.add(0x017148, menu_pad_start).add(0x021784, seen_here<0x021784>);
        table.add(0x014A42, seen_here<0x014A42>).add(0x021750, seen_here<0x021750>);
        install();
        s_waits = 0;
        s_no_recording = false;
    }
};

TEST_F(FlowPiecesTest, FrameStepCallsInFixedOrderAndKeepsD7) {
    auto r = call(GuestCall().d(7, 3), 0x00ECFE, func_00ECFE);
    const std::vector<uint32_t> want = {0x01D990, 0x0224EA, 0x010EA4, 0x01BBCE, 0x00FFC0,
                                        0x01D696, 0x0176E0, 0x017620, 0x0216F8};
    EXPECT_EQ(by_address(), want);
    EXPECT_EQ(r.after.cpu.D[7], 3u);
    EXPECT_EQ(r16(ram::kPlayFrames), 3) << "play_frame_count grows by D7";
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(FlowPiecesTest, BackdropRunsThroughItsNinePieces) {
    // The inline texts behind the prints (8 bytes each), the picture at
    // $050000 (palette +0, map +4), the screen picture's map at $1743D0.
    for (uint32_t at : {0x00F12Au, 0x00F150u, 0x00F190u, 0x00F1E4u}) rom().put16(at, 8);
    rom().put32(0x050000, 0x20).put32(0x050004, 0x40).put_words(0x050040, {12, 9});
    rom().put32(0x1743D4, 0x10).put_words(0x1743E0, {40, 28});
    // The team palettes and the team colour are native: team 0's data at
    // $0A0000 (graphics index 0), its palette block, its colour $0765.
    rom().put32(0x0024D8, 0x0A0000).put16(0x0A0008, 0).put16(0x022358, 0x0765);
    for (uint32_t i = 0; i < 32; ++i)
        rom().put16(0x1571D6 + 2 * i, static_cast<uint16_t>(0x0400 + i));
    rom().install();
    w16(ram::kPlaneTable, 0xFC00);
    auto r = call(GuestCall().d(4, 0x77770000), 0x00F0CA, func_00F0CA);
    EXPECT_TRUE(r.returned_to_slot());
    // D4 from 1: field palettes +5, remapped tiles +11, two loads of 3,
    // the screen picture +5, then the three queued loads of 7.
    EXPECT_EQ(r16(ram::kWindPictureTileBase), 1 + 5 + 11);
    EXPECT_EQ(r16(ram::kWindPanelTileBase), 1 + 5 + 11 + 3);
    EXPECT_EQ(r16(ram::kFrameTileBase), 1 + 5 + 11 + 3 + 3 + 5);
    EXPECT_EQ(r16(ram::kTextTileBase), 1 + 5 + 11 + 3 + 3 + 5 + 7);
    EXPECT_EQ(r16(ram::kSecondFontTileBase), 1 + 5 + 11 + 3 + 3 + 5 + 14);
    EXPECT_EQ(r16(ram::palette_colour(7)), 0x0ACE) << "colour 7 of line 0";
    EXPECT_EQ(r16(ram::kTextBoxColumn), 1);
    EXPECT_EQ(r8(ram::kDisplayFlags) & 0x10, 0) << "bit 4 of display_flags given back";
    const std::vector<uint32_t> inline_blocks = {0x00F0D0, 0x00F12A, 0x00F150, 0x00F190, 0x00F1E4};
    EXPECT_EQ(inline_texts(), inline_blocks);
    EXPECT_EQ(r16(ram::kPaletteLine2), 0x0400) << "line 2: the first team's variant 0";
    EXPECT_EQ(r16(ram::kPaletteLine3), 0x0410) << "line 3: the second team's variant 1";
    EXPECT_EQ(by_address().back(), 0x01C820u);
}

TEST_F(FlowPiecesTest, PauseScreenWaitsForTheFadeThenLeavesThroughTheFloor) {
    rom().put_words(0x00F4B8, {20, 4, 0x0004, 0x2020, 0x0004, 0x2020, 0x0004, 0x2020, 0x0004,
                               0x4141, 0x0000, 0x1100, 0x8000});
    for (uint32_t at : {0x00F2E6u, 0x00F3D0u, 0x00F3F0u, 0x00F42Au, 0x00F480u}) rom().put16(at, 4);
    rom().put16(0x00F2E6, 6).put16(0x00F3D0, 12);
    tvxq_test::Asm68k(0x00F092, "RTS").put(rom());  // the code behind the last load
    rom().install();
    w16(ram::kShownPlayClock, 40);
    w16(ram::kShownGameClock, 300);
    w16(ram::kDisplayFlags, 0x0013);
    w8(ram::kMenuFlags, 0x08);
    auto r = call(GuestCall(), 0x00EF46, func_00EF46);
    EXPECT_TRUE(r.returned_to_slot());
    // Start on the first frame comes while the fade-in of 24 still runs: the
    // press is lost; the second one, after the fade, leaves the screen.
    EXPECT_EQ(s_waits, 30);
    EXPECT_EQ(r16(ram::kDisplayFlags), 0);
    EXPECT_EQ(r16(ram::kShownPlayClock), 41);
    EXPECT_EQ(r16(ram::kShownGameClock), 301);
    EXPECT_EQ(r16(ram::kBackdropTileBase), 28);
    EXPECT_EQ(r16(ram::kSceneryTileBase), 31);
    EXPECT_EQ(r16(ram::kLargeFontTiles), 34);
    EXPECT_EQ(r16(ram::kLargeTextTileBase), 34);
    EXPECT_EQ(g_miss_count_any, 1u) << "$00F092 ran in the floor";
    EXPECT_EQ(r8(ram::kMenuFlags) & 0x08, 0x08) << "the menu request is left for the code behind";
    EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{82});
}

}  // namespace
}  // namespace flow_test
