// The pre-game sequence's set-up and the field picture with its slide,
// with doubles for the library's drawing, the frame wait and the panel.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/screen_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

// Runs three pre-game routines on a synthetic ROM and checks the calls they make and the RAM and
// VRAM they leave. The fixture lays out the records, tile counts and field picture first;
// install() then has to come before a guest call. Doubles log their calls with registers and
// return address, which the tests read back through calls() and calls_of(). For the slide,
// sprite_list_probe also samples scroll and busy bit in the middle of the run, since the end state
// alone could not show the single frames.
constexpr uint32_t kField = 0x120000;  // the field picture's graphics_resource
// The counts differ so that a base built from the wrong one shows up: the bases come out as 1, 1 +
// 12 = 13 and 13 + 9 = 22.
constexpr uint16_t kWindTiles = 12, kPanelTiles = 9, kFrameTiles = 0x8000 | 5;

// The sprite list begun right behind each scroll write: the scroll word and
// the VDP-busy bit then.
std::vector<uint16_t> g_scrolls;
std::vector<int> g_busy;
void sprite_list_probe() {
    g_scrolls.push_back(vram16(kScrollTable + 2));
    g_busy.push_back(m68k_read8(ram::kDisplayFlags) & 0x10);
    recomp_rts();
}

class Pregame : public Screens {
protected:
    void SetUp() override {
        Screens::SetUp();
        // These are the addresses right behind calls of 0x01CCD4, so they double as the return
        // addresses that the tests expect for that routine.
        records({{0x0139CC, 8}, {0x0139EE, 8}, {0x013A2E, 8}, {0x013A66, 8}, {0x013B80, 8}});
        rom.put16(0x1486AC, kWindTiles).put16(0x17CCA4, kPanelTiles).put16(0x0A8D10, kFrameTiles);
        // At 60 columns the map is wider than the 40-column window first shown; the slide brings
        // in the other 20.
        resource(kField, 60, 28);
        g_field_picture = kField;
    }
};

// Bit 1 of either flag byte prevents the set-up. The last case sets the other seven bits in both
// bytes and still gets it.
TEST_F(Pregame, SetUpOnlyForAFreshGame) {
    struct Case {
        const char *name;
        uint8_t outcome_flags, period_low;
        bool set_up;
    } cases[] = {
        {"fresh", 0x00, 0x00, true},
        {"resumed", 0x02, 0x00, false},
        {"second half", 0x00, 0x02, false},
        {"other bits", 0xFD, 0xFD, true},
    };
    for (const Case &c : cases) {
        // Run again for each case, so that calls and memory of the previous one do not count.
        SetUp();
        install();
        const auto r = GuestCall()
                           .ram8(ram::kOutcomeFlags, c.outcome_flags)
                           .ram8(ram::kPeriodLow, c.period_low)
                           .ram8(ram::kSavedGameState, 0x5A)
                           .run(0x01390A, func_01390A);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        if (!c.set_up) {
            // Without the set-up there is a single call, and the 0x5A planted in the saved game
            // state must survive; a fresh game clears it to 0.
            EXPECT_EQ(routines_called(), std::vector<uint32_t>{0x01B672}) << c.name;
            EXPECT_EQ(m68k_read8(ram::kSavedGameState), 0x5A) << c.name;
            continue;
        }
        EXPECT_EQ(m68k_read8(ram::kSavedGameState), 0) << c.name;
        EXPECT_EQ(routines_called(), (std::vector<uint32_t>{0x01C50E, 0x01C650, 0x01C82C, 0x01C82C,
                                                            0x01C820, 0x013996}))
            << c.name;
        EXPECT_EQ(calls()[0].ret, 0x013928u) << c.name;
        EXPECT_EQ(r16(ram::kWindPictureTileBase), 1) << c.name;
        EXPECT_EQ(r16(ram::kWindPanelTileBase), 1 + kWindTiles) << c.name;
        EXPECT_EQ(r16(ram::kFrameTileBase), 1 + kWindTiles + kPanelTiles) << c.name;
        EXPECT_EQ(calls_of(0x01C820)[0].ret, 0x01398Eu) << c.name;
        EXPECT_EQ(calls_of(0x01C820)[0].a[2], 0x0A8D10u) << c.name;
        EXPECT_EQ(vram16(kScrollTable + 2), 0xFEC0) << c.name;
        EXPECT_EQ(m68k_read8(ram::kDisplayFlags) & 0x10, 0) << c.name;
    }
}

TEST_F(Pregame, FieldPictureWindowsAndTeamColour) {
    install();
    g_team_colour = 0x0E42;
    // D4 brings in the tile base, from which the saved tile base is later reckoned.
    GuestCall().d(4, 0x0200).run(0x0139C6, func_0139C6);
    // The chain stops at the picture of the next piece.
    EXPECT_EQ(routines_called({0x01CCD4}),
              (std::vector<uint32_t>{0x01CAF2, 0x014126, 0x01C79C, 0x0222F8, 0x014126, 0x01C672,
                                     0x01C690, 0x01C71A, 0x013A6E}));
    const Call fill = calls_of(0x01CAF2)[0];
    EXPECT_EQ(fill.d[0], 40u);
    EXPECT_EQ(fill.d[1], 28u);
    EXPECT_EQ(fill.d16(2), 0x07FF);
    // A draw of one cell, 1 x 1 at column 0 and row 0, comes before the 40 x 28 window.
    const Call cell = calls_of(0x01C79C)[0];
    EXPECT_EQ(cell.a[0], kField + 0x20);   // palette
    EXPECT_EQ(cell.a[1], kField + 0x100);  // map
    EXPECT_EQ(cell.a[2], 0x000074u);
    EXPECT_EQ(cell.d16(0), 0);
    EXPECT_EQ(cell.d16(1), 0);
    EXPECT_EQ(cell.d16(2), 1);
    EXPECT_EQ(cell.d16(3), 1);
    EXPECT_EQ(cell.d16(5), 3);
    EXPECT_EQ(cell.ret, 0x013A16u);
    EXPECT_EQ(r16(ram::palette_colour(7)), 0x0E42);
    const Call window = calls_of(0x01C690)[0];
    EXPECT_EQ(window.a[0], kField + 10);
    EXPECT_EQ(window.a[1], kField + 0x100);
    EXPECT_EQ(window.d16(0), 0);
    EXPECT_EQ(window.d16(1), 0);
    EXPECT_EQ(window.d16(2), 40);
    EXPECT_EQ(window.d16(3), 28);
    // The base has moved on from the 0x0200 passed in D4 by the number of remapped tiles.
    EXPECT_EQ(r16(ram::kSavedTileBase), 0x0200 + kRemappedTiles);
    std::vector<uint32_t> sites;
    for (const Call &c : calls_of(0x01CCD4)) sites.push_back(c.ret);
    EXPECT_EQ(sites, (std::vector<uint32_t>{0x0139CC, 0x0139EE, 0x013A2E, 0x013A66}));
}

// The scroll runs from 0xFE20 (-480) to 0xFEBF in the 160 sampled frames and ends at 0xFEC0
// (-320), while the panel position falls from 159 to 0. Their sum stays the same, so both move in
// step.
TEST_F(Pregame, SlideMovesPlaneBAndThePanelOnePixelAFrame) {
    // The probe's vectors are globals and outlive a test, so they are emptied before the run.
    g_scrolls.clear();
    g_busy.clear();
    table.add(0x021784, sprite_list_probe);
    install();
    const auto r = GuestCall()
                       .a(1, kField)
                       .d(4, 0x0300)
                       .ram16(ram::kNumberTileBase, 0x0123)
                       .ram8(ram::kDisplayFlags, 0x10)
                       .run(0x013ADA, func_013ADA);
    EXPECT_TRUE(r.returned_to_slot());
    // Column 40 with a width of 20 reaches exactly the end of the 60-column map.
    const Call window = calls_of(0x01C690)[0];
    EXPECT_EQ(window.d16(0), 40);
    EXPECT_EQ(window.d16(2), 20);
    EXPECT_EQ(window.d16(3), 28);
    const auto panels = calls_of(0x014A42);
    ASSERT_EQ(panels.size(), 160u);
    for (int k = 0; k < 160; ++k) EXPECT_EQ(panels[k].d16(0), 159 - k) << k;
    EXPECT_EQ(calls_of(0x01715A).size(), 160u);
    EXPECT_EQ(calls_of(0x021750).size(), 160u);
    ASSERT_EQ(g_scrolls.size(), 160u);
    for (int k = 0; k < 160; ++k) {
        EXPECT_EQ(g_scrolls[k], 0xFE20 + k) << k;
        // The call starts with the busy bit set, so a 0 here means it was cleared before the
        // sprite list began.
        EXPECT_EQ(g_busy[k], 0) << k;
    }
    EXPECT_EQ(vram16(kScrollTable + 2), 0xFEC0);
    EXPECT_EQ(r16(ram::kScreenFrames), 160);
    EXPECT_EQ(r16(ram::kPaletteFadeCounter), 24);
    EXPECT_EQ(m68k_read8(ram::kDisplayFlags) & 0x10, 0);
    // D4 leaves with the number tile base from RAM, not with the 0x0300 it came in with.
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 0x0123u);
    EXPECT_EQ(calls_of(0x01CCD4).back().ret, 0x013B80u);
}

}  // namespace
}  // namespace interpreter_test
