// The round screen's display set-up: the scroll word, the tile bases, the
// pictures, the fresh counters, the registers given back, and the code
// behind the layout words and the graphics blocks running on the floor.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/machine.h"
#include "tests/game/season_screens/screens_fixture.h"

namespace screens_test {
namespace {

class Display : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        record(0x0128BC, 8, "", 3, 1);
        record(0x0128F6, 8, "B", 0, 1);
        record(0x012926, 32, "C", 0, 2);
        record(0x012968, 8, "D", 0, 3);
        // The pictures: palette offset 12, map offset 16: 6 x 5 cells.
        for (uint32_t r : {0x1A1F2Cu, 0x1937BCu, 0x14951Au}) {
            rom_.put32(r, 12).put32(r + 4, 140).put16(r + 140, 6).put16(r + 142, 5);
        }
        install();
    }
};

TEST_F(Display, EntrySavesTheRegistersAndHandsTheLayoutToTheFloor) {
    // Behind the layout words: a marker, then the registers back and the
    // return through the entry's own return address, under the saved ones.
    rom_.put_words(0x01282E, {0x33FC, 0x5A5A, 0x00FF, 0x0100, 0x4CDF, 0x7FFF, 0x4E75});
    install();
    put16(ram::kPaletteFadeCounter, 9);
    const auto r = GuestCall().d(0, 0xD0D0D0D0).d(5, 0x55).a(3, 0x333).run(0x01280E, func_01280E);
    EXPECT_EQ(ram16(0xFF0100), 0x5A5A) << "the code at $01282E ran in the floor";
    EXPECT_EQ(ram16(ram::kPaletteFadeCounter), 0);
    ASSERT_EQ(stand_ins().count(0x01C50E), 1);
    EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
    EXPECT_EQ(r.after.cpu.D[5], 0x55u);
    EXPECT_EQ(r.after.cpu.A[3], 0x333u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The cartridge's code behind the layout words clears VRAM and runs into
// the routine at $012834; behind the three graphics blocks it keeps the tile
// bases and loads the next set, and behind the third calls the text printer
// before the routine at $0128A8. The floor hands back at each of them, so
// the whole set-up runs, its routines natively, and gives every register
// back.
TEST_F(Display, TheCodeBehindTheLayoutWordsAndBlocksHandsBackToTheRoutines) {
    rom_.put_words(0x01282E, {0x4EB9, 0x0001, 0xC650});  // JSR $01C650
    // MOVE.W D4,$B04C.w; LEA $1A6428,A2; JSR $01C820 (block at $01287A)
    rom_.put_words(0x01286A, {0x31C4, 0xB04C, 0x45F9, 0x001A, 0x6428, 0x4EB9, 0x0001, 0xC820});
    // MOVE.W D4,$B052.w; LEA $149522,A2; JSR $01C820 (block at $012892)
    rom_.put_words(0x012882, {0x31C4, 0xB052, 0x45F9, 0x0014, 0x9522, 0x4EB9, 0x0001, 0xC820});
    rom_.put_words(0x01289A, {0x4EB9, 0x0001, 0xCCD4});  // JSR $01CCD4 (text at $0128A0)
    record(0x0128A0, 8, "A", 0, 0);
    install();
    m68k_interp_exec_cov_clear();
    put16(ram::kPlaneTable, 0xFC00);
    const auto r = GuestCall().d(0, 0xD0D0D0D0).d(5, 0x55).a(3, 0x333).run(0x01280E, func_01280E);
    EXPECT_TRUE(r.returned_to_slot());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    EXPECT_EQ(stand_ins().count(0x01C650), 1)
        << "VRAM cleared from the code behind the layout words";
    const auto loads = stand_ins().at(0x01C820);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].cpu.A[2] & 0xFFFFFF, 0x146E88u);
    EXPECT_EQ(loads[1].cpu.A[2] & 0xFFFFFF, 0x1A6428u);
    EXPECT_EQ(loads[2].cpu.A[2] & 0xFFFFFF, 0x149522u);
    EXPECT_EQ(ram16(ram::kTextTileBase), 1);
    EXPECT_EQ(ram16(0xFFB04C), loads[1].cpu.D[4] & 0xFFFF) << "the two-tile set's first tile";
    EXPECT_EQ(ram16(0xFFB052), loads[2].cpu.D[4] & 0xFFFF) << "the marker picture's first tile";
    const uint16_t scroll =
        static_cast<uint16_t>(g_machine.vdp.vram[0xFC02] << 8 | g_machine.vdp.vram[0xFC03]);
    EXPECT_EQ(scroll, 0xFEC0) << "the scroll word from the routine at $012834";
    const auto fills = stand_ins().at(0x01CAF2);
    ASSERT_GE(fills.size(), 1u) << "the fill of the routine at $0128A8";
    EXPECT_GE(stand_ins().at(0x01C79C).size(), 2u) << "the pictures of $0128C4 and on";
    EXPECT_TRUE(m68k_interp_covered(0x01282E));
    EXPECT_TRUE(m68k_interp_covered(0x01289A));
    for (uint32_t native : {0x012834u, 0x0128A8u, 0x0128C4u, 0x0128FEu})
        EXPECT_FALSE(m68k_interp_covered(native)) << std::hex << native << " ran natively";
}

TEST_F(Display, ScrollWordAndTheCharacterSetFromTileOne) {
    rom_.put_words(0x01286A, {0x5247, 0x6014});  // ADDQ.W #1,D7; BRA.S $012882
    rom_.put_words(0x012882, {0x5247, 0x6014});  // ADDQ.W #1,D7; BRA.S $01289A
    rom_.put_words(0x01289A, {0x5247, 0x4E75});  // ADDQ.W #1,D7; RTS
    install();
    put16(ram::kPlaneTable, 0xFC00);
    const auto r = GuestCall().d(7, 0).run(0x012834, func_012834);
    const uint16_t scroll =
        static_cast<uint16_t>(g_machine.vdp.vram[0xFC02] << 8 | g_machine.vdp.vram[0xFC03]);
    EXPECT_EQ(scroll, 0xFEC0);
    EXPECT_EQ(ram16(ram::kTextTileBase), 1);
    EXPECT_EQ(ram8(ram::kDisplayFlags) & 0x10, 0);
    ASSERT_EQ(stand_ins().count(0x01C820), 1);
    EXPECT_EQ(stand_ins().at(0x01C820)[0].cpu.A[2] & 0xFFFFFF, 0x146E88u);
    EXPECT_EQ(stand_ins().at(0x01C820)[0].cpu.D[4], 1u);
    EXPECT_EQ(r.after.cpu.D[7], 3u) << "the code behind the three blocks ran in the floor";
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Display, FullScreenFillAndTheBackgroundPicture) {
    table_.add(0x0128C4, func_0128C4).add(0x0128FE, [] { recomp_rts(); });
    table_.install();
    GuestCall().d(4, 17).run(0x0128A8, func_0128A8);
    const auto fills = stand_ins().at(0x01CAF2);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].cpu.D[0] & 0xFFFF, 40u);
    EXPECT_EQ(fills[0].cpu.D[1] & 0xFFFF, 28u);
    EXPECT_EQ(fills[0].cpu.D[2] & 0xFFFF, 0x07FFu);
    const auto pictures = stand_ins().at(0x01C79C);
    ASSERT_EQ(pictures.size(), 1u);
    const CpuContext &c = pictures[0].cpu;
    EXPECT_EQ(c.A[0], 0x1A1F2Cu + 12);
    EXPECT_EQ(c.A[1], 0x1A1F2Cu + 140);
    EXPECT_EQ(c.A[2], 0x1A1F34u);
    EXPECT_EQ(c.D[2] & 0xFFFF, 6u);
    EXPECT_EQ(c.D[3] & 0xFFFF, 5u);
    EXPECT_EQ(c.D[4], 17u);
    EXPECT_EQ(c.D[5] & 0xFFFF, 15u);
    EXPECT_EQ(pictures[0].column, 3) << "at the cursor the second record left";
    EXPECT_EQ(pictures[0].row, 1);
}

TEST_F(Display, StripCountersAndTheMarkerCell) {
    put16(ram::kMarkerTileBase, 0x123);
    g_seen.draws = {0, 9, 5, 1, 2, 3, 4, 6, 7, 8, 9, 0, 0, 9};
    GuestCall call;
    for (int i = 0; i < 8; ++i) call.d(i, 0x1000u + i);
    for (int i = 0; i < 7; ++i) call.a(i, 0x1008u + i);
    call.d(4, 40);
    const auto r = run_saved(call, 0x0128FE, func_0128FE);
    const auto pictures = stand_ins().at(0x01C79C);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].cpu.A[1], 0x1937BCu + 140);
    EXPECT_EQ(pictures[0].cpu.A[2], 0x1937C4u);
    EXPECT_EQ(pictures[0].cpu.D[1] & 0xFFFF, 0u);
    EXPECT_EQ(pictures[0].cpu.D[3] & 0xFFFF, 3u);
    EXPECT_EQ(pictures[0].cpu.D[5] & 0xFFFF, 0u);
    EXPECT_EQ(pictures[0].cpu.D[4], 40u) << "the strip's tiles from D4";
    const CpuContext &m = pictures[1].cpu;
    EXPECT_EQ(m.A[0], 0x14951Au + 12 - 96);
    EXPECT_EQ(m.A[1], 0x14951Au + 140);
    EXPECT_EQ(m.A[2], 0x000074u);
    EXPECT_EQ(m.D[2] & 0xFFFF, 1u);
    EXPECT_EQ(m.D[3] & 0xFFFF, 1u);
    EXPECT_EQ(m.D[4] & 0xFFFF, 0x123u);
    EXPECT_EQ(m.D[5] & 0xFFFF, 8u);
    const int8_t expected[14] = {-9, 0, -4, -8, -7, -6, -5, -3, -2, -1, 0, -9, -9, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(static_cast<int8_t>(ram8(ram::kQuarterCounters + i)), expected[i]);
    EXPECT_EQ(g_seen.bounds, std::vector<uint16_t>(14, 10));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
    EXPECT_TRUE(r.returned_to_slot());
}

}  // namespace
}  // namespace screens_test
