// Sound requests into the eight slots, the music stop with its channel
// releases, the initialisation and the callee-popped word of the two sound
// calls.
#include <cstdlib>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/library/text_fixture.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;

// Sequence data of sound n at $0A0000 + 16n, its first byte n + 1.
constexpr uint32_t data_of(uint16_t n) { return 0x0A0000 + 16u * n; }

class SoundRequests : public GameText {
protected:
    void SetUp() override {
        GameText::SetUp();
        for (uint16_t n = 0; n <= 88; ++n) {
            rom.put32(0x09C660 + 4 * n, data_of(n));
            rom.put8(data_of(n), static_cast<uint8_t>(n + 1));
        }
        install();
        // The driver shows the ready mailbox operand $007D.
        m68k_write8(0xA00096, 0x7D);
        m68k_write8(0xA00097, 0x00);
        GuestCall().run(0x02553A, func_02553A);
    }
    // Differences other than the saved registers below the return slot.
    static std::string changes_above_stack(const tvxq_test::GuestCallResult &r, bool compare_sr) {
        auto o = r.stack_options();
        o.compare_sr = compare_sr;
        o.register_mask = 0x7FFF;
        std::string out;
        for (const std::string &l : tvxq_test::guest_diff(r.before, r.after, o).lines)
            if (l.rfind("stack", 0) != 0) out += l + "\n";
        return out;
    }
    static void slot(int i, uint32_t v) { m68k_write32(ram::kSoundRequestList + 6 * i, v); }
    static uint32_t slot(int i) { return r32(ram::kSoundRequestList + 6 * i); }
    tvxq_test::GuestCallResult request(uint16_t n) {
        return GuestCall().d(0, n).run(0x024ACA, func_024ACA);
    }
    // A sound call with its word pushed by the caller.
    tvxq_test::GuestCallResult sound_call(uint32_t address, RecompRoutine routine, uint16_t n) {
        return GuestCall().a(7, 0xFFFEFE).ram16(0xFFFEFE, n).d(5, 0x5555).run(address, routine);
    }
};

TEST_F(SoundRequests, ResetFreesSlotsAndNamesChannelCodes) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i), 0xFFFFFFFFu);
    const uint8_t codes[] = {0, 1, 2, 4, 5, 6};
    for (int k = 0; k < 6; ++k) {
        const uint32_t r = ram::kSoundChannelRecords + 8 * k;
        EXPECT_EQ(r8(r + 0), 0xFF);
        EXPECT_EQ(r8(r + 1), 0);
        EXPECT_EQ(r8(r + 3), 0xFF);
        EXPECT_EQ(r8(r + 4), codes[k]);
        EXPECT_EQ(r8(r + 6), 0);
    }
    const auto r = GuestCall().run(0x02553A, func_02553A);
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.D[1], 0xFFFFFFFFu);
    EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, ram::kSoundChannelRecords);
}

TEST_F(SoundRequests, RequestTakesTheLeastSlotAndClearsItsTrackColumn) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, uint32_t>> slots;  // all others running
        uint16_t n;
        int taken;  // -1: nothing changes
    } cases[] = {
        {"slots 2 and 5 free: the first", {{2, 0xFFFFFFFF}, {5, 0xFFFFFFFF}}, 12, 2},
        {"a slot freed by the slot step is less than -1", {{1, 0xFFFFFFFF}, {4, 0xFF0A0040}}, 3, 4},
        {"the lower old pointer wins", {{3, 0xFF0A0080}, {6, 0xFF0A0040}}, 3, 6},
        {"88 is served", {{0, 0xFFFFFFFF}}, 88, 0},
        {"89 is ignored", {{0, 0xFFFFFFFF}}, 89, -1},
        {"$FFFF is ignored", {{0, 0xFFFFFFFF}}, 0xFFFF, -1},
        {"no slot free", {}, 5, -1},
    };
    for (const Case &c : cases) {
        SetUp();
        for (int i = 0; i < 8; ++i) slot(i, data_of(static_cast<uint16_t>(i)));
        for (const auto &s : c.slots) slot(s.first, s.second);
        for (uint32_t i = 0; i < 512; ++i) g_ram[(ram::kSoundTrackTable + i) & 0xFFFF] = 0x5A;
        const auto r = request(c.n);
        EXPECT_TRUE(r.returned_to_slot()) << c.name;
        for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]) << c.name;
        for (int a = 0; a < 7; ++a) EXPECT_EQ(r.after.cpu.A[a], r.before.cpu.A[a]) << c.name;
        if (c.taken < 0) {
            EXPECT_EQ(changes_above_stack(r, false), "") << c.name;  // flags of the compare aside
            continue;
        }
        EXPECT_EQ(slot(c.taken), data_of(c.n)) << c.name;
        EXPECT_EQ(r8(ram::kSoundRequestList + 6 * c.taken + 4), 0) << c.name;
        EXPECT_EQ(r8(ram::kSoundRequestList + 6 * c.taken + 5), c.n + 1) << c.name;
        const int column = 7 - c.taken;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                const uint32_t e = ram::kSoundTrackTable + 64 * row + 8 * col;
                const std::vector<uint8_t> want =
                    col == column ? std::vector<uint8_t>{0, 0, 0, 0, 0, 0x7F, 0x5A, 0x5A}
                                  : std::vector<uint8_t>(8, 0x5A);
                EXPECT_EQ(ram_bytes(e, 8), want) << c.name << " row " << row << " col " << col;
            }
    }
}

// A taken slot ends in the track-table loop, whose last flag setter is
// MOVE.W #$7F,4(A0): N, Z, V and C clear whatever the sequence's first
// byte; X is the last bit ASL.W #3 shifted out of the column, 0.
TEST_F(SoundRequests, RequestEndsWithTheFlagsOfTheTrackLoop) {
    struct Case {
        uint8_t first_byte;
        uint16_t sr_in;
    } cases[] = {{0x80, 0x2000}, {0x00, 0x2000}, {0x41, 0x201F}};
    for (const Case &c : cases) {
        SetUp();
        rom.put8(data_of(9), c.first_byte);
        install();
        const auto r = GuestCall().d(0, 9).sr(c.sr_in).run(0x024ACA, func_024ACA);
        EXPECT_EQ(slot(0), data_of(9));
        EXPECT_EQ(r.after.cpu.SR, c.sr_in & 0xFFE0) << int(c.first_byte);
    }
}

TEST_F(SoundRequests, MusicRequestStopsOnlyTheFirstMusicSlot) {
    for (int i = 0; i < 8; ++i) slot(i, data_of(static_cast<uint16_t>(i)));
    slot(3, data_of(81));
    slot(6, data_of(80));
    // Channel record 1 plays a note of slot 3 (column 4); record 2 of slot 6.
    g_ram[(ram::kSoundChannelRecords + 8 + 0) & 0xFFFF] = 0x24;
    g_ram[(ram::kSoundChannelRecords + 8 + 3) & 0xFFFF] = 0x10;
    g_ram[(ram::kSoundChannelRecords + 8 + 6) & 0xFFFF] = 1;
    g_ram[(ram::kSoundChannelRecords + 16 + 0) & 0xFFFF] = 0x01;
    g_ram[(ram::kSoundChannelRecords + 16 + 6) & 0xFFFF] = 1;
    const auto r = GuestCall().d(0, 84).sr(0x2000).run(0x024ACA, func_024ACA);
    EXPECT_EQ(slot(3), data_of(84));  // freed by the stop, then taken
    EXPECT_EQ(slot(6), data_of(80));
    EXPECT_EQ(r8(ram::kSoundChannelRecords + 8 + 6), 0);   // released
    EXPECT_EQ(r8(ram::kSoundChannelRecords + 16 + 6), 1);  // other slot's channel kept
    EXPECT_EQ(r8(ram::kSoundReleaseMask), 0x02);           // release mask: channel code 1
    EXPECT_EQ(r8(ram::kSoundSendFlag), 0xFF);              // sound_send_flag
    EXPECT_EQ(r8(ram::kSoundLevelBytes + 1), 0x7F);        // level byte of code 1
    EXPECT_EQ(r8(ram::kSoundLevelMask) & 0x02, 0x02);      // level mask bit
    EXPECT_EQ(r.after.cpu.SR, 0x2000);
    // The block went to the driver.
    EXPECT_EQ(m68k_read8(0xA00096), 0xD1);
    EXPECT_EQ(m68k_read8(0xA00002), 0x02);
}

TEST_F(SoundRequests, MusicStopWithoutMusicStopsNothing) {
    for (int i = 0; i < 8; ++i) slot(i, data_of(static_cast<uint16_t>(i)));
    const auto r = GuestCall().sr(0x2300).run(0x024B3A, func_024B3A);
    EXPECT_EQ(changes_above_stack(r, true), "");  // SR included: put back
    EXPECT_EQ(m68k_read8(0xA00096), 0x7D);        // nothing sent
}

TEST_F(SoundRequests, ChannelRelease) {
    struct Case {
        uint8_t sounding, program;
        uint8_t release_mask, send_flag, sample_step;
    } cases[] = {
        {0, 0x10, 0x00, 0x00, 0x33},  // not sounding: nothing
        {1, 0x5F, 0x20, 0xFF, 0x33},  // an instrument: release mask bit of code 5
        {1, 0x60, 0x00, 0x00, 0x00},  // a sample: the driver's sample step cleared
    };
    for (const Case &c : cases) {
        SetUp();
        const uint32_t rec = ram::kSoundChannelRecords + 8 * 4;  // channel code 5
        g_ram[(rec + 6) & 0xFFFF] = c.sounding;
        g_ram[(rec + 3) & 0xFFFF] = c.program;
        m68k_write8(0xA0008E, 0x33);
        const auto r = GuestCall().a(2, rec).run(0x024E02, func_024E02);
        EXPECT_EQ(r8(rec + 6), 0);
        EXPECT_EQ(r8(ram::kSoundReleaseMask), c.release_mask) << int(c.program);
        EXPECT_EQ(r8(ram::kSoundSendFlag), c.send_flag) << int(c.program);
        EXPECT_EQ(m68k_read8(0xA0008E), c.sample_step) << int(c.program);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(SoundRequests, SoundCallsRemoveTheirWord) {
    struct Case {
        uint32_t address;
        RecompRoutine routine;
        uint16_t n;
        bool requested;
        uint16_t recorded;
    } cases[] = {
        {0x01C128, func_01C128, 59, true, 59},
        {0x01C128, func_01C128, 60, true, 0xFFFF},
        {0x01C128, func_01C128, 0x8000, false, 0xFFFF},
        {0x01C154, func_01C154, 59, true, 0xFFFF},
    };
    for (const Case &c : cases) {
        SetUp();
        m68k_write16(ram::kRecordedSoundNumber, 0xFFFF);
        const auto r = sound_call(c.address, c.routine, c.n);
        // The callee moved its return address over the word: A7 two bytes
        // above the slot, so the caller's site ends at its A7 before the push.
        EXPECT_EQ(r.after.cpu.A[7], r.slot + 2);
        EXPECT_EQ(r32(r.slot + 2), tvxq_test::kGuestSentinel);
        EXPECT_EQ(r16(ram::kRecordedSoundNumber), c.recorded) << c.n;
        EXPECT_EQ(slot(0) != 0xFFFFFFFFu, c.requested) << c.n;
        for (int d = 0; d < 8; ++d) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
    }
}

// A caller that pushes the word and calls through the template's site.
uint32_t s_call_target;
RecompRoutine s_call_routine;
uint16_t s_call_word;
void caller_pushing_a_word() {
    recomp_push16(s_call_word);
    if (recomp_jsr(0x00F002, 0x00F008, s_call_target, s_call_routine)) return;
    recomp_rts();
}

TEST_F(SoundRequests, CallSiteEndsAtTheCallersStackPointer) {
    struct Case {
        uint32_t target;
        RecompRoutine routine;
        uint16_t word;
        const char *message;
    } cases[] = {
        {0x01C128, func_01C128, 12, "JSR stack mismatch at \\$00F002 -> \\$01C128"},
        {0x01C154, func_01C154, 12, "JSR stack mismatch at \\$00F002 -> \\$01C154"},
        {0x01C154, func_01C154, 0xFFFF, "JSR stack mismatch at \\$00F002 -> \\$01C154"},
    };
    for (const Case &c : cases) {
        SetUp();
        s_call_target = c.target;
        s_call_routine = c.routine;
        s_call_word = c.word;
        table.add(0x00F000, caller_pushing_a_word).install();
        unsetenv("GENESIS_STRICT_JSR_STACK");
        const auto r = GuestCall().d(7, 0x77).run(0x00F000);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.D[7], 0x77u);
        EXPECT_EQ(slot(0), c.word == 12 ? data_of(12) : 0xFFFFFFFFu);
        EXPECT_EXIT(
            {
                setenv("GENESIS_STRICT_JSR_STACK", "1", 1);
                m68k_write8(0xA00096, 0x7D);  // the driver took the last block
                GuestCall().run(0x00F000);
                std::exit(0);
            },
            ::testing::ExitedWithCode(3), c.message);
    }
}

TEST_F(SoundRequests, NegativeWordInitialisesTheSoundSystem) {
    for (int i = 0; i < 8; ++i) slot(i, data_of(static_cast<uint16_t>(i)));
    m68k_write8(0xA0008E, 0x44);
    const auto r =
        GuestCall().a(7, 0xFFFEFE).ram16(0xFFFEFE, 0xFFFF).sr(0x2100).run(0x01C154, func_01C154);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i), 0xFFFFFFFFu);
    // The driver's copy of the block at Z80 $0002.
    EXPECT_EQ(m68k_read8(0xA00002), 0x77);  // release mask
    EXPECT_EQ(m68k_read8(0xA00003), 0x00);
    EXPECT_EQ(m68k_read8(0xA00004), 0x77);  // level mask
    EXPECT_EQ(m68k_read8(0xA00006), 0x00);
    for (int code = 0; code < 7; ++code) EXPECT_EQ(m68k_read8(0xA00007 + code), 0x7F) << code;
    EXPECT_EQ(m68k_read8(0xA0008E), 0x00);
    EXPECT_EQ(m68k_read8(0xA00096), 0xD1);
    EXPECT_EQ(r.after.cpu.SR, 0x2100);
    EXPECT_EQ(r.after.cpu.A[7], r.slot + 2);
}

TEST_F(SoundRequests, PsgSetUpCharges) {
    const uint32_t at = g_audio_cycle_counter;
    const auto r = GuestCall().run(0x0216B6, func_0216B6);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(g_audio_cycle_counter - at, 5u * 20 + 16);
}

}  // namespace
}  // namespace game_text_test
