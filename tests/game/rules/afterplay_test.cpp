// The after-play step: once per play set-up, the refresh and the spotting,
// then the banner of the result code centred by its row steps, or the
// empty banner of a running scene.
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/rules/announcement_image.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/support/asm68k.h"

namespace game_rules {
namespace {

constexpr uint32_t kTestBuilder = 0x040000;  // appends the record at kTestText
constexpr uint32_t kTestText = 0x040100;

int s_refreshes = 0;
// The display refresh: only its request bit matters here.
void refresh() {
    s_refreshes += 1;
    m68k_write8(ram::kGameState, m68k_read8(ram::kGameState) & 0xFE);
    recomp_rts();
}

class AfterPlay : public RulesTest {
protected:
    void SetUp() override { image({}); }
    // The announcement image; code 0 runs the test's builder when text is
    // given, whose record holds those bytes.
    void image(const std::vector<uint8_t> &builder_text) {
        rom_ = tvxq_test::SyntheticRom();
        put_announcements(rom_);
        if (!builder_text.empty()) {
            tvxq_test::Asm68k(kTestBuilder, "LEA $040100,A1\nJMP $01CEDE").put(rom_);
            rom_.put16(kTestText, static_cast<uint16_t>(2 + builder_text.size()));
            rom_.put_bytes(kTestText + 2, builder_text);
            rom_.put32(0x01A8B8, kTestBuilder);
        }
        install_rom();
        table_.add(0x0228CA, refresh);
        table_.install();
        s_refreshes = 0;
        poke8(ram::kCreditedPlayer, 0xFF);  // no credited player
        poke16(ram::kBallState, 0xFFFF);    // the spotting has nothing to do
        poke16(ram::kBallSpot, 120);
        poke16(ram::kSpotBeforeSpotting, 0x1234);
        poke16(ram::kSequenceState, 0xFFFF);
        poke16(ram::kBannerTime, 77);
        poke16(ram::kBannerKind, 1);
        poke32(ram::kBannerText, 0x00064142);  // "AB" and two more bytes
        poke16(ram::kBannerText + 4, 0x4344);
        poke8(ram::kMenuFlags, 0x80);  // pending
    }
    GuestCallResult step() {
        testing::internal::CaptureStderr();
        GuestCallResult r = GuestCall()
                                .d(2, 0x22222222)
                                .d(3, 0x33333333)
                                .a(2, 0xAAAA2222)
                                .d(5, 0x55555555)
                                .run(0x01A81A, func_01A81A);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.returned_to_slot());
        return r;
    }
    static std::vector<uint8_t> text() {
        std::vector<uint8_t> t;
        const uint16_t length = peek16(ram::kBannerText);
        for (uint32_t a = ram::kBannerText + 2; a < ram::kBannerText + length; ++a)
            t.push_back(peek8(a));
        return t;
    }
};

TEST_F(AfterPlay, RunsOncePerPlaySetUp) {
    poke8(ram::kMenuFlags, 0x7F);
    poke8(ram::kGameState, 0x01);
    step();
    EXPECT_EQ(s_refreshes, 0);
    EXPECT_EQ(peek16(ram::kSpotBeforeSpotting), 0x1234);  // no spotting
    EXPECT_EQ(peek8(ram::kGameState), 0x01);
    EXPECT_EQ(peek8(ram::kMenuFlags), 0x7F);
    EXPECT_EQ(text(), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(peek16(ram::kBannerDelay), 0);
}

TEST_F(AfterPlay, NoResultAndNoSceneLeavesTheBanner) {
    poke16(ram::kResultCode, 0xFFFF);
    step();
    EXPECT_EQ(peek8(ram::kMenuFlags), 0x00);
    EXPECT_EQ(s_refreshes, 1);
    EXPECT_EQ(peek16(ram::kSpotBeforeSpotting), 120);  // spotted
    EXPECT_EQ(text(), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(peek16(ram::kBannerKind), 1);
    EXPECT_EQ(peek16(ram::kBannerTime), 77);
    EXPECT_EQ(peek16(ram::kBannerDelay), 0);  // not drawn
}

TEST_F(AfterPlay, NoResultUnderASceneEmptiesTheText) {
    for (int16_t code : {-1, -32768, 9, 0x7FFF}) {  // codes past the table as none
        SCOPED_TRACE(code);
        SetUp();
        poke16(ram::kResultCode, static_cast<uint16_t>(code));
        poke16(ram::kSequenceState, 5);
        step();
        EXPECT_EQ(peek16(ram::kBannerText), 2);
        EXPECT_EQ(peek16(ram::kBannerKind), 9);
        EXPECT_EQ(peek16(ram::kBannerTime), 77);
        EXPECT_EQ(peek16(ram::kBannerDelay), 2);  // drawn
    }
    SetUp();
    poke16(ram::kResultCode, 12);
    step();
    EXPECT_EQ(text(), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(peek16(ram::kBannerDelay), 0);
}

TEST_F(AfterPlay, ResultBannerOfEveryCode) {
    // With no flag and no player: what each test builder says, and the
    // step that centres one line.
    const std::vector<std::string> said = {
        "",  // the situation phrase, then the floor's pieces (player "??")
        "", "", "P4 ", "P5 ", "", "", "", "P1 "};
    for (int16_t code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        SetUp();
        poke16(ram::kResultCode, static_cast<uint16_t>(code));
        const GuestCallResult r = step();
        const std::vector<uint8_t> t = text();
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0], 0xFA);
        EXPECT_EQ(t[1], 3);
        if (!said[static_cast<size_t>(code)].empty()) {
            const std::string s = said[static_cast<size_t>(code)];
            EXPECT_EQ(std::string(t.begin() + 2, t.begin() + 2 + static_cast<long>(s.size())), s);
        }
        EXPECT_EQ(peek16(ram::kBannerKind), 3);
        EXPECT_EQ(peek16(ram::kBannerTime), 180);
        EXPECT_EQ(peek16(ram::kBannerDelay), 2);
        // D0-D3 and A0-A3 as the spotting left them.
        EXPECT_EQ(r.after.cpu.D[2], 0x22222222u);
        EXPECT_EQ(r.after.cpu.D[3], 0x33333333u);
        EXPECT_EQ(r.after.cpu.A[2], 0xAAAA2222u);
        EXPECT_EQ(r.after.cpu.D[5], 0x55555555u);
    }
}

TEST_F(AfterPlay, UnderASceneTheKindIsTheScenes) {
    poke16(ram::kResultCode, 3);
    poke16(ram::kSequenceState, 0);
    step();
    EXPECT_EQ(peek16(ram::kBannerKind), 4);
    EXPECT_EQ(peek16(ram::kBannerTime), 77);
    EXPECT_EQ(text()[1], 3);
}

TEST_F(AfterPlay, RowStepCentresTheLines) {
    struct Row {
        std::vector<uint8_t> appended;
        uint8_t step;
    } rows[] = {
        {{'A', 'B'}, 3},
        {{'A', 0xFA, 1, 'B'}, 2},
        {{'A', 0xFA, 2, 'B'}, 2},
        {{'A', 0xFA, 1, 'B', 0xFA, 1, 'C', 'D'}, 2},
        {{'A', 0xFA, 1, 'B', 0xFA, 1, 'C', 0xFA, 1, 'D'}, 1},
        {{'A', 0xFA, 7, 'B'}, 0xFF},
        {{'A', 0xFA, 8, 'B'}, 0xFF},
        {{'A', 0xFA, 9, 'B'}, 0xFE},
        // An argument byte $FA counts as a command too: 7 - 1 - $FA - 1.
        {{'A', 0xFA, 0xFA, 1, 'B', 'C'}, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.appended.size() << " bytes, step " << int(row.step));
        image(row.appended);
        poke16(ram::kResultCode, 0);
        step();
        std::vector<uint8_t> want = {0xFA, row.step};
        want.insert(want.end(), row.appended.begin(), row.appended.end());
        EXPECT_EQ(text(), want);
    }
}

}  // namespace
}  // namespace game_rules
