/*
 * Prepares a guest machine on which the game-flow routines can run natively while the routines
 * they call elsewhere are replaced by small doubles. SetUp clears the call log, installs the ROM
 * image, resets the guest, switches on battery RAM and then installs one address table holding
 * both the real routines and the doubles. A double that needs checking notes its call in
 * stand_ins(), and the query functions later sort that log by whether a call carries a record.
 * Tests may run SetUp again within one test, so it rebuilds the whole starting state each time.
 */
#include "tests/game/flow/flow_fixture.h"
#include "game/ram_map.h"

#include <cstring>

#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/work_ram.h"

namespace flow_test {

namespace {

using namespace tvxq_test::library_stand_in;

bool s_handler_closes;

// The routines of other parts that only need to be seen.
constexpr uint32_t kNoted[] = {kBackdrop, 0x01CB30, 0x0216B6, 0x024A8A, 0x023546,
                               0x024014,  0x0224EA, 0x01B19E, 0x01BBCE};

// An inline-argument call returns behind its block.
void skip_inline(uint32_t address, uint32_t bytes) {
    // The longword on top of the stack is the return address, which for these calls points at the
    // inline block itself. It is logged as the record, cut to 24 bits, and then moved past the
    // block before the RTS pops it; with 8 bytes, a return to R becomes a return to R + 8.
    const uint32_t ret = m68k_read32(g_cpu.A[7]);
    stand_ins().note(address).record = ret & 0xFFFFFF;
    m68k_write32(g_cpu.A[7], ret + bytes);
    recomp_rts();
}
void inline_load_double() { skip_inline(0x01C820, 8); }
void vdp_setup_double() { skip_inline(0x01C50E, 18); }

void bare_rts() { recomp_rts(); }

// The channel release as far as these tests need it (also as 68000 code in
// the floor comparisons): BCLR #0,6(A2); MOVE.B 4(A2),D0; BSET D0,$E8E8.w;
// MOVE.B #$FF,$E8E6.w; RTS.
void channel_release_double() {
    stand_ins().note(0x024E02);
    uint8_t f = m68k_read8(g_cpu.A[2] + 6);
    m68k_write8(g_cpu.A[2] + 6, f & ~1);
    uint8_t code = m68k_read8(g_cpu.A[2] + 4);
    // Replaces the low byte of D0, as MOVE.B does, and leaves the upper bits to the caller.
    recomp_set_d(0, code, kSizeB);
    // BSET on a memory byte takes its bit number modulo 8, hence the mask: code 5 sets 0x20.
    m68k_write8(ram::kSoundCommandBlock, m68k_read8(ram::kSoundCommandBlock) | (1u << (code & 7)));
    m68k_write8(ram::kSoundSendFlag, 0xFF);
    // The closing MOVE.B of 0xFF decides the flags the caller sees, N set and Z clear, whatever
    // BSET left in Z.
    recomp_flags_logic(0xFF, kSizeB);
    recomp_rts();
}

// The season-round lookup: D0.w = the fixture count, A1 = the round's scores.
void locate_round_double() {
    stand_ins().note(0x0115B8);
    uint16_t round = static_cast<uint16_t>(g_cpu.D[0]);
    static const uint32_t kPlayoff[4] = {0x2003FB, 0x20040B, 0x20041B, 0x200423};
    static const uint16_t kCount[4] = {4, 4, 2, 1};
    if (round < 18) {
        // A round takes 14 fixtures of 4 bytes, so 56. Round 18 would land on 0x20000B + 1008 =
        // 0x2003FB, which is where the first play-off table starts.
        g_cpu.A[1] = 0x20000B + 56u * round;
        g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | 14;
    } else {
        // Play-off rounds 18 to 21 hold 4, 4, 2 and 1 fixtures and so have no common stride. The
        // mask keeps the index inside the tables for any larger round.
        g_cpu.A[1] = kPlayoff[(round - 18) & 3];
        g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | kCount[(round - 18) & 3];
    }
    recomp_rts();
}

// The slot and channel reset: every slot free, the channel records unowned.
void slot_reset_double() {
    stand_ins().note(0x02553A);
    // Requests lie 6 bytes apart; the first four bytes of each are set and the last two stay as
    // they were.
    for (uint32_t i = 0; i < 8; ++i) m68k_write32(ram::kSoundRequestList + 6 * i, 0xFFFFFFFF);
    static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
    for (uint32_t k = 0; k < 6; ++k) {
        const uint32_t r = ram::kSoundChannelRecords + 8 * k;
        m68k_write8(r, 0xFF);
        m68k_write8(r + 1, 0);
        m68k_write8(r + 3, 0xFF);
        // This is the byte channel_release_double later turns into a bit number. The codes skip 3,
        // so record 3 carries code 4.
        m68k_write8(r + 4, kCodes[k]);
        m68k_write8(r + 6, 0);
    }
    recomp_rts();
}

// A menu item handler: Z as the test asks.
void handler_double() {
    stand_ins().note(kHandler);
    // Changes Z alone, so the other condition codes reach the menu service as they were.
    recomp_set_ccr(static_cast<uint16_t>(~kSrZ), s_handler_closes ? kSrZ : 0);
    recomp_rts();
}

}  // namespace

std::vector<uint32_t> printed() { return stand_ins().records(kTextInterpreter); }

// A record of 0 means the call had no inline block, so the two skip_inline doubles are listed here
// along with the inline text calls.
std::vector<uint32_t> inline_texts() {
    std::vector<uint32_t> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls)
        if (c.address != kTextInterpreter && c.record != 0) out.push_back(c.record);
    return out;
}

// Leaving out calls with a record also drops the inline-argument doubles, so what remains is plain
// subroutine calls.
std::vector<uint32_t> by_address() {
    std::vector<uint32_t> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls)
        if (c.record == 0 && c.address != kSoundRequest && c.address != kMusicRequest &&
            c.address != kBackdrop && c.address != kHandler)
            out.push_back(c.address);
    return out;
}

bool &handler_closes() { return s_handler_closes; }

tvxq_test::SyntheticRom &rom() {
    // One image serves the whole process, so bytes a test puts into it stay for later tests unless
    // they are overwritten.
    static tvxq_test::SyntheticRom r;
    return r;
}

// Returns a fresh table by value, so rows a test adds never leak into the next one.
tvxq_test::GuestTable routines_under_test() {
    tvxq_test::GuestTable t;
    t.add(0x01C090, func_01C090).add(0x01C09C, func_01C09C).add(0x01C0D4, func_01C0D4);
    t.add(0x01CF22, func_01CF22).add(0x01CF4E, func_01CF4E).add(0x01CFA8, func_01CFA8);
    t.add(0x01C17E, func_01C17E).add(0x01C19C, func_01C19C).add(0x01C1C4, func_01C1C4);
    t.add(0x01C1EE, func_01C1EE).add(0x01C218, func_01C218).add(0x01C250, func_01C250);
    t.add(0x01C276, func_01C276).add(0x01C28E, func_01C28E).add(0x01C2A6, func_01C2A6);
    t.add(0x024BA6, func_024BA6).add(0x024C12, func_024C12).add(0x024CA0, func_024CA0);
    t.add(0x024CC0, func_024CC0).add(0x024D1E, func_024D1E).add(0x024D2A, func_024D2A);
    t.add(0x024E24, func_024E24).add(0x0254A2, func_0254A2).add(0x0254A4, func_0254A4);
    t.add(0x024D76, func_024D76).add(0x024DD0, func_024DD0).add(0x024E44, func_024E44);
    t.add(0x024F90, func_024F90).add(0x025362, func_025362).add(0x025412, func_025412);
    t.add(0x02542C, func_02542C).add(0x025464, func_025464);
    t.add(0x000200, func_000200).add(0x019F9E, func_019F9E).add(0x019FB6, func_019FB6);
    t.add(0x019FCC, func_019FCC).add(0x00EB34, func_00EB34).add(0x00EB42, func_00EB42);
    t.add(0x00EB92, func_00EB92).add(0x00ECCE, func_00ECCE).add(0x00ECEC, func_00ECEC);
    t.add(0x00ECFE, func_00ECFE).add(0x00ED30, func_00ED30).add(0x00EDC0, func_00EDC0);
    t.add(0x00EDD0, func_00EDD0).add(0x00EE46, func_00EE46).add(0x00EEBE, func_00EEBE);
    t.add(0x00EEE8, func_00EEE8).add(0x00EF3E, func_00EF3E).add(0x00EF46, func_00EF46);
    t.add(0x00F0CA, func_00F0CA).add(0x00F0E2, func_00F0E2).add(0x00F132, func_00F132);
    t.add(0x00F158, func_00F158).add(0x00F198, func_00F198).add(0x00F1EC, func_00F1EC);
    t.add(0x00F226, func_00F226).add(0x00F23E, func_00F23E).add(0x00F256, func_00F256);
    t.add(0x00F25E, func_00F25E).add(0x00F28A, func_00F28A).add(0x00F2B0, func_00F2B0);
    t.add(0x00F2CC, func_00F2CC).add(0x00F2EC, func_00F2EC).add(0x00F30E, func_00F30E);
    t.add(0x00F380, func_00F380).add(0x00F3DC, func_00F3DC).add(0x00F3F4, func_00F3F4);
    t.add(0x00F424, func_00F424).add(0x00F42E, func_00F42E).add(0x00F484, func_00F484);
    t.add(0x00F486, func_00F486);
    return t;
}

void FlowTest::SetUp() {
    stand_ins().clear();
    s_handler_closes = false;
    rom().install();
    tvxq_test::guest_reset();
    // Battery RAM where the game keeps its season: odd bytes from $200001.
    GbusState &bus = g_machine.bus;
    // Tests that need a stored season fill this RAM after SetUp, since every run of SetUp wipes
    // it.
    std::memset(bus.sram, 0, sizeof bus.sram);
    bus.sram_present = 1;
    bus.sram_enabled = 1;
    bus.sram_start = 0x200000;
    bus.sram_end = 0x203FFF;
    bus.sram_size = 0x4000;
    table = routines_under_test();
    // Stand-ins for the routines of other parts of the game.
    table.add(0x024AC8, bare_rts).add(0x01B672, bare_rts);
    table.add(0x024E02, channel_release_double).add(0x02553A, slot_reset_double);
    table.add(kSoundRequest, sound_request).add(kMusicRequest, music_request);
    table.add(kTextInterpreter, text_interpreter).add(kInlineText, inline_text);
    table.add(0x01C820, inline_load_double).add(0x01C50E, vdp_setup_double);
    table.add(0x0115B8, locate_round_double);
    table.add(kHandler, handler_double);
    tvxq_test::add_noted<kNoted>(table);
    // Rows take effect on installation; a fixture that adds rows afterwards has to install again.
    install();
}

void FlowTest::TearDown() { tvxq_test::guest_reset(); }

}  // namespace flow_test
