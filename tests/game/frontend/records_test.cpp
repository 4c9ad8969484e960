// The set-up defaults and the team records of a game: the eight defaults in
// ROM order, and both records from the two team numbers, the team table,
// the battery values and the controller sides.
#include <gtest/gtest.h>

#include <cstring>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/machine.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Gives the record tests two teams that differ in their flag byte, and battery contents that
// reveal the offset each byte was read from.
class Records : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Teams 3 and 9; team 9's flag byte has bit 7 set, team 3's not.
        team(3, 0x180000, 0x7F);
        // $7F and $80 are complements, so a routine testing a bit other than 7 would give the two
        // teams the wrong results.
        team(9, 0x180100, 0x80);
        // The base SetUp installed the image before the team data was in it. The battery is filled
        // after this call because install() resets the guest.
        install();
        GbusState &bus = g_machine.bus;
        std::memset(bus.sram, 0, sizeof bus.sram);
        bus.sram_present = 1;
        bus.sram_enabled = 1;
        bus.sram_start = 0x200000;
        bus.sram_end = 0x203FFF;
        bus.sram_size = 0x4000;
        // Every battery byte of the team area is its offset's low byte.
        for (uint32_t a = 0x480; a < 0x600; ++a) bus.sram[a] = static_cast<uint8_t>(a);
    }
    // Team t's data at data: the flag byte at data + 0x40, reached by the
    // signed offset at +4.
    void team(uint16_t t, uint32_t data, uint8_t flag) {
        // Team 3's pointer is at $0024E4 and team 9's at $0024FC; the offset $40 counts from the
        // start of the team's data.
        rom_.put32(0x0024D8 + 4u * t, data).put16(data + 4, 0x40).put8(data + 0x40, flag);
    }
    static GuestCall teams(uint16_t first, uint16_t second) {
        return GuestCall()
            .ram16(ram::kSetupSettings + 2, first)
            .ram16(ram::kSetupSettings + 4, second);
    }
};

TEST_F(Records, DefaultsAreTheEightWordsBehindTheCopier) {
    // Eight different values, $1100 to $1107, so a skipped or swapped word shows up.
    for (int i = 0; i < 8; ++i) rom_.put16(0x023562 + 2 * i, static_cast<uint16_t>(0x1100 + i));
    install();
    GuestCallResult r = GuestCall().d(0, 0x12340000).run(0x023546, func_023546);
    ASSERT_TRUE(r.returned_to_slot());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rd16(r.after.ram, ram::kSetupSettings + 2 * i), 0x1100 + i) << i;
    EXPECT_EQ(rd8(r.after.ram, ram::kPlayerGameFlag), 0xFF) << "a player's game";
    EXPECT_EQ(rd8(r.after.ram, ram::kPlayerGameFlag + 1), 0x00) << "a byte store";
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, 0xFFE8D8u);
    // One past the last word read: $023562 + 16.
    EXPECT_EQ(r.after.cpu.A[1], 0x023572u);
    // The low word has counted down past 0 to -1, as a DBRA loop leaves it.
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
}

TEST_F(Records, BothRecordsFromTheTwoNumbers) {
    GuestCallResult r = teams(3, 9).run(0x023484, func_023484);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamRecordSide1 + 86), 3);
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamRecordSide2 + 86), 9);
    EXPECT_EQ(rd32(r.after.ram, ram::kTeamRecordSide1 + 88), 0x180000u);
    EXPECT_EQ(rd32(r.after.ram, ram::kTeamRecordSide2 + 88), 0x180100u);
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamRecordSide1 + 92), 0xB07E);
    EXPECT_EQ(rd16(r.after.ram, ram::kTeamRecordSide2 + 92), 0xB5FE);
    // The odd bytes $200483 + 12 t, + 2, ..., + 10; never the even ones.
    for (int i = 0; i < 6; ++i) {
        // Team 3 starts at $483 + 36 = $4A7, so its six bytes are $A7, $A9, $AB, $AD, $AF and $B1;
        // team 9 starts at $4EF. An even offset would give an even value and fail.
        EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide1 + 76 + i), (0x483 + 12 * 3 + 2 * i) & 0xFF)
            << i;
        EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide2 + 76 + i), (0x483 + 12 * 9 + 2 * i) & 0xFF)
            << i;
    }
    EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide1 + 102), 0x0C) << "bits 2 and 3, no flag";
    EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide2 + 102), 0x2C) << "bits 2, 3 and 5";
    EXPECT_EQ(r.after.cpu.A[2] & 0xFFFFFF, ram::kTeamRecordSide2);
    // Four times the second team's number, its offset in the table of long pointers; like A2, it
    // shows that side 2 is handled last.
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 9u * 4);
}

// One controller_sides word for each of four controllers, 0 for neither side, and whether bit 4 is
// expected in each side's record.
struct SidesCase {
    const char *name;
    uint16_t sides[4];
    bool first, second;
};

class RecordSides : public Records, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(RecordSides, BitFourMarksASideAControllerPlaysFor) {
    const SidesCase &c = GetParam();
    // The same team on both sides, so a difference in bit 4 can come only from the controller
    // words.
    GuestCall call = teams(3, 3);
    for (int i = 0; i < 4; ++i) call.ram16(ram::kControllerSides + 2 * i, c.sides[i]);
    GuestCallResult r = call.run(0x023484, func_023484);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ((rd8(r.after.ram, ram::kTeamRecordSide1 + 102) & 0x10) != 0, c.first);
    EXPECT_EQ((rd8(r.after.ram, ram::kTeamRecordSide2 + 102) & 0x10) != 0, c.second);
}

// The last case sets only the fourth word, which a scan that stops early would miss.
INSTANTIATE_TEST_SUITE_P(Cases, RecordSides,
                         ::testing::Values(SidesCase{"nobody", {0, 0, 0, 0}, false, false},
                                           SidesCase{"both", {0, 1, 0, 2}, true, true},
                                           SidesCase{"all_first", {1, 1, 1, 1}, true, false},
                                           SidesCase{"last_second", {0, 0, 0, 2}, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The starting bytes must survive the OR: $C3 with team 3's $0C gives $CF, and $10 with team 9's
// $2C gives $3C.
TEST_F(Records, FlagBitsAreOnlySetNeverCleared) {
    GuestCallResult r = teams(3, 9)
                            .ram8(ram::kTeamRecordSide1 + 102, 0xC3)
                            .ram8(ram::kTeamRecordSide2 + 102, 0x10)
                            .run(0x023484, func_023484);
    EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide1 + 102), 0xCF) << "bit 5 of team 3 stays clear";
    EXPECT_EQ(rd8(r.after.ram, ram::kTeamRecordSide2 + 102), 0x3C) << "an earlier bit 4 stays";
}

}  // namespace
}  // namespace frontend_test
