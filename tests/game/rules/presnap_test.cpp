// The pre-snap hooks: ambient sounds, the timer watch, the set check, the
// snap timer and the snap; the controller hooks; the side scans.
#include <algorithm>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch/floor_capsule.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

constexpr uint32_t kControllerTest = 0x01D04E;
constexpr uint32_t kPlayStart = 0x00F5C6;
constexpr uint32_t kBallInPlay = 0x0208EA;
constexpr uint32_t kMovement = 0x021590;

uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }
// The word at +64 is an offset into the behaviour bytes that start at +74. Both are written
// together so that the selected byte is the one filled: slot 4 puts the behaviour at +78.
void busy(int i, uint8_t behaviour, int16_t slot = 0) {
    poke16(object(i) + 64, static_cast<uint16_t>(slot));
    poke8(object(i) + 74 + slot, behaviour);
}

class PreSnap : public RulesTest {};

// The timer runs only while the set check time is negative. A call that finds 1 just counts down
// to 0; the call that finds 0 reloads the timer and makes the sound. Flag 0x10 silences the sound
// but not the reload.
TEST_F(PreSnap, AmbientSounds) {
    struct Row {
        int16_t set_check;
        int16_t timer;
        uint8_t flags;
        bool reloaded;
        bool sound;
    } rows[] = {
        {-1, 0, 0, true, true},  {-1, 1, 0, false, false}, {-1, 0, 0x10, true, false},
        {0, 0, 0, false, false}, {5, 0, 0, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.set_check << " " << row.timer);
        // The reload and the sound number are random, so two seeds are tried and only the ranges
        // are checked: 60 to 99 for the timer, 15 to 34 for the sound.
        for (uint32_t seed : {1u, 0xABCDEF01u}) {
            install_rom();
            poke16(ram::kSetCheckTime, static_cast<uint16_t>(row.set_check));
            poke16(ram::kAmbientSoundTimer, static_cast<uint16_t>(row.timer));
            poke8(ram::kGameState, row.flags);
            poke32(ram::kRandomSeed, seed);
            GuestCall().run(0x01A098, func_01A098);
            const int16_t timer = static_cast<int16_t>(peek16(ram::kAmbientSoundTimer));
            if (row.reloaded) {
                EXPECT_GE(timer, 60);
                EXPECT_LE(timer, 99);
            } else {
                // With the set check at 0 or above the timer must not move, even when it already
                // stands at 0.
                EXPECT_EQ(timer, row.set_check < 0 ? row.timer - 1 : row.timer);
            }
            ASSERT_EQ(sounds().size(), row.sound ? 1u : 0u);
            if (row.sound) {
                EXPECT_GE(sounds()[0], 15);
                EXPECT_LE(sounds()[0], 34);
            }
        }
    }
}

// Players 0 and 10 are the two ends of the first team, and 11 is the first player beyond it, whose
// running timer is no foul. A game clock of 0 also prevents the foul. The possession bit stays
// clear in every row, so the first team is also the side in possession.
TEST_F(PreSnap, RunningTimerOfAFirstTeamPlayer) {
    struct Row {
        int player;  // -1: none
        uint16_t clock;
        bool foul;
    } rows[] = {{-1, 100, false}, {0, 100, true}, {10, 100, true}, {4, 0, false}, {11, 100, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.player);
        rom_ = tvxq_test::SyntheticRom();
        // The words must be in place before install_rom, which installs the image. The fourth
        // word, 14, counts its own two bytes and the twelve text bytes behind it.
        rom_.put_words(0x01A786, {1, 100, 0, 14, 0x4F46, 0x4653, 0x4944, 0x4520, 0x2020, 0x2020});
        install_rom();
        poke16(ram::kGameClock, row.clock);
        poke8(ram::kGameState, 0x08);
        if (row.player >= 0) poke16(object(row.player) + 62, 7);
        const GuestCallResult r = GuestCall().run(0x01A0D6, func_01A0D6);
        EXPECT_EQ((peek8(ram::kGameState) & 0x08) == 0, row.foul);  // the foul ends the phase
        // 0x01A79A is the first address behind the ten words placed above: 0x01A786 plus 20 bytes.
        EXPECT_FALSE(floor_blacklisted(0x01A79A));
        EXPECT_EQ(sounds().size(), row.foul ? 2u : 0u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The side counts as not set while a busy player of the side in possession is 0 to 15 behind the
// ball and at most 100 to either side. The rows step over each edge by one: 85 against 84, 100
// against 101 along, and -101 across.
TEST_F(PreSnap, SetCheck) {
    struct Row {
        bool ready;
        uint8_t flags, flags60;
        int16_t along, across;  // of the possession side's busy player 3
        bool set;
    } rows[] = {
        {false, 0x00, 0, 100, 0, false},
        {true, 0x00, 0, 100, 0, false},    // right at the ball
        {true, 0x00, 0, 85, 100, false},   // 15 behind, 100 to the side: still near
        {true, 0x00, 0, 84, 0, true},      // 16 behind
        {true, 0x00, 0, 101, 0, true},     // ahead of the ball
        {true, 0x00, 0, 100, -101, true},  // 101 to the side
        {true, 0x00, 0x20, 84, 0, true},
        {true, 0x10, 0, 84, 0, true},   // a kickoff: no snap time, no sound
        {true, 0x02, 0, 100, 0, true},  // the other team's player 3 is not looked at
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.ready << " flags " << int(row.flags) << " "
                                        << row.along << "," << row.across);
        for (uint32_t seed : {7u, 0x55AA55AAu}) {
            install_rom();
            set_ready(row.ready);
            poke16(ram::kPlayClock, 30);
            // 0xFF00 serves as a mark that no snap time was written, and 0x7FFF does the same for
            // the ambient timer. Both lie outside the values the routine is expected to store.
            poke16(ram::kSnapTime, 0xFF00);
            poke16(ram::kBallSpot, 100);
            poke16(ram::kBallSpotAcross, 0);
            poke16(ram::kAmbientSoundTimer, 0x7FFF);
            poke8(ram::kGameState, row.flags);
            poke8(ram::kMenuFlags, row.flags60);
            poke32(ram::kRandomSeed, seed);
            // All 22 players are moved away first and player 3 is placed afterwards. In the other
            // order the loop would overwrite his position and no row could find him near the ball.
            for (int i = 0; i < 22; ++i) poke16(object(i) + 36, 0x4000);  // far away
            poke16(object(3) + 36, static_cast<uint16_t>(row.along));
            poke16(object(3) + 0, static_cast<uint16_t>(row.across));
            busy(3, 9);
            GuestCall().run(0x01A0F6, func_01A0F6);
            const int16_t set_check = static_cast<int16_t>(peek16(ram::kSetCheckTime));
            // A side not yet set gets 29, one less than the play clock of 30. A set side gets
            // 0xFF1D, which is -227 as a signed word and so counts as negative in the ambient
            // sound and snap request tests.
            EXPECT_EQ(set_check, row.set ? static_cast<int16_t>(0xFF1D) : 29);
            const int16_t snap = static_cast<int16_t>(peek16(ram::kSnapTime));
            // The snap time depends on readiness and the kickoff flag, not on whether the side is
            // set: the row with the player right at the ball still gets one. With a play clock of
            // 30 it falls 2 to 7 below the clock, or 2 to 3 below when the 0x20 menu flag is on.
            if (!row.ready || (row.flags & 0x10)) {
                EXPECT_EQ(peek16(ram::kSnapTime), 0xFF00);
            } else {
                EXPECT_LE(snap, 28);
                EXPECT_GE(snap, row.flags60 ? 27 : 23);
            }
            const bool ambient = row.set && !(row.flags & 0x10);
            // Here the first ambient delay is a fixed 60 and the sound is number 14, unlike the
            // random reload checked in AmbientSounds.
            EXPECT_EQ(peek16(ram::kAmbientSoundTimer), ambient ? 60 : 0x7FFF);
            EXPECT_EQ(sounds(), ambient ? std::vector<uint16_t>{14} : std::vector<uint16_t>{});
        }
    }
}

// Starting from 20, the snap time stays when the ball is snapped, drops by two to 18 when the side
// is not ready, and becomes 0xFF14 when a controller plays. With flag 0x10 the snap happens
// although a controller plays.
TEST_F(PreSnap, ComputerSnapTimer) {
    struct Row {
        uint8_t flags;
        bool controller, ready;
        uint16_t snap_after;
        bool snapped;
    } rows[] = {
        {0x00, false, true, 20, true},
        {0x00, false, false, 18, false},
        {0x00, true, true, 0xFF14, false},
        {0x10, true, true, 20, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.flags) << row.controller << row.ready);
        install_rom();
        set_controller_plays(row.controller);
        set_ready(row.ready);
        poke8(ram::kGameState, 0x08 | row.flags);
        poke16(ram::kSnapTime, 20);
        GuestCall().run(0x01A236, func_01A236);
        EXPECT_EQ(peek16(ram::kSnapTime), row.snap_after);
        const auto &calls = stand_in_calls();
        // Calls are counted rather than the whole log compared, because the log also holds the
        // readiness and controller tests and the hand-back of the ball.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kPlayStart), row.snapped ? 1 : 0);
        // With flag 0x10 the controller test must not be called at all; ignoring its answer would
        // not be enough.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kControllerTest), row.flags ? 0 : 1);
    }
}

// The snap clears 0x08 in every row. Bit 0x20 goes too, unless play flag 0x08 or the kickoff flag
// 0x10 is set, so 0x28 ends as 0x00 or 0x20 and 0x38 as 0x30.
TEST_F(PreSnap, TheSnap) {
    struct Row {
        uint8_t flags, flags5e;
        uint8_t flags_after;
        uint32_t receiver;  // -1: no hand-back
    } rows[] = {
        {0x28, 0x00, 0x00, 0},
        {0x2A, 0x00, 0x02, 11},
        {0x28, 0x08, 0x20, 0},
        {0x38, 0x00, 0x30, 0xFFFFFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.flags));
        install_rom();
        poke8(ram::kGameState, row.flags);
        poke8(ram::kPlayFlags, row.flags5e);
        poke16(ram::kBallAlong, 100);
        poke16(ram::kLowerPictureTimer, 5);
        poke16(ram::kUpperPictureTimer, 5);
        // D1 starts with a value that is no player index, so the receiver seen later can only come
        // from the routine, which has to fill the whole long.
        GuestCall().d(1, 0x12345678).run(0x01A25E, func_01A25E);
        EXPECT_EQ(peek8(ram::kGameState), row.flags_after);
        EXPECT_EQ(peek16(ram::kLowerPictureTimer), 0);
        EXPECT_EQ(peek16(ram::kUpperPictureTimer), 0);
        if (row.receiver == 0xFFFFFFFF) {
            EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kPlayStart});
            EXPECT_EQ(peek16(ram::kBallAlong), 100);
        } else {
            // The order counts: the ball is put in play before the play starts, so the first D1
            // noted is the receiver, 0 or 11, the first player of the side in possession. The ball
            // also moves back from 100 to 80.
            EXPECT_EQ(stand_in_calls(), (std::vector<uint32_t>{kBallInPlay, kPlayStart}));
            EXPECT_EQ(stand_in_d1()[0], row.receiver);
            EXPECT_EQ(peek16(ram::kBallAlong), 80);
        }
    }
}

// The search goes up by one, wraps within the player's own team of eleven and skips players held
// by other controllers. From 10, with 0, 1 and 2 held, it ends at 3; from 21, with 11 held, it
// wraps and ends at 12. An entry of 30 matches none of the players 0 to 21.
TEST_F(PreSnap, NextSteeredPlayer) {
    struct Row {
        uint16_t held[4];
        uint16_t controller;
        uint16_t next;
    } rows[] = {
        {{10, 0, 30, 30}, 0, 1}, {{12, 11, 21, 30}, 2, 13}, {{5, 6, 7, 8}, 0, 9},
        {{10, 1, 2, 0}, 0, 3},   {{21, 11, 30, 30}, 0, 12}, {{0, 1, 2, 3}, 3, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "controller " << row.controller);
        install_rom();
        for (int n = 0; n < 4; ++n) poke16(ram::kControlledObjects + 2 * n, row.held[n]);
        const GuestCallResult r = GuestCall().d(4, row.controller).run(0x01A1A2, func_01A1A2);
        EXPECT_EQ(peek16(ram::kControlledObjects + 2 * row.controller), row.next);
        for (int n = 0; n < 4; ++n) {
            if (n == row.controller) continue;
            EXPECT_EQ(peek16(ram::kControlledObjects + 2 * n), row.held[n]);
        }
        // The registers left behind are pinned too: D0 holds the controller's byte offset into the
        // word table, so controller 2 gives 4.
        EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, 0xFFFEu);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 2u * row.controller);
    }
}

// A player with bit 0x04 is kept up to and including the ball spot, 100, and released from 101.
// Without the bit he is released wherever he stands.
TEST_F(PreSnap, ReleaseOfTheSteeredPlayer) {
    struct Row {
        uint8_t held;
        int16_t along;
        bool released;
    } rows[] = {{0x04, 100, false}, {0x04, 99, false}, {0x04, 101, true}, {0x00, 50, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.held) << " " << row.along);
        install_rom();
        poke16(ram::kBallSpot, 100);
        poke16(ram::kControlledObjects + 2, 14);
        const uint32_t p = object(14);
        // Bits 0x21 are set alongside the held bit to show that the release clears 0x04 alone:
        // 0x25 becomes 0x21.
        poke8(p + 66, row.held | 0x21);
        poke16(p + 36, static_cast<uint16_t>(row.along));
        poke16(p + 64, 8);
        poke16(p + 74, 0x0505);
        const GuestCallResult r = GuestCall().d(4, 1).run(0x01A1D6, func_01A1D6);
        // The object's address comes back as a sign-extended word, so the upper half of A3 is
        // 0xFFFF.
        EXPECT_EQ(r.after.cpu.A[3], 0xFFFF0000u | (p & 0xFFFF));
        EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 14u);
        if (row.released) {
            EXPECT_EQ(peek8(p + 66), 0x21);
            EXPECT_EQ(peek16(p + 64), 0);
            // Read as bytes, 0x22 is the new behaviour in slot 0 and 0xFF follows it. The slot
            // offset must go back to 0 as well, or the old offset of 8 would still select another
            // byte.
            EXPECT_EQ(peek16(p + 74), 0x22FF);
            EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kMovement});
        } else {
            EXPECT_EQ(peek8(p + 66), 0x25);
            EXPECT_EQ(peek16(p + 64), 8);
            EXPECT_TRUE(stand_in_calls().empty());
        }
    }
}

// A snap needs readiness in every case, and also either a negative set check time or flag 0x10. A
// refused request must leave the 0x08 phase bit on.
TEST_F(PreSnap, SnapRequest) {
    struct Row {
        uint8_t flags;
        int16_t set_check;
        bool ready, snapped;
    } rows[] = {
        {0x08, 5, true, false}, {0x08, -1, true, true},  {0x08, -1, false, false},
        {0x18, 5, true, true},  {0x18, 5, false, false},
    };
    for (const Row &row : rows) {
        install_rom();
        set_ready(row.ready);
        poke8(ram::kGameState, row.flags);
        poke16(ram::kSetCheckTime, static_cast<uint16_t>(row.set_check));
        GuestCall().run(0x01A218, func_01A218);
        const auto &calls = stand_in_calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kPlayStart), row.snapped ? 1 : 0);
        EXPECT_EQ((peek8(ram::kGameState) & 0x08) == 0, row.snapped);
    }
}

// One routine counts the busy players of the side in possession, the other stops at the first busy
// one of the opposite side. With flag 0x02 and players 0 to 12 busy, the count is 2 (11 and 12)
// and the scan stops at 0.
TEST_F(PreSnap, BusyPlayersOfEitherSide) {
    struct Row {
        uint8_t flags;
        std::vector<int> busy_players;
        uint16_t count;   // of the side in possession
        int first_other;  // first busy player of the other side, -1 none
    } rows[] = {
        {0x00, {}, 0, -1},
        {0x00, {3}, 1, -1},
        {0x00, {3, 7, 10}, 3, -1},
        {0x00, {21}, 0, 21},
        {0x00, {12, 15}, 0, 12},
        {0x02, {3, 12}, 1, 3},
        {0x02, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.flags) << " " << row.busy_players.size());
        install_rom();
        poke8(ram::kGameState, row.flags);
        // Odd players use slot 4 and even ones slot 0, so a scan that reads +74 without adding the
        // slot offset would miss the odd ones.
        for (int i : row.busy_players)
            busy(i, static_cast<uint8_t>(i == 21 ? 0x80 : 5), 4 * (i & 1));
        const GuestCallResult count = GuestCall().d(2, 0xABCD0000).run(0x01A2B6, func_01A2B6);
        EXPECT_EQ(count.after.cpu.D[2], 0xABCD0000u | row.count);
        // A DBcc loop that runs to its end leaves 0xFFFF in the low word of its counter.
        EXPECT_EQ(count.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
        const GuestCallResult scan = GuestCall().run(0x01A2E4, func_01A2E4);
        const uint16_t sr = scan.after.cpu.SR;
        if (row.first_other < 0) {
            // Z set tells the caller that no busy player was found; the counter has then run out
            // as well.
            EXPECT_NE(sr & 0x4, 0);
            EXPECT_EQ(scan.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
        } else {
            EXPECT_EQ(sr & 0x4, 0);
            EXPECT_EQ(scan.after.cpu.A[0], 0xFFFF0000u | (object(row.first_other) & 0xFFFF));
            // The counter starts at 10 for the first player of a side, so it stops at 10 minus his
            // place: player 12 leaves 9 and player 21 leaves 0.
            EXPECT_EQ(scan.after.cpu.D[0] & 0xFFFF,
                      10u - static_cast<uint32_t>(row.first_other % 11));
            EXPECT_EQ((sr & 0x8) != 0, row.first_other == 21);  // N from a behaviour of $80
        }
        EXPECT_EQ(sr & 0x3, 0);
    }
}

// Three records get 0xFF in the byte at +8. A0 stops at kPositionedRecords, where that byte must
// read 0x00, so a loop running one record too far fails.
TEST_F(PreSnap, MarkerRecords) {
    const GuestCallResult r = GuestCall().run(0x01A806, func_01A806);
    EXPECT_EQ(peek8(ram::kTimedPicture + 8), 0xFF);
    EXPECT_EQ(peek8(ram::kGaugeBody + 8), 0xFF);
    EXPECT_EQ(peek8(ram::kGaugePointer + 8), 0xFF);
    EXPECT_EQ(peek8(ram::kPositionedRecords + 8), 0x00);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.A[0], (0xFF000000u | ram::kPositionedRecords));
}

}  // namespace
}  // namespace game_rules
