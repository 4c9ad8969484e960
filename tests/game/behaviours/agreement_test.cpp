// The queue's exits and services, the zone grid and box, the ball release
// and the turn in place against the interpreter floor running the same
// 68000 code, assembled here at their addresses. Registers, condition
// codes, memory and bus accesses must agree, and the cycles charged must be
// what the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace behaviours_agreement {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using tvxq_test::SyntheticRom;

// Assembles small 68000 routines into a synthetic ROM and checks each against its native
// counterpart. The put functions place the code, the functions returning GuestCall set up
// registers and RAM for one situation, and case_of ties both to an entry address and a native
// unit. Offsets in the assembly must match those the call builders set, since both reach the same
// record fields.
void put_exits(SyntheticRom &rom) {
    Asm68k(0x01B672, "RTS").put(rom);
    // The offset at 64 runs 0, 4 and so on up to 28, then returns to 0, since 28 + 4 = 32 has no
    // bits in $1C.
    Asm68k(0x020D08, R"(
            ADDQ.W  #4,64(A3)
            ANDI.W  #$1C,64(A3)
            BSET    #1,66(A3)
            RTS
    )")
        .put(rom);
    // Bit 1 of byte 66, set here, is what the routine at $0201BA tests and clears to start a turn.
    Asm68k(0x01EDBE, R"(
            MOVE.W  64(A3),D1
            MOVE.L  D2,74(A3,D1.W)
            BSET    #1,66(A3)
            RTS
    )")
        .put(rom);
    // Only the first word at 74 is cleared; the two bytes after it stay.
    Asm68k(0x01EEE8, R"(
            CLR.W   64(A3)
            CLR.W   74(A3)
            RTS
    )")
        .put(rom);
    // 16 stands unless the signed word at 122 is 5 to 9, so 4, 10 and -9 keep it and 7 gives 5.
    Asm68k(0x01FB8A, R"(
            MOVE.W  #16,124(A3)
            CMPI.W  #5,122(A3)
            BLT.W   $01B672
            CMPI.W  #9,122(A3)
            BGT.W   $01B672
            MOVE.W  #5,124(A3)
            RTS
    )")
        .put(rom);
}

void put_direction(SyntheticRom &rom) {
    // Each index gets a byte of its own, so a wrong index shows in D0.
    for (uint32_t i = 0; i < 16; ++i) rom.put8(0x020D64 + i, static_cast<uint8_t>(0x30 + i));
    rom.put8(0x020D64 + 12, 0);
    // Builds a table index: bits 0 and 1 for negative D0 and D1, bit 2 when |D0| is at most twice
    // |D1|, bit 3 when |D1| is at most twice |D0|. So (3, 1) gives index 8 and $38, while (2, 1)
    // gives 12 and 0, as (0, 0) does. Words wrap: -32768 negates to itself and doubles to 0, so
    // with 32767 bit 3 stays clear and the index is 5.
    Asm68k(0x020D1A, R"(
            MOVEM.L D2/A0,-(SP)
            CLR.W   D2
            TST.W   D0
            BPL.S   second
            NEG.W   D0
            BSET    #0,D2
    second: TST.W   D1
            BPL.S   halves
            NEG.W   D1
            BSET    #1,D2
    halves: ADD.W   D1,D1
            CMP.W   D1,D0
            BHI.S   across
            BSET    #2,D2
    across: LSR.W   #1,D1
            ADD.W   D0,D0
            CMP.W   D0,D1
            BHI.S   code
            BSET    #3,D2
    code:   LEA     $020D64(PC),A0
            CLR.W   D0
            MOVE.B  0(A0,D2.W),D0
            MOVEM.L (SP)+,D2/A0
            RTS
    )")
        .put(rom);
}

void put_all_players(SyntheticRom &rom) {
    // A record with bit 4 of byte 66 set gets the 22 at its next offset but does not move to it.
    // DBRA runs the body once more than its count, so 21 covers 22 records.
    Asm68k(0x01F6A8, R"(
            MOVE.L  A0,-(SP)
            MOVEQ   #21,D3
            LEA     $B07E.w,A0
    each:   ANDI.B  #$9F,67(A0)
            MOVE.W  64(A0),D0
            ADDQ.W  #4,D0
            ANDI.W  #$1C,D0
            MOVE.B  #22,74(A0,D0.W)
            BTST    #4,66(A0)
            BNE.S   next
            MOVE.W  D0,64(A0)
            BSET    #1,66(A0)
    next:   LEA     128(A0),A0
            DBRA    D3,each
            MOVEA.L (SP)+,A0
            RTS
    )")
        .put(rom);
}

void put_zones(SyntheticRom &rom) {
    // D0 ends as 0 when both differences are within their limits, limits included. Otherwise it
    // holds the value that failed: -105 across, or 31 for -31 along, since the last test works on
    // the negated difference.
    Asm68k(0x02047C, R"(
            MOVEQ   #0,D2
            MOVE.B  75(A3,D4.W),D2
            LSL.W   #2,D2
            LEA     $E29A.w,A0
            MOVE.W  0(A0,D2.W),D0
            SUB.W   (A1),D0
            CMPI.W  #104,D0
            BGT.S   out
            CMPI.W  #-104,D0
            BLT.S   out
            MOVE.W  2(A0,D2.W),D0
            SUB.W   36(A1),D0
            CMP.W   $E298.w,D0
            BGT.S   out
            NEG.W   D0
            CMP.W   $E298.w,D0
            BGT.S   out
            MOVEQ   #0,D0
    out:    RTS
    )")
        .put(rom);
    // The row step is min(480 - spot, 320) / 4, rounded down, and the first row lies half a step
    // past the spot. Spot 400 gives step 20 and rows 410, 430, 450 and 470; -400 is capped to step
    // 80 and starts at -360; 161 gives 319 / 4 = 79 and starts at 161 + 39 = 200.
    Asm68k(0x0204BC, R"(
            MOVE.W  #480,D0
            SUB.W   $DC82.w,D0
            CMPI.W  #320,D0
            BLT.S   deep
            MOVE.W  #320,D0
    deep:   LSR.W   #2,D0
            MOVE.W  D0,D1
            LSR.W   #1,D1
            MOVE.W  D1,$E298.w
            ADD.W   $DC82.w,D1
            LEA     $E29A.w,A0
            MOVEQ   #3,D2
    row:    MOVE.W  #-216,(A0)+
            MOVE.W  D1,(A0)+
            CLR.W   (A0)+
            MOVE.W  D1,(A0)+
            MOVE.W  #216,(A0)+
            MOVE.W  D1,(A0)+
            ADD.W   D0,D1
            DBRA    D2,row
            RTS
    )")
        .put(rom);
}

void put_release(SyntheticRom &rom) {
    // Only the low word of (16 + rating) * -512 is stored: rating 48 gives -32768, which just
    // fits, and 49 gives -33280, stored as the positive word $7E00.
    Asm68k(0x01FE9E, R"(
            MOVE.W  #$FFFB,$BBC4.w
            CLR.W   $BBA6.w
            CLR.W   $BBB0.w
            CLR.W   $BBB2.w
            MOVEQ   #16,D2
            ADD.B   72(A3),D2
            MULS    #$FE00,D2
            MOVE.W  D2,$BBB4.w
            RTS
    )")
        .put(rom);
}

void put_turn(SyntheticRom &rom) {
    // The turn returns through $01B672 and finishes in $020D08, so both must be in the ROM with
    // it.
    put_exits(rom);
    // Byte 115 is the wait: D7 is subtracted on each run, and nothing turns until it falls below
    // zero. Then the entry's last byte is added back, one turn is taken from byte 114, and the
    // signed step moves the word at 28 modulo 8. When byte 114 falls below zero, the queue
    // advances instead.
    Asm68k(0x0201BA, R"(
            BCLR    #1,66(A3)
            BEQ.S   pass
            MOVE.W  D0,-(SP)
            MOVEQ   #0,D0
            BSR.W   $01D92E
            MOVE.W  (SP)+,D0
            BSET    #4,67(A3)
            BSET    #4,66(A3)
            CLR.W   114(A3)
            MOVE.B  76(A3,D0.W),114(A3)
    pass:   BSET    #3,66(A3)
            SUBQ.W  #1,116(A3)
            BPL.S   count
            ADDQ.W  #3,116(A3)
            BCLR    #3,66(A3)
    count:  MOVE.W  D7,D1
            LSL.W   #2,D1
            SUB.W   D1,62(A3)
            BPL.S   turns
            CLR.W   62(A3)
    turns:  SUB.B   D7,115(A3)
            BPL.W   $01B672
            MOVE.B  77(A3,D0.W),D1
            ADD.B   D1,115(A3)
            SUBQ.B  #1,114(A3)
            BMI.S   done
            MOVE.B  75(A3,D0.W),D1
            EXT.W   D1
            ADD.W   28(A3),D1
            ANDI.W  #7,D1
            MOVE.W  D1,28(A3)
            RTS
    done:   BCLR    #4,66(A3)
            BCLR    #4,67(A3)
            BRA.W   $020D08
    )")
        .put(rom);
}

class BehavioursAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    // Runs after a failed case too, so its guest state does not reach the next one.
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(BehavioursAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    SyntheticRom rom;
    c.code(rom);
    EXPECT_EQ(tvxq_test::expect_native_matches_floor(c, tvxq_test::image_on_reset_machine(rom)),
              0u);
}

constexpr uint32_t kRecord =
    (0xFF000000u |
     (ram::kFieldObjects + 4 * obj::kRecordSize));  // record 4, as the frame loop holds it

// The long at 74 and the one at the offset differ, so a write to the wrong place shows in memory.
GuestCall slot(uint16_t offset, uint8_t flags = 0x00) {
    return GuestCall()
        .a(3, kRecord)
        .d(0, 0xABCD0000u | offset)
        .d(1, 0x11111111)
        .d(2, 0x09123456)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 64, offset)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 66, flags)
        .ram32(ram::kFieldObjects + 4 * obj::kRecordSize + 74, 0x01020304)
        .ram32(ram::kFieldObjects + 4 * obj::kRecordSize + 74 + offset, 0x0A0B0C0D);
}

GuestCall contact(int16_t source) {
    return GuestCall()
        .a(3, kRecord)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 122, static_cast<uint16_t>(source));
}

// D2 and A0 are filled because the routine must restore them, and the upper halves of D0 and D1
// because its word operations leave them alone.
GuestCall vector(int16_t x, int16_t y) {
    return GuestCall()
        .d(0, 0x55550000u | static_cast<uint16_t>(x))
        .d(1, 0x66660000u | static_cast<uint16_t>(y))
        .d(2, 0x77777777)
        .a(0, 0xA0A0A0A0);
}

// Offsets are staggered by four, so the wrap occurs among the records too. A busy index of -1
// matches none; with 7 and 28, record 7 starts at 24 and stays there.
GuestCall all_players(int busy, uint16_t offset) {
    GuestCall c;
    c.a(0, 0x12345678).d(0, 0xFFFF0000).d(3, 0x33330000);
    for (int i = 0; i < 22; ++i) {
        const uint32_t r = ram::kFieldObjects + 128u * static_cast<uint32_t>(i);
        c.ram16(r + 64, static_cast<uint16_t>((offset + 4 * i) & 0x1C)).ram8(r + 67, 0xFF);
        if (i == busy) c.ram8(r + 66, 0x10);
    }
    return c;
}

// The object is placed so that the routine's subtractions give dx and dy back: dx 104 puts it at
// 200 - 104 = 96.
GuestCall box(int16_t dx, int16_t dy, uint8_t entry) {
    const uint32_t object = ram::kFieldObjects + 128 * 3;
    return GuestCall()
        .a(3, kRecord)
        .a(1, 0xFF000000u | object)
        .d(4, 12)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 74 + 12 + 1, entry)
        .ram16(ram::kZoneHalfDepth, 30)
        .ram16(ram::kZonePoints + 4u * entry, 200)
        .ram16(ram::kZonePoints + 4u * entry + 2, 100)
        .ram16(object, static_cast<uint16_t>(200 - dx))
        .ram16(object + 36, static_cast<uint16_t>(100 - dy));
}

GuestCall grid(int16_t spot) {
    return GuestCall().ram16(ram::kBallSpot, static_cast<uint16_t>(spot));
}

GuestCall release(uint8_t rating) {
    return GuestCall()
        .a(3, kRecord)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 72, rating)
        .d(2, 0x22222222);
}

// Byte 66 starts as $10, bit 1 clear, so the start of a turn and its call to $01D92E are skipped.
// With step -3, wait 0 and D7 2, the wait goes to -2 and then 3, the turns from 3 to 2, and the
// word at 28 from 6 to 3.
GuestCall turn(int8_t step, uint8_t turns_left, uint8_t wait, uint16_t counter, uint16_t d7) {
    return GuestCall()
        .a(3, kRecord)
        .d(0, 8)
        .d(7, d7)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 64, 8)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 74 + 8 + 1, static_cast<uint8_t>(step))
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 74 + 8 + 3, 5)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 114, turns_left)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 115, wait)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 116, counter)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 62, 7)
        .ram16(ram::kFieldObjects + 4 * obj::kRecordSize + 28, 6)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 66, 0x10)
        .ram8(ram::kFieldObjects + 4 * obj::kRecordSize + 67, 0x10);
}

FloorCase case_of(const char *name, uint32_t entry, RecompRoutine unit,
                  void (*code)(SyntheticRom &), std::function<GuestCall()> call) {
    return {name, entry, unit, code, std::move(call)};
}

// Values sit on the edges: 104 and 30 are the last inside the box, -105 and -31 the first outside.
// TurnEnds has no turns left, so its offset steps from 8 to 12.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, BehavioursAgreement,
    ::testing::Values(
        case_of("Advance", 0x020D08, func_020D08, put_exits, [] { return slot(8); }),
        case_of("AdvanceWraps", 0x020D08, func_020D08, put_exits, [] { return slot(28, 0x02); }),
        case_of("Replace", 0x01EDBE, func_01EDBE, put_exits, [] { return slot(12); }),
        case_of("Reset", 0x01EEE8, func_01EEE8, put_exits, [] { return slot(20, 0x02); }),
        case_of("ContactNear", 0x01FB8A, func_01FB8A, put_exits, [] { return contact(7); }),
        case_of("ContactLow", 0x01FB8A, func_01FB8A, put_exits, [] { return contact(4); }),
        case_of("ContactHigh", 0x01FB8A, func_01FB8A, put_exits, [] { return contact(10); }),
        case_of("ContactNegative", 0x01FB8A, func_01FB8A, put_exits, [] { return contact(-9); }),
        case_of("DirectionZero", 0x020D1A, func_020D1A, put_direction, [] { return vector(0, 0); }),
        case_of("DirectionAcross", 0x020D1A, func_020D1A, put_direction,
                [] { return vector(3, 1); }),
        case_of("DirectionAlong", 0x020D1A, func_020D1A, put_direction,
                [] { return vector(1, 3); }),
        case_of("DirectionBothNegative", 0x020D1A, func_020D1A, put_direction,
                [] { return vector(-1, -5); }),
        case_of("DirectionTwice", 0x020D1A, func_020D1A, put_direction,
                [] { return vector(2, 1); }),
        case_of("DirectionLargest", 0x020D1A, func_020D1A, put_direction,
                [] { return vector(-32768, 32767); }),
        case_of("AllPlayers", 0x01F6A8, func_01F6A8, put_all_players,
                [] { return all_players(-1, 0); }),
        case_of("AllPlayersOneBusy", 0x01F6A8, func_01F6A8, put_all_players,
                [] { return all_players(7, 28); }),
        case_of("OwnBoxInside", 0x02047C, func_02047C, put_zones, [] { return box(104, 30, 5); }),
        case_of("OwnBoxAcross", 0x02047C, func_02047C, put_zones, [] { return box(-105, 0, 5); }),
        case_of("OwnBoxAlong", 0x02047C, func_02047C, put_zones, [] { return box(0, -31, 11); }),
        case_of("OwnBoxPastTheList", 0x02047C, func_02047C, put_zones,
                [] { return box(0, 0, 200); }),
        case_of("GridNear", 0x0204BC, func_0204BC, put_zones, [] { return grid(400); }),
        case_of("GridDeep", 0x0204BC, func_0204BC, put_zones, [] { return grid(-400); }),
        case_of("GridOdd", 0x0204BC, func_0204BC, put_zones, [] { return grid(161); }),
        case_of("Release", 0x01FE9E, func_01FE9E, put_release, [] { return release(48); }),
        case_of("ReleaseWraps", 0x01FE9E, func_01FE9E, put_release, [] { return release(49); }),
        case_of("TurnWaits", 0x0201BA, func_0201BA, put_turn, [] { return turn(1, 3, 4, 2, 1); }),
        case_of("TurnTurns", 0x0201BA, func_0201BA, put_turn, [] { return turn(-3, 3, 0, 0, 2); }),
        case_of("TurnEnds", 0x0201BA, func_0201BA, put_turn, [] { return turn(1, 0, 1, 5, 4); })),
    tvxq_test::floor_case_name);

}  // namespace
}  // namespace behaviours_agreement
