// The playoff bracket screen: when it is shown, the display order of the
// later rounds, the names and highlights, and the scroll until start.
#include <deque>
#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

std::deque<uint16_t> s_pads;            // func_01C19C: D3 of each frame (start when empty)
int s_addresses;                        // func_01CAD8 calls
std::vector<uint16_t> s_address_words;  // func_01CAD8: D0.w of each call

// Only the low word of D3 is replaced. The 0x80 given on an empty queue is start, without which
// the scroll loop would never end.
void pads() {
    uint16_t v = 0x80;
    if (!s_pads.empty()) {
        v = s_pads.front();
        s_pads.pop_front();
    }
    g_cpu.D[3] = (g_cpu.D[3] & 0xFFFF0000u) | v;
    recomp_rts();
}
// A0 is left at the VDP data port, where the caller goes on to write its words.
void vram_address() {
    ++s_addresses;
    s_address_words.push_back(static_cast<uint16_t>(g_cpu.D[0]));
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}
// The caller pushes one argument word before the call. The return address is copied two bytes up,
// over that word, and the stack pointer follows, so the argument is gone when the routine returns.
template <uint32_t A>
void sound() {
    log_call(A);
    m68k_write32(g_cpu.A[7] + 2, m68k_read32(g_cpu.A[7]));
    recomp_sp_add(2);
    recomp_rts();
}
// Nine layout words, 18 bytes, follow the call in the ROM. The return address is moved past them,
// or the words would be run as code.
void vdp_setup() {
    log_call(0x01C50E);
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 18);
    recomp_rts();
}

// The two inline calls of the set-up: the return address each saw; the
// lettering's 40 tiles move D4 on; each returns behind its data.
std::vector<uint32_t> s_returns;
// The address is masked to the 24 bits of the bus before it is noted, so that the tests can
// compare it with plain ROM addresses.
void return_behind(uint32_t bytes) {
    const uint32_t at = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
    s_returns.push_back(at);
    m68k_write32(g_cpu.A[7], at + bytes);
    recomp_rts();
}
// The caller's next free tile is kept in the low word of D4; adding the 40 tiles there lets the
// following text calls start behind the lettering.
void lettering_load() {
    log_call(0x01C820);
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | ((g_cpu.D[4] + 40) & 0xFFFF);
    return_behind(8);
}
void first_text() {
    log_call(0x01CCD4);
    return_behind(8);
}

uint32_t team_data(int t) { return 0x170000 + 0x20 * t; }
uint32_t picture(int p) { return 0x180000 + 0x100 * p; }

class Bracket : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        s_pads.clear();
        s_addresses = 0;
        s_address_words.clear();
        // Each slot has a column and a row byte: slot 18 is at column 54, row 18. The word 0x00FF
        // behind the 22 pairs closes the list.
        for (int j = 0; j < 22; ++j)
            rom.put8(0x019F24 + 2 * j, uint8_t(3 * j)).put8(0x019F25 + 2 * j, uint8_t(j));
        rom.put16(0x019F24 + 44, 0x00FF);
        // Word 2 of a team's data is the offset of its name, and word 8 its picture number, here
        // the parity of the team: team 3 uses picture 1 and team 6 picture 0.
        for (int t = 0; t < 80; ++t) {
            rom.put32(0x0024D8 + 4 * t, team_data(t));
            rom.put16(team_data(t) + 2, 0x10);
            rom.put16(team_data(t) + 0x10, 6);
            rom.put_string(team_data(t) + 0x12,
                           "N" + std::string(1, char('A' + t % 26)) + std::to_string(t % 10));
            rom.put16(team_data(t) + 8, static_cast<uint16_t>(t % 2));
        }
        for (int p = 0; p < 2; ++p) {
            rom.put32(0x157932 + 4 * p, picture(p));
            // The longword at 4 is the offset of the picture's size words, so picture 1 is 11 wide
            // and 8 high.
            rom.put32(picture(p), 0x80).put32(picture(p) + 4, 0x40);
            rom.put16(picture(p) + 0x40, static_cast<uint16_t>(10 + p)).put16(picture(p) + 0x42, 8);
        }
        rom.put16(0x019DB4, 4).put16(0x019E3A, 4);
        install();
        table.add(0x01C19C, pads).add(0x01CAD8, vram_address).add(0x01C154, sound<0x01C154>);
        table.add(0x01C50E, vdp_setup).add(0x01715A, stand_in_at<0x01715A>);
        table.add(0x01CAF2, stand_in_at<0x01CAF2>).install();
        poke16(ram::kSetupMode, 1);
        poke16(ram::kTeamNumberSide2, 0x7F);  // no set-up team in the bracket
        poke16(ram::kTeamNumberSide1, 0x7F);
        set_battery(0x200427, 3);
    }
    // Slot j holds team j, in work RAM and in its battery copy.
    static void bracket(const uint8_t (&slots)[22]) {
        for (int j = 0; j < 22; ++j) {
            poke8(ram::kBracket + j, slots[j]);
            set_battery(ram::kBatteryBracket + 2 * j, slots[j]);
        }
    }
    static void identity_bracket() {
        uint8_t s[22];
        for (int j = 0; j < 22; ++j) s[j] = static_cast<uint8_t>(j);
        bracket(s);
    }
    static const uint8_t *identity() {
        static uint8_t s[22];
        for (int j = 0; j < 22; ++j) s[j] = static_cast<uint8_t>(j);
        return s;
    }
    // Reads the team back from the letter in its name. This is unique only for teams 0 to 25,
    // which covers the 22 slots; suffixes such as " 10" are skipped because they do not begin with
    // N.
    static std::vector<int> printed_teams() {
        std::vector<int> out;
        for (const std::string &p : printed())
            if (p.size() >= 3 && p[0] == 'N') out.push_back(p[1] - 'A');
        return out;
    }
};

// Rounds 18 to 21 in mode 1 show the screen. The limits are tried from both sides, and 0xFFFF must
// not pass as a small negative round.
TEST_F(Bracket, OnlyInTheFourClosingRoundsOfASeason) {
    struct Case {
        uint16_t mode, round;
        bool shown;
    } cases[] = {{0, 19, false},     {1, 17, false}, {1, 22, false},
                 {1, 0xFFFF, false}, {1, 18, true},  {1, 21, true}};
    for (const Case &c : cases) {
        SetUp();
        table.add(0x019B3A, stand_in_at<0x019B3A>).install();
        poke16(ram::kSetupMode, c.mode);
        poke16(ram::kCurrentRound, c.round);
        const auto r = GuestCall().run(0x019AFE, func_019AFE);
        EXPECT_TRUE(r.returned_to_slot());
        // Shown: the set-up goes on behind the nine layout words.
        const std::vector<uint32_t> shown = {0x01C154, 0x01C50E, 0x019B3A}, not_shown = {0x01B672};
        EXPECT_EQ(calls(), c.shown ? shown : not_shown) << c.mode << " " << c.round;
    }
}

// Behind the layout words: VRAM cleared, both planes' first scroll words
// written 0 with the VDP held, the tall lettering loaded from tile 1, the
// first text, and the picture behind it.
TEST_F(Bracket, TheSetUpBehindTheLayoutWordsLoadsTheLetteringAndTheFirstText) {
    // SetUp does not clear this list, so the test does it before the run.
    s_returns.clear();
    table.add(0x01C650, stand_in_at<0x01C650>).add(0x019B8E, stand_in_at<0x019B8E>);
    table.add(0x01C820, lettering_load).add(0x01CCD4, first_text).install();
    poke16(ram::kPlaneTable, 0xFC00);
    poke16(ram::kTallTextTileBase, 0x1234);
    poke8(ram::kDisplayFlags, 0x01);
    const auto r = GuestCall().d(4, 0xABCD0077).run(0x019B3A, func_019B3A);
    EXPECT_TRUE(r.returned_to_slot());
    const std::vector<uint32_t> calls = {0x01C650, 0x01C820, 0x01CCD4, 0x019B8E};
    EXPECT_EQ(game_season::calls(), calls);
    EXPECT_EQ(s_address_words, (std::vector<uint16_t>{0xFC00, 0xFC02}));
    EXPECT_EQ(peek16(ram::kTallTextTileBase), 1);
    // The addresses fit together: the 8-byte load block ends at $019B82, a 4-byte call follows,
    // and the text at $019B86 ends at $019B8E, where the picture routine begins.
    EXPECT_EQ(peek8(ram::kDisplayFlags), 0x01);  // bit 4 given back
    // The load block at $019B7A, the text at $019B86, each behind its call.
    EXPECT_EQ(s_returns, (std::vector<uint32_t>{0x019B7A, 0x019B86}));
    for (const Logged &l : logged()) {
        if (l.address == 0x01C820) {
            EXPECT_EQ(l.a[2], 0x1A6428u);
            EXPECT_EQ(l.d[4], 1u);  // MOVEQ: the whole register
        }
        if (l.address == 0x01CCD4) {
            EXPECT_EQ(l.d[4], 41u);  // behind the lettering
        }
    }
}

// Teams 0 to 27 select the first picture and higher numbers the second; 27 and 28 try the border.
// The size words are found through the offset at 4, and the tiles begin at 8.
TEST_F(Bracket, ThePictureByTheFirstBracketTeam) {
    for (uint8_t first : {27, 28, 0, 200}) {
        SetUp();
        const uint32_t p = first < 28 ? 0x0B2C10 : 0x0BB1BE;
        rom.put32(p, 0x20).put32(p + 4, 0x30).put16(p + 0x30, 90).put16(p + 0x32, 28);
        rom.put16(0x019BC6, 8);
        rom.install();
        set_battery(0x200427, first);
        table.add(0x019BCE, stand_in_at<0x019BCE>).install();
        GuestCall().run(0x019B8E, func_019B8E);
        ASSERT_EQ(neighbours().draws_made.size(), 1u);
        EXPECT_EQ(neighbours().draws_made[0], (Draw{0, 0, 90, 28, 0, 15, p + 0x30, p + 8, 0, 0}))
            << int(first);
    }
}

// Round 19 exchanges slots 8 and 9 with 10 and 11, and 12 and 13 with 14 and 15. Round 20 also
// swaps the slots within 16 to 19, and round 21 within 20 and 21. In the last case slot 16 already
// holds team 10, now shown in slot 8, so that pair keeps its order.
TEST_F(Bracket, LaterRoundsShowTheirPairsExchangedForTheNames) {
    struct Case {
        uint16_t round;
        int slot16;  // team of slot 16 (-1: 16)
        std::vector<int> order;
    } cases[] = {
        {18, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {19, -1, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 14, 15, 12, 13, 16, 17, 18, 19, 20, 21}},
        {20, -1, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 14, 15, 12, 13, 17, 16, 19, 18, 20, 21}},
        {21, -1, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 14, 15, 12, 13, 17, 16, 19, 18, 21, 20}},
        // Slot 16 holds the team that the exchange put into slot 8.
        {20, 10, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 14, 15, 12, 13, 10, 17, 19, 18, 20, 21}},
    };
    for (const Case &c : cases) {
        SetUp();
        uint8_t slots[22];
        for (int j = 0; j < 22; ++j) slots[j] = identity()[j];
        if (c.slot16 >= 0) slots[16] = static_cast<uint8_t>(c.slot16);
        bracket(slots);
        poke16(ram::kCurrentRound, c.round);
        const auto r = GuestCall().run(0x019BEA, func_019BEA);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(printed_teams(), c.order) << c.round;
        for (int j = 0; j < 22; ++j)
            EXPECT_EQ(peek8(ram::kBracket + j), slots[j]) << "reloaded " << j;
    }
}

// Slots with 0xFE or 0xFF print nothing, so two names and one suffix remain. A number of 10 is
// printed behind the name, while 9 is not.
TEST_F(Bracket, NamesStandCentredAtTheirPlaces) {
    uint8_t slots[22];
    for (int j = 0; j < 22; ++j) slots[j] = 0xFE;
    slots[0] = 4;
    slots[5] = 12;
    slots[7] = 0xFF;
    rom.put16(team_data(12) + 6, 10);
    rom.put16(team_data(4) + 6, 9);
    rom.install();
    bracket(slots);
    poke16(ram::kCurrentRound, 18);
    GuestCall().run(0x019BEA, func_019BEA);
    const auto &printed = game_season::printed();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], std::string("NE4\0", 4));  // the name only (suffix 9)
    EXPECT_EQ(printed[1], std::string("NM2\0", 4));
    EXPECT_EQ(printed[2].substr(0, 3), " 10");  // behind the name, three positions
}

// A first bracket team of 42 to 79 turns the highlights off; 41 and 80 are the nearest values that
// leave them on. Team 3 stands in slots 3 and 18, and the strip goes to the later one.
TEST_F(Bracket, TheSetUpTeamsAreHighlightedAtTheirLastSlot) {
    struct Case {
        uint8_t first_bracket_team;
        bool highlights;
    } cases[] = {{3, true}, {41, true}, {42, false}, {79, false}, {80, true}};
    for (const Case &c : cases) {
        SetUp();
        uint8_t slots[22];
        for (int j = 0; j < 22; ++j) slots[j] = identity()[j];
        slots[18] = 3;  // team 3 again, later
        bracket(slots);
        set_battery(0x200427, c.first_bracket_team);
        poke16(ram::kTeamNumberSide2, 3);
        poke16(ram::kTeamNumberSide1, 6);
        poke16(ram::kCurrentRound, 18);
        GuestCall().run(0x019BEA, func_019BEA);
        std::vector<Draw> strips;
        for (const Draw &d : neighbours().draws_made) strips.push_back(d);
        if (!c.highlights) {
            EXPECT_TRUE(strips.empty()) << int(c.first_bracket_team);
            continue;
        }
        ASSERT_EQ(strips.size(), 2u);
        // Team 3 (picture 1, 11 wide) at slot 18's place: column 54 + 6 - 5.
        EXPECT_EQ(strips[0], (Draw{0, 6, 11, 2, 0, 4, picture(1) + 0x40, picture(1) + 8, 55, 18}));
        // Team 6 (picture 0, 10 wide) at slot 6: column 18 + 6 - 5, line 3.
        EXPECT_EQ(strips[1], (Draw{0, 6, 10, 2, 0, 8, picture(0) + 0x40, picture(0) + 8, 19, 6}));
        int seen = 0;
        for (const Logged &l : logged())
            if (l.address == 0x01C79C) {
                const uint32_t p = seen ? picture(0) : picture(1);
                // The first longword of the picture, 0x80, is the offset that this address starts
                // from. The side 2 team is handled first and lies 64 bytes below it, the side 1
                // team 96.
                EXPECT_EQ(l.a[0], p + 0x80 - (seen ? 96u : 64u));
                ++seen;
            }
    }
}

// A held direction moves the scroll by 2 a frame. Three frames right and one left give 6 - 2 = 4
// in four moves. Each move sets two VRAM addresses, so a frame that does not move sets none.
TEST_F(Bracket, TheScrollStaysWithinItsLimitsUntilStart) {
    struct Case {
        std::deque<uint16_t> pads;
        uint16_t scroll;
        int moves;
    } cases[] = {
        {{0x08, 0x08, 0x08, 0x04}, 4, 4},
        {{0x04, 0x04, 0x08}, 2, 1},  // left at 0 does nothing
        {{0x08, 0x08, 0x0C}, 2, 3},  // left wins over right
        {{0x88, 0x88, 0}, 4, 2},     // start not seen while a direction is held
    };
    for (const Case &c : cases) {
        SetUp();
        identity_bracket();
        poke16(ram::kCurrentRound, 18);
        s_pads = c.pads;
        GuestCall().run(0x019BEA, func_019BEA);
        EXPECT_EQ(peek16(ram::kBracketScroll), c.scroll);
        EXPECT_EQ(s_addresses, 2 * c.moves);
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 24);
    }
}

// 704 is reached after 352 moves of 2. The other 48 of the 400 frames change nothing and set no
// address, and then the empty queue gives start.
TEST_F(Bracket, TheScrollEndsAtSevenHundredAndFour) {
    identity_bracket();
    poke16(ram::kCurrentRound, 18);
    s_pads = std::deque<uint16_t>(400, 0x08);
    GuestCall().run(0x019BEA, func_019BEA);
    EXPECT_EQ(peek16(ram::kBracketScroll), 704);
    EXPECT_EQ(s_addresses, 2 * 352);
}

}  // namespace
}  // namespace game_season
