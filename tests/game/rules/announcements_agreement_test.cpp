// The after-play step and the announcement routines against the floor
// running their 68000 code: the phrase walk (a DBF over record lengths),
// the situation phrase and the try's phrase (branches into other
// routines), the player number's byte arithmetic and stacked record, the
// common tail over BSR.S and BSR.W calls, the yards printed through the
// library's division, and the whole after-play step with its JSR calls, the
// builder called through the table and the centring walk of byte
// arithmetic. Registers, flags, memory and bus accesses must agree, and the
// cycles charged must be the native table's over the floor's path.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/recomp_ops.h"
#include "tests/game/rules/announcement_image.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/text_forms.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_rules {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;

void put_texts(tvxq_test::SyntheticRom &rom) {
    put_announcements(rom);
    tvxq_test::put_number_text_form(rom);
}

// The neighbours of the after-play step on the path of the cases: the
// refresh with no request, the spotting's entry for a ball not in play and
// the banner draw with no overlay up.
void put_after_play(tvxq_test::SyntheticRom &rom) {
    put_texts(rom);
    Asm68k(0x0228CA, R"(
                BCLR    #0,$DC58.w
                BEQ.S   none
                CLR.W   D0
                BRA.W   $022472
        none:   RTS
        )")
        .put(rom);
    Asm68k(0x01AD54, R"(
                BCLR    #7,$DC62.w
                BCLR    #6,$DC66.w
                BCLR    #7,$DC66.w
                BTST    #3,$DC5E.w
                BEQ.S   play
                BSET    #7,$DC66.w
        play:   MOVE.W  $DC82.w,$DC86.w
                BTST    #6,$DC64.w
                BNE.S   other
                BTST    #0,$DC62.w
                BNE.S   other
                CMPI.W  #$FFFF,$BBC4.w
                BEQ.W   $01B672
        other:  RTS
        )")
        .put(rom);
    Asm68k(0x022548, R"(
                MOVEM.L D0-D7/A0-A6,-(SP)
                TST.W   $B072.w
                BEQ.S   later
                BSR.W   $0224B0
        later:  MOVE.W  #2,$D928.w
                MOVEM.L (SP)+,D0-D7/A0-A6
                RTS
        )")
        .put(rom);
}

// The refresh with no request, as the 68000 code above runs it.
void refresh_stand_in() {
    using namespace ops;
    bclr(Imm(0), AbsW(ram::kGameState));
    if (beq()) return rts();
    clr<W>(Dn(0));
    bra_to(to(0x022472, nullptr));
}

class AnnouncementAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(AnnouncementAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    tvxq_test::GuestTable table;
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table.add(0x0228CA, refresh_stand_in);
    tvxq_test::expect_native_matches_floor(
        c, tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls));
}

// The banner text opened as the after-play step opens it.
GuestCall opened() {
    return GuestCall()
        .a(3, (0xFF000000u | ram::kBannerText))
        .ram16(ram::kBannerText, 4)
        .ram16(ram::kBannerText + 2, 0xFA01)
        .ram8(ram::kCreditedPlayer, 0xFF)
        .d(0, 0x5A5A5A5A)
        .d(2, 0x22222222);
}

GuestCall phrase(uint16_t k) { return opened().d(1, 0x77770000u | k); }

GuestCall situation(uint8_t f62, uint8_t f64, uint8_t f66, uint16_t code, uint8_t ball) {
    return opened()
        .d(1, 0x12345678)
        .ram8(ram::kOutcomeFlags, f62)
        .ram8(ram::kRecordingFlags, f64)
        .ram8(ram::kViewFlags, f66)
        .ram16(ram::kResultCode, code)
        .ram8(ram::kBallFlags, ball);
}

GuestCall player(uint32_t d0) { return opened().d(0, d0); }

GuestCall yards(int16_t before, int16_t reference) {
    return opened()
        .d(1, 2)
        .ram16(ram::kSpotBeforeSpotting, static_cast<uint16_t>(before))
        .ram16(ram::kReferenceSpot, static_cast<uint16_t>(reference));
}

GuestCall after_play(uint8_t pending, uint16_t code, uint16_t scene) {
    return GuestCall()
        .ram8(ram::kMenuFlags, pending)
        .ram16(ram::kResultCode, code)
        .ram16(ram::kSequenceState, scene)
        .ram16(ram::kBallState, 0xFFFF)
        .ram16(ram::kBallSpot, 160)
        .ram8(ram::kCreditedPlayer, 0xFF)
        .ram16(ram::kBannerTime, 50)
        .ram16(ram::kBannerText, 6)
        .ram32(ram::kBannerText + 2, 0x41424344)
        .d(2, 0x22222222)
        .a(3, 0x33333333);
}

FloorCase case_of(const char *name, uint32_t entry, RecompRoutine unit,
                  void (*code)(tvxq_test::SyntheticRom &), std::function<GuestCall()> call,
                  int32_t dispatched = 0) {
    return {name, entry, unit, code, std::move(call), dispatched};
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, AnnouncementAgreement,
    ::testing::Values(
        case_of("PhraseFirst", 0x01AC2A, func_01AC2A, put_texts, [] { return phrase(0); }),
        case_of("PhraseSecond", 0x01AC2A, func_01AC2A, put_texts, [] { return phrase(1); }),
        case_of("PhraseLast", 0x01AC2A, func_01AC2A, put_texts, [] { return phrase(12); }),
        case_of("SituationNone", 0x01A914, func_01A914, put_texts,
                [] { return situation(0, 0, 0, 0, 0); }),
        case_of("SituationTouchdown", 0x01A914, func_01A914, put_texts,
                [] { return situation(0x81, 0, 0x40, 0, 0); }),
        case_of("SituationTurnover", 0x01A914, func_01A914, put_texts,
                [] { return situation(0, 0, 0x40, 0, 0); }),
        case_of("TryKickGood", 0x01A914, func_01A914, put_texts,
                [] { return situation(0, 0, 0x80, 4, 0x20); }),
        case_of("TryKickMissed", 0x01A950, func_01A950, put_texts,
                [] { return situation(1, 0, 0x80, 4, 0); }),
        case_of("TryTouchdown", 0x01A950, func_01A950, put_texts,
                [] { return situation(1, 0, 0x80, 3, 0x20); }),
        case_of("PlayerDecimal", 0x01AD38, func_01AD38, put_texts,
                [] { return player(0x12345623); }),
        case_of("PlayerHighHalves", 0x01AD38, func_01AD38, put_texts,
                [] { return player(0xFFFFFFFF); }),
        case_of("TailNoPlayer", 0x01AB44, func_01AB44, put_texts, [] { return opened(); }),
        case_of("SecondNoPlayer", 0x01A97C, func_01A97C, put_texts,
                [] { return opened().ram8(ram::kOutcomeFlags, 0x80); }),
        case_of("YardsAhead", 0x01AB6A, func_01AB6A, put_texts, [] { return yards(250, 100); }),
        case_of("YardsBehind", 0x01AB6A, func_01AB6A, put_texts, [] { return yards(-300, 99); }),
        case_of("AfterPlayNotPending", 0x01A81A, func_01A81A, put_after_play,
                [] { return after_play(0x7F, 3, 0xFFFF); }),
        case_of(
            "AfterPlayNoResult", 0x01A81A, func_01A81A, put_after_play,
            [] { return after_play(0x80, 0xFFFF, 0xFFFF); }, 1),
        case_of(
            "AfterPlayUnderAScene", 0x01A81A, func_01A81A, put_after_play,
            [] { return after_play(0x80, 0xFFFF, 2); }, 1),
        case_of(
            "AfterPlayBanner", 0x01A81A, func_01A81A, put_after_play,
            [] { return after_play(0x80, 3, 0xFFFF); }, 1),
        case_of(
            "AfterPlaySceneBanner", 0x01A81A, func_01A81A, put_after_play,
            [] { return after_play(0x80, 4, 0); }, 1)),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_rules
