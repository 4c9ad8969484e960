// The pads before the snap: switch of player, the move of one player, start
// requests, late-change windows and the early start of the other side's
// behaviour lists.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/selection/select_fixture.h"

namespace game_select {
namespace {

// base() stores both addresses as the entry data of the two sides. The whole entry table points to
// kData1 as well, so a changed selection still leads to data that exists.
constexpr uint32_t kData1 = 0x050000;
constexpr uint32_t kData2 = 0x060000;

constexpr uint32_t kSwitch = 0x01A1A2, kStart = 0x01A218, kAnimate = 0x01D92E, kMove = 0x01A1D6,
                   kTeamIn = 0x01B562, kTeamOut = 0x01B576, kSound = 0x01C128, kLists = 0x01B674;

// Bits of the pressed word in D1. Where several are down, the rows also fix which one wins.
constexpr uint16_t kBit2 = 0x04, kBit3 = 0x08, kBit4 = 0x10, kBit5 = 0x20, kBit6 = 0x40;

uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

// Fixture for the four pad routines. SetUp() builds the ROM tables they read and base() prepares
// RAM and registers for one call. A row's own values are written after base(), so the later write
// to an address has to win.
class Pads : public SelectTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        rom_.put16(kData1, 0xD1C6);
        // Every entry names the same data; its per-player lists are empty.
        for (uint32_t e = 0; e < 238; ++e) rom_.put32(0x006742 + 4 * e, kData1);
        for (uint32_t k = 0; k < 11; ++k) rom_.put8(kData1 + 2 + k, 0x80);
        // Replacement entries of the side in possession in fixed plays, as words; index 2 gives
        // 203. They differ from the team record's numbers, so the result tells which table was
        // read.
        rom_.put_words(0x00FD50, {201, 202, 203});
        // The other side's fixed entries are bytes: index 2 is at $00FF12 and gives 213.
        rom_.put_bytes(0x00FF10, {211, 212, 213});
        // Records {layout word, object} searched from $00FE4A to $00FE7E.
        rom_.put_words(0x00FE4A, {0xD000, 1, 0xD1C6, 4, 0xD1C6, 6});
        // Records are 4 bytes long. The one at $00FE7E must still be found and gives object 7; the
        // one at $00FE82 lies past the end and must be missed, though it is well formed.
        rom_.put_words(0x00FE7E, {0xD27A, 7, 0xD220, 8});  // the last record, then past it
        install_rom();
    }
    // Bit 3 of the state puts the call before the snap; rows add bit 4 for fixed plays and bit 1
    // for possession. Selections 7 and 8 serve as "unchanged", and the check time $FFFF is
    // negative, meaning no check is running.
    GuestCall base(uint8_t state, int controlled, uint16_t pressed) {
        GuestCall call;
        call.ram8(ram::kGameState, static_cast<uint8_t>(0x08 | state))
            .ram16(ram::kControlledObjects + 2, static_cast<uint16_t>(controlled))
            .ram32(ram::kFirstEntryData, kData1)
            .ram32(ram::kSecondEntryData, kData2)
            .ram16(ram::kFirstSelection, 7)
            .ram16(ram::kSecondSelection, 8)
            .ram8(ram::kMenuFlags, 0x04)
            .ram16(ram::kLayoutSource, 1)
            .ram16(ram::kBallSpotAcross, 16)
            .ram16(ram::kBallSpot, 100)
            .ram16(ram::kSetCheckTime, 0xFFFF);
        // Distinct bytes show which one was taken. The side in possession uses the first three, so
        // index 1 gives 101; the other side uses the last three, so index 1 gives 120 + 3 + 1 =
        // 124.
        for (int k = 0; k < 6; ++k) {
            call.ram8(ram::kTeamRecordSide1 + 76 + k, static_cast<uint8_t>(100 + k));
            call.ram8(ram::kTeamRecordSide2 + 76 + k, static_cast<uint8_t>(120 + k));
        }
        return call.d(4, 1).d(1, pressed).a(3, 0x00A3A3A3);
    }
};

// A pad of the side in possession.
TEST_F(Pads, SideInPossession) {
    // An open window is handled before a start request: bits 4, 6 and 5 then choose index 1, 0 and
    // 2, and bit 5 yields to the other two. With no window open, bit 5 comes first and asks for
    // the start.
    struct Row {
        const char *name;
        uint8_t state;  // bit 4: fixed entries
        int controlled;
        uint16_t pressed;
        // Outside fixed plays a window opens when check is negative and bit 3 of the play flags is
        // clear; otherwise bit 4 gets its turn and plays the sound. A fixed play opens one even
        // with check at 0.
        uint16_t window, check;
        uint8_t play_flags;
        std::vector<uint32_t> calls;
        uint16_t window_after, first_after, sound_timer;
    } rows[] = {
        {"other object, switch and start", 0, 3, kBit4 | kBit5, 0, 0xFFFF, 0, {kSwitch}, 0, 7, 0},
        {"other object, start only", 0, 3, kBit5, 0, 0xFFFF, 0, {}, 0, 7, 0},
        {"start request first", 0, 0, kBit5 | kBit6 | kBit4, 0, 0xFFFF, 0, {kStart}, 0, 7, 0},
        {"fixed: no start request", 0x10, 11, kBit5, 0, 0xFFFF, 0, {}, 0, 7, 0},
        {"window runs out", 0, 0, 0, 1, 0xFFFF, 0, {}, 0, 7, 0},
        {"window, nothing pressed", 0, 11, kBit2, 9, 0xFFFF, 0, {}, 8, 7, 0},
        {"window, index 1", 0, 0, kBit4 | kBit5, 9, 0xFFFF, 0, {kTeamIn}, 0, 101, 0},
        {"window, index 0", 0, 0, kBit6 | kBit5, 9, 0xFFFF, 0, {kTeamIn}, 0, 100, 0},
        {"window, index 2", 0, 0, kBit5, 9, 0xFFFF, 0, {kTeamIn}, 0, 102, 0},
        {"fixed window, index 0", 0x10, 0, kBit6, 9, 0xFFFF, 0, {}, 0, 201, 0},
        {"fixed window, index 2", 0x10, 0, kBit5, 9, 0, 0, {}, 0, 203, 0},
        {"open", 0, 0, kBit6, 0, 0xFFFF, 0, {kAnimate}, 256, 7, 2},
        {"open, fixed", 0x10, 0, kBit6 | kBit4, 0, 0, 0, {}, 256, 7, 0},
        {"no window while checking", 0, 0, kBit6 | kBit4, 0, 0, 0, {kSound}, 0, 7, 60},
        {"no window by the flag", 0, 0, kBit6 | kBit4, 0, 0xFFFF, 0x08, {kSound}, 0, 7, 60},
        {"sound, fixed: none", 0x10, 0, kBit4, 0, 0xFFFF, 0, {}, 0, 7, 0},
        {"nothing", 0, 0, 0, 0, 0xFFFF, 0, {}, 0, 7, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Installed again for each row, because the recorded calls and sounds are compared whole
        // and must start empty.
        install_rom();
        const GuestCallResult r = base(row.state, row.controlled, row.pressed)
                                      .ram16(ram::kSelectionCountdownA, row.window)
                                      .ram16(ram::kSetCheckTime, row.check)
                                      .ram8(ram::kPlayFlags, row.play_flags)
                                      .run(0x00FCDE, func_00FCDE);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.A[3], 0x00A3A3A3u);
        EXPECT_EQ(stand_in_calls(), row.calls);
        EXPECT_EQ(peek16(ram::kSelectionCountdownA), row.window_after);
        EXPECT_EQ(peek16(ram::kFirstSelection), row.first_after);
        EXPECT_EQ(peek16(ram::kAmbientSoundTimer), row.sound_timer);
        const bool changed = row.first_after != 7;
        // A late change outside fixed plays clears the menu's reset bit.
        EXPECT_EQ(peek8(ram::kMenuFlags), changed && !(row.state & 0x10) ? 0x00 : 0x04);
        if (changed) {
            EXPECT_EQ(peek8(object(0) + 78), 3);  // laid out again
        }
        if (row.sound_timer == 60) {
            EXPECT_EQ(sounds(), std::vector<uint16_t>{15});
        }
        // The row that opens a window through kAnimate also sets two fields of the controlled
        // object.
        if (row.sound_timer == 2) {
            EXPECT_EQ(peek16(object(row.controlled) + 28), 0u);
            EXPECT_EQ(peek8(object(row.controlled) + 24), 0xFF);
        }
    }
}

// The layout word of the first side's entry data is looked up in the table, and the object named
// there moves. The first match counts, so D1C6 moves object 4 and not 6. State bit 1 selects the
// second team: 4 + 11 = 15. Bit 2 wins over bit 3.
TEST_F(Pads, OnePlayerMovesBeforeTheStart) {
    struct Row {
        uint16_t layout;
        uint8_t state;
        uint16_t pressed;
        int object;    // -1: nothing moves
        int16_t step;  // across the field, in units of 8
    } rows[] = {
        {0xD1C6, 0, kBit2, 4, -13},         {0xD1C6, 0, kBit3, 4, 13},
        {0xD1C6, 0, kBit2 | kBit3, 4, -13}, {0xD1C6, 0x02, kBit3, 15, 13},
        {0xD1C6, 0, kBit4, -1, 0},          {0xD000, 0, kBit3, 1, 13},
        {0xD27A, 0, kBit2, 7, -13},         {0xD220, 0, kBit2, -1, 0},
        {0x1234, 0, kBit2, -1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.layout << " " << row.pressed);
        // The search key lies in ROM, so it must be changed before install_rom().
        rom_.put16(kData1, row.layout);
        install_rom();
        GuestCall call = base(row.state, 0, row.pressed).a(0, 0x00A0A0A0);
        // Marks all 22 objects, so that a write to the wrong one shows.
        for (int i = 0; i < 22; ++i)
            call.ram16(object(i) + 64, 8).ram32(object(i) + 74, 0xEEEEEEEE);
        const GuestCallResult r = call.run(0x00FDFE, func_00FDFE);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.A[0], 0x00A0A0A0u);
        EXPECT_EQ(r.after.cpu.D[1], row.pressed);
        for (int i = 0; i < 22; ++i) {
            if (i != row.object) {
                EXPECT_EQ(peek32(object(i) + 74), 0xEEEEEEEEu) << i;
                continue;
            }
            // The ball's spot across is 16: bit 3 gives 16 + 104 = 120, bit 2 gives 16 - 104 =
            // -88.
            const int16_t x = static_cast<int16_t>(16 + 8 * row.step), y = 70;
            // x is split: its low byte goes to +75 and the next four bits sit above y in the word
            // at +76. For -88, x << 4 is $FA80, so +75 holds $A8 and w is $F046; for 120, w is
            // $0046.
            const uint16_t w = static_cast<uint16_t>(((x << 4) & 0xF000) | (y & 0x0FFF));
            EXPECT_EQ(peek16(object(i) + 64), 0u);
            EXPECT_EQ(peek8(object(i) + 66), 0x02);
            EXPECT_EQ(peek8(object(i) + 74), 1);
            EXPECT_EQ(peek8(object(i) + 75), static_cast<uint8_t>(x));
            EXPECT_EQ(peek16(object(i) + 76), w);
            EXPECT_EQ(peek32(object(i) + 78), 0x03010000u);
        }
    }
}

// A pad of the side not in possession.
TEST_F(Pads, OtherSide) {
    struct Row {
        const char *name;
        // With source 0 the routine leaves before the window counts, so 9 stays 9.
        uint8_t state;
        // held is compared as signed: 3 and $FFFF lie below 8 and turn bit 6 into a move, while 8
        // lets it open a window of 240 frames. In a fixed play 3 does not prevent the window.
        uint16_t source, held, pressed, window;
        int16_t spot;
        int controlled;
        std::vector<uint32_t> calls;
        // A fixed change puts 40 on the play clock and skips kTeamOut.
        uint16_t window_after, second_after, clock_after;
    } rows[] = {
        {"no layout yet", 0, 0, 0, kBit6 | kBit5, 9, 100, 0, {}, 9, 8, 0},
        {"window, index 1", 0, 1, 8, kBit4, 9, 100, 0, {kTeamOut}, 0, 124, 0},
        {"window, nothing", 0, 1, 8, 0, 9, 100, 0, {}, 8, 8, 0},
        {"fixed window, index 2", 0x10, 1, 8, kBit5, 9, 100, 0, {}, 0, 213, 40},
        {"early lists", 0, 1, 8, kBit5 | kBit6, 0, 100, 0, {kLists}, 0, 8, 0},
        {"held direction", 0, 1, 3, kBit6, 0, 100, 0, {kMove}, 0, 8, 0},
        {"negative held", 0, 1, 0xFFFF, kBit6, 0, 100, 0, {kMove}, 0, 8, 0},
        {"open", 0, 1, 8, kBit6 | kBit4, 0, 100, 0, {}, 240, 8, 0},
        {"fixed start", 0x10, 1, 3, kBit5 | kBit6, 0, 100, 0, {kStart}, 0, 8, 0},
        {"fixed open, 231", 0x10, 1, 3, kBit6, 0, 231, 0, {}, 240, 8, 0},
        {"fixed open, 232", 0x10, 1, 3, kBit6, 0, 232, 0, {}, 0, 8, 0},
        {"switch", 0, 1, 8, kBit4, 0, 100, 5, {kSwitch}, 0, 8, 0},
        {"fixed switch", 0x10, 1, 8, kBit4, 0, 100, 5, {kSwitch}, 0, 8, 0},
        {"fixed switch on 11", 0x10, 1, 8, kBit4, 0, 100, 11, {}, 0, 8, 0},
        {"nothing", 0, 1, 8, kBit2, 0, 100, 0, {}, 0, 8, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        install_rom();
        const GuestCallResult r = base(row.state, row.controlled, row.pressed)
                                      .ram16(ram::kLayoutSource, row.source)
                                      .ram16(ram::kSelectionCountdownB, row.window)
                                      .ram16(ram::kBallSpot, static_cast<uint16_t>(row.spot))
                                      .d(0, row.held)
                                      .run(0x00FEB8, func_00FEB8);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(stand_in_calls(), row.calls);
        EXPECT_EQ(peek16(ram::kSelectionCountdownB), row.window_after);
        EXPECT_EQ(peek16(ram::kSecondSelection), row.second_after);
        EXPECT_EQ(peek16(ram::kPlayClock), row.clock_after);
        if (row.second_after != 8) {
            EXPECT_EQ(peek16(ram::kLayoutSource), 1u);
        }
    }
}

// The lists start only while the check time is negative and bit 6 of the menu flags is clear. The
// routine sets that bit itself, so a second call does nothing until it is cleared.
TEST_F(Pads, EarlyListsOncePerPhase) {
    struct Row {
        uint8_t state;
        uint16_t check;
        uint8_t menu;
        bool lists;
        uint32_t first_object;
    } rows[] = {{0x00, 0xFFFF, 0x00, true, ram::kSecondTeamObjects},
                {0x02, 0x8000, 0x00, true, ram::kFieldObjects},
                {0x00, 0x0000, 0x00, false, 0},
                {0x00, 0xFFFF, 0x40, false, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.state) << " " << row.check);
        install_rom();
        const GuestCallResult r = base(row.state, 0, 0)
                                      .ram16(ram::kSetCheckTime, row.check)
                                      .ram8(ram::kMenuFlags, row.menu)
                                      .d(4, 0x12345678)
                                      .d(5, 0x9ABCDEF0)
                                      .run(0x00F79E, func_00F79E);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.A[3], 0x00A3A3A3u);
        if (row.lists) {
            // The lists begin 2 bytes into the entry data, behind the layout word.
            const std::vector<ListCall> lists = {{kData2 + 2, row.first_object, 0, 0}};
            EXPECT_EQ(list_calls(), lists);
            EXPECT_EQ(peek8(ram::kMenuFlags), 0x40);
            EXPECT_EQ(r.after.cpu.D[4], 0u);
        } else {
            EXPECT_TRUE(list_calls().empty());
            EXPECT_EQ(r.after.cpu.D[4], 0x12345678u);
        }
    }
}

}  // namespace
}  // namespace game_select
