// The set-ups around a match: the restart sequence, the game and kick-off
// set-ups, the pad check while no controller plays, the pause screen's entry
// mask, the backdrop's palette lines and the pause frame step. Runs that
// would go on into screens of other parts stop at a stand-in that ends the
// run.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine_links.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

// Carries the guest address at which a run was cut short. stop_here throws it, it unwinds through
// the native routine under test, and run_until_stop catches it and hands the address back for the
// test to compare.
struct Stopped {
    uint32_t at;
};
// The address is noted before the throw, so a stopped run still lists its last call: by_address()
// in the restart test ends with 0x014B46, the very address that stopped it. There is no
// recomp_rts, so the guest stack stays as it was at the call.
template <uint32_t A>
void stop_here() {
    stand_ins().note(A);
    throw Stopped{A};
}
// Notes the call and returns to the guest caller, so the routine under test carries on. Registers
// and memory are left alone, so a caller sees no result from it.
template <uint32_t A>
void seen_here() {
    stand_ins().note(A);
    recomp_rts();
}
// Answers with a team record in A0 and leaves no note, so these look-ups do not show up in
// by_address().
void team_a() {
    g_cpu.A[0] = ram::kTeamRecordSide1;
    recomp_rts();
}
void team_b() {
    g_cpu.A[0] = ram::kTeamRecordSide2;
    recomp_rts();
}
// Overwrites the ball state on purpose. The kick-off test seeds 0x0042 and expects it back in its
// 0x02 cases, which holds only if the routine saves the word before this call and restores it
// afterwards.
void ball_state_clobber() {
    stand_ins().note(0x010BE8);
    m68k_write16(ram::kBallState, 0x1234);
    recomp_rts();
}
// Kept at file scope because the routines in the address table are plain functions without access
// to the fixture. SetUp turns it back on, so a test that wants no recording has to clear it after
// SetUp.
bool s_recording;
void recording_query() {  // Z set: no recording
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), s_recording ? 0 : kSrZ);
    recomp_rts();
}

std::vector<uint8_t> s_psg;
// Keeps the values sent to port 4 and drops pushes to other ports, so the sizes and positions
// checked in s_psg count port 4 writes alone.
void psg_recorder(uint32_t, uint8_t port, uint8_t value) {
    if (port == 4) s_psg.push_back(value);
}

class FlowSetupTest : public FlowTest {
protected:
    // Tests with a case table call this again for each case, so it must bring back everything a
    // case may change: the recorded bytes, the recording flag and the table entries. Entries take
    // effect for a run through install(), which therefore comes last.
    void SetUp() override {
        FlowTest::SetUp();
        s_psg.clear();
        s_recording = true;
        g_machine_links.audio_event_push = psg_recorder;
        table.add(0x01B562, team_a).add(0x01B576, team_b).add(0x010BE8, ball_state_clobber);
        for (auto a : {0x0216B6u}) table.remove(a);
        table.add(0x0216B6, seen_here<0x0216B6>).add(0x02426C, seen_here<0x02426C>);
        table.add(0x01390A, seen_here<0x01390A>).add(0x0176F6, seen_here<0x0176F6>);
        table.add(0x00F7D8, seen_here<0x00F7D8>).add(0x0175DC, stop_here<0x0175DC>);
        table.add(0x023484, seen_here<0x023484>).add(0x010A82, seen_here<0x010A82>);
        table.add(0x01975A, stop_here<0x01975A>).add(0x014B46, stop_here<0x014B46>);
        table.add(0x01760C, recording_query).add(0x01BF9A, seen_here<0x01BF9A>);
        table.add(0x00F0CA, seen_here<0x00F0CA>).add(0x01715A, stop_here<0x01715A>);
        table.add(0x02225A, seen_here<0x02225A>).add(0x01B4B8, stop_here<0x01B4B8>);
        table.add(0x023570, seen_here<0x023570>).add(0x021784, seen_here<0x021784>);
        table.add(0x014A42, seen_here<0x014A42>).add(0x021750, seen_here<0x021750>);
        install();
    }
    // Runs until a stand-in stops the run; the stop address, or 0 on a return.
    uint32_t run_until_stop(const GuestCall &c, uint32_t address, RecompRoutine unit) {
        try {
            call(c, address, unit);
        } catch (const Stopped &s) {
            // The throw skips the normal way out of call(), so the frame pointer would still name
            // a frame that has been unwound. It is cleared here so that the next run in the same
            // test does not start from it.
            g_recomp_native_frame = nullptr;
            return s.at;
        }
        return 0;
    }
};

TEST_F(FlowSetupTest, RestartSequenceClearsTheGameRamUnderAFreshStack) {
    // The fill goes one word past the cleared range. With the last cleared word at $FFE8C0, the
    // word at $FFE8C2 must keep 0xA5A5, which catches a clear loop that runs one step too far.
    for (uint32_t a = ram::kClearedFieldsStart; a < ram::kRestartClearEnd + 2; a += 2)
        w16(a, 0xA5A5);
    // The run starts with A7 at 0xFFF000, far from the 0xFFFDBC expected at the end, so the last
    // check fails if the sequence keeps using the caller's stack.
    EXPECT_EQ(run_until_stop(GuestCall().a(7, 0xFFF000), 0x019F9E, func_019F9E), 0x014B46u);
    const std::vector<uint32_t> calls = {0x0216B6, 0x02426C, 0x014B46};
    EXPECT_EQ(by_address(), calls);
    EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{80});
    EXPECT_EQ(r16(ram::kClearedFieldsStart), 0);
    EXPECT_EQ(r16(ram::kRestartClearEnd - 2), 0);
    EXPECT_EQ(r16(ram::kRestartClearEnd), 0xA5A5) << "the last word cleared is $FFE8C0";
    EXPECT_EQ(g_cpu.A[7] & 0xFFFFFF, 0xFFFDBCu) << "the set-up menu's call from a fresh stack";
}

TEST_F(FlowSetupTest, GameSetUpCopiesTheRoundScoresOfASeasonGame) {
    struct Case {
        uint16_t mode, round;
        bool copied;
    };
    // Only a season game in a low enough round copies: 18 is accepted and 22 is not. Round 0xFFFF
    // is -1 when read as signed, so a signed upper bound alone would let it through; this case
    // guards against that.
    for (const Case &c :
         {Case{0, 18, false}, Case{1, 18, true}, Case{1, 22, false}, Case{1, 0xFFFF, false}}) {
        SetUp();
        // The saved scores occupy every second byte, from 0x3FB to 0x431 for 28 entries, while the
        // destination is packed. Distinct values 0x40 to 0x5B reveal a wrong stride, and the 0xEE
        // fill below shows when nothing was copied.
        for (uint32_t i = 0; i < 28; ++i)
            g_machine.bus.sram[0x3FB + 2 * i] = static_cast<uint8_t>(0x40 + i);
        for (uint32_t i = 0; i < 28; ++i) w8(ram::kSeasonScores + i, 0xEE);
        w16(ram::kSetupMode, c.mode);
        w16(ram::kCurrentRound, c.round);
        w16(ram::kTeamRecordSide1, 0x1111);
        w16(ram::kTeamFlags2, 0x2222);
        w16(ram::kPeriod, 2);
        w16(ram::kBallState, 9);
        EXPECT_EQ(run_until_stop(GuestCall(), 0x00EB42, func_00EB42), 0x01975Au);
        for (uint32_t i = 0; i < 28; ++i)
            EXPECT_EQ(r8(ram::kSeasonScores + i), c.copied ? 0x40 + i : 0xEE) << i;
        EXPECT_EQ(r16(ram::kTeamRecordSide1), 0);
        EXPECT_EQ(r16(ram::kTeamFlags2), 0) << "both team records cleared";
        EXPECT_EQ(r16(ram::kPeriod), 0) << "period 0";
        EXPECT_EQ(r16(ram::kBallState), 0);
    }
}

TEST_F(FlowSetupTest, KickOffSetUp) {
    struct Case {
        uint8_t flags62;
        uint16_t period;
        uint8_t state, flags5a;
        uint8_t state_after;
    };
    // With 0x02 clear, the new state is built from the saved byte: 0x01 gives 0x31 in period 0,
    // while in period 2 bits 1 and 6 are flipped first, 0x01 to 0x43, which gives 0x73. With 0x02
    // set, the current state counts instead and just its bit 1 survives: 0xFF gives 0x22 and 0xFD
    // gives 0x20.
    const Case kCases[] = {
        {0x00, 0, 0xFF, 0x01, 0x01 | 0x10 | 0x20},
        {0x00, 2, 0xFF, 0x01, (0x01 ^ 0x42) | 0x10 | 0x20},
        {0x02, 0, 0xFF, 0x01, 0x02 | 0x20},
        {0x02, 0, 0xFD, 0x01, 0x20},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kOutcomeFlags, c.flags62);
        w16(ram::kPeriod, c.period);
        w8(ram::kGameState, c.state);
        w8(ram::kSavedGameState, c.flags5a);
        w16(ram::kBallState, 0x0042);
        w16(ram::kPeriodLength, 777);
        w16(ram::kFrameCounter, 55);
        w8(ram::kSeriesFlags, 0xFF);
        EXPECT_EQ(run_until_stop(GuestCall(), 0x00EB92, func_00EB92), 0x0175DCu);
        EXPECT_EQ(r8(ram::kGameState), c.state_after) << int(c.flags62) << " " << c.period;
        // From 0xFF to 0xBE means that bits 0 and 6 are cleared and the other six are kept.
        EXPECT_EQ(r8(ram::kSeriesFlags), 0xBE);
        EXPECT_EQ(r16(ram::kFrameCounterCopy), 55) << "the loop waits for the next frame";
        EXPECT_EQ(r16(ram::kPaletteFadeCounter), 32);
        EXPECT_EQ(r16(ram::kFollowerObject + obj::kSlotOffset), 0xFFDB);
        // Memory is big-endian, so this byte is the high half of the timer word and 0xFF makes
        // that word negative.
        EXPECT_EQ(r8(ram::kPlayTimer), 0xFF);
        // Mask level 5 still lets level 6 through, which is the vertical blank interrupt on this
        // machine; a loop waiting for the next frame would not end without it.
        EXPECT_EQ(g_cpu.SR & 0x0700, 0x0500);
        // ASSERT rather than EXPECT, because the next two lines index the vector and must not run
        // when it is shorter.
        ASSERT_GE(s_psg.size(), 2u);
        EXPECT_EQ(s_psg[0], 0xE7);
        EXPECT_EQ(s_psg[1], 0xDF);
        if (c.flags62 & 0x02) {
            EXPECT_EQ(r16(ram::kBallState), 0x0042) << "kept across the field set-up";
            EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{0xFFFF});
        } else {
            EXPECT_EQ(r16(ram::kBallState), 0xFFF7);
            EXPECT_EQ(r16(ram::kGameClock), 777);
            EXPECT_EQ(r16(ram::kTimeoutsSide1), 3);
            EXPECT_EQ(r16(ram::kTimeoutsSide2), 3);
            EXPECT_EQ(r16(ram::kTeamRecordSide1 + 74), 0xD9FD);
            EXPECT_EQ(r16(ram::kTeamRecordSide2 + 74), 0xDAC3);
            EXPECT_EQ(r16(ram::kBallObject), 8);
            EXPECT_EQ(r16(ram::kBallAlong), 0xFE20);
            EXPECT_EQ(r16(ram::kBallSpot), 120);
            EXPECT_EQ(r8(ram::kBallFlags) & 0x04, 0x04);
            EXPECT_EQ(r16(ram::kCrowdLevel), 600);
            EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{0xFFFF, 0}));
        }
    }
}

TEST_F(FlowSetupTest, PadCheckWhileNoControllerPlays) {
    struct Case {
        const char *name;
        uint16_t mode, side;
        uint8_t pad0, pad1;
        int16_t fade;
        int menu_pad;  // -1: no menu request
        bool restart;
    };
    // Bit 7 of a pad byte is Start and 0x10 stands for another button. A fade counter of -1 means
    // no fade is running. While one runs, at 5, Start neither opens the menu nor restarts.
    const Case kCases[] = {
        {"Start on pad 0", 0, 0, 0x80, 0x00, -1, 0, false},
        {"Start on pad 1", 0, 0, 0x00, 0x80, -1, 1, false},
        {"Start on both: pad 0 wins", 0, 0, 0x80, 0x80, -1, 0, false},
        {"Start while a fade runs", 0, 0, 0x80, 0x00, 5, -1, false},
        {"another press restarts", 0, 0, 0x00, 0x10, -1, -1, true},
        {"set-up mode", 1, 0, 0x10, 0x10, -1, -1, false},
        {"a controller plays", 0, 1, 0x10, 0x10, -1, -1, false},
        {"nothing pressed", 0, 0, 0x00, 0x00, -1, -1, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        // The restart test records 0x0216B6 as the first call of that sequence. Stopping there
        // instead of returning makes a restart visible as the stop address, and ends the run while
        // the pad and menu fields still hold what the checks below read.
        table.add(0x0216B6, stop_here<0x0216B6>);
        install();
        w16(ram::kSetupMode, c.mode);
        w16(ram::kControllerSide2, c.side);
        w8(ram::kPadBytes, c.pad0);
        w8(ram::kPadBytes + 1, c.pad1);
        w16(ram::kPaletteFadeCounter, static_cast<uint16_t>(c.fade));
        // 7 is neither pad number, so an untouched field can be told from a request by pad 0 or
        // pad 1.
        w16(ram::kMenuPad, 7);
        uint32_t stop = run_until_stop(GuestCall(), 0x00EEE8, func_00EEE8);
        EXPECT_EQ(stop == 0x0216B6, c.restart) << c.name;
        EXPECT_EQ((r8(ram::kMenuFlags) & 0x08) != 0, c.menu_pad >= 0) << c.name;
        EXPECT_EQ(r16(ram::kMenuPad), c.menu_pad >= 0 ? c.menu_pad : 7) << c.name;
        // The pad byte is copied to the kept bytes even when a running fade refuses the press, so
        // holding the button does not count as a new press later. In the other modes the check
        // makes no promise about this field.
        if (c.mode == 0 && c.side == 0) {
            EXPECT_EQ(r8(ram::kPadKeptBytes), c.pad0) << "the press is used up";
        }
    }
}

TEST_F(FlowSetupTest, PauseScreenEntryMask) {
    // The pause list at $00F4B8: one item, so the start has something to show.
    rom().put_words(0x00F4B8, {20, 4, 0x0004, 0x2020, 0x0004, 0x2020, 0x0004, 0x2020, 0x0004,
                               0x4141, 0x0000, 0x1100, 0x8000});
    for (uint32_t at : {0x00F2E6u, 0x00F3D0u, 0x00F3F0u, 0x00F42Au, 0x00F480u}) rom().put16(at, 4);
    // These two writes replace the 4 that the loop has just put at the same addresses, so they
    // must follow it.
    rom().put16(0x00F2E6, 6).put16(0x00F3D0, 12);
    rom().install();
    struct Case {
        const char *name;
        uint16_t mode;
        uint8_t state, menu_flags;
        uint16_t side, count, timer;
        bool recording;
        uint16_t mask;
    };
    // A set bit in the mask hides the entry of that number. 0x1898 hides entries 3, 4, 7, 11 and
    // 12; with the play timer at 5 the mask is 0x1890, so entry 3 comes back. Entries 11 and 12
    // need possession, held by side 2 when bit 1 of the state is set (0x06) and by side 1 when it
    // is clear (0x04).
    const Case kCases[] = {
        {"everything offered", 1, 0x04, 0x08, 1, 3, 0, true, 0x0000},
        {"a plain game during a play, no play timer", 0, 0x00, 0x08, 1, 3, 0, true, 0x1898},
        {"no recording, no count left", 1, 0x04, 0x08, 1, 0, 0, false, 0x000E},
        {"a pad that plays no side", 1, 0x04, 0x08, 0, 3, 0, true, 0x1800},
        {"side 2 without possession", 1, 0x04, 0x08, 2, 3, 0, true, 0x1800},
        {"side 2 in possession", 1, 0x06, 0x08, 2, 3, 0, true, 0x0000},
        {"side 1 without possession", 1, 0x06, 0x08, 1, 3, 0, true, 0x1800},
        {"entry 3 by bit 7 of the menu flags", 1, 0x04, 0x88, 1, 3, 0, true, 0x0008},
        {"entry 3 while the play timer runs", 0, 0x00, 0x08, 1, 3, 5, true, 0x1890},
    };
    for (const Case &c : kCases) {
        SetUp();
        s_recording = c.recording;
        w16(ram::kSetupMode, c.mode);
        w8(ram::kGameState, c.state);
        w8(ram::kMenuFlags, c.menu_flags);
        w16(ram::kMenuPad, 0);
        w16(ram::kControllerSides, c.side);
        // The count is read from the record of the side the menu pad plays. Side 0 has no record
        // of its own, so the side 1 record is filled just to have a defined value.
        const uint32_t team = c.side == 2 ? ram::kTeamRecordSide2 : ram::kTeamRecordSide1;
        w16(team + 94, c.count);
        w16(ram::kPlayTimer, c.timer);
        EXPECT_EQ(run_until_stop(GuestCall(), 0x00EF46, func_00EF46), 0x01715Au) << c.name;
        EXPECT_EQ(r16(ram::kMenuHidden), c.mask) << c.name;
        EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{82}) << c.name;
        EXPECT_EQ(r32(ram::kMenuBackdrop), 0x00F0CAu);
        EXPECT_EQ(r16(ram::kMenuSelected), 0);
    }
}

TEST_F(FlowSetupTest, BackdropGivesLineTwoTheMenuSidesColours) {
    for (uint16_t side : {1, 2}) {
        SetUp();
        // The team palettes are native: both teams are team 0, whose block
        // gives line 2 its variant 0 ($0200 + i) and line 3 its variant 1.
        rom().put32(0x0024D8, 0x0A0000).put16(0x0A0008, 0);
        for (uint32_t i = 0; i < 16; ++i) {
            rom().put16(0x1571D6 + 2 * i, static_cast<uint16_t>(0x0200 + i));
            rom().put16(0x1571F6 + 2 * i, static_cast<uint16_t>(0x0300 + i));
        }
        rom().install();
        w16(ram::kMenuPad, 1);
        w16(ram::kControllerSide1, side);
        EXPECT_EQ(run_until_stop(GuestCall(), 0x00F0E2, func_00F0E2), 0x01B4B8u);
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(r16(ram::kPaletteLine2 + 2 * i), (side == 2 ? 0x0300 : 0x0200) + i)
                << side << " " << i;
        EXPECT_EQ(r16(ram::kPaletteLine3), 0x0300);
    }
}

TEST_F(FlowSetupTest, PauseFrameStepRunsTheScriptOrTheCrowdAndThePanel) {
    // Bit 0x20 selects the script branch, which calls 0x023570 and sends nothing to port 4. A
    // plain call() is enough here, as neither branch should reach a routine that throws.
    w8(ram::kViewFlags, 0x20);
    call(GuestCall().d(7, 9), 0x00F25E, func_00F25E);
    EXPECT_EQ(by_address(), std::vector<uint32_t>{0x023570});
    EXPECT_TRUE(s_psg.empty());
    // The second run needs the view flag gone and the call and port records empty, otherwise it
    // would take the script branch again or count the first run's entries.
    SetUp();
    w16(ram::kCrowdLevel, 100);
    auto r = call(GuestCall().d(7, 9), 0x00F25E, func_00F25E);
    // The sprite list's begin and end are native: only the panel goes by address.
    EXPECT_EQ(by_address(), (std::vector<uint32_t>{0x014A42}));
    EXPECT_EQ(r16(ram::kSpriteTableWords), 4) << "an empty sprite list was ended";
    EXPECT_EQ(r16(ram::kDisplayFlags) & 0x0200, 0x0200) << "and its transfer asked for";
    EXPECT_EQ(r16(ram::kCrowdLevel), 98) << "the crowd decays by two frames";
    EXPECT_EQ(s_psg.size(), 3u);
    // D7 goes in as 9, so the 2 must have been written by the step and cannot be left over from
    // the caller.
    EXPECT_EQ(r.after.cpu.D[7], 2u);
    EXPECT_TRUE(r.returned_to_slot());
}

}  // namespace
}  // namespace flow_test
