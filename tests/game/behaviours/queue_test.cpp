// The queue's exits and shared services.
#include "game/object_record.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Queue = BehaviourTest;

// The queue is a ring of eight four-byte slots at +74, and the word at +64 is the byte offset of
// the current one. Advancing adds 4 and wraps at 32, so 28 goes to 0. It also sets bit 1 of the
// byte at +66, the mark of a newly entered slot, and keeps the other bits: 0xF1 becomes 0xF3.
TEST_F(Queue, AdvanceGoesRoundTheRing) {
    struct Row {
        uint16_t from, to;
    } rows[] = {{0, 4}, {4, 8}, {24, 28}, {28, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.from);
        install();
        const uint32_t p = record(3);
        w16(p + 64, row.from);
        w8(p + 66, 0xF1);
        const GuestCallResult r = visit(0x020D08, 3);
        EXPECT_EQ(r16(p + 64), row.to);
        EXPECT_EQ(r8(p + 66), 0xF3);
        EXPECT_TRUE(r.returned_to_slot());
        for (int k = 0; k < 8; ++k) EXPECT_EQ(r.after.cpu.D[k], r.before.cpu.D[k]) << k;
    }
}

// The new slot value arrives in D2 and goes to the offset already in +64, which stays at 12; the
// slot after it must keep its contents. Bit 1 of +66 is set as on an advance, so the replaced slot
// counts as newly entered. D1 returns the offset in its low word and keeps its high word.
TEST_F(Queue, ReplaceOverwritesTheCurrentSlot) {
    const uint32_t p = record(0);
    w16(p + 64, 12);
    w32(p + 74 + 12, 0x11223344);
    w32(p + 74 + 16, 0x55667788);
    const GuestCallResult r = visit(0x01EDBE, 0, 1, GuestCall().d(2, 0x09000000).d(1, 0xDDDD0000));
    EXPECT_EQ(r32(p + 74 + 12), 0x09000000u);
    EXPECT_EQ(r32(p + 74 + 16), 0x55667788u);
    EXPECT_EQ(r16(p + 64), 12);
    EXPECT_EQ(r8(p + 66), 0x02);
    EXPECT_EQ(r.after.cpu.D[1], 0xDDDD000Cu);
}

// Resetting zeroes the offset and just the first word of slot 0, so 0x0E0F1011 keeps its 0x1011.
// Unlike advance and replace it does not touch bit 1 of +66, which is why both flag values are
// tried.
TEST_F(Queue, ResetLeavesSlotEnteredAlone) {
    for (uint8_t flags : {uint8_t{0x00}, uint8_t{0x02}}) {
        install();
        const uint32_t p = record(5);
        w16(p + 64, 20);
        w32(p + 74, 0x0E0F1011);
        w8(p + 66, flags);
        visit(0x01EEE8, 5);
        EXPECT_EQ(r16(p + 64), 0);
        EXPECT_EQ(r16(p + 74), 0);
        EXPECT_EQ(r16(p + 76), 0x1011);
        EXPECT_EQ(r8(p + 66), flags);
    }
}

// The rows fit an index made of bits: 1 for negative x, 2 for negative y, 4 when twice |y| is at
// least |x|, 8 when twice |x| is at least |y|. (3, 1) gives 8, since 2 is less than 3; (2, 1)
// gives 4 + 8 = 12. The rows that reach 12 have no negative part, so entries 13 to 15 are not
// exercised here.
TEST_F(Queue, DirectionCodeIndexesTheRomTable) {
    struct Row {
        int16_t x, y;
        int index;
    } rows[] = {
        {0, 0, 12},   {3, 1, 8},    {1, 3, 4},   {-1, -5, 7},  {5, -1, 10},    {2, 1, 12},
        {1, 2, 12},   {-3, 1, 9},   {3, -7, 6},  {-9, -4, 11}, {-4, -9, 7},    {100, 0, 8},
        {0, -100, 6}, {-100, 0, 9}, {0, 100, 4}, {5, 3, 12},   {-32768, 1, 1},  // the doubled 32768
                                                                                // wraps to 0:
                                                                                // neither bit
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        const GuestCallResult r = GuestCall()
                                      .d(0, 0x12340000u | static_cast<uint16_t>(row.x))
                                      .d(1, 0x56780000u | static_cast<uint16_t>(row.y))
                                      .d(2, 0x22222222)
                                      .a(0, 0xA0A0A0A0)
                                      .run(0x020D1A);
        const uint8_t want = row.index == 12 ? 0 : static_cast<uint8_t>(0x30 + row.index);
        EXPECT_EQ(r.after.cpu.D[0], 0x12340000u | want);
        const uint16_t abs_y = static_cast<uint16_t>(row.y < 0 ? -row.y : row.y);
        EXPECT_EQ(r.after.cpu.D[1], 0x56780000u | abs_y);
        EXPECT_EQ(r.after.cpu.D[2], 0x22222222u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        // Bit 2 of the 68000 status register is the zero flag, so a caller can branch on "no
        // direction" straight after the call.
        EXPECT_EQ((r.after.cpu.SR & 4) != 0, want == 0);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Queue, FreePlayForEveryPlayer) {
    for (int i = 0; i < 22; ++i) {
        const uint32_t p = record(i);
        w16(p + 64, static_cast<uint16_t>((i * 4) & 0x1C));
        w8(p + 66, i % 3 == 0 ? 0x10 : 0x00);
        w8(p + 67, 0xFF);
        for (int k = 0; k < 32; ++k) w8(p + 74 + k, 0x40);
    }
    w8(record(22) + obj::kQueue, 0x40);  // the ball's queue is not touched
    const GuestCallResult r = GuestCall().a(0, 0xA0A0A0A0).run(0x01F6A8);
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        const uint32_t p = record(i);
        // The starting offsets cover the eight slots, including the wrap: record 7 starts at 28
        // and finds its 22 in slot 0.
        const uint16_t from = static_cast<uint16_t>((i * 4) & 0x1C);
        const uint16_t next = (from + 4) & 0x1C;
        EXPECT_EQ(r8(p + 74 + next), 22);
        EXPECT_EQ(r8(p + 75 + next), 0x40);
        // Bits 5 and 6 are cleared and the other six survive.
        EXPECT_EQ(r8(p + 67), 0x9F);
        // Bit 4 of +66 holds a player in his current slot: the next slot is still written, but the
        // offset and bit 1 stay as they were.
        if (i % 3 == 0) {
            EXPECT_EQ(r16(p + 64), from);
            EXPECT_EQ(r8(p + 66), 0x10);
        } else {
            EXPECT_EQ(r16(p + 64), next);
            EXPECT_EQ(r8(p + 66), 0x02);
        }
    }
    EXPECT_EQ(r8(record(22) + obj::kQueue), 0x40);
    EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
    // A 68000 dbf loop leaves 0xFFFF in the low word of its counter when it runs out.
    EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0xFFFFu);
}

// Sources 5 to 9 give 5 and values on either side give 16; the rows sit on both edges, and
// negative sources fall in the outer case.
TEST_F(Queue, ContactValueFromItsSource) {
    struct Row {
        int16_t source;
        uint16_t contact;
    } rows[] = {{4, 16}, {5, 5}, {7, 5}, {9, 5}, {10, 16}, {-1, 16}, {-32768, 16}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        const uint32_t p = record(2);
        w16(p + 122, static_cast<uint16_t>(row.source));
        const GuestCallResult r = GuestCall().a(3, p).run(0x01FB8A);
        EXPECT_EQ(r16(p + 124), row.contact);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(r.after.cpu.D[k], r.before.cpu.D[k]);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace behaviours_test
