// The standings screen from its entry to its end, with the table computed
// from one synthetic league round, the team names and group titles printed
// through the interpreter and doubles for the library's drawing and the
// pads.
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/text/screen_fixture.h"

namespace interpreter_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kTeamData = 0x110000;  // 64 bytes a team
constexpr uint32_t kFixtures = 0xFF4000;
constexpr uint32_t kScores = 0xFF4100;
constexpr uint16_t kFirstFontTiles = 96;
constexpr uint16_t kTallFontTiles = 40;
constexpr uint16_t kHeaderTiles = 50;
constexpr uint16_t kBandTiles = 7;
constexpr int kTitleRow = 45;  // 28 rows of the entry's fill, 17 of the page's

// One game as two team numbers and their points. open() spreads it over two tables: a pair of
// bytes in the fixture list and, in the score list, two bytes that lie 2 apart in a 4-byte entry.
struct Fixture {
    uint8_t first, second, points1, points2;
};
// Group 0 holds teams 0, 5, 10, 15, 20 and 25; no team plays in group 5.
const Fixture kRound[] = {{0, 5, 21, 7}, {10, 15, 3, 3}, {20, 25, 0, 10}, {1, 2, 0xFF, 9}};

void locate_round() {
    // Replaces only the low word, which holds the number of games, here 4; the upper half of D0
    // stays as the caller left it.
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | (sizeof kRound / sizeof kRound[0]);
    g_cpu.A[0] = kFixtures;
    g_cpu.A[1] = kScores;
    recomp_rts();
}

class League : public Screens {
protected:
    void SetUp() override {
        Screens::SetUp();
        // These addresses are the return sites that text_sites() reports, since an inline text
        // lies directly behind its call.
        records({{0x013252, 8},
                 {0x01326E, 8},
                 {0x0132A8, 8},
                 {0x0132DA, 58},
                 {0x013496, 8},
                 {0x013538, 28},
                 {0x0135F2, 6}});
        // The tall font's count has bit 15 set, yet the header's first tile is expected at 1 + 96
        // + 40 = 137, so that bit must not get into the sum.
        rom.put16(0x146E88, kFirstFontTiles).put16(0x1A6428, 0x8000 | kTallFontTiles);
        resource(0x19DD5E, 40, 6, kHeaderTiles);
        resource(0x1937BC, 36, 12, kBandTiles);
        // group_title_list: "G0" .. "G5"
        for (uint32_t g = 0; g < 6; ++g)
            rom.put16(0x0134C4 + 4 * g, 4)
                .put8(0x0134C6 + 4 * g, 'G')
                .put8(0x0134C7 + 4 * g, '0' + g);
        // Each team has a pointer to its data, and the word at data + 2 leads to the name record
        // 0x10 bytes in. Length 6 covers the length word, three characters such as T07 and a
        // fourth byte not written here. Taking the group as t % 5 fills groups 0 to 4 and leaves
        // group 5 empty.
        for (uint32_t t = 0; t < 28; ++t) {
            const uint32_t data = kTeamData + 64 * t;
            rom.put32(0x0024D8 + 4 * t, data).put16(data + 2, 0x10);
            rom.put16(data + 0x10, 6).put8(data + 0x12, 'T');
            rom.put8(data + 0x13, '0' + t / 10).put8(data + 0x14, '0' + t % 10);
            rom.put8(0x157916 + t, static_cast<uint8_t>(t % 5));
        }
        table.add(0x0115B8, locate_round);
    }
    tvxq_test::GuestCallResult open(uint16_t round = 0, uint8_t bracket = 0) {
        install();
        // The bracket byte lies in battery RAM, so install() has to map that window before this
        // write.
        m68k_write8(0x200427, bracket);
        m68k_write16(ram::kCurrentRound, round);
        m68k_write16(ram::kSetupMode, 1);
        m68k_write16(ram::kScreenItem, 3);  // an earlier visit's group
        // The round goes into the places that locate_round() hands to the game code: 2 bytes a
        // game in the fixture list and 4 in the score list.
        for (size_t i = 0; i < sizeof kRound / sizeof kRound[0]; ++i) {
            m68k_write8(kFixtures + 2 * i, kRound[i].first);
            m68k_write8(kFixtures + 2 * i + 1, kRound[i].second);
            m68k_write8(kScores + 4 * i, kRound[i].points1);
            m68k_write8(kScores + 4 * i + 2, kRound[i].points2);
        }
        return GuestCall().run(0x0131C2, func_0131C2);
    }
    // The characters drawn at row, from column on, in style 0.
    static std::string row_text(int column, int row, int n) {
        std::string s;
        // The tile base is read from RAM because the entry changes it to 1. A 'T' is then stored
        // as 0x0100 + 0x54 + 1 and comes back as 0x54. A cell still at zero becomes '_', which
        // tells it apart from a printed space.
        const uint16_t base = r16(ram::kTextTileBase);
        for (int c = column; c < column + n; ++c) {
            const uint16_t v = vram16(cell(kPlaneA, c, row));
            s.push_back(v == 0 ? '_' : static_cast<char>(v - base - plain_cell(0)));
        }
        return s;
    }
    static std::vector<uint32_t> text_sites() {
        std::vector<uint32_t> r;
        for (const Call &c : calls_of(0x01CCD4)) r.push_back(c.ret);
        return r;
    }
};

TEST_F(League, EntryShowsNothingWithoutALeagueTable) {
    struct Case {
        const char *name;
        uint16_t round;
        uint8_t bracket;
        bool shown;
    } cases[] = {
        {"no season", 0xFFFF, 0, false},     {"league round 0", 0, 0xFE, true},
        {"league round 17", 17, 0xFE, true}, {"playoffs, team 27", 18, 27, true},
        {"playoffs, 28", 18, 28, false},     {"playoffs, empty slot", 21, 0xFE, false},
    };
    // Rounds 0 to 17 show the table whatever the bracket byte holds. In rounds 18 and 21 that byte
    // decides: 27, the last team number, is accepted, while 28 and 0xFE are not. Round 0xFFFF
    // shows nothing.
    for (const Case &c : cases) {
        SetUp();
        const auto r = open(c.round, c.bracket);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        const std::vector<uint32_t> calls = routines_called();
        ASSERT_FALSE(calls.empty()) << c.name;
        EXPECT_EQ(calls.back(), 0x0175DCu) << c.name;
        if (c.shown) {
            EXPECT_EQ(calls.front(), 0x01C50Eu) << c.name;
            EXPECT_EQ(interpreter_test::calls().front().ret, 0x0131E6u) << c.name;
        } else {
            // When nothing is shown, the closing call to 0x0175DC is the whole run, and the tile
            // base still has the value from install().
            EXPECT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(r16(ram::kTextTileBase), kStyleBase[0]) << c.name;
        }
    }
}

TEST_F(League, EntryClearsLoadsTheFontsAndHandsTheTileNumberOn) {
    open();
    const auto loads = calls_of(0x01C820);
    // Both loads are indexed below, so a missing one has to stop the test here. The tile number
    // runs on from load to load: the first font starts at 1 and the tall one at 1 + 96 = 97.
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[0].a[2], 0x146E88u);
    EXPECT_EQ(loads[0].d16(4), 1);
    EXPECT_EQ(loads[0].ret, 0x01322Cu);
    EXPECT_EQ(loads[1].a[2], 0x1A6428u);
    EXPECT_EQ(loads[1].d16(4), 1 + kFirstFontTiles);
    EXPECT_EQ(loads[1].ret, 0x013244u);
    EXPECT_EQ(r16(ram::kTextTileBase), 1);
    EXPECT_EQ(r16(ram::kTallTextTileBase), 1 + kFirstFontTiles);
    EXPECT_EQ(calls_of(0x01C650).size(), 1u);
    // 0xFEC0 is -320, the width of 40 cells, in the second word of the scroll table.
    EXPECT_EQ(vram16(kScrollTable + 2), 0xFEC0);
    EXPECT_EQ(m68k_read8(ram::kDisplayFlags) & 0x10, 0);
    const auto fills = calls_of(0x01CAF2);
    ASSERT_EQ(fills.size(), 2u);
    for (const Call &f : fills) {
        EXPECT_EQ(f.d16(0), 40);
        EXPECT_EQ(f.d16(2), 0x07FF);
    }
    // The two fills are 28 and 17 rows high. Together they make the 45 rows above the title, which
    // is where kTitleRow comes from.
    EXPECT_EQ(fills[0].d[1], 28u);
    EXPECT_EQ(fills[0].ret, 0x013268u);
    EXPECT_EQ(fills[1].d16(1), 17);
    EXPECT_EQ(fills[1].ret, 0x0134B0u);
}

TEST_F(League, HeaderPicturesThenTheFade) {
    open();
    const auto windows = calls_of(0x01C79C);
    ASSERT_EQ(windows.size(), 2u);
    const Call &header = windows[0];
    EXPECT_EQ(header.a[0], 0x19DD5Eu + 0x20);
    EXPECT_EQ(header.a[1], 0x19DD5Eu + 0x100);
    EXPECT_EQ(header.a[2], 0x19DD66u);
    EXPECT_EQ(header.d16(0), 0);
    EXPECT_EQ(header.d16(1), 0);
    EXPECT_EQ(header.d16(2), 40);
    EXPECT_EQ(header.d16(3), 6);
    // The pictures take the tiles behind the fonts: the header starts at 1 + 96 + 40 = 137 and the
    // band, 50 tiles later, at 187.
    EXPECT_EQ(header.d16(4), 1 + kFirstFontTiles + kTallFontTiles);
    EXPECT_EQ(header.d16(5), 15);
    EXPECT_EQ(header.ret, 0x0132A2u);
    const Call &band = windows[1];
    EXPECT_EQ(band.a[1], 0x1937BCu + 0x100);
    EXPECT_EQ(band.a[2], 0x1937C4u);
    EXPECT_EQ(band.d16(0), 0);
    EXPECT_EQ(band.d16(1), 8);
    EXPECT_EQ(band.d16(2), 36);
    // The band picture was laid out 12 rows high, but 3 rows are asked for here.
    EXPECT_EQ(band.d16(3), 3);
    EXPECT_EQ(band.d16(4), header.d16(4) + kHeaderTiles);
    EXPECT_EQ(band.d16(5), 0);
    EXPECT_EQ(band.ret, 0x0132D4u);
    EXPECT_EQ(r16(ram::kPaletteFadeCounter), 24);
    // The sites are listed in call order. 0x0135F2 comes twice, once for each of the group's two
    // winners.
    EXPECT_EQ(text_sites(), (std::vector<uint32_t>{0x013252, 0x01326E, 0x0132A8, 0x0132DA, 0x013496,
                                                   0x013538, 0x0135F2, 0x0135F2}));
}

TEST_F(League, PageShowsTheGroupsTeamsInRankOrder) {
    open();
    EXPECT_EQ(row_text(0, kTitleRow, 2), "G0");  // group 0 whatever the last visit showed
    const struct Line {
        int row;
        std::string text;
    } lines[] = {
        {48, "T00________ 1  0  0_  21   7"},     {50, "T25________ 1  0  0_  10   0"},
        {52, "T10________ 0  0  1_.500   3   3"}, {54, "T15________ 0  0  1_.500   3   3"},
        {56, "T05________ 0  1  0_.000   7  21"}, {58, "T20________ 0  1  0_.000   0  10"},
    };
    // Teams stand two rows apart, by percentage first and, in this round, by rising number within
    // equal ones. The winners' lines have no percentage characters, so their points follow
    // directly and the lines are four characters shorter than the others.
    for (const Line &l : lines)
        EXPECT_EQ(row_text(4, l.row, static_cast<int>(l.text.size())), l.text) << l.row;
    EXPECT_EQ(row_text(4, 60, 3), "___");  // nothing below the group's last team
    // Wins in two positions, losses and ties in three, points in four.
    const auto numbers = calls_of(0x01CE5A);
    // Six teams with five numbers each: wins, losses, ties, points for and points against. The
    // widths below repeat in that order.
    ASSERT_EQ(numbers.size(), 30u);
    const uint16_t widths[] = {2, 3, 3, 4, 4};
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].d16(1), widths[i % 5]) << i;
    EXPECT_EQ(r16(ram::kPercentageText), 6);  // the last percentage text
}

TEST_F(League, PercentageBelowAThousandIsAPointAndThreeDigits) {
    struct Case {
        uint16_t percentage;
        const char *text;
    } cases[] = {{999, ".999"}, {50, ".050"}, {0, ".000"}, {1, ".001"}, {500, ".500"}};
    for (const Case &c : cases) {
        SetUp();
        install();
        // The last record, so that the input loop follows at once.
        const uint32_t last = 0xFF0000 + 27 * 10;
        // The records are 10 bytes long and this is number 27, the last of 28, at 0xFF010E. The
        // percentage goes into the record as well as into D0.
        m68k_write16(last + 4, c.percentage);
        GuestCall().a(0, last).d(0, c.percentage).run(0x0135FC, func_0135FC);
        EXPECT_EQ(r16(ram::kPercentageText), 6) << c.text;
        std::string text;
        // Skips the length word of 6, which leaves the point and three digits; 50 must come out as
        // .050 with its leading zero.
        for (uint32_t i = 0; i < 4; ++i)
            text.push_back(static_cast<char>(g_ram[(ram::kPercentageText + i + 2) & 0xFFFF]));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(routines_called().back(), 0x0175DCu) << c.text;
    }
}

TEST_F(League, PadPagesThroughTheSixGroups) {
    struct Case {
        const char *name;
        std::deque<uint16_t> pads;  // then Start
        uint16_t group;
        size_t pages, polls;
    } cases[] = {
        {"Start at once", {}, 0, 1, 1},
        {"C ends", {0x20}, 0, 1, 1},
        {"down", {0x02}, 1, 2, 2},
        {"up from group 0", {0x01}, 5, 2, 2},
        {"up and down together: up", {0x03}, 5, 2, 2},
        {"up with C: the group changes first", {0x21}, 5, 2, 2},
        {"left, right, A, B", {0x04, 0x08, 0x40, 0x10}, 0, 1, 5},
        {"down six times", {2, 2, 2, 2, 2, 2}, 0, 7, 7},
        {"down, then up", {2, 1}, 0, 3, 3},
    };
    // A poll is spent on each scripted press and one more on Start, except that C ends the screen
    // by itself. A page is drawn once at entry and again for each change of group. Groups wrap
    // both ways: up from 0 gives 5, and six presses down return to 0.
    for (const Case &c : cases) {
        SetUp();
        // Set after SetUp and before open(), which runs the screen through to its end and uses the
        // presses on the way.
        g_any_pads = c.pads;
        const auto r = open();
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        EXPECT_EQ(r16(ram::kScreenItem), c.group) << c.name;
        size_t pages = 0;
        // The inline text at 0x013496 is printed once for each page, so its calls count the pages.
        for (uint32_t site : text_sites()) pages += site == 0x013496;
        EXPECT_EQ(pages, c.pages) << c.name;
        EXPECT_EQ(calls_of(0x01C17E).size(), c.polls) << c.name;
        EXPECT_EQ(calls_of(0x01715A).size(), c.polls) << c.name;
        // Two picture calls, header and band, are expected however often the page changes, so
        // paging must not draw them again.
        EXPECT_EQ(calls_of(0x01C79C).size(), 2u) << c.name;  // the header once
    }
}

TEST_F(League, GroupWithoutTeamsShowsOnlyItsTitle) {
    g_any_pads = {0x01};  // group 5
    open();
    const auto numbers = calls_of(0x01CE5A);
    // 30 numbers are group 0's six teams from the page at entry; a team drawn on group 5's page
    // would add five more.
    EXPECT_EQ(numbers.size(), 30u);  // group 0's page alone
}

}  // namespace
}  // namespace interpreter_test
