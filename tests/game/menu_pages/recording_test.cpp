// The per-frame recording: the reset, the empty test and the append, with
// the packing of the object positions and the ring's wrap.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/menu_pages/menus_fixture.h"

namespace game_menus {
namespace {

constexpr uint32_t kReset = 0x0175DC, kEmpty = 0x01760C, kAppend = 0x017620;
// A record is a 12-byte header and 24 object entries of 5 bytes: 12 + 120 = 132. The ring holds
// 340 of them, 44880 bytes ($AF50).
constexpr uint32_t kRecordSize = 132, kRecords = 340;
// The record area on the 24-bit bus (the pointer holds it sign-extended).
constexpr uint32_t kArea = ram::kRecordArea & 0xFFFFFF, kAreaEnd = ram::kRecordAreaEnd & 0xFFFFFF;

// Objects lie 128 bytes apart. Indices 0 to 23 are recorded; object(24) is the address just behind
// the last.
uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }
// Z is bit 2 of the status register; the empty test answers through it.
bool z_of(const GuestCallResult &r) { return (r.after.cpu.SR & 0x4) != 0; }

using Recording = MenusTest;

TEST_F(Recording, ResetEmptiesAndCopiesTheKeptBytes) {
    GuestCall call;
    // Every flag bit starts set, so the bits the reset clears and the ones it must leave both
    // show.
    call.ram8(ram::kRecordingFlags, 0xFF)
        .ram8(ram::kOutcomeFlags, 0xFF)
        .ram16(ram::kRecordedSoundNumber, 0x0012)
        .ram32(ram::kRecordPointer, 0xFFFF1234);
    // Byte +119 is the source and +120 the destination. All 24 objects are filled although only
    // the first 22 are copied, so a loop running too far would overwrite an $EE.
    for (int i = 0; i < 24; ++i) {
        call.ram8(object(i) + 119, static_cast<uint8_t>(0x40 + i));
        call.ram8(object(i) + 120, 0xEE);
    }
    const GuestCallResult r = call.d(0, 0x12345678).run(kReset);
    ASSERT_TRUE(r.returned_to_slot());
    // $FF to $EB: bit 2, which holds the recording, and bit 4, which marks the ring as wrapped,
    // are cleared and the others kept.
    EXPECT_EQ(peek8(ram::kRecordingFlags), 0xEB);
    EXPECT_EQ(peek8(ram::kOutcomeFlags), 0xFF);
    EXPECT_EQ(peek16(ram::kRecordedSoundNumber), 0xFFFF);
    EXPECT_EQ(peek32(ram::kRecordPointer), ram::kRecordArea);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(peek8(object(i) + 120), 0x40 + i) << i;
    EXPECT_EQ(peek8(object(22) + 120), 0xEE);
    EXPECT_EQ(peek8(object(23) + 120), 0xEE);
    // The whole register is compared: the upper word is cleared and the lower one ends at -1, as a
    // DBRA counter does.
    EXPECT_EQ(r.after.cpu.D[0], 0x0000FFFFu);
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, object(22));
}

TEST_F(Recording, EmptyTestReadsThePointerAndTheWrappedFlag) {
    struct Case {
        uint32_t pointer;
        uint8_t flags;
        bool empty;
    };
    // Empty means that the pointer equals the start of the area and bit 4 is clear. The pointer
    // alone is not enough, since it is back at the start after a wrap with the ring full. The
    // comparison takes the full long, so the last case is not empty although it addresses the same
    // byte.
    const std::vector<Case> cases = {
        {ram::kRecordArea, 0x00, true},
        {ram::kRecordArea, 0xEF, true},  // every other flag bit
        {ram::kRecordArea, 0x10, false},
        {ram::kRecordArea + kRecordSize, 0x00, false},
        {ram::kRecordArea + kRecordSize, 0x10, false},
        {0x00FF0000, 0x00, false},  // the same record by another long
    };
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r = GuestCall()
                                      .ram32(ram::kRecordPointer, c.pointer)
                                      .ram8(ram::kRecordingFlags, c.flags)
                                      .d(0, 0x01020304)
                                      .a(0, 0x00FF0100)
                                      .run(kEmpty);
        ASSERT_TRUE(r.returned_to_slot());
        EXPECT_EQ(z_of(r), c.empty) << std::hex << c.pointer << " " << int(c.flags);
        // The answer is in the flags alone; callers keep their registers and RAM.
        EXPECT_TRUE(changes_besides_stack(r).empty());
    }
}

// Object words +0, +36 and +28 into the three bytes of the object entry.
TEST_F(Recording, AppendPacksThePositions) {
    struct Case {
        uint16_t across, along, facing;
        uint8_t b0, b1, b2;
    };
    // The 24 bits are the low 10 of across, the low 11 of along and the low 3 of facing, from the
    // top down. In the first case $0155 >> 2 gives $55; its low two bits (01) and $02AB >> 5 = $15
    // make $55; the low five bits of along ($0B) shifted left by 3, plus facing 6, make $5E.
    // Higher bits are dropped, so $0400 and $0800 pack to 0.
    const std::vector<Case> cases = {
        {0x0155, 0x02AB, 0x0006, 0x55, 0x55, 0x5E}, {0xFE70, 0x0190, 0x0000, 0x9C, 0x0C, 0x80},
        {0x0001, 0x0001, 0x0001, 0x00, 0x40, 0x09}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF},
        {0x0000, 0x0000, 0xFFF8, 0x00, 0x00, 0x00}, {0x03FF, 0x0000, 0x0000, 0xFF, 0xC0, 0x00},
        {0x0400, 0x0800, 0x0000, 0x00, 0x00, 0x00}, {0x0000, 0x07E0, 0x0000, 0x00, 0x3F, 0x00},
        {0x0000, 0x001F, 0x0003, 0x00, 0x00, 0xFB},
    };
    for (const Case &c : cases) {
        install_rom();
        const int i = 5;
        // Neither the record nor the object is the first, so both strides count in the address:
        // the entry lies at 7 * 132 + 12 + 5 * 5 = 961 bytes into the area.
        const uint32_t record = kArea + 7 * kRecordSize;
        const GuestCallResult r =
            GuestCall()
                .ram32(ram::kRecordPointer, ram::kRecordArea + 7 * kRecordSize)
                .ram16(object(i), c.across)
                .ram16(object(i) + 36, c.along)
                .ram16(object(i) + 28, c.facing)
                .ram8(object(i) + 25, 0x5A)
                .ram8(object(i) + 27, 0xA5)
                .run(kAppend);
        ASSERT_TRUE(r.returned_to_slot());
        const uint32_t entry = record + 12 + 5 * i;
        EXPECT_EQ(peek8(entry), c.b0) << std::hex << c.across << " " << c.along;
        EXPECT_EQ(peek8(entry + 1), c.b1) << std::hex << c.across << " " << c.along;
        EXPECT_EQ(peek8(entry + 2), c.b2) << std::hex << c.across << " " << c.along;
        // Object bytes +25 and +27 follow the packed three unchanged.
        EXPECT_EQ(peek8(entry + 3), 0x5A);
        EXPECT_EQ(peek8(entry + 4), 0xA5);
        // The objects around it are all zero.
        EXPECT_EQ(peek8(entry - 5), 0x00);
        EXPECT_EQ(peek8(entry + 5), 0x00);
    }
}

TEST_F(Recording, AppendWritesTheStepBytesAndTheHeader) {
    GuestCall call;
    call.ram32(ram::kRecordPointer, ram::kRecordArea)
        .ram8(ram::kBallObject + 41, 0x11)
        .ram8(ram::kFollowerObject + 41, 0x22)
        .ram8(ram::kGameState, 0x33)
        .ram8(ram::kRecordedSoundByte, 0x21)
        .ram16(ram::kCrowdPhase, 0x4567)
        .ram16(ram::kFirstDownMarker, 0x1001)
        .ram16(ram::kBehindMarker, 0x2002)
        .ram16(ram::kBallLineMarker, 0x3003)
        .ram16(ram::kViewSpot, 0x4004);
    // Ten different bytes show which ones are taken: the even offsets, $C0 to $C8, go into the
    // header and the odd ones are skipped.
    for (uint32_t k = 0; k < 10; ++k)
        call.ram8(ram::kMarkerSlots + k, static_cast<uint8_t>(0xC0 + k));
    const GuestCallResult r = call.d(7, 0x12345603).run(kAppend);
    ASSERT_TRUE(r.returned_to_slot());
    // In order: the two object bytes, the game state, the low byte of D7, the sound byte, five
    // marker bytes and the crowd phase, high byte first.
    const std::vector<uint8_t> head = {0x11, 0x22, 0x33, 0x03, 0x21, 0xC0,
                                       0xC2, 0xC4, 0xC6, 0xC8, 0x45, 0x67};
    for (uint32_t k = 0; k < head.size(); ++k) EXPECT_EQ(peek8(kArea + k), head[k]) << k;
    // The four marker words are copied to a place of their own, not into the record.
    EXPECT_EQ(peek16(ram::kRecordCopies), 0x1001);
    EXPECT_EQ(peek16(ram::kRecordCopies + 2), 0x2002);
    EXPECT_EQ(peek16(ram::kRecordCopies + 4), 0x3003);
    EXPECT_EQ(peek16(ram::kRecordCopies + 6), 0x4004);
    EXPECT_EQ(peek8(ram::kRecordedSoundByte), 0xA1);  // seen: the next record marks it as old
    EXPECT_EQ(peek32(ram::kRecordPointer), ram::kRecordArea + kRecordSize);
    EXPECT_EQ(peek8(kArea + kRecordSize), 0x00);  // nothing past the record
    EXPECT_EQ(r.after.cpu.D[0], 0x0000FFFFu);
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, kArea + kRecordSize);
    EXPECT_EQ(r.after.cpu.A[3] & 0xFFFFFF, object(24));
    EXPECT_EQ(r.after.cpu.D[7], 0x12345603u);

    // The next step without a new sound records the same number, marked.
    const GuestCallResult again = GuestCall().d(7, 1).run(kAppend);
    ASSERT_TRUE(again.returned_to_slot());
    EXPECT_EQ(peek8(kArea + kRecordSize + 4), 0xA1);
    EXPECT_EQ(peek32(ram::kRecordPointer), ram::kRecordArea + 2 * kRecordSize);
}

TEST_F(Recording, HeldAppendChangesNothing) {
    struct Case {
        uint8_t flags, outcome;
        bool appends;
    };
    // Either bit 2 of the recording flags or bit 1 of the outcome flags holds the append. The last
    // case has the wrapped flag set too, which must not stop it.
    const std::vector<Case> cases = {
        {0x04, 0x00, false},
        {0x00, 0x02, false},
        {0x04, 0x02, false},
        {0xFB, 0xFD, true},  // every other bit of both
    };
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r = GuestCall()
                                      .ram32(ram::kRecordPointer, ram::kRecordArea)
                                      .ram8(ram::kRecordingFlags, c.flags)
                                      .ram8(ram::kOutcomeFlags, c.outcome)
                                      .ram8(ram::kRecordedSoundByte, 0x05)
                                      .ram16(ram::kFirstDownMarker, 0x1234)
                                      .run(kAppend);
        ASSERT_TRUE(r.returned_to_slot());
        if (c.appends) {
            EXPECT_EQ(peek32(ram::kRecordPointer), ram::kRecordArea + kRecordSize);
            continue;
        }
        // A held step must also leave the sound byte and the marker copies alone; both sources are
        // nonzero, so marking or copying them would show.
        EXPECT_TRUE(changes_besides_stack(r).empty())
            << int(c.flags) << " " << int(c.outcome) << "\n"
            << changes_besides_stack(r).text();
    }
}

TEST_F(Recording, TheRingWrapsBehindTheLastRecord) {
    // Starts with the hold and wrapped bits set; were the hold bit to survive the reset, no append
    // below would write anything.
    ASSERT_TRUE(GuestCall().ram8(ram::kRecordingFlags, 0x14).run(kReset).returned_to_slot());
    EXPECT_TRUE(z_of(GuestCall().run(kEmpty)));
    // Byte +25 of object 0 lands at record offset 12 + 3 = 15, which serves below as the sign that
    // a record was written.
    poke8(object(0) + 25, 0x77);
    for (uint32_t n = 1; n <= kRecords; ++n) {
        ASSERT_TRUE(GuestCall().d(7, 1).run(kAppend).returned_to_slot()) << n;
        const bool last = n == kRecords;
        // The pointer goes back as soon as the last record is written, not at the next append:
        // after step 339 it stands at record 339, after step 340 at record 0.
        EXPECT_EQ(peek32(ram::kRecordPointer),
                  last ? ram::kRecordArea : ram::kRecordArea + n * kRecordSize)
            << n;
        EXPECT_EQ((peek8(ram::kRecordingFlags) & 0x10) != 0, last) << n;
        // At step 340 the pointer equals that of an empty ring, and only the wrapped flag tells
        // the two apart.
        EXPECT_FALSE(z_of(GuestCall().run(kEmpty))) << n;
    }
    // Record 339 ends just below $FFAF50; the word behind it is the ring's own.
    EXPECT_EQ(peek8(kArea + 339 * kRecordSize + 15), 0x77);
    EXPECT_EQ(peek8(kAreaEnd), 0x00);
    // The 341st step writes record 0 again.
    poke8(object(0) + 25, 0x66);
    ASSERT_TRUE(GuestCall().d(7, 1).run(kAppend).returned_to_slot());
    EXPECT_EQ(peek8(kArea + 15), 0x66);
    // Only the oldest record is overwritten; record 1 still holds the byte from the first round.
    EXPECT_EQ(peek8(kArea + kRecordSize + 15), 0x77);
    EXPECT_EQ(peek32(ram::kRecordPointer), ram::kRecordArea + kRecordSize);
    // A reset empties it again.
    ASSERT_TRUE(GuestCall().run(kReset).returned_to_slot());
    EXPECT_TRUE(z_of(GuestCall().run(kEmpty)));
    EXPECT_EQ(peek8(ram::kRecordingFlags) & 0x14, 0);
}

}  // namespace
}  // namespace game_menus
