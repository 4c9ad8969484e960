// A team's season record page: the signature test, the caption by whether
// the season began, the result lines of a team listed first or second,
// the totals, and the keys.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/machine.h"
#include "tests/game/season_screens/screens_fixture.h"

namespace screens_test {
namespace {

// Gives the tests one league season to start from: a valid signature and no fixture with a score.
// A test sets the teams, rounds and pad bytes it needs, runs the page from its entry, its page
// picture or its list, and then reads the screen text, the logged calls and the registers. The
// captions, dashes and totals line have text of their own, so they can be found on the screen.
class Record : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (uint32_t a : {0x011D4Cu, 0x011D68u, 0x011D9Eu, 0x011EACu}) record(a, 8, "", 0, 0);
        record(0x011DBE, 8, "", 20, 1);
        record(0x011E48, 42, "NOT BEGUN", 0, 3);
        record(0x011E7C, 42, "BEGUN", 0, 3);
        record(0x011EC8, 8, "", 0, 4);
        record(0x011FCA, 4, "-");
        record(0x011FE0, 6, "@ ");
        record(0x012038, 4, "-");
        record(0x012080, 10, "WLT ", 0, 9);
        record(0x01209E, 4, " ");
        record(0x0120B6, 4, " ");
        record(0x0120CE, 4, "");
        // Team pictures: every team's picture index 3, 7 cells wide.
        rom_.put32(0x157932 + 12, 0x1B0000);
        // The pointer table holds one long for each picture, so index 3 is read at 3 * 4 = 12. The
        // picture starts with two offsets, 80 to its colours and 16 to its map, and the map starts
        // with its size, 7 by 8 cells.
        rom_.put32(0x1B0000, 80).put32(0x1B0004, 16).put16(0x1B0010, 7).put16(0x1B0012, 8);
        for (int n = 0; n < 100; ++n) rom_.put16(kTeamData + 64u * n + 8, 3);
        rom_.put32(0x1999D0, 12).put32(0x1999D4, 16).put16(0x1999E0, 40).put16(0x1999E2, 28);
        rom_.put32(0x1937BC, 12).put32(0x1937C0, 16).put16(0x1937CC, 40).put16(0x1937CE, 10);
        install();
        // The signature and the scores are written after install(). Tests that install a changed
        // schedule write both again.
        signature(ram::kValidSignature);
        // Two $FF bytes mean a fixture without a result, here for all 18 rounds of 14 fixtures.
        for (int r = 0; r < 18; ++r)
            for (int f = 0; f < 14; ++f) league_result(r, f, 0xFF, 0xFF);
    }
    // The page from its list: the registers saved as the entry saves them.
    GuestCallResult lines(uint16_t team, uint16_t shown = 0) {
        put16(ram::kRecordTeam, team);
        put16(ram::kShownRound, shown);
        // The first result line is drawn at the cursor's row, so the tests count their lines from
        // row 5.
        put16(ram::kCursorRow, 5);
        // D6 and D7 hold the round screen's scroll and cursor. The marks 0x66 and 0x77 show
        // whether the page gives them back.
        return run_saved(GuestCall().d(0, 0xD0D0D0D0).d(6, 0x66).d(7, 0x77), 0x011ED0, func_011ED0);
    }
};

// The signature is tested before anything else happens: the shown team stays 4 although side 2 has
// team 9, no routine is called and the registers are unchanged.
TEST_F(Record, WithoutTheSignatureNothingIsShown) {
    for (uint32_t sig : {0u, 0xFFFFFFFFu, 0x000E33A7u}) {
        // SetUp() writes the valid signature, so the wrong one has to follow it.
        SetUp();
        signature(sig);
        put16(ram::kTeamNumberSide2, 9);
        put16(ram::kRecordTeam, 4);
        const auto r = GuestCall().d(3, 0x33).a(0, 0x1234).run(0x011C7E, func_011C7E);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
        EXPECT_EQ(ram16(ram::kRecordTeam), 4);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(stand_ins().calls.size(), 0u);
    }
}

// The cartridge's code behind the font's load block ($011CF4-$011D19),
// which goes on at the page picture ($011D1A) with the tile to load it at:
// its words and the tile D4 then holds (the font leaves 17).
struct StretchCase {
    const char *name;
    std::vector<uint16_t> code;
    uint32_t picture_tile;
};
// Each stretch has to end exactly at $011D1A. BRA.S counts from the word after itself: $011CF4 + 2
// + $24 = $011D1A, and two bytes less for each word placed before it. The last case has 19 words,
// 38 bytes, which fill the gap so that it runs on without a branch. With D4 at 17 on entry the
// tiles are 17, 17 + 2 = 19, 17 + 32 = 49 and 90.
const StretchCase kStretches[] = {
    {"a branch on", {0x6024}, 17},                        // BRA.S $011D1A
    {"two tiles skipped", {0x5444, 0x6022}, 19},          // ADDQ.W #2,D4; BRA.S $011D1A
    {"a tile of its own", {0x0644, 0x0020, 0x6020}, 49},  // ADDI.W #32,D4; BRA.S
    // MOVEQ #90,D4, then running into $011D1A
    {"run into the picture",
     {0x785A, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71,
      0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71},
     90},
};

// The whole page from its entry: the layout words, VRAM cleared, plane B's
// scroll word with the VDP held, the font from tile 1, then the cartridge's
// code behind the font's block in the floor, and the page picture from the
// tile that code leaves; B leaves with every register back.
TEST_F(Record, EntryBuildsTheDisplayAndTheFontFromTile1) {
    for (const StretchCase &c : kStretches) {
        SCOPED_TRACE(c.name);
        SetUp();
        rom_.put_words(0x011CF4, c.code);
        install();
        // The coverage is cleared for each case, or an address run in an earlier case would still
        // count as covered.
        m68k_interp_exec_cov_clear();
        signature(ram::kValidSignature);
        for (int rr = 0; rr < 18; ++rr)
            for (int f = 0; f < 14; ++f) league_result(rr, f, 0xFF, 0xFF);
        put16(ram::kTeamNumberSide2, 9);
        put16(ram::kPlaneTable, 0xFC00);
        // A value other than 1, so the check below proves that the tile base is written.
        put16(ram::kTextTileBase, 0x1234);
        put8(ram::kDisplayFlags, 0x01);
        // The upper half of D4 is filled to show that the font's tile number replaces the whole
        // register, not only its low word.
        const auto r = GuestCall().d(0, 0xD0D0D0D0).d(4, 0xABCD0077).run(0x011C7E, func_011C7E);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(ram16(ram::kRecordTeam), 9);
        EXPECT_EQ(r.after.cpu.SR & 0x0700, 0x0500);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        // The three draws at the end are the page picture, the strip and the team picture.
        EXPECT_EQ(stand_ins().order({0x01C50E, 0x01C650, 0x01CAD8, 0x01C820, 0x01C79C}),
                  (std::vector<uint32_t>{0x01C50E, 0x01C650, 0x01CAD8, 0x01C820, 0x01C79C, 0x01C79C,
                                         0x01C79C}));
        const auto address = stand_ins().at(0x01CAD8);
        ASSERT_EQ(address.size(), 1u);
        EXPECT_EQ(address[0].cpu.D[0] & 0xFFFF, 0xFC02u) << "plane B's word of the scroll table";
        // $FEC0 is -320 as a signed word, one full screen width of 320 pixels.
        EXPECT_EQ(g_machine.vdp.vram[0xFC02] << 8 | g_machine.vdp.vram[0xFC03], 0xFEC0);
        EXPECT_EQ(ram8(ram::kDisplayFlags), 0x01) << "bit 4 given back";
        const auto font = stand_ins().at(0x01C820);
        ASSERT_EQ(font.size(), 1u);
        EXPECT_EQ(font[0].cpu.A[2], 0x146E88u);
        EXPECT_EQ(font[0].cpu.D[4], 1u) << "MOVEQ: the whole register";
        EXPECT_EQ(ram16(ram::kTextTileBase), 1);
        EXPECT_EQ(stand_ins().at(0x01C79C)[0].cpu.D[4] & 0xFFFF, c.picture_tile)
            << "the page picture from the tile the code behind the font leaves";
        EXPECT_TRUE(m68k_interp_covered(0x011CF4)) << "the code ran in the floor";
        EXPECT_FALSE(m68k_interp_covered(0x011D1A)) << "the page picture ran natively";
    }
}

// A line gives the team's own score first, whichever side it is listed on: 120-9 with team 2
// listed second reads 9-120. Round 2 has no fixture for team 2 and takes no row, so round 3
// follows on row 7, and without a result it shows the name alone.
TEST_F(Record, LinesOfATeamListedFirstAndSecond) {
    team(1, "ABC");  // odd name: padded with a zero byte
    team(3, "ABCD");
    team(4, "EFGHIJ");
    // Team 2 plays: round 0 first against 3 (21-14, a win), round 1
    // second against 4 (7-7, a tie), round 2 nothing, round 3 first
    // against 1 unplayed, round 4 second against 3 (120-9, a loss).
    for (int r = 0; r < 18; ++r)
        for (int f = 0; f < 14; ++f) schedule(0, r, f, 50, 51);
    // Teams 50 and 51 fill the other fixtures, so team 2 is found only in the four set here.
    schedule(0, 0, 5, 2, 3);
    schedule(0, 1, 0, 4, 2);
    schedule(0, 3, 13, 2, 1);
    schedule(0, 4, 2, 3, 2);
    install();
    signature(ram::kValidSignature);
    for (int r = 0; r < 18; ++r)
        for (int f = 0; f < 14; ++f) league_result(r, f, 0xFF, 0xFF);
    league_result(0, 5, 21, 14);
    league_result(1, 0, 7, 7);
    league_result(4, 2, 120, 9);
    g_seen.pads = {0x10};
    const auto r = lines(2, 4);
    // Centred on column 20: the prefix and the name of a team listed first
    // from 20 - (n + 3) / 2, the name alone from 20 - n / 2.
    EXPECT_EQ(screen_row(5), std::string(17, ' ') + "@ ABCD" + std::string(8, ' ') + "21-14");
    EXPECT_EQ(screen_row(6), std::string(17, ' ') + "EFGHIJ" + std::string(9, ' ') + "7- 7");
    EXPECT_EQ(screen_row(7), std::string(17, ' ') + "@ ABC");
    EXPECT_EQ(screen_row(8), std::string(18, ' ') + "ABCD" + std::string(10, ' ') + "9-120");
    EXPECT_EQ(screen_row(9), "WLT 1 1 1");
    EXPECT_EQ(ram16(ram::kTeamNumberSide1), 3) << "the opponent in the shown round";
    EXPECT_EQ(r.after.cpu.D[6], 0x66u);
    EXPECT_EQ(r.after.cpu.D[7], 0x77u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The count goes to the number printer in D1. The cases sit on both sides of a change in length,
// such as 9 and 10; zero still needs one digit, and $FFFF is read as 65535, not as a negative
// number.
TEST_F(Record, DigitCountOfTheTotals) {
    struct Case {
        uint16_t value, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {9999, 4}, {10000, 5}, {0xFFFF, 5}};
    for (const Case &c : cases) {
        const auto r = GuestCall().d(0, c.value).d(1, 0xABCD0000).run(0x012184, func_012184);
        ASSERT_EQ(stand_ins().at(0x01CE5A).size() > 0, true);
        // The cases share one log, so the last entry belongs to the current value.
        EXPECT_EQ(stand_ins().at(0x01CE5A).back().cpu.D[1] & 0xFFFF, c.digits) << c.value;
        EXPECT_EQ(r.after.cpu.A[1], 0xFFE2CCu);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// While round 0 has no result, A moves to the next schedule set, and 9 wraps to 0. The fixture
// marks belong to the old pairings and are cleared. Scroll and cursor return as 0 in place of 0x66
// and 0x77.
TEST_F(Record, KeyAOnAFreshSeasonCyclesTheScheduleSet) {
    put8(ram::kBatterySchedule, 9);
    put16(ram::kCurrentRound, 0);
    for (int i = 0; i < 14; ++i) put8(ram::kFixtureStatus + i, 1);
    g_seen.pads = {0x40, 0x10};
    const auto r = lines(2);
    EXPECT_EQ(ram8(ram::kBatterySchedule), 0);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(ram8(ram::kFixtureStatus + i), 0);
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 0u) << "the round screen's scroll given back at 0";
    EXPECT_EQ(r.after.cpu.D[7] & 0xFFFF, 0u);
    EXPECT_EQ(stand_ins().count(0x0131C2), 0);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Record, KeyAAfterTheFirstResultOpensTheSeasonView) {
    // Only the second score of the last fixture is set, so the test for a started season has to
    // look at both bytes of all 14 fixtures.
    league_result(0, 13, 0xFF, 3);
    put8(ram::kBatterySchedule, 4);
    put16(ram::kCurrentRound, 0);
    g_seen.pads = {0x40};
    const auto r = lines(2, 7);
    EXPECT_EQ(stand_ins().count(0x0131C2), 1);
    EXPECT_EQ(stand_ins().count(0x01C50E), 1) << "the page built again from its set-up";
    EXPECT_EQ(stand_ins().count(0x01C650), 1);
    EXPECT_EQ(ram8(ram::kBatterySchedule), 4);
    EXPECT_EQ(ram16(ram::kShownRound), 7);
    EXPECT_EQ(ram16(ram::kRecordTeam), 2);
    (void)r;
}

// The opponent is looked up in the shown round. Team 2 meets 9 in round 0, so the first C shows 9,
// and the second finds 2 as the opponent of 9.
TEST_F(Record, KeyCShowsTheOpponentAndBackAgain) {
    schedule(0, 0, 0, 2, 9);
    install();
    signature(ram::kValidSignature);
    for (int r = 0; r < 18; ++r)
        for (int f = 0; f < 14; ++f) league_result(r, f, 0xFF, 0xFF);
    g_seen.pads = {0x20, 0x20, 0x80};
    const auto r = lines(2, 0);
    EXPECT_EQ(ram16(ram::kRecordTeam), 2) << "C twice: the first team again";
    EXPECT_TRUE(r.returned_to_slot());
}

struct PageCase {
    const char *name;
    uint16_t current;
    int played_round, played_fixture, played_side;  // a score byte not $FF, -1 none
    const char *caption;
};

// Inherits the season without results, so the score byte named by the case is the only one set.
class Page : public Record, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Page, PicturesTeamPictureAndCaption) {
    const PageCase &c = GetParam();
    put16(ram::kCurrentRound, c.current);
    // A round takes 56 bytes: 14 fixtures of 4, with the two scores 2 bytes apart. Fixture 13,
    // side 1 is at 52 + 2 = 54, the round's last score. The value 0 is a real score, since only
    // $FF means none.
    if (c.played_round >= 0)
        put8(ram::kBatteryResults + 56 * c.played_round + 4 * c.played_fixture + 2 * c.played_side,
             0);
    put16(ram::kRecordTeam, 5);
    put16(ram::kCursorColumn, 0);
    g_seen.pads = {0x80};
    const auto r = run_saved(GuestCall().d(0, 0xD0D0D0D0).d(4, 30), 0x011D1A, func_011D1A);
    const auto pictures = stand_ins().at(0x01C79C);
    ASSERT_EQ(pictures.size(), 3u) << c.name;
    EXPECT_EQ(pictures[0].cpu.A[0], 0x1999D0u + 12);
    EXPECT_EQ(pictures[0].cpu.A[1], 0x1999D0u + 16);
    EXPECT_EQ(pictures[0].cpu.A[2], 0x1999D8u);
    EXPECT_EQ(pictures[0].cpu.D[2] & 0xFFFF, 40u);
    EXPECT_EQ(pictures[0].cpu.D[3] & 0xFFFF, 28u);
    EXPECT_EQ(pictures[0].cpu.D[5] & 0xFFFF, 15u);
    EXPECT_EQ(pictures[0].cpu.D[4], 30u);
    EXPECT_EQ(pictures[1].cpu.A[1], 0x1937BCu + 16);
    EXPECT_EQ(pictures[1].cpu.D[1] & 0xFFFF, 4u) << "rows 4 to 6 of the strip";
    EXPECT_EQ(pictures[1].cpu.D[3] & 0xFFFF, 3u);
    EXPECT_EQ(pictures[1].cpu.D[5] & 0xFFFF, 0u);
    // The team picture: 7 cells wide, centred on column 20 (from 17).
    const Seen &team = pictures[2];
    EXPECT_EQ(team.cpu.A[0], 0x1B0000u + 80 - 64) << "its first line into palette line 2";
    EXPECT_EQ(team.cpu.A[1], 0x1B0010u);
    EXPECT_EQ(team.cpu.A[2], 0x1B0008u);
    EXPECT_EQ(team.cpu.D[1] & 0xFFFF, 6u);
    EXPECT_EQ(team.cpu.D[3] & 0xFFFF, 2u);
    EXPECT_EQ(team.cpu.D[5] & 0xFFFF, 4u);
    EXPECT_EQ(team.column, 17);
    EXPECT_EQ(team.cpu.D[4] & 0xFFFF, 46u) << "the tiles after the strip's";
    EXPECT_EQ(ram16(ram::kRecordPictureTiles), 46);
    EXPECT_EQ(ram16(ram::kPaletteFadeCounter), 100);
    // The flag makes the test fail when neither caption is printed, as the comparison in the loop
    // would then never run.
    bool caption = false;
    for (const Seen &s : stand_ins().at(0x01CCD4))
        if (s.text == "NOT BEGUN" || s.text == "BEGUN") {
            EXPECT_EQ(s.text, c.caption) << c.name;
            caption = true;
        }
    EXPECT_TRUE(caption);
    EXPECT_TRUE(r.returned_to_slot());
}

// Only round 0 is searched for a score, and only while it is the current round. A score in round 5
// alone leaves the season not begun, while a current round of 1 or $FFFF counts as begun without
// any result.
INSTANTIATE_TEST_SUITE_P(Cases, Page,
                         ::testing::Values(PageCase{"fresh_season", 0, -1, 0, 0, "NOT BEGUN"},
                                           PageCase{"a_first_score", 0, 0, 3, 0, "BEGUN"},
                                           PageCase{"a_second_score", 0, 0, 13, 1, "BEGUN"},
                                           PageCase{"a_later_round_only", 0, 5, 0, 0, "NOT BEGUN"},
                                           PageCase{"round_1", 1, -1, 0, 0, "BEGUN"},
                                           PageCase{"no_season", 0xFFFF, -1, 0, 0, "BEGUN"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens_test
