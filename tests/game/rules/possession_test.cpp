// The change of possession: the state block's positions, the 24 field
// objects, the camera and the display flags.
#include <cstring>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Objects lie 128 bytes apart, so object(5) is 640 bytes past kFieldObjects. The index is not
// checked: callers here keep to 0 to 23.
uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

class Possession : public RulesTest {
protected:
    // Every data register and A0 to A6 get a value of their own, so a register that comes back
    // changed or swapped with another shows up when before and after are compared. A7 is left
    // alone because it is the stack pointer.
    GuestCallResult change() {
        GuestCall call;
        for (int r = 0; r < 8; ++r) call.d(r, 0xD0000000u + static_cast<uint32_t>(r));
        for (int r = 0; r < 7; ++r) call.a(r, 0xA0000000u + static_cast<uint32_t>(r));
        return call.run(0x01B910, func_01B910);
    }
};

TEST_F(Possession, PositionsOfTheStateBlockChangeSign) {
    struct Row {
        uint32_t address;
        uint16_t before, after;
    } rows[] = {
        {ram::kBallSpot, 120, static_cast<uint16_t>(-120)},
        {ram::kFirstDownLine, 200, static_cast<uint16_t>(-200)},
        {ram::kBallSpotAcross, static_cast<uint16_t>(-16), 16},
        {ram::kPlayEndSpot, 0x8000, 0x8000},  // -32768 stays
        {ram::kDeadBallSpot, 400, static_cast<uint16_t>(-400)},
        {ram::kPlayPosition, 0, 0},
        {ram::kSpotBeforeSpotting, 120, 120},  // the spot before spotting is kept
        {ram::kReferenceSpot, 77, 77},
        {ram::kEndSpot, 99, 99},
    };
    for (const Row &row : rows) poke16(row.address, row.before);
    // Starting from zero makes the later 0x42 exact: bits 0x02 and 0x40 were toggled and no other
    // bit was set.
    poke8(ram::kGameState, 0x00);
    const GuestCallResult r = change();
    for (const Row &row : rows)
        EXPECT_EQ(peek16(row.address), row.after) << std::hex << row.address;
    EXPECT_EQ(peek8(ram::kGameState), 0x42);  // possession and field ends toggled
    EXPECT_EQ(peek16(ram::kScrollFillPosition), 20000);
    EXPECT_TRUE(r.returned_to_slot());
    // All eight data registers must survive, but only seven address registers are compared, since
    // A7 moves when the return address is popped.
    EXPECT_EQ(0, std::memcmp(r.after.cpu.D, r.before.cpu.D, sizeof r.before.cpu.D));
    EXPECT_EQ(0, std::memcmp(r.after.cpu.A, r.before.cpu.A, 7 * sizeof(uint32_t)));
}

// Positions are negated and directions move four steps of eight. Facing is masked to 0 to 7: 6 + 4
// gives 2, and 0xFFF9 + 4 = 0xFFFD gives 5. The heading keeps its top bit, so 0x83 becomes 0x87.
// Position 0x00000001 must become 0xFFFFFFFF, which two separate word negations would miss.
TEST_F(Possession, ObjectsTurnHalfACircle) {
    struct Row {
        uint32_t across, along;  // 16.16 longs
        uint16_t facing;
        uint8_t heading;
        uint32_t across_after, along_after;
        uint16_t facing_after;
        uint8_t heading_after;
    } rows[] = {
        {0x00280000, 0xFFF00000, 3, 0x05, 0xFFD80000, 0x00100000, 7, 0x01},
        {0x00000001, 0x00000000, 6, 0x00, 0xFFFFFFFF, 0x00000000, 2, 0x04},
        {0xFFFF8000, 0x01900000, 0xFFF9, 0x83, 0x00008000, 0xFE700000, 5, 0x87},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.facing);
        install_rom();
        const uint32_t o = object(5);
        poke32(o + 0, row.across);
        poke32(o + 36, row.along);
        poke16(o + 28, row.facing);
        poke8(o + 118, row.heading);
        // Each word holds 0x0100 plus its own offset, so a result taken from the wrong field
        // fails. Offset 44 holds 0x012C and must end as 0xFED4.
        for (uint32_t f : {44u, 46u, 50u, 52u, 106u, 108u, 110u, 112u}) poke16(o + f, 0x0100 + f);
        // These words are neighbours that must stay. Negating offset 46 as a long, for example,
        // would spoil offset 48.
        for (uint32_t f : {40u, 48u, 54u}) poke16(o + f, 0x7000 + f);
        change();
        EXPECT_EQ(peek32(o + 0), row.across_after);
        EXPECT_EQ(peek32(o + 36), row.along_after);
        EXPECT_EQ(peek16(o + 28), row.facing_after);
        EXPECT_EQ(peek8(o + 118), row.heading_after);
        for (uint32_t f : {44u, 46u, 50u, 52u, 106u, 108u, 110u, 112u})
            EXPECT_EQ(peek16(o + f), static_cast<uint16_t>(-(0x0100 + f))) << f;
        for (uint32_t f : {40u, 48u, 54u}) EXPECT_EQ(peek16(o + f), 0x7000 + f) << f;
    }
}

TEST_F(Possession, TheNewSideInPossessionIsMarked) {
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0x02)}) {
        SCOPED_TRACE(int(flags));
        install_rom();
        poke8(ram::kGameState, flags);
        // Marking every odd object beforehand means that each side needs both bits set and bits
        // cleared. Objects 22 and 23 are expected to go with the second team.
        for (int i = 0; i < 24; ++i) poke8(object(i) + 66, (i & 1) ? 0x20 : 0x00);
        change();
        const bool first_has_it = flags & 2;  // toggled by the call
        for (int i = 0; i < 24; ++i) {
            const bool first_team = i < 11;
            EXPECT_EQ((peek8(object(i) + 66) & 0x20) != 0, first_team == first_has_it) << i;
        }
    }
}

// Along becomes -along - 60, held at -496, and across is only negated. So 100 gives -160, 436
// reaches -496 exactly, and 450 would give -510 but is held.
TEST_F(Possession, CameraMovesToTheMirroredPlace) {
    struct Row {
        int16_t along, across;
        int16_t along_after, across_after;
    } rows[] = {
        {100, 40, -160, -40},
        {450, 0, -496, 0},  // -510 is held at the limit
        {436, -8, -496, 8},
        {-400, 1, 340, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.along);
        install_rom();
        poke16(ram::kAlongScroll, static_cast<uint16_t>(row.along));
        poke16(ram::kAcrossScroll, static_cast<uint16_t>(row.across));
        change();
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kAlongScroll)), row.along_after);
        EXPECT_EQ(static_cast<int16_t>(peek16(ram::kAcrossScroll)), row.across_after);
    }
}

TEST_F(Possession, DisplayFlagsComeBackAsTheyWere) {
    for (uint16_t flags : {uint16_t(0x0000), uint16_t(0x1234), uint16_t(0xEF00)}) {
        install_rom();
        poke16(ram::kDisplayFlags, flags);
        // Only the value after the call is compared, so a change made and undone within the
        // routine passes.
        change();
        EXPECT_EQ(peek16(ram::kDisplayFlags), flags);
    }
}

// A second change must undo the first, fractions included. For the camera this holds only while
// the limit is not reached: 450 would go to -496 and come back as 436.
TEST_F(Possession, TwoChangesGiveBackThePositions) {
    poke16(ram::kBallSpot, 120);
    poke16(ram::kFirstDownLine, 200);
    poke32(object(3) + 36, 0x00785555);
    poke16(object(3) + 28, 1);
    poke16(ram::kAlongScroll, 90);
    change();
    change();
    EXPECT_EQ(peek16(ram::kBallSpot), 120);
    EXPECT_EQ(peek16(ram::kFirstDownLine), 200);
    EXPECT_EQ(peek32(object(3) + 36), 0x00785555u);
    EXPECT_EQ(peek16(object(3) + 28), 1);
    EXPECT_EQ(peek16(ram::kAlongScroll), 90);  // -150, then 150 - 60
    EXPECT_EQ(peek8(ram::kGameState) & 0x42, 0);
}

}  // namespace
}  // namespace game_rules
