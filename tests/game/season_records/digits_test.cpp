// Large digits and the point totals of the two team records.
#include <string>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// Runs the large-digit printer on short strings and the two total routines on filled team records,
// then compares the draws, the cursor and the registers. text() builds the string at kRecord, the
// printer turns its characters into glyph draws, and neighbours().draws_made holds what was drawn.
// The totals need no string; they read five point bytes from the start of a record.
constexpr uint32_t kSheetMap = 0x1A9500;
constexpr uint32_t kRecord = 0xFF4000;

class Digits : public SeasonTest {
protected:
    void SetUp() override {
        SeasonTest::SetUp();
        // The sheet stores its map as an offset from its own start, so the draws must arrive at
        // kSheetMap after the addition.
        rom.put32(rom::kPanelSheet + 4, kSheetMap - rom::kPanelSheet);
        install();
        poke16(ram::kPanelTileBase, 0x0345);
    }
    // A string_record of the bytes at kRecord.
    static void text(const std::string &bytes) {
        // The length word counts itself: four characters give 6, an empty string gives 2.
        poke16(kRecord, static_cast<uint16_t>(bytes.size() + 2));
        for (size_t i = 0; i < bytes.size(); ++i)
            poke8(kRecord + 2 + static_cast<uint32_t>(i), static_cast<uint8_t>(bytes[i]));
    }
};

TEST_F(Digits, EachCharacterIsOneGlyphColumnTwoCellsHigh) {
    struct Case {
        // Strings with zero bytes are built with an explicit length, as a plain literal would end
        // at the first zero.
        std::string text;
        // A digit's glyph is its value plus one, so '4' gives 5. Other characters give the blank
        // glyph 0, and a zero byte gives no glyph at all, even ahead of a digit.
        std::vector<uint16_t> glyphs;
    } cases[] = {
        {"", {}},
        {std::string("40\0\0", 4), {5, 1}},
        {" ", {0}},
        {"-1", {0, 2}},
        {"9:05", {10, 0, 1, 6}},
        {std::string("\0"
                     "7",
                     2),
         {8}},
        {"/:", {0, 0}},  // the characters either side of the digits
    };
    for (const Case &c : cases) {
        SetUp();
        text(c.text);
        poke16(ram::kCursorColumn, 12);
        poke16(ram::kCursorRow, 20);
        GuestCall call;
        for (int i = 0; i < 8; ++i) call.d(i, 0x0BAD0000u + i);
        for (int i = 0; i < 7; ++i) call.a(i, 0x00BAD000u + i);
        // A1 is set after the fill loop, which would otherwise overwrite the string's address.
        const auto r = call.a(1, kRecord).run(0x010F88, func_010F88);
        const auto &draws = neighbours().draws_made;
        ASSERT_EQ(draws.size(), c.glyphs.size()) << c.text;
        for (size_t i = 0; i < draws.size(); ++i) {
            const Draw want{
                c.glyphs[i], 0, 1, 2, 0x0345, 0, kSheetMap, 0x000074, static_cast<uint16_t>(12 + i),
                20};
            EXPECT_EQ(draws[i], want) << c.text << " glyph " << i;
        }
        // The cursor moves one column for each glyph drawn, so skipped zero bytes leave it where
        // it was.
        EXPECT_EQ(peek16(ram::kCursorColumn), 12 + c.glyphs.size());
        EXPECT_EQ(peek16(ram::kCursorRow), 20);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// Five times 255 is 1275, which a byte sum would wrap to 251. The case with 200 in the last place
// shows that the fifth period is counted.
TEST_F(Digits, TotalsSumTheFivePeriodsOfEachRecord) {
    struct Case {
        uint8_t points[5];
        uint16_t total;
    } cases[] = {{{0, 0, 0, 0, 0}, 0},
                 {{255, 255, 255, 255, 255}, 1275},
                 {{7, 3, 0, 14, 1}, 25},
                 {{0, 0, 0, 0, 200}, 200}};
    const struct {
        uint32_t record, routine;
        RecompRoutine run;
    } sides[] = {{ram::kTeamRecordSide1, 0x010FF2, func_010FF2},
                 {ram::kTeamRecordSide2, 0x011002, func_011002}};
    for (const Case &c : cases)
        for (const auto &side : sides) {
            install();
            for (int i = 0; i < 5; ++i) {
                poke8(side.record + i, c.points[i]);
                // The exclusive-or turns either record's address into the other's, so one line
                // serves both sides. Reading the wrong record would give 495.
                poke8((side.record ^ 0x1E8) + i, 99);  // the other record, not counted
            }
            const auto r = GuestCall()
                               .d(0, 0x77770000u)
                               .d(1, 0x11)
                               .d(2, 0x22)
                               .a(0, 0xABCDE)
                               .run(side.routine, side.run);
            // The total replaces the low word of D0 and the high word must survive.
            EXPECT_EQ(r.after.cpu.D[0], 0x77770000u | c.total) << std::hex << side.routine;
            EXPECT_EQ(r.after.cpu.A[0], 0xABCDEu);
            EXPECT_TRUE(r.returned_to_slot());
        }
}

}  // namespace
}  // namespace game_season
