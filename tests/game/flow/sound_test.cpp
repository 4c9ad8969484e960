// Sound side: the mailbox hand-over and its retry, the driver load with the
// scaling tables, the per-frame service, and the slot step with its event
// handlers.
#include "game/ram_map.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

class FlowSoundTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Event table: classes 0 note off, 1 note on, 3 controller, 4 program,
        // 6 bend; 2, 5 and 7 the bare return behind the last handler.
        const uint32_t handlers[8] = {0x024DD0, 0x024E44, 0x0254A2, 0x025464,
                                      0x025412, 0x0254A2, 0x02542C, 0x0254A2};
        for (int c = 0; c < 8; ++c)
            rom().put16(0x024DC0 + 2 * c, static_cast<uint16_t>(handlers[c] - 0x024DC0));
        for (int i = 0; i < 12; ++i)
            rom().put16(0x025048 + 2 * i, static_cast<uint16_t>(0x200 + i));
        for (int i = 0; i < 16; ++i) rom().put8(0x0253CA + i, static_cast<uint8_t>(0x40 + i));
        for (int i = 0; i < 8; ++i) rom().put8(0x0253DA + i, static_cast<uint8_t>(i));
        rom().put32(0x02581E + 8, 0x00123456).put32(0x02581E + 12, 0x00ABCDEF);  // sample $61
        rom().install();
        // Channel records as after the reset: codes 0, 1, 2, 4, 5, 6.
        static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
        for (int k = 0; k < 6; ++k) {
            const uint32_t r = ram::kSoundChannelRecords + 8 * k;
            w8(r, 0xFF);
            w8(r + 3, 0xFF);
            w8(r + 4, kCodes[k]);
        }
        for (int i = 0; i < 8; ++i) w32(ram::kSoundRequestList + 6 * i, 0xFFFFFFFF);
        for (int t = 0; t < 64; ++t) w16(ram::kSoundTrackTable + 8 * t + 4, 0x007F);
        z80(0x96) = 0x7D;
        z80(0x97) = 0x00;
    }
    void set_record(int k, uint8_t program, uint8_t age, bool sounding) {
        const uint32_t r = ram::kSoundChannelRecords + 8 * k;
        w8(r + 3, program);
        w8(r + 5, age);
        w8(r + 6, sounding ? 1 : 0);
    }
    // Note on of channel 0 at column 7 (track 7) with program p.
    void note_on(uint8_t note, uint8_t velocity, uint8_t program) {
        w8(ram::kSoundTrackTable + 8 * 7 + 3, program);
        rom().put_bytes(0x040000, {0, 0x10, note, velocity});
        rom().install();
        auto r = call(GuestCall().a(0, 0x040000).d(7, 7), 0x024E44, func_024E44);
        EXPECT_TRUE(r.returned_to_slot());
    }
};

TEST_F(FlowSoundTest, ReadyMailboxTakesTheBlock) {
    for (uint32_t i = 0; i < 33; ++i) w8(ram::kSoundCommandBlock + i, static_cast<uint8_t>(i + 1));
    auto r = call(GuestCall(), 0x024D2A, func_024D2A);
    EXPECT_EQ(z80(0x96), 0xD1);
    EXPECT_EQ(z80(0x97), 0x00);
    for (uint32_t i = 0; i < 33; ++i) EXPECT_EQ(z80(2 + i), i + 1) << i;
    EXPECT_EQ(z80(0x23), 0) << "nothing beyond the block";
    EXPECT_EQ(r.after.cpu.A[0], 0xA00023u);
    EXPECT_EQ(r.after.cpu.A[1] & 0xFFFFFF, 0xFFE909u);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(g_machine.bus.busreq_held, 0);
}

TEST_F(FlowSoundTest, RetryEntryWaitsOnceAndSampleStepClearKeepsRegisters) {
    call(GuestCall(), 0x024D1E, func_024D1E);
    EXPECT_EQ(z80(0x96), 0xD1);
    EXPECT_GE(g_audio_cycle_counter, 1010u + 20u) << "the bus release and 101 DBF executions first";
    z80(0x8E) = 0x77;
    auto r = call(GuestCall().d(0, 0x12345678).a(0, 0x9ABC), 0x024E24, func_024E24);
    EXPECT_EQ(z80(0x8E), 0);
    EXPECT_EQ(r.after.cpu.D[0], 0x12345678u);
    EXPECT_EQ(r.after.cpu.A[0], 0x9ABCu);
    EXPECT_EQ(g_machine.bus.busreq_held, 0);
}

uint32_t s_spans;
uint32_t driver_takes_block_late(uint32_t, uint32_t end) {
    if (++s_spans == 3) z80(0x97) = 0x00;  // the driver gives the mailbox back
    return end;
}

TEST_F(FlowSoundTest, BusyMailboxRetriesUntilTheDriverIsReady) {
    z80(0x97) = 0x01;
    w8(ram::kSoundCommandBlock, 0x5A);
    s_spans = 0;
    g_machine_links.z80_run_span = driver_takes_block_late;
    g_machine.bus.reset_released = 1;
    g_native_register_budget.interrupt_service = 1;  // the Z80 catches up at each access
    call(GuestCall(), 0x024D2A, func_024D2A);
    g_native_register_budget.interrupt_service = 0;
    EXPECT_GE(s_spans, 3u);
    EXPECT_EQ(z80(0x96), 0xD1);
    EXPECT_EQ(z80(0x02), 0x5A);
    EXPECT_GT(g_audio_cycle_counter, 1010u) << "at least one wait of 101 DBF executions";
}

TEST_F(FlowSoundTest, DriverLoadCopiesTheImageAndBuildsTheScalingTables) {
    for (uint32_t i = 0; i < 689; ++i) rom().put8(0x025576 + i, static_cast<uint8_t>(i * 7 + 3));
    rom().install();
    for (uint32_t a = 0x02B1; a < 0x0300; ++a) z80(a) = 0xEE;
    w8(ram::kSoundSendFlag, 0xFF);
    auto r = call(GuestCall().d(0, 0xD0).d(1, 0xD1).d(2, 0xD2).a(0, 0xA0).a(1, 0xA1).a(2, 0xA2),
                  0x0254A4, func_0254A4);
    for (uint32_t i = 0; i < 689; ++i) ASSERT_EQ(z80(i), uint8_t(i * 7 + 3)) << i;
    for (uint32_t a = 0x02B1; a < 0x0300; ++a) EXPECT_EQ(z80(a), 0xEE) << a;
    for (int k = 0; k < 29; ++k) {
        const int d = 50 + k * (k + 1) / 2;
        for (int x = 0; x < 256; ++x) {
            uint8_t want = x == 0 ? 0 : static_cast<uint8_t>((x - 128) * 50 / d + 128);
            ASSERT_EQ(z80(0x1F00 - 256 * k + x), want) << k << " " << x;
        }
    }
    EXPECT_EQ(z80(0x1E01), 4);
    EXPECT_EQ(z80(0x1EFF), 252);
    EXPECT_EQ(z80(0x0301), 115);
    EXPECT_EQ(z80(0x03FF), 141);
    EXPECT_EQ(r8(ram::kSoundSendFlag), 0);
    EXPECT_EQ(g_machine.bus.reset_released, 1);
    EXPECT_EQ(g_machine.bus.busreq_held, 0);
    EXPECT_EQ(r.after.cpu.D[3], 0x0000FFFFu);
    EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
    EXPECT_EQ(r.after.cpu.A[2], 0xA2u);
    ASSERT_EQ(by_address().size(), 1u);
    EXPECT_EQ(by_address()[0], 0x02553Au);
}

TEST_F(FlowSoundTest, QuietServiceClearsTheMasksAgesTheChannelsAndSendsNothing) {
    for (uint32_t i = 0; i < 5; ++i) w8(ram::kSoundCommandBlock + i, 0xFF);
    w8(ram::kSoundCommandBlock + 5, 0x33);
    w8(ram::kSoundSendFlag, 0xFF);
    const uint8_t ages[6] = {0, 0xFE, 0xFF, 5, 0x7F, 0x80};
    for (int k = 0; k < 6; ++k) w8(ram::kSoundChannelRecords + 8 * k + 5, ages[k]);
    w16(ram::kSoundRequestList + 4, 0x7000);
    auto r = call(GuestCall(), 0x024CC0, func_024CC0);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(r8(ram::kSoundCommandBlock + i), 0) << i;
    EXPECT_EQ(r8(ram::kSoundCommandBlock + 5), 0x33) << "the per-channel tables are kept";
    EXPECT_EQ(r8(ram::kSoundSendFlag), 0);
    EXPECT_EQ(z80(0x96), 0x7D) << "no block sent";
    const uint8_t want[6] = {1, 0xFF, 0xFF, 6, 0x80, 0x81};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r8(ram::kSoundChannelRecords + 8 * k + 5), want[k]) << k;
    EXPECT_EQ(r16(ram::kSoundRequestList + 4), 0x6FFF) << "free slots count down too";
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.D[7] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, 0xFFEB3Au);
}

// The extra pass goes back to the pass, which runs on into the test and the
// decrement: from 0 the counter ends service 1 at 4, so services 1, 6, 11
// step twice (six passes for five services), and each extra pass costs its
// ADDQ.W, the branch back and one more pass.
TEST_F(FlowSoundTest, ExtraPassesRecheckTheCounter) {
    w8(ram::kIoFlags, 0x01);
    w16(ram::kPassCounter, 0);
    std::vector<int> passes;
    std::vector<uint16_t> counters;
    std::vector<uint32_t> cycles;
    for (int s = 0; s < 13; ++s) {
        for (int i = 0; i < 8; ++i) w16(ram::kSoundRequestList + 6 * i + 4, 0x4000);
        const uint32_t before = g_audio_cycle_counter;
        call(GuestCall(), 0x024CC0, func_024CC0);
        cycles.push_back(g_audio_cycle_counter - before);
        passes.push_back(0x4000 - r16(ram::kSoundRequestList + 4));
        counters.push_back(r16(ram::kPassCounter));
    }
    const std::vector<int> want = {2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1};
    const std::vector<uint16_t> want_counters = {4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3, 2};
    EXPECT_EQ(passes, want);
    EXPECT_EQ(counters, want_counters);
    // A pass over eight free slots: MOVEQ 4, LEA 8, then per slot BSR 18,
    // SUBQ.W 16, BPL 10, the shared RTS 16, ADDQ.W 8, DBF 10. The extra
    // pass adds ADDQ.W 16, BRA 10, the pass, BTST 16, BEQ 10, SUBQ.W 16, BPL 10.
    EXPECT_EQ(cycles[0] - cycles[1], 16u + 10u + (4 + 8 + 8 * 78) + 16 + 10 + 16 + 10);
}

TEST_F(FlowSoundTest, SlotTimingJumpAndEnd) {
    // Program change on sequence channel 0, then a jump back after 3 steps.
    rom().put_bytes(0x041000, {2, 0x40, 0x21, 0, 3, 0x00, 0x00, 0x04, 0x10, 0x00});
    rom().put_bytes(0x041100, {0, 0x40, 0x22, 0, 1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    rom().install();
    struct Case {
        uint32_t seq;
        uint8_t first_delay;
        std::vector<int> plays;
        bool ends;
    };
    const Case kCases[] = {{0x041000, 2, {3, 6, 9}, false}, {0x041100, 0, {1}, true}};
    for (const Case &c : kCases) {
        w32(ram::kSoundRequestList, c.seq);
        w16(ram::kSoundRequestList + 4, c.first_delay);
        std::vector<int> plays;
        for (int step = 1; step <= 10; ++step) {
            w8(ram::kSoundTrackTable + 8 * 7 + 3, 0);
            call(GuestCall().a(5, ram::kSoundRequestList).d(7, 7), 0x024D76, func_024D76);
            if (r8(ram::kSoundTrackTable + 8 * 7 + 3) != 0) plays.push_back(step);
        }
        EXPECT_EQ(plays, c.plays) << std::hex << c.seq;
        if (c.ends) {
            EXPECT_EQ(r8(ram::kSoundRequestList), 0xFF);
            EXPECT_TRUE(r16(ram::kSoundRequestList) & 0x8000) << "the slot is free";
        }
    }
}

TEST_F(FlowSoundTest, FmChannelChoice) {
    struct Rec {
        uint8_t program, age;
        bool sounding;
    };
    struct Case {
        const char *name;
        Rec recs[5];
        int chosen;
        bool instrument;
    };
    const Case kCases[] = {
        {"silent one with the program",
         {{9, 0, true}, {0x21, 0, false}, {9, 0, true}, {9, 0, true}, {9, 0, false}},
         1,
         false},
        {"lowest silent one",
         {{9, 0, true}, {8, 0, false}, {9, 0, true}, {9, 0, true}, {9, 0, false}},
         1,
         true},
        {"oldest, lower number on ties",
         {{9, 10, true}, {9, 40, true}, {9, 40, true}, {9, 5, true}, {9, 20, true}},
         1,
         true},
        {"oldest holds it: record 0 takes the note",
         {{9, 10, true}, {9, 3, true}, {0x21, 50, true}, {9, 5, true}, {9, 20, true}},
         0,
         false},
    };
    for (const Case &c : kCases) {
        SetUp();
        for (int k = 0; k < 5; ++k)
            set_record(k, c.recs[k].program, c.recs[k].age, c.recs[k].sounding);
        note_on(69, 100, 0x21);
        static const uint8_t kCodes[5] = {0, 1, 2, 4, 5};
        const uint8_t code = kCodes[c.chosen];
        const uint32_t rec = ram::kSoundChannelRecords + 8 * c.chosen;
        EXPECT_EQ(r8(rec), 7) << c.name;
        EXPECT_EQ(r8(rec + 1), 69) << c.name;
        EXPECT_EQ(r8(rec + 6) & 1, 1) << c.name;
        EXPECT_EQ(r8(rec + 5), 0) << c.name;
        EXPECT_EQ(r8(ram::kSoundCommandBlock + 0) & (1 << code), 1 << code) << c.name;
        EXPECT_EQ(r8(ram::kSoundCommandBlock + 1) & (1 << code), 1 << code) << c.name;
        EXPECT_EQ(r8(ram::kSoundCommandBlock + 2) & (1 << code), 1 << code) << c.name;
        EXPECT_EQ(r8(ram::kSoundCommandBlock + 3) & (1 << code), 1 << code) << c.name;
        EXPECT_EQ(r8(ram::kSoundCommandBlock + 4), c.instrument ? 1 << code : 0) << c.name;
        if (c.instrument) {
            EXPECT_EQ(r8(ram::kSoundInstrumentBytes + code), 0x21) << c.name;
        }
        // Level 99: index 12; algorithm 0 adds 0. Note 69: octave 5, semitone 9.
        EXPECT_EQ(r8(ram::kSoundLevelBytes + code), 0x40 + 12) << c.name;
        EXPECT_EQ(r16(ram::kSoundPitchWords + 2 * code), 0x0209 | 0x2800) << c.name;
        EXPECT_EQ(r8(ram::kSoundSendFlag), 0xFF) << c.name;
    }
}

TEST_F(FlowSoundTest, NoteOffAndVelocityZeroReleaseTheSoundingChannel) {
    for (uint8_t status : {0x00, 0x10}) {
        SetUp();
        set_record(2, 0x21, 0, true);
        w8(ram::kSoundChannelRecords + 16, 7);
        w8(ram::kSoundChannelRecords + 17, 60);
        set_record(4, 0x21, 0, false);
        w8(ram::kSoundChannelRecords + 32, 7);
        w8(ram::kSoundChannelRecords + 33, 60);
        rom().put_bytes(0x040100, {0, status, 60, 0});
        rom().install();
        call(GuestCall().a(0, 0x040100).d(7, 7), status ? 0x024E44 : 0x024DD0,
             status ? func_024E44 : func_024DD0);
        EXPECT_EQ(r8(ram::kSoundChannelRecords + 16 + 6) & 1, 0) << int(status);
        EXPECT_EQ(r8(ram::kSoundCommandBlock) & 0x04, 0x04) << int(status);
        ASSERT_EQ(by_address().size(), 1u);
    }
}

TEST_F(FlowSoundTest, SampleNoteWritesTheDriverDirectly) {
    note_on(72, 100, 0x61);  // octave 6: step = F >> 2
    EXPECT_EQ(z80(0x23), 0x12);
    EXPECT_EQ(z80(0x24), 0x34);
    EXPECT_EQ(z80(0x25), 0x56);
    EXPECT_EQ(z80(0x26), 0xAB);
    EXPECT_EQ(z80(0x27), 0xCD);
    EXPECT_EQ(z80(0x28), 0xEF);
    EXPECT_EQ(z80(0x96), 0x29);
    EXPECT_EQ(z80(0x97), 0x00);
    EXPECT_EQ(z80(0x83), 24) << "level 99 >> 2";
    EXPECT_EQ(z80(0x8E), uint8_t(0x200 >> 2));
    EXPECT_EQ(r8(ram::kSoundChannelRecords + 40 + 3), 0x61);
    EXPECT_EQ(g_machine.bus.busreq_held, 0);
    // The same number again is dropped; a higher one restarts the driver.
    z80(0x96) = 0x7D;
    note_on(72, 10, 0x61);
    EXPECT_EQ(z80(0x96), 0x7D);
    note_on(108, 10, 0x62);  // octave 9: step 0; velocity 10: page 3
    EXPECT_EQ(z80(0x96), 0x29);
    EXPECT_EQ(z80(0x83), 3);
    EXPECT_EQ(z80(0x8E), 0);
}

// The level and pitch routines charge the instruction forms they are made of;
// the owner byte is read with MOVE.B (A2),Dn (8 cycles).
TEST_F(FlowSoundTest, LevelAndPitchChargeTheirInstructionForms) {
    struct Case {
        const char *name;
        uint32_t address;
        RecompRoutine unit;
        uint8_t program, note, velocity, sounding;
        uint16_t bend;
        uint64_t insns;
        uint32_t cycles;
    };
    // Level, common head (10 instructions, 162 cycles): MOVE.L D0,-(SP) 12,
    // CLR.W 4, MOVE.B 2(A2) 12, CLR.W 4, MOVE.B (A2) 8, ASL.W #3 12,
    // MULU 4(A3,D1.W) 64, LSR.W #7 20, CMPI.B 3(A2) 16, BHI 10. FM: LSR.W #3
    // 12, LEA 12, MOVE.B 14, CLR.W 4, MOVE.B 12, ASL.W #5 16, LEA 12, MOVE.B
    // 14, ANDI.W 8, LEA 12, ADD.B 14, CLR.W 4, MOVE.B 12, LEA 8, MOVE.B 14,
    // BSET 16, MOVE.B #$FF 16, BRA 10. Sample: the bus hold 50, LSR.B 10,
    // CMPI.W 8, BGT 10, (MOVEQ 4), MOVE.B 16, CLR.W 20. Both: MOVE.L 12, RTS 16.
    // Pitch head (13, 250): MOVEQ 4, MOVE.B 1(A2) 12, DIVU #12 144, MOVE.W
    // -(SP) 8, SWAP 4, ADD.W 4, LEA 12, MOVE.W 14, CLR.W 4, MOVE.B (A2) 8,
    // ASL.W #3 12, MOVE.W 14, BEQ 10; the bend (17, 276); then MOVE.W (SP)+ 8,
    // CMPI.B 16, BHI 10. FM (11, 128 with the RTS): ASL.W #3 12, LSL.W #8
    // 22, OR.W 4, CLR.W 4, MOVE.B 12, BSET 16, ADD.W 4, LEA 8, MOVE.W 14,
    // MOVE.B 16, RTS 16. Sample: BTST 16, BEQ 10, then RTS 16, or the bus hold
    // 50, NEG.W 4, ADDQ.W 4, LSR.W D3,D2 14 (a word shift by a register is
    // charged the fixed 14 whatever the count), MOVE.B 16, CLR.W 20, RTS 16.
    const Case kCases[] = {
        {"level FM", 0x025362, func_025362, 0x21, 69, 100, 1, 0, 30, 400},
        {"level sample", 0x025362, func_025362, 0x61, 69, 100, 1, 0, 20, 304},
        {"level sample raised to page 3", 0x025362, func_025362, 0x61, 69, 10, 1, 0, 21, 308},
        {"pitch FM", 0x024F90, func_024F90, 0x21, 69, 100, 1, 0, 27, 412},
        {"pitch FM with bend", 0x024F90, func_024F90, 0x21, 69, 100, 1, 0x1000, 44, 688},
        {"pitch sample, silent", 0x024F90, func_024F90, 0x61, 72, 100, 0, 0, 19, 326},
        {"pitch sample, octave 6", 0x024F90, func_024F90, 0x61, 72, 100, 1, 0, 27, 434},
    };
    for (const Case &c : kCases) {
        SetUp();
        const uint32_t rec = ram::kSoundChannelRecords + (c.program > 0x5F ? 40 : 0);
        w8(rec, 7);
        w8(rec + 1, c.note);
        w8(rec + 2, c.velocity);
        w8(rec + 3, c.program);
        w8(rec + 6, c.sounding);
        w16(ram::kSoundTrackTable + 8 * 7, c.bend);
        const uint64_t insns = g_native_insn_count;
        const uint32_t cycles = g_audio_cycle_counter;
        auto r = call(GuestCall().a(2, rec).a(3, (0xFF000000u | ram::kSoundTrackTable)), c.address,
                      c.unit);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        EXPECT_EQ(g_native_insn_count - insns, c.insns) << c.name;
        EXPECT_EQ(g_audio_cycle_counter - cycles, c.cycles) << c.name;
    }
}

TEST_F(FlowSoundTest, ControllerSevenAndBendReachEveryOwnedChannel) {
    set_record(1, 0x21, 0, false);
    w8(ram::kSoundChannelRecords + 8, 7);
    set_record(3, 0x21, 0, true);
    w8(ram::kSoundChannelRecords + 24, 7);
    w8(ram::kSoundChannelRecords + 8 + 2, 100);
    w8(ram::kSoundChannelRecords + 24 + 2, 100);
    w8(ram::kSoundChannelRecords + 8 + 1, 69);
    w8(ram::kSoundChannelRecords + 24 + 1, 69);
    rom().put_bytes(0x040200, {0, 0x30, 7, 64, 0, 0x30, 10, 1, 0, 0x60, 0x20, 0x00});
    rom().install();
    call(GuestCall().a(0, 0x040200).d(7, 7).a(3, ram::kSoundTrackTable), 0x025464, func_025464);
    EXPECT_EQ(r8(ram::kSoundTrackTable + 8 * 7 + 5), 64);
    EXPECT_EQ(r8(ram::kSoundCommandBlock + 2), (1 << 1) | (1 << 4)) << "released channels too";
    w8(ram::kSoundCommandBlock + 2, 0);
    call(GuestCall().a(0, 0x040204).d(7, 7), 0x025464, func_025464);
    EXPECT_EQ(r8(ram::kSoundCommandBlock + 2), 0) << "other controllers do nothing";
    call(GuestCall().a(0, 0x040208).d(7, 7), 0x02542C, func_02542C);
    EXPECT_EQ(r16(ram::kSoundTrackTable + 8 * 7), 0) << "bend word $2000 is no bend";
    EXPECT_EQ(r8(ram::kSoundCommandBlock + 3), (1 << 1) | (1 << 4));
    EXPECT_EQ(r16(ram::kSoundPitchWords + 2), 0x0209 | 0x2800);
}

}  // namespace
}  // namespace flow_test
