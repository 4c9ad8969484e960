#include "tests/game/library/text_fixture.h"
#include "game/ram_map.h"

#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/machine.h"
#include "tests/support/stand_ins.h"

namespace game_text_test {

std::vector<Flush> g_flushes;

std::vector<uint32_t> continued() {
    return tvxq_test::stand_ins().addresses_but({tvxq_test::library_stand_in::kTextInterpreter});
}

uint16_t vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}
void put_ram(uint32_t a, const std::vector<uint8_t> &bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) g_ram[(a + i) & 0xFFFF] = bytes[i];
}
std::vector<uint8_t> ram_bytes(uint32_t a, size_t n) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < n; ++i) v.push_back(r8(a + i));
    return v;
}

namespace {

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }

// The cursor cell of the VDP library: base + 2 * (column + (row << shift))
// from the plane_table pair the selector names; A0 = the data port.
void stand_in_cursor_cell() {
    const uint16_t column = m68k_read16(ram::kCursorColumn), row = m68k_read16(ram::kCursorRow);
    const uint32_t pair = ram::kPlaneABase + recomp_sext(m68k_read16(ram::kCursorPlane), kSizeW);
    const uint16_t base = m68k_read16(pair), shift = m68k_read16(pair + 2);
    const uint16_t a = static_cast<uint16_t>(base + 2 * (column + (row << (shift & 63))));
    m68k_write32(0xC00004, (uint32_t((a & 0x3FFF) | 0x4000) << 16) | (a >> 14));
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}

// The flush in normal mode as seen by the code entries: D1 bytes of the
// ring (0 = 256) to the destination D3, which advances; registers kept.
void stand_in_flush() {
    const uint32_t n = lo(g_cpu.D[1]) == 0 ? 256 : lo(g_cpu.D[1]);
    Flush f{lo(g_cpu.D[3]), {}};
    for (uint32_t i = 0; i < n; ++i)
        f.bytes.push_back(static_cast<uint8_t>(m68k_read8(g_cpu.A[1] + i)));
    g_flushes.push_back(f);
    g_cpu.D[3] = (g_cpu.D[3] & 0xFFFF0000u) | lo(g_cpu.D[3] + n);
    recomp_rts();
}

// The code-stream driver: saves D0-D3/A0-A2, D3 = destination, ring
// position 0, then one JSR (A2) per type byte through the table at $01CA6E.
void stand_in_driver() {
    recomp_movem_predec(7, 0x070F, true);
    g_cpu.D[3] = (g_cpu.D[3] & 0xFFFF0000u) | lo(g_cpu.D[1]);
    g_cpu.D[1] &= 0xFFFF0000u;
    g_cpu.D[2] &= 0xFFFF0000u;
    g_cpu.A[1] = ram::kGraphicsRing;
    for (;;) {
        const uint8_t t = static_cast<uint8_t>(m68k_read8(g_cpu.A[0]));
        g_cpu.A[0] += 1;
        const uint16_t offset = static_cast<uint16_t>((t & 0xF0) >> 2);
        g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | offset;
        g_cpu.A[2] = m68k_read32(0x01CA6E + offset);
        if (recomp_call_dynamic(0x01C91E, 0x01C920, g_cpu.A[2])) return;
    }
}

void stand_in_bare_rts() { recomp_rts(); }

// The rest of the caller behind an inline record, run by address: PC is
// the continuation's address.
void stand_in_continuation() {
    tvxq_test::stand_ins().note(g_cpu.PC & 0xFFFFFF);
    recomp_rts();
}

}  // namespace

void GameText::SetUp() {
    tvxq_test::guest_reset();
    g_flushes.clear();
    tvxq_test::stand_ins().clear();
    // graphics_decoder_table as this image lays it out: one entry per high
    // nibble of the type byte.
    const uint32_t entries[16] = {
        0x01C922, 0x01C922,                      // literal (bit 4 is part of its count)
        0x01C93E, 0x01C95A,                      // zero run, byte run
        0x01C97A, 0x01C97A, 0x01C97A, 0x01C97A,  // short copy (bits 3-5 distance)
        0x01C9AC, 0x01C9BA, 0x01C9D4, 0x01C9EE,  // distance byte, 5/7, 6/6, 7/5
        0x01CA08, 0x01CA08,                      // short mirror copy (bits 2-4 distance)
        0x01CA54, 0x01CA3A,                      // mirror 5/7, mirror with distance byte / end
    };
    for (int i = 0; i < 16; ++i) rom.put32(0x01CA6E + 4 * i, entries[i]);
    const std::pair<uint32_t, RecompRoutine> rows[] = {
        {0x01C922, func_01C922},     {0x01C93E, func_01C93E},          {0x01C95A, func_01C95A},
        {0x01C97A, func_01C97A},     {0x01C990, func_01C990},          {0x01C9AC, func_01C9AC},
        {0x01C9BA, func_01C9BA},     {0x01C9D4, func_01C9D4},          {0x01C9EE, func_01C9EE},
        {0x01CA08, func_01CA08},     {0x01CA1E, func_01CA1E},          {0x01CA3A, func_01CA3A},
        {0x01CA54, func_01CA54},     {0x01CAAE, stand_in_cursor_cell}, {0x01C86E, stand_in_flush},
        {0x01C8FE, stand_in_driver}, {0x01B672, stand_in_bare_rts},
    };
    for (const auto &r : rows) table.add(r.first, r.second);
    table.add(tvxq_test::library_stand_in::kTextInterpreter,
              tvxq_test::library_stand_in::text_interpreter);
}

void GameText::install() {
    rom.install();
    table.install();
    m68k_write16(0xC00004, 0x8F02);  // auto-increment 2
    // plane_table: plane A, plane B, window; all 64 cells wide.
    m68k_write16(ram::kPlaneABase, kPlaneA);
    m68k_write16(ram::kPlaneAShift, 6);
    m68k_write16(ram::kPlaneBBase, kPlaneB);
    m68k_write16(ram::kPlaneBShift, 6);
    m68k_write16(ram::kWindowBase, kWindow);
    m68k_write16(ram::kWindowShift, 6);
}

void GameText::continuation_at(uint32_t address) { table.add(address, stand_in_continuation); }

}  // namespace game_text_test
