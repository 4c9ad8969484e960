// The team comparison screen from its entry to its end: set-up, the
// background, the line list, the two team panels and the selection loop,
// with doubles for the library's drawing, the mark and first gauge and the
// pad.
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

// Each team's record takes 64 bytes from here, so teams 7 and 8 lie at $1101C0 and $110200. The
// word at +6 is the panel number, and the word at +8 is the index into the graphic pointer table
// at $157932.
constexpr uint32_t kTeamData = 0x110000;
constexpr uint32_t kGraphics = 0x130000;  // a team graphic every $400 bytes
// The tile counts add up to the bases the tests expect, from tile 1: tall font 97, background 137,
// mark 197, strip 201, first team 231, second team 252. Changing one count moves each base after
// it.
constexpr uint16_t kFirstFontTiles = 96, kTallFontTiles = 40;
constexpr uint16_t kBackgroundTiles = 60, kMarkTiles = 4, kStripTiles = 30;
constexpr uint16_t kTeamTiles[2] = {21, 22};

// The mark and the first gauge: the second gauge's frame 3 in D1, the
// strip's tiles in D4, on to the second gauge.
void mark_and_first_gauge() {
    tvxq_test::stand_ins().note(0x014596);
    g_cpu.D[1] = 3;
    g_cpu.D[4] = r16(ram::kPictureTileBase);
    recomp_fallthrough(0x01467A, func_01467A);
}
void pad_start() {
    // The bit of Start, given on the first read, so the selection loop ends without the selection
    // moving.
    g_cpu.D[1] = 0x80;
    recomp_rts();
}
void pass() { recomp_rts(); }

// SetUp writes what each run shares, open() adds the two teams and runs the whole screen, and the
// tests then read the recorded calls, RAM and VRAM. A test that changes the line list has to do so
// after SetUp and before install().
class Panels : public Screens {
protected:
    void SetUp() override {
        Screens::SetUp();
        // These are the string records that lie in the code right behind the text calls. The
        // length word counts itself, so 8 means six bytes of text or commands.
        for (uint32_t at :
             {0x0142CCu, 0x0142ECu, 0x014326u, 0x01435Au, 0x01438Eu, 0x0143C0u, 0x01441Eu,
              0x01444Eu, 0x014486u, 0x0144E0u, 0x014514u, 0x014556u, 0x01458Eu})
            rom.put16(at, 8);
        rom.put16(0x014464, 4).put16(0x01452A, 4);
        // Bit 15 of the tall font's word is not part of its count: the next free tile moves on by
        // 40 only.
        rom.put16(0x146E88, kFirstFontTiles).put16(0x1A6428, 0x8000 | kTallFontTiles);
        resource(0x1973B8, 40, 28, kBackgroundTiles);
        // The strip begins $A8 bytes after the mark. A map at the usual offset of $100 would fall
        // inside it, so the mark's map is put at $90.
        resource(0x1A5EFA, 16, 2, kMarkTiles, 0x90);  // the strip follows closely
        resource(0x1A5FA2, 60, 11, kStripTiles);
        lines({"FIRST", "", "THIRD LINE"});
        // The two graphics differ in width (10 and 11 cells) and in tile count, so a panel that
        // takes the other side's data is noticed. Table entries 5 and 6 match the indices that
        // open() writes.
        for (uint32_t t = 0; t < 2; ++t) {
            resource(kGraphics + 0x400 * t, static_cast<uint16_t>(10 + t), 8, kTeamTiles[t]);
            rom.put32(0x157932 + 4 * (5 + t), kGraphics + 0x400 * t);
        }
        table.add(0x014596, mark_and_first_gauge).add(0x017148, pad_start).add(0x01C1C4, pass);
    }
    // The line list: records behind each other, then a word with bit 15.
    void lines(const std::vector<std::string> &texts) {
        uint32_t at = 0x014744;
        for (const std::string &t : texts) {
            // The length includes its own two bytes, so an empty line is a record of 2. The
            // default list has records at $014744, $01474B and $01474D, and its end word at
            // $014759.
            rom.put16(at, static_cast<uint16_t>(t.size() + 2));
            for (size_t i = 0; i < t.size(); ++i)
                rom.put8(at + 2 + static_cast<uint32_t>(i), static_cast<uint8_t>(t[i]));
            at += static_cast<uint32_t>(t.size() + 2);
        }
        // The end word also cuts off what a longer list left behind: after "ABCD" it stands at
        // $01474A, inside the old list.
        rom.put16(at, 0x8000);
    }
    // Team 7 for the first side, 8 for the second, with their panel numbers.
    tvxq_test::GuestCallResult open(int16_t first_panel, int16_t second_panel) {
        for (uint32_t t = 0; t < 2; ++t) {
            const uint32_t data = kTeamData + 64 * (7 + t);
            rom.put32(0x0024D8 + 4 * (7 + t), data);
            rom.put16(data + 6, static_cast<uint16_t>(t ? second_panel : first_panel));
            rom.put16(data + 8, static_cast<uint16_t>(5 + t));
        }
        install();
        // The selection starts at 5 so that a 0 afterwards shows that the screen itself cleared
        // it.
        return GuestCall()
            .ram16(ram::kTeamNumberSide1, 7)
            .ram16(ram::kTeamNumberSide2, 8)
            .ram16(ram::kScreenSelection, 5)
            .ram8(ram::kDisplayFlags, 0x10)
            .run(0x01425A, func_01425A);
    }
    // A text's record follows its call directly, so the return address recorded for the call is
    // the record's address and tells which text was drawn.
    static std::vector<uint32_t> text_sites() {
        std::vector<uint32_t> r;
        for (const Call &c : calls_of(0x01CCD4)) r.push_back(c.ret);
        return r;
    }
};

TEST_F(Panels, SetUpLoadsBothSetsFromTileOne) {
    const auto r = open(0, 0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.SR & 0x0004, 0u);  // Z clear for the caller's menu
    EXPECT_EQ(calls().front().routine, 0x01C50Eu);
    EXPECT_EQ(calls().front().ret, 0x014260u);
    EXPECT_EQ(calls_of(0x01C650).size(), 1u);
    // $FEC0 is -320 as a signed word, one screen width or 40 cells of 8 pixels.
    EXPECT_EQ(vram16(kScrollTable + 2), 0xFEC0);
    EXPECT_EQ(r16(ram::kTextTileBase), 1);
    EXPECT_EQ(r16(ram::kTallTextTileBase), 1 + kFirstFontTiles);
    EXPECT_EQ(r16(ram::kNextFreeTile), 1 + kFirstFontTiles + kTallFontTiles);
    const auto loads = calls_of(0x01C820);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].ret, 0x0142A6u);
    EXPECT_EQ(loads[1].ret, 0x0142BEu);
    const Call fill = calls_of(0x01CAF2).at(0);
    EXPECT_EQ(fill.d[0], 40u);
    EXPECT_EQ(fill.d[1], 28u);
    EXPECT_EQ(fill.d16(2), 0x07FF);
    EXPECT_EQ(r16(ram::kPaletteFadeCounter), 24);
    EXPECT_EQ(r16(ram::kScreenSelection), 0);  // the first line selected
}

// The first three map draws are background, mark and strip, in that order. Each one's tiles start
// where those of the one before end, and the bases of mark and strip are kept in RAM for later
// drawing.
TEST_F(Panels, BackgroundLinesMarkAndStripTakeTheirTileBases) {
    open(0, 0);
    const auto w = calls_of(0x01C79C);
    ASSERT_GE(w.size(), 3u);
    const uint16_t background = 1 + kFirstFontTiles + kTallFontTiles;
    EXPECT_EQ(w[0].a[0], 0x1973B8u + 0x20);
    EXPECT_EQ(w[0].a[1], 0x1973B8u + 0x100);
    EXPECT_EQ(w[0].a[2], 0x1973C0u);
    EXPECT_EQ(w[0].d16(2), 40);
    EXPECT_EQ(w[0].d16(3), 28);
    EXPECT_EQ(w[0].d16(4), background);
    EXPECT_EQ(w[0].d16(5), 15);
    EXPECT_EQ(w[1].a[1], 0x1A5EFAu + 0x90);
    EXPECT_EQ(w[1].a[2], 0x1A5F02u);
    EXPECT_EQ(w[1].d16(2), 16);
    EXPECT_EQ(w[1].d16(3), 2);
    EXPECT_EQ(w[1].d16(4), background + kBackgroundTiles);
    EXPECT_EQ(w[1].d16(5), 0);
    EXPECT_EQ(w[2].a[1], 0x1A5FA2u + 0x100);
    EXPECT_EQ(w[2].a[2], 0x1A5FAAu);
    // Only one cell of the 60 x 11 strip is drawn here, but with the strip's own tile descriptor
    // in A2. The gauges can later take their frames from the tile base stored below.
    EXPECT_EQ(w[2].d16(2), 1);
    EXPECT_EQ(w[2].d16(3), 1);
    EXPECT_EQ(w[2].d16(4), background + kBackgroundTiles + kMarkTiles);
    EXPECT_EQ(r16(ram::kNumberTileBase), background + kBackgroundTiles);
    EXPECT_EQ(r16(ram::kPictureTileBase), background + kBackgroundTiles + kMarkTiles);
}

// Runs the list alone, from row 3. A line starts at column 20 less half its length, rounded down:
// 5 characters give 20 - 2 = 18, 10 give 15 and none gives 20.
TEST_F(Panels, LinesAreCentredTwoRowsApart) {
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        std::vector<int> columns;
    } cases[] = {
        {"three lines", {"FIRST", "", "THIRD LINE"}, {18, 20, 15}},
        {"one line", {"ABCD"}, {18}},
    };
    for (const Case &c : cases) {
        SetUp();
        lines(c.lines);
        install();
        cursor(0, 3);
        GuestCall()
            .ram16(ram::kTeamNumberSide1, 7)
            .ram16(ram::kTeamNumberSide2, 8)
            .run(0x01432E, func_01432E);
        // Each row from its centred column; the empty line draws nothing.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const int row = 3 + 2 * static_cast<int>(i);
            for (size_t k = 0; k < c.lines[i].size(); ++k)
                EXPECT_EQ(vram16(cell(kPlaneA, c.columns[i] + static_cast<int>(k), row)),
                          kStyleBase[0] + plain_cell(c.lines[i][k]))
                    << c.name << " line " << i;
            EXPECT_EQ(vram16(cell(kPlaneA, c.columns[i] - 1, row)), 0) << c.name;
        }
        // The first recorded text call comes after the list, so its row shows how far the list
        // moved the cursor. Three lines give 3 + 6 = 9, the empty one counting like the others.
        EXPECT_EQ(calls_of(0x01CCD4).at(0).row, static_cast<uint16_t>(3 + 2 * c.lines.size()))
            << c.name;
    }
}

// Panel number 0 draws no label, 1 draws the fixed text at $014464 or $01452A, and any other
// tested value, negative ones included, goes through the number routine. The sides are
// independent, as the mixed case shows.
TEST_F(Panels, PanelsByPanelNumber) {
    struct Case {
        const char *name;
        int16_t first, second;
        std::vector<uint32_t> texts;
        std::vector<int16_t> numbers;
    } cases[] = {
        {"no labels", 0, 0, {0x01441E, 0x014486, 0x0144E0}, {}},
        {"labels",
         1,
         1,
         {0x01441E, 0x01444E, 0x014464, 0x014486, 0x0144E0, 0x014514, 0x01452A},
         {}},
        {"numbers", 7, -3, {0x01441E, 0x01444E, 0x014486, 0x0144E0, 0x014514}, {7, -3}},
        {"label and number",
         1,
         2,
         {0x01441E, 0x01444E, 0x014464, 0x014486, 0x0144E0, 0x014514},
         {2}},
    };
    for (const Case &c : cases) {
        // The lists are compared whole, so each case needs a new set-up to keep the calls of the
        // case before out of them.
        SetUp();
        const auto r = open(c.first, c.second);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        std::vector<uint32_t> texts;
        // The range keeps the panels' own texts and drops those before and after, such as $0143C0
        // and $014556.
        for (uint32_t s : text_sites())
            if (s >= 0x0143C8 && s < 0x014542) texts.push_back(s);
        EXPECT_EQ(texts, c.texts) << c.name;
        std::vector<int16_t> numbers;
        for (const Call &n : calls_of(0x01CE5A)) {
            numbers.push_back(static_cast<int16_t>(n.d16(0)));
            EXPECT_EQ(n.d16(1), 2) << c.name;
        }
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// Each panel makes two draws from one 8-row map: a 6 x 6 window from its top left, then the full
// width of rows 6 and 7. Only the first brings tiles, so the second team starts 21 tiles after the
// first, not 42.
TEST_F(Panels, TeamGraphicThenItsStripFromTheSameTiles) {
    open(0, 0);
    const auto w = calls_of(0x01C79C);
    ASSERT_EQ(w.size(), 3u + 4u + 2u);  // three graphics, two panels, the redraw
    const uint16_t first_tile =
        1 + kFirstFontTiles + kTallFontTiles + kBackgroundTiles + kMarkTiles + kStripTiles;
    for (int t = 0; t < 2; ++t) {
        const uint32_t r = kGraphics + 0x400u * t;
        const Call &graphic = w[3 + 2 * t];
        const Call &strip = w[4 + 2 * t];
        const uint16_t tile = first_tile + (t ? kTeamTiles[0] : 0);
        EXPECT_EQ(graphic.a[0], r + 0x20 - (t ? 96u : 64u)) << t;
        EXPECT_EQ(graphic.a[1], r + 0x100) << t;
        EXPECT_EQ(graphic.a[2], r + 8) << t;
        EXPECT_EQ(graphic.d16(0), 0) << t;
        EXPECT_EQ(graphic.d16(1), 0) << t;
        EXPECT_EQ(graphic.d16(2), 6) << t;
        EXPECT_EQ(graphic.d16(3), 6) << t;
        EXPECT_EQ(graphic.d16(4), tile) << t;
        EXPECT_EQ(graphic.d16(5), t ? 8 : 4) << t;
        EXPECT_EQ(strip.a[1], r + 0x100) << t;
        EXPECT_EQ(strip.a[2], 0x000074u) << t;
        EXPECT_EQ(strip.d16(0), 0) << t;
        EXPECT_EQ(strip.d16(1), 6) << t;
        // The width comes from the graphic's map, 10 or 11 cells, and the second side's starting
        // column below depends on it.
        EXPECT_EQ(strip.d16(2), 10 + t) << t;
        EXPECT_EQ(strip.d16(3), 2) << t;
        EXPECT_EQ(strip.d16(4), tile) << t;
        EXPECT_EQ(strip.d16(5), 0) << t;
        // The second strip ends just left of where its text left the cursor.
        EXPECT_EQ(strip.column, graphic.column - (t ? 10 + t : 0)) << t;
    }
}

}  // namespace
}  // namespace interpreter_test
