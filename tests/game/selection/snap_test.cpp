// The snap readiness test: ball, players still running behaviours, fixed
// entries, pads and the three layouts that reset the meter words.
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// Where the first entry's data lies; its first word is the layout number that each row supplies.
constexpr uint32_t kData = 0x050000;

// The routine answers in the Z flag: clear for kNotYet, set for the other two. kYesReset also
// expects both gauge words at 0 and bit 2 of the menu flags set.
enum Answer { kNotYet, kYes, kYesReset };

// One situation and its answer. The expected calls are compared in order, so they also show at
// which question the routine stopped.
struct Row {
    const char *name;
    uint16_t ball;
    uint16_t other_busy;
    bool fixed, own_busy, pad_first, pad_second;
    uint16_t layout;
    Answer answer;
    std::vector<uint32_t> calls;
};

class Snap : public SelectTest {
protected:
    void check(const Row &row) {
        SCOPED_TRACE(row.name);
        // The layout has to be in the cartridge before install_rom, while the answers below have
        // to follow it, because it resets them.
        rom_.put16(kData, row.layout);
        install_rom();
        Neighbours &n = neighbours();
        n.other_busy = row.other_busy;
        n.own_busy = row.own_busy;
        n.pad_on_first = row.pad_first;
        n.pad_on_second = row.pad_second;
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xD0D0D0D0)
                                      .a(0, 0xA0A0A0A0)
                                      .ram16(ram::kBallState, row.ball)
                                      .ram8(ram::kGameState, row.fixed ? 0x10 : 0x00)
                                      .ram8(ram::kMenuFlags, 0x41)
                                      .ram16(ram::kGaugeLevel, 0x1234)
                                      .ram16(ram::kGaugeOffset, 0x5678)
                                      .ram32(ram::kFirstEntryData, kData)
                                      .run(0x00F9DE, func_00F9DE);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(stand_in_calls(), row.calls);
        const bool z = r.after.cpu.SR & 0x4;
        EXPECT_EQ(z, row.answer != kNotYet);
        const bool reset = row.answer == kYesReset;
        EXPECT_EQ(peek16(ram::kGaugeLevel), reset ? 0 : 0x1234);
        EXPECT_EQ(peek16(ram::kGaugeOffset), reset ? 0 : 0x5678);
        // 0x41 with bit 2 added is 0x45; the bits that were set before must survive.
        EXPECT_EQ(peek8(ram::kMenuFlags), reset ? 0x45 : 0x41);
        // Without fixed entries, a pad on the first side makes the routine look up the layout,
        // which leaves the data address in A0 even when the layout does not match. With fixed
        // entries no layout is read, so A0 stays as it was.
        const bool pad_path = !row.fixed && row.pad_first && row.answer != kNotYet;
        // Only the low word of D0 changes, from 0xD0D0D0D0 to 0xD0D00000. It ends at 0 after a
        // reset and also after a layout lookup without one, as with $D1C8.
        EXPECT_EQ(r.after.cpu.D[0], reset || pad_path ? 0xD0D00000u : 0xD0D0D0D0u);
        EXPECT_EQ(r.after.cpu.A[0], pad_path ? kData : 0xA0A0A0A0u);
    }
};

constexpr uint32_t kBusy = 0x01A2B6, kOwn = 0x01A2E4, kPad1 = 0x01D04E, kPad2 = 0x01D080;

TEST_F(Snap, Answers) {
    // A ball state other than 0xFFFF ends the test before any call. One busy player is still
    // accepted and two are not; the count is signed, so 0xFFFF is -1 and passes. Fixed entries ask
    // about the own side and then the second pad, the others only about the first pad. The last
    // pad row uses layout 0x1234, which is none of the three, and still expects the reset, since
    // the layout plays no part with fixed entries.
    const Row rows[] = {
        {"ball not ready", 0xFFFE, 0, false, false, false, false, 0, kNotYet, {}},
        {"ball moving", 0x0000, 0, false, false, false, false, 0, kNotYet, {}},
        {"two players busy", 0xFFFF, 2, false, false, false, false, 0, kNotYet, {kBusy}},
        {"many players busy", 0xFFFF, 0x7FFF, false, false, false, false, 0, kNotYet, {kBusy}},
        {"computer, one busy", 0xFFFF, 1, false, false, false, false, 0xD1C6, kYes, {kBusy, kPad1}},
        {"computer, none busy",
         0xFFFF,
         0,
         false,
         false,
         false,
         false,
         0xD220,
         kYes,
         {kBusy, kPad1}},
        {"negative count goes on",
         0xFFFF,
         0xFFFF,
         false,
         false,
         false,
         false,
         0,
         kYes,
         {kBusy, kPad1}},
        {"pad, layout $D220",
         0xFFFF,
         0,
         false,
         false,
         true,
         false,
         0xD220,
         kYesReset,
         {kBusy, kPad1}},
        {"pad, layout $D1C6",
         0xFFFF,
         1,
         false,
         false,
         true,
         false,
         0xD1C6,
         kYesReset,
         {kBusy, kPad1}},
        {"pad, layout $D27A",
         0xFFFF,
         0,
         false,
         false,
         true,
         false,
         0xD27A,
         kYesReset,
         {kBusy, kPad1}},
        {"pad, layout $D1C8", 0xFFFF, 0, false, false, true, false, 0xD1C8, kYes, {kBusy, kPad1}},
        {"pad, other side only",
         0xFFFF,
         0,
         false,
         false,
         false,
         true,
         0xD1C6,
         kYes,
         {kBusy, kPad1}},
        {"fixed, own side busy", 0xFFFF, 0, true, true, false, true, 0, kNotYet, {kBusy, kOwn}},
        {"fixed, computer on the other side",
         0xFFFF,
         0,
         true,
         false,
         true,
         false,
         0xD220,
         kYes,
         {kBusy, kOwn, kPad2}},
        {"fixed, pad on the other side",
         0xFFFF,
         1,
         true,
         false,
         false,
         true,
         0x1234,
         kYesReset,
         {kBusy, kOwn, kPad2}},
        {"fixed, two busy", 0xFFFF, 2, true, false, false, true, 0, kNotYet, {kBusy}},
    };
    // Every row reinstalls the cartridge through check, so neither answers nor logged calls carry
    // over to the next one.
    for (const Row &row : rows) check(row);
}

}  // namespace
}  // namespace game_select
