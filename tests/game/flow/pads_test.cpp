// Pads: the port set-up and adapter probe, the per-frame TH read, the
// pad-state reads with their kept bytes, the translation and the direction
// auto-repeat.
#include "game/ram_map.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/sim_input.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

class FlowPadTest : public FlowTest {
protected:
    // One frame of the game's reading: pad state of pad 0, then its repeat.
    uint16_t read_and_repeat(uint8_t raw, GuestCallResult *state = nullptr) {
        w8(ram::kPadBytes, raw);
        auto s = call(GuestCall(), 0x01C276, func_01C276);
        if (state) *state = s;
        auto r =
            call(GuestCall().d(1, s.after.cpu.D[1]).d(2, s.after.cpu.D[2]).d(3, s.after.cpu.D[3]),
                 0x01C1C4, func_01C1C4);
        EXPECT_TRUE(r.returned_to_slot());
        return r.after.cpu.D[1] & 0xFFFF;
    }
};

TEST_F(FlowPadTest, HeldRightRepeatsOnRead17AndEveryFifthReadAfter) {
    GuestCallResult first;
    EXPECT_EQ(read_and_repeat(0x08, &first), 0x08);
    EXPECT_EQ(first.after.cpu.D[2] & 0xFFFF, 0x08u);
    EXPECT_EQ(first.after.cpu.D[3] & 0xFFFF, 0x08u);
    EXPECT_EQ(r8(ram::kPadKeptBytes), 0x08);
    for (int read = 2; read <= 40; ++read) {
        bool fires = read == 17 || (read > 17 && (read - 17) % 5 == 0);
        EXPECT_EQ(read_and_repeat(0x08), fires ? 0x08 : 0x00) << "read " << read;
    }
}

// Pad 1's state read and repeat keep bytes of their own: the same repeat,
// counted on its own delay byte.
TEST_F(FlowPadTest, PadOneRepeatsOnItsOwnDelayByte) {
    const auto read = [this](uint8_t raw) {
        w8(ram::kPadBytes + 1, raw);
        const auto s = call(GuestCall(), 0x01C28E, func_01C28E);
        const auto r =
            call(GuestCall().d(1, s.after.cpu.D[1]).d(2, s.after.cpu.D[2]).d(3, s.after.cpu.D[3]),
                 0x01C1EE, func_01C1EE);
        EXPECT_TRUE(r.returned_to_slot());
        return r.after.cpu.D[1] & 0xFFFF;
    };
    for (int n = 1; n <= 22; ++n) {
        const bool fires = n == 1 || n == 17 || n == 22;
        EXPECT_EQ(read(0x08), fires ? 0x08 : 0x00) << "read " << n;
    }
    EXPECT_EQ(r8(ram::kPadDelay), 0) << "pad 0's delay byte untouched";
}

TEST_F(FlowPadTest, OnlyDirectionsRepeatAndAReleaseIsAChange) {
    for (int read = 1; read <= 17; ++read) EXPECT_EQ(read_and_repeat(0x40), read == 1 ? 0x40 : 0);
    EXPECT_EQ(r8(ram::kPadDelay), 4) << "the repeat point was reached";
    // Right and A held, then A released: a change, so the delay restarts.
    read_and_repeat(0x48);
    GuestCallResult s;
    EXPECT_EQ(read_and_repeat(0x08, &s), 0);
    EXPECT_EQ(s.after.cpu.D[2] & 0xFFFF, 0x40u);
    EXPECT_EQ(r8(ram::kPadDelay), 15);
    // Everything released: changed bits reported, the repeat returns at once.
    w8(ram::kPadDelay, 9);
    EXPECT_EQ(read_and_repeat(0x00, &s), 0);
    EXPECT_EQ(s.after.cpu.D[2] & 0xFFFF, 0x08u);
    EXPECT_EQ(r8(ram::kPadDelay), 9);
}

TEST_F(FlowPadTest, PadStateReadsKeepTheRawByteAndTranslateTheDirections) {
    for (uint32_t i = 0; i < 16; ++i) rom().put8(0x01C2C8 + i, static_cast<uint8_t>(0x0F - i));
    rom().install();
    auto t =
        call(GuestCall().d(0, 0xABCD12A5).d(1, 0x77770000).a(0, 0x5555), 0x01C2A6, func_01C2A6);
    EXPECT_EQ(t.after.cpu.D[0], 0xABCD00AAu);  // $A0 | table[5]
    EXPECT_EQ(t.after.cpu.D[1], 0x777700A5u);
    EXPECT_EQ(t.after.cpu.A[0], 0x5555u);
    struct Case {
        uint16_t pad;
        uint8_t raw, kept;
    };
    const Case kCases[] = {{0, 0x81, 0x01}, {1, 0x30, 0x10}, {2, 0x00, 0xFF}, {3, 0x44, 0x44}};
    for (const Case &c : kCases) {
        w8(ram::kPadBytes + c.pad, c.raw);
        w8(ram::kPadKeptBytes + c.pad, c.kept);
        auto r = call(GuestCall().d(4, c.pad).a(0, 0x4444).d(2, 0xFFFF0000), 0x01C250, func_01C250);
        uint8_t changed = c.raw ^ c.kept;
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, uint32_t(c.raw & changed)) << c.pad;
        EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, changed) << c.pad;
        EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, c.raw) << c.pad;
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, uint32_t((c.raw & 0xF0) | (0x0F - (c.raw & 0x0F))));
        EXPECT_EQ(r8(ram::kPadKeptBytes + c.pad), c.raw) << c.pad;
        EXPECT_EQ(r.after.cpu.A[0], 0x4444u);
    }
    // A second read in the same frame finds nothing changed.
    auto again = call(GuestCall().d(4, 0), 0x01C250, func_01C250);
    EXPECT_EQ(again.after.cpu.D[2] & 0xFFFF, 0u);
}

TEST_F(FlowPadTest, FourPadReadsCombineHeldAndRepeatedBits) {
    const uint8_t raws[4] = {0x01, 0x10, 0x80, 0x04};
    for (int i = 0; i < 4; ++i) w8(ram::kPadBytes + i, raws[i]);
    auto h = call(GuestCall().d(4, 0x12345678), 0x01C19C, func_01C19C);
    EXPECT_EQ(h.after.cpu.D[3] & 0xFFFF, 0x95u);
    EXPECT_EQ(h.after.cpu.D[1] & 0xFFFF, 0x04u) << "pad 3's new presses";
    EXPECT_EQ(h.after.cpu.D[4] & 0xFFFF, 3u);
    EXPECT_TRUE(h.returned_to_slot());
    for (int i = 0; i < 4; ++i) w8(ram::kPadKeptBytes + i, 0);
    auto a = call(GuestCall().d(0, 0xD0).d(2, 0xD2).d(3, 0xD3).d(4, 0xD4), 0x01C17E, func_01C17E);
    EXPECT_EQ(a.after.cpu.D[1] & 0xFFFF, 0x95u);
    EXPECT_EQ(a.after.cpu.D[0], 0xD0u);
    EXPECT_EQ(a.after.cpu.D[2], 0xD2u);
    EXPECT_EQ(a.after.cpu.D[3], 0xD3u);
    EXPECT_EQ(a.after.cpu.D[4], 0xD4u);
    EXPECT_TRUE(a.returned_to_slot());
}

TEST_F(FlowPadTest, PortSetUpProbeAndPerFrameRead) {
    struct Case {
        uint16_t pad1, pad2;
        bool adapter;
    };
    const Case kCases[] = {{kPadRight | kPadA, kPadStart | kPadUp, false},
                           {kPadUp | kPadDown, 0, true}};
    for (const Case &c : kCases) {
        SetUp();
        g_machine.bus.pad[0] = c.pad1;
        g_machine.bus.pad[1] = c.pad2;
        w8(ram::kPadBytes + 2, 0x55);
        w8(ram::kPadBytes + 3, 0x66);
        call(GuestCall(), 0x024BA6, func_024BA6);
        EXPECT_EQ((r8(ram::kIoFlags) & 2) != 0, c.adapter);
        EXPECT_EQ(g_machine.bus.busreq_held, 0) << "the bus is given back";
        auto r = call(GuestCall(), 0x024C12, func_024C12);
        EXPECT_EQ(g_machine.bus.busreq_held, 0);
        if (!c.adapter) {
            EXPECT_EQ(r8(ram::kPadBytes), 0x48);
            EXPECT_EQ(r8(ram::kPadBytes + 1), 0x81);
            EXPECT_EQ(r8(ram::kPadBytes + 2), 0x55) << "no adapter: pads 2 and 3 untouched";
            EXPECT_EQ(r8(ram::kPadBytes + 3), 0x66);
            EXPECT_EQ(r.after.cpu.A[0], 0xA10005u);
        } else {
            // Port 1 answers for pad 1 whatever port 2 selects.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(r8(ram::kPadBytes + i), 0x03) << i;
        }
    }
}

// What the translation and the per-frame read charge. The translation ends
// exactly where pad_direction_table begins, which leaves room for the long
// form of its LEA (12): CLR.W 4, MOVE.B 4, MOVEM.L 24, ANDI.W 8, ANDI.W 8,
// LEA 12, MOVE.B 0(A0,D1.W) 14, OR.W 4, MOVEM.L 28, RTS 16. One pad (98):
// MOVE.B #0 12, NOP 4, NOP 4, MOVE.B 8, MOVE.B #$40 12, ASL.B #2 10, ANDI.B
// 8, MOVE.B 8, ANDI.B 8, OR.B 4, NOT.B 4, RTS 16. The per-frame read: the bus
// hold 50, BTST 16, BEQ 10, then two pads (LEA 12, BSR 18, one pad, MOVE.B
// 12 each) or the BRA 10, LEA 12 and four pads (MOVE.B #s 20, BSR 18, one
// pad, MOVE.B 12 each); CLR.W 20, RTS 16.
TEST_F(FlowPadTest, TranslationAndPerFrameReadChargeTheirInstructionForms) {
    struct Case {
        const char *name;
        uint32_t address;
        RecompRoutine unit;
        uint8_t io;
        uint64_t insns;
        uint32_t cycles;
    };
    const Case kCases[] = {
        {"translation", 0x01C2A6, func_01C2A6, 0, 10, 122},
        {"two pads", 0x024C12, func_024C12, 0, 37, 392},
        {"four pads", 0x024C12, func_024C12, 2, 69, 726},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kIoFlags, c.io);
        const uint64_t insns = g_native_insn_count;
        const uint32_t cycles = g_audio_cycle_counter;
        call(GuestCall().d(0, 0x5A), c.address, c.unit);
        EXPECT_EQ(g_native_insn_count - insns, c.insns) << c.name;
        EXPECT_EQ(g_audio_cycle_counter - cycles, c.cycles) << c.name;
    }
}

}  // namespace
}  // namespace flow_test
