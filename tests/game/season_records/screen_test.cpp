// The between-play selection screen: its set-up and one pass a frame.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

void vdp_setup() {
    log_call(0x01C50E);
    // Moves the return address on the stack 18 bytes ahead, so the caller resumes behind the bytes
    // that follow its call instead of running them.
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 18);
    recomp_rts();
}
void vram_address() {
    log_call(0x01CAD8);
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}
bool s_end_in_logic, s_end_in_first;
void period_logic() {
    log_call(0x01A486);
    if (s_end_in_logic) m68k_write8(ram::kGameState, m68k_read8(ram::kGameState) & ~0x04);
    recomp_rts();
}
void first_side() {
    log_call(0x010676);
    if (s_end_in_first) m68k_write8(ram::kGameState, m68k_read8(ram::kGameState) & ~0x04);
    recomp_rts();
}

class Screen : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        s_end_in_logic = s_end_in_first = false;
        // Both longs are offsets from the picture's start. The second leads to the map, whose
        // first two words are its width and height, 40 by 28.
        rom.put32(rom::kEmptyPicture, 0x100).put32(rom::kEmptyPicture + 4, 0x40);
        rom.put16(rom::kEmptyPicture + 0x40, 40).put16(rom::kEmptyPicture + 0x42, 28);
        rom.put16(rom::kEmptyPicture + 8, 200);  // the background's tiles
        rom.put16(0x1A9444, 50);                 // the large digits
        rom.put16(0x146E88, 96);                 // the font
        rom.put32(rom::kPanelSheet + 4, 0x100);
        for (uint32_t t : {0x0116EEu, 0x011712u, 0x01177Cu, 0x010ED4u, 0x010F22u}) rom.put16(t, 8);
        install();
        table.add(0x01C50E, vdp_setup);
        table.add(0x01CAD8, vram_address);
        table.add(0x01A486, period_logic).add(0x010676, first_side);
        table.add(0x01BF70, stand_in_at<0x01BF70>).add(0x01B4B8, stand_in_at<0x01B4B8>);
        table.add(0x01CAF2, stand_in_at<0x01CAF2>).add(0x011784, stand_in_at<0x011784>);
        table.add(0x00EE46, stand_in_at<0x00EE46>).add(0x010626, stand_in_at<0x010626>);
        table.add(0x021784, stand_in_at<0x021784>).add(0x021750, stand_in_at<0x021750>);
        table.install();
        poke16(ram::kLargeFontTiles, 0x0100);
        poke16(ram::kPanelTileBase, 0x0400);
    }
    static std::vector<uint32_t> called() {
        std::vector<uint32_t> out;
        for (const Logged &l : logged()) out.push_back(l.address);
        return out;
    }
    // The first call noted at the address, as a copy: the log is made afresh
    // at every read.
    static Logged find(uint32_t address) {
        for (const Logged &l : logged())
            if (l.address == address) return l;
        // A missing call fails the test without ending it; the zeroed record lets the remaining
        // checks run.
        ADD_FAILURE() << "no call at " << std::hex << address;
        return Logged{};
    }
    // A digit is told by the column its glyph is cut from: digit n sits in column n + 1, and
    // column 0 is the blank used for a leading zero.
    static std::vector<uint16_t> glyphs() {
        std::vector<uint16_t> out;
        for (const Draw &d : neighbours().draws_made) out.push_back(d.column);
        return out;
    }
};

TEST_F(Screen, TheSetUpLoadsTheScreenAndRunsIntoThePanel) {
    for (bool ball_second : {false, true}) {
        SetUp();
        poke8(ram::kGameState, ball_second ? 0x02 : 0x00);
        poke16(ram::kPlaneTable, 0xFC00);
        // Non-zero scroll values, so that the zeros checked below can only come from the set-up.
        g_machine.vdp.vsram[0] = 0x55;
        g_machine.vdp.vsram[1] = 0x66;
        // D6 starts with its upper word filled, so comparing the whole register with 0 or 14 later
        // also proves that word cleared.
        const auto r = GuestCall().d(6, 0x12345678).run(0x011666, func_011666);
        EXPECT_EQ(called(), (std::vector<uint32_t>{0x01BF70, 0x01B4B8, 0x01C50E, 0x01CAD8, 0x01CCD4,
                                                   0x01CAF2, 0x01CCD4, 0x01C79C, 0x01C82C, 0x01C820,
                                                   0x01CCD4, 0x011784}));
        EXPECT_EQ(texts(), (std::vector<uint32_t>{0x0116EE, 0x011712, 0x01177C}));
        EXPECT_EQ(find(0x01CAD8).d[0] & 0xFFFF, 0xFC02u);
        const Logged fill = find(0x01CAF2);
        EXPECT_EQ(fill.d[0] & 0xFFFF, 40u);
        EXPECT_EQ(fill.d[1] & 0xFFFF, 28u);
        EXPECT_EQ(fill.d[2] & 0xFFFF, 0x07FFu);
        const Draw &bg = neighbours().draws_made.at(0);
        EXPECT_EQ(bg, (Draw{0, 0, 40, 28, 0x0100, 3, rom::kEmptyPicture + 0x40,
                            rom::kEmptyPicture + 8, 0, 0}));
        EXPECT_EQ(find(0x01C79C).a[0], rom::kEmptyPicture + 0x100);
        // The tile number runs on through D4, each load adding its descriptor's count: the
        // background takes 200 tiles from 0x0100, the large digits 50 more, the font 96 more. The
        // three results are 0x01C8, 0x01FA and 0x025A, so a changed load order would shift them.
        EXPECT_EQ(peek16(ram::kPanelTileBase), 0x0100 + 200);
        EXPECT_EQ(peek16(ram::kTextTileBase), 0x0100 + 250);
        EXPECT_EQ(find(0x011784).d[4] & 0xFFFF, 0x0100u + 346);
        // Bit 1 of the game state picks D6: 0 when it is set, 14 when it is clear.
        EXPECT_EQ(find(0x011784).d[6], ball_second ? 0u : 14u);
        EXPECT_EQ(g_machine.vdp.vsram[0], 0);
        EXPECT_EQ(g_machine.vdp.vsram[1], 0);
        EXPECT_EQ(peek8(ram::kDisplayFlags) & 0x10, 0);
        (void)r;
    }
}

TEST_F(Screen, InTheExtraPeriodOfABracketGameTheClockIsReset) {
    // The reset needs a non-zero mode, a round from 18 up and a period from 4 up; each case left
    // alone misses one of these. Round 0xFFFF counts as below 18 here.
    struct Case {
        uint16_t round, period, mode;
        bool reset;
    } cases[] = {{18, 4, 1, true},  {21, 5, 3, true},  {17, 4, 1, false},
                 {18, 3, 1, false}, {18, 4, 0, false}, {0xFFFF, 4, 1, false}};
    for (const Case &c : cases) {
        SetUp();
        poke16(ram::kCurrentRound, c.round);
        poke16(ram::kPeriod, c.period);
        poke16(ram::kSetupMode, c.mode);
        poke16(ram::kGameClock, 77);
        GuestCall().run(0x011666, func_011666);
        EXPECT_EQ(peek16(ram::kGameClock), c.reset ? 3600 : 77) << c.round << " " << c.period;
    }
}

TEST_F(Screen, APassDrawsTheClocksRunsBothSidesAndLeavesTheFrameStep) {
    // 3600 seconds read 60:00, columns 7 1 1 1, and 65 read 1:05 with blank tens of minutes, 0 2 1
    // 6. A countdown of -1 shows as its magnitude: a blank, then column 2.
    struct Case {
        uint16_t clock;
        int16_t countdown;
        std::vector<uint16_t> glyphs;  // minutes, seconds, countdown
    } cases[] = {
        {3600, 40, {7, 1, 1, 1, 5, 1}},
        {65, 7, {0, 2, 1, 6, 0, 8}},
        {0, -1, {0, 1, 1, 1, 0, 2}},
        {599, 10, {0, 10, 6, 10, 2, 1}},
    };
    for (const Case &c : cases) {
        SetUp();
        poke8(ram::kGameState, 0x04);
        poke16(ram::kGameClock, c.clock);
        poke16(ram::kPlayClock, static_cast<uint16_t>(c.countdown));
        poke16(ram::kCursorColumn, 10);
        const auto r = GuestCall().run(0x010EA4, func_010EA4);
        EXPECT_EQ(glyphs(), c.glyphs) << c.clock;
        ASSERT_EQ(neighbours().draws_made.size(), 6u);
        // The minutes start at column 10 and take two digits; one column is passed over before the
        // seconds begin at 13.
        EXPECT_EQ(neighbours().draws_made[2].cursor_column, 13) << "a column between";
        EXPECT_EQ(texts(), (std::vector<uint32_t>{0x010ED4, 0x010F22}));
        EXPECT_EQ(called().front(), 0x00EE46u);
        bool sprites = false;
        for (uint32_t a : called()) sprites |= a == 0x021750;
        EXPECT_TRUE(sprites);
        // An unwind of 1 means the pass returned beyond its caller, which therefore does not carry
        // on with its own frame step. A pass that finds the selection over returns normally, with
        // 0.
        EXPECT_EQ(r.unwind, 1) << "past the frame step";
    }
}

TEST_F(Screen, NothingOnceTheSelectionHasEnded) {
    // Bit 2 of the game state is left clear after the reset, so the pass makes a single call and
    // returns.
    const auto r = GuestCall().run(0x010EA4, func_010EA4);
    EXPECT_EQ(called(), std::vector<uint32_t>{0x00F79C});
    EXPECT_EQ(r.unwind, 0);
}

TEST_F(Screen, TheClockIsHiddenInTheExtraPeriodOfABracketGame) {
    // Unlike in the set-up, round 0xFFFF counts as 18 or more here and hides the clock.
    struct Case {
        uint16_t mode, round, period;
        bool shown;
    } cases[] = {{0, 20, 4, true},  {1, 17, 4, true},      {1, 18, 3, true},
                 {1, 18, 4, false}, {1, 0xFFFF, 4, false}, {1, 21, 5, false}};
    for (const Case &c : cases) {
        SetUp();
        poke8(ram::kGameState, 0x04);
        poke16(ram::kSetupMode, c.mode);
        poke16(ram::kCurrentRound, c.round);
        poke16(ram::kPeriod, c.period);
        poke16(ram::kPlayClock, 12);
        GuestCall().run(0x010EA4, func_010EA4);
        // Four clock digits and two countdown digits make six windows; hiding the clock leaves the
        // countdown's two and one of the two texts.
        EXPECT_EQ(neighbours().draws_made.size(), c.shown ? 6u : 2u) << c.round;
        EXPECT_EQ(texts().size(), c.shown ? 2u : 1u);
    }
}

TEST_F(Screen, TheSelectionEndingInAPassSkipsTheRest) {
    for (bool in_logic : {true, false}) {
        SetUp();
        s_end_in_logic = in_logic;
        s_end_in_first = !in_logic;
        poke8(ram::kGameState, 0x04);
        const auto r = GuestCall().run(0x010EA4, func_010EA4);
        std::vector<uint32_t> tail;
        for (uint32_t a : called())
            if (a == 0x010676 || a == 0x010626 || a == 0x021784 || a == 0x00F79C) tail.push_back(a);
        // The tail is the same for both endings: 0x010676 still runs when the period logic has
        // cleared the bit, while 0x010626 and 0x021784 are skipped.
        EXPECT_EQ(tail, (std::vector<uint32_t>{0x010676, 0x00F79C}));
        EXPECT_EQ(r.unwind, 0) << "the frame step goes on";
    }
}

TEST_F(Screen, APendingSpriteTableIsNotRebuilt) {
    poke8(ram::kGameState, 0x04);
    // With bit 1 of the display flags set, the pass leaves out 0x021784 but still runs 0x010626
    // and finishes with an unwind of 1.
    poke8(ram::kDisplayFlags, 0x02);
    const auto r = GuestCall().run(0x010EA4, func_010EA4);
    for (uint32_t a : called()) EXPECT_NE(a, 0x021784u);
    bool second = false;
    for (uint32_t a : called()) second |= a == 0x010626;
    EXPECT_TRUE(second);
    EXPECT_EQ(r.unwind, 1);
}

}  // namespace
}  // namespace game_season
