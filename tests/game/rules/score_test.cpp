// The score banner, byte for byte: both teams' names, labels and points,
// the second team's line first, each line's points ending at its
// alignment column whatever their width.
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Builds two invented teams, runs the banner routine and compares the text record in RAM with one
// assembled by hand. In the banner test teams() has to come first in each row, because it rebuilds
// the image and resets the machine, which would wipe points poked earlier. The record starts with
// a length word that counts itself; text() leaves it out and returns the rest. The second test
// runs the routine that lowers an alignment byte on small hand-made records.
class ScoreBanner : public RulesTest {
protected:
    void teams(int16_t first_label, int16_t second_label) {
        rom_ = tvxq_test::SyntheticRom();
        // Widths are indexed from the space character, 32, so '0' is entry 16.
        for (char c = '0'; c <= '9'; ++c) rom_.put8(rom::kCharacterWidths + (c - 32), 0x80);
        // '-' is left a double cell.
        rom_.put32(0x0024D8 + 4, 0x030100);
        // The fourth word is the label, and the name follows the fifth, at 0x03010A.
        rom_.put_words(0x030100, {0, 8, 0, static_cast<uint16_t>(second_label), 7});
        rom_.put_string(0x03010A, "BEARS");
        rom_.put32(0x0024D8 + 8, 0x030200);
        rom_.put_words(0x030200, {0, 8, 0, static_cast<uint16_t>(first_label), 7});
        rom_.put_string(0x03020A, "LIONS");
        install_rom();
        poke16(ram::kTeamNumberSide2, 1);  // the second team's number
        poke16(ram::kTeamNumberSide1, 2);
    }
    std::vector<uint8_t> text() const {
        std::vector<uint8_t> t;
        const uint16_t length = peek16(ram::kBannerText);
        for (uint32_t a = ram::kBannerText + 2; a < ram::kBannerText + length; ++a)
            t.push_back(peek8(a));
        return t;
    }
    static std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }
};

// Label 0 prints nothing, 1 prints (F) and the others print as a number three characters wide. The
// alignment byte drops by one per digit, from 31 on the first team's line and from 30 on the
// second's: 10 gives 29, 255 gives 27.
TEST_F(ScoreBanner, TwoLinesAlignedOnTheirColumns) {
    struct Row {
        int16_t first_label, second_label;
        uint8_t first_points, second_points;
        std::string first_tag, second_tag;
        uint8_t first_column, second_column;  // the lowered alignment bytes
        std::string first_digits, second_digits;
    } rows[] = {
        {0, 0, 10, 7, "", "", 29, 29, "10", "7"},
        {1, 0, 3, 21, "(F) ", "", 30, 28, "3", "21"},
        {38, 1, 0, 255, " 38", "(F) ", 30, 27, "0", "255"},
        {255, 38, 100, 6, "255", " 38", 28, 29, "100", "6"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.first_label << "/" << row.second_label << " "
                                        << int(row.first_points) << "-" << int(row.second_points));
        teams(row.first_label, row.second_label);
        set_points(ram::kTeamRecordSide1, row.first_points);
        // Points placed in the third period byte show that the banner adds the period bytes up
        // instead of reading only the first.
        set_points(ram::kTeamRecordSide2, 0, 0, row.second_points);
        testing::internal::CaptureStderr();
        const GuestCallResult r = GuestCall().run(0x01B7C4, func_01B7C4);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::vector<uint8_t> want = bytes("OPENBEARS" + row.second_tag);
        want.insert(want.end(), {0xF0, row.second_column});
        for (uint8_t b : bytes(row.second_digits + "----LIONS" + row.first_tag)) want.push_back(b);
        want.insert(want.end(), {0xF0, row.first_column});
        for (uint8_t b : bytes(row.first_digits)) want.push_back(b);
        // In the first row the text is 25 bytes long, so one zero makes it 26.
        if (want.size() & 1) want.push_back(0);  // the pad of an odd end
        EXPECT_EQ(text(), want);
        EXPECT_EQ(peek16(ram::kBannerTime), 140);
        EXPECT_EQ(peek16(ram::kBannerParameter), 6);
        EXPECT_EQ(peek16(ram::kBannerKind), 2);
        EXPECT_EQ(peek16(ram::kBannerDelay), 2);  // drawn
        // Address registers hold 32 bits, while the RAM constants carry 24.
        EXPECT_EQ(r.after.cpu.A[3], (0xFF000000u | ram::kBannerText));
        EXPECT_EQ(r.after.cpu.A[1], (0xFF000000u | ram::kBannerText));
        EXPECT_EQ(r.after.cpu.A[0], (0xFF000000u | ram::kTeamRecordSide1));
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The alignment byte is the last text byte, or the one before it when the text ends in a zero pad.
// Without that step the pad would be lowered and the column would stay at 30.
TEST_F(ScoreBanner, LoweringSkipsTheZeroPadOfAnOddEnd) {
    struct Row {
        std::vector<uint8_t> text;  // the record's text bytes
        uint8_t amount;
        std::vector<uint8_t> after;
    } rows[] = {
        {{'A', 'B', 30, 0}, 2, {'A', 'B', 28, 0}},
        {{'A', 'B', 'C', 30}, 3, {'A', 'B', 'C', 27}},
        {{'A', 'B', 1, 0}, 2, {'A', 'B', 0xFF, 0}},  // modulo 256
    };
    for (const Row &row : rows) {
        SetUp();
        poke16(0xFF9000, static_cast<uint16_t>(2 + row.text.size()));
        for (size_t i = 0; i < row.text.size(); ++i) poke8(0xFF9002 + i, row.text[i]);
        const GuestCallResult r =
            GuestCall().a(3, 0xFF9000).d(0, row.amount).run(0x01B88C, func_01B88C);
        for (size_t i = 0; i < row.after.size(); ++i)
            EXPECT_EQ(peek8(0xFF9002 + i), row.after[i]) << i;
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace game_rules
