// The rules routines that call nothing against the interpreter floor running
// the same 68000 code, assembled here at their addresses: the point total
// (DBRA over period bytes), the side scans (a DBRA count and a DBNE search),
// the new series, the weight step (byte arithmetic and a branch to the
// shared return), the lowering of a record's last byte, one column of the
// play statistics and the next steered player. Registers, condition codes,
// memory and bus accesses must agree, and the cycles charged must be what
// the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_rules {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;

void put_points(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x01B796, R"(
            MOVEM.W D1-D2,-(SP)
            CLR.W   D0
            CLR.W   D1
            MOVEQ   #4,D2
    loop:   MOVE.B  0(A0,D2.W),D1
            ADD.W   D1,D0
            DBRA    D2,loop
            MOVEM.W (SP)+,D1-D2
            RTS
    )")
        .put(rom);
}

void put_scans(tvxq_test::SyntheticRom &rom) {
    // A0 is advanced before it is used, so the first of the eleven records read is at $B07E. A set
    // bit 1 of $DC58 skips 1408 bytes, which is eleven records of 128. The word at offset 64 picks
    // the byte to test.
    Asm68k(0x01A2B6, R"(
            CLR.W   D2
            MOVEQ   #10,D0
            LEA     $AFFE.w,A0
            BTST    #1,$DC58.w
            BEQ.S   count
            ADDA.W  #1408,A0
    count:  LEA     128(A0),A0
            MOVE.W  64(A0),D1
            TST.B   74(A0,D1.W)
            BEQ.S   next
            ADDQ.W  #1,D2
    next:   DBRA    D0,count
            RTS
    )")
        .put(rom);
    // The side test is the reverse of the count's: a clear bit selects the second eleven. DBNE
    // stops on a nonzero byte without decrementing, so D0 is 10 for a hit in the first record and
    // 0 in the eleventh. With no hit its word ends at -1.
    Asm68k(0x01A2E4, R"(
            MOVEQ   #10,D0
            LEA     $AFFE.w,A0
            BTST    #1,$DC58.w
            BNE.S   find
            ADDA.W  #1408,A0
    find:   LEA     128(A0),A0
            MOVE.W  64(A0),D1
            TST.B   74(A0,D1.W)
            DBNE    D0,find
            RTS
    )")
        .put(rom);
}

// Adds 80 to the word at $DC82, or takes 80 off when bit 0 of $DC68 is set, and holds the result
// within -400 to 400. A spot of 330 gives 410, stored as 400; -330 with the bit set gives -410,
// stored as -400.
void put_series(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x01B168, R"(
            MOVE.W  #1,$DC7E.w
            MOVEQ   #80,D0
            BTST    #0,$DC68.w
            BEQ.S   ahead
            NEG.W   D0
    ahead:  ADD.W   $DC82.w,D0
            CMPI.W  #400,D0
            BLT.S   low
            MOVE.W  #400,D0
    low:    CMPI.W  #-400,D0
            BGT.S   store
            MOVE.W  #-400,D0
    store:  MOVE.W  D0,$DC80.w
            RTS
    )")
        .put(rom);
}

void put_weight(tvxq_test::SyntheticRom &rom) {
    // Both range branches of the next listing land on this RTS, so a refused step returns through
    // it.
    Asm68k(0x01B672, "RTS").put(rom);
    // The sum is compared as a signed byte and written back only when it is 1 to 16. A refused sum
    // still stays in D1, which the comparison of registers sees.
    Asm68k(0x01B37C, R"(
            MOVE.W  (A0),D0
            ADD.W   D0,D0
            ADD.B   0(A1,D0.W),D1
            CMPI.B  #1,D1
            BLT.W   $01B672
            CMPI.B  #16,D1
            BGT.W   $01B672
            MOVE.B  D1,0(A1,D0.W)
            RTS
    )")
        .put(rom);
}

// The word at A3 is the record's length, so offset length - 1 is its last byte. A zero there
// counts as padding and the byte before it is lowered instead. SUB.B does not clamp: 2 less 5
// leaves $FD.
void put_lowering(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x01B88C, R"(
            MOVE.W  (A3),D1
            TST.B   -1(A3,D1.W)
            BNE.S   lower
            SUBQ.W  #1,D1
    lower:  SUB.B   D0,-1(A3,D1.W)
            RTS
    )")
        .put(rom);
}

// D1 is the byte offset of the column in three word arrays at 16, 30 and 44. While the count at 44
// is zero the gain is stored as the longest without a comparison, so a first play of -8 replaces
// whatever was there.
void put_column(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x01B2C2, R"(
            TST.W   44(A0,D1.W)
            BNE.S   longer
            MOVE.W  D0,30(A0,D1.W)
            BRA.S   count
    longer: CMP.W   30(A0,D1.W),D0
            BLT.S   count
            MOVE.W  D0,30(A0,D1.W)
    count:  ADDQ.W  #1,44(A0,D1.W)
            ADD.W   D0,16(A0,D1.W)
            RTS
    )")
        .put(rom);
}

// Candidates wrap inside their own eleven, 11 back to 0 and 22 back to 11, by tests for equality.
// Each one is compared with all four held words, and a match restarts the search from the next
// number. With four words against eleven candidates a free one turns up.
void put_next_player(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x01A1A2, R"(
            MOVE.W  D4,D0
            ADD.W   D0,D0
            LEA     $DC50.w,A0
            MOVE.W  0(A0,D0.W),D1
    next:   ADDQ.W  #1,D1
            CMPI.W  #11,D1
            BNE.S   second
            CLR.W   D1
    second: CMPI.W  #22,D1
            BNE.S   free
            MOVE.W  #11,D1
    free:   MOVEQ   #6,D2
    held:   CMP.W   0(A0,D2.W),D1
            BEQ.S   next
            SUBQ.W  #2,D2
            BPL.S   held
            MOVE.W  D1,0(A0,D0.W)
            RTS
    )")
        .put(rom);
}

class RulesAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(RulesAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

// D1 and D2 start with low words that are negative, so the sign extension by MOVEM.W shows in the
// result, and D0's high word must survive CLR.W.
GuestCall points(uint8_t p0, uint8_t p4) {
    return GuestCall()
        .a(0, (0xFF000000u | ram::kTeamRecordSide1))
        .d(0, 0xABCD1234)
        .d(1, 0x1111FFFF)
        .d(2, 0x22228001)
        .ram8(ram::kTeamRecordSide1, p0)
        .ram8(ram::kTeamRecordSide1 + 1, 3)
        .ram8(ram::kTeamRecordSide1 + 4, p4);
}

// Busy players: behaviour bytes at the current slots of a few records.
GuestCall scan(uint8_t flags, int busy, uint8_t behaviour) {
    GuestCall c;
    c.ram8(ram::kGameState, flags).d(0, 0x12340000).d(2, 0xABCD0000);
    // A negative busy plants no behaviour byte, which is the case where nothing is to be found.
    if (busy >= 0) {
        const uint32_t o = ram::kFieldObjects + 128u * static_cast<uint32_t>(busy);
        // The slot word is 4, so the scans read the byte at 74 + 4; a byte at any other slot would
        // be missed.
        c.ram16(o + 64, 4).ram8(o + 74 + 4, behaviour);
    }
    return c;
}

GuestCall series(uint8_t flags68, int16_t spot) {
    return GuestCall()
        .ram8(ram::kSeriesFlags, flags68)
        .ram16(ram::kBallSpot, static_cast<uint16_t>(spot));
}

// Entries are two bytes apart, hence twice the entry in the address. The upper three bytes of D1
// must come through the byte addition unchanged.
GuestCall weight(uint16_t entry, uint8_t w, uint8_t step) {
    return GuestCall()
        .a(0, (0xFF000000u | ram::kFirstSelection))
        .a(1, (0xFF000000u | (ram::kEntryWeightTable + 1)))
        .d(1, 0x77777700u | step)
        .ram16(ram::kFirstSelection, entry)
        .ram8(ram::kEntryWeightTable + 1 + 2u * entry, w);
}

// The two bytes are the final pair of the record. With length 6 they sit at offsets 4 and 5, and
// last is lowered only when pad is zero.
GuestCall lowering(uint16_t length, uint8_t last, uint8_t pad, uint8_t amount) {
    return GuestCall()
        .a(3, 0xFFFF9000)
        .d(0, amount)
        .ram16(0xFF9000, length)
        .ram8(0xFF9000 + length - 2, last)
        .ram8(0xFF9000 + length - 1, pad);
}

// The total starts at 0x7FF0 so that a gain of 49 or 51 carries it past 0x7FFF and sets the
// overflow flag.
GuestCall column(uint16_t count, int16_t longest, int16_t gain) {
    return GuestCall()
        .a(0, (0xFF000000u | ram::kTeamRecordSide2))
        .d(1, 8)
        .d(0, static_cast<uint16_t>(gain))
        .ram16(ram::kTeamRecordSide2 + 44 + 8, count)
        .ram16(ram::kTeamRecordSide2 + 30 + 8, static_cast<uint16_t>(longest))
        .ram16(ram::kTeamRecordSide2 + 16 + 8, 0x7FF0);
}

// d4 picks which of the four words moves on. From 10 with 0 held, 11 wraps to 0 and the search
// settles on 1; from 21 with 11 and 12 held, it settles on 13.
GuestCall next_player(uint16_t d4, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return GuestCall()
        .d(4, d4)
        .ram16(ram::kControlledObjects, a)
        .ram16(ram::kControlledObjects + 2, b)
        .ram16(ram::kControlledObjects + 4, c)
        .ram16(ram::kControlledObjects + 6, d);
}

FloorCase case_of(const char *name, uint32_t entry, RecompRoutine unit,
                  void (*code)(tvxq_test::SyntheticRom &), std::function<GuestCall()> call) {
    return {name, entry, unit, code, std::move(call)};
}

// The flags and the busy record are paired to show which eleven is read. FindNone has a busy
// record 3 with the bit clear, which the search must not see because it reads the second eleven,
// while FindLast uses record 21, the last of them.
INSTANTIATE_TEST_SUITE_P(
    Rules, RulesAgreement,
    ::testing::Values(
        case_of("PointsNone", 0x01B796, func_01B796, put_points, [] { return points(0, 0); }),
        case_of("PointsAll", 0x01B796, func_01B796, put_points, [] { return points(255, 255); }),
        case_of("CountNone", 0x01A2B6, func_01A2B6, put_scans, [] { return scan(0, -1, 0); }),
        case_of("CountOne", 0x01A2B6, func_01A2B6, put_scans, [] { return scan(0, 4, 9); }),
        case_of("CountSecondTeam", 0x01A2B6, func_01A2B6, put_scans,
                [] { return scan(2, 15, 0x80); }),
        case_of("FindNone", 0x01A2E4, func_01A2E4, put_scans, [] { return scan(0, 3, 9); }),
        case_of("FindLast", 0x01A2E4, func_01A2E4, put_scans, [] { return scan(0, 21, 0x80); }),
        case_of("FindFirstTeam", 0x01A2E4, func_01A2E4, put_scans, [] { return scan(2, 0, 5); }),
        case_of("SeriesAhead", 0x01B168, func_01B168, put_series, [] { return series(0, 100); }),
        case_of("SeriesGoalToGo", 0x01B168, func_01B168, put_series, [] { return series(0, 330); }),
        case_of("SeriesPending", 0x01B168, func_01B168, put_series, [] { return series(1, -330); }),
        case_of("WeightUp", 0x01B37C, func_01B37C, put_weight, [] { return weight(7, 4, 1); }),
        case_of("WeightAtTop", 0x01B37C, func_01B37C, put_weight, [] { return weight(7, 16, 1); }),
        case_of("WeightAtBottom", 0x01B37C, func_01B37C, put_weight,
                [] { return weight(200, 1, 0xFF); }),
        case_of("LowerLast", 0x01B88C, func_01B88C, put_lowering,
                [] { return lowering(6, 30, 31, 2); }),
        case_of("LowerBeforePad", 0x01B88C, func_01B88C, put_lowering,
                [] { return lowering(6, 30, 0, 3); }),
        case_of("LowerWraps", 0x01B88C, func_01B88C, put_lowering,
                [] { return lowering(4, 1, 2, 5); }),
        case_of("ColumnFirstPlay", 0x01B2C2, func_01B2C2, put_column,
                [] { return column(0, 50, -8); }),
        case_of("ColumnShorter", 0x01B2C2, func_01B2C2, put_column,
                [] { return column(2, 50, 49); }),
        case_of("ColumnLonger", 0x01B2C2, func_01B2C2, put_column,
                [] { return column(2, 50, 51); }),
        case_of("NextPlayerWraps", 0x01A1A2, func_01A1A2, put_next_player,
                [] { return next_player(0, 10, 0, 30, 30); }),
        case_of("NextPlayerSkipsHeld", 0x01A1A2, func_01A1A2, put_next_player,
                [] { return next_player(2, 11, 12, 21, 30); })),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_rules
