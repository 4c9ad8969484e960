// The result announcements byte for byte: the situation phrase, the phrase
// list, the gain texts by sign and size, the player number and the nine
// builders over the flags and spots they read.
#include <regex>
#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/floor_capsule.h"
#include "tests/game/rules/announcement_image.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/support/asm68k.h"

namespace game_rules {
namespace {

// Runs one text builder at a time over a synthetic image and reads the result back from the banner
// buffer. Expected strings are joined from pieces named by address (text_at) or by number
// (phrase), so the tests fix which pieces appear and in what order, not how they are worded.
class Announcements : public RulesTest {
protected:
    // Tests call this again between cases. SecondBuilder, for one, sets an outcome flag and later
    // expects a text without that flag's phrase, so the earlier state has to be gone by then. 0xFF
    // is the player byte the builders take as nobody credited.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        put_announcements(rom_);
        install_rom();
        poke8(ram::kCreditedPlayer, 0xFF);
    }
    // A builder's run on the opening text $FA $01.
    GuestCallResult build(uint32_t address, RecompRoutine routine, GuestCall call = GuestCall()) {
        // One long sets both parts of an empty record: the length word 4, which counts itself, and
        // the two opening bytes. A builder that adds nothing leaves the length at 4, and text()
        // then returns an empty string.
        poke32(ram::kBannerText, 0x0004FA01);
        testing::internal::CaptureStderr();
        GuestCallResult r = call.a(3, (0xFF000000u | ram::kBannerText)).run(address, routine);
        err_ = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.returned_to_slot());
        // A3 points at the start of the record and must come back unchanged, because the caller
        // goes on using the same pointer.
        EXPECT_EQ(r.after.cpu.A[3], (0xFF000000u | ram::kBannerText));
        return r;
    }
    // The text after the opening row step, as the length word gives it.
    static std::string text() {
        std::string t;
        const uint16_t length = peek16(ram::kBannerText);
        // Offset 4 skips the length word and the two opening bytes, so a length of 10 yields the
        // six bytes at offsets 4 to 9. A pad byte counted in the length is part of the result,
        // which is why most expectations pass through padded().
        for (uint32_t a = ram::kBannerText + 4; a < ram::kBannerText + length; ++a)
            t.push_back(static_cast<char>(peek8(a)));
        return t;
    }
    // What the banner must hold: the pieces and the pad of an odd end.
    static std::string padded(std::string s) {
        // The four bytes before the text are an even number, so the text's own size decides: five
        // characters become six, six stay six. The zero counts in a std::string comparison and
        // cannot be left out of the expected value.
        if (s.size() & 1) s.push_back('\0');
        return s;
    }
    static std::string phrase(int k) { return phrases()[static_cast<size_t>(k)]; }
    std::string err_;
};

// Every piece of code meets the record or routine behind it, and every
// routine it holds starts where its name says.
TEST_F(Announcements, PiecesFitTheirAddresses) {
    const std::regex label(R"(\b(r[0-9A-F]{6}):)");
    for (const AnnouncementPiece &p : announcement_pieces()) {
        const tvxq_test::Asm68k code(p.origin, p.listing);
        // A piece that assembles one instruction longer or shorter would shift whatever follows
        // it, so the end address checks the encoded size of the whole listing.
        EXPECT_EQ(code.end(), p.end) << std::hex << p.origin;
        // The regex iterator keeps iterators into this string, so it must be a named local that
        // lives as long as the loop.
        const std::string listing = p.listing;
        for (std::sregex_iterator m(listing.begin(), listing.end(), label), e; m != e; ++m) {
            const std::string name = (*m)[1];
            // A label carries its own address: for r01A8E8 the part after the r is read as
            // hexadecimal and compared with the place the assembler gave it.
            EXPECT_EQ(code.address(name), std::stoul(name.substr(1), nullptr, 16)) << name;
        }
    }
}

// With bit 7 of the view flags clear, the rows show bit 0 of the outcome flags winning (0x81 still
// gives 6), then phrases 7 and 8 both going before 9. With bit 7 set those give way to 10, 11 or
// 12. Result code 4 then looks at bit 5 of the ball flags (12 or 10), while the other codes look
// at bit 0 of the outcome flags (11 or 10).
TEST_F(Announcements, SituationPhraseByFirstFlag) {
    struct Row {
        uint8_t f62, f64, f66;
        uint16_t code;
        uint8_t ball;
        int phrase;  // -1: none
    } rows[] = {
        {0x00, 0x00, 0x00, 0, 0x00, -1}, {0x01, 0x00, 0x00, 0, 0x00, 6},
        {0x81, 0x00, 0x00, 0, 0x00, 6},  {0x00, 0x40, 0x40, 0, 0x00, 7},
        {0x80, 0x00, 0x40, 0, 0x00, 8},  {0x00, 0x00, 0x40, 0, 0x00, 9},
        {0x80, 0x40, 0xC0, 0, 0x00, 10}, {0x01, 0x00, 0x80, 0, 0x00, 11},
        {0x00, 0x00, 0x80, 4, 0x20, 12}, {0x01, 0x00, 0x80, 4, 0x00, 10},
        {0x00, 0x00, 0x80, 3, 0x20, 10}, {0x01, 0x00, 0x80, 3, 0x20, 11},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "phrase " << row.phrase);
        SetUp();
        poke8(ram::kOutcomeFlags, row.f62);
        poke8(ram::kRecordingFlags, row.f64);
        poke8(ram::kViewFlags, row.f66);
        poke16(ram::kResultCode, row.code);
        poke8(ram::kBallFlags, row.ball);
        // D1 starts with a marked high word because the routine replaces the whole long: 9 when no
        // phrase applies, 0x0000FFFF after one was added. D0 must survive untouched.
        const GuestCallResult r =
            build(0x01A914, func_01A914, GuestCall().d(1, 0x12340000).d(0, 0x5555AAAA));
        EXPECT_EQ(text(), row.phrase < 0 ? "" : padded(phrase(row.phrase)));
        EXPECT_EQ(r.after.cpu.D[1], row.phrase < 0 ? 0x00000009u : 0x0000FFFFu);
        EXPECT_EQ(r.after.cpu.D[0], 0x5555AAAAu);
        EXPECT_EQ(peek8(ram::kOutcomeFlags), row.f62);  // no flag changes
        EXPECT_EQ(peek8(ram::kViewFlags), row.f66);
    }
}

TEST_F(Announcements, PhraseByNumber) {
    for (int k = 0; k <= 12; ++k) {
        SCOPED_TRACE(k);
        SetUp();
        const GuestCallResult r =
            build(0x01AC2A, func_01AC2A, GuestCall().d(1, 0xABCD0000u | static_cast<uint32_t>(k)));
        EXPECT_EQ(text(), padded(phrase(k)));
        EXPECT_EQ(r.after.cpu.D[1], 0xABCDFFFFu);  // the DBF count ran out
        // A1 must end just behind the phrase that was copied. An entry takes a length word plus
        // its text rounded up to even, so a five-character phrase moves the address on by 2 + 6 =
        // 8, and the sum runs over entries 0 to k.
        uint32_t behind = 0x01AC3E;
        for (int i = 0; i <= k; ++i) behind += 2 + ((phrase(i).size() + 1) & ~size_t{1});
        EXPECT_EQ(r.after.cpu.A[1], behind);
    }
}

TEST_F(Announcements, GainTextBySignAndSize) {
    const std::string before = text_at(0x01A9D8);
    struct Row {
        // In eighths of a yard. Dividing rounds towards minus infinity, so losses grow and gains
        // shrink: -9 gives 2 and 15 gives 1. Losses of 1 to 7 and gains of 1 to 7 have texts
        // without a number. The piece at $01AA50 follows gains from 2 up (799 gives 99), but no
        // loss, not even 100.
        int16_t gain;
        std::string want;
    } rows[] = {
        {-1, before + text_at(0x01AA0E)},
        {-7, before + text_at(0x01AA0E)},
        {-8, before + "1" + text_at(0x01A9FC)},
        {-9, before + "2" + text_at(0x01A9FC)},
        {-16, before + "2" + text_at(0x01A9FC)},
        {-17, before + "3" + text_at(0x01A9FC)},
        {-800, before + "100" + text_at(0x01A9FC)},
        {0, before + text_at(0x01AA72)},
        {1, before + text_at(0x01AA60)},
        {7, before + text_at(0x01AA60)},
        {8, before + text_at(0x01AA28) + "1" + text_at(0x01AA3C)},
        {15, before + text_at(0x01AA28) + "1" + text_at(0x01AA3C)},
        {16, before + text_at(0x01AA28) + "2" + text_at(0x01AA3C) + text_at(0x01AA50)},
        {799, before + text_at(0x01AA28) + "99" + text_at(0x01AA3C) + text_at(0x01AA50)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.gain);
        SetUp();
        // The gain is passed as a bare word with the upper half of D0 zero: -9 arrives as
        // 0x0000FFF7. The routine has to take the sign from bit 15, not from the full long.
        build(0x01A9B6, func_01A9B6, GuestCall().d(0, static_cast<uint16_t>(row.gain)));
        EXPECT_EQ(text(), padded(row.want));
        EXPECT_EQ(err_, "");
    }
}

// Bit 4 of the play flags replaces the whole gain text, the common opening at $01A9D8 included,
// whatever the sign or size in D0.
TEST_F(Announcements, TouchbackTextInsteadOfTheGain) {
    for (int16_t gain : {-20, 0, 5, 40}) {
        SetUp();
        poke8(ram::kPlayFlags, 0x10);
        build(0x01A9B6, func_01A9B6, GuestCall().d(0, static_cast<uint16_t>(gain)));
        EXPECT_EQ(text(), padded(text_at(0x01A9C4)));
    }
}

TEST_F(Announcements, GainClauseFromTheSpotBeforeSpotting) {
    poke16(ram::kEndSpot, 100);
    // The start lies on the negative side of the field, so the subtraction must be signed: 100 -
    // (-20) = 120 eighths, which prints as 15.
    poke16(ram::kSpotBeforeSpotting, static_cast<uint16_t>(-20));
    build(0x01A99C, func_01A99C);
    EXPECT_EQ(text(), padded(text_at(0x01A9AA) + text_at(0x01A9D8) + text_at(0x01AA28) + "15" +
                             text_at(0x01AA3C) + text_at(0x01AA50)));
    // After a try the clause says nothing.
    SetUp();
    poke8(ram::kViewFlags, 0x80);
    poke16(ram::kEndSpot, 100);
    build(0x01A99C, func_01A99C);
    EXPECT_EQ(text(), "");
}

TEST_F(Announcements, PlayerNumberAsTwoCharacters) {
    struct Row {
        // Two decimal digits, one in each half of the byte. A digit becomes a character by adding
        // '0' without a range check, so 0xA0 gives ':' and '0', and the no-player value 0xFF comes
        // out as two question marks.
        uint8_t player;
        const char *chars;
    } rows[] = {{0x07, "07"}, {0x23, "23"}, {0x99, "99"}, {0xFF, "??"}, {0xA0, ":0"}, {0, "00"}};
    for (const Row &row : rows) {
        SetUp();
        poke8(ram::kCreditedPlayer, row.player);
        const GuestCallResult r =
            build(0x01AD2C, func_01AD2C, GuestCall().d(0, 0x12345678).d(1, 0x0BADF00D));
        // Compared without padded(): the piece and its two characters must already end on an even
        // length.
        EXPECT_EQ(text(), text_at(0x01AD34) + row.chars);
        EXPECT_EQ(r.after.cpu.D[1], 0x0BADF00Du);
        EXPECT_TRUE(r.returned_to_slot());  // the stacked record is dropped
    }
}

TEST_F(Announcements, SecondBuilder) {
    // No player: the situation phrase alone, or nothing.
    build(0x01A97C, func_01A97C);
    EXPECT_EQ(text(), "");
    SetUp();
    poke8(ram::kOutcomeFlags, 0x80);
    build(0x01A97C, func_01A97C);
    EXPECT_EQ(text(), padded(phrase(8)));
    // A credited player and a gain of 24.
    SetUp();
    poke8(ram::kCreditedPlayer, 0x23);
    // 64 - 40 = 24 eighths, printed as 3. No flag is set in this case, so the text opens directly
    // with the builder's own piece instead of a situation phrase.
    poke16(ram::kSpotBeforeSpotting, 40);
    poke16(ram::kEndSpot, 64);
    build(0x01A97C, func_01A97C);
    EXPECT_EQ(text(), padded(text_at(0x01A98C) + text_at(0x01AD34) + "23" + text_at(0x01A9AA) +
                             text_at(0x01A9D8) + text_at(0x01AA28) + "3" + text_at(0x01AA3C) +
                             text_at(0x01AA50)));
    EXPECT_EQ(err_, "");
}

TEST_F(Announcements, FirstBuilderGoesOnInTheFloor) {
    poke8(ram::kCreditedPlayer, 0x42);
    poke8(ram::kRecordingFlags, 0x40);
    // The counter is global and may already have been raised by other tests, so its value is taken
    // beforehand and the difference is checked.
    const uint64_t misses = g_miss_count_any;
    build(0x01A8DC, func_01A8DC);
    EXPECT_EQ(text(),
              padded(phrase(7) + text_at(0x01A8E4) + text_at(0x01AD34) + "42" + text_at(0x01A8F0)));
    EXPECT_EQ(g_miss_count_any, misses + 1);  // one run from $01A8E8 to the return at $01A912
    EXPECT_FALSE(floor_blacklisted(0x01A8E8));
    EXPECT_EQ(floor_unsafe_count(), 0u);
}

// The rows fix the order of the cases. Interference (0x20 in f62) wins over a continued
// announcement, and ball state 0xFFEF without it gives the incomplete text. A missing player drops
// the player part there, but after interference it is printed as question marks.
TEST_F(Announcements, ThirdBuilderByBallStateAndFlags) {
    struct Row {
        uint16_t ball_state;
        uint8_t f68, f62;
        uint8_t player;
        std::string want;
        uint8_t f68_after, f62_after;
    } rows[] = {
        // A plain play: text, player, gain clause (no gain here).
        {0x0000, 0x00, 0x00, 0x11,
         text_at(0x01AA9C) + text_at(0x01AD34) + "11" + text_at(0x01A9AA) + text_at(0x01A9D8) +
             text_at(0x01AA72),
         0x00, 0x00},
        // The announcement continues: its own text, then its end.
        {0x0000, 0x04, 0x00, 0x11, text_at(0x01AABE), 0x00, 0x00},
        // Continued and pass interference: both bits end cleared.
        {0x0000, 0x04, 0x20, 0x11, text_at(0x01AB20) + text_at(0x01AD34) + "11", 0x00, 0x00},
        // Incomplete: bit 2 of $FFDC68 is neither tested nor cleared.
        {0xFFEF, 0x04, 0x00, 0x11, text_at(0x01AAEE) + text_at(0x01AB0A) + text_at(0x01AD34) + "11",
         0x04, 0x00},
        {0xFFEF, 0x04, 0x00, 0xFF, text_at(0x01AAEE), 0x04, 0x00},
        {0xFFEF, 0x00, 0x20, 0xFF, text_at(0x01AB20) + text_at(0x01AD34) + "??", 0x00, 0x00},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.ball_state << " " << int(row.f68) << " " << int(row.f62));
        SetUp();
        poke16(ram::kBallState, row.ball_state);
        poke8(ram::kSeriesFlags, row.f68);
        poke8(ram::kOutcomeFlags, row.f62);
        poke8(ram::kCreditedPlayer, row.player);
        build(0x01AA7E, func_01AA7E);
        EXPECT_EQ(text(), padded(row.want));
        EXPECT_EQ(peek8(ram::kSeriesFlags), row.f68_after);
        EXPECT_EQ(peek8(ram::kOutcomeFlags), row.f62_after);
    }
}

// Both entries differ in their first phrase and share everything after it. Without a player the
// shared part adds nothing, except that a touchback is still announced.
TEST_F(Announcements, CommonTailBuilders) {
    struct Row {
        uint32_t address;
        RecompRoutine routine;
        int first_phrase;
    } rows[] = {{0x01AB44, func_01AB44, 4}, {0x01AB4A, func_01AB4A, 5}};
    for (const Row &row : rows) {
        SetUp();
        build(row.address, row.routine);
        EXPECT_EQ(text(), padded(phrase(row.first_phrase)));
        SetUp();
        poke8(ram::kPlayFlags, 0x10);  // touchback, no player
        build(row.address, row.routine);
        EXPECT_EQ(text(), padded(phrase(row.first_phrase) + text_at(0x01A9C4)));
        SetUp();
        poke8(ram::kCreditedPlayer, 0x05);
        // This gain is measured from the reference spot, not from the spot before spotting: 100 -
        // 16 = 84 eighths, cut to 10. The situation phrase (6, from outcome bit 0) stands between
        // the first phrase and the player.
        poke16(ram::kReferenceSpot, 16);
        poke16(ram::kEndSpot, 100);
        poke8(ram::kOutcomeFlags, 0x01);
        build(row.address, row.routine);
        EXPECT_EQ(text(), padded(phrase(row.first_phrase) + phrase(6) + text_at(0x01AB9E) +
                                 text_at(0x01AD34) + "05" + text_at(0x01ABB2) + text_at(0x01A9D8) +
                                 text_at(0x01AA28) + "10" + text_at(0x01AA3C) + text_at(0x01AA50)));
    }
}

TEST_F(Announcements, DistanceToTheSpotBeforeSpotting) {
    struct Row {
        // In eighths of a yard, rounded towards minus infinity and printed with its sign: 7 gives
        // 0, -1 gives -1 and -9 gives -2. Unlike the gain text, no separate wording is used for
        // small or negative values.
        int16_t difference;
        const char *yards;
    } rows[] = {{7, "0"}, {8, "1"}, {-1, "-1"}, {-8, "-1"}, {-9, "-2"}, {80, "10"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.difference);
        SetUp();
        poke16(ram::kReferenceSpot, 100);
        poke16(ram::kSpotBeforeSpotting, static_cast<uint16_t>(100 + row.difference));
        build(0x01AB60, func_01AB60);
        EXPECT_EQ(text(), padded(text_at(0x01AB66) + row.yards + phrase(2)));
    }
}

TEST_F(Announcements, SixthBuilder) {
    // After a try only the try's phrase.
    poke8(ram::kViewFlags, 0x80);
    poke8(ram::kOutcomeFlags, 0x01);
    // A code other than 4 leaves the choice to outcome bit 0, hence phrase 11. The distance is
    // left out altogether.
    poke16(ram::kResultCode, 5);
    build(0x01AB50, func_01AB50);
    EXPECT_EQ(text(), padded(phrase(11)));
    SetUp();
    poke16(ram::kReferenceSpot, 0);
    // 24 eighths from spot 0 print as 3. The line ends in phrase 3, where the builder at $01AB60
    // ends in phrase 2.
    poke16(ram::kSpotBeforeSpotting, 24);
    build(0x01AB50, func_01AB50);
    EXPECT_EQ(text(), padded(text_at(0x01AB66) + "3" + phrase(3)));
}

TEST_F(Announcements, NinthBuilderPrintsAMissingPlayer) {
    // SetUp leaves the player at 0xFF and no spots are written, so the text must carry question
    // marks and the wording for a gain of zero. Other builders stop early in this state.
    build(0x01ABC2, func_01ABC2);
    EXPECT_EQ(text(), padded(text_at(0x01ABCA) + text_at(0x01AD34) + "??" + text_at(0x01A9AA) +
                             text_at(0x01A9D8) + text_at(0x01AA72)));
}

TEST_F(Announcements, LastBuilderDistanceBeyondTheGoal) {
    struct Row {
        // The yards are 67 minus the spot in whole yards, rounded down: 400 is 50 yards and gives
        // 17, 399 rounds to 49 and gives 18, -400 gives 67 + 50 = 117. Bit 5 of the ball flags
        // picks phrase 0 instead of 1 and does not enter the number.
        int16_t spot;
        uint8_t ball;
        int phrase;
        const char *yards;
    } rows[] = {
        {400, 0x00, 1, "17"}, {399, 0x00, 1, "18"}, {0, 0x20, 0, "67"}, {-400, 0x20, 0, "117"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spot);
        SetUp();
        poke16(ram::kSpotBeforeSpotting, static_cast<uint16_t>(row.spot));
        poke8(ram::kBallFlags, row.ball);
        build(0x01ABDE, func_01ABDE);
        EXPECT_EQ(text(), padded(phrase(row.phrase) + row.yards + text_at(0x01AC16)));
    }
    // After a try: the situation phrase only, one of the try's.
    SetUp();
    poke8(ram::kViewFlags, 0x80);
    // Result code 4 together with bit 5 of the ball flags selects phrase 12, the same pair as in
    // SituationPhraseByFirstFlag.
    poke16(ram::kResultCode, 4);
    poke8(ram::kBallFlags, 0x20);
    build(0x01ABDE, func_01ABDE);
    EXPECT_EQ(text(), padded(phrase(12)));
}

}  // namespace
}  // namespace game_rules
